/*
 * Keeps a colour grid, a name label and a colour dialog button in step with one chosen colour.
 * Grid choices and dialog results both end in SetChosenColor, which stores the colour, updates the
 * grid and label and calls OnChange. Indeterminate must be set before that call, since it decides
 * whether the value is taken. AddOpacity has to precede Localize, which uses the opacity controls.
 */
#include "ui/actions/dialogs/RVFillColorBlock.h"

#include "platform/base/SysUtils.h"
#include "platform/ui/StdDialogs.h"
#include "ui/actions/RVAPlugins.h"
#include "ui/actions/dialogs/RVColorGrid.h"

TRVFillColorBlock::TRVFillColorBlock(TfrmRVBase& Form, TDlgGroupBox* Box, int Row) : FForm(Form) {
  rvcg = new TRVColorGrid(&Form);
  rvcg->SetIndeterminate(true);
  lblColor = new TDlgLabel(&Form);
  btnColor = new TDlgButton(&Form);
  Box->Place(rvcg, Row, 0, 1, 3);
  Box->Place(lblColor, Row + 1, 0, 1, 2);
  Box->Place(btnColor, Row + 1, 2);
  btnColor->OnClick = [this](TObject*) { btnColorClick(); };
  rvcg->OnColorChange = [this](TObject*) {
    if (!Shown || FUpdating) return;
    Indeterminate = rvcg->GetIndeterminate();
    SetChosenColor(rvcg->GetChosenColor());
  };
}

void TRVFillColorBlock::AddOpacity(TDlgGroupBox* Box, int Row) {
  lblOpacity = new TDlgLabel(&FForm);
  seOpacity = new TRVSpinEdit(&FForm);
  TfrmRVBase::UpdateSpinEditEx(seOpacity, 0, 100, 1);
  seOpacity->SetIndeterminate(true);
  lblOpacity->SetFocusControl(seOpacity);
  lblPercent = new TDlgLabel(&FForm, u"%");
  Box->Place(lblOpacity, Row, 0);
  Box->Place(seOpacity, Row, 1);
  Box->Place(lblPercent, Row, 2);
}

void TRVFillColorBlock::Localize(TRVAMessageID MoreColors, TRVAMessageID Opacity) {
  TRVAControlPanel* P = FForm.GetControlPanel();
  btnColor->SetCaption(GetRVAMessage(MoreColors, P));
  rvcg->SetFirstCaption(GetRVAMessage(rvam_cl_Transparent, P));
  lblOpacity->SetCaption(GetRVAMessage(Opacity, P));
  const bool NoOpacity = P->UserInterface == rvauiRTF || P->UserInterface == rvauiText;
  seOpacity->SetVisible(!NoOpacity);
  lblOpacity->SetVisible(!NoOpacity);
  lblPercent->SetVisible(!NoOpacity);
}

// While Indeterminate is set the value is dropped: FChosenColor keeps its old value and OnChange
// is not called.
void TRVFillColorBlock::SetChosenColor(TColor Value) {
  // clNone stands for no colour and must stay unconverted to match the grid's first row.
  if (Value != clNone) Value = static_cast<TColor>(ColorToRGB(Value));
  if (Indeterminate) {
    lblColor->SetCaption({});
    rvcg->SetIndeterminate(true);
    return;
  }
  FChosenColor = Value;
  // Keeps the grid's handler from re-entering this method.
  FUpdating = true;
  rvcg->SetChosenColor(Value);
  FUpdating = false;
  // The grid is indeterminate here when its table lacks the colour, though the block does have
  // one. Red is the low byte, so 0x00102030 would read RGB(48,32,16).
  if (rvcg->GetIndeterminate())
    lblColor->SetCaption(u"RGB(" + IntToStr(Value & 0xFF) + u"," + IntToStr((Value >> 8) & 0xFF) + u"," +
                         IntToStr((Value >> 16) & 0xFF) + u")");
  else
    lblColor->SetCaption(rvcg->GetColorName());
  if (OnChange) OnChange();
}

void TRVFillColorBlock::btnColorClick() {
  // With no colour chosen the dialog starts from yellow (red and green 255).
  TColor c = FChosenColor == clNone ? static_cast<TColor>(0x0000FFFF) : FChosenColor;
  bool ok = false;
  if (TRVACustomColorDialogInterface* Ifc = FForm.GetControlPanel()->GetColorDialogInterface())
    ok = Ifc->Execute(c);
  else
    ok = ExecuteColorDialog(c, nullptr, UnicodeString());
  if (!ok) return;
  Indeterminate = false;
  SetChosenColor(c);
}
