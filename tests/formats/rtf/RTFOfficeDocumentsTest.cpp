// Documents another office suite writes as RTF from its own templates (tests/data/rtf/office,
// trimmed to what shows the reading): a one-page résumé in sections of two text columns and a
// report whose headings belong to an outline without numbers. The document has one column of text
// in one section: the columns' text follows in reading order at the page's full width, with no
// paragraph lost and none added, and headings show no number.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RTFDocTestUtil.h"
#include "engine/document/RVDocParams.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/styles/RVBorder.h"

namespace {

std::string OfficeFile(const std::string& Name) {
  std::ifstream f(std::string(TAVRELO_TEST_DATA) + "/rtf/office/" + Name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<TRVMarkerItemInfo*> MarkersOf(TCustomRVData& D) {
  std::vector<TRVMarkerItemInfo*> r;
  for (int i = 0; i < D.ItemCount(); ++i)
    if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(D.GetItem(i))) r.push_back(m);
  return r;
}

}  // namespace

// The résumé's two columns in four sections become one column: every paragraph in reading order
// (each column's text after the one before it), at the full width between the page's margins, and
// the section and column breaks add no paragraph (an empty one would repeat the heading's rules
// above and below, or add a bullet).
TEST(RTFOfficeDocuments, ResumeColumnsReadAsOneFullWidthColumn) {
  const std::string rtf = OfficeFile("resume_columns.rtf");
  ASSERT_FALSE(rtf.empty());
  TRTFDoc d;
  d.Props.SetReadDocParameters(/*Value=*/true);
  ASSERT_EQ(d.Read(rtf), rtf_ec_OK);
  std::u16string expected =
      u"[-11]Your Name\nAddress Line 1|Address Line 2\n(000) 000 000|(000) 000 000|(000) 000 000\n"
      u"you@example.com|webpage.url\n"
      u"[-11]Education\nPhD in Egg Engineering|University of Eggington, May 2010|"
      u"Cumulative GPA: 2.89\nBS in Hamology|Hammsworth College, May 2007|Cumulative GPA: 3.26\n"
      u"[-11]Experience\n"
      u"Egg Inspector|Eggs and Ham, Co.\nJan 2013 \u2013 Mar 2014 \n[-11] \n[-11]\n[-11]\n"
      u"Ham Inspector|Ham and Eggs, Co.\nJun 2011 \u2013 Nov 2013 \n[-11] \n[-11]\n[-11]\n"
      u"[-11]Skills";
  for (int i = 0; i < 6; ++i) expected += u"\n[-11]";
  EXPECT_EQ(d.Text(), expected);

  // The page of the file, and text at its full width: no paragraph narrower than the margins.
  TRVDocParameters* page = d.Doc.GetDocParameters(/*AllowCreate=*/false);
  ASSERT_NE(page, nullptr);
  page->ConvertToUnits(rvuInches);
  EXPECT_NEAR(page->PageWidth, 11906 / 1440.0, 1e-6);
  EXPECT_NEAR(page->LeftMargin, 1134 / 1440.0, 1e-6);
  EXPECT_NEAR(page->RightMargin, 1134 / 1440.0, 1e-6);
  int ruled = 0;
  for (int i = 0; i < d.Doc.ItemCount(); ++i) {
    if (d.Doc.GetItem(i)->GetSameAsPrev()) continue;
    TParaInfo* para = d.ParaStyleOf(i);
    EXPECT_EQ(para->RightIndent, 0) << i;
    EXPECT_LE(para->LeftIndent, d.Sheet.TwipsToUnits(720)) << i;
    if (para->Border()->Style != rvbNone) ++ruled;
  }
  // Rules above and below the three section headings only.
  EXPECT_EQ(ruled, 3);

  // The headings' outline has no numbers: their markers show nothing; the bullets show theirs.
  int headings = 0, bullets = 0;
  for (TRVMarkerItemInfo* m : MarkersOf(d.Doc)) {
    if (m->DisplayString().empty())
      ++headings;
    else if (m->DisplayString() == u"\u2022")
      ++bullets;
  }
  EXPECT_EQ(headings, 4);
  EXPECT_EQ(bullets, 12);
}

// Headings of an outline whose levels have no number format show their text alone.
TEST(RTFOfficeDocuments, OutlineHeadingsWithoutNumbersShowNoNumber) {
  const std::string rtf = OfficeFile("outline_headings.rtf");
  ASSERT_FALSE(rtf.empty());
  TRTFDoc d;
  ASSERT_EQ(d.Read(rtf), rtf_ec_OK);
  EXPECT_EQ(d.Text(),
            u"[-11]Quarterly Report Heading\nBody text under the first heading.\n"
            u"[-11]Second Level Heading\nMore body text.");
  const auto markers = MarkersOf(d.Doc);
  ASSERT_EQ(markers.size(), 2u);
  for (TRVMarkerItemInfo* m : markers) EXPECT_EQ(m->DisplayString(), u"") << m->Level;
  EXPECT_EQ(markers[0]->Level, 0);
  EXPECT_EQ(markers[1]->Level, 1);
}

// Section and column breaks end the paragraph still open and add none after one already ended.
TEST(RTFOfficeDocuments, SectionAndColumnBreaksEndAParagraphOnce) {
  struct {
    const char* Body;
    const char16_t* Text;
  } cases[] = {
      {"A\\sect B\\par", u"A\nB"},
      {"A\\par\\sect B\\par", u"A\nB"},
      {"A\\par\\sect\\sectd\\sbknone\\cols2 B\\par\\sect", u"A\nB"},
      {"A\\column B\\par", u"A\nB"},
      {"A\\par\\column\\pard B\\par", u"A\nB"},
      {"A\\par\\par\\sect B\\par", u"A\n\nB"},
      {"\\sect A\\par", u"A"},
  };
  for (const auto& c : cases) {
    TRTFDoc d;
    ASSERT_EQ(d.Read(std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard ") + c.Body + "}"), rtf_ec_OK) << c.Body;
    EXPECT_EQ(d.Text(), c.Text) << c.Body;
  }
}
