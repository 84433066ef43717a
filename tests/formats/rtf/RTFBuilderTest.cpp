// The RTF builder: entry points, placing items, text runs and tabs, the three ways of choosing
// text and paragraph styles, and the page settings of a load.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RTFDocTestUtil.h"
#include "engine/document/RVDocParams.h"
#include "engine/foundation/RVError.h"
#include "support/RTFSample.h"

namespace {

// The outer group is left open here, so this string is not valid RTF until BuilderRtf appends a
// body and the closing brace. The empty first entry of the colour table is colour 0, the automatic
// one, which makes \cf1 red. \deff0 makes Arial the font of a body that names none, and \f1 is
// there for tests that need a different font.
const char* const Head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}{\\f2 Symbol;}}"
                         "{\\colortbl;\\red255\\green0\\blue0;}";

// Body must balance its own braces, because the one brace added here closes the group that Head
// opened.
std::string BuilderRtf(const std::string& Body) { return Head + Body + "}"; }

}  // namespace

TEST(RTFBuilder, ParagraphsLineBreaksAndTabs) {
  struct TCase {
    const char* Body;
    // With 0 the tab stays a tab in the text; with 4 it is replaced by that many spaces, so "a\tab
    // b" reads as a, four spaces, b.
    int SpacesInTab;
    bool LineBreaksAsParagraphs;
    // As Text() renders it, a line feed separates paragraphs and a bar marks a line break inside
    // one. The closing \par of a body adds no empty paragraph after the last text.
    const char16_t* Text;
  };
  const TCase cases[] = {
      {"one\\par two\\line three\\par", 0, false, u"one\ntwo|three"},
      {"one\\par two\\line three\\par", 0, true, u"one\ntwo\nthree"},
      {"a\\tab b\\par", 0, false, u"a\tb"},
      {"a\\tab b\\par", 4, false, u"a    b"},
  };
  for (const TCase& c : cases) {
    TRTFDoc d;
    d.Sheet.SpacesInTab = c.SpacesInTab;
    d.Props.SetLineBreaksAsParagraphs(c.LineBreaksAsParagraphs);
    ASSERT_EQ(d.Read(BuilderRtf(c.Body)), rtf_ec_OK) << c.Body;
    EXPECT_EQ(d.Text(), c.Text) << c.Body;
  }
}

TEST(RTFBuilder, HiddenTextIsDroppedOnlyWhileSkipping) {
  for (bool skip : {true, false}) {
    TRTFDoc d;
    d.Props.SetSkipHiddenText(skip);
    ASSERT_EQ(d.Read(BuilderRtf("a{\\v secret}b\\par")), rtf_ec_OK);
    // The \v group either vanishes, joining its neighbours to "ab", or arrives as ordinary
    // characters between them.
    EXPECT_EQ(d.Text(), skip ? u"ab" : u"asecretb");
  }
}

// A tab, an item of its own, is hidden and kept from deletion as the text around it is, and only
// then.
TEST(RTFBuilder, TabsTakeHiddenAndProtectedFromTheirText) {
  // The last case puts a plain tab between hidden and protected text: it must take neither
  // property from its neighbours.
  const struct {
    const char* Body;
    bool Hidden, Protected;
  } cases[] = {{"a\\tab b\\par", false, false},
               {"a{\\v\\tab}b\\par", true, false},
               {"a{\\protect\\tab}b\\par", false, true},
               {"a{\\v\\protect\\tab}b\\par", true, true},
               {"{\\v a}\\tab{\\protect b}\\par", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Body);
    TRTFDoc d;
    // A value above 0 would turn the tab into spaces within the text, leaving no tab item to look
    // at.
    d.Sheet.SpacesInTab = 0;
    // Hidden content must be kept here, or the tabs inside \v groups would be dropped before they
    // could be checked.
    d.Props.SetSkipHiddenText(false);
    ASSERT_EQ(d.Read(BuilderRtf(c.Body)), rtf_ec_OK);
    TRVNonTextItemInfo* tab = nullptr;
    // The cast gives null for text items, so the loop stops at the first item that is not text.
    // Each body holds one tab and nothing else of that kind.
    for (int i = 0; i < d.Doc.ItemCount() && !tab; ++i) tab = dynamic_cast<TRVNonTextItemInfo*>(d.Doc.GetItem(i));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->Hidden, c.Hidden);
    EXPECT_EQ(tab->DeleteProtect, c.Protected);
  }
}

