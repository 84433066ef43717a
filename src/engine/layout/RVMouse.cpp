// Mouse input of a formatted document: the draw item under the pointer, the hover state of
// hyperlinks and the cursor, selecting by characters, words, lines and paragraphs while the
// button is held, the drag candidate of a press inside the selection, double and triple clicks,
// hyperlinks followed on release, the events raised through the root, and feedback drawn by
// inverting pixels.
#include <algorithm>

#include "engine/document/RVTextItems.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/layout/RVSelectionLook.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/ui/Controls.h"

namespace {

// Entries of the screen's cursor table.
constexpr TCursor crArrowCursor = -2;
constexpr TCursor crIBeamCursor = -4;
// A style whose LineSelectCursor equals this value has no line selection from the margin:
// MouseMove and MouseDown both compare with it before they test the margin.
constexpr TCursor NoLineSelectCursor = 0xFFFF;

// The parent control is taken from the root, so a nested document resolves to the window that
// hosts the whole tree; Data itself is asked only when it has no root. The result is null when the
// parent is not a windowed control, so callers must test it.
TWinControl* ParentWindowOf(TCustomRVData* Data) {
  TCustomRVData* root = Data->GetAbsoluteRootData();
  return dynamic_cast<TWinControl*>((root ? root : Data)->GetParentControl());
}

void FocusControlOf(TCustomRVData* Data) {
  if (TWinControl* c = ParentWindowOf(Data); c && c->CanFocus()) c->SetFocus();
}

}  // namespace

// ---- events, raised by the root ----------------------------------------------------------------

void TCustomRVFormattedData::DoRVMouseDown(TMouseButton Button, TShiftState Shift, int ItemNo, int X, int Y) {
  // The event climbs to the root's own version of the method and is dropped when there is no
  // formatted root. X and Y travel unchanged, so they stay in the coordinates of the document that
  // raised the event.
  if (TCustomRVFormattedData* root = AbsRootFormatted()) root->DoRVMouseDown(Button, Shift, ItemNo, X, Y);
}
void TCustomRVFormattedData::DoRVMouseUp(TMouseButton Button, TShiftState Shift, int ItemNo, int X, int Y) {
  if (TCustomRVFormattedData* root = AbsRootFormatted()) root->DoRVMouseUp(Button, Shift, ItemNo, X, Y);
}
void TCustomRVFormattedData::DoRVRightClick(const TRVUnicodeString& ClickedWord, int StyleNo, int X, int Y) {
  if (TCustomRVFormattedData* root = AbsRootFormatted()) root->DoRVRightClick(ClickedWord, StyleNo, X, Y);
}
void TCustomRVFormattedData::DoRVDblClick(const TRVUnicodeString& ClickedWord, int StyleNo) {
  if (TCustomRVFormattedData* root = AbsRootFormatted()) root->DoRVDblClick(ClickedWord, StyleNo);
}
void TCustomRVFormattedData::DoJump(int id) {
  if (TCustomRVFormattedData* root = AbsRootFormatted()) root->DoJump(id);
}
void TCustomRVFormattedData::DoGetItemCursor(TCustomRVData* RVData, int ItemNo, TCursor& Cursor) {
  if (TCustomRVFormattedData* root = AbsRootFormatted()) root->DoGetItemCursor(RVData, ItemNo, Cursor);
}
// The const_cast is there because AbsRootFormatted is called on a non-const object; nothing is
// modified here. Without a formatted root the answer is false, and callers use that to skip work
// such as FindWordAt.
bool TCustomRVFormattedData::IsAssignedRVMouseDown() const {
  auto* root = const_cast<TCustomRVFormattedData*>(this)->AbsRootFormatted();
  return root && root->IsAssignedRVMouseDown();
}
bool TCustomRVFormattedData::IsAssignedRVMouseUp() const {
  auto* root = const_cast<TCustomRVFormattedData*>(this)->AbsRootFormatted();
  return root && root->IsAssignedRVMouseUp();
}
bool TCustomRVFormattedData::IsAssignedRVRightClick() const {
  auto* root = const_cast<TCustomRVFormattedData*>(this)->AbsRootFormatted();
  return root && root->IsAssignedRVRightClick();
}
bool TCustomRVFormattedData::IsAssignedRVDblClick() const {
  auto* root = const_cast<TCustomRVFormattedData*>(this)->AbsRootFormatted();
  return root && root->IsAssignedRVDblClick();
}
bool TCustomRVFormattedData::IsAssignedJump() const {
  auto* root = const_cast<TCustomRVFormattedData*>(this)->AbsRootFormatted();
  return root && root->IsAssignedJump();
}
TCursor TCustomRVFormattedData::GetNormalCursor() {
  TCustomRVFormattedData* root = AbsRootFormatted();
  return root ? root->GetNormalCursor() : crIBeamCursor;
}

