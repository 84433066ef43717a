// The table under the mouse: hit-testing cells, passing events to a cell's document, dragging
// column and row rules, selecting whole rows and columns from the outer border, and the
// rectangular cell selection with its keyboard extension.
#include <algorithm>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVGrIn.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"

namespace rvtablemouse_detail {

// A null document gives null, and so does one that is not formatted, so callers test the result
// once and skip the drawing or capture work.
TCustomRVFormattedData* Formatted(TCustomRVData* Data) { return Data ? Data->AsFormattedData() : nullptr; }

bool AllowsSelection(TCustomRVData* Data) { return Data && Data->GetOptions().Contains(rvoAllowSelection); }

// Whether the document shows its table inside an editor, where rules may be dragged.
bool IsEditorDocument(TCustomRVData* Data) { return dynamic_cast<TRVEditRVData*>(Data) != nullptr; }

// The screen cursors the table shows over its cells and rules (the platform's cursor table).
constexpr TCursor crArrow = -2, crHSplit = -14, crVSplit = -15;

// Looks at the outermost document. IsEditorDocument looks at the given one, so the two can differ
// when this table lies in a cell of another table. MouseMove asks for both before it shows a
// splitter cursor.
bool IsEditorRoot(TCustomRVData* Data) {
  return Data && dynamic_cast<TRVEditRVData*>(Data->GetAbsoluteRootData()) != nullptr;
}

// The keyboard goes to the editor showing the document (when the document is an editor's).
void FocusEditor(TCustomRVData* Data) {
  if (!IsEditorDocument(Data)) return;
  if (auto* Window = dynamic_cast<TWinControl*>(Data->GetParentControl()); Window && Window->CanFocus())
    Window->SetFocus();
}

// Whether the document is shown on the pages of a page-layout editor. The cell editor's window
// is not where its cell is drawn there: the pointer's moves and its release come through the
// document (the page-layout editor passes them on) rather than to the cell editor's window.
bool OnPages(TCustomRVData* Data) {
  TCustomRVData* Root = Data ? Data->GetAbsoluteRootData() : nullptr;
  return Root && Root->GetScaleViroZereInterface() != nullptr;
}

// A point of the table as a point of the cell editor on Cell.
TPoint InCellEditor(TRVTableCellData* Cell, int X, int Y) {
  // The cell's extra vertical offset counts as part of its top. With FLeft 40, FTop 30 and an
  // extra offset of 5, the table point (50, 60) becomes (10, 25) in the editor.
  return TPoint(X - Cell->FLeft, Y - Cell->FTop - Cell->GetExtraVOffs());
}

}  // namespace rvtablemouse_detail

namespace rvtm = rvtablemouse_detail;

// ---- hit test ------------------------------------------------------------------------------------

