// Hosted controls on zoomed pages: a check box item drawn at its page place through the engine's
// bridge, and a press and release over its picture toggling it (offscreen, through the control's
// window messages; and under an X server with real clicks, as test_pagelayout_x11); a right click
// opening the control's own menu, a double click, the pointer's place for a control holding the
// mouse, and a key typed into a hosted edit box.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/document/RVControlItem.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "support/PageLayoutInput.h"
#include "support/X11TestUtil.h"

namespace control_items_on_pages {

// A check box item after the first paragraph, the pages at 150 %; answers the box.
TCheckBox* AddCheckBoxAt150(TSViroZereEdit& SRV, int& ItemNo) {
  TCustomViroZereEdit* e = SRV.GetViroZereEdit();
  auto* box = new TCheckBox(nullptr);
  box->SetBounds(0, 0, 120, 20);
  box->SetCaption(u"Agree");
  e->AddNL(u"Before the box", 0, 0);
  e->AddItem(u"box", new TRVControlItemInfo(e->GetRVData(), box, rvvaBaseline));
  ItemNo = e->GetRVData()->ItemCount() - 1;
  for (int i = 0; i < 5; ++i) e->AddNL(page_layout_input::LineText(i), 0, 0);
  SRV.Format();
  SRV.GetViewProperty()->SetZoomPercent(150);
  SRV.ZoomChanged(true);
  SRV.UpdateScrollRanges();
  return box;
}

// The middle of the box's square on the control.
TPoint BoxPoint(TSViroZereEdit& SRV, int ItemNo) {
  const TRect r = SRV.GetControlItemClientRect(SRV.GetViroZereEdit()->GetRVData(), ItemNo);
  return TPoint(r.Left + r.Height() / 2, r.Top + r.Height() / 2);
}

using page_layout_input::PageLayoutOnPages;

TEST_F(PageLayoutOnPages, ACheckBoxOnAPageAt150PercentIsDrawnThereAndToggledByAClick) {
  int itemNo = -1;
  TCheckBox* box = AddCheckBoxAt150(*SRV, itemNo);
  const TRect r = SRV->GetControlItemClientRect(SRV->GetViroZereEdit()->GetRVData(), itemNo);
  ASSERT_FALSE(r.IsEmpty());
  // 150 %: the box's picture is half as large again as the box.
  EXPECT_NEAR(r.Width(), 180, 2);
  EXPECT_NEAR(r.Height(), 30, 2);
  const TPoint at = BoxPoint(*SRV, itemNo);
  SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y));
  SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(at.X, at.Y));
  EXPECT_TRUE(box->GetChecked());
  EXPECT_EQ(SRV->GetCurControl(), box);
  SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y));
  SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(at.X, at.Y));
  EXPECT_FALSE(box->GetChecked());
  // A click beside the box goes to the text, not to the box.
  SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y - 60));
  SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(at.X, at.Y - 60));
  EXPECT_FALSE(box->GetChecked());
  SRV->SetCurrentControl(nullptr);
}

TEST_F(PageLayoutOnPages, ADoubleClickOnACheckBoxReachesItInItsOwnCoordinatesAndMakesItCurrent) {
  int itemNo = -1;
  TCheckBox* box = AddCheckBoxAt150(*SRV, itemNo);
  std::vector<TPoint> got;
  box->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_LBUTTONDBLCLK) got.emplace_back(LoWord(m.LParam), HiWord(m.LParam));
    box->WndProc(m);
  };
  int seen = 0;
  SRV->OnMessageControl = [&](TObject*, TControl* c, TMessage& m) { seen += c == box && m.Msg == WM_LBUTTONDBLCLK; };
  const TPoint at = BoxPoint(*SRV, itemNo);  // 15 pixels into the picture at 150 %: 10 of the box
  SRV->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(at.X, at.Y));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0].X, 10, 1);
  EXPECT_NEAR(got[0].Y, 10, 1);
  EXPECT_GE(seen, 1);
  EXPECT_EQ(SRV->GetCurControl(), box);
  SRV->SetCurrentControl(nullptr);
}

