// The editor control's state that the editor data uses.
#include "engine/editor/RVEdit.h"

#include <algorithm>

#include "engine/document/DLines.h"
#include "engine/document/RVScaleViroZere.h"
#include "engine/foundation/RVError.h"
#include "engine/layout/DrawLines.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Input.h"

namespace {
// The text cursor (the window system's I-beam).
constexpr int crIBeam = -4;

// The default data factory. Whatever factory a constructor is given must make a TRVEditRVData or a
// descendant, because GetEditRVData casts the viewer's data without checking it.
std::unique_ptr<TViroZereRVData> MakeEditData(TCustomViroZere* Viewer) {
  return std::make_unique<TRVEditRVData>(Viewer);
}
}  // namespace

TCustomViroZereEdit::TCustomViroZereEdit(TComponent* AOwner) : TCustomViroZereEdit(AOwner, &MakeEditData) {}

TCustomViroZereEdit::TCustomViroZereEdit(TComponent* AOwner, TRVDataClass DataClass)
    : TCustomViroZere(AOwner, DataClass) {
  // The flags are changed in a local copy and written back as one set. Use of jumps starts
  // switched off, since in an editor hyperlinks answer the mouse only in certain states, such as
  // while Ctrl is held or in read-only mode.
  TRVFlags F = GetViewerFlags();
  F.Include(rvflRootEditor);
  F.Exclude(rvflUseJumps);
  F.Exclude(rvflUseExternalLeading);
  SetViewerFlags(F);
  // Arrow keys move the caret, they do not scroll.
  KeyboardScroll = false;
  SetCursor(crIBeam);
  SetLiveSpellingMode(rvlspOnChange);
  // Gives the data its pointer back to this control; the destructor takes it away again.
  GetEditRVData()->SetEditor(this);
}
// The viewer's destructor clears the data after this part of the control is gone.
TCustomViroZereEdit::~TCustomViroZereEdit() {
  if (TRVEditRVData* Data = GetEditRVData()) Data->SetEditor(nullptr);
}

// The vertical bar stays (disabled) when the document fits: deleting everything must not widen
// the text area, or what undo brings back would be laid out at another width.
void TCustomViroZereEdit::CreateParams(TCreateParams& Params) {
  TCustomViroZere::CreateParams(Params);
  SetVDisableNoScroll(true);
}

// ---- the gate and the change notification ----

bool TCustomViroZereEdit::BeforeChange(bool FromOutside) {
  TRVEditRVData* Data = GetEditRVData();
  // An edit sees the whole layout: the lines past a part laid out so far are made first.
  Data->EnsureWholeLayout();
  // The tests run from left to right and stop at the first failure, so OnChanging is not raised
  // for a read-only editor, one without a style sheet or one whose item holds the mouse.
  const bool Allowed = !GetReadOnly() && GetStyle() && (FromOutside || !Data->FCaptureMouseItem) && QueryChanging();
  if (!Allowed) {
    Data->Beep();
    return false;
  }
  // From here on the change is allowed. These steps have side effects (live spelling stops, soft
  // page breaks go, the popup button disappears), so they must stay below the gate: a refused
  // change leaves all of them as they were.
  LiveSpellingBeforeChange();
  Data->PrepareForEdit();
  if (TCustomViroZereEdit* Root = GetRootEditor()) Root->ClearSoftPageBreaks();
  HideSmartPopup();
  return true;
}

// Without a handler the answer is yes, because CanEdit starts true and only a handler can clear
// it. The handler belongs to this editor but receives the root editor as Sender; this editor
// stands in when there is no root.
bool TCustomViroZereEdit::QueryChanging() {
  bool CanEdit = true;
  if (OnChanging) OnChanging(GetRootEditor() ? GetRootEditor() : this, CanEdit);
  return CanEdit;
}

