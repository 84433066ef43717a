/*
 * Runs the commands that work on the table at the caret: inserting, deleting, selecting, merging,
 * splitting, converting to text and formatting cells. The base class finds the editor and table,
 * asks CanExecuteOnTable for the enabled state and calls ExecuteOnTable inside an item
 * modification. A command returning true leaves it to the base to end that modification, report
 * the change and put the caret back; one returning false changed nothing, only selected, or
 * finished the work itself. Cell formatting goes through one walk over the selected cells, used
 * first to query their state and then to set it.
 */
#include "ui/actions/RVATableActions.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "engine/document/RVScaleViroZere.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVClasses.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "ui/actions/RVAChoosers.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/dialogs/RVSplitDlg.h"

namespace {

// A group of one undo kind on the editor: every step until the end of the scope joins one
// user-level step; the group mode is switched off on every way out.
class TUndoGroupScope {
 public:
  // The group is opened before group mode is switched on, so that the steps that follow join this
  // group.
  TUndoGroupScope(TCustomViroZereEdit* Editor, TRVUndoType UndoType) : FEditor(Editor) {
    FEditor->BeginUndoGroup(UndoType);
    FEditor->SetUndoGroupMode(/*GroupUndo=*/true);
  }
  ~TUndoGroupScope() { Close(); }
  // Clearing FEditor makes a second call harmless: a command may close the group early and the
  // destructor still runs.
  void Close() {
    if (FEditor) FEditor->SetUndoGroupMode(/*GroupUndo=*/false);
    FEditor = nullptr;
  }
  // A copy would switch the group mode off a second time, perhaps inside another group.
  TUndoGroupScope(const TUndoGroupScope&) = delete;
  TUndoGroupScope& operator=(const TUndoGroupScope&) = delete;

 private:
  TCustomViroZereEdit* FEditor;
};

// A block of cells by its top left cell and its size: rows 2 to 4 of column 1 are Top 2, Left 1,
// RowSpan 3, ColSpan 1.
struct TSelBounds {
  int Top = 0, Left = 0, ColSpan = 0, RowSpan = 0;
};

// The cell being edited counts as a selection, so row and column commands work with just the caret
// in a cell. B is meaningful only when the result is true.
bool GetSelection(TRVTableItemInfo* Table, TSelBounds& B) {
  return Table->GetNormalizedSelectionBounds(/*IncludeEditedCell=*/true, B.Top, B.Left, B.ColSpan, B.RowSpan);
}

}  // namespace

// ---- the base ---------------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TrvActionTableCell, TrvAction)

TrvActionTableCell::TrvActionTableCell(TComponent* AOwner) : TrvAction(AOwner) {}

// Without a panel there is no interface mode to restrict anything, so the command is allowed. The
// text mode rules out table commands altogether; the HTML and RTF modes leave the answer to the
// command.
bool TrvActionTableCell::IsAllowedInUI() const {
  if (!IsAvailable()) return false;
  const TRVAControlPanel* Panel = GetControlPanel();
  if (!Panel) return true;
  switch (Panel->UserInterface) {
    case rvauiText: return false;
    case rvauiHTML: return AllowedInHTMLUI();
    case rvauiRTF: return AllowedInRTFUI();
    default: return true;
  }
}

void TrvActionTableCell::UpdateTarget(TObject* Target) {
  bool Enabled = false;
  // Enabled stays false unless each test in the chain passes, so a caret outside a table disables
  // the command.
  if (IsAllowedInUI() && HandlesTarget(Target)) {
    TCustomViroZereEdit* Holder = nullptr;
    TRVTableItemInfo* Table = nullptr;
    if (TCustomViroZereEdit* Editor = GetControl(Target))
      if (Editor->GetCurrentItemEx(Holder, Table)) Enabled = CanExecuteOnTable(Holder, Table, Table->GetMyItemNo());
  }
  SetEnabled(Enabled);
}

void TrvActionTableCell::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* Editor = GetControl(Target);
  if (!Editor || !Editor->CanChange()) return;
  TCustomViroZereEdit* Holder = nullptr;
  TRVTableItemInfo* Table = nullptr;
  // Holder is the editor that directly contains the table, which need not be Editor itself, as
  // with a table inside a cell. The item number below counts in Holder.
  if (!Editor->GetCurrentItemEx(Holder, Table) || !Holder) return;
  const int ItemNo = Table->GetMyItemNo();
  if (ItemNo < 0) return;
  // The cell the caret is in: the caret stays there (or in the cell that took its place), so that
  // the next command on the table finds it. Cells selected instead: a command that leaves no
  // selection (Merge) puts the caret into the cell at the selection's top left.
  int EditRow = -1, EditCol = -1;
  // Kept only to be compared with the cells found afterwards and never read through, because the
  // command may have freed the cell.
  const TRVTableCellData* Edited = Table->GetEditedCell();
  TSelBounds Selected;
  if (Edited) {
    Table->GetEditedCell(EditRow, EditCol);
  } else if (GetSelection(Table, Selected)) {
    EditRow = Selected.Top;
    EditCol = Selected.Left;
  }
  int ModifyData = 0;
  Holder->BeginItemModify(ItemNo, ModifyData);
  // On false nothing below may touch Table or ItemNo: the command may have deleted or replaced the
  // table. ModifyData carries what was noted at the start over to the matching end call.
  if (ExecuteOnTable(Holder, Table, ItemNo)) {
    Holder->EndItemModify(ItemNo, ModifyData);
    Holder->Change();
    TSelBounds After;
    // The caret is put back only if no cell is being edited now and the table is still the same
    // item. When cells were selected instead of edited, a selection that survived the command is
    // left alone.
    if (EditRow >= 0 && !Table->GetEditedCell() && (Edited || !GetSelection(Table, After)) &&
        Table->GetMyItemNo() == ItemNo && Table->RowCount() > 0) {
      int Row = -1, Col = -1;
      // The edited cell is looked for by identity, since it may have moved: with the caret in row
      // 2, a row inserted above puts the same cell in row 3. The test on Row ends both loops at
      // the first match.
      for (int r = 0; Edited && r < Table->RowCount() && Row < 0; ++r)
        for (int c = 0; c < Table->ColCount() && Row < 0; ++c)
          if (Table->GetCells(r, c) == Edited) {
            Row = r;
            Col = c;
          }
      // The cell is gone or there was none, so its old place is used, held within the table: row 4
      // of a table cut down to 3 rows becomes min(4, 2) = 2. GetMainCell then turns a place
      // covered by a merged cell into that cell's own position.
      if (Row < 0) {
        int MRow = 0, MCol = 0;
        if (Table->GetRows()->GetMainCell(std::min(EditRow, Table->RowCount() - 1),
                                          std::min(EditCol, Table->ColCount() - 1), MRow, MCol)) {
          Row = MRow;
          Col = MCol;
        }
      }
      if (Row >= 0) Table->EditCell(Row, Col);
    }
  }
}

