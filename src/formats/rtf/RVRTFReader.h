// The RTF reader: a non-visual component that reads an RTF stream byte by byte and reports the
// document through events; it builds no document itself. One reader reads one document: the
// caller makes a fresh reader for every read. Input is hostile: nothing in a file crashes the
// reader, hangs it or makes it allocate without bound; errors are answered as TRVRTFErrorCode.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/document/RVRTFReaderProps.h"
#include "engine/document/RVReadLimits.h"
#include "engine/foundation/RVClasses.h"
#include "formats/rtf/RVRTFReaderState.h"
#include "formats/rtf/RVRTFTypes.h"
#include "platform/base/Classes.h"

class TGraphic;
class TRVRTFFontList;
class TRVRTFColorList;
class TRVRTFStyleSheet;
class TRVRTFListTable97;
class TRVRTFListOverrideTable97;
class TRVRTFPicture;
class TRVRTFObject;
class TRVRTFMarkerProperties;

using TRVRTFNewTextEvent = std::function<void(TObject* Sender, const TRVAnsiString& Text, TRVRTFPosition Position)>;
using TRVRTFNewUnicodeTextEvent =
    std::function<void(TObject* Sender, const TRVUnicodeString& Text, TRVRTFPosition Position)>;
// The handler owns Graphic from then on (it may be nullptr).
using TRVRTFNewPictureEvent = std::function<void(TObject* Sender, TRVRTFPicture* RTFPicture, TGraphic* Graphic,
                                                 TRVRTFPosition Position, const TRVUnicodeString& FileName,
                                                 bool& Inserted)>;
// Asked once for each picture before its data is decoded (when the data begins, after the words
// that give its kind and sizes, or at its end when it has none). Wanted false skips the data
// without decoding it and makes no graphic; the picture is then not reported (as though
// OnNewPicture had declined it) and, its data never being decoded, gives no warning.
using TRVRTFPictureWantedEvent = std::function<void(TObject* Sender, const TRVRTFPicture* RTFPicture, bool& Wanted)>;
using TRVRTFNewObjectEvent =
    std::function<void(TObject* Sender, TRVRTFObject* RTFObject, TRVRTFPosition Position, bool& Inserted)>;
using TRVRTFImportPictureEvent =
    std::function<void(TObject* Sender, const TRVUnicodeString& Location, TGraphic*& Graphic, bool& Invalid)>;
using TRVRTFTableEvent = std::function<void(TObject* Sender, TRVRTFTableEventKind WhatHappens, bool& Processed)>;
using TRVRTFHeaderFooterEvent =
    std::function<void(TObject* Sender, TRVRTFHeaderFooterType HFType, bool Starting, bool& Supported)>;
using TRVRTFNoteEvent = std::function<void(TObject* Sender, TRVRTFNoteEventType What, TRVRTFPosition Position)>;
using TRVRTFTranslateKeywordEvent = std::function<void(TObject* Sender, const TRVAnsiString& Keyword, int Param,
                                                       bool fParam, TRVAnsiString& Text, bool& DoDefault)>;
using TRVRTFProgressEvent = std::function<void(TObject* Sender, TRVRTFProgressStage Stage, std::uint8_t PercentDone)>;
using TRVRTFBookmarkStartEvent = std::function<void(TObject* Sender, const TRVUnicodeString& BookmarkName)>;
using TRVRTFNewSeqEvent =
    std::function<void(TObject* Sender, TRVRTFPosition Position, const TRVUnicodeString& SeqName,
                       TRVRTFSeqType NumberingType, bool Reset, int StartFrom)>;
using TRVRTFNewPageNumberEvent =
    std::function<void(TObject* Sender, TRVRTFPosition Position, TRVRTFPageNumberType NumberingType)>;

// One row of the control-word table.
struct TRVRTFsymbol {
  const char* Keyword;  // without the backslash, case-sensitive
  int DefValue;         // used without a parameter, or always with UseDef; the code unit of wide characters
  bool UseDef;
  TRVRTFKeywordType Kwd;
  int Idx;  // character code, 8-bit fallback, destination number, property index or special index
  TRVRTFKeywordAffect AffectTo;
};

