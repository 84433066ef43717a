// Keys typed on a page of the page-layout editor: the control repaints only the lines the key
// changed and makes the pages again only when lines moved, so after every key the pages must be
// those a fresh pagination makes and the buffer must show what a repaint of the whole view shows.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PageViewOnForm.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVWordPainter.h"
#include "engine/layout/DrawLines.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "pagelayout/SRVPaintRects.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Printers.h"
#include "support/GeneratedDocument.h"
#include "support/Patience.h"
#include "support/PixelCompare.h"

namespace {

// Remembers the parts of the window it was asked to paint (the clip box of each paint) and the parts
// of its buffer it drew again, and counts the pointer's moves it handles.
class TPaintRecordingSRV : public TSViroZereEdit {
 public:
  using TSViroZereEdit::TSViroZereEdit;
  std::vector<TRect> Painted, Drawn;
  void UpdateRect(TRect PaintRect) override {
    Drawn.push_back(PaintRect);
    TSViroZereEdit::UpdateRect(PaintRect);
  }
  int PointerMoves = 0;
  TPoint LastMove;

 protected:
  void MouseMove(TShiftState Shift, int X, int Y) override {
    ++PointerMoves;
    LastMove = TPoint(X, Y);
    TSViroZereEdit::MouseMove(Shift, X, Y);
  }
  void Paint() override {
    RECT box{};
    GetClipBox(GetCanvas()->GetHandle(), &box);
    Painted.push_back(box);
    TSViroZereEdit::Paint();
  }
};

// The view's zoom and the columns of pages it may show: one, as the page tests ask, or as many as
// fit (the program's view), which is one column at 100 % in the test's window.
struct TPagesView {
  int Zoom, MaxColumns;
};

struct TypingOnPages : ::testing::TestWithParam<TPagesView> {
  std::unique_ptr<TForm> Form;
  TPaintRecordingSRV* SRV = nullptr;  // owned by the form
  TCustomViroZereEdit* Editor = nullptr;

  void SetUp() override {
    SRV = MakePageViewForm<TPaintRecordingSRV>(Form, GetParam().Zoom);
    SRV->GetViewProperty()->SetMaxPageColCount(GetParam().MaxColumns);
    Editor = SRV->GetViroZereEdit();
    SetGeneratedDocumentStyles(*SRV->GetInternalRVStyle());
    GenerateDocument(*Editor->GetRVData(), {.Seed = 12, .Pages = 6, .Pictures = false});
    ShowPageViewForm(*Form, *SRV);
  }
  void TearDown() override { Form.reset(); }

  // Page 2 at the top of the view and a click into its text, Down lines below its first line.
  void ClickOnPage2(int Down) {
    const int top = SRV->Pages.GetPageClientRect(2).Top + static_cast<int>(SRV->GetOffsetDocY());
    SRV->SetVScrollPos(top / SRV->GetVSmallStep());
    ProcessMessages(0);
    const TRect c = SRV->GetSRVClientRect(), r = SRV->Pages.GetPageClientRect(2);
    const double z = SRV->Pages.ZoomPercent / 100.0;
    const int x = c.Left + r.Left + static_cast<int>((SRV->Pages.GetLeftMarginPix(2) + 120) * z);
    const int y = c.Top + r.Top + static_cast<int>((SRV->Pages.GetTopMarginPix() + 20 + 19 * Down) * z);
    SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
    SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(x, y));
    ProcessMessages(0);
  }
  void Type(char16_t Ch) {
    Editor->Perform(WM_KEYDOWN, 'X', 0);
    Editor->Perform(WM_CHAR, Ch, 0);
    Editor->Perform(WM_KEYUP, 'X', 0);
    SRV->Update();
  }
  TPixelImage Shown() { return ShownBuffer(*SRV); }
  // The height the window's paints since Painted was cleared span together (there is one), or the
  // parts of the buffer drawn since Drawn was (0: none).
  int PaintedHeight() const { return SpannedHeight(SRV->Painted); }
  static int SpannedHeight(const std::vector<TRect>& Rects) {
    if (Rects.empty()) return 0;
    int top = Rects[0].Top, bottom = Rects[0].Bottom;
    for (const TRect& r : Rects) {
      top = std::min(top, r.Top);
      bottom = std::max(bottom, r.Bottom);
    }
    return bottom - top;
  }
  // The point of the window that a pixel of Shown() lies on (the buffer may have finer pixels).
  TPoint WindowPoint(const TPixelImage& Image, int X, int Y) const {
    const TRect client = SRV->Pages.ClientRect;
    return TPoint(client.Left + X * client.Width() / Image.Width, client.Top + Y * client.Height() / Image.Height);
  }
};

struct TPageBounds {
  TRect Band;
  int Start, End, StartDraw;
  bool operator==(const TPageBounds&) const = default;
};

std::vector<TPageBounds> PagesOf(TSViroZereEdit& SRV) {
  std::vector<TPageBounds> pages;
  for (int n = 0; n < SRV.GetPageCount(); ++n) {
    const TSRVPageRecord& r = SRV.Pages.Records[static_cast<std::size_t>(n)];
    pages.push_back({r.Band, r.StartItemNo, r.EndItemNo, r.StartDrawItemNo});
  }
  return pages;
}

// Expects the pages a fresh pagination makes to be those there are, then repaints the whole view:
// the pixels of the buffer that repaint changed from Shown (the buffer before it).
int PixelsAFreshLayoutChanges(TSViroZereEdit& SRV, const TPixelImage& Shown) {
  const std::vector<TPageBounds> pages = PagesOf(SRV);
  SRV.RecalculatePages();
  EXPECT_EQ(PagesOf(SRV), pages) << "a fresh pagination made other pages";
  SRV.UpdateRect(SRV.Pages.ClientRect);
  return PixelsBeyondTolerance(ShownBuffer(SRV), Shown, 0);
}

