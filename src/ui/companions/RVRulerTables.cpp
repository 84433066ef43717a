// The ruler's table and list editors: the current table's columns, rows and borders and the
// list-level buttons, and the geometry that painting and dragging share.
#include <algorithm>
#include <cmath>

#include "ui/companions/RVRulerBase.h"

void TRulerCell::Assign(TPersistent* Source) {
  // The cast gives null for a source that is not a ruler cell, a null source included, and the
  // base class then handles it. For a cell the fields are written directly, so SetCellWidth and
  // its repaint do not run.
  auto* s = dynamic_cast<TRulerCell*>(Source);
  if (!s) {
    TCollectionItem::Assign(Source);
    return;
  }
  FCellWidth = s->FCellWidth;
  DragBoundary = s->DragBoundary;
  FLeft = s->FLeft;
  FFirstIndent = s->FFirstIndent;
  FLeftIndent = s->FLeftIndent;
  FRightIndent = s->FRightIndent;
}

void TRulerCell::SetCellWidth(Extended Value) {
  if (RulerSame(Value, FCellWidth)) return;
  FCellWidth = Value;
  // The ruler is reached through the owning collection. A cell without a collection, or in one
  // that has no ruler, just stores the width.
  if (auto* c = static_cast<TRulerCells*>(GetCollection()); c && c->Ruler()) c->Ruler()->RepaintRuler();
}

void TRulerRow::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TRulerRow*>(Source);
  if (!s) {
    TCollectionItem::Assign(Source);
    return;
  }
  FTop = s->FTop;
  FRowHeight = s->FRowHeight;
}

void TRulerRow::SetRowHeight(Extended Value) {
  FRowHeight = Value;
  if (auto* c = static_cast<TRulerRows*>(GetCollection()); c && c->Ruler()) c->Ruler()->RepaintRuler();
}

TRulerCells::TRulerCells(TCustomRuler* ARuler) : TCollection(NewCollectionItem<TRulerCell>), FRuler(ARuler) {}

void TRulerCells::Update(TCollectionItem*) {
  // While the ruler is loading, neither the column event nor the repaint goes out. ScaleLengths
  // raises the same flag so that rescaling is not reported as a column change.
  if (!FRuler || FRuler->GetLoading()) return;
  FRuler->DoTableColumnChanged();
  FRuler->RepaintRuler();
}

TRulerRows::TRulerRows(TCustomRuler* ARuler) : TCollection(NewCollectionItem<TRulerRow>), FRuler(ARuler) {}

void TRulerRows::Update(TCollectionItem*) {
  if (!FRuler || FRuler->GetLoading()) return;
  FRuler->DoTableRowChanged();
  FRuler->RepaintRuler();
}

// Both collections receive the ruler as well, because cells and rows find it through their
// collection when a width or height changes.
TRulerTableEditor::TRulerTableEditor(TCustomRuler* ARuler)
    : FRuler(ARuler), FCells(std::make_unique<TRulerCells>(ARuler)), FRows(std::make_unique<TRulerRows>(ARuler)) {}

TRulerTableEditor::~TRulerTableEditor() = default;

void TRulerTableEditor::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TRulerTableEditor*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  UseDragBoundaries = s->UseDragBoundaries;
  FActive = s->FActive;
  BackGroundColor = s->BackGroundColor;
  FBorderHSpacing = s->FBorderHSpacing;
  FBorderVSpacing = s->FBorderVSpacing;
  FBorderWidth = s->FBorderWidth;
  FCellBorderWidth = s->FCellBorderWidth;
  FCellHSpacing = s->FCellHSpacing;
  FCellVSpacing = s->FCellVSpacing;
  CellIndex = s->CellIndex;
  FCellHPadding = s->FCellHPadding;
  FCellVPadding = s->FCellVPadding;
  FCells->Assign(s->FCells.get());
  DragCursor = s->DragCursor;
  FFirstIndent = s->FFirstIndent;
  FLeftIndent = s->FLeftIndent;
  FRightIndent = s->FRightIndent;
  ForeGroundColor = s->ForeGroundColor;
  Options = s->Options;
  RowIndex = s->RowIndex;
  FRows->Assign(s->FRows.get());
  FBorders[btLeft] = s->FBorders[btLeft];
  FBorders[btRight] = s->FBorders[btRight];
  TablePosition = s->TablePosition;
  FVisible = s->FVisible;
}

