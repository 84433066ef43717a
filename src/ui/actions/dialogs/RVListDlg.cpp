/*
 * Keeps OK enabled exactly while a list line is chosen, by running one check at construction, on a
 * list change and after an index set from code, and sends a double click down the OK button's own
 * path.
 */
#include "ui/actions/dialogs/RVListDlg.h"

#include "ui/texts/RVALocalize.h"

TAVRELO_CLASS_INFO(TfrmRVList, TfrmRVBase)

TfrmRVList::TfrmRVList(TComponent* Owner, TRVAControlPanel* Panel) : TfrmRVBase(Owner, Panel) {
  lbl = new TDlgLabel(this);
  lst = new TDlgListBox(this);
  lbl->SetFocusControl(lst);
  Place(lbl, 0, 0);
  Place(lst, 1, 0);
  SetRowStretch(1, 1);
  lst->SetMinimumWidth(260);
  btnOK = new TDlgButton(this);
  btnOK->SetModalResult(mrOk);
  btnOK->SetDefault(true);
  btnCancel = new TDlgButton(this);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->SetCancel(true);
  AddButton(btnOK);
  AddButton(btnCancel);
  lst->OnChange = [this](TObject*) { UpdateOk(); };
  lst->OnDblClick = [this](TObject*) { PressOk(); };
  SetActiveControl(lst);
  UpdateOk();
  FormCreate();
}

void TfrmRVList::Localize() {
  TfrmRVBase::Localize();
  // Captions given through SetButtonCaptions stay as they are when the texts are localized again.
  if (FCustomButtonCaptions) return;
  btnOK->SetCaption(GetRVAMessage(rvam_btn_OK, GetControlPanel()));
  btnCancel->SetCaption(GetRVAMessage(rvam_btn_Cancel, GetControlPanel()));
}

void TfrmRVList::SetButtonCaptions(const UnicodeString& Ok, const UnicodeString& Cancel) {
  FCustomButtonCaptions = true;
  btnOK->SetCaption(Ok);
  btnCancel->SetCaption(Cancel);
}

void TfrmRVList::SetItemIndex(int Index) {
  lst->SetItemIndex(Index);
  UpdateOk();
}

void TfrmRVList::UpdateOk() { btnOK->SetEnabled(lst->GetItemIndex() >= 0); }

void TfrmRVList::PressOk() {
  // With OK disabled, as on a double click with no line chosen, nothing happens.
  if (IsOkEnabled()) btnOK->Click();
}
