/*
 * Changes the structure of a table's grid: inserts, deletes, splits, unmerges, clears and restores
 * rows, columns and cells, and records how to undo it. Methods such as InsertCols or DeleteRows
 * work out the cells concerned and carry out the change through Do_ steps, which ask for an undo
 * record, store the old state in it and then change the grid. Without a record, removed cells are
 * freed instead of handed over. A merged cell stands at its top left position with its spans, and
 * the other positions it covers hold null; spans and nulls must agree again when an operation
 * ends. The reverse steps, such as Do_UninsertRows, record themselves too, with Flag turned round,
 * so an undo can itself be undone.
 */
#include <memory>
#include <utility>
#include <vector>

#include "engine/document/RVTextItems.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVEdit.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableUndo.h"

namespace rvtablegrid_detail {

[[noreturn]] void RaiseBadIndex() { throw EViroZereError("Invalid row or column index"); }

// Opens the item-modify bracket of a structure operation and closes it on every way out.
class TModifyBracket {
 public:
  // Callers pass GetUndoItemNo, which is -1 when nothing is recorded; FData is then null and both
  // calls are skipped. Brackets may nest: SplitCellAlong holds one while the InsertCols it calls
  // opens its own.
  TModifyBracket(TCustomRVData* RVData, int ItemNo)
      : FData(ItemNo >= 0 ? dynamic_cast<TRVEditRVData*>(RVData) : nullptr), FItemNo(ItemNo) {
    if (FData) FData->Do_ItemModifyTerminator(FItemNo, true);
  }
  ~TModifyBracket() {
    if (FData) FData->Do_ItemModifyTerminator(FItemNo, false);
  }
  // A copy would close the same bracket a second time from its destructor.
  TModifyBracket(const TModifyBracket&) = delete;
  TModifyBracket& operator=(const TModifyBracket&) = delete;

 private:
  TRVEditRVData* FData;
  int FItemNo;
};

// A new cell of the table's cell class that takes Source's attributes (sizes divided by the
// spans given) and its first text and paragraph style for its empty item.
// Frees a cell of Rows that no undo record keeps; its listed items leave their lists first.
void FreeCell(TRVTableRows& Rows, TRVTableCellData* Cell) {
  // Null is accepted, so callers can pass on whatever a position held, even a covered one. The
  // grid is not touched here: the caller has to take the pointer out of its row.
  if (!Cell) return;
  RVTableForgetListedItems(Rows.FMainRVData, {Cell});
  delete Cell;
}

// One axis of the grid, so that an operation written once along "lines" serves rows (Cols
// false) and columns alike. A position on it is (Line, Across): the index along the axis and
// the index on the other one.
struct TGridAxis {
  bool Cols;

