// The table properties command under a real X server: its shortcut pressed while a cell is edited
// opens the dialog modally; the window system's own keys move to the horizontal cell padding
// through its accelerator, type a new value and press Enter; the table takes the value and one
// Ctrl+Z takes it back. Skipped on other window systems (CTest entry test_ui_actions_x11).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/Messages.h"
#include "support/CommandWindowX11.h"
#include "support/Patience.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/RVATableProps.h"
#include "ui/actions/dialogs/RVItemPropTable.h"

namespace table_props_x11_test {

using x11_test_util::RunCommand;
using x11_test_util::WaitUntil;

// A window whose timer drives the properties dialog with real keys while the dialog runs its
// modal loop: each step waits for what the previous key should have done.
class TPropsDriver : public TWinControl {
 public:
  using TWinControl::TWinControl;
  TComponent* DialogOwner = nullptr;
  int Step = 0, Ticks = 0;
  std::chrono::steady_clock::time_point Deadline;
  std::string Failure;

  TfrmRVItemProp* Dialog() const {
    for (int i = 0; DialogOwner && i < DialogOwner->ComponentCount(); ++i)
      if (auto* d = dynamic_cast<TfrmRVItemProp*>(DialogOwner->GetComponent(i))) return d;
    return nullptr;
  }
  void Dispatch(TMessage& Message) override {
    if (Message.Msg != WM_TIMER) {
      TWinControl::Dispatch(Message);
      return;
    }
    TfrmRVItemProp* d = Dialog();
    if (!d || !d->IsShowing() || d->GetModalResult() != mrNone) return;
    auto* p = d->FindPages<TRVTablePages>();
    if (std::chrono::steady_clock::now() > Deadline) {
      Failure = "the dialog did not answer the keys (step " + std::to_string(Step) + ")";
      d->btnCancel->Click();
      return;
    }
    ++Ticks;
    switch (Step) {
      case 0:  // the accelerator of "Horizontal cell padding"
        if (Ticks % 20 == 1) RunCommand("xdotool key --clearmodifiers alt+o");
        if (p->seCellHPadding->Focused()) {
          Step = 1;
          Ticks = 0;
        }
        break;
      case 1:
        if (Ticks % 20 == 1) RunCommand("xdotool key --clearmodifiers ctrl+a && xdotool type 7");
        if (p->seCellHPadding->GetText() == u"7") {
          Step = 2;
          Ticks = 0;
        }
        break;
      case 2:  // Enter presses the default button
        if (Ticks == 1) RunCommand("xdotool key --clearmodifiers Return");
        break;
      default: break;
    }
  }
};

struct TablePropsX11 : CommandWindowX11 {
  TrvActionTableProperties* Props = nullptr;
  TRVTableItemInfo* Table = nullptr;

  void SetUp() override {
    MakeWindow(20, 20, 600, 300);
    if (IsSkipped() || HasFatalFailure()) return;
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    Editor->AddNL(u"before", 0, 0);
    auto T = TRVTableItemInfo::CreateEx(2, 2, Editor->GetRVData());
    Table = T.get();
    Table->SetCellHPadding(1);
    Editor->GetRVData()->AddItem(u"", std::move(T));
    Props = AddCommand<TrvActionTableProperties>('P', TShiftState{ssCtrl, ssShift});
    Props->Localize();
    ASSERT_TRUE(ShowAndFocus()) << "the editor did not get the keyboard";
    Table->EditCell(0, 0);
    ASSERT_TRUE(WaitUntil([&] {
      TRVTableInplaceEdit* e = Table->GetInplaceEdit();
      return e && e->Focused();
    })) << "the cell editor did not get the keyboard";
  }
};

TEST_F(TablePropsX11, TheShortcutOpensTheDialogAndKeysChangeThePadding) {
  TPropsDriver driver(nullptr);
  driver.SetBounds(0, 0, 10, 10);
  driver.HandleNeeded();
  driver.DialogOwner = Form.get();
  driver.Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(patience::Seconds);
  SetTimer(driver.GetHandle(), 1, 50);
  const int steps = Editor->GetEditRVData()->UndoList->Count();
  // The dialog runs its modal loop inside the shortcut's handling; the driver answers it.
  ASSERT_TRUE(RunCommand("xdotool key --clearmodifiers ctrl+shift+p"));
  EXPECT_TRUE(WaitUntil([&] { return Table->GetCellHPadding() == 7; }, patience::Seconds + 10))
      << "padding " << Table->GetCellHPadding() << "; " << driver.Failure;
  KillTimer(driver.GetHandle(), 1);
  EXPECT_EQ(driver.Failure, "");
  EXPECT_EQ(Editor->GetEditRVData()->UndoList->Count(), steps + 1);
  // One Ctrl+Z takes the whole change back.
  SetForegroundWindow(Form->GetHandle());
  Editor->SetFocus();
  ASSERT_TRUE(WaitUntil([&] {
    return Editor->Focused() || (Table->GetInplaceEdit() && Table->GetInplaceEdit()->Focused());
  })) << "the editor did not get the keyboard back";
  ASSERT_TRUE(RunCommand("xdotool key --clearmodifiers ctrl+z"));
  EXPECT_TRUE(WaitUntil([&] { return Table->GetCellHPadding() == 1; })) << Table->GetCellHPadding();
}

}  // namespace table_props_x11_test
