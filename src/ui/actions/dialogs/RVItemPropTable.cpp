/*
 * Shows a table and its chosen cells on the pages for table, rows, columns and cells, and writes
 * the result back to the table or into the actions that insert new tables. SetTable has to run
 * before GetTable, as it remembers the table and its style and decides whether cells are edited
 * too. Values without a control on the pages, such as spacings, border settings and backgrounds,
 * wait in TableProps, where the sub-dialogs change them. Where chosen cells differ, a control
 * shows no definite value, and writing then leaves that property of each cell alone.
 * Form.FUpdatingCombos is raised while code fills the controls, so that WidthChange doesn't take
 * this for typing.
 */
#include "ui/actions/dialogs/RVItemPropTable.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTableCellData.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Pictures.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAInsertTable.h"
#include "ui/actions/dialogs/RVColorCombo.h"
#include "ui/actions/dialogs/RVFourSidesDlg.h"
#include "ui/actions/dialogs/RVTableDlgs.h"
#include "ui/texts/RVALocalize.h"

TRVTablePartRecord::TRVTablePartRecord() = default;
TRVTablePartRecord::~TRVTablePartRecord() = default;

namespace {

// A copy of a picture that is there (null for none or an empty one).
std::unique_ptr<TGraphic> CopyOf(const TGraphic* G) { return G && !G->GetEmpty() ? RVCopyGraphic(G) : nullptr; }

// Any index besides 1 and 2 gives the top, including -1 for no selection, so the callers test for
// -1 first.
TRVCellVAlign RowVAlignOfEntry(int i) { return i == 1 ? rvcMiddle : i == 2 ? rvcBottom : rvcTop; }
// The inverse for the three entries of the rows' list. An alignment that has no entry there is
// shown as the top.
int EntryOfRowVAlign(TRVCellVAlign v) { return v == rvcMiddle ? 1 : v == rvcBottom ? 2 : 0; }

// The bit mask of the print options as the table's property path takes it.
int PrintOptionsMask(const TRVTablePrintOptions& o) {
  // Bit i stands for the option whose ordinal is i, so options 0 and 2 together give 1 + 4 = 5.
  // The loop covers the first eight ordinals, and an option beyond them would be lost.
  int mask = 0;
  for (int i = 0; i < 8; ++i)
    if (o.Contains(static_cast<TRVTablePrintOption>(i))) mask |= 1 << i;
  return mask;
}

}  // namespace

TRVUnits TRVTablePages::DisplayUnits() const { return Form.GetControlPanel()->UnitsDisplay; }
TRVUnits TRVTablePages::SmallUnits() const { return GetSmallLengthUnits(Form.GetControlPanel()); }
// The RTF interface offers no half turn, so its rotation list has three entries instead of four.
// Localize and both conversions below ask here, which keeps the list and its indexes in agreement.
bool TRVTablePages::Has180() const { return Form.GetControlPanel()->UserInterface != rvauiRTF; }

// With four entries the index is the enum value itself, so the list must follow the order of
// TRVDocRotation. With three, index 2 means 270 degrees because the entry for 180 is left out.
// Callers rule out -1 beforehand.
TRVDocRotation TRVTablePages::RotationOfEntry(int i) const {
  if (Has180()) return static_cast<TRVDocRotation>(i);
  return i == 1 ? rvrot90 : i == 2 ? rvrot270 : rvrotNone;
}

// A half turn has no entry in the short list and gives -1. Nothing is selected then, and GetTable
// leaves the cell's rotation as it is.
int TRVTablePages::EntryOfRotation(TRVDocRotation r) const {
  if (Has180()) return static_cast<int>(r);
  switch (r) {
    case rvrotNone: return 0;
    case rvrot90: return 1;
    case rvrot270: return 2;
    default: return -1;
  }
}

// ---- construction ----------------------------------------------------------------------------------

