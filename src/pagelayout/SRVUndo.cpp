#include "pagelayout/SRVUndo.h"
#include "pagelayout/SRVSubDocuments.h"

#include <cmath>

#include "engine/document/RVScaleViroZere.h"
#include "engine/editor/RVUndoRecords.h"
#include "pagelayout/SclRView.h"
#include "platform/base/FreeNotify.h"
#include "platform/base/Ownership.h"
#include "platform/base/SysUtils.h"

namespace srvundo_detail {

// The page-layout editor hosting a document (nil when none does).
TSViroZereEdit* HostOf(TCustomRVData* RVData) {
  if (!RVData) return nullptr;
  std::shared_ptr<IRVScaleViroZereInterface> sv = RVData->GetScaleViroZereInterface();
  return sv ? dynamic_cast<TSViroZereEdit*>(sv->GetSViroZereEdit()) : nullptr;
}

// The editor whose history holds the steps that replace the document E edits as a whole: the one
// holding the note for the note editor, the main editor for a header or footer (a band's variant
// goes back as a step of the main text).
TCustomViroZereEdit* OwnerEditorOf(TCustomViroZereEdit* E) {
  if (dynamic_cast<TSRVViroZereHeaderFooterEdit*>(E)) {
    TSViroZereEdit* srv = HostOf(E->GetRVData());
    return srv ? srv->GetViroZereEdit() : nullptr;
  }
  return dynamic_cast<TCustomViroZereEdit*>(E->GetOwnerItemInMainDocEditor());
}

// The page writes neither format the main document nor call its change handling; both come back
// as they were, also when a write raises.
class TSRVPageWriteBracket {
 public:
  TSRVPageWriteBracket(TSRVStates& State, TCustomViroZereEdit* Main)
      : FState(State),
        FData(Main ? Main->GetRVData() : nullptr),
        FHadSkip(FData && FData->State.Contains(rvstSkipFormatting)),
        FCouldCallOnChange(State.Contains(srvs_CanCallOnChange)) {
    if (FData) FData->State.Include(rvstSkipFormatting);
    FState.Exclude(srvs_CanCallOnChange);
  }
  ~TSRVPageWriteBracket() {
    if (FData && !FHadSkip) FData->State.Exclude(rvstSkipFormatting);
    FCouldCallOnChange ? FState.Include(srvs_CanCallOnChange) : FState.Exclude(srvs_CanCallOnChange);
  }
  TSRVPageWriteBracket(const TSRVPageWriteBracket&) = delete;
  TSRVPageWriteBracket& operator=(const TSRVPageWriteBracket&) = delete;

 private:
  TSRVStates& FState;
  TCustomRVData* FData;
  bool FHadSkip, FCouldCallOnChange;
};

// Records the old value of a page property as an undo step of the main editor (none without one).
template <class TInfo, class TProp, class TValue>
void RecordPropertyUndo(TCustomViroZereEdit* Main, TProp Prop, TValue OldValue) {
  TRVUndoList* list = Main ? Main->GetEditRVData()->GetUndoList() : nullptr;
  if (!list) return;
  auto info = std::make_unique<TInfo>();
  info->Prop = Prop;
  info->OldValue = OldValue;
  HandOver(std::move(info), [&](TInfo* i) { list->AddInfo(i, Main); });
}

}  // namespace srvundo_detail

// ---- undo records ---------------------------------------------------------------------------------

void TSRVUndoFloatProp::Undo(TCustomRVData* RVData) {
  if (TSViroZereEdit* srv = srvundo_detail::HostOf(RVData)) srv->SetFloatPropertyUndoable(Prop, OldValue);
}

void TSRVUndoIntProp::Undo(TCustomRVData* RVData) {
  if (TSViroZereEdit* srv = srvundo_detail::HostOf(RVData)) srv->SetIntPropertyUndoable(Prop, OldValue);
}

TSRVUndoRedirect::~TSRVUndoRedirect() {
  if (OtherEditor) RemoveFreeNotifyHandler(OtherEditor, this);
}

