// The paste special dialog: the clipboard formats that the target editor accepts and that the
// clipboard holds now, in a fixed order, each carrying the value the paste-special command pastes
// by; and, for an editor with style templates, how the styles of pasted native or RTF data are
// treated (the editor's style-template insert modes, in their order).
#pragma once

#include "ui/actions/dialogs/RVListDlg.h"

class TCustomViroZereEdit;

class TfrmRVPasteSpecial : public TfrmRVList {
  TAVRELO_PERSISTENT(TfrmRVPasteSpecial, TfrmRVList)
 public:
  TfrmRVPasteSpecial(TComponent* AOwner, TRVAControlPanel* Panel, bool UseVCLThemeColors = false);
  void Localize() override;
  // Sets the texts and fills the list for the editor (RVFCaption names the native format); the
  // options group shows only for an editor with style templates.
  void InitPasteAs(const UnicodeString& RVFCaption, TCustomViroZereEdit* Editor);
  // The styles box: its index (-1 while disabled) and whether it applies to the chosen entry.
  int GetStylesIndex() const { return cmbStyles->GetItemIndex(); }
  bool StylesEnabled() const { return cmbStyles->GetEnabled(); }
  bool OptionsVisible() const { return FOptions; }
  // Runs when the chosen entry changes.
  void lstClick();

  TDlgGroupBox* gb = nullptr;
  TDlgLabel* lblStyles;
  TDlgComboBox* cmbStyles;
  // The styles choice kept while it does not apply.
  int LastStyleOption = 0;

 private:
  bool FOptions = true;
};
