/*
 * Converts text between UTF-8, UTF-16 and little-endian bytes, turns numbers into text and back,
 * rounds, and fills in format strings. Number text is built as ASCII with std::to_chars, widened
 * by AsciiToUnicode, and given its separators from the one process-wide FormatSettings object,
 * which float parsing reads too. The integer parsers rest on TryStrToInt64, and the raising
 * variants wrap the Try variants and throw EConvertError. FloatToStrF chooses between digit
 * strings from SignificantDigits and plain decimals from FixedText; Format walks its specifiers
 * and hands floating arguments to FloatToStrF. The case helpers change only ASCII letters.
 */
#include "platform/base/SysUtils.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>

// ---- exceptions ---------------------------------------------------------------------------

Exception::Exception(UnicodeString msg) : FMessage(std::move(msg)), FWhat(UnicodeToUtf8(FMessage)) {}
// FWhat keeps the bytes exactly as given, while FMessage holds the decoded text, so ill-formed
// bytes show as U+FFFD in Message() but stay unchanged in what().
Exception::Exception(std::string_view utf8msg) : FMessage(Utf8ToUnicode(utf8msg)), FWhat(utf8msg) {}

// ---- UTF conversion -------------------------------------------------------------------------

UnicodeString Utf8ToUnicode(std::string_view s) {
  UnicodeString r;
  // One unit per byte is an upper bound: a sequence of two or three bytes gives one unit, one of
  // four bytes gives two, so the string does not grow again.
  r.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned c = p[i];
    if (c < 0x80) {
      r.push_back(static_cast<char16_t>(c));
      ++i;
      continue;
    }
    int len = 0;
    // min is the smallest code point that needs this many bytes. It exposes overlong forms: C0 80
    // decodes to 0, which is below 0x80, and is refused.
    char32_t cp = 0, min = 0;
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
    // A lead byte that fits none of the patterns leaves len at 0. The length test comes before the
    // loop so that a sequence cut off at the end of the input is not read past it.
    bool ok = len > 0 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // The four-byte pattern can spell values above U+10FFFF, and the three-byte one can spell
    // surrogates. Both must be refused here, or the result would hold units that are not valid
    // UTF-16.
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    // A broken sequence gives one U+FFFD, and decoding resumes at the next byte that is not a
    // continuation byte. E2 82 41 becomes U+FFFD followed by "A", so the good letter after the
    // damage survives.
    if (!ok) {
      r.push_back(u'\xFFFD');
      ++i;
      // skip the continuation bytes of the broken sequence
      while (i < n && (p[i] & 0xC0) == 0x80) ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // Above U+FFFF the value is split into a surrogate pair. U+1F600 less 0x10000 is 0xF600; its
      // upper ten bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
      cp -= 0x10000;
      r.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      r.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      r.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return r;
}

std::string UnicodeToUtf16LE(std::u16string_view s) {
  std::string r(s.size() * 2, '\0');
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The bytes are taken out by shifting, not by copying memory, so the order is the same on
    // every machine: U+20AC is stored as AC 20.
    r[2 * i] = static_cast<char>(s[i] & 0xFF);
    r[2 * i + 1] = static_cast<char>(s[i] >> 8);
  }
  return r;
}

UnicodeString Utf16LEToUnicode(std::string_view bytes) {
  UnicodeString r(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < r.size(); ++i)
    r[i] = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                 (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
  return r;
}

std::string UnicodeToUtf8(std::u16string_view s) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra step
      // of i keeps the low half from being read again as an unpaired surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // an unpaired surrogate has no UTF-8 form
    }
    if (c < 0x80) {
      r.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      r.push_back(static_cast<char>(0xC0 | (c >> 6)));
      r.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      r.push_back(static_cast<char>(0xE0 | (c >> 12)));
      r.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      r.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      r.push_back(static_cast<char>(0xF0 | (c >> 18)));
      r.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      r.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      r.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return r;
}

