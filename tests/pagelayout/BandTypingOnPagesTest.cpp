// Keys typed into the header or the footer while it is being edited on a page shown in a window:
// each shows on the page at once, as a repaint of the whole view draws it, whether the band held
// text before or was empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

#include "PageViewOnForm.h"
#include "engine/editor/RVEdit.h"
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
    // Small enough for the whole first page to show, footer and all.
    SRV = MakePageViewForm(Form, 50);
    SRV->GetViroZereEdit()->GetRVData()->AddNL(u"Body", 0, 0);
    if (std::get<1>(GetParam())) {
      TSRVSubDocumentRVData* band = SRV->GetSubDocuments()->GetItems(Header ? srvhftNormalHeader : srvhftNormalFooter);
      band->AddNL(u"Band", 0, 0);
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
  // The dark pixels of the first page's band (the buffer may have finer pixels than the window).
  int BandInk(const TPixelImage& Image) {
    const TRect client = SRV->Pages.ClientRect, page = SRV->Pages.GetPageClientRect(1);
    const double z = SRV->Pages.GetZoomPercent(1) / 100.0;
    const int top = Header ? page.Top : page.Bottom - static_cast<int>(SRV->Pages.GetFooterOffs(1) * z);
    const int bottom = Header ? page.Top + static_cast<int>(SRV->Pages.GetHeaderOffs(1) * z) : page.Bottom;
    const double s = static_cast<double>(Image.Width) / client.Width();
    auto px = [s](int V) { return static_cast<int>(V * s); };
    int ink = 0;
    for (int y = std::max(0, px(top - client.Top)); y < std::min(px(bottom - client.Top), Image.Height); ++y)
      for (int x = std::max(0, px(page.Left - client.Left)); x < std::min(px(page.Right - client.Left), Image.Width);
           ++x)
        ink += (Image.At(x, y) & 0xFF) < 0x60;
    return ink;
  }
};

TEST_P(BandTypingOnPages, EveryKeyShowsInTheBandAtOnce) {
  ASSERT_TRUE(SRV->StartEditing(Header ? srvrveHeader : srvrveFooter));
  ProcessMessages(20);
  ASSERT_TRUE(SRV->bClientRect);
  TCustomViroZereEdit* band = Header ? SRV->GetRVHeader() : SRV->GetRVFooter();
  const int last = band->GetItemCount() - 1;
  band->SetSelectionBounds(last, band->GetOffsAfterItem(last), last, band->GetOffsAfterItem(last));
  int before = BandInk(Shown());
  for (char16_t ch : std::u16string(u"WMW")) {
    band->Perform(WM_KEYDOWN, 'W', 0);
    band->Perform(WM_CHAR, ch, 0);
    band->Perform(WM_KEYUP, 'W', 0);
    const TPixelImage shown = Shown();
    const int ink = BandInk(shown);
    EXPECT_GT(ink, before) << "the key does not show in the band";
    before = ink;
    SRV->UpdateRect(SRV->Pages.ClientRect);
    EXPECT_EQ(PixelsBeyondTolerance(ShownBuffer(*SRV), shown, 0), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(HeaderOrFooter_HeldText, BandTypingOnPages,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()));

}  // namespace
