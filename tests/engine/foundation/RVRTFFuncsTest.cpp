#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/RVRTFFuncs.h"
#include "platform/base/NLS.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Pictures.h"

TEST(RVRTF, EscapeBytesAndAnsiText) {
  struct Case {
    std::string s;
    bool raw, nbsp, hex, quote;
    std::string result;
  };
  const Case cases[] = {
      {"a{b}\\c", false, false, false, false, "a\\{b\\}\\\\c"},
      {"say \"x\"", false, false, false, true, "say \\\\\"x\\\\\""},
      {"say \"x\"", false, false, false, false, "say \"x\""},
      {"\t\x7F\x80\xFF", false, false, false, false, "\\'09\x7F\\'80\\'ff"},
      {"a\xA0"
       "b",
       false, true, false, false, "a\\~b"},
      {"a\xA0"
       "b",
       false, false, false, false, "a\\'a0b"},
      {"{\\b x}\xE9", true, false, false, true, "{\\b x}\\'e9"},          // raw: already RTF
      {"{a}\\\xE9", false, false, true, false, "\\'7ba\\'7d\\'5c\\'e9"},  // hex: no backslash doubling
      {"", false, false, false, false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RTFEscapeAnsiText(c.s, c.raw, c.nbsp, c.hex, c.quote), c.result) << c.s;
  std::string s = "\x01z\xA0";
  RTFEscapeBytes(s, true, false);
  EXPECT_EQ(s, "\\'01z\\~");
}

TEST(RVRTF, EncodeText) {
  struct Case {
    std::u16string text;
    TRVCodePage cp;
    bool duplicate;
    std::string result;
  };
  const Case cases[] = {
      {u"a{b}", 1252, false, "a\\{b\\}"},
      {u"\t", 1252, false, "\\'09"},
      {u"\u20AC", 1252, false, "\\uc1\\u8364 \\'80\\uc0"},  // the fallback forces \uc1, restored after
      {u"\u00E9", 1252, true, "\\u233 \\'e9"},
      {u"\u3042", 932, true, "\\uc2\\u12354 \\'82\\'a0\\uc1"},  // a trail byte 0xA0 is no "\\~"
      {u"\u3042\u00E9", 1252, true, "\\u12354 ?\\u233 \\'e9"},
      // Repeated letters: every one with its fallback, the count switched back and forth.
      {u"\u0436\u0436a\u0436", 1251, true, "\\u1078 \\'e6\\u1078 \\'e6a\\u1078 \\'e6"},
      {u"\u3042x\u3042\u20AC\u3042", 932, true,
       "\\uc2\\u12354 \\'82\\'a0x\\u12354 \\'82\\'a0\\uc1\\u8364 ?\\uc2\\u12354 \\'82\\'a0\\uc1"},
      {u"\u00A0\u00AD\u2002\u2003\u2005\u200C\u200D", 1252, false,
       "\\~\\-{\\enspace }{\\emspace }{\\qmspace }\\zwnj\\zwj"},
      {u"\u2013\u2014\u2018\u2019\u201C\u201D\u2022", 1252, false,
       "\\endash \\emdash \\lquote \\rquote \\ldblquote \\rdblquote \\bullet "},
      {u"\U0001F600", 1252, false, "\\uc1\\u55357 ?\\u56832 ?\\uc0"},  // one code unit at a time
      {u"x\\y\"", 1252, false, "x\\\\y\""},
      {u"", 1252, false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RTFEncodeText(c.text, c.cp, c.duplicate), c.result) << UnicodeToUtf8(c.text);
}

// The fallback of a character in the system's code page follows that setting when it changes.
TEST(RVRTF, FallbacksFollowTheSystemCodePage) {
  const UINT system = GetACP();
  SetACP(1251);
  EXPECT_EQ(RTFEncodeText(u"\u0436", CP_ACP, true), "\\u1078 \\'e6");
  SetACP(1252);
  EXPECT_EQ(RTFEncodeText(u"\u0436", CP_ACP, true), "\\u1078 ?");
  SetACP(system);
}

TEST(RVRTF, EncodeTextEx) {
  struct Case {
    std::u16string text;
    bool duplicate, force, raw, hex;
    std::string result;
  };
  const Case cases[] = {
      {u"\u2014", false, false, true, false, "\\u8212 "},  // raw: no named forms, no fallback
      {u"\u2014", false, false, false, false, "\\emdash "},
      {u"\u00A0", true, false, true, false, "\\u160 \\~"},  // raw: the fallback carries the no-break space
      {u"\u0436", false, false, false, false, "\\u1078 "},
      {u"\u0436", false, true, false, false, "\\uc1\\u1078 ?\\uc0"},
      {u"{\\}", false, false, false, true, "\\'7b\\'5c\\'7d"},
      {u"{\\b}", false, false, true, false, "{\\b}"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RTFEncodeTextEx(c.text, 1252, c.duplicate, c.force, c.raw, c.hex), c.result) << UnicodeToUtf8(c.text);
}

TEST(RVRTF, EscapedTextWithDoubledBackslashesAndQuotes) {
  TMemoryStream stream;
  RTFWriteEscapedText(stream, u"C:\\dir \"x\"", 1252, false, true, false, true, false, true);
  EXPECT_EQ(std::string(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.GetSize())),
            "C:\\\\\\\\dir \\\\\"x\\\\\"");
}

TEST(RVRTF, FieldTextBookmarksAndBytes) {
  EXPECT_EQ(RTFEncodeFieldText(u"C:\\a\\b.rtf", 1252, false), "C:\\\\\\\\a\\\\\\\\b.rtf");
  EXPECT_EQ(RTFEncodeFieldText(u"say \"x\"", 1252, false), "say \\\\\"x\\\\\"");
  struct Case {
    std::u16string name, result;
  };
  const Case cases[] = {
      {u"Section 1.2", u"Section_1_2"},
      {u"\u00E9t\u00E9-\u0416", u"\u00E9t\u00E9_\u0416"},
      {std::u16string(60, u'a'), std::u16string(43, u'a')},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(RTFMakeBookmarkName(c.name), c.result);
  TRVAnsiString t = "'00";
  SetRTFHexByte(0xAF, t);
  EXPECT_EQ(t, "'af");
  bool set[256] = {};
  set[static_cast<unsigned char>('{')] = set[static_cast<unsigned char>('}')] = true;
  TRVAnsiString s = "a{b}c";
  InsertBeforeCharsInSet(s, "\\", set);
  EXPECT_EQ(s, "a\\{b\\}c");
}

// A font is in the table once per charset, whatever the letter case it is named in.
TEST(RVRTF, FontTableNamesFontsOncePerCharset) {
  TRVRTFFontTable table;
  EXPECT_EQ(table.AddUnique(u"Arial", 0), 0);
  EXPECT_EQ(table.AddUnique(u"Times New Roman", 0), 1);
  EXPECT_EQ(table.AddUnique(u"ARIAL", 0), 0);
  EXPECT_EQ(table.AddUnique(u"arial", 204), 2);
  EXPECT_EQ(table.Find(u"Arial", 204), 2);
  EXPECT_EQ(table.Find(u"times new roman", 0), 1);
  EXPECT_EQ(table.Find(u"Courier", 0), -1);
  EXPECT_EQ(table.Get(0)->FontName, u"Arial");
  table.Clear();
  EXPECT_EQ(table.Find(u"Arial", 0), -1);
  EXPECT_EQ(table.AddUnique(u"ARIAL", 0), 0);
  EXPECT_EQ(table.Find(u"arial", 0), 0);
}

// Picture data as hexadecimal text: two lower-case digits for every byte the picture saves, after
// the bytes skipped, appended to what the stream holds.
TEST(RVRTF, PictureDataIsTheHexadecimalTextOfItsBytes) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(9, 7);  // every byte value, and a length that is no multiple of sixteen
  int value = 0;
  for (int y = 0; y < bitmap.GetHeight(); ++y)
    for (int x = 0; x < bitmap.BytesPerScanLine(); ++x) bitmap.ScanLine(y)[x] = static_cast<std::uint8_t>(value++ * 7);
  TMemoryStream raw;
  bitmap.SaveToStream(raw);
  const auto* bytes = static_cast<const unsigned char*>(raw.Memory());
  const std::string before = "{\\pict";
  for (const int skip : {0, 14, 3}) {
    std::string expected = before;
    for (std::int64_t i = skip; i < raw.GetSize(); ++i) {
      expected += "0123456789abcdef"[bytes[i] >> 4];
      expected += "0123456789abcdef"[bytes[i] & 15];
    }
    TMemoryStream out;
    out.WriteBuffer(before.data(), static_cast<std::int64_t>(before.size()));
    RTFWritePictureData(&out, &bitmap, skip, TRVRTFOptions());
    EXPECT_EQ(std::string(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.GetSize())), expected)
        << skip;
  }
}

// Plain text is taken several characters at a time: a character needing an escape (or a byte of
// its own) at any place of a long run, and at either end, is escaped as when it stands alone.
TEST(RVRTF, EncodeTextFindsAnEscapeAnywhereInALongRun) {
  struct Case {
    char16_t c;
    std::string escaped;
  };
  const Case cases[] = {{u'\\', "\\\\"},       {u'{', "\\{"},         {u'}', "\\}"},      {u'"', "\""},
                        {u'\t', "\\'09"},      {0x7F, "\x7F"},        {0x1F, "\\'1f"},    {0xE9, "\\u233 "},
                        {0x8000, "\\u32768 "}, {0xFFFF, "\\u65535 "}, {0x141, "\\u321 "}, {0x2041, "\\u8257 "},
                        {0x7F7F, "\\u32639 "}, {0xFF41, "\\u65345 "}};
  for (const Case& c : cases)
    for (std::size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 40u})
      for (std::size_t at = 0; at < length; ++at) {
        std::u16string text(length, u'a');
        for (std::size_t k = 0; k < length; ++k) text[k] = static_cast<char16_t>(u' ' + (k * 7) % 60);  // no specials
        for (char16_t& t : text)
          if (t == u'"') t = u'!';
        text[at] = c.c;
        std::string expected;
        for (std::size_t k = 0; k < length; ++k)
          expected += k == at ? c.escaped : std::string(1, static_cast<char>(text[k]));
        EXPECT_EQ(RTFEncodeTextEx(text, 1252, false, false, false, false), expected)
            << static_cast<unsigned>(c.c) << " at " << at << " of " << length;
      }
}

