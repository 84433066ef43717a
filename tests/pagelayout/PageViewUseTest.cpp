// The page view as a person uses it: Page Up and Page Down move the view and the caret by a
// screen, the vertical bar's thumb follows the view also after the main editor's scroll step
// grew with a long document, live spelling repaints only the lines whose marks change (nothing
// for pages out of view) and the preview leaves its marks out, the window paints the corner
// between the two bars, and an enlarged picture is drawn smoothly.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVItemResizer.h"
#include "engine/editor/RVUndo.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/FontInfo.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/tables/RVTableCellEditor.h"
#include "engine/viewer/RVWordEnumThread.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Threads.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"
#include "support/PageLayoutInput.h"
#include "support/Patience.h"

namespace {

using page_layout_input::PageLayoutOnPages;

constexpr WORD PageUp = 33, PageDown = 34;

// Runs the posted messages (the page keys and repaints are posted) and the live-spelling
// worker's calls until Done, or for at most a minute.
bool RunUntil(const std::function<bool()>& Done) {
  return patience::Until(Done, [] {
    CheckSynchronize(5);
    ProcessMessages(5);
  });
}

struct PageView : PageLayoutOnPages {
  TCustomViroZereEdit* Main() const { return SRV->GetViroZereEdit(); }
  void Press(WORD Key, TShiftState Shift = {}) {
    WORD k = Key;
    Main()->OnKeyDown(Main(), k, Shift);
    ProcessMessages(20);
  }
  // The caret's place in the control, its line's middle.
  int CaretY() const { return (SRV->GetCaretRect().Top + SRV->GetCaretRect().Bottom) / 2; }
};

TEST_F(PageView, PageDownAndPageUpMoveTheViewAndTheCaretByAScreen) {
  Build(6);
  TCustomViroZereEdit* e = Main();
  e->SetSelectionBounds(0, 1, 0, 1);
  SRV->SetVScrollPos(0);
  SRV->CalculateCaretPos();
  const int screen = SRV->GetSRVClientRect().Height();
  const int step = SRV->GetVSmallStep();
  const int y0 = CaretY();
  // Through the key's own road: the editor's key down.
  e->Perform(WM_KEYDOWN, PageDown, 0);
  e->Perform(WM_KEYUP, PageDown, 0);
  ProcessMessages(20);
  EXPECT_NEAR(SRV->GetOffsetDocY(), screen, step);
  EXPECT_GT(e->GetCurItemNo(), 10);
  EXPECT_FALSE(e->SelectionExists());
  EXPECT_TRUE(SRV->IsCaretVisibleOnPage(SRV->GetCurrentPage(), false, true));
  EXPECT_NEAR(CaretY(), y0, 25) << "the caret stays where it was in the view";
  Press(PageDown);
  EXPECT_NEAR(SRV->GetOffsetDocY(), 2 * screen, 2 * step);
  const int twoDown = e->GetCurItemNo();
  Press(PageUp);
  EXPECT_NEAR(SRV->GetOffsetDocY(), screen, 2 * step);
  EXPECT_LT(e->GetCurItemNo(), twoDown);
  Press(PageUp);
  EXPECT_EQ(SRV->GetOffsetDocY(), 0);
  // At the top the caret goes to the document's start.
  Press(PageUp);
  EXPECT_EQ(e->GetCurItemNo(), 0);
  EXPECT_EQ(e->GetOffsetInCurItem(), e->GetRVData()->GetOffsBeforeItem(0));
}

// What Page Down and Page Up leave in the view is what a full repaint there draws, pixel for
// pixel, also once the screen the next key shows was drawn unseen in the pause after the key (that
// drawing leaves the view's picture as it was). Text in several sizes and styles, so that the keys
// show glyphs not drawn before. The caret's columns are left out: it blinks meanwhile.
TEST_F(PageView, PageKeysPaintWhatAFullRepaintPaints) {
  Build(8);
  TCustomViroZereEdit* e = Main();
  TRVStyle* st = e->GetStyle();
  while (st->TextStyles()->Count() < 4) st->TextStyles()->Add();
  for (int k = 1; k < 4; ++k) {
    TFontInfo* f = st->TextStyles()->Items(k);
    f->Assign(st->TextStyles()->Items(0));
    f->SizeDouble = 14 + 6 * k;
    if (k == 2) f->Style = TFontStyles{fsBold};
    if (k == 3) f->Style = TFontStyles{fsItalic};
  }
  for (int i = 0; i < e->GetItemCount(); ++i)
    if (e->GetItem(i)->StyleNo >= 0 && i % 3) e->GetItem(i)->StyleNo = i % 4;
  SRV->Format();
  SRV->UpdateScrollRanges();
  SRV->HandleNeeded();
  e->SetSelectionBounds(0, 1, 0, 1);
  SRV->SetVScrollPos(0);
  SRV->CalculateCaretPos();
  SRV->UpdateRect(SRV->Pages.ClientRect);
  auto picture = [&] {
    SRV->bClientRect->Flush();
    std::vector<TColor> px;
    const TRect caret = SRV->GetCaretRect();
    const TRect client = SRV->GetSRVClientRect();
    for (int y = 0; y < SRV->bClientRect->GetHeight(); ++y)
      for (int x = 0; x < SRV->bClientRect->GetWidth(); ++x) {
        const bool inCaret = x + client.Left >= caret.Left - 2 && x + client.Left < caret.Right + 2 &&
                             y + client.Top >= caret.Top - 2 && y + client.Top < caret.Bottom + 2;
        px.push_back(inCaret ? clNone : SRV->bClientRect->GetPixel(x, y));
      }
    return px;
  };
  auto differing = [](const std::vector<TColor>& A, const std::vector<TColor>& B) {
    int n = 0;
    for (std::size_t i = 0; i < std::min(A.size(), B.size()); ++i) n += A[i] != B[i];
    return A.size() == B.size() ? n : -1;
  };
  for (const auto& [name, key] :
       {std::pair{"Page Down", PageDown}, std::pair{"Page Down to a screen drawn unseen", PageDown},
        std::pair{"again", PageDown}, std::pair{"Page Up", PageUp}}) {
    SCOPED_TRACE(name);
    const float before = SRV->GetOffsetDocY();
    Press(key);
    ASSERT_NE(SRV->GetOffsetDocY(), before) << "the view did not move";
    const std::vector<TColor> shown = picture();
    // The pause after the key: the next screen is drawn where nobody sees it.
    for (int i = 0; i < 6; ++i) {
      ProcessMessages(50);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::vector<TColor> afterPause = picture();
    EXPECT_EQ(differing(shown, afterPause), 0) << "the pause changed the view";
    SRV->UpdateRect(SRV->Pages.ClientRect);
    EXPECT_EQ(differing(shown, picture()), 0) << "the key's picture is not the full repaint's";
  }
}

TEST_F(PageView, ShiftPageDownSelectsAndCtrlPageDownGoesToTheNextPage) {
  Build(4);
  TCustomViroZereEdit* e = Main();
  e->SetSelectionBounds(2, 3, 2, 3);
  SRV->SetVScrollPos(0);
  SRV->CalculateCaretPos();
  Press(PageDown, TShiftState{ssShift});
  Press(PageDown, TShiftState{ssShift});
  ASSERT_TRUE(e->SelectionExists());
  int si = 0, so = 0, ei = 0, eo = 0;
  e->GetSelectionBounds(si, so, ei, eo, false);
  EXPECT_EQ(si, 2);
  EXPECT_EQ(so, 3);
  EXPECT_EQ(ei, e->GetCurItemNo());
  EXPECT_GT(ei, 20);
  // Ctrl: a page at a time, the caret at the page's start.
  e->SetSelectionBounds(0, 1, 0, 1);
  SRV->SetVScrollPos(0);
  SRV->CalculateCaretPos();
  ASSERT_EQ(SRV->GetCurrentPage(), 1);
  Press(PageDown, TShiftState{ssCtrl});
  EXPECT_EQ(SRV->GetCurrentPage(), 2);
  EXPECT_EQ(e->GetCurItemNo(), SRV->Pages.Records[1].StartItemNo);
  Press(PageUp, TShiftState{ssCtrl});
  EXPECT_EQ(SRV->GetCurrentPage(), 1);
}

// Page Down goes on through a document until its end, and Page Up back to its start, each press
// moving the view and the caret with it, whatever stands where the view's new top lands: a table
// that page breaks split (the same chapter twice, the second table starting where the first one
// ended), a table row taller than a page (also as the document's last item), a paragraph whose
// footnote takes most of its page (views that show notes alone).
TEST_F(PageView, PageKeysMoveThroughSplitTablesTallRowsAndNotes) {
  using page_layout_input::LineText;
  enum TKind { SplitTables, TallRow, TallLastRow, Notes };
  struct TCase {
    const char* Name;
    TKind Kind;
  };
  const TCase Cases[] = {{"tables split by page breaks", SplitTables},
                         {"a row taller than a page", TallRow},
                         {"a last row taller than a page, at the document's end", TallLastRow},
                         {"footnotes", Notes}};
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TCustomViroZereEdit* e = Main();
    e->Clear();
    TCustomRVData* d = e->GetRVData();
    // A table whose row TallRow has Lines lines in each cell, the others one.
    auto table = [&](int Rows, int TallRow, int Lines) {
      auto t = TRVTableItemInfo::CreateEx(Rows, 2, d);
      for (int r = 0; r < Rows; ++r)
        for (int col = 0; col < 2; ++col) {
          TRVTableCellData* cell = t->GetCells(r, col);
          cell->Clear();
          for (int i = 0; i < (r == TallRow ? Lines : 1); ++i) cell->AddNL(LineText(r * 2 + col + i), 0, 0);
        }
      d->AddItem(u"", std::move(t));
    };
    int n = 0;
    for (int chapter = 0; chapter < (c.Kind == SplitTables ? 2 : 1); ++chapter) {
      for (int i = 0; i < 20; ++i) e->AddNL(LineText(n++), 0, 0);
      switch (c.Kind) {
        case SplitTables: table(120, 0, 1); break;
        case TallRow: table(3, 0, 400); break;
        case TallLastRow: table(3, 2, 400); break;
        case Notes:
          for (int i = 0; i < 12; ++i) {
            e->AddNL(LineText(n++), 0, 0);
            auto note = std::make_unique<TRVFootnoteItemInfo>(d, 0, 1, false);
            for (int k = 0; k < 25; ++k) note->GetDocument()->AddNL(LineText(k), 0, 0);
            d->AddItem(u"", std::move(note));
          }
          break;
      }
    }
    if (c.Kind != TallLastRow)
      for (int i = 0; i < 10; ++i) e->AddNL(LineText(n++), 0, 0);
    SRV->Format();
    e->SetVSmallStep(10);
    SRV->UpdateScrollRanges();
    ASSERT_GE(SRV->GetPageCount(), 2);
    e->SetSelectionBounds(0, 1, 0, 1);
    SRV->SetVScrollPos(0);
    SRV->CalculateCaretPos();
    const int last = d->ItemCount() - 1;
    // The caret goes with the view: it stands in the view after every press (it stayed in the
    // cell first reached, pages above, or at the text beyond a view of notes alone), and a
    // letter typed there goes in where the person sees it, the view staying.
    auto caretInView = [&] {
      const TRect caret = SRV->GetDrawnCaretRect(), client = SRV->GetSRVClientRect();
      return caret.Left != -1 && caret.Bottom > client.Top && caret.Top < client.Bottom;
    };
    int presses = 0;
    for (float before = -1; presses < 200 && SRV->GetOffsetDocY() != before; ++presses) {
      before = SRV->GetOffsetDocY();
      Press(PageDown);
      EXPECT_TRUE(caretInView()) << "Page Down " << presses + 1 << " left the caret out of the view";
      if (c.Kind == SplitTables && presses == 3) {
        const float shown = SRV->GetOffsetDocY();
        e->GetTopLevelEditor()->Perform(WM_CHAR, u'x', 0);
        ProcessMessages(20);
        EXPECT_NEAR(SRV->GetOffsetDocY(), shown, SRV->GetSRVClientRect().Height() / 2.0F)
            << "the letter took the view away";
        EXPECT_TRUE(caretInView()) << "the letter went in out of the view";
      }
    }
    EXPECT_LT(presses, 200);
    // The view at the bar's end, or (the last page's foot below the document's end being empty)
    // showing the document's end with the caret there.
    const bool barEnd = SRV->GetVScrollPos() == SRV->ScrollBarV->GetMax() - SRV->ScrollBarV->GetPageSize() + 1;
    EXPECT_TRUE(barEnd || (e->GetCurItemNo() == last && caretInView()))
        << "Page Down stopped before the end of the document";
    Press(PageDown);
    EXPECT_EQ(e->GetCurItemNo(), last) << "at the end the caret goes to the document's end";
    presses = 0;
    for (float before = -1; presses < 200 && SRV->GetOffsetDocY() != before; ++presses) {
      before = SRV->GetOffsetDocY();
      Press(PageUp);
      EXPECT_TRUE(caretInView()) << "Page Up " << presses + 1 << " left the caret out of the view";
    }
    EXPECT_EQ(SRV->GetOffsetDocY(), 0) << "Page Up stopped before the start of the document";
    Press(PageUp);
    EXPECT_EQ(e->GetCurItemNo(), 0);
  }
}

// A document of three hundred pages; the main editor's scroll step then grows (as it does when a
// long document's scroll units run out): the bar counts the new steps, so the view stays where it
// was, the thumb shows where the view is and a click beside it moves the view by one screen.
TEST_F(PageView, TheThumbFollowsTheViewOfAThreeHundredPageDocument) {
  TCustomViroZereEdit* e = Main();
  e->Clear();
  for (int i = 0; i < 300 * 62; ++i) e->AddNL(page_layout_input::LineText(i), 0, 0);
  SRV->Format();
  ASSERT_GE(SRV->GetPageCount(), 280);
  ShowPage(166);
  const float shown = SRV->GetOffsetDocY();
  e->SetVSmallStep(11);
  SRV->Format();
  ProcessMessages(50);
  const int step = SRV->GetVSmallStep();  // the editor may settle on another step of its own
  ASSERT_GT(step, 1);
  EXPECT_NEAR(SRV->GetOffsetDocY(), shown, step) << "the view moved when the step changed";
  EXPECT_EQ(SRV->GetVScrollPos(), SRVRound(SRV->GetOffsetDocY() / step));
  TSRVCustomScrollBar* bar = SRV->ScrollBarV;
  const int track = bar->GetClientRect().Height();
  const int client = SRV->GetSRVClientRect().Height();
  const double total = static_cast<double>(bar->GetMax() + 1) * SRV->GetVSmallStep();
  EXPECT_EQ(bar->GetPageSize(), client / step);
  for (int page : {1, 100, 166, SRV->GetPageCount() - 1}) {
    SCOPED_TRACE(page);
    ShowPage(page);
    const TRect t = bar->ThumbRect();
    EXPECT_GE(t.Height(), 8);
    EXPECT_LE(t.Height(), std::max(8.0, track * client / total) + 2);
    // Where the view's top is in the document, the thumb's top is in the track's free part.
    const double view = SRV->GetOffsetDocY() / (total - client);
    EXPECT_NEAR(static_cast<double>(t.Top) / (track - t.Height()), view, 0.02);
  }
  // A click below the thumb: one screen down, not several pages.
  ShowPage(100);
  const float before = SRV->GetOffsetDocY();
  bar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, track - 3));
  bar->Perform(WM_LBUTTONUP, 0, MakeLParam(5, track - 3));
  EXPECT_NEAR(SRV->GetOffsetDocY() - before, client, 2 * SRV->GetVSmallStep());
}

