/*
 * Formats numbers, strings, colours and dates as PDF or XMP bytes, in good part through append
 * routines that extend a caller's string, with thin wrappers that return a new one. Dates go
 * through seconds since the Unix epoch and are broken down with no zone conversion, so a date-time
 * prints the wall-clock fields it holds; only TimeZoneBias and NowLocal consult the local zone.
 * TAnsiStringList collects lines and joins or splits them as text. TBitStream gathers bits in one
 * 32-bit word and passes it on as it fills, so a partial word reaches the stream only through
 * FlushBits or the destructor.
 */
#include "pdf/PDFMisc.h"

#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/FontData.h"
#include "platform/graphics/Pictures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "engine/foundation/RVUni.h"
#include "platform/base/NLS.h"

// ---- numbers ------------------------------------------------------------------------------------

void AppendPDFInt(std::string& out, std::int64_t n) {
  // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
  // of room and its error code need not be looked at.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

std::string PDFIntToStr(std::int64_t n) {
  std::string s;
  AppendPDFInt(s, n);
  return s;
}

// The value is scaled to a whole number of hundredths (or hundred-thousandths), rounded once, then
// split into integer and fraction by division. 12.345 becomes about 1234.5, rounds to 1235 and
// prints as 12 and 35. Rounding before the split lets a carry reach the integer part: 0.999 gives
// 100 hundredths and prints "1".
void AppendPDFFloat(std::string& out, Extended x, bool precise) {
  // PDF has no notation for infinities or NaN, and converting one to an integer below would be
  // undefined, so a zero keeps the output well formed.
  if (!std::isfinite(x)) {
    out += '0';
    return;
  }
  const int decimals = precise ? 5 : 2;
  const Extended scale = precise ? 100000.0L : 100.0L;
  Extended scaled = std::fabs(x) * scale;
  if (scaled >= 9.0e17L) {  // beyond what a 64-bit integer holds: no decimals are meaningful
    // Room for every digit of the largest double and its sign; a value past the largest double
    // is written as that.
    char buf[std::numeric_limits<double>::max_exponent10 + 3];
    const long double largest = std::numeric_limits<double>::max();
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(std::clamp(std::round(x), -largest, largest)),
                           std::chars_format::fixed, 0);
    out.append(buf, r.ptr);
    return;
  }
  // The caller means the decimal value the binary number approximates: 12.345 is stored a hair
  // below, yet must round up. A nudge of a few parts in 10^13 settles such ties and is far below
  // anything a coordinate can carry.
  std::uint64_t v = static_cast<std::uint64_t>(std::floor(scaled * (1.0L + 2e-13L) + 0.5L));
  // Tested before the sign is written: -0.004 rounds to no hundredths at all and must not leave a
  // lone minus in front of the zero.
  if (v == 0) {
    out += '0';
    return;
  }
  if (x < 0) out += '-';
  std::uint64_t ip = v / static_cast<std::uint64_t>(scale);
  std::uint64_t fp = v % static_cast<std::uint64_t>(scale);
  AppendPDFInt(out, static_cast<std::int64_t>(ip));
  if (fp != 0) {
    // The digits are filled from the right over the full number of decimals, which keeps the
    // leading zeros of the fraction: 0.05 has fp = 5 and gives "05", not "5". The trailing zeros
    // are dropped afterwards, so 0.5 goes from "50" to "5".
    char digits[5];
    for (int i = decimals - 1; i >= 0; --i) {
      digits[i] = static_cast<char>('0' + fp % 10);
      fp /= 10;
    }
    int n = decimals;
    while (n > 0 && digits[n - 1] == '0') --n;
    out += '.';
    out.append(digits, n);
  }
}

std::string PDFFloatToStr(bool precise, Extended x) {
  std::string s;
  AppendPDFFloat(s, x, precise);
  return s;
}

std::string PDFObjectRef(int n) {
  std::string s = PDFIntToStr(n);
  s += " 0 R";
  return s;
}

std::string IntToZeroPaddedStr(std::int64_t n, int width) {
  std::string s = PDFIntToStr(n);
  // The width is a minimum: 7 at width 4 gives "0007", while a number that is already longer is
  // kept whole and never cut.
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
  return s;
}