void TSRVUndoRedirect::SetOtherEditor(TCustomViroZereEdit* Editor) {
  if (OtherEditor) RemoveFreeNotifyHandler(OtherEditor, this);
  OtherEditor = Editor;
  if (Editor) AddFreeNotifyHandler(Editor, this, [this](TComponent*) { OtherEditor = nullptr; });
}

void TSRVUndoRedirect::Undo(TCustomRVData* RVData) {
  auto* data = dynamic_cast<TRVEditRVData*>(RVData);
  if (!data || !OtherEditor) return;
  // The internal note editor is freed when its note closes: a placeholder for one of its steps
  // then has nothing left to undo.
  TSViroZereEdit* srv = srvundo_detail::HostOf(RVData);
  if (!srv || !srv->IsInnerEditor(OtherEditor)) return;
  // Undoing records its inverse among the redo steps, and the other way round. The step the
  // other editor records meanwhile needs no placeholder of its own: this one stays.
  // A placeholder reached while another one is being performed points back where the undo
  // came from: it has nothing of its own to do.
  if (srv->State().Contains(srvs_NoUndoRedirect)) return;
  srv->State().Include(srvs_NoUndoRedirect);
  struct TBack {
    TSViroZereEdit* S;
    ~TBack() { S->State().Exclude(srvs_NoUndoRedirect); }
  } back{srv};
  if (data->UndoDest == udRedo)
    OtherEditor->Undo();
  else if (data->UndoDest == udUndo)
    OtherEditor->Redo();
}

void TSRVUndoNoteText::Undo(TCustomRVData* RVData) {
  auto* data = dynamic_cast<TRVEditRVData*>(RVData);
  TSViroZereEdit* srv = srvundo_detail::HostOf(RVData);
  if (!data || !srv || !Text) return;
  srv->PutBackNoteText(data, Note, *Text);
}

void AddNoteTextUndo(TRVEditRVData* RVData, TCustomRVItemInfo* Note, std::unique_ptr<TRVMemoryStream> Text) {
  TRVUndoList* list = RVData ? RVData->GetUndoList() : nullptr;
  if (!list || !Note || !Text) return;
  auto info = std::make_unique<TSRVUndoNoteText>();
  info->Note = Note;
  info->Text = std::move(Text);
  HandOver(std::move(info), [&](TSRVUndoNoteText* i) { list->AddInfo(i, RVData->GetEditor()); });
}

void AddUndoRedirect(TRVEditRVData* RVData, TCustomViroZereEdit* OtherEditor, TRVUndoDest Destination) {
  if (!RVData || Destination == udNone) return;
  // The placeholder is no step of its own: recording it must not put a placeholder for it into
  // the active editor's history (when RVData is not the active editor's, as while an undo runs
  // elsewhere), or undoing there would come back here.
  TSViroZereEdit* srv = srvundo_detail::HostOf(RVData);
  const bool redirecting = srv && !srv->State().Contains(srvs_NoUndoRedirect);
  if (redirecting) srv->State().Include(srvs_NoUndoRedirect);
  struct TBack {
    TSViroZereEdit* S;
    ~TBack() {
      if (S) S->State().Exclude(srvs_NoUndoRedirect);
    }
  } back{redirecting ? srv : nullptr};
  if (Destination == udUndo)
    RVData->BeginUndoSequence(rvutModifyItem, true);
  else
    RVData->BeginRedoSequence(rvutModifyItem, TRVUnicodeString());
  TRVUndoList* list = RVData->GetUndoList();
  if (!list) return;
  auto info = std::make_unique<TSRVUndoRedirect>();
  info->SetOtherEditor(OtherEditor);
  HandOver(std::move(info), [&](TSRVUndoRedirect* i) { list->AddInfo(i, RVData->GetEditor()); });
}

// ---- the sub-document editors ---------------------------------------------------------------------

void TSRVSubDocViroZereEdit::DoUndo(bool AllowMessages) { PerformOwnOrOwners(/*Redo=*/false, AllowMessages); }

void TSRVSubDocViroZereEdit::DoRedo(bool AllowMessages) { PerformOwnOrOwners(/*Redo=*/true, AllowMessages); }

