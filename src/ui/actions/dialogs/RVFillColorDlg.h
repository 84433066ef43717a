// The fill colour dialog: a background colour and opacity for a chosen target (text, paragraph,
// cell or table) and, for paragraphs, the padding (TrvActionFillColor fills and reads it).
#pragma once

#include <array>

#include "engine/styles/RVBorder.h"
#include "ui/actions/dialogs/RVDlgBase.h"
#include "ui/actions/dialogs/RVFillColorBlock.h"

class TRVStyle;

class TfrmRVFillColor : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVFillColor, TfrmRVBase)
 public:
  TfrmRVFillColor(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  ~TfrmRVFillColor() override;
  void Localize() override;

  // Per target (text, paragraph, cell, table), thousandths of a percent; negative: mixed.
  std::array<int, 4> DefOpacities{-1, -1, -1, -1};
  // The chosen target; -1 when none.
  int GetTarget() const;
  void SetPadding(const TRVRect& Padding, const TRVBooleanRect& UsePadding, TRVStyle* Sheet);
  void GetPadding(TRVRect& Padding, TRVBooleanRect& UsePadding) const;
  // The opacity field and the padding button follow the chosen target.
  void UpdateOpacityUI();
  // OK: without a colour chosen the panel's message box asks for one and the dialog stays.
  void btnOkClick();
  void btnPaddingClick();

  TDlgGroupBox* gb;
  // The colour, its name, More Colors and the opacity.
  TRVFillColorBlock Fill;
  TDlgLabel* lbl;
  TDlgButton* btnPadding;
  TDlgComboBox* cmb;
  TDlgButton *btnOk, *btnCancel;
  int HelpContext = 90100;

 protected:
  void DoShow() override;

 private:
  void cmbClick();
  TRVStyleLength FPadding[4] = {0, 0, 0, 0};  // left, top, right, bottom
  bool FUsePadding[4] = {false, false, false, false};
  TRVStyle* FSheet = nullptr;
};