// The point comes back unchanged when there is no windowed parent or its handle is not allocated
// yet, so a caller cannot tell a converted point from an unconverted one.
TPoint TCustomRVFormattedData::ClientToScreen(TPoint P) {
  if (TWinControl* c = ParentWindowOf(this); c && c->HandleAllocated()) ::ClientToScreen(c->GetHandle(), &P);
  return P;
}

TPoint TCustomRVFormattedData::ScreenToClient(TPoint P) {
  if (TWinControl* c = ParentWindowOf(this); c && c->HandleAllocated()) ::ScreenToClient(c->GetHandle(), &P);
  return P;
}

HWND TCustomRVFormattedData::GetRootControlWindow() {
  TWinControl* c = ParentWindowOf(this);
  return c ? c->GetHandle() : nullptr;
}

// Unlike the coordinate helpers, this asks the document's own GetParentControl rather than the
// root's.
void TCustomRVFormattedData::SetCursor(TCursor Cursor) {
  if (auto* c = dynamic_cast<TControl*>(GetParentControl())) c->SetCursor(Cursor);
}

// With Now the control repaints before the call returns; otherwise its area is only marked and
// painted with later messages.
void TCustomRVFormattedData::RefreshControl(bool Now) {
  auto* c = dynamic_cast<TControl*>(GetParentControl());
  if (!c) return;
  if (Now)
    c->Refresh();
  else
    c->Invalidate();
}

// ---- tracking the pointer -------------------------------------------------------------------

void TCustomRVFormattedData::TrackDrawItemUnderPointer(int X, int Y) {
  // During capture the tracked draw item is frozen, so the capturing item goes on receiving moves
  // and the release even when the pointer is outside its rectangle.
  if (FCaptureMouseItem) return;
  RotateCoordsFromScreenToDoc(X, Y, false, false);
  const int n = DrawItems->Count();
  // The index may have outlived a reformat that left fewer draw items, so it is checked before it
  // is used.
  if (LastDIMovedAbove >= n) LastDIMovedAbove = -1;
  // Most of the work is saved here: while the pointer stays in the rectangle of the last draw
  // item, no search is made. The ranges are half open, so with Left 10 and Width 5 the X values 10
  // to 14 match and 15 goes on to GetDrawItemAt.
  if (LastDIMovedAbove >= 0) {
    TRVDrawLineInfo* d = DrawItems->Get(LastDIMovedAbove);
    const int top = GetTransformedDItemTop(LastDIMovedAbove) - d->GetExtraSpaceAbove();
    if (d->Left <= X && X < d->Left + d->Width && top <= Y && Y < top + d->Height) return;
  }
  LastDIMovedAbove = GetDrawItemAt(X, Y);
}

// Takes client coordinates and adds the scroll offsets itself, so callers must pass X and Y as
// they came from the mouse event, not the already scrolled dx and dy.
bool TCustomRVFormattedData::IsAboveLineSelectMargin(int X, int Y) {
  X += GetHOffs();
  Y += GetVOffs();
  RotateCoordsFromScreenToDoc(X, Y, false, false);
  return X < GetLeftMargin();
}

// Asking with item number -1 and setting the answer even if it is empty replaces the hint of the
// item the pointer has just left.
void TCustomRVFormattedData::ResetItemHint() {
  if (!GetOptions().Contains(rvoShowItemHints)) return;
  TRVUnicodeString hint;
  GetItemHint(this, -1, TRVUnicodeString(), hint);
  SetControlHint(hint);
}

// The highlighted range is invalidated while the two index fields still describe it; resetting
// them first would leave the old highlight on screen. The move event with -1 is raised only if a
// hyperlink was highlighted, so repeated calls do not repeat it.
void TCustomRVFormattedData::ClearJumpHover() {
  const bool highlighted = LastJumpDIMovedAboveFirst >= 0;
  InvalidateHighlightedJump();
  if (highlighted) {
    State.Exclude(rvstDrawHover);
    DoRVMouseMove(-1);
  }
  LastJumpDIMovedAboveFirst = -1;
  LastJumpDIMovedAboveLast = -1;
}

