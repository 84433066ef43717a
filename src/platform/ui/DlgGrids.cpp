/*
 * Keeps one selected cell and a scroll position over equal cells, and turns keys, mouse and wheel
 * into changes of both. Setters end in UpdateSize, which either asks the layout for the cells'
 * size or, by grid bounds, recomputes the cells from the control's size. GetColBegin and
 * GetRowBegin carry that geometry to both painting and hit testing, so what is drawn and what is
 * clicked agree. Selecting moves the view to the cell, while scrolling moves the selection into
 * the view.
 */
#include "platform/ui/DlgGrids.h"

#include <algorithm>

#include "platform/base/SysUtils.h"
#include "platform/ui/Input.h"

TAVRELO_CLASS_INFO(TRVCustomGrid, TDlgCustomControl)

TRVCustomGrid::TRVCustomGrid(TDlgForm* Form) : TDlgCustomControl(Form, darTable) { UpdateSize(); }

namespace {
// Counts of at least 1 also keep the divisions by FCols and FRowsVisible in Resized valid.
void CheckGridCount(int v, const char16_t* What) {
  if (v < 1) throw Exception(UnicodeString(u"Incorrect ") + What + u" value " + IntToStr(v));
}
}  // namespace

// The check comes before any assignment, so a refused count leaves the grid as it was. An accepted
// one scrolls back to the top.
void TRVCustomGrid::SetRowCount(int v) {
  CheckGridCount(v, u"RowCount");
  FRows = v;
  FFirstRow = 0;
  UpdateSize();
}
void TRVCustomGrid::SetColCount(int v) {
  CheckGridCount(v, u"ColCount");
  FCols = v;
  UpdateSize();
}
void TRVCustomGrid::SetRowsVisible(int v) {
  FFirstRow = 0;
  CheckGridCount(v, u"RowsVisible");
  FRowsVisible = v;
  UpdateSize();
}
void TRVCustomGrid::SetGridLineWidth(int v) {
  FGridLineWidth = std::max(0, v);
  UpdateSize();
}
void TRVCustomGrid::SetDefaultColWidth(int v) {
  FColWidth = v;
  UpdateSize();
}
void TRVCustomGrid::SetDefaultRowHeight(int v) {
  FRowHeight = v;
  UpdateSize();
}
void TRVCustomGrid::SetBoundsType(TRVGridBoundsType v) {
  FBoundsType = v;
  UpdateSize();
}

// Lines stand only between cells, so one line less than the cells is counted: 10 columns of 16
// with lines of 1 give 17 * 10 - 1 = 169.
TSize TRVCustomGrid::CellBoundsSize() const {
  return TSize((FColWidth + FGridLineWidth) * FCols - FGridLineWidth,
               (FRowHeight + FGridLineWidth) * FRowsVisible - FGridLineWidth);
}

// The constructor calls this too, and there a derived class's override does not run yet.
void TRVCustomGrid::UpdateSize() {
  if (FBoundsType == bbtByCellBounds) {
    const TSize s = CellBoundsSize();
    SetPreferredSize(s.cx, s.cy, /*FixedHeight=*/true);
    SetMinimumWidth(s.cx);
  } else
    Resized();
  Invalidate();
}

void TRVCustomGrid::Resized() {
  if (FBoundsType != bbtByGridBounds) return;
  // Cell sizes are kept in thousandths of a pixel, so that rounding does not add up across the
  // grid. Width 100 with 3 columns and lines of 1 gives 98000 / 3, rounded to 32667.
  FWCol = MulDiv(GetWidth() - (FCols - 1) * FGridLineWidth, 1000, FCols);
  FHRow = MulDiv(GetHeight() - (FRowsVisible - 1) * FGridLineWidth, 1000, FRowsVisible);
  Invalidate();
}

// Dividing only after multiplying by c spreads the leftover pixels: with FWCol 32667 and lines of
// 1, columns begin at 0, 33 and 67, and the end of the last one, 101 less its line, meets the
// width of 100.
int TRVCustomGrid::GetColBegin(int c) const {
  if (FBoundsType == bbtByGridBounds) return c * (FWCol + FGridLineWidth * 1000) / 1000;
  return c * (FColWidth + FGridLineWidth);
}

// Counted from the first visible row, so rows scrolled off above begin at negative positions.
int TRVCustomGrid::GetRowBegin(int r) const {
  if (FBoundsType == bbtByGridBounds) return (r - FFirstRow) * (FHRow + FGridLineWidth * 1000) / 1000;
  return (r - FFirstRow) * (FRowHeight + FGridLineWidth);
}

TRect TRVCustomGrid::GetCellRect(int c, int r) const {
  return TRect(GetColBegin(c), GetRowBegin(r), GetColBegin(c + 1) - FGridLineWidth,
               GetRowBegin(r + 1) - FGridLineWidth);
}

// The last column beginning at or before x wins: a line belongs to the column before it, and x
// past the right edge gives the last column. A negative x gives -1.
int TRVCustomGrid::GetColAt(int x) const {
  int found = -1;
  for (int c = 0; c < FCols; ++c)
    if (GetColBegin(c) <= x) found = c;
  return found;
}

int TRVCustomGrid::GetRowAt(int y) const {
  int found = -1;
  const int last = std::min(FFirstRow + FRowsVisible, FRows) - 1;
  // Starting one row above the view lets a drag past the top edge select that row, and so scroll
  // up. At the top of the grid this row is -1, which SelectCell refuses.
  for (int r = FFirstRow - 1; r <= last; ++r)
    if (GetRowBegin(r) <= y) found = r;
  return found;
}