TRVTablePages::TRVTablePages(TfrmRVItemProp& AForm) : TRVItemPropPages(AForm) {
  // The controls are made with blank texts here. Localize supplies the captions and also applies
  // what the kind of interface permits.
  TDlgForm* f = &Form;
  // The rows' or the columns' default colours (four, each with its label) and band size.
  auto colorGroup = [f](TDlgGroupBox*& g, std::array<std::pair<TDlgLabel**, TRVColorCombo**>, 4> rows,
                        TDlgLabel*& bandLabel, TRVSpinEdit*& band) {
    // The caller passes the addresses of its member pointers, and the new controls are stored
    // through them. This way the rows page and the columns page share one layout: four colours,
    // then the band size, which is 1 to 1000 and starts at 1.
    g = new TDlgGroupBox(f);
    int row = 0;
    for (auto [lbl, cmb] : rows) {
      *lbl = new TDlgLabel(f);
      *cmb = new TRVColorCombo(f);
      (*lbl)->SetFocusControl(*cmb);
      g->Place(*lbl, row, 0);
      g->Place(*cmb, row++, 1);
    }
    bandLabel = new TDlgLabel(f);
    band = new TRVSpinEdit(f);
    TfrmRVBase::UpdateSpinEditEx(band, 1, 1000, 0);
    band->SetValue(1);
    bandLabel->SetFocusControl(band);
    g->Place(bandLabel, row, 0);
    g->Place(band, row, 1);
  };
  auto widthTypes = [f] {
    auto* c = new TDlgComboBox(f);
    // Blank entries make the list long enough for an index to be set before Localize has given the
    // texts. Their order is automatic, percent, length, matching wtAuto, wtPercent and wtLength.
    for (int i = 0; i < 3; ++i) c->AddItem(u"");
    return c;
  };

  // Table.
  tsTable = AddSheet();
  gbTableSize = new TDlgGroupBox(f);
  lblTableWidth = new TDlgLabel(f);
  seTableWidth = new TRVSpinEdit(f);
  lblTableWidth->SetFocusControl(seTableWidth);
  lblTableDefWidth = new TDlgLabel(f);
  cmbTWType = widthTypes();
  lblCellHPadding = new TDlgLabel(f);
  seCellHPadding = new TRVSpinEdit(f);
  lblCellHPadding->SetFocusControl(seCellHPadding);
  lblCellHPaddingMU = new TDlgLabel(f);
  lblCellVPadding = new TDlgLabel(f);
  seCellVPadding = new TRVSpinEdit(f);
  lblCellVPadding->SetFocusControl(seCellVPadding);
  lblCellVPaddingMU = new TDlgLabel(f);
  btnSpacing = new TDlgButton(f);
  gbTableSize->Place(lblTableWidth, 0, 0);
  gbTableSize->Place(seTableWidth, 0, 1);
  // Shares its grid cell with the width edit on purpose: WidthTypeClick shows the label for the
  // automatic width and the edit otherwise, never both.
  gbTableSize->Place(lblTableDefWidth, 0, 1);
  gbTableSize->Place(cmbTWType, 0, 2);
  gbTableSize->Place(lblCellHPadding, 1, 0);
  gbTableSize->Place(seCellHPadding, 1, 1);
  gbTableSize->Place(lblCellHPaddingMU, 1, 2);
  gbTableSize->Place(lblCellVPadding, 2, 0);
  gbTableSize->Place(seCellVPadding, 2, 1);
  gbTableSize->Place(lblCellVPaddingMU, 2, 2);
  gbTableSize->Place(btnSpacing, 3, 0, 1, 3);
  tsTable->Place(gbTableSize, 0, 0);
  gbTablePrint = new TDlgGroupBox(f);
  cbNoSplit = new TDlgCheckBox(f);
  lblHeadingRows = new TDlgLabel(f);
  seHRC = new TRVSpinEdit(f);
  TfrmRVBase::UpdateSpinEditEx(seHRC, 0, 1000, 0);
  seHRC->SetValue(0);
  lblHeadingRows->SetFocusControl(seHRC);
  gbTablePrint->Place(cbNoSplit, 0, 0, 1, 2);
  gbTablePrint->Place(lblHeadingRows, 1, 0);
  gbTablePrint->Place(seHRC, 1, 1);
  tsTable->Place(gbTablePrint, 1, 0);
  gbTableBackAndBorder = new TDlgGroupBox(f);
  lblTableColor = new TDlgLabel(f);
  cmbTableColor = new TRVColorCombo(f);
  lblTableColor->SetFocusControl(cmbTableColor);
  btnTableBack = new TDlgButton(f);
  btnTableBorder = new TDlgButton(f);
  btnCellBorder = new TDlgButton(f);
  btnTableVisibleBorders = new TDlgButton(f);
  gbTableBackAndBorder->Place(lblTableColor, 0, 0);
  gbTableBackAndBorder->Place(cmbTableColor, 0, 1);
  gbTableBackAndBorder->Place(btnTableBack, 0, 2);
  gbTableBackAndBorder->Place(btnTableBorder, 1, 0);
  gbTableBackAndBorder->Place(btnCellBorder, 1, 1);
  gbTableBackAndBorder->Place(btnTableVisibleBorders, 1, 2);
  tsTable->Place(gbTableBackAndBorder, 2, 0);
  tsTable->SetRowStretch(3, 1);

  // Rows.
  tsRows = AddSheet();
  rgRowVAlign = new TRVOfficeRadioGroup(f);
  rgRowVAlign->SetColumns(3);
  // Three entries for rows and four for cells, since just cells have the additional "default"
  // alignment.
  for (int i = 0; i < 3; ++i) rgRowVAlign->Items().Add();
  rgRowVAlign->Items().Changed();
  rgRowVAlign->SetPreferredSize(300, 70);
  tsRows->Place(rgRowVAlign, 0, 0);
  gbRowPrint = new TDlgGroupBox(f);
  cbRowKeepTogether = new TDlgCheckBox(f);
  gbRowPrint->Place(cbRowKeepTogether, 0, 0);
  tsRows->Place(gbRowPrint, 1, 0);
  colorGroup(gbRowColors,
             {{{&lblHeadingRowColor, &cmbHeadingRowColor},
               {&lblLastRowColor, &cmbLastRowColor},
               {&lblOddRowsColor, &cmbOddRowsColor},
               {&lblEvenRowsColor, &cmbEvenRowsColor}}},
             lblRowBandSize, seRowBandSize);
  tsRows->Place(gbRowColors, 2, 0);
  tsRows->SetRowStretch(3, 1);

  // Columns.
  tsColumns = AddSheet();
  colorGroup(gbColColors,
             {{{&lblFirstColColor, &cmbFirstColColor},
               {&lblLastColColor, &cmbLastColColor},
               {&lblOddColsColor, &cmbOddColsColor},
               {&lblEvenColsColor, &cmbEvenColsColor}}},
             lblColBandSize, seColBandSize);
  tsColumns->Place(gbColColors, 0, 0);
  tsColumns->SetRowStretch(1, 1);

  // Cells.
  tsCells = AddSheet();
  gbCells = new TDlgGroupBox(f);
  lblCellWidth = new TDlgLabel(f);
  seCellBestWidth = new TRVSpinEdit(f);
  lblCellWidth->SetFocusControl(seCellBestWidth);
  lblCellDefWidth = new TDlgLabel(f);
  cmbCellBWType = widthTypes();
  lblCellHeight = new TDlgLabel(f);
  seCellBestHeight = new TRVSpinEdit(f);
  lblCellHeight->SetFocusControl(seCellBestHeight);
  lblCellBestHeightMU = new TDlgLabel(f);
  gbCells->Place(lblCellWidth, 0, 0);
  gbCells->Place(seCellBestWidth, 0, 1);
  // As on the table page, this label and the width edit take turns in one grid cell.
  gbCells->Place(lblCellDefWidth, 0, 1);
  gbCells->Place(cmbCellBWType, 0, 2);
  gbCells->Place(lblCellHeight, 1, 0);
  gbCells->Place(seCellBestHeight, 1, 1);
  gbCells->Place(lblCellBestHeightMU, 1, 2);
  tsCells->Place(gbCells, 0, 0, 1, 2);
  rgCellVAlign = new TRVOfficeRadioGroup(f);
  rgCellVAlign->SetColumns(2);
  for (int i = 0; i < 4; ++i) rgCellVAlign->Items().Add();
  rgCellVAlign->Items().Changed();
  rgCellVAlign->SetPreferredSize(200, 90);
  tsCells->Place(rgCellVAlign, 1, 0);
  rgCellRotation = new TRVOfficeRadioGroup(f);
  rgCellRotation->SetColumns(2);
  for (int i = 0; i < 4; ++i) rgCellRotation->Items().Add();
  rgCellRotation->Items().Changed();
  rgCellRotation->SetPreferredSize(200, 90);
  tsCells->Place(rgCellRotation, 1, 1);
  gbCellBorder = new TDlgGroupBox(f);
  lblCellColor = new TDlgLabel(f);
  cmbCellColor = new TRVColorCombo(f);
  lblCellColor->SetFocusControl(cmbCellColor);
  btnCellBack = new TDlgButton(f);
  lblCellBorder = new TDlgLabel(f);
  lblCellBorderColor = new TDlgLabel(f);
  cmbCellBorderColor = new TRVColorCombo(f);
  // A starting value. UpdateCellBorderControls replaces the automatic colours by the table's own
  // cell border colours for the border styles that use them.
  cmbCellBorderColor->SetAutoColor(clWindowText);
  lblCellBorderColor->SetFocusControl(cmbCellBorderColor);
  lblCellBorderLightColor = new TDlgLabel(f);
  cmbCellBorderLightColor = new TRVColorCombo(f);
  cmbCellBorderLightColor->SetAutoColor(clBtnFace);
  lblCellBorderLightColor->SetFocusControl(cmbCellBorderLightColor);
  btnCellVisibleBorders = new TDlgButton(f);
  gbCellBorder->Place(lblCellColor, 0, 0);
  gbCellBorder->Place(cmbCellColor, 0, 1);
  gbCellBorder->Place(btnCellBack, 0, 2);
  gbCellBorder->Place(lblCellBorder, 1, 0, 1, 3);
  gbCellBorder->Place(lblCellBorderColor, 2, 0);
  gbCellBorder->Place(cmbCellBorderColor, 2, 1);
  gbCellBorder->Place(lblCellBorderLightColor, 3, 0);
  gbCellBorder->Place(cmbCellBorderLightColor, 3, 1);
  gbCellBorder->Place(btnCellVisibleBorders, 4, 0, 1, 3);
  tsCells->Place(gbCellBorder, 2, 0, 1, 2);
  tsCells->SetRowStretch(3, 1);

  // The table's part and the cells' share their handlers.
  auto wire = [this](TRVTablePartRecord& Part, TDlgComboBox* Type, TRVSpinEdit* Edit, TDlgLabel* AutoLabel,
                     TDlgButton* Back, TRVColorCombo* Color, TDlgButton* Sides) {
    // The control pointers are captured by value, because the parameters of wire are gone when the
    // handler runs. Part is captured by reference, which is sound because it refers to a member of
    // TableProps that lives as long as these pages.
    Edit->OnChange = [=, this, &Part](TObject*) { WidthChange(Part, Type, Edit, AutoLabel); };
    Type->OnChange = [=, this, &Part](TObject*) { WidthTypeClick(Part, Type, Edit, AutoLabel); };
    Back->OnClick = [=, this, &Part](TObject*) { EditBackground(Part, Color); };
    Sides->OnClick = [this, &Part](TObject*) { EditVisibleSides(Part); };
  };
  wire(TableProps.Table, cmbTWType, seTableWidth, lblTableDefWidth, btnTableBack, cmbTableColor,
       btnTableVisibleBorders);
  wire(TableProps.Cell, cmbCellBWType, seCellBestWidth, lblCellDefWidth, btnCellBack, cmbCellColor,
       btnCellVisibleBorders);
  // Both border buttons use one dialog and differ in the record they edit and in the title.
  btnTableBorder->OnClick = [this](TObject*) { EditBorder(TableProps.Table, rvam_ip_TableBorderTitle); };
  btnCellBorder->OnClick = [this](TObject*) { EditBorder(TableProps.Cell, rvam_ip_CellBorderTitle); };
  btnSpacing->OnClick = [this](TObject*) { btnSpacingClick(); };
  cmbCellBorderColor->OnColorChange = [this](TObject*) { cmbCellBorderColorColorChange(); };
  cmbCellBorderLightColor->OnColorChange = [this](TObject*) { cmbCellBorderLightColorColorChange(); };
  // Selects the automatic width until SetTable brings in the real one.
  cmbTWType->SetItemIndex(wtAuto);
  cmbCellBWType->SetItemIndex(wtAuto);
}

TRVTablePages::~TRVTablePages() = default;

// Exchanges the texts and keeps the selection by its index, since Clear drops it. The new texts
// must therefore be in the same order as the old ones.
void TRVTablePages::SetCombos(TDlgComboBox* c, std::initializer_list<UnicodeString> texts) {
  const bool quiet = Form.FUpdatingCombos;
  Form.FUpdatingCombos = true;
  const int sel = c->GetItemIndex();
  c->Clear();
  for (const UnicodeString& t : texts) c->AddItem(t);
  c->SetItemIndex(sel);
  Form.FUpdatingCombos = quiet;
}