// A press on a control item ends with the control: a double click's press does not go on to the
// editor either (which would put the caret at the control).
TEST_F(PageLayoutOnPages, APressOnAControlItemNeverReachesTheEditor) {
  int itemNo = -1;
  TCheckBox* box = AddCheckBoxAt150(*SRV, itemNo);
  TCustomViroZereEdit* e = SRV->GetViroZereEdit();
  const TPoint at = BoxPoint(*SRV, itemNo);
  for (const Cardinal msg : {Cardinal(WM_LBUTTONDOWN), Cardinal(WM_LBUTTONDBLCLK)}) {
    e->SetSelectionBounds(0, 1, 0, 1);
    SRV->Perform(msg, MK_LBUTTON, MakeLParam(at.X, at.Y));
    SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(at.X, at.Y));
    EXPECT_EQ(e->GetCurItemNo(), 0) << msg;
    EXPECT_EQ(e->GetOffsetInCurItem(), 1) << msg;
    EXPECT_FALSE(e->SelectionExists()) << msg;
  }
  EXPECT_EQ(SRV->GetCurControl(), box);
  SRV->SetCurrentControl(nullptr);
}

// The release that follows a press on a control item belongs to the control: after a double
// click's press too, it never reaches the editor as a release without its press.
TEST_F(PageLayoutOnPages, TheReleaseAfterADoubleClickOnAControlNeverReachesTheEditor) {
  int itemNo = -1;
  TCheckBox* box = AddCheckBoxAt150(*SRV, itemNo);
  int editorReleases = 0;
  SRV->OnRVMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int, int) { ++editorReleases; };
  const TPoint at = BoxPoint(*SRV, itemNo);
  SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y));
  SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(at.X, at.Y));
  SRV->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(at.X, at.Y));
  SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(at.X, at.Y));
  EXPECT_EQ(editorReleases, 0);
  EXPECT_EQ(SRV->GetCurControl(), box);
  // A click on the text afterwards is the editor's again, press and release.
  SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y - 60));
  SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(at.X, at.Y - 60));
  EXPECT_EQ(editorReleases, 1);
  SRV->SetCurrentControl(nullptr);
}

// A press on an edit box's picture gives the box the focus, so that typing goes into it, although
// the box's own window is kept hidden.
TEST_F(PageLayoutOnPages, APressOnAHostedEditGivesItTheFocus) {
  TCustomViroZereEdit* e = SRV->GetViroZereEdit();
  auto* edit = new TEdit(nullptr);
  edit->SetBounds(0, 0, 150, 22);
  e->AddNL(u"Name", 0, 0);
  e->AddItem(u"edit", new TRVControlItemInfo(e->GetRVData(), edit, rvvaBaseline));
  const int itemNo = e->GetRVData()->ItemCount() - 1;
  e->AddNL(u"After the box", 0, 0);
  SRV->Format();
  Host.HandleNeeded();
  ShowWindow(Host.GetHandle(), SW_SHOW);
  ProcessMessages(20);
  e->SetFocus();
  ProcessMessages(20);
  if (!e->Focused()) GTEST_SKIP() << "the window system gives no window the focus here";
  const TRect r = SRV->GetControlItemClientRect(e->GetRVData(), itemNo);
  ASSERT_FALSE(r.IsEmpty());
  const TPoint at(r.Left + 10, r.Top + r.Height() / 2);
  SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y));
  SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(at.X, at.Y));
  ProcessMessages(20);
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(SRV->GetCurControl(), edit);
  // Pressed again it keeps the focus and stays current: the editor does not take either between.
  int changes = 0, lost = 0;
  SRV->OnChangeCurrentControl = [&](TObject*, TControl*) { ++changes; };
  edit->OnExit = [&](TObject*) { ++lost; };
  SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y));
  SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(at.X, at.Y));
  ProcessMessages(20);
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(lost, 0);
  // A press on the text below gives the editor the focus back.
  SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, r.Bottom + 8));
  SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(at.X, r.Bottom + 8));
  ProcessMessages(20);
  EXPECT_TRUE(e->Focused());
  EXPECT_EQ(SRV->GetCurControl(), nullptr);
  SRV->OnChangeCurrentControl = nullptr;
  edit->OnExit = nullptr;
  SRV->SetCurrentControl(nullptr);
}

