// The dialog list box under the window system's own pointer and keys: a click on a line tells the
// change once, with the clicked line as the chosen one (as the arrow keys and SetItemIndex do).
// The picture tiles of a group are chosen by their accelerators. Skipped on other window systems
// (CTest entry test_platform_ui_x11).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/DlgForms.h"
#include "platform/ui/DlgInspect.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/OfficeRadio.h"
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

// Alt and a tile's accelerator choose that tile, a disabled tile is not chosen, and a letter no
// tile has chooses nothing; the group takes the focus from the control that had it.
TEST_F(DlgListBoxX11, AltAndATilesAcceleratorChooseIt) {
  TDlgForm form(nullptr);
  auto* edit = new TDlgEdit(&form);
  auto* tiles = new TRVOfficeRadioGroup(&form);
  tiles->SetColumns(3);
  tiles->SetPreferredSize(240, 90);
  for (const char16_t* caption : {u"&Hochformat", u"&Querformat", u"&Gesperrt"}) tiles->Items().Add().Caption = caption;
  tiles->Items().Items(2).Enabled = false;
  tiles->Items().Changed();
  tiles->SetItemIndex(0);
  form.Place(edit, 0, 0);
  form.Place(tiles, 1, 0);
  int clicks = 0;
  tiles->OnClick = [&](TObject*) { ++clicks; };
  form.Show();
  ASSERT_TRUE(WaitUntil([&] { return form.IsShowing() && DlgFormExposed(&form); }));
  edit->SetFocus();
  ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }));
  ASSERT_TRUE(RunCommand("xdotool key alt+q"));
  EXPECT_TRUE(WaitUntil([&] { return tiles->GetItemIndex() == 1; })) << "Alt+Q chose no tile";
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(WaitUntil([&] { return tiles->Focused(); }));
  for (const char* keys : {"alt+g", "alt+x"}) {
    ASSERT_TRUE(RunCommand(std::string("xdotool key ") + keys));
    ASSERT_TRUE(RunCommand("xdotool key alt+h"));
    EXPECT_TRUE(WaitUntil([&] { return tiles->GetItemIndex() == 0; })) << keys;
    ASSERT_TRUE(RunCommand("xdotool key alt+q"));
    EXPECT_TRUE(WaitUntil([&] { return tiles->GetItemIndex() == 1; })) << keys;
  }
  EXPECT_EQ(clicks, 5) << "the disabled tile or a letter of none was chosen";
  form.Hide();
}

}  // namespace dlg_list_box_x11_test
