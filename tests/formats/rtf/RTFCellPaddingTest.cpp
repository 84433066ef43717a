// A table's cell padding read from RTF: the row's own words (\trpadd...) and the cells' (\clpad...,
// as office suites write them after the row's, with their unit words: 3 is twips).
#include <gtest/gtest.h>

#include "engine/styles/RVStyle.h"
#include "engine/tables/TableTestUtil.h"
#include "formats/rtf/RTFBuildTestUtil.h"

TEST(RTFCellPadding, CellPaddingWordsGiveTheTablesPadding) {
  struct Case {
    const char* Name;
    const char* Row;  // the row's properties before its two cells
    int HTw, VTw;     // the table's padding in twips
  };
  const char* cell2 = "\\cellx1000\\cellx2000";
  const Case cases[] = {
      {"row words", "\\trpaddfl3\\trpaddl120\\trpaddfr3\\trpaddr120\\trpaddft3\\trpaddt60\\trpaddfb3\\trpaddb60", 120,
       60},
      {"cell words after the row's",
       "\\trpaddfl3\\trpaddl0\\trpaddfr3\\trpaddr0\\clpadfl3\\clpadl113\\clpadfr3\\clpadr113\\clpadft3\\clpadt57"
       "\\clpadfb3\\clpadb57",
       113, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFBuildDoc d;
    ASSERT_EQ(d.Read(std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd") + c.Row + cell2 +
                     "\\pard\\intbl a\\cell b\\cell\\row\\pard after\\par}"),
              rtf_ec_OK);
    TRVTableItemInfo* t = d.Table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetCellHPadding(), d.Sheet.TwipsToUnits(c.HTw));
    EXPECT_EQ(t->GetCellVPadding(), d.Sheet.TwipsToUnits(c.VTw));
  }
}
