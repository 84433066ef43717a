// Keys typed into the header or the footer while it is being edited on a page shown in a window:
// each shows on every page at once, as a repaint of the whole view draws it, whether the band held
// text and a page number before or was empty; the control's own page number stands in for the band
// only while nothing is typed into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

#include "PageViewOnForm.h"
#include "engine/document/RVFieldItems.h"
#include "engine/editor/RVEdit.h"
#include "pagelayout/SRVPageProperty.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SRVSubDocuments.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"
#include "support/PixelCompare.h"

namespace {

// The band typed into (true: the header) and whether it held text before.
struct BandTypingOnPages : ::testing::TestWithParam<std::tuple<bool, bool>> {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form
  bool Header = true;

  void SetUp() override {
    Header = std::get<0>(GetParam());
    // Small enough for two whole pages to show side by side, footers and all.
    SRV = MakePageViewForm(Form, 50);
    SRV->GetViewProperty()->SetMaxPageColCount(2);
    TCustomRVData* body = SRV->GetViroZereEdit()->GetRVData();
    body->AddNL(u"Body", 0, 0);
    body->AddNL(u"Two", 0, 0);
    body->GetItem(1)->SetPageBreakBefore(/*Value=*/true);
    if (std::get<1>(GetParam())) {
      TSRVSubDocumentRVData* band = SRV->GetSubDocuments()->GetItems(Header ? srvhftNormalHeader : srvhftNormalFooter);
      band->AddNL(u"Band ", 0, 0);
      auto field = std::make_unique<TRVPageNumberItemInfo>(band, rvpntDefault, 0);
      field->ParaNo = -1;
      band->AddItem(u"", std::move(field));
      band->SRVDocumentHeight = 20;
      SRV->LoadHeaderFooterEditors();
    }
    ShowPageViewForm(*Form, *SRV);
  }
  void TearDown() override { Form.reset(); }

