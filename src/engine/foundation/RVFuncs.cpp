/*
 * Converts lengths, colours, numbers, text and URLs for the rest of the engine, and does drawing
 * that needs several device steps. Lengths pass through UnitsPerInchOf, with inches as the common
 * measure, and RoundToInt brings them into the range of int. Screen and device pixels are
 * converted with a TRVScreenAndDevice, which InitScreenAndDevice has to fill first. The drawing
 * routines work on the caller's canvas through TRVGraphicInterface or direct GDI calls. The state
 * shared by the conversions is the resolution override.
 */
#include "engine/foundation/RVFuncs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVHtmlFuncs.h"
#include "engine/foundation/RVOOXMLFuncs.h"
#include "engine/foundation/RVGrIn.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/GraphUtil.h"
#include "platform/ui/Input.h"
#include "platform/ui/PrinterCaps.h"

// 0 leaves the platform's resolution in force; a positive value replaces it in
// GetScreenPixelsPerInch and for rvuPixels in UnitsPerInchOf.
int ScreenPixelsPerInchOverride = 0;

namespace {
// Halves to even, kept inside the range of int; values that are no number give 0.
int RoundToInt(long double v) {
  // Infinities give 0 as well, not a limit. The clamp has to come before the cast, because
  // converting a value outside int is undefined.
  if (!std::isfinite(v)) return 0;
  v = std::clamp<long double>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  return static_cast<int>(Round(v));
}
}  // namespace

// ---- units and resolutions --------------------------------------------------------------------

double UnitsPerInchOf(TRVUnits Units) {
  switch (Units) {
    case rvuInches: return 1.0;
    case rvuCentimeters: return 2.54;
    case rvuMillimeters: return 25.4;
    case rvuPicas: return 6.0;
    case rvuPoints: return 72.0;
    case rvuPixels:
      return ScreenPixelsPerInchOverride != 0 ? ScreenPixelsPerInchOverride : GetScreenPixelsPerInch();
  }
  // A value outside the enumeration counts as inches, which keeps the divisors in the conversions
  // below from being 0.
  return 1.0;
}

int UnitsValueToTwips(TRVUnits Units, double Value) {
  // An inch has 1440 twips, so 2.54 centimetres give 1440 and one point gives 20.
  return RoundToInt(static_cast<long double>(Value) * 1440 / UnitsPerInchOf(Units));
}

double TwipsToUnitsValue(int Twips, TRVUnits Units) { return UnitsPerInchOf(Units) * Twips / 1440.0; }

double ConvertUnitsValue(TRVUnits FromUnits, TRVUnits ToUnits, double Value) {
  // Goes through inches: 36 points to millimetres is 36 * 25.4 / 72 = 12.7.
  return Value * UnitsPerInchOf(ToUnits) / UnitsPerInchOf(FromUnits);
}

int UnitsValueToPixels(TRVUnits Units, int PixelsPerInch, double Value) {
  // 36 points at 96 pixels per inch give 36 * 96 / 72 = 48.
  return RoundToInt(static_cast<long double>(Value) * PixelsPerInch / UnitsPerInchOf(Units));
}

int GetScreenPixelsPerInch() {
  if (ScreenPixelsPerInchOverride > 0) return ScreenPixelsPerInchOverride;
  // Asked for every length a writer converts: the platform knows it without a context.
  const int ppi = GetScreenLogPixels();
  // A platform that reports no resolution must not yield 0 here, since the result is used as a
  // divisor.
  return ppi > 0 ? ppi : 96;
}

void InitScreenAndDevice(TRVScreenAndDevice& SaD, TCanvas* Canvas, TRVGraphicInterface* GraphicInterface) {
  SaD.ppixDevice = GraphicInterface->GetDeviceCaps(Canvas, LOGPIXELSX);
  SaD.ppiyDevice = GraphicInterface->GetDeviceCaps(Canvas, LOGPIXELSY);
  // The screen canvas is released on both paths. If a query throws, SaD already holds the device
  // values while the screen values may be unset.
  TCanvas* screen = GraphicInterface->CreateScreenCanvas();
  try {
    SaD.ppixScreen = GraphicInterface->GetDeviceCaps(screen, LOGPIXELSX);
    SaD.ppiyScreen = GraphicInterface->GetDeviceCaps(screen, LOGPIXELSY);
  } catch (...) {
    GraphicInterface->DestroyScreenCanvas(screen);
    throw;
  }
  GraphicInterface->DestroyScreenCanvas(screen);
}

// The resolutions of SaD are divisors, so none may be 0. From 96 to 600 pixels per inch, 8 becomes
// 8 * 600 / 96 = 50.
int ScreenToDeviceX(int N, const TRVScreenAndDevice& SaD) { return MulDiv(N, SaD.ppixDevice, SaD.ppixScreen); }
int ScreenToDeviceY(int N, const TRVScreenAndDevice& SaD) { return MulDiv(N, SaD.ppiyDevice, SaD.ppiyScreen); }
int DeviceToScreenX(int N, const TRVScreenAndDevice& SaD) { return MulDiv(N, SaD.ppixScreen, SaD.ppixDevice); }
int DeviceToScreenY(int N, const TRVScreenAndDevice& SaD) { return MulDiv(N, SaD.ppiyScreen, SaD.ppiyDevice); }

