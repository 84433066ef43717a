/*
 * Tables are inserted in two ways that meet in InsertTable: ExecuteTarget asks for the size in a
 * modal dialog, and ShowTableSizeDialog opens a popup grid whose closing triggers the insertion.
 * InsertTable creates the item, AssignDefaults copies the action's settings into it, OnInserting
 * may adjust it, and then the editor receives it. Lengths in the action are in the panel's program
 * units, or pixels without a panel, and are converted to the document's units on the way. While
 * the grid is open the action holds pointers to both the grid and the target editor, and these
 * must be cleared when either goes away.
 */
#include "ui/actions/RVAInsertTable.h"

#include "engine/editor/RVEdit.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTableCellEditor.h"
#include "platform/base/FreeNotify.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/dialogs/RVInsTableDlg.h"

namespace {

// The text width (pixels) of the editor's formatted document, less the margin the new table's
// column widths keep free.
int TableTextWidth(TCustomViroZereEdit* Editor) {
  // A text width of 610 pixels gives 600. Data that is not formatted has no width to offer and
  // gives 0, which leads AssignDefaults to set no cell widths.
  auto* Data = dynamic_cast<TCustomRVFormattedData*>(Editor->GetRVData());
  return Data ? Data->TextWidth - 10 : 0;
}

}  // namespace

// ---- the command -------------------------------------------------------------------------------------

const TClassInfo& TrvActionInsertTable::StaticClassInfo() {
  using A = TrvActionInsertTable;
  // The description is built on the first call and shared by all later ones.
  static const TClassInfo info = TClassInfoBuilder<A>(u"TrvActionInsertTable", &TrvAction::StaticClassInfo())
                                     .Integer(u"RowCount", &A::GetRowCount, &A::SetRowCount, 2)
                                     .Integer(u"ColCount", &A::GetColCount, &A::SetColCount, 2)
                                     .Integer(u"BestWidth", &A::GetBestWidth, &A::SetBestWidth, 0)
                                     .Integer(u"HeadingRowCount", &A::GetHeadingRowCount, &A::SetHeadingRowCount, 0)
                                     .Integer(u"BorderWidth", &A::GetBorderWidth, &A::SetBorderWidth, 1)
                                     .Integer(u"BorderVSpacing", &A::GetBorderVSpacing, &A::SetBorderVSpacing, 2)
                                     .Integer(u"BorderHSpacing", &A::GetBorderHSpacing, &A::SetBorderHSpacing, 2)
                                     .Integer(u"CellBorderWidth", &A::GetCellBorderWidth, &A::SetCellBorderWidth, 1)
                                     .Integer(u"CellHPadding", &A::GetCellHPadding, &A::SetCellHPadding, 1)
                                     .Integer(u"CellVPadding", &A::GetCellVPadding, &A::SetCellVPadding, 1)
                                     .Integer(u"VRuleWidth", &A::GetVRuleWidth, &A::SetVRuleWidth, 0)
                                     .Integer(u"HRuleWidth", &A::GetHRuleWidth, &A::SetHRuleWidth, 0)
                                     .Integer(u"CellVSpacing", &A::GetCellVSpacing, &A::SetCellVSpacing, 2)
                                     .Integer(u"CellHSpacing", &A::GetCellHSpacing, &A::SetCellHSpacing, 2)
                                     .String(u"ItemText", &A::GetItemText, &A::SetItemText)
                                     .Build();
  return info;
}

TrvActionInsertTable::TrvActionInsertTable(TComponent* AOwner)
    : TrvAction(AOwner), FVisibleBorders(std::make_unique<TRVBooleanRect>(true)) {
  FMessageID = rvam_act_InsertTable;
  // AssignDefaults writes every one of these colours to a new table, so they start from the table
  // class's own defaults. Otherwise a colour nobody set would replace the table's default.
  for (int i = 0; i < RVTableColorPropertyCount; ++i)
    FColors[static_cast<std::size_t>(i)] =
        TRVTableItemInfo::GetDefaultColorValue(static_cast<TRVTableColorProperty>(i));
}

