// The pages of the page-layout editor: pagination of the main inner editor's formatted document
// (SRVPagination.cpp), page placement and page rectangles (SRVPagePlacement.cpp), zoom and page
// geometry getters (SRVGeometry.cpp), and the conversion of points between the control, the pages
// and the main editor (SRVCoords.cpp).
//
// Lengths named with 100Pix are pixels at zoom 100 and 96 pixels per inch; Pix alone means at the
// current zoom. Page numbers are 1-based in every operation; the page records are 0-based.
// The control owns one TSRVPages and keeps its inputs (page size, margins, view settings, the
// main editor's scroll position) up to date before it asks anything.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/print/RVNoteParts.h"
#include "platform/base/Types.h"

class TCustomRVFormattedData;
class TCustomRVItemInfo;

// A part of a note's text shown on a page (split as the report renderer splits notes).
using TSRVNotePart = TRVNotePart;

// What the pagination decided for one page. Item and draw-line numbers are the main document's,
// -1 where the page has none (an endnote page holds no text).
struct TSRVPageRecord {
  // The part of the main document drawn on the page, in its coordinates at 100 %; a continued
  // table's repeated heading rows take the TableHeaderHeight pixels at its top.
  TRect Band{0, 0, 0, 0};
  int StartItemNo = -1, EndItemNo = -1, StartDrawItemNo = -1;
  // A table continued on the page: its item and its first row here (0 on a page it starts on),
  // and the height of its heading rows repeated above that row.
  int StartTableItem = -1, StartTableRow = 0, TableHeaderHeight = 0;
  // A table cut at the page's end: its item and its last row here (-1: none).
  int EndTableItem = -1, EndTableRow = -1;
  // The height of the page's footnote area (-1 on an endnote page).
  int FootNoteHeight = 0;
  // What the footnote area shows, top down: the rest of the footnotes that earlier pages could not
  // hold, then the page's own; the last may go on over the next pages. CarriedIn is what earlier
  // pages left for this one, whether it shows it all or not. A page after the text may show only
  // footnotes going on (no item of its own, an empty band at the text's end).
  std::vector<TSRVNotePart> Footnotes, CarriedIn;
  friend bool operator==(const TSRVPageRecord&, const TSRVPageRecord&) = default;
};

// How a point of the control lies on its page (ConvertSRVtoRVEx).
enum TSRVPagesWorkArea { srvpwaTextRect, srvpwaPageRect };

class TSRVPages {
 public:
  TSRVPages();
  ~TSRVPages();
  TSRVPages(const TSRVPages&) = delete;
  TSRVPages& operator=(const TSRVPages&) = delete;

  // ---- inputs ------------------------------------------------------------------------------------
  // The main editor's formatted document (draw lines at 100 %), its top margin and text width.
  TCustomRVFormattedData* MainData = nullptr;
  int MainTopMargin = 0;
  int MainTextWidth = 0;
  // The main editor's scroll position in pixels (HPos and VPos x small step).
  int MainHPos = 0, MainVPosPix = 0;

  int FPageWidth100Pix = 794, FPageHeight100Pix = 1123;
  int FLeftMargin100Pix = 94, FRightMargin100Pix = 94, FTopMargin100Pix = 94, FBottomMargin100Pix = 94;
  bool MirrorMargins = false;
  // Room taken above and below the text of page n (header and footer space); by default the
  // top and bottom margins.
  std::function<int(int PageNo)> HeaderOffs, FooterOffs;
  // Height of the page number's line when page numbers are shown (0: not shown); it is at the top
  // with PageNoAtTop, else at the bottom.
  int PageNoHeight = 0;
  bool PageNoAtTop = false;

  bool PageViewMode = true;
  bool FootnotePageReset = false;
  // Room a footnote takes in the page's note area (0 when the item is no footnote).
  std::function<int(TCustomRVItemInfo* Note)> FootnoteHeight;
  // Where a footnote may pass to the next page: the tops of its lines, ascending (read after its
  // height). Without them a footnote longer than the room is cut where the room ends.
  std::function<std::vector<int>(TCustomRVItemInfo* Note)> FootnoteBreaks;
  // The footnotes in the cells of the main document's table ItemNo (at any depth), in order, each
  // with the table's row it stands in.
  std::function<void(int ItemNo, std::vector<std::pair<int, TCustomRVItemInfo*>>& Out)> TableFootnotes;
  // The heights of the main document's endnotes, in order.
  std::function<std::vector<int>()> EndnoteHeights;
  // Where endnote Index (in that order) may pass to the next page: the tops of its lines, ascending.
  // Without them an endnote longer than a page is cut where the page ends.
  std::function<std::vector<int>(int Index)> EndnoteBreaks;