UnicodeString AsciiToUnicode(std::string_view s) {
  UnicodeString r(s.size(), u'\0');
  // The cast to unsigned char matters where char is signed: byte E9 must become U+00E9, and sign
  // extension would make it U+FFE9.
  for (std::size_t i = 0; i < s.size(); ++i) r[i] = static_cast<unsigned char>(s[i]);
  return r;
}

TFormatSettings& FormatSettings() {
  // Built on the first call and shared from then on. Callers get a reference, so a changed
  // separator affects later formatting and parsing throughout the process.
  static TFormatSettings settings;
  return settings;
}

// ---- numbers --------------------------------------------------------------------------------

UnicodeString IntToStr(std::int64_t v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return AsciiToUnicode(std::string_view(buf, res.ptr - buf));
}

// Writes v in upper-case hexadecimal, padded with zeros to at least the given number of digits; a
// longer number is not cut.
static UnicodeString HexDigits(std::uint64_t v, int digits) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v, 16);
  UnicodeString r = AsciiToUnicode(std::string_view(buf, res.ptr - buf));
  for (auto& c : r)
    if (c >= u'a' && c <= u'f') c = static_cast<char16_t>(c - u'a' + u'A');
  if (static_cast<int>(r.size()) < digits) r.insert(0, digits - r.size(), u'0');
  return r;
}

// With digits 0, -1 gives FFFFFFFF, while -2147483649 lies below the 32-bit range and gives all
// sixteen digits, FFFFFFFF7FFFFFFF.
UnicodeString IntToHex(std::int64_t v, int digits) {
  // Negative 32-bit values print as their 32-bit two's complement, as the runtime does.
  std::uint64_t u = (v < 0 && v >= INT32_MIN) ? static_cast<std::uint32_t>(v) : static_cast<std::uint64_t>(v);
  return HexDigits(u, digits);
}

bool TryStrToInt64(std::u16string_view s, std::int64_t& value) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) neg = s[i++] == u'-';
  int base = 10;
  if (i < s.size() && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) { base = 16; ++i; }
  else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) { base = 16; i += 2; }
  // Text with nothing after the blanks, sign or prefix ("", "-", "$") is no number. As on the
  // other failures, value is left untouched.
  if (i >= s.size()) return false;
  std::uint64_t acc = 0;
  // The largest magnitude accepted: a negative decimal may reach 2^63, one more than a positive
  // one, and hexadecimal may fill all 64 bits, so "$FFFFFFFFFFFFFFFF" reads as -1.
  const std::uint64_t limit = base == 16 ? UINT64_MAX : (neg ? std::uint64_t(INT64_MAX) + 1 : INT64_MAX);
  for (; i < s.size(); ++i) {
    char16_t c = s[i];
    unsigned d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return false;
    // Tests acc * base + d against the limit before computing it, so the product cannot wrap. For
    // positive decimals with acc at 922337203685477580, the digit 7 passes (the quotient is the
    // same number) and 8 fails (the quotient is one less).
    if (acc > (limit - d) / base) return false;
    acc = acc * base + d;
  }
  std::int64_t v = static_cast<std::int64_t>(acc);
  // The negation is done on the unsigned value, because 2^63 has no positive signed form to
  // negate.
  value = neg ? static_cast<std::int64_t>(0 - acc) : v;
  return true;
}

bool TryStrToInt(std::u16string_view s, int& value) {
  std::int64_t v;
  if (!TryStrToInt64(s, v)) return false;
  // Hexadecimal text may spell a negative 32-bit value ("$FFFFFFFF").
  if (v > INT32_MAX && v <= static_cast<std::int64_t>(UINT32_MAX)) {
    // Looks at the text again to see whether it had a hexadecimal prefix, since the parsed value
    // no longer tells. "$FFFFFFFF" goes on to become -1, while "4294967295" is refused as too
    // large.
    std::size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'-' || s[i] == u'+')) ++i;
    if (i < s.size() && s[i] != u'$' && s[i] != u'x' && s[i] != u'X' &&
        !(s[i] == u'0' && i + 1 < s.size() && (s[i + 1] == u'x' || s[i + 1] == u'X')))
      return false;
    v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  }
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