bool TRVTableItemInfo::GetCellAt(int X, int Y, int& Row, int& Col, bool IgnoreBorders) {
  // Row and Col stay -1 when the point hits no cell. MouseRow and MouseCol remember the last hit
  // and change only when the search below succeeds, so a miss does not disturb them.
  Row = Col = -1;
  const int nRows = RowCount(), nCols = ColCount();
  // The cell found last is tried first, through a slightly smaller rectangle.
  if (MouseRow >= 0 && MouseRow < nRows && MouseCol >= 0 && MouseCol < nCols) {
    // A grid position covered by a merged cell has no cell of its own; then the quick test is
    // skipped and the search decides.
    if (const TRVTableCellData* Cell = GetCells(MouseRow, MouseCol)) {
      // The margin is 3 pixels at the table's outer edge and 1 between cells. An inner cell at
      // FLeft 100 with FWidth 50 gives Left 101 and Width 49, so X from 101 to 149 hits it.
      const int Left = Cell->FLeft + (MouseCol == 0 ? 3 : 1);
      const int Top = Cell->FTop + (MouseRow == 0 ? 3 : 1);
      const int Width = Cell->FWidth - (MouseCol + Cell->FColSpan >= nCols ? 3 : 1);
      const int Height = Cell->FHeight - (MouseRow + Cell->FRowSpan >= nRows ? 3 : 1);
      if (X >= Left && X < Left + Width && Y >= Top && Y < Top + Height) {
        Row = MouseRow;
        Col = MouseCol;
        return true;
      }
    }
  }
  // The search reads the row and column starts of the last layout. Without a start for each row
  // and column there is nothing to search, so the point counts as a miss.
  if (nRows == 0 || nCols == 0 || Fmt->RowStarts.Count() < nRows || Fmt->ColStarts.Count() < nCols) return false;
  TRVStyle* Style = GetRVStyle();
  const auto Px = [&](TRVStyleLength v) { return Style ? Style->GetAsPixels(v) : v; };
  // Cells that nearly touch leave no room to grab a rule, so the search then refuses a strip
  // inside the cell edges. Spacing 0 with border 1 gives 2, not above 2, so tx is 3; spacing 2
  // with border 1 gives 4, so tx is 0.
  const int tx = Px(FCellHSpacing) + 2 * Px(FCellBorderWidth) > 2 ? 0 : 3;
  const int ty = Px(FCellVSpacing) + 2 * Px(FCellBorderWidth) > 2 ? 0 : 3;
  if (!IgnoreBorders) {
    const TRVTableCellData* First = GetCells(0, 0);
    // The outer border is at least 3 pixels wide for the mouse, even if the first cell starts
    // closer to the edge. With FWidth 400 and mx 5, X from 5 to 393 passes.
    const int mx = std::max(First ? First->FLeft : 0, 3), my = std::max(First ? First->FTop : 0, 3);
    if (X < mx || Y < my || X >= mx + Fmt->FWidth - 2 * mx - 1 || Y >= my + Fmt->FHeight - 2 * my - 1) return false;
  }
  // The last start at or before the point.
  const auto LastStart = [](const TRVIntegerList& Starts, int n, int v) {
    // Binary search, so the starts must be ascending. For starts 0, 50, 120 and the value 60 it
    // returns 1. A value before the first start returns 0, which keeps the index valid.
    int lo = 0, hi = n - 1, Result = 0;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      if (Starts.Get(mid) <= v) {
        Result = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    return Result;
  };
  int r = LastStart(Fmt->RowStarts, nRows, Y), c = LastStart(Fmt->ColStarts, nCols, X);
  int MRow, MCol;
  // The position found may be covered by a merged cell; the main cell and its own row and column
  // are used from here on, and they are what the caller receives.
  const TRVTableCellData* Cell = FRows->GetMainCell(r, c, MRow, MCol);
  if (!Cell) return false;
  if (!IgnoreBorders) {
    // With tx 3, a cell at FLeft 100 with FWidth 50 accepts X from 102 to 146. A point refused
    // here goes on to the rule tests in MouseMove and MouseDown.
    const int Left = Cell->FLeft + tx / 2 + 1, Top = Cell->FTop + ty / 2 + 1;
    const int Width = Cell->FWidth - (tx + 2), Height = Cell->FHeight - (ty + 2);
    if (X < Left || X >= Left + Width || Y < Top || Y >= Top + Height) return false;
  }
  Row = MouseRow = MRow;
  Col = MouseCol = MCol;
  return true;
}

// The padding is left out on each side, and the bottom one has its own measure. The right and
// bottom limits are exclusive.
bool TRVTableItemInfo::InCellContent(const TRVTableCellData* Cell, int X, int Y) const {
  const int hp = GetDevHPadding(), vp = GetDevVPadding();
  return X >= Cell->FLeft + hp && X < Cell->FLeft + Cell->FWidth - hp && Y >= Cell->FTop + vp &&
         Y < Cell->FTop + Cell->FHeight - GetDevVPaddingBelow();
}

// ---- the selection -----------------------------------------------------------------------------

void TRVTableItemInfo::SelectionRect(int StartRow, int StartCol, int RowOffs, int ColOffs, int& TopRow, int& LeftCol,
                                     int& BottomRow, int& RightCol) const {
  // The offsets are signed, so the start may be any corner of the rectangle. Start (2, 2) with
  // offsets (-1, -1) gives rows 1 to 2 and columns 1 to 2 for plain cells; if the cell at (1, 1)
  // spans three columns, the right column becomes 3. Both corners must lie inside the grid, which
  // callers check first.
  int r1, c1, r2, c2;
  const TRVTableCellData* A = FRows->GetMainCell(StartRow, StartCol, r1, c1);
  const TRVTableCellData* B = FRows->GetMainCell(StartRow + RowOffs, StartCol + ColOffs, r2, c2);
  TopRow = std::min(r1, r2);
  LeftCol = std::min(c1, c2);
  BottomRow = std::max(r1 + (A ? A->FRowSpan : 1), r2 + (B ? B->FRowSpan : 1)) - 1;
  RightCol = std::max(c1 + (A ? A->FColSpan : 1), c2 + (B ? B->FColSpan : 1)) - 1;
}

// Turns the anchor and signed offsets into a top left cell with spans. An existing cell selection
// wins; the edited cell is reported only when asked for and no selection exists. On false the
// output values must not be used.
bool TRVTableItemInfo::GetNormalizedSelectionBounds(bool IncludeEditedCell, int& TopRow, int& LeftCol, int& ColSpan,
                                                    int& RowSpan) {
  // Both the anchor and the opposite corner are checked, because rows or columns may have gone
  // since the selection was made and SelectionRect needs valid positions.
  if (FState.Contains(rvtsSelExists) &&
      (FSelStartRow < 0 || FSelStartCol < 0 || FSelStartRow >= RowCount() || FSelStartCol >= ColCount() ||
       FSelStartRow + FSelRowOffs < 0 || FSelStartRow + FSelRowOffs >= RowCount() || FSelStartCol + FSelColOffs < 0 ||
       FSelStartCol + FSelColOffs >= ColCount())) {
    // A broken selection (its anchor or corner lost by a change of the grid) is dropped.
    FState.Exclude(rvtsSelExists);
    if (TCustomRVFormattedData* Doc = rvtm::Formatted(FRows->FMainRVData)) {
      Doc->ReleaseMouseCapture(this);
      Doc->SilentReplaceChosenRVData(nullptr);
    }
    FMakingSelection = false;
  }
  // Tested again because the check above may just have dropped the selection.
  if (FState.Contains(rvtsSelExists)) {
    int BottomRow, RightCol;
    SelectionRect(FSelStartRow, FSelStartCol, FSelRowOffs, FSelColOffs, TopRow, LeftCol, BottomRow, RightCol);
    RowSpan = BottomRow - TopRow + 1;
    ColSpan = RightCol - LeftCol + 1;
    return true;
  }
  if (IncludeEditedCell)
    if (TRVTableCellData* Edited = GetEditedCell(); Edited && GetCellPosition(Edited, TopRow, LeftCol)) {
      RowSpan = Edited->FRowSpan;
      ColSpan = Edited->FColSpan;
      return true;
    }
  return false;
}

// A merged cell counts as selected as soon as it overlaps the rectangle. With rows 1 to 2
// selected, a cell in row 0 spanning two rows passes the row test, since 0 < 3 and 2 > 1. A
// covered position answers for its main cell.
bool TRVTableItemInfo::IsCellSelected(int Row, int Col) {
  int TopRow, LeftCol, ColSpan, RowSpan;
  if (!FState.Contains(rvtsSelExists) || !GetNormalizedSelectionBounds(false, TopRow, LeftCol, ColSpan, RowSpan))
    return false;
  int MRow, MCol;
  const TRVTableCellData* Cell = FRows->GetMainCell(Row, Col, MRow, MCol);
  if (!Cell) return false;
  return MRow < TopRow + RowSpan && MRow + Cell->FRowSpan > TopRow && MCol < LeftCol + ColSpan &&
         MCol + Cell->FColSpan > LeftCol;
}

// Call it after the selection fields have changed, passing the values they had before. The four
// pointers go together: only the first is tested for null. Without them the whole grid is updated.
void TRVTableItemInfo::UpdateCellSel(const int* OldStartRow, const int* OldStartCol, const int* OldRowOffs,
                                     const int* OldColOffs) {
  // Only the cells in the union of the old and the new rectangle can change, widened once to
  // the merged cells crossing its edges.
  int r0 = 0, c0 = 0, r1 = RowCount() - 1, c1 = ColCount() - 1;
  // An anchor of -1, as Deselect leaves it, is not valid; the update then covers the whole grid
  // instead of a union.
  const auto Valid = [&](int sr, int sc, int ro, int co) {
    return sr >= 0 && sc >= 0 && sr < RowCount() && sc < ColCount() && sr + ro >= 0 && sc + co >= 0 &&
           sr + ro < RowCount() && sc + co < ColCount();
  };
  if (OldStartRow && Valid(*OldStartRow, *OldStartCol, *OldRowOffs, *OldColOffs) &&
      Valid(FSelStartRow, FSelStartCol, FSelRowOffs, FSelColOffs)) {
    int t1, l1, b1, rr1, t2, l2, b2, rr2;
    SelectionRect(*OldStartRow, *OldStartCol, *OldRowOffs, *OldColOffs, t1, l1, b1, rr1);
    SelectionRect(FSelStartRow, FSelStartCol, FSelRowOffs, FSelColOffs, t2, l2, b2, rr2);
    r0 = std::min(t1, t2);
    c0 = std::min(l1, l2);
    r1 = std::max(b1, b2);
    c1 = std::max(rr1, rr2);
    // The edges are copied because the loops must walk the border of the original union while r0,
    // c0, r1 and c1 grow. If the union covers columns 1 to 2 and a cell starting in column 0
    // reaches into column 1, c0 becomes 0 and that cell is updated too.
    const int R0 = r0, C0 = c0, R1 = r1, C1 = c1;
    for (int r = R0; r <= R1; ++r)
      for (int c : {C0, C1}) {
        int mr, mc;
        if (const TRVTableCellData* Cell = FRows->GetMainCell(r, c, mr, mc)) {
          r0 = std::min(r0, mr);
          c0 = std::min(c0, mc);
          r1 = std::max(r1, mr + Cell->FRowSpan - 1);
          c1 = std::max(c1, mc + Cell->FColSpan - 1);
        }
      }
    // The same widening for the top and bottom edges. The corners are visited twice, which changes
    // nothing because min and max give the same result again.
    for (int c = C0; c <= C1; ++c)
      for (int r : {R0, R1}) {
        int mr, mc;
        if (const TRVTableCellData* Cell = FRows->GetMainCell(r, c, mr, mc)) {
          r0 = std::min(r0, mr);
          c0 = std::min(c0, mc);
          r1 = std::max(r1, mr + Cell->FRowSpan - 1);
          c1 = std::max(c1, mc + Cell->FColSpan - 1);
        }
      }
  }
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      TRVTableCellData* Cell = GetCells(r, c);
      if (!Cell) continue;
      if (IsCellSelected(r, c)) {
        Cell->State.Include(rvstCompletelySelected);
      } else {
        // The anchor cell is not deselected, so a selection inside it survives when a mouse drag
        // returns to the cell where it began. Its flag is still cleared below. Cells that were not
        // flagged are not deselected either, so selections of their own stay.
        if (!(r == FSelStartRow && c == FSelStartCol) && Cell->State.Contains(rvstCompletelySelected))
          Cell->Deselect(nullptr, true);
        Cell->State.Exclude(rvstCompletelySelected);
      }
    }
  if (TCustomRVFormattedData* Doc = rvtm::Formatted(FRows->FMainRVData)) Doc->ResetAniBackground();
}

