// The integer dialog, which the shared routine AskInteger shows.
#pragma once

#include "ui/actions/dialogs/RVDlgBase.h"

// The integer dialog: one whole number (1 to 100) under a caption and a label the caller gives.
class TfrmRVInteger : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVInteger, TfrmRVBase)
 public:
  TfrmRVInteger(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  void Localize() override;
  // The spin value rounded to the nearest integer.
  int GetValue() const;
  void SetValue(int v);
  TDlgGroupBox* GroupBox1;
  TDlgLabel* lbl;
  TRVSpinEdit* se;
  TDlgButton* btnOk;
  TDlgButton* btnCancel;
  int HelpContext = 90700;
};
