// Rectangle arithmetic of page painting.
#pragma once

#include <algorithm>

#include "platform/base/Types.h"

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
