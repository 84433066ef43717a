// The ruler's values: clamping of indents and margins, units, the default tab width, the stops'
// order and count, the settings' rules and the texts' event.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui/companions/RVRulerBase.h"

namespace {

// Drives a standalone ruler through its setters and reads the stored values back; nothing is
// painted. The fixture's handlers each append one letter to a shared string, so a single
// comparison checks which events fired, how often and in what order. Tests that compare the string
// clear it after their preparation, because the preparing setters raise events too. Lengths are in
// centimetres unless a test switches units, and the expected numbers follow from a page 21.59 wide
// with margins of 2.54, which leaves 16.51 for text.
struct RulerModel : ::testing::Test {
  TRuler Ruler{nullptr};  // alone: margins of an inch on every side
  std::string Events;
  void SetUp() override {
    Ruler.OnIndentChanged = [this](TObject*) { Events += "I"; };
    Ruler.OnMarginChanged = [this](TObject*) { Events += "M"; };
    Ruler.OnPageWidthChanged = [this](TObject*) { Events += "W"; };
    Ruler.OnPageHeightChanged = [this](TObject*) { Events += "H"; };
    Ruler.OnTabChanged = [this](TObject*) { Events += "T"; };
  }
  // Each position is set through the pointer Add returns, not through an index: the list is kept
  // sorted, so a stop's index need not match the order of adding.
  void AddTabs(std::initializer_list<Extended> Positions) {
    for (Extended p : Positions) Ruler.Tabs()->Add()->SetPosition(p);
  }
};

// Tolerance for lengths that went through a division or a sum; values expected to be stored
// untouched are compared exactly instead.
constexpr Extended Near = 1e-9L;

TEST_F(RulerModel, IndentsAndMarginsAreClampedAsTheTableSays) {
  struct Case {
    const char* Name;
    std::function<void(TRuler&)> Act;
    Extended First, Left, Right, LeftMargin;
  };
  const Case cases[] = {
      // The first line may not pass the start margin; the hanging part takes the rest.
      {"first below zero", [](TRuler& r) { r.SetFirstIndent(-1); }, 0, -1, 0, 2.54L},
      // Past the text width the hanging part grows by the excess.
      {"first beyond the text", [](TRuler& r) { r.SetFirstIndent(20); }, 16.51L, 3.49L, 0, 2.54L},
      {"left before the margin",
       [](TRuler& r) {
         // The first indent has to be there beforehand, since the left indent is measured from it:
         // the two together may not fall below zero, so with 2 in place -3 stops at -2.
         r.SetFirstIndent(2);
         r.SetLeftIndent(-3);
       },
       2, -2, 0, 2.54L},
      {"left beyond the right indent",
       [](TRuler& r) {
         // The right indent narrows the room first: 16.51 - 1 leaves 15.51 for the left indent,
         // and 30 is cut to that.
         r.SetRightIndent(1);
         r.SetLeftIndent(30);
       },
       0, 15.51L, 1, 2.54L},
      // A right indent that would cross the first-line marker stops on it.
      {"right across the first line",
       [](TRuler& r) {
         // With the first line at 1, the right indent can take at most 16.51 - 1 = 15.51.
         r.SetFirstIndent(1);
         r.SetRightIndent(40);
       },
       1, 0, 21.59L - 2.54L - 2.54L - 1, 2.54L},
      {"right below zero", [](TRuler& r) { r.SetRightIndent(-2); }, 0, 0, 0, 2.54L},
      {"margin beyond the page", [](TRuler& r) { r.SetLeftMargin(30); }, 0, 0, 0, 19.05L},
      {"negative margin", [](TRuler& r) { r.SetLeftMargin(-1); }, 0, 0, 0, 0},
      // While loading, values are stored as they come.
      {"loading",
       [](TRuler& r) {
         // The expected -5 and 30 are read after loading has ended, so leaving the loading state
         // must not clamp what was stored during it.
         r.SetLoading(true);
         r.SetLeftMargin(30);
         r.SetFirstIndent(-5);
         r.SetLoading(false);
       },
       -5, 0, 0, 30},
  };
  for (const Case& c : cases) {
    // A new ruler for each case, because the clamps depend on the other indents and margins and
    // would carry over from the case before.
    TRuler r(nullptr);
    c.Act(r);
    EXPECT_NEAR(static_cast<double>(r.GetFirstIndent()), static_cast<double>(c.First), Near) << c.Name;
    EXPECT_NEAR(static_cast<double>(r.GetLeftIndent()), static_cast<double>(c.Left), Near) << c.Name;
    EXPECT_NEAR(static_cast<double>(r.GetRightIndent()), static_cast<double>(c.Right), Near) << c.Name;
    EXPECT_NEAR(static_cast<double>(r.GetLeftMargin()), static_cast<double>(c.LeftMargin), Near) << c.Name;
  }
}

TEST_F(RulerModel, AnEqualValueChangesNothingAndRaisesNothing) {
  Ruler.SetFirstIndent(1);
  Ruler.SetLeftMargin(3);
  Events.clear();
  // Differences this small count as equal: the old value stays exactly 1 rather than taking on the
  // rounding noise, and no handler runs.
  Ruler.SetFirstIndent(1 + 1e-11L);
  Ruler.SetLeftMargin(3 - 1e-11L);
  Ruler.SetPageWidth(Ruler.GetPageWidth() + 1e-12L);
  EXPECT_EQ(Events, "");
  EXPECT_EQ(Ruler.GetFirstIndent(), 1);
  Ruler.SetFirstIndent(1.5L);
  Ruler.SetLeftMargin(3.5L);
  EXPECT_EQ(Events, "IM");
}

TEST_F(RulerModel, TheDefaultTabWidthIsHalfAnInchUntilSet) {
  // No width has been set, so the getter derives it from the units: 2.54 / 2 = 1.27.
  EXPECT_NEAR(static_cast<double>(Ruler.GetDefaultTabWidth()), 1.27, Near);
  Ruler.SetDefaultTabWidth(-3);  // not stored
  EXPECT_NEAR(static_cast<double>(Ruler.GetDefaultTabWidth()), 1.27, Near);
  Ruler.SetDefaultTabWidth(2);
  EXPECT_EQ(Ruler.GetDefaultTabWidth(), 2);
  TRuler inches(nullptr);
  inches.SetUnitsProgram(ruInches);
  EXPECT_NEAR(static_cast<double>(inches.GetDefaultTabWidth()), 0.5, Near);
}

TEST_F(RulerModel, SwitchingToInchesMakesLetterAndDividesEveryLength) {
  Ruler.SetFirstIndent(2.54L);
  Ruler.SetRightIndent(1.27L);
  // Added in descending order on purpose: after sorting and dividing by 2.54, index 0 holds 1 and
  // index 1 holds 2.
  AddTabs({5.08L, 2.54L});
  Events.clear();
  Ruler.SetUnitsProgram(ruInches);
  // 21.59 / 2.54 = 8.5, the width of a Letter sheet.
  EXPECT_NEAR(static_cast<double>(Ruler.GetPageWidth()), 8.5, Near);
  EXPECT_NEAR(static_cast<double>(Ruler.GetPageHeight()), 11, Near);
  EXPECT_NEAR(static_cast<double>(Ruler.GetFirstIndent()), 1, Near);
  EXPECT_NEAR(static_cast<double>(Ruler.GetRightIndent()), 0.5, Near);
  EXPECT_NEAR(static_cast<double>(Ruler.GetLeftMargin()), 1, Near);
  EXPECT_NEAR(static_cast<double>(Ruler.Tabs()->Items(0)->GetPosition()), 1, Near);
  EXPECT_NEAR(static_cast<double>(Ruler.Tabs()->Items(1)->GetPosition()), 2, Near);
  EXPECT_NEAR(static_cast<double>(Ruler.GetDefaultTabWidth()), 0.5, Near);
  // The page's events fire; indents, margins and stops change silently.
  EXPECT_EQ(Events, "HW");
  EXPECT_NEAR(static_cast<double>(Ruler.GetMultiPoints()), 72, Near);
}

TEST_F(RulerModel, UnitsAndPixels) {
  EXPECT_EQ(Ruler.UnitsPerInch(ruPixels), Ruler.GetScreenRes());
  Ruler.SetScreenRes(120);
  // Pixels in one ruler unit, here a centimetre: 120 / 2.54, about 47.24.
  EXPECT_NEAR(static_cast<double>(Ruler.GetMultiPixels()), 120 / 2.54, Near);
  Ruler.SetScreenRes(96);
  Ruler.SetZoom(50);
  // 2.54 cm is one inch, 96 pixels at full size and 48 at a zoom of 50. The zoom stays in force
  // for the next check, where 2.5 becomes 1.25 and rounds to 1.
  EXPECT_NEAR(static_cast<double>(Ruler.ZUnitsToPixs(2.54L)), 48, Near);
  EXPECT_EQ(Ruler.ZoomAndRound(2.5L), 1);  // 1.25
  EXPECT_EQ(RulerRound(2.5L), 2);          // halves to even
  EXPECT_EQ(RulerRound(3.5L), 4);
  EXPECT_EQ(RulerRound(-2.5L), -2);
}

TEST_F(RulerModel, StopsStaySortedAndMaxTabsCutsFromTheEnd) {
  // Two stops at the same position are both kept, giving 1, 3, 3, 5, 9. Lowering the maximum to 2
  // then leaves 1 and 3.
  AddTabs({5, 1, 3, 3, 9});
  ASSERT_EQ(Ruler.Tabs()->Count(), 5);
  for (int i = 1; i < 5; ++i)
    EXPECT_LE(Ruler.Tabs()->Items(i - 1)->GetPosition(), Ruler.Tabs()->Items(i)->GetPosition());
  Ruler.SetMaxTabs(2);
  ASSERT_EQ(Ruler.Tabs()->Count(), 2);
  EXPECT_EQ(Ruler.Tabs()->Items(0)->GetPosition(), 1);
  EXPECT_EQ(Ruler.Tabs()->Items(1)->GetPosition(), 3);
  // Points are the position at 72 per inch.
  Ruler.Tabs()->Items(1)->SetPoints(72);
  EXPECT_NEAR(static_cast<double>(Ruler.Tabs()->Items(1)->GetPosition()), 2.54, Near);
}

TEST_F(RulerModel, SettingsFollowTheirRules) {
  TIndentOptions o = {ioShowLeftIndent};
  // Asking for the left indent alone brings the hanging indent in with it.
  Ruler.IndentSettings()->SetOptions(o);
  EXPECT_TRUE(Ruler.IndentSettings()->GetOptions().Contains(ioShowHangingIndent));
  Ruler.IndentSettings()->SetOptions({ioShowFirstIndent});
  EXPECT_FALSE(Ruler.IndentSettings()->GetOptions().Contains(ioShowLeftIndent));

  Ruler.TabSettings()->SetOptions({toAdvancedTabs});
  AddTabs({1, 2});
  Ruler.Tabs()->Items(0)->SetAlign(taCenterAlign);
  Ruler.Tabs()->Items(1)->SetAlign(taDecimalAlign);
  // Without advanced tabs only left alignment is left, so existing stops are reset and do not keep
  // a hidden alignment.
  Ruler.TabSettings()->SetOptions({});
  EXPECT_EQ(Ruler.Tabs()->Items(0)->GetAlign(), taLeftAlign);
  EXPECT_EQ(Ruler.Tabs()->Items(1)->GetAlign(), taLeftAlign);
}

TEST_F(RulerModel, ATextChangeIsAnnouncedWithTheRulerAsSender) {
  TObject* sender = nullptr;
  int count = 0;
  Ruler.RulerTexts()->OnRulerTextChanged = [&](TObject* S, TRulerTextItem I) {
    sender = S;
    EXPECT_EQ(I, rtiHintTabCenter);
    ++count;
  };
  EXPECT_EQ(Ruler.RulerTexts()->Get(rtiHintTabCenter), u"Center aligned tab");
  Ruler.RulerTexts()->Set(rtiHintTabCenter, u"Center aligned tab");  // unchanged, still announced
  // The handler gets the ruler itself, not the texts object on which the change was made.
  EXPECT_EQ(sender, &Ruler);
  EXPECT_EQ(count, 1);
}

TEST_F(RulerModel, AVerticalRulerKeepsItsStopsButCreatesNone) {
  AddTabs({1, 2, 3, 4, 5});
  Ruler.SetRulerType(rtVertical);
  // Unlike SetMaxTabs, which trims the list, the switch to vertical leaves all five stops although
  // the maximum now reads 0.
  EXPECT_EQ(Ruler.Tabs()->Count(), 5);
  EXPECT_EQ(Ruler.GetMaxTabs(), 0);
  EXPECT_TRUE(Ruler.IndentSettings()->GetOptions().Empty());
  EXPECT_EQ(Ruler.MarginSettings()->GetDragCursor(), crRulerSizeNS);
}

TEST_F(RulerModel, ThePrinterTimerSetsThePageOnce) {
  Ruler.SetOptions({roAutoUpdatePrinterWidth});
  Events.clear();
  // Called directly, so the test need not wait for a timer.
  Ruler.UpdatePrinterPageSize();
  // No printer here: an A4 sheet.
  EXPECT_NEAR(static_cast<double>(Ruler.GetPageWidth()), 21.0, 1e-6);
  EXPECT_NEAR(static_cast<double>(Ruler.GetPageHeight()), 29.7, 1e-6);
  EXPECT_EQ(Events, "WH");
  Ruler.UpdatePrinterPageSize();
  // The string has not grown: the second call finds the page size already in place and raises no
  // events.
  EXPECT_EQ(Events, "WH");
}

TEST_F(RulerModel, TheTableEditorMovesTheTableAndSumsItsColumns) {
  TRulerTableEditor& te = *Ruler.TableEditor();
  for (Extended w : {2, 3, 4}) te.Cells()->Add()->SetCellWidth(w);
  // A boundary is the running sum of the widths up to and including its column: 2, 2 + 3 = 5, 5 +
  // 4 = 9.
  EXPECT_NEAR(static_cast<double>(te.ColumnBoundaryPosition(0)), 2, Near);
  EXPECT_NEAR(static_cast<double>(te.ColumnBoundaryPosition(1)), 5, Near);
  EXPECT_NEAR(static_cast<double>(te.ColumnBoundaryPosition(2)), 9, Near);
  te.SetTableWidth(10);
  te.SetTableLeft(3);
  // Moving the left edge keeps the width, so the right edge lands at 3 + 10 = 13.
  EXPECT_EQ(te.GetTableLeft() + te.GetTableWidth(), 13);
  // A hidden column is skipped: the next shown one gives up the width.
  te.Cells()->Items(1)->SetCellWidth(-1);
  int changed = 0;
  Ruler.OnTableColumnChanged = [&](TObject*) { ++changed; };
  // Boundary 0 moves from 2 to 2.5. Column 0 gains 0.5, and column 2 pays for it, 4 - 0.5 = 3.5,
  // as column 1 is hidden by its negative width.
  te.SetColumnBoundaryPosition(0, 2.5L);
  EXPECT_EQ(changed, 1);
  EXPECT_NEAR(static_cast<double>(te.Cells()->Items(0)->GetCellWidth()), 2.5, Near);
  EXPECT_NEAR(static_cast<double>(te.Cells()->Items(2)->GetCellWidth()), 3.5, Near);
  EXPECT_EQ(te.DraggedColumn, 1);
  // Activation is refused while the editor may never show; deactivating gives back the
  // paragraph's markers.
  te.SetVisible(tevNever);
  te.SetActive(true);
  EXPECT_FALSE(te.GetActive());
}

}  // namespace
