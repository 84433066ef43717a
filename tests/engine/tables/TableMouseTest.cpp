// The table under the mouse in an editor: hit-testing cells, dragging column and row rules
// (one undo step each), selecting a rectangle of cells, whole rows and columns from the outer
// border, and extending a keyboard selection.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "engine/layout/DrawLines.h"
#include "engine/tables/RVTableCellEditor.h"
#include "engine/tables/TableEditTestUtil.h"

namespace {

struct TMouseTable : TTableInEditor {
  explicit TMouseTable(int Rows = 3, int Cols = 3) : TTableInEditor(Rows, Cols) {
    // A fixed width: dragging a rule redistributes it between two columns.
    Table->FState.Exclude(rvtsInserted);
    Table->SetBestWidth(420);
    Table->FState.Include(rvtsInserted);
    // The window exists before the first press (focusing it would otherwise make it, and lay
    // the document out again, under the press).
    Editor->HandleNeeded();
    Editor->Format();
  }
  TCustomRVFormattedData& F() const { return D(); }
  // The client point of the table's top-left corner.
  TPoint Origin() const {
    const int di = Table->DrawItemNo;
    return TPoint(D().DrawItems->Get(di)->Left - D().GetHOffs(), D().GetTransformedDItemTop(di) - D().GetVOffs());
  }
  // The client point (X, Y) of the table.
  TPoint At(int X, int Y) const { return TPoint(Origin().X + X, Origin().Y + Y); }
  // The middle of a cell's content.
  TPoint InCell(int Row, int Col) const {
    TRVTableCellData* Cell = Table->GetCells(Row, Col);
    return At(Cell->FLeft + Cell->FWidth / 2, Cell->FTop + Cell->FHeight / 2);
  }
  // Where the rule before column Col (row Row) lies, relative to the table.
  int ColRule(int Col) {
    int Min = 0, Zero = 0;
    for (int x = 0; x < Table->GetTableWidth(); ++x)
      if (Table->GetVerticalRuleNo(x, Min, Zero, true) == Col) return Zero;
    return -1;
  }
  int RowRule(int Row) {
    int Min = 0, Zero = 0;
    for (int y = 0; y < Table->GetTableHeight(); ++y)
      if (Table->GetHorizontalRuleNo(y, Min, Zero, true) == Row) return Zero;
    return -1;
  }
  void Drag(TPoint From, TPoint To, TShiftState Shift = {}) {
    F().MouseMove(Shift, From.X, From.Y);
    F().MouseDown(mbLeft, Shift + ssLeft, From.X, From.Y);
    F().MouseMove(Shift + ssLeft, (From.X + To.X) / 2, (From.Y + To.Y) / 2);
    F().MouseMove(Shift + ssLeft, To.X, To.Y);
    F().MouseUp(mbLeft, Shift, To.X, To.Y);
  }
  std::string Widths() const {
    std::string s;
    for (int c = 0; c < Table->ColCount(); ++c) s += std::to_string(Table->GetFormattingInfo()->ColWidths.Get(c)) + " ";
    return s + "| " + std::to_string(Table->GetTableWidth());
  }
  std::tuple<int, int, int, int> Selection() {
    int Top = -1, Left = -1, ColSpan = 0, RowSpan = 0;
    if (!Table->GetNormalizedSelectionBounds(false, Top, Left, ColSpan, RowSpan)) return {-1, -1, 0, 0};
    return {Top, Left, RowSpan, ColSpan};
  }
};

int ColWidth(TRVTableItemInfo* T, int c) { return T->GetFormattingInfo()->ColWidths.Get(c); }

}  // namespace