// AClearRedo is true for an ordinary change, which makes the undone steps obsolete. DoUndo and
// DoRedo pass false: clearing the list there would leave nothing to redo after a single undo.
void TCustomViroZereEdit::DoChange(bool AClearRedo) {
  TRVEditRVData* Data = GetEditRVData();
  Data->CreateResizer();
  FModified = true;
  ClearSoftPageBreaks();
  Data->ClearJumpsInfo();
  if (AClearRedo) ClearRedo();
  // Only the data flagged as root reports to a page-layout owner, and the owner hears of the
  // change before OnChange handlers do.
  if (GetViewerFlags().Contains(rvflRoot))
    if (std::shared_ptr<IRVScaleViroZereInterface> Owner = Data->GetScaleViroZereInterface())
      Owner->DoOnChange(this, AClearRedo);
  if (OnChange) OnChange(this);
  LiveSpellingAfterChange();
  HideSmartPopup();
}

// ---- current styles and caret events ----

int TCustomViroZereEdit::GetCurTextStyleNo() {
  // Both numbers come from the innermost editor's data, as the text style is resolved against the
  // paragraph style in force at the same caret. GetActualCurTextStyleNo gives the stored number
  // without this resolving.
  TRVEditRVData* Data = GetTopLevelEditor()->GetEditRVData();
  return Data->GetActualStyleEx(Data->FCurTextStyleNo, Data->FCurParaStyleNo);
}
int TCustomViroZereEdit::GetActualCurTextStyleNo() { return GetTopLevelEditor()->GetEditRVData()->FCurTextStyleNo; }
void TCustomViroZereEdit::SetCurTextStyleNo(int Value) {
  TCustomViroZereEdit* Top = GetTopLevelEditor();
  if (Top != this) {
    Top->SetCurTextStyleNo(Value);
    return;
  }
  TRVEditRVData* Data = GetEditRVData();
  // The force flag works once: it is read and cleared before the comparison. With style 3 current,
  // setting 3 again normally does nothing; with the flag set it raises the event one time, and the
  // next identical call is silent again.
  const bool Forced = Data->State.Contains(rvstForceStyleChangeEvent);
  Data->State.Exclude(rvstForceStyleChangeEvent);
  if (Value == Data->FCurTextStyleNo && !Forced) return;
  Data->FCurTextStyleNo = Value;
  CurTextStyleChange();
}
int TCustomViroZereEdit::GetCurParaStyleNo() { return GetTopLevelEditor()->GetEditRVData()->FCurParaStyleNo; }
void TCustomViroZereEdit::SetCurParaStyleNo(int Value) {
  TCustomViroZereEdit* Top = GetTopLevelEditor();
  if (Top != this) {
    Top->SetCurParaStyleNo(Value);
    return;
  }
  TRVEditRVData* Data = GetEditRVData();
  // The flag is only tested here, not cleared, so a SetCurTextStyleNo call that follows still
  // finds it and raises its event too. In the opposite order the text style call would have used
  // it up.
  if (Value == Data->FCurParaStyleNo && !Data->State.Contains(rvstForceStyleChangeEvent)) return;
  Data->FCurParaStyleNo = Value;
  CurParaStyleChange();
}

// Handlers of other components are kept once, at the root, so a ruler registered through any
// editor of the chain also hears of changes in a cell editor. Callers must test for null, in which
// case registering and notifying do nothing.
TRVEditRootEvents* TCustomViroZereEdit::RootEditEvents() {
  TCustomViroZereEdit* Root = GetRootEditor();
  return Root ? Root->GetEditRVData()->FRootEditEvents.get() : nullptr;
}

