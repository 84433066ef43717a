// The hyperlink dialogs: TfrmRVHyp asks for the text and the target of a link (the document's
// bookmarks are ready targets) and, without style templates, leads to TfrmRVHypProp, the colours
// and underline mode of links, normal and under the mouse.
#pragma once

#include "engine/styles/FontInfo.h"
#include "ui/actions/RVColorCombo.h"
#include "ui/actions/RVDlgBase.h"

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
  // for a selection always enabled, "OK", or "Remove" with a blank target.
  void UpdateOk();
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

// The colours of links, normal and active, and when they are underlined.
class TfrmRVHypProp : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVHypProp, TfrmRVBase)
 public:
  TfrmRVHypProp(TComponent* AOwner, TRVAControlPanel* Panel, bool UseVCLThemeColors = false);
  void Localize() override;
  // "As normal": the active colours follow the normal ones.
  void AsNormalClick();

  TDlgGroupBox* gbNormal;
  TDlgLabel *lblText, *lblTextBack, *lblUnderlineColor;
  TRVColorCombo *cmbText, *cmbTextBack, *cmbUnderlineColor;
  TDlgGroupBox* gbHover;
  TDlgLabel *lblHoverText, *lblHoverTextBack, *lblHoverUnderlineColor;
  TRVColorCombo *cmbHoverText, *cmbHoverTextBack, *cmbHoverUnderlineColor;
  TDlgCheckBox* cbAsNormal;
  TDlgGroupBox* gbEffects;
  TDlgLabel* lblUnderline;
  // always, never, active
  TDlgComboBox* cmbUnderline;
  TDlgButton* btnOk;
  TDlgButton* btnCancel;
  int HelpContext = 90450;
};