// Live spelling marks words from a worker thread. Each mark changes its own line only: lines out
// of view paint nothing, and the whole view is never painted again for a mark (four marks in
// each of eight lines here).
TEST_F(PageView, LiveSpellingRepaintsOnlyTheMarkedLinesInView) {
  struct TCase {
    const char* Name;
    bool WordsInView;
  };
  for (const TCase& c : {TCase{"words on page 3 only", false}, TCase{"words on page 1", true}}) {
    SCOPED_TRACE(c.Name);
    Build(3);
    SRV->HandleNeeded();  // repaints are carried out through the control's window
    SRV->SetVScrollPos(0);
    ProcessMessages(20);
    TCustomViroZereEdit* e = Main();
    // Unknown words in eight paragraphs of the page wanted.
    const int first = c.WordsInView ? 5 : SRV->Pages.Records[2].StartItemNo + 3;
    for (int i = first; i < first + 8; ++i) e->GetRVData()->SetItemTextW(i, u"zzq qqz zzq word word zzq");
    SRV->Format();
    SRV->SetVScrollPos(0);
    SRV->UpdateRect(SRV->Pages.ClientRect);
    ProcessMessages(20);
    int paints = 0, fullRedraws = 0;
    SRV->OnPaint = [&](TObject*, TCanvas*, bool) { ++paints; };
    SRV->OnFullRedraw = [&](TObject*) { ++fullRedraws; };
    SRV->SetOnSpellingCheck([](TObject*, const TRVUnicodeString& Word, int, bool& Misspelled) {
      Misspelled = Word == u"zzq" || Word == u"qqz";
    });
    e->StartLiveSpelling();
    auto checked = [&] {
      for (int i = 0; i < e->GetItemCount(); ++i)
        if (!e->GetItem(i)->ItemState.Contains(rvisSpellChecked)) return false;
      return true;
    };
    ASSERT_TRUE(RunUntil(checked));
    ProcessMessages(50);
    e->EndLiveSpellingThread();
    int marked = 0;
    for (int i = first; i < first + 8; ++i) marked += e->GetItem(i)->WordPaintList ? 1 : 0;
    EXPECT_EQ(marked, 8);
    EXPECT_EQ(fullRedraws, 0);
    if (c.WordsInView) {
      EXPECT_GT(paints, 0) << "the marks in view were not painted";
      // At most one paint a mark (of its line), as the worker marks one word at a time.
      EXPECT_LE(paints, 4 * 8) << "more paints than marks";
    } else {
      EXPECT_EQ(paints, 0) << "marks out of view painted the view";
    }
    SRV->OnPaint = nullptr;
    SRV->OnFullRedraw = nullptr;
    SRV->SetOnSpellingCheck(nullptr);
  }
}

