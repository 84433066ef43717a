/*
 * Builds, owns and takes apart the cell grid of a table item, and keeps the document's numbering
 * lists in step when cells go or move. The table owns its rows and the rows own their cells; a
 * position covered by a merged cell holds null, so code walking the grid tests for it, and
 * GetMainCell finds the covering cell. Sequences, markers and print fields inside cells are also
 * known to lists of the host document, so they have to leave those lists before their cells are
 * freed, as Reset and the table's destructor arrange. While a cell is edited, TRVEditedCellContent
 * can swap the editor's items into the cell for as long as that object lives. The remaining code
 * sets defaults, converts paddings and declares the published properties.
 */
#include "engine/tables/RVTable.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVSeqItem.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVError.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "engine/viewer/RVWordEnumThread.h"
#include "platform/ui/Cursors.h"

namespace rvtable_detail {

// The table chooses the cell class, so a grid with no table gets plain TRVTableCellData cells.
// TRVTableRows sets FTable before its constructor calls Reset, which lets this work for the very
// first cells too. The caller owns the result.
TRVTableCellData* NewCell(TRVTableRows* Rows, TRVTableRow* Row) {
  TRVTableCellDataClass CellClass = Rows && Rows->FTable ? Rows->FTable->GetCellDataClass() : nullptr;
  if (!CellClass) return new TRVTableCellData(Row);
  return CellClass(Row);
}

const TRVUnicodeString CRLF = u"\r\n";

// Whether Item may stand in a numbering list of its document: sequences and notes, and list
// markers, know their place in it (-1 out of every list); print fields are looked for.
bool MayBeListed(TCustomRVItemInfo* Item) {
  // Text items have a StyleNo of 0 or more and are turned away before any cast. A sequence or
  // marker whose cached index is -1 is in no list, so there is nothing to take out for it.
  if (!Item || Item->StyleNo >= 0) return false;
  if (auto* Seq = dynamic_cast<TRVSeqItemInfo*>(Item)) return Seq->FCachedIndexInList >= 0;
  if (auto* Marker = dynamic_cast<TRVMarkerItemInfo*>(Item)) return Marker->FCachedIndexInList >= 0;
  return Item->GetBoolValue(rvbpIsPrintField);
}

// Visits the listed items of Cell and of the tables nested in it, allocating nothing. A cell held
// by an undo record has had its items taken out of the lists already.
template <typename F>
void ForEachListedItem(TRVTableCellData* Cell, const F& Visit, int Depth) {
  // The depth limit bounds the recursion through tables nested in cells: a cell more than 200
  // levels below the starting depth is left out together with its content. The null test is needed
  // because callers pass covered positions of merged cells as they are.
  if (!Cell || Cell->ContainerUndoItem || Depth > 200) return;
  for (int i = 0; i < Cell->ItemCount(); ++i) {
    TCustomRVItemInfo* Item = Cell->GetItem(i);
    if (MayBeListed(Item)) Visit(Item);
    auto* Nested = Item && Item->StyleNo < 0 ? dynamic_cast<TRVTableItemInfo*>(Item) : nullptr;
    if (!Nested || !Nested->GetRows()) continue;
    for (int r = 0; r < Nested->GetRows()->Count(); ++r) {
      TRVTableRow* Row = Nested->GetRows()->GetRow(r);
      for (int c = 0; c < Row->Count(); ++c) ForEachListedItem(Row->GetCell(c), Visit, Depth + 1);
    }
  }
}

void CollectListedItems(TRVTableCellData* Cell, std::vector<TCustomRVItemInfo*>& Out, int Depth) {
  ForEachListedItem(
      Cell, [&Out](TCustomRVItemInfo* Item) { Out.push_back(Item); }, Depth);
}

}  // namespace rvtable_detail

// Takes the listed items of the given cells, and of tables nested in them, out of the lists of
// Host. The items are gathered before the first removal because MayBeListed reads the cached list
// indexes, which the removals may change. The cells must still be alive, so call this before
// freeing them. With no listed items or no Host it does nothing.
void RVTableForgetListedItems(TCustomRVData* Host, const std::vector<TRVTableCellData*>& Cells) {
  std::vector<TCustomRVItemInfo*> Listed;
  for (TRVTableCellData* Cell : Cells) rvtable_detail::CollectListedItems(Cell, Listed, 0);
  if (Listed.empty() || !Host) return;
  TCustomRVData* Root = Host->GetAbsoluteRootData();
  // When the whole document is being cleared, the remaining numbers no longer matter, so both the
  // marker renumbering and the sequence recount are skipped.
  const bool Clearing = Root && Root->State.Contains(rvstClearing);
  // Sequences leave one by one without a count each; the rest of the list is counted once.
  TRVSeqList* SeqList = Host->GetSeqList(false);
  int FirstSeq = -1;
  {
    // The inner block ends the life of this object, and with it the marker renumbering, before the
    // sequence counters are recalculated below.
    std::unique_ptr<TRVMarkerRenumbering> Renumbering;
    if (!Clearing) Renumbering = std::make_unique<TRVMarkerRenumbering>(Host);
    for (TCustomRVItemInfo* Item : Listed) {
      if (auto* Seq = dynamic_cast<TRVSeqItemInfo*>(Item); Seq && SeqList) {
        const int Index = Seq->GetIndexInList(SeqList);
        // Keeps the lowest index seen, read before the removal because afterwards the item has no
        // place. If items 4 and 6 go in that order, the second is found at 5, and the recount
        // starts from 4; entries before it are unaffected.
        if (Index >= 0 && (FirstSeq < 0 || Index < FirstSeq)) FirstSeq = Index;
        Host->DeleteSeqFromList(Item, true);
        // The list is asked for again after each removal, so the next pass and the recount below
        // work with what the document holds now, which may be null.
        SeqList = Host->GetSeqList(false);
        continue;
      }
      // Markers and print fields are not told apart here: each remaining item is offered to both
      // lists.
      Host->DeleteMarkerFromList(Item, Clearing);
      Host->DeletePrintFieldFromList(Item);
    }
  }
  // The start is held inside the shortened list. If the last of 5 sequences, index 4, was removed,
  // 4 remain and the recount starts at min(4, 3) = 3. An emptied list has nothing to count.
  if (!Clearing && SeqList && FirstSeq >= 0 && SeqList->Count() > 0)
    SeqList->RecalcCounters(std::min(FirstSeq, SeqList->Count() - 1), Host->GetRVStyle(), true);
}

