// The list dialog, which the choosers (RVAChoosers.h) and the paste special dialog build on.
#pragma once

#include <cstdint>

#include "ui/actions/dialogs/RVDlgBase.h"

// The list dialog: a label, a list whose lines may carry a value, OK and Cancel, on the dialog
// base (RVDlgBase.h). OK stays disabled until a line is chosen; a double click on a line is OK.
class TfrmRVList : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVList, TfrmRVBase)
 public:
  // Owner and panel as the dialogs take them; the panel's OnCreateForm hears of the dialog.
  TfrmRVList(TComponent* Owner, TRVAControlPanel* Panel);
  void Localize() override;

  UnicodeString GetLabel() const { return lbl->GetCaption(); }
  void SetLabel(const UnicodeString& v) { lbl->SetCaption(v); }
  void SetButtonCaptions(const UnicodeString& Ok, const UnicodeString& Cancel);
  UnicodeString GetOkCaption() const { return btnOK->GetCaption(); }
  int HelpContext = 91200;
  void SetHelpContext(int v) { HelpContext = v; }
  // A sorted list keeps its lines in the order of their texts.
  void SetSorted(bool v) { lst->SetSorted(v); }
  int AddItem(const UnicodeString& Text, std::intptr_t Value = 0) { return lst->AddItem(Text, Value); }
  int Count() const { return lst->Count(); }
  UnicodeString ItemText(int Index) const { return lst->ItemText(Index); }
  std::intptr_t ItemValue(int Index) const { return lst->ItemValue(Index); }
  int GetItemIndex() const { return lst->GetItemIndex(); }
  void SetItemIndex(int Index);
  bool IsOkEnabled() const { return btnOK->GetEnabled(); }
  // Presses OK (only while it is enabled) or Cancel, as the user would.
  void PressOk();
  void PressCancel() { btnCancel->Click(); }

  TDlgLabel* lbl;
  TDlgListBox* lst;
  TDlgButton* btnOK;
  TDlgButton* btnCancel;

 private:
  void UpdateOk();
  bool FCustomButtonCaptions = false;
};