TAVRELO_CLASS_INFO(TrvActionTableRCBase, TrvActionTableCell)

bool TrvActionTableRCBase::CanExecuteOnTable(TCustomViroZereEdit* /*Editor*/, TRVTableItemInfo* Table, int /*ItemNo*/) {
  // Any selection will do, the edited cell included; the bounds themselves are not needed here.
  TSelBounds B;
  return GetSelection(Table, B);
}

// Defines the class information for an action without published properties of its own. The empty
// u"" literal joins the stringified name, so the result is a UTF-16 string such as
// u"TrvActionTableGrid". The static is built on the first call and linked to the base's
// information.
#define TAVRELO_ACTION_INFO(Name, Base)                                                                  \
  const TClassInfo& Name::StaticClassInfo() {                                                            \
    static const TClassInfo info = TClassInfoBuilder<Name>(u"" #Name, &Base::StaticClassInfo()).Build(); \
    return info;                                                                                         \
  }

// Adds a constructor that differs between the commands only in the caption's message id.
#define TAVRELO_ACTION_CTOR(Name, Base, Msg) \
  TAVRELO_ACTION_INFO(Name, Base)            \
  Name::Name(TComponent* AOwner) : Base(AOwner) { FMessageID = Msg; }

// ---- rows and columns ----------------------------------------------------------------------------

TAVRELO_ACTION_CTOR(TrvActionTableInsertRowsAbove, TrvActionTableRCBase, rvam_act_TableInsertRowsAbove)
bool TrvActionTableInsertRowsAbove::ExecuteOnTable(TCustomViroZereEdit*, TRVTableItemInfo* Table, int) {
  // Returning true leaves the end of the modification, the change report and the caret to
  // ExecuteTarget.
  Table->InsertRowsAbove(1);
  return true;
}

// Written out instead of using the macro because this action publishes a property, AllowMultiple,
// whose default is false.
const TClassInfo& TrvActionTableInsertRowsBelow::StaticClassInfo() {
  static const TClassInfo info = TClassInfoBuilder<TrvActionTableInsertRowsBelow>(
                                     u"TrvActionTableInsertRowsBelow", &TrvActionTableRCBase::StaticClassInfo())
                                     .Boolean(u"AllowMultiple", &TrvActionTableInsertRowsBelow::GetAllowMultiple,
                                              &TrvActionTableInsertRowsBelow::SetAllowMultiple, false)
                                     .Build();
  return info;
}
TrvActionTableInsertRowsBelow::TrvActionTableInsertRowsBelow(TComponent* AOwner) : TrvActionTableRCBase(AOwner) {
  FMessageID = rvam_act_TableInsertRowsBelow;
}
bool TrvActionTableInsertRowsBelow::ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int) {
  int Count = 1;
  if (AllowMultiple) {
    TSelBounds B;
    if (!GetSelection(Table, B)) return false;
    // The number of rows is asked for only when the selection reaches the last row, as with Top 3
    // and RowSpan 2 in a table of 5 rows. Elsewhere one row is inserted without a question.
    if (B.Top + B.RowSpan == Table->RowCount()) {
      TRVAControlPanel* Panel = GetControlPanel();
      // Count goes in as 1 and comes back as the number entered; when the question is cancelled
      // nothing is inserted.
      if (!AskInteger(GetRVAMessage(rvam_ar_Title, Panel), GetRVAMessage(rvam_ar_Prompt, Panel), Count, 90700,
                      GetDialogOwner(Editor), Panel))
        return false;
    }
  }
  Table->InsertRowsBelow(Count);
  return true;
}

