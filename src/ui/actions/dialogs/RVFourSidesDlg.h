// Four lengths (left, top, right, bottom) with a box that makes them equal, for paddings, border
// offsets and margins; and the cell spacing dialog built on it. A side may be mixed (an empty
// field); a mixed side's use flag comes back cleared.
#pragma once

#include "engine/foundation/RVFuncs.h"
#include "engine/styles/RVStyleTypes.h"
#include "ui/actions/dialogs/RVDlgBase.h"

class TRVStyle;

class TfrmRVFourSides : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVFourSides, TfrmRVBase)
 public:
  TfrmRVFourSides(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false)
      : TfrmRVFourSides(AOwner, AControlPanel, UseVCLThemeColors, true) {}
  void Localize() override;

  // Values in Sheet's units, shown in Units; a side whose flag is clear is mixed.
  void SetValues(TRVStyleLength Left, TRVStyleLength Top, TRVStyleLength Right, TRVStyleLength Bottom, bool UseLeft,
                 bool UseTop, bool UseRight, bool UseBottom, TRVStyle* Sheet, bool OnlyPositive, TRVUnits Units);
  // The same with non-negative ranges whose minimum is then MinValue.
  void SetValues2(TRVStyleLength Left, TRVStyleLength Top, TRVStyleLength Right, TRVStyleLength Bottom, bool UseLeft,
                  bool UseTop, bool UseRight, bool UseBottom, TRVStyle* Sheet, long double MinValue, TRVUnits Units);
  void GetValues(TRVStyleLength& Left, TRVStyleLength& Top, TRVStyleLength& Right, TRVStyleLength& Bottom,
                 bool& UseLeft, bool& UseTop, bool& UseRight, bool& UseBottom, TRVStyle* Sheet, TRVUnits Units);
  // Checking "equal values": all four take the average of the exact values, rounded to the
  // digits the fields show (so four paddings of 0.3 cm stay 0.3).
  void cbEqualClick();

  TDlgGroupBox* gb;
  TDlgLabel *lblTop, *lblBottom, *lblLeft, *lblRight;
  TRVSpinEdit *seTop, *seBottom, *seLeft, *seRight;
  TDlgCheckBox* cbEqual;
  TDlgButton *btnOk, *btnCancel;
  int HelpContext = 90300;

 protected:
  void DoShow() override;
  // Runs after a field changed (before the equal-values propagation); the cell spacing dialog
  // keeps its pairs consistent here.
  virtual void SideChanged(TRVSpinEdit* /*se*/) {}
  void Propagate(TRVSpinEdit* se);
  // CallFormCreate false: a descendant adds its controls and calls FormCreate itself.
  TfrmRVFourSides(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors, bool CallFormCreate);
  bool FUpdating = false;
  bool FShown = false;

 private:
  void seChange(TRVSpinEdit* se);
};

class TfrmRVSpacing : public TfrmRVFourSides {
  TAVRELO_PERSISTENT(TfrmRVSpacing, TfrmRVFourSides)
 public:
  TfrmRVSpacing(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  void Localize() override;
  void SetSpacing(TRVStyleLength BorderHSpacing, TRVStyleLength CellHSpacing, TRVStyleLength BorderVSpacing,
                  TRVStyleLength CellVSpacing, TRVStyle* Sheet, TRVUnits Units);
  void GetSpacing(TRVStyleLength& BorderHSpacing, TRVStyleLength& CellHSpacing, TRVStyleLength& BorderVSpacing,
                  TRVStyleLength& CellVSpacing, bool& UseBorderH, bool& UseCellH, bool& UseBorderV, bool& UseCellV,
                  TRVStyle* Sheet, TRVUnits Units);
  TDlgCheckBox* cbCellSpacing;
  TDlgLabel* Label6;

 protected:
  void SideChanged(TRVSpinEdit* se) override;

 private:
  void cbCellSpacingClick();
};
