// The table's structure commands: inserting and deleting rows and columns, merging, unmerging
// and splitting cells, clearing the selected cells. The grid operations do the work and record
// the elementary undo records; a command checks its arguments, closes the cell editor, groups
// the records into one undo step and announces the change.
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "engine/tables/RVTableUndo.h"

namespace rvtablecommands_detail {

// Shared exit of the argument checks in the insert and delete commands. They run before the cell
// editor is closed or an undo group is opened, so a refused index leaves the table as it was.
[[noreturn]] void RaiseBadIndex() { throw EViroZereError("Invalid row or column index"); }

// Closes a command's undo bracket on every way out.
class TUndoBracket {
 public:
  // The commands declare the bracket in an inner block, so that the destructor ends the group
  // before spelling is rechecked and the change is announced. If the grid operation throws, the
  // group still ends but those later steps are skipped.
  TUndoBracket(TRVTableItemInfo* Table, TRVUndoType UndoType) : FTable(Table) { FTable->BeginUndoBracket(UndoType); }
  ~TUndoBracket() { FTable->EndUndoBracket(); }
  TUndoBracket(const TUndoBracket&) = delete;
  TUndoBracket& operator=(const TUndoBracket&) = delete;

 private:
  TRVTableItemInfo* FTable;
};

// Whether the table's cell-editing event lets the cell be edited (automatic: by a command).
bool CellMayBeEdited(TRVTableItemInfo* Table, int Row, int Col) {
  // The answer starts as true, so without a handler the cell counts as editable; a handler refuses
  // by clearing it.
  bool Allow = true;
  if (Table->FOnCellEditing) Table->FOnCellEditing(Table, Row, Col, true, Allow);
  return Allow;
}

// Whether no cell begins in the line (row, or column with Cols) Index: every position of it is
// covered by a merged cell from before.
bool LineHasNoCell(const TRVTableItemInfo& Table, int Index, bool Cols) {
  // The loop runs along the line: over the rows for a column, over the columns for a row. In a
  // three-column table, a cell in row 1 that spans all three columns and two rows leaves row 2
  // without a cell, so row 2 gives true.
  const int n = Cols ? Table.RowCount() : Table.ColCount();
  for (int i = 0; i < n; ++i)
    if (Cols ? Table.GetCells(i, Index) : Table.GetCells(Index, i)) return false;
  return true;
}

// The table's cell selection and the selection of the document around it, taken before a command
// that formats the selected cells and put back after it.
struct TKeptCellSelection {
  // The pointers are borrowed. A default object has a null Table, which makes PutBack do nothing;
  // a command can therefore declare it before it knows whether there is a selection to keep.
  TRVTableItemInfo* Table = nullptr;
  TRVEditRVData* Data = nullptr;
  int Row = -1, Col = -1, RowOffs = 0, ColOffs = 0;
  int StartNo = -1, StartOffs = 0, EndNo = -1, EndOffs = 0;

  TKeptCellSelection() = default;
  TKeptCellSelection(TRVTableItemInfo* ATable, TRVEditRVData* AData) : Table(ATable), Data(AData) {
    Table->GetSelectionBounds(Row, Col, RowOffs, ColOffs);
    Data->GetSelectionBoundsEx(StartNo, StartOffs, EndNo, EndOffs, false);
  }
  void PutBack() const {
    if (!Table || Row < 0 || Col < 0) return;
    const int ItemNo = Data->GetItemNo(Table);
    const auto Inside = [](int v, int n) { return v >= 0 && v < n; };
    // The table must still be an item of the document, and both corners of the selection must
    // still fit the grid. A negative offset is covered too: Row 3 with RowOffs -2 puts the far
    // corner in row 1, while -4 would put it in row -1 and is refused.
    if (ItemNo < 0 || !Inside(Row, Table->RowCount()) || !Inside(Row + RowOffs, Table->RowCount()) ||
        !Inside(Col, Table->ColCount()) || !Inside(Col + ColOffs, Table->ColCount()))
      return;
    int r = -1, c = -1, ro = 0, co = 0;
    Table->GetSelectionBounds(r, c, ro, co);
    // If the document still points at this table and the same cells are selected, there is nothing
    // to put back.
    if (Data->FPartialSelectedItem == Table && r == Row && c == Col && ro == RowOffs && co == ColOffs) return;
    // The document's selection is set first and the cells last, because setting the document's
    // bounds can drop the cell selection. If the item numbers no longer fit the document, only the
    // cells are selected again.
    if (Inside(StartNo, Data->ItemCount()) && Inside(EndNo, Data->ItemCount()))
      Data->SetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs);
    Table->Select(Row, Col, RowOffs, ColOffs);
  }
};

}  // namespace rvtablecommands_detail

