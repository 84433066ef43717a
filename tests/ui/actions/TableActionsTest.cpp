// The commands on the table at the caret: rows, columns, merging and splitting cells, splitting,
// deleting and converting the table, the cell formatting commands, and the interface kinds that
// switch them off. Every command that changes the document is one undo step.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../../support/TableActionsTestUtil.h"
#include "engine/tables/RVTableCellEditor.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVATableActions.h"
#include "ui/actions/dialogs/RVIntegerDlg.h"
#include "ui/actions/dialogs/RVListDlg.h"
#include "ui/actions/dialogs/RVSplitDlg.h"

namespace {

// Each test starts with a fresh 3 by 3 table in the editor, and Table points to it. Tests that
// delete the table fetch it again with FirstTable() after an undo instead of trusting this
// pointer.
struct TableActions : TableEditorFixture {
  TRVTableItemInfo* Table = nullptr;
  void SetUp() override {
    TableEditorFixture::SetUp();
    // AddTable puts a paragraph "before" in front of the table and "after" behind it, so the table
    // is item 1 of the document, and it fills each cell with its own "row,column" as text.
    Table = AddTable(3, 3);
  }
  // The caret in a cell, or a block of cells selected.
  void EditAt(int Row, int Col) { Table->EditCell(Row, Col); }
  // RowOffs and ColOffs are distances from the first cell, not counts: (0, 1, 2, 0) selects the
  // three cells of column 1, and offsets of 0, 0 select one cell.
  void SelectBlock(int Row, int Col, int RowOffs, int ColOffs) { Table->Select(Row, Col, RowOffs, ColOffs); }
};

// The untouched 3 by 3 table as Grid() spells it: "|" between cells and "/" between rows. An empty
// cell adds no characters, so a new row of three cells reads "||" between two slashes.
const char16_t* const Original = u"0,0|0,1|0,2/1,0|1,1|1,2/2,0|2,1|2,2";

// All cases run on the same table, so the undo at the end of a pass is both a check and the setup
// for the next one.
TEST_F(TableActions, RowAndColumnCommandsAreOneUndoStepEach) {
  struct Case {
    // A factory gives every pass a new action, so nothing one command remembers can leak into the
    // next case.
    std::function<std::unique_ptr<TrvAction>()> Make;
    // The grid expected when the command runs from cell (1,1). A column inserted to the left, for
    // example, turns the first row "0,0|0,1|0,2" into "0,0||0,1|0,2".
    const char16_t* After;
  } cases[] = {
      {[] { return std::make_unique<TrvActionTableInsertRowsAbove>(nullptr); },
       u"0,0|0,1|0,2/||/1,0|1,1|1,2/2,0|2,1|2,2"},
      {[] { return std::make_unique<TrvActionTableInsertRowsBelow>(nullptr); },
       u"0,0|0,1|0,2/1,0|1,1|1,2/||/2,0|2,1|2,2"},
      {[] { return std::make_unique<TrvActionTableInsertColLeft>(nullptr); },
       u"0,0||0,1|0,2/1,0||1,1|1,2/2,0||2,1|2,2"},
      {[] { return std::make_unique<TrvActionTableInsertColRight>(nullptr); },
       u"0,0|0,1||0,2/1,0|1,1||1,2/2,0|2,1||2,2"},
      {[] { return std::make_unique<TrvActionTableDeleteRows>(nullptr); }, u"0,0|0,1|0,2/2,0|2,1|2,2"},
      {[] { return std::make_unique<TrvActionTableDeleteCols>(nullptr); }, u"0,0|0,2/1,0|1,2/2,0|2,2"},
  };
  for (const Case& c : cases) {
    auto Action = c.Make();
    // Counted before the caret enters the cell, so a step recorded by entering it would also break
    // the expected difference of one.
    const int Steps = UndoSteps();
    EditAt(1, 1);
    ASSERT_TRUE(Run(*Action)) << UnicodeToUtf8(Action->ClassName());
    EXPECT_EQ(Grid(Table), c.After) << UnicodeToUtf8(Action->ClassName());
    EXPECT_EQ(UndoSteps(), Steps + 1) << UnicodeToUtf8(Action->ClassName());
    EXPECT_TRUE(Editor.GetModified());
    Editor.Undo();
    EXPECT_EQ(Grid(Table), Original) << UnicodeToUtf8(Action->ClassName());
    Editor.ClearUndo();
  }
}

TEST_F(TableActions, TheCaretStaysInItsCellSoTheCommandsStayOn) {
  struct Case {
    std::function<std::unique_ptr<TrvAction>()> Make;
    // Inserting above or to the left pushes the edited cell one place on, from row 1 to row 2 or
    // from column 1 to column 2. Inserting below or to the right leaves its position alone.
    int Row, Col;  // where the caret's cell is afterwards
  } cases[] = {
      {[] { return std::make_unique<TrvActionTableInsertRowsAbove>(nullptr); }, 2, 1},
      {[] { return std::make_unique<TrvActionTableInsertRowsBelow>(nullptr); }, 1, 1},
      {[] { return std::make_unique<TrvActionTableInsertColLeft>(nullptr); }, 1, 2},
      {[] { return std::make_unique<TrvActionTableInsertColRight>(nullptr); }, 1, 1},
      // The row (column) is gone: the cell that took its place.
      {[] { return std::make_unique<TrvActionTableDeleteRows>(nullptr); }, 1, 1},
      {[] { return std::make_unique<TrvActionTableDeleteCols>(nullptr); }, 1, 1},
  };
  // One row command and one column command stay alive through all cases, to show that existing
  // actions, not just newly made ones, find the caret's cell after the table changed.
  TrvActionTableInsertRowsAbove Above(nullptr);
  TrvActionTableInsertColRight Right(nullptr);
  for (const Case& c : cases) {
    auto Action = c.Make();
    const std::string Name = UnicodeToUtf8(Action->ClassName());
    EditAt(1, 1);
    ASSERT_TRUE(Run(*Action)) << Name;
    // Starting at -1, which is no valid position, keeps leftover values from passing as an answer
    // if no cell is being edited.
    int Row = -1, Col = -1;
    EXPECT_NE(Table->GetEditedCell(Row, Col), nullptr) << Name;
    EXPECT_EQ(Row, c.Row) << Name;
    EXPECT_EQ(Col, c.Col) << Name;
    // The same command and the others on rows and columns are on at once.
    EXPECT_TRUE(Enabled(*Action)) << Name;
    EXPECT_TRUE(Enabled(Above)) << Name;
    EXPECT_TRUE(Enabled(Right)) << Name;
    Editor.Undo();
    EXPECT_EQ(Grid(Table), Original) << Name;
    Editor.ClearUndo();
  }
}

// A table that fills the text width must give up cell width to make room for the new column, while
// a narrow one just grows. Either way the table may not end up wider than the text.
TEST_F(TableActions, InsertedColumnsKeepATableThatFitsInsideTheTextWidth) {
  const int Room = Editor.GetRVData()->TextWidth;
  struct Case {
    std::function<std::unique_ptr<TrvAction>()> Make;
    int CellWidth;  // each cell's fixed width; 0: the widths that fill the text width
    bool Narrowed;
  } cases[] = {
      {[] { return std::make_unique<TrvActionTableInsertColRight>(nullptr); }, 0, true},
      {[] { return std::make_unique<TrvActionTableInsertColLeft>(nullptr); }, 0, true},
      // A narrow table has room for one more column as wide as the others.
      {[] { return std::make_unique<TrvActionTableInsertColRight>(nullptr); }, 60, false},
  };
  for (const Case& c : cases) {
    auto Action = c.Make();
    const std::string Name = UnicodeToUtf8(Action->ClassName()) + " " + std::to_string(c.CellWidth);
    // The table as Insert Table makes it at the full width: fixed widths that fill the room.
    const int Fixed = c.CellWidth > 0 ? c.CellWidth : (Room - 40) / 3;
    // Leaves 40 of the room for what the table adds around its cells. With a room of 600, each
    // cell gets 186, the three together 558, and the asserts below require the whole table to be
    // over 560 and at most 600 wide.
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col) Table->GetCells(r, col)->SetBestWidth(Fixed);
    // The table width is read right after this, so the new cell widths have to be laid out first.
    Editor.Format();
    const int Before = Table->GetTableWidth();
    ASSERT_LE(Before, Room) << Name;
    // Guards the premise of the narrowing cases: if the table did not nearly fill the room, a new
    // column might fit without any narrowing and the checks below would mean nothing.
    if (c.CellWidth == 0) {
      ASSERT_GT(Before, Room - 40) << Name;
    }
    EditAt(1, 1);
    ASSERT_TRUE(Run(*Action)) << Name;
    ASSERT_EQ(Table->ColCount(), 4) << Name;
    EXPECT_LE(Table->GetTableWidth(), Room) << Name;
    if (c.Narrowed) {
      // Narrowing must use the room rather than shrink the table: four columns may come out at
      // most 8 narrower than three did, and the old cells must have given up some of their width.
      EXPECT_GE(Table->GetTableWidth(), Before - 8) << Name;
      EXPECT_LT(Table->GetCells(0, 0)->GetBestWidth(), Fixed) << Name;
    } else {
      // Three cells of 60 leave space for a fourth, so the table grows and the old cells keep
      // their width.
      EXPECT_GT(Table->GetTableWidth(), Before) << Name;
      EXPECT_EQ(Table->GetCells(0, 0)->GetBestWidth(), Fixed) << Name;
    }
    // One undo takes the column and the narrowing back.
    Editor.Undo();
    EXPECT_EQ(Grid(Table), Original) << Name;
    // Grid() shows texts and not sizes, so the restored width has to be checked separately.
    EXPECT_EQ(Table->GetCells(0, 0)->GetBestWidth(), Fixed) << Name;
    EXPECT_EQ(Table->GetTableWidth(), Before) << Name;
    Editor.ClearUndo();
  }
}