void TCustomRVFormattedData::UpdateJumpHover(int NewDI, int PrevDI, bool JumpsJustBuilt) {
  TCustomRVData* root = GetAbsoluteRootData();
  if (!root->GetFlags().Contains(rvflUseJumps)) return;
  TRVStyle* st = GetRVStyle();
  const int n = DrawItems->Count();
  // The item is null for -1 and for an index past the end, and every later use of NewDI as an
  // index depends on the item being non-null.
  TCustomRVItemInfo* item = NewDI >= 0 && NewDI < n ? GetItem(DrawItems->Get(NewDI)->ItemNo) : nullptr;
  const bool isJump = item && item->GetBoolValueEx(rvbpJump, st);
  if (isJump) {
    // A style number of zero or more means a text item, whose cursor comes from its text style;
    // other items supply their own. The cursor is set before the early return below, so it is
    // renewed on each move over the same hyperlink.
    TCursor cursor = item->StyleNo >= 0 ? st->TextStyles()->Items(GetActualStyle(item))->JumpCursor
                                        : item->GetHypertextCursor(st);
    SetCursor(cursor);
  }
  // Staying on the same draw item changes nothing, except just after the hyperlinks were rebuilt,
  // when the highlight and the event have to be brought up to date.
  if (NewDI == PrevDI && !JumpsJustBuilt) return;
  // Items are compared, not draw items: going from the first to the second line of one wrapped
  // item is not leaving it, so MouseLeave is not called.
  if (PrevDI >= 0 && PrevDI < n && (!item || DrawItems->Get(PrevDI)->ItemNo != DrawItems->Get(NewDI)->ItemNo))
    GetItem(DrawItems->Get(PrevDI)->ItemNo)->MouseLeave();
  if (!isJump) {
    if (LastJumpDIMovedAboveFirst >= 0) ClearJumpHover();
    return;
  }
  // Must come before JumpID is read, here and in MouseUp, so that the number reported is a final
  // one.
  NumberPendingJumps();
  DoRVMouseMove(item->JumpID + FFirstJumpNo);
  // Called twice on purpose: here for the old range before its bounds are overwritten, and at the
  // end for the new one.
  InvalidateHighlightedJump();
  LastJumpDIMovedAboveFirst = NewDI;
  ExpandHoverJumpRange();
  // Every draw item of the hyperlink's item belongs to the range (an item wrapped over lines).
  const int itemNo = DrawItems->Get(NewDI)->ItemNo;
  // If an item owns draw items 4 to 6 and the first index is 5, this loop moves it back to 4; the
  // next loop does the same forwards for the last index.
  while (LastJumpDIMovedAboveFirst > 0 && DrawItems->Get(LastJumpDIMovedAboveFirst - 1)->ItemNo == itemNo)
    --LastJumpDIMovedAboveFirst;
  while (LastJumpDIMovedAboveLast + 1 < n && DrawItems->Get(LastJumpDIMovedAboveLast + 1)->ItemNo == itemNo)
    ++LastJumpDIMovedAboveLast;
  State.Include(rvstDrawHover);
  InvalidateHighlightedJump();
}

// The result says whether a cursor has been chosen; on false the caller sets the normal one.
// AllowJumps is false during capture: the item still gets its MouseMove, but hyperlink
// highlighting is left alone.
bool TCustomRVFormattedData::HoverStep(TShiftState Shift, int X, int Y, bool AllowJumps, bool JumpsJustBuilt) {
  const int dx = X + GetHOffs(), dy = Y + GetVOffs();
  // Saved before tracking overwrites it, because UpdateJumpHover needs both the old and the new
  // draw item.
  const int prev = LastDIMovedAbove;
  TrackDrawItemUnderPointer(dx, dy);
  const int di = LastDIMovedAbove;
  if (di < 0 || di >= DrawItems->Count()) {
    if (AllowJumps) UpdateJumpHover(-1, prev, JumpsJustBuilt);
    if (!State.Contains(rvstMakingSelection)) ResetItemHint();
    return false;
  }
  TRVDrawLineInfo* d = DrawItems->Get(di);
  const int itemNo = d->ItemNo;
  TCustomRVItemInfo* item = GetItem(itemNo);
  const int relX = dx - d->Left, relY = dy - GetTransformedDItemTop(di);
  if (GetOptions().Contains(rvoShowItemHints) && !State.Contains(rvstMakingSelection)) {
    TRVUnicodeString hint;
    GetItemHint(this, itemNo, TRVUnicodeString(), hint);
    SetControlHint(hint);
  }
  const bool isJump =
      AllowJumps && GetAbsoluteRootData()->GetFlags().Contains(rvflUseJumps) && item->GetBoolValueEx(rvbpJump, GetRVStyle());
  if (AllowJumps) UpdateJumpHover(di, prev, JumpsJustBuilt);
  // The hyperlink's cursor was already set by UpdateJumpHover, so the item is told of the move but
  // its answer is ignored and no later rule may replace the cursor.
  if (isJump) {
    item->MouseMove(Shift, relX, relY, itemNo, this);
    return true;
  }
  const bool handled = item->MouseMove(Shift, relX, relY, itemNo, this);
  // An arrow over selected content shows that a press would start a drag. Shift rules this out, as
  // it does in MouseDown, because there it extends the selection instead.
  if (!handled && !Shift.Contains(ssShift) && CanStartDrag()) {
    int no, offs;
    FindDrawItemForSel(dx, dy, no, offs, true);
    if (no >= 0 && DrawItem_InsideSelection(no, offs, true)) {
      SetCursor(crArrowCursor);
      return true;
    }
  }
  // The value -1 stands for "no choice": the cursor is applied only if the handler changed it.
  TCursor cursor = -1;
  DoGetItemCursor(this, itemNo, cursor);
  if (cursor != -1) {
    SetCursor(cursor);
    return true;
  }
  return false;
}

