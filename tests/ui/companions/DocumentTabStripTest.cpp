// The document tab strip: the layout (scroll buttons when the tabs do not fit), selecting, the
// move rule of a dragged tab (towards the end one neighbour per move, towards the start past
// several), closing with the selection that follows, the wheel, the scroll buttons' timer, the
// close button's rectangle and a timer that cannot be set.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pagelayout/SclRView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "ui/companions/SRVTabSet.h"

namespace document_tab_strip_test {

LPARAM Pt(int X, int Y) {
  return static_cast<LPARAM>((static_cast<std::uint16_t>(Y) << 16) | static_cast<std::uint16_t>(X));
}

struct Strip : ::testing::Test {
  std::unique_ptr<TSRVTabSet> S = std::make_unique<TSRVTabSet>(nullptr);
  std::vector<std::pair<int, int>> Moves;
  int Changes = 0;
  std::vector<UnicodeString> Names() { return S->Tabs()->Texts(); }
  void SetUp() override {
    S->SetBounds(0, 0, 500, 24);
    S->OnTabMove = [this](TSRVTabSet*, int n, int o) { Moves.emplace_back(n, o); };
    S->OnChange = [this](TObject*) { ++Changes; };
  }
  // n tabs named A, B, C...; with AutoTabWidth off they share the strip equally.
  void Fill(int n, bool Equal = true) {
    S->SetAutoTabWidth(!Equal);
    for (int i = 0; i < n; ++i) S->Tabs()->AddTab()->SetText(UnicodeString(1, static_cast<char16_t>(u'A' + i)));
    S->UpdateLayout();
  }
  void Press(int X, int Y) { S->Perform(WM_LBUTTONDOWN, MK_LBUTTON, Pt(X, Y)); }
  void Move(int X, int Y) { S->Perform(WM_MOUSEMOVE, MK_LBUTTON, Pt(X, Y)); }
  void Release(int X, int Y) { S->Perform(WM_LBUTTONUP, 0, Pt(X, Y)); }
  void Click(int X, int Y) {
    Press(X, Y);
    Release(X, Y);
  }
};

std::vector<UnicodeString> Order(std::initializer_list<const char16_t*> l) {
  std::vector<UnicodeString> r;
  for (const char16_t* s : l) r.emplace_back(s);
  return r;
}

TEST_F(Strip, NewTabsAreNamedByCountAndSelectingScrollsIntoView) {
  TSRVTabItem* first = S->Tabs()->AddTab();
  EXPECT_EQ(first->GetText(), u"TabItem1");
  EXPECT_EQ(S->Tabs()->AddTab()->GetText(), u"TabItem2");
  S->Tabs()->Clear();
  EXPECT_EQ(S->FirstTabIndex(), -1);
  EXPECT_EQ(S->LastTabIndex(), -1);
  S->ScrollToTab(3);  // nothing to scroll
  S->SetMinTabSize(120);
  Fill(10, false);
  S->SetTabIndex(9);
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(S->IsTabVisible(9, true));
  EXPECT_LT(S->GetScrollOffs(), 0);
  S->SetTabIndex(9);  // the same value: no OnChange
  EXPECT_EQ(Changes, 1);
  S->SetTabIndex(-1);
  EXPECT_EQ(S->GetScrollOffs(), 0);
}

TEST_F(Strip, ScrollButtonsAppearWhenTheTabsDoNotFit) {
  S->SetBounds(0, 0, 300, 24);
  S->SetMinTabSize(70);
  Fill(5);
  EXPECT_FALSE(S->GetScrollerRect().IsEmpty());  // 300 < 70 x 5
  S->Tabs()->Delete(4);
  S->UpdateLayout();
  EXPECT_TRUE(S->GetScrollerRect().IsEmpty());
}

// The move rule: the collection already holds the new order when OnTabMove comes.
TEST_F(Strip, ADraggedTabReordersAsItPassesItsNeighbours) {
  struct Case {
    const char* Name;
    int PressX;
    std::vector<int> MoveXs;
    std::vector<UnicodeString> Order;
    std::vector<std::pair<int, int>> Events;
  };
  const Case cases[] = {
      {"towards the end, one neighbour per move: tab 0 over tab 2",
       10,
       {160, 260, 255},
       Order({u"B", u"C", u"A", u"D", u"E"}),
       {{1, 0}, {2, 1}}},
      {"neighbours exchange", 110, {160}, Order({u"A", u"C", u"B", u"D", u"E"}), {{2, 1}}},
      {"towards the start, past several at once", 420, {20}, Order({u"E", u"A", u"B", u"C", u"D"}), {{0, 4}}},
      {"a short move passes nobody", 10, {30}, Order({u"A", u"B", u"C", u"D", u"E"}), {}},
  };
  for (const Case& c : cases) {
    S->Tabs()->Clear();
    Moves.clear();
    Fill(5);  // five tabs of 100
    Press(c.PressX, 10);
    for (int x : c.MoveXs) Move(x, 10);
    Release(c.MoveXs.back(), 10);
    EXPECT_EQ(Names(), c.Order) << c.Name;
    EXPECT_EQ(Moves, c.Events) << c.Name;
    // The selection followed the dragged tab.
    EXPECT_EQ(S->Tabs()->GetTab(S->GetTabIndex())->GetText(),
              UnicodeString(1, static_cast<char16_t>(u'A' + c.PressX / 100)))
        << c.Name;
  }
}

TEST_F(Strip, ClosingATabSelectsAsTheMainWindowExpects) {
  Fill(4);
  S->SetTabIndex(3);
  const TRect close = S->GetCloseAtTabIndex(3);
  ASSERT_FALSE(close.IsEmpty());
  // The selected last tab: the new last one is selected.
  Changes = 0;
  Click(close.Left + 2, close.Top + 2);
  EXPECT_EQ(Names(), Order({u"A", u"B", u"C"}));
  EXPECT_EQ(S->GetTabIndex(), 2);
  EXPECT_EQ(Changes, 1);
  // The selected middle tab: the index stays, and OnChange says the document changed.
  S->SetTabIndex(1);
  Changes = 0;
  TRect c1 = S->GetCloseAtTabIndex(1);
  Click(c1.Left + 2, c1.Top + 2);
  EXPECT_EQ(Names(), Order({u"A", u"C"}));
  EXPECT_EQ(S->GetTabIndex(), 1);
  EXPECT_EQ(Changes, 1);
  // A tab before the selected one: the index shifts down.
  TRect c0 = S->GetCloseAtTabIndex(0);
  Click(c0.Left + 2, c0.Top + 2);
  EXPECT_EQ(Names(), Order({u"C"}));
  EXPECT_EQ(S->GetTabIndex(), 0);
  // A handler that refuses leaves everything.
  S->Tabs()->AddTab()->SetText(u"D");
  S->OnCloseTab = [](TSRVTabSet*, int, bool& CanClose) { CanClose = false; };
  S->UpdateLayout();
  TRect cd = S->GetCloseAtTabIndex(1);
  Click(cd.Left + 2, cd.Top + 2);
  EXPECT_EQ(Names(), Order({u"C", u"D"}));
}

TEST_F(Strip, TheLastTabIsNeverClosedWhenTheStripForbidsIt) {
  S->CloseButton()->AllowCloseLastTab = false;
  Fill(1);
  S->SetTabIndex(0);
  const TRect c = S->GetCloseAtTabIndex(0);
  Click(c.Left + 2, c.Top + 2);
  EXPECT_EQ(S->Tabs()->Count(), 1);
  // A release over the close button after a press elsewhere closes nothing either.
  S->CloseButton()->AllowCloseLastTab = true;
  Press(50, 12);
  Release(c.Left + 2, c.Top + 2);
  EXPECT_EQ(S->Tabs()->Count(), 1);
}

TEST_F(Strip, CloseButtonsAreCentredOrLeftOutWhenTheyDoNotFit) {
  Fill(2);
  S->CloseButton()->Width = 20;
  S->CloseButton()->IndentX = 240;  // would stick out of the tab: centred instead
  const TRect c = S->GetCloseAtTabIndex(0);
  const TRect t = S->GetTabRect(0);
  EXPECT_EQ(c.Left, (t.Left + t.Right - 20) / 2);
  S->CloseButton()->Width = 300;  // wider than the tab: none
  EXPECT_TRUE(S->GetCloseAtTabIndex(0).IsEmpty());
  EXPECT_TRUE(S->GetCloseAtTabIndex(7).IsEmpty());
}

TEST_F(Strip, TheWheelAndTheScrollButtonsScrollWithoutChangingTheSelection) {
  S->SetMinTabSize(120);
  Fill(10, false);
  S->SetTabIndex(0);
  const int selected = S->GetTabIndex();
  const int last = S->LastTabIndex();
  S->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint16_t>(-120)) << 16, Pt(10, 10));
  EXPECT_EQ(S->LastTabIndex(), last + 1);
  S->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, Pt(10, 10));
  EXPECT_EQ(S->FirstTabIndex(), 0);
  EXPECT_EQ(S->GetTabIndex(), selected);
  // The increment button: a press scrolls nothing at once, every tick one tab further.
  SRVSetTimerHook = [](HWND, std::uintptr_t Id, UINT) -> std::uintptr_t { return Id; };
  const TRect r = S->GetScrollerRect();
  ASSERT_TRUE(S->GetIsScrollShow());
  Press(r.Right - 3, 10);
  EXPECT_EQ(S->FirstTabIndex(), 0);
  S->Perform(WM_TIMER, TSRVTabSet::MouseTimer, 0);
  S->Perform(WM_TIMER, TSRVTabSet::MouseTimer, 0);
  EXPECT_EQ(S->LastTabIndex(), last + 2);
  Release(r.Right - 3, 10);
  EXPECT_EQ(S->GetTabIndex(), selected);
  SRVSetTimerHook = nullptr;
}

TEST_F(Strip, APressWhoseTimerCannotBeSetRaisesTheOutOfResourcesError) {
  Fill(3);
  SRVSetTimerHook = [](HWND, std::uintptr_t, UINT) -> std::uintptr_t { return 0; };
  EXPECT_THROW(Press(150, 10), EOutOfResources);
  SRVSetTimerHook = nullptr;
  Release(150, 10);
}

}  // namespace document_tab_strip_test