std::string FormatIntQuad(int a, int b, int c, int d) {
  std::string s;
  AppendPDFInt(s, a);
  s += ' ';
  AppendPDFInt(s, b);
  s += ' ';
  AppendPDFInt(s, c);
  s += ' ';
  AppendPDFInt(s, d);
  return s;
}

std::string PDFRectToStr(const TRect& r) { return FormatIntQuad(r.Left, r.Bottom, r.Right, r.Top); }

// ---- strings ------------------------------------------------------------------------------------

void AppendPDFEscaped(std::string& out, std::string_view s) {
  // Parentheses and backslash would end or alter a literal string. Line breaks are escaped because
  // a reader turns a bare carriage return inside such a string into a line feed, which would
  // change the bytes. All other bytes, zero and those above 0x7F included, pass unchanged; the
  // enclosing parentheses are left to the caller.
  for (char c : s) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '(': out += "\\("; break;
      case ')': out += "\\)"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
}

std::string PDFName(std::string_view s) { return "/" + PDFEscapeName(s); }

std::string PDFEscapeName(std::string_view s) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string r;
  r.reserve(s.size());
  for (char ch : s) {
    // The unsigned copy matters twice: a byte such as 0xE9 must compare as above 0x7F, and its
    // high half must index Hex as 14 and not as a negative number. "A B" comes out as "A#20B".
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == 0) continue;
    const bool regular = c > 0x20 && c < 0x7F && !std::strchr("()<>[]{}/%#", c);
    if (regular) {
      r += ch;
    } else {
      r += '#';
      r += Hex[c >> 4];
      r += Hex[c & 15];
    }
  }
  return r;
}

std::string PDFEscapeString(std::string_view s) {
  std::string r;
  r.reserve(s.size() + 8);
  AppendPDFEscaped(r, s);
  return r;
}

std::string WideToPDFTextString(std::u16string_view w) {
  std::string r;
  r.reserve(2 + 2 * w.size());
  r += '\xFE';
  r += '\xFF';
  for (char16_t c : w) {
    r += static_cast<char>(c >> 8);
    r += static_cast<char>(c & 0xFF);
  }
  return r;
}