void TRulerTableEditor::RepaintIfActive() {
  if (FActive && FRuler) FRuler->RepaintRuler();
}

// FRulerIndents stores the paragraph's four markers while the table editor is active: they are
// saved on activation and written back on deactivation. The early return for an unchanged value
// protects that store, since a second activation would overwrite it with the cell's markers.
void TRulerTableEditor::SetActive(bool Value) {
  if (Value && FVisible == tevNever) return;
  if (Value == FActive) return;
  FActive = Value;
  // The paragraph's markers wait while the cell's are shown.
  if (Value) {
    for (int i = 0; i < 4; ++i) FRulerIndents[i] = FRuler->FIndents[i];
  } else {
    for (int i = 0; i < 4; ++i) FRuler->FIndents[i] = FRulerIndents[i];
  }
  FRuler->RepaintRuler();
}

void TRulerTableEditor::SetVisible(TTableEditorVisible Value) {
  // Deactivating first puts the paragraph's markers back on the ruler. Once FVisible is tevNever,
  // SetActive refuses to switch the editor on again.
  if (Value == tevNever) SetActive(false);
  FVisible = Value;
  RepaintIfActive();
}

// The ruler receives the value for its own marker, and the editor keeps a copy in FFirstIndent.
// IndentPos and LimitColumn calculate from the copies, so the two have to change together; the
// left and right setters follow the same pattern.
void TRulerTableEditor::SetFirstIndent(Extended Value) {
  FRuler->SetFirstIndent(Value);
  FFirstIndent = Value;
}
void TRulerTableEditor::SetLeftIndent(Extended Value) {
  FRuler->SetLeftIndent(Value);
  FLeftIndent = Value;
}
void TRulerTableEditor::SetRightIndent(Extended Value) {
  FRuler->SetRightIndent(Value);
  FRightIndent = Value;
}

void TRulerTableEditor::SetTableLeft(Extended Value) {
  if (RulerSame(Value, FBorders[btLeft].Position)) return;
  // The width is read before the left border moves, because it has to survive the move. With
  // borders at 2 and 12, a new left of 5 puts the right border at 15.
  const Extended w = GetTableWidth();
  FBorders[btLeft].Position = Value;
  FBorders[btRight].Position = Value + w;
  RepaintIfActive();
}
void TRulerTableEditor::SetTableWidth(Extended Value) {
  if (RulerSame(Value, GetTableWidth())) return;
  FBorders[btRight].Position = FBorders[btLeft].Position + Value;
  RepaintIfActive();
}
void TRulerTableEditor::SetTableTop(Extended Value) {
  if (RulerSame(Value, FBorders[btTop].Position)) return;
  const Extended h = GetTableHeight();
  FBorders[btTop].Position = Value;
  FBorders[btBottom].Position = Value + h;
  RepaintIfActive();
}
void TRulerTableEditor::SetTableHeight(Extended Value) {
  if (RulerSame(Value, GetTableHeight())) return;
  FBorders[btBottom].Position = FBorders[btTop].Position + Value;
  RepaintIfActive();
}

// Multiplies the table's stored lengths by F, for instance when the unit they are expressed in
// changes. Negative cell widths and row heights are left as they are, because the sign marks a
// column or row that takes no space.
void TRulerTableEditor::ScaleLengths(Extended F) {
  FBorderHSpacing *= F;
  FBorderVSpacing *= F;
  FBorderWidth *= F;
  FCellBorderWidth *= F;
  FCellHSpacing *= F;
  FCellVSpacing *= F;
  FCellHPadding *= F;
  FCellVPadding *= F;
  FFirstIndent *= F;
  FLeftIndent *= F;
  FRightIndent *= F;
  FBorders[btLeft].Position *= F;
  FBorders[btRight].Position *= F;
  // The earlier flag is kept and restored at the end, so a call made during loading does not end
  // the loading state too soon.
  const bool loading = FRuler->GetLoading();
  FRuler->SetLoading(true);  // the widths change without column events
  for (int i = 0; i < FCells->Count(); ++i)
    if (FCells->Items(i)->GetCellWidth() >= 0) FCells->Items(i)->SetCellWidth(FCells->Items(i)->GetCellWidth() * F);
  for (int i = 0; i < FRows->Count(); ++i)
    if (FRows->Items(i)->GetRowHeight() >= 0) FRows->Items(i)->SetRowHeight(FRows->Items(i)->GetRowHeight() * F);
  FRuler->SetLoading(loading);
}

