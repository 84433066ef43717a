// The base form of every dialog of the actions: a dialog form (platform/ui/DlgForms.h) that
// follows the control panel of the action that opens it. It takes the panel's interface language
// (a Hebrew or Arabic language mirrors the dialog right to left), dialog font and visual-style
// switch, passes the panel and the theme-colour flag to the colour controls, sizes the form, and
// gives the dialogs operations that work on a control whatever its kind, the ranges of length spin
// edits in the panel's display units, and image lists scaled for the screen and inverted when the
// desktop's theme is dark.
//
// Every dialog is used for one command: the action creates it (owner, its panel, the editor's
// visual-style colour flag), fills it while hidden, shows it modally (mrOk means apply), reads
// back only what the user set, and frees it on every path. A dialog builds its controls in its
// constructor and calls FormCreate last: the shared setup runs, then the dialog's Localize, then
// the panel's OnCreateForm event hears of the new form.
#pragma once

#include <memory>

#include "platform/graphics/ImageList.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/SpinEdit.h"
#include "ui/actions/RVAControlPanel.h"

// The colour controls (colour combo, colour grid): they take the form's control panel and
// its theme-colour flag in the shared setup.
class TRVAPanelControl {
 public:
  virtual ~TRVAPanelControl() = default;
  virtual void SetControlPanel(TRVAControlPanel* Panel) = 0;
  virtual void SetUseVCLThemeColors(bool Value) = 0;
};

class TfrmRVBase : public TDlgForm {
  TAVRELO_PERSISTENT(TfrmRVBase, TDlgForm)
 public:
  // AControlPanel null: the default panel.
  TfrmRVBase(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);

  TRVAControlPanel* GetControlPanel() const { return FControlPanel; }
  bool GetUseVCLThemeColors() const { return FUseVCLThemeColors; }

  // The shared setup (see the source); each dialog calls it last in its constructor. Runs once.
  void FormCreate();
  // Gives the controls of the visual styles the switch (colour combos and grids, picture groups).
  virtual void SetUseXPThemes(bool Value);
  // Sets the dialog's texts in the panel's language; the base captions the colour combos.
  virtual void Localize();
  // The OK button: the first button whose modal result is mrOk; null when none.
  virtual TDlgButton* GetOKButton() const;
  // The client size the dialog wants; false keeps what its layout needs.
  virtual bool GetMyClientSize(int& /*AWidth*/, int& /*AHeight*/) { return false; }
  void AdjustFormSize();
  // Whether PrepareImageList inverts image Index of the list under a dark theme (all, here).
  virtual bool AllowInvertImageListImage(TCustomImageList* /*il*/, int /*Index*/) { return true; }

  // The scale of images: pixels per inch of the form's screen / 96, rounded down.
  int GetImageScale() const;
  // Replaces the list's images by the strip (images side by side, masked by the strip's
  // bottom-left pixel), enlarged by the image scale / BaseMult when that is more than 1; then
  // PrepareImageList.
  void LoadImageList(TCustomImageList* il, const TBitmap* Strip, int BaseMult = 1);
  // Enlarges the list's images by the image scale / BaseMult when above 1; then PrepareImageList.
  void ScaleImageList(TCustomImageList* il, int BaseMult = 1);
  // A copy of the bitmap enlarged by the image scale / BaseMult; null when it would not grow.
  std::unique_ptr<TBitmap> ScaleBitmap(const TBitmap* Bitmap, int BaseMult = 1) const;
  // Under a theme whose text is lighter than its window, inverts every allowed image.
  void PrepareImageList(TCustomImageList* il);

  // ---- lengths in the panel's display units ----
  // Small lengths (FineUnits): pixels when the panel shows pixels, otherwise points.
  void UpdateLengthSpinEdit(TRVSpinEdit* se, bool FineUnits, bool OnlyPositive);
  void UpdateLengthSpinEdit2(TRVSpinEdit* se, TRVUnits Units, bool OnlyPositive);
  static void UpdateSpinEditEx(TRVSpinEdit* se, long double MinValue, long double MaxValue, int Digits);
  static void UpdatePercentSpinEdit(TRVSpinEdit* se, long double MinValue);

  // ---- controls of any kind (a control of another kind raises EInvalidCast) ----
  // An "XBox" is a combo box or a list box (or a picture group, for its index and count).
  static bool GetRadioButtonChecked(TDlgControl* rb);
  static void SetRadioButtonChecked(TDlgControl* rb, bool Checked);
  static bool GetCheckBoxChecked(TDlgControl* cb);
  static void SetCheckBoxChecked(TDlgControl* cb, bool Checked);
  static TDlgCheckState GetCheckBoxState(TDlgControl* cb);
  static void SetCheckBoxState(TDlgControl* cb, TDlgCheckState State);
  static bool GetListBoxChecked(TDlgControl* lst, int ItemIndex);
  static void SetListBoxChecked(TDlgControl* lst, int ItemIndex, bool Checked);
  static int GetXBoxItemIndex(TDlgControl* Box);
  static void SetXBoxItemIndex(TDlgControl* Box, int ItemIndex);
  static int GetXBoxItemCount(TDlgControl* Box);
  static std::intptr_t GetXBoxObject(TDlgControl* Box, int Index);
  static void ClearXBoxItems(TDlgControl* Box);
  static void XBoxItemsBeginUpdate(TDlgControl* Box);
  static void XBoxItemsEndUpdate(TDlgControl* Box);
  static void XBoxItemsAddObject(TDlgControl* Box, const UnicodeString& s, std::intptr_t obj);
  // Lists and combo boxes only; any other control is left alone.
  static void SetXBoxSorted(TDlgControl* Box, bool Value);
  void SetFormCaption(const UnicodeString& ACaption) { SetCaption(ACaption); }
  static void SetControlCaption(TDlgControl* Control, const UnicodeString& ACaption);
  // Edit boxes, spin edits and combo boxes.
  static UnicodeString GetEditText(TDlgControl* Edit);
  static int GetEditSelStart(TDlgControl* Edit);
  static void SetEditSelStart(TDlgControl* Edit, int v);
  static void SetEditSelLength(TDlgControl* Edit, int v);
  static void SetEditSelText(TDlgControl* Edit, const UnicodeString& v);

 protected:
  // Mirrors the form for a Hebrew or Arabic interface language.
  void ApplyRightToLeft();
  // Makes the OK and Cancel buttons of the button row, OK first. OK is the default button and
  // answers OkResult (mrNone: the dialog checks its input and closes the form itself); Cancel
  // answers mrCancel and is pressed by Escape.
  void AddOkCancelButtons(TDlgButton*& Ok, TDlgButton*& Cancel, TModalResult OkResult = mrOk);
  // Captions the two buttons in the panel's language; OkMessage names the OK button's text.
  void LocalizeOkCancelButtons(TDlgButton* Ok, TDlgButton* Cancel, TRVAMessageID OkMessage = rvam_btn_OK) const;
  // A spin edit of whole numbers from MinValue to MaxValue showing Value, and (made just before it)
  // the label whose accelerator focuses it; the caller places both.
  TRVSpinEdit* NewLabelledSpinEdit(TDlgLabel*& Label, int MinValue, int MaxValue, int Value);

 private:
  TRVAControlPanel* FControlPanel;
  bool FUseVCLThemeColors;
  bool FCreated = false;
};
