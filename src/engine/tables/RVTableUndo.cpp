/*
 * Performs the undo and redo steps of table edits. A record keeps an item number and grid
 * positions instead of pointers, so it looks up its table again when it runs, passes the stored
 * values to the grid and then tells the table it has changed. In records with a Flag, a set Flag
 * carries out the edit again and a clear one reverses it. Text edits inside cells are nested lists
 * of steps: they move into the cell's own inplace editor, or are replayed through a hidden
 * temporal editor when many cells changed at once.
 */
#include "engine/tables/RVTableUndo.h"

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"

// Gives null when RVData is not an editor's document or has no undo list, so callers must test the
// result before filling in more fields. The undo list owns the returned record; the smart pointer
// lets go only after AddInfo has returned.
TRVUndoModifyItemProps* RVTableAddUndo(TCustomRVData* RVData, TRVUndoModifyItemPropsClass Make, int ItemNo,
                                       bool AffectWidth, bool AffectSize) {
  auto* Data = dynamic_cast<TRVEditRVData*>(RVData);
  TRVUndoList* List = Data ? Data->GetUndoList() : nullptr;
  if (!List) return nullptr;
  std::unique_ptr<TRVUndoModifyItemProps> Record(Make());
  Record->Action = rvuModifyItem;
  Record->ItemNo = ItemNo;
  Record->AffectWidth = AffectWidth;
  Record->AffectSize = AffectSize;
  List->AddInfo(Record.get(), Data->GetEditor());
  return Record.release();
}

// Item numbers are resolved at the moment of the undo, so a number out of range, or one that now
// names another kind of item, throws before anything is changed.
TRVTableItemInfo* RVTableOfUndo(TCustomRVData* RVData, int ItemNo) {
  if (!RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) throw EViroZereError("Undo error");
  auto* Table = dynamic_cast<TRVTableItemInfo*>(RVData->GetItem(ItemNo));
  if (!Table) throw EViroZereError("Undo error");
  return Table;
}

namespace rvtableundo_detail {

// The grid of the table a record names, checked to hold the position (Row, Col).
TRVTableRows* GridAt(TCustomRVData* RVData, int ItemNo, int Row, int Col) {
  TRVTableItemInfo* Table = RVTableOfUndo(RVData, ItemNo);
  // Both indexes count from 0: in a table of 3 rows, Row 2 passes and Row 3 throws.
  if (Row < 0 || Row >= Table->RowCount() || Col < 0 || Col >= Table->ColCount()) throw EViroZereError("Undo error");
  return Table->GetRows();
}

TRVTableRows* Grid(TCustomRVData* RVData, int ItemNo) { return RVTableOfUndo(RVData, ItemNo)->GetRows(); }

TRVTableCellData* CellAt(TCustomRVData* RVData, int ItemNo, int Row, int Col) {
  // A valid position can still hold no cell, so the null test comes on top of the range check in
  // GridAt.
  TRVTableCellData* Cell = GridAt(RVData, ItemNo, Row, Col)->GetRow(Row)->GetCell(Col);
  if (!Cell) throw EViroZereError("Undo error");
  return Cell;
}

void Changed(TCustomRVData* RVData, int ItemNo) { RVTableOfUndo(RVData, ItemNo)->Changed(); }

}  // namespace rvtableundo_detail

using namespace rvtableundo_detail;

// ---- property records ----------------------------------------------------------------------------

void TRVUndoModifyCellIntProperty::Undo(TCustomRVData* RVData) {
  TRVTableItemInfo* Table = RVTableOfUndo(RVData, ItemNo);
  // A negative Row means that the property is not a cell's, and SubObject is then null. The cell
  // is looked up on every run because the object at this position may have been replaced since the
  // record was made. It must be set before the inherited Undo runs.
  SubObject = Row < 0 ? static_cast<TObject*>(nullptr) : CellAt(RVData, ItemNo, Row, Col);
  TRVUndoModifyItemIntProperty::Undo(RVData);
  Table->Changed();
}

// Copies the position to the record that reverses this one; without it that record could not find
// the same cell. A record of another type is left alone.
void TRVUndoModifyCellIntProperty::SetOppositeUndoInfoProps(TRVUndoModifyItemProps* UndoInfo) {
  if (auto* Opposite = dynamic_cast<TRVUndoModifyCellIntProperty*>(UndoInfo)) {
    Opposite->Row = Row;
    Opposite->Col = Col;
  }
}

