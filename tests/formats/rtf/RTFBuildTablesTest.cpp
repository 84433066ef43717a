// Tables read from RTF into documents: the grid that rows with different boundaries, merged and
// nested cells give, and what the table takes from the rows' borders.
#include <gtest/gtest.h>

#include "engine/tables/TableTestUtil.h"
#include "formats/rtf/RTFBuildTestUtil.h"
#include "formats/rtf/RVRTFReader.h"

namespace {

// Wraps a body in the smallest document the tests need, with one font defined as f0.
std::string Doc(const std::string& Body) { return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + Body + "}"; }

// Builds one whole row with its definition ahead of its text. Cells holds the \cellx words with
// their flags in front of them, and Texts must bring its own \cell after each cell's text, since
// nothing is added here.
std::string Row(const std::string& Cells, const std::string& Texts) {
  return "\\trowd\\trgaph100" + Cells + "\\pard\\intbl " + Texts + "\\row ";
}

}  // namespace

TEST(RTFBuildTablesTest, RowsGiveTheGridWithMergedCells) {
  struct Case {
    const char* Name;
    std::string Rtf;
    std::string Grid;
  };
  // A grid entry reads as rows spanned, "x", columns spanned, then the text; cells covered by a
  // merge are left out. Boundaries at 1000, 1500 and 2000 make three columns, so b covers the last
  // two in the first row and c the first two in the second, while 1000 and 1001 count as one
  // boundary. A row that ends early is filled with an empty cell, and surplus cells become further
  // paragraphs of the last one, shown as "b|c|d".
  const Case cases[] = {
      {"plain 2x2", Row("\\cellx1000\\cellx2000", "a\\cell b\\cell") + Row("\\cellx1000\\cellx2000", "c\\cell d\\cell"),
       "1x1'a' 1x1'b' / 1x1'c' 1x1'd'"},
      {"horizontal merge",
       Row("\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000", "ab\\cell \\cell c\\cell") +
           Row("\\cellx1000\\cellx2000\\cellx3000", "d\\cell e\\cell f\\cell"),
       "1x2'ab' 1x1'c' / 1x1'd' 1x1'e' 1x1'f'"},
      {"vertical merge",
       Row("\\clvmgf\\cellx1000\\cellx2000", "a\\cell b\\cell") +
           Row("\\clvmrg\\cellx1000\\cellx2000", "\\cell d\\cell"),
       "2x1'a' 1x1'b' / 1x1'd'"},
      {"boundaries 1 twip apart share columns",
       Row("\\cellx1000\\cellx2000", "a\\cell b\\cell") + Row("\\cellx1001\\cellx2000", "c\\cell d\\cell"),
       "1x1'a' 1x1'b' / 1x1'c' 1x1'd'"},
      {"a boundary 500 twips off splits a column",
       Row("\\cellx1000\\cellx2000", "a\\cell b\\cell") + Row("\\cellx1500\\cellx2000", "c\\cell d\\cell"),
       "1x1'a' 1x2'b' / 1x2'c' 1x1'd'"},
      {"a wider second row", Row("\\cellx1000", "a\\cell") + Row("\\cellx1000\\cellx2000", "c\\cell d\\cell"),
       "1x1'a' 1x1'' / 1x1'c' 1x1'd'"},
      {"more cells than definitions: the rest joins the last",
       Row("\\cellx1000\\cellx2000", "a\\cell b\\cell c\\cell d\\cell"), "1x1'a' 1x1'b|c|d'"},
      // A table written into a cell as a plain table (not nested): its row words end the cells
      // and rows of the outer table, and no cell's text is lost.
      {"a table inside a cell without nesting",
       "\\trowd\\cellx1000\\cellx2000\\pard\\intbl A1\\cell "
       "\\trowd\\cellx1000\\cellx2000\\pard\\intbl n1\\cell n2\\cell \\row "
       "\\trowd\\cellx1000\\cellx2000\\pard\\intbl n3\\cell n4\\cell \\row "
       "\\pard\\intbl after\\cell \\row " +
           Row("\\cellx1000\\cellx2000", "B1\\cell B2\\cell"),
       "1x1'A1' 1x1'n1|n2' / 1x1'n3' 1x1'n4' / 1x1'after' 1x1'' / 1x1'B1' 1x1'B2'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFBuildDoc d;
    ASSERT_EQ(d.Read(Doc(c.Rtf)), rtf_ec_OK);
    TRVTableItemInfo* t = d.Table();
    ASSERT_NE(t, nullptr);
    // Checks the table's structure apart from the expected text, so a grid that merely prints
    // correctly is not enough.
    EXPECT_TRUE(CheckTableInvariants(*t));
    EXPECT_EQ(RTFBuildGrid(*t), c.Grid);
  }
}

TEST(RTFBuildTablesTest, NestedTableStaysInItsCell) {
  TRTFBuildDoc d;
  // Both levels define their rows after the cells: the inner row through \nesttableprops, which
  // ends with \nestrow, and the outer one through the \trowd behind its last \cell. The reader has
  // to hold finished cells until the boundaries arrive. The \cell after the return to \itap1
  // closes the outer cell that contains the inner table.
  const std::string rtf =
      Doc("\\pard\\intbl\\itap1 outer\\cell "
          "\\pard\\intbl\\itap2 x\\nestcell y\\nestcell{\\*\\nesttableprops\\trowd\\cellx500\\cellx1000\\nestrow}"
          "\\pard\\intbl\\itap1 \\cell\\trowd\\cellx1500\\cellx3000\\row\\pard after\\par");
  ASSERT_EQ(d.Read(rtf), rtf_ec_OK);
  TRVTableItemInfo* outer = d.Table();
  ASSERT_NE(outer, nullptr);
  EXPECT_TRUE(CheckTableInvariants(*outer));
  ASSERT_EQ(outer->RowCount(), 1);
  ASSERT_EQ(outer->ColCount(), 2);
  TRVTableCellData* second = outer->GetCells(0, 1);
  TRVTableItemInfo* inner = nullptr;
  for (int i = 0; i < second->ItemCount(); ++i)
    if (auto* t = dynamic_cast<TRVTableItemInfo*>(second->GetItem(i))) inner = t;
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(CheckTableInvariants(*inner));
  EXPECT_EQ(RTFBuildGrid(*inner), "1x1'x' 1x1'y'");
  EXPECT_EQ(RTFBuildText(*outer->GetCells(0, 0)), "outer");
  // RTFBuildText does not descend into tables, so this shows that the inner table left nothing at
  // the top level and that the text after the row starts a new paragraph.
  EXPECT_EQ(RTFBuildText(d.Doc), "<table>|after");
}

TEST(RTFBuildTablesTest, OutermostBordersGiveTheTableBorder) {
  // Outer cell borders 30 twips, inner ones 15, no spacing, read into a twips sheet.
  TRTFBuildDoc d;
  // The sheet takes the widths in the file's own unit, so 15 and 30 can be compared without
  // rounding to pixels.
  d.Sheet.Units = rvstuTwips;
  const std::string b = "\\brdrs\\brdrw";
  // Takes the left, top, right and bottom widths in that order, then the right boundary.
  auto cell = [&](int l, int t, int r, int bt, int x) {
    return "\\clbrdrl" + b + std::to_string(l) + "\\clbrdrt" + b + std::to_string(t) + "\\clbrdrr" + b +
           std::to_string(r) + "\\clbrdrb" + b + std::to_string(bt) + "\\cellx" + std::to_string(x);
  };
  // Each cell has 30 on its two sides at the table's edge and 15 on the two facing a neighbour.
  const std::string rtf = Doc(Row(cell(30, 30, 15, 15, 1000) + cell(15, 30, 30, 15, 2000), "a\\cell b\\cell") +
                              Row(cell(30, 15, 15, 30, 1000) + cell(15, 15, 30, 30, 2000), "c\\cell d\\cell"));
  ASSERT_EQ(d.Read(rtf), rtf_ec_OK);
  TRVTableItemInfo* t = d.Table();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetCellBorderWidth(), 15);
  // The cell border of 15 and the table border of 15 add up to the 30 twips given for the outer
  // sides.
  EXPECT_EQ(t->GetBorderWidth(), 15);
  EXPECT_TRUE(t->GetVisibleBorders()->IsAllEqual(true));
}

