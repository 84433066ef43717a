// The XML tree: parsing, decoding of values, writing and escaping, and input that tries to hurt.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <string>

#include "formats/xml/RVXMLTree.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"

namespace {

std::string Saved(const TXMLTree& t, bool tabs = true) {
  TMemoryStream m;
  t.SaveToStream(m, tabs);
  return std::string(static_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.GetSize()));
}

TXMLTag* Root(TXMLTree& t) { return t.Items.Count() > 0 ? t.Items.Get(0) : nullptr; }

// A tree with every node kind: attributes, values, children, empty elements; with Mixed also a
// value beside children and a tag made without a parent (which reads back differently).
void FillSample(TXMLTree& t, const TRVUnicodeString& text, bool Mixed = false) {
  TXMLTag* r = t.Items.AddTag("rvxml", &t, &t, false);
  r->Attr.AddAttr("version", u"1");
  TXMLTag* d = r->Items.AddTag("document", r, &t, false);
  if (Mixed) d->Value = u"before";
  TXMLTag* p = d->Items.AddTag("p", d, &t, false);
  p->Attr.AddAttr("style", text);
  p->Value = text;
  d->Items.AddTag("empty", d, &t, false);
  TXMLTag* cell = d->Items.AddTag("cell", d, &t, false);
  TXMLTag* deep = cell->Items.AddTag("p", Mixed ? nullptr : cell, &t, false);
  deep->Value = u"x";
}

}  // namespace

TEST(XMLTreeTest, ParsesValuesAsTheLastTextInsideAnElement) {
  struct Case {
    const char* Xml;
    const char16_t* Value;
    TXMLValueType Type;
  } cases[] = {
      {"<a>x<b/>y</a>", u"y", vtText},
      {"<a>x<b/></a>", u"", vtText},
      {"<a><![CDATA[1<2]]></a>", u"1<2", vtCDATA},
      {"<a><![cdata[1<2]]>  </a>", u"  ", vtCDATA},
      {"<a>&#x41;&#65;&#0;</a>", u"AA", vtText},
      {"<a>a&#65</a>", u"a", vtText},
      {"<a>a&amp;lt;b</a>", u"a&lt;b", vtText},
      {"<a>&copy;&unknown</a>", u"&copy;&unknown", vtText},
      {"<a>&lt;&gt;&quot;&apos;&nbsp;</a>", u"<>\"'\u00A0", vtText},
      {"<a>one\r\ntwo\n\rthree\nfour\tfive</a>", u"one two three four five", vtText},
      {"<a> \t\r\n\n\r\r\r\n </a>", u"       ", vtText},
      {"<a>\r\n\t x</a>", u"   x", vtText},
      {"<a>&#$41;&#X42;&#0x43;&# 68;&#+69;&#-70;&#zz;&#1114112;&#128512;</a>", u"ABCDE\U0001F600", vtText},
      {"<a>&#38;amp;&#38;lt;</a>", u"&&lt;", vtText},
      {"<a>x<!-- <b>not a tag</b> -->y</a>", u"y", vtText},
  };
  for (const Case& c : cases) {
    TXMLTree t(u"utf-8");
    EXPECT_TRUE(t.Parse(c.Xml)) << c.Xml;
    ASSERT_NE(Root(t), nullptr) << c.Xml;
    EXPECT_EQ(Root(t)->Value, c.Value) << c.Xml;
    EXPECT_EQ(Root(t)->ValueType, c.Type) << c.Xml;
    EXPECT_EQ(Root(t)->Items.Count() > 0, std::string(c.Xml).find("<b/>") != std::string::npos) << c.Xml;
  }
  // Blanks longer than the row of spaces the decoder copies from, each line break of two bytes
  // one space.
  TXMLTree t(u"utf-8");
  EXPECT_TRUE(
      t.Parse("<a>" + std::string(300, '\t') + std::string(300, ' ') + "\r\n" + std::string(100, '\n') + "</a>"));
  ASSERT_NE(Root(t), nullptr);
  EXPECT_EQ(Root(t)->Value, TRVUnicodeString(701, u' '));
}

