// The hyperlink dialogs: TfrmRVHyp asks for the text and the target of a link (the document's
// bookmarks are ready targets) and, without style templates, leads to TfrmRVHypProp, the colours
// and underline mode of links, normal and under the mouse; its base, TfrmRVHypHoverProp, holds
// only the look under the mouse (the link part of a style template).
#pragma once

#include "engine/styles/FontInfo.h"
#include "ui/actions/dialogs/RVColorCombo.h"
#include "ui/actions/dialogs/RVDlgBase.h"

class TCustomViroZereEdit;
class TRVStyleTemplate;

class TfrmRVHyp : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVHyp, TfrmRVBase)
 public:
  TfrmRVHyp(TComponent* AOwner, TRVAControlPanel* Panel, bool UseVCLThemeColors = false);
  void Localize() override;
  // Lists the bookmarks of the editor's document (also those in table cells) as "#name".
  void Init(TCustomViroZereEdit* Editor) { Init(Editor, nullptr); }
  // With style templates in the editor, the style box lists its text templates (Template chosen)
  // in place of the colours button; without them the style box is hidden.
  void Init(TCustomViroZereEdit* Editor, TRVStyleTemplate* Template);
  // The template chosen in the style box; null when none is (or without style templates).
  TRVStyleTemplate* ChosenStyleTemplate() const;
  // The OK button: for a new link enabled only with a text and a non-blank target ("Insert");
  // for a selection "OK", enabled with a non-blank target; with a blank one "Remove" (enabled)
  // when the selection is a link, else disabled.
  void UpdateOk();
  // Whether the selection the dialog edits is a link already (its target can be removed).
  bool SelectionIsLink = false;
  // Opens the attributes dialog on the appearance fields; true when confirmed.
  bool CustomizeLinks();

  // The look of links exchanged with the command and the attributes dialog.
  TColor TextColor = clBlue, HoverColor = clBlue, BackColor = clNone, UnderlineColor = clNone;
  TColor HoverBackColor = clNone, HoverUnderlineColor = clNone;
  bool Underline = true;
  TRVHoverEffects Effects;

  TDlgGroupBox* gb;
  TDlgLabel* lblText;
  TDlgEdit* txtText;
  TDlgLabel* lblTarget;
  TDlgComboBox* cmbTarget;
  TDlgLabel* lblStyle;
  TDlgComboBox* cmbStyle;
  TDlgButton* btnHypProp;
  TDlgButton* btnOk;
  TDlgButton* btnCancel;
  int HelpContext = 90400;

 private:
  TCustomViroZereEdit* FEdit = nullptr;
};

// The colours of links under the mouse and whether they are underlined there: what a style
// template's link part holds. The three colours start mixed (indeterminate) and the underline box
// grayed; "As normal" leaves the colours mixed (the normal ones apply) while it is checked.
class TfrmRVHypHoverProp : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVHypHoverProp, TfrmRVBase)
 public:
  TfrmRVHypHoverProp(TComponent* AOwner, TRVAControlPanel* Panel, bool UseVCLThemeColors = false);
  void Localize() override;
  // "As normal" checked or cleared.
  virtual void AsNormalClick();

  TDlgGroupBox* gbHover;
  TDlgLabel *lblHoverText, *lblHoverTextBack, *lblHoverUnderlineColor;
  TRVColorCombo *cmbHoverText, *cmbHoverTextBack, *cmbHoverUnderlineColor;
  TDlgCheckBox* cbAsNormal;
  TDlgGroupBox* gbEffects;
  // Three states: grayed leaves the underline under the mouse as it is.
  TDlgCheckBox* cbHoverUnderline;
  TDlgButton* btnOk;
  TDlgButton* btnCancel;

 protected:
  // Builds the controls and leaves the shared setup (FormCreate) to the derived dialog, which adds
  // its own controls first.
  struct TDerived {};
  TfrmRVHypHoverProp(TDerived, TComponent* AOwner, TRVAControlPanel* Panel, bool UseVCLThemeColors);
};

// The colours of links, normal and active, and when they are underlined.
class TfrmRVHypProp : public TfrmRVHypHoverProp {
  TAVRELO_PERSISTENT(TfrmRVHypProp, TfrmRVHypHoverProp)
 public:
  TfrmRVHypProp(TComponent* AOwner, TRVAControlPanel* Panel, bool UseVCLThemeColors = false);
  void Localize() override;
  // "As normal": the active colours follow the normal ones.
  void AsNormalClick() override;

  TDlgGroupBox* gbNormal;
  TDlgLabel *lblText, *lblTextBack, *lblUnderlineColor;
  TRVColorCombo *cmbText, *cmbTextBack, *cmbUnderlineColor;
  TDlgLabel* lblUnderline;
  // always, never, active
  TDlgComboBox* cmbUnderline;
  int HelpContext = 90450;
};