namespace rvtable_detail {

// The places (document, item) of the listed items of Doc from From on and of the tables among them,
// in the order of the document.
void CollectListedPlaces(TCustomRVData* Doc, int From, std::vector<std::pair<TCustomRVData*, int>>& Out, int Depth) {
  // The same nesting limit as in ForEachListedItem. A negative From is treated as 0, and nested
  // cells are walked from their first item, since From refers only to the outermost document.
  if (!Doc || Depth > 200) return;
  for (int i = std::max(From, 0); i < Doc->ItemCount(); ++i) {
    TCustomRVItemInfo* Item = Doc->GetItem(i);
    if (MayBeListed(Item)) Out.emplace_back(Doc, i);
    auto* Nested = Item && Item->StyleNo < 0 ? dynamic_cast<TRVTableItemInfo*>(Item) : nullptr;
    if (!Nested || !Nested->GetRows()) continue;
    for (int r = 0; r < Nested->GetRows()->Count(); ++r) {
      TRVTableRow* Row = Nested->GetRows()->GetRow(r);
      for (int c = 0; c < Row->Count(); ++c) CollectListedPlaces(Row->GetCell(c), 0, Out, Depth + 1);
    }
  }
}

}  // namespace rvtable_detail

// Puts the listed items of Doc from item From onwards, including those in nested tables, back into
// the lists at the places their new positions call for. Use it after items have moved within the
// document. The places are pairs of document and item number; they stay valid through the loop
// because only list membership changes, not the items of the documents.
void RVTableRelistMovedItems(TCustomRVData* Doc, int From) {
  std::vector<std::pair<TCustomRVData*, int>> Places;
  rvtable_detail::CollectListedPlaces(Doc, From, Places, 0);
  if (Places.empty()) return;
  // Each item leaves its old place and goes in after the item listed before it in the document:
  // taken in the document's order, that one is either an item that stayed or one placed already.
  std::unique_ptr<TRVMarkerRenumbering> Renumbering;
  for (const auto& [D, i] : Places)
    if (D->GetItem(i)->StyleNo == ItemKindListMarker) {
      // Made only when at least one marker moved, and kept until the function returns, so that it
      // spans all the moves below.
      Renumbering = std::make_unique<TRVMarkerRenumbering>(Doc);
      break;
    }
  for (const auto& [D, i] : Places) {
    // The removal has to come first: the item is still listed at its old place, and adding it
    // again would otherwise meet that entry.
    D->DoOnDeleteSpecialItem(D->GetItem(i), /*Clearing=*/false);
    D->DoOnAddSpecialItem(i);
  }
}

// ---- the edited cell's content while the table is written -----------------------------------------

namespace rvtable_detail {

// The two lists trade their entries (the items keep their texts and places).
void TradeItemLists(TRVItemList* A, TRVItemList* B) {
  // Both lists are copied out before either is cleared, since each is refilled from the other's
  // former entries. Only pointers travel, so no item is created or copied. Running the trade twice
  // restores the first state, which is what the destructor of TRVEditedCellContent relies on.
  std::vector<void*> FromA, FromB;
  for (int i = 0; i < A->Count(); ++i) FromA.push_back(A->Get(i));
  for (int i = 0; i < B->Count(); ++i) FromB.push_back(B->Get(i));
  A->Clear();
  B->Clear();
  for (void* p : FromB) A->Add(p);
  for (void* p : FromA) B->Add(p);
}

}  // namespace rvtable_detail

// Puts the content held by the open editor into the edited cell, so that code reading the table
// finds the current items there. FTable is set only after the checks have passed; the destructor
// tests it and does nothing when no trade took place.
TRVEditedCellContent::TRVEditedCellContent(TRVTableItemInfo* Table) {
  if (!Table || !Table->FInplaceEditor) return;
  TRVTableCellData* Cell = Table->GetEditedCell();
  TCustomRVFormattedData* EditorData = Table->GetInplaceEditorRVData();
  if (!Cell || !EditorData || !Cell->GetItems() || !EditorData->GetItems()) return;
  // The live-spelling worker reads the documents: it waits while the lists trade places.
  if (TCustomRVData* Root = Cell->GetAbsoluteRootData())
    if (auto* Viewer = dynamic_cast<TCustomViroZere*>(Root->GetParentControl()))
      FSpelling = Viewer->GetRootWordEnumThread();
  // The worker must have stopped before the lists are touched, because it could otherwise be
  // reading an item list while it is cleared and refilled.
  if (FSpelling) FSpelling->Stop(false, true);
  FTable = Table;
  FEditor = Table->FInplaceEditor;
  FCell = Cell;
  FEditorData = EditorData;
  rvtable_detail::TradeItemLists(FCell->GetItems(), FEditorData->GetItems());
  // With this pointer null the table looks as if no cell were being edited, so code reading it
  // goes to the cell rather than to the editor. FEditor keeps the pointer for the way back.
  Table->FInplaceEditor = nullptr;
}

