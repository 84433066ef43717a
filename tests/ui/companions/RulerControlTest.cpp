// The ruler control: geometry, the scale's numbers, hit testing and the drags of margins, indents,
// stops and table columns with the events they fire, and Escape.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/Pictures.h"
#include "ui/companions/RVRulerBase.h"

namespace {

struct RulerControl : ::testing::Test {
  TRuler Ruler{nullptr};
  TBitmap Bmp;
  std::string Events;
  void SetUp() override {
    Ruler.SetBounds(0, 0, 900, 25);
    Ruler.SetPixelsPerInch(96);
    Ruler.SetScreenRes(96);
    Ruler.OnIndentChanged = [this](TObject*) { Events += "I"; };
    Ruler.OnMarginChanged = [this](TObject*) { Events += "M"; };
    Ruler.OnTabChanged = [this](TObject*) { Events += "T"; };
    Ruler.OnTableColumnChanged = [this](TObject*) { Events += "C"; };
    Ruler.OnRulerItemSelect = [this](TObject*, int) { Events += "s"; };
    Ruler.OnRulerItemMove = [this](TObject*, int, bool) { Events += "m"; };
    Ruler.OnRulerItemRelease = [this](TObject*) { Events += "r"; };
    Ruler.OnTabClick = [this](TObject*, int) { Events += "k"; };
    Ruler.OnTabDblClick = [this](TObject*, int) { Events += "K"; };
    Ruler.OnMarginClick = [this](TObject*, TMarginType) { Events += "g"; };
    Bmp.SetSize(900, 25);
    Paint();
  }
  // Painting places the items the mouse finds.
  void Paint() { Ruler.PaintOn(*Bmp.GetCanvas()); }
  int Px(Extended Units) const { return Ruler.GetInset() + RulerRound(Ruler.ZUnitsToPixs(Units)); }
  void Drag(int X0, int Y0, int X1, int Y1, TShiftState Shift = {}) {
    Ruler.MouseDown(mbLeft, Shift, X0, Y0);
    Paint();
    Ruler.MouseMove(Shift, X1, Y1);
    Paint();
    Ruler.MouseUp(mbLeft, Shift, X1, Y1);
    Paint();
  }
  int Centre(TIndentType T) const { return Ruler.Indent(T).Left + Ruler.S(4); }
};

TEST_F(RulerControl, GeometryMirrorsAndSnaps) {
  Ruler.SetBiDiModeRuler(bmRightToLeft);
  EXPECT_EQ(Ruler.RTLAdjust(0, 0), Ruler.GetWidth() - 1);
  Ruler.SetBiDiModeRuler(bmLeftToRight);
  // A marker dragged to 3.1 cm snaps to 2.54 + 2 x 0.25 from the start margin.
  EXPECT_EQ(Ruler.SnapToRuler(Px(3.1L), true), Px(3.04L));
  EXPECT_EQ(Ruler.SnapToRuler(Px(3.1L), false), Px(3.0L));
}

TEST_F(RulerControl, TheScaleNumbersFollowZoomAndUnits) {
  auto labels = [&]() {
    std::u16string s;
    for (auto& l : Ruler.PaintedLabels()) {
      if (s.size() > 12) break;
      s += l.second.c_str();
      s += u' ';
    }
    return s;
  };
  Ruler.SetZoom(25);
  Paint();
  EXPECT_EQ(labels().substr(0, 6), u"4 8 12");
  EXPECT_EQ(Ruler.PaintedLabels()[0].first, Px(4));
  Ruler.SetZoom(100);
  Ruler.SetUnitsDisplay(ruMillimeters);
  Paint();
  EXPECT_EQ(labels().substr(0, 9), u"20 40 60 ");
  // Counted from the margin, the numbers run outwards from 0 on it.
  Ruler.SetUnitsDisplay(ruCentimeters);
  Ruler.SetOptions({roScaleRelativeToMargin});
  Paint();
  std::u16string s;
  for (auto& l : Ruler.PaintedLabels()) s += l.second.c_str() + std::u16string(u" ");
  EXPECT_EQ(s.substr(0, 8), u"2 1 0 1 ");
}

TEST_F(RulerControl, AClickBetweenTheMarginsMakesAStopAnnouncedAtRelease) {
  Ruler.TabSettings()->SetDefaultTabAlign(taCenterAlign);
  Ruler.TabSettings()->SetOptions({toAdvancedTabs, toShowDefaultTabs});
  const int x = Px(6);
  Ruler.MouseDown(mbLeft, {}, x, 12);
  ASSERT_EQ(Ruler.Tabs()->Count(), 1);
  EXPECT_EQ(Events, "s");  // the stop is being dragged; nothing announced yet
  EXPECT_EQ(Ruler.Tabs()->Items(0)->GetAlign(), taCenterAlign);
  Ruler.MouseUp(mbLeft, {}, x, 12);
  EXPECT_EQ(Events, "sTrk");  // released over the new stop: a click on it too
  EXPECT_NEAR(static_cast<double>(Ruler.Tabs()->Items(0)->GetPosition()), 6 - 2.54, 0.03);
  // With as many stops as allowed, a click makes none.
  Ruler.SetMaxTabs(1);
  Events.clear();
  Paint();
  Ruler.MouseDown(mbLeft, {}, Px(9), 20);
  Ruler.MouseUp(mbLeft, {}, Px(9), 20);
  EXPECT_EQ(Ruler.Tabs()->Count(), 1);
}

TEST_F(RulerControl, AStopDraggedOffTheRulerGoes) {
  Ruler.Tabs()->Add()->SetPosition(3);
  Paint();
  Events.clear();
  const TRect r = Ruler.TabRect(0);
  Ruler.MouseDown(mbLeft, {}, r.Left + 1, r.Top + 2);
  Paint();
  Ruler.MouseMove({}, r.Left + 20, -10);
  EXPECT_EQ(Ruler.CurrentCursor(), Ruler.TabSettings()->GetDeleteCursor());
  Ruler.MouseUp(mbLeft, {}, r.Left + 20, -10);
  EXPECT_EQ(Ruler.Tabs()->Count(), 0);
  EXPECT_EQ(Events, "smTr");
}

TEST_F(RulerControl, DraggingTheFirstLineMarkerKeepsTheHangingOne) {
  const int from = Centre(itFirst), hanging = Centre(itLeft);
  Drag(from, 2, from + 38, 2);
  EXPECT_NEAR(static_cast<double>(Ruler.GetFirstIndent()), 38 / Ruler.GetMultiPixels(), 1e-6);
  EXPECT_NEAR(static_cast<double>(Ruler.GetFirstIndent() + Ruler.GetLeftIndent()), 0, 1e-6);
  EXPECT_EQ(Centre(itLeft), hanging);
  EXPECT_EQ(Events, "smIr");  // one change at the end, before the release
  // Pressed and released on the spot: nothing is written.
  Events.clear();
  const Extended first = Ruler.GetFirstIndent();
  Ruler.MouseDown(mbLeft, {}, Centre(itFirst), 2);
  Ruler.MouseUp(mbLeft, {}, Centre(itFirst), 2);
  EXPECT_EQ(Events, "sr");
  EXPECT_EQ(Ruler.GetFirstIndent(), first);
}

TEST_F(RulerControl, MarkersKeepTheirDistance) {
  const int right = Centre(itRight);
  Ruler.MouseDown(mbLeft, {}, Centre(itFirst), 2);
  Ruler.MouseMove({}, right + 50, 2);
  EXPECT_EQ(Centre(itFirst), right - Ruler.ItemSeparation());
  Ruler.MouseUp(mbLeft, {}, right + 50, 2);
  // The left margin grip stops where the further-in marker would meet the right one.
  Paint();
  const int grip = Ruler.MarginGrip(mtLeft);
  Ruler.MouseDown(mbLeft, {}, grip, 10);
  Ruler.MouseMove({}, grip + 300, 10);
  Paint();
  EXPECT_LE(Centre(itFirst), Centre(itRight) - Ruler.ItemSeparation());
  Ruler.MouseUp(mbLeft, {}, grip + 300, 10);
}

TEST_F(RulerControl, AMarginGripWritesItsMarginOnceAndAClickOnTheSpotChangesNothing) {
  const int grip = Ruler.MarginGrip(mtLeft);
  EXPECT_EQ(grip, Px(2.54L));
  Drag(grip, 10, grip + 20, 10);
  EXPECT_NEAR(static_cast<double>(Ruler.GetLeftMargin()), (Px(2.54L) + 20 - Ruler.GetInset()) / Ruler.GetMultiPixels(),
              1e-6);
  EXPECT_EQ(Events, "smMrg");  // released on the grip: a click as well
  Events.clear();
  const int now = Ruler.MarginGrip(mtLeft);
  Ruler.MouseDown(mbLeft, {}, now, 10);
  Ruler.MouseUp(mbLeft, {}, now, 10);
  EXPECT_EQ(Events, "srg");
}

TEST_F(RulerControl, EscapeLeavesEverythingAsItWas) {
  const Extended first = Ruler.GetFirstIndent(), margin = Ruler.GetLeftMargin();
  const int from = Centre(itFirst);
  Ruler.MouseDown(mbLeft, {}, from, 2);
  Ruler.MouseMove({}, from + 60, 2);
  Ruler.CancelDrag();
  Ruler.MouseUp(mbLeft, {}, from + 60, 2);
  Paint();
  EXPECT_EQ(Ruler.GetFirstIndent(), first);
  EXPECT_EQ(Centre(itFirst), from);
  // A stop made by the press goes again.
  Ruler.MouseDown(mbLeft, {}, Px(7), 20);
  ASSERT_EQ(Ruler.Tabs()->Count(), 1);
  Ruler.CancelDrag();
  EXPECT_EQ(Ruler.Tabs()->Count(), 0);
  EXPECT_EQ(Ruler.GetLeftMargin(), margin);
  EXPECT_EQ(Events.find_first_of("ITM"), std::string::npos);
  EXPECT_FALSE(Ruler.Dragging());
}

// A click changes nothing: an item released where it was pressed is not written again from its
// pixel (which would move it by the rounding and make an editing step of a click).
TEST_F(RulerControl, ADoubleClickOnAStopIsAClickThenADoubleClick) {
  Ruler.Tabs()->Add()->SetPosition(3);
  Paint();
  Events.clear();
  const TRect r = Ruler.TabRect(0);
  Ruler.MouseDown(mbLeft, {}, r.Left + 1, r.Top + 2);
  Ruler.MouseUp(mbLeft, {}, r.Left + 1, r.Top + 2);
  Ruler.MouseDown(mbLeft, {ssDouble}, r.Left + 1, r.Top + 2);
  Ruler.MouseUp(mbLeft, {}, r.Left + 1, r.Top + 2);
  EXPECT_EQ(Events, "srkK");
}

TEST_F(RulerControl, ATableColumnDragMovesWidthBetweenNeighbours) {
  TRulerTableEditor& te = *Ruler.TableEditor();
  for (Extended w : {2, 3, 4}) te.Cells()->Add()->SetCellWidth(w);
  te.SetTableWidth(9);
  te.SetActive(true);
  Paint();
  Events.clear();
  const int left = te.Cells()->Items(0)->FLeft;
  const int centre = left + Ruler.S(4);
  THitInfo h = Ruler.GetHitTestInfoAt(centre, 5);
  ASSERT_TRUE(h.HitItems.Contains(hiOnColumn));
  EXPECT_EQ(h.Index, 0);
  Drag(centre, 5, centre + 38, 5);
  EXPECT_NEAR(static_cast<double>(te.Cells()->Items(0)->GetCellWidth()), 3, 0.03);
  EXPECT_NEAR(static_cast<double>(te.Cells()->Items(1)->GetCellWidth()), 2, 0.03);
  EXPECT_NEAR(static_cast<double>(te.Cells()->Items(2)->GetCellWidth()), 4, 1e-9);
  EXPECT_EQ(te.DraggedColumn, 0);
  EXPECT_EQ(Events, "smCr");
}

// Column drags stop where the caret's cell would leave its paragraph no room: the further-in of
// the first-line (1 cm) and hanging (1.5 cm) markers keeps a separation from the right marker
// (0.5 cm), whichever edge of the cell moves.
TEST_F(RulerControl, AColumnDragLeavesTheCaretsCellRoomForItsParagraph) {
  TRulerTableEditor& te = *Ruler.TableEditor();
  for (Extended w : {2, 3, 4}) te.Cells()->Add()->SetCellWidth(w);
  te.SetTableWidth(9);
  te.CellIndex = 1;
  te.SetActive(true);
  te.SetFirstIndent(1);
  te.SetLeftIndent(0.5L);
  te.SetRightIndent(0.5L);
  Paint();
  const int need = RulerRound(Ruler.ZUnitsToPixs(1.5L)) + RulerRound(Ruler.ZUnitsToPixs(0.5L)) + Ruler.ItemSeparation();
  struct Case {
    const char* What;
    int Marker, By;
  };
  for (const Case c : {Case{"left edge to the right", 0, 300}, Case{"right edge to the left", 1, -300}}) {
    SCOPED_TRACE(c.What);
    for (Extended w : {2, 3, 4}) te.Cells()->Items(static_cast<int>(w) - 2)->SetCellWidth(w);
    Paint();
    const int centre = te.Cells()->Items(c.Marker)->FLeft + Ruler.S(4);
    Drag(centre, 5, centre + c.By, 5);
    const TRect cell = te.CellContentRect(1);
    EXPECT_NEAR(cell.Right - cell.Left, need, 1);
  }
}

// With drag boundaries (the widths single columns have in the table's other rows), a marker
// whose cell spans two columns stops at the boundary inside the span, not at the cell's left.
TEST_F(RulerControl, DragBoundariesLimitAMarkerInsideAMergedCell) {
  TRulerTableEditor& te = *Ruler.TableEditor();
  const Extended widths[] = {5, -1, 4}, bounds[] = {2, 3, 4};
  for (int i = 0; i < 3; ++i) {
    TRulerCell* c = te.Cells()->Add();
    c->SetCellWidth(widths[i]);
    c->DragBoundary = bounds[i];
  }
  te.SetTableWidth(9);
  te.CellIndex = 2;
  te.SetActive(true);
  te.SetFirstIndent(1);  // the cell's markers stand clear of the marker dragged
  Paint();
  const int gap = te.LeadingSpacing(false) + Ruler.ItemSeparation() + te.TrailingSpacing(false);
  for (const bool boundaries : {false, true}) {
    SCOPED_TRACE(boundaries ? "drag boundaries" : "markers only");
    te.UseDragBoundaries = boundaries;
    te.Cells()->Items(0)->SetCellWidth(5);
    te.Cells()->Items(2)->SetCellWidth(4);
    Paint();
    const int centre = te.Cells()->Items(0)->FLeft + Ruler.S(4);
    Ruler.MouseDown(mbLeft, {}, centre, 5);
    Ruler.MouseMove({}, centre - 300, 5);
    const int left = te.Cells()->Items(0)->FLeft;
    if (boundaries)
      EXPECT_EQ(left, te.DragBoundaryPixels(0) + gap);
    else
      EXPECT_LT(left, te.DragBoundaryPixels(0));
    Ruler.CancelDrag();
  }
}

TEST_F(RulerControl, TheHitTestFindsMarkersBeforeStopsAndMargins) {
  Ruler.Tabs()->Add()->SetPosition(5);
  Paint();
  THitInfo h = Ruler.GetHitTestInfoAt(Centre(itFirst), 2);
  EXPECT_TRUE(h.HitItems.Contains(hiOnFirstIndent));
  h = Ruler.GetHitTestInfoAt(Ruler.TabRect(0).Left + 1, Ruler.TabRect(0).Top + 1);
  EXPECT_TRUE(h.HitItems.Contains(hiOnTab));
  EXPECT_EQ(h.Index, 0);
  h = Ruler.GetHitTestInfoAt(Ruler.MarginGrip(mtRight), 10);
  EXPECT_TRUE(h.HitItems.Contains(hiOnRightMarginGrip));
  h = Ruler.GetHitTestInfoAt(Px(21), 10);
  EXPECT_TRUE(h.HitItems.Contains(hiOnRightMargin));
  Ruler.MouseMove({}, Ruler.MarginGrip(mtRight), 10);
  EXPECT_EQ(Ruler.GetHint(), u"Right margin");
}

}  // namespace
