// Text styles written as CSS declarations, RTF keywords and OOXML run properties, and their INI
// form read from a file that must stay untouched.
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "FragmentTestUtil.h"
#include "StyleTestUtil.h"
#include "engine/foundation/RVRTFFuncs.h"
#include "engine/styles/RVRTFTables.h"
#include "engine/styles/FontInfo.h"
#include "platform/base/NLS.h"

namespace {

using Prep = std::function<void(TFontInfo&)>;

// Fixture for styles that must live in a sheet. A test that loops over cases keeps one fixture, so
// the styles its helpers add pile up in the sheet until the test ends; no expected text may depend
// on a style's index.
class FontFragments : public ::testing::Test {
 protected:
  // The RTF writer can name only colours already in the table, so a test that expects a colour
  // keyword needs its colour here. clGreen is absent on purpose:
  // RtfColourMissingFromTheTableIsLeftOut depends on it.
  void SetUp() override {
    for (TColor c : {clBlack, clRed, clBlue, clYellow}) tables.AddColor(c);
  }
  // Returns the RTF keywords of a freshly added style after setup has changed it. With inherited
  // true the writer drops the default size: an untouched style gives an empty string instead of
  // \fs20, while a size of 21 half-points is still written as \fs21.
  std::string Rtf(const Prep& setup, bool inherited = false) {
    TFontInfo* f = sheet.TextStyles()->Add();
    setup(*f);
    TMemoryStream ms;
    f->SaveRTFToStream(&ms, nullptr, &tables, &sheet, inherited);
    return StreamText(ms);
  }
  // Returns the CSS declarations of one new style. Note the argument order: this helper takes jump
  // before utf8, whereas SaveCSSToStream takes utf8 before jump, so two swapped booleans would
  // compile without a warning.
  std::string Css(const Prep& setup, const Prep* baseSetup, bool multiline, bool jump, bool utf8 = true) {
    TFontInfo* f = sheet.TextStyles()->Add();
    setup(*f);
    TFontInfo* base = nullptr;
    // A null baseSetup means no base at all, and the full set of declarations is written. A base
    // that is merely plain is a different case: then a declaration appears when the style differs
    // from that base.
    if (baseSetup) {
      base = sheet.TextStyles()->Add();
      (*baseSetup)(*base);
    }
    TMemoryStream ms;
    f->SaveCSSToStream(&ms, base, multiline, utf8, jump);
    return StreamText(ms);
  }
  // Expected strings look the index up instead of spelling it out, so they hold wherever the table
  // places its colours.
  std::string Idx(TColor c) { return std::to_string(tables.GetColorIndex(c)); }

  TRVStyle sheet{nullptr};
  TRVRTFTables tables;
};

}  // namespace

