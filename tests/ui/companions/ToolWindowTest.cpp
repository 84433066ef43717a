// The tool window's palette (its size, where it opens, what a click and a click elsewhere report,
// one palette at a time) and browsing a document by the kind the search palette chose.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/tables/RVTable.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdDialogs.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/companions/SRVBrowse.h"
#include "ui/companions/SRVToolWindow.h"

namespace {

// The comma expression sets the screen resolution to 96 pixels per inch while this file's globals
// are initialised, so before its tests run; the constant exists only to carry that assignment. The
// pixel sizes expected below are literal numbers and rely on it.
const bool ToolWindowScreenFixed = (ScreenPixelsPerInchOverride = 96, true);

struct SearchPalette : ::testing::Test {
  // Owns the palettes that Execute creates, so they can be found among its components. Each test
  // starts with eight buttons in four columns, which makes two rows.
  TSRVToolWindow Window{nullptr};
  void SetUp() override {
    // One monitor of 1000 x 800 whose work area ends at 760, so that placement does not depend on
    // the real screen. The hook is global, hence its reset in TearDown.
    MonitorRectsHook = [] { return std::vector<TMonitorRects>{{TRect(0, 0, 1000, 800), TRect(0, 0, 1000, 760)}}; };
    for (int i = 0; i < 8; ++i) Window.GetButtons()->Add();
    Window.ButtonCol = 4;
  }
  void TearDown() override { MonitorRectsHook = nullptr; }
};

TEST_F(SearchPalette, EightButtonsInFourColumnsMakeA106By74Palette) {
  // Four columns of 26 plus 2 give 106; two rows of 26 plus 2, plus 20 for the hint line, give 74.
  EXPECT_EQ(Window.getWidth(), 106);
  EXPECT_EQ(Window.getHeight(), 74);
  // Zero columns means a single row of all the buttons: 8 * 26 + 2 = 210 wide and 26 + 2 + 20 = 48
  // high.
  Window.ButtonCol = 0;
  EXPECT_EQ(Window.getWidth(), 8 * 26 + 2);
  EXPECT_EQ(Window.getHeight(), 26 + 2 + 20);
}

TEST_F(SearchPalette, ItOpensBelowOrAboveTheRectangleInsideTheWorkArea) {
  Window.Execute(TRect(100, 100, 140, 120));
  TFSelectData* p = TSRVToolWindow::CurrentPalette();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetLeft(), 100);
  EXPECT_EQ(p->GetTop(), 120);
  EXPECT_EQ(Window.AlignText, srvatBottom);
  EXPECT_EQ(p->GetWidth(), 106);
  EXPECT_EQ(p->GetHeight(), 74);
  // Near the bottom: above, the hint line on top; near the right edge: right-aligned.
  Window.Execute(TRect(950, 700, 990, 720));
  // Fetched again because Execute frees the previous palette, which leaves the old pointer
  // dangling.
  p = TSRVToolWindow::CurrentPalette();
  EXPECT_EQ(Window.AlignText, srvatTop);
  // Below the rectangle the palette would end at 720 + 74 = 794, past the work area's 760, so its
  // bottom goes to the rectangle's top. From 950 it would reach 1056, past 1000, so its right edge
  // lines up with 990 instead.
  EXPECT_EQ(p->GetTop(), 700 - 74);
  EXPECT_EQ(p->GetLeft(), 990 - 106);
  EXPECT_EQ(p->srvtlbr1->GetAlignText(), srvatTop);
}

TEST_F(SearchPalette, AClickReportsItsButtonAndAClickElsewhereReportsNone) {
  std::vector<TSRVToolButton*> clicked, selected;
  Window.OnClickButton = [&](TObject*, TSRVToolButton* B) { clicked.push_back(B); };
  Window.OnSelectEvent = [&](TObject*, TSRVToolButton* B) { selected.push_back(B); };
  Window.Execute(10, 10);
  TFSelectData* p = TSRVToolWindow::CurrentPalette();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->IsPopupShown());
  const TRect r = p->srvtlbr1->ButtonRect(5);
  // The centre of the sixth button, in the coordinates of the toolbar that receives the messages
  // directly.
  const LPARAM at = MakeLParam(r.Left + r.Width() / 2, r.Top + r.Height() / 2);
  p->srvtlbr1->Perform(WM_MOUSEMOVE, 0, at);
  p->srvtlbr1->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
  p->srvtlbr1->Perform(WM_LBUTTONUP, 0, at);
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_EQ(clicked[0]->GetIndex(), 5);
  EXPECT_FALSE(p->IsPopupShown());
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0], clicked[0]);
  EXPECT_EQ(Window.ButtonEvent, clicked[0]);

  // Closed without a click (the window system closes a popup on a click outside it).
  Window.Execute(10, 10);
  TFSelectData* second = TSRVToolWindow::CurrentPalette();
  // Hiding the popup stands in for the click outside. The selection event still fires, with null,
  // and ButtonEvent loses the button of the earlier click, while OnClickButton stays silent.
  second->HidePopup();
  EXPECT_EQ(clicked.size(), 1u);
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_EQ(selected[1], nullptr);
  EXPECT_EQ(Window.ButtonEvent, nullptr);
}

