// Inserting a table: the dialog road (size, width modes, remembering), the size grid (sweeping,
// growing, cancelling), the column widths of an autosized table and the defaults in program
// units.
#include <gtest/gtest.h>

#include "../../support/TableActionsTestUtil.h"
#include "engine/layout/RVFormattedData.h"
#include "platform/ui/ActnList.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVAInsertTable.h"
#include "ui/actions/dialogs/RVInsTableDlg.h"

namespace {

struct InsertTableCommand : TableEditorFixture {
  void SetUp() override {
    TableEditorFixture::SetUp();
    Editor.AddNL(u"text", 0, 0);
    Editor.Format();
    Editor.SetSelectionBounds(0, 5, 0, 5);
    SetTextWidth(610);
  }
  // The formatted text width the new table's columns share.
  void SetTextWidth(int Width) { static_cast<TCustomRVFormattedData*>(Editor.GetRVData())->TextWidth = Width; }
  // Answers the insert dialog with a column and row count (and whatever Extra sets).
  void AnswerDialog(int Cols, int Rows, std::function<void(TfrmRVInsTable&)> Extra = nullptr) {
    TDlgForm::ShowModalHook = [=](TDlgForm& F) {
      auto& d = dynamic_cast<TfrmRVInsTable&>(F);
      d.seColumns->SetValue(Cols);
      d.seRows->SetValue(Rows);
      if (Extra) Extra(d);
      d.btnOk->Click();
    };
  }
};

TEST_F(InsertTableCommand, AnAutosizedTableSharesTheTextWidth) {
  TrvActionInsertTable Action(nullptr);
  Action.RowsVAlign = rvcMiddle;
  Action.RowsKeepTogether = true;
  AnswerDialog(4, 3);
  ASSERT_TRUE(Run(Action));
  TRVTableItemInfo* T = FirstTable();
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(T->RowCount(), 3);
  EXPECT_EQ(T->ColCount(), 4);
  // (600 - 3 * 2 - 2 * (1 + 2) - 2 * 4 * 1) div 4
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(T->GetCells(r, c)->GetBestWidth(), 145);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(T->GetRows()->GetRow(r)->FVAlign, rvcMiddle);
    EXPECT_TRUE(T->GetRows()->GetRow(r)->FKeepTogether);
  }
  EXPECT_EQ(T->GetBorderWidth(), 1);
  EXPECT_EQ(T->GetCellBorderStyle(), rvtbColor);
  // The caret goes into the first cell; one undo takes the table away (asked from the cell being
  // edited, it comes through the editor's window messages).
  EXPECT_NE(T->GetInplaceEdit(), nullptr);
  EXPECT_EQ(UndoSteps(), 1);
  Editor.Undo();
  ProcessMessages(100);
  EXPECT_EQ(TableCount(), 0);
}

TEST_F(InsertTableCommand, WidthModesOfTheDialog) {
  TrvActionInsertTable Action(nullptr);
  // A manual percentage: the widths are the layout's.
  AnswerDialog(2, 2, [](TfrmRVInsTable& d) {
    d.rbFitManual->Click();
    d.cmbWidthType->SetItemIndex(0);
    d.seWidth->SetValue(50);
  });
  ASSERT_TRUE(Run(Action));
  TRVTableItemInfo* T = FirstTable();
  EXPECT_EQ(T->GetBestWidth(), -50);
  EXPECT_EQ(T->GetCells(0, 0)->GetBestWidth(), 0);
  // Nothing was remembered: the next dialog offers the old size and width again.
  int Rows = 0, Cols = 0;
  TRVHTMLLength Width = 1;
  TDlgForm::ShowModalHook = [&](TDlgForm& F) {
    auto& d = dynamic_cast<TfrmRVInsTable&>(F);
    Rows = d.GetRows();
    Cols = d.GetColumns();
    Width = d.GetBestWidth();
    F.SetModalResult(mrCancel);
  };
  Run(Action);
  EXPECT_EQ(Rows, 2);
  EXPECT_EQ(Cols, 2);
  EXPECT_EQ(Width, 0);
  // Remembered: the next dialog starts from the choice.
  AnswerDialog(3, 7, [](TfrmRVInsTable& d) {
    d.rbFitWindow->Click();
    d.cbRemember->SetChecked(true);
  });
  Run(Action);
  EXPECT_EQ(Action.RowCount, 7);
  EXPECT_EQ(Action.ColCount, 3);
  EXPECT_EQ(Action.BestWidth, -100);
}

