// Rectangle arithmetic of page painting, and the canvas state kept around a part drawn clipped.
#pragma once

#include <algorithm>

#include "platform/base/Types.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/Graphics.h"

// The common part of A and B in R; false (and R empty) when they do not meet.
inline bool SRVIntersectRect(TRect& R, const TRect& A, const TRect& B) {
  R = TRect(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom));
  if (R.IsEmpty()) {
    R = TRect(0, 0, 0, 0);
    return false;
  }
  return true;
}

inline TRect SRVMovedRect(const TRect& R, int DX, int DY) {
  return TRect(R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY);
}

// The canvas's state (clip, objects, mapping) as it was, however the drawing ends.
struct TSRVCanvasKeeper {
  HDC DC;
  int Saved;
  explicit TSRVCanvasKeeper(TCanvas* Canvas) : DC(Canvas->GetHandle()), Saved(SaveDC(DC)) {}
  ~TSRVCanvasKeeper() {
    if (Saved) RestoreDC(DC, Saved);
  }
  TSRVCanvasKeeper(const TSRVCanvasKeeper&) = delete;
  TSRVCanvasKeeper& operator=(const TSRVCanvasKeeper&) = delete;
};
