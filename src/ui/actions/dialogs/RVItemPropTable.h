// The table pages of the object properties dialog: the table (width, cell padding and spacing,
// printing, fill colour, background picture, borders), the selected rows (vertical alignment,
// keep-together, default colours of heading, last and banded rows), the columns (default colours
// of first, last and banded columns) and the selected cells (preferred width, minimum height,
// vertical alignment, rotation, fill colour, background picture and borders). The rows, columns
// and cells pages exist only for a cell selection (the edited cell counts as one). Values on which
// the chosen cells or rows disagree are shown mixed and left alone on write-back.
#pragma once

#include <array>
#include <memory>
#include <utility>

#include "engine/layout/RVBack.h"
#include "engine/tables/RVTable.h"
#include "ui/actions/dialogs/RVItemPropPages.h"

class TGraphic;
class TRVColorCombo;
class TrvActionInsertTable;

// What the table and the chosen cells each have: a preferred width, a border (for the cells: the
// table's default cell border), the sides on which borders are drawn and a background picture.
struct TRVTablePartRecord {
  TRVTablePartRecord();
  ~TRVTablePartRecord();
  // In the panel's display units.
  long double Width = 0;
  int WidthPrc = 100;
  TRVTableBorderStyle BorderStyle = rvtbColor;
  TColor BorderColorD = clNone, BorderColorL = clNone;
  TRVStyleLength BorderWidth = 0;
  bool VBLeft = true, VBRight = true, VBTop = true, VBBottom = true;
  // The side is the same in every chosen cell (and is written back); always so for the table.
  bool DefVBLeft = true, DefVBRight = true, DefVBTop = true, DefVBBottom = true;
  std::unique_ptr<TGraphic> BackgroundImage;
  TRVItemBackgroundStyle BackgroundStyle = rvbsColor;
  bool BackgroundChanged = false;
  UnicodeString ImageFileName;
};

// The working values that have no control of their own or that sub-dialogs edit.
struct TRVTablePropRecord {
  TRVTablePartRecord Table, Cell;
  // In the style sheet's units; negative spacings make neighbouring borders overlap.
  TRVStyleLength CellHSpacing = 0, CellVSpacing = 0, BorderHSpacing = 0, BorderVSpacing = 0;
  // The chosen cells follow the table's default cell border colour (their own is clNone).
  bool FDefCellColorD = true, FDefCellColorL = true;
};

class TRVTablePages : public TRVItemPropPages {
 public:
  // Entries of the width type combos.
  enum { wtAuto, wtPercent, wtLength };
  explicit TRVTablePages(TfrmRVItemProp& AForm);
  ~TRVTablePages() override;
  bool Accepts(TCustomViroZereEdit* rve, TCustomRVItemInfo* Item) const override;
  void SetItem(TCustomViroZereEdit* rve, TCustomRVItemInfo* Item) override;
  void GetItem(TCustomViroZereEdit* rve) override;
  TRVUndoType GetUndoType() const override { return rvutTable; }
  void FillDefaults() override;
  bool ShowsDefault(const TDlgTabSheet* Page) const override;
  void Localize() override;
  int GetHelpContext() const override { return 91000; }

  // Fills the pages from the table; TableOnly hides the rows, columns and cells pages.
  void SetTable(TRVTableItemInfo* table, bool TableOnly);
  // Writes the pages into the table (an item of rve's document) inside one item-modify bracket;
  // the caller opens the undo group.
  void GetTable(TCustomViroZereEdit* rve, TRVTableItemInfo* table);
  // Copies the table-level settings into an insert-table action (another component raises
  // EInvalidCast); lengths go into the panel's program units.
  void FillTableAction(TComponent* AAction);
  // "auto" 0, "percent" -min(percent, 100), a length in Units; anything else (an empty edit)
  // Current.
  TRVHTMLLength GetTableBestWidth(TRVStyleUnits Units, TRVHTMLLength Current) const;
  void NormalizeTableSpacing();
  void UpdateCellBorderControls();
  void UpdateTableBorderControls();
  // Whether the rows, columns and cells pages are in use (a cell selection).
  bool CellPagesShown() const { return FCellPages; }

  // Handlers, for the table's part or the cells' (Type, Edit and AutoLabel: the part's width
  // controls).
  // The width type chosen: the edit shows the part's width in percent or as a length, or a mixed
  // length (no type: the chosen cells disagree); it is hidden for "auto".
  void WidthTypeClick(TRVTablePartRecord& Part, TDlgComboBox* Type, TRVSpinEdit* Edit, TDlgLabel* AutoLabel);
  // The width typed goes into the part; typing into a mixed width makes it a length.
  void WidthChange(TRVTablePartRecord& Part, TDlgComboBox* Type, TRVSpinEdit* Edit, TDlgLabel* AutoLabel);
  void btnSpacingClick();
  // The border dialog, the visible-sides dialog and the background dialog on the part.
  void EditBorder(TRVTablePartRecord& Part, TRVAMessageID Title);
  void EditVisibleSides(TRVTablePartRecord& Part);
  void EditBackground(TRVTablePartRecord& Part, const TRVColorCombo* Color);
  void cmbCellBorderColorColorChange();
  void cmbCellBorderLightColorColorChange();

