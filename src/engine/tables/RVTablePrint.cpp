// Printing tables: splitting a table across pages (heading rows repeated, rows kept together, cells
// continued mid-text), the cell copies' own pagination, footnotes of cells, soft page breaks and
// page numbers of printed parts, the table's Print and its background for printing.
#include "engine/tables/RVTablePrint.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/document/RVNoteItems.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVGrIn.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVBack.h"
#include "engine/print/RVPrintableViewer.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/tables/RVTableColumns.h"

namespace rvtableprint_detail {

// Room without a limit (kept far from overflow when page offsets are added to it).
constexpr int UnlimitedHeight = INT_MAX / 4;

// Two kinds of cell go to a page whole: turned text, and cells whose best height overrides the
// content when rvtoIgnoreContentHeight is set. A best height of 0 or less leaves the content
// height in force, so such a cell may still be split.
bool CellCanSplit(TRVTableItemInfo* Table, TRVTableCellData* Cell) {
  if (Cell->IsVerticalText()) return false;
  return !(Table->GetOptions().Contains(rvtoIgnoreContentHeight) && Cell->GetBestHeight() > 0);
}

bool IsReversed(TRVTableCellData* Cell) { return Cell->IsLineOrderReversed(); }

// How far a cell copy's page moves down inside its printed padding box for middle and bottom
// alignment (never up). A cell turned by 90 or 270 degrees measures its page against the width.
int PrintedVAlignOffset(TRVTableCellData* Cell, TCellPtblRVData* Copy, int Page, int InnerWidth, int InnerHeight) {
  // Works on the height of one page of the copy, not on the whole cell, so each piece of a split
  // cell is aligned by itself. With room 100 and content 40, middle gives 30 and bottom 60.
  // Content of 120 gives -10 for middle, which the final max turns into 0, so text taller than its
  // box starts at the top.
  const TRVDocRotation rotation = Cell->GetRotation();
  const int room = rotation == rvrot90 || rotation == rvrot270 ? InnerWidth : InnerHeight;
  // Page 0 stands for a cell that has nothing left to print. It is raised to 1 so that a formatted
  // copy is measured by a real page and not by its whole document height.
  const int content = Copy->GetPageHeight(std::max(1, Page));
  int offs = 0;
  switch (Cell->GetRealVAlign()) {
    case rvcMiddle: offs = (room - content) / 2; break;
    case rvcBottom: offs = room - content; break;
    default: break;
  }
  return std::max(0, offs);
}

// The printable viewer that prints RVData (nil when it is not one).
TCustomPrintableRV* PrintableViewerOf(TCustomRVData* RVData) {
  // The cell test comes first, so a table nested in a printed cell finds its viewer through that
  // cell. CreatePrintingDrawItem makes no cell copies when the result is null.
  if (auto* cell = dynamic_cast<TRectPtblRVData*>(RVData)) return cell->GetPrintableRV();
  if (auto* d = dynamic_cast<TViroZereRVData*>(RVData)) return dynamic_cast<TCustomPrintableRV*>(d->GetViroZere());
  return nullptr;
}

// A page list of a cell copy seen as a source of soft page breaks.
class TCellPageBreakSource : public IRVSoftPageBreakSource {
 public:
  // Forwards the calls to the copy it is given and owns nothing. AssignSoftPageBreaksToItem builds
  // one on the stack for the length of a single call, so the cell must not keep the pointer it
  // receives as a source.
  explicit TCellPageBreakSource(TCustomMultiPagePtblRVData* AData) : Data(AData) {}
  bool IsComplexSoftPageBreak(int PageNo) override { return Data->IsComplexSoftPageBreak(PageNo); }
  void AssignComplexSoftPageBreakToItem(int PageNo, TCustomRVData* RVData) override {
    Data->AssignComplexSoftPageBreakToItem(PageNo, RVData);
  }
  void GetFirstItemOnPageEx(int PageNo, int& ItemNo, int& OffsetInItem, int& ExtraData) override {
    Data->GetFirstItemOnPageEx(PageNo, ItemNo, OffsetInItem, ExtraData);
  }
  TCustomMultiPagePtblRVData* Data;
};

}  // namespace rvtableprint_detail

using namespace rvtableprint_detail;

// ---- the cell copy -----------------------------------------------------------------------------------

TCellPtblRVData::TCellPtblRVData(TCustomPrintableRV* ViroZere, TCustomPrintableRVData* ParentPrintData,
                                 TRVTableCellData* Cell)
    : TRectPtblRVData(ViroZere, ParentPrintData, Cell), FCell(Cell) {}

TCellPtblRVData::~TCellPtblRVData() = default;

// Device metrics, canvas and colour mode all come from the parent print data when there is one, so
// that a cell is measured and drawn with the same device settings as the document around its
// table.
void TCellPtblRVData::InitScreenAndDevice(TCanvas* Canvas, TRVScreenAndDevice& SaD) {
  if (FParentPrintData)
    FParentPrintData->InitScreenAndDevice(Canvas, SaD);
  else
    TRectPtblRVData::InitScreenAndDevice(Canvas, SaD);
}

TCanvas* TCellPtblRVData::GetCanvas() {
  return FParentPrintData ? FParentPrintData->GetCanvas() : TRectPtblRVData::GetCanvas();
}

TRVColorMode TCellPtblRVData::GetColorMode() {
  return FParentPrintData ? FParentPrintData->GetColorMode() : TRectPtblRVData::GetColorMode();
}

bool TCellPtblRVData::IsLineOrderReversed() { return FCell && FCell->IsLineOrderReversed(); }

// A copy without draw items counts as finished from the start. Otherwise the position must be past
// the last draw item and no item may be in the middle of a split; Splitting alone keeps the copy
// open.
bool TCellPtblRVData::Finished() const {
  if (!DrawItems || DrawItems->Count() == 0) return true;
  return DrawItemNo >= DrawItems->Count() && !Splitting;
}

// Lays out one more page of the cell from the saved position and moves that position on. Returns
// false when the text has already been placed in full. With FootnotesChangeHeight, the room taken
// by the notes of the new page is left in LastFootnotesHeight for CellHeightOnPage.
bool TCellPtblRVData::FormatNextPage(int MaxHeight, TRVFootnoteRefList*& FootnoteRVDataList,
                                     bool FootnotesChangeHeight) {
  LastFootnotesHeight = 0;
  // Pages is tested too because an empty cell is finished before it has a page. It must get
  // through here once to receive its single empty page, and is turned away on the next call.
  if (Finished() && Pages) return false;
  if (!DrawItems || DrawItems->Count() == 0) {
    if (!Pages) Pages = std::make_unique<TRVPageCollection>();
    if (Pages->Count() == 0) Pages->Add();
    CurPageNo = 1;
    EndAt = 0;
    return true;
  }
  if (!Pages) {
    Pages = std::make_unique<TRVPageCollection>();
    CurPageNo = 0;
  }
  // Saves the position before the page is laid out, for UnformatLastPage. There is room for one
  // step only, so a page can be undone just after it was made, and the next FormatNextPage
  // overwrites the snapshot.
  PrevPageInfo = {DrawItemNo, StartAt, StartY, Y, EndAt, Pages->Count(), Splitting};
  int mh = MaxHeight;
  // The cell's pages keep the footnotes of their own lines; the table hands them to the page. An
  // empty list of our own stands for the caller's, so that the separator is not taken again.
  TRVFootnoteRefList* own = FootnoteRVDataList ? new TRVFootnoteRefList : nullptr;
  TCustomMultiPagePtblRVData::FormatNextPage(DrawItemNo, StartAt, StartY, Y, Splitting, mh, own, FootnotesChangeHeight);
  delete own;
  // The layout lowers mh by the height of the notes it meets, so the difference from MaxHeight is
  // their cost. With 300 given and 260 left, the notes took 40.
  if (FootnotesChangeHeight) LastFootnotesHeight = std::max(0, MaxHeight - mh);
  ++CurPageNo;
  return true;
}

// Takes back the newest page by restoring the snapshot made in FormatNextPage. CellHeightOnPage
// relies on this to measure a continued cell and leave no trace of the attempt.
void TCellPtblRVData::UnformatLastPage(TRVFootnoteRefList*& FootnoteRVDataList, int& ReleasedHeight,
                                       bool FootnotesChangeHeight) {
  if (!Pages || CurPageNo == 0) return;
  // Going back from the first page means having no pages at all, so the full reset is used. It
  // also clears the pages of items nested in the cell.
  if (CurPageNo == 1) {
    ResetPages(FootnoteRVDataList, ReleasedHeight, FootnotesChangeHeight);
    return;
  }
  // Must run before the position is restored: the range of draw items on the page is worked out
  // from the current Pages, CurPageNo and position, and the lines below change all of them.
  RemoveFootnotes(FootnoteRVDataList, ReleasedHeight, FootnotesChangeHeight, CurPageNo);
  DrawItemNo = PrevPageInfo.DrawItemNo;
  StartAt = PrevPageInfo.StartAt;
  StartY = PrevPageInfo.StartY;
  Y = PrevPageInfo.Y;
  EndAt = PrevPageInfo.EndAt;
  Splitting = PrevPageInfo.Splitting;
  Pages->SetCount(PrevPageInfo.PagesCount);
  --CurPageNo;
}

// Brings the copy back to the state before its first page. Page 0 makes the footnote removal cover
// all draw items, whatever page they were on.
void TCellPtblRVData::ResetPages(TRVFootnoteRefList*& FootnoteRVDataList, int& ReleasedHeight,
                                 bool FootnotesChangeHeight) {
  RemoveFootnotes(FootnoteRVDataList, ReleasedHeight, FootnotesChangeHeight, 0);
  if (DrawItems)
    for (int i = 0; i < DrawItems->Count(); ++i)
      if (auto* m = dynamic_cast<TRVMultiDrawItemInfo*>((*DrawItems)[i])) {
        // The notes of nested items were already taken out, and their height given back, by the
        // call above. An empty list and a throwaway height keep them from being released twice.
        TRVFootnoteRefList* none = nullptr;
        int released = 0;
        m->ResetPages(none, released, false);
      }
  Pages.reset();
  DrawItemNo = 0;
  StartAt = StartY = Y = EndAt = 0;
  CurPageNo = 0;
  Splitting = false;
  PrevPageInfo = {};
}

