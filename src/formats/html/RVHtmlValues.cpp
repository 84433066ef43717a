/*
 * Turns the text of HTML attributes and CSS into the engine's values: colours, lengths, font
 * sizes, list types, border widths, pictures, addresses and code pages. Style text is read in two
 * ways. GetCSSValue searches a string for one property, while ParseCSSRules strips comments,
 * splits a sheet into blocks, has ParseCSSDeclarations cut them up and merges the result per
 * selector, for CSSDeclaration to query. The functions share constant tables but no changing
 * state. Input they cannot use does not raise an error by design: it gives the caller's default,
 * black, an empty text, zero or null.
 */
#include "formats/html/RVHtmlValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVStrFuncs.h"
#include "platform/base/Classes.h"
#include "platform/base/NLS.h"

namespace rvhtmlvalues_detail {

// Names are stored in lower case and compared exactly, so the text looked up must be lower-cased
// first. RGB has red in its high byte and needs ColorOfRGB before it can serve as a TColor.
struct TNamedColor {
  const char* Name;
  std::uint32_t RGB;  // 0xRRGGBB as written in CSS
};

// The colour keywords of CSS (both spellings of every grey).
const TNamedColor kNamedColors[] = {
    {"aliceblue", 0xF0F8FF},
    {"antiquewhite", 0xFAEBD7},
    {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF},
    {"beige", 0xF5F5DC},
    {"bisque", 0xFFE4C4},
    {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD},
    {"blue", 0x0000FF},
    {"blueviolet", 0x8A2BE2},
    {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887},
    {"cadetblue", 0x5F9EA0},
    {"chartreuse", 0x7FFF00},
    {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50},
    {"cornflowerblue", 0x6495ED},
    {"cornsilk", 0xFFF8DC},
    {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF},
    {"darkblue", 0x00008B},
    {"darkcyan", 0x008B8B},
    {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xA9A9A9},
    {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B},
    {"darkolivegreen", 0x556B2F},
    {"darkorange", 0xFF8C00},
    {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000},
    {"darksalmon", 0xE9967A},
    {"darkseagreen", 0x8FBC8F},
    {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F},
    {"darkslategrey", 0x2F4F4F},
    {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493},
    {"deepskyblue", 0x00BFFF},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1E90FF},
    {"firebrick", 0xB22222},
    {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF},
    {"gainsboro", 0xDCDCDC},
    {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520},
    {"gray", 0x808080},
    {"grey", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xADFF2F},
    {"honeydew", 0xF0FFF0},
    {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0},
    {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5},
    {"lawngreen", 0x7CFC00},
    {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080},
    {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90},
    {"lightgrey", 0xD3D3D3},
    {"lightpink", 0xFFB6C1},
    {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0},
    {"lime", 0x00FF00},
    {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3},
    {"mediumpurple", 0x9370D8},
    {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE},
    {"mediumspringgreen", 0x00FA9A},
    {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xF5FFFA},
    {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5},
    {"navajowhite", 0xFFDEAD},
    {"navy", 0x000080},
    {"oldlace", 0xFDF5E6},
    {"olive", 0x808000},
    {"olivedrab", 0x6B8E23},
    {"orange", 0xFFA500},
    {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6},
    {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98},
    {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xD87093},
    {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9},
    {"peru", 0xCD853F},
    {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6},
    {"purple", 0x800080},
    {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F},
    {"royalblue", 0x4169E1},
    {"saddlebrown", 0x8B4513},
    {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460},
    {"seagreen", 0x2E8B57},
    {"seashell", 0xFFF5EE},
    {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0},
    {"skyblue", 0x87CEEB},
    {"slateblue", 0x6A5ACD},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xFFFAFA},
    {"springgreen", 0x00FF7F},
    {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C},
    {"teal", 0x008080},
    {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00},
    {"yellowgreen", 0x9ACD32},
};

// Index is not a colour in itself: HtmlColorToColor combines it with clSystemColor, so the actual
// colour is left to the system.
struct TSystemColorName {
  const char* Name;
  int Index;
};

// Several names may share an index, as "buttonface" and "threedface" share 15.
const TSystemColorName kSystemColors[] = {
    {"scrollbar", 0},
    {"background", 1},
    {"activecaption", 2},
    {"inactivecaption", 3},
    {"menu", 4},
    {"window", 5},
    {"windowframe", 6},
    {"menutext", 7},
    {"windowtext", 8},
    {"captiontext", 9},
    {"activeborder", 10},
    {"inactiveborder", 11},
    {"appworkspace", 12},
    {"highlight", 13},
    {"highlighttext", 14},
    {"buttonface", 15},
    {"buttonshadow", 16},
    {"graytext", 17},
    {"buttontext", 18},
    {"inactivecaptiontext", 19},
    {"buttonhighlight", 20},
    {"threeddarkshadow", 21},
    {"threedlightshadow", 20},
    {"infotext", 23},
    {"infobackground", 24},
    {"threedface", 15},
    {"threedhighlight", 22},
    {"threedshadow", 16},
};

