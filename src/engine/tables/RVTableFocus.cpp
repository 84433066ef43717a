// The table as an item of its document: entering it with the caret, hyperlink numbering and
// keyboard focus among the items inside cells, the document's chosen cell, walking from one cell
// to the next, styles used in cells, the way into and out of undo records, and the item's
// Boolean and extra string properties.
#include <memory>

#include "engine/layout/RVFormattedData.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"

namespace rvtablefocus_detail {

// The next (or previous) main cell after (Row, Col) in row order; False at the grid's end.
bool NextMainCell(const TRVTableItemInfo& Table, int& Row, int& Col, bool Forward) {
  // Row and Col change only on success, so a caller that gets False still holds its old position.
  // In a grid of 2 rows and 3 columns, going forward from (0, 2) makes c 3, which wraps to (1, 0);
  // from (1, 2) r becomes 2 and the walk ends. Positions without a cell of their own, covered by a
  // merged one, are stepped over.
  const int nRows = Table.RowCount(), nCols = Table.ColCount();
  int r = Row, c = Col;
  while (true) {
    if (Forward) {
      if (++c >= nCols) {
        c = 0;
        ++r;
      }
      if (r >= nRows) return false;
    } else {
      if (--c < 0) {
        c = nCols - 1;
        --r;
      }
      if (r < 0) return false;
    }
    if (Table.GetCells(r, c)) {
      Row = r;
      Col = c;
      return true;
    }
  }
}

// Null data gives null, so a caller tests one pointer both for a missing document and for one that
// has no formatted form.
TCustomRVFormattedData* Formatted(TCustomRVData* Data) { return Data ? Data->AsFormattedData() : nullptr; }

}  // namespace rvtablefocus_detail

namespace rvtf = rvtablefocus_detail;

// ---- entering the table --------------------------------------------------------------------------

bool TRVTableItemInfo::EnterItem(TRVEnterDirection From, int Coord) {
  // Opens the cell nearest the side the caret comes from and puts the caret in it. False means the
  // table was not entered: it has no rows, editing is not among its options, or the caret's x
  // falls on no column.
  if (FRows->Empty() || !FOptions.Contains(rvtoEditing)) return false;
  int Row = 0, Col = 0;
  switch (From) {
    case rvedLeft: CreateInplace(-1, 0, 0, false, true, false, false, false); return true;
    case rvedRight:
      // The bottom right position may be covered by a merged cell, so the main cell that covers it
      // is looked up; an editor needs a real cell. Position (0, 0) needs no such lookup, since
      // nothing lies above or to the left of it to cover it.
      FRows->GetMainCell(RowCount() - 1, ColCount() - 1, Row, Col);
      CreateInplace(-1, Row, Col, false, false, true, false, false);
      return true;
    case rvedTop:
    case rvedBottom: {
      // The column under the caret's x; none between two columns.
      const int c = GetColNoAt(Coord);
      if (c < 0) return false;
      FRows->GetMainCell(From == rvedTop ? 0 : RowCount() - 1, c, Row, Col);
      CreateInplace(-1, Row, Col, false, From == rvedTop, From == rvedBottom, false, false);
      TRVTableInplaceEdit* Editor = GetInplaceEdit();
      // The current editor is used only if it stands in the cell just asked for; otherwise the
      // caret would be moved in some other cell's document.
      if (Editor && Editor->FRow == Row && Editor->FCol == Col) {
        TRVEditRVData* Data = Editor->GetEditRVData();
        // Coming from above, the caret looks for its place on the first pixel line of the cell's
        // document; coming from below, on the last one. The hit is a drawn item, so it is
        // converted to an item and offset before the empty selection is set there.
        const int y = From == rvedTop ? 0 : Data->DocumentHeight - 1;
        int No = -1, Offs = 0;
        Data->FindDrawItemForSel(Coord - Fmt->ColStarts.Get(c), y, No, Offs, false);
        if (No >= 0) {
          int ItemNo, ItemOffs;
          Data->DrawItem2Item(No, Offs, ItemNo, ItemOffs);
          Data->SetSelectionBounds(ItemNo, ItemOffs, ItemNo, ItemOffs);
        }
      }
      return true;
    }
    default: return false;
  }
}

