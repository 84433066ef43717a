// The page-layout editor in a real window under an X server, driven by xdotool: a click on page 3
// puts the caret where the point mapping says, a drag from page 2 to page 3 selects across the
// page break, typing there changes the document and repaints the control, and a drag across the
// cells of a table selects the cells dragged over. CTest runs these under a virtual X server as
// test_pagelayout_x11; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/editor/RVEditRVData.h"
#include "engine/tables/RVTable.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "support/PageLayoutInput.h"
#include "support/TableOnPage.h"
#include "support/X11TestUtil.h"

namespace page_layout_x11_test {

using x11_test_util::RunCommand;
using x11_test_util::WaitUntil;

// Counts the control's paints.
class TCountingSRV : public TSViroZereEdit {
 public:
  using TSViroZereEdit::TSViroZereEdit;
  int Paints = 0;

 protected:
  void Paint() override {
    ++Paints;
    TSViroZereEdit::Paint();
  }
};

struct PageLayoutX11 : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TCountingSRV* SRV = nullptr;  // owned by the form

  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_pagelayout_x11)";
    ASSERT_TRUE(RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(20, 20, 900, 700);
    SRV = new TCountingSRV(Form.get());
    SRV->SetParent(Form.get());
    SRV->GetViewProperty()->SetMaxPageColCount(1);
    SRV->GetViewProperty()->SetZoomMode(rvzmCustom);
    SRV->SetBounds(0, 0, Form->GetClientWidth(), Form->GetClientHeight());
    SRV->HandleNeeded();
    page_layout_input::FillPages(*SRV, 3);
    ASSERT_EQ(SRV->GetPageCount(), 3);
    ASSERT_TRUE(x11_test_util::ShowInFront(*Form));
    ProcessMessages(100);
    ASSERT_TRUE(page_layout_input::WaitForAllPages(*SRV)) << "the pages were never all made";
  }
  void TearDown() override {
    if (Form && Form->HandleAllocated()) ShowWindow(Form->GetHandle(), SW_HIDE);
  }
  // The screen point of a control point.
  std::string Screen(TPoint P) const { return x11_test_util::ScreenPointArgs(SRV->GetHandle(), P); }
  TPoint PointOnPage(int n, int DX, int DY) const {
    const TRect c = SRV->GetSRVClientRect();
    const TRect r = SRV->Pages.GetPageClientRect(n);
    return TPoint(r.Left + c.Left + SRV->Pages.GetLeftMarginPix(n) + DX, r.Top + c.Top + DY);
  }
  void Xdo(const std::string& Args) { ASSERT_TRUE(x11_test_util::Xdotool(Args)) << Args; }
  void ScrollTo(int ViewY) { SRV->SetVScrollPos(ViewY / SRV->GetVSmallStep()); }
};

TEST_F(PageLayoutX11, AClickOnPageThreePutsTheCaretWhereTheMappingSays) {
  ScrollTo(SRV->Pages.GetPageClientRect(3).Top - 20);
  const TPoint at = PointOnPage(3, 80, 250);
  bool inText = false, inLeft = false, inPage = false;
  const TPoint rv = SRV->Pages.ConvertSRVtoRV(at, inText, inLeft, inPage);
  ASSERT_TRUE(inText);
  TCustomRVFormattedData* data = nullptr;
  int item = -1, offs = -1;
  TCustomViroZereEdit* e = SRV->GetViroZereEdit();
  ASSERT_TRUE(e->GetItemAt(rv.X, rv.Y, data, item, offs, true));
  Xdo("mousemove " + Screen(at) + " click 1");
  EXPECT_TRUE(WaitUntil([&] { return e->GetCurItemNo() == item && e->GetOffsetInCurItem() == offs; }))
      << e->GetCurItemNo() << ":" << e->GetOffsetInCurItem() << " instead of " << item << ":" << offs;
  // The page in view follows once the caret's place is worked out again.
  EXPECT_TRUE(WaitUntil([&] { return SRV->GetCurrentPage() == 3; })) << SRV->GetCurrentPage();
  EXPECT_TRUE(SRV->IsCaretVisibleOnPage(3, false, true));
  // The keyboard went on to the inner editor.
  EXPECT_TRUE(WaitUntil([&] { return e->Focused(); }));
}