// Undoes the constructor: the items go back to the editor, the table gets its editor pointer
// again, and only then does the spelling worker continue. The table, cell and editor are held as
// plain pointers, so they must outlive this object.
TRVEditedCellContent::~TRVEditedCellContent() {
  if (!FTable) return;
  rvtable_detail::TradeItemLists(FCell->GetItems(), FEditorData->GetItems());
  FTable->FInplaceEditor = FEditor;
  if (FSpelling) FSpelling->ContinueCheck();
}

// ---- sub-document positions -------------------------------------------------------------------

std::unique_ptr<TRVStoreSubRVData> TRVTableStoreSubRVData::Duplicate() const {
  return std::make_unique<TRVTableStoreSubRVData>(Row, Col);
}

// Orders positions by row, then by column: (1, 5) against (2, 0) gives -1, and equal positions
// give 0. The cast is unchecked, so StoreSub must be a table position and not null.
int TRVTableStoreSubRVData::Compare(const TRVStoreSubRVData* StoreSub) const {
  const auto* Other = static_cast<const TRVTableStoreSubRVData*>(StoreSub);
  if (Row != Other->Row) return Row - Other->Row;
  return Col - Other->Col;
}

// ---- formatting info ------------------------------------------------------------------------------

TRVTableItemFormattingInfo::TRVTableItemFormattingInfo(bool CreateRows) {
  // Without CreateRows the Rows pointer stays null, which is how InitTable creates the table's own
  // info.
  if (CreateRows) Rows = std::make_unique<TRVList>();
}

TRVTableItemFormattingInfo::~TRVTableItemFormattingInfo() = default;

void TRVTableItemFormattingInfo::Clear() {
  ColWidths.Clear();
  RowHeights.Clear();
  ColStarts.Clear();
  RowStarts.Clear();
}

// Empties the same four lists as Clear by setting their counts to 0. Neither method touches Rows.
void TRVTableItemFormattingInfo::QuickClear() {
  ColWidths.SetCount(0);
  RowHeights.SetCount(0);
  ColStarts.SetCount(0);
  RowStarts.SetCount(0);
}

// ---- rows -----------------------------------------------------------------------------------------

TRVTableRow::TRVTableRow(int nCols, TRVTableRows* ARows, TCustomRVData* MainRVData)
    : TRVDataList(MainRVData), FRows(ARows) {
  SetCapacity(nCols);
  for (int i = 0; i < nCols; ++i) Add();
}

// The cells are freed while this is still a row: they ask it for their table on the way out.
TRVTableRow::~TRVTableRow() { Clear(); }

// The document is reached through the grid, so a row that has not been given to a grid reports
// none.
TCustomRVData* TRVTableRow::GetParentRVData() const { return FRows ? FRows->FMainRVData : nullptr; }

TRVTableCellData* TRVTableRow::Add() {
  // The smart pointer holds the cell until the list has accepted it, so a failed insertion frees
  // it. After release the row owns the cell, and the returned pointer is only for use.
  std::unique_ptr<TRVTableCellData> Cell(rvtable_detail::NewCell(FRows, this));
  TRVDataList::Add(Cell.get());
  return Cell.release();
}

TRVTableCellData* TRVTableRow::Insert(int Index) {
  std::unique_ptr<TRVTableCellData> Cell(rvtable_detail::NewCell(FRows, this));
  TRVDataList::Insert(Index, Cell.get());
  return Cell.release();
}

// Adds a position without a cell of its own, as needed where a merged cell covers it.
void TRVTableRow::InsertPointer(int Index) { TRVDataList::Insert(Index, nullptr); }

// Takes a cell made elsewhere, or null for a covered position. FList has to point to this row,
// because a cell finds its grid and table through it.
void TRVTableRow::InsertCell(int Index, TRVTableCellData* Cell) {
  TRVDataList::Insert(Index, Cell);
  if (Cell) Cell->FList = this;
}

void TRVTableRow::PutCell(int Index, TRVTableCellData* Cell) {
  Put(Index, Cell);
  if (Cell) Cell->FList = this;
}

// The largest best height among the cells that occupy this row alone. A cell spanning several rows
// is passed over, since its height is not a demand on this one row. The result is 0 when no cell
// asks for more.
TRVStyleLength TRVTableRow::GetBestHeight() const {
  TRVStyleLength Result = 0;
  for (int i = 0; i < Count(); ++i) {
    const TRVTableCellData* Cell = GetCell(i);
    if (Cell && Cell->FRowSpan <= 1 && Cell->GetBestHeight() > Result) Result = Cell->GetBestHeight();
  }
  return Result;
}

