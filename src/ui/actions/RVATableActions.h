// The commands on the table at the caret: inserting and deleting rows and columns, merging and
// splitting cells, selecting, deleting, splitting and converting the table, the grid-line switch,
// and the cell formatting commands (vertical alignment, rotation, cell options, border sides).
//
// Every table command derives from TrvActionTableCell, which finds the table at the caret (inside
// the chain of cell editors), asks the command whether it can run (CanExecuteOnTable) and brackets
// the change: the holding editor's item-modify bracket around ExecuteOnTable, then the editor's
// change notification when the command asks for it. Each command is one user-level undo step.
#pragma once

#include <vector>

#include "engine/tables/RVTable.h"
#include "ui/actions/RVActions.h"
#include "ui/actions/dialogs/RVDlgBase.h"

class TCustomViroZereEdit;
class TRVTableItemInfo;

// The base of every command on the table at the caret.
class TrvActionTableCell : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionTableCell, TrvAction)
 public:
  explicit TrvActionTableCell(TComponent* AOwner);
  virtual bool AllowedInHTMLUI() const { return true; }
  virtual bool AllowedInRTFUI() const { return true; }
  // Editor: the editor holding the table directly (a cell editor for a nested table); ItemNo: the
  // table's item in that editor's document. True: the base reformats the item and notifies.
  virtual bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) = 0;
  virtual bool CanExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) = 0;
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
  // Whether the panel's interface kind lets the command run at all.
  bool IsAllowedInUI() const;
};

// Commands enabled while the table has a cell selection (the edited cell counts).
class TrvActionTableRCBase : public TrvActionTableCell {
  TAVRELO_PERSISTENT(TrvActionTableRCBase, TrvActionTableCell)
 public:
  using TrvActionTableCell::TrvActionTableCell;
  bool CanExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
};

class TrvActionTableInsertRowsAbove : public TrvActionTableRCBase {
  TAVRELO_PERSISTENT(TrvActionTableInsertRowsAbove, TrvActionTableRCBase)
 public:
  explicit TrvActionTableInsertRowsAbove(TComponent* AOwner);
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
};

class TrvActionTableInsertRowsBelow : public TrvActionTableRCBase {
  TAVRELO_PERSISTENT(TrvActionTableInsertRowsBelow, TrvActionTableRCBase)
 public:
  explicit TrvActionTableInsertRowsBelow(TComponent* AOwner);
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
  // Asks how many rows to add when the selection reaches the last row.
  bool AllowMultiple = false;
  bool GetAllowMultiple() const { return AllowMultiple; }
  void SetAllowMultiple(bool v) { AllowMultiple = v; }
};

class TrvActionTableInsertColLeft : public TrvActionTableRCBase {
  TAVRELO_PERSISTENT(TrvActionTableInsertColLeft, TrvActionTableRCBase)
 public:
  explicit TrvActionTableInsertColLeft(TComponent* AOwner);
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
};

class TrvActionTableInsertColRight : public TrvActionTableRCBase {
  TAVRELO_PERSISTENT(TrvActionTableInsertColRight, TrvActionTableRCBase)
 public:
  explicit TrvActionTableInsertColRight(TComponent* AOwner);
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
};

class TrvActionTableDeleteRows : public TrvActionTableRCBase {
  TAVRELO_PERSISTENT(TrvActionTableDeleteRows, TrvActionTableRCBase)
 public:
  explicit TrvActionTableDeleteRows(TComponent* AOwner);
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
};

class TrvActionTableDeleteCols : public TrvActionTableRCBase {
  TAVRELO_PERSISTENT(TrvActionTableDeleteCols, TrvActionTableRCBase)
 public:
  explicit TrvActionTableDeleteCols(TComponent* AOwner);
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
};

class TrvActionTableSelectRows : public TrvActionTableRCBase {
  TAVRELO_PERSISTENT(TrvActionTableSelectRows, TrvActionTableRCBase)
 public:
  explicit TrvActionTableSelectRows(TComponent* AOwner);
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
};

class TrvActionTableSelectCols : public TrvActionTableRCBase {
  TAVRELO_PERSISTENT(TrvActionTableSelectCols, TrvActionTableRCBase)
 public:
  explicit TrvActionTableSelectCols(TComponent* AOwner);
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
};

class TrvActionTableDeleteTable : public TrvActionTableCell {
  TAVRELO_PERSISTENT(TrvActionTableDeleteTable, TrvActionTableCell)
 public:
  explicit TrvActionTableDeleteTable(TComponent* AOwner);
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
  bool CanExecuteOnTable(TCustomViroZereEdit*, TRVTableItemInfo*, int) override { return true; }
};