  // View.
  float ZoomPercent = 100;
  float ZoomMin = 10, ZoomMax = 500;
  bool FreePosPage = false;
  int MaxPageColCount = 1;
  bool ShowPageBreaks = false;
  int BoundLeftRight = 10;
  // The view's page alignment (0 left, 1 centre, 2 right; 0 top, 1 centre) and the page
  // property's AutoWidth, which the alignment follows.
  int AlignPageH = 1, AlignPageV = 1;
  bool AutoWidth = false;
  TSRVPagesWorkArea WorkArea = srvpwaTextRect;
  // The control's client rectangle (without scroll bars) and the scroll offsets of the view.
  TRect ClientRect{0, 0, 800, 600};
  float OffsetDocX = 0, OffsetDocY = 0;
  // Free placement: may move and zoom each page.
  std::function<void(int PageNo, int StartItemNo, int EndItemNo, TPoint& Position, float& ZoomPercent, int& ZOrder)>
      OnGetPagePos;

  // ==== pagination (SRVPagination.cpp) ====
  // Cuts the main document into pages; the page count (an empty document has one page). With
  // StopAfterPage > 0 the walk may stop once that many pages are closed: it keeps its state and
  // is pending (answers -1) until ContinuePagination or a reader of the rest ends it.
  int CalculatePageCount(int StopAfterPage = 0);
  // The text height of page n.
  int GetPageBudget(int PageNo) const;
  int GetHeaderOffs(int PageNo) const;
  int GetFooterOffs(int PageNo) const;
  // The page count: a pending walk is ended first.
  int PageCount() const {
    FinishPagination();
    return FPageCount;
  }
  int EndnotePageCount() const {
    FinishPagination();
    return FEndnotePageCount;
  }

  // ---- a walk in slices ----
  // Whether the last walk stopped before the document's end. While it is pending, the records of
  // the pages made (MadePageCount) are the new ones and no reader sees the others: PageCount and
  // every reader beyond the made pages end the walk first.
  bool PaginationPending() const { return FPending != nullptr; }
  int MadePageCount() const { return FPageCount; }
  // The count the view is laid out for: while a walk is pending, the last whole walk's count or
  // the pages made, whichever is more (the scroll range and the pages the paint looks at).
  int ViewPageCount() const { return FPending ? std::max(FPageCount, OldPageCount) : FPageCount; }
  // Goes on with a pending walk for about Ms milliseconds; true once no walk is pending.
  bool ContinuePagination(int Ms);
  // While a walk is pending: the first draw line of the page it fills (nothing from it on is on a
  // made page); otherwise -1.
  int PendingStartDrawItemNo() const;
  // Makes pages until page PageNo is made (or the walk ends).
  void EnsurePagesMade(int PageNo) const;
  // Whether the text heights of the pages made (their headers and footers) and the heights of
  // the footnotes read for them are still those they were made with.
  bool MadePagesHold() const;
  // Whether the endnotes' heights and the lines they were split at are those the endnote pages
  // were made with (true while no walk has made them).
  bool EndnotePagesHold() const;
  // Makes pages until one whose band reaches below main-document coordinate Y is made.
  void EnsurePagesMadeBelow(int Y) const;
  void FinishPagination() const;
  // Drops a pending walk (the document is being formatted again): the next walk starts afresh
  // and still reports every page changed since the last whole walk.
  void CancelPagination();
  // Told when a pending walk has ended (the page count and the changed pages are final).
  std::function<void()> OnPaginationEnded;
  // Told when a pending walk made more pages (and not the end).
  std::function<void()> OnPagesMade;
  // Pages closed by the walks, counted (a walk that stops early closes fewer).
  unsigned PagesClosed = 0;
  // After an edit the walk starts at the last page that the changed lines leave as it was (the
  // main document's draw lines keep the lowest one changed), keeping the pages before it; off:
  // every walk starts at page 1.
  bool ResumeWalks = true;
  // The page (1-based) the last walk started at.
  int LastWalkFirstPage = 1;
  // The next walk starts at page 1 whatever changed.
  void DropKeptPages() { FValidPages = 0; }