// Gives the inclusive range of draw items on a page. Page 0, or a copy without pages, means the
// whole cell. With no draw items Last is -1, so the callers' loops do not run.
void TCellPtblRVData::PageDrawItems(int PageNo, int& First, int& Last) {
  First = 0;
  Last = DrawItems ? DrawItems->Count() - 1 : -1;
  if (PageNo <= 0 || !Pages) return;
  int part = -1;
  GetDrawItemsRange(PageNo, First, Last, part);
  // GetItem counts from 0, so GetItem(PageNo) is the page after PageNo. If it starts at draw item
  // 7 with part 1, this page ends at item 6. If it starts at item 7 with a later part, item 7
  // began here and belongs to both pages.
  if (PageNo == CurPageNo && !Finished() && Pages->Count() > PageNo) {
    // The last page formatted ends where the next one (still open) begins.
    const TRVPageInfo* next = Pages->GetItem(PageNo);
    Last = next->StartDrawItemNo - (next->StartPart > 1 ? 0 : 1);
  }
}

// An unknown page number, or a copy that was not paginated, gives the height of the whole cell
// text. The last page of a finished copy is measured by EndAt, the place where its text stopped,
// as long as that is above 0.
int TCellPtblRVData::GetPageHeight(int PageNo) {
  if (!Pages || PageNo < 1 || PageNo > Pages->Count()) return DocumentHeight;
  if (PageNo == Pages->Count() && Finished()) return EndAt > 0 ? EndAt : Pages->GetItem(PageNo - 1)->DocumentHeight;
  return Pages->GetItem(PageNo - 1)->DocumentHeight;
}

// Puts the notes of a page's lines on the caller's list and takes their heights, plus one
// separator, from Height. A separator of 10 and notes of 30 and 20 lower Height by 60. The list is
// created on the first note found, so a null list means a page without notes.
void TCellPtblRVData::AddFootnotes(TRVFootnoteRefList*& FootnoteRVDataList, int& Height, bool FootnotesChangeHeight,
                                   int PageNo) {
  if (!DrawItems) return;
  int first, last;
  PageDrawItems(PageNo, first, last);
  for (int i = std::max(first, 0); i <= last && i < DrawItems->Count(); ++i) {
    TRVDrawLineInfo* d = (*DrawItems)[i];
    if (auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(d)) {
      m->AddAllFootnotes(FootnoteRVDataList, Height, FootnotesChangeHeight);
      continue;
    }
    auto* fn = dynamic_cast<TRVFootnoteItemInfo*>(GetItem(d->ItemNo));
    if (!fn) continue;
    TRVFootnotePageEntry* f = GetFootnoteRVData(fn);
    // A note already on the list is passed over, so calling this again for the same cell neither
    // lists nor charges it twice. SplitAt depends on that when a part names its last row more than
    // once.
    if (!f || (FootnoteRVDataList && FootnoteRVDataList->GetFootnoteIndex(fn) >= 0)) continue;
    if (auto* fd = dynamic_cast<TRVFootnoteDrawItem*>(d)) fd->DocumentRVData = f;
    // The entry is tied to this copy and to the draw item that refers to it. RemoveFootnotes
    // compares this owner before it takes an entry away.
    f->FootnoteItemRVData = this;
    f->FootnoteDItemNo = i;
    if (!FootnoteRVDataList) {
      FootnoteRVDataList = new TRVFootnoteRefList;
      if (FootnotesChangeHeight) Height -= GetNoteSeparatorHeight();
    }
    if (FootnotesChangeHeight && f->GetNoteRVData()) Height -= f->GetNoteRVData()->DocumentHeight;
    FootnoteRVDataList->Add(f);
  }
}

// The trial counterpart of AddFootnotes: it lowers Height by notes and separator but leaves the
// list alone. ThisPageHasFootnotes tells whether the separator was already paid for and is passed
// on from cell to cell. It returns false at the first negative Height, so notes after that point
// are not counted.
bool TCellPtblRVData::DecHeightByFootnotes(int& Height, bool& ThisPageHasFootnotes, int PageNo) {
  if (!DrawItems) return Height >= 0;
  int first, last;
  PageDrawItems(PageNo, first, last);
  for (int i = std::max(first, 0); i <= last && i < DrawItems->Count(); ++i) {
    TRVDrawLineInfo* d = (*DrawItems)[i];
    if (auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(d)) {
      m->DecHeightByFootnotes(Height, ThisPageHasFootnotes);
    } else if (auto* fn = dynamic_cast<TRVFootnoteItemInfo*>(GetItem(d->ItemNo))) {
      TRVFootnotePageEntry* f = GetFootnoteRVData(fn);
      if (!f || !f->GetNoteRVData()) continue;
      Height -= f->GetNoteRVData()->DocumentHeight;
      if (!ThisPageHasFootnotes) {
        Height -= GetNoteSeparatorHeight();
        ThisPageHasFootnotes = true;
      }
    }
    if (Height < 0) return false;
  }
  return Height >= 0;
}

// Undoes AddFootnotes for one page, or for the whole cell with page 0. Heights are added back, and
// when the last entry goes the list is deleted, the caller's pointer is cleared and the separator
// is released as well.
void TCellPtblRVData::RemoveFootnotes(TRVFootnoteRefList*& FootnoteRVDataList, int& Height, bool FootnotesChangeHeight,
                                      int PageNo) {
  if (!DrawItems || !FootnoteRVDataList) return;
  int first, last;
  PageDrawItems(PageNo, first, last);
  // The list is tested on each round because removing a note, here or in a nested item, can delete
  // it.
  for (int i = std::max(first, 0); i <= last && i < DrawItems->Count() && FootnoteRVDataList; ++i) {
    TRVDrawLineInfo* d = (*DrawItems)[i];
    if (auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(d)) {
      m->RemoveAllFootnotes(FootnoteRVDataList, Height, FootnotesChangeHeight);
      continue;
    }
    auto* fn = dynamic_cast<TRVFootnoteItemInfo*>(GetItem(d->ItemNo));
    if (!fn) continue;
    const int k = FootnoteRVDataList->GetFootnoteIndex(fn);
    if (k < 0) continue;
    TRVFootnotePageEntry* f = FootnoteRVDataList->Get(k);
    // The same note may have been entered by another copy. That entry stays, since its height
    // belongs to the page of the other copy.
    if (f->FootnoteItemRVData != this) continue;
    if (FootnotesChangeHeight && f->GetNoteRVData()) Height += f->GetNoteRVData()->DocumentHeight;
    FootnoteRVDataList->Delete(k);
    if (FootnoteRVDataList->Count() == 0) {
      delete FootnoteRVDataList;
      FootnoteRVDataList = nullptr;
      if (FootnotesChangeHeight) Height += GetNoteSeparatorHeight();
    }
  }
}

// ---- a part ----------------------------------------------------------------------------------------

TRVTablePrintPart::TRVTablePrintPart(TRVDrawLineInfo* AOwner, TRVTableItemFormattingInfo* AFmt)
    : TRVMultiDrawItemPart(AOwner), FFmtRef(AFmt) {}

TRVTablePrintPart::~TRVTablePrintPart() = default;

// The soft page break is stored as the number of the first row of the part, or -1 when the part
// has no rows. GetSoftPageBreakDY turns a row number into a vertical position.
int TRVTablePrintPart::GetSoftPageBreakInfo() { return FRowIndices.Count() > 0 ? FRowIndices.Get(0) : -1; }

// A top cut above 1 means that some cell goes on here with its second or a later page. The break
// then runs through the text of cells and a row number alone cannot describe it.
bool TRVTablePrintPart::IsComplexSoftPageBreak(TRVDrawLineInfo* /*DrawItem*/) {
  if (!FTableTopCutLine) return false;
  for (int c = 0; c < FTableTopCutLine->Count(); ++c)
    if (FTableTopCutLine->Get(c) > 1) return true;
  return false;
}

// Hands the break inside each continued cell to the source cell of the table. The copy knows at
// which item and offset its page begins, so the cell reads the place from there.
void TRVTablePrintPart::AssignSoftPageBreaksToItem(TRVDrawLineInfo* DrawItem, TCustomRVItemInfo* Item) {
  auto* info = dynamic_cast<TRVTablePrintInfo*>(DrawItem);
  auto* table = dynamic_cast<TRVTableItemInfo*>(Item);
  if (!info || !table || !FTableTopCutLine || FRowIndices.Count() == 0) return;
  const int row = FRowIndices.Get(0);
  for (int c = 0; c < FTableTopCutLine->Count() && c < table->ColCount(); ++c) {
    const int page = FTableTopCutLine->Get(c);
    // 0 marks a column with nothing to continue and 1 a cell that starts on this part. Neither has
    // a break inside its text.
    if (page <= 1) continue;
    int mr, mc;
    TRVTableCellData* cell = table->GetRows()->GetMainCell(row, c, mr, mc);
    TCellPtblRVData* copy = info->GetCellCopy(mr, mc);
    if (!cell || !copy) continue;
    TCellPageBreakSource source(copy);
    cell->AssignSoftPageBreak(&source, page);
  }
}

// ---- the printing draw item --------------------------------------------------------------------------

TRVTablePrintInfo::TRVTablePrintInfo(TRVTableItemInfo* ATable)
    : FTable(ATable), Fmt(ATable->GetFormattingInfoClass()(true)) {}

TRVTablePrintInfo::~TRVTablePrintInfo() = default;

// Copies lie row by row, so with 4 columns the cell at row 2, column 1 has index 9. Null is
// returned for positions covered by a merged cell. Col must be below the column count, because a
// larger value gives the index of a cell in a later row.
TCellPtblRVData* TRVTablePrintInfo::GetCellCopy(int Row, int Col) const {
  if (!Fmt->Rows) return nullptr;
  const int k = Row * FTable->ColCount() + Col;
  if (Row < 0 || Col < 0 || k >= Fmt->Rows->Count()) return nullptr;
  return static_cast<TCellPtblRVData*>(Fmt->Rows->Get(k));
}

// The result may be null for a valid index too: while pagination is going on the list ends with an
// empty place for the next part.
TRVTablePrintPart* TRVTablePrintInfo::GetPart(int Index) const {
  if (Index < 0 || Index >= static_cast<int>(PartsList.size())) return nullptr;
  return static_cast<TRVTablePrintPart*>(PartsList[static_cast<size_t>(Index)].get());
}

// A null entry at the end says that more parts are to come and is not a part itself. InitSplit
// adds the first one, and SplitAt fills it and adds another until the table ends.
int TRVTablePrintInfo::RealPartCount() const {
  int n = static_cast<int>(PartsList.size());
  if (n > 0 && !PartsList.back()) --n;
  return n;
}