// Nothing is raised without a style sheet or during destruction, when handlers could not look the
// style up or would reach a dying control. Sender is the root editor even when the change happened
// in a cell editor.
void TCustomViroZereEdit::CurParaStyleChange() {
  if (!GetStyle() || IsDestroying()) return;
  TCustomViroZereEdit* Root = GetRootEditor();
  if (OnCurParaStyleChanged) OnCurParaStyleChanged(Root);
  if (TRVEditRootEvents* Events = RootEditEvents()) Events->ExecuteCurParaStyleChange(Root);
}
void TCustomViroZereEdit::CurTextStyleChange() {
  if (!GetStyle() || IsDestroying()) return;
  TCustomViroZereEdit* Root = GetRootEditor();
  if (OnCurTextStyleChanged) OnCurTextStyleChanged(Root);
  if (TRVEditRootEvents* Events = RootEditEvents()) Events->ExecuteCurTextStyleChange(Root);
}
// Unlike the two style notifications, this one does not need a style sheet; only destruction
// silences it.
void TCustomViroZereEdit::AfterCaretMove() {
  if (IsDestroying()) return;
  TCustomViroZereEdit* Root = GetRootEditor();
  if (OnCaretMove) OnCaretMove(Root);
  if (TRVEditRootEvents* Events = RootEditEvents()) Events->ExecuteCaretMove(Root);
}
int TCustomViroZereEdit::GetCurItemNo() { return GetEditRVData()->GetCurItemNo(); }
int TCustomViroZereEdit::GetOffsetInCurItem() { return GetEditRVData()->GetOffsetInCurItem(); }

// The registration is filed under Component, which is why unregistering needs the component alone
// and not the event.
void TCustomViroZereEdit::RegisterCurTextStyleChangeHandler(TComponent* Component, TNotifyEvent Event) {
  if (TRVEditRootEvents* E = RootEditEvents())
    TCustomRVDataEvents::RegisterEventHandler(Component, E->CurTextStyleChangeHandlers, std::move(Event));
}
void TCustomViroZereEdit::UnregisterCurTextStyleChangeHandler(TComponent* Component) {
  if (TRVEditRootEvents* E = RootEditEvents())
    TCustomRVDataEvents::UnregisterEventHandler(Component, E->CurTextStyleChangeHandlers);
}
void TCustomViroZereEdit::RegisterCurParaStyleChangeHandler(TComponent* Component, TNotifyEvent Event) {
  if (TRVEditRootEvents* E = RootEditEvents())
    TCustomRVDataEvents::RegisterEventHandler(Component, E->CurParaStyleChangeHandlers, std::move(Event));
}
void TCustomViroZereEdit::UnregisterCurParaStyleChangeHandler(TComponent* Component) {
  if (TRVEditRootEvents* E = RootEditEvents())
    TCustomRVDataEvents::UnregisterEventHandler(Component, E->CurParaStyleChangeHandlers);
}
void TCustomViroZereEdit::RegisterCaretMoveHandler(TComponent* Component, TNotifyEvent Event) {
  if (TRVEditRootEvents* E = RootEditEvents())
    TCustomRVDataEvents::RegisterEventHandler(Component, E->CaretMoveHandlers, std::move(Event));
}
void TCustomViroZereEdit::UnregisterCaretMoveHandler(TComponent* Component) {
  if (TRVEditRootEvents* E = RootEditEvents()) TCustomRVDataEvents::UnregisterEventHandler(Component, E->CaretMoveHandlers);
}

// ---- the chain of editors ----

TCustomViroZereEdit* TCustomViroZereEdit::GetTopLevelEditor() {
  // Each step goes one cell editor deeper. If A edits a table whose cell is edited by B, and a
  // nested table's cell in B by C, the result is C for a call on A, B or C.
  TCustomViroZereEdit* Editor = this;
  // Bounded: a cell editor never holds its own owner, but a broken chain must not hang.
  for (int Depth = 0; Depth < 1000; ++Depth) {
    auto* Inner = dynamic_cast<TCustomViroZereEdit*>(Editor->GetInplaceEditor());
    if (!Inner || Inner == Editor) break;
    Editor = Inner;
  }
  return Editor;
}

// Null comes back only when there is no document data. A root that is of another data class, or is
// shown by a control that is not an editor, makes this editor its own root.
TCustomViroZereEdit* TCustomViroZereEdit::GetRootEditor() {
  TViroZereRVData* Data = GetRVData();
  if (!Data) return nullptr;
  auto* Root = dynamic_cast<TViroZereRVData*>(Data->GetAbsoluteRootData());
  if (!Root) return this;
  auto* Editor = dynamic_cast<TCustomViroZereEdit*>(Root->GetViroZere());
  return Editor ? Editor : this;
}