// ---- hyperlinks and focus ------------------------------------------------------------------------

void TRVTableItemInfo::BuildJumps(int& StartJumpNo) {
  // StartJumpNo is passed by reference from cell to cell in row order, so the numbers run on
  // through the table without restarting. FFirstJumpNo is the document's own base and is the same
  // for each cell.
  const int First = FRows->FMainRVData ? FRows->FMainRVData->FFirstJumpNo : 0;
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* Cell = GetCells(r, c)) {
        Cell->FFirstJumpNo = First;
        // An edited cell's items are in the cell editor's document, which numbers them.
        TRVTableInplaceEdit* Editor = GetInplaceEdit();
        // While a cell is edited, both the cell and the editor's document get the base number, but
        // only the editor's document is numbered. Numbering the cell as well would use up numbers
        // for the same place twice.
        TCustomRVFormattedData* Data = Cell;
        if (Editor && Editor->FCell == Cell) Data = Editor->GetEditRVData();
        Data->FFirstJumpNo = First;
        Data->BuildJumps(StartJumpNo);
      }
}

// Rows and columns may have gone since the focus was stored, so users of the position call this
// before they dereference the cell. A position outside the grid or covered by a merged cell
// becomes (-1, -1); unlike CheckChosenCell, it does not move on to the covering cell.
void TRVTableItemInfo::ValidateFocusedCell() {
  if (FocusedCellRow < 0 || FocusedCellRow >= RowCount() || FocusedCellCol < 0 || FocusedCellCol >= ColCount() ||
      !GetCells(FocusedCellRow, FocusedCellCol))
    FocusedCellRow = FocusedCellCol = -1;
}

// Asks the focused cell for its next focusable item and goes on to the following cells until one
// has an item or the grid ends. FocusedCellRow and FocusedCellCol keep the place between calls,
// and each cell keeps its own FocusedItemNo.
bool TRVTableItemInfo::MoveFocus(bool GoForward, TCustomRVData*& TopLevelRVData, int& TopLevelItemNo) {
  ValidateFocusedCell();
  if (FRows->Empty()) return false;
  // With no cell focused yet, the walk starts at the end it comes from: the first cell going
  // forward, the main cell of the bottom right corner going back.
  if (FocusedCellRow < 0) {
    if (GoForward) {
      FocusedCellRow = FocusedCellCol = 0;
    } else {
      FRows->GetMainCell(RowCount() - 1, ColCount() - 1, FocusedCellRow, FocusedCellCol);
    }
  }
  while (true) {
    TRVTableCellData* Cell = GetCells(FocusedCellRow, FocusedCellCol);
    TCustomRVFormattedData* Top = nullptr;
    const int Next = Cell->GetNextFocusedItem(Cell->FocusedItemNo, GoForward, Top, TopLevelItemNo);
    // A negative result is stored too. A cell that has run out of items is thereby left without a
    // focused item before the walk moves to its neighbour.
    Cell->FocusedItemNo = Next;
    if (Next >= 0) {
      TopLevelRVData = Top;
      return true;
    }
    // Past the last cell, or before the first, the table gives up its focused cell, so a later
    // call starts again from an end. False tells the caller to look outside the table.
    if (!rvtf::NextMainCell(*this, FocusedCellRow, FocusedCellCol, GoForward)) {
      FocusedCellRow = FocusedCellCol = -1;
      return false;
    }
  }
}

// The position is checked first because the cell is dereferenced without a test on the next line.
void TRVTableItemInfo::ClearFocus() {
  ValidateFocusedCell();
  if (FocusedCellRow >= 0) GetCells(FocusedCellRow, FocusedCellCol)->ClearFocus();
  FocusedCellRow = FocusedCellCol = -1;
}