// Each edge is converted by itself, so rectangles that share an edge still share it afterwards,
// though a width may differ by a pixel from the converted width.
void DeviceToScreenRect(TRect& Rect, const TRVScreenAndDevice& SaD) {
  Rect.Left = DeviceToScreenX(Rect.Left, SaD);
  Rect.Right = DeviceToScreenX(Rect.Right, SaD);
  Rect.Top = DeviceToScreenY(Rect.Top, SaD);
  Rect.Bottom = DeviceToScreenY(Rect.Bottom, SaD);
}

// ---- colours ----------------------------------------------------------------------------------


TColor RVColorToRGB(TColor Color) {
  // A system colour has all the bits of clSystemColor set and carries its index for GetSysColor in
  // the low byte.
  if ((Color & clSystemColor) == clSystemColor) return static_cast<TColor>(GetSysColor(Color & 0xFF));
  return Color;
}

int ColorLuminance(TColor Color) {
  const COLORREF c = static_cast<COLORREF>(RVColorToRGB(Color));
  // The weights add up to 1, so white gives 255; pure green gives 0.59 * 255 = 150.45, rounded to
  // 150.
  return static_cast<int>(Round(0.3L * GetRValue(c) + 0.59L * GetGValue(c) + 0.11L * GetBValue(c)));
}

TColor ColorToGrayscale(TColor Color) {
  if (Color == clNone) return clNone;
  const int l = std::min(ColorLuminance(Color), 255);
  // The multiplication repeats the level in all three channels: 150, or 0x96, becomes 0x969696.
  // The limit of 255 keeps one channel from carrying into the next.
  return static_cast<TColor>(l * 0x010101);
}

TColor ScaleColorLuminance(TColor Color, double Factor) {
  WORD h = 0, l = 0, s = 0;
  ColorRGBToHLS(static_cast<COLORREF>(RVColorToRGB(Color)), h, l, s);
  // Hue and saturation stay as they are. The clamp keeps the scaled luminance from wrapping round
  // in the cast to WORD; a negative factor ends at 0.
  const WORD nl = static_cast<WORD>(std::clamp(RoundToInt(static_cast<long double>(l) * Factor), 0, 0xFFFF));
  return static_cast<TColor>(ColorHLSToRGB(h, nl, s));
}

// No style engine of the class library is active here, so colours stay as they are.
TColor GetStyledColor(TColor Color) { return Color; }

TColor SystemColorToPrinterColor(TColor Color) {
  // Maps the listed screen colours to fixed ones, so that the output does not change with the
  // desktop's colours. Ordinary RGB values pass through.
  switch (Color) {
    case clScrollBar:
    case clBtnFace: return clSilver;
    case clWindow:
    case clBtnHighlight: return clWhite;
    case clWindowText: return clBlack;
    case clBtnShadow: return clGray;
    default: return Color;
  }
}

TColor ApplyColorMode(TColor Color, TRVColorMode ColorMode) {
  if (Color == clNone) return clNone;
  switch (ColorMode) {
    case rvcmColor: return Color;
    case rvcmVCLThemeColor: return GetStyledColor(Color);
    case rvcmPrinterColor: return SystemColorToPrinterColor(Color);
    // The printer mapping comes first; otherwise the gray level would be taken from the current
    // desktop colours.
    case rvcmGrayScale: return ColorToGrayscale(SystemColorToPrinterColor(Color));
    case rvcmBlackAndWhite:
    // Nothing but exact white stays white: a near white such as 0xFEFEFE turns black.
    case rvcmBlackOnWhite: return Color == 0xFFFFFF ? clWhite : clBlack;
  }
  return Color;
}

TColor ApplyBackColorMode(TColor Color, TRVColorMode ColorMode) {
  if (Color == clNone) return clNone;
  // Both monochrome modes force a white background, because ApplyColorMode turns almost every text
  // colour black and a dark background would hide it.
  if (ColorMode == rvcmBlackAndWhite || ColorMode == rvcmBlackOnWhite) return clWhite;
  return ApplyColorMode(Color, ColorMode);
}

BYTE OpacityToAlpha(int Opacity) {
  // Opacity counts up to 100000 for fully opaque. The two early returns also keep the result
  // within a byte; 20000 gives 20000 * 255 / 100000 = 51.
  if (Opacity <= 0) return 0;
  if (Opacity >= 100000) return 255;
  return static_cast<BYTE>(Round(static_cast<long double>(Opacity) * 255 / 100000));
}

// ---- numbering and text ---------------------------------------------------------------------

TRVUnicodeString IntToRoman(int N) {
  if (N <= 0) return u"?";
  // The order must stay descending, with the subtractive pairs in their places, because each value
  // is taken as often as it fits. 1994 gives M, CM, XC, IV; 4000 gives "MMMM".
  static const struct { int Value; const char16_t* Numeral; } Table[13] = {
      {1000, u"M"}, {900, u"CM"}, {500, u"D"}, {400, u"CD"}, {100, u"C"}, {90, u"XC"}, {50, u"L"},
      {40, u"XL"}, {10, u"X"},    {9, u"IX"},  {5, u"V"},   {4, u"IV"},  {1, u"I"}};
  TRVUnicodeString r;
  for (const auto& p : Table)
    while (N >= p.Value) {
      r += p.Numeral;
      N -= p.Value;
    }
  return r;
}