void TRVTableItemInfo::InvalidateDocument() {
  if (TCustomRVFormattedData* Doc = rvtm::Formatted(FRows->FMainRVData)) Doc->RefreshControl(false);
}

// Sets the anchor with zero offsets. From the keyboard the one cell is selected at once; with the
// mouse nothing is selected until MouseMove reaches another cell. Returns false, with nothing
// changed, if the document or the table forbids cell selection.
bool TRVTableItemInfo::StartSelecting(int Row, int Col, bool FromKeyboard) {
  TCustomRVData* Data = FRows->FMainRVData;
  if (!rvtm::AllowsSelection(Data) || FOptions.Contains(rvtoNoCellSelect)) return false;
  // An open cell editor stays; its cell and selection are kept for a selection that ends on it.
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  // Set on each start, so a cell stored by an earlier selection cannot be mistaken for the current
  // one.
  FStoredInplace.Stored = Editor != nullptr;
  if (Editor) {
    FStoredInplace.Row = Editor->FRow;
    FStoredInplace.Col = Editor->FCol;
    TRVEditRVData* EditorData = Editor->GetEditRVData();
    EditorData->GetSelectionBounds(FStoredInplace.StartNo, FStoredInplace.StartOffs, FStoredInplace.EndNo,
                                   FStoredInplace.EndOffs, false);
    FStoredInplace.PartialSelected = EditorData->FPartialSelectedItem;
  }
  // Read before the fields are overwritten, because UpdateCellSel needs the old rectangle to clear
  // the cells that drop out of it.
  const int OldRow = FSelStartRow, OldCol = FSelStartCol, OldRowOffs = FSelRowOffs, OldColOffs = FSelColOffs;
  FSelStartRow = Row;
  FSelStartCol = Col;
  FSelRowOffs = FSelColOffs = 0;
  if (FromKeyboard)
    FState.Include(rvtsSelExists);
  else
    FState.Exclude(rvtsSelExists);
  if (TCustomRVFormattedData* Doc = rvtm::Formatted(Data)) {
    Doc->SetPartialSelectedItem(this);
    if (!FromKeyboard) Doc->SetMouseCapture(this, MyLeft, MyTop);
  }
  UpdateCellSel(&OldRow, &OldCol, &OldRowOffs, &OldColOffs);
  // This marks a mouse drag and stays set until MouseUp or Deselect clears it. A keyboard
  // selection has no release to wait for.
  FMakingSelection = !FromKeyboard;
  return true;
}

// The offsets count from the start cell, so 0 and 0 select a single cell, and they may be
// negative.
void TRVTableItemInfo::Select(int StartRow, int StartCol, int RowOffs, int ColOffs) {
  TCustomRVData* Data = FRows ? FRows->FMainRVData : nullptr;
  if (!FState.Contains(rvtsInserted) || !Data) {
    // A table outside a document only keeps the rectangle (the writers of a selection read it).
    FSelStartRow = StartRow;
    FSelStartCol = StartCol;
    FSelRowOffs = RowOffs;
    FSelColOffs = ColOffs;
    // For a table outside a document, a negative start row means that there is no selection.
    if (StartRow >= 0)
      FState.Include(rvtsSelExists);
    else
      FState.Exclude(rvtsSelExists);
    return;
  }
  // The editor is closed before the selection is tested, so it closes even when the document does
  // not allow selecting.
  CloseInplace(true);
  TCustomRVFormattedData* Doc = rvtm::Formatted(Data);
  if (!Doc || !rvtm::AllowsSelection(Data)) return;
  Doc->SetPartialSelectedItem(this);
  FState.Include(rvtsSelExists);
  FSelStartRow = StartRow;
  FSelStartCol = StartCol;
  FSelRowOffs = RowOffs;
  FSelColOffs = ColOffs;
  // The old rectangle was not kept, so the flags of the whole grid are brought up to date.
  // DoSelect comes last and thus runs with the flags already matching the new rectangle.
  UpdateCellSel();
  InvalidateDocument();
  Doc->DoSelect();
}

// Counts become offsets by taking away one. SelectRows(2, 3) in a table of five columns calls
// Select(2, 0, 2, 4), which covers rows 2 to 4.
void TRVTableItemInfo::SelectRows(int StartRow, int Count) { Select(StartRow, 0, Count - 1, ColCount() - 1); }

// The row offset reaches the last row. SelectCols(1, 1) in a table of four rows calls Select(0, 1,
// 3, 0).
void TRVTableItemInfo::SelectCols(int StartCol, int Count) { Select(0, StartCol, RowCount() - 1, Count - 1); }

