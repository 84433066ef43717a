/*
 * Lays out one form that serves both finding and replacing, and hands button presses, Escape and
 * closing to the dialog object given to the constructor. The form does no searching itself. The
 * constructor creates the controls without captions, and Localize fills them in for a language and
 * can be run again for another one. The replace controls exist only in replace mode, so the later
 * methods test those pointers for null before using them.
 */
#include "ui/actions/dialogs/RVFindReplaceDlg.h"

#include "platform/ui/Input.h"
#include "ui/actions/RVAFindActions.h"
#include "ui/texts/RVAProgramTexts.h"

TAVRELO_CLASS_INFO(TrvaFindReplaceForm, TDlgForm)

TrvaFindReplaceForm::TrvaFindReplaceForm(TrvaFindDialog* Dialog, bool Replace)
    : TDlgForm(nullptr), FDialog(Dialog), FReplace(Replace) {
  lblFind = new TDlgLabel(this);
  txtFind = new TDlgEdit(this);
  lblFind->SetFocusControl(txtFind);
  Place(lblFind, 0, 0);
  Place(txtFind, 0, 1);
  // Counts the next free row, so the check boxes follow whatever is above them: whole word lands
  // on row 1 in find mode and on row 2 in replace mode.
  int Row = 1;
  if (Replace) {
    lblReplace = new TDlgLabel(this);
    txtReplace = new TDlgEdit(this);
    lblReplace->SetFocusControl(txtReplace);
    Place(lblReplace, Row, 0);
    Place(txtReplace, Row, 1);
    ++Row;
  }
  txtFind->SetMinimumWidth(220);
  SetColumnStretch(1, 1);
  cbWholeWord = new TDlgCheckBox(this);
  cbMatchCase = new TDlgCheckBox(this);
  Place(cbWholeWord, Row++, 0, 1, 2);
  Place(cbMatchCase, Row, 0);
  gbDirection = new TDlgGroupBox(this);
  rbUp = new TDlgRadioButton(this);
  rbDown = new TDlgRadioButton(this);
  gbDirection->Place(rbUp, 0, 0);
  gbDirection->Place(rbDown, 0, 1);
  Place(gbDirection, Row, 1);
  btnFindNext = new TDlgButton(this);
  btnFindNext->SetDefault(true);
  btnFindNext->OnClick = [this](TObject*) { FDialog->PressFindNext(); };
  AddButton(btnFindNext);
  if (Replace) {
    // The cast is unchecked: Replace may be true only when Dialog really is a TrvaReplaceDialog.
    auto* R = static_cast<TrvaReplaceDialog*>(Dialog);
    btnReplace = new TDlgButton(this);
    btnReplace->OnClick = [R](TObject*) { R->PressReplace(); };
    btnReplaceAll = new TDlgButton(this);
    btnReplaceAll->OnClick = [R](TObject*) { R->PressReplaceAll(); };
    AddButton(btnReplace);
    AddButton(btnReplaceAll);
  }
  btnCancel = new TDlgButton(this);
  btnCancel->SetCancel(true);
  btnCancel->OnClick = [this](TObject*) { FDialog->PressCancel(); };
  AddButton(btnCancel);
  txtFind->OnChange = [this](TObject*) { UpdateButtons(); };
  SetActiveControl(txtFind);
  OnClose = [this](TObject*) {
    // The handler is optional, and calling an empty one would fail.
    if (FDialog->OnClose) FDialog->OnClose(FDialog);
  };
}

void TrvaFindReplaceForm::Localize(const TRVALanguageHolder* L) {
  SetCaption(GetRVAProgramMessage(FReplace ? rvpm_find_ReplaceTitle : rvpm_find_Title, L));
  lblFind->SetCaption(GetRVAProgramMessage(rvpm_find_FindWhat, L));
  if (lblReplace) lblReplace->SetCaption(GetRVAProgramMessage(rvpm_find_ReplaceWith, L));
  cbWholeWord->SetCaption(GetRVAProgramMessage(rvpm_find_WholeWord, L));
  cbMatchCase->SetCaption(GetRVAProgramMessage(rvpm_find_MatchCase, L));
  gbDirection->SetCaption(GetRVAProgramMessage(rvpm_find_Direction, L));
  rbUp->SetCaption(GetRVAProgramMessage(rvpm_find_Up, L));
  rbDown->SetCaption(GetRVAProgramMessage(rvpm_find_Down, L));
  btnFindNext->SetCaption(GetRVAProgramMessage(rvpm_find_FindNext, L));
  if (btnReplace) btnReplace->SetCaption(GetRVAProgramMessage(rvpm_find_Replace, L));
  if (btnReplaceAll) btnReplaceAll->SetCaption(GetRVAProgramMessage(rvpm_find_ReplaceAll, L));
  btnCancel->SetCaption(GetRVAProgramMessage(rvpm_find_Cancel, L));
}

// Runs on each change of the find text. Only an empty find text disables the buttons; the
// replacement text is not consulted, so it may be left empty.
void TrvaFindReplaceForm::UpdateButtons() {
  const bool Any = !txtFind->GetText().empty();
  btnFindNext->SetEnabled(Any);
  if (btnReplace) btnReplace->SetEnabled(Any);
  if (btnReplaceAll) btnReplaceAll->SetEnabled(Any);
}

bool TrvaFindReplaceForm::FormKeyDown(WORD& Key, TShiftState Shift) {
  // Plain Escape only; with a modifier held the key goes on to the base form.
  if (Key == VK_ESCAPE && Shift.Empty()) {
    FDialog->PressCancel();
    // Zeroing the key marks it as used up.
    Key = 0;
    return true;
  }
  return TDlgForm::FormKeyDown(Key, Shift);
}
