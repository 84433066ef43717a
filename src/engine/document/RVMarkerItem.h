// List markers: the item that begins a paragraph of a list (a bullet, a picture, an image-list
// image or a computed number such as 2.a) in a level of a list style), and the list of a
// document tree's markers in document order that numbers them, with its stream forms.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/document/RVNonTextItems.h"
#include "engine/styles/ListInfo.h"

struct TRVNumberingCount;

class TRVMarkerList;

class TRVMarkerItemInfo : public TRVSimpleRectItemInfo {
  TAVRELO_ITEM_CLASS(TRVMarkerItemInfo)
 public:
  explicit TRVMarkerItemInfo(TCustomRVData* ARVData);
  TRVMarkerItemInfo(TCustomRVData* ARVData, int AListNo, int ALevel, int AStartFrom, bool AReset);

  // The level record in use: none for a negative list or level or a list without levels; a level
  // beyond the last is taken as the last.
  TRVListLevel* GetLevelInfo(TRVStyle* ARVStyle) const;
  TRVListLevel* GetLevelInfoEx(TRVStyle* ARVStyle, int LevelNo) const;
  // Whether the RTF and DOCX writers give this marker a numbering of its own (an RTF list override,
  // a DOCX numbering) that starts its level at StartFrom: it restarts its list at a numbered level
  // whose numbers are written as numbers, not as pictures of an image list. Every such marker is
  // counted, gets its own entry in the list tables and its paragraph refers to it; every other
  // marker refers to its list's base numbering. One rule for counting, tables and paragraphs, so
  // that the ids handed out match the entries written.
  bool HasOwnNumbering(TRVStyle* ARVStyle) const;
  // The marker's position in List, -1 when it is not there. A marker knows its position in the
  // marker list that holds it (the list keeps that true), so this asks nothing of the list but a
  // check; a marker in no list answers -1 at once.
  int GetIndexInList(TList* List);
  // Makes the marker's text for its place at Index of List, its parents found by a search back.
  void CalcDisplayString(TRVStyle* ARVStyle, TRVMarkerList* List, int Index);
  // The marker's text ("2.a)" and so on; empty for a bullet, a picture or no level). A numbering
  // gives the markers their counters only: the texts it changed are made when first asked for,
  // each with those after it up to a run's end (a walk over the marker list that goes on from
  // where the last one stopped).
  const TRVUnicodeString& DisplayString() {
    if (FTextStale) MakeStaleText();
    return FDisplayString;
  }