TEST(TableMouse, DraggingAColumnRuleMovesWidthBetweenTheTwoColumnsInOneStep) {
  TMouseTable E;
  const int W0 = ColWidth(E.Table, 0), W1 = ColWidth(E.Table, 1), W2 = ColWidth(E.Table, 2);
  const int Width = E.Table->GetTableWidth();
  const int Rule = E.ColRule(1);
  ASSERT_GT(Rule, 0);
  const int Steps = E.UndoSteps();
  E.Drag(E.At(Rule, 20), E.At(Rule + 30, 20));
  EXPECT_EQ(Steps + 1, E.UndoSteps());
  EXPECT_EQ(W0 + 30, ColWidth(E.Table, 0)) << E.Widths();
  EXPECT_EQ(W1 - 30, ColWidth(E.Table, 1)) << E.Widths();
  EXPECT_EQ(W2, ColWidth(E.Table, 2)) << E.Widths();
  EXPECT_EQ(Width, E.Table->GetTableWidth());

  // The drag is one step: undo gives the first widths back.
  E.Editor->Undo();
  E.Editor->Format();
  EXPECT_EQ(W0, ColWidth(E.Table, 0)) << E.Widths();
  EXPECT_EQ(W1, ColWidth(E.Table, 1)) << E.Widths();
}

TEST(TableMouse, WithShiftOnlyTheColumnLeftOfTheRuleChangesAndTheTableWidens) {
  TMouseTable E;
  // An automatic table width over columns of fixed widths.
  E.Table->FState.Exclude(rvtsInserted);
  E.Table->SetBestWidth(0);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) E.Table->GetCells(r, c)->SetBestWidth(100);
  E.Table->FState.Include(rvtsInserted);
  E.Editor->Format();
  const std::string Before = E.Widths();
  const int W0 = ColWidth(E.Table, 0), W1 = ColWidth(E.Table, 1), W2 = ColWidth(E.Table, 2);
  const int Width = E.Table->GetTableWidth();
  const int Rule = E.ColRule(2);
  ASSERT_GT(Rule, 0);
  E.Drag(E.At(Rule, 20), E.At(Rule + 20, 20), TShiftState{ssShift});
  EXPECT_EQ(W0, ColWidth(E.Table, 0)) << Before << " -> " << E.Widths();
  EXPECT_EQ(W1 + 20, ColWidth(E.Table, 1)) << Before << " -> " << E.Widths();
  EXPECT_EQ(W2, ColWidth(E.Table, 2)) << Before << " -> " << E.Widths();
  EXPECT_EQ(Width + 20, E.Table->GetTableWidth());
  E.Editor->Undo();
  E.Editor->Format();
  EXPECT_EQ(Before, E.Widths());
}

TEST(TableMouse, DraggingARowRuleSetsTheRowHeightInOneStep) {
  TMouseTable E;
  const TRVTableItemFormattingInfo* Fmt = E.Table->GetFormattingInfo();
  const int H0 = Fmt->RowHeights.Get(0), H1 = Fmt->RowHeights.Get(1);
  const int Rule = E.RowRule(1);
  ASSERT_GT(Rule, 0);
  const int Steps = E.UndoSteps();
  E.Drag(E.At(30, Rule), E.At(30, Rule + 25));
  EXPECT_EQ(Steps + 1, E.UndoSteps());
  EXPECT_EQ(H0 + 25, Fmt->RowHeights.Get(0));
  EXPECT_EQ(H1, Fmt->RowHeights.Get(1));
  E.Editor->Undo();
  E.Editor->Format();
  EXPECT_EQ(H0, Fmt->RowHeights.Get(0));
}

TEST(TableMouse, ARuleDragInAReadOnlyEditorChangesNothing) {
  TMouseTable E;
  const std::string Before = E.Widths();
  E.Editor->SetReadOnly(true);
  const int Rule = E.ColRule(1);
  E.Drag(E.At(Rule, 20), E.At(Rule + 30, 20));
  EXPECT_EQ(Before, E.Widths());
}

TEST(TableMouse, DraggingAcrossCellsSelectsTheRectangleAndMergedCellsWhole) {
  TMouseTable E(4, 3);
  E.Drag(E.InCell(0, 0), E.InCell(2, 1));
  EXPECT_EQ((std::tuple{0, 0, 3, 2}), E.Selection());
  int Selected = 0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) {
      const bool In = E.Table->IsCellSelected(r, c);
      Selected += In;
      EXPECT_EQ(In, E.Table->GetCells(r, c)->State.Contains(rvstCompletelySelected)) << r << "," << c;
    }
  EXPECT_EQ(6, Selected);
  EXPECT_TRUE(E.Table->PartiallySelected());

  // A merged cell reaching into the rectangle widens it.
  E.Table->Deselect();
  E.Table->GetRows()->MergeCells(1, 1, 2, 2, true, false);
  E.Editor->Format();
  E.Drag(E.InCell(0, 0), E.InCell(1, 0));
  E.Drag(E.InCell(0, 0), E.InCell(1, 1));
  EXPECT_EQ((std::tuple{0, 0, 3, 3}), E.Selection());
  EXPECT_TRUE(E.Table->IsCellSelected(2, 2));
  EXPECT_FALSE(E.Table->IsCellSelected(3, 0));
}

