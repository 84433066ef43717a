// A text box changed on its page and the change undone and redone, as the window shows it: a box of
// the main text, of a table cell, of the header being edited and of the footer being edited, moved
// by its border and resized by each of its markers with the window system's own pointer, or changed
// in the object properties dialog; then Ctrl+Z and Ctrl+Shift+Z. The page shows the box where and
// as large as its settings say after each step, not only the settings. (Notes hold no boxes: a
// box inserted in a note's text becomes a reference to the note.) CTest runs these under a virtual
// X server as test_ui_actions_targets_x11; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/tables/RVTableCellEditor.h"
#include "pagelayout/BoxOnPageX11.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DlgForms.h"
#include "ui/actions/RVAObjectActions.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/dialogs/RVItemPropPages.h"

namespace box_undo_x11_test {

using namespace box_on_page_x11;
using x11_test_util::WaitUntil;

// What changes the box: a drag by its border, a drag of one of its eight markers (taking the edges
// it holds outward: Sx, Sy -1 left or up, 1 right or down), the object properties dialog.
enum TKind { Move, Marker, Properties };
struct TGesture {
  const char* Name;
  TKind Kind;
  int Sx, Sy;
};
const TGesture Gestures[] = {{"move", Move, 0, 0},
                             {"left marker", Marker, -1, 0},
                             {"right marker", Marker, 1, 0},
                             {"top marker", Marker, 0, -1},
                             {"bottom marker", Marker, 0, 1},
                             {"left-top marker", Marker, -1, -1},
                             {"left-bottom marker", Marker, -1, 1},
                             {"right-top marker", Marker, 1, -1},
                             {"right-bottom marker", Marker, 1, 1},
                             {"properties", Properties, 0, 0}};

struct BoxUndoX11 : TBoxOnPageX11 {
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(NeedX("test_ui_actions_targets_x11"));
    if (IsSkipped()) return;
    RegisterActions();
  }
  void TearDown() override {
    TDlgForm::ShowModalHook = nullptr;
    TBoxOnPageX11::TearDown();
  }

  // Its settings of place and size.
  static std::vector<int> Settings(TCustomRVItemInfo* Box) {
    const auto* b = static_cast<TRVTextBoxItemInfo*>(Box);
    return {b->BoxPosition.HorizontalPositionKind, b->BoxPosition.HorizontalOffset, b->BoxPosition.VerticalPositionKind,
            b->BoxPosition.VerticalOffset,         b->BoxProperties.WidthType,      b->BoxProperties.Width,
            b->BoxProperties.HeightType,           b->BoxProperties.Height};
  }

  // Changes the box: its rectangle on the page is Rect (control pixels); Expected is where the
  // page should show its yellow afterwards, from the yellow it shows before.
  void Change(TBoxRoad Road, const TGesture& Gesture, const TRect& Rect, const TRect& Yellow, TRect& Expected) {
    Expected = Yellow;
    if (Gesture.Kind == Move) {
      Drag(TPoint(Rect.Left + Rect.Width() / 4, Rect.Top + 1), 40, 20);
      Expected = TRect(Yellow.Left + 40, Yellow.Top + 20, Yellow.Right + 40, Yellow.Bottom + 20);
      return;
    }
    if (Gesture.Kind == Properties) {
      // The box's width 80 -> 120 pixels and its place 40 -> 60 from the page's (cell's) left.
      TCustomViroZereEdit* e = SRV->GetActiveEditor();
      TCustomViroZereEdit* holder = e;
      if (Road == Cell) {
        Table->EditCell(0, 1);
        holder = Table->GetInplaceEdit();
        ASSERT_NE(holder, nullptr);
      }
      const int n = holder->GetRVData()->GetItemNo(Box(Road));
      ASSERT_GE(n, 0);
      holder->SetSelectionBounds(n, holder->GetOffsAfterItem(n), n, holder->GetOffsAfterItem(n));
      ASSERT_EQ(holder->GetCurrentItem(), Box(Road));
      TComponent owner(nullptr);
      TrvActionItemProperties props(&owner);
      bool shown = false;
      TDlgForm::ShowModalHook = [&](TDlgForm& f) {
        auto& d = dynamic_cast<TfrmRVItemProp&>(f);
        auto* p = d.FindPages<TRVBoxPages>();
        ASSERT_EQ(d.GetCurrentPages(), p);
        shown = true;
        p->seBoxWidth->SetText(u"120");
        p->seBoxHOffs->SetText(u"60");
        d.btnOk->Click();
      };
      props.ExecuteTarget(e);
      TDlgForm::ShowModalHook = nullptr;
      ASSERT_TRUE(shown);
      Expected = TRect(Yellow.Left + 20, Yellow.Top, Yellow.Right + 60, Yellow.Bottom);
      return;
    }
    // A marker: the 3 x 3 square at a corner or an edge's middle; its drag takes the edges it holds
    // outward by 20 (across) and 12 (down) pixels.
    const int midX = (Rect.Left + Rect.Right - 3) / 2, midY = (Rect.Top + Rect.Bottom - 3) / 2;
    const int sx = Gesture.Sx, sy = Gesture.Sy;
    const TPoint at(sx == 0  ? midX + 1
                    : sx < 0 ? Rect.Left + 1
                             : Rect.Right - 2,
                    sy == 0  ? midY + 1
                    : sy < 0 ? Rect.Top + 1
                             : Rect.Bottom - 2);
    Drag(at, 20 * sx, 12 * sy);
    if (sx < 0) Expected.Left -= 20;
    if (sx > 0) Expected.Right += 20;
    if (sy < 0) Expected.Top -= 12;
    if (sy > 0) Expected.Bottom += 12;
  }