TRVUnicodeString IntToLetters(int N) {
  if (N <= 0) return u"?";
  TRVUnicodeString r;
  while (N > 0) {
    // The letters have no zero digit, hence N - 1 in both steps. For 28, 27 % 26 = 1 gives "B" and
    // 27 / 26 = 1 leaves "A" to go in front: "AB". 26 gives "Z" and ends.
    r.insert(r.begin(), static_cast<char16_t>(u'A' + (N - 1) % 26));
    N = (N - 1) / 26;
  }
  return r;
}

// Two thirds of the size, rounded: 12 gives 8 and 10 gives 7.
int SubSuperScriptSize(int Size) { return RoundToInt(Size * 2 / 3.0L); }

int LineWidthForFontSize(int Size) {
  // The sign is dropped; the wider type is needed because the smallest int has no positive
  // counterpart. Sizes to 22 give 1, 23 to 37 give 2, 38 gives 3, and so on in steps of 15.
  const long long a = std::llabs(static_cast<long long>(Size));
  return a <= 22 ? 1 : static_cast<int>((a - 23) / 15 + 2);
}

TRVUnicodeString ReplaceTabsWithSpaces(const TRVUnicodeString& Text, int N) {
  // Each tab becomes exactly N spaces whatever its column; N of 0 or less removes the tabs.
  const TRVUnicodeString spaces(static_cast<std::size_t>(std::max(N, 0)), u' ');
  TRVUnicodeString r;
  r.reserve(Text.size());
  for (char16_t c : Text) {
    if (c == u'\t')
      r += spaces;
    else
      r += c;
  }
  return r;
}

// Each replacement is one for one, so the length and all positions stay the same. Carriage returns
// and line feeds are replaced too; tabs stay.
TRVUnicodeString ReplaceControlChars(const TRVUnicodeString& Text) {
  TRVUnicodeString r = Text;
  for (char16_t& c : r)
    if ((c < 32 && c != u'\t') || c == 0xFFFE || c == 0xFFFF) c = u'?';
  return r;
}

TRVAnsiString ReplaceControlCharsAnsi(const TRVAnsiString& Text) {
  TRVAnsiString r = Text;
  // Where char is signed, bytes from 0x80 up are negative; without the cast they would count as
  // below 32 and be lost.
  for (char& c : r)
    if (static_cast<unsigned char>(c) < 32 && c != '\t') c = '?';
  return r;
}

TRVUnicodeString EscapeXmlText(const TRVUnicodeString& Text) { return OOXMLEscapeUnicodeText(Text); }

TRVUnicodeString MakeHintAttribute(TRVSaveFormat Format, const TRVUnicodeString& Hint) {
  // Without a hint there is no attribute at all, not one with an empty value.
  if (Hint.empty()) return Hint;
  switch (Format) {
    case rvsfHTML: return u"title=\"" + HTMLEscapeUnicodeText(Hint) + u"\"";
    case rvsfRTF: {
      TRVUnicodeString h = Hint;
      // The argument ends at the next double quote, so quotes within the hint become apostrophes.
      std::replace(h.begin(), h.end(), u'"', u'\'');
      return u"\\o \"" + h + u"\"";
    }
    case rvsfDocX:
      // The same hint is written as a field switch or as an XML attribute. Both forms end up in
      // XML, so the text is escaped either way.
      return (DocXHyperlinksAsFields ? u"\\o \"" : u"w:tooltip=\"") + OOXMLEscapeUnicodeText(Hint) + u"\"";
    default: return Hint;
  }
}

namespace {
// A separator is written only between two non-empty parts, so a list can be built in a loop
// without a stray one at either end: "" plus "a" gives "a", and "b" then gives "a, b" for the
// separator ", ".
template <typename Str>
void AppendSeparated(Str& S, const Str& Text, const Str& Separator) {
  if (S.empty())
    S = Text;
  else if (!Text.empty())
    S += Separator + Text;
}
}  // namespace

void AppendWithSeparator(TRVUnicodeString& S, const TRVUnicodeString& Text, const TRVUnicodeString& Separator) {
  AppendSeparated(S, Text, Separator);
}

void AppendWithSeparatorAnsi(TRVAnsiString& S, const TRVAnsiString& Text, const TRVAnsiString& Separator) {
  AppendSeparated(S, Text, Separator);
}

void AppendWithSpace(TRVUnicodeString& S, const TRVUnicodeString& Text) { AppendWithSeparator(S, Text, u" "); }
void AppendWithSpaceAnsi(TRVAnsiString& S, const TRVAnsiString& Text) { AppendWithSeparatorAnsi(S, Text, " "); }

TRVUnicodeString ReplaceCharsInSet(const TRVUnicodeString& S, TRVUnicodeChar Ch, const TRVCharSet& CharSet) {
  TRVUnicodeString r = S;
  // The test against 128 has to come before the cast, which would otherwise turn U+0141 into 0x41,
  // the letter "A".
  for (char16_t& c : r)
    if (c < 128 && CharSet.Contains(static_cast<unsigned char>(c))) c = Ch;
  return r;
}

