// The in-place cell editor of a table in an editor: opening and closing it over a cell, typing in
// it with its steps joining the owner's undo list as one modify-item step, moving between cells
// with Tab and the arrows (Tab in the last cell adds a row, keys queued behind a Tab follow it),
// Shift+arrow at a cell's edge, and the rule that a posted message which frees the editor is
// dropped with an editor that is gone before it arrives.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/tables/RVTableCellEditor.h"
#include "engine/tables/RVTableUndo.h"
#include "engine/tables/TableTestUtil.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Input.h"

namespace {

std::string Utf8(const std::u16string& s) {
  std::string r;
  for (char16_t c : s) r += static_cast<char>(c);
  return r;
}

// The modifier keys as the key messages of the test find them.
void SetModifiers(bool Shift, bool Ctrl) {
  std::array<BYTE, 256> State{};
  if (Shift) State[VK_SHIFT] = 0x80;
  if (Ctrl) State[VK_CONTROL] = 0x80;
  SetKeyboardState(State.data());
}

struct TableCellEditor : ::testing::Test {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;
  TRVTableItemInfo* Table = nullptr;

  // "before", a Rows x Cols table whose cell (r, c) holds "rc", "after".
  void Open(int Rows, int Cols) {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    Sheet.UseSound = false;
    while (Sheet.TextStyles()->Count() < 3) Sheet.TextStyles()->Add();
    Editor = std::make_unique<TViroZereEdit>(nullptr);
    Editor->SetBounds(0, 0, 600, 400);
    Editor->SetStyle(&Sheet);
    TRVEditRVData& d = D();
    d.AddNL(u"before", 0, 0);
    auto T = TRVTableItemInfo::CreateEx(Rows, Cols, &d);
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) {
        TRVTableCellData* Cell = T->GetCells(r, c);
        Cell->Clear();
        Cell->AddNL(std::u16string{static_cast<char16_t>(u'0' + r), static_cast<char16_t>(u'0' + c)}, 0, 0);
      }
    Table = T.get();
    d.AddItem(u"", std::move(T));
    d.AddNL(u"after", 0, 0);
    Editor->HandleNeeded();
    Editor->Format();
    SetModifiers(false, false);
  }
  void TearDown() override { SetModifiers(false, false); }

  TRVEditRVData& D() const { return *Editor->GetEditRVData(); }
  TRVTableInplaceEdit* Cell() const { return Table->GetInplaceEdit(); }
  // The edited position as "r,c", or "-" when no cell is edited.
  std::string Edited() const {
    int r = -1, c = -1;
    return Table->GetEditedCell(r, c) ? std::to_string(r) + "," + std::to_string(c) : "-";
  }
  // The text of a cell: its editor's document while it is edited.
  std::string Text(int Row, int Col) const {
    TCustomRVData* Data = Table->GetCells(Row, Col)->GetRVData();
    std::u16string s;
    for (int i = 0; i < Data->ItemCount(); ++i) s += Data->GetItemTextW(i);
    return Utf8(s);
  }
  void Key(TWinControl* W, WORD VKey, bool Shift = false, bool Ctrl = false) {
    SetModifiers(Shift, Ctrl);
    W->Perform(WM_KEYDOWN, VKey, 0);
    ProcessMessages();
    SetModifiers(false, false);
  }
  void Type(TWinControl* W, const std::string& s) {
    for (char ch : s) W->Perform(WM_CHAR, static_cast<WPARAM>(ch), 0);
  }
  // Puts the caret of the edited cell at its start or end.
  void CaretInCell(bool AtEnd) {
    TRVEditRVData* Data = Cell()->GetEditRVData();
    const int i = AtEnd ? Data->ItemCount() - 1 : 0;
    const int o = AtEnd ? Data->GetOffsAfterItem(i) : Data->GetOffsBeforeItem(0);
    Data->SetSelectionBounds(i, o, i, o);
    Data->ChangeCaret();
  }
  // The owner's caret as "item:offset".
  std::string OwnerCaret() const {
    return std::to_string(D().GetCurItemNo()) + ":" + std::to_string(D().GetOffsetInCurItem());
  }
};

TEST_F(TableCellEditor, OpensOverTheCellWithItsItemsAndGivesThemBack) {
  Open(2, 2);
  TRVTableCellData* C = Table->GetCells(1, 0);
  Table->EditCell(1, 0);
  ASSERT_EQ(Edited(), "1,0");
  EXPECT_EQ(C->ItemCount(), 0) << "the cell is empty while it is edited";
  EXPECT_EQ(Text(1, 0), "10") << "the cell's document is the editor's";
  EXPECT_EQ(Cell()->GetParent(), Editor.get());
  EXPECT_EQ(Cell()->GetWidth(), C->FWidth);
  EXPECT_EQ(Editor->GetInplaceEditor(), Cell());
  EXPECT_EQ(Editor->GetTopLevelEditor(), Cell());
  EXPECT_EQ(Cell()->GetRootEditor(), Editor.get()) << "the cell editor's root is the owner";
  Table->CloseInplace(true);
  EXPECT_EQ(Edited(), "-");
  EXPECT_EQ(Utf8(C->GetItemTextW(0)), "10");
  EXPECT_TRUE(CheckTableInvariants(*Table));
}