void TRVUndoModifyCellStrProperty::Undo(TCustomRVData* RVData) {
  TRVTableItemInfo* Table = RVTableOfUndo(RVData, ItemNo);
  // As with the integer property, the target is resolved before the inherited Undo.
  SubObject = Row < 0 ? static_cast<TObject*>(nullptr) : CellAt(RVData, ItemNo, Row, Col);
  TRVUndoModifyItemStrProperty::Undo(RVData);
  Table->Changed();
}

void TRVUndoModifyCellStrProperty::SetOppositeUndoInfoProps(TRVUndoModifyItemProps* UndoInfo) {
  if (auto* Opposite = dynamic_cast<TRVUndoModifyCellStrProperty*>(UndoInfo)) {
    Opposite->Row = Row;
    Opposite->Col = Col;
  }
}

void TRVUndoModifyCellIntProperties::Undo(TCustomRVData* RVData) {
  TRVTableItemInfo* Table = RVTableOfUndo(RVData, ItemNo);
  // One lookup serves the whole group of properties, since they share a single Row and Col.
  SubObject = Row < 0 ? static_cast<TObject*>(nullptr) : CellAt(RVData, ItemNo, Row, Col);
  TRVUndoModifyItemIntProperties::Undo(RVData);
  Table->Changed();
}

void TRVUndoModifyCellIntProperties::SetOppositeUndoInfoProps(TRVUndoModifyItemProps* UndoInfo) {
  if (auto* Opposite = dynamic_cast<TRVUndoModifyCellIntProperties*>(UndoInfo)) {
    Opposite->Row = Row;
    Opposite->Col = Col;
  }
}

void TRVUndoModifyVisibleBorders::Undo(TCustomRVData* RVData) {
  // Called only for its check, which throws if the cell is gone. A negative Row skips the check
  // and goes on to the grid as it is.
  if (Row >= 0) CellAt(RVData, ItemNo, Row, Col);
  Grid(RVData, ItemNo)->Do_SetVisibleBorders(Row, Col, Left, Right, Top, Bottom);
  Changed(RVData, ItemNo);
}

void TRVUndoRowVAlign::Undo(TCustomRVData* RVData) {
  // Column 0 is passed only because GridAt checks a full position; the setting belongs to the row.
  GridAt(RVData, ItemNo, Row, 0)->Do_SetRowVAlign(Row, OldVAlign);
  Changed(RVData, ItemNo);
}

void TRVUndoRowPageBreakBefore::Undo(TCustomRVData* RVData) {
  GridAt(RVData, ItemNo, Row, 0)->Do_SetRowPageBreakBefore(Row, OldValue);
  Changed(RVData, ItemNo);
}

void TRVUndoRowKeepTogether::Undo(TCustomRVData* RVData) {
  GridAt(RVData, ItemNo, Row, 0)->Do_SetRowKeepTogether(Row, OldValue);
  Changed(RVData, ItemNo);
}

// ---- grid records ----------------------------------------------------------------------------------

void TRVUndoChangeEmptyCellStyles::Undo(TCustomRVData* RVData) {
  // The result is dropped: the call makes sure a cell exists here before its styles are changed.
  CellAt(RVData, ItemNo, Row, Col);
  Grid(RVData, ItemNo)->Do_ChangeEmptyCellStyles(Row, Col, StyleNo, ParaNo);
  Changed(RVData, ItemNo);
}

// Rows still in the list belong to the record and are freed with it.
TRVUndoInsertTableRows::~TRVUndoInsertTableRows() {
  for (TRVTableRow* R : Rows) delete R;
}

void TRVUndoInsertTableRows::Undo(TCustomRVData* RVData) {
  // This local name hides the member Rows, which is why the stored rows are reached below through
  // this->Rows.
  TRVTableRows* Rows = Grid(RVData, ItemNo);
  if (Flag) {
    // Row may equal the row count, which appends: with 3 rows, 3 is accepted and 4 throws.
    if (Row < 0 || Row > Rows->Count()) throw EViroZereError("Undo error");
    Rows->Do_InsertRows(Row, Count, &this->Rows);
  } else {
    // The whole range must exist: with 3 rows, Row 2 and Count 2 give 4, which is above 3, and
    // throw.
    if (Row < 0 || Row + Count > Rows->Count()) throw EViroZereError("Undo error");
    Rows->Do_UninsertRows(Row, Count);
  }
  Changed(RVData, ItemNo);
}

