// The table sort dialog, which the sort command shows.
#pragma once

#include "ui/actions/dialogs/RVDlgBase.h"

// The sort dialog: the column, the case and heading boxes, the order and the data type.
class TfrmRVTableSort : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVTableSort, TfrmRVBase)
 public:
  TfrmRVTableSort(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  void Localize() override;
  // "Rows to sort: from %d to %d" for FirstRow (one more with the heading box ticked) and LastRow.
  void UpdateRowsLabel();
  // The chosen items of the two radio groups.
  int GetOrderIndex() const { return rbDescending->GetChecked() ? 1 : 0; }
  int GetDataTypeIndex() const { return rbNumber->GetChecked() ? 1 : 0; }

  int FirstRow = 0, LastRow = 0;
  TDlgGroupBox* gb;
  TDlgLabel* lblCol;
  TDlgComboBox* cmbCol;
  TDlgCheckBox* cbCaseSensitive;
  TDlgCheckBox* cbHeading;
  TDlgLabel* lblRows;
  TDlgGroupBox* rgOrder;
  TDlgRadioButton* rbAscending;
  TDlgRadioButton* rbDescending;
  TDlgGroupBox* rgDataType;
  TDlgRadioButton* rbText;
  TDlgRadioButton* rbNumber;
  TDlgButton* btnOk;
  TDlgButton* btnCancel;
};