// A step undone through a placeholder may have loaded this editor again, its history with it: the
// redo then stands only in the owner's history, reached here as the undo is.
void TSRVSubDocViroZereEdit::PerformOwnOrOwners(bool Redo, bool AllowMessages) {
  TSViroZereEdit* srv = srvundo_detail::HostOf(GetRVData());
  if ((Redo ? TViroZereEdit::RedoAction() : TViroZereEdit::UndoAction()) != rvutNone) {
    // The first step undone from the top: the text all of them redone give back.
    if (!Redo && TViroZereEdit::RedoAction() == rvutNone) FRedoneText = srv ? srv->SubDocEditorText(this) : nullptr;
    Redo ? TViroZereEdit::DoRedo(AllowMessages) : TViroZereEdit::DoUndo(AllowMessages);
    return;
  }
  if (!srv) return;
  TCustomViroZereEdit* owner = srvundo_detail::OwnerEditorOf(this);
  if (!owner || owner == this || (Redo ? owner->RedoAction() : owner->UndoAction()) == rvutNone) return;
  // Reached from a placeholder the owner is performing: handing the step back would perform it
  // again inside itself, and free it while it runs.
  if (srv->State().Contains(srvs_NoUndoRedirect)) return;
  // Without a step of its own the editor holds the text it was opened with (its steps undone, or a
  // key that changed nothing): leaving writes nothing back, which would be a change without a step.
  // The steps undone here are redone in the owner after the one it undoes now.
  std::unique_ptr<TRVMemoryStream> redone;
  if (!Redo && TViroZereEdit::RedoAction() != rvutNone) redone = std::move(FRedoneText);
  FRedoneText.reset();
  srv->LeaveForOwnersUndo(this, owner, std::move(redone));
  Redo ? owner->Redo() : owner->Undo();
}

TRVUndoType TSRVSubDocViroZereEdit::UndoAction() {
  const TRVUndoType own = TViroZereEdit::UndoAction();
  if (own != rvutNone) return own;
  TCustomViroZereEdit* owner = srvundo_detail::OwnerEditorOf(this);
  return owner && owner != this ? owner->UndoAction() : rvutNone;
}

TRVUndoType TSRVSubDocViroZereEdit::RedoAction() {
  const TRVUndoType own = TViroZereEdit::RedoAction();
  if (own != rvutNone) return own;
  TCustomViroZereEdit* owner = srvundo_detail::OwnerEditorOf(this);
  return owner && owner != this ? owner->RedoAction() : rvutNone;
}

TRVUnicodeString TSRVSubDocViroZereEdit::UndoName() {
  if (TViroZereEdit::UndoAction() != rvutNone) return TViroZereEdit::UndoName();
  TCustomViroZereEdit* owner = srvundo_detail::OwnerEditorOf(this);
  return owner && owner != this ? owner->UndoName() : TRVUnicodeString();
}

TRVUnicodeString TSRVSubDocViroZereEdit::RedoName() {
  if (TViroZereEdit::RedoAction() != rvutNone) return TViroZereEdit::RedoName();
  TCustomViroZereEdit* owner = srvundo_detail::OwnerEditorOf(this);
  return owner && owner != this ? owner->RedoName() : TRVUnicodeString();
}

void TSRVSubDocViroZereEdit::ClearRedo() {
  TViroZereEdit::ClearRedo();
  TCustomViroZereEdit* owner = srvundo_detail::OwnerEditorOf(this);
  if (owner && owner != this) owner->ClearRedo();
}

void TSRVViroZereHeaderFooterEdit::DoChange(bool AClearRedo) {
  TSRVSubDocViroZereEdit::DoChange(AClearRedo);
  FModified2 = true;
}

TCustomRVControl* TSRVViroZereNoteEdit::GetOwnerItemInMainDocEditor() {
  if (TSViroZereEdit* srv = srvundo_detail::HostOf(GetRVData())) return srv->GetCurrentNoteParentEditor();
  return TSRVSubDocViroZereEdit::GetOwnerItemInMainDocEditor();
}

// ---- undoable page-property changes ----------------------------------------------------------------