TEST(RTFBuilder, AddIfNeededSharesOneStylePerFormatting) {
  TRTFDoc d;
  // The sheet already has styles of its own, so the growth is measured against this count and not
  // against zero.
  const int before = d.Sheet.TextStyles()->Count();
  ASSERT_EQ(d.Read(BuilderRtf("{\\b x}plain{\\b y}{\\protect p}{\\protect q}{\\caps c}{\\caps e}\\par")), rtf_ec_OK);
  // Runs from separate groups stay separate items even when their formatting is equal: x, plain,
  // y, p, q, c, e. That is what lets the style numbers of neighbours such as p and q be compared.
  ASSERT_EQ(d.Doc.ItemCount(), 7);
  EXPECT_EQ(d.Doc.GetItem(0)->StyleNo, d.Doc.GetItem(2)->StyleNo);
  EXPECT_EQ(d.Doc.GetItem(3)->StyleNo, d.Doc.GetItem(4)->StyleNo);
  EXPECT_EQ(d.Doc.GetItem(5)->StyleNo, d.Doc.GetItem(6)->StyleNo);
  EXPECT_TRUE(d.TextStyleOf(0)->Style.Contains(fsBold));
  // One \protect word gives this whole set of options, and the comparison is exact: an option more
  // or less fails.
  EXPECT_EQ(d.TextStyleOf(3)->Protection, (TRVProtectOptions{rvprStyleProtect, rvprModifyProtect, rvprDeleteProtect,
                                                              rvprDoNotAutoSwitch, rvprSticking}));
  EXPECT_TRUE(d.TextStyleOf(5)->StyleEx.Contains(rvfsAllCaps));
  EXPECT_FALSE(d.TextStyleOf(1)->Style.Contains(fsBold));
  // Bold, plain, protected and capitals: four formattings, none of them new twice.
  EXPECT_LE(d.Sheet.TextStyles()->Count(), before + 4);
  // Reading the same again adds nothing.
  const int after = d.Sheet.TextStyles()->Count();
  // Every formatting in this body occurred in the first read, so each must be found again in the
  // sheet and the count must stay as it was.
  ASSERT_EQ(d.Read(BuilderRtf("{\\b x}plain{\\protect p}{\\caps c}\\par")), rtf_ec_OK);
  EXPECT_EQ(d.Sheet.TextStyles()->Count(), after);
}

TEST(RTFBuilder, TextStyleModes) {
  // A sheet with a plain, a bold and a red style; each mode on runs in a font no style uses.
  auto makeSheet = [](TRTFDoc& d) {
    while (d.Sheet.TextStyles()->Count() > 3) d.Sheet.TextStyles()->Delete(d.Sheet.TextStyles()->Count() - 1);
    // The loop above only removes styles, so the sheet has to start with at least three. Each is
    // then reset to the same values, leaving bold in style 1 and red in style 2 as the differences
    // that decide a match.
    for (int i = 0; i < 3; ++i) {
      TFontInfo* f = d.Sheet.TextStyles()->Items(i);
      f->FontName = u"Arial";
      // The size is in half points: 24 is 12 points, which is also RTF's default size, so a body
      // without \fs agrees with the sheet.
      f->SizeDouble = 24;
      f->Style = {};
      f->Color = clWindowText;
      f->Jump = false;
      f->StyleEx = {};
    }
    d.Sheet.TextStyles()->Items(1)->Style = {fsBold};
    d.Sheet.TextStyles()->Items(2)->Color = clRed;
  };
  struct TCase {
    TRVReaderStyleMode Mode;
    const char* Body;
    int Style;  // -1: a new style
  };
  // The closest match always picks an existing style, even for bold italic 20-point Courier, where
  // bold decides for style 1. Adding needs an exact match: bold Arial is style 1, but bold Courier
  // fits none of the three and becomes a new style.
  const TCase cases[] = {
      {rvrsUseClosest, "{\\f1 plain}\\par", 0},
      {rvrsUseClosest, "{\\f1\\b bold}\\par", 1},
      {rvrsUseClosest, "{\\f1\\cf1 red}\\par", 2},
      {rvrsUseClosest, "{\\f1\\b\\i\\fs40 big}\\par", 1},
      {rvrsAddIfNeeded, "{\\b bold}\\par", 1},
      {rvrsAddIfNeeded, "{\\f1\\b bold}\\par", -1},
      {rvrsUseSpecified, "{\\f1\\cf1 red}\\par", 2},
  };
  for (const TCase& c : cases) {
    TRTFDoc d(true, c.Mode);
    makeSheet(d);
    // This is the style for rvrsUseSpecified. It is set in the other modes too, where it must not
    // decide the result: the first case still expects style 0.
    d.Props.SetTextStyleNo(2);
    ASSERT_EQ(d.Read(BuilderRtf(c.Body)), rtf_ec_OK) << c.Body;
    ASSERT_EQ(d.Doc.ItemCount(), 1) << c.Body;
    if (c.Style >= 0) {
      EXPECT_EQ(d.Doc.GetItem(0)->StyleNo, c.Style) << c.Body;
      EXPECT_EQ(d.Sheet.TextStyles()->Count(), 3) << c.Body;
    } else {
      // The sheet held styles 0 to 2, so an added one is appended as number 3.
      EXPECT_EQ(d.Doc.GetItem(0)->StyleNo, 3) << c.Body;
      EXPECT_EQ(d.TextStyleOf(0)->FontName, u"Courier New") << c.Body;
    }
  }
}