namespace rvtc = rvtablecommands_detail;

// ---- the frame of a command -------------------------------------------------------------------

TRVEditRVData* TRVTableItemInfo::GetEditRVData() const {
  // The result is null for a table that is not inserted, for one without a grid, and for a
  // document that is not an editing one. The undo, modify and notify helpers below test for this
  // and do nothing then, so callers need no test of their own.
  if (!FState.Contains(rvtsInserted) || !FRows) return nullptr;
  return dynamic_cast<TRVEditRVData*>(FRows->FMainRVData);
}

// Group mode goes on after the sequence has begun, so that the elementary records that follow join
// it. Each call needs its EndUndoBracket, or the mode would stay on for records of later commands.
void TRVTableItemInfo::BeginUndoBracket(TRVUndoType UndoType) {
  if (TRVEditRVData* Data = GetEditRVData()) {
    Data->BeginUndoSequence(UndoType, true);
    Data->SetUndoGroupMode(true);
  }
}

void TRVTableItemInfo::EndUndoBracket() {
  if (TRVEditRVData* Data = GetEditRVData()) Data->SetUndoGroupMode(false);
}

// The returned value belongs to the document: callers hand it unchanged to EndModify with the same
// item number. It is 0 without an editing document, where EndModify does nothing either.
int TRVTableItemInfo::BeginModify(int ItemNo) {
  int ModifyData = 0;
  if (TRVEditRVData* Data = GetEditRVData()) Data->BeginItemModify(ItemNo, ModifyData);
  return ModifyData;
}

void TRVTableItemInfo::EndModify(int ItemNo, int ModifyData) {
  if (TRVEditRVData* Data = GetEditRVData()) Data->EndItemModify(ItemNo, ModifyData);
}

void TRVTableItemInfo::NotifyChangeEx(bool ClearRedo) {
  if (TRVEditRVData* Data = GetEditRVData()) Data->ChangeEx(ClearRedo);
}

void TRVTableItemInfo::RecheckSpelling() {
  TRVEditRVData* Data = GetEditRVData();
  const int ItemNo = GetMyItemNo();
  if (Data && ItemNo >= 0) Data->LaterSetBackLiveSpellingTo(ItemNo, 0, false);
}

// Without an editing document the change is refused; with a document but no editor it is allowed;
// otherwise the editor decides. A true result therefore also means that GetEditRVData is not null.
bool TRVTableItemInfo::OwnerAllowsChange() {
  TRVEditRVData* Data = GetEditRVData();
  if (!Data) return false;
  TCustomViroZereEdit* Editor = Data->GetEditor();
  return !Editor || Editor->BeforeChange(true);
}

// Both delete commands pass the position of a main cell, found with GetMainCell, and not a
// position covered by a merge.
void TRVTableItemInfo::EditCellAfterCommand(int Row, int Col) {
  CreateInplace(-1, Row, Col, false, true, false, false, false);
}

// ---- inserting ---------------------------------------------------------------------------------