class TrvActionTableMergeCells : public TrvActionTableCell {
  TAVRELO_PERSISTENT(TrvActionTableMergeCells, TrvActionTableCell)
 public:
  explicit TrvActionTableMergeCells(TComponent* AOwner);
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
  bool CanExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
};

class TrvActionTableSplitCells : public TrvActionTableCell {
  TAVRELO_PERSISTENT(TrvActionTableSplitCells, TrvActionTableCell)
 public:
  explicit TrvActionTableSplitCells(TComponent* AOwner);
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
  bool CanExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
};

class TrvActionTableSelectTable : public TrvActionTableCell {
  TAVRELO_PERSISTENT(TrvActionTableSelectTable, TrvActionTableCell)
 public:
  explicit TrvActionTableSelectTable(TComponent* AOwner);
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
  bool CanExecuteOnTable(TCustomViroZereEdit*, TRVTableItemInfo*, int) override { return true; }
};

class TrvActionTableSelectCell : public TrvActionTableCell {
  TAVRELO_PERSISTENT(TrvActionTableSelectCell, TrvActionTableCell)
 public:
  explicit TrvActionTableSelectCell(TComponent* AOwner);
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
  bool CanExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
};

// Splits the table in two before the top row of the selection. The new table is inserted before
// the rows leave the first one, so a refused insertion leaves the table whole.
class TrvActionTableSplit : public TrvActionTableCell {
  TAVRELO_PERSISTENT(TrvActionTableSplit, TrvActionTableCell)
 public:
  explicit TrvActionTableSplit(TComponent* AOwner);
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
  bool CanExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
};

class TrvActionTableToText : public TrvActionTableCell {
  TAVRELO_PERSISTENT(TrvActionTableToText, TrvActionTableCell)
 public:
  explicit TrvActionTableToText(TComponent* AOwner);
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
  bool CanExecuteOnTable(TCustomViroZereEdit*, TRVTableItemInfo*, int) override { return true; }
};

// Replaces the table (item ItemNo of Editor's document) by its cells' contents, the cells of a row
// joined by Delimiter (CR LF: every cell a paragraph of its own); one insertion step.
void ConvertTableToText(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo,
                        const TRVUnicodeString& Delimiter);
// The delimiters of the table-to-text chooser, by index: line break, tab, semicolon, comma.
TRVUnicodeString TableToTextDelimiter(int Index);

// Shows or hides the grid lines of tables without borders (the editor's rvoShowGridLines).
class TrvActionTableGrid : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionTableGrid, TrvAction)
 public:
  explicit TrvActionTableGrid(TComponent* AOwner);
  bool RequiresMainDoc() const override { return true; }
  bool AllowedInTextUI() const override { return false; }
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
};

// ---- cell formatting ---------------------------------------------------------------------------

// A command that sets one attribute on every selected cell (and the edited one).
class TrvActionTableMultiCellAttributes : public TrvActionTableCell {
  TAVRELO_PERSISTENT(TrvActionTableMultiCellAttributes, TrvActionTableCell)
 public:
  using TrvActionTableCell::TrvActionTableCell;
  // Mode 1: does the cell have the value (false stops the test); 2: apply it; 3: apply the
  // opposite (border commands). First: the first cell visited. False stops the iteration.
  virtual bool ProcessCell(TRVTableItemInfo* /*Table*/, bool /*First*/, int /*Row*/, int /*Col*/, int /*Mode*/) {
    return true;
  }
  // Visits the selected cells and the edited one, row by row, left to right.
  void ProcessSelectedCells(TRVTableItemInfo* Table, int Mode);

 protected:
  // Checked when every chosen cell has the value (mode 1 answers FAllEqual per cell); false
  // without chosen cells (the checked state then stays).
  bool CheckSelectedCells(TRVTableItemInfo* Table);
  // Visits the chosen cells in Mode as one undo step.
  bool ProcessSelectedCellsAsOneStep(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int Mode);
  bool FAllEqual = false;
};

class TrvActionTableCellVAlign : public TrvActionTableMultiCellAttributes {
  TAVRELO_PERSISTENT(TrvActionTableCellVAlign, TrvActionTableMultiCellAttributes)
 public:
  TrvActionTableCellVAlign(TComponent* AOwner, TRVCellVAlign VAlign, TRVAMessageID Msg);
  bool ProcessCell(TRVTableItemInfo* Table, bool First, int Row, int Col, int Mode) override;
  bool CanExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;