// Runs of plain text are taken several characters at a time straight onto the output: long texts,
// escapes side by side and far apart, runs that start again after them and text appended after
// earlier output all come out as each character escaped alone would.
TEST(RVRTF, AppendEscapedTextOfLongRunsAfterEarlierOutput) {
  auto alone = [](char16_t c) {
    switch (c) {
      case u'\\': return std::string("\\\\");
      case u'{': return std::string("\\{");
      case u'}': return std::string("\\}");
      case 0xE9: return std::string("\\u233 ");
      default: return std::string(1, static_cast<char>(c));
    }
  };
  const std::size_t lengths[] = {0, 8, 255, 256, 257, 263, 264, 600, 1030};
  // Places of escapes, as fractions of the length (an empty list: a text without any).
  const std::vector<std::vector<double>> places = {
      {}, {0}, {1}, {0.5}, {0.5, 0.5}, {0.1, 0.11, 0.9}, {0, 0.33, 0.66, 1}};
  const char16_t escapes[] = {u'\\', u'{', u'}', 0xE9};
  int round = 0;
  for (const std::size_t length : lengths)
    for (const auto& at : places) {
      std::u16string text(length, u'a');
      for (std::size_t k = 0; k < length; ++k) text[k] = static_cast<char16_t>(u'A' + (k * 11) % 26);
      if (length > 0)
        for (const double f : at) {
          std::size_t p = static_cast<std::size_t>(f * static_cast<double>(length - 1));
          while (p < length && text[p] >= 0x80) ++p;  // two places may meet: the next one
          if (p < length) text[p] = escapes[round++ % 4];
        }
      std::string expected = "{\\rtf1 earlier ";
      for (const char16_t c : text) expected += alone(c);
      std::string out = "{\\rtf1 earlier ";
      RTFAppendEscapedText(out, text, 1252, false, false, false, false, false, false);
      EXPECT_EQ(out, expected) << length << " with " << at.size() << " escapes";
    }
}