  int Row(int Line, int Across) const { return Cols ? Across : Line; }
  int Col(int Line, int Across) const { return Cols ? Line : Across; }
  int LineCount(const TRVTableRows& Rows) const { return Cols ? Rows.FTable->ColCount() : Rows.Count(); }
  int AcrossCount(const TRVTableRows& Rows) const { return Cols ? Rows.Count() : Rows.FTable->ColCount(); }
  // The cell's span along the axis and across it.
  int Span(const TRVTableCellData* Cell) const { return Cols ? Cell->FColSpan : Cell->FRowSpan; }
  int CrossSpan(const TRVTableCellData* Cell) const { return Cols ? Cell->FRowSpan : Cell->FColSpan; }
  // The cell covering (Line, Across) and its own position (left at the position given when
  // there is none).
  TRVTableCellData* MainCell(const TRVTableRows& Rows, int Line, int Across, int& MLine, int& MAcross) const {
    int MRow = Row(Line, Across), MCol = Col(Line, Across);
    TRVTableCellData* Cell = Rows.GetMainCell(MRow, MCol, MRow, MCol);
    MLine = Cols ? MCol : MRow;
    MAcross = Cols ? MRow : MCol;
    return Cell;
  }
};

// Before Count lines go in at Index: each cell that starts before Index and reaches into it
// spans the new lines too. Marks the positions across that such cells cover.
std::vector<bool> WidenSpansOver(TRVTableRows& Rows, TGridAxis Axis, int Index, int Count) {
  const int nAcross = Axis.AcrossCount(Rows);
  std::vector<bool> Flags(static_cast<std::size_t>(nAcross), false);
  // Inserting behind the last line widens nothing, as no cell can reach past the grid, and there
  // is no line Index to look up.
  if (Index >= Axis.LineCount(Rows)) return Flags;
  // Goes from the far end and jumps to just before each cell found, so a cell several positions
  // wide across is widened once.
  for (int a = nAcross - 1; a >= 0;) {
    int MLine = Index, MAcross = a;
    TRVTableCellData* Cell = Axis.MainCell(Rows, Index, a, MLine, MAcross);
    if (Cell && MLine < Index && MLine + Axis.Span(Cell) - 1 >= Index) {
      for (int x = MAcross; x < MAcross + Axis.CrossSpan(Cell); ++x) Flags[static_cast<std::size_t>(x)] = true;
      Rows.Do_SetSpan(Axis.Row(MLine, MAcross), Axis.Col(MLine, MAcross), Axis.Cols, Axis.Span(Cell) + Count);
    }
    a = MAcross - 1;
  }
  return Flags;
}

// The number of positions from From on, at most Max, before the first one Flags marks: how far
// a copied span may reach without running into a cell that spans over the inserted lines.
int UnmarkedRun(const std::vector<bool>& Flags, int From, int Max) {
  // With marks at position 2 only, From 0 and Max 4 give 2. The callers ask from an unmarked
  // position with a span of at least 1, so they get at least 1; their loops advance by this number
  // and would stand still on 0.
  int n = 0;
  while (n < Max && From + n < static_cast<int>(Flags.size()) && !Flags[static_cast<std::size_t>(From + n)]) ++n;
  return n;
}

// Deletes Count lines from Index on. Cells spanning past the deleted lines are first split at
// their far edge; cells that start before and reach into them lose the deleted part of their
// span (and, with DecreaseBest, the same share of their best size).
void DeleteLines(TRVTableRows& Rows, TGridAxis Axis, int Index, int Count, bool DecreaseBest) {
  const int nLines = Axis.LineCount(Rows), nAcross = Axis.AcrossCount(Rows);
  if (Index < 0 || Index >= nLines || Count <= 0 || (Index == 0 && Count > nLines)) RaiseBadIndex();
  if (Index + Count > nLines) Count = nLines - Index;
  TModifyBracket Bracket(Rows.FMainRVData, Rows.GetUndoItemNo());
  const int Last = Index + Count - 1;
  for (int a = nAcross - 1; a >= 0;) {
    int MLine = Last, MAcross = a;
    TRVTableCellData* Cell = Axis.MainCell(Rows, Last, a, MLine, MAcross);
    if (Cell && MLine >= Index && MLine + Axis.Span(Cell) - 1 > Last) {
      if (Axis.Cols)
        Rows.Do_SplitCellVert(MAcross, MLine, Index + Count, DecreaseBest);
      else
        Rows.Do_SplitCellHorz(MLine, MAcross, Index + Count, DecreaseBest);
    }
    a = MAcross - 1;
  }
  // Second pass, at the first deleted line, for the cells that start before it. They keep their
  // place and content and are only shortened.
  for (int a = nAcross - 1; a >= 0;) {
    int MLine = Index, MAcross = a;
    TRVTableCellData* Cell = Axis.MainCell(Rows, Index, a, MLine, MAcross);
    if (Cell && MLine < Index) {
      const int OldSpan = Axis.Span(Cell);
      const int NewSpan = MLine + OldSpan - 1 > Last ? OldSpan - Count : Index - MLine;
      const int MRow = Axis.Row(MLine, MAcross), MCol = Axis.Col(MLine, MAcross);
      // The best size is scaled by the old span: a width of 100 over 5 columns cut to 3 becomes
      // 60. A percentage, held as a negative number, scales the same way.
      if (DecreaseBest) {
        if (Axis.Cols)
          Rows.Do_SetCellBestWidth(MRow, MCol, Cell->GetBestWidth() * NewSpan / OldSpan);
        else
          Rows.Do_SetCellBestHeight(MRow, MCol, Cell->GetBestHeight() * NewSpan / OldSpan);
      }
      Rows.Do_SetSpan(MRow, MCol, Axis.Cols, NewSpan);
    }
    a = MAcross - 1;
  }
  // Now no cell that starts in the deleted lines reaches beyond them, and the cells that cross
  // them no longer count them in their spans, so whole lines can be taken out.
  if (Axis.Cols)
    Rows.Do_DeleteCols(Index, Count);
  else
    Rows.Do_DeleteRows(Index, Count);
}

// Splits the cell at (Row, Col) into Count cells along the axis (side by side for columns). A
// cell spanning fewer lines gets new lines after each of its own, which the other cells of
// those lines are merged over; one spanning more is unmerged and its lines merged again into
// Count cells. Returns the number of lines added.
int SplitCellAlong(TRVTableRows& Rows, TGridAxis Axis, int Row, int Col, int Count) {
  TRVTableCellData* Cell = Rows.GetRow(Row)->GetCell(Col);
  // A covered position has no cell to split. The result 0 means the grid did not grow.
  if (Count <= 1 || !Cell) return 0;
  TModifyBracket Bracket(Rows.FMainRVData, Rows.GetUndoItemNo());
  const int Line = Axis.Cols ? Col : Row, Across = Axis.Cols ? Row : Col;
  int Span = Axis.Span(Cell);
  // Unmerges along the axis alone, so the cell keeps its extent across. Span still holds the
  // former span, which the cases below compare with Count; if the two are equal, the unmerging has
  // already done the work.
  if (Span > 1) Rows.UnmergeCell(Row, Col, Axis.Cols, !Axis.Cols);
  // Merges Len lines from (L, A) on, CrossSpan wide across.
  const auto MergeAlong = [&](int L, int A, int Len, int CrossSpan) {
    Rows.MergeCells(Axis.Row(L, A), Axis.Col(L, A), Axis.Cols ? Len : CrossSpan, Axis.Cols ? CrossSpan : Len, true,
                    Axis.Cols);
  };
  int Result = 0;
  // Shares the wanted cells out over the lines there are. With Span 2 and Count 5, the second line
  // becomes 5 / 2 = 2 lines, then the first takes the remaining 3: five lines, of which three are
  // new. Going from the last line back keeps the numbers of the earlier lines valid while lines
  // are inserted.
  if (Span < Count) {
    Result = Count - Span;
    for (int k = Span - 1; k >= 0; --k) {
      const int l = Line + k;
      const int n = Count / (k + 1);
      if (n > 1) {
        if (Axis.Cols)
          Rows.InsertCols(l + 1, n - 1, true, l);
        else
          Rows.InsertRows(l + 1, n - 1, true, l);
        // The insertion also gave the other cells of line l copies on the new lines. Each is
        // merged over its copies so that it looks unsplit.
        for (int a = Axis.AcrossCount(Rows) - 1; a >= 0;) {
          int MLine = l, MAcross = a;
          TRVTableCellData* M = Axis.MainCell(Rows, l, a, MLine, MAcross);
          // Skips the cell being split and cells that started before line l, which the insertion
          // has widened already.
          if (M && MAcross != Across && MLine == l) {
            int LastLine = l + n - 1, LastAcross = MAcross;
            TRVTableCellData* LastCell = Axis.MainCell(Rows, l + n - 1, MAcross, LastLine, LastAcross);
            // The length runs from the cell's line to the end of the cell found at the last new
            // line. With n = 3 and single cells this is l + 2 + 1 - l = 3; a cell that was widened
            // finds itself there and gets its present span.
            MergeAlong(MLine, MAcross, LastLine + (LastCell ? Axis.Span(LastCell) : 1) - MLine, Axis.CrossSpan(M));
          }
          a = MAcross - 1;
        }
      }
      Count -= n;
    }
  } else if (Count < Span) {
    // Fewer cells than lines: groups are merged from the far end. Span 5 into 2 cells gives 5 / 2
    // = 2 lines for the last group and 3 / 1 = 3 for the first.
    int End = Line + Span;
    while (Span > 0 && Count > 0) {
      const int n = Span / Count;
      End -= n;
      if (n > 1)
        MergeAlong(End, Across, n, Axis.CrossSpan(Rows.GetRow(Axis.Row(End, Across))->GetCell(Axis.Col(End, Across))));
      Span -= n;
      --Count;
    }
  }
  return Result;
}

// Takes Count rows from Row on out of the table: into Kept, their cells told they move to
// Record, while undo is recorded (Kept given), else freed.
void TakeOutRows(TRVTableRows& Rows, int Row, int Count, TRVUndoInfo* Record, std::vector<TRVTableRow*>* Kept) {
  for (int i = 0; i < Count; ++i) {
    // Row stays the same on each turn because the rows below move up when one is taken out. Kept
    // therefore receives the rows from top to bottom.
    TRVTableRow* R = Rows.GetRow(Row);
    Rows.DeleteAsPointer(Row);
    if (!Kept) {
      std::vector<TRVTableCellData*> Cells;
      for (int c = 0; c < R->Count(); ++c)
        if (TRVTableCellData* Cell = R->GetCell(c)) Cells.push_back(Cell);
      RVTableForgetListedItems(Rows.FMainRVData, Cells);
      delete R;
      continue;
    }
    for (int c = 0; c < R->Count(); ++c)
      if (TRVTableCellData* Cell = R->GetCell(c)) Cell->MovingToUndoList(Record);
    // The row now belongs to the record, so it must not refer back to the table's rows.
    R->FRows = nullptr;
    Kept->push_back(R);
  }
}

}  // namespace rvtablegrid_detail

using namespace rvtablegrid_detail;

// ---- undo recording ----------------------------------------------------------------------------