namespace {

// The widest row of the table by its cells' fixed widths: the sum of the widths in pixels (cells
// whose width is fixed in units) and of the percentages (cells whose width is a share).
struct TFixedWidths {
  int Pixels = 0, Percent = 0;
};
// The sign of a width tells its kind: positive is a length, negative a percentage, and zero is not
// fixed and adds to neither sum. A row with widths of 100 pixels, -30 and -20 gives Pixels 100 and
// Percent 50.
TFixedWidths FixedWidths(TRVTableItemInfo* Table, TRVStyle* Style) {
  TFixedWidths Widest;
  for (int r = 0; r < Table->RowCount(); ++r) {
    TFixedWidths Row;
    for (int c = 0; c < Table->ColCount(); ++c) {
      TRVTableCellData* Cell = Table->GetCells(r, c);
      // Places covered by a merged cell hold no cell, so a merged cell's width is counted once, in
      // the row where it starts.
      if (!Cell) continue;
      const TRVHTMLLength w = Cell->GetBestWidth();
      if (w > 0) Row.Pixels += Style->GetAsPixels(w);
      if (w < 0) Row.Percent -= w;
    }
    // The two maxima are taken apart and may come from different rows.
    Widest.Pixels = std::max(Widest.Pixels, Row.Pixels);
    Widest.Percent = std::max(Widest.Percent, Row.Percent);
  }
  return Widest;
}

// Inserts a column as Insert does, in one undo step. A table that fitted in the text width keeps
// fitting: when the new column would make it wider, every cell's fixed width (and share) is
// narrowed in the same proportion, so that the table stays as wide as the room allows.
void InsertColumnKeepingTheWidth(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table,
                                 const std::function<void()>& Insert) {
  TRVStyle* Style = Editor->GetStyle();
  auto* Data = dynamic_cast<TCustomRVFormattedData*>(Editor->GetRVData());
  // Without formatted data the room is unknown; -1 then makes the function stop right after
  // inserting.
  const int Room = Data ? Data->TextWidth : -1;
  const int Width = Table->GetTableWidth(), Cols = Table->ColCount();
  // Measured before Insert, as the old widths are needed to tell the fixed part from the rest.
  const TFixedWidths Before = FixedWidths(Table, Style);
  // The group lasts to the end of the function, so that one undo takes back the new column and the
  // narrowed widths together.
  TUndoGroupScope Group(Editor, rvutTableInsertCols);
  Insert();
  // A table already wider than the room is not narrowed, and neither is one in which no column was
  // added.
  if (!Style || Room <= 0 || Width > Room || Cols <= 0 || Table->ColCount() <= Cols) return;
  const TFixedWidths After = FixedWidths(Table, Style);
  // What is not fixed (borders, spacing, padding, columns laid out by their content) grows with
  // the columns.
  const int Rest = std::max(0, Width - Before.Pixels) * Table->ColCount() / Cols;
  // Say Room is 600 and a table 510 wide has three columns of 160. Rest is (510 - 480) * 4 / 3 =
  // 40, and with a fourth column of 160 the fixed part is 640. As 640 + 40 exceeds 600, the factor
  // is (600 - 40) / 640 = 0.875 and the columns become 140: 4 * 140 + 40 = 600.
  double Pixels = 1.0, Percent = 1.0;
  if (After.Pixels > 0 && After.Pixels + Rest > Room)
    Pixels = std::max(0.0, static_cast<double>(Room - Rest)) / After.Pixels;
  // Four columns of 25 percent become five, 125 in sum, and the factor 0.8 brings them to 20 each.
  // Shares that were above 100 before the insertion are left as they were.
  if (After.Percent > 100 && Before.Percent <= 100) Percent = 100.0 / After.Percent;
  if (Pixels >= 1.0 && Percent >= 1.0) return;
  for (int r = 0; r < Table->RowCount(); ++r)
    for (int c = 0; c < Table->ColCount(); ++c) {
      TRVTableCellData* Cell = Table->GetCells(r, c);
      if (!Cell) continue;
      const TRVHTMLLength w = Cell->GetBestWidth();
      // The conversion drops the fraction, so rounding cannot make the sum larger. The limits 1
      // and -1 keep a narrowed width from reaching 0, which would mean not fixed.
      if (w > 0 && Pixels < 1.0)
        Table->SetCellBestWidth(std::max<TRVHTMLLength>(1, static_cast<TRVHTMLLength>(w * Pixels)), r, c);
      else if (w < 0 && Percent < 1.0)
        Table->SetCellBestWidth(std::min<TRVHTMLLength>(-1, static_cast<TRVHTMLLength>(w * Percent)), r, c);
    }
}

}  // namespace

TAVRELO_ACTION_CTOR(TrvActionTableInsertColLeft, TrvActionTableRCBase, rvam_act_TableInsertColsLeft)
bool TrvActionTableInsertColLeft::ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int) {
  // The lambda runs inside the undo group opened by the helper, so the insertion must not be made
  // before the call.
  InsertColumnKeepingTheWidth(Editor, Table, [Table] { Table->InsertColsLeft(1); });
  return true;
}

TAVRELO_ACTION_CTOR(TrvActionTableInsertColRight, TrvActionTableRCBase, rvam_act_TableInsertColsRight)
bool TrvActionTableInsertColRight::ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int) {
  InsertColumnKeepingTheWidth(Editor, Table, [Table] { Table->InsertColsRight(1); });
  return true;
}

namespace {

// Deletes the whole table item as the editor deletes a selection.
void DeleteWholeTable(TCustomViroZereEdit* Editor, int ItemNo) {
  // Offsets 0 and 1 are the places before and after the item, so this selects the table itself and
  // not its cells.
  Editor->SetSelectionBounds(ItemNo, 0, ItemNo, 1);
  Editor->DeleteSelection();
}

}  // namespace

TAVRELO_ACTION_CTOR(TrvActionTableDeleteRows, TrvActionTableRCBase, rvam_act_TableDeleteRows)
bool TrvActionTableDeleteRows::ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) {
  TSelBounds B;
  if (!GetSelection(Table, B)) return false;
  // With the selection covering the full height the table itself goes. False is returned because
  // Table must not be used any more.
  if (B.RowSpan == Table->RowCount()) {
    DeleteWholeTable(Editor, ItemNo);
    return false;
  }
  // The group joins the deletion with the clean-up after it, so that one undo restores the table.
  TUndoGroupScope Group(Editor, rvutTableDeleteRows);
  Table->DeleteSelectedRows();
  // Removing rows through merged cells can leave rows or columns without a cell that starts in
  // them; these are dropped too.
  Table->DeleteEmptyRows();
  Table->DeleteEmptyCols();
  return true;
}

TAVRELO_ACTION_CTOR(TrvActionTableDeleteCols, TrvActionTableRCBase, rvam_act_TableDeleteCols)
bool TrvActionTableDeleteCols::ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) {
  TSelBounds B;
  if (!GetSelection(Table, B)) return false;
  // The same rule as for rows: with the full width selected the table is deleted as an item, and
  // the caller is told not to touch it.
  if (B.ColSpan == Table->ColCount()) {
    DeleteWholeTable(Editor, ItemNo);
    return false;
  }
  TUndoGroupScope Group(Editor, rvutTableDeleteCols);
  Table->DeleteSelectedCols();
  Table->DeleteEmptyRows();
  Table->DeleteEmptyCols();
  return true;
}

TAVRELO_ACTION_CTOR(TrvActionTableSelectRows, TrvActionTableRCBase, rvam_act_TableSelectRows)
bool TrvActionTableSelectRows::ExecuteOnTable(TCustomViroZereEdit*, TRVTableItemInfo* Table, int) {
  TSelBounds B;
  // The selected block is widened to full rows. A selection is not a change of the document, hence
  // false: no modification is ended and no change reported.
  if (GetSelection(Table, B)) Table->SelectRows(B.Top, B.RowSpan);
  return false;
}

TAVRELO_ACTION_CTOR(TrvActionTableSelectCols, TrvActionTableRCBase, rvam_act_TableSelectCols)
bool TrvActionTableSelectCols::ExecuteOnTable(TCustomViroZereEdit*, TRVTableItemInfo* Table, int) {
  TSelBounds B;
  // The block's columns are taken over the full height of the table, again without a change to
  // report.
  if (GetSelection(Table, B)) Table->SelectCols(B.Left, B.ColSpan);
  return false;
}

// ---- the table as a whole ------------------------------------------------------------------------------

