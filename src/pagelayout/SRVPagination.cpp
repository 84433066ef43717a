// Pagination of the page-layout editor: the main editor's document is formatted once as one
// column as wide as the page's text, and the walk over its draw lines decides after which line each
// page ends, following the keep rules of paragraphs, widows and orphans, explicit page breaks, the
// room of footnotes, and tables split between rows with their heading rows repeated. Endnotes get
// pages of their own after the text.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/document/RVItem.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "pagelayout/SRVPages.h"
#include "platform/base/ScopeFlag.h"

namespace srvpagination_detail {

// The working state of the walk at one line start: what a break returns to.
struct TSRVItemInfo {
  int DrawItemNo = 0, ItemNo = 0;
  int MinTop = 0, Top = 0, MaxBottom = 0, MaxPageH = 0;
  int ParaLine = 0;
  bool IsKeepNext = false;
  int KeepParaCount = 0, ParaRow = 0, KeepParaRow = 0;
  int TotalNoteHeight = 0;
};

// Row geometry of one table relative to its top (pixels).
struct TTableRows {
  const TCustomRVItemInfo* Table = nullptr;
  std::vector<bool> Candidate;   // a page may break above this row
  std::vector<int> Top, Bottom;  // top of the row; bottom of the rows up to the next candidate
  std::vector<bool> BreakBefore;
  int Heading = 0, CellBorder = 0, BottomBorder = 0;
  bool RowsSplit = false;

  void Build(TRVTableItemInfo* T) {
    Table = T;
    TRVStyle* st = T->GetRVStyle();
    auto px = [&](TRVStyleLength v) { return st ? static_cast<int>(st->GetAsPixels(v)) : static_cast<int>(v); };
    const int rows = T->RowCount(), cols = T->ColCount();
    Candidate.assign(static_cast<std::size_t>(rows), true);
    Top.assign(static_cast<std::size_t>(rows), 0);
    Bottom.assign(static_cast<std::size_t>(rows), 0);
    BreakBefore.assign(static_cast<std::size_t>(rows), false);
    CellBorder = px(T->GetCellBorderWidth());
    BottomBorder = std::max(0, px(T->GetBorderVSpacing()) + px(T->GetBorderWidth()));
    RowsSplit = T->GetPrintOptions().Contains(rvtoRowsSplit);
    Heading = T->GetRealHeadingRowCount();
    std::vector<int> cellBottom(static_cast<std::size_t>(rows), 0);
    for (int r = 0; r < rows; ++r) {
      BreakBefore[static_cast<std::size_t>(r)] = T->GetRows()->GetRow(r)->FPageBreakBefore;
      int top = -1;
      for (int c = 0; c < cols; ++c) {
        if (TRVTableCellData* cell = T->GetCells(r, c)) {
          top = top < 0 ? cell->FTop : std::min(top, cell->FTop);
          const int last = std::min(rows - 1, r + std::max(1, cell->FRowSpan) - 1);
          int& b = cellBottom[static_cast<std::size_t>(last)];
          b = std::max(b, cell->FTop + cell->FHeight);
          for (int rr = r + 1; rr <= last; ++rr) Candidate[static_cast<std::size_t>(rr)] = false;
        }
      }
      Top[static_cast<std::size_t>(r)] = r == 0 ? 0 : (top < 0 ? Top[static_cast<std::size_t>(r - 1)] : top);
    }
    // The bottom of a candidate row covers the rows merged to it.
    for (int r = rows - 1, below = 0; r >= 0; --r) {
      below = std::max(below, cellBottom[static_cast<std::size_t>(r)]);
      if (Candidate[static_cast<std::size_t>(r)] || r == rows - 1) {
        Bottom[static_cast<std::size_t>(r)] = below + CellBorder + (r + 1 >= rows ? BottomBorder : 0);
        below = 0;
      }
    }
    for (int r = 1; r < rows; ++r)
      if (!Candidate[static_cast<std::size_t>(r)] && r == rows - 1) Candidate[static_cast<std::size_t>(r)] = true;
    // A non-candidate row's bottom is that of the block it belongs to.
    for (int r = rows - 1, b = 0; r >= 0; --r) {
      if (Bottom[static_cast<std::size_t>(r)]) b = Bottom[static_cast<std::size_t>(r)];
      if (!Candidate[static_cast<std::size_t>(r)]) Bottom[static_cast<std::size_t>(r)] = b;
    }
  }
  int Rows() const { return static_cast<int>(Top.size()); }
  // Height of the repeated heading rows drawn above a continued table.
  int HeadingHeight() const {
    if (Heading <= 0) return 0;
    return Bottom[static_cast<std::size_t>(Heading - 1)] - (Heading >= Rows() ? BottomBorder : 0);
  }
  bool HasBreakBefore(int FromRow) const {
    for (int r = std::max(FromRow, 1); r < Rows(); ++r)
      if (BreakBefore[static_cast<std::size_t>(r)]) return true;
    return false;
  }
  // The bottom of the block that starts at candidate row r (relative to the table top).
  int BlockBottom(int r) const {
    int e = r;
    while (e + 1 < Rows() && !Candidate[static_cast<std::size_t>(e) + 1]) ++e;
    return Bottom[static_cast<std::size_t>(e)];
  }
  int NextCandidate(int r) const {
    for (int n = r + 1; n < Rows(); ++n)
      if (Candidate[static_cast<std::size_t>(n)]) return n;
    return -1;
  }
};

bool IsParaStart(TCustomRVFormattedData* Data, const TRVDrawLines& D, int j) {
  const int item = D[j]->ItemNo;
  if (j > 0 && D[j - 1]->ItemNo == item) return false;
  const TCustomRVItemInfo* it = Data->GetItem(item);
  return j == 0 || (!it->GetSameAsPrev() && !it->GetBR());
}

// Lines of the paragraph starting at draw line j, counted up to Limit. Reach grows to the last
// draw line read (the count when the walk ran to the end).
int ParaLineCount(TCustomRVFormattedData* Data, const TRVDrawLines& D, int j, int Limit, int& Reach) {
  int n = 1, k = j + 1;
  for (; k < D.Count() && n < Limit; ++k) {
    if (IsParaStart(Data, D, k)) break;
    if (D[k]->FromNewLine) ++n;
  }
  Reach = std::max(Reach, k);
  return n;
}

// Whether the line starting at draw line j is the last of its paragraph.
bool IsLastParaLine(TCustomRVFormattedData* Data, const TRVDrawLines& D, int j, int& Reach) {
  for (int k = j + 1; k < D.Count(); ++k) {
    Reach = std::max(Reach, k);
    if (IsParaStart(Data, D, k)) return true;
    if (D[k]->FromNewLine) return false;
  }
  Reach = std::max(Reach, D.Count());
  return true;
}

// The keep options of a paragraph style as the walk reads them.
unsigned char KeepBits(const TRVParaOptions& o) {
  return static_cast<unsigned char>((o.Contains(rvpaoKeepLinesTogether) ? 1 : 0) |
                                    (o.Contains(rvpaoKeepWithNext) ? 2 : 0) |
                                    (o.Contains(rvpaoWidowOrphanControl) ? 4 : 0));
}

}  // namespace srvpagination_detail

int TSRVPages::GetHeaderOffs(int PageNo) const { return HeaderOffs ? HeaderOffs(PageNo) : FTopMargin100Pix; }
int TSRVPages::GetFooterOffs(int PageNo) const { return FooterOffs ? FooterOffs(PageNo) : FBottomMargin100Pix; }

int TSRVPages::GetPageBudget(int PageNo) const {
  int header = GetHeaderOffs(PageNo), footer = GetFooterOffs(PageNo);
  if (PageNoHeight > 0) {
    if (PageNoAtTop)
      header = std::max(header, PageNoHeight);
    else
      footer = std::max(footer, PageNoHeight);
  }
  // A page always keeps at least one pixel of text height, whatever its margins.
  return std::max(1, FPageHeight100Pix - header - footer);
}

void TSRVPages::GrowPageRecords(int Needed) {
  if (static_cast<int>(Records.size()) >= Needed) return;
  const std::size_t n = static_cast<std::size_t>(std::max(Needed, 2 * static_cast<int>(Records.size())));
  Records.resize(n);
  PageEndnoteStart.resize(n, -1);
  PageEndnoteEnd.resize(n, -1);
  PageEndnoteFrom.resize(n, -1);
  PageEndnoteTo.resize(n, -1);
  PagePos.resize(n, TPoint{0, 0});
  PageZoomPercent.resize(n, ZoomPercent);
  FPageOpenReach.resize(n, INT_MAX);
  FPageBudgets.resize(n, -1);
  FPageNotesStart.resize(n, 0);
}

