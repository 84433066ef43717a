// Scrolling, the caret and the mouse of the page-layout editor over documents of one to three A4
// pages, one line a paragraph: the scroll ranges and positions, the
// wheel, the caret placed on the page it is on, the page hint counted down by the caret timer, and
// presses and drags carried from the pages into the main editor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/editor/RVEditRVData.h"
#include "engine/layout/DrawLines.h"
#include "engine/tables/RVTable.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Messages.h"
#include "support/PageLayoutInput.h"

namespace {

using page_layout_input::PageLayoutOnPages;

TEST_F(PageLayoutOnPages, VerticalRangeCountsPagesAndGapsInSteps) {
  Build(3);
  ASSERT_EQ(SRV->GetPageCount(), 3);
  ASSERT_EQ(SRV->Pages.GetPageHeightPix(), 1123);
  // One column at 100 %, a page gap of 20 (within 5 .. 25), steps of 10 pixels.
  EXPECT_EQ(SRV->VMaxScrollPos(), 343);
  EXPECT_TRUE(SRV->ScrollBarV->GetEnabled());
  EXPECT_EQ(SRV->ScrollBarV->GetMax(), 343);
  // The gap follows the zoom within its limits: 20 x 300 % is cut to 25.
  SRV->Pages.ZoomPercent = 300;
  EXPECT_EQ(SRV->VMaxScrollPos(), (SRVRound(3 * (3 * 1123.0 + 25) + 25)) / 10 - 1);
  SRV->Pages.ZoomPercent = 100;
  // A client area taller than the document: the bar is disabled and its range is 0.
  SRV->SetBounds(0, 0, 900, 5000);
  EXPECT_EQ(SRV->VMaxScrollPos(), 0);
  EXPECT_FALSE(SRV->ScrollBarV->GetEnabled());
  EXPECT_EQ(SRV->ScrollBarV->GetMax(), 0);
}

TEST_F(PageLayoutOnPages, HorizontalBarIsOffInPageWidthZoom) {
  Build(1);
  SRV->SetBounds(0, 0, 500, 600);  // narrower than the page
  SRV->GetViewProperty()->SetZoomMode(rvzmPageWidth);
  EXPECT_EQ(SRV->HMaxScrollPos(), 0);
  EXPECT_FALSE(SRV->ScrollBarH->GetEnabled());
  // The custom mode keeps the zoom the page width gave, which fits; at 100 % the page is wider.
  const float fitted = SRV->Pages.ZoomPercent;
  EXPECT_LT(fitted, 100.0f);
  SRV->GetViewProperty()->SetZoomMode(rvzmCustom);
  EXPECT_EQ(SRV->Pages.ZoomPercent, fitted);
  EXPECT_EQ(SRV->HMaxScrollPos(), 0);
  SRV->GetViewProperty()->SetZoomPercent(100);
  EXPECT_EQ(SRV->GetViewProperty()->GetZoomMode(), rvzmCustom);
  EXPECT_EQ(SRV->HMaxScrollPos(), 794 + 2 * SRV->Pages.BoundLeftRight - 1);
  EXPECT_TRUE(SRV->ScrollBarH->GetEnabled());
}

// Page width and whole page follow every resize of the view (a window maximised and restored, a
// strip shown beside the view); a zoom of the user's own stays.
TEST_F(PageLayoutOnPages, PageWidthAndWholePageFollowTheViewsSize) {
  Build(2);
  TSRVViewProperty* VP = SRV->GetViewProperty();
  // The new size, and the window system's notice of it (which a window never shown does not get).
  auto resize = [&](int W, int H) {
    SRV->SetBounds(0, 0, W, H);
    SRV->Perform(WM_SIZE, 0, MakeLParam(SRV->GetClientWidth(), SRV->GetClientHeight()));
  };
  for (const TRVZoomMode mode : {rvzmPageWidth, rvzmFullPage}) {
    SCOPED_TRACE(static_cast<int>(mode));
    resize(500, 600);
    VP->SetZoomMode(mode);
    const float small = VP->GetZoomPercent();
    for (const TRect r : {TRect(0, 0, 1200, 900), TRect(0, 0, 700, 900), TRect(0, 0, 500, 600)}) {
      resize(r.Right, r.Bottom);
      EXPECT_EQ(VP->GetZoomMode(), mode);
      EXPECT_FLOAT_EQ(VP->GetZoomPercent(), SRV->CalcZoomPercent(mode, 0)) << r.Right << " x " << r.Bottom;
      EXPECT_FLOAT_EQ(SRV->Pages.ZoomPercent, VP->GetZoomPercent());
    }
    EXPECT_FLOAT_EQ(VP->GetZoomPercent(), small);
    resize(1200, 900);
    EXPECT_GT(VP->GetZoomPercent(), small);
  }
  VP->SetZoomPercent(70);
  resize(800, 700);
  EXPECT_EQ(VP->GetZoomMode(), rvzmCustom);
  EXPECT_FLOAT_EQ(VP->GetZoomPercent(), 70);
}

// Editing a band starts with the band whole in view: a view scrolled into the page's text goes up
// to its header (down to its footer), a view whose top edge cuts the header's text off shows it
// whole; a view that shows the band whole stays where it is.
TEST_F(PageLayoutOnPages, EditingABandBringsItWholeIntoView) {
  Build(3);
  const int step = SRV->GetVSmallStep();
  // Page 2's band in the view's coordinates.
  auto band = [&](bool Header) {
    const TRect r = SRV->Pages.GetPageClientRect(2);
    const double z = SRV->Pages.GetZoomPercent(2) / 100.0;
    return Header ? TRect(r.Left, r.Top + static_cast<int>(SRV->GetHeaderY100Pix() * z), r.Right,
                          r.Top + static_cast<int>(SRV->GetHeaderOffs(2) * z))
                  : TRect(r.Left, r.Bottom - static_cast<int>(SRV->GetFooterOffs(2) * z), r.Right,
                          r.Bottom - static_cast<int>(SRV->GetFooterY100Pix() * z));
  };
  // The view's top placed At pixels below the band's top (negative: above it).
  auto scrollTo = [&](bool Header, int At) {
    SRV->StartEditing(srvrveMain);
    SRV->SetVScrollPos((band(Header).Top + static_cast<int>(SRV->GetOffsetDocY()) + At) / step);
    SRV->SetCurrentPage(2);
  };
  const int client = SRV->Pages.ClientHeight();
  const struct {
    bool Header;
    int At;
    bool Moves;
  } Cases[] = {
      {true, 300, true},             // in the text below the header
      {true, 20, true},              // the header's top cut off
      {true, -30, false},            // the header whole
      {false, -client - 300, true},  // the text above the footer
      {false, -client + 30, true},   // the footer's foot cut off
      {false, -client + 90, false},  // the footer whole
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(std::to_string(c.Header) + " " + std::to_string(c.At));
    scrollTo(c.Header, c.At);
    const int at = SRV->GetVScrollPos();
    ASSERT_TRUE(SRV->StartEditing(c.Header ? srvrveHeader : srvrveFooter));
    EXPECT_EQ(SRV->GetVScrollPos() != at, c.Moves);
    EXPECT_GE(band(c.Header).Top, 0);
    EXPECT_LE(band(c.Header).Bottom, client);
  }
  SRV->StartEditing(srvrveMain);
}

TEST_F(PageLayoutOnPages, ScrollingShowsAnotherPageAndKeepsTheMainEditorOnIt) {
  Build(3);
  int vScrolled = 0, pageScrolled = 0;
  SRV->OnVScrolled = [&](TObject*) { ++vScrolled; };
  SRV->OnPageScrolled = [&](TObject*) { ++pageScrolled; };
  const int step = SRV->GetVSmallStep();
  // The view position of page 3's top (rounded up: the page shown is the one at the top).
  const int page3Top = (PageRect(3).Top + step - 1) / step;
  SRV->SetVScrollPos(page3Top);
  EXPECT_EQ(SRV->GetVScrollPos(), page3Top);
  EXPECT_EQ(SRV->GetOffsetDocY(), static_cast<float>(page3Top * step));
  EXPECT_EQ(SRV->GetScrolledPage(), 3);
  EXPECT_EQ(vScrolled, 1);
  EXPECT_EQ(pageScrolled, 1);
  // The main editor's own position reaches page 3's band (as far as the editor can scroll).
  const TRect band = SRV->Pages.Records[2].Band;
  TCustomViroZereEdit* e = SRV->GetViroZereEdit();
  EXPECT_EQ(SRV->Pages.MainVPosPix, e->GetVScrollPos() * e->GetVSmallStep());
  EXPECT_LE(SRV->Pages.MainVPosPix, band.Top);
  EXPECT_LT(band.Top - SRV->Pages.MainVPosPix, e->GetClientHeight());
  // Writing the same position again does nothing.
  SRV->SetVScrollPos(page3Top);
  EXPECT_EQ(vScrolled, 1);
  // Beyond the end is cut to the last position.
  SRV->SetVScrollPos(100000);
  EXPECT_EQ(SRV->GetVScrollPos(), SRV->ScrollBarV->GetMax() - SRV->ScrollBarV->GetPageSize() + 1);
  // The page viewed is the one filling more of the view: page 1 while its foot and page 2's top
  // share the view equally or less, page 2 once its part is the larger.
  const int h = SRV->GetSRVClientRect().Height();
  for (const int bottomShown : {h - 10, h / 2 + 20, h / 2 - 20, 30}) {
    SCOPED_TRACE(bottomShown);
    SRV->SetVScrollPos(0);
    SRV->SetVScrollPos((PageRect(1).Bottom - SRV->GetSRVClientRect().Top - bottomShown) / step);
    const int part1 = PageRect(1).Bottom - SRV->GetSRVClientRect().Top;
    const int part2 = h - (PageRect(2).Top - SRV->GetSRVClientRect().Top);
    EXPECT_EQ(SRV->GetScrolledPage(), part2 > part1 ? 2 : 1) << part1 << " px of page 1, " << part2 << " of page 2";
  }
  EXPECT_EQ(SRV->GetScrolledPage(), 2);
}

TEST_F(PageLayoutOnPages, WheelScrollsOrZoomsWithinItsLimits) {
  Build(3);
  // WheelStep 3: a notch is MulDiv(120, 3, 90) = 4 steps.
  SRV->Perform(WM_MOUSEWHEEL, MakeWParam(0, static_cast<WORD>(-120)), MakeLParam(100, 100));
  EXPECT_EQ(SRV->GetVScrollPos(), 4);
  SRV->Perform(WM_MOUSEWHEEL, MakeWParam(0, 120), MakeLParam(100, 100));
  EXPECT_EQ(SRV->GetVScrollPos(), 0);
  struct Case {
    float From;
    int Delta;
    float To;
  };
  // The control's own wheel event is raised once a notch (the inherited handling raised it).
  int raised = 0;
  SRV->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool&) { ++raised; };
  SRV->Perform(WM_MOUSEWHEEL, MakeWParam(0, static_cast<WORD>(-120)), MakeLParam(100, 100));
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(SRV->GetVScrollPos(), 4);
  SRV->OnMouseWheel = nullptr;
  // A view's least zoom as a new view has it (20 %) stops Ctrl+wheel; below it the wheel's own
  // bounds, 10 and 500 %, hold.
  SRV->Pages.ZoomPercent = 22;
  SRV->Perform(WM_MOUSEWHEEL, MakeWParam(MK_CONTROL, static_cast<WORD>(-120)), MakeLParam(100, 100));
  EXPECT_EQ(SRV->GetViewProperty()->GetZoomPercent(), 20);
  SRV->GetViewProperty()->ZoomMin = 5;
  for (const Case& c : {Case{498, 120, 500}, Case{12, -120, 10}, Case{100, 120, 104}}) {
    SCOPED_TRACE(c.From);
    SRV->Pages.ZoomPercent = c.From;
    SRV->Perform(WM_MOUSEWHEEL, MakeWParam(MK_CONTROL, static_cast<WORD>(c.Delta)), MakeLParam(100, 100));
    EXPECT_EQ(SRV->GetViewProperty()->GetZoomPercent(), c.To);
  }
}