// After each key (one that leaves the lines where they were, then enough to wrap the paragraph
// onto a new line and push the pages below), the pages and the buffer are those of a fresh
// pagination and a repaint of the whole view.
TEST_P(TypingOnPages, EveryKeyLeavesThePagesAndTheViewAsAFullRepaintMakesThem) {
  ClickOnPage2(3);
  ASSERT_EQ(SRV->GetCurrentPage(), 2);
  ASSERT_TRUE(SRV->bClientRect);
  TRVEditRVData* data = Editor->GetEditRVData();
  const int item = data->GetCurItemNo(), lines = data->DrawItems->Count();
  const int length = data->GetItemTextLength(item);
  bool moved = false;
  for (int k = 0; k < 120 && !moved; ++k) {
    SCOPED_TRACE("key " + std::to_string(k + 1));
    SRV->Update();
    SRV->Painted.clear();
    const TPixelImage before = Shown();
    Type(k % 6 == 5 ? u' ' : u'x');
    moved = data->DrawItems->Count() != lines;
    const TPixelImage shown = Shown();
    // Every pixel of the buffer that changed was shown in the window again.
    int unshown = 0;
    for (int y = 0; y < shown.Height; ++y)
      for (int x = 0; x < shown.Width; ++x) {
        if (shown.At(x, y) == before.At(x, y)) continue;
        const TPoint p = WindowPoint(shown, x, y);
        bool in = false;
        for (const TRect& r : SRV->Painted)
          in = in || (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom);
        unshown += !in;
      }
    EXPECT_EQ(unshown, 0);
    ASSERT_EQ(PixelsAFreshLayoutChanges(*SRV, shown), 0);
    if (k == 0) {
      EXPECT_FALSE(moved) << "the first key should keep the lines where they were";
    }
  }
  EXPECT_TRUE(moved) << "the keys never wrapped the paragraph onto a new line";
  EXPECT_GT(data->GetItemTextLength(item), length + 1) << "the first key already moved lines";
}

// Misspelled words' marks on the caret's line and the lines around it: after every key the
// window shows them as a repaint of the whole view does (a key's repaint draws only the marks
// that reach its part of the view).
TEST_P(TypingOnPages, MisspelledWordsMarksAfterAKeyAreThoseOfAWholeRepaint) {
  ClickOnPage2(3);
  ASSERT_EQ(SRV->GetCurrentPage(), 2);
  TRVEditRVData* data = Editor->GetEditRVData();
  const int caretDraw = data->Item2FirstDrawItem(data->GetCurItemNo());
  SRV->UpdateRect(SRV->Pages.ClientRect);
  const TPixelImage unmarked = Shown();
  for (int i = std::max(0, caretDraw - 12); i < std::min(data->DrawItems->Count(), caretDraw + 12); ++i) {
    const TRVDrawLineInfo* d = data->DrawItems->Get(i);
    TCustomRVItemInfo* item = data->GetItem(d->ItemNo);
    if (item->StyleNo < 0 || d->TextLength <= 0) continue;
    if (!item->WordPaintList) item->WordPaintList = std::make_unique<TRVWordPainterList>();
    item->WordPaintList->Add(new TRVWordMisspellPainter(d->Offs, d->TextLength));
  }
  SRV->UpdateRect(SRV->Pages.ClientRect);
  ASSERT_GT(PixelsBeyondTolerance(Shown(), unmarked, 0), 0) << "no mark shows";
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE("key " + std::to_string(k + 1));
    Type(k % 3 == 2 ? u' ' : u'x');
    ProcessMessages(0);
    const TPixelImage shown = Shown();
    SRV->UpdateRect(SRV->Pages.ClientRect);
    EXPECT_EQ(PixelsBeyondTolerance(Shown(), shown, 0), 0);
  }
}

// Where every line of a paragraph stands and what its draw items are, and the document's height:
// equal before and after a key when no line of the document moved.
std::vector<int> ParagraphLines(TRVEditRVData& Data, int ItemNo) {
  int first = ItemNo, last = ItemNo;
  Data.ExpandToPara(ItemNo, ItemNo, first, last);
  std::vector<int> r{Data.DrawItems->Count(), Data.DocumentHeight};
  for (int i = Data.Item2FirstDrawItem(first); i <= Data.Item2LastDrawItem(last); ++i) {
    const TRVDrawLineInfo* d = Data.DrawItems->Get(i);
    r.insert(r.end(), {d->ItemNo, d->Top, d->Height, d->FromNewLine ? 1 : 0});
  }
  return r;
}

int Characters(TRVEditRVData& Data) {
  int n = 0;
  for (int i = 0; i < Data.ItemCount(); ++i) n += Data.GetItemTextLength(i);
  return n;
}

// Backspace and Delete inside a word: a key that leaves every line where it was makes no pages
// again (they were a walk over the whole document), and after every key the pages are those of a
// fresh pagination and the buffer what a repaint of the whole view paints.
TEST_P(TypingOnPages, BackspaceAndDeleteInAWordMakeThePagesAgainOnlyWhenLinesMoved) {
  for (const WORD key : {WORD(VK_BACK), WORD(VK_DELETE)}) {
    SCOPED_TRACE(key == VK_BACK ? "Backspace" : "Delete");
    ClickOnPage2(3);
    ASSERT_EQ(SRV->GetCurrentPage(), 2);
    TRVEditRVData* data = Editor->GetEditRVData();
    // Each pass starts from a view painted whole: what the undo of the last pass left on screen is
    // not what this test checks.
    SRV->Update();
    SRV->UpdateRect(SRV->Pages.ClientRect);
    int kept = 0;
    for (int k = 0; k < 12; ++k) {
      SCOPED_TRACE("key " + std::to_string(k + 1));
      const int item = data->GetCurItemNo(), offset = Editor->GetOffsetInCurItem();
      // Inside the caret's text item: its first and last characters border another item.
      if (offset <= 2 || offset >= data->GetOffsAfterItem(item) - 1) break;
      const int length = Characters(*data);
      const std::vector<int> lines = ParagraphLines(*data, item);
      const unsigned runs = SRV->PaginationRuns();
      Editor->Perform(WM_KEYDOWN, key, 0);
      Editor->Perform(WM_KEYUP, key, 0);
      SRV->Update();
      ASSERT_EQ(Characters(*data), length - 1) << "the key did not delete one character";
      const bool linesKept = ParagraphLines(*data, item) == lines;
      kept += linesKept;
      if (linesKept) {
        EXPECT_EQ(SRV->PaginationRuns(), runs) << "the pages were made again";
      }
      ASSERT_EQ(PixelsAFreshLayoutChanges(*SRV, Shown()), 0);
    }
    EXPECT_GT(kept, 0) << "no key left the lines where they were";
    while (Editor->UndoAction() != rvutNone) Editor->Undo();
  }
}