void TRVTableItemInfo::Deselect() {
  CloseInplace(true);
  FState.Exclude(rvtsSelExists);
  // An anchor of -1 matches no cell, so UpdateCellSel spares none and deselects the former anchor
  // as well, if it was flagged. The fields must therefore be reset before that call.
  FSelStartRow = FSelStartCol = -1;
  FMakingSelection = false;
  FSelRowOffs = FSelColOffs = 0;
  UpdateCellSel();
  TCustomRVFormattedData* Doc = rvtm::Formatted(FRows ? FRows->FMainRVData : nullptr);
  // The grid may have shrunk since the cell was chosen, so the remembered position is checked
  // before it is used.
  if (ChosenCellRow >= 0 && ChosenCellRow < RowCount() && ChosenCellCol >= 0 && ChosenCellCol < ColCount() && Doc)
    if (TRVTableCellData* Chosen = GetCells(ChosenCellRow, ChosenCellCol)) Doc->UnassignChosenRVData(Chosen);
  ChosenCellRow = ChosenCellCol = -1;
  // Repainting and the selection notice are for a table inserted in a document; elsewhere the
  // state is simply reset.
  if (Doc && FState.Contains(rvtsInserted)) {
    InvalidateDocument();
    Doc->DoSelect();
  }
}

// Moves the corner opposite the anchor by one grid position, and the anchor stays. A selection
// must exist already. At the edge of the grid the key does nothing.
void TRVTableItemInfo::KeyDown(WORD Key, const TShiftState& /*Shift*/) {
  if (!FState.Contains(rvtsSelExists) || !rvtm::AllowsSelection(FRows->FMainRVData) ||
      FOptions.Contains(rvtoNoCellSelect))
    return;
  const int OldRowOffs = FSelRowOffs, OldColOffs = FSelColOffs, OldRow = FSelStartRow, OldCol = FSelStartCol;
  switch (Key) {
    case VK_LEFT:
      // The moving corner is anchor plus offset. With the anchor in column 1 and offset -1 the
      // corner is in column 0, and Left returns before the offset can leave the grid.
      if (FSelStartCol + FSelColOffs <= 0) return;
      --FSelColOffs;
      break;
    case VK_RIGHT:
      if (FSelStartCol + FSelColOffs >= ColCount() - 1) return;
      ++FSelColOffs;
      break;
    case VK_UP:
      if (FSelStartRow + FSelRowOffs <= 0) return;
      --FSelRowOffs;
      break;
    case VK_DOWN:
      if (FSelStartRow + FSelRowOffs >= RowCount() - 1) return;
      ++FSelRowOffs;
      break;
    default: break;
  }
  // With both offsets back at 0 the selection ends only if a cell editor was stored when it began;
  // otherwise the start cell stays selected as a rectangle of one cell.
  if (FSelRowOffs != 0 || FSelColOffs != 0)
    FState.Include(rvtsSelExists);
  else if (FStoredInplace.Stored)
    FState.Exclude(rvtsSelExists);
  // Must run before the editor is restored below, so that the flags left by the rectangle are gone
  // when editing goes on.
  UpdateCellSel(&OldRow, &OldCol, &OldRowOffs, &OldColOffs);
  InvalidateDocument();
  if (!FState.Contains(rvtsSelExists)) {
    // Back on the start cell: editing it goes on with its old selection.
    RestoreInplace();
    FStoredInplace.Stored = false;
  }
}

// ---- the mouse -----------------------------------------------------------------------------------

TRVXorDrawingHandler TRVTableItemInfo::RuleDrawingHandler() {
  // MouseDown assigns this handler to the document; MouseMove and MouseUp build another one to ask
  // whether the drag in progress belongs to this table. The table must outlive the assignment,
  // because the handler holds a plain pointer to it.
  TRVXorDrawingHandler Handler;
  Handler.Owner = this;
  Handler.Draw = [this](TCustomRVFormattedData* RVData, TCanvas* Canvas, int X, int Y) {
    DrawRule(RVData, Canvas, X, Y);
  };
  return Handler;
}

void TRVTableItemInfo::DrawRule(TCustomRVFormattedData* RVData, TCanvas* Canvas, int X, int Y) {
  TRVStyle* Style = GetRVStyle();
  TRVGraphicInterface* GI = Style ? Style->GetGraphicInterface() : nullptr;
  if (!GI || !Canvas) return;
  // This pen mode inverts the pixels under the line, so drawing the same line a second time
  // restores the picture.
  Canvas->Pen().SetMode(pmNot);
  Canvas->Pen().SetWidth(1);
  Canvas->Pen().SetStyle(psSolid);
  Canvas->Brush().SetStyle(bsClear);
  // X and Y are document coordinates; the line is drawn in the control's.
  if (FState.Contains(rvtsVerticalDraggedRule)) {
    // The line does not go left of the limit DRMin, which is relative to the table. With DRMin 30,
    // MyLeft 100 and a horizontal scroll of 20, an X of 115 is raised to 130 and drawn at 110.
    const int x = std::max(X, DRMin + MyLeft) - RVData->GetHOffs();
    GI->DrawTableResizeVLine(Canvas, x, 0, RVData->GetHeight());
  } else {
    const int y = std::max(Y, DRMin + MyTop) - RVData->GetVOffs();
    GI->DrawTableResizeHLine(Canvas, 0, RVData->GetWidth(), y);
  }
  // Later drawing on this canvas would be inverted too if the mode were left as it is.
  Canvas->Pen().SetMode(pmCopy);
}

// Ends a selection drag whose release did not reach the table. MouseMove calls it when the left
// button is no longer down, and MouseDown when a new left press arrives while a drag is still
// marked. The buttons are removed from the shift state, as at a real release.
void TRVTableItemInfo::FinishSelectionDrag(const TShiftState& Shift, int X, int Y, int ItemNo, TCustomRVData* RVData) {
  TShiftState NoButtons = Shift;
  NoButtons.Exclude(ssLeft);
  NoButtons.Exclude(ssRight);
  NoButtons.Exclude(ssMiddle);
  MouseUp(static_cast<int>(mbLeft), NoButtons, X, Y, ItemNo, RVData);
}

