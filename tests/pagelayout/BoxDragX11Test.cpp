// Text boxes dragged in a real window under an X server with the window system's own pointer: a
// box of the main text, of a table cell, of the header and of the footer being edited, some at the
// page's left edge or at other zooms, moved by its border and resized by its marker. The drag
// moves or resizes the box only (neither the box's text nor the cell is opened for editing), the
// window shows it where it went, as a repaint of the whole view does, one undo step puts a moved
// box back (the page shows it there without anything else laid out again), and Ctrl+Home
// afterwards takes the caret to the start of the document. CTest runs these under a virtual X
// server as test_pagelayout_x11; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "BoxOnPageX11.h"

namespace box_drag_x11_test {

using namespace box_on_page_x11;
using x11_test_util::WaitUntil;

enum TGesture { Move, Resize };

// A row: the box's road and its place from the page's (the cell's) left, the gesture and how far
// the pointer goes across.
struct TDragRow {
  const char* Name;
  TBoxRoad Road;
  int BoxLeft;
  TGesture Gesture;
  int Dx;
  int Zoom = 100;
};
const TDragRow DragRows[] = {
    {"main text, move", MainText, 40, Move, 40},
    {"main text, resize", MainText, 40, Resize, 40},
    {"cell, move", Cell, 40, Move, 40},
    {"cell, resize", Cell, 40, Resize, 40},
    // A box at the page's left edge, moved from it or resized there, and one moved past the edge
    // (it is held at the edge).
    {"main text at the page's edge, move", MainText, 0, Move, 40},
    {"main text at the page's edge, resize", MainText, 0, Resize, 40},
    {"main text, moved past the page's edge", MainText, 40, Move, -60},
    {"header at the page's edge, move", Header, 0, Move, 40},
    {"footer at the page's edge, resize", Footer, 0, Resize, 40},
    {"header, moved past the page's edge", Header, 40, Move, -60},
    {"main text at the page's edge, move, 75 %", MainText, 0, Move, 40, 75},
    {"main text at the page's edge, resize, 75 %", MainText, 0, Resize, 40, 75},
    {"main text at the page's edge, move, 150 %", MainText, 0, Move, 40, 150},
    {"main text, moved past the page's edge, 150 %", MainText, 40, Move, -90, 150},
};

struct BoxDragX11 : TBoxOnPageX11 {
  void SetUp() override { NeedX("test_pagelayout_x11"); }
};

TEST_F(BoxDragX11, ADraggedBoxMovesOrResizesOnlyAndCtrlHomeGoesToTheStart) {
  for (const TDragRow& row : DragRows) {
    SCOPED_TRACE(row.Name);
    const TBoxRoad where = row.Road;
    const TGesture gesture = row.Gesture;
    ASSERT_NO_FATAL_FAILURE(Build(where, row.BoxLeft, row.Zoom));
    TCustomViroZereEdit* edited = SRV->GetActiveEditor();
    TCustomRVItemInfo* box = Box(where);
    TRect before;
    ASSERT_TRUE(SRV->GetBoxRectOnPage(box, 1, before));
    // The top border a quarter along (away from the markers), or the right edge's marker.
    const TPoint at = gesture == Move ? TPoint(before.Left + before.Width() / 4, before.Top + 1)
                                      : TPoint(before.Right - 2, (before.Top + before.Bottom - 3) / 2 + 1);
    const TRect yellow = PaintedBox();
    ASSERT_FALSE(yellow.IsEmpty()) << "the box does not show";
    // (A box is held at its page's left edge.)
    const int dx = gesture == Move ? std::max(row.Dx, -row.BoxLeft * row.Zoom / 100) : 0, dy = gesture == Move ? 20 : 0;
    const int grow = gesture == Resize ? row.Dx : 0;
    Drag(at, row.Dx, dy);
    ProcessMessages(100);
    TRect after;
    ASSERT_TRUE(SRV->GetBoxRectOnPage(box, 1, after));
    // To the pixel at 100 %; another zoom rounds the pointer's way to the page's pixels.
    const int tol = row.Zoom == 100 ? 0 : 1;
    const auto expectNear = [&](const TRect& Is, const TRect& Wanted) {
      EXPECT_TRUE(std::abs(Is.Left - Wanted.Left) <= tol && std::abs(Is.Top - Wanted.Top) <= tol &&
                  std::abs(Is.Right - Wanted.Right) <= tol && std::abs(Is.Bottom - Wanted.Bottom) <= tol)
          << Str(Is) << " for " << Str(Wanted);
    };
    expectNear(after, TRect(before.Left + dx, before.Top + dy, before.Right + dx + grow, before.Bottom + dy));
    // The page shows it so, and as a repaint of the whole view shows it.
    expectNear(PaintedBox(), TRect(yellow.Left + dx, yellow.Top + dy, yellow.Right + dx + grow, yellow.Bottom + dy));
    EXPECT_EQ(PixelsARepaintChanges(), 0) << "the drag left pixels a repaint of the view changes";
    EXPECT_EQ(SRV->GetRVNote(), nullptr) << "the box's text was opened";
    EXPECT_EQ(Table->GetInplaceEdit(), nullptr) << "the cell was opened";
    EXPECT_EQ(SRV->GetActiveEditor(), edited);
    Xdo("key ctrl+Home");
    TCustomViroZereEdit* e = SRV->GetActiveEditor();
    EXPECT_TRUE(WaitUntil([&] { return e->GetCurItemNo() == 0 && e->GetOffsetInCurItem() == e->GetOffsBeforeItem(0); }))
        << e->GetCurItemNo() << ":" << e->GetOffsetInCurItem();
    EXPECT_EQ(Table->GetInplaceEdit(), nullptr);
    // One undo step puts a moved box back, and the page shows it there.
    if (gesture == Move) {
      Xdo("key ctrl+z");
      ProcessMessages(50);
      TRect undone;
      ASSERT_TRUE(SRV->GetBoxRectOnPage(Box(where), 1, undone));
      EXPECT_EQ(Str(undone), Str(before));
      EXPECT_EQ(Str(PaintedBox()), Str(yellow));
      EXPECT_EQ(PixelsARepaintChanges(), 0) << "the undo left pixels a repaint of the view changes";
    }
    Form.reset();
  }
}

}  // namespace box_drag_x11_test
