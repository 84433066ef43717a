// Editing properties of the page-layout editor passed to its inner editors, and the rules by
// which the inner editors' change events reach the control.
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/viewer/RVRootData.h"
#include "pagelayout/SRVNotes.h"
#include "pagelayout/SclRView.h"

namespace srveditorprops_detail {

// The editors that exist among the main, header, footer and note editors.
template <class F>
void ForEachEditor(TCustomViroZereEdit* Main, TCustomViroZereEdit* Header, TCustomViroZereEdit* Footer,
                   TCustomViroZereEdit* Note, F Body) {
  for (TCustomViroZereEdit* e : {Main, Header, Footer, Note})
    if (e) Body(e);
}

}  // namespace srveditorprops_detail

using srveditorprops_detail::ForEachEditor;

TRVDragDropFormats TSViroZereEdit::GetAcceptPasteFormats() const {
  return FViroZereEdit ? FViroZereEdit->GetAcceptPasteFormats() : TRVDragDropFormats();
}
void TSViroZereEdit::SetAcceptPasteFormats(const TRVDragDropFormats& Value) {
  ForEachEditor(FViroZereEdit, FRVHeader, FRVFooter, FRVNote, [&](auto* e) { e->SetAcceptPasteFormats(Value); });
}

TRVDragDropFormats TSViroZereEdit::GetAcceptDragDropFormats() const {
  return FViroZereEdit ? FViroZereEdit->GetAcceptDragDropFormats() : TRVDragDropFormats();
}
void TSViroZereEdit::SetAcceptDragDropFormats(const TRVDragDropFormats& Value) {
  ForEachEditor(FViroZereEdit, FRVHeader, FRVFooter, FRVNote, [&](auto* e) { e->SetAcceptDragDropFormats(Value); });
}

TRVEditorOptions TSViroZereEdit::GetRVEditorOptions() const {
  return FViroZereEdit ? FViroZereEdit->GetEditorOptions() : TRVEditorOptions();
}
void TSViroZereEdit::SetRVEditorOptions(const TRVEditorOptions& Value) {
  ForEachEditor(FViroZereEdit, FRVHeader, FRVFooter, FRVNote, [&](auto* e) { e->SetEditorOptions(Value); });
}

TRVTabNavigationType TSViroZereEdit::GetTabNavigation() const {
  return FViroZereEdit ? FViroZereEdit->GetTabNavigation() : rvtnNone;
}
void TSViroZereEdit::SetTabNavigation(TRVTabNavigationType Value) {
  if (FViroZereEdit && FViroZereEdit->GetTabNavigation() != Value) FViroZereEdit->SetTabNavigation(Value);
}

TRVTextEngine TSViroZereEdit::GetTextEngine() const {
  return FViroZereEdit && FViroZereEdit->GetStyle() ? FViroZereEdit->GetStyle()->GetTextEngine() : rvteUniscribe;
}
void TSViroZereEdit::SetTextEngine(TRVTextEngine Value) {
  for (TCustomViroZereEdit* e : {FViroZereEdit, FRVHeader, FRVFooter, RVHFPaint, FRVNote, RVNPaint})
    if (e && e->GetStyle()) e->GetStyle()->SetTextEngine(Value);
}

TBackgroundStyle TSViroZereEdit::GetRVBackgroundStyle() const {
  return FViroZereEdit ? FViroZereEdit->GetBackgroundStyle() : bsNoBitmap;
}
void TSViroZereEdit::SetRVBackgroundStyle(TBackgroundStyle Value) {
  if (FViroZereEdit && FViroZereEdit->GetBackgroundStyle() != Value) FViroZereEdit->SetBackgroundStyle(Value);
}
void TSViroZereEdit::SetRVBackgroundBitmap(TGraphic* Value) {
  if (FViroZereEdit) FViroZereEdit->SetBackgroundBitmap(Value);
}

TCPEventKind TSViroZereEdit::GetCPEventKind() const {
  return FViroZereEdit ? FViroZereEdit->GetCPEventKind() : cpeNone;
}
void TSViroZereEdit::SetCPEventKind(TCPEventKind Value) {
  if (FViroZereEdit && FViroZereEdit->GetCPEventKind() != Value) FViroZereEdit->SetCPEventKind(Value);
}

TColor TSViroZereEdit::GetRVColor() const { return FViroZereEdit ? FViroZereEdit->GetColor() : clNone; }
void TSViroZereEdit::SetRVColor(TColor Value) {
  if (FViroZereEdit && FViroZereEdit->GetColor() != Value) FViroZereEdit->SetColor(Value);
}