void TRVTableItemInfo::InsertCols(int Index, int Count, int CopyIndex, bool Select) {
  // Index may equal ColCount, which appends, but CopyIndex must name an existing column or be -1.
  // In a three-column table Index 3 passes and CopyIndex 3 raises. A Count of zero or less is no
  // error: the command leaves before it closes the editor.
  if (Index < 0 || Index > ColCount() || CopyIndex < -1 || CopyIndex >= ColCount()) rvtc::RaiseBadIndex();
  if (Count <= 0) return;
  CloseInplace(true);
  {
    rvtc::TUndoBracket Bracket(this, rvutTableInsertCols);
    FRows->InsertCols(Index, Count, false, CopyIndex);
  }
  // Selecting has to wait until the grid has grown, because the new columns may lie past its
  // former end.
  if (Select) SelectCols(Index, Count);
  RecheckSpelling();
  Changed();
}

void TRVTableItemInfo::InsertRows(int Index, int Count, int CopyIndex, bool Select) {
  if (Index < 0 || Index > RowCount() || CopyIndex < -1 || CopyIndex >= RowCount()) rvtc::RaiseBadIndex();
  if (Count <= 0) return;
  CloseInplace(true);
  {
    rvtc::TUndoBracket Bracket(this, rvutTableInsertRows);
    FRows->InsertRows(Index, Count, false, CopyIndex);
  }
  if (Select) SelectRows(Index, Count);
  RecheckSpelling();
  Changed();
}

void TRVTableItemInfo::InsertColsLeft(int Count) {
  int TopRow, LeftCol, ColSpan, RowSpan;
  if (!GetNormalizedSelectionBounds(true, TopRow, LeftCol, ColSpan, RowSpan)) {
    if (FRows->FMainRVData) FRows->FMainRVData->Beep();
    return;
  }
  // The first selected column is both the place and the source, so the new columns copy the column
  // that they push to the right.
  InsertCols(LeftCol, Count, LeftCol, true);
}

void TRVTableItemInfo::InsertColsRight(int Count) {
  int TopRow, LeftCol, ColSpan, RowSpan;
  if (!GetNormalizedSelectionBounds(true, TopRow, LeftCol, ColSpan, RowSpan)) {
    if (FRows->FMainRVData) FRows->FMainRVData->Beep();
    return;
  }
  // The place is the column after the selection and the source is its last column: LeftCol 1 with
  // ColSpan 2 inserts at 3 and copies column 2. At the right edge the place equals ColCount, which
  // InsertCols accepts.
  InsertCols(LeftCol + ColSpan, Count, LeftCol + ColSpan - 1, true);
}

void TRVTableItemInfo::InsertRowsAbove(int Count) {
  int TopRow, LeftCol, ColSpan, RowSpan;
  if (!GetNormalizedSelectionBounds(true, TopRow, LeftCol, ColSpan, RowSpan)) {
    if (FRows->FMainRVData) FRows->FMainRVData->Beep();
    return;
  }
  InsertRows(TopRow, Count, TopRow, true);
}

void TRVTableItemInfo::InsertRowsBelow(int Count) {
  int TopRow, LeftCol, ColSpan, RowSpan;
  if (!GetNormalizedSelectionBounds(true, TopRow, LeftCol, ColSpan, RowSpan)) {
    if (FRows->FMainRVData) FRows->FMainRVData->Beep();
    return;
  }
  // With rows 2 and 3 selected, TopRow 2 and RowSpan 2 give place 4 and source row 3.
  InsertRows(TopRow + RowSpan, Count, TopRow + RowSpan - 1, true);
}

// ---- deleting ----------------------------------------------------------------------------------

