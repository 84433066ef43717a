// The object and page-break commands: where a page break may go (table rows below the headings,
// not in a nested table), removing one, the text-flow family's checked state, which objects have
// properties and positions, the object position and background dialogs and their undo steps.
#include <gtest/gtest.h>

#include <memory>

#include "engine/document/RVFieldItems.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSeqItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ExtCtrls.h"
#include "support/EditorOnPanel.h"
#include "ui/actions/RVAObjectActions.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/dialogs/RVBackDlg.h"
#include "ui/actions/dialogs/RVColorCombo.h"
#include "ui/actions/dialogs/RVItemPropPages.h"

namespace {

// Builds a small document in an editor, puts the caret or selection somewhere, and asks each
// command whether it is enabled or checked before running it and undoing it. Tests add their items
// first and then call Ready, since the caret can only be placed in a formatted document. Commands
// that open a dialog are driven by TDlgForm::ShowModalHook, which fills in the controls and clicks
// OK instead of a user. The hook and the main control panel are shared by all tests, so TearDown
// restores both.
struct ObjectActions : EditorOnPanel {
  TComponent Owner{nullptr};
  TRVEditRVData* Data = nullptr;

  void SetUp() override {
    EditorOnPanel::SetUp();
    Data = Editor.GetEditRVData();
  }
  // A hook left behind would run in the next test that opens a dialog, with references to locals
  // that no longer exist. The interface mode also outlives the fixture, and the rvauiText and
  // rvauiRTF modes set by some tests disable commands.
  void TearDown() override {
    TDlgForm::ShowModalHook = nullptr;
    TRVAControlPanel* P = MainRVAControlPanel();
    P->UserInterface = rvauiFull;
  }
  // CaretItem is an item index, not a paragraph number, and the item must already be in the
  // document.
  void Ready(int CaretItem) {
    Editor.HandleNeeded();
    Editor.Format();
    Data->SetCaretAtItem(CaretItem, 0);
  }
  template <class A>
  bool Enabled(A& Action) {
    // The enabled state is the one computed by the latest update, so the update has to come before
    // the read each time the caret, table or interface mode has changed.
    Action.UpdateTarget(&Editor);
    return Action.GetEnabled();
  }
};

// A table of five rows, the first two of them headings, with a page break before row 4 and a
// table nested in cell (2, 0).
struct BreakTableRows : ObjectActions {
  TRVTableItemInfo* Table = nullptr;
  TRVTableItemInfo* Nested = nullptr;
  void SetUp() override {
    ObjectActions::SetUp();
    Editor.AddNL(u"before", 0, 0);
    auto T = TRVTableItemInfo::CreateEx(5, 2, Editor.GetRVData());
    // The raw pointers are kept because ownership moves on below: the nested table goes to its
    // cell and the outer one to the document.
    Table = T.get();
    Table->SetHeadingRowCount(2);
    // Rows count from 0, so row 4 is the last of the five.
    Table->GetRows()->GetRow(4)->FPageBreakBefore = true;
    auto N = TRVTableItemInfo::CreateEx(2, 1, Table->GetCells(2, 0));
    Nested = N.get();
    // Emptied first so that the nested table is the only item of the cell.
    Table->GetCells(2, 0)->Clear();
    Table->GetCells(2, 0)->AddItem(u"", std::move(N));
    Editor.GetRVData()->AddItem(u"", std::move(T));
    Ready(0);
  }
};

TEST_F(BreakTableRows, PageBreakGoesBeforeRowsBelowTheHeadingsOnly) {
  TrvActionInsertPageBreak insert(&Owner);
  TrvActionRemovePageBreak remove(&Owner);
  EXPECT_TRUE(Enabled(insert));  // in the text
  EXPECT_FALSE(Enabled(remove));
  struct Case {
    int Row;
    bool Insert, Remove;
  } cases[] = {
      {0, false, false},                    // a heading row
      {1, false, false},                    // a heading row
      {2, false, false},                    // the first row below the headings
      {3, true, false},  {4, false, true},  // it has a page break already
  };
  for (const Case& c : cases) {
    // Column 1 is used because cell (2, 0) holds the nested table, which would bring a second rule
    // into the row 2 case.
    Table->EditCell(c.Row, 1);
    EXPECT_EQ(Enabled(insert), c.Insert) << c.Row;
    EXPECT_EQ(Enabled(remove), c.Remove) << c.Row;
  }
  Table->EditCell(3, 1);
  // Row 3 starts as insert yes, remove no. Inserting swaps the two, and removing clears the row's
  // flag again.
  insert.ExecuteTarget(&Editor);
  EXPECT_TRUE(Table->GetRows()->GetRow(3)->FPageBreakBefore);
  EXPECT_TRUE(Enabled(remove));
  EXPECT_FALSE(Enabled(insert));
  remove.ExecuteTarget(&Editor);
  EXPECT_FALSE(Table->GetRows()->GetRow(3)->FPageBreakBefore);
  // Inside a table nested in a cell: no page break.
  Table->EditCell(2, 0);
  auto* outer = dynamic_cast<TCustomViroZereEdit*>(Table->GetInplaceEdit());
  ASSERT_NE(outer, nullptr);
  // The action still receives the outermost editor, so it has to find the nesting itself. Row 1 is
  // not the nested table's first row and no heading rows are set there, so the refusal comes from
  // the nesting.
  Nested->EditCell(1, 0);
  EXPECT_FALSE(Enabled(insert));
}

TEST_F(ObjectActions, RemovePageBreakOfAParagraph) {
  Editor.AddNL(u"one", 0, 0);
  Editor.AddNL(u"two", 0, 0);
  // The break is set directly on item 1, the second paragraph, so the command is tested without
  // relying on the insert command.
  Data->SetPageBreaksBeforeItems(1, /*Value=*/true);
  Ready(1);
  TrvActionRemovePageBreak remove(&Owner);
  EXPECT_TRUE(Enabled(remove));
  remove.ExecuteTarget(&Editor);
  EXPECT_FALSE(Data->GetPageBreaksBeforeItems(1));
  EXPECT_FALSE(Enabled(remove));
}

TEST_F(ObjectActions, TextFlowFamilyIsCheckedByTheParagraphsSides) {
  Editor.AddNL(u"para", 0, 0);
  Ready(0);
  TrvActionClearLeft left(&Owner);
  TrvActionClearRight right(&Owner);
  TrvActionClearBoth both(&Owner);
  TrvActionClearNone none(&Owner);
  // Returns one digit per command in the order left, right, both, none, so "1000" means that only
  // left is checked. Comparing the whole string also catches two commands checked at once.
  auto checked = [&] {
    std::string s;
    for (TrvActionClearTextFlow* a : std::initializer_list<TrvActionClearTextFlow*>{&left, &right, &both, &none}) {
      a->UpdateTarget(&Editor);
      EXPECT_TRUE(a->GetEnabled());
      s += a->GetChecked() ? '1' : '0';
    }
    return s;
  };
  EXPECT_EQ(checked(), "0001");
  left.ExecuteTarget(&Editor);
  EXPECT_EQ(checked(), "1000");
  both.ExecuteTarget(&Editor);
  EXPECT_EQ(checked(), "0010");
  // One undo takes back only the last command, from both sides to left, and not the earlier step
  // from none to left.
  Editor.Undo();
  EXPECT_EQ(checked(), "1000");
}

TEST_F(ObjectActions, WhichObjectsHavePropertiesAndPositions) {
  TrvActionItemProperties props(&Owner);
  TrvActionVAlign valign(&Owner);
  // Properties and position are separate answers: the text box has the first without the second,
  // and the footnote has neither.
  struct Case {
    const char* Name;
    std::function<TCustomRVItemInfo*(TCustomRVData*)> Make;
    bool Props, Position;
  } cases[] = {
      {"picture", [](TCustomRVData* d) { return new TRVGraphicItemInfo(d, std::make_unique<TBitmap>(), rvvaBaseline); },
       true, true},
      {"number",
       [](TCustomRVData* d) { return new TRVSeqItemInfo(d, u"Figure", rvseqDecimal, 0, 1, /*AReset=*/false); }, true,
       true},
      {"page number", [](TCustomRVData* d) { return new TRVPageNumberItemInfo(d, rvpntDefault, 0); }, true, true},
      {"footnote", [](TCustomRVData* d) { return new TRVFootnoteItemInfo(d); }, false, false},
      {"text box", [](TCustomRVData* d) { return new TRVTextBoxItemInfo(d); }, true, false},
  };
  for (const Case& c : cases) {
    Data->Clear();
    Editor.AddNL(u"text", 0, 0);
    TCustomRVItemInfo* item = c.Make(Data);
    // The object joins paragraph 0 behind the text, so it becomes item 1, where Ready puts the
    // caret.
    item->ParaNo = 0;
    Data->AddItem(u"", item);
    Editor.AddNL(u"after", 0, 0);
    Ready(1);
    EXPECT_EQ(Enabled(props), c.Props) << c.Name;
    EXPECT_EQ(Enabled(valign), c.Position) << c.Name;
    // A selection of two items has neither.
    Data->SetSelectionBounds(0, 1, 1, 1);
    EXPECT_FALSE(Enabled(props)) << c.Name;
    EXPECT_FALSE(Enabled(valign)) << c.Name;
  }
  Data->SetCaretAtItem(1, 0);
  // The last case, the text box, is still in the document. Its properties were enabled a moment
  // ago in the full interface, so the refusal now comes from the mode.
  MainRVAControlPanel()->UserInterface = rvauiText;
  EXPECT_FALSE(Enabled(props));
  EXPECT_FALSE(Enabled(valign));
  MainRVAControlPanel()->UserInterface = rvauiRTF;
  EXPECT_FALSE(Enabled(valign));
}

TEST_F(ObjectActions, ObjectPropertiesEditsThePictureAsOneStep) {
  Editor.AddNL(u"text", 0, 0);
  auto* pic = new TRVGraphicItemInfo(Data, std::make_unique<TBitmap>(), rvvaBaseline);
  // The 2:1 size matters: only the width is entered below, and a width of 100 must bring the
  // height to 100 * 100 / 200 = 50.
  static_cast<TBitmap*>(pic->GetImage())->SetSize(200, 100);
  pic->ParaNo = 0;
  Data->AddItem(u"", pic);
  Ready(1);
  TrvActionItemProperties props(&Owner);
  TDlgForm::ShowModalHook = [](TDlgForm& f) {
    auto& d = dynamic_cast<TfrmRVItemProp&>(f);
    auto* p = d.FindPages<TRVPicturePages>();
    // A failed assertion leaves only this lambda, so OK is then not clicked and the checks after
    // ExecuteTarget still run.
    ASSERT_EQ(d.GetCurrentPages(), p);
    p->seWidth->SetValue(100);
    p->cmbAlignTo->SetItemIndex(rvvaAbsMiddle);
    d.btnOk->Click();
  };
  props.ExecuteTarget(&Editor);
  // Fetched again by index after the edit, and once more after the undo, because the old pointer
  // may no longer be the item in the document.
  pic = static_cast<TRVGraphicItemInfo*>(Data->GetItem(1));
  EXPECT_EQ(pic->ImageWidth, Sheet.PixelsToUnits(100));
  EXPECT_EQ(pic->ImageHeight, Sheet.PixelsToUnits(50));
  EXPECT_EQ(pic->VAlign, rvvaAbsMiddle);
  EXPECT_EQ(Editor.UndoAction(), rvutModifyItem);
  Editor.Undo();
  pic = static_cast<TRVGraphicItemInfo*>(Data->GetItem(1));
  // Width 0 is the value from before the edit. A single undo restores it together with the
  // alignment, so the dialog's changes form one step.
  EXPECT_EQ(pic->ImageWidth, 0);
  EXPECT_EQ(pic->VAlign, rvvaBaseline);
}

TEST_F(ObjectActions, ObjectPositionShowsAndWritesTheAlignment) {
  Editor.AddNL(u"text", 0, 0);
  auto* pic = new TRVGraphicItemInfo(Data, std::make_unique<TBitmap>(), rvvaAbsMiddle);
  pic->ParaNo = 0;
  Data->AddItem(u"", pic);
  Ready(1);
  TrvActionVAlign valign(&Owner);
  // Stays -1 if the dialog never opens, which the check for 3 then reports.
  int shown = -1;
  TDlgForm::ShowModalHook = [&](TDlgForm& f) {
    auto& d = dynamic_cast<TfrmRVObjectAlign&>(f);
    shown = d.rg->GetItemIndex();
    EXPECT_EQ(d.rg->Items().Items(shown).Caption, u"middle to line middle");
    // Index 6 stands for rvvaRight, as the check after the command shows, so list positions must
    // stay in step with the alignment they write.
    d.rg->SetItemIndex(6);
    d.btnOk->Click();
  };
  valign.ExecuteTarget(&Editor);
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(Data->GetItemVAlign(1), rvvaRight);
  Editor.Undo();
  EXPECT_EQ(Data->GetItemVAlign(1), rvvaAbsMiddle);
}

TEST_F(ObjectActions, BackgroundCornerPlacementBecomesCenterAndColourIsOneUndoStep) {
  Editor.AddNL(u"text", 0, 0);
  Ready(0);
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(8, 8);
  Editor.SetBackgroundBitmap(bmp.get());
  // A corner placement has no entry of its own in the dialog: it is shown as index 4, and pressing
  // OK without touching anything stores bsCentered.
  Editor.SetBackgroundStyle(bsTopLeft);
  TRVFOptions opts = Editor.GetRVFOptions();
  opts.Include(rvfoSaveBack);
  Editor.SetRVFOptions(opts);
  TrvActionBackground back(&Owner);
  EXPECT_TRUE(Enabled(back));
  int shownStyle = -1;
  bool saveEnabled = false;
  TDlgForm::ShowModalHook = [&](TDlgForm& f) {
    auto& d = dynamic_cast<TfrmRVBack&>(f);
    shownStyle = d.rg->GetItemIndex();
    saveEnabled = d.btnSave->GetEnabled();
    d.btnOk->Click();
  };
  back.ExecuteTarget(&Editor);
  EXPECT_EQ(shownStyle, 4);
  EXPECT_TRUE(saveEnabled);
  EXPECT_EQ(Editor.GetBackgroundStyle(), bsCentered);
  EXPECT_EQ(Editor.UndoAction(), rvutBackground);

  // Replaces the first hook. This run changes only the colour, since the placement is already
  // centred.
  TDlgForm::ShowModalHook = [&](TDlgForm& f) {
    auto& d = dynamic_cast<TfrmRVBack&>(f);
    d.cmbColor->SetChosenColor(clYellow);
    d.rv->Color = clYellow;
    d.btnOk->Click();
  };
  back.ExecuteTarget(&Editor);
  EXPECT_EQ(Editor.GetColor(), clYellow);
  EXPECT_EQ(Editor.UndoAction(), rvutBackground);
  // Takes back the colour alone. The placement stays centred because the first run of the dialog
  // was a separate undo step.
  Editor.Undo();
  EXPECT_NE(Editor.GetColor(), clYellow);
  EXPECT_EQ(Editor.GetBackgroundStyle(), bsCentered);
  MainRVAControlPanel()->UserInterface = rvauiRTF;
  EXPECT_FALSE(Enabled(back));
}

}  // namespace