// Asks the items of the cells one by one, in row order. An item that is itself a table answers
// through its own OwnsControl, which searches its cells the same way, so AItemNo is then the
// nested table's number in this table's cell. When nothing owns the control, all three results are
// -1.
bool TRVTableItemInfo::GetCellWhichOwnsControl(TObject* AControl, int& ARow, int& ACol, int& AItemNo) {
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c) {
      TRVTableCellData* Cell = GetCells(r, c);
      if (!Cell) continue;
      for (int i = 0; i < Cell->ItemCount(); ++i) {
        TCustomRVItemInfo* Item = Cell->GetItem(i);
        if (Item->OwnsControl(AControl)) {
          ARow = r;
          ACol = c;
          AItemNo = i;
          return true;
        }
      }
    }
  ARow = ACol = AItemNo = -1;
  return false;
}

// Marks the cell and item on the way down to the control, then lets the item go deeper. At the
// item that holds the control directly, the results are this cell and its item number; for a
// nested table they are left as the deeper call set them.
bool TRVTableItemInfo::AdjustFocusToControl(TObject* Control, TCustomRVData*& TopLevelRVData, int& TopLevelItemNo) {
  int Row, Col, ItemNo;
  if (!GetCellWhichOwnsControl(Control, Row, Col, ItemNo)) return false;
  FocusedCellRow = Row;
  FocusedCellCol = Col;
  TRVTableCellData* Cell = GetCells(Row, Col);
  Cell->FocusedItemNo = ItemNo;
  TCustomRVItemInfo* Item = Cell->GetItem(ItemNo);
  Item->AdjustFocusToControl(Control, TopLevelRVData, TopLevelItemNo);
  if (Item->GetBoolValue(rvbpImmediateControlOwner)) {
    TopLevelItemNo = ItemNo;
    TopLevelRVData = Cell;
  }
  return true;
}

bool TRVTableItemInfo::OwnsControl(TObject* AControl) {
  int Row, Col, ItemNo;
  return GetCellWhichOwnsControl(AControl, Row, Col, ItemNo);
}

// Without the first test, a null AEditor would match a table that has no editor open.
bool TRVTableItemInfo::OwnsInplaceEditor(TObject* AEditor) { return AEditor && AEditor == FInplaceEditor; }

void TRVTableItemInfo::SetFocusedCell(TRVTableCellData* Cell) {
  if (!GetCellPosition(Cell, FocusedCellRow, FocusedCellCol)) FocusedCellRow = FocusedCellCol = -1;
}

// Stores the position unchecked and passes the focus up to the document, which gets the table's
// own item number together with the innermost document and item.
void TRVTableItemInfo::SetFocusedCellEx(int Row, int Col, TCustomRVData* TopLevelRVData, int TopLevelItemNo) {
  FocusedCellRow = Row;
  FocusedCellCol = Col;
  if (TCustomRVFormattedData* Doc = rvtf::Formatted(FRows->FMainRVData))
    Doc->AdjustFocus(GetMyItemNo(), TopLevelRVData, TopLevelItemNo);
}

// ---- the chosen cell -----------------------------------------------------------------------------

void TRVTableItemInfo::CheckChosenCell() {
  // A stored position outside the grid is dropped. One that has since been covered moves to the
  // main cell: if (0, 1) was chosen and is then merged into (0, 0), the chosen cell becomes (0,
  // 0).
  if (ChosenCellRow < 0 || ChosenCellRow >= RowCount() || ChosenCellCol < 0 || ChosenCellCol >= ColCount()) {
    ChosenCellRow = ChosenCellCol = -1;
    return;
  }
  int MRow, MCol;
  if (FRows->GetMainCell(ChosenCellRow, ChosenCellCol, MRow, MCol)) {
    ChosenCellRow = MRow;
    ChosenCellCol = MCol;
  } else {
    ChosenCellRow = ChosenCellCol = -1;
  }
}

// Records the position alone, or (-1, -1) for a cell that is not in this table; telling the
// document about the choice is left to ChooseCell.
void TRVTableItemInfo::SetChosenCell(TRVTableCellData* Cell) {
  if (!GetCellPosition(Cell, ChosenCellRow, ChosenCellCol)) ChosenCellRow = ChosenCellCol = -1;
}