void TRVTablePages::Localize() {
  // May be called again for another language or other units: the lists are rebuilt with their
  // selections kept, and the width edits are refreshed at the end.
  TRVAControlPanel* panel = Form.GetControlPanel();
  auto msg = [panel](TRVAMessageID id) { return GetRVAMessage(id, panel); };
  auto padded = [panel](TRVAMessageID id) { return GetRVAMessagePadded(id, panel); };
  const UnicodeString units = GetRVAUnitsName(panel->UnitsDisplay, /*Short=*/true, panel);
  const UnicodeString small = GetRVAUnitsName(SmallUnits(), /*Short=*/true, panel);
  tsTable->SetCaption(padded(rvam_ip_TableTab));
  tsRows->SetCaption(padded(rvam_ip_RowsTab));
  tsColumns->SetCaption(padded(rvam_ip_ColsTab));
  tsCells->SetCaption(padded(rvam_ip_CellsTab));
  gbTableSize->SetCaption(padded(rvam_ip_TableGB));
  lblTableWidth->SetCaption(msg(rvam_ip_TableWidth));
  SetCombos(cmbTWType, {msg(rvam_ip_TableAutoSize), msg(rvam_Percents), units});
  lblTableDefWidth->SetCaption(msg(rvam_ip_TableAutoSizeLbl));
  lblCellHPadding->SetCaption(msg(rvam_ip_CellHPadding));
  lblCellVPadding->SetCaption(msg(rvam_ip_CellVPadding));
  lblCellHPaddingMU->SetCaption(small);
  lblCellVPaddingMU->SetCaption(small);
  btnSpacing->SetCaption(msg(rvam_ip_CellSpacing));
  gbTablePrint->SetCaption(padded(rvam_ip_TablePrinting));
  cbNoSplit->SetCaption(msg(rvam_ip_KeepOnPage));
  lblHeadingRows->SetCaption(msg(rvam_ip_HeadingRows));
  gbTableBackAndBorder->SetCaption(padded(rvam_ip_TableBorderGB));
  lblTableColor->SetCaption(msg(rvam_ip_TableColor));
  btnTableBack->SetCaption(msg(rvam_ip_BackgroundImage));
  btnTableBorder->SetCaption(msg(rvam_ip_TableBorder));
  btnCellBorder->SetCaption(msg(rvam_ip_CellBorder));
  btnTableVisibleBorders->SetCaption(msg(rvam_ip_TableVisibleBorders));

  rgRowVAlign->SetCaption(padded(rvam_ip_VAlign));
  // The row list uses the first three captions and the cell list all four.
  const TRVAMessageID va[] = {rvam_ip_VATop, rvam_ip_VACenter, rvam_ip_VABottom, rvam_ip_VADefault};
  for (int i = 0; i < 3; ++i) rgRowVAlign->Items().Items(i).Caption = msg(va[i]);
  rgRowVAlign->Items().Changed();
  gbRowPrint->SetCaption(padded(rvam_ip_TablePrinting));
  cbRowKeepTogether->SetCaption(msg(rvam_ip_RowKeepTogether));
  gbRowColors->SetCaption(padded(rvam_ip_DefCellColor));
  gbColColors->SetCaption(padded(rvam_ip_DefCellColor));
  const std::pair<TDlgLabel*, TRVAMessageID> colorLabels[] = {
      {lblHeadingRowColor, rvam_ip_HeadingRowColor}, {lblLastRowColor, rvam_ip_LastRowColor},
      {lblOddRowsColor, rvam_ip_OddRowsColor},       {lblEvenRowsColor, rvam_ip_EvenRowsColor},
      {lblRowBandSize, rvam_ip_RowBandSize},         {lblFirstColColor, rvam_ip_FirstColColor},
      {lblLastColColor, rvam_ip_LastColColor},       {lblOddColsColor, rvam_ip_OddColsColor},
      {lblEvenColsColor, rvam_ip_EvenColsColor},     {lblColBandSize, rvam_ip_ColBandSize}};
  for (const auto& [label, id] : colorLabels) label->SetCaption(msg(id));
  for (const auto& entry : DefaultColorCombos()) entry.first->SetDefaultCaption(msg(rvam_cl_Auto));

  gbCells->SetCaption(padded(rvam_ip_CellSettings));
  lblCellWidth->SetCaption(msg(rvam_ip_CellBestWidth));
  SetCombos(cmbCellBWType, {msg(rvam_ip_TableAutoSize), msg(rvam_Percents), units});
  lblCellDefWidth->SetCaption(msg(rvam_ip_TableAutoSizeLbl));
  lblCellHeight->SetCaption(msg(rvam_ip_CellBestHeight));
  lblCellBestHeightMU->SetCaption(units);
  rgCellVAlign->SetCaption(padded(rvam_ip_VAlign));
  for (int i = 0; i < 4; ++i) rgCellVAlign->Items().Items(i).Caption = msg(va[i]);
  rgCellVAlign->Items().Changed();
  rgCellRotation->SetCaption(padded(rvam_ip_CellRotationGB));
  {
    // The number of entries depends on Has180, so the list is built anew. The index goes back
    // unchanged, which is right as long as the interface kind stays the same between calls.
    const int sel = rgCellRotation->GetItemIndex();
    rgCellRotation->Items().Clear();
    const TRVAMessageID rot[] = {rvam_ip_CellRotation0, rvam_ip_CellRotation90, rvam_ip_CellRotation180,
                                 rvam_ip_CellRotation270};
    for (int i = 0; i < 4; ++i)
      if (i != 2 || Has180()) rgCellRotation->Items().Add().Caption = msg(rot[i]);
    rgCellRotation->Items().Changed();
    rgCellRotation->SetItemIndex(sel);
  }
  gbCellBorder->SetCaption(padded(rvam_ip_TableBorderGB));
  lblCellColor->SetCaption(msg(rvam_ip_CellFillColor));
  btnCellBack->SetCaption(msg(rvam_ip_BackgroundImage));
  lblCellBorder->SetCaption(msg(rvam_ip_CellBorderLbl));
  lblCellBorderColor->SetCaption(msg(rvam_ip_CellShadowColor));
  lblCellBorderLightColor->SetCaption(msg(rvam_ip_CellLightColor));
  btnCellVisibleBorders->SetCaption(msg(rvam_ip_CellVisibleBorders));

  // What the kind of interface allows.
  const TRVAUserInterface ui = panel->UserInterface;
  cbNoSplit->SetVisible(ui == rvauiFull);
  // Opacity can be set in the full and the HTML interface. Where it is off, GetTable and
  // FillTableAction don't write it.
  const bool opacity = ui == rvauiFull || ui == rvauiHTML;
  cmbTableColor->SetUseOpacity(opacity);
  cmbCellColor->SetUseOpacity(opacity);
  // The HTML interface has no rotation setting. NormalizeTableSpacing also clears the selection
  // before writing, so the hidden group can't change cells.
  rgCellRotation->SetVisible(ui != rvauiHTML);
  if (ui == rvauiRTF)
    for (TDlgControl* c : std::initializer_list<TDlgControl*>{btnTableBack, lblTableColor, cmbTableColor, btnCellBack,
                                                              btnTableVisibleBorders})
      c->SetVisible(false);
  // Gives the width edits the range and the visibility that fit their type, and fills in the value
  // from TableProps again in case the units have changed.
  WidthTypeClick(TableProps.Table, cmbTWType, seTableWidth, lblTableDefWidth);
  WidthTypeClick(TableProps.Cell, cmbCellBWType, seCellBestWidth, lblCellDefWidth);
}

// SetItem casts without a check and relies on this test having passed.
bool TRVTablePages::Accepts(TCustomViroZereEdit*, TCustomRVItemInfo* Item) const {
  return dynamic_cast<TRVTableItemInfo*>(Item) != nullptr;
}

bool TRVTablePages::ShowsDefault(const TDlgTabSheet* Page) const {
  // The defaults are the table's own settings, not those of the chosen cells.
  return Page == tsTable || Page == tsRows || Page == tsColumns;
}

void TRVTablePages::SetItem(TCustomViroZereEdit*, TCustomRVItemInfo* Item) {
  SetTable(static_cast<TRVTableItemInfo*>(Item), /*TableOnly=*/false);
}

// Does nothing until SetItem or SetTable has supplied a table.
void TRVTablePages::GetItem(TCustomViroZereEdit* rve) {
  if (FTable) GetTable(rve, FTable);
}

// Writes the same settings into every listed action. An entry of another class makes
// FillTableAction throw, and the entries after it are then not reached.
void TRVTablePages::FillDefaults() {
  for (TComponent* a : Form.ActionsInsertTable) FillTableAction(a);
}

// ---- filling ------------------------------------------------------------------------------------------