 protected:
  TRVCellVAlign FVAlign;
};

class TrvActionTableCellRotation : public TrvActionTableMultiCellAttributes {
  TAVRELO_PERSISTENT(TrvActionTableCellRotation, TrvActionTableMultiCellAttributes)
 public:
  TrvActionTableCellRotation(TComponent* AOwner, TRVDocRotation Rotation, TRVAMessageID Msg);
  bool AllowedInHTMLUI() const override { return false; }
  bool AllowedInRTFUI() const override { return FRotation != rvrot180; }
  bool ProcessCell(TRVTableItemInfo* Table, bool First, int Row, int Col, int Mode) override;
  bool CanExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;

 protected:
  TRVDocRotation FRotation;
};

class TrvActionTableCellOptions : public TrvActionTableMultiCellAttributes {
  TAVRELO_PERSISTENT(TrvActionTableCellOptions, TrvActionTableMultiCellAttributes)
 public:
  TrvActionTableCellOptions(TComponent* AOwner, TRVTableCellOption Option, TRVAMessageID Msg);
  bool ProcessCell(TRVTableItemInfo* Table, bool First, int Row, int Col, int Mode) override;
  bool CanExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;

 protected:
  TRVTableCellOption FOption;
  bool FOptionInAll = false;
};

// The sides a border command shows or hides.
enum TRVACellBorderSides { rvacbLeft, rvacbRight, rvacbTop, rvacbBottom, rvacbAll, rvacbNone };

class TrvActionTableCellBorder : public TrvActionTableMultiCellAttributes {
  TAVRELO_PERSISTENT(TrvActionTableCellBorder, TrvActionTableMultiCellAttributes)
 public:
  TrvActionTableCellBorder(TComponent* AOwner, TRVACellBorderSides Sides, TRVAMessageID Msg);
  bool ProcessCell(TRVTableItemInfo* Table, bool First, int Row, int Col, int Mode) override;
  bool CanExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
  virtual bool GetBorderVisible(const TRVBooleanRect* VisibleBorders) const;
  virtual void SetBorderVisible(TRVTableItemInfo* Table, int Row, bool Value, int Col);

 protected:
  TRVACellBorderSides FSides;
};

#define TAVRELO_CELL_ACTION(Name, Base) \
  class Name : public Base {            \
    TAVRELO_PERSISTENT(Name, Base)      \
   public:                              \
    explicit Name(TComponent* AOwner);  \
  };
TAVRELO_CELL_ACTION(TrvActionTableCellVAlignTop, TrvActionTableCellVAlign)
TAVRELO_CELL_ACTION(TrvActionTableCellVAlignMiddle, TrvActionTableCellVAlign)
TAVRELO_CELL_ACTION(TrvActionTableCellVAlignBottom, TrvActionTableCellVAlign)
TAVRELO_CELL_ACTION(TrvActionTableCellVAlignDefault, TrvActionTableCellVAlign)
TAVRELO_CELL_ACTION(TrvActionTableCellRotationNone, TrvActionTableCellRotation)
TAVRELO_CELL_ACTION(TrvActionTableCellRotation90, TrvActionTableCellRotation)
TAVRELO_CELL_ACTION(TrvActionTableCellRotation180, TrvActionTableCellRotation)
TAVRELO_CELL_ACTION(TrvActionTableCellRotation270, TrvActionTableCellRotation)
TAVRELO_CELL_ACTION(TrvActionTableCellVerticalFonts, TrvActionTableCellOptions)
TAVRELO_CELL_ACTION(TrvActionTableCellReverseLineOrder, TrvActionTableCellOptions)
TAVRELO_CELL_ACTION(TrvActionTableCellLeftBorder, TrvActionTableCellBorder)
TAVRELO_CELL_ACTION(TrvActionTableCellRightBorder, TrvActionTableCellBorder)
TAVRELO_CELL_ACTION(TrvActionTableCellTopBorder, TrvActionTableCellBorder)
TAVRELO_CELL_ACTION(TrvActionTableCellBottomBorder, TrvActionTableCellBorder)
TAVRELO_CELL_ACTION(TrvActionTableCellAllBorders, TrvActionTableCellBorder)
TAVRELO_CELL_ACTION(TrvActionTableCellNoBorders, TrvActionTableCellBorder)
#undef TAVRELO_CELL_ACTION
