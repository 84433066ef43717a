// Navigation: the searches for the previous and next item, hyperlink, checkpoint and heading
// through table cells in both directions, the Cur operations that move the caret there, going to
// pages, scrolling an item into view, and the view after Ctrl+Home and Ctrl+End.
#include <gtest/gtest.h>

#include "NotesTestUtil.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"

namespace {

// A page scrolled to stands at the top of the view, unless the view is scrolled as far as it goes
// (the pages at the end of the document): then it is shown from its top.
void ExpectPageAtViewTop(TNotesDoc& t, int Page, const char* Name) {
  const int top = t.SRV->Pages.GetPageClientRect(Page).Top;
  const int last = t.SRV->ScrollBarV->GetMax() - t.SRV->ScrollBarV->GetPageSize() + 1;
  if (t.SRV->GetVScrollPos() < last) {
    EXPECT_EQ(top, 0) << Name;
  } else {
    EXPECT_GE(top, 0) << Name;
    EXPECT_LT(top, t.SRV->GetClientHeight()) << Name;
  }
}

enum { tsPlain, tsLink };
enum { npsPlain, npsHeading };

// 0 "intro", 1 heading, 2 link, 3 table [a | link] [heading | d (checkpoint)], 4 "after"
// (checkpoint raising its event), 5 heading, 6 link.
struct TNavDoc : TNotesDoc {
  TRVTableItemInfo* Table = nullptr;
  explicit TNavDoc(int PageHeight = 300) : TNotesDoc(PageHeight) {
    TRVStyle* st = Main->GetStyle();
    while (st->TextStyles()->Count() < 2) st->TextStyles()->Add();
    st->TextStyles()->Items(tsLink)->Jump = true;
    while (st->ParaStyles()->Count() < 2) st->ParaStyles()->Add();
    st->ParaStyles()->Items(npsHeading)->OutlineLevel = 1;
  }
  void Build() {
    Doc()->AddNL(u"intro", tsPlain, npsPlain);
    Doc()->AddNL(u"Heading one", tsPlain, npsHeading);
    Doc()->AddNL(u"link one", tsLink, npsPlain);
    auto t = TRVTableItemInfo::CreateEx(2, 2, Doc());
    const char16_t* texts[2][2] = {{u"a", u"link two"}, {u"Cell heading", u"d"}};
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        TRVTableCellData* cell = t->GetCells(r, c);
        cell->Clear();
        if (r == 1 && c == 1) cell->AddCheckpoint(u"quiet", false);
        cell->AddNL(texts[r][c], r == 0 && c == 1 ? tsLink : tsPlain, r == 1 && c == 0 ? npsHeading : npsPlain);
      }
    Table = t.get();
    Doc()->AddItem(u"", std::move(t));
    Doc()->AddCheckpoint(u"loud", true);
    Doc()->AddNL(u"after", tsPlain, npsPlain);
    Doc()->AddNL(u"Heading two", tsPlain, npsHeading);
    Doc()->AddNL(u"link three", tsLink, npsPlain);
  }
  TCustomRVData* Cell(int R, int C) { return Table->GetCells(R, C); }
};

}  // namespace