TrvActionInsertTable::~TrvActionInsertTable() {
  // An open size grid must never call back into a destroyed action.
  if (FTableSizeDialog) FTableSizeDialog->OnDestroy = nullptr;
  // The notification handler registered on the editor captures this action, so it must be removed
  // before the action is gone.
  ForgetTableSizeEditor();
}

// The hint follows the insert-table caption with the second caption between them.
void TrvActionInsertTable::Localize() {
  const TRVAControlPanel* Panel = GetControlPanel();
  SetCaption(GetRVAMessage(rvam_act_InsertTable, Panel));
  SetHint(GetRVAMessage(rvam_act_InsertTableH, Panel));
}

TPicture* TrvActionInsertTable::GetBackgroundPicture() {
  // The picture is made on first access, so merely reading it leaves an empty picture behind. That
  // is why AssignDefaults checks for a graphic as well as for the picture.
  if (!FBackgroundPicture) FBackgroundPicture = std::make_unique<TPicture>();
  return FBackgroundPicture.get();
}

void TrvActionInsertTable::SetBackgroundPicture(TPicture* Value) {
  // Null drops the picture altogether; any other value is assigned into the action's own object,
  // so the caller's pointer is not kept.
  if (!Value) {
    FBackgroundPicture.reset();
    return;
  }
  GetBackgroundPicture()->Assign(static_cast<const TPicture*>(Value));
}

TRVStyleLength TrvActionInsertTable::GetCellPadding() const {
  // The single padding is the mean of both directions: 2 and 4 give 3. Converting the first
  // operand before adding keeps the sum out of integer arithmetic.
  return static_cast<TRVStyleLength>(Round((static_cast<long double>(CellHPadding) + CellVPadding) / 2));
}

void TrvActionInsertTable::UpdateTarget(TObject* Target) {
  TRVAControlPanel* Panel = GetControlPanel();
  bool Enabled = IsAvailable() && (!Panel || Panel->UserInterface != rvauiText);
  if (Enabled) {
    TCustomViroZereEdit* Editor = GetControl(Target);
    TCustomViroZereEdit* Top = Editor ? Editor->GetTopLevelEditor() : nullptr;
    auto* Data = Top ? dynamic_cast<TCustomRVFormattedData*>(Top->GetRVData()) : nullptr;
    // The check is made on the innermost editor, the one that would receive the table. Having no
    // editor, or one without formatted data, disables the command too.
    Enabled = Data && !Data->FPartialSelectedItem;
  }
  SetEnabled(Enabled);
}

std::unique_ptr<TRVTableItemInfo> TrvActionInsertTable::CreateTableItem(TCustomRVData* RVData, int Rows, int Cols) {
  return TRVTableItemInfo::CreateEx(Rows, Cols, RVData);
}

