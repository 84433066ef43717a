/*
 * Builds a zigzag from a rectangle's bottom edge and strokes it through the style's graphic
 * interface, borrowing the canvas pen and restoring it afterwards, even when drawing throws.
 */
#include "engine/foundation/RVWordPainter.h"

#include "engine/foundation/RVGrIn.h"

std::vector<TPoint> RVWavyLinePoints(const TRect& r) {
  constexpr std::size_t MaxPoints = 1024;
  std::vector<TPoint> points;
  bool up = true;
  for (int x = r.Left; points.size() < MaxPoints && x < r.Right; x += 2) {
    points.push_back(TPoint{x, up ? r.Bottom - 2 : r.Bottom});
    up = !up;
  }
  // A width of 2 or less yields at most one point, so no line.
  if (points.size() < 2) return {};
  // Moves the last point to the edge: Left 0, Right 5 gives x = 0, 2, 5.
  points.back().X = r.Right;
  return points;
}

TRect TRVWordMisspellPainter::DrawnBounds(const TRect& r) const {
  // The extra 1 right and below covers points lying exactly on r.Right and r.Bottom.
  return TRect(r.Left, r.Bottom - 2, r.Right + 1, r.Bottom + 1);
}

void TRVWordMisspellPainter::Draw(TCanvas* Canvas, TRVDrawLineInfo*, IRVWordPainterData* RVData,
                                  const TRect& r, int) {
  const std::vector<TPoint> points = RVWavyLinePoints(r);
  // These checks precede any pen change, so early returns need no restoring.
  if (points.empty() || !Canvas || !RVData) return;
  IRVWordPainterStyle* style = RVData->GetRVStyle();
  if (!style || !style->GetGraphicInterface()) return;  // nothing to draw with
  TPen& pen = Canvas->Pen();
  const TColor color = pen.GetColor();
  const int width = pen.GetWidth();
  const TPenStyle penStyle = pen.GetStyle();
  pen.SetColor(style->GetLiveSpellingColor());
  pen.SetWidth(1);
  pen.SetStyle(psSolid);
  try {
    style->GetGraphicInterface()->Polyline(Canvas, points.data(), static_cast<int>(points.size()));
  } catch (...) {
    pen.SetStyle(penStyle);
    pen.SetWidth(width);
    pen.SetColor(color);
    throw;
  }
  pen.SetStyle(penStyle);
  pen.SetWidth(width);
  pen.SetColor(color);
}