void TRVTableItemInfo::ChooseCell(int Row, int Col) {
  CheckChosenCell();
  if (Row == ChosenCellRow && Col == ChosenCellCol) return;
  TRVTableCellData* Cell = GetCells(Row, Col);
  TCustomRVFormattedData* Doc = rvtf::Formatted(FRows->FMainRVData);
  if (!Cell || !Doc) return;
  int StartNo, StartOffs, EndNo, EndOffs;
  // The cell's selection is read before the document's selection is changed and an editor is
  // opened, so that it can be set again at the end.
  Cell->GetSelectionBoundsEx(StartNo, StartOffs, EndNo, EndOffs, false);
  const int ItemNo = GetMyItemNo();
  // Collapses the document's own selection to the place just after the table, offset 1 of its
  // item, before the cell is made the chosen one.
  if (ItemNo >= 0) Doc->SetSelectionBounds(ItemNo, 1, ItemNo, 1);
  Doc->AssignChosenRVData(Cell, this);
  ChosenCellRow = Row;
  ChosenCellCol = Col;
  TCustomRVData* Current = Cell;
  // In edit mode the selection belongs in the document EditCell returns, not in the cell. StartNo
  // is negative when the cell had no selection, and then nothing is set.
  if (FState.Contains(rvtsEditMode) && FState.Contains(rvtsInserted)) Current = EditCell(Row, Col);
  if (TCustomRVFormattedData* CurDoc = rvtf::Formatted(Current); CurDoc && StartNo >= 0) {
    CurDoc->SetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs);
    CurDoc->RefreshControl(false);
  }
}

// Takes back the link between the document and the cell but leaves the cell's own selection as it
// is; CleanUpChosen is the one that deselects the cell and closes the editor.
void TRVTableItemInfo::UnchooseCell() {
  CheckChosenCell();
  if (ChosenCellRow >= 0)
    if (TCustomRVFormattedData* Doc = rvtf::Formatted(FRows->FMainRVData))
      Doc->UnassignChosenRVData(GetCells(ChosenCellRow, ChosenCellCol));
  ChosenCellRow = ChosenCellCol = -1;
}

void TRVTableItemInfo::CleanUpChosen() {
  CheckChosenCell();
  if (ChosenCellRow >= 0) GetCells(ChosenCellRow, ChosenCellCol)->Deselect(nullptr, false);
  ChosenCellRow = ChosenCellCol = -1;
  CloseInplace(true);
}

bool TRVTableItemInfo::ChosenCellHasSelection() {
  CheckChosenCell();
  return ChosenCellRow >= 0 && GetCells(ChosenCellRow, ChosenCellCol)->SelectionExists(false, false);
}

// ---- sub-documents -------------------------------------------------------------------------------