// Compares without converting or allocating, since it runs for each table entry until one fits.
// The lengths are compared first, which keeps the index within s. Case counts.
bool EqualsAscii(const TRVUnicodeString& s, const char* a) {
  std::size_t n = std::strlen(a);
  if (s.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (s[i] != static_cast<unsigned char>(a[i])) return false;
  return true;
}

// CSS writes red first, while RGB() stores red in the low byte. 0xFFA500 splits into FF, A5 and 00
// and is packed as 0x00A5FF.
TColor ColorOfRGB(std::uint32_t rrggbb) {
  return static_cast<TColor>(RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF));
}

// Returns -1 for a character that is no hexadecimal digit, which callers must test before shifting
// the result into a number.
int HexDigit(WideChar c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Lengths read from foreign text are kept within what any page could use, so that converting
// them to the sheet's units cannot overflow.
constexpr long double kMaxPixels = 1000000;
constexpr long double kMaxPoints = 1000000;

TRVStyleLength ClampPixels(long double v) {
  return static_cast<TRVStyleLength>(std::clamp(v, -kMaxPixels, kMaxPixels));
}

// Without a style the clamped pixel count is itself the result, which is what the viewer's margins
// use.
TRVStyleLength PixelsToSheet(const TRVStyle* RVStyle, TRVStyleLength px) {
  px = ClampPixels(px);
  return RVStyle ? RVStyle->PixelsToUnits(px) : px;
}

// The number before a unit, with its first "." read as the decimal separator.
bool ReadPoints(const TRVUnicodeString& s, long double& value) {
  TRVUnicodeString t = s;
  std::size_t dot = t.find(u'.');
  // TryStrToFloat expects the separator of the current format settings. Where that is a comma,
  // "12.5" must become "12,5" or it would be refused.
  if (dot != TRVUnicodeString::npos) t[dot] = FormatSettings().DecimalSeparator;
  // Infinity and NaN are refused here because the clamp that follows could not bring NaN into
  // range.
  if (!TryStrToFloat(t, value) || !std::isfinite(static_cast<double>(value))) return false;
  value = std::clamp(value, -kMaxPoints, kMaxPoints);
  return true;
}

// Without a style the points are converted to pixels, so both kinds of length agree on the unit
// they return.
TRVStyleLength PointsToSheet(const TRVStyle* RVStyle, long double pt) {
  return RVStyle ? RVStyle->RVUnitsToUnits(pt, rvuPoints) : TRVStyle::RVUnitsToUnitsEx(pt, rvuPoints, rvstuPixels);
}

// Base64 (standard alphabet) of text made only of its characters; "=" ends the data.
std::string DecodeBase64(const TRVUnicodeString& s) {
  std::string out;
  // Four characters carry three bytes; the extra 3 leave room for an incomplete last group.
  out.reserve(s.size() / 4 * 3 + 3);
  std::uint32_t acc = 0;
  int bits = 0;
  for (WideChar c : s) {
    int v;
    if (c >= u'A' && c <= u'Z')
      v = c - u'A';
    else if (c >= u'a' && c <= u'z')
      v = c - u'a' + 26;
    else if (c >= u'0' && c <= u'9')
      v = c - u'0' + 52;
    else if (c == u'+')
      v = 62;
    else if (c == u'/')
      v = 63;
    else
      break;
    // acc is never cleared: older bits are shifted out at the top of the unsigned number, and bits
    // tells how many low ones are still unused.
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    // For "TWE=" the values 19, 22 and 4 arrive. After the second there are 12 bits, giving 0x4D
    // with 4 left; after the third 10, giving 0x61 with 2 left. The "=" ends the loop and the 2
    // padding bits are dropped.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

}  // namespace rvhtmlvalues_detail

using namespace rvhtmlvalues_detail;

// Tries the colour words first, then "transparent", then the rgb form, and takes what remains as
// hexadecimal digits. Case does not matter. A text that fits none of these gives black, not an
// error, so a caller cannot tell it from a real black.
TColor HtmlColorToColor(const TRVUnicodeString& Text) {
  TRVUnicodeString s = LowerCaseUnicode(Text);
  for (const auto& c : kNamedColors)
    if (EqualsAscii(s, c.Name)) return ColorOfRGB(c.RGB);
  for (const auto& c : kSystemColors)
    if (EqualsAscii(s, c.Name)) return clSystemColor | c.Index;
  if (s == u"transparent") return clNone;
  if (s.compare(0, 3, u"rgb") == 0) return ParseRGBColor(s);
  // The "#" is optional, so "ff0000" is read like "#ff0000".
  if (!s.empty() && s[0] == u'#') s.erase(0, 1);
  // The short form doubles each digit: "f80" becomes "ff8800".
  if (s.size() == 3) s = TRVUnicodeString{s[0], s[0], s[1], s[1], s[2], s[2]};
  // At most 8 digits fit the number; only its low three bytes are the colour.
  if (s.empty() || s.size() > 8) return clBlack;
  std::uint32_t v = 0;
  for (WideChar c : s) {
    int d = HexDigit(c);
    // One bad character spoils the whole value; the digits before it are not used.
    if (d < 0) return clBlack;
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  return ColorOfRGB(v & 0xFFFFFF);
}

// Reads the first three comma-separated parts between the parentheses and ignores further ones,
// such as an alpha. Parts that are absent or not integers count as 0, so "rgb(10,20)" has a blue
// of 0.
TColor ParseRGBColor(const TRVUnicodeString& Text) {
  std::size_t open = Text.find(u'(');
  TRVUnicodeString inner;
  if (open != TRVUnicodeString::npos) {
    // The ")" may be absent, and regularly is when the text comes from GetCSSValue, which ends a
    // value before it.
    std::size_t close = Text.find(u')', open + 1);
    inner = Text.substr(open + 1, close == TRVUnicodeString::npos ? TRVUnicodeString::npos : close - open - 1);
  }
  int parts[3] = {0, 0, 0};
  std::size_t start = 0;
  // start may equal the size of inner after a trailing comma; substr then gives an empty part,
  // which counts as 0.
  for (int i = 0; i < 3 && start <= inner.size(); ++i) {
    std::size_t comma = inner.find(u',', start);
    TRVUnicodeString part =
        Trim(inner.substr(start, comma == TRVUnicodeString::npos ? TRVUnicodeString::npos : comma - start));
    int v = 0;
    parts[i] = TryStrToInt(part, v) ? (v & 0xFF) : 0;
    if (comma == TRVUnicodeString::npos) break;
    start = comma + 1;
  }
  return static_cast<TColor>(RGB(parts[0], parts[1], parts[2]));
}

namespace rvhtmlvalues_detail {
// The point sizes behind HTML font sizes 1 to 7, with size n at position n - 1. HtmlFontSizeIndex
// relies on their ascending order.
const int kFontSizePoints[7] = {8, 10, 12, 14, 18, 24, 36};
}

// Gives the smallest HTML size that is not below Points: 11 passes over 8 and 10 and stops at 12,
// which is size 3. Anything above 24 is size 7.
int HtmlFontSizeIndex(int Points) {
  for (int i = 1; i <= 6; ++i)
    if (kFontSizePoints[i - 1] >= Points) return i;
  return 7;
}

// An index out of range is moved to the nearest end, so 0 gives 8 points and 9 gives 36.
int HtmlFontSizePoints(int Index) { return kFontSizePoints[std::clamp(Index, 1, 7) - 1]; }

TListType HtmlListTypeOf(const TRVUnicodeString& Text, TListType Default) {
  TRVUnicodeString l = LowerCaseUnicode(Text);
  if (l == u"disc") return ltDisc;
  if (l == u"circle") return ltCircle;
  if (l == u"square") return ltSquare;
  // The one-character types are compared with Text, not with its lower-case copy, because "a" and
  // "A" or "i" and "I" mean different lists.
  if (Text == u"1") return ltNumber;
  if (Text == u"a") return ltLowerAlpha;
  if (Text == u"A") return ltUpperAlpha;
  if (Text == u"i") return ltLowerRoman;
  if (Text == u"I") return ltUpperRoman;
  return Default;
}

// Compares as written, so the caller has to pass lower case, as ReadParaRule does with its
// lower-cased declarations.
TRVAlignment HtmlAlignmentOf(const TRVUnicodeString& Text, TRVAlignment Default) {
  if (Text == u"left") return rvaLeft;
  if (Text == u"right") return rvaRight;
  if (Text == u"center") return rvaCenter;
  if (Text == u"justify") return rvaJustify;
  return Default;
}

// Finds a property by plain search and returns the value of its first occurrence, or an empty
// text. The search is case-sensitive, so StyleText and Name must agree in case.
TRVUnicodeString GetCSSValue(const TRVUnicodeString& StyleText, const TRVUnicodeString& Name) {
  if (Name.empty()) return {};
  std::size_t pos = 0;
  for (;;) {
    pos = StyleText.find(Name, pos);
    if (pos == TRVUnicodeString::npos) return {};
    // The name must stand at the start or after a blank, ";" or "{". In
    // "background-color:red;color:blue" a search for "color" meets the first one behind a "-",
    // passes over it and returns "blue".
    if (pos == 0 || StyleText[pos - 1] == u' ' || StyleText[pos - 1] == u';' || StyleText[pos - 1] == u'{') break;
    pos += Name.size();
  }
  // At most 100 characters after the name are considered, with the colon and the blanks around it
  // counted in.
  TRVUnicodeString s = StyleText.substr(pos + Name.size(), 100);
  std::size_t b = 0;
  while (b < s.size() && (s[b] == u' ' || s[b] == u':')) ++b;
  s.erase(0, b);
  if (!s.empty() && (s[0] == u'"' || s[0] == u'\'')) {
    // A quoted value is returned without its quotes and ends at the next quote of either kind, so
    // from 'Times New Roman',serif just the first font name is taken.
    std::size_t e = s.find_first_of(u"\"'", 1);
    return s.substr(1, e == TRVUnicodeString::npos ? TRVUnicodeString::npos : e - 1);
  }
  // An unquoted value ends before the ")", so url(...) and rgb(...) lose their closing
  // parenthesis. ReadBodyRule counts on that when it cuts out the address, and ParseRGBColor
  // accepts it.
  std::size_t e = s.find_first_of(u");>]}");
  return s.substr(0, e);
}

// Accepts whole pixels ("12px"), points with a fraction ("7.5pt") and bare integers, which count
// as pixels. Default is in pixels too and is converted like a value that was read, so it must not
// be given in the sheet's units.
TRVStyleLength CSSLengthToUnits(const TRVUnicodeString& Text, const TRVStyle* RVStyle, TRVStyleLength Default) {
  std::size_t px = Text.find(u"px");
  if (px != TRVUnicodeString::npos) {
    int v = 0;
    if (!TryStrToInt(Text.substr(0, px), v)) v = Default;
    return PixelsToSheet(RVStyle, v);
  }
  std::size_t pt = Text.find(u"pt");
  if (pt != TRVUnicodeString::npos) {
    long double v = 0;
    if (!ReadPoints(Text.substr(0, pt), v)) return PixelsToSheet(RVStyle, Default);
    return PointsToSheet(RVStyle, v);
  }
  int v = 0;
  if (!TryStrToInt(Text, v)) v = Default;
  return PixelsToSheet(RVStyle, v);
}

// A length in px or pt becomes a minimum line height, a bare number a percentage. Text that cannot
// be read, such as "normal", returns before either field is set, so spacing and type always change
// together.
void ApplyCSSLineHeight(const TRVUnicodeString& Text, TCustomRVParaInfo* ParaStyle) {
  const TRVStyle* sheet = ParaStyle->GetRVStyle();
  std::size_t px = Text.find(u"px");
  if (px != TRVUnicodeString::npos) {
    int v = 0;
    if (!TryStrToInt(Text.substr(0, px), v)) return;
    ParaStyle->LineSpacing = PixelsToSheet(sheet, v);
    ParaStyle->LineSpacingType = rvlsLineHeightAtLeast;
    return;
  }
  std::size_t pt = Text.find(u"pt");
  if (pt != TRVUnicodeString::npos) {
    long double v = 0;
    if (!ReadPoints(Text.substr(0, pt), v)) return;
    ParaStyle->LineSpacing = PointsToSheet(sheet, v);
    ParaStyle->LineSpacingType = rvlsLineHeightAtLeast;
    return;
  }
  long double factor = 0;
  if (!ReadPoints(Text, factor)) return;
  // The factor is relative to the normal line height: "1.5" becomes 150 percent.
  ParaStyle->LineSpacing = static_cast<TRVLineSpacingValue>(Round(factor * 100));
  ParaStyle->LineSpacingType = rvlsPercent;
}

// Adds up the lines and the gaps between them: a double border with lines of 2 and a gap of 2 is 6
// wide. In the two thick styles the heavy line counts as two widths. A border without colour or
// style takes no room.
TRVStyleLength TotalBorderWidth(const TRVBorder* Border) {
  if (Border->Color == clNone) return 0;
  switch (Border->Style) {
    case rvbSingle: return Border->Width;
    case rvbDouble: return 2 * Border->Width + Border->InternalWidth;
    case rvbTriple: return 3 * Border->Width + 2 * Border->InternalWidth;
    case rvbThickInside:
    case rvbThickOutside: return 3 * Border->Width + Border->InternalWidth;
    default: return 0;
  }
}

// The reverse of TotalBorderWidth for a border whose gaps are as wide as its lines. Double is then
// 2 + 1 widths, triple 3 + 2 and the thick styles 3 + 1, which gives the divisors 3, 5 and 4. The
// caller must set InternalWidth equal to the result.
TRVStyleLength BorderLineWidth(TRVStyleLength Total, TRVBorderStyle BorderStyle) {
  if (Total == 0) return 0;
  switch (BorderStyle) {
    case rvbSingle: return Total;
    case rvbDouble: return Total / 3;
    case rvbTriple: return Total / 5;
    case rvbThickInside:
    case rvbThickOutside: return Total / 4;
    default: return 0;
  }
}

// Decodes a picture embedded in its own address. What stands between "data:" and the comma is not
// examined: the data is taken as base64 and the picture handler judges the bytes. Null means there
// is no picture; otherwise the caller owns the result.
std::unique_ptr<TGraphic> DataUriToGraphic(const TRVUnicodeString& Location) {
  if (Location.size() < 5 || LowerCaseUnicode(Location.substr(0, 5)) != u"data:") return nullptr;
  std::size_t comma = Location.find(u',');
  if (comma == TRVUnicodeString::npos) return nullptr;
  TRVUnicodeString payload;
  payload.reserve(Location.size() - comma);
  for (std::size_t i = comma + 1; i < Location.size(); ++i) {
    WideChar c = Location[i];
    // Long data is often wrapped over several lines, so blanks are dropped before decoding.
    if (c == u'\t' || c == u'\n' || c == u'\r' || c == u' ') continue;
    bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' ||
              c == u'/' || c == u'=';
    // A character outside the alphabet, such as the "%" of percent-encoded data, rejects the whole
    // address. DecodeBase64 would merely stop there and return a truncated picture.
    if (!ok) return nullptr;
    payload += c;
  }
  std::string bytes = DecodeBase64(payload);
  TMemoryStream stream;
  if (!bytes.empty()) stream.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  // Writing leaves the position at the end of the stream, where a loader would find nothing to
  // read.
  stream.Seek(0, soBeginning);
  try {
    return GraphicHandler->LoadFromStream(stream);
  } catch (...) {
    // A picture that cannot be decoded is no picture.
    RVRethrowUnlessDataError();
    return nullptr;
  }
}

TRVUnicodeString SiteRootOf(const TRVUnicodeString& Path) {
  TRVUnicodeString scheme, rest = Path;
  std::size_t p = Path.find(u"://");
  if (p != TRVUnicodeString::npos) {
    scheme = Path.substr(0, p + 3);
    rest = Path.substr(p + 3);
  }
  // The scheme was set aside first, since its two slashes would otherwise end the host at once.
  std::size_t cut = rest.find_first_of(u"/\\?");
  if (cut != TRVUnicodeString::npos) rest.resize(cut);
  return scheme + rest;
}

TRVUnicodeString FolderOf(const TRVUnicodeString& Path) {
  for (std::size_t i = Path.size(); i > 0; --i) {
    WideChar c = Path[i - 1];
    if (c == u'/' || c == u'\\') return Path.substr(0, i);
    // "C:a.htm" gives "C:", as the colon is its first delimiter. In "dir/b:c" the slash comes
    // first, so the colon is passed over and the result is "dir/".
    if (c == u':') {
      // A colon ends the folder only when no delimiter stands before it (a drive).
      if (Path.find_first_of(u"/\\:", 0) == i - 1) return Path.substr(0, i);
    }
  }
  return {};
}

// BasePath has to end with its delimiter, as the results of FolderOf do, because a relative
// Location is simply appended to it.
TRVUnicodeString MakeAbsoluteLocation(const TRVUnicodeString& Location, const TRVUnicodeString& BasePath) {
  if (Location.find(u':') != TRVUnicodeString::npos &&
      (IsUrl(Location) || (Location.size() >= 2 && Location[1] == u':')))
    return Location;
  // A reference within the page itself stays as it is; a base in front would turn it into the
  // address of another document.
  if (!Location.empty() && Location[0] == u'#') return Location;
  if (!Location.empty() && (Location[0] == u'\\' || Location[0] == u'/')) return SiteRootOf(BasePath) + Location;
  return BasePath + Location;
}

// ---- style rules and declarations of any page ------------------------------------------------------

namespace rvhtmlvalues_detail {

bool IsCSSBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }

// Returns a copy of its own, so the result may outlive the text that s looks into. Text made of
// blanks alone gives an empty result.
TRVUnicodeString TrimCSS(std::u16string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsCSSBlank(s[b])) ++b;
  while (e > b && IsCSSBlank(s[e - 1])) --e;
  return TRVUnicodeString(s.substr(b, e - b));
}

// The text without its comments ("/* */") and the markers "<!--" and "-->" that may wrap a sheet.
TRVUnicodeString WithoutCSSComments(const TRVUnicodeString& s) {
  TRVUnicodeString r;
  r.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    if (s.compare(i, 2, u"/*") == 0) {
      const std::size_t e = s.find(u"*/", i + 2);
      // A comment that is never closed swallows the rest of the sheet.
      if (e == TRVUnicodeString::npos) break;
      i = e + 2;
      r += u' ';
    } else if (s.compare(i, 4, u"<!--") == 0) {
      // Just the marker is skipped; the rules between "<!--" and "-->" stay in the text.
      i += 4;
    } else if (s.compare(i, 3, u"-->") == 0) {
      i += 3;
    } else {
      r += s[i++];
    }
  }
  return r;
}

// An element name, a class or both, one of each at most.
bool IsSimpleSelector(const TRVUnicodeString& s) {
  // "p", ".note" and "p.note" pass. "p.", "a.b.c", "p b", "a:hover" and "#top" do not. Upper-case
  // letters are refused as well, so the sheet must be lower-cased beforehand.
  if (s.empty()) return false;
  int dots = 0;
  for (char16_t c : s) {
    if (c == u'.') {
      ++dots;
      continue;
    }
    if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_')) return false;
  }
  return dots == 0 || (dots == 1 && s.back() != u'.');
}

}  // namespace rvhtmlvalues_detail