// Windows lists the vertical variant of a font under its name with "@" in front. An empty name
// gives false too.
bool IsNotVerticalFontName(const TRVUnicodeString& Name) { return !Name.empty() && Name[0] != u'@'; }

// ---- URLs ---------------------------------------------------------------------------------------

namespace {
// The byte of "%XX" at Text[j], or -1 when no escape stands there.
int EscapedByte(const TRVUnicodeString& Text, std::size_t j) {
  // Reads two units past j, so the caller must have checked that j + 2 is inside the text. Units
  // of 0x80 and above are rejected before the cast to char, which could turn them into hexadecimal
  // digits.
  if (Text[j] != u'%' || Text[j + 1] >= 0x80 || Text[j + 2] >= 0x80) return -1;
  const TRVRawByteString b =
      HexToAnsi({static_cast<char>(Text[j + 1]), static_cast<char>(Text[j + 2])});
  return b.size() == 1 ? static_cast<unsigned char>(b[0]) : -1;
}

// Writes the characters of Which (all ASCII) as "%XX".
TRVUnicodeString EscapeUrlChars(const TRVUnicodeString& Text, std::u16string_view Which) {
  TRVUnicodeString r;
  r.reserve(Text.size());
  for (char16_t c : Text) {
    if (Which.find(c) == std::u16string_view::npos) {
      r += c;
      continue;
    }
    // The cast loses nothing as long as Which holds ASCII characters. Each character is looked at
    // once, so the "%" of a new escape is not escaped again.
    const TRVRawByteString hex = AnsiToHex(TRVRawByteString(1, static_cast<char>(c)));
    r += u'%';
    r.append(hex.begin(), hex.end());
  }
  return r;
}
}  // namespace

// The walk stops where fewer than three code units are left, counted in the text as it is being
// decoded; since decoding only shrinks what lies behind the walk, that is the same as counting
// in the original text, which lets one pass build the result.
TRVUnicodeString DecodeUrlText(const TRVUnicodeString& Text, bool AllowCRLF) {
  const std::size_t n = Text.size();
  if (n <= 2) return Text;
  TRVUnicodeString r;
  r.reserve(n);
  std::string run;  // decoded bytes of the escapes just passed
  // Neighbouring escapes are decoded together, because one character may take several bytes in
  // UTF-8: "%C3%A9" is a single letter, and its bytes mean nothing one by one.
  auto flush = [&] {
    if (run.empty()) return;
    r += Utf8ToUnicode(run);
    run.clear();
  };
  std::size_t j = 0;
  while (j + 2 < n) {
    const int escaped = EscapedByte(Text, j);
    if (escaped >= 0) {
      const char b = static_cast<char>(escaped);
      // Without AllowCRLF an escaped line break stays as text: the "%" is copied here and its two
      // digits follow as ordinary characters, so "a%0Ab" comes out unchanged.
      if (AllowCRLF || (b != '\r' && b != '\n')) {
        run += b;
        j += 3;
        continue;
      }
      flush();
      r += Text[j];
    } else {
      // Bytes collected so far have to go out before this character, or the order would change.
      flush();
      r += Text[j] == u'+' ? u' ' : Text[j];
    }
    ++j;
  }
  flush();
  // At most two code units are left, too few for an escape. They are copied as they stand, a "+"
  // among them.
  r.append(Text, j, TRVUnicodeString::npos);
  return r;
}

// "%" and "+" are escaped too, since DecodeUrlText gives both a meaning of their own: "a+b"
// becomes "a%2Bb".
TRVUnicodeString EncodeUrlText(const TRVUnicodeString& Text) { return EscapeUrlChars(Text, u"\n\r \"%+"); }

// Leaves "%" alone, so a URL that already contains escapes is not encoded twice.
TRVUnicodeString EncodeUrlSpaces(const TRVUnicodeString& Text) { return EscapeUrlChars(Text, u"\n\r "); }

// Paths here are absolute with "/" separators, so the slashes after "file:" collapse into the
// root and backslashes become slashes.
TRVUnicodeString FileUrlToPath(const TRVUnicodeString& Text) {
  if (Text.size() < 5 || !SameTextAscii(std::u16string_view(Text).substr(0, 5), u"file:")) return Text;
  std::size_t p = 5;
  while (p < Text.size() && (Text[p] == u'/' || Text[p] == u'\\')) ++p;
  TRVUnicodeString r(1, u'/');
  r.append(Text, p, TRVUnicodeString::npos);
  std::replace(r.begin(), r.end(), u'\\', u'/');
  return r;
}

// ---- geometry -------------------------------------------------------------------------------

bool PointInBounds(int X, int Y, int Left, int Top, int Width, int Height) {
  // The right and bottom edges lie outside, so a point on the border of two adjoining areas
  // belongs to one of them. A size of 0 or less contains no point.
  return Left <= X && X < Left + Width && Top <= Y && Y < Top + Height;
}