TCustomRVData* TRVTableItemInfo::GetSubRVData(std::unique_ptr<TRVStoreSubRVData>& StoreState, TRVSubRVDataPos Position,
                                              TCustomRVData* CurRVData) {
  // Lets a caller walk the cells without knowing the grid. The first call (rvdFirst, rvdLast or a
  // chosen position) puts a cell's position into StoreState, and later rvdNext and rvdPrev calls
  // move that position on. A null result means that there is no such cell.
  if (FRows->Empty()) {
    StoreState.reset();
    return nullptr;
  }
  int Row = -1, Col = -1;
  switch (Position) {
    case rvdFirst: Row = Col = 0; break;
    case rvdLast: {
      Row = RowCount() - 1;
      Col = ColCount() - 1;
      // If the bottom right position is covered by a merged cell, the walk goes back to the
      // nearest main cell in row order.
      if (!GetCells(Row, Col) && !rvtf::NextMainCell(*this, Row, Col, false)) {
        StoreState.reset();
        return nullptr;
      }
      break;
    }
    case rvdChosenUp:
    case rvdChosenDown: {
      StoreState.reset();
      int TopRow, LeftCol, ColSpan, RowSpan;
      // A selection of several cells comes before the single chosen cell. rvdChosenUp starts at
      // its bottom right end and rvdChosenDown at its top left, each resolved to a main cell.
      if (GetNormalizedSelectionBounds(true, TopRow, LeftCol, ColSpan, RowSpan)) {
        int MRow, MCol;
        TRVTableCellData* Cell = Position == rvdChosenUp
                                     ? FRows->GetMainCell(TopRow + RowSpan - 1, LeftCol + ColSpan - 1, MRow, MCol)
                                     : FRows->GetMainCell(TopRow, LeftCol, MRow, MCol);
        // The walk goes on from this cell to the next (rvdNext, rvdPrev).
        if (Cell) StoreState = std::make_unique<TRVTableStoreSubRVData>(MRow, MCol);
        return Cell ? Cell->GetRVData() : nullptr;
      }
      CheckChosenCell();
      if (ChosenCellRow < 0) return nullptr;
      StoreState = std::make_unique<TRVTableStoreSubRVData>(ChosenCellRow, ChosenCellCol);
      return GetCells(ChosenCellRow, ChosenCellCol)->GetRVData();
    }
    case rvdNext:
    case rvdPrev: {
      // Needs the state that an earlier call left; without it there is no place to go on from.
      auto* Stored = dynamic_cast<TRVTableStoreSubRVData*>(StoreState.get());
      if (!Stored) return nullptr;
      // The document the caller stands in, if given, overrides the stored position. It may be a
      // cell editor's document, so its source is asked for to get back to the cell.
      if (CurRVData) {
        auto* Cell = dynamic_cast<TRVTableCellData*>(CurRVData->GetSourceRVData());
        if (!Cell || !GetCellPosition(Cell, Row, Col)) return nullptr;
      } else {
        Row = Stored->Row;
        Col = Stored->Col;
      }
      // At the grid's end the stored position stays on the last cell found, so the caller can
      // still turn round from there.
      if (!rvtf::NextMainCell(*this, Row, Col, Position == rvdNext)) return nullptr;
      Stored->Row = Row;
      Stored->Col = Col;
      return GetCells(Row, Col);
    }
  }
  StoreState = std::make_unique<TRVTableStoreSubRVData>(Row, Col);
  return GetCells(Row, Col);
}

void TRVTableItemInfo::ChooseSubRVData(TRVStoreSubRVData* StoreState) {
  if (auto* Stored = dynamic_cast<TRVTableStoreSubRVData*>(StoreState)) ChooseCell(Stored->Row, Stored->Col);
}

TCustomRVData* TRVTableItemInfo::GetSubRVDataAt(int X, int Y, bool ReturnClosest) {
  int Row, Col;
  if (!GetCellAt(X, Y, Row, Col, ReturnClosest)) return nullptr;
  return GetCells(Row, Col)->GetRVData();
}

void TRVTableItemInfo::ResetSubCoords() {
  if (TCustomRVFormattedData* Doc = rvtf::Formatted(FRows->FMainRVData)) {
    const int ItemNo = GetMyItemNo();
    if (ItemNo >= 0) Doc->GetItemCoords(ItemNo, MyClientLeft, MyClientTop);
  }
}

bool TRVTableItemInfo::IsWhollySelected() {
  TCustomRVFormattedData* Doc = rvtf::Formatted(FRows->FMainRVData);
  if (!Doc) return false;
  if (Doc->State.Contains(rvstCompletelySelected)) return true;
  if (!Doc->SelectionExists(false, false)) return false;
  // Offset 0 is before the table and 1 after it. If the table is item 3, a selection from item 2
  // to (3, 1) holds it whole, while one from (3, 1) to item 4 begins behind it and does not.
  const int ItemNo = GetMyItemNo();
  int StartNo, StartOffs, EndNo, EndOffs;
  Doc->GetSelectionBoundsEx(StartNo, StartOffs, EndNo, EndOffs, true);
  const bool StartsBefore = StartNo < ItemNo || (StartNo == ItemNo && StartOffs == 0);
  const bool EndsAfter = EndNo > ItemNo || (EndNo == ItemNo && EndOffs == 1);
  return StartsBefore && EndsAfter;
}

// ---- styles ----------------------------------------------------------------------------------------

void TRVTableItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData* Data) {
  // The inherited call deals with the table as an item; the cells' documents are then visited one
  // by one, since it does not reach into this class's grid. UpdateStyles below works the same way.
  TRVCustomTableItemInfo::MarkStylesInUse(Data);
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* Cell = GetCells(r, c)) Cell->GetRVData()->DoMarkStylesInUse(Data);
}