void TRVTableItemInfo::DeleteRows(int Index, int Count, bool DecreaseHeight, bool EditCellAfter) {
  if (FRows->Empty()) return;
  // Unlike inserting, a Count of zero or less raises here. Index 0 with Count equal to RowCount
  // passes this test and ends in the beep below instead.
  if (Index < 0 || Index >= RowCount() || Count <= 0 || (Index == 0 && Count > RowCount())) rvtc::RaiseBadIndex();
  // Every row gone would leave an item without a grid, which nothing can show, edit or save.
  if (Index == 0 && Count >= RowCount()) {
    if (FRows->FMainRVData) FRows->FMainRVData->Beep();
    return;
  }
  int EditRow = -1, EditCol = -1;
  if (TRVTableCellData* Edited = GetEditedCell()) GetCellPosition(Edited, EditRow, EditCol);
  // The edited row is renumbered for the grid as it will be after the deletion. Deleting rows 2
  // and 3 (Index 2, Count 2) turns row 5 into 3 and row 3 into 2, and leaves row 1 alone. Without
  // an edited cell the value stays -1.
  if (EditRow >= Index + Count)
    EditRow -= Count;
  else if (EditRow > Index)
    EditRow = Index;
  // The edited position is read before this point because it is found through the open editor. The
  // selection is dropped because its row numbers would not match the smaller grid.
  CloseInplace(true);
  Deselect();
  {
    rvtc::TUndoBracket Bracket(this, rvutTableDeleteRows);
    FRows->DeleteRows(Index, Count, DecreaseHeight);
  }
  if (RowCount() > 0 && ColCount() > 0 && GetEditRVData() && FOptions.Contains(rvtoEditing) && EditCellAfter) {
    if (EditRow < 0) {
      EditRow = Index;
      EditCol = 0;
    }
    // After the last row is deleted, Index lies one past the end: deleting row 4 of five leaves
    // EditRow at 4, which is lowered to 3.
    if (EditRow >= RowCount()) EditRow = RowCount() - 1;
    int MRow, MCol;
    // The position may be covered by a merged cell, so the editor opens on the cell that covers
    // it.
    if (FRows->GetMainCell(EditRow, EditCol, MRow, MCol)) EditCellAfterCommand(MRow, MCol);
  }
  RecheckSpelling();
  Changed();
}

void TRVTableItemInfo::DeleteCols(int Index, int Count, bool DecreaseWidth, bool EditCellAfter) {
  if (FRows->Empty()) return;
  if (Index < 0 || Index >= ColCount() || Count <= 0 || (Index == 0 && Count > ColCount())) rvtc::RaiseBadIndex();
  if (Index == 0 && Count >= ColCount()) {
    if (FRows->FMainRVData) FRows->FMainRVData->Beep();
    return;
  }
  int EditRow = -1, EditCol = -1;
  if (TRVTableCellData* Edited = GetEditedCell()) GetCellPosition(Edited, EditRow, EditCol);
  // The same renumbering for columns: with Index 1 and Count 2, an edited column 4 becomes 2 and
  // column 2 becomes 1, while column 0 keeps its number.
  if (EditCol >= Index + Count)
    EditCol -= Count;
  else if (EditCol > Index)
    EditCol = Index;
  CloseInplace(true);
  Deselect();
  {
    rvtc::TUndoBracket Bracket(this, rvutTableDeleteCols);
    FRows->DeleteCols(Index, Count, DecreaseWidth);
  }
  if (RowCount() > 0 && ColCount() > 0 && GetEditRVData() && FOptions.Contains(rvtoEditing) && EditCellAfter) {
    if (EditCol < 0) {
      EditRow = 0;
      EditCol = Index;
    }
    if (EditCol >= ColCount()) EditCol = ColCount() - 1;
    int MRow, MCol;
    if (FRows->GetMainCell(EditRow, EditCol, MRow, MCol)) EditCellAfterCommand(MRow, MCol);
  }
  RecheckSpelling();
  Changed();
}

void TRVTableItemInfo::DeleteSelectedRows() {
  int TopRow, LeftCol, ColSpan, RowSpan;
  if (!GetNormalizedSelectionBounds(true, TopRow, LeftCol, ColSpan, RowSpan)) {
    if (FRows->FMainRVData) FRows->FMainRVData->Beep();
    return;
  }
  DeleteRows(TopRow, RowSpan, true, true);
}

void TRVTableItemInfo::DeleteSelectedCols() {
  int TopRow, LeftCol, ColSpan, RowSpan;
  if (!GetNormalizedSelectionBounds(true, TopRow, LeftCol, ColSpan, RowSpan)) {
    if (FRows->FMainRVData) FRows->FMainRVData->Beep();
    return;
  }
  DeleteCols(LeftCol, ColSpan, true, true);
}

