// The font dialog: name, size, script, colours, bold and italic, effects and underline on the
// first page; character spacing, vertical offset, scaling and sub/superscript on the second, with
// a sample. Every control may show a mixed selection (empty, grayed, no choice); the callers fill
// the controls and read back only what stayed determined (RVAFontDlgAction.h).
#pragma once

#include "ui/actions/dialogs/RVColorCombo.h"
#include "ui/actions/dialogs/RVDlgBase.h"

class TDlgPageControl;
class TDlgTabSheet;
class TDlgOwnerDrawComboBox;
class TRVFontComboBox;
class TRVFontSizeComboBox;
class TRVFontCharsetComboBox;
class TRVFontSample;
class TRVStyle;

class TfrmRVFont : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVFont, TfrmRVBase)
 public:
  TfrmRVFont(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  ~TfrmRVFont() override;
  void Localize() override;

  // The sample's style sheet units (lengths of the spacing field are converted through it).
  TRVStyle* GetSampleStyle() const { return rvs.get(); }
  // The font chosen in the name list: its sizes and scripts are listed, the sample updated.
  void cmbFontClick();
  // Choosing "(None)" disables the underline colour (and makes it indeterminate).
  void cmbUnderlineClick();
  void UpdateSample();
  // Text the sample shows (the selection up to its first line break).
  UnicodeString PreviewString;
  // The text the sample shows now.
  UnicodeString GetPreviewText() const;

  TDlgPageControl* pc;
  TDlgTabSheet *ts1, *ts2;
  TDlgLabel *lblFont, *lblSize, *lblColor, *lblBackColor, *lblScript;
  TRVFontComboBox* cmbFont;
  TRVFontSizeComboBox* cmbSize;
  TRVColorCombo *cmbColor, *cmbBackColor, *cmbUnderlineColor;
  TRVFontCharsetComboBox* cmbCharset;
  TDlgGroupBox *gbUnderline, *gbStyle, *gbEffects, *gbSample;
  TDlgOwnerDrawComboBox* cmbUnderline;
  TDlgCheckBox *cbB, *cbI, *cbO, *cbS, *cbAC;
  TRVFontSample* rv;
  TDlgGroupBox *gbSpacing, *gbVShift, *gbCharScale, *gbScript;
  TDlgLabel *lblSpacing, *lblSpacingMU, *lblVShift, *lblVShiftPercent, *lblCharScale, *lblCharScalePercent;
  TRVSpinEdit *seSpacing, *seShift, *seCharScale;
  TDlgRadioButton *rbExp, *rbCond, *rbDown, *rbUp, *rbNormal, *rbSub, *rbSuper;
  TDlgButton *btnOk, *btnCancel;
  int HelpContext = 90200;

 protected:
  void DoShow() override;

 private:
  void rbExpClick();
  void seSpacingChange();
  void rbUpClick();
  void seShiftChange();
  std::unique_ptr<TRVStyle> rvs;
  bool FShown = false;
};
