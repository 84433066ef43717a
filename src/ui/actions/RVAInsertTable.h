// Inserting a new table at the caret: the command with the defaults of new tables, the insert
// dialog (size, width mode, remembering the size) and the size grid that drops down under a tool
// button (the user sweeps over it, the grid growing while the button is held, and a release picks
// rows x columns).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/layout/RVBack.h"
#include "engine/styles/RVBorder.h"
#include "engine/tables/RVTable.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/DlgGrids.h"
#include "ui/actions/RVActions.h"
#include "ui/actions/dialogs/RVDlgBase.h"

class TControl;
class TfrmRVTableSize;
class TrvActionInsertTable;

using TRVAInsertTableEvent = std::function<void(TrvActionInsertTable* Sender, TRVTableItemInfo* Table)>;

class TrvActionInsertTable : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionInsertTable, TrvAction)
 public:
  explicit TrvActionInsertTable(TComponent* AOwner);
  ~TrvActionInsertTable() override;

  void Localize() override;
  void UpdateTarget(TObject* Target) override;
  // The dialog road: the insert dialog, then the table.
  void ExecuteTarget(TObject* Target) override;
  // The size-grid road: drops the grid down under Button (at the mouse without one) and returns
  // at once; the table is inserted when the grid closes with a size.
  void ShowTableSizeDialog(TCustomViroZereEdit* Target, TControl* Button);
  // The same under a screen rectangle (a tool button of a bar); an empty one: at the mouse.
  void ShowTableSizeDialogAt(TCustomViroZereEdit* Target, const TRect& ScreenRect);
  // The open size grid, null when none.
  TfrmRVTableSize* GetTableSizeDialog() const { return FTableSizeDialog; }
  // A new table for the editor's document (overridable).
  virtual std::unique_ptr<TRVTableItemInfo> CreateTableItem(TCustomRVData* RVData, int Rows, int Cols);
  // Gives a new table the defaults (lengths converted from the panel's program units into the
  // table's style units) and, for an autosized table, the column widths for the text width (in
  // pixels) of the editor it goes into.
  void AssignDefaults(TRVTableItemInfo* Table, TRVHTMLLength ABestWidth, TRVStyle* Style, int TextWidthPixels);
  void ConvertToPixels() override;
  void ConvertToTwips() override;

  // ---- the defaults of new tables (lengths in the panel's UnitsProgram) ----
  int RowCount = 2, ColCount = 2;
  TRVTableOptions TableOptions = RVTableDefaultOptions;
  TRVTablePrintOptions TablePrintOptions = RVTableDefaultPrintOptions;
  TRVHTMLLength BestWidth = 0;
  TRVOpacity Opacity = 100000;
  int HeadingRowCount = 0, RowBandSize = 1, ColBandSize = 1;
  TRVStyleLength BorderWidth = 1;
  TRVTableBorderStyle BorderStyle = rvtbColor;
  TRVStyleLength BorderVSpacing = 2, BorderHSpacing = 2;
  TRVItemBackgroundStyle BackgroundStyle = rvbsColor;
  TRVStyleLength CellBorderWidth = 1;
  TRVStyleLength CellHPadding = 1, CellVPadding = 1;
  TRVTableBorderStyle CellBorderStyle = rvtbColor;
  TRVCellVAlign RowsVAlign = rvcTop;
  bool RowsKeepTogether = false;
  TRVStyleLength VRuleWidth = 0, HRuleWidth = 0;
  TRVStyleLength CellVSpacing = 2, CellHSpacing = 2;
  bool VOutermostRule = false, HOutermostRule = false;
  TRVUnicodeString ItemText;
  TRVAInsertTableEvent OnInserting;
  std::function<void(TObject*)> OnCloseTableSizeDialog;

  TColor GetColor(TRVTableColorProperty Index) const { return FColors[Index]; }
  void SetColor(TRVTableColorProperty Index, TColor Value) { FColors[Index] = Value; }
  TRVBooleanRect* GetVisibleBorders() const { return FVisibleBorders.get(); }
  void SetVisibleBorders(TRVBooleanRect* Value) { FVisibleBorders->Assign(Value); }
  // Made on first read; assigning null frees it, assigning a picture copies it.
  TPicture* GetBackgroundPicture();
  void SetBackgroundPicture(TPicture* Value);
  bool HasBackgroundPicture() const { return FBackgroundPicture != nullptr; }
  // The rounded mean (halves to even) of the two paddings; writing sets both.
  TRVStyleLength GetCellPadding() const;
  void SetCellPadding(TRVStyleLength Value) { CellHPadding = CellVPadding = Value; }

  // Accessors of the published properties.
  int GetRowCount() const { return RowCount; }
  void SetRowCount(int v) { RowCount = v; }
  int GetColCount() const { return ColCount; }
  void SetColCount(int v) { ColCount = v; }
  int GetBestWidth() const { return BestWidth; }
  void SetBestWidth(int v) { BestWidth = v; }
  int GetHeadingRowCount() const { return HeadingRowCount; }
  void SetHeadingRowCount(int v) { HeadingRowCount = v; }
  int GetBorderWidth() const { return BorderWidth; }
  void SetBorderWidth(int v) { BorderWidth = v; }
  int GetCellBorderWidth() const { return CellBorderWidth; }
  void SetCellBorderWidth(int v) { CellBorderWidth = v; }
  int GetCellHSpacing() const { return CellHSpacing; }
  void SetCellHSpacing(int v) { CellHSpacing = v; }
  int GetCellVSpacing() const { return CellVSpacing; }
  void SetCellVSpacing(int v) { CellVSpacing = v; }
  int GetBorderHSpacing() const { return BorderHSpacing; }
  void SetBorderHSpacing(int v) { BorderHSpacing = v; }
  int GetBorderVSpacing() const { return BorderVSpacing; }
  void SetBorderVSpacing(int v) { BorderVSpacing = v; }
  int GetCellHPadding() const { return CellHPadding; }
  void SetCellHPadding(int v) { CellHPadding = v; }
  int GetCellVPadding() const { return CellVPadding; }
  void SetCellVPadding(int v) { CellVPadding = v; }
  int GetVRuleWidth() const { return VRuleWidth; }
  void SetVRuleWidth(int v) { VRuleWidth = v; }
  int GetHRuleWidth() const { return HRuleWidth; }
  void SetHRuleWidth(int v) { HRuleWidth = v; }
  UnicodeString GetItemText() const { return ItemText; }
  void SetItemText(const UnicodeString& v) { ItemText = v; }

 private:
  void ShowTableSizeDialogFor(TCustomViroZereEdit* Target, TControl* Button, const TRect& ScreenRect);
  // Inserts a Rows x Cols table with ABestWidth into Editor (the top-level editor of the caret).
  bool InsertTable(TCustomViroZereEdit* Editor, int Rows, int Cols, TRVHTMLLength ABestWidth);
  void TableSizeDialogClosed(TfrmRVTableSize* Dialog);
  void ForgetTableSizeEditor();
  std::array<TColor, RVTableColorPropertyCount> FColors{};
  std::unique_ptr<TRVBooleanRect> FVisibleBorders;
  std::unique_ptr<TPicture> FBackgroundPicture;
  TfrmRVTableSize* FTableSizeDialog = nullptr;
  TCustomViroZereEdit* FTableSizeEditor = nullptr;
};