// Gives the pixel from which the table is laid out. The paragraph's saved markers in FRulerIndents
// are used, not the ruler's current ones, because those belong to the cell while the editor is
// active. S(4) leads from a marker's left edge to its middle. On a vertical ruler only
// tpFromMargin changes the start; otherwise it stays at the inset.
int TRulerTableEditor::TableOrigin() const {
  int o = FRuler->GetInset();
  if (FRuler->GetRulerType() == rtHorizontal) {
    switch (TablePosition) {
      case tpAbsolute: break;
      case tpFromFirstIndent: o = FRulerIndents[itFirst].Left + FRuler->S(4); break;
      case tpFromLeftIndent: o = FRulerIndents[itLeft].Left + FRuler->S(4); break;
      case tpFromMargin: o = FRuler->MarginGrip(mtLeft); break;
    }
  } else if (TablePosition == tpFromMargin) {
    o = FRuler->MarginGrip(mtTop);
  }
  return o + TableOffset;
}

// Clamping Index to the count lets a caller pass the right border's index, or anything beyond it,
// and still get the last shown column. -1 means that no shown column lies before Index.
int TRulerTableEditor::PrevShown(int Index) const {
  for (int i = std::min(Index, FCells->Count()) - 1; i >= 0; --i)
    if (IsShown(i)) return i;
  return -1;
}

// Passing -1 finds the first shown column, which is how LimitColumn uses it for the left border.
int TRulerTableEditor::NextShown(int Index) const {
  for (int i = Index + 1; i < FCells->Count(); ++i)
    if (IsShown(i)) return i;
  return -1;
}

Extended TRulerTableEditor::ColumnBoundaryPosition(int Index) const {
  if (Index >= FCells->Count()) return FBorderHSpacing;
  Extended p = FBorderHSpacing;
  // Each shown column adds its two cell borders, its width and one spacing; hidden ones add
  // nothing. The boundary lies in the middle of the spacing after the column, hence the half taken
  // off at the end. With border spacing 2, cell border 1, spacing 4 and widths 50 and 30, boundary
  // 0 is 2 + 56 - 2 = 56 and boundary 1 is 92.
  for (int i = 0; i <= Index; ++i)
    if (IsShown(i)) p += 2 * FCellBorderWidth + FCells->Items(i)->GetCellWidth() + FCellHSpacing;
  return p - FCellHSpacing / 2;
}

void TRulerTableEditor::SetColumnBoundaryPosition(int Index, Extended Value) {
  // The delta has to be taken before any width changes, since ColumnBoundaryPosition is calculated
  // from the widths.
  DraggedDelta = Value - ColumnBoundaryPosition(Index);
  FCells->BeginUpdate();
  try {
    TRulerCell* c = FCells->Items(Index);
    c->SetCellWidth(c->GetCellWidth() + DraggedDelta);
    // The next shown column gives up what this one gains, so the boundaries further right stay
    // where they are. After the last shown column there is nothing to take from, and the table's
    // content grows or shrinks instead.
    const int next = NextShown(Index);
    if (next >= 0) FCells->Items(next)->SetCellWidth(FCells->Items(next)->GetCellWidth() - DraggedDelta);
    // Hidden columns directly after Index belong to the same visible boundary, so the last of them
    // is reported. If column 1 is dragged and column 2 is hidden, DraggedColumn is 2. It is set
    // before EndUpdate, so a handler run from there can read it.
    int hidden = 0;
    for (int i = Index + 1; i < FCells->Count() && !IsShown(i); ++i) ++hidden;
    DraggedColumn = Index + hidden;
  } catch (...) {
    FCells->EndUpdate();
    throw;
  }
  FCells->EndUpdate();
}

Extended TRulerTableEditor::RowBoundaryPosition(int Index) const {
  Extended p = FBorderVSpacing;
  for (int i = 0; i <= Index && i < FRows->Count(); ++i)
    if (FRows->Items(i)->GetRowHeight() >= 0)
      p += 2 * FCellBorderWidth + FRows->Items(i)->GetRowHeight() + FCellVSpacing;
  return p - FCellVSpacing / 2;
}