// All five lengths are converted at the vertical resolution, as they are used for heights only.
// Row overheads in SplitAt and CanSplitFirst are built from these rounded values.
void TRVTablePrintInfo::Lengths(int& BW, int& BVS, int& CBW, int& CVP, int& CVS) const {
  TRVStyle* st = FTable->GetRVStyle();
  BW = st->GetAsDevicePixelsY(FTable->GetBorderWidth(), &sad);
  BVS = st->GetAsDevicePixelsY(FTable->GetBorderVSpacing(), &sad);
  CBW = st->GetAsDevicePixelsY(FTable->GetCellBorderWidth(), &sad);
  CVP = st->GetAsDevicePixelsY(FTable->GetCellVPadding(), &sad);
  CVS = st->GetAsDevicePixelsY(FTable->GetCellVSpacing(), &sad);
}

// Decides whether the table may be divided at all and, if so, leaves the empty place that marks
// splitting as open. A table with no rows, or with nothing but heading rows, is refused.
bool TRVTablePrintInfo::InitSplit(const TRVScreenAndDevice& /*Sad*/, bool IgnorePageBreaks) {
  PartsList.clear();
  const int rows = FTable->RowCount();
  if (FTable->GetRows()->Empty() || FHeadingRowCount >= rows) return false;
  if (!FTable->GetPrintOptions().Contains(rvtoRowsSplit)) {
    bool breaks = false;
    // Without rvtoRowsSplit only a page break set on a row allows division. The search starts one
    // row after the first body row, because a break before that row would leave nothing but
    // headings above it. With 2 heading rows, row 3 is the first one tested.
    if (!IgnorePageBreaks)
      for (int r = FHeadingRowCount + 1; r < rows && !breaks; ++r)
        breaks = FTable->GetRows()->GetRow(r)->FPageBreakBefore;
    if (!breaks) return false;
  }
  PartsList.push_back(nullptr);
  return true;
}

// Heading rows are printed whole, so page 0 is asked for and the notes of their entire text are
// listed. SplitAt calls this for the first part only, although the rows repeat on later ones.
void TRVTablePrintInfo::AddHeadingFootnotes(TRVFootnoteRefList*& List, int& Height, bool FootnotesChangeHeight) {
  for (int r = 0; r < FHeadingRowCount; ++r)
    for (int c = 0; c < FTable->ColCount(); ++c)
      if (TCellPtblRVData* copy = GetCellCopy(r, c)) copy->AddFootnotes(List, Height, FootnotesChangeHeight, 0);
}

// Tells whether the first body row can start in a room of height Y. Tried with one heading row,
// row starts 4 and 34, CBW 1, BW 2, BVS 1, CVP 3 and Y 200: top is 33 and the room is 200 - 3 - 33
// - 5 = 159.
bool TRVTablePrintInfo::CanSplitFirst(int Y, const TRVScreenAndDevice& /*Sad*/, bool FirstOnPage, bool PageHasFootnotes,
                                      bool FootnotesChangeHeight, bool /*IgnorePageBreaks*/) {
  if (PartsList.empty()) return false;
  int BW, BVS, CBW, CVP, CVS;
  Lengths(BW, BVS, CBW, CVP, CVS);
  TRVStyle* st = FTable->GetRVStyle();
  // With rvtoContinue the first part goes without the heading rows, so the room is measured from
  // row 0 and their height is not taken off.
  const int I = FTable->GetPrintOptions().Contains(rvtoContinue) ? 0 : FHeadingRowCount;
  int top = Fmt->RowStarts.Get(I) - CBW;
  bool hasNotes = PageHasFootnotes;
  if (FootnotesChangeHeight && I > 0) {
    int h = 0;
    for (int r = 0; r < FHeadingRowCount; ++r)
      for (int c = 0; c < FTable->ColCount(); ++c)
        if (TCellPtblRVData* copy = GetCellCopy(r, c)) copy->DecHeightByFootnotes(h, hasNotes, 0);
    top -= h;
  }
  int height = Y - (BW + BVS) - top - (CVP + 2 * CBW);
  const int row = FHeadingRowCount;
  // Visits the cells that begin in the first body row and stops at the first refusal. Positions
  // covered by merged cells are null and are stepped over one by one; a real cell is stepped over
  // by its column span.
  auto each = [&](auto&& Fn) {
    for (int c = 0; c < FTable->ColCount();) {
      TRVTableCellData* cell = FTable->GetCells(row, c);
      if (!cell) {
        ++c;
        continue;
      }
      if (!Fn(cell, GetCellCopy(row, c))) return false;
      c += std::max(1, cell->GetColSpan());
    }
    return true;
  };
  // The cells share one height here, because the notes of all of them go to the same page. If
  // notes lowered it, the earlier cells were tested with more room than is really left, so the
  // pass below tests the row again with the final height.
  if (FootnotesChangeHeight) {
    const int before = height;
    const bool ok = each([&](TRVTableCellData* cell, TCellPtblRVData* copy) {
      if (!copy) return true;
      if (cell->IsVerticalText()) return copy->DecHeightByFootnotes(height, hasNotes, 0);
      return copy->CanPlaceFirstPageHere(height, FirstOnPage, sad, hasNotes, true);
    });
    if (!ok || height == before) return ok;
  }
  return each([&](TRVTableCellData* cell, TCellPtblRVData* copy) {
    // A row that is first on its page is not held back by its best height, since moving it to
    // another page would not give it more room.
    if (!FirstOnPage && st->GetAsDevicePixelsY(cell->GetBestHeight(), &sad) + (CVP + 2 * CBW) - 1 > height)
      return false;
    if (!copy || cell->IsVerticalText()) return true;
    // Cells stand side by side, so each one is tried against the full height through its own copy
    // of the value.
    int h = height;
    return copy->CanPlaceFirstPageHere(h, FirstOnPage, sad, hasNotes, false);
  });
}

// The state of one SplitAt call.
struct TRVTablePrintInfo::TSplitCall {
  // The lower limit for rows, in the coordinates of the part's row starts. It drops when footnotes
  // claim room during the call.
  int Y = 0;
  // What a row takes besides its content: padding and cell border above and below, and the spacing
  // after it. With CVP 3, CBW 1 and CVS 2 it is 10.
  int RO = 0;
  bool FirstOnPage = false;
  bool FootnotesChangeHeight = false;
  // The last row whose notes have already made the part start over. Rows up to this one are
  // measured without charging notes again, because Y was lowered for them.
  int LastRedoneRow = -1;
  // While the cells of a row are measured: the room their trial pages' footnotes took, and
  // whether the page or an earlier cell of the row counted the note separator.
  int RowNotesHeight = 0;
  bool RowHasNotes = false;
  // Stays empty. Its address tells FormatNextPage that the page already has a note separator.
  TRVFootnoteRefList Counted;
  TRVTablePrintPart* Part = nullptr;
  TRVTablePrintPart* Prev = nullptr;
};

// Returns the height a cell needs from the top of its slot, RO included. v is the page of the cell
// shown here: 0 for none, 1 for its beginning, more for a continuation. Trial pages made for the
// measurement are undone before returning, so the real pages are laid out later by SplitAt.
int TRVTablePrintInfo::CellHeightOnPage(TSplitCall& C, int Row, int Col, int v, int Slot, bool FirstSlot,
                                        bool& RowUnfinished) {
  if (v == 0) return 0;
  TRVTableCellData* cell = FTable->GetCells(Row, Col);
  if (!cell) return 0;
  TRVStyle* st = FTable->GetRVStyle();
  TCellPtblRVData* copy = GetCellCopy(Row, Col);
  // A is the height left for the content of the cell between the start of its slot and the lower
  // limit.
  const int A = C.Y - C.Part->FRowStarts.Get(Slot) - C.RO;
  int B = st->GetAsDevicePixelsY(cell->GetBestHeight(), &sad);
  // A best height that cannot fit even on a fresh page is cut down, or the row would find no page
  // to stand on. With A 100, RO 10 and B 200, B becomes 91.
  if (A < B + C.RO - 1 && FirstSlot && C.FirstOnPage) B = A - C.RO + 1;
  const bool countNotes = C.FootnotesChangeHeight && Row > C.LastRedoneRow;
  if (CellCanSplit(FTable, cell) && !IsReversed(cell)) {
    int end;
    if (!copy) {
      // Without a copy there is no printed layout to measure, so the screen height is scaled: 96
      // pixels at 96 dpi become 600 at 600 dpi.
      end = MulDiv(cell->DocumentHeight, sad.ppiyDevice, std::max(1, sad.ppiyScreen));
    } else {
      // The footnotes found by the row's earlier cells stay counted although their trial pages
      // are undone, and the note separator is counted once for the row.
      TRVFootnoteRefList* none = nullptr;
      TRVFootnoteRefList* counted = C.RowHasNotes ? &C.Counted : nullptr;
      int released = 0;
      // The beginning of a cell is measured from a clean state. A continuation must keep the pages
      // it already has, as its next page starts where they end.
      if (v == 1) copy->ResetPages(none, released, false);
      copy->FormatNextPage(A - (countNotes ? C.RowNotesHeight : 0), counted, countNotes);
      if (countNotes && copy->LastFootnotesHeight > 0) {
        C.RowNotesHeight += copy->LastFootnotesHeight;
        C.RowHasNotes = true;
      }
      if (v == 1) {
        // When the text does not fit, 100 is added to push the slot past the lower limit. The slot
        // start plus A plus RO is exactly Y, so the loop in SplitAt sees Y + 100 and stops at this
        // row.
        end = copy->Finished() ? copy->EndAt : A + 100;
        copy->ResetPages(none, released, false);
        return std::max(B, end) + C.RO;
      }
      // A continued cell that is still not done takes the room exactly up to Y and reports the row
      // as unfinished. Its trial page is then removed with the one-step undo.
      end = copy->Finished() ? copy->EndAt : A;
      if (!copy->Finished()) RowUnfinished = true;
      copy->UnformatLastPage(none, released, false);
    }
    return std::max(B, end) + C.RO;
  }
  // Text with reversed line order is not split, so its full height counts. For the other unsplit
  // cells only the best height does.
  if (copy && IsReversed(cell)) B = std::max(B, copy->DocumentHeight);
  return B + C.RO;
}

