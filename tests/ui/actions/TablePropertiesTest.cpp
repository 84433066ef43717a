// The table properties: the table, rows, columns and cells pages written and read back through the
// command (width, padding, spacing, borders, background, heading rows, row height and alignment,
// column width, fill colours), every OK one undo step, mixed values of several cells shown mixed
// and left alone, the defaults handed to the insert-table command in its units, the RTF interface's
// restrictions, and the small border, visible-sides and background dialogs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../support/TableActionsTestUtil.h"
#include "engine/tables/RVTableCellData.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/StdDialogs.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVAInsertTable.h"
#include "ui/actions/RVATableProps.h"
#include "ui/actions/dialogs/RVColorCombo.h"
#include "ui/actions/dialogs/RVInsTableDlg.h"
#include "ui/actions/dialogs/RVItemPropTable.h"
#include "ui/actions/dialogs/RVTableDlgs.h"
#include "ui/texts/RVALocalize.h"

namespace {

// Runs the table properties command on a 3 by 3 table in an editor, then checks the table, the
// undo count and the dialog's controls. SetUp puts the panel, the table and the action together,
// and RunDialog plays the person at the modal dialog through TDlgForm::ShowModalHook. The caret or
// the cell selection set before a run decides which cells the rows, columns and cells pages write
// to. Other tests build a dialog form directly and drive its controls without the command. The
// hook is static state shared by the forms, so RunDialog clears it after its run.
struct TableProps : TableEditorFixture {
  TRVAControlPanel Panel{nullptr};
  // Declared after Panel, so it is destroyed first, and the commands it owns go while the panel
  // they point to still exists.
  TComponent Owner{nullptr};
  TRVTableItemInfo* Table = nullptr;
  TrvActionTableProperties* Action = nullptr;
  void SetUp() override {
    TableEditorFixture::SetUp();
    // With pixels shown and a sheet that also counts in pixels, a number put into an edit comes
    // back unchanged from the table: 400 typed is 400 read.
    Panel.UnitsDisplay = rvuPixels;
    Table = AddTable(3, 3);
    Action = new TrvActionTableProperties(&Owner);
    Action->SetControlPanel(&Panel);
    // Drops whatever building the table recorded, so that UndoSteps counts only what the command
    // adds.
    Editor.ClearUndo();
  }
  // Runs the command; Edit changes the dialog's pages, then OK is pressed (unless Edit returns
  // false: Cancel).
  bool RunDialog(const std::function<bool(TfrmRVItemProp&, TRVTablePages&)>& Edit) {
    // Stays false when the command shows no dialog, which is why the tests assert the result:
    // without it the expectations inside Edit could be skipped unnoticed.
    bool opened = false;
    TDlgForm::ShowModalHook = [&](TDlgForm& F) {
      // The cast to a reference throws if some other form is shown, so a wrong dialog cannot pass
      // for the right one.
      auto& d = dynamic_cast<TfrmRVItemProp&>(F);
      opened = true;
      if (Edit(d, *d.FindPages<TRVTablePages>()))
        d.btnOk->Click();
      else
        d.btnCancel->Click();
    };
    Run(*Action);
    // The hook refers to the locals of this call (Edit and opened), so it must not outlive it.
    TDlgForm::ShowModalHook = nullptr;
    return opened;
  }
  TRVTableCellData* Cell(int r, int c) { return Table->GetCells(r, c); }
};

// Values go in by two routes: through the page's own controls, and straight into TableProps, the
// record behind the pages, for borders, spacing and sides, whose dialogs are not opened here. One
// OK has to write both, and one Undo has to take both back.
TEST_F(TableProps, TablePageWritesEveryValueAsOneUndoStep) {
  Table->EditCell(1, 1);
  // The starting padding and colour are read from the table rather than assumed, and are compared
  // again after the undo.
  const TRVStyleLength oldPad = Table->GetCellHPadding();
  const TColor oldColor = Table->GetColor(rvtcColor);
  ASSERT_TRUE(RunDialog([](TfrmRVItemProp& d, TRVTablePages& p) {
    EXPECT_EQ(d.pc->GetActivePage(), p.tsTable);
    EXPECT_TRUE(d.cbDefault->GetVisible());
    // A width in pixels.
    p.cmbTWType->SetItemIndex(TRVTablePages::wtLength);
    p.seTableWidth->SetValue(400);
    p.seCellHPadding->SetValue(7);
    p.seCellVPadding->SetValue(3);
    p.seHRC->SetValue(1);
    // The box has the opposite sense to the option: checking it removes rvtoRowsSplit from the
    // print options.
    p.cbNoSplit->SetChecked(true);
    p.cmbTableColor->SetChosenColor(clYellow);
    p.TableProps.Table.BorderWidth = 3;
    p.TableProps.Table.BorderStyle = rvtbColor;
    p.TableProps.Table.BorderColorD = clRed;
    p.TableProps.Cell.BorderWidth = 2;
    p.TableProps.CellHSpacing = 5;
    p.TableProps.Table.VBLeft = false;
    p.cmbOddRowsColor->SetChosenColor(clAqua);
    p.seRowBandSize->SetValue(2);
    return true;
  }));
  EXPECT_EQ(Table->GetBestWidth(), 400);
  EXPECT_EQ(Table->GetCellHPadding(), 7);
  EXPECT_EQ(Table->GetCellVPadding(), 3);
  EXPECT_EQ(Table->GetHeadingRowCount(), 1);
  EXPECT_FALSE(Table->GetPrintOptions().Contains(rvtoRowsSplit));
  EXPECT_EQ(Table->GetColor(rvtcColor), clYellow);
  EXPECT_EQ(Table->GetBorderWidth(), 3);
  EXPECT_EQ(Table->GetBorderStyle(), rvtbColor);
  EXPECT_EQ(Table->GetColor(rvtcBorderColor), clRed);
  EXPECT_EQ(Table->GetCellBorderWidth(), 2);
  EXPECT_EQ(Table->GetCellHSpacing(), 5);
  EXPECT_FALSE(Table->GetVisibleBorders()->Left);
  EXPECT_EQ(Table->GetColor(rvtcOddRowsColor), clAqua);
  EXPECT_EQ(Table->GetRowBandSize(), 2);
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_TRUE(Editor.GetModified());
  Editor.Undo();
  // A best width of 0 means automatic, the state the table started in.
  EXPECT_EQ(Table->GetBestWidth(), 0);
  EXPECT_EQ(Table->GetCellHPadding(), oldPad);
  EXPECT_EQ(Table->GetHeadingRowCount(), 0);
  EXPECT_TRUE(Table->GetPrintOptions().Contains(rvtoRowsSplit));
  EXPECT_EQ(Table->GetColor(rvtcColor), oldColor);
  EXPECT_EQ(Table->GetBorderWidth(), 0);
  EXPECT_TRUE(Table->GetVisibleBorders()->Left);
  EXPECT_EQ(Table->GetColor(rvtcOddRowsColor), clNone);
  // The cell texts in their places, with a bar between cells and a slash between rows: the undo
  // must leave the grid itself as it was.
  EXPECT_EQ(Grid(Table), u"0,0|0,1|0,2/1,0|1,1|1,2/2,0|2,1|2,2");
}

TEST_F(TableProps, CancelChangesNothing) {
  Table->EditCell(0, 0);
  ASSERT_TRUE(RunDialog([](TfrmRVItemProp&, TRVTablePages& p) {
    p.seCellHPadding->SetValue(9);
    return false;
  }));
  EXPECT_NE(Table->GetCellHPadding(), 9);
  EXPECT_EQ(UndoSteps(), 0);
}

// The selection starts at row 0, column 1 and extends by one more row and no more columns, so
// cells (0,1) and (1,1) are chosen. Cell values must stop there, while row values apply to the
// whole of rows 0 and 1.
TEST_F(TableProps, CellRowAndColumnValuesReachOnlyTheChosenCells) {
  // Column 1, rows 0..1: a column width, a row height, an alignment, a fill colour.
  Table->Select(0, 1, 1, 0);
  ASSERT_TRUE(RunDialog([](TfrmRVItemProp&, TRVTablePages& p) {
    EXPECT_TRUE(p.tsCells->GetTabVisible());
    EXPECT_TRUE(p.tsRows->GetTabVisible());
    p.cmbCellBWType->SetItemIndex(TRVTablePages::wtLength);
    p.seCellBestWidth->SetValue(120);
    p.seCellBestHeight->SetValue(40);
    p.rgCellVAlign->SetItemIndex(rvcBottom);
    p.cmbCellColor->SetChosenColor(clLime);
    // The row group's index 1 is read back as rvcMiddle, whereas the cell group above takes the
    // alignment's enum value as its index. The two groups do not number their choices alike.
    p.rgRowVAlign->SetItemIndex(1);
    p.cbRowKeepTogether->SetChecked(true);
    return true;
  }));
  // Walks the whole grid, so that a value leaking into a neighbouring cell fails as surely as one
  // missing from a chosen cell. The row and column numbers are printed on failure.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const bool chosen = c == 1 && r < 2;
      EXPECT_EQ(Cell(r, c)->GetBestWidth(), chosen ? 120 : 0) << r << c;
      EXPECT_EQ(Cell(r, c)->GetBestHeight(), chosen ? 40 : 0) << r << c;
      EXPECT_EQ(Cell(r, c)->GetVAlign(), chosen ? rvcBottom : rvcVDefault) << r << c;
      EXPECT_EQ(Cell(r, c)->GetCellColorProp(), chosen ? clLime : clNone) << r << c;
    }
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(Table->GetRows()->GetRow(r)->FVAlign, r < 2 ? rvcMiddle : rvcTop) << r;
    EXPECT_EQ(Table->GetRows()->GetRow(r)->FKeepTogether, r < 2) << r;
  }
  EXPECT_EQ(UndoSteps(), 1);
  Editor.Undo();
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(Cell(r, 1)->GetBestWidth(), 0);
    EXPECT_EQ(Cell(r, 1)->GetBestHeight(), 0);
    EXPECT_EQ(Cell(r, 1)->GetCellColorProp(), clNone);
    EXPECT_EQ(Table->GetRows()->GetRow(r)->FVAlign, rvcTop);
    EXPECT_FALSE(Table->GetRows()->GetRow(r)->FKeepTogether);
  }
}

