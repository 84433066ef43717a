// Choosing a colour: the popup picker (TfrmColor: an optional auto or transparent button, the
// control panel's 40 colours in 5 rows of 8, a button for the full colour dialog, an optional
// opacity field) and the dialogs' colour combo (TRVColorCombo), which shows the chosen colour as a
// swatch and drops the picker down below itself.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "ui/actions/dialogs/RVDlgBase.h"

class TRVColorPalette;
class TRVACustomColorDialogInterface;

// The value of "no colour" (transparent) of the pickers.
constexpr TColor RVAColorNone = clNone;

// The popup picker. It frees itself when it closes; the caller reads Chosen, ChosenColor and the
// opacity in OnPopupDestroy, which runs before its controls go. Nothing is chosen unless Chosen.
class TfrmColor : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmColor, TfrmRVBase)
 public:
  TfrmColor(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  ~TfrmColor() override;

  // DefaultColor: the auto button's colour (clNone makes it the transparent button). Opacity in
  // thousandths of a percent, negative for a mixed selection. Builds the buttons.
  void Init(TColor DefaultColor, TColor Color, int Opacity, bool UseOpacity, bool ShowAutoButton);
  // Drops down below the screen rectangle (above it when there is no room below), inside the
  // work area of its screen, and shows the popup.
  void PopupAt(const TRect& R);
  void PopupAtControl(TDlgCustomControl* Control);
  void PopupAtMouse();

  bool GetChosen() const { return FChosen; }
  TColor GetChosenColor() const { return FColor; }
  // The opacity field (null without the opacity section).
  TRVSpinEdit* GetOpacityEdit() const { return seOpacity; }
  const UnicodeString& GetDefaultCaption() const { return FDefaultCaption; }
  void SetDefaultCaption(const UnicodeString& v) { FDefaultCaption = v; }
  bool NoSound = false;

  // The highlighted entry: special buttons first, then the 40 colours; -1 for none.
  int GetIndex() const { return FIndex; }
  int GetEntryCount() const { return static_cast<int>(FEntries.size()); }
  int GetDefColorCount() const { return FDefColorCount; }
  TColor GetEntryColor(int Index) const { return FEntries.at(static_cast<std::size_t>(Index)); }
  // The arrow moves of the keyboard (VK_LEFT...), as pure functions of the index.
  static int MoveIndex(int Index, WORD Key, int EntryCount, int DefColorCount);

  // Clicks an entry (a colour or the auto button) as the user would.
  void ClickEntry(int Index);
  void ClickMoreColors();
  // Closes the popup without a choice (as Escape or a click outside does).
  void ClosePopup();

  // Fires while the popup is being freed.
  std::function<void(TfrmColor* Sender)> OnPopupDestroy;

 protected:
  bool FormKeyDown(WORD& Key, TShiftState Shift) override;
  void PopupDeactivated() override;
  void DoShow() override;

 private:
  friend class TRVColorPalette;
  void UpdateDownButton();
  void Choose();
  TColor FColor = clNone;
  bool FChosen = false;
  bool FClosing = false;
  int FIndex = -1;
  int FDefColorCount = 0;
  std::vector<TColor> FEntries;
  UnicodeString FDefaultCaption;
  TDlgButton* btnAuto = nullptr;
  TDlgButton* btnMore = nullptr;
  TRVColorPalette* FPalette = nullptr;
  TDlgLabel* lblOpacity = nullptr;
  TDlgLabel* lblPercent = nullptr;
  TRVSpinEdit* seOpacity = nullptr;
  bool FUseOpacity = false;
};

// The colour combo of the dialogs.
class TRVColorCombo : public TDlgCustomControl, public TRVAPanelControl {
  TAVRELO_PERSISTENT(TRVColorCombo, TDlgCustomControl)
 public:
  explicit TRVColorCombo(TDlgForm* Form);
  ~TRVColorCombo() override;

  TColor GetAutoColor() const { return FAutoColor; }
  void SetAutoColor(TColor v);
  TColor GetChosenColor() const { return FChosenColor; }
  // Clears Indeterminate.
  void SetChosenColor(TColor v);
  int GetChosenOpacity() const { return FChosenOpacity; }
  void SetChosenOpacity(int v) { FChosenOpacity = v; }
  bool GetUseOpacity() const { return FUseOpacity; }
  void SetUseOpacity(bool v) { FUseOpacity = v; }
  bool GetShowAutoButton() const { return FShowAutoButton; }
  void SetShowAutoButton(bool v) { FShowAutoButton = v; }
  bool GetIndeterminate() const { return FIndeterminate; }
  void SetIndeterminate(bool v);
  const UnicodeString& GetAutoCaption() const { return FAutoCaption; }
  void SetAutoCaption(const UnicodeString& v);
  const UnicodeString& GetTransparentCaption() const { return FTransparentCaption; }
  void SetTransparentCaption(const UnicodeString& v);
  const UnicodeString& GetDefaultCaption() const { return FDefaultCaption; }
  void SetDefaultCaption(const UnicodeString& v);
  // The caption shown over the swatch when the auto colour is chosen.
  UnicodeString GetSwatchCaption() const;
  TRVAControlPanel* GetControlPanel() const { return FControlPanel; }
  void SetControlPanel(TRVAControlPanel* Panel) override;
  bool GetUseXPThemes() const { return FUseXPThemes; }
  void SetUseXPThemes(bool v) override { FUseXPThemes = v; }
  bool GetUseVCLThemeColors() const { return FUseVCLThemeColors; }
  void SetUseVCLThemeColors(bool v) override { FUseVCLThemeColors = v; }

  // The open popup, null when none.
  TfrmColor* GetPopup() const { return FPopup; }
  // Opens the popup, or closes it when it is open (a press or Down or F4).
  void DropDown();
  // The user chose a colour in the popup.
  std::function<void(TObject*)> OnColorChange;

  // The text colour of the swatch caption.
  TColor GetCaptionColor() const;

  void Paint(TCanvas& Canvas) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool KeyDown(WORD& Key, TShiftState Shift) override;
  void FocusChanged(bool /*Focused*/) override { Invalidate(); }
  void MouseEnterLeave(bool /*Inside*/) override { Invalidate(); }

 private:
  void PopupDestroyed(TfrmColor* Sender);
  TfrmColor* FPopup = nullptr;
  TColor FAutoColor = clNone, FChosenColor = clNone;
  int FChosenOpacity = 100000;
  bool FUseOpacity = false, FShowAutoButton = true, FIndeterminate = false;
  bool FUseXPThemes = true, FUseVCLThemeColors = false, FPressed = false;
  UnicodeString FAutoCaption, FTransparentCaption, FDefaultCaption;
  TRVAControlPanel* FControlPanel = nullptr;
};

// The lightness of a colour, 0..240.
int ColorLightness(TColor Color);