int TRVTableRows::GetUndoItemNo() const {
  // The result -1 stands for no undo: a table not yet inserted in a document, a document that is
  // not an edit document, or one without an undo list. The Do_ steps then work without a record
  // and free what they remove.
  if (!FTable || !FTable->FState.Contains(rvtsInserted)) return -1;
  auto* Data = dynamic_cast<TRVEditRVData*>(FMainRVData);
  if (!Data || !Data->GetUndoList()) return -1;
  return FTable->GetMyItemNo();
}

TRVUndoModifyItemProps* TRVTableRows::AddUndo(TRVUndoModifyItemPropsClass Make, bool AffectWidth, bool AffectSize) {
  const int ItemNo = GetUndoItemNo();
  if (ItemNo < 0) return nullptr;
  return RVTableAddUndo(FMainRVData, Make, ItemNo, AffectWidth, AffectSize);
}

template <class T>
static T* AddTableUndo(TRVTableRows* Rows, bool AffectWidth, bool AffectSize) {
  // The cast relies on T::Make creating a T. The result is null when nothing is recorded, so each
  // caller tests it before filling it in.
  return static_cast<T*>(Rows->AddUndo(&T::Make, AffectWidth, AffectSize));
}

void TRVTableItemInfo::MovingToUndoList(int ItemNo, TCustomRVData* ARVData, TObject* AContainerUndoItem) {
  TRVCustomTableItemInfo::MovingToUndoList(ItemNo, ARVData, AContainerUndoItem);
  FState.Exclude(rvtsInserted);
  // A table taken out of a cell editor outlives the editor: it names the root document.
  if (ARVData && ARVData->GetSourceRVData() != ARVData) FRows->FMainRVData = ARVData->GetAbsoluteRootData();
  // The cells' items leave the document's lists with the table, and the cells answer through the
  // record while it holds them, as cells taken out alone do (MovingFromUndoList brings both back).
  auto* Record = dynamic_cast<TRVUndoInfo*>(AContainerUndoItem);
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c) {
      TRVTableCellData* Cell = GetCells(r, c);
      // A cell that already belongs to a record is passed over, so its items are not moved out
      // twice.
      if (!Cell || Cell->ContainerUndoItem) continue;
      // The worker may stand in the cell: it leaves the document with the table.
      Cell->LeavingLiveSpelling();
      for (int i = 0; i < Cell->ItemCount(); ++i) Cell->GetItem(i)->MovingToUndoList(i, Cell, AContainerUndoItem);
      Cell->ContainerUndoItem = Record;
    }
}

// ---- elementary steps --------------------------------------------------------------------------

void TRVTableRows::Do_InsertRows(int Row, int Count, std::vector<TRVTableRow*>* Held) {
  const int nCols = FTable->ColCount();
  if (auto* U = AddTableUndo<TRVUndoInsertTableRows>(this, true, true)) {
    U->Row = Row;
    U->Count = Count;
    U->Flag = false;
  }
  // Grow the capacity in steps: a quarter above 64 entries, 16 from 9 on, 4 below.
  int Cap = GetCapacity();
  while (Cap < this->Count() + Count) Cap += Cap > 64 ? Cap / 4 : (Cap > 8 ? 16 : 4);
  // From a capacity of 4, a need of 30 gives 8, 12, 28 and then 44.
  SetCapacity(Cap);
  // Rows kept by a record are put back if their number fits; otherwise new rows are made. The swap
  // empties Held at once, which passes the ownership of the rows to the table.
  if (Held && static_cast<int>(Held->size()) == Count) {
    std::vector<TRVTableRow*> Rows;
    Rows.swap(*Held);
    for (int i = 0; i < Count; ++i) {
      TRVTableRow* R = Rows[static_cast<std::size_t>(i)];
      InsertRow(Row + i, R);
      for (int c = 0; c < R->Count(); ++c)
        if (TRVTableCellData* Cell = R->GetCell(c)) {
          // The cell's link to its row is set again before its items come back into the document.
          Cell->FList = R;
          Cell->MovingFromUndoList();
        }
    }
    return;
  }
  // New rows come filled with cells at each position. A caller that has a cell spanning over them
  // must free the covered ones, as InsertRows does.
  for (int i = 0; i < Count; ++i) InsertRow(Row + i, new TRVTableRow(nCols, this, FMainRVData));
}

// Takes out rows that Do_InsertRows put in. With a record, the rows themselves go into it, so that
// the insertion can be repeated with the same cells and their content.
void TRVTableRows::Do_UninsertRows(int Row, int Count) {
  auto* U = AddTableUndo<TRVUndoInsertTableRows>(this, true, true);
  if (U) {
    U->Row = Row;
    U->Count = Count;
    U->Flag = true;
  }
  TakeOutRows(*this, Row, Count, U, U ? &U->Rows : nullptr);
}

// Makes one row longer and moves its later cells to the right; the caller has to bring the other
// rows to the same length. A cell passed in Held is used again, and Held is set to null because
// the row now owns the cell.
void TRVTableRows::Do_InsertCell(int Row, int Col, TRVTableCellData** Held) {
  if (auto* U = AddTableUndo<TRVUndoInsertTableCell>(this, true, true)) {
    U->Row = Row;
    U->Col = Col;
    U->Flag = false;
  }
  if (Held && *Held) {
    TRVTableCellData* Cell = *Held;
    *Held = nullptr;
    GetRow(Row)->InsertCell(Col, Cell);
    Cell->MovingFromUndoList();
    return;
  }
  GetRow(Row)->Insert(Col);
}

void TRVTableRows::Do_UninsertCell(int Row, int Col) {
  auto* U = AddTableUndo<TRVUndoInsertTableCell>(this, true, true);
  if (U) {
    U->Row = Row;
    U->Col = Col;
    U->Flag = true;
  }
  TRVTableCellData* Cell = GetRow(Row)->GetCell(Col);
  // Takes the position out of the row without freeing the cell, which goes either to the record or
  // to FreeCell.
  GetRow(Row)->DeleteAsPointer(Col);
  if (U && Cell) {
    Cell->MovingToUndoList(U);
    U->Cell = Cell;
  } else {
    FreeCell(*this, Cell);
  }
}

// The covered cells must be empty: they are freed and the record keeps their number, not their
// content. The row keeps its length, as the cells are replaced with null.
void TRVTableRows::Do_SpreadOverEmptyCells(int Row, int Col, int ColSpan) {
  if (auto* U = AddTableUndo<TRVUndoSpreadOverEmptyCells>(this, true, true)) {
    U->Row = Row;
    U->Col = Col;
    U->ColSpan = ColSpan;
    U->Flag = false;
  }
  TRVTableRow* R = GetRow(Row);
  R->GetCell(Col)->FColSpan = ColSpan;
  for (int c = Col + 1; c < Col + ColSpan; ++c) {
    TRVTableCellData* Cell = R->GetCell(c);
    R->PutCell(c, nullptr);
    FreeCell(*this, Cell);
  }
}