// Appends the declarations to Into in the order of the text, without clearing it or removing
// duplicates; CSSDeclaration relies on that order. Names are lower-cased, while values keep their
// spelling.
void ParseCSSDeclarations(const TRVUnicodeString& Text, TCSSDeclarations& Into) {
  using namespace rvhtmlvalues_detail;
  std::size_t i = 0;
  while (i < Text.size()) {
    // One declaration: up to a ";" outside quotes and parentheses.
    std::size_t e = i;
    // Holds the quote character that opened the string, so the other kind inside it is ordinary
    // text.
    char16_t quote = 0;
    int depth = 0;
    for (; e < Text.size(); ++e) {
      const char16_t c = Text[e];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == u'"' || c == u'\'') {
        quote = c;
      } else if (c == u'(') {
        ++depth;
      } else if (c == u')') {
        // A stray ")" must not take depth below 0, or no later ";" would end a declaration.
        if (depth > 0) --depth;
      } else if (c == u';' && depth == 0) {
        // A ";" inside parentheses is part of the value, as in url(data:image/png;base64,...), and
        // must not split it.
        break;
      }
    }
    const std::u16string_view decl(Text.data() + i, e - i);
    // Steps over the ";". For a last declaration without one, i becomes one more than the size,
    // which ends the loop.
    i = e + 1;
    const std::size_t colon = decl.find(u':');
    if (colon == std::u16string_view::npos) continue;
    TRVUnicodeString name = LowerCaseUnicode(TrimCSS(decl.substr(0, colon)));
    TRVUnicodeString value = TrimCSS(decl.substr(colon + 1));
    // "red !important" is stored as "red"; the mark gives the declaration no precedence.
    if (const std::size_t bang = value.find(u'!'); bang != TRVUnicodeString::npos)
      value = TrimCSS(value.substr(0, bang));
    if (name.empty() || value.empty()) continue;
    Into.emplace_back(std::move(name), std::move(value));
  }
}

