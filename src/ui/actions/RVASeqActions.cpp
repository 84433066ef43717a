/*
 * Inserts automatically numbered fields into the editor, either alone or inside a caption
 * paragraph, and presets where sidenotes and text boxes sit. Both insert commands fill in their
 * counter name and number type once, let a dialog change them, and store an accepted choice back
 * in the action, so the next dialog opens with it. The caption command first tests the object at
 * the caret, and its insertion step then reads the stored settings rather than taking them as
 * arguments. The box classes at the end are plain constructors that share no state with the
 * commands.
 */
#include "ui/actions/RVASeqActions.h"

#include <memory>

#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVSeqItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "engine/tables/RVTable.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/dialogs/RVNumSeqDlg.h"
#include "ui/texts/RVALocalize.h"

TAVRELO_CLASS_INFO(TrvActionInsertNumSequence, TrvAction)
TAVRELO_CLASS_INFO(TrvActionInsertNumber, TrvActionInsertNumSequence)
TAVRELO_CLASS_INFO(TrvActionInsertCaption, TrvActionInsertNumSequence)

TrvActionInsertNumSequence::TrvActionInsertNumSequence(TComponent* AOwner)
    : TrvAction(AOwner), FDefaultCounter(rvam_seq_Numbering) {}

// A SeqName or NumberType set beforehand survives only if UseDefaults is cleared too; otherwise
// the first execution overwrites both. The name is kept as text, so a later change of language
// doesn't alter it. Callers run this before looking for an editor, so even a cancelled or
// editorless execution uses up the flag.
void TrvActionInsertNumSequence::ApplyDefaults() {
  if (!UseDefaults) return;
  SeqName = GetRVAMessage(FDefaultCounter, nullptr);
  NumberType = rvseqDecimal;
  UseDefaults = false;
}

void TrvActionInsertNumSequence::UpdateTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  SetEnabled(E && IsAvailable() && !E->GetTopLevelEditor()->GetEditRVData()->FPartialSelectedItem);
}

// ---- insert number ----------------------------------------------------------------------------------------

TrvActionInsertNumber::TrvActionInsertNumber(TComponent* AOwner) : TrvActionInsertNumSequence(AOwner) {
  FMessageID = rvam_act_InsertNumber;
  FDefaultCounter = rvam_seq_Numbering;
}

void TrvActionInsertNumber::ExecuteTarget(TObject* Target) {
  ApplyDefaults();
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return;
  TfrmRVNumSeq frm(GetDialogOwner(E), GetControlPanel(), E->GetUseVCLThemes());
  frm.Init(E->GetStyle(), GetSeqNameList(E), SeqName, NumberType);
  if (frm.ShowModal() != mrOk) return;
  // Unlike the name and type, these two are locals: a start value or reset chosen for one number
  // isn't carried over to the next.
  int startFrom = 1;
  bool reset = false;
  frm.GetSeqProperties(SeqName, NumberType, startFrom, reset);
  TCustomViroZereEdit* T = E->GetTopLevelEditor();
  E->InsertItem(u"", new TRVSeqItemInfo(T->GetRVData(), SeqName, static_cast<TRVSeqType>(NumberType),
                                        T->GetCurTextStyleNo(), startFrom, reset));
}

// ---- insert caption ----------------------------------------------------------------------------------------

TrvActionInsertCaption::TrvActionInsertCaption(TComponent* AOwner) : TrvActionInsertNumSequence(AOwner) {
  FMessageID = rvam_act_InsertItemCaption;
  FDefaultCounter = rvam_seq_Figure;
}

bool TrvActionInsertCaption::CanInsertCaption(TCustomViroZereEdit* Editor) {
  if (!Editor) return false;
  TCustomViroZereEdit* T = Editor->GetTopLevelEditor();
  const int n = T->GetCurItemNo();
  if (n < 0) return false;
  TCustomRVItemInfo* item = T->GetRVData()->GetItem(n);
  if (T->SelectionExists()) {
    int s = 0, so = 0, e = 0, eo = 0;
    // Normalized bounds make the test independent of the direction of selecting. With the caret at
    // item 3, a selection within item 3 passes, while one from item 3 to item 4 is refused.
    T->GetSelectionBounds(s, so, e, eo, /*Normalize=*/true);
    if (s != e || s != n) return false;
  }
  if (item->GetBoolValue(rvbpFloating)) return false;
  bool result = dynamic_cast<TRVGraphicItemInfo*>(item) || dynamic_cast<TRVTableItemInfo*>(item);
  // The handler is asked only about items that are neither floating nor a picture or table, and
  // result is false when it is called. It also runs on updates of the action, not just on
  // execution, so it should be quick and change nothing.
  if (!result && OnCanApply) OnCanApply(this, Editor, result, item);
  return result;
}

void TrvActionInsertCaption::UpdateTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  SetEnabled(E && IsAvailable() && !E->GetTopLevelEditor()->GetEditRVData()->FPartialSelectedItem &&
             CanInsertCaption(E));
}