// The insert-table command Linked, else every insert-table command that Self's owner owns, in
// component order: where the properties commands hand their defaults for new tables.
void CollectInsertTableActions(const TComponent* Self, TComponent* Linked, std::vector<TComponent*>& List);

// ---- the insert dialog ----------------------------------------------------------------------------------

class TfrmRVInsTable : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVInsTable, TfrmRVBase)
 public:
  TfrmRVInsTable(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  void Localize() override;

  int GetRows() const { return static_cast<int>(seRows->AsInteger()); }
  void SetRows(int v) { seRows->SetValue(v); }
  int GetColumns() const { return static_cast<int>(seColumns->AsInteger()); }
  void SetColumns(int v) { seColumns->SetValue(v); }
  // 0 autosize, -100 fit the window, another negative value a percentage, positive a length in
  // the panel's program units.
  TRVHTMLLength GetBestWidth() const;
  void SetBestWidth(TRVHTMLLength Value);
  // The width offered when the user switches to a length (program units).
  TRVHTMLLength OptimalBestWidth = 0;
  // Enables the width controls for the manual mode.
  void UpdateWidthControls();
  // The width type changed: the range and the offered value follow.
  void WidthTypeChanged();

  TDlgGroupBox* gbSize;
  TDlgLabel* lblnCols;
  TRVSpinEdit* seColumns;
  TDlgLabel* lblnRows;
  TRVSpinEdit* seRows;
  TDlgGroupBox* gbLayout;
  TDlgRadioButton* rbFitContents;
  TDlgRadioButton* rbFitWindow;
  TDlgRadioButton* rbFitManual;
  TRVSpinEdit* seWidth;
  TDlgComboBox* cmbWidthType;
  TDlgCheckBox* cbRemember;
  TDlgButton* btnOk;
  TDlgButton* btnCancel;
  int HelpContext = 90600;
};

// ---- the size grid ------------------------------------------------------------------------------------------

class TRVTableSizePanel;

// A borderless popup over the desktop: a grid of squares and a caption panel below it. It frees
// itself when it closes; OnDestroy (its owner's handler) reads the result first.
class TfrmRVTableSize : public TDlgForm {
  TAVRELO_PERSISTENT(TfrmRVTableSize, TDlgForm)
 public:
  explicit TfrmRVTableSize(TComponent* AOwner);
  ~TfrmRVTableSize() override;
  void Init(const UnicodeString& CancelCaption, const UnicodeString& FontName, int Charset, int Size);
  // Below R (above it when there is no room), inside the work area of R's screen.
  void PopupAt(const TRect& R);
  void PopupAtControl(TControl* Control);
  void PopupAtMouse();

  bool Cancelled = false;
  // The chosen size is (grid row + 1) x (grid column + 1).
  TRVGrid* grid;
  TRVTableSizePanel* Panel1;
  bool NoSelection = false;
  bool JustShown = true;
  // Runs when the popup is being destroyed (the action applies the choice there).
  std::function<void(TfrmRVTableSize*)> OnDestroy;

  // The caption of the panel: "rows x columns", or the cancel caption.
  UnicodeString GetPanelCaption() const;
  // Closes with a decision: frees the form once the events of the moment are handled.
  void CloseWith(bool ACancelled);
  bool IsClosing() const { return FSelected; }

  // What the grid and the panel hear (public for the controls).
  void GridMouseMove(int X, int Y);
  void GridMouseUp(int X, int Y);
  bool GridKeyDown(WORD& Key);
  void PanelMouseMove();
  void PanelClick();
  void GridSelectionChanged();
  void DrawGridCell(TCanvas& Canvas, int ACol, int ARow, const TRect& R);

 protected:
  void DoShow() override;
  void PopupDeactivated() override;
  bool FormKeyDown(WORD& Key, TShiftState Shift) override;

 private:
  void ShowPopup(int X, int Y);
  void UpdateClientSize();
  bool FSelected = false;
  bool FDestroyed = false;
  std::uint64_t FPopupTime = 0;
  UnicodeString FCancelCaption;
  int FCellSize = 30, FPanelHeight = 25;
};