TRVUndoInsertTableCell::~TRVUndoInsertTableCell() { delete Cell; }

void TRVUndoInsertTableCell::Undo(TCustomRVData* RVData) {
  // Before an insertion the position need not exist yet, so only Row is checked, just below.
  // Removal needs an existing position and goes through GridAt.
  TRVTableRows* Rows = Flag ? Grid(RVData, ItemNo) : GridAt(RVData, ItemNo, Row, Col);
  if (Flag) {
    if (Row < 0 || Row >= Rows->Count()) throw EViroZereError("Undo error");
    Rows->Do_InsertCell(Row, Col, &Cell);
  } else {
    Rows->Do_UninsertCell(Row, Col);
  }
  Changed(RVData, ItemNo);
}

void TRVUndoSpreadOverEmptyCells::Undo(TCustomRVData* RVData) {
  CellAt(RVData, ItemNo, Row, Col);
  if (Flag)
    Grid(RVData, ItemNo)->Do_SpreadOverEmptyCells(Row, Col, ColSpan);
  else
    Grid(RVData, ItemNo)->Do_UnspreadOverEmptyCells(Row, Col, ColSpan);
  Changed(RVData, ItemNo);
}

void TRVUndoSpan::Undo(TCustomRVData* RVData) {
  CellAt(RVData, ItemNo, Row, Col);
  Grid(RVData, ItemNo)->Do_SetSpan(Row, Col, IsColSpan, OldSpan);
  Changed(RVData, ItemNo);
}

void TRVUndoFreeEmptyCell::Undo(TCustomRVData* RVData) {
  // Checks the far corner of the block: Row 1 with RowSpan 2 and Col 0 with ColSpan 3 test the
  // position (2, 2), so the block cannot run past the grid's end.
  TRVTableRows* Rows = GridAt(RVData, ItemNo, Row + RowSpan - 1, Col + ColSpan - 1);
  if (Flag)
    Rows->Do_FreeEmptyCells(Row, Col, RowSpan, ColSpan);
  else
    Rows->Do_UnfreeEmptyCells(Row, Col, RowSpan, ColSpan);
  Changed(RVData, ItemNo);
}

void TRVUndoInsertEmptyCell::Undo(TCustomRVData* RVData) {
  // Checks the last row touched: Row 1 with RowCount 3 needs row 3. Column 0 only completes the
  // position.
  TRVTableRows* Rows = GridAt(RVData, ItemNo, Row + RowCount - 1, 0);
  if (Flag)
    Rows->Do_InsertEmptyCells(Row, Col, RowCount, ColCount);
  else
    Rows->Do_UninsertEmptyCells(Row, Col, RowCount, ColCount);
  Changed(RVData, ItemNo);
}

// Splitting needs just the positions, while joining also takes OldBestHeight to give the cell its
// former height setting back.
void TRVUndoCellSpitHorz::Undo(TCustomRVData* RVData) {
  CellAt(RVData, ItemNo, Row, Col);
  if (Flag)
    Grid(RVData, ItemNo)->Do_SplitCellHorz(Row, Col, Row2, DecreaseHeight);
  else
    Grid(RVData, ItemNo)->Do_JoinCellHorz(Row, Col, Row2, OldBestHeight, DecreaseHeight);
  Changed(RVData, ItemNo);
}

void TRVUndoCellSpitVert::Undo(TCustomRVData* RVData) {
  CellAt(RVData, ItemNo, Row, Col);
  if (Flag)
    Grid(RVData, ItemNo)->Do_SplitCellVert(Row, Col, Col2, DecreaseWidth);
  else
    Grid(RVData, ItemNo)->Do_JoinCellVert(Row, Col, Col2, OldBestWidth, DecreaseWidth);
  Changed(RVData, ItemNo);
}

TRVUndoDeleteRows::~TRVUndoDeleteRows() {
  for (TRVTableRow* R : Rows) delete R;
}

void TRVUndoDeleteRows::Undo(TCustomRVData* RVData) {
  TRVTableRows* Grid_ = Grid(RVData, ItemNo);
  if (Flag)
    Grid_->Do_DeleteRows(Row, Count);
  else
    Grid_->Do_RestoreRows(Row, Rows);
  Changed(RVData, ItemNo);
}