  // The record of each page (index page number - 1). The vector grows ahead of the page count and
  // keeps records beyond it from earlier runs: read only the first PageCount(), or check for -1.
  std::vector<TSRVPageRecord> Records;
  // First and last endnote (in the order of EndnoteHeights) of endnote page e (0-based among the
  // endnote pages); they grow with the page records.
  std::vector<int> PageEndnoteStart, PageEndnoteEnd;
  // The part of those endnotes on endnote page e: it shows the first from Y PageEndnoteFrom of its
  // text on (0: from its top) and the last down to Y PageEndnoteTo (its height: to its end); an
  // endnote longer than the room goes on over the next pages. A page whose first endnote begins on
  // the next page shows none (start and end -1).
  std::vector<int> PageEndnoteFrom, PageEndnoteTo;
  // Pages whose band changed in the last run (FromPage > ToPage: none).
  int ChangedFromPage = 1, ChangedToPage = 0;

  // ==== page placement (SRVPagePlacement.cpp) ====
  bool CalculatePagePosition(int PageNo, bool IgnorePageCount);
  TRect GetPageClientRect(int PageNo) const;
  int GetClosestPageAt(TPoint P) const;
  int GetRVPageNo(TPoint P) const;
  TRect RectRich(int PageNo) const;
  TRect RectRichEx(int PageNo, int OffX, int OffY) const;
  static TRect ScaleRect(const TRect& R, float RatioX, float RatioY);
  static TRect ScaleRectOut(const TRect& R, float RatioX, float RatioY);
  static TRect ZoomRectIn(const TRect& R, float Ratio) { return ScaleRect(R, Ratio, Ratio); }
  static TRect ZoomRectOut(const TRect& R, float Ratio) { return ScaleRectOut(R, Ratio, Ratio); }
  int GetPageGap() const { return FHeightBetweenPageY; }
  // Places every page (grid and free placement).
  void PlaceAllPages();

  std::vector<TPoint> PagePos;
  std::vector<float> PageZoomPercent;
  TPoint FMaxPosPage{0, 0};
  int CurrentPage = 1;
  static constexpr int FHeightBetweenPageY = 10, FWidthBetweenPage = 10, FBorderWidth = 10, FBorderHeight = 30;

  // ==== zoom and geometry (SRVGeometry.cpp) ====
  float GetZoomPercent(int PageNo) const;
  int GetLeftMargin100Pix(int PageNo) const;
  int GetRightMargin100Pix(int PageNo) const;
  int GetLeftMarginPix(int PageNo) const;
  int GetRightMarginPix(int PageNo) const;
  int GetPageWidthPix() const;
  int GetPageHeightPix() const;
  int GetTopMarginPix() const;
  int GetBottomMarginPix() const;
  double GetOffsetX() const;
  double GetOffsetY() const;
  int PageColCount() const { return MaxPageColCount == 1 ? 1 : FColPageCount; }
  // The pages stand one below another: a column of one asked for, or as many columns as fit and
  // the view holds only one (the usual window at a reading zoom).
  bool OneColumn() const { return !FreePosPage && PageColCount() == 1; }
  // The columns of pages the view's width holds at the zoom, whatever the page count (at most the
  // columns asked for).
  int ColumnsThatFit(float Zoom) const;
  // Whether the pages stand one below another whatever their count: a column of one asked for, or
  // as many as fit and the view holds one (OneColumn may count a grid of a single page).
  bool OneColumnAtAnyCount() const {
    return !FreePosPage && (MaxPageColCount == 1 || ColumnsThatFit(ZoomPercent) == 1);
  }
  int PageRowCount() const;
  // The grid position of a page at a zoom (updates the column count).
  TPoint CalcPagePosition(int PageNo, float Zoom);
  int ClientWidth() const { return ClientRect.Width(); }
  int ClientHeight() const { return ClientRect.Height(); }
  int FColPageCount = 1;

