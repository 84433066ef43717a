// Text boxes dragged in a real window under an X server with the window system's own pointer: a
// box of the main text and one of a table cell, moved by its border and resized by its marker. The
// drag moves or resizes the box only (neither the box's text nor the cell is opened for editing),
// one undo step puts a moved box back, and Ctrl+Home afterwards takes the caret to the start of
// the document. CTest runs these
// under a virtual X server as test_pagelayout_x11; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/document/RVDocParams.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/tables/RVTable.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "support/X11TestUtil.h"

namespace box_drag_x11_test {

using x11_test_util::WaitUntil;

enum TWhere { InMainText, InCell };
enum TGesture { Move, Resize };

const char* WhereName(TWhere W) { return W == InMainText ? "main text" : "cell"; }

// A yellow box 80 pixels wide, 40 in and 30 down from its anchor, after the word "Boxed".
std::unique_ptr<TRVTextBoxItemInfo> MakeBox(TCustomRVData* Owner, TRVStyle* St, bool InCell) {
  auto box = std::make_unique<TRVTextBoxItemInfo>(Owner, 0, 0, /*AReset=*/false);
  box->GetDocument()->AddNL(u"Boxword", 0, 0);
  box->SetSameAsPrev(true);
  box->BoxProperties.WidthType = rvbwtAbsolute;
  box->BoxProperties.Width = St->PixelsToUnits(80);
  box->BoxProperties.Background.Color = clYellow;
  TRVBoxPosition& pos = box->BoxPosition;
  pos.RelativeToCell = InCell;
  pos.HorizontalAnchor = rvhanPage;
  pos.HorizontalPositionKind = rvfpkAbsPosition;
  pos.HorizontalOffset = St->PixelsToUnits(40);
  pos.VerticalAnchor = rvvanPage;
  pos.VerticalPositionKind = rvfpkAbsPosition;
  pos.VerticalOffset = St->PixelsToUnits(InCell ? 10 : 30);
  return box;
}

struct BoxDragX11 : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form
  TRVTableItemInfo* Table = nullptr;
  TCustomRVItemInfo* Box = nullptr;

  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_pagelayout_x11)";
    ASSERT_TRUE(x11_test_util::RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
  }
  void TearDown() override {
    if (Form && Form->HandleAllocated()) ShowWindow(Form->GetHandle(), SW_HIDE);
  }

  // The document: a line, a 1 x 2 table, a line; the box in the main text's first line or in the
  // table's second cell.
  void Build(TWhere Where) {
    RegisterPageLayout();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(20, 20, 700, 640);
    SRV = new TSViroZereEdit(Form.get());
    SRV->SetParent(Form.get());
    SRV->GetViewProperty()->SetMaxPageColCount(1);
    SRV->GetViewProperty()->SetZoomMode(rvzmCustom);
    SRV->GetViewProperty()->SetZoomPercent(100);
    SRV->SetBounds(0, 0, Form->GetClientWidth(), Form->GetClientHeight());
    TCustomViroZereEdit* main = SRV->GetViroZereEdit();
    TRVDocParameters* dp = main->GetDocParameters();
    dp->Units = rvuPixels;
    dp->PageWidth = 500;
    dp->PageHeight = 500;
    dp->TopMargin = dp->BottomMargin = 60;
    dp->LeftMargin = dp->RightMargin = 40;
    SRV->HandleNeeded();
    TRVStyle* st = main->GetStyle();
    TCustomRVData* doc = main->GetRVData();
    doc->AddNL(u"Opening line of the text", 0, 0);
    if (Where == InMainText) {
      auto box = MakeBox(doc, st, /*InCell=*/false);
      Box = box.get();
      doc->AddItem(u"", std::move(box));
    }
    auto table = TRVTableItemInfo::CreateEx(1, 2, doc);
    table->SetCellPadding(st->PixelsToUnits(6));
    for (int c = 0; c < 2; ++c) {
      table->Cells(0, c)->Clear();
      table->Cells(0, c)->AddNL(u"Cell text", 0, 0);
      table->Cells(0, c)->AddNL(u"more", 0, 0);
      table->Cells(0, c)->AddNL(u"more", 0, 0);
      table->Cells(0, c)->AddNL(u"more", 0, 0);
    }
    if (Where == InCell) {
      auto box = MakeBox(table->Cells(0, 1), st, /*InCell=*/true);
      Box = box.get();
      table->Cells(0, 1)->AddItem(u"", std::move(box));
    }
    Table = table.get();
    doc->AddItem(u"", std::move(table));
    doc->AddNL(u"Closing line of the text", 0, 0);
    SRV->Format();
    ASSERT_TRUE(x11_test_util::ShowInFront(*Form));
    ProcessMessages(100);
    ASSERT_NE(Box, nullptr);
    // The caret away from the start, so that Ctrl+Home has somewhere to go.
    TCustomViroZereEdit* e = SRV->GetActiveEditor();
    e->SetFocus();
    const int last = e->GetItemCount() - 1;
    e->SetSelectionBounds(last, e->GetOffsAfterItem(last), last, e->GetOffsAfterItem(last));
    ProcessMessages(50);
  }
  std::string Screen(TPoint P) const { return x11_test_util::ScreenPointArgs(SRV->GetHandle(), P); }
  void Xdo(const std::string& Args) { ASSERT_TRUE(x11_test_util::Xdotool(Args)) << Args; }
};