// Searches from the back, so the last of several declarations of a property wins, as CSS requires.
// Name must be in lower case like the stored names.
TRVUnicodeString CSSDeclaration(const TCSSDeclarations& Declarations, std::u16string_view Name) {
  for (auto it = Declarations.rbegin(); it != Declarations.rend(); ++it)
    if (it->first == Name) return it->second;
  return {};
}

// Merges the rules of Sheet into Rules, keyed by simple selector. Entries already there are kept
// and overridden property by property, so sheets have to be passed in the order in which they
// apply. Keep is asked with the lower-cased property name and decides what is stored.
void ParseCSSRules(const TRVUnicodeString& Sheet, std::map<TRVUnicodeString, TCSSDeclarations>& Rules,
                   const std::function<bool(const TRVUnicodeString& Property)>& Keep) {
  using namespace rvhtmlvalues_detail;
  // Comments go first, since a brace or ";" inside one would upset the search for blocks.
  // Lower-casing covers the values as well as the selectors.
  const TRVUnicodeString s = LowerCaseUnicode(WithoutCSSComments(Sheet));
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t open = s.find_first_of(u"{;}", i);
    if (open == TRVUnicodeString::npos) break;
    if (s[open] != u'{') {
      // A statement of its own ("@import ...;") or a stray character.
      i = open + 1;
      continue;
    }
    const TRVUnicodeString selectors = TrimCSS(std::u16string_view(s).substr(i, open - i));
    // The block up to its matching "}" (at-rules hold blocks of their own).
    int depth = 1;
    // The loop ends one past the matching "}". In "p{a:b}" open is 1 and close ends at 6, so
    // blockEnd is 5 and the block is the 3 characters "a:b". A block that is never closed reaches
    // to the end of the sheet.
    std::size_t close = open + 1;
    for (; close < s.size() && depth > 0; ++close) {
      if (s[close] == u'{') ++depth;
      if (s[close] == u'}') --depth;
    }
    const std::size_t blockEnd = depth == 0 ? close - 1 : s.size();
    i = depth == 0 ? close : s.size();
    // An at-rule is skipped together with the blocks inside it, so rules within "@media" are not
    // taken.
    if (selectors.empty() || selectors[0] == u'@') continue;
    // Going through all from the back and inserting in front keeps the last value of each property
    // without reversing the order: "a:1;b:2;a:3" becomes "b:2;a:3".
    TCSSDeclarations all, declarations;
    ParseCSSDeclarations(s.substr(open + 1, blockEnd - open - 1), all);
    // The last of each property that is kept.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (Keep(it->first) &&
          std::none_of(declarations.begin(), declarations.end(), [&it](const auto& d) { return d.first == it->first; }))
        declarations.insert(declarations.begin(), *it);
    // Leaving here keeps selectors without a wanted property from getting empty entries in Rules.
    if (declarations.empty()) continue;
    std::size_t from = 0;
    // from ends up one past the size after the last selector. An empty piece after a trailing
    // comma is still visited and then refused by IsSimpleSelector.
    while (from <= selectors.size()) {
      std::size_t comma = selectors.find(u',', from);
      if (comma == TRVUnicodeString::npos) comma = selectors.size();
      const TRVUnicodeString selector = TrimCSS(std::u16string_view(selectors).substr(from, comma - from));
      from = comma + 1;
      // A selector that is not simple drops out alone; the others in the same list still receive
      // the declarations.
      if (!IsSimpleSelector(selector)) continue;
      TCSSDeclarations& kept = Rules[selector];
      for (const auto& d : declarations) {
        // The older value is removed before the new one is added at the end, so a property appears
        // once per selector and the later rule wins.
        kept.erase(std::remove_if(kept.begin(), kept.end(), [&d](const auto& k) { return k.first == d.first; }),
                   kept.end());
        kept.push_back(d);
      }
    }
  }
}