// ---- collapsing the selection ------------------------------------------------------------------

void TCustomRVFormattedData::CollapseSelectionAt(int X, int Y, bool KeepInside) {
  int no, offs;
  FindDrawItemForSel(X, Y, no, offs, false);
  // KeepInside serves the right click, which leaves the selection alone when it lands inside it. A
  // left release after an unused drag candidate passes false and always collapses.
  if (no >= 0 && DrawItem_InsideSelection(no, offs, true) && KeepInside) return;
  // Only the lines whose highlight goes are painted again, not the whole look.
  const TRVSelectionPlace before = SelectionPlaceOf(*this);
  // Start and end become the same place, so the selection is empty but still marks the point from
  // which Shift+click extends.
  FSelStartNo = FSelEndNo = no;
  FSelStartOffs = FSelEndOffs = offs;
  AdjustMouseUpSelection();
  DoOnSelection(true);
  if (SelectionExists(false, false)) ChooseMe();
  DoSelect();
  RefreshSelectionLook(*this, before, /*Now=*/true);
}

// ---- the mouse ------------------------------------------------------------------------------------

void TCustomRVFormattedData::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomRVData* root = GetAbsoluteRootData();
  // The flag is read and cleared together, so a rebuild of the hyperlinks forces exactly one hover
  // update.
  const bool jumpsJustBuilt = root->State.Contains(rvstJumpsJustBuilt);
  root->State.Exclude(rvstJumpsJustBuilt);
  TRVStyle* st = GetRVStyle();
  if (!st) return;
  // A move without the left button means its release never reached this document, for instance
  // because it happened elsewhere; selecting stops here instead of following a pointer with no
  // button held.
  if (State.Contains(rvstMakingSelection) && !Shift.Contains(ssLeft)) {
    State.Exclude(rvstMakingSelection);
    FSelectingInfo.reset();
  }
  // The overlay is hidden before anything moves and shown again at the new position by
  // XorDrawingEx at the end; the pair keeps its shown state in step.
  ClearXorDrawing();
  const int dx = X + GetHOffs(), dy = Y + GetVOffs();
  bool cursorSet = false;
  if (!FCaptureMouseItem) {
    if (root->State.Contains(rvstStartingDragDrop) && IsDragThresholdExceeded(dx, dy)) {
      // The control starts the drag from its message loop.
      if (HWND w = GetRootControlWindow()) PostMessage(w, WM_USER + 16, 0, 0);
      return;
    }
    const bool making = State.Contains(rvstMakingSelection);
    if (making) {
      int cx = X, cy = Y;
      if (!root->GetFlags().Contains(rvflMouseXYAlwaysCorrect)) {
        // A pointer dragged outside the control is pulled to its edge: with a width of 400, an X
        // of 430 becomes 400 and -15 becomes 0. The scroll offsets are added only afterwards, so
        // the limits are those of the visible area.
        cx = std::clamp(cx, 0, GetWidth());
        cy = std::clamp(cy, 0, GetHeight());
      }
      const bool lines = State.Contains(rvstLineSelection);
      const TRVSelectionPlace before = SelectionPlaceOf(*this);
      bool changed;
      if (lines) {
        changed = ExtendSelectionTo(cx + GetHOffs(), cy + GetVOffs());
        ExpandSelectionToLines(false);
      } else {
        changed = ExtendSelectionByWordTo(cx + GetHOffs(), cy + GetVOffs());
      }
      if (changed) {
        DoOnSelection(!lines);
        RefreshSelectionLook(*this, before, /*Now=*/true);
      }
    }
    // The margin cursor appears under the same style and direction conditions as the line
    // selection in MouseDown. The margin is on the left, so right-to-left documents are excluded,
    // and during a selection the cursor is not switched.
    if (st->LineSelectCursor != NoLineSelectCursor && !making && GetBiDiMode() != rvbdRightToLeft &&
        IsAboveLineSelectMargin(X, Y) && GetOptions().Contains(rvoAllowSelection)) {
      ResetItemHint();
      SetCursor(st->LineSelectCursor);
      cursorSet = true;
    } else {
      cursorSet = HoverStep(Shift, X, Y, true, jumpsJustBuilt);
    }
  } else {
    cursorSet = HoverStep(Shift, X, Y, false, jumpsJustBuilt);
  }
  if (!cursorSet) SetCursor(GetNormalCursor());
  XorDrawingEx(X, Y);
}