// The three branches follow the UTF-8 lengths: below 0x80 one byte, below 0x800 two, otherwise
// three. U+00E9 takes the middle one and gives C3 A9.
std::string UTF16ToUTF8(std::u16string_view w) {
  std::string r;
  r.reserve(w.size());
  for (char16_t c : w) {
    if (c < 0x80) {
      r += static_cast<char>(c);
    } else if (c < 0x800) {
      r += static_cast<char>(0xC0 | (c >> 6));
      r += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      r += static_cast<char>(0xE0 | (c >> 12));
      r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return r;
}

std::u16string WideCharsToStr(const char16_t* p, int n) {
  if (!p || n <= 0) return {};
  return std::u16string(p, p + n);
}

// Positions count from 1, and 0 means not found, also for an empty sub or a start past the end.
// Looking for "b" in "abcb" from 3 starts at offset 2, finds offset 3 and returns 4.
int AnsiPosFrom(std::string_view sub, std::string_view s, int start) {
  if (start < 1) start = 1;
  if (sub.empty() || static_cast<std::size_t>(start) > s.size()) return 0;
  auto p = s.find(sub, start - 1);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

std::string ReplaceCharByStr(std::string_view s, char c, std::string_view r) {
  std::string out;
  out.reserve(s.size());
  for (char x : s) {
    if (x == c)
      out += r;
    else
      out += x;
  }
  return out;
}

// Works on bytes, not characters: only a to z change, so the bytes of a multi-byte encoding above
// 0x7F stay intact and the result does not depend on a locale.
std::string UpperCaseASCII(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

std::string LowerCaseASCII(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

int ClassifyTextBytes(BYTE charset, std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return charset == 0 ? 1 : 2;
  return 0;
}

std::string XMLEscape(std::string_view utf8) {
  std::string r;
  r.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      case '\'': r += "&apos;"; break;
      default:
        // Control characters other than tab and line breaks are not allowed in XML 1.0.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
          r += ' ';
        else
          r += c;
    }
  }
  return r;
}

// ---- hexadecimal --------------------------------------------------------------------------------

static const char kHex[] = "0123456789ABCDEF";

std::string ByteToHex(BYTE b) { return {kHex[b >> 4], kHex[b & 15]}; }

std::string WordToHex(WORD w) {
  return {kHex[(w >> 12) & 15], kHex[(w >> 8) & 15], kHex[(w >> 4) & 15], kHex[w & 15]};
}

std::string BytesToHex(const void* p, int n) {
  std::string r;
  if (!p || n <= 0) return r;
  // Two digits are written for each byte, high half first, so the length is known in advance. Null
  // or a count of zero or less has already returned an empty string.
  r.reserve(2 * n);
  auto b = static_cast<const unsigned char*>(p);
  for (int i = 0; i < n; ++i) {
    r += kHex[b[i] >> 4];
    r += kHex[b[i] & 15];
  }
  return r;
}

std::string StrToHexString(std::string_view s, bool brackets) {
  std::string r = BytesToHex(s.data(), static_cast<int>(s.size()));
  // The angle brackets are the delimiters of a PDF hexadecimal string; without them the caller
  // gets the bare digits.
  if (brackets) r = "<" + r + ">";
  return r;
}

// ---- colours ------------------------------------------------------------------------------------

TPDFColor ColorToPDFRGB(TColor c) {
  TPDFColor r;
  r.ColorSpace = csRGB;
  // Red sits in the lowest byte of a TColor and blue in the third, so 0x0000FF is pure red and
  // gives 1 0 0. Bits above the third byte are ignored. Dividing by 255 maps the byte range onto
  // the 0 to 1 that PDF expects.
  r.Red = (c & 0xFF) / 255.0L;
  r.Green = ((c >> 8) & 0xFF) / 255.0L;
  r.Blue = ((c >> 16) & 0xFF) / 255.0L;
  return r;
}

TPDFColor GrayColor(Extended g) {
  TPDFColor r;
  r.ColorSpace = csGray;
  r.Gray = g;
  return r;
}

// Writes the operands alone, in the order PDF takes them; the operator that sets the colour is up
// to the caller. Components are written with two decimals, so a byte of 128 (0.50196) becomes
// "0.5".
std::string PDFColorToStr(const TPDFColor& color) {
  std::string s;
  switch (color.ColorSpace) {
    case csGray:
      AppendPDFFloat(s, color.Gray);
      break;
    case csRGB:
      AppendPDFFloat(s, color.Red);
      s += ' ';
      AppendPDFFloat(s, color.Green);
      s += ' ';
      AppendPDFFloat(s, color.Blue);
      break;
    case csCMYK:
      AppendPDFFloat(s, color.Cyan);
      s += ' ';
      AppendPDFFloat(s, color.Magenta);
      s += ' ';
      AppendPDFFloat(s, color.Yellow);
      s += ' ';
      AppendPDFFloat(s, color.Key);
      break;
  }
  return s;
}

// ---- time ---------------------------------------------------------------------------------------

// TDateTime counts days from 1899-12-30; 25569 days lie between it and the Unix epoch.
static constexpr double kUnixEpochDays = 25569.0;

static std::time_t DateTimeToSeconds(TDateTime t) {
  // A fraction of a day is rarely exact in binary, so the product can fall just short of a whole
  // second. Rounding restores it where truncation would show a second too few. 25570.5 is 1.5 days
  // after the epoch and gives 129600.
  return static_cast<std::time_t>(std::llround((t - kUnixEpochDays) * 86400.0));
}

static TDateTime SecondsToDateTime(std::time_t s) {
  return kUnixEpochDays + static_cast<double>(s) / 86400.0;
}

int TimeZoneBias(TDateTime localTime) {
  // The local wall-clock value read as if it were UTC gives a moment; mktime on the broken-down
  // local value gives the real one; their difference is the bias at that moment.
  std::time_t asUtc = DateTimeToSeconds(localTime);
  // Two hours east of UTC, local noon is first read as 12:00 UTC; mktime then finds that the real
  // moment was 10:00 UTC. The difference of -7200 seconds returns -120, which LocalToUTC adds as a
  // fraction of a day.
  std::tm tm{};
  gmtime_r(&asUtc, &tm);
  // A negative value makes mktime decide itself whether daylight saving time applies on that date.
  // The zero gmtime_r leaves here would claim standard time and put summer dates off by the
  // daylight shift.
  tm.tm_isdst = -1;
  std::time_t real = mktime(&tm);
  // mktime reports failure as -1; local time is then treated as UTC.
  if (real == static_cast<std::time_t>(-1)) return 0;
  return static_cast<int>((real - asUtc) / 60);
}

TDateTime LocalToUTC(TDateTime t) { return t + TimeZoneBias(t) / 1440.0; }

TDateTime NowLocal() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_gmtoff is the offset in seconds east of UTC, daylight saving included. Adding it shifts the
  // count so that the epoch-based conversion yields local wall-clock fields.
  return SecondsToDateTime(now + tm.tm_gmtoff);
}

TDateTime NowUTC() { return SecondsToDateTime(std::time(nullptr)); }

// The value is broken down by gmtime_r even when it holds local time: localtime_r would apply the
// zone offset a second time. Callers must still add 1900 to the year and 1 to the month.
static std::tm BrokenDown(TDateTime t) {
  std::time_t s = DateTimeToSeconds(t);
  std::tm tm{};
  gmtime_r(&s, &tm);
  return tm;
}

static void AppendTwo(std::string& s, int v) {
  s += static_cast<char>('0' + v / 10 % 10);
  s += static_cast<char>('0' + v % 10);
}

// Gives 14 digits for a four-digit year, for example "20240305070809" for 5 March 2024, 07:08:09.
// It adds neither a prefix nor a zone suffix, so a caller that needs them supplies them and picks
// local time or UTC.
std::string FormatPDFDateTime(TDateTime t) {
  std::tm tm = BrokenDown(t);
  std::string s = IntToZeroPaddedStr(tm.tm_year + 1900, 4);
  AppendTwo(s, tm.tm_mon + 1);
  AppendTwo(s, tm.tm_mday);
  AppendTwo(s, tm.tm_hour);
  AppendTwo(s, tm.tm_min);
  AppendTwo(s, tm.tm_sec);
  return s;
}

std::string FormatXMPDate(TDateTime t) {
  std::tm tm = BrokenDown(t);
  std::string s = IntToZeroPaddedStr(tm.tm_year + 1900, 4);
  s += '-';
  AppendTwo(s, tm.tm_mon + 1);
  s += '-';
  AppendTwo(s, tm.tm_mday);
  return s;
}

std::string FormatXMPTime(TDateTime t) {
  std::tm tm = BrokenDown(t);
  std::string s;
  AppendTwo(s, tm.tm_hour);
  s += ':';
  AppendTwo(s, tm.tm_min);
  s += ':';
  AppendTwo(s, tm.tm_sec);
  return s;
}

// ---- code pages ---------------------------------------------------------------------------------

// The engine's table of character sets, with the system's own code pages (ANSI, OEM, Mac) fixed:
// a document written here must not depend on the machine that writes it.
UINT PDFCharsetToCodePage(BYTE charset) {
  switch (const UINT cp = CharsetToCodePage(charset)) {
    case CP_ACP:
    case CP_OEMCP: return 1252;
    case CP_MACCP: return 10000;
    default: return cp;
  }
}

namespace {
constexpr std::size_t kFaceNameLength = 31;  // the longest face name a logical font holds
}

bool IsTrueTypeFontName(const UnicodeString& name, BYTE charset) {
  if (name.empty()) return false;
  // Only the first entry returned decides. The name is cut first, so a longer name is judged by
  // its first 31 characters.
  const auto families = EnumFontFamiliesForCharset(name.substr(0, kFaceNameLength), charset);
  return !families.empty() && families.front().TrueType;
}

UnicodeString FindTrueTypeFaceForCharset(BYTE charset) {
  if (charset == DEFAULT_CHARSET) charset = ANSI_CHARSET;  // the system's default character set here
  for (const TFontFamilyEntry& e : EnumFontFamiliesForCharset(UnicodeString(), charset)) {
    if (!e.TrueType) continue;
    // The family asked for by its own name must list the character set again: a name that
    // stands for another family after substitution does not count.
    const auto again = EnumFontFamiliesForCharset(e.Family, charset);
    if (!again.empty() && again.front().TrueType) return e.Family.substr(0, kFaceNameLength);
  }
  return {};
}

// ---- bits and geometry --------------------------------------------------------------------------

int BitCount(std::uint32_t v) { return __builtin_popcount(v); }
// __builtin_clz is undefined for zero, hence the separate -1. 0x50 has its top bit at index 6,
// from which HighestPowerOfTwo makes 0x40. That function needs its own zero test, since a shift by
// -1 would be undefined.
int HighestBitIndex(std::uint32_t v) { return v == 0 ? -1 : 31 - __builtin_clz(v); }
std::uint32_t HighestPowerOfTwo(std::uint32_t v) { return v == 0 ? 0 : 1u << HighestBitIndex(v); }
std::uint32_t RotateLeft32(std::uint32_t v, int n) {
  // The mask brings every count into 0 to 31, so -8 becomes 24 and rotates right by 8. Zero is
  // returned apart because the other half would shift by 32, which is undefined for a 32-bit
  // value.
  n &= 31;
  return n == 0 ? v : (v << n) | (v >> (32 - n));
}
std::uint32_t ByteSwap32(std::uint32_t v) { return __builtin_bswap32(v); }
std::uint64_t ByteSwap64(std::uint32_t hi, std::uint32_t lo) {
  return __builtin_bswap64((static_cast<std::uint64_t>(hi) << 32) | lo);
}

TDoublePoint RotatePoint(Extended angle, Extended x, Extended y) {
  // The angle is in degrees and the turn is about the origin, counterclockwise where y points up:
  // (1, 0) at 90 goes to (0, 1), within rounding.
  Extended a = angle * M_PIl / 180.0L;
  return {x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a)};
}

void SwapInts(int& a, int& b) { std::swap(a, b); }
void SwapExtendeds(Extended& a, Extended& b) { std::swap(a, b); }
void NormalizeIntRect(int& x1, int& y1, int& x2, int& y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
}
void NormalizeExtRect(Extended& x1, Extended& y1, Extended& x2, Extended& y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
}

// ---- TAnsiStringList ----------------------------------------------------------------------------

int TAnsiStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw EStringListError(Format(u"List index out of bounds (%d)", {index}));
  return index;
}