// One run of the pagination: the walk over the main document's draw lines with the state of the
// page being filled. Each step reads and writes the page records of TSRVPages; p is the 0-based
// index of the page being filled.
class TSRVPages::TPaginator {
 public:
  // From ResumePage (0-based, a text page the last walks left as it was) on, keeping the pages
  // before it; 0: from the start.
  TPaginator(TSRVPages& Pages, std::vector<TRect> OldBands, int ResumePage = 0);
  // Cuts the text into pages and adds the endnote pages, from where the last call stopped: until
  // StopAfterPage pages are closed (0: the end) or the Deadline passes (checked every few hundred
  // lines; none when it is the clock's zero). True once the whole document is cut.
  bool Run(int StopAfterPage, std::chrono::steady_clock::time_point Deadline);
  // The pages closed so far; at the end, the page count.
  int Pages() const { return p; }
  // The first and last page whose band differs from the previous run's (0: none found).
  int ChangedFrom() const { return FChangedFrom; }
  int ChangedTo() const { return FChangedTo; }
  int PageStartDraw() const { return pageStartDraw; }
  // The text pages (the endnote pages follow them) and the page the walk started at (0-based).
  int TextPages() const { return FTextPages; }
  int FirstPage() const { return FResumePage; }
  // The previous run's bands, given back when the walk is dropped unfinished.
  std::vector<TRect> TakeOldBands() { return std::move(FOldBands); }

 private:
  using TSRVItemInfo = srvpagination_detail::TSRVItemInfo;
  // A table continued at the top of a page: its item (-1: none), first row and the height of the
  // heading rows repeated above it.
  struct TTableStart {
    int Item = -1, Row = 0, HeadingHeight = 0;
  };
  // What the walk knows of the draw line it examines.
  struct TLine {
    int DrawNo = 0, ItemNo = 0;
    const TRVDrawLineInfo* Draw = nullptr;
    TCustomRVItemInfo* Item = nullptr;
    TRVTableItemInfo* Table = nullptr;
    TRVParaOptions Options;
    bool ParaStart = false, LineStart = false, OpensPage = false;
    // A table continued from the previous page, examined from its first row on this page.
    bool Continues = false;
    int Bottom = 0;
    // The table's first row on this page; whether it may be split between rows, must be (a row
    // breaks the page) or the line does not fit; whether an explicit break precedes the line.
    int StartRow = 0;
    bool Splittable = false, Forced = false, Overflow = false, PageBreak = false;
  };
  // How a table split ended.
  enum class TSplit { None, PageClosed, DocumentEnd };

  TSRVPageRecord& Page() { return P.Records[static_cast<std::size_t>(p)]; }
  TRVParaOptions ParaOptions(int ItemNo) const;
  void NoteChanged(int PageIndex);

  void PaginateEmptyDocument();
  void StartText();
  void StartAtPage(int PageIndex);
  // Notes what page p was opened with (the walk resumes there later).
  void NoteOpened();
  // False when the walk stopped before the end (StopAfterPage pages closed, or the deadline).
  bool PaginateText(int StopAfterPage, std::chrono::steady_clock::time_point Deadline);
  // Steps of the walk over one draw line.
  TLine EnterLine(int j);
  void TrackKeepChains(const TLine& L);
  void PlaceLineTop(TLine& L);
  void AddLineFootnote(const TLine& L);
  // The footnotes in table rows First..Last (-1: to the last row) of the line's table, measured
  // and added to the page's note room; their height.
  int AddRowFootnotes(const TLine& L, int First, int Last);
  // The height the footnotes carried to the page take (with the gap above them), 0 for none.
  int CarriedHeight() const;
  // The page's own footnotes, whose marks stand on it before draw line NextDraw (in a table cut at
  // the page's end, in its rows down to EndTableRow), in order.
  void OwnFootnotes(int NextDraw, int EndTableItem, int EndTableRow, std::vector<TSRVNotePart>& Out);
  // Fills page p's footnote area, Room high at most, with what is carried to it and its own notes;
  // what it cannot hold goes on over the next page (split between a note's lines).
  void PlaceFootnotes(int Room, std::vector<TSRVNotePart> Own);
  // Pages after the text for the footnotes that still go on.
  void AddFootnotePages();
  void DecideBreak(TLine& L);
  TSplit SplitTable(const TLine& L);
  void MoveTableToNextPage(const TLine& L);
  TSplit CutTable(const TLine& L, int EndRow, int Bottom, int NextRow);
  bool BreakBeforeLine(const TLine& L);
  void ApplyKeepRules();
  void KeepWidowWithPreviousLine();
  void FinishLine(const TLine& L);
  // Page boundaries.
  void OpenPage(TTableStart Table);
  void ClosePage(int Bottom, int NextDraw, int EndTableItem = -1, int EndTableRow = -1);
  void StartNextPage(const TSRVItemInfo& Next, TTableStart Table);
  void CloseLastPage();
  void AddEndnotePages();

  TSRVPages& P;
  TCustomRVFormattedData* Data;
  const TRVDrawLines& D;
  TRVStyle* Style;
  TParaInfos* Paras;
  std::vector<TRect> FOldBands;
  int FChangedFrom, FChangedTo = 0;
  bool FStarted = false, FDone = false;
  int FResumePage = 0, FTextPages = 0;
  int j = 0;       // the draw line the walk examines next
  int reach = -1;  // the furthest draw line read so far

  int p = 0;  // the page being filled
  int B = 0;  // its text height
  TSRVItemInfo S;
  // The state at each line start of the page: what the keep rules return to.
  std::vector<TSRVItemInfo> InfoRow;
  int pageStartDraw = 0, pageStartItem = 0;
  bool firstLine = true;
  int lineStarts = 0;
  int bandRight = 0;
  srvpagination_detail::TTableRows table;
  // The parts of footnotes that earlier pages could not hold, for the page being filled.
  std::vector<TSRVNotePart> carry;
  // The footnotes of the table last read, with their rows.
  int notesTable = -1;
  TRowNotes tableNotes;
  std::vector<int> tableNoteHeights;  // by row
  const TRowNotes& NotesOfTable(int ItemNo);
};

TSRVPages::TPaginator::TPaginator(TSRVPages& Pages, std::vector<TRect> OldBands, int ResumePage)
    : P(Pages),
      Data(Pages.MainData),
      D(*Pages.MainData->DrawItems),
      Style(Pages.MainData->GetRVStyle()),
      Paras(Style ? Style->ParaStyles() : nullptr),
      FOldBands(std::move(OldBands)),
      FChangedFrom(Pages.OldPageCount > 0 ? 0 : 1),
      FResumePage(ResumePage) {}

TRVParaOptions TSRVPages::TPaginator::ParaOptions(int ItemNo) const {
  const int no = Data->GetItem(ItemNo)->ParaNo;
  return Paras && no >= 0 && no < Paras->Count() ? Paras->Items(no)->Options : TRVParaOptions{};
}

void TSRVPages::TPaginator::NoteChanged(int PageIndex) {
  const std::size_t i = static_cast<std::size_t>(PageIndex);
  if (i < FOldBands.size() && FOldBands[i] == P.Records[i].Band) return;
  if (FChangedFrom == 0 || FChangedFrom > PageIndex + 1) FChangedFrom = PageIndex + 1;
  FChangedTo = std::max(FChangedTo, PageIndex + 1);
}

bool TSRVPages::TPaginator::Run(int StopAfterPage, std::chrono::steady_clock::time_point Deadline) {
  if (FDone) return true;
  if (!FStarted) {
    FStarted = true;
    if (FResumePage > 0) {
      StartAtPage(FResumePage);
    } else {
      FResumePage = 0;
      P.GrowPageRecords(2);
      P.FNotesRead.clear();
      carry.clear();
      B = P.GetPageBudget(1);
      OpenPage({});
      NoteOpened();
      if (D.Count() == 0) {
        PaginateEmptyDocument();
        FTextPages = p;
        AddEndnotePages();
        return FDone = true;
      }
      StartText();
    }
  }
  if (!PaginateText(StopAfterPage, Deadline)) return false;
  FTextPages = p;
  AddEndnotePages();
  return FDone = true;
}

void TSRVPages::TPaginator::NoteOpened() {
  const std::size_t i = static_cast<std::size_t>(p);
  P.FPageOpenReach[i] = reach;
  P.FPageBudgets[i] = B;
  P.FPageNotesStart[i] = static_cast<int>(P.FNotesRead.size());
}