// ---- undo ----

int TCustomViroZereEdit::GetUndoLimit() const { return GetEditRVData()->UndoList->Limit; }
void TCustomViroZereEdit::SetUndoLimit(int Value) { GetEditRVData()->UndoList->Limit = Value; }
void TCustomViroZereEdit::ClearUndo() {
  if (TCustomViroZereEdit* Inner = GetTopLevelEditor(); Inner != this) Inner->ClearUndo();
  GetEditRVData()->UndoList->Clear();
  GetEditRVData()->RedoList->Clear();
}
void TCustomViroZereEdit::ClearRedo() { GetEditRVData()->RedoList->Clear(); }

// ---- settings ----

void TCustomViroZereEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  TRVEditRVData* Data = GetEditRVData();
  if (!FEditorOptions.Contains(rvoNoReadOnlyJumps)) {
    if (Value)
      Data->BuildJumpsInfo(true);
    else
      Data->ClearJumpsInfo();
  }
  // The caret is in the innermost editor, so that one's caret is placed again; rvccDontChangeStyle
  // keeps the current styles from being taken anew from the text at the caret.
  GetTopLevelEditor()->GetEditRVData()->ChangeCaret({rvccDontChangeStyle});
  Invalidate();
}
// The interval is stored in the root's edit properties, so a cell editor reads and sets the same
// value as the editor around it.
int TCustomViroZereEdit::GetCustomCaretInterval() { return GetEditRVData()->GetRootEditProperties()->CustomCaretInterval; }
void TCustomViroZereEdit::SetCustomCaretInterval(int Value) {
  GetEditRVData()->GetRootEditProperties()->CustomCaretInterval = Value;
}

TAVRELO_CLASS_INFO(TCustomViroZereEdit, TCustomViroZere)

TAVRELO_CLASS_INFO(TViroZereEdit, TCustomViroZereEdit)

// ---- undo and redo, the update lock and the window messages ----

namespace edit_control {
// Posted to the editor's own window: close the cell editor, then undo or redo.
constexpr Cardinal WM_RVUNDOFROMINPLACE = WM_USER + 13;
// DoUndo and DoRedo post these two messages and Dispatch receives them; the numbers must stay
// distinct from any other private message this window handles.
constexpr Cardinal WM_RVREDOFROMINPLACE = WM_USER + 14;
// The blink of the self-drawn caret.
constexpr WPARAM CustomCaretTimerId = 3;

// The cell editor that edits a cell of this editor's document, or nil.
TCustomViroZereEdit* InplaceEdit(TCustomViroZereEdit* Editor) {
  // An editor that names itself as its cell editor counts as having none; otherwise the undo
  // methods, which call themselves on the result, would never end.
  auto* Inner = dynamic_cast<TCustomViroZereEdit*>(Editor->GetInplaceEditor());
  return Inner == Editor ? nullptr : Inner;
}
}  // namespace edit_control

