// Ctrl+click on a hyperlink of the page-layout editor, with the pointer's events as the window
// system delivers them: a press on the view first moves the keyboard focus to the view (which
// hands it back to its inner editor) and only then reaches the editor. Ctrl, held since before
// the press, must still make the link answer the click. The X11 case does the same with the X
// server's own keys and pointer (xdotool) under CTest's test_pagelayout_x11.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PageViewOnForm.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/layout/DrawLines.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"
#include "support/PageLayoutInput.h"
#include "support/X11TestUtil.h"

namespace {

// A first paragraph with a link to "#below" in its middle.
int FillWithLink(TSViroZereEdit& SRV) {
  TRVStyle* sheet = SRV.GetInternalRVStyle();
  while (sheet->TextStyles()->Count() < 2) sheet->TextStyles()->Add();
  const int link = sheet->TextStyles()->Count();
  sheet->TextStyles()->Add()->Jump = true;
  TCustomRVData* d = SRV.GetViroZereEdit()->GetRVData();
  d->AddNL(u"Go to the ", 0, 0);
  const int item = d->ItemCount();
  d->AddNL(u"place below", link, -1, u"#below");
  d->AddNL(u" now.", 0, -1);
  d->AddNL(u"The end of the first paragraph.", 0, 0);
  return item;
}

// The middle of an item's first piece on the view.
TPoint ItemOnView(TSViroZereEdit& SRV, int ItemNo) {
  TCustomViroZereEdit* e = SRV.GetViroZereEdit();
  auto* d = static_cast<TCustomRVFormattedData*>(e->GetRVData());
  const TRVDrawLineInfo* di = (*d->DrawItems)[d->Item2FirstDrawItem(ItemNo)];
  int page = 0;
  return SRV.ConvertRVToSRVOnPage(e->DocumentToClient(TPoint(di->Left + di->Width / 2, di->Top + di->Height / 2)), e,
                                  /*PageGiven=*/false, page);
}

// The item a jump number names in the main document (-1: another document or none).
int JumpItem(TCustomViroZereEdit* Editor, int Id) {
  TCustomRVFormattedData* data = nullptr;
  int item = -1;
  Editor->GetJumpPointLocation(Id, data, item);
  return data == Editor->GetRVData() ? item : -1;
}

struct LinksOnPages : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form
  TCustomViroZereEdit* Editor = nullptr;
  std::vector<int> Jumps;
  int LinkItem = -1;

  void SetUp() override {
    SRV = MakePageViewForm(Form, 100);
    Editor = SRV->GetViroZereEdit();
    LinkItem = FillWithLink(*SRV);
    SRV->OnJump = [this](TObject*, int id) { Jumps.push_back(id); };
    ShowPageViewForm(*Form, *SRV);
  }
  void TearDown() override {
    const BYTE none[256] = {};
    SetKeyboardState(none);
    Form.reset();
  }

  TPoint OnView(int ItemNo) { return ItemOnView(*SRV, ItemNo); }
  void Click(TPoint P) {
    SendPointerEvent(SRV->GetHandle(), TPointerEvent::Move, P);
    SendPointerEvent(SRV->GetHandle(), TPointerEvent::Press, P);
    SendPointerEvent(SRV->GetHandle(), TPointerEvent::Release, P);
    ProcessMessages(0);
  }
  void Ctrl(bool Down) {
    BYTE state[256] = {};
    if (Down) state[VK_CONTROL] = 0x80;
    SetKeyboardState(state);
    Editor->Perform(Down ? WM_KEYDOWN : WM_KEYUP, VK_CONTROL, 0);
  }
  int JumpItem(int Id) { return ::JumpItem(Editor, Id); }
};

// Ctrl pressed in the editor (the focus already there from an earlier click), then a click on the
// link: the view's press takes the focus and gives it back before the editor sees the press.
TEST_F(LinksOnPages, CtrlClickOnALinkFollowsItThoughThePressMovesTheFocus) {
  Click(OnView(LinkItem + 2));
  ASSERT_TRUE(Editor->Focused()) << "the click did not give the inner editor the focus";
  Jumps.clear();
  Ctrl(/*Down=*/true);
  Click(OnView(LinkItem));
  Ctrl(/*Down=*/false);
  ASSERT_EQ(Jumps.size(), 1u) << "the Ctrl+click did not follow the link";
  EXPECT_EQ(JumpItem(Jumps[0]), LinkItem);
  // Without Ctrl a click on the link only places the caret there.
  Click(OnView(LinkItem));
  EXPECT_EQ(Jumps.size(), 1u);
  EXPECT_EQ(Editor->GetEditRVData()->GetCurItemNo(), LinkItem);
}

