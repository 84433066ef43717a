// Hit testing and dragging on the ruler. Values change only when a drag ends (one event each);
// while it runs the dragged item's pixel place is kept and reported for the guide line.
#include <algorithm>

#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menus.h"
#include "ui/companions/RVRulerBase.h"

// The marker is S(9) wide, so its middle lies S(4) from Left. The drag code adds or takes off that
// S(4) whenever it changes between a marker's edge and the position it stands for.
TRect TCustomRuler::IndentRect(TIndentType T) const {
  const TIndent& i = FIndents[T];
  return TRect(i.Left, i.Top, i.Left + S(9), i.Top + (i.Graphic == igRectangle ? S(7) : S(8)));
}

// Left and right stops share the narrow width, so swapping the two on a mirrored ruler would not
// alter the rectangle.
TRect TCustomRuler::TabRect(int Index) const {
  const TTab* t = FTabs->Items(Index);
  const bool narrow = t->GetAlign() == taLeftAlign || t->GetAlign() == taRightAlign;
  return TRect(t->Left, t->Top, t->Left + S(narrow ? 6 : 8), t->Top + S(6));
}

// Right and bottom edges are outside, so rectangles that touch never both claim a pixel, and an
// empty one, such as EndDrag's initial clickRect, contains nothing.
static bool Inside(const TRect& R, int X, int Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

// Groups are tested in order of priority and the first that is hit ends the search: indents, level
// buttons, tabs, table, margin grips, then bare margins. Index has a meaning only together with
// hiOnTab, hiOnColumn or hiOnRow. An empty set means the free area between the margins, which
// MouseDown relies on when it adds tabs.
THitInfo TCustomRuler::GetHitTestInfoAt(int X, int Y) {
  THitInfo h;
  THitItems& s = h.HitItems;
  TRulerTableEditor& te = *FTableEditor;
  const bool rtl = UseRightToLeftRuler();
  if (FRulerType == rtHorizontal) {
    // Must stay in the order of TIndentType, because the loop uses the indent's number as the
    // index. Markers can overlap, so several items may be included; MouseDown then picks one
    // through GroupIndex.
    const THitItem items[4] = {hiOnBothIndent, hiOnFirstIndent, hiOnLeftIndent, hiOnRightIndent};
    for (int i = itBoth; i <= itRight; ++i)
      if (Inside(IndentRect(static_cast<TIndentType>(i)), X, Y)) s.Include(items[i]);
    if (!s.Empty()) return h;
    if (FListEditor->GetActive() && FListEditor->Options.Contains(leoLevelAdjustable)) {
      // The buttons keep their places on a right-to-left ruler but trade meanings.
      if (Inside(LevelButtonRect(false), X, Y)) s.Include(rtl ? hiOnLevelInc : hiOnLevelDec);
      if (Inside(LevelButtonRect(true), X, Y)) s.Include(rtl ? hiOnLevelDec : hiOnLevelInc);
      if (!s.Empty()) return h;
    }
    // Runs from the last stop down, so where two stops overlap the one with the higher index is
    // taken.
    for (int i = FTabs->Count() - 1; i >= 0; --i)
      if (Inside(TabRect(i), X, Y)) {
        h.Index = i;
        s.Include(hiOnTab);
        return h;
      }
    if (te.GetActive() && te.Options.Contains(teoAdjustable)) {
      h.Index = te.ColumnAt(X, Y);
      if (h.Index >= 0)
        s.Include(hiOnColumn);
      else if (Inside(te.BorderRect(btRight), X, Y))
        s.Include(hiOnRightBorder);
      if (!s.Empty()) return h;
    }
    if (FMarginSettings->GetOptions().Contains(moAdjustable)) {
      if (Inside(GripRect(mtLeft), X, Y)) s.Include(hiOnLeftMarginGrip);
      if (Inside(GripRect(mtRight), X, Y)) s.Include(hiOnRightMarginGrip);
      if (!s.Empty()) return h;
    }
    if (Inside(MarginRect(mtLeft), X, Y)) s.Include(hiOnLeftMargin);
    if (Inside(MarginRect(mtRight), X, Y)) s.Include(hiOnRightMargin);
    return h;
  }
  if (te.GetActive() && te.Options.Contains(teoAdjustable)) {
    h.Index = te.RowAt(X, Y);
    if (h.Index >= 0)
      s.Include(hiOnRow);
    else if (Inside(te.BorderRect(btBottom), X, Y))
      s.Include(hiOnBottomBorder);
    if (!s.Empty()) return h;
  }
  if (FMarginSettings->GetOptions().Contains(moAdjustable)) {
    if (Inside(GripRect(mtTop), X, Y)) s.Include(hiOnTopMarginGrip);
    if (Inside(GripRect(mtBottom), X, Y)) s.Include(hiOnBottomMarginGrip);
    if (!s.Empty()) return h;
  }
  if (Inside(MarginRect(mtTop), X, Y)) s.Include(hiOnTopMargin);
  if (Inside(MarginRect(mtBottom), X, Y)) s.Include(hiOnBottomMargin);
  return h;
}

namespace {
// The index of the first member of a group, in the order borders, indents, margins, grips.
int GroupIndex(const THitItems& S, std::initializer_list<THitItem> Group) {
  // Callers cast the result to TIndentType, TBorderType or TMarginType, so each group must be
  // listed in the order of its enum. When several members were hit, the earliest listed wins: the
  // box comes before the first-line marker.
  int i = 0;
  for (THitItem h : Group) {
    if (S.Contains(h)) return i;
    ++i;
  }
  return -1;
}
}  // namespace

void TCustomRuler::BeginDragState() {
  // This snapshot is what CancelDrag puts back and what EndDrag compares with to see whether a
  // marker moved, so it has to be taken before the first move.
  for (int i = 0; i < 4; ++i) FDragStartIndents[i] = FIndents[i];
  // The parent's background stays under the ruler (Paint still draws it) without being asked
  // for on every move.
  if (GetParentBackground()) {
    FOldParentBackground = true;
    SetParentBackground(false);
  }
  // With the capture, moves and the release reach the ruler even outside its bounds; dragging a
  // tab off the ruler to delete it depends on that.
  SetMouseCapture(true);
  // Escape ends the drag: the keys come to the ruler while it runs (a click gives it the focus
  // on most window systems anyway); GiveFocusBack returns them.
  if (HandleAllocated() && CanFocus() && !Focused()) {
    // The focused control has to be noted before SetFocus, after which it could no longer be
    // found.
    if (TWinControl* focused = FindFocusedControl(); focused && focused != this) FFocusBeforeClick = focused;
    SetFocus();
  }
}

namespace {
// Whether Target is Root or one of the controls it holds (pointers compared, never followed
// before they are found among the living).
bool HoldsControl(TWinControl* Root, const TWinControl* Target) {
  if (Root == Target) return true;
  for (int i = 0; i < Root->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(Root->GetControl(i)); w && HoldsControl(w, Target)) return true;
  return false;
}
}  // namespace

void TCustomRuler::RememberFocus() {
  if (Dragging()) return;
  if (TWinControl* f = FindFocusedControl(); f && f != this) FFocusBeforeClick = f;
}

void TCustomRuler::GiveFocusBack() {
  TWinControl* back = FFocusBeforeClick;
  // If the focus has meanwhile gone from the ruler to some other control, it is left there.
  if (!back || !HandleAllocated() || !Focused()) return;
  // The remembered control may have been destroyed since the press, so it is looked up in the
  // whole tree under the topmost parent before the pointer is followed. If it is not found, the
  // focus stays on the ruler.
  TWinControl* root = this;
  while (root->GetParent()) root = root->GetParent();
  // The ruler is not a place for the keys: they go back where they were before the click.
  if (HoldsControl(root, back) && back->HandleAllocated() && back->CanFocus()) back->SetFocus();
}

// Undoes BeginDragState and clears the traces, the new-tab flag and the cursors. Mouse capture and
// FDragInfo are left to the callers, and so is FDragNewTab's last use: it must be read before this
// runs.
void TCustomRuler::EndDragState() {
  if (FOldParentBackground) {
    FOldParentBackground = false;
    SetParentBackground(true);
  }
  for (TIndent& t : FIndentTraces) t.Graphic = igNone;
  FTabTrace.reset();
  FDragNewTab = false;
  SetScreenCursor(crRulerDefault);
  SetCursor(crRulerDefault);
}

void TCustomRuler::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Hints stay off while the button is down; MouseUp and CancelDrag put the saved setting back.
  FOldShowHint = GetShowHint();
  SetShowHint(false);
  const THitInfo hit = GetHitTestInfoAt(X, Y);
  const THitItems& s = hit.HitItems;
  if (Button == mbLeft && !Shift.Contains(ssDouble)) {
    FDragInfo.Item = diNone;
    const THitItems margins = {hiOnLeftMargin, hiOnRightMargin};
    const TAddTabOnLeftClick add = FTabSettings->GetAddTabOnLeftClick();
    // taEnabled accepts the free area and the bare margins, since an empty set is a subset too;
    // taOnlyBetweenMargins accepts the free area alone. A grip, marker or existing tab under the
    // pointer rules out a new stop in both modes. Once FMaxTabs is reached, a press on a margin
    // falls through to the margin branch below.
    const bool allowed = (add == taEnabled && s.SubsetOf(margins)) || (add == taOnlyBetweenMargins && s.Empty());
    TRulerTableEditor& te = *FTableEditor;
    if (allowed && FRulerType == rtHorizontal && FTabs->Count() < FMaxTabs) {
      FTabs->BeginUpdate();
      TTab* tab = nullptr;
      try {
        tab = FTabs->Add();
        tab->SetAlign(FTabSettings->GetDefaultTabAlign());
        const int off = S(tab->GlyphOffset());
        if (FTabSettings->GetOptions().Contains(toSnapToRuler)) X = SnapToRuler(X, true) + off;
        // Inside a table the position counts from the content edge of the current cell, otherwise
        // from the start margin. EndDrag converts back in the same two ways, so both places must
        // change together.
        if (te.GetActive())
          tab->SetPosition(ZPixsToUnits(te.CellMirror(X, 0) - te.CellContentRect(te.CellIndex).Left));
        else
          tab->SetPosition(ZPixsToUnits(RTLAdjust(X, FInset)) - StartMargin());
        // The new stop is not announced yet, because its place is not final. EndDrag writes the
        // position again for a new tab, even one that did not move, and CancelDrag removes it
        // silently. The flag is also cleared on an exception, or later tab changes would stay
        // silent.
        FTabs->FBlockDoTabChanged = true;
        FTabs->EndUpdate();
        FTabs->FBlockDoTabChanged = false;
      } catch (...) {
        FTabs->FBlockDoTabChanged = false;
        throw;
      }
      const int off = S(tab->GlyphOffset());
      FDragInfo.Item = diTab;
      // Asked of the tab only after EndUpdate, so it is right even if the collection has reordered
      // itself by position.
      FDragInfo.Index = tab->GetIndex();
      FDragInfo.Offset = off;
      FDragNewTab = true;
      BeginDragState();
      tab->Left = X - off;
      tab->Top = GetHeight() - S(7) - 8;
      FDragStartTabLeft = tab->Left;
      DoRulerItemSelect(diTab, X);
    } else if (GroupIndex(s, {hiOnBothIndent, hiOnFirstIndent, hiOnLeftIndent, hiOnRightIndent}) >= 0) {
      const int i = GroupIndex(s, {hiOnBothIndent, hiOnFirstIndent, hiOnLeftIndent, hiOnRightIndent});
      const int cursor = FIndentSettings->GetDragCursor();
      SetScreenCursor(cursor);
      SetCursor(cursor);
      FDragInfo.Item = diIndent;
      FDragInfo.Index = i;
      if (FOptions.Contains(roItemsShowLastPos))
        for (int k = 0; k < 4; ++k) FIndentTraces[k] = FIndents[k];
      // Only the box moves two markers, and FDiff is the distance it has to keep between them.
      // With the first-line marker at 60 and the left one at 40 it is 20, and MoveIndent places
      // the first-line marker 20 to the right of the box again.
      FDiff = i == itBoth ? FIndents[itFirst].Left - FIndents[itLeft].Left : 0;
      // Normally the marker keeps its distance from the pointer: pressed at 107 with Left at 100
      // the offset is 7, and it does not jump. With the split cursor the offset is half a marker,
      // 4 unscaled, so the first move centres the marker under the pointer.
      FDragInfo.Offset = cursor == crRulerHSplit ? S(4) : X - FIndents[i].Left;
      X = FIndents[i].Left + S(4);
      BeginDragState();
      DoRulerItemSelect(diIndent, X);
    } else if (s.Contains(hiOnLevelDec) || s.Contains(hiOnLevelInc)) {
      // A level button starts no drag and Item stays diNone. The press only raises the button-down
      // event; the level change itself is reported by MouseUp.
      if (s.Contains(hiOnLevelDec)) DoListLevelButtonDown(-1);
      if (s.Contains(hiOnLevelInc)) DoListLevelButtonDown(1);
    } else if (s.Contains(hiOnTab)) {
      TTab* tab = FTabs->Items(hit.Index);
      SetScreenCursor(FTabSettings->GetDragCursor());
      SetCursor(FTabSettings->GetDragCursor());
      FDragInfo.Item = diTab;
      FDragInfo.Index = hit.Index;
      FDragInfo.Offset = X - tab->Left;
      FDragStartTabLeft = tab->Left;
      if (FOptions.Contains(roItemsShowLastPos)) {
        // The trace is a separate copy without a collection, so it is neither counted nor moved
        // with the real stop. It gets the align as displayed.
        FTabTrace = std::make_unique<TTab>(nullptr);
        FTabTrace->Assign(tab);
        FTabTrace->SetAlign(tab->DisplayAlign());
      }
      BeginDragState();
      DoRulerItemSelect(diTab, tab->Left + S(tab->GlyphOffset()));
    } else if (s.Contains(hiOnColumn)) {
      // For a column, Shift makes EndDrag write the table's width as well as the boundary. A row
      // drag sets the flag without looking at the key.
      te.DraggedWithShift = Shift.Contains(ssShift);
      te.DragStart = te.DragLast = X;
      SetScreenCursor(te.DragCursor);
      SetCursor(te.DragCursor);
      FDragInfo.Item = diColumn;
      FDragInfo.Index = hit.Index;
      const int left = te.Cells()->Items(hit.Index)->FLeft;
      // The place before the drag. EndDrag writes no value when the line is released exactly here.
      FDragStartPos = left;
      FDragInfo.Offset = te.DragCursor == crRulerHSplit ? S(4) : X - left;
      BeginDragState();
      DoRulerItemSelect(diColumn, left + S(4));
    } else if (s.Contains(hiOnRow)) {
      te.DraggedWithShift = true;
      te.DragStart = te.DragLast = Y;
      SetScreenCursor(te.DragCursor);
      SetCursor(te.DragCursor);
      FDragInfo.Item = diRow;
      FDragInfo.Index = hit.Index;
      const int top = te.Rows()->Items(hit.Index)->FTop;
      FDragStartPos = top;
      FDragInfo.Offset = te.DragCursor == crRulerVSplit ? S(4) : Y - top;
      BeginDragState();
      DoRulerItemSelect(diRow, top + S(4));
    } else if (GroupIndex(s, {hiOnTopBorder, hiOnBottomBorder, hiOnLeftBorder, hiOnRightBorder}) >= 0) {
      const int b = GroupIndex(s, {hiOnTopBorder, hiOnBottomBorder, hiOnLeftBorder, hiOnRightBorder});
      te.DraggedWithShift = false;
      te.DragStart = te.DragLast = FRulerType == rtVertical ? Y : X;
      SetScreenCursor(te.DragCursor);
      SetCursor(te.DragCursor);
      FDragInfo.Item = diBorder;
      FDragInfo.Index = b;
      const TTableBorder& bd = te.FBorders[b];
      FDragStartPos = FRulerType == rtVertical ? bd.Top : bd.Left;
      if (FRulerType == rtVertical) {
        FDragInfo.Offset = te.DragCursor == crRulerVSplit ? S(4) : Y - bd.Top;
        BeginDragState();
        DoRulerItemSelect(diBorder, bd.Top + S(4));
      } else {
        FDragInfo.Offset = te.DragCursor == crRulerHSplit ? S(4) : X - bd.Left;
        BeginDragState();
        DoRulerItemSelect(diBorder, bd.Left + S(4));
      }
    } else if (GroupIndex(s, {hiOnTopMarginGrip, hiOnBottomMarginGrip, hiOnLeftMarginGrip, hiOnRightMarginGrip}) >= 0) {
      const int m = GroupIndex(s, {hiOnTopMarginGrip, hiOnBottomMarginGrip, hiOnLeftMarginGrip, hiOnRightMarginGrip});
      SetScreenCursor(FMarginSettings->GetDragCursor());
      SetCursor(FMarginSettings->GetDragCursor());
      FDragInfo.Item = diMarginGrip;
      FDragInfo.Index = m;
      FDragInfo.Offset = (FRulerType == rtVertical ? Y : X) - FMargins[m].Grip;
      FDragStartGrip = FMargins[m].Grip;
      BeginDragState();
      DoRulerItemSelect(diMarginGrip, FMargins[m].Grip);
    } else if (GroupIndex(s, {hiOnTopMargin, hiOnBottomMargin, hiOnLeftMargin, hiOnRightMargin}) >= 0) {
      // A bare margin is not dragged: there is no capture and no saved state. The item is only
      // noted so that MouseUp can tell whether the release makes it a click.
      FDragInfo.Item = diMargin;
      FDragInfo.Index = GroupIndex(s, {hiOnTopMargin, hiOnBottomMargin, hiOnLeftMargin, hiOnRightMargin});
    }
    // Kept apart from Item, which is reset on release. The second press of a double click reads
    // DblItem and the Index of the first press instead of testing the point again.
    FDragInfo.DblItem = FDragInfo.Item;
  } else if (Button == mbLeft) {
    switch (FDragInfo.DblItem) {
      case diBorder: DoTableBorderDblClick(static_cast<TBorderType>(FDragInfo.Index)); break;
      case diColumn: DoTableColumnDblClick(FDragInfo.Index); break;
      case diIndent: DoIndentDblClick(static_cast<TIndentType>(FDragInfo.Index)); break;
      case diMargin:
      case diMarginGrip: DoMarginDblClick(static_cast<TMarginType>(FDragInfo.Index)); break;
      case diRow: DoTableRowDblClick(FDragInfo.Index); break;
      case diTab: DoTabDblClick(FDragInfo.Index); break;
      default: break;
    }
    // Cleared so that one first press serves at most one double click.
    FDragInfo.DblItem = diNone;
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

// Limits a glyph's left edge so that its centre stays on the page. L is the left edge in client
// pixels and W the distance from there to the centre. With an inset of 10, W of 4 and a page of
// 600 pixels, L is held between 6 and 606 and the centre between 10 and 610. The page width must
// not be negative, as std::clamp needs ordered limits.
int TCustomRuler::PageClampLeft(int L, int W) const {
  const int page = RulerRound(ZUnitsToPixs(FPageWidth));
  // In logical pixels the glyph's left edge lies within [Inset - W, Inset - W + page].
  if (!UseRightToLeftRuler()) return std::clamp(L, FInset - W, FInset - W + page);
  // Mirroring turns the right edge into the left one, hence the 2 * W here; the return line
  // reverses it to get back to a client left edge.
  const int logical = RTLAdjust(L + 2 * W, 0);  // the mirrored glyph's left edge
  const int c = std::clamp(logical, FInset - W, FInset - W + page);
  return RTLAdjust(c, 0) - 2 * W;
}

void TCustomRuler::MoveIndent(int X) {
  const int i = FDragInfo.Index;
  const int s4 = S(4), sep = FItemSeparation;
  const bool rtl = UseRightToLeftRuler();
  // Snapping puts the marker's centre on the ruler's mark and ignores where the marker was
  // grabbed; without it the grab offset is kept.
  int left = FIndentSettings->GetOptions().Contains(ioSnapToRuler) ? SnapToRuler(X, true) - s4 : X - FDragInfo.Offset;
  left = PageClampLeft(left, s4);
  // Limits in logical pixels of the markers' centres.
  auto L = [&](int ClientLeft) { return RTLAdjust(ClientLeft + s4, 0); };
  // The inverse of L. Limits are worked out on mirrored centres, where the start side is always
  // the smaller number, so one set of comparisons serves both reading directions.
  auto C = [&](int Logical) { return RTLAdjust(Logical, 0) - s4; };
  const bool keep = FIndentSettings->GetOptions().Contains(ioKeepWithinMargins);
  TRulerTableEditor& te = *FTableEditor;
  // The huge defaults have no effect in the min and max calls below until the margins or a table
  // cell narrow them.
  int lo = -1000000, hi = 1000000;
  if (keep) lo = RTLAdjust(StartGrip(), 0);
  int loR = -1000000, hiR = keep ? RTLAdjust(EndGrip(), 0) : 1000000;
  if (te.GetActive()) {
    const TRect cell = te.CellContentRect(te.CellIndex);
    // The cell's right edge becomes the smaller number once mirrored, so the two edges trade
    // roles. The cell narrows the margin limits and does not replace them.
    const int a = rtl ? RTLAdjust(cell.Right, 0) : cell.Left, b = rtl ? RTLAdjust(cell.Left, 0) : cell.Right;
    lo = std::max(lo, a);
    hiR = std::min(hiR, b);
  }
  const int cRight = L(FIndents[itRight].Left), cFirst = L(FIndents[itFirst].Left), cHang = L(FIndents[itLeft].Left);
  int c = L(left);
  if (i == itFirst || i == itLeft) {
    // The lower limit is applied last and so wins when there is no room. With the right marker at
    // 200, a separation of 10 and lo at 195, the marker ends at 195, not 190.
    c = std::max(std::min(c, cRight - sep), lo);
  } else if (i == itRight) {
    // The right marker stays a separation beyond whichever of the other two is further in: with
    // those at 120 and 100 and a separation of 10, not below 130. If the outer limit lies below
    // that, loR wins, so the markers never cross.
    loR = std::max(cFirst, cHang) + sep;
    c = std::min(std::max(c, loR), std::max(hiR, loR));
  } else {  // the box moves the pair; FDiff is the first-line marker's distance from it
    // FDiff is in client pixels, so its sign turns on a mirrored ruler. The pair is limited by its
    // outermost members: with d at 20 the box stops 20 plus the separation before the right
    // marker, and with d at -15 it stops 15 after lo, where the first-line marker reaches the
    // limit.
    const int d = rtl ? -FDiff : FDiff;
    const int lowest = std::min(0, d), highest = std::max(0, d);
    c = std::min(c, cRight - sep - highest);
    c = std::max(c, lo - lowest);
  }
  (void)hi;
  FIndents[i].Left = C(c);
  // The left marker takes its box along and the box takes both markers along; the first-line
  // marker moves alone.
  if (i == itLeft) FIndents[itBoth].Left = FIndents[itLeft].Left;
  if (i == itBoth) {
    FIndents[itLeft].Left = FIndents[itBoth].Left;
    FIndents[itFirst].Left = FIndents[itBoth].Left + FDiff;
  }
  DoRulerItemMove(diIndent, FIndents[i].Left + s4, false);
}

void TCustomRuler::MoveMarginGrip(int X, int Y) {
  const int m = FDragInfo.Index;
  const int sep = FItemSeparation;
  const bool snap = FMarginSettings->GetOptions().Contains(moSnapToRuler);
  int g;
  if (FRulerType == rtVertical) {
    g = snap ? SnapToRuler(Y, false) : Y - FDragInfo.Offset;
    // Held to the page first, then a separation away from the opposite grip, so the distance
    // between the grips has the last word.
    g = std::clamp(g, FInset, FInset + RulerRound(ZUnitsToPixs(FPageHeight)));
    if (m == mtBottom) g = std::max(g, FMargins[mtTop].Grip + sep);
    if (m == mtTop) g = std::min(g, FMargins[mtBottom].Grip - sep);
  } else {
    g = snap ? SnapToRuler(X, false) : X - FDragInfo.Offset;
    const bool rtl = UseRightToLeftRuler();
    // From here on the grip is handled in mirrored pixels, so the start margin is the smaller
    // number in both directions and the left grip counts as the end on a right-to-left ruler.
    int lg = RTLAdjust(g, 0);
    lg = std::clamp(lg, FInset, FInset + RulerRound(ZUnitsToPixs(FPageWidth)));
    const bool isStart = (m == mtLeft) != rtl;
    const int s4 = S(4);
    const int startL = RTLAdjust(StartGrip(), 0), endL = RTLAdjust(EndGrip(), 0);
    if (isStart) {
      lg = std::min(lg, endL - sep);
      // The paragraph's further-in marker may not meet the right marker.
      const int p = std::max(RulerRound(ZUnitsToPixs(GetFirstIndent())),
                             RulerRound(ZUnitsToPixs(GetFirstIndent() + GetLeftIndent())));
      // Moving the start margin carries the paragraph's markers with it, so p, the further of the
      // two measured from the margin, must still fit. With a first indent of 30 and a left indent
      // of 20 pixels p is max(30, 50) = 50; with the right marker at 500 and a separation of 10
      // the grip stops at 440.
      const int rightCentre = RTLAdjust(FIndents[itRight].Left + s4, 0);
      lg = std::min(lg, rightCentre - p - sep);
    } else {
      lg = std::max(lg, startL + sep);
      const int r = RulerRound(ZUnitsToPixs(GetRightIndent()));
      // The same check from the other side, where the right marker moves with the end margin. With
      // the further marker at 150, a right indent of 40 and a separation of 10, the grip cannot go
      // below 200.
      const int further = std::max(RTLAdjust(FIndents[itFirst].Left + s4, 0), RTLAdjust(FIndents[itLeft].Left + s4, 0));
      lg = std::max(lg, further + r + sep);
    }
    g = RTLAdjust(lg, 0);
  }
  // Only the pixel place changes during the drag; EndDrag turns it into a margin.
  FMargins[m].Grip = g;
  DoRulerItemMove(diMarginGrip, g, false);
}

void TCustomRuler::MouseMove(TShiftState Shift, int X, int Y) {
  TRulerTableEditor& te = *FTableEditor;
  switch (FDragInfo.Item) {
    case diNone:
    case diMargin: {
      const THitInfo hit = GetHitTestInfoAt(X, Y);
      const THitItems& s = hit.HitItems;
      const bool sizing = s.Contains(hiOnLeftMarginGrip) || s.Contains(hiOnRightMarginGrip) ||
                          s.Contains(hiOnTopMarginGrip) || s.Contains(hiOnBottomMarginGrip) || s.Contains(hiOnColumn) ||
                          s.Contains(hiOnRow) || s.Contains(hiOnRightBorder) || s.Contains(hiOnBottomBorder);
      // Grips, columns, rows and borders share the margin settings' cursor while the pointer
      // hovers; indents and tabs keep the default one until they are pressed.
      SetCursor(sizing ? FMarginSettings->GetDragCursor() : crRulerDefault);
      UpdateHint(hit);
      break;
    }
    case diIndent:
      MoveIndent(X);
      RepaintRuler();
      break;
    case diTab: {
      TTab* tab = FTabs->Items(FDragInfo.Index);
      // Worked out afresh on each move, so bringing the pointer back onto the ruler takes the
      // deletion back. Nothing is removed before EndDrag.
      tab->FDeleting = Y < 0 || Y > GetHeight();
      const int off = S(tab->GlyphOffset());
      int left = FTabSettings->GetOptions().Contains(toSnapToRuler) ? SnapToRuler(X, true) - off : X - FDragInfo.Offset;
      tab->Left = PageClampLeft(left, off);
      const int cursor = tab->FDeleting ? FTabSettings->GetDeleteCursor() : FTabSettings->GetDragCursor();
      SetScreenCursor(cursor);
      SetCursor(cursor);
      DoRulerItemMove(diTab, tab->Left + off, false);
      RepaintRuler();
      break;
    }
    case diColumn: {
      TRulerCell* c = te.Cells()->Items(FDragInfo.Index);
      int left = te.Options.Contains(teoSnapToRuler) ? SnapToRuler(X, true) - S(4) : X - FDragInfo.Offset;
      // The page limit comes first and LimitColumn decides last.
      left = te.LimitColumn(FDragInfo.Index, PageClampLeft(left, S(4)));
      c->FLeft = left;
      te.DragLast = left + S(4);
      DoRulerItemMove(diColumn, te.DragLast, false);
      RepaintRuler();
      break;
    }
    case diRow: {
      TRulerRow* r = te.Rows()->Items(FDragInfo.Index);
      int top = te.Options.Contains(teoSnapToRuler) ? SnapToRuler(Y, true) - S(4) : Y - FDragInfo.Offset;
      top = std::clamp(top, FInset - S(4), FInset - S(4) + RulerRound(ZUnitsToPixs(FPageHeight)));
      top = te.LimitRow(FDragInfo.Index, top);
      r->FTop = top;
      te.DragLast = top + S(4);
      DoRulerItemMove(diRow, te.DragLast, false);
      RepaintRuler();
      break;
    }
    case diBorder: {
      TTableBorder& b = te.FBorders[FDragInfo.Index];
      if (FRulerType == rtVertical) {
        int top = te.Options.Contains(teoSnapToRuler) ? SnapToRuler(Y, true) - S(4) : Y - FDragInfo.Offset;
        top = std::clamp(top, FInset - S(4), FInset - S(4) + RulerRound(ZUnitsToPixs(FPageHeight)));
        // The bottom border is passed to LimitRow as the row after the last. LimitColumn is used
        // likewise below, with -1 for the left border and the cell count for the right one.
        if (FDragInfo.Index == btBottom) top = te.LimitRow(te.Rows()->Count(), top);
        b.Top = top;
        DoRulerItemMove(diBorder, top + S(4), false);
      } else {
        int left = te.Options.Contains(teoSnapToRuler) ? SnapToRuler(X, true) - S(4) : X - FDragInfo.Offset;
        left = PageClampLeft(left, S(4));
        left = te.LimitColumn(FDragInfo.Index == btLeft ? -1 : te.Cells()->Count(), left);
        b.Left = left;
        DoRulerItemMove(diBorder, left + S(4), false);
      }
      RepaintRuler();
      break;
    }
    case diMarginGrip:
      MoveMarginGrip(X, Y);
      RepaintRuler();
      break;
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomRuler::UpdateHint(const THitInfo& Hit) {
  const THitItems& s = Hit.HitItems;
  const bool rtl = UseRightToLeftRuler();
  // Stays -1 when the pointer is over no item with a hint. The tests below follow the order in
  // which MouseDown picks among overlapping markers, so the hint names the marker a press would
  // take.
  int item = -1;
  if (s.Contains(hiOnTab)) {
    // The displayed align is used so that the text fits the glyph seen on a mirrored ruler.
    switch (FTabs->Items(Hit.Index)->DisplayAlign()) {
      case taLeftAlign: item = rtiHintTabLeft; break;
      case taCenterAlign: item = rtiHintTabCenter; break;
      case taRightAlign: item = rtiHintTabRight; break;
      case taDecimalAlign: item = rtiHintTabDecimal; break;
      case taWordBarAlign: item = rtiHintTabWordBar; break;
    }
  } else if (s.Contains(hiOnBothIndent))
    item = rtl ? rtiHintIndentRight : rtiHintIndentLeft;
  else if (s.Contains(hiOnFirstIndent))
    item = rtiHintIndentFirst;
  else if (s.Contains(hiOnLeftIndent))
    item = rtiHintIndentHanging;
  else if (s.Contains(hiOnRightIndent))
    item = rtl ? rtiHintIndentLeft : rtiHintIndentRight;
  else if (s.Contains(hiOnLevelDec))
    item = rtiHintLevelDec;
  else if (s.Contains(hiOnLevelInc))
    item = rtiHintLevelInc;
  else if (s.Contains(hiOnBottomMarginGrip))
    item = rtiHintMarginBottom;
  else if (s.Contains(hiOnLeftMarginGrip))
    item = rtiHintMarginLeft;
  else if (s.Contains(hiOnRightMarginGrip))
    item = rtiHintMarginRight;
  else if (s.Contains(hiOnTopMarginGrip))
    item = rtiHintMarginTop;
  else if (s.Contains(hiOnColumn) || s.Contains(hiOnLeftBorder) || s.Contains(hiOnRightBorder))
    item = rtiHintColumnMove;
  else if (s.Contains(hiOnTopBorder) || s.Contains(hiOnBottomBorder) || s.Contains(hiOnRow))
    item = rtiHintRowMove;
  // The item's hint shows at once, not after the pointer rested; leaving the items shows the
  // control's own again.
  auto activate = [this] {
    TPoint at;
    if (!GetCursorPos(&at)) at = TPoint(0, 0);
    ActivateHint(this, at);
  };
  if (item >= 0) {
    const bool first = !FOvrHint;
    // The control's own hint is saved only on coming from outside any item. Saving it again
    // between two neighbouring items would store an item's text as the control's own.
    if (first) FOrgHint = GetHint();
    SetHint(FRulerTexts->Get(static_cast<TRulerTextItem>(item)));
    FOvrHint = true;
    if (first) activate();
  } else if (FOvrHint) {
    FOvrHint = false;
    SetHint(FOrgHint);
    activate();
  }
}

void TCustomRuler::CancelDrag() {
  const TDragItem item = FDragInfo.Item;
  // A pressed margin is left alone, so the release can still count as a click on it.
  if (item == diNone || item == diMargin) return;
  if (item == diTab && FDragInfo.Index < FTabs->Count()) {
    TTab* tab = FTabs->Items(FDragInfo.Index);
    tab->FDeleting = false;
    if (FDragNewTab) {
      // The stop made by the press goes again, unannounced.
      FTabs->FBlockDoTabChanged = true;
      try {
        FTabs->Delete(FDragInfo.Index);
      } catch (...) {
        FTabs->FBlockDoTabChanged = false;
        throw;
      }
      FTabs->FBlockDoTabChanged = false;
    } else {
      tab->Left = FDragStartTabLeft;
    }
  }
  // Only the pixel places go back; no value was written during the drag, so none has to be
  // restored.
  for (int i = 0; i < 4; ++i) FIndents[i].Left = FDragStartIndents[i].Left;
  if (item == diMarginGrip) FMargins[FDragInfo.Index].Grip = FDragStartGrip;
  FTableEditor->DragLast = FTableEditor->DragStart;
  // Cleared before the release event, which gets the kind from the local copy. Clearing DblItem as
  // well keeps a cancelled press from leading to a double click.
  FDragInfo.Item = diNone;
  FDragInfo.DblItem = diNone;
  try {
    DoRulerItemRelease(item);
  } catch (...) {
    // The drag must end even if the event handler throws, or the ruler would keep the mouse and
    // its drag cursor.
    EndDragState();
    SetMouseCapture(false);
    throw;
  }
  EndDragState();
  SetMouseCapture(false);
  SetShowHint(FOldShowHint);
  GiveFocusBack();
  RepaintRuler();
}

void TCustomRuler::EndDrag(int X, int Y, TMouseButton) {
  const TDragItem item = FDragInfo.Item;
  const int index = FDragInfo.Index;
  TRulerTableEditor& te = *FTableEditor;
  const int s4 = S(4);
  const bool rtl = UseRightToLeftRuler();
  bool deleted = false;
  // The click test runs after the tail, against the places the drag left.
  auto inside = [&](const TRect& r) { return Inside(r, X, Y); };
  TRect clickRect(0, 0, 0, 0);
  try {
    switch (item) {
      case diIndent: {
        for (TIndent& t : FIndentTraces) t.Graphic = igNone;
        int v = FIndents[index].Left + s4;
        clickRect = IndentRect(static_cast<TIndentType>(index));
        // A marker released where it was pressed changes nothing (its pixel back in units would
        // differ from the value by the rounding alone). The value is written while the drag is
        // still on, so painting keeps the markers.
        if (FIndents[index].Left == FDragStartIndents[index].Left) {
        } else if (te.GetActive()) {
          te.SetIndentsFromMarker(static_cast<TIndentType>(index), te.CellMirror(v, 0));
        } else {
          const Extended u = ZPixsToUnits(RTLAdjust(v, FInset));
          const Extended start = StartMargin();
          switch (index) {
            case itFirst:
              // The left indent counts from the first-line indent, so it has to lose what the
              // other gains for the left marker to stay put. With a start of 0, a first indent of
              // 30 and a left indent of 20 the marker is at 50; dragging the first line to 40
              // takes 10 off, and 40 + 10 is still 50. This must precede SetFirstIndent, as it
              // reads the old value.
              FIndents[itLeft].Position += start + GetFirstIndent() - u;
              SetFirstIndent(u - start);
              break;
            case itLeft: SetLeftIndent(u - GetFirstIndent() - start); break;
            case itRight: SetRightIndent(FPageWidth - EndMargin() - u); break;
            // The box stands at the left marker's place. Only the first-line indent is written,
            // and the left indent, being relative to it, moves along: with a left indent of 20,
            // dropping the box at 70 gives a first indent of 50.
            default: SetFirstIndent(u - GetLeftIndent() - start); break;
          }
        }
        break;
      }
      case diMarginGrip: {
        const int g = FMargins[index].Grip;
        clickRect = GripRect(static_cast<TMarginType>(index));
        FDragInfo.Item = diNone;  // the grip is placed from the value again
        if (g == FDragStartGrip) {
        } else if (FRulerType == rtVertical) {
          const Extended u = ZPixsToUnits(g - FInset);
          if (index == mtTop)
            SetTopMargin(u);
          else
            SetBottomMargin(FPageHeight - u);
        } else {
          // u runs from the page's start edge in reading direction, so on a right-to-left ruler
          // the left margin is what remains beyond it: with a page width of 21 and u at 18 it is
          // 3.
          const Extended u = ZPixsToUnits(RTLAdjust(g, FInset));
          if (index == mtLeft)
            SetLeftMargin(rtl ? FPageWidth - u : u);
          else
            SetRightMargin(rtl ? u : FPageWidth - u);
        }
        break;
      }
      case diTab: {
        FTabTrace.reset();
        TTab* tab = FTabs->Items(index);
        if (tab->FDeleting) {
          // The drag is over for this index before the stop is removed, so nothing takes the next
          // stop for the dragged one.
          FDragInfo.Item = diNone;
          FTabs->Delete(index);
          deleted = true;
        } else {
          const int x = tab->Left + S(tab->GlyphOffset());
          Extended pos;
          if (te.GetActive())
            pos = ZPixsToUnits(te.CellMirror(x, 0) - te.CellContentRect(te.CellIndex).Left);
          else
            pos = ZPixsToUnits(RTLAdjust(x, FInset)) - StartMargin();
          clickRect = TabRect(index);
          FDragInfo.Item = diNone;
          // An old stop that was not moved keeps its exact position, free of pixel rounding. A new
          // one is always written, since its creation was kept silent.
          if (FDragNewTab || tab->Left != FDragStartTabLeft) tab->SetPosition(pos);
        }
        break;
      }
      case diColumn: {
        te.DragLast = te.DragStart;
        const int left = te.Cells()->Items(index)->FLeft;
        clickRect = TRect(left, 0, left + S(9), GetHeight());
        if (left == FDragStartPos) break;
        // left is already held in a local, so whatever the new table width does to the cells'
        // pixel places does not reach the boundary computed next.
        if (te.DraggedWithShift) te.SetTableWidth(ZPixsToUnits(te.FBorders[btRight].Left - te.FBorders[btLeft].Left));
        const Extended p = ZPixsToUnits(left + s4 - te.TableOrigin()) - te.GetTableLeft();
        te.SetColumnBoundaryPosition(index, p);
        break;
      }
      case diRow: {
        te.DragLast = te.DragStart;
        const int top = te.Rows()->Items(index)->FTop;
        clickRect = TRect(0, top, GetWidth(), top + 9);
        if (top == FDragStartPos) break;
        te.SetTableHeight(ZPixsToUnits(te.FBorders[btBottom].Top - te.FBorders[btTop].Top));
        const Extended p = ZPixsToUnits(top + s4 - te.TableOrigin()) - te.GetTableTop();
        te.SetRowBoundaryPosition(index, p);
        break;
      }
      case diBorder: {
        const TTableBorder& b = te.FBorders[index];
        clickRect = te.BorderRect(static_cast<TBorderType>(index));
        if ((FRulerType == rtVertical ? b.Top : b.Left) == FDragStartPos) {
        } else if (index == btBottom || index == btRight) {
          const bool v = index == btBottom;
          // The size runs from the table's own top or left edge to the centre of the dragged
          // border, and change is how much it differs from the present size.
          const Extended size =
              ZPixsToUnits((v ? b.Top : b.Left) + s4 - te.TableOrigin()) - (v ? te.GetTableTop() : te.GetTableLeft());
          const Extended change = size - (v ? te.GetTableHeight() : te.GetTableWidth());
          if (v) {
            // The last row whose height is not negative takes up the whole change: growing the
            // table from 10 to 12 moves that row's boundary by 2. Without such a row only the
            // table's height is written.
            int last = -1;
            for (int i = 0; i < te.Rows()->Count(); ++i)
              if (te.Rows()->Items(i)->GetRowHeight() >= 0) last = i;
            if (last >= 0) te.SetRowBoundaryPosition(last, te.RowBoundaryPosition(last) + change);
            te.SetTableHeight(size);
          } else {
            const int last = te.LastShown();
            if (last >= 0) {
              TRulerCell* c = te.Cells()->Items(last);
              // The last shown column takes up the change. Delta and column are noted before its
              // width is written, so they are in place for whatever the update sets off.
              te.DraggedDelta = change;
              te.DraggedColumn = last;
              te.Cells()->BeginUpdate();
              c->SetCellWidth(c->GetCellWidth() + change);
              te.Cells()->EndUpdate();
            }
            te.SetTableWidth(size);
          }
        } else if (index == btTop) {
          te.SetTableTop(ZPixsToUnits(b.Top + s4 - te.TableOrigin()));
        } else {
          te.SetTableLeft(ZPixsToUnits(b.Left + s4 - te.TableOrigin()));
        }
        break;
      }
      default: break;
    }
  } catch (...) {
    // A setter or its event may throw halfway; the drag is closed and the mouse released before
    // the exception goes on.
    FDragInfo.Item = diNone;
    EndDragState();
    SetMouseCapture(false);
    throw;
  }
  // Some cases above cleared Item so that places could be worked out from the values; it is set
  // again for the release event, which therefore still sees the kind of drag.
  FDragInfo.Item = item;
  try {
    DoRulerItemRelease(item);
  } catch (...) {
    FDragInfo.Item = diNone;
    EndDragState();
    throw;
  }
  FDragInfo.Item = diNone;
  EndDragState();
  SetMouseCapture(false);
  RepaintRuler();
  // Clicks come last, with the drag closed and the ruler repainted. An indent, grip or border is
  // tested against where the drag left it, so a release on the item counts as a click even if it
  // was moved.
  switch (item) {
    case diIndent:
      if (inside(clickRect)) DoIndentClick(static_cast<TIndentType>(index));
      break;
    case diMarginGrip:
      if (inside(clickRect)) DoMarginClick(static_cast<TMarginType>(index));
      break;
    case diTab:
      // The release handler may have changed the list, hence the range check. If another stop now
      // has this index under the pointer, or the dragged one has a different index, the hit test
      // decides whether a click is raised.
      if (!deleted && index < FTabs->Count()) {
        const THitInfo h = GetHitTestInfoAt(X, Y);
        if (h.HitItems.Contains(hiOnTab) && h.Index == index) DoTabClick(index);
      }
      break;
    case diColumn:
      if (te.ColumnAt(X, Y) == index) DoTableColumnClick(index);
      break;
    case diRow:
      if (te.RowAt(X, Y) == index) DoTableRowClick(index);
      break;
    case diBorder:
      if (inside(clickRect)) DoTableBorderClick(static_cast<TBorderType>(index));
      break;
    default: break;
  }
}

void TCustomRuler::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FDragInfo.Item == diMargin) {
    const int m = FDragInfo.Index;
    // Cleared before the click event, so a handler finds no press pending. Releasing outside the
    // margin that was pressed raises nothing.
    FDragInfo.Item = diNone;
    if (Inside(MarginRect(static_cast<TMarginType>(m)), X, Y)) DoMarginClick(static_cast<TMarginType>(m));
  } else if (FDragInfo.Item != diNone) {
    EndDrag(X, Y, Button);
  }
  // Tested anew, since ending the drag may have moved the items under the pointer.
  const THitInfo hit = GetHitTestInfoAt(X, Y);
  if (hit.HitItems.Contains(hiOnLevelDec)) DoListLevelChange(-1);
  if (hit.HitItems.Contains(hiOnLevelInc)) DoListLevelChange(1);
  if (Button == mbRight && FTabSettings->GetOptions().Contains(toAdvancedTabs) && hit.HitItems.Contains(hiOnTab) &&
      hit.Index >= 0) {
    TPopupMenu menu(nullptr);
    // Must follow the order of TTabAlign, because the chosen entry's number is cast to the align.
    const TRulerTextItem texts[5] = {rtiMenuTabLeft, rtiMenuTabCenter, rtiMenuTabRight, rtiMenuTabDecimal,
                                     rtiMenuTabWordBar};
    const int tabIndex = hit.Index;
    for (int i = 0; i < 5; ++i) {
      TMenuItem& it = menu.Add(FRulerTexts->Get(texts[i]), [this, tabIndex, i](TObject*) {
        // The index was taken when the menu opened, so it is checked against the list as it is
        // when an entry is chosen.
        if (tabIndex < FTabs->Count()) FTabs->Items(tabIndex)->SetAlign(static_cast<TTabAlign>(i));
      });
      it.Tag = i;
    }
    menu.SetPopupComponent(this);
    TPoint p(X, Y);
    // Popup gets screen coordinates once the ruler has a window handle to convert with.
    if (HandleAllocated()) ClientToScreen(GetHandle(), &p);
    menu.Popup(p.X, p.Y);
  }
  SetShowHint(FOldShowHint);
  GiveFocusBack();
  TCustomControl::MouseUp(Button, Shift, X, Y);
}
