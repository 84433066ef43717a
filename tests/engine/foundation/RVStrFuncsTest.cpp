/*
 * Checks string helpers against fixed inputs and results: number formatting and parsing, counted
 * and zero-terminated buffer scans, search, case change, trimming, replacing, quoting and line
 * breaks. Larger groups run from a local table, with the failing input usually streamed into the
 * message. The ANSI results depend on the current code page, and the expected bytes are those of
 * 1252 unless a test switches it. The case test changes both that code page and IsWinNT, and has
 * to put them back because later tests run in the same process.
 */
#include "engine/foundation/RVStrFuncs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/foundation/RVUni.h"
#include "platform/base/NLS.h"

namespace {

TEST(RVStrFuncsNumbers, FormattingAndParsing) {
  EXPECT_EQ(IntToStrAnsi(-42), "-42");
  EXPECT_EQ(IntToStrUnicode(2147483647), u"2147483647");
  // The lowest int is written as a subtraction because 2147483648 by itself does not fit an int.
  EXPECT_EQ(IntToStrUnicode(-2147483647 - 1), u"-2147483648");
  // The second argument is a minimum digit count: 255 is padded to four digits, while 0xABCDE
  // below keeps all five although two are asked for. Negative values print as their 32-bit
  // pattern.
  EXPECT_EQ(IntToHexAnsi(255, 4), "00FF");
  EXPECT_EQ(IntToHexUnicode(0xABCDE, 2), u"ABCDE");
  EXPECT_EQ(IntToHexUnicode(-1, 1), u"FFFFFFFF");
  EXPECT_EQ(StrToIntAnsi("-17"), -17);
  // A leading dollar sign selects hexadecimal, so 1F gives 16 + 15 = 31.
  EXPECT_EQ(StrToIntUnicode(u"$1F"), 31);
  EXPECT_DOUBLE_EQ(static_cast<double>(AnsiStrToFloat("2.5")), 2.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(UnicodeStrToFloat(u"-0.125")), -0.125);

  struct Bad {
    const char* Text;
    const char16_t* Message;
    bool Float;
  };
  const Bad bad[] = {
      {"12a", u"'12a' is not a valid integer value", false},
      {"", u"'' is not a valid integer value", false},
      {"\xC0", u"'\u00C0' is not a valid integer value", false},  // widened as ANSI text
      {"1.2.3", u"'1.2.3' is not a valid floating point value", true},
  };
  for (const Bad& b : bad) {
    try {
      if (b.Float)
        AnsiStrToFloat(b.Text);
      else
        StrToIntAnsi(b.Text);
      // Reached only when the call returns normally. An exception of another type passes the
      // handler and fails the test as well.
      ADD_FAILURE() << b.Text << " must raise";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), b.Message);
    }
  }
  EXPECT_THROW(StrToIntUnicode(u"x"), EConvertError);
  EXPECT_THROW(UnicodeStrToFloat(u"x"), EConvertError);
}

// Every byte value, at lengths that end inside, at and past the sixteen-byte steps, in both cases,
// against the digits written one byte at a time.
TEST(RVStrFuncsNumbers, BytesToHexAtEveryLengthAndCase) {
  std::vector<std::uint8_t> bytes(300);
  // Since 7 is odd, the first 256 indices give each byte value exactly once. The i / 256 term
  // shifts the repeat by one, so index 256 holds 1 where index 0 holds 0.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  for (bool capitals : {false, true})
    for (std::size_t n : {0, 1, 15, 16, 17, 31, 32, 33, 256, 300}) {
      std::string expected;
      for (std::size_t i = 0; i < n; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, capitals ? "%02X" : "%02x", bytes[i]);
        expected += two;
      }
      std::string out(2 * n + 1, '#');  // nothing written past the digits
      BytesToHex(bytes.data(), n, out.data(), capitals);
      EXPECT_EQ(out, expected + "#") << n << (capitals ? " capitals" : " small letters");
    }
}

