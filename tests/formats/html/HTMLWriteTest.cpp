/*
 * Drives two HTML writers, one that formats with tags and attributes (SaveHTMLToStream, SaveHTML)
 * and one that formats with CSS (SaveHTMLToStreamEx, SaveHTMLEx), as well as the encoding and
 * formatting functions for HTML and CSS values. Most writer tests build a document, save it into a
 * memory stream and look for exact fragments in the resulting string, so a change of blanks,
 * quotes or line breaks in the output can fail them. THTMLDoc holds the shared document, and its
 * Save and SaveCSS return the page of one writer; the later tests build smaller documents for one
 * subject each. xmllint, html5lib and pandoc serve as outside readers where they are installed.
 */
#include <filesystem>
#include <fstream>

#include "../../support/HTMLCheck.h"
#include "engine/document/RVBulletItem.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVHTMLPieces.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVHtmlFuncs.h"
#include "engine/styles/ListInfo.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/ImageList.h"
#include "support/DocTestUtil.h"

namespace {

TRVSaveOptions HtmlOpts(std::initializer_list<TRVSaveOption> l) {
  TRVSaveOptions o;
  for (auto x : l) o.Include(x);
  return o;
}

// A document of the common cases: a heading, plain and bold text, a hyperlink, text that needs
// escaping, a blank run, an empty line, a list of two items and a non-ASCII word.
struct THTMLDoc : TTestDoc {
  // The styles from TTestDoc carry formatting of their own: in
  // CSSParagraphBreaksAndDirectionMarks, text styles 1 and 2 come out bold without being set so.
  // They are therefore reset first, and each then gets the one trait its test looks for: text
  // style 1 is bold, 2 a link, 3 another font; paragraph style 1 is a heading and 2 is centred.
  THTMLDoc() : TTestDoc(4, 3) {
    for (int i = 0; i < 4; ++i) {
      TFontInfo* f = Sheet.TextStyles()->Items(i);
      f->Style = {};
      f->Color = clWindowText;
      f->Jump = false;
      f->Charset = 0;
    }
    for (int i = 0; i < 3; ++i) Sheet.ParaStyles()->Items(i)->Alignment = rvaLeft;
    Sheet.TextStyles()->Items(1)->Style = TFontStyles{fsBold};
    Sheet.TextStyles()->Items(2)->Jump = true;
    Sheet.TextStyles()->Items(2)->Color = clBlue;
    Sheet.TextStyles()->Items(3)->FontName = u"Courier New";
    Sheet.ParaStyles()->Items(1)->OutlineLevel = 1;
    Sheet.ParaStyles()->Items(2)->Alignment = rvaCenter;
    TRVListInfo* list = Sheet.ListStyles()->Add();
    TRVListLevel* level = list->Levels()->Add();
    level->ListType = rvlstDecimal;
    // %0:s gives way to the item's number, so the markers read "1." and "2.".
    level->FormatString = u"%0:s.";

    // The last number is the paragraph style, and -1 continues the current paragraph. "Plain ",
    // "bold", " and a " and "link" thus form one paragraph of four runs, which the tests expect
    // within a single p or div.
    Doc.AddNL(u"Title", 0, 1);
    Doc.AddNL(u"Plain ", 0, 0);
    Doc.AddNL(u"bold", 1, -1);
    Doc.AddNL(u" and a ", 0, -1);
    Doc.AddNL(u"link", 2, -1, u"http://example.com/a b?x=\"1\"&y=<2>");
    Doc.AddNL(u"a < b & c > d \"q\" 'a'   three", 3, 2);
    Doc.AddNL(u"", 0, 0);
    Doc.AddNL(u"first", 0, 0);
    // The index names the item added last, so the call has to come right after its AddNL. Both
    // calls pass the same list arguments and the numbering still runs on: the pages show value=1,
    // then value=2.
    Doc.SetListMarkerInfo(Doc.ItemCount() - 1, 0, 0, 1, 0, false);
    Doc.AddNL(u"second", 0, 0);
    Doc.SetListMarkerInfo(Doc.ItemCount() - 1, 0, 0, 1, 0, false);
    Doc.AddNL(u"caf\u00e9 \U0001F600 end", 0, 0);
  }