int StrToInt(std::u16string_view s) {
  int v;
  if (!TryStrToInt(s, v)) throw EConvertError(u"'" + UnicodeString(s) + u"' is not a valid integer value");
  return v;
}

std::int64_t StrToInt64(std::u16string_view s) {
  std::int64_t v;
  if (!TryStrToInt64(s, v)) throw EConvertError(u"'" + UnicodeString(s) + u"' is not a valid integer value");
  return v;
}

int StrToIntDef(std::u16string_view s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}

// Checks the grammar itself and copies the number into an ASCII buffer, with "." in place of the
// process separator, because std::from_chars knows only the point. Blanks and control characters
// at both ends are ignored, but thousand separators are not accepted.
bool TryStrToFloat(std::u16string_view s, long double& value) {
  const char16_t sep = FormatSettings().DecimalSeparator;
  std::size_t i = 0, n = s.size();
  while (i < n && s[i] <= u' ') ++i;
  while (n > i && s[n - 1] <= u' ') --n;
  std::string buf;
  if (i < n && (s[i] == u'-' || s[i] == u'+')) buf.push_back(static_cast<char>(s[i++]));
  bool digits = false;
  while (i < n && s[i] >= u'0' && s[i] <= u'9') { buf.push_back(static_cast<char>(s[i++])); digits = true; }
  if (i < n && s[i] == sep) {
    buf.push_back('.');
    ++i;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') { buf.push_back(static_cast<char>(s[i++])); digits = true; }
  }
  // Digits on one side of the separator are enough, so with the default separator ".5" and "5."
  // pass, while a lone sign or separator fails.
  if (!digits) return false;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    buf.push_back('e');
    ++i;
    if (i < n && (s[i] == u'-' || s[i] == u'+')) buf.push_back(static_cast<char>(s[i++]));
    bool expDigits = false;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') { buf.push_back(static_cast<char>(s[i++])); expDigits = true; }
    // An "e" must be followed by digits; "1e" and "1e+" are refused and not read as 1.
    if (!expDigits) return false;
  }
  if (i != n) return false;
  const char* first = buf.data();
  // std::from_chars accepts a leading minus but no plus, so the plus is stepped over.
  if (*first == '+') ++first;
  long double v = 0;
  auto res = std::from_chars(first, buf.data() + buf.size(), v);
  if (res.ec == std::errc::invalid_argument || res.ptr != buf.data() + buf.size()) return false;
  if (res.ec == std::errc::result_out_of_range && std::isinf(v)) return false;
  value = v;
  return true;
}

long double StrToFloat(std::u16string_view s) {
  long double v;
  if (!TryStrToFloat(s, v))
    throw EConvertError(u"'" + UnicodeString(s) + u"' is not a valid floating point value");
  return v;
}

namespace {

// Decimal digits of |v| rounded to `precision` significant digits, and the exponent of the first.
struct Digits {
  std::string digits;  // without trailing zeros removed
  int exponent = 0;    // value = 0.d1d2d3... * 10^(exponent+1), i.e. d1 is at 10^exponent
  // Stays false for negative zero, so that no "-0" is printed.
  bool negative = false;
};

// Lets std::to_chars round in scientific form and takes the result apart: 1234.5 at precision 6
// gives "1.23450e+03", so the digits are "123450" and the exponent 3. The exponent is read after
// rounding, so a carry is counted: 9.99 at precision 2 gives "10" and exponent 1. The precision
// must be at least 1, which FloatToStrF sees to.
Digits SignificantDigits(long double v, int precision) {
  Digits d;
  d.negative = std::signbit(v) && v != 0;
  v = std::fabs(v);
  char buf[128];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision - 1);
  std::string_view s(buf, res.ptr - buf);
  auto e = s.find('e');
  for (char c : s.substr(0, e))
    if (c != '.') d.digits.push_back(c);
  int ex = 0;
  // The plus sign of the exponent is skipped because std::from_chars does not accept it.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), ex);
  d.exponent = ex;
  if (v == 0) d.exponent = 0;
  return d;
}