TEST_F(TableCellEditor, ReadOnlyAndRefusalFollowTheOwner) {
  Open(1, 2);
  int Asked = 0;
  Editor->OnChanging = [&](TCustomViroZereEdit*, bool&) { ++Asked; };
  bool Allow = false;
  Table->FOnCellEditing = [&](TRVTableItemInfo*, int, int, bool, bool& AllowEdit) { AllowEdit = Allow; };
  Table->EditCell(0, 1);
  EXPECT_EQ(Edited(), "-") << "OnCellEditing refused";
  Allow = true;
  Table->EditCell(0, 1);
  ASSERT_EQ(Edited(), "0,1");
  Editor->SetReadOnly(true);
  EXPECT_TRUE(Cell()->GetReadOnly());
  Type(Cell(), "x");
  EXPECT_EQ(Text(0, 1), "01") << "a read-only owner refuses typing in the cell";
  Editor->SetReadOnly(false);
  Asked = 0;
  Type(Cell(), "x");
  EXPECT_EQ(Text(0, 1), "x01");
  EXPECT_EQ(Asked, 1) << "the owner's gate is asked once for a typed character";
}

// Typing in a cell, leaving it and typing outside: one modify-item step for the cell's edits,
// then the later step; undo and redo restore both.
TEST_F(TableCellEditor, CellEditsBecomeOneModifyItemStepBeforeTheLaterStep) {
  Open(2, 2);
  Table->EditCell(0, 1);
  ASSERT_TRUE(Cell());
  CaretInCell(true);
  Type(Cell(), "ab");
  Key(Cell(), VK_RETURN);
  Type(Cell(), "c");
  EXPECT_EQ(Text(0, 1), "01abc");
  // Leaving the cell: the caret goes to the paragraph after the table.
  D().SetSelectionBounds(2, 6, 2, 6);
  ASSERT_EQ(Edited(), "-");
  Type(Editor.get(), "Z");
  ASSERT_EQ(Utf8(D().GetItemTextW(2)), "afterZ");
  TRVUndoList& U = *D().UndoList;
  ASSERT_EQ(U.Count(), 2);
  EXPECT_EQ(U.Items(0)->UndoType, rvutModifyItem);
  ASSERT_EQ(U.Items(0)->Count(), 1);
  auto* Record = dynamic_cast<TRVUndoCellModify*>(U.Items(0)->Items(0));
  ASSERT_TRUE(Record);
  EXPECT_EQ(Record->Row, 0);
  EXPECT_EQ(Record->Col, 1);
  EXPECT_FALSE(Record->IsRedo);
  EXPECT_EQ(U.Items(1)->UndoType, rvutTyping);

  Editor->Undo();
  EXPECT_EQ(Utf8(D().GetItemTextW(2)), "after");
  Editor->Undo();
  ASSERT_EQ(Edited(), "0,1") << "undoing the cell step opens the editor on the cell";
  EXPECT_EQ(Text(0, 1), "01abc") << "the cell's undo is posted, not run inside the owner's";
  Type(Cell(), "q");
  EXPECT_EQ(Text(0, 1), "01abc") << "typing waits for the posted undo";
  ProcessMessages();
  // The cell editor undoes its steps one by one, then the owner has nothing left.
  while (Cell() && Cell()->UndoAction() != rvutNone) Editor->Undo();
  EXPECT_EQ(Text(0, 1), "01");
  EXPECT_EQ(D().UndoList->Count(), 0);

  while (Editor->RedoAction() != rvutNone) {
    Editor->Redo();
    ProcessMessages();
  }
  EXPECT_EQ(Utf8(D().GetItemTextW(2)), "afterZ");
  EXPECT_EQ(Utf8(Table->GetCells(0, 1)->GetItemTextW(0)) + Utf8(Table->GetCells(0, 1)->GetItemTextW(1)), "01abc");
  EXPECT_EQ(Edited(), "-") << "redoing the outer step closed the cell editor";
  ASSERT_EQ(D().UndoList->Count(), 2);
  EXPECT_EQ(D().UndoList->Items(0)->UndoType, rvutModifyItem);
  EXPECT_TRUE(CheckTableInvariants(*Table));
}

// The undo a cell step posts to the cell editor does not switch off a read-only mode that the
// owner got before the message arrived: the step waits in the cell editor instead.
TEST_F(TableCellEditor, PostedCellUndoLeavesAReadOnlyOwnerReadOnly) {
  Open(1, 2);
  Table->EditCell(0, 1);
  CaretInCell(true);
  Type(Cell(), "ab");
  Table->CloseInplace(true);
  Editor->Undo();
  ASSERT_EQ(Edited(), "0,1");
  Editor->SetReadOnly(true);
  ProcessMessages();
  EXPECT_TRUE(Editor->GetReadOnly());
  EXPECT_EQ(Text(0, 1), "01ab");
  Editor->SetReadOnly(false);
  EXPECT_NE(Cell()->UndoAction(), rvutNone) << "the step is still the cell editor's";
  while (Cell()->UndoAction() != rvutNone) Editor->Undo();
  EXPECT_EQ(Text(0, 1), "01");
}

