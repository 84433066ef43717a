/*
 * Pins down the base helpers by exact results: formatting, number conversion, rounding and the
 * UTF-8 and UTF-16 transcoders. Each test calls the helpers directly and compares whole strings or
 * values, with bad input expected either to raise EConvertError or to be repaired with U+FFFD. Two
 * settings outlive a call, the decimal separator and the processor's rounding mode, so the tests
 * that change them put them back at their end.
 */
#include <gtest/gtest.h>

#include <cfenv>

#include "platform/base/SysUtils.h"

TEST(Format, IndexSpecifiersWidthsAndPrecisions) {
  struct Case { std::u16string fmt; std::u16string expected; };
  EXPECT_EQ(Format(u"%1:s %0:s", {u"a", u"b"}), u"b a");
  // A precision on %d counts digits without the sign, so -5 under %.3d becomes -005.
  EXPECT_EQ(Format(u"%d|%5d|%-5d|%.3d", {7, 42, 42, -5}), u"7|   42|42   |-005");
  // %u reads -1 as an unsigned 32-bit value, 2^32 - 1.
  EXPECT_EQ(Format(u"%x %.4x %u", {255, 10, -1}), u"FF 000A 4294967295");
  EXPECT_EQ(Format(u"%s%%%.2s", {u"abc", u"xyz"}), u"abc%xy");
  EXPECT_EQ(Format(u"%.2f %g %e", {3.14159, 0.5, 1234.5}), u"3.14 0.5 1.23450000000000E+003");
  // The star takes its width from the argument list, before the value: 4 is the width and 7 is
  // printed.
  EXPECT_EQ(Format(u"%*d", {4, 7}), u"   7");
  // An unindexed specifier goes on from the last indexed one: after %0 comes argument 1.
  EXPECT_EQ(Format(u"%0:s-%s", {u"x", u"y"}), u"x-y");
}

TEST(Format, BadFormatsRaise) {
  // No arguments are given, so the well-formed %d fails for want of a value.
  for (const char16_t* fmt : {u"%", u"%q", u"%d", u"%.s", u"%1"}) {
    EXPECT_THROW(Format(fmt, {}), EConvertError) << UnicodeToUtf8(fmt);
  }
  EXPECT_THROW(Format(u"%d", {u"text"}), EConvertError);
  EXPECT_THROW(Format(u"%s", {5}), EConvertError);
  EXPECT_THROW(Format(u"%f", {5}), EConvertError);
}

TEST(Numbers, IntConversions) {
  EXPECT_EQ(IntToStr(-123), u"-123");
  EXPECT_EQ(IntToHex(255, 4), u"00FF");
  EXPECT_EQ(StrToInt(u"  -42"), -42);
  EXPECT_EQ(StrToInt(u"$FF"), 255);
  EXPECT_EQ(StrToInt(u"0x10"), 16);
  EXPECT_EQ(StrToInt(u"-2147483648"), INT32_MIN);
  // 2147483648 is INT32_MAX + 1. Leading spaces are accepted above, a trailing one is not.
  for (const char16_t* bad : {u"", u"12a", u"2147483648", u"- 1", u"1 "}) {
    EXPECT_THROW(StrToInt(bad), EConvertError) << UnicodeToUtf8(bad);
  }
  try {
    StrToInt(u"x1y");
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'x1y' is not a valid integer value");
  }
}

TEST(Numbers, FloatConversionsFollowTheDecimalSeparator) {
  EXPECT_EQ(FloatToStr(1.5), u"1.5");
  EXPECT_EQ(FloatToStr(100), u"100");
  EXPECT_EQ(FloatToStr(1e20), u"1E20");
  EXPECT_EQ(FloatToStr(1.5e-7), u"1.5E-7");
  EXPECT_EQ(FloatToStr(0.0001), u"0.0001");
  EXPECT_EQ(FloatToStr(-0.25), u"-0.25");
  EXPECT_EQ(FloatToStr(0.1), u"0.1");
  EXPECT_DOUBLE_EQ(static_cast<double>(StrToFloat(u" 2.5e2 ")), 250.0);
  EXPECT_THROW(StrToFloat(u"2,5"), EConvertError);
  // The separator governs both directions: a comma is now read and written, and the dot is
  // refused.
  FormatSettings().DecimalSeparator = u',';
  EXPECT_DOUBLE_EQ(static_cast<double>(StrToFloat(u"2,5")), 2.5);
  EXPECT_EQ(FloatToStr(2.5), u"2,5");
  EXPECT_THROW(StrToFloat(u"2.5"), EConvertError);
  FormatSettings().DecimalSeparator = u'.';
}

TEST(Numbers, TwoRoundingRules) {
  // Halves to even whatever rounding mode the processor is left in.
  for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    // The last case needs long double: above 2^52 a double has no room for a half.
    const struct {
      long double Value;
      std::int64_t Rounded;
    } cases[] = {{2.5, 2},    {3.5, 4},
                 {-2.5, -2},  {2.4999, 2},
                 {-3.5, -4},  {0.5, 0},
                 {-0.5, 0},   {1.5000001, 2},
                 {-7.25, -7}, {1234567.5, 1234568},
                 {-0.49, 0},  {4503599627370497.5L, 4503599627370498}};
    for (const auto& c : cases)
      EXPECT_EQ(Round(c.Value), c.Rounded) << static_cast<double>(c.Value) << " mode " << mode;
  }
  std::fesetround(FE_TONEAREST);
  // MulDiv takes halves away from zero, unlike Round: 2.5 gives 3 and -2.5 gives -3.
  EXPECT_EQ(MulDiv(5, 1, 2), 3);
  EXPECT_EQ(MulDiv(-5, 1, 2), -3);
  EXPECT_EQ(MulDiv(5, -1, 2), -3);
  EXPECT_EQ(MulDiv(7, 3, 0), -1);
  // The quotient 4000000000 does not fit 32 bits, which gives the same -1 as a zero divisor.
  EXPECT_EQ(MulDiv(2000000000, 2, 1), -1);
  EXPECT_EQ(MulDiv(1440, 96, 1440), 96);
}

TEST(Utf, RoundTripAndRepair) {
  const std::u16string s = u"a\u00E9\u0436\U0001F600z";
  EXPECT_EQ(Utf8ToUnicode(UnicodeToUtf8(s)), s);
  EXPECT_EQ(Utf8ToUnicode("a\xC3"), u"a\uFFFD");
  EXPECT_EQ(Utf8ToUnicode("\xE0\x80\x80"), u"\uFFFD");  // overlong
  EXPECT_EQ(UnicodeToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

TEST(Utf, LittleEndianSixteenBitBytes) {
  const std::u16string s = u"a\u0436\U0001F600";
  // The length is passed because the literal holds zero bytes. U+1F600 is the pair D83D DE00,
  // stored low byte first.
  const std::string bytes("a\0\x36\x04\x3D\xD8\x00\xDE", 8);
  EXPECT_EQ(UnicodeToUtf16LE(s), bytes);
  EXPECT_EQ(Utf16LEToUnicode(bytes), s);
  EXPECT_EQ(Utf16LEToUnicode(bytes + "x"), s);  // the odd last byte is left out
  EXPECT_EQ(Utf16LEToUnicode(""), u"");
  EXPECT_EQ(UnicodeToUtf16LE(u""), "");
}