// The control-word table, sorted by keyword (ordinal byte order) on first use, and the index of
// a keyword in it (-1 when absent), as the reader looks it up; for tests.
const TRVRTFsymbol* RTFControlWordTable(int& Count);
int RTFFindControlWord(const TRVAnsiString& Keyword);

// A keyword's first eight bytes packed into one number, the first byte highest: what the lookup
// of control words is keyed on, beside the length and the last byte.
inline std::uint64_t PackKeywordHead(const char* Keyword, std::size_t Length) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < Length && i < 8; ++i) head = (head << 8) | static_cast<unsigned char>(Keyword[i]);
  return head;
}

class TRVRTFReader : public TComponent {
  TAVRELO_PERSISTENT(TRVRTFReader, TComponent)
 public:
  explicit TRVRTFReader(TComponent* AOwner);
  ~TRVRTFReader() override;

  void Clear();
  TRVRTFErrorCode ReadFromFile(const TRVUnicodeString& AFileName);
  TRVRTFErrorCode ReadFromStream(TStream* AStream);
  bool GetWidowOrphanControl(const TRVRTFParaProperties& ParaProps) const;

  TRVRTFFontList* FontTable() const { return FFontTable; }
  TRVRTFColorList* ColorTable() const { return FColorTable; }
  TRVRTFStyleSheet* StyleSheet() const { return FStyleSheet; }
  TRVRTFListTable97* ListTable() const { return FListTable; }
  TRVRTFListOverrideTable97* ListOverrideTable() const { return FListOverrideTable; }
  TRVRTFReaderState* RTFState() const { return FRTFState; }
  TRVRTFDocProperties* DocProps() const { return FDocProps; }
  unsigned CodePage() const { return FCodePage; }
  bool WidowOrphanControl() const { return FWidowOrphanControl; }
  bool EndingCell() const { return FEndingCell; }
  // What the last read found damaged and read around: an input that ended with groups open (the
  // read answers rtf_ec_UnmatchedBrace or rtf_ec_EndOfFile after closing them), a picture that
  // could not be decoded (reported without a graphic), a "\'" escape without two digits.
  TRVRTFWarnings Warnings() const { return FWarnings; }

  // Published properties.
  unsigned DefCodePage = 0;
  TRVRTFHighlightConvert ConvertHighlight = rtf_hl_FixedColors;
  bool ExtractMetafileBitmaps = true;
  int PixelsPerInch = 0;
  bool ProcessFinalPar = false;
  // Public properties.
  TRVUnicodeString BasePath;
  bool TabAsSeparateChar = false;
  bool SkipHiddenText = false;
  // Body text that continues its paragraph and mixes 8-bit text with Unicode characters (a word
  // with a letter outside the code page, words of another alphabet between 8-bit spaces) is
  // reported as one Unicode run, through OnNewUnicodeText, instead of a run at each change: the
  // 8-bit parts are converted as OnNewText's handler converts a run (AnsiToUnicode in
  // GetCurrentCodePage(), after the font's OEM or Macintosh bytes are converted). While that event
  // runs, RunParts() gives where in its text each part after the first begins, the runs it stands
  // for. Anything but more text between the parts reports the parts before it first, as a run.
  bool JoinMixedRuns = false;
  const std::vector<std::size_t>& RunParts() const { return FRunParts; }

  TRVRTFNewTextEvent OnNewText;
  TRVRTFNewUnicodeTextEvent OnNewUnicodeText;
  TRVRTFNewPictureEvent OnNewPicture;
  TRVRTFPictureWantedEvent OnPictureWanted;
  TRVRTFNewObjectEvent OnNewObject;
  TRVRTFImportPictureEvent OnImportPicture;
  TNotifyEvent OnUpdateMarker;
  TRVRTFTableEvent OnTable;
  TNotifyEvent OnRequiredPageBreak;
  TRVRTFHeaderFooterEvent OnHeaderFooter;
  TRVRTFNoteEvent OnNote;
  TRVRTFTranslateKeywordEvent OnTranslateKeyword;
  TRVRTFProgressEvent OnProgress;
  TNotifyEvent OnEndParsing;
  TRVRTFBookmarkStartEvent OnBookmarkStart;
  TRVRTFNewSeqEvent OnNewSeq;
  TRVRTFNewPageNumberEvent OnNewPageNumber, OnNewPageCount;
  TNotifyEvent OnStyleSheet;