void SetRectSizeFromSide(TRect& Rect, TRVSide Side, int Size, bool Centered) {
  // When centred, Side selects no more than the axis: 10 to 50 with Size 20 becomes 20 to 40 for
  // left and right alike.
  if (Centered) {
    switch (Side) {
      case rvsdTop:
      case rvsdBottom:
        Rect.Top = (Rect.Top + Rect.Bottom - Size) / 2;
        Rect.Bottom = Rect.Top + Size;
        break;
      case rvsdLeft:
      case rvsdRight:
        Rect.Left = (Rect.Left + Rect.Right - Size) / 2;
        Rect.Right = Rect.Left + Size;
        break;
    }
    return;
  }
  // The named side moves and the opposite one stays: 10 to 50 with Size 20 becomes 30 to 50 for
  // rvsdLeft and 10 to 30 for rvsdRight.
  switch (Side) {
    case rvsdLeft: Rect.Left = Rect.Right - Size; break;
    case rvsdTop: Rect.Top = Rect.Bottom - Size; break;
    case rvsdRight: Rect.Right = Rect.Left + Size; break;
    case rvsdBottom: Rect.Bottom = Rect.Top + Size; break;
  }
}

TRVDocRotation CombineRotation(TRVDocRotation Rotation, int Step) {
  // Steps outside 1 to 3, including a full turn of 4, change nothing. The sum below relies on the
  // enumerators being numbered from 0 in the order of turning.
  if (Step < 1 || Step > 3) return Rotation;
  return static_cast<TRVDocRotation>((static_cast<int>(Rotation) + Step) % 4);
}

void MakeRotationTransform(XFORM& XForm, TRVDocRotation Rotation, int Left, int Top, int Width, int Height,
                           int ContentSize, int Alignment) {
  XForm = XFORM{};
  // The quarter turns set only eM12 and eM21, so the diagonal has to be 0 before the switch.
  XForm.eM11 = XForm.eM22 = 0;
  const double L = Left, T = Top, W = Width, H = Height, S = ContentSize;
  // Places content of size S within a span: for a span of 100 and S of 40 it gives 30 when centred
  // (1), 60 at the far end (2) and 0 otherwise. Quarter turns apply it to the width, the other
  // cases to the height, because the content's own vertical axis lies there after the turn.
  auto shift = [&](double span) { return Alignment == 1 ? (span - S) / 2 : Alignment == 2 ? span - S : 0.0; };
  switch (Rotation) {
    case rvrotNone:
      XForm.eM11 = XForm.eM22 = 1;
      XForm.eDy = static_cast<float>(shift(H));
      break;
    case rvrot90:
      // GDI computes x' = eM11 * x + eM21 * y + eDx and y' = eM12 * x + eM22 * y + eDy, so here x'
      // = eDx - y and y' = x + eDy.
      XForm.eM12 = 1;
      XForm.eM21 = -1;
      XForm.eDx = static_cast<float>(W - L - T - shift(W));
      XForm.eDy = static_cast<float>(L - T);
      break;
    case rvrot180:
      XForm.eM11 = XForm.eM22 = -1;
      XForm.eDx = static_cast<float>(W - 2 * L);
      XForm.eDy = static_cast<float>(H - 2 * T - shift(H));
      break;
    case rvrot270:
      XForm.eM12 = -1;
      XForm.eM21 = 1;
      XForm.eDx = static_cast<float>(T - L + shift(W));
      XForm.eDy = static_cast<float>(H - T - L);
      break;
  }
}

namespace {
// The ends of two spans closest to each other; ties keep the first pair tried.
void NearestEnds(int Start1, int Len1, int Start2, int Len2, int& A, int& B) {
  const int e1 = Start1 + Len1, e2 = Start2 + Len2;
  // For spans 0 to 10 and 30 to 40 the distances are 30, 20, 40 and 30, so the second pair wins
  // with 10 and 30. The subtraction is done in long long, since two distant int values could
  // overflow.
  const int pairs[4][2] = {{Start1, Start2}, {e1, Start2}, {Start1, e2}, {e1, e2}};
  long long best = -1;
  for (const auto& p : pairs) {
    const long long d = std::llabs(static_cast<long long>(p[0]) - p[1]);
    if (best < 0 || d < best) {
      best = d;
      A = p[0];
      B = p[1];
    }
  }
}
}  // namespace

void GetLineBetweenRects(int Left1, int Top1, int Width1, int Height1, int Left2, int Top2, int Width2,
                         int Height2, TPoint& From, TPoint& To) {
  int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  // The axes are settled separately, so each end of the line is a corner of its rectangle.
  NearestEnds(Left1, Width1, Left2, Width2, x1, x2);
  NearestEnds(Top1, Height1, Top2, Height2, y1, y2);
  From = TPoint(x1, y1);
  To = TPoint(x2, y2);
}

// ---- input state ------------------------------------------------------------------------------

TPoint GetCursorPosSafe() {
  TPoint p;
  // The system call can fail; the origin is then given instead of whatever p holds.
  if (!GetCursorPos(&p)) return TPoint(0, 0);
  return p;
}