// The sign is not counted in minDigits: exponent 5 with a forced sign and three digits gives
// "E+005", and -5 with no minimum gives "E-5".
UnicodeString ExponentText(int exp, bool alwaysSign, int minDigits) {
  UnicodeString r = u"E";
  if (exp < 0) r += u'-';
  else if (alwaysSign) r += u'+';
  UnicodeString digits = IntToStr(exp < 0 ? -exp : exp);
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), u'0');
  return r + digits;
}

UnicodeString FixedText(long double v, int decimals, bool thousands) {
  char buf[6000];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, decimals);
  // A text too long for the buffer gives an empty string rather than a cut number.
  if (res.ec != std::errc()) return u"";
  std::string s(buf, res.ptr - buf);
  auto dot = s.find('.');
  std::string intPart = s.substr(0, dot);
  UnicodeString r;
  const auto& fs = FormatSettings();
  for (std::size_t i = 0; i < intPart.size(); ++i) {
    // A separator goes in where the digits still to come are a multiple of three: in 1234567 that
    // is before the 2 and the 5, giving 1,234,567.
    if (thousands && i > 0 && (intPart.size() - i) % 3 == 0) r += fs.ThousandSeparator;
    r += static_cast<char16_t>(intPart[i]);
  }
  if (dot != std::string::npos) {
    r += fs.DecimalSeparator;
    r += AsciiToUnicode(s.substr(dot + 1));
  }
  // The sign is decided from the rounded text and not from v, so -0.001 with two decimals prints
  // as 0.00 without a minus.
  bool allZero = true;
  for (char c : s)
    if (c >= '1' && c <= '9') allZero = false;
  if (std::signbit(v) && !allZero) r.insert(0, 1, u'-');
  return r;
}

}  // namespace

// The meaning of digits depends on the format: for ffGeneral and ffExponent it is the least number
// of exponent digits, for the others the number of decimals. The precision counts significant
// digits and is held between 1 and 18.
UnicodeString FloatToStrF(long double v, TFloatFormat format, int precision, int digits) {
  if (std::isnan(v)) return u"NAN";
  if (std::isinf(v)) return v > 0 ? u"INF" : u"-INF";
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  const auto& fs = FormatSettings();
  switch (format) {
    case ffGeneral: {
      Digits d = SignificantDigits(v, precision);
      while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
      if (v == 0) return u"0";
      UnicodeString r;
      if (d.negative) r += u'-';
      // Plain notation is used while the whole part fits the precision and the value is not too
      // small: 0.00001 (exponent -5) stays plain, but 0.000001 becomes 1E-6. At precision 15, 1E15
      // is the first power of ten in exponent form.
      if (d.exponent < precision && d.exponent >= -5) {
        if (d.exponent < 0) {
          r += u'0';
          r += fs.DecimalSeparator;
          // Restores the zeros between the separator and the first digit: 0.00125 has digits "125"
          // and exponent -3, so two zeros are added.
          r.append(-d.exponent - 1, u'0');
          r += AsciiToUnicode(d.digits);
        } else {
          std::string ds = d.digits;
          // The trailing zeros removed above may belong to the whole part: 1200 is left as "12"
          // with exponent 3 and must be filled up to four digits again.
          if (static_cast<int>(ds.size()) < d.exponent + 1) ds.append(d.exponent + 1 - ds.size(), '0');
          r += AsciiToUnicode(ds.substr(0, d.exponent + 1));
          if (static_cast<int>(ds.size()) > d.exponent + 1) {
            r += fs.DecimalSeparator;
            r += AsciiToUnicode(ds.substr(d.exponent + 1));
          }
        }
        return r;
      }
      r += static_cast<char16_t>(d.digits[0]);
      if (d.digits.size() > 1) {
        r += fs.DecimalSeparator;
        r += AsciiToUnicode(d.digits.substr(1));
      }
      return r + ExponentText(d.exponent, false, digits);
    }
    case ffExponent: {
      Digits d = SignificantDigits(v, precision);
      UnicodeString r;
      if (d.negative) r += u'-';
      r += static_cast<char16_t>(d.digits[0]);
      if (d.digits.size() > 1) {
        r += fs.DecimalSeparator;
        r += AsciiToUnicode(d.digits.substr(1));
      }
      return r + ExponentText(d.exponent, true, digits > 4 ? 4 : digits);
    }
    case ffFixed:
    case ffNumber: {
      Digits d = SignificantDigits(v, precision);
      // A number with more whole digits than the precision cannot be written out faithfully, so it
      // goes to the general format, which then uses an exponent: at precision 18, 1e18 prints as
      // 1E18.
      if (d.exponent >= precision) return FloatToStrF(v, ffGeneral, precision, 0);
      return FixedText(v, digits < 0 ? 0 : (digits > 18 ? 18 : digits), format == ffNumber);
    }
    case ffCurrency: {
      // The magnitude is formatted without its sign so that the minus can stand before the
      // currency string: with the default settings and two decimals, -1.5 gives -$1.50.
      UnicodeString num = FixedText(std::fabs(v), digits < 0 ? 0 : digits, true);
      return (v < 0 ? u"-" : u"") + fs.CurrencyString + num;
    }
  }
  return u"";
}

