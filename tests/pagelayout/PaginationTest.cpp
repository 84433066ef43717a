// Pagination of the page-layout editor over small documents of the fixed-metrics sheet (every line
// 10 pixels high): keep rules, widows and orphans, explicit breaks, tables split between rows with
// their heading rows repeated, and the endnote pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/document/RVNoteItems.h"
#include "engine/tables/TableTestUtil.h"
#include "pagelayout/SRVPages.h"

namespace {

// Paragraph styles of the fixture.
enum { psPlain, psWidow, psHeading, psTogether, psCount };

struct TPagedDoc : TTableDoc {
  TSRVPages Pages;
  // Text 50 pixels wide: a word of four letters per line.
  explicit TPagedDoc(int Budget = 105) : TTableDoc(50) {
    while (Sheet.ParaStyles()->Count() < psCount) Sheet.ParaStyles()->Add();
    for (int i = 0; i < psCount; ++i) Para(i)->Alignment = rvaLeft;
    Para(psWidow)->Options = TRVParaOptions{rvpaoWidowOrphanControl};
    Para(psHeading)->Options = TRVParaOptions{rvpaoKeepWithNext};
    Para(psTogether)->Options = TRVParaOptions{rvpaoKeepLinesTogether};
    Pages.MainData = &Doc;
    Pages.MainTextWidth = 50;
    Pages.FTopMargin100Pix = Pages.FBottomMargin100Pix = 20;
    Pages.FLeftMargin100Pix = Pages.FRightMargin100Pix = 10;
    Pages.FPageWidth100Pix = 70;
    Pages.FPageHeight100Pix = Budget + 40;
  }
  // A paragraph of Lines lines.
  int AddPara(int Lines, int ParaStyle = psPlain) {
    std::u16string s;
    for (int i = 0; i < Lines; ++i) s += i ? u" aaaa" : u"aaaa";
    Doc.AddNL(s, 0, ParaStyle);
    return Doc.ItemCount() - 1;
  }
  int Paginate() {
    Doc.Format(false);
    return Pages.CalculatePageCount();
  }
  // The visual line (0-based) each page starts at, "0 9 18".
  std::string Starts() {
    std::string s;
    for (int p = 0; p < Pages.PageCount(); ++p) {
      const int d = Pages.Records[static_cast<std::size_t>(p)].StartDrawItemNo;
      if (d < 0) continue;
      int line = 0;
      for (int i = 1; i <= d; ++i)
        if (D().Get(i)->FromNewLine) ++line;
      s += (s.empty() ? "" : " ") + std::to_string(line);
    }
    return s;
  }
};

TEST(Pagination, SmallDocumentsBreakWhereTheKeepRulesSay) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<int, int>> Paras;  // lines, paragraph style
    int BreakBeforePara;                     // -1: none
    const char* Starts;
  };
  const TCase Cases[] = {
      {"plain text fills ten lines a page", {{6, psPlain}, {6, psPlain}, {9, psPlain}}, -1, "0 10 20"},
      {"a three-line controlled paragraph is not split", {{9, psPlain}, {3, psWidow}}, -1, "0 9"},
      {"an orphan goes with its paragraph", {{9, psPlain}, {6, psWidow}}, -1, "0 9"},
      {"a widow takes a second line along", {{6, psPlain}, {5, psWidow}}, -1, "0 9"},
      {"two lines of a controlled paragraph may stay behind", {{8, psPlain}, {5, psWidow}}, -1, "0 10"},
      {"a heading at the page foot moves on with the next line",
       {{9, psPlain}, {1, psHeading}, {3, psPlain}},
       -1,
       "0 9"},
      {"lines kept together move as one", {{7, psPlain}, {4, psTogether}}, -1, "0 7"},
      {"a kept paragraph taller than a page is split", {{12, psTogether}}, -1, "0 10"},
      {"an explicit break starts a page", {{2, psPlain}, {2, psPlain}}, 1, "0 2"},
      {"a break before the first item gives no empty page", {{2, psPlain}, {2, psPlain}}, 0, "0"},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TPagedDoc t;
    int n = 0;
    for (auto [lines, style] : c.Paras) {
      const int item = t.AddPara(lines, style);
      if (n++ == c.BreakBeforePara) t.Doc.SetPageBreaksBeforeItems(item, true);
    }
    t.Paginate();
    EXPECT_EQ(t.Starts(), c.Starts);
  }
}

