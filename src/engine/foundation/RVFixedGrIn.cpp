/*
 * Replaces text measuring by arithmetic on one constant width. Advances builds the width of each
 * code unit, and the extent, caret, spacing and drawing methods sum that vector, adjust it or hand
 * it to ExtTextOutW. Measured and drawn positions therefore agree as long as both sides treat
 * invisible characters alike: TextSizeBasic and TextOut give them their full width, while the
 * others follow IgnoreSpecialChars or the stored data.
 */
#include "engine/foundation/RVFixedGrIn.h"

#include <algorithm>

TRVFixedGraphicInterface::TRVFixedGraphicInterface(int CharWidth, int Ascent, int Descent)
    : FCharWidth(CharWidth), FAscent(Ascent), FDescent(Descent) {}

std::vector<int> TRVFixedGraphicInterface::Advances(TCanvas* Canvas, const WideChar* Str,
                                                    int Length, bool IgnoreSpecialChars) {
  const int extra = Canvas ? GetTextCharacterExtra(Canvas) : 0;
  // A negative Length gives an empty vector. With width 10 and an extra of 2, three units give 12,
  // 12, 12, and an invisible one in the middle makes it 12, 0, 12 when IgnoreSpecialChars is
  // false.
  std::vector<int> dx(std::max(Length, 0), FCharWidth + extra);
  if (!IgnoreSpecialChars)
    for (int i = 0; i < Length; ++i)
      if (IsInvisibleSpecialChar(Str[i])) dx[i] = 0;
  return dx;
}

TSize TRVFixedGraphicInterface::TextSizeBasic(TCanvas* Canvas, const WideChar* Str, int Length,
                                              bool) {
  int w = 0;
  for (int d : Advances(Canvas, Str, Length, true)) w += d;
  return TSize(w, FAscent + FDescent);
}

bool TRVFixedGraphicInterface::GetLineMetrics(TCanvas*, double& Ascent, double& Descent, double& LineGap) {
  Ascent = FAscent;
  Descent = FDescent;
  LineGap = 0;
  return true;
}

// AllocOutlineTextMetrics takes this 0 as a size too small for the structure and gives null.
UINT TRVFixedGraphicInterface::GetOutlineTextMetrics(TCanvas*, UINT, OUTLINETEXTMETRICW*) {
  return 0;  // no outline metrics: callers take the plain metrics
}

bool TRVFixedGraphicInterface::GetTextMetrics(TCanvas*, TEXTMETRICW& TM) {
  // Clearing first leaves the fields not set below, such as the leadings, at 0.
  TM = TEXTMETRICW{};
  TM.tmHeight = FAscent + FDescent;
  TM.tmAscent = FAscent;
  TM.tmDescent = FDescent;
  TM.tmAveCharWidth = FCharWidth;
  TM.tmMaxCharWidth = FCharWidth;
  TM.tmWeight = FW_NORMAL;
  TM.tmDigitizedAspectX = 96;
  TM.tmDigitizedAspectY = 96;
  TM.tmFirstChar = 0x20;
  TM.tmLastChar = 0xFFFD;
  TM.tmDefaultChar = u'?';
  TM.tmBreakChar = u' ';
  TM.tmCharSet = DEFAULT_CHARSET;
  return true;
}

bool TRVFixedGraphicInterface::FontHasLigationGlyphs(TCanvas*) { return false; }

void TRVFixedGraphicInterface::GetTextExtentExPoint(TCanvas* Canvas, const WideChar* Str,
                                                    int Length, int MaxExtent, bool,
                                                    bool IgnoreSpecialChars, int* PCoords,
                                                    int& Fit, TSize& Size) {
  // PCoords receives a position for all Length units, also those beyond MaxExtent, so it needs
  // room for Length entries. With width 10, four units and MaxExtent 25 it holds 10, 20, 30, 40,
  // and Fit is 2.
  std::vector<int> dx = Advances(Canvas, Str, Length, IgnoreSpecialChars);
  Fit = 0;
  int x = 0;
  bool fits = true;
  for (int i = 0; i < Length; ++i) {
    x += dx[i];
    if (PCoords) PCoords[i] = x;
    // Once a unit overruns, fits stays false, so Fit remains the length of a prefix even if a
    // negative character extra moves x back later.
    if (fits && x <= MaxExtent)
      Fit = i + 1;
    else
      fits = false;
  }
  // Size covers the Fit units alone, 20 in the example above, not the whole string.
  int w = 0;
  for (int i = 0; i < Fit; ++i) w += dx[i];
  Size = TSize(w, FAscent + FDescent);
}