TEST_F(TableCellEditor, AnOuterStepMergesTheOpenEditorsStepsFirst) {
  Open(1, 2);
  Table->EditCell(0, 0);
  CaretInCell(true);
  Type(Cell(), "x");
  // A step of the owner while the cell editor stays open.
  D().BeginUndoSequence(rvutTable, true);
  D().EndUndoSequence();
  ASSERT_GE(D().UndoList->Count(), 1);
  EXPECT_EQ(D().UndoList->Items(0)->UndoType, rvutModifyItem);
  EXPECT_EQ(Cell()->UndoAction(), rvutNone) << "the cell's steps moved to the owner";
}

TEST_F(TableCellEditor, TabInTheLastCellAddsARowCopyingTheLastRow) {
  Open(2, 2);
  Table->GetRows()->GetRow(1)->FVAlign = rvcBottom;
  Table->GetCells(1, 1)->SetColor(clRed);
  Table->EditCell(1, 1);
  Key(Cell(), VK_TAB);
  ASSERT_EQ(Table->RowCount(), 3);
  EXPECT_EQ(Edited(), "2,0") << "the caret goes to the new row's first cell";
  EXPECT_EQ(Table->GetRows()->GetRow(2)->FVAlign, rvcBottom);
  EXPECT_EQ(Table->GetCells(2, 1)->GetCellColorProp(), clRed);
  EXPECT_TRUE(CheckTableInvariants(*Table));
  // Undoing the added row is one step of the owner.
  Table->CloseInplace(true);
  Editor->Undo();
  EXPECT_EQ(Table->RowCount(), 2);

  // With the switch off, or with a refusing owner, Tab in the last cell stays there.
  RVTableAutoAddRow = false;
  Table->EditCell(1, 1);
  Key(Cell(), VK_TAB);
  RVTableAutoAddRow = true;
  EXPECT_EQ(Table->RowCount(), 2);
  EXPECT_EQ(Edited(), "1,1");
  Editor->OnChanging = [](TCustomViroZereEdit*, bool& CanEdit) { CanEdit = false; };
  Key(Cell(), VK_TAB);
  EXPECT_EQ(Table->RowCount(), 2);
  EXPECT_EQ(Edited(), "1,1");
}

// A fast typist's keys wait in the window system's queue behind the Tab: each goes to the cell the
// caret is in when its turn comes, so what follows a Tab lands in the next cell.
TEST_F(TableCellEditor, KeysQueuedBehindTabGoToTheNextCell) {
  Open(1, 3);
  Editor->SetVisible(true);
  Table->EditCell(0, 0);
  ASSERT_TRUE(Cell());
  CaretInCell(true);
  Cell()->SetFocus();
  const std::pair<WORD, char16_t> Keys[] = {{'A', u'a'}, {VK_TAB, u'\t'}, {'B', u'b'}, {VK_TAB, u'\t'}, {'C', u'c'}};
  for (const auto& [VKey, Char] : Keys) QueueKeyStroke(Editor->GetHandle(), VKey, Char);
  EXPECT_EQ(Text(0, 0), "00") << "nothing arrives before the queue runs";
  ProcessMessages();
  EXPECT_EQ(Edited(), "0,2");
  EXPECT_EQ(Text(0, 0), "00a");
  EXPECT_EQ(Text(0, 1), "b01");
  EXPECT_EQ(Text(0, 2), "c02");
}

TEST_F(TableCellEditor, CtrlTabTypesATabAndTabAloneDoesNot) {
  Open(1, 2);
  Table->EditCell(0, 0);
  CaretInCell(true);
  SetModifiers(false, true);
  Cell()->Perform(WM_KEYDOWN, VK_TAB, 0);
  ProcessMessages();
  SetModifiers(false, false);
  EXPECT_EQ(Edited(), "0,0");
  EXPECT_EQ(Cell()->GetEditRVData()->ItemCount(), 2) << "a tab item follows the text";
  Cell()->Perform(WM_CHAR, VK_TAB, 0);
  EXPECT_EQ(Cell()->GetEditRVData()->ItemCount(), 2) << "a Tab character alone is swallowed";
}

// Moves between cells from the keys: the start cell, the caret at its start or end, the key with
// Shift, and where the editing ends up ("r,c", or the owner's caret "item:offset" before or after
// the table).
TEST_F(TableCellEditor, KeysAtCellEdgesMoveAsTheTableSays) {
  struct Case {
    int Row, Col;
    bool AtEnd;
    WORD VKey;
    bool Shift;
    std::string Expected;
    bool Ctrl = false;
    bool Beeps = false;
  };
  const Case Cases[] = {
      {0, 0, true, VK_TAB, false, "0,1"},
      {0, 2, true, VK_TAB, false, "1,0"},
      {1, 0, false, VK_TAB, true, "0,2"},
      {0, 0, true, VK_RIGHT, false, "0,1"},
      {0, 2, true, VK_RIGHT, false, "1,0"},
      {2, 2, true, VK_RIGHT, false, "1:1"},
      {0, 0, false, VK_LEFT, false, "1:0"},
      {1, 0, false, VK_LEFT, false, "0,2"},
      {0, 1, false, VK_UP, false, "1:0"},
      {2, 1, false, VK_UP, false, "1,1"},
      {1, 1, true, VK_DOWN, false, "2,1"},
      {2, 0, true, VK_DOWN, false, "1:1"},
      // Shift+Tab in the first cell: a beep, the caret stays.
      {0, 0, false, VK_TAB, true, "0,0", false, true},
      // Ctrl+Home and Ctrl+End: the start and the end of the whole document.
      {1, 1, false, VK_HOME, false, "0:1", true},
      {1, 1, true, VK_END, false, "2:6", true},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE("from " + std::to_string(c.Row) + "," + std::to_string(c.Col) + " key " + std::to_string(c.VKey) +
                 (c.Shift ? " shift" : ""));
    Open(3, 3);
    Table->EditCell(c.Row, c.Col);
    ASSERT_TRUE(Cell());
    CaretInCell(c.AtEnd);
    const int Beeps = MessageBeepCount();
    Key(Cell(), c.VKey, c.Shift, c.Ctrl);
    EXPECT_EQ(MessageBeepCount() > Beeps, c.Beeps);
    const std::string Got = Edited() != "-" ? Edited() : OwnerCaret();
    EXPECT_EQ(Got, c.Expected);
    EXPECT_EQ(Table->RowCount(), 3);
    EXPECT_TRUE(CheckTableInvariants(*Table));
  }
}