// A key that leaves every line in its place paints the window again over the lines it changed,
// not over the rest of its paragraph (a paragraph may fill the view), and the page's new text is
// painted with the key itself, not in a second paint of the window after the key.
TEST_P(TypingOnPages, AKeyPaintsAtOnceOnlyTheLinesItChanged) {
  // The printer asked before: a view that has not asked it yet draws its pages again once it has
  // (the printable area's frame), which is no paint of the keys.
  Printer()->GetMetrics();
  ClickOnPage2(3);
  ASSERT_EQ(SRV->GetCurrentPage(), 2);
  TRVEditRVData* data = Editor->GetEditRVData();
  const int item = data->GetCurItemNo();
  int first = item, last = item;
  data->ExpandToPara(item, item, first, last);
  int lines = 0, lineHeight = 0;
  for (int i = data->Item2FirstDrawItem(first); i <= data->Item2LastDrawItem(last); ++i) {
    lines += data->DrawItems->Get(i)->FromNewLine ? 1 : 0;
    lineHeight = std::max(lineHeight, data->DrawItems->Get(i)->Height);
  }
  ASSERT_GE(lines, 5) << "the caret's paragraph should be several lines long";
  const double z = SRV->Pages.ZoomPercent / 100.0;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE("key " + std::to_string(k + 1));
    SRV->Update();
    ProcessMessages(0);
    SRV->Painted.clear();
    const int drawItems = data->DrawItems->Count();
    const TPixelImage before = Shown();
    Editor->Perform(WM_CHAR, u'x', 0);
    ASSERT_EQ(data->DrawItems->Count(), drawItems);
    // What the key changed in the picture is in the window's paints made during the key.
    const TPixelImage after = Shown();
    int changed = 0, unshown = 0;
    for (int y = 0; y < after.Height; ++y)
      for (int x = 0; x < after.Width; ++x) {
        if (after.At(x, y) == before.At(x, y)) continue;
        ++changed;
        const TPoint p = WindowPoint(after, x, y);
        bool in = false;
        for (const TRect& r : SRV->Painted)
          in = in || (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom);
        unshown += !in;
      }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(unshown, 0) << "the key's text was not painted with the key";
    // Two lines at most (a word may go on to the next line) with a few pixels around them, also
    // counting what paints after the key.
    ProcessMessages(0);
    ASSERT_FALSE(SRV->Painted.empty());
    EXPECT_LE(PaintedHeight(), static_cast<int>((2 * lineHeight + 4) * z) + 10);
  }
}

// The heap's bytes in use, every thread's arena and the blocks mapped on their own.
std::size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Keys typed into a paragraph that fills the view, each painted: the texts a line had before a
// key are drawn no more, and what was kept for drawing and measuring them is let go of at the
// caches' bounds. Once the first few hundred keys have filled those caches, 600 more add their
// text and undo records, not the runs and shapes of every text the lines had on the way (at a
// bound of four times the size they grew the heap by 6 MB and more).
// A typed character does not wait for the window system to say where the pointer is: the pointer's
// shape and hover are brought up to date once, when the key goes up, after its change and paint,
// at the point where the pointer's own events last put it. A modifier brings it up to date at once,
// pressed and let go (Ctrl shows a link's hand under the pointer, and its release the text cursor
// again). With the pointer gone from the window, a key moves nothing: there is no shape or hover of
// the control to show.
TEST_P(TypingOnPages, ATypedKeyBringsThePointerUpToDateWhenItGoesUp) {
  ClickOnPage2(3);
  const TPoint pointer(SRV->GetSRVClientRect().Left + 200, SRV->GetSRVClientRect().Top + 150);
  SendPointerEvent(SRV->GetHandle(), TPointerEvent::Enter, pointer);
  SendPointerEvent(SRV->GetHandle(), TPointerEvent::Move, pointer);
  const std::u16string text = Editor->GetRVData()->GetItemTextW(Editor->GetEditRVData()->GetCurItemNo());
  const int before = SRV->PointerMoves;
  SRV->LastMove = TPoint(-1, -1);
  Editor->Perform(WM_KEYDOWN, 'X', 0);
  Editor->Perform(WM_CHAR, u'x', 0);
  EXPECT_EQ(SRV->PointerMoves, before);
  EXPECT_NE(Editor->GetRVData()->GetItemTextW(Editor->GetEditRVData()->GetCurItemNo()), text) << "no key typed";
  Editor->Perform(WM_KEYUP, 'X', 0);
  EXPECT_EQ(SRV->PointerMoves, before + 1);
  EXPECT_EQ(SRV->LastMove, pointer);
  Editor->Perform(WM_KEYDOWN, VK_CONTROL, 0);
  EXPECT_EQ(SRV->PointerMoves, before + 2);
  Editor->Perform(WM_KEYUP, VK_CONTROL, 0);
  EXPECT_EQ(SRV->PointerMoves, before + 3);
  SendPointerEvent(SRV->GetHandle(), TPointerEvent::Leave, pointer);
  Type(u'y');
  Editor->Perform(WM_KEYDOWN, VK_CONTROL, 0);
  EXPECT_EQ(SRV->PointerMoves, before + 3);
}

