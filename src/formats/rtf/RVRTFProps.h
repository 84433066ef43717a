// The RTF builder: the import options that every viewer owns as its RTF reader properties, and the
// half of RTF import that knows the document model. For each read it makes a TRVRTFReader,
// installs its own handlers on the reader's events and turns what they report into items of the
// target document and into text, paragraph and list styles and style templates of its style sheet.
// One object serves many reads in turn: all read state is rebuilt when a read starts and released
// when it ends; options keep their values.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/document/RVRTFReaderProps.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVBorder.h"
#include "engine/styles/RVStyleTypes.h"
#include "formats/rtf/RVRTFReader.h"
#include "formats/rtf/RVRTFReaderState.h"
#include "formats/rtf/RVRTFTypes.h"
#include "platform/base/Classes.h"

class TCustomRVData;
class TRVDataRootEvents;
class TCustomRVItemInfo;
class TRVStyle;
class TFontInfo;
class TParaInfo;
class TCustomRVFontInfo;
class TCustomRVParaInfo;
class TRVStyleTemplate;
class TRVStyleTemplateCollection;
class TRVBoxProperties;
class TRVBoxPosition;
class TRVIntegerList;
class TRVTableItemInfo;
class TRVNoteData;
class TRVTextBoxItemInfo;
class TRVRTFCharProperties;
class TRVRTFParaProperties;
class TRVRTFPicture;
class TGraphic;

// clang-format off
// Kept for stored settings; the reader always reads Unicode text.
enum TRVReaderUnicode : std::uint8_t { rvruMixed, rvruNoUnicode, rvruOnlyUnicode };
// How RTF formatting becomes styles: one given style, the closest existing one, or an equal one
// (added when missing).
enum TRVReaderStyleMode : std::uint8_t { rvrsUseSpecified, rvrsUseClosest, rvrsAddIfNeeded };
// How "\highlight" becomes a background colour (the reader's TRVRTFHighlightConvert, same order).
enum TRVRTFHighlight : std::uint8_t { rtfhlIgnore, rtfhlFixedColors, rtfhlColorTable };
// clang-format on

// Asked for each existing style before a closest-style search considers it.
using TRVAllowUseStyleEvent = std::function<void(TObject* Sender, int StyleNo, bool TextStyle, bool& Allow)>;
// Lets the owner make the item of a picture (Item nil on entry).
using TRVCustomImageItemEvent =
    std::function<void(TCustomRVData* RVData, TGraphic* Graphic, bool Hypertext, TCustomRVItemInfo*& Item,
                       bool& FreeGraphic, TRVRTFPicture* RTFPicture, const TRVUnicodeString& FileName,
                       TRVUnicodeString& Name)>;

// Lets the owner refine how text styles are matched to RTF character properties.
class TRVRTFStyleComparer : public TObject {
 public:
  // The text style may be taken as equal to the RTF properties.
  virtual bool AreMatched(TFontInfo* TextStyle, TRVRTFCharProperties* RTFCharProps) = 0;
  // Added to the closeness score of the text style.
  virtual int SimilarityValue(TFontInfo* TextStyle, TRVRTFCharProperties* RTFCharProps) = 0;
  // Copies further properties into a text style made from the RTF.
  virtual void AssignFromRTF(TFontInfo* TextStyle, TRVRTFCharProperties* RTFCharProps) = 0;
};

// What to restore when a table or a note being read ends (one per open table or note).
struct TSubDataInfo {
  virtual ~TSubDataInfo() = default;
  TCustomRVData* PrevRVData = nullptr;
  TRVStyleTemplate* RTFParaStyleTemplate = nullptr;
  TRVStyleTemplate* ParaStyleTemplate = nullptr;
  int ParentRow = -1, ParentCol = -1;
  int LastMarkerIndex = -1;
};

class TRVRTFReaderProperties : public TCustomRVRTFReaderProperties {
 public:
  explicit TRVRTFReaderProperties(TCustomRVData* ARVData = nullptr);
  ~TRVRTFReaderProperties() override;

  // Copies the reading options of another TRVRTFReaderProperties (not the page, bookmark, table
  // padding, link and charset options); anything else goes to the base.
  void Assign(TPersistent* Source) override;