void TRVTableRows::Do_UnspreadOverEmptyCells(int Row, int Col, int ColSpan) {
  if (auto* U = AddTableUndo<TRVUndoSpreadOverEmptyCells>(this, true, true)) {
    U->Row = Row;
    U->Col = Col;
    U->ColSpan = ColSpan;
    U->Flag = true;
  }
  TRVTableRow* R = GetRow(Row);
  R->GetCell(Col)->FColSpan = 1;
  // Removing the null and inserting at the same index puts a new cell there without changing the
  // row's length.
  for (int c = Col + 1; c < Col + ColSpan; ++c) {
    R->DeleteAsPointer(c);
    R->Insert(c);
  }
}

// Changes the number alone. The caller must make the covered positions agree with it, for instance
// with Do_InsertEmptyCells after widening a cell.
void TRVTableRows::Do_SetSpan(int Row, int Col, bool IsColSpan, int Span) {
  TRVTableCellData* Cell = GetRow(Row)->GetCell(Col);
  int& Field = IsColSpan ? Cell->FColSpan : Cell->FRowSpan;
  if (auto* U = AddTableUndo<TRVUndoSpan>(this, true, true)) {
    U->IsColSpan = IsColSpan;
    U->Row = Row;
    U->Col = Col;
    U->OldSpan = Field;
  }
  Field = Span;
}

void TRVTableRows::Do_ChangeEmptyCellStyles(int Row, int Col, int StyleNo, int ParaNo) {
  TRVTableCellData* Cell = GetRow(Row)->GetCell(Col);
  // Meant for an empty cell: the record keeps the styles of its first item and no content, while
  // the cell's items are cleared. An empty text item is added afterwards so that the cell is not
  // left without items.
  if (auto* U = AddTableUndo<TRVUndoChangeEmptyCellStyles>(this, true, true)) {
    U->Row = Row;
    U->Col = Col;
    U->StyleNo = Cell->ItemCount() ? Cell->GetItem(0)->StyleNo : 0;
    U->ParaNo = Cell->GetFirstParaStyleNo();
  }
  Cell->Clear();
  Cell->AddNL(TRVUnicodeString(), StyleNo, ParaNo);
}

// Turns a rectangle of empty cells into covered positions for a cell that spans over it. No
// content is kept for undo; Do_UnfreeEmptyCells puts new cells in their place.
void TRVTableRows::Do_FreeEmptyCells(int Row, int Col, int RowCount, int ColCount) {
  if (auto* U = AddTableUndo<TRVUndoFreeEmptyCell>(this, true, true)) {
    U->Flag = false;
    U->Row = Row;
    U->Col = Col;
    U->RowSpan = RowCount;
    U->ColSpan = ColCount;
  }
  for (int r = Row; r < Row + RowCount; ++r)
    for (int c = Col; c < Col + ColCount; ++c) {
      TRVTableCellData* Cell = GetRow(r)->GetCell(c);
      GetRow(r)->PutCell(c, nullptr);
      FreeCell(*this, Cell);
    }
}

void TRVTableRows::Do_UnfreeEmptyCells(int Row, int Col, int RowCount, int ColCount) {
  if (auto* U = AddTableUndo<TRVUndoFreeEmptyCell>(this, true, true)) {
    U->Flag = true;
    U->Row = Row;
    U->Col = Col;
    U->RowSpan = RowCount;
    U->ColSpan = ColCount;
  }
  for (int r = Row; r < Row + RowCount; ++r)
    for (int c = Col; c < Col + ColCount; ++c) {
      GetRow(r)->DeleteAsPointer(c);
      GetRow(r)->Insert(c);
    }
}

// Adds positions without cells and so lengthens the rows, where Do_FreeEmptyCells keeps their
// length. The positions must be covered by a cell whose span counts them.
void TRVTableRows::Do_InsertEmptyCells(int Row, int Col, int RowCount, int ColCount) {
  if (auto* U = AddTableUndo<TRVUndoInsertEmptyCell>(this, true, true)) {
    U->Flag = false;
    U->Row = Row;
    U->Col = Col;
    U->RowCount = RowCount;
    U->ColCount = ColCount;
  }
  for (int r = Row; r < Row + RowCount; ++r)
    for (int i = 0; i < ColCount; ++i) GetRow(r)->InsertPointer(Col);
}

void TRVTableRows::Do_UninsertEmptyCells(int Row, int Col, int RowCount, int ColCount) {
  if (auto* U = AddTableUndo<TRVUndoInsertEmptyCell>(this, true, true)) {
    U->Flag = true;
    U->Row = Row;
    U->Col = Col;
    U->RowCount = RowCount;
    U->ColCount = ColCount;
  }
  // Removes the positions without freeing anything, so they must hold no cells.
  for (int r = Row; r < Row + RowCount; ++r)
    for (int i = 0; i < ColCount; ++i) GetRow(r)->DeleteAsPointer(Col);
}

void TRVTableRows::Do_SplitCellHorz(int Row, int Col, int Row2, bool DecreaseHeight) {
  TRVTableCellData* Cell = GetRow(Row)->GetCell(Col);
  if (auto* U = AddTableUndo<TRVUndoCellSpitHorz>(this, false, true)) {
    U->Flag = false;
    U->DecreaseHeight = DecreaseHeight;
    U->Row = Row;
    U->Col = Col;
    U->Row2 = Row2;
    U->OldBestHeight = Cell->GetBestHeight();
  }
  // Row2 must lie inside the cell, below its first row. A cell at row 1 with span 4, split at row
  // 4, gives Lower = 1 + 4 - 4 = 1 and Upper = 3; a best height of 100 becomes 25 for the new cell
  // and, with DecreaseHeight, 75 for the old one.
  const int Span = Cell->FRowSpan, Lower = Row + Span - Row2, Upper = Span - Lower;
  const TRVStyleLength Best = Cell->GetBestHeight();
  TRVTableRow* R2 = GetRow(Row2);
  // Position (Row2, Col) was covered and held null; it is replaced with a new cell. The content
  // stays in the upper cell.
  R2->DeleteAsPointer(Col);
  TRVTableCellData* NewCell = R2->Insert(Col);
  NewCell->AssignAttributesFrom(Cell, false, 1, 1);
  NewCell->FColSpan = Cell->FColSpan;
  NewCell->FRowSpan = Lower;
  NewCell->SetBestHeight(Lower * Best / Span);
  if (DecreaseHeight) Cell->SetBestHeight(Upper * Best / Span);
  Cell->FRowSpan = Upper;
}

void TRVTableRows::Do_JoinCellHorz(int Row, int Col, int Row2, TRVStyleLength OldBestHeight, bool DecreaseHeight) {
  TRVTableCellData* Cell = GetRow(Row)->GetCell(Col);
  TRVTableCellData* Lower = GetRow(Row2)->GetCell(Col);
  if (auto* U = AddTableUndo<TRVUndoCellSpitHorz>(this, false, true)) {
    U->Flag = true;
    U->DecreaseHeight = DecreaseHeight;
    U->Row = Row;
    U->Col = Col;
    U->Row2 = Row2;
  }
  // The old height is passed in because the split may have rounded it. The lower cell is freed
  // with whatever it holds, after its span has been added back.
  Cell->SetBestHeight(OldBestHeight);
  Cell->FRowSpan += Lower->FRowSpan;
  GetRow(Row2)->PutCell(Col, nullptr);
  FreeCell(*this, Lower);
}

