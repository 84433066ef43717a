// Touch gestures on the page-layout editor: a pinch zooms around the fingers within the view's
// zoom limits and is declined off the pages, a pan scrolls by the fingers' travel, and free page
// placement takes no pinches.
#include <gtest/gtest.h>

#include <cstdlib>

#include "pagelayout/SclRView.h"
#include "platform/ui/Messages.h"
#include "support/PageLayoutInput.h"

namespace {

using page_layout_input::PageLayoutOnPages;

LRESULT SendGesture(TSViroZereEdit& SRV, int Id, TPoint At, TInteractiveGestureFlags Flags, int Distance = 0) {
  TGestureEventInfo info;
  info.GestureID = Id;
  info.Location = At;
  info.Flags = Flags;
  info.Distance = Distance;
  return SRV.Perform(WM_GESTURE, 0, reinterpret_cast<LPARAM>(&info));
}

TEST_F(PageLayoutOnPages, APinchZoomsAroundTheFingersWithinTheZoomLimits) {
  Build(3);
  TSRVViewProperty* view = SRV->GetViewProperty();
  const TPoint at = PointOnPage(1, 100, 200);
  bool inText = false, inLeft = false, inPage = false;
  const TPoint before = SRV->Pages.ConvertSRVtoRV(at, inText, inLeft, inPage);
  ASSERT_EQ(SendGesture(*SRV, igiZoom, at, {gfBegin}, 100), 1);
  SendGesture(*SRV, igiZoom, at, {}, 150);
  EXPECT_EQ(view->GetZoomMode(), rvzmCustom);
  EXPECT_FLOAT_EQ(view->GetZoomPercent(), 150);
  // The document point under the fingers stays under them (within one scroll step).
  const TPoint after = SRV->Pages.ConvertSRVtoRV(at, inText, inLeft, inPage);
  EXPECT_LE(std::abs(after.X - before.X), 2);
  EXPECT_LE(std::abs(after.Y - before.Y), SRV->GetVSmallStep());
  SendGesture(*SRV, igiZoom, at, {}, 100000);
  EXPECT_FLOAT_EQ(view->GetZoomPercent(), static_cast<float>(view->ZoomMax));
  SendGesture(*SRV, igiZoom, at, {}, 1);
  EXPECT_FLOAT_EQ(view->GetZoomPercent(), static_cast<float>(view->ZoomMin));
  EXPECT_GE(view->GetZoomPercent(), 10);
  EXPECT_LE(view->GetZoomPercent(), 500);
  SendGesture(*SRV, igiZoom, at, {gfEnd}, 1);
}

TEST_F(PageLayoutOnPages, APinchOffThePagesIsDeclined) {
  Build(1);
  const TPoint off(2, 2);  // the desk left of the page
  int pageNo = 0;
  ASSERT_FALSE(SRV->Pages.GetPageAt(off.X, off.Y, pageNo));
  EXPECT_EQ(SendGesture(*SRV, igiZoom, off, {gfBegin}, 100), 0);
  EXPECT_EQ(SendGesture(*SRV, igiZoom, off, {}, 300), 0);
  EXPECT_FLOAT_EQ(SRV->GetViewProperty()->GetZoomPercent(), 100);
}

TEST_F(PageLayoutOnPages, APanScrollsByTheFingersTravel) {
  Build(3);
  const int step = SRV->GetVSmallStep();
  const int v0 = SRV->GetVScrollPos();
  SendGesture(*SRV, igiPan, TPoint(300, 400), {gfBegin});
  SendGesture(*SRV, igiPan, TPoint(300, 400 - 20 * step), {});
  EXPECT_EQ(SRV->GetVScrollPos(), v0 + 20);
  SendGesture(*SRV, igiPan, TPoint(300, 400 - 5 * step), {gfEnd});
  EXPECT_EQ(SRV->GetVScrollPos(), v0 + 5);
  EXPECT_TRUE(SRV->State().Contains(srvs_CanUpdate));
}

TEST_F(PageLayoutOnPages, FreePlacementTakesNoPinches) {
  TInteractiveGestures g;
  TInteractiveGestureOptions o;
  SRV->DoGetGestureOptions(g, o);
  EXPECT_TRUE(g.Contains(igZoom));
  EXPECT_TRUE(g.Contains(igPan));
  SRV->GetViewProperty()->FreePosPage = true;
  SRV->DoGetGestureOptions(g, o);
  EXPECT_FALSE(g.Contains(igZoom));
}

}  // namespace