TAVRELO_ACTION_CTOR(TrvActionTableDeleteTable, TrvActionTableCell, rvam_act_TableDeleteTable)
bool TrvActionTableDeleteTable::ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo*, int ItemNo) {
  // The table is gone after this, so ExecuteTarget must not go on with it.
  DeleteWholeTable(Editor, ItemNo);
  return false;
}

TAVRELO_ACTION_CTOR(TrvActionTableSelectTable, TrvActionTableCell, rvam_act_TableSelectTable)
bool TrvActionTableSelectTable::ExecuteOnTable(TCustomViroZereEdit*, TRVTableItemInfo* Table, int) {
  // Taking the rows from 0 to the last selects the cells, and so differs from the selection of the
  // table as an item made in DeleteWholeTable.
  Table->SelectRows(0, Table->RowCount());
  return false;
}

TAVRELO_ACTION_CTOR(TrvActionTableSelectCell, TrvActionTableCell, rvam_act_TableSelectCell)
bool TrvActionTableSelectCell::CanExecuteOnTable(TCustomViroZereEdit*, TRVTableItemInfo* Table, int) {
  int Row = -1, Col = -1;
  // Only a cell being edited counts here, unlike the row and column commands, which also accept a
  // block of selected cells.
  return Table->GetEditedCell(Row, Col) != nullptr;
}
bool TrvActionTableSelectCell::ExecuteOnTable(TCustomViroZereEdit*, TRVTableItemInfo* Table, int) {
  int Row = -1, Col = -1;
  // Zero extents select this one cell, which turns the caret in it into a cell selection.
  if (Table->GetEditedCell(Row, Col)) Table->Select(Row, Col, 0, 0);
  return false;
}

// ---- merging and splitting cells -------------------------------------------------------------------

TAVRELO_ACTION_CTOR(TrvActionTableMergeCells, TrvActionTableCell, rvam_act_TableMergeCells)
bool TrvActionTableMergeCells::CanExecuteOnTable(TCustomViroZereEdit*, TRVTableItemInfo* Table, int) {
  // AllowMergeRC has to match the value passed in ExecuteOnTable, or the command could be enabled
  // for a selection it then does not merge.
  return Table->CanMergeSelectedCells(/*AllowMergeRC=*/true);
}
bool TrvActionTableMergeCells::ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int) {
  TUndoGroupScope Group(Editor, rvutTableMerge);
  TSelBounds B;
  // The bounds are read before merging, because the merge and the clean-up may change the
  // selection.
  const bool Found = GetSelection(Table, B);
  Table->MergeSelectedCells(/*AllowMergeRC=*/true);
  Table->DeleteEmptyRows();
  Table->DeleteEmptyCols();
  // Selects the merged cell by its top left corner. The test is needed as the clean-up may have
  // removed rows or columns and left that place outside the table.
  if (Found && B.Top < Table->RowCount() && B.Left < Table->ColCount()) Table->Select(B.Top, B.Left, 0, 0);
  return true;
}

TAVRELO_ACTION_CTOR(TrvActionTableSplitCells, TrvActionTableCell, rvam_act_TableSplitCells)
bool TrvActionTableSplitCells::CanExecuteOnTable(TCustomViroZereEdit*, TRVTableItemInfo* Table, int) {
  TSelBounds B;
  if (!GetSelection(Table, B)) return false;
  int MRow = 0, MCol = 0;
  // A selection that is exactly one cell can be split, merged or not: for a cell with ColSpan 2
  // and RowSpan 1 the selection must have the same two spans. A larger block qualifies only if it
  // could be merged first.
  if (TRVTableCellData* Cell = Table->GetRows()->GetMainCell(B.Top, B.Left, MRow, MCol))
    if (Cell->GetColSpan() == B.ColSpan && Cell->GetRowSpan() == B.RowSpan) return true;
  return Table->CanMergeSelectedCells(/*AllowMergeRC=*/true);
}
bool TrvActionTableSplitCells::ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int) {
  TfrmRVSplit frm(GetDialogOwner(Editor), GetControlPanel());
  const bool MergedRows = SelectionHasMergedRows(Table);
  const bool MergedCols = SelectionHasMergedCols(Table);
  // Unmerging is offered only in the directions in which the selection has merged cells, and those
  // are ticked beforehand. With neither direction the whole choice is disabled.
  frm.cbUnmergeRows->SetEnabled(MergedRows);
  frm.cbUnmergeRows->SetChecked(MergedRows);
  frm.cbUnmergeCols->SetEnabled(MergedCols);
  frm.cbUnmergeCols->SetChecked(MergedCols);
  frm.rbUnmerge->SetEnabled(MergedRows || MergedCols);
  frm.cbMerge->SetEnabled(Table->CanMergeSelectedCells(/*AllowMergeRC=*/true));
  if (frm.ShowModal() != mrOk) return false;
  // Both fields are committed before their values are read, so that a number still being typed is
  // taken into account.
  frm.seColumns->CommitOnExit();
  frm.seRows->CommitOnExit();
  if (frm.rbSplit->GetChecked()) {
    TUndoGroupScope Group(Editor, rvutTableSplit);
    // A disabled box may still be ticked, so its enabled state is tested as well. Merging comes
    // first, so that the split then divides the one merged cell.
    if (frm.cbMerge->GetChecked() && frm.cbMerge->GetEnabled()) Table->MergeSelectedCells(/*AllowMergeRC=*/true);
    const int Cols = static_cast<int>(frm.seColumns->AsInteger());
    const int Rows = static_cast<int>(frm.seRows->AsInteger());
    // A count of 1 means no split in that direction. Columns are split before rows, and the second
    // split works on the selection as the first left it.
    if (Cols > 1) Table->SplitSelectedCellsVertically(Cols);
    if (Rows > 1) Table->SplitSelectedCellsHorizontally(Rows);
    // Merging before the split can leave rows or columns with no cell of their own; they are
    // removed in the same undo step.
    Table->DeleteEmptyRows();
    Table->DeleteEmptyCols();
  } else {
    // The two flags are independent, so the cells can be unmerged by rows only, by columns only or
    // by both.
    Table->UnmergeSelectedCells(frm.cbUnmergeRows->GetChecked(), frm.cbUnmergeCols->GetChecked());
  }
  return true;
}

// ---- splitting the table ------------------------------------------------------------------------------