TEST(RVStrFuncsBuffers, ZeroTerminated) {
  EXPECT_EQ(StrLenW(u"abc"), 3);
  EXPECT_EQ(StrLenW(u""), 0);

  struct Cmp {
    const char16_t* A;
    const char16_t* B;
    int N;
    int Sign;
  };
  // N is an upper limit, not a length: "abc" and "abd" are equal over two units, and limits of 5
  // or 10 must still stop at the terminator instead of reading past the literals.
  const Cmp cmps[] = {
      {u"abc", u"abd", 3, -1}, {u"abc", u"abd", 2, 0}, {u"abd", u"abc", 5, 1},
      {u"ab", u"ab", 10, 0},   {u"ab", u"abc", 3, -1}, {u"x", u"y", 0, 0},
  };
  for (const Cmp& c : cmps) {
    const int r = StrLCompW(c.A, c.B, c.N);
    // Reduces the result to -1, 0 or 1, so the table fixes the order but not the size of the
    // difference.
    EXPECT_EQ((r > 0) - (r < 0), c.Sign) << UnicodeToUtf8(c.A) << " " << UnicodeToUtf8(c.B);
  }
  EXPECT_EQ(StrLCompW(u"b", u"a", 1), 1);

  const char16_t* s = u"hello";
  EXPECT_EQ(StrScanW(s, u'l'), s + 2);
  // The terminator itself can be searched for and is found at index 5, just past the last letter.
  EXPECT_EQ(StrScanW(s, u'\0'), s + 5);
  EXPECT_EQ(StrScanW(s, u'z'), nullptr);
  EXPECT_EQ(StrScanW(nullptr, u'a'), nullptr);

  // The counted scan is bounded by its length alone: it passes the zero at index 1 to reach b, but
  // does not see c at index 3 when the length is 3.
  const char16_t withZero[] = {u'a', 0, u'b', u'c'};
  EXPECT_EQ(StrScanLenW(withZero, u'b', 4), withZero + 2);
  EXPECT_EQ(StrScanLenW(withZero, u'c', 3), nullptr);
  EXPECT_EQ(StrScanLenW(withZero, 0, 4), withZero + 1);
  EXPECT_EQ(StrScanLenW(nullptr, u'a', 4), nullptr);

  const char16_t text[] = {u'x', 0, u'a', u'b', u'a', u'b', u'c'};
  struct PosCase {
    const char16_t* Pattern;
    int N, M;
    int At;  // -1: not found
  };
  // A match has to fit inside N: "ab" starts at index 2 and needs four units, so N = 3 finds
  // nothing. "abc" fails at index 2, where the third unit is a, and matches at 4. An empty pattern
  // is never found.
  const PosCase cases[] = {
      {u"abc", 7, 3, 4}, {u"ab", 7, 2, 2}, {u"ab", 3, 2, -1}, {u"abc", 7, 0, -1},
      {u"abc", 0, 3, -1}, {u"abcabcabc", 7, 8, -1}, {u"zz", 7, 2, -1},
  };
  for (const PosCase& c : cases) {
    const char16_t* r = StrPosLenW(text, c.N, c.Pattern, c.M);
    if (c.At < 0)
      EXPECT_EQ(r, nullptr) << UnicodeToUtf8(c.Pattern);
    else
      EXPECT_EQ(r, text + c.At) << UnicodeToUtf8(c.Pattern);
  }
  // A start place that holds a zero is skipped even though a zero pattern would match there.
  const char16_t zeroPattern[] = {0, u'q'};
  EXPECT_EQ(StrPosLenW(text, 7, zeroPattern, 2), nullptr);
}

TEST(RVStrFuncsSearch, AnsiAndUnicode) {
  using namespace std::string_literals;
  struct Case {
    std::string Sub, S;
    int Offset;  // 0: PosAnsi
    int Result;
  };
  // Results count from 1, and 0 means not found. A search from an offset includes that position,
  // so "c" in "abc" from 3 gives 3.
  const Case cases[] = {
      {"b", "abc", 0, 2},
      {"bc", "abc", 0, 2},
      {"", "abc", 0, 0},
      {"x", "", 0, 0},
      {"c", "ab\0c"s, 0, 0},  // after a zero byte
      {"cd", "ab\0cd"s, 0, 0},
      {"\0"s, "ab\0c"s, 0, 0},  // the terminator is not found
      {"a", "aba", 2, 3},
      {"ab", "abab", 2, 3},
      {"a", "aba", -1, 0},
      {"ab", "abab", 4, 0},  // too little room: no search
      {"b", "abc", 3, 0},
      {"c", "abc", 3, 3},
  };
  for (const Case& c : cases) {
    const int r = c.Offset == 0 ? PosAnsi(c.Sub, c.S) : PosExAnsi(c.Sub, c.S, c.Offset);
    EXPECT_EQ(r, c.Result) << c.Sub << " in " << c.S << " from " << c.Offset;
  }
  // Needs its own check because an offset of 0 in the table selects PosAnsi instead.
  EXPECT_EQ(PosExAnsi("a", "aba", 0), 0);

  EXPECT_EQ(PosUnicode(u"\u0410", u"x\u0410"), 2);
  EXPECT_EQ(PosUnicode(u"", u"abc"), 0);
  // The explicit length keeps the embedded zero in the string. The Unicode search goes past it to
  // position 4, where the ANSI search of the same text gives 0.
  EXPECT_EQ(PosUnicode(u"c", UnicodeString(u"ab\0c", 4)), 4);  // no zero rule here
  EXPECT_EQ(PosExUnicode(u"a", u"aba", 2), 3);
  EXPECT_EQ(PosExUnicode(u"a", u"aba", 0), 0);
  EXPECT_EQ(PosExUnicode(u"a", u"aba", 4), 0);
}

