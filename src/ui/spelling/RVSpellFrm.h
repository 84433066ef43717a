// The classic spelling dialog: the rejected word in a read-only field and the suggestions under
// a text field whose text is the correction (a simple combo box: choosing a line puts it in the
// field, a double click on a line answers Change).
#pragma once

#include <memory>

#include "ui/spelling/RVCustomSpellFrm.h"

class TfrmRVSpell : public TfrmRVCustomSpell {
  TAVRELO_PERSISTENT(TfrmRVSpell, TfrmRVCustomSpell)
 public:
  explicit TfrmRVSpell(TComponent* AOwner, TRVAControlPanel* AControlPanel = nullptr);
  ~TfrmRVSpell() override;

  TDlgEdit* txtWrongWord;  // the rejected word
  TDlgEdit* edtCmb;        // the correction
  TDlgListBox* cmb;        // the suggestions

  TRVUnicodeString GetCorrectedText() override;
  TStrings* GetStringsForSuggestions() override { return FSuggestions.get(); }
  void ShowSuggestions() override;

 protected:
  // Shown: the correction is the first suggestion, or empty when there is none.
  void DoShow() override;

 private:
  std::unique_ptr<TStringList> FSuggestions;
};