// Capacity rises 4, 8, 12, 28, 44, 60, 76, 95: small fixed steps first, then a quarter at a time,
// so a long list is not moved for every few lines added.
void TAnsiStringList::Grow() {
  int delta = FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
  SetCapacity(FCapacity + delta);
}

// FCapacity is the list's own figure and may differ from the vector's. A smaller value lowers the
// figure but frees no memory, because reserve never shrinks; only Clear gives memory back.
void TAnsiStringList::SetCapacity(int value) {
  if (value < Count() || value > 134217727)
    throw EStringListError(Format(u"List capacity out of bounds (%d)", {value}));
  FCapacity = value;
  FList.reserve(static_cast<std::size_t>(value));
}

// Appends at the end without looking at order or duplicates. A caller that relies on Find has to
// keep the items sorted itself. The item starts with no object.
int TAnsiStringList::Add(std::string s) {
  if (Count() == FCapacity) Grow();
  FList.push_back({std::move(s), nullptr});
  return Count() - 1;
}

const std::string& TAnsiStringList::Get(int index) const { return FList[CheckIndex(index)].FString; }
TObject* TAnsiStringList::GetObject(int index) const { return FList[CheckIndex(index)].FObject; }
void TAnsiStringList::PutObject(int index, TObject* obj) { FList[CheckIndex(index)].FObject = obj; }
// Drops the item and its object pointer but does not delete the object: the list never owns what
// PutObject stored.
void TAnsiStringList::Delete(int index) { FList.erase(FList.begin() + CheckIndex(index)); }

