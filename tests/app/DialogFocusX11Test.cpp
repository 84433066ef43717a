// The keyboard after a modal dialog closes, in the main window under a real X server without a
// window manager (nothing there hands the keyboard back): Save As and Open through the real file
// dialog, a properties dialog and a message box, each answered by the window system's own keys;
// straight after, with the pointer off the window and no click, Ctrl+S saves, Alt+F opens the
// File menu and a typed letter lands in the document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/MainForm.h"
#include "app/MainFormProbe.h"
#include "app/MainWindowSession.h"
#include "engine/editor/RVEdit.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdDialogs.h"
#include "support/Patience.h"
#include "support/ScopedEnv.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAFuncs.h"

namespace dialog_focus_x11_test {

namespace fs = std::filesystem;
using x11_test_util::IdleUntil;
using x11_test_util::RunCommand;

enum TDialog { SaveAsDialog, OpenDialog, PropertiesDialog, MessageBox };
enum TKey { CtrlS, AltF, Letter };

const char* DialogName(TDialog D) {
  switch (D) {
    case SaveAsDialog: return "Save As";
    case OpenDialog: return "Open";
    case PropertiesDialog: return "paragraph properties";
    default: return "message box";
  }
}
// How many times the letter C stands in the text of Edit's document.
int CountOf(TCustomViroZereEdit* Edit, char16_t C) {
  int n = 0;
  for (int i = 0; i < Edit->GetItemCount(); ++i)
    if (Edit->GetItemStyle(i) >= 0)
      for (const char16_t c : Edit->GetItemText(i)) n += c == C;
  return n;
}

const char* KeyName(TKey K) { return K == CtrlS ? "Ctrl+S" : K == AltF ? "Alt+F" : "a letter"; }

// From the background: waits for the shown window titled Title, gives it the keyboard as the
// click of a person would, types Text (when any) and presses Key.
void AnswerInBackground(const std::string& Title, const std::string& Text, const std::string& Key) {
  const std::string shown = "timeout 5 xdotool search --onlyvisible --name '^" + Title + "$'";
  RunCommand("(for i in $(seq " + std::to_string(patience::Seconds * 10) + "); do if " + shown +
             " windowfocus --sync; then sleep 0.3; " +
             (Text.empty() ? std::string() : "LC_ALL=C.UTF-8 xdotool type --delay 20 '" + Text + "'; ") +
             "xdotool key --clearmodifiers " + Key + "; break; else sleep 0.1; fi; done) >/dev/null 2>&1 &");
}

struct DialogFocusX11 : MainWindowSession, ::testing::WithParamInterface<const char*> {
  DialogFocusX11() : MainWindowSession(std::string("dialog-focus-") + GetParam()) {}
  std::unique_ptr<TScopedEnv> Language;

  void SetUp() override {
    MainWindowSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The desktop's language, as a new user's settings name none.
    Language = std::make_unique<TScopedEnv>("LANGUAGE", GetParam());
  }
  void TearDown() override {
    FileDialogHook = nullptr;
    TDlgForm::ShowModalHook = nullptr;
    MainWindowSession::TearDown();
  }
};

TEST_P(DialogFocusX11, X11_KeysWorkAtOnceAfterEveryModalDialog) {
  std::unique_ptr<TMainForm> form = ShowMain();
  ASSERT_TRUE(FocusEditor(*form));
  const fs::path other = Dir / "other.rtf";
  { std::ofstream(other) << "{\\rtf1\\ansi Other document\\par}"; }
  // The document has a name, so that Ctrl+S saves it without asking.
  const fs::path named = Dir / "named.rtf";
  FileDialogHook = [&](TFileDialogRequest& R) {
    R.FileName = Utf8ToUnicode(named.string());
    return true;
  };
  Probe(*form).rvActionSaveAs1()->Execute();
  ASSERT_TRUE(fs::exists(named));
  // The real dialogs from here on, each answered from the background once it shows.
  int saved = 0;
  FileDialogHook = [&](TFileDialogRequest& R) {
    const bool saving = R.Kind == fdkSave;
    const fs::path answer = saving ? Dir / ("saved" + std::to_string(++saved) + ".rtf") : other;
    AnswerInBackground(UnicodeToUtf8(R.Title), answer.string(), "Return");
    const auto kept = FileDialogHook;
    FileDialogHook = nullptr;
    const bool chosen = ExecuteFileDialog(R);
    FileDialogHook = kept;
    return chosen;
  };
  TDlgForm::ShowModalHook = [&](TDlgForm& F) {
    AnswerInBackground(UnicodeToUtf8(F.GetCaption()), "", "Escape");
    const auto kept = TDlgForm::ShowModalHook;
    TDlgForm::ShowModalHook = nullptr;
    F.ShowModal();
    TDlgForm::ShowModalHook = kept;
  };
  TMenuEntry* fileMenu = Probe(*form).MainMenu1()->Items().Find(u"mitFile");
  ASSERT_NE(fileMenu, nullptr);
  const char16_t accel = MenuAccelerator(fileMenu->GetCaption());
  ASSERT_TRUE(accel >= u'A' && accel <= u'Z') << UnicodeToUtf8(fileMenu->GetCaption());
  const std::string fileKey(1, static_cast<char>(accel | 0x20));
  for (const TDialog dialog : {SaveAsDialog, OpenDialog, PropertiesDialog, MessageBox})
    for (const TKey key : {CtrlS, AltF, Letter}) {
      SCOPED_TRACE(std::string(DialogName(dialog)) + ", then " + KeyName(key));
      ASSERT_TRUE(FocusEditor(*form));
      switch (dialog) {
        case SaveAsDialog: Probe(*form).rvActionSaveAs1()->Execute(); break;
        case OpenDialog: Probe(*form).rvActionOpen1()->Execute(); break;
        case PropertiesDialog: form->FindCommand(u"TrvActionParagraph")->Execute(); break;
        default:
          AnswerInBackground("Dialog focus", "", "Return");
          ShowMessageBox(form->GetHandle(), u"A message", u"Dialog focus", MB_OK);
      }
      // The program back in its event loop, as it is long before a person's next key.
      RunEventLoopFor(20);
      // No click: the pointer stays off the window.
      ASSERT_TRUE(RunCommand("xdotool mousemove 1023 767"));
      TCustomViroZereEdit* edit = form->ActiveInnerEditor();
      switch (key) {
        case CtrlS: {
          edit->InsertText(u"x", /*CaretBefore=*/false);
          ASSERT_TRUE(edit->GetModified());
          ASSERT_TRUE(Keys("ctrl+s"));
          EXPECT_TRUE(IdleUntil([&] { return !edit->GetModified(); })) << "Ctrl+S did not save";
          break;
        }
        case AltF:
          ASSERT_TRUE(Keys("alt+" + fileKey));
          EXPECT_TRUE(IdleUntil([&] { return fileMenu->IsMenuOpen(); })) << "Alt+F opened no menu";
          ASSERT_TRUE(Keys("Escape"));
          IdleUntil([&] { return !fileMenu->IsMenuOpen(); });
          break;
        default: {
          const int before = CountOf(edit, u'Q');
          ASSERT_TRUE(Type("Q"));
          EXPECT_TRUE(IdleUntil([&] { return CountOf(edit, u'Q') == before + 1; })) << "the letter went nowhere";
        }
      }
      edit->SetModified(false);
    }
  form->ActiveInnerEditor()->SetModified(false);
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogFocusX11, ::testing::Values("en", "de"),
                         [](const ::testing::TestParamInfo<const char*>& I) { return std::string(I.param); });

}  // namespace dialog_focus_x11_test
