// The skin manager's lookups and the skinned scroll bar: position clamping, geometry, the press
// that steps at once and repeats on timer 2 (first after 15 periods), keys on timer 3, the blink
// of the focus on timer 1, a timer that cannot be set, the empty range with a page size, and the
// redraw request of a bar hosted on a page.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pagelayout/SclRView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "ui/companions/SRVSBar.h"
#include "ui/companions/SRVSkinManager.h"
#include "ui/companions/SRVSkins.h"

namespace skinned_scroll_bar_test {

LPARAM At(int X, int Y) {
  return static_cast<LPARAM>((static_cast<std::uint16_t>(Y) << 16) | static_cast<std::uint16_t>(X));
}

// Timers set through the bar are recorded instead of armed, so that tests tick them by hand.
struct TimerLog {
  struct Entry {
    std::uintptr_t Id;
    UINT Period;
  };
  std::vector<Entry> Set;
  bool Refuse = false;
  TimerLog() {
    SRVSetTimerHook = [this](HWND, std::uintptr_t Id, UINT Period) -> std::uintptr_t {
      if (Refuse) return 0;
      Set.push_back({Id, Period});
      return Id;
    };
  }
  ~TimerLog() { SRVSetTimerHook = nullptr; }
};

struct Bar : ::testing::Test {
  std::unique_ptr<TSRVScrollBar> B = std::make_unique<TSRVScrollBar>(nullptr);
  TimerLog Timers;
  void SetUp() override {
    B->SetKind(sbHorizontal);
    B->SetBounds(0, 0, 200, 16);
    B->SetMin(0);
    B->SetMax(100);
    B->SetSmallChange(1);
    B->SetLargeChange(10);
  }
  void Press(int X, int Y) { B->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(X, Y)); }
  void Release(int X, int Y) { B->Perform(WM_LBUTTONUP, 0, At(X, Y)); }
  void Tick(std::uintptr_t Id) { B->Perform(WM_TIMER, Id, 0); }
};

TEST(SkinManager, NamesLookupsAndFallbacks) {
  TSRVSkinManager m(nullptr);
  EXPECT_EQ(m.CurrentSkin(), nullptr);
  EXPECT_FALSE(IsSkinMode(&m));
  EXPECT_FALSE(IsSkinMode(nullptr));
  TSRVSkin* first = m.AddSkin(u"");
  TSRVSkin* second = m.AddSkin(u"");
  EXPECT_EQ(first->GetName(), u"Skin 0");
  EXPECT_EQ(second->GetName(), u"Skin 1");
  EXPECT_EQ(first->AddElement(u"")->GetName(), u"Skin Item 0");
  EXPECT_EQ(static_cast<TSRVTabSetSkinScheme*>(first->HorizontalTabSetSchemes()->Add())->GetName(), u"TabSet Scheme 0");
  first->AddFont(u"");
  first->HorizontalScrollBarSchemes()->Add();
  first->VerticalScrollBarSchemes()->Add();
  first->VerticalScrollBarSchemes()->Add();
  m.SetSkinIndex(0);
  ASSERT_EQ(m.CurrentSkin(), first);
  EXPECT_NE(m.GetFont(5, 0), nullptr);
  EXPECT_EQ(m.GetFont(5, 3), nullptr);
  // No fallback for scroll-bar schemes, and the kinds are separate lists.
  EXPECT_EQ(m.GetScrollVar(1, true), nullptr);
  EXPECT_NE(m.GetScrollVar(1, false), nullptr);
  EXPECT_EQ(m.GetTab(4, true, 0), m.GetTab(0, true, -1));
  // An index outside the list is accepted and means no skin.
  m.SetSkinIndex(7);
  EXPECT_EQ(m.GetSkinIndex(), 7);
  EXPECT_EQ(m.CurrentSkin(), nullptr);
  EXPECT_EQ(m.GetSkinElement(0, 0), nullptr);
}

