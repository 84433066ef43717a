/*
 * Compares the strings built for HTML, CSS and OOXML output with tables of exact expected results.
 * Text and attribute values pass through the escaping functions, while colours, font names and
 * save options go through functions that build attribute or declaration pieces. Each test keeps
 * its own table and shares no state with the others, so a row can be added or changed alone. The
 * matches are exact, so a changed space, quote or letter case in the output fails a row.
 */
#include <gtest/gtest.h>

#include "engine/foundation/RVHtmlFuncs.h"
#include "engine/foundation/RVOOXMLFuncs.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"

namespace {
// Turns UTF-16 into UTF-8 for the failure messages alone; no comparison depends on it.
std::string HtmlU8(const std::u16string& s) { return UnicodeToUtf8(s); }
}  // namespace

// Each pair of spaces becomes "&nbsp; " from left to right, so four give two such pairs and three
// leave one plain space over. A tab survives, while the control character, CR, LF and U+FFFF each
// become "?".
TEST(RVHtml, EscapeUnicodeText) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"", u""},
      {u"a & b", u"a &amp; b"},
      {u"<p>", u"&lt;p&gt;"},
      {u"a  b", u"a&nbsp; b"},
      {u"a   b", u"a&nbsp;  b"},
      {u"a    b", u"a&nbsp; &nbsp; b"},
      {u"\"it's\"", u"&quot;it&apos;s&quot;"},
      {u"&lt;", u"&amp;lt;"},  // "&" goes first, so entities in the text stay visible
      {u"a\tb\x01\r\n\uFFFF", u"a\tb????"},
  };
  for (auto [text, result] : cases) EXPECT_EQ(HTMLEscapeUnicodeText(text), result) << HtmlU8(text);
}

// Attribute values between double quotes: what could end the value or open markup becomes an
// entity; the apostrophe of a quoted font name stays; beyond ASCII, UTF-8 or references.
TEST(RVHtml, AttributeValues) {
  // Escaping is not idempotent: "&quot;" comes out as "&amp;quot;", so a value must pass through
  // once only.
  const std::pair<const char*, const char*> escaped[] = {
      {"", ""},
      {"a\"b", "a&quot;b"},
      {"x&y=1<2>0", "x&amp;y=1&lt;2&gt;0"},
      {"font-family: 'Arial'", "font-family: 'Arial'"},
      {"&quot;", "&amp;quot;"},
      {"\xC3\xA9", "\xC3\xA9"},
  };
  for (auto [value, result] : escaped) EXPECT_EQ(HTMLEscapeAttrValue(value), result) << value;
  // With UTF8 off, characters beyond ASCII become decimal references. U+1F600 is two UTF-16 units
  // in the input but must yield the single reference 128512. The control character is written in
  // octal because "\x01b" would take the b as another hex digit.
  struct {
    const char16_t* Value;
    bool UTF8;
    const char* Result;
  } encoded[] = {
      {u"O'Neil \"&\" <x>", true, "O'Neil &quot;&amp;&quot; &lt;x&gt;"},
      {u"O'Neil \"&\" <x>", false, "O'Neil &quot;&amp;&quot; &lt;x&gt;"},
      {u"\u00e9&\u00a0\U0001F600", true, "\xC3\xA9&amp;\xC2\xA0\xF0\x9F\x98\x80"},
      {u"\u00e9&\u00a0\U0001F600", false, "&#233;&amp;&#160;&#128512;"},
      {u"a\001b", false, "a?b"},
  };
  for (const auto& c : encoded) EXPECT_EQ(HTMLEncodeAttrValue(c.Value, c.UTF8), c.Result) << HtmlU8(c.Value);
}

// With special on, a space turns into "&nbsp;" when another space follows it, and nextSpace stands
// for the character after the end of the text. So "a  " gives "a&nbsp; " in effect without it, but
// two "&nbsp;" with it. noEscape overrides everything and copies even control characters, and
// double quotes stay as they are.
TEST(RVHtml, EscapeAnsiText) {
  struct Case { const char* text; bool noEscape, nextSpace, special; const char* result; };
  const Case cases[] = {
      {"a<&>\x01", true, false, true, "a<&>\x01"},
      {"a<&>\x01\t", false, false, false, "a&lt;&amp;&gt;?\t"},
      {"a  b ", false, false, false, "a  b "},
      {"a  b ", false, false, true, "a&nbsp; b "},
      {"a  b ", false, true, true, "a&nbsp; b&nbsp;"},
      {"a  ", false, true, true, "a&nbsp;&nbsp;"},
      {"a ", false, true, false, "a "},
      {"", false, true, true, ""},
      {"\"q\"", false, false, true, "\"q\""},
  };
  for (const auto& c : cases) {
    // Old content shows that the function replaces the output string, even for empty text, rather
    // than appending to it.
    std::string r = "junk";
    HTMLEscapeAnsiText(c.text, c.noEscape, c.nextSpace, r, c.special);
    EXPECT_EQ(r, c.result) << c.text << " " << c.noEscape << c.nextSpace << c.special;
  }
}

