// The form of the find and replace dialogs (RVAFindActions.h), which those dialogs show.
#pragma once

#include "platform/ui/DlgForms.h"

class TRVALanguageHolder;
class TrvaFindDialog;

// The dialog's form: labels in the program's own texts, in the dialog's language.
class TrvaFindReplaceForm : public TDlgForm {
  TAVRELO_PERSISTENT(TrvaFindReplaceForm, TDlgForm)
 public:
  TrvaFindReplaceForm(TrvaFindDialog* Dialog, bool Replace);
  void Localize(const TRVALanguageHolder* Language);
  void UpdateButtons();

  TDlgLabel* lblFind;
  TDlgEdit* txtFind;
  TDlgLabel* lblReplace = nullptr;
  TDlgEdit* txtReplace = nullptr;
  TDlgCheckBox* cbWholeWord;
  TDlgCheckBox* cbMatchCase;
  TDlgGroupBox* gbDirection;
  TDlgRadioButton* rbUp;
  TDlgRadioButton* rbDown;
  TDlgButton* btnFindNext;
  TDlgButton* btnReplace = nullptr;
  TDlgButton* btnReplaceAll = nullptr;
  TDlgButton* btnCancel;

 protected:
  bool FormKeyDown(WORD& Key, TShiftState Shift) override;

 private:
  TrvaFindDialog* FDialog;
  bool FReplace;
};