// The sign of a best width tells its kind: -50 is 50 percent, 100 is a length. Two chosen cells
// that disagree must open with nothing selected in that control, and OK must then leave the value
// of each cell alone unless the control was touched.
TEST_F(TableProps, MixedCellsOpenMixedAndKeepWhatIsNotTouched) {
  // Widths 50 % and 100 px, different alignments, rows with different alignments.
  Cell(0, 0)->SetBestWidth(-50);
  Cell(1, 0)->SetBestWidth(100);
  Cell(0, 0)->SetVAlign(rvcTop);
  Cell(1, 0)->SetVAlign(rvcBottom);
  Cell(0, 0)->SetColor(clRed);
  Table->GetRows()->GetRow(0)->FVAlign = rvcMiddle;
  Table->GetRows()->GetRow(1)->FVAlign = rvcBottom;
  Table->GetRows()->GetRow(1)->FKeepTogether = true;
  Cell(1, 0)->GetVisibleBorders()->Left = false;
  // Row 0, column 0, extended by one row: cells (0,0) and (1,0), the two given different values
  // above.
  Table->Select(0, 0, 1, 0);
  ASSERT_TRUE(RunDialog([](TfrmRVItemProp&, TRVTablePages& p) {
    EXPECT_EQ(p.cmbCellBWType->GetItemIndex(), -1);
    // The width edit stays visible though no width type is selected, so that a number can be typed
    // to settle both at once.
    EXPECT_TRUE(p.seCellBestWidth->GetVisible());
    EXPECT_TRUE(p.seCellBestWidth->GetText().empty());
    EXPECT_EQ(p.rgCellVAlign->GetItemIndex(), -1);
    EXPECT_TRUE(p.cmbCellColor->GetIndeterminate());
    EXPECT_EQ(p.rgRowVAlign->GetItemIndex(), -1);
    EXPECT_EQ(p.cbRowKeepTogether->GetState(), dcsGrayed);
    // The Def flags tell whether the chosen cells agree on a side. Left is on in one cell and off
    // in the other, so its flag is false; top is on in both, so its flag is true.
    EXPECT_FALSE(p.TableProps.Cell.DefVBLeft);
    EXPECT_TRUE(p.TableProps.Cell.DefVBTop);
    // Typing a width into the mixed edit makes it a length.
    p.seCellBestWidth->SetText(u"3");
    EXPECT_EQ(p.cmbCellBWType->GetItemIndex(), TRVTablePages::wtLength);
    // Top is a determined side, so clearing it must reach both cells, while the undetermined left
    // side is not written.
    p.TableProps.Cell.VBTop = false;
    return true;
  }));
  // The typed 3 replaces both the 50 percent and the 100 pixels, in contrast to the untouched
  // alignments and colours checked next.
  EXPECT_EQ(Cell(0, 0)->GetBestWidth(), 3);
  EXPECT_EQ(Cell(1, 0)->GetBestWidth(), 3);
  EXPECT_EQ(Cell(0, 0)->GetVAlign(), rvcTop);
  EXPECT_EQ(Cell(1, 0)->GetVAlign(), rvcBottom);
  EXPECT_EQ(Cell(0, 0)->GetCellColorProp(), clRed);
  EXPECT_EQ(Cell(1, 0)->GetCellColorProp(), clNone);
  EXPECT_EQ(Table->GetRows()->GetRow(0)->FVAlign, rvcMiddle);
  EXPECT_EQ(Table->GetRows()->GetRow(1)->FVAlign, rvcBottom);
  EXPECT_FALSE(Table->GetRows()->GetRow(0)->FKeepTogether);
  EXPECT_TRUE(Table->GetRows()->GetRow(1)->FKeepTogether);
  // The mixed side stays as each cell had it; the determined side changed in both.
  EXPECT_TRUE(Cell(0, 0)->GetVisibleBorders()->Left);
  EXPECT_FALSE(Cell(1, 0)->GetVisibleBorders()->Left);
  EXPECT_FALSE(Cell(0, 0)->GetVisibleBorders()->Top);
  EXPECT_FALSE(Cell(1, 0)->GetVisibleBorders()->Top);
}

