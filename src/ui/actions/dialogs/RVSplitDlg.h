// The split dialog, which the Split Cells command shows.
#pragma once

#include "ui/actions/dialogs/RVDlgBase.h"

// How to split table cells: into a number of rows and columns (optionally merging first), or back
// into the original cells.
class TfrmRVSplit : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVSplit, TfrmRVBase)
 public:
  TfrmRVSplit(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  void Localize() override;
  // Shows the group of the chosen mode.
  void UpdatePanels();
  TDlgGroupBox* GroupBox1;
  TDlgRadioButton* rbSplit;
  TDlgRadioButton* rbUnmerge;
  TDlgGroupBox* panSplit;
  TDlgLabel* lblColumns;
  TRVSpinEdit* seColumns;
  TDlgLabel* lblRows;
  TRVSpinEdit* seRows;
  TDlgCheckBox* cbMerge;
  TDlgGroupBox* panUnmerge;
  TDlgCheckBox* cbUnmergeRows;
  TDlgCheckBox* cbUnmergeCols;
  TDlgButton* btnOk;
  TDlgButton* btnCancel;
  int HelpContext = 92000;
};
