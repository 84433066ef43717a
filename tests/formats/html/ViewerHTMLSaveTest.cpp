// The viewer's SaveHTML and SaveHTMLEx: its colour, margins and picture counter reach the writers,
// and the file replaces the old one only when the save worked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/ui/Messages.h"
#include "support/FileSums.h"

namespace {

}  // namespace

TEST(ViewerHTMLSave, BothWritersTakeTheViewersSettings) {
  TRVStyle sheet(nullptr);
  sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
  TViroZere v(nullptr);
  v.SetBounds(0, 0, 400, 300);
  v.SetStyle(&sheet);
  v.SetColor(clYellow);
  v.SetLeftMargin(11);
  v.SetTopMargin(12);
  v.AddNL(u"hello <world>", 0, 0);
  const std::filesystem::path path = std::filesystem::path(TAVRELO_TEST_OUTPUT) / "viewer-save.html";

  TRVSaveOptions utf8;
  utf8.Include(rvsoUTF8);
  ASSERT_TRUE(v.SaveHTML(path.u16string(), u"Page", u"img", utf8));
  std::string s = ReadWholeFile(path);
  EXPECT_NE(s.find("<title>Page</title>"), std::string::npos) << s;
  EXPECT_NE(s.find("bgcolor=\"#ffff00\" leftmargin=11 topmargin=12"), std::string::npos) << s;
  EXPECT_NE(s.find("hello &lt;world&gt;"), std::string::npos) << s;
  EXPECT_EQ(v.CurrentFileColor, clYellow);

  ASSERT_TRUE(v.SaveHTMLEx(path.u16string(), u"Page", u"img", utf8, u"p { color: red; }"));
  s = ReadWholeFile(path);
  EXPECT_NE(s.find("padding: 12px 5px 5px 11px;"), std::string::npos) << s;
  EXPECT_NE(s.find("background-color: #ffff00;"), std::string::npos) << s;
  EXPECT_NE(s.find("p { color: red; }"), std::string::npos) << s;

  // Without a style sheet nothing is written and the last page stays.
  v.SetStyle(nullptr);
  EXPECT_FALSE(v.SaveHTML(path.u16string(), u"Page", u"img", utf8));
  EXPECT_EQ(ReadWholeFile(path), s);
  std::filesystem::remove(path);
}

// A save while Ctrl is held in an editor writes each link with the number the whole numbering
// gives: the press leaves the numbers to their first reader, and the writer is one. Numbers set
// after the press stand for stale ones that the save must not report.
TEST(ViewerHTMLSave, LinksSavedWhileCtrlIsHeldCarryTheirNumbers) {
  TRVStyle sheet(nullptr);
  sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
  while (sheet.TextStyles()->Count() < 2) sheet.TextStyles()->Add();
  sheet.TextStyles()->Items(1)->Jump = true;
  TViroZereEdit e(nullptr);
  e.SetBounds(0, 0, 400, 300);
  e.SetStyle(&sheet);
  e.SetEditorOptions({rvoCtrlJumps});
  e.AddNL(u"see ", 0, 0);
  e.AddNL(u"here", 1, -1);
  e.AddNL(u" or ", 0, -1);
  e.AddNL(u"there", 1, -1);
  e.Format();
  std::vector<int> written;
  e.OnWriteHyperlink = [&](TObject*, int Id, TCustomRVData*, int, TRVSaveFormat, TRVUnicodeString& Target,
                           TRVUnicodeString&) {
    written.push_back(Id);
    Target = u"#a";
  };
  e.Perform(WM_KEYDOWN, VK_CONTROL, 0);
  ASSERT_TRUE(e.GetRVData()->GetFlags().Contains(rvflUseJumps));
  e.GetRVData()->GetItem(1)->JumpID = 99;
  e.GetRVData()->GetItem(3)->JumpID = 99;
  const std::filesystem::path path = std::filesystem::path(TAVRELO_TEST_OUTPUT) / "editor-links.html";
  TRVSaveOptions utf8;
  utf8.Include(rvsoUTF8);
  ASSERT_TRUE(e.SaveHTML(path.u16string(), u"Links", u"img", utf8));
  EXPECT_EQ(written, (std::vector<int>{0, 1}));
  e.Perform(WM_KEYUP, VK_CONTROL, 0);
  std::filesystem::remove(path);
}
