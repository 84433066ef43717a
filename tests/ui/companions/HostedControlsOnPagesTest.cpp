// Controls that live on pages: the hosting values pass down to hosted children (offsets moved by
// the child's place, the screen offset through the scale), the border widths are limited, the
// editor's scale message marks a control hosted, the pointer's enter and leave reach the child
// under it before the mouse message, and the editor writes the hosting values when it draws a
// control of its document.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/RVControlItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/viewer/RVViroZere.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "support/PageLayoutInput.h"
#include "ui/companions/SRVControl.h"

namespace hosted_controls_on_pages_test {

LPARAM Where(int X, int Y) {
  return static_cast<LPARAM>((static_cast<std::uint16_t>(Y) << 16) | static_cast<std::uint16_t>(X));
}

// Records what reaches it, by name.
class TLoggingControl : public TSRVWinControl {
 public:
  TLoggingControl(TComponent* Owner, std::string AName, std::vector<std::string>* ALog)
      : TSRVWinControl(Owner), Name(std::move(AName)), Log(ALog) {}
  std::string Name;
  std::vector<std::string>* Log;
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == SRVM_MOUSEENTER) Log->push_back(Name + " enter");
    if (Message.Msg == SRVM_MOUSELEAVE) Log->push_back(Name + " leave");
    if (Message.Msg == WM_MOUSEMOVE) Log->push_back(Name + " move");
    TSRVWinControl::Dispatch(Message);
  }
};

TEST(HostedControls, HostingValuesPassDownToHostedChildrenOnly) {
  TSRVWinControl container(nullptr);
  container.SetBounds(0, 0, 200, 100);
  auto* child = new TSRVWinControl(nullptr);
  child->SetParent(&container);
  child->SetBounds(10, 20, 50, 30);
  auto* plain = new TCustomControl(nullptr);
  plain->SetParent(&container);
  plain->SetBounds(10, 20, 50, 30);
  container.SetScaleX(2.0f);
  container.SetScreenOffX(100);
  container.SetCanvasOffY(7);
  EXPECT_EQ(child->GetScreenOffX(), 120);
  EXPECT_EQ(child->GetCanvasOffY(), 27);
  EXPECT_EQ(child->GetScaleX(), 2.0f);
  // The border widths stay within 0 .. 3; the colour is not touched.
  const TColor colour = container.GetEnabledBorderColor();
  container.SetEnabledBorderWidth(7);
  EXPECT_EQ(container.GetEnabledBorderWidth(), 3);
  container.SetEnabledBorderWidth(-2);
  EXPECT_EQ(container.GetEnabledBorderWidth(), 0);
  EXPECT_EQ(container.GetEnabledBorderColor(), colour);
  // The editor's scale message: ten-thousandths, and the control counts as hosted from then on.
  TSRVWinControl other(nullptr);
  other.Perform(SRVM_SCALE, 15000, 5000);
  EXPECT_FLOAT_EQ(other.GetScaleX(), 1.5f);
  EXPECT_FLOAT_EQ(other.GetScaleY(), 0.5f);
  EXPECT_TRUE(other.GetParentSRV());
  // Caret questions without a focused hosted child.
  EXPECT_EQ(container.GetCaretPos(), TPoint(-1, -1));
  EXPECT_EQ(container.GetCaretHeight(), -1);
}

TEST(HostedControls, ThePointerLeavesOneChildAndEntersTheNextBeforeItsMove) {
  std::vector<std::string> log;
  TSRVWinControl container(nullptr);
  container.SetBounds(0, 0, 200, 100);
  auto* a = new TLoggingControl(nullptr, "A", &log);
  a->SetParent(&container);
  a->SetBounds(0, 0, 50, 50);
  auto* b = new TLoggingControl(nullptr, "B", &log);
  b->SetParent(&container);
  b->SetBounds(100, 0, 50, 50);
  container.Perform(WM_MOUSEMOVE, 0, Where(10, 10));
  container.Perform(WM_MOUSEMOVE, 0, Where(110, 10));
  const std::vector<std::string> want = {"A enter", "A move", "A leave", "B enter", "B move"};
  EXPECT_EQ(log, want);
  EXPECT_TRUE(b->GetMouseIn());
  EXPECT_FALSE(a->GetMouseIn());
}

struct EditorHost : page_layout_input::PageLayoutOnPages {};

TEST_F(EditorHost, TheEditorWritesWhereItDrawsAControlOfItsDocument) {
  auto* hosted = new TSRVWinControl(nullptr);
  hosted->SetBounds(0, 0, 80, 40);
  TCustomViroZereEdit* e = SRV->GetViroZereEdit();
  e->Clear();
  e->AddNL(u"Before the control", 0, 0);
  e->AddItem(u"hosted", new TRVControlItemInfo(e->GetRVData(), hosted, rvvaBaseline));
  const int itemNo = e->GetRVData()->ItemCount() - 1;
  SRV->Format();
  SRV->GetViewProperty()->SetZoomPercent(200);
  SRV->ZoomChanged(/*Changed=*/true);
  SRV->UpdateScrollRanges();
  SRV->HandleNeeded();
  SRV->InvalidateDeferred();
  SRV->ProcessRepaint();
  EXPECT_TRUE(hosted->GetParentSRV());
  EXPECT_NEAR(hosted->GetScaleX(), 2.0f, 0.05f);
  EXPECT_NEAR(hosted->GetSRVWidth(), 160, 4);
  const TRect r = SRV->GetControlItemClientRect(e->GetRVData(), itemNo);
  EXPECT_NEAR(hosted->GetScreenOffX(), r.Left, 3);
  EXPECT_NEAR(hosted->GetScreenOffY(), r.Top, 3);
  // The pointer over the control's picture and away again: the editor's own notices.
  SRV->ControlItemMouseMove(e->GetRVData(), itemNo, {}, TPoint(0, 0));
  EXPECT_TRUE(hosted->GetMouseIn());
  SRV->LeaveControl(false);
  EXPECT_FALSE(hosted->GetMouseIn());
  // Now hosted, a repaint request goes to the editor's window as a posted message.
  hosted->Invalidate();
  EXPECT_TRUE(RemovePostedMessages(SRV->GetHandle(), SRVM_REDRAW, SRVM_REDRAW));
}

}  // namespace hosted_controls_on_pages_test