// An edit that moves the lines below it (Enter, a Backspace joining two paragraphs, a paragraph
// style, a selection typed over or deleted) paints the view once: the whole of it invalid is
// painted by the paint that ends the edit, not again by a repaint asked for after it (a selection's
// deletion painted it before the key's character or its own repaint did again), and as a repaint
// of the whole view paints it.
TEST_P(TypingOnPages, AnEditThatMovesTheLinesPaintsTheViewOnce) {
  const auto key = [&](WORD Key) {
    Editor->Perform(WM_KEYDOWN, Key, 0);
    Editor->Perform(WM_KEYUP, Key, 0);
  };
  // Selects from the caret to the third character of the next paragraph, then counts the paints
  // of Edit.
  const auto overSelection = [&](const std::function<void()>& Edit) {
    TRVEditRVData* d = Editor->GetEditRVData();
    int i = d->GetCurItemNo() + 1;
    while (i < d->ItemCount() && !d->IsParaStart(i)) ++i;
    ASSERT_LT(i, d->ItemCount());
    Editor->SetSelectionBounds(d->GetCurItemNo(), d->GetOffsetInCurItem(), i, d->GetOffsBeforeItem(i) + 2);
    SRV->Update();
    ProcessMessages(0);
    SRV->Painted.clear();
    SRV->Drawn.clear();
    Edit();
  };
  const struct {
    const char* Name;
    std::function<void()> Edit;
  } edits[] = {
      {"Enter", [&] { key(VK_RETURN); }},
      {"Backspace joining",
       [&] {
         TRVEditRVData* d = Editor->GetEditRVData();
         int i = d->GetCurItemNo() + 1;
         while (i < d->ItemCount() && !d->IsParaStart(i)) ++i;
         ASSERT_LT(i, d->ItemCount());
         d->SetCaretAtItem(i, d->GetOffsBeforeItem(i));
         d->ChangeCaret();
         SRV->Update();
         ProcessMessages(0);
         SRV->Painted.clear();
         SRV->Drawn.clear();
         key(VK_BACK);
       }},
      {"paragraph style", [&] { Editor->ApplyParaStyle(gpsHeading); }},
      // Several words of the paragraph and the paragraph break after it, replaced by a typed key
      // (its key going down and its character, or the character alone) or deleted.
      {"a selection replaced by a key",
       [&] {
         overSelection([&] {
           Editor->Perform(WM_KEYDOWN, 'X', 0);
           Editor->Perform(WM_CHAR, u'x', 0);
           Editor->Perform(WM_KEYUP, 'X', 0);
         });
       }},
      {"a selection replaced by a character", [&] { overSelection([&] { Editor->Perform(WM_CHAR, u'x', 0); }); }},
      {"a selection deleted by Backspace", [&] { overSelection([&] { key(VK_BACK); }); }},
      {"a selection deleted by Delete", [&] { overSelection([&] { key(VK_DELETE); }); }},
  };
  for (const auto& e : edits) {
    ClickOnPage2(3);
    // (The first click makes the editor's window, whose sizing repaints the view: not the edit's.)
    SRV->Update();
    ProcessMessages(0);
    SRV->Update();
    SRV->Painted.clear();
    SRV->Drawn.clear();
    const auto paragraphs = [&] {
      int n = 0;
      for (int i = 0; i < Editor->GetItemCount(); ++i) n += Editor->GetRVData()->IsParaStart(i);
      return n;
    };
    const int before = paragraphs();
    e.Edit();
    SRV->Update();
    ProcessMessages(0);
    // Paints of most of the view, of the window and of the buffer (the caret's own are a few
    // pixels).
    const int half = SRV->GetSRVClientRect().Height() / 2;
    for (const std::vector<TRect>* rects : {&SRV->Painted, &SRV->Drawn})
      EXPECT_EQ(std::count_if(rects->begin(), rects->end(), [&](const TRect& r) { return r.Bottom - r.Top > half; }), 1)
          << e.Name << (rects == &SRV->Drawn ? ", the buffer" : ", the window");
    EXPECT_TRUE(paragraphs() != before || std::string(e.Name) == "paragraph style") << e.Name << ": no edit";
    // The view as a repaint of the whole view shows it.
    EXPECT_EQ(PixelsAFreshLayoutChanges(*SRV, Shown()), 0) << e.Name;
    while (Editor->UndoAction() != rvutNone) Editor->Undo();
    ProcessMessages(0);
  }
}