void TRVTableItemInfo::DeleteEmptyRows() {
  if (FRows->Empty()) return;
  // The loop goes from the bottom up, so a deletion shifts only rows that were already visited.
  // Each deletion is a DeleteRows command of its own, with its own undo group.
  for (int r = RowCount() - 1; r >= 0; --r)
    if (r < RowCount() && rvtc::LineHasNoCell(*this, r, false)) DeleteRows(r, 1, false, true);
}

void TRVTableItemInfo::DeleteEmptyCols() {
  if (FRows->Empty()) return;
  for (int c = ColCount() - 1; c >= 0; --c)
    if (c < ColCount() && rvtc::LineHasNoCell(*this, c, true)) DeleteCols(c, 1, false, true);
}

// ---- merging, unmerging, splitting -------------------------------------------------------------

void TRVTableItemInfo::MergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan, bool AllowMergeRC) {
  // The editor holds the edited cell's items in its own document, so they have to return to the
  // grid before cells are joined.
  CloseInplace(true);
  {
    rvtc::TUndoBracket Bracket(this, rvutTableMerge);
    FRows->MergeCells(TopRow, LeftCol, ColSpan, RowSpan, AllowMergeRC, true);
  }
  RecheckSpelling();
  Changed();
}

void TRVTableItemInfo::MergeSelectedCells(bool AllowMergeRC) {
  if (!FState.Contains(rvtsSelExists)) return;
  int TopRow, LeftCol, ColSpan, RowSpan;
  if (!GetNormalizedSelectionBounds(false, TopRow, LeftCol, ColSpan, RowSpan)) return;
  MergeCells(TopRow, LeftCol, ColSpan, RowSpan, AllowMergeRC);
}

bool TRVTableItemInfo::CanMergeSelectedCells(bool AllowMergeRC) {
  if (!FState.Contains(rvtsSelExists)) return false;
  int TopRow, LeftCol, ColSpan, RowSpan;
  if (!GetNormalizedSelectionBounds(false, TopRow, LeftCol, ColSpan, RowSpan)) return false;
  // This asks the grid with the bounds and flag that MergeSelectedCells would pass on, and opens
  // no undo group.
  return FRows->CanMergeCells(TopRow, LeftCol, ColSpan, RowSpan, AllowMergeRC);
}

void TRVTableItemInfo::UnmergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan, bool UnmergeRows,
                                    bool UnmergeCols) {
  // The cell editor comes back on its cell (or the cell that takes its place) afterwards.
  SaveInplace();
  // The bracket is opened by hand because it must close before the cell editor is restored, and
  // because the four closing steps run even when the grid operation throws.
  BeginUndoBracket(rvutTableSplit);
  const TFinally ends([this] {
    EndUndoBracket();
    RestoreInplace();
    RecheckSpelling();
    Changed();
  });
  // The grid takes the row span before the column span, the reverse of this method's own
  // parameters. Both are plain integers, so the compiler would not notice a swap.
  FRows->UnmergeCells(TopRow, LeftCol, RowSpan, ColSpan, UnmergeCols, UnmergeRows);
}

void TRVTableItemInfo::UnmergeSelectedCells(bool UnmergeRows, bool UnmergeCols) {
  int TopRow, LeftCol, ColSpan, RowSpan;
  if (!GetNormalizedSelectionBounds(true, TopRow, LeftCol, ColSpan, RowSpan)) return;
  UnmergeCells(TopRow, LeftCol, ColSpan, RowSpan, UnmergeRows, UnmergeCols);
}