  void Assign(TPersistent* Source) override;
  void MovingToUndoList(int ItemNo, TCustomRVData* ARVData, TObject* AContainerUndoItem) override;
  void MovingFromUndoList(int ItemNo, TCustomRVData* ARVData) override;
  void MarkStylesInUse(TRVDeleteUnusedStylesData* Data) override;
  void UpdateStyles(TRVDeleteUnusedStylesData* Data) override;
  bool SetExtraIntProperty(TRVExtraItemProperty Prop, int Value) override;
  bool GetExtraIntProperty(TRVExtraItemProperty Prop, int& Value) override;
  int GetRVFExtraPropertyCount() override;
  void SaveRVFExtraProperties(TStream* Stream) override;
  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* ARVStyle) override;
  int GetWidth(TRVStyle*) override { return FWidth; }
  int GetHeight(TRVStyle*) override { return FHeight; }
  int GetLeftOverhang() override { return FOverhang; }
  int GetImageWidth(TRVStyle* ARVStyle) override;
  int GetImageHeight(TRVStyle* ARVStyle) override;
  int GetMinWidth(const TRVScreenAndDevice* sad, TCanvas* Canvas, TCustomRVData* ARVData) override;
  void OnDocWidthChange(int DocWidth, TRVDrawLineInfo* dli, TCanvas* Canvas, TCustomRVData* ARVData,
                        const TRVScreenAndDevice* sad, int& HShift, int& Desc,
                        const TRVDocWidthChangeStates& State) override;
  void Paint(int X, int Y, TCanvas* Canvas, const TRVItemDrawStates& State, TRVDrawLineInfo* dli,
             TCustomRVData* ARVData, bool ForMetafile) override;
  void Print(TCanvas* Canvas, int X, int Y, int x2, bool Printing, bool Preview, bool Correction,
             const TRVScreenAndDevice& sad, TRVMultiDrawItemPart* Part, TRVColorMode ColorMode, TCustomRVData* ARVData,
             TRVDrawLineInfo* dli, int PageNo, bool ForMetafile) override;
  TRVRawByteString GetRVFHeaderTailText(TCustomRVData* ARVData) override;
  bool ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings, bool& AssStyleNameUsed) override;
  void SaveRVF(TStream* Stream, TCustomRVData* ARVData, int ItemNo, int AParaNo, const TRVUnicodeString& Name,
               TRVMultiDrawItemPart* Part, bool ForceSameAsPrev, const TRVScreenAndDevice* PSaD) override;
  void FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList,
                     TCustomRVData* ARVData) override;
  void SaveRTF(TStream* Stream, TCustomRVData* ARVData, int ItemNo, int ALevel, TRVRTFSavingData* SavingData,
               TRVRTFDocType DocType, bool HiddenParent) override;
  TRVUnicodeString AsText(TCustomRVData* ARVData, int ItemNo, const TRVUnicodeString& AText,
                          TObject* SavingData) override;
  // The list-level tags that lead from the previous marker (nil: none) to this one.
  void SaveHTMLSpecial(TStream* Stream, TRVMarkerItemInfo* Prev, TRVStyle* ARVStyle, bool UseCSS,
                       const TRVSaveOptions& SaveOptions, TRVHTMLListCSSList* ListBullets);
  void HTMLOpenOrCloseTags(TStream* Stream, int OldLevelNo, int NewLevelNo, TRVStyle* ARVStyle,
                           const TRVSaveOptions& SaveOptions, bool UseCSS, TRVHTMLListCSSList* ListBullets);
  // The CSS of the list item, declarations joined by "; ".
  TRVAnsiString GetLICSS(TCustomRVData* ARVData, int ItemNo, const TRVUnicodeString& ImageLocation);
  // With rvsoMarkersAsText, the marker inline (its text in the marker font, or its picture);
  // nothing otherwise, where the list element stands for it (RVMarkerItemHTML.cpp).
  void SaveToHTML(TStream* Stream, TCustomRVData* ARVData, int ItemNo, const TRVUnicodeString& AText,
                  const TRVUnicodeString& Path, const TRVUnicodeString& imgSavePrefix, int& imgSaveNo,
                  TColor CurrentFileColor, const TRVSaveOptions& SaveOptions, bool UseCSS, TRVList* Bullets,
                  TRVHTMLListCSSList* ListBullets) override;

  // Measures the marker: width, height, descent, overhang and marker offset; all 0 without a level.
  // KnownTextSize, when given, is the size of the marker's text on Canvas, known from another
  // marker of the same level that measured that very text on it (the descent is then the
  // marker's own last one: the level's font did not change); the text is not measured again.
  // TextSize, when given, receives the text's size (0 x 0 for a picture or no level).
  void MeasureMarker(TCanvas* Canvas, TCustomRVData* ARVData, const TRVScreenAndDevice* sad, bool ForMinWidth,
                     int& AWidth, int& AHeight, int& ADescent, int& AOverhang, int& AMarkerOffset, int& AMinWidth,
                     const TSize* KnownTextSize = nullptr, TSize* TextSize = nullptr);
  // Whether the marker's layout takes the size of its text (a numbered level's text).
  bool MeasuresDisplayString(TRVStyle* ARVStyle) const;

  int FWidth = 0, FHeight = 0, FDescent = 0, FOverhang = 0;
  // What the whole units of the last measure of the marker's text left out, in RVSubUnits: the
  // font's line gap with the fraction of its ascent, and the fraction of its descent (0 for a
  // picture). The marker's line starts with them as a line of text in that font does.
  int FLineAboveSub = 0, FLineDescentFrac = 0;
  // The text the marker's last screen layout measured (empty when it measured none: no text, a
  // picture, a printing layout only) and its size: a renumbering that gives a marker the text
  // another marker of its level was measured with needs no measuring.
  TRVUnicodeString MeasuredText;
  TSize MeasuredTextSize{0, 0};
  int FCachedIndexInList = -1;
  int ListNo = -1;
  int Level = -1;
  int Counter = 1;
  bool Reset = false;
  int StartFrom = 0;
  bool NoHTMLImageSize = false;

 private:
  friend class TRVMarkerList;
  TRVUnicodeString FDisplayString;
  // The text is to be made again (by FTextList, which numbered the marker last).
  bool FTextStale = false;
  // What the last numbering gave the text: list, level and parent (the text stands while these,
  // the counter and the parent's own text stand), and the pass that last changed it.
  int FTextListNo = -1, FTextLevel = -1;
  const TRVMarkerItemInfo* FTextParent = nullptr;
  unsigned FChangedPass = 0;
  TRVMarkerList* FTextList = nullptr;
  // Has FTextList make the texts left to make (the marker's among them).
  void MakeStaleText();
  // FDisplayString with the marker's ancestors given one by one, the parent first (nil: no more).
  void CalcDisplayStringFrom(TRVStyle* ARVStyle, const std::function<TRVMarkerItemInfo*()>& NextAncestor);
  // The same text made into Out, the marker left as it is.
  void MakeTextTo(TRVUnicodeString& Out, TRVStyle* ARVStyle,
                  const std::function<TRVMarkerItemInfo*()>& NextAncestor) const;
  void DrawMarker(TCanvas* Canvas, int X, int Y, TRVDrawLineInfo* dli, TCustomRVData* ARVData,
                  const TRVItemDrawStates& State, TRVColorMode ColorMode, const TRVScreenAndDevice* sad, bool Printing);
  void ApplyMarkerFont(TCanvas* Canvas, TRVListLevel* L, TCustomRVData* ARVData, TRVStyle* st, bool CustomPPI);
};