// Page k opens as the walk that made it opened it: every page but the first starts with the state
// reset at its first draw line and only what its record keeps (a table continued onto it).
void TSRVPages::TPaginator::StartAtPage(int PageIndex) {
  const TSRVPageRecord rec = P.Records[static_cast<std::size_t>(PageIndex)];
  p = PageIndex;
  reach = P.FPageOpenReach[static_cast<std::size_t>(p)];
  P.FNotesRead.resize(static_cast<std::size_t>(P.FPageNotesStart[static_cast<std::size_t>(p)]));
  B = P.GetPageBudget(p + 1);
  carry = rec.CarriedIn;
  OpenPage({rec.StartTableItem, rec.StartTableRow, rec.TableHeaderHeight});
  NoteOpened();
  pageStartDraw = j = rec.StartDrawItemNo;
  S = TSRVItemInfo{};
  S.TotalNoteHeight = CarriedHeight();
  S.DrawItemNo = j;
  S.ItemNo = pageStartItem = D[j]->ItemNo;
  S.Top = S.MinTop = S.MaxBottom = std::min(D[j]->Top, D[j]->GetObjectTop());
  firstLine = true;
  lineStarts = 0;
  bandRight = P.FLeftMargin100Pix + P.MainTextWidth;
  InfoRow.clear();
  InfoRow.reserve(100);
}

void TSRVPages::TPaginator::PaginateEmptyDocument() {
  TSRVPageRecord& page = Page();
  page.EndItemNo = -1;
  page.StartItemNo = 0;
  page.StartDrawItemNo = -1;
  page.Band = TRect{0, 0, P.MainTextWidth, B};
  NoteChanged(0);
  p = 1;
}

void TSRVPages::TPaginator::StartText() {
  S.MinTop = S.MaxBottom = P.MainTopMargin;
  S.Top = std::min(D[0]->Top, D[0]->GetObjectTop());
  // The first page shows its first line's text where every later page shows its own, a pixel
  // below the band's top: the whole pixels that the line's gap and the rest of its ascent took
  // above the text stay above the band, as they do for a line that starts a later page (whose
  // band starts at its text).
  if (D[0]->FromNewLine && D[0]->AboveSub != RVNoTake && D[0]->AboveSub > 0)
    S.MinTop = std::min(S.Top, S.MinTop + (D[0]->AboveSub + RVSubUnits / 2 - 1) / RVSubUnits);
  InfoRow.reserve(100);
  pageStartDraw = 0;
  pageStartItem = D[0]->ItemNo;
  bandRight = P.FLeftMargin100Pix + P.MainTextWidth;
  j = 0;
}

bool TSRVPages::TPaginator::PaginateText(int StopAfterPage, std::chrono::steady_clock::time_point Deadline) {
  // The walk stops only where a page has just been opened: its state is all in the members.
  const bool timed = Deadline != std::chrono::steady_clock::time_point{};
  unsigned lines = 0;
  bool timeUp = false;
  while (j < D.Count()) {
    if (j == pageStartDraw && (timeUp || (StopAfterPage > 0 && p >= StopAfterPage))) return false;
    if (timed && !timeUp && (++lines & 255) == 0) timeUp = std::chrono::steady_clock::now() >= Deadline;
    TLine L = EnterLine(j);
    DecideBreak(L);
    if (P.PageViewMode && L.Splittable && (L.Overflow || L.Forced || L.PageBreak)) {
      const TSplit split = SplitTable(L);
      if (split == TSplit::DocumentEnd) return true;
      if (split == TSplit::PageClosed) {
        j = S.DrawItemNo;
        continue;
      }
    } else if (P.PageViewMode && (L.Overflow || L.PageBreak) && BreakBeforeLine(L)) {
      j = S.DrawItemNo;
      continue;
    }
    FinishLine(L);
    ++j;
  }
  CloseLastPage();
  return true;
}

TSRVPages::TPaginator::TLine TSRVPages::TPaginator::EnterLine(int j) {
  reach = std::max(reach, j);
  TLine L;
  L.DrawNo = j;
  L.Draw = D[j];
  L.ItemNo = L.Draw->ItemNo;
  L.Item = Data->GetItem(L.ItemNo);
  L.Options = ParaOptions(L.ItemNo);
  L.ParaStart = srvpagination_detail::IsParaStart(Data, D, j);
  L.LineStart = L.Draw->FromNewLine || j == pageStartDraw;
  L.OpensPage = j == pageStartDraw;
  S.DrawItemNo = j;
  S.ItemNo = L.ItemNo;
  TrackKeepChains(L);
  if (L.LineStart) {
    ++lineStarts;
    if (lineStarts == 2) firstLine = false;
  }
  if (L.Item->StyleNo == ItemKindTable) {
    L.Table = static_cast<TRVTableItemInfo*>(L.Item);
    if (table.Table != L.Table) table.Build(L.Table);
  }
  PlaceLineTop(L);
  if (L.LineStart || L.Continues) InfoRow.push_back(S);
  AddLineFootnote(L);
  return L;
}

// The bookkeeping of the keep rules: the paragraph's first line start and line number, and the
// chain of paragraphs kept with the next one.
void TSRVPages::TPaginator::TrackKeepChains(const TLine& L) {
  const TRVParaOptions& o = L.Options;
  const bool anyKeep =
      o.Contains(rvpaoKeepLinesTogether) || o.Contains(rvpaoKeepWithNext) || o.Contains(rvpaoWidowOrphanControl);
  if (anyKeep && L.LineStart) {
    if (L.ParaStart) {
      S.ParaRow = static_cast<int>(InfoRow.size());
      S.ParaLine = 1;
    } else {
      ++S.ParaLine;
    }
  }
  if (o.Contains(rvpaoKeepWithNext)) {
    if (S.IsKeepNext && S.KeepParaCount > 0) S.IsKeepNext = false;
    if (!S.IsKeepNext && L.ParaStart) {
      S.IsKeepNext = true;
      S.KeepParaRow = static_cast<int>(InfoRow.size());
      S.KeepParaCount = 0;
    }
  } else if (S.IsKeepNext) {
    if (!o.Contains(rvpaoKeepLinesTogether) || L.ParaStart) ++S.KeepParaCount;
    if (S.KeepParaCount >= 2) S.IsKeepNext = false;
  }
}

// The line's top and bottom; a table continued from the previous page starts at its first row
// here, below the repeated heading rows or the table's top border.
void TSRVPages::TPaginator::PlaceLineTop(TLine& L) {
  const TRVDrawLineInfo* d = L.Draw;
  const TSRVPageRecord& page = Page();
  L.Continues = L.Table && L.OpensPage && page.StartTableItem == L.ItemNo && page.StartTableRow > 0;
  if (!L.Continues) {
    S.Top = std::min(d->Top, d->GetObjectTop());
    S.MinTop = std::min(S.MinTop, S.Top);
    S.MaxPageH = std::max(S.MaxPageH, S.Top - S.MinTop);
    // A line's spacing below (proportional line spacing) is part of the line: it has to fit too.
    L.Bottom = S.Top + d->GetObjectHeight() + std::max(0, d->GetExtraSpaceBelow());
    return;
  }
  TRVTableItemInfo* tbl = L.Table;
  S.Top = S.MinTop = S.MaxBottom = d->Top + table.Top[static_cast<std::size_t>(page.StartTableRow)];
  TRVStyle* ts = tbl->GetRVStyle();
  auto px = [&](TRVStyleLength v) { return ts ? static_cast<int>(ts->GetAsPixels(v)) : static_cast<int>(v); };
  int extra;
  if (page.TableHeaderHeight <= 0)
    extra = px(tbl->GetCellBorderWidth()) + px(tbl->GetBorderVSpacing()) + px(tbl->GetBorderWidth());
  else
    extra =
        tbl->RowCount() > table.Heading ? std::max(0, px(tbl->GetCellVSpacing()) + px(tbl->GetCellBorderWidth())) : 0;
  S.MinTop -= extra - 1;
  L.Bottom = d->Top + d->GetObjectHeight();
}

// A footnote's text joins the page's note area (the first one adds the separator's room).
void TSRVPages::TPaginator::AddLineFootnote(const TLine& L) {
  if (L.Item->StyleNo != ItemKindFootnote || !P.FootnoteHeight) return;
  const int lineNote = P.FootnoteHeight(L.Item);
  P.FNotesRead.push_back({L.ItemNo, lineNote, -1});
  if (lineNote <= 0) return;
  if (S.TotalNoteHeight == 0) S.TotalNoteHeight = 10;
  S.TotalNoteHeight += lineNote;
}

int TSRVPages::TPaginator::AddRowFootnotes(const TLine& L, int First, int Last) {
  if (!P.FootnoteHeight) return 0;
  int sum = 0;
  NotesOfTable(L.ItemNo);
  const int rows = L.Table->RowCount();
  for (int r = std::max(0, First); r < rows && (Last < 0 || r <= Last); ++r) {
    const int h = r < static_cast<int>(tableNoteHeights.size()) ? tableNoteHeights[static_cast<std::size_t>(r)] : 0;
    // A row read without notes is told too: a note put into it later changes the pages.
    P.FNotesRead.push_back({L.ItemNo, h, r});
    sum += h;
  }
  if (sum > 0) {
    if (S.TotalNoteHeight == 0) S.TotalNoteHeight = 10;
    S.TotalNoteHeight += sum;
  }
  return sum;
}

