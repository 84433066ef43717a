// The button bar (its size, grid, hit test, radio groups, hint line), the editor's bar settings
// that the bars mirror, and the zoom panel (thumb places, zoom from the pointer, held buttons on
// their timers) as the page-layout editor wears them.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "pagelayout/SRVPageProperty.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "ui/companions/SRVToolBar.h"
#include "ui/companions/SRVZoomPanel.h"

namespace button_bar_zoom_panel_test {

LPARAM XY(int X, int Y) {
  return static_cast<LPARAM>((static_cast<std::uint16_t>(Y) << 16) | static_cast<std::uint16_t>(X));
}

struct ButtonBar : ::testing::Test {
  std::unique_ptr<TSRVToolBar> B = std::make_unique<TSRVToolBar>(nullptr);
  void Add(int n) {
    for (int i = 0; i < n; ++i) B->GetButtons()->Add();
  }
};

TEST_F(ButtonBar, SizesItselfToItsButtonsAndGrid) {
  B->SetHintHeight(0);
  B->SetAutoSize(/*Value=*/true);
  Add(5);
  EXPECT_EQ(B->GetWidth(), 132);
  EXPECT_EQ(B->GetHeight(), 28);
  B->SetButtonCol(4);
  Add(3);
  EXPECT_EQ(B->Rows(), 2);
  Add(1);
  EXPECT_EQ(B->Rows(), 3);
  B->SetHintHeight(20);
  B->SetAlignText(srvatBottom);
  // The hint line lies under the third row.
  EXPECT_GE(B->GetHeight() - 20, B->ButtonRect(8).Bottom);
}

TEST_F(ButtonBar, HitTestTable) {
  B->SetHintHeight(0);
  B->SetAutoSize(/*Value=*/true);
  Add(5);  // 132 x 28, buttons of 26 from x = 1
  struct Case {
    int X, Y, Button;
  };
  const Case cases[] = {{2, 10, 0}, {26, 10, 0}, {27, 10, 1}, {130, 10, 4}, {10, -3, -1}, {135, 10, -1}, {-40, 10, -1}};
  for (const Case& c : cases) EXPECT_EQ(B->ButtonAt(c.X, c.Y), c.Button) << c.X << ", " << c.Y;
  // A bar of no cell size hits nothing (and divides by nothing).
  B->SetButtonWidth(0);
  B->SetSpacer(0);
  EXPECT_EQ(B->ButtonAt(5, 5), -1);
  B->Perform(WM_MOUSEMOVE, 0, XY(5, 5));
  EXPECT_EQ(B->GetMouseIndexDown(), -1);
}

TEST_F(ButtonBar, RadioGroupsStickyButtonsAndTheHintLine) {
  Add(3);
  for (int i = 0; i < 3; ++i) B->GetButtons()->GetButton(i)->SetGroupIndex(1);
  B->GetButtons()->GetButton(2)->SetCaption(u"Third");
  B->SetAutoSize(/*Value=*/true);
  int clicks = 0;
  B->OnClickButton = [&](TObject*, TSRVToolButton*) { ++clicks; };
  auto press = [&](int i) {
    const TRect r = B->ButtonRect(i);
    B->Perform(WM_LBUTTONDOWN, MK_LBUTTON, XY(r.Left + 3, r.Top + 3));
    B->Perform(WM_LBUTTONUP, 0, XY(r.Left + 3, r.Top + 3));
  };
  press(0);
  press(1);
  EXPECT_FALSE(B->GetButtons()->GetButton(0)->GetDown());
  EXPECT_TRUE(B->GetButtons()->GetButton(1)->GetDown());
  press(1);  // pressed again it stays down
  EXPECT_TRUE(B->GetButtons()->GetButton(1)->GetDown());
  B->GetButtons()->GetButton(1)->SetDown(/*Value=*/false);  // the group keeps one button down
  EXPECT_TRUE(B->GetButtons()->GetButton(1)->GetDown());
  TSRVToolButton* toggle = B->GetButtons()->GetButton(2);
  toggle->SetAllowAllUp(/*Value=*/true);
  press(2);
  press(2);
  EXPECT_FALSE(toggle->GetDown());
  EXPECT_TRUE(B->GetButtons()->GetButton(1)->GetDown());  // AllowAllUp left the others alone
  EXPECT_EQ(clicks, 5);
  EXPECT_EQ(B->HintText(), u"Cancel");
  const TRect r = B->ButtonRect(2);
  B->Perform(WM_MOUSEMOVE, 0, XY(r.Left + 3, r.Top + 3));
  EXPECT_EQ(B->HintText(), u"Third");
  try {
    toggle->SetGroupIndex(-1);
    FAIL() << "no error";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), u"GroupIndex must not be negative");
  }
}