// The preview shows the page as it prints: the view in edit mode underlines the words live
// spelling marked; the same page in preview has its text but not one pixel of the underline.
TEST_F(PageView, ThePreviewLeavesOutTheLiveSpellingMarks) {
  Build(2);
  SRV->HandleNeeded();
  SRV->SetVScrollPos(0);
  TCustomViroZereEdit* e = Main();
  for (int i = 1; i <= 6; ++i) e->GetItem(i)->AddMisspelling(1, 4);
  // The text area of page 1 (the printer's printable area may be framed on the page in red too).
  const TRect sheet = SRV->Pages.GetPageClientRect(1);
  const TRect page(sheet.Left + SRV->Pages.GetLeftMarginPix(1), sheet.Top + SRV->Pages.GetTopMarginPix(),
                   sheet.Right - SRV->Pages.GetRightMarginPix(1), sheet.Bottom - SRV->Pages.GetBottomMarginPix());
  auto count = [&](bool Underline) {
    SRV->UpdateRect(SRV->Pages.ClientRect);
    if (!SRV->bClientRect) return -1;
    TBitmap& b = *SRV->bClientRect;
    b.Flush();
    int n = 0;
    for (int y = std::max(page.Top, 0); y < std::min(page.Bottom, b.GetHeight()); ++y)
      for (int x = std::max(page.Left, 0); x < std::min(page.Right, b.GetWidth()); ++x) {
        const TColor c = b.GetPixel(x, y);
        n += Underline ? c == e->GetStyle()->LiveSpellingColor : c == clBlack;
      }
    return n;
  };
  struct TCase {
    const char* Name;
    TSRVViewMode Mode;
    bool Marks;
  };
  for (const TCase& c : {TCase{"edit mode", srvvmEditMode, true}, TCase{"preview", srvvmPreviewMode, false},
                         TCase{"edit mode again", srvvmEditMode, true}}) {
    SCOPED_TRACE(c.Name);
    SRV->GetViewProperty()->SetViewMode(c.Mode);
    EXPECT_GT(count(false), 500) << "the page's text";
    if (c.Marks)
      EXPECT_GT(count(true), 6 * 10);
    else
      EXPECT_EQ(count(true), 0);
  }
}