// The focus coming to the editor while Ctrl is held (from another control) makes the links answer
// as Ctrl pressed in the editor does; Ctrl let go ends it.
TEST_F(LinksOnPages, TheFocusComingWithCtrlHeldMakesTheLinksAnswer) {
  Click(OnView(LinkItem + 2));
  TCustomRVData* root = Editor->GetRVData()->GetAbsoluteRootData();
  Editor->Perform(WM_KILLFOCUS, 0, 0);
  BYTE state[256] = {};
  state[VK_CONTROL] = 0x80;
  SetKeyboardState(state);
  Editor->Perform(WM_SETFOCUS, 0, 0);
  EXPECT_TRUE(root->GetFlags().Contains(rvflUseJumps));
  Ctrl(/*Down=*/false);
  EXPECT_FALSE(root->GetFlags().Contains(rvflUseJumps));
  // Without Ctrl the focus leaves the links as text.
  Editor->Perform(WM_KILLFOCUS, 0, 0);
  Editor->Perform(WM_SETFOCUS, 0, 0);
  EXPECT_FALSE(root->GetFlags().Contains(rvflUseJumps));
}

// The pointer over the link shows the link's cursor on the view while Ctrl is held, the text
// cursor without it.
TEST_F(LinksOnPages, ThePointerOverALinkShowsTheLinksCursorWhileCtrlIsHeld) {
  Click(OnView(LinkItem + 2));
  const TPoint p = OnView(LinkItem);
  const int text = Editor->GetCursor();
  const int hand =
      SRV->GetInternalRVStyle()->TextStyles()->Items(Editor->GetRVData()->GetItemStyle(LinkItem))->JumpCursor;
  ASSERT_NE(text, hand);
  SendPointerEvent(SRV->GetHandle(), TPointerEvent::Move, p);
  EXPECT_EQ(SRV->GetCursor(), text);
  // Ctrl pressed with the pointer resting on the link shows the link's cursor at once.
  Ctrl(/*Down=*/true);
  EXPECT_EQ(SRV->GetCursor(), hand);
  SendPointerEvent(SRV->GetHandle(), TPointerEvent::Move, TPoint(p.X + 1, p.Y));
  EXPECT_EQ(SRV->GetCursor(), hand);
  // Let go, the text cursor comes back at once.
  Ctrl(/*Down=*/false);
  EXPECT_EQ(SRV->GetCursor(), text);
  SendPointerEvent(SRV->GetHandle(), TPointerEvent::Move, TPoint(p.X + 2, p.Y));
  EXPECT_EQ(SRV->GetCursor(), text);
}

struct LinksOnPagesX11 : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form
  std::vector<int> Jumps;
  int LinkItem = -1;

  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_pagelayout_x11)";
    ASSERT_TRUE(x11_test_util::RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    RegisterPageLayout();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(20, 20, 900, 700);
    SRV = new TSViroZereEdit(Form.get());
    PlacePageViewOnForm(*Form, *SRV, 100);
    SRV->HandleNeeded();
    LinkItem = FillWithLink(*SRV);
    SRV->OnJump = [this](TObject*, int id) { Jumps.push_back(id); };
    SRV->Format();
    ASSERT_TRUE(x11_test_util::ShowInFront(*Form));
    ProcessMessages(100);
    ASSERT_TRUE(page_layout_input::WaitForAllPages(*SRV)) << "the pages were never all made";
  }
  void TearDown() override {
    if (Form && Form->HandleAllocated()) ShowWindow(Form->GetHandle(), SW_HIDE);
  }
  std::string Screen(TPoint P) const { return x11_test_util::ScreenPointArgs(SRV->GetHandle(), P); }
  void Xdo(const std::string& Args) { ASSERT_TRUE(x11_test_util::Xdotool(Args)) << Args; }
};

// Ctrl held from the X server's keyboard and the link clicked with its pointer, once with the
// focus already in the document and once with the press bringing it there.
TEST_F(LinksOnPagesX11, CtrlClickOnALinkFollowsIt) {
  TCustomViroZereEdit* e = SRV->GetViroZereEdit();
  const TPoint link = ItemOnView(*SRV, LinkItem), other = ItemOnView(*SRV, LinkItem + 2);
  Xdo("mousemove " + Screen(other) + " click 1");
  ASSERT_TRUE(x11_test_util::WaitUntil([&] { return e->Focused(); }));
  Xdo("mousemove " + Screen(link));
  Xdo("keydown ctrl");
  Xdo("mousemove " + Screen(TPoint(link.X + 2, link.Y)));
  Xdo("click 1");
  Xdo("keyup ctrl");
  ASSERT_TRUE(x11_test_util::WaitUntil([&] { return !Jumps.empty(); })) << "the Ctrl+click did not follow the link";
  EXPECT_EQ(JumpItem(e, Jumps[0]), LinkItem);
  // A plain click places the caret on the link and follows nothing.
  Xdo("click 1");
  ProcessMessages(100);
  EXPECT_EQ(Jumps.size(), 1u);
  EXPECT_EQ(e->GetEditRVData()->GetCurItemNo(), LinkItem);
}

}  // namespace
