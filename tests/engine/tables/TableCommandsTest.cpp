// The table's structure commands and property setters in an editor: each command is one undo
// step that keeps the merged-cell invariants, undo gives the table back, redo makes the change
// again; setters record undo inside an editor and store directly outside one.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "engine/tables/RVTableUndo.h"
#include "engine/tables/TableEditTestUtil.h"
#include "platform/graphics/Graphics.h"

TEST(TableCommands, Merging2x2WithTextIsOneStepAndUndoRestoresEachCellsParagraphs) {
  TTableInEditor E(3, 3);
  const std::string Before = E.State();
  const int Steps = E.UndoSteps();
  // The arguments are row, column, column span, row span, in that order. The texts of the merged
  // cells are joined row by row, which is why d follows b below.
  E.Table->MergeCells(0, 0, 2, 2, true);
  ASSERT_TRUE(CheckTableInvariants(*E.Table));
  EXPECT_EQ(Steps + 1, E.UndoSteps());
  EXPECT_EQ(u"a/p2/b/p2/d/p2/e/p2", CellText(E.Table->GetCells(0, 0)));
  E.Editor->Undo();
  ASSERT_TRUE(CheckTableInvariants(*E.Table));
  EXPECT_EQ(Before, E.State());
  for (auto [r, c, Text] : {std::tuple{0, 0, u"a/p2"}, {0, 1, u"b/p2"}, {1, 0, u"d/p2"}, {1, 1, u"e/p2"}})
    EXPECT_EQ(Text, CellText(E.Table->GetCells(r, c)));
}