TEST_F(InsertTableCommand, TheDialogShowsWidths) {
  TfrmRVInsTable d(nullptr, nullptr);
  d.OptimalBestWidth = 600;
  d.SetBestWidth(-50);
  EXPECT_TRUE(d.rbFitManual->GetChecked());
  EXPECT_EQ(d.cmbWidthType->GetItemIndex(), 0);
  EXPECT_EQ(d.seWidth->AsInteger(), 50);
  EXPECT_EQ(d.GetBestWidth(), -50);
  // Switching to the unit offers the optimal width, back to percent 100.
  d.cmbWidthType->SetItemIndex(1);
  d.WidthTypeChanged();
  EXPECT_EQ(d.seWidth->AsInteger(), 600);
  EXPECT_EQ(d.GetBestWidth(), 600);
  d.cmbWidthType->SetItemIndex(0);
  d.WidthTypeChanged();
  EXPECT_EQ(d.seWidth->AsInteger(), 100);
  // A manual 100 percent reads as fitting the window.
  EXPECT_EQ(d.GetBestWidth(), -100);
  d.SetBestWidth(0);
  EXPECT_TRUE(d.rbFitContents->GetChecked());
  EXPECT_FALSE(d.seWidth->GetEnabled());
}

TEST_F(InsertTableCommand, DefaultsArriveInProgramUnits) {
  TRVAControlPanel* Panel = GetRVAControlPanel(nullptr);
  const TRVStyleUnits Saved = Panel->UnitsProgram;
  Panel->UnitsProgram = rvstuTwips;
  TrvActionInsertTable Action(nullptr);
  // Defaults written in twips (as the properties dialog's default box writes them): a cell
  // spacing of 30 twips is 2 pixels in the pixel sheet of the document.
  Action.CellHSpacing = 30;
  Action.CellVSpacing = 45;
  Action.BorderWidth = 15;
  AnswerDialog(2, 2);
  ASSERT_TRUE(Run(Action));
  Panel->UnitsProgram = Saved;
  TRVTableItemInfo* T = FirstTable();
  EXPECT_EQ(T->GetCellHSpacing(), 2);
  EXPECT_EQ(T->GetCellVSpacing(), 3);
  EXPECT_EQ(T->GetBorderWidth(), 1);
}

TEST_F(InsertTableCommand, TheSizeGridInsertsWhatItShows) {
  TrvActionInsertTable Action(nullptr);
  int Closed = 0;
  Action.OnCloseTableSizeDialog = [&](TObject*) { ++Closed; };
  Action.ShowTableSizeDialog(&Editor, nullptr);
  TfrmRVTableSize* d = Action.GetTableSizeDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetPanelCaption(), u"1 x 1");
  const TRect Cell = d->grid->GetCellRect(4, 2);
  d->GridMouseMove(Cell.Left + 3, Cell.Top + 3);
  EXPECT_EQ(d->GetPanelCaption(), u"3 x 5");
  // Leaving the grid to the left shows the cancel caption; coming back shows the size again.
  d->GridMouseMove(-5, 10);
  EXPECT_EQ(d->GetPanelCaption(), u"Cancel");
  d->GridMouseMove(Cell.Left + 3, Cell.Top + 3);
  EXPECT_EQ(d->GetPanelCaption(), u"3 x 5");
  d->GridMouseUp(Cell.Left + 3, Cell.Top + 3);
  RunEventLoopFor(50);
  EXPECT_EQ(Action.GetTableSizeDialog(), nullptr);
  EXPECT_EQ(Closed, 1);
  TRVTableItemInfo* T = FirstTable();
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(T->RowCount(), 3);
  EXPECT_EQ(T->ColCount(), 5);
}

