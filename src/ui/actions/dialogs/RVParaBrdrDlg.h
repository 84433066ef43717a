// The paragraph border and background dialog: border type, colour, width, internal width,
// visible sides (four toggle buttons; a button never touched leaves its side mixed) and the
// offsets between border and text on one page; background colour, opacity and padding on the
// other. Each property may be mixed; GetFromForm answers the set of what was determined.
#pragma once

#include <memory>

#include "engine/styles/RVBorder.h"
#include "ui/actions/RVAParaDlgActions.h"
#include "ui/actions/dialogs/RVDlgBase.h"
#include "ui/actions/dialogs/RVFillColorBlock.h"

class TDlgPageControl;
class TDlgTabSheet;
class TDlgOwnerDrawComboBox;
class TRVColorCombo;
class TRVOfficeRadioGroup;
class TRVStyle;
class TRVTableItemInfo;
class TViroZere;
class TDlgWinControlHost;

class TfrmRVParaBrdr : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVParaBrdr, TfrmRVBase)
 public:
  TfrmRVParaBrdr(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  ~TfrmRVParaBrdr() override;
  void Localize() override;

  // Shows a border and background in the units of Sheet; what is not in Valid stays mixed.
  void SetToForm(TRVStyle* Sheet, TRVBorder* Border, TRVBackgroundRect* Background,
                 const TRVParaInfoBorderProperties& Valid);
  // Writes what is determined into the two objects and answers the set of it.
  void GetFromForm(TRVBorder* Border, TRVBackgroundRect* Background, TRVParaInfoBorderProperties& Valid);
  // Shows the border and background in the sample (only while the dialog is shown). The sample
  // is a one-cell table in paragraph style 1 whose cell holds a paragraph in style 0, which shows
  // the dialog's values.
  void UpdateSample();
  TRVStyle* GetSampleStyle() const { return rvs.get(); }
  // The border offsets and the paddings, in the units of the sheet SetToForm was given, with
  // their use flags (a cleared flag: the side is mixed).
  void GetBO(TRVRect* Value, TRVBooleanRect* Use) const;
  void SetBO(const TRVRect* Value, const TRVBooleanRect* Use);
  void GetPadding(TRVRect* Value, TRVBooleanRect* Use) const;
  void SetPadding(const TRVRect* Value, const TRVBooleanRect* Use);
  bool OnlyPositiveOffsets = false;

  // A side button clicked: it stops being mixed; pressed with no border type, the type becomes
  // Single.
  void SideClick(int Side);
  void rgBorderTypeClick();
  void cmbWidthClick();
  void btnOffsetsClick();
  void btnPaddingClick();

  TDlgPageControl* PageControl1;
  TDlgTabSheet *ts1, *ts2;
  TDlgGroupBox *gbSample, *gbSettings, *gbFillColor;
  // Left, top, right, bottom.
  TDlgButton* btnSide[4];
  TDlgLabel *lblColor, *lblWidth, *lblIW, *lblIWMU;
  TRVColorCombo* cmbColor;
  TDlgOwnerDrawComboBox* cmbWidth;
  TRVSpinEdit* seIW;
  TDlgButton *btnOffsets, *btnPadding;
  TRVOfficeRadioGroup* rgBorderType;
  // The background colour, its name, More Colors and the opacity.
  std::unique_ptr<TRVFillColorBlock> Fill;
  TViroZere* rv;
  TDlgWinControlHost* rvHost;
  TRVTableItemInfo* table = nullptr;
  TDlgButton *btnOk, *btnCancel;
  int HelpContext = 91500;

 protected:
  void DoShow() override;
  bool FormKeyDown(WORD& Key, TShiftState Shift) override;

 private:
  // Whether side button i has been set (not flat: determined).
  bool FSideSet[4] = {false, false, false, false};
  TRVStyleLength FBO[4] = {0, 0, 0, 0};
  bool FUBO[4] = {false, false, false, false};
  TRVStyleLength FPadding[4] = {0, 0, 0, 0};
  bool FUPadding[4] = {false, false, false, false};
  std::unique_ptr<TRVStyle> rvs;
  bool FShown = false;
  bool FUpdating = false;
  // The width list shows the entry nearest to a width it does not hold (or, for a paragraph
  // without a border, one pixel's); that guess is written back only when the user chooses it or
  // gives the paragraph a border it had not.
  int FGuessedWidth = -1;
  bool FHadNoBorder = false;
  void MakeSample();
};
