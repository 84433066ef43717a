// The file commands from the window system's own keys under an X server: New, typing, Save As
// RTF through a scripted file dialog, the save-changes question, Open again. CTest runs these
// through xvfb-run as test_ui_actions_x11; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/RVStyle.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/StdDialogs.h"
#include "support/CommandWindowX11.h"
#include "support/Patience.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAFileActions.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAStartUp.h"

namespace file_actions_x11_test {

namespace fs = std::filesystem;
using x11_test_util::RunCommand;
using x11_test_util::WaitUntil;

struct FileActionsX11 : CommandWindowX11 {
  TrvActionNew* New = nullptr;
  TrvActionOpen* Open = nullptr;
  TrvActionSave* Save = nullptr;
  TrvActionSaveAs* SaveAs = nullptr;
  std::deque<fs::path> Files;  // answers of the file dialog
  std::deque<int> Answers;     // answers of the message boxes
  std::vector<UnicodeString> Asked;
  fs::path Dir;

  void SetUp() override {
    MakeWindow(30, 30, 640, 480);
    if (IsSkipped() || HasFatalFailure()) return;
    Dir = fs::path(TAVRELO_TEST_OUTPUT) / "file_actions_x11";
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    New = AddCommand<TrvActionNew>('N', TShiftState{ssCtrl});
    Open = AddCommand<TrvActionOpen>('O', TShiftState{ssCtrl});
    Save = AddCommand<TrvActionSave>('S', TShiftState{ssCtrl});
    SaveAs = AddCommand<TrvActionSaveAs>('S', TShiftState{ssCtrl, ssShift});
    FileDialogHook = [this](TFileDialogRequest& r) {
      if (Files.empty()) return false;
      std::vector<int> m;
      if (r.Kind == fdkSave) {
        GetSaveFilter(SaveAs->Filter, m, u"", nullptr, nullptr);
        r.FilterIndex = GetFilterIndexOfSaveFormat(m, ffeRTF, 0);
      } else {
        GetOpenFilter(Open->Filter, m, u"", nullptr, nullptr);
        r.FilterIndex = 2;  // RTF
      }
      r.FileName = Utf8ToUnicode(Files.front().string());
      Files.pop_front();
      return true;
    };
    RVAMessageBoxProc = [this](const UnicodeString& Text, const UnicodeString&, int) {
      Asked.push_back(Text);
      if (Answers.empty()) return IDCANCEL;
      const int a = Answers.front();
      Answers.pop_front();
      return a;
    };
    ASSERT_TRUE(ShowAndFocus()) << "the editor did not get the keyboard";
  }
  void TearDown() override {
    FileDialogHook = nullptr;
    RVAMessageBoxProc = RVAMessageBox;
    CommandWindowX11::TearDown();
  }
  std::u16string Text() {
    std::u16string s;
    TCustomRVData* D = Editor->GetRVData();
    for (int i = 0; i < D->ItemCount(); ++i)
      if (D->GetItemStyle(i) >= 0) s += D->GetItemTextW(i);
    return s;
  }
};

TEST_F(FileActionsX11, NewTypeSaveAsRTFCloseAndOpenAgain) {
  Keys("ctrl+n");
  Type("hello files");
  ASSERT_TRUE(WaitUntil([&] { return Text() == u"hello files"; })) << UnicodeToUtf8(Text());
  EXPECT_TRUE(Editor->GetModified());

  // Save As RTF: typed text loses nothing there, so nothing is asked.
  Files = {Dir / "typed.rtf"};
  Keys("ctrl+shift+s");
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(Dir / "typed.rtf"); }));
  EXPECT_FALSE(Editor->GetModified());
  EXPECT_EQ(Asked.size(), 0u);

  // More typing and Ctrl+S: written again without asking.
  Type(" again");
  ASSERT_TRUE(WaitUntil([&] { return Editor->GetModified(); }));
  Keys("ctrl+s");
  ASSERT_TRUE(WaitUntil([&] { return !Editor->GetModified(); }));
  EXPECT_EQ(Asked.size(), 0u);

  // Closing the modified document answered Cancel keeps it.
  Type("!");
  ASSERT_TRUE(WaitUntil([&] { return Editor->GetModified(); }));
  Answers = {IDCANCEL};
  Keys("ctrl+n");
  ASSERT_TRUE(WaitUntil([&] { return Asked.size() == 1; }));
  EXPECT_EQ(Text(), u"hello files again!");
  // Answered No, it goes.
  Answers = {IDNO};
  Keys("ctrl+n");
  ASSERT_TRUE(WaitUntil([&] { return Text().empty(); })) << UnicodeToUtf8(Text());

  // Open it again: the saved text is back.
  Files = {Dir / "typed.rtf"};
  Keys("ctrl+o");
  ASSERT_TRUE(WaitUntil([&] { return Text() == u"hello files again"; })) << UnicodeToUtf8(Text());
  EXPECT_EQ(Save->GetDoc(Editor)->FileName, Utf8ToUnicode((Dir / "typed.rtf").string()));
  EXPECT_FALSE(Editor->GetModified());
}

// The desktop's own save dialog, typed into: a name without an extension takes the chosen entry's
// ("typedname" with the RTF entry chosen is "typedname.rtf"), and the entry comes back.
TEST_F(FileActionsX11, TheSaveDialogGivesATypedNameTheChosenEntrysExtension) {
  FileDialogHook = nullptr;
  TFileDialogRequest r;
  r.Kind = fdkSave;
  r.Title = u"Save the typed name";
  r.Filter = u"Native (*.rvf)|*.rvf|RTF Files (*.rtf)|*.rtf|Text (*.txt)|*.txt";
  r.FilterIndex = 2;
  r.InitialDir = Utf8ToUnicode(Dir.string());
  r.DefaultExt = u"rvf";
  std::atomic<bool> closed{false};
  std::thread typist([&closed] {
    // Waits for the dialog's window, types the name, and Escape if the dialog stayed open.
    if (RunCommand("timeout " + std::to_string(patience::Seconds) +
                   " xdotool search --sync --onlyvisible --name 'Save the typed name'")) {
      RunCommand("sleep 0.5; xdotool type --delay 40 typedname; xdotool key Return");
    }
    if (!patience::Until([&closed] { return closed.load(); })) RunCommand("xdotool key Escape");
  });
  const bool ok = ExecuteFileDialog(r);
  closed = true;
  typist.join();
  ASSERT_TRUE(ok);
  EXPECT_EQ(r.FileName, Utf8ToUnicode((Dir / "typedname.rtf").string()));
  EXPECT_EQ(r.FilterIndex, 2);
}

}  // namespace file_actions_x11_test
