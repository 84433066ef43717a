/*
 * Checks the functions that turn text, colours, fonts and pictures into WordprocessingML by
 * comparing their output with exact strings or searched substrings. Some functions append to a
 * string and some return one, while others write to a memory stream whose bytes are then read
 * back. Drawings take the longest path: a helper fixes the arguments that don't vary, each case
 * looks for fragments that must or must not occur, and the result goes through an external XML
 * parser. The tests share no state except the drawing file, which is rewritten for each fragment.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/foundation/RVOOXMLFuncs.h"
#include "platform/graphics/Graphics.h"
#include "platform/base/SysUtils.h"

namespace {
std::string Drawing(TRVVAlign valign, TColor fill, const std::u16string& alt) {
  TMemoryStream s;
  // The height comes before the width: 952500, 1905000 ends up as cx="1905000" cy="952500".
  // Likewise 114300 is the left and right distance and 57150 the top and bottom one.
  OOXMLWriteDrawing(s, "image1.png", "rId7", fill, clRed, 12700, 3, 114300, 57150, valign, 952500, 1905000, alt);
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

// Checks well-formedness with the independent XML tool. A missing tool is a failure, not a skip:
// CTest reports a program whose tests skipped as passed, so a skip would hide the lost check.
void ExpectWellFormed(const std::string& fragment) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
    ADD_FAILURE() << "xmllint is missing (libxml2-utils, installed by scripts/setup.sh)";
    return;
  }
  const std::string path = std::string(TAVRELO_TEST_OUTPUT) + "/drawing.xml";
  // The wrapper supplies a single root and binds the prefixes w, wp and r; a and pic are not bound
  // here. The unnamed stream is destroyed at the end of this statement, so the file is flushed and
  // closed before the tool reads it.
  std::ofstream(path) << "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                         "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                      << fragment << "</w:document>";
  EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0) << fragment;
}
}  // namespace

TEST(RVOOXML, TextEscaping) {
  // Quotes and the tab stay, U+0001 and U+FFFE each become "?", and the last two characters come
  // out as UTF-8 of two and three bytes.
  EXPECT_EQ(OOXMLEncodeText(u"a<b>&\"'\t\x01\uFFFE\u0436\u20AC"), "a&lt;b&gt;&amp;\"'\t??\xD0\xB6\xE2\x82\xAC");
  EXPECT_EQ(OOXMLEscapeUnicodeText(u"a<b>&\"'\x02\t"), u"a&lt;b&gt;&amp;&quot;&apos;?\t");
  struct Case { const char* text; bool quotes, controls; const char* result; };
  // The two flags act separately: without controls the byte 0x01 passes through, and with it the
  // byte becomes "?" while the tab still stays. The markup characters are escaped in every row.
  const Case cases[] = {
      {"a<&>\"'\x01", false, false, "a&lt;&amp;&gt;\"'\x01"},
      {"a<&>\"'\x01", true, false, "a&lt;&amp;&gt;&quot;&apos;\x01"},
      {"a<&>\"'\x01\t", true, true, "a&lt;&amp;&gt;&quot;&apos;?\t"},
  };
  for (const auto& c : cases) EXPECT_EQ(OOXMLEscapeAnsiText(c.text, c.quotes, c.controls), c.result);
}

TEST(RVOOXML, Elements) {
  // Starting from a non-empty string shows that each call appends.
  std::string out = "<w:rPr>";
  OOXMLBoolElement("b", true, out);
  // False is written out as w:val="0", not left out.
  OOXMLBoolElement("i", false, out);
  OOXMLValElement("u", "single", out);
  OOXMLIntValElement("sz", -24, out);
  OOXMLColorValElement("color", clRed, out);
  // The window text colour has no fixed RGB value here and becomes "auto".
  OOXMLColorValElement("color", clWindowText, out);
  OOXMLRFontsElement(u"A&B \u0436", out);
  EXPECT_EQ(out,
            "<w:rPr><w:b/><w:i w:val=\"0\"/><w:u w:val=\"single\"/><w:sz w:val=\"-24\"/>"
            "<w:color w:val=\"FF0000\"/><w:color w:val=\"auto\"/>"
            "<w:rFonts w:ascii=\"A&amp;B \xD0\xB6\" w:hAnsi=\"A&amp;B \xD0\xB6\" w:cs =\"A&amp;B \xD0\xB6\" "
            "w:eastAsia=\"A&amp;B \xD0\xB6\"/>");
  // Font names stand in attribute values: their quotes are escaped.
  out.clear();
  OOXMLRFontsElement(u"Bob's \"Font\"", out);
  const std::string f = "Bob&apos;s &quot;Font&quot;";
  EXPECT_EQ(out, "<w:rFonts w:ascii=\"" + f + "\" w:hAnsi=\"" + f + "\" w:cs =\"" + f + "\" w:eastAsia=\"" + f + "\"/>");
}

TEST(RVOOXML, Drawings) {
  struct Case { TRVVAlign valign; TColor fill; std::u16string alt; std::vector<std::string> present, absent; };
  // Baseline and middle alignment give an inline picture; left and right give an anchor with text
  // wrapping on the opposite side. An empty alternative text writes no title, and clNone writes no
  // solidFill.
  const Case cases[] = {
      {rvvaBaseline, clNone, u"",
       {"<w:drawing><wp:inline distT=\"57150\" distB=\"57150\" distL=\"114300\" distR=\"114300\">",
        "<wp:extent cx=\"1905000\" cy=\"952500\"/>",
        "<wp:effectExtent l=\"12700\" t=\"12700\" r=\"12700\" b=\"12700\"/>",
        "<wp:docPr id=\"3\" name=\"Pic 3\" />", "<pic:cNvPr id=\"0\" name=\"image1.png\"/>",
        "<a:blip r:embed=\"rId7\" cstate=\"print\"/>",
        "<a:stretch><a:fillRect/></a:stretch>", "<a:ext cx=\"1905000\" cy=\"952500\"/>",
        "</wp:inline></w:drawing>"},
       {"solidFill", "anchor", "title=", "FF0000"}},
      {rvvaLeft, clYellow, u"A \"q\" & <\u0436>",
       {"<wp:anchor distT=\"57150\"", "<wp:positionH relativeFrom=\"column\"><wp:align>left</wp:align>",
        "<wp:wrapSquare wrapText=\"right\"/>", "title=\"A &quot;q&quot; &amp; &lt;\xD0\xB6&gt;\"",
        "<a:solidFill><a:srgbClr val=\"FFFF00\"/></a:solidFill>", "</wp:anchor></w:drawing>"},
       {"wp:inline"}},
      {rvvaRight, clWhite, u"x",
       {"<wp:align>right</wp:align>", "<wp:wrapSquare wrapText=\"left\"/>", "val=\"FFFFFF\""},
       {"wp:inline"}},
      {rvvaAbsMiddle, clNone, u"", {"<wp:inline "}, {"wp:anchor"}},
  };
  for (const auto& c : cases) {
    const std::string x = Drawing(c.valign, c.fill, c.alt);
    for (const auto& p : c.present) EXPECT_NE(x.find(p), std::string::npos) << p << "\n" << x;
    for (const auto& a : c.absent) EXPECT_EQ(x.find(a), std::string::npos) << a << "\n" << x;
    ExpectWellFormed(x);
  }
}

TEST(RVOOXML, AttributeValuesUrlsAndTextElements) {
  // Quotes stay in element text and are escaped in attribute values; an entity already in the
  // text gets its ampersand escaped again; a tab survives and a vertical tab does not.
  EXPECT_EQ(OOXMLEncodeText(u"\"x\" 'y' &lt;\t\v"), "\"x\" 'y' &amp;lt;\t?");
  EXPECT_EQ(OOXMLEncodeAttrValue(u"\"x\" 'y' &lt;\t\v"), "&quot;x&quot; &apos;y&apos; &amp;lt;\t?");
  // With PercentEncoded false, "%" and "+" become %25 and %2B; with true they are kept, yet a
  // space still becomes %20. Markup escaping applies as well, and non-ASCII letters stay as UTF-8.
  const struct {
    const char16_t* Url;
    bool PercentEncoded;
    const char* Result;
  } urls[] = {
      {u"http://h/a b%c+d", false, "http://h/a%20b%25c%2Bd"},
      {u"http://h/a b%c+d", true, "http://h/a%20b%c+d"},
      // Control characters, line ends included, became "?" before the percent step.
      {u"http://h/?a=1&b=\"2\"\n", false, "http://h/?a=1&amp;b=&quot;2&quot;?"},
      {u"file:///tmp/\u0436", false, "file:///tmp/\xD0\xB6"},
  };
  for (const auto& u : urls) EXPECT_EQ(OOXMLEncodeUrl(u.Url, u.PercentEncoded), u.Result) << u.Result;

  TRVAnsiString decls = "old";
  // The old content is replaced, the unknown prefix is skipped without leaving an extra space, and
  // the order asked for is kept.
  OOXMLNamespaceDecls({"r", "nope", "w"}, decls);
  EXPECT_EQ(decls, "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                   "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"");

  // Only a space at either end calls for xml:space="preserve", since XML consumers may otherwise
  // drop it; an inner space does not.
  const struct {
    const char* Text;
    const char* Result;
  } texts[] = {{" lead", "<w:t xml:space=\"preserve\"> lead</w:t>"},
               {"trail ", "<w:t xml:space=\"preserve\">trail </w:t>"},
               {"in side", "<w:t>in side</w:t>"},
               {"", "<w:t></w:t>"}};
  for (const auto& t : texts) {
    TMemoryStream ms;
    OOXMLWriteTextElement(ms, "w:t", t.Text);
    EXPECT_EQ(std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize())), t.Result);
  }
}

TEST(RVOOXML, MarkerRunProperties) {
  TFont f;
  f.SetName(u"arial");
  f.SetSize(10);
  f.SetColor(clWindowText);
  // With false, only properties that differ from the defaults are written, and this font matches
  // all of them. With true, every property is spelled out, including the ones that are off.
  EXPECT_EQ(GetOOXMLMarkerRunProps(f, false), "");
  EXPECT_EQ(GetOOXMLMarkerRunProps(f, true),
            "<w:rFonts w:ascii=\"arial\" w:hAnsi=\"arial\" w:cs =\"arial\" w:eastAsia=\"arial\"/><w:b w:val=\"0\"/>"
            "<w:i w:val=\"0\"/><w:strike w:val=\"0\"/><w:sz w:val=\"20\"/><w:color w:val=\"auto\"/>"
            "<w:u w:val=\"none\"/>");
  f.SetName(u"Symbol");
  // Sizes are written in half-points, so 12 gives "24".
  f.SetSize(12);
  f.SetColor(clRed);
  f.SetStyle({fsBold, fsUnderline});
  // Italic and strikeout are absent because they are off. An underline that is set comes before
  // the size, whereas "none" above comes last, so the exact comparison also fixes this order.
  EXPECT_EQ(GetOOXMLMarkerRunProps(f, false),
            "<w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\" w:cs =\"Symbol\" w:eastAsia=\"Symbol\"/><w:b/>"
            "<w:u w:val=\"single\"/><w:sz w:val=\"24\"/><w:color w:val=\"FF0000\"/>");
}