// Fifteen digits hide the noise of binary fractions: the double sum 0.1 + 0.2 prints as 0.3.
UnicodeString FloatToStr(long double v) { return FloatToStrF(v, ffGeneral, 15, 0); }

std::int64_t Round(long double v) {
  // Halves go to even. In the default rounding mode the processor's own rounding does exactly
  // that, without the two changes of its control word that a floor costs (layout rounds every
  // scaled length through here).
  if (std::fegetround() == FE_TONEAREST) return static_cast<std::int64_t>(std::rint(v));
  // For other rounding modes the halves are settled by hand: a half moves up only when the floor
  // is odd. 2.5 stays at 2, 3.5 goes to 4, and -2.5 has the floor -3 and goes to -2.
  long double f = std::floor(v);
  long double diff = v - f;
  if (diff > 0.5L || (diff == 0.5L && std::fmod(f, 2.0L) != 0)) f += 1;
  return static_cast<std::int64_t>(f);
}

// Drops the fraction toward zero, so -2.7 gives -2, where a floor would give -3.
std::int64_t Trunc(long double v) { return static_cast<std::int64_t>(v); }

// Works on magnitudes and puts the sign back at the end, which makes halves move away from zero on
// both sides: 7 * 1 / 2 gives (7 + 1) / 2 = 4, and -7 gives -4. A result outside the int range
// also answers -1, so a caller cannot tell that from a true -1.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  std::int64_t num = static_cast<std::int64_t>(a) * b;
  const bool neg = (num < 0) != (c < 0);
  std::uint64_t an = num < 0 ? static_cast<std::uint64_t>(-num) : static_cast<std::uint64_t>(num);
  std::uint64_t ac = c < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(c)) : static_cast<std::uint64_t>(c);
  std::uint64_t q = (an + ac / 2) / ac;
  // A negative result may have the magnitude 2147483648, one more than a positive one.
  if (q > static_cast<std::uint64_t>(INT32_MAX) + (neg ? 1 : 0)) return -1;
  return neg ? static_cast<int>(-static_cast<std::int64_t>(q)) : static_cast<int>(q);
}

// ---- Format ---------------------------------------------------------------------------------

namespace {

// Being marked noreturn, it can end a branch that yields no value, as the type checks in Format
// do.
[[noreturn]] void BadFormat(std::u16string_view fmt) {
  throw EConvertError(u"Format '" + UnicodeString(fmt) + u"' invalid or incompatible with argument");
}

}  // namespace

UnicodeString Format(std::u16string_view fmt, std::initializer_list<TVarRec> args) {
  return Format(fmt, args.begin(), args.size());
}