TEST(SkinManager, ElementsFallBackFromEmptyPicturesToNormalAndToTheirColour) {
  TSRVSkinManager m(nullptr);
  TSRVSkinElement* e = m.AddSkin(u"")->AddElement(u"");
  TBitmap canvasBmp;
  canvasBmp.SetPixelFormat(pf24bit);
  canvasBmp.SetSize(8, 8);
  TCanvas* c = canvasBmp.GetCanvas();
  // No pictures: the default white.
  EXPECT_TRUE(DrawSkinElement(c, TRect(0, 0, 8, 8), e, false, false, false, true));
  EXPECT_EQ(ColorToRGB(c->GetPixel(4, 4)), 0xFFFFFFu);
  e->SetColor(0x0000FF);
  // A 0 x 0 hot picture counts as missing; the element falls back to Normal (also empty), then its colour.
  e->GetPicture(srvesHot)->SetGraphic(nullptr);
  EXPECT_EQ(SkinPictureForState(e, true, false, false, true), nullptr);
  DrawSkinElement(c, TRect(0, 0, 8, 8), e, true, false, false, true);
  EXPECT_EQ(ColorToRGB(c->GetPixel(4, 4)), 0x0000FFu);
  // A real Normal picture serves the hot state too; a usable Disabled picture wins when disabled.
  TBitmap normal;
  normal.SetSize(2, 2);
  auto pic = std::make_unique<TPicture>();
  pic->SetGraphic(&normal);
  e->SetPicture(srvesNormal, pic.get());
  EXPECT_EQ(SkinPictureForState(e, true, false, false, true), e->PeekPicture(srvesNormal));
  TBitmap disabled;
  disabled.SetSize(3, 3);
  pic->SetGraphic(&disabled);
  e->SetPicture(srvesDisabled, pic.get());
  EXPECT_EQ(SkinPictureForState(e, true, true, false, false), e->PeekPicture(srvesDisabled));
  // Without an element or with an empty rectangle nothing is drawn.
  EXPECT_FALSE(DrawSkinElement(c, TRect(0, 0, 8, 8), nullptr, false, false, false, true));
  EXPECT_FALSE(DrawSkinElement(c, TRect(4, 4, 4, 8), e, false, false, false, true));
}

// A state's picture given on demand is drawn once, by whichever read comes first (the draw of a
// state, a peek, a copy of the element); one set or given again in the meantime replaces it.
TEST(SkinManager, AStatesPictureGivenOnDemandIsDrawnOnceAtItsFirstRead) {
  TSRVSkinManager m(nullptr);
  TSRVSkin* skin = m.AddSkin(u"");
  int drawn = 0;
  auto give = [&drawn](TSRVSkinElement* e) {
    e->SetPictureOnDemand(srvesHot, [&drawn](TPicture& p) {
      ++drawn;
      TBitmap b;
      b.SetSize(3, 2);
      p.SetGraphic(&b);
    });
  };
  const struct {
    const char* Read;
    std::function<TPicture*(TSRVSkinElement*)> Run;
  } reads[] = {
      {"peek", [](TSRVSkinElement* e) { return e->PeekPicture(srvesHot); }},
      {"get", [](TSRVSkinElement* e) { return e->GetPicture(srvesHot); }},
      {"state",
       [](TSRVSkinElement* e) {
         return SkinPictureForState(e, /*Hot=*/true, /*Down=*/false, /*FocusShown=*/false, /*Enabled=*/true);
       }},
      {"copy",
       [&skin](TSRVSkinElement* e) {
         TSRVSkinElement* copy = skin->AddElement(u"copy");
         copy->Assign(e);
         return copy->PeekPicture(srvesHot);
       }},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.Read);
    drawn = 0;
    TSRVSkinElement* e = skin->AddElement(u"");
    give(e);
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(e->PeekPicture(srvesNormal), nullptr);
    TPicture* p = r.Run(e);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetWidth(), 3);
    r.Run(e);
    EXPECT_EQ(e->PeekPicture(srvesHot)->GetHeight(), 2);
    EXPECT_EQ(drawn, 1);
  }
  drawn = 0;
  TSRVSkinElement* e = skin->AddElement(u"");
  give(e);
  e->SetPicture(srvesHot, nullptr);
  EXPECT_EQ(e->PeekPicture(srvesHot), nullptr);
  EXPECT_EQ(drawn, 0);
}

TEST(SkinManager, SwitchingTheSkinRepaintsEverySkinnedControl) {
  struct Counter : TSRVSkinClient {
    int Changes = 0;
    TSRVSkinManager* Gone = nullptr;
    void SkinChanged() override { ++Changes; }
    void SkinManagerGone(TSRVSkinManager* M) override { Gone = M; }
  } counter;
  auto m = std::make_unique<TSRVSkinManager>(nullptr);
  InstallStandardSkins(m.get());
  ASSERT_EQ(m->Skins()->Count(), 2);
  EXPECT_EQ(static_cast<TSRVSkin*>(m->Skins()->GetItem(0))->GetName(), u"Skin SRV");
  EXPECT_EQ(static_cast<TSRVSkin*>(m->Skins()->GetItem(0))->Elements()->Count(), 21);
  const int before = counter.Changes;
  m->SetSkinIndex(1 - m->GetSkinIndex());
  EXPECT_EQ(counter.Changes, before + 1);
  m->SetSkinIndex(m->GetSkinIndex());  // unchanged: nothing
  EXPECT_EQ(counter.Changes, before + 1);
  m->CurrentSkin()->AddElement(u"")->SetColor(0x123456);  // an element's change repaints too
  EXPECT_EQ(counter.Changes, before + 2);
  // Compared as an address: the manager is gone.
  const auto raw = reinterpret_cast<std::uintptr_t>(m.get());
  m.reset();
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(counter.Gone), raw);
}