bool TSViroZereEdit::GetUseStyleTemplates() const { return FViroZereEdit && FViroZereEdit->GetUseStyleTemplates(); }
void TSViroZereEdit::SetUseStyleTemplates(bool Value) {
  if (!FViroZereEdit || FViroZereEdit->GetUseStyleTemplates() == Value) return;
  FViroZereEdit->SetUseStyleTemplates(Value);
  SubordinateStyleSheets();
}

TRVStyleTemplateInsertMode TSViroZereEdit::GetStyleTemplateInsertMode() const {
  return FViroZereEdit ? FViroZereEdit->GetStyleTemplateInsertMode() : rvstimUseTargetFormatting;
}
void TSViroZereEdit::SetStyleTemplateInsertMode(TRVStyleTemplateInsertMode Value) {
  if (!FViroZereEdit || FViroZereEdit->GetStyleTemplateInsertMode() == Value) return;
  FViroZereEdit->SetStyleTemplateInsertMode(Value);
  SubordinateStyleSheets();
}

TRVFReaderStyleMode TSViroZereEdit::GetRVFParaStylesReadMode() const {
  return FViroZereEdit ? FViroZereEdit->GetRVFParaStylesReadMode() : rvf_sInsertMerge;
}
void TSViroZereEdit::SetRVFParaStylesReadMode(TRVFReaderStyleMode Value) {
  if (FViroZereEdit && FViroZereEdit->GetRVFParaStylesReadMode() != Value)
    FViroZereEdit->SetRVFParaStylesReadMode(Value);
}
TRVFReaderStyleMode TSViroZereEdit::GetRVFTextStylesReadMode() const {
  return FViroZereEdit ? FViroZereEdit->GetRVFTextStylesReadMode() : rvf_sInsertMerge;
}
void TSViroZereEdit::SetRVFTextStylesReadMode(TRVFReaderStyleMode Value) {
  if (FViroZereEdit && FViroZereEdit->GetRVFTextStylesReadMode() != Value)
    FViroZereEdit->SetRVFTextStylesReadMode(Value);
}

// ---- events --------------------------------------------------------------------------------------

void TSViroZereEdit::DoEditorChanging(TCustomViroZereEdit* Sender, bool& CanEdit) {
  // A header, footer or note may change only while the main document may.
  if (Sender != FViroZereEdit && FViroZereEdit && !FViroZereEdit->CanChange()) {
    CanEdit = false;
    return;
  }
  if (FStoredOnChanging) FStoredOnChanging(Sender, CanEdit);
  if (OnChanging) OnChanging(Sender, CanEdit);
}

void TSViroZereEdit::DoEditorChange(TObject* Sender) {
  if (FState.Contains(srvs_IsBlockRepaint) || FState.Contains(srvs_BusyScroll) || !FState.Contains(srvs_CanRefreshData))
    return;
  if (!FState.Contains(srvs_CanCallOnChange)) return;
  if (Sender == FViroZereEdit && FStoredOnChange) FStoredOnChange(Sender);
  FChangeHandlers->Execute(this);
  if (OnChange) OnChange(this);
}

void TSViroZereEdit::DoEngineChange(TObject* Editor, bool ClearRedo) {
  if (FState.Contains(srvs_IsBlockRepaint) || FState.Contains(srvs_BusyScroll) ||
      !FState.Contains(srvs_CanRefreshData) || !FState.Contains(srvs_CanCallOnChange))
    return;
  TCustomViroZereEdit* E = FViroZereEdit;
  // An undo or redo in a cell of the main text (the cell editor's change is told as the main
  // editor's), or a key typed there: its change comes into view, since the view may have been
  // scrolled away from the cell, whose caret the pages do not follow.
  if (E && Editor == E && (!ClearRedo || FState.Contains(srvs_PosCaret)) && FActiveEditor == E)
    if (TCustomViroZereEdit* top = E->GetTopLevelEditor(); top && top != E)
      if (TRVEditRVData* cell = top->GetEditRVData(); cell && cell->CaretDrawItemNo >= 0)
        ScrollToDrawItem(cell, cell->CaretDrawItemNo, /*ToItemCenter=*/false, /*OnlyWhenHidden=*/true);
  if (!E || Editor == E) return;
  // A note's change is its holder's; any editor's change but the main one's is the main document's.
  if (Editor == FRVNote && FCurrentNoteParentEditor && FCurrentNoteParentEditor != E) {
    FCurrentNoteParentEditor->DoChange(ClearRedo);
    return;
  }
  E->DoChange(ClearRedo);
}