void TrvActionInsertTable::AssignDefaults(TRVTableItemInfo* Table, TRVHTMLLength ABestWidth, TRVStyle* Style,
                                          int TextWidthPixels) {
  const TRVAControlPanel* Panel = GetControlPanel();
  const TRVStyleUnits Units = Panel ? Panel->UnitsProgram : rvstuPixels;
  // Without a style there is no target unit to convert to, and values pass through unchanged.
  auto U = [&](TRVStyleLength v) { return Style ? Style->DifferentUnitsToUnits(v, Units) : v; };
  // Only a positive best width is a length to convert. Zero, which stands for autosizing, and
  // negative values must reach the table untouched.
  Table->SetBestWidth(ABestWidth > 0 ? U(ABestWidth) : ABestWidth);
  Table->SetOptions(TableOptions);
  Table->SetPrintOptions(TablePrintOptions);
  Table->SetBorderWidth(U(BorderWidth));
  Table->SetBorderStyle(BorderStyle);
  Table->SetBorderVSpacing(U(BorderVSpacing));
  Table->SetBorderHSpacing(U(BorderHSpacing));
  Table->SetCellBorderWidth(U(CellBorderWidth));
  Table->SetOpacity(Opacity);
  Table->SetCellHPadding(U(CellHPadding));
  Table->SetCellVPadding(U(CellVPadding));
  Table->SetCellBorderStyle(CellBorderStyle);
  Table->SetVRuleWidth(U(VRuleWidth));
  Table->SetHRuleWidth(U(HRuleWidth));
  Table->SetCellVSpacing(U(CellVSpacing));
  Table->SetCellHSpacing(U(CellHSpacing));
  Table->SetVOutermostRule(VOutermostRule);
  Table->SetHOutermostRule(HOutermostRule);
  Table->SetHeadingRowCount(HeadingRowCount);
  Table->SetVisibleBorders(FVisibleBorders.get());
  Table->SetBackgroundStyle(BackgroundStyle);
  if (FBackgroundPicture && FBackgroundPicture->GetGraphic())
    Table->SetBackgroundImage(FBackgroundPicture->GetGraphic());
  for (int i = 0; i < RVTableColorPropertyCount; ++i)
    Table->SetColor(static_cast<TRVTableColorProperty>(i), FColors[static_cast<std::size_t>(i)]);
  Table->SetRowBandSize(RowBandSize);
  Table->SetColBandSize(ColBandSize);
  for (int r = 0; r < Table->RowCount(); ++r) {
    Table->GetRows()->GetRow(r)->FKeepTogether = RowsKeepTogether;
    Table->GetRows()->GetRow(r)->FVAlign = RowsVAlign;
  }
  // An autosized table shares the text width among its columns.
  if (Table->GetBestWidth() != 0 || !Style || Table->RowCount() == 0) return;
  // The cell count of the first row serves as the column count for the whole calculation.
  const int n = Table->GetRows()->GetRow(0)->Count();
  if (n <= 0) return;
  const TRVStyleLength W = Style->PixelsToUnits(TextWidthPixels);
  // The table's getters are used because its values are already in document units, so this must
  // follow the setters above. With W 600, two columns, cell spacing 2, border 1, border spacing 2
  // and cell border 1, the deductions are 2, 6 and 4, which leaves 588, or 294 for each column.
  const TRVStyleLength Width =
      (W - (n - 1) * Table->GetCellHSpacing() - 2 * (Table->GetBorderWidth() + Table->GetBorderHSpacing()) -
       2 * n * Table->GetCellBorderWidth()) /
      n;
  // A text area narrower than the borders leaves the widths to the layout.
  if (Width <= 0) return;
  // The width goes to the cells of every row, and positions without a cell are skipped.
  for (int r = 0; r < Table->RowCount(); ++r)
    for (int c = 0; c < Table->GetRows()->GetRow(r)->Count(); ++c)
      if (TRVTableCellData* Cell = Table->GetCells(r, c)) Cell->SetBestWidth(Width);
}

bool TrvActionInsertTable::InsertTable(TCustomViroZereEdit* Editor, int Rows, int Cols, TRVHTMLLength ABestWidth) {
  std::unique_ptr<TRVTableItemInfo> Table = CreateTableItem(Editor->GetRVData(), Rows, Cols);
  AssignDefaults(Table.get(), ABestWidth, Editor->GetStyle(), TableTextWidth(Editor));
  // The handler runs after the defaults and before the insertion, so its changes win and are part
  // of the table when it enters the document.
  if (OnInserting) OnInserting(this, Table.get());
  // Ownership leaves this method with release(), whether or not the insertion succeeds. The plain
  // pointer may be used only after InsertItem has returned true.
  TRVTableItemInfo* Raw = Table.get();
  if (!Editor->InsertItem(ItemText, Table.release())) return false;
  Raw->EditCell(0, 0);
  // The keyboard goes to the first cell, also when the window gets it back only later (after the
  // dialog that asked for the size).
  if (TRVTableInplaceEdit* Cell = Raw->GetInplaceEdit()) Cell->SetFocusSilent();
  return true;
}