TEST(Navigation, SearchesWalkThroughCellsInBothDirections) {
  TNavDoc t;
  t.Build();
  t.Paginate();
  TCustomRVData* doc = t.Doc();
  enum TKind { Item, AnyItem, Link, Checkpoint, LoudCheckpoint, Heading };
  struct TCase {
    const char* Name;
    TKind Kind;
    bool Forward;
    TCustomRVData* From;
    int FromItem;
    TCustomRVData* To;  // nil: nothing found
    int ToItem;
  };
  const TCase Cases[] = {
      {"next link after the intro", Link, true, doc, 0, doc, 2},
      {"next link goes into the table", Link, true, doc, 2, t.Cell(0, 1), 0},
      {"next link climbs out of the table", Link, true, t.Cell(0, 1), 0, doc, 6},
      {"prior link goes into the table from behind", Link, false, doc, 6, t.Cell(0, 1), 0},
      {"prior link from the first cell steps out before the table", Link, false, t.Cell(0, 0), 0, doc, 2},
      {"no wrap-around forward", Link, true, doc, 6, nullptr, 0},
      {"no wrap-around backward", Link, false, doc, 0, nullptr, 0},
      {"next heading in a cell", Heading, true, doc, 1, t.Cell(1, 0), 0},
      {"next heading after the table", Heading, true, t.Cell(1, 0), 0, doc, 5},
      {"prior heading into the table", Heading, false, doc, 5, t.Cell(1, 0), 0},
      {"prior heading before the table", Heading, false, t.Cell(0, 1), 0, doc, 1},
      {"next checkpoint in a cell", Checkpoint, true, doc, 0, t.Cell(1, 1), 0},
      {"next checkpoint raising its event", LoudCheckpoint, true, doc, 0, doc, 4},
      {"prior checkpoint", Checkpoint, false, doc, 6, doc, 4},
      {"any next item: the next cell's first item", AnyItem, true, t.Cell(0, 0), 0, t.Cell(0, 1), 0},
      {"any next item: the table itself", AnyItem, true, doc, 2, doc, 3},
      {"any prior item from the last cell: the cell before", AnyItem, false, t.Cell(1, 1), 0, t.Cell(1, 0), 0},
      {"a table by its style number", Item, true, doc, 0, doc, 3},
  };
  for (const TCase& c : Cases) {
    TCustomRVData* data = c.From;
    int item = c.FromItem;
    bool found = false;
    switch (c.Kind) {
      case Item:
        found = c.Forward ? t.SRV->FindNextItem({ItemKindTable}, data, item)
                          : t.SRV->FindPriorItem({ItemKindTable}, data, item);
        break;
      case AnyItem: found = c.Forward ? t.SRV->FindNextItem({}, data, item) : t.SRV->FindPriorItem({}, data, item); break;
      case Link: found = c.Forward ? t.SRV->FindNextHyperlink(data, item) : t.SRV->FindPriorHyperlink(data, item); break;
      case Checkpoint:
      case LoudCheckpoint:
        found = c.Forward ? t.SRV->FindNextCheckpoint(data, item, c.Kind == LoudCheckpoint)
                          : t.SRV->FindPriorCheckpoint(data, item, c.Kind == LoudCheckpoint);
        break;
      case Heading: found = c.Forward ? t.SRV->FindNextHeading(data, item) : t.SRV->FindPriorHeading(data, item); break;
    }
    EXPECT_EQ(found, c.To != nullptr) << c.Name;
    if (c.To && found) {
      EXPECT_EQ(data, c.To) << c.Name;
      EXPECT_EQ(item, c.ToItem) << c.Name;
    }
  }
  // Not ready: nothing is searched.
  TSViroZereEdit alone(nullptr);
  TCustomRVData* data = doc;
  int item = 0;
  EXPECT_FALSE(alone.FindNextHyperlink(data, item));
}