// Gives one page with practically no height limit to copies that have none, so that each holds its
// whole text. Copies that already have pages are left alone, which keeps the pages of cells split
// earlier.
void TRVTablePrintInfo::FormatFirstPagesOfRows(int FromRow, int ToRow) {
  for (int r = std::max(FromRow, 0); r <= ToRow && r < FTable->RowCount(); ++r)
    for (int c = 0; c < FTable->ColCount(); ++c)
      if (TCellPtblRVData* copy = GetCellCopy(r, c); copy && !copy->Pages) {
        TRVFootnoteRefList* none = nullptr;
        copy->FormatNextPage(UnlimitedHeight, none, false);
      }
}

// Builds the next part of the table in a room of height Y. Returns true when another part must
// follow and false when the table has ended. MaxHeight is lowered by the room given to footnotes.
// Rows are first measured with trial pages, then the real pages of the cut row are made, then
// notes are listed.
bool TRVTablePrintInfo::SplitAt(int Y, const TRVScreenAndDevice& /*Sad*/, bool FirstOnPage, TList*& FootnoteList,
                                int& MaxHeight, bool FootnotesChangeHeight, bool IgnorePageBreaks) {
  // The caller's own pointer is used under its real list type, so a list created or deleted by the
  // footnote methods is seen by the caller. The object behind FootnoteList must therefore be a
  // TRVFootnoteRefList.
  auto*& notes = reinterpret_cast<TRVFootnoteRefList*&>(FootnoteList);
  const int rows = FTable->RowCount(), cols = FTable->ColCount();
  int BW, BVS, CBW, CVP, CVS;
  Lengths(BW, BVS, CBW, CVP, CVS);
  TSplitCall C;
  C.RO = 2 * (CVP + CBW) + CVS;
  C.FirstOnPage = FirstOnPage;
  C.FootnotesChangeHeight = FootnotesChangeHeight;
  const int real = RealPartCount();
  C.Prev = real > 0 ? GetPart(real - 1) : nullptr;
  // 1. The first row of the part.
  int r = FHeadingRowCount;
  // A part closes its row list with the last row it printed. With a list ending in 5, the next
  // part begins at row 6 if that row was finished, or at row 5 again if it was cut.
  if (C.Prev) r = C.Prev->FRowIndices.Get(C.Prev->FRowIndices.Count() - 1) + (C.Prev->FRowFinished ? 1 : 0);
  // Removes the empty place at the end, which is what tells RealPartCount and later callers that
  // no part is outstanding.
  auto finish = [&]() {
    if (!PartsList.empty() && !PartsList.back()) PartsList.pop_back();
    FTable->AfterPagination();
    return false;
  };
  if (r >= rows) return finish();
  // 2. The top of the first slot.
  const bool first = C.Prev == nullptr;
  const int I = first && FTable->GetPrintOptions().Contains(rvtoContinue) ? 0 : FHeadingRowCount;
  // Row starts lie inside the upper cell border, so CBW is taken off to begin the first slot at
  // the border. Print adds it back.
  const int top0 = Fmt->RowStarts.Get(I) - CBW;
  // 3. Heading rows' footnotes go to the first part's page.
  if (first && FHeadingRowCount > 0) {
    int h = 0;
    // h starts at 0 and becomes negative by the height of the notes, so adding it shrinks both the
    // page room and the limit for rows.
    AddHeadingFootnotes(notes, h, FootnotesChangeHeight);
    MaxHeight += h;
    Y += h;
  }
  // 4. The new part.
  Y -= BW + BVS - CVS;
  C.Y = Y;
  // The difference between this value and C.Y at the end is the room that notes of body rows took
  // during the call.
  const int y4 = Y;
  auto owned = std::make_unique<TRVTablePrintPart>(this, Fmt.get());
  TRVTablePrintPart* part = owned.get();
  C.Part = part;
  part->FHeadingHeight = Fmt->RowStarts.Get(I) - Fmt->RowStarts.Get(0);
  // The cut under the previous part becomes the cut above this one. It is moved, so from here on
  // the previous part no longer holds it.
  if (C.Prev && C.Prev->FTableBottomCutLine) part->FTableTopCutLine = std::move(C.Prev->FTableBottomCutLine);
  if (!PartsList.empty() && !PartsList.back())
    PartsList.back() = std::move(owned);
  else
    PartsList.push_back(std::move(owned));
  PartsList.push_back(nullptr);

  TRVTableRows* grid = FTable->GetRows();
  // Goes back to an empty part that starts at row r. Used once before the loop and again whenever
  // notes reduce the room, since the rows measured so far were tried against a limit that no
  // longer holds.
  auto restart = [&]() {
    part->FRowStarts.Clear();
    part->FRowIndices.Clear();
    part->FRowStarts.Add(top0);
    part->FRowIndices.Add(r);
    part->FRowFinished = true;
  };
  // New slots begin at 0. They are filled through max, so the tallest cell that ends at a slot
  // decides its start.
  auto ensureSlot = [&](int Slot) {
    while (part->FRowStarts.Count() <= Slot) part->FRowStarts.Add(0);
  };
  // Without a cut each cell starts on this part, hence page 1.
  auto topCut = [&](int c) { return part->FTableTopCutLine ? part->FTableTopCutLine->Get(c) : 1; };

  // 5. Rows as long as they fit.
  restart();
  int slot = 0, row = r;
  bool ranPast = false;
  for (;;) {
    if (row >= rows) {
      ranPast = true;
      break;
    }
    part->FRowIndices.Put(slot, row);
    ensureSlot(slot + 1);
    // A row whose cells all end further down adds no height of its own, but its lower edge must
    // not lie above its upper one. A merged cell from an earlier row may already have set a larger
    // value, which is kept.
    part->FRowStarts.Put(slot + 1, std::max(part->FRowStarts.Get(slot + 1), part->FRowStarts.Get(slot)));
    int largest = part->FRowStarts.Get(slot + 1);
    C.RowNotesHeight = 0;
    C.RowHasNotes = notes != nullptr;
    bool rowUnfinished = false;
    int rowNotes = 0;
    bool pageNotes = notes != nullptr;
    for (int c = 0; c < cols; ++c) {
      int cr = row, cc = c, v = 1;
      TRVTableCellData* cell = nullptr;
      // Only the first slot can hold continued cells. Their main cell may lie in a row above the
      // part, so it is looked up in the grid and handled once, at its own column.
      if (slot == 0 && part->FTableTopCutLine) {
        v = topCut(c);
        if (v <= 0) continue;
        cell = grid->GetMainCell(row, c, cr, cc);
        if (cc != c) continue;
      } else {
        cell = FTable->GetCells(row, c);
        if (!cell) continue;
      }
      const int h = CellHeightOnPage(C, cr, cc, v, slot, slot == 0, rowUnfinished);
      // A cell pushes down the slot where its last row ends. If it starts at row 3, spans 4 rows
      // and the part begins at row 5, then 4 - 2 = 2 rows remain and the third slot start is
      // moved.
      const int ends = slot + std::max(1, cell->GetRowSpan() - (row - cr));
      ensureSlot(ends);
      part->FRowStarts.Put(ends, std::max(part->FRowStarts.Get(ends), part->FRowStarts.Get(slot) + h));
      largest = std::max(largest, part->FRowStarts.Get(ends));
      if (FootnotesChangeHeight && row > C.LastRedoneRow)
        if (TCellPtblRVData* copy = GetCellCopy(cr, cc)) {
          int fh = 0;
          copy->DecHeightByFootnotes(fh, pageNotes, v > 1 ? v : 0);
          rowNotes -= fh;
        }
    }
    if (rowUnfinished) part->FRowFinished = false;
    if (rowNotes > 0 && row > C.LastRedoneRow) {
      // The row's footnotes take room on this page: lay the part out again in what is left.
      C.Y -= rowNotes;
      // Remembering the row lets its notes start the layout over only once. Without this the same
      // row would lower Y again on each pass and the loop would not end.
      C.LastRedoneRow = row;
      restart();
      slot = 0;
      row = r;
      continue;
    }
    const bool lastRow = row == rows - 1;
    // An unfinished last row must be handled as a cut row. Going on would treat the table as ended
    // and lose the rest of that row.
    if (lastRow && !part->FRowFinished) break;
    // The row before a forced break becomes the stopping row. The steps after the loop then lay it
    // out for real and close the part below it.
    if (row + 1 < rows && grid->GetRow(row + 1)->FPageBreakBefore && !IgnorePageBreaks) break;
    // A row that reaches the limit, or comes within one pixel of it, stops the loop even if it is
    // complete.
    if (part->FRowStarts.Get(slot + 1) >= C.Y - 1) break;
    // A merged cell can reach past the limit although its first row does not. The first slot is
    // let through, so that the rows below the part's first row can still be tried.
    if (slot != 0 && largest >= C.Y - 1) break;
    ++slot;
    ++row;
    if (row >= rows) {
      ranPast = true;
      // The last row is entered a second time so that the list has one entry more than there are
      // rows. The start at that entry is the bottom of the table.
      part->FRowIndices.Add(rows - 1);
      break;
    }
    if (part->FRowIndices.Count() <= slot) part->FRowIndices.Add(row);
  }
  // Lists the notes of the pages printed on this part. The height goes to a dummy, because the
  // room for notes was already taken from C.Y while the rows were measured.
  auto settleNotes = [&](int FromSlot, int ToSlot) {
    for (int k = FromSlot; k <= ToSlot && k < part->FRowIndices.Count(); ++k) {
      const int rr = part->FRowIndices.Get(k);
      for (int c = 0; c < cols; ++c) {
        TCellPtblRVData* copy = nullptr;
        int page = 1;
        if (k == 0 && part->FTableTopCutLine) {
          page = topCut(c);
          if (page <= 0) continue;
          int mr, mc;
          if (!grid->GetMainCell(rr, c, mr, mc) || mc != c) continue;
          copy = GetCellCopy(mr, mc);
        } else {
          copy = GetCellCopy(rr, c);
        }
        if (copy) {
          int h = 0;
          // The page is limited to those the copy has made, and a copy without pages is read as a
          // whole.
          copy->AddFootnotes(notes, h, false, copy->Pages ? std::min(page, copy->CurPageNo) : 0);
        }
      }
    }
  };

  if (ranPast) {
    // 6-7. The table ends on this page.
    // The last entry repeats the last row; its start is the bottom of the rows.
    while (part->FRowStarts.Count() > part->FRowIndices.Count()) part->FRowStarts.Delete(part->FRowStarts.Count() - 1);
    part->Height = part->FRowStarts.Get(part->FRowStarts.Count() - 1) + (BW + BVS - CVS);
    FormatFirstPagesOfRows(r, rows - 1);
    settleNotes(0, part->FRowIndices.Count() - 1);
    // The page loses the room that body rows gave to notes. Heading notes were charged at the
    // start of the call.
    if (FootnotesChangeHeight) MaxHeight -= y4 - C.Y;
    PartsList.pop_back();
    FTable->AfterPagination();
    return false;
  }

  // The row that stopped the loop is the last entry: its start is the bottom of the complete rows.
  int s = part->FRowIndices.Get(slot);
  part->FRowIndices.SetCount(slot + 1);
  part->FRowStarts.SetCount(slot + 1);
  const int lastStart = part->FRowStarts.Get(slot);
  // 8. Whether the stopping row prints partly here.
  bool fits = true;
  // The content height left for the stopping row, measured from the bottom of the complete rows.
  const int left = C.Y - lastStart - C.RO;
  TRVStyle* st = FTable->GetRVStyle();
  // A stopping row that is also the first row of the part is not tested and must start here. If it
  // were sent on, the part would be empty and the table would make no progress.
  if (slot > 0) {
    for (int c = 0; c < cols && fits; ++c) {
      TRVTableCellData* cell = FTable->GetCells(s, c);
      if (!cell) continue;
      if (st->GetAsDevicePixelsY(cell->GetBestHeight(), &sad) + C.RO - 1 > left) fits = false;
      TCellPtblRVData* copy = GetCellCopy(s, c);
      if (fits && copy && CellCanSplit(FTable, cell)) {
        // Each cell is tried with its own copy of the room and of the note flag, as the cells lie
        // beside each other.
        int h = left;
        bool hn = notes != nullptr;
        if (!copy->CanPlaceFirstPageHere(h, false, sad, hn, FootnotesChangeHeight)) fits = false;
      }
    }
  }
  if (!fits) {
    // The stopping row goes to the next page and the part ends on a row boundary, after the row
    // before it.
    --s;
    part->FRowFinished = true;
    // Cells continued from the part before end on this part: their last page is laid out in the
    // room their trial page had, so that the copy is finished and that page's footnotes are found.
    for (int c = 0; part->FTableTopCutLine && c < cols; ++c) {
      const int v = topCut(c);
      int mr, mc;
      if (v <= 1 || !grid->GetMainCell(r, c, mr, mc) || mc != c) continue;
      TCellPtblRVData* copy = GetCellCopy(mr, mc);
      // Skips copies that already have page v or have no text left, so a page is not added twice.
      if (!copy || !copy->Pages || copy->CurPageNo >= v || copy->Finished()) continue;
      TRVFootnoteRefList* none = nullptr;
      copy->FormatNextPage(C.Y - part->FRowStarts.Get(0) - C.RO, none, false);
    }
  }
  // 9. The cut below the part.
  auto bottom = std::make_unique<TRVIntegerList>(cols, 0);
  bool finished = true;
  int rowEnd = lastStart;
  if (fits) {
    for (int c = cols - 1; c >= 0; --c) {
      int mr, mc;
      TRVTableCellData* cell = grid->GetMainCell(s, c, mr, mc);
      if (!cell || mc != c) continue;
      // The slot where the cell begins on this part. A cell that began above the part is measured
      // from slot 0.
      const int startSlot = std::max(0, slot - (s - mr));
      // A cell reaching the part's first row (from it or from above) goes on with the page the
      // top cut gives it, however many rows down the part stops.
      const bool cut = part->FTableTopCutLine && mr <= r;
      const int v = cut ? topCut(c) : 1;
      // With a cut, 0 says the cell already ended. Without one, a cell that begins above row r was
      // completed on an earlier part.
      if (cut ? v == 0 : mr < r) continue;
      bottom->Put(c, 1);
      TCellPtblRVData* copy = GetCellCopy(mr, mc);
      const int cellStart = part->FRowStarts.Get(std::min(startSlot, part->FRowStarts.Count() - 1));
      const int room = C.Y - cellStart - C.RO;
      const bool canSplit = CellCanSplit(FTable, cell) && !IsReversed(cell);
      if (!copy) {
        bottom->Put(c, 0);
        continue;
      }
      // A cell that cannot be split gets a single page with its whole text and nothing is carried
      // over to the next part.
      if (!canSplit) {
        if (!copy->Pages) {
          TRVFootnoteRefList* none = nullptr;
          copy->FormatNextPage(UnlimitedHeight, none, false);
        }
        rowEnd = std::max(rowEnd, cellStart + st->GetAsDevicePixelsY(cell->GetBestHeight(), &sad) + C.RO);
        bottom->Put(c, 0);
        continue;
      }
      TRVFootnoteRefList* none = nullptr;
      // A cell that begins on this part is laid out from its start. With v above 1 the existing
      // pages are kept and the new one follows them.
      if (v <= 1 || !copy->Pages) {
        int released = 0;
        copy->ResetPages(none, released, false);
      }
      copy->FormatNextPage(room, none, false);
      if (copy->Finished()) {
        rowEnd = std::max(
            rowEnd, cellStart + std::max(copy->EndAt, st->GetAsDevicePixelsY(cell->GetBestHeight(), &sad)) + C.RO);
        bottom->Put(c, 0);
      } else {
        // After page 2 of a cell was placed here the entry is 3, and the next part reads it
        // through topCut.
        bottom->Put(c, copy->CurPageNo + 1);
        finished = false;
      }
    }
  }
  // 10. Copies of the part's rows that have no page yet get their first page.
  FormatFirstPagesOfRows(r, s);
  // 11. The stopping row's slot.
  if (fits) {
    // A cut row fills the page down to the limit. A row whose cells all ended is closed at the
    // lowest of them.
    part->FRowStarts.Add(finished ? rowEnd : C.Y);
    part->FRowIndices.Add(s);
  } else {
    part->FRowStarts.Add(lastStart);
    // The stopping row gives its entry to the row before it. Rows 3, 4 and 5 with 5 moved on
    // become 3, 4, 4, 4, and the last two slots share one start. Print and the note list skip the
    // repeats, and the next part begins at row 5.
    part->FRowIndices.Put(part->FRowIndices.Count() - 1, std::max(s, r));
    part->FRowIndices.Add(std::max(s, r));
  }
  part->FRowFinished = !fits || finished;
  settleNotes(0, part->FRowIndices.Count() - 2);
  if (FootnotesChangeHeight) MaxHeight -= y4 - C.Y;
  part->Height = part->FRowStarts.Get(part->FRowStarts.Count() - 1) + (BW + BVS - CVS);
  // 12. The cut survives only inside a row.
  if (part->FRowFinished) {
    // The stopping row was the last of the table and is complete, so no part follows.
    if (s >= rows - 1) {
      PartsList.pop_back();
      FTable->AfterPagination();
      return false;
    }
  } else {
    // Kept only for a cut row. On a row boundary it is dropped, so the next part starts its cells
    // with page 1.
    part->FTableBottomCutLine = std::move(bottom);
    part->Height = C.Y + (BW + BVS - CVS);
  }
  return true;
}