TEST(Pagination, EmptyDocumentAndContinuousView) {
  TPagedDoc t;
  EXPECT_EQ(t.Paginate(), 1);
  EXPECT_EQ(t.Pages.Records[0].Band, (TRect{0, 0, 50, 105}));
  EXPECT_EQ(t.Pages.Records[0].StartDrawItemNo, -1);

  TPagedDoc v;
  v.AddPara(35);
  v.Pages.PageViewMode = false;
  EXPECT_EQ(v.Paginate(), 1);
  EXPECT_GE(v.Pages.Records[0].Band.Height(), 350);
}

// The pages of a table: rows follow each other from page to page, each row on exactly one page,
// the heading rows repeated above every continued part, no band taller than the page's text.
void CheckTablePages(TPagedDoc& t, TRVTableItemInfo* Table, int TableItem, bool HeadingsRepeated) {
  int nextRow = 0;
  for (int p = 0; p < t.Pages.PageCount(); ++p) {
    const std::size_t i = static_cast<std::size_t>(p);
    EXPECT_LE(t.Pages.Records[i].Band.Height(), t.Pages.GetPageBudget(p + 1) + 1) << "page " << p + 1;
    if (t.Pages.Records[i].StartTableItem == TableItem && t.Pages.Records[i].StartTableRow > 0) {
      EXPECT_EQ(t.Pages.Records[i].StartTableRow, nextRow) << "page " << p + 1;
      if (HeadingsRepeated) {
        EXPECT_GT(t.Pages.Records[i].TableHeaderHeight, 0) << "page " << p + 1;
        EXPECT_GE(t.Pages.Records[i].StartTableRow, Table->GetHeadingRowCount());
      }
    }
    if (t.Pages.Records[i].EndTableItem == TableItem) nextRow = t.Pages.Records[i].EndTableRow + 1;
  }
}

TEST(Pagination, LongTableContinuesWithItsHeadingRows) {
  TPagedDoc t(400);
  t.AddPara(3);
  TRVTableItemInfo* table =
      t.AddTable(200, 2, [](int r, int c) { return std::u16string(r < 2 ? u"hd" : u"ab") + (c ? u"x" : u""); });
  const int tableItem = t.Doc.ItemCount() - 1;
  table->SetHeadingRowCount(2);
  t.AddPara(3);
  const int pages = t.Paginate();
  ASSERT_GT(pages, 5);
  CheckTablePages(t, table, tableItem, true);
  // Every page but the first continues the table and repeats the same heading height.
  EXPECT_EQ(t.Pages.Records[1].StartTableItem, tableItem);
  EXPECT_EQ(t.Pages.Records[1].TableHeaderHeight, t.Pages.Records[2].TableHeaderHeight);
  // A point in the heading band of page 3 belongs to page 2's coordinates.
  const TRect band3 = t.Pages.Records[2].Band;
  EXPECT_EQ(t.Pages.GetRVPageNo({0, band3.Top + 1}), 2);
  EXPECT_EQ(t.Pages.GetRVPageNo({0, band3.Top + t.Pages.Records[2].TableHeaderHeight + 2}), 3);
}

