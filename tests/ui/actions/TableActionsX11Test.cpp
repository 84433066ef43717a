// Tables made and edited under a real X server with the window system's own pointer and keys
// (xdotool): a table inserted by pressing a tool button and dragging over the size grid that
// drops down (one gesture), typing in its cells with Tab between them, merging two cells, and
// undoing step by step, each step taking back exactly one command. Skipped on other window
// systems (CTest entry test_ui_actions_x11).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/editor/EditorX11Fixture.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/tables/RVTableCellEditor.h"
#include "platform/ui/ExtCtrls.h"
#include "ui/actions/RVAInsertTable.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/RVATableActions.h"
#include "ui/actions/RVATextFuncs.h"
#include "ui/actions/dialogs/RVInsTableDlg.h"

namespace {

using x11_test_util::RunCommand;
using x11_test_util::ShowFocused;
using x11_test_util::WaitUntil;

// A tool button that drops the size grid down on its press, as the main window's does.
class TTableToolButton : public TPanel {
 public:
  TTableToolButton(TrvActionInsertTable* Action, TCustomViroZereEdit* Editor)
      : TPanel(nullptr), FAction(Action), FEditor(Editor) {}
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    TPanel::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft) FAction->ShowTableSizeDialog(FEditor, this);
  }

 private:
  TrvActionInsertTable* FAction;
  TCustomViroZereEdit* FEditor;
};

struct TableActionsX11 : EditorWindowX11 {
  static void SetUpTestSuite() { RegisterActions(); }
  // The document as text: the paragraphs, and each table as its grid ("|" between cells, "/"
  // between rows, "-" for a covered position).
  std::string State() {
    std::string s;
    TCustomRVData* d = Editor->GetRVData();
    for (int i = 0; i < d->ItemCount(); ++i) {
      if (auto* T = dynamic_cast<TRVTableItemInfo*>(d->GetItem(i))) {
        s += "[";
        for (int r = 0; r < T->RowCount(); ++r) {
          if (r) s += "/";
          for (int c = 0; c < T->ColCount(); ++c) {
            if (c) s += "|";
            TRVTableCellData* Cell = T->GetCells(r, c);
            if (!Cell) {
              s += "-";
              continue;
            }
            for (char16_t ch : GetRVDataPlainText(Cell->GetRVData(), false)) s += static_cast<char>(ch);
          }
        }
        s += "]";
      } else {
        for (char16_t ch : d->GetItemTextW(i)) s += static_cast<char>(ch);
      }
    }
    return s;
  }
  TRVTableItemInfo* Table() {
    TCustomRVData* d = Editor->GetRVData();
    for (int i = 0; i < d->ItemCount(); ++i)
      if (auto* T = dynamic_cast<TRVTableItemInfo*>(d->GetItem(i))) return T;
    return nullptr;
  }
  std::string Edited() {
    int r = -1, c = -1;
    TRVTableItemInfo* T = Table();
    return T && T->GetEditedCell(r, c) ? std::to_string(r) + "," + std::to_string(c) : "-";
  }
  static std::string Pos(int X, int Y) { return std::to_string(X) + " " + std::to_string(Y); }
  // What the size grid's popup is doing, for a failure's message.
  static std::string GridState(TfrmRVTableSize* d) {
    if (!d) return "closed";
    std::string s = d->IsShowing() ? "showing" : "hidden";
    s += d->IsClosing() ? (d->Cancelled ? ", cancelled" : ", chosen") : ", open";
    s += d->grid->GetMouseCapture() ? ", holds the pointer" : ", does not hold the pointer";
    s += d->JustShown ? ", waits for the opening click's release" : "";
    s += ", caption '" + UnicodeToUtf8(d->GetPanelCaption()) + "'";
    return s;
  }
};