// Works like GetBestHeight, but on the laid-out heights. A row whose positions are all covered or
// belong to cells spanning several rows would come out as 0; it gets 10 instead so that it does
// not collapse.
int TRVTableRow::GetHeight(TRVStyle* RVStyle) const {
  int Result = 0;
  for (int i = 0; i < Count(); ++i) {
    TRVTableCellData* Cell = GetCell(i);
    if (!Cell || Cell->FRowSpan > 1) continue;
    const int h = Cell->GetCellHeight(RVStyle);
    if (h > Result) Result = h;
  }
  return Result == 0 ? 10 : Result;
}

// ---- the grid -------------------------------------------------------------------------------------

TRVTableRows::TRVTableRows(int nRows, int nCols, TCustomRVData* AMainRVData, TRVTableItemInfo* ATable)
    : FMainRVData(AMainRVData), FTable(ATable) {
  Reset(nRows, nCols);
}

TRVTableRows::~TRVTableRows() { Clear(); }

// Null positions are skipped, so a merged cell is gathered once, at its main position, however
// many positions it covers.
void TRVTableRows::ForgetAllListedItems() {
  std::vector<TRVTableCellData*> Cells;
  for (int r = 0; r < Count(); ++r) {
    TRVTableRow* Row = GetRow(r);
    for (int c = 0; c < Row->Count(); ++c)
      if (TRVTableCellData* Cell = Row->GetCell(c)) Cells.push_back(Cell);
  }
  RVTableForgetListedItems(FMainRVData, Cells);
}

// The variant for when memory has run out: it visits the items directly instead of gathering them
// into vectors, and does no renumbering. The table's destructor falls back on it.
void TRVTableRows::DropAllListedItems() {
  if (!FMainRVData) return;
  for (int r = 0; r < Count(); ++r) {
    TRVTableRow* Row = GetRow(r);
    for (int c = 0; c < Row->Count(); ++c)
      rvtable_detail::ForEachListedItem(
          Row->GetCell(c), [this](TCustomRVItemInfo* Item) { FMainRVData->DropListedItem(Item); }, 0);
  }
}

// Replaces the whole grid with fresh cells. The listed items leave their lists before Clear,
// because afterwards the lists would point at freed items. On the first call, from the
// constructor, the grid is empty and both steps find nothing.
void TRVTableRows::Reset(int nRows, int nCols) {
  ForgetAllListedItems();
  Clear();
  SetCapacity(nRows);
  for (int i = 0; i < nRows; ++i) Add(nCols);
}

TRVTableRow* TRVTableRows::Add(int nCols) {
  auto Row = std::make_unique<TRVTableRow>(nCols, this, FMainRVData);
  TRVList::Add(Row.get());
  return Row.release();
}

// Takes over a row made elsewhere. Row must not be null, and FRows has to be set because the row
// reaches its document and table through it.
void TRVTableRows::InsertRow(int Index, TRVTableRow* Row) {
  TRVList::Insert(Index, Row);
  Row->FRows = this;
}

// Only the first row is looked at for columns.
bool TRVTableRows::Empty() const { return Count() == 0 || GetRow(0)->Count() == 0; }

// Returns the cell that occupies a position and stores its place in MRow and MCol. ARow and ACol
// must be inside the grid. For a 2 by 2 cell at (1, 1) and the question (2, 2), row 2 is searched
// leftwards and yields the cell at (2, 0), which does not reach column 2; then row 1 yields (1,
// 1), where 2 - 1 < 2 holds both ways.
TRVTableCellData* TRVTableRows::GetMainCell(int ARow, int ACol, int& MRow, int& MCol) const {
  MRow = ARow;
  MCol = ACol;
  TRVTableCellData* Cell = GetRow(ARow)->GetCell(ACol);
  if (Cell) return Cell;
  // The main cell of a covered position is above it or to its left in the same rows.
  while (MRow >= 0) {
    TRVTableRow* Row = GetRow(MRow);
    while (MCol > 0 && !Row->GetCell(MCol)) --MCol;
    Cell = Row->GetCell(MCol);
    if (Cell && ACol - MCol < Cell->FColSpan && ARow - MRow < Cell->FRowSpan) return Cell;
    // Every row above is searched from the asked column again, not from where the row below
    // stopped; otherwise a covering cell further right would be missed.
    MCol = ACol;
    --MRow;
  }
  // Only a broken grid gets here.
  MRow = -1;
  MCol = -1;
  return nullptr;
}

// Cuts the spans to the grid in place and tells whether there is anything to merge. In a grid of 5
// rows, TopRow 3 with RowSpan 4 becomes RowSpan 2. The result is false when one position is left,
// when the top-left position is covered, or when its cell already spans the rectangle. One span
// above 1 with the other at 0 or below raises the error.
bool TRVTableRows::NormalizeMergeRect(int TopRow, int LeftCol, int& ColSpan, int& RowSpan) const {
  if (TopRow + RowSpan > Count()) RowSpan = Count() - TopRow;
  const int PosCount = GetRow(TopRow)->Count();
  if (LeftCol + ColSpan > PosCount) ColSpan = PosCount - LeftCol;
  if (RowSpan <= 1 && ColSpan <= 1) return false;
  if (RowSpan <= 0 || ColSpan <= 0) throw EViroZereError("Parameters for cell merging are not correct");
  const TRVTableCellData* Cell = GetRow(TopRow)->GetCell(LeftCol);
  return Cell && (Cell->FRowSpan < RowSpan || Cell->FColSpan < ColSpan);
}

