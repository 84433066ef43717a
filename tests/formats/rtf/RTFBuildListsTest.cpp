// Lists read from RTF into documents: list styles and markers from the list tables and from
// old-style numbering, their levels and numbering text, and indexes from the file that point
// nowhere.
#include <gtest/gtest.h>

#include "engine/document/RVMarkerItem.h"
#include "engine/styles/ListInfo.h"
#include "formats/rtf/RTFDocTestUtil.h"

namespace {

// A list table with one list of two levels ("%s." decimal, "(%1:s)" lower letter) and the
// override "\ls1" of it.
const std::string ListTables =
    "{\\*\\listtable{\\list\\listtemplateid1"
    "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
    "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'03(\\'01);}{\\levelnumbers\\'02;}\\fi-360\\li1440}"
    "\\listid7}}"
    "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}";

std::string Rtf(const std::string& Body) { return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + ListTables + Body + "}"; }

std::vector<TRVMarkerItemInfo*> Markers(TCustomRVData& D) {
  std::vector<TRVMarkerItemInfo*> r;
  for (int i = 0; i < D.ItemCount(); ++i)
    if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(D.GetItem(i))) r.push_back(m);
  return r;
}

}  // namespace

TEST(RTFBuildListsTest, ListTableGivesLevelsAndMarkers) {
  TRTFDoc d;
  ASSERT_EQ(d.Read(Rtf("\\pard\\fi-360\\li720\\ls1\\ilvl0 one\\par\\pard\\fi-360\\li1440\\ls1\\ilvl1 sub\\par"
                       "\\pard\\fi-360\\li720\\ls1\\ilvl0 two\\par")),
            rtf_ec_OK);
  const auto markers = Markers(d.Doc);
  ASSERT_EQ(markers.size(), 3u);
  EXPECT_EQ(d.Text(), u"[-11]one\n[-11]sub\n[-11]two");
  const int listNo = markers[0]->ListNo;
  ASSERT_GE(listNo, 0);
  ASSERT_LT(listNo, d.Sheet.ListStyles()->Count());
  for (TRVMarkerItemInfo* m : markers) EXPECT_EQ(m->ListNo, listNo);
  EXPECT_EQ(markers[0]->Level, 0);
  EXPECT_EQ(markers[1]->Level, 1);
  TRVListInfo* list = d.Sheet.ListStyles()->Items(listNo);
  ASSERT_GE(list->Levels()->Count(), 2);
  EXPECT_EQ(list->Levels()->Items(0)->ListType, rvlstDecimal);
  EXPECT_EQ(list->Levels()->Items(0)->FormatString, u"%s.");
  EXPECT_EQ(list->Levels()->Items(1)->ListType, rvlstLowerAlpha);
  EXPECT_EQ(list->Levels()->Items(1)->FormatString, u"(%1:s)");
  // Numbering text: 1. (a) 2.
  EXPECT_EQ(markers[0]->DisplayString(), u"1.");
  EXPECT_EQ(markers[1]->DisplayString(), u"(a)");
  EXPECT_EQ(markers[2]->DisplayString(), u"2.");
  // The same list read again into a sheet that has its style reuses that style.
  TRTFDoc again;
  again.Sheet.ListStyles()->Assign(d.Sheet.ListStyles());
  ASSERT_EQ(again.Read(Rtf("\\pard\\fi-360\\li720\\ls1 x\\par")), rtf_ec_OK);
  EXPECT_EQ(again.Sheet.ListStyles()->Count(), d.Sheet.ListStyles()->Count());
}

TEST(RTFBuildListsTest, OldStyleNumberingSharesAStyleUntilAPlainParagraph) {
  TRTFDoc d;
  const std::string pn = "{\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}";
  ASSERT_EQ(d.Read(Rtf("\\pard" + pn + " a\\par\\pard" + pn + " b\\par")), rtf_ec_OK);
  const auto markers = Markers(d.Doc);
  ASSERT_EQ(markers.size(), 2u);
  ASSERT_GE(markers[0]->ListNo, 0);
  EXPECT_EQ(markers[0]->ListNo, markers[1]->ListNo);
  EXPECT_EQ(d.Sheet.ListStyles()->Items(markers[0]->ListNo)->Levels()->Items(0)->FormatString, u"%s.");
}

TEST(RTFBuildListsTest, NoListsUnlessStylesAreAdded) {
  TRTFDoc d(true, rvrsUseClosest);
  ASSERT_EQ(d.Read(Rtf("\\pard\\ls1 one\\par")), rtf_ec_OK);
  EXPECT_TRUE(Markers(d.Doc).empty());
  EXPECT_EQ(d.Sheet.ListStyles()->Count(), 0);
}