void TrvActionInsertCaption::InsertCaption(TCustomViroZereEdit* Editor, const UnicodeString& CaptionText) {
  TCustomViroZereEdit* T = Editor->GetTopLevelEditor();
  TCustomRVData* data = T->GetRVData();
  const int itemNo = T->GetCurItemNo();
  if (itemNo < 0) return;
  TCustomRVItemInfo* object = data->GetItem(itemNo);
  // A full-width object needs no line break between itself and its caption, so this flag
  // suppresses the one on the caption's side.
  const bool fullWidth = object->GetBoolValue(rvbpFullWidth);
  int caretItem = itemNo, caretOffs = 0;
  bool breakBefore = false, breakAfter = false;
  if (InsertAbove) {
    caretOffs = data->GetOffsBeforeItem(itemNo);
    // When text precedes the object on its line, this break keeps that text out of the caption. An
    // object that is the first item or already starts a line needs none.
    breakBefore = itemNo > 0 && !data->IsFromNewLine(itemNo);
    breakAfter = !fullWidth;
  } else {
    caretOffs = data->GetOffsAfterItem(itemNo);
    breakBefore = !fullWidth;
    breakAfter =
        itemNo + 1 < data->ItemCount() && !fullWidth && !data->GetItem(itemNo + 1)->GetBoolValue(rvbpFullWidth);
  }
  T->BeginUndoGroup(rvutInsert);
  T->SetUndoGroupMode(/*GroupUndo=*/true);
  try {
    T->SetSelectionBounds(caretItem, caretOffs, caretItem, caretOffs);
    if (breakBefore) T->InsertText(u"\r\n");
    if (!ExcludeLabel) T->InsertText(SeqName + u" ");
    // The number is a field, not typed text, and continues its sequence because no reset is asked
    // for. With SeqName "Figure", text "Sunset" and a field showing 2, the paragraph reads "Figure
    // 2. Sunset", or "2. Sunset" with ExcludeLabel.
    T->InsertItem(u"", new TRVSeqItemInfo(data, SeqName, static_cast<TRVSeqType>(NumberType), T->GetCurTextStyleNo(), 1,
                                          /*AReset=*/false));
    T->InsertText(u". " + CaptionText + (breakAfter ? u"\r\n" : u""));
    if (breakAfter) {
      // Back to the end of the caption paragraph.
      const int cur = T->GetCurItemNo();
      // The list removal and style below work at the caret, which the trailing break has moved
      // past the caption; without this step they would format the wrong paragraph.
      if (cur > 0)
        T->SetSelectionBounds(cur - 1, data->GetOffsAfterItem(cur - 1), cur - 1, data->GetOffsAfterItem(cur - 1));
    }
    T->RemoveLists(/*ARecursive=*/false);
    if (T->GetUseStyleTemplates() && T->GetStyle())
      if (TRVStyleTemplateCollection* templates = T->GetStyle()->StyleTemplates()) {
        const int idx = templates->FindByName(u"caption");
        // Without a template of that name the caption keeps the formatting it was inserted with.
        if (idx >= 0) T->ApplyStyleTemplate(idx, /*Recursive=*/true);
      }
  } catch (...) {
    // Leaves group mode before passing the error on, so that later edits don't join this undo
    // step. Text already inserted stays in the document.
    T->SetUndoGroupMode(/*GroupUndo=*/false);
    throw;
  }
  T->SetUndoGroupMode(/*GroupUndo=*/false);
}

void TrvActionInsertCaption::ExecuteTarget(TObject* Target) {
  ApplyDefaults();
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E || !CanInsertCaption(E)) return;
  TfrmRVItemCaption frm(GetDialogOwner(E), GetControlPanel(), E->GetUseVCLThemes());
  std::vector<TRVSeqNameInfo> names = GetSeqNameList(E);
  // Offers both standard counters even in a document that doesn't use them yet. Names are compared
  // by key, so a counter already listed isn't added again.
  for (TRVAMessageID id : {rvam_seq_Figure, rvam_seq_Table}) {
    const UnicodeString name = GetRVAMessage(id, nullptr);
    bool found = false;
    for (const TRVSeqNameInfo& n : names) found = found || RVSeqNameKey(n.Name) == RVSeqNameKey(name);
    if (!found) names.push_back({name, rvseqDecimal});
  }
  frm.Init(names, SeqName, NumberType);
  frm.cbExcludeLabel->SetChecked(ExcludeLabel);
  if (InsertAbove) frm.rbAbove->SetChecked(true);
  if (frm.ShowModal() != mrOk) return;
  // The choices must be stored before InsertCaption runs, since it reads these members; cancelling
  // the dialog leaves them untouched.
  frm.GetSeqProperties(SeqName, NumberType);
  ExcludeLabel = frm.cbExcludeLabel->GetChecked();
  InsertAbove = frm.rbAbove->GetChecked();
  InsertCaption(E, frm.txtCaption->GetText());
}

// ---- box defaults ------------------------------------------------------------------------------------------

TRVASidenoteBoxPosition::TRVASidenoteBoxPosition(TComponent* AOwner) : TRVABoxPosition(AOwner) {
  HorizontalAnchor = rvhanMainTextArea;
  HorizontalPositionKind = rvfpkAlignment;
  HorizontalAlignment = rvfphalRight;
  VerticalAnchor = rvvanParagraph;
  VerticalPositionKind = rvfpkAbsPosition;
  // Measured from the paragraph, so a zero offset aligns the note with it vertically.
  VerticalOffset = 0;
}

TRVASidenoteBoxProperties::TRVASidenoteBoxProperties(TComponent* AOwner) : TRVABoxProperties(AOwner) {
  WidthType = rvbwtRelPage;
  // Relative widths are in thousandths of a percent: 20000 / 1000 gives 20 % of the page.
  Width = 20000;
}

TRVASimpleTextBoxPosition::TRVASimpleTextBoxPosition(TComponent* AOwner) : TRVABoxPosition(AOwner) {
  HorizontalAnchor = rvhanMainTextArea;
  HorizontalPositionKind = rvfpkAlignment;
  HorizontalAlignment = rvfphalCenter;
  VerticalAnchor = rvvanLine;
  VerticalPositionKind = rvfpkAbsPosition;
  VerticalOffset = 20;
}

TRVASimpleTextBoxProperties::TRVASimpleTextBoxProperties(TComponent* AOwner) : TRVABoxProperties(AOwner) {
  WidthType = rvbwtRelPage;
  Width = 20000;
}