// The spans are taken by value, so the cutting done by NormalizeMergeRect stays inside. A true
// result from it also guarantees that the top-left position has a cell, which is why TopLeft is
// used without a test.
bool TRVTableRows::CanMergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan, bool AllowMergeRC) const {
  if (!NormalizeMergeRect(TopRow, LeftCol, ColSpan, RowSpan)) return false;
  const TRVTableCellData* TopLeft = GetRow(TopRow)->GetCell(LeftCol);
  bool OtherFound = false;
  // The positions the top-left cell covers already lie in the rectangle: only the others are
  // looked at, so that growing a merged cell by a row costs that row, not the whole cell.
  const int OwnBottom = TopRow + TopLeft->FRowSpan, OwnRight = LeftCol + TopLeft->FColSpan;
  // Once the top-left cell is known to fit, the loops skip what it covers. For a 2 by 2 cell at
  // (0, 0) grown to 3 rows, OwnRight equals the right edge, so r starts at 2 and only that row is
  // visited. Grown to 3 columns instead, r starts at 0 and c at 2.
  if (OwnBottom > TopRow + RowSpan || OwnRight > LeftCol + ColSpan) return false;
  for (int r = OwnRight == LeftCol + ColSpan ? OwnBottom : TopRow; r < TopRow + RowSpan; ++r)
    for (int c = r < OwnBottom ? OwnRight : LeftCol; c < LeftCol + ColSpan; ++c) {
      int mr = r, mc = c;
      const TRVTableCellData* Cell = GetRow(r)->GetCell(c);
      if (!Cell) Cell = GetMainCell(r, c, mr, mc);
      if (!Cell) return false;
      // Each cell met must lie wholly inside the rectangle. A cell that starts above or left of
      // it, or sticks out below or to the right, would be cut in two by the merge.
      if (mr < TopRow || mc < LeftCol || mr + Cell->FRowSpan > TopRow + RowSpan ||
          mc + Cell->FColSpan > LeftCol + ColSpan)
        return false;
      if (Cell != TopLeft) OtherFound = true;
    }
  if (AllowMergeRC) return OtherFound;
  // Refuse merges that leave a column or a row without a cell of its own.
  if (ColSpan > 1)
    for (int c = LeftCol + 1; c < LeftCol + ColSpan; ++c) {
      // Column c needs a cell starting in it outside the merged rows. In a grid of 2 unmerged
      // rows, merging columns 0 and 1 of row 0 passes, since (1, 1) remains; merging them in both
      // rows fails. The leftmost column is not tested because the merged cell itself starts there.
      bool HasCell = false;
      for (int r = 0; r < Count() && !HasCell; ++r)
        if ((r < TopRow || r >= TopRow + RowSpan) && GetRow(r)->GetCell(c)) HasCell = true;
      if (!HasCell) return false;
    }
  if (RowSpan > 1)
    for (int r = TopRow + 1; r < TopRow + RowSpan; ++r) {
      // The same test for rows: each row below the first must keep a cell outside the merged
      // columns.
      bool HasCell = false;
      const TRVTableRow* Row = GetRow(r);
      for (int c = 0; c < Row->Count() && !HasCell; ++c)
        if ((c < LeftCol || c >= LeftCol + ColSpan) && Row->GetCell(c)) HasCell = true;
      if (!HasCell) return false;
    }
  return true;
}

// ---- the table item ---------------------------------------------------------------------------------

TRVTableItemInfo::TRVTableItemInfo(TCustomRVData* RVData) : TRVCustomTableItemInfo(RVData) { InitTable(1, 1, RVData); }

TRVTableItemInfo::TRVTableItemInfo(int nRows, int nCols, TCustomRVData* AMainRVData)
    : TRVCustomTableItemInfo(AMainRVData) {
  InitTable(nRows, nCols, AMainRVData);
}

std::unique_ptr<TRVTableItemInfo> TRVTableItemInfo::CreateEx(int nRows, int nCols, TCustomRVData* AMainRVData) {
  return std::make_unique<TRVTableItemInfo>(nRows, nCols, AMainRVData);
}

// Common part of both constructors. The starting values agree with the defaults declared in
// StaticClassInfo, so a default changed here has to be changed there as well.
void TRVTableItemInfo::InitTable(int nRows, int nCols, TCustomRVData* AMainRVData) {
  Fmt = GetFormattingInfoClass()(false);
  StyleNo = ItemKindTable;
  // The table passes itself because the grid creates its cells at once and asks the table for
  // their class. AMainRVData may be null; the methods that use the document test for that.
  FRows = std::make_unique<TRVTableRows>(nRows, nCols, AMainRVData, this);
  FBorderWidth = 0;
  FCellBorderWidth = 0;
  FBorderStyle = rvtbRaised;
  FCellBorderStyle = rvtbLowered;
  FOpacity = 100000;
  FCellHSpacing = FCellVSpacing = FBorderHSpacing = FBorderVSpacing = 2;
  FCellHPadding = FCellVPadding = 1;
  FHRuleWidth = FVRuleWidth = 0;
  for (int i = 0; i < RVTableColorPropertyCount; ++i)
    FColors[static_cast<std::size_t>(i)] = GetDefaultColorValue(static_cast<TRVTableColorProperty>(i));
  FIntegerProperties = {1, 1, 0};
  FSelStartCol = FSelStartRow = -1;
  FSelColOffs = FSelRowOffs = 0;
  FOptions = RVTableDefaultOptions;
  FPrintOptions = RVTableDefaultPrintOptions;
  // The pointers over the outer borders that select whole columns and rows.
  SetScreenCursor(crRVSelectCol, LoadCursorResource(u"RV_SELECTCOL_CURSOR"));
  SetScreenCursor(crRVSelectRow, LoadCursorResource(u"RV_SELECTROW_CURSOR"));
  FTextRowSeparator = FTextColSeparator = rvtable_detail::CRLF;
  FocusedCellRow = FocusedCellCol = ChosenCellRow = ChosenCellCol = -1;
  FVisibleBorders = std::make_unique<TRVBooleanRect>(true);
  FState.Include(rvtsJustCreated);
  FState.Include(rvtsModified);
}