// Enter, Backspace and Delete joining paragraphs and a paragraph style repaint the view from the
// edit's lines down, and the view scrolled by the caret keeps the rows it showed: at places all
// over the view (a paragraph begun on the page before, the view's last line), the buffer is what a
// repaint of the whole view paints and the pages those of a fresh pagination; an edit low in the
// view leaves its top unpainted.
TEST_P(TypingOnPages, AnEditThatMovesTheLinesLeavesTheViewAsAWholeRepaintPaintsIt) {
  const auto key = [&](WORD Key) {
    Editor->Perform(WM_KEYDOWN, Key, 0);
    Editor->Perform(WM_KEYUP, Key, 0);
  };
  TRVEditRVData* d = Editor->GetEditRVData();
  const auto toParaEdge = [&](bool Start) {
    int i = d->GetCurItemNo();
    if (Start)
      while (i > 0 && !d->IsParaStart(i)) --i;
    else
      while (i + 1 < d->ItemCount() && !d->IsParaStart(i + 1)) ++i;
    d->SetCaretAtItem(i, Start ? d->GetOffsBeforeItem(i) : d->GetOffsAfterItem(i));
    d->ChangeCaret();
  };
  const struct {
    const char* Name;
    std::function<void()> Edit;
  } edits[] = {
      {"Enter", [&] { key(VK_RETURN); }},
      {"Backspace joining",
       [&] {
         toParaEdge(true);
         key(VK_BACK);
       }},
      {"Delete joining",
       [&] {
         toParaEdge(false);
         key(VK_DELETE);
       }},
      {"paragraph style", [&] { Editor->ApplyParaStyle(gpsHeading); }},
  };
  int lowEdits = 0;
  for (const auto& e : edits)
    for (const int down : {-3, 0, 6, 14, 22, 30, 36}) {
      SCOPED_TRACE(std::string(e.Name) + ", line " + std::to_string(down));
      ClickOnPage2(down);
      // The view's last line: the caret there, the view scrolled so that the line is its last.
      if (down == 36) SRV->UpdateCaretAndScroll(/*Scroll=*/true);
      SRV->Update();
      SRV->UpdateRect(SRV->Pages.ClientRect);
      ProcessMessages(0);
      SRV->Drawn.clear();
      e.Edit();
      SRV->Update();
      ProcessMessages(0);
      const TPixelImage shown = Shown();
      int top = SRV->Pages.ClientRect.Bottom;
      for (const TRect& r : SRV->Drawn) top = std::min(top, r.Top);
      lowEdits += top > SRV->Pages.ClientRect.Top + SRV->Pages.ClientRect.Height() / 3;
      EXPECT_EQ(PixelsAFreshLayoutChanges(*SRV, shown), 0);
      while (Editor->UndoAction() != rvutNone) Editor->Undo();
      ProcessMessages(0);
    }
  EXPECT_GT(lowEdits, 4) << "no edit low in the view painted only its part";
}

// A page's footnotes stand below its text: a key typed low on a page that holds one repaints the
// key's lines, not the page from its top (a mark put into the buffer at the page's top stays), and
// the buffer is what a repaint of the whole view paints.
TEST_P(TypingOnPages, AKeyOnAPageWithAFootnotePaintsItsLinesOnly) {
  ClickOnPage2(2);
  auto note = std::make_unique<TRVFootnoteItemInfo>(Editor->GetRVData(), 0, 1, false);
  TRVNoteData* body = note->GetDocument();
  body->AddItem(u"", new TRVNoteReferenceItemInfo(body, 0));
  body->AddNL(u" A note at the foot of the page.", 0, -1);
  ASSERT_TRUE(Editor->InsertItem(u"", note.release()));
  ClickOnPage2(22);
  ASSERT_EQ(SRV->GetCurrentPage(), 2);
  SRV->Update();
  SRV->UpdateRect(SRV->Pages.ClientRect);
  ProcessMessages(0);
  // The mark: a few pixels of the page's top margin, in the buffer only (whose pixels may be finer
  // than the window's: the mark is looked for in the buffer's own).
  const TRect page =
      SRVMovedRect(SRV->Pages.GetPageClientRect(2), -SRV->Pages.ClientRect.Left, -SRV->Pages.ClientRect.Top);
  const TPoint at(page.Left + page.Width() / 2, std::max(page.Top, 0) + 4);
  TCanvas* c = SRV->bClientRect->GetCanvas();
  c->Brush().SetStyle(bsSolid);
  c->Brush().SetColor(clRed);
  c->FillRect(TRect(at.X, at.Y, at.X + 3, at.Y + 3));
  GdiFlush();
  const TPixelImage marked = Shown();
  const int scale = std::max(1, marked.Width / SRV->Pages.ClientRect.Width());
  const TRect mark(at.X * scale, at.Y * scale, (at.X + 3) * scale, (at.Y + 3) * scale);
  const std::uint32_t red = marked.At(mark.Left + 1, mark.Top + 1);
  Type(u'x');
  ProcessMessages(0);
  TPixelImage shown = Shown();
  EXPECT_EQ(shown.At(mark.Left + 1, mark.Top + 1), red) << "the key repainted its page from above its lines";
  SRV->UpdateRect(SRV->Pages.ClientRect);
  const TPixelImage whole = Shown();
  EXPECT_NE(whole.At(mark.Left + 1, mark.Top + 1), red);
  for (int y = mark.Top; y < mark.Bottom; ++y)
    for (int x = mark.Left; x < mark.Right; ++x) shown.At(x, y) = whole.At(x, y);
  EXPECT_EQ(PixelsBeyondTolerance(whole, shown, 0), 0);
}

// The rectangles, for a message.
std::string Rects(const std::vector<TRect>& V, const char* P) {
  std::string s;
  for (const TRect& r : V)
    s += std::string(" ") + P + "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
         std::to_string(r.Right) + "," + std::to_string(r.Bottom) + ")";
  return s;
}

