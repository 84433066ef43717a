/*
 * Runs the table properties dialog on one table and writes its pages back. SetTable fills the
 * pages before the dialog is shown, and GetTable runs only after OK, inside an undo group. The
 * same pages then supply the defaults for the insert-table commands, gathered from the linked
 * command or from the owner.
 */
#include "ui/actions/RVATableProps.h"

#include "engine/editor/RVEdit.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAInsertTable.h"
#include "ui/actions/dialogs/RVItemPropTable.h"

TAVRELO_CLASS_INFO(TrvActionTableProperties, TrvActionTableCell)

TrvActionTableProperties::TrvActionTableProperties(TComponent* AOwner) : TrvActionTableCell(AOwner) {
  FMessageID = rvam_act_TableProperties;
}

// Going through the setter with null ends the link to the insert-table command before this object
// is gone.
TrvActionTableProperties::~TrvActionTableProperties() { SetActionInsertTable(nullptr); }

void TrvActionTableProperties::SetActionInsertTable(TComponent* v) { LinkPartner(this, FActionInsertTable, v); }

void TrvActionTableProperties::CollectInsertTableActions(std::vector<TComponent*>& List) const {
  ::CollectInsertTableActions(this, FActionInsertTable, List);
}

bool TrvActionTableProperties::ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int /*ItemNo*/) {
  TfrmRVItemProp frm(GetDialogOwner(Editor), GetControlPanel(), Editor->GetUseVCLThemes());
  auto* pages = frm.FindPages<TRVTablePages>();
  if (!pages) return false;
  frm.BackgroundFilter = BackgroundGraphicFilter;
  pages->SetTable(Table, /*TableOnly=*/false);
  if (frm.ShowModal() != mrOk) return false;
  Editor->BeginUndoGroup(rvutTable);
  Editor->SetUndoGroupMode(/*GroupUndo=*/true);
  try {
    pages->GetTable(Editor, Table);
    if (frm.IsDefaultChecked()) {
      CollectInsertTableActions(frm.ActionsInsertTable);
      for (TComponent* a : frm.ActionsInsertTable) pages->FillTableAction(a);
    }
  } catch (...) {
    // Group mode is switched off on this path too, so a failed write does not leave it on for
    // later edits.
    Editor->SetUndoGroupMode(/*GroupUndo=*/false);
    throw;
  }
  Editor->SetUndoGroupMode(/*GroupUndo=*/false);
  return true;
}
