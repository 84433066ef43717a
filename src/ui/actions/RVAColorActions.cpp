/*
 * Runs a colour command: it finds the colour and passes it to the descendant's ApplyColor.
 * Applying at once and the colour dialog both finish inside ExecuteTarget, while the popup is left
 * open and its result arrives later in PopupClosed. For that gap FEdit and FColorPicker hold the
 * editor and the popup, and a free-notify handler clears FEdit if the editor is destroyed first.
 */
#include "ui/actions/RVAColorActions.h"

#include <cmath>

#include "engine/editor/RVEdit.h"
#include "platform/base/FreeNotify.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdDialogs.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPlugins.h"
#include "ui/actions/dialogs/RVColorCombo.h"

TAVRELO_CLASS_INFO(TrvActionCustomColor, TrvAction)

TrvActionCustomColor::TrvActionCustomColor(TComponent* AOwner) : TrvAction(AOwner) {}

TrvActionCustomColor::~TrvActionCustomColor() {
  // A popup still open must not reach this action when it closes later.
  if (FColorPicker) {
    // Closing with the handler still set would run PopupClosed, which may call ApplyColor when the
    // descendant that implements it is already destroyed.
    FColorPicker->OnPopupDestroy = nullptr;
    FColorPicker->ClosePopup();
    FColorPicker = nullptr;
  }
  SetEdit(nullptr);
}

void TrvActionCustomColor::SetEdit(TCustomViroZereEdit* Value) {
  if (FEdit == Value) return;
  if (FEdit) RemoveFreeNotifyHandler(FEdit, this);
  FEdit = Value;
  // The handler captures this action, so it has to be removed before the action goes; the
  // destructor does that with SetEdit(nullptr).
  if (FEdit) AddFreeNotifyHandler(FEdit, this, [this](TComponent*) { FEdit = nullptr; });
}

void TrvActionCustomColor::SetColor(TColor Value) {
  FColor = Value;
  if (GetControlPanel()->AddColorNameToHints) Localize();
}

UnicodeString TrvActionCustomColor::GetColorName() const { return GetColorDisplayName(FColor, GetControlPanel()); }

void TrvActionCustomColor::Localize() {
  if (FMessageID == rvam_Empty) return;
  TRVAControlPanel* Panel = GetControlPanel();
  SetCaption(GetRVAMessage(FMessageID, Panel));
  // The catalogue must keep each hint directly after its caption, because the hint's number is the
  // caption's plus one.
  UnicodeString Hint = GetRVAMessage(static_cast<TRVAMessageID>(FMessageID + 1), Panel);
  if (!Panel->AddColorNameToHints || FUserInterface != rvacNone) {
    SetHint(Hint);
    return;
  }
  // The name goes into the short part: "Color|Sets it" with black gives "Color (Black)|Sets it". A
  // hint without a bar serves as both parts.
  const auto Bar = Hint.find(u'|');
  const UnicodeString Short = Bar == UnicodeString::npos ? Hint : Hint.substr(0, Bar);
  const UnicodeString Long = Bar == UnicodeString::npos ? Hint : Hint.substr(Bar + 1);
  SetHint(Short + u" (" + GetColorName() + u")|" + Long);
}

void TrvActionCustomColor::ExecuteTarget(TObject* Target) {
  if (FColorPicker) {
    FColorPicker->ClosePopup();
    return;
  }
  TCustomViroZereEdit* Editor = GetControl(Target);
  if (!Editor) return;
  switch (FUserInterface) {
    case rvacNone: ApplyColor(Editor, 0); return;
    case rvacColorDialog: {
      TColor Color = clNone;
      TRVOpacity Opacity = 100000;
      GetCurrentColor(Editor, Color, Opacity);
      TRVAControlPanel* Panel = GetControlPanel();
      if (TRVACustomColorDialogInterface* Ifc = Panel->GetColorDialogInterface()) {
        int Op = Opacity;
        if (!Ifc->DoExecute(Color, Op, AllowOpacityInUI())) return;
        SetColor(Color);
        if (AllowOpacityInUI()) FOpacity = Op;
        ApplyColor(Editor, 0);
        return;
      }
      // The dialog starts from a real colour: red is the low byte, so this value is yellow.
      if (Color == clNone) Color = 0x0000FFFF;
      if (OnShowColorPicker) OnShowColorPicker(this);
      const bool Chosen = ExecuteColorDialog(Color, nullptr, UnicodeString());
      if (Chosen) {
        SetColor(Color);
        ApplyColor(Editor, 0);
      }
      if (OnHideColorPicker) OnHideColorPicker(this);
      return;
    }
    case rvacAdvanced: {
      // The popup outlives this call, so the editor is remembered for PopupClosed.
      SetEdit(Editor);
      TColor Color = clNone;
      TRVOpacity Opacity = 100000;
      GetCurrentColor(Editor, Color, Opacity);
      auto* Picker = new TfrmColor(nullptr, GetControlPanel(), /*UseVCLThemeColors=*/false);
      FColorPicker = Picker;
      Picker->OnPopupDestroy = [this](TfrmColor* Sender) { PopupClosed(Sender); };
      Picker->Init(FDefaultColor, Color, Opacity, AllowOpacityInUI(), /*ShowAutoButton=*/true);
      if (OnShowColorPicker) OnShowColorPicker(this);
      // The button that ran the command (a tool button), else what the panel says of the
      // component, else the pointer.
      TRect R = GetTriggerRect();
      if (R.Width() <= 0 || R.Height() <= 0) R = GetControlPanel()->GetActionControlCoords(this);
      if (R.Width() > 0 && R.Height() > 0)
        Picker->PopupAt(R);
      else
        Picker->PopupAtMouse();
      return;
    }
  }
}

void TrvActionCustomColor::PopupClosed(TfrmColor* Sender) {
  if (Sender->GetChosen() && FEdit) {
    // ApplyColor may end in the editor's destruction, which clears FEdit; hence the second test
    // before the focus is set.
    TCustomViroZereEdit* Edit = FEdit;
    SetColor(Sender->GetChosenColor());
    // The box holds percent and FOpacity thousandths of it: 45.5 becomes 45500. An indeterminate
    // box leaves the earlier opacity.
    if (TRVSpinEdit* se = Sender->GetOpacityEdit(); se && AllowOpacityInUI() && !se->GetIndeterminate())
      FOpacity = static_cast<TRVOpacity>(std::nearbyint(se->GetValue() * 1000));
    ApplyColor(Edit, 0);
    if (FEdit && FEdit->CanFocus()) FEdit->SetFocus();
  }
  // Cleared before the event, so its handler sees no open popup and the next run opens a new one.
  FColorPicker = nullptr;
  if (OnHideColorPicker) OnHideColorPicker(this);
  SetEdit(nullptr);
}