namespace {

// The row the table would be split before; -1 when it cannot be split there (the first row, no
// selection, or a merged cell crossing the line above the row).
int TableSplitRow(TRVTableItemInfo* Table) {
  TSelBounds B;
  if (!GetSelection(Table, B) || B.Top <= 0) return -1;
  TRVTableRow* Row = Table->GetRows()->GetRow(B.Top);
  for (int c = 0; c < Row->Count(); ++c) {
    int MRow = 0, MCol = 0;
    // A main cell that starts above the row crosses the cut: if a cell in row 1 spans two rows, a
    // split before row 2 finds MRow 1 and is refused.
    if (!Table->GetRows()->GetMainCell(B.Top, c, MRow, MCol) || MRow < B.Top) return -1;
  }
  return B.Top;
}

}  // namespace

TAVRELO_ACTION_CTOR(TrvActionTableSplit, TrvActionTableCell, rvam_act_TableSplit)
bool TrvActionTableSplit::CanExecuteOnTable(TCustomViroZereEdit*, TRVTableItemInfo* Table, int) {
  // Row 0 is no place to split, as the first half would have no rows, so only a positive row
  // enables the command.
  return TableSplitRow(Table) > 0;
}
bool TrvActionTableSplit::ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) {
  // Worked out again instead of being taken from the last update, since the selection may have
  // changed in between.
  const int SplitRow = TableSplitRow(Table);
  if (SplitRow <= 0) return false;
  const int OldRowCount = Table->RowCount();
  const int OldHeadings = Table->GetHeadingRowCount();
  // The second half as a table of its own, made before anything changes.
  TRVMemoryStream Stream;
  // For 5 rows split before row 2, the rows 2, 3 and 4 are written: 5 - 2 = 3 of them. The old
  // table is only read here.
  Table->SaveRowsToStream(&Stream, SplitRow, OldRowCount - SplitRow, /*Fragment=*/false);
  std::unique_ptr<TCustomRVItemInfo> Item = CreateItemByStyleNo(Table->StyleNo, Editor->GetRVData());
  // NewTable only points into Item, which owns the table until it is handed over; leaving before
  // that frees it.
  auto* NewTable = dynamic_cast<TRVTableItemInfo*>(Item.get());
  if (!NewTable) return false;
  // Writing left the position at the end of the stream; without the rewind there would be nothing
  // to read.
  Stream.SetPosition(0);
  if (!NewTable->LoadFromStream(&Stream)) return false;
  // Heading rows are shared out between the halves: with 3 of them and a split before row 2, the
  // new table gets 3 - 2 = 1 and the old one min(3, 2) = 2. With the split below the headings the
  // new table gets none.
  NewTable->SetHeadingRowCount(std::max(0, OldHeadings - SplitRow));

  TUndoGroupScope Group(Editor, rvutModifyItem);
  // The new table goes in first, after the old one: when the editor refuses it, the old table
  // has not lost its rows yet and the document stays as it was.
  Editor->SetSelectionBounds(ItemNo, 1, ItemNo, 1);
  // After release() the local pointer owns nothing; NewTable is used again only when the insertion
  // succeeded.
  if (!Editor->InsertItem(TRVUnicodeString(), Item.release())) {
    // Refused: the group holds nothing and leaves no step behind.
    Group.Close();
    Editor->GetEditRVData()->UndoList->PopIfEmpty();
    return false;
  }
  int ModifyData = 0;
  // ItemNo still names the old table, because the new one was inserted after it.
  Editor->BeginItemModify(ItemNo, ModifyData);
  Table->DeleteRows(SplitRow, OldRowCount - SplitRow, /*DecreaseHeight=*/false, /*EditCellAfter=*/false);
  Table->SetHeadingRowCount(std::min(OldHeadings, Table->RowCount()));
  Editor->EndItemModify(ItemNo, ModifyData);
  // The group is closed before Change, so that the undo step is complete by the time handlers hear
  // of the change.
  Group.Close();
  Editor->Change();
  // The caret goes to the first cell of the second half. False is returned because the
  // modification has been ended and reported here.
  NewTable->EditCell(0, 0);
  return false;
}

// ---- table to text -------------------------------------------------------------------------------------

TRVUnicodeString TableToTextDelimiter(int Index) {
  // The index is that of the entry chosen in TrvActionTableToText, so the two orders must stay in
  // step: 0 line break, 1 tab, 2 semicolon, 3 comma.
  switch (Index) {
    case 1: return u"\t";
    case 2: return u"; ";
    case 3: return u", ";
    default: return u"\r\n";
  }
}