TEST(Pagination, TableThatMayNotSplitMovesWholeAndRowBreaksStartPages) {
  {
    TPagedDoc t(200);
    t.AddPara(15);
    TRVTableItemInfo* table = t.AddTable(8, 1, [](int, int) { return u"ab"; });
    table->SetPrintOptions(TRVTablePrintOptions{});
    t.Paginate();
    ASSERT_EQ(t.Pages.PageCount(), 2);
    EXPECT_EQ(t.Pages.Records[1].StartItemNo, 1);
    EXPECT_EQ(t.Pages.Records[0].EndTableItem, -1);
  }
  {
    TPagedDoc t(1000);
    t.AddPara(2);
    TRVTableItemInfo* table = t.AddTable(6, 1, [](int, int) { return u"ab"; });
    table->GetRows()->GetRow(3)->FPageBreakBefore = true;
    t.Paginate();
    ASSERT_EQ(t.Pages.PageCount(), 2);
    EXPECT_EQ(t.Pages.Records[0].EndTableRow, 2);
    EXPECT_EQ(t.Pages.Records[1].StartTableRow, 3);
  }
}

// A generated document of headings, three-line paragraphs, controlled paragraphs and a long
// table: whatever the page height, no heading ends a page, no controlled paragraph leaves one line
// alone, and the table's rows and headings go on from page to page.
TEST(Pagination, GeneratedDocumentKeepsEveryRuleAtManyPageHeights) {
  for (int budget : {105, 137, 181, 260}) {
    SCOPED_TRACE(budget);
    TPagedDoc t(budget);
    std::mt19937 rnd(7);
    std::vector<int> paraOf;  // paragraph style per item
    for (int i = 0; i < 60; ++i) {
      t.AddPara(1, psHeading);
      t.AddPara(3, psWidow);
      t.AddPara(2 + static_cast<int>(rnd() % 6), rnd() % 2 ? psWidow : psPlain);
    }
    TRVTableItemInfo* table = t.AddTable(200, 2, [](int r, int) { return r < 2 ? u"hd" : u"ab"; });
    const int tableItem = t.Doc.ItemCount() - 1;
    table->SetHeadingRowCount(2);
    t.AddPara(4, psWidow);
    t.Paginate();
    ASSERT_GT(t.Pages.PageCount(), 10);
    const TRVDrawLines& D = t.D();
    for (int p = 1; p < t.Pages.PageCount(); ++p) {
      const int d = t.Pages.Records[static_cast<std::size_t>(p)].StartDrawItemNo;
      if (d <= 0) continue;
      const int item = D.Get(d)->ItemNo, prevItem = D.Get(d - 1)->ItemNo;
      const int prevPara = t.Doc.GetItem(prevItem)->ParaNo;
      if (item != prevItem) {
        EXPECT_NE(prevPara, psHeading) << "heading alone at the foot of page " << p;
      }
      if (item == prevItem && t.Doc.GetItem(item)->ParaNo == psWidow) {
        int before = 0, after = 0;  // lines of the paragraph on either side of the break
        for (int k = d - 1; k >= 0 && D.Get(k)->ItemNo == item; --k) ++before;
        for (int k = d; k < D.Count() && D.Get(k)->ItemNo == item; ++k) ++after;
        EXPECT_GE(before, 2) << "orphan at the foot of page " << p;
        EXPECT_GE(after, 2) << "widow at the head of page " << p + 1;
      }
    }
    CheckTablePages(t, table, tableItem, true);
  }
}

// Everything the pagination records for each page, one line a page, with the endnote ranges and
// the pages the run reported changed.
std::string DescribePages(const TSRVPages& P) {
  std::string s = "pages " + std::to_string(P.PageCount()) + " endnote pages " + std::to_string(P.EndnotePageCount()) +
                  " changed " + std::to_string(P.ChangedFromPage) + ".." + std::to_string(P.ChangedToPage) + "\n";
  char line[200];
  for (int p = 0; p < P.PageCount(); ++p) {
    const std::size_t i = static_cast<std::size_t>(p);
    const TRect& r = P.Records[i].Band;
    std::snprintf(line, sizeof line, "%d: band %d %d %d %d items %d..%d draw %d table %d/%d..%d/%d head %d notes %d\n",
                  p + 1, r.Left, r.Top, r.Right, r.Bottom, P.Records[i].StartItemNo, P.Records[i].EndItemNo,
                  P.Records[i].StartDrawItemNo, P.Records[i].StartTableItem, P.Records[i].StartTableRow,
                  P.Records[i].EndTableItem, P.Records[i].EndTableRow, P.Records[i].TableHeaderHeight,
                  P.Records[i].FootNoteHeight);
    s += line;
  }
  for (int e = 0; e < P.EndnotePageCount(); ++e)
    s += "endnotes " + std::to_string(P.PageEndnoteStart[static_cast<std::size_t>(e)]) + ".." +
         std::to_string(P.PageEndnoteEnd[static_cast<std::size_t>(e)]) + "\n";
  return s;
}