void TCustomRVFormattedData::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  LiveSpellingCheckCurrent();
  TCustomRVData* root = GetAbsoluteRootData();
  TRVStyle* st = GetRVStyle();
  const bool dbl = Shift.Contains(ssDouble);
  int dx = 0, dy = 0, di = -1, itemNo = -1;
  TRVDrawLineInfo* d = nullptr;
  TCustomRVItemInfo* item = nullptr;
  // What lies under the pointer.
  auto locate = [&] {
    dx = X + GetHOffs();
    dy = Y + GetVOffs();
    TrackDrawItemUnderPointer(dx, dy);
    // Anything out of range becomes -1, so the rest of the method has one test for "no item", with
    // d and item null in that case.
    di = LastDIMovedAbove >= 0 && LastDIMovedAbove < DrawItems->Count() ? LastDIMovedAbove : -1;
    FClickedDrawItemNo = di;
    d = di >= 0 ? DrawItems->Get(di) : nullptr;
    itemNo = d ? d->ItemNo : -1;
    item = d ? GetItem(itemNo) : nullptr;
  };
  // Focusing may create the window, and its handlers may format the document anew: the drawing
  // items found before are gone then, so they are found again.
  auto focus = [&] {
    // The second press of a double click does not move the focus again, and since no handlers run,
    // the items already found remain valid.
    if (dbl) return;
    FocusControlOf(this);
    locate();
  };
  locate();
  if (di < 0) {
    DestroyInplaceEditor();
    focus();
  } else {
    // A press on the chosen or partly selected item keeps it, so that a selection inside a cell,
    // for example, is not dropped before the item sees the press.
    if (item != FPartialSelectedItem && item != GetChosenItem()) {
      ChosenItemChanging(nullptr);
      focus();
    }
    if (TObject* editor = GetInplaceEditor(); editor && item && !item->OwnsInplaceEditor(editor)) {
      DestroyInplaceEditor();
      focus();
    }
    // Tested again because focusing may have located the pointer anew and found nothing this time.
    if (item)
      item->MouseDown(static_cast<int>(Button), Shift, dx - d->Left, dy - GetTransformedDItemTop(di), itemNo, this);
  }
  if (!GetInplaceEditor() && IsAssignedRVMouseDown()) DoRVMouseDown(Button, Shift, itemNo, X, Y);
  // The pressed draw item is remembered, not the item, and MouseUp follows the hyperlink only if
  // the release finds the same index.
  LastJumpDIDowned = item && root->GetFlags().Contains(rvflUseJumps) && item->GetBoolValueEx(rvbpJump, st) ? di : -1;
  // The item has taken the mouse over or opened an editor, so this document only places an empty
  // selection at offset 1 of the pressed draw item and does not start selecting.
  if (FCaptureMouseItem || GetInplaceEditor()) {
    if (di >= 0) {
      FSelStartNo = FSelEndNo = di;
      FSelStartOffs = FSelEndOffs = 1;
      DoOnSelection(true);
    }
    return;
  }
  if (Button != mbLeft || dbl || root->State.Contains(rvstStartingDragDrop) || !st) return;
  const TRVOptions options = GetOptions();
  // With this option the double-click event is raised on the press itself; DblClickAt checks the
  // same option so that it is not raised twice.
  if (options.Contains(rvoSingleClick) && IsAssignedRVDblClick()) {
    TRVUnicodeString word;
    int styleNo = 0, wItemNo = -1, wOffs = 0;
    TCustomRVFormattedData* wData = nullptr;
    if (FindWordAt(word, X, Y, styleNo, wItemNo, wOffs, wData)) DoRVDblClick(word, styleNo);
  }
  if (!options.Contains(rvoAllowSelection) || !Shift.Contains(ssLeft)) return;
  const TRVSelectionPlace before = SelectionPlaceOf(*this);
  State.Exclude(rvstLineSelection);
  ChosenItemChanging(nullptr);
  const bool shift = Shift.Contains(ssShift);
  int no, offs;
  FindDrawItemForSel(dx, dy, no, offs, false);
  // The start is refreshed from the current selection before it is decided whether to keep it,
  // since Shift+click extends from there.
  GetSelStart(FSelStartNo, FSelStartOffs);
  // The place is looked up twice, with the last argument false and then true, and both results
  // must lie in the selection before the press counts as a drag candidate.
  if (no >= 0 && DrawItem_InsideSelection(no, offs, true)) {
    int sNo, sOffs;
    FindDrawItemForSel(dx, dy, sNo, sOffs, true);
    if (sNo >= 0 && !shift && !IsAboveLineSelectMargin(X, Y) && DrawItem_InsideSelection(sNo, sOffs, true) && CanStartDrag()) {
      // A drag candidate: the release collapses the selection, a move past the threshold drags.
      root->State.Include(rvstStartingDragDrop);
      // MouseMove measures the drag threshold from this point, in the same scrolled coordinates it
      // passes later.
      SetClickCoords(dx, dy);
      return;
    }
  }
  // Shift keeps the old start: from draw item 2, offset 5, a Shift+click at draw item 4, offset 3
  // selects between the two. Without Shift, or when there was no start, both ends go to the
  // clicked place.
  const bool hadStart = FSelStartNo >= 0;
  FSelEndNo = no;
  FSelEndOffs = offs;
  if (!shift || !hadStart) {
    FSelStartNo = no;
    FSelStartOffs = offs;
  }
  if (FSelEndNo == -1) {
    State.Exclude(rvstMakingSelection);
  } else {
    State.Include(rvstMakingSelection);
    FSelectingInfo.reset();
    if (st->LineSelectCursor != NoLineSelectCursor && GetBiDiMode() != rvbdRightToLeft &&
        IsAboveLineSelectMargin(X, Y) && !shift) {
      State.Include(rvstLineSelection);
      ExpandSelectionToLines(false);
    } else if (st->SelectionMode == rvsmWord || st->SelectionMode == rvsmParagraph) {
      FSelectingInfo = std::make_unique<TRVSelectingInfo>();
      TRVSelectingInfo& si = *FSelectingInfo;
      // The pressed place is kept as the anchor for the whole drag, because
      // ExtendSelectionByWordTo is called with nothing but the current position.
      si.DrawItemSNo = FSelStartNo;
      si.DrawItemSOffs = si.DrawItemEOffs = FSelStartOffs;
      if (st->SelectionMode == rvsmParagraph) {
        si.InitE(rvsesParaMode);
        // Only paragraph mode extends at once on Shift; word mode waits for the first move.
        if (shift) ExtendSelectionByWordTo(dx, dy);
      } else if (IsInsideWord(FSelStartNo, FSelStartOffs)) {
        GetWordBounds(FSelStartNo, FSelStartOffs, si.DrawItemSWordOffs1, si.DrawItemSWordOffs2);
        si.InitE(rvsesInWord);
      } else {
        // Outside a word the anchor has no width, so both bounds are the pressed offset and
        // selecting starts in free mode.
        si.DrawItemSWordOffs1 = si.DrawItemSWordOffs2 = FSelStartOffs;
        si.InitE(rvsesFreeMode);
      }
    }
  }
  DoOnSelection(!State.Contains(rvstMakingSelection));
  RefreshSelectionLook(*this, before);
}