// The repaint request sent to the page-layout editor names the control by a value anyone could
// post: only a control the editor subclassed is repainted, any other value does nothing.
TEST_F(PageLayoutOnPages, ARepaintRequestRepaintsOnlyASubclassedControlsArea) {
  int itemNo = -1;
  TCheckBox* box = AddCheckBoxAt150(*SRV, itemNo);
  SRV->HandleNeeded();
  ProcessMessages(20);
  ASSERT_EQ(SRV->GetRepaintType(), srvrtNone);
  TCheckBox stray(nullptr);
  for (const LPARAM value : {LPARAM(0), LPARAM(12345), reinterpret_cast<LPARAM>(static_cast<TControl*>(&stray)),
                             reinterpret_cast<LPARAM>(static_cast<TControl*>(box)) + 1}) {
    SRV->Perform(SRV_CONTROLREPAINT, 0, value);
    EXPECT_EQ(SRV->GetRepaintType(), srvrtNone) << value;
  }
  SRV->Perform(SRV_CONTROLREPAINT, 0, reinterpret_cast<LPARAM>(static_cast<TControl*>(box)));
  ASSERT_EQ(SRV->GetRepaintType(), srvrtSRV);
  const TRect r = SRV->GetControlItemClientRect(SRV->GetViroZereEdit()->GetRVData(), itemNo);
  const TRect pending = SRV->GetRefreshRect();
  EXPECT_TRUE(pending.Left <= r.Left && pending.Top <= r.Top && pending.Right >= r.Right && pending.Bottom >= r.Bottom);
  ProcessMessages(20);
}

// Drawing a control's picture sends it paint messages: they are no change of the control and ask
// for no repaint of the page (which would draw the picture again, and so on).
TEST_F(PageLayoutOnPages, DrawingAHostedPanelsPictureAsksForNoFurtherRepaint) {
  TCustomViroZereEdit* e = SRV->GetViroZereEdit();
  auto* panel = new TPanel(nullptr);
  panel->SetBounds(0, 0, 120, 40);
  e->AddNL(u"Before the panel", 0, 0);
  e->AddItem(u"panel", new TRVControlItemInfo(e->GetRVData(), panel, rvvaBaseline));
  SRV->Format();
  SRV->HandleNeeded();
  SRV->RegisterCtrl(panel);
  SRV->SetCurrentControl(panel);
  ProcessMessages(20);
  int paints = 0;
  SRV->OnMessageControl = [&](TObject*, TControl*, TMessage& m) { paints += m.Msg == WM_PAINT; };
  SRV->InvalidateDeferred();  // the pages drawn again, the panel's picture with them
  for (int i = 0; i < 5; ++i) ProcessMessages(0);
  EXPECT_GT(paints, 0);
  EXPECT_EQ(SRV->GetRepaintType(), srvrtNone);
  SRV->SetCurrentControl(nullptr);
  SRV->UnregisterCtrl(panel);
}

// A control that holds the mouse gets moves and its release at the pointer's place on its picture,
// whatever the message said; without the hold the message's point stands.
TEST_F(PageLayoutOnPages, AControlHoldingTheMouseGetsThePointersPlaceOnItsPicture) {
  int itemNo = -1;
  TCheckBox* box = AddCheckBoxAt150(*SRV, itemNo);
  std::vector<TPoint> got;
  auto record = [&](TMessage& m) {
    if (m.Msg == WM_MOUSEMOVE || m.Msg == WM_LBUTTONUP) got.emplace_back(LoWord(m.LParam), HiWord(m.LParam));
    box->WndProc(m);
  };
  // The box was subclassed when its item came in; again over the recorder of what reaches the box.
  SRV->UnregisterCtrl(box);
  box->WindowProc = record;
  SRV->RegisterCtrl(box);
  const TRect r = SRV->GetControlItemClientRect(SRV->GetViroZereEdit()->GetRVData(), itemNo);
  ASSERT_FALSE(r.IsEmpty());
  // The pointer 30 and 15 pixels into the box's picture: 20 and 10 pixels of the box at 150 %.
  TPoint screen(r.Left + 30, r.Top + 15);
  ClientToScreen(SRV->GetHandle(), &screen);
  TPoint was;
  GetCursorPos(&was);
  ASSERT_TRUE(SetCursorPos(screen.X, screen.Y));
  box->SetControlStyle(box->GetControlStyle().Include(csCaptureMouse));
  box->Perform(WM_MOUSEMOVE, 0, MakeLParam(400, 300));
  box->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(20, 10));  // the press takes the mouse
  box->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(400, 300));
  box->Perform(WM_LBUTTONUP, 0, MakeLParam(400, 300));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], TPoint(400, 300));
  for (int i : {1, 2}) {
    EXPECT_NEAR(got[i].X, 20, 1) << i;
    EXPECT_NEAR(got[i].Y, 10, 1) << i;
  }
  EXPECT_FALSE(box->GetMouseCapture());  // the release ended the hold
  SRV->UnregisterCtrl(box);
  SetCursorPos(was.X, was.Y);
}