TEST(RTFBuilder, ClosestTextStyleHonoursAllowUseStyle) {
  TRTFDoc d(true, rvrsUseClosest);
  d.Sheet.TextStyles()->Items(1)->Style = {fsBold};
  // The handler refuses number 1 for text only. Paragraph styles are asked about through the same
  // event with Text false, and number 1 stays allowed there.
  d.Props.OnAllowUseStyle = [](TObject*, int StyleNo, bool Text, bool& Allow) { Allow = !(Text && StyleNo == 1); };
  ASSERT_EQ(d.Read(BuilderRtf("{\\b bold}\\par")), rtf_ec_OK);
  // Without the refusal the bold style 1 would be the natural match for this run, so any other
  // number shows that the handler was heeded.
  EXPECT_NE(d.Doc.GetItem(0)->StyleNo, 1);
}

TEST(RTFBuilder, CharacterSpacingDependsOnUnits) {
  for (TRVStyleUnits units : {rvstuPixels, rvstuTwips}) {
    TRTFDoc d;
    d.Sheet.Units = units;
    ASSERT_EQ(d.Read(BuilderRtf("{\\expndtw2 x}\\par")), rtf_ec_OK);
    // \expndtw counts in twips, so a sheet in twips keeps the 2. In pixels it is 2 / 1440 of an
    // inch, about 0.13 pixel at 96 dpi, which rounds to 0.
    EXPECT_EQ(d.TextStyleOf(0)->CharSpacing, units == rvstuTwips ? 2 : 0);
  }
}

TEST(RTFBuilder, ParagraphStyleModes) {
  auto makeSheet = [](TRTFDoc& d) {
    TParaInfos* p = d.Sheet.ParaStyles();
    while (p->Count() < 4) p->Add();
    while (p->Count() > 4) p->Delete(p->Count() - 1);
    // Each property that the cases depend on is reset first, so the four styles differ only in
    // what is set after the loop.
    for (int i = 0; i < 4; ++i) {
      p->Items(i)->Alignment = rvaLeft;
      p->Items(i)->LineSpacing = 100;
      p->Items(i)->LineSpacingType = rvlsPercent;
      p->Items(i)->Options = {};
      p->Items(i)->LastLineAlignment = rvllaDefault;
    }
    // Styles 1 and 2 are both justified and differ only in the last line. Style 1 comes first, so
    // a search that ignored the last line would stop at it and fail the cases that expect 2.
    p->Items(1)->Alignment = rvaJustify;
    p->Items(1)->LastLineAlignment = rvllaJustify;
    p->Items(2)->Alignment = rvaJustify;
    p->Items(3)->LineSpacingType = rvlsLineHeightExact;
    // 240 twips are 12 points. The value is converted because the sheet's lengths are in its own
    // units, which need not be twips.
    p->Items(3)->LineSpacing = d.Sheet.TwipsToUnits(240);
  };
  struct TCase {
    TRVReaderStyleMode Mode;
    const char* Body;
    int Para;  // -1: a new style
  };
  // The two modes that search pass over style 1 for \qj. Centred text matches no style, so it gets
  // a new one when adding is allowed, while rvrsUseSpecified gives it style 1 in spite of its
  // alignment.
  const TCase cases[] = {
      {rvrsUseClosest, "\\pard x\\par", 0},
      // A justified paragraph prefers the justified style whose last line is default.
      {rvrsUseClosest, "\\pard\\qj x\\par", 2},
      // Exactly 12 points matches the exact style rather than single spacing.
      {rvrsUseClosest, "\\pard\\sl-240\\slmult0 x\\par", 3},
      {rvrsAddIfNeeded, "\\pard\\qj x\\par", 2},
      {rvrsAddIfNeeded, "\\pard\\qc x\\par", -1},
      {rvrsUseSpecified, "\\pard\\qc x\\par", 1},
  };
  for (const TCase& c : cases) {
    TRTFDoc d(true, c.Mode);
    makeSheet(d);
    // Style 1 is one that the searching cases never expect, so a result of 1 can only be right for
    // rvrsUseSpecified.
    d.Props.SetParaStyleNo(1);
    ASSERT_EQ(d.Read(BuilderRtf(c.Body)), rtf_ec_OK) << c.Body;
    if (c.Para >= 0) {
      EXPECT_EQ(d.Doc.GetItem(0)->ParaNo, c.Para) << c.Body;
      EXPECT_EQ(d.Sheet.ParaStyles()->Count(), 4) << c.Body;
    } else {
      EXPECT_EQ(d.Doc.GetItem(0)->ParaNo, 4) << c.Body;
      EXPECT_EQ(d.ParaStyleOf(0)->Alignment, rvaCenter) << c.Body;
    }
  }
}