void TRVTableRows::Do_SplitCellVert(int Row, int Col, int Col2, bool DecreaseWidth) {
  TRVTableCellData* Cell = GetRow(Row)->GetCell(Col);
  if (auto* U = AddTableUndo<TRVUndoCellSpitVert>(this, true, true)) {
    U->Flag = false;
    U->DecreaseWidth = DecreaseWidth;
    U->Row = Row;
    U->Col = Col;
    U->Col2 = Col2;
    U->OldBestWidth = Cell->GetBestWidth();
  }
  // A cell at column 0 with span 3, split at column 2, gives Right = 1 and Left = 2. A best width
  // of -60, meaning 60 percent, becomes -20 and -40.
  const int Span = Cell->FColSpan, Right = Col + Span - Col2, Left = Span - Right;
  const TRVHTMLLength Best = Cell->GetBestWidth();
  TRVTableRow* R = GetRow(Row);
  R->DeleteAsPointer(Col2);
  TRVTableCellData* NewCell = R->Insert(Col2);
  NewCell->AssignAttributesFrom(Cell, false, 1, 1);
  NewCell->FRowSpan = Cell->FRowSpan;
  NewCell->FColSpan = Right;
  NewCell->SetBestWidth(Right * Best / Span);
  // The two parts stand side by side in the same rows, so the height is copied whole and not
  // shared.
  NewCell->SetBestHeight(Cell->GetBestHeight());
  if (DecreaseWidth) Cell->SetBestWidth(Left * Best / Span);
  Cell->FColSpan = Left;
}

void TRVTableRows::Do_JoinCellVert(int Row, int Col, int Col2, TRVHTMLLength OldBestWidth, bool DecreaseWidth) {
  TRVTableCellData* Cell = GetRow(Row)->GetCell(Col);
  TRVTableCellData* Right = GetRow(Row)->GetCell(Col2);
  if (auto* U = AddTableUndo<TRVUndoCellSpitVert>(this, true, true)) {
    U->Flag = true;
    U->DecreaseWidth = DecreaseWidth;
    U->Row = Row;
    U->Col = Col;
    U->Col2 = Col2;
  }
  Cell->SetBestWidth(OldBestWidth);
  Cell->FColSpan += Right->FColSpan;
  GetRow(Row)->PutCell(Col2, nullptr);
  FreeCell(*this, Right);
}

void TRVTableRows::Do_DeleteRows(int Row, int Count) {
  auto* U = AddTableUndo<TRVUndoDeleteRows>(this, true, true);
  if (U) {
    U->Flag = false;
    U->Row = Row;
    U->Count = Count;
  }
  TakeOutRows(*this, Row, Count, U, U ? &U->Rows : nullptr);
}

void TRVTableRows::Do_RestoreRows(int Row, std::vector<TRVTableRow*>& Rows) {
  if (auto* U = AddTableUndo<TRVUndoDeleteRows>(this, true, true)) {
    U->Flag = true;
    U->Row = Row;
    U->Count = static_cast<int>(Rows.size());
  }
  // Takes rows from the end of the list and inserts each at the same index: for kept rows A, B, C,
  // first C goes in, then B above it, then A. This restores the order and leaves the list empty,
  // the table owning the rows again.
  while (!Rows.empty()) {
    TRVTableRow* R = Rows.back();
    Rows.pop_back();
    InsertRow(Row, R);
    for (int c = 0; c < R->Count(); ++c)
      if (TRVTableCellData* Cell = R->GetCell(c)) {
        Cell->FList = R;
        Cell->MovingFromUndoList();
        Cell->Inserted(Cell);
      }
  }
}

void TRVTableRows::Do_DeleteCols(int Col, int Count) {
  auto* U = AddTableUndo<TRVUndoDeleteCols>(this, true, true);
  if (U) {
    U->Flag = false;
    U->Col = Col;
    U->Count = Count;
  }
  for (int r = 0; r < this->Count(); ++r) {
    TRVTableRow* R = GetRow(r);
    // Going from right to left keeps the remaining indices valid. It also sets the order of
    // CellsList that Do_RestoreCols relies on: row by row, and last column first.
    for (int c = Col + Count - 1; c >= Col; --c) {
      TRVTableCellData* Cell = R->GetCell(c);
      R->DeleteAsPointer(c);
      if (!U) {
        FreeCell(*this, Cell);
        continue;
      }
      if (Cell) Cell->MovingToUndoList(U);
      // A covered position is stored as null. Leaving it out would shift the cells of all later
      // entries when the list is read back by position.
      U->CellsList.push_back(Cell);
    }
  }
}

void TRVTableRows::Do_RestoreCols(int Col, int Count, std::vector<TRVTableCellData*>& Cells) {
  if (auto* U = AddTableUndo<TRVUndoDeleteCols>(this, true, true)) {
    U->Flag = true;
    U->Col = Col;
    U->Count = Count;
  }
  // Every row gets its cells back before any cell's items come back: a note or a list marker
  // entering its list walks the whole grid to find its place.
  std::vector<TRVTableCellData*> Restored;
  std::size_t k = 0;
  for (int r = 0; r < this->Count(); ++r) {
    TRVTableRow* R = GetRow(r);
    // Each cell goes in at Col and pushes the earlier ones to the right. If columns 1 and 2 held b
    // and c, the list has c, b, and inserting them in that order gives b, c again.
    for (int i = 0; i < Count; ++i, ++k) {
      // The list entry is emptied as the cell is taken, so the cell has one owner. A list that is
      // too short gives null positions.
      TRVTableCellData* Cell = k < Cells.size() ? std::exchange(Cells[k], nullptr) : nullptr;
      R->InsertCell(Col, Cell);
      if (Cell) Restored.push_back(Cell);
    }
  }
  Cells.clear();
  for (TRVTableCellData* Cell : Restored) {
    Cell->MovingFromUndoList();
    Cell->Inserted(Cell);
  }
}

void TRVTableRows::Do_SetCellBestWidth(int Row, int Col, TRVHTMLLength Value) {
  TRVTableCellData* Cell = GetRow(Row)->GetCell(Col);
  // An unchanged value leaves no record, so a repeated call adds no empty step to the undo list.
  if (Cell->GetBestWidth() == Value) return;
  if (auto* U = AddTableUndo<TRVUndoModifyCellIntProperty>(this, true, true)) {
    U->Row = Row;
    U->Col = Col;
    U->PropertyName = u"BestWidth";
    U->Value = Cell->GetBestWidth();
  }
  Cell->SetBestWidth(Value);
}

void TRVTableRows::Do_SetCellBestHeight(int Row, int Col, TRVStyleLength Value) {
  TRVTableCellData* Cell = GetRow(Row)->GetCell(Col);
  if (Cell->GetBestHeight() == Value) return;
  // Asks for the size to be updated but not the widths, which a height does not affect;
  // Do_SetCellBestWidth asks for both.
  if (auto* U = AddTableUndo<TRVUndoModifyCellIntProperty>(this, false, true)) {
    U->Row = Row;
    U->Col = Col;
    U->PropertyName = u"BestHeight";
    U->Value = Cell->GetBestHeight();
  }
  Cell->SetBestHeight(Value);
}