// The record owns the cells in its list. Code that puts a cell back into a grid must take it off
// this list, or it would be deleted here while still in use.
TCustomRVUndoWithCells::~TCustomRVUndoWithCells() {
  for (TRVTableCellData* Cell : CellsList) delete Cell;
}

void TRVUndoDeleteCols::Undo(TCustomRVData* RVData) {
  TRVTableRows* Grid_ = Grid(RVData, ItemNo);
  if (Flag)
    Grid_->Do_DeleteCols(Col, Count);
  else
    Grid_->Do_RestoreCols(Col, Count, CellsList);
  Changed(RVData, ItemNo);
}

void TRVUndoCellsClear::Undo(TCustomRVData* RVData) {
  TRVTableItemInfo* Table = RVTableOfUndo(RVData, ItemNo);
  // Checks the row and column pairs before any cell is touched, so a bad position throws while the
  // table is still unchanged.
  for (int i = 0; i < RowList.Count() && i < ColList.Count(); ++i)
    GridAt(RVData, ItemNo, RowList.Get(i), ColList.Get(i));
  if (Flag)
    Table->GetRows()->Do_ClearCells(RowList, ColList);
  else
    Table->GetRows()->Do_RestoreClearedCells(RowList, ColList, CellsList);
  Table->Changed();
}

TRVUndoMergeItem::~TRVUndoMergeItem() { delete Cell; }

void TRVUndoMerge::Undo(TCustomRVData* RVData) {
  TRVTableCellData* Main = CellAt(RVData, ItemNo, Row, Col);
  TRVTableRows* Rows = Grid(RVData, ItemNo);
  if (Flag) {
    Rows->Do_Merge(Row, Col, NewColSpan, NewRowSpan, ChangeBestWidth);
  } else {
    // The reversing record carries the same spans and differs in its set Flag, which sends its own
    // Undo to Do_Merge. AddUndo may return null, and the merge is then undone without a way to
    // redo it.
    if (auto* Opposite = static_cast<TRVUndoMerge*>(Rows->AddUndo(&Make, true, true))) {
      Opposite->Flag = true;
      Opposite->Row = Row;
      Opposite->Col = Col;
      Opposite->OldColSpan = OldColSpan;
      Opposite->OldRowSpan = OldRowSpan;
      Opposite->NewColSpan = NewColSpan;
      Opposite->NewRowSpan = NewRowSpan;
      Opposite->OldBestWidth = OldBestWidth;
      Opposite->ChangeBestWidth = ChangeBestWidth;
    }
    Main->SetBestWidth(OldBestWidth);
    // Last entry first: each cell takes its own items back from the end of the main cell.
    while (!MergedItemsList.empty()) {
      std::unique_ptr<TRVUndoMergeItem> Entry = std::move(MergedItemsList.back());
      MergedItemsList.pop_back();
      TRVTableCellData* Cell = Entry->Cell;
      // The entry must give up the cell before it is destroyed at the end of this pass, since its
      // destructor deletes the cell it still holds.
      Entry->Cell = nullptr;
      Rows->GetRow(Entry->Row)->PutCell(Entry->Col, Cell);
      Cell->MovingFromUndoList();
      // If the main cell had 2 items and merging added 3 and then 1, it now holds 6. The last
      // entry takes 1 and the one before it takes 3, leaving the original 2.
      if (Entry->ItemCount > 0) Cell->TakeItemsFrom(Main, Entry->ItemCount);
      Cell->Inserted(Cell);
      RVTableRelistMovedItems(Cell, 0);
    }
    // The spans shrink only after the covered positions have their cells back.
    Main->FRowSpan = OldRowSpan;
    Main->FColSpan = OldColSpan;
  }
  Changed(RVData, ItemNo);
}

void TRVUndoUnmerge::Undo(TCustomRVData* RVData) {
  CellAt(RVData, ItemNo, Row, Col);
  TRVTableRows* Rows = Grid(RVData, ItemNo);
  if (Flag)
    Rows->Do_Unmerge(Row, Col, UnmergeCols, UnmergeRows);
  else
    Rows->Do_Remerge(Row, Col, OldColSpan, OldRowSpan, UnmergeCols, UnmergeRows, OldBestWidth, OldBestHeight);
  Changed(RVData, ItemNo);
}