struct EditorBars : ::testing::Test {
  std::unique_ptr<TSViroZereEdit> SRV = std::make_unique<TSViroZereEdit>(nullptr);
  TSRVPropertyTBH* H = SRV->GetMenuHorizontal();
  TSRVPropertyTBV* V = SRV->GetMenuVertical();
  TSRVToolBar* BarH = dynamic_cast<TSRVToolBar*>(H->ToolBar());
  TSRVToolBar* BarV = dynamic_cast<TSRVToolBar*>(V->ToolBar());
  void SetUp() override {
    SRV->SetBounds(0, 0, 600, 400);
    ASSERT_NE(BarH, nullptr);
    ASSERT_NE(BarV, nullptr);
  }
};

TEST_F(EditorBars, EverySettingReachesTheBar) {
  // As made: buttons 20 high, AutoSize, a row below the pages and a column beside them, no hint
  // line; the rest is the bar's own look.
  for (TSRVCustomPropertyTB* p : {static_cast<TSRVCustomPropertyTB*>(H), static_cast<TSRVCustomPropertyTB*>(V)}) {
    EXPECT_EQ(p->GetButtonHeight(), 20);
    EXPECT_EQ(p->ToolBar()->GetButtonHeight(), 20);
    EXPECT_TRUE(p->ToolBar()->GetAutoSize());
    EXPECT_EQ(p->ToolBar()->GetHintHeight(), 0);
    EXPECT_EQ(p->GetColorSelect(), static_cast<TColor>(0xE2B598));
    EXPECT_EQ(p->GetPenFrame().GetColor(), static_cast<TColor>(0xC56A31));
  }
  EXPECT_EQ(BarH->GetButtonCol(), -1);
  EXPECT_EQ(BarV->GetButtonCol(), 1);

  TCustomImageList images(16, 16);
  TPen pen;
  pen.SetColor(static_cast<TColor>(0x123456));
  TFont font;
  font.SetColor(static_cast<TColor>(0x654321));
  H->SetSpacer(3);
  H->SetBorderWidth(2);
  H->SetIndent(4);
  H->SetButtonWidth(30);
  H->SetButtonCol(2);
  H->SetHintHeight(18);
  H->SetAlignText(srvatTop);
  H->SetAlignButton(srvabLeft);
  H->SetHintCancel(u"None");
  H->SetHintFont(font);
  H->SetPenFrame(pen);
  H->SetColor(static_cast<TColor>(0x010203));
  H->SetColorSelect(static_cast<TColor>(0x040506));
  H->SetColorDown(static_cast<TColor>(0x070809));
  H->SetColorDisable(static_cast<TColor>(0x0A0B0C));
  H->SetImageList(&images);
  EXPECT_EQ(BarH->GetSpacer(), 3);
  EXPECT_EQ(BarH->GetBorderWidth(), 2);
  EXPECT_EQ(BarH->GetIndent(), 4);
  EXPECT_EQ(BarH->GetButtonWidth(), 30);
  EXPECT_EQ(BarH->GetButtonCol(), 2);
  EXPECT_EQ(BarH->GetHintHeight(), 18);
  EXPECT_EQ(BarH->GetAlignText(), srvatTop);
  EXPECT_EQ(BarH->GetAlignButton(), srvabLeft);
  EXPECT_EQ(BarH->GetHintCancel(), u"None");
  EXPECT_EQ(BarH->GetHintFont().GetColor(), static_cast<TColor>(0x654321));
  EXPECT_EQ(BarH->GetPenFrameColor(), static_cast<TColor>(0x123456));
  EXPECT_EQ(BarH->GetBarColor(), static_cast<TColor>(0x010203));
  EXPECT_EQ(BarH->GetColorSelect(), static_cast<TColor>(0x040506));
  EXPECT_EQ(BarH->GetColorDown(), static_cast<TColor>(0x070809));
  EXPECT_EQ(BarH->GetColorDisable(), static_cast<TColor>(0x0A0B0C));
  EXPECT_EQ(BarH->GetImageList(), &images);
  // The vertical bar kept its own.
  EXPECT_EQ(BarV->GetSpacer(), 0);
  EXPECT_EQ(BarV->GetImageList(), nullptr);

  // Another editor's settings taken over: the look and the buttons, which its bar shows.
  TSViroZereEdit other(nullptr);
  for (int i = 0; i < 3; ++i) SRV->GetMenuHButtons()->Add();
  other.GetMenuHorizontal()->Assign(H);
  EXPECT_EQ(other.GetMenuHButtons()->Count(), 3);
  EXPECT_EQ(other.GetMenuHorizontal()->ToolBar()->GetButtons()->Count(), 3);
  EXPECT_EQ(other.GetMenuHorizontal()->ToolBar()->GetSpacer(), 3);
  EXPECT_EQ(other.GetMenuHorizontal()->ToolBar()->GetImageList(), &images);
  H->SetImageList(nullptr);
  other.GetMenuHorizontal()->SetImageList(nullptr);
}