void TRVTableRows::Do_SetVisibleBorders(int Row, int Col, bool Left, bool Right, bool Top, bool Bottom) {
  // A negative Row means the borders of the table itself; otherwise (Row, Col) must be a main
  // cell.
  TRVBooleanRect* Borders = Row < 0 ? FTable->GetVisibleBorders() : GetRow(Row)->GetCell(Col)->GetVisibleBorders();
  if (auto* U = AddTableUndo<TRVUndoModifyVisibleBorders>(this, false, false)) {
    U->Row = Row;
    U->Col = Col;
    // The rectangle works in the order left, top, right, bottom, while this method's parameters
    // run left, right, top, bottom.
    Borders->GetValues(U->Left, U->Top, U->Right, U->Bottom);
  }
  Borders->SetValues(Left, Top, Right, Bottom);
}

void TRVTableRows::Do_SetRowVAlign(int Row, TRVCellVAlign Value) {
  TRVTableRow* R = GetRow(Row);
  if (R->FVAlign == Value) return;
  if (auto* U = AddTableUndo<TRVUndoRowVAlign>(this, false, true)) {
    U->Row = Row;
    U->OldVAlign = R->FVAlign;
  }
  R->FVAlign = Value;
}

// Like the page break setter below, it asks for no update of width or size, unlike
// Do_SetRowVAlign, which asks for the size.
void TRVTableRows::Do_SetRowKeepTogether(int Row, bool Value) {
  TRVTableRow* R = GetRow(Row);
  if (R->FKeepTogether == Value) return;
  if (auto* U = AddTableUndo<TRVUndoRowKeepTogether>(this, false, false)) {
    U->Row = Row;
    U->OldValue = R->FKeepTogether;
  }
  R->FKeepTogether = Value;
}

void TRVTableRows::Do_SetRowPageBreakBefore(int Row, bool Value) {
  TRVTableRow* R = GetRow(Row);
  if (R->FPageBreakBefore == Value) return;
  if (auto* U = AddTableUndo<TRVUndoRowPageBreakBefore>(this, false, false)) {
    U->Row = Row;
    U->OldValue = R->FPageBreakBefore;
  }
  R->FPageBreakBefore = Value;
}

// ---- rows and columns --------------------------------------------------------------------------

void TRVTableRows::InsertCols(int Index, int Count, bool DivideBestWidth, int CopyIndex) {
  const int nCols = FTable->ColCount(), nRows = this->Count();
  // Index may equal the column count, which appends, and CopyIndex -1 means that no column is
  // copied. The checks come before the first change, so a bad argument leaves the table as it was.
  if (Index < 0 || Index > nCols || CopyIndex < -1 || CopyIndex >= nCols || Count < 0) RaiseBadIndex();
  if (Count == 0) return;
  TModifyBracket Bracket(FMainRVData, GetUndoItemNo());
  const std::vector<bool> Flags = WidenSpansOver(*this, TGridAxis{true}, Index, Count);
  // Goes down the rows and makes each one Count positions longer. Until the loop ends, the rows
  // differ in length.
  for (int r = 0; r < nRows;) {
    if (Flags[static_cast<std::size_t>(r)]) {
      // A cell that was widened above runs through this row's new columns, so they get positions
      // without cells.
      Do_InsertEmptyCells(r, Index, 1, Count);
      ++r;
      continue;
    }
    TRVTableCellData* Source = nullptr;
    if (CopyIndex != -1) {
      int MRow = r, MCol = CopyIndex;
      Source = GetMainCell(r, CopyIndex, MRow, MCol);
      // The source starts in a higher row, whose copies were cut short by a marked row. It is not
      // copied a second time; this row gets plain cells.
      if (MRow != r) Source = nullptr;
      // Row r has no inserted positions yet: MCol is the source's place now.
      if (Source && DivideBestWidth)
        Do_SetCellBestWidth(r, MCol, Source->GetBestWidth() * Source->FColSpan / (Source->FColSpan + Count));
    }
    // The copies span the source's rows, but not into a row where a cell spans over the new
    // columns: that row's new positions are its cell's.
    const int Span = Source ? UnmarkedRun(Flags, r, Source->FRowSpan) : 1;
    for (int i = 0; i < Count; ++i) {
      Do_InsertCell(r, Index);
      if (Source) {
        TRVTableCellData* NewCell = GetRow(r)->GetCell(Index);
        // A copy is one column wide, so it takes the source's width divided by its span. A width
        // of 90 over 2 columns, with one column added and DivideBestWidth, was first lowered to 90
        // * 2 / 3 = 60, and the copy gets 60 / 2 = 30.
        NewCell->AssignAttributesFrom(Source, true, Source->FColSpan, 1);
        NewCell->SetBestHeight(Source->GetBestHeight());
        Do_ChangeEmptyCellStyles(r, Index, Source->GetFirstTextStyleNo(false), Source->GetFirstParaStyleNo());
        if (Span != 1) Do_SetSpan(r, Index, false, Span);
      }
    }
    // The rows below that the copies cover get empty positions here, and the loop then jumps over
    // them.
    if (Span > 1) Do_InsertEmptyCells(r + 1, Index, Span - 1, Count);
    r += Span;
  }
}

void TRVTableRows::InsertRows(int Index, int Count, bool DivideBestHeight, int CopyIndex) {
  const int nCols = FTable->ColCount(), nRows = this->Count();
  if (Index < 0 || Index > nRows || CopyIndex < -1 || CopyIndex >= nRows || Count < 0) RaiseBadIndex();
  if (Count == 0) return;
  TModifyBracket Bracket(FMainRVData, GetUndoItemNo());
  // Must come before the rows go in, as it looks up cells by their old row numbers.
  const std::vector<bool> Flags = WidenSpansOver(*this, TGridAxis{false}, Index, Count);
  // A source row at or below the insertion point moves down with it: when two rows go in at 1, row
  // 3 is found at 5 afterwards.
  if (CopyIndex >= Index) CopyIndex += Count;
  Do_InsertRows(Index, Count);
  if (CopyIndex != -1)
    for (int i = 0; i < Count; ++i) {
      Do_SetRowVAlign(Index + i, GetRow(CopyIndex)->FVAlign);
      Do_SetRowKeepTogether(Index + i, GetRow(CopyIndex)->FKeepTogether);
    }
  for (int c = 0; c < nCols;) {
    if (Flags[static_cast<std::size_t>(c)]) {
      // The new rows arrived full of cells; those that a widened cell covers are removed again.
      Do_FreeEmptyCells(Index, c, Count, 1);
      ++c;
      continue;
    }
    TRVTableCellData* Source = nullptr;
    if (CopyIndex != -1) {
      int MRow = CopyIndex, MCol = c;
      Source = GetMainCell(CopyIndex, c, MRow, MCol);
      // Here c stands inside a cell that starts further left, whose copy was cut short by a marked
      // column. The new cells stay as they were made.
      if (MCol != c) Source = nullptr;
      if (Source && DivideBestHeight)
        Do_SetCellBestHeight(MRow, MCol, Source->GetBestHeight() * Source->FRowSpan / (Source->FRowSpan + Count));
    }
    if (!Source) {
      ++c;
      continue;
    }
    // The copies span the source's columns, but not into a column where a cell spans over the
    // new rows: that column's new positions are its cell's.
    const int Span = UnmarkedRun(Flags, c, Source->FColSpan);
    for (int i = 0; i < Count; ++i) {
      TRVTableCellData* NewCell = GetRow(Index + i)->GetCell(c);
      NewCell->AssignAttributesFrom(Source, true, 1, Source->FRowSpan);
      NewCell->SetBestWidth(Source->GetBestWidth());
      Do_ChangeEmptyCellStyles(Index + i, c, Source->GetFirstTextStyleNo(false), Source->GetFirstParaStyleNo());
      // Comes last because it frees the new cells to the right, which have had no attributes or
      // styles copied to them.
      if (Span > 1) Do_SpreadOverEmptyCells(Index + i, c, Span);
    }
    c += Span;
  }
}