void TRVTableItemInfo::SplitSelectedCellsVertically(int Count) {
  int TopRow, LeftCol, ColSpan, RowSpan;
  if (!GetNormalizedSelectionBounds(true, TopRow, LeftCol, ColSpan, RowSpan)) return;
  CloseInplace(true);
  {
    rvtc::TUndoBracket Bracket(this, rvutTableSplit);
    const int Added = FRows->SplitCellsVertically(TopRow, LeftCol, RowSpan, ColSpan, Count);
    // Select takes offsets to the far corner, not sizes, hence the - 1. With two columns selected
    // and three added, the offset is 4 and five columns end up selected.
    Select(TopRow, LeftCol, RowSpan - 1, Added + ColSpan - 1);
  }
  RecheckSpelling();
  Changed();
}

void TRVTableItemInfo::SplitSelectedCellsHorizontally(int Count) {
  int TopRow, LeftCol, ColSpan, RowSpan;
  if (!GetNormalizedSelectionBounds(true, TopRow, LeftCol, ColSpan, RowSpan)) return;
  CloseInplace(true);
  {
    rvtc::TUndoBracket Bracket(this, rvutTableSplit);
    const int Added = FRows->SplitCellsHorizontally(TopRow, LeftCol, RowSpan, ColSpan, Count);
    Select(TopRow, LeftCol, Added + RowSpan - 1, ColSpan - 1);
  }
  RecheckSpelling();
  Changed();
}

// ---- clearing the selected cells ---------------------------------------------------------------

bool TRVTableItemInfo::CanDeletePartiallySelected() {
  if (!FOptions.Contains(rvtoEditing)) return false;
  if (!FState.Contains(rvtsSelExists) || !GetEditRVData()) return true;
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c) {
      TRVTableCellData* Cell = GetCells(r, c);
      if (Cell && IsCellSelected(r, c) && !Cell->CanClear()) return false;
    }
  return true;
}

void TRVTableItemInfo::DeletePartiallySelected() {
  // The selection is tested first, so the editor is not asked for permission when there is nothing
  // to clear.
  if (!FState.Contains(rvtsSelExists) || !OwnerAllowsChange()) return;
  // The two lists run in parallel: entry i of both names one cell. The editing event is asked for
  // the selected cells before anything changes, and if none is left the command ends without an
  // undo group.
  TRVIntegerList Rows, Cols;
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (GetCells(r, c) && IsCellSelected(r, c) && rvtc::CellMayBeEdited(this, r, c)) {
        Rows.Add(r);
        Cols.Add(c);
      }
  if (Rows.Count() == 0) return;
  const int ItemNo = GetMyItemNo();
  const int ModifyData = BeginModify(ItemNo);
  const TFinally ends([this, ItemNo, ModifyData] {
    EndUndoBracket();
    EndModify(ItemNo, ModifyData);
    RecheckSpelling();
    NotifyChange();
  });
  BeginUndoBracket(rvutDelete);
  FRows->Do_ClearCells(Rows, Cols);
  Changed();
}

// ---- styles in the cells -------------------------------------------------------------------------