TEST(Navigation, CurOperationsSelectTheFoundItemOrPutTheCaretAtAHeading) {
  TNavDoc t;
  t.Build();
  t.Paginate();
  t.Main->SetSelectionBounds(0, 1, 0, 1);
  ASSERT_TRUE(t.SRV->NextCurHyperlink());
  int a, ao, b, bo;
  t.Main->GetSelectionBounds(a, ao, b, bo, true);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(ao, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(bo, 9);  // "link one" and one past its end
  ASSERT_TRUE(t.SRV->NextCurHeading());  // in a cell: the cell is edited
  TCustomViroZereEdit* top = t.Main->GetTopLevelEditor();
  ASSERT_NE(top, t.Main);
  EXPECT_EQ(top->GetRVData()->GetSourceRVData(), t.Cell(1, 0));
  ASSERT_TRUE(t.SRV->NextCurHeading());
  EXPECT_EQ(t.Main->GetTopLevelEditor(), t.Main);
  t.Main->GetSelectionBounds(a, ao, b, bo, true);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(ao, 1);
  EXPECT_EQ(bo, 1);  // the caret only
  ASSERT_TRUE(t.SRV->PriorCurItem({}));
  t.Main->GetSelectionBounds(a, ao, b, bo, true);
  EXPECT_EQ(a, 4);
  EXPECT_FALSE(t.SRV->NextCurItem({ItemKindTable}));
}

TEST(Navigation, PagesStepAndTheTargetScrollsIntoView) {
  TNavDoc t(120);
  for (int i = 0; i < 40; ++i) t.Para(u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
  const int pages = t.Paginate();
  ASSERT_GT(pages, 3);
  t.SRV->SetCurPage(1);
  struct TCase {
    const char* Name;
    int Step;  // -1 prior, +1 next, 0 set to Page
    int Page;
    int Expected;
  };
  const TCase Cases[] = {
      {"prior on page 1 stays", -1, 0, 1},
      {"next goes to 2", +1, 0, 2},
      {"set to 3", 0, 3, 3},
      {"out of range is ignored", 0, pages + 1, 3},
      {"set to the last", 0, pages, pages},
      {"next on the last stays", +1, 0, pages},
      {"prior from the last", -1, 0, pages - 1},
  };
  for (const TCase& c : Cases) {
    if (c.Step < 0)
      t.SRV->PriorCurPage();
    else if (c.Step > 0)
      t.SRV->NextCurPage();
    else
      t.SRV->SetCurPage(c.Page);
    EXPECT_EQ(t.SRV->Pages.CurrentPage, c.Expected) << c.Name;
    // The page's top stands at the top of the view (or the view goes as far as it can); the caret
    // is at the page's first item.
    ExpectPageAtViewTop(t, c.Expected, c.Name);
    int item = -1, offs = -1;
    t.SRV->GetPageStartItemNo(c.Expected, item, offs);
    EXPECT_EQ(t.Main->GetCurItemNo(), item) << c.Name;
  }
  // The page keys with Ctrl.
  t.SRV->SetCurPage(2);
  t.SRV->WMSRVChangePage(34, 0);
  EXPECT_EQ(t.SRV->Pages.CurrentPage, 3);
  t.SRV->WMSRVChangePage(33, 0);
  EXPECT_EQ(t.SRV->Pages.CurrentPage, 2);
  // Scrolling an item on another page into view.
  t.SRV->SetCurPage(1);
  const int far = t.Doc()->ItemCount() - 1;
  EXPECT_FALSE(t.SRV->ScrollToItem(t.Doc(), -1, false, false, false));
  const TRVDrawLines& D = *static_cast<TCustomRVFormattedData*>(t.Doc())->DrawItems;
  const TRVDrawLineInfo* d = D[t.Doc()->GetItem(far)->DrawItemNo];
  for (bool center : {false, true}) {
    t.SRV->SetCurPage(1);
    int page = 0;
    EXPECT_GT(t.SRV->Pages.ConvertRVToSRVEx(TPoint(d->Left, d->Top), -1, false, false, page).Y,
              t.SRV->Pages.ClientHeight());  // out of view before
    ASSERT_TRUE(t.SRV->ScrollToItem(t.Doc(), far, true, true, center));
    const TPoint p = t.SRV->Pages.ConvertRVToSRVEx(TPoint(d->Left, d->Top), -1, false, false, page);
    EXPECT_GE(p.Y, 0) << center;
    EXPECT_LE(p.Y + d->Height, t.SRV->Pages.ClientHeight()) << center;
    EXPECT_EQ(t.Main->GetCurItemNo(), far);
  }
  // The last item of a page and of the last page.
  int item = -1, offs = -1;
  t.SRV->GetPageLastItemNo(pages, item, offs);
  EXPECT_EQ(item, far);
  EXPECT_EQ(offs, TSViroZereEdit::ItemEndOffs(t.Doc(), far));
  t.SRV->GetPageLastItemNo(pages + 1, item, offs);
  EXPECT_EQ(item, -1);
}

TEST(Navigation, LineAndColumnOnTheCurrentPageAndVisibleCheckpoints) {
  TNavDoc t(120);
  for (int i = 0; i < 30; ++i) {
    if (i == 12) t.Doc()->AddCheckpoint(u"section", true);
    t.Para(u"line");
  }
  ASSERT_GT(t.Paginate(), 2);
  t.SRV->SetCurPage(2);
  int item = -1, offs = -1;
  t.SRV->GetPageStartItemNo(2, item, offs);
  t.Main->SetSelectionBounds(item, 3, item, 3);
  int line = 0, col = 0;
  t.SRV->GetCurrentLineCol(line, col);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(col, 3);
  t.Main->SetSelectionBounds(item + 2, 1, item + 2, 1);
  t.SRV->GetCurrentLineCol(line, col);
  EXPECT_EQ(line, 3);
  EXPECT_EQ(col, 1);

  // The checkpoint on item 12 is reported once while its page is in view, and the report goes
  // when nothing qualifies any more.
  std::vector<int> reported;
  t.SRV->OnCheckpointVisible = [&](TObject*, TCustomRVData*, int ItemNo) { reported.push_back(ItemNo); };
  t.Main->SetCPEventKind(cpeWhenVisible);
  int page = 0;
  for (int p = 1; p <= t.SRV->Pages.PageCount(); ++p) {
    int a = -1, o = -1, b = -1, bo = -1;
    t.SRV->GetPageStartItemNo(p, a, o);
    t.SRV->GetPageLastItemNo(p, b, bo);
    if (a <= 12 && 12 <= b) page = p;
  }
  ASSERT_GT(page, 0);
  t.SRV->SetCurPage(page);
  t.SRV->CheckCheckpointVisible();
  t.SRV->CheckCheckpointVisible();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], 12);
  EXPECT_FALSE(t.SRV->RangeSearch);
  t.SRV->SetCurPage(t.SRV->Pages.PageCount());
  t.SRV->CheckCheckpointVisible();
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[1], -1);
  // As a section start, the last checkpoint above the view still counts.
  t.Main->SetCPEventKind(cpeAsSectionStart);
  t.SRV->CheckCheckpointVisible();
  ASSERT_EQ(reported.size(), 3u);
  EXPECT_EQ(reported[2], 12);
}