TEST_F(TableActions, InsertRowsBelowAsksForACountOnlyAtTheLastRow) {
  TrvActionTableInsertRowsBelow Below(nullptr);
  Below.SetAllowMultiple(true);
  int Asked = 0;
  // The hook runs in place of the modal loop and answers the dialog. It counts in a local variable
  // of this test, so it must not outlive it.
  TDlgForm::ShowModalHook = [&](TDlgForm& F) {
    auto& d = dynamic_cast<TfrmRVInteger&>(F);
    ++Asked;
    EXPECT_EQ(d.GetCaption(), u"Add Rows");
    d.SetValue(3);
    d.btnOk->Click();
  };
  // Row 1 of three is not the last, so a single row is added without a question and the table has
  // four.
  EditAt(1, 0);
  ASSERT_TRUE(Run(Below));
  EXPECT_EQ(Asked, 0);
  EXPECT_EQ(Table->RowCount(), 4);
  // Row 3 is now the last of four. The dialog answers 3, which makes seven rows.
  EditAt(3, 2);
  ASSERT_TRUE(Run(Below));
  EXPECT_EQ(Asked, 1);
  EXPECT_EQ(Table->RowCount(), 7);
  // Cancel adds nothing.
  TDlgForm::ShowModalHook = [](TDlgForm& F) { F.SetModalResult(mrCancel); };
  // Again the last row, 6 of seven, so the dialog does come up and the unchanged count is due to
  // the cancel.
  EditAt(6, 0);
  Run(Below);
  EXPECT_EQ(Table->RowCount(), 7);
}

