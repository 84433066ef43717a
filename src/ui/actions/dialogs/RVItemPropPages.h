// The built-in pages of the object properties dialog (RVItemPropDlg.h): picture, line, box
// (sidenote and text box), number and page number. Each kind keeps its controls and working
// values; the dialog asks the kinds in order which one takes the object at the caret.
#pragma once

#include <memory>

#include "platform/graphics/ImageList.h"
#include "platform/ui/OfficeRadio.h"
#include "ui/actions/dialogs/RVItemPropDlg.h"

// Forward declarations are enough for the pointers below, but a unique_ptr to one of these classes
// can be destroyed only where the class is complete.
class TGraphic;
class TRVColorCombo;
class TRVBorder;
class TRVBackgroundRect;

// ---- line ------------------------------------------------------------------------------------------

class TRVLinePages : public TRVItemPropPages {
 public:
  // Builds the sheet without texts. Localize adds the captions and the style samples, and SetItem
  // fills the width list, so both have to run before the page is usable.
  explicit TRVLinePages(TfrmRVItemProp& AForm);
  bool Accepts(TCustomViroZereEdit* rve, TCustomRVItemInfo* Item) const override;
  void SetItem(TCustomViroZereEdit* rve, TCustomRVItemInfo* Item) override;
  void GetItem(TCustomViroZereEdit* rve) override;
  // Runs inside the dialog's undo group, after GetItem. An EInvalidCast for an unsuitable action
  // therefore leaves the dialog's GetItem after the item has already been written.
  void FillDefaults() override;
  bool ShowsDefault(const TDlgTabSheet* Page) const override;
  void Localize() override;
  // ShowOnlyPagesOf copies this number into the form's HelpContext when the kind is chosen.
  int GetHelpContext() const override { return 90900; }
  // The chosen style; rvbsLine when none is chosen.
  TRVBreakStyle ChosenStyle() const;

  // Created with the form as their parent argument and not deleted by this class; the pointers
  // serve only while the form exists.
  TDlgTabSheet* tsBreak;
  TDlgGroupBox* gbBreak;
  TDlgLabel *lblBreakColor, *lblBreakWidth, *lblBreakStyle;
  TRVColorCombo* cmbBreakColor;
  // GetItem writes Width and not the text of cmbWidth, so a width that differs from the listed
  // ones is kept until an entry is picked.
  TDlgComboBox *cmbWidth, *cmbBreakStyle;
  // The line width in the units of the dialog's style sheet.
  TRVStyleLength Width = 1;
};

// ---- number ------------------------------------------------------------------------------------------

class TRVSeqPages : public TRVItemPropPages {
 public:
  // The number formats are language-independent and are added here; the captions wait for Localize
  // and the counter names for SetItem, which reads them from the editor.
  explicit TRVSeqPages(TfrmRVItemProp& AForm);
  bool Accepts(TCustomViroZereEdit* rve, TCustomRVItemInfo* Item) const override;
  void SetItem(TCustomViroZereEdit* rve, TCustomRVItemInfo* Item) override;
  // Makes up to four property writes on one item number, taken once at the start; the dialog's
  // undo group joins them.
  void GetItem(TCustomViroZereEdit* rve) override;
  void Localize() override;
  // A name chosen from the list brings its numbering type; OK only with a valid name.
  void SeqNameChange();

  TDlgTabSheet* tsSeq;
  TDlgGroupBox *gbSeq, *gbSeqNumbering;
  TDlgLabel *lblSeqName, *lblSeqType;
  // Entries of cmbSeqName carry their numbering type as the item value, which is used directly as
  // an index into cmbSeqType.
  TDlgComboBox *cmbSeqName, *cmbSeqType;
  // Only rbSeqReset is read when writing back, so anything other than restarting counts as
  // continuing.
  TDlgRadioButton *rbSeqContinue, *rbSeqReset;
  // Whole numbers from -10000 to 10000. Empty text has a meaning of its own: numbering continues
  // and no start value is written.
  TRVSpinEdit* seSeqStartFrom;
};

// ---- page number -------------------------------------------------------------------------------------

class TRVPageNumberPages : public TRVItemPropPages {
 public:
  // Fills the format list at once, so SetItem can select an entry whether or not Localize has run.
  explicit TRVPageNumberPages(TfrmRVItemProp& AForm);
  bool Accepts(TCustomViroZereEdit* rve, TCustomRVItemInfo* Item) const override;
  void SetItem(TCustomViroZereEdit* rve, TCustomRVItemInfo* Item) override;
  void GetItem(TCustomViroZereEdit* rve) override;
  void Localize() override;

  TDlgTabSheet* tsPageNumber;
  TDlgGroupBox* gbPageNumber;
  TDlgLabel* lblPageNumberType;
  // The selected index plus one is the stored type, and no selection stands for the default type.
  TDlgComboBox* cmbPageNumberType;
};

