// The ruler's item selector: presses step through the available kinds and set the ruler's
// alignment for new stops; its hint follows the ruler's texts and direction without taking the
// ruler's events from their own handlers; a ruler that goes leaves it without one.
#include <gtest/gtest.h>

#include <memory>

#include "platform/graphics/Pictures.h"
#include "ui/companions/RVRulerBase.h"

namespace {

struct RulerItemSelector : ::testing::Test {
  std::unique_ptr<TRuler> Ruler = std::make_unique<TRuler>(nullptr);
  TRulerItemSelector Selector{nullptr};
  void Press() { Selector.MouseDown(mbLeft, {}, 5, 5); }
};

TEST_F(RulerItemSelector, PressesStepThroughTheAvailableKinds) {
  Selector.SetRuler(Ruler.get());
  EXPECT_EQ(Selector.GetActiveItem(), riTabLeftAlign);  // taken from the ruler when linked
  struct Case {
    TRulerItems Available;
    TRulerItem Active, AfterPress, AfterSecondPress;
  } cases[] = {
      {{riTabLeftAlign, riTabCenterAlign, riTabRightAlign}, riTabRightAlign, riTabLeftAlign, riTabCenterAlign},
      {{riTabDecimalAlign}, riTabLeftAlign, riTabDecimalAlign, riTabDecimalAlign},
      {{riNone, riTabLeftAlign}, riTabLeftAlign, riNone, riNone},
  };
  for (const Case& c : cases) {
    Selector.SetAvailableItems(c.Available);
    Selector.SetActiveItem(c.Active);
    Press();
    EXPECT_EQ(Selector.GetActiveItem(), c.AfterPress);
    Press();
    EXPECT_EQ(Selector.GetActiveItem(), c.AfterSecondPress);
  }
  EXPECT_TRUE(Selector.GetAvailableItems() == TRulerItems{riNone});
  // riNone makes the ruler create left stops.
  EXPECT_EQ(Ruler->TabSettings()->GetDefaultTabAlign(), taLeftAlign);
  Selector.SetAvailableItems({riTabCenterAlign});
  Press();
  EXPECT_EQ(Ruler->TabSettings()->GetDefaultTabAlign(), taCenterAlign);
}

TEST_F(RulerItemSelector, TheHintFollowsTheRulersTextsAndDirectionAndTheirHandlersStillRun) {
  int appTextHandler = 0, appBiDiHandler = 0;
  Ruler->RulerTexts()->OnRulerTextChanged = [&](TObject*, TRulerTextItem) { ++appTextHandler; };
  Ruler->OnBiDiModeChanged = [&](TObject*) { ++appBiDiHandler; };
  Selector.SetRuler(Ruler.get());
  Selector.SetActiveItem(riTabCenterAlign);
  EXPECT_EQ(Selector.GetHint(), u"Center aligned tab");
  Ruler->RulerTexts()->Set(rtiHintTabCenter, u"Zentriert");
  EXPECT_EQ(Selector.GetHint(), u"Zentriert");
  EXPECT_EQ(appTextHandler, 1);
  Selector.SetActiveItem(riTabLeftAlign);
  Ruler->SetBiDiModeRuler(bmRightToLeft);
  EXPECT_EQ(Selector.GetHint(), u"Right aligned tab");
  EXPECT_EQ(appBiDiHandler, 1);
}

TEST_F(RulerItemSelector, ARulerThatGoesLeavesNoRulerAndNoGlyph) {
  Selector.SetRuler(Ruler.get());
  Selector.SetActiveItem(riTabCenterAlign);
  Ruler.reset();
  EXPECT_EQ(Selector.GetRuler(), nullptr);
  EXPECT_EQ(Selector.GetHint(), u"");
  TBitmap bmp;
  bmp.SetSize(17, 17);
  Selector.PaintOn(*bmp.GetCanvas());  // no ruler to ask for the glyph: only the bevels
  Press();
  EXPECT_EQ(Selector.GetActiveItem(), riTabRightAlign);
}

}  // namespace