TEST_F(EditorBars, ShownTheyFitTheirButtonsBesideTheScrollBarsAndHiddenTheyTakeNoRoom) {
  for (int i = 0; i < 4; ++i) SRV->GetMenuHButtons()->Add();
  for (int i = 0; i < 2; ++i) SRV->GetMenuVButtons()->Add();
  H->SetVisible(/*Value=*/true);
  V->SetVisible(/*Value=*/true);
  // At once, without another layout of the editor: 4 buttons of 26 and the border in a row.
  EXPECT_TRUE(BarH->GetVisible());
  EXPECT_EQ(BarH->GetWidth(), 4 * 26 + 2);
  // Aligned left (the first place) the bar starts the strip and the scroll bar follows it.
  EXPECT_EQ(BarH->GetLeft(), 0);
  EXPECT_EQ(SRV->ScrollBarH->GetLeft(), BarH->GetWidth());
  EXPECT_EQ(BarV->GetTop(), 0);
  EXPECT_EQ(SRV->ScrollBarV->GetTop(), BarV->GetHeight());
  H->SetAlign(srvtbaRight);
  EXPECT_EQ(SRV->ScrollBarH->GetLeft(), 0);
  EXPECT_EQ(BarH->GetLeft(), SRV->ScrollBarH->GetWidth());
  // A button added later widens the shown bar, and the scroll bar makes room.
  SRV->GetMenuHButtons()->Add();
  EXPECT_EQ(BarH->GetWidth(), 5 * 26 + 2);
  EXPECT_EQ(BarH->GetLeft(), SRV->ScrollBarH->GetWidth());
  // Hidden, with the scroll bar hidden too, the bottom strip goes.
  SRV->SetHScrollBar(/*Value=*/false);
  H->SetVisible(/*Value=*/false);
  EXPECT_FALSE(BarH->GetVisible());
  EXPECT_EQ(BarH->GetWidth(), 0);
  EXPECT_FALSE(SRV->PanelBottom->GetVisible());
}

