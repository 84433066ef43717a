// The frame of a formatted document: creation, clearing, selection of everything, deselection,
// draw-item boundary offsets, the invisible-item rules and the hover range of hyperlinks.
#include "engine/layout/RVFormattedData.h"

#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVTextItems.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFontInfoCache.h"
#include "engine/layout/RVFormattingState.h"
#include "engine/styles/FontInfo.h"

// ---- selecting info ------------------------------------------------------------------------------

void TRVSelectingInfo::InitE(TRVSelectingState ASWordState) {
  // The end word begins as a copy of the start word, so the DrawItemS fields must be filled in
  // before this is called.
  DrawItemENo = DrawItemSNo;
  DrawItemEOffs = DrawItemSOffs;
  DrawItemEWordOffs1 = DrawItemSWordOffs1;
  DrawItemEWordOffs2 = DrawItemSWordOffs2;
  // In paragraph mode both ends get that state. In the other modes only the start takes the given
  // state, while the end begins inside its word.
  if (ASWordState == rvsesParaMode) {
    SWordState = rvsesParaMode;
    EWordState = rvsesParaMode;
  } else {
    SWordState = ASWordState;
    EWordState = rvsesInWord;
  }
}

// Both word bounds count as inside. For a start word at offsets 3 to 7 of its draw item, 3 and 7
// are in the word, 2 is above it and 8 is below it, so the three tests never overlap.
bool TRVSelectingInfo::IsInSWord(int DrawItemNo, int Offs) const {
  return DrawItemNo == DrawItemSNo && DrawItemSWordOffs1 <= Offs && Offs <= DrawItemSWordOffs2;
}

bool TRVSelectingInfo::IsAboveSWord(int DrawItemNo, int Offs) const {
  return DrawItemNo < DrawItemSNo || (DrawItemNo == DrawItemSNo && Offs < DrawItemSWordOffs1);
}

bool TRVSelectingInfo::IsBelowSWord(int DrawItemNo, int Offs) const {
  return DrawItemNo > DrawItemSNo || (DrawItemNo == DrawItemSNo && Offs > DrawItemSWordOffs2);
}

bool TRVSelectingInfo::IsEWord(int DrawItemNo, int WordOffs1, int WordOffs2) const {
  return DrawItemNo == DrawItemENo && WordOffs1 == DrawItemEWordOffs1 && WordOffs2 == DrawItemEWordOffs2;
}

// True when the position lies outside the start word but has a smaller offset distance from it
// than the current end. With a start word at 10 to 15 and the end at 4, offset 6 answers true
// (above the word, and 6 > 4), while offset 3 answers false.
bool TRVSelectingInfo::IsEFreeStateNeeded(int DrawItemNo, int Offs) const {
  return (IsAboveSWord(DrawItemNo, Offs) && Offs > DrawItemEOffs) ||
         (IsBelowSWord(DrawItemNo, Offs) && Offs < DrawItemEOffs);
}

// ---- creation ---------------------------------------------------------------------------------------

TCustomRVFormattedData::TCustomRVFormattedData() : DrawItems(std::make_unique<TRVDrawLines>()) {}

TCustomRVFormattedData::~TCustomRVFormattedData() {
  // The waiting part of a layout is dropped before the lines that it would continue are freed.
  DropPendingFormat();
  // Descendants are gone by now: free the draw items without asking them.
  for (int i = 0; i < DrawItems->Count(); ++i) delete DrawItems->Get(i);
  // The loop frees the draw items themselves; this drops the pointers to them that the list still
  // holds.
  DrawItems->Clear();
  FSelectingInfo.reset();
}