// Unlike a column, a row takes nothing from its neighbour: only its own height changes, and the
// rows below move along with it.
void TRulerTableEditor::SetRowBoundaryPosition(int Index, Extended Value) {
  DraggedDelta = Value - RowBoundaryPosition(Index);
  FRows->BeginUpdate();
  try {
    TRulerRow* r = FRows->Items(Index);
    r->SetRowHeight(r->GetRowHeight() + DraggedDelta);
    DraggedRow = Index;
  } catch (...) {
    FRows->EndUpdate();
    throw;
  }
  FRows->EndUpdate();
}

// Adds up like ColumnBoundaryPosition, but over the DragBoundary widths, where a negative value
// means the column does not count. The result is in pixels, offset by the left border's marker.
int TRulerTableEditor::DragBoundaryPixels(int Index) const {
  Extended p = FBorderHSpacing;
  for (int i = 0; i <= Index && i < FCells->Count(); ++i)
    if (FCells->Items(i)->DragBoundary >= 0) p += 2 * FCellBorderWidth + FCells->Items(i)->DragBoundary + FCellHSpacing;
  p -= FCellHSpacing / 2;
  return static_cast<int>(FRuler->ZUnitsToPixs(p)) + FBorders[btLeft].Left;
}

// Pixels between a boundary and the content that follows it: the outer border spacing or half the
// cell spacing, then cell border and padding. Half a pixel is added here and taken off in
// TrailingSpacing, so an odd spacing is divided without loss: 5 pixels give 3 here and 2 there.
int TRulerTableEditor::LeadingSpacing(bool Border) const {
  const bool v = FRuler->GetRulerType() == rtVertical;
  const Extended pad = FCellBorderWidth + (v ? FCellVPadding : FCellHPadding);
  const int inner = RulerRound(FRuler->ZUnitsToPixs(pad));
  if (Border) return RulerRound(FRuler->ZUnitsToPixs(v ? FBorderVSpacing : FBorderHSpacing)) + inner;
  return static_cast<int>(FRuler->ZUnitsToPixs(v ? FCellVSpacing : FCellHSpacing) / 2 + 0.5L) + inner;
}

int TRulerTableEditor::TrailingSpacing(bool Border) const {
  const bool v = FRuler->GetRulerType() == rtVertical;
  const Extended pad = FCellBorderWidth + (v ? FCellVPadding : FCellHPadding);
  const int inner = RulerRound(FRuler->ZUnitsToPixs(pad));
  if (Border) return RulerRound(FRuler->ZUnitsToPixs(v ? FBorderVSpacing : FBorderHSpacing)) + inner;
  return static_cast<int>(FRuler->ZUnitsToPixs(v ? FCellVSpacing : FCellHSpacing) / 2 - 0.5L) + inner;
}

TRect TRulerTableEditor::CellContentRect(int Index) const {
  if (Index < 0 || Index >= FCells->Count()) return TRect(0, 0, 0, 0);
  // Marker positions are left edges, so S(4) is added to reach the line the marker stands for. The
  // first shown cell begins at the table's left border and the last one ends at the right border,
  // with border spacing in place of half the cell spacing.
  const int s4 = FRuler->S(4);
  const int prev = PrevShown(Index);
  const int left = prev >= 0 ? FCells->Items(prev)->FLeft + s4 + LeadingSpacing(false)
                             : FBorders[btLeft].Left + s4 + LeadingSpacing(true);
  const int right = Index != LastShown() ? FCells->Items(Index)->FLeft + s4 - TrailingSpacing(false)
                                         : FBorders[btRight].Left + s4 - TrailingSpacing(true);
  return TRect(left, 0, right, FRuler->GetHeight() - 6);
}

int TRulerTableEditor::CellMirror(int X, int Offset) const {
  if (!FRuler->UseRightToLeftRuler()) return X - Offset;
  const TRect r = CellContentRect(CellIndex);
  // On a right-to-left ruler X is reflected about the middle of the caret's cell before Offset is
  // taken off. In a cell from 100 to 300, X 120 with offset 4 becomes 276; left to right it would
  // be 116.
  return r.Left + r.Right - X - Offset;
}