void TSRVPages::TPaginator::DecideBreak(TLine& L) {
  const TSRVPageRecord& page = Page();
  L.StartRow = L.Table && page.StartTableItem == L.ItemNo ? std::max(0, page.StartTableRow) : 0;
  const int firstBreakableRow = std::max(L.StartRow, table.Heading) + 1;
  L.Splittable =
      L.Table && L.Table->RowCount() > table.Heading && (table.RowsSplit || table.HasBreakBefore(firstBreakableRow));
  L.Overflow = L.Bottom - S.MinTop >= B - page.TableHeaderHeight - S.TotalNoteHeight;
  // The footnotes in the rows of a table that fits take room too (a table split between rows counts
  // them row by row).
  const int noteRoomBefore = S.TotalNoteHeight;
  if (L.Table && !L.Overflow && AddRowFootnotes(L, L.StartRow, -1) > 0)
    L.Overflow = L.Bottom - S.MinTop >= B - page.TableHeaderHeight - S.TotalNoteHeight;
  // A line that opens a page stays on it (cut at the band's bottom): moving it would give an
  // empty page and the same line again. Tables that can split are split below.
  if (L.Overflow && (firstLine || L.OpensPage) && !L.Splittable) L.Overflow = false;
  L.Forced = L.Splittable && table.HasBreakBefore(firstBreakableRow);
  L.PageBreak = L.DrawNo > 0 && L.ItemNo != pageStartItem && !L.OpensPage && L.ParaStart &&
                Data->GetPageBreaksBeforeItems(L.ItemNo);
  if (L.PageBreak && !L.Overflow) InfoRow.back().MaxBottom = std::max(InfoRow.back().MaxBottom, InfoRow.back().Top);
  if (L.Splittable && (L.Overflow || L.Forced || L.PageBreak)) S.TotalNoteHeight = noteRoomBefore;
}

// Splits a table between rows: the page ends above the first row that does not fit (or that
// breaks the page), or before the whole table when nothing of it may stay.
TSRVPages::TPaginator::TSplit TSRVPages::TPaginator::SplitTable(const TLine& L) {
  if (!L.OpensPage && !InfoRow.empty()) S = InfoRow.back();
  const int lt = L.Draw->Top;
  const bool continuing = Page().StartTableItem == L.ItemNo && L.StartRow > 0;
  const int h = table.Heading;
  const int room = B - Page().TableHeaderHeight;
  int lastFitBottom = -1, lastFitRow = -1;
  for (int r = L.StartRow; r < table.Rows(); ++r) {
    if (!table.Candidate[static_cast<std::size_t>(r)]) continue;
    const int rowTop = r == 0 ? lt : lt + table.Top[static_cast<std::size_t>(r)];
    const int rowBottom = lt + table.BlockBottom(r);
    const int u = std::max(S.MaxPageH, rowTop - S.MinTop);
    const int noteRoomBefore = S.TotalNoteHeight;
    const int next = table.NextCandidate(r);
    AddRowFootnotes(L, r, next < 0 ? -1 : next - 1);
    const bool breaksHere = (table.RowsSplit && u + (rowBottom - rowTop) + S.TotalNoteHeight >= room) ||
                            (table.BreakBefore[static_cast<std::size_t>(r)] && r > h &&
                             !(r == L.StartRow && continuing) && r != L.StartRow);
    const bool breakBeforeTable = L.PageBreak && r == L.StartRow && !L.OpensPage;
    if (!breaksHere && !breakBeforeTable) {
      lastFitBottom = rowBottom;
      lastFitRow = r;
      S.MaxPageH = u;
      continue;
    }
    // The row goes to the next page with its notes.
    S.TotalNoteHeight = noteRoomBefore;
    if (!L.OpensPage && (r == 0 || (r < h && !continuing) || breakBeforeTable)) {
      MoveTableToNextPage(L);
      return TSplit::PageClosed;
    }
    if (r == L.StartRow || lastFitRow < 0)
      // The table opens the page and its first row here does not fit: it is cut.
      return CutTable(L, r, rowBottom, table.NextCandidate(r));
    return CutTable(L, lastFitRow, lastFitBottom, r);
  }
  return TSplit::None;
}

// Nothing of the table may stay on the page: it starts the next one.
void TSRVPages::TPaginator::MoveTableToNextPage(const TLine& L) {
  ClosePage(S.MinTop + std::min(S.Top - S.MinTop, B), L.DrawNo);
  TSRVItemInfo next = S;
  next.Top = std::min(L.Draw->Top, L.Draw->GetObjectTop());
  StartNextPage(next, {L.ItemNo, 0, 0});
}

// Ends the page after row EndRow of the table (whose block ends at Bottom); the next page goes on
// at row NextRow, below the repeated heading rows, or after the table when NextRow is -1.
TSRVPages::TPaginator::TSplit TSRVPages::TPaginator::CutTable(const TLine& L, int EndRow, int Bottom, int NextRow) {
  const int j = L.DrawNo;
  reach = std::max(reach, j + 1);
  if (NextRow < 0) {
    // Nothing of the table is left for the next page.
    ClosePage(S.MinTop + std::min(Bottom - S.MinTop, B), j + 1);
    if (j + 1 >= D.Count()) {
      ++p;
      return TSplit::DocumentEnd;
    }
    TSRVItemInfo next = S;
    next.DrawItemNo = j + 1;
    next.ItemNo = D[j + 1]->ItemNo;
    next.Top = std::min(D[j + 1]->Top, D[j + 1]->GetObjectTop());
    StartNextPage(next, {});
    return TSplit::PageClosed;
  }
  ClosePage(S.MinTop + std::min(Bottom - S.MinTop, B), j + 1, L.ItemNo, EndRow);
  TSRVItemInfo next = S;
  next.Top = L.Draw->Top + table.Top[static_cast<std::size_t>(NextRow)];
  const int h = table.Heading;
  StartNextPage(next, {L.ItemNo, NextRow, h > 0 && NextRow >= h ? table.HeadingHeight() : 0});
  return TSplit::PageClosed;
}

// Ends the page before the line that overflows it (or that an explicit break moves on), moved
// back by the keep rules; false when the line opens the page and so stays.
bool TSRVPages::TPaginator::BreakBeforeLine(const TLine& L) {
  if (L.OpensPage || InfoRow.empty() || InfoRow.back().DrawItemNo <= pageStartDraw) return false;
  // The snapshot was taken before the line's footnote joined the page.
  S = InfoRow.back();
  if (!L.Table) ApplyKeepRules();
  KeepWidowWithPreviousLine();
  const int bottom = std::max(S.MinTop, S.MaxBottom);
  ClosePage(bottom, S.DrawItemNo);
  const bool nextIsTable = Data->GetItem(S.ItemNo)->StyleNo == ItemKindTable;
  StartNextPage(S, {nextIsTable ? S.ItemNo : -1, 0, 0});
  return true;
}

// The keep rules: moves the state back to an earlier line start of this page.
void TSRVPages::TPaginator::ApplyKeepRules() {
  using srvpagination_detail::IsParaStart;
  using srvpagination_detail::ParaLineCount;
  for (;;) {
    int best = -1;
    const int cnt = static_cast<int>(InfoRow.size());
    for (int pass = 0; pass < 3 && best < 0; ++pass) {
      int target = -1;
      auto offer = [&](int t) {
        if (target < 0 || t < target) target = t;
      };
      const int j = S.DrawItemNo;
      const TRVParaOptions o = ParaOptions(S.ItemNo);
      if (pass < 2) {
        if ((o.Contains(rvpaoKeepLinesTogether) || o.Contains(rvpaoKeepWithNext)) && j > 0 &&
            (D[j - 1]->ItemNo == S.ItemNo ||
             Data->GetItem(D[j - 1]->ItemNo)->ParaNo == Data->GetItem(S.ItemNo)->ParaNo) &&
            !IsParaStart(Data, D, j))
          offer(S.ParaRow);
        else if (o.Contains(rvpaoWidowOrphanControl) && !o.Contains(rvpaoKeepLinesTogether) &&
                 !o.Contains(rvpaoKeepWithNext) && !IsParaStart(Data, D, j)) {
          const int first = InfoRow[static_cast<std::size_t>(std::clamp(S.ParaRow, 0, cnt - 1))].DrawItemNo;
          if (ParaLineCount(Data, D, first, 4, reach) <= 3 || S.ParaLine == 2) offer(S.ParaRow);
        }
      }
      if (pass == 0 && S.IsKeepNext) offer(S.KeepParaRow);
      if (target == 0) continue;  // the page's first line: try again without the chain, then alone
      if (target >= 1 && target <= cnt - 2) best = target;
      break;
    }
    if (best < 0) return;
    S = InfoRow[static_cast<std::size_t>(best)];
    InfoRow.resize(static_cast<std::size_t>(best) + 1);
  }
}