// Keys, clipboard and input-method messages are offered to their own dispatchers first, and one
// that is handled there goes no further. Cases that return are finished here; those that break,
// and unknown messages, go on to the viewer.
void TCustomViroZereEdit::Dispatch(TMessage& Message) {
  using namespace edit_control;
  if (KeyDispatch(Message) || ClipboardDispatch(Message) || IMEDispatch(Message)) return;
  TRVEditRVData* Data = GetEditRVData();
  switch (Message.Msg) {
    case WM_UNDO:
    case EM_UNDO:
      // The result is worked out before the step runs, because afterwards UndoAction would
      // describe the next step. With a single step on the list, asking later would answer 0 for an
      // undo that succeeded.
      Message.Result = UndoAction() != rvutNone ? 1 : 0;
      Undo();
      return;
    case EM_CANUNDO: Message.Result = UndoAction() != rvutNone ? 1 : 0; return;
    case EM_REDO:
      Message.Result = RedoAction() != rvutNone ? 1 : 0;
      if (Message.Result) Redo();
      return;
    case EM_CANREDO: Message.Result = RedoAction() != rvutNone ? 1 : 0; return;
    case WM_CLEAR: DeleteSelection(); return;
    case WM_RVUNDOFROMINPLACE:
    case WM_RVREDOFROMINPLACE:
      // A posted message is handled after the cell editor's own handler has returned, so the cell
      // editor can be destroyed now. With it gone, Undo or Redo acts on this editor's own list.
      DestroyInplace();
      if (Message.Msg == WM_RVUNDOFROMINPLACE)
        Undo();
      else
        Redo();
      return;
    case WM_TIMER:
      if (Message.WParam == CustomCaretTimerId) {
        Data->DrawCustomCaret();
        return;
      }
      break;
    case WM_SETFOCUS: {
      // The viewer handles the focus first. Its handling can run other code, so destruction and
      // the data are checked again before going on.
      TCustomViroZere::Dispatch(Message);
      if (IsDestroying() || !Data) return;
      Data->PrepareForEdit();
      // A caret can be placed only in a formatted document that is not just being cleared.
      if (GetStyle() && !Data->NotFormatted() && !Data->GetAbsoluteRootData()->State.Contains(rvstClearing)) {
        Data->ChangeCaret({rvccForceCreate, rvccDontChangeStyle});
        Invalidate();
        // Ctrl held while the focus comes (a Ctrl+click that moves the focus here) makes the
        // hyperlinks answer the press that follows, as Ctrl pressed in the editor does.
        if (GetKeyState(VK_CONTROL) < 0) StartCtrlJumps();
      }
      return;
    }
    case WM_KILLFOCUS: {
      TCustomViroZere::Dispatch(Message);
      if (IsDestroying() || !Data) return;
      Data->ClearJumpsInfo();
      // When a cell editor loses the focus, link answering that was switched on in the surrounding
      // document is ended as well. A read-only editor skips this, as its links go on answering.
      if (!GetReadOnly())
        if (auto* Parent = dynamic_cast<TRVEditRVData*>(Data->GetAbsoluteParentData())) {
          Parent->ClearJumpsInfo();
          TRVFlags F = Parent->GetFlags();
          F.Exclude(rvflUseJumps);
          Parent->SetFlags(F);
          Parent->State.Exclude(rvstDrawHover);
        }
      GenerateMouseMove();
      if (GetStyle() && !Data->NotFormatted() && HandleAllocated()) {
        // Windows has one caret per message queue, so it is destroyed only if it still belongs to
        // this window; another window may already have made its own.
        HideCaret(GetHandle());
        if (GetCaretWindow(nullptr, nullptr) == GetHandle()) DestroyCaret();
      }
      return;
    }
    case WM_DESTROY:
      if (Data) Data->DeactivateCustomCaretTimer();
      break;
    default: break;
  }
  TCustomViroZere::Dispatch(Message);
}

void TCustomViroZereEdit::BeginUpdate() {
  // Only the step from 0 to 1 stops redrawing; nested calls merely count.
  if (FLockCount++ == 0 && HandleAllocated() && GetVisible()) Perform(WM_SETREDRAW, 0, 0);
}
void TCustomViroZereEdit::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, so the count never drops below zero.
  // For Begin, Begin, End, End the count runs 1, 2, 1, 0, and only the last call switches
  // redrawing on and repaints what was held back.
  if (FLockCount <= 0) return;
  if (--FLockCount > 0) return;
  if (HandleAllocated()) Perform(WM_SETREDRAW, 1, 0);
  RefreshAll();
}

void TCustomViroZereEdit::RefreshAll() {
  TCustomViroZereEdit* Editor = GetRootEditor();
  if (!Editor) Editor = this;
  // Bounded like the editor chain: a broken chain must not hang.
  for (int Depth = 0; Editor && Depth < 1000; ++Depth) {
    Editor->InvalidateControlTree();
    Editor = edit_control::InplaceEdit(Editor);
  }
}