  // Deepest group nesting read; a deeper group ends the read with rtf_ec_StackOverflow.
  static constexpr int MaxGroupDepth = 10000;
  // Most tab stops a paragraph keeps; further "\tx" words are ignored.
  static constexpr int MaxTabStops = 256;

 private:
  // ---- the reader's input, group stack and main loop (RVRTFReader.cpp) ----
  void ResetInput();
  // The next byte: from the buffer in the common case, else through a refill.
  unsigned char GetInputChar() {
    if (!UseLastChar && InputStringIndex <= InputStringLength)
      return LastChar = InputString[static_cast<std::size_t>(InputStringIndex++ - 1)];
    return GetInputCharSlow();
  }
  unsigned char GetInputCharSlow();
  void UngetInputChar() { UseLastChar = true; }
  bool IsInputEnd() { return !UseLastChar && InputStringIndex > InputStringLength && IsStreamEnd(); }
  bool IsStreamEnd();
  // Bytes of the stream not yet read, counting a byte pushed back.
  std::int64_t InputLeft();
  TRVRTFErrorCode ParseStream();
  TRVRTFErrorCode ParseEnd();
  TRVRTFErrorCode ReadControlWord();
  // A control word after its backslash, its letters, its number and the byte after them all in
  // the buffer: taken (with the space that ends it), its first letters packed for the lookup
  // (PackKeywordHead) and lParam set. False, with nothing taken, for anything else (a control
  // symbol, "\'hh", a word that the buffer cuts, a number of more than twelve digits), which
  // ReadControlWord reads.
  struct TBufferedWord {
    std::string_view Keyword;
    std::uint64_t Head = 0;
    int Param = 0;
    bool fParam = false;
  };
  bool TakeBufferedWord(TBufferedWord& Word);
  TRVRTFErrorCode BeginGroup();
  TRVRTFErrorCode EndGroup();
  TRVRTFErrorCode ReadHexByte(unsigned char ch);
  // After the first byte of body text: the plain bytes after it in the buffer, appended at once.
  void TakeTextRun();
  // After a byte of text in a skipped destination: the bytes up to its next word or brace in the
  // buffer, passed over at once.
  void SkipTextRun();
  // After a byte of a destination that gathers its text (names, field instructions, list
  // numbers): the bytes after it in the buffer up to its next word, brace or line end, taken at
  // once as ProcessChar would take each.
  void TakeDestinationTextRun();
  // After a byte of binary data: the rest of the data in the buffer, taken at once.
  void TakeBinaryRun();
  // After a Unicode character of body text: the escaped bytes ("\'hh") that stand in for it,
  // as far as they are in the buffer, skipped at once (as the main loop would skip each).
  void SkipHexFallbacks();
  // After a Unicode character of body text and its fallbacks: the "\uN" characters that follow
  // at once in the buffer, each with its plain or escaped fallbacks, appended in one go (as the
  // main loop would append each).
  void TakeUnicodeRun();