// Widow: the last line of a paragraph of more than two lines does not go alone.
void TSRVPages::TPaginator::KeepWidowWithPreviousLine() {
  const TRVParaOptions so = ParaOptions(S.ItemNo);
  if (!so.Contains(rvpaoWidowOrphanControl) || so.Contains(rvpaoKeepLinesTogether) || so.Contains(rvpaoKeepWithNext) ||
      S.ParaLine <= 2 || !srvpagination_detail::IsLastParaLine(Data, D, S.DrawItemNo, reach) || InfoRow.size() < 3)
    return;
  const int k = static_cast<int>(InfoRow.size()) - 1;
  if (InfoRow[static_cast<std::size_t>(k)].DrawItemNo == S.DrawItemNo && k - 1 >= 1) {
    S = InfoRow[static_cast<std::size_t>(k - 1)];
    InfoRow.resize(static_cast<std::size_t>(k));
  }
}

void TSRVPages::TPaginator::FinishLine(const TLine& L) {
  bandRight = std::max(bandRight, L.Draw->Left + L.Draw->Width);
  S.MaxBottom = std::max(S.MaxBottom, L.Bottom + 1);
}

// Starts the record of page p: what continues on it of a table, nothing yet at its end.
void TSRVPages::TPaginator::OpenPage(TTableStart Table) {
  TSRVPageRecord& page = Page();
  page.StartTableItem = Table.Item;
  page.StartTableRow = Table.Item >= 0 ? Table.Row : 0;
  page.TableHeaderHeight = Table.Item >= 0 ? Table.HeadingHeight : 0;
  page.EndTableItem = page.EndTableRow = -1;
  page.FootNoteHeight = 0;
  page.Footnotes.clear();
  page.CarriedIn = carry;
}

// Closes page p with the given bottom; the next page starts at draw line NextDraw. A table cut at
// the page's end is EndTableItem, its last row here EndTableRow. The footnote area takes what the
// room below the text holds of the notes carried to the page and of its own.
void TSRVPages::TPaginator::ClosePage(int Bottom, int NextDraw, int EndTableItem, int EndTableRow) {
  TSRVPageRecord& page = Page();
  page.EndTableItem = EndTableItem;
  page.EndTableRow = EndTableRow;
  const int heading = page.TableHeaderHeight;
  TRect& band = page.Band;
  band.Left = P.FLeftMargin100Pix;
  band.Right = std::min(P.FPageWidth100Pix, std::max(bandRight, P.FLeftMargin100Pix + P.MainTextWidth));
  band.Top = S.MinTop - heading - 1;
  band.Bottom = std::min(Bottom, band.Top + B);
  page.StartItemNo = page.StartTableItem >= 0 ? page.StartTableItem : D[pageStartDraw]->ItemNo;
  page.StartDrawItemNo = pageStartDraw;
  const int lastDraw = std::max(pageStartDraw, NextDraw - 1);
  int endItem = D[std::min(lastDraw, D.Count() - 1)]->ItemNo;
  if (page.EndTableItem >= 0) endItem = page.EndTableItem;
  page.EndItemNo = std::max(endItem, page.StartItemNo);
  std::vector<TSRVNotePart> own;
  OwnFootnotes(NextDraw, EndTableItem, EndTableRow, own);
  // The room below the text; the continuous view's one page holds every note.
  PlaceFootnotes(P.PageViewMode ? std::max(0, B + band.Top - heading - band.Bottom) : INT_MAX / 2, std::move(own));
  ++P.PagesClosed;
  NoteChanged(p);
}

// Starts page p + 1 at the line of state Next (examined again by the walk).
void TSRVPages::TPaginator::StartNextPage(const TSRVItemInfo& Next, TTableStart Table) {
  P.GrowPageRecords(p + 3);
  ++p;
  OpenPage(Table);
  S = Next;
  S.TotalNoteHeight = CarriedHeight();
  S.MinTop = S.MaxBottom = S.Top;
  S.MaxPageH = S.KeepParaCount = S.ParaLine = S.ParaRow = S.KeepParaRow = 0;
  S.IsKeepNext = false;
  pageStartDraw = S.DrawItemNo;
  pageStartItem = S.ItemNo;
  firstLine = true;
  lineStarts = 0;
  bandRight = P.FLeftMargin100Pix + P.MainTextWidth;
  InfoRow.clear();
  B = P.GetPageBudget(p + 1);
  NoteOpened();
}

// The last text page ends below the last line and its paragraph's space after; in the continuous
// view it holds the whole rest of the document and its notes.
void TSRVPages::TPaginator::CloseLastPage() {
  const TCustomRVItemInfo* lastItem = Data->GetItem(D.Last()->ItemNo);
  int spaceAfter = 0;
  if (Paras && lastItem->ParaNo >= 0 && lastItem->ParaNo < Paras->Count())
    spaceAfter = static_cast<int>(Style->GetAsPixels(Paras->Items(lastItem->ParaNo)->GetSpaceAfter()));
  int bottom = std::max(S.MinTop, S.MaxBottom + spaceAfter);
  if (!P.PageViewMode && S.TotalNoteHeight > 0) bottom += S.TotalNoteHeight;
  if (!P.PageViewMode) B = std::max(B, bottom - S.MinTop + Page().TableHeaderHeight + 1);
  ClosePage(bottom, D.Count());
  ++p;
  AddFootnotePages();
}

int TSRVPages::TPaginator::CarriedHeight() const {
  const int h = RVNotePartsHeight(carry);
  return h > 0 ? h + 10 : 0;
}

TSRVPages::TRowNotes TSRVPages::TableNotes(int ItemNo) const {
  TRowNotes all;
  if (TableFootnotes) TableFootnotes(ItemNo, all);
  return all;
}

std::vector<int> TSRVPages::RowNotesHeights(const TRowNotes& Notes) const {
  std::vector<int> r;
  for (const auto& [row, note] : Notes) {
    if (row < 0) continue;
    if (static_cast<int>(r.size()) <= row) r.resize(static_cast<std::size_t>(row) + 1, 0);
    r[static_cast<std::size_t>(row)] += std::max(0, FootnoteHeight(note));
  }
  return r;
}

const TSRVPages::TRowNotes& TSRVPages::TPaginator::NotesOfTable(int ItemNo) {
  // A walk reads a table's rows again and again (a row at a time when it splits it): its notes are
  // looked up once.
  if (notesTable != ItemNo) {
    notesTable = ItemNo;
    tableNotes = P.TableNotes(ItemNo);
    tableNoteHeights = P.RowNotesHeights(tableNotes);
  }
  return tableNotes;
}

void TSRVPages::TPaginator::OwnFootnotes(int NextDraw, int EndTableItem, int EndTableRow,
                                         std::vector<TSRVNotePart>& Out) {
  if (!P.FootnoteHeight) return;
  std::vector<TCustomRVItemInfo*> notes;
  const TSRVPageRecord& page = Page();
  for (int k = pageStartDraw; k < std::min(NextDraw, D.Count()); ++k) {
    const int itemNo = D[k]->ItemNo;
    if (k > pageStartDraw && D[k - 1]->ItemNo == itemNo) continue;
    TCustomRVItemInfo* item = Data->GetItem(itemNo);
    if (item->StyleNo == ItemKindFootnote) {
      notes.push_back(item);
    } else if (item->StyleNo == ItemKindTable) {
      auto* t = static_cast<TRVTableItemInfo*>(item);
      const int first = page.StartTableItem == itemNo ? std::max(0, page.StartTableRow) : 0;
      const int last = EndTableItem == itemNo ? EndTableRow : t->RowCount() - 1;
      for (const auto& [row, note] : NotesOfTable(itemNo))
        if (row >= first && row <= last) notes.push_back(note);
    }
  }
  for (TCustomRVItemInfo* n : notes)
    if (const int h = P.FootnoteHeight(n); h > 0) Out.push_back({n, 0, h});
}

void TSRVPages::TPaginator::PlaceFootnotes(int Room, std::vector<TSRVNotePart> Own) {
  TSRVPageRecord& page = Page();
  page.Footnotes = RVFillNoteArea(carry, Own, Room - 10, (B - 10) / 2, P.FootnoteBreaks);
  const int shown = RVNotePartsHeight(page.Footnotes);
  page.FootNoteHeight = shown > 0 ? shown + 10 : 0;
}

