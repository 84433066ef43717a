// The control's coordinate getters: a point of the main editor to the control and back, an item's
// bounds on its page, the rectangle of a span over two pages, a header point on its band, the
// first item in view.
#include <gtest/gtest.h>

#include <memory>

#include "engine/editor/RVEdit.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/ExtCtrls.h"
#include "support/PageLayoutInput.h"

namespace {

const bool CoordGettersScreenFixed = (ScreenPixelsPerInchOverride = 96, true);

struct CoordGetters : ::testing::Test {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  void SetUp() override {
    Host.SetBounds(0, 0, 900, 700);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 0, 900, 700);
    Host.HandleNeeded();
    SRV->HandleNeeded();
    SRV->GetViewProperty()->SetMaxPageColCount(1);
    SRV->GetViewProperty()->SetZoomMode(rvzmCustom);
    SRV->GetViewProperty()->SetZoomPercent(50);
    page_layout_input::FillPages(*SRV, 3);
  }
  TCustomViroZereEdit* Main() const { return SRV->GetViroZereEdit(); }
  // The first item of the main document that starts on page n.
  int FirstItemOnPage(int n) {
    auto* d = static_cast<TCustomRVFormattedData*>(Main()->GetRVData());
    return (*d->DrawItems)[SRV->Pages.Records[static_cast<std::size_t>(n - 1)].StartDrawItemNo]->ItemNo;
  }
};

TEST_F(CoordGetters, AMainEditorPointGoesToItsPageAndBack) {
  const int item = FirstItemOnPage(2);
  auto* d = static_cast<TCustomRVFormattedData*>(Main()->GetRVData());
  const TRVDrawLineInfo* di = (*d->DrawItems)[d->Item2FirstDrawItem(item)];
  const TPoint doc(di->Left + 5, di->Top + 3);
  const TPoint client = Main()->DocumentToClient(doc);
  int page = 0;
  const TPoint onControl = SRV->ConvertRVToSRVOnPage(client, Main(), false, page);
  EXPECT_EQ(page, 2);
  bool inText = false, inLeft = false, inPage = false;
  const TPoint back = SRV->Pages.ConvertSRVtoRV(onControl, inText, inLeft, inPage);
  EXPECT_TRUE(inPage);
  EXPECT_NEAR(back.X, client.X, 2);
  EXPECT_NEAR(back.Y, client.Y, 2);
  // The active editor is the main one: the same point.
  EXPECT_EQ(SRV->ConvertRVToSRVActive(client, 2), onControl);
}

TEST_F(CoordGetters, AnItemsBoundsAreOnItsPageAtTheTextsCorner) {
  const int item = FirstItemOnPage(3);
  TRect r;
  int b = 0, e = 0;
  ASSERT_TRUE(SRV->GetItemBounds100(Main()->GetRVData(), item, r, b, e, 0, false));
  EXPECT_EQ(b, 3);
  EXPECT_EQ(e, 3);
  // The page's first line starts at its text area's corner.
  EXPECT_NEAR(r.Left, SRV->Pages.GetLeftMargin100Pix(3), 40);
  EXPECT_NEAR(r.Top, SRV->Pages.GetHeaderOffs(3), 2);
  const TRect z = SRV->GetItemBounds(Main()->GetRVData(), item, 0, false);
  EXPECT_NEAR(z.Top, r.Top / 2.0, 1);
  // A draw item the item does not have, a missing document, a bad item: nothing.
  EXPECT_FALSE(SRV->GetItemBounds100(Main()->GetRVData(), item, r, b, e, 50, false));
  EXPECT_FALSE(SRV->GetItemBounds100(nullptr, item, r, b, e, 0, false));
  EXPECT_EQ(SRV->GetItemBounds(Main()->GetRVData(), -1, 0, false), TRect(-1, -1, -1, -1));
}

TEST_F(CoordGetters, ASpanOverTwoPagesCoversBothPages) {
  const TRect p1 = SRV->Pages.GetPageClientRect(1), p2 = SRV->Pages.GetPageClientRect(2);
  auto* d = static_cast<TCustomRVFormattedData*>(Main()->GetRVData());
  const TRVDrawLineInfo* a = (*d->DrawItems)[d->Item2FirstDrawItem(FirstItemOnPage(1))];
  const TRVDrawLineInfo* z = (*d->DrawItems)[d->Item2FirstDrawItem(FirstItemOnPage(2))];
  const TPoint ca = Main()->DocumentToClient(TPoint(a->Left, a->Top));
  const TPoint cz = Main()->DocumentToClient(TPoint(z->Left + 10, z->Top + 5));
  const TRect span = SRV->ConvertRVRectToSRVSpan(TRect(ca.X, ca.Y, cz.X, cz.Y), Main());
  EXPECT_EQ(span.Top, p1.Top);
  EXPECT_EQ(span.Bottom, p2.Bottom);
}

TEST_F(CoordGetters, TheFirstItemInViewIsTheFirstItemAtTheTop) {
  TCustomRVData* data = nullptr;
  int item = -1, offs = -1;
  SRV->GetFirstItemVisibleRV(data, item, offs);
  EXPECT_EQ(data, Main()->GetRVData());
  EXPECT_EQ(item, 0);
  SRV->SetCaretRect(TRect(10, 20, 11, 40));
  EXPECT_EQ(SRV->GetCaretPos(), TPoint(10, 20));
}

}  // namespace
