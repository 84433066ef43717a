/*
 * Builds what the two spelling dialogs share: two labels and six answer buttons, made without text
 * in the constructor and captioned by Localize. A derived dialog places its own controls and calls
 * PlaceButtons to stand the buttons in one column of its grid. The user's answer leaves as the
 * pressed button's modal result, while the correction comes from virtual methods that give neutral
 * values here.
 */
#include "ui/spelling/RVCustomSpellFrm.h"

#include "ui/actions/RVAFuncs.h"
#include "ui/texts/RVAProgramTexts.h"

TAVRELO_CLASS_INFO(TfrmRVCustomSpell, TfrmRVBase)

TfrmRVCustomSpell::TfrmRVCustomSpell(TComponent* AOwner, TRVAControlPanel* AControlPanel)
    : TfrmRVBase(AOwner, AControlPanel) {
  lblTxt = new TDlgLabel(this, UnicodeString());
  lblCmb = new TDlgLabel(this, UnicodeString());
  auto Button = [this](TModalResult Result) {
    auto* b = new TDlgButton(this, UnicodeString());
    b->SetModalResult(Result);
    b->SetMinimumWidth(120);
    return b;
  };
  btnIgnore = Button(mrNo);
  btnIgnore->SetDefault(true);
  btnIgnoreAll = Button(mrNoToAll);
  btnChange = Button(mrYes);
  btnChangeAll = Button(mrYesToAll);
  btnAdd = Button(mrOk);
  btnCancel = Button(mrCancel);
  btnCancel->SetCancel(true);
  // Localize dereferences both labels and all six buttons, so it has to come after the last of
  // them is made.
  Localize();
}

TfrmRVCustomSpell::~TfrmRVCustomSpell() = default;

// A gap in Rows sets a button apart: {0, 1, 2, 3, 4, 7} leaves rows 5 and 6 without a button above
// Cancel.
void TfrmRVCustomSpell::PlaceButtons(const int (&Rows)[6], int Column) {
  TDlgButton* b[] = {btnIgnore, btnIgnoreAll, btnChange, btnChangeAll, btnAdd, btnCancel};
  for (int i = 0; i < 6; ++i) Place(b[i], Rows[i], Column);
}

void TfrmRVCustomSpell::Localize() {
  TRVAControlPanel* panel = GetControlPanel();
  SetCaption(GetRVAProgramMessage(rvpm_spell_Title, panel));
  lblTxt->SetCaption(GetRVAProgramMessage(rvpm_spell_NotInDictionary, panel));
  lblCmb->SetCaption(GetRVAProgramMessage(rvpm_spell_ChangeTo, panel));
  btnIgnore->SetCaption(GetRVAProgramMessage(rvpm_spell_Ignore, panel));
  btnIgnoreAll->SetCaption(GetRVAProgramMessage(rvpm_spell_IgnoreAll, panel));
  btnChange->SetCaption(GetRVAProgramMessage(rvpm_spell_Change, panel));
  btnChangeAll->SetCaption(GetRVAProgramMessage(rvpm_spell_ChangeAll, panel));
  btnAdd->SetCaption(GetRVAProgramMessage(rvpm_spell_Add, panel));
  btnCancel->SetCaption(GetRVAMessage(rvam_btn_Cancel, panel));
}

void TfrmRVCustomSpell::StandClearOf(const TRect& Line) {
  // The layout is settled first, because the form's rectangle is measured right after it.
  EnsureLayout();
  const TRect body = DlgFormScreenRect(this);
  // The window system's frame is not known before the first showing: room is kept for a title
  // bar and borders, so that the frame never reaches the line.
  constexpr int Border = 8, TitleBar = 40;
  // A body of 517 by 293 pixels is given room for 533 by 341.
  const int width = body.Width() + 2 * Border, height = body.Height() + TitleBar + Border;
  int x = 0, y = 0;
  GetPopupPosBelowRect(x, y, Line, height, width);
  MoveTo(x, y);
}

TRVUnicodeString TfrmRVCustomSpell::GetCorrectedText() { return {}; }

TStrings* TfrmRVCustomSpell::GetStringsForSuggestions() { return nullptr; }

bool TfrmRVCustomSpell::IsReplacingItemText() { return false; }