UnicodeString Format(std::u16string_view fmt, const TVarRec* args, std::size_t count) {
  UnicodeString out;
  out.reserve(fmt.size() + 16);
  std::size_t argIndex = 0;
  std::size_t i = 0;
  const std::size_t n = fmt.size();

  // Hands out arguments in order and raises when they run out. An explicit index moves argIndex,
  // and later specifiers go on from there: "%1:s %s" with a, b, c gives "b c".
  auto nextArg = [&]() -> const TVarRec& {
    if (argIndex >= count)
      throw EConvertError(u"No argument for format '" + UnicodeString(fmt) + u"'");
    return args[argIndex++];
  };
  // A number in the specifier, or "*" taking an integer argument; -1 when absent.
  auto readNumber = [&]() -> long long {
    if (i < n && fmt[i] == u'*') {
      ++i;
      const auto& a = nextArg();
      if (!std::holds_alternative<std::int64_t>(a.Value())) BadFormat(fmt);
      return std::get<std::int64_t>(a.Value());
    }
    if (i >= n || fmt[i] < u'0' || fmt[i] > u'9') return -1;
    long long v = 0;
    while (i < n && fmt[i] >= u'0' && fmt[i] <= u'9') {
      v = v * 10 + (fmt[i++] - u'0');
      if (v > 100000) BadFormat(fmt);  // no field this wide is ever meant
    }
    return v;
  };

  while (i < n) {
    char16_t c = fmt[i];
    if (c != u'%') {
      out += c;
      ++i;
      continue;
    }
    ++i;
    if (i >= n) BadFormat(fmt);
    if (fmt[i] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    // [index:]
    long long num = readNumber();
    // The first number may be an index or a width, and only a colon after it tells which. An empty
    // index, as in "%:d", means argument 0. Resetting num to -1 lets a minus and a width follow.
    if (i < n && fmt[i] == u':') {
      if (num < 0) num = 0;
      argIndex = static_cast<std::size_t>(num);
      ++i;
      num = -1;
    }
    bool left = false;
    // A minus is looked for only when no number is pending, since it must stand before the width:
    // "%-5d" and "%1:-5d" are valid, "%5-d" is not.
    if (num < 0 && i < n && fmt[i] == u'-') {
      left = true;
      ++i;
    }
    long long width = num >= 0 ? num : readNumber();
    long long prec = -1;
    if (i < n && fmt[i] == u'.') {
      ++i;
      prec = readNumber();
      if (prec < 0) BadFormat(fmt);
    }
    if (i >= n) BadFormat(fmt);
    char16_t type = fmt[i++];
    if (type >= u'A' && type <= u'Z') type = static_cast<char16_t>(type - u'A' + u'a');
    // The value is taken only after width and precision, so arguments for "*" come before it:
    // "%*.*f" with 8, 2 and 3.14159 gives 3.14 padded to eight characters.
    const TVarRec& arg = nextArg();
    const auto& v = arg.Value();
    UnicodeString text;
    switch (type) {
      case u'd':
      case u'u': {
        if (!std::holds_alternative<std::int64_t>(v)) BadFormat(fmt);
        std::int64_t x = std::get<std::int64_t>(v);
        bool neg = false;
        std::uint64_t mag;
        if (type == u'u') {
          // A negative value in the 32-bit range prints as a 32-bit unsigned number, so -1 gives
          // 4294967295, in line with IntToHex.
          mag = (x < 0 && x >= INT32_MIN) ? static_cast<std::uint32_t>(x) : static_cast<std::uint64_t>(x);
        } else {
          neg = x < 0;
          // Subtracting in unsigned arithmetic gives the right magnitude even for the smallest
          // 64-bit value, whose signed negation would overflow.
          mag = neg ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
        }
        char buf[32];
        auto res = std::to_chars(buf, buf + sizeof buf, mag);
        text = AsciiToUnicode(std::string_view(buf, res.ptr - buf));
        // Zeros are added before the sign, so the precision counts digits alone: "%.3d" with -5
        // gives -005.
        if (prec > 0 && static_cast<long long>(text.size()) < prec) text.insert(0, prec - text.size(), u'0');
        if (neg) text.insert(0, 1, u'-');
        break;
      }
      case u'x': {
        if (!std::holds_alternative<std::int64_t>(v)) BadFormat(fmt);
        text = IntToHex(std::get<std::int64_t>(v), prec > 0 ? static_cast<int>(prec) : 0);
        break;
      }
      case u'p': {
        std::uint64_t p = std::holds_alternative<std::uintptr_t>(v) ? std::get<std::uintptr_t>(v) : 0;
        if (!std::holds_alternative<std::uintptr_t>(v)) BadFormat(fmt);
        text = HexDigits(p, 8);
        break;
      }
      case u'e':
      case u'f':
      case u'g':
      case u'n':
      case u'm': {
        long double x;
        // Integers are not converted: "%f" with the argument 1 raises EConvertError, and the
        // caller must pass 1.0.
        if (std::holds_alternative<long double>(v)) x = std::get<long double>(v);
        else BadFormat(fmt);
        // For e and g the precision means significant digits, 15 by default; for f, n and m it
        // means decimals, with the significant digits fixed at 18.
        if (type == u'e') text = FloatToStrF(x, ffExponent, prec < 0 ? 15 : static_cast<int>(prec), 3);
        else if (type == u'f') text = FloatToStrF(x, ffFixed, 18, prec < 0 ? 2 : static_cast<int>(prec));
        else if (type == u'g') text = FloatToStrF(x, ffGeneral, prec < 0 ? 15 : static_cast<int>(prec), 3);
        else if (type == u'n') text = FloatToStrF(x, ffNumber, 18, prec < 0 ? 2 : static_cast<int>(prec));
        else text = FloatToStrF(x, ffCurrency, 18, prec < 0 ? FormatSettings().CurrencyDecimals : static_cast<int>(prec));
        break;
      }
      case u's': {
        if (!std::holds_alternative<UnicodeString>(v)) BadFormat(fmt);
        text = std::get<UnicodeString>(v);
        // For strings the precision is a maximum length, counted in UTF-16 code units.
        if (prec >= 0 && static_cast<long long>(text.size()) > prec) text.resize(static_cast<std::size_t>(prec));
        break;
      }
      default:
        BadFormat(fmt);
    }
    // The width only pads; a longer text is written whole.
    if (width > 0 && static_cast<long long>(text.size()) < width) {
      if (left) text.append(width - text.size(), u' ');
      else text.insert(0, width - text.size(), u' ');
    }
    out += text;
  }
  return out;
}

// ---- small text helpers ---------------------------------------------------------------------

UnicodeString TrimLeft(std::u16string_view s) {
  // Control characters such as tabs and line ends count as blanks too, because everything up to
  // U+0020 is dropped.
  std::size_t i = 0;
  while (i < s.size() && s[i] <= u' ') ++i;
  return UnicodeString(s.substr(i));
}

UnicodeString TrimRight(std::u16string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] <= u' ') --n;
  return UnicodeString(s.substr(0, n));
}

UnicodeString Trim(std::u16string_view s) { return TrimRight(TrimLeft(s)); }

UnicodeString UpperCaseAscii(std::u16string_view s) {
  UnicodeString r(s);
  // Other letters, accented ones included, stay as they are, and the length does not change.
  for (auto& c : r)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return r;
}

UnicodeString LowerCaseAscii(std::u16string_view s) {
  UnicodeString r(s);
  for (auto& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return r;
}

// Letters are compared in upper case, which decides how they sort against the signs between "Z"
// and "a": "a" comes before "_", because 0x41 is below 0x5F. When one text begins with the other,
// the shorter comes first.
int CompareTextAscii(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return static_cast<int>(x) - static_cast<int>(y);
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool SameTextAscii(std::u16string_view a, std::u16string_view b) { return CompareTextAscii(a, b) == 0; }