TEST(TableMouse, ClicksOnTheOuterBorderSelectRowsAndColumns) {
  TMouseTable E;
  const TRVTableCellData* Middle = E.Table->GetCells(1, 1);
  // The left outer edge beside row 1, the top outer edge above column 1.
  E.F().MouseDown(mbLeft, TShiftState{ssLeft}, E.At(0, Middle->FTop + 5).X, E.At(0, Middle->FTop + 5).Y);
  E.F().MouseUp(mbLeft, {}, E.At(0, Middle->FTop + 5).X, E.At(0, Middle->FTop + 5).Y);
  EXPECT_EQ((std::tuple{1, 0, 1, 3}), E.Selection());
  E.F().MouseDown(mbLeft, TShiftState{ssLeft}, E.At(Middle->FLeft + 5, 0).X, E.At(Middle->FLeft + 5, 0).Y);
  E.F().MouseUp(mbLeft, {}, E.At(Middle->FLeft + 5, 0).X, E.At(Middle->FLeft + 5, 0).Y);
  EXPECT_EQ((std::tuple{0, 1, 3, 1}), E.Selection());
}

TEST(TableMouse, HitTestMissesGapsAndBordersUnlessAskedForTheClosestCell) {
  TMouseTable E;
  TRVTableItemInfo* T = E.Table;
  const TRVTableCellData* A = T->GetCells(0, 0);
  const TRVTableCellData* B = T->GetCells(0, 1);
  int Row, Col;
  T->MouseRow = T->MouseCol = -1;
  EXPECT_TRUE(T->GetCellAt(A->FLeft + 10, A->FTop + 10, Row, Col));
  EXPECT_EQ((std::pair{0, 0}), (std::pair{Row, Col}));
  struct TCase {
    int X, Y;
    bool Hit;
  };
  const int Gap = (A->FLeft + A->FWidth + B->FLeft) / 2;
  for (const TCase& Case : {TCase{Gap, A->FTop + 10, false}, TCase{A->FLeft, A->FTop + 10, false},
                            TCase{A->FLeft + A->FWidth - 1, A->FTop + 10, false},
                            TCase{A->FLeft + 4, A->FTop + 4, true}, TCase{-5, -5, false}}) {
    T->MouseRow = T->MouseCol = -1;
    EXPECT_EQ(Case.Hit, T->GetCellAt(Case.X, Case.Y, Row, Col)) << Case.X << "," << Case.Y;
  }
  // The closest cell: a point above the first row answers row 0.
  T->MouseRow = T->MouseCol = -1;
  EXPECT_TRUE(T->GetCellAt(B->FLeft + 5, 0, Row, Col, true));
  EXPECT_EQ((std::pair{0, 1}), (std::pair{Row, Col}));
}

TEST(TableMouse, ShiftArrowsExtendAKeyboardSelection) {
  TMouseTable E;
  ASSERT_TRUE(E.Table->StartSelecting(1, 1, true));
  E.Table->KeyDown(VK_RIGHT, TShiftState{ssShift});
  EXPECT_EQ((std::tuple{1, 1, 1, 2}), E.Selection());
  E.Table->KeyDown(VK_RIGHT, TShiftState{ssShift});  // already in the last column: nothing
  EXPECT_EQ((std::tuple{1, 1, 1, 2}), E.Selection());
  E.Table->KeyDown(VK_UP, TShiftState{ssShift});
  EXPECT_EQ((std::tuple{0, 1, 2, 2}), E.Selection());
  E.Table->KeyDown(VK_LEFT, TShiftState{ssShift});
  E.Table->KeyDown(VK_DOWN, TShiftState{ssShift});
  // Back on the start cell without a cell editor to return to: a one-cell selection.
  EXPECT_EQ((std::tuple{1, 1, 1, 1}), E.Selection());
  E.Table->Deselect();
  EXPECT_FALSE(E.Table->PartiallySelected());
  EXPECT_EQ((std::tuple{-1, -1, 0, 0}), E.Selection());
  // A selection forbidden by the table's options does not start.
  E.Table->SetOptions(E.Table->GetOptions() + rvtoNoCellSelect);
  EXPECT_FALSE(E.Table->StartSelecting(0, 0, true));
}