TEST(RVStrFuncsCase, UnicodeAndAnsi) {
  EXPECT_EQ(UpperCaseUnicode(u""), u"");
  EXPECT_EQ(LowerCaseUnicode(u""), u"");
  const UnicodeString withZero(u"a\0\u0431\u00DF", 4);
  // The embedded zero does not end the conversion, and sharp s stays one unit instead of growing
  // to SS.
  EXPECT_EQ(UpperCaseUnicode(withZero), UnicodeString(u"A\0\u0411\u00DF", 4));
  EXPECT_EQ(LowerCaseUnicode(u"\u0411\u0130Z"), u"\u0431iz");
  // With the flag off, the text comes back unchanged. It must be set again before other code
  // relies on case conversion.
  IsWinNT = false;
  EXPECT_EQ(UpperCaseUnicode(u"abc"), u"abc");
  IsWinNT = true;

  EXPECT_EQ(UpperCaseAnsi("abc\xE9\xFF"), "ABC\xC9\x9F");  // 1252: e acute and y diaeresis
  EXPECT_EQ(LowerCaseAnsi("ABC\xC9\x8A"), "abc\xE9\x9A");
  EXPECT_EQ(UpperCaseAnsi("\xDF\xB5"), "\xDF\xB5");  // sharp s and micro have no upper case here
  SetACP(1251);
  // The same byte 0xFF became 0x9F under 1252 above, so the result has to follow the code page set
  // at the time of the call.
  EXPECT_EQ(UpperCaseAnsi("\xE0\xFF"), "\xC0\xDF");
  SetACP(932);
  // In a multibyte code page a trail byte that looks like a letter is left alone.
  EXPECT_EQ(UpperCaseAnsi("a\x82\x61z"), "A\x82\x61Z");
  // EXPECT failures do not leave the test, so this line is still reached after one. The euro byte
  // in the format test needs 1252.
  SetACP(1252);
}