// After the last text page, each page's footnote area holds what still goes on of the footnotes,
// as much as its text height; such a page shows no text (an empty band where the text ended).
void TSRVPages::TPaginator::AddFootnotePages() {
  if (!P.PageViewMode) return;
  while (!carry.empty()) {
    const TRect last = P.Records[static_cast<std::size_t>(p - 1)].Band;
    P.GrowPageRecords(p + 3);
    B = P.GetPageBudget(p + 1);
    OpenPage({});
    NoteOpened();
    TSRVPageRecord& page = Page();
    page.Band = TRect{last.Left, last.Bottom, last.Right, last.Bottom};
    page.StartItemNo = page.EndItemNo = page.StartDrawItemNo = -1;
    page.StartTableItem = page.EndTableItem = page.EndTableRow = -1;
    page.StartTableRow = page.TableHeaderHeight = 0;
    PlaceFootnotes(B, {});
    ++P.PagesClosed;
    NoteChanged(p);
    ++p;
  }
}

// Endnotes follow the text, below it on its last page and then on pages of their own. An endnote
// that does not fit in the room left goes on over the next page, split after the last of its lines
// that fits (a line taller than a whole page is cut where the page ends); one of which no line
// fits below what a page holds begins on the next page.
void TSRVPages::TPaginator::AddEndnotePages() {
  const int textPages = p;
  const std::vector<int> endnotes = P.EndnoteHeights ? P.EndnoteHeights() : std::vector<int>{};
  P.FEndnotesRead = endnotes;
  P.FEndnoteBreaksRead.clear();
  P.FEndnotesReadValid = true;
  if (endnotes.empty()) return;
  const TSRVPageRecord& lastText = P.Records[static_cast<std::size_t>(textPages - 1)];
  // The notes stand 10 pixels below the text, or below the top of a page's text area.
  constexpr int gap = 10;
  int running = lastText.Band.Height() + lastText.TableHeaderHeight + std::max(0, lastText.FootNoteHeight) + gap;
  int e = 0;
  int budget = P.GetPageBudget(textPages);
  bool pageEmpty = false;  // the last text page holds its text
  auto at = [](std::vector<int>& V, int I) -> int& { return V[static_cast<std::size_t>(I)]; };
  at(P.PageEndnoteStart, 0) = 0;
  at(P.PageEndnoteFrom, 0) = 0;
  // Endnote page e ends with note Last down to its Y To; the next begins with note First from Y From.
  auto nextPage = [&](int Last, int To, int First, int From) {
    if (Last < at(P.PageEndnoteStart, e)) {
      at(P.PageEndnoteStart, e) = at(P.PageEndnoteEnd, e) = -1;
      at(P.PageEndnoteFrom, e) = at(P.PageEndnoteTo, e) = -1;
    } else {
      at(P.PageEndnoteEnd, e) = Last;
      at(P.PageEndnoteTo, e) = To;
    }
    ++e;
    ++p;
    P.GrowPageRecords(std::max(p, e + 1) + 1);
    TSRVPageRecord& page = P.Records[static_cast<std::size_t>(p - 1)];
    page.Band = TRect{P.FLeftMargin100Pix, 0, P.FLeftMargin100Pix + P.MainTextWidth, 0};
    page.StartItemNo = page.EndItemNo = page.StartDrawItemNo = -1;
    page.StartTableItem = page.StartTableRow = page.EndTableItem = page.EndTableRow = -1;
    page.TableHeaderHeight = 0;
    page.FootNoteHeight = -1;
    NoteChanged(p - 1);
    at(P.PageEndnoteStart, e) = First;
    at(P.PageEndnoteFrom, e) = From;
    // The budget already leaves out the header and footer.
    running = gap;
    budget = P.GetPageBudget(p);
    pageEmpty = true;
  };
  for (int n = 0; n < static_cast<int>(endnotes.size()); ++n) {
    const int height = endnotes[static_cast<std::size_t>(n)];
    int pos = 0;  // the part of the note above pos is on earlier pages
    std::vector<int> breaks;
    bool breaksRead = false;
    while (P.PageViewMode && pos < height && running + height - pos > budget) {
      if (!breaksRead) {
        if (P.EndnoteBreaks) breaks = P.EndnoteBreaks(n);
        P.FEndnoteBreaksRead.emplace_back(n, breaks);
        breaksRead = true;
      }
      const int room = budget - running;
      // The lowest line top that the room reaches.
      int cut = -1;
      for (int b : breaks)
        if (b > pos && b <= pos + room) cut = b;
      if (cut < 0 && !pageEmpty) {
        nextPage(n - 1, n > 0 ? endnotes[static_cast<std::size_t>(n - 1)] : 0, n, pos);
        continue;
      }
      if (cut < 0) cut = std::min(height, pos + std::max(1, room));
      nextPage(n, cut, n, cut);
      pos = cut;
    }
    running += height - pos;
    pageEmpty = false;
  }
  at(P.PageEndnoteEnd, e) = static_cast<int>(endnotes.size()) - 1;
  at(P.PageEndnoteTo, e) = endnotes.back();
  P.FEndnotePageCount = e + 1;
}

TSRVPages::TSRVPages() = default;
TSRVPages::~TSRVPages() = default;

int TSRVPages::CalculatePageCount(int StopAfterPage) {
  if (FCalculating) return -1;
  CancelPagination();
  FMaxPosPage = {0, 0};
  FEndnotePageCount = 0;
  if (!MainData || !MainData->DrawItems) {
    FPageCount = 0;
    FCarriedOldBands.reset();
    FValidPages = 0;
    return 0;
  }
  const int resume = ResumePageIndex();
  LastWalkFirstPage = resume + 1;
  std::vector<TRect> oldBands;
  if (FCarriedOldBands) {
    oldBands = std::move(*FCarriedOldBands);
    FCarriedOldBands.reset();
  } else {
    for (std::size_t i = 0; i < std::min<std::size_t>(Records.size(), static_cast<std::size_t>(OldPageCount)); ++i)
      oldBands.push_back(Records[i].Band);
  }
  FPending = std::make_unique<TPaginator>(*this, std::move(oldBands), resume);
  // The pages the walk makes hold for the document as it is now; those it keeps already do.
  FValidPages = resume;
  AdvancePagination(StopAfterPage, 0);
  return FPending ? -1 : FPageCount;
}

void TSRVPages::AdvancePagination(int StopAfterPage, int Ms) {
  if (!FPending || FCalculating) return;
  FCalculating = true;
  const TClearOnExit guard(FCalculating);
  const auto deadline = Ms > 0 ? std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms)
                               : std::chrono::steady_clock::time_point{};
  if (!FPending->Run(StopAfterPage, deadline)) {
    // The pages closed so far are the ones a reader may see.
    FPageCount = FValidPages = FPending->Pages();
    return;
  }
  EndPagination();
}

void TSRVPages::EndPagination() {
  FPageCount = FPending->Pages();
  FValidPages = FPending->TextPages();
#if defined(__SANITIZE_ADDRESS__)
  if (FPending->FirstPage() > 0) CheckResumedWalk();
#endif
  int changedFrom = FPending->ChangedFrom(), changedTo = FPending->ChangedTo();
  FPending.reset();
  const int oldColumns = FColPageCount;
  if (FreePosPage || MaxPageColCount != 1) PlaceAllPages();
  if (OldPageCount == 0 || FPageCount > OldPageCount) {
    if (changedFrom == 0) changedFrom = OldPageCount + 1;
    changedTo = std::max(changedTo, FPageCount);
  }
  // A short row stands in the middle: pages added to it or taken from it move every page.
  if (!FreePosPage && MaxPageColCount != 1 && FColPageCount != oldColumns) {
    changedFrom = 1;
    changedTo = FPageCount;
  }
  if (changedFrom == 0) changedFrom = 1;
  ChangedFromPage = changedFrom;
  ChangedToPage = std::min(changedTo, FPageCount);
  OldPageCount = FPageCount;
}

bool TSRVPages::ContinuePagination(int Ms) {
  if (!FPending) return true;
  AdvancePagination(0, std::max(1, Ms));
  if (FPending) {
    if (OnPagesMade) OnPagesMade();
    return false;
  }
  if (OnPaginationEnded) OnPaginationEnded();
  return true;
}

void TSRVPages::EnsurePagesMade(int PageNo) const {
  auto* self = const_cast<TSRVPages*>(this);
  if (!FPending || FCalculating || PageNo <= FPageCount) return;
  self->AdvancePagination(PageNo, 0);
  if (FPending) {
    if (OnPagesMade) OnPagesMade();
  } else if (OnPaginationEnded) {
    OnPaginationEnded();
  }
}

void TSRVPages::EnsurePagesMadeBelow(int Y) const {
  // A few pages at a time: the bands grow down the document.
  while (FPending && !FCalculating &&
         (FPageCount == 0 || Records[static_cast<std::size_t>(FPageCount - 1)].Band.Bottom <= Y))
    EnsurePagesMade(FPageCount + 4);
}

