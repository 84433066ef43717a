/*
 * Lays out one labelled spin edit in a group box, with the OK and Cancel buttons; the number is
 * held only in the spin edit, which SetValue and GetValue write and read directly.
 */
#include "ui/actions/dialogs/RVIntegerDlg.h"

TAVRELO_CLASS_INFO(TfrmRVInteger, TfrmRVBase)

TfrmRVInteger::TfrmRVInteger(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors) {
  GroupBox1 = new TDlgGroupBox(this);
  se = NewLabelledSpinEdit(lbl, 1, 100, 1);
  GroupBox1->Place(lbl, 0, 0);
  GroupBox1->Place(se, 0, 1);
  GroupBox1->SetColumnStretch(1, 1);
  Place(GroupBox1, 0, 0);
  AddOkCancelButtons(btnOk, btnCancel);
  SetActiveControl(se);
  FormCreate();
}

void TfrmRVInteger::Localize() {
  TfrmRVBase::Localize();
  LocalizeOkCancelButtons(btnOk, btnCancel);
}

int TfrmRVInteger::GetValue() const { return static_cast<int>(se->AsInteger()); }
void TfrmRVInteger::SetValue(int v) { se->SetValue(v); }
