#include "ui/spelling/RVCustomSpellFrm.h"

TAVRELO_CLASS_INFO(TfrmRVCustomSpell, TfrmRVBase)

TfrmRVCustomSpell::TfrmRVCustomSpell(TComponent* AOwner, TRVAControlPanel* AControlPanel)
    : TfrmRVBase(AOwner, AControlPanel) {
  SetCaption(u"Spelling");
  lblTxt = new TDlgLabel(this, u"Not in dictionary:");
  lblCmb = new TDlgLabel(this, u"Change &to:");
  auto Button = [this](const char16_t* Caption, TModalResult Result) {
    auto* b = new TDlgButton(this, Caption);
    b->SetModalResult(Result);
    b->SetMinimumWidth(120);
    return b;
  };
  btnIgnore = Button(u"&Ignore", mrNo);
  btnIgnore->SetDefault(/*v=*/true);
  btnIgnoreAll = Button(u"I&gnore All", mrNoToAll);
  btnChange = Button(u"&Change", mrYes);
  btnChangeAll = Button(u"C&hange All", mrYesToAll);
  btnAdd = Button(u"&Add", mrOk);
  btnCancel = Button(u"Cancel", mrCancel);
  btnCancel->SetCancel(/*v=*/true);
}

TfrmRVCustomSpell::~TfrmRVCustomSpell() = default;

void TfrmRVCustomSpell::PlaceButtons(const int (&Rows)[6], int Column) {
  TDlgButton* b[] = {btnIgnore, btnIgnoreAll, btnChange, btnChangeAll, btnAdd, btnCancel};
  for (int i = 0; i < 6; ++i) Place(b[i], Rows[i], Column);
}

TRVUnicodeString TfrmRVCustomSpell::GetCorrectedText() { return {}; }

TStrings* TfrmRVCustomSpell::GetStringsForSuggestions() { return nullptr; }

bool TfrmRVCustomSpell::IsReplacingItemText() { return false; }
