/*
 * Carries out the commands for page breaks, text flow around objects, object properties, object
 * position and background. Each UpdateTarget decides whether its command is offered, and
 * ExecuteTarget finds its target again, since the caret may have moved. Many of them work on the
 * top-level editor, which is the editor of the innermost table cell when one is being edited. Page
 * breaks differ between plain text, where the paragraph gets the break, and table cells, where the
 * row does. The dialog commands change the document only after OK.
 */
#include "ui/actions/RVAObjectActions.h"

#include <memory>

#include "engine/document/RVBreakItem.h"
#include "engine/document/RVFieldItems.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVTextItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "platform/base/FreeNotify.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAInsertTable.h"
#include "ui/actions/dialogs/RVBackDlg.h"
#include "ui/actions/dialogs/RVItemPropDlg.h"

TAVRELO_CLASS_INFO(TrvActionInsertPageBreak, TrvAction)
TAVRELO_CLASS_INFO(TrvActionRemovePageBreak, TrvAction)
TAVRELO_CLASS_INFO(TrvActionClearTextFlow, TrvAction)
TAVRELO_CLASS_INFO(TrvActionClearLeft, TrvActionClearTextFlow)
TAVRELO_CLASS_INFO(TrvActionClearRight, TrvActionClearTextFlow)
TAVRELO_CLASS_INFO(TrvActionClearBoth, TrvActionClearTextFlow)
TAVRELO_CLASS_INFO(TrvActionClearNone, TrvActionClearTextFlow)
TAVRELO_CLASS_INFO(TrvActionItemProperties, TrvAction)
TAVRELO_CLASS_INFO(TrvActionVAlign, TrvAction)
TAVRELO_CLASS_INFO(TrvActionBackground, TrvAction)

namespace {
// Null both when nothing is edited in place and when the in-place editor isn't that of a table
// cell.
TRVTableInplaceEdit* CellEditorOf(TCustomViroZereEdit* Editor) {
  return Editor ? dynamic_cast<TRVTableInplaceEdit*>(Editor->GetInplaceEditor()) : nullptr;
}

// Sets or clears the page break before a row of the table that Holder shows; in a page-layout
// document the table item is modified as one (its pages are laid out again).
void SetRowBreak(TCustomViroZereEdit* Holder, TRVTableItemInfo* Table, int Row, bool Value) {
  const bool paged = Holder->GetRVData()->GetScaleViroZereInterface() != nullptr;
  // Holder must be the editor whose document directly holds the table; otherwise the number is
  // negative and the row changes without the item being modified as a whole.
  const int itemNo = Holder->GetItemNo(Table);
  int modify = 0;
  // The row has to change between the begin and end calls; modify carries what the first one noted
  // to the second.
  if (paged && itemNo >= 0) Holder->BeginItemModify(itemNo, modify);
  Table->SetRowPageBreakBefore(Value, Row);
  if (paged && itemNo >= 0) Holder->EndItemModify(itemNo, modify);
  Holder->Change();
  Holder->Invalidate();
}

// The selection's first and last items (normalized), or the caret's item twice.
void SelectedItems(TCustomViroZereEdit* Editor, int& First, int& Last) {
  int so = 0, eo = 0;
  Editor->GetSelectionBounds(First, so, Last, eo, /*Normalize=*/true);
  // The caret's item can itself be negative, so callers test First before using it.
  if (First < 0 || Last < 0) First = Last = Editor->GetCurItemNo();
}
}  // namespace

// ---- page breaks ----------------------------------------------------------------------------------------

TrvActionInsertPageBreak::TrvActionInsertPageBreak(TComponent* AOwner) : TrvAction(AOwner) {
  FMessageID = rvam_act_InsertPageBreak;
}

void TrvActionInsertPageBreak::UpdateTarget(TObject* Target) {
  bool enabled = false;
  TRVAControlPanel* panel = GetControlPanel();
  TCustomViroZereEdit* E = GetControl(Target);
  if (E && panel->ActionsEnabled && !FDisabled) {
    // Only the main document has pages to break: headers, footers and notes have none (a note
    // being edited stands alone, but its item lives in the main document).
    const bool mainDoc = RVAGetActiveEditor(E, /*MainDoc=*/true) == E && !E->HasOwnerItemInMainDoc();
    // Inside a cell the break would go to the table row, so the row has to allow one.
    enabled = mainDoc && (!CellEditorOf(E) || CanInsertTableRowPageBreak(E));
  }
  SetEnabled(enabled);
}

void TrvActionInsertPageBreak::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return;
  TRVTableInplaceEdit* cell = CellEditorOf(E);
  if (!cell) {
    E->InsertPageBreak();
    return;
  }
  // Tested again because a command can be executed without an update just before it.
  if (CanInsertTableRowPageBreak(E)) SetRowBreak(E, cell->FTable, cell->FRow, /*Value=*/true);
}