TEST(RTFBuilder, ParagraphPropertiesAndBorders) {
  TRTFDoc d;
  // RTF gives these measures in twips; with the sheet in twips as well, the numbers in the body
  // can be compared unchanged.
  d.Sheet.Units = rvstuTwips;
  // \tqr and \tldot describe the tab stop whose \tx follows them, so they belong to the stop at
  // 2880 and not to the one at 1440. In the same way the words after \brdrt describe the top side.
  ASSERT_EQ(d.Read(BuilderRtf("\\pard\\li720\\ri360\\fi-360\\sb120\\sa240\\keepn\\tx1440\\tqr\\tldot\\tx2880"
                              " x\\par\\pard\\brdrt\\brdrs\\brdrw20\\brsp40\\brdrcf1 y\\par")),
            rtf_ec_OK);
  TParaInfo* p = d.ParaStyleOf(0);
  EXPECT_EQ(p->LeftIndent, 720);
  EXPECT_EQ(p->RightIndent, 360);
  EXPECT_EQ(p->FirstIndent, -360);
  EXPECT_EQ(p->GetSpaceBefore(), 120);
  EXPECT_EQ(p->GetSpaceAfter(), 240);
  EXPECT_TRUE(p->Options.Contains(rvpaoKeepWithNext));
  ASSERT_EQ(p->Tabs()->Count(), 2);
  EXPECT_EQ(p->Tabs()->Items(0)->GetPosition(), 1440);
  EXPECT_EQ(p->Tabs()->Items(1)->Align, rvtaRight);
  EXPECT_EQ(p->Tabs()->Items(1)->Leader, u".");
  TParaInfo* b = d.ParaStyleOf(1);
  EXPECT_EQ(b->Border()->Style, rvbSingle);
  EXPECT_EQ(b->Border()->Width, 20);
  EXPECT_EQ(b->Border()->Color, clRed);
  bool l, t, r, bt;
  // Only \brdrt was given, so just the top side may be visible, although style, width and colour
  // are held for the border as a whole.
  b->Border()->VisibleBorders()->GetValues(l, t, r, bt);
  EXPECT_TRUE(t);
  EXPECT_FALSE(l || r || bt);
  EXPECT_EQ(b->Border()->BorderOffsets()->Top, 40);
  // The space before takes the top side's spacing.
  EXPECT_GE(b->GetSpaceBefore(), 40);
}