TEST_F(TableCellEditor, UpAndDownKeepTheCaretColumnAndLandOnTheNearLine) {
  Open(3, 2);
  // Cell (1,0) holds two lines; from (2,0) up lands on its last line, from (0,0) down on its first.
  TRVTableCellData* Two = Table->GetCells(1, 0);
  Two->Clear();
  Two->AddNL(u"abcdef", 0, 0);
  Two->AddNL(u"ghijkl", 0, 0);
  Editor->Format();
  Table->EditCell(2, 0);
  TRVEditRVData* Data = Cell()->GetEditRVData();
  Data->SetSelectionBounds(0, 2, 0, 2);
  Data->ChangeCaret();
  Key(Cell(), VK_UP);
  ASSERT_EQ(Edited(), "1,0");
  EXPECT_EQ(Cell()->GetEditRVData()->GetCurItemNo(), 1) << "the last line of the cell above";
  EXPECT_EQ(Cell()->GetEditRVData()->GetOffsetInCurItem(), 2) << "at the same x";
  Table->EditCell(0, 0);
  CaretInCell(true);
  Key(Cell(), VK_DOWN);
  ASSERT_EQ(Edited(), "1,0");
  EXPECT_EQ(Cell()->GetEditRVData()->GetCurItemNo(), 0) << "the first line of the cell below";
}

TEST_F(TableCellEditor, MovingRightFromAMergedCellSkipsTheMergedArea) {
  Open(2, 4);
  Table->GetRows()->MergeCells(0, 0, 2, 1, true, false);
  Editor->Format();
  int r = -1, c = -1;
  EXPECT_TRUE(Table->GetCellTo(0, 0, TRVTableItemInfo::rvcdRight, r, c, true, false));
  EXPECT_EQ(std::to_string(r) + "," + std::to_string(c), "0,2");
  EXPECT_TRUE(Table->GetCellTo(1, 1, TRVTableItemInfo::rvcdUp, r, c, true, false));
  EXPECT_EQ(std::to_string(r) + "," + std::to_string(c), "0,0") << "up names the main cell";
  EXPECT_TRUE(Table->GetCellTo(1, 0, TRVTableItemInfo::rvcdPrev, r, c, true, false));
  EXPECT_EQ(std::to_string(r) + "," + std::to_string(c), "0,3");
  Table->EditCell(0, 0);
  CaretInCell(true);
  Key(Cell(), VK_RIGHT);
  EXPECT_EQ(Edited(), "0,2");
}

// Shift+arrow at a cell's edge closes the editor and selects the cell with its neighbour.
TEST_F(TableCellEditor, ShiftArrowAtTheEdgeStartsACellSelection) {
  struct Case {
    WORD VKey;
    bool AtEnd;
    int Rows, Cols;  // the selected rectangle from (1,1)
  };
  for (const Case& c :
       {Case{VK_RIGHT, true, 1, 2}, Case{VK_DOWN, true, 2, 1}, Case{VK_LEFT, false, 1, 2}, Case{VK_UP, false, 2, 1}}) {
    SCOPED_TRACE(c.VKey);
    Open(3, 3);
    Table->EditCell(1, 1);
    CaretInCell(c.AtEnd);
    Key(Cell(), c.VKey, true);
    EXPECT_EQ(Edited(), "-");
    int TopRow = -1, LeftCol = -1, RowOffs = 0, ColOffs = 0;
    Table->GetSelectionBounds(TopRow, LeftCol, RowOffs, ColOffs);
    EXPECT_EQ(std::abs(RowOffs) + 1, c.Rows);
    EXPECT_EQ(std::abs(ColOffs) + 1, c.Cols);
  }
}