TEST(XMLTreeTest, SplitsAttributesOnlyAtDoubleQuotes) {
  TXMLTree t(u"");
  EXPECT_TRUE(t.Parse("<root><a b=\"x>y\" C=\"2\">v</a><e n=\"&quot;1&quot;\"/></root>"));
  TXMLTag* a = Root(t)->Items.FindTagOfName("A");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->Attr.Count(), 2);
  EXPECT_EQ(a->Attr.Get(0)->Value, u"x>y");
  EXPECT_EQ(a->Attr.FindAttrOfName("c")->Value, u"2");
  EXPECT_EQ(a->Value, u"v");
  EXPECT_EQ(a->Level, 1);
  EXPECT_EQ(Root(t)->Items.FindTagOfName("e")->Attr.Get(0)->Value, u"\"1\"");
  EXPECT_EQ(Root(t)->Items.FindTagOfName("none"), nullptr);

  // Single quotes mean nothing: the tag runs on to the ">" after the next double-quoted value.
  TXMLTree q(u"");
  q.Parse("<r><a b='1'>t</a><c d=\"2\">u</c></r>");
  ASSERT_EQ(Root(q)->Items.Count(), 1);
  EXPECT_EQ(Root(q)->Items.Get(0)->Name, "a");
  TXMLTree none(u"");
  EXPECT_FALSE(none.Parse("<r><a b='1'>t</a></r>"));
}

TEST(XMLTreeTest, DecodesInTheDeclaredEncoding) {
  struct Case {
    const char* Decl;
    const char* Bytes;
    const char16_t* Value;
    const char16_t* Encoding;
  } cases[] = {
      {"", "\xE9", u"\u00E9", u""},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "\xE9", u"\u00E9", u"ISO-8859-1"},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "\xC3\xA9\xD0\x96", u"\u00E9\u0416", u"utf-8"},
      {"<?XML encoding=\"UTF-8\"?>", "\xC3\xA9&nbsp;", u"\u00E9\u00A0", u"UTF-8"},
      {"<?xml encoding=\"windows-1252\"?>", "\x80&nbsp;", u"\u20AC\u00A0", u"windows-1252"},
      // Any encoding the platform decodes is honoured, not only the ANSI code page.
      {"<?xml version=\"1.0\" encoding=\"windows-1251\"?>", "\xCF\xF0\xE8\xE2\xE5\xF2",
       u"\u041F\u0440\u0438\u0432\u0435\u0442", u"windows-1251"},
      {" <?xml encoding=\"koi8-r\"?>", "\xF0\xD2\xC9\xD7\xC5\xD4&#33;", u"\u041F\u0440\u0438\u0432\u0435\u0442!",
       u"koi8-r"},
      {"<?xml encoding=\"ISO-8859-2\"?>", "\xB1\xE6", u"\u0105\u0107", u"ISO-8859-2"},
      // Names the platform does not know, and encodings that do not keep ASCII where it is, leave
      // the ANSI code page.
      {"<?xml encoding=\"no-such-charset\"?>", "\xE9", u"\u00E9", u"no-such-charset"},
      {"<?xml encoding=\"UTF-16\"?>", "\xE9", u"\u00E9", u"UTF-16"},
  };
  for (const Case& c : cases) {
    TXMLTree t(u"");
    std::string xml = std::string(c.Decl) + "\r\n<a v=\"" + c.Bytes + "\">" + c.Bytes + "</a>";
    EXPECT_TRUE(t.Parse(xml)) << xml;
    EXPECT_EQ(t.Encoding, c.Encoding) << xml;
    EXPECT_EQ(Root(t)->Value, c.Value) << xml;
    EXPECT_EQ(Root(t)->Attr.Get(0)->Value, c.Value) << xml;
  }
}