// A key typed right after a picture (its text a new item after it, at the end of a paragraph of
// several lines, before more text, or in a table's cell) repaints the key's lines, neither the
// paragraph from its top nor the view from there down: the lines below stay where they were. The
// buffer is then what a repaint of the whole view paints, and the pages those of a fresh
// pagination.
TEST_P(TypingOnPages, AKeyAfterAPicturePaintsItsLinesOnly) {
  enum TPlace { ParagraphEnd, BeforeText, InCell };
  struct Case {
    const char* Name;
    TPlace Place;
    bool ToldAfterTheKey;  // the pages the insertions left told by the layout's timer after the key
  };
  for (const Case& c : {Case{"a picture at the paragraph's end", ParagraphEnd, false},
                        Case{"a picture before more text", BeforeText, false},
                        Case{"a picture in a table's cell, the pages told after the key", InCell, true},
                        Case{"a picture in a table's cell", InCell, false}}) {
    SCOPED_TRACE(c.Name);
    ClickOnPage2(3);
    ASSERT_EQ(SRV->GetCurrentPage(), 2);
    TRVEditRVData* main = Editor->GetEditRVData();
    // The editor typed in: the main one, or the cell's, at the end of the cell's text.
    TCustomViroZereEdit* typed = Editor;
    if (c.Place == ParagraphEnd) {
      int first = main->GetCurItemNo(), last = first;
      main->ExpandToPara(first, first, first, last);
      Editor->SetSelectionBounds(last, main->GetOffsAfterItem(last), last, main->GetOffsAfterItem(last));
    } else if (c.Place == InCell) {
      // Cells of several paragraphs: the key's lines are a part of the cell.
      auto table = TRVTableItemInfo::CreateEx(2, 2, main);
      for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 2; ++col) {
          table->GetCells(r, col)->Clear();
          for (int p = 0; p < 8; ++p) table->GetCells(r, col)->AddNL(u"Text of a cell", 0, 0);
        }
      TRVTableItemInfo* t = table.get();
      ASSERT_TRUE(Editor->InsertItem(u"", table.release()));
      t->EditCell(0, 1);
      typed = Editor->GetTopLevelEditor();
      ASSERT_NE(typed, Editor) << "no cell edited";
      const int end = typed->GetRVData()->GetOffsAfterItem(0);
      typed->SetSelectionBounds(0, end, 0, end);
    }
    TRVEditRVData* data = typed->GetEditRVData();
    auto image = std::make_unique<TBitmap>();
    image->SetSize(24, 12);
    ASSERT_TRUE(typed->InsertItem(u"", new TRVGraphicItemInfo(data, std::move(image), rvvaBaseline)));
    // The pages the insertions left to be made and told are made and told now, not during the key,
    // or by the layout's timer after the key (no events served before it).
    if (!c.ToldAfterTheKey) SRV->FinishPagination();
    SRV->Update();
    SRV->UpdateRect(SRV->Pages.ClientRect);
    if (!c.ToldAfterTheKey) ProcessMessages(0);
    SRV->Update();
    SRV->Painted.clear();
    SRV->Drawn.clear();
    const int lineHeight = data->DrawItems->Get(data->Item2FirstDrawItem(data->GetCurItemNo()))->Height;
    // The main text's lines below the key's (below the table of a cell).
    const int below = main->Item2LastDrawItem(main->GetCurItemNo()) + 1;
    ASSERT_LT(below + 4, main->DrawItems->Count());
    // The lines below, counted from the document's end (the key may add a draw item).
    const int fromEnd = main->DrawItems->Count() - below;
    std::vector<int> tops;
    for (int i = below; i < below + 4; ++i) tops.push_back(main->DrawItems->Get(i)->Top);
    int told = 0;
    SRV->OnPageCountChanged = [&](TObject*) { ++told; };
    typed->Perform(WM_KEYDOWN, 'X', 0);
    typed->Perform(WM_CHAR, u'x', 0);
    typed->Perform(WM_KEYUP, 'X', 0);
    SRV->Update();
    const auto keysPaint = [&] {
      ASSERT_FALSE(SRV->Painted.empty());
      const double z = SRV->Pages.ZoomPercent / 100.0;
      EXPECT_LE(PaintedHeight(), static_cast<int>((2 * lineHeight + 4) * z) + 10)
          << "the key repainted more than its lines" << Rects(SRV->Painted, "P") << Rects(SRV->Drawn, "D");
    };
    if (c.ToldAfterTheKey) {
      // The new count's ranges put the view on a whole step of the grown scroll step, a few
      // pixels from where it was: it is drawn there again (the window is then painted whole).
      keysPaint();
      ASSERT_EQ(told, 0) << "the pages were told before the key";
      ASSERT_TRUE(patience::Until([&] { return told > 0; }, [] { ProcessMessages(0); }));
    } else {
      ProcessMessages(0);
      keysPaint();
    }
    SRV->OnPageCountChanged = nullptr;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(main->DrawItems->Get(main->DrawItems->Count() - fromEnd + i)->Top, tops[static_cast<std::size_t>(i)])
          << "line " << i << " below moved";
    EXPECT_EQ(PixelsAFreshLayoutChanges(*SRV, Shown()), 0);
  }
}