// Forgets what belongs to the current layout and keeps the items. Draw-item numbers become
// meaningless once the list is empty, so the hover, click and mouse selection fields go with it.
// The selection bounds FSelStartNo and FSelEndNo are not reset here; Clear calls Deselect first
// for that.
void TCustomRVFormattedData::ClearTemporal() {
  DropPendingFormat();
  for (int i = 0; i < DrawItems->Count(); ++i) delete DrawItems->Get(i);
  DrawItems->Clear();
  // Passing false drops the hovered link without raising the mouse-move event while the layout is
  // being taken apart.
  ClearJumps(false);
  nJmps = 0;
  // The layout numbers its hyperlinks again as it is made.
  FJumpsPending = false;
  FActiveItem = nullptr;
  FCaptureMouseItem = nullptr;
  LastDIMovedAbove = -1;
  State.Exclude(rvstMakingSelection);
  State.Exclude(rvstLineSelection);
  State.Exclude(rvstDrawHover);
  LastRaisedCP = nullptr;
  FClickedDrawItemNo = -1;
  FSelectingInfo.reset();
  LastItemFormatted = -1;
  // With no lines left only the margins count: margins of 5 and 5 give a height of 10. The margin
  // getters are pure virtual in this class, which is why the destructor frees the draw items
  // itself instead of calling this method.
  DocumentHeight = GetTopMargin() + GetBottomMargin();
}

void TCustomRVFormattedData::ClearJumps(bool CallEvent) {
  if (LastJumpDIMovedAboveFirst >= 0) {
    State.Exclude(rvstDrawHover);
    // The id -1 reports that no link is under the pointer. It is raised only when a link was lit
    // and the caller wants events.
    if (CallEvent) DoRVMouseMove(-1);
  }
  LastJumpDIMovedAboveFirst = -1;
  LastJumpDIMovedAboveLast = -1;
  LastJumpDIDowned = -1;
}

void TCustomRVFormattedData::Clear() {
  // Remembers whether a clearing was already under way, so that a nested call leaves the flag for
  // the outer one to remove, on the normal path and after an exception alike.
  const bool wasClearing = State.Contains(rvstClearing);
  State.Include(rvstClearing);
  try {
    // The order matters: dropping page breaks and the selection calls into the items, so both come
    // before the inherited Clear at the end, which removes the items.
    ClearSoftPageBreaks();
    Deselect(nullptr, true);
    ClearTemporal();
    TCustomRVData::Clear();
  } catch (...) {
    if (!wasClearing) State.Exclude(rvstClearing);
    throw;
  }
  if (!wasClearing) State.Exclude(rvstClearing);
}

// Clears the pointers this layer keeps to the item before the inherited method destroys it, so
// that none is left dangling.
void TCustomRVFormattedData::DestroyItem(TCustomRVItemInfo* Item, bool Clearing) {
  if (FCaptureMouseItem == Item) FCaptureMouseItem = nullptr;
  if (FActiveItem == Item) FActiveItem = nullptr;
  if (FPartialSelectedItem == Item) FPartialSelectedItem = nullptr;
  // A checkpoint is matched through the item it belongs to, so this has to be read while the item
  // still exists.
  if (LastRaisedCP && LastRaisedCP->ItemInfo == Item) LastRaisedCP = nullptr;
  TCustomRVData::DestroyItem(Item, Clearing);
}

bool TCustomRVFormattedData::ClearSoftPageBreaks() {
  // Pagination in progress keeps them.
  if (State.Contains(rvstPreserveSoftPageBreaks)) return false;
  const bool had = FSoftPageBreaks != nullptr;
  FSoftPageBreaks.reset();
  // A document that shares another's items (a printed copy) leaves their breaks alone: the items
  // are the source's, and may already be gone when the copy is destroyed. Items get breaks only
  // together with the list (soft page breaks assigned by pagination), so without one there is
  // nothing to walk: every edit asks, and a long document would pay for each item.
  if (had && !SharesItemList())
    for (int i = 0; i < ItemCount(); ++i) GetItem(i)->ClearSoftPageBreaks();
  return had;
}

// ---- selection -------------------------------------------------------------------------------------