// Position writes against the range: the upper bound first, then the lower.
TEST_F(Bar, PositionIsClampedToTheRangeLessThePage) {
  struct Case {
    int Min, Max, Page, Write, Stored;
  };
  const Case cases[] = {{0, 100, 20, 95, 81},  {0, 100, 20, 50, 50}, {0, 100, 20, -5, 0},
                        {0, 100, 0, 150, 100}, {10, 100, 20, 3, 10}, {0, 10, 50, 5, 1}};
  for (const Case& c : cases) {
    B->SetPageSize(0);
    B->SetMin(c.Min);
    B->SetMax(c.Max);
    B->SetPageSize(c.Page);
    B->SetPosition(c.Write);
    EXPECT_EQ(B->GetPosition(), c.Stored) << c.Min << ".." << c.Max << " page " << c.Page << " write " << c.Write;
  }
  // A range that shrinks under the position: reading corrects it and keeps the correction.
  B->SetPageSize(0);
  B->SetMin(0);
  B->SetMax(100);
  B->SetPageSize(20);
  B->SetPosition(95);
  B->SetPageSize(0);
  B->SetMax(50);
  B->SetPageSize(20);
  EXPECT_EQ(B->GetPosition(), 31);
  // The page size itself stays within Min .. Max.
  B->SetMax(100);
  B->SetPageSize(150);
  EXPECT_EQ(B->GetPageSize(), 100);
  B->SetPageSize(-5);
  EXPECT_EQ(B->GetPageSize(), 0);
}

TEST_F(Bar, AnEmptyRangeWithAPageSizeFillsTheTrackWithoutDividingByZero) {
  B->SetMin(5);
  B->SetMax(5);
  B->SetPageSize(5);
  const int track = 200 - B->DecButtonLength() - B->IncButtonLength();
  EXPECT_EQ(B->ThumbLength(), track);
  EXPECT_EQ(B->GetPosAtCursor(100, 8), 5);
  B->SetPosition(9);
  EXPECT_EQ(B->GetPosition(), 5);
}

TEST_F(Bar, ButtonLengthsAndAThumblessBar) {
  B->SetDecButtonWidth(3);
  EXPECT_EQ(B->DecButtonLength(), 5);
  B->SetBounds(0, 0, 30, 16);
  B->SetDecButtonWidth(40);
  EXPECT_EQ(B->DecButtonLength(), 15);
  B->SetBounds(0, 0, 200, 16);
  B->SetDecButtonWidth(20);
  B->SetIncButtonWidth(20);
  B->SetEnabled(false);
  EXPECT_EQ(B->ThumbLength(), 0);
  EXPECT_EQ(B->TrackBeforeRect().Right, B->TrackAfterRect().Left);
  B->SetEnabled(true);
  B->SetMax(0);
  EXPECT_EQ(B->ThumbLength(), 0);
}

TEST_F(Bar, AnArrowStepsAtOnceThenRepeatsAfterFifteenPeriods) {
  B->SetDecButtonWidth(20);
  B->SetIncButtonWidth(20);
  Press(195, 8);  // the increment button
  EXPECT_EQ(B->GetPosition(), 1);
  ASSERT_EQ(Timers.Set.size(), 1u);
  EXPECT_EQ(Timers.Set[0].Id, TSRVScrollBar::MouseTimer);
  EXPECT_EQ(Timers.Set[0].Period, 600u);
  Tick(TSRVScrollBar::MouseTimer);  // the first tick sets the short period and steps
  EXPECT_EQ(B->GetPosition(), 2);
  ASSERT_EQ(Timers.Set.size(), 2u);
  EXPECT_EQ(Timers.Set[1].Period, 40u);
  Tick(TSRVScrollBar::MouseTimer);
  EXPECT_EQ(B->GetPosition(), 3);
  Release(195, 8);
  Tick(TSRVScrollBar::MouseTimer);  // a late tick after the release changes nothing
  EXPECT_EQ(B->GetPosition(), 3);
}