  // ---- control-word table and dispatch (RVRTFControlWords.cpp) ----
  // Head: the keyword's first bytes packed (PackKeywordHead).
  TRVRTFErrorCode DispatchControlWord(std::string_view Keyword, std::uint64_t Head, int Param, bool fParam);
  // A word as the control-word table says, and as OnTranslateKeyword says first (the text it
  // answers is read as characters, then the word unless it declines), and a word the table does
  // not hold (the character properties may take it; else it is skipped, and its group with it
  // after "\*").
  TRVRTFErrorCode DispatchTableWord(std::string_view Keyword, std::uint64_t Head, int Param, bool fParam);
  [[gnu::noinline]] TRVRTFErrorCode TranslateControlWord(std::string_view Keyword, std::uint64_t Head, int Param,
                                                         bool fParam);
  [[gnu::noinline]] TRVRTFErrorCode UnknownControlWord(std::string_view Keyword, int Param, bool fParam);
  // A property word of body text after the text pending in the old properties is reported.
  [[gnu::noinline]] TRVRTFErrorCode FlushAndApplyProperty(int Idx, int Value);
  static int FindControlWord(const TRVAnsiString& Keyword);
  static int FindControlWord(const char* Keyword, std::size_t Length, std::uint64_t Head);
  friend int RTFFindControlWord(const TRVAnsiString& Keyword);
  TRVRTFErrorCode EnterDestination(int Dest, int Param);
  TRVRTFErrorCode LeaveDestination(TRTFrds Rds, TRVRTFReaderState& Source);
  TRVRTFErrorCode ApplyProperty(int Idx, int Value);
  TRVRTFErrorCode ApplyGeneralProperty(int Idx, int Value);
  // The words of the character, the paragraph, and the section and document properties: false
  // for a word of none of them.
  bool ApplyCharacterWord(int Idx, int Value);
  bool ApplyParagraphWord(int Idx, int Value);
  bool ApplyPageWord(int Idx, int Value);
  TRVRTFErrorCode ApplySpecial(int Idx);
  TRVRTFErrorCode ResetProperties(int Idx);
  TRVRTFErrorCode ApplyUnicode(int Value);
  TRVRTFErrorCode ProcessChar(unsigned char ch);
  TRVRTFErrorCode AppendWideChar(TRVUnicodeChar ch);
  // A colour of the colour table; false (Color unchanged) when Index is outside it.
  bool GetTableColor(int Index, TColor& Color) const;
  static TColor HighlightToColor(int Index);

  // Owned objects, made together in one block (RVRTFReader.cpp), which comes first: the states of
  // the group stack put their objects in its pool as they go, so it outlives them.
  struct TOwnedObjects;
  std::unique_ptr<TOwnedObjects> FOwned;
  TRVRTFSharedPropsPool* FPropsPool;
  TRVRTFFontList* FFontTable;
  TRVRTFColorList* FColorTable;
  TRVRTFStyleSheet* FStyleSheet;
  TRVRTFListTable97* FListTable;
  TRVRTFListOverrideTable97* FListOverrideTable;
  TRVRTFReaderState* FRTFState;
  TRVRTFDocProperties* FDocProps;
  TRVList SaveList;  // of TRVRTFReaderState: one saved state per open group
  int FSavedFieldCodes = 0;  // the states of SaveList whose field instruction is not empty
  // States of closed groups kept for the next groups, so that a group allocates nothing.
  std::vector<std::unique_ptr<TRVRTFReaderState>> FFreeStates;

  // Made and freed during a read.
  TRVRTFPicture* FPicture = nullptr;
  TRVRTFObject* FObject = nullptr;
  TRVRTFMarkerProperties* FMarkerProps = nullptr;
  // FPicture was offered to OnPictureWanted, and declined.
  bool FPictureAsked = false;
  bool FPictureDeclined = false;

  // Input and tokenizer.
  TStream* Stream = nullptr;
  std::int64_t StreamSize = 0;
  // The bytes of the stream being read, a block at a time; part of the reader, so that a read
  // neither allocates nor clears it.
  static constexpr int InputBufferSize = 4096;
  std::array<unsigned char, InputBufferSize> InputString;
  int InputStringLength = 0;
  int InputStringIndex = 1;  // 1-based index of the next byte
  unsigned char LastChar = 0;
  bool UseLastChar = false;
  int lParam = 0;
  int cGroup = 0;
  std::int64_t cbBin = 0;
  int PicHexVal = 0;
  bool PicHexStrt = true;
  bool fSkipDestIfUnk = false;
  int SkipNext = 0;
  TRVAnsiString FTmpString;
  unsigned char FHexFirstDigit = 0;
  bool FHexHaveFirst = false;
  bool FHexBad = false;  // the "\'" escape being read has a byte that is not a digit
  TRVRTFWarnings FWarnings;