// A 64-bit FNV-1a hash of a page description: short enough to keep in a table.
std::string Fingerprint(const std::string& Text) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : Text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

// Every page record of documents that exercise each rule of the pagination, compared with the
// records it gave when they were checked by hand: a change of the pagination's code may not move
// a single page edge. On a mismatch the description of the new pages is printed.
TEST(Pagination, PagesOfKnownDocumentsStayTheSame) {
  struct TCase {
    const char* Name;
    std::function<void(TPagedDoc&)> Build;
    int Budget;
    const char* Fingerprint;
  };
  auto mixed = [](TPagedDoc& t) {
    std::mt19937 rnd(11);
    for (int i = 0; i < 30; ++i) {
      t.AddPara(1, psHeading);
      t.AddPara(1 + static_cast<int>(rnd() % 7), static_cast<int>(rnd() % psCount));
      if (i % 9 == 4) t.Doc.SetPageBreaksBeforeItems(t.AddPara(2), true);
    }
  };
  auto headedTable = [](TPagedDoc& t) {
    t.AddPara(4, psWidow);
    t.AddTable(60, 2, [](int r, int c) {
       return std::u16string(r < 3 ? u"hd" : u"ab") + (c ? u" ab" : u"");
     })->SetHeadingRowCount(3);
    t.AddPara(1, psHeading);
    t.AddPara(5, psWidow);
  };
  const TCase Cases[] = {
      {"empty document", [](TPagedDoc&) {}, 105, "5f5e5fc338ae3b0e"},
      {"keep rules, widows and breaks", mixed, 105, "dbd0db262c04d413"},
      {"keep rules at another height", mixed, 137, "269be5d639fdaa8e"},
      {"table with heading rows", headedTable, 181, "523437e584b92fea"},
      {"table kept whole and a row break",
       [](TPagedDoc& t) {
         t.AddPara(8);
         t.AddTable(9, 1, [](int, int) { return u"ab"; })->SetPrintOptions(TRVTablePrintOptions{});
         t.AddTable(12, 2, [](int, int) { return u"ab"; })->GetRows()->GetRow(5)->FPageBreakBefore = true;
         t.AddPara(3);
       },
       105, "2b5d664e657f9cac"},
      {"headers, footers and page numbers differ per page",
       [&](TPagedDoc& t) {
         mixed(t);
         t.Pages.HeaderOffs = [](int PageNo) { return PageNo == 1 ? 45 : 20 + 5 * (PageNo % 2); };
         t.Pages.FooterOffs = [](int PageNo) { return PageNo % 2 ? 20 : 32; };
         t.Pages.PageNoHeight = 25;
       },
       105, "50407b8c4b6e2bc1"},
      {"endnote pages",
       [](TPagedDoc& t) {
         t.AddPara(7);
         t.Pages.EndnoteHeights = [] { return std::vector<int>{30, 50, 70, 20, 90, 10, 40}; };
       },
       105, "ee2bcfa071c712b4"},
      {"continuous view",
       [&](TPagedDoc& t) {
         headedTable(t);
         t.Pages.PageViewMode = false;
       },
       181, "a4aa5d028104c840"},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TPagedDoc t(c.Budget);
    c.Build(t);
    t.Paginate();
    // A second run over the same document reports no changed page.
    std::string pages = DescribePages(t.Pages);
    t.Pages.CalculatePageCount();
    pages += DescribePages(t.Pages);
    EXPECT_EQ(Fingerprint(pages), c.Fingerprint) << pages;
  }
}