// Text whose escapes are many times longer than its characters (with the 8-bit fallbacks, named
// characters, control bytes, specials) is written whole after earlier output, however long and
// wherever the plain characters fall among the escapes: as each character escaped alone.
TEST(RVRTF, AppendEscapedTextMuchLongerThanTheText) {
  const char16_t escapes[] = {0xE9, 0x416, 0x4E2D, 0x2019, 0x2002, u'\\', u'\t', u'{'};
  for (const bool dup : {true, false})
    for (const std::size_t length : {1u, 5u, 6u, 7u, 63u, 64u, 65u, 200u, 1000u, 5000u})
      for (const std::size_t plainEvery : {0u, 2u, 17u}) {  // 0: escapes only
        std::u16string text;
        for (std::size_t k = 0; k < length; ++k)
          text += plainEvery && k % plainEvery == 0 ? u'a' + static_cast<char16_t>(k % 26) : escapes[k % 8];
        std::string expected(300, 'x');
        for (const char16_t c : text)
          expected += RTFEncodeTextEx(TRVUnicodeString(1, c), 1252, dup, false, false, false);
        std::string out(300, 'x');
        RTFAppendEscapedText(out, text, 1252, dup, false, false, false, false, false);
        EXPECT_EQ(out, expected) << length << " " << plainEvery << " " << dup;
      }
}

// A keyword and its number come out as the keyword followed by the number in decimal, after what
// the buffer held, for keywords up to the length put together on the stack and beyond it, and for
// the numbers of every length.
TEST(RVRTF, AppendKeywordWritesTheKeywordAndItsNumber) {
  const std::int64_t values[] = {0, 7, -1, 1234567890123LL, INT64_MAX, INT64_MIN};
  for (const std::size_t length : {0u, 1u, 43u, 44u, 45u, 80u})
    for (const std::int64_t v : values) {
      const std::string keyword = length ? "\\" + std::string(length - 1, 'k') : std::string();
      std::string s = "{\\rtf1";
      RTFAppendKeyword(s, keyword, v);
      EXPECT_EQ(s, "{\\rtf1" + keyword + std::to_string(v)) << length << " " << v;
    }
}