void TRVTableItemInfo::ApplyStyleConversionToSubRVDatas(int UserData, bool SelectedOnly, int ConvType) {
  // With SelectedOnly the command keeps the selection, opens the undo group and announces the
  // change itself. Without it these steps are left out and the cells of the whole table are gone
  // through.
  if (!FOptions.Contains(rvtoEditing)) return;
  TRVEditRVData* Data = GetEditRVData();
  TCustomViroZereEdit* Owner = Data ? Data->GetEditor() : nullptr;
  // The hidden editor stands in the owner editor; without one there is nothing to apply with.
  if (!Owner) return;
  if (SelectedOnly && (!FState.Contains(rvtsSelExists) || !OwnerAllowsChange())) return;
  const auto Type = static_cast<TRVEStyleConversionType>(ConvType);
  const int ItemNo = GetMyItemNo();
  // The cell editor's items are in its own document: it closes first.
  CloseInplace(true);
  int ModifyData = 0;
  // The cells stay selected, and the caret in the table, after the command: the document's
  // reformatting sets its own selection back and so would drop the table's.
  rvtc::TKeptCellSelection Kept;
  if (SelectedOnly) {
    Kept = rvtc::TKeptCellSelection{this, Data};
    ModifyData = BeginModify(ItemNo);
    TRVUndoType UndoType = rvutPara;
    if (Type == rvscTextStyle || Type == rvscTextStyleConversion)
      UndoType = rvutStyleNo;
    else if (Type >= rvscParaStyleTemplateReset)
      UndoType = rvutStyleTemplate;
    BeginUndoBracket(UndoType);
  }
  // The item number and modify data are captured by value, so the guard has to come after
  // BeginModify. Kept is captured by reference and is declared earlier, so it outlives the guard.
  const TFinally ends([this, SelectedOnly, ItemNo, ModifyData, &Kept] {
    if (!SelectedOnly) return;
    if (FState.Contains(rvtsModified)) EndModify(ItemNo, ModifyData);
    EndUndoBracket();
    NotifyChange();
    Kept.PutBack();
  });
  TRVTableTemporalEditor Temp(Owner);
  // The conversion runs in the hidden editor, so the owner's handler is lent to it; otherwise the
  // application's conversion code would not be reached.
  if (Type == rvscParaStyleConversion) Temp.OnParaStyleConversion = Owner->OnParaStyleConversion;
  if (Type == rvscTextStyleConversion) Temp.OnStyleConversion = Owner->OnStyleConversion;
  TRVEditRVData* TD = Temp.GetEditRVData();
  TRVUndoMultiCellsModify* Record = RVTableAddMultiCellsUndo(Data, ItemNo);
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c) {
      TRVTableCellData* Cell = GetCells(r, c);
      if (!Cell || (SelectedOnly && !IsCellSelected(r, c)) || !CanEditCell(r, c, true)) continue;
      // The items are moved, not copied: until the second DrainFrom they are in the hidden editor
      // and not in the cell. A new way out of this loop body has to bring them back first.
      TD->Clear();
      TD->DrainFrom(Cell);
      Temp.Format();
      TD->SelectAll();
      TD->State.Include(rvstSkipFormatting);
      try {
        switch (Type) {
          case rvscParaStyle: Temp.ApplyParaStyle(UserData); break;
          case rvscTextStyle: Temp.ApplyTextStyle(UserData); break;
          case rvscParaStyleConversion: Temp.ApplyParaStyleConversion(UserData, true); break;
          case rvscTextStyleConversion: Temp.ApplyStyleConversion(UserData, true); break;
          case rvscParaStyleTemplateReset: Temp.ApplyParaStyleTemplate(UserData, true, true); break;
          case rvscParaStyleTemplateNoReset: Temp.ApplyParaStyleTemplate(UserData, false, true); break;
          case rvscTextStyleTemplateReset: Temp.ApplyTextStyleTemplate(UserData, true, true); break;
          case rvscTextStyleTemplateNoReset: Temp.ApplyTextStyleTemplate(UserData, false, true); break;
        }
      } catch (...) {
        // The cell gets its items back whatever happened to them.
        TD->State.Exclude(rvstSkipFormatting);
        Cell->DrainFrom(TD);
        throw;
      }
      TD->State.Exclude(rvstSkipFormatting);
      // Cells without undo steps leave no entry. CountList tells which steps belong to which cell:
      // two cells with 2 and 3 steps give counts 2 and 3 and five steps in one list, the first two
      // being the first cell's.
      if (TD->UndoList->Count() > 0 && Record) {
        Record->RowList.Add(r);
        Record->ColList.Add(c);
        Record->CountList.Add(TD->UndoList->Count());
        // The steps move in order; the hidden editor's list forgets them.
        while (TD->UndoList->Count() > 0) {
          auto* Step = static_cast<TRVUndoInfos*>(TD->UndoList->Get(0));
          TD->UndoList->DeleteAsPointer(0);
          Step->ChangeUndoList(Record->UndoList.get());
          Record->UndoList->Add(Step);
        }
      }
      Changed();
      Cell->DrainFrom(TD);
    }
  if (Type == rvscTextStyle || Type >= rvscTextStyleConversion) RecheckSpelling();
}
