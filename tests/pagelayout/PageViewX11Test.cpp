// The page view in a real window under an X server, with real keys through xdotool: Page Down
// moves the view and the caret by a screen, the caret blinks on the screen, and typing is one
// typing step as in the editor. On a screen scaled by 2 (test_pagelayout_hidpi) the pages are
// drawn at the screen's pixels. CTest runs the X11 cases under a virtual X server as
// test_pagelayout_x11; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "support/PageLayoutInput.h"
#include "support/Patience.h"
#include "support/X11TestUtil.h"

namespace {

using x11_test_util::RunCommand;
using x11_test_util::WaitUntil;

struct TScreenShot {
  std::vector<std::uint32_t> Pixels;
  int Width = 0, Height = 0;
  std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

struct PageViewX11 : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form

  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_pagelayout_x11)";
    ASSERT_TRUE(RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(20, 20, 900, 700);
    SRV = new TSViroZereEdit(Form.get());
    SRV->SetParent(Form.get());
    SRV->GetViewProperty()->SetMaxPageColCount(1);
    SRV->GetViewProperty()->SetZoomMode(rvzmCustom);
    SRV->SetBounds(0, 0, Form->GetClientWidth(), Form->GetClientHeight());
    SRV->HandleNeeded();
    page_layout_input::FillPages(*SRV, 4);
    ASSERT_TRUE(x11_test_util::ShowInFront(*Form));
    ProcessMessages(100);
    ASSERT_TRUE(page_layout_input::WaitForAllPages(*SRV)) << "the pages were never all made";
  }
  void TearDown() override {
    if (Form && Form->HandleAllocated()) ShowWindow(Form->GetHandle(), SW_HIDE);
  }
  TCustomViroZereEdit* Main() const { return SRV->GetViroZereEdit(); }
  std::string Screen(TPoint P) const { return x11_test_util::ScreenPointArgs(SRV->GetHandle(), P); }
  TPoint PointOnPage(int n, int DX, int DY) const {
    const TRect c = SRV->GetSRVClientRect();
    const TRect r = SRV->Pages.GetPageClientRect(n);
    return TPoint(r.Left + c.Left + SRV->Pages.GetLeftMarginPix(n) + DX, r.Top + c.Top + DY);
  }
  void Xdo(const std::string& Args) { ASSERT_TRUE(x11_test_util::Xdotool(Args)) << Args; }
  // A click on page 1's text, which gives the editor the keyboard.
  void ClickIntoText() {
    SRV->SetVScrollPos(0);
    ProcessMessages(50);
    Xdo("mousemove " + Screen(PointOnPage(1, 60, 150)) + " click 1");
    ASSERT_TRUE(WaitUntil([&] { return Main()->Focused(); }));
    ProcessMessages(100);
  }
  // The screen's pixels of a rectangle of the control.
  TScreenShot Shot(const TRect& R) const {
    TPoint origin(R.Left, R.Top);
    ClientToScreen(SRV->GetHandle(), &origin);
    TScreenShot s;
    s.Pixels = GrabScreenPixels(origin.X, origin.Y, R.Width(), R.Height(), s.Width, s.Height);
    return s;
  }
};

TEST_F(PageViewX11, PageDownMovesTheViewAndTheCaretByAScreen) {
  ClickIntoText();
  const int item = Main()->GetCurItemNo();
  const int screen = SRV->GetSRVClientRect().Height();
  Xdo("key Next");
  ASSERT_TRUE(WaitUntil([&] { return SRV->GetOffsetDocY() > 0; })) << "Page Down did not move the view";
  EXPECT_NEAR(SRV->GetOffsetDocY(), screen, SRV->GetVSmallStep());
  EXPECT_GT(Main()->GetCurItemNo(), item + 10);
  EXPECT_TRUE(SRV->IsCaretVisibleOnPage(SRV->GetCurrentPage(), false, true));
  Xdo("key Prior");
  EXPECT_TRUE(WaitUntil([&] { return SRV->GetOffsetDocY() == 0; }));
  EXPECT_NEAR(Main()->GetCurItemNo(), item, 1);
}