// TColor holds red in its lowest byte, so 0x563412 reads as 12, 34, 56 in the output. System
// colours are resolved to RGB first, except that OOXML can answer "auto" for clWindowText and
// clNone. clNone yields no HTML value at all, not even an empty pair of quotes.
TEST(RVHtml, ColorStrings) {
  struct Case { TColor color; const char* html; const char* quoted; const char* css; const char* ooxml; const char* ooxmlAuto; };
  const Case cases[] = {
      {clRed, "#ff0000", "\"#ff0000\"", "#ff0000", "FF0000", "FF0000"},
      {0x563412, "#123456", "\"#123456\"", "#123456", "123456", "123456"},
      {clWindowText, "#000000", "\"#000000\"", "#000000", "000000", "auto"},
      {clWindow, "#ffffff", "\"#ffffff\"", "#ffffff", "FFFFFF", "FFFFFF"},
      {clNone, "", "", "transparent", "FFFFFF", "auto"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetHTMLColorStr(c.color, false), c.html) << std::hex << c.color;
    EXPECT_EQ(GetHTMLColorStr(c.color, true), c.quoted) << std::hex << c.color;
    EXPECT_EQ(GetCSSColorStr(c.color), c.css) << std::hex << c.color;
    EXPECT_EQ(GetOOXMLColorStr(c.color, false), c.ooxml) << std::hex << c.color;
    EXPECT_EQ(GetOOXMLColorStr(c.color, true), c.ooxmlAuto) << std::hex << c.color;
  }
}

// Opacity counts 100000 as opaque, and that value gives the plain colour form. Others are rounded
// to hundredths: 25000 becomes 0.25. A negative opacity gives 0, and clNone at half opacity gives
// an empty string instead of "transparent".
TEST(RVHtml, ColorWithOpacity) {
  struct Case { TColor color; int opacity; const char* result; };
  const Case cases[] = {
      {clRed, 100000, "#ff0000"},
      {clNone, 100000, "transparent"},
      {clNone, 50000, ""},
      {0x563412, 50000, "rgba(18,52,86,0.5)"},
      {clWindowText, 25000, "rgba(0,0,0,0.25)"},
      {clRed, 0, "rgba(255,0,0,0)"},
      {clRed, 400, "rgba(255,0,0,0)"},          // hundredths round to 0
      {clRed, 12500, "rgba(255,0,0,0.12)"},     // 12.5 hundredths round to even
      {clRed, 10000, "rgba(255,0,0,0.1)"},      // trailing zero dropped
      {clRed, 99999, "rgba(255,0,0,1)"},        // rounds up into the integer part
      {clRed, 150000, "rgba(255,0,0,1.5)"},
      {clRed, -20000, "rgba(255,0,0,0)"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetCSSColorWithOpacity(c.color, c.opacity), c.result) << c.opacity;
}

// Known names match in any letter case and come out in their standard spelling with fallbacks;
// others are quoted alone. The space after \22 or \0A ends the CSS escape, since a following hex
// digit would otherwise be read as part of the code.
TEST(RVHtml, CssFontFamily) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"Arial", u"'Arial', 'Helvetica', sans-serif"},
      {u"arial", u"'Arial', 'Helvetica', sans-serif"},
      {u"ARIAL BLACK", u"'Arial Black', 'Gadget', sans-serif"},
      {u"Times New Roman", u"'Times New Roman', 'Times', serif"},
      {u"courier new", u"'Courier New', 'Courier', monospace"},
      {u"Comic Sans MS", u"'Comic Sans MS', cursive"},
      {u"Impact", u"'Impact', 'Charcoal', fantasy"},
      {u"Arial Unicode MS", u"'Arial Unicode MS', 'Arial', 'Helvetica', sans-serif"},
      {u"Georgia", u"'Georgia', serif"},
      {u"Lucida Console", u"'Lucida Console', 'Monaco', monospace"},
      {u"DejaVu Sans", u"'DejaVu Sans'"},
      {u"\u0428\u0440\u0438\u0444\u0442", u"'\u0428\u0440\u0438\u0444\u0442'"},
      {u"", u"''"},
      // Quotes, backslashes and control characters cannot end the string or the attribute.
      {u"Bob's Font", u"'Bob\\'s Font'"},
      {u"A\\B", u"'A\\\\B'"},
      {u"Say \"Hi\"", u"'Say \\22 Hi\\22 '"},
      {u"Two\nLines", u"'Two\\0A Lines'"},
  };
  for (auto [name, family] : cases) EXPECT_EQ(GetCSSFontFamily(name), family) << HtmlU8(name);
}

