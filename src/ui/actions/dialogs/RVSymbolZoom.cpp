/*
 * Draws an enlarged box for one character over the selected cell of a symbol grid. PlaceZoom
 * stores the text, font and bounds and asks for a repaint; the grid's Paint draws the cells first
 * and the box after them, so the box covers its neighbours. The box stays hidden until the grid
 * first takes the focus, and losing the focus does not hide it again.
 */
#include "ui/actions/dialogs/RVSymbolZoom.h"

#include <algorithm>

TAVRELO_CLASS_INFO(TRVSymbolGrid, TRVCustomGrid)

TRect TZoomPanel::Paint(TCanvas& Canvas) const {
  TRect R = Bounds;
  const int H = std::max(static_cast<int>(R.Height()) - 10, 4);
  Canvas.Font().SetName(FontName);
  Canvas.Font().SetHeight(-H);
  Canvas.Font().SetColor(clHighlightText);
  const TSize S = SymbolText.empty() ? TSize{0, 0} : Canvas.TextExtent(SymbolText);
  // A character wider than the box widens it, around the same centre.
  const int W = std::max({DefWidth, static_cast<int>(R.Width()), static_cast<int>(S.cx) + 4});
  if (W > R.Width()) {
    const int Grow = W - static_cast<int>(R.Width());
    // With R 40 wide and a character of 50, W is 54 and Grow 14, so Left moves out by 7. Right is
    // taken from W, so an odd Grow still gives the full width.
    R.Left -= Grow / 2;
    R.Right = R.Left + W;
  }
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(clHighlight);
  Canvas.Pen().SetColor(clActiveBorder);
  Canvas.Pen().SetWidth(1);
  Canvas.Rectangle(R);
  if (!SymbolText.empty()) {
    Canvas.Brush().SetStyle(bsClear);
    Canvas.TextOut(R.Left + (R.Width() - S.cx) / 2, R.Top + (R.Height() - S.cy) / 2, SymbolText);
    Canvas.Brush().SetStyle(bsSolid);
  }
  return R;
}

void TRVSymbolGrid::PlaceZoom(const UnicodeString& Text, const UnicodeString& FontName, int Margin) {
  Zoom.SymbolText = Text;
  Zoom.FontName = FontName;
  const bool InView = GetRow() >= GetFirstRow() && GetRow() < GetFirstRow() + GetRowsVisible();
  if (InView) {
    TRect R = GetCellRect(GetCol(), GetRow());
    R.Left -= Margin;
    R.Top -= Margin;
    R.Right += Margin;
    R.Bottom += Margin;
    Zoom.Bounds = R;
    Zoom.DefWidth = static_cast<int>(R.Width());
  } else {
    // Paint skips an empty rectangle, so a selected cell scrolled out of view leaves no box over
    // other cells.
    Zoom.Bounds = TRect();
  }
  Invalidate();
}

void TRVSymbolGrid::Paint(TCanvas& Canvas) {
  TRVCustomGrid::Paint(Canvas);
  if (Zoom.Visible && !Zoom.Bounds.IsEmpty()) Zoom.Paint(Canvas);
}

void TRVSymbolGrid::FocusChanged(bool Focused) {
  TRVCustomGrid::FocusChanged(Focused);
  if (Focused && !Zoom.Visible) {
    Zoom.Visible = true;
    Invalidate();
  }
}
