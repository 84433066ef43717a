/*
 * Asks how the rows of a table are to be sorted: by which column, in which order, and as text or
 * as numbers. The constructor builds the controls without captions and Localize supplies them, so
 * every control must exist before Localize runs. UpdateRowsLabel rewrites the row range from
 * FirstRow and LastRow; Localize and a click on the heading box both run it, but assigning those
 * two fields does not.
 */
#include "ui/actions/dialogs/RVTableSortDlg.h"

#include "ui/texts/RVALocalize.h"

TAVRELO_CLASS_INFO(TfrmRVTableSort, TfrmRVBase)

TfrmRVTableSort::TfrmRVTableSort(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors) {
  gb = new TDlgGroupBox(this);
  lblCol = new TDlgLabel(this);
  cmbCol = new TDlgComboBox(this);
  lblCol->SetFocusControl(cmbCol);
  cbCaseSensitive = new TDlgCheckBox(this);
  cbHeading = new TDlgCheckBox(this);
  lblRows = new TDlgLabel(this);
  gb->Place(lblCol, 0, 0);
  gb->Place(cmbCol, 0, 1);
  gb->Place(cbCaseSensitive, 1, 0, 1, 2);
  gb->Place(cbHeading, 2, 0, 1, 2);
  gb->Place(lblRows, 3, 0, 1, 2);
  gb->SetColumnStretch(1, 1);
  rgOrder = new TDlgGroupBox(this);
  rbAscending = new TDlgRadioButton(this);
  rbDescending = new TDlgRadioButton(this);
  rgOrder->Place(rbAscending, 0, 0);
  rgOrder->Place(rbDescending, 0, 1);
  rgDataType = new TDlgGroupBox(this);
  rbText = new TDlgRadioButton(this);
  rbNumber = new TDlgRadioButton(this);
  rgDataType->Place(rbText, 0, 0);
  rgDataType->Place(rbNumber, 0, 1);
  // Each group starts with its first button chosen, so GetOrderIndex and GetDataTypeIndex both
  // answer 0 until another button is picked.
  rbAscending->SetChecked(true);
  rbText->SetChecked(true);
  Place(gb, 0, 0);
  Place(rgOrder, 1, 0);
  Place(rgDataType, 2, 0);
  cbHeading->OnClick = [this](TObject*) { UpdateRowsLabel(); };
  AddOkCancelButtons(btnOk, btnCancel);
  SetActiveControl(cmbCol);
  FormCreate();
}

void TfrmRVTableSort::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* P = GetControlPanel();
  SetCaption(GetRVAMessage(rvam_ts_Title, P));
  gb->SetCaption(GetRVAMessagePadded(rvam_ts_MainOptionsGB, P));
  lblCol->SetCaption(GetRVAMessage(rvam_ts_SortByCol, P));
  cbCaseSensitive->SetCaption(GetRVAMessage(rvam_ts_CaseSensitive, P));
  cbHeading->SetCaption(GetRVAMessage(rvam_ts_ExcludeHeadingRow, P));
  rgOrder->SetCaption(GetRVAMessagePadded(rvam_ts_OrderRG, P));
  rbAscending->SetCaption(GetRVAMessage(rvam_ts_Ascending, P));
  rbDescending->SetCaption(GetRVAMessage(rvam_ts_Descending, P));
  rgDataType->SetCaption(GetRVAMessagePadded(rvam_ts_DataType, P));
  rbText->SetCaption(GetRVAMessage(rvam_ts_Text, P));
  rbNumber->SetCaption(GetRVAMessage(rvam_ts_Number, P));
  LocalizeOkCancelButtons(btnOk, btnCancel);
  UpdateRowsLabel();
}

void TfrmRVTableSort::UpdateRowsLabel() {
  // The fields count rows from 0 and the label from 1. With FirstRow 0 and LastRow 4 it shows 1 to
  // 5, and 2 to 5 once the heading box is ticked.
  const int From = FirstRow + 1 + (cbHeading->GetChecked() ? 1 : 0);
  lblRows->SetCaption(RVAFormat(GetRVAMessage(rvam_ts_Rows, GetControlPanel()), {From, LastRow + 1}));
}
