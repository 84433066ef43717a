// The thumbnail strip beside a page-layout editor in real windows under an X server: lines typed
// with the window system's own keys onto a new page make its thumbnail appear within the strip's
// delay, and a real click on a thumbnail scrolls the editor to that page. CTest runs these
// under a virtual X server as test_ui_companions_x11; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/editor/RVEdit.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "support/PageLayoutInput.h"
#include "support/X11TestUtil.h"
#include "ui/companions/SRVPageScroll.h"

namespace thumbnails_x11_test {

using x11_test_util::RunCommand;
using x11_test_util::WaitUntil;

struct ThumbnailsX11 : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;
  TSRVPageScroll* Strip = nullptr;

  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_ui_companions_x11)";
    ASSERT_TRUE(RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(40, 40, 900, 600);
    SRV = new TSViroZereEdit(Form.get());
    SRV->SetParent(Form.get());
    SRV->GetViewProperty()->SetMaxPageColCount(1);
    SRV->GetViewProperty()->SetZoomMode(rvzmCustom);
    SRV->GetViewProperty()->SetZoomPercent(75);
    SRV->SetBounds(220, 0, Form->GetClientWidth() - 220, Form->GetClientHeight());
    Strip = new TSRVPageScroll(Form.get());
    Strip->SetParent(Form.get());
    Strip->SetBounds(0, 0, 210, Form->GetClientHeight());
    Form->HandleNeeded();
    page_layout_input::FillPages(*SRV, 3);
    Strip->SetSViroZereEdit(SRV);
    ASSERT_TRUE(x11_test_util::ShowInFront(*Form));
    ProcessMessages(150);
    ASSERT_TRUE(page_layout_input::WaitForAllPages(*SRV)) << "the pages were never all made";
  }
  void TearDown() override {
    if (Strip) Strip->SetSViroZereEdit(nullptr);
    if (Form && Form->HandleAllocated()) ShowWindow(Form->GetHandle(), SW_HIDE);
    Form.reset();
  }
  static std::string Screen(TWinControl* C, TPoint P) { return x11_test_util::ScreenPointArgs(C->GetHandle(), P); }
  void Xdo(const std::string& Args) { ASSERT_TRUE(x11_test_util::Xdotool(Args, /*SettleMs=*/60)) << Args; }
};

TEST_F(ThumbnailsX11, LinesTypedOntoANewPageMakeANewThumbnail) {
  const int pages = SRV->GetPageCount();
  // The caret at the end of the document, then line breaks typed by the window system until the
  // text runs onto a new page, and a word there.
  const TRect c = SRV->GetSRVClientRect(), first = SRV->Pages.GetPageClientRect(1);
  const TPoint inText(c.Left + first.Left + SRV->Pages.GetLeftMarginPix(1) + 60, c.Top + first.Top + 150);
  Xdo("mousemove " + Screen(SRV, inText) + " click 1");
  ASSERT_TRUE(WaitUntil([&] { return SRV->GetViroZereEdit()->Focused(); }));
  Xdo("key ctrl+End");
  Xdo("key --delay 5 --repeat 80 Return");
  Xdo("type new");
  ASSERT_TRUE(WaitUntil([&] { return SRV->GetPageCount() == pages + 1; }))
      << SRV->GetPageCount() << " pages, " << SRV->GetViroZereEdit()->GetRVData()->ItemCount() << " items";
  // Within the strip's delay (100 ms) and a little more the thumbnail shows.
  ASSERT_TRUE(WaitUntil([&] { return Strip->CachedImageOf(pages + 1); }));
}

TEST_F(ThumbnailsX11, AClickOnAThumbnailScrollsTheEditorToItsPage) {
  const TRect thumb = Strip->GetPageClientRect(3);
  ASSERT_LT(thumb.Top + 20, Strip->GetClientHeight());
  Xdo("mousemove " + Screen(Strip, TPoint(thumb.Left + 20, thumb.Top + 20)) + " click 1");
  ASSERT_TRUE(WaitUntil([&] { return SRV->GetCurrentPage() == 3; })) << SRV->GetCurrentPage();
  const TRect shown = SRV->Pages.GetPageClientRect(3);
  EXPECT_LE(shown.Top, SRV->GetClientHeight() / 2);
  EXPECT_GT(shown.Bottom, 0);
}

}  // namespace thumbnails_x11_test