TEST(RTFBuildTablesTest, EmptyCellsHoldOneEmptyParagraphAndHiddenTablesStayHidden) {
  TRTFBuildDoc d;
  ASSERT_EQ(d.Read(Doc(Row("\\cellx1000\\cellx2000", "\\cell b\\cell"))), rtf_ec_OK);
  TRVTableItemInfo* t = d.Table();
  ASSERT_NE(t, nullptr);
  // An empty cell still holds one item, with empty text, so code that takes a cell's first item
  // finds one.
  EXPECT_EQ(t->GetCells(0, 0)->ItemCount(), 1);
  EXPECT_EQ(RTFBuildText(*t->GetCells(0, 0)), "");

  TRTFBuildDoc h;
  // Has to be set before the read; otherwise the hidden row would be skipped and there would be no
  // table to examine.
  h.Props.SetSkipHiddenText(false);
  ASSERT_EQ(h.Read(Doc("{\\v" + Row("\\cellx1000", "a\\cell") + "}\\pard x\\par")), rtf_ec_OK);
  ASSERT_NE(h.Table(), nullptr);
  // Starts at 0 so that a property that was never set fails the check below.
  int hidden = 0;
  h.Table()->GetExtraIntProperty(rvepHidden, hidden);
  EXPECT_EQ(hidden, 1);
}