// ---- cell editing -------------------------------------------------------------------------------

void TRVUndoCellModify::Undo(TCustomRVData* RVData) {
  TRVTableItemInfo* Table = RVTableOfUndo(RVData, ItemNo);
  int EditedRow = -1, EditedCol = -1;
  Table->GetEditedCell(EditedRow, EditedCol);
  // The steps need a live editor on this very cell, so one is opened unless it is already there.
  // The test below throws if opening did not lead to the right cell.
  if (EditedRow != Row || EditedCol != Col) Table->EditCellEx(Row, Col, true);
  TRVTableInplaceEdit* Editor = Table->GetInplaceEdit();
  if (!Editor || Editor->FRow != Row || Editor->FCol != Col) throw EViroZereError("Undo error");
  TRVEditRVData* Data = Editor->GetEditRVData();
  // Redo steps go to the cell editor's redo list and undo steps to its undo list, so that the
  // matching command finds them.
  TRVUndoList* Dest = IsRedo ? static_cast<TRVUndoList*>(Data->RedoList.get()) : Data->UndoList.get();
  // The steps move in their order; the nested list lets them go without freeing them.
  while (UndoList->Count()) {
    auto* Step = static_cast<TRVUndoInfos*>(UndoList->Get(0));
    UndoList->DeleteAsPointer(0);
    // The step is tied to its new list before being added. Taking from the front and adding to the
    // back keeps the order: A, B, C arrive as A, B, C.
    Step->ChangeUndoList(Dest);
    Dest->Add(Step);
  }
  // The caret is restored only if its item exists in the cell's document.
  if (CaretItemNo >= 0 && CaretItemNo < Data->ItemCount())
    Data->SetSelectionBounds(CaretItemNo, CaretOffs, CaretItemNo, CaretOffs);
  // Set before posting, as the step is still outstanding when this method returns; the direct path
  // below clears it first.
  Editor->FUndoPending = true;
  // The parent is tested first, so the handle is requested only for an editor that has one. A
  // failed post also leads to the direct path.
  if (!Editor->GetParent() || !PostMessage(Editor->GetHandle(), IsRedo ? WM_RVINPLACEREDO : WM_RVINPLACEUNDO, 0, 0)) {
    // No window to post to: the cell editor performs the step now.
    Editor->FUndoPending = false;
    if (IsRedo)
      Editor->Redo();
    else
      Editor->Undo();
  }
  Table->Changed();
}

// ---- the background picture -----------------------------------------------------------------------

TRVUndoModifyBackgroundImage::~TRVUndoModifyBackgroundImage() = default;

void TRVUndoModifyBackgroundImage::Undo(TCustomRVData* RVData) {
  TRVTableItemInfo* Table = RVTableOfUndo(RVData, ItemNo);
  TRVTableCellData* Cell = Row >= 0 ? Table->GetCells(Row, Col) : nullptr;
  if (Row >= 0 && !Cell) throw EViroZereError("Undo error");
  TGraphic* Current = Cell ? Cell->GetBackgroundImage() : Table->GetBackgroundImage();
  // Must come before the picture is replaced, because it records the current one. A null result
  // means that no reversing record is kept.
  auto* Opposite = static_cast<TRVUndoModifyBackgroundImage*>(RVTableAddUndo(RVData, &Make, ItemNo, false, false));
  if (Opposite) {
    Opposite->Row = Row;
    Opposite->Col = Col;
    if (Current && !Current->GetEmpty() && GraphicHandler) {
      // The reversing record gets its own copy, as the current picture belongs to the cell or
      // table and is about to be replaced. With no picture, or an empty one, its holder stays
      // null.
      std::unique_ptr<TGraphic> Copy = GraphicHandler->CreateGraphic(Current->ClassType());
      if (Copy) {
        Copy->Assign(Current);
        TRVDataRootProperties* Props = RVData->GetRootProperties();
        Opposite->GraphicHolder = std::make_unique<TRVGraphicHolder>(Props ? Props->GetGraphicCache() : nullptr);
        Opposite->GraphicHolder->SetGraphic(Copy.release());
      }
    }
  }
  // A null holder stands for no picture, so undoing the first assignment of a background passes
  // null.
  TGraphic* Stored = GraphicHolder ? GraphicHolder->GetGraphic() : nullptr;
  if (Cell)
    Cell->SetBackgroundImage(Stored);
  else
    Table->SetBackgroundImage(Stored);
  // Released only now, because Stored points to the graphic kept by this holder.
  GraphicHolder.reset();
  Table->Changed();
}

