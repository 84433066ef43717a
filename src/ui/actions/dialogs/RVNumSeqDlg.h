// The dialogs of numbered sequences: the counter name and numbering type (TfrmRVCustomNumSeq),
// with the numbering's restart for the insert-number command (TfrmRVNumSeq), and with the caption
// text, label and position for the insert-caption command (TfrmRVItemCaption).
#pragma once

#include <vector>

#include "ui/actions/RVAFuncs.h"
#include "ui/actions/dialogs/RVDlgBase.h"

class TRVStyle;

class TfrmRVCustomNumSeq : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVCustomNumSeq, TfrmRVBase)
 public:
  TfrmRVCustomNumSeq(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  // The names offered (with their numbering types), the name and type shown.
  void Init(const std::vector<TRVSeqNameInfo>& SeqPropList, const UnicodeString& SeqName, int SeqType);
  // The trimmed name and the chosen type.
  void GetSeqProperties(UnicodeString& SeqName, int& SeqType) const;
  void Localize() override;

  TDlgGroupBox* gbSeq;
  TDlgLabel *lblSeqName, *lblSeqType;
  TDlgComboBox *cmbSeqName, *cmbSeqType;
  TDlgButton *btnOk, *btnCancel;

 protected:
  // Builds the dialog's own controls (after the shared ones) and finishes it.
  void Finish();

 private:
  void SeqNameChange();
};

class TfrmRVNumSeq : public TfrmRVCustomNumSeq {
  TAVRELO_PERSISTENT(TfrmRVNumSeq, TfrmRVCustomNumSeq)
 public:
  TfrmRVNumSeq(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  void Init(TRVStyle* RVStyle, const std::vector<TRVSeqNameInfo>& SeqPropList, const UnicodeString& SeqName,
            int SeqType);
  // StartFrom is left as given when the start edit is empty.
  void GetSeqProperties(UnicodeString& SeqName, int& SeqType, int& StartFrom, bool& Reset) const;
  void Localize() override;

  TDlgGroupBox* gbNumbering;
  TDlgRadioButton *rbContinue, *rbReset;
  TRVSpinEdit* seStartFrom;
  TRVStyle* FRVStyle = nullptr;
};

class TfrmRVItemCaption : public TfrmRVCustomNumSeq {
  TAVRELO_PERSISTENT(TfrmRVItemCaption, TfrmRVCustomNumSeq)
 public:
  TfrmRVItemCaption(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  void Localize() override;

  TDlgLabel* lblCaption;
  TDlgEdit* txtCaption;
  TDlgCheckBox* cbExcludeLabel;
  TDlgGroupBox* rgPosition;
  TDlgRadioButton *rbAbove, *rbBelow;
};