void TCustomViroZereEdit::BeginUndoGroup(TRVUndoType UndoType) { GetEditRVData()->BeginUndoSequence(UndoType, true); }
void TCustomViroZereEdit::SetUndoGroupMode(bool GroupUndo) { GetEditRVData()->SetUndoGroupMode(GroupUndo); }
void TCustomViroZereEdit::BeginUndoGroup2(TRVUndoType UndoType) { GetEditRVData()->BeginUndoGroup2(UndoType); }
void TCustomViroZereEdit::EndUndoGroup2(TRVUndoType UndoType) { GetEditRVData()->EndUndoGroup2(UndoType); }

// A cell editor's steps are undone first. When it has none but this editor does, the cell editor
// must be closed before the outer step changes the document under it. Without a cell editor the
// step comes from this editor's own list, and an empty list beeps.
void TCustomViroZereEdit::DoUndo(bool AllowMessages) {
  if (GetReadOnly()) {
    MessageBeep(0);
    return;
  }
  TRVEditRVData* Data = GetEditRVData();
  if (TCustomViroZereEdit* Inplace = edit_control::InplaceEdit(this)) {
    if (Inplace->UndoAction() != rvutNone) {
      Inplace->Undo();
    } else if (Data->UndoList->CurrentUndoType() != rvutNone) {
      // Posting is preferred. The cell editor is closed on the spot only when messages are not
      // allowed, there is no window to post to, or posting failed.
      if (!AllowMessages || !HandleAllocated() ||
          !PostMessage(GetHandle(), edit_control::WM_RVUNDOFROMINPLACE, 0, 0)) {
        DestroyInplace();
        DoUndo(false);
      }
    }
    return;
  }
  if (Data->UndoList->CurrentUndoType() == rvutNone) {
    Data->Beep();
    return;
  }
  if (!QueryChanging()) return;
  // The step's lines are formatted again among the whole layout, as an edit's are.
  Data->EnsureWholeLayout();
  // Live spelling must let go of the document before the step rewrites its items; DoChange starts
  // it again afterwards.
  LiveSpellingBeforeUndo();
  if (TCustomViroZereEdit* Root = GetRootEditor()) Root->ClearSoftPageBreaks();
  Data->UndoList->Undo(Data);
  DoChange(false);
  ShowCaretAfterStep();
}

// Goes through the same cases as DoUndo, with the redo lists and the redo message. DoChange gets
// false here too, so that further steps can still be redone.
void TCustomViroZereEdit::DoRedo(bool AllowMessages) {
  if (GetReadOnly()) {
    MessageBeep(0);
    return;
  }
  TRVEditRVData* Data = GetEditRVData();
  if (TCustomViroZereEdit* Inplace = edit_control::InplaceEdit(this)) {
    if (Inplace->RedoAction() != rvutNone) {
      Inplace->Redo();
    } else if (Data->RedoList->CurrentUndoType() != rvutNone) {
      if (!AllowMessages || !HandleAllocated() ||
          !PostMessage(GetHandle(), edit_control::WM_RVREDOFROMINPLACE, 0, 0)) {
        DestroyInplace();
        DoRedo(false);
      }
    }
    return;
  }
  if (Data->RedoList->CurrentUndoType() == rvutNone) {
    Data->Beep();
    return;
  }
  if (!QueryChanging()) return;
  Data->EnsureWholeLayout();
  LiveSpellingBeforeUndo();
  Data->RedoList->Redo(Data);
  DoChange(false);
  ShowCaretAfterStep();
}

// The change a step made comes into view: the view goes to the caret the step left (a page-layout
// owner brings it into its own view when it is told of the change).
void TCustomViroZereEdit::ShowCaretAfterStep() {
  TRVEditRVData* Data = GetEditRVData();
  // With a cell editor open the caret is not this editor's, and an unformatted document has no
  // caret position to scroll to.
  if (Data->GetInplaceEditor() || Data->NotFormatted() || Data->GetScaleViroZereInterface()) return;
  Data->ChangeCaret({rvccScrollToCaret, rvccDontChangeStyle});
}