  // Load RTF into ARVData (appended after its items; InsertMode keeps the read an insertion even
  // into an empty root document). Never raises: an exception becomes rtf_ec_Exception.
  TRVRTFErrorCode ReadFromFile(const TRVUnicodeString& AFileName, TCustomRVData* ARVData, bool InsertMode) override;
  TRVRTFErrorCode ReadFromStream(TStream* AStream, TCustomRVData* ARVData, bool InsertMode) override;
  // Inserts RTF into an editor's document at item AIndex; on return AIndex is the first inserted
  // item (-1 when nothing was inserted as an item of its own). Exceptions pass to the caller.
  TRVRTFErrorCode InsertFromStreamEd(TStream* AStream, TCustomRVData* ARVData, int& AIndex) override;
  // The document that receives a header or footer type (nil when the root has none).
  TCustomRVData* GetHFRVData(TRVRTFHeaderFooterType AHFType);

  // Results of the last editor insertion.
  bool GetFailedBecauseOfProtect() const override { return FailedBecauseOfProtect; }
  int GetNonFirstItemsAdded() const override { return NonFirstItemsAdded; }
  TRVRTFWarnings GetWarnings() const override { return FWarnings; }
  bool GetFullReformat() const override { return FullReformat; }
  void AddStylesAsDefined() override {
    SetTextStyleMode(rvrsAddIfNeeded);
    SetParaStyleMode(rvrsAddIfNeeded);
  }

  // ---- options (each setter calls OptionsChanged only when the value changes) ----
  TRVReaderUnicode GetUnicodeMode() const { return FUnicodeMode; }
  void SetUnicodeMode(TRVReaderUnicode) {}
  TRVReaderStyleMode GetTextStyleMode() const { return FTextStyleMode; }
  void SetTextStyleMode(TRVReaderStyleMode Value) { SetOption(FTextStyleMode, Value); }
  TRVReaderStyleMode GetParaStyleMode() const { return FParaStyleMode; }
  void SetParaStyleMode(TRVReaderStyleMode Value) { SetOption(FParaStyleMode, Value); }
  int GetTextStyleNo() const { return FTextStyleNo; }
  void SetTextStyleNo(int Value);  // EViroZereError "Value must not be negative" below 0
  int GetParaStyleNo() const { return FParaStyleNo; }
  void SetParaStyleNo(int Value);
  bool GetIgnorePictures() const { return FIgnorePictures; }
  void SetIgnorePictures(bool Value) { SetOption(FIgnorePictures, Value); }
  bool GetIgnoreTables() const { return FIgnoreTables; }
  void SetIgnoreTables(bool Value) { SetOption(FIgnoreTables, Value); }
  bool GetIgnoreBookmarks() const { return FIgnoreBookmarks; }
  void SetIgnoreBookmarks(bool Value) { SetOption(FIgnoreBookmarks, Value); }
  bool GetIgnoreNotes() const { return FIgnoreNotes; }
  void SetIgnoreNotes(bool Value) { SetOption(FIgnoreNotes, Value); }
  bool GetIgnoreSequences() const { return FIgnoreSequences; }
  void SetIgnoreSequences(bool Value) { SetOption(FIgnoreSequences, Value); }
  bool GetIgnoreFields() const { return FIgnoreFields; }
  void SetIgnoreFields(bool Value) { SetOption(FIgnoreFields, Value); }
  bool GetUseHypertextStyles() const { return FUseHypertextStyles; }
  void SetUseHypertextStyles(bool Value) { SetOption(FUseHypertextStyles, Value); }
  bool GetSkipHiddenText() const { return FSkipHiddenText; }
  void SetSkipHiddenText(bool Value) { SetOption(FSkipHiddenText, Value); }
  bool GetAutoHideTableGridLines() const { return FAutoHideTableGridLines; }
  void SetAutoHideTableGridLines(bool Value) { SetOption(FAutoHideTableGridLines, Value); }
  bool GetLineBreaksAsParagraphs() const { return FLineBreaksAsParagraphs; }
  void SetLineBreaksAsParagraphs(bool Value) { SetOption(FLineBreaksAsParagraphs, Value); }
  bool GetReadDocParameters() const { return FReadDocParameters; }
  void SetReadDocParameters(bool Value) { SetOption(FReadDocParameters, Value); }
  bool GetUseSingleCellPadding() const { return FUseSingleCellPadding; }
  void SetUseSingleCellPadding(bool Value) { SetOption(FUseSingleCellPadding, Value); }
  bool GetExtractMetafileBitmaps() const { return FExtractMetafileBitmaps; }
  void SetExtractMetafileBitmaps(bool Value) { SetOption(FExtractMetafileBitmaps, Value); }
  TRVRTFHighlight GetConvertHighlight() const { return FConvertHighlight; }
  void SetConvertHighlight(TRVRTFHighlight Value) { SetOption(FConvertHighlight, Value); }
  bool GetBasePathLinks() const { return FBasePathLinks; }
  void SetBasePathLinks(bool Value) { SetOption(FBasePathLinks, Value); }
  bool GetUseCharsetForUnicode() const { return FUseCharsetForUnicode; }
  void SetUseCharsetForUnicode(bool Value) { SetOption(FUseCharsetForUnicode, Value); }
  TFontCharset GetCharsetForUnicode() const { return FCharsetForUnicode; }
  void SetCharsetForUnicode(TFontCharset Value) { SetOption(FCharsetForUnicode, Value); }