TEST(RTFBuildListsTest, IndexesThatPointNowhereAreSafe) {
  struct Case {
    const char* Name;
    std::string Body;
  };
  const Case cases[] = {
      {"unknown override", "\\pard\\ls99 a\\par"},
      {"level beyond the list", "\\pard\\ls1\\ilvl8 a\\par"},
      {"huge level", "\\pard\\ls1\\ilvl2147483647 a\\par"},
      {"negative level", "\\pard\\ls1\\ilvl-5 a\\par"},
      {"old-style level beyond 11", "\\pard{\\pn\\pnlvl99\\pndec} a\\par"},
      {"old-style font beyond the table", "\\pard{\\pn\\pnlvlbody\\pndec\\pnf999} a\\par"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFDoc d;
    ASSERT_EQ(d.Read(Rtf(c.Body)), rtf_ec_OK);
    for (TRVMarkerItemInfo* m : Markers(d.Doc)) {
      EXPECT_GE(m->Level, -1);
      EXPECT_LT(m->Level, 9);
      EXPECT_LT(m->ListNo, d.Sheet.ListStyles()->Count());
    }
  }
}

TEST(RTFBuildListsTest, AListWithoutLevelsGivesItsMarkerNothing) {
  TRTFDoc d;
  ASSERT_EQ(d.Read("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list\\listid9}}"
                   "{\\*\\listoverridetable{\\listoverride\\listid9\\ls2}}\\pard\\ls2 a\\par b\\par}"),
            rtf_ec_OK);
  EXPECT_EQ(d.Text(), u"[-11]a\n[-11]b");
}

// Bullets other writers give in a symbol font's private-use codes (the font's byte B as
// U+F000 + B) are read as the marks they stand for, shown in a text font; a level whose number
// would touch the text keeps the separator the level gives.
TEST(RTFBuildListsTest, SymbolFontBulletsAndLevelSeparatorsAreKept) {
  struct Case {
    const char* Name;
    std::string Fonts;  // the font table's entries besides \f0
    std::string Level;  // the list level
    std::u16string Format;
    std::u16string MarkerFont;
  } const cases[] = {
      // the font the level names is not in the table: the byte in the Western code page
      {"unnamed font", "", "\\levelnfc23\\f7{\\leveltext\\'01\\u61589 ?;}\\fi-360\\li720", u"\u2022", u"Arial"},
      {"Symbol", "{\\f3\\fcharset2 Symbol;}", "\\levelnfc23\\f3{\\leveltext\\'01\\u-3913 ?;}\\fi-360\\li720", u"\u2022",
       u"Arial"},
      {"Wingdings", "{\\f4\\fcharset2 Wingdings;}", "\\levelnfc23\\f4{\\leveltext\\'01\\u61607 ?;}\\fi-360\\li720",
       u"\u25AA", u"Arial"},
      {"a real character stays", "", "\\levelnfc23{\\leveltext\\'01\\u8226 ?;}\\fi-360\\li720", u"\u2022", u"Arial"},
      // a heading number at the text's own start: the tab the level gives becomes a space
      {"tab without room", "", "\\levelnfc0\\levelfollow0{\\leveltext\\'01\\'00;}{\\levelnumbers\\'01;}\\fi0\\li0",
       u"%s ", u"Arial"},
      {"space", "", "\\levelnfc0\\levelfollow1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720", u"%s. ",
       u"Arial"},
      {"tab with room", "", "\\levelnfc0\\levelfollow0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720",
       u"%s.", u"Arial"},
      {"nothing", "", "\\levelnfc0\\levelfollow2{\\leveltext\\'01\\'00;}{\\levelnumbers\\'01;}\\fi0\\li0", u"%s",
       u"Arial"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFDoc d;
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}" + c.Fonts + "}" +
                            "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel" + c.Level + "}\\listid7}}" +
                            "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}" +
                            "\\pard\\ls1\\ilvl0 Quarterly Report\\par}";
    ASSERT_EQ(d.Read(rtf), rtf_ec_OK);
    const auto markers = Markers(d.Doc);
    ASSERT_EQ(markers.size(), 1u);
    TRVListLevel* level = d.Sheet.ListStyles()->Items(markers[0]->ListNo)->Levels()->Items(0);
    EXPECT_EQ(level->FormatString, c.Format);
    EXPECT_EQ(level->GetFont()->Name, c.MarkerFont);
  }
}

// A level that shows no number - its format is "none" (as headings of an outline without
// numbering are written) or its text is empty - gives a marker without a number; the text the
// level gives around its number stays.
TEST(RTFBuildListsTest, LevelsWithoutANumberShowNone) {
  struct {
    const char* Level;
    const char16_t* Shown;
  } cases[] = {
      {"\\levelnfc255\\levelfollow2{\\leveltext \\'01\\'00;}", u""},
      {"\\levelnfc255\\levelfollow2{\\leveltext \\'03\\'00.\\'01;}", u"."},
      {"\\levelnfc255\\levelfollow2{\\leveltext \\'02(\\'00;}{\\levelnumbers\\'02;}", u"("},
      {"\\levelnfc0\\levelfollow2{\\leveltext \\'00;}", u""},
      {"\\levelnfc0\\levelfollow2", u""},
      {"\\levelnfc0\\levelstartat1\\levelfollow2{\\leveltext \\'02\\'00.;}", u"1."},
  };
  for (const auto& c : cases) {
    TRTFDoc d;
    const std::string rtf = std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list{\\listlevel") +
                            c.Level + "\\fi0\\li0}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}" +
                            "\\pard\\ls1\\ilvl0 Quarterly Report Heading\\par}";
    ASSERT_EQ(d.Read(rtf), rtf_ec_OK) << c.Level;
    const auto markers = Markers(d.Doc);
    ASSERT_EQ(markers.size(), 1u) << c.Level;
    EXPECT_EQ(markers[0]->DisplayString(), c.Shown) << c.Level;
    EXPECT_EQ(d.Doc.GetItemTextW(d.Doc.ItemCount() - 1), u"Quarterly Report Heading") << c.Level;
  }
}