TEST(Navigation, AnEndnotePageOpensItsFirstEndnote) {
  TNotesDoc t;
  t.Para(u"text");
  for (int i = 0; i < 30; ++i) t.Note<TRVEndnoteItemInfo>(3);
  const int pages = t.Paginate();
  ASSERT_GT(t.SRV->Pages.EndnotePageCount(), 1);
  t.SRV->SetCurPage(pages);
  const int e = t.SRV->Pages.EndnotePageCount() - 1;
  TCustomRVItemInfo* first = t.SRV->GetEndnote(t.SRV->Pages.PageEndnoteStart[static_cast<std::size_t>(e)]);
  EXPECT_EQ(t.SRV->GetCurrentNote(), first);
  EXPECT_EQ(t.SRV->GetActiveEditor(), t.SRV->GetRVNote());
  ExpectPageAtViewTop(t, pages, "the endnote page");
  // Again for the same page: only paginated, the note stays open.
  t.SRV->SetCurPage(pages);
  EXPECT_EQ(t.SRV->GetCurrentNote(), first);
  EXPECT_EQ(t.SRV->Pages.PageCount(), pages);
  // A text page gives the main editor back.
  t.SRV->SetCurPage(1);
  EXPECT_EQ(t.SRV->GetCurrentNote(), nullptr);
  EXPECT_EQ(t.SRV->GetActiveEditor(), t.Main);
}