  // Public, not published.
  bool ExplicitTableWidth = false;
  // Header and footer distance from the page edge in millimetres; -1 when the RTF had none.
  int GetHeaderYMM() const { return FHeaderYMM; }
  int GetFooterYMM() const { return FFooterYMM; }
  // The parser of the read under way (nil between reads).
  TRVRTFReader* GetRTFReader() const { return RTFReader.get(); }
  // Owned: freed with this object and when replaced.
  TRVRTFStyleComparer* GetStyleComparer() const { return FStyleComparer.get(); }
  void SetStyleComparer(std::unique_ptr<TRVRTFStyleComparer> Value) { FStyleComparer = std::move(Value); }

  TRVAllowUseStyleEvent OnAllowUseStyle;
  TRVCustomImageItemEvent OnCustomImageItem;

 protected:
  // Installed as the parser's OnTranslateKeyword handler where TranslatesKeywords() says so; empty:
  // every keyword gets the parser's default treatment.
  virtual void ExtraHook(TObject* Sender, const TRVAnsiString& Keyword, int Param, bool fParam,
                         TRVAnsiString& Text, bool& DoDefault);
  // Whether ExtraHook is to see the keywords: a class that overrides it answers true. Without a
  // handler the parser takes runs of text, Unicode characters and escaped bytes at once instead
  // of offering each keyword to a handler that leaves it as it is.
  virtual bool TranslatesKeywords() const { return false; }
  virtual void OptionsChanged() {}
  // The parser class of a read.
  virtual std::unique_ptr<TRVRTFReader> CreateRVRTFReader();

  template <typename T>
  void SetOption(T& Field, T Value) {
    if (Field == Value) return;
    Field = Value;
    OptionsChanged();
  }

  // ---- a read ----
  TRVRTFErrorCode Read(TStream* AStream);
  void PrepareReading();
  void DoneReading();
  // Places an item made by a handler into CurrentRVData (at InsertPoint in RVData); owns Item.
  void InsertItem(TRVUnicodeString& Text, TCustomRVItemInfo* Item, TRVRTFPosition Position);
  // The paragraph style of an item placed at Position (the previous item's for a continuation).
  int GetItemParaNo(TRVRTFPosition Position);
  // The style sheet of a document (the target's, or a header's own).
  TRVStyle* StyleOf(TCustomRVData* Data) const;
  // Item index in CurrentRVData after which a continuation would follow (-1 when none).
  int PrevItemIndex() const;
  // Appends a text run of style StyleNo that continues a paragraph of style ParaNo, outside links
  // and bookmarks, to the text item before it when the join after a load would join the two
  // (ItemsJoinedAfterRead); true when it did.
  bool JoinRunToTextBefore(const TRVUnicodeString& Text, int StyleNo, int ParaNo);
  bool FJoinRuns = false;
  // The item such a run would be, put to the joining rule in its place.
  std::unique_ptr<TCustomRVItemInfo> FJoinProbe;
  // The text item AddTextItem placed last, where it was placed, while nothing was placed after it.
  struct TLastRun {
    const TCustomRVItemInfo* Item = nullptr;
    const TCustomRVData* Data = nullptr;
    int Index = -1;
  } FLastRun;
  // The handlers this object installs on the parser.
  void DoProgressHandler(TObject* Sender, TRVRTFProgressStage Stage, std::uint8_t PercentDone);
  void DoRequiredPageBreak(TObject* Sender);
  void DoEndParsing(TObject* Sender);
  // Takes a pending page break for Data; true when one was pending.
  bool TakePageBreak(TCustomRVData* Data);

