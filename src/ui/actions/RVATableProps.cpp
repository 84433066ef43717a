#include "ui/actions/RVATableProps.h"

#include "engine/editor/RVEdit.h"
#include "platform/base/FreeNotify.h"
#include "ui/actions/dialogs/RVItemPropTable.h"

TAVRELO_CLASS_INFO(TrvActionTableProperties, TrvActionTableCell)

TrvActionTableProperties::TrvActionTableProperties(TComponent* AOwner) : TrvActionTableCell(AOwner) {
  FMessageID = rvam_act_TableProperties;
}

TrvActionTableProperties::~TrvActionTableProperties() { SetActionInsertTable(nullptr); }

void TrvActionTableProperties::SetActionInsertTable(TComponent* v) {
  if (v == FActionInsertTable) return;
  if (FActionInsertTable) RemoveFreeNotifyHandler(FActionInsertTable, this);
  FActionInsertTable = v;
  if (v)
    AddFreeNotifyHandler(v, this, [this](TComponent* Gone) {
      if (Gone == FActionInsertTable) FActionInsertTable = nullptr;
    });
}

void TrvActionTableProperties::CollectInsertTableActions(std::vector<TComponent*>& List) const {
  List.clear();
  if (FActionInsertTable) {
    List.push_back(FActionInsertTable);
    return;
  }
  if (TComponent* owner = Owner())
    for (int i = 0; i < owner->ComponentCount(); ++i)
      if (owner->GetComponent(i)->ClassInfo().ClassName == u"TrvActionInsertTable")
        List.push_back(owner->GetComponent(i));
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
    Editor->SetUndoGroupMode(/*GroupUndo=*/false);
    throw;
  }
  Editor->SetUndoGroupMode(/*GroupUndo=*/false);
  return true;
}