void TRVTablePages::SetTable(TRVTableItemInfo* table, bool TableOnly) {
  // The table is remembered for GetItem but not owned.
  FTable = table;
  Form.FRVStyle = table->GetRVStyle();
  TRVStyle* st = Form.FRVStyle;
  TRVAControlPanel* panel = Form.GetControlPanel();
  Form.ShowOnlyPagesOf(this);
  const TRVUnits du = DisplayUnits();
  // Without a style, the lengths are taken to be pixels.
  auto toDisplay = [st, du](TRVStyleLength v) -> long double {
    return st ? st->GetAsRVUnits(v, du) : TRVStyle::GetAsRVUnitsEx(v, rvstuPixels, du);
  };
  const bool quiet = Form.FUpdatingCombos;
  Form.FUpdatingCombos = true;

  TRVTablePropRecord& p = TableProps;
  // Seeds both kinds of width with useful values, the present width and 100 percent, so that
  // switching away from the automatic type offers something sensible. SetBestWidth then overwrites
  // just the one the table really uses.
  p.Table.Width = toDisplay(st ? st->PixelsToUnits(table->GetTableWidth()) : table->GetTableWidth());
  p.Table.WidthPrc = 100;
  SetBestWidth(p.Table, cmbTWType, table->GetBestWidth(), toDisplay(table->GetBestWidth()));
  Form.FUpdatingCombos = quiet;
  // SetBestWidth merely stores the number and selects the type. This call gives the edit its
  // range, its value and its visibility.
  WidthTypeClick(p.Table, cmbTWType, seTableWidth, lblTableDefWidth);
  Form.FUpdatingCombos = true;

  // The box is the opposite of the option: ticked means that rows may not be split. GetTable turns
  // it around again.
  cbNoSplit->SetChecked(!table->GetPrintOptions().Contains(rvtoRowsSplit));
  seHRC->SetValue(table->GetHeadingRowCount());
  cmbTableColor->SetChosenColor(table->GetColor(rvtcColor));
  for (const auto& [combo, prop] : DefaultColorCombos()) combo->SetChosenColor(table->GetColor(prop));
  seRowBandSize->SetValue(table->GetRowBandSize());
  seColBandSize->SetValue(table->GetColBandSize());
  const bool noOpacity = panel->UserInterface == rvauiRTF || panel->UserInterface == rvauiText;
  // -1 means that no opacity is chosen, and ChosenTableOpacity passes it on as "don't write".
  cmbTableColor->SetChosenOpacity(noOpacity ? -1 : static_cast<int>(table->GetOpacity()));

  Form.UpdateLengthSpinEdit(seCellHPadding, /*FineUnits=*/true, /*OnlyPositive=*/true);
  Form.UpdateLengthSpinEdit(seCellVPadding, /*FineUnits=*/true, /*OnlyPositive=*/true);
  auto toSmall = [st, this](TRVStyleLength v) -> long double {
    return st ? st->GetAsRVUnits(v, SmallUnits()) : TRVStyle::GetAsRVUnitsEx(v, rvstuPixels, SmallUnits());
  };
  seCellHPadding->SetValue(toSmall(table->GetCellHPadding()));
  seCellVPadding->SetValue(toSmall(table->GetCellVPadding()));

  // From here on, the values that the pages have no control for. The sub-dialogs work on this
  // record, so the table itself stays untouched until GetTable.
  p.CellHSpacing = table->GetCellHSpacing();
  p.CellVSpacing = table->GetCellVSpacing();
  p.BorderHSpacing = table->GetBorderHSpacing();
  p.BorderVSpacing = table->GetBorderVSpacing();
  p.Table.BorderWidth = table->GetBorderWidth();
  p.Table.BorderStyle = table->GetBorderStyle();
  p.Table.BorderColorD = table->GetColor(rvtcBorderColor);
  p.Table.BorderColorL = table->GetColor(rvtcBorderLightColor);
  p.Cell.BorderWidth = table->GetCellBorderWidth();
  p.Cell.BorderColorD = table->GetColor(rvtcCellBorderColor);
  p.Cell.BorderColorL = table->GetColor(rvtcCellBorderLightColor);
  p.Cell.BorderStyle = table->GetCellBorderStyle();
  table->GetVisibleBorders()->GetValues(p.Table.VBLeft, p.Table.VBTop, p.Table.VBRight, p.Table.VBBottom);
  // A copy, so that replacing it in the background dialog can't affect the table before the
  // changes are accepted.
  p.Table.BackgroundImage = CopyOf(table->GetBackgroundImage());
  p.Table.BackgroundStyle = table->GetBackgroundStyle();
  // Cleared so that GetTable leaves backgrounds alone unless the background dialog is confirmed or
  // NormalizeTableSpacing removes them.
  p.Table.BackgroundChanged = p.Cell.BackgroundChanged = false;
  Form.FUpdatingCombos = quiet;

  FCellPages = false;
  int top = 0, left = 0, cs = 0, rs = 0;
  // The cell pages need chosen cells. The edited cell counts as chosen, so placing the caret in a
  // cell is enough. With TableOnly set they stay off regardless.
  if (!TableOnly && table->GetNormalizedSelectionBounds(/*IncludeEditedCell=*/true, top, left, cs, rs)) {
    FCellPages = true;
    FillCellPages(table);
  }
  for (TDlgTabSheet* s : {tsRows, tsColumns, tsCells}) s->SetTabVisible(FCellPages);
  // Must follow FillCellPages, because it depends on the default colour flags and on the mixed
  // state of the colour combos set there.
  UpdateCellBorderControls();
  UpdateTableBorderControls();
  Form.pc->SetActivePage(tsTable);
  Form.pcChange();
  // The dialog's size was fixed before these pages had their texts: it grows to what they ask for
  // (long captions of some languages).
  int w = 0, h = 0;
  Form.GetMyClientSize(w, h);
  Form.EnsureLayout();
  const TSize need = Form.GetSizeHint();
  // Each side takes the larger of the present and the needed size, so the dialog may grow here but
  // doesn't shrink.
  Form.SetClientSize(std::max<int>(w, need.cx), std::max<int>(h, need.cy));
}

// Decides for both FillCellPages and GetTable, so the cells that are written are chosen by the
// same rule as those that were shown. When no cell is being edited, the row and column are -1 and
// match nothing.
bool TRVTablePages::IsChosen(TRVTableItemInfo* table, int r, int c, int EditRow, int EditCol) {
  return (r == EditRow && c == EditCol) || table->IsCellSelected(r, c);
}