TEST(Pagination, EndnotePagesGrowBeyondAHundred) {
  TPagedDoc t;
  t.AddPara(3);
  // 400 endnotes of 60 pixels: one or two a page, far more than a hundred endnote pages.
  t.Pages.EndnoteHeights = [] { return std::vector<int>(400, 60); };
  const int pages = t.Paginate();
  EXPECT_GT(t.Pages.EndnotePageCount(), 150);
  EXPECT_EQ(pages, 1 + t.Pages.EndnotePageCount() - 1);
  const int e = t.Pages.EndnotePageCount() - 1;
  EXPECT_EQ(t.Pages.PageEndnoteEnd[static_cast<std::size_t>(e)], 399);
  for (int i = 1; i <= e; ++i)
    EXPECT_EQ(t.Pages.PageEndnoteStart[static_cast<std::size_t>(i)],
              t.Pages.PageEndnoteEnd[static_cast<std::size_t>(i - 1)] + 1);
  EXPECT_EQ(t.Pages.Records[static_cast<std::size_t>(pages - 1)].FootNoteHeight, -1);
}

// The endnotes of each endnote page as "note:from-to" parts, a page apart from the next by " | ",
// "none" for a page that shows no endnote.
std::string EndnoteParts(const TSRVPages& P, const std::vector<int>& Heights) {
  std::string s;
  for (int e = 0; e < P.EndnotePageCount(); ++e) {
    const std::size_t ei = static_cast<std::size_t>(e);
    if (e) s += " | ";
    if (P.PageEndnoteStart[ei] < 0) {
      s += "none";
      continue;
    }
    for (int k = P.PageEndnoteStart[ei]; k <= P.PageEndnoteEnd[ei]; ++k) {
      const int from = k == P.PageEndnoteStart[ei] ? P.PageEndnoteFrom[ei] : 0;
      const int to = k == P.PageEndnoteEnd[ei] ? P.PageEndnoteTo[ei] : Heights[static_cast<std::size_t>(k)];
      s += (k == P.PageEndnoteStart[ei] ? "" : " ") + std::to_string(k) + ":" + std::to_string(from) + "-" +
           std::to_string(to);
    }
  }
  return s;
}

// An endnote that the room left on a page does not hold goes on over the next pages, passing to
// each after the last of its lines that fits; one that has no line fitting below the text begins
// on the next page, and a line taller than a whole page is cut where the page ends. Nothing of a
// note stands below a page's text area (the notes begin 10 pixels below the text, or below the top
// of the text area: the last text page holds 95 - 11 pixels of notes, the others 95).
TEST(Pagination, AnEndnoteLongerThanTheRoomGoesOnOverTheNextPagesBetweenItsLines) {
  auto every = [](int Step, int Height) {
    std::vector<int> r;
    for (int y = Step; y < Height; y += Step) r.push_back(y);
    return r;
  };
  const struct {
    const char* Name;
    std::vector<int> Heights;
    std::vector<std::vector<int>> Breaks;
    const char* Parts;
  } cases[] = {
      {"notes that fit", {20, 30}, {{10}, {}}, "0:0-20 1:0-30"},
      {"a note of four pages", {300}, {every(20, 300)}, "0:0-80 | 0:80-160 | 0:160-240 | 0:240-300"},
      {"notes, the last long", {30, 20, 100}, {{}, {}, every(10, 100)}, "0:0-30 1:0-20 2:0-30 | 2:30-100"},
      {"no line of it fits below the text", {100}, {{90}}, "none | 0:0-90 | 0:90-100"},
      {"a line taller than a page", {30, 200}, {{}, {}}, "0:0-30 | 1:0-95 | 1:95-190 | 1:190-200"},
      {"no lines known", {300}, {}, "none | 0:0-95 | 0:95-190 | 0:190-285 | 0:285-300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPagedDoc t;
    t.AddPara(1);
    t.Pages.EndnoteHeights = [&] { return c.Heights; };
    if (!c.Breaks.empty()) t.Pages.EndnoteBreaks = [&](int Index) { return c.Breaks[static_cast<std::size_t>(Index)]; };
    const int pages = t.Paginate();
    EXPECT_EQ(EndnoteParts(t.Pages, c.Heights), c.Parts);
    EXPECT_EQ(pages, t.Pages.EndnotePageCount());
  }
}

}  // namespace

