#include "ui/actions/dialogs/RVFillColorDlg.h"

#include <cmath>

#include "engine/styles/RVStyle.h"
#include "platform/ui/StdDialogs.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPlugins.h"
#include "ui/actions/dialogs/RVColorGrid.h"
#include "ui/actions/dialogs/RVFourSidesDlg.h"

TAVRELO_CLASS_INFO(TfrmRVFillColor, TfrmRVBase)

TfrmRVFillColor::TfrmRVFillColor(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors) {
  gb = new TDlgGroupBox(this);
  rvcg = new TRVColorGrid(this);
  rvcg->SetIndeterminate(true);
  lblColor = new TDlgLabel(this);
  btnColor = new TDlgButton(this);
  lbl = new TDlgLabel(this);
  cmb = new TDlgComboBox(this);
  lbl->SetFocusControl(cmb);
  btnPadding = new TDlgButton(this);
  lblOpacity = new TDlgLabel(this);
  seOpacity = new TRVSpinEdit(this);
  UpdateSpinEditEx(seOpacity, 0, 100, 1);
  seOpacity->SetIndeterminate(true);
  lblOpacity->SetFocusControl(seOpacity);
  lblPercent = new TDlgLabel(this, u"%");
  gb->Place(rvcg, 0, 0, 1, 3);
  gb->Place(lblColor, 1, 0, 1, 2);
  gb->Place(btnColor, 1, 2);
  gb->Place(lbl, 2, 0);
  gb->Place(cmb, 2, 1);
  gb->Place(btnPadding, 2, 2);
  gb->Place(lblOpacity, 3, 0);
  gb->Place(seOpacity, 3, 1);
  gb->Place(lblPercent, 3, 2);
  Place(gb, 0, 0);
  AddOkCancelButtons(btnOk, btnCancel, /*OkResult=*/mrNone);
  btnOk->OnClick = [this](TObject*) { btnOkClick(); };
  btnPadding->OnClick = [this](TObject*) { btnPaddingClick(); };
  btnColor->OnClick = [this](TObject*) { btnColorClick(); };
  cmb->OnChange = [this](TObject*) { cmbClick(); };
  rvcg->OnColorChange = [this](TObject*) {
    if (!FShown || FUpdating) return;
    Indeterminate = rvcg->GetIndeterminate();
    SetChosenColor(rvcg->GetChosenColor());
  };
  SetActiveControl(rvcg);
  FormCreate();
  lblColor->SetCaption({});
}

TfrmRVFillColor::~TfrmRVFillColor() = default;

void TfrmRVFillColor::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* P = GetControlPanel();
  SetFormCaption(GetRVAMessage(rvam_fillc_Title, P));
  LocalizeOkCancelButtons(btnOk, btnCancel);
  gb->SetCaption(GetRVAMessagePadded(rvam_fillc_Title, P));
  lbl->SetCaption(GetRVAMessage(rvam_fillc_ApplyTo, P));
  btnColor->SetCaption(GetRVAMessage(rvam_fillc_MoreColors, P));
  btnPadding->SetCaption(GetRVAMessage(rvam_fillc_Padding, P));
  rvcg->SetFirstCaption(GetRVAMessage(rvam_cl_Transparent, P));
  lblOpacity->SetCaption(GetRVAMessage(rvam_fillc_Opacity, P));
  const bool NoOpacity = P->UserInterface == rvauiRTF || P->UserInterface == rvauiText;
  seOpacity->SetVisible(!NoOpacity);
  lblOpacity->SetVisible(!NoOpacity);
  lblPercent->SetVisible(!NoOpacity);
}

void TfrmRVFillColor::DoShow() {
  TfrmRVBase::DoShow();
  FShown = true;
  cmbClick();
}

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
    seOpacity->SetIndeterminate(true);
    seOpacity->SetEnabled(false);
    return;
  }
  const int o = DefOpacities[static_cast<std::size_t>(t)];
  if (o < 0)
    seOpacity->SetIndeterminate(true);
  else
    seOpacity->SetValue(o / 1000.0L);
  seOpacity->SetEnabled(t != 0);
}

void TfrmRVFillColor::SetChosenColor(TColor Value) {
  if (Value != clNone) Value = static_cast<TColor>(ColorToRGB(Value));
  if (Indeterminate) {
    lblColor->SetCaption({});
    rvcg->SetIndeterminate(true);
    return;
  }
  FChosenColor = Value;
  FUpdating = true;
  rvcg->SetChosenColor(Value);
  FUpdating = false;
  if (rvcg->GetIndeterminate())
    lblColor->SetCaption(u"RGB(" + IntToStr(Value & 0xFF) + u"," + IntToStr((Value >> 8) & 0xFF) + u"," +
                         IntToStr((Value >> 16) & 0xFF) + u")");
  else
    lblColor->SetCaption(rvcg->GetColorName());
}

void TfrmRVFillColor::btnOkClick() {
  if (Indeterminate) {
    RVAMessageBoxProc(GetRVAMessage(rvam_fillc_PleaseSelect, GetControlPanel()),
                      GetRVAMessage(rvam_fillc_Title, GetControlPanel()), 16);
    return;
  }
  SetModalResult(mrOk);
}

void TfrmRVFillColor::btnColorClick() {
  TColor c = FChosenColor == clNone ? static_cast<TColor>(0x0000FFFF) : FChosenColor;
  bool ok = false;
  if (TRVACustomColorDialogInterface* Ifc = GetControlPanel()->GetColorDialogInterface())
    ok = Ifc->Execute(c);
  else
    ok = ExecuteColorDialog(c, nullptr, UnicodeString());
  if (!ok) return;
  Indeterminate = false;
  SetChosenColor(c);
}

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
