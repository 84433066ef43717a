// A table read from RTF edited in the page-layout editor the way a person does it: a click into a
// cell, typing, a click into the text after the table. The page shows the cell's text while the
// cell is edited and what is typed there, the document holds the typing afterwards, and the
// control goes without a fault; once with a spelling handler connected and the live-spelling
// worker walking the document (as the program connects its speller), once without one, when no
// worker runs at all. The X11 case does it in a real window with the window system's own pointer
// and keys (CTest runs it under a virtual X server as test_pagelayout_x11; elsewhere it is skipped).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "engine/viewer/RVWordEnumThread.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"
#include "platform/base/Threads.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/Messages.h"
#include "support/PageLayoutInput.h"
#include "support/Patience.h"
#include "support/PixelCompare.h"
#include "support/TableOnPage.h"
#include "support/X11TestUtil.h"

namespace {

const bool ScreenResolutionFixed = (ScreenPixelsPerInchOverride = 96, true);

// Text, a 2 x 2 table with a word the handler below calls wrong, and text.
const std::string TableRTF =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24"
    "\\pard Text before the table.\\par"
    "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl first cell\\cell second cell\\cell\\row"
    "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl third wrng\\cell fourth\\cell\\row"
    "\\pard Text after the table.\\par}";

// The control with the table loaded, and what the tests ask of it. SRV belongs to the fixture.
struct TTableOnPage {
  TSViroZereEdit* SRV = nullptr;
  TRVTableItemInfo* Table = nullptr;
  int TableNo = -1;

  void Load() { ASSERT_NO_FATAL_FAILURE(LoadTableOnPage(SRV, TableRTF, 0, Table, TableNo)); }
  // The program's road: a handler on the main editor and the worker started.
  void StartSpelling() {
    Main()->OnSpellingCheck = [](TObject*, const TRVUnicodeString& Word, int, bool& Misspelled) {
      Misspelled = Word == u"wrng";
    };
    Main()->StartLiveSpelling();
    ASSERT_TRUE(WaitParked());
  }

  TCustomViroZereEdit* Main() const { return SRV->GetViroZereEdit(); }
  // Waits until the worker (if any) has walked the whole document and its calls are served.
  bool WaitParked() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(patience::Seconds);
    while (std::chrono::steady_clock::now() < end) {
      CheckSynchronize(5);
      ProcessMessages();
      TRVWordEnumThread* t = Main()->GetRootWordEnumThread();
      if (!t || (t->GetSuspended() && t->GetWorkingStatus() == 0 && PendingSynchronizeCount() == 0)) return true;
    }
    return false;
  }
  // The point of the control that a press maps to the main editor's client point P (the mouse's
  // mapping is the one that counts).
  TPoint ControlPoint(TPoint P) const {
    int page = 0;
    TPoint at = SRV->Pages.ConvertRVToSRVEx(P, 0, false, false, page);
    bool inText = false, inLeft = false, inPage = false;
    const TPoint back = SRV->Pages.ConvertSRVtoRV(at, inText, inLeft, inPage);
    return TPoint(at.X + P.X - back.X, at.Y + P.Y - back.Y);
  }
  // A point in the first line of cell (Row, Col), a few letters into it.
  TPoint InCell(int Row, int Col) const {
    int l = 0, t = 0;
    Main()->GetRVData()->GetItemClientCoords(TableNo, l, t);
    TRVTableCellData* c = Table->GetCells(Row, Col);
    return ControlPoint(TPoint(l + c->FLeft + 30, t + c->FTop + 8));
  }
  // A point in the text of item ItemNo of the main document.
  TPoint InItem(int ItemNo) const {
    int l = 0, t = 0;
    Main()->GetRVData()->GetItemClientCoords(ItemNo, l, t);
    return ControlPoint(TPoint(l + 20, t + 6));
  }
  // The pointer comes to the point, presses and releases there.
  void Click(TPoint P) {
    SRV->Perform(WM_MOUSEMOVE, 0, MakeLParam(P.X, P.Y));
    SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(P.X, P.Y));
    SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(P.X, P.Y));
    ProcessMessages();
  }
  // Keys go to the editor that has the caret, as the window system sends them.
  void Type(const std::u16string& Text) {
    for (char16_t c : Text) {
      Main()->GetTopLevelEditor()->Perform(WM_CHAR, c, 0);
      CheckSynchronize(0);
    }
    ProcessMessages();
  }
  void Key(WORD VKey) {
    Main()->GetTopLevelEditor()->Perform(WM_KEYDOWN, VKey, 0);
    Main()->GetTopLevelEditor()->Perform(WM_KEYUP, VKey, 0);
    ProcessMessages();
  }
  // Page 1 as the control draws it at 100 %.
  TPixelImage Page1() const {
    const int w = SRV->GetPageWidth100Pix(), h = SRV->GetPageHeight100Pix();
    TBitmap b(w, h);
    SRV->DrawPageEx(1, w, h, 0, 0, b.GetCanvas(), TRect(0, 0, w, h), true, false, false, true, false, 0);
    b.Flush();
    return b.ToPixels();
  }
  // The text of cell (Row, Col), wherever its items are.
  std::u16string CellText(int Row, int Col) const {
    TCustomRVData* d = Table->GetCells(Row, Col)->GetRVData();
    std::u16string s;
    for (int i = 0; i < d->ItemCount(); ++i) s += d->GetItemTextW(i);
    return s;
  }
};

