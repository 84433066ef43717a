#include "pagelayout/SRVInterface.h"

#include <algorithm>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "pagelayout/SRVNotes.h"
#include "pagelayout/SRVSubDocuments.h"
#include "pagelayout/SRVUndo.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Input.h"

namespace srvinterface_detail {

TCustomViroZereEdit* AsEditor(TObject* O) { return dynamic_cast<TCustomViroZereEdit*>(O); }

// The editor whose root document holds Editor's (itself, or the editor of a cell it edits in).
TCustomViroZereEdit* RootEditorOf(TObject* Editor) {
  TCustomViroZereEdit* e = AsEditor(Editor);
  if (!e) return nullptr;
  TCustomViroZereEdit* r = e->GetRootEditor();
  return r ? r : e;
}

}  // namespace srvinterface_detail

using namespace srvinterface_detail;

// ---- the bridge ---------------------------------------------------------------------------------

TCanvas* TRVSRVInterface::GetFormatCanvas() { return FOwner ? FOwner->GetFormatCanvas() : nullptr; }

void TRVSRVInterface::DoOnBiDiModeChange(TObject* ViroZere) {
  if (FOwner) FOwner->DoBiDiModeChangeSRV(ViroZere);
}

void TRVSRVInterface::DoAfterReadNote(TCustomRVData* RVData, int ItemNo) {
  if (FOwner) FOwner->MarkNoteStale(RVData, ItemNo);
}

void TRVSRVInterface::NoteDocChanged(TCustomRVItemInfo* Note) {
  if (FOwner) TSViroZereEdit::MarkNoteChanged(Note);
}

std::unique_ptr<TObject> TRVSRVInterface::CreateNoteSRVData(int Kind) {
  if (!FOwner) return nullptr;
  return CreateSRVNoteInfo(Kind);
}

TObject* TRVSRVInterface::GetSViroZereEdit() { return FOwner; }

void TRVSRVInterface::DoBeforeSaving(TObject* ViroZere) {
  if (FOwner) FOwner->StoreSubDocumentsBeforeSaving(AsEditor(ViroZere));
}

void TRVSRVInterface::DoOnSetHint(TObject* ViroZere) {
  if (FOwner) FOwner->DoSetHint(ViroZere);
}

void TRVSRVInterface::DoOnRepaint(TObject* ViroZere, TRVRepaintOperation Operation, bool) {
  if (FOwner) FOwner->DoRepaint(ViroZere, Operation, nullptr);
}

void TRVSRVInterface::DoOnRepaintRect(TObject* ViroZere, const TRect& R) {
  if (FOwner) FOwner->DoRepaint(ViroZere, rvrrInvalidate, &R);
}

void TRVSRVInterface::DoOnRepaintLook(TObject* ViroZere, const TRect* R) {
  if (FOwner) FOwner->DoRepaint(ViroZere, rvrrInvalidate, R, /*PagesChanged=*/false);
}

void TRVSRVInterface::DoBeforeFormat(TCustomRVData* RVData) {
  if (FOwner && FOwner->FViroZereEdit && FOwner->GetRootEditorOf(RVData) == FOwner->FViroZereEdit) {
    // A walk still making pages reads the lines this format changes: it starts again at the end.
    const bool pending = FOwner->Pages.PaginationPending();
    FOwner->Pages.CancelPagination();
    FOwner->FPaginationDueBeforeFormat = pending || FOwner->FState.Contains(srvs_NeedsPagination);
    FOwner->FState.Include(srvs_NeedsPagination);
    FOwner->FPagesMadeAfterFormat = false;
  }
}

void TRVSRVInterface::DoOnFormat(TCustomRVData* RVData) {
  if (FOwner) FOwner->DoDocumentFormatted(RVData);
}

void TRVSRVInterface::DoOnClear(TCustomRVData* RVData) {
  if (FOwner) FOwner->DoClearSRV(RVData);
}

TObject* TRVSRVInterface::GetSmartPopupProperties() {
  return FOwner && FOwner->FViroZereEdit ? FOwner->FViroZereEdit->GetSmartPopupProperties() : nullptr;
}

void TRVSRVInterface::ConvertRVToSRV(TPoint& ClientPt) {
  // Points of the main editor map through its pages; the header, footer and note editors come
  // with their own placement on the page.
  if (!FOwner || FOwner->FActiveEditor != FOwner->FViroZereEdit || FOwner->GetPageCount() <= 0) return;
  int pageNo = 0;
  ClientPt = FOwner->Pages.ConvertRVToSRVEx(ClientPt, 0, false, false, pageNo);
}