TEST(XMLTreeTest, WritesEscapedIndentedLines) {
  TXMLTree t(u"windows-1251");
  FillSample(t, u"\u0416x\t<&>\"'\u00A0\U0001F600", true);
  t.Items.AddTag("second", &t, &t, false);  // only the first top-level element is written
  EXPECT_EQ(Saved(t),
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
            "<rvxml version=\"1\">\r\n"
            "\t<document>before\r\n"
            "\t\t<p "
            "style=\"&#1046;x&#9;&lt;&amp;&gt;&quot;&apos;&#160;&#128512;\">&#1046;x&#9;&lt;&amp;&gt;\"'&#160;&#128512;"
            "</p>\r\n"
            "\t\t<empty />\r\n"
            "\t\t<cell>\r\n"
            "<p>x</p>\r\n"  // a tag made without a parent has level -1: no indent
            "\t\t</cell>\r\n"
            "\t</document>\r\n"
            "</rvxml>");
  TXMLTree u(u"UTF-8");
  FillSample(u, u"\u0416\x01\xD800");
  std::string s = Saved(u, false);
  EXPECT_NE(s.find("<p style=\"\xD0\x96?\xEF\xBF\xBD\">\xD0\x96?\xEF\xBF\xBD</p>"), std::string::npos) << s;
  EXPECT_EQ(s.find('\t'), std::string::npos);
  // The helpers of the HTML writers keep the HTML spelling and every control character.
  EXPECT_EQ(HTMLEncodeUnicodeAsNumRefs(u"\u00A0\x01  \"", true, true), "&nbsp;? &nbsp;&quot;");
  EXPECT_EQ(HTMLEncodeUnicodeAsUTF8(u"\u00A0\x01\"\u0416", false, false, false), "&nbsp;\x01\"\xD0\x96");
  EXPECT_EQ(HTMLEncodeUnicodeAsUTF8(u"<\u00A0", true, false, false), "<\xC2\xA0");
  TXMLTree empty(u"utf-8");
  EXPECT_EQ(Saved(empty), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n");
}

// Long plain runs are taken several characters a step: a character to escape is found at every
// place of the run and in every step, whatever its value.
TEST(XMLTreeTest, EscapesACharacterAnywhereInALongRun) {
  struct Case {
    char16_t c;
    bool quotes, spaces;
    const char* written;
  };
  const Case cases[] = {
      {u'&', false, false, "&amp;"},      {u'<', false, false, "&lt;"},       {u'>', false, false, "&gt;"},
      {u'"', true, false, "&quot;"},      {u'"', false, false, "\""},         {u'\x01', false, false, "?"},
      {u'\x7F', false, false, "\x7F"},    {u'\x80', false, false, "&#128;"},  {0x0416, false, false, "&#1046;"},
      {0x8000, false, false, "&#32768;"}, {0xFFFF, false, false, "&#65535;"}, {0x00A0, false, false, "&nbsp;"},
  };
  for (const Case& c : cases)
    for (std::size_t at = 0; at < 24; ++at) {
      std::u16string text;
      std::string expected;
      for (std::size_t k = 0; k < 24; ++k) {
        const char plain = static_cast<char>('a' + k % 26);
        text += k == at ? c.c : static_cast<char16_t>(plain);
        expected += k == at ? std::string(c.written) : std::string(1, plain);
      }
      EXPECT_EQ(HTMLEncodeUnicodeAsNumRefs(text, c.quotes, c.spaces), expected) << at << " " << int(c.c);
    }
  // Kept spaces: the first of a run as it is, the others as entities, inside a long run too.
  EXPECT_EQ(HTMLEncodeUnicodeAsNumRefs(u"abcdefghij  klmnopqrst", false, true), "abcdefghij &nbsp;klmnopqrst");
  EXPECT_EQ(HTMLEncodeUnicodeAsNumRefs(u"abcdefghij  klmnopqrst", false, false), "abcdefghij  klmnopqrst");
}

// Runs longer than a step and than the writer's buffer of narrowed bytes: what is escaped, at the
// edges of the steps and of the buffer, comes out where it stood, in both encodings.
TEST(XMLTreeTest, EscapesAtEveryEdgeOfLongRunsInBothEncodings) {
  struct Case {
    std::u16string_view piece;
    const char *refs, *utf8;
  };
  const Case cases[] = {{u"<", "&lt;", "&lt;"},
                        {u"\"", "&quot;", "&quot;"},
                        {u"  ", " &nbsp;", " &nbsp;"},
                        {u"\x1F", "?", "\x1F"},
                        {u"\u00E9", "&#233;", "\xC3\xA9"},
                        {u"\u0100", "&#256;", "\xC4\x80"},
                        {u"\u00A0", "&nbsp;", "&nbsp;"},
                        {u"\uFFFF", "&#65535;", "\xEF\xBF\xBF"}};
  auto plain = [](std::size_t from, std::size_t to, std::u16string& text, std::string& bytes) {
    for (std::size_t k = from; k < to; ++k) {
      text += static_cast<char16_t>('a' + k % 26);
      bytes += static_cast<char>('a' + k % 26);
    }
  };
  for (const std::size_t length : {15u, 16u, 17u, 33u, 255u, 256u, 257u, 272u, 600u})
    for (std::size_t at = 0; at < length; ++at) {
      // Every place of short runs; near the steps' and the buffer's edges in long ones.
      const std::size_t inStep = at % 16;
      if (length > 40 && inStep > 1 && inStep < 15 && at + 2 < length && (at < 236 || at > 276)) continue;
      for (const Case& c : cases) {
        std::u16string text;
        std::string before, after;
        plain(0, at, text, before);
        text += c.piece;
        std::u16string tail;
        plain(at + c.piece.size(), length + 1, tail, after);
        text += tail;
        EXPECT_EQ(HTMLEncodeUnicodeAsNumRefs(text, true, true), before + c.refs + after) << length << " " << at;
        EXPECT_EQ(HTMLEncodeUnicodeAsUTF8(text, false, true, true), before + c.utf8 + after) << length << " " << at;
      }
    }
}

// The writer's own UTF-8, in values and attribute values: every character that is not written as
// it is, at every place of short values and near the edges of the steps, of the last step (the
// value's last sixteen characters, some taken already) and of the line's buffer in long ones.
TEST(XMLTreeTest, WritesEveryCharacterToEscapeInPlaceAsUTF8) {
  struct Case {
    std::u16string_view piece;
    const char *value, *attr;
  };
  const Case cases[] = {{u"&", "&amp;", "&amp;"},
                        {u"<", "&lt;", "&lt;"},
                        {u">", "&gt;", "&gt;"},
                        {u"\"", "\"", "&quot;"},
                        {u"'", "'", "&apos;"},
                        {u"\t", "&#9;", "&#9;"},
                        {u"\n", "&#10;", "&#10;"},
                        {u"\r", "&#13;", "&#13;"},
                        {u"\x01", "?", "?"},
                        {u"\x1F", "?", "?"},
                        {u"\x7F", "\x7F", "\x7F"},
                        {u"\u0080", "\xC2\x80", "\xC2\x80"},
                        {u"\u00A0", "&#160;", "&#160;"},
                        {u"\u00FF", "\xC3\xBF", "\xC3\xBF"},
                        {u"\u0100", "\xC4\x80", "\xC4\x80"},
                        {u"\u07FF", "\xDF\xBF", "\xDF\xBF"},
                        {u"\u0800", "\xE0\xA0\x80", "\xE0\xA0\x80"},
                        {u"\u8000", "\xE8\x80\x80", "\xE8\x80\x80"},
                        {u"\uFFFD", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
                        {u"\uFFFE", "?", "?"},
                        {u"\uFFFF", "?", "?"},
                        {u"\U0001F600", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
                        {u"\xD800", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
                        {u"\xDC00", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
                        {u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"}};
  auto plain = [](std::size_t from, std::size_t to, std::u16string& text, std::string& bytes) {
    for (std::size_t k = from; k < to; ++k) {
      text += static_cast<char16_t>('a' + k % 26);
      bytes += static_cast<char>('a' + k % 26);
    }
  };
  for (const std::size_t length : {1u, 2u, 15u, 16u, 17u, 18u, 31u, 32u, 33u, 47u, 520u, 1100u})
    for (std::size_t at = 0; at < length; ++at) {
      if (length > 40 && at > 20 && (at < 470 || at > 530) && at + 20 < length) continue;
      for (const Case& c : cases) {
        std::u16string text;
        std::string before, after;
        plain(0, at, text, before);
        text += c.piece;
        plain(at + 1, length, text, after);
        TXMLTree t(u"UTF-8");
        TXMLTag* p = t.Items.AddTag("p", &t, &t, false);
        p->Attr.AddAttr("a", text);
        p->Value = text;
        EXPECT_EQ(Saved(t, false), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<p a=\"" + before + c.attr + after +
                                       "\">" + before + c.value + after + "</p>")
            << length << " " << at << " " << int(c.piece[0]);
      }
    }
}

TEST(XMLTreeTest, RoundTripsEveryTextThroughBothEncodings) {
  const char16_t* texts[] = {u"plain",
                             u"",
                             u"<tag> & \"quotes\" 'apos'",
                             u"&amp; &lt; &#65; &nbsp;",
                             u"\u00A0no-break\u00A0",
                             u"\u0416\u4E2D\U0001F600",
                             u"a  b   c",
                             u"]]> <![CDATA[ -->",
                             u"line\nfeed, return\r, both\r\n, tab\t end\n"};
  for (const char16_t* enc : {u"utf-8", u"windows-1252"}) {
    for (const char16_t* text : texts) {
      TXMLTree t(enc);
      FillSample(t, text);
      std::string first = Saved(t);
      TXMLTree back(u"");
      EXPECT_TRUE(back.Parse(first)) << first;
      TXMLTag* d = Root(back)->Items.Get(0);
      TXMLTag* p = d->Items.Get(0);
      EXPECT_EQ(p->Value, text) << first;
      EXPECT_EQ(p->Attr.Get(0)->Value, text) << first;
      EXPECT_EQ(d->Items.Get(1)->Name, "empty");
      EXPECT_EQ(d->Items.Get(2)->Items.Get(0)->Value, u"x");
      EXPECT_EQ(d->Items.Get(2)->Items.Get(0)->Level, 3);
    }
  }
}

TEST(XMLTreeTest, OutputIsWellFormedForAnXMLChecker) {
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  for (const char16_t* enc : {u"utf-8", u"windows-1252"}) {
    TXMLTree t(enc);
    FillSample(t, u"\u0416\x01\x1F\xDC00 <&>\"'\u00A0\U0001F600 ]]> -- \uFFFE\uFFFF\n\t");
    std::string path = std::string(TAVRELO_TEST_OUTPUT) + "/xmltree-" + UnicodeToUtf8(enc) + ".xml";
    std::ofstream(path, std::ios::binary) << Saved(t);
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << path;
  }
}

TEST(XMLTreeTest, MalformedInputEndsParsingWithWhatWasBuilt) {
  struct Case {
    const char* Xml;
    int Children;  // of the top-level element, -1 when there is none
  } cases[] = {
      {"", -1},
      {"just text", -1},
      {"<a><b>", 1},
      {"<a><b/>", 1},
      {"</a>", -1},
      {"<a></a></a>", 0},
      {"<a><!-- open", 0},
      {"<a><![CDATA[ open", 0},
      {"<a><?xml open", 0},
      {"<a><b c=\"open>", 0},
      {"<a><b", 0},
      {"<!DOCTYPE a><a></a>", 1},  // a document type is a start tag that stays open
  };
  for (const Case& c : cases) {
    TXMLTree t(u"");
    EXPECT_FALSE(t.Parse(c.Xml)) << c.Xml;
    EXPECT_EQ(t.Items.Count() > 0 ? Root(t)->Items.Count() : -1, c.Children) << c.Xml;
  }
}

TEST(XMLTreeTest, TruncationAtEveryByteIsReportedAndSafe) {
  TXMLTree t(u"utf-8");
  FillSample(t, u"\u0416 <&> \U0001F600");
  Root(t)->Items.AddTag("c", Root(t), &t, false)->Value = u"tail";
  std::string whole = Saved(t);
  TXMLTree back(u"");
  ASSERT_TRUE(back.Parse(whole));
  for (std::size_t n = 0; n < whole.size(); ++n) {
    TXMLTree part(u"");
    EXPECT_FALSE(part.Parse(whole.substr(0, n))) << n;
    Saved(part);  // whatever was read writes out again
  }
}

TEST(XMLTreeTest, EntityDefinitionsAreNeverExpanded) {
  std::string laughs =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n"
      " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";
  for (int i = 2; i <= 9; ++i) {
    laughs += " <!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&lol" + std::to_string(i - 1) + ";";
    laughs += "\">\n";
  }
  laughs += "]>\n<lolz>&lol9;</lolz>";
  TXMLTree t(u"");
  EXPECT_FALSE(t.Parse(laughs));
  std::size_t chars = 0;
  std::vector<TXMLTag*> stack = {&t};
  while (!stack.empty()) {
    TXMLTag* x = stack.back();
    stack.pop_back();
    chars += x->Value.size();
    for (int i = 0; i < x->Attr.Count(); ++i) chars += x->Attr.Get(i)->Value.size();
    for (int i = 0; i < x->Items.Count(); ++i) stack.push_back(x->Items.Get(i));
  }
  EXPECT_LT(chars, laughs.size());
}

TEST(XMLTreeTest, DeepNestingIsRefusedAndDeepTreesAreSafe) {
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<a>";
    for (int i = 0; i < depth; ++i) s += "</a>";
    return s;
  };
  TXMLTree ok(u"");
  EXPECT_TRUE(ok.Parse(nested(XMLMaxDepth)));
  TXMLTree refused(u"");
  EXPECT_FALSE(refused.Parse(nested(10000)));
  EXPECT_EQ(refused.Items.Count(), 0);
  std::string opens;
  for (int i = 0; i < 1000000; ++i) opens += "<a>";
  EXPECT_FALSE(refused.Parse(opens));
  EXPECT_EQ(refused.Items.Count(), 0);

  // A tree built by hand may be deeper still: it writes and frees without recursion.
  TXMLTree deep(u"utf-8");
  TXMLTag* cur = &deep;
  for (int i = 0; i < 200000; ++i) cur = cur->Items.AddTag("a", cur, &deep, false);
  EXPECT_GT(Saved(deep, false).size(), 200000u * 4);

  // Indented, a tree at the deepest the reader takes writes a line per element, not a tab per
  // level on every line (25 MB of tabs for a file of 35 KB), and reads back to the same depth.
  ASSERT_TRUE(ok.Parse(nested(XMLMaxDepth)));
  const std::string indented = Saved(ok);
  EXPECT_LT(indented.size(), std::size_t(XMLMaxDepth) * 2 * 80);
  EXPECT_NE(indented.find(std::string(64, '\t') + "<a>"), std::string::npos);
  EXPECT_EQ(indented.find(std::string(65, '\t')), std::string::npos);
  TXMLTree back(u"");
  ASSERT_TRUE(back.Parse(indented));
  int depth = 0;
  for (TXMLTag* t = Root(back); t; t = t->Items.Count() ? t->Items.Get(0) : nullptr) ++depth;
  EXPECT_EQ(depth, XMLMaxDepth);
}

TEST(XMLTreeTest, LongRunsWithoutMarkupParseInLinearTime) {
  // Many tags and no "=" anywhere, then many quoted values inside one tag.
  std::string s = "<r>";
  for (int i = 0; i < 200000; ++i) s += "<b></b>";
  s += "<c";
  for (int i = 0; i < 200000; ++i) s += " d=\"1\"";
  s += "/></r>";
  TXMLTree t(u"");
  EXPECT_TRUE(t.Parse(s));
  EXPECT_EQ(Root(t)->Items.Count(), 200001);
  EXPECT_EQ(Root(t)->Items.Get(200000)->Attr.Count(), 200000);
}

TEST(XMLTreeTest, LoadsFromTheStreamPositionAndListsCanInsert) {
  TMemoryStream m;
  std::string junk = "junk<x>";
  m.WriteBuffer(junk.data(), 4);
  m.WriteBuffer("<a><b/></a>", 11);
  m.SetPosition(4);
  TXMLTree t(u"");
  EXPECT_TRUE(t.LoadFromStream(m));
  TXMLTag* a = Root(t);
  a->Items.InsertTag(0, " first  x=\"1\" ", a, &t, false);
  EXPECT_EQ(a->Items.Get(0)->Name, "first");
  EXPECT_EQ(a->Items.Get(0)->Attr.Get(0)->Name, "x");
  EXPECT_EQ(a->Items.Get(1)->Name, "b");
  EXPECT_THROW(a->Items.InsertTag(5, "z", a, &t, false), EListError);
  TRVXMLUniStringList lines;
  t.GetDocument(lines, false);
  ASSERT_EQ(lines.Count(), 4);
  EXPECT_EQ(lines.Get(1), "<first x=\"1\" />");
}

// The stream is written in blocks: a tree of several blocks, with values that need escaping across
// the block ends, saves the same bytes as its lines joined, in both encodings and indents.
TEST(XMLTreeTest, LargeTreesSaveTheirLinesJoinedAcrossBlocks) {
  for (const char16_t* enc : {u"utf-8", u"windows-1252"}) {
    TXMLTree t(enc);
    TXMLTag* r = t.Items.AddTag("rvxml", &t, &t, false);
    TXMLTag* parent = r;
    for (int i = 0; i < 30000; ++i) {
      if (i % 1000 == 0) parent = r->Items.AddTag("table", r, &t, false);
      TXMLTag* p = parent->Items.AddTag("p", parent, &t, false);
      p->Attr.AddAttr("style", i % 3 ? u"\"q\" & 'a'" : u"plain");
      p->Value = TRVUnicodeString(static_cast<std::size_t>(i % 97), u'w') + u"<\u00A0\u0416\U0001F600\x01>";
    }
    for (bool tabs : {true, false}) {
      TRVXMLUniStringList lines;
      t.GetDocument(lines, tabs);
      std::string joined;
      for (int i = 0; i < lines.Count(); ++i) joined += (i ? "\r\n" : "") + lines.Get(i);
      std::string saved = Saved(t, tabs);
      ASSERT_GT(saved.size(), 2u << 20);
      std::size_t body = saved.find("?>\r\n") + 4;
      EXPECT_TRUE(saved.compare(body, std::string::npos, joined) == 0) << "encoding and indents differ";
    }
  }
}

// The streaming writer against the whole tree: the same tree is built twice, once handed to the
// writer at every step (finished children at several depths, a path left for a sibling, a value
// and attributes on an element opened later, children of the top element after deeper ones, an
// element still empty when asked, the top element's own children after the document's, elements
// made from the ones written before with fewer attributes and no value, picture bytes of more
// than a block), once written at the end; the bytes must be equal, and the streamed tree must end
// up holding only its top element.
TEST(XMLTreeTest, StreamedWritingEqualsTheWholeTree) {
  // Texts that elements of a streamed tree take where they lie.
  std::deque<TRVUnicodeString> kept;
  // Build calls Step(tag) wherever a writer may be handed tag's finished children.
  auto build = [&kept](TXMLTree& t, const std::function<void(TXMLTag*)>& Step) {
    TXMLTag* r = t.Items.AddTag("rvxml", &t, &t, false);
    r->Attr.AddAttr("v", u"1 & \"2\"");
    TXMLTag* style = r->Items.AddTag("style", r, &t, false);
    style->Items.AddTag("font", style, &t, false)->Value = u"Sans <b>";
    TXMLTag* subs = r->Items.AddTag("subdocuments", r, &t, false);
    for (int k = 0; k < 3; ++k) {
      TXMLTag* el = subs->Items.AddTag(k == 1 ? "empty" : "sub", subs, &t, false);
      if (k == 1) continue;
      el->Items.AddTag("style", el, &t, false);
      TXMLTag* d = el->Items.AddTag("document", el, &t, false);
      Step(d);  // nothing in it yet
      d->Attr.AddAttr("stringtags", u"1");
      for (int i = 0; i < 4; ++i) {
        d->Items.AddTag("utext", d, &t, false)->Value =
            u"\u0416\u00A0" + TRVUnicodeString(static_cast<std::size_t>(i), u'<');
        Step(d);
      }
    }
    TXMLTag* doc = r->Items.AddTag("document", r, &t, false);
    doc->Value = u"lead";
    doc->Attr.AddAttr("backimg", TRVUnicodeString(5000, u'A'));
    for (int i = 0; i < 50; ++i) {
      TXMLTag* item = doc->Items.AddTag(i % 7 ? "utext" : "table", doc, &t, false);
      if (i % 7 == 0) {
        TXMLTag* row = item->Items.AddTag("tr", item, &t, false);
        TXMLTag* cell = row->Items.AddTag("td", row, &t, false);
        cell->Items.AddTag("utext", cell, &t, false)->Value = u"in a cell";
      } else {
        TRVUnicodeString text = TRVUnicodeString(static_cast<std::size_t>(i), u'x') + u"&\U0001F600";
        if (t.WritesAsBuilt() && i % 2)
          item->SetValueInPlace(kept.emplace_back(std::move(text)));
        else
          item->Value = std::move(text);
      }
      if (i % 3 == 0) {
        // Plain text: written as it is where the tree is written as it is built (the attributes
        // are kept for later elements, which must not write it again), as a value elsewhere.
        const std::string n = std::to_string(i * 1001);
        if (t.WritesAsBuilt())
          item->Attr.AddPlainAttr("n", n);
        else
          item->Attr.AddAttr("n", TRVUnicodeString(n.begin(), n.end()));
      }
      if (i % 5 == 0) item->Attr.AddAttr("k", u"v" + TRVUnicodeString(static_cast<std::size_t>(i), u'"'));
      if (i == 10 || i == 22) {
        // Picture bytes: held as bytes where the tree is written as it is built (made digits as
        // they are written, past the writer's blocks), as hexadecimal text elsewhere.
        TRVRawByteString bytes(i == 10 ? 1500007 : 3, '\0');
        for (std::size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<char>(b * 131 + b / 256);
        if (t.WritesAsBuilt()) {
          item->Attr.AddHexAttr("img", bytes);
        } else {
          TRVUnicodeString hex;
          for (char c : bytes)
            for (int shift : {4, 0}) hex += u"0123456789ABCDEF"[(static_cast<unsigned char>(c) >> shift) & 15];
          item->Attr.AddAttr("img", hex);
        }
      }
      doc->Items.InsertTag(doc->Items.Count() - 1, "linebreak", doc, &t, false);
      Step(doc);
    }
    Step(r);  // the document finished: it is closed, and the top element stays open
    r->Items.AddTag("after", r, &t, false)->Value = u"tail";
  };
  for (const char16_t* enc : {u"UTF-8", u"windows-1252"})
    for (bool tabs : {false, true}) {
      TXMLTree whole(enc);
      build(whole, [](TXMLTag*) {});
      TXMLTree streamed(enc);
      TMemoryStream m;
      TXMLStreamWriter w(streamed, m, tabs);
      build(streamed, [&](TXMLTag* tag) { w.WriteFinished(tag); });
      w.Finish();
      EXPECT_FALSE(whole.WritesAsBuilt());
      EXPECT_EQ(std::string(static_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.GetSize())),
                Saved(whole, tabs));
      ASSERT_EQ(streamed.Items.Count(), 1);
      EXPECT_EQ(streamed.Items.Get(0)->Items.Count(), 0);
    }
  // Nothing handed out: Finish writes the whole tree; an empty tree gives the declaration alone.
  TXMLTree plain(u"UTF-8"), empty(u"UTF-8");
  FillSample(plain, u"a < b");
  TMemoryStream m1, m2;
  TXMLStreamWriter(plain, m1, true).Finish();
  TXMLStreamWriter(empty, m2, true).Finish();
  EXPECT_EQ(std::string(static_cast<const char*>(m1.Memory()), static_cast<std::size_t>(m1.GetSize())), Saved(plain));
  EXPECT_EQ(std::string(static_cast<const char*>(m2.Memory()), static_cast<std::size_t>(m2.GetSize())), Saved(empty));
}