TEST_F(PageViewX11, TheCaretBlinksOnTheScreen) {
  ClickIntoText();
  const TRect caret = SRV->GetCaretRect();
  ASSERT_GT(caret.Height(), 5);
  // The caret's column: its pixels change as the caret is drawn and taken away.
  const TRect column(caret.Left, caret.Top + 2, caret.Right, caret.Bottom - 2);
  std::set<std::vector<std::uint32_t>> seen;
  WaitUntil([&] {
    const TScreenShot s = Shot(column);
    if (!s.Pixels.empty()) seen.insert(s.Pixels);
    return seen.size() >= 2;
  });
  EXPECT_GE(seen.size(), 2u) << "the caret's column never changed: no blinking";
}

// Typing through the window's own keys, with live spelling running as in the program, records
// what the editor records for it: one typing step, which undo takes back as the editor does (its
// last character first).
TEST_F(PageViewX11, TypedWordsAreOneTypingStepAsInTheEditor) {
  ClickIntoText();
  TCustomViroZereEdit* e = Main();
  const int item = e->GetCurItemNo();
  const std::u16string before = e->GetRVData()->GetItemTextW(item);
  SRV->SetOnSpellingCheck([](TObject*, const TRVUnicodeString& Word, int, bool& Misspelled) {
    Misspelled = Word == u"hello" || Word == u"word";
  });
  e->StartLiveSpelling();
  ProcessMessages(100);
  const int steps = e->GetEditRVData()->UndoList->Count();
  Xdo("type --delay 20 ' hello world again'");
  ASSERT_TRUE(WaitUntil([&] { return e->GetRVData()->GetItemTextW(item).size() == before.size() + 18; }))
      << "typing did not reach the document";
  EXPECT_EQ(e->GetEditRVData()->UndoList->Count(), steps + 1);
  EXPECT_EQ(e->UndoAction(), rvutTyping);
  Xdo("key ctrl+z");
  EXPECT_TRUE(WaitUntil([&] { return e->GetRVData()->GetItemTextW(item).size() == before.size() + 17; }));
  EXPECT_EQ(e->GetEditRVData()->UndoList->Count(), steps + 1) << "the typing step goes on";
  e->EndLiveSpellingThread();
  SRV->SetOnSpellingCheck(nullptr);
}

// Blocks of 2 x 2 screen pixels that hold ink, and how many of them are not one colour.
void CountBlocks(const TScreenShot& s, int& inked, int& mixed) {
  inked = mixed = 0;
  for (int y = 0; y + 1 < s.Height; y += 2)
    for (int x = 0; x + 1 < s.Width; x += 2) {
      const std::uint32_t a = s.At(x, y), b = s.At(x + 1, y), c = s.At(x, y + 1), d = s.At(x + 1, y + 1);
      auto ink = [](std::uint32_t p) { return (p & 0xFF) < 0xC0; };
      if (!(ink(a) || ink(b) || ink(c) || ink(d))) continue;
      ++inked;
      if (a != b || a != c || a != d) ++mixed;
    }
}

// At a scale factor of 2 the text of the pages is drawn at the screen's pixels, not drawn at the
// program's units and enlarged (which leaves every 2 x 2 block one colour).
TEST_F(PageViewX11, HiDpiTextOfThePagesIsDrawnAtTheScreensResolution) {
  SRV->SetVScrollPos(0);
  const TRect text(PointOnPage(1, 0, 100).X, PointOnPage(1, 0, 100).Y, PointOnPage(1, 400, 100).X,
                   PointOnPage(1, 0, 400).Y);
  TScreenShot shot;
  int inked = 0, mixed = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(patience::Seconds);
  do {
    ProcessMessages(20);
    shot = Shot(text);
    if (!shot.Pixels.empty()) CountBlocks(shot, inked, mixed);
  } while (inked < 200 && std::chrono::steady_clock::now() < end);
  ASSERT_FALSE(shot.Pixels.empty()) << "the window system gives no screen pixels";
  if (shot.Width < 2 * text.Width()) GTEST_SKIP() << "the screen is not scaled by 2 (test_pagelayout_hidpi)";
  ASSERT_GE(inked, 200) << "the text did not reach the screen";
  EXPECT_GT(mixed * 3, inked) << mixed << " of " << inked << " inked blocks are not one colour";
}

}  // namespace
