// The file commands on a page-layout editor: with the header being edited they still open and
// save the main document, and what they open is laid out on pages by the page-layout editor.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "pagelayout/SclRView.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdDialogs.h"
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

}  // namespace file_actions_pages_test