std::unique_ptr<TCustomRVGlyphDXData> TRVFixedGraphicInterface::GetGlyphDX(
    TCanvas* Canvas, const WideChar* Str, int Length, int SpaceCount, int ExtraSpaceWidth, bool,
    bool IgnoreSpecialChars, bool, bool NeedCoords, int LeftNoExpIndex, int RightNoExpIndex) {
  auto data = std::make_unique<TRVWinGlyphDXData>();
  // Spacing is added to these widths in place before any coordinates are filled, and TextOutWithDX
  // later draws with the same PDX.
  data->PDX = Advances(Canvas, Str, Length, IgnoreSpecialChars);
  ApplySpacingToDX(Str, Length, data->PDX.data(), SpaceCount, ExtraSpaceWidth, LeftNoExpIndex,
                   RightNoExpIndex, nullptr);
  if (NeedCoords) data->FillCoordsLTR2(Length);
  return data;
}

void TRVFixedGraphicInterface::TextOutWithDX(TCanvas* Canvas, int X, int Y, const WideChar* Str,
                                             int Length, bool, TCustomRVGlyphDXData* Data) {
  // A negative Length would turn into a huge count in the cast to UINT.
  if (Length <= 0) return;
  std::vector<int> dx;
  // ExtTextOutW reads Length widths, so a shorter stored array cannot be used and plain advances
  // take its place.
  if (Data && static_cast<int>(Data->PDX.size()) >= Length)
    dx.assign(Data->PDX.begin(), Data->PDX.begin() + Length);
  else
    dx = Advances(Canvas, Str, Length, false);
  // The advances already contain the character extra, so this object has to live until the text is
  // out, or the extra could count twice.
  TRVCharExtraOff off(*this, Canvas);
  ::ExtTextOutW(Canvas->GetHandle(), X, Y, 0, nullptr, Str, static_cast<UINT>(Length), dx.data());
}

void TRVFixedGraphicInterface::TextOut(TCanvas* Canvas, int X, int Y, const WideChar* Str,
                                       int Length, bool) {
  if (Length <= 0) return;
  std::vector<int> dx = Advances(Canvas, Str, Length, true);
  TRVCharExtraOff off(*this, Canvas);
  ::ExtTextOutW(Canvas->GetHandle(), X, Y, 0, nullptr, Str, static_cast<UINT>(Length), dx.data());
}

int TRVFixedGraphicInterface::GetExpandableCharCount(TCanvas* Canvas, const WideChar* Str,
                                                     int Length, bool, bool IgnoreSpecialChars) {
  std::vector<int> dx = Advances(Canvas, Str, Length, IgnoreSpecialChars);
  std::vector<bool> starts = CharStarts(Str, Length);
  int n = 0;
  // A character counts once, at its first code unit, and not at all when that unit has no width.
  for (int i = 0; i < Length; ++i)
    if (starts[i] && dx[i] != 0) ++n;
  return n;
}

void TRVFixedGraphicInterface::GetOutermostNonExpandableCharacters(
    TCanvas* Canvas, const WideChar* Str, int Length, bool, bool IgnoreSpecialChars, bool,
    bool Right, int& LeftIndex, int& RightIndex) {
  // LeftIndex stays -1 in every case, and so does RightIndex unless Right is set.
  LeftIndex = -1;
  RightIndex = -1;
  if (Length <= 0 || !Right) return;
  std::vector<int> dx = Advances(Canvas, Str, Length, IgnoreSpecialChars);
  std::vector<bool> starts = CharStarts(Str, Length);
  // The last unit is the fallback when no character has a width. Otherwise the walk finds the last
  // visible one: index 3 for five single-unit characters whose last is invisible.
  RightIndex = Length - 1;
  for (int i = Length - 1; i >= 0; --i)
    if (starts[i] && dx[i] != 0) {
      RightIndex = i;
      break;
    }
}

bool TRVFixedGraphicInterface::GetCaretPositions(TCanvas* Canvas, const WideChar* Str,
                                                 int Length, int SpaceCount, int ExtraSpaceWidth,
                                                 bool, bool IgnoreSpecialChars, int* PCP,
                                                 int LeftNoExpIndex, int RightNoExpIndex) {
  if (!PCP) return false;
  std::vector<int> dx = Advances(Canvas, Str, Length, IgnoreSpecialChars);
  std::vector<int> l(std::max(Length, 0)), r(std::max(Length, 0));
  // PCP needs Length + 1 entries, one caret position before each unit and one after the last.
  // Three units of width 10 give 0, 10, 20, 30, with left edges 0, 10, 20 and right edges 10, 20,
  // 30, before spacing is applied to all three arrays.
  PCP[0] = 0;
  int x = 0;
  for (int i = 0; i < Length; ++i) {
    l[i] = x;
    x += dx[i];
    r[i] = x;
    PCP[i + 1] = x;
  }
  ApplySpacingToCoords(Str, Length, l.data(), r.data(), PCP, SpaceCount, ExtraSpaceWidth,
                       LeftNoExpIndex, RightNoExpIndex);
  return true;
}

bool TRVFixedGraphicInterface::DoesTextOutSupportSpacing(int, bool) { return true; }