TEST_F(PageLayoutOnPages, AClickOnPageThreePutsTheCaretWhereTheMappingSays) {
  Build(3);
  ShowPage(3);
  const TPoint at = PointOnPage(3, 60, 200);
  bool inText = false, inLeft = false, inPage = false;
  const TPoint rv = SRV->Pages.ConvertSRVtoRV(at, inText, inLeft, inPage);
  ASSERT_TRUE(inText && inPage);
  TCustomRVFormattedData* data = nullptr;
  int item = -1, offs = -1;
  ASSERT_TRUE(SRV->GetViroZereEdit()->GetItemAt(rv.X, rv.Y, data, item, offs, true));
  TCustomViroZereEdit* e = SRV->GetViroZereEdit();
  int moves = 0;
  SRV->OnCaretMove = [&](TObject*) { ++moves; };
  Click(at);
  EXPECT_GE(moves, 1);  // the program hears of the caret the click moved
  EXPECT_EQ(e->GetCurItemNo(), item);
  EXPECT_EQ(e->GetOffsetInCurItem(), offs);
  EXPECT_EQ(SRV->GetCurrentPage(), 3);
  // The caret is drawn on page 3 at the point clicked (within a character of it).
  const TRect c = SRV->GetCaretRect();
  EXPECT_TRUE(SRV->IsCaretVisibleOnPage(3, false, true));
  EXPECT_NEAR(c.Left, at.X, 10);
  EXPECT_LE(c.Top, at.Y);
  EXPECT_GE(c.Bottom, at.Y);
  // A press in the gap below a page goes to that page's text (its last line).
  const TRect r2 = PageRect(2);
  Click(TPoint(r2.Left + 300, r2.Bottom + 4));
  EXPECT_EQ(SRV->GetCurrentPage(), 2);
  EXPECT_EQ(e->GetCurItemNo(), SRV->Pages.Records[1].EndItemNo);
}