// The messages that free the editor are posted; one queued for an editor that is gone is dropped,
// and so are the queued undo requests that RemoveUndoMessagesFromQueue takes back.
TEST_F(TableCellEditor, QueuedMessagesOfADestroyedEditorAreDropped) {
  Open(2, 2);
  Table->EditCell(0, 0);
  ASSERT_TRUE(Cell());
  TRVTableInplaceEdit* First = Cell();
  PostMessage(First->GetHandle(), WM_RVMOVEEDITOR, TRVTableItemInfo::rvcdNext, 0);
  PostMessage(First->GetHandle(), WM_RVCLOSEINPLACE, 0, 0);
  EXPECT_EQ(Edited(), "0,0") << "nothing happens before the queue runs";
  Table->CloseInplace(true);
  ProcessMessages();
  EXPECT_EQ(Edited(), "-") << "the move queued for the freed editor did not run";

  // Tab moves at once; a close still queued for the editor it freed does not close the next one.
  Table->EditCell(0, 0);
  TRVTableInplaceEdit* Second = Cell();
  PostMessage(Second->GetHandle(), WM_RVCLOSEINPLACE, 0, 0);
  SetModifiers(false, false);
  Second->Perform(WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(Edited(), "0,1");
  ProcessMessages();
  EXPECT_EQ(Edited(), "0,1");

  // A queued cell undo taken back does not run.
  CaretInCell(true);
  Type(Cell(), "k");
  PostMessage(Cell()->GetHandle(), WM_RVINPLACEUNDO, 0, 0);
  Cell()->RemoveUndoMessagesFromQueue();
  ProcessMessages();
  EXPECT_EQ(Text(0, 1), "01k");
}

TEST_F(TableCellEditor, MouseEventsOfTheCellGoToTheRootViewer) {
  Open(1, 2);
  int Downs = 0, ItemNo = -1;
  Editor->OnRVMouseDown = [&](TObject* Sender, TMouseButton, TShiftState, int Item, int, int) {
    EXPECT_EQ(Sender, Editor.get());
    ++Downs;
    ItemNo = Item;
  };
  Table->EditCell(0, 1);
  ASSERT_TRUE(Cell());
  Table->RelayInplaceMouse(true, mbLeft, TShiftState(), 3, 3);
  EXPECT_EQ(Downs, 0) << "posted, not raised inside the cell editor's handling";
  ProcessMessages();
  EXPECT_EQ(Downs, 1);
  EXPECT_EQ(ItemNo, 1) << "the table's item in the root document";
}

// A style applied to several cells records each cell's steps made in a hidden editor; one undo
// of the owner takes them all back through another hidden editor, and redo applies them again.
TEST_F(TableCellEditor, MultiCellStepUndoesEachCellThroughAHiddenEditor) {
  Open(2, 2);
  auto Styles = [&] {
    std::string s;
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) s += std::to_string(Table->GetCells(r, c)->GetItem(0)->StyleNo);
    return s;
  };
  D().BeginUndoSequence(rvutTableCell, true);
  TRVUndoMultiCellsModify* Record = RVTableAddMultiCellsUndo(&D(), 1);
  ASSERT_TRUE(Record);
  {
    TRVTableTemporalEditor Temp(Editor.get());
    TRVEditRVData* TD = Temp.GetEditRVData();
    EXPECT_EQ(TD->GetAbsoluteRootData(), &D());
    for (auto [r, c] : {std::pair{0, 0}, std::pair{1, 1}}) {
      TRVTableCellData* C = Table->GetCells(r, c);
      TD->Clear();
      TD->DrainFrom(C);
      Temp.Format();
      TD->SelectAll();
      Temp.ApplyTextStyle(2);
      Record->RowList.Add(r);
      Record->ColList.Add(c);
      Record->CountList.Add(TD->UndoList->Count());
      while (TD->UndoList->Count()) {
        auto* Step = static_cast<TRVUndoInfos*>(TD->UndoList->Get(0));
        TD->UndoList->DeleteAsPointer(0);
        Step->ChangeUndoList(Record->UndoList.get());
        Record->UndoList->Add(Step);
      }
      C->DrainFrom(TD);
    }
  }
  D().EndUndoSequence();
  Editor->Format();
  ASSERT_EQ(Styles(), "2002");
  Editor->Undo();
  EXPECT_EQ(Styles(), "0000");
  ASSERT_EQ(D().RedoList->Count(), 1);
  Editor->Redo();
  EXPECT_EQ(Styles(), "2002");
  Editor->Undo();
  EXPECT_EQ(Styles(), "0000");
  EXPECT_TRUE(CheckTableInvariants(*Table));
}

TEST_F(TableCellEditor, BackgroundPictureRecordSwapsThePictures) {
  Open(1, 2);
  for (int Row : {-1, 0}) {
    SCOPED_TRACE(Row);
    auto Picture = [&]() -> TGraphic* {
      return Row < 0 ? Table->GetBackgroundImage() : Table->GetCells(0, 1)->GetBackgroundImage();
    };
    D().BeginUndoSequence(rvutTableCell, true);
    auto* R = static_cast<TRVUndoModifyBackgroundImage*>(
        RVTableAddUndo(&D(), &TRVUndoModifyBackgroundImage::Make, 1, false, false));
    ASSERT_TRUE(R);
    R->Row = Row;
    R->Col = 1;
    TBitmap Bmp;
    Bmp.SetSize(4, 3);
    if (Row < 0)
      Table->SetBackgroundImage(&Bmp);
    else
      Table->GetCells(0, 1)->SetBackgroundImage(&Bmp);
    D().EndUndoSequence();
    ASSERT_TRUE(Picture());
    Editor->Undo();
    EXPECT_TRUE(!Picture() || Picture()->GetEmpty());
    Editor->Redo();
    ASSERT_TRUE(Picture());
    EXPECT_EQ(Picture()->GetWidth(), 4);
    EXPECT_EQ(Picture()->GetHeight(), 3);
  }
}