TrvActionRemovePageBreak::TrvActionRemovePageBreak(TComponent* AOwner) : TrvAction(AOwner) {
  FMessageID = rvam_act_RemovePageBreak;
}

void TrvActionRemovePageBreak::UpdateTarget(TObject* Target) {
  bool enabled = false;
  TRVAControlPanel* panel = GetControlPanel();
  TCustomViroZereEdit* E = GetControl(Target);
  if (E && panel->ActionsEnabled && !FDisabled) {
    TCustomViroZereEdit* T = E->GetTopLevelEditor();
    const int cur = T->GetCurItemNo();
    // The break before the caret's own paragraph is looked for first and the row's break second.
    // ExecuteTarget keeps the same order, so the command removes the break it was enabled for.
    if (cur >= 0 && T->GetRVData()->GetPageBreaksBeforeItems(T->GetRVData()->GetFirstParaItem(cur)))
      enabled = true;
    else
      enabled = CellEditorOf(E) && TableRowHasPageBreak(E);
  }
  SetEnabled(enabled);
}

void TrvActionRemovePageBreak::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return;
  TCustomViroZereEdit* T = E->GetTopLevelEditor();
  const int cur = T->GetCurItemNo();
  if (cur >= 0 && T->GetRVData()->GetPageBreaksBeforeItems(T->GetRVData()->GetFirstParaItem(cur))) {
    T->RemoveCurrentPageBreak();
    return;
  }
  // The innermost cell being edited, and the editor that holds its table.
  TCustomViroZereEdit* holder = E;
  TRVTableInplaceEdit* cell = CellEditorOf(E);
  if (!cell) return;
  // Goes down through nested tables. For a cell edited inside a cell of an outer table, it ends
  // with holder as the outer cell's editor and cell as the inner one, so the row and the table
  // belong together.
  while (TRVTableInplaceEdit* inner = CellEditorOf(cell)) {
    holder = cell;
    cell = inner;
  }
  if (TableRowHasPageBreak(E)) SetRowBreak(holder, cell->FTable, cell->FRow, /*Value=*/false);
}

// ---- text flow ---------------------------------------------------------------------------------------------

TrvActionClearTextFlow::TrvActionClearTextFlow(TComponent* AOwner) : TrvAction(AOwner) { SetCheckable(true); }
TrvActionClearLeft::TrvActionClearLeft(TComponent* AOwner) : TrvActionClearTextFlow(AOwner) {
  FMessageID = rvam_act_ClearLeft;
}
TrvActionClearRight::TrvActionClearRight(TComponent* AOwner) : TrvActionClearTextFlow(AOwner) {
  FMessageID = rvam_act_ClearRight;
}
TrvActionClearBoth::TrvActionClearBoth(TComponent* AOwner) : TrvActionClearTextFlow(AOwner) {
  FMessageID = rvam_act_ClearBoth;
}
TrvActionClearNone::TrvActionClearNone(TComponent* AOwner) : TrvActionClearTextFlow(AOwner) {
  FMessageID = rvam_act_ClearNone;
}

void TrvActionClearTextFlow::UpdateTarget(TObject* Target) {
  bool enabled = false, checked = false;
  TCustomViroZereEdit* E = GetControl(Target);
  TCustomViroZereEdit* T = E ? E->GetTopLevelEditor() : nullptr;
  if (T && IsAvailable() && T->GetStyle() && !T->GetEditRVData()->FPartialSelectedItem) {
    enabled = true;
    int first = 0, last = 0;
    SelectedItems(T, first, last);
    if (first >= 0) {
      int from = first, to = last;
      // Only the start of the first selected paragraph section decides the check mark; later
      // paragraphs with other settings don't change it.
      T->GetRVData()->ExpandToParaSection(first, last, from, to);
      // Both sides must agree, so a paragraph that clears left and right doesn't check a command
      // that clears the left side alone.
      checked =
          T->GetRVData()->GetClearLeft(from) == ClearsLeft() && T->GetRVData()->GetClearRight(from) == ClearsRight();
    }
  }
  SetEnabled(enabled);
  SetChecked(checked);
}

void TrvActionClearTextFlow::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (E) E->GetTopLevelEditor()->ClearTextFlow(ClearsLeft(), ClearsRight());
}

// ---- object properties --------------------------------------------------------------------------------------

TrvActionItemProperties::TrvActionItemProperties(TComponent* AOwner) : TrvAction(AOwner) {
  FMessageID = rvam_act_ItemProperties;
}

TrvActionItemProperties::~TrvActionItemProperties() {
  // Clearing the links takes the handlers off the linked components. They hold a pointer to this
  // command and would otherwise be called after it is gone.
  SetActionInsertHLine(nullptr);
  SetActionInsertTable(nullptr);
}