TEST_F(PageLayoutOnPages, ADragFromPageTwoToPageThreeSelectsAcrossTheBreak) {
  Build(3);
  // The end of page 2 300 pixels below the client's top, page 3 below it.
  SRV->SetVScrollPos((PageRect(2).Bottom + static_cast<int>(SRV->GetOffsetDocY()) - 300) / SRV->GetVSmallStep());
  const TPoint from = PointOnPage(2, 10, PageRect(2).Height() - 200);
  const TPoint to = PointOnPage(3, 30, 120);
  ASSERT_GE(from.Y, SRV->GetSRVClientRect().Top);
  ASSERT_LT(to.Y, SRV->GetSRVClientRect().Bottom);
  Drag(from, to);
  TCustomViroZereEdit* e = SRV->GetViroZereEdit();
  ASSERT_TRUE(e->SelectionExists());
  int si = 0, so = 0, ei = 0, eo = 0;
  e->GetSelectionBounds(si, so, ei, eo, true);
  const int lastOfPage2 = SRV->Pages.Records[1].EndItemNo, firstOfPage3 = SRV->Pages.Records[2].StartItemNo;
  EXPECT_LE(si, lastOfPage2);
  EXPECT_GE(ei, firstOfPage3);
  EXPECT_FALSE(SRV->State().Contains(srvs_IsMouseDown));
  EXPECT_FALSE(SRV->State().Contains(srvs_IsScrollTimer));
}