// Clearing the document or destroying the owner while a cell is edited frees the cell editor in
// the clearing state (nothing is laid out, nothing is left behind); leaving the table does not.
TEST_F(TableCellEditor, ClearingOrDestroyingWhileACellIsEditedClosesTheEditor) {
  int EndEdits = 0;
  bool WasClearing = false;
  for (int Way = 0; Way < 3; ++Way) {
    SCOPED_TRACE(Way);
    Open(2, 2);
    Table->FOnCellEndEdit = [&](TRVTableItemInfo*, int, int, bool Clearing) {
      ++EndEdits;
      WasClearing = Clearing;
    };
    Table->EditCell(1, 1);
    ASSERT_TRUE(Cell());
    CaretInCell(true);
    Type(Cell(), "q");
    EndEdits = 0;
    switch (Way) {
      case 0:
        Editor->Clear();
        EXPECT_EQ(Editor->GetInplaceEditor(), nullptr);
        break;
      case 1:
        // Not a clearing: the caret leaving the table closes the editor and lays the cell out.
        D().SetSelectionBounds(0, 1, 0, 1);
        EXPECT_EQ(Editor->GetInplaceEditor(), nullptr);
        EXPECT_EQ(Utf8(Table->GetCells(1, 1)->GetItemTextW(0)), "11q");
        EXPECT_GT(Table->GetCells(1, 1)->DrawItems->Count(), 0);
        break;
      case 2: Editor.reset(); break;
    }
    EXPECT_EQ(EndEdits, 1);
    EXPECT_EQ(WasClearing, Way != 1);
    ProcessMessages();
    Editor.reset();
  }
}

TEST_F(TableCellEditor, ACellTallerThanTenThousandPixelsScrollsInItsEditor) {
  Open(2, 1);
  TRVTableCellData* Tall = Table->GetCells(0, 0);
  Tall->Clear();
  for (int i = 0; i < 1200; ++i) Tall->AddNL(u"line", 0, 0);
  Table->Changed();
  Editor->Format();
  ASSERT_GT(Tall->FHeight, 10000);
  Table->EditCell(0, 0);
  ASSERT_TRUE(Cell());
  EXPECT_EQ(Cell()->GetHeight(), 10000);
  EXPECT_TRUE(Cell()->NormalScrolling);
  Table->EditCell(1, 0);
  EXPECT_FALSE(Cell()->NormalScrolling) << "a short cell's editor is as tall as the cell";
  EXPECT_EQ(Cell()->GetHeight(), Table->GetCells(1, 0)->FHeight);
}

// A table in a cell: editing its cell opens the outer cell's editor first, the inner editor lies
// in the outer one, and undo goes back through both levels.
TEST_F(TableCellEditor, NestedTableCellIsEditedAndUndoneThroughBothEditors) {
  Open(1, 2);
  TRVTableCellData* OuterCell = Table->GetCells(0, 0);
  auto InnerOwned = TRVTableItemInfo::CreateEx(2, 2, OuterCell);
  TRVTableItemInfo* Inner = InnerOwned.get();
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      Inner->GetCells(r, c)->Clear();
      Inner->GetCells(r, c)->AddNL(std::u16string{u'i', char16_t(u'0' + r), char16_t(u'0' + c)}, 0, 0);
    }
  OuterCell->AddItem(u"", std::move(InnerOwned));
  Table->Changed();
  Editor->Format();

  Inner->EditCell(1, 1);
  ASSERT_EQ(Edited(), "0,0") << "the outer cell is edited first";
  TRVTableInplaceEdit* InnerEditor = Inner->GetInplaceEdit();
  ASSERT_TRUE(InnerEditor);
  EXPECT_EQ(InnerEditor->GetParent(), Cell());
  EXPECT_EQ(Editor->GetTopLevelEditor(), InnerEditor);
  EXPECT_EQ(InnerEditor->GetRootEditor(), Editor.get());
  TRVEditRVData* ID = InnerEditor->GetEditRVData();
  ID->SetSelectionBounds(0, 4, 0, 4);
  ID->ChangeCaret();
  Type(InnerEditor, "n");
  EXPECT_EQ(Utf8(ID->GetItemTextW(0)), "i11n");
  // Out of both tables, then a change outside.
  D().SetSelectionBounds(2, 5, 2, 5);
  ASSERT_EQ(Edited(), "-");
  Type(Editor.get(), "Z");
  ASSERT_EQ(D().UndoList->Count(), 2);
  EXPECT_EQ(D().UndoList->Items(0)->UndoType, rvutModifyItem);
  EXPECT_EQ(Utf8(Inner->GetCells(1, 1)->GetItemTextW(0)), "i11n");

  for (int i = 0; i < 6 && D().UndoList->Count() + (Cell() ? 1 : 0) > 0; ++i) {
    Editor->Undo();
    ProcessMessages();
  }
  EXPECT_EQ(Utf8(D().GetItemTextW(2)), "after");
  TCustomRVData* InnerData = Inner->GetCells(1, 1)->GetRVData();
  EXPECT_EQ(Utf8(InnerData->GetItemTextW(0)), "i11") << "the inner cell's typing undone";
  D().SetSelectionBounds(0, 1, 0, 1);
  EXPECT_EQ(Utf8(Inner->GetCells(1, 1)->GetItemTextW(0)), "i11");
  EXPECT_TRUE(CheckTableInvariants(*Inner));
}

