// Controls that live on pages: the hosting values pass down to hosted children (offsets moved by
// the child's place, the screen offset through the scale), the border widths are limited, the
// editor's scale message marks a control hosted, the pointer's enter and leave reach the child
// under it before the mouse message, the editor writes the hosting values when it draws a
// control of its document, and it lists the rendered controls of each paint: it tells them what
// the window shows of them and draws their pictures on the window and on pages drawn elsewhere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/RVControlItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/viewer/RVViroZere.h"
#include "pagelayout/SRVControls.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "support/PageLayoutInput.h"
#include "ui/companions/SRVControl.h"

namespace hosted_controls_on_pages_test {

LPARAM Where(int X, int Y) {
  return static_cast<LPARAM>((static_cast<std::uint16_t>(Y) << 16) | static_cast<std::uint16_t>(X));
}

// Records what reaches it, by name.
class TLoggingControl : public TSRVWinControl {
 public:
  TLoggingControl(TComponent* Owner, std::string AName, std::vector<std::string>* ALog)
      : TSRVWinControl(Owner), Name(std::move(AName)), Log(ALog) {}
  std::string Name;
  std::vector<std::string>* Log;
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == SRVM_MOUSEENTER) Log->push_back(Name + " enter");
    if (Message.Msg == SRVM_MOUSELEAVE) Log->push_back(Name + " leave");
    if (Message.Msg == WM_MOUSEMOVE) Log->push_back(Name + " move");
    TSRVWinControl::Dispatch(Message);
  }
};

TEST(HostedControls, HostingValuesPassDownToHostedChildrenOnly) {
  TSRVWinControl container(nullptr);
  container.SetBounds(0, 0, 200, 100);
  auto* child = new TSRVWinControl(nullptr);
  child->SetParent(&container);
  child->SetBounds(10, 20, 50, 30);
  auto* plain = new TCustomControl(nullptr);
  plain->SetParent(&container);
  plain->SetBounds(10, 20, 50, 30);
  container.SetScaleX(2.0f);
  container.SetScreenOffX(100);
  container.SetCanvasOffY(7);
  EXPECT_EQ(child->GetScreenOffX(), 120);
  EXPECT_EQ(child->GetCanvasOffY(), 27);
  EXPECT_EQ(child->GetScaleX(), 2.0f);
  // The border widths stay within 0 .. 3; the colour is not touched.
  const TColor colour = container.GetEnabledBorderColor();
  container.SetEnabledBorderWidth(7);
  EXPECT_EQ(container.GetEnabledBorderWidth(), 3);
  container.SetEnabledBorderWidth(-2);
  EXPECT_EQ(container.GetEnabledBorderWidth(), 0);
  EXPECT_EQ(container.GetEnabledBorderColor(), colour);
  // The editor's scale message: ten-thousandths, and the control counts as hosted from then on.
  TSRVWinControl other(nullptr);
  other.Perform(SRVM_SCALE, 15000, 5000);
  EXPECT_FLOAT_EQ(other.GetScaleX(), 1.5f);
  EXPECT_FLOAT_EQ(other.GetScaleY(), 0.5f);
  EXPECT_TRUE(other.GetParentSRV());
  // Caret questions without a focused hosted child.
  EXPECT_EQ(container.GetCaretPos(), TPoint(-1, -1));
  EXPECT_EQ(container.GetCaretHeight(), -1);
}

TEST(HostedControls, ThePointerLeavesOneChildAndEntersTheNextBeforeItsMove) {
  std::vector<std::string> log;
  TSRVWinControl container(nullptr);
  container.SetBounds(0, 0, 200, 100);
  auto* a = new TLoggingControl(nullptr, "A", &log);
  a->SetParent(&container);
  a->SetBounds(0, 0, 50, 50);
  auto* b = new TLoggingControl(nullptr, "B", &log);
  b->SetParent(&container);
  b->SetBounds(100, 0, 50, 50);
  container.Perform(WM_MOUSEMOVE, 0, Where(10, 10));
  container.Perform(WM_MOUSEMOVE, 0, Where(110, 10));
  const std::vector<std::string> want = {"A enter", "A move", "A leave", "B enter", "B move"};
  EXPECT_EQ(log, want);
  EXPECT_TRUE(b->GetMouseIn());
  EXPECT_FALSE(a->GetMouseIn());
}

struct EditorHost : page_layout_input::PageLayoutOnPages {};