TShiftState GetAsyncShiftState() {
  TShiftState s;
  // The sign bit tells that the key is down at this moment. A press since the last query sets
  // another bit, which the test below 0 ignores.
  if (GetAsyncKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetAsyncKeyState(VK_MENU) < 0) s.Include(ssAlt);
  if (GetAsyncKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  return s;
}

// ---- drawing ----------------------------------------------------------------------------------

void RotateGraphic(std::unique_ptr<TGraphic>& Graphic, TRVDocRotation Rotation, TRVGraphicInterface* GraphicInterface) {
  if (Rotation == rvrotNone || !Graphic) return;
  // Device coordinates grow downwards, which turns the sense of a quarter turn round.
  const TRVDocRotation r = Rotation == rvrot90 ? rvrot270 : Rotation == rvrot270 ? rvrot90 : Rotation;
  const int gw = Graphic->GetWidth(), gh = Graphic->GetHeight();
  // The result is two pixels smaller each way than the turned graphic, and never below 0: 10 by 6
  // turned by a quarter gives 4 by 8. Drawing starts one pixel outside, so a border of one pixel
  // is cut off on every side.
  auto bmp = std::make_unique<TBitmap>();
  if (r == rvrot180)
    bmp->SetSize(std::max(gw - 2, 0), std::max(gh - 2, 0));
  else
    bmp->SetSize(std::max(gh - 2, 0), std::max(gw - 2, 0));
  // s is the extent of the result along the graphic's own vertical axis for rvrot90 and rvrot180,
  // where it also sets the offset; for rvrot270 it is the height from which x is counted back.
  const int s = r == rvrot90 ? bmp->GetWidth() : bmp->GetHeight();
  XFORM xf;
  MakeRotationTransform(xf, r, 0, 0, gw, s, s, r == rvrot90 || r == rvrot180 ? 2 : 0);
  TCanvas* canvas = bmp->GetCanvas();
  // A world transform takes effect only in the advanced graphics mode, so the mode is set first;
  // the earlier one returns on both paths.
  const bool wasAdvanced = GraphicInterface->SetGraphicsMode(canvas, true);
  try {
    GraphicInterface->SetWorldTransform(canvas, xf);
    // In a half turn x runs backwards from the full width gw, so the graphic starts at 1 instead
    // of -1 to lose one pixel on each side.
    GraphicInterface->DrawGraphic(canvas, r == rvrot180 ? 1 : -1, -1, Graphic.get());
  } catch (...) {
    GraphicInterface->SetGraphicsMode(canvas, wasAdvanced);
    throw;
  }
  GraphicInterface->SetGraphicsMode(canvas, wasAdvanced);
  // The old graphic is given up last, so the caller still has it if the drawing throws.
  Graphic = std::move(bmp);
}

void DrawOrPrintGraphic(TCanvas* Canvas, int X, int Y, TRVGraphicInterface* GraphicInterface, bool Stretch,
                        TGraphic* Graphic, const TRVScreenAndDevice* SaD, int Height, int Width) {
  if (!Graphic) return;
  // Negative sizes stand for the graphic's own, while 0 is taken as given. Sizes are in screen
  // pixels and are scaled when SaD is given; X and Y are used as they are.
  if (Width < 0) Width = Graphic->GetWidth();
  if (Height < 0) Height = Graphic->GetHeight();
  if (SaD) {
    Width = ScreenToDeviceX(Width, *SaD);
    Height = ScreenToDeviceY(Height, *SaD);
  }
  const TRect r = Bounds(X, Y, Width, Height);
  if (Stretch)
    GraphicInterface->StretchDrawGraphic(Canvas, r, Graphic);
  else if (Graphic->InstanceOf(TBitmap::StaticClass()))
    GraphicInterface->PrintBitmap(Canvas, r, static_cast<TBitmap*>(Graphic));
}

namespace {
// The bitmap as a 24-bit bottom-up image whose size counts the padding of every row, so that
// no row is written past the block.
std::vector<BYTE> Dib24(const TBitmap& Bitmap, BITMAPINFO& Info) {
  const TPixelImage img = Bitmap.ToPixels();
  // Rows are padded to whole groups of four bytes: a width of 5 needs 15 bytes and gets ((120 +
  // 31) / 32) * 4 = 16.
  const int stride = ((img.Width * 24 + 31) / 32) * 4;
  Info = BITMAPINFO{};
  Info.bmiHeader.biWidth = img.Width;
  Info.bmiHeader.biHeight = img.Height;
  Info.bmiHeader.biBitCount = 24;
  Info.bmiHeader.biSizeImage = static_cast<DWORD>(stride) * static_cast<DWORD>(std::max(img.Height, 0));
  std::vector<BYTE> bits(Info.bmiHeader.biSizeImage);
  for (int y = 0; y < img.Height; ++y) {
    // A positive biHeight means that the bottom row comes first, so image row 0 goes into the last
    // row of the block.
    BYTE* row = bits.data() + static_cast<std::size_t>(img.Height - 1 - y) * stride;
    for (int x = 0; x < img.Width; ++x) {
      const std::uint32_t p = img.At(x, y);
      // A 24-bit row stores blue, green and red in this order. The top byte of p is dropped.
      row[x * 3] = static_cast<BYTE>(p & 0xFF);
      row[x * 3 + 1] = static_cast<BYTE>((p >> 8) & 0xFF);
      row[x * 3 + 2] = static_cast<BYTE>((p >> 16) & 0xFF);
    }
  }
  return bits;
}
}  // namespace

// Palette devices do not exist here, so the image always travels as 24-bit colour.
void PrintBitmapThroughDIB(HDC DC, int X, int Y, TBitmap* Bitmap, int Height, int Width) {
  if (!Bitmap || Bitmap->GetEmpty()) return;
  BITMAPINFO info;
  const std::vector<BYTE> bits = Dib24(*Bitmap, info);
  StretchDIBits(DC, X, Y, Width, Height, 0, 0, info.bmiHeader.biWidth, info.bmiHeader.biHeight, bits.data(), &info,
                DIB_RGB_COLORS, SRCCOPY);
}

// Height stands before Width in the parameter list, unlike the order in which StretchDIBits takes
// them.
void StretchDrawBitmapHalftone(TCanvas* Canvas, int X, int Y, TBitmap* Bitmap, int Height, int Width) {
  if (!Bitmap || Bitmap->GetEmpty()) return;
  HDC dc = Canvas->GetHandle();
  BITMAPINFO info;
  const std::vector<BYTE> bits = Dib24(*Bitmap, info);
  // HALFTONE averages source pixels when the image shrinks, instead of dropping rows and columns.
  // The device context is the canvas's own, so the old mode is put back.
  const int oldMode = SetStretchBltMode(dc, HALFTONE);
  StretchDIBits(dc, X, Y, Width, Height, 0, 0, info.bmiHeader.biWidth, info.bmiHeader.biHeight, bits.data(), &info,
                DIB_RGB_COLORS, SRCCOPY);
  SetStretchBltMode(dc, oldMode);
}

void FillRectWithPattern(TCanvas* Canvas, const TRect& Rect, TColor Color) {
  static const BYTE Rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  constexpr DWORD PatAnd = 0x00A000C9;    // D & P
  constexpr DWORD PatMerge = 0x00FA0089;  // D | P
  HDC dc = Canvas->GetHandle();
  HBRUSH brush = CreatePattern8x8Brush(Rows);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  // Clear bits draw in the text colour: first they are cleared to black, then Color is merged
  // in; set bits leave the pixels alone in both steps.
  const COLORREF oldText = SetTextColor(dc, 0);
  const COLORREF oldBk = SetBkColor(dc, 0xFFFFFF);
  PatBlt(dc, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), PatAnd);
  // The mask clears the high byte, which in a COLORREF would select a palette form of the colour.
  SetTextColor(dc, static_cast<COLORREF>(RVColorToRGB(Color)) & 0xFFFFFF);
  SetBkColor(dc, 0);
  PatBlt(dc, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), PatMerge);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBk);
  // The brush has to leave the device context before it is deleted, because GDI does not delete a
  // selected brush.
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