void TRVTableRows::DeleteRows(int Index, int Count, bool DecreaseBestHeight) {
  DeleteLines(*this, TGridAxis{false}, Index, Count, DecreaseBestHeight);
}

void TRVTableRows::DeleteCols(int Index, int Count, bool DecreaseBestWidth) {
  DeleteLines(*this, TGridAxis{true}, Index, Count, DecreaseBestWidth);
}

// ---- merging and splitting ---------------------------------------------------------------------

void TRVTableRows::UnmergeCell(int Row, int Col, bool UnmergeCols, bool UnmergeRows) {
  TRVTableCellData* Cell = GetRow(Row)->GetCell(Col);
  // Returns without a record when the position is covered or the cell has no span in the
  // directions asked for.
  if (!Cell || !((UnmergeCols && Cell->FColSpan != 1) || (UnmergeRows && Cell->FRowSpan != 1))) return;
  Do_Unmerge(Row, Col, UnmergeCols, UnmergeRows);
}

void TRVTableRows::Do_Unmerge(int Row, int Col, bool UnmergeCols, bool UnmergeRows) {
  TRVTableCellData* Cell = GetRow(Row)->GetCell(Col);
  if (auto* U = AddTableUndo<TRVUndoUnmerge>(this, true, true)) {
    U->Flag = false;
    U->UnmergeCols = UnmergeCols;
    U->UnmergeRows = UnmergeRows;
    U->Row = Row;
    U->Col = Col;
    U->OldColSpan = Cell->FColSpan;
    U->OldRowSpan = Cell->FRowSpan;
    U->OldBestHeight = Cell->GetBestHeight();
    U->OldBestWidth = Cell->GetBestWidth();
  }
  TRVHTMLLength WidthShare = Cell->GetBestWidth();
  if (UnmergeCols) {
    WidthShare = Cell->GetBestWidth() / Cell->FColSpan;
    // A share rounded down to 0 would lose the width altogether, so it becomes 1 or -1 and keeps
    // its kind: a width of 2 over 3 columns gives 1, and -2 gives -1.
    if (WidthShare == 0 && Cell->GetBestWidth() != 0) WidthShare = Cell->GetBestWidth() > 0 ? 1 : -1;
  }
  // The spans are copied because the row pass changes FRowSpan, while the column pass still needs
  // the former value to find the last row.
  const int RowSpan = Cell->FRowSpan, ColSpan = Cell->FColSpan;
  if (UnmergeRows && RowSpan > 1) {
    const TRVStyleLength HeightShare = Cell->GetBestHeight() / RowSpan;
    // Rows are separated first, each new cell keeping the full column span. For a cell of 2 by 2,
    // this leaves two cells two columns wide, which the next pass divides into four. The content
    // stays in the top left cell.
    for (int r = Row + 1; r < Row + RowSpan; ++r) {
      GetRow(r)->DeleteAsPointer(Col);
      TRVTableCellData* NewCell = GetRow(r)->Insert(Col);
      NewCell->AssignAttributesFrom(Cell, true, 1, RowSpan);
      NewCell->FColSpan = ColSpan;
    }
    Cell->FRowSpan = 1;
    Cell->SetBestHeight(HeightShare);
  }
  if (UnmergeCols && ColSpan > 1) {
    // If the rows stay merged, only the top row holds cells to divide, and the new cells take over
    // its row span; the positions below remain covered.
    const int LastRow = UnmergeRows ? Row + RowSpan - 1 : Row;
    for (int r = Row; r <= LastRow; ++r) {
      TRVTableCellData* Left = GetRow(r)->GetCell(Col);
      for (int c = Col + 1; c < Col + ColSpan; ++c) {
        GetRow(r)->DeleteAsPointer(c);
        TRVTableCellData* NewCell = GetRow(r)->Insert(c);
        NewCell->AssignAttributesFrom(Left, false, 1, 1);
        NewCell->SetBestWidth(WidthShare);
        NewCell->FRowSpan = Left->FRowSpan;
      }
      Left->FColSpan = 1;
      Left->SetBestWidth(WidthShare);
    }
  }
}

void TRVTableRows::Do_Remerge(int Row, int Col, int ColSpan, int RowSpan, bool UnmergeCols, bool UnmergeRows,
                              TRVHTMLLength BestWidth, TRVStyleLength BestHeight) {
  TRVTableCellData* Main = GetRow(Row)->GetCell(Col);
  if (auto* U = AddTableUndo<TRVUndoUnmerge>(this, true, true)) {
    U->Flag = true;
    U->UnmergeCols = UnmergeCols;
    U->UnmergeRows = UnmergeRows;
    U->Row = Row;
    U->Col = Col;
  }
  for (int r = Row; r < Row + RowSpan; ++r)
    for (int c = Col; c < Col + ColSpan; ++c) {
      TRVTableCellData* Cell = GetRow(r)->GetCell(c);
      if (!Cell || Cell == Main) continue;
      // The cells the split made are empty; anything typed into them since is kept.
      if (Cell->HasData(false)) Main->DrainFrom(Cell);
      GetRow(r)->PutCell(c, nullptr);
      FreeCell(*this, Cell);
    }
  Main->FColSpan = ColSpan;
  Main->FRowSpan = RowSpan;
  // The former sizes are passed in because the shares cannot be added up again exactly: 100 over 3
  // columns gives 33 each, which makes 99.
  Main->SetBestWidth(BestWidth);
  Main->SetBestHeight(BestHeight);
}

void TRVTableRows::UnmergeCells(int TopRow, int LeftCol, int RowCount, int ColCount, bool UnmergeCols,
                                bool UnmergeRows) {
  TModifyBracket Bracket(FMainRVData, GetUndoItemNo());
  // Goes from the bottom right so that the cells an unmerging creates, below and to the right, lie
  // where the loop has already been. Covered positions are passed over by UnmergeCell.
  for (int r = TopRow + RowCount - 1; r >= TopRow; --r)
    for (int c = LeftCol + ColCount - 1; c >= LeftCol; --c) UnmergeCell(r, c, UnmergeCols, UnmergeRows);
}