TEST_F(EditorHost, TheEditorWritesWhereItDrawsAControlOfItsDocument) {
  auto* hosted = new TSRVWinControl(nullptr);
  hosted->SetBounds(0, 0, 80, 40);
  TCustomViroZereEdit* e = SRV->GetViroZereEdit();
  e->Clear();
  e->AddNL(u"Before the control", 0, 0);
  e->AddItem(u"hosted", new TRVControlItemInfo(e->GetRVData(), hosted, rvvaBaseline));
  const int itemNo = e->GetRVData()->ItemCount() - 1;
  SRV->Format();
  SRV->GetViewProperty()->SetZoomPercent(200);
  SRV->ZoomChanged(/*Changed=*/true);
  SRV->UpdateScrollRanges();
  SRV->HandleNeeded();
  SRV->InvalidateDeferred();
  SRV->ProcessRepaint();
  EXPECT_TRUE(hosted->GetParentSRV());
  EXPECT_NEAR(hosted->GetScaleX(), 2.0f, 0.05f);
  EXPECT_NEAR(hosted->GetSRVWidth(), 160, 4);
  const TRect r = SRV->GetControlItemClientRect(e->GetRVData(), itemNo);
  EXPECT_NEAR(hosted->GetScreenOffX(), r.Left, 3);
  EXPECT_NEAR(hosted->GetScreenOffY(), r.Top, 3);
  // The pointer over the control's picture and away again: the editor's own notices.
  SRV->ControlItemMouseMove(e->GetRVData(), itemNo, {}, TPoint(0, 0));
  EXPECT_TRUE(hosted->GetMouseIn());
  SRV->LeaveControl(false);
  EXPECT_FALSE(hosted->GetMouseIn());
  // Now hosted, a repaint request goes to the editor's window as a posted message.
  hosted->Invalidate();
  EXPECT_TRUE(RemovePostedMessages(SRV->GetHandle(), SRVM_REDRAW, SRVM_REDRAW));
}

// A rendered control whose picture is one colour (at twice its own pixels, as a video frame may
// have more pixels than its place).
class TPictureControl : public TSRVRenderControl {
 public:
  explicit TPictureControl(TColor AColour) : TSRVRenderControl(nullptr), Colour(AColour) {}
  TColor Colour;
  bool Rendering = false;
  int Switches = 0;
  bool GetRenderVisible() const override { return Rendering; }
  void SetRenderVisible(bool Value) override {
    Rendering = Value;
    ++Switches;
  }
  std::unique_ptr<TBitmap> GetBitmap() override {
    auto b = std::make_unique<TBitmap>(2 * GetWidth(), 2 * GetHeight());
    b->GetCanvas()->Brush().SetColor(Colour);
    b->GetCanvas()->FillRect(TRect(0, 0, b->GetWidth(), b->GetHeight()));
    return b;
  }
};

struct RenderedOnPages : page_layout_input::PageLayoutOnPages {
  TPictureControl* Picture = nullptr;
  int ItemNo = -1;
  void SetUp() override {
    PageLayoutOnPages::SetUp();
    Picture = new TPictureControl(static_cast<TColor>(0x0000FF));
    Picture->SetBounds(0, 0, 80, 40);
    TCustomViroZereEdit* e = SRV->GetViroZereEdit();
    e->Clear();
    e->AddNL(u"Before the picture", 0, 0);
    e->AddItem(u"picture", new TRVControlItemInfo(e->GetRVData(), Picture, rvvaBaseline));
    ItemNo = e->GetRVData()->ItemCount() - 1;
    for (int i = 0; i < 120; ++i) e->AddNL(u"A line after the picture", 0, 0);
    SRV->Format();
    SRV->GetViewProperty()->SetZoomPercent(200);
    SRV->ZoomChanged(/*Changed=*/true);
    SRV->UpdateScrollRanges();
    SRV->HandleNeeded();
    // The first paint lays the widened editors out again; the pages are counted by the next.
    Repaint();
    Repaint();
  }
  void Repaint() {
    SRV->InvalidateDeferred();
    SRV->ProcessRepaint();
  }
  // The picture's rectangle in the buffer (the client area's coordinates).
  TRect OnScreen() const {
    return TRect(Picture->GetScreenOffX(), Picture->GetScreenOffY(), Picture->GetScreenOffX() + Picture->GetSRVWidth(),
                 Picture->GetScreenOffY() + Picture->GetSRVHeight());
  }
};