void DrawStyledLine(TCanvas* Canvas, TColor Color, int Kind, int Thickness, int Left, int Right, int Y,
                    int PatternLength, TRVGraphicInterface* GraphicInterface) {
  // A band without thickness has nothing to show, and its patterns would never advance.
  if (Thickness <= 0 || Left >= Right) return;
  const int T = Thickness;
  // Centres the band on Y: a thickness of 3 at Y 10 covers 9 up to, but not including, 12.
  const int top = Y - T / 2, bottom = top + T;
  // Pen and brush keep these settings after the return; a caller that needs its own must set them
  // again.
  Canvas->Pen().SetColor(Color);
  Canvas->Pen().SetStyle(psInsideFrame);
  Canvas->Pen().SetWidth(1);
  Canvas->Brush().SetStyle(bsClear);
  // PatternLength is given for 96 pixels per inch and scaled to the canvas. When P is 0, the
  // patterns are measured in multiples of the thickness.
  const int P =
      PatternLength != 0 ? RoundToInt(static_cast<long double>(PatternLength) * Canvas->Font().GetPixelsPerInch() / 96) : 0;
  auto scaled = [&](int num, int den) { return RoundToInt(static_cast<long double>(P) * num / den); };
  // Fills one dash and cuts it at Right. It captures Right by reference, so it follows the
  // narrowing to the clipped area below. A dash that rounds to nothing is skipped.
  auto piece = [&](int x, int w) {
    if (w <= 0) return;
    Canvas->Brush().SetStyle(bsSolid);
    Canvas->Brush().SetColor(Color);
    GraphicInterface->FillRect(Canvas, TRect(x, top, std::min(x + w, Right), bottom));
  };
  // Every step moves at least one pixel, so a tiny pattern length cannot stall the walk.
  auto advance = [](int& x, int step) { x += std::max(step, 1); };
  int x = Left;
  // Patterns are walked only across the clipped part of the band, whole periods at a time so the
  // phase stays anchored at Left: a run far wider than the visible area costs no more than it.
  int period = 0;
  // Each period must equal the sum of the steps its loop takes below, with the same minimum of 1,
  // or the pattern would shift with the clipping. Kind 4 with P of 70 steps 50 and 20, together
  // 70; without P and with T of 2 it steps 6 and 4.
  switch (Kind) {
    case 1: period = 2 * T; break;
    case 2: period = std::max(P ? P : 2 * T, 1); break;
    case 3: period = std::max(P ? P : 3 * T, 1); break;
    case 4: period = std::max(P ? scaled(5, 7) : 3 * T, 1) + std::max(P ? scaled(2, 7) : 2 * T, 1); break;
    case 5: period = std::max(P ? scaled(1, 2) : 3 * T, 1) + 2 * std::max(P ? scaled(1, 4) : 2 * T, 1); break;
    case 6: period = 3 * T; break;
    default: break;
  }
  if (period > 0) {
    HDC dc = Canvas->GetHandle();
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    RECT clip;
    // GetClipRgn gives 1 only when a clip region is set; otherwise the whole band is walked.
    if (GetClipRgn(dc, probe) == 1 && GetClipBox(dc, &clip) != ERROR) {
      // One period is added on both sides so that pieces partly inside the clip are still drawn.
      // The sums are in long long because the clip may reach to the limits of int.
      const long long visLeft = static_cast<long long>(clip.Left) - period;
      const long long visRight = static_cast<long long>(clip.Right) + period;
      // With Left 0, a period of 10 and clip.Left 95, visLeft is 85 and the walk starts at 80, a
      // point where a period begins.
      if (visLeft > Left) x = static_cast<int>(Left + (visLeft - Left) / period * period);
      if (visRight < Right) Right = static_cast<int>(visRight);
    }
    DeleteObject(probe);
  }
  switch (Kind) {
    case 0:
      if (T == 1)
        GraphicInterface->Line(Canvas, Left, Y, Right, Y);
      else
        piece(Left, Right - Left);
      break;
    case 1:
      // An ellipse is not cut at Right as a piece is, so a dot that would reach Right is left out.
      for (; x + T < Right; advance(x, 2 * T)) {
        // Up to a thickness of 2 the dots are filled as squares.
        if (T > 2) {
          Canvas->Brush().SetStyle(bsSolid);
          Canvas->Brush().SetColor(Color);
          GraphicInterface->Ellipse(Canvas, x, bottom + 1, x + T + 1, top);
        } else {
          piece(x, T);
        }
      }
      break;
    case 2:
      // Half of each period is filled: half of P, or T out of 2 * T.
      for (; x < Right; advance(x, P ? P : 2 * T)) piece(x, P ? scaled(1, 2) : T);
      break;
    case 3:
      for (; x < Right; advance(x, P ? P : 3 * T)) piece(x, P ? scaled(2, 3) : 2 * T);
      break;
    case 4:
      while (x < Right) {
        piece(x, P ? scaled(4, 7) : 2 * T);
        advance(x, P ? scaled(5, 7) : 3 * T);
        // A piece starting at or beyond Right would get a right edge to the left of its start, so
        // the dot is not begun. The loop over the two dots of kind 5 makes the same test.
        if (x >= Right) break;
        piece(x, P ? scaled(1, 7) : T);
        advance(x, P ? scaled(2, 7) : 2 * T);
      }
      break;
    case 5:
      while (x < Right) {
        piece(x, P ? scaled(3, 8) : 2 * T);
        advance(x, P ? scaled(1, 2) : 3 * T);
        for (int dot = 0; dot < 2 && x < Right; ++dot) {
          piece(x, P ? scaled(1, 8) : T);
          advance(x, P ? scaled(1, 4) : 2 * T);
        }
      }
      break;
    case 6:
      // One thickness is filled and two are left open; P plays no part in this kind.
      for (; x < Right; advance(x, 3 * T)) piece(x, T);
      break;
    default: break;
  }
}