bool TRVSRVInterface::GetKeyboardMenuPoint(TPoint& Screen) {
  TRect caret;
  if (!FOwner || !FOwner->HandleAllocated() || !FOwner->GetActiveCaretOnControl(caret)) return false;
  // A caret scrolled out of the view leaves the menu at the view's nearest edge.
  const TRect view = FOwner->GetSRVClientRect();
  TPoint p(std::clamp(caret.Left, view.Left, std::max(view.Left, view.Right - 1)),
           std::clamp(caret.Bottom, view.Top, std::max(view.Top, view.Bottom - 1)));
  if (!::ClientToScreen(FOwner->GetHandle(), &p)) return false;
  Screen = p;
  return true;
}

bool TRVSRVInterface::GetMouseMenuPoint(TPoint& Screen) {
  if (!FOwner || !FOwner->HandleAllocated()) return false;
  TPoint p = FOwner->FMouseUpPoint;
  if (!::ClientToScreen(FOwner->GetHandle(), &p)) return false;
  Screen = p;
  return true;
}

int TRVSRVInterface::GetCurrentPageZoomPercent() {
  if (!FOwner) return 100;
  const int page = std::max(FOwner->FCurrentPage, 1);
  return SRVRound(FOwner->Pages.GetZoomPercent(page));
}

double TRVSRVInterface::GetDrawnPageZoomPercent() {
  // The scale of the page being painted (1: actual size), as items multiply their sizes by it;
  // outside page painting, the view's.
  if (!FOwner) return 1.0;
  return (FOwner->FDrawnPageNo > 0 ? FOwner->FDrawnPageZoomPercent : FOwner->Pages.ZoomPercent) / 100.0;
}

bool TRVSRVInterface::IsOnReadHyperlinkAssigned() { return FOwner && bool(FOwner->OnReadHyperlink); }
bool TRVSRVInterface::IsOnWriteHyperlinkAssigned() { return FOwner && bool(FOwner->OnWriteHyperlink); }
bool TRVSRVInterface::IsOnReadMergeFieldAssigned() { return FOwner && bool(FOwner->OnReadMergeField); }
bool TRVSRVInterface::IsOnCopyAssigned() { return FOwner && bool(FOwner->OnCopy); }

void TRVSRVInterface::UpdateHFEditors(bool) {
  // A variant changed under the editors (undone, or the whole document formatted again): the
  // editors show it again, laid out anew, unless they hold edits not yet stored.
  if (!FOwner || !FOwner->IsReady()) return;
  FOwner->GetSubDocuments()->InvalidateFormattingStreams();
  FOwner->LoadHeaderFooterEditors(true);
}

void TRVSRVInterface::Paginate() {
  if (FOwner) FOwner->CalculatePageCount();
}

// Undo redirection: a step recorded by the main, header or footer editor while another editor is
// active gets a placeholder in the active editor's history, so that undoing there undoes it.
void TRVSRVInterface::DoOnAddUndo(TObject* ViroZere) {
  if (!FOwner || !FOwner->FActiveEditor) return;
  TCustomViroZereEdit* root = RootEditorOf(ViroZere);
  if (!root || root == FOwner->FActiveEditor || FOwner->FState.Contains(srvs_NoUndoRedirect)) return;
  if (root != FOwner->FViroZereEdit && root != FOwner->FRVHeader && root != FOwner->FRVFooter) return;
  TRVEditRVData* recording = AsEditor(ViroZere) ? AsEditor(ViroZere)->GetEditRVData() : nullptr;
  TCustomViroZereEdit* top = FOwner->FActiveEditor->GetTopLevelEditor();
  TRVEditRVData* target = top ? top->GetEditRVData() : nullptr;
  if (!recording || !target) return;
  AddUndoRedirect(target, root, recording->UndoDest);
}

void TRVSRVInterface::DoOnDeleteLastUndo(TObject* ViroZere) {
  // While a placeholder is performed, the other editor's steps get none (see DoOnAddUndo): the
  // active editor's last step is the placeholder running then, not one to drop.
  if (!FOwner || !FOwner->FActiveEditor || FOwner->FState.Contains(srvs_NoUndoRedirect)) return;
  TCustomViroZereEdit* editor = AsEditor(ViroZere);
  if (!editor || RootEditorOf(ViroZere) == FOwner->FActiveEditor) return;
  TRVEditRVData* target = FOwner->FActiveEditor->GetEditRVData();
  TRVUndoList* list = target ? target->UndoList.get() : nullptr;
  TRVUndoInfos* last = list ? list->LastStep() : nullptr;
  if (!last || last->Count() != 1) return;
  auto* redirect = dynamic_cast<TSRVUndoRedirect*>(last->Items(0));
  if (redirect && redirect->OtherEditor == RootEditorOf(editor)) list->Delete(list->Count() - 1);
}