// Checking the document again (live spelling started again) paints nothing where the marks stay
// the same; a mark that goes away or appears paints its line.
TEST_F(PageView, LiveSpellingCheckedAgainPaintsOnlyTheMarksThatChange) {
  Build(3);
  SRV->HandleNeeded();
  SRV->SetVScrollPos(0);
  ProcessMessages(20);
  TCustomViroZereEdit* e = Main();
  const int first = 5, count = 8;
  for (int i = first; i < first + count; ++i) e->GetRVData()->SetItemTextW(i, u"zzq qqz zzq word word zzq");
  SRV->Format();
  SRV->SetVScrollPos(0);
  SRV->UpdateRect(SRV->Pages.ClientRect);
  ProcessMessages(20);
  auto checked = [&] {
    for (int i = 0; i < e->GetItemCount(); ++i)
      if (!e->GetItem(i)->ItemState.Contains(rvisSpellChecked)) return false;
    return true;
  };
  int paints = 0;
  SRV->OnPaint = [&](TObject*, TCanvas*, bool) { ++paints; };
  // One pass with the given unknown words; the paints it caused.
  auto pass = [&](std::function<bool(const TRVUnicodeString&)> Unknown) {
    SRV->SetOnSpellingCheck(
        [Unknown](TObject*, const TRVUnicodeString& Word, int, bool& Misspelled) { Misspelled = Unknown(Word); });
    paints = 0;
    e->StartLiveSpelling();
    EXPECT_TRUE(RunUntil(checked));
    ProcessMessages(50);
    e->EndLiveSpellingThread();
    ProcessMessages(20);
    return paints;
  };
  auto zzqAndQqz = [](const TRVUnicodeString& w) { return w == u"zzq" || w == u"qqz"; };
  EXPECT_GT(pass(zzqAndQqz), 0) << "the first marks were not painted";
  EXPECT_EQ(pass(zzqAndQqz), 0) << "marks that stayed the same were painted again";
  for (int i = first; i < first + count; ++i) {
    EXPECT_TRUE(e->GetItem(i)->IsMisspelled(1)) << i;
    EXPECT_TRUE(e->GetItem(i)->IsMisspelled(5)) << i;
  }
  // "qqz" is known now: its marks go away, and their lines are painted.
  EXPECT_GT(pass([](const TRVUnicodeString& w) { return w == u"zzq"; }), 0) << "removed marks stayed on screen";
  for (int i = first; i < first + count; ++i) {
    EXPECT_TRUE(e->GetItem(i)->IsMisspelled(1)) << i;
    EXPECT_FALSE(e->GetItem(i)->IsMisspelled(5)) << i;
  }
  // Every word is known: no mark is added, and the lines of the marks that went are painted.
  EXPECT_GT(pass([](const TRVUnicodeString&) { return false; }), 0) << "removed marks stayed on screen";
  for (int i = first; i < first + count; ++i) EXPECT_FALSE(e->GetItem(i)->WordPaintList) << i;
  SRV->OnPaint = nullptr;
  SRV->SetOnSpellingCheck(nullptr);
}