TEST(RVHtml, AttributePieces) {
  const TRVSaveOptions none;
  const TRVSaveOptions xhtml{rvsoXHTML};
  EXPECT_EQ(GetHTMLEmptyTagEnd(none), "");
  EXPECT_EQ(GetHTMLEmptyTagEnd(xhtml), " /");

  // The result keeps a space at both ends, or is one space when empty, so it can sit between other
  // attributes. noSize wins over rvsoImageSizes.
  struct ImgCase { TRVSaveOptions options; bool noSize; const char* result; };
  const ImgCase images[] = {
      {none, false, " "},
      {{rvsoNoHypertextImageBorders}, false, " border=0 "},
      {{rvsoImageSizes}, false, " width=32 height=16 "},
      {{rvsoImageSizes}, true, " "},
      {{rvsoImageSizes, rvsoNoHypertextImageBorders}, false, " border=0 width=32 height=16 "},
  };
  for (const auto& c : images) EXPECT_EQ(GetHTMLImageAttributes(c.options, 32, 16, c.noSize), c.result);

  // XHTML adds quotes unless the value already has them at both ends; a quote at one end does not
  // count.
  struct QuoteCase { const char* value; TRVSaveOptions options; const char* result; };
  const QuoteCase quotes[] = {
      {"disc", none, "disc"},       {"disc", xhtml, "\"disc\""},     {"\"disc\"", xhtml, "\"disc\""},
      {"", xhtml, "\"\""},          {"\"a", xhtml, "\"\"a\""},        {"a\"", xhtml, "\"a\"\""},
  };
  for (const auto& c : quotes) EXPECT_EQ(GetHTMLQuotedAttrValue(c.value, c.options), c.result) << c.value;

  EXPECT_EQ(GetHTMLIntAttrValue(-12, none), "-12");
  EXPECT_EQ(GetHTMLIntAttrValue(7, xhtml), "\"7\"");
}

// A negative height is a character height in pixels, and the expected sizes fit 96 dpi: 16 * 72 /
// 96 = 12pt, while 13 gives 9.75 and rounds to 10pt. Underline and strikeout share one
// text-decoration, because a second declaration would override the first. The family flag decides
// whether font-family appears, and "wingdings" is replaced by a list of substitute fonts.
TEST(RVHtml, CssFontDeclarations) {
  struct Case { const char16_t* name; int height; TFontStyles style; TColor color; bool family; const char16_t* css; };
  const Case cases[] = {
      {u"Arial", -16, {}, clBlack, false, u"font-size: 12pt; color: #000000;"},
      {u"Arial", -16, {fsBold, fsItalic}, clRed, true,
       u"font-weight: bold; font-style: italic; font-size: 12pt; font-family: 'Arial', 'Helvetica', sans-serif; "
       u"color: #ff0000;"},
      {u"My Face", -13, {fsUnderline}, clWindowText, true,
       u"font-size: 10pt; font-family: 'My Face'; text-decoration: underline; color: #000000;"},
      {u"wingdings", -16, {fsUnderline, fsStrikeOut}, 0x563412, true,
       u"font-size: 12pt; font-family: Symbola, 'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial', 'Helvetica', "
       u"sans-serif; text-decoration: underline line-through; color: #123456;"},
      {u"Arial", 0, {fsStrikeOut}, clBlue, false, u"font-size: 0px; text-decoration: line-through; color: #0000ff;"},
  };
  for (const auto& c : cases) {
    TFont f;
    f.SetName(c.name);
    f.SetHeight(c.height);
    f.SetStyle(c.style);
    f.SetColor(c.color);
    EXPECT_EQ(GetCSSFontDeclarations(f, c.family), c.css) << HtmlU8(c.name);
  }
}