TEST_F(PageLayoutOnPages, APressInTheLeftMarginSelectsTheLine) {
  Build(1);
  const TPoint at = PointOnPage(1, -40, 300);  // left of the text
  Click(at);
  TCustomViroZereEdit* e = SRV->GetViroZereEdit();
  ASSERT_TRUE(e->SelectionExists());
  int si = 0, so = 0, ei = 0, eo = 0;
  e->GetSelectionBounds(si, so, ei, eo, true);
  EXPECT_EQ(si, ei);  // one line: one paragraph of the fixture
  EXPECT_EQ(so, 1);
  EXPECT_EQ(eo, static_cast<int>(e->GetRVData()->GetItemTextW(si).size()) + 1);
}

TEST_F(PageLayoutOnPages, KeysDecideWhetherTheViewFollowsTheCaret) {
  Build(1);
  TCustomViroZereEdit* e = SRV->GetViroZereEdit();
  struct Case {
    WORD Key;
    bool Follows;
  };
  for (const Case& c : {Case{16, false}, Case{17, false}, Case{18, false}, Case{39, true}, Case{65, true}}) {
    SCOPED_TRACE(c.Key);
    WORD key = c.Key;
    e->OnKeyDown(e, key, TShiftState{});
    EXPECT_EQ(SRV->State().Contains(srvs_PosCaret), c.Follows);
  }
}