void TCustomRVFormattedData::Deselect(TCustomRVItemInfo* NewPartiallySelected, bool MakeEvent) {
  // The calls below reach items and event handlers that may lead back here; a nested call then
  // returns at once.
  if (State.Contains(rvstDeselecting)) return;
  State.Include(rvstDeselecting);
  try {
    State.Exclude(rvstMakingSelection);
    State.Exclude(rvstLineSelection);
    // The bounds are emptied before DoSelect, so a handler of that event already finds no
    // selection. A draw-item number of -1 stands for none.
    FSelStartNo = -1;
    FSelEndNo = -1;
    FSelStartOffs = 0;
    FSelEndOffs = 0;
    // The range check covers a focused number that no longer matches an item, for example after
    // items were removed.
    if (FocusedItemNo >= 0 && FocusedItemNo < ItemCount()) GetItem(FocusedItemNo)->ClearFocus();
    FocusedItemNo = -1;
    ChosenItemChanging(NewPartiallySelected);
    if (MakeEvent) DoSelect();
  } catch (...) {
    State.Exclude(rvstDeselecting);
    throw;
  }
  State.Exclude(rvstDeselecting);
}

// Releases the partially selected item and the chosen sub-document unless they belong to NewItem.
// Null releases both.
void TCustomRVFormattedData::ChosenItemChanging(TCustomRVItemInfo* NewItem) {
  if (FPartialSelectedItem && FPartialSelectedItem != NewItem) {
    TCustomRVItemInfo* old = FPartialSelectedItem;
    // The field is emptied before the item is told, so a call that comes back during
    // DeselectPartial does not deselect it a second time.
    FPartialSelectedItem = nullptr;
    old->DeselectPartial();
  }
  TCustomRVItemInfo* chosen = GetChosenItem();
  if (chosen && chosen != NewItem) UnassignChosenRVData(GetChosenRVData());
}

void TCustomRVFormattedData::SelectAll() {
  // The selection runs to the last draw item, which is the document's end only when no part of the
  // layout is still waiting.
  EnsureWholeLayout();
  if (ItemCount() == 0 || DrawItems->Count() == 0) return;
  LiveSpellingCheckCurrent();
  DestroyInplaceEditor();
  ChosenItemChanging(nullptr);
  FSelStartNo = 0;
  FSelStartOffs = GetOffsBeforeDrawItem(0);
  FSelEndNo = DrawItems->Count() - 1;
  FSelEndOffs = GetOffsAfterDrawItem(FSelEndNo);
  // A note's text edited on its own: all of it after the note's own number and its space, so
  // that what replaces the selection keeps the number.
  int textNo = -1, textOffs = 0;
  if (GetAbsoluteRootData() == this && RVIsInNoteText(this) && RVNoteTextStart(this, textNo, textOffs)) {
    int drawNo = -1, drawOffs = 0;
    Item2DrawItem(textNo, textOffs, drawNo, drawOffs);
    // When the text after the note's number has no draw item, the selection keeps its start at the
    // beginning of the document.
    if (drawNo >= 0) {
      FSelStartNo = drawNo;
      FSelStartOffs = drawOffs;
    }
  }
  DoOnSelection(false);
  DoSelect();
}

void TCustomRVFormattedData::GetSelBounds(int& StartNo, int& EndNo, int& StartOffs, int& EndOffs, bool Normalize) {
  StartNo = FSelStartNo;
  EndNo = FSelEndNo;
  StartOffs = FSelStartOffs;
  EndOffs = FSelEndOffs;
  // A selection made backwards has its start after its end. With Normalize, draw item 5 offset 2
  // to draw item 3 offset 7 comes out as 3, 7 to 5, 2; within one draw item the offsets decide.
  // The stored bounds stay as they are.
  if (Normalize && (StartNo > EndNo || (StartNo == EndNo && StartOffs > EndOffs))) {
    std::swap(StartNo, EndNo);
    std::swap(StartOffs, EndOffs);
  }
}