void TrvActionItemProperties::SetActionInsertHLine(TComponent* v) {
  // Setting the same component again must not register a second handler.
  if (v == FActionInsertHLine) return;
  if (FActionInsertHLine) RemoveFreeNotifyHandler(FActionInsertHLine, this);
  FActionInsertHLine = v;
  if (v)
    AddFreeNotifyHandler(v, this, [this](TComponent* Gone) {
      // Both fields are tested because one component may be linked in both; the one call then
      // clears them together.
      if (Gone == FActionInsertHLine) FActionInsertHLine = nullptr;
      if (Gone == FActionInsertTable) FActionInsertTable = nullptr;
    });
}

void TrvActionItemProperties::SetActionInsertTable(TComponent* v) {
  if (v == FActionInsertTable) return;
  if (FActionInsertTable && FActionInsertTable != FActionInsertHLine) RemoveFreeNotifyHandler(FActionInsertTable, this);
  FActionInsertTable = v;
  if (v && v != FActionInsertHLine)
    AddFreeNotifyHandler(v, this, [this](TComponent* Gone) {
      if (Gone == FActionInsertHLine) FActionInsertHLine = nullptr;
      if (Gone == FActionInsertTable) FActionInsertTable = nullptr;
    });
}

TComponent* TrvActionItemProperties::FindInsertHLineAction() const {
  // A linked command wins; otherwise the first component of the same owner that offers the line
  // defaults is taken, in component order. Null when there is neither.
  if (FActionInsertHLine) return FActionInsertHLine;
  if (TComponent* owner = Owner())
    for (int i = 0; i < owner->ComponentCount(); ++i)
      if (dynamic_cast<IRVAInsertHLineDefaults*>(owner->GetComponent(i))) return owner->GetComponent(i);
  return nullptr;
}

void TrvActionItemProperties::CollectInsertTableActions(std::vector<TComponent*>& List) const {
  ::CollectInsertTableActions(this, FActionInsertTable, List);
}

bool TrvActionItemProperties::CanApply(TCustomViroZereEdit* Edit) {
  if (!Edit) return false;
  TCustomRVItemInfo* I = Edit->GetCurrentItem();
  if (!I) return false;
  TCustomViroZereEdit* top = Edit->GetTopLevelEditor();
  // With a selection, it has to lie within one item, and that item must be the current one. A
  // selection from item 4 to item 5 is refused even if the caret is on a picture.
  if (top->SelectionExists()) {
    int s = 0, so = 0, e = 0, eo = 0;
    top->GetSelectionBounds(s, so, e, eo, /*Normalize=*/true);
    if (s != e || s < 0 || top->GetRVData()->GetItem(s) != I) return false;
  }
  // A table counts only while something in it is edited in place.
  bool result = dynamic_cast<TRVGraphicItemInfo*>(I) || dynamic_cast<TRVBreakItemInfo*>(I) ||
                dynamic_cast<TRVSidenoteItemInfo*>(I) || I->StyleNo == ItemKindSequence ||
                dynamic_cast<TCustomRVPageNumberItemInfo*>(I) ||
                (dynamic_cast<TRVTableItemInfo*>(I) && Edit->GetInplaceEditor());
  // The event is asked only about items the built-in dialog doesn't take, and only when a custom
  // dialog handler is set, as nothing else could show them.
  if (!result && OnCanApply && OnCustomItemPropertiesDialog) OnCanApply(this, Edit, I, result);
  return result;
}

void TrvActionItemProperties::UpdateTarget(TObject* Target) {
  bool enabled = false;
  TRVAControlPanel* panel = GetControlPanel();
  TCustomViroZereEdit* E = GetControl(Target);
  if (E && panel->ActionsEnabled && !FDisabled && panel->UserInterface != rvauiText) {
    TCustomViroZereEdit* T = E->GetTopLevelEditor();
    enabled = CanApply(T);
    // In a note that is edited on its own, the current item may have no properties to show; the
    // editor of the main document that holds the note item is then tried. The cast may give null,
    // which CanApply refuses.
    if (!enabled && T->HasOwnerItemInMainDoc())
      enabled = CanApply(dynamic_cast<TCustomViroZereEdit*>(T->GetOwnerItemInMainDocEditor()));
  }
  SetEnabled(enabled);
}

