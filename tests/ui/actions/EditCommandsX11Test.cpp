// The edit commands from the window system's own keys under an X server: select all, copy and cut
// onto the real clipboard (read back by another program), paste what another program offers,
// paste as text, undo and redo; find next from the find dialog and replace all from the replace
// dialog, both typed into, with the question at the document's end answered. CTest runs these
// through xvfb-run as test_ui_actions_x11; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/RVStyle.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/Input.h"
#include "platform/ui/StdDialogs.h"
#include "support/CommandWindowX11.h"
#include "support/Patience.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAEditActions.h"
#include "ui/actions/RVAFindActions.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/dialogs/RVFindReplaceDlg.h"

namespace edit_commands_x11_test {

using x11_test_util::RunCommand;
using x11_test_util::RunServingClipboard;
using x11_test_util::WaitUntil;

struct EditCommandsX11 : CommandWindowX11 {
  TrvActionFind* Find = nullptr;
  TrvActionReplace* Replace = nullptr;
  std::deque<int> Answers;
  std::vector<UnicodeString> Asked;

  void SetUp() override {
    MakeWindow(30, 30, 640, 480);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(RunCommand("command -v xclip")) << "xclip is missing: scripts/setup.sh installs it";
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    Sheet.TextStyles()->Add()->Style = TFontStyles{fsBold};  // style 1: bold
    AddCommand<TrvActionSelectAll>('A', TShiftState{ssCtrl});
    AddCommand<TrvActionCopy>('C', TShiftState{ssCtrl});
    AddCommand<TrvActionCut>('X', TShiftState{ssCtrl});
    AddCommand<TrvActionPaste>('V', TShiftState{ssCtrl});
    AddCommand<TrvActionPasteAsText>('V', TShiftState{ssCtrl, ssShift});
    AddCommand<TrvActionUndo>('Z', TShiftState{ssCtrl});
    AddCommand<TrvActionRedo>('Y', TShiftState{ssCtrl});
    Find = AddCommand<TrvActionFind>('F', TShiftState{ssCtrl});
    AddCommand<TrvActionFindNext>(VK_F3, TShiftState{});
    Replace = AddCommand<TrvActionReplace>('H', TShiftState{ssCtrl});
    RVAMessageBoxProc = [this](const UnicodeString& Text, const UnicodeString&, int Flags) {
      Asked.push_back(Text);
      if ((Flags & MB_YESNO) != MB_YESNO) return IDOK;
      if (Answers.empty()) return IDNO;
      const int a = Answers.front();
      Answers.pop_front();
      return a;
    };
    ASSERT_TRUE(ShowAndFocus()) << "the editor did not get the keyboard";
  }
  void TearDown() override {
    RVAMessageBoxProc = RVAMessageBox;
    if (Find && Find->GetFindDialog()) Find->GetFindDialog()->CloseDialog();
    if (Replace && Replace->GetReplaceDialog()) Replace->GetReplaceDialog()->CloseDialog();
    CommandWindowX11::TearDown();
  }
  // Gives the keyboard to the shown window of that title (no window manager runs here).
  bool FocusWindow(const std::string& Title) {
    const bool ok = RunCommand("timeout " + std::to_string(patience::Seconds) +
                               " xdotool search --sync --onlyvisible --name '^" + Title + "$' windowfocus --sync");
    ProcessMessages(200);
    return ok;
  }
  std::u16string Text() {
    std::u16string s;
    TCustomRVData* D = Editor->GetRVData();
    for (int i = 0; i < D->ItemCount(); ++i) {
      if (i > 0 && D->IsParaStart(i)) s += u"|";
      if (D->GetItemStyle(i) >= 0) s += D->GetItemTextW(i);
    }
    return s;
  }
  void SetText(const std::u16string& s, int Style = 0) {
    Editor->Clear();
    Editor->AddNL(s, Style, 0);
    Editor->Format();
  }
  void CaretAt(int Pos) { Editor->SetSelectionBounds(0, Pos + 1, 0, Pos + 1); }
};

TEST_F(EditCommandsX11, ClipboardCommandsUndoAndRedoFromTheKeys) {
  Type("alpha beta");
  ASSERT_TRUE(WaitUntil([&] { return Text() == u"alpha beta"; })) << UnicodeToUtf8(Text());
  // Select all and copy: another program reads the text from the clipboard.
  Keys("ctrl+a");
  ASSERT_TRUE(WaitUntil([&] { return Editor->GetSelTextW() == u"alpha beta"; }));
  Keys("ctrl+c");
  EXPECT_EQ(RunServingClipboard("xclip -selection clipboard -o -t UTF8_STRING"), "alpha beta");
  // Cut: the document is empty and the clipboard still holds the text; undo and redo by keys.
  Keys("ctrl+x");
  ASSERT_TRUE(WaitUntil([&] { return Text().empty(); })) << UnicodeToUtf8(Text());
  EXPECT_EQ(RunServingClipboard("xclip -selection clipboard -o -t UTF8_STRING"), "alpha beta");
  Keys("ctrl+z");
  ASSERT_TRUE(WaitUntil([&] { return Text() == u"alpha beta"; })) << UnicodeToUtf8(Text());
  Keys("ctrl+y");
  ASSERT_TRUE(WaitUntil([&] { return Text().empty(); })) << UnicodeToUtf8(Text());
  // Paste what another program offers.
  ASSERT_TRUE(RunCommand("printf 'from outside' | xclip -selection clipboard -i"));
  ASSERT_TRUE(WaitUntil([&] { return !ClipboardOwnedHere(); }));
  Keys("ctrl+v");
  ASSERT_TRUE(WaitUntil([&] { return Text() == u"from outside"; })) << UnicodeToUtf8(Text());
  Keys("ctrl+z");
  ASSERT_TRUE(WaitUntil([&] { return Text().empty(); })) << UnicodeToUtf8(Text());
}

TEST_F(EditCommandsX11, PasteAsTextDropsTheCopiedFormatting) {
  SetText(u"bold words", /*Style=*/1);
  ASSERT_TRUE(FocusEditor());
  Keys("ctrl+a");
  Keys("ctrl+c");
  ASSERT_TRUE(WaitUntil([&] { return ClipboardOwnedHere(); }));
  // An empty document typed in plain text: a plain paste keeps the bold, paste as text does not.
  SetText(u"");
  Editor->SetCurTextStyleNo(0);
  ASSERT_TRUE(FocusEditor());
  Keys("ctrl+v");
  ASSERT_TRUE(WaitUntil([&] { return Text() == u"bold words"; })) << UnicodeToUtf8(Text());
  EXPECT_TRUE(Sheet.TextStyles()->Items(Editor->GetRVData()->GetItemStyle(0))->Style.Contains(fsBold));
  Keys("ctrl+z");
  ASSERT_TRUE(WaitUntil([&] { return Text().empty(); }));
  Editor->SetCurTextStyleNo(0);
  Keys("ctrl+shift+v");
  ASSERT_TRUE(WaitUntil([&] { return Text() == u"bold words"; })) << UnicodeToUtf8(Text());
  for (int i = 0; i < Editor->GetRVData()->ItemCount(); ++i)
    EXPECT_FALSE(Sheet.TextStyles()->Items(Editor->GetRVData()->GetItemStyle(i))->Style.Contains(fsBold)) << i;
}

TEST_F(EditCommandsX11, FindNextAndReplaceAllTypedIntoTheirDialogs) {
  SetText(u"one two one two");
  ASSERT_TRUE(FocusEditor());
  CaretAt(8);
  // Find: the dialog takes the typed text; Enter is Find Next.
  Keys("ctrl+f");
  ASSERT_TRUE(WaitUntil([&] { return Find->GetFindDialog() && Find->GetFindDialog()->IsShown(); }));
  ASSERT_TRUE(FocusWindow("Find"));
  Keys("ctrl+a");
  Type("two");
  ASSERT_TRUE(WaitUntil([&] { return Find->GetFindDialog()->GetForm()->txtFind->GetText() == u"two"; }));
  Keys("Return");
  ASSERT_TRUE(WaitUntil([&] { return Editor->GetSelTextW() == u"two"; }));
  int SI = 0, SO = 0, EI = 0, EO = 0;
  Editor->GetSelectionBounds(SI, SO, EI, EO, /*Normalize=*/true);
  EXPECT_EQ(SO, 13) << "the second 'two', after the caret";
  // F3 from the document: past the last match the question comes; Yes wraps to the first.
  ASSERT_TRUE(FocusEditor());
  Answers = {IDYES};
  Keys("F3");
  ASSERT_TRUE(WaitUntil([&] { return Asked.size() == 1; }));
  EXPECT_EQ(Asked[0], u"The end of the document is reached, continue from the beginning?");
  Editor->GetSelectionBounds(SI, SO, EI, EO, /*Normalize=*/true);
  EXPECT_EQ(SO, 5) << "the first 'two' after wrapping";
  Find->GetFindDialog()->CloseDialog();

  // Replace all from the middle: the question, then every "one" replaced, and one undo step.
  CaretAt(8);
  Asked.clear();
  Answers = {IDYES};
  Keys("ctrl+h");
  ASSERT_TRUE(WaitUntil([&] { return Replace->GetReplaceDialog() && Replace->GetReplaceDialog()->IsShown(); }));
  ASSERT_TRUE(FocusWindow("Replace"));
  TrvaFindReplaceForm* F = Replace->GetReplaceDialog()->GetForm();
  F->txtFind->SetFocus();
  ASSERT_TRUE(WaitUntil([&] { return F->txtFind->Focused(); }));
  Keys("ctrl+a");
  Type("one");
  Keys("Tab");
  ASSERT_TRUE(WaitUntil([&] { return F->txtReplace->Focused(); }));
  Type("1");
  ASSERT_TRUE(WaitUntil([&] { return F->txtReplace->GetText() == u"1"; }));
  Keys("alt+a");
  ASSERT_TRUE(WaitUntil([&] { return Text() == u"1 two 1 two"; })) << UnicodeToUtf8(Text());
  ASSERT_EQ(Asked.size(), 2u);
  EXPECT_EQ(Asked[1], u"2 strings replaced.");
  Replace->GetReplaceDialog()->CloseDialog();
  ASSERT_TRUE(FocusEditor());
  Keys("ctrl+z");
  ASSERT_TRUE(WaitUntil([&] { return Text() == u"one two one two"; })) << UnicodeToUtf8(Text());
}

}  // namespace edit_commands_x11_test