// The level record of list ListNo for LevelNo, clamped to the last level; nil for a negative list
// or level, a list out of range or a list without levels.
TRVListLevel* FindListLevel(TRVStyle* ARVStyle, int ListNo, int LevelNo);

// The markers of a document tree in document order. Each marker in the list holds its position
// (FCachedIndexInList) and a marker in no list holds -1, so finding a marker is a check rather
// than a search. The list's own changes keep that true (the base list's changes are hidden for
// that): positions behind an insertion or a deletion are brought up to date when next asked,
// once for a whole run of changes.
class TRVMarkerList : public TList {
 public:
  TRVMarkerList();
  ~TRVMarkerList() override;
  TRVMarkerItemInfo* Items(int Index) const { return static_cast<TRVMarkerItemInfo*>(Get(Index)); }
  // The position of Marker, -1 when it is not in this list.
  int IndexOfMarker(TRVMarkerItemInfo* Marker);
  int Add(TRVMarkerItemInfo* Marker);
  void Insert(int Index, TRVMarkerItemInfo* Marker);
  // Takes the entry out (the marker then holds -1); the marker is the caller's concern.
  void Delete(int Index);
  // Takes out those of Markers that are in the list, in one pass over it.
  void RemoveMarkers(const std::vector<TRVMarkerItemInfo*>& Markers);
  int InsertAfter(TRVMarkerItemInfo* InsertMe, TRVMarkerItemInfo* AfterMe);
  // The nearest marker before Index with the same list and a smaller level, continuing in
  // PrevMarkerList; false without one.
  bool FindParentMarker(int Index, TRVMarkerItemInfo* Marker, TRVMarkerList*& ParentList, int& ParentIndex) const;
  void RecalcCounters(int StartFrom, TRVStyle* ARVStyle, bool ForAllLists);
  // While an update lasts, RecalcCounters only notes what it was asked (the first position and
  // the lists concerned); the last EndUpdate numbers that once (TRVMarkerRenumbering).
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  bool Updating() const { return FUpdateCount > 0; }
  // The last position whose marker's counter or text a numbering changed since the last call
  // (-1: none), positions kept in step with the list's own changes; then forgotten. A numbering
  // of every list counts as changing every marker after its start.
  int TakeChangedTo();
  // Makes the texts a numbering left to be made, those up to position To at least (all by
  // default); a later call goes on from where this one stopped.
  void MakeTexts(int To = INT_MAX);
  // Makes the text of the marker at Index alone if it is left to make (its parents found by a
  // search back); the others stay left to make.
  void MakeText(int Index);
  // Makes those texts along a walk over the list in order, so that a caller walking it anyway
  // needs no pass of its own for them: Visit each position from From on, then Finish (which
  // makes those after the last visited). Texts left to make before From are made at once.
  // A walk that only reads (Keep false) makes no text for good: Text gives the text of the marker
  // visited last, one left to make made into the walk's own room, and the markers keep theirs
  // left to make (a layout check that needs the texts only to look up their sizes).
  class TTextWalk {
   public:
    TTextWalk(TRVMarkerList* List, int From, bool Keep = true);
    void Visit(int Index);
    // The text of the marker visited last (a walk that only reads); valid until the next Visit.
    const TRVUnicodeString& Text() const { return *FText; }
    void Finish();

