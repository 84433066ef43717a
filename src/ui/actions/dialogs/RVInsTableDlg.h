// The insert-table dialog (size, width mode, remembering the size) and the size grid that drops
// down under a tool button (the user sweeps over it, the grid growing while the button is held,
// and a release picks rows x columns), which the insert-table command shows.
#pragma once

#include <functional>

#include "engine/tables/RVTable.h"
#include "platform/ui/DlgGrids.h"
#include "ui/actions/dialogs/RVDlgBase.h"

class TControl;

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
