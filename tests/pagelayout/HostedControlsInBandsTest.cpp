// Controls held by the header, footer and note documents: their area on the control is where the
// band or the note draws their pictures on the page, so that their messages repaint the right place.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "NotesTestUtil.h"
#include "engine/document/RVControlItem.h"
#include "engine/editor/RVEdit.h"
#include "pagelayout/SRVPageProperty.h"
#include "pagelayout/SRVSubDocuments.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {

struct HostedControlsInBands : ::testing::Test {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  TCustomViroZereEdit* Main = nullptr;
  void SetUp() override {
    Host.SetBounds(0, 0, 1000, 800);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 0, 900, 700);
    SRV->GetViewProperty()->SetMaxPageColCount(1);
    SRV->GetViewProperty()->SetZoomMode(rvzmCustom);
    Main = SRV->GetViroZereEdit();
    for (int i = 0; i < 5; ++i) Main->AddNL(u"Body text", 0, 0);
    SRV->Format();
  }
};

TEST_F(HostedControlsInBands, AControlInAHeaderOrFooterIsRepaintedWhereItsBandDrawsIt) {
  for (const bool header : {true, false}) {
    SCOPED_TRACE(header ? "header" : "footer");
    const TSRVHeaderFooterType type = header ? srvhftNormalHeader : srvhftNormalFooter;
    TSRVSubDocumentRVData* variant = SRV->GetSubDocuments()->GetItems(type);
    variant->Clear();
    variant->AddNL(u"Band", 0, 0);
    variant->SRVDocumentHeight = 40;
    SRV->LoadHeaderFooterEditors();
    TCustomViroZereEdit* band = header ? SRV->GetRVHeader() : SRV->GetRVFooter();
    ASSERT_NE(band, nullptr);
    auto* box = new TCheckBox(nullptr);
    box->SetBounds(0, 0, 100, 20);
    box->SetCaption(u"Band box");
    band->AddItem(u"box", new TRVControlItemInfo(band->GetRVData(), box, rvvaBaseline));
    const int itemNo = band->GetItemCount() - 1;
    band->Format();
    variant->SRVDocumentHeight = band->GetDocumentHeight();
    SRV->GetViewProperty()->SetZoomPercent(150);
    SRV->ZoomChanged(true);
    // Where the band draws the box's picture on page 1 (a 100 % page canvas).
    TRect drawn(0, 0, 0, 0);
    SRV->OnPaintComponent = [&](TObject*, TControl* c, TCanvas*, const TRect& R, bool& isPaint) {
      if (c == box) drawn = R;
      isPaint = true;
    };
    TBitmap page(SRV->GetPageWidth100Pix(), SRV->GetPageHeight100Pix());
    SRV->DrawPageHeaderFooter(1, page.GetCanvas(), false, false, false);
    SRV->OnPaintComponent = nullptr;
    ASSERT_FALSE(drawn.IsEmpty());
    const TRect r = SRV->GetControlItemClientRect(band->GetRVData(), itemNo);
    ASSERT_FALSE(r.IsEmpty());
    // The same place, zoomed and on page 1 of the control.
    const TRect c = SRV->GetSRVClientRect(), p = SRV->Pages.GetPageClientRect(1);
    EXPECT_NEAR(r.Left, c.Left + p.Left + drawn.Left * 1.5, 2);
    EXPECT_NEAR(r.Top, c.Top + p.Top + drawn.Top * 1.5, 2);
    EXPECT_NEAR(r.Width(), drawn.Width() * 1.5, 2);
    EXPECT_NEAR(r.Height(), drawn.Height() * 1.5, 2);
    SRV->GetViewProperty()->SetZoomPercent(100);
    SRV->ZoomChanged(true);
  }
}