TEST(RTFBuildTablesTest, HostileRowsStayBounded) {
  // Rows that each bring a new boundary, and cells beyond any row definition.
  std::string rows;
  // The first boundary runs from 1000 to 3093 in steps of 7 and the second from 5000 to 5897 in
  // steps of 3. The ranges do not meet, so every row brings two boundaries that no other row has,
  // 600 in all.
  for (int i = 0; i < 300; ++i)
    rows += Row("\\cellx" + std::to_string(1000 + i * 7) + "\\cellx" + std::to_string(5000 + i * 3), "a\\cell b\\cell");
  // One definition followed by 2000 cells, the large form of the case above in which the surplus
  // joins the last cell.
  std::string cells = "\\trowd\\cellx1000\\pard\\intbl ";
  for (int i = 0; i < 2000; ++i) cells += "x\\cell ";
  cells += "\\row ";
  for (const std::string& body : {rows, cells}) {
    TRTFBuildDoc d;
    ASSERT_EQ(d.Read(Doc(body)), rtf_ec_OK);
    ASSERT_NE(d.Table(), nullptr);
    // No particular grid is expected; the read has to succeed and leave a consistent table.
    EXPECT_TRUE(CheckTableInvariants(*d.Table()));
  }
}

TEST(RTFBuildTablesTest, RowShapesAndEndsGiveTablesAndText) {
  struct Case {
    const char* Name;
    std::string Rtf;
    std::string Text;
    // The grids in document order; the index is passed to Table() to pick the matching table.
    std::vector<std::string> Grids;
  };
  // In the first case the second row starts 500 twips further left, which adds a column in front:
  // the first row gets an empty cell there and c spans two columns. In the second, \lastrow closes
  // the table, so a row directly behind it opens another. In the third, x and y never reach a \row
  // and come out as ordinary paragraphs.
  const Case cases[] = {
      {"a second row starting left of the first adds a filler column",
       Row("\\cellx1000\\cellx2000", "a\\cell b\\cell") +
           "\\trowd\\trleft-500\\cellx1000\\cellx2000\\pard\\intbl c\\cell d\\cell\\row ",
       "<table>",
       {"1x1'' 1x1'a' 1x1'b' / 1x2'c' 1x1'd'"}},
      {"cells after a last row start a new table",
       Row("\\cellx1000\\cellx2000", "a\\cell b\\cell") +
           "\\trowd\\lastrow\\cellx1000\\cellx2000\\pard\\intbl c\\cell d\\cell\\row " + Row("\\cellx3000", "e\\cell"),
       "<table>|<table>",
       {"1x1'a' 1x1'b' / 1x1'c' 1x1'd'", "1x1'e'"}},
      {"an unfinished row at the end comes after the table, every cell of it",
       Row("\\cellx1000\\cellx2000", "a\\cell b\\cell") + "\\pard\\intbl{\\*\\bkmkstart m}x\\cell y\\par z",
       "<table>|x|y|z",
       {"1x1'a' 1x1'b'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFBuildDoc d;
    ASSERT_EQ(d.Read(Doc(c.Rtf)), rtf_ec_OK);
    // Each top-level table appears here as "<table>", so one too many is caught even though the
    // loop below visits just the expected ones.
    EXPECT_EQ(RTFBuildText(d.Doc), c.Text);
    for (std::size_t i = 0; i < c.Grids.size(); ++i) {
      TRVTableItemInfo* t = d.Table(static_cast<int>(i));
      ASSERT_NE(t, nullptr);
      EXPECT_TRUE(CheckTableInvariants(*t));
      EXPECT_EQ(RTFBuildGrid(*t), c.Grids[i]);
    }
  }
}

TEST(RTFBuildTablesTest, AReadThatStopsWithNestedTablesOpenFreesThem) {
  TRTFBuildDoc d;
  // The inner cell x never gets its \nestrow, so tables are still pending at both levels when the
  // braces go past the allowed depth and the read stops.
  const std::string rtf = Doc("\\pard\\intbl\\itap1 a\\cell \\pard\\intbl\\itap2 x\\nestcell " +
                              std::string(TRVRTFReader::MaxGroupDepth + 1, '{'));
  // The assertion covers the error code alone; memory that was not freed would show up under a
  // leak checker.
  EXPECT_EQ(d.Read(rtf), rtf_ec_StackOverflow);
}
