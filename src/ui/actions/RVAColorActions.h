// The base of every command that gives something a colour (text, text background, paragraph
// background, document background): it chooses the colour (at once, through a colour dialog, or
// through the popup of 40 colours dropped at the button that ran it, else at the pointer),
// remembers colour and opacity, names the colour in its hint when asked, and hands the colour to
// its descendant, which applies it to the editor as one step.
#pragma once

#include "ui/actions/RVActions.h"

class TfrmColor;

enum TrvaColorInterface { rvacNone, rvacColorDialog, rvacAdvanced };

class TrvActionCustomColor : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionCustomColor, TrvAction)
 public:
  explicit TrvActionCustomColor(TComponent* AOwner);
  ~TrvActionCustomColor() override;

  bool AllowedInTextUI() const override { return false; }
  // Whether the chosen colour may carry an opacity (offered in the chooser and applied).
  virtual bool AllowOpacityInUI() { return false; }
  // Applies Color (and the opacity where the descendant uses it) to the editor's selection.
  virtual void ApplyColor(TCustomViroZereEdit* Editor, int UserData) = 0;
  // The colour and opacity (100000 when the descendant has none) of the editor's selection.
  virtual void GetCurrentColor(TCustomViroZereEdit* Editor, TColor& Color, TRVOpacity& Opacity) = 0;

  // A second run while the popup is open closes it without applying anything.
  void ExecuteTarget(TObject* Target) override;
  void Localize() override;

  TColor GetColor() const { return FColor; }
  // With the panel's AddColorNameToHints, the hint names the new colour.
  void SetColor(TColor Value);
  TColor GetDefaultColor() const { return FDefaultColor; }
  void SetDefaultColor(TColor Value) { FDefaultColor = Value; }
  TrvaColorInterface GetUserInterface() const { return FUserInterface; }
  void SetUserInterface(TrvaColorInterface Value) { FUserInterface = Value; }
  TRVOpacity GetOpacity() const { return FOpacity; }
  void SetOpacity(TRVOpacity Value) { FOpacity = Value; }
  // The open popup, null when none.
  TfrmColor* GetColorPicker() const { return FColorPicker; }
  // The colour's display name in the panel's language.
  UnicodeString GetColorName() const;

  TNotifyEvent OnShowColorPicker, OnHideColorPicker;

 protected:
  TColor FColor = clNone;
  TColor FDefaultColor = clNone;
  TRVOpacity FOpacity = 0;

 private:
  void PopupClosed(TfrmColor* Sender);
  void SetEdit(TCustomViroZereEdit* Value);
  TrvaColorInterface FUserInterface = rvacAdvanced;
  TfrmColor* FColorPicker = nullptr;
  TCustomViroZereEdit* FEdit = nullptr;
};