// A right click on a control with a menu of its own opens that menu once, at the pointer, instead
// of handing the control the release; not when the release leaves the text area, and a control
// without such a menu gets its release.
TEST_F(PageLayoutOnPages, ARightClickOnAControlWithAMenuOpensItInsteadOfTheRelease) {
  int itemNo = -1;
  TCheckBox* box = AddCheckBoxAt150(*SRV, itemNo);
  TPopupMenu menu(nullptr);
  menu.Add(u"Item");
  box->SetPopupMenu(&menu);
  std::vector<Cardinal> own;
  box->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_RBUTTONDOWN || m.Msg == WM_RBUTTONUP || m.Msg == WM_CONTEXTMENU) own.push_back(m.Msg);
    box->WndProc(m);
  };
  std::vector<TPoint> shown;
  TPopupMenu::ShowHook = [&](TPopupMenu& m, TPoint P) {
    EXPECT_EQ(m.GetPopupComponent(), box);
    shown.push_back(P);
    return -1;
  };
  TPoint pointer;
  ASSERT_TRUE(GetCursorPos(&pointer));
  const TPoint at = BoxPoint(*SRV, itemNo);
  // Left of the page's text: outside the text area.
  const TPoint outside(SRV->GetControlItemClientRect(SRV->GetViroZereEdit()->GetRVData(), itemNo).Left - 200, at.Y);
  struct Case {
    bool AutoPopup;
    TPoint Release;
    size_t Shown;
    std::vector<Cardinal> Own;
  };
  for (const Case& c : {Case{true, at, 1, {WM_RBUTTONDOWN}}, Case{true, outside, 0, {WM_RBUTTONDOWN}},
                        Case{false, at, 0, {WM_RBUTTONDOWN, WM_RBUTTONUP}}}) {
    menu.SetAutoPopup(c.AutoPopup);
    own.clear();
    shown.clear();
    SRV->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(at.X, at.Y));
    SRV->Perform(WM_RBUTTONUP, 0, MakeLParam(c.Release.X, c.Release.Y));
    EXPECT_EQ(shown.size(), c.Shown) << c.AutoPopup << " " << c.Release.X;
    if (!shown.empty()) {
      EXPECT_EQ(shown[0], pointer);
    }
    EXPECT_EQ(own, c.Own) << c.AutoPopup << " " << c.Release.X;
    EXPECT_FALSE(box->GetChecked());
  }
  TPopupMenu::ShowHook = nullptr;
  SRV->SetCurrentControl(nullptr);
}