  // ---- options ----
  TRVReaderUnicode FUnicodeMode = rvruOnlyUnicode;
  TRVReaderStyleMode FTextStyleMode = rvrsUseClosest;
  TRVReaderStyleMode FParaStyleMode = rvrsUseClosest;
  int FTextStyleNo = 0, FParaStyleNo = 0;
  bool FIgnorePictures = false, FIgnoreTables = false, FIgnoreBookmarks = false, FIgnoreNotes = false;
  bool FIgnoreSequences = false, FIgnoreFields = false, FUseHypertextStyles = false;
  bool FSkipHiddenText = true, FAutoHideTableGridLines = false, FLineBreaksAsParagraphs = false;
  bool FReadDocParameters = false, FUseSingleCellPadding = false, FExtractMetafileBitmaps = true;
  TRVRTFHighlight FConvertHighlight = rtfhlColorTable;
  bool FBasePathLinks = true, FUseCharsetForUnicode = false;
  TFontCharset FCharsetForUnicode = DEFAULT_CHARSET;
  std::unique_ptr<TRVRTFStyleComparer> FStyleComparer;
  bool AllowNewPara = true;

  // ---- working state of one read (rebuilt by PrepareReading) ----
  std::unique_ptr<TRVRTFReader> RTFReader;
  TCustomRVData* RVData = nullptr;         // the target
  TCustomRVData* CurrentRVData = nullptr;  // the document receiving items now
  TRVStyle* RVStyle = nullptr;             // the style sheet of CurrentRVData
  int InsertPoint = 0;                     // where the next item of the main text goes in RVData
  int Index = -1;                          // first item placed in RVData
  bool FirstTime = true;
  int NonFirstItemsAdded = 0;
  bool EditFlag = false, InsertFlag = false;
  bool FailedBecauseOfProtect = false, FullReformat = false;
  TRVRTFErrorCode ErrorCode = rtf_ec_OK;
  TRVRTFWarnings FWarnings;
  bool PageBreak = false;
  TCustomRVData* PageBreakRVData = nullptr;
  TRVUnicodeString FBookmarkName;
  int FHeaderYMM = -1, FFooterYMM = -1;
  // Tables and notes.
  int CurrentRow = -1, CurrentCol = -1;
  std::vector<std::unique_ptr<TSubDataInfo>> SubDataList;
  std::unique_ptr<TRVTableItemInfo> LastRowForNewTable;
  TRVRTFHeaderFooterType HFType = rtf_hf_MainText;
  // Lists: per level (1 to 11) the list style of old-style numbering; per part (HFType) the map of
  // RTF list index to list style; FListTableMap97 is that of the part being read.
  std::unique_ptr<TRVIntegerList> LevelToListNo;
  std::unique_ptr<TRVIntegerList> ListTableMaps97[7];
  TRVIntegerList* FListTableMap97 = nullptr;
  int ListStylesCountBefore = 0;
  int LastMarkerIndex = -1;
  int LastMarkerFirstIndent = 0;
  bool IsLastMarkerWord97 = false;
  bool IgnoreLists = false;
  // Notes.
  int LastNoteRefIndex = -1;
  int NoteCharTextStyleNo = -1;
  // Styles and style templates.
  int FEmptyPara = -1;
  // The paragraph styles the file gave the tables that start next, in the order the tables start
  // (an outer table before the one in its first cell, whose paragraph the file gives first).
  std::deque<int> FTableParaNos;
  std::unique_ptr<TRVIntegerList> FStyleTemplateMap;
  std::unique_ptr<TRVIntegerList> FStyleTemplateToTemplateMap;
  std::unique_ptr<TRVStyleTemplateCollection> FRTFStyleTemplates;
  TRVStyleTemplate* FRTFParaStyleTemplate = nullptr;
  TRVStyleTemplate* FParaStyleTemplate = nullptr;