void TRVSRVInterface::DoOnChange(TObject* ViroZere, bool ClearRedo) {
  if (FOwner) FOwner->DoEngineChange(ViroZere, ClearRedo);
}

void TRVSRVInterface::DoBeforeCaretPositioning(TCustomRVData* RVData, int FirstDNo, int LastDNo) {
  if (!FOwner || !FOwner->FActiveEditor || !RVData) return;
  TCustomRVData* root = RVData->GetAbsoluteRootData();
  TSViroZereEdit& o = *FOwner;
  TCustomViroZereEdit* active = o.FActiveEditor;
  if (!root || root->GetParentControl() != active) return;
  const bool inHeaderOrFooter =
      active == o.FRVHeader || active == o.FRVFooter ||
      (active == o.FRVNote && o.FCurrentNoteParentEditor &&
       (o.FCurrentNoteParentEditor == o.FRVHeader || o.FCurrentNoteParentEditor == o.FRVFooter));
  auto* data = dynamic_cast<TCustomRVFormattedData*>(RVData);
  if (!data) return;
  const int pageNoFrom = o.GetPageProperty() ? o.GetPageProperty()->PageNoFromNumber : 1;
  if (inHeaderOrFooter) {
    data->AdjustItemsPrintingWidth(FirstDNo, LastDNo, -1, o.FPageNoEditor + pageNoFrom - 1, o.GetPageCount(), nullptr);
    return;
  }
  // A line of the main text: its fields as wide as the number the page it lies on paints them
  // with, so that the caret stands where the text is drawn, and a click after it is mapped there.
  if (active != o.FViroZereEdit || root != RVData || !data->DrawItems || FirstDNo < 0 ||
      FirstDNo >= data->DrawItems->Count())
    return;
  const int itemNo = (*data->DrawItems)[FirstDNo]->ItemNo;
  const int pageNo = o.GetPageNo(data, itemNo, data->GetOffsBeforeDrawItem(FirstDNo));
  if (pageNo < 1) return;
  data->AdjustItemsPrintingWidth(FirstDNo, LastDNo, -1, pageNo + pageNoFrom - 1,
                                 o.PageCountForFields(data, FirstDNo, LastDNo), nullptr);
}

TRVColorMode TRVSRVInterface::GetColorMode() { return FOwner ? FOwner->GetSRVColorMode() : rvcmColor; }

void TRVSRVInterface::GetMouseClientCoords(TObject*, int& X, int& Y) {
  if (!FOwner || !FOwner->HandleAllocated()) return;
  TPoint p;
  GetCursorPos(&p);
  ScreenToClient(FOwner->GetHandle(), &p);
  bool inPage = false, inLeft = false, inText = false;
  const TPoint r = FOwner->Pages.ConvertSRVtoRVEx(p.X, p.Y, false, 0, inPage, inLeft, inText);
  X = r.X;
  Y = r.Y;
}

void TRVSRVInterface::DoAfterInsertNote(TCustomRVData* RVData, int ItemNo) {
  if (FOwner && dynamic_cast<TCustomRVFormattedData*>(RVData)) FOwner->UpdateNote(RVData, ItemNo);
}

void TRVSRVInterface::DoAfterInsertPageField(TCustomRVData* RVData, int) {
  if (!FOwner || !FOwner->FViroZereEdit || FOwner->GetRootEditorOf(RVData) != FOwner->FViroZereEdit) return;
  FOwner->CalculatePageCount();
  FOwner->UpdateBuffer();
}

void TRVSRVInterface::FloatingBoxChanged(TCustomRVData* RVData, int ItemNo, bool OnlyRedrawing) {
  if (FOwner) FOwner->DoFloatingBoxChanged(RVData, ItemNo, OnlyRedrawing);
}

bool TRVSRVInterface::IsAniRectVisible(TObject* ViroZere, TRect& ClientR, double& ZoomPercent) {
  // Rectangles of the main editor map through the page their centre lies on; the header, footer
  // and note editors come with their own placement on the page.
  if (!FOwner || AsEditor(ViroZere) != FOwner->FViroZereEdit || FOwner->GetPageCount() <= 0) return false;
  const TSRVPages& pages = FOwner->Pages;
  int pageNo = 0;
  pages.ConvertRVToSRVEx(TPoint((ClientR.Left + ClientR.Right) / 2, (ClientR.Top + ClientR.Bottom) / 2), 0, false,
                         false, pageNo);
  if (pageNo <= 0) return false;
  int p = pageNo;
  const TPoint a = pages.ConvertRVToSRVEx(TPoint(ClientR.Left, ClientR.Top), pageNo, false, true, p);
  const TPoint b = pages.ConvertRVToSRVEx(TPoint(ClientR.Right, ClientR.Bottom), pageNo, false, true, p);
  ClientR = TRect(a.X, a.Y, b.X, b.Y);
  if (ClientR.Bottom <= 0 || ClientR.Top >= FOwner->GetClientHeight()) return false;
  ZoomPercent = pages.GetZoomPercent(pageNo);
  return true;
}