int TAnsiStringList::IndexOfObject(const TObject* obj) const {
  for (int i = 0; i < Count(); ++i)
    if (FList[i].FObject == obj) return i;
  return -1;
}

// Only ASCII letters are folded, to upper case, and bytes compare as unsigned. An underscore
// therefore sorts after the letters, and a text sorts before any longer one it begins. A list
// searched with Find must be sorted by exactly this order.
static int CompareTextBytes(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// A binary search for the first item not below s. On a miss, index is where s would be inserted:
// "d" in A, C, E gives 2. On a match without AcceptDuplicates, setting lo to mid ends the loop at
// once; with it, the search goes on left to the first of the equal items.
bool TAnsiStringList::Find(std::string_view s, int& index) const {
  bool found = false;
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareTextBytes(FList[mid].FString, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (!AcceptDuplicates) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

void TAnsiStringList::Clear() {
  // Swapping with an empty temporary frees the vector's memory, which clear() would keep.
  // TPDFPage::Save depends on this to let go of a written page's content.
  std::vector<TItem>().swap(FList);
  FCapacity = 0;
}

// The last item gets a line break too, so texts can be appended one after another without joining
// their lines.
void TAnsiStringList::AppendText(std::string& out) const {
  for (const auto& it : FList) {
    out += it.FString;
    out += LineBreak;
  }
}

std::string TAnsiStringList::Text() const {
  std::size_t n = 0;
  for (const auto& it : FList) n += it.FString.size() + LineBreak.size();
  std::string r;
  r.reserve(n);
  AppendText(r);
  return r;
}

// CR, LF and the pair CR LF each end one line. "a\n\nb" gives three items, the middle one empty,
// while a break at the very end adds no empty item, so the output of Text with its default break
// splits back into the same lines. The view must not point into this list's own items, because
// Clear frees them before it is read.
void TAnsiStringList::SetText(std::string_view text) {
  Clear();
  std::size_t i = 0, start = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      Add(std::string(text.substr(start, i - start)));
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
    ++i;
  }
  if (start < text.size()) Add(std::string(text.substr(start)));
}

void TAnsiStringList::SaveToStream(TStream& stream) const {
  std::string t = Text();
  if (!t.empty()) stream.Write(t.data(), static_cast<std::int64_t>(t.size()));
}

// ---- TBitStream ---------------------------------------------------------------------------------

TBitStream::~TBitStream() {
  // Bits still pending are written here, so the stream must outlive this object. An exception
  // leaving a destructor would end the program, so a failed last write goes unnoticed; a caller
  // that must know calls FlushBits first.
  try {
    if (FCurrentBit < 32) FlushBits();
  } catch (...) {
  }
}

// FCurrentBit counts the free low bits of FBuffer: 32 means empty, and it is never 0 between calls
// because a full word is flushed at once. Three bits 101 on an empty buffer leave 29 free and
// 0xA0000000 stored. Counts above 32 are treated as 32.
void TBitStream::Put(std::uint32_t value, int count) {
  if (count <= 0) return;
  if (count > 32) count = 32;
  // Stray bits above count would be OR-ed into bits already stored. A full 32 needs no mask, and
  // shifting by 32 to build one would be undefined.
  if (count < 32) value &= (1u << count) - 1;
  if (count <= FCurrentBit) {
    FCurrentBit -= count;
    if (count == 32)
      FBuffer = value;
    else
      FBuffer |= value << FCurrentBit;
    if (FCurrentBit == 0) FlushBits();
  } else {
    // The value straddles two words. With 4 bits free and the byte 0xAB, rest is 4: A completes
    // the old word, and after the flush B becomes the top of the new one, 0xB0000000, with 28 bits
    // free. As at least one bit was free and one did not fit, both shifts stay within 1 to 31.
    int rest = count - FCurrentBit;
    FBuffer |= value >> rest;
    // FlushBits derives the byte count from this field, so it must show a full word before the
    // call.
    FCurrentBit = 0;
    FlushBits();
    FCurrentBit = 32 - rest;
    FBuffer = value << FCurrentBit;
  }
}

void TBitStream::Put64(std::uint64_t value, int count) {
  if (count <= 32) {
    Put(static_cast<std::uint32_t>(value), count);
  } else {
    Put(static_cast<std::uint32_t>(value), 32);
    Put(static_cast<std::uint32_t>(value >> 32), count - 32);
  }
}

void TBitStream::Write(const void* buffer, int count) {
  auto b = static_cast<const unsigned char*>(buffer);
  // Bytes may bypass the buffer only when it is empty. Even whole pending bytes would otherwise
  // come out after the new ones, so in that case each byte goes through Put.
  if (FCurrentBit == 32) {
    if (count > 0) FStream.Write(b, count);
    return;
  }
  for (int i = 0; i < count; ++i) Put(b[i], 8);
}

// Writes the pending bits, filled up with zeros to a whole byte: 12 bits give 2 bytes, none give
// nothing. A call in the middle of the data therefore moves the output to a byte boundary.
void TBitStream::FlushBits() {
  int bits = 32 - FCurrentBit;
  int bytes = (bits + 7) / 8;
  unsigned char out[4] = {static_cast<unsigned char>(FBuffer >> 24),
                          static_cast<unsigned char>(FBuffer >> 16),
                          static_cast<unsigned char>(FBuffer >> 8),
                          static_cast<unsigned char>(FBuffer)};
  // The state is reset before the write, so if the stream throws, the destructor does not send the
  // same bits again.
  FBuffer = 0;
  FCurrentBit = 32;
  if (bytes > 0) FStream.Write(out, bytes);
}

// ---- TObjList -----------------------------------------------------------------------------------

TObject* TObjList::GetItem(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return FItems[index];
}

void TObjList::Clear() {
  // An owning list must hold an object only once, since a second entry would delete it twice. A
  // list that does not own its items only forgets the pointers.
  if (FOwnsObjects)
    for (TObject* o : FItems) delete o;
  FItems.clear();
}

// ---- bitmaps ------------------------------------------------------------------------------------

void MirrorBitmap(TBitmap& bitmap, bool horizontal, bool vertical) {
  const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
  if (w <= 0 || h <= 0 || (!horizontal && !vertical)) return;
  const std::size_t stride = static_cast<std::size_t>(bitmap.BytesPerScanLine());
  if (vertical) {
    // Whole rows, padding included, are exchanged from the outside in through one spare row; with
    // an odd height the middle row stays where it is.
    std::vector<std::uint8_t> tmp(stride);
    for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
      std::uint8_t* a = bitmap.ScanLine(top);
      std::uint8_t* b = bitmap.ScanLine(bottom);
      std::memcpy(tmp.data(), a, stride);
      std::memcpy(a, b, stride);
      std::memcpy(b, tmp.data(), stride);
    }
  }
  if (!horizontal) return;
  const int bits = PixelFormatBits(bitmap.GetPixelFormat());
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    if (bits >= 8) {
      const std::size_t bytes = static_cast<std::size_t>(bits / 8);
      for (int l = 0, r = w - 1; l < r; ++l, --r)
        std::swap_ranges(row + l * bytes, row + (l + 1) * bytes, row + r * bytes);
    } else {
      // Packed pixels, the leftmost in the high bits of a byte.
      const int perByte = 8 / bits, mask = (1 << bits) - 1;
      // With 4 bits per pixel, pixel 0 is shifted down by 4 and pixel 1 by 0. Only the w pixels
      // are exchanged, so unused bits at the end of a row keep their place.
      auto get = [&](int x) {
        return (row[x / perByte] >> (8 - bits - (x % perByte) * bits)) & mask;
      };
      auto put = [&](int x, int v) {
        const int shift = 8 - bits - (x % perByte) * bits;
        row[x / perByte] = static_cast<std::uint8_t>((row[x / perByte] & ~(mask << shift)) | (v << shift));
      };
      for (int l = 0, r = w - 1; l < r; ++l, --r) {
        // Both pixels are read before either is written, because near the middle they can share a
        // byte.
        const int a = get(l), b = get(r);
        put(l, b);
        put(r, a);
      }
    }
  }
}