int TRulerTableEditor::IndentPos(TIndentType Type) const {
  const TRect r = CellContentRect(CellIndex);
  switch (Type) {
    case itFirst: return r.Left + RulerRound(FRuler->ZUnitsToPixs(FFirstIndent));
    case itRight: return r.Right - RulerRound(FRuler->ZUnitsToPixs(FRightIndent));
    // The hanging indent is relative to the first-line indent, so this marker stands at the sum of
    // both.
    default: return r.Left + RulerRound(FRuler->ZUnitsToPixs(FFirstIndent + FLeftIndent));
  }
}

void TRulerTableEditor::SetIndentsFromMarker(TIndentType Type, int X) {
  const TRect r = CellContentRect(CellIndex);
  const Extended v = FRuler->ZPixsToUnits(Type == itRight ? r.Right - X : X - r.Left);
  TCustomRuler& ru = *FRuler;
  switch (Type) {
    case itFirst:
      // The hanging marker stays in place while the first line moves, so the left indent absorbs
      // the difference. With first 10, left 5 and v 12, left becomes 3 and the sum stays 15. This
      // has to precede SetFirstIndent, which changes the first indent read here.
      ru.FIndents[itLeft].Position = ru.GetFirstIndent() + ru.GetLeftIndent() - v;
      ru.SetFirstIndent(v);
      break;
    case itLeft: ru.SetLeftIndent(v - ru.GetFirstIndent()); break;
    case itRight: ru.SetRightIndent(v); break;
    // Here X is the hanging marker's place, so the first indent is what remains after the left
    // indent. Both markers move and their distance is kept.
    case itBoth: ru.SetFirstIndent(v - ru.GetLeftIndent()); break;
  }
  // The values are read back from the ruler, so the editor's copies match what its setters
  // actually stored.
  FFirstIndent = ru.GetFirstIndent();
  FLeftIndent = ru.GetLeftIndent();
  FRightIndent = ru.GetRightIndent();
}

int TRulerTableEditor::ColumnAt(int X, int Y) const {
  if (!FActive || Y <= 0 || Y >= FRuler->GetHeight() - FRuler->S(7)) return -1;
  // The last shown column is left out, because its right edge is the table's right border, which
  // has its own marker. Where grips overlap, the later column wins.
  const int last = LastShown();
  int found = -1;
  for (int i = 0; i < last; ++i) {
    if (!IsShown(i)) continue;
    const int l = FCells->Items(i)->FLeft;
    if (l > 0 && X >= l && X < l + FRuler->S(9)) found = i;
  }
  return found;
}

int TRulerTableEditor::RowAt(int X, int Y) const {
  if (!FActive || X <= 0 || X >= FRuler->GetWidth() - 1) return -1;
  // The last shown row is not matched here, just as ColumnAt leaves out the last shown column.
  int lastShown = -1;
  for (int i = 0; i < FRows->Count(); ++i)
    if (FRows->Items(i)->GetRowHeight() >= 0) lastShown = i;
  int found = -1;
  for (int i = 0; i < lastShown; ++i) {
    if (FRows->Items(i)->GetRowHeight() < 0) continue;
    const int t = FRows->Items(i)->FTop;
    if (t > 0 && Y >= t && Y < t + 9) found = i;
  }
  return found;
}

TRect TRulerTableEditor::BorderRect(TBorderType Border) const {
  const TTableBorder& b = FBorders[Border];
  if (Border == btTop || Border == btBottom) return TRect(0, b.Top, FRuler->GetWidth() - 1, b.Top + FRuler->S(9));
  return TRect(b.Left, 0, b.Left + FRuler->S(9), FRuler->GetHeight() - FRuler->S(6));
}