void DrawLineBetweenRects(int Left1, int Top1, int Width1, int Height1, int Left2, int Top2, int Width2, int Height2,
                          TCanvas* Canvas, TRVGraphicInterface* GraphicInterface) {
  TPoint from, to;
  GetLineBetweenRects(Left1, Top1, Width1, Height1, Left2, Top2, Width2, Height2, from, to);
  GraphicInterface->Line(Canvas, from.X, from.Y, to.X, to.Y);
}

// The block comes from calloc, so it has to go back through free and not delete.
void TRVFreeDeleter::operator()(void* p) const { std::free(p); }

TRVOutlineTextMetrics AllocOutlineTextMetrics(TCanvas* Canvas, TRVGraphicInterface* GraphicInterface) {
  // The first call, without a buffer, asks for the size, which can exceed the structure because
  // the font's name strings follow it. The second call fills a block of that size.
  const UINT size = GraphicInterface->GetOutlineTextMetrics(Canvas, 0, nullptr);
  // An interface without outline metrics answers 0, as TRVFixedGraphicInterface does, so callers
  // must be ready for null.
  if (size < sizeof(OUTLINETEXTMETRICW)) return nullptr;
  TRVOutlineTextMetrics otm(static_cast<OUTLINETEXTMETRICW*>(std::calloc(1, size)));
  if (!otm) return nullptr;
  if (GraphicInterface->GetOutlineTextMetrics(Canvas, size, otm.get()) == 0) return nullptr;
  // A font may report no underline thickness; 1 keeps a line drawn from this value visible.
  if (otm->otmsUnderscoreSize == 0) otm->otmsUnderscoreSize = 1;
  return otm;
}

bool PrinterCopiesAtLeast(int N) { return GetDefaultPrinterMaxCopies() >= N; }