TEST_F(PageLayoutOnPages, AnArrowKeyBringsTheCaretIntoViewAShiftAloneDoesNot) {
  Build(3);
  TCustomViroZereEdit* e = SRV->GetViroZereEdit();
  // The caret on page 3 while the view shows page 1.
  const int item = SRV->Pages.Records[2].StartItemNo + 5;
  e->GetEditRVData()->SetCaretAtItem(item, 1);
  SRV->SetVScrollPos(0);
  ASSERT_EQ(SRV->GetVScrollPos(), 0);
  e->Perform(WM_KEYDOWN, 16, 0);  // Shift
  e->Perform(WM_KEYUP, 16, 0);
  EXPECT_EQ(SRV->GetVScrollPos(), 0);
  e->Perform(WM_KEYDOWN, 39, 0);  // Right
  e->Perform(WM_KEYUP, 39, 0);
  EXPECT_EQ(e->GetCurItemNo(), item);
  EXPECT_EQ(SRV->GetCurrentPage(), 3);
  EXPECT_GT(SRV->GetVScrollPos(), 0);
  EXPECT_TRUE(SRV->IsCaretVisibleOnPage(3, false, true));
}

// A letter typed while the view shows another page brings the caret's line into view, in the main
// text as in a table's cell.
TEST_F(PageLayoutOnPages, ALetterTypedOutOfViewBringsItsLineIntoView) {
  enum TRoad { MainText, Cell, NestedCell };
  for (const TRoad road : {MainText, Cell}) {
    SCOPED_TRACE(static_cast<int>(road));
    Build(3);
    TCustomViroZereEdit* e = SRV->GetViroZereEdit();
    const int item = SRV->Pages.Records[2].StartItemNo + 5;
    e->GetEditRVData()->SetCaretAtItem(item, 1);
    TCustomViroZereEdit* typed = e;
    if (road != MainText) {
      auto t = TRVTableItemInfo::CreateEx(2, 2, e->GetRVData());
      TRVTableItemInfo* table = t.get();
      table->GetCells(0, 0)->AddItem(u"", TRVTableItemInfo::CreateEx(1, 2, table->GetCells(0, 0)).release());
      ASSERT_TRUE(e->InsertItem(u"", t.release()));
      ProcessMessages(20);
      table->EditCell(0, road == Cell ? 1 : 0);
      typed = table->GetInplaceEdit();
      ASSERT_NE(typed, nullptr);
      if (road == NestedCell) {
        auto* inner = dynamic_cast<TRVTableItemInfo*>(typed->GetRVData()->GetItem(typed->GetItemCount() - 1));
        ASSERT_NE(inner, nullptr);
        inner->EditCell(0, 1);
        typed = inner->GetInplaceEdit();
        ASSERT_NE(typed, nullptr);
      }
    }
    SRV->SetVScrollPos(0);
    ProcessMessages(20);
    ASSERT_EQ(SRV->GetVScrollPos(), 0);
    typed->Perform(WM_KEYDOWN, 'A', 0);
    typed->Perform(WM_CHAR, u'x', 0);
    typed->Perform(WM_KEYUP, 'A', 0);
    ProcessMessages(20);
    EXPECT_GT(SRV->GetVScrollPos(), 0) << "the view stayed on the first page";
    TRVEditRVData* lines = typed->GetEditRVData();
    ASSERT_GE(lines->CaretDrawItemNo, 0);
    const float shown = SRV->GetOffsetDocY();
    SRV->ScrollToDrawItem(lines, lines->CaretDrawItemNo, false, /*OnlyWhenHidden=*/true);
    EXPECT_EQ(SRV->GetOffsetDocY(), shown) << "the typed line is not wholly in the view";
  }
}

TEST_F(PageLayoutOnPages, ThePageHintLastsAboutOneAndAHalfSecondsOfCaretTicks) {
  Build(3);
  for (unsigned blink : {530u, 0u}) {
    SCOPED_TRACE(blink);
    SRV->SetCaretBlinkTime(blink);
    SRV->ScrollBarV->SetPosition(120);  // as the user drags the bar
    EXPECT_EQ(SRV->GetVScrollPos(), 120);
    EXPECT_EQ(SRV->fHintScrollPageNo, 2);
    if (blink == 0) {
      // Nothing counts a hint down without a caret timer: none is shown.
      EXPECT_EQ(SRV->fHintTime, 0);
      EXPECT_FALSE(SRV->State().Contains(srvs_HintScroll));
      continue;
    }
    EXPECT_EQ(SRV->fHintTime, 1500 / 530);
    EXPECT_TRUE(SRV->State().Contains(srvs_HintScroll));
    SRV->CaretTimerTick();
    EXPECT_TRUE(SRV->State().Contains(srvs_HintScroll));
    SRV->CaretTimerTick();
    EXPECT_FALSE(SRV->State().Contains(srvs_HintScroll));
    EXPECT_EQ(SRV->fHintTime, 0);
  }
}