TRect TRVSRVInterface::GetClientRect() { return FOwner ? FOwner->GetClientRect() : TRect(); }

TCustomViroZereEdit* TRVSRVInterface::GetActiveEditor(bool MainEditor) {
  if (!FOwner) return nullptr;
  return MainEditor ? FOwner->FViroZereEdit : FOwner->FActiveEditor;
}

void TRVSRVInterface::Format() {
  if (FOwner) FOwner->Format();
}

void TRVSRVInterface::StoreSubDocChanges() {
  if (!FOwner) return;
  FOwner->StoreHeaderFooterChanges(nullptr);
  FOwner->RememberHeaderFooterContent(FOwner->FActiveEditor, false);
}

void TRVSRVInterface::UpdateSRVBuffer() {
  if (FOwner) FOwner->UpdateBuffer();
}

bool TRVSRVInterface::DrawControl(int Left, int Top, int DrawItemNo, TCustomRVData* RVData, TCanvas* Canvas) {
  if (!FOwner) return false;
  FOwner->DoDrawControl(Left, Top, Canvas, RVData, DrawItemNo);
  return true;
}

void TRVSRVInterface::ChangeOptions(const TRVOptions& Options) {
  if (FOwner) FOwner->SetRVOptions(Options);
}

// ---- the control's side ------------------------------------------------------------------------

void TSViroZereEdit::GetScaleInterfaceHandler(TObject*, std::shared_ptr<IRVScaleViroZereInterface>& Result) {
  Result = FRVSRVInterfaceObject;
}

TCustomViroZereEdit* TSViroZereEdit::GetRootEditorOf(TCustomRVData* RVData) const {
  TCustomRVData* root = RVData ? RVData->GetAbsoluteRootData() : nullptr;
  TObject* control = root ? root->GetParentControl() : nullptr;
  if (!control) return nullptr;
  for (TCustomViroZereEdit* e : {FViroZereEdit, FRVHeader, FRVFooter, FRVNote})
    if (e && control == e) return e;
  return nullptr;
}

void TSViroZereEdit::DoBiDiModeChangeSRV(TObject* ViroZere) {
  if (!FViroZereEdit) return;
  {
    const TSRVStateOff noPainting(FState);
    const TRVBiDiMode mode = FViroZereEdit->GetBiDiMode();
    for (TCustomViroZereEdit* e : {FRVHeader, FRVFooter, FRVNote, RVHFPaint, RVNPaint})
      if (e && e != FViroZereEdit) e->SetBiDiMode(mode);
  }
  UpdateBuffer();
  if (ViroZere) DoBiDiModeChangedHandlers();
}

void TSViroZereEdit::DoClearSRV(TCustomRVData* RVData) {
  if (!FViroZereEdit || !RVData || RVData != FViroZereEdit->GetRVData()) return;
  const bool wasActive = FActiveEditor == FViroZereEdit;
  if (!wasActive) {
    FActiveEditor = FViroZereEdit;
    FPageNoEditor = 0;
    ChangeActiveEditor(true, FViroZereEdit);
  }
  ReleaseNoteEditor();
  // The editors of the header and footer show the variants of the cleared document.
  if (IsReady()) LoadHeaderFooterEditors();
  // The focus comes back from the editor that had it. The main editor that was active keeps what
  // it has: focusing it here, in the middle of its clearing, would give the cleared document an
  // empty line, and whatever is read next would be inserted after it instead of loaded.
  if (!wasActive) FocusActiveEditor();
}

void TSViroZereEdit::DoSetHint(TObject* ViroZere) {
  // The window shows the control's hint while the pointer rests over it; an empty hint shows none.
  auto* v = dynamic_cast<TControl*>(ViroZere);
  if (v && v->GetHint() != GetHint()) SetHint(v->GetHint());
}

TRVColorMode TSViroZereEdit::GetSRVColorMode() const {
  if (FState.Contains(srvs_Printing)) return rvcmPrinterColor;
  if (FViewProperty && FViewProperty->GetUseVCLThemes()) return rvcmVCLThemeColor;
  return rvcmColor;
}