// ---- footnotes of the whole table ---------------------------------------------------------------------

void TRVTablePrintInfo::AddAllFootnotes(TRVFootnoteRefList*& FootnoteRVDataList, int& AHeight,
                                        bool FootnotesChangeHeight) {
  for (int k = 0; Fmt->Rows && k < Fmt->Rows->Count(); ++k)
    if (auto* copy = static_cast<TCellPtblRVData*>(Fmt->Rows->Get(k)))
      copy->AddFootnotes(FootnoteRVDataList, AHeight, FootnotesChangeHeight, 0);
}

// Stops at the first copy that makes the height negative. The caller then knows that the table
// with its notes does not fit, but the height is not the full sum.
void TRVTablePrintInfo::DecHeightByFootnotes(int& AHeight, bool& ThisPageHasFootnotes) {
  for (int k = 0; Fmt->Rows && k < Fmt->Rows->Count(); ++k)
    if (auto* copy = static_cast<TCellPtblRVData*>(Fmt->Rows->Get(k)))
      if (!copy->DecHeightByFootnotes(AHeight, ThisPageHasFootnotes, 0)) return;
}

void TRVTablePrintInfo::RemoveAllFootnotes(TRVFootnoteRefList*& FootnoteRVDataList, int& AHeight,
                                           bool FootnotesChangeHeight) {
  for (int k = 0; Fmt->Rows && k < Fmt->Rows->Count(); ++k)
    if (auto* copy = static_cast<TCellPtblRVData*>(Fmt->Rows->Get(k)))
      copy->RemoveFootnotes(FootnoteRVDataList, AHeight, FootnotesChangeHeight, 0);
}

// Notes are released first, against the caller's list and height. The copies are then reset with
// an empty list so that no height is given back a second time.
void TRVTablePrintInfo::ResetPages(TRVFootnoteRefList*& FootnoteRVDataList, int& ReleasedHeightAfterFootnotes,
                                   bool FootnotesChangeHeight) {
  RemoveAllFootnotes(FootnoteRVDataList, ReleasedHeightAfterFootnotes, FootnotesChangeHeight);
  for (int k = 0; Fmt->Rows && k < Fmt->Rows->Count(); ++k)
    if (auto* copy = static_cast<TCellPtblRVData*>(Fmt->Rows->Get(k))) {
      TRVFootnoteRefList* none = nullptr;
      int released = 0;
      copy->ResetPages(none, released, false);
    }
  TRVMultiDrawItemInfo::ResetPages(FootnoteRVDataList, ReleasedHeightAfterFootnotes, FootnotesChangeHeight);
}