TEST_F(PageLayoutOnPages, CaretTicksBlinkUnlessTheCaretIsStopped) {
  Build(1);
  const bool shown = SRV->State().Contains(srvs_ShowCaret);
  SRV->CaretTimerTick();
  EXPECT_NE(SRV->State().Contains(srvs_ShowCaret), shown);
  SRV->StopCursor();
  SRV->CaretTimerTick();
  EXPECT_NE(SRV->State().Contains(srvs_ShowCaret), shown);
}

// Long without input the caret stops blinking, shown, so that an idle window has no timer
// running; a key, a click, the focus or a scroll with its page hint start it again, and with no
// timeout it blinks on.
TEST_F(PageLayoutOnPages, TheCaretStopsBlinkingShownWhenLeftAloneUntilInputComes) {
  Build(3);
  SRV->SetCaretBlinkTime(500);
  const auto tickUntilStopped = [&] {
    for (int i = 0; i < 20 && SRV->IsCaretBlinking(); ++i) SRV->CaretTimerTick();
  };
  struct Case {
    const char* Name;
    std::function<void()> Input;
  };
  const std::vector<Case> inputs = {
      {"a key", [&] { SRV->Perform(WM_KEYDOWN, VK_RIGHT, 0); }},
      {"a click", [&] { Click(PointOnPage(0, 20, 120)); }},
      {"the focus", [&] { SRV->Perform(WM_SETFOCUS, 0, 0); }},
      {"a scroll", [&] { SRV->ScrollBarV->SetPosition(SRV->GetVScrollPos() + 40); }},
  };
  SRV->SetCaretBlinkTimeout(1500);  // three blinks
  ASSERT_TRUE(SRV->IsCaretBlinking());
  for (const Case& c : inputs) {
    SCOPED_TRACE(c.Name);
    tickUntilStopped();
    ASSERT_FALSE(SRV->IsCaretBlinking());
    EXPECT_TRUE(SRV->State().Contains(srvs_ShowCaret));
    c.Input();
    EXPECT_TRUE(SRV->IsCaretBlinking());
  }
  // Shown page hints are counted down to their end before the timer stops.
  tickUntilStopped();
  EXPECT_EQ(SRV->fHintTime, 0);
  SRV->SetCaretBlinkTimeout(0);
  for (int i = 0; i < 50; ++i) SRV->CaretTimerTick();
  EXPECT_TRUE(SRV->IsCaretBlinking());
}

TEST_F(PageLayoutOnPages, TheVerticalBarPagesAndDragsTheView) {
  Build(3);
  TSRVCustomScrollBar* bar = SRV->ScrollBarV;
  const int page = bar->GetPageSize();
  ASSERT_GT(page, 0);
  // Below the thumb: one page down; the view follows.
  bar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, bar->GetHeight() - 5));
  bar->Perform(WM_LBUTTONUP, 0, MakeLParam(5, bar->GetHeight() - 5));
  EXPECT_EQ(SRV->GetVScrollPos(), page);
  // The thumb dragged to the end: the last position.
  const TRect t = bar->ThumbRect();
  bar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, t.Top + 2));
  bar->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(5, bar->GetHeight() + 50));
  bar->Perform(WM_LBUTTONUP, 0, MakeLParam(5, bar->GetHeight() + 50));
  EXPECT_EQ(SRV->GetVScrollPos(), bar->GetMax() - page + 1);
  EXPECT_EQ(SRV->GetOffsetDocY(), static_cast<float>(SRV->GetVScrollPos() * SRV->GetVSmallStep()));
  // Above it: a page up.
  bar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 2));
  EXPECT_EQ(SRV->GetVScrollPos(), bar->GetMax() - 2 * page + 1);
}