TEST_F(TableActions, WithoutACellTheCommandsAreDisabled) {
  // The caret in the paragraph before the table.
  Editor.SetSelectionBounds(0, 1, 0, 1);
  // One command that needs a cell and one that needs just the table, to tell the two kinds apart
  // in the second half.
  TrvActionTableInsertRowsAbove Above(nullptr);
  TrvActionTableDeleteTable Delete(nullptr);
  EXPECT_FALSE(Enabled(Above));
  EXPECT_FALSE(Enabled(Delete));
  // A caret on the table itself (no cell) enables the commands that need no cell only.
  Editor.SetSelectionBounds(1, 1, 1, 1);
  EXPECT_FALSE(Enabled(Above));
  EXPECT_TRUE(Enabled(Delete));
}

TEST_F(TableActions, DeletingEveryRowDeletesTheTableInOneStep) {
  // A block one column wide still touches all three rows, and deleting rows goes by the rows
  // touched. A table without rows cannot remain, so the whole item goes.
  SelectBlock(0, 1, 2, 0);
  TrvActionTableDeleteRows Action(nullptr);
  ASSERT_TRUE(Run(Action));
  EXPECT_EQ(TableCount(), 0);
  Editor.Undo();
  ASSERT_EQ(TableCount(), 1);
  EXPECT_EQ(Grid(FirstTable()), Original);
}