// The order matters: the inplace editor is closed while the cell it edits still exists, the
// document drops any mouse capture held for this table, the listed items leave their lists, and
// the cells are freed last.
TRVTableItemInfo::~TRVTableItemInfo() {
  if (FRows && FRows->FMainRVData) {
    if (FInplaceEditor) CloseInplace(false);
    if (TCustomRVFormattedData* Doc = FRows->FMainRVData->AsFormattedData()) Doc->ReleaseMouseCapture(this);
  }
  // Whatever way the table goes (a document cleared, a row read and dropped), its cells' notes
  // and markers go with it. Should memory run out on the way (a read that ran out of it frees the
  // table), they still leave the lists, without the others being numbered again: nothing of that
  // allocates, and a destructor may not fail.
  if (FRows) {
    try {
      FRows->ForgetAllListedItems();
    } catch (const std::bad_alloc&) {
      FRows->DropAllListedItems();
    }
  }
  if (Fmt) Fmt->Clear();
  // Freed here rather than with the members, so that the cells go while the table is still whole.
  // The pointer is already null while the rows are being deleted, a state that GetRVStyle and
  // GetMyItemNo allow for.
  FRows.reset();
}

// Returns a function that makes cells, which NewCell calls with the row. The new cell belongs to
// the caller.
TRVTableCellDataClass TRVTableItemInfo::GetCellDataClass() const {
  return [](TRVTableRow* ARow) -> TRVTableCellData* { return new TRVTableCellData(ARow); };
}

TRVTableItemFormattingInfoClass TRVTableItemInfo::GetFormattingInfoClass() const {
  return [](bool CreateRows) { return std::make_unique<TRVTableItemFormattingInfo>(CreateRows); };
}

// Every cell keeps where it was last found. A kept place is trusted only when the grid still holds
// the cell there, so no grid change can make an answer wrong; when it does not, one pass over the
// grid renews the place of every cell, so walking all the cells of a large table costs one pass
// after each grid change, not one pass per cell.
bool TRVTableItemInfo::GetCellPosition(const TRVTableCellData* Cell, int& Row, int& Col) const {
  // Both indexes are checked before the grid is read, since rows or columns may have been removed
  // after the place was kept. The lambda reads the kept place afresh on each call, so its second
  // use below tests what the pass has just written.
  auto KeptPlaceHolds = [this, Cell] {
    return Cell->FCachedRow >= 0 && Cell->FCachedRow < RowCount() && Cell->FCachedCol >= 0 &&
           Cell->FCachedCol < FRows->GetRow(Cell->FCachedRow)->Count() &&
           GetCells(Cell->FCachedRow, Cell->FCachedCol) == Cell;
  };
  if (Cell && !KeptPlaceHolds()) {
    for (int r = 0; r < RowCount(); ++r) {
      const TRVTableRow* R = FRows->GetRow(r);
      for (int c = 0; c < R->Count(); ++c)
        if (TRVTableCellData* Listed = R->GetCell(c)) {
          Listed->FCachedRow = r;
          Listed->FCachedCol = c;
        }
    }
  }
  if (Cell && KeptPlaceHolds()) {
    Row = Cell->FCachedRow;
    Col = Cell->FCachedCol;
    return true;
  }
  // Reached for a null cell and for one that is not in this grid; callers get -1 for both
  // coordinates.
  Row = Col = -1;
  return false;
}

TRVStyle* TRVTableItemInfo::GetRVStyle() const {
  return FRows && FRows->FMainRVData ? FRows->FMainRVData->GetRVStyle() : nullptr;
}

// The kept number is used only if the document still has this table there; otherwise all items are
// searched and the new place is kept. Returns -1 without a document, or when the document does not
// list the table, for example before it is inserted.
int TRVTableItemInfo::GetMyItemNo() {
  TCustomRVData* Doc = FRows ? FRows->FMainRVData : nullptr;
  if (!Doc) return -1;
  if (CachedItemNo >= 0 && CachedItemNo < Doc->ItemCount() && Doc->GetItem(CachedItemNo) == this) return CachedItemNo;
  CachedItemNo = -1;
  for (int i = 0; i < Doc->ItemCount(); ++i)
    if (Doc->GetItem(i) == this) {
      CachedItemNo = i;
      break;
    }
  return CachedItemNo;
}

// Device pixels are used when cursad is set, otherwise plain pixels. Without a style there is
// nothing to convert with, and the stored value is returned unchanged.
int TRVTableItemInfo::GetDevHPadding() const {
  TRVStyle* Style = GetRVStyle();
  if (!Style) return FCellHPadding;
  return cursad ? Style->GetAsDevicePixelsX(FCellHPadding, cursad) : Style->GetAsPixels(FCellHPadding);
}