  // Text and event state.
  TRVAnsiString Text;
  TRVUnicodeString TextW;
  // With JoinMixedRuns: where each part of TextW after the first begins; TextW holds the parts
  // before the 8-bit one Text holds, if any.
  std::vector<std::size_t> FRunParts;
  TRVRTFPosition Position = rtf_ts_NewPara;
  bool ForceEvenEmptyNewLine = false;
  bool AfterTableRow = false;
  int CurrentNestingLevel = 0;
  bool ShpPictInserted = false;
  bool ObjectInserted = false;
  bool FEndingCell = false;
  int FCurPNSecLvl = 0;
  bool FHFRead[7] = {false, false, false, false, false, false, false};  // by TRVRTFHeaderFooterType
  unsigned FCodePage = 0;
  bool FWidowOrphanControl = false;
  bool FSpltPgPar = false;
  bool FCallProgress = false;
  int FProgress = 0;
  int FProgressCounter = 500;

 public:
  // ==== text and document events (RVRTFEvents.cpp) ====
 private:
  // Text bytes in the body: 0 only flushes, 10 is a paragraph mark, 13 a line mark.
  TRVRTFErrorCode AppendChar(unsigned char ch, bool FullNestingUpdate, bool UpdateNesting);
  // A UTF-16 code unit of body text (0 only flushes pending Unicode text).
  TRVRTFErrorCode AppendUnicodeChar(TRVUnicodeChar ch);
  TRVRTFErrorCode FlushText(TRVRTFPosition Pos, TRVRTFPosition& Mark);
  // With JoinMixedRuns: the 8-bit text pending put at the end of TextW as a part of one mixed run;
  // false (nothing changed) where it starts a paragraph or converts to nothing.
  bool MixTextIntoUnicodeRun();
  // With JoinMixedRuns: the parts of a mixed run before its last one reported as a run, the last
  // one left pending (before anything but text is read).
  TRVRTFErrorCode FlushMixedRunParts();
  bool MixedRunPending() const { return !FRunParts.empty() || (!Text.empty() && !TextW.empty()); }
  void DoUpdateMarker();
  // "\v" with its value.
  TRVRTFErrorCode ApplyHidden(int Value);
  // "\page".
  TRVRTFErrorCode DoPageBreak();
  // "\footnote", "\ftnalt", "\chftn".
  TRVRTFErrorCode StartNote();
  // "\shptxt": the shape's text, reported between rtf_ne_BoxStart and rtf_ne_End.
  TRVRTFErrorCode StartShapeText();
  TRVRTFErrorCode EnterNoteText(TRVRTFNoteEventType Event);
  TRVRTFErrorCode NoteIsEndnote();
  TRVRTFErrorCode NoteCharacter();
  // "\header" ... "\footerf" (destinations 21 to 28).
  TRVRTFErrorCode StartHeaderFooter(int Dest);

 public:
  // ==== tables and borders (RVRTFTables.cpp) ====
 private:
  bool DoTable(TRVRTFTableEventKind Kind);
  void UpdateTableNesting(bool Full);
  void CloseNoteTables();
  void CloseAllTables();
  // Border words (property indexes 57 to 62) by the current border type.
  TRVRTFErrorCode ApplyBorderProperty(int Idx, int Value);
  // Row and cell words, "\intbl", "\itap", "\absnoovrlp" (indexes 146 to 196 but "\trowd").
  TRVRTFErrorCode ApplyTableProperty(int Idx, int Value);
  // "\cell" / "\nestcell" and "\row" / "\nestrow".
  TRVRTFErrorCode EndCell();
  TRVRTFErrorCode EndRow();
  // At the row end: drops the cell being defined and blends the cell shadings.
  void FinalizeCells(class TRVRTFRowProperties& Row);
  // The table nesting level of the current paragraph (0 outside tables). Asked for every byte of
  // text, which needs no table event while it equals the level already reported.
  int ParaTableLevel() const {
    const TRVRTFParaProperties& para = FRTFState->Para();
    if (!para.FInTable || para.FNestingLevel < 0) return 0;
    return para.FNestingLevel < MaxTableNesting ? para.FNestingLevel : MaxTableNesting;
  }
  // The border side that border words act on; nullptr for the all-sides forms and for none.
  class TRVRTFBorderSide* CurrentBorderSide();
  // The cell being defined (the last of the row's list, made when the list is empty).
  class TRVRTFCellProperties* LastCell();
 public:
  // Deepest table nesting taken from "\itap": deeper is refused.
  static constexpr int MaxTableNesting = RVMaxNestingDepth;
  // Most cells of one row; further cell definitions are folded into the last cell.
  static constexpr int MaxCellCount = 256;
 private:

 public:
  // ==== lists (RVRTFLists.cpp) ====
  void CreateListsFromOverrides();
 private:
  // Destinations 30 to 42 ("\pntxta" ... "\lfolevel").
  TRVRTFErrorCode EnterListDestination(int Dest, int Param);
  // A list destination ends (level text and numbers are cut to their length).
  TRVRTFErrorCode LeaveListDestination(TRTFrds Rds);
  // Properties inside rdsPN, rdsPNSecLvl, rdsList, rdsListLevel, rdsLOListLevel, rdsLO, rdsLOLevel.
  TRVRTFErrorCode ApplyListDestinationProperty(int Idx, int Value);
  // List words of the body: "\af" (53), "\pnseclvl" (124), "\ls" (139), "\ilvl" (141).
  TRVRTFErrorCode ApplyParaListProperty(int Idx, int Value);
  // Bytes and code units of rdsPNTextAfter/Before, rdsListName, the level texts and numbers.
  TRVRTFErrorCode ProcessListChar(unsigned char ch);
  TRVRTFErrorCode AppendListWideChar(TRVUnicodeChar ch);
  // A byte of a list text appended as AnsiToUnicode converts it alone in CodePage. Level texts
  // are mostly escaped bytes, each converted alone: the code units of one-unit conversions are
  // kept for the code page last asked for.
  void AppendListByte(TRVUnicodeString& Target, unsigned char ch, unsigned CodePage);
  struct TListByteUnits {
    unsigned CodePage = 0xFFFFFFFF;
    std::uint64_t Known[4] = {0, 0, 0, 0};  // a bit for each byte whose unit is kept
    TRVUnicodeChar Unit[256];
  } FListBytes;
  // At the end of a "\pn" group: the marker goes to the restored paragraph properties.
  void EndPNGroup();
  // The list level that level words and texts act on; nullptr when the tables hold none.
  class TRVRTFListLevel97* CurrentListLevel(bool InOverride) const;
  void ApplyOldListProperty(TRVRTFMarkerProperties& m, TRVList* SectionDefaults, int Idx, int Value);
  void ApplyListLevelProperty(class TRVRTFListLevel97& l, int Idx, int Value);