TEST_F(TableActions, DeletingRowsDropsRowsAndColumnsLeftWithoutACell) {
  // Cells (0,1) and (1,1) merged: deleting row 0 leaves the merged cell's second row alone.
  Table->MergeCells(0, 0, 2, 1, true);
  // Drops whatever the merge recorded, so that the single step counted at the end is the deletion
  // alone.
  Editor.ClearUndo();
  EditAt(2, 0);
  TrvActionTableDeleteRows Action(nullptr);
  ASSERT_TRUE(Run(Action));
  EXPECT_EQ(Table->RowCount(), 2);
  EXPECT_EQ(UndoSteps(), 1);
}

// Goes the full round: merge a 2 by 2 block, unmerge it through the dialog, then undo both
// commands one at a time.
TEST_F(TableActions, MergeAndSplitCells) {
  SelectBlock(0, 0, 1, 1);
  TrvActionTableMergeCells Merge(nullptr);
  ASSERT_TRUE(Run(Merge));
  EXPECT_EQ(Table->GetCells(0, 0)->GetColSpan(), 2);
  EXPECT_EQ(Table->GetCells(0, 0)->GetRowSpan(), 2);
  // Compares just the start, because the merged cell may carry the text of the other three cells
  // after its own.
  EXPECT_EQ(Grid(Table).substr(0, 3), u"0,0");
  EXPECT_EQ(UndoSteps(), 1);
  // The merged cell holds the caret: the commands on rows and columns stay on.
  TrvActionTableInsertRowsAbove Above(nullptr);
  TrvActionTableInsertColRight Right(nullptr);
  int Row = -1, Col = -1;
  EXPECT_NE(Table->GetEditedCell(Row, Col), nullptr);
  EXPECT_EQ(Row, 0);
  EXPECT_EQ(Col, 0);
  EXPECT_TRUE(Enabled(Above));
  EXPECT_TRUE(Enabled(Right));

  // Split back into the original cells through the dialog.
  TrvActionTableSplitCells Split(nullptr);
  // Set inside the hook and checked after the run, so a dialog that never opened fails the test
  // too.
  bool UnmergeOffered = false;
  TDlgForm::ShowModalHook = [&](TDlgForm& F) {
    auto& d = dynamic_cast<TfrmRVSplit&>(F);
    UnmergeOffered = d.rbUnmerge->GetEnabled() && d.cbUnmergeRows->GetChecked() && d.cbUnmergeCols->GetChecked();
    d.rbUnmerge->SetChecked(true);
    // Choosing to unmerge has to swap the two option panels, which the next two checks look at
    // before OK is pressed.
    d.rbUnmerge->Click();
    EXPECT_FALSE(d.panSplit->GetVisible());
    EXPECT_TRUE(d.panUnmerge->GetVisible());
    d.btnOk->Click();
  };
  // Offsets of 0, 0 select the merged cell as a whole, although it covers four positions.
  SelectBlock(0, 0, 0, 0);
  ASSERT_TRUE(Run(Split));
  EXPECT_TRUE(UnmergeOffered);
  // GetCells() gives null for a position covered by a merged cell, so a cell at (0,1) and (1,1)
  // proves that the cover is gone.
  EXPECT_EQ(Table->GetCells(0, 1) != nullptr, true);
  EXPECT_EQ(Table->GetCells(1, 1) != nullptr, true);

  // One undo takes the unmerge back, the next the merge.
  Editor.Undo();
  EXPECT_EQ(Table->GetCells(0, 0)->GetColSpan(), 2);
  Editor.Undo();
  EXPECT_EQ(Grid(Table), Original);
}