// The first chosen cell, F, fills the controls. Each further one is compared with F, and a
// property that differs is switched to its mixed state. Comparing with the first cell is enough,
// since a single difference already makes the value mixed.
void TRVTablePages::FillCellPages(TRVTableItemInfo* table) {
  TRVStyle* st = Form.FRVStyle;
  const TRVUnits du = DisplayUnits();
  auto toDisplay = [st, du](TRVStyleLength v) -> long double {
    return st ? st->GetAsRVUnits(v, du) : TRVStyle::GetAsRVUnitsEx(v, rvstuPixels, du);
  };
  TRVTablePropRecord& p = TableProps;
  int er = -1, ec = -1;
  table->GetEditedCell(er, ec);
  // The cell being edited, or null if there is none.
  TRVTableCellData* E = er >= 0 && ec >= 0 ? table->GetCells(er, ec) : nullptr;
  const int cols = table->ColCount();
  // A first guess for the cell width is an equal share of the table: 100 percent over 3 columns
  // gives 33. A table without columns would mean dividing by zero, so it takes the table's values
  // as they are.
  if (cols < 1) {
    p.Cell.WidthPrc = p.Table.WidthPrc;
    p.Cell.Width = p.Table.Width;
  } else {
    p.Cell.WidthPrc = static_cast<int>(std::lround(static_cast<double>(p.Table.WidthPrc) / cols));
    p.Cell.Width = p.Table.Width / cols;
  }
  // The real width of the edited cell is a better suggestion than the equal share.
  if (E) p.Cell.Width = toDisplay(st ? st->PixelsToUnits(E->GetWidth()) : E->GetWidth());
  p.FDefCellColorD = p.FDefCellColorL = true;
  p.Cell.BackgroundImage.reset();
  p.Cell.BackgroundStyle = rvbsColor;
  // The background of the edited cell comes first. If it has no picture, the loop goes on looking
  // among the chosen cells.
  if (E) {
    p.Cell.BackgroundStyle = E->GetBackgroundStyle();
    p.Cell.BackgroundImage = CopyOf(E->GetBackgroundImage());
  }
  const bool quiet = Form.FUpdatingCombos;
  Form.FUpdatingCombos = true;
  // The height uses the display units and not the small ones, and GetTable has to read it back in
  // the same units.
  Form.UpdateLengthSpinEdit(seCellBestHeight, /*FineUnits=*/false, /*OnlyPositive=*/true);
  TRVTableCellData* F = nullptr;
  bool rowSeen = false;
  TRVCellVAlign rowVAlign = rvcTop;
  bool rowKeep = false;
  for (int r = 0; r < table->RowCount(); ++r) {
    bool rowHasChosen = false;
    for (int c = 0; c < table->GetRows()->GetRow(r)->Count(); ++c) {
      TRVTableCellData* cell = table->GetCells(r, c);
      // A place in the grid may have no cell of its own, in which case the pointer is null and the
      // place is skipped.
      if (!cell || !IsChosen(table, r, c, er, ec)) continue;
      rowHasChosen = true;
      // Until a picture is found, every chosen cell replaces the style. The first one with a
      // picture settles both style and picture.
      if (!p.Cell.BackgroundImage) {
        p.Cell.BackgroundStyle = cell->GetBackgroundStyle();
        p.Cell.BackgroundImage = CopyOf(cell->GetBackgroundImage());
      }
      const TRVBooleanRect* vb = cell->GetVisibleBorders();
      if (!F) {
        F = cell;
        SetBestWidth(p.Cell, cmbCellBWType, cell->GetBestWidth(), toDisplay(cell->GetBestWidth()));
        seCellBestHeight->SetValue(toDisplay(cell->GetBestHeight()));
        cmbCellColor->SetChosenColor(cell->GetCellColorProp());
        if (cmbCellColor->GetUseOpacity()) cmbCellColor->SetChosenOpacity(static_cast<int>(cell->GetOpacity()));
        rgCellVAlign->SetItemIndex(static_cast<int>(cell->GetVAlign()));
        rgCellRotation->SetItemIndex(EntryOfRotation(cell->GetCellRotation()));
        cmbCellBorderColor->SetChosenColor(cell->GetBorderColor());
        cmbCellBorderLightColor->SetChosenColor(cell->GetBorderLightColor());
        // clNone means that the cell follows the table's border colour. UpdateCellBorderControls
        // then shows that colour in place of "none".
        p.FDefCellColorD = cell->GetBorderColor() == clNone;
        p.FDefCellColorL = cell->GetBorderLightColor() == clNone;
        vb->GetValues(p.Cell.VBLeft, p.Cell.VBTop, p.Cell.VBRight, p.Cell.VBBottom);
        // These flags mean that the chosen cells agree on a side. They start as true with the
        // first cell and are cleared below at the first difference. GetTable writes a side just
        // when its flag is set.
        p.Cell.DefVBLeft = p.Cell.DefVBTop = p.Cell.DefVBRight = p.Cell.DefVBBottom = true;
        continue;
      }
      // With no type selected, BestWidthOf returns each cell's present width, so mixed widths
      // survive.
      if (cell->GetBestWidth() != F->GetBestWidth()) cmbCellBWType->SetItemIndex(-1);
      if (cell->GetBestHeight() != F->GetBestHeight()) seCellBestHeight->SetIndeterminate(true);
      if (cell->GetCellColorProp() != F->GetCellColorProp()) cmbCellColor->SetIndeterminate(true);
      // -1 marks mixed opacities, and GetTable doesn't write a negative value.
      if (cmbCellColor->GetUseOpacity() && cell->GetOpacity() != F->GetOpacity()) cmbCellColor->SetChosenOpacity(-1);
      if (cell->GetVAlign() != F->GetVAlign()) rgCellVAlign->SetItemIndex(-1);
      if (cell->GetCellRotation() != F->GetCellRotation()) rgCellRotation->SetItemIndex(-1);
      const TRVBooleanRect* fvb = F->GetVisibleBorders();
      if (vb->Left != fvb->Left) p.Cell.DefVBLeft = false;
      if (vb->Top != fvb->Top) p.Cell.DefVBTop = false;
      if (vb->Right != fvb->Right) p.Cell.DefVBRight = false;
      if (vb->Bottom != fvb->Bottom) p.Cell.DefVBBottom = false;
      // A mixed colour can't count as the default one, or UpdateCellBorderControls could treat the
      // cells as following the table.
      if (cell->GetBorderColor() != F->GetBorderColor()) {
        cmbCellBorderColor->SetIndeterminate(true);
        p.FDefCellColorD = false;
      }
      if (cell->GetBorderLightColor() != F->GetBorderLightColor()) {
        cmbCellBorderLightColor->SetIndeterminate(true);
        p.FDefCellColorL = false;
      }
    }
    // Repeated after each row, so that the width edit ends up matching the final type, which a
    // later row may have changed to "none selected".
    Form.FUpdatingCombos = quiet;
    WidthTypeClick(p.Cell, cmbCellBWType, seCellBestWidth, lblCellDefWidth);
    Form.FUpdatingCombos = true;
    // The row settings come just from rows with at least one chosen cell, the same rows that
    // GetTable writes.
    if (!rowHasChosen) continue;
    const TRVTableRow* row = table->GetRows()->GetRow(r);
    // Rows follow the same scheme as cells: the first sets the controls, and one that differs
    // clears the selection or greys the box.
    if (!rowSeen) {
      rowSeen = true;
      rowVAlign = row->FVAlign;
      rowKeep = row->FKeepTogether;
      rgRowVAlign->SetItemIndex(EntryOfRowVAlign(rowVAlign));
      cbRowKeepTogether->SetChecked(rowKeep);
    } else {
      if (row->FVAlign != rowVAlign) rgRowVAlign->SetItemIndex(-1);
      if (row->FKeepTogether != rowKeep) cbRowKeepTogether->SetState(dcsGrayed);
    }
  }
  Form.FUpdatingCombos = quiet;
}

// ---- width types ------------------------------------------------------------------------------------

void TRVTablePages::SetBestWidth(TRVTablePartRecord& Part, TDlgComboBox* Type, TRVHTMLLength Width,
                                 long double DisplayWidth) {
  // The sign carries the kind of width: above 0 is a length, below 0 a percentage and 0 automatic,
  // so -40 means 40 percent. The field that isn't in use keeps its earlier value as a suggestion
  // for a change of type.
  if (Width > 0) {
    Part.Width = DisplayWidth;
    Type->SetItemIndex(wtLength);
  } else if (Width < 0) {
    Part.WidthPrc = -Width;
    Type->SetItemIndex(wtPercent);
  } else {
    Type->SetItemIndex(wtAuto);
  }
}

void TRVTablePages::WidthTypeClick(TRVTablePartRecord& Part, TDlgComboBox* Type, TRVSpinEdit* Edit,
                                   TDlgLabel* AutoLabel) {
  // Prepares the edit for the selected type. The flag keeps WidthChange from storing the values
  // assigned here as if they had been typed.
  const bool quiet = Form.FUpdatingCombos;
  Form.FUpdatingCombos = true;
  const int t = Type->GetItemIndex();
  if (t == wtPercent) {
    // The range is set before the value, so that the number is held against the limits of its own
    // type and not those of the previous one.
    TfrmRVBase::UpdatePercentSpinEdit(Edit, 1);
    Edit->SetValue(Part.WidthPrc);
  } else if (t == wtLength || t < 0) {
    // Mixed widths are handled like a length without a value, because a number typed there is
    // taken as a length by WidthChange.
    Form.UpdateLengthSpinEdit(Edit, /*FineUnits=*/false, /*OnlyPositive=*/true);
    // The smallest length is one step of the edit. Zero is ruled out because it would mean the
    // automatic width.
    Edit->SetMinValue(Edit->GetIncrement());
    if (t < 0)
      Edit->SetIndeterminate(true);
    else
      Edit->SetValue(Part.Width);
  }
  AutoLabel->SetVisible(t == wtAuto);
  Edit->SetVisible(t != wtAuto);
  Form.FUpdatingCombos = quiet;
}

// Stores typed numbers in the record, from which BestWidthOf reads them. An empty field is
// ignored, so the record keeps the last number, but BestWidthOf tests the text too and then keeps
// the present width.
void TRVTablePages::WidthChange(TRVTablePartRecord& Part, TDlgComboBox* Type, TRVSpinEdit* Edit, TDlgLabel* AutoLabel) {
  if (!Edit->GetVisible() || Form.FUpdatingCombos || Edit->GetText().empty()) return;
  const int t = Type->GetItemIndex();
  if (t < 0) {
    // Typing over mixed widths chooses the length type. The number must be stored before
    // WidthTypeClick runs, because that call writes Part.Width back into the edit.
    Part.Width = Edit->GetValue();
    const bool quiet = Form.FUpdatingCombos;
    Form.FUpdatingCombos = true;
    Type->SetItemIndex(wtLength);
    Form.FUpdatingCombos = quiet;
    WidthTypeClick(Part, Type, Edit, AutoLabel);
  } else if (t == wtPercent) {
    Part.WidthPrc = static_cast<int>(Edit->AsInteger());
  } else if (t == wtLength) {
    Part.Width = Edit->GetValue();
  }
}

