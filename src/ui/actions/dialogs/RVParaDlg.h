// The paragraph dialog: alignment (with the last line of justified text), spacing before and
// after, line spacing, indents with an indented or hanging first line; a page of tab stops
// (position, alignment, leader; set, delete, delete all, and the stops to delete from every
// paragraph); a page with the outline level and the pagination flags. Every value may be shown
// mixed; callers fill the controls and read back only what is determined (RVAParaDlgActions.h).
#pragma once

#include <memory>

#include "engine/foundation/RVClasses.h"
#include "engine/styles/ParaInfo.h"
#include "ui/actions/dialogs/RVDlgBase.h"

class TDlgPageControl;
class TDlgTabSheet;
class TDlgOwnerDrawListBox;
class TDlgWinControlHost;
class TRVStyle;
class TViroZere;

class TfrmRVPara : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVPara, TfrmRVBase)
 public:
  TfrmRVPara(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  ~TfrmRVPara() override;
  void Localize() override;

  // The style sheet whose units the tab positions are kept in (the caller sets its Units). Its
  // paragraph style 1 is the sample's middle paragraph, which shows the values at half scale.
  TRVStyle* GetSampleStyle() const { return rvs.get(); }
  // Shows the values in the sample (only while the dialog is shown).
  void UpdateSample();

  // The first checked alignment button; false (and rvaLeft) when none is checked.
  bool GetAlignment(TRVAlignment& Alignment) const;
  void SetAlignment(TRVAlignment Alignment);
  // Determined exactly when the last-line list has a choice.
  bool GetLastLineAlignment(TRVLastLineAlignment& Alignment) const;
  void SetLastLineAlignment(TRVLastLineAlignment Alignment, bool Defined);
  void HideTabsPage();

  // The tab stops shown (positions in the sample sheet's units); the write copies.
  TRVTabInfos* GetTabs() const { return FTabs.get(); }
  void SetTabs(const TRVTabInfos* Value);
  const TRVIntegerList& GetTabsToDelete() const { return FTabsToDelete; }
  bool GetDeleteAllTabs() const { return FDeleteAllTabs; }
  bool TabsModified = false;
  bool SimpleTabManagement = false;

  // The tab page's buttons, as the user clicks them.
  void btnSetClick();
  void btnDeleteClick();
  void btnDeleteAllClick();
  void lstTabsClick();
  void cmbLineSpacingClick();

  TDlgPageControl* pc;
  TDlgTabSheet *ts1, *ts2, *ts3;
  TDlgGroupBox *gbAlign, *gbSpacing, *gbIndents, *gbSample;
  // The sample: three paragraphs on the sample sheet, the middle one in the dialog's values. The
  // caller sets its margins (half the editor's).
  TViroZere* rv;
  TDlgWinControlHost* rvHost;
  TDlgRadioButton *rbLeft, *rbRight, *rbCenter, *rbJustify, *rbDistribute;
  TDlgLabel *lblLastLine, *lblBefore, *lblAfter, *lblLineSpacing, *lblBy, *lblLeft, *lblRight, *lblFirstLine;
  TDlgComboBox *cmbLastLineAlign, *cmbLineSpacing, *cmbOutline;
  TRVSpinEdit *seSpaceBefore, *seSpaceAfter, *seLineSpacingValue, *seLeftIndent, *seRightIndent, *seFirstLineIndent;
  TDlgRadioButton *rbPositive, *rbNegative;
  TDlgOwnerDrawListBox* lstTabs;
  TDlgLabel *lblTabPos, *lblTabPosMU, *lblDelTabs, *lblDelTabList, *lblOutlineLevel;
  TRVSpinEdit* seTabPos;
  TDlgGroupBox *rgTabAlign, *rgLeader, *gbPagination;
  TDlgRadioButton* rbTabAlign[3];
  TDlgRadioButton* rbLeader[6];
  TDlgButton *btnSet, *btnDelete, *btnDeleteAll;
  TDlgCheckBox *cbKeepLinesTogether, *cbKeepWithNext, *cbWidowOrphan;
  TDlgButton *btnOk, *btnCancel;
  int HelpContext = 91700;

  // The leader of item i of the leader group (item 0: none).
  static UnicodeString LeaderText(int Index);

 protected:
  void DoShow() override;

 private:
  void rbAlignClick();
  void seFirstLineIndentChange();
  void seLeftIndentChange();
  void rbFLClick();
  void seTabPosChange();
  void FillTabList(int Index);
  void UpdateTabsToDeleteLabel();
  int GetRadioIndex(TDlgRadioButton* const* Buttons, int Count) const;
  TRVStyleLength TabPosInSheetUnits() const;
  UnicodeString TabPosText(TRVStyleLength Pos) const;

  std::unique_ptr<TRVStyle> rvs;
  std::unique_ptr<TRVTabInfos> FTabs;
  TRVIntegerList FTabsToDelete;
  bool FDeleteAllTabs = false;
  bool FHanging = false;
  bool IgnoreChanges = false;
  bool DoNotResetLeader = false;
  bool FShown = false;
  TRVLastLineAlignment FLastLineAlignment = rvllaDefault;
  bool FLastLineAlignmentDefined = false;
};