TEST_F(TableActions, SplitCellsIntoAGivenNumberIsOneStep) {
  EditAt(0, 0);
  TrvActionTableSplitCells Split(nullptr);
  TDlgForm::ShowModalHook = [&](TDlgForm& F) {
    auto& d = dynamic_cast<TfrmRVSplit&>(F);
    // No cell here is merged, so there is nothing to unmerge and that choice must be off.
    EXPECT_FALSE(d.rbUnmerge->GetEnabled());
    d.seColumns->SetValue(3);
    d.seRows->SetValue(1);
    d.btnOk->Click();
  };
  ASSERT_TRUE(Run(Split));
  // Cutting one cell into three adds two columns to the table: 3 + 2 = 5.
  EXPECT_EQ(Table->ColCount(), 5);
  EXPECT_EQ(UndoSteps(), 1);
  Editor.Undo();
  EXPECT_EQ(Grid(Table), Original);
  // Cancel changes nothing.
  TDlgForm::ShowModalHook = [](TDlgForm& F) { F.SetModalResult(mrCancel); };
  EditAt(0, 0);
  Run(Split);
  EXPECT_EQ(Grid(Table), Original);
}

TEST_F(TableActions, SplitTableMakesTwoTablesInOneStep) {
  TrvActionTableSplit Split(nullptr);
  // Two heading rows with the cut between them: each half must keep the one that falls to it,
  // hence the counts of 1 and 1 below.
  Table->SetHeadingRowCount(2);
  Editor.ClearUndo();
  EditAt(0, 1);
  // The cut goes above the caret's row, so in the first row it would leave an empty table on top.
  EXPECT_FALSE(Enabled(Split));  // the first row
  EditAt(1, 1);
  ASSERT_TRUE(Run(Split));
  ASSERT_EQ(TableCount(), 2);
  // The original item remains as the upper half, so the search for the lower one starts at the
  // item after it.
  TRVTableItemInfo* Second = FirstTable(Table->GetMyItemNo() + 1);
  EXPECT_EQ(Grid(FirstTable()), u"0,0|0,1|0,2");
  EXPECT_EQ(Grid(Second), u"1,0|1,1|1,2/2,0|2,1|2,2");
  EXPECT_EQ(FirstTable()->GetHeadingRowCount(), 1);
  EXPECT_EQ(Second->GetHeadingRowCount(), 1);
  EXPECT_EQ(UndoSteps(), 1);
  Editor.Undo();
  ASSERT_EQ(TableCount(), 1);
  EXPECT_EQ(Grid(FirstTable()), Original);
}

TEST_F(TableActions, SplitTableIsRefusedAcrossAMergedCell) {
  // Merges (0,0) with (1,0), a cell one column wide and two rows high. A cut above row 1 would go
  // through it, even though the caret is in another column; a cut above row 2 passes below it.
  Table->MergeCells(0, 0, 1, 2, true);
  TrvActionTableSplit Split(nullptr);
  EditAt(1, 1);
  EXPECT_FALSE(Enabled(Split));
  EditAt(2, 1);
  EXPECT_TRUE(Enabled(Split));
}