TEST_F(PageLayoutX11, ADragFromPageTwoToPageThreeSelectsAcrossTheBreakAndTypingReplacesIt) {
  ScrollTo(SRV->Pages.GetPageClientRect(2).Bottom - 300);
  const TPoint from = PointOnPage(2, 20, SRV->Pages.GetPageClientRect(2).Height() - 200);
  const TPoint to = PointOnPage(3, 40, 130);
  Xdo("mousemove " + Screen(from));
  Xdo("mousedown 1");
  for (int i = 1; i <= 4; ++i)
    Xdo("mousemove " + Screen(TPoint(from.X + (to.X - from.X) * i / 4, from.Y + (to.Y - from.Y) * i / 4)));
  Xdo("mouseup 1");
  TCustomViroZereEdit* e = SRV->GetViroZereEdit();
  ASSERT_TRUE(WaitUntil([&] { return e->SelectionExists() && !SRV->State().Contains(srvs_IsMouseDown); }));
  int si = 0, so = 0, ei = 0, eo = 0;
  e->GetSelectionBounds(si, so, ei, eo, true);
  EXPECT_LE(si, SRV->Pages.Records[1].EndItemNo);
  EXPECT_GE(ei, SRV->Pages.Records[2].StartItemNo);
  // Typing replaces the selection: the paragraphs between are gone, the letter is in the text, and
  // the control is painted again.
  const int items = e->GetRVData()->ItemCount();
  ASSERT_TRUE(WaitUntil([&] { return e->Focused(); }));
  ProcessMessages(100);
  const int paints = SRV->Paints;
  Xdo("type --delay 30 Q");
  EXPECT_TRUE(WaitUntil([&] { return e->GetRVData()->ItemCount() == items - (ei - si); }))
      << e->GetRVData()->ItemCount() << " items";
  EXPECT_NE(e->GetRVData()->GetItemTextW(si).find(u'Q'), std::u16string::npos);
  EXPECT_TRUE(WaitUntil([&] { return SRV->Paints > paints; }));
}

// A table of four rows and three columns on a page in a real window.
struct TableOnPageX11 : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form
  TRVTableItemInfo* Table = nullptr;
  int TableNo = -1;

  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_pagelayout_x11)";
    ASSERT_TRUE(RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(20, 20, 900, 700);
    SRV = new TSViroZereEdit(Form.get());
    SRV->SetParent(Form.get());
    SRV->SetBounds(0, 0, Form->GetClientWidth(), Form->GetClientHeight());
    SRV->HandleNeeded();
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24\\pard Before the table.\\par";
    for (int r = 0; r < 4; ++r) {
      rtf += "\\trowd\\trgaph108\\cellx2500\\cellx5000\\cellx7500";
      for (int c = 0; c < 3; ++c) rtf += "\\pard\\intbl cell " + std::to_string(r) + std::to_string(c) + "\\cell";
      rtf += "\\row";
    }
    rtf += "\\pard After the table.\\par}";
    ASSERT_NO_FATAL_FAILURE(LoadTableOnPage(SRV, rtf, 100, Table, TableNo));
    ASSERT_TRUE(x11_test_util::ShowInFront(*Form));
    ProcessMessages(100);
    ASSERT_TRUE(page_layout_input::WaitForAllPages(*SRV)) << "the pages were never all made";
  }
  void TearDown() override {
    if (Form && Form->HandleAllocated()) ShowWindow(Form->GetHandle(), SW_HIDE);
  }
  // The screen point inside cell (Row, Col), a little right of its text's start.
  std::string InCell(int Row, int Col) const {
    const TPoint S = CellOnScreen(SRV, Table, TableNo, Row, Col);
    return std::to_string(S.X) + " " + std::to_string(S.Y);
  }
  void Xdo(const std::string& Args) { ASSERT_TRUE(x11_test_util::Xdotool(Args)) << Args; }
};

TEST_F(TableOnPageX11, ADragAcrossCellsSelectsTheCellsDraggedOverAndMergeJoinsThem) {
  struct Case {
    int ToRow, ToCol;
    int RowSpan, ColSpan;
  } cases[] = {{1, 0, 2, 1}, {1, 1, 2, 2}, {0, 2, 1, 3}};
  const TRVUndoType none = SRV->GetViroZereEdit()->UndoAction();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ToRow) + "," + std::to_string(c.ToCol));
    Xdo("mousemove " + InCell(0, 0) + " mousedown 1");
    ASSERT_TRUE(WaitUntil([&] { return Table->GetInplaceEdit() != nullptr; })) << "the press did not open the cell";
    Xdo("mousemove " + InCell(c.ToRow, 0));
    Xdo("mousemove " + InCell(c.ToRow, c.ToCol));
    Xdo("mouseup 1");
    int top = -1, left = -1, colSpan = 0, rowSpan = 0;
    EXPECT_TRUE(WaitUntil([&] {
      return Table->GetNormalizedSelectionBounds(false, top, left, colSpan, rowSpan) && rowSpan == c.RowSpan &&
             colSpan == c.ColSpan;
    })) << rowSpan
        << " x " << colSpan << " cells from " << top << "," << left;
    EXPECT_EQ(top, 0);
    EXPECT_EQ(left, 0);
    ASSERT_TRUE(Table->CanMergeSelectedCells(true));
    Table->MergeSelectedCells(true);
    EXPECT_EQ(Table->GetCells(0, 0)->GetRowSpan(), c.RowSpan);
    EXPECT_EQ(Table->GetCells(0, 0)->GetColSpan(), c.ColSpan);
    // Back to single cells for the next drag.
    while (SRV->GetViroZereEdit()->UndoAction() != none) SRV->GetViroZereEdit()->Undo();
    SRV->GetViroZereEdit()->Format();
    SRV->Format();
    ProcessMessages(50);
  }
}

}  // namespace page_layout_x11_test