// What the window paints, as the window system would show it (the scroll bars included).
std::unique_ptr<TBitmap> WindowPicture(TSViroZereEdit& SRV) {
  auto shot = std::make_unique<TBitmap>(SRV.GetWidth(), SRV.GetHeight());
  shot->GetCanvas()->Brush().SetColor(static_cast<TColor>(0x123456));
  shot->GetCanvas()->FillRect(TRect(0, 0, SRV.GetWidth(), SRV.GetHeight()));
  EXPECT_TRUE(PrintWindow(SRV.GetHandle(), shot->GetCanvas()->GetHandle(), 0));
  shot->Flush();
  return shot;
}

TEST_F(PageView, TheCornerBetweenTheScrollBarsIsPaintedLikeThem) {
  Build(2);
  SRV->SetBounds(0, 0, 600, 500);  // narrower than the page: both bars
  ProcessMessages(20);
  ASSERT_TRUE(SRV->PanelRight->GetVisible());
  ASSERT_TRUE(SRV->PanelBottom->GetVisible());
  const TRect client = SRV->GetSRVClientRect();
  ASSERT_LT(client.Right, SRV->GetWidth());
  ASSERT_LT(client.Bottom, SRV->GetHeight());
  const auto shot = WindowPicture(*SRV);
  const TColor face = static_cast<TColor>(ColorToRGB(clBtnFace));
  for (int y = client.Bottom; y < SRV->GetHeight(); ++y)
    for (int x = client.Right; x < SRV->GetWidth(); ++x) ASSERT_EQ(shot->GetPixel(x, y), face) << x << "," << y;
}