bool TRVTableItemInfo::MouseMove(const TShiftState& Shift, int X, int Y, int ItemNo, TCustomRVData* RVData) {
  TCustomRVFormattedData* Doc = rvtm::Formatted(RVData);
  // While this table's rule is dragged, moves do nothing here; MouseUp works out the new size from
  // the release point.
  if (FRows->Empty() || (Doc && Doc->UsingThisXorDrawing(RuleDrawingHandler()))) return false;
  if (FMakingSelection && !Shift.Contains(ssLeft)) FinishSelectionDrag(Shift, X, Y, ItemNo, RVData);
  MyClientLeft = MyClientTop = 0;
  if (BusyCount > 0) return true;
  int Row, Col;
  if (GetCellAt(X, Y, Row, Col)) {
    TRVTableCellData* Cell = GetCells(Row, Col);
    // The cell left behind is told once, when the pointer enters another cell, and not on each
    // move.
    if (Cell != FLastCellMovedAbove) {
      if (FLastCellMovedAbove) FLastCellMovedAbove->MouseLeave();
      FLastCellMovedAbove = Cell;
    }
    if (FMakingSelection && Shift.Contains(ssLeft)) {
      const int OldRowOffs = FSelRowOffs, OldColOffs = FSelColOffs, OldRow = FSelStartRow, OldCol = FSelStartCol;
      // From the anchor (2, 1) to a pointer over (0, 3) the offsets become -2 and 2. Offsets of 0
      // mean the pointer is back on the start cell: the rectangle is dropped, and the selection
      // inside that cell takes over again.
      FSelRowOffs = Row - FSelStartRow;
      FSelColOffs = Col - FSelStartCol;
      if (FSelRowOffs != 0 || FSelColOffs != 0)
        FState.Include(rvtsSelExists);
      else
        FState.Exclude(rvtsSelExists);
      // Moves within one cell leave the offsets unchanged and cause no repainting.
      if (OldRowOffs != FSelRowOffs || OldColOffs != FSelColOffs) {
        UpdateCellSel(&OldRow, &OldCol, &OldRowOffs, &OldColOffs);
        InvalidateDocument();
        // The open editor covers its cell, so it has to show the cell as wholly selected itself.
        // On pages MouseUp reads this state to decide whether the editor closes.
        if (TRVTableInplaceEdit* Editor = GetInplaceEdit()) Editor->SelectCompletely(FState.Contains(rvtsSelExists));
      }
    }
    if (FMakingSelection && Shift.Contains(ssLeft) && !FState.Contains(rvtsSelExists) && rvtm::OnPages(RVData))
      if (TRVTableInplaceEdit* Editor = GetInplaceEdit(); Editor && Cell == GetEditedCell()) {
        // Selecting text inside the edited cell.
        const TPoint P = rvtm::InCellEditor(Cell, X, Y);
        Editor->InputMouseMove(Shift, P.X, P.Y);
        return true;
      }
    // The cell gets the move when no selection is being dragged, or while the drag is still inside
    // a start cell that has no editor. Once a rectangle exists, cells no longer receive moves that
    // would select their own text.
    if ((!FMakingSelection || (!FState.Contains(rvtsSelExists) && Cell != GetEditedCell())) &&
        InCellContent(Cell, X, Y)) {
      Cell->MouseMove(Shift, X, Y);
      return true;
    }
  } else {
    if (FLastCellMovedAbove) FLastCellMovedAbove->MouseLeave();
    FLastCellMovedAbove = nullptr;
    if (Doc) {
      int MinX, Zero;
      // Rule 0 is the outer border, used for selecting; a rule n above 0 belongs to the column or
      // row with index n - 1. The two other results matter for dragging only and are dropped here.
      const int r = GetVerticalRuleNo(X, MinX, Zero, true);
      const int h = GetHorizontalRuleNo(Y, MinX, Zero, true);
      // For vertical text the row and column cursors change places, and so do the two splitter
      // cursors.
      const bool Vertical = RVData->IsReallyVerticalText();
      const bool CanChange = rvtm::IsEditorRoot(RVData) && rvtm::IsEditorDocument(RVData);
      if (r == 0 && FOptions.Contains(rvtoRowSelect) && rvtm::AllowsSelection(RVData)) {
        Doc->SetCursor(Vertical ? crRVSelectCol : crRVSelectRow);
        return true;
      }
      // Sizing changes the document and needs an editor; selecting from the outer border needs
      // only a document that allows selection.
      if (r > 0 && CanChange && FOptions.Contains(rvtoColSizing)) {
        Doc->SetCursor(Vertical ? rvtm::crVSplit : rvtm::crHSplit);
        return true;
      }
      if (h == 0 && FOptions.Contains(rvtoColSelect) && rvtm::AllowsSelection(RVData)) {
        Doc->SetCursor(Vertical ? crRVSelectRow : crRVSelectCol);
        return true;
      }
      if (h > 0 && CanChange && FOptions.Contains(rvtoRowSizing)) {
        Doc->SetCursor(Vertical ? rvtm::crHSplit : rvtm::crVSplit);
        return true;
      }
    }
  }
  if (Doc) Doc->SetCursor(rvtm::crArrow);
  return true;
}

