// Pictures of windowed controls on a canvas: the standard controls drawn with the frame and edge
// primitives at the given place, a panel drawing itself and then its child button inside it, old
// dialog faces replaced on the canvas but never in the control, and controls without a window
// left out.
#include <gtest/gtest.h>

#include <memory>

#include "engine/foundation/RVWinGrIn.h"
#include "pagelayout/SRVPaintControl.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UserDraw.h"

namespace {

struct PaintControls : ::testing::Test {
  TRVWinGraphicInterface GI;
  TPanel Host{nullptr};
  void SetUp() override { Host.SetBounds(0, 0, 400, 300); }

  static std::unique_ptr<TBitmap> White(int W = 300, int H = 120) {
    auto b = std::make_unique<TBitmap>();
    b->SetSize(W, H);
    b->GetCanvas()->Brush().SetColor(clWhite);
    b->GetCanvas()->FillRect(TRect(0, 0, W, H));
    return b;
  }
  static bool SameArea(const TBitmap& A, const TBitmap& B, TRect R) {
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x)
        if (A.GetPixel(x, y) != B.GetPixel(x, y)) return false;
    return true;
  }
  static int DarkPixels(const TBitmap& A, TRect R) {
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x) {
        const TColor c = ColorToRGB(A.GetPixel(x, y));
        if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 200) ++n;
      }
    return n;
  }
};

TEST_F(PaintControls, ACheckedCheckBoxDrawsItsBoxAsHighAsItselfAndTheCaptionAfterIt) {
  TCheckBox box(nullptr);
  box.SetParent(&Host);
  box.SetBounds(0, 0, 120, 17);
  box.SetCaption(u"Option");
  box.SetChecked(true);
  auto b = White();
  PaintControl(&box, b->GetCanvas(), 20, 30, &GI);
  // The box is the frame control's checked box at that place, 17 x 17.
  auto ref = White();
  RECT r(20, 30, 37, 47);
  DrawFrameControl(ref->GetCanvas()->GetHandle(), &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  EXPECT_TRUE(SameArea(*b, *ref, TRect(20, 30, 37, 47)));
  // The caption starts right of the box; nothing is drawn outside the control.
  EXPECT_GT(DarkPixels(*b, TRect(37, 30, 140, 47)), 10);
  EXPECT_EQ(DarkPixels(*b, TRect(0, 0, 300, 30)), 0);
  EXPECT_EQ(DarkPixels(*b, TRect(0, 47, 300, 120)), 0);
  // Unchecked, the tick is gone.
  box.SetChecked(false);
  auto u = White();
  PaintControl(&box, u->GetCanvas(), 20, 30, &GI);
  EXPECT_LT(DarkPixels(*u, TRect(23, 33, 34, 44)), DarkPixels(*b, TRect(23, 33, 34, 44)));
}

TEST_F(PaintControls, APanelPaintsItselfThenItsChildButtonInsideIt) {
  TPanel panel(nullptr);
  panel.SetParent(&Host);
  panel.SetBounds(10, 10, 200, 80);
  panel.SetColor(clYellow);
  auto* button = new TButton(&panel);
  button->SetParent(&panel);
  button->SetBounds(30, 20, 90, 30);
  button->SetCaption(u"Go");
  auto b = White();
  PaintControl(&panel, b->GetCanvas(), 50, 15, &GI);
  // The panel's face where no child is, offset by the panel's place on the canvas.
  EXPECT_EQ(ColorToRGB(b->GetPixel(60, 25)), ColorToRGB(clYellow));
  EXPECT_EQ(ColorToRGB(b->GetPixel(40, 25)), ColorToRGB(clWhite));
  // The button drawn by the push-button painter at panel place + its own place.
  auto ref = White();
  ref->GetCanvas()->Brush().SetColor(clYellow);
  PaintPushButton(button, ref->GetCanvas(), 80, 35);
  EXPECT_TRUE(SameArea(*b, *ref, TRect(80, 35, 170, 65)));
}

TEST_F(PaintControls, OldDialogFacesAreReplacedOnTheCanvasNeverInTheControl) {
  TCheckBox box(nullptr);
  box.SetParent(&Host);
  box.Font().SetName(u"MS Sans Serif");
  TButton button(nullptr);
  button.SetParent(&Host);
  button.Font().SetName(u"MS Sans Serif");
  TEdit edit(nullptr);
  edit.SetParent(&Host);
  edit.Font().SetName(u"MS Sans Serif");
  auto b = White();
  for (TWinControl* c : std::initializer_list<TWinControl*>{&box, &button, &edit}) {
    b->GetCanvas()->Font().SetName(u"Arial");
    PaintControl(c, b->GetCanvas(), 0, 0, &GI);
    EXPECT_EQ(b->GetCanvas()->Font().GetName(), u"Microsoft Sans Serif");
    EXPECT_EQ(c->Font().GetName(), u"MS Sans Serif");
  }
}

TEST_F(PaintControls, ControlsWithoutAWindowAreNotDrawn) {
  TLabel label(nullptr);
  label.SetParent(&Host);
  label.SetBounds(0, 0, 100, 20);
  label.SetCaption(u"Label");
  label.SetColor(clBlack);
  auto b = White();
  PaintControl(&label, b->GetCanvas(), 5, 5, &GI);
  EXPECT_EQ(DarkPixels(*b, TRect(0, 0, 300, 120)), 0);
}

TEST_F(PaintControls, AnEditBoxDrawsItsSunkenFrameAndText) {
  TEdit edit(nullptr);
  edit.SetParent(&Host);
  edit.SetBounds(0, 0, 120, 24);
  edit.SetText(u"typed");
  auto b = White();
  PaintControl(&edit, b->GetCanvas(), 10, 10, &GI);
  auto ref = White();
  RECT r(10, 10, 130, 34);
  DrawEdge(ref->GetCanvas()->GetHandle(), &r, EDGE_SUNKEN, BF_RECT);
  // The edge, then the text inside it.
  EXPECT_TRUE(SameArea(*b, *ref, TRect(10, 10, 130, 12)));
  EXPECT_GT(DarkPixels(*b, TRect(13, 13, 127, 31)), 10);
}

}  // namespace