TEST(RVStrFuncsFormat, FormatAndTrim) {
  EXPECT_EQ(FormatUnicode(u"%1:s %0:s", {u"a", u"b"}), u"b a");
  EXPECT_EQ(FormatAnsi("%s=%d", {"k\xE9", 5}), "k\xE9=5");
  // Unicode arguments are converted to the ANSI code page: the euro sign has byte 0x80 in 1252,
  // and the Cyrillic letter has none and becomes a question mark.
  EXPECT_EQ(FormatAnsi("%s", {UnicodeString(u"\u20AC\u0410")}), "\x80?");
  EXPECT_THROW(FormatAnsi("%", {}), EConvertError);

  struct Case {
    std::string In, Out;
  };
  // Control characters are trimmed along with spaces, but the no-break space 0xA0 stays.
  const Case cases[] = {
      {"  a b \t\r\n", "a b"}, {"\x01x\x1F", "x"}, {"   ", ""}, {"", ""}, {"\xA0x\xA0", "\xA0x\xA0"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimAnsi(c.In), c.Out);
}

TEST(RVStrFuncsSets, CharInAnsiSet) {
  TRVAnsiCharSet set;
  // With all 256 bytes in the set, a false result for 128 and above can only come from the
  // function's own range check. 0x161 would otherwise pass by its low byte, 0x61.
  for (int b = 0; b < 256; ++b) set.Include(static_cast<unsigned char>(b));
  EXPECT_TRUE(CharInAnsiSet(u'a', set));
  EXPECT_TRUE(CharInAnsiSet(127, set));
  for (WideChar c : {WideChar(128), WideChar(0xE9), WideChar(0x161), WideChar(0x4E00)})
    EXPECT_FALSE(CharInAnsiSet(c, set)) << static_cast<unsigned>(c);
  const TRVAnsiCharSet digits = TRVAnsiCharSet::Range('0', '9');
  EXPECT_TRUE(CharInAnsiSet(u'5', digits));
  EXPECT_FALSE(CharInAnsiSet(u'a', digits));
  EXPECT_FALSE(CharInAnsiSet(0x135, digits));  // low byte is '5'
}

TEST(RVStrFuncsWidening, TruncateAndWiden) {
  // Only the low byte is kept, so 0x0142 becomes 0x42, the letter B.
  EXPECT_EQ(UnicodeToAnsiTruncate(u"A\u0142"), "A\x42");
  EXPECT_EQ(AnsiToUnicodeWiden("A\xE9"), u"A\u00E9");
}

TEST(RVStrFuncsReplace, ReplaceAll) {
  struct Case {
    std::string S, Pattern, Replacement, Result;
  };
  // Scanning resumes after the inserted text: "aaa" with a doubled gives six letters and ends. In
  // "aaaa" the matches are at 0 and 2, giving "aa", which is not searched again. An empty pattern
  // changes nothing.
  const Case cases[] = {
      {"aaa", "a", "aa", "aaaaaa"},
      {"abab", "ab", "b", "bb"},
      {"abc", "", "x", "abc"},
      {"", "a", "x", ""},
      {"xyx", "x", "", "y"},
      {"aaaa", "aa", "a", "aa"},
      {"hello", "lo", "p!", "help!"},
      {"abc", "abcd", "x", "abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceAllAnsi(c.S, c.Pattern, c.Replacement), c.Result) << c.S;
    const UnicodeString u = ReplaceAllUnicode(AnsiToUnicodeWiden(c.S), AnsiToUnicodeWiden(c.Pattern),
                                              AnsiToUnicodeWiden(c.Replacement));
    EXPECT_EQ(u, AnsiToUnicodeWiden(c.Result)) << c.S;
    EXPECT_EQ(ReplaceAllString(AnsiToUnicodeWiden(c.S), AnsiToUnicodeWiden(c.Pattern),
                               AnsiToUnicodeWiden(c.Replacement)),
              u);
  }
  EXPECT_EQ(ReplaceCharAnsi("a\"b\"", '"', "&quot;"), "a&quot;b&quot;");
  EXPECT_EQ(ReplaceCharAnsi("abc", 'x', "yy"), "abc");
  EXPECT_EQ(ReplaceCharAnsi("aa", 'a', ""), "");
}

TEST(RVStrFuncsBuild, StringOfCharAndQuotes) {
  EXPECT_EQ(StringOfCharUnicode(u'-', 3), u"---");
  EXPECT_EQ(StringOfCharUnicode(u'-', 0), u"");
  EXPECT_EQ(StringOfCharUnicode(u'-', -2), u"");
  EXPECT_EQ(QuoteUnicode(u"it's", u'\''), u"'it''s'");
  EXPECT_EQ(QuoteUnicode(u"", u'"'), u"\"\"");
  EXPECT_EQ(QuoteAnsi("it's", '\''), "'it''s'");

  struct Case {
    const char* In;
    std::string Result;
    int Moved;  // how far p moves
  };
  // Moved counts the source characters consumed, including both quotes and each doubled one:
  // 'it''s' takes 7 to yield 4. A missing closing quote reads to the terminator, and without an
  // opening quote the pointer stays put.
  const Case cases[] = {
      {"'it''s'", "it's", 7},
      {"'it''s' rest", "it's", 7},
      {"'ab", "ab", 3},
      {"'a''b", "a'b", 5},
      {"''", "", 2},
      {"''''", "'", 4},
      {"abc", "", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    const AnsiChar* p = c.In;
    EXPECT_EQ(ExtractQuotedAnsi(p, '\''), c.Result) << c.In;
    EXPECT_EQ(p - c.In, c.Moved) << c.In;
  }
  const AnsiChar* null = nullptr;
  EXPECT_EQ(ExtractQuotedAnsi(null, '\''), "");
  EXPECT_EQ(null, nullptr);
  // Held in a named string because p points into its buffer until the last check.
  const std::string quoted = QuoteAnsi("it's", '\'');
  const AnsiChar* p = quoted.c_str();
  EXPECT_EQ(ExtractQuotedAnsi(p, '\''), "it's");
  EXPECT_EQ(p, quoted.c_str() + quoted.size());
}

TEST(RVStrFuncsBuild, PrepareDescriptionText) {
  struct Case {
    UnicodeString In, Out;
  };
  // CR LF counts as one break, but LF CR counts as two, so that input yields two CR LF pairs.
  const Case cases[] = {
      {u"one line", u"one line"}, {u"a\r\nb", u"a\r\nb"}, {u"a\rb", u"a\r\nb"},
      {u"a\nb", u"a\r\nb"},       {u"a\n\rb", u"a\r\n\r\nb"}, {u"\r", u"\r\n"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(PrepareDescriptionText(c.In), c.Out);
}

}  // namespace