void TCustomRVFormattedData::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomRVData* root = GetAbsoluteRootData();
  const int dx = X + GetHOffs(), dy = Y + GetVOffs();
  // The press was a drag candidate but no drag came of it, so it turns out to be a plain click and
  // the selection collapses where it was released.
  if (Button == mbLeft && root->State.Contains(rvstStartingDragDrop)) {
    root->State.Exclude(rvstStartingDragDrop);
    CollapseSelectionAt(dx, dy, false);
  }
  // Without resetting an empty selection: a click leaves the place Shift+click extends from.
  const bool selExisted = SelectionExists(false, true);
  if (!FCaptureMouseItem) {
    if (State.Contains(rvstMakingSelection) && Button == mbLeft) {
      const TRVSelectionPlace before = SelectionPlaceOf(*this);
      int cx = X, cy = Y;
      if (!root->GetFlags().Contains(rvflMouseXYAlwaysCorrect)) {
        cx = std::clamp(cx, 0, GetWidth());
        cy = std::clamp(cy, 0, GetHeight());
      }
      // The selection is extended once more, since the release may be at a place for which no move
      // arrived. This must precede clearing the state flags, which decide how to extend.
      if (State.Contains(rvstLineSelection))
        ExtendSelectionTo(cx + GetHOffs(), cy + GetVOffs());
      else
        ExtendSelectionByWordTo(cx + GetHOffs(), cy + GetVOffs());
      State.Exclude(rvstMakingSelection);
      State.Exclude(rvstLineSelection);
      FSelectingInfo.reset();
      TrackDrawItemUnderPointer(dx, dy);
      AdjustMouseUpSelection();
      DoOnSelection(true);
      if (SelectionExists(false, false)) ChooseMe();
      DoSelect();
      RefreshSelectionLook(*this, before);
    } else if (GetOptions().Contains(rvoRClickDeselects) && Button == mbRight) {
      CollapseSelectionAt(dx, dy, true);
    }
  }
  TrackDrawItemUnderPointer(dx, dy);
  const int di = LastDIMovedAbove >= 0 && LastDIMovedAbove < DrawItems->Count() ? LastDIMovedAbove : -1;
  int itemNo = -1;
  TCustomRVItemInfo* item = nullptr;
  if (di >= 0) {
    TRVDrawLineInfo* d = DrawItems->Get(di);
    itemNo = d->ItemNo;
    item = GetItem(itemNo);
    item->MouseUp(static_cast<int>(Button), Shift, dx - d->Left, dy - GetTransformedDItemTop(di), itemNo, this);
  }
  if (FCaptureMouseItem) return;
  // A click that belongs to an existing selection does not move the focus to the item.
  if (!selExisted && (Button == mbLeft || Button == mbRight) && item && item->GetBoolValueEx(rvbpAllowsFocus, GetRVStyle()) &&
      FocusesItemsOnClick()) {
    AdjustFocus(itemNo, this, itemNo);
    item->Focusing();
  }
  if (IsAssignedRVMouseUp()) DoRVMouseUp(Button, Shift, itemNo, X, Y);
  if (Button == mbRight && IsAssignedRVRightClick()) {
    TRVUnicodeString word;
    int styleNo = 0, wItemNo = -1, wOffs = 0;
    TCustomRVFormattedData* wData = nullptr;
    // The result is not tested, so the event is raised with an empty word where there is none. Its
    // coordinates are screen ones, while DoRVMouseUp above gets client ones.
    FindWordAt(word, X, Y, styleNo, wItemNo, wOffs, wData);
    const TPoint p = ClientToScreen(TPoint(X, Y));
    DoRVRightClick(word, styleNo, p.X, p.Y);
  }
  // The hyperlink is followed only if press and release hit the same draw item and nothing is
  // selected, so dragging across a link selects its text instead. Equality with a non-negative
  // index also ensures that item is not null.
  if (Button == mbLeft && LastJumpDIDowned >= 0 && LastJumpDIDowned == di && !selExisted && IsAssignedJump()) {
    NumberPendingJumps();
    DoJump(item->JumpID + FFirstJumpNo);
  }
  LastJumpDIDowned = -1;
  FClickedDrawItemNo = -1;
}