// Drops the newest part. Cells continued at its top lose one page, and copies of the rows below
// its first row lose all of theirs. With no part made, only the notes of the table are taken off.
void TRVTablePrintInfo::UnformatLastPage(TRVFootnoteRefList*& FootnoteRVDataList, int& ReleasedHeight,
                                         bool FootnotesChangeHeight) {
  const int real = RealPartCount();
  if (real == 0) {
    RemoveAllFootnotes(FootnoteRVDataList, ReleasedHeight, FootnotesChangeHeight);
    return;
  }
  TRVTablePrintPart* last = GetPart(real - 1);
  const int firstRow = last->FRowIndices.Count() > 0 ? last->FRowIndices.Get(0) : FTable->RowCount();
  for (int c = 0; c < FTable->ColCount(); ++c) {
    if (!last->FTableTopCutLine || last->FTableTopCutLine->Get(c) <= 0) continue;
    int mr, mc;
    if (!FTable->GetRows()->GetMainCell(firstRow, c, mr, mc)) continue;
    if (TCellPtblRVData* copy = GetCellCopy(mr, mc))
      copy->UnformatLastPage(FootnoteRVDataList, ReleasedHeight, FootnotesChangeHeight);
  }
  for (int rr = firstRow + 1; rr < FTable->RowCount(); ++rr)
    for (int c = 0; c < FTable->ColCount(); ++c)
      if (TCellPtblRVData* copy = GetCellCopy(rr, c))
        copy->ResetPages(FootnoteRVDataList, ReleasedHeight, FootnotesChangeHeight);
  // Index real - 1 is the last real part. An empty place after it stays, so splitting remains
  // open.
  PartsList.erase(PartsList.begin() + (real - 1));
}

// ---- locations of cell copies ---------------------------------------------------------------------------

TCustomMultiPagePtblRVData* TRVTablePrintInfo::GetPrintableRVDataFor(int Location) {
  // A location numbers the cells row by row. With 3 columns, location 7 is row 2, column 1.
  const int cols = FTable->ColCount();
  if (cols <= 0 || Location < 0) return nullptr;
  return GetCellCopy(Location / cols, Location % cols);
}

// The page differs from 1 only in the first row of a part that has a cut above it. The value can
// be 0 there, which means the cell shows no text on the part.
int TRVTablePrintInfo::GetLocalPageNoFor(int Location, int Part) {
  const int cols = FTable->ColCount();
  TRVTablePrintPart* p = Part >= 0 ? GetPart(Part) : nullptr;
  if (!p || cols <= 0 || !p->FTableTopCutLine || p->FRowIndices.Count() == 0) return 1;
  if (Location / cols != p->FRowIndices.Get(0)) return 1;
  return p->FTableTopCutLine->Get(Location % cols);
}

// Finds the copy that holds the item, then the part that prints the page of the copy where the
// item stands. PartNo is -1 for a table printed in one piece. Returns false when no copy contains
// the item.
bool TRVTablePrintInfo::GetPartNo(TCustomRVData* RVData, int AItemNo, int OffsInItem, int& PartNo, int& LocalPageNo,
                                  int& LocalPageCount, TCustomMultiPagePtblRVData*& PtRVData) {
  const int rows = FTable->RowCount(), cols = FTable->ColCount();
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col) {
      TCellPtblRVData* copy = GetCellCopy(row, col);
      if (!copy) continue;
      int p = 1;
      if (!copy->GetPageNo(RVData, AItemNo, OffsInItem, copy, p, LocalPageNo, LocalPageCount, PtRVData)) continue;
      const int real = RealPartCount();
      if (real == 0) {
        PartNo = -1;
        return true;
      }
      // Heading rows appear on many parts, so the first part that shows them is given: 1 under
      // rvtoContinue, where part 0 has none, and otherwise 0. The page count is then the number of
      // parts.
      if (row < FHeadingRowCount) {
        PartNo = FTable->GetPrintOptions().Contains(rvtoContinue) ? 1 : 0;
        LocalPageCount = real;
        return true;
      }
      // The part that prints page p of the cell: the one whose first row continues the cell with
      // that page, or for page 1 the one that prints the cell's row in full.
      for (int k = 0; k < real; ++k) {
        TRVTablePrintPart* part = GetPart(k);
        if (part->FRowIndices.Count() == 0) continue;
        const int first = part->FRowIndices.Get(0);
        int mr = -1, mc = -1;
        const bool continues =
            part->FTableTopCutLine && FTable->GetRows()->GetMainCell(first, col, mr, mc) && mr == row && mc == col;
        if (continues && part->FTableTopCutLine->Get(col) == p) {
          PartNo = k;
          return true;
        }
        if (p != 1) continue;
        // The last row entry only closes the part and is not searched. A part whose top row
        // continues the cell is searched from slot 1, because its slot 0 shows a later page.
        for (int slot = continues ? 1 : 0; slot + 1 < part->FRowIndices.Count(); ++slot)
          if (part->FRowIndices.Get(slot) == row) {
            PartNo = k;
            return true;
          }
      }
      PartNo = real - 1;
      for (int k = 0; k < real; ++k) {
        TRVTablePrintPart* part = GetPart(k);
        const int first = part->FRowIndices.Count() > 0 ? part->FRowIndices.Get(0) : 0;
        if (first > row) {
          PartNo = std::max(0, k - 1);
          break;
        }
        if (first == row) {
          const int a = part->FTableTopCutLine ? part->FTableTopCutLine->Get(col) : 0;
          // Counts on from a part known to show page a. If part 2 starts with page 2 of the cell,
          // page 4 is taken to be on part 4.
          PartNo = a > 0 && p >= a ? k + p - a : std::max(0, k - 1);
          if (a <= 0 && k == 0) PartNo = 0;
          break;
        }
      }
      return true;
    }
  return false;
}

int TRVTablePrintInfo::GetSubDocLocationCount() { return FTable->RowCount() * FTable->ColCount(); }

// Inner is the text area, Outer adds the padding around it, and Origin is where the text starts
// after vertical alignment. Returns false for a covered position or a row that the part does not
// show.
bool TRVTablePrintInfo::GetSubDocCoords(int Location, int Part, TRect& InnerCoords, TRect& OuterCoords,
                                        TPoint& Origin) {
  const int cols = FTable->ColCount();
  if (cols <= 0 || Location < 0) return false;
  const int row = Location / cols, col = Location % cols;
  TRVTableCellData* cell = FTable->GetCells(row, col);
  TCellPtblRVData* copy = GetCellCopy(row, col);
  if (!cell || !copy) return false;
  TRVStyle* st = FTable->GetRVStyle();
  const int CVP = st->GetAsDevicePixelsY(FTable->GetCellVPadding(), &sad);
  const int CHP = st->GetAsDevicePixelsX(FTable->GetCellHPadding(), &sad);
  const int CBW = st->GetAsDevicePixelsY(FTable->GetCellBorderWidth(), &sad);
  InnerCoords = TRect(copy->Left, copy->Top, copy->Left + copy->Width, copy->Top + copy->Height);
  int height = copy->Height;
  TRVTablePrintPart* p = Part >= 0 ? GetPart(Part) : nullptr;
  // Body rows are placed by the slots of the part. Heading rows keep the place they have in the
  // whole layout, as it is the same wherever they are repeated.
  if (p && row >= FHeadingRowCount) {
    int slot = -1;
    for (int k = 0; k + 1 < p->FRowIndices.Count(); ++k)
      if (p->FRowIndices.Get(k) == row) {
        slot = k;
        break;
      }
    if (slot < 0) return false;
    const int top = p->FRowStarts.Get(slot) + CVP + CBW;
    // A merged cell may go on below the part, so its end is limited to the last slot start.
    const int endSlot = std::min(slot + cell->GetRowSpan(), p->FRowStarts.Count() - 1);
    height =
        std::max(0, std::min(copy->Height, p->FRowStarts.Get(endSlot) - p->FRowStarts.Get(slot) - 2 * (CVP + CBW)));
    InnerCoords = TRect(copy->Left, top, copy->Left + copy->Width, top + height);
  }
  const int offs = PrintedVAlignOffset(cell, copy, GetLocalPageNoFor(Location, Part), copy->Width, height);
  Origin = TPoint(InnerCoords.Left, InnerCoords.Top + offs);
  OuterCoords = TRect(InnerCoords.Left - CHP, InnerCoords.Top - CVP, InnerCoords.Right + CHP, InnerCoords.Bottom + CVP);
  return true;
}

// ---- the table's side -------------------------------------------------------------------------------------

bool TRVTableItemInfo::IsRowBoundaryFree(int Row) {
  // Tells whether a table can be divided below Row without cutting a merged cell. The walk goes
  // from right to left and jumps from each main cell to the column before it, so a wide cell is
  // tested once.
  if (Row >= RowCount() - 1) return true;
  for (int c = ColCount() - 1; c >= 0;) {
    int mr, mc;
    TRVTableCellData* cell = FRows->GetMainCell(Row, c, mr, mc);
    if (!cell) return true;
    if (mr + cell->GetRowSpan() - 1 > Row) return false;
    c = mc - 1;
  }
  return true;
}

// Headings can repeat only when no cell reaches from them into the body. With 2 heading rows and a
// cell that starts in row 1 and spans 2 rows, the boundary is crossed and the table is printed
// without repeated headings.
bool TRVTableItemInfo::CanUseHeadingRowCount() {
  const int h = std::min(GetHeadingRowCount(), RowCount());
  return h > 0 && IsRowBoundaryFree(h - 1);
}

int TRVTableItemInfo::GetRealHeadingRowCount() {
  return CanUseHeadingRowCount() ? std::min(GetHeadingRowCount(), RowCount()) : 0;
}

// A negative FromRow selects the rows that InitSplit searches, from the second body row on.
bool TRVTableItemInfo::HasPageBreakInRows(int FromRow) {
  if (FromRow < 0) FromRow = GetRealHeadingRowCount() + 1;
  for (int r = std::max(FromRow, 0); r < RowCount(); ++r)
    if (FRows->GetRow(r)->FPageBreakBefore) return true;
  return false;
}

// Moves down until no merged cell crosses the lower edge of the row. From row 2, a cell covering
// rows 2 to 4 leads to row 4, and another covering rows 4 and 5 leads to row 5.
int TRVTableItemInfo::GetSplitRowBelow(int Row) {
  int cur = Row;
  bool moved = true;
  while (moved && cur < RowCount() - 1) {
    moved = false;
    for (int c = ColCount() - 1; c >= 0;) {
      int mr, mc;
      TRVTableCellData* cell = FRows->GetMainCell(cur, c, mr, mc);
      if (!cell) break;
      const int last = mr + cell->GetRowSpan() - 1;
      if (last > cur) {
        cur = std::min(last, RowCount() - 1);
        // The new row may be crossed by cells in columns already passed, so the scan starts again
        // from the right. cur only grows, which ends the loop at the last row at the latest.
        moved = true;
        break;
      }
      c = mc - 1;
    }
  }
  return cur;
}