TEST_F(TableProps, TheEditedCellIsChosenAndATableWithoutCellsGetsOnlyItsPage) {
  Table->EditCell(2, 2);
  ASSERT_TRUE(RunDialog([](TfrmRVItemProp&, TRVTablePages& p) {
    p.rgCellRotation->SetItemIndex(rvrot90);
    return true;
  }));
  // With no cells selected, the cell being edited counts as the chosen one; its neighbour keeps
  // its rotation.
  EXPECT_EQ(Cell(2, 2)->GetCellRotation(), rvrot90);
  EXPECT_EQ(Cell(2, 1)->GetCellRotation(), rvrotNone);

  // The caret on the table item itself: no cell is chosen.
  TfrmRVItemProp frm(nullptr, &Panel);
  auto* p = frm.FindPages<TRVTablePages>();
  Editor.SetSelectionBounds(1, 1, 1, 1);
  // TableOnly is false on purpose: the three pages must be hidden because no cell is chosen, not
  // because the caller asked for the table page alone.
  p->SetTable(Table, /*TableOnly=*/false);
  EXPECT_FALSE(p->CellPagesShown());
  for (TDlgTabSheet* s : {p->tsRows, p->tsColumns, p->tsCells}) EXPECT_FALSE(s->GetTabVisible());
  EXPECT_TRUE(p->tsTable->GetTabVisible());
}