TEST_F(Bar, PagingBesideTheThumbStopsAtThePointer) {
  B->SetDecButtonWidth(20);
  B->SetIncButtonWidth(20);
  B->SetPageSize(10);
  // The track is 160 long; a press at three quarters pages towards position 68 or so and stops.
  Press(140, 8);
  const int target = B->GetPosition();
  for (int i = 0; i < 20; ++i) Tick(TSRVScrollBar::MouseTimer);
  const int stop = B->GetPosition();
  EXPECT_GT(stop, target);
  for (int i = 0; i < 5; ++i) Tick(TSRVScrollBar::MouseTimer);
  EXPECT_EQ(B->GetPosition(), stop);
  EXPECT_LE(B->ThumbRect().Left, 140);
  EXPECT_GE(B->ThumbRect().Right + 10, 140);
  Release(140, 8);
}

TEST_F(Bar, WithoutAScrollingDelayAPressChangesNothingButTheThumbStillDrags) {
  B->SetScrollingDelay(0);
  B->SetDecButtonWidth(20);
  B->SetIncButtonWidth(20);
  B->SetPageSize(10);
  Press(195, 8);
  Release(195, 8);
  EXPECT_EQ(B->GetPosition(), 0);
  EXPECT_TRUE(Timers.Set.empty());
  const TRect t = B->ThumbRect();
  Press(t.Left + 2, 8);
  B->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(t.Left + 2 + 80, 8));
  Release(t.Left + 82, 8);
  EXPECT_GT(B->GetPosition(), 40);
}

TEST_F(Bar, KeysRepeatOnTheirTimerAndTheFocusBlinks) {
  WORD key = VK_NEXT;
  B->Perform(WM_KEYDOWN, key, 0);
  ASSERT_FALSE(Timers.Set.empty());
  EXPECT_EQ(Timers.Set.back().Id, TSRVScrollBar::KeyTimer);
  Tick(TSRVScrollBar::KeyTimer);
  Tick(TSRVScrollBar::KeyTimer);
  EXPECT_EQ(B->GetPosition(), 20);
  B->Perform(WM_KEYUP, key, 0);
  Tick(TSRVScrollBar::KeyTimer);
  EXPECT_EQ(B->GetPosition(), 20);
  B->Perform(WM_SETFOCUS, 0, 0);
  EXPECT_EQ(Timers.Set.back().Id, TSRVScrollBar::FocusTimer);
  EXPECT_EQ(Timers.Set.back().Period, 500u);
  EXPECT_EQ(B->GetFocusFrame(), 1);
  Tick(TSRVScrollBar::FocusTimer);
  EXPECT_EQ(B->GetFocusFrame(), 0);
  Tick(TSRVScrollBar::FocusTimer);
  EXPECT_EQ(B->GetFocusFrame(), 1);
}

TEST_F(Bar, ATimerThatCannotBeSetRaisesTheOutOfResourcesError) {
  Timers.Refuse = true;
  B->SetDecButtonWidth(20);
  try {
    Press(5, 8);
    FAIL() << "no error";
  } catch (const EOutOfResources& e) {
    EXPECT_EQ(e.Message(), u"Out of resource for installing timer");
  }
  WORD key = VK_DOWN;
  EXPECT_THROW(B->Perform(WM_KEYDOWN, key, 0), EOutOfResources);
}

// A control that records the messages it gets.
class TMessageRecorder : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  std::vector<TMessage> Got;
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == SRVM_REDRAW) Got.push_back(Message);
    TCustomControl::Dispatch(Message);
  }
};

TEST_F(Bar, AHostedBarAsksItsHostToRedrawItInsteadOfPainting) {
  TMessageRecorder host(nullptr);
  host.SetBounds(0, 0, 300, 100);
  host.HandleNeeded();
  TSRVScrollBar* bar = B.release();
  bar->SetParent(&host);  // the host frees it
  TSRVPageHosting h;
  h.ScaleX = h.ScaleY = 2;
  bar->SetPageHosting(h);
  EXPECT_TRUE(bar->ParentSRV);
  bar->DoPaintTo(nullptr, 0, 0);
  ProcessMessages(20);
  ASSERT_EQ(host.Got.size(), 1u);
  EXPECT_EQ(host.Got[0].LParam, reinterpret_cast<LPARAM>(bar));
}

}  // namespace skinned_scroll_bar_test
