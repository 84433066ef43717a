// The page setup dialog of the page-layout editor: margins, header and footer distances, paper
// size and source, orientation, mirror margins and the special headers and footers. Init fills
// it from an editor, Apply writes what it shows back as one undo group of the main editor.
#pragma once

#include <cstdint>
#include <vector>

#include "pagelayout/SRVPageProperty.h"
#include "platform/base/Types.h"
#include "platform/ui/Menus.h"
#include "platform/ui/OfficeRadio.h"
#include "ui/actions/dialogs/RVDlgBase.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/SRVALocalize.h"

class TSViroZereEdit;

using TSRVPageFormats = TSet<TSRVPageFormat, SRVPageFormatCount>;

// A dialog of the dialog base (RVDlgBase.h), in the control panel's language and display units.
class TfrmSRVPageSetup : public TfrmRVBase {
 public:
  explicit TfrmSRVPageSetup(TComponent* AOwner, TRVAControlPanel* AControlPanel = nullptr);
  ~TfrmSRVPageSetup() override;

  void Localize() override;
  void Init(TSViroZereEdit* Edit, const TSRVPageFormats& PageFormats);
  void Apply(TSViroZereEdit* Edit);
  void BitBtn1Click();
  // "A4", "Government Letter", "Index Card3 5", "4 A0", ...
  static UnicodeString PageFormatToCaption(TSRVPageFormat Format);
  // The format attached to entry Index of cmbSize.
  TSRVPageFormat SizeFormat(int Index) const;

  TDlgGroupBox* gbMargins;
  TDlgLabel *lblTop, *lblBottom, *lblLeft, *lblRight;
  TRVSpinEdit *seTop, *seBottom, *seLeft, *seRight;
  TDlgCheckBox* cbMirrorMargins;
  TRVOfficeRadioGroup* rgOrientation;
  TDlgGroupBox* gbPaper;
  TDlgLabel *lblSize, *lblSource;
  TDlgComboBox *cmbSize, *cmbSource;
  TDlgButton* BitBtn1;
  TDlgGroupBox* gbHeaderFooter;
  TDlgLabel *lblFromEdge, *lblHeader, *lblFooter, *lblSpecialHF;
  TRVSpinEdit *seHeaderY, *seFooterY;
  TDlgCheckBox *cbTitlePage, *cbFacingPages;
  TDlgButton *btnOk, *btnCancel;
  TPopupMenu* PopupMenu1;

  TSRVPageFormats FPageFormats;

 private:
  void PopupMenu1Popup();
  void AddSizeFromMenu(TSRVPageFormat Format);
};