TEST_F(BoxDragX11, ADraggedBoxMovesOrResizesOnlyAndCtrlHomeGoesToTheStart) {
  for (const TWhere where : {InMainText, InCell})
    for (const TGesture gesture : {Move, Resize}) {
      SCOPED_TRACE(std::string(WhereName(where)) + (gesture == Move ? ", move" : ", resize"));
      ASSERT_NO_FATAL_FAILURE(Build(where));
      TCustomViroZereEdit* edited = SRV->GetActiveEditor();
      TRect before;
      ASSERT_TRUE(SRV->GetBoxRectOnPage(Box, 1, before));
      // The top border a quarter along (away from the markers), or the right edge's marker.
      const TPoint at = gesture == Move ? TPoint(before.Left + before.Width() / 4, before.Top + 1)
                                        : TPoint(before.Right - 2, (before.Top + before.Bottom - 3) / 2 + 1);
      Xdo("mousemove " + Screen(at));
      Xdo("mousedown 1");
      for (int i = 1; i <= 4; ++i)
        Xdo("mousemove " + Screen(TPoint(at.X + 10 * i, at.Y + (gesture == Move ? 5 * i : 0))));
      Xdo("mouseup 1");
      ProcessMessages(100);
      SRV->Format();
      TRect after;
      ASSERT_TRUE(SRV->GetBoxRectOnPage(Box, 1, after));
      if (gesture == Move) {
        EXPECT_NEAR(after.Left - before.Left, 40, 1);
        EXPECT_NEAR(after.Top - before.Top, 20, 1);
        EXPECT_EQ(after.Width(), before.Width());
      } else {
        EXPECT_EQ(after.Left, before.Left);
        EXPECT_NEAR(after.Width() - before.Width(), 40, 1);
      }
      EXPECT_EQ(SRV->GetRVNote(), nullptr) << "the box's text was opened";
      EXPECT_EQ(Table->GetInplaceEdit(), nullptr) << "the cell was opened";
      EXPECT_EQ(SRV->GetActiveEditor(), edited);
      Xdo("key ctrl+Home");
      TCustomViroZereEdit* e = SRV->GetActiveEditor();
      EXPECT_TRUE(WaitUntil([&] {
        return e->GetCurItemNo() == 0 && e->GetOffsetInCurItem() == e->GetOffsBeforeItem(0);
      })) << e->GetCurItemNo()
          << ":" << e->GetOffsetInCurItem();
      EXPECT_EQ(Table->GetInplaceEdit(), nullptr);
      // One undo step puts a moved box back.
      if (gesture == Move) {
        Xdo("key ctrl+z");
        ProcessMessages(50);
        SRV->Format();
        TRect undone;
        ASSERT_TRUE(SRV->GetBoxRectOnPage(Box, 1, undone));
        EXPECT_EQ(undone, before);
      }
      Form.reset();
      Box = nullptr;
      Table = nullptr;
    }
}

}  // namespace box_drag_x11_test
