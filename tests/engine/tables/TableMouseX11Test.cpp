// A table in an editor window driven by the X server's own pointer (moved by xdotool): dragging
// across cells selects a rectangle of them, dragging a column rule moves width from one column
// to the next, and Ctrl+Z takes the drag back. CTest runs these under a virtual X server as
// test_engine_tables_x11; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <string>

#include "engine/editor/EditorX11Fixture.h"
#include "engine/layout/DrawLines.h"
#include "engine/tables/RVTable.h"
#include "platform/ui/GuiSession.h"
#include "support/X11TestUtil.h"

namespace table_mouse_x11_test {

using x11_test_util::RunCommand;
using x11_test_util::ShowFocused;
using x11_test_util::WaitUntil;

// The fixture puts the paragraph "above" and a 3 x 3 table into a real editor window, then turns
// table coordinates into screen points for xdotool. Each test sends a press, moves and a release,
// and polls with WaitUntil, because the events come back through the X server some time after the
// command has run. Table is a bare pointer: the document owns the table.
struct TableMouseX11 : EditorWindowX11 {
  TRVTableItemInfo* Table = nullptr;

  void SetUp() override {
    EditorWindowX11::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // checked here before a window is made.
    if (IsSkipped() || HasFatalFailure()) return;
    NewEditor(60, 60);
    TRVEditRVData* D = Editor->GetEditRVData();
    D->AddNL(u"above", 0, 0);
    auto T = TRVTableItemInfo::CreateEx(3, 3, D);
    T->SetBestWidth(330);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        T->GetCells(r, c)->Clear();
        // Letters run row by row, so cell (2, 1) gets 'a' + 7 = 'h'. The middle cell gets a longer
        // text instead of 'e', which gives a drag inside it something to select.
        T->GetCells(r, c)->AddNL(r == 1 && c == 1 ? std::u16string(u"alpha beta")
                                                  : std::u16string(1, static_cast<char16_t>(u'a' + r * 3 + c)),
                                 0, 0);
      }
    // Taken before the move below, which leaves T empty.
    Table = T.get();
    D->AddItem(u"", std::move(T));
    Editor->HandleNeeded();
    // Screen and ColWidth read draw items and column widths, which exist only once the document is
    // formatted.
    Editor->Format();
    ASSERT_TRUE(ShowFocused(*Editor)) << "the window did not get the keyboard";
  }

  TRVEditRVData* D() const { return Editor->GetEditRVData(); }
  // The screen point (X, Y) of the table.
  std::string Screen(int X, int Y) const {
    const int di = Table->DrawItemNo;
    // Document coordinates less the scroll offsets give the window's client point, which is then
    // converted to the screen.
    TPoint p(D()->DrawItems->Get(di)->Left - D()->GetHOffs() + X,
             D()->GetTransformedDItemTop(di) - D()->GetVOffs() + Y);
    ClientToScreen(Editor->GetHandle(), &p);
    return std::to_string(p.X) + " " + std::to_string(p.Y);
  }
  std::string InCell(int Row, int Col) const {
    const TRVTableCellData* Cell = Table->GetCells(Row, Col);
    return Screen(Cell->FLeft + Cell->FWidth / 2, Cell->FTop + Cell->FHeight / 2);
  }
  int ColWidth(int c) const { return Table->GetFormattingInfo()->ColWidths.Get(c); }
  // A failed assertion here returns from Xdo alone; the calling test is marked failed but runs on.
  void Xdo(const std::string& Args) { ASSERT_TRUE(x11_test_util::Xdotool(Args)) << Args; }
};