void TrvActionInsertTable::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* Editor = GetControl(Target);
  if (!Editor) return;
  TCustomViroZereEdit* Top = Editor->GetTopLevelEditor();
  TRVAControlPanel* Panel = GetControlPanel();
  int Rows = 0, Cols = 0;
  TRVHTMLLength NewWidth = 0;
  {
    // The block ends the dialog's life before the table is inserted, so the values needed later
    // are copied to locals declared outside it.
    TfrmRVInsTable frm(GetDialogOwner(Editor), Panel);
    frm.SetRows(RowCount);
    frm.SetColumns(ColCount);
    // The width offered as optimal is that of the innermost editor, so inside a cell it follows
    // the cell and not the page.
    frm.OptimalBestWidth = TRVStyle::PixelsToUnitsEx(TableTextWidth(Top), Panel ? Panel->UnitsProgram : rvstuPixels);
    frm.SetBestWidth(BestWidth);
    if (frm.ShowModal() != mrOk) return;
    // What was typed counts even when the focus never left the field.
    frm.seRows->CommitOnExit();
    frm.seColumns->CommitOnExit();
    frm.seWidth->CommitOnExit();
    NewWidth = frm.GetBestWidth();
    Rows = frm.GetRows();
    Cols = frm.GetColumns();
    // Without the check mark the entered values serve this one table, and the action's settings
    // stay as they were.
    if (frm.cbRemember->GetChecked()) {
      BestWidth = NewWidth;
      RowCount = Rows;
      ColCount = Cols;
    }
  }
  InsertTable(Top, Rows, Cols, NewWidth);
}

void TrvActionInsertTable::ForgetTableSizeEditor() {
  // The handler has to be removed while the pointer is still known. With no editor stored the call
  // does nothing, so it can be repeated freely.
  if (FTableSizeEditor) RemoveFreeNotifyHandler(FTableSizeEditor, this);
  FTableSizeEditor = nullptr;
}

void TrvActionInsertTable::ShowTableSizeDialog(TCustomViroZereEdit* Target, TControl* Button) {
  // The empty rectangle tells the shared method that no position was given, so without a button
  // the grid opens at the mouse.
  ShowTableSizeDialogFor(Target, Button, TRect{});
}

void TrvActionInsertTable::ShowTableSizeDialogAt(TCustomViroZereEdit* Target, const TRect& ScreenRect) {
  ShowTableSizeDialogFor(Target, nullptr, ScreenRect);
}

void TrvActionInsertTable::ShowTableSizeDialogFor(TCustomViroZereEdit* Target, TControl* Button, const TRect& R) {
  // The state is refreshed for this very target, because the last update may have been made for
  // another editor.
  UpdateTarget(Target);
  if (!GetEnabled()) return;
  if (TfrmRVTableSize* Old = FTableSizeDialog) {
    // Cancelled must be set before the deletion: the destroy handler is TableSizeDialogClosed,
    // which would otherwise insert a table. It also clears FTableSizeDialog and calls
    // OnCloseTableSizeDialog, so that event fires for the replaced grid as well.
    Old->Cancelled = true;
    delete Old;  // its destroy handler runs as usual
  }
  ForgetTableSizeEditor();
  FTableSizeEditor = GetControl(Target);
  // The grid is not modal, so the editor can be destroyed while it is open. The pointer then
  // becomes null, and closing the grid inserts nothing.
  if (FTableSizeEditor)
    AddFreeNotifyHandler(FTableSizeEditor, this, [this](TComponent* Gone) {
      if (static_cast<TComponent*>(FTableSizeEditor) == Gone) FTableSizeEditor = nullptr;
    });
  TRVAControlPanel* Panel = GetControlPanel();
  auto* Dialog = new TfrmRVTableSize(nullptr);
  FTableSizeDialog = Dialog;
  Dialog->Init(GetRVAMessage(rvam_btn_Cancel, Panel), Panel ? Panel->DialogFontName : UnicodeString(u"Tahoma"),
               GetRVALanguageCharset(Panel), Panel ? Panel->DialogFontSize : 8);
  // The grid reports its choice only through its destruction, so this handler is the point where
  // the insertion starts.
  Dialog->OnDestroy = [this](TfrmRVTableSize* Sender) { TableSizeDialogClosed(Sender); };
  // A button takes precedence over the rectangle, and a rectangle without positive width counts as
  // absent.
  if (Button)
    Dialog->PopupAtControl(Button);
  else if (R.Right > R.Left)
    Dialog->PopupAt(R);
  else
    Dialog->PopupAtMouse();
}

