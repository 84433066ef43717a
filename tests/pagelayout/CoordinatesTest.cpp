// Page placement, geometry and point conversion of the page-layout editor: a control point taken
// to the main editor and back lands where it started, in one column, a grid and free placement, at
// any zoom; the placement rules of the grid and of free pages.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "engine/layout/LayoutTestUtil.h"
#include "pagelayout/SRVPages.h"

namespace {

// About forty A4 pages of text (606 pixels wide) over the fixed-metrics sheet.
struct TA4Doc : TLayoutDoc {
  TSRVPages Pages;
  TA4Doc() : TLayoutDoc(606) {
    for (int i = 0; i < 400; ++i) {
      std::u16string s;
      for (int w = 0; w < 60 + i % 50; ++w) s += u"word ";
      Doc.AddNL(s, 0, 0);
    }
    Doc.Format(false);
    Pages.MainData = &Doc;
    Pages.MainTextWidth = 606;
    Pages.FLeftMargin100Pix = Pages.FRightMargin100Pix = 94;
    Pages.FTopMargin100Pix = 132;
    Pages.FBottomMargin100Pix = 57;
    Pages.ClientRect = TRect{0, 0, 1500, 900};
  }
};

enum TPlacement { plColumn, plGrid, plFree };

TEST(Coordinates, ControlPointsRoundTripThroughTheMainEditor) {
  std::mt19937 rnd(11);
  for (TPlacement placement : {plColumn, plGrid, plFree}) {
    for (float zoom : {10.f, 37.f, 100.f, 150.f, 333.f, 500.f}) {
      SCOPED_TRACE(std::to_string(placement) + " at " + std::to_string(zoom));
      TA4Doc t;
      t.Pages.ZoomPercent = zoom;
      t.Pages.MaxPageColCount = placement == plGrid ? 0 : 1;
      t.Pages.FreePosPage = placement == plFree;
      if (placement == plFree)
        t.Pages.OnGetPagePos = [zoom](int PageNo, int, int, TPoint& Pos, float& Zoom, int&) {
          Zoom = std::min(500.f, zoom * (1 + 0.1f * static_cast<float>(PageNo % 3)));
          Pos.X += 40 * (PageNo % 2);
        };
      const int pages = t.Pages.CalculatePageCount();
      ASSERT_GT(pages, 20);
      for (int i = 0; i < 400; ++i) {
        const int n = 1 + static_cast<int>(rnd() % static_cast<unsigned>(pages));
        const TRect band = t.Pages.Records[static_cast<std::size_t>(n - 1)].Band;
        if (band.Height() < 10) continue;
        // Scroll so that page n is in view.
        const TRect r0 = t.Pages.GetPageClientRect(n);
        t.Pages.OffsetDocY += static_cast<float>(r0.Top - 100);
        const TRect r = t.Pages.GetPageClientRect(n);
        const double k = t.Pages.GetZoomPercent(n) / 100.0;
        const int left = r.Left + t.Pages.GetLeftMarginPix(n), right = r.Right - t.Pages.GetRightMarginPix(n);
        const int top = r.Top + static_cast<int>(std::ceil((t.Pages.GetHeaderOffs(n) + 3) * k));
        const int bottom = r.Top + static_cast<int>((t.Pages.GetHeaderOffs(n) + band.Height() - 3) * k);
        if (right - left < 2 || bottom - top < 2) continue;
        const TPoint c{left + static_cast<int>(rnd() % static_cast<unsigned>(right - left)),
                       top + static_cast<int>(rnd() % static_cast<unsigned>(bottom - top))};
        bool inPage = false, inLeft = false, inText = false;
        const TPoint d = t.Pages.ConvertSRVtoRVEx(c.X, c.Y, false, 0, inPage, inLeft, inText);
        ASSERT_TRUE(inPage) << "page " << n << " point " << c.X << "," << c.Y;
        int pageNo = 0;
        const TPoint back = t.Pages.ConvertRVToSRVEx(d, -1, false, false, pageNo);
        EXPECT_EQ(pageNo, n);
        // One pixel of the coarser grid: the control's, or the document's seen at this zoom.
        const double allowed = 1 + k / 2;
        EXPECT_LE(std::abs(back.X - c.X), allowed) << "page " << n << " point " << c.X << "," << c.Y;
        EXPECT_LE(std::abs(back.Y - c.Y), allowed) << "page " << n << " point " << c.X << "," << c.Y;
      }
    }
  }
}

TEST(Coordinates, PointsOutsideTheTextAreClampedAndFlagged) {
  TA4Doc t;
  t.Pages.CalculatePageCount();
  const TRect r = t.Pages.GetPageClientRect(2);
  bool inPage = true, inLeft = false, inText = true;
  // The gap above page 2.
  TPoint d = t.Pages.ConvertSRVtoRVEx(r.Left + 200, r.Top - 3, false, 2, inPage, inLeft, inText);
  EXPECT_FALSE(inPage);
  EXPECT_FALSE(inText);
  // The left margin: the position is the text's left edge at 100 %.
  d = t.Pages.ConvertSRVtoRVEx(r.Left + 20, r.Top + 300, false, 2, inPage, inLeft, inText);
  EXPECT_TRUE(inPage);
  EXPECT_TRUE(inLeft);
  EXPECT_EQ(d.X, t.Pages.RectRich(2).Left);
}

TEST(Coordinates, GridAndFreePlacementRules) {
  TA4Doc t;
  t.Pages.MaxPageColCount = 3;
  t.Pages.ClientRect = TRect{0, 0, 5000, 900};  // room for five pages side by side
  t.Pages.CalculatePageCount();
  EXPECT_EQ(t.Pages.PageColCount(), 3);
  EXPECT_EQ(t.Pages.GetPageClientRect(1).Top, TSRVPages::FBorderHeight);
  EXPECT_EQ(t.Pages.GetPageClientRect(4).Left, t.Pages.GetPageClientRect(1).Left);
  EXPECT_GT(t.Pages.GetPageClientRect(4).Top, t.Pages.GetPageClientRect(3).Bottom);
  EXPECT_EQ(t.Pages.GetPageClientRect(0), (TRect{0, 0, 0, 0}));
  EXPECT_EQ(t.Pages.GetPageClientRect(t.Pages.PageCount() + 1), (TRect{0, 0, 0, 0}));
  t.Pages.ClientRect = TRect{0, 0, 300, 900};  // narrower than a page
  t.Pages.CalculatePageCount();
  EXPECT_EQ(t.Pages.PageColCount(), 1);

  TA4Doc f;
  f.Pages.FreePosPage = true;
  f.Pages.OnGetPagePos = [](int, int, int, TPoint&, float& Zoom, int&) { Zoom = 1000; };
  f.Pages.CalculatePageCount();
  EXPECT_EQ(f.Pages.GetZoomPercent(1), 500);
  EXPECT_EQ(f.Pages.GetZoomPercent(0), 100);
  EXPECT_EQ(f.Pages.GetZoomPercent(f.Pages.PageCount() + 1), 100);

  TA4Doc m;
  m.Pages.MirrorMargins = true;
  m.Pages.FLeftMargin100Pix = 30;
  m.Pages.FRightMargin100Pix = 15;
  EXPECT_EQ(m.Pages.GetLeftMargin100Pix(2), 15);
  EXPECT_EQ(m.Pages.GetLeftMargin100Pix(3), 30);
}

}  // namespace