// Tries the press in order: a cell to edit, a cell to select in, then a rule or the outer border,
// and last anything else, which just closes the cell editor. The result is false on each path.
bool TRVTableItemInfo::MouseDown(int Button, const TShiftState& Shift, int X, int Y, int ItemNo,
                                 TCustomRVData* RVData) {
  if (FRows->Empty()) return false;
  // A drag still marked here has lost its release; it is finished first so that the new press does
  // not continue it.
  if (FMakingSelection && Button == static_cast<int>(mbLeft)) FinishSelectionDrag(Shift, X, Y, ItemNo, RVData);
  if (BusyCount > 0 || Shift.Contains(ssDouble)) return false;
  TCustomRVFormattedData* Doc = rvtm::Formatted(RVData);
  const bool Left = Button == static_cast<int>(mbLeft);
  int Row, Col;
  if ((Left || Button == static_cast<int>(mbRight)) && rvtm::IsEditorDocument(RVData) &&
      FOptions.Contains(rvtoEditing) && GetCellAt(X, Y, Row, Col)) {
    // A right click on a selected cell keeps the selection for the context menu.
    if (!Left && (IsCellSelected(Row, Col) || IsWhollySelected())) return false;
    // Noted before CreateInplace, because afterwards it could not be told whether the editor was
    // open on this cell already.
    int EditedRow = -1, EditedCol = -1;
    GetEditedCell(EditedRow, EditedCol);
    const bool WasEdited = EditedRow == Row && EditedCol == Col;
    CreateInplace(ItemNo, Row, Col, Shift.Contains(ssCtrl), false, false, Left, false);
    TRVTableInplaceEdit* Editor = GetInplaceEdit();
    // The editor may not have opened, or may stand on another cell; only an editor on the clicked
    // cell may take the press.
    if (Editor && Editor->FRow == Row && Editor->FCol == Col) {
      // The cell editor gets the rest of the press: moves and the release (on pages through the
      // document, see MouseMove and MouseUp).
      if (!rvtm::OnPages(RVData)) SetCapture(Editor->GetHandle());
      // Read before the press, which may move the caret to text of another style. If the style was
      // 3 and is still 3 afterwards, the newly opened editor announces it by hand below; if it
      // went from 3 to 5, that is left to the change itself.
      const int TextStyle = Editor->GetCurTextStyleNo(), ParaStyle = Editor->GetCurParaStyleNo();
      TRVTableCellData* Cell = GetCells(Row, Col);
      Editor->MouseDown(static_cast<TMouseButton>(Button), Shift, X - Cell->FLeft,
                        Y - Cell->FTop - Cell->GetExtraVOffs());
      // The press may have closed or replaced the editor, so the pointer is compared with the
      // current one before it is used again.
      if (!WasEdited && GetInplaceEdit() == Editor) {
        // A changed style number has announced itself already.
        if (Editor->GetCurTextStyleNo() == TextStyle) Editor->CurTextStyleChange();
        if (Editor->GetCurParaStyleNo() == ParaStyle) Editor->CurParaStyleChange();
      }
    }
    return false;
  }
  MyClientLeft = MyClientTop = 0;
  if (GetCellAt(X, Y, Row, Col)) {
    CloseInplace(true);
    rvtm::FocusEditor(RVData);
    TRVTableCellData* Cell = GetCells(Row, Col);
    // The left press makes this cell the document's chosen one. Its position is kept so that
    // Deselect can undo the choice and MouseUp can recognise the cell.
    if (Left && Doc) {
      Doc->AssignChosenRVData(Cell, this);
      ChosenCellRow = Row;
      ChosenCellCol = Col;
    }
    if (InCellContent(Cell, X, Y)) Cell->MouseDown(static_cast<TMouseButton>(Button), Shift, X, Y);
    // The cell has had the press by now, so a drag and drop that it started is seen here; moving
    // the mouse must then not select cells.
    if (Left && !RVData->GetAbsoluteRootData()->State.Contains(rvstStartingDragDrop))
      if (StartSelecting(Row, Col, false)) InvalidateDocument();
    return false;
  }
  const bool Editor = rvtm::IsEditorDocument(RVData);
  if (Left && (FOptions.Contains(rvtoRowSizing) || FOptions.Contains(rvtoColSizing) ||
               FOptions.Contains(rvtoRowSelect) || FOptions.Contains(rvtoColSelect))) {
    // Here -1 means that there is no such rule at the point or that no option asked for it. DRMin,
    // DRDelta and DRCoord are shared by both directions.
    int r = -1, h = -1;
    if ((Editor && FOptions.Contains(rvtoColSizing)) || FOptions.Contains(rvtoRowSelect)) {
      r = GetVerticalRuleNo(X, DRMin, DRDelta, true);
      DRCoord = X;
    }
    bool Dragging = false;
    if (r > 0 && Editor && FOptions.Contains(rvtoColSizing)) {
      DRNo = r;
      // Keeps the distance between the pointer and the rule, so the rule does not jump at the
      // first move. If DRDelta came back as 120 with DRMin 40 and the press is at 122, DRDelta
      // becomes -2; a release at 152 gives the width 152 - 2 - 40 = 110.
      DRDelta -= X;
      DRMax = -1;
      FState.Include(rvtsVerticalDraggedRule);
      // With Shift the neighbouring column keeps its width, so the table's width changes; see
      // ResizeCol.
      if (Shift.Contains(ssShift))
        FState.Include(rvtsDRChangeTableWidth);
      else
        FState.Exclude(rvtsDRChangeTableWidth);
      Dragging = true;
    } else {
      // The search for a horizontal rule overwrites these fields, so they are kept and put back
      // when no row drag follows.
      const int SavedMin = DRMin, SavedDelta = DRDelta, SavedCoord = DRCoord;
      if ((Editor && FOptions.Contains(rvtoRowSizing)) || FOptions.Contains(rvtoColSelect)) {
        h = GetHorizontalRuleNo(Y, DRMin, DRDelta, true);
        DRCoord = Y;
      }
      if (h > 0 && Editor && FOptions.Contains(rvtoRowSizing)) {
        DRNo = h;
        DRDelta -= Y;
        DRMax = -1;
        // DrawRule and MouseUp choose the direction by this flag, so one left over from a column
        // drag must be cleared.
        FState.Exclude(rvtsVerticalDraggedRule);
        FState.Exclude(rvtsDRChangeTableWidth);
        Dragging = true;
      } else {
        DRMin = SavedMin;
        DRDelta = SavedDelta;
        DRCoord = SavedCoord;
        // The top border selects the column under the pointer and the left border the row. A
        // negative number means that there is none, and nothing is selected.
        if (h == 0 && FOptions.Contains(rvtoColSelect)) {
          const int c = GetColNoAt(X);
          if (c >= 0) {
            SelectCols(c, 1);
            if (Doc) Doc->SetMouseCapture(this, MyLeft, MyTop);
          }
        } else if (r == 0 && FOptions.Contains(rvtoRowSelect)) {
          const int rr = GetRowNoAt(Y);
          if (rr >= 0) {
            SelectRows(rr, 1);
            if (Doc) Doc->SetMouseCapture(this, MyLeft, MyTop);
          }
        }
        return false;
      }
    }
    // The capture brings the release back to this table even if the pointer has left it; MouseUp
    // then removes the line and gives up the capture.
    if (Dragging && Doc) {
      Doc->AssignXorDrawing(RuleDrawingHandler());
      Doc->SetMouseCapture(this, MyLeft, MyTop);
      // The cell editor is closed while the rule moves and comes back on its cell afterwards.
      SaveInplace();
    }
    return false;
  }
  CloseInplace(true);
  rvtm::FocusEditor(RVData);
  return false;
}