// Compares the complete keyword string, so a keyword too many or in another place fails as well as
// a missing one. Sizes are in half-points: the default 10 pt is \fs20.
TEST_F(FontFragments, RtfKeywords) {
  struct Case { const char* name; Prep setup; bool inherited; std::string expected; };
  const Case cases[] = {
      {"plain", [](TFontInfo&) {}, false, "\\fs20"},
      {"plain inherited", [](TFontInfo&) {}, true, ""},
      {"inherited keeps other sizes", [](TFontInfo& f) { f.SizeDouble = 21; }, true, "\\fs21"},
      {"bold 12 pt red", [](TFontInfo& f) { f.Style = {fsBold}; f.SetSize(12); f.Color = clRed; }, false,
       "\\b\\fs24\\cf" + Idx(clRed)},
      {"10 pt up 50 %", [](TFontInfo& f) { f.VShift = 50; }, false, "\\up10\\fs20"},
      {"down rounds to nearest", [](TFontInfo& f) { f.SizeDouble = 21; f.VShift = -33; }, false, "\\dn7\\fs21"},
      {"half rounds to even", [](TFontInfo& f) { f.SizeDouble = 25; f.VShift = 10; }, false, "\\up2\\fs25"},
      {"dotted underline with colour",
       [](TFontInfo& f) { f.Style = {fsUnderline}; f.UnderlineType = rvutDotted; f.UnderlineColor = clBlue; }, false,
       "\\uld\\ulc" + Idx(clBlue) + "\\fs20"},
      {"last underline kind",
       [](TFontInfo& f) { f.Style = {fsUnderline}; f.UnderlineType = rvutThickDashDotDotted; }, false,
       "\\ulthdashdd\\fs20"},
      {"underline colour without underline", [](TFontInfo& f) { f.UnderlineColor = clBlue; }, false, "\\fs20"},
      {"protect needs both flags", [](TFontInfo& f) { f.Protection = {rvprModifyProtect}; }, false, "\\fs20"},
      {"default charset writes no language", [](TFontInfo& f) { f.Charset = 1; }, false, "\\fs20"},
      {"charset without language", [](TFontInfo& f) { f.Charset = 238; }, false, "\\fs20"},
      {"every keyword in order",
       [](TFontInfo& f) {
         // The order of these assignments has no bearing on the result: the writer has its own
         // order, as the background colour shows, being written after the size although it is set
         // before the text colour.
         f.Style = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
         f.SubSuperScriptType = rvsssSuperScript;
         f.VShift = 20;
         f.CharScale = 80;
         // The sheet measures in pixels here, and a pixel is 15 twips, so 2 becomes \expndtw30.
         f.CharSpacing = 2;
         f.StyleEx = {rvfsAllCaps};
         f.BiDiMode = rvbdRightToLeft;
         // This charset has a language and gives \lang1049. The cases above show that charsets 1
         // and 238 write no language keyword.
         f.Charset = 204;
         f.Options = {rvteoHidden};
         // Both flags are needed for \protect; the earlier case with rvprModifyProtect alone
         // writes nothing for it.
         f.Protection = {rvprModifyProtect, rvprDeleteProtect};
         f.BackColor = clYellow;
         // Black set explicitly is written as a colour keyword. A style left at its default
         // colour, clWindowText, writes none, as the plain case shows.
         f.Color = clBlack;
       },
       false,
       "\\b\\i\\ul\\strike\\super\\up4\\charscalex80\\expndtw30\\caps\\rtlch\\lang1049\\v\\protect\\fs20\\chcbpat" +
           Idx(clYellow) + "\\cf" + Idx(clBlack)},
      {"subscript, left to right", [](TFontInfo& f) { f.SubSuperScriptType = rvsssSubscript; f.BiDiMode = rvbdLeftToRight; },
       false, "\\sub\\ltrch\\fs20"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, and the case name in the message tells which
  // row failed.
  for (const Case& c : cases) EXPECT_EQ(Rtf(c.setup, c.inherited), c.expected) << c.name;
}

// A colour the table lacks must not produce an index that points at some other entry; the keyword
// is dropped and the rest of the style is still written.
TEST_F(FontFragments, RtfColourMissingFromTheTableIsLeftOut) {
  EXPECT_EQ(Rtf([](TFontInfo& f) { f.Color = clGreen; }), "\\fs20");
}

TEST_F(FontFragments, RtfLengthsOfATwipsSheet) {
  // With twips as the sheet's unit the spacing passes through unchanged: 40 stays 40. In the pixel
  // sheet of the other tests it would be multiplied by 15.
  sheet.Units = rvstuTwips;
  EXPECT_EQ(Rtf([](TFontInfo& f) { f.CharSpacing = 40; }), "\\expndtw40\\fs20");
}

// Checks the separate value getters from which a style's CSS can be put together. Decoration and
// border are each asked twice, for the normal and the hovered state, because an underline may
// exist in one state and not in the other.
TEST_F(FontFragments, CssValues) {
  struct Case { const char* name; Prep setup; const char* fontSize; const char* vAlign; const char* decoration;
                const char* hoverDecoration; const char* border; const char* hoverBorder; };
  // A plain underline is a text decoration, but one with a colour or a special type moves to
  // border-bottom, and the decoration then says none so that the line is not drawn twice.
  // Thickness follows the text size: rvutThick gives 4px at 30 pt, while a thick type at 10 pt
  // gives 2px. Without a hover colour the hovered border keeps the normal one.
  const Case cases[] = {
      {"plain", [](TFontInfo&) {}, "10pt", "", "none", "none", "", ""},
      {"half point", [](TFontInfo& f) { f.SizeDouble = 21; }, "10.5pt", "", "none", "none", "", ""},
      {"12 pt superscript", [](TFontInfo& f) { f.SetSize(12); f.SubSuperScriptType = rvsssSuperScript; },
       "8pt", "super", "none", "none", "", ""},
      {"subscript", [](TFontInfo& f) { f.SubSuperScriptType = rvsssSubscript; }, "7pt", "sub", "none", "none", "", ""},
      {"shifted", [](TFontInfo& f) { f.VShift = -5; }, "10pt", "sub", "none", "none", "", ""},
      {"pixel height", [](TFontInfo& f) { f.SizeDouble = -24; }, "16px", "", "none", "none", "", ""},
      {"every line", [](TFontInfo& f) { f.Style = {fsUnderline, fsStrikeOut}; f.StyleEx = {rvfsOverline}; },
       "10pt", "", "underline line-through overline", "underline line-through overline", "", ""},
      {"hover underline", [](TFontInfo& f) { f.HoverEffects = {rvheUnderline}; },
       "10pt", "", "none", "underline", "", ""},
      {"red underline", [](TFontInfo& f) { f.Style = {fsUnderline}; f.UnderlineColor = clRed; },
       "10pt", "", "none", "none", "border-bottom: solid 1px #ff0000", "border-bottom: solid 1px #ff0000"},
      {"hover colour replaces on hover",
       [](TFontInfo& f) { f.Style = {fsUnderline}; f.UnderlineColor = clRed; f.HoverUnderlineColor = clBlue; },
       "10pt", "", "none", "none", "border-bottom: solid 1px #ff0000", "border-bottom: solid 1px #0000ff"},
      {"thick at 30 pt", [](TFontInfo& f) { f.Style = {fsUnderline}; f.UnderlineType = rvutThick; f.SetSize(30); },
       "30pt", "", "none", "none", "border-bottom: solid 4px", "border-bottom: solid 4px"},
      {"double", [](TFontInfo& f) { f.Style = {fsUnderline}; f.UnderlineType = rvutDouble; f.UnderlineColor = clRed; },
       "10pt", "", "none", "none", "border-bottom: double #ff0000", "border-bottom: double #ff0000"},
      {"thick dash-dot-dot", [](TFontInfo& f) { f.Style = {fsUnderline}; f.UnderlineType = rvutThickDashDotDotted; },
       "10pt", "", "none", "none", "border-bottom: dashed 2px", "border-bottom: dashed 2px"},
      {"long dashes", [](TFontInfo& f) { f.Style = {fsUnderline}; f.UnderlineType = rvutLongDashed; },
       "10pt", "", "none", "none", "border-bottom: dashed 1px", "border-bottom: dashed 1px"},
      {"dotted hover only", [](TFontInfo& f) { f.HoverEffects = {rvheUnderline}; f.UnderlineType = rvutDotted; },
       "10pt", "", "none", "none", "", "border-bottom: dotted 1px"},
  };
  // A negative SizeDouble is a height and comes out in pixels: 24 half-points are 12 pt, or 16px
  // at 96 dpi. Script sizes shrink from 12 to 8pt and from 10 to 7pt, which fits two thirds
  // rounded to a whole point; a vertical shift leaves the size alone.
  for (const Case& c : cases) {
    // These getters work on a style that belongs to no sheet, so a null owner is enough here.
    TFontInfo f(nullptr);
    c.setup(f);
    EXPECT_EQ(f.GetCSSFontSize(), c.fontSize) << c.name;
    EXPECT_EQ(f.GetCSSVerticalAlign(), c.vAlign) << c.name;
    EXPECT_EQ(f.GetCSSTextDecoration(false), c.decoration) << c.name;
    EXPECT_EQ(f.GetCSSTextDecoration(true), c.hoverDecoration) << c.name;
    EXPECT_EQ(f.GetCSSUnderlineBorder(false), c.border) << c.name;
    EXPECT_EQ(f.GetCSSUnderlineBorder(true), c.hoverBorder) << c.name;
  }
}

// Covers which declarations are written, in what order and with what line ends. Without a base the
// style is spelled out; with one, equal values are left out, so two equal styles give an empty
// string.
TEST_F(FontFragments, CssDeclarations) {
  // The cases hold pointers to plain and caps, so both must outlive the loop at the end of the
  // test.
  const Prep plain = [](TFontInfo&) {};
  const Prep caps = [](TFontInfo& f) { f.StyleEx = {rvfsAllCaps}; };
  // The default clWindowText appears as #000000 in CSS. The background is kept out of this string
  // because the one-line form adds a transparent background and the multiline form omits it.
  const std::string plainAlone =
      " font-size: 10pt; font-family: 'Arial', 'Helvetica', sans-serif; font-style: normal; font-weight: normal;"
      " color: #000000;";
  struct Case { const char* name; Prep setup; const Prep* base; bool multiline; bool jump; std::string expected; };
  // The jump flag forces a text-decoration even when nothing differs from the base, since browsers
  // underline links by default. In the dotted red case just the border appears: the decoration is
  // none in both styles and so counts as equal.
  const Case cases[] = {
      {"no base, one line", plain, nullptr, false, false,
       plainAlone + " background-color: transparent; text-decoration: none;"},
      {"no base, lines", plain, nullptr, true, false,
       " font-size: 10pt;\r\n font-family: 'Arial', 'Helvetica', sans-serif;\r\n font-style: normal;\r\n"
       " font-weight: normal;\r\n color: #000000;\r\n text-decoration: none;\r\n"},
      {"hyperlink like its base", plain, &plain, false, true, " text-decoration: none;"},
      {"equal to its base", plain, &plain, false, false, ""},
      {"dotted red underline over a plain base",
       [](TFontInfo& f) { f.Style = {fsUnderline}; f.UnderlineType = rvutDotted; f.UnderlineColor = clRed; }, &plain,
       false, false, " border-bottom: dotted 1px #ff0000;"},
      {"everything that differs from a plain base",
       [](TFontInfo& f) {
         f.SizeDouble = 21;
         f.Options = {rvteoHidden};
         f.BiDiMode = rvbdRightToLeft;
         // A known family brings its fallbacks with it, here 'Times' and serif. The comparison
         // with the base ignores case, so ARIAL over Arial writes nothing.
         f.FontName = u"Times New Roman";
         f.Style = {fsBold, fsItalic, fsUnderline};
         f.Color = clRed;
         f.CharSpacing = 2;
         f.StyleEx = {rvfsAllCaps};
         f.BackColor = clYellow;
         // A positive shift of whatever size becomes vertical-align: super in CSS; the percentage
         // itself is lost.
         f.VShift = 10;
       },
       &plain, false, false,
       " font-size: 10.5pt; display: none; direction: rtl; font-family: 'Times New Roman', 'Times', serif;"
       " font-style: italic; font-weight: bold; color: #ff0000; letter-spacing: 2px; text-transform: uppercase;"
       " background-color: #ffff00; vertical-align: super; text-decoration: underline;"},
      {"back to the plain values", plain, &caps, false, false, " text-transform: none;"},
      {"font names compare without case", [](TFontInfo& f) { f.FontName = u"ARIAL"; }, &plain, false, false, ""},
      {"symbol font", [](TFontInfo& f) { f.FontName = u"wingdings 2"; }, &plain, false, false,
       " font-family: Symbola, 'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial', 'Helvetica', sans-serif;"},
      {"left to right without base", [](TFontInfo& f) { f.BiDiMode = rvbdLeftToRight; f.BackColor = clRed; }, nullptr,
       true, false,
       " font-size: 10pt;\r\n direction: ltr;\r\n font-family: 'Arial', 'Helvetica', sans-serif;\r\n"
       " font-style: normal;\r\n font-weight: normal;\r\n color: #000000;\r\n background-color: #ff0000;\r\n"
       " text-decoration: none;\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Css(c.setup, c.base, c.multiline, c.jump), c.expected) << c.name;
}

// Writes the same font name twice, as UTF-8 and in the current ANSI code page. The five letters
// take two bytes each in the first form and one byte each in the second. Being an unknown family,
// it gets no fallback list.
TEST_F(FontFragments, CssFontFamilyEncoding) {
  const Prep plain = [](TFontInfo&) {};
  const Prep cyrillic = [](TFontInfo& f) { f.FontName = u"\u0428\u0440\u0438\u0444\u0442"; };
  EXPECT_EQ(Css(cyrillic, &plain, false, false, true), " font-family: '\xD0\xA8\xD1\x80\xD0\xB8\xD1\x84\xD1\x82';");
  // The code page is global state, so it is saved and put back; a leftover 1251 would change the
  // outcome of later tests. The check in between does not leave the test on failure, so the
  // restoring call is reached.
  const UINT savedCP = GetACP();
  SetACP(1251);
  EXPECT_EQ(Css(cyrillic, &plain, false, false, false), " font-family: '\xD8\xF0\xE8\xF4\xF2';");
  SetACP(savedCP);
}

// Here the property set decides what is written and the style merely supplies the values. A
// requested property is written even at its default, such as w:val="0" for bold, so that it can
// override an inherited one.
TEST_F(FontFragments, OoxmlRunProperties) {
  struct Case { const char* name; Prep setup; TRVFontInfoProperties props; std::string expected; };
  // w:sz and w:position both count half-points: 20 % of 21 is 4.2 and becomes 4, -25 % of 20
  // becomes -5. A negative SizeDouble is written without its sign. Underline and underline colour
  // share one w:u element, which carries just the attributes that were asked for.
  const Case cases[] = {
      {"no underline", [](TFontInfo&) {}, {rvfiUnderline}, "<w:u w:val=\"none\"/>"},
      {"10.5 pt raised 20 %", [](TFontInfo& f) { f.SizeDouble = 21; f.VShift = 20; }, {rvfiSize, rvfiVShift},
       "<w:sz w:val=\"21\"/><w:position w:val=\"4\"/>"},
      {"lowered", [](TFontInfo& f) { f.VShift = -25; }, {rvfiVShift}, "<w:position w:val=\"-5\"/>"},
      {"pixel height size", [](TFontInfo& f) { f.SizeDouble = -24; }, {rvfiSize}, "<w:sz w:val=\"24\"/>"},
      {"font name escaped", [](TFontInfo& f) { f.FontName = u"A&B"; }, {rvfiFontName},
       "<w:rFonts w:ascii=\"A&amp;B\" w:hAnsi=\"A&amp;B\" w:cs =\"A&amp;B\" w:eastAsia=\"A&amp;B\"/>"},
      {"false flags", [](TFontInfo&) {}, {rvfiBold, rvfiItalic, rvfiStrikeout, rvfiAllCaps, rvfiBiDiMode},
       "<w:b w:val=\"0\"/><w:i w:val=\"0\"/><w:strike w:val=\"0\"/><w:caps w:val=\"0\"/><w:rtl w:val=\"0\"/>"},
      {"true flags",
       [](TFontInfo& f) {
         f.Style = {fsBold, fsItalic, fsStrikeOut};
         f.StyleEx = {rvfsAllCaps};
         f.BiDiMode = rvbdRightToLeft;
       },
       {rvfiBold, rvfiItalic, rvfiStrikeout, rvfiAllCaps, rvfiBiDiMode}, "<w:b/><w:i/><w:strike/><w:caps/><w:rtl/>"},
      {"underline kind and colour",
       [](TFontInfo& f) { f.Style = {fsUnderline}; f.UnderlineType = rvutThickDotted; f.UnderlineColor = clRed; },
       {rvfiUnderline, rvfiUnderlineColor}, "<w:u w:val=\"dottedHeavy\" w:color=\"FF0000\"/>"},
      {"underline without its colour",
       [](TFontInfo& f) { f.Style = {fsUnderline}; f.UnderlineType = rvutDashDotDotted; f.UnderlineColor = clRed; },
       {rvfiUnderline}, "<w:u w:val=\"dotDotDash\"/>"},
      {"underline colour alone", [](TFontInfo&) {}, {rvfiUnderlineColor}, "<w:u w:color=\"auto\"/>"},
      {"scripts", [](TFontInfo& f) { f.SubSuperScriptType = rvsssSubscript; }, {rvfiSubSuperScriptType},
       "<w:vertAlign w:val=\"subscript\"/>"},
      {"baseline", [](TFontInfo&) {}, {rvfiSubSuperScriptType}, "<w:vertAlign w:val=\"baseline\"/>"},
      {"default colours", [](TFontInfo&) {}, {rvfiColor, rvfiBackColor},
       "<w:color w:val=\"auto\"/><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"auto\"/>"},
      {"every property in order",
       [](TFontInfo& f) {
         f.FontName = u"Georgia";
         f.Style = {fsBold, fsItalic, fsStrikeOut, fsUnderline};
         f.UnderlineColor = clBlue;
         f.StyleEx = {rvfsAllCaps};
         f.SubSuperScriptType = rvsssSuperScript;
         // 12 pt is 24 half-points, so the shift of 50 % set below comes out as 12.
         f.SetSize(12);
         f.CharScale = 80;
         f.CharSpacing = 2;
         f.VShift = 50;
         f.Color = clRed;
         f.BackColor = clYellow;
         // An explicit left to right gives the same w:rtl w:val="0" as an unset direction does in
         // the false flags case.
         f.BiDiMode = rvbdLeftToRight;
       },
       AllTextStyleProperties,
       "<w:rFonts w:ascii=\"Georgia\" w:hAnsi=\"Georgia\" w:cs =\"Georgia\" w:eastAsia=\"Georgia\"/><w:b/><w:i/>"
       "<w:strike/><w:u w:val=\"single\" w:color=\"0000FF\"/><w:caps/><w:vertAlign w:val=\"superscript\"/>"
       "<w:sz w:val=\"24\"/><w:w w:val=\"80\"/><w:spacing w:val=\"30\"/><w:position w:val=\"12\"/>"
       "<w:color w:val=\"FF0000\"/><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\"/>"
       "<w:rtl w:val=\"0\"/>"},
  };
  const bool lint = XmlLintAvailable();
  for (const Case& c : cases) {
    // GetOOXMLStr is given the sheet too, whose units are needed to turn the spacing of 2 pixels
    // into 30 twips.
    TFontInfo* f = sheet.TextStyles()->Add();
    c.setup(*f);
    const std::string x = f->GetOOXMLStr(&sheet, c.props);
    EXPECT_EQ(x, c.expected) << c.name;
    // The fragment alone uses the w: prefix without declaring it, so the helper is told which kind
    // of wrapper to check it in.
    if (lint) {
      EXPECT_TRUE(XmlWellFormed("rpr", "", x)) << c.name;
    }
  }
  // The skip comes after the loop so that the text comparisons run on machines without xmllint
  // too. GoogleTest still reports the test as failed if one of them failed before the skip.
  if (!lint) GTEST_SKIP() << "xmllint is not installed; well-formedness not checked";
}

// Loading with defaults for absent keys must not store those defaults in the file. The bytes are
// compared at the end because a process with root rights could write to the file in spite of its
// mode.
TEST(FontInfoIniFile, LoadingLeavesAReadOnlyFileUntouched) {
  // The name is the same on each run, so a run that broke off may have left the file read-only.
  // The mode is reset first, or the stream below could not open it; a failure is ignored because
  // the file may not exist yet.
  const std::string path = std::string(TAVRELO_TEST_OUTPUT) + "/font-readonly.ini";
  ::chmod(path.c_str(), 0644);
  const std::string content = "[S]\r\nName=Tahoma\r\nBold=Yes\r\nSize=12\r\n";
  {
    // Binary mode keeps the \r\n pairs exactly as given, and the enclosing block closes the file
    // before its mode changes.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << content;
  }
  // An assertion that stops the test, since the checks below would prove nothing about a read-only
  // file if the mode could not be set.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  TFontInfo g(nullptr);
  {
    // The INI object ends with this block, so that anything it might write on destruction would
    // show in the comparison below.
    TIniFile ini(Utf8ToUnicode(path));
    // The file has no Jump key, so the last two arguments supply Jump and JumpCursor.
    g.LoadFromINI(&ini, u"S", u"%s", true, 55);
    EXPECT_FALSE(ini.ValueExists(u"S", u"Jump"));
  }
  EXPECT_EQ(g.FontName, u"Tahoma");
  EXPECT_EQ(g.SizeDouble, 24);
  EXPECT_TRUE(g.Style.Contains(fsBold));
  EXPECT_TRUE(g.Jump);
  EXPECT_EQ(g.JumpCursor, 55);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
  ::chmod(path.c_str(), 0644);
}

// Pins the exact list of keys for a given property set. Name and Jump are written even when they
// hold their defaults, and ParaStyleTemplateId is written even when the set is empty.
TEST(FontInfoIniKeys, OnlyValuesOtherThanTheDefaultsAreWritten) {
  struct Case { const char* name; std::function<void(TFontInfo&)> prep; TRVFontInfoProperties props;
                std::vector<std::string> keys; };
  const Case cases[] = {
      {"defaults", [](TFontInfo&) {}, AllTextStyleProperties, {"Name", "Jump"}},
      {"nothing asked", [](TFontInfo& f) { f.Color = clRed; }, {}, {}},
      {"10.5 pt", [](TFontInfo& f) { f.SizeDouble = 21; }, {rvfiSize}, {"SizeDouble"}},
      {"12 pt", [](TFontInfo& f) { f.SizeDouble = 24; }, {rvfiSize}, {"Size"}},
      {"only the asked property", [](TFontInfo& f) { f.Color = clRed; f.Style = {fsBold}; }, {rvfiBold}, {"Bold"}},
      {"protection beyond the ten flags", [](TFontInfo& f) { f.Protection = {rvprStickToTop}; }, {rvfiProtection},
       {}},
      {"both code keys", [](TFontInfo& f) { f.Options = {rvteoDocXInRunCode}; }, {rvfiDocXCode}, {"DocXInRunCode"}},
      {"template of the paragraph always", [](TFontInfo& f) { f.ParaStyleTemplateId = 5; }, {},
       {"ParaStyleTemplateId"}},
      {"hyperlink keys", [](TFontInfo& f) { f.Jump = false; f.NextStyleNo = 2; f.Unicode = true; },
       {rvfiJump, rvfiNextStyleNo, rvfiUnicode}, {"Jump", "NextStyleNo", "Unicode"}},
  };
  for (const Case& c : cases) {
    TFontInfo f(nullptr);
    f.FontName = u"Arial";
    // The constructor sets Unicode to true, yet it is true that gets a key and false that is left
    // out. Without this line the defaults case would list Unicode as well.
    f.Unicode = false;
    c.prep(f);
    // A new INI for each case, so no key of an earlier one can remain in the list.
    auto ini = NewIni();
    f.SaveToINI(ini.get(), u"S", u"%s", c.props);
    EXPECT_EQ(StyleKeysOf(*ini, u"S"), c.keys) << c.name;
  }
}