void ConvertTableToText(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo,
                        const TRVUnicodeString& Delimiter) {
  TRVStyle* Style = Editor->GetStyle();
  int StyleNo = Editor->GetCurTextStyleNo();
  // The delimiters take the caret's text style, but style 0 if that number is out of range or
  // belongs to a hyperlink, as delimiters must not become links.
  if (StyleNo < 0 || StyleNo >= Style->TextStyles()->Count() || Style->TextStyles()->Items(StyleNo)->Jump) StyleNo = 0;
  // The line break is never written as text: in this mode cells are set apart by starting a new
  // paragraph.
  const bool LineBreaks = Delimiter == u"\r\n";
  // The text is built in a hidden viewer over the editor's style sheet.
  TViroZere Viewer(nullptr);
  Viewer.SetStyle(Style);
  // The viewer shares the editor's sheet, so the style numbers in the cells' streams already fit
  // and no styles need to be read in.
  Viewer.SetRVFTextStylesReadMode(rvf_sIgnore);
  Viewer.SetRVFParaStylesReadMode(rvf_sIgnore);
  TCustomRVData* Out = Viewer.GetRVData();
  for (int r = 0; r < Table->RowCount(); ++r) {
    // Each table row starts a paragraph; NewPara stays true until something has been written to
    // it.
    bool NewPara = true;
    TRVTableRow* Row = Table->GetRows()->GetRow(r);
    for (int c = 0; c < Row->Count(); ++c) {
      // The delimiter is written before looking at the cell, so a place covered by a merged cell
      // still counts: three columns with the middle one covered give "a; ; c".
      if (c > 0 && !LineBreaks) {
        // Paragraph style 0 starts a new paragraph and -1 continues the current one. The first
        // case arises when nothing came before the delimiter in this row.
        Out->AddNL(Delimiter, StyleNo, NewPara ? 0 : -1);
        NewPara = false;
      }
      TRVTableCellData* Cell = Row->GetCell(c);
      if (!Cell) continue;
      TCustomRVData* CellData = Cell->GetRVData();
      // An empty cell adds no text of its own, but the delimiter before it stands.
      if (CellData->ItemCount() > 0) {
        TRVMemoryStream CellStream;
        CellData->SaveRVFToStream(&CellStream, /*SelectionOnly=*/false, clNone, nullptr, nullptr, /*Root=*/false);
        CellStream.SetPosition(0);
        TCustomRVItemInfo* First = CellData->GetItem(0);
        TColor Color = clNone;
        // Inserting starts a new paragraph, appending goes on in the current line. A cell that
        // begins with a list marker or a full-width item has to start its own paragraph, even in
        // the middle of a row.
        if (c == 0 || NewPara || First->StyleNo == ItemKindListMarker || First->GetBoolValue(rvbpFullWidth))
          Out->InsertRVFFromStream(&CellStream, Out->ItemCount(), Color, nullptr, nullptr,
                                   /*AllowReplaceStyles=*/false);
        else
          Out->AppendRVFFromStream(&CellStream, -1, Color, nullptr);
      }
      // In line break mode the next cell starts a paragraph again; otherwise it continues this
      // one.
      NewPara = LineBreaks;
    }
  }
  // The text was put together from many pieces, so it is normalized before being saved for the
  // editor.
  Out->NormalizeDocument(0, /*Recursive=*/true);
  TRVMemoryStream Result;
  Viewer.SaveRVFToStream(&Result, /*SelectionOnly=*/false);
  Result.SetPosition(0);
  // The table is selected as an item, so that the inserted text takes its place. Until this point
  // the document has not been changed, and Table must not be used after it.
  Editor->SetSelectionBounds(ItemNo, 0, ItemNo, 1);
  Editor->InsertRVFFromStreamEd(&Result);
}

TAVRELO_ACTION_CTOR(TrvActionTableToText, TrvActionTableCell, rvam_act_TableToText)
bool TrvActionTableToText::ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) {
  TRVAControlPanel* Panel = GetControlPanel();
  // The order of the entries is the one TableToTextDelimiter expects.
  const std::vector<UnicodeString> Entries{GetRVAMessage(rvam_cd_LineBreak, Panel), GetRVAMessage(rvam_cd_Tab, Panel),
                                           GetRVAMessage(rvam_cd_Semicolon, Panel),
                                           GetRVAMessage(rvam_cd_Comma, Panel)};
  const int Index = ChooseFromList(Entries, rvam_cd_Title, rvam_cd_Label, GetDialogOwner(Editor), Panel);
  // A negative index means that nothing was chosen; the table is left as it is.
  if (Index < 0) return false;
  ConvertTableToText(Editor, Table, ItemNo, TableToTextDelimiter(Index));
  // The table has been replaced by text, so there is no item left for ExecuteTarget to finish.
  return false;
}

// ---- grid lines ----------------------------------------------------------------------------------------

TAVRELO_ACTION_INFO(TrvActionTableGrid, TrvAction)
TrvActionTableGrid::TrvActionTableGrid(TComponent* AOwner) : TrvAction(AOwner) {
  FMessageID = rvam_act_TableGrid;
  SetCheckable(true);
}
void TrvActionTableGrid::UpdateTarget(TObject* Target) {
  // An unavailable command has no editor here, which both disables and unchecks it.
  TCustomViroZereEdit* Editor = IsAvailable() ? GetControl(Target) : nullptr;
  SetEnabled(Editor != nullptr);
  SetChecked(Editor && Editor->GetOptions().Contains(rvoShowGridLines));
}
void TrvActionTableGrid::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* Editor = GetControl(Target);
  if (!Editor) return;
  // Options is a copy, so the toggle takes effect only when SetOptions writes it back.
  TRVOptions Options = Editor->GetOptions();
  if (Options.Contains(rvoShowGridLines))
    Options.Exclude(rvoShowGridLines);
  else
    Options.Include(rvoShowGridLines);
  Editor->SetOptions(Options);
  // A page-layout editor repaints its pages through its interface; a plain editor repaints itself.
  if (std::shared_ptr<IRVScaleViroZereInterface> Scale = Editor->GetRVData()->GetScaleViroZereInterface())
    Scale->DoOnRepaint(Editor, rvrrInvalidate, /*Flag=*/false);
  Editor->RefreshAll();
}

// ---- cell formatting ---------------------------------------------------------------------------------

TAVRELO_ACTION_INFO(TrvActionTableMultiCellAttributes, TrvActionTableCell)

void TrvActionTableMultiCellAttributes::ProcessSelectedCells(TRVTableItemInfo* Table, int Mode) {
  // Without an edited cell both stay -1 and match no row or column, so that only the selected
  // cells are processed.
  int EditRow = -1, EditCol = -1;
  Table->GetEditedCell(EditRow, EditCol);
  bool First = true;
  for (int r = 0; r < Table->RowCount(); ++r) {
    TRVTableRow* Row = Table->GetRows()->GetRow(r);
    for (int c = 0; c < Row->Count(); ++c) {
      // Places covered by a merged cell are skipped: a merged cell is processed once, at its top
      // left position.
      if (!Row->GetCell(c)) continue;
      if (!Table->IsCellSelected(r, c) && !(r == EditRow && c == EditCol)) continue;
      // A false result ends the walk. The query uses this to stop at the first cell that differs,
      // while setting returns true to reach the rest.
      if (!ProcessCell(Table, First, r, c, Mode)) return;
      First = false;
    }
  }
}

bool TrvActionTableMultiCellAttributes::CheckSelectedCells(TRVTableItemInfo* Table) {
  TSelBounds B;
  if (!GetSelection(Table, B)) return false;
  // ProcessCell overwrites the flag for each cell and the walk stops at the first false, so the
  // final value tells whether all the cells agree.
  FAllEqual = true;
  ProcessSelectedCells(Table, 1);
  SetChecked(FAllEqual);
  // Cells that differ only clear the check mark; the command stays enabled, so that they can be
  // made equal.
  return true;
}