TRVLength TSViroZereEdit::GetFloatPropertyValue(TSRVFloatProperty Prop) const {
  const TSRVPageProperty* pp = FPageProperty.get();
  if (!pp) return 0;
  switch (Prop) {
    case srvfpPPLeftMargin: return pp->GetLeftMargin();
    case srvfpPPRightMargin: return pp->GetRightMargin();
    case srvfpPPTopMargin: return pp->GetTopMargin();
    case srvfpPPBottomMargin: return pp->GetBottomMargin();
    case srvfpPPHeaderY: return pp->GetHeaderY();
    case srvfpPPFooterY: return pp->GetFooterY();
    case srvfpPPPageWidth: return pp->GetPageWidth();
    case srvfpPPPageHeight: return pp->GetPageHeight();
  }
  return 0;
}

int TSViroZereEdit::GetIntPropertyValue(TSRVIntProperty Prop) const {
  const TSRVPageProperty* pp = FPageProperty.get();
  if (!pp) return 0;
  switch (Prop) {
    case srvipPPOrientation: return static_cast<int>(pp->GetOrientation());
    case srvipPPPageFormat: return static_cast<int>(pp->GetPageFormat());
    case srvipPPMirrorMargins: return pp->MirrorMargins ? 1 : 0;
    case srvipPPFacingPages: return pp->FacingPages ? 1 : 0;
    case srvipPPTitlePage: return pp->TitlePage ? 1 : 0;
  }
  return 0;
}

void TSViroZereEdit::SetFloatPropertyEd(TSRVFloatProperty Prop, TRVLength Value, bool AutoReformat) {
  if (std::fabs(GetFloatPropertyValue(Prop) - Value) <= 1e-20L) return;
  if (!FViroZereEdit || !FViroZereEdit->CanChange()) return;
  FViroZereEdit->GetEditRVData()->BeginUndoSequence(rvutLayout, true);
  SetFloatPropertyUndoable(Prop, Value);
  if (AutoReformat) {
    FViroZereEdit->Reformat();
    FViroZereEdit->Change();
  }
}

void TSViroZereEdit::SetIntPropertyEd(TSRVIntProperty Prop, int Value, bool AutoReformat) {
  if (GetIntPropertyValue(Prop) == Value) return;
  if (!FViroZereEdit || !FViroZereEdit->CanChange()) return;
  FViroZereEdit->GetEditRVData()->BeginUndoSequence(rvutLayout, true);
  SetIntPropertyUndoable(Prop, Value);
  if (AutoReformat) {
    FViroZereEdit->Reformat();
    FViroZereEdit->Change();
  }
}

void TSViroZereEdit::SetFloatPropertyUndoable(TSRVFloatProperty Prop, TRVLength Value) {
  if (std::fabs(GetFloatPropertyValue(Prop) - Value) <= 1e-20L) return;
  srvundo_detail::RecordPropertyUndo<TSRVUndoFloatProp>(FViroZereEdit, Prop, GetFloatPropertyValue(Prop));
  ApplyFloatProperty(Prop, Value);
}

void TSViroZereEdit::SetIntPropertyUndoable(TSRVIntProperty Prop, int Value) {
  if (GetIntPropertyValue(Prop) == Value) return;
  srvundo_detail::RecordPropertyUndo<TSRVUndoIntProp>(FViroZereEdit, Prop, GetIntPropertyValue(Prop));
  ApplyIntProperty(Prop, Value);
}

void TSViroZereEdit::ApplyFloatProperty(TSRVFloatProperty Prop, TRVLength Value) {
  TSRVPageProperty* pp = FPageProperty.get();
  if (!pp) return;
  srvundo_detail::TSRVPageWriteBracket bracket(FState, FViroZereEdit);
  switch (Prop) {
    case srvfpPPLeftMargin: pp->SetLeftMargin(Value); break;
    case srvfpPPRightMargin: pp->SetRightMargin(Value); break;
    case srvfpPPTopMargin: pp->SetTopMargin(Value); break;
    case srvfpPPBottomMargin: pp->SetBottomMargin(Value); break;
    case srvfpPPHeaderY: pp->SetHeaderY(Value); break;
    case srvfpPPFooterY: pp->SetFooterY(Value); break;
    case srvfpPPPageWidth: pp->SetPageWidth(Value); break;
    case srvfpPPPageHeight: pp->SetPageHeight(Value); break;
  }
  PagePropertyApplied();
}