int TSRVPages::PendingStartDrawItemNo() const { return FPending ? FPending->PageStartDraw() : -1; }

void TSRVPages::FinishPagination() const { EnsurePagesMade(INT_MAX); }

void TSRVPages::CancelPagination() {
  if (!FPending) return;
  FValidPages = FPending->Pages();
  // The pages told to the view are the last whole walk's: the next walk compares with them.
  FCarriedOldBands = FPending->TakeOldBands();
  FPending.reset();
}

// ---- resuming after an edit ----------------------------------------------------------------------

TSRVPages::TWalkInputs TSRVPages::CurrentInputs() const {
  TWalkInputs in;
  TRVStyle* st = MainData ? MainData->GetRVStyle() : nullptr;
  in.Style = st;
  in.TopMargin = MainTopMargin;
  in.TextWidth = MainTextWidth;
  in.PageWidth = FPageWidth100Pix;
  in.LeftMargin = FLeftMargin100Pix;
  in.PageView = PageViewMode;
  if (TParaInfos* paras = st ? st->ParaStyles() : nullptr) {
    in.ParaKeeps.reserve(static_cast<std::size_t>(paras->Count()));
    for (int i = 0; i < paras->Count(); ++i)
      in.ParaKeeps.push_back(srvpagination_detail::KeepBits(paras->Items(i)->Options));
  }
  return in;
}

int TSRVPages::ResumePageIndex() {
  TRVDrawLines* lines = MainData->DrawItems.get();
  const int mark = lines->TakeChangeMark();
  TWalkInputs inputs = CurrentInputs();
  const bool sameInputs = inputs == FValidInputs;
  const bool sameLines = FValidLines == lines;
  FValidInputs = std::move(inputs);
  FValidLines = lines;
  // Nothing known to have changed in the lines (the change is elsewhere: the page setup, notes),
  // or a walk that may not keep pages: from the start.
  if (!ResumeWalks || !sameInputs || !sameLines || mark == INT_MAX || mark <= 0 || FValidPages < 2 || !PageViewMode ||
      ShowPageBreaks)
    return 0;
  // The last kept page that opened before the walk read the first changed line.
  const int valid = std::min(FValidPages, static_cast<int>(Records.size()));
  const auto first = FPageOpenReach.begin() + 1, last = FPageOpenReach.begin() + valid;
  int k = static_cast<int>(std::lower_bound(first, last, mark) - FPageOpenReach.begin()) - 1;
  while (k > 0 && !KeptPagesHold(k)) k = 0;
  // A page of footnotes going on after the text (no draw line of its own) is made again with them.
  if (k > 0 && (Records[static_cast<std::size_t>(k)].StartDrawItemNo < 0 ||
                Records[static_cast<std::size_t>(k)].StartDrawItemNo >= lines->Count()))
    k = 0;
  return std::max(k, 0);
}

bool TSRVPages::KeptPagesHold(int PageIndex) const {
  // The text heights of the kept pages (their headers and footers), and their footnotes' heights.
  return HeightsHold(PageIndex, FPageNotesStart[static_cast<std::size_t>(PageIndex)]);
}

bool TSRVPages::MadePagesHold() const {
  return HeightsHold(std::min(FValidPages, static_cast<int>(FPageBudgets.size())), static_cast<int>(FNotesRead.size()));
}

bool TSRVPages::EndnotePagesHold() const {
  if (!FEndnotesReadValid || !EndnoteHeights) return true;
  if (EndnoteHeights() != FEndnotesRead) return false;
  for (const auto& [n, breaks] : FEndnoteBreaksRead)
    if (!EndnoteBreaks || EndnoteBreaks(n) != breaks) return false;
  return true;
}

bool TSRVPages::HeightsHold(int Pages, int Notes) const {
  for (int i = 0; i < Pages; ++i)
    if (GetPageBudget(i + 1) != FPageBudgets[static_cast<std::size_t>(i)]) return false;
  if (Notes > 0) {
    if (!FootnoteHeight || !MainData) return false;
    // The rows of one table are read one after another: its notes are looked up once for them.
    int notesOf = -1;
    std::vector<int> heights;
    for (int n = 0; n < Notes; ++n) {
      const TNoteRead& read = FNotesRead[static_cast<std::size_t>(n)];
      if (read.ItemNo < 0 || read.ItemNo >= MainData->ItemCount()) return false;
      int height = 0;
      if (read.Row < 0) {
        height = FootnoteHeight(MainData->GetItem(read.ItemNo));
      } else {
        if (notesOf != read.ItemNo) {
          notesOf = read.ItemNo;
          heights = RowNotesHeights(TableNotes(read.ItemNo));
        }
        height = read.Row < static_cast<int>(heights.size()) ? heights[static_cast<std::size_t>(read.Row)] : 0;
      }
      if (height != read.Height) return false;
    }
  }
  return true;
}

#if defined(__SANITIZE_ADDRESS__)
// The checked builds make every resumed walk again from page 1 and stop the program where the two
// differ: a path that changed lines without lowering their mark shows up in any test that edits.
void TSRVPages::CheckResumedWalk() {
  const int count = FPageCount, endnotePages = FEndnotePageCount, textPages = FValidPages;
  const std::vector<TSRVPageRecord> resumed(Records.begin(), Records.begin() + count);
  const std::vector<int> endStart = PageEndnoteStart, endEnd = PageEndnoteEnd, endFrom = PageEndnoteFrom,
                         endTo = PageEndnoteTo;
  const std::vector<int> reachKept = FPageOpenReach, budgetsKept = FPageBudgets;
  const unsigned closed = PagesClosed;
  TPaginator whole(*this, {});
  whole.Run(0, {});
  auto fail = [&](const char* What, int PageNo) {
    std::fprintf(stderr, "resumed pagination differs from a whole one: %s (page %d; pages %d, whole walk %d)\n", What,
                 PageNo, count, whole.Pages());
    std::abort();
  };
  if (whole.Pages() != count) fail("page count", 0);
  if (whole.TextPages() != textPages) fail("text page count", 0);
  if (FEndnotePageCount != endnotePages) fail("endnote page count", 0);
  for (int i = 0; i < count; ++i) {
    const TSRVPageRecord& a = resumed[static_cast<std::size_t>(i)];
    const TSRVPageRecord& b = Records[static_cast<std::size_t>(i)];
    if (!(a == b)) {
      std::fprintf(stderr,
                   "resumed page %d: band %d,%d-%d,%d items %d-%d draw %d table %d/%d/%d end %d/%d notes %d\n"
                   "whole   page %d: band %d,%d-%d,%d items %d-%d draw %d table %d/%d/%d end %d/%d notes %d\n",
                   i + 1, a.Band.Left, a.Band.Top, a.Band.Right, a.Band.Bottom, a.StartItemNo, a.EndItemNo,
                   a.StartDrawItemNo, a.StartTableItem, a.StartTableRow, a.TableHeaderHeight, a.EndTableItem,
                   a.EndTableRow, a.FootNoteHeight, i + 1, b.Band.Left, b.Band.Top, b.Band.Right, b.Band.Bottom,
                   b.StartItemNo, b.EndItemNo, b.StartDrawItemNo, b.StartTableItem, b.StartTableRow,
                   b.TableHeaderHeight, b.EndTableItem, b.EndTableRow, b.FootNoteHeight);
      fail("page record", i + 1);
    }
  }
  for (int e = 0; e < endnotePages; ++e)
    if (PageEndnoteStart[static_cast<std::size_t>(e)] != endStart[static_cast<std::size_t>(e)] ||
        PageEndnoteEnd[static_cast<std::size_t>(e)] != endEnd[static_cast<std::size_t>(e)] ||
        PageEndnoteFrom[static_cast<std::size_t>(e)] != endFrom[static_cast<std::size_t>(e)] ||
        PageEndnoteTo[static_cast<std::size_t>(e)] != endTo[static_cast<std::size_t>(e)])
      fail("endnotes of a page", e + 1);
  for (int i = 0; i < textPages; ++i)
    if (FPageOpenReach[static_cast<std::size_t>(i)] != reachKept[static_cast<std::size_t>(i)] ||
        FPageBudgets[static_cast<std::size_t>(i)] != budgetsKept[static_cast<std::size_t>(i)])
      fail("what a page opened with", i + 1);
  PagesClosed = closed;
  FEndnotePageCount = endnotePages;
}
#endif

// ---- the control's pagination --------------------------------------------------------------------

#include "engine/document/RVLabelItem.h"
#include "engine/editor/RVEdit.h"
#include "pagelayout/SclRView.h"