// The table starts at -120, that is 120 percent. The dialog shows 100, and pressing OK without
// touching the edit already writes the capped -100.
TEST_F(TableProps, WidthsInPercentAreCappedAtAHundred) {
  Table->SetBestWidth(-120);
  Table->EditCell(0, 0);
  ASSERT_TRUE(RunDialog([](TfrmRVItemProp&, TRVTablePages& p) {
    EXPECT_EQ(p.cmbTWType->GetItemIndex(), TRVTablePages::wtPercent);
    EXPECT_EQ(p.seTableWidth->AsInteger(), 100);
    EXPECT_FALSE(p.lblTableDefWidth->GetVisible());
    return true;
  }));
  EXPECT_EQ(Table->GetBestWidth(), -100);
  // "auto" shows the label instead of the edit and writes 0.
  ASSERT_TRUE(RunDialog([](TfrmRVItemProp&, TRVTablePages& p) {
    p.cmbTWType->SetItemIndex(TRVTablePages::wtAuto);
    EXPECT_TRUE(p.lblTableDefWidth->GetVisible());
    EXPECT_FALSE(p.seTableWidth->GetVisible());
    return true;
  }));
  EXPECT_EQ(Table->GetBestWidth(), 0);
}

// The table's border, visible-sides and background buttons and the cells' share their handlers:
// each edits its own part alone (the cells': the table's default cell border and the chosen cell).
TEST_F(TableProps, EachPartsButtonsEditThatPartAlone) {
  TBitmap picture;
  picture.SetSize(4, 4);
  for (const bool cells : {false, true}) {
    SCOPED_TRACE(cells ? "cells" : "table");
    // Both rounds need the same start: the table's round leaves a raised border, a hidden left
    // side and no table picture, so everything is set again before the cells' round.
    Table->SetBorderWidth(1);
    Table->SetBorderStyle(rvtbColor);
    Table->SetCellBorderWidth(1);
    Table->SetCellBorderStyle(rvtbColor);
    Table->GetVisibleBorders()->SetValues(true, true, true, true);
    Cell(0, 0)->GetVisibleBorders()->SetValues(true, true, true, true);
    Table->SetBackgroundImage(&picture);
    Cell(0, 0)->SetBackgroundImage(&picture);
    Cell(1, 1)->SetBackgroundImage(&picture);
    Table->Select(0, 0, 0, 0);
    UnicodeString title;
    // The hook is entered again from within itself: the properties dialog takes the last branch,
    // whose button clicks open the small dialogs one after another, and each of those comes back
    // here to be answered by its own branch.
    TDlgForm::ShowModalHook = [&](TDlgForm& F) {
      if (auto* b = dynamic_cast<TfrmRVTableBrdr*>(&F)) {
        title = b->GetCaption();
        b->SetData(rvtbRaised, clNone, clNone, 1, &Sheet);
        b->btnOk->Click();
      } else if (auto* v = dynamic_cast<TfrmRVVisibleSides*>(&F)) {
        v->cbLeft->SetChecked(false);
        v->btnOk->Click();
      } else if (auto* k = dynamic_cast<TfrmRVTableBack*>(&F)) {
        k->btnClear->Click();
        k->btnOk->Click();
      } else {
        auto& d = dynamic_cast<TfrmRVItemProp&>(F);
        auto* p = d.FindPages<TRVTablePages>();
        for (TDlgButton* b : cells ? std::vector{p->btnCellBorder, p->btnCellVisibleBorders, p->btnCellBack}
                                   : std::vector{p->btnTableBorder, p->btnTableVisibleBorders, p->btnTableBack})
          b->Click();
        d.btnOk->Click();
      }
    };
    Run(*Action);
    TDlgForm::ShowModalHook = nullptr;
    // The caption tells which part the shared border handler believed it was editing, apart from
    // where the result ended up.
    EXPECT_EQ(title, GetRVAMessage(cells ? rvam_ip_CellBorderTitle : rvam_ip_TableBorderTitle, &Panel));
    EXPECT_EQ(Table->GetBorderStyle(), cells ? rvtbColor : rvtbRaised);
    EXPECT_EQ(Table->GetCellBorderStyle(), cells ? rvtbRaised : rvtbColor);
    // In the table's round cells is false, so the table's left side must be gone and the cell's
    // still there; in the cells' round it is the other way round. The picture checks below follow
    // the same pattern.
    EXPECT_EQ(Table->GetVisibleBorders()->Left, cells);
    EXPECT_EQ(Cell(0, 0)->GetVisibleBorders()->Left, !cells);
    EXPECT_EQ(Table->GetBackgroundImage() != nullptr, cells);
    EXPECT_EQ(Cell(0, 0)->GetBackgroundImage() != nullptr, !cells);
    EXPECT_NE(Cell(1, 1)->GetBackgroundImage(), nullptr) << "a cell not chosen keeps its picture";
  }
}

