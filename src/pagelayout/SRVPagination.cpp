// Pagination of the page-layout editor: the main editor's document is formatted once as one
// column as wide as the page's text, and the walk over its draw lines decides after which line each
// page ends, following the keep rules of paragraphs, widows and orphans, explicit page breaks, the
// room of footnotes, and tables split between rows with their heading rows repeated. Endnotes get
// pages of their own after the text.
#include <algorithm>

#include "engine/document/RVItem.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "pagelayout/SRVPages.h"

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
    while (e + 1 < Rows() && !Candidate[static_cast<std::size_t>(e + 1)]) ++e;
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

// Lines of the paragraph starting at draw line j, counted up to Limit.
int ParaLineCount(TCustomRVFormattedData* Data, const TRVDrawLines& D, int j, int Limit) {
  int n = 1;
  for (int k = j + 1; k < D.Count() && n < Limit; ++k) {
    if (IsParaStart(Data, D, k)) break;
    if (D[k]->FromNewLine) ++n;
  }
  return n;
}

// Whether the line starting at draw line j is the last of its paragraph.
bool IsLastParaLine(TCustomRVFormattedData* Data, const TRVDrawLines& D, int j) {
  for (int k = j + 1; k < D.Count(); ++k) {
    if (IsParaStart(Data, D, k)) return true;
    if (D[k]->FromNewLine) return false;
  }
  return true;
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

void TSRVPages::GrowPageArrays(int Needed) {
  if (static_cast<int>(FRVPageRectArray.size()) >= Needed) return;
  const std::size_t n = static_cast<std::size_t>(std::max(Needed, 2 * static_cast<int>(FRVPageRectArray.size())));
  FRVPageRectArray.resize(n, TRect{0, 0, 0, 0});
  for (auto* a : {&PageStartItemNo, &PageEndItemNo, &PageStartDrawItemNo, &PageStartTableItem, &PageEndTableItem,
                  &PageEndTableRow, &PageEndnoteStart, &PageEndnoteEnd})
    a->resize(n, -1);
  PageStartTableRow.resize(n, 0);
  PageTableHeaderHeights.resize(n, 0);
  PageFootNoteHeight.resize(n, 0);
  PagePos.resize(n, TPoint{0, 0});
  PageZoomPercent.resize(n, ZoomPercent);
}

int TSRVPages::CalculatePageCount() {
  using namespace srvpagination_detail;
  if (FCalculating) return -1;
  FCalculating = true;
  struct TGuard {
    bool& Flag;
    ~TGuard() { Flag = false; }
  } guard{FCalculating};

  FMaxPosPage = {0, 0};
  FEndnotePageCount = 0;
  if (!MainData || !MainData->DrawItems) {
    FPageCount = 0;
    return 0;
  }
  const std::vector<TRect> oldBands(
      FRVPageRectArray.begin(),
      FRVPageRectArray.begin() +
          std::min<std::size_t>(FRVPageRectArray.size(), static_cast<std::size_t>(OldPageCount)));
  GrowPageArrays(2);
  const TRVDrawLines& D = *MainData->DrawItems;
  TRVStyle* style = MainData->GetRVStyle();
  TParaInfos* paras = style ? style->ParaStyles() : nullptr;
  auto paraOptions = [&](int ItemNo) {
    const int no = MainData->GetItem(ItemNo)->ParaNo;
    return paras && no >= 0 && no < paras->Count() ? paras->Items(no)->Options : TRVParaOptions{};
  };
  int changedFrom = OldPageCount > 0 ? 0 : 1, changedTo = 0;
  auto noteChanged = [&](int p) {
    const bool differs = static_cast<std::size_t>(p) >= oldBands.size() ||
                         oldBands[static_cast<std::size_t>(p)] != FRVPageRectArray[static_cast<std::size_t>(p)];
    if (!differs) return;
    if (changedFrom == 0 || changedFrom > p + 1) changedFrom = p + 1;
    changedTo = std::max(changedTo, p + 1);
  };

  int p = 0;
  int B = GetPageBudget(1);
  PageStartTableItem[0] = -1;
  PageStartTableRow[0] = 0;
  PageTableHeaderHeights[0] = 0;
  PageEndTableItem[0] = PageEndTableRow[0] = -1;
  PageFootNoteHeight[0] = 0;

  if (D.Count() == 0) {
    PageEndItemNo[0] = -1;
    PageStartItemNo[0] = 0;
    PageStartDrawItemNo[0] = -1;
    FRVPageRectArray[0] = TRect{0, 0, MainTextWidth, B};
    noteChanged(0);
    p = 1;
  } else {
    TSRVItemInfo S;
    S.MinTop = S.MaxBottom = MainTopMargin;
    S.Top = std::min(D[0]->Top, D[0]->GetObjectTop());
    std::vector<TSRVItemInfo> InfoRow;
    InfoRow.reserve(100);
    int pageStartDraw = 0, pageStartItem = D[0]->ItemNo;
    bool firstLine = true;
    int lineStarts = 0;
    int bandRight = FLeftMargin100Pix + MainTextWidth;
    TTableRows table;
    bool lastClosed = false;

    // Closes page p with the given bottom; the next page starts at draw line NextDraw.
    auto closePage = [&](int Bottom, int NextDraw, int TotalNoteHeight) {
      const std::size_t i = static_cast<std::size_t>(p);
      const int heading = PageTableHeaderHeights[i];
      TRect& band = FRVPageRectArray[i];
      band.Left = FLeftMargin100Pix;
      band.Right = std::min(FPageWidth100Pix, std::max(bandRight, FLeftMargin100Pix + MainTextWidth));
      band.Top = S.MinTop - heading - 1;
      band.Bottom = std::min(Bottom, band.Top + B);
      PageStartItemNo[i] = PageStartTableItem[i] >= 0 ? PageStartTableItem[i] : D[pageStartDraw]->ItemNo;
      PageStartDrawItemNo[i] = pageStartDraw;
      const int lastDraw = std::max(pageStartDraw, NextDraw - 1);
      int endItem = D[std::min(lastDraw, D.Count() - 1)]->ItemNo;
      if (PageEndTableItem[i] >= 0) endItem = PageEndTableItem[i];
      PageEndItemNo[i] = std::max(endItem, PageStartItemNo[i]);
      PageFootNoteHeight[i] = std::min(TotalNoteHeight, B + band.Top - heading - band.Bottom);
      if (PageFootNoteHeight[i] < 0) PageFootNoteHeight[i] = TotalNoteHeight;
      noteChanged(p);
    };
    // Starts page p + 1 at the line of state Next (examined again by the walk).
    auto startNextPage = [&](const TSRVItemInfo& Next) {
      ++p;
      GrowPageArrays(p + 2);
      const std::size_t i = static_cast<std::size_t>(p);
      if (PageStartTableItem[i] < 0) {
        PageStartTableRow[i] = 0;
        PageTableHeaderHeights[i] = 0;
      }
      PageEndTableItem[i] = PageEndTableRow[i] = -1;
      PageFootNoteHeight[i] = 0;
      S = Next;
      S.TotalNoteHeight = 0;
      S.MinTop = S.MaxBottom = S.Top;
      S.MaxPageH = S.KeepParaCount = S.ParaLine = S.ParaRow = S.KeepParaRow = 0;
      S.IsKeepNext = false;
      pageStartDraw = S.DrawItemNo;
      pageStartItem = S.ItemNo;
      firstLine = true;
      lineStarts = 0;
      bandRight = FLeftMargin100Pix + MainTextWidth;
      InfoRow.clear();
      B = GetPageBudget(p + 1);
    };
    // The keep rules: moves the state back to an earlier line start of this page.
    auto applyKeepRules = [&]() {
      for (;;) {
        int best = -1;
        const int cnt = static_cast<int>(InfoRow.size());
        for (int pass = 0; pass < 3 && best < 0; ++pass) {
          int target = -1;
          auto offer = [&](int t) {
            if (target < 0 || t < target) target = t;
          };
          const int j = S.DrawItemNo;
          const TRVParaOptions o = paraOptions(S.ItemNo);
          if (pass < 2) {
            if ((o.Contains(rvpaoKeepLinesTogether) || o.Contains(rvpaoKeepWithNext)) && j > 0 &&
                (D[j - 1]->ItemNo == S.ItemNo ||
                 MainData->GetItem(D[j - 1]->ItemNo)->ParaNo == MainData->GetItem(S.ItemNo)->ParaNo) &&
                !IsParaStart(MainData, D, j))
              offer(S.ParaRow);
            else if (o.Contains(rvpaoWidowOrphanControl) && !o.Contains(rvpaoKeepLinesTogether) &&
                     !o.Contains(rvpaoKeepWithNext) && !IsParaStart(MainData, D, j)) {
              const int first = InfoRow[static_cast<std::size_t>(std::clamp(S.ParaRow, 0, cnt - 1))].DrawItemNo;
              if (ParaLineCount(MainData, D, first, 4) <= 3 || S.ParaLine == 2) offer(S.ParaRow);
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
    };

    int j = 0;
    while (j < D.Count()) {
      const TRVDrawLineInfo* d = D[j];
      const int item = d->ItemNo;
      TCustomRVItemInfo* it = MainData->GetItem(item);
      const TRVParaOptions o = paraOptions(item);
      const bool paraStart = IsParaStart(MainData, D, j);
      const bool lineStart = d->FromNewLine || j == pageStartDraw;
      const bool isTable = it->StyleNo == ItemKindTable;
      const bool opensPage = j == pageStartDraw;
      S.DrawItemNo = j;
      S.ItemNo = item;
      int top = std::min(d->Top, d->GetObjectTop());

      // Keep bookkeeping.
      const bool anyKeep =
          o.Contains(rvpaoKeepLinesTogether) || o.Contains(rvpaoKeepWithNext) || o.Contains(rvpaoWidowOrphanControl);
      if (anyKeep && lineStart) {
        if (paraStart) {
          S.ParaRow = static_cast<int>(InfoRow.size());
          S.ParaLine = 1;
        } else {
          ++S.ParaLine;
        }
      }
      if (o.Contains(rvpaoKeepWithNext)) {
        if (S.IsKeepNext && S.KeepParaCount > 0) S.IsKeepNext = false;
        if (!S.IsKeepNext && paraStart) {
          S.IsKeepNext = true;
          S.KeepParaRow = static_cast<int>(InfoRow.size());
          S.KeepParaCount = 0;
        }
      } else if (S.IsKeepNext) {
        if (!o.Contains(rvpaoKeepLinesTogether) || paraStart) ++S.KeepParaCount;
        if (S.KeepParaCount >= 2) S.IsKeepNext = false;
      }
      if (lineStart) {
        ++lineStarts;
        if (lineStarts == 2) firstLine = false;
      }

      TRVTableItemInfo* tbl = isTable ? static_cast<TRVTableItemInfo*>(it) : nullptr;
      if (tbl && table.Table != tbl) table.Build(tbl);
      const std::size_t pi = static_cast<std::size_t>(p);
      const bool continues = tbl && opensPage && PageStartTableItem[pi] == item && PageStartTableRow[pi] > 0;
      int itemBottom;
      if (continues) {
        const int r = PageStartTableRow[pi];
        S.Top = S.MinTop = S.MaxBottom = d->Top + table.Top[static_cast<std::size_t>(r)];
        TRVStyle* ts = tbl->GetRVStyle();
        auto px = [&](TRVStyleLength v) { return ts ? static_cast<int>(ts->GetAsPixels(v)) : static_cast<int>(v); };
        int extra;
        if (PageTableHeaderHeights[pi] <= 0)
          extra = px(tbl->GetCellBorderWidth()) + px(tbl->GetBorderVSpacing()) + px(tbl->GetBorderWidth());
        else
          extra = tbl->RowCount() > table.Heading
                      ? std::max(0, px(tbl->GetCellVSpacing()) + px(tbl->GetCellBorderWidth()))
                      : 0;
        S.MinTop -= extra - 1;
        itemBottom = d->Top + d->GetObjectHeight();
      } else {
        S.Top = top;
        S.MinTop = std::min(S.MinTop, S.Top);
        S.MaxPageH = std::max(S.MaxPageH, S.Top - S.MinTop);
        itemBottom = S.Top + d->GetObjectHeight();
      }
      if (lineStart || continues) InfoRow.push_back(S);

      int lineNote = 0;
      if (it->StyleNo == ItemKindFootnote && FootnoteHeight) {
        lineNote = FootnoteHeight(it);
        if (lineNote > 0) {
          if (S.TotalNoteHeight == 0) S.TotalNoteHeight = 10;
          S.TotalNoteHeight += lineNote;
        }
      }

      const int startRow = tbl && PageStartTableItem[pi] == item ? std::max(0, PageStartTableRow[pi]) : 0;
      const bool splittable = tbl && tbl->RowCount() > table.Heading &&
                              (table.RowsSplit || table.HasBreakBefore(std::max(startRow, table.Heading) + 1));
      bool overflow = itemBottom - S.MinTop >= B - PageTableHeaderHeights[pi] - S.TotalNoteHeight;
      // A line that opens a page stays on it (cut at the band's bottom): moving it would give an
      // empty page and the same line again. Tables that can split are split below.
      if (overflow && (firstLine || opensPage) && !splittable) overflow = false;
      const bool forced = splittable && table.HasBreakBefore(std::max(startRow, table.Heading) + 1);
      bool pageBreak =
          j > 0 && item != pageStartItem && !opensPage && paraStart && MainData->GetPageBreaksBeforeItems(item);
      if (pageBreak && !overflow) InfoRow.back().MaxBottom = std::max(InfoRow.back().MaxBottom, InfoRow.back().Top);

      if (PageViewMode && splittable && (overflow || forced || pageBreak)) {
        // Split the table between rows.
        if (!opensPage && !InfoRow.empty()) S = InfoRow.back();
        const int lt = d->Top;
        const bool continuing = PageStartTableItem[pi] == item && startRow > 0;
        const int h = table.Heading;
        const int H = h > 0 ? table.HeadingHeight() : 0;
        const int room = B - PageTableHeaderHeights[pi];
        int lastFitBottom = -1, lastFitRow = -1;
        bool closed = false;
        for (int r = startRow; r < table.Rows() && !closed; ++r) {
          if (!table.Candidate[static_cast<std::size_t>(r)]) continue;
          const int rowTop = r == 0 ? lt : lt + table.Top[static_cast<std::size_t>(r)];
          const int rowBottom = lt + table.BlockBottom(r);
          const int u = std::max(S.MaxPageH, rowTop - S.MinTop);
          const bool breaksHere = (table.RowsSplit && u + (rowBottom - rowTop) + S.TotalNoteHeight >= room) ||
                                  (table.BreakBefore[static_cast<std::size_t>(r)] && r > h &&
                                   !(r == startRow && continuing) && r != startRow);
          const bool breakBeforeTable = pageBreak && r == startRow && !opensPage;
          if (!breaksHere && !breakBeforeTable) {
            lastFitBottom = rowBottom;
            lastFitRow = r;
            S.MaxPageH = u;
            continue;
          }
          const bool wholeTable = !opensPage && (r == 0 || (r < h && !continuing) || breakBeforeTable);
          if (wholeTable) {
            PageEndTableItem[pi] = PageEndTableRow[pi] = -1;
            closePage(S.MinTop + std::min(S.Top - S.MinTop, B), j, S.TotalNoteHeight);
            GrowPageArrays(p + 3);
            PageStartTableItem[pi + 1] = item;
            PageStartTableRow[pi + 1] = 0;
            PageTableHeaderHeights[pi + 1] = 0;
            TSRVItemInfo next = S;
            next.Top = std::min(d->Top, d->GetObjectTop());
            startNextPage(next);
          } else {
            int endRow, bottom, nextRow;
            if (r == startRow || lastFitRow < 0) {
              // The table opens the page and its first row here does not fit: it is cut.
              endRow = r;
              bottom = rowBottom;
              nextRow = table.NextCandidate(r);
            } else {
              endRow = lastFitRow;
              bottom = lastFitBottom;
              nextRow = r;
            }
            if (nextRow < 0) {
              // Nothing of the table is left for the next page.
              PageEndTableItem[pi] = PageEndTableRow[pi] = -1;
              closePage(S.MinTop + std::min(bottom - S.MinTop, B), j + 1, S.TotalNoteHeight);
              if (j + 1 >= D.Count()) {
                ++p;
                lastClosed = true;
                break;
              }
              TSRVItemInfo next = S;
              next.DrawItemNo = j + 1;
              next.ItemNo = D[j + 1]->ItemNo;
              next.Top = std::min(D[j + 1]->Top, D[j + 1]->GetObjectTop());
              GrowPageArrays(p + 3);
              PageStartTableItem[pi + 1] = -1;
              startNextPage(next);
            } else {
              PageEndTableItem[pi] = item;
              PageEndTableRow[pi] = endRow;
              closePage(S.MinTop + std::min(bottom - S.MinTop, B), j + 1, S.TotalNoteHeight);
              GrowPageArrays(p + 3);
              PageStartTableItem[pi + 1] = item;
              PageStartTableRow[pi + 1] = nextRow;
              PageTableHeaderHeights[pi + 1] = h > 0 && nextRow >= h ? H : 0;
              TSRVItemInfo next = S;
              next.Top = lt + table.Top[static_cast<std::size_t>(nextRow)];
              startNextPage(next);
            }
          }
          closed = true;
        }
        if (lastClosed) break;
        if (closed) {
          j = S.DrawItemNo;
          continue;
        }
      } else if (PageViewMode && (overflow || pageBreak)) {
        if (!opensPage && !InfoRow.empty() && InfoRow.back().DrawItemNo > pageStartDraw) {
          // The snapshot was taken before the line's footnote joined the page.
          S = InfoRow.back();
          if (!tbl) applyKeepRules();
          // Widow: the last line of a paragraph of more than two lines does not go alone.
          const TRVParaOptions so = paraOptions(S.ItemNo);
          if (so.Contains(rvpaoWidowOrphanControl) && !so.Contains(rvpaoKeepLinesTogether) &&
              !so.Contains(rvpaoKeepWithNext) && S.ParaLine > 2 && IsLastParaLine(MainData, D, S.DrawItemNo) &&
              InfoRow.size() >= 3) {
            const int k = static_cast<int>(InfoRow.size()) - 1;
            if (InfoRow[static_cast<std::size_t>(k)].DrawItemNo == S.DrawItemNo && k - 1 >= 1) {
              S = InfoRow[static_cast<std::size_t>(k - 1)];
              InfoRow.resize(static_cast<std::size_t>(k));
            }
          }
          const int bottom = std::max(S.MinTop, S.MaxBottom);
          PageEndTableItem[pi] = PageEndTableRow[pi] = -1;
          closePage(bottom, S.DrawItemNo, S.TotalNoteHeight);
          GrowPageArrays(p + 3);
          const bool nextIsTable = MainData->GetItem(S.ItemNo)->StyleNo == ItemKindTable;
          PageStartTableItem[pi + 1] = nextIsTable ? S.ItemNo : -1;
          PageStartTableRow[pi + 1] = 0;
          PageTableHeaderHeights[pi + 1] = 0;
          startNextPage(S);
          j = S.DrawItemNo;
          continue;
        }
      }
      bandRight = std::max(bandRight, d->Left + d->Width);
      S.MaxBottom = std::max(S.MaxBottom, itemBottom + 1);
      ++j;
    }
    if (!lastClosed) {
      // The last page.
      const std::size_t i = static_cast<std::size_t>(p);
      {
        const TCustomRVItemInfo* lastItem = MainData->GetItem(D.Last()->ItemNo);
        int spaceAfter = 0;
        if (paras && lastItem->ParaNo >= 0 && lastItem->ParaNo < paras->Count())
          spaceAfter = static_cast<int>(style->GetAsPixels(paras->Items(lastItem->ParaNo)->GetSpaceAfter()));
        int bottom = std::max(S.MinTop, S.MaxBottom + spaceAfter);
        if (!PageViewMode && S.TotalNoteHeight > 0) bottom += S.TotalNoteHeight;
        if (!PageViewMode) B = std::max(B, bottom - S.MinTop + PageTableHeaderHeights[i] + 1);
        PageEndTableItem[i] = PageEndTableRow[i] = -1;
        closePage(bottom, D.Count(), S.TotalNoteHeight);
        PageFootNoteHeight[i] = S.TotalNoteHeight;
        ++p;
      }
    }
  }

  // Endnotes follow the text on pages of their own.
  const int textPages = p;
  const std::vector<int> endnotes = EndnoteHeights ? EndnoteHeights() : std::vector<int>{};
  if (!endnotes.empty()) {
    const std::size_t last = static_cast<std::size_t>(textPages - 1);
    int running =
        FRVPageRectArray[last].Height() + PageTableHeaderHeights[last] + std::max(0, PageFootNoteHeight[last]) + 10;
    int e = 0;
    int budget = GetPageBudget(textPages);
    PageEndnoteStart[0] = 0;
    for (int n = 0; n < static_cast<int>(endnotes.size()); ++n) {
      const int height = endnotes[static_cast<std::size_t>(n)];
      if (PageViewMode && n > PageEndnoteStart[static_cast<std::size_t>(e)] && running + height > budget) {
        PageEndnoteEnd[static_cast<std::size_t>(e)] = n - 1;
        ++e;
        ++p;
        GrowPageArrays(std::max(p, e + 1) + 1);
        const std::size_t i = static_cast<std::size_t>(p - 1);
        FRVPageRectArray[i] = TRect{FLeftMargin100Pix, 0, FLeftMargin100Pix + MainTextWidth, 0};
        for (auto* a : {&PageStartItemNo, &PageEndItemNo, &PageStartDrawItemNo, &PageStartTableItem, &PageStartTableRow,
                        &PageEndTableItem, &PageEndTableRow})
          (*a)[i] = -1;
        PageTableHeaderHeights[i] = 0;
        PageFootNoteHeight[i] = -1;
        noteChanged(p - 1);
        PageEndnoteStart[static_cast<std::size_t>(e)] = n;
        // The budget already leaves out the header and footer: a new page starts empty.
        running = 0;
        budget = GetPageBudget(p);
      }
      running += height;
    }
    PageEndnoteEnd[static_cast<std::size_t>(e)] = static_cast<int>(endnotes.size()) - 1;
    FEndnotePageCount = e + 1;
  }

  FPageCount = p;
  if (FreePosPage || MaxPageColCount != 1) PlaceAllPages();
  if (OldPageCount == 0 || FPageCount > OldPageCount) {
    if (changedFrom == 0) changedFrom = OldPageCount + 1;
    changedTo = std::max(changedTo, FPageCount);
  }
  if (changedFrom == 0) changedFrom = 1;
  ChangedFromPage = changedFrom;
  ChangedToPage = std::min(changedTo, FPageCount);
  OldPageCount = FPageCount;
  return FPageCount;
}

// ---- the control's pagination --------------------------------------------------------------------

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
  }
  if (FViewProperty) {
    P.ZoomPercent = FViewProperty->GetZoomPercent();
    P.ZoomMin = static_cast<float>(FViewProperty->ZoomMin);
    P.ZoomMax = static_cast<float>(FViewProperty->ZoomMax);
    P.FreePosPage = FViewProperty->FreePosPage;
    P.MaxPageColCount = FViewProperty->GetMaxPageColCount();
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
  const int count = Pages.CalculatePageCount();
  Pages.PlaceAllPages();
  // The control's own per-page arrays grow with the pages.
  const std::size_t need = Pages.PageStartItemNo.size();
  FillPageNoteBounds();
  for (auto* a : {&PageNoteStart, &PageNoteEnd})
    if (a->size() < need) a->resize(need, nullptr);
  if (UsePageOrders.size() < need) UsePageOrders.resize(need, 0);
  FState.Exclude(srvs_NeedsPagination);
  if (FCurrentPage > count) SetCurrentPage(count);
  if (count != FReportedPageCount) {
    FReportedPageCount = count;
    OldPageCount = count;
    if (OnPageCountChanged) OnPageCountChanged(this);
    FPageCountChangedHandlers->Execute(this);
  }
}

void TSViroZereEdit::RecalculatePages() {
  if (!FState.Contains(srvs_CanRefreshData) || ComponentState().Contains(csLoading)) return;
  OldPageCount = 0;
  CalculatePageCount();
  UpdateBuffer();
}

void TSViroZereEdit::SetCurrentPage(int Value) {
  if (Value == FCurrentPage) return;
  FCurrentPage = Value;
  Pages.CurrentPage = std::max(1, Value);
  if (OnCurrentPageChange) OnCurrentPageChange(this);
}

void TSViroZereEdit::RegisterPageCountChangedHandler(TComponent* Component, std::function<void(TObject*)> Event) {
  FPageCountChangedHandlers->RegisterHandler(Component, std::move(Event));
}

void TSViroZereEdit::UnregisterPageCountChangedHandler(TComponent* Component) {
  FPageCountChangedHandlers->UnregisterHandler(Component);
}