// A grid change made beneath the selection (an undo, a grid operation of another command)
// leaves its corner outside the grid: the next query drops the selection instead of reading
// past the rows.
TEST(TableMouse, ASelectionLeftOutsideTheGridIsDroppedOnTheNextQuery) {
  TMouseTable E(4, 3);
  E.Table->Select(1, 1, 2, 1);
  ASSERT_EQ((std::tuple{1, 1, 3, 2}), E.Selection());
  E.Table->GetRows()->DeleteRows(2, 2, false);
  EXPECT_EQ((std::tuple{-1, -1, 0, 0}), E.Selection());
  EXPECT_FALSE(E.Table->IsCellSelected(1, 1));
  EXPECT_FALSE(E.Table->PartiallySelected());
}

// Shift+Right at the cell editor's edge selects two cells; Shift+Left goes back to editing the
// first cell with the caret where it was.
TEST(TableMouse, AKeyboardSelectionBackOnItsStartCellReturnsToTheCellEditor) {
  TMouseTable E;
  E.Table->EditCell(1, 1);
  TRVEditRVData* Cell = E.Table->GetInplaceEdit()->GetEditRVData();
  Cell->SetSelectionBounds(0, 1, 0, 1);
  // What the cell editor does for Shift+Right at its edge.
  ASSERT_TRUE(E.Table->StartSelecting(1, 1, true));
  E.Table->CloseInplace(true);
  E.Table->KeyDown(VK_RIGHT, TShiftState{ssShift});
  EXPECT_EQ((std::tuple{1, 1, 1, 2}), E.Selection());
  EXPECT_EQ(nullptr, E.Table->GetEditedCell());
  E.Table->KeyDown(VK_LEFT, TShiftState{ssShift});
  EXPECT_FALSE(E.Table->PartiallySelected());
  int Row = -1, Col = -1;
  ASSERT_NE(nullptr, E.Table->GetEditedCell(Row, Col));
  EXPECT_EQ((std::pair{1, 1}), (std::pair{Row, Col}));
  int StartNo, StartOffs, EndNo, EndOffs;
  E.Table->GetInplaceEdit()->GetEditRVData()->GetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs, false);
  EXPECT_EQ((std::tuple{0, 1, 0, 1}), (std::tuple{StartNo, StartOffs, EndNo, EndOffs}));
}

TEST(TableMouse, AClickBelowATableThatEndsTheDocumentTypesAfterIt) {
  // Left of the middle, right of it, and at the left edge: the caret goes after the table, and
  // the typing into a paragraph of its own after it.
  for (const int x : {5, 100, 400}) {
    TMouseTable E(2, 1);
    const TPoint below = E.At(x, E.Table->GetTableHeight() + 40);
    E.F().MouseDown(mbLeft, TShiftState{ssLeft}, below.X, below.Y);
    E.F().MouseUp(mbLeft, {}, below.X, below.Y);
    EXPECT_EQ(E.Editor->GetCurItemNo(), 1) << x;
    EXPECT_EQ(E.Editor->GetOffsetInCurItem(), 1) << x;
    E.Editor->InsertText(u"UNTEN");
    ASSERT_EQ(E.D().ItemCount(), 3) << x;
    EXPECT_EQ(E.D().GetItemTextW(0), u"before");
    EXPECT_NE(dynamic_cast<TRVTableItemInfo*>(E.D().GetItem(1)), nullptr);
    EXPECT_EQ(E.D().GetItemTextW(2), u"UNTEN");
    EXPECT_TRUE(E.D().IsParaStart(2));
  }
}