void TrvActionItemProperties::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return;
  // The same step to the main document as in UpdateTarget, but E itself moves, so the dialog and
  // the change both work on the note item there.
  if (!CanApply(E) && E->GetTopLevelEditor()->HasOwnerItemInMainDoc()) {
    E = dynamic_cast<TCustomViroZereEdit*>(E->GetTopLevelEditor()->GetOwnerItemInMainDocEditor());
    if (!E) return;
  }
  // Asked before any dialog opens, so the user doesn't fill one in for a document that refuses
  // changes.
  if (!E->CanChange()) return;
  if (OnCustomItemPropertiesDialog) {
    // The built-in dialog follows unless the handler sets this to false.
    bool doDefault = true;
    OnCustomItemPropertiesDialog(this, E, doDefault);
    if (!doDefault) return;
  }
  TfrmRVItemProp frm(GetDialogOwner(E), GetControlPanel(), E->GetUseVCLThemes());
  frm.Filter = GraphicFilter;
  frm.BackgroundFilter = BackgroundGraphicFilter;
  CollectInsertTableActions(frm.ActionsInsertTable);
  frm.ActionInsertHLine = FindInsertHLineAction();
  // SetItem has to accept the item before the dialog is shown, and GetItem writes the settings
  // back only after OK.
  if (frm.SetItem(E) && frm.ShowModal() == mrOk) frm.GetItem(E);
}

// ---- object position ----------------------------------------------------------------------------------------

TrvActionVAlign::TrvActionVAlign(TComponent* AOwner) : TrvAction(AOwner) { FMessageID = rvam_act_VAlign; }

// Gives the item number of the one object the command can align, or -1. UpdateTarget and
// ExecuteTarget both use it, so they agree on the object.
int TrvActionVAlign::GetObjectNo(TCustomViroZereEdit* Editor) {
  int n = -1;
  if (Editor->SelectionExists()) {
    int s = 0, so = 0, e = 0, eo = 0;
    Editor->GetSelectionBounds(s, so, e, eo, /*Normalize=*/true);
    // Text items have a style number of 0 or more, so a selection within text finds no object. At
    // the caret there is no such test; the casts below turn text away.
    if (s == e && s >= 0 && Editor->GetRVData()->GetItemStyle(s) < 0) n = s;
  } else {
    n = Editor->GetCurItemNo();
  }
  if (n < 0) return -1;
  TCustomRVItemInfo* O = Editor->GetRVData()->GetItem(n);
  // List markers, tabs and notes are excluded by name, so that a rectangular item of one of these
  // kinds isn't offered a position.
  const bool ok = dynamic_cast<TRVRectItemInfo*>(O) && !dynamic_cast<TRVMarkerItemInfo*>(O) &&
                  !dynamic_cast<TRVTabItemInfo*>(O) && !dynamic_cast<TCustomRVNoteItemInfo*>(O);
  return ok ? n : -1;
}

void TrvActionVAlign::UpdateTarget(TObject* Target) {
  bool enabled = false;
  TRVAControlPanel* panel = GetControlPanel();
  TCustomViroZereEdit* E = GetControl(Target);
  if (E && panel->ActionsEnabled && !FDisabled && panel->UserInterface != rvauiRTF && panel->UserInterface != rvauiText)
    enabled = GetObjectNo(E->GetTopLevelEditor()) >= 0;
  SetEnabled(enabled);
}

void TrvActionVAlign::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return;
  TCustomViroZereEdit* T = E->GetTopLevelEditor();
  const int n = GetObjectNo(T);
  if (n < 0) return;
  TfrmRVObjectAlign frm(GetDialogOwner(T), GetControlPanel(), T->GetUseVCLThemes());
  // The dialog opens with the item's present position, so OK without a change gives the same value
  // back.
  frm.SetVAlign(T->GetRVData()->GetItemVAlign(n));
  if (frm.ShowModal() == mrOk) T->SetItemVAlignEd(n, frm.GetVAlign());
}

// ---- background ------------------------------------------------------------------------------------------------

TrvActionBackground::TrvActionBackground(TComponent* AOwner) : TrvAction(AOwner) { FMessageID = rvam_act_Background; }

void TrvActionBackground::UpdateTarget(TObject* Target) {
  TRVAControlPanel* panel = GetControlPanel();
  SetEnabled(GetControl(Target) && panel->ActionsEnabled && !FDisabled && panel->UserInterface != rvauiText &&
             panel->UserInterface != rvauiRTF);
}

void TrvActionBackground::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return;
  TfrmRVBack frm(GetDialogOwner(E), GetControlPanel(), E->GetUseVCLThemes());
  frm.Init(E, CanChangeMargins, this);
  // Cancel leaves the document and the remembered image file name as they were, and no event is
  // sent.
  if (frm.ShowModal() != mrOk) return;
  frm.GetResult(E);
  // Stored before the events, so their handlers find the result in the document and the new file
  // name in the command. The command's own OnChange comes first, then the panel's event.
  FImageFileName = frm.ImageFileName;
  if (OnChange) OnChange(this, E);
  GetControlPanel()->DoOnBackgroundChange(this, E);
}
