// Zoom and page geometry of the page-layout editor: margins per page (mirrored on even pages),
// zoom per page in free placement, and the grid of pages.
#include <algorithm>
#include <cmath>

#include "pagelayout/SRVPages.h"

int SRVRound(double Value) { return static_cast<int>(std::nearbyint(Value)); }

float TSRVPages::GetZoomPercent(int PageNo) const {
  if (FreePosPage && PageNo >= 1 && PageNo <= FPageCount && PageNo <= static_cast<int>(PageZoomPercent.size()))
    return PageZoomPercent[static_cast<std::size_t>(PageNo - 1)];
  return ZoomPercent;
}

int TSRVPages::GetLeftMargin100Pix(int PageNo) const {
  return MirrorMargins && PageNo % 2 == 0 ? FRightMargin100Pix : FLeftMargin100Pix;
}

int TSRVPages::GetRightMargin100Pix(int PageNo) const {
  return MirrorMargins && PageNo % 2 == 0 ? FLeftMargin100Pix : FRightMargin100Pix;
}

int TSRVPages::GetLeftMarginPix(int PageNo) const {
  return SRVRound(GetLeftMargin100Pix(PageNo) * static_cast<double>(GetZoomPercent(PageNo)) / 100);
}

int TSRVPages::GetRightMarginPix(int PageNo) const {
  return SRVRound(GetRightMargin100Pix(PageNo) * static_cast<double>(GetZoomPercent(PageNo)) / 100);
}

int TSRVPages::GetPageWidthPix() const { return SRVRound(FPageWidth100Pix * static_cast<double>(ZoomPercent) / 100); }
int TSRVPages::GetPageHeightPix() const { return SRVRound(FPageHeight100Pix * static_cast<double>(ZoomPercent) / 100); }
int TSRVPages::GetTopMarginPix() const { return SRVRound(FTopMargin100Pix * static_cast<double>(ZoomPercent) / 100); }
int TSRVPages::GetBottomMarginPix() const {
  return SRVRound(FBottomMargin100Pix * static_cast<double>(ZoomPercent) / 100);
}

double TSRVPages::GetOffsetX() const {
  return std::max<double>(BoundLeftRight, (ClientWidth() - GetPageWidthPix()) / 2.0) - OffsetDocX;
}

double TSRVPages::GetOffsetY() const {
  return std::max<double>(0, (ClientHeight() - GetPageHeightPix()) / 2.0) - OffsetDocY;
}

int TSRVPages::PageRowCount() const {
  if (MaxPageColCount == 1) return FPageCount;
  return (FPageCount - 1) / std::max(1, FColPageCount) + 1;
}

TPoint TSRVPages::CalcPagePosition(int PageNo, float Zoom) {
  const int w = SRVRound(FPageWidth100Pix * static_cast<double>(Zoom) / 100);
  const int h = SRVRound(FPageHeight100Pix * static_cast<double>(Zoom) / 100);
  int cols = std::max(1, (ClientWidth() - 2 * FBorderWidth - FWidthBetweenPage) / (w + FWidthBetweenPage));
  if (MaxPageColCount > 0) cols = std::min(cols, MaxPageColCount);
  FColPageCount = cols;
  const int f = std::max(BoundLeftRight, ClientWidth() - cols * (w + FWidthBetweenPage) - FBorderWidth);
  return {((PageNo - 1) % cols) * (w + FWidthBetweenPage) + f / 2 + FBorderWidth,
          ((PageNo - 1) / cols) * (h + FHeightBetweenPageY) + FBorderHeight};
}
