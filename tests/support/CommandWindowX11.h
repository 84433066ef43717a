// An editor in a real window under an X server, with an action list whose shortcuts the window
// takes: the base of the commands' tests driven by xdotool. A fixture makes the window in its
// SetUp (MakeWindow; the test is skipped without an X server), fills the editor and the list,
// then shows the window with the keyboard in the editor (ShowAndFocus).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/editor/RVEdit.h"
#include "engine/styles/RVStyle.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAStartUp.h"

struct CommandWindowX11 : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TComponent Owner{nullptr};
  TRVStyle Sheet{nullptr};
  TViroZereEdit* Editor = nullptr;
  TActionList* List = nullptr;

  // Skips the test without an X server and fails it without xdotool; registers the commands and
  // makes the window at (Left, Top), Width x Height, with the editor at EditorTop filling the
  // rest (20 pixels left for the frame), over Sheet, and an empty action list. A caller returns
  // when IsSkipped() or HasFatalFailure().
  void MakeWindow(int Left, int Top, int Width, int Height, int EditorTop = 0) {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (a CTest entry ending in _x11)";
    ASSERT_TRUE(x11_test_util::RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    RegisterActions();
    Sheet.UseSound = false;
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(Left, Top, Width, Height);
    Editor = new TViroZereEdit(Form.get());
    Editor->SetParent(Form.get());
    Editor->SetStyle(&Sheet);
    Editor->SetBounds(0, EditorTop, Width - 20, Height - 20 - EditorTop);
    List = new TActionList(&Owner);
  }

  // Gives an action the shortcut Key with Shift and puts it in the list.
  template <class A>
  A* AddCommand(WORD Key, TShiftState Shift) {
    A* a = new A(&Owner);
    a->SetShortCut(ShortCut(Key, Shift));
    a->SetActionList(List);
    return a;
  }

  // Hands the list's shortcuts to the window, lays the editor out, shows the window and gives the
  // editor the keyboard: false when the window or the keyboard did not come.
  bool ShowAndFocus() {
    Form->HandleNeeded();
    List->SetShortCutWindow(Form.get());
    Editor->Format();
    Form->SetVisible(true);
    return FocusEditor();
  }
  bool FocusEditor() {
    ShowWindow(Form->GetHandle(), SW_SHOW);
    SetForegroundWindow(Form->GetHandle());
    if (!x11_test_util::WaitUntil([&] { return IsWindowVisible(Form->GetHandle()) != 0; })) return false;
    ProcessMessages(100);
    Editor->SetFocus();
    return x11_test_util::WaitUntil([&] { return Editor->Focused(); });
  }

  void TearDown() override {
    if (List) List->SetShortCutWindow(nullptr);
    if (Form && Form->HandleAllocated()) ShowWindow(Form->GetHandle(), SW_HIDE);
  }

  // Presses keys (xdotool's names) and lets the window take them.
  void Keys(const std::string& K) {
    ASSERT_TRUE(x11_test_util::RunCommand("xdotool key --clearmodifiers " + K)) << K;
    ProcessMessages(100);
  }
  // Types Text as keys (no quote in it).
  static void Type(const std::string& Text) {
    ASSERT_TRUE(x11_test_util::RunCommand("xdotool type --delay 20 '" + Text + "'")) << Text;
  }
};