TObject* TRVTableItemInfo::GetSoftPageBreakDY(TObject* Data) {
  // The pointer carries a row number and not an object, and the result carries a height in the
  // same way. A row outside the table, such as -1, gives the table's bottom. The positions come
  // from the table's own layout, not from a printing one.
  const int row = static_cast<int>(reinterpret_cast<std::intptr_t>(Data));
  const int y = row >= 0 && row < Fmt->RowStarts.Count() ? Fmt->RowStarts.Get(row) : Fmt->FHeight;
  return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(y));
}

void TRVTableItemInfo::ClearSoftPageBreaks() {
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* cell = GetCells(r, c)) cell->ClearSoftPageBreaks();
}

// Creates the draw item with one copy for each real cell. Nothing is measured here:
// LayOutForPrinting must run before the item is split or printed, since it fills the row starts
// that both use.
std::unique_ptr<TRVDrawLineInfo> TRVTableItemInfo::CreatePrintingDrawItem(TCustomRVData* RVData,
                                                                          TParaInfo* /*ParaStyle*/,
                                                                          const TRVScreenAndDevice& sad) {
  auto info = std::make_unique<TRVTablePrintInfo>(this);
  info->sad = sad;
  info->FHeadingRowCount = GetRealHeadingRowCount();
  auto* parent = dynamic_cast<TCustomPrintableRVData*>(RVData);
  TCustomPrintableRV* viewer = PrintableViewerOf(RVData);
  info->Fmt->Rows = std::make_unique<TRVList>();
  TRVList* copies = info->Fmt->Rows.get();
  copies->SetCapacity(RowCount() * ColCount());
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c) {
      TRVTableCellData* cell = GetCells(r, c);
      if (!cell || !viewer || !parent) {
        // A null is stored for covered positions, and for all positions when the target is not
        // printable. Leaving them out would shift the index that GetCellCopy computes.
        copies->Add(nullptr);
        continue;
      }
      auto copy = std::make_unique<TCellPtblRVData>(viewer, parent, cell);
      copy->FColor = GetCellColor(r, c, false, false);
      // Print paints cell backgrounds through DrawTable before the text.
      copy->ParentDrawsBack = true;
      copy->Transparent = IsCellTransparent(r, c);
      copy->ComplexBackground = cell->HasExtraBackground() || cell->GetBackground() != nullptr;
      copies->Add(copy.release());
    }
  return info;
}

// Prints the rows of a part (or every row): the table's drawing routine paints the backgrounds,
// rules and borders of the printing layout, then each cell copy prints its page at its place.
void TRVTableItemInfo::Print(TCanvas* Canvas, int X, int Y, int /*x2*/, bool Printing, bool Preview, bool Correction,
                             const TRVScreenAndDevice& sad, TRVMultiDrawItemPart* Part, TRVColorMode ColorMode,
                             TCustomRVData* ARVData, TRVDrawLineInfo* dli, int PageNo, bool /*ForMetafile*/) {
  auto* info = dynamic_cast<TRVTablePrintInfo*>(dli);
  if (!info) return;
  auto* part = dynamic_cast<TRVTablePrintPart*>(Part);
  TRVTableItemFormattingInfo* fmt = info->Fmt.get();
  TRVTablePrintData data;
  data.CurrentPrintFmt = fmt;
  // Restores the table on each way out, including the early return below. The background methods
  // read both members, and FPrintData would otherwise point to a local that is gone.
  struct TGuard {
    TRVTableItemInfo* T;
    const TRVScreenAndDevice* Old;
    ~TGuard() {
      T->FPrintData = nullptr;
      T->cursad = Old;
    }
  } guard{this, cursad};
  FPrintData = &data;
  cursad = &info->sad;
  TRVStyle* st = GetRVStyle();
  const int rc = RowCount(), cc = ColCount();
  if (rc == 0 || cc == 0 || fmt->RowStarts.Count() != rc || fmt->ColStarts.Count() != cc) return;
  const int CBW = st->GetAsDevicePixelsY(GetCellBorderWidth(), &sad);
  const int CVP = st->GetAsDevicePixelsY(GetCellVPadding(), &sad);
  const int CVS = st->GetAsDevicePixelsY(GetCellVSpacing(), &sad);
  const int pad = DevX(GetCellHPadding());
  // The first part under rvtoContinue is taken to continue an earlier table, so it is printed
  // without the heading rows.
  const bool headings =
      info->FHeadingRowCount > 0 && !(part && info->GetPart(0) == part && GetPrintOptions().Contains(rvtoContinue));

  // The cells as printed: (row, column, top of the padding box, its height, page).
  TRVTablePrintedCells cells;
  cells.Height = part ? part->Height : fmt->FHeight;
  auto addCell = [&](int Row, int Col, int Top, int Height, int Page) {
    TRVTableCellData* cell = GetCells(Row, Col);
    TCellPtblRVData* copy = info->GetCellCopy(Row, Col);
    if (!cell) return;
    const int left = fmt->ColStarts.Get(Col);
    int width = 0;
    if (copy) {
      width = copy->GetWidth() + 2 * pad;
    } else {
      // Without a copy the width comes from the last column the cell covers, limited to the last
      // column of the table.
      const int lastCol = std::min(Col + cell->GetColSpan(), cc) - 1;
      width = fmt->ColStarts.Get(lastCol) + fmt->ColWidths.Get(lastCol) + 2 * pad - left;
    }
    cells.Cells.push_back({Row, Col, TRect(left, Top, left + width, Top + std::max(Height, 0)), Page});
  };
  auto addWholeRow = [&](int r) {
    cells.RowTops.push_back(fmt->RowStarts.Get(r));
    for (int c = 0; c < cc; ++c)
      if (TCellPtblRVData* copy = info->GetCellCopy(r, c))
        addCell(r, c, fmt->RowStarts.Get(r), copy->Height + 2 * CVP, 1);
  };
  if (!part) {
    for (int r = 0; r < rc; ++r) addWholeRow(r);
  } else {
    if (headings)
      for (int r = 0; r < info->FHeadingRowCount; ++r) addWholeRow(r);
    const int shift = headings ? 0 : -part->FHeadingHeight;
    for (int k = 0; k + 1 < part->FRowIndices.Count(); ++k) {
      // Entry k + 1 is needed for the lower edge of row k, which is why the last entry is not
      // printed as a row.
      const int row = part->FRowIndices.Get(k);
      // A part that stops on a row boundary repeats its last row at the bottom: a row is printed
      // once on a part.
      if (k > 0 && part->FRowIndices.Get(k - 1) == row) continue;
      // Row starts of a part begin at the cell border, while the box passed on begins inside it.
      const int top = shift + part->FRowStarts.Get(k) + CBW;
      cells.RowTops.push_back(top);
      for (int c = 0; c < cc; ++c) {
        int mr = row, mc = c, page = 1;
        if (k == 0 && part->FTableTopCutLine) {
          // A cell with page 0 is still added, so its background and borders are painted down to
          // its end. The text loop below leaves it out.
          page = part->FTableTopCutLine->Get(c);
          if (!GetRows()->GetMainCell(row, c, mr, mc) || mc != c) continue;
        } else if (!GetCells(row, c)) {
          continue;
        }
        TRVTableCellData* cell = GetCells(mr, mc);
        const int endSlot = std::min(k + cell->GetRowSpan() - (row - mr), part->FRowStarts.Count() - 1);
        // Takes the borders and the spacing off the slot and leaves content plus padding. With CVP
        // 3, CBW 1 and CVS 2, content of 40 makes a slot of 50 and a box of 50 - 2 - 2 = 46.
        addCell(mr, mc, top, part->FRowStarts.Get(endSlot) - part->FRowStarts.Get(k) - 2 * CBW - CVS, page);
      }
    }
  }

  // Backgrounds, rules and borders.
  TRVItemDrawStates states;
  states.Include(rvidsPrint);
  DrawTable(Canvas, X, Y, TRect(0, 0, 0, 0), states, fmt, ColorMode, ARVData, true, -1, -1, &cells);

  // The cells' pages.
  for (const TRVTablePrintedCells::TCell& p : cells.Cells) {
    TCellPtblRVData* copy = info->GetCellCopy(p.Row, p.Col);
    if (!copy || p.Page <= 0) continue;
    const int oldLeft = copy->Left, oldTop = copy->Top, oldHeight = copy->Height;
    // The copy is moved to its place on the paper for one drawing only. Its layout position must
    // come back, because later parts and GetSubDocCoords start from it. The cell marks are cleared
    // so that no background is drawn for a cell that is done.
    struct TRestore {
      TCellPtblRVData* C;
      int L, T, H;
      TRVTablePrintData* D;
      ~TRestore() {
        C->Left = L;
        C->Top = T;
        C->Height = H;
        D->CellRow = D->CellCol = -1;
      }
    } restore{copy, oldLeft, oldTop, oldHeight, &data};
    const int page = copy->Pages ? std::min(p.Page, copy->Pages->Count()) : 1;
    const int innerHeight = std::max(0, p.Rect.Height() - 2 * CVP);
    const int offs = PrintedVAlignOffset(GetCells(p.Row, p.Col), copy, page, p.Rect.Width() - 2 * pad, innerHeight);
    // Left is shifted from the layout position, while Top is taken from the printed box, as a row
    // can stand at a different height on each part. The alignment offset comes off the height so
    // that the lower edge stays in place.
    copy->Left = X + oldLeft;
    copy->Top = Y + p.Rect.Top + CVP + offs;
    copy->Height = std::max(0, innerHeight - offs);
    // Names the cell for DrawBackgroundForPrinting, which may be called while the text is drawn
    // and has no other way to know the cell.
    data.CellRow = p.Row;
    data.CellCol = p.Col;
    data.CellPage = p.Page;
    data.CellRect = TRect(X + p.Rect.Left, Y + p.Rect.Top, X + p.Rect.Right, Y + p.Rect.Bottom);
    // Heading rows repeat on every page: their page numbers and counts are measured for this one.
    if (p.Row < info->FHeadingRowCount) {
      int dispPageNo = PageNo, pageCount = 0;
      copy->GetPrintedPageNumbers(PageNo, dispPageNo, pageCount);
      copy->PostFormatPage(page, dispPageNo, pageCount);
    }
    copy->DrawPage(page, PageNo, Canvas, Printing, Preview, Correction);
  }
}