// ---- picture -------------------------------------------------------------------------------------------

// The preview of the picture page: the picture centred, shrunk to fit (keeping its proportions)
// when it is larger than the control.
class TRVImagePreview : public TDlgCustomControl {
 public:
  explicit TRVImagePreview(TDlgForm* Form);
  // Defined out of line because destroying FGraphic needs the complete TGraphic, which is only
  // forward-declared here.
  ~TRVImagePreview() override;
  // The preview keeps ownership. The pointer is null while no picture is set and must not be used
  // after SetGraphic has replaced the picture.
  TGraphic* GetGraphic() const { return FGraphic.get(); }
  // Takes over G, so the caller must hand in a picture of its own, not one that still belongs to a
  // document item.
  void SetGraphic(std::unique_ptr<TGraphic> G);
  bool Stretch = false;
  void Paint(TCanvas& Canvas) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  std::function<void(TObject*)> OnDblClick;

 private:
  std::unique_ptr<TGraphic> FGraphic;
  unsigned FLastUp = 0;
};

// Working values of the picture page, held by value in TRVPicturePages and so living as long as
// that dialog's pages.
struct TRVImagePropRecord {
  int cmbVShiftItemIndex = 0;
  bool LastChangedIsHeight = false;
  bool SizeInPixels = false;
  bool MakingProportional = false;
  // It must not be deleted or handed to SetGraphic, which would make the preview a second owner.
  TGraphic* OriginalImage = nullptr;  // the item's own picture, not owned
  int ImageWidth = 0, ImageHeight = 0;
  UnicodeString ImageFileName;
  bool ImageFileNameChanged = false;
  TRVStyleLength BorderWidth = 0;
};

// Overrides neither ShowsDefault nor FillDefaults, so the "Default" box is hidden on its sheets
// and nothing goes to the insert actions. Its edits use the base class's rvutModifyItem undo
// group.
class TRVPicturePages : public TRVItemPropPages {
 public:
  explicit TRVPicturePages(TfrmRVItemProp& AForm);
  // This kind is registered under 100 and asked before the other built-in ones, so accepting too
  // much here would keep them from ever being reached.
  bool Accepts(TCustomViroZereEdit* rve, TCustomRVItemInfo* Item) const override;
  void SetItem(TCustomViroZereEdit* rve, TCustomRVItemInfo* Item) override;
  void GetItem(TCustomViroZereEdit* rve) override;
  void Localize() override;
  int GetHelpContext() const override { return 90800; }

  // Handlers.
  void btnChangeImageClick();
  void btnSaveImageClick();
  void cmbAlignToChange();
  void cmbVShiftTypeClick();
  void cmbImgSizeUnitsClick();
  void seWidthChange();
  void seHeightChange();
  void seWidthPrcChange();
  void seHeightPrcChange();
  void btnImgSizeResetClick();
  void MakeProportional();
  void UpdateDefaultSizeLabel();

  TRVImagePropRecord ImgProps;

  // Sheets have to come from AddSheet to be hidden and shown together with this kind; the first
  // one added opens the dialog.
  TDlgTabSheet *tsImage, *tsImgLayout, *tsImgAppearance, *tsImgMisc;
  TDlgLabel* lblPreview;
  TRVImagePreview* img;
  TDlgButton *btnChangeImage, *btnSaveImage;
  TDlgGroupBox* gbTransp;
  TDlgCheckBox* cbTransp;
  TDlgLabel* lblTrColor;
  TRVColorCombo* cmbColor;
  TDlgGroupBox *gbVAlign, *gbSize;
  TDlgLabel *lblAlignTo, *lblVShift, *lblWidth, *lblHeight, *lblWidthPrc, *lblHeightPrc, *lblDefSize;
  TDlgComboBox *cmbAlignTo, *cmbVShiftType, *cmbImgSizeUnits;
  TRVSpinEdit *seVShift, *seWidth, *seHeight, *seWidthPrc, *seHeightPrc;
  TDlgCheckBox* cbImgScaleProportionally;
  TDlgButton* btnImgSizeReset;
  TDlgGroupBox *gbImgInsideBorder, *gbImgBorder, *gbImgOutsideBorder;
  TDlgLabel *lblImgColor, *lblImgSpacing, *lblImgSpacingMU, *lblImgBorderColor, *lblImgBorderWidth;
  TDlgLabel *lblImgOuterHSpacing, *lblImgOuterVSpacing, *lblImgOuterHSpacingMU, *lblImgOuterVSpacingMU;
  TRVColorCombo *cmbImgFillColor, *cmbImgBorderColor;
  TRVSpinEdit *seImgSpacing, *seImgOuterHSpacing, *seImgOuterVSpacing;
  TDlgComboBox* cmbImgBorderWidth;
  TDlgGroupBox *gbWeb, *gbImgMisc;
  TDlgLabel *lblAlt, *lblImgHint;
  TDlgEdit *txtAlt, *txtImgHint;