 public:
  // ==== pictures and objects (RVRTFPictures.cpp) ====
 private:
  // Destinations 1, 2, 3, 43, 44, 45 ("\shppict", "\nonshppict", "\pict", "\object", "\objdata", "\result").
  TRVRTFErrorCode EnterPictureDestination(int Dest);
  TRVRTFErrorCode LeavePictureDestination(TRTFrds Rds);
  TRVRTFErrorCode ApplyPictureProperty(int Idx, int Value);
  TRVRTFErrorCode ApplyObjectProperty(int Idx, int Value);
  // Data bytes of rdsPict and rdsObjData.
  TRVRTFErrorCode ProcessPictureChar(unsigned char ch);
  // Hexadecimal picture data from ch on, read straight from the input.
  TRVRTFErrorCode ReadPictureHex(unsigned char ch);
  // The same bytes as ReadPictureHex takes, passed over without decoding (a declined picture).
  void SkipPictureHex(unsigned char ch);
  // OnPictureWanted asked for FPicture once; false when it declined the picture.
  bool PictureWanted();
  // The picture read into FPicture as a graphic (nullptr for kinds without a graphic class);
  // raises a data error for data that cannot be loaded.
  TGraphic* CreatePictureGraphic();
  void LoadPictureGraphic(std::unique_ptr<TGraphic>& Graphic);
  // Report false: the picture was declined before its graphic was made; everything but the
  // handler's call is done.
  TRVRTFErrorCode DoNewPicture(TGraphic* Graphic, bool& Inserted, bool Report = true);
  TRVRTFErrorCode DoNewObject();
  // Destinations 48 to 53 ("\shp", "\shpinst", "\shptxt", "\sn", "\sv", "\shprslt"): of a shape's
  // instructions its picture (the "pib" property) and its text are read; its result, which says
  // the same for readers that know no shapes, is then skipped.
  TRVRTFErrorCode EnterShapeDestination(int Dest);
  TRVAnsiString FShapePropName;          // of the "\sp" being read
  bool FShapeRead = false;               // the current shape gave its picture or its text
  int FShapeBoundsTw[4] = {0, 0, 0, 0};  // "\shpleft", "\shptop", "\shpright", "\shpbottom"
  // What the bounds count from across and down ("\shpbx..." and "\shpby...": 0 the margin, 1 the
  // page, 2 the column or the paragraph); -1 when not said or to be ignored for the properties.
  int FShapeBoundsRef[2] = {-1, -1};
  // How text goes around the shape ("\shpwr": 1 above and below it, 2 around its bounds, 3 not at
  // all, over or under it, 4 around its outline, 5 through it); -1 when not said.
  int FShapeWrap = -1;
  // Sections of the main text ended so far ("\sect"), and whether the first was a title page.
  int FSectionsEnded = 0;
  bool FFirstSectionTitlePage = false;
  // The first section's left, right, top and bottom margins and paper width and height ("\marglsxn",
  // ..., "\pgwsxn", "\pghsxn"), in twips; -1 when it did not say.
  int FFirstSectionPageTw[6] = {-1, -1, -1, -1, -1, -1};
  // The kept properties of the shape being read (TRVRTFShapeValue), and which it gave.
  std::array<int, RTFShapeValueCount> FShapeValues{};
  std::array<bool, RTFShapeValueCount> FShapeHas{};
  int FShapeValueAt = -1;  // the kept property whose "\sv" is being read
  void ForgetShapeValues();
  void TakeShapeValue();  // at the end of a kept property's "\sv"

 public:
  // The bounds of the shape being read, in twips: left, top, right, bottom (0 when not given).
  const int* ShapeBoundsTw() const { return FShapeBoundsTw; }
  // Whether the first page is a title page with headers and footers of its own: as the first
  // section says ("\titlepg"), which the later sections do not change.
  bool FirstSectionTitlePage() const {
    return FSectionsEnded > 0 ? FFirstSectionTitlePage : FRTFState->Sect().FHasTitlePage;
  }
  // The first section's page lengths in twips (0..3 the left, right, top and bottom margins, 4 and 5
  // the paper's width and height); -1 when the section did not give it.
  int FirstSectionPageTw(int Which) const { return Which >= 0 && Which < 6 ? FFirstSectionPageTw[Which] : -1; }
  // The length Which (as FirstSectionPageTw) page 1 is laid out with: the first section's own, where
  // it gives one that can be taken, else the document's (lengths beyond 22 inches, or paper of no
  // size, are not taken).
  int FirstPageTw(int Which) const;
  // What the bounds count from across (0) and down (1), as ShapeBoundsRef says; -1 when unsaid.
  int ShapeBoundsRef(int Direction) const { return FShapeBoundsRef[Direction != 0 ? 1 : 0]; }
  // How text goes around the shape being read ("\shpwr"); -1 when unsaid.
  int ShapeWrap() const { return FShapeWrap; }
  // A kept property of the shape being read; false when the shape did not give it.
  bool ShapeValue(TRVRTFShapeValue Which, int& Value) const {
    if (!FShapeHas[Which]) return false;
    Value = FShapeValues[Which];
    return true;
  }