// Draws either the image together with the colour or the plain colour, not both. With
// rvtoWhiteBackground a set colour turns white, but no colour stays no colour, so nothing is
// filled.
void TRVTableItemInfo::PrintTableBackground(TCanvas* Canvas, const TRect& Rect, const TRect& FullRect,
                                            TRVColorMode ColorMode, TRVGraphicInterface* GraphicInterface) {
  if (!GraphicInterface || Rect.IsEmpty()) return;
  TColor c = GetColor(rvtcColor);
  if (c != clNone)
    c = GetPrintOptions().Contains(rvtoWhiteBackground) ? static_cast<TColor>(0xFFFFFF)
                                                        : ApplyBackColorMode(c, ColorMode);
  // Image output needs the device metrics in cursad, which Print sets for its duration.
  if (FBackground && !FBackground->Empty() && cursad) {
    FBackground->Print(Canvas, Rect, FullRect, *cursad, c, GetOpacity(), true, nullptr, nullptr, 1, GraphicInterface, 0,
                       ColorMode);
    return;
  }
  if (c != clNone && GetOpacity() > 0) GraphicInterface->FillRectAlpha(Canvas, Rect, c, GetOpacity());
}

// Follows the same steps as the table's background, with the cell's colour, image and opacity. The
// image is placed against Rect itself, while the table's image is placed against the full table
// area.
void TRVTableItemInfo::PrintCellBackground(TCanvas* Canvas, const TRect& Rect, int Row, int Col, TRVColorMode ColorMode,
                                           TRVGraphicInterface* GraphicInterface) {
  if (!GraphicInterface || Rect.IsEmpty() || Row < 0 || Col < 0 || Row >= RowCount() || Col >= ColCount()) return;
  TRVTableCellData* cell = GetCells(Row, Col);
  if (!cell) return;
  TColor c = GetCellColor(Row, Col, false, false);
  if (c != clNone)
    c = GetPrintOptions().Contains(rvtoWhiteBackground) ? static_cast<TColor>(0xFFFFFF)
                                                        : ApplyBackColorMode(c, ColorMode);
  TRVBackground* bg = cell->GetBackground();
  if (bg && !bg->Empty() && cursad) {
    bg->Print(Canvas, Rect, Rect, *cursad, c, cell->GetOpacity(), true, nullptr, nullptr, 2, GraphicInterface, 0,
              ColorMode);
    return;
  }
  if (c != clNone && cell->GetOpacity() > 0) GraphicInterface->FillRectAlpha(Canvas, Rect, c, cell->GetOpacity());
}

// What lies under a printed cell's text: the table's background (layer 1) and, from layer 2, the
// background of the cell FPrintData names.
void TRVTableItemInfo::DrawBackgroundForPrinting(TCanvas* Canvas, const TRect& Rect, const TRect& FullRect,
                                                 TRVColorMode ColorMode, int ItemBackgroundLayer,
                                                 TRVGraphicInterface* GraphicInterface, bool /*AllowBitmaps*/) {
  // Paints from the bottom up, so that a partly transparent cell shows the table's colour through
  // it. Outside the drawing of a cell CellRow is -1 and only the table's layer is painted.
  if (ItemBackgroundLayer == 0 || !GraphicInterface) return;
  PrintTableBackground(Canvas, Rect, FullRect, ColorMode, GraphicInterface);
  if (ItemBackgroundLayer == 1 || !FPrintData || FPrintData->CellRow < 0) return;
  PrintCellBackground(Canvas, Rect, FPrintData->CellRow, FPrintData->CellCol, ColorMode, GraphicInterface);
}

// ---- the printing layout -------------------------------------------------------------------------------

void TRVTablePrintInfo::LayOutForPrinting(int DocWidth, TCanvas* Canvas) {
  // Runs in a fixed order: column widths from the table's layout pass, cell text at those widths,
  // heights of single rows, growth for merged cells, and at last row starts and cell positions.
  // Each step uses the results of the one before, so a change in the order would place rows by
  // outdated heights.
  TRVTableItemInfo* t = FTable;
  const TRVScreenAndDevice* old = t->cursad;
  struct TRestore {
    TRVTableItemInfo* T;
    const TRVScreenAndDevice* Old;
    ~TRestore() { T->cursad = Old; }
  } restore{t, old};
  // The conversions and the layout pass below must work with the printer's metrics. The previous
  // pointer comes back through the guard when the method ends.
  t->cursad = &sad;
  TRVDocWidthChangeStates st;
  st.Include(rvdwcsPrinting);
  Fmt->FWidth = 0;
  t->LayoutPass(DocWidth, Fmt.get(), Canvas, st);
  const int rc = t->RowCount(), cc = t->ColCount();
  if (rc == 0 || cc == 0 || Fmt->ColWidths.Count() != cc) {
    Width = Fmt->FWidth;
    Height = Fmt->FHeight;
    return;
  }
  const int pad = t->DevX(t->GetCellHPadding()), padV = t->DevY(t->GetCellVPadding());
  const int hsp = t->DevX(t->GetCellHSpacing()), vsp = t->DevY(t->GetCellVSpacing());
  const int cbw = t->DevX(t->GetCellBorderWidth()), cbwV = t->DevY(t->GetCellBorderWidth());
  const int bwV = t->DevY(t->GetBorderWidth()), bvs = t->DevY(t->GetBorderVSpacing());
  std::vector<int> w(static_cast<size_t>(cc));
  for (int c = 0; c < cc; ++c) w[static_cast<size_t>(c)] = Fmt->ColWidths.Get(c);
  // The sum of spacing, padding and cell borders over all columns. With 3 columns, spacing 2,
  // padding 3 and border 1 it is 3 * 10 = 30.
  const int G = cc * (hsp + 2 * pad + 2 * cbw);
  // Each copy is formatted at its cell's width.
  for (int r = 0; r < rc; ++r)
    for (int c = 0; c < cc; ++c) {
      TRVTableCellData* cell = t->GetCells(r, c);
      TCellPtblRVData* copy = GetCellCopy(r, c);
      if (!cell || !copy) continue;
      // The padding lies outside the text area, so it is taken off the width of the columns that
      // the cell spans.
      const int width = rvtablecolumns::SpanSize(w, c, cell->GetColSpan(), 2 * pad, G) - 2 * pad;
      copy->SetPageRect(Fmt->ColStarts.Get(c) + pad, 0, std::max(width, 0), 1);
      copy->Format_(false, true, false, 0, copy->GetCanvas() ? copy->GetCanvas() : Canvas, false, false, false, false,
                    false);
    }
  // Rows as tall as their printed one-row cells (or their best heights).
  auto printed = [&](TRVTableCellData* cell, TCellPtblRVData* copy) {
    int need = t->DevY(cell->GetBestHeight());
    const bool ignore =
        cell->IsVerticalText() || (t->GetOptions().Contains(rvtoIgnoreContentHeight) && cell->GetBestHeight() > 0);
    if (!ignore && copy) need = std::max(need, copy->DocumentHeight);
    return need;
  };
  std::vector<int> h(static_cast<size_t>(rc), 0);
  for (int r = 0; r < rc; ++r) {
    int best = 0;
    for (int c = 0; c < cc; ++c)
      if (TRVTableCellData* cell = t->GetCells(r, c); cell && cell->GetRowSpan() <= 1)
        best = std::max(best, printed(cell, GetCellCopy(r, c)));
    // A row without a height of its own keeps the one from the layout pass, or 10 when that pass
    // gave no matching list of heights.
    h[static_cast<size_t>(r)] = best == 0 ? (Fmt->RowHeights.Count() == rc ? Fmt->RowHeights.Get(r) : 10) : best;
  }
  // Merged cells taller than their rows grow them as the screen layout does.
  rvtablecolumns::TGrid grid;
  grid.RowCount = rc;
  grid.ColCount = cc;
  for (int r = 0; r < rc; ++r)
    for (int c = 0; c < cc; ++c)
      if (TRVTableCellData* cell = t->GetCells(r, c)) {
        rvtablecolumns::TGridCell g;
        g.Row = r;
        g.Col = c;
        // Spans are cut at the table's edge. A cell in row 3 of 5 with a span of 4 counts as 2
        // rows.
        g.RowSpan = std::max(1, std::min(cell->GetRowSpan(), rc - r));
        g.ColSpan = std::max(1, std::min(cell->GetColSpan(), cc - c));
        grid.Cells.push_back(g);
      }
  grid.Build();
  rvtablecolumns::TTableLengths L;
  L.PadV = padV;
  L.PadV2 = 2 * padV;  // printed rows keep the padding rounded at the printer's resolution, twice
  L.VSp = vsp;
  L.CBWV = cbwV;
  // Changes h in place, so it must come before the total height and the row starts are computed
  // from it.
  rvtablecolumns::GrowMergedRows(grid, h, L, [&](int i) {
    const rvtablecolumns::TGridCell& g = grid.Cells[static_cast<size_t>(i)];
    return printed(t->GetCells(g.Row, g.Col), GetCellCopy(g.Row, g.Col));
  });
  const int GV = rc * (vsp + 2 * padV + 2 * cbwV);
  // Two rows of 20 and 30 with padding 3, border 2, border spacing 1, cell spacing 2 and cell
  // border 1 give 2 * (6 + 3) + 2 + 4 = 24 around the rows and a height of 74.
  int height = 2 * (rc * padV + bwV + bvs) + (rc - 1) * vsp + rc * 2 * cbwV;
  for (int x : h) height += x;
  // The first start lies below the table border, its spacing and the cell border, 4 in the same
  // example. SplitAt and Print rely on row starts being inside the cell border.
  const std::vector<int> starts = rvtablecolumns::SpreadStarts(h, bwV + bvs + cbwV, GV);
  Fmt->RowHeights.Clear();
  Fmt->RowStarts.Clear();
  for (int r = 0; r < rc; ++r) {
    Fmt->RowHeights.Add(h[static_cast<size_t>(r)]);
    Fmt->RowStarts.Add(starts[static_cast<size_t>(r)]);
  }
  Fmt->FHeight = height;
  for (int r = 0; r < rc; ++r)
    for (int c = 0; c < cc; ++c)
      if (TRVTableCellData* cell = t->GetCells(r, c); TCellPtblRVData* copy = GetCellCopy(r, c)) {
        // The text area begins below the padding. Print and GetSubDocCoords replace this position
        // when a part moves the row.
        copy->Top = starts[static_cast<size_t>(r)] + padV;
        copy->Height = rvtablecolumns::SpanSize(h, r, cell ? cell->GetRowSpan() : 1, 0, GV);
      }
  Width = Fmt->FWidth;
  Height = Fmt->FHeight;
}