  // ==== coordinates (SRVCoords.cpp) ====
  // A point of the control to the main editor's client coordinates, clamped to the page's text
  // (or page) area; PageNo <= 0 looks the closest page up.
  TPoint ConvertSRVtoRVEx(int X, int Y, bool ClampToText, int PageNo, bool& InPage, bool& InLeft, bool& InText) const;
  TPoint ConvertSRVtoRV(TPoint P, bool& InText, bool& InLeft, bool& InPage) const {
    return ConvertSRVtoRVEx(P.X, P.Y, false, 0, InPage, InLeft, InText);
  }
  // A point of the main editor to control coordinates (or to 100 % page space with In100); without
  // PageGiven the page is the one whose band holds the point.
  TPoint ConvertRVToSRVEx(TPoint P, int TargetPage, bool In100, bool PageGiven, int& PageNo) const;
  bool GetPageAt(int X, int Y, int& PageNo) const;
  // A rectangle of the main editor's client area to control coordinates, both corners on one
  // page: PageNo's when PageGiven, else the page holding the top-left corner (PageNo answers it).
  TRect ConvertRVRectToSRV(const TRect& R, bool PageGiven, int& PageNo) const;

  // ==== footnotes and endnotes on pages (SRVNotes.cpp) ====

  // ==== sidenotes (SRVSidenotes.cpp) ====

  // ==== header and footer editing (SRVHeaderFooter.cpp) ====

 private:
  // ==== pagination (SRVPagination.cpp) ====
  class TPaginator;
  // Grows the page records and the arrays that follow them to at least Needed entries.
  void GrowPageRecords(int Needed);
  // Runs the pending walk until StopAfterPage pages are closed (0: the end) or the deadline
  // (milliseconds, 0: none) passes; ends it at the document's end.
  void AdvancePagination(int StopAfterPage, int Ms);
  void EndPagination();
  int FPageCount = 0, FEndnotePageCount = 0, OldPageCount = 0;
  bool FCalculating = false;
  std::unique_ptr<TPaginator> FPending;
  // ---- what the kept pages were made with ----
  // The first page (0-based) a new walk may start at, 0 for the first; it takes the draw lines'
  // change mark.
  int ResumePageIndex();
  // Whether the inputs a walk reads beside the draw lines are those the kept pages were made with.
  bool KeptPagesHold(int PageIndex) const;
  // Whether the first Pages text heights and the first Notes footnote heights read still hold.
  bool HeightsHold(int Pages, int Notes) const;
  // Every resumed walk is compared with a whole one in the checked builds (abort on a difference).
  void CheckResumedWalk();
  // Text pages whose records hold for the document as it was when the change mark was last taken.
  int FValidPages = 0;
  const void* FValidLines = nullptr;
  // Per page (grown with the records): the furthest draw line read before it opened, its text
  // height, and where its footnotes start in FNotesRead.
  std::vector<int> FPageOpenReach, FPageBudgets, FPageNotesStart;
  // The footnotes the walk measured, in order: the item number and the height of a footnote of the
  // main text (Row -1), or of a table and the heights of the footnotes in its row Row added up.
  struct TNoteRead {
    int ItemNo = -1, Height = 0, Row = -1;
  };
  std::vector<TNoteRead> FNotesRead;
  // The footnotes of table ItemNo (in its cells, at any depth) with their rows, in order.
  using TRowNotes = std::vector<std::pair<int, TCustomRVItemInfo*>>;
  TRowNotes TableNotes(int ItemNo) const;
  // The heights of the footnotes of each row of Notes added up (as far as the last row with one).
  std::vector<int> RowNotesHeights(const TRowNotes& Notes) const;
  // The endnotes' heights the last whole walk read, and the lines of those it split (by index).
  std::vector<int> FEndnotesRead;
  std::vector<std::pair<int, std::vector<int>>> FEndnoteBreaksRead;
  bool FEndnotesReadValid = false;
  // The rest of what the kept pages were made with.
  struct TWalkInputs {
    const void* Style = nullptr;
    int TopMargin = 0, TextWidth = 0, PageWidth = 0, LeftMargin = 0;
    bool PageView = true;
    std::vector<unsigned char> ParaKeeps;
    bool operator==(const TWalkInputs&) const = default;
  } FValidInputs;
  TWalkInputs CurrentInputs() const;
  // The bands of the last whole walk, kept by a walk that was dropped for the next one.
  std::optional<std::vector<TRect>> FCarriedOldBands;
};

// Halves to the even neighbour, as every conversion of the page-layout editor rounds.
int SRVRound(double Value);
