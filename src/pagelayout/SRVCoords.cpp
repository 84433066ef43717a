// Points between the control and the main editor of the page-layout editor: the control's client
// coordinates, the zoomed page, the page at 100 % and the main editor's client coordinates.
#include <algorithm>

#include "pagelayout/SRVPages.h"

namespace srvcoords_detail {
template <typename T>
T Clamp(T V, T Lo, T Hi) {
  return std::min(std::max(V, Lo), Hi);
}
}  // namespace srvcoords_detail

TPoint TSRVPages::ConvertSRVtoRVEx(int X, int Y, bool ClampToText, int PageNo, bool& InPage, bool& InLeft,
                                   bool& InText) const {
  using srvcoords_detail::Clamp;
  if (FPageCount <= 0) return {X, Y};
  const int x = X - ClientRect.Left, y = Y - ClientRect.Top;
  if (PageNo < 1) PageNo = GetClosestPageAt({SRVRound(X + OffsetDocX), SRVRound(Y + OffsetDocY)});
  PageNo = std::clamp(PageNo, 1, FPageCount);
  const float k = GetZoomPercent(PageNo) * 0.01f;
  const int s = SRVRound((GetHeaderOffs(PageNo) - FTopMargin100Pix) * static_cast<double>(k));
  const TRect r = GetPageClientRect(PageNo);
  InPage = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
  double px = x - r.Left, py = y - r.Top - s;
  const int lm = GetLeftMarginPix(PageNo), rm = GetRightMarginPix(PageNo);
  const int w = r.Width(), h = r.Height();
  const int topPix = SRVRound(FTopMargin100Pix * static_cast<double>(k));
  const int bottomPix = SRVRound(FBottomMargin100Pix * static_cast<double>(k));
  double cx = WorkArea == srvpwaTextRect ? Clamp<double>(px, lm, w - rm) : Clamp<double>(px, 0, w);
  const int t = Records.empty() ? 0 : Records[static_cast<std::size_t>(PageNo - 1)].TableHeaderHeight;
  double cy;
  if (ShowPageBreaks) {
    cy = PageNo == 1 ? Clamp<double>(py, t + topPix, h + topPix + t) : Clamp<double>(py, t, t + h);
  } else {
    cy = WorkArea == srvpwaTextRect ? Clamp<double>(py, topPix, h - bottomPix) : Clamp<double>(py, 0, h);
    if (ClampToText) cy = Clamp<double>(cy, t + topPix, h - bottomPix);
  }
  InLeft = px < cx;
  int CX = SRVRound(cx / k), CY = SRVRound(cy / k), PX = SRVRound(px / k), PY = SRVRound(py / k);
  const TRect tr = RectRich(PageNo);
  const int d = tr.Left - GetLeftMargin100Pix(PageNo);
  CX += d;
  PX += d;
  CY += tr.Top;
  PY += tr.Top;
  if (!ShowPageBreaks || PageNo == 1) {
    CY -= FTopMargin100Pix;
    PY -= FTopMargin100Pix;
  }
  // Below the end of the document (the last page, under its last line) the point stays below it:
  // a click there goes to the end of the document, not into its last line.
  const bool belowEnd = ClampToText && PageNo == FPageCount && PY > tr.Bottom;
  if (ClampToText) CY = Clamp<int>(CY, tr.Top + 5, std::max<int>(tr.Top + 5, tr.Bottom - 5));
  if (belowEnd) CY = tr.Bottom + 1;
  if (PageNo > PageColCount() && CY == tr.Top) CY = std::max<int>(CY, RectRich(PageNo - PageColCount()).Bottom);
  InText = InPage && !InLeft && tr.Left <= PX && PX <= tr.Right && tr.Top <= PY && PY <= tr.Bottom;
  return {CX, CY};
}

TPoint TSRVPages::ConvertRVToSRVEx(TPoint P, int TargetPage, bool In100, bool PageGiven, int& PageNo) const {
  if (FPageCount <= 0) return P;
  if (!PageGiven) PageNo = GetRVPageNo({P.X + MainHPos, P.Y + MainVPosPix});
  PageNo = std::clamp(PageNo, 1, FPageCount);
  const TRect tr = RectRich(PageNo);
  const double ho = GetHeaderOffs(PageNo);
  const double x100 = P.X - tr.Left, y100 = P.Y - tr.Top;
  if (In100) return {SRVRound(GetLeftMargin100Pix(PageNo) + x100), SRVRound(ho + y100)};
  double x, y, sy;
  if (FreePosPage || MaxPageColCount != 1) {
    const double z = GetZoomPercent(PageNo) * 0.01;
    x = z * x100;
    y = z * y100;
    sy = z * ho;
  } else {
    const double z = ZoomPercent * 0.01;
    x = x100 * z;
    y = y100 * z;
    sy = (!ShowPageBreaks || PageNo == 1) ? ho * z : (ho - FTopMargin100Pix) * z;
  }
  if (TargetPage == -1) TargetPage = PageNo;
  const TRect r = GetPageClientRect(TargetPage);
  // The page rectangle is relative to the client rectangle's origin; the result is in the
  // control's own coordinates, as ConvertSRVtoRVEx takes them.
  return {SRVRound(GetLeftMarginPix(PageNo) + (r.Left + x)) + ClientRect.Left,
          SRVRound(r.Top + y + sy) + ClientRect.Top};
}

bool TSRVPages::GetPageAt(int X, int Y, int& PageNo) const {
  const int x = X - ClientRect.Left, y = Y - ClientRect.Top;
  PageNo = GetClosestPageAt({SRVRound(x + OffsetDocX), SRVRound(y + OffsetDocY)});
  const TRect r = GetPageClientRect(PageNo);
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

TRect TSRVPages::ConvertRVRectToSRV(const TRect& R, bool PageGiven, int& PageNo) const {
  const TPoint p1 = ConvertRVToSRVEx(TPoint(R.Left, R.Top), -1, false, PageGiven, PageNo);
  const TPoint p2 = ConvertRVToSRVEx(TPoint(R.Right, R.Bottom), -1, false, true, PageNo);
  return TRect(p1.X, p1.Y, p2.X, p2.Y);
}
