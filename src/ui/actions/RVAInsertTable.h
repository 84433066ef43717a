// Inserting a new table at the caret: the command with the defaults of new tables, which shows the
// insert dialog or drops the size grid down under a tool button (dialogs/RVInsTableDlg.h).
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