void TrvActionInsertTable::TableSizeDialogClosed(TfrmRVTableSize* Dialog) {
  // The editor is copied first because ForgetTableSizeEditor clears the field. Both fields are
  // reset before anything is inserted, so event handlers that run from here on no longer find the
  // closing grid in the action.
  TCustomViroZereEdit* Editor = FTableSizeEditor;
  FTableSizeDialog = nullptr;
  ForgetTableSizeEditor();
  if (!Dialog->Cancelled && Editor) {
    TCustomViroZereEdit* Top = Editor->GetTopLevelEditor();
    // Grid positions count from zero, so row 2 and column 3 give a table of 3 rows and 4 columns.
    // The width is the stored BestWidth, as the grid does not ask for one.
    if (InsertTable(Top, Dialog->grid->GetRow() + 1, Dialog->grid->GetCol() + 1, BestWidth)) {
      Editor->SetFocusSilent();
      // The window is brought to the front only after a successful insertion and only if the form
      // has a handle.
      if (TCustomForm* Form = GetParentForm(Editor))
        if (HWND h = Form->GetHandle()) SetForegroundWindow(h);
    }
  }
  // The event comes after a cancelled or failed choice too, so a listener can rely on it to reset
  // its own state.
  if (OnCloseTableSizeDialog) OnCloseTableSizeDialog(this);
}

void TrvActionInsertTable::ConvertToPixels() {
  const TRVAControlPanel* Panel = GetControlPanel();
  const TRVStyleUnits Units = Panel ? Panel->UnitsProgram : rvstuPixels;
  auto P = [&](TRVStyleLength& v) { v = TRVStyle::GetAsPixelsEx(v, Units); };
  // Zero and negative widths are not lengths in program units and are kept, as in AssignDefaults.
  if (BestWidth > 0) BestWidth = TRVStyle::GetAsPixelsEx(BestWidth, Units);
  // The list names the lengths among the settings. Counts such as HeadingRowCount and RowBandSize
  // have no unit and must stay out; a new length field has to be added here and in ConvertToTwips.
  for (TRVStyleLength* v : {&BorderWidth, &BorderVSpacing, &BorderHSpacing, &CellBorderWidth, &CellHPadding,
                            &CellVPadding, &VRuleWidth, &HRuleWidth, &CellVSpacing, &CellHSpacing})
    P(*v);
}

void TrvActionInsertTable::ConvertToTwips() {
  const TRVAControlPanel* Panel = GetControlPanel();
  // The unit is the one the values are in now, so the panel's setting may change only after this
  // conversion.
  const TRVStyleUnits Units = Panel ? Panel->UnitsProgram : rvstuPixels;
  auto T = [&](TRVStyleLength& v) { v = TRVStyle::GetAsTwipsEx(v, Units); };
  if (BestWidth > 0) BestWidth = TRVStyle::GetAsTwipsEx(BestWidth, Units);
  for (TRVStyleLength* v : {&BorderWidth, &BorderVSpacing, &BorderHSpacing, &CellBorderWidth, &CellHPadding,
                            &CellVPadding, &VRuleWidth, &HRuleWidth, &CellVSpacing, &CellHSpacing})
    T(*v);
}

void CollectInsertTableActions(const TComponent* Self, TComponent* Linked, std::vector<TComponent*>& List) {
  List.clear();
  // A linked component is the sole result, and the owner is then not searched. With neither a link
  // nor a component as owner the list stays empty, which callers must expect.
  if (Linked)
    List.push_back(Linked);
  else if (auto* Owner = dynamic_cast<TComponent*>(Self->GetOwner()))
    FindComponentsOfClass(Owner, TrvActionInsertTable::StaticClassInfo(), List);
}