// The parameter: whether a spelling handler is connected.
struct PageTableEditing : ::testing::TestWithParam<bool>, TTableOnPage {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> Owned;

  void SetUp() override {
    Host.SetBounds(0, 0, 1000, 800);
    Owned = std::make_unique<TSViroZereEdit>(nullptr);
    SRV = Owned.get();
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 0, 900, 700);
    Host.HandleNeeded();
    Load();
    if (!HasFatalFailure() && GetParam()) StartSpelling();
  }
  void TearDown() override {
    if (Owned) Main()->EndLiveSpellingThread();
  }
};

TEST_P(PageTableEditing, ACellEditedByClickAndKeysShowsItsTextOnThePageAndKeepsTheTyping) {
  const TPixelImage before = Page1();
  // A click into cell (0, 0), then the caret to the start of its line.
  Click(InCell(0, 0));
  ASSERT_NE(Table->GetInplaceEdit(), nullptr) << "the click did not open the cell";
  ASSERT_NE(Main()->GetTopLevelEditor(), Main());
  Key(VK_HOME);
  // Entering the cell changes nothing on the page.
  EXPECT_LE(PixelsBeyondTolerance(before, Page1(), 48), 4) << "the cell's text left the page";

  Type(u"Zq");
  ASSERT_TRUE(WaitParked());
  EXPECT_EQ(CellText(0, 0), u"Zqfirst cell");
  const TPixelImage typed = Page1();
  EXPECT_GT(PixelsBeyondTolerance(before, typed, 48), 20) << "the typing is not on the page";

  // Out of the table into the text after it: the page stays as it was, the cell holds the typing.
  Click(InItem(TableNo + 1));
  ASSERT_EQ(Table->GetInplaceEdit(), nullptr);
  ASSERT_EQ(Main()->GetTopLevelEditor(), Main());
  EXPECT_EQ(Table->GetCells(0, 0)->ItemCount(), 1);
  EXPECT_EQ(CellText(0, 0), u"Zqfirst cell");
  EXPECT_LE(PixelsBeyondTolerance(typed, Page1(), 48), 4) << "the typing left the page with the caret";
  // No worker walks the document unless a handler asks for it.
  if (!GetParam()) {
    EXPECT_EQ(Main()->GetRootWordEnumThread(), nullptr);
  }
  ASSERT_TRUE(WaitParked());
  // Closing the document.
  Owned.reset();
}

// A wrong word typed into an emptied cell and left with Tab, for the next cell in the row or the
// first of the next row: the worker marks it in its cell.
TEST_P(PageTableEditing, AWordLeftWithTabIsMarkedInItsCell) {
  if (!GetParam()) GTEST_SKIP() << "no worker runs without a spelling handler";
  const struct { int Row, Col; } cells[] = {{0, 0}, {0, 1}};
  for (const auto& c : cells) {
    SCOPED_TRACE(std::to_string(c.Row) + "," + std::to_string(c.Col));
    Click(InCell(c.Row, c.Col));
    ASSERT_NE(Table->GetInplaceEdit(), nullptr) << "the click did not open the cell";
    // The cell emptied, the worker done with that, then the word typed into the empty cell.
    Key(VK_END);
    for (std::size_t n = CellText(c.Row, c.Col).size(); n > 0; --n) Key(VK_BACK);
    ASSERT_EQ(CellText(c.Row, c.Col), u"");
    ASSERT_TRUE(WaitParked());
    Type(u"wrng");
    Key(VK_TAB);
    ASSERT_TRUE(WaitParked());
    ASSERT_EQ(CellText(c.Row, c.Col), u"wrng");
    EXPECT_TRUE(Table->GetCells(c.Row, c.Col)->GetRVData()->GetItem(0)->IsMisspelled(2));
  }
}