bool TRVTableItemInfo::MouseUp(int Button, const TShiftState& Shift, int X, int Y, int ItemNo, TCustomRVData* RVData) {
  if (FRows->Empty() || BusyCount > 0) return false;
  MyClientLeft = MyClientTop = 0;
  TCustomRVFormattedData* Doc = rvtm::Formatted(RVData);
  const bool Left = Button == static_cast<int>(mbLeft);
  // A rule drag is finished before anything else and ends in this branch, so the cells do not see
  // its release.
  if (Left && Doc && Doc->UsingThisXorDrawing(RuleDrawingHandler())) {
    // The line is taken away before the table is resized, since resizing changes the picture it
    // was drawn on.
    Doc->UnAssignXorDrawing(RuleDrawingHandler());
    if (OwnerAllowsChange()) {
      if (FState.Contains(rvtsVerticalDraggedRule)) {
        // A release at the coordinate of the press is a plain click and changes no size, so no
        // undo step arises. ResizeCol takes the index of the column, one less than the rule
        // number.
        if (X != DRCoord) ResizeCol(DRNo - 1, X + DRDelta - DRMin, FState.Contains(rvtsDRChangeTableWidth));
      } else if (Y != DRCoord) {
        ResizeRow(DRNo - 1, Y + DRDelta - DRMin);
      }
    }
    Doc->ReleaseMouseCapture(this);
    // Runs whether or not the size was changed, because MouseDown stored the editor in either
    // case.
    RestoreInplace();
    return false;
  }
  int Row, Col;
  if (Left) {
    if (FMakingSelection && rvtm::OnPages(RVData))
      if (TRVTableInplaceEdit* Editor = GetInplaceEdit()) {
        // The release the cell editor would have had with the mouse in its window; it closes
        // once whole cells are selected, as there.
        const TPoint P = rvtm::InCellEditor(GetEditedCell(), X, Y);
        Editor->InputMouseUp(mbLeft, Shift, P.X, P.Y);
        if (Editor->GetEditRVData()->State.Contains(rvstCompletelySelected))
          PostMessage(Editor->GetHandle(), WM_RVCLOSEINPLACE, 0, 0);
        else
          Editor->SelectCompletely(false);
      }
    if (FMakingSelection) {
      FMakingSelection = false;
      // The start cell had the press, so it also gets the release, even if the pointer is now over
      // another cell. With an open editor this is left to the editor.
      if (!GetEditedCell() && FSelStartRow >= 0 && FSelStartRow < RowCount() && FSelStartCol >= 0 &&
          FSelStartCol < ColCount())
        if (TRVTableCellData* Anchor = GetCells(FSelStartRow, FSelStartCol)) {
          Anchor->MouseUp(mbLeft, Shift, X, Y);
          if (Doc && Anchor->State.Contains(rvstCompletelySelected)) Doc->UnassignChosenRVData(Anchor);
        }
    } else if (!GetEditedCell() && GetCellAt(X, Y, Row, Col)) {
      TRVTableCellData* Cell = GetCells(Row, Col);
      if (InCellContent(Cell, X, Y)) Cell->MouseUp(mbLeft, Shift, X, Y);
    }
    if (Doc) Doc->ReleaseMouseCapture(this);
    // The stored editor cell serves the selection just finished and must not be restored by a
    // later key.
    FStoredInplace.Stored = false;
    return false;
  }
  if (!GetEditedCell() && GetCellAt(X, Y, Row, Col)) {
    TRVTableCellData* Cell = GetCells(Row, Col);
    if (InCellContent(Cell, X, Y)) Cell->MouseUp(static_cast<TMouseButton>(Button), Shift, X, Y);
    // A right click outside the current selection empties it by setting both ends to the same
    // place after the table. It stays when the click is on a selected cell, on the chosen cell
    // with a selection inside, or in a cell with a chosen item.
    if (Button == static_cast<int>(mbRight) && Doc && RVData->GetOptions().Contains(rvoRClickDeselects) &&
        !IsCellSelected(Row, Col) && !IsWhollySelected() &&
        !(Row == ChosenCellRow && Col == ChosenCellCol && ChosenCellHasSelection()) && !Cell->GetChosenItem()) {
      Doc->SetSelectionBounds(ItemNo, 1, ItemNo, 1);
    }
  }
  return false;
}

// Forgetting the cell makes the next move over it count as entering, and keeps no pointer to a
// cell that may be deleted meanwhile.
void TRVTableItemInfo::MouseLeave() {
  if (FLastCellMovedAbove) FLastCellMovedAbove->MouseLeave();
  FLastCellMovedAbove = nullptr;
}

// The table's new place is stored first; then each cell adjusts the coordinates of what it
// contains.
void TRVTableItemInfo::AdjustInserted(int X, int Y, bool /*adjusty*/, TCustomRVData* /*RVData*/) {
  MyClientLeft = X;
  MyClientTop = Y;
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* Cell = GetCells(r, c)) Cell->AdjustChildrenCoords();
}

// ---- resizing rows and columns -----------------------------------------------------------------

bool TRVTableItemInfo::ColumnUsesPercent(int Col) const {
  // A negative best width is a percentage. A merged cell counts for its last column only: one
  // starting in column 1 and spanning two speaks for column 2, not for column 1. One such cell is
  // enough to make the column a percentage column.
  for (int r = 0; r < RowCount(); ++r) {
    int MRow, MCol;
    const TRVTableCellData* Cell = FRows->GetMainCell(r, Col, MRow, MCol);
    if (!Cell || Cell->GetBestWidth() >= 0) continue;
    if (Cell->FColSpan == 1 || MCol + Cell->FColSpan - 1 == Col) return true;
  }
  return false;
}

// Width runs from the start of the resized column to the new place of its rule. With NextColumn,
// Col is the column to the right, and Width is still that of the resized column before it.
void TRVTableItemInfo::ResizeColAbsolute(int Col, int Width, bool NextColumn) {
  TRVStyle* Style = GetRVStyle();
  const auto Px = [&](TRVStyleLength v) { return Style ? Style->GetAsPixels(v) : v; };
  const int hs = Px(FCellHSpacing), cbw = Px(FCellBorderWidth), hp = Px(FCellHPadding), bw = Px(FBorderWidth),
            bhs = Px(FBorderHSpacing);
  const bool Last = Col == ColCount() - 1;
  int W = Width;
  const int P = W - 2 * hp;
  if (NextColumn) {
    // The right edge of the next column stays where it is, and the column gets what is left. With
    // spacing 2, cell border 1, starts 4 and 204 around the pair and Width 120, R is 202 and W is
    // 202 - 4 - 1 - 120 - 1 = 76. This reads column Col - 1, so Col must be at least 1.
    const int R = Last ? Fmt->FWidth - (bw + bhs + cbw) / 2 : Fmt->ColStarts.Get(Col + 1) - cbw - (hs + 1) / 2;
    W = R - Fmt->ColStarts.Get(Col - 1) - (hs + 1) / 2 - W - cbw;
  }
  // Takes the padding and the share of border and spacing beside the rule from the width. Width
  // 120 with padding 1, border 1 and spacing 2 gives 120 - 2 - 2 = 116 for an inner column. The
  // result is at least 1.
  int Content = W - 2 * hp - (Last ? (bw + bhs + cbw + 1) / 2 : cbw + hs / 2);
  Content = std::max(Content, 1);
  const TRVStyleLength Units = Style ? Style->PixelsToUnits(Content) : Content;
  for (int r = 0; r < RowCount(); ++r) {
    TRVTableCellData* Cell = GetCells(r, Col);
    if (Cell && Cell->FColSpan == 1) SetCellBestWidth(Units, r, Col);
  }
  if (NextColumn) return;
  for (int r = 0; r < RowCount(); ++r) {
    int MRow, MCol;
    TRVTableCellData* Cell = FRows->GetMainCell(r, Col, MRow, MCol);
    // Takes merged cells that start further left and end in this column, each once, at its first
    // row.
    if (!Cell || MRow != r || MCol >= Col || MCol + Cell->FColSpan - 1 != Col) continue;
    // Exchanges the column's old share of the merged width for the new one. A cell 200 wide over a
    // column of 80 with P 118 becomes 238.
    const int M = std::max(Cell->FWidth - Fmt->ColWidths.Get(Col) + P, 1);
    SetCellBestWidth(Style ? Style->PixelsToUnits(M) : M, MRow, MCol);
  }
}