TEST_F(InsertTableCommand, TheSizeGridGrowsAndCancels) {
  TrvActionInsertTable Action(nullptr);
  int Closed = 0;
  Action.OnCloseTableSizeDialog = [&](TObject*) { ++Closed; };
  Action.ShowTableSizeDialog(&Editor, nullptr);
  TfrmRVTableSize* d = Action.GetTableSizeDialog();
  ASSERT_NE(d, nullptr);
  const TSize Size = d->grid->CellBoundsSize();
  // Beyond the right and bottom edges: one column and one row per move.
  d->GridMouseMove(Size.cx + 2, Size.cy + 2);
  EXPECT_EQ(d->grid->GetColCount(), 6);
  EXPECT_EQ(d->grid->GetRowCount(), 5);
  EXPECT_EQ(d->GetPanelCaption(), u"5 x 6");
  // Esc cancels: nothing is inserted, the close event still fires.
  WORD Key = VK_ESCAPE;
  EXPECT_TRUE(d->GridKeyDown(Key));
  RunEventLoopFor(50);
  EXPECT_EQ(Closed, 1);
  EXPECT_EQ(TableCount(), 0);
  // A release over the panel (after moving onto it) cancels too; a new grid replaces an open one.
  Action.ShowTableSizeDialog(&Editor, nullptr);
  Action.ShowTableSizeDialog(&Editor, nullptr);
  EXPECT_EQ(Closed, 2);
  d = Action.GetTableSizeDialog();
  d->PanelMouseMove();
  EXPECT_EQ(d->GetPanelCaption(), u"Cancel");
  d->PanelClick();
  RunEventLoopFor(50);
  EXPECT_EQ(Closed, 3);
  EXPECT_EQ(TableCount(), 0);
}

TEST_F(InsertTableCommand, TheSizeGridShowsItsLastRowWholeAboveTheCaption) {
  TrvActionInsertTable Action(nullptr);
  Action.ShowTableSizeDialog(&Editor, nullptr);
  TfrmRVTableSize* d = Action.GetTableSizeDialog();
  ASSERT_NE(d, nullptr);
  RunEventLoopFor(50);
  for (int grown = 0; grown < 2; ++grown) {
    if (grown) {
      const TSize Size = d->grid->CellBoundsSize();
      d->GridMouseMove(Size.cx + 2, Size.cy + 2);
      RunEventLoopFor(50);
    }
    // The grid gets the height of all its rows at the top of the popup; the caption panel has
    // the rest below.
    const TSize cells = d->grid->CellBoundsSize();
    const TRect grid = DlgControlBounds(d->grid);
    EXPECT_EQ(grid.Top, 0) << grown;
    EXPECT_GE(grid.Height(), cells.cy) << grown;
    EXPECT_GT(d->GetClientSize().cy, grid.Bottom) << grown;
  }
  d->CloseWith(/*ACancelled=*/true);
  RunEventLoopFor(50);
}

TEST_F(InsertTableCommand, AnActionDestroyedWhileTheGridIsOpenIsNotCalled) {
  auto Action = std::make_unique<TrvActionInsertTable>(nullptr);
  Action->ShowTableSizeDialog(&Editor, nullptr);
  TfrmRVTableSize* d = Action->GetTableSizeDialog();
  ASSERT_NE(d, nullptr);
  Action.reset();
  const TRect Cell = d->grid->GetCellRect(1, 1);
  d->GridMouseMove(Cell.Left + 1, Cell.Top + 1);
  d->GridMouseUp(Cell.Left + 1, Cell.Top + 1);
  RunEventLoopFor(50);
  EXPECT_EQ(TableCount(), 0);
}

TEST_F(InsertTableCommand, DisabledInATextInterfaceAndOverACellSelection) {
  TrvActionInsertTable Action(nullptr);
  EXPECT_TRUE(Enabled(Action));
  TRVAControlPanel* Panel = GetRVAControlPanel(nullptr);
  Panel->UserInterface = rvauiText;
  EXPECT_FALSE(Enabled(Action));
  Panel->UserInterface = rvauiFull;
  Editor.Clear();
  TRVTableItemInfo* T = AddTable(2, 2);
  T->Select(0, 0, 1, 1);
  EXPECT_FALSE(Enabled(Action));
}

}  // namespace
