// The simple bullets and numbering dialog of the HTML interface: a few bullet shapes (disc,
// circle, square) and numbering kinds (decimal, alphabetic, roman), the level and, for numbering,
// continuing or a start number. It makes a one-level list style for the chosen level and finds
// an equal list of the paragraph before or after the selection to continue.
#pragma once

#include <memory>

#include "platform/ui/DlgPages.h"
#include "platform/ui/OfficeRadio.h"
#include "ui/actions/dialogs/RVDlgBase.h"

class TCustomViroZereEdit;
class TRVListInfo;

class TfrmRVListGallery2 : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVListGallery2, TfrmRVBase)
 public:
  TfrmRVListGallery2(TComponent* AOwner, TRVAControlPanel* Panel, bool UseVCLThemeColors = false);
  void Localize() override;
  // Shows the list at the end of the editor's selection; IndentStep in the units of its sheet.
  void Init(TCustomViroZereEdit* rve, int IndentStep);
  // The choice: null for "None", else a new list style (the caller's); ListNo the list of the
  // paragraph before or after the selection when equal to it, else -1.
  std::unique_ptr<TRVListInfo> GetListStyle(int& ListNo, int& Level, int& StartFrom, bool& UseStartFrom) const;

  TDlgPageControl* pc;
  TDlgTabSheet *tsBullets, *tsNumbering;
  TRVOfficeRadioGroup *rg1, *rg2;
  TDlgGroupBox* gbNumbering;
  TDlgRadioButton *rbContinue, *rbStartFrom;
  TRVSpinEdit* seStartFrom;
  TDlgLabel* lblLevel;
  TRVSpinEdit* seLevel;
  TDlgButton *btnOk, *btnCancel;
  int HelpContext = 91200;

 private:
  TCustomViroZereEdit* frve = nullptr;
  int BeforeListNo = -1, AfterListNo = -1;
  int FIndentStep = 24;
};
