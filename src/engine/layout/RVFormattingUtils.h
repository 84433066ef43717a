// Small helpers shared by the formatting units: rounding for the reference canvas, access to the
// draw lines, the metric cache and the break search in the forms the formatter uses them.
#pragma once

#include <climits>
#include <string_view>

#include "engine/document/DLines.h"
#include "engine/layout/DrawLines.h"
#include "engine/foundation/RVGrIn.h"
#include "engine/foundation/RVUni.h"
#include "engine/layout/RVFontInfoCache.h"
#include "engine/layout/RVLineBreak.h"
#include "engine/layout/RVFormattingState.h"

// Halves to even, as the measuring conventions ask.
inline long long RVDivRoundEven64(long long a, long long b) {
  if (b < 0) {
    a = -a;
    b = -b;
  }
  long long q = a / b, r = a % b;
  if (r < 0) {
    --q;
    r += b;
  }
  const long long twice = 2 * r;
  if (twice > b || (twice == b && (q & 1))) ++q;
  return q;
}
inline int RVDivRoundEven(long long a, long long b) { return static_cast<int>(RVDivRoundEven64(a, b)); }

inline int RVScaleDownFromRef(int Value, bool UseRefCanvas) {
  return UseRefCanvas && RefCanvasScaleFactor > 1 ? RVDivRoundEven(Value, RefCanvasScaleFactor) : Value;
}
// Saturates: a width near the largest Integer stays the largest, not a negative one.
inline int RVScaleUpForRef(int Value, bool UseRefCanvas) {
  if (!UseRefCanvas) return Value;
  const long long scaled = static_cast<long long>(Value) * RefCanvasScaleFactor;
  return static_cast<int>(scaled > INT_MAX ? INT_MAX : scaled < INT_MIN ? INT_MIN : scaled);
}

// Line heights added up in sub-units of a pixel: the whole pixels of Carry (nearest, halves
// down), which leave Carry within half a pixel.
inline int RVTakeWholePixels(int& Carry) {
  const int c = Carry + RVSubUnits / 2 - 1;
  const int whole = c >= 0 ? c / RVSubUnits : -((-c + RVSubUnits - 1) / RVSubUnits);
  Carry -= whole * RVSubUnits;
  return whole;
}

// A vertical length of the style sheet (a paragraph's spacing) in sub-units of a device pixel,
// unrounded: what GetAsDevicePixelsY rounds. In 64 bits: a spacing far past any page (a damaged
// file's) is more sub-units than an int holds.
inline long long RVSubUnitsY(const TRVStyle* st, TRVStyleLength Value, const TRVScreenAndDevice* PSaD) {
  if (Value == 0) return 0;
  long long num = static_cast<long long>(Value) * RVSubUnits, den = 1;
  if (st->Units == rvstuPixels) {
    if (PSaD && PSaD->ppiyScreen > 0) num *= PSaD->ppiyDevice, den = PSaD->ppiyScreen;
  } else {
    num *= PSaD ? PSaD->ppiyDevice : GetScreenPixelsPerInch();
    den = 1440;
  }
  return RVDivRoundEven64(num, den);
}

// What a spacing of whole device pixels (its rounding) leaves over in sub-units: within a pixel.
inline int RVSubUnitsLeftY(const TRVStyle* st, TRVStyleLength Value, const TRVScreenAndDevice* PSaD, int whole) {
  return static_cast<int>(RVSubUnitsY(st, Value, PSaD) - static_cast<long long>(whole) * RVSubUnits);
}

// Paragraph spacing below the last line: its whole device pixels (as GetAsDevicePixelsY gives
// them) go to PendingGap, the rest to the carry.
inline void RVAddSpacingY(const TRVStyle* st, TRVStyleLength Value, const TRVScreenAndDevice* PSaD,
                          TRVFormattingState& S) {
  const int whole = st->GetAsDevicePixelsY(Value, PSaD);
  S.PendingGap += whole;
  S.Carry += RVSubUnitsLeftY(st, Value, PSaD, whole);
}

inline bool RVIsHighSurrogate(WideChar c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool RVIsLowSurrogate(WideChar c) { return c >= 0xDC00 && c <= 0xDFFF; }

// What displaying a text item's own text needs to know of it, looked through eight code units at
// a time: whether it holds a non-breaking hyphen or (Shy set) a soft hyphen, which the display
// text replaces, whether it holds a character of the Hebrew to Arabic blocks, and whether it
// holds one of the characters measured as nothing unless special characters are shown (soft
// hyphen, zero-width space, word joiner).
struct TRVDisplayTextScan {
  bool Special = false, Rtl = false, Invisible = false;
};
TRVDisplayTextScan RVScanForDisplayText(std::u16string_view s, bool Shy);

// The metric-cache entry of a text style.
inline TRVFontInfoCacheItem* RVCacheItem(TRVFontInfoCache* Cache, int StyleNo) { return Cache->GetItems(StyleNo); }

// The last character (0-based) that stays on the line when a line may end at or before Index;
// -1 when there is no break opportunity.
inline int RVFindBreakBefore(const WideChar* Text, int Length, int Index, bool SpaceEnds, bool SkipSpaces) {
  return FindBreakBefore(std::u16string_view(Text, static_cast<std::size_t>(Length)), Index, SpaceEnds, SkipSpaces);
}

// Narrows a line at Y around the floating boxes of F (see TRVFloatingDrawItems::AdjustLineSize).
inline void RVAdjustLineSize(TRVFloatingDrawItems* F, int MinLeftIndent, int MinWidth, int MaxRightSide, int& Y,
                             int& LeftIndent, int& LineWidth, bool AllowDelete, bool ClearLeft, bool ClearRight,
                             TRVFloatingDrawItems* ClearIgnore) {
  F->AdjustLineSize(MinLeftIndent, MinWidth, ClearIgnore, ClearRight, ClearLeft, AllowDelete, LineWidth, LeftIndent,
                    Y, MaxRightSide);
}