void TCustomRVFormattedData::GetSelectionBoundsEx(int& StartItemNo, int& StartItemOffs, int& EndItemNo,
                                                  int& EndItemOffs, bool Normalize) {
  int sNo, eNo, sOffs, eOffs;
  GetSelBounds(sNo, eNo, sOffs, eOffs, Normalize);
  auto toItem = [this](int dNo, int dOffs, int& ItemNo, int& ItemOffs) {
    // No selection, or a number past the last draw item, gives -1 for both the item and the
    // offset.
    if (dNo < 0 || dNo >= DrawItems->Count()) {
      ItemNo = -1;
      ItemOffs = -1;
      return;
    }
    TRVDrawLineInfo* d = DrawItems->Get(dNo);
    ItemNo = d->ItemNo;
    // Text offsets are 1-based in the piece and in the item, hence the -1: offset 3 in a piece
    // that starts at character 11 is item offset 3 + 11 - 1 = 13. Other items have no pieces of
    // text, so their offset passes unchanged.
    ItemOffs = GetItem(ItemNo)->StyleNo >= 0 ? dOffs + d->Offs - 1 : dOffs;
  };
  toItem(sNo, sOffs, StartItemNo, StartItemOffs);
  toItem(eNo, eOffs, EndItemNo, EndItemOffs);
}

int TCustomRVFormattedData::GetOffsBeforeDrawItem(int DrawItemNo) {
  // Text items, whose StyleNo is not negative, count caret positions from 1; other items use 0 for
  // before and 1 for after.
  return GetItem(DrawItems->Get(DrawItemNo)->ItemNo)->StyleNo >= 0 ? 1 : 0;
}

int TCustomRVFormattedData::GetOffsAfterDrawItem(int DrawItemNo) {
  TRVDrawLineInfo* d = DrawItems->Get(DrawItemNo);
  TCustomRVItemInfo* item = GetItem(d->ItemNo);
  if (item->StyleNo < 0) return 1;
  // An empty text item whose style has a positive EmptyWidth takes up room, so it gets a position
  // after it, 2, distinct from the one before it, 1. Otherwise an empty piece ends at 0 + 1 = 1,
  // where it starts, and a piece of 5 characters ends at 6.
  if (d->TextLength == 0 && item->ItemText.empty()) {
    TRVStyle* st = GetRVStyle();
    const int style = GetActualStyle(item);
    if (st && RVInRange(style, st->TextStyles()->Count()) && st->TextStyles()->Items(style)->EmptyWidth > 0)
      return 2;
  }
  return d->TextLength + 1;
}

// ---- invisible items -------------------------------------------------------------------------------

bool TCustomRVFormattedData::IsInvisibleItem(int ItemNo) {
  if (GetOptions().Contains(rvoShowHiddenText)) return false;
  return IsHiddenItem(ItemNo);
}

// Looks only forward, from ItemNo to the next item that starts a new line, so the caller passes
// the first item of the section to have all of it judged. One item that is not hidden makes the
// line visible.
bool TCustomRVFormattedData::IsInvisibleLine(int ItemNo) {
  if (GetOptions().Contains(rvoShowHiddenText)) return false;
  if (!IsHiddenItem(ItemNo)) return false;
  for (int i = ItemNo + 1; i < ItemCount() && !IsFromNewLine(i); ++i)
    if (!IsHiddenItem(i)) return false;
  return true;
}

bool TCustomRVFormattedData::IsHiddenParaSection(int ItemNo) {
  if (GetOptions().Contains(rvoShowHiddenText)) return false;
  // Steps back to the first item of the section, because IsInvisibleLine does not look at the
  // items before the one it is given.
  const int first = GetFirstParaSectionItem(ItemNo);
  return IsInvisibleLine(first);
}