void TCustomRVFormattedData::MouseLeave() {
  if (!GetAbsoluteRootData()->GetFlags().Contains(rvflUseJumps)) return;
  // During capture the tracked draw item is kept, since moves outside the control still belong to
  // the capturing item.
  if (LastDIMovedAbove >= 0 && LastDIMovedAbove < DrawItems->Count() && !FCaptureMouseItem) {
    GetItem(DrawItems->Get(LastDIMovedAbove)->ItemNo)->MouseLeave();
    LastDIMovedAbove = -1;
  }
  ClearJumpHover();
  LastJumpDIDowned = -1;
}

// ---- double and triple clicks -------------------------------------------------------------------

void TCustomRVFormattedData::DblClick() {
  TPoint p;
  if (!GetCursorPos(&p)) return;
  p = ScreenToClient(p);
  DblClickAt(p.X, p.Y);
}

void TCustomRVFormattedData::DblClickAt(int X, int Y) {
  const TRVOptions options = GetOptions();
  TRVUnicodeString word;
  int styleNo = 0, itemNo = -1, offs = 0;
  TCustomRVFormattedData* data = nullptr;
  if (options.Contains(rvoDblClickSelectsWord) && options.Contains(rvoAllowSelection)) {
    // Nothing is selected and no event is raised when there is no word. The word may lie in a
    // nested document, so data and this can differ and the selection is made in data.
    if (!FindWordAt(word, X, Y, styleNo, itemNo, offs, data) || !data || itemNo < 0) return;
    // The lines whose highlight the word's selection changes are repainted, not the control (a
    // word in a cell or another document than this one repaints the control's look).
    const TRVSelectionPlace before = SelectionPlaceOf(*this);
    TCustomRVItemInfo* item = data->GetItem(itemNo);
    // In text the range is the word: offset 5 and five characters give 5 to 10. An item without
    // text is selected whole, from before to after it.
    if (item->StyleNo >= 0 && !data->GetItemTextW(itemNo).empty())
      data->SetSelectionBounds(itemNo, offs, itemNo, offs + static_cast<int>(word.size()));
    else
      data->SetSelectionBounds(itemNo, data->GetOffsBeforeItem(itemNo), itemNo, data->GetOffsAfterItem(itemNo));
    data->ChooseMe();
    // The button is still down at this point, so selecting is stopped in both documents; otherwise
    // the next move would extend the word's selection.
    data->State.Exclude(rvstMakingSelection);
    State.Exclude(rvstMakingSelection);
    FSelectingInfo.reset();
    if (GetAbsoluteRootData()->State.Contains(rvstTouchMouseDown)) CreateSelectionHandlesAfterTap();
    data->DoOnSelection(true);
    data->DoSelect();
    DoRVDblClick(word, styleNo);
    RefreshSelectionLook(*this, before);
    return;
  }
  if (options.Contains(rvoSingleClick) || !IsAssignedRVDblClick()) return;
  FindWordAt(word, X, Y, styleNo, itemNo, offs, data);
  DoRVDblClick(word, styleNo);
}