bool TrvActionTableMultiCellAttributes::ProcessSelectedCellsAsOneStep(TCustomViroZereEdit* Editor,
                                                                      TRVTableItemInfo* Table, int Mode) {
  // Without the group every cell changed would be an undo step of its own.
  TUndoGroupScope Group(Editor, rvutTableCell);
  ProcessSelectedCells(Table, Mode);
  return true;
}

TAVRELO_ACTION_INFO(TrvActionTableCellVAlign, TrvActionTableMultiCellAttributes)
TrvActionTableCellVAlign::TrvActionTableCellVAlign(TComponent* AOwner, TRVCellVAlign VAlign, TRVAMessageID Msg)
    : TrvActionTableMultiCellAttributes(AOwner), FVAlign(VAlign) {
  FMessageID = Msg;
  SetCheckable(true);
}
bool TrvActionTableCellVAlign::ProcessCell(TRVTableItemInfo* Table, bool, int Row, int Col, int Mode) {
  // Mode 1 only compares and must not change the table, as it runs during updates; any other mode
  // sets the alignment.
  if (Mode == 1) {
    FAllEqual = Table->GetCells(Row, Col)->GetVAlign() == FVAlign;
    return FAllEqual;
  }
  Table->SetCellVAlign(FVAlign, Row, Col);
  return true;
}
bool TrvActionTableCellVAlign::CanExecuteOnTable(TCustomViroZereEdit*, TRVTableItemInfo* Table, int) {
  return CheckSelectedCells(Table);
}
bool TrvActionTableCellVAlign::ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int) {
  // Mode 2 is passed even when the command is checked: choosing the same alignment again does not
  // undo it.
  return ProcessSelectedCellsAsOneStep(Editor, Table, 2);
}

TAVRELO_ACTION_INFO(TrvActionTableCellRotation, TrvActionTableMultiCellAttributes)
TrvActionTableCellRotation::TrvActionTableCellRotation(TComponent* AOwner, TRVDocRotation Rotation, TRVAMessageID Msg)
    : TrvActionTableMultiCellAttributes(AOwner), FRotation(Rotation) {
  FMessageID = Msg;
  SetCheckable(true);
}
bool TrvActionTableCellRotation::ProcessCell(TRVTableItemInfo* Table, bool, int Row, int Col, int Mode) {
  TRVTableCellData* Cell = Table->GetCells(Row, Col);
  if (Mode == 1) {
    FAllEqual = Cell->GetCellRotation() == FRotation;
    return FAllEqual;
  }
  // Rotations fall into two kinds, those that keep the text horizontal (none and 180) and those
  // that turn it on its side (90 and 270).
  auto Horizontal = [](TRVDocRotation r) { return r == rvrotNone || r == rvrot180; };
  // Width and height are exchanged only when the kind changes: a cell 100 wide and 30 high turned
  // from none to 90 becomes 30 wide and 100 high, while 90 to 270 leaves both. The old values are
  // read first, as setting the width would lose one of them.
  if (Horizontal(Cell->GetCellRotation()) != Horizontal(FRotation)) {
    const TRVHTMLLength OldWidth = Cell->GetBestWidth();
    const TRVStyleLength OldHeight = Cell->GetBestHeight();
    Table->SetCellBestWidth(OldHeight, Row, Col);
    // A percentage width has no height to become.
    Table->SetCellBestHeight(OldWidth < 0 ? 0 : OldWidth, Row, Col);
  }
  // The rotation is set last, because the comparison above needs the cell's old one.
  Table->SetCellRotation(FRotation, Row, Col);
  return true;
}
bool TrvActionTableCellRotation::CanExecuteOnTable(TCustomViroZereEdit*, TRVTableItemInfo* Table, int) {
  return CheckSelectedCells(Table);
}
bool TrvActionTableCellRotation::ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int) {
  return ProcessSelectedCellsAsOneStep(Editor, Table, 2);
}

TAVRELO_ACTION_INFO(TrvActionTableCellOptions, TrvActionTableMultiCellAttributes)
TrvActionTableCellOptions::TrvActionTableCellOptions(TComponent* AOwner, TRVTableCellOption Option, TRVAMessageID Msg)
    : TrvActionTableMultiCellAttributes(AOwner), FOption(Option) {
  FMessageID = Msg;
  SetCheckable(true);
}
// FOptionInAll has two meanings: after a query it tells whether the cells visited have the option,
// and when setting it is the state to give them.
bool TrvActionTableCellOptions::ProcessCell(TRVTableItemInfo* Table, bool, int Row, int Col, int Mode) {
  TRVTableCellOptions Options = Table->GetCells(Row, Col)->GetCellOptions();
  if (Mode == 1) {
    FOptionInAll = Options.Contains(FOption);
    return FOptionInAll;
  }
  if (FOptionInAll)
    Options.Include(FOption);
  else
    Options.Exclude(FOption);
  Table->SetCellOptions(Options, Row, Col);
  return true;
}
bool TrvActionTableCellOptions::CanExecuteOnTable(TCustomViroZereEdit*, TRVTableItemInfo* Table, int) {
  // CheckSelectedCells is not used here because it reports FAllEqual, and this action keeps its
  // answer in FOptionInAll.
  TSelBounds B;
  if (!GetSelection(Table, B)) return false;
  FOptionInAll = true;
  ProcessSelectedCells(Table, 1);
  SetChecked(FOptionInAll);
  return true;
}
bool TrvActionTableCellOptions::ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int) {
  // The group opened here takes the place of ProcessSelectedCellsAsOneStep, so that one undo
  // restores the option in all the cells.
  TUndoGroupScope Group(Editor, rvutTableCell);
  // A toggle: when every selected cell has the option it goes from all, otherwise all get it.
  FOptionInAll = !GetChecked();
  ProcessSelectedCells(Table, 2);
  return true;
}

