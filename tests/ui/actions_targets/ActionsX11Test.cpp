// Actions in real windows under an X server: the window system's own keys reach the actions'
// shortcuts, and the action works on the control that really has the focus (a header being
// edited in the page-layout editor, a table cell's editor, a real edit box). CTest runs these
// through xvfb-run as test_ui_actions_targets_x11; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/Widgets.h"
#include "support/ActionsTestUtil.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAStartUp.h"

namespace actions_x11_test {

using x11_test_util::RunCommand;
using x11_test_util::WaitUntil;

struct ActionsX11 : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TComponent Owner{nullptr};
  TActionList* List = nullptr;
  TTestFormatAction* Format = nullptr;
  TTestMainDocAction* Save = nullptr;
  TTestCopyAction* Copy = nullptr;

  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_ui_actions_targets_x11)";
    ASSERT_TRUE(RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    RegisterActions();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(20, 20, 800, 600);
    List = new TActionList(&Owner);
    Format = new TTestFormatAction(&Owner);
    Save = new TTestMainDocAction(&Owner);
    Copy = new TTestCopyAction(&Owner);
    for (TContainedAction* a : {static_cast<TContainedAction*>(Format), static_cast<TContainedAction*>(Save),
                                static_cast<TContainedAction*>(Copy)})
      a->SetActionList(List);
  }
  // Shows the form with the actions' shortcuts on it and gives Focus the keyboard, which ends in
  // Receiver (the page-layout editor hands it on to its active inner editor).
  void Show(TWinControl* Focus, TWinControl* Receiver = nullptr) {
    if (!Receiver) Receiver = Focus;
    Form->HandleNeeded();
    List->SetShortCutWindow(Form.get());
    Form->SetVisible(true);
    ShowWindow(Form->GetHandle(), SW_SHOW);
    SetForegroundWindow(Form->GetHandle());
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(Form->GetHandle()) != 0; }));
    ProcessMessages(100);
    if (Focus) {
      Focus->SetFocus();
      ASSERT_TRUE(WaitUntil([&] { return Receiver->Focused(); })) << "the control did not get the keyboard";
    }
  }
  void TearDown() override {
    MainRVAControlPanel()->ActionsEnabled = true;
    if (List) List->SetShortCutWindow(nullptr);
    if (Form && Form->HandleAllocated()) ShowWindow(Form->GetHandle(), SW_HIDE);
  }
  void Key(const std::string& Keys) {
    ASSERT_TRUE(RunCommand("xdotool key --clearmodifiers " + Keys)) << Keys;
    ProcessMessages(100);
  }
};

TEST_F(ActionsX11, KeysInAHeaderFormatTheHeaderAndSaveTheMainDocument) {
  auto* SRV = new TSViroZereEdit(Form.get());
  SRV->SetParent(Form.get());
  SRV->SetBounds(0, 0, 780, 560);
  SRV->HandleNeeded();
  SRV->GetViroZereEdit()->AddNL(u"Body", 0, 0);
  SRV->GetViroZereEdit()->Format();
  ASSERT_TRUE(SRV->StartEditing(srvrveHeader));
  // The keyboard is in the header's own editor, an inner editor of the page-layout editor.
  Show(SRV, SRV->GetRVHeader());
  Key("ctrl+b");
  ASSERT_TRUE(WaitUntil([&] { return Format->Runs == 1; }));
  EXPECT_EQ(Format->Worked, SRV->GetRVHeader());
  Key("ctrl+s");
  ASSERT_TRUE(WaitUntil([&] { return Save->Runs == 1; }));
  EXPECT_EQ(Save->Worked, SRV->GetViroZereEdit());
  // With the panel's actions switched off the keys do nothing.
  MainRVAControlPanel()->ActionsEnabled = false;
  Key("ctrl+b");
  ProcessMessages(200);
  EXPECT_EQ(Format->Runs, 1);
  EXPECT_FALSE(Format->NativeEnabled());
}

TEST_F(ActionsX11, KeysInATableCellWorkOnTheCellsEditor) {
  TRVStyle Sheet{nullptr};
  Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
  Sheet.UseSound = false;
  auto* Editor = new TViroZereEdit(Form.get());
  Editor->SetParent(Form.get());
  Editor->SetBounds(0, 0, 780, 560);
  Editor->SetStyle(&Sheet);
  Editor->AddNL(u"before", 0, 0);
  auto T = TRVTableItemInfo::CreateEx(2, 2, Editor->GetRVData());
  TRVTableItemInfo* Table = T.get();
  Editor->GetRVData()->AddItem(u"", std::move(T));
  Editor->HandleNeeded();
  Editor->Format();
  Table->EditCell(0, 1);
  auto* Cell = dynamic_cast<TCustomViroZereEdit*>(Table->GetInplaceEdit());
  ASSERT_NE(Cell, nullptr);
  Show(Cell);
  Key("ctrl+b");
  ASSERT_TRUE(WaitUntil([&] { return Format->Runs == 1; }));
  EXPECT_EQ(Format->Worked, Editor);
  EXPECT_EQ(Format->Innermost, Cell);
  // The editor goes before its style sheet.
  List->SetShortCutWindow(nullptr);
  Form.reset();
}

TEST_F(ActionsX11, CopyWithTheFocusInAnEditBoxCopiesTheBox) {
  auto* SRV = new TSViroZereEdit(Form.get());
  SRV->SetParent(Form.get());
  SRV->SetBounds(0, 0, 780, 400);
  SRV->HandleNeeded();
  TCustomViroZereEdit* Main = SRV->GetViroZereEdit();
  Main->AddNL(u"Body", 0, 0);
  Main->Format();
  Main->SelectAll();
  TWidgetEdit Box{nullptr};
  Show(nullptr);
  Box.SetParentWindow(Form.get());
  Box.SetBounds(10, 420, 300, 30);
  Box.SetFocus();
  ASSERT_TRUE(WaitUntil([&] { return Box.Focused(); }));
  ASSERT_TRUE(RunCommand("xdotool type --delay 20 'from the box'"));
  ASSERT_TRUE(WaitUntil([&] { return Box.GetText() == u"from the box"; }));
  Box.SetSelection(0, 12);
  const int steps = Main->GetEditRVData()->UndoList->Count();
  // As from the menu: the action asks the window system which control has the focus.
  Copy->Trigger();
  EXPECT_EQ(Copy->Runs, 1);
  EXPECT_TRUE(Copy->CopiedFromBox);
  EXPECT_TRUE(WaitUntil([&] { return Clipboard()->GetAsText() == u"from the box"; }));
  EXPECT_EQ(Main->GetItemTextW(0), u"Body");
  EXPECT_EQ(Main->GetEditRVData()->UndoList->Count(), steps);
  // The formatting command has nothing to work on in the box.
  UpdateAllActionLists();
  EXPECT_FALSE(Format->NativeEnabled());
  Box.SetParentWindow(nullptr);
}

}  // namespace actions_x11_test