TListType CSSListTypeOf(const TRVUnicodeString& Value, TListType Default) {
  const TRVUnicodeString v = LowerCaseUnicode(Value);
  // "list-style" gives the type among other values.
  auto has = [&v](std::u16string_view word) {
    // A hit must be a whole word between blanks or the ends of the text, so "disc" is not found in
    // "disclosure-closed". For the same reason "decimal" does not cover "decimal-leading-zero",
    // and both are asked for below.
    for (std::size_t p = v.find(word); p != TRVUnicodeString::npos; p = v.find(word, p + 1)) {
      const bool before = p == 0 || v[p - 1] == u' ';
      const bool after = p + word.size() == v.size() || v[p + word.size()] == u' ';
      if (before && after) return true;
    }
    return false;
  };
  if (has(u"disc")) return ltDisc;
  if (has(u"circle")) return ltCircle;
  if (has(u"square")) return ltSquare;
  if (has(u"decimal") || has(u"decimal-leading-zero")) return ltNumber;
  if (has(u"lower-alpha") || has(u"lower-latin")) return ltLowerAlpha;
  if (has(u"upper-alpha") || has(u"upper-latin")) return ltUpperAlpha;
  if (has(u"lower-roman")) return ltLowerRoman;
  if (has(u"upper-roman")) return ltUpperRoman;
  return Default;
}

