// An edit that moves lines in a long document makes the pages from the edit's page down to the
// view's bottom (and one more) before the paint, keeping the pages above the edit; the rest are
// made from the control's timer in slices. What the view shows
// must be what a fresh pagination and a whole repaint show, the pages at the end of the slices
// those of a fresh pagination with their count reported, and whatever reads a later page while
// the slices run must see the finished pages. All of it holds for a column of pages asked for and
// for as many columns as fit where the view holds one, as the program's view asks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PageViewOnForm.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/layout/DrawLines.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "support/GeneratedDocument.h"
#include "support/Patience.h"
#include "support/PixelCompare.h"

namespace {

constexpr int DocumentPages = 40, EditPage = 20;

struct TPageRecordOf {
  TRect Band;
  int Start, End, StartDraw, TableItem, TableRow, Notes;
  bool operator==(const TPageRecordOf&) const = default;
};

// The columns of pages asked for: one, or as many as fit (the program's view), which the view's
// width makes one.
struct TColumnsAsked {
  const char* Name;
  int MaxColumns;
};

struct PagesInSlices : ::testing::TestWithParam<TColumnsAsked> {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form
  TCustomViroZereEdit* Editor = nullptr;
  int StripCount = 0;  // the page count the page strip was last told

  void SetUp() override {
    SRV = MakePageViewForm(Form, 100);
    SRV->GetViewProperty()->SetMaxPageColCount(GetParam().MaxColumns);
    Editor = SRV->GetViroZereEdit();
    SetGeneratedDocumentStyles(*SRV->GetInternalRVStyle());
    GenerateDocument(*Editor->GetRVData(), {.Seed = 21, .Pages = DocumentPages, .Pictures = false});
    ShowPageViewForm(*Form, *SRV);
    // The view's own window, as in the program: its timer makes the pages in slices.
    SRV->HandleNeeded();
    SRV->PSPageChange = [this](TObject*, int, int, int Count) { StripCount = Count; };
    ASSERT_GT(SRV->GetPageCount(), EditPage + 8);
    ASSERT_TRUE(SRV->Pages.OneColumn());
  }
  void TearDown() override { Form.reset(); }

