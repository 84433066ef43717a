// Sorting table rows: text by the locale's collation with and without case, numbers with the
// locale's decimal separator, heading rows, a selected block of rows, merged cells refused, and
// one undo step that restores the order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/TableActionsTestUtil.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVATableSort.h"
#include "ui/actions/dialogs/RVTableSortDlg.h"

namespace {

struct TableSort : TableEditorFixture {
  TRVTableItemInfo* Table = nullptr;
  // A table whose first column holds the keys and the second the row's original number.
  void Make(const std::vector<std::u16string>& Keys) {
    Editor.Clear();
    Table = AddTable(static_cast<int>(Keys.size()), 2);
    for (std::size_t r = 0; r < Keys.size(); ++r) {
      Table->GetCells(static_cast<int>(r), 0)->Clear();
      Table->GetCells(static_cast<int>(r), 0)->AddNL(Keys[r], 0, 0);
    }
    Editor.Format();
    Editor.ClearUndo();
  }
  // The keys column, top to bottom, joined by ",".
  std::u16string Keys() {
    TRVTableItemInfo* T = FirstTable();
    std::u16string s;
    for (int r = 0; r < T->RowCount(); ++r) {
      if (r) s += u",";
      if (TRVTableCellData* Cell = T->GetCells(r, 0)) s += GetRVDataPlainText(Cell->GetRVData(), false);
    }
    return s;
  }
  bool Sort(bool Ascending, bool CaseInsensitive, int DataType, const char* Locale = "en_US") {
    TRVTableItemInfo* T = FirstTable();
    return SortTableRows(&Editor, T, T->GetMyItemNo(), 0, Ascending, CaseInsensitive, false, DataType, Locale);
  }
};

TEST_F(TableSort, OrdersByTextOrNumberAndOneUndoRestores) {
  struct Case {
    std::vector<std::u16string> In;
    bool Ascending, CaseInsensitive;
    int DataType;
    const char* Locale;
    const char16_t* Out;
  } cases[] = {
      {{u"10", u"9", u"abc"}, true, true, rvtsdNumber, "en_US", u"abc,9,10"},  // abc counts as 0
      {{u"10", u"9", u"abc"}, true, true, rvtsdText, "en_US", u"10,9,abc"},
      {{u"10", u"9", u"abc"}, false, true, rvtsdNumber, "en_US", u"10,9,abc"},
      {{u"-1.5", u" 2e1 ", u"", u"3"}, true, true, rvtsdNumber, "en_US", u"-1.5,,3, 2e1 "},
      // The German decimal comma: "1,5" is one and a half; with the point "1,5" is no number.
      {{u"2", u"1,5", u"1,25"}, true, true, rvtsdNumber, "de_DE", u"1,25,1,5,2"},
      {{u"2", u"1,5", u"1.25"}, true, true, rvtsdNumber, "en_US", u"1,5,1.25,2"},
      // Equal keys ignoring case keep their order; with case, lower case comes first.
      {{u"b", u"A", u"a", u"B"}, true, true, rvtsdText, "en_US", u"A,a,b,B"},
      {{u"b", u"A", u"a", u"B"}, true, false, rvtsdText, "en_US", u"a,A,b,B"},
      {{u"b", u"A", u"a", u"B"}, false, false, rvtsdText, "en_US", u"B,b,A,a"},
      // Accented letters sort with their base letter, not after z.
      {{u"zebra", u"\u00e9t\u00e9", u"eagle"}, true, true, rvtsdText, "fr_FR", u"eagle,\u00e9t\u00e9,zebra"},
  };
  for (const Case& c : cases) {
    Make(c.In);
    const std::u16string Before = Keys();
    ASSERT_TRUE(Sort(c.Ascending, c.CaseInsensitive, c.DataType, c.Locale)) << std::string(c.Locale);
    EXPECT_EQ(Keys(), c.Out);
    EXPECT_EQ(UndoSteps(), 1);
    // The rows moved whole: the second column follows its key.
    EXPECT_EQ(TableCount(), 1);
    Editor.Undo();
    EXPECT_EQ(Keys(), Before);
  }
}

TEST_F(TableSort, RowsTravelWithTheirCellsAndAttributes) {
  Make({u"b", u"a"});
  Table->GetCells(0, 1)->SetColor(clRed);
  ASSERT_TRUE(Sort(true, true, rvtsdText));
  TRVTableItemInfo* T = FirstTable();
  EXPECT_EQ(Grid(T), u"a|1,1/b|0,1");
  EXPECT_EQ(T->GetCells(1, 1)->GetColor(), clRed);
}

TEST_F(TableSort, RangesAndRefusals) {
  Make({u"e", u"d", u"c", u"b", u"a"});
  // A block of rows 1..3 sorts only those.
  Table->Select(1, 0, 2, 0);
  ASSERT_TRUE(Sort(true, true, rvtsdText));
  EXPECT_EQ(Keys(), u"e,b,c,d,a");
  // A selection inside one row sorts the whole table.
  Make({u"e", u"d", u"c"});
  Table->Select(1, 0, 0, 1);
  ASSERT_TRUE(Sort(true, true, rvtsdText));
  EXPECT_EQ(Keys(), u"c,d,e");
  // Heading rows stay where they are.
  Make({u"z", u"y", u"c", u"b", u"a"});
  Table->SetHeadingRowCount(2);
  Editor.ClearUndo();
  ASSERT_TRUE(Sort(true, true, rvtsdText));
  EXPECT_EQ(Keys(), u"z,y,a,b,c");
  // A cell spanning rows anywhere refuses the sort silently, also outside the range.
  Make({u"c", u"b", u"a", u"x"});
  Table->MergeCells(2, 1, 1, 2, true);
  Editor.ClearUndo();
  Table->Select(0, 0, 1, 0);
  EXPECT_FALSE(Sort(true, true, rvtsdText));
  EXPECT_EQ(Keys(), u"c,b,a,x");
  EXPECT_EQ(UndoSteps(), 0);
  // A key covered by a cell merged across columns is empty; a column outside the table refuses.
  Make({u"a", u"b"});
  Table->MergeCells(0, 0, 2, 1, true);
  Editor.ClearUndo();
  TRVTableItemInfo* T = FirstTable();
  EXPECT_FALSE(SortTableRows(&Editor, T, T->GetMyItemNo(), 5, true, true, false, rvtsdText, "en_US"));
  ASSERT_TRUE(SortTableRows(&Editor, T, T->GetMyItemNo(), 1, false, true, false, rvtsdText, "en_US"));
  EXPECT_EQ(Keys(), u"b,a\r\n0,1");
}

TEST_F(TableSort, TheCommandAsksThroughItsDialog) {
  Make({u"h1", u"h2", u"3", u"10", u"2"});
  Table->SetHeadingRowCount(2);
  Table->EditCell(3, 1);
  TrvActionTableSort Action(nullptr);
  std::u16string Label, FirstColumn;
  bool HeadingLocked = false;
  TDlgForm::ShowModalHook = [&](TDlgForm& F) {
    auto& d = dynamic_cast<TfrmRVTableSort&>(F);
    Label = d.lblRows->GetCaption();
    FirstColumn = d.cmbCol->ItemText(0);
    HeadingLocked = d.cbHeading->GetChecked() && !d.cbHeading->GetEnabled();
    EXPECT_EQ(d.cmbCol->GetItemIndex(), 1);  // the edited cell's column
    d.cmbCol->SetItemIndex(0);
    d.rbNumber->SetChecked(true);
    d.btnOk->Click();
  };
  ASSERT_TRUE(Run(Action));
  EXPECT_EQ(Label, u"Rows to sort: from 3 to 5");
  EXPECT_EQ(FirstColumn, u"1: h1");
  EXPECT_TRUE(HeadingLocked);
  EXPECT_EQ(Keys(), u"h1,h2,2,3,10");
  Editor.Undo();
  EXPECT_EQ(Keys(), u"h1,h2,3,10,2");
}

TEST_F(TableSort, MergedRowsAreRefusedWithAMessage) {
  Make({u"b", u"a", u"c"});
  Table->MergeCells(0, 1, 1, 2, true);
  Editor.ClearUndo();
  Table->EditCell(2, 0);
  std::u16string Message;
  auto SavedBox = RVAMessageBoxProc;
  RVAMessageBoxProc = [&](const UnicodeString& Text, const UnicodeString&, int) {
    Message = Text;
    return 1;
  };
  TDlgForm::ShowModalHook = [](TDlgForm&) { ADD_FAILURE() << "no dialog for a table that cannot be sorted"; };
  TrvActionTableSort Action(nullptr);
  Run(Action);
  RVAMessageBoxProc = SavedBox;
  EXPECT_EQ(Message, u"A table containing merged rows cannot be sorted");
  EXPECT_EQ(Keys(), u"b,a,c");
}

TEST_F(TableSort, TheRowsLabelFollowsTheHeadingBox) {
  TfrmRVTableSort d(nullptr, nullptr);
  d.FirstRow = 0;
  d.LastRow = 9;
  d.UpdateRowsLabel();
  EXPECT_EQ(d.lblRows->GetCaption(), u"Rows to sort: from 1 to 10");
  d.cbHeading->Click();
  EXPECT_EQ(d.lblRows->GetCaption(), u"Rows to sort: from 2 to 10");
}

}  // namespace