// The header's box is drawn on every page showing the header: a change of it is drawn again on
// each page in view, not only on the first.
TEST_F(HostedControlsInBands, AHeaderControlIsRepaintedOnEveryPageInViewShowingIt) {
  for (int i = 0; i < 120; ++i) Main->AddNL(u"More body text", 0, 0);
  SRV->Format();
  TSRVSubDocumentRVData* variant = SRV->GetSubDocuments()->GetItems(srvhftNormalHeader);
  variant->Clear();
  variant->AddNL(u"Band", 0, 0);
  variant->SRVDocumentHeight = 40;
  SRV->LoadHeaderFooterEditors();
  TCustomViroZereEdit* band = SRV->GetRVHeader();
  auto* box = new TCheckBox(nullptr);
  box->SetBounds(0, 0, 100, 20);
  band->AddItem(u"box", new TRVControlItemInfo(band->GetRVData(), box, rvvaBaseline));
  band->Format();
  variant->SRVDocumentHeight = band->GetDocumentHeight();
  SRV->GetViewProperty()->SetZoomPercent(30);
  SRV->ZoomChanged(true);
  ASSERT_GE(SRV->GetPageCount(), 2);
  const TRect p1 = SRV->Pages.GetPageClientRect(1), p2 = SRV->Pages.GetPageClientRect(2);
  ASSERT_LT(p2.Top, SRV->GetSRVClientRect().Height());  // page 2 in view
  SRV->HandleNeeded();
  ProcessMessages(20);
  ASSERT_EQ(SRV->GetRepaintType(), srvrtNone);
  SRV->InvalidateControl(box);
  const TRect r = SRV->GetControlItemClientRect(band->GetRVData(), band->GetItemCount() - 1);
  ASSERT_FALSE(r.IsEmpty());
  const TRect pending = SRV->GetRefreshRect();
  // Its place on page 2 lies as far below as page 2 lies below page 1.
  const int dy = p2.Top - p1.Top, dx = p2.Left - p1.Left;
  EXPECT_LE(pending.Top, r.Top);
  EXPECT_LE(pending.Left, std::min(r.Left, r.Left + dx));
  EXPECT_GE(pending.Bottom, r.Bottom + dy - 1);
  ProcessMessages(20);
}

TEST(HostedControlsInNotes, AControlInTheFootnoteBeingEditedIsRepaintedWhereTheNoteIsDrawn) {
  TNotesDoc t;
  t.Para(u"text");
  auto* note = t.Note<TRVFootnoteItemInfo>(1, u"one");
  t.Paginate();
  TCustomViroZereEdit* editor = t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(note), false);
  ASSERT_NE(editor, nullptr);
  // A box typed into the note being edited.
  auto* box = new TCheckBox(nullptr);
  box->SetBounds(0, 0, 80, 16);
  TCustomRVData* data = editor->GetRVData();
  editor->AddItem(u"box", new TRVControlItemInfo(data, box, rvvaBaseline));
  const int itemNo = data->ItemCount() - 1;
  editor->Format();
  // The note editor draws its controls through the control's bridge here, as the main editor does.
  std::shared_ptr<IRVScaleViroZereInterface> bridge;
  ASSERT_TRUE(t.Main->OnGetScaleViroZereInterface);
  t.Main->OnGetScaleViroZereInterface(t.Main, bridge);
  ASSERT_NE(bridge, nullptr);
  editor->OnGetScaleViroZereInterface = [bridge](TObject*, std::shared_ptr<IRVScaleViroZereInterface>& Result) {
    Result = bridge;
  };
  TRect drawn(0, 0, 0, 0);
  t.SRV->OnPaintComponent = [&](TObject*, TControl* c, TCanvas*, const TRect& R, bool& isPaint) {
    if (c == box) drawn = R;
    isPaint = true;
  };
  TBitmap page(400, 300);
  t.SRV->DrawFootnotes(page.GetCanvas(), 1, false, 0, 0, 1, 1, false, false, TRect(0, 0, 400, 300));
  t.SRV->OnPaintComponent = nullptr;
  ASSERT_FALSE(drawn.IsEmpty());
  const TRect r = t.SRV->GetControlItemClientRect(data, itemNo);
  const TRect c = t.SRV->GetSRVClientRect(), p = t.SRV->Pages.GetPageClientRect(1);
  EXPECT_NEAR(r.Left, c.Left + p.Left + drawn.Left, 1);
  EXPECT_NEAR(r.Top, c.Top + p.Top + drawn.Top, 1);
  EXPECT_NEAR(r.Width(), drawn.Width(), 1);
  EXPECT_NEAR(r.Height(), drawn.Height(), 1);
}

}  // namespace
