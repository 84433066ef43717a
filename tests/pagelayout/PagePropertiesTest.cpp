// Page, view and background settings of the page-layout editor: the paper table, units and the
// 100 % pixel margins.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "pagelayout/SRVPageProperty.h"
#include "pagelayout/SclRView.h"

// These tests pin the arithmetic that carries a page from a named format to a size in some unit,
// and from there to pixels. In the editor tests a margin is held in the program's units,
// RefreshMarginUnit is called before its 100 % pixels are read, and UpdateMarginPix after a zoom
// change before the zoomed ones are. The pixel figures fit 96 to the inch: 210 / 25.4 * 96 =
// 793.7, so 794. The remaining tests need no editor: they build the page, view and background
// objects with a null owner and check defaults, limits and what Assign carries over.
TEST(PageProperty, A4MarginsGiveTheSamePixelsInEveryUnit) {
  auto SRV = std::make_unique<TSViroZereEdit>(nullptr);
  SRV->RefreshMarginUnit();
  EXPECT_EQ(SRV->GetLeftMargin100Pix(), 132);
  EXPECT_EQ(SRV->GetRightMargin100Pix(), 57);
  EXPECT_EQ(SRV->GetTopMargin100Pix(), 94);
  EXPECT_EQ(SRV->GetBottomMargin100Pix(), 94);
  EXPECT_EQ(SRV->GetPageWidth100Pix(), 794);
  EXPECT_EQ(SRV->GetPageHeight100Pix(), 1123);
  // The units change in a chain on one editor, with no RefreshMarginUnit between, so the pixels
  // must hold right after SetUnitsProgram.
  for (TRVUnits U : {rvuInches, rvuCentimeters, rvuPoints, rvuPicas, rvuPixels, rvuMillimeters}) {
    SCOPED_TRACE(static_cast<int>(U));
    SRV->SetUnitsProgram(U);
    EXPECT_EQ(SRV->GetLeftMargin100Pix(), 132);
    EXPECT_EQ(SRV->GetRightMargin100Pix(), 57);
    EXPECT_EQ(SRV->GetTopMargin100Pix(), 94);
    EXPECT_EQ(SRV->GetBottomMargin100Pix(), 94);
    EXPECT_EQ(SRV->GetPageWidth100Pix(), 794);
  }
  SRV->SetUnitsProgram(rvuInches);
  // 35 / 25.4 = 1.37795 after the pass through pixels. Had that step rounded the margin to 132, it
  // would read 132 / 96 = 1.375 here.
  EXPECT_NEAR(static_cast<double>(SRV->GetPageProperty()->GetLeftMargin()), 35 / 25.4, 1e-12);
  // Centimetres: 2.5 cm is 94 pixels.
  SRV->SetUnitsProgram(rvuCentimeters);
  SRV->GetPageProperty()->SetLeftMargin(2.5L);
  SRV->RefreshMarginUnit();
  EXPECT_EQ(SRV->GetLeftMargin100Pix(), 94);
  // A named format is applied in the editor's units.
  SRV->GetPageProperty()->SetPageFormat(srvfmA5);
  EXPECT_NEAR(static_cast<double>(SRV->GetPageProperty()->GetPageWidth()), 14.8, 1e-12);
}

TEST(PageProperty, ZoomedMarginsRoundHalfToEven) {
  auto SRV = std::make_unique<TSViroZereEdit>(nullptr);
  SRV->RefreshMarginUnit();
  // Half of 132, 57 and 94 is 66, 28.5 and 47, so only the right margin shows the rounding rule:
  // rounding half up would give 29.
  SRV->GetViewProperty()->SetZoomPercent(50);
  SRV->UpdateMarginPix();
  EXPECT_EQ(SRV->GetLeftMarginPix(), 66);
  EXPECT_EQ(SRV->GetRightMarginPix(), 28);  // 28.5 goes to the even neighbour
  EXPECT_EQ(SRV->GetTopMarginPix(), 47);
}