TEST_F(TableActionsX11, DragTheSizeGridTypeMergeAndUndoStepByStep) {
  NewEditor(40, 40);
  Editor->GetEditRVData()->AddNL(u"x", 0, 0);
  Editor->HandleNeeded();
  Editor->Format();
  ASSERT_TRUE(ShowFocused(*Editor)) << "the window did not get the keyboard";
  Editor->SetSelectionBounds(0, 1, 0, 1);

  TrvActionInsertTable Insert(nullptr);
  TTableToolButton Button(&Insert, Editor.get());
  Button.SetBounds(500, 40, 60, 30);
  Button.HandleNeeded();
  ShowWindow(Button.GetHandle(), SW_SHOW);
  ASSERT_TRUE(WaitUntil([&] { return Button.GetBoundsRect().Right > 0 && IsWindowVisible(Button.GetHandle()); }));

  std::vector<std::string> States{State()};
  // Press on the button, drag into the grid that drops down to its cell (column 4, row 2), release.
  TPoint Center{30, 15};
  ClientToScreen(Button.GetHandle(), &Center);
  ASSERT_TRUE(RunCommand("xdotool mousemove --sync " + Pos(Center.X, Center.Y) + " mousedown 1"));
  ASSERT_TRUE(WaitUntil([&] {
    TfrmRVTableSize* d = Insert.GetTableSizeDialog();
    return d && d->IsShowing() && d->grid->ScreenBounds().Right > 0;
  })) << "the size grid did not drop down";
  TfrmRVTableSize* d = Insert.GetTableSizeDialog();
  const TRect G = d->grid->ScreenBounds();
  const TRect Cell = d->grid->GetCellRect(4, 2);
  const int X = G.Left + (Cell.Left + Cell.Right) / 2, Y = G.Top + (Cell.Top + Cell.Bottom) / 2;
  // Several moves, as a hand makes them, while the button stays down.
  ASSERT_TRUE(RunCommand("xdotool mousemove --sync " + Pos(G.Left + 5, G.Top + 5)));
  ASSERT_TRUE(RunCommand("xdotool mousemove --sync " + Pos((G.Left + X) / 2, (G.Top + Y) / 2)));
  ASSERT_TRUE(RunCommand("xdotool mousemove --sync " + Pos(X, Y)));
  ASSERT_TRUE(WaitUntil([&] { return Insert.GetTableSizeDialog() && d->GetPanelCaption() == u"3 x 5"; }))
      << "the grid did not follow the held button";
  ASSERT_TRUE(RunCommand("xdotool mouseup 1"));
  ASSERT_TRUE(WaitUntil([&] { return Table() != nullptr; }))
      << "the release inserted nothing; the grid: " << GridState(Insert.GetTableSizeDialog());
  EXPECT_EQ(Table()->RowCount(), 3);
  EXPECT_EQ(Table()->ColCount(), 5);
  States.push_back(State());

  // Type in the first three cells, Tab after each: leaving a cell hands its typing to the
  // document's undo list as one step.
  ASSERT_TRUE(WaitUntil([&] { return Edited() == "0,0" && Table()->GetInplaceEdit()->Focused(); }))
      << "the first cell is not edited: " << Edited();
  const char* Words[] = {"a", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(RunCommand(std::string("xdotool type --delay 30 ") + Words[i]));
    ASSERT_TRUE(WaitUntil([&] { return State().find(Words[i]) != std::string::npos; })) << State();
    ASSERT_TRUE(RunCommand("xdotool key Tab"));
    ASSERT_TRUE(WaitUntil([&] { return Edited() == "0," + std::to_string(i + 1); })) << Edited();
    States.push_back(State());
  }

  // Merge the first two cells.
  Table()->Select(0, 0, 0, 1);
  TrvActionTableMergeCells Merge(nullptr);
  Merge.UpdateTarget(Editor.get());
  ASSERT_TRUE(Merge.GetEnabled());
  Merge.ExecuteTarget(Editor.get());
  EXPECT_EQ(Table()->GetCells(0, 0)->GetColSpan(), 2);
  States.push_back(State());

  // Undo with the window system's keys: every press takes back exactly one command.
  for (int i = static_cast<int>(States.size()) - 2; i >= 0; --i) {
    ASSERT_TRUE(RunCommand("xdotool key ctrl+z"));
    EXPECT_TRUE(WaitUntil([&] { return State() == States[static_cast<std::size_t>(i)]; }))
        << "after undo " << States.size() - 1 - i << ": " << State() << " instead of " << States[i];
  }
  ShowWindow(Button.GetHandle(), SW_HIDE);
}

}  // namespace
