// The page setup dialog of the page-layout editor: margins, header and footer distances, paper
// size and source, orientation, mirror margins and the special headers and footers. Init fills
// it from an editor, Apply writes what it shows back as one undo group of the main editor.
#pragma once

#include <cstdint>
#include <vector>

#include "pagelayout/SRVDialogBase.h"
#include "pagelayout/SRVPageProperty.h"
#include "platform/base/Types.h"
#include "platform/ui/Menus.h"

class TSViroZereEdit;
class TCustomImageList;

using TSRVPageFormats = TSet<TSRVPageFormat, SRVPageFormatCount>;

class TfrmSRVPageSetup : public TfrmRVBase {
 public:
  explicit TfrmSRVPageSetup(TComponent* AOwner, TRVAControlPanel* AControlPanel = nullptr);
  ~TfrmSRVPageSetup() override;

  void FormCreate() override;
  void Localize() override;
  bool GetMyClientSize(int& AWidth, int& AHeight) override;
  void Init(TSViroZereEdit* Edit, const TSRVPageFormats& PageFormats);
  void Apply(TSViroZereEdit* Edit);
  void FormResize();
  void BitBtn1Click();
  // "A4", "Government Letter", "Index Card3 5", "4 A0", ...
  static UnicodeString PageFormatToCaption(TSRVPageFormat Format);
  // The format attached to entry Index of cmbSize.
  TSRVPageFormat SizeFormat(int Index) const;

  TGroupBox* gbMargins;
  TLabel *lblTop, *lblBottom, *lblLeft, *lblRight;
  TRVSpinEdit *seTop, *seBottom, *seLeft, *seRight;
  TCheckBox* cbMirrorMargins;
  TRVOfficeRadioGroup* rgOrientation;
  TGroupBox* gbPaper;
  TLabel *lblSize, *lblSource;
  TComboBox *cmbSize, *cmbSource;
  TButton* BitBtn1;
  TGroupBox* gbHeaderFooter;
  TLabel *lblFromEdge, *lblHeader, *lblFooter, *lblSpecialHF;
  TRVSpinEdit *seHeaderY, *seFooterY;
  TCheckBox *cbTitlePage, *cbFacingPages;
  TButton *btnOk, *btnCancel;
  TCustomImageList* il = nullptr;
  TPopupMenu* PopupMenu1;

  TSRVPageFormats FPageFormats;

 private:
  void PopupMenu1Popup();
  void AddSizeFromMenu(TSRVPageFormat Format);
};
