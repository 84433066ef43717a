// The style import dialog: the templates found in a file, each with a check box and a description;
// buttons that check or uncheck all of them, only those new to the document or only those it
// already has, or invert the checks; and whether templates the document already has are
// overridden or added under new names.
#pragma once

#include <memory>
#include <vector>

#include "engine/styles/StyleTemplate.h"
#include "ui/actions/RVStyleFiles.h"
#include "ui/actions/dialogs/RVDlgBase.h"

class TDlgWinControlHost;
class TPopupMenu;
class TRVStyle;
class TViroZere;

class TfrmRVStyleImport : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVStyleImport, TfrmRVBase)
 public:
  TfrmRVStyleImport(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  ~TfrmRVStyleImport() override;
  void Localize() override;

  // Lists a copy of ImportSheet's templates (all checked, sorted by name), marking those whose
  // name ExistingTemplates lacks as new; the description takes DescriptionSheet's styles.
  void Init(TRVStyle* ImportSheet, TRVStyleTemplateCollection* ExistingTemplates, TRVStyle* DescriptionSheet);
  // Describes the chosen entry.
  void ShowDescription();

  // Which entries the menu items set: all, the new ones, the existing ones.
  enum TSelectWhich { swAll, swNew, swOld };
  void SetChecks(TSelectWhich Which, bool Checked);
  void InvertChecks();
  bool IsNew(int Index) const { return NewStyles[static_cast<std::size_t>(Index)] != 0; }
  // The checked templates (the dialog's copies) in the list's order.
  std::vector<TRVStyleTemplate*> GetChosen() const;
  TRVStyleImportMode GetMode() const;

  TDlgGroupBox* gb;
  TDlgLabel *lblLst, *lblDescr;
  TDlgListBox* lst;
  TDlgWinControlHost* rvHost;
  TDlgButton *btnSelect, *btnUnselect, *btnInvert, *btnOk, *btnCancel;
  TDlgGroupBox* rg;
  TDlgRadioButton *rbOverride, *rbRename;
  std::unique_ptr<TPopupMenu> pm;

  TCustomImageList* Images = nullptr;
  TCustomImageList* Images2 = nullptr;
  int FontImageIndex = -1, HyperlinkImageIndex = -1, ParaImageIndex = -1, ParaBorderImageIndex = -1;
  int ImageIndices[3] = {1, 3, 2};

 private:
  void PopupUnder(TDlgButton* Button, bool Checked);
  std::unique_ptr<TRVStyle> rvs;
  TViroZere* rv;  // owned by rvHost
  std::vector<int> NewStyles;
  bool CheckValue = true;
};