int TRVTableItemInfo::GetDevVPadding() const {
  TRVStyle* Style = GetRVStyle();
  if (!Style) return FCellVPadding;
  return cursad ? Style->GetAsDevicePixelsY(FCellVPadding, cursad) : Style->GetAsPixels(FCellVPadding);
}

// Converts the two paddings together and subtracts the upper one, so that rounding does not add
// up. If one padding converts to 2 pixels and the double to 3, the lower one gets 1, and the sum
// stays 3 rather than 4.
int TRVTableItemInfo::GetDevVPaddingBelow() const { return DevY(2 * FCellVPadding) - GetDevVPadding(); }

// Serves both InitTable and the property declarations, so the starting colours and the declared
// defaults cannot drift apart. The row, column and override colours fall to clNone.
TColor TRVTableItemInfo::GetDefaultColorValue(TRVTableColorProperty ColorType) {
  switch (ColorType) {
    case rvtcColor: return clWindow;
    case rvtcBorderColor:
    case rvtcCellBorderColor:
    case rvtcVRuleColor:
    case rvtcHRuleColor: return clWindowText;
    case rvtcBorderLightColor:
    case rvtcCellBorderLightColor: return clBtnHighlight;
    default: return clNone;
  }
}

TRVStyleLength TRVTableItemInfo::GetCellPadding() const {
  // The mean of the two paddings, a half going to the even neighbour.
  const long long Sum = static_cast<long long>(FCellHPadding) + FCellVPadding;
  // Paddings 1 and 2 give the sum 3 and Half 1, which is odd, so the result is 2. Paddings 2 and 3
  // give 5 and Half 2, which is even and stays. For -1 and -2 the halves are -1 and -2, and -2 is
  // taken. The wide type keeps the sum from overflowing.
  long long Half = Sum / 2;
  if (Sum % 2 != 0) {
    // Sum / 2 truncates toward zero; the two neighbours are Half and Half +- 1.
    const long long Other = Sum > 0 ? Half + 1 : Half - 1;
    if (Half % 2 != 0) Half = Other;
  }
  return static_cast<TRVStyleLength>(Half);
}

// Takes over the contents of Value; the table keeps its own object, so pointers to it remain good.
void TRVTableItemInfo::SetVisibleBorders(TRVBooleanRect* Value) { FVisibleBorders->Assign(Value); }

TGraphic* TRVTableItemInfo::GetBackgroundImage() const {
  TRVGraphicHolder* Holder = GetBackgroundImageGraphicHolder();
  return Holder ? Holder->GetGraphic() : nullptr;
}

TRVGraphicHolder* TRVTableItemInfo::GetBackgroundImageGraphicHolder() const {
  return FBackground ? FBackground->GetGraphicHolder() : nullptr;
}

// A holder can exist without a picture in it, so its presence alone does not answer the question.
bool TRVTableItemInfo::HasBackgroundImage() const {
  TRVGraphicHolder* Holder = GetBackgroundImageGraphicHolder();
  return Holder && !Holder->IsEmpty();
}

TRVItemBackgroundStyle TRVTableItemInfo::GetBackgroundStyle() const {
  return FBackground ? FBackground->GetItemBackStyle() : rvbsColor;
}

void TRVTableItemInfo::GetSelectionBounds(int& StartRow, int& StartCol, int& RowOffs, int& ColOffs) {
  StartRow = FSelStartRow;
  StartCol = FSelStartCol;
  RowOffs = FSelRowOffs;
  ColOffs = FSelColOffs;
}

// ---- published properties -------------------------------------------------------------------------

const std::vector<UnicodeString>& RVTableBorderStyleNames() {
  // The property builder receives these names without values beside them, so their order has to
  // follow that of the enumeration. Being static, the list can be handed out by reference.
  static const std::vector<UnicodeString> names{u"rvtbRaised", u"rvtbLowered", u"rvtbColor", u"rvtbRaisedColor",
                                                u"rvtbLoweredColor"};
  return names;
}

const std::vector<UnicodeString>& RVItemBackgroundStyleNames() {
  static const std::vector<UnicodeString> names{u"rvbsColor", u"rvbsStretched", u"rvbsTiled", u"rvbsCentered"};
  return names;
}

namespace rvtable_detail {

template <TRVTableColorProperty P>
void AddColor(TClassInfoBuilder<TRVTableItemInfo>& B, const char16_t* Name) {
  // The colour is a template parameter so that the lambdas need no captures, and each property
  // gets its own getter and setter pair.
  B.Integer(
      Name, [](TRVTableItemInfo& t) { return static_cast<std::int64_t>(t.GetColor(P)); },
      [](TRVTableItemInfo& t, std::int64_t v) { t.SetColor(P, static_cast<TColor>(v)); },
      static_cast<std::int64_t>(TRVTableItemInfo::GetDefaultColorValue(P)));
}

}  // namespace rvtable_detail

