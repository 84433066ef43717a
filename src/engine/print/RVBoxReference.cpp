// The reference edges of a box laid out in its table cell.
#include "engine/print/RVBoxReference.h"

// The mirrored anchors are first turned into the left or right margin, so the switch needs no
// cases for them. With Cell from 0 to 200 and Content from 10 to 190, rvhanOuterMargin gives 190
// and 200 on an odd page, 0 and 10 on an even one.
bool CellReferenceH(const TRVBoxPosition& Pos, const TRect& Cell, const TRect& Content, bool OddPage, int& A, int& B) {
  TRVHorizontalAnchor anchor = Pos.HorizontalAnchor;
  if (anchor == rvhanInnerMargin) anchor = OddPage ? rvhanLeftMargin : rvhanRightMargin;
  if (anchor == rvhanOuterMargin) anchor = OddPage ? rvhanRightMargin : rvhanLeftMargin;
  switch (anchor) {
    case rvhanPage: A = Cell.Left, B = Cell.Right; return true;
    case rvhanMainTextArea: A = Content.Left, B = Content.Right; return true;
    case rvhanLeftMargin: A = Cell.Left, B = Content.Left; return true;
    case rvhanRightMargin: A = Content.Right, B = Cell.Right; return true;
    default: return false;
  }
}

bool CellReferenceV(const TRVBoxPosition& Pos, const TRect& Cell, const TRect& Content, int& A, int& B) {
  switch (Pos.VerticalAnchor) {
    case rvvanPage: A = Cell.Top, B = Cell.Bottom; return true;
    case rvvanMainTextArea: A = Content.Top, B = Content.Bottom; return true;
    case rvvanTopMargin: A = Cell.Top, B = Content.Top; return true;
    case rvvanBottomMargin: A = Content.Bottom, B = Cell.Bottom; return true;
    // A and B keep the caller's values here, so they mean something only after true.
    default: return false;
  }
}