TRVHTMLLength TRVTablePages::BestWidthOf(const TRVTablePartRecord& Part, const TDlgComboBox* Type,
                                         const TRVSpinEdit* Edit, TRVStyleUnits Units, TRVHTMLLength Current) const {
  // The reverse of SetBestWidth, with the same signs. Percentages are limited to 100 here, so 120
  // gives -100. Current comes back when the widths are mixed or the field is empty, so nothing is
  // changed by accident.
  const int t = Type->GetItemIndex();
  if (t == wtAuto) return 0;
  if (t == wtPercent && !Edit->GetText().empty()) return -std::min(Part.WidthPrc, 100);
  if (t == wtLength && !Edit->GetText().empty()) return TRVStyle::RVUnitsToUnitsEx(Part.Width, DisplayUnits(), Units);
  return Current;
}

TRVHTMLLength TRVTablePages::GetTableBestWidth(TRVStyleUnits Units, TRVHTMLLength Current) const {
  return BestWidthOf(TableProps.Table, cmbTWType, seTableWidth, Units, Current);
}

// Has to run after the last change of the border widths and before the spacings are read, which is
// why GetTable and FillTableAction both call it first. It also drops settings that the HTML or RTF
// interface doesn't offer.
void TRVTablePages::NormalizeTableSpacing() {
  TRVTablePropRecord& p = TableProps;
  // A negative spacing stands for overlapping borders, and its size must match the border width.
  // With a cell border of 2 it becomes -2. Between table and cells the thinner border counts:
  // widths 5 and 2 also give -2.
  if (p.CellHSpacing < 0) p.CellHSpacing = -p.Cell.BorderWidth;
  if (p.CellVSpacing < 0) p.CellVSpacing = -p.Cell.BorderWidth;
  if (p.BorderHSpacing < 0) p.BorderHSpacing = -std::min(p.Cell.BorderWidth, p.Table.BorderWidth);
  if (p.BorderVSpacing < 0) p.BorderVSpacing = -std::min(p.Cell.BorderWidth, p.Table.BorderWidth);
  const TRVAUserInterface ui = Form.GetControlPanel()->UserInterface;
  if (ui == rvauiHTML) {
    // No selection means that GetTable leaves the rotation of the cells alone.
    rgCellRotation->SetItemIndex(-1);
  } else if (ui == rvauiRTF) {
    for (TRVTablePartRecord* part : {&p.Table, &p.Cell}) {
      // Marked as changed so that the empty background is really written and takes away a picture
      // that is already there.
      part->BackgroundChanged = true;
      part->BackgroundStyle = rvbsColor;
      part->BackgroundImage.reset();
      part->ImageFileName.clear();
    }
  }
}

// ---- border controls ----------------------------------------------------------------------------------

void TRVTablePages::UpdateCellBorderControls() {
  // Shows as many colour combos as the cell border style needs: none for raised and lowered, one
  // for a single colour and two for the rest. Without a border they are all hidden, together with
  // the button for the visible sides.
  const TRVTablePropRecord& p = TableProps;
  TRVAControlPanel* panel = Form.GetControlPanel();
  const bool any = p.Cell.BorderWidth != 0;
  btnCellVisibleBorders->SetVisible(any);
  bool first = any, second = any;
  if (any) {
    switch (p.Cell.BorderStyle) {
      case rvtbRaised:
      case rvtbLowered: first = second = false; break;
      case rvtbColor:
        second = false;
        // The automatic colour is set first, because cells that follow the table then get it as
        // their chosen colour. GetTable recognises the equality and stores clNone. A mixed state
        // is left alone, since setting a colour would end it.
        cmbCellBorderColor->SetAutoColor(p.Cell.BorderColorD);
        lblCellBorderColor->SetCaption(GetRVAMessage(rvam_ip_CellBorderColor, panel));
        if (p.FDefCellColorD && !cmbCellBorderColor->GetIndeterminate())
          cmbCellBorderColor->SetChosenColor(cmbCellBorderColor->GetAutoColor());
        break;
      default:
        // Two colours, each with its own default flag, so one can follow the table while the other
        // is the cell's own.
        cmbCellBorderColor->SetAutoColor(p.Cell.BorderColorD);
        cmbCellBorderLightColor->SetAutoColor(p.Cell.BorderColorL);
        lblCellBorderColor->SetCaption(GetRVAMessage(rvam_ip_CellShadowColor, panel));
        if (p.FDefCellColorD && !cmbCellBorderColor->GetIndeterminate())
          cmbCellBorderColor->SetChosenColor(cmbCellBorderColor->GetAutoColor());
        if (p.FDefCellColorL && !cmbCellBorderLightColor->GetIndeterminate())
          cmbCellBorderLightColor->SetChosenColor(cmbCellBorderLightColor->GetAutoColor());
        break;
    }
  }
  lblCellBorder->SetVisible(first);
  lblCellBorderColor->SetVisible(first);
  cmbCellBorderColor->SetVisible(first);
  lblCellBorderLightColor->SetVisible(second);
  cmbCellBorderLightColor->SetVisible(second);
}

// Keeps the flag in step with the combo. Choosing the automatic colour makes the cells follow the
// table again, so a later change in the border dialog moves this colour too.
void TRVTablePages::cmbCellBorderColorColorChange() {
  if (!cmbCellBorderColor->GetIndeterminate())
    TableProps.FDefCellColorD = cmbCellBorderColor->GetChosenColor() == cmbCellBorderColor->GetAutoColor();
}

void TRVTablePages::cmbCellBorderLightColorColorChange() {
  if (!cmbCellBorderLightColor->GetIndeterminate())
    TableProps.FDefCellColorL = cmbCellBorderLightColor->GetChosenColor() == cmbCellBorderLightColor->GetAutoColor();
}

// Sides can be hidden just when there is a border. The RTF test repeats the choice made in
// Localize, as this call would otherwise bring the button back.
void TRVTablePages::UpdateTableBorderControls() {
  btnTableVisibleBorders->SetVisible(TableProps.Table.BorderWidth != 0 &&
                                     Form.GetControlPanel()->UserInterface != rvauiRTF);
}

// ---- sub-dialogs -----------------------------------------------------------------------------------------

void TRVTablePages::btnSpacingClick() {
  TRVAControlPanel* panel = Form.GetControlPanel();
  TfrmRVSpacing frm(&Form, panel, Form.GetUseVCLThemeColors());
  TRVTablePropRecord& p = TableProps;
  frm.SetSpacing(p.BorderHSpacing, p.CellHSpacing, p.BorderVSpacing, p.CellVSpacing, Form.FRVStyle, SmallUnits());
  frm.gb->SetCaption(GetRVAMessageWithUnits(rvam_cs_GB, SmallUnits(), panel));
  if (frm.ShowModal() != mrOk) return;
  TRVStyleLength bh = 0, ch = 0, bv = 0, cv = 0;
  bool ubh = false, uch = false, ubv = false, ucv = false;
  frm.GetSpacing(bh, ch, bv, cv, ubh, uch, ubv, ucv, Form.FRVStyle, SmallUnits());
  // Each value comes with a flag telling whether to take it, and the others stay as they were in
  // the record. The numbers aren't matched to the border widths yet; NormalizeTableSpacing does
  // that when writing.
  if (ubh) p.BorderHSpacing = bh;
  if (uch) p.CellHSpacing = ch;
  if (ubv) p.BorderVSpacing = bv;
  if (ucv) p.CellVSpacing = cv;
}

// Changes the record and not the table. Cancelling leaves everything as it was.
void TRVTablePages::EditBorder(TRVTablePartRecord& Part, TRVAMessageID Title) {
  TfrmRVTableBrdr frm(&Form, Form.GetControlPanel(), Form.GetUseVCLThemeColors());
  frm.SetFormCaption(GetRVAMessage(Title, Form.GetControlPanel()));
  frm.SetData(Part.BorderStyle, Part.BorderColorL, Part.BorderColorD, Part.BorderWidth, Form.FRVStyle);
  if (frm.ShowModal() != mrOk) return;
  frm.GetData(Part.BorderStyle, Part.BorderColorL, Part.BorderColorD, Part.BorderWidth);
  // A new width or style can show or hide the buttons and colour combos, and new cell border
  // colours become the automatic colours of the cell page.
  UpdateTableBorderControls();
  UpdateCellBorderControls();
}