TEST_F(PageView, DraggingAPicturesCornerShowsItsOutlineBeforeTheRelease) {
  Build(1);
  TCustomViroZereEdit* e = Main();
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(100, 50);
  e->AddItem(u"pic", new TRVGraphicItemInfo(e->GetRVData(), std::move(bmp), rvvaBaseline));
  const int itemNo = e->GetRVData()->ItemCount() - 1;
  SRV->Format();
  e->SetSelectionBounds(itemNo, 0, itemNo, 1);
  TRVItemResizer* resizer = e->GetEditRVData()->GetResizer();
  ASSERT_NE(resizer, nullptr);
  const TPoint corner(resizer->GetObjectLeft() + resizer->GetWidth() - 2,
                      resizer->GetObjectTop() + resizer->GetHeight() - 2);
  SRV->ScrollToItem(e->GetRVData(), itemNo, false, false, false);
  ProcessMessages(20);
  ASSERT_TRUE(SRV->DetectObjectResize(corner, TPoint(300, 300), true));
  ProcessMessages(20);
  const auto pressed = WindowPicture(*SRV);
  SRV->TrackObjectResize(corner, TPoint(corner.X + 60, corner.Y));
  ProcessMessages(20);
  // The window shows the outline of the new size: pixels differ along its edges, right of the
  // picture as it still is.
  const auto dragged = WindowPicture(*SRV);
  int changed = 0, rightmost = -1;
  for (int y = 0; y < SRV->GetHeight(); ++y)
    for (int x = 0; x < SRV->GetWidth(); ++x)
      if (pressed->GetPixel(x, y) != dragged->GetPixel(x, y)) {
        ++changed;
        rightmost = std::max(rightmost, x);
      }
  EXPECT_GT(changed, 100) << "no outline on the window";
  SRV->FinishObjectResize();
  auto* pic = static_cast<TRVGraphicItemInfo*>(e->GetRVData()->GetItem(itemNo));
  EXPECT_GT(pic->GetImageWidth(e->GetStyle()), 150);
  EXPECT_GT(rightmost, 0);
}

