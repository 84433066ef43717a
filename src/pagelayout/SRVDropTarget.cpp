// The page-layout editor's drop target and the control's registration of it.
#include "pagelayout/SRVDropTarget.h"

#include "pagelayout/SclRView.h"

TSRVDropTarget::TSRVDropTarget(TSViroZereEdit* ASViroZereEdit)
    : TRVDropTarget(ASViroZereEdit->MainEditor()), FSViroZereEdit(ASViroZereEdit) {
  // The main editor never held this target: it is not told when the target goes.
  FTellOwnerOnRelease = false;
  InitRes = OleInitialize(nullptr);
}

TSRVDropTarget::~TSRVDropTarget() {
  if (FSViroZereEdit && FSViroZereEdit->GetDropTarget() == this) FSViroZereEdit->ReleaseDropTarget();
  if (InitRes == S_OK || InitRes == S_FALSE) OleUninitialize();
}

void TSRVDropTarget::UpdateOwner() {
  if (TCustomViroZereEdit* main = FSViroZereEdit->MainEditor()) FOwner = main;
}

HRESULT TSRVDropTarget::DragEnter(const TDragDataObject* DataObj, DWORD KeyState, TPoint Pt, DWORD& Effect) {
  if (FSViroZereEdit->GetActiveEditor() == FSViroZereEdit->MainEditor())
    return TRVDropTarget::DragEnter(DataObj, KeyState, Pt, Effect);
  // A header, footer or note is being edited: refused until the drag ends, silently.
  Effect = DROPEFFECT_NONE;
  SetAccepted(false);
  return S_OK;
}

bool TSRVDropTarget::RegisterDragDropWindow() {
  if (!FSViroZereEdit->HandleAllocated()) return false;
  return RegisterDragDrop(FSViroZereEdit->GetHandle(), shared_from_this()) == S_OK;
}

void TSRVDropTarget::UnRegisterDragDropWindow() {
  if (FSViroZereEdit->HandleAllocated()) RevokeDragDrop(FSViroZereEdit->GetHandle());
}

TPoint TSRVDropTarget::ScreenToClientPoint(TPoint Pt) {
  if (FSViroZereEdit->HandleAllocated()) ::ScreenToClient(FSViroZereEdit->GetHandle(), &Pt);
  bool inPage = false, inLeft = false, inText = false;
  return FSViroZereEdit->Pages.ConvertSRVtoRVEx(Pt.X, Pt.Y, false, 0, inPage, inLeft, inText);
}

bool TSRVDropTarget::OleDragEnter(int X, int Y) {
  const bool accepted = TRVDropTarget::OleDragEnter(X, Y);
  FSViroZereEdit->SetAutoScroll(true);
  return accepted;
}

void TSRVDropTarget::OleDragLeave() {
  TRVDropTarget::OleDragLeave();
  FSViroZereEdit->SetAutoScroll(false);
}

DWORD TSRVDropTarget::OleDrop(const TDragDataObject* DataObj, int KeyState, TPoint Pt, DWORD& Effect) {
  const DWORD result = TRVDropTarget::OleDrop(DataObj, KeyState, Pt, Effect);
  FSViroZereEdit->SetAutoScroll(false);
  return result;
}

void TSRVDropTarget::AfterDragEvent() {
  if (FSViroZereEdit) FSViroZereEdit->DrawDragDropCaret();
}

// ---- the control's side ----------------------------------------------------------------------------

bool TSViroZereEdit::RegisterDropTarget() {
  if (FDropTarget || !MainEditor()) return FDropTarget != nullptr;
  auto target = std::make_shared<TSRVDropTarget>(this);
  // The registration holds the target; without it the target goes when this call ends.
  if (!target->RegisterDragDropWindow()) return false;
  FDropTarget = target.get();
  return true;
}

void TSViroZereEdit::UnregisterDropTarget() {
  if (!FDropTarget) return;
  TSRVDropTarget* target = FDropTarget;
  FDropTarget = nullptr;
  // The registration may hold the only reference: keep the target alive until it has forgotten
  // the control.
  const std::shared_ptr<TRVDropTarget> hold = target->shared_from_this();
  target->UnRegisterDragDropWindow();
  target->Detach();
}

void TSViroZereEdit::CreateWnd() {
  TCustomRVControl::CreateWnd();
  RegisterDropTarget();
}

void TSViroZereEdit::DestroyWnd() {
  UnregisterDropTarget();
  TCustomRVControl::DestroyWnd();
}