TEST_F(TableMouseX11, DraggingAcrossCellsSelectsTheirRectangle) {
  Xdo("mousemove " + InCell(0, 0));
  Xdo("mousedown 1");
  Xdo("mousemove " + InCell(1, 0));
  Xdo("mousemove " + InCell(2, 1));
  Xdo("mouseup 1");
  int Top = -1, Left = -1, ColSpan = 0, RowSpan = 0;
  // The press in row 0, column 0 and the release in row 2, column 1 should give 3 rows by 2
  // columns from (0, 0).
  EXPECT_TRUE(WaitUntil([&] { return Table->GetNormalizedSelectionBounds(false, Top, Left, ColSpan, RowSpan); }));
  EXPECT_EQ(0, Top);
  EXPECT_EQ(0, Left);
  EXPECT_EQ(3, RowSpan);
  EXPECT_EQ(2, ColSpan);
  EXPECT_TRUE(Table->GetCells(2, 1)->State.Contains(rvstCompletelySelected));
  EXPECT_FALSE(Table->GetCells(0, 2)->State.Contains(rvstCompletelySelected));
  EXPECT_TRUE(WaitUntil([&] { return !Table->GetEditedCell(); })) << "the cell editor closes after the selection";
}

// The press opens the cell editor, which holds the mouse until the release: a drag inside the
// cell selects its text.
TEST_F(TableMouseX11, DraggingInsideACellSelectsItsText) {
  const TRVTableCellData* Cell = Table->GetCells(1, 1);
  const int Y = Cell->FTop + Cell->FHeight / 2;
  // Y stays at the middle of the cell and only X changes, so the drag never leaves cell (1, 1).
  Xdo("mousemove " + Screen(Cell->FLeft + 3, Y));
  Xdo("mousedown 1");
  Xdo("mousemove " + Screen(Cell->FLeft + 30, Y));
  Xdo("mousemove " + Screen(Cell->FLeft + 60, Y));
  Xdo("mouseup 1");
  int Row = -1, Col = -1;
  ASSERT_TRUE(WaitUntil([&] { return Table->GetEditedCell(Row, Col) != nullptr; }));
  EXPECT_EQ(1, Row);
  EXPECT_EQ(1, Col);
  TCustomRVFormattedData* Data = Table->GetInplaceEditorRVData();
  ASSERT_NE(nullptr, Data);
  EXPECT_TRUE(WaitUntil([&] { return Data->SelectionExists(false, false); })) << "the drag selected text in the cell";
  EXPECT_FALSE(Table->PartiallySelected()) << "no cell selection inside one cell";
  EXPECT_EQ(nullptr, GetCapture()) << "the release ended the capture";
}

TEST_F(TableMouseX11, DraggingAColumnRuleMovesWidthAndCtrlZTakesItBack) {
  const int W0 = ColWidth(0), W1 = ColWidth(1), W2 = ColWidth(2);
  int Min = 0, Zero = -1;
  // Zero is reset unless the rule found is number 1, so the scan stops at the first x that hits
  // the rule between columns 0 and 1.
  for (int x = 0; x < Table->GetTableWidth() && Zero < 0; ++x)
    if (Table->GetVerticalRuleNo(x, Min, Zero, true) != 1) Zero = -1;
  ASSERT_GT(Zero, 0);
  const int Y = Table->GetCells(0, 0)->FTop + 5;
  Xdo("mousemove " + Screen(Zero, Y));
  Xdo("mousedown 1");
  Xdo("mousemove " + Screen(Zero + 15, Y));
  Xdo("mousemove " + Screen(Zero + 30, Y));
  Xdo("mouseup 1");
  // The pointer ends 30 pixels right of the rule, so column 0 gains 30, column 1 loses 30 and
  // column 2 keeps its width.
  EXPECT_TRUE(WaitUntil([&] { return ColWidth(0) == W0 + 30; })) << ColWidth(0) << " " << ColWidth(1);
  EXPECT_EQ(W1 - 30, ColWidth(1));
  EXPECT_EQ(W2, ColWidth(2));
  Xdo("key ctrl+z");
  EXPECT_TRUE(WaitUntil([&] {
    // The widths compared come from the formatting, so each poll lays the document out again
    // first.
    Editor->Format();
    return ColWidth(0) == W0 && ColWidth(1) == W1;
  })) << ColWidth(0)
      << " " << ColWidth(1);
}

}  // namespace table_mouse_x11_test