// Ctrl+Home shows the first page from its top (the view at its top), Ctrl+End the end of the text
// with the foot of the last page; in a note, a box or a band, Ctrl+Home brings the start of its text
// into view and Ctrl+End its end (of an endnote going on over several pages: on the last of them),
// from wherever the view was.
TEST(Navigation, CtrlHomeAndCtrlEndShowTheEdgeOfTheText) {
  enum TPlace { MainText, Footnote, Endnote, Sidenote, TextBox, Header, Footer };
  const struct {
    const char* Name;
    TPlace Place;
    WORD Key;
  } cases[] = {
      {"the main text, Ctrl+Home", MainText, VK_HOME}, {"the main text, Ctrl+End", MainText, VK_END},
      {"a footnote, Ctrl+Home", Footnote, VK_HOME},    {"a footnote, Ctrl+End", Footnote, VK_END},
      {"an endnote, Ctrl+Home", Endnote, VK_HOME},     {"an endnote, Ctrl+End", Endnote, VK_END},
      {"a sidenote, Ctrl+Home", Sidenote, VK_HOME},    {"a sidenote, Ctrl+End", Sidenote, VK_END},
      {"a text box, Ctrl+Home", TextBox, VK_HOME},     {"a text box, Ctrl+End", TextBox, VK_END},
      {"the header, Ctrl+Home", Header, VK_HOME},      {"the header, Ctrl+End", Header, VK_END},
      {"the footer, Ctrl+Home", Footer, VK_HOME},      {"the footer, Ctrl+End", Footer, VK_END},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TNotesDoc t;
    TCustomRVNoteItemInfo* note = nullptr;
    for (int i = 0; i < 70; ++i) {
      t.Para(u"a line of the main text");
      if (i != 1) continue;
      if (c.Place == Footnote) note = t.Note<TRVFootnoteItemInfo>(6, u"a line of the note");
      if (c.Place == Sidenote) note = t.Note<TRVSidenoteItemInfo>(6, u"a line of the note");
      if (c.Place == TextBox) note = t.Note<TRVTextBoxItemInfo>(6, u"a line of the note");
    }
    // An endnote of more lines than a page holds, after the text.
    if (c.Place == Endnote) note = t.Note<TRVEndnoteItemInfo>(40, u"a line of the note");
    t.Paginate();
    t.Host.HandleNeeded();
    const int height = t.SRV->GetSRVClientHeight();
    const auto toEnd = [&] { t.SRV->SetVScrollPos(t.SRV->ScrollBarV->GetMax()); };
    const auto caretAtEnd = [](TCustomViroZereEdit* E) {
      const int last = E->GetItemCount() - 1;
      E->SetSelectionBounds(last, E->GetOffsAfterItem(last), last, E->GetOffsAfterItem(last));
    };
    // The caret at the other edge of the text from the key's, the view away from the key's edge.
    const auto caretAway = [&](TCustomViroZereEdit* E) {
      c.Key == VK_HOME ? caretAtEnd(E) : E->SetSelectionBounds(0, 0, 0, 0);
    };
    TCustomViroZereEdit* e = t.Main;
    switch (c.Place) {
      case MainText:
        caretAway(t.Main);
        if (c.Key == VK_HOME) toEnd();
        break;
      case Footnote:
      case Endnote:
      case Sidenote:
      case TextBox:
        e = t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(note), /*ScrollToNote=*/false);
        ASSERT_NE(e, nullptr);
        caretAway(e);
        // The endnote's start is in view at the view's top, its end only at the bottom.
        if (c.Place == Endnote && c.Key == VK_END)
          t.SRV->SetVScrollPos(0);
        else
          toEnd();
        break;
      case Header:
      case Footer:
        // The view then at the other end of the document.
        ASSERT_TRUE(t.SRV->StartEditing(c.Place == Header ? srvrveHeader : srvrveFooter));
        e = t.SRV->GetActiveEditor();
        e->InsertText(u"one\r\ntwo\r\nthree");
        caretAway(e);
        t.SRV->FPageNoEditor <= 1 ? toEnd() : t.SRV->SetVScrollPos(0);
        break;
    }
    ProcessMessages();
    const auto bandTop = [&] {
      const int pageNo = t.SRV->FPageNoEditor;
      const TRect page = t.SRV->Pages.GetPageClientRect(pageNo);
      return c.Place == Header ? page.Top + t.SRV->GetHeaderY100Pix() : page.Bottom - t.SRV->GetFooterOffs(pageNo);
    };
    const auto bandBottom = [&] {
      const int pageNo = t.SRV->FPageNoEditor;
      const TRect page = t.SRV->Pages.GetPageClientRect(pageNo);
      return c.Place == Header ? page.Top + t.SRV->GetHeaderOffs(pageNo) : page.Bottom - t.SRV->GetFooterY100Pix();
    };
    // The edge of the note the key goes to, in the control.
    const auto noteEdge = [&] {
      int page = -1;
      TRect r;
      if (c.Key == VK_HOME || c.Place != Endnote) {
        EXPECT_TRUE(t.SRV->GetNoteCoords(note, page, -1, r));
        return c.Key == VK_HOME ? r.Top : r.Bottom;
      }
      EXPECT_TRUE(t.SRV->EndnotePlace(note, t.SRV->GetNoteHeight(note) - 1, page, r));
      return t.SRV->Pages.GetPageClientRect(page).Top + r.Bottom;
    };
    if (c.Place == Header || c.Place == Footer) {
      ASSERT_TRUE(bandTop() < 0 || bandTop() >= height) << "in view before";
    } else if (c.Place != MainText) {
      ASSERT_TRUE(noteEdge() <= 0 || noteEdge() > height) << "in view before";
    }
    PressWithCtrl(e, c.Key);
    switch (c.Place) {
      case MainText: {
        const TRect caret = t.SRV->GetCaretRect();
        EXPECT_GE(caret.Top, 0);
        EXPECT_LE(caret.Bottom, height);
        if (c.Key == VK_HOME) {
          EXPECT_EQ(t.SRV->GetVScrollPos(), 0);
        } else {
          EXPECT_LE(t.SRV->Pages.GetPageClientRect(t.SRV->GetPageCount()).Bottom, height) << "the last page's foot";
        }
        break;
      }
      case Footnote:
      case Endnote:
      case Sidenote:
      case TextBox:
        EXPECT_EQ(e->GetCurItemNo(), c.Key == VK_HOME ? 0 : e->GetItemCount() - 1);
        EXPECT_GE(noteEdge(), 0);
        EXPECT_LE(noteEdge(), height);
        break;
      case Header:
      case Footer:
        EXPECT_GE(bandTop(), 0);
        EXPECT_LE(bandBottom(), height);
        break;
    }
  }
}