// Asks in the same order as DoUndo, cell editor first, so the type reported here, and the caption
// from UndoName, belong to the step that Undo would take back.
TRVUndoType TCustomViroZereEdit::UndoAction() {
  if (TCustomViroZereEdit* Inplace = edit_control::InplaceEdit(this))
    if (TRVUndoType Action = Inplace->UndoAction(); Action != rvutNone) return Action;
  return GetEditRVData()->UndoList->CurrentUndoType();
}
TRVUndoType TCustomViroZereEdit::RedoAction() {
  if (TCustomViroZereEdit* Inplace = edit_control::InplaceEdit(this))
    if (TRVUndoType Action = Inplace->RedoAction(); Action != rvutNone) return Action;
  return GetEditRVData()->RedoList->CurrentUndoType();
}
TRVUnicodeString TCustomViroZereEdit::UndoName() {
  if (TCustomViroZereEdit* Inplace = edit_control::InplaceEdit(this))
    if (Inplace->UndoAction() != rvutNone) return Inplace->UndoName();
  return GetEditRVData()->UndoList->CurrentUndoCaption();
}
TRVUnicodeString TCustomViroZereEdit::RedoName() {
  if (TCustomViroZereEdit* Inplace = edit_control::InplaceEdit(this))
    if (Inplace->RedoAction() != rvutNone) return Inplace->RedoName();
  return GetEditRVData()->RedoList->CurrentUndoCaption();
}

// ---- the current item ----

int TCustomViroZereEdit::GetCurItemStyle() {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) return Top->GetCurItemStyle();
  GetEditRVData()->PrepareForEdit();
  return GetItemStyle(GetCurItemNo());
}
TRVTag TCustomViroZereEdit::GetCurrentTag() {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) return Top->GetCurrentTag();
  GetEditRVData()->PrepareForEdit();
  return GetItemTag(GetCurItemNo());
}
TRVVAlign TCustomViroZereEdit::GetCurrentItemVAlign() {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) return Top->GetCurrentItemVAlign();
  GetEditRVData()->PrepareForEdit();
  return GetItemVAlign(GetCurItemNo());
}
TRVUnicodeString TCustomViroZereEdit::GetCurrentItemTextW() {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) return Top->GetCurrentItemTextW();
  GetEditRVData()->PrepareForEdit();
  return GetItemTextW(GetCurItemNo());
}
TCustomRVItemInfo* TCustomViroZereEdit::GetCurrentItem() {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) return Top->GetCurrentItem();
  // Unlike the getters above, this one does not call PrepareForEdit and answers null for a
  // negative item number.
  const int ItemNo = GetCurItemNo();
  return ItemNo < 0 ? nullptr : GetEditRVData()->GetItem(ItemNo);
}

bool TCustomViroZereEdit::GetCurrentMisspelling(bool SelectIt, TRVUnicodeString& Word, int& StyleNo) {
  Word.clear();
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this)
    return Top->GetCurrentMisspelling(SelectIt, Word, StyleNo);
  TRVEditRVData* Data = GetEditRVData();
  int ItemNo = 0, Offs = 0;
  if (!CaretWordPlace(ItemNo, Offs)) return false;
  TCustomRVItemInfo* Item = Data->GetItem(ItemNo);
  int MisOffs = 0, MisLength = 0;
  if (!Item->GetMisspelling(Offs, MisOffs, MisLength)) return false;
  // Offsets in items count from 1, string positions from 0. In "see teh cat" the word has MisOffs
  // 5 and MisLength 3, so substr(4, 3) gives "teh", and the selection below runs from offset 5 to
  // 8, just after the word.
  Word = Data->GetItemTextW(ItemNo).substr(static_cast<size_t>(MisOffs - 1), static_cast<size_t>(MisLength));
  StyleNo = Item->StyleNo;
  if (SelectIt) {
    Data->SetSelectionBounds(ItemNo, MisOffs, ItemNo, MisOffs + MisLength);
    Invalidate();
  }
  return true;
}

// ---- other operations ----

