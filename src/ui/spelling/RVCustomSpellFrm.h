// The base of the two spelling dialogs: a dialog form with the word's label, the suggestions'
// label and the six answer buttons, each with its modal result, standing in a column at the
// form's trailing side. The interactive check shows a dialog modally for each rejected word and
// reads the answer from the result and the correction from GetCorrectedText. The texts are the
// control panel's language's.
#pragma once

#include "engine/foundation/RVTypes.h"
#include "platform/base/Classes.h"
#include "ui/actions/dialogs/RVDlgBase.h"

class TfrmRVCustomSpell : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVCustomSpell, TfrmRVBase)
 public:
  // AControlPanel null: the default panel (for the dialog font and the reading direction).
  explicit TfrmRVCustomSpell(TComponent* AOwner, TRVAControlPanel* AControlPanel = nullptr);
  ~TfrmRVCustomSpell() override;

  TDlgLabel* lblTxt;
  TDlgLabel* lblCmb;
  TDlgButton* btnIgnore;     // default; mrNo
  TDlgButton* btnIgnoreAll;  // mrNoToAll
  TDlgButton* btnChange;     // mrYes
  TDlgButton* btnChangeAll;  // mrYesToAll
  TDlgButton* btnAdd;        // mrOk
  TDlgButton* btnCancel;     // cancel; mrCancel

  // The text that replaces the word (or the whole item, see IsReplacingItemText); empty here.
  virtual TRVUnicodeString GetCorrectedText();
  // The list the caller fills with suggestions, shown by the dialog when it is filled for a word
  // (FillSpellForm); none here.
  virtual TStrings* GetStringsForSuggestions();
  // Whether GetCorrectedText replaces the whole text of the word's item; false here.
  virtual bool IsReplacingItemText();
  // Shows the suggestions of GetStringsForSuggestions in the dialog's list, none chosen.
  virtual void ShowSuggestions() {}

  // The captions, labels and buttons in the control panel's language.
  void Localize() override;

  // Moves the dialog below Line (the misspelled word's line, screen pixels), or above it where
  // the screen has no room below, so that its frame leaves the word in sight.
  void StandClearOf(const TRect& Line);

 protected:
  // The column of buttons, from the top: Rows gives each button's row in the form's grid (in the
  // order Ignore, Ignore All, Change, Change All, Add, Cancel); the dialog places its own controls
  // in the columns before it.
  void PlaceButtons(const int (&Rows)[6], int Column);
};