// The flags travel both ways: a side on which the cells differ goes in with a false flag, and if
// it comes back that way, GetTable leaves it to each cell.
void TRVTablePages::EditVisibleSides(TRVTablePartRecord& Part) {
  TfrmRVVisibleSides frm(&Form, Form.GetControlPanel(), Form.GetUseVCLThemeColors());
  frm.SetSides(Part.VBLeft, Part.VBTop, Part.VBRight, Part.VBBottom, Part.DefVBLeft, Part.DefVBTop, Part.DefVBRight,
               Part.DefVBBottom);
  if (frm.ShowModal() != mrOk) return;
  frm.GetSides(Part.VBLeft, Part.VBTop, Part.VBRight, Part.VBBottom, Part.DefVBLeft, Part.DefVBTop, Part.DefVBRight,
               Part.DefVBBottom);
}

void TRVTablePages::EditBackground(TRVTablePartRecord& Part, const TRVColorCombo* Color) {
  TfrmRVTableBack frm(&Form, Form.GetControlPanel(), Form.GetUseVCLThemeColors());
  frm.Filter = Form.BackgroundFilter;
  // Mixed colours can't be passed as one colour, so the dialog gets clNone for them.
  frm.Init(Color->GetIndeterminate() ? clNone : Color->GetChosenColor(), Part.BackgroundStyle,
           Part.BackgroundImage.get());
  if (frm.ShowModal() != mrOk) return;
  frm.GetResult(Part.BackgroundStyle, Part.BackgroundImage, Part.ImageFileName);
  // Set on every OK, even when the background is the same as before, and it makes GetTable write
  // the style and picture.
  Part.BackgroundChanged = true;
}

// ---- writing back -----------------------------------------------------------------------------------------

std::array<std::pair<TRVColorCombo*, TRVTableColorProperty>, 8> TRVTablePages::DefaultColorCombos() const {
  // The one list that pairs the default colour combos with their table properties. Localize,
  // SetTable and WriteColors all go through it, so a colour added here is captioned, read and
  // written.
  return {{{cmbHeadingRowColor, rvtcHeadingRowColor},
           {cmbLastRowColor, rvtcLastRowColor},
           {cmbOddRowsColor, rvtcOddRowsColor},
           {cmbEvenRowsColor, rvtcEvenRowsColor},
           {cmbFirstColColor, rvtcFirstColumnColor},
           {cmbLastColColor, rvtcLastColumnColor},
           {cmbOddColsColor, rvtcOddColumnsColor},
           {cmbEvenColsColor, rvtcEvenColumnsColor}}};
}

std::pair<TRVStyleLength, TRVStyleLength> TRVTablePages::BorderSpacings() const {
  // Gives the horizontal and the vertical spacing between the table border and the cells.
  // NormalizeTableSpacing has to run before it, since negative values are passed on as they are.
  const TRVTablePropRecord& p = TableProps;
  switch (Form.GetControlPanel()->UserInterface) {
    case rvauiHTML:
      // One spacing: the larger, or the overlap.
      return {p.CellHSpacing > p.BorderHSpacing || p.CellHSpacing < 0 ? p.CellHSpacing : p.BorderHSpacing,
              p.CellVSpacing > p.BorderVSpacing || p.CellVSpacing < 0 ? p.CellVSpacing : p.BorderVSpacing};
    // Horizontally the cell spacing serves for the border too, with an overlap counted as 0. The
    // vertical border spacing is taken unchanged.
    case rvauiRTF: return {p.CellHSpacing < 0 ? 0 : p.CellHSpacing, p.BorderVSpacing};
    default: return {p.BorderHSpacing, p.BorderVSpacing};
  }
}

// -1 means that the table's opacity is to be left alone; both callers write just values from 0
// upwards.
int TRVTablePages::ChosenTableOpacity() const {
  if (Form.GetControlPanel()->UserInterface == rvauiRTF || !cmbTableColor->GetUseOpacity()) return -1;
  return cmbTableColor->GetChosenOpacity();
}

template <class Target>
void TRVTablePages::WriteColors(Target& T) const {
  // A template because the table and the insert action have no common type here, just a SetColor
  // with the same arguments. A combo in its mixed state writes nothing. The RTF interface hides
  // the table colour, so there it is cleared.
  const TRVTablePropRecord& p = TableProps;
  if (Form.GetControlPanel()->UserInterface == rvauiRTF)
    T.SetColor(rvtcColor, clNone);
  else if (!cmbTableColor->GetIndeterminate())
    T.SetColor(rvtcColor, cmbTableColor->GetChosenColor());
  for (const auto& [combo, prop] : DefaultColorCombos())
    if (!combo->GetIndeterminate()) T.SetColor(prop, combo->GetChosenColor());
  T.SetColor(rvtcBorderColor, p.Table.BorderColorD);
  T.SetColor(rvtcBorderLightColor, p.Table.BorderColorL);
  T.SetColor(rvtcCellBorderColor, p.Cell.BorderColorD);
  T.SetColor(rvtcCellBorderLightColor, p.Cell.BorderColorL);
}

