/*
 * Lets the user pick a colour, an opacity and a target, and edit paragraph padding in a nested
 * dialog. The caller fills the target list, DefOpacities and the padding while the form is hidden;
 * DoShow then brings the dependent controls into line, and each change of target does so again. OK
 * closes the form only when the colour block holds a choice. The group box must stay declared
 * before the block, whose constructor places controls in it.
 */
#include "ui/actions/dialogs/RVFillColorDlg.h"

#include <cmath>

#include "engine/styles/RVStyle.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/dialogs/RVColorGrid.h"
#include "ui/actions/dialogs/RVFourSidesDlg.h"

TAVRELO_CLASS_INFO(TfrmRVFillColor, TfrmRVBase)

TfrmRVFillColor::TfrmRVFillColor(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors), gb(new TDlgGroupBox(this)), Fill(*this, gb, 0) {
  lbl = new TDlgLabel(this);
  cmb = new TDlgComboBox(this);
  lbl->SetFocusControl(cmb);
  btnPadding = new TDlgButton(this);
  gb->Place(lbl, 2, 0);
  gb->Place(cmb, 2, 1);
  gb->Place(btnPadding, 2, 2);
  Fill.AddOpacity(gb, 3);
  Place(gb, 0, 0);
  AddOkCancelButtons(btnOk, btnCancel, /*OkResult=*/mrNone);
  btnOk->OnClick = [this](TObject*) { btnOkClick(); };
  btnPadding->OnClick = [this](TObject*) { btnPaddingClick(); };
  cmb->OnChange = [this](TObject*) { cmbClick(); };
  SetActiveControl(Fill.rvcg);
  FormCreate();
  Fill.lblColor->SetCaption({});
}

TfrmRVFillColor::~TfrmRVFillColor() = default;

void TfrmRVFillColor::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* P = GetControlPanel();
  SetFormCaption(GetRVAMessage(rvam_fillc_Title, P));
  LocalizeOkCancelButtons(btnOk, btnCancel);
  gb->SetCaption(GetRVAMessagePadded(rvam_fillc_Title, P));
  lbl->SetCaption(GetRVAMessage(rvam_fillc_ApplyTo, P));
  btnPadding->SetCaption(GetRVAMessage(rvam_fillc_Padding, P));
  Fill.Localize(rvam_fillc_MoreColors, rvam_fillc_Opacity);
}

// Until Shown is set the block ignores the grid's events. cmbClick then applies the target that
// was selected beforehand.
void TfrmRVFillColor::DoShow() {
  TfrmRVBase::DoShow();
  Fill.Shown = true;
  cmbClick();
}

// Uses the value stored with the item, not its position, so the list may offer fewer targets or
// another order.
int TfrmRVFillColor::GetTarget() const {
  const int i = cmb->GetItemIndex();
  return i < 0 ? -1 : static_cast<int>(cmb->ItemValue(i));
}

void TfrmRVFillColor::cmbClick() {
  btnPadding->SetEnabled(GetTarget() == 1);
  UpdateOpacityUI();
}

void TfrmRVFillColor::UpdateOpacityUI() {
  const int t = GetTarget();
  btnPadding->SetEnabled(t == 1);
  if (t < 0) {
    Fill.seOpacity->SetIndeterminate(true);
    Fill.seOpacity->SetEnabled(false);
    return;
  }
  // Item values index this array directly, so they must be 0 to 3.
  const int o = DefOpacities[static_cast<std::size_t>(t)];
  // Thousandths of a percent become percent: 12500 / 1000.0 shows 12.5. Changing the target
  // reloads the field from DefOpacities and replaces what was typed.
  if (o < 0)
    Fill.seOpacity->SetIndeterminate(true);
  else
    Fill.seOpacity->SetValue(o / 1000.0L);
  // Text, target 0, shows its opacity but does not let it be edited.
  Fill.seOpacity->SetEnabled(t != 0);
}

// Choosing the transparent row counts as a choice, since it clears Indeterminate.
void TfrmRVFillColor::btnOkClick() {
  if (Fill.Indeterminate) {
    RVAMessageBoxProc(GetRVAMessage(rvam_fillc_PleaseSelect, GetControlPanel()),
                      GetRVAMessage(rvam_fillc_Title, GetControlPanel()), 16);
    return;
  }
  SetModalResult(mrOk);
}

// Sheet is kept as a bare pointer for later clicks on the padding button, so it must live as long
// as the dialog can use it.
void TfrmRVFillColor::SetPadding(const TRVRect& Padding, const TRVBooleanRect& UsePadding, TRVStyle* Sheet) {
  FPadding[0] = Padding.Left;
  FPadding[1] = Padding.Top;
  FPadding[2] = Padding.Right;
  FPadding[3] = Padding.Bottom;
  FUsePadding[0] = UsePadding.Left;
  FUsePadding[1] = UsePadding.Top;
  FUsePadding[2] = UsePadding.Right;
  FUsePadding[3] = UsePadding.Bottom;
  FSheet = Sheet;
}

void TfrmRVFillColor::GetPadding(TRVRect& Padding, TRVBooleanRect& UsePadding) const {
  Padding.Left = FPadding[0];
  Padding.Top = FPadding[1];
  Padding.Right = FPadding[2];
  Padding.Bottom = FPadding[3];
  UsePadding.SetValues(FUsePadding[0], FUsePadding[1], FUsePadding[2], FUsePadding[3]);
}

// Without a style sheet the button does nothing. Cancelling the nested dialog leaves the stored
// padding as it was; accepting it updates these fields, which the caller reads through GetPadding.
void TfrmRVFillColor::btnPaddingClick() {
  if (!FSheet) return;
  TRVAControlPanel* P = GetControlPanel();
  TfrmRVFourSides Dlg(this, P, GetUseVCLThemeColors());
  const TRVUnits Units = GetSmallLengthUnits(P);
  Dlg.gb->SetCaption(GetRVAMessageWithUnits(rvam_4s_DefTitle, Units, P));
  Dlg.SetValues(FPadding[0], FPadding[1], FPadding[2], FPadding[3], FUsePadding[0], FUsePadding[1], FUsePadding[2],
                FUsePadding[3], FSheet, P->UserInterface != rvauiFull, Units);
  if (Dlg.ShowModal() != mrOk) return;
  Dlg.GetValues(FPadding[0], FPadding[1], FPadding[2], FPadding[3], FUsePadding[0], FUsePadding[1], FUsePadding[2],
                FUsePadding[3], FSheet, Units);
}