TEST(PageProperty, ConvertPageSizeToPageFormat) {
  struct Case {
    TRVUnits Units;
    TRVLength W, H;
    TSRVPageFormat Expected;
  };
  const Case Cases[] = {
      {rvuMillimeters, 210, 297, srvfmA4},
      {rvuMillimeters, 297, 210, srvfmCustom},  // compared unchanged: callers pass portrait
      {rvuMillimeters, 279, 432, srvfmLedger},  // never Tabloid, which has the same size
      {rvuMillimeters, 215, 355, srvfmLegal},
      {rvuMillimeters, 209.6L, 297.4L, srvfmA4},
      {rvuMillimeters, 889, 1143, srvfmQuadDemy},
      {rvuMillimeters, 889, 114, srvfmCustom},
      {rvuMillimeters, 203, 330, srvfmFoolscap},
      {rvuMillimeters, 184, 267, srvfmExecutive},
      {rvuMillimeters, 495, 597, srvfmSheet},
      {rvuMillimeters, 54, 86, srvfmInternationalBusinessCard},
      {rvuMillimeters, 53.98L, 85.6L, srvfmInternationalBusinessCard},
      {rvuInches, 8.5L, 11, srvfmLetter},
      {rvuInches, 8.5L, 14, srvfmLegal},
      {rvuCentimeters, 21, 29.7L, srvfmA4},
      {rvuPoints, 612, 792, srvfmLetter},
      {rvuMillimeters, 1, 1, srvfmCustom},
      {rvuMillimeters, -210, -297, srvfmCustom},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(C.W) << " x " << static_cast<double>(C.H));
    EXPECT_EQ(TSRVPageProperty::ConvertPageSizeToPageFormat(C.Units, C.W, C.H), C.Expected);
  }
  const TRVLength Inf = std::numeric_limits<TRVLength>::infinity();
  // Only the width is bad, the height being A4's. A NaN makes ordered comparisons false, so a
  // check that rejects a size when its difference is too large would let one through as a match.
  EXPECT_EQ(TSRVPageProperty::ConvertPageSizeToPageFormat(rvuMillimeters, Inf, 297), srvfmCustom);
  EXPECT_EQ(TSRVPageProperty::ConvertPageSizeToPageFormat(rvuMillimeters, std::nanl(""), 297), srvfmCustom);
}

TEST(PageProperty, EveryNamedFormatFindsItselfOrAnEarlierTwin) {
  TSRVPageProperty PP(nullptr);
  for (int f = srvfm4A0; f < SRVPageFormatCount; ++f) {
    const auto F = static_cast<TSRVPageFormat>(f);
    for (TRVUnits U : {rvuMillimeters, rvuInches, rvuPoints}) {
      TRVLength W, H;
      PP.ConvertPageFormatToPageSize(F, U, W, H);
      const TSRVPageFormat Found = TSRVPageProperty::ConvertPageSizeToPageFormat(U, W, H);
      // Formats of equal size can't be told apart, so the earlier one wins: Tabloid's size comes
      // back as Ledger.
      EXPECT_LE(Found, F) << f;
      // A failed search gives srvfmCustom, which the order check above need not catch.
      EXPECT_NE(Found, srvfmCustom) << f;
      TRVLength W2, H2;
      // The found format's size is compared too, so a neighbour that is merely close doesn't pass
      // for a twin.
      PP.ConvertPageFormatToPageSize(Found, U, W2, H2);
      EXPECT_NEAR(static_cast<double>(W2), static_cast<double>(W), 1e-9) << f;
      EXPECT_NEAR(static_cast<double>(H2), static_cast<double>(H), 1e-9) << f;
    }
  }
}

TEST(PageProperty, FormatSizesAndOrientation) {
  TSRVPageProperty PP(nullptr);
  TRVLength W, H;
  PP.ConvertPageFormatToPageSize(srvfmLetter, rvuInches, W, H);
  EXPECT_NEAR(static_cast<double>(W), 8.5, 1e-12);
  EXPECT_NEAR(static_cast<double>(H), 11, 1e-12);
  PP.ConvertPageFormatToPageSize(srvfmQuadDemy, rvuMillimeters, W, H);
  EXPECT_EQ(W, 889);
  EXPECT_EQ(H, 1143);

  PP.SetOrientation(poLandscape);
  EXPECT_EQ(PP.GetPageWidth(), 297);
  EXPECT_EQ(PP.GetPageHeight(), 210);
  // The custom format reports the current size in portrait.
  PP.SetPageFormat(srvfmCustom);
  // The page is 297 x 210 at this point, so the sides come back swapped.
  // ConvertPageSizeToPageFormat needs them so, as it doesn't turn a landscape size.
  PP.ConvertPageFormatToPageSize(srvfmCustom, rvuMillimeters, W, H);
  EXPECT_EQ(W, 210);
  EXPECT_EQ(H, 297);
  PP.SetOrientation(poPortrait);
  EXPECT_EQ(PP.GetPageWidth(), 210);
  EXPECT_EQ(PP.GetPageHeight(), 297);

  TSRVPageProperty Copy(nullptr);
  PP.SetLeftMargin(40);
  PP.PageNoFirst = 7;
  Copy.Assign(&PP);
  EXPECT_EQ(Copy.GetLeftMargin(), 40);
  EXPECT_EQ(Copy.PageNoFirst, 7);
  // The size is exactly A4's, so the format must be copied, not worked out again from the size.
  EXPECT_EQ(Copy.GetPageFormat(), srvfmCustom);
}