int TRVTableRows::SplitCellVertically(int Row, int Col, int Count) {
  return SplitCellAlong(*this, TGridAxis{true}, Row, Col, Count);
}

int TRVTableRows::SplitCellHorizontally(int Row, int Col, int Count) {
  return SplitCellAlong(*this, TGridAxis{false}, Row, Col, Count);
}

int TRVTableRows::SplitCellsVertically(int TopRow, int LeftCol, int RowCount, int ColCount, int Count) {
  int Result = 0;
  // New columns appear to the right of c, so going from right to left keeps the other column
  // numbers valid. When one column of two single cells is split into 3, the first row adds 2
  // columns and its neighbour is merged over them; the second row then only unmerges and adds 0,
  // for a result of 2.
  for (int c = LeftCol + ColCount - 1; c >= LeftCol; --c)
    for (int r = TopRow; r < TopRow + RowCount; ++r) Result += SplitCellVertically(r, c, Count);
  return Result;
}

int TRVTableRows::SplitCellsHorizontally(int TopRow, int LeftCol, int RowCount, int ColCount, int Count) {
  int Result = 0;
  // Bottom to top for the same reason: rows are added below the one being split.
  for (int r = TopRow + RowCount - 1; r >= TopRow; --r)
    for (int c = LeftCol; c < LeftCol + ColCount; ++c) Result += SplitCellHorizontally(r, c, Count);
  return Result;
}

// ---- clearing cells ------------------------------------------------------------------------------

void TRVTableRows::ClearCells(std::vector<TRVTableCellData*>* Removed, const TRVIntegerList& Rows,
                              const TRVIntegerList& Cols, TRVUndoInfo* UndoRecord) {
  for (int i = 0; i < Rows.Count() && i < Cols.Count(); ++i) {
    const int r = Rows.Get(i), c = Cols.Get(i);
    TRVTableCellData* Cell = GetRow(r)->GetCell(c);
    if (!Cell) continue;
    // Read before the cell is cleared, so that the empty item left in it keeps the style of the
    // former text.
    const int StyleNo = Cell->GetFirstTextStyleNo(false), ParaNo = Cell->GetFirstParaStyleNo();
    // With no list to take the old cells, they are emptied in place and their content is gone;
    // otherwise each is replaced with a new empty cell and handed over whole.
    if (!Removed) {
      Cell->Clear();
      Cell->AddNL(TRVUnicodeString(), StyleNo, ParaNo);
      continue;
    }
    Cell->Deselect(nullptr, false);
    const bool WasSelected = Cell->State.Contains(rvstCompletelySelected);
    Cell->State.Exclude(rvstCompletelySelected);
    TRVTableRow* R = GetRow(r);
    // The new cell goes in at c and pushes the old one to c + 1, where it is taken out without
    // being freed. The row has its old length again, and Removed becomes the owner of the old
    // cell.
    TRVTableCellData* NewCell = R->Insert(c);
    R->DeleteAsPointer(c + 1);
    NewCell->AssignAttributesFrom(Cell, true, 1, 1);
    NewCell->AssignSizeFrom(Cell);
    // The spans are copied as well, since the positions around the cell still hold null for the
    // area it covers.
    NewCell->FRowSpan = Cell->FRowSpan;
    NewCell->FColSpan = Cell->FColSpan;
    NewCell->Clear();
    NewCell->AddNL(TRVUnicodeString(), StyleNo, ParaNo);
    if (WasSelected) NewCell->State.Include(rvstCompletelySelected);
    Cell->MovingToUndoList(UndoRecord);
    Removed->push_back(Cell);
  }
}

void TRVTableRows::Do_ClearCells(const TRVIntegerList& Rows, const TRVIntegerList& Cols) {
  auto* U = AddTableUndo<TRVUndoCellsClear>(this, true, true);
  if (U) {
    U->Flag = false;
    U->RowList.Assign(Rows);
    U->ColList.Assign(Cols);
  }
  // Without a record there is no list, so ClearCells empties the cells in place.
  ClearCells(U ? &U->CellsList : nullptr, Rows, Cols, U);
}

void TRVTableRows::Do_RestoreClearedCells(const TRVIntegerList& Rows, const TRVIntegerList& Cols,
                                          std::vector<TRVTableCellData*>& Cells) {
  if (auto* U = AddTableUndo<TRVUndoCellsClear>(this, true, true)) {
    U->Flag = true;
    U->RowList.Assign(Rows);
    U->ColList.Assign(Cols);
  }
  for (int i = static_cast<int>(Cells.size()) - 1; i >= 0; --i) {
    TRVTableCellData* Cell = Cells[static_cast<std::size_t>(i)];
    Cells[static_cast<std::size_t>(i)] = nullptr;
    // A cell without a matching entry in both lists has no place to go back to and is deleted.
    if (!Cell || i >= Rows.Count() || i >= Cols.Count()) {
      delete Cell;
      continue;
    }
    TRVTableRow* R = GetRow(Rows.Get(i));
    TRVTableCellData* Current = R->GetCell(Cols.Get(i));
    // The kept cell takes the position first, and the empty one that stood in for it is freed at
    // the end. Its entry in Cells is already null, so it is not owned twice.
    R->PutCell(Cols.Get(i), Cell);
    Cell->MovingFromUndoList();
    Cell->Inserted(Cell);
    FreeCell(*this, Current);
  }
  Cells.clear();
}

// ---- the cell's side of undoing a merge ----------------------------------------------------------

void TRVTableCellData::TakeItemsFrom(TRVTableCellData* From, int Count) {
  // Takes the last Count items, the part a merge added at the end: of 7 items with Count 3, those
  // numbered 4 to 6. A count of 0 or one larger than the source leaves both cells untouched,
  // without even the Clear.
  const int First = From->ItemCount() - Count;
  if (Count <= 0 || First < 0) return;
  Clear();
  for (int i = First; i < From->ItemCount(); ++i) {
    TCustomRVItemInfo* Item = From->GetItem(i);
    if (Item->Checkpoint) From->UnlinkCheckpoint(Item->Checkpoint, true);
    // Empties the slot, so that the deletion at the end does not free an item that now belongs to
    // this cell.
    From->GetItems()->Put(i, nullptr);
    // An item that continues the paragraph before it is passed on with paragraph -1 to keep it
    // joined. The first one has nothing before it here, so it must start a paragraph of its own.
    if (i > First && Item->GetSameAsPrev()) Item->ParaNo = -1;
    if (i == First) Item->SetSameAsPrev(false);
    AddItem(Item->ItemText, Item);
  }
  // The slots were left in place so that the indices held during the move; removing them from the
  // end keeps the remaining ones valid.
  for (int i = From->ItemCount() - 1; i >= First; --i) From->GetItems()->Delete(i);
}