// Returns a size between 1 and 1000 points, or Current unchanged when Value cannot be read.
// Current is also the base for the relative forms.
int CSSFontSizePoints(const TRVUnicodeString& Value, int Current) {
  static const struct {
    const char16_t* Name;
    int Points;
  } Keywords[] = {{u"xx-small", 7}, {u"x-small", 8},  {u"small", 10},    {u"medium", 12},
                  {u"large", 14},   {u"x-large", 18}, {u"xx-large", 24}, {u"xxx-large", 36}};
  const TRVUnicodeString v = LowerCaseUnicode(Value);
  for (const auto& k : Keywords)
    if (v == k.Name) return k.Points;
  // One step is a factor of 1.2: from 12 points "smaller" gives 10 and "larger" 14.4, rounded to
  // 14.
  if (v == u"smaller") return std::clamp(static_cast<int>(std::lround(Current / 1.2)), 1, 1000);
  if (v == u"larger") return std::clamp(static_cast<int>(std::lround(Current * 1.2)), 1, 1000);
  std::size_t end = 0;
  while (end < v.size() && ((v[end] >= u'0' && v[end] <= u'9') || v[end] == u'.')) ++end;
  // There is no number in front, which includes a minus sign: "-3pt" leaves the size as it is.
  if (end == 0) return Current;
  double number = 0;
  // stod throws for a lone "." and for a number too large for a double; both exceptions derive
  // from logic_error.
  try {
    number = std::stod(UnicodeToUtf8(v.substr(0, end)));
  } catch (const std::logic_error&) {
    return Current;
  }
  const TRVUnicodeString unit = v.substr(end);
  // "16px" becomes 16 * 72 / 96 = 12 points, and "1.5em" with a Current of 10 becomes 15. A bare
  // number counts as pixels. The unit must follow the number directly.
  double points;
  if (unit == u"pt")
    points = number;
  else if (unit == u"px" || unit.empty())
    points = number * 72 / 96;
  else if (unit == u"em" || unit == u"rem")
    points = number * Current;
  else if (unit == u"%")
    points = number * Current / 100;
  else if (unit == u"pc")
    points = number * 12;
  else if (unit == u"in")
    points = number * 72;
  else if (unit == u"cm")
    points = number * 72 / 2.54;
  else if (unit == u"mm")
    points = number * 72 / 25.4;
  else
    return Current;
  // Tested before rounding, because lround has no defined result for a value too large for its
  // type. Sizes that round to 0 are raised to 1.
  if (!(points < 1000)) return 1000;
  return std::clamp(static_cast<int>(std::lround(points)), 1, 1000);
}