bool TRVCustomGrid::SelectCell(int c, int r) {
  const bool colOk = c >= 0 && c < FCols, rowOk = r >= 0 && r < FRows;
  if (colOk) FCol = c;
  if (rowOk) FRow = r;
  // Scrolls no further than needed: with 10 rows visible from row 0, selecting row 12 makes row 3
  // the first.
  if (FRow < FFirstRow)
    FFirstRow = FRow;
  else if (FRow >= FFirstRow + FRowsVisible)
    FFirstRow = std::max(0, FRow - FRowsVisible + 1);
  Invalidate();
  DoSelectCell();
  return colOk && rowOk;
}

void TRVCustomGrid::DoSelectCell() {
  if (OnSelectCell) OnSelectCell(this);
}

// Moves the selection, not the view: column -1 is invalid on purpose, so SelectCell keeps the
// column and takes the nearest visible row.
void TRVCustomGrid::MakeRowVisible() {
  if (FRow < FFirstRow)
    SelectCell(-1, FFirstRow);
  else if (FRow >= FFirstRow + FRowsVisible)
    SelectCell(-1, FFirstRow + FRowsVisible - 1);
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TRVCustomGrid::Scroll(int Code, int TrackPos) {
  const int maxFirst = std::max(0, FRows - FRowsVisible);
  switch (Code) {
    case SB_LINEUP:
      if (FFirstRow > 0) --FFirstRow;
      break;
    case SB_LINEDOWN:
      if (FFirstRow < maxFirst) ++FFirstRow;
      break;
    case SB_PAGEUP: FFirstRow = FFirstRow > FRowsVisible ? FFirstRow - FRowsVisible : 0; break;
    // Stops at the last full page: with 25 rows, 10 visible, a page down from row 8 goes to 15,
    // not 18.
    case SB_PAGEDOWN: FFirstRow = FFirstRow + FRowsVisible > maxFirst ? maxFirst : FFirstRow + FRowsVisible; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: FFirstRow = std::clamp(TrackPos, 0, maxFirst); break;
    case SB_TOP: FFirstRow = 0; break;
    case SB_BOTTOM: FFirstRow = maxFirst; break;
    default: break;
  }
  Invalidate();
  MakeRowVisible();
}

// Moves one row per call, whatever the size of Delta, and answers true even at either end.
bool TRVCustomGrid::MouseWheel(int Delta) {
  if (Delta < 0 && FFirstRow < FRows - FRowsVisible)
    ++FFirstRow;
  else if (Delta > 0 && FFirstRow > 0)
    --FFirstRow;
  Invalidate();
  MakeRowVisible();
  return true;
}

bool TRVCustomGrid::KeyDown(WORD& Key, TShiftState Shift) {
  const bool ctrlOnly = Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt);
  switch (Key) {
    // Steps past an edge need no check here, since SelectCell keeps the old column or row when the
    // new one is out of range.
    case VK_LEFT: SelectCell(FCol - 1, FRow); break;
    case VK_RIGHT: SelectCell(FCol + 1, FRow); break;
    case VK_UP: SelectCell(FCol, FRow - 1); break;
    case VK_DOWN: SelectCell(FCol, FRow + 1); break;
    case VK_PRIOR: SelectCell(FCol, 0); break;
    case VK_NEXT: SelectCell(FCol, FRows - 1); break;
    case VK_HOME: SelectCell(0, ctrlOnly ? 0 : FRow); break;
    case VK_END: SelectCell(FCols - 1, ctrlOnly ? FRows - 1 : FRow); break;
    default: Invalidate(); return false;
  }
  return true;
}

void TRVCustomGrid::SelectCellAt(int X, int Y) { SelectCell(GetColAt(X), GetRowAt(Y)); }

void TRVCustomGrid::MouseDown(TMouseButton Button, TShiftState, int X, int Y) {
  if (!Focused()) SetFocus();
  if (Button == mbLeft) SelectCellAt(X, Y);
}

void TRVCustomGrid::MouseMove(TShiftState Shift, int X, int Y) {
  if (Shift.Contains(ssLeft)) SelectCellAt(X, Y);
}

// The colours are set before the event, so a handler can draw with them as they are or replace
// them.
void TRVCustomGrid::DrawCell(TCanvas& Canvas, int c, int r, const TRect& Rect, bool Selected) {
  Canvas.Brush().SetColor(Selected ? clHighlight : Color);
  Canvas.Font().SetColor(Selected ? clHighlightText : clWindowText);
  if (OnDrawCell) OnDrawCell(this, c, r, Canvas, Rect, Selected);
}

void TRVCustomGrid::Paint(TCanvas& Canvas) {
  Canvas.Brush().SetColor(Color);
  Canvas.FillRect(TRect(0, 0, GetWidth(), GetHeight()));
  if (FGridLineWidth > 0) {
    Canvas.Pen().SetColor(GridLineColor);
    Canvas.Pen().SetWidth(FGridLineWidth);
    // Centres the pen in the gap before the cell: a line of 3 fills the three pixels before the
    // cell's beginning, and its middle is 2 back.
    const int shift = (FGridLineWidth + 1) / 2;
    for (int c = 1; c < FCols; ++c) {
      Canvas.MoveTo(GetColBegin(c) - shift, 0);
      Canvas.LineTo(GetColBegin(c) - shift, GetHeight());
    }
    for (int r = FFirstRow + 1; r < FFirstRow + FRowsVisible; ++r) {
      Canvas.MoveTo(0, GetRowBegin(r) - shift);
      Canvas.LineTo(GetWidth(), GetRowBegin(r) - shift);
    }
  }
  // Runs over the visible rows even when the grid has fewer, so OnDrawCell must be ready for a row
  // at or past the row count.
  for (int r = FFirstRow; r < FFirstRow + FRowsVisible; ++r)
    for (int c = 0; c < FCols; ++c) DrawCell(Canvas, c, r, GetCellRect(c, r), c == FCol && r == FRow);
}