  // One row: the box of Road changed by Gesture, then Ctrl+Z and Ctrl+Shift+Z, the page's yellow
  // checked after each.
  void Row(TBoxRoad Road, const TGesture& Gesture) {
    ASSERT_NO_FATAL_FAILURE(Build(Road));
    TCustomViroZereEdit* focused = SRV->GetActiveEditor();
    TRect rect;
    ASSERT_TRUE(SRV->GetBoxRectOnPage(Box(Road), 1, rect));
    const std::vector<int> settingsBefore = Settings(Box(Road));
    const TRect before = PaintedBox();
    ASSERT_FALSE(before.IsEmpty()) << "the box does not show; its place: " << Str(rect);
    TRect expected;
    ASSERT_NO_FATAL_FAILURE(Change(Road, Gesture, rect, before, expected));
    ASSERT_TRUE(WaitUntil([&] { return Settings(Box(Road)) != settingsBefore; })) << "the box did not change";
    const std::vector<int> settingsAfter = Settings(Box(Road));
    const TRect after = PaintedBox();
    // The yellow moved with the change, within a pixel.
    EXPECT_NEAR(after.Left, expected.Left, 1) << Str(after) << ", before " << Str(before);
    EXPECT_NEAR(after.Top, expected.Top, 1) << Str(after) << ", before " << Str(before);
    EXPECT_NEAR(after.Right, expected.Right, 1) << Str(after) << ", before " << Str(before);
    EXPECT_NEAR(after.Bottom, expected.Bottom, 1) << Str(after) << ", before " << Str(before);
    // The keys go where the change was made: into the cell's editor after the dialog.
    if (Road == Cell && Gesture.Kind == Properties) focused = Table->GetInplaceEdit();
    ASSERT_NE(focused, nullptr);
    focused->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return focused->Focused(); }));
    {
      SCOPED_TRACE("Undo");
      Xdo("key ctrl+z");
      ASSERT_TRUE(WaitUntil([&] { return Settings(Box(Road)) == settingsBefore; })) << "nothing was undone";
      EXPECT_EQ(Str(PaintedBox()), Str(before));
    }
    {
      SCOPED_TRACE("Redo");
      Xdo("key ctrl+shift+z");
      ASSERT_TRUE(WaitUntil([&] { return Settings(Box(Road)) == settingsAfter; })) << "nothing was redone";
      EXPECT_EQ(Str(PaintedBox()), Str(after));
    }
  }
};

// Rows: road x gesture x {Undo, Redo}. The page shows the box as each step leaves it at once, with
// no other change laying the pages out again; a box of the header or the footer being edited takes
// a drag (the press does not go into the band's text); a box of a cell whose editor is open (the
// dialog's change, the undo of a drag) stands where it would with the editor closed, not off by the
// cell's padding.
TEST_F(BoxUndoX11, ThePageShowsTheBoxAsEachUndoAndRedoLeavesIt) {
  for (const TBoxRoad road : {MainText, Cell, Header, Footer})
    for (const TGesture& gesture : Gestures) {
      SCOPED_TRACE(std::string(BoxRoadNames[road]) + ", " + gesture.Name);
      Row(road, gesture);
      Form.reset();
    }
}

}  // namespace box_undo_x11_test