void TSViroZereEdit::ApplyIntProperty(TSRVIntProperty Prop, int Value) {
  TSRVPageProperty* pp = FPageProperty.get();
  if (!pp) return;
  srvundo_detail::TSRVPageWriteBracket bracket(FState, FViroZereEdit);
  switch (Prop) {
    case srvipPPOrientation:
      if (Value >= poPortrait && Value <= poLandscape) pp->SetOrientation(static_cast<TPrinterOrientation>(Value));
      break;
    case srvipPPPageFormat:
      if (Value >= 0 && Value < SRVPageFormatCount) pp->SetPageFormat(static_cast<TSRVPageFormat>(Value));
      break;
    case srvipPPMirrorMargins: pp->MirrorMargins = Value != 0; break;
    case srvipPPFacingPages: pp->FacingPages = Value != 0; break;
    case srvipPPTitlePage: pp->TitlePage = Value != 0; break;
  }
  PagePropertyApplied();
}

// After a page write: the pixel margins follow, and the stored header and footer layouts no
// longer fit.
void TSViroZereEdit::PagePropertyApplied() {
  RefreshMarginUnit();
  if (FSubDocuments) FSubDocuments->InvalidateFormattingStreams();
}

std::unique_ptr<TRVMemoryStream> TSViroZereEdit::SubDocEditorText(TCustomViroZereEdit* Editor) {
  auto text = std::make_unique<TRVMemoryStream>();
  if (Editor && Editor == FRVNote && FCurrentNote)
    SaveNoteEditorText(Editor, FCurrentNote, *text);
  else if (Editor && (Editor == FRVHeader || Editor == FRVFooter))
    Editor->SaveRVFToStream(text.get(), /*SelectionOnly=*/false);
  else
    return nullptr;
  return text;
}

void TSViroZereEdit::LeaveForOwnersUndo(TCustomViroZereEdit* Editor, TCustomViroZereEdit* Owner,
                                        std::unique_ptr<TRVMemoryStream> Redone) {
  // Where the text goes back: the open note, or the variant the band shows.
  TCustomRVItemInfo* note = Editor == FRVNote ? FCurrentNote : nullptr;
  TSRVSubDocumentRVData* variant = Editor == FRVHeader   ? GetCurHeader()
                                   : Editor == FRVFooter ? GetCurFooter()
                                                         : nullptr;
  TRVEditRVData* holder = Owner->GetEditRVData();
  Editor->SetModified(false);
  if (auto* band = dynamic_cast<TSRVViroZereHeaderFooterEdit*>(Editor)) band->FModified2 = false;
  StartEditing(GetEditorType(Owner));
  if (!Redone || !holder || (!note && !variant)) return;
  // A step of the owner's own, standing in no other editor's history; the owner records where it
  // did before.
  const bool hadNoRedirect = FState.Contains(srvs_NoUndoRedirect);
  const TRVUndoDest dest = holder->UndoDest;
  FState.Include(srvs_NoUndoRedirect);
  const TFinally back([&] {
    if (!hadNoRedirect) FState.Exclude(srvs_NoUndoRedirect);
    holder->UndoDest = dest;
  });
  holder->BeginRedoSequence(note ? rvutModifyItem : rvutSubDoc, TRVUnicodeString());
  if (note) {
    AddNoteTextUndo(holder, note, std::move(Redone));
    return;
  }
  TRVUndoList* list = holder->GetUndoList();
  if (!list) return;
  auto info = std::make_unique<TRVUndoChangeSubDoc>();
  info->SubDoc = variant;
  info->Stream = Redone.release();
  HandOver(std::move(info), [&](TRVUndoChangeSubDoc* i) { list->AddInfo(i, holder->GetEditor()); });
}

bool TSViroZereEdit::IsInnerEditor(const TCustomViroZereEdit* Editor) const {
  return Editor && (Editor == FViroZereEdit || Editor == FRVHeader || Editor == FRVFooter || Editor == FRVNote ||
                    Editor == FInternalRVN);
}
