// The dialog list box under the window system's own pointer and keys: a click on a line tells the
// change once, with the clicked line as the chosen one (as the arrow keys and SetItemIndex do).
// Skipped on other window systems (CTest entry test_platform_ui_x11).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/DlgForms.h"
#include "platform/ui/DlgInspect.h"
#include "platform/ui/GuiSession.h"
#include "support/X11TestUtil.h"

namespace dlg_list_box_x11_test {

using x11_test_util::RunCommand;
using x11_test_util::WaitUntil;

struct DlgListBoxX11 : ::testing::Test {
  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_platform_ui_x11)";
    ASSERT_TRUE(RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
  }
};

TEST_F(DlgListBoxX11, AClickedLineIsTheChosenOneWhenTheChangeIsTold) {
  TDlgForm form(nullptr);
  auto* list = new TDlgListBox(&form);
  for (const char16_t* t : {u"first", u"second", u"third", u"fourth"}) list->AddItem(t);
  form.Place(list, 0, 0);
  std::vector<int> told;  // the index each change event reads
  list->OnChange = [&](TObject*) { told.push_back(list->GetItemIndex()); };
  form.Show();
  ASSERT_TRUE(WaitUntil([&] { return form.IsShowing() && DlgFormExposed(&form); }));

  const auto click = [&](int Index) {
    const TRect screen = DlgFormScreenRect(&form);
    const TRect line = DlgListItemBounds(list, Index);
    ASSERT_FALSE(line.IsEmpty()) << Index;
    const int x = screen.Left + (line.Left + line.Right) / 2;
    const int y = screen.Top + (line.Top + line.Bottom) / 2;
    ASSERT_TRUE(RunCommand("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"));
  };
  // Each click, from nothing chosen and from another line: one change, reading the clicked line.
  for (const int index : {2, 0, 3}) {
    told.clear();
    click(index);
    EXPECT_TRUE(WaitUntil([&] { return !told.empty() && told.back() == index; })) << "clicked line " << index;
    EXPECT_EQ(told, std::vector<int>{index}) << "clicked line " << index;
    EXPECT_EQ(list->GetItemIndex(), index);
  }
  // The keys still tell theirs.
  told.clear();
  ASSERT_TRUE(RunCommand("xdotool key Up"));
  EXPECT_TRUE(WaitUntil([&] { return !told.empty(); }));
  EXPECT_EQ(told, std::vector<int>{2});
  // And so does the program's own choice.
  told.clear();
  list->SetItemIndex(1);
  EXPECT_EQ(told, std::vector<int>{1});
  form.Hide();
}

}  // namespace dlg_list_box_x11_test