 public:
  // ==== text, paragraphs and style matching (RVRTFReadStyles.cpp) ====
  // Text style for the current character properties in a paragraph of style ParaNo.
  int GetTextStyleNo(bool DoNotAutoSwitch, int ParaNo);
  // Paragraph style for the current paragraph properties.
  int GetParaNo();
  // The item the paragraph being styled follows (-1: none known), and its spacing before made
  // what the document's spacing rule leaves of it after that paragraph's spacing after.
  int FParaFollowsItem = -1;
  void TakeSpacingBetweenParagraphs(TParaInfo* ParaStyle);
  // What that rule takes from the spacing before (0: nothing).
  TRVStyleLength SpacingTakenByParagraphAbove() const;
  // A plain paragraph style with only an alignment and a left indent (twips).
  int GetTableParaNo(TRVAlignment Alignment, int LeftTw);
  // The paragraph style of the current paragraph properties as a table's own paragraph.
  int GetOwnTableParaNo();
  int GetDefaultTextStyleNo() const { return FTextStyleMode == rvrsUseSpecified ? FTextStyleNo : 0; }
  // Fill a style from RTF properties (ParaNo -1: no paragraph). While the list marker of a
  // list-table paragraph is pending (LastMarkerIndex >= 0, IsLastMarkerWord97), the first indent
  // is LastMarkerFirstIndent (style units).
  void AssignTextStyleFromRTF(TRVRTFCharProperties* RTFCharProps, TCustomRVFontInfo* TextStyle, int ParaNo);
  void AssignParaStyleFromRTF(const TRVRTFParaProperties* RTFParaProps, TCustomRVParaInfo* ParaStyle);
  // An RTF border type with its width in twips as a border style with widths in style units.
  void ConvertRTFBorderType(TRVRTFBorderType RTFType, int WidthTw, bool RightOrBottom, TRVBorderStyle& Style,
                            TRVStyleLength& Width, TRVStyleLength& InternalWidth) const;
 protected:
  // The border of an RTF paragraph in style units; sides in the order left, top, right, bottom.
  struct TParaBorderData {
    bool Present = false;
    TRVBorderStyle Style = rvbNone;
    TRVStyleLength Width = 0, InternalWidth = 0;
    TColor Color = clNone;
    TRVStyleLength Offsets[4] = {0, 0, 0, 0};
    bool Visible[4] = {false, false, false, false};
    class TRVRTFBorderSide* Sides[4] = {nullptr, nullptr, nullptr, nullptr};  // those with a border
  };
  TParaBorderData GetParaBorder(const TRVRTFParaProperties* RTFParaProps) const;
  // The direction a text style takes: unspecified without a bidirectional document or when the
  // RTF direction equals that of paragraph style ParaNo.
  TRVBiDiMode TextDirection(TRVRTFCharProperties* RTFCharProps, int ParaNo);
  bool PassesJumpRule(TFontInfo* TextStyle, bool Jump) const;
  bool PassesProtectionRule(TFontInfo* TextStyle, bool DoNotAutoSwitch, TRVRTFCharProperties* RTFCharProps) const;
  bool UsesStyleTemplates() const;
  // Text styles found or added without templates in this read, or the closest ones found, by
  // what they were found for (the character properties, the paragraph style (with templates its
  // template and direction), link, protection and the direction of the document the text goes
  // into): a formatting met again needs no search.
  // Dropped when the style sheet or its style count changes otherwise.
  // Open addressing over one array of slots (a look-up reads a slot, then the key it points to,
  // where a map of strings went through a node and a string of its own): the key's hash, its
  // style (-1: free) and where the key lies in Keys, stored after its length.
  struct TKeptTextStyles {
    struct TSlot {
      std::uint64_t Hash = 0;
      int StyleNo = -1;
      std::uint32_t KeyAt = 0;
    };
    std::vector<TSlot> Slots;
    std::string Keys;
    int Count = 0;
    int Find(const std::string& Key) const;
    void Add(const std::string& Key, int StyleNo);
    // Clear keeps the room for the next keys; Release gives it back.
    void Clear();
    void Release();

