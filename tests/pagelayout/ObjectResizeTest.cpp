// Resizing on pages: the 5-pixel edge zone, the sizes a drag gives (proportions kept at a corner,
// never negative, never taller than the page), and a corner drag of a selected picture applied as
// one undo step, with a press and release without movement changing nothing.
#include <gtest/gtest.h>

#include <memory>

#include "engine/document/RVGraphicItem.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVItemResizer.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/Pictures.h"
#include "support/PageLayoutInput.h"

namespace {

using page_layout_input::PageLayoutOnPages;

TEST(ObjectResize, DragSizes) {
  struct TCase {
    int W, H, dx, dy;
    bool L, R, T, B;
    int MaxH, ExpectW, ExpectH;
  };
  const TCase cases[] = {
      {100, 50, 20, 0, false, true, false, true, 1123, 120, 60},    // corner: proportions kept
      {100, 50, 0, 25, false, true, false, true, 1123, 150, 75},
      {100, 50, 20, 0, false, true, false, false, 1123, 120, 50},   // right side: width only
      {100, 50, 0, 30, false, false, false, true, 1123, 100, 80},   // bottom side: height only
      {100, 50, -300, 0, false, true, false, false, 1123, 0, 50},   // never negative
      {100, 50, 0, 2000, false, false, false, true, 1123, 100, 1123},  // never taller than the page
      {0, 50, 10, 10, true, false, true, false, 1123, 10, 60},      // a zero width divides nothing
  };
  for (const TCase& c : cases) {
    const TSize s = TSViroZereEdit::TrackedObjectSize(c.W, c.H, c.dx, c.dy, c.L, c.R, c.T, c.B, c.MaxH);
    EXPECT_EQ(s.cx, c.ExpectW) << c.W << "x" << c.H << " by " << c.dx << "," << c.dy;
    EXPECT_EQ(s.cy, c.ExpectH) << c.W << "x" << c.H << " by " << c.dx << "," << c.dy;
  }
}

TEST_F(PageLayoutOnPages, TheEdgeZoneIsFivePixelsWide) {
  const TRect r(100, 100, 200, 150);
  struct TZone {
    TPoint P;
    bool Left, Right, Top, Bottom, In;
  };
  const TZone zones[] = {
      {{105, 120}, true, false, false, false, true},
      {{106, 120}, false, false, false, false, true},
      {{195, 149}, false, true, false, true, true},
      {{150, 100}, false, false, true, false, true},
      {{150, 160}, false, false, false, false, false},
  };
  for (const TZone& z : zones) {
    SRV->DetectResizeEdges(r, z.P);
    const TSRVStates& s = SRV->State();
    EXPECT_EQ(s.Contains(srvs_BoundObjectMouseLeft), z.Left) << z.P.X << "," << z.P.Y;
    EXPECT_EQ(s.Contains(srvs_BoundObjectMouseRight), z.Right) << z.P.X << "," << z.P.Y;
    EXPECT_EQ(s.Contains(srvs_BoundObjectMouseTop), z.Top) << z.P.X << "," << z.P.Y;
    EXPECT_EQ(s.Contains(srvs_BoundObjectMouseBottom), z.Bottom) << z.P.X << "," << z.P.Y;
    EXPECT_EQ(s.Contains(srvs_BoundObjectMouseIn), z.In) << z.P.X << "," << z.P.Y;
    EXPECT_EQ(s.Contains(srvs_BoundObjectMouse), z.Left || z.Right || z.Top || z.Bottom);
  }
}

TEST_F(PageLayoutOnPages, ACornerDragOfAPictureResizesItInOneUndoStep) {
  Build(1);
  TCustomViroZereEdit* main = SRV->GetViroZereEdit();
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(100, 50);
  main->AddItem(u"pic", new TRVGraphicItemInfo(main->GetRVData(), std::move(bmp), rvvaBaseline));
  const int itemNo = main->GetRVData()->ItemCount() - 1;
  SRV->Format();
  main->SetSelectionBounds(itemNo, 0, itemNo, 1);
  TRVItemResizer* resizer = main->GetEditRVData()->GetResizer();
  ASSERT_NE(resizer, nullptr);
  // The object's box holds the picture and its border.
  const int bw = (resizer->GetWidth() - 100) / 2, bh = (resizer->GetHeight() - 50) / 2;
  ASSERT_GE(bw, 0);
  ASSERT_EQ(bw, bh);
  const TPoint corner(resizer->GetObjectLeft() + resizer->GetWidth() - 2, resizer->GetObjectTop() + resizer->GetHeight() - 2);
  const int steps = main->GetEditRVData()->UndoList->Count();

  // Pressed and released without moving: nothing changes.
  ASSERT_TRUE(SRV->DetectObjectResize(corner, TPoint(300, 300), true));
  SRV->FinishObjectResize();
  EXPECT_EQ(main->GetEditRVData()->UndoList->Count(), steps);
  EXPECT_FALSE(SRV->State().Contains(srvs_MouseDownSize));

  main->SetSelectionBounds(itemNo, 0, itemNo, 1);
  ASSERT_TRUE(SRV->DetectObjectResize(corner, TPoint(300, 300), true));
  SRV->TrackObjectResize(corner, TPoint(corner.X + 10, corner.Y));
  SRV->TrackObjectResize(corner, TPoint(corner.X + 20, corner.Y));
  EXPECT_EQ(SRV->GetNewObjectSize().cx, 120 + 2 * bw);
  SRV->FinishObjectResize();
  auto* pic = static_cast<TRVGraphicItemInfo*>(main->GetRVData()->GetItem(itemNo));
  EXPECT_EQ(pic->GetImageWidth(main->GetStyle()), 120);
  EXPECT_EQ(pic->GetImageHeight(main->GetStyle()), 60);
  EXPECT_EQ(main->GetEditRVData()->UndoList->Count(), steps + 1);
  main->Undo();
  EXPECT_EQ(pic->GetImageWidth(main->GetStyle()), 100);
  EXPECT_EQ(pic->GetImageHeight(main->GetStyle()), 50);
}

}  // namespace