struct ZoomPanel : ::testing::Test {
  std::unique_ptr<TSViroZereEdit> SRV = std::make_unique<TSViroZereEdit>(nullptr);
  TSRVZoomPanel* P = nullptr;
  std::vector<std::pair<std::uintptr_t, UINT>> Timers;
  void SetUp() override {
    SRV->SetBounds(0, 0, 600, 400);
    SRV->GetViewProperty()->SetZoomPanelVisible(/*Value=*/true);
    P = dynamic_cast<TSRVZoomPanel*>(SRV->GetZoomPanel());
    ASSERT_NE(P, nullptr) << "the companions make the editor's zoom panel";
    SRV->GetViewProperty()->SetZoomMin(10);
    SRV->GetViewProperty()->SetZoomMax(500);
    SRV->GetViewProperty()->SetZoomPercent(100);
    SRVSetTimerHook = [this](HWND, std::uintptr_t Id, UINT Period) -> std::uintptr_t {
      Timers.emplace_back(Id, Period);
      return Id;
    };
  }
  void TearDown() override { SRVSetTimerHook = nullptr; }
  int Zoom() const { return static_cast<int>(SRV->GetViewProperty()->GetZoomPercent()); }
};

TEST_F(ZoomPanel, TheThumbSitsByTheZoomOnTwoHalvesOfTheSlider) {
  EXPECT_EQ(P->GetWidth(), 170);
  const int l = P->TrackLeft(), r = P->TrackRight(), m = P->TrackMiddle();
  struct Case {
    int Zoom, X;
  };
  const Case cases[] = {{10, l}, {100, m}, {500, r}, {55, l + (m - l) / 2}};
  for (const Case& c : cases) EXPECT_NEAR(P->ThumbX(c.Zoom), c.X, 1) << c.Zoom;
  EXPECT_EQ(P->ZoomAtX(l - 5), 10);
  EXPECT_EQ(P->ZoomAtX(m), 100);
  EXPECT_EQ(P->ZoomAtX(r + 9), 500);
  EXPECT_NEAR(P->ZoomAtX(l + (r - l) / 4), 55, 2);
  // Pressing on the track changes nothing until the pointer moves; dragging sets the zoom.
  P->Perform(WM_LBUTTONDOWN, MK_LBUTTON, XY(l + 3, 5));
  EXPECT_EQ(Zoom(), 100);
  P->Perform(WM_MOUSEMOVE, MK_LBUTTON, XY(l + (r - l) / 4, 5));
  EXPECT_NEAR(Zoom(), 55, 2);
  P->Perform(WM_LBUTTONUP, 0, XY(l + (r - l) / 4, 5));
}

TEST_F(ZoomPanel, AHeldPlusButtonStepsAtOnceAndOnItsTimerUpToTheMaximum) {
  const TRect plus = P->PlusRect();
  SRV->GetViewProperty()->SetZoomPercent(480);
  P->Perform(WM_LBUTTONDOWN, MK_LBUTTON, XY(plus.Left + 2, plus.Top + 2));
  EXPECT_EQ(Zoom(), 490);
  ASSERT_EQ(Timers.size(), 1u);
  EXPECT_EQ(Timers[0], std::make_pair(TSRVZoomPanel::PlusTimer, 50u));
  for (int i = 0; i < 3; ++i) P->Perform(WM_TIMER, TSRVZoomPanel::PlusTimer, 0);
  EXPECT_EQ(Zoom(), 500);
  P->Perform(WM_LBUTTONUP, 0, XY(plus.Left + 2, plus.Top + 2));
  const TRect minus = P->MinusRect();
  P->Perform(WM_LBUTTONDOWN, MK_LBUTTON, XY(minus.Left + 2, minus.Top + 2));
  EXPECT_EQ(Zoom(), 490);
  P->Perform(WM_LBUTTONUP, 0, XY(minus.Left + 2, minus.Top + 2));
  // Hiding the panel frees it.
  SRV->GetViewProperty()->SetZoomPanelVisible(/*Value=*/false);
  EXPECT_EQ(SRV->GetZoomPanel(), nullptr);
}

}  // namespace button_bar_zoom_panel_test