// Maps a charset name to a code page, ignoring case and surrounding blanks. 0 means the name is
// unknown or the system lacks the page, and the caller must then choose an encoding itself.
TRVCodePage HtmlCharsetCodePage(const TRVUnicodeString& Name) {
  TRVUnicodeString n = LowerCaseUnicode(rvhtmlvalues_detail::TrimCSS(Name));
  if (n == u"utf-8" || n == u"utf8" || n == u"unicode-1-1-utf-8") return CP_UTF8;
  // Pages that say Latin-1 or ASCII are read as Windows-1252, as browsers read them.
  if (n == u"iso-8859-1" || n == u"latin1" || n == u"l1" || n == u"us-ascii" || n == u"ascii" || n == u"iso8859-1" ||
      n == u"iso_8859-1")
    return 1252;
  static const struct {
    const char16_t* Name;
    TRVCodePage CodePage;
  } Names[] = {{u"koi8-r", 20866},    {u"koi8-u", 21866},      {u"shift_jis", 932},      {u"shift-jis", 932},
               {u"sjis", 932},        {u"x-sjis", 932},        {u"windows-31j", 932},    {u"euc-jp", 20932},
               {u"gb2312", 936},      {u"gbk", 936},           {u"x-gbk", 936},          {u"gb18030", 54936},
               {u"big5", 950},        {u"euc-kr", 949},        {u"ks_c_5601-1987", 949}, {u"ibm866", 866},
               {u"cp866", 866},       {u"macintosh", 10000},   {u"x-mac-roman", 10000},  {u"tis-620", 874},
               {u"iso-8859-11", 874}, {u"iso-8859-15", 28605}, {u"latin9", 28605}};
  TRVCodePage cp = 0;
  for (const auto& e : Names)
    if (n == e.Name) cp = e.CodePage;
  // Gives the number that follows prefix, or 0 when n starts otherwise or no integer follows. None
  // of the ranges tested below contains 0, so 0 safely means no match.
  auto numberAfter = [&n](std::u16string_view prefix) {
    if (n.compare(0, prefix.size(), prefix) != 0) return 0;
    return StrToIntDef(n.substr(prefix.size()), 0);
  };
  // Names outside the table are built from their number: "windows-1251" and "cp1251" give 1251,
  // and "iso-8859-2" gives 28590 + 2 = 28592. The ranges keep out numbers that belong to no page
  // of the family.
  if (cp == 0) {
    if (int w = numberAfter(u"windows-"); w == 874 || (w >= 1250 && w <= 1258))
      cp = static_cast<TRVCodePage>(w);
    else if (int c = numberAfter(u"cp"); c >= 1250 && c <= 1258)
      cp = static_cast<TRVCodePage>(c);
    else if (int x = numberAfter(u"x-cp"); x >= 1250 && x <= 1258)
      cp = static_cast<TRVCodePage>(x);
    else if (int iso = numberAfter(u"iso-8859-"); iso >= 2 && iso <= 16)
      cp = static_cast<TRVCodePage>(28590 + iso);
  }
  return cp != 0 && IsValidCodePage(cp) ? cp : 0;
}

