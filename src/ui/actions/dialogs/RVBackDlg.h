// The background dialog (the document's colour, background picture with its placement, and
// padding, over a preview of sample text) and the object position dialog (how an inline object
// sits on its line, from seven pictured choices).
#pragma once

#include <functional>
#include <memory>

#include "engine/foundation/RVVAlign.h"
#include "engine/layout/RVBack.h"
#include "platform/ui/OfficeRadio.h"
#include "ui/actions/dialogs/RVDlgBase.h"

class TBasicAction;
class TCustomViroZereEdit;
class TGraphic;
class TRVColorCombo;

// The preview of the background dialog: sample text over the chosen colour and picture, inside
// the chosen padding.
class TRVBackPreview : public TDlgCustomControl {
 public:
  explicit TRVBackPreview(TDlgForm* Form);
  ~TRVBackPreview() override;
  TColor Color = clWindow;
  TBackgroundStyle Style = bsNoBitmap;
  int LeftMargin = 5, TopMargin = 5, RightMargin = 5, BottomMargin = 5;
  UnicodeString SampleText;
  // The picture; null or empty: none.
  std::unique_ptr<TGraphic> Bitmap;
  bool BitmapEmpty() const;
  void Paint(TCanvas& Canvas) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  std::function<void(TObject*)> OnDblClick;

 private:
  unsigned FLastUp = 0;
};

class TfrmRVBack : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVBack, TfrmRVBase)
 public:
  TfrmRVBack(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);

  // Fills the dialog from the editor.
  void Init(TCustomViroZereEdit* rve, bool CanChangeMargins, TBasicAction* Action);
  // Applies what changed to the editor.
  void GetResult(TCustomViroZereEdit* Arv);

  void Localize() override;
  void btnOpenClick();
  void btnSaveClick();
  void btnClearClick();
  void rgClick();
  void btnMarginsClick();

  // Asks for the four paddings in pixels (the four-sides dialog plugs in here); true when the
  // user confirmed; each side set reports true in its flag. Null: the padding button is hidden.
  static std::function<bool(TfrmRVBack& Form, int Values[4], bool Set[4])> PaddingDialogProc;

  UnicodeString ImageFileName;
  bool ImageChanged = false;
  TBasicAction* FAction = nullptr;

  TDlgLabel* lblColor;
  TRVColorCombo* cmbColor;
  TRVOfficeRadioGroup* rg;
  TDlgGroupBox* gbBack;
  TRVBackPreview* rv;
  TDlgButton *btnOpen, *btnSave, *btnClear, *btnMargins, *btnOk, *btnCancel;

 private:
  void UpdateButtons();
};

class TfrmRVObjectAlign : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVObjectAlign, TfrmRVBase)
 public:
  TfrmRVObjectAlign(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  void Localize() override;
  // Selects the first entry standing for VAlign; otherwise the selection stays.
  void SetVAlign(TRVVAlign VAlign);
  // The alignment of the selected entry; rvvaBaseline when none.
  TRVVAlign GetVAlign() const;
  // The alignment entry i stands for.
  static TRVVAlign EntryVAlign(int i);

  TRVOfficeRadioGroup* rg;
  TDlgButton *btnOk, *btnCancel;
};