INSTANTIATE_TEST_SUITE_P(Spelling, PageTableEditing, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& I) {
  return I.param ? std::string("WithSpellingHandler") : std::string("WithoutSpeller");
});

// The same in a real window: the pointer clicks into the cell and out of the table, the keys are
// the window system's own, and the window goes with the document at the end.
struct PageTableEditingX11 : ::testing::Test, TTableOnPage {
  std::unique_ptr<TForm> Form;

  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_pagelayout_x11)";
    ASSERT_TRUE(x11_test_util::RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(20, 20, 900, 700);
    SRV = new TSViroZereEdit(Form.get());  // owned by the form
    SRV->SetParent(Form.get());
    SRV->SetBounds(0, 0, Form->GetClientWidth(), Form->GetClientHeight());
    SRV->HandleNeeded();
    Load();
    if (HasFatalFailure()) return;
    StartSpelling();
    ASSERT_TRUE(x11_test_util::ShowInFront(*Form));
    ProcessMessages(100);
    ASSERT_TRUE(page_layout_input::WaitForAllPages(*SRV)) << "the pages were never all made";
    // Shown on a busy machine, the window may still be settling its size (the page drawn blank
    // meanwhile): the comparisons start from the page as it stands once the text is on it and
    // two drawings agree.
    const TPixelImage blank = BlankPage();
    TPixelImage last = Page1();
    ASSERT_TRUE(x11_test_util::WaitUntil([&] {
      ProcessMessages(20);
      TPixelImage now = Page1();
      const bool settled = PixelsBeyondTolerance(blank, now, 48) > 0 && PixelsBeyondTolerance(last, now, 48) == 0;
      last = std::move(now);
      return settled;
    })) << "the page never showed its text";
    ASSERT_TRUE(WaitParked());
  }
  // A white page of page 1's size.
  TPixelImage BlankPage() const {
    const int w = SRV->GetPageWidth100Pix(), h = SRV->GetPageHeight100Pix();
    TBitmap b(w, h);
    b.GetCanvas()->Brush().SetColor(clWhite);
    b.GetCanvas()->FillRect(TRect(0, 0, w, h));
    b.Flush();
    return b.ToPixels();
  }
  std::string Screen(TPoint P) const { return x11_test_util::ScreenPointArgs(SRV->GetHandle(), P); }
  void Xdo(const std::string& Args) { ASSERT_TRUE(x11_test_util::Xdotool(Args)) << Args; }
};

TEST_F(PageTableEditingX11, ARealClickIntoACellTypingThereAndAClickOutKeepTheTextOnThePage) {
  using x11_test_util::WaitUntil;
  const TPixelImage before = Page1();
  Xdo("mousemove " + Screen(InCell(0, 0)) + " click 1");
  ASSERT_TRUE(WaitUntil([&] { return Table->GetInplaceEdit() && Table->GetInplaceEdit()->Focused(); }))
      << "the click did not open the cell";
  Xdo("key Home");
  EXPECT_LE(PixelsBeyondTolerance(before, Page1(), 48), 4) << "the cell's text left the page";
  Xdo("type --delay 30 Zq");
  EXPECT_TRUE(WaitUntil([&] { return CellText(0, 0) == u"Zqfirst cell"; })) << UnicodeToUtf8(CellText(0, 0));
  ASSERT_TRUE(WaitParked());
  const TPixelImage typed = Page1();
  EXPECT_GT(PixelsBeyondTolerance(before, typed, 48), 20) << "the typing is not on the page";
  Xdo("mousemove " + Screen(InItem(TableNo + 1)) + " click 1");
  EXPECT_TRUE(WaitUntil([&] { return Table->GetInplaceEdit() == nullptr; })) << "the caret stayed in the cell";
  EXPECT_EQ(CellText(0, 0), u"Zqfirst cell");
  EXPECT_LE(PixelsBeyondTolerance(typed, Page1(), 48), 4) << "the typing left the page with the caret";
  ASSERT_TRUE(WaitParked());
  // The window closes with the document in it.
  Form.reset();
}

}  // namespace