// A negative entry is not written as typed. With a cell border of 2 and a table border of 3, an
// entry of -1 becomes -2 for the cell spacings, and for the spacings to the table's border too,
// which do not take the wider 3.
TEST_F(TableProps, NegativeSpacingsFollowTheBorderWidths) {
  Table->EditCell(0, 0);
  ASSERT_TRUE(RunDialog([](TfrmRVItemProp&, TRVTablePages& p) {
    p.TableProps.Cell.BorderWidth = 2;
    p.TableProps.Table.BorderWidth = 3;
    p.TableProps.CellHSpacing = -1;
    p.TableProps.CellVSpacing = -1;
    p.TableProps.BorderHSpacing = -1;
    p.TableProps.BorderVSpacing = -1;
    return true;
  }));
  EXPECT_EQ(Table->GetCellHSpacing(), -2);
  EXPECT_EQ(Table->GetCellVSpacing(), -2);
  EXPECT_EQ(Table->GetBorderHSpacing(), -2);
  EXPECT_EQ(Table->GetBorderVSpacing(), -2);
}

TEST_F(TableProps, CellBorderControlsFollowTheDefaultCellBorder) {
  TfrmRVItemProp frm(nullptr, &Panel);
  auto* p = frm.FindPages<TRVTablePages>();
  Table->SetCellBorderWidth(0);
  Table->EditCell(0, 0);
  // Loads the pages without running the command. The default cell border has no width yet, so
  // there is no colour to choose and the colour boxes and the sides button stay hidden.
  p->SetTable(Table, /*TableOnly=*/false);
  EXPECT_FALSE(p->cmbCellBorderColor->GetVisible());
  EXPECT_FALSE(p->cmbCellBorderLightColor->GetVisible());
  EXPECT_FALSE(p->btnCellVisibleBorders->GetVisible());
  p->TableProps.Cell.BorderWidth = 1;
  p->TableProps.Cell.BorderStyle = rvtbColor;
  // The record was changed directly, not through the border dialog, so the controls must be told
  // to follow. A flat coloured style has one colour, a lowered coloured style adds a light one,
  // and plain raised has none to choose.
  p->UpdateCellBorderControls();
  EXPECT_TRUE(p->cmbCellBorderColor->GetVisible());
  EXPECT_FALSE(p->cmbCellBorderLightColor->GetVisible());
  EXPECT_EQ(p->lblCellBorderColor->GetCaption(), u"Co&lor:");
  p->TableProps.Cell.BorderStyle = rvtbLoweredColor;
  p->UpdateCellBorderControls();
  EXPECT_TRUE(p->cmbCellBorderLightColor->GetVisible());
  EXPECT_EQ(p->lblCellBorderColor->GetCaption(), u"Shadow co&lor:");
  p->TableProps.Cell.BorderStyle = rvtbRaised;
  p->UpdateCellBorderControls();
  EXPECT_FALSE(p->cmbCellBorderColor->GetVisible());

  // A cell border colour equal to the table's default is written as "the default".
  Editor.ClearUndo();
  ASSERT_TRUE(RunDialog([](TfrmRVItemProp&, TRVTablePages& q) {
    q.TableProps.Cell.BorderWidth = 1;
    q.TableProps.Cell.BorderStyle = rvtbColor;
    q.TableProps.Cell.BorderColorD = clBlue;
    // Must come before the colour is chosen: the command has opened a fresh dialog on a table
    // without cell borders, and its colour box follows the record only through this call.
    q.UpdateCellBorderControls();
    q.cmbCellBorderColor->SetChosenColor(clBlue);
    return true;
  }));
  EXPECT_EQ(Cell(0, 0)->GetBorderColor(), clNone);
  // The default is now blue, so maroon differs from it and is stored in the edited cell itself;
  // the cell beside it keeps clNone and goes on following the default.
  ASSERT_TRUE(RunDialog([](TfrmRVItemProp&, TRVTablePages& q) {
    q.cmbCellBorderColor->SetChosenColor(clMaroon);
    return true;
  }));
  EXPECT_EQ(Cell(0, 0)->GetBorderColor(), clMaroon);
  EXPECT_EQ(Cell(0, 1)->GetBorderColor(), clNone);
}