TEST(RTFBuilder, BorderConversion) {
  TRTFDoc d;
  d.Sheet.Units = rvstuTwips;
  ASSERT_EQ(d.Read(BuilderRtf("x\\par")), rtf_ec_OK);  // the builder keeps the sheet of the last read
  struct TCase {
    TRVRTFBorderType Type;
    int W;
    // Thick-thin names the two lines from left to right or from top to bottom. On a left or top
    // side the thick line is therefore the outer one, and on a right or bottom side it is the
    // inner one, as the two rtf_brdr_ThickThinSmall cases show.
    bool RightOrBottom;
    TRVBorderStyle Style;
    // Width is the width of a line and Internal the gap between lines. A single line of double
    // thickness turns 20 into 40. For two unequal lines of 30 the width is 15, while the gap is 15
    // for the small kind and 30 for the large one.
    int Width, Internal;
  };
  const TCase cases[] = {
      {rtf_brdr_None, 20, false, rvbNone, 0, 15},
      {rtf_brdr_Single, 20, false, rvbSingle, 20, 15},
      {rtf_brdr_DoubleThickness, 20, false, rvbSingle, 40, 15},
      {rtf_brdr_Double, 20, false, rvbDouble, 20, 20},
      {rtf_brdr_Hairline, 20, false, rvbSingle, 1, 15},
      {rtf_brdr_Triple, 10, false, rvbTriple, 10, 10},
      {rtf_brdr_ThickThinSmall, 30, false, rvbThickOutside, 15, 15},
      {rtf_brdr_ThickThinSmall, 30, true, rvbThickInside, 15, 15},
      {rtf_brdr_ThinThickSmall, 30, false, rvbThickInside, 15, 15},
      {rtf_brdr_ThinThickThinSmall, 30, false, rvbTriple, 20, 15},
      {rtf_brdr_ThickThinMed, 30, false, rvbThickOutside, 15, 15},  // 30 / 2
      {rtf_brdr_ThinThickThinMed, 30, false, rvbTriple, 20, 30},
      {rtf_brdr_ThickThinLarge, 30, true, rvbThickInside, 15, 30},
      {rtf_brdr_Wavy, 25, false, rvbSingle, 25, 15},
  };
  // The using declaration makes the inherited RVStyle accessible, so the conversion can be called
  // directly, without writing an RTF body for each border type.
  struct TProbe : TRVRTFReaderProperties {
    using TRVRTFReaderProperties::TRVRTFReaderProperties;
    using TRVRTFReaderProperties::RVStyle;
  };
  TProbe probe(&d.Doc);
  // The probe has read nothing and so has no sheet from a read; it is given one whose units are
  // twips, the units of the expected widths.
  probe.RVStyle = &d.Sheet;
  for (const TCase& c : cases) {
    TRVBorderStyle s;
    TRVStyleLength w, i;
    probe.ConvertRTFBorderType(c.Type, c.W, c.RightOrBottom, s, w, i);
    EXPECT_EQ(s, c.Style) << int(c.Type);
    EXPECT_EQ(w, c.Width) << int(c.Type);
    EXPECT_EQ(i, c.Internal) << int(c.Type);
  }
}

TEST(RTFBuilder, LoadTakesPageSettingsOnlyIntoAnEmptyRoot) {
  const std::string rtf = BuilderRtf(
      "\\paperw11906\\paperh\\margl1134\\margr567\\margt720\\margb1440\\landscape"
      "\\facingp\\viewscale150{\\info{\\title T}{\\author A}}x\\par");
  {
    TRTFDoc d;
    d.Props.SetReadDocParameters(true);
    ASSERT_EQ(d.Read(rtf), rtf_ec_OK);
    TRVDocParameters* p = d.Doc.GetDocParameters(false);
    ASSERT_NE(p, nullptr);
    // Converting to inches makes the checks independent of the units the parameters were stored
    // in. There are 1440 twips to an inch, so the left margin of 1134 becomes 0.7875.
    p->ConvertToUnits(rvuInches);
    EXPECT_NEAR(p->PageWidth, 11906 / 1440.0, 1e-6);
    EXPECT_NEAR(p->PageHeight, 15840 / 1440.0, 1e-6);  // "\paperh" alone is Letter height
    EXPECT_NEAR(p->LeftMargin, 1134 / 1440.0, 1e-6);
    EXPECT_NEAR(p->BottomMargin, 1.0, 1e-6);
    EXPECT_EQ(p->Orientation, poLandscape);
    EXPECT_TRUE(p->FacingPages);
    EXPECT_EQ(p->ZoomPercent, 150);
    EXPECT_EQ(p->Title, u"T");
    EXPECT_EQ(p->Author, u"A");
  }
  // Not empty, not a root, an insertion, or without the option: nothing taken.
  for (int variant = 0; variant < 4; ++variant) {
    // Each variant breaks one condition and keeps the others: 0 has text already, 1 is not a root,
    // 2 reads as an insertion, 3 has the option off.
    TRTFDoc d(variant != 1);
    d.Props.SetReadDocParameters(variant != 3);
    if (variant == 0) d.Doc.AddNL(u"there", 0, 0);
    ASSERT_EQ(d.Read(rtf, variant == 2), rtf_ec_OK);
    TRVDocParameters* p = d.Doc.GetDocParameters(false);
    // Having no parameters object counts as nothing taken. The title is enough to tell, since the
    // same RTF gives "T" when the settings are accepted.
    EXPECT_TRUE(!p || p->Title.empty()) << variant;
  }
}