// ---- changes of many cells ------------------------------------------------------------------------

TRVUndoMultiCellsModify* RVTableAddMultiCellsUndo(TCustomRVData* RVData, int ItemNo) {
  auto* Data = dynamic_cast<TRVEditRVData*>(RVData);
  TRVUndoList* List = Data ? Data->GetUndoList() : nullptr;
  if (!List) return nullptr;
  auto Record = std::make_unique<TRVUndoMultiCellsModify>();
  Record->ItemNo = ItemNo;
  // The nested list refers to the same document as the list that receives the record.
  Record->UndoList->FRVData = List->FRVData;
  List->AddInfo(Record.get(), Data->GetEditor());
  return Record.release();
}

namespace rvtableundo_detail {

// The table's minimal width against its document's width.
int TableMinWidth(TCustomRVData* RVData, int ItemNo) {
  TCustomRVFormattedData* F = RVData->AsFormattedData();
  return F ? F->CalculateMinItemWidthPlusEx(ItemNo) : 0;
}
int DocWidth(TCustomRVData* RVData) {
  TCustomRVFormattedData* F = RVData->AsFormattedData();
  return F ? F->DocumentWidth : 0;
}

}  // namespace rvtableundo_detail

// Must run before the undo, since it stores the width that RequiresFullReformat2 compares with. In
// a document 600 wide, a table minimum of 600 or 650 gives true and 599 gives false.
bool TRVUndoMultiCellsModify::RequiresFullReformat1(TCustomRVData* RVData) {
  OldW = rvtableundo_detail::TableMinWidth(RVData, ItemNo);
  return OldW >= rvtableundo_detail::DocWidth(RVData);
}

// Runs after the undo. With a document width of 600 and an old minimum of 650, a new minimum of
// 700 gives true; 650 gives false as unchanged, and 500 gives false because it fits.
bool TRVUndoMultiCellsModify::RequiresFullReformat2(TCustomRVData* RVData) {
  const int NewW = rvtableundo_detail::TableMinWidth(RVData, ItemNo);
  return NewW != OldW && NewW > rvtableundo_detail::DocWidth(RVData);
}

// Handles one cell per pass: its content moves into a hidden editor, its steps are replayed there,
// and the content moves back. The row, column and count lists run in parallel, and UndoList holds
// the steps of all the cells one after another.
void TRVUndoMultiCellsModify::Undo(TCustomRVData* RVData) {
  TRVTableItemInfo* Table = RVTableOfUndo(RVData, ItemNo);
  auto* Data = dynamic_cast<TRVEditRVData*>(RVData);
  TCustomViroZereEdit* Owner = Data ? Data->GetEditor() : nullptr;
  if (!Owner) throw EViroZereError("Undo error");
  TRVUndoMultiCellsModify* Opposite = RVTableAddMultiCellsUndo(RVData, ItemNo);
  if (Opposite) Opposite->IsRedo = !IsRedo;
  TRVTableTemporalEditor Temp(Owner);
  TRVEditRVData* TempData = Temp.GetEditRVData();
  while (UndoList->Count() > 0 && RowList.Count() > 0) {
    const int Row = RowList.Get(0), Col = ColList.Get(0), Count = CountList.Get(0);
    TRVTableCellData* Cell = Table->GetCells(Row, Col);
    if (!Cell) throw EViroZereError("Undo error");
    TempData->Clear();
    TempData->DrainFrom(Cell);
    Temp.Format();
    TempData->SelectAll();
    // Counts split the common list: with counts 2 and 1, the first cell takes steps 0 and 1 and
    // the second takes step 2.
    for (int i = 0; i < Count && UndoList->Count() > 0; ++i) {
      auto* Step = static_cast<TRVUndoInfos*>(UndoList->Get(0));
      UndoList->DeleteAsPointer(0);
      Step->ChangeUndoList(TempData->UndoList.get());
      TempData->UndoList->Add(Step);
    }
    {
      // Formatting is held off during the replay. The guard lifts the flag at the end of the block
      // even if a step throws.
      TempData->State.Include(rvstSkipFormatting);
      struct TClear {
        TRVEditRVData* D;
        ~TClear() { D->State.Exclude(rvstSkipFormatting); }
      } Clear{TempData};
      while (TempData->UndoList->Count() > 0) TempData->UndoList->Undo(TempData);
    }
    TRVRedoList& Redone = *TempData->RedoList;
    if (Opposite) {
      Opposite->RowList.Add(Row);
      Opposite->ColList.Add(Col);
      // Counts the steps actually collected for redo, so the reversing record splits its own list
      // correctly even if that number differs from Count.
      Opposite->CountList.Add(Redone.Count());
      while (Redone.Count() > 0) {
        auto* Step = static_cast<TRVUndoInfos*>(Redone.Get(0));
        Redone.DeleteAsPointer(0);
        Step->ChangeUndoList(Opposite->UndoList.get());
        Opposite->UndoList->Add(Step);
      }
    } else {
      // With nowhere to keep them, the redo steps are dropped so that they do not mix with those
      // of the next cell.
      Redone.Clear();
    }
    // Returns the content to the cell before the entry is removed and before the next pass clears
    // the editor.
    Cell->DrainFrom(TempData);
    RowList.Delete(0);
    ColList.Delete(0);
    CountList.Delete(0);
  }
  Table->Changed();
}

