// Page placement of the page-layout editor: one column, a grid of several pages per row, or free
// positions chosen by the application; page rectangles and the page under a point.
#include <algorithm>
#include <climits>
#include <cmath>

#include "pagelayout/SRVPages.h"

namespace srvplacement_detail {
TRect EmptyRect() { return {0, 0, 0, 0}; }
bool InRect(const TRect& R, int X, int Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }
}  // namespace srvplacement_detail

bool TSRVPages::CalculatePagePosition(int PageNo, bool IgnorePageCount) {
  if (PageNo < 1 || (!IgnorePageCount && PageNo > FPageCount)) return false;
  if (static_cast<int>(PagePos.size()) < PageNo) {
    PagePos.resize(static_cast<std::size_t>(PageNo) * 2);
    PageZoomPercent.resize(static_cast<std::size_t>(PageNo) * 2, ZoomPercent);
  }
  const std::size_t i = static_cast<std::size_t>(PageNo - 1);
  TPoint pos;
  float zoom;
  if (PageNo == 1) {
    // Page space is the control plus the scroll offsets.
    pos = {SRVRound(GetOffsetX() + OffsetDocX), SRVRound(GetOffsetY() + OffsetDocY + FHeightBetweenPageY)};
    zoom = ZoomPercent;
  } else {
    zoom = FreePosPage ? PageZoomPercent[i - 1] : ZoomPercent;
    pos = {PagePos[i - 1].X,
           PagePos[i - 1].Y + SRVRound(FPageHeight100Pix * static_cast<double>(zoom) / 100 + FHeightBetweenPageY)};
  }
  if (MaxPageColCount != 1) pos = CalcPagePosition(PageNo, zoom);
  if (FreePosPage && OnGetPagePos) {
    int order = 0;
    const std::size_t n = static_cast<std::size_t>(PageNo - 1);
    const int start = n < Records.size() ? Records[n].StartItemNo : -1;
    const int end = n < Records.size() ? Records[n].EndItemNo : -1;
    OnGetPagePos(PageNo, start, end, pos, zoom, order);
    zoom = std::clamp(zoom, ZoomMin, ZoomMax);
  }
  PagePos[i] = pos;
  PageZoomPercent[i] = zoom;
  FMaxPosPage.X = std::max<int>(FMaxPosPage.X, pos.X + SRVRound(FPageWidth100Pix * static_cast<double>(zoom) / 100));
  FMaxPosPage.Y = std::max<int>(FMaxPosPage.Y,
                                pos.Y + SRVRound(FPageHeight100Pix * static_cast<double>(zoom) / 100) + FBorderHeight);
  return true;
}

void TSRVPages::PlaceAllPages() {
  FMaxPosPage = {0, 0};
  for (int n = 1; n <= FPageCount; ++n) CalculatePagePosition(n, false);
  // While the pages are made in slices, a grid's extent (its scroll range) stays the count the
  // view is laid out for, as a column's does.
  if (FPending && !FreePosPage && MaxPageColCount != 1 && ViewPageCount() > FPageCount) {
    const int columns = FColPageCount;
    const TPoint last = CalcPagePosition(ViewPageCount(), ZoomPercent);
    FColPageCount = columns;
    FMaxPosPage.Y = std::max<int>(
        FMaxPosPage.Y, last.Y + SRVRound(FPageHeight100Pix * static_cast<double>(ZoomPercent) / 100) + FBorderHeight);
  }
}

TRect TSRVPages::GetPageClientRect(int PageNo) const {
  using namespace srvplacement_detail;
  if (PageNo < 1 || PageNo > FPageCount) return EmptyRect();
  const std::size_t i = static_cast<std::size_t>(PageNo - 1);
  if ((FreePosPage || MaxPageColCount != 1) && i < PagePos.size()) {
    const double z = GetZoomPercent(PageNo) / 100.0;
    const int l = SRVRound(PagePos[i].X - OffsetDocX), t = SRVRound(PagePos[i].Y - OffsetDocY);
    return {l, t, l + SRVRound(FPageWidth100Pix * z), t + SRVRound(FPageHeight100Pix * z)};
  }
  const double z = ZoomPercent / 100.0;
  double top;
  int height;
  if (ShowPageBreaks) {
    // One strip: each page is as high as its band.
    auto band = [&](int n) { return Records[static_cast<std::size_t>(n - 1)].Band.Height(); };
    height = SRVRound(
        z * (band(PageNo) + (PageNo == 1 ? FTopMargin100Pix : 0) + (PageNo == FPageCount ? FBottomMargin100Pix : 0)));
    double sum = PageNo > 1 ? FTopMargin100Pix : 0;
    for (int n = 1; n < PageNo; ++n) sum += band(n);
    top = FHeightBetweenPageY + z * sum;
  } else {
    height = GetPageHeightPix();
    top = static_cast<double>(FHeightBetweenPageY) * PageNo + static_cast<double>(PageNo - 1) * height;
  }
  int left = SRVRound(std::max<double>(BoundLeftRight, (ClientWidth() - GetPageWidthPix()) / 2.0) - OffsetDocX);
  if (AlignPageH == 0) {
    if (AutoWidth)
      left = BoundLeftRight;
    else
      left = left <= BoundLeftRight ? left - BoundLeftRight : 0;
  } else if (AlignPageH == 2) {
    const int right = left + GetPageWidthPix();
    if (AutoWidth || ClientWidth() - right > BoundLeftRight) left = ClientWidth() - BoundLeftRight - GetPageWidthPix();
  }
  if (AlignPageV == 0) top -= FHeightBetweenPageY;
  const int t = SRVRound(top - OffsetDocY);
  return {left, t, left + GetPageWidthPix(), t + height};
}