TAVRELO_ACTION_INFO(TrvActionTableCellBorder, TrvActionTableMultiCellAttributes)
TrvActionTableCellBorder::TrvActionTableCellBorder(TComponent* AOwner, TRVACellBorderSides Sides, TRVAMessageID Msg)
    : TrvActionTableMultiCellAttributes(AOwner), FSides(Sides) {
  FMessageID = Msg;
  // Removing the borders is a plain command without a state to show, so it alone has no check
  // mark.
  SetCheckable(Sides != rvacbNone);
}
bool TrvActionTableCellBorder::GetBorderVisible(const TRVBooleanRect* VisibleBorders) const {
  switch (FSides) {
    case rvacbLeft: return VisibleBorders->Left;
    case rvacbRight: return VisibleBorders->Right;
    case rvacbTop: return VisibleBorders->Top;
    case rvacbBottom: return VisibleBorders->Bottom;
    // For all borders the mark needs the four sides at once; one hidden side unchecks the command.
    case rvacbAll: return VisibleBorders->IsAllEqual(/*Value=*/true);
    default: return false;
  }
}
void TrvActionTableCellBorder::SetBorderVisible(TRVTableItemInfo* Table, int Row, bool Value, int Col) {
  // The change starts from the cell's present four sides, so that a command for one side keeps the
  // other three. They are copied before the cell is written to.
  const TRVBooleanRect* VB = Table->GetCells(Row, Col)->GetVisibleBorders();
  bool L = VB->Left, T = VB->Top, R = VB->Right, B = VB->Bottom;
  switch (FSides) {
    case rvacbLeft: L = Value; break;
    case rvacbRight: R = Value; break;
    case rvacbTop: T = Value; break;
    case rvacbBottom: B = Value; break;
    case rvacbAll: L = T = R = B = Value; break;
    // Value has no effect here: this command hides the four sides whatever it is.
    case rvacbNone: L = T = R = B = false; break;
  }
  Table->SetCellVisibleBorders(L, T, R, B, Row, Col);
}
bool TrvActionTableCellBorder::ProcessCell(TRVTableItemInfo* Table, bool, int Row, int Col, int Mode) {
  if (Mode == 1) {
    FAllEqual = GetBorderVisible(Table->GetCells(Row, Col)->GetVisibleBorders());
    return FAllEqual;
  }
  // Mode 2 shows the sides and mode 3 hides them; the query in mode 1 has already returned.
  SetBorderVisible(Table, Row, Mode == 2, Col);
  return true;
}
bool TrvActionTableCellBorder::CanExecuteOnTable(TCustomViroZereEdit*, TRVTableItemInfo* Table, int) {
  TSelBounds B;
  // The command that removes borders needs only a selection and skips the query, as it has no mark
  // to set.
  if (FSides == rvacbNone) return GetSelection(Table, B);
  // With a border width of 0 a side could not be seen either way, so the command is disabled. The
  // mark is cleared by hand because CheckSelectedCells is not reached.
  if (Table->GetCellBorderWidth() == 0 || !GetSelection(Table, B)) {
    SetChecked(false);
    return false;
  }
  return CheckSelectedCells(Table);
}
bool TrvActionTableCellBorder::ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int) {
  // A toggle that relies on the mark set by the last update: if the cells visited all show the
  // sides they are hidden, otherwise they are shown in all of them. Removing the borders always
  // hides.
  return ProcessSelectedCellsAsOneStep(Editor, Table, (FSides == rvacbNone || GetChecked()) ? 3 : 2);
}

// For commands that differ only in the value handed to the base: the base does the work, and the
// derived class adds its name and a constructor with the owner alone.
#define TAVRELO_CELL_ACTION_CTOR(Name, Base, Value, Msg) \
  TAVRELO_ACTION_INFO(Name, Base)                        \
  Name::Name(TComponent* AOwner) : Base(AOwner, Value, Msg) {}

// A new variant needs a line here with its base, value and message id, and a matching class
// declaration.
TAVRELO_CELL_ACTION_CTOR(TrvActionTableCellVAlignTop, TrvActionTableCellVAlign, rvcTop, rvam_act_TableCellVAlignTop)
TAVRELO_CELL_ACTION_CTOR(TrvActionTableCellVAlignMiddle, TrvActionTableCellVAlign, rvcMiddle,
                         rvam_act_TableCellVAlignMiddle)
TAVRELO_CELL_ACTION_CTOR(TrvActionTableCellVAlignBottom, TrvActionTableCellVAlign, rvcBottom,
                         rvam_act_TableCellVAlignBottom)
TAVRELO_CELL_ACTION_CTOR(TrvActionTableCellVAlignDefault, TrvActionTableCellVAlign, rvcVDefault,
                         rvam_act_TableCellVAlignDefault)
TAVRELO_CELL_ACTION_CTOR(TrvActionTableCellRotationNone, TrvActionTableCellRotation, rvrotNone,
                         rvam_act_TableCellRotationNone)
TAVRELO_CELL_ACTION_CTOR(TrvActionTableCellRotation90, TrvActionTableCellRotation, rvrot90,
                         rvam_act_TableCellRotation90)
TAVRELO_CELL_ACTION_CTOR(TrvActionTableCellRotation180, TrvActionTableCellRotation, rvrot180,
                         rvam_act_TableCellRotation180)
TAVRELO_CELL_ACTION_CTOR(TrvActionTableCellRotation270, TrvActionTableCellRotation, rvrot270,
                         rvam_act_TableCellRotation270)
TAVRELO_CELL_ACTION_CTOR(TrvActionTableCellVerticalFonts, TrvActionTableCellOptions, rvtcoUseVerticalFonts,
                         rvam_act_UseVerticalFonts)
TAVRELO_CELL_ACTION_CTOR(TrvActionTableCellReverseLineOrder, TrvActionTableCellOptions, rvtcoReverseLineOrder,
                         rvam_act_ReverseLineOrder)
TAVRELO_CELL_ACTION_CTOR(TrvActionTableCellLeftBorder, TrvActionTableCellBorder, rvacbLeft,
                         rvam_act_TableCellLeftBorder)
TAVRELO_CELL_ACTION_CTOR(TrvActionTableCellRightBorder, TrvActionTableCellBorder, rvacbRight,
                         rvam_act_TableCellRightBorder)
TAVRELO_CELL_ACTION_CTOR(TrvActionTableCellTopBorder, TrvActionTableCellBorder, rvacbTop, rvam_act_TableCellTopBorder)
TAVRELO_CELL_ACTION_CTOR(TrvActionTableCellBottomBorder, TrvActionTableCellBorder, rvacbBottom,
                         rvam_act_TableCellBottomBorder)
TAVRELO_CELL_ACTION_CTOR(TrvActionTableCellAllBorders, TrvActionTableCellBorder, rvacbAll, rvam_act_TableCellAllBorders)
TAVRELO_CELL_ACTION_CTOR(TrvActionTableCellNoBorders, TrvActionTableCellBorder, rvacbNone, rvam_act_TableCellNoBorders)