  // The four margins differ so that a mix-up shows in the page: 1 is expected as the bottom, 2 as
  // the right, 3 as the top and 4 as the left margin. The default title holds markup characters to
  // prove that they are escaped.
  std::string Save(const TRVSaveOptions& o, const TRVUnicodeString& Title = u"T <&> \"x\"") {
    TMemoryStream m;
    int n = 0;
    // An EXPECT and not an ASSERT, because a fatal gtest assertion may stand only in a function
    // that returns void. After a failed save the tests still get whatever was written.
    EXPECT_TRUE(Doc.SaveHTMLToStream(&m, u"", nullptr, nullptr, 1, 2, 3, 4, n, clWhite, o, u"img", Title));
    return StreamText(m);
  }
  // External is the name of a linked style sheet and Extra is CSS text put into the style block.
  // Margins and background are those of Save, so the tests can expect the same values as CSS
  // padding and background-color.
  std::string SaveCSS(const TRVSaveOptions& o, const TRVUnicodeString& External = {},
                      const TRVUnicodeString& Extra = {}) {
    TMemoryStream m;
    int n = 0;
    TColor cur = clNone;
    EXPECT_TRUE(Doc.SaveHTMLToStreamEx(&m, u"", nullptr, nullptr, nullptr, 1, 2, 3, 4, n, cur, clWhite, o, {}, External,
                                       Extra, u"img", u"T <&>"));
    return StreamText(m);
  }
};

bool HtmlHas(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The three blanks before "three" appear here as one, and heading and paragraphs follow each other
// with single blanks, so this matches only text whose white space has been folded.
const char* const DocText = "Title Plain bold and a link a < b & c > d \"q\" 'a' three";

}  // namespace

// ---- the writing functions ------------------------------------------------------------------------

TEST(HTMLFuncs, TextEncoders) {
  struct Case {
    const char* Name;
    std::u16string In;
    bool UTF8, NextSpace, Quotes;
    const char* Out;
  } cases[] = {
      {"e acute as a reference", u"caf\u00e9", false, false, false, "caf&#233;"},
      {"pair as one reference", u"\U0001F600", false, false, false, "&#128512;"},
      {"lone high surrogate dropped", std::u16string(u"a") + char16_t(0xD800) + u"b", false, false, false, "ab"},
      {"lone low surrogate dropped", std::u16string(u"a") + char16_t(0xDC00), false, false, false, "a"},
      {"three blanks inside", u"a   b", false, false, false, "a &nbsp; b"},
      {"one blank alone", u" ", false, false, false, "&nbsp;"},
      {"final blank before a blank", u"a ", false, true, false, "a&nbsp;"},
      {"tab as ? in references", u"a\tb", false, false, false, "a?b"},
      {"tab kept in UTF-8", u"a\tb", true, false, false, "a\tb"},
      {"markup", u"<a&b>", false, false, false, "&lt;a&amp;b&gt;"},
      {"quotes kept", u"\"'", true, false, false, "\"'"},
      {"quotes encoded", u"\"'", true, false, true, "&quot;&apos;"},
      {"no-break space", u"a\u00a0b", true, false, false, "a&nbsp;b"},
      {"UTF-8 bytes", u"\u00e9\U0001F600", true, false, false, "\xc3\xa9\xf0\x9f\x98\x80"},
  };
  for (const Case& c : cases) {
    const TRVAnsiString got = c.UTF8 ? HTMLEncodeUnicodeAsUTF8(c.In, false, c.NextSpace, c.Quotes, true)
                                     : HTMLEncodeUnicodeAsNumRefs(c.In, false, c.NextSpace, c.Quotes, true);
    EXPECT_EQ(got, c.Out) << c.Name;
  }
  // Raw text is HTML already.
  EXPECT_EQ(HTMLEncodeUnicodeAsUTF8(u"<b>x</b>", true, false, false, true), "<b>x</b>");
}

TEST(HTMLFuncs, SymbolFonts) {
  // In the Symbol font the byte 'a' draws an alpha, so the letter has to be translated, while '<'
  // is the same sign as in ASCII and is escaped as markup. Bytes without a character there, such
  // as \x01, \x7f and \xff, become '?'.
  EXPECT_EQ(HTMLEncodeSymbolBytes("a<\x01 ", false, false, false), "&alpha;&lt;? ");
  EXPECT_EQ(HTMLEncodeSymbolBytes("  ", false, true, true), "&nbsp;&nbsp;");  // first at the start, last final
  EXPECT_EQ(HTMLEncodeSymbolBytes("a   ", false, false, true), "&alpha; &nbsp; ");
  EXPECT_EQ(HTMLEncodeSymbolBytes("\x7f\xff", false, false, false), "??");
  // The font name alone selects the Symbol translation. The flag after it selects UTF-8: the same
  // alpha, U+03B1, is then written as the bytes CE B1 and not as an entity.
  EXPECT_EQ(MakeHTMLTextForFont(u"a", false, false, u"Symbol", false, false, true), "&alpha;");
  EXPECT_EQ(MakeHTMLTextForFont(u"a", false, false, u"Symbol", true, false, true), "\xce\xb1");  // UTF-8 alpha
  // Another symbol font: numeric references of its characters, never bare markup.
  const TRVAnsiString w = MakeHTMLTextForFont(u"J", false, false, u"Wingdings", false, false, true);
  // rfind with position 0 can match only at the very start, so this tests for a prefix.
  EXPECT_EQ(w.rfind("&#", 0), 0u) << w;
}

TEST(HTMLFuncs, ValuesAndAttributes) {
  // Values are rounded to two decimals and then lose their trailing zeros: 0.997 becomes 1.00 and
  // is written "1", while 0.05 keeps the zero after the point.
  EXPECT_EQ(FormatCSSFraction(1), "1");
  EXPECT_EQ(FormatCSSFraction(0.333L), "0.33");
  EXPECT_EQ(FormatCSSFraction(0.5L), "0.5");
  EXPECT_EQ(FormatCSSFraction(0.05L), "0.05");
  EXPECT_EQ(FormatCSSFraction(0.997L), "1");
  // Opacity is counted up to 100000 for fully opaque, so 50000 gives 0.5. For clNone the two
  // colour functions differ: one writes "transparent", the other an empty string.
  EXPECT_EQ(GetCSSColorWithOpacity(clBlack, 50000), "rgba(0,0,0,0.5)");
  EXPECT_EQ(GetCSSColorWithOpacity(clNone, 100000), "transparent");
  EXPECT_EQ(GetCSSRgbaColor(clNone, 5000), "");
  const TRVSaveOptions x = HtmlOpts({rvsoXHTML});
  EXPECT_EQ(GetHTMLQuotedAttrValue("\"all\"", x), "\"all\"");
  EXPECT_EQ(GetHTMLQuotedAttrValue("all", x), "\"all\"");
  EXPECT_EQ(GetHTMLQuotedAttrValue("\"", x), "\"\"\"");  // one quote is not a quoted value
  EXPECT_EQ(GetHTMLQuotedAttrValue("all", {}), "all");
  EXPECT_EQ(GetHTMLBoolAttr("noshade", x), "noshade=\"noshade\"");
  // The blanks at both ends let the result stand directly between other attributes. Width and
  // height appear only with rvsoImageSizes, and the quotes only with rvsoXHTML.
  EXPECT_EQ(GetHTMLImageAttributes(HtmlOpts({rvsoXHTML, rvsoNoHypertextImageBorders, rvsoImageSizes}), 3, 4, false),
            " border=\"0\" width=\"3\" height=\"4\" ");
  EXPECT_EQ(GetHTMLImageAttributes(HtmlOpts({rvsoNoHypertextImageBorders}), 3, 4, false), " border=0 ");
  // Point sizes are mapped to the seven steps of the HTML font tag, and 25 points already reach
  // the top step.
  EXPECT_EQ(GetHTMLFontSize(8), 1);
  EXPECT_EQ(GetHTMLFontSize(12), 3);
  EXPECT_EQ(GetHTMLFontSize(25), 7);
  EXPECT_EQ(GetHTMLCharsetName(204), "Windows-1251");
  EXPECT_EQ(GetHTMLCharsetName(77), "");
  // Attribute values and CSS strings cannot be ended early by what they hold.
  EXPECT_EQ(HTMLEncodeAttrValue(u"a\"b'<c>&", true), "a&quot;b'&lt;c&gt;&amp;");
  // A CSS escape is a backslash, the hex code and a blank that ends it. Without that blank the b
  // after the apostrophe, itself a hex digit, would be read as part of the code: \27b in place of
  // \27 and b. With the flag false, characters beyond ASCII are escaped as well.
  EXPECT_EQ(CSSEscapeString(u"a'b\")c\\", true), "a\\27 b\\22 \\29 c\\5C ");
  EXPECT_EQ(CSSEscapeString(u"\u00e9", false), "\\E9 ");
}

// ---- the attribute writer ---------------------------------------------------------------------------

TEST(HTMLWrite, AttributeWriterStructure) {
  THTMLDoc d;
  const std::string html = d.Save({});
  EXPECT_EQ(html.rfind("<html><head><title>T &lt;&amp;&gt; \"x\"</title>\r\n", 0), 0u) << html;
  EXPECT_TRUE(HtmlHas(html, "charset=Windows-1252\">"));
  EXPECT_TRUE(HtmlHas(html, "<body bgcolor=\"#ffffff\" leftmargin=4 topmargin=3 rightmargin=2 bottommargin=1>"));
  EXPECT_TRUE(HtmlHas(html, "<h1><font size=2 color=\"#000000\" face=\"Arial\">Title</font></h1>")) << html;
  EXPECT_TRUE(HtmlHas(html, "<b>bold</b>"));
  // In the address the blank becomes %20 and the quote %22, so neither can end the attribute.
  EXPECT_TRUE(HtmlHas(html, "href=\"http://example.com/a%20b?x=%22")) << html;
  EXPECT_TRUE(HtmlHas(html, "<div align=center>"));
  EXPECT_TRUE(HtmlHas(html, "a &lt; b &amp; c &gt; d \"q\" 'a' &nbsp; three")) << html;
  EXPECT_TRUE(HtmlHas(html, "<li value=1>first"));
  EXPECT_TRUE(HtmlHas(html, "<li value=2>second"));
  EXPECT_TRUE(HtmlHas(html, "caf&#233; &#128512; end"));
  // The empty paragraph needs a br inside, since browsers give an empty div no height.
  EXPECT_TRUE(HtmlHas(html, "<div><br></div>")) << html;
  // The closing text with its line break is 16 characters long. The size is tested first because
  // size() - 16 is unsigned and would wrap for a shorter page, making substr throw.
  EXPECT_TRUE(html.size() > 15 && html.substr(html.size() - 16) == "</body></html>\r\n");

  // The body alone: no document head or tail.
  const std::string middle = d.Save(HtmlOpts({rvsoMiddleOnly}));
  EXPECT_FALSE(HtmlHas(middle, "<html") || HtmlHas(middle, "<body") || HtmlHas(middle, "</body>") ||
               HtmlHas(middle, "<head>"));
  EXPECT_TRUE(HtmlHas(middle, "<h1>"));
  // Style 0 of no formatting of its own: no document-wide font tags.
  EXPECT_TRUE(HtmlHas(middle, "<font size=2 color=\"#000000\" face=\"Arial\">"));
  // The line break in the pattern matters: the font tag of a run is followed directly by its text,
  // so this finds only a tag that stands alone on its line.
  EXPECT_FALSE(HtmlHas(d.Save(HtmlOpts({rvsoMiddleOnly, rvsoDefault0Style})), "face=\"Arial\">\r\n"));
}

TEST(HTMLWrite, IndependentReadersAcceptIt) {
  THTMLDoc d;
  // A missing tool prints a note and does not fail the test, so a pass on a machine without the
  // tools says nothing about these checks.
  if (XmlLintPresent()) {
    EXPECT_TRUE(XHTMLWellFormed("attr", d.Save(HtmlOpts({rvsoXHTML, rvsoUTF8}))));
    EXPECT_TRUE(XHTMLWellFormed("css", d.SaveCSS(HtmlOpts({rvsoXHTML, rvsoUTF8}))));
    EXPECT_TRUE(XHTMLWellFormed("css-inline", d.SaveCSS(HtmlOpts({rvsoXHTML, rvsoInlineCSS}))));
    EXPECT_TRUE(XHTMLWellFormed("css-ansi", d.SaveCSS(HtmlOpts({rvsoXHTML}))));
  } else {
    std::cout << "xmllint is not installed: the XHTML checks were skipped\n";
  }
  if (Html5libPresent()) {
    EXPECT_TRUE(HTMLParsesCleanly("attr", d.Save(HtmlOpts({rvsoUTF8}))));
    // Without rvsoUTF8 the page is in Windows-1252, and the parser is told so.
    EXPECT_TRUE(HTMLParsesCleanly("attr-ansi", d.Save({}), "windows-1252"));
    EXPECT_TRUE(HTMLParsesCleanly("css", d.SaveCSS(HtmlOpts({rvsoUTF8}))));
    EXPECT_TRUE(HTMLParsesCleanly("css-inline", d.SaveCSS(HtmlOpts({rvsoUTF8, rvsoInlineCSS}))));
  } else {
    std::cout << "html5lib is not installed: the HTML parse checks were skipped\n";
  }
  if (PandocPresent()) {
    for (const auto& [name, html] : {std::pair{"pandoc-attr", d.Save(HtmlOpts({rvsoUTF8}))},
                                     std::pair{"pandoc-css", d.SaveCSS(HtmlOpts({rvsoUTF8}))}}) {
      const std::string text = PandocPlainText(name, html);
      EXPECT_TRUE(HtmlHas(text, DocText)) << name << ": " << text;
      // The list items are looked for one by one, because pandoc's plain text puts the item
      // numbers between them.
      EXPECT_TRUE(HtmlHas(text, "first") && HtmlHas(text, "second") &&
                  HtmlHas(text, "caf\xc3\xa9 \xf0\x9f\x98\x80 end"))
          << name << ": " << text;
    }
  } else {
    std::cout << "pandoc is not installed: the text check was skipped\n";
  }
}

// ---- the CSS writer ---------------------------------------------------------------------------------

TEST(HTMLWrite, CSSWriterClassesAndInlineStyles) {
  THTMLDoc d;
  const std::string css = d.SaveCSS({});
  EXPECT_TRUE(HtmlHas(css, "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<html><head>"));
  // CSS padding runs top, right, bottom, left, so the margins 3, 2, 1, 4 are the same as in the
  // attribute writer's body tag.
  EXPECT_TRUE(HtmlHas(css,
                      "<style type=\"text/css\">\r\n<!--\r\nbody {\r\n  margin: 0px;\r\n  padding: 3px 2px 1px "
                      "4px;\r\n  background-color: #ffffff;\r\n}\r\n"))
      << css;
  EXPECT_TRUE(HtmlHas(css, "span.rvts1"));
  // Bold also as a tag, for readers without the style sheet.
  EXPECT_TRUE(HtmlHas(css, "<span class=rvts1><b>bold</b></span>"));
  EXPECT_TRUE(HtmlHas(css, "<p>Plain ")) << css;  // style 0 text: no span; paragraph 0: no class
  EXPECT_TRUE(HtmlHas(css, "<a class=rvts2 href=\"http://example.com/"));
  EXPECT_TRUE(HtmlHas(css, "<p class=rvps2>"));
  // Text of style 0 has no span in a plain paragraph but gets one here, where the h1 tag brings a
  // size and weight of its own in browsers.
  EXPECT_TRUE(HtmlHas(css, "<h1 class=rvps1><span class=rvts0>Title</span></h1>")) << css;
  EXPECT_TRUE(HtmlHas(css, "<li value=1>first"));

  // Inline: no style element, no link; every span and classed paragraph carries a style attribute.
  const std::string inl = d.SaveCSS(HtmlOpts({rvsoInlineCSS}));
  EXPECT_FALSE(HtmlHas(inl, "<style") || HtmlHas(inl, "<link") || HtmlHas(inl, "class=rvts") ||
               HtmlHas(inl, "class=rvps"));
  EXPECT_TRUE(HtmlHas(inl, "<body style=\"margin: 0px; padding: 3px 2px 1px 4px; background-color: #ffffff;\">"));
  EXPECT_TRUE(HtmlHas(inl, "<span style=\"")) << inl;
  EXPECT_TRUE(HtmlHas(inl, "font-weight: bold;"));

  // A linked style sheet: the body rule stays, the classes go, the link follows the style block.
  const std::string ext = d.SaveCSS({}, u"my \"sheet\".css", u"p { color: red; }");
  // A span.rvts1 rule here would mean that the classes were written into the page although a
  // linked sheet is named. As the link comes after the style block, its rules win over Extra's at
  // equal specificity.
  EXPECT_FALSE(HtmlHas(ext, "span.rvts1"));
  EXPECT_TRUE(HtmlHas(ext,
                      "p { color: red; }\r\n-->\r\n</style>\r\n<link type=\"text/css\" "
                      "href=\"my &quot;sheet&quot;.css\" rel=\"stylesheet\">"))
      << ext;
}

TEST(HTMLWrite, CSSParagraphBreaksAndDirectionMarks) {
  TTestDoc t(3, 3);
  t.Sheet.ParaStyles()->Items(1)->BiDiMode = rvbdRightToLeft;
  t.Sheet.TextStyles()->Items(1)->BiDiMode = rvbdLeftToRight;
  t.Sheet.TextStyles()->Items(2)->BiDiMode = rvbdRightToLeft;
  t.Doc.AddNL(u"a", 0, 0);
  t.Doc.AddNL(u"b", 0, 0);
  // Item 1 is "b", as each AddNL so far added one item. The option sits on the item that starts
  // the paragraph and comes out as a clear rule on its p tag.
  t.Doc.GetItem(1)->ItemOptions.Include(rvioClearRight);
  t.Doc.AddNL(u"ltr", 1, 1);
  t.Doc.AddNL(u"rtl", 2, -1);
  TMemoryStream m;
  int n = 0;
  TColor cur = clNone;
  ASSERT_TRUE(t.Doc.SaveHTMLToStreamEx(&m, u"", nullptr, nullptr, nullptr, 0, 0, 0, 0, n, cur, clNone,
                                       HtmlOpts({rvsoMiddleOnly}), {}, {}, {}, {}, {}));
  const std::string s = StreamText(m);
  EXPECT_TRUE(HtmlHas(s, "<p style=\"clear: right;\">b</p>")) << s;
  // Both runs lie in the right-to-left paragraph of style 1. Where the direction changes from the
  // first run to the second, the writer puts the invisible right-to-left mark between the spans.
  EXPECT_TRUE(HtmlHas(s, "<span class=rvts1><b>ltr</b></span>&rlm;<span class=rvts2><b>rtl</b></span>")) << s;
}

// ---- shared pieces -------------------------------------------------------------------------------------

TEST(HTMLWrite, CheckpointAnchors) {
  TTestDoc t(2, 1);
  t.Doc.AddNL(u"one", 0, 0);
  t.Doc.AddCheckpoint(u"named", false);
  t.Doc.AddNL(u"two", 0, 0);
  // No item follows this checkpoint, so it would be lost if anchors were written only in front of
  // items. By default anchors are numbered in document order from 0, whatever their names; with
  // rvsoUseCheckpointsNames the first one is called "named".
  t.Doc.AddCheckpoint(u"", false);  // trailing
  TMemoryStream m;
  int n = 0;
  ASSERT_TRUE(
      t.Doc.SaveHTMLToStream(&m, u"", nullptr, nullptr, 0, 0, 0, 0, n, clNone, HtmlOpts({rvsoMiddleOnly}), u"", u""));
  const std::string s = StreamText(m);
  EXPECT_TRUE(HtmlHas(s, "<a name=\"ViroZereCheckpoint0\"></a>")) << s;
  EXPECT_TRUE(HtmlHas(s, "<a name=\"ViroZereCheckpoint1\"></a>")) << s;
  TMemoryStream m2;
  ASSERT_TRUE(t.Doc.SaveHTMLToStream(&m2, u"", nullptr, nullptr, 0, 0, 0, 0, n, clNone,
                                     HtmlOpts({rvsoMiddleOnly, rvsoUseCheckpointsNames}), u"", u""));
  EXPECT_TRUE(HtmlHas(StreamText(m2), "<a name=\"named\"></a>"));
}

namespace {
// A background that reports a picture; the image-saving event names its file.
struct TTestBackground : TObject, IRVFBackground {
  int Style = 2;
  TBitmap Image{4, 4};
  int GetRVFBackgroundStyle() const override { return Style; }
  void SetRVFBackgroundStyle(int S) override { Style = S; }
  // The picture stays a member of the background, so the background has to outlive the save that
  // reads it.
  TGraphic* GetRVFBackgroundImage() override { return &Image; }
  // Image stays as it is; the picture passed in is destroyed with the parameter.
  void SetRVFBackgroundImage(std::unique_ptr<TGraphic>) override {}
};
}  // namespace

TEST(HTMLWrite, BackgroundPictureNamesAreEscaped) {
  TTestDoc t(1, 1);
  t.Doc.AddNL(u"x", 0, 0);
  // With DoDefault false the writer takes Location as the picture's name. This name holds the
  // characters that could end a CSS string, a url(), an attribute or a tag, so each place it is
  // written to has to escape it in its own way.
  t.Doc.GetRootEvents()->OnHTMLSaveImage = [](TCustomRVData*, int, const TRVUnicodeString&, TColor,
                                              TRVUnicodeString& Location, bool& DoDefault) {
    Location = u"a\"b') x<y>&.png";
    DoDefault = false;
  };
  TTestBackground bg;
  int n = 0;
  TMemoryStream css;
  TColor cur = clNone;
  ASSERT_TRUE(t.Doc.SaveHTMLToStreamEx(&css, u"", nullptr, nullptr, &bg, 0, 0, 0, 0, n, cur, clNone,
                                       HtmlOpts({rvsoInlineCSS, rvsoXHTML}), {}, {}, {}, {}, {}));
  const std::string s = StreamText(css);
  // Two blanks follow \29: the first ends the escape, the second belongs to the name.
  EXPECT_TRUE(HtmlHas(s, "background-image: url('a\\22 b\\27 \\29  x\\3C y\\3E \\26 .png');")) << s;
  TMemoryStream attr;
  ASSERT_TRUE(t.Doc.SaveHTMLToStream(&attr, u"", nullptr, &bg, 0, 0, 0, 0, n, clNone, HtmlOpts({rvsoXHTML}), {}, {}));
  // Here the apostrophe and the bracket stay as they are, since only a double quote ends this
  // attribute value.
  EXPECT_TRUE(HtmlHas(StreamText(attr), " background=\"a&quot;b') x&lt;y&gt;&amp;.png\" bgproperties=\"fixed\""))
      << StreamText(attr);
  if (XmlLintPresent()) {
    EXPECT_TRUE(XHTMLWellFormed("bg-css", s));
    EXPECT_TRUE(XHTMLWellFormed("bg-attr", StreamText(attr)));
  }
}

TEST(HTMLWrite, FailedSaveLeavesThePreviousFile) {
  const std::filesystem::path path = std::filesystem::path(TAVRELO_TEST_OUTPUT) / "html-safe-save.html";
  // The temporary stream is destroyed at the end of the statement, so the text is on disk before
  // the first save starts.
  std::ofstream(path, std::ios::binary) << "previous";
  TRVPlainRootData noSheet(nullptr);  // no style sheet: the writers refuse
  noSheet.AddNL(u"x", 0, 0);
  int n = 0;
  TColor cur = clNone;
  EXPECT_FALSE(noSheet.SaveHTML(path.u16string(), u"", nullptr, 0, 0, 0, 0, n, clNone, {}, u""));
  EXPECT_FALSE(noSheet.SaveHTMLEx(path.u16string(), u"", nullptr, 0, 0, 0, 0, n, cur, clNone, {}, {}, {}, {}, u""));
  std::ifstream f(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "previous");

  THTMLDoc d;
  // The same path with a valid document: the save must now replace the old text, which shows that
  // the refusals above did not come from the path.
  ASSERT_TRUE(d.Doc.SaveHTML(path.u16string(), u"t", nullptr, 0, 0, 0, 0, n, clNone, {}, u""));
  std::ifstream g(path, std::ios::binary);
  const std::string written(std::istreambuf_iterator<char>(g), {});
  EXPECT_TRUE(HtmlHas(written, "<b>bold</b>"));
  std::filesystem::remove(path);
}

TEST(HTMLWrite, MarkersAsTextExpandOnlyStringPlaceholders) {
  TTestDoc t(1, 1);
  t.Sheet.TextStyles()->Items(0)->Charset = 0;
  TRVListInfo* list = t.Sheet.ListStyles()->Add();
  TRVListLevel* level = list->Levels()->Add();
  level->ListType = rvlstDecimal;
  level->FormatString = u"%0:s.%d%x%";  // only %0:s is a placeholder
  level->FirstIndent = 20;
  // Both items belong to the same list, so their markers must read "1.%d%x%" and "2.%d%x%": the
  // number is filled in, and everything after it stays literally, down to the single % at the end.
  for (const char16_t* s : {u"one", u"two"}) {
    t.Doc.AddNL(s, 0, 0);
    t.Doc.SetListMarkerInfo(t.Doc.ItemCount() - 1, 0, 0, 1, 0, false);
  }
  int n = 0;
  TMemoryStream attr, css;
  TColor cur = clNone;
  ASSERT_TRUE(t.Doc.SaveHTMLToStream(&attr, u"", nullptr, nullptr, 0, 0, 0, 0, n, clNone,
                                     HtmlOpts({rvsoMarkersAsText, rvsoXHTML, rvsoUTF8}), u"", u""));
  ASSERT_TRUE(t.Doc.SaveHTMLToStreamEx(&css, u"", nullptr, nullptr, nullptr, 0, 0, 0, 0, n, cur, clNone,
                                       HtmlOpts({rvsoMarkersAsText, rvsoXHTML, rvsoUTF8}), {}, {}, {}, u"", u""));
  for (TMemoryStream* m : {&attr, &css}) {
    const std::string s = StreamText(*m);
    EXPECT_TRUE(HtmlHas(s, "1.%d%x%") && HtmlHas(s, "2.%d%x%")) << s;
    EXPECT_FALSE(HtmlHas(s, "<li")) << s;
    if (XmlLintPresent()) {
      EXPECT_TRUE(XHTMLWellFormed(m == &attr ? "markers-attr" : "markers-css", s));
    }
  }
  // The CSS writer's marker finds its rule in the style sheet.
  EXPECT_TRUE(HtmlHas(StreamText(css), "span.bullet0 {")) << StreamText(css);
  EXPECT_TRUE(HtmlHas(StreamText(css), "<span class=\"bullet0\">1.%d%x%</span>")) << StreamText(css);
}

TEST(HTMLWrite, PicturesAndBulletsAreSavedOnce) {
  const std::filesystem::path dir = std::filesystem::path(TAVRELO_TEST_OUTPUT) / "html-pictures";
  // The test counts all files in this directory, so leftovers of an earlier run would spoil the
  // result.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  TTestDoc t(1, 1);
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(6, 4);
  t.Doc.AddItem(u"", std::make_unique<TRVGraphicItemInfo>(&t.Doc, std::move(bmp), rvvaBaseline));
  TCustomImageList images(8, 8);
  TBitmap face(8, 8);
  images.Add(&face, nullptr);
  for (int i = 0; i < 2; ++i) {
    auto* b = new TRVBulletItemInfo(&t.Doc, 0, &images, rvvaBaseline);
    // -1 keeps the bullets in the paragraph of the picture before them.
    b->ParaNo = -1;
    t.Doc.AddItem(u"", b);
  }
  TMemoryStream m;
  int n = 0;
  // The slash at the end makes the path a directory for the picture files.
  const TRVUnicodeString path = dir.u16string() + u"/";
  ASSERT_TRUE(t.Doc.SaveHTMLToStream(&m, path, nullptr, nullptr, 0, 0, 0, 0, n, clWhite,
                                     HtmlOpts({rvsoMiddleOnly, rvsoXHTML, rvsoImageSizes}), u"img", u""));
  const std::string s = StreamText(m);
  int imgs = 0;
  for (std::size_t p = s.find("<img"); p != std::string::npos; p = s.find("<img", p + 1)) ++imgs;
  EXPECT_EQ(imgs, 3) << s;
  EXPECT_TRUE(HtmlHas(s, "width=\"8\" height=\"8\"")) << s;
  // Two bullets of the same image on the same background: one file.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  // One file for the picture and one shared by both bullets, against three img tags in the page.
  EXPECT_EQ(files, 2) << s;
  std::filesystem::remove_all(dir);
}

TEST(HTMLWrite, NotesSectionFollowsTheBody) {
  TTestDoc t(1, 1);
  t.Sheet.TextStyles()->Items(0)->Charset = 0;
  t.Doc.AddNL(u"text", 0, 0);
  auto* note = new TRVFootnoteItemInfo(&t.Doc);
  note->GetDocument()->AddNL(u"the note", 0, 0);
  note->ParaNo = -1;
  t.Doc.AddItem(u"", note);
  for (bool css : {false, true}) {
    TMemoryStream m;
    int n = 0;
    TColor cur = clNone;
    const TRVSaveOptions o = HtmlOpts({rvsoXHTML, rvsoUTF8});
    ASSERT_TRUE(css ? t.Doc.SaveHTMLToStreamEx(&m, u"", nullptr, nullptr, nullptr, 0, 0, 0, 0, n, cur, clNone, o, {},
                                               {}, {}, u"", u"")
                    : t.Doc.SaveHTMLToStream(&m, u"", nullptr, nullptr, 0, 0, 0, 0, n, clNone, o, u"", u""));
    const std::string s = StreamText(m);
    const std::size_t link = s.find("<a href=\"#_footnote0\">"), hr = s.find("<hr noshade=\"noshade\" "),
                      anchor = s.find("<a name=\"_footnote0\"></a>"), text = s.find("the note");
    // npos is the largest size_t value, so a missing note text would pass the order test below;
    // hence each position is checked first.
    EXPECT_TRUE(link != std::string::npos && hr != std::string::npos && anchor != std::string::npos &&
                text != std::string::npos)
        << s;
    EXPECT_TRUE(link < hr && hr < anchor && anchor < text) << s;
    if (XmlLintPresent()) {
      EXPECT_TRUE(XHTMLWellFormed(css ? "notes-css" : "notes-attr", s));
    }
  }
}

TEST(HTMLWrite, PictureListLevelsNameTheirImageEscaped) {
  TTestDoc t(1, 1);
  TRVListInfo* list = t.Sheet.ListStyles()->Add();
  TRVListLevel* level = list->Levels()->Add();
  level->ListType = rvlstPicture;
  TPicture pic;
  TBitmap face(5, 5);
  pic.Assign(&face);
  level->SetPicture(&pic);
  t.Doc.AddNL(u"item", 0, 0);
  // The only item so far has index 0; the marker ties it to level 0 of the list, whose picture the
  // page then has to name.
  t.Doc.SetListMarkerInfo(0, 0, 0, 1, 0, false);
  t.Doc.GetRootEvents()->OnHTMLSaveImage = [](TCustomRVData*, int, const TRVUnicodeString&, TColor,
                                              TRVUnicodeString& Location, bool& DoDefault) {
    Location = u"dot').png";
    DoDefault = false;
  };
  TMemoryStream m;
  int n = 0;
  TColor cur = clNone;
  ASSERT_TRUE(t.Doc.SaveHTMLToStreamEx(&m, u"", nullptr, nullptr, nullptr, 0, 0, 0, 0, n, cur, clNone,
                                       HtmlOpts({rvsoXHTML}), {}, {}, {}, u"", u""));
  const std::string s = StreamText(m);
  // The apostrophe would end the CSS string and the bracket the url(), so both appear as hex
  // escapes, each closed by a blank.
  EXPECT_TRUE(HtmlHas(s, "list-style-image: url('dot\\27 \\29 .png')")) << s;
  if (XmlLintPresent()) {
    EXPECT_TRUE(XHTMLWellFormed("picture-list", s));
  }
}
