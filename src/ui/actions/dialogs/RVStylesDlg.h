// The styles dialog: the style-sheet manager of the word processor. It shows an editor's style
// templates as a tree by parent and lets the user add (their own or standard ones), delete,
// rename and re-parent them, choose what each applies to, the style of the following paragraph and
// whether it is offered in the quick list, edit its text, paragraph and border properties with the
// format dialogs (through the Edit and Reset links of its description), and export the templates
// to a style file or import templates from a style file, an RVF or an RTF document.
//
// The dialog works on its own copy of the templates; the action that opened it hands the edited
// collection (StyleTemplates) back to the editor on OK, so Cancel discards every change.
#pragma once

#include <memory>

#include "engine/styles/StyleTemplate.h"
#include "ui/actions/RVStyleFiles.h"
#include "ui/actions/dialogs/RVDlgBase.h"

class TCustomViroZereEdit;
class TDlgTreeView;
class TDlgWinControlHost;
class TPopupMenu;
class TRVStyle;
class TViroZere;

class TfrmRVStyles : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVStyles, TfrmRVBase)
 public:
  TfrmRVStyles(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  ~TfrmRVStyles() override;
  void Localize() override;

  // Copies Editor's templates (with their Ids), takes its sheet's units, makes current the
  // template of the caret's text style, else of its paragraph style, and builds the tree.
  // StandardStyleTemplates (may be null) are the first source of standard templates.
  void Init(TCustomViroZereEdit* Editor, TRVStyleTemplateCollection* StandardStyleTemplates);
  // The edited collection.
  TRVStyleTemplateCollection* StyleTemplates() const;
  TRVStyle* DescriptionStyle() const { return rvs.get(); }
  TViroZere* DescriptionViewer() const { return rv; }

  // Rebuilds the tree and selects Selected's node (the first template's when null).
  void BuildTree(TRVStyleTemplate* Selected);
  TRVStyleTemplate* GetCurrentStyleTemplate() const { return CurrentStyleTemplate; }
  // Makes the template current, as clicking its node does.
  void SelectStyleTemplate(TRVStyleTemplate* Template);

  // What the user does (the buttons, menu items and links call these).
  void AddCustomStyle();
  void AddStandardStyle();
  void DeleteCurrent();
  // The name typed is taken (on leaving the name box; also before any other command).
  void ApplyName();
  void EditFont();
  void EditHyperlink();
  void EditParagraph();
  void EditBorder();
  // The Edit and Reset links of the description, by their numbers (1 edit font, 2 reset font,
  // 3 edit paragraph, 4 reset paragraph, 5 edit border, 6 reset border, 7 edit hyperlink,
  // 8 reset hyperlink).
  void DescriptionLink(int Tag);
  void Export();
  void Import();
  // Adds templates read from a file as the import dialog would with the chosen ones; used by
  // Import after the import dialog's OK.
  void AddImported(const std::vector<TRVStyleTemplate*>& Chosen, TRVStyleImportMode Mode);

  TDlgTreeView* tv;
  TDlgGroupBox* gb;
  TDlgLabel *lblName, *lblStyleType, *lblParent, *lblNext, *lblDescr;
  TDlgEdit* txtStyleName;
  TDlgComboBox *cmbStyleType, *cmbParent, *cmbNext;
  TDlgCheckBox* cbQuickAccess;
  TDlgWinControlHost* rvHost;
  TDlgButton *btnAdd, *btnDelete, *btnImport, *btnExport, *btnOk, *btnCancel;
  std::unique_ptr<TPopupMenu> pmAdd;

  // Pictures of the description's headings (from the action); -1 shows none.
  TCustomImageList* Images = nullptr;
  int FontImageIndex = -1, HyperlinkImageIndex = -1, ParaImageIndex = -1, ParaBorderImageIndex = -1;
  int RootImageIndex = -1;
  bool UseCustomImages = false;
  int ImageIndices[3] = {1, 3, 2};

 private:
  void tvChange();
  void cmbStyleTypeChange();
  void cmbParentChange();
  void cmbNextChange();
  void cbQuickAccessClick();
  void UpdateStyleTemplateInfo();
  void FillParentCombo();
  void FillNextCombo();
  void AddNodes(int ParentNode, TRVStyleTemplate* Template);
  void rvJump(int id);

  std::unique_ptr<TRVStyle> rvs;
  TViroZere* rv;  // owned by rvHost
  std::unique_ptr<TRVStyle> rvsImport;
  std::unique_ptr<TViroZere> rvImport;
  TRVStyleTemplate* CurrentStyleTemplate = nullptr;
  // The template whose name the name box shows (a rename goes to it, not to the next current one).
  TRVStyleTemplate* FNameTemplate = nullptr;
  TRVStyleTemplateCollection* FStandardStyleTemplates = nullptr;
  UnicodeString FExportFileName, FImportFileName;
  bool FUpdating = false;
};