  TRVTablePropRecord TableProps;

  // Table.
  TDlgTabSheet* tsTable;
  TDlgGroupBox *gbTableSize, *gbTablePrint, *gbTableBackAndBorder;
  TDlgLabel *lblTableWidth, *lblTableDefWidth, *lblCellHPadding, *lblCellVPadding, *lblCellHPaddingMU,
      *lblCellVPaddingMU, *lblHeadingRows, *lblTableColor;
  TRVSpinEdit *seTableWidth, *seCellHPadding, *seCellVPadding, *seHRC;
  TDlgComboBox* cmbTWType;
  TDlgButton *btnSpacing, *btnTableBack, *btnTableBorder, *btnCellBorder, *btnTableVisibleBorders;
  TDlgCheckBox* cbNoSplit;
  TRVColorCombo* cmbTableColor;
  // Rows.
  TDlgTabSheet* tsRows;
  TRVOfficeRadioGroup* rgRowVAlign;
  TDlgGroupBox *gbRowPrint, *gbRowColors;
  TDlgCheckBox* cbRowKeepTogether;
  TDlgLabel *lblHeadingRowColor, *lblLastRowColor, *lblOddRowsColor, *lblEvenRowsColor, *lblRowBandSize;
  TRVColorCombo *cmbHeadingRowColor, *cmbLastRowColor, *cmbOddRowsColor, *cmbEvenRowsColor;
  TRVSpinEdit* seRowBandSize;
  // Columns.
  TDlgTabSheet* tsColumns;
  TDlgGroupBox* gbColColors;
  TDlgLabel *lblFirstColColor, *lblLastColColor, *lblOddColsColor, *lblEvenColsColor, *lblColBandSize;
  TRVColorCombo *cmbFirstColColor, *cmbLastColColor, *cmbOddColsColor, *cmbEvenColsColor;
  TRVSpinEdit* seColBandSize;
  // Cells.
  TDlgTabSheet* tsCells;
  TDlgGroupBox *gbCells, *gbCellBorder;
  TDlgLabel *lblCellWidth, *lblCellDefWidth, *lblCellHeight, *lblCellBestHeightMU, *lblCellColor, *lblCellBorder,
      *lblCellBorderColor, *lblCellBorderLightColor;
  TRVSpinEdit *seCellBestWidth, *seCellBestHeight;
  TDlgComboBox* cmbCellBWType;
  TRVOfficeRadioGroup *rgCellVAlign, *rgCellRotation;
  TRVColorCombo *cmbCellColor, *cmbCellBorderColor, *cmbCellBorderLightColor;
  TDlgButton *btnCellBack, *btnCellVisibleBorders;

 private:
  TRVUnits DisplayUnits() const;
  TRVUnits SmallUnits() const;
  // The 180-degree rotation entry is offered (not in the RTF interface).
  bool Has180() const;
  // The rotation of entry i, and the entry of a rotation (-1: none).
  TRVDocRotation RotationOfEntry(int i) const;
  int EntryOfRotation(TRVDocRotation r) const;
  // The chosen cells: selected, or edited.
  static bool IsChosen(TRVTableItemInfo* table, int r, int c, int EditRow, int EditCol);
  void FillCellPages(TRVTableItemInfo* table);
  void SetCombos(TDlgComboBox* c, std::initializer_list<UnicodeString> texts);
  // The combos of the rows' and columns' default colours with the table colour each edits.
  std::array<std::pair<TRVColorCombo*, TRVTableColorProperty>, 8> DefaultColorCombos() const;
  // The horizontal and vertical border spacings the kind of interface allows.
  std::pair<TRVStyleLength, TRVStyleLength> BorderSpacings() const;
  // The table opacity chosen; -1 for none (mixed, or not in this kind of interface).
  int ChosenTableOpacity() const;
  // Writes the colours into a table or an insert-table command (both take them by property).
  template <class Target>
  void WriteColors(Target& T) const;
  // Shows a stored preferred width (0 auto, negative percent, positive length) in the part and
  // its type combo.
  void SetBestWidth(TRVTablePartRecord& Part, TDlgComboBox* Type, TRVHTMLLength Width, long double DisplayWidth);
  // The preferred width the part's controls give, in Units; Current where the edit is empty or
  // the type mixed.
  TRVHTMLLength BestWidthOf(const TRVTablePartRecord& Part, const TDlgComboBox* Type, const TRVSpinEdit* Edit,
                            TRVStyleUnits Units, TRVHTMLLength Current) const;
  TRVTableItemInfo* FTable = nullptr;
  bool FCellPages = false;
};

// Registers the table pages with the object properties dialog (called by RegisterActions).
void RegisterItemPropTablePages();