TEST_F(TableProps, BackgroundPicturesAreWrittenAndUndone) {
  // One row and one more column: cells (0,0) and (0,1), so cell (1,1) serves as the one that must
  // stay without a picture.
  Table->Select(0, 0, 0, 1);
  ASSERT_TRUE(RunDialog([](TfrmRVItemProp&, TRVTablePages& p) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetSize(8, 8);
    p.TableProps.Table.BackgroundImage = std::make_unique<TBitmap>();
    p.TableProps.Table.BackgroundImage->Assign(bmp.get());
    p.TableProps.Table.BackgroundStyle = rvbsTiled;
    // The pictures are put into the record without the background dialog, so the test marks them
    // as changed itself.
    p.TableProps.Table.BackgroundChanged = true;
    // Moving hands the bitmap over and leaves bmp empty, so the table's copy has to be assigned
    // before this line.
    p.TableProps.Cell.BackgroundImage = std::move(bmp);
    p.TableProps.Cell.BackgroundStyle = rvbsCentered;
    p.TableProps.Cell.BackgroundChanged = true;
    return true;
  }));
  ASSERT_NE(Table->GetBackgroundImage(), nullptr);
  EXPECT_EQ(Table->GetBackgroundStyle(), rvbsTiled);
  ASSERT_NE(Cell(0, 1)->GetBackgroundImage(), nullptr);
  EXPECT_EQ(Cell(0, 1)->GetBackgroundStyle(), rvbsCentered);
  EXPECT_EQ(Cell(1, 1)->GetBackgroundImage(), nullptr);
  EXPECT_EQ(UndoSteps(), 1);
  Editor.Undo();
  EXPECT_EQ(Table->GetBackgroundImage(), nullptr);
  EXPECT_EQ(Cell(0, 1)->GetBackgroundImage(), nullptr);
}

// The panel's program units are twips while the sheet counts in pixels, so the values are
// converted twice: on the way into the insert command, and back when that command builds a table.
TEST_F(TableProps, DefaultsReachTheInsertCommandInProgramUnits) {
  Panel.UnitsProgram = rvstuTwips;
  // Owned by Owner, as a form owns its commands.
  TrvActionInsertTable Insert(&Owner);
  Insert.SetControlPanel(&Panel);
  Table->EditCell(0, 0);
  Table->SetCellHSpacing(2);
  Table->SetCellVSpacing(2);
  Editor.ClearUndo();
  ASSERT_TRUE(RunDialog([](TfrmRVItemProp& d, TRVTablePages& p) {
    d.cbDefault->SetChecked(true);
    p.TableProps.Table.BorderWidth = 1;
    p.cmbTableColor->SetChosenColor(clSilver);
    p.seHRC->SetValue(2);
    return true;
  }));
  // The sheet's units are pixels: 2 pixels are 30 twips at 96 pixels per inch.
  EXPECT_EQ(Insert.CellHSpacing, 30);
  EXPECT_EQ(Insert.CellVSpacing, 30);
  // One pixel is 1440 / 96 = 15 twips.
  EXPECT_EQ(Insert.BorderWidth, 15);
  EXPECT_EQ(Insert.GetColor(rvtcColor), clSilver);
  EXPECT_EQ(Insert.HeadingRowCount, 2);
  // The next table inserted takes them, back in the sheet's units.
  Editor.SetSelectionBounds(2, 5, 2, 5);
  TDlgForm::ShowModalHook = [](TDlgForm& F) { dynamic_cast<TfrmRVInsTable&>(F).btnOk->Click(); };
  ASSERT_TRUE(Run(Insert));
  // The search starts at item 2, past the table made in SetUp, so it finds the newly inserted one.
  TRVTableItemInfo* Next = FirstTable(2);
  ASSERT_NE(Next, nullptr);
  EXPECT_EQ(Next->GetCellHSpacing(), 2);
  EXPECT_EQ(Next->GetBorderWidth(), 1);
  EXPECT_EQ(Next->GetHeadingRowCount(), 2);
  EXPECT_EQ(Next->GetColor(rvtcColor), clSilver);
  // Only the linked command when one is linked.
  auto* Other = new TrvActionInsertTable(&Owner);
  // Owner now holds two insert commands. With a link set, only the linked one may be collected,
  // not the one that took the defaults above.
  Action->SetActionInsertTable(Other);
  std::vector<TComponent*> list;
  Action->CollectInsertTableActions(list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], Other);
  // Deleting the linked command must clear the link, or the action would keep a pointer to a
  // destroyed object.
  delete Other;
  EXPECT_EQ(Action->GetActionInsertTable(), nullptr);
}