bool TCustomRVFormattedData::ShowsSpecialCharacters() {
  return GetOptions().Contains(rvoShowSpecialCharacters) && !State.Contains(rvstNoSpecialCharacters);
}

// A nested document passes the question to its absolute root. A root that reaches this version
// answers false, and the test for root == this keeps the call from recursing endlessly.
bool TCustomRVFormattedData::AllowChanging() {
  if (GetFlags().Contains(rvflRoot)) return false;
  TCustomRVData* root = GetAbsoluteRootData();
  if (!root || root == this) return false;
  TCustomRVFormattedData* f = root->AsFormattedData();
  return f ? f->AllowChanging() : false;
}

void TCustomRVFormattedData::ExpandHoverJumpRange() {
  // The last end is copied before the first one moves, so both searches set out from the draw item
  // under the pointer. If that is 5 and draw items 4 to 7 carry the same tag, the range becomes 4
  // to 7.
  LastJumpDIMovedAboveLast = LastJumpDIMovedAboveFirst;
  const int n = DrawItems->Count();
  if (LastJumpDIMovedAboveFirst < 0 || LastJumpDIMovedAboveFirst >= n) return;
  const TRVUnicodeString& tag = GetItem(DrawItems->Get(LastJumpDIMovedAboveFirst)->ItemNo)->Tag;
  // Items without a tag are not joined, since neighbours with empty tags would otherwise all
  // match.
  if (tag.empty()) return;
  while (LastJumpDIMovedAboveFirst > 0 &&
         GetItem(DrawItems->Get(LastJumpDIMovedAboveFirst - 1)->ItemNo)->Tag == tag)
    --LastJumpDIMovedAboveFirst;
  while (LastJumpDIMovedAboveLast + 1 < n && GetItem(DrawItems->Get(LastJumpDIMovedAboveLast + 1)->ItemNo)->Tag == tag)
    ++LastJumpDIMovedAboveLast;
}

TRVDocWidthChangeStates TCustomRVFormattedData::GetDrawingStates(bool NoCaching, bool Reformatting,
                                                                 bool UseFormatCanvas, bool ThisLevelOnly) {
  TRVDocWidthChangeStates s;
  // Only the printing state comes from the document itself; the others are passed on from the
  // caller.
  if (GetFlags().Contains(rvflPrinting)) s.Include(rvdwcsPrinting);
  if (NoCaching) s.Include(rvdwcsNoCaching);
  if (Reformatting) s.Include(rvdwcsReformatting);
  if (UseFormatCanvas) s.Include(rvdwcsUseFormatCanvas);
  if (ThisLevelOnly) s.Include(rvdwcsThisLevelOnly);
  return s;
}

bool TCustomRVFormattedData::GetFirstParaListInfo(int& ListNo, int& Level) {
  ListNo = -1;
  Level = -1;
  return false;
}

void TCustomRVFormattedData::GetOrigin(int& ALeft, int& ATop) {
  ALeft = 0;
  ATop = 0;
}

void TCustomRVFormattedData::GetOriginEx(int& ALeft, int& ATop) { GetOrigin(ALeft, ATop); }

int TCustomRVFormattedData::GetAreaWidthRot() {
  // Vertical text runs along the height of the area, so an area 600 wide and 800 high gives 800
  // here. GetWidthRot and GetHeightRot swap in the same way.
  return IsVerticalText() ? GetAreaHeight() : GetAreaWidth();
}

int TCustomRVFormattedData::GetWidthRot() { return IsVerticalText() ? GetHeight() : GetWidth(); }

int TCustomRVFormattedData::GetHeightRot() { return IsVerticalText() ? GetWidth() : GetHeight(); }

// ---- font metric caches ----------------------------------------------------------------------------