const TClassInfo& TRVTableItemInfo::StaticClassInfo() {
  using T = TRVTableItemInfo;
  // Built once, on the first call, and shared by all tables. The base class information is
  // requested on the way, so it exists before this one is finished.
  static const TClassInfo info = [] {
    TClassInfoBuilder<T> B(u"TRVTableItemInfo", &inherited::StaticClassInfo());
    using rvtable_detail::AddColor;
    AddColor<rvtcColor>(B, u"Color");
    AddColor<rvtcBorderColor>(B, u"BorderColor");
    AddColor<rvtcBorderLightColor>(B, u"BorderLightColor");
    AddColor<rvtcCellBorderColor>(B, u"CellBorderColor");
    AddColor<rvtcCellBorderLightColor>(B, u"CellBorderLightColor");
    AddColor<rvtcVRuleColor>(B, u"VRuleColor");
    AddColor<rvtcHRuleColor>(B, u"HRuleColor");
    AddColor<rvtcHeadingRowColor>(B, u"HeadingRowColor");
    AddColor<rvtcLastRowColor>(B, u"LastRowColor");
    AddColor<rvtcOddRowsColor>(B, u"OddRowsColor");
    AddColor<rvtcEvenRowsColor>(B, u"EvenRowsColor");
    AddColor<rvtcFirstColumnColor>(B, u"FirstColumnColor");
    AddColor<rvtcLastColumnColor>(B, u"LastColumnColor");
    AddColor<rvtcOddColumnsColor>(B, u"OddColumnsColor");
    AddColor<rvtcEvenColumnsColor>(B, u"EvenColumnsColor");
    AddColor<rvtcCellOverrideColor>(B, u"CellOverrideColor");
    // Properties declared without a default carry their own rule for being stored. The text
    // separators are always written, VisibleBorders only when at least one side is not true, and
    // each of the three padding properties asks its own function.
    B.Integer(u"HeadingRowCount", &T::GetHeadingRowCount, &T::SetHeadingRowCount, 0)
        .Integer(u"RowBandSize", &T::GetRowBandSize, &T::SetRowBandSize, 1)
        .Integer(u"ColBandSize", &T::GetColBandSize, &T::SetColBandSize, 1)
        .Integer(u"Opacity", &T::GetOpacity, &T::SetOpacity, 100000)
        .Enum(u"BackgroundStyle", &T::GetBackgroundStyle, &T::SetBackgroundStyle, RVItemBackgroundStyleNames(),
              rvbsColor)
        .Set(
            u"Options", &T::GetOptions, &T::SetOptions,
            {u"rvtoEditing", u"rvtoRowSizing", u"rvtoColSizing", u"rvtoRowSelect", u"rvtoColSelect",
             u"rvtoNoCellSelect", u"rvtoRTFSaveCellPixelBestWidth", u"rvtoRTFAllowAutofit", u"rvtoHideGridLines",
             u"rvtoOverlappingCorners", u"rvtoCellBelowBorders", u"rvtoIgnoreContentWidth", u"rvtoIgnoreContentHeight"},
            RVTableDefaultOptions)
        .Set(u"PrintOptions", &T::GetPrintOptions, &T::SetPrintOptions,
             {u"rvtoHalftoneBorders", u"rvtoRowsSplit", u"rvtoWhiteBackground", u"rvtoContinue"},
             RVTableDefaultPrintOptions)
        .Integer(u"BestWidth", &T::GetBestWidth, &T::SetBestWidth, 0)
        .String(u"TextRowSeparator", &T::GetTextRowSeparator, &T::SetTextRowSeparator)
        .StoredIf([](T&) { return true; })
        .String(u"TextColSeparator", &T::GetTextColSeparator, &T::SetTextColSeparator)
        .StoredIf([](T&) { return true; })
        .Integer(u"BorderWidth", &T::GetBorderWidth, &T::SetBorderWidth, 0)
        .Enum(u"BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle, RVTableBorderStyleNames(), rvtbRaised)
        .Integer(u"BorderVSpacing", &T::GetBorderVSpacing, &T::SetBorderVSpacing, 2)
        .Integer(u"BorderHSpacing", &T::GetBorderHSpacing, &T::SetBorderHSpacing, 2)
        .Object(u"VisibleBorders", &T::GetVisibleBorders)
        .StoredIf([](T& t) { return !t.GetVisibleBorders()->IsAllEqual(true); })
        .Integer(u"CellHPadding", &T::GetCellHPadding, &T::SetCellHPadding)
        .StoredIf(&T::IsCellHPaddingStored)
        .Integer(u"CellVPadding", &T::GetCellVPadding, &T::SetCellVPadding)
        .StoredIf(&T::IsCellVPaddingStored)
        .Integer(u"CellPadding", &T::GetCellPadding, &T::SetCellPadding)
        .StoredIf(&T::IsCellPaddingStored)
        .Enum(u"CellBorderStyle", &T::GetCellBorderStyle, &T::SetCellBorderStyle, RVTableBorderStyleNames(),
              rvtbLowered)
        .Integer(u"CellBorderWidth", &T::GetCellBorderWidth, &T::SetCellBorderWidth, 0)
        .Integer(u"CellVSpacing", &T::GetCellVSpacing, &T::SetCellVSpacing, 2)
        .Integer(u"CellHSpacing", &T::GetCellHSpacing, &T::SetCellHSpacing, 2)
        .Integer(u"VRuleWidth", &T::GetVRuleWidth, &T::SetVRuleWidth, 0)
        .Integer(u"HRuleWidth", &T::GetHRuleWidth, &T::SetHRuleWidth, 0)
        .Boolean(u"VOutermostRule", &T::GetVOutermostRule, &T::SetVOutermostRule, false)
        .Boolean(u"HOutermostRule", &T::GetHOutermostRule, &T::SetHOutermostRule, false);
    return B.Build();
  }();
  return info;
}