// A key typed into an edit box on page 1 redraws the box's picture while the caret (just after the
// box) is in view; with the view scrolled to page 3 the key brings the caret back instead.
TEST_F(PageLayoutOnPages, AKeyTypedIntoAHostedEditRepaintsItsPictureOrScrollsBackToTheCaret) {
  TCustomViroZereEdit* e = SRV->GetViroZereEdit();
  e->Clear();
  auto* edit = new TEdit(nullptr);
  edit->SetBounds(0, 0, 150, 22);
  e->AddNL(u"Name", 0, 0);
  e->AddItem(u"edit", new TRVControlItemInfo(e->GetRVData(), edit, rvvaBaseline));
  const int itemNo = e->GetRVData()->ItemCount() - 1;
  for (int i = 0; i < 150; ++i) e->AddNL(page_layout_input::LineText(i), 0, 0);
  SRV->Format();
  ASSERT_GE(SRV->GetPageCount(), 3);
  e->SetVSmallStep(10);
  SRV->UpdateScrollRanges();
  SRV->RegisterCtrl(edit);
  SRV->HandleNeeded();  // repaints are carried out from the window's queue
  e->SetSelectionBounds(itemNo, 1, itemNo, 1);
  ShowPage(1);
  ProcessMessages(20);  // nothing waits to be repainted
  ASSERT_TRUE(SRV->CalculateCaretPos());
  ASSERT_EQ(SRV->GetRepaintType(), srvrtNone);
  const TRect box = SRV->GetControlItemClientRect(e->GetRVData(), itemNo);
  const int top = SRV->GetVScrollPos();
  edit->Perform(WM_KEYDOWN, 'A', 0);
  edit->Perform(WM_CHAR, 'a', 0);
  EXPECT_EQ(edit->GetText(), u"a");
  EXPECT_EQ(SRV->GetVScrollPos(), top);
  ASSERT_EQ(SRV->GetRepaintType(), srvrtSRV);
  const TRect pending = SRV->GetRefreshRect();
  EXPECT_TRUE(pending.Left <= box.Left && pending.Top <= box.Top && pending.Right >= box.Right &&
              pending.Bottom >= box.Bottom);
  ProcessMessages(20);
  ShowPage(3);
  ASSERT_FALSE(SRV->IsCaretVisibleOnPage(SRV->GetCurrentPage(), false, true));
  const int onPage3 = SRV->GetVScrollPos();
  edit->Perform(WM_KEYDOWN, 'B', 0);
  EXPECT_LT(SRV->GetVScrollPos(), onPage3);
  EXPECT_EQ(SRV->GetCurrentPage(), 1);
  EXPECT_TRUE(SRV->IsCaretVisibleOnPage(SRV->GetCurrentPage(), false, true));
  SRV->UnregisterCtrl(edit);
}

struct ControlItemsX11 : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form
  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_pagelayout_x11)";
    ASSERT_TRUE(x11_test_util::RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(20, 20, 900, 700);
    SRV = new TSViroZereEdit(Form.get());
    SRV->SetParent(Form.get());
    SRV->GetViewProperty()->SetMaxPageColCount(1);
    SRV->GetViewProperty()->SetZoomMode(rvzmCustom);
    SRV->SetBounds(0, 0, Form->GetClientWidth(), Form->GetClientHeight());
    ASSERT_TRUE(x11_test_util::ShowInFront(*Form));
    ProcessMessages(100);
    ASSERT_TRUE(page_layout_input::WaitForAllPages(*SRV)) << "the pages were never all made";
  }
  void TearDown() override {
    if (Form && Form->HandleAllocated()) ShowWindow(Form->GetHandle(), SW_HIDE);
  }
};

TEST_F(ControlItemsX11, ARealClickOnACheckBoxOnAPageAt150PercentTogglesIt) {
  int itemNo = -1;
  TCheckBox* box = AddCheckBoxAt150(*SRV, itemNo);
  ProcessMessages(100);
  TPoint at = BoxPoint(*SRV, itemNo);
  ClientToScreen(SRV->GetHandle(), &at);
  ASSERT_TRUE(x11_test_util::RunCommand("xdotool mousemove " + std::to_string(at.X) + " " + std::to_string(at.Y) +
                                        " click 1"));
  EXPECT_TRUE(x11_test_util::WaitUntil([&] { return box->GetChecked(); }));
  SRV->SetCurrentControl(nullptr);
}

TEST_F(ControlItemsX11, ARealRightClickOnACheckBoxWithAMenuOpensItOnce) {
  int itemNo = -1;
  TCheckBox* box = AddCheckBoxAt150(*SRV, itemNo);
  TPopupMenu menu(nullptr);
  menu.Add(u"Item");
  box->SetPopupMenu(&menu);
  int shown = 0;
  TPoint shownAt;
  TPopupMenu::ShowHook = [&](TPopupMenu& m, TPoint P) {
    EXPECT_EQ(m.GetPopupComponent(), box);
    shownAt = P;
    ++shown;
    return -1;
  };
  ProcessMessages(100);
  TPoint at = BoxPoint(*SRV, itemNo);
  ClientToScreen(SRV->GetHandle(), &at);
  ASSERT_TRUE(
      x11_test_util::RunCommand("xdotool mousemove " + std::to_string(at.X) + " " + std::to_string(at.Y) + " click 3"));
  EXPECT_TRUE(x11_test_util::WaitUntil([&] { return shown > 0; }));
  ProcessMessages(200);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(shownAt, at);  // under the pointer
  EXPECT_FALSE(box->GetChecked());
  TPopupMenu::ShowHook = nullptr;
  SRV->SetCurrentControl(nullptr);
}

}  // namespace control_items_on_pages