// A selection made or changed by the keys or the mouse repaints the lines whose highlight changed,
// not the view; the buffer is then what a repaint of the whole view paints.
TEST_P(TypingOnPages, ASelectionRepaintsOnlyTheLinesItChanged) {
  Printer()->GetMetrics();
  const auto key = [&](WORD VKey, bool Shift) {
    std::array<BYTE, 256> state{};
    if (Shift) state[VK_SHIFT] = 0x80;
    SetKeyboardState(state.data());
    Editor->Perform(WM_KEYDOWN, VKey, 0);
    SetKeyboardState(std::array<BYTE, 256>{}.data());
  };
  // A point on page 2's text, Down lines below the line the view was clicked on first.
  const auto pointOnPage2 = [&](int Down, int Right) {
    const TRect c = SRV->GetSRVClientRect(), r = SRV->Pages.GetPageClientRect(2);
    const double z = SRV->Pages.ZoomPercent / 100.0;
    return TPoint(c.Left + r.Left + static_cast<int>((SRV->Pages.GetLeftMarginPix(2) + 120 + Right) * z),
                  c.Top + r.Top + static_cast<int>((SRV->Pages.GetTopMarginPix() + 20 + 19 * Down) * z));
  };
  // A double click on the word the view was clicked on first (the click before it is the first of
  // the two), and a press right after it (the third click of a triple click).
  const auto doubleClick = [&] {
    const TPoint p = pointOnPage2(3, 0);
    SRV->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(p.X, p.Y));
    SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(p.X, p.Y));
    ASSERT_TRUE(Editor->SelectionExists()) << "no word selected";
  };
  const auto thirdClick = [&] {
    const TPoint p = pointOnPage2(3, 0);
    SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.X, p.Y));
    SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(p.X, p.Y));
    // The third click is told to the editor by a message of its own.
    ProcessMessages(0);
    int si = 0, so = 0, ei = 0, eo = 0;
    Editor->GetSelectionBounds(si, so, ei, eo, true);
    ASSERT_TRUE(Editor->GetRVData()->IsParaStart(si) && so == Editor->GetRVData()->GetOffsBeforeItem(si))
        << "no paragraph selected";
  };
  struct Case {
    const char* Name;
    std::function<void()> Before, Act;
    // The lines whose highlight changes (0: the lines of the paragraph selected; -1: the caret's
    // line, or nothing).
    int Lines;
  };
  const Case cases[] = {
      {"Shift+Right", [] {}, [&] { key(VK_RIGHT, true); }, 1},
      {"Shift+Right again", [&] { key(VK_RIGHT, true); }, [&] { key(VK_RIGHT, true); }, 1},
      {"Shift+Left back",
       [&] {
         key(VK_RIGHT, true);
         key(VK_RIGHT, true);
       },
       [&] { key(VK_LEFT, true); }, 1},
      {"Shift+Down", [] {}, [&] { key(VK_DOWN, true); }, 2},
      {"Right dropping the selection", [&] { key(VK_RIGHT, true); }, [&] { key(VK_RIGHT, false); }, 1},
      {"Left dropping the selection", [&] { key(VK_RIGHT, true); }, [&] { key(VK_LEFT, false); }, 1},
      {"Down dropping the selection", [&] { key(VK_RIGHT, true); }, [&] { key(VK_DOWN, false); }, 2},
      {"a click a line below dropping the selection", [&] { key(VK_RIGHT, true); },
       [&] {
         const TPoint p = pointOnPage2(4, 40);
         SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.X, p.Y));
         SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(p.X, p.Y));
       },
       2},
      // (The press may start dragging the selection; its release drops it.)
      {"a click inside the selection dropping it",
       [&] {
         for (int i = 0; i < 8; ++i) key(VK_RIGHT, true);
       },
       [&] {
         const TPoint p = pointOnPage2(3, 12);
         SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.X, p.Y));
         SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(p.X, p.Y));
         ASSERT_FALSE(Editor->SelectionExists()) << "the selection stayed";
       },
       1},
      {"Shift and a click a line below", [] {},
       [&] {
         const TPoint p = pointOnPage2(4, 40);
         SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MakeLParam(p.X, p.Y));
         SRV->Perform(WM_LBUTTONUP, MK_SHIFT, MakeLParam(p.X, p.Y));
       },
       2},
      {"a drag a line down and its release",
       [&] {
         const TPoint p = pointOnPage2(3, 0);
         SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.X, p.Y));
       },
       [&] {
         const TPoint p = pointOnPage2(4, 30);
         SRV->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(p.X, p.Y));
         SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(p.X, p.Y));
       },
       2},
      // The caret held still (a box's resize, a rule dragged on the ruler) and given back.
      {"the caret given back", [&] { SRV->StopCursor(); }, [&] { SRV->StartCursor(); }, -1},
      {"a double click on a word", [] {}, doubleClick, 1},
      {"a triple click", doubleClick, thirdClick, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ClickOnPage2(3);
    ASSERT_EQ(SRV->GetCurrentPage(), 2);
    TRVEditRVData* data = Editor->GetEditRVData();
    const int lineHeight = data->DrawItems->Get(data->Item2FirstDrawItem(data->GetCurItemNo()))->Height;
    ASSERT_NO_FATAL_FAILURE(c.Before());
    SRV->Update();
    ProcessMessages(0);
    SRV->Update();
    SRV->Painted.clear();
    SRV->Drawn.clear();
    ASSERT_NO_FATAL_FAILURE(c.Act());
    SRV->Update();
    ProcessMessages(0);
    // The caret's own paint may be none (a window without the keyboard shows no caret).
    if (c.Lines >= 0) {
      ASSERT_FALSE(SRV->Painted.empty());
    }
    const double z = SRV->Pages.ZoomPercent / 100.0;
    // The paragraph selected, from its first line's top to its last line's bottom, on the view
    // (a paragraph over a page break spans the margins between).
    int si = 0, so = 0, ei = 0, eo = 0;
    Editor->GetSelectionBounds(si, so, ei, eo, true);
    const TRVDrawLineInfo* last = data->DrawItems->Get(data->Item2LastDrawItem(ei));
    const auto onView = [&](int Y) {
      int page = 0;
      const TPoint p = SRV->Pages.ConvertRVToSRVEx(TPoint(0, Y - data->GetVOffs()), -1, false, false, page);
      return std::clamp(p.Y, 0, SRV->GetClientRect().Bottom);
    };
    const int selected =
        onView(last->Top + last->Height) - onView(data->DrawItems->Get(data->Item2FirstDrawItem(si))->Top);
    const int most = c.Lines != 0 ? static_cast<int>((std::abs(c.Lines) * lineHeight + 16) * z) + 10
                                  : selected + static_cast<int>(16 * z) + 10;
    ASSERT_LT(most, SRV->GetSRVClientRect().Height() - 20) << "the lines fill the view";
    EXPECT_LE(PaintedHeight(), most) << "the selection repainted more than its lines" << Rects(SRV->Painted, "P");
    // The parts of the view the buffer drew again (what lies beyond the view is not drawn).
    std::vector<TRect> drawn;
    for (const TRect& r : SRV->Drawn)
      drawn.emplace_back(r.Left, std::max(r.Top, 0), r.Right, std::min(r.Bottom, SRV->GetClientRect().Bottom));
    EXPECT_LE(SpannedHeight(drawn), most) << "the selection drew more than its lines" << Rects(SRV->Drawn, "D");
    EXPECT_EQ(PixelsAFreshLayoutChanges(*SRV, Shown()), 0);
  }
}