// Limits a dragged marker to the range its neighbours allow. A negative Index means the left
// border and one at or above the count the right border; one million stands for no limit on the
// outer side. If gap is 15 and the neighbouring markers are at 100 and 200, X stays within 115 to
// 185.
int TRulerTableEditor::LimitColumn(int Index, int X) const {
  const int sep = FRuler->ItemSeparation();
  const int gap = LeadingSpacing(false) + sep + TrailingSpacing(false);
  const int border = LeadingSpacing(true) + sep + TrailingSpacing(false);
  const int count = FCells->Count();
  const int last = LastShown();
  int lo, hi;
  if (Index < 0) {  // the left border: only the first shown column marker bounds it
    const int first = NextShown(-1);
    lo = -1000000;
    hi = first >= 0 && first != last ? FCells->Items(first)->FLeft - border : FBorders[btRight].Left - border;
  } else if (Index >= count) {  // the right border: the last column's previous marker
    const int prev = PrevShown(last);
    lo = prev >= 0 ? FCells->Items(prev)->FLeft + border : FBorders[btLeft].Left + border;
    hi = 1000000;
  } else if (UseDragBoundaries) {
    // The boundary dragged is the right one of the column's group (the column and the hidden
    // columns after it); its neighbours are the boundaries of the single columns on each side,
    // as the table's other rows have them.
    int group = Index;
    while (group + 1 < count && !IsShown(group + 1)) ++group;
    lo = group > 0 ? DragBoundaryPixels(group - 1) + gap : FBorders[btLeft].Left + border;
    hi = group + 1 < count - 1 ? DragBoundaryPixels(group + 1) - gap : FBorders[btRight].Left - border;
  } else {
    const int prev = PrevShown(Index);
    lo = prev >= 0 ? FCells->Items(prev)->FLeft + gap : FBorders[btLeft].Left + border;
    const int next = NextShown(Index);
    hi = next >= 0 && next != last ? FCells->Items(next)->FLeft - gap : FBorders[btRight].Left - border;
  }
  // The caret's cell keeps room for its paragraph: the further-in of the first-line and hanging
  // markers stays a separation away from the right marker (mirrored cells alike).
  if (CellIndex >= 0 && CellIndex < count && IsShown(CellIndex)) {
    const TRect cell = CellContentRect(CellIndex);
    const int s4 = FRuler->S(4);
    const int start = std::max(RulerRound(FRuler->ZUnitsToPixs(FFirstIndent)),
                               RulerRound(FRuler->ZUnitsToPixs(FFirstIndent + FLeftIndent)));
    const int need = std::max(start, 0) + std::max(RulerRound(FRuler->ZUnitsToPixs(FRightIndent)), 0) + sep;
    const int prev = PrevShown(CellIndex);
    // Finds out whether the dragged marker bounds the caret's cell on its left or right; other
    // markers leave the cell's width alone and need no extra limit.
    const bool leftEdge = prev >= 0 ? Index == prev : Index < 0;
    const bool rightEdge = CellIndex == last ? Index >= count : Index == CellIndex;
    if (leftEdge && !DraggedWithShift)
      hi = std::min(hi, cell.Right - need - s4 - (prev >= 0 ? LeadingSpacing(false) : LeadingSpacing(true)));
    // This solves CellContentRect's formula for the marker: the cell's new right side, X + s4
    // minus the trailing spacing, may not come closer to its left side than need.
    if (rightEdge)
      lo = std::max(lo, cell.Left + need - s4 + (CellIndex == last ? TrailingSpacing(true) : TrailingSpacing(false)));
  }
  // When there is too little room the range shrinks to lo, since std::clamp requires that lo does
  // not exceed hi.
  if (hi < lo) hi = lo;
  return std::clamp(X, lo, hi);
}

// A row is limited only from above, by the nearest shown row or, without one, by the table's top
// border. It may grow downwards freely, because the rows below move with it.
int TRulerTableEditor::LimitRow(int Index, int Y) const {
  const int sep = FRuler->ItemSeparation();
  int prevTop = FBorders[btTop].Top;
  bool border = true;
  for (int i = std::min(Index, FRows->Count()) - 1; i >= 0; --i)
    if (FRows->Items(i)->GetRowHeight() >= 0) {
      prevTop = FRows->Items(i)->FTop;
      border = false;
      break;
    }
  return std::max(Y, prevTop + LeadingSpacing(border) + sep + TrailingSpacing(false));
}

void TRulerListEditor::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TRulerListEditor*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  // The fields are set directly and one repaint follows at the end; an editor without a ruler is
  // only filled in.
  FActive = s->FActive;
  ListLevel = s->ListLevel;
  LevelGraphic = s->LevelGraphic;
  Options = s->Options;
  if (FRuler) FRuler->RepaintRuler();
}

void TRulerListEditor::SetActive(bool Value) {
  if (Value == FActive) return;
  FActive = Value;
  if (FRuler) FRuler->RepaintRuler();
}
