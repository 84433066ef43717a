// The steps made in a cell editor outlive it: they join the owner's undo and redo lists when the
// cell is left, and they are freed later (the document cleared or destroyed, the redo list
// dropped by an edit outside the table) with nothing of the freed cell editor touched.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/tables/RVTableCellEditor.h"
#include "engine/tables/TableTestUtil.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Input.h"

namespace {

std::string UndoUtf8(const std::u16string& s) {
  std::string r;
  for (char16_t c : s) r += static_cast<char>(c);
  return r;
}

struct TableCellUndoLifetime : ::testing::Test {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;
  TRVTableItemInfo* Table = nullptr;

  // "before", a 1 x 2 table of "00" and "01", "after".
  void SetUp() override {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    Sheet.UseSound = false;
    while (Sheet.TextStyles()->Count() < 3) Sheet.TextStyles()->Add();
    Editor = std::make_unique<TViroZereEdit>(nullptr);
    Editor->SetBounds(0, 0, 600, 400);
    Editor->SetStyle(&Sheet);
    TRVEditRVData& d = D();
    d.AddNL(u"before", 0, 0);
    auto T = TRVTableItemInfo::CreateEx(1, 2, &d);
    for (int c = 0; c < 2; ++c) {
      T->GetCells(0, c)->Clear();
      T->GetCells(0, c)->AddNL(c ? u"01" : u"00", 0, 0);
    }
    Table = T.get();
    d.AddItem(u"", std::move(T));
    d.AddNL(u"after", 0, 0);
    Editor->HandleNeeded();
    Editor->Format();
  }
  TRVEditRVData& D() const { return *Editor->GetEditRVData(); }
  TRVTableInplaceEdit* Cell() const { return Table->GetInplaceEdit(); }

  void Key(TWinControl* W, WORD VKey, bool Ctrl = false) {
    std::array<BYTE, 256> State{};
    if (Ctrl) State[VK_CONTROL] = 0x80;
    SetKeyboardState(State.data());
    W->Perform(WM_KEYDOWN, VKey, 0);
    State[VK_CONTROL] = 0;
    SetKeyboardState(State.data());
    ProcessMessages();
  }
  void Type(TWinControl* W, const std::string& s) {
    for (char ch : s) W->Perform(WM_CHAR, static_cast<WPARAM>(ch), 0);
  }
  // Opens the editor on cell (0, Col) with the caret at its end.
  void EditCellAtEnd(int Col) {
    Table->EditCell(0, Col);
    ASSERT_TRUE(Cell());
    TRVEditRVData* Data = Cell()->GetEditRVData();
    const int i = Data->ItemCount() - 1;
    Data->SetSelectionBounds(i, Data->GetOffsAfterItem(i), i, Data->GetOffsAfterItem(i));
    Data->ChangeCaret();
  }
  // The caret into "after": the cell editor closes.
  void LeaveTable() {
    const int Last = D().ItemCount() - 1;
    D().SetSelectionBounds(Last, D().GetOffsAfterItem(Last), Last, D().GetOffsAfterItem(Last));
    ASSERT_EQ(Cell(), nullptr);
  }
};

// Steps that hold items (a paragraph joined back, a paragraph split undone) made in the cell.
TEST_F(TableCellUndoLifetime, StepsOfALeftCellAreFreedWithTheDocument) {
  for (int Way = 0; Way < 2; ++Way) {
    SCOPED_TRACE(Way == 0 ? "cleared" : "destroyed");
    SetUp();
    EditCellAtEnd(0);
    Type(Cell(), "ab");
    Key(Cell(), VK_RETURN);
    Type(Cell(), "c");
    Key(Cell(), VK_BACK);
    Key(Cell(), VK_BACK);  // joins the paragraphs: the empty item goes to the step
    LeaveTable();
    EXPECT_EQ(UndoUtf8(Table->GetCells(0, 0)->GetItemTextW(0)), "00ab");
    if (Way == 0)
      Editor->Clear();
    else
      Editor.reset();
    ProcessMessages();
  }
}

// Typing, Enter and three undos in a cell, then typing after the table: the cell's redo steps are
// dropped by the new typing after the cell editor is gone.
TEST_F(TableCellUndoLifetime, RedoStepsOfALeftCellAreDroppedByTypingOutside) {
  EditCellAtEnd(1);
  Type(Cell(), "xy");
  Key(Cell(), VK_RETURN);
  Type(Cell(), "z");
  for (int i = 0; i < 3; ++i) {
    Key(Cell() ? static_cast<TWinControl*>(Cell()) : Editor.get(), 'Z', true);
    ProcessMessages();
  }
  ASSERT_NE(Cell(), nullptr);
  LeaveTable();
  Type(Editor.get(), "q");
  EXPECT_EQ(UndoUtf8(D().GetItemTextW(D().ItemCount() - 1)), "afterq");
  EXPECT_EQ(Editor->RedoAction(), rvutNone);
  Editor->Undo();
  ProcessMessages();
  Editor->Clear();
  Editor.reset();
}

}  // namespace
