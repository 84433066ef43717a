/*
 * Builds a form with two radio buttons and one panel of settings for each. The constructor creates
 * and places the controls, and UpdatePanels then shows the panel that belongs to the checked
 * button, both at the start and after each click. The settings stay in the controls, where the
 * caller reads them.
 */
#include "ui/actions/dialogs/RVSplitDlg.h"

TAVRELO_CLASS_INFO(TfrmRVSplit, TfrmRVBase)

TfrmRVSplit::TfrmRVSplit(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors) {
  GroupBox1 = new TDlgGroupBox(this);
  rbSplit = new TDlgRadioButton(this);
  rbUnmerge = new TDlgRadioButton(this);
  panSplit = new TDlgGroupBox(this);
  // Columns run from 1 to 100 and rows from 1 to 500, both starting at 2; the same call supplies
  // the label placed beside the box.
  seColumns = NewLabelledSpinEdit(lblColumns, 1, 100, 2);
  seRows = NewLabelledSpinEdit(lblRows, 1, 500, 2);
  cbMerge = new TDlgCheckBox(this);
  panSplit->Place(lblColumns, 0, 0);
  panSplit->Place(seColumns, 0, 1);
  panSplit->Place(lblRows, 1, 0);
  panSplit->Place(seRows, 1, 1);
  panSplit->Place(cbMerge, 2, 0, 1, 2);
  panSplit->SetColumnStretch(1, 1);
  panUnmerge = new TDlgGroupBox(this);
  cbUnmergeRows = new TDlgCheckBox(this);
  cbUnmergeRows->SetChecked(true);
  cbUnmergeCols = new TDlgCheckBox(this);
  cbUnmergeCols->SetChecked(true);
  panUnmerge->Place(cbUnmergeRows, 0, 0);
  panUnmerge->Place(cbUnmergeCols, 1, 0);
  GroupBox1->Place(rbSplit, 0, 0);
  GroupBox1->Place(rbUnmerge, 1, 0);
  Place(GroupBox1, 0, 0);
  Place(panSplit, 1, 0);
  Place(panUnmerge, 2, 0);
  // Checked before the handlers are attached, so the first panel state comes from the explicit
  // UpdatePanels call below.
  rbSplit->SetChecked(true);
  rbSplit->OnClick = [this](TObject*) { UpdatePanels(); };
  rbUnmerge->OnClick = [this](TObject*) { UpdatePanels(); };
  UpdatePanels();
  AddOkCancelButtons(btnOk, btnCancel);
  SetActiveControl(rbSplit);
  FormCreate();
}

void TfrmRVSplit::UpdatePanels() {
  panSplit->SetVisible(rbSplit->GetChecked());
  panUnmerge->SetVisible(rbUnmerge->GetChecked());
}

// Uses the controls without testing for null, so it may run only once the constructor has made
// them, OK and Cancel included.
void TfrmRVSplit::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* P = GetControlPanel();
  SetCaption(GetRVAMessage(rvam_spl_Title, P));
  GroupBox1->SetCaption(GetRVAMessagePadded(rvam_spl_SplitTo, P));
  rbSplit->SetCaption(GetRVAMessage(rvam_spl_Specified, P));
  rbUnmerge->SetCaption(GetRVAMessage(rvam_spl_Original, P));
  lblColumns->SetCaption(GetRVAMessage(rvam_spl_nCols, P));
  lblRows->SetCaption(GetRVAMessage(rvam_spl_nRows, P));
  cbMerge->SetCaption(GetRVAMessage(rvam_spl_Merge, P));
  cbUnmergeRows->SetCaption(GetRVAMessage(rvam_spl_OriginalRows, P));
  cbUnmergeCols->SetCaption(GetRVAMessage(rvam_spl_OriginalCols, P));
  LocalizeOkCancelButtons(btnOk, btnCancel);
}