TEST_F(PageView, AnEnlargedPictureIsDrawnSmoothly) {
  Build(1);
  TCustomViroZereEdit* e = Main();
  // Black and white columns, two pixels each, shown eight times as large.
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) bmp->SetPixel(x, y, (x / 2) % 2 ? clWhite : clBlack);
  auto* pic = new TRVGraphicItemInfo(e->GetRVData(), std::move(bmp), rvvaBaseline);
  pic->ImageWidth = 64;
  pic->ImageHeight = 64;
  e->GetRVData()->Clear();
  e->AddItem(u"pic", pic);
  SRV->Format();
  e->SetSelectionBounds(0, 1, 0, 1);
  SRV->SetVScrollPos(0);
  SRV->UpdateRect(SRV->Pages.ClientRect);
  SRV->bClientRect->Flush();
  // Inside the picture (the box its black pixels span) grey steps between the columns, not only
  // hard edges.
  TBitmap& b = *SRV->bClientRect;
  const TRect page = PageRect(1);
  auto grey = [&](int x, int y, int& level) {
    const TColor c = b.GetPixel(x, y);
    level = GetRValue(c);
    return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
  };
  TRect box(page.Right, page.Bottom, page.Left, page.Top);
  for (int y = page.Top; y < std::min(page.Bottom, page.Top + 400); ++y)
    for (int x = page.Left; x < page.Right; ++x) {
      int level = 0;
      if (grey(x, y, level) && level < 16)
        box =
            TRect(std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1));
    }
  ASSERT_GE(box.Width(), 40) << "the picture is not on the page";
  std::set<int> levels;
  for (int y = box.Top + 4; y < box.Bottom - 4; ++y)
    for (int x = box.Left; x < box.Right; ++x) {
      int level = 0;
      if (grey(x, y, level) && level > 24 && level < 232) levels.insert(level);
    }
  EXPECT_GE(levels.size(), 3u) << "the enlarged picture has hard edges only";
}

}  // namespace
// A word typed in the main text, in a table's cell and in a cell of a table nested in a cell, on
// pages and in a plain editor, is one typing step of the editor it was typed in; Ctrl+Z with the
// view scrolled away from it takes back its last letter and brings the change into view.
TEST_F(PageView, AWordTypedIsOneTypingStepAndItsUndoComesIntoView) {
  enum TRoad { MainText, Cell, NestedCell };
  struct TCase {
    const char* Name;
    TRoad Road;
    bool OnPages;
  };
  const TCase Cases[] = {{"main text on pages", MainText, true},
                         {"a cell on pages", Cell, true},
                         {"a nested cell on pages", NestedCell, true},
                         {"main text", MainText, false},
                         {"a cell", Cell, false},
                         {"a nested cell", NestedCell, false}};
  TPanel plainHost{nullptr};
  plainHost.SetBounds(0, 0, 700, 400);
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TViroZereEdit> plain;
    TCustomViroZereEdit* e = Main();
    if (!c.OnPages) {
      plain = std::make_unique<TViroZereEdit>(nullptr);
      plain->SetParent(&plainHost);
      plain->SetBounds(0, 0, 600, 300);
      plain->SetStyle(Main()->GetStyle());
      plain->HandleNeeded();
      e = plain.get();
    }
    e->Clear();
    TCustomRVData* d = e->GetRVData();
    // Text, a 2 x 2 table (with a table in its first cell) 150 lines down, text.
    for (int i = 0; i < 150; ++i) e->AddNL(page_layout_input::LineText(i), 0, 0);
    auto t = TRVTableItemInfo::CreateEx(2, 2, d);
    TRVTableItemInfo* table = t.get();
    TRVTableCellData* first = table->GetCells(0, 0);
    first->AddItem(u"", TRVTableItemInfo::CreateEx(1, 2, first).release());
    d->AddItem(u"", std::move(t));
    for (int i = 0; i < 150; ++i) e->AddNL(page_layout_input::LineText(i), 0, 0);
    if (c.OnPages) {
      SRV->Format();
      e->SetVSmallStep(10);
      SRV->UpdateScrollRanges();
      SRV->ScrollToItem(d, 150, /*SetCaret=*/true, false, false);
    } else {
      e->Format();
      e->SetSelectionBounds(150, 0, 150, 0);
    }
    ProcessMessages(20);
    TCustomViroZereEdit* typed = e;
    if (c.Road == MainText) {
      e->SetSelectionBounds(151, 1, 151, 1);
    } else {
      table->EditCell(0, c.Road == Cell ? 1 : 0);
      typed = table->GetInplaceEdit();
      ASSERT_NE(typed, nullptr);
      if (c.Road == NestedCell) {
        auto* inner = dynamic_cast<TRVTableItemInfo*>(typed->GetRVData()->GetItem(typed->GetItemCount() - 1));
        ASSERT_NE(inner, nullptr);
        inner->EditCell(0, 1);
        typed = inner->GetInplaceEdit();
        ASSERT_NE(typed, nullptr);
      }
    }
    ASSERT_EQ(e->GetTopLevelEditor(), typed);
    for (char16_t ch : std::u16string(u"Garderobe")) {
      typed->Perform(WM_KEYDOWN, 'A', 0);
      typed->Perform(WM_CHAR, ch, 0);
      typed->Perform(WM_KEYUP, 'A', 0);
    }
    ProcessMessages(20);
    TRVUndoList& undo = *typed->GetEditRVData()->UndoList;
    ASSERT_EQ(undo.Count(), 1) << "one step for the word";
    EXPECT_EQ(undo.Items(0)->UndoType, rvutTyping);
    const int itemNo = typed->GetCurItemNo();
    const std::u16string word = typed->GetRVData()->GetItemTextW(itemNo);
    ASSERT_EQ(word.substr(0, 9), u"Garderobe");
    // The view away from the word, the caret staying in it; Ctrl+Z.
    if (c.OnPages)
      SRV->SetVScrollPos(0);
    else
      e->SetVScrollPos(0);
    ProcessMessages(20);
    std::array<BYTE, 256> keys{};
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys.data());
    typed->Perform(WM_KEYDOWN, 'Z', 0);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys.data());
    ProcessMessages(20);
    EXPECT_EQ(typed->GetRVData()->GetItemTextW(itemNo), word.substr(0, 8) + word.substr(9)) << "one letter back";
    // The caret's line in the view: on pages, scrolling to it when hidden leaves the view as it
    // is; in a plain editor, its top within the root editor's view.
    TRVEditRVData* lines = typed->GetEditRVData();
    ASSERT_GE(lines->CaretDrawItemNo, 0);
    if (c.OnPages) {
      EXPECT_GT(SRV->GetVScrollPos(), 100) << "the view stayed away from the change";
      const float shown = SRV->GetOffsetDocY();
      SRV->ScrollToDrawItem(lines, lines->CaretDrawItemNo, false, /*OnlyWhenHidden=*/true);
      EXPECT_EQ(SRV->GetOffsetDocY(), shown) << "the change is not wholly in the view";
    } else {
      int left = 0, top = 0;
      static_cast<TCustomRVFormattedData*>(d)->GetItemClientCoords(c.Road == MainText ? 151 : 150, left, top);
      EXPECT_GT(e->GetVScrollPos(), 0) << "the view stayed away from the change";
      EXPECT_GE(top + (c.Road == MainText ? 0 : 20), 0);
      EXPECT_LT(top, e->GetHeight()) << "the change is not in the view";
    }
  }
}