// The cell's half turn is not among the three rotations offered here, so nothing is selected and
// OK leaves it alone. The table's colour and picture fare differently: their controls are hidden,
// and OK removes the values the table had.
TEST_F(TableProps, TheRtfInterfaceDropsPicturesAndTheTableColour) {
  Panel.UserInterface = rvauiRTF;
  Cell(0, 0)->SetRotation(rvrot180);
  Table->SetColor(rvtcColor, clRed);
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(4, 4);
  Table->SetBackgroundImage(bmp.get());
  Table->EditCell(0, 0);
  ASSERT_TRUE(RunDialog([](TfrmRVItemProp&, TRVTablePages& p) {
    EXPECT_EQ(p.rgCellRotation->Items().Count(), 3);
    EXPECT_EQ(p.rgCellRotation->GetItemIndex(), -1);
    EXPECT_FALSE(p.btnTableBack->GetVisible());
    EXPECT_FALSE(p.cmbTableColor->GetVisible());
    EXPECT_EQ(p.cmbTableColor->GetChosenOpacity(), -1);
    return true;
  }));
  EXPECT_EQ(Cell(0, 0)->GetCellRotation(), rvrot180);
  EXPECT_EQ(Table->GetColor(rvtcColor), clNone);
  EXPECT_EQ(Table->GetBackgroundImage(), nullptr);
}

// ---- the small dialogs -----------------------------------------------------------------------------

TEST_F(TableProps, BorderDialogReadsAndWritesTypesAndColours) {
  TfrmRVTableBrdr d(nullptr, &Panel);
  d.Show();
  d.SetData(rvtbRaised, clNone, clNone, 1, &Sheet);
  EXPECT_EQ(d.rgBorderType->GetItemIndex(), TfrmRVTableBrdr::btRaised);
  // A plain raised border has no colour of its own; the box shows clWindowText in its place, and
  // reading the dialog back still gives the plain style.
  EXPECT_EQ(d.cmbBorderColor->GetChosenColor(), clWindowText);
  TRVTableBorderStyle s = rvtbColor;
  TColor light = clNone, dark = clNone;
  TRVStyleLength w = 0;
  d.GetData(s, light, dark, w);
  EXPECT_EQ(s, rvtbRaised);
  EXPECT_EQ(w, 1);
  // Choosing a real colour turns the plain style into its coloured counterpart, rvtbRaised into
  // rvtbRaisedColor, without touching the type group.
  d.cmbBorderColor->SetChosenColor(clNavy);
  d.GetData(s, light, dark, w);
  EXPECT_EQ(s, rvtbRaisedColor);
  EXPECT_EQ(dark, clNavy);
  // Flat: one colour, captioned "Color".
  d.rgBorderType->SetItemIndex(TfrmRVTableBrdr::btFlat);
  EXPECT_FALSE(d.cmbBorderLightColor->GetVisible());
  EXPECT_EQ(d.lblTableBorderColor->GetCaption(), u"&Color:");
  d.GetData(s, light, dark, w);
  EXPECT_EQ(s, rvtbColor);
  // None: no width, the rest untouched; the box keeps showing the width a border would take.
  d.rgBorderType->SetItemIndex(TfrmRVTableBrdr::btNone);
  EXPECT_EQ(d.cmbBorderWidth->GetItemIndex(), 0);
  d.GetData(s, light, dark, w);
  EXPECT_EQ(w, 0);
  // Still the value from the Flat reading above: the type None sets the width and leaves the
  // caller's style as it was.
  EXPECT_EQ(s, rvtbColor);
  // A width chosen with the type None makes the border sunken.
  d.cmbBorderWidth->SetItemIndex(2);
  EXPECT_EQ(d.rgBorderType->GetItemIndex(), TfrmRVTableBrdr::btSunken);
  d.Hide();
}

// The width box shows an entry for every table: the nearest to a width the list lacks, the one
// pixel wide for a table without a border. Such a width is written only when the person picks one
// or gives the table a border.
TEST_F(TableProps, BorderWidthBoxShowsAnEntryForEveryTable) {
  // The sheet counts in twips, where one pixel is 15 and one point is 20, so a width such as 7
  // falls between the entries of a list in points.
  TRVStyle Twips(nullptr);
  Twips.Units = rvstuTwips;
  for (const TRVUnits units : {rvuCentimeters, rvuPixels}) {
    Panel.UnitsDisplay = units;
    const struct {
      TRVStyleLength Width;  // 0: no border
      int Type;              // the type chosen then (-1: none chosen)
      int Width2;            // the width entry chosen then (-1: none chosen)
      TRVStyleLength Written;
    } Cases[] = {
        {0, -1, -1, 0},                          // left alone
        {0, TfrmRVTableBrdr::btSunken, -1, 15},  // a border given: one pixel
        {7, -1, -1, 7},                          // a width the list lacks stays
        {7, TfrmRVTableBrdr::btFlat, -1, 7},
        {7, -1, 4, 30},  // 1.5 pt picked
    };
    for (const auto& c : Cases) {
      SCOPED_TRACE(std::to_string(c.Width) + " " + std::to_string(c.Type) + " " + std::to_string(c.Width2));
      TfrmRVTableBrdr d(nullptr, &Panel);
      d.SetData(c.Width > 0 ? rvtbLowered : rvtbRaised, clNone, clNone, c.Width, &Twips);
      EXPECT_GE(d.cmbBorderWidth->GetItemIndex(), 0) << units;
      // In pixels a width of a few twips is an entry itself.
      if (units == rvuPixels) continue;
      // Setting the type and setting the width both act on the other control, so each case uses
      // one of them at most.
      if (c.Type >= 0) d.rgBorderType->SetItemIndex(c.Type);
      if (c.Width2 >= 0) d.cmbBorderWidth->SetItemIndex(c.Width2);
      TRVTableBorderStyle style = rvtbRaised;
      TColor light = clNone, dark = clNone;
      // Starts at the table's own width, because GetData may leave it alone: 7 must come back as 7
      // when no entry was picked, even though the box shows the nearest one.
      TRVStyleLength w = c.Width;
      d.GetData(style, light, dark, w);
      EXPECT_EQ(w, c.Written);
    }
  }
}

