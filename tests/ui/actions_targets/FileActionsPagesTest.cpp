// The file commands on a page-layout editor: with the header being edited they still open and
// save the main document, and what they open is laid out on pages by the page-layout editor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/styles/RVStyle.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdDialogs.h"
#include "support/ScopedEnv.h"
#include "ui/actions/RVAFileActions.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAStartUp.h"

namespace file_actions_pages_test {

namespace fs = std::filesystem;

TEST(FileActionsOnPages, OpenAndSaveWorkOnTheMainDocumentAndLayItOutOnPages) {
  RegisterActions();
  const fs::path Dir = fs::path(TAVRELO_TEST_OUTPUT) / "file_actions_pages";
  fs::remove_all(Dir);
  fs::create_directories(Dir);
  TPanel Host{nullptr};
  Host.SetBounds(0, 0, 800, 600);
  auto SRV = std::make_unique<TSViroZereEdit>(nullptr);
  SRV->SetParent(&Host);
  SRV->SetBounds(0, 0, 780, 580);
  TCustomViroZereEdit* Main = SRV->GetViroZereEdit();
  for (int i = 0; i < 200; ++i) Main->AddNL(u"A paragraph long enough to fill the lines of a page.", 0, 0);
  SRV->Format();
  ASSERT_TRUE(SRV->StartEditing(srvrveHeader));
  TComponent Owner{nullptr};
  auto* Open = new TrvActionOpen(&Owner);
  auto* Save = new TrvActionSave(&Owner);
  auto* SaveAs = new TrvActionSaveAs(&Owner);
  for (TrvAction* a : {static_cast<TrvAction*>(Open), static_cast<TrvAction*>(Save), static_cast<TrvAction*>(SaveAs)})
    a->SetControl(SRV.get());
  const UnicodeString File = Utf8ToUnicode((Dir / "pages.rvf").string());
  RVAMessageBoxProc = [](const UnicodeString&, const UnicodeString&, int) { return IDNO; };
  FileDialogHook = [&](TFileDialogRequest& r) {
    r.FileName = File;
    r.FilterIndex = 1;  // the native format, first in both lists
    return true;
  };
  Save->ExecuteTarget(nullptr);  // no record yet: save as
  ASSERT_TRUE(fs::exists(Dir / "pages.rvf"));
  EXPECT_NE(Save->GetDoc(Main), nullptr) << "the record is the main editor's, not the header's";
  EXPECT_EQ(Save->GetDoc(SRV->GetRVHeader()), nullptr);

  Main->Clear();
  SRV->Format();
  const int EmptyPages = SRV->GetPageCount();
  Open->ExecuteTarget(nullptr);
  FileDialogHook = nullptr;
  RVAMessageBoxProc = RVAMessageBox;
  EXPECT_EQ(Main->GetItemCount(), 200);
  EXPECT_GT(SRV->GetPageCount(), EmptyPages) << "the page-layout editor laid the document out again";
  EXPECT_EQ(Save->GetDoc(Main)->FileName, File);
}

// Insert File and Export through an installed text converter (the test converter reads and
// writes plain text, one paragraph a line): the converters' entries follow the built-in ones in
// the dialogs, and the entry chosen reaches the converter.
TEST(FileActionsOnPages, InsertAndExportGoThroughAnInstalledConverter) {
  RegisterActions();
  const fs::path Dir = fs::path(TAVRELO_TEST_OUTPUT) / "file_actions_converters";
  fs::remove_all(Dir);
  fs::create_directories(Dir / "user/tavrelopad");
  const std::string Library = std::string(TAVRELO_TEST_CONVERTERS) + "/test_converter_normal.so";
  std::ofstream(Dir / "user/tavrelopad/text-converters.ini")
      << "[Import\\Plain]\nName=Plain\nPath=" << Library << "\nExtensions=txt\n"
      << "[Export\\Plain]\nName=Plain\nPath=" << Library << "\nExtensions=txt\n";
  std::ofstream(Dir / "in.txt") << "first line\nsecond line\n";
  const TScopedEnv Home("XDG_CONFIG_HOME", (Dir / "user").c_str()), Dirs("XDG_CONFIG_DIRS", (Dir / "none").c_str());

  TPanel Host{nullptr};
  Host.SetBounds(0, 0, 800, 600);
  TRVStyle Sheet{nullptr};
  TViroZereEdit Editor{nullptr};
  Editor.SetParent(&Host);
  Editor.SetBounds(0, 0, 600, 400);
  Editor.SetStyle(&Sheet);
  Editor.AddNL(u"", 0, 0);
  Editor.Format();
  TComponent Owner{nullptr};
  auto* Insert = new TrvActionInsertFile(&Owner);
  auto* Export = new TrvActionExport(&Owner);
  Insert->SetControl(&Editor);
  Export->SetControl(&Editor);
  std::vector<TFileDialogRequest> Shown;
  int Entry = 0;
  fs::path Answer;
  FileDialogHook = [&](TFileDialogRequest& r) {
    Shown.push_back(r);
    // The first converter entry comes after the built-in ones: one more than there are of them.
    std::vector<int> m;
    if (r.Kind == fdkOpen)
      GetOpenFilter(Insert->Filter, m, u"", nullptr, nullptr);
    else
      GetSaveFilter(Export->Filter, m, u"", nullptr, nullptr);
    Entry = static_cast<int>(m.size()) + 1;
    r.FilterIndex = Entry;
    r.FileName = Utf8ToUnicode(Answer.string());
    return true;
  };
  Answer = Dir / "in.txt";
  Insert->ExecuteTarget(nullptr);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_NE(Shown[0].Filter.find(u"|Plain (*.txt)|*.txt"), UnicodeString::npos) << UnicodeToUtf8(Shown[0].Filter);
  std::u16string text;
  for (int i = 0; i < Editor.GetItemCount(); ++i) text += Editor.GetItemTextW(i) + u"/";
  EXPECT_NE(text.find(u"first line/second line"), std::u16string::npos) << UnicodeToUtf8(text);

  Answer = Dir / "out.txt";
  Export->ExecuteTarget(nullptr);
  FileDialogHook = nullptr;
  ASSERT_EQ(Shown.size(), 2u);
  EXPECT_NE(Shown[1].Filter.find(u"|Plain (*.txt)|*.txt"), UnicodeString::npos);
  std::ifstream out(Dir / "out.txt");
  const std::string written((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
  EXPECT_NE(written.find("second line"), std::string::npos) << written;
  EXPECT_EQ(Export->FileName, Utf8ToUnicode((Dir / "out.txt").string()));
}

}  // namespace file_actions_pages_test
