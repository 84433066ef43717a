/*
 * Runs the classic dialog, where the text of edtCmb is the correction, whether typed or copied
 * from the list. Suggestions go from FSuggestions into the list box by ShowSuggestions, and
 * choosing a line copies it into the field. The word and the selection have to be set before the
 * dialog is shown, since DoShow derives the field's first text from them.
 */
#include "ui/spelling/RVSpellFrm.h"

#include "ui/texts/RVAProgramTexts.h"

TAVRELO_CLASS_INFO(TfrmRVSpell, TfrmRVCustomSpell)

TfrmRVSpell::TfrmRVSpell(TComponent* AOwner, TRVAControlPanel* AControlPanel)
    : TfrmRVCustomSpell(AOwner, AControlPanel), FSuggestions(std::make_unique<TStringList>()) {
  SetClientSize(364, 228);
  txtWrongWord = new TDlgEdit(this);
  txtWrongWord->SetReadOnly(true);
  edtCmb = new TDlgEdit(this);
  cmb = new TDlgListBox(this);
  cmb->SetAccessibleName(GetRVAProgramMessage(rvpm_spell_Suggestions, GetControlPanel()));
  lblCmb->SetFocusControl(edtCmb);
  Place(lblTxt, 0, 0);
  Place(txtWrongWord, 1, 0);
  Place(lblCmb, 2, 0);
  Place(edtCmb, 3, 0);
  Place(cmb, 4, 0, 4, 1);
  SetColumnStretch(0, 1);
  SetRowStretch(6, 1);
  PlaceButtons({0, 1, 2, 3, 4, 7}, 1);
  cmb->OnChange = [this](TObject*) {
    if (const int i = cmb->GetItemIndex(); i >= 0) edtCmb->SetText(cmb->ItemText(i));
  };
  cmb->OnDblClick = [this](TObject*) {
    if (cmb->GetItemIndex() >= 0) SetModalResult(mrYes);
  };
  SetActiveControl(edtCmb);
  FormCreate();
}

TfrmRVSpell::~TfrmRVSpell() = default;

void TfrmRVSpell::ShowSuggestions() {
  cmb->BeginUpdate();
  cmb->Clear();
  for (int i = 0; i < FSuggestions->Count(); ++i) cmb->AddItem(FSuggestions->Get(i));
  cmb->EndUpdate();
}

void TfrmRVSpell::DoShow() {
  TfrmRVCustomSpell::DoShow();
  // The chosen suggestion; with none chosen among several, the word as it stands.
  const int chosen = cmb->GetItemIndex();
  // Three cases: a selected line gives its text, a filled list without a selection gives the
  // rejected word, and an empty list gives an empty field.
  edtCmb->SetText(chosen >= 0 ? cmb->ItemText(chosen) : cmb->Count() > 0 ? txtWrongWord->GetText() : UnicodeString());
  edtCmb->SetSelStart(static_cast<int>(edtCmb->GetText().size()));
}

TRVUnicodeString TfrmRVSpell::GetCorrectedText() { return edtCmb->GetText(); }