TEST(ViewProperty, DefaultsAndZoomClamp) {
  TSRVViewProperty VP(nullptr);
  EXPECT_EQ(VP.GetZoomPercent(), 100);
  EXPECT_EQ(VP.GetZoomMode(), rvzmPageWidth);
  EXPECT_EQ(VP.ZoomModeIN, rvzmFullPage);
  EXPECT_EQ(VP.ZoomModeOUT, rvzmCustom);
  EXPECT_EQ(VP.GetWheelStep(), 3);
  EXPECT_EQ(VP.HintPrefixText, u"Page ");
  EXPECT_EQ(VP.ZoomMin, 20);
  EXPECT_EQ(VP.ZoomMax, 500);

  VP.SetZoomPercent(0.5f);
  EXPECT_EQ(VP.GetZoomPercent(), 20);
  EXPECT_EQ(VP.GetZoomMode(), rvzmCustom);
  VP.SetZoomPercent(800);
  EXPECT_EQ(VP.GetZoomPercent(), 500);
  // The zoom was 500 before, so 20 shows that a NaN is replaced by the lower limit, not ignored.
  VP.SetZoomPercent(std::nanf(""));
  EXPECT_EQ(VP.GetZoomPercent(), 20);
  // With the limits crossed the upper one wins: 250 is raised to 300, then cut to 200. Applying
  // them the other way round would end at 300.
  VP.ZoomMin = 300;
  VP.ZoomMax = 200;
  VP.SetZoomPercent(250);
  EXPECT_EQ(VP.GetZoomPercent(), 200);
  VP.SetMaxPageColCount(-3);
  EXPECT_EQ(VP.GetMaxPageColCount(), 0);

  TSRVViewProperty Copy(nullptr);
  Copy.Assign(&VP);
  EXPECT_EQ(Copy.GetZoomPercent(), 200);
  // The source's limits are 300 and 200 by now, so a copy of them would show here.
  EXPECT_EQ(Copy.ZoomMin, 20);  // limits stay the target's own
  EXPECT_EQ(Copy.ZoomMax, 500);
}

TEST(BackgroundProperty, DefaultsAndAssign) {
  TSRVBackgroundProperty B(nullptr);
  EXPECT_EQ(B.GlobalPageBackgroundColor, clNone);
  EXPECT_EQ(B.ColorBegin, 0xE7BE9F);
  EXPECT_EQ(B.FillType, srvtfFlat);
  EXPECT_EQ(B.PicturePosition, srvtpNone);
  EXPECT_FALSE(B.GetVisible());
  EXPECT_FALSE(B.HasBackground());

  TSRVBackgroundProperty Shown(nullptr);
  Shown.SetVisible(true);
  Shown.ColorMiddle = 1;
  Shown.ColorEnd = 2;
  EXPECT_TRUE(Shown.HasBackground());
  B.Assign(&Shown);
  EXPECT_TRUE(B.HasBackground());
  EXPECT_EQ(B.ColorEnd, 2);
  EXPECT_EQ(B.ColorMiddle, 0xBD865D);  // the middle colour is not copied
  // A hidden source drops the cached background.
  TSRVBackgroundProperty Hidden(nullptr);
  // B has a background from the Assign before, so this checks that one is taken away, not just the
  // default.
  B.Assign(&Hidden);
  EXPECT_FALSE(B.GetVisible());
  EXPECT_FALSE(B.HasBackground());
}