void TSViroZereEdit::UpdatePagesInput() {
  TSRVPages& P = Pages;
  TCustomViroZereEdit* E = FViroZereEdit;
  P.MainData = E ? E->GetRVData() : nullptr;
  if (E) {
    P.MainTopMargin = E->GetTopMargin();
    P.MainTextWidth = E->GetMinTextWidth();
    P.MainHPos = E->GetHScrollPos();
    P.MainVPosPix = E->GetVScrollPos() * E->GetVSmallStep();
  }
  P.FPageWidth100Pix = FPageWidth100Pix;
  P.FPageHeight100Pix = FPageHeight100Pix;
  P.FLeftMargin100Pix = FLeftMargin100Pix;
  P.FRightMargin100Pix = FRightMargin100Pix;
  P.FTopMargin100Pix = FTopMargin100Pix;
  P.FBottomMargin100Pix = FBottomMargin100Pix;
  if (FPageProperty) {
    // Mirrored margins are the document's, as every page getter reads them.
    P.MirrorMargins = E ? E->GetDocParameters()->MirrorMargins : FPageProperty->MirrorMargins;
    P.PageViewMode = FPageProperty->PageViewMode;
    P.ShowPageBreaks = FPageProperty->ShowPageBreaks;
    P.BoundLeftRight = FPageProperty->BoundLeftRight;
    P.AutoWidth = FPageProperty->AutoWidth;
  }
  if (FViewProperty) {
    P.ZoomPercent = FViewProperty->GetZoomPercent();
    P.ZoomMin = static_cast<float>(FViewProperty->ZoomMin);
    P.ZoomMax = static_cast<float>(FViewProperty->ZoomMax);
    P.FreePosPage = FViewProperty->FreePosPage;
    P.MaxPageColCount = FViewProperty->GetMaxPageColCount();
    P.AlignPageH = static_cast<int>(FViewProperty->GetAlignPageH());
    P.AlignPageV = static_cast<int>(FViewProperty->GetAlignPageV());
  }
  // The client area is what the scroll-bar strips leave.
  TRect R = GetClientRect();
  if (PanelRight && PanelRight->GetVisible()) R.Right -= PanelRight->GetWidth();
  if (PanelBottom && PanelBottom->GetVisible()) R.Bottom -= PanelBottom->GetHeight();
  if (R.Right < R.Left) R.Right = R.Left;
  if (R.Bottom < R.Top) R.Bottom = R.Top;
  P.ClientRect = R;
}

void TSViroZereEdit::CalculatePageCount() {
  if (!IsReady() || !FState.Contains(srvs_CanCalculatePage)) return;
  ++FPaginationRuns;
  FState.Exclude(srvs_CanCalculatePage);
  const bool keepNote = FState.Contains(srvs_MustKeepCurrentNoteSelection);
  FState.Include(srvs_MustKeepCurrentNoteSelection);
  struct TRestore {
    TSRVStates& S;
    bool KeepNote;
    ~TRestore() {
      S.Include(srvs_CanCalculatePage);
      KeepNote ? S.Include(srvs_MustKeepCurrentNoteSelection) : S.Exclude(srvs_MustKeepCurrentNoteSelection);
    }
  } restore{FState, keepNote};
  UpdatePagesInput();
  InstallNoteHeights();
  Pages.OnPagesMade = [this] { FollowMadePages(); };
  Pages.OnPaginationEnded = [this] { PaginationEnded(); };
  Pages.CalculatePageCount(PagesForTheView());
  FState.Exclude(srvs_NeedsPagination);
  FPagesMadeAfterFormat = !AnyEditorFormatting();
  if (Pages.PaginationPending()) {
    FollowMadePages();
    // The count's report, which places the caret on its page again, waits for the slices: the
    // caret's page may have changed (a page break set after the format).
    CalculateCaretPos();
    StartLayoutTimer();
    return;
  }
  PaginationEnded();
  ReportPages();
}

int TSViroZereEdit::PagesForTheView() const {
  // The rest may wait where the pages stand one below another whatever their count (no page's
  // place then depends on the pages still to be made), the first walk has been made, the view has
  // its window (for the timer) and may paint, and the lines are all laid out.
  if (!DeferPagination || !HandleAllocated() || !GetCanUpdate() ||
      (Pages.MadePageCount() <= 0 && !Pages.PaginationPending()) || !Pages.PageViewMode || Pages.ShowPageBreaks ||
      !Pages.OneColumnAtAnyCount() || IsLayoutPending())
    return 0;
  // The pages down to the view's bottom, and one more.
  const double step = Pages.GetPageHeightPix() + static_cast<double>(TSRVPages::FHeightBetweenPageY);
  if (step <= 0) return 0;
  const double bottom = std::max(0.0, static_cast<double>(Pages.OffsetDocY)) + Pages.ClientHeight();
  return static_cast<int>(std::min(bottom / step, 1e6)) + 2;
}

int TSViroZereEdit::PageCountForFields(TCustomRVFormattedData* Data, int First, int Last) const {
  if (!Pages.PaginationPending() || !Data || !Data->DrawItems) return Pages.PageCount();
  const int last = std::min(Last, Data->DrawItems->Count() - 1);
  for (int i = std::max(First, 0); i <= last; ++i) {
    auto* label = dynamic_cast<TRVLabelItemInfo*>(Data->GetItem((*Data->DrawItems)[i]->ItemNo));
    if (label && label->GetBoolValueEx(rvbpHasPrintingWidth, Data->GetRVStyle())) return Pages.PageCount();
  }
  return Pages.ViewPageCount();
}

void TSViroZereEdit::FollowMadePages() {
  // The control's own per-page arrays follow the pages made.
  Pages.PlaceAllPages();
  const std::size_t need = Pages.Records.size();
  FillPageNoteBounds();
  for (auto* a : {&PageNoteStart, &PageNoteEnd})
    if (a->size() < need) a->resize(need, nullptr);
  if (UsePageOrders.size() < need) UsePageOrders.resize(need, 0);
}

void TSViroZereEdit::PaginationEnded() {
  FollowMadePages();
  // The changed pages of every walk since the last report are told together.
  if (Pages.ChangedFromPage <= Pages.ChangedToPage) {
    FUnreportedFrom = FUnreportedFrom > 0 ? std::min(FUnreportedFrom, Pages.ChangedFromPage) : Pages.ChangedFromPage;
    FUnreportedTo = std::max(FUnreportedTo, Pages.ChangedToPage);
  }
  FPagesReportDue = true;
  // Ended by a reader of a later page: the report waits for the timer, outside the reader.
  if (!FReportingPages) StartLayoutTimer();
}

void TSViroZereEdit::ReportPages() {
  if (!FPagesReportDue || Pages.PaginationPending()) return;
  FPagesReportDue = false;
  FReportingPages = true;
  const TClearOnExit restore(FReportingPages);
  const int count = Pages.MadePageCount();
  const int from = FUnreportedFrom, to = std::min(FUnreportedTo, count);
  // The document's saves give its page-count fields this count.
  if (TCustomViroZereEdit* main = MainEditor(); main && count > 0)
    if (TRVDataRootProperties* props = main->GetRVData()->GetRootProperties()) props->PageCount = count;
  FUnreportedFrom = 0;
  FUnreportedTo = 0;
  if (FCurrentPage > count) SetCurrentPage(count);
  // The strip hears of changed pages while painting is on; switching it on again reports them all.
  if (PSPageChange && count > 0 && from > 0 && from <= to && GetCanUpdate()) PSPageChange(this, from, to, count);
  if (count != FReportedPageCount) {
    FReportedPageCount = count;
    OldPageCount = count;
    if (OnPageCountChanged) OnPageCountChanged(this);
    FPageCountChangedHandlers->Execute(this);
  }
}

void TSViroZereEdit::FinishPagination() {
  // A format that dropped a walk left the pages to be made again (at the next paint): make them.
  if (FState.Contains(srvs_NeedsPagination) && !AnyEditorFormatting()) CalculatePageCount();
  Pages.FinishPagination();
  ReportPages();
}

void TSViroZereEdit::RecalculatePages() {
  if (!FState.Contains(srvs_CanRefreshData) || ComponentState().Contains(csLoading)) return;
  OldPageCount = 0;
  Pages.DropKeptPages();
  CalculatePageCount();
  UpdateBuffer();
}

void TSViroZereEdit::SetCurrentPage(int Value) {
  if (Value == FCurrentPage) return;
  FCurrentPage = Value;
  Pages.CurrentPage = std::max(1, Value);
  if (OnCurrentPageChange) OnCurrentPageChange(this);
  if (PSCurrentPageChange) PSCurrentPageChange(this);
}

void TSViroZereEdit::RegisterPageCountChangedHandler(TComponent* Component, std::function<void(TObject*)> Event) {
  FPageCountChangedHandlers->RegisterHandler(Component, std::move(Event));
}

void TSViroZereEdit::UnregisterPageCountChangedHandler(TComponent* Component) {
  FPageCountChangedHandlers->UnregisterHandler(Component);
}