TEST_F(SearchPalette, ExecutingTwiceShowsOnePalette) {
  Window.Execute(10, 10);
  TFSelectData* first = TSRVToolWindow::CurrentPalette();
  Window.Execute(20, 20);
  EXPECT_NE(TSRVToolWindow::CurrentPalette(), nullptr);
  EXPECT_EQ(TSRVToolWindow::CurrentPalette()->GetLeft(), 20);
  (void)first;  // freed by the second Execute
  // The position above shows that the second palette is current; counting the window's components
  // shows that the first is really gone and not merely hidden.
  int palettes = 0;
  for (int i = 0; i < Window.ComponentCount(); ++i)
    palettes += dynamic_cast<TFSelectData*>(Window.GetComponent(i)) != nullptr;
  EXPECT_EQ(palettes, 1);
}

TEST_F(SearchPalette, LocalizingSetsTheCaptionsOfSixOrEightButtons) {
  TRVAControlPanel Panel{nullptr};
  LocalizeSRVToolWindow(&Window, &Panel);
  EXPECT_EQ(Window.GetButtons()->GetButton(1)->GetCaption(), u"Tables");
  EXPECT_EQ(Window.GetButtons()->GetButton(7)->GetCaption(), u"Endnotes");
  EXPECT_EQ(Window.HintCancel, u"Cancel");
  TSRVToolWindow six(nullptr);
  for (int i = 0; i < 6; ++i) six.GetButtons()->Add();
  LocalizeSRVToolWindow(&six, &Panel);
  // The caption at an index can depend on the number of buttons, so the six-button window is
  // checked at its last index, as are the others.
  EXPECT_EQ(six.GetButtons()->GetButton(5)->GetCaption(), u"Text");
  TSRVToolWindow seven(nullptr);
  for (int i = 0; i < 7; ++i) seven.GetButtons()->Add();
  LocalizeSRVToolWindow(&seven, &Panel);
  EXPECT_EQ(seven.GetButtons()->GetButton(6)->GetCaption(), u"Footnotes");
}

// ---- browsing ----------------------------------------------------------------------------------------

struct Browsing : ::testing::Test {
  // Declared before SRV so that it is destroyed after it: a parent frees its child controls, and
  // the editor already belongs to the unique_ptr.
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  void SetUp() override {
    Host.SetBounds(0, 0, 900, 700);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 0, 900, 700);
    Host.HandleNeeded();
    // A paragraph, then three one-cell tables, each followed by a paragraph, so that the caret can
    // also stand between tables.
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24\\pard Before.\\par";
    for (int t = 1; t <= 3; ++t)
      rtf += "\\trowd\\cellx3000\\pard\\intbl table " + std::to_string(t) + "\\cell\\row\\pard Between " +
             std::to_string(t) + ".\\par";
    rtf += "}";
    TMemoryStream s;
    s.WriteBuffer(rtf.data(), static_cast<std::int64_t>(rtf.size()));
    // Writing leaves the position at the end, where loading would find nothing to read.
    s.SetPosition(0);
    ASSERT_TRUE(SRV->GetViroZereEdit()->LoadRTFFromStream(&s));
    SRV->Format();
    // The caret starts before the first table, so the first forward search must find table 1.
    SRV->GetViroZereEdit()->SetSelectionBounds(0, 0, 0, 0);
  }
  // The number (1-based) of the table the caret is at or in; 0 for none.
  int TableAtCaret() {
    TCustomViroZereEdit* main = SRV->GetViroZereEdit();
    int item = main->GetCurItemNo();
    // With the caret in a cell, the innermost editor is the cell's own and differs from the main
    // one. The table is then the one that reports an edited cell, and its index replaces the
    // current item.
    if (TCustomViroZereEdit* inner = main->GetTopLevelEditor(); inner && inner != main) {
      // In a cell: the table holding it.
      TRVTableItemInfo* t = nullptr;
      for (int i = 0; i < main->GetRVData()->ItemCount() && !t; ++i)
        if (auto* c = dynamic_cast<TRVTableItemInfo*>(main->GetRVData()->GetItem(i))) {
          int r = -1, col = -1;
          if (c->GetEditedCell(r, col)) t = c, item = i;
        }
    }
    int n = 0;
    for (int i = 0; i <= item && i < main->GetRVData()->ItemCount(); ++i)
      if (dynamic_cast<TRVTableItemInfo*>(main->GetRVData()->GetItem(i))) ++n;
    // The loop counted the tables up to and including this item, but the count only holds if the
    // item is itself a table: in the paragraph after table 2, n is 2 and the result is 0.
    return dynamic_cast<TRVTableItemInfo*>(main->GetRVData()->GetItem(item)) ? n : 0;
  }
};

TEST_F(Browsing, TheTablesSearchWalksTheTablesInOrderAndWraps) {
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(SRVBrowse(SRV.get(), srvbkTables, true));
    seen.push_back(TableAtCaret());
  }
  // Five steps over three tables pass the end once, so the fourth returns to table 1.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 1, 2}));
  ASSERT_TRUE(SRVBrowse(SRV.get(), srvbkTables, false));
  EXPECT_EQ(TableAtCaret(), 1);
  ASSERT_TRUE(SRVBrowse(SRV.get(), srvbkTables, false));
  // Backwards from table 1 wraps to the last table.
  EXPECT_EQ(TableAtCaret(), 3);
  // Nothing of the kind: false, and the caret stays.
  EXPECT_FALSE(SRVBrowse(SRV.get(), srvbkFootnotes, true));
  EXPECT_EQ(TableAtCaret(), 3);
  // The text kind reports false as well, even though the document has paragraphs.
  EXPECT_FALSE(SRVBrowse(SRV.get(), srvbkText, true));
}

}  // namespace