TEST(RTFBuilder, OptionSettersAndAssign) {
  struct TCounting : TRVRTFReaderProperties {
    using TRVRTFReaderProperties::TRVRTFReaderProperties;
    int Changes = 0;
    // Counts the notifications, so the test can tell a setter that changed something from one that
    // was given the value already held.
    void OptionsChanged() override { ++Changes; }
  };
  TCounting a, b;
  // False is the value a new object has, so setting it is no change and must not notify.
  a.SetIgnoreTables(false);
  EXPECT_EQ(a.Changes, 0);
  a.SetIgnoreTables(true);
  EXPECT_EQ(a.Changes, 1);
  // A negative style number is refused before anything is stored, so the old value 0 is still
  // there afterwards.
  EXPECT_THROW(a.SetTextStyleNo(-1), EViroZereError);
  EXPECT_EQ(a.GetTextStyleNo(), 0);
  a.SetTextStyleNo(3);
  // This option and the next two are ones that Assign leaves alone. They are set to true here so
  // that finding them false in b proves it.
  a.SetReadDocParameters(true);
  a.SetIgnoreBookmarks(true);
  a.SetUseCharsetForUnicode(true);
  a.SetSkipHiddenText(false);
  // Assign copies the values without calling OptionsChanged, so the count must be the same before
  // and after.
  const int changes = b.Changes;
  b.Assign(&a);
  EXPECT_EQ(b.Changes, changes);
  EXPECT_TRUE(b.GetIgnoreTables());
  EXPECT_EQ(b.GetTextStyleNo(), 3);
  EXPECT_FALSE(b.GetSkipHiddenText());
  EXPECT_FALSE(b.GetReadDocParameters());
  EXPECT_FALSE(b.GetIgnoreBookmarks());
  EXPECT_FALSE(b.GetUseCharsetForUnicode());
}

TEST(RTFBuilder, PageBreakAndBookmarkGoToTheNextItem) {
  TRTFDoc d;
  ASSERT_EQ(d.Read(BuilderRtf("a\\par\\page{\\*\\bkmkstart M}{\\*\\bkmkend M}b\\par")), rtf_ec_OK);
  // Neither the page break nor the bookmark makes an item of its own. Both are held until the next
  // item arrives, which is b.
  ASSERT_EQ(d.Doc.ItemCount(), 2);
  EXPECT_FALSE(d.Doc.GetItem(0)->GetPageBreakBefore());
  EXPECT_TRUE(d.Doc.GetItem(1)->GetPageBreakBefore());
  ASSERT_NE(d.Doc.GetItem(1)->Checkpoint, nullptr);
  EXPECT_EQ(d.Doc.GetItem(1)->Checkpoint->Name, u"M");
  // The start and the end of the bookmark together give one checkpoint, not two.
  EXPECT_EQ(d.Doc.CPCount, 1);
}

// A paragraph marked to start a page starts one: its first item only, and not inside a cell.
TEST(RTFBuilder, AParagraphMarkedToStartAPageStartsOne) {
  TRTFDoc d;
  // The top-level items are a, b, c, d, the table and f. Only b begins a marked paragraph outside
  // a cell: c continues b's paragraph, and the mark on e must not reach the table.
  ASSERT_EQ(d.Read(BuilderRtf("\\pard a\\par\\pard\\pagebb b{\\b c}\\par\\pard d\\par"
                              "\\trowd\\cellx2000\\pard\\intbl\\pagebb e\\cell\\row\\pard f\\par")),
            rtf_ec_OK);
  std::vector<bool> breaks;
  std::vector<bool> want = {false, true, false, false, false, false};
  ASSERT_GE(d.Doc.ItemCount(), 5);
  for (int i = 0; i < d.Doc.ItemCount(); ++i) breaks.push_back(d.Doc.GetItem(i)->GetPageBreakBefore());
  // The list of wishes is fitted to the number of items found, with false for any beyond the six,
  // so an extra item passes only if it starts no page.
  want.resize(breaks.size(), false);
  EXPECT_EQ(breaks, want);
  // Shows that c really is a second item of b's paragraph, without which its missing page break
  // would prove nothing.
  EXPECT_TRUE(d.Doc.GetItem(2)->GetSameAsPrev());
}