   private:
    static std::uint64_t HashOf(const std::string& Key);
    bool SameKey(const TSlot& Slot, const std::string& Key) const;
  };
  TKeptTextStyles FTextStyleCache;
  TRVStyle* FTextStyleCacheSheet = nullptr;
  int FTextStyleCacheCount = -1;
  // The key of the current formatting, written into Key (the reader's FStyleKey, whose room is
  // kept from run to run).
  void TextStyleKey(std::string& Key, bool Jump, bool DoNotAutoSwitch, int ParaNo, bool ByParaTemplate = false) const;
  std::string FStyleKey;
  // The style kept for Key, or -1; the last one found is checked first, since runs in a row mostly
  // share their formatting.
  int KeptTextStyle(const std::string& Key);
  void KeepTextStyle(const std::string& Key, int StyleNo);
  void DropKeptTextStyles();
  std::string FLastStyleKey;
  int FLastStyleNo = -1;
  // With templates the same cache holds the styles found (or added) for a formatting, dropped
  // when any of these changes otherwise (the text styles' cache leaves ParaStyles at 0).
  struct TTemplatedStyleCacheState {
    TRVStyle* Sheet = nullptr;
    int TextStyles = -1, ParaStyles = -1, Templates = -1;
    const TRVIntegerList* Map = nullptr;
    bool operator==(const TTemplatedStyleCacheState&) const = default;
  };
  TTemplatedStyleCacheState FTemplatedStyleCacheState;
  // With templates, the paragraph style found (or added) for a paragraph and the templates it
  // linked, by a key of all that FillParaStyle reads (ParaStyleKey): the office suite's files set
  // a dozen properties anew for each paragraph, mostly to those of paragraphs before. The keys
  // lead to FKeptParaStyles; all is dropped as the text styles' cache is (the paragraph styles'
  // count, the templates, their map) and without a cache for the runs (a comparer of its own).
  struct TKeptParaStyle {
    int ParaNo;
    TRVStyleTemplate* RTFTemplate;
    TRVStyleTemplate* Template;
  };
  std::vector<TKeptParaStyle> FKeptParaStyles;
  TKeptTextStyles FParaStyleCache;
  TTemplatedStyleCacheState FParaStyleCacheState;
  std::string FParaStyleKey;
  void ParaStyleKey(std::string& Key) const;
  void DropKeptParaStyles();
  // The styles of one kind of the sheet by a digest of properties that equal styles share, for the
  // search a formatting not met before needs: a document of many runs holds thousands of text
  // styles, and comparing a formatting with each of them would make the read quadratic (and each
  // paragraph's properties were compared with every paragraph style). The styles are taken in as
  // they are added (a read changes none it added before); dropped with another sheet or fewer
  // styles.
  struct TStyleDigests {
    std::unordered_map<std::uint64_t, std::vector<int>> Lists;
    TRVStyle* Sheet = nullptr;
    int Digested = 0;
    void Clear() {
      Lists.clear();
      Sheet = nullptr;
      Digested = 0;
    }
    void Release() {
      std::unordered_map<std::uint64_t, std::vector<int>>().swap(Lists);
      Sheet = nullptr;
      Digested = 0;
    }
  };
  TStyleDigests FTextStyleDigests;
  TStyleDigests FParaStyleDigests;
  // The text styles by what FindSameTextStyle compares, the same way.
  TStyleDigests FSameFormattingDigests;
  // As TRVStyle::FindTextStyle: the first style equal to Style, a copy of Style added when there is
  // none.
  int FindOrAddTextStyle(TFontInfo* Style);
  // As TRVStyle::FindParaStyle, the same way.
  int FindOrAddParaStyle(TParaInfo* Style);
  void DoNewText(TObject* Sender, const TRVAnsiString& Text, TRVRTFPosition Position);
  void DoNewUnicodeText(TObject* Sender, const TRVUnicodeString& Text, TRVRTFPosition Position);
  // A run of text placed as an item, or joined to the text before it. JoinOnly: only the join is
  // made, and false answered (nothing done) where the run would be placed otherwise.
  bool AddTextItem(TRVUnicodeString Text, TRVRTFPosition Position, bool JoinOnly = false);
  int FindSameTextStyle(bool Jump, bool DoNotAutoSwitch, int ParaNo);
  int FindClosestTextStyle(bool Jump, bool DoNotAutoSwitch, int ParaNo);
  void FillTextStyle(TFontInfo* TextStyle, bool Jump, int ParaNo, bool DoNotAutoSwitch);
  int FindSameParaStyle();
  int FindClosestParaStyle();
  void FillParaStyle(TParaInfo* ParaStyle);

 public:
  // ==== style templates (RVRTFReadTemplates.cpp) ====
 protected:
  void DoStyleSheet(TObject* Sender);
  void BuildStyleTemplates(TRVStyleTemplateCollection* Collection, TRVIntegerList* Map);
  // The last steps of FillParaStyle and FillTextStyle.
  void LinkParaStyleToTemplate(TParaInfo* ParaStyle);
  void LinkTextStyleToTemplate(TFontInfo* TextStyle, int ParaNo);
  // Header and footer documents share the main style templates; raises before any is cleared.
  void CheckHeaderFooterTemplates();

 public:
  // ==== tables (RVRTFReadTables.cpp) ====
 protected:
  void DoTable(TObject* Sender, TRVRTFTableEventKind WhatHappens, bool& Processed);
  // InsertItem around an item placed into a sub-document (a cell, a note, a header or footer):
  // before it is added (a first-column cell may take the page break), after it is at ItemNo.
  void SubDataItemAdding(TCustomRVData* Data, TCustomRVItemInfo* Item);
  void SubDataItemAdded(TCustomRVData* Data, int ItemNo);
  // The table being read (the innermost), nil outside tables.
  struct TTableSubDataInfo* CurrentTableInfo() const;
  void StartTable();
  void TableCellEnd();
  void TableRowEnd();
  // Table end, forced end and last-row end; Processed false refuses an end of an unfinished row.
  void EndTable(TRVRTFTableEventKind Kind, bool& Processed);
  // Merges the row just read (the scratch row) into the table on the common column grid.
  void FinishTableRow();
  // The index in HRules of the boundary at X (within 1 twip), else where X would be inserted.
  static int FindBoundary(const std::vector<int>& HRules, int X);
  void MergeColumnWithNext(TRVTableItemInfo* Table, int Col);
  void ClearFillerCell(TRVTableItemInfo* Table, int Row, int Col);
  void ApplyCellProperties(struct TTableSubDataInfo& Info, class TRVTableCellData* Cell,
                           const class TRVRTFCellProperties& CP, int Col1, int Col2, int Row);
  // Rows whose every position belongs to a cell of a row above are dropped.
  static void DeleteEmptyRows(TRVTableItemInfo* Table);