TEST_P(TypingOnPages, KeysTypedLongAfterTheCachesFilledLeaveTheHeapAsItWas) {
  ClickOnPage2(3);
  ASSERT_EQ(SRV->GetCurrentPage(), 2);
  const auto type = [&](int From, int To) {
    for (int k = From; k < To; ++k) {
      Type(k % 5 == 4 ? u' ' : static_cast<char16_t>(u'a' + k % 26));
      ProcessMessages(0);
    }
  };
  type(0, 320);
  const std::size_t before = HeapInUse();
  type(320, 920);
  const std::size_t after = HeapInUse();
  EXPECT_LT(after, before + (std::size_t{5} << 19)) << "the heap grew by " << (after - before) / 1024 << " KB";
}

// A line more can make the editor's height cross the limit of its scroll bar, and its scroll step
// grows with the key: the view stays on the page and the place shown, with no passing jump to a
// page further down (such a jump would recentre the thumbnail strip and tell the status bar of a
// page that is never on screen), and the buffer shows the view where the new step put it, not the
// picture of the old place a few pixels off.
TEST_P(TypingOnPages, AScrollStepGrownUnderTheViewKeepsThePageShown) {
  for (const int factor : {2, 3}) {
    SCOPED_TRACE("step times " + std::to_string(factor));
    const int step = Editor->GetVSmallStep();
    SRV->SetVScrollPos(0);
    ClickOnPage2(3);
    // A place off the grown step's grid, so that the new step moves the view.
    if (SRV->GetVScrollPos() % factor == 0) SRV->SetVScrollPos(SRV->GetVScrollPos() + 1);
    ProcessMessages(0);
    const int page = SRV->GetScrolledPage();
    const float offset = SRV->GetOffsetDocY();
    ASSERT_GT(offset, 0.0f);
    std::vector<int> told;
    SRV->OnPageScrolled = [&](TObject*) { told.push_back(SRV->GetScrolledPage()); };
    Editor->SetVSmallStep(step * factor);
    ASSERT_EQ(Editor->GetVSmallStep(), step * factor);
    ASSERT_TRUE(Editor->OnVScrolled);
    Editor->OnVScrolled(Editor);
    EXPECT_EQ(SRV->GetScrolledPage(), page);
    EXPECT_NEAR(SRV->GetOffsetDocY(), offset, step * factor);
    EXPECT_TRUE(told.empty()) << "first told page " << told.front();
    // The view rounded to the new step is drawn where it now stands (as a repaint of the whole view
    // draws it).
    ProcessMessages(0);
    const TPixelImage shown = Shown();
    SRV->UpdateRect(SRV->Pages.ClientRect);
    EXPECT_EQ(PixelsBeyondTolerance(Shown(), shown, 0), 0);
    SRV->OnPageScrolled = nullptr;
    Editor->SetVSmallStep(step);
    Editor->OnVScrolled(Editor);
  }
}

INSTANTIATE_TEST_SUITE_P(Zoom, TypingOnPages,
                         ::testing::Values(TPagesView{100, 1}, TPagesView{50, 1}, TPagesView{100, 0}));

// The printer's first question loads the printing system: a view's first picture leaves the
// printer's printable area out without asking, and once the window has shown it the printer is
// asked and the area framed on the pages, also on a second view drawn before the printer was
// asked. A printer asked before frames it at once.
TEST(PrinterAreaOnPages, TheFirstPaintAsksNoPrinterAndTheAreaIsFramedOnceItIsShown) {
  RegisterPageLayout();
  const auto framePixels = [](TSViroZereEdit& SRV) {
    const TPixelImage shown = ShownBuffer(SRV);
    return std::count(shown.Pixels.begin(), shown.Pixels.end(), 0xFFFF0000u);  // the area's pen, red
  };
  for (const bool askedBefore : {false, true}) {
    SCOPED_TRACE(askedBefore ? "the printer asked before" : "a fresh printer");
    std::unique_ptr<TPrinter> previous(SetPrinter(new TPrinter()));
    if (askedBefore) Printer()->GetMetrics();
    std::vector<std::unique_ptr<TForm>> forms;
    std::vector<TSViroZereEdit*> views;
    for (int i = 0; i < 2; ++i) {
      forms.push_back(std::make_unique<TForm>(nullptr));
      auto* srv = new TSViroZereEdit(forms.back().get());
      views.push_back(srv);
      PlacePageViewOnForm(*forms.back(), *srv, 50);
      ASSERT_EQ(srv->GetPageProperty()->PrintableAreaPenColor, static_cast<TColor>(0x0000FF));
      SetGeneratedDocumentStyles(*srv->GetInternalRVStyle());
      GenerateDocument(*srv->GetViroZereEdit()->GetRVData(), {.Seed = 3, .Pages = 2, .Pictures = false});
      forms.back()->HandleNeeded();
      srv->HandleNeeded();
      srv->Format();
      EXPECT_EQ(Printer()->MetricsKnown(), askedBefore) << "laying the pages out asked the printer";
      srv->UpdateRect(srv->Pages.ClientRect);
      EXPECT_EQ(Printer()->MetricsKnown(), askedBefore);
      EXPECT_EQ(framePixels(*srv) > 0, askedBefore);
    }
    for (int i = 0; i < 2; ++i) {
      ShowPageViewForm(*forms[i], *views[i]);
      EXPECT_TRUE(patience::Until([&] { return framePixels(*views[i]) > 0; }, [] { ProcessMessages(20); }))
          << "the printable area of view " << i + 1 << " is not framed after its first paint";
    }
    EXPECT_TRUE(Printer()->MetricsKnown());
    forms.clear();
    delete SetPrinter(previous.release());
  }
}

}  // namespace