TEST(RTFBuilder, ReadsUnicodeAndCodePageText) {
  TRTFDoc d;
  ASSERT_EQ(d.Read("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 \\'cf\\u1044?\\par}"),
            rtf_ec_OK);
  EXPECT_EQ(d.Text(), u"\u041F\u0414");
}

TEST(RTFBuilder, FileErrorsAreAnswered) {
  TRTFDoc d;
  EXPECT_EQ(d.Props.ReadFromFile(u"/nonexistent/x.rtf", &d.Doc, false), rtf_ec_FileOpenError);
  EXPECT_EQ(d.Props.GetWarnings(), TRVRTFWarnings{});
  // A file that ends with its groups open is read up to its end, with a warning.
  EXPECT_EQ(d.Read("{\\rtf1 x"), rtf_ec_OK);
  EXPECT_EQ(d.Text(), u"x");
  EXPECT_EQ(d.Props.GetWarnings(), TRVRTFWarnings{rtf_w_Truncated});
}

namespace {

// The heap's bytes in use, every thread's arena and the blocks mapped on their own.
std::size_t HeapInUse() {
  // mallinfo2 is specific to glibc. Its fields are of type size_t, where those of the older
  // mallinfo are int and wrap on large heaps.
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

}  // namespace

// The reader's properties live on with their editor for the next read: once a read is done they
// hold no more than new ones do, not the styles found for each of its formattings (3,000 here,
// as many as a long document has).
TEST(RTFBuilder, AFinishedReadLeavesItsPropertiesHoldingNothingOfIt) {
  // The 3,000 runs have 3,000 different formattings: i % 100 gives the size and the bits of i /
  // 100, from 0 to 29, switch the five attributes. For i = 1234 the size is 8 + 34 = 42 and 12 is
  // 4 + 8, so the run is underlined and struck through.
  std::string body;
  for (int i = 0; i < 3000; ++i)
    body += "{\\fs" + std::to_string(8 + i % 100) + (i / 100 & 1 ? "\\b" : "") + (i / 100 & 2 ? "\\i" : "") +
            (i / 100 & 4 ? "\\ul" : "") + (i / 100 & 8 ? "\\strike" : "") + (i / 100 & 16 ? "\\super" : "") + " word}";
  const std::string rtf = BuilderRtf(body + "\\par");
  TRVStyle sheet(nullptr);
  TRVPlainRootData doc(&sheet);
  TRVFlags f = doc.GetFlags();
  f.Include(rvflRoot);
  doc.SetFlags(f);
  // Held by pointer so that the properties can be destroyed while the document and the sheet live
  // on.
  auto props = std::make_unique<TRVRTFReaderProperties>(&doc);
  props->SetTextStyleMode(rvrsAddIfNeeded);
  TMemoryStream s;
  s.WriteBuffer(rtf.data(), static_cast<std::int64_t>(rtf.size()));
  // Writing leaves the position at the end of the stream, where a read would find nothing.
  s.SetPosition(0);
  ASSERT_EQ(props->ReadFromStream(&s, &doc, /*InsertMode=*/false), rtf_ec_OK);
  // Makes sure the read did create a style for each formatting; otherwise little would have been
  // there to hold and the measurement would mean nothing.
  ASSERT_GE(sheet.TextStyles()->Count(), 3000);
  // The document, the sheet, the stream and the strings are alive at all three measurements and so
  // cancel out. What differs is the properties: used, gone, and new.
  const std::size_t afterRead = HeapInUse();
  props.reset();
  const std::size_t without = HeapInUse();
  props = std::make_unique<TRVRTFReaderProperties>(&doc);
  const std::size_t withNew = std::max(HeapInUse(), without);
  // The 64 KB are slack for small differences in the heap that have nothing to do with the styles
  // found.
  EXPECT_LE(afterRead, withNew + (std::size_t{64} << 10))
      << "the read left " << (afterRead > withNew ? (afterRead - withNew) / 1024 : 0) << " KB";
}

namespace {

// A reader class whose hook sees every keyword: it puts text in the place of one of its own and
// leaves the rest to the parser, which then takes each text byte, Unicode character and escaped
// byte one by one instead of in runs.
struct TKeywordHookProps : TRVRTFReaderProperties {
  using TRVRTFReaderProperties::TRVRTFReaderProperties;
  int Seen = 0;
  bool TranslatesKeywords() const override { return true; }
  // Clearing DoDefault keeps the parser from handling the keyword itself, and Text is what gets
  // read in its place. Other keywords leave both arguments as they came.
  void ExtraHook(TObject*, const TRVAnsiString& Keyword, int, bool, TRVAnsiString& Text, bool& DoDefault) override {
    ++Seen;
    if (Keyword == "zzmark") {
      Text = "[mark]";
      DoDefault = false;
    }
  }
};

// Each item: its text (UTF-16 code units as numbers), text and paragraph style, and whether it
// continues the paragraph; then the style sheet's counts.
template <typename Props>
std::vector<std::string> ReadShape(const std::string& Rtf, int* Seen = nullptr) {
  TRVStyle sheet{nullptr};
  TRVPlainRootData doc{&sheet};
  TRVFlags f = doc.GetFlags();
  f.Include(rvflRoot);
  doc.SetFlags(f);
  Props props{&doc};
  // With both modes adding styles, any difference in formatting between two readers shows up as a
  // different style number or count.
  props.SetTextStyleMode(rvrsAddIfNeeded);
  props.SetParaStyleMode(rvrsAddIfNeeded);
  TMemoryStream in;
  in.WriteBuffer(Rtf.data(), static_cast<std::int64_t>(Rtf.size()));
  in.SetPosition(0);
  EXPECT_EQ(props.ReadFromStream(&in, &doc, false), rtf_ec_OK);
  std::vector<std::string> shape;
  for (int i = 0; i < doc.ItemCount(); ++i) {
    TCustomRVItemInfo* item = doc.GetItem(i);
    // A paragraph's first item is marked with a bar and a continuing one with a plus, so the
    // letter a in styles 0 and 0 at the start of a paragraph gives "0/0| 97".
    std::string s =
        std::to_string(item->StyleNo) + "/" + std::to_string(item->ParaNo) + (item->GetSameAsPrev() ? "+" : "|");
    for (char16_t c : doc.GetItemText(i)) s += " " + std::to_string(static_cast<int>(c));
    shape.push_back(std::move(s));
  }
  shape.push_back(std::to_string(sheet.TextStyles()->Count()) + " text styles, " +
                  std::to_string(sheet.ParaStyles()->Count()) + " paragraph styles");
  // Only the hook's class has a Seen member. The compile-time test lets the same template serve
  // the plain properties, for which the caller's counter is left untouched.
  if constexpr (requires { props.Seen; }) {
    if (Seen) *Seen = props.Seen;
  }
  return shape;
}

}  // namespace

// The plain reader has no keyword hook and takes text, Unicode characters with their fallbacks
// and escaped bytes in runs; a class whose hook sees every keyword reads the same document.
TEST(RTFBuilder, AKeywordHookSeesEveryKeywordAndReadsAsThePlainReader) {
  const std::pair<const char*, std::string> cases[] = {
      {"escapes, Unicode and hidden text",
       "{\\rtf1\\ansi\\ansicpg1251\\uc1\\deff0{\\fonttbl{\\f0\\fcharset204 Arial;}{\\f1\\fcharset0 Arial;}}"
       "\\f0 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 \\u1084\\'ec\\u1080\\'e8\\u1088\\'f0 {\\f1 Caf\\'e9\\tab x}"
       "\\uc2 \\u1052\\'cc?\\uc0 \\u1067 {\\v hidden \\u1055?} \\b bold\\b0\\line next\\par second\\par}"},
      {"generated sample", GenerateRTFSample({.Seed = 7, .Pages = 3})},
  };
  for (const auto& [name, rtf] : cases) {
    SCOPED_TRACE(name);
    int seen = 0;
    const std::vector<std::string> plain = ReadShape<TRVRTFReaderProperties>(rtf);
    EXPECT_EQ(ReadShape<TKeywordHookProps>(rtf, &seen), plain);
    // Proves that the hook was called at all; if it were not, both readers would take the same
    // path and agree trivially.
    EXPECT_GT(seen, 10);
  }
  // The hook's text stands where its keyword was.
  const std::string marked = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 a\\zzmark b\\par}";
  const std::vector<std::string> shape = ReadShape<TKeywordHookProps>(marked);
  std::string text;
  // Each item's text is preceded by its style numbers, so the sequence searched for below is found
  // only if the letters and the hook's text stand together in one item.
  for (const std::string& s : shape) text += s;
  std::string expected;
  for (char c : std::string("a[mark]b")) expected += " " + std::to_string(static_cast<int>(c));
  EXPECT_NE(text.find(expected), std::string::npos) << text;
}