  // The edit's page at the top of the view, the caret in a body paragraph's word on it, and no
  // walk pending.
  void CaretOnEditPage() {
    const int top = SRV->Pages.GetPageClientRect(EditPage).Top + static_cast<int>(SRV->GetOffsetDocY());
    SRV->SetVScrollPos(top / SRV->GetVSmallStep());
    TRVEditRVData* d = Editor->GetEditRVData();
    for (int i = SRV->Pages.Records[EditPage - 1].StartItemNo + 1; i < d->ItemCount(); ++i)
      if (d->IsParaStart(i) && d->GetItem(i)->StyleNo >= 0 && d->GetItemTextLength(i) > 40) {
        Editor->SetSelectionBounds(i, 20, i, 20);
        break;
      }
    d->ChangeCaret();
    SRV->UpdateCaretAndScroll(/*Scroll=*/true);
    SRV->FinishPagination();
    SRV->Update();
    ProcessMessages(0);
  }
  // The pages a pagination makes to show the view: those down to its bottom, and one more.
  int PagesTheViewNeeds() const {
    const double step = SRV->Pages.GetPageHeightPix() + static_cast<double>(TSRVPages::FHeightBetweenPageY);
    return static_cast<int>((SRV->Pages.OffsetDocY + SRV->Pages.ClientHeight()) / step) + 2;
  }
  std::vector<TPageRecordOf> PagesNow() {
    std::vector<TPageRecordOf> pages;
    for (int n = 1; n <= SRV->GetPageCount(); ++n) {
      const TSRVPageRecord& r = SRV->Pages.Records[static_cast<std::size_t>(n - 1)];
      const std::size_t i = static_cast<std::size_t>(n - 1);
      pages.push_back({r.Band, r.StartItemNo, r.EndItemNo, r.StartDrawItemNo, r.StartTableItem, r.StartTableRow,
                       i < SRV->PageNoteStart.size() && SRV->PageNoteStart[i] ? 1 : 0});
    }
    return pages;
  }
  TPixelImage Shown() {
    SRV->bClientRect->Flush();
    return SRV->bClientRect->ToPixels();
  }
  bool SlicesRunOut() {
    return patience::Until([&] { return !SRV->PaginationInSlices(); }, [] { ProcessMessages(5); });
  }
};

struct TLineMovingEdit {
  const char* Name;
  std::function<void(TCustomViroZereEdit*)> Prepare, Act;
};

void Key(TCustomViroZereEdit* E, WORD VK, char16_t Ch = 0) {
  E->Perform(WM_KEYDOWN, VK, 0);
  if (Ch) E->Perform(WM_CHAR, Ch, 0);
  E->Perform(WM_KEYUP, VK, 0);
}

void ToParagraphStart(TCustomViroZereEdit* E) {
  TRVEditRVData* d = E->GetEditRVData();
  int i = d->GetCurItemNo();
  while (i > 0 && !d->IsParaStart(i)) --i;
  E->SetSelectionBounds(i, d->GetOffsBeforeItem(i), i, d->GetOffsBeforeItem(i));
  d->ChangeCaret();
}

const std::vector<TLineMovingEdit>& LineMovingEdits() {
  static const std::vector<TLineMovingEdit> edits = {
      {"Enter", {}, [](TCustomViroZereEdit* E) { Key(E, VK_RETURN); }},
      {"BackspaceJoin", ToParagraphStart, [](TCustomViroZereEdit* E) { Key(E, VK_BACK); }},
      {"PasteParagraphs",
       {},
       [](TCustomViroZereEdit* E) {
         const std::u16string text = u"A pasted line\r\nand a second pasted paragraph\r\nand a third";
         E->InsertTextBlockW(text.data(), text.size() * 2);
       }},
      {"Undo", [](TCustomViroZereEdit* E) { Key(E, VK_RETURN); }, [](TCustomViroZereEdit* E) { E->Undo(); }},
      {"Redo",
       [](TCustomViroZereEdit* E) {
         Key(E, VK_RETURN);
         E->Undo();
       },
       [](TCustomViroZereEdit* E) { E->Redo(); }},
      {"Bold",
       [](TCustomViroZereEdit* E) {
         const int i = E->GetEditRVData()->GetCurItemNo(), o = E->GetOffsetInCurItem();
         E->SetSelectionBounds(i, o - 15, i, o + 15);
       },
       [](TCustomViroZereEdit* E) { E->ApplyTextStyle(gtsBold); }},
      {"PageBreak", {}, [](TCustomViroZereEdit* E) { E->InsertPageBreak(); }},
  };
  return edits;
}

// After each edit: the walk stopped below the view, the view shows what a fresh pagination and a
// whole repaint show, and once the slices ran out the pages are a fresh pagination's, their count
// reported to the page count's handlers and the page strip.
TEST_P(PagesInSlices, ALineMovingEditMakesThePagesOfTheViewFirstAndTheRestInSlices) {
  for (const TLineMovingEdit& edit : LineMovingEdits()) {
    SCOPED_TRACE(edit.Name);
    CaretOnEditPage();
    if (edit.Prepare) edit.Prepare(Editor);
    SRV->FinishPagination();
    ProcessMessages(0);
    const int lines = Editor->GetEditRVData()->DrawItems->Count(), height = Editor->GetRVData()->DocumentHeight;
    const unsigned closed = SRV->Pages.PagesClosed, runs = SRV->PaginationRuns();
    const int range = SRV->VMaxScrollPos();
    StripCount = -1;
    edit.Act(Editor);
    SRV->Update();
    ASSERT_TRUE(Editor->GetEditRVData()->DrawItems->Count() != lines || Editor->GetRVData()->DocumentHeight != height)
        << "the edit moved no line";
    // (a) No walk made more pages than the view needs (a page break asks for the pages twice:
    // after its format and after its break is set), and none walked again the pages above the
    // edit's page: it started on that page or the one before.
    EXPECT_TRUE(SRV->Pages.PaginationPending());
    EXPECT_GE(SRV->Pages.LastWalkFirstPage, EditPage - 1);
    EXPECT_LE(SRV->Pages.PagesClosed - closed,
              (SRV->PaginationRuns() - runs) * static_cast<unsigned>(PagesTheViewNeeds() - (EditPage - 2)));
    EXPECT_LE(SRV->PaginationRuns() - runs, 2u);
    // The scroll range stays the whole count's until the walk ends: it does not shrink to the
    // pages made.
    EXPECT_EQ(SRV->VMaxScrollPos(), range);
    // (b) What the pages made so far paint is what a fresh pagination's paint: the view painted
    // whole now and after the fresh pagination below.
    SRV->UpdateRect(SRV->Pages.ClientRect);
    const TPixelImage shown = Shown();
    EXPECT_TRUE(SRV->Pages.PaginationPending());
    // (c) The slices make the rest; their count is reported.
    ASSERT_TRUE(SlicesRunOut());
    const std::vector<TPageRecordOf> sliced = PagesNow();
    SRV->RecalculatePages();
    EXPECT_EQ(PagesNow(), sliced);
    EXPECT_EQ(SRV->GetReportedPageCount(), SRV->GetPageCount());
    if (StripCount >= 0) {
      EXPECT_EQ(StripCount, SRV->GetPageCount());
    }
    SRV->UpdateRect(SRV->Pages.ClientRect);
    EXPECT_EQ(PixelsBeyondTolerance(Shown(), shown, 0), 0);
    while (Editor->UndoAction() != rvutNone) Editor->Undo();
    SRV->FinishPagination();
  }
}

// A change above the view (on page 2 while the view shows page 20), then an Enter in the view before
// the pages are made again: the walk starts no lower than the first change, and the pages are a
// fresh pagination's. A path that changed the lines above without saying so would let the walk
// start at the Enter's page.
TEST_P(PagesInSlices, AChangeAboveTheViewMakesTheRightPages) {
  auto caretInParagraphOnPage = [this](int Page, int Nth) {
    TRVEditRVData* d = Editor->GetEditRVData();
    int found = 0;
    for (int i = SRV->Pages.Records[static_cast<std::size_t>(Page - 1)].StartItemNo + 1; i < d->ItemCount(); ++i)
      if (d->IsParaStart(i) && d->GetItem(i)->StyleNo >= 0 && d->GetItemTextLength(i) > 40 && found++ == Nth) {
        Editor->SetSelectionBounds(i, 10, i, 10);
        d->ChangeCaret();
        return i;
      }
    return -1;
  };
  TRVTableItemInfo* table = nullptr;
  struct TChange {
    const char* Name;
    std::function<void()> Prepare, Act;
    // Whether the breaks of page 2 must move (the change keeps every line's place).
    bool MovesBreak = false;
  };
  const std::vector<TChange> changes = {
      {"undo of an edit on page 2",
       [&] {
         caretInParagraphOnPage(2, 0);
         Key(Editor, VK_RETURN);
         Key(Editor, VK_RETURN);
       },
       [&] {
         Editor->Undo();
         Editor->Undo();
       }},
      {"a paragraph style on the whole document",
       {},
       [&] {
         Editor->SelectAll();
         Editor->ApplyParaStyle(gpsHeading);
       }},
      {"a page break before an item on page 2",
       {},
       [&] {
         const int i = caretInParagraphOnPage(2, 1);
         Editor->SetSelectionBounds(i, 0, i, 0);
         Editor->GetEditRVData()->ChangeCaret();
         Editor->InsertPageBreak();
       },
       true},
      {"keep with the next paragraph set by a paragraph style",
       {},
       [&] {
         // The paragraph that ends page 2 gets a style of its own that keeps it with the next one.
         TRVEditRVData* d = Editor->GetEditRVData();
         const int lastDraw = SRV->Pages.Records[2].StartDrawItemNo - 1;
         const int item = d->GetFirstParaItem((*d->DrawItems)[lastDraw]->ItemNo);
         TRVStyle* st = Editor->GetStyle();
         TParaInfo* keep = st->ParaStyles()->Add();
         keep->Assign(st->ParaStyles()->Items(d->GetItem(item)->ParaNo));
         keep->Options.Include(rvpaoKeepWithNext);
         Editor->SetSelectionBounds(item, d->GetOffsBeforeItem(item), item, d->GetOffsBeforeItem(item));
         d->ChangeCaret();
         Editor->ApplyParaStyle(st->ParaStyles()->Count() - 1);
       },
       true},
      {"a table cell's text growing the table on page 2",
       [&] {
         caretInParagraphOnPage(2, 0);
         auto t = TRVTableItemInfo::CreateEx(2, 2, Editor->GetRVData());
         table = t.get();
         ASSERT_TRUE(Editor->InsertItem(u"", t.release()));
       },
       [&] {
         table->EditCell(0, 0);
         TCustomViroZereEdit* cell = Editor->GetTopLevelEditor();
         ASSERT_NE(cell, Editor);
         for (int n = 0; n < 6; ++n) Key(cell, VK_RETURN);
         table->CloseInplace(/*Unchoose=*/true);
       }},
  };
  for (const TChange& change : changes) {
    SCOPED_TRACE(change.Name);
    CaretOnEditPage();
    if (change.Prepare) change.Prepare();
    SRV->FinishPagination();
    CaretOnEditPage();
    const std::vector<TPageRecordOf> before = PagesNow();
    SRV->SetCanCalculatePage(/*Value=*/false);
    change.Act();
    CaretOnEditPage();
    Key(Editor, VK_RETURN);
    SRV->SetCanCalculatePage(/*Value=*/true);
    SRV->Update();
    EXPECT_LE(SRV->Pages.LastWalkFirstPage, 2);
    ASSERT_TRUE(SlicesRunOut());
    const std::vector<TPageRecordOf> made = PagesNow();
    if (change.MovesBreak) {
      EXPECT_NE(made[1], before[1]);
    }
    SRV->RecalculatePages();
    EXPECT_EQ(PagesNow(), made);
    // The next change starts from the document as it was (where every step can be undone).
    for (int n = 0; n < 20 && Editor->UndoAction() != rvutNone; ++n) Editor->Undo();
    Editor->ClearUndo();
    SRV->FinishPagination();
  }
}

// A key whose caret is below the view scrolls to it before the format's report: the scroll's
// repaint makes the pages of the view it shows, not all of them.
TEST_P(PagesInSlices, AKeyScrollingToTheCaretMakesOnlyThePagesOfTheView) {
  CaretOnEditPage();
  const int top = SRV->Pages.GetPageClientRect(EditPage - 6).Top + static_cast<int>(SRV->GetOffsetDocY());
  SRV->SetVScrollPos(top / SRV->GetVSmallStep());
  SRV->Update();
  ProcessMessages(0);
  const unsigned closed = SRV->Pages.PagesClosed;
  Key(Editor, VK_RETURN);
  SRV->Update();
  EXPECT_GE(SRV->GetCurrentPage(), EditPage);
  EXPECT_TRUE(SRV->Pages.PaginationPending());
  EXPECT_LE(SRV->Pages.PagesClosed - closed, static_cast<unsigned>(PagesTheViewNeeds()));
  SRV->UpdateRect(SRV->Pages.ClientRect);
  const TPixelImage shown = Shown();
  SRV->RecalculatePages();
  SRV->UpdateRect(SRV->Pages.ClientRect);
  EXPECT_EQ(PixelsBeyondTolerance(Shown(), shown, 0), 0);
}

// Whatever reads a page past those made, or their count, while the slices have not run sees the
// pages of a fresh pagination.
TEST_P(PagesInSlices, AReaderOfALaterPageSeesTheFinishedPages) {
  struct TReader {
    const char* Name;
    std::function<int(TSViroZereEdit&)> Read;  // a page number it found
  };
  const std::vector<TReader> readers = {
      {"page count", [](TSViroZereEdit& S) { return S.GetPageCount(); }},
      {"go to the last page",
       [](TSViroZereEdit& S) {
         // The last page the view was laid out for: past those made.
         S.SetCurPage(S.Pages.ViewPageCount());
         return S.Pages.CurrentPage == S.Pages.ViewPageCount() ? S.GetPageCount() : -S.Pages.CurrentPage;
       }},
      {"the caret at the end",
       [](TSViroZereEdit& S) {
         TCustomViroZereEdit* E = S.GetViroZereEdit();
         const int last = E->GetItemCount() - 1;
         E->SetSelectionBounds(last, E->GetOffsAfterItem(last), last, E->GetOffsAfterItem(last));
         E->GetEditRVData()->ChangeCaret();
         S.UpdateCaretAndScroll(/*Scroll=*/true);
         S.Update();
         return S.GetCurrentPage();
       }},
      {"last page to print", [](TSViroZereEdit& S) { return S.GetLastPageNo(); }},
  };
  for (const TReader& reader : readers) {
    SCOPED_TRACE(reader.Name);
    CaretOnEditPage();
    Key(Editor, VK_RETURN);
    SRV->Update();
    ASSERT_TRUE(SRV->Pages.PaginationPending());
    const int found = reader.Read(*SRV);
    EXPECT_FALSE(SRV->Pages.PaginationPending());
    const std::vector<TPageRecordOf> pages = PagesNow();
    SRV->RecalculatePages();
    EXPECT_EQ(PagesNow(), pages);
    EXPECT_EQ(found, SRV->GetPageCount());
    while (Editor->UndoAction() != rvutNone) Editor->Undo();
    SRV->FinishPagination();
  }
}

// A whole format of the main editor while the slices run (its window resized or made, as when the
// program opens a document) drops the walk; the pages are made again at the next paint. Asked to
// make the waiting pages before that paint, the control makes them all: not the count the dropped
// walk had reached.
TEST_P(PagesInSlices, AFormatThatDroppedTheWalkLeavesItsPagesToBeFinished) {
  CaretOnEditPage();
  const int before = SRV->GetPageCount();
  Key(Editor, VK_RETURN);
  SRV->Update();
  ASSERT_TRUE(SRV->Pages.PaginationPending());
  Editor->Format();
  ASSERT_FALSE(SRV->Pages.PaginationPending());
  SRV->FinishPagination();
  EXPECT_FALSE(SRV->PaginationInSlices());
  const int count = SRV->GetPageCount(), reported = SRV->GetReportedPageCount();
  const std::vector<TPageRecordOf> pages = PagesNow();
  SRV->RecalculatePages();
  ASSERT_EQ(count, SRV->GetPageCount());
  EXPECT_EQ(PagesNow(), pages);
  EXPECT_GE(count, before);
  EXPECT_EQ(reported, count);
  while (Editor->UndoAction() != rvutNone) Editor->Undo();
  SRV->FinishPagination();
}

INSTANTIATE_TEST_SUITE_P(Columns, PagesInSlices,
                         ::testing::Values(TColumnsAsked{"OneAskedFor", 1}, TColumnsAsked{"AsManyAsFit", 0}),
                         [](const ::testing::TestParamInfo<TColumnsAsked>& I) { return std::string(I.param.Name); });

}  // namespace
