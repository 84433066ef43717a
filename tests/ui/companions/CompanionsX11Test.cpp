// The companions in real windows under an X server, driven by xdotool: a real drag reorders tabs,
// the close button closes a tab but never the last one, the wheel over the strip scrolls it, a
// press held on a scroll bar's arrow repeats, and a wheel-button press on the page-layout editor
// pans the document with the pointer. CTest runs these under a virtual X server as
// test_ui_companions_x11; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pagelayout/SclRView.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "support/PageLayoutInput.h"
#include "support/X11TestUtil.h"
#include "ui/companions/SRVSBar.h"
#include "ui/companions/SRVSkins.h"
#include "ui/companions/SRVTabSet.h"

namespace companions_x11_test {

using x11_test_util::RunCommand;
using x11_test_util::WaitUntil;

struct CompanionsX11 : ::testing::Test {
  std::unique_ptr<TForm> Form;
  std::unique_ptr<TSRVSkinManager> Skins = std::make_unique<TSRVSkinManager>(nullptr);

  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_ui_companions_x11)";
    ASSERT_TRUE(RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    InstallStandardSkins(Skins.get());
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(40, 40, 700, 500);
  }
  void Show() {
    ASSERT_TRUE(x11_test_util::ShowInFront(*Form));
    ProcessMessages(150);
  }
  void TearDown() override {
    if (Form && Form->HandleAllocated()) ShowWindow(Form->GetHandle(), SW_HIDE);
    Form.reset();
  }
  static std::string Screen(TWinControl* C, TPoint P) { return x11_test_util::ScreenPointArgs(C->GetHandle(), P); }
  void Xdo(const std::string& Args) { ASSERT_TRUE(x11_test_util::Xdotool(Args, /*SettleMs=*/60)) << Args; }
  TSRVTabSet* Strip(int Tabs, int Width) {
    auto* s = new TSRVTabSet(Form.get());
    s->SetParent(Form.get());
    s->SetBounds(10, 10, Width, 25);
    s->SetTabHeight(25);
    s->SetSkinManager(Skins.get());
    s->SetAutoTabWidth(false);
    s->SetMinTabSize(100);
    for (int i = 0; i < Tabs; ++i) s->Tabs()->AddTab()->SetText(UnicodeString(1, static_cast<char16_t>(u'A' + i)));
    s->SetTabIndex(0);
    return s;
  }
};

TEST_F(CompanionsX11, ARealDragOfATabReordersIt) {
  TSRVTabSet* s = Strip(4, 600);
  int moves = 0;
  s->OnTabMove = [&](TSRVTabSet*, int, int) { ++moves; };
  Show();
  Xdo("mousemove " + Screen(s, TPoint(30, 12)));
  Xdo("mousedown 1");
  for (int x = 40; x <= 290; x += 25) Xdo("mousemove " + Screen(s, TPoint(x, 12)));
  Xdo("mouseup 1");
  ASSERT_TRUE(WaitUntil([&] { return s->Tabs()->GetTab(2)->GetText() == u"A"; }))
      << "order: "
      << UnicodeToUtf8(s->Tabs()->GetTab(0)->GetText() + s->Tabs()->GetTab(1)->GetText() +
                       s->Tabs()->GetTab(2)->GetText() + s->Tabs()->GetTab(3)->GetText());
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(s->GetTabIndex(), 2);
}

TEST_F(CompanionsX11, TheCloseButtonClosesATabButNeverTheLastOne) {
  TSRVTabSet* s = Strip(2, 400);
  s->CloseButton()->AllowCloseLastTab = false;
  Show();
  TRect c = s->GetCloseAtTabIndex(1);
  Xdo("mousemove " + Screen(s, TPoint(c.Left + 3, c.Top + 3)));
  Xdo("click 1");
  ASSERT_TRUE(WaitUntil([&] { return s->Tabs()->Count() == 1; }));
  // The last tab shows no close button; a click at its place selects (or drags) the tab instead.
  c = s->GetCloseAtTabIndex(0);
  Xdo("mousemove " + Screen(s, TPoint(c.Left + 3, c.Top + 3)));
  Xdo("click 1");
  ProcessMessages(200);
  EXPECT_EQ(s->Tabs()->Count(), 1);
}

TEST_F(CompanionsX11, TheWheelOverTheStripScrollsIt) {
  TSRVTabSet* s = Strip(12, 400);
  Show();
  ASSERT_EQ(s->FirstTabIndex(), 0);
  Xdo("mousemove " + Screen(s, TPoint(100, 12)));
  Xdo("click 5");
  ASSERT_TRUE(WaitUntil([&] { return s->FirstTabIndex() > 0; }));
  Xdo("click 4");
  Xdo("click 4");
  ASSERT_TRUE(WaitUntil([&] { return s->FirstTabIndex() == 0; }));
  EXPECT_EQ(s->GetTabIndex(), 0);
}

TEST_F(CompanionsX11, APressHeldOnAScrollBarArrowRepeats) {
  auto* bar = new TSRVScrollBar(Form.get());
  bar->SetParent(Form.get());
  bar->SetSkinManager(Skins.get());
  bar->SetBounds(10, 100, 300, 17);
  bar->SetMax(1000);
  bar->SetPageSize(10);
  Show();
  Xdo("mousemove " + Screen(bar, TPoint(300 - 5, 8)));
  Xdo("mousedown 1");
  // The bar holds the mouse from its press to its release.
  ASSERT_TRUE(WaitUntil([&] { return GetCapture() == bar->GetHandle(); })) << "the press did not reach the bar";
  EXPECT_EQ(bar->GetPosition(), 1);  // one step at once
  // 600 milliseconds before the repeats, then every 40.
  ASSERT_TRUE(WaitUntil([&] { return bar->GetPosition() >= 10; })) << bar->GetPosition();
  Xdo("mouseup 1");
  ASSERT_TRUE(WaitUntil([&] { return GetCapture() != bar->GetHandle(); })) << "the release did not reach the bar";
  const int stopped = bar->GetPosition();
  ProcessMessages(300);
  EXPECT_EQ(bar->GetPosition(), stopped);
}

TEST_F(CompanionsX11, AWheelButtonPressPansTheDocumentWithThePointer) {
  auto* srv = new TSViroZereEdit(Form.get());
  srv->SetParent(Form.get());
  srv->GetViewProperty()->SetMaxPageColCount(1);
  srv->GetViewProperty()->SetZoomMode(rvzmCustom);
  srv->SetBounds(0, 0, Form->GetClientWidth(), Form->GetClientHeight());
  srv->HandleNeeded();
  page_layout_input::FillPages(*srv, 4);
  srv->UpdateScrollRanges();
  Show();
  ASSERT_GT(srv->ScrollBarV->GetMax(), 0);
  const int before = srv->ScrollBarV->GetPosition();
  const TPoint mid(srv->GetWidth() / 2, srv->GetHeight() / 2);
  Xdo("mousemove " + Screen(srv, mid));
  Xdo("mousedown 2");
  Xdo("mousemove " + Screen(srv, TPoint(mid.X, mid.Y + 120)));
  ASSERT_TRUE(WaitUntil([&] { return srv->ScrollBarV->GetPosition() > before + 20; }))
      << srv->ScrollBarV->GetPosition();
  Xdo("mouseup 2");
  ProcessMessages(100);
  const int after = srv->ScrollBarV->GetPosition();
  ProcessMessages(300);
  EXPECT_EQ(srv->ScrollBarV->GetPosition(), after);  // the release ended the panning
}

}  // namespace companions_x11_test