TRVFontInfoCache* TCustomRVFormattedData::CreateFontInfoCache(TCanvas* ACanvas, TCanvas* AFormatCanvas) {
  TCustomRVData* root = GetAbsoluteRootData();
  // The root chooses the kind of cache by its own options and style sheet, but this document is
  // passed along and becomes the cache's owner, which DestroyFontInfoCache checks later.
  if (root && root != this && root->AsFormattedData())
    return root->AsFormattedData()->GetFontInfoCache(ACanvas, AFormatCanvas, this);
  return GetFontInfoCache(ACanvas, AFormatCanvas, this);
}

TRVFontInfoCache* TCustomRVFormattedData::GetFontInfoCache(TCanvas* ACanvas, TCanvas* AFormatCanvas,
                                                           TCustomRVFormattedData* RVData) {
  // The resolution flag is read from the document being formatted, while the options and styles
  // below are those of the object answering, usually the root.
  const bool canUseCustomPPI = RVData->GetFlags().Contains(rvflCanUseCustomPPI);
  if (GetOptions().Contains(rvoFastFormatting))
    return new TRVFontInfoCacheFast(RVData, canUseCustomPPI, ACanvas, AFormatCanvas, GetRVStyle());
  return new TRVFontInfoCacheLowResource(RVData, canUseCustomPPI, ACanvas, AFormatCanvas, GetRVStyle());
}

// A cache lent by the root (made for the root or another document) stays with its owner.
void TCustomRVFormattedData::DestroyFontInfoCache(TRVFontInfoCache*& Cache) {
  // The caller's pointer is set to null only when the cache is freed here; a lent one stays usable
  // through it.
  if (!Cache || Cache->FOwner != this) return;
  delete Cache;
  Cache = nullptr;
}

// ---- focus among items and the document background ------------------------------------------------

int TCustomRVFormattedData::GetNextFocusedItem(int ItemNo, bool GoForward, TCustomRVFormattedData*& TopLevelRVData,
                                               int& TopLevelItemNo) {
  TopLevelRVData = nullptr;
  TopLevelItemNo = -1;
  const int count = ItemCount();
  if (count == 0) return -1;
  // A number out of range starts the search afresh, as -1 does.
  if (ItemNo < -1 || ItemNo >= count) ItemNo = -1;
  TRVStyle* style = GetRVStyle();
  // With 4 items, -1 starts at 0 going forward and at 3 going back, while item 2 goes on with 3 or
  // 1. The item passed in is itself not tried again.
  int i = ItemNo < 0 ? (GoForward ? 0 : count - 1) : (GoForward ? ItemNo + 1 : ItemNo - 1);
  for (; i >= 0 && i < count; i += GoForward ? 1 : -1) {
    if (IsInvisibleItem(i)) continue;
    TCustomRVItemInfo* item = GetItem(i);
    if (item->GetBoolValue(rvbpHasSubRVData)) {
      TCustomRVData* sub = nullptr;
      int subItem = -1;
      // An item with sub-documents is offered only through what it holds. When nothing inside
      // takes the focus it is skipped, without being asked whether it accepts the focus itself.
      if (item->MoveFocus(GoForward, sub, subItem) && sub) {
        TopLevelRVData = sub->AsFormattedData();
        TopLevelItemNo = subItem;
        // The result is the item of this document on the path, while the two output parameters
        // name the place inside it.
        return i;
      }
      continue;
    }
    if (item->GetBoolValueEx(rvbpAllowsFocus, style)) {
      TopLevelRVData = this;
      TopLevelItemNo = i;
      return i;
    }
  }
  return -1;
}

void TCustomRVFormattedData::DrawBackground(TCanvas* Canvas, const TRect& R, bool /*AllowThumbnails*/,
                                            TRVGraphicInterface* /*GraphicInterface*/) {
  TColor color = GetColor();
  // Without a colour nothing is painted, and what the canvas already shows stays visible.
  if (color == clNone) return;
  Canvas->Brush().SetColor(color);
  Canvas->Brush().SetStyle(bsSolid);
  Canvas->FillRect(R);
}