// ---- the temporal editor ----------------------------------------------------------------------------

namespace rvtableundo_detail {
std::unique_ptr<TViroZereRVData> MakeTemporalData(TCustomViroZere* Viewer) {
  return std::make_unique<TRVTableTemporalEditorData>(Viewer);
}
}  // namespace rvtableundo_detail

// Builds an invisible editor that takes its options, styles and direction from the parent, so that
// replayed steps work under the same settings. It is not a root editor, hence the two cleared
// flags. Without a parent it keeps its defaults.
TRVTableTemporalEditor::TRVTableTemporalEditor(TCustomViroZereEdit* AParentEditor)
    : TCustomViroZereEdit(nullptr, &rvtableundo_detail::MakeTemporalData), FParentEditor(AParentEditor) {
  SetVisible(false);
  TRVFlags F = GetViewerFlags();
  F.Exclude(rvflRoot);
  F.Exclude(rvflRootEditor);
  SetViewerFlags(F);
  SetLiveSpellingMode(rvlspManualStart);
  if (!AParentEditor) return;
  SetOptions(AParentEditor->GetOptions());
  SetEditorOptions(AParentEditor->GetEditorOptions());
  SetStyle(AParentEditor->GetStyle());
  SetUseStyleTemplates(AParentEditor->GetUseStyleTemplates());
  SetBiDiMode(AParentEditor->GetBiDiMode());
  // A limit of 0 stays 0, while another value, such as 50, becomes -1, so the parent's number is
  // not applied to this editor's lists.
  SetUndoLimit(AParentEditor->GetUndoLimit() != 0 ? -1 : 0);
  // The size is kept at 1 or more, even when the parent has no extent yet.
  SetBounds(0, 0, std::max(AParentEditor->GetWidth(), 1), std::max(AParentEditor->GetHeight(), 1));
  TRVEditRVData* Data = GetEditRVData();
  TCustomRVData* Root = AParentEditor->GetEditRVData()->GetAbsoluteRootData();
  // Both lists refer to the outermost document instead of the temporal one.
  Data->UndoList->FRVData = Root->AsFormattedData();
  Data->RedoList->FRVData = Root->AsFormattedData();
}

TRVTableTemporalEditor::~TRVTableTemporalEditor() = default;

// Links the temporal document to the parent editor's document, or gives null when there is no
// parent.
TCustomRVData* TRVTableTemporalEditorData::GetAbsoluteParentData() const {
  auto* Editor = dynamic_cast<TRVTableTemporalEditor*>(GetScroller());
  return Editor && Editor->GetParentEditor() ? Editor->GetParentEditor()->GetEditRVData() : nullptr;
}

// Climbs through the parent to the outermost document; without a parent, this document is its own
// root.
TCustomRVData* TRVTableTemporalEditorData::GetAbsoluteRootData() {
  TCustomRVData* Parent = GetAbsoluteParentData();
  return Parent ? Parent->GetAbsoluteRootData() : this;
}

TAVRELO_CLASS_INFO(TRVTableTemporalEditor, TCustomViroZereEdit)