// Keys in the cell of a table nested in a cell that close both cell editors: Ctrl+Home and
// Ctrl+End take the caret to the document, and Ctrl+Z removes the inner table the key is in.
// The editors are freed while the key is handled; nothing of them is touched after.
TEST_F(TableCellEditor, KeysInANestedCellThatCloseItsEditorTouchNothingOfIt) {
  const struct {
    const char* Name;
    WORD Key;
    std::string Caret;  // the owner's caret after the key
  } Cases[] = {{"Ctrl+Home", VK_HOME, "0:1"}, {"Ctrl+End", VK_END, "2:6"}, {"Ctrl+Z", 'Z', ""}};
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Name);
    Open(1, 1);
    Table->EditCell(0, 0);
    ASSERT_TRUE(Cell());
    CaretInCell(/*AtEnd=*/true);
    ASSERT_TRUE(Cell()->InsertItem(u"", TRVTableItemInfo::CreateEx(1, 1, Cell()->GetEditRVData()).release()));
    Key(Cell(), VK_LEFT);
    TCustomViroZereEdit* Inner = Editor->GetTopLevelEditor();
    ASSERT_NE(Inner, Cell()) << "Left goes into the inner table's cell";
    ASSERT_EQ(Inner->GetParent(), Cell());
    Key(Inner, c.Key, /*Shift=*/false, /*Ctrl=*/true);
    if (c.Key == 'Z') {
      ASSERT_TRUE(Cell()) << "the outer cell stays edited";
      EXPECT_EQ(Cell()->GetEditRVData()->ItemCount(), 1) << "the inner table is gone";
      EXPECT_EQ(Editor->GetTopLevelEditor(), Cell());
    } else {
      EXPECT_EQ(Edited(), "-");
      EXPECT_EQ(OwnerCaret(), c.Caret);
    }
    EXPECT_TRUE(CheckTableInvariants(*Table));
  }
}

// A cell's line laid out for a longer text than its item holds now (an undo that took text away,
// the line not yet formatted again): placing the caret measures the line on the text there is, and
// reads nothing past it.
TEST_F(TableCellEditor, TheCaretLineOfALineLaidOutForALongerTextReadsOnlyTheText) {
  Open(1, 2);
  Table->EditCell(0, 0);
  ASSERT_TRUE(Cell());
  CaretInCell(/*AtEnd=*/true);
  Type(Cell(), "abcdefghijklmnopqrst");
  TRVEditRVData* Data = Cell()->GetEditRVData();
  ASSERT_EQ(Data->DrawItems->Count(), 1);
  ASSERT_EQ(Data->DrawItems->Get(0)->TextLength, 22);
  // The text shorter than the line, in a buffer of its own size.
  Data->SetItemTextW(0, std::u16string(u"00abcdefghij"));
  Data->GetItem(0)->ItemText.shrink_to_fit();
  for (int Offs : {1, 13}) {
    Data->SetSelectionBounds(0, Offs, 0, Offs);
    Data->ChangeCaret();
    EXPECT_LE(Data->CharEnds.Count(), 13);
  }
  Cell()->Format();
  EXPECT_EQ(Data->DrawItems->Get(0)->TextLength, 12);
}

// A click inside the cell editor places its caret and leaves the editor open, with no cell
// selection left behind once the button is up.
TEST_F(TableCellEditor, AClickInTheCellEditorKeepsItOpen) {
  Open(2, 2);
  Table->EditCell(0, 1);
  ASSERT_TRUE(Cell());
  TRVTableInplaceEdit* E = Cell();
  E->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(25, 5));
  E->Perform(WM_LBUTTONUP, 0, MakeLParam(25, 5));
  ProcessMessages();
  ASSERT_EQ(Cell(), E);
  EXPECT_EQ(Edited(), "0,1");
  EXPECT_FALSE(Table->FMakingSelection);
  EXPECT_EQ(E->GetEditRVData()->GetCurItemNo(), 0);
  Type(E, "k");
  EXPECT_EQ(Text(0, 1).find('k') != std::string::npos, true);
}

// Without cell borders the cell editor draws the grid line around itself; with borders it does
// not.
TEST_F(TableCellEditor, GridLinesAroundTheEditorWithoutCellBorders) {
  Open(1, 2);
  Sheet.GridColor = clRed;
  Sheet.GridStyle = psSolid;
  auto RedOnLeftEdge = [&] {
    TRVTableInplaceEdit* E = Cell();
    TBitmap Bmp;
    Bmp.SetPixelFormat(pf32bit);
    Bmp.SetSize(E->GetWidth(), E->GetHeight());
    E->PaintTo(Bmp.GetCanvas(), 0, 0);
    int Red = 0;
    for (int y = 0; y < E->GetHeight(); ++y) Red += (Bmp.GetPixel(0, y) & 0xFFFFFF) == (clRed & 0xFFFFFF);
    return Red;
  };
  Table->EditCell(0, 0);
  ASSERT_TRUE(Cell());
  EXPECT_GE(RedOnLeftEdge(), Cell()->GetHeight() - 1);
  Table->CloseInplace(true);
  Table->SetCellBorderWidth(1);
  Editor->Format();
  Table->EditCell(0, 0);
  EXPECT_EQ(RedOnLeftEdge(), 0);
}