namespace {

// A footnote that the room below its page's text does not hold goes on over the next pages'
// footnote areas, passing to each after the last of its lines that fits, ahead of their own notes;
// the notes after it on its page begin on the next one with it, a line taller than half the text
// height is cut where the room ends, and pages after the text hold what is left. Each page's parts
// read "note:from-to", a page apart from the next by " | ", "-" for a page without notes. (A page
// holds 105 pixels of text, ten lines; the notes' area begins with 10 pixels of gap.)
TEST(Pagination, AFootnoteLongerThanTheRoomGoesOnOverTheNextPagesBetweenItsLines) {
  auto every = [](int Step, int Height) {
    std::vector<int> r;
    for (int y = Step; y < Height; y += Step) r.push_back(y);
    return r;
  };
  struct TNote {
    int Height;
    std::vector<int> Breaks;
  };
  const struct {
    const char* Name;
    std::vector<std::vector<TNote>> Lines;  // one-line paragraphs and the notes on each
    const char* Parts;
  } cases[] = {
      {"a note that fits", {{{20, {10}}}, {}}, "0:0-20"},
      {"a note of three pages", {{{250, every(10, 250)}}, {}}, "0:0-80 | 0:80-160 | 0:160-250"},
      {"the notes after a cut note go on with it",
       {{{200, every(10, 200)}, {20, {10}}}, {}},
       "0:0-80 | 0:80-160 | 0:160-200 1:0-20"},
      {"a line taller than half the page is cut", {{{150, {}}}, {}}, "0:0-83 | 0:83-150"},
      {"what goes on comes before the page's own notes",
       {{{150, every(10, 150)}}, {{10, {}}}},
       "0:0-80 | 0:80-150 1:0-10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPagedDoc t;
    std::vector<TCustomRVItemInfo*> notes;
    std::vector<const TNote*> specs;
    for (const std::vector<TNote>& line : c.Lines) {
      // A line of the notes' marks alone (a word beside them would leave them no room).
      if (line.empty()) t.AddPara(1);
      for (const TNote& n : line) {
        auto* note = new TRVFootnoteItemInfo(&t.Doc, 0, 1, /*AReset=*/false);
        note->GetDocument()->AddNL(u"n", 0, 0);
        note->ParaNo = psPlain;
        note->SetSameAsPrev(&n != &line.front());
        t.Doc.AddItem(u"", note);
        notes.push_back(note);
        specs.push_back(&n);
      }
    }
    auto index = [&](TCustomRVItemInfo* Note) {
      return static_cast<std::size_t>(std::find(notes.begin(), notes.end(), Note) - notes.begin());
    };
    t.Pages.FootnoteHeight = [&](TCustomRVItemInfo* Note) {
      const std::size_t i = index(Note);
      return i < specs.size() ? specs[i]->Height : 0;
    };
    t.Pages.FootnoteBreaks = [&](TCustomRVItemInfo* Note) {
      const std::size_t i = index(Note);
      return i < specs.size() ? specs[i]->Breaks : std::vector<int>{};
    };
    const int pages = t.Paginate();
    std::string parts;
    for (int p = 0; p < pages; ++p) {
      const TSRVPageRecord& rec = t.Pages.Records[static_cast<std::size_t>(p)];
      std::string page;
      for (const TSRVNotePart& part : rec.Footnotes)
        page += (page.empty() ? "" : " ") + std::to_string(index(part.Note)) + ":" + std::to_string(part.From) + "-" +
                std::to_string(part.To);
      parts += (p ? " | " : "") + (page.empty() ? std::string("-") : page);
    }
    EXPECT_EQ(parts, c.Parts);
  }
}

}  // namespace