TEST_F(RenderedOnPages, TheWindowShowsThePictureAndTellsTheControlWhatItShows) {
  ASSERT_EQ(SRV->RenderControlCount(), 1);
  EXPECT_EQ(SRV->RenderControl(0).Control, Picture);
  EXPECT_TRUE(Picture->Rendering);
  EXPECT_NEAR(Picture->GetScaleX(), 2.0f, 0.05f);
  // Wholly in view: all of its surface, at the place the editor computed (the window's client
  // coordinates), where the display moved.
  EXPECT_EQ(Picture->GetSourceRect(), TRect(0, 0, 80, 40));
  const TRect r = SRV->GetControlItemClientRect(SRV->GetViroZereEdit()->GetRVData(), ItemNo);
  EXPECT_NEAR(Picture->PrepareDisplayRect.Left, r.Left, 3);
  EXPECT_NEAR(Picture->PrepareDisplayRect.Top, r.Top, 3);
  EXPECT_EQ(Picture->GetDisplayRect(), Picture->PrepareDisplayRect);
  // Its picture lies in the buffer (the control's own paint would be black).
  const TRect s = OnScreen();
  EXPECT_EQ(SRV->bClientRect->GetCanvas()->GetPixel((s.Left + s.Right) / 2, (s.Top + s.Bottom) / 2),
            static_cast<TColor>(0x0000FF));
  // Another paint lists it once again, not twice.
  Repaint();
  EXPECT_EQ(SRV->RenderControlCount(), 1);
}

TEST_F(RenderedOnPages, ScrolledPartlyOutItShowsTheMatchingPartAndScrolledAwayItStops) {
  // The picture's top (at least 30 screen pixels, in whole scroll steps) above the client area.
  const int step = SRV->GetVSmallStep(), steps = (OnScreen().Top + 30 + step - 1) / step;
  SRV->SetVScrollPos(SRV->GetVScrollPos() + steps);
  Repaint();
  const TRect s = OnScreen();
  ASSERT_LE(s.Top, -30);
  EXPECT_TRUE(Picture->Rendering);
  const int hidden = static_cast<int>(std::lround(-s.Top / static_cast<double>(Picture->GetScaleY())));
  EXPECT_EQ(Picture->GetSourceRect(), TRect(0, hidden, 80, 40));
  EXPECT_EQ(Picture->PrepareDisplayRect.Height(), s.Bottom);
  const int switches = Picture->Switches;
  ShowPage(2);
  Repaint();
  EXPECT_FALSE(Picture->Rendering);
  EXPECT_GT(Picture->Switches, switches);
}

TEST_F(RenderedOnPages, APageDrawnElsewhereGetsThePictureAndLeavesTheWindowsListAlone) {
  const TRect display = Picture->PrepareDisplayRect;
  // The first page at half its own size, on white.
  const int w = SRV->GetPageWidth100Pix() / 2, h = SRV->GetPageHeight100Pix() / 2;
  TBitmap page(w, h);
  page.GetCanvas()->Brush().SetColor(clWhite);
  page.GetCanvas()->FillRect(TRect(0, 0, w, h));
  SRV->DrawPageEx(1, w, h, 0, 0, page.GetCanvas(), TRect(0, 0, SRV->GetPageWidth100Pix(), SRV->GetPageHeight100Pix()),
                  false, false, false, true, false, 0);
  int red = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) red += page.GetCanvas()->GetPixel(x, y) == static_cast<TColor>(0x0000FF) ? 1 : 0;
  // 80 x 40 at half size.
  EXPECT_NEAR(red, 40 * 20, 120);
  EXPECT_EQ(SRV->RenderControlCount(), 1);
  EXPECT_EQ(Picture->PrepareDisplayRect, display);
}

TEST_F(RenderedOnPages, APrintedPageLeavesOutAControlThatIsNotPrinted) {
  int drawn = 0;
  SRV->OnPaintComponent = [&](TObject*, TControl*, TCanvas*, const TRect&, bool&) { ++drawn; };
  const int w = SRV->GetPageWidth100Pix(), h = SRV->GetPageHeight100Pix();
  TBitmap page(w, h);
  auto print = [&] {
    SRV->DrawPageEx(1, w, h, 0, 0, page.GetCanvas(), TRect(0, 0, w, h), false, false, /*Printing=*/true, false, false,
                    0);
  };
  Picture->SetDrawOnPrint(/*Value=*/false);
  print();
  EXPECT_EQ(drawn, 0);
  EXPECT_FALSE(Picture->GetPrinting());
  Picture->SetDrawOnPrint(/*Value=*/true);
  print();
  EXPECT_EQ(drawn, 1);
  EXPECT_TRUE(Picture->GetPrinting());
  // Printing lists no rendered control; the window's list stays.
  EXPECT_EQ(SRV->RenderControlCount(), 1);
}

TEST_F(RenderedOnPages, AControlLeavingTheDocumentLeavesTheList) {
  ASSERT_EQ(SRV->RenderControlCount(), 1);
  SRV->GetViroZereEdit()->Clear();
  EXPECT_EQ(SRV->RenderControlCount(), 0);
}

}  // namespace hosted_controls_on_pages_test