// Writes the whole record and the controls to the table between BeginItemModify and EndItemModify,
// first the table's own settings and then those of the chosen cells and their rows.
void TRVTablePages::GetTable(TCustomViroZereEdit* rve, TRVTableItemInfo* table) {
  TRVStyle* st = Form.FRVStyle ? Form.FRVStyle : table->GetRVStyle();
  TRVTablePropRecord& p = TableProps;
  const int n = table->GetMyItemNo();
  int modify = 0;
  rve->BeginItemModify(n, modify);
  const TRVStyleUnits su = st ? st->Units : rvstuPixels;
  // The present width goes in as the fallback for an empty field.
  table->SetBestWidth(GetTableBestWidth(su, table->GetBestWidth()));
  if (!seCellHPadding->GetText().empty())
    table->SetCellHPadding(TRVStyle::RVUnitsToUnitsEx(seCellHPadding->GetValue(), SmallUnits(), su));
  if (!seCellVPadding->GetText().empty())
    table->SetCellVPadding(TRVStyle::RVUnitsToUnitsEx(seCellVPadding->GetValue(), SmallUnits(), su));
  // Must come before the spacings are written, as it fits overlaps to the final border widths.
  NormalizeTableSpacing();
  table->SetTableVisibleBorders(p.Table.VBLeft, p.Table.VBTop, p.Table.VBRight, p.Table.VBBottom);
  table->SetCellHSpacing(p.CellHSpacing);
  table->SetCellVSpacing(p.CellVSpacing);
  const auto [bh, bv] = BorderSpacings();
  table->SetBorderHSpacing(bh);
  table->SetBorderVSpacing(bv);
  if (const int o = ChosenTableOpacity(); o >= 0) table->SetOpacity(o);
  WriteColors(*table);
  if (!seRowBandSize->GetText().empty()) table->SetRowBandSize(static_cast<int>(seRowBandSize->AsInteger()));
  if (!seColBandSize->GetText().empty()) table->SetColBandSize(static_cast<int>(seColBandSize->AsInteger()));
  table->SetBorderWidth(p.Table.BorderWidth);
  table->SetBorderStyle(p.Table.BorderStyle);
  table->SetCellBorderWidth(p.Cell.BorderWidth);
  table->SetCellBorderStyle(p.Cell.BorderStyle);
  const bool fileNames = rve->GetOptions().Contains(rvoAssignImageFileNames);
  auto imageFileName = [rve](const UnicodeString& Name) {
    return rve->GetRVData()->GetAbsoluteRootData()->GetRootEvents()->GetImageFileName(Name);
  };
  // Without this test the dialog would replace the picture by its own copy on every OK, even if
  // the background was never opened.
  if (p.Table.BackgroundChanged) {
    table->SetBackgroundStyle(p.Table.BackgroundStyle);
    table->SetTableBackgroundImage(p.Table.BackgroundImage.get());
    if (fileNames)
      rve->SetItemExtraStrPropertyEd(n, rvespImageFileName, imageFileName(p.Table.ImageFileName),
                                     /*AutoReformat=*/false);
  }
  // Starts from the present options, so those that the page doesn't show are kept.
  TRVTablePrintOptions po = table->GetPrintOptions();
  if (cbNoSplit->GetChecked())
    po.Exclude(rvtoRowsSplit);
  else
    po.Include(rvtoRowsSplit);
  // Through the property path, so that the change is undone with the rest.
  table->SetPropertyWithUndo(u"PrintOptions", PrintOptionsMask(po), /*AffectSize=*/false, /*AffectWidth=*/false);
  table->SetHeadingRowCount(static_cast<int>(seHRC->AsInteger()));

  if (FCellPages) {
    // Asked again at the time of writing, so the cells are judged by the present selection and
    // edited cell.
    int er = -1, ec = -1;
    table->GetEditedCell(er, ec);
    int top = 0, left = 0, cs = 0, rs = 0;
    table->GetNormalizedSelectionBounds(/*IncludeEditedCell=*/true, top, left, cs, rs);
    for (int r = 0; r < table->RowCount(); ++r) {
      bool rowHasChosen = false;
      for (int c = 0; c < table->GetRows()->GetRow(r)->Count(); ++c) {
        TRVTableCellData* cell = table->GetCells(r, c);
        if (!cell || !IsChosen(table, r, c, er, ec)) continue;
        rowHasChosen = true;
        if (p.Cell.BackgroundChanged) {
          table->SetCellBackgroundStyle(p.Cell.BackgroundStyle, r, c);
          table->SetCellBackgroundImage(p.Cell.BackgroundImage.get(), r, c);
          if (fileNames) table->SetCellBackgroundImageFileName(imageFileName(p.Cell.ImageFileName), r, c);
        }
        // Written just when it differs. With mixed widths BestWidthOf returns bw itself, so those
        // cells are skipped.
        const TRVHTMLLength bw = cell->GetBestWidth();
        if (const TRVHTMLLength w = BestWidthOf(p.Cell, cmbCellBWType, seCellBestWidth, su, bw); w != bw)
          table->SetCellBestWidth(w, r, c);
        if (!seCellBestHeight->GetText().empty())
          table->SetCellBestHeight(TRVStyle::RVUnitsToUnitsEx(seCellBestHeight->GetValue(), DisplayUnits(), su), r, c);
        // A colour that is still mixed leaves each cell its own.
        if (!cmbCellColor->GetIndeterminate()) table->SetCellColor(cmbCellColor->GetChosenColor(), r, c);
        if (cmbCellColor->GetUseOpacity() && cmbCellColor->GetChosenOpacity() >= 0)
          table->SetCellOpacity(cmbCellColor->GetChosenOpacity(), r, c);
        if (rgCellVAlign->GetItemIndex() >= 0)
          table->SetCellVAlign(static_cast<TRVCellVAlign>(rgCellVAlign->GetItemIndex()), r, c);
        if (rgCellRotation->GetItemIndex() >= 0)
          table->SetCellRotation(RotationOfEntry(rgCellRotation->GetItemIndex()), r, c);
        // Starts from the cell's own sides and replaces those whose flag is set. If the cells
        // differ on the left side alone, the left stays individual while the top, right and bottom
        // come from the record.
        bool l = false, t = false, rr = false, b = false;
        cell->GetVisibleBorders()->GetValues(l, t, rr, b);
        if (p.Cell.DefVBLeft) l = p.Cell.VBLeft;
        if (p.Cell.DefVBTop) t = p.Cell.VBTop;
        if (p.Cell.DefVBRight) rr = p.Cell.VBRight;
        if (p.Cell.DefVBBottom) b = p.Cell.VBBottom;
        table->SetCellVisibleBorders(l, t, rr, b, r, c);
        // A colour equal to the table's default is written as "the default", so that the cell
        // follows later changes of it.
        if (cmbCellBorderColor->GetVisible() && !cmbCellBorderColor->GetIndeterminate()) {
          const TColor v = cmbCellBorderColor->GetChosenColor();
          table->SetCellBorderColor(v == cmbCellBorderColor->GetAutoColor() ? clNone : v, r, c);
        }
        // The light colour combo is hidden for border styles that don't use it, and then the
        // cell's stored colour stays as it is.
        if (cmbCellBorderLightColor->GetVisible() && !cmbCellBorderLightColor->GetIndeterminate()) {
          const TColor v = cmbCellBorderLightColor->GetChosenColor();
          table->SetCellBorderLightColor(v == cmbCellBorderLightColor->GetAutoColor() ? clNone : v, r, c);
        }
      }
      // Rows without a chosen cell keep their alignment and print setting.
      if (!rowHasChosen) continue;
      if (rgRowVAlign->GetItemIndex() >= 0) table->SetRowVAlign(RowVAlignOfEntry(rgRowVAlign->GetItemIndex()), r);
      // The grey state means that the rows differed and the user didn't decide, so nothing is
      // written.
      if (cbRowKeepTogether->GetState() != dcsGrayed) table->SetRowKeepTogether(cbRowKeepTogether->GetChecked(), r);
    }
  }
  rve->EndItemModify(n, modify);
  rve->Change();
}

// ---- defaults of new tables ---------------------------------------------------------------------------------

void TRVTablePages::FillTableAction(TComponent* AAction) {
  // The counterpart of GetTable for new tables: the same settings go into the action's fields, but
  // in the program's units, which needn't be those of the document's style. Cell settings such as
  // width and colour have no place here.
  auto* a = dynamic_cast<TrvActionInsertTable*>(AAction);
  // Failing loudly shows a wrong entry in the list of actions, which would otherwise be skipped
  // unnoticed.
  if (!a) throw EInvalidCast(u"Invalid class typecast");
  TRVAControlPanel* panel = Form.GetControlPanel();
  const TRVStyleUnits pu = panel->UnitsProgram;
  TRVStyle* st = Form.FRVStyle;
  // Converts values held in style units, that is the spacings and border widths from the record.
  // Numbers read from the edits don't need it, because RVUnitsToUnitsEx brings them straight to
  // the program's units.
  auto U = [st, pu](TRVStyleLength v) { return st ? st->GetAsDifferentUnits(v, pu) : v; };
  TRVTablePropRecord& p = TableProps;
  a->BestWidth = GetTableBestWidth(pu, a->BestWidth);
  if (!seCellHPadding->GetText().empty())
    a->CellHPadding = TRVStyle::RVUnitsToUnitsEx(seCellHPadding->GetValue(), SmallUnits(), pu);
  if (!seCellVPadding->GetText().empty())
    a->CellVPadding = TRVStyle::RVUnitsToUnitsEx(seCellVPadding->GetValue(), SmallUnits(), pu);
  // As in GetTable, this has to precede the use of the spacings.
  NormalizeTableSpacing();
  a->GetVisibleBorders()->SetValues(p.Table.VBLeft, p.Table.VBTop, p.Table.VBRight, p.Table.VBBottom);
  a->CellHSpacing = U(p.CellHSpacing);
  a->CellVSpacing = U(p.CellVSpacing);
  const auto [bh, bv] = BorderSpacings();
  a->BorderHSpacing = U(bh);
  a->BorderVSpacing = U(bv);
  if (const int o = ChosenTableOpacity(); o >= 0) a->Opacity = o;
  WriteColors(*a);
  if (!seRowBandSize->GetText().empty()) a->RowBandSize = static_cast<int>(seRowBandSize->AsInteger());
  if (!seColBandSize->GetText().empty()) a->ColBandSize = static_cast<int>(seColBandSize->AsInteger());
  a->BorderWidth = U(p.Table.BorderWidth);
  a->BorderStyle = p.Table.BorderStyle;
  a->CellBorderWidth = U(p.Cell.BorderWidth);
  a->CellBorderStyle = p.Cell.BorderStyle;
  // One alignment and one print setting serve for all rows of a new table. If the chosen rows
  // differed, the action keeps what it had.
  if (rgRowVAlign->GetItemIndex() >= 0) a->RowsVAlign = RowVAlignOfEntry(rgRowVAlign->GetItemIndex());
  if (cbRowKeepTogether->GetState() != dcsGrayed) a->RowsKeepTogether = cbRowKeepTogether->GetChecked();
  // An unchanged background leaves the action's picture alone. A changed one without a picture
  // passes null to remove it.
  if (p.Table.BackgroundChanged) {
    a->BackgroundStyle = p.Table.BackgroundStyle;
    if (p.Table.BackgroundImage) {
      TPicture picture;
      picture.SetGraphic(p.Table.BackgroundImage.get());
      a->SetBackgroundPicture(&picture);
    } else {
      a->SetBackgroundPicture(nullptr);
    }
  }
  // Changed in place, so the action's other print options stay as they are.
  if (cbNoSplit->GetChecked())
    a->TablePrintOptions.Exclude(rvtoRowsSplit);
  else
    a->TablePrintOptions.Include(rvtoRowsSplit);
  a->HeadingRowCount = static_cast<int>(seHRC->AsInteger());
}

// Registers a factory rather than an object, so each call with a form makes a separate set of
// pages bound to that form.
void RegisterItemPropTablePages() {
  RegisterItemPropPages(300, [](TfrmRVItemProp& f) { return std::make_unique<TRVTablePages>(f); });
}