// Each case prepares a table (without undo), runs one command, and checks the invariants, that
// one undo step was recorded, that undo restores the table and redo the changed one.
TEST(TableCommands, EachCommandIsOneStepThatKeepsTheInvariants) {
  // Prepare may be null. UndoSteps is the number of steps that Act is expected to record, and the
  // same number of undo and redo calls is made afterwards.
  struct TCase {
    const char* Name;
    int Rows, Cols;
    std::function<void(TRVTableItemInfo&)> Prepare, Act;
    int UndoSteps = 1;
  };
  // Merging through the row collection bypasses the table's own command, so the preparation leaves
  // nothing on the undo list. The order is column span before row span here too.
  const auto MergeRaw = [](TRVTableItemInfo& t, int r, int c, int cs, int rs) {
    t.GetRows()->MergeCells(r, c, cs, rs, true, false);
  };
  const TCase Cases[] = {
      {"insert rows copying the last", 2, 2, nullptr, [](TRVTableItemInfo& t) { t.InsertRows(2, 1, 1, false); }},
      {"insert columns through a merged cell", 3, 3, [&](TRVTableItemInfo& t) { MergeRaw(t, 0, 0, 3, 1); },
       [](TRVTableItemInfo& t) { t.InsertCols(1, 2, 0, true); }},
      {"split a merged cell", 3, 3, [&](TRVTableItemInfo& t) { MergeRaw(t, 0, 0, 2, 2); },
       [](TRVTableItemInfo& t) {
         // The last two arguments of Select are offsets from the first cell, not counts, so 0, 0
         // selects just the one cell, here the merged one.
         t.Select(0, 0, 0, 0);
         t.SplitSelectedCellsVertically(3);
       }},
      {"unmerge a merged cell", 3, 3, [&](TRVTableItemInfo& t) { MergeRaw(t, 1, 1, 2, 2); },
       [](TRVTableItemInfo& t) { t.UnmergeCells(1, 1, 2, 2, true, true); }},
      {"delete rows crossed by merged cells", 4, 3,
       [&](TRVTableItemInfo& t) {
         // Deleting rows 1 and 2 meets both hard cases: the first merged cell covers rows 0 to 2
         // and loses its lower part, while the second starts in deleted row 2 and reaches into row
         // 3, which stays.
         MergeRaw(t, 0, 0, 1, 3);
         MergeRaw(t, 2, 1, 2, 2);
       },
       [](TRVTableItemInfo& t) { t.DeleteRows(1, 2, true, false); }},
      {"delete columns crossed by merged cells", 3, 4,
       [&](TRVTableItemInfo& t) {
         // The same two cases for columns 1 and 2: one merged cell begins before the deleted
         // range, the other begins inside it and continues into column 3.
         MergeRaw(t, 0, 0, 3, 1);
         MergeRaw(t, 1, 2, 2, 2);
       },
       [](TRVTableItemInfo& t) { t.DeleteCols(1, 2, true, false); }},
      {"delete empty rows", 4, 2, [&](TRVTableItemInfo& t) { MergeRaw(t, 0, 0, 2, 3); },
       [](TRVTableItemInfo& t) { t.DeleteEmptyRows(); }, 2},
      {"delete selected rows", 3, 2, nullptr,
       [](TRVTableItemInfo& t) {
         t.Select(1, 0, 1, 0);
         t.DeleteSelectedRows();
       }},
      {"clear the selected cells", 2, 3, [&](TRVTableItemInfo& t) { MergeRaw(t, 0, 1, 2, 2); },
       [](TRVTableItemInfo& t) {
         // The selection covers columns 0 and 1, while the merged cell it touches also reaches
         // column 2.
         t.Select(0, 0, 1, 1);
         t.DeletePartiallySelected();
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTableInEditor E(Case.Rows, Case.Cols);
    if (Case.Prepare) Case.Prepare(*E.Table);
    ASSERT_TRUE(CheckTableInvariants(*E.Table));
    // Taken after the preparation, because undo can only return to the prepared table and not to
    // the plain grid.
    const std::string Before = E.State();
    const int Steps = E.UndoSteps();
    Case.Act(*E.Table);
    ASSERT_TRUE(CheckTableInvariants(*E.Table));
    const std::string After = E.State();
    // Without a visible change the comparisons after undo and redo would pass for a command that
    // does nothing.
    ASSERT_NE(Before, After);
    // One step each (deleting empty rows: one per row).
    ASSERT_EQ(Steps + Case.UndoSteps, E.UndoSteps());
    // Deleting empty rows needs two calls: a cell spanning rows 0 to 2 over both columns leaves
    // rows 1 and 2 without cells of their own, and each removed row is a step.
    for (int i = 0; i < Case.UndoSteps; ++i) E.Editor->Undo();
    ASSERT_TRUE(CheckTableInvariants(*E.Table));
    EXPECT_EQ(Before, E.State());
    for (int i = 0; i < Case.UndoSteps; ++i) E.Editor->Redo();
    ASSERT_TRUE(CheckTableInvariants(*E.Table));
    EXPECT_EQ(After, E.State());
  }
}

TEST(TableCommands, DeleteEmptyColsLeavesEachMergedCellOneColumnWide) {
  TTableInEditor E(3, 3);
  // In each row the cell at column 0 now covers column 1 as well, so column 1 holds no cell of its
  // own. Removing it takes the grid from 3 columns to 2 and each span from 2 to 1.
  for (int r = 0; r < 3; ++r) E.Table->GetRows()->MergeCells(r, 0, 2, 1, true, false);
  E.Table->DeleteEmptyCols();
  ASSERT_TRUE(CheckTableInvariants(*E.Table));
  ASSERT_EQ(2, E.Table->ColCount());
  for (int r = 0; r < 3; ++r) EXPECT_EQ(1, E.Table->GetCells(r, 0)->FColSpan);
  // Every column holding a cell of its own: nothing to delete, nothing recorded.
  const std::string Before = E.State();
  const int Steps = E.UndoSteps();
  E.Table->DeleteEmptyCols();
  EXPECT_EQ(Before, E.State());
  EXPECT_EQ(Steps, E.UndoSteps());
}

TEST(TableCommands, BadIndexesRaiseAndDeletingTheWholeGridIsRefused) {
  TTableInEditor E(3, 2);
  const std::string Before = E.State();
  const int Steps = E.UndoSteps();
  // The grid has 3 rows and 2 columns. The four calls fail on a negative position, on column 2 as
  // the one to copy from, on a count of 4 rows, and on a start after the last column.
  EXPECT_THROW(E.Table->InsertRows(-1, 1, 0, false), EViroZereError);
  EXPECT_THROW(E.Table->InsertCols(0, 1, 2, false), EViroZereError);
  EXPECT_THROW(E.Table->DeleteRows(0, 4, false, false), EViroZereError);
  EXPECT_THROW(E.Table->DeleteCols(2, 1, false, false), EViroZereError);
  // All rows (or columns) at once would leave an item without a grid.
  E.Table->DeleteRows(0, 3, false, false);
  E.Table->DeleteCols(0, 2, false, false);
  EXPECT_EQ(Before, E.State());
  EXPECT_EQ(Steps, E.UndoSteps());
  EXPECT_EQ(3, E.Table->RowCount());
  // Commands next to a selection do nothing without one.
  E.Table->InsertRowsBelow(1);
  E.Table->DeleteSelectedCols();
  E.Table->MergeSelectedCells(true);
  EXPECT_EQ(Before, E.State());
  EXPECT_FALSE(E.Table->CanMergeSelectedCells(true));
}

TEST(TableCommands, InsertingAndSplittingLeaveTheNewCellsSelected) {
  TTableInEditor E(2, 2);
  // Selects the cell at row 0, column 1. The two new columns land at 2 and 3, and the selection
  // left behind covers them over both rows, though only one row was selected before.
  E.Table->Select(0, 1, 0, 0);
  E.Table->InsertColsRight(2);
  int Top, Left, ColSpan, RowSpan;
  ASSERT_TRUE(E.Table->GetNormalizedSelectionBounds(false, Top, Left, ColSpan, RowSpan));
  EXPECT_EQ((std::tuple{0, 2, 2, 2}), (std::tuple{Top, Left, ColSpan, RowSpan}));

  TTableInEditor S(2, 2);
  // All four cells are selected, and each is split in three, so 2 columns become 6 and the
  // selection grows with them.
  S.Table->Select(0, 0, 1, 1);
  S.Table->SplitSelectedCellsVertically(3);
  ASSERT_TRUE(CheckTableInvariants(*S.Table));
  EXPECT_EQ(6, S.Table->ColCount());
  ASSERT_TRUE(S.Table->GetNormalizedSelectionBounds(false, Top, Left, ColSpan, RowSpan));
  EXPECT_EQ((std::tuple{0, 0, 6, 2}), (std::tuple{Top, Left, ColSpan, RowSpan}));
}

// Random commands, each checked after it runs and after its undo; undoing all of them gives back
// the first table.
TEST(TableCommands, RandomCommandSequencesWithUndoKeepTheInvariants) {
  for (unsigned Seed = 1; Seed <= 10; ++Seed) {
    SCOPED_TRACE(Seed);
    // The trace names the seed of a failing run, and the same build repeats the same commands for
    // it.
    std::mt19937 Rnd(Seed);
    // Gives 0 to n - 1, and 0 when n is not positive, which also keeps the remainder from dividing
    // by zero.
    auto Pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(Rnd() % static_cast<unsigned>(n)); };
    TTableInEditor E(3 + Pick(3), 3 + Pick(3));
    const std::string Start = E.State();
    int Steps = 0;
    for (int i = 0; i < 30; ++i) {
      TRVTableItemInfo& t = *E.Table;
      const int Rows = t.RowCount(), Cols = t.ColCount();
      const int r = Pick(Rows), c = Pick(Cols);
      const int Before = E.UndoSteps();
      // The text of the table before this command, for the immediate undo below; Start serves the
      // undo of the whole run.
      const std::string State = E.State();
      switch (Pick(9)) {
        case 0:
          // Growth stops being requested at 8 rows, which keeps the tables small. The position may
          // equal Rows, meaning after the last row, but the row copied from must exist.
          if (Rows < 8) t.InsertRows(Pick(Rows + 1), 1 + Pick(2), Pick(Rows), false);
          break;
        case 1:
          if (Cols < 8) t.InsertCols(Pick(Cols + 1), 1 + Pick(2), Pick(Cols), false);
          break;
        case 2:
          // The count stays within the rows from r down, and one less when r is 0, so the whole
          // grid is never asked for. With 4 rows, r = 0 allows 1 to 3, and r = 1 also allows 1 to
          // 3.
          if (Rows > 1) t.DeleteRows(r, 1 + Pick(Rows - r - (r == 0 ? 1 : 0)), Pick(2) == 0, false);
          break;
        case 3:
          if (Cols > 1) t.DeleteCols(c, 1 + Pick(Cols - c - (c == 0 ? 1 : 0)), Pick(2) == 0, false);
          break;
        case 4: t.MergeCells(r, c, 1 + Pick(Cols - c), 1 + Pick(Rows - r), true); break;
        case 5: t.UnmergeCells(0, 0, Cols, Rows, Pick(2) == 0, true); break;
        case 6:
          t.Select(r, c, Pick(Rows - r), Pick(Cols - c));
          if (t.ColCount() < 8) t.SplitSelectedCellsVertically(2 + Pick(2));
          break;
        case 7:
          t.Select(r, c, Pick(Rows - r), Pick(Cols - c));
          if (t.RowCount() < 8) t.SplitSelectedCellsHorizontally(2 + Pick(2));
          break;
        case 8:
          // These two commands can record several steps together or none, so the bookkeeping below
          // works with the number made and not with one per round.
          t.DeleteEmptyRows();
          t.DeleteEmptyCols();
          break;
      }
      // Drops the selection made by the cases above or left by a split, so that it does not carry
      // over into the next command.
      t.Deselect();
      ASSERT_TRUE(CheckTableInvariants(t)) << "step " << i;
      const int Made = E.UndoSteps() - Before;
      // About a quarter of the single-step commands are undone at once and compared with the state
      // just before them. The continue skips the count, since such a step is no longer there to be
      // undone at the end.
      if (Made == 1 && Pick(4) == 0) {
        E.Editor->Undo();
        ASSERT_TRUE(CheckTableInvariants(t)) << "undo of step " << i;
        ASSERT_EQ(State, E.State()) << "undo of step " << i;
        continue;
      }
      Steps += Made;
    }
    for (int i = 0; i < Steps; ++i) {
      E.Editor->Undo();
      ASSERT_TRUE(CheckTableInvariants(*E.Table));
    }
    EXPECT_EQ(Start, E.State());
  }
}

// ---- property setters ----------------------------------------------------------------------------

TEST(TableSetters, InsideAnEditorATablePropertyIsOneUndoStep) {
  TTableInEditor E(2, 2);
  const int Steps = E.UndoSteps();
  E.Table->SetBorderVSpacing(7);
  EXPECT_EQ(7, E.Table->GetBorderVSpacing());
  ASSERT_EQ(Steps + 1, E.UndoSteps());
  // The record is examined and not just the effect: it holds the old value 2, and marks a change
  // of vertical spacing as affecting the size but not the width.
  TRVUndoInfos* Step = E.D().UndoList->LastStep();
  EXPECT_EQ(rvutTable, Step->UndoType);
  ASSERT_EQ(1, Step->Count());
  auto* Rec = dynamic_cast<TRVUndoModifyItemIntProperty*>(Step->Items(0));
  ASSERT_NE(nullptr, Rec);
  EXPECT_EQ(u"BorderVSpacing", Rec->PropertyName);
  EXPECT_EQ(2, Rec->Value);
  EXPECT_TRUE(Rec->AffectSize);
  EXPECT_FALSE(Rec->AffectWidth);
  // The setter must leave the inserted mark in place, and so must undo; the setters depend on it
  // to know that they are to record.
  EXPECT_TRUE(E.Table->FState.Contains(rvtsInserted));
  // The same value again records nothing.
  E.Table->SetBorderVSpacing(7);
  EXPECT_EQ(Steps + 1, E.UndoSteps());
  E.Editor->Undo();
  EXPECT_EQ(2, E.Table->GetBorderVSpacing());
  EXPECT_TRUE(E.Table->FState.Contains(rvtsInserted));
  E.Editor->Redo();
  EXPECT_EQ(7, E.Table->GetBorderVSpacing());
}

TEST(TableSetters, PaddingColourAndBandPropertiesGoThroughUndo) {
  TTableInEditor E(2, 2);
  const int Steps = E.UndoSteps();
  // One call sets two properties and records two steps, horizontal and vertical padding. With the
  // colour, the band size and the background style that makes 5.
  E.Table->SetCellPadding(4);
  EXPECT_EQ(4, E.Table->GetCellHPadding());
  EXPECT_EQ(4, E.Table->GetCellVPadding());
  E.Table->SetColor(rvtcOddRowsColor, static_cast<TColor>(0x00FF00));
  E.Table->SetRowBandSize(2);
  E.Table->SetBackgroundStyle(rvbsTiled);
  EXPECT_EQ(Steps + 5, E.UndoSteps());
  for (int i = 0; i < 5; ++i) E.Editor->Undo();
  EXPECT_EQ(1, E.Table->GetCellHPadding());
  EXPECT_EQ(1, E.Table->GetCellVPadding());
  EXPECT_EQ(clNone, E.Table->GetColor(rvtcOddRowsColor));
  EXPECT_EQ(1, E.Table->GetRowBandSize());
  EXPECT_EQ(rvbsColor, E.Table->GetBackgroundStyle());
}

TEST(TableSetters, OutsideAnEditorValuesAreStoredDirectly) {
  // A table in no document, and one inserted in a viewer's document.
  auto Loose = TRVTableItemInfo::CreateEx(2, 2, nullptr);
  Loose->SetBorderVSpacing(9);
  Loose->SetCellColor(static_cast<TColor>(255), 1, 1);
  Loose->SetRowKeepTogether(true, 1);
  EXPECT_EQ(9, Loose->GetBorderVSpacing());
  EXPECT_EQ(static_cast<TColor>(255), Loose->GetCells(1, 1)->GetCellColorProp());
  EXPECT_TRUE(Loose->GetRows()->GetRow(1)->FKeepTogether);

  TTableDoc V;
  TRVTableItemInfo* T = V.AddTable(2, 2);
  // The mark is set here as in an editor, so this half shows that being inserted is not enough to
  // take the undo path: in a viewer's document the values are still stored directly.
  T->Inserted(&V.Doc, V.Doc.ItemCount() - 1);
  ASSERT_TRUE(T->FState.Contains(rvtsInserted));
  T->SetCellHSpacing(5);
  T->SetCellBestWidth(40, 0, 1);
  T->SetColor(rvtcCellOverrideColor, static_cast<TColor>(7));
  EXPECT_EQ(5, T->GetCellHSpacing());
  EXPECT_EQ(40, T->GetCells(0, 1)->GetBestWidth());
  EXPECT_EQ(static_cast<TColor>(7), T->GetColor(rvtcCellOverrideColor));
  EXPECT_TRUE(T->FState.Contains(rvtsInserted));
}

TEST(TableSetters, CellAndRowSettersRecordUndoInsideAnEditor) {
  TTableInEditor E(2, 2);
  const std::string Before = E.State();
  const int Steps = E.UndoSteps();
  E.Table->SetCellColor(static_cast<TColor>(255), 1, 0);
  E.Table->SetCellBestHeight(30, 1, 0);
  // The sides come in the order left, top, right, bottom, followed by row and column. This hides
  // the left side of cell (0, 1), which the checks before and after undo read.
  E.Table->SetCellVisibleBorders(false, true, false, true, 0, 1);
  E.Table->SetRowVAlign(rvcBottom, 1);
  E.Table->SetRowPageBreakBefore(true, 1);
  E.Table->SetRowPageBreakBefore(true, 1);  // unchanged: no record
  E.Table->SetTableVisibleBorders(true, false, true, false);
  EXPECT_EQ(Steps + 6, E.UndoSteps());
  EXPECT_EQ(static_cast<TColor>(255), E.Table->GetCells(1, 0)->GetCellColorProp());
  EXPECT_FALSE(E.Table->GetCells(0, 1)->GetVisibleBorders()->Left);
  for (int i = 0; i < 6; ++i) E.Editor->Undo();
  EXPECT_EQ(Before, E.State());
  EXPECT_TRUE(E.Table->GetCells(0, 1)->GetVisibleBorders()->Left);
  EXPECT_TRUE(E.Table->GetVisibleBorders()->Top);
  EXPECT_EQ(rvcTop, E.Table->GetRows()->GetRow(1)->FVAlign);
  EXPECT_FALSE(E.Table->GetRows()->GetRow(1)->FPageBreakBefore);
}

TEST(TableSetters, CopyingPropertiesAndUnitsConversion) {
  TTableInEditor E(2, 2);
  auto Source = TRVTableItemInfo::CreateEx(1, 1, nullptr);
  Source->SetBorderWidth(3);
  Source->SetCellBorderWidth(2);
  Source->SetColor(rvtcHeadingRowColor, static_cast<TColor>(0x123456));
  Source->SetHeadingRowCount(1);
  const int Steps = E.UndoSteps();
  E.Table->AssignProperties(Source.get());
  EXPECT_EQ(3, E.Table->GetBorderWidth());
  EXPECT_EQ(static_cast<TColor>(0x123456), E.Table->GetColor(rvtcHeadingRowColor));
  // The number of steps depends on how many properties differ, so the test asks only for more than
  // before and then undoes back to the earlier count.
  EXPECT_GT(E.UndoSteps(), Steps);
  while (E.UndoSteps() > Steps) E.Editor->Undo();
  EXPECT_EQ(0, E.Table->GetBorderWidth());
  EXPECT_EQ(clNone, E.Table->GetColor(rvtcHeadingRowColor));

  // A percentage best width is no length: it survives a change of units.
  E.Table->FState.Exclude(rvtsInserted);
  E.Table->SetBestWidth(-50);
  E.Table->SetBorderWidth(4);
  E.Table->FState.Include(rvtsInserted);
  const int Before = E.UndoSteps();
  E.Table->ConvertToDifferentUnits(rvstuTwips, &E.Sheet, true);
  EXPECT_EQ(Before, E.UndoSteps());
  EXPECT_EQ(-50, E.Table->GetBestWidth());
  EXPECT_EQ(E.Sheet.GetAsDifferentUnits(4, rvstuTwips), E.Table->GetBorderWidth());
}

// The first text style of each cell, rows from the top.
static std::string FirstStyles(TRVTableItemInfo* T) {
  std::string s;
  for (int r = 0; r < T->RowCount(); ++r)
    for (int c = 0; c < T->ColCount(); ++c) s += std::to_string(T->GetCells(r, c)->GetItem(0)->StyleNo);
  return s;
}

TEST(TableCommands, ATextStyleAppliedToTheSelectedCellsIsOneStepAndRefusedCellsAreSkipped) {
  TTableInEditor E(2, 2);
  // Refuses the cell at row 1, column 0. The selection below covers rows 0 and 1 of column 0, so
  // one selected cell is changed and the other must keep style 0.
  E.Table->FOnCellEditing = [](TRVTableItemInfo*, int Row, int Col, bool, bool& Allow) {
    Allow = !(Row == 1 && Col == 0);
  };
  E.Table->Select(0, 0, 1, 0);
  const int Steps = E.UndoSteps();
  E.Table->ApplyStyleConversionToSubRVDatas(2, true, rvscTextStyle);
  EXPECT_EQ(Steps + 1, E.UndoSteps());
  EXPECT_EQ("2000", FirstStyles(E.Table));
  EXPECT_EQ(2, E.Table->GetCells(0, 0)->GetItem(1)->StyleNo) << "every paragraph of the cell";
  E.Editor->Undo();
  EXPECT_EQ("0000", FirstStyles(E.Table));
  E.Editor->Redo();
  EXPECT_EQ("2000", FirstStyles(E.Table));
  ASSERT_TRUE(CheckTableInvariants(*E.Table));
  // Without a cell selection nothing changes.
  E.Table->Deselect();
  E.Table->ApplyStyleConversionToSubRVDatas(1, true, rvscTextStyle);
  EXPECT_EQ("2000", FirstStyles(E.Table));
}

TEST(TableSetters, ACellsBackgroundPictureIsOneUndoStep) {
  TTableInEditor E(1, 2);
  auto Picture = std::make_unique<TBitmap>();
  Picture->SetSize(4, 4);
  const int Steps = E.UndoSteps();
  // The picture's size of 4 x 4 is what identifies it after redo, where the width is read back
  // from the cell.
  E.Table->SetCellBackgroundImage(Picture.get(), 0, 1);
  ASSERT_TRUE(E.Table->GetCells(0, 1)->HasBackgroundImage());
  EXPECT_EQ(Steps + 1, E.UndoSteps());
  E.Editor->Undo();
  EXPECT_FALSE(E.Table->GetCells(0, 1)->HasBackgroundImage());
  E.Editor->Redo();
  ASSERT_TRUE(E.Table->GetCells(0, 1)->HasBackgroundImage());
  EXPECT_EQ(4, E.Table->GetCells(0, 1)->GetBackgroundImage()->GetWidth());
  // Removing it is a step too; the same picture object again is none.
  E.Table->SetCellBackgroundImage(E.Table->GetCells(0, 1)->GetBackgroundImage(), 0, 1);
  E.Table->SetCellBackgroundImage(nullptr, 0, 1);
  EXPECT_FALSE(E.Table->GetCells(0, 1)->HasBackgroundImage());
  E.Editor->Undo();
  EXPECT_TRUE(E.Table->GetCells(0, 1)->HasBackgroundImage());
}

TEST(TableCommands, DeletingTheEditedRowReopensTheEditorBelowOrOnTheNewLastRow) {
  struct TCase {
    // Row is where editing must continue. Deleting row 1 while editing it gives 1, the row that
    // moved up; deleting last row 2 gives 1, the new last row. An edited row that survives is
    // followed: 2 becomes 1 when row 0 goes.
    int EditRow, DeleteRow, Count, Row;
  };
  for (const TCase& Case : {TCase{1, 1, 1, 1}, TCase{2, 2, 1, 1}, TCase{0, 1, 2, 0}, TCase{2, 0, 1, 1}}) {
    // Packs both rows into one number for the trace: 22 means editing row 2 and deleting row 2.
    SCOPED_TRACE(Case.EditRow * 10 + Case.DeleteRow);
    TTableInEditor E(3, 3);
    E.Editor->HandleNeeded();
    E.Table->EditCell(Case.EditRow, 1);
    ASSERT_NE(nullptr, E.Table->GetEditedCell());
    E.Table->DeleteRows(Case.DeleteRow, Case.Count, false, true);
    // Starts at -1, which is no valid cell, so the checks below can only pass on values written by
    // the call.
    int Row = -1, Col = -1;
    ASSERT_NE(nullptr, E.Table->GetEditedCell(Row, Col));
    EXPECT_EQ(Case.Row, Row);
    EXPECT_EQ(1, Col);
  }
}