bool TCustomViroZereEdit::SearchTextW(const TRVUnicodeString& s, TRVESearchOptions SrchOptions) {
  return GetEditRVData()->SearchText(SrchOptions.Contains(rvseoDown), SrchOptions.Contains(rvseoMatchCase),
                                     SrchOptions.Contains(rvseoWholeWord), false,
                                     SrchOptions.Contains(rvseoMultiItem), SrchOptions.Contains(rvseoSmartStart), s);
}

void TCustomViroZereEdit::ScrollToDrawItem(TCustomRVFormattedData* ARVData, int DrawItemNo, bool ToCenter) {
  if (!ARVData || DrawItemNo < 0 || DrawItemNo >= ARVData->DrawItems->Count()) return;
  int OrgX = 0, OrgY = 0;
  ARVData->GetOriginEx(OrgX, OrgY);
  TRVDrawLineInfo* DItem = ARVData->DrawItems->Get(DrawItemNo);
  if (ToCenter) {
    // Puts the middle of the item at the middle of the window. With Top 1000, height 200 and a
    // client height of 600, the scroll position is (1000 + 1200 - 600) / 2 = 800, which shows 800
    // to 1400 around the item's middle, 1100.
    const int Top = DItem->Top + OrgY, Bottom = Top + DItem->Height;
    ScrollTo((Top + Bottom - GetClientHeight()) / 2);
    return;
  }
  // Walks back to the item that starts the visual line, then forward to the next line start,
  // taking the smallest top. Items on one line may differ in height: with tops 105, 100 and 110
  // the view goes by 100, so the tallest is not cut off.
  int First = DrawItemNo;
  while (First > 0 && !ARVData->DrawItems->Get(First)->FromNewLine) --First;
  int MinTop = ARVData->DrawItems->Get(First)->Top;
  for (int i = First + 1; i < ARVData->DrawItems->Count() && !ARVData->DrawItems->Get(i)->FromNewLine; ++i)
    MinTop = std::min(MinTop, ARVData->DrawItems->Get(i)->Top);
  ScrollTo(MinTop + OrgY + 1);
}

void TCustomViroZereEdit::AssignEvents(TCustomViroZere* Source) {
  TCustomViroZere::AssignEvents(Source);
  // A source that is a plain viewer gives only the viewer events copied above. From an editor each
  // assignment replaces the handler here, so an event unset in the source becomes unset in this
  // editor as well.
  auto* Src = dynamic_cast<TCustomViroZereEdit*>(Source);
  if (!Src) return;
  OnItemTextEdit = Src->OnItemTextEdit;
  OnDeleting = Src->OnDeleting;
  OnCaretGetOut = Src->OnCaretGetOut;
  OnStyleConversion = Src->OnStyleConversion;
  OnParaStyleConversion = Src->OnParaStyleConversion;
  OnCurParaStyleChanged = Src->OnCurParaStyleChanged;
  OnCurTextStyleChanged = Src->OnCurTextStyleChanged;
  OnChange = Src->OnChange;
  OnCaretMove = Src->OnCaretMove;
  OnChanging = Src->OnChanging;
  OnDrawCustomCaret = Src->OnDrawCustomCaret;
  OnMeasureCustomCaret = Src->OnMeasureCustomCaret;
  OnCheckStickingItems = Src->OnCheckStickingItems;
}

TCustomRVControl* TCustomViroZereEdit::SRVGetActiveEditor(bool /*MainDoc*/) { return GetRootEditor(); }

// Repaints the whole chain, because open cell editors are windows of their own inside the root
// editor.
void TCustomViroZereEdit::SetEnabled(bool Value) {
  TCustomViroZere::SetEnabled(Value);
  RefreshAll();
}

void TViroZereEdit::SetTabNavigation(TRVTabNavigationType Value) {
  // The check comes before the viewer's setter, so a refused value leaves the setting unchanged.
  if (Value != rvtnNone) throw EViroZereError("Not supported in editor");
  TCustomViroZereEdit::SetTabNavigation(Value);
}