// The second table cannot go in: the first keeps all its rows and no undo step is left behind.
TEST_F(TableActions, SplitTableWhoseSecondHalfIsRefusedLeavesTheTableWhole) {
  int Queries = 0;
  // Permits the first change and refuses the second and all later ones, so the split is stopped
  // halfway, after it has been allowed to begin.
  Editor.OnChanging = [&](TCustomViroZereEdit*, bool& CanEdit) { CanEdit = ++Queries < 2; };
  TrvActionTableSplit Split(nullptr);
  EditAt(2, 0);
  // Run reports true even though the split is refused, so the outcome has to be read from the
  // document.
  ASSERT_TRUE(Run(Split));
  // Without a second query nothing would have been refused, and the checks below would not test
  // the way back.
  EXPECT_GE(Queries, 2);
  EXPECT_EQ(TableCount(), 1);
  EXPECT_EQ(Grid(FirstTable()), Original);
  EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(TableActions, TableToText) {
  // Replaces the fixture's table with one of 2 by 3. The old pointer is no longer usable after
  // this, so Table is set anew.
  Editor.Clear();
  Table = AddTable(2, 3);
  struct Case {
    // Index of the choice in the dialog's list: 0 puts each cell in its own paragraph, 1 separates
    // cells with tabs, 2 with "; ". With 1 and 2 a table row becomes one paragraph.
    int Delimiter;
    const char16_t* Text;
  } cases[] = {
      {2, u"before\r\n0,0; 0,1; 0,2\r\n1,0; 1,1; 1,2\r\nafter"},
      {0, u"before\r\n0,0\r\n0,1\r\n0,2\r\n1,0\r\n1,1\r\n1,2\r\nafter"},
      // A tab becomes the document's tab item, which plain text shows as blanks.
      {1, u"before\r\n0,0        0,1        0,2\r\n1,0        1,1        1,2\r\nafter"},
  };
  for (const Case& c : cases) {
    TDlgForm::ShowModalHook = [&](TDlgForm& F) {
      auto& d = dynamic_cast<TfrmRVList&>(F);
      EXPECT_EQ(d.Count(), 4);
      EXPECT_EQ(d.GetItemIndex(), 0);
      d.SetItemIndex(c.Delimiter);
      d.PressOk();
    };
    EditAt(0, 0);
    TrvActionTableToText Action(nullptr);
    ASSERT_TRUE(Run(Action));
    EXPECT_EQ(TableCount(), 0);
    EXPECT_EQ(GetRVDataPlainText(Editor.GetRVData(), false), c.Text) << c.Delimiter;
    Editor.Undo();
    ASSERT_EQ(TableCount(), 1);
    // The conversion removed the table, so the next case works with the one the undo put back.
    Table = FirstTable();
    EXPECT_EQ(Grid(Table), u"0,0|0,1|0,2/1,0|1,1|1,2");
  }
}

TEST_F(TableActions, SelectionCommandsSelectAndChangeNothing) {
  EditAt(1, 2);
  TrvActionTableSelectRows Rows(nullptr);
  ASSERT_TRUE(Run(Rows));
  EXPECT_TRUE(Table->IsCellSelected(1, 0));
  EXPECT_FALSE(Table->IsCellSelected(0, 0));
  EditAt(1, 2);
  TrvActionTableSelectCols Cols(nullptr);
  ASSERT_TRUE(Run(Cols));
  EXPECT_TRUE(Table->IsCellSelected(0, 2));
  EXPECT_FALSE(Table->IsCellSelected(0, 1));
  // Runs while a block of cells is selected and none is edited: selecting the whole table does not
  // need the caret in a cell.
  TrvActionTableSelectTable All(nullptr);
  ASSERT_TRUE(Run(All));
  EXPECT_TRUE(Table->IsCellSelected(0, 0) && Table->IsCellSelected(2, 2));
  TrvActionTableSelectCell Cell(nullptr);
  EXPECT_FALSE(Enabled(Cell));  // no cell is edited now
  EditAt(2, 1);
  ASSERT_TRUE(Run(Cell));
  EXPECT_TRUE(Table->IsCellSelected(2, 1));
  EXPECT_FALSE(Table->IsCellSelected(2, 0));
  EXPECT_FALSE(Editor.GetModified());
  EXPECT_EQ(UndoSteps(), 0);
}

// ---- cell formatting ----

TEST_F(TableActions, VerticalAlignmentIsCheckedOnlyWhenEveryCellHasIt) {
  // One cell of the three has the alignment already, which makes the selection mixed: the command
  // must show unchecked, and running it must set all three.
  Table->GetCells(0, 1)->SetVAlign(rvcTop);
  SelectBlock(0, 0, 0, 2);
  TrvActionTableCellVAlignTop Top(nullptr);
  ASSERT_TRUE(Enabled(Top));
  EXPECT_FALSE(Top.GetChecked());
  ASSERT_TRUE(Run(Top));
  for (int c = 0; c < 3; ++c) EXPECT_EQ(Table->GetCells(0, c)->GetVAlign(), rvcTop);
  EXPECT_EQ(Table->GetCells(1, 0)->GetVAlign(), rvcVDefault);
  EXPECT_EQ(UndoSteps(), 1);
  SelectBlock(0, 0, 0, 2);
  EXPECT_TRUE(Enabled(Top));
  EXPECT_TRUE(Top.GetChecked());
  Editor.Undo();
  // The undo gives each cell its own former value back, not one value for the block: (0,0) returns
  // to the default while (0,1) stays at the top.
  EXPECT_EQ(Table->GetCells(0, 0)->GetVAlign(), rvcVDefault);
  EXPECT_EQ(Table->GetCells(0, 1)->GetVAlign(), rvcTop);
}

// Turning horizontal text to vertical exchanges the best width and height, 0 meaning none is set.
// A width of 200 without a height becomes a height of 200 without a width. A negative width is a
// percentage and is dropped: -50 by 30 becomes 30 by 0.
TEST_F(TableActions, RotationSwapsTheCellSizes) {
  struct Case {
    int Width, Height;
    int Rotation;  // 90 or 270, applied after 90
    int NewWidth, NewHeight;
  } cases[] = {
      {200, 0, 90, 0, 200}, {-50, 30, 90, 30, 0},  // a percentage has no height to become
  };
  for (const Case& c : cases) {
    Table->GetCells(1, 1)->SetBestWidth(c.Width);
    Table->GetCells(1, 1)->SetBestHeight(c.Height);
    // Starts each case from horizontal text, since the sizes are exchanged on the change to
    // vertical and not between 90 and 270.
    Table->GetCells(1, 1)->SetRotation(rvrotNone);
    EditAt(1, 1);
    TrvActionTableCellRotation90 R90(nullptr);
    ASSERT_TRUE(Run(R90));
    EXPECT_EQ(Table->GetCells(1, 1)->GetBestWidth(), c.NewWidth);
    EXPECT_EQ(Table->GetCells(1, 1)->GetBestHeight(), c.NewHeight);
    EXPECT_EQ(Table->GetCells(1, 1)->GetCellRotation(), rvrot90);
    // On to 270: still vertical, the sizes stay.
    EditAt(1, 1);
    TrvActionTableCellRotation270 R270(nullptr);
    ASSERT_TRUE(Run(R270));
    EXPECT_EQ(Table->GetCells(1, 1)->GetBestWidth(), c.NewWidth);
    EXPECT_EQ(Table->GetCells(1, 1)->GetCellRotation(), rvrot270);
    // Two commands ran, so the first undo takes back the 270 and the second the 90 together with
    // its exchange of sizes.
    Editor.Undo();
    Editor.Undo();
    EXPECT_EQ(Table->GetCells(1, 1)->GetBestWidth(), c.Width);
    EXPECT_EQ(Table->GetCells(1, 1)->GetCellRotation(), rvrotNone);
  }
}

TEST_F(TableActions, ReverseLineOrderToggles) {
  TrvActionTableCellReverseLineOrder Reverse(nullptr);
  // Reads the option from the cell on each call, so the same helper serves after every run and
  // undo.
  auto Has = [&](int r, int c) { return Table->GetCells(r, c)->GetCellOptions().Contains(rvtcoReverseLineOrder); };
  // Mixed: added to all.
  Table->GetCells(0, 0)->SetCellOptions({rvtcoReverseLineOrder});
  SelectBlock(0, 0, 0, 1);
  ASSERT_TRUE(Run(Reverse));
  EXPECT_TRUE(Has(0, 0) && Has(0, 1));
  // All have it: removed from all.
  SelectBlock(0, 0, 0, 1);
  ASSERT_TRUE(Run(Reverse));
  EXPECT_FALSE(Has(0, 0) || Has(0, 1));
  // Each toggle is one step.
  Editor.Undo();
  EXPECT_TRUE(Has(0, 0) && Has(0, 1));
  Editor.Undo();
  // The second undo returns to the mixed state, with the option in (0,0) alone.
  EXPECT_TRUE(Has(0, 0) && !Has(0, 1));
}

TEST_F(TableActions, BorderSides) {
  TrvActionTableCellLeftBorder Left(nullptr);
  TrvActionTableCellNoBorders None(nullptr);
  TrvActionTableCellAllBorders All(nullptr);
  SelectBlock(0, 0, 1, 0);
  // No cell borders at all: the side commands are off, No Borders is not.
  Table->FCellBorderWidth = 0;
  EXPECT_FALSE(Enabled(Left));
  EXPECT_FALSE(Left.GetChecked());
  EXPECT_TRUE(Enabled(None));
  Table->FCellBorderWidth = 1;
  ASSERT_TRUE(Enabled(Left));
  // Cells start with all sides visible, so the command shows checked and running it hides the left
  // side.
  EXPECT_TRUE(Left.GetChecked());
  ASSERT_TRUE(Run(Left));
  EXPECT_FALSE(Table->GetCells(0, 0)->GetVisibleBorders()->Left);
  EXPECT_FALSE(Table->GetCells(1, 0)->GetVisibleBorders()->Left);
  // The other sides of a selected cell and the cell below the block must be untouched.
  EXPECT_TRUE(Table->GetCells(1, 0)->GetVisibleBorders()->Top);
  EXPECT_TRUE(Table->GetCells(2, 0)->GetVisibleBorders()->Left);
  SelectBlock(0, 0, 1, 0);
  EXPECT_TRUE(Enabled(All));
  EXPECT_FALSE(All.GetChecked());
  ASSERT_TRUE(Run(All));
  EXPECT_TRUE(Table->GetCells(0, 0)->GetVisibleBorders()->IsAllEqual(true));
  SelectBlock(0, 0, 1, 0);
  ASSERT_TRUE(Run(None));
  EXPECT_FALSE(None.GetChecked());
  EXPECT_TRUE(Table->GetCells(1, 0)->GetVisibleBorders()->IsAllEqual(false));
  // One step each for the left side, all sides and no sides.
  EXPECT_EQ(UndoSteps(), 3);
}

TEST_F(TableActions, InterfaceKindsSwitchCommandsOff) {
  TRVAControlPanel* Panel = GetRVAControlPanel(nullptr);
  // The panel is shared beyond this test, so its interface kind is put back at the end. The loop
  // uses EXPECT and not ASSERT for this reason: a failed ASSERT would leave the function before
  // the value is restored.
  const TRVAUserInterface Saved = Panel->UserInterface;
  // With the caret in a cell all four commands could run, so the interface kind alone decides.
  EditAt(0, 0);
  TrvActionTableInsertRowsAbove Rows(nullptr);
  TrvActionTableCellRotation90 R90(nullptr);
  TrvActionTableCellRotation180 R180(nullptr);
  TrvActionTableGrid GridLines(nullptr);
  struct Case {
    TRVAUserInterface UI;
    bool Rows, R90, R180, GridLines;
  } cases[] = {
      {rvauiFull, true, true, true, true},
      {rvauiHTML, true, false, false, true},
      {rvauiRTF, true, true, false, true},
      {rvauiText, false, false, false, false},
  };
  for (const Case& c : cases) {
    Panel->UserInterface = c.UI;
    EXPECT_EQ(Enabled(Rows), c.Rows) << c.UI;
    EXPECT_EQ(Enabled(R90), c.R90) << c.UI;
    EXPECT_EQ(Enabled(R180), c.R180) << c.UI;
    EXPECT_EQ(Enabled(GridLines), c.GridLines) << c.UI;
  }
  Panel->UserInterface = Saved;
}

TEST_F(TableActions, GridLinesToggleTheEditorOption) {
  TrvActionTableGrid GridLines(nullptr);
  // Compared with the value found here, so the test holds whichever way the option is set at
  // first.
  const bool Before = Editor.GetOptions().Contains(rvoShowGridLines);
  ASSERT_TRUE(Run(GridLines));
  EXPECT_NE(Editor.GetOptions().Contains(rvoShowGridLines), Before);
  EXPECT_TRUE(Enabled(GridLines));
  // The check mark follows the editor's option, so it must show the new state after the toggle.
  EXPECT_EQ(GridLines.GetChecked(), !Before);
}

}  // namespace