TEST_F(TableProps, VisibleSidesKeepUntouchedSidesMixed) {
  TfrmRVVisibleSides d(nullptr, &Panel);
  d.SetSides(/*Left=*/true, /*Top=*/false, /*Right=*/true, /*Bottom=*/true, /*DefLeft=*/true, /*DefTop=*/true,
             /*DefRight=*/false, /*DefBottom=*/true);
  EXPECT_EQ(d.cbLeft->GetState(), dcsChecked);
  EXPECT_EQ(d.cbTop->GetState(), dcsUnchecked);
  EXPECT_EQ(d.cbRight->GetState(), dcsGrayed);
  // The starting values are the opposite of what is expected, so a side that GetSides fails to
  // write shows up. For the mixed right side this works in reverse: SetSides was given true, so r
  // staying false proves that it was not written.
  bool l = false, t = true, r = false, b = false, dl = false, dt = false, dr = true, db = false;
  d.GetSides(l, t, r, b, dl, dt, dr, db);
  EXPECT_TRUE(l && dl);
  EXPECT_TRUE(!t && dt);
  EXPECT_FALSE(dr);
  EXPECT_FALSE(r) << "a mixed side keeps the value it had";
  // A click makes a mixed side checked.
  d.cbRight->Click();
  d.GetSides(l, t, r, b, dl, dt, dr, db);
  EXPECT_TRUE(r && dr);
}

TEST_F(TableProps, BackgroundDialogSwitchesPositionWithThePicture) {
  TfrmRVTableBack d(nullptr, &Panel);
  d.Init(clNone, rvbsColor, nullptr);
  EXPECT_TRUE(d.btnOk->GetEnabled());
  EXPECT_FALSE(d.btnClear->GetEnabled());
  // Tiles without a picture cannot be confirmed.
  d.rg->SetItemIndex(TfrmRVTableBack::bpTiles);
  // Tiled needs a picture to tile, so OK is disabled; None needs nothing, which is why the dialog
  // could be confirmed when it opened.
  EXPECT_FALSE(d.btnOk->GetEnabled());
  d.rg->SetItemIndex(TfrmRVTableBack::bpNone);
  // Opening a picture while the position is None switches to Tiles.
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(10, 10);
  TPicture pic;
  pic.SetGraphic(bmp.get());
  const std::string file = ::testing::TempDir() + "tblback.bmp";
  pic.SaveToFile(Utf8ToUnicode(file));
  // Answers the file dialog in the person's place: it names the bitmap saved above, and true
  // stands for a confirmed choice.
  FileDialogHook = [&](TFileDialogRequest& R) {
    R.FileName = Utf8ToUnicode(file);
    return true;
  };
  d.btnOpen->Click();
  FileDialogHook = nullptr;
  EXPECT_EQ(d.rg->GetItemIndex(), TfrmRVTableBack::bpTiles);
  EXPECT_TRUE(d.btnOk->GetEnabled());
  TRVItemBackgroundStyle s = rvbsColor;
  std::unique_ptr<TGraphic> g;
  UnicodeString name;
  d.GetResult(s, g, name);
  EXPECT_EQ(s, rvbsTiled);
  ASSERT_NE(g, nullptr);
  // The width of 10 shows that the picture returned is the one read from the file.
  EXPECT_EQ(g->GetWidth(), 10);
  EXPECT_EQ(name, Utf8ToUnicode(file));
  d.btnClear->Click();
  EXPECT_EQ(d.rg->GetItemIndex(), TfrmRVTableBack::bpNone);
  EXPECT_TRUE(d.btnOk->GetEnabled());
  // The same variables are passed again while they still hold the tiled result, so GetResult has
  // to empty the picture and reset the style, not just skip them.
  d.GetResult(s, g, name);
  EXPECT_EQ(g, nullptr);
  EXPECT_EQ(s, rvbsColor);
  // A web page cannot have a stretched background.
  TRVAControlPanel html(nullptr);
  html.UserInterface = rvauiHTML;
  TfrmRVTableBack h(nullptr, &html);
  EXPECT_FALSE(h.rg->Items().Items(TfrmRVTableBack::bpStretched).Enabled);
}

}  // namespace