 private:
  void UpdateImageSize();
  void UpdatePercentFromSize(TRVSpinEdit* Size, TRVSpinEdit* Percent, int S);
  void UpdateSizeFromPercent(TRVSpinEdit* Size, TRVSpinEdit* Percent, int S);
  void SetSizeRangesInDisplayUnits();
  TRVUnits DisplayUnits() const;
  // Pixels must stay the first entry of cmbImgSizeUnits. With nothing selected the index is -1 and
  // the answer is false.
  bool UnitsIsPixels() const { return cmbImgSizeUnits->GetItemIndex() == 0; }
  bool IsBitmap(const TGraphic* G) const;
};

// ---- box (sidenote and text box) --------------------------------------------------------------------

struct TRVBoxPropRecord {
  // Absolute values and percentages have separate fields, so both can be held at once without one
  // overwriting the other.
  long double Height = 0, Width = 0, HOffs = 0, VOffs = 0;
  long double HeightPct = 0, WidthPct = 0, HOffsPct = 0, VOffsPct = 0;
  // Starts out null, like Background. The owning pointers also make the record movable but not
  // copyable.
  std::unique_ptr<TRVBorder> Border;
  std::unique_ptr<TRVBackgroundRect> Background;
};

// Registered under 400, so it is asked after the picture and line kinds. Like the picture pages,
// it offers no defaults.
class TRVBoxPages : public TRVItemPropPages {
 public:
  explicit TRVBoxPages(TfrmRVItemProp& AForm);
  // Declared here and defined elsewhere because BoxProps owns a border and a background whose
  // classes are incomplete in this header.
  ~TRVBoxPages() override;
  bool Accepts(TCustomViroZereEdit* rve, TCustomRVItemInfo* Item) const override;
  void SetItem(TCustomViroZereEdit* rve, TCustomRVItemInfo* Item) override;
  void GetItem(TCustomViroZereEdit* rve) override;
  void Localize() override;

  void lstBoxPositionClick();
  void cmbBoxHPositionClick();
  void cmbBoxVPositionClick();
  void cbBoxPosMirrorClick();
  void cbBoxWidthMirrorClick();
  void cmbBoxHeightClick();
  void cmbBoxWidthClick();
  void btnBoxBorderClick();

  // Border and Background must be set before they are passed to BorderDialogProc, which takes
  // references and so cannot be given a null object.
  TRVBoxPropRecord BoxProps;
  // Replaces the border and background dialog (until it exists in this library): answers
  // whether the user confirmed; it may change Border and Background.
  static std::function<bool(TfrmRVItemProp& Form, TRVBorder& Border, TRVBackgroundRect& Background)> BorderDialogProc;

  TDlgTabSheet *tsBoxPosition, *tsBoxSize, *tsBoxContent;
  TDlgListBox* lstBoxPosition;
  TDlgGroupBox *gbBoxHPos, *gbBoxVPos, *gbBoxHeight, *gbBoxWidth;
  TDlgComboBox *cmbBoxHPosition, *cmbBoxHAlign, *cmbBoxVPosition, *cmbBoxVAlign, *cmbBoxHeight, *cmbBoxWidth;
  TRVSpinEdit *seBoxHOffs, *seBoxVOffs, *seBoxHeight, *seBoxWidth;
  TDlgLabel *lblBoxHMU, *lblBoxHTxt, *lblBoxVMU, *lblBoxVTxt;
  TDlgLabel *lblBoxHeight, *lblBoxAutoHeight, *lblBoxHeightTxt, *lblBoxWidth, *lblBoxWidthTxt;
  TDlgRadioButton *rbBoxHPage, *rbBoxHLeftMargin, *rbBoxHMainTextArea, *rbBoxHRightMargin, *rbBoxHCharacter;
  TDlgRadioButton *rbBoxVPage, *rbBoxVTopMargin, *rbBoxVMainTextArea, *rbBoxVBottomMargin, *rbBoxVLine, *rbBoxVPara;
  TDlgRadioButton *rbBoxHeightPage, *rbBoxHeightMainTextArea, *rbBoxHeightTopMargin, *rbBoxHeightBottomMargin;
  TDlgRadioButton *rbBoxWidthPage, *rbBoxWidthMainTextArea, *rbBoxWidthLeftMargin, *rbBoxWidthRightMargin;
  TDlgCheckBox *cbBoxPosMirror, *cbBoxWidthMirror, *cbRelativeToCell;
  TRVOfficeRadioGroup *rgBoxZPos, *rgBoxVAlign;
  TDlgButton* btnBoxBorder;

 private:
  TRVUnits DisplayUnits() const;
};