 private:
 public:
  // ==== fields (RVRTFFields.cpp) ====
  bool IsHyperlinkField(const TRVUnicodeString& FieldCode) const;
  bool IsMergeField(const TRVUnicodeString& FieldCode) const;
  TRVUnicodeString GetFieldCommandValueEx(const TRVUnicodeString& s, int& StartIndex, int& Len,
                                          bool IgnorePrefixes) const;
  TRVUnicodeString GetFieldCommandValue(const TRVUnicodeString& s) const;
  // The field instructions of the saved group states: Index 0 is the most recent. Count is 0
  // when every saved instruction is empty, so that text outside fields looks at none of them.
  int SavedFieldCodeCount() const { return FSavedFieldCodes > 0 ? SaveList.Count() : 0; }
  const TRVUnicodeString& SavedFieldCode(int Index) const;
  // Largest file an INCLUDEPICTURE or IMPORT field reads when no OnImportPicture handler is set.
  static constexpr std::int64_t MaxFieldPictureSize = 64 << 20;
 private:
  // Destinations 17, 18, 19 ("\field", "\fldinst", "\fldrslt").
  TRVRTFErrorCode EnterFieldDestination(int Dest);
  TRVRTFErrorCode LeaveFieldDestination(TRTFrds Rds);
  // Bytes and code units of the field instruction.
  TRVRTFErrorCode ProcessFieldChar(unsigned char ch);
  TRVRTFErrorCode AppendFieldWideChar(TRVUnicodeChar ch);
  // The field kinds the reader makes objects of; each acts only on its own instruction (Code:
  // the instruction trimmed).
  void InsertIncludePictureField(const TRVUnicodeString& Code);
  void InsertSymbolField(const TRVUnicodeString& Code);
  void InsertSeqField(const TRVUnicodeString& Code);
  void InsertPageField(const TRVUnicodeString& Code, bool PageCount);
  void InsertDocPropertyField(const TRVUnicodeString& Code);
  // "MACROBUTTON name text": the text, which the instruction holds and no result repeats.
  void InsertMacroButtonField(const TRVUnicodeString& Code);
  // The picture of an INCLUDEPICTURE or IMPORT path (nullptr for none); Invalid as the handler says.
  TGraphic* ImportFieldPicture(const TRVUnicodeString& Path, bool& Invalid);
  void DoNewPageNumber(TRVRTFPageNumberType Type, bool PageCount);
  // The lead byte of a double-byte character of the instruction, waiting for its second byte.
  unsigned char FFieldLeadByte = 0;
  // The lead-byte ranges of FFieldCodePage, which the instruction is read in: first and last of
  // each range.
  unsigned FFieldCodePage = 0xFFFFFFFF;
  std::vector<unsigned char> FFieldLeadBytes;

 public:
  // ==== font, colour and style tables, code pages (RVRTFTablesOfDoc.cpp) ====
  TRVUnicodeString AnsiToUnicode(const TRVAnsiString& s, unsigned CodePage) const;
  TRVAnsiString UnicodeToAnsi(const TRVUnicodeString& s) const;
  unsigned GetCurrentCodePage() const;
 private:
  // Destinations 5 to 11 ("\fonttbl", "\stylesheet", "\colortbl", the style-sheet entry kinds).
  TRVRTFErrorCode EnterDocTableDestination(int Dest, int Param);
  TRVRTFErrorCode LeaveDocTableDestination(TRTFrds Rds);
  // Indexes 85 to 94 inside a style-sheet entry; Handled false for any other.
  TRVRTFErrorCode ApplyStyleSheetProperty(int Idx, int Value, bool& Handled);
  // "\f" (52), "\deff" (54), "\ansicpg" (67), "\red" "\green" "\blue" (80-82), font families and
  // charsets (83, 84), "\s" and "\cs" outside the style sheet (85, 86).
  TRVRTFErrorCode ApplyDocTableProperty(int Idx, int Value);
  // Bytes and code units of rdsFontTable, rdsColorTable, rdsStyleSheetEntry.
  TRVRTFErrorCode ProcessDocTableChar(unsigned char ch);
  TRVRTFErrorCode AppendDocTableWideChar(TRVUnicodeChar ch);
  // Bytes 0x80 to 0xFF of OEM and Mac text to the ANSI code page.
  void ConvertOEMText(TRVAnsiString& s) const;
  void ConvertMacText(TRVAnsiString& s) const;
  // The font table index of a font number ("\f", "\plain").
  int GetFontIndexOfNumber(int Number) const;
  // Whether the font table holds a font of that number.
  bool HasFontNumber(int Number) const;
  // Drops the colour that the last ";" of the colour table opened.
  void EndColorTable();
};
