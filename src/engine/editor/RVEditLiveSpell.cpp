// The editor's side of live spelling: the worker is stopped before every change and continued
// after it, from the earliest place the change touched.
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/viewer/RVWordEnumThread.h"

void TCustomViroZereEdit::LiveSpellingBeforeChange() {
  TRVWordEnumThread* Thread = GetRootWordEnumThread();
  if (!Thread) return;
  TCustomViroZereEdit* Top = GetTopLevelEditor();
  TRVEditRVData* TopData = Top->GetEditRVData();
  // A typed character keeps the worker's pending place: typing sets it back itself.
  const bool Typing = TopData->State.Contains(rvstKeyPress);
  Thread->Stop(!Typing, false);
  if (!Typing) Thread->SetBackToCurItem(TopData->GetSourceRVData(), Top->GetCurItemNo());
}

void TCustomViroZereEdit::LiveSpellingAfterChange() {
  TRVWordEnumThread* Thread = GetRootWordEnumThread();
  const bool Grouping = GetEditRVData()->UndoList->GroupModeCount > 0 ||
                        GetTopLevelEditor()->GetEditRVData()->UndoList->GroupModeCount > 0;
  if (Grouping) {
    // The group's later edits come before the worker may read the document again.
    if (Thread) Thread->ContinueCheckWithoutResuming();
    return;
  }
  if (Thread) {
    Thread->Stop(false, false);
    Thread->ContinueCheck();
  } else if (GetLiveSpellingMode() == rvlspOnChange) {
    StartLiveSpelling();
  }
}

void TCustomViroZereEdit::LiveSpellingBeforeUndo() {
  TRVWordEnumThread* Thread = GetRootWordEnumThread();
  if (!Thread) return;
  // A cell editor performing its part of a step that an editor around it undoes or redoes keeps
  // the places of the parts performed before it: the worker checks them all after the step.
  bool Outer = false;
  for (TCustomViroZereEdit* E = GetRootEditor(); E && E != this && !Outer;) {
    TRVEditRVData* D = E->GetEditRVData();
    Outer = D->UndoList->PerformingGroup() || D->RedoList->PerformingGroup();
    E = dynamic_cast<TCustomViroZereEdit*>(D->GetInplaceEditor());
  }
  Thread->Stop(/*ResetNexts=*/!Outer, /*IgnoreDelayed=*/false);
}

bool TCustomViroZereEdit::CaretWordPlace(int& ItemNo, int& Offs) {
  TRVEditRVData* Data = GetTopLevelEditor()->GetEditRVData();
  ItemNo = Data->GetCurItemNo();
  if (ItemNo < 0) return false;
  Offs = Data->GetOffsetInCurItem();
  if (Data->GetItem(ItemNo)->StyleNo >= 0) return true;
  if (ItemNo + 1 >= Data->ItemCount() || Data->IsFromNewLine(ItemNo + 1) || Data->GetItem(ItemNo + 1)->StyleNo < 0)
    return false;
  ++ItemNo;
  Offs = Data->GetOffsBeforeItem(ItemNo);
  return true;
}

bool TCustomViroZereEdit::LiveSpellingCheckCaretWord() {
  TRVWordEnumThread* Thread = GetRootWordEnumThread();
  int ItemNo = 0, Offs = 0;
  if (!Thread || !CaretWordPlace(ItemNo, Offs)) return false;
  TCustomViroZereEdit* Top = GetTopLevelEditor();
  const bool Marked = Thread->CheckWordAt(Top->GetEditRVData()->GetSourceRVData(), ItemNo, Offs);
  if (Marked) Top->Invalidate();
  return Marked;
}

// ---- the editor data's hooks ----

void TRVEditRVData::LaterSetBackLiveSpellingTo(int ItemNo, int Offs, bool ClearPainters) {
  if (ItemNo < 0 || ItemNo >= ItemCount()) return;
  if (ClearPainters) GetItem(ItemNo)->ClearWordPainters(Offs - 1);
  if (auto* Viewer = dynamic_cast<TCustomViroZere*>(GetViroZere()))
    Viewer->LaterSetBackLiveSpellingTo(this, ItemNo, Offs);
}

void TRVEditRVData::LiveSpellingCheckCurrent() {
  TCustomViroZereEdit* Editor = GetEditor();
  TRVWordEnumThread* Thread = Editor ? Editor->GetRootWordEnumThread() : nullptr;
  // Clicks and caret moves come often: nothing is asked of the caret unless a word waits.
  if (!Thread || !Thread->HasModifiedWord) return;
  TRVEditRVData* Top = Editor->GetTopLevelEditor()->GetEditRVData();
  if (Top->ItemCount() == 0) return;
  Editor->LiveSpellingCheckCurrentItem(Top->GetSourceRVData(), Top->GetCurItemNo());
}