void TSViroZereEdit::DoDocumentFormatted(TCustomRVData* RVData) {
  if (FState.Contains(srvs_IsBlockRepaint) || !RVData) return;
  TCustomRVData* root = RVData->GetAbsoluteRootData();
  TCustomViroZereEdit* E = FViroZereEdit;
  const bool main = E && root == E->GetRVData();
  const bool other = (FRVHeader && root == FRVHeader->GetRVData()) || (FRVFooter && root == FRVFooter->GetRVData()) ||
                     (FRVNote && root == FRVNote->GetRVData());
  if (!main && !other) return;
  // An edit in a header, a footer or a note changes the room of the main text on the pages.
  const bool pagesMoved = !main && SubDocumentMovedPages(root);
  // Text typed into lines that kept their places: the pages are as they were (unless they were
  // already due before this format), and the reformat invalidated the lines it changed.
  if (main && KeepPagesOfKeptLines()) return;
  const bool busyScroll = FState.Contains(srvs_BusyScroll);
  FState.Include(srvs_BusyScroll);
  struct TRestore {
    TSRVStates& S;
    bool Busy;
    ~TRestore() {
      if (!Busy) S.Exclude(srvs_BusyScroll);
      S.Exclude(srvs_NoteChange);
    }
  } restore{FState, busyScroll};
  // The pages may have been made since the format ended (a repaint of a scroll to the caret
  // before this report): they are not made twice.
  if ((main && !FPagesMadeAfterFormat) || pagesMoved) CalculatePageCount();
  // The strips the edit handed over are what changed (the view's part above them holds while its
  // pages do, which the paint checks).
  if (!(main && MainEditHandsStrips(true))) UpdateBuffer();
}

bool TSViroZereEdit::SubDocumentMovedPages(TCustomRVData* Root) {
  if (Pages.MadePageCount() <= 0) return false;
  // The open note is measured in its editor as it stands now; an endnote's height shapes only the
  // endnote pages, which the check below does not read.
  bool endnoteResized = false;
  const int kind = FRVNote && Root == FRVNote->GetRVData() ? SRVNoteKindOfItem(FCurrentNote) : 0;
  if (kind == 1 || kind == 2) {
    const int before = GetNoteHeight(FCurrentNote);
    const TSRVNoteInfo* r = GetNoteRecord(FCurrentNote, false);
    const std::vector<int> breaksBefore = r ? r->LineBreaks : std::vector<int>{};
    UpdateNoteEx2(FCurrentNote, /*NoRVNoteFormat=*/true);
    // A note going on over several pages passes to the next after another line now.
    r = GetNoteRecord(FCurrentNote, false);
    endnoteResized = kind == 2 && (GetNoteHeight(FCurrentNote) != before || !r || r->LineBreaks != breaksBefore);
    endnoteResized = endnoteResized || (kind == 1 && (!r || r->LineBreaks != breaksBefore));
  }
  return endnoteResized || !Pages.MadePagesHold();
}

void TSViroZereEdit::FollowBandAndNoteHeights() {
  // A note's editor left: the note is measured as the pages measure it, which may differ from
  // its editor's measure by its last line, or of the same height pass to the next page after
  // another line (the heights are measured again as the pages read them).
  if (Pages.MadePageCount() <= 0) return;
  FFootnoteBreaksMoved = false;
  const bool hold = Pages.MadePagesHold() && Pages.EndnotePagesHold();
  if (!hold || FFootnoteBreaksMoved) CalculatePageCount();
  FFootnoteBreaksMoved = false;
}

bool TSViroZereEdit::MainEditHandsStrips(bool Given) const {
  TRVEditRVData* d = FViroZereEdit ? FViroZereEdit->GetEditRVData() : nullptr;
  return d && d->HostTakesStrips && (!Given || d->HostStripGiven);
}

bool TSViroZereEdit::KeepPagesOfKeptLines() {
  TCustomViroZereEdit* E = FViroZereEdit;
  if (!E || !E->GetEditRVData()->LinesKeptPlaces || FPaginationDueBeforeFormat || !IsReady() ||
      !FState.Contains(srvs_CanCalculatePage))
    return false;
  FState.Exclude(srvs_NeedsPagination);
  return true;
}

void TSViroZereEdit::RegisterChangeHandler(TComponent* Component, std::function<void(TObject*)> Event) {
  FChangeHandlers->RegisterHandler(Component, std::move(Event));
}

void TSViroZereEdit::UnregisterChangeHandler(TComponent* Component) { FChangeHandlers->UnregisterHandler(Component); }