void TRVTableItemInfo::UpdateStyles(TRVDeleteUnusedStylesData* Data) {
  TRVCustomTableItemInfo::UpdateStyles(Data);
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* Cell = GetCells(r, c)) Cell->GetRVData()->DoUpdateStyles(Data);
}

void TRVTableItemInfo::ChangeParagraphStyles(const TRVIntegerList* ParaMapList, const TRVIntegerList* NewIndices,
                                             TRVIntegerList* OldIndices, int& Index) {
  // Index is passed by reference through the inherited call and then through the cells in row
  // order, so they share one running place in OldIndices. Keep this order: a different one would
  // pair the entries with other items.
  TRVCustomTableItemInfo::ChangeParagraphStyles(ParaMapList, NewIndices, OldIndices, Index);
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* Cell = GetCells(r, c))
        Cell->GetRVData()->ChangeParagraphStyles(ParaMapList, NewIndices, OldIndices, Index);
}

void TRVTableItemInfo::ChangeTextStyles(const TRVIntegerList* TextMapList, const TRVIntegerList* NewIndices,
                                        TRVIntegerList* OldIndices, int& Index) {
  TRVCustomTableItemInfo::ChangeTextStyles(TextMapList, NewIndices, OldIndices, Index);
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* Cell = GetCells(r, c))
        Cell->GetRVData()->ChangeTextStyles(TextMapList, NewIndices, OldIndices, Index);
}

// ---- undo records ------------------------------------------------------------------------------------

void TRVTableItemInfo::MovingFromUndoList(int ItemNo, TCustomRVData* ARVData) {
  TRVCustomTableItemInfo::MovingFromUndoList(ItemNo, ARVData);
  FState.Include(rvtsJustCreated);
  // The rows name their new document before the cells come back, so that the cells return to the
  // right one.
  FRows->FMainRVData = ARVData;
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* Cell = GetCells(r, c)) Cell->MovingFromUndoList();
}

void TRVTableItemInfo::Hiding() {
  TRVCustomTableItemInfo::Hiding();
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* Cell = GetCells(r, c)) Cell->Hiding();
  CloseInplace(false);
  if (TCustomRVFormattedData* Doc = rvtf::Formatted(FRows->FMainRVData)) {
    TRVXorDrawingHandler Mine;
    // This handler serves to tell the document whose drawing to drop: it names the table as owner,
    // and its Draw paints nothing. The mouse capture is given up as well, so a hidden table gets
    // no more mouse input through it.
    Mine.Owner = this;
    Mine.Draw = [](TCustomRVFormattedData*, TCanvas*, int, int) {};
    Doc->UnAssignXorDrawing(Mine);
    Doc->ReleaseMouseCapture(this);
  }
}

// ---- item properties -------------------------------------------------------------------------------

bool TRVTableItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  switch (Prop) {
    case rvbpDrawingChangesFont:
    case rvbpAlwaysInText:
    case rvbpHasSubRVData:
    // A table's paragraph is written as a division in HTML, not as a paragraph.
    case rvbpNoHTML: return true;
    case rvbpDocXInRun: return false;
    default: return TRVCustomTableItemInfo::GetBoolValue(Prop);
  }
}

bool TRVTableItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* ARVStyle) {
  if (Prop == rvbpPrintToBMP) return false;
  return TRVCustomTableItemInfo::GetBoolValueEx(Prop, ARVStyle);
}

bool TRVTableItemInfo::GetExtraStrProperty(TRVExtraItemStrProperty Prop, TRVUnicodeString& Value) {
  // The table has no image of its own as an item, so the image file name property stands for its
  // background image. True means the property was handled here; others go to the inherited method.
  if (Prop == rvespImageFileName) {
    Value = FBackgroundImageFileName;
    return true;
  }
  return TRVCustomTableItemInfo::GetExtraStrProperty(Prop, Value);
}

bool TRVTableItemInfo::SetExtraStrProperty(TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value) {
  if (Prop == rvespImageFileName) {
    FBackgroundImageFileName = Value;
    return true;
  }
  return TRVCustomTableItemInfo::SetExtraStrProperty(Prop, Value);
}