 public:
  // ==== lists (RVRTFReadLists.cpp) ====
  // Places the list marker of a paragraph whose first item is about to be placed; true when one
  // was placed (the item then continues the marker's paragraph).
  bool InsertMarker(int ParaNo);
  // Handler of the parser's OnUpdateMarker; also run at cell ends and when a read ends.
  void UpdateMarker(TObject* Sender);
 protected:
  // Maps the list table of the part being read to list styles (once per part).
  void CreateLists97();
  // The list style that list Index of the list table reads as when it repeats an earlier list of
  // the file but for the start of levels that every override of it restarts to that same start
  // (a restart written as a list of its own); -1 when it is no such list.
  int RestartedListOf97(int Index);
  bool InsertMarker97(int ParaNo);
  // The override of the current paragraph and its list index; false when either is unknown.
  bool GetOverride97(int& ListIndex, class TRVRTFListOverride97*& Override) const;
  bool IsSameList97(class TRVListInfo* Style, class TRVRTFList97& List);
  void AssignLevelFromRTF97(class TRVListLevel* Level, const class TRVRTFListLevel97& RTFLevel);
  // The list style of an old-style ("\pn") marker, found or added; -1 when none applies.
  int GetOldStyleListNo(const class TRVRTFMarkerProperties* MarkerProps);
  // The font-table entry of a marker font (entry 0 for an index outside the table); nil for none.
  const class TRVRTFFont* MarkerFontOf(int FontIndex) const;
  // A level's marker text as the style sheet keeps it: symbol-font marks read as the characters
  // they stand for (MarkerSymbolsRead97: true when there was one), the level's separator kept;
  // and the font of its marker (the first text font for a mark read so).
  bool MarkerSymbolsRead97(TRVUnicodeString& Format, int FontIndex) const;
  TRVUnicodeString LevelFormat97(const class TRVRTFListLevel97& RTFLevel, bool Stored) const;
  int MarkerFontIndex97(const class TRVRTFListLevel97& RTFLevel) const;

 public:
  // ==== pictures (RVRTFReadPictures.cpp) ====
 protected:
  void DoNewPicture(TObject* Sender, TRVRTFPicture* RTFPicture, TGraphic* Graphic, TRVRTFPosition Position,
                    const TRVUnicodeString& FileName, bool& Inserted);
  void DoImportPicture(TObject* Sender, const TRVUnicodeString& Location, TGraphic*& Graphic, bool& Invalid);
 public:
  // Largest linked picture file read.
  static constexpr std::int64_t MaxLinkedPictureSize = 64 << 20;
  // Whether a picture field may read the file at Location: only while a document is read from a
  // file (not inserted into an editor) and only from below that file's folder (BasePath);
  // FileName is the path to read.
  bool IsLinkedFileAllowed(const TRVUnicodeString& Location, TRVUnicodeString& FileName) const;
 protected:

 public:
  // ==== notes, headers and footers (RVRTFReadNotes.cpp) ====
 protected:
  void DoNote(TObject* Sender, TRVRTFNoteEventType What, TRVRTFPosition Position);
  void DoHeaderFooter(TObject* Sender, TRVRTFHeaderFooterType AHFType, bool Starting, bool& Supported);
  void PlaceNoteReference(TRVRTFPosition Position);
  void StartNote(TRVRTFPosition Position);
  // A shape's text: the side note whose number (a sequence of side notes) was read just before
  // it, else a text box placed where the shape stands.
  void StartBox(TRVRTFPosition Position);
  // True for a shape set in its line as a character.
  bool ApplyShapeGeometry(TRVBoxProperties& Box, TRVBoxPosition& Pos);
  // How far down from the top of its paragraph (or line) the text must keep clear of the box just
  // given the shape's geometry: a box the text goes around (above and below it, or beside it), in
  // front of the text, at an offset down from its paragraph or line; 0 for any other.
  int ShapeReachBelowAnchor(const TRVBoxProperties& Box, const TRVBoxPosition& Pos) const;
  // The boxes their paragraphs make room for, in order, at the read's end: a box set in its line
  // as a character (Below 0) gets its paragraph lines at least as high as itself (a box takes the
  // height of its line); a box the text keeps clear of, Below down from its anchor's top, gets its
  // paragraph at least that much space after it, so that the text after it begins below it.
  struct TRoomForBox {
    TRVTextBoxItemInfo* Box;
    int Below;
  };
  std::vector<TRoomForBox> FRoomForBoxes;
  void MakeRoomForBoxes();
  // At a paragraph's end: a note's first paragraph that the note's own mark opened before the
  // note's paragraph words came takes the properties in force at its end, as a paragraph does.
  void TakeNoteOpeningParagraph();
  // Reads on into NoteDoc, the document of the note at NoteIndex of the current document (into a
  // document that is dropped at the end when NoteDoc is nil).
  void EnterNoteDocument(TRVNoteData* NoteDoc, int NoteIndex);
  // The index of the item the builder placed last in the current document (-1 when none).
  int LastPlacedIndex() const;
  // Text read now is the number of the side note being read, in its own text (a reference to the
  // bookmark the writer gives the note's number).
  bool IsSidenoteReference() const;
  void NoteIsEndnote();
  void EndNote();
  // The note being read (the innermost open table or note when it is a note), nil otherwise.
  struct TNoteSubDataInfo* CurrentNoteInfo() const;
  // Notes whose reference could not be placed: their text is read there and dropped.
  std::vector<std::unique_ptr<TCustomRVItemInfo>> FOrphanNotes;
  // Drops the last such note when Document is its text (the note that just ended).
  void DropOrphanNote(TCustomRVData* Document);

 public:
  // ==== fields, hyperlinks and bookmarks (RVRTFReadFields.cpp) ====
 protected:
  void DoNewSeq(TObject* Sender, TRVRTFPosition Position, const TRVUnicodeString& SeqName,
                TRVRTFSeqType NumberingType, bool Reset, int StartFrom);
  void DoNewPageNumber(TObject* Sender, TRVRTFPosition Position, TRVRTFPageNumberType NumberingType);
  void DoNewPageCount(TObject* Sender, TRVRTFPosition Position, TRVRTFPageNumberType NumberingType);
  void DoBookmarkStart(TObject* Sender, const TRVUnicodeString& BookmarkName);
 public:
  // Whether a field's instruction is the writer's reference to a side note's number ("REF
  // _sidenote3"), which is that note's mark in its own text and no link: the number's bookmark is
  // no bookmark of the document.
  static bool IsSidenoteMarkField(const TRVUnicodeString& FieldCode);
  // The innermost enclosing hyperlink field (HYPERLINK, REF, PAGEREF but a side note's mark) and
  // its data; false outside.
  bool GetHyperlinkTarget(TRVUnicodeString& Target, TRVUnicodeString& Hint, TRVUnicodeString& Extras);
  bool IsInHyperlink();

 protected:
  // The last field instruction read as a link and what it gave (for one read): the runs of a
  // link's text share their field's instruction, and each asks for it.
  struct TLinkOfCode {
    bool Known = false, IsLink = false;
    TRVUnicodeString Code, Target, Hint, Extras;
  };
  TLinkOfCode FLinkOfCode;
  bool ParseHyperlinkTarget(const TRVUnicodeString& Found, TRVUnicodeString& Target, TRVUnicodeString& Hint,
                            TRVUnicodeString& Extras);

 public:
  // The field name of the innermost enclosing MERGEFIELD; false outside or when it is empty.
  bool GetMergeFieldName(TRVUnicodeString& FieldName);
  // A relative Target made absolute against BasePath (a leading separator takes BasePath's root).
  static TRVUnicodeString MakeAbsolutePath(const TRVUnicodeString& Target, const TRVUnicodeString& BasePath);
 protected:
  // The instruction of the innermost enclosing hyperlink (Merge: merge) field; nil outside.
  const TRVUnicodeString* FindFieldCode(bool Merge) const;
  // Places a note reference, sequence, page-number or page-count item (owned), linked when it
  // stands inside a hyperlink.
  void AddLabelItem(TCustomRVItemInfo* Item, TRVRTFPosition Position);
  void AddPageField(TRVRTFPosition Position, TRVRTFPageNumberType NumberingType, bool PageCount);
  // The target's root events; a document without a root gets the events' defaults.
  TRVDataRootEvents* RootEvents();
  std::unique_ptr<TRVDataRootEvents> FDefaultRootEvents;
};

// Installs the builder as the viewers' RTF reader properties.
void RegisterRTFReaderProperties();