// A half-transparent cell over a coloured table: the cell editor shows the table's colour
// through the cell's, as the table paints the cell.
TEST_F(TableCellEditor, TransparentCellShowsTheTableThroughItsColour) {
  Open(1, 2);
  Table->SetColor(rvtcColor, clBlue);
  Table->GetCells(0, 0)->SetColor(clRed);
  Table->GetCells(0, 0)->SetOpacity(50000);
  Editor->Format();
  Table->EditCell(0, 0);
  TRVTableInplaceEdit* E = Cell();
  ASSERT_TRUE(E);
  TBitmap Bmp;
  Bmp.SetPixelFormat(pf32bit);
  Bmp.SetSize(E->GetWidth(), E->GetHeight());
  E->PaintTo(Bmp.GetCanvas(), 0, 0);
  const TColor Px = Bmp.GetPixel(E->GetWidth() - 3, E->GetHeight() - 3) & 0xFFFFFF;
  const int Red = Px & 0xFF, Blue = (Px >> 16) & 0xFF;
  EXPECT_GT(Red, 0x40) << std::hex << Px;
  EXPECT_GT(Blue, 0x40) << std::hex << Px;
}

// A stored editor comes back on the same cell with the same selection; a stored selection that
// no longer fits the cell is left alone.
TEST_F(TableCellEditor, SaveAndRestoreKeepTheCellAndItsSelection) {
  Open(2, 2);
  Table->EditCell(1, 1);
  Cell()->GetEditRVData()->SetSelectionBounds(0, 2, 0, 3);
  Table->SaveInplace();
  EXPECT_EQ(Edited(), "-");
  ASSERT_TRUE(Table->FStoredInplace.Stored);
  Table->RestoreInplace();
  ASSERT_EQ(Edited(), "1,1");
  EXPECT_FALSE(Table->FStoredInplace.Stored);
  int sn = -1, so = -1, en = -1, eo = -1;
  Cell()->GetEditRVData()->GetSelectionBounds(sn, so, en, eo, true);
  EXPECT_EQ(std::to_string(sn) + ":" + std::to_string(so) + "-" + std::to_string(en) + ":" + std::to_string(eo),
            "0:2-0:3");

  Table->SaveInplace();
  Table->FStoredInplace.EndNo = 7;
  Table->RestoreInplace();
  EXPECT_EQ(Edited(), "1,1") << "the editor opens; only the selection is not restored";
}

// The editor follows its cell: a new line makes the cell and the editor taller, a long word
// makes both wider, and the document below the table moves down.
TEST_F(TableCellEditor, TheEditorFollowsItsCellsSize) {
  Open(2, 2);
  Table->EditCell(0, 0);
  CaretInCell(true);
  TRVTableCellData* C = Table->GetCells(0, 0);
  const int Height = Cell()->GetHeight(), Width = Cell()->GetWidth();
  const int TableHeight = Table->GetTableHeight();
  Key(Cell(), VK_RETURN);
  Type(Cell(), "x");
  EXPECT_GT(Cell()->GetHeight(), Height);
  EXPECT_EQ(Cell()->GetHeight(), C->FHeight);
  EXPECT_GT(Table->GetTableHeight(), TableHeight);
  Type(Cell(), "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwww");
  EXPECT_GT(Cell()->GetWidth(), Width);
  EXPECT_EQ(Cell()->GetWidth(), C->FWidth);
  EXPECT_TRUE(CheckTableInvariants(*Table));
}

// Undo in a cell editor without steps of its own closes it (through a posted message) and undoes
// the owner's last step.
TEST_F(TableCellEditor, UndoWithoutCellStepsClosesTheEditorAndUndoesTheOwner) {
  Open(1, 2);
  D().SetSelectionBounds(0, 7, 0, 7);
  Type(Editor.get(), "Q");
  ASSERT_EQ(Utf8(D().GetItemTextW(0)), "beforeQ");
  Table->EditCell(0, 0);
  ASSERT_TRUE(Cell());
  Cell()->Undo();
  EXPECT_EQ(Edited(), "0,0") << "the editor is not freed inside its own call";
  ProcessMessages();
  EXPECT_EQ(Edited(), "-");
  EXPECT_EQ(Utf8(D().GetItemTextW(0)), "before");
}

// The clicks after the one that opened the editor: the next press is a double click, and a
// double click after it a triple click, relayed to the root viewer.
TEST_F(TableCellEditor, ClicksAfterTheOpeningClickMakeDoubleAndTripleClicks) {
  Open(1, 2);
  Table->CreateInplace(-1, 0, 1, false, true, false, true, true);
  TRVTableInplaceEdit* E = Cell();
  ASSERT_TRUE(E);
  ASSERT_NE(E->FClickTime, 0u);
  const int Waiting = PostedMessageDataCount();
  E->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
  E->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
  EXPECT_NE(E->FClickTime, 0u) << "the second click became a double click";
  const int Posted = PostedMessageDataCount();
  E->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(5, 5));
  EXPECT_EQ(E->FClickTime, 0u);
  EXPECT_EQ(PostedMessageDataCount(), Posted + 1) << "the triple click goes to the root viewer";
  ProcessMessages();
  EXPECT_EQ(PostedMessageDataCount(), Waiting) << "the root viewer took every relayed event";
  E->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
}

}  // namespace