  TPixelImage Shown() {
    SRV->Update();
    ProcessMessages(0);
    return ShownBuffer(*SRV);
  }
  // The right end of the dark grey or black pixels in page n's band between the margins (the marks
  // of the editing stand on them), in the buffer's pixels (which may be finer than the window's); -1 for
  // none.
  int BandInkEnd(const TPixelImage& Image, int n) {
    const TRect client = SRV->Pages.ClientRect, sheet = SRV->Pages.GetPageClientRect(n);
    const TRect page(sheet.Left + SRV->Pages.GetLeftMarginPix(n) + 2, sheet.Top,
                     sheet.Right - SRV->Pages.GetRightMarginPix(n) - 2, sheet.Bottom);
    const double z = SRV->Pages.GetZoomPercent(n) / 100.0;
    const int top = Header ? page.Top : page.Bottom - static_cast<int>(SRV->Pages.GetFooterOffs(n) * z) + 2;
    const int bottom = Header ? page.Top + static_cast<int>(SRV->Pages.GetHeaderOffs(n) * z) - 2 : page.Bottom;
    const double s = static_cast<double>(Image.Width) / client.Width();
    auto px = [s](int V) { return static_cast<int>(V * s); };
    int end = -1;
    for (int y = std::max(0, px(top - client.Top)); y < std::min(px(bottom - client.Top), Image.Height); ++y)
      for (int x = std::max(0, px(page.Left - client.Left)); x < std::min(px(page.Right - client.Left), Image.Width);
           ++x)
        if (const std::uint32_t p = Image.At(x, y);
            (p & 0xFF) < 0x60 && (p >> 8 & 0xFF) < 0x60 && (p >> 16 & 0xFF) < 0x60)
          end = std::max(end, x);
    return end;
  }
  TCustomViroZereEdit* StartBandEditing() {
    EXPECT_TRUE(SRV->StartEditing(Header ? srvrveHeader : srvrveFooter));
    ProcessMessages(20);
    EXPECT_TRUE(SRV->bClientRect);
    return Header ? SRV->GetRVHeader() : SRV->GetRVFooter();
  }
  static void TypeKey(TCustomViroZereEdit* Band, char16_t Ch) {
    Band->Perform(WM_KEYDOWN, 'W', 0);
    Band->Perform(WM_CHAR, Ch, 0);
    Band->Perform(WM_KEYUP, 'W', 0);
  }
};

TEST_P(BandTypingOnPages, EveryKeyShowsInTheBandAtOnce) {
  // The control's own page number, which stands in for an empty footer, left out (its test below).
  SRV->GetPageProperty()->PageNoVisible = false;
  TCustomViroZereEdit* band = StartBandEditing();
  ASSERT_TRUE(SRV->bClientRect);
  // Typed at the band's start: the page number after it moves on as it would in the text.
  band->SetSelectionBounds(0, band->GetOffsBeforeItem(0), 0, band->GetOffsBeforeItem(0));
  const TPixelImage first = Shown();
  int before[2] = {BandInkEnd(first, 1), BandInkEnd(first, 2)};
  for (char16_t ch : std::u16string(u"WMW")) {
    TypeKey(band, ch);
    const TPixelImage shown = Shown();
    for (int n : {1, 2}) {
      const int end = BandInkEnd(shown, n);
      EXPECT_GT(end, before[n - 1]) << "the key does not show in page " << n << "'s band";
      before[n - 1] = end;
    }
    SRV->UpdateRect(SRV->Pages.ClientRect);
    EXPECT_EQ(PixelsBeyondTolerance(ShownBuffer(*SRV), shown, 0), 0);
  }
}

// The control's own page number (centred in the footer's room, here) stands in for a band with
// nothing in it: judged by the band as it is being edited, not by what it held before, so that it
// neither stands over the text typed into an empty band nor goes from a band whose text was
// deleted.
TEST_P(BandTypingOnPages, ThePagesOwnNumberStandsInOnlyForABandWithNothingTyped) {
  TSRVPageProperty* pp = SRV->GetPageProperty();
  pp->PageNoVAlign = Header ? srvvaUp : srvvaDown;
  TCustomViroZereEdit* band = StartBandEditing();
  ASSERT_TRUE(SRV->bClientRect);
  // Whether the view differs with the number shown from without it.
  auto numberDrawn = [&] {
    pp->PageNoVisible = false;
    SRV->UpdateRect(SRV->Pages.ClientRect);
    const TPixelImage without = ShownBuffer(*SRV);
    pp->PageNoVisible = true;
    SRV->UpdateRect(SRV->Pages.ClientRect);
    return PixelsBeyondTolerance(ShownBuffer(*SRV), without, 0) > 0;
  };
  EXPECT_EQ(numberDrawn(), !std::get<1>(GetParam())) << "before any key";
  for (char16_t ch : std::u16string(u"Seite 1")) TypeKey(band, ch);
  EXPECT_FALSE(numberDrawn()) << "with text typed";
  band->SelectAll();
  band->DeleteSelection();
  ASSERT_TRUE(band->GetRVData()->IsEmpty());
  EXPECT_TRUE(numberDrawn()) << "with everything deleted";
}

// While a band is edited, a repaint of part of the view draws the page the band is edited on and
// leaves every other page as it was drawn, in a column of pages as in a row.
TEST_P(BandTypingOnPages, APartRepaintedWhileABandIsEditedLeavesTheOtherPagesDrawn) {
  StartBandEditing();
  for (const int columns : {1, 2}) {
    SCOPED_TRACE(columns);
    SRV->GetViewProperty()->SetMaxPageColCount(columns);
    SRV->UpdateRect(SRV->Pages.ClientRect);
    const TPixelImage whole = ShownBuffer(*SRV);
    // A strip across the view over both pages (in a column: page 1's foot and page 2's head).
    const TRect one = SRV->Pages.GetPageClientRect(1), two = SRV->Pages.GetPageClientRect(2);
    const TRect client = SRV->Pages.ClientRect;
    const int top = columns == 1 ? one.Bottom - 40 : one.Top + 100;
    SRV->UpdateRect(TRect(client.Left, client.Top + top, client.Right,
                          client.Top + std::min<int>(columns == 1 ? two.Top + 40 : top + 80, client.Height() - 1)));
    EXPECT_EQ(PixelsBeyondTolerance(ShownBuffer(*SRV), whole, 0), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(HeaderOrFooter_HeldText, BandTypingOnPages,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()));

}  // namespace