void TRVTableItemInfo::ResizeColPercent(int Col, int Width) {
  TRVStyle* Style = GetRVStyle();
  const auto Px = [&](TRVStyleLength v) { return Style ? Style->GetAsPixels(v) : v; };
  const int hs = Px(FCellHSpacing), cbw = Px(FCellBorderWidth), bw = Px(FBorderWidth), bhs = Px(FBorderHSpacing);
  const int n = ColCount();
  const bool Last = Col == n - 1;
  const int W = Width - (Last ? (cbw + bw + bhs) / 2 : cbw + hs / 2);
  const int RightEdge = Fmt->ColStarts.Get(Col) + W;
  // What cannot be shared out: outer borders, spacing and cell borders. Three columns with outer
  // border 1, outer spacing 2, cell spacing 2 and cell border 1 take 2 + 4 + 4 + 6 = 16, so a
  // table 416 wide leaves 400.
  const int F = 2 * bw + 2 * bhs + hs * (n - 1) + 2 * cbw * n;
  const int Avail = std::max(Fmt->FWidth - F, 1);
  // The percentage is stored as a negative number: 100 pixels out of 400 give -25. A narrow column
  // would round to 0 and stop being a percentage, so -1 is the smallest share.
  int Value = -(W * 100) / Avail;
  if (Value >= 0) Value = -1;
  bool AnySet = false;
  for (int r = 0; r < RowCount(); ++r) {
    TRVTableCellData* Cell = GetCells(r, Col);
    if (Cell && Cell->FColSpan == 1) {
      SetCellBestWidth(Value, r, Col);
      AnySet = true;
    }
  }
  for (int r = 0; r < RowCount(); ++r) {
    int MRow, MCol;
    TRVTableCellData* Cell = FRows->GetMainCell(r, Col, MRow, MCol);
    if (!Cell || MRow != r || MCol >= Col || MCol + Cell->FColSpan - 1 != Col) continue;
    int M = 0;
    // If a single cell already carries the column's width, the merged one is set to 0. Otherwise
    // it gets its own percentage, from its left edge to the new right edge: 10 to 210 out of 400
    // gives -50.
    if (!AnySet) {
      M = -((RightEdge - Cell->FLeft) * 100) / Avail;
      if (M >= 0) M = -1;
    }
    SetCellBestWidth(M, MRow, MCol);
  }
}

void TRVTableItemInfo::ResizeCol(int Index, int Width, bool Shift) {
  // The width calculations read the column starts of the last layout, so a table without them is
  // not resized.
  if (Index < 0 || Index >= ColCount() || Fmt->ColStarts.Count() < ColCount()) return;
  const int ItemNo = GetMyItemNo();
  const int ModifyData = BeginModify(ItemNo);
  {
    // Closes the undo bracket when the block is left, also by an exception. The block ends before
    // EndModify, so the bracket is complete by then.
    const TFinally bracketEnds([this] { EndUndoBracket(); });
    BeginUndoBracket(rvutResize);
    // A column keeps its kind of width. The next column is adjusted only if both use absolute
    // widths and Shift was not held; both calculations use the old layout, which is still in
    // place.
    if (ColumnUsesPercent(Index)) {
      ResizeColPercent(Index, Width);
    } else {
      ResizeColAbsolute(Index, Width, false);
      if (!Shift && Index < ColCount() - 1 && !ColumnUsesPercent(Index + 1)) ResizeColAbsolute(Index + 1, Width, true);
    }
  }
  // Drops the width of the old layout. It must come after the calculations above, which still read
  // it.
  Fmt->FWidth = 0;
  EndModify(ItemNo, ModifyData);
  NotifyChange();
  if (TRVEditRVData* Data = GetEditRVData())
    if (TCustomViroZereEdit* Editor = Data->GetEditor())
      if (Editor->OnItemResize) Editor->OnItemResize(Editor, Data, ItemNo, 1, Index);
}

// Works like ResizeCol, but no neighbouring row is adjusted, so the table's height changes with
// the row.
void TRVTableItemInfo::ResizeRow(int Index, int Height) {
  if (Index < 0 || Index >= RowCount() || Fmt->RowStarts.Count() < RowCount()) return;
  TRVStyle* Style = GetRVStyle();
  const auto Px = [&](TRVStyleLength v) { return Style ? Style->GetAsPixels(v) : v; };
  const int vs = Px(FCellVSpacing), vp2 = Px(2 * FCellVPadding), cbw = Px(FCellBorderWidth), bw = Px(FBorderWidth),
            bvs = Px(FBorderVSpacing);
  const bool Last = Index == RowCount() - 1;
  {
    const TFinally bracketEnds([this] { EndUndoBracket(); });
    BeginUndoBracket(rvutResize);
    // An inner row of height 40 with padding 4 in all, cell border 1 and spacing 2 keeps 40 - 4 -
    // 2 = 34 for its content.
    int H = Height - vp2 - (Last ? (bw + bvs + cbw + 1) / 2 : cbw + vs / 2);
    const int Bottom = Fmt->RowStarts.Get(Index) + H;
    H = std::max(H, 0);
    const TRVStyleLength Units = Style ? Style->PixelsToUnits(H) : H;
    bool AnySet = false;
    for (int c = 0; c < ColCount(); ++c) {
      TRVTableCellData* Cell = GetCells(Index, c);
      if (Cell && Cell->FRowSpan == 1) {
        SetCellBestHeight(Units, Index, c);
        AnySet = true;
      }
    }
    for (int c = 0; c < ColCount(); ++c) {
      int MRow, MCol;
      TRVTableCellData* Cell = FRows->GetMainCell(Index, c, MRow, MCol);
      // Merged cells that start higher and end in this row, each once, at its first column. They
      // are set to 0 if a single cell carries the height; otherwise with Bottom 134 and FTop 50
      // the cell gets 84.
      if (!Cell || MCol != c || MRow >= Index || MRow + Cell->FRowSpan - 1 != Index) continue;
      const int M = AnySet ? 0 : std::max(Bottom - Cell->FTop, 0);
      SetCellBestHeight(Style ? Style->PixelsToUnits(M) : M, MRow, MCol);
    }
  }
  Fmt->FWidth = 0;
  // Without an editor the new heights are only stored. In one, the item is laid out again before
  // the repaint and the notices, so a handler finds the new layout. The 0 passed to OnItemResize
  // stands for a row, where ResizeCol passes 1.
  if (TRVEditRVData* Data = GetEditRVData()) {
    const int ItemNo = GetMyItemNo();
    Data->Reformat(false, false, false, ItemNo, false);
    InvalidateDocument();
    NotifyChange();
    if (TCustomViroZereEdit* Editor = Data->GetEditor())
      if (Editor->OnItemResize) Editor->OnItemResize(Editor, Data, ItemNo, 0, Index);
  }
}