   private:
    friend class TRVMarkerList;
    TRVMarkerList* FList;
    int FNext;
    bool FKeep;
    const TRVUnicodeString* FText = nullptr;
    TRVUnicodeString FMade;
    std::vector<std::pair<int, std::vector<TRVMarkerItemInfo*>>> FChains;  // list number, chain
  };
  // Whether List is a marker list still alive (a marker asks only such a list for its text).
  static bool IsAlive(const TRVMarkerList* List);

  // Stream forms: (size), 0, count, then 17 bytes per marker.
  void SaveToStream(TStream* Stream, int ACount, bool IncludeSize) const;
  // False (and the list left empty) on a damaged or truncated record.
  bool LoadFromStream(TStream* Stream, TCustomRVData* RVData, bool IncludeSize);
  void SaveTextToStream(TStream* Stream, int ACount) const;
  bool LoadText(const TRVRawByteString& S, TCustomRVData* RVData);
  bool LoadBinary(const TRVRawByteString& S, TCustomRVData* RVData);
  void Clear() override;

  TRVMarkerList* PrevMarkerList = nullptr;
  // The count of numberings of the document tree that owns the list (none for a list of its own).
  TRVNumberingCount* NumberingCount = nullptr;

 private:
  // Positions from FIndexedTo to the end held again by their markers.
  void Reindex();
  // Numbers the markers from StartFrom on whose list is in Lists (all markers when Lists is nil).
  // The parents are followed along the way rather than searched for each marker.
  void Renumber(int StartFrom, TRVStyle* ARVStyle, const std::vector<int>* Lists);
  // The markers of list ListNo before Index that may be a parent of a marker at Index: the
  // nearest, then the nearest before it at a smaller level..., outermost first, looking on into
  // PrevMarkerList as FindParentMarker does (then UsesPrev is set).
  struct TAncestorChain {
    int ListNo = -1;
    bool UsesPrev = false;
    std::vector<TRVMarkerItemInfo*> Markers;
  };
  TAncestorChain AncestorChain(int Index, int ListNo) const;
  // The chains the last pass ended with, valid at position FChainsAt (-1: none), so that the next
  // marker appended starts from them rather than walking back; any other change drops them.
  // Chains reaching into PrevMarkerList are not kept (that list may be loaded again).
  std::vector<TAncestorChain> FChains;
  int FChainsAt = -1;

  int FIndexedTo = 0;  // the markers before this position hold their positions
  // Positions FStaleFrom..FStaleTo may hold markers added since the last numbering passed them,
  // whose numbers are not yet those of their places (empty when FStaleTo < FStaleFrom).
  int FStaleFrom = 0, FStaleTo = -1;
  void NoteInserted(int Index);
  void NoteDeleted(int Index);
  int FChangedTo = -1;  // see TakeChangedTo
  // Positions FTextsFrom..FTextsTo may hold markers whose texts are left to make (empty when
  // FTextsTo < FTextsFrom), and the style sheet of the numbering that left them.
  int FTextsFrom = 0, FTextsTo = -1;
  TRVStyle* FTextStyle = nullptr;
  void NoteTextStale(int Index);

  int FUpdateCount = 0;
  int FPendingFrom = -1;  // -1: nothing to number
  bool FPendingAllLists = false;
  std::vector<int> FPendingLists;
  TRVStyle* FPendingStyle = nullptr;
  using TList::Exchange;
  using TList::Extract;
  using TList::Move;
  using TList::Put;
  using TList::Remove;
  using TList::SetCount;
  using TList::Sort;

  // Markers made by loading a stream, owned by the list.
  std::vector<std::unique_ptr<TRVMarkerItemInfo>> FOwned;
  // The chains of a MakeTexts that stopped before FTextsTo, valid at position FTextChainsAt (-1:
  // none; any change of the list drops them), so that the next one goes on without a search back.
  std::vector<std::pair<int, std::vector<TRVMarkerItemInfo*>>> FTextChains;
  int FTextChainsAt = -1;
};

// Marker changes made while it lasts (items inserted or deleted in a run, a document read into
// another) are numbered once when it ends, from the first position changed and only in the lists
// concerned, rather than once per marker from there to the end.
class TRVMarkerRenumbering {
 public:
  explicit TRVMarkerRenumbering(TCustomRVData* Doc);
  TRVMarkerRenumbering(const TRVMarkerRenumbering&) = delete;
  TRVMarkerRenumbering& operator=(const TRVMarkerRenumbering&) = delete;
  ~TRVMarkerRenumbering() noexcept(false);

 private:
  void Finish();
  TCustomRVData* FDoc;
  TRVMarkerList* FList;
  int FUncaught;  // exceptions in flight when the bracket opened
};