int TSRVPages::GetClosestPageAt(TPoint P) const {
  using namespace srvplacement_detail;
  if (FPageCount <= 0) return CurrentPage;
  if (FreePosPage) {
    for (int n = 1; n <= FPageCount && n <= static_cast<int>(PagePos.size()); ++n) {
      const double z = GetZoomPercent(n) / 100.0;
      const TPoint& pp = PagePos[static_cast<std::size_t>(n - 1)];
      const TRect r{pp.X, pp.Y, pp.X + SRVRound(FPageWidth100Pix * z), pp.Y + SRVRound(FPageHeight100Pix * z)};
      if (InRect(r, P.X, P.Y)) return n;
    }
    return CurrentPage;
  }
  const int cols = std::max(1, PageColCount());
  const int rowHeight = std::max(1, SRVRound(FHeightBetweenPageY + GetPageHeightPix()));
  const int estimate = std::max(1, (P.Y - FBorderHeight) / rowHeight + 1);
  // A point past the pages made so far: the pages down to it are made first.
  EnsurePagesMade(std::min(estimate + 1, INT_MAX / 2) * cols);
  const int lastRow = (FPageCount - 1) / cols + 1;
  const int x = SRVRound(P.X - OffsetDocX), y = SRVRound(P.Y - OffsetDocY);
  // The estimate may be one row off (the column starts 10 pixels down, the grid 30): try it and
  // its neighbours.
  for (int r : {estimate, estimate + 1, estimate - 1}) {
    if (r < 1 || r > lastRow) continue;
    const int f = std::min(FPageCount, (r - 1) * cols + 1);
    int boxLeft = 0;
    for (int c = 0; c < cols && f + c <= FPageCount; ++c) {
      const TRect pr = GetPageClientRect(f + c);
      const bool last = c == cols - 1 || f + c == FPageCount;
      const int boxRight = last ? x + 1 : GetPageClientRect(f + c + 1).Left;
      const int top = r == 1 ? std::min<int>(0, y) : pr.Top;
      if (x >= boxLeft && x < std::max<int>(boxRight, pr.Right) && y >= top && y < pr.Bottom + FHeightBetweenPageY)
        return f + c;
      boxLeft = pr.Right;
    }
  }
  return std::clamp(std::min(FPageCount, (std::min(estimate, lastRow) - 1) * cols + 1), 1, FPageCount);
}

int TSRVPages::GetRVPageNo(TPoint P) const {
  // A point below the pages made so far is on a page still to be made.
  EnsurePagesMadeBelow(P.Y);
  if (FPageCount <= 0) return 0;
  const int n = std::min<int>(FPageCount, static_cast<int>(Records.size()));
  if (n <= 0) return 0;
  // The bands run down the document: the last page whose band starts at P.Y or above.
  auto first = Records.begin(), last = Records.begin() + n;
  auto it = std::upper_bound(first, last, P.Y, [](int y, const TSRVPageRecord& r) { return y < r.Band.Top; });
  if (it == first) return 1;
  int i = static_cast<int>(it - first) - 1;
  // Endnote pages have empty bands: they hold no main-document coordinate.
  while (i > 0 && Records[static_cast<std::size_t>(i)].Band.Bottom <= Records[static_cast<std::size_t>(i)].Band.Top &&
         Records[static_cast<std::size_t>(i)].StartDrawItemNo < 0)
    --i;
  // A page repeating heading rows shows the earlier page's coordinates in its heading band.
  while (i > 0 && Records[static_cast<std::size_t>(i)].TableHeaderHeight > 0 &&
         P.Y < Records[static_cast<std::size_t>(i)].Band.Top + Records[static_cast<std::size_t>(i)].TableHeaderHeight)
    --i;
  return i + 1;
}

TRect TSRVPages::RectRichEx(int PageNo, int OffX, int OffY) const {
  if (PageNo < 1 || PageNo > FPageCount || PageNo > static_cast<int>(Records.size()))
    return srvplacement_detail::EmptyRect();
  TRect r = Records[static_cast<std::size_t>(PageNo - 1)].Band;
  r.Left += OffX;
  r.Right += OffX;
  r.Top += OffY;
  r.Bottom += OffY;
  return r;
}

TRect TSRVPages::RectRich(int PageNo) const { return RectRichEx(PageNo, -MainHPos, -MainVPosPix); }

TRect TSRVPages::ScaleRect(const TRect& R, float RatioX, float RatioY) {
  return {SRVRound(R.Left * static_cast<double>(RatioX)), SRVRound(R.Top * static_cast<double>(RatioY)),
          SRVRound(R.Right * static_cast<double>(RatioX)), SRVRound(R.Bottom * static_cast<double>(RatioY))};
}

TRect TSRVPages::ScaleRectOut(const TRect& R, float RatioX, float RatioY) {
  return {SRVRound(R.Left / static_cast<double>(RatioX)), SRVRound(R.Top / static_cast<double>(RatioY)),
          SRVRound(R.Right / static_cast<double>(RatioX)), SRVRound(R.Bottom / static_cast<double>(RatioY))};
}