// Looks for a charset in the meta tags within the first 1024 bytes and returns it in lower case,
// or empty when none is declared. It works on raw bytes, since the encoding is not known until
// this answer is there.
TRVUnicodeString DeclaredHtmlCharset(std::string_view Page) {
  std::string head(Page.substr(0, 1024));
  for (char& c : head)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (std::size_t at = head.find("<meta"); at != std::string::npos; at = head.find("<meta", at + 5)) {
    const std::size_t end = head.find('>', at);
    const std::string tag = head.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // One search serves both forms, charset="utf-8" and content="text/html; charset=utf-8",
    // because it does not ask which attribute the word stands in.
    const std::size_t cs = tag.find("charset");
    if (cs == std::string::npos) continue;
    std::size_t v = cs + 7;
    while (v < tag.size() && (tag[v] == ' ' || tag[v] == '\t' || tag[v] == '\r' || tag[v] == '\n')) ++v;
    // Without a "=" the word is no declaration, and the search goes on with the next meta tag.
    if (v >= tag.size() || tag[v] != '=') continue;
    ++v;
    while (v < tag.size() && (tag[v] == ' ' || tag[v] == '\t' || tag[v] == '\r' || tag[v] == '\n')) ++v;
    // An opening quote is there in the first form but not in the second, where the value ends at
    // the quote that closes content.
    if (v < tag.size() && (tag[v] == '"' || tag[v] == '\'')) ++v;
    std::size_t e = v;
    while (e < tag.size() && tag[e] != '"' && tag[e] != '\'' && tag[e] != ';' && tag[e] != ' ' && tag[e] != '/' &&
           tag[e] != '\t' && tag[e] != '\r' && tag[e] != '\n')
      ++e;
    // An empty value does not end the search; a later meta tag may still name a charset.
    if (e > v) return AsciiToUnicode(tag.substr(v, e - v));
  }
  return {};
}