TEST_F(PageLayoutOnPages, ShiftPageKeysExtendTheSelectionFromWhereItStarted) {
  Build(1);
  TCustomViroZereEdit* e = SRV->GetViroZereEdit();
  TRVEditRVData* d = e->GetEditRVData();
  // In one document: from the anchor to the caret.
  d->SetCaretAtItem(2, 3);
  d->ChangeCaret();
  WORD key = 34;
  e->OnKeyDown(e, key, TShiftState{ssShift});
  EXPECT_EQ(key, 0);  // the page key is the control's
  d->SetCaretAtItem(10, 2);
  SRV->ExtendSelectionFromAnchor();
  int si = 0, so = 0, ei = 0, eo = 0;
  e->GetSelectionBounds(si, so, ei, eo, true);
  EXPECT_EQ(std::vector<int>({si, so, ei, eo}), std::vector<int>({2, 3, 10, 2}));
  // From a table cell to the text after the table: the whole table and the item after it.
  auto t = TRVTableItemInfo::CreateEx(2, 2, d);
  TRVTableItemInfo* table = t.get();
  d->AddItem(u"", std::move(t));
  d->AddNL(u"after the table", 0, 0);
  SRV->Format();
  const int tableNo = d->ItemCount() - 2, afterNo = d->ItemCount() - 1;
  table->GetCells(1, 1)->Clear();
  table->GetCells(1, 1)->AddNL(u"cell", 0, 0);
  e->Format();
  table->EditCell(1, 1);
  ASSERT_NE(table->GetInplaceEdit(), nullptr);
  TCustomViroZereEdit* cell = e->GetTopLevelEditor();
  ASSERT_NE(cell, e);
  cell->GetEditRVData()->SetCaretAtItem(0, 2);
  cell->GetEditRVData()->ChangeCaret();
  key = 34;
  e->OnKeyDown(e, key, TShiftState{ssShift});
  table->CloseInplace(true);
  d->SetCaretAtItem(afterNo, 3);
  SRV->ExtendSelectionFromAnchor();
  e->GetSelectionBounds(si, so, ei, eo, true);
  EXPECT_EQ(std::vector<int>({si, so, ei}), std::vector<int>({tableNo, 0, afterNo}));
  EXPECT_EQ(eo, d->GetOffsAfterItem(afterNo));
}

TEST_F(PageLayoutOnPages, APreviewClickZoomsInAndOutAroundThePoint) {
  Build(3);
  TSRVViewProperty* v = SRV->GetViewProperty();
  v->ViewMode = srvvmPreviewMode;
  v->SetZoomPercent(50);
  v->ZoomModeIN = v->ZoomModeOUT = rvzmCustom;
  v->ZoomPercentIN = v->ZoomPercentOUT = 50;
  int clicks = 0;
  SRV->OnClickPage = [&](TObject*, TMouseButton, TShiftState, int, int, int PageNo) {
    ++clicks;
    EXPECT_EQ(PageNo, 1);
  };
  const TPoint at = PointOnPage(1, 100, 200);
  // Equal zooms in and out: the click is only reported.
  Click(at);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(v->GetZoomPercent(), 50);
  EXPECT_EQ(SRV->CursorZOOM, 0);
  // In to 150 % and out again, the page point under the pointer staying there.
  v->ZoomPercentIN = 150;
  bool inText = false, inLeft = false, inPage = false;
  const TPoint before = SRV->Pages.ConvertSRVtoRV(at, inText, inLeft, inPage);
  Click(at);
  EXPECT_EQ(v->GetZoomPercent(), 150);
  EXPECT_EQ(SRV->CursorZOOM, 103);
  const TPoint after = SRV->Pages.ConvertSRVtoRV(at, inText, inLeft, inPage);
  EXPECT_NEAR(after.X, before.X, 2);
  EXPECT_NEAR(after.Y, before.Y, 2 + SRV->GetVSmallStep());
  Click(at);
  EXPECT_EQ(v->GetZoomPercent(), 50);
  EXPECT_EQ(SRV->CursorZOOM, 102);
  EXPECT_EQ(clicks, 3);
}

TEST(PageLayoutInputAlone, WithoutAParentPressesAndScrollsDoNothing) {
  TSViroZereEdit srv(nullptr);
  srv.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(50, 50));
  EXPECT_FALSE(srv.State().Contains(srvs_IsMouseDown));
  srv.SetVScrollPosInternal(10);
  EXPECT_EQ(srv.GetVScrollPos(), 0);
  EXPECT_FALSE(srv.CalculateCaretPos());
}

}  // namespace