void TCustomRVFormattedData::TripleClick() {
  // The click is handed down to the innermost document holding the selection; the comparison with
  // this keeps it from calling itself forever.
  if (TCustomRVData* chosen = GetChosenRVData()) {
    TCustomRVData* c = chosen->GetRVData() ? chosen->GetRVData() : chosen;
    if (TCustomRVFormattedData* f = c->AsFormattedData(); f && f != this) {
      f->TripleClick();
      return;
    }
  }
  const TRVOptions options = GetOptions();
  if (!options.Contains(rvoDblClickSelectsWord) || !options.Contains(rvoAllowSelection)) return;
  int si, so, ei, eo;
  GetSelectionBoundsEx(si, so, ei, eo, true);
  if (si < 0 || ei < 0) return;
  int first, last;
  // The selection left by the double click is widened to whole paragraphs: if it lies in item 7
  // and the paragraph spans items 5 to 8, it now runs from before 5 to after 8.
  GetDisplayedParaBounds(si, ei, first, last);
  const TRVSelectionPlace before = SelectionPlaceOf(*this);
  SetSelectionBounds(first, GetOffsBeforeItem(first), last, GetOffsAfterItem(last));
  State.Exclude(rvstMakingSelection);
  FSelectingInfo.reset();
  if (GetAbsoluteRootData()->State.Contains(rvstTouchMouseDown)) CreateSelectionHandlesAfterTap();
  DoOnSelection(true);
  DoSelect();
  RefreshSelectionLook(*this, before);
}

// ---- mouse capture ------------------------------------------------------------------------------

void TCustomRVFormattedData::SetMouseCapture(TCustomRVItemInfo* Item, int& Left, int& Top) {
  FCaptureMouseItem = Item;
  Left = Top = 0;
  const int n = DrawItems->Count();
  // Later mouse messages go to the tracked draw item, so it must belong to the capturing item. If
  // the item cannot be found, the index is -1 and Left and Top stay 0.
  if (LastDIMovedAbove < 0 || LastDIMovedAbove >= n || GetItem(DrawItems->Get(LastDIMovedAbove)->ItemNo) != Item) {
    const int itemNo = GetItems()->IndexOfObject(Item);
    LastDIMovedAbove = itemNo >= 0 ? FindDrawItemByItem(itemNo) : -1;
  }
  if (LastDIMovedAbove >= 0) {
    Left = DrawItems->Get(LastDIMovedAbove)->Left;
    Top = GetTransformedDItemTop(LastDIMovedAbove);
  }
}

void TCustomRVFormattedData::ReleaseMouseCapture(TCustomRVItemInfo* Item) {
  // Only the current holder can release the capture; a late call from another item has no effect.
  if (FCaptureMouseItem == Item) FCaptureMouseItem = nullptr;
}

bool TCustomRVFormattedData::CancelResize() {
  // Both a capture and an assigned overlay are required, so a capture made for another purpose is
  // not cancelled.
  if (!FCaptureMouseItem || !FXORDrawing) return false;
  UnAssignXorDrawing(FXORDrawing);
  FCaptureMouseItem = nullptr;
  SetCursor(GetNormalCursor());
  return true;
}

// ---- feedback drawn by inverting pixels ---------------------------------------------------------
//
// A window shows only what its control paints, so the image is an overlay: drawing it flips
// whether it is shown and repaints the control, whose painting inverts the pixels under it
// (the viewer's Paint). Drawing twice leaves the window as it was.

void TCustomRVFormattedData::XorDrawing() {
  if (!FXORDrawing) return;
  XorImageDrawn = !XorImageDrawn;
  RefreshControl(false);
}

// The position is stored in document coordinates before the repaint is requested. An image still
// shown must be cleared first, as MouseMove does, because this call would otherwise hide it.
void TCustomRVFormattedData::XorDrawingEx(int X, int Y) {
  X += GetHOffs();
  Y += GetVOffs();
  RotateCoordsFromScreenToDoc(X, Y, false, false);
  MouseX = X;
  MouseY = Y;
  XorDrawing();
}

void TCustomRVFormattedData::AssignXorDrawing(const TRVXorDrawingHandler& Handler) {
  // The old image is removed while its handler is still assigned, since XorDrawing does nothing
  // without one.
  if (XorImageDrawn) XorDrawing();
  XorImageDrawn = false;
  FXORDrawing = Handler;
}

void TCustomRVFormattedData::UnAssignXorDrawing(const TRVXorDrawingHandler& Handler) {
  // CancelResize passes FXORDrawing itself by reference, so Handler must not be read after the
  // field is emptied below.
  if (!UsingThisXorDrawing(Handler)) return;
  if (XorImageDrawn) {
    TCustomRVData* root = GetAbsoluteRootData();
    auto* c = dynamic_cast<TControl*>(root ? root->GetParentControl() : nullptr);
    // No repaint is requested from a control that is being destroyed; the state is reset all the
    // same.
    if (!c || !c->ComponentState().Contains(csDestroying)) XorDrawing();
  }
  XorImageDrawn = false;
  FXORDrawing = TRVXorDrawingHandler();
}

bool TCustomRVFormattedData::UsingThisXorDrawing(const TRVXorDrawingHandler& Handler) const {
  // Handlers are matched by owner alone, so an owner can remove its image with any handler that
  // carries the same Owner.
  return FXORDrawing && FXORDrawing.Owner == Handler.Owner;
}

bool TCustomRVFormattedData::ClearXorDrawing() {
  if (!XorImageDrawn) return false;
  XorDrawing();
  return true;
}
