#include "pagelayout/SRVHeaderFooter.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/document/RVLabelItem.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "pagelayout/SRVInterface.h"
#include "pagelayout/SRVSubDocuments.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/DeviceContext.h"

namespace srvheaderfooter_detail {

// Keeps a state flag as it was, whatever happens in between.
class TFlagKeeper {
 public:
  TFlagKeeper(TSRVStates& State, TSRVState Flag) : FState(State), FFlag(Flag), FHad(State.Contains(Flag)) {}
  ~TFlagKeeper() { FHad ? FState.Include(FFlag) : FState.Exclude(FFlag); }
  TFlagKeeper(const TFlagKeeper&) = delete;
  TFlagKeeper& operator=(const TFlagKeeper&) = delete;

 private:
  TSRVStates& FState;
  TSRVState FFlag;
  bool FHad;
};

// Right and bottom edges excluded.
bool InRect(const TRect& R, TPoint P) { return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom; }

// Saves the device context's state (clipping above all) and gives it back.
class TDCStateKeeper {
 public:
  explicit TDCStateKeeper(TCanvas* Canvas) : FDC(Canvas->GetHandle()), FSaved(SaveDC(FDC)) {}
  ~TDCStateKeeper() {
    if (FSaved) RestoreDC(FDC, FSaved);
  }
  TDCStateKeeper(const TDCStateKeeper&) = delete;
  TDCStateKeeper& operator=(const TDCStateKeeper&) = delete;

 private:
  HDC FDC;
  int FSaved;
};

// The last draw item of the lines of D that end at its Y Limit or above; the first line counts
// whatever its height (a band lower than it shows its top, cut). -1 when D has no lines.
int LastDrawItemAbove(const TCustomRVFormattedData* D, int Limit) {
  if (!D || !D->DrawItems) return -1;
  const TRVDrawLines& d = *D->DrawItems;
  int last = -1, lineBottom = 0;
  for (int i = 0; i < d.Count(); ++i) {
    const TRVDrawLineInfo* l = d[i];
    if (i > 0 && l->FromNewLine) {
      // The line before ends here: it is shown when it ends within the limit.
      if (lineBottom > Limit) return last;
      last = i - 1;
    }
    lineBottom = std::max({lineBottom, l->Top + l->Height + std::max(0, l->GetExtraSpaceBelow()),
                           l->GetObjectTop() + l->GetObjectHeight()});
  }
  return lineBottom > Limit && last >= 0 ? last : d.Count() - 1;
}

}  // namespace srvheaderfooter_detail

// ---- captions ---------------------------------------------------------------------------------------

TSRVTexts::TSRVTexts(TSViroZereEdit* AOwner) : FOwner(AOwner) {
  for (int i = 0; i < 9; ++i) FStrings[i] = DefaultText(static_cast<TSRVTextItem>(i));
}

UnicodeString TSRVTexts::DefaultText(TSRVTextItem Item) {
  switch (Item) {
    case srvtiNormalPageHeader: return u"Header";
    case srvtiNormalPageFooter: return u"Footer";
    case srvtiFirstPageHeader: return u"First Page Header";
    case srvtiFirstPageFooter: return u"First Page Footer";
    case srvtiEvenPageHeader: return u"Even Page Header";
    case srvtiEvenPageFooter: return u"Even Page Footer";
    case srvtiOddPageHeader: return u"Odd Page Header";
    case srvtiOddPageFooter: return u"Odd Page Footer";
    case srvtiMainDocument: return u"Main Document";
  }
  return UnicodeString();
}

void TSRVTexts::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TSRVTexts*>(Source)) {
    for (int i = 0; i < 9; ++i) FStrings[i] = other->FStrings[i];
    return;
  }
  TPersistent::Assign(Source);
}

void TSRVTexts::SetText(TSRVTextItem Item, const UnicodeString& Value) {
  if (FStrings[Item] == Value) return;
  FStrings[Item] = Value;
  DoSRVTextChanged(Item);
  if (FOwner) FOwner->Invalidate();
}

void TSRVTexts::DoSRVTextChanged(TSRVTextItem Item) {
  if (OnSRVTextChanged) OnSRVTextChanged(FOwner, Item);
}

bool TSRVTexts::IsTextStored(TSRVTextItem Item) const { return FStrings[Item] != DefaultText(Item); }

UnicodeString TSRVTexts::GetHeaderTitle(int PageNo) const {
  const TSRVPageProperty* pp = FOwner ? FOwner->GetPageProperty() : nullptr;
  if (PageNo == 1 && pp && pp->TitlePage) return FStrings[srvtiFirstPageHeader];
  if (!pp || !pp->FacingPages) return FStrings[srvtiNormalPageHeader];
  return FStrings[PageNo % 2 ? srvtiOddPageHeader : srvtiEvenPageHeader];
}

UnicodeString TSRVTexts::GetFooterTitle(int PageNo) const {
  const TSRVPageProperty* pp = FOwner ? FOwner->GetPageProperty() : nullptr;
  if (PageNo == 1 && pp && pp->TitlePage) return FStrings[srvtiFirstPageFooter];
  if (!pp || !pp->FacingPages) return FStrings[srvtiNormalPageFooter];
  return FStrings[PageNo % 2 ? srvtiOddPageFooter : srvtiEvenPageFooter];
}

void TSViroZereEdit::TSRVTextsDeleter::operator()(TSRVTexts* Value) const { delete Value; }

TSRVTexts* TSViroZereEdit::GetTexts() {
  if (!FTexts) FTexts.reset(new TSRVTexts(this));
  return FTexts.get();
}

// ---- binding the header and footer editors ---------------------------------------------------------

void TSViroZereEdit::SetRVHeader(TCustomViroZereEdit* Value) { BindHeaderFooterEditor(Value, true); }

void TSViroZereEdit::SetRVFooter(TCustomViroZereEdit* Value) { BindHeaderFooterEditor(Value, false); }

void TSViroZereEdit::BindHeaderFooterEditor(TCustomViroZereEdit* Value, bool Header) {
  TCustomViroZereEdit*& current = Header ? FRVHeader : FRVFooter;
  // An editor of the program's that is let go stops asking this control for the bridge.
  if (current && current != Value && current != (Header ? FInternalRVH : FInternalRVF))
    current->OnGetScaleViroZereInterface = nullptr;
  if (current && current == FActiveEditor) {
    // Without a new header or footer editor the main text is edited again: the control always
    // has an active editor.
    FActiveEditor = Value ? Value : FViroZereEdit;
    FPageNoEditor = 0;
    ChangeActiveEditor(false, FActiveEditor);
  }
  current = Value;
  if (!Value || Value == (Header ? FInternalRVH : FInternalRVF)) (Header ? FExternalRVH : FExternalRVF) = nullptr;
  TRVStyle* internalStyle = Header ? FInternalRVStyleHeader.get() : FInternalRVStyleFooter.get();
  if (Value && Value->GetStyle() == internalStyle) (Header ? FExternalRVStyleHeader : FExternalRVStyleFooter) = nullptr;
  if (!Value) return;
  Value->SetWheelStep(FViewProperty->GetWheelStep());
  Value->SetHeight(10000);
  Value->SetReadOnly(GetReadOnly());
  Value->SetShowHint(GetShowHint());
  Value->SetHint(GetHint());
  const int textWidth = FPageWidth100Pix - FLeftMargin100Pix - FRightMargin100Pix;
  Value->SetMinTextWidth(textWidth);
  Value->SetMaxTextWidth(textWidth);
  Value->SetLeftMargin(FLeftMargin100Pix);
  Value->SetRightMargin(FRightMargin100Pix);
  if (FViroZereEdit) Value->SetWidth(FViroZereEdit->GetWidth());
  // Its documents find the page-layout editor through the bridge.
  Value->OnGetScaleViroZereInterface = [this](TObject*, std::shared_ptr<IRVScaleViroZereInterface>& Result) {
    Result = FRVSRVInterfaceObject;
  };
  if (HandleAllocated()) OldPageCount = 0;
}

TSRVViroZereEditType TSViroZereEdit::GetEditorType(TCustomViroZereEdit* Editor) const {
  if (Editor && Editor == FRVHeader) return srvrveHeader;
  if (Editor && Editor == FRVFooter) return srvrveFooter;
  return srvrveMain;
}

// ---- which variant a page shows ----------------------------------------------------------------------

TSRVHeaderFooterType TSViroZereEdit::GetHeaderType(int PageNo) const {
  const TSRVPageProperty* pp = FPageProperty.get();
  if (PageNo == 1 && pp && pp->TitlePage) return srvhftFirstPageHeader;
  if (!pp || !pp->FacingPages || PageNo % 2 != 0) return srvhftNormalHeader;
  return srvhftEvenPagesHeader;
}

TSRVHeaderFooterType TSViroZereEdit::GetFooterType(int PageNo) const {
  const TSRVPageProperty* pp = FPageProperty.get();
  if (PageNo == 1 && pp && pp->TitlePage) return srvhftFirstPageFooter;
  if (!pp || !pp->FacingPages || PageNo % 2 != 0) return srvhftNormalFooter;
  return srvhftEvenPagesFooter;
}

TSRVSubDocumentRVData* TSViroZereEdit::GetHeaderSubDoc(int PageNo) {
  return GetSubDocuments()->GetItems(GetHeaderType(PageNo));
}

TSRVSubDocumentRVData* TSViroZereEdit::GetFooterSubDoc(int PageNo) {
  return GetSubDocuments()->GetItems(GetFooterType(PageNo));
}

TSRVSubDocumentRVData* TSViroZereEdit::GetCurHeader() { return GetSubDocuments()->GetItems(CurHType); }

TSRVSubDocumentRVData* TSViroZereEdit::GetCurFooter() { return GetSubDocuments()->GetItems(CurFType); }

// ---- geometry ------------------------------------------------------------------------------------------

int TSViroZereEdit::GetHeaderY100Pix() const {
  const TSRVPageProperty* pp = FPageProperty.get();
  if (!pp) return 0;
  return pp->PageViewMode ? std::min(FHeaderY100Pix, FPageHeight100Pix / 3 - FPageHeight100Pix / 12) : FHeaderY100Pix;
}

int TSViroZereEdit::GetFooterY100Pix() const {
  const TSRVPageProperty* pp = FPageProperty.get();
  if (!pp) return 0;
  return pp->PageViewMode ? std::min(FFooterY100Pix, FPageHeight100Pix / 3 - FPageHeight100Pix / 12) : FFooterY100Pix;
}

int TSViroZereEdit::GetHeaderOffs(int PageNo) {
  const TSRVPageProperty* pp = FPageProperty.get();
  if (!pp || !pp->HeaderVisible || !FRVHeader) return FTopMargin100Pix;
  const bool inEditor = IsH(PageNo);
  TSRVSubDocumentRVData* doc = GetHeaderSubDoc(PageNo);
  if (!inEditor && doc->IsEmpty()) return FTopMargin100Pix;
  const int h = inEditor ? FRVHeader->GetDocumentHeight() : doc->SRVDocumentHeight;
  const int v = std::max(h + GetHeaderY100Pix(), FTopMargin100Pix);
  return pp->PageViewMode ? std::min(v, FPageHeight100Pix / 3) : v;
}

int TSViroZereEdit::GetFooterOffs(int PageNo) {
  const TSRVPageProperty* pp = FPageProperty.get();
  if (!pp || !pp->FooterVisible || !FRVFooter) return FBottomMargin100Pix;
  const bool inEditor = IsF(PageNo);
  TSRVSubDocumentRVData* doc = GetFooterSubDoc(PageNo);
  if (!inEditor && doc->IsEmpty()) return FBottomMargin100Pix;
  const int h = inEditor ? FRVFooter->GetDocumentHeight() : doc->SRVDocumentHeight;
  const int v = std::max(h + GetFooterY100Pix(), FBottomMargin100Pix);
  return pp->PageViewMode ? std::min(v, FPageHeight100Pix / 3) : v;
}

bool TSViroZereEdit::IsH(int PageNo) {
  return FRVHeader && !FRVHeader->GetRVData()->IsEmpty() && GetHeaderType(PageNo) == CurHType;
}

bool TSViroZereEdit::IsF(int PageNo) {
  return FRVFooter && !FRVFooter->GetRVData()->IsEmpty() && GetFooterType(PageNo) == CurFType;
}

// ---- which editor is being edited ----------------------------------------------------------------------

bool TSViroZereEdit::IsHeaderEditing() const {
  return (FActiveEditor && FActiveEditor == FRVHeader) ||
         (FRVNote && FActiveEditor == FRVNote && FCurrentNoteParentEditor == FRVHeader);
}

bool TSViroZereEdit::IsFooterEditing() const {
  return (FActiveEditor && FActiveEditor == FRVFooter) ||
         (FRVNote && FActiveEditor == FRVNote && FCurrentNoteParentEditor == FRVFooter);
}

bool TSViroZereEdit::IsEditedHeader() const { return FRVHeader && IsHeaderEditing(); }

bool TSViroZereEdit::IsEditedFooter() const { return FRVFooter && IsFooterEditing(); }

void TSViroZereEdit::StoreEditedHeaderFooter() {
  if (IsHeaderEditing()) GetSubDocuments()->LoadFromSRV(CurHType);
  if (IsFooterEditing()) GetSubDocuments()->LoadFromSRV(CurFType);
}

void TSViroZereEdit::StoreSubDocumentsBeforeSaving(TCustomViroZereEdit* Editor) {
  if (!Editor || (Editor != FViroZereEdit && Editor != FRVHeader && Editor != FRVFooter)) return;
  if (FCurrentNote && FRVNote) SaveEditorToNote(FRVNote, FCurrentNote, /*Undoable=*/true, /*ForSaving=*/true);
  if (Editor != FViroZereEdit) return;
  GetSubDocuments()->LoadFromSRV(CurHType);
  GetSubDocuments()->LoadFromSRV(CurFType);
}

void TSViroZereEdit::LoadHeaderFooterEditors(bool KeepPendingEdits) {
  auto pending = [KeepPendingEdits](TCustomViroZereEdit* E) {
    auto* hf = dynamic_cast<TSRVViroZereHeaderFooterEdit*>(E);
    return KeepPendingEdits && hf && hf->FModified2;
  };
  if (FRVHeader && !pending(FRVHeader)) {
    ForgetEditorReferences(FRVHeader);
    LoadVariantIntoEditor(CurHType, FRVHeader);
  }
  if (FRVFooter && !pending(FRVFooter)) {
    ForgetEditorReferences(FRVFooter);
    LoadVariantIntoEditor(CurFType, FRVFooter);
  }
}

void TSViroZereEdit::ForgetEditorReferences(TCustomViroZereEdit* /*Editor*/) { FTableIconItem = nullptr; }

// ---- switching editors ---------------------------------------------------------------------------------

bool TSViroZereEdit::StartEditing(TSRVViroZereEditType Editor) {
  const TSRVPageProperty* pp = FPageProperty.get();
  const int page = std::max(FCurrentPage, 1);
  TCustomViroZereEdit* target = FViroZereEdit;
  if (Editor == srvrveHeader && pp && pp->HeaderVisible && FRVHeader) {
    ActivateHeader(page);
    target = FRVHeader;
  } else if (Editor == srvrveFooter && pp && pp->FooterVisible && FRVFooter) {
    ActivateFooter(page);
    target = FRVFooter;
  }
  if (!target || target == FActiveEditor) return false;
  SetStateFlag(srvs_CanUpdate, false);
  struct TRestore {
    TSViroZereEdit* S;
    ~TRestore() { S->SetStateFlag(srvs_CanUpdate, true); }
  } restore{this};
  StoreEditedHeaderFooter();
  if (target == FViroZereEdit && FActiveEditor) FActiveEditor->Deselect();
  if (FActiveEditor) FActiveEditor->GetEditRVData()->DestroyResizer();
  FActiveEditor = target;
  StartCursor();
  FocusActiveEditor();
  FPageNoEditor = std::min(FCurrentPage, Pages.PageCount());
  ChangeActiveEditor(true, FActiveEditor);
  ReleaseNoteEditor();
  if (FActiveEditor) FActiveEditor->CurTextStyleChange();
  // The band comes into view (a view scrolled elsewhere showed none of it).
  // The band's variant loaded into its editor (or stored back) may take another height.
  FollowBandAndNoteHeights();
  if (target == FRVHeader || target == FRVFooter) ShowBand(FPageNoEditor, /*Header=*/target == FRVHeader);
  // The whole view shows the switch: the main text faded or no longer, the bands' titles.
  SetStateFlag(srvs_CanUpdate, /*Value=*/true);
  UpdateBuffer();
  return true;
}

void TSViroZereEdit::ShowBand(int PageNo, bool Header) {
  if (PageNo < 1 || PageNo > Pages.PageCount() || !FViroZereEdit) return;
  const TRect page = Pages.GetPageClientRect(PageNo);
  const double z = Pages.GetZoomPercent(PageNo) / 100.0;
  const int top =
      Header ? page.Top + SRVRound(GetHeaderY100Pix() * z) : page.Bottom - SRVRound(GetFooterOffs(PageNo) * z);
  const int bottom =
      Header ? page.Top + SRVRound(GetHeaderOffs(PageNo) * z) : page.Bottom - SRVRound(GetFooterY100Pix() * z);
  // In view whole (a band taller than the view: over all of it), the view stays where it is; the
  // foot of a header at the view's top edge is no header in view.
  const int h = Pages.ClientHeight();
  if ((top >= 0 && bottom <= h) || (bottom - top > h && top <= 0 && bottom >= h)) return;
  // The band a little below the view's top (a footer: a little above its bottom).
  const int room = std::max(0, std::min(20, Pages.ClientHeight() - (bottom - top)));
  const int y = Header ? top - room : bottom + room - Pages.ClientHeight();
  const int step = std::max(1, FViroZereEdit->GetVSmallStep());
  SetViewScrollPos(static_cast<int>(Pages.OffsetDocX),
                   std::max(0, (static_cast<int>(Pages.OffsetDocY) + y) / step * step));
}

void TSViroZereEdit::ActivateHeader(int PageNo) {
  const TSRVPageProperty* pp = FPageProperty.get();
  if (!pp || !pp->HeaderVisible) return;
  srvheaderfooter_detail::TFlagKeeper keep(FState, srvs_CanUpdatePosition);
  FState.Exclude(srvs_CanUpdatePosition);
  const TSRVHeaderFooterType oldType = CurHType;
  const bool noteOfHeader = FRVNote && FActiveEditor == FRVNote && FCurrentNoteParentEditor == FRVHeader;
  const bool typeChanged = IsHeaderEditing() && oldType != GetHeaderType(PageNo);
  // A note of the variant being left goes back into it first; then the variant's edits go to it
  // before its undo step is committed (loading the new variant would drop them otherwise).
  if (typeChanged && noteOfHeader) ReturnToNote();
  if (typeChanged) GetSubDocuments()->LoadFromSRV(oldType);
  CurHType = GetHeaderType(PageNo);
  TCustomViroZereEdit* previousActive = FActiveEditor;
  if (typeChanged) CommitStoredHeaderFooter();
  if (typeChanged || !noteOfHeader) {
    if (previousActive != FRVHeader || typeChanged) {
      ForgetEditorReferences(FRVHeader);
      LoadVariantIntoEditor(CurHType, FRVHeader);
    }
  }
  if (typeChanged) RememberHeaderFooterContent(FRVHeader, false);
}

void TSViroZereEdit::ActivateFooter(int PageNo) {
  const TSRVPageProperty* pp = FPageProperty.get();
  if (!pp || !pp->FooterVisible) return;
  srvheaderfooter_detail::TFlagKeeper keep(FState, srvs_CanUpdatePosition);
  FState.Exclude(srvs_CanUpdatePosition);
  const TSRVHeaderFooterType oldType = CurFType;
  const bool noteOfFooter = FRVNote && FActiveEditor == FRVNote && FCurrentNoteParentEditor == FRVFooter;
  const bool typeChanged = IsFooterEditing() && oldType != GetFooterType(PageNo);
  if (typeChanged && noteOfFooter) ReturnToNote();
  if (typeChanged) GetSubDocuments()->LoadFromSRV(oldType);
  CurFType = GetFooterType(PageNo);
  TCustomViroZereEdit* previousActive = FActiveEditor;
  if (typeChanged) CommitStoredHeaderFooter();
  if (typeChanged || !noteOfFooter) {
    if (previousActive != FRVFooter || typeChanged) {
      ForgetEditorReferences(FRVFooter);
      LoadVariantIntoEditor(CurFType, FRVFooter);
    }
  }
  if (typeChanged) RememberHeaderFooterContent(FRVFooter, false);
}

TCustomViroZereEdit* TSViroZereEdit::GetEditorAt(int X, int Y, bool Activate, bool ADblClick) {
  int pageNo = 0;
  if (!Pages.GetPageAt(X, Y, pageNo) || pageNo < 1) return nullptr;
  const TRect r = Pages.GetPageClientRect(pageNo);
  const float zoom = FViewProperty ? FViewProperty->GetZoomPercent() : 100.0f;
  const TRect headerZone(r.Left, r.Top, r.Right, r.Top + SRVRound(GetHeaderOffs(pageNo) * zoom / 100.0));
  const TRect footerZone(r.Left, r.Bottom - SRVRound(GetFooterOffs(pageNo) * zoom / 100.0), r.Right, r.Bottom);
  SetStateFlag(srvs_IsEmptyHeader, !FRVHeader || GetHeaderSubDoc(pageNo)->IsEmpty());
  SetStateFlag(srvs_IsEmptyFooter, !FRVFooter || GetFooterSubDoc(pageNo)->IsEmpty());
  StoreEditedHeaderFooter();
  const TSRVPageProperty* pp = FPageProperty.get();
  const TPoint p(X, Y);
  const bool inHeader = pp && pp->HeaderVisible && srvheaderfooter_detail::InRect(headerZone, p);
  const bool inFooter = pp && pp->FooterVisible && srvheaderfooter_detail::InRect(footerZone, p);
  FPageNoEditor = pageNo;
  TCustomViroZereEdit* result = nullptr;
  const bool editingBand = IsHeaderEditing() || IsFooterEditing();
  // A box under the point counts only when it belongs to the document being edited (for a header
  // or footer, to the variant the editor holds).
  auto editedDocument = [&](TCustomRVItemInfo* Note) {
    TCustomRVData* data = nullptr;
    int itemNo = -1;
    if (!GetNoteInfo(Note, data, itemNo)) return false;
    TCustomRVData* root = data->GetAbsoluteRootData();
    TCustomViroZereEdit* editing = FActiveEditor == FRVNote && FRVNote ? FCurrentNoteParentEditor : FActiveEditor;
    if (!editing || root != editing->GetRVData()) return false;
    if (editing == FRVHeader) return GetHeaderType(pageNo) == CurHType;
    if (editing == FRVFooter) return GetFooterType(pageNo) == CurFType;
    return editing == FViroZereEdit;
  };
  // Opens a note under the point; its editor is the result.
  auto openNote = [&](TCustomRVItemInfo* Note) -> TCustomViroZereEdit* {
    if (!Activate) return nullptr;
    if (Note == FCurrentNote && FRVNote) return FRVNote;
    TCustomRVData* data = nullptr;
    int itemNo = -1;
    if (!GetNoteInfo(Note, data, itemNo)) return nullptr;
    TCustomViroZereEdit* editor = StartEditNote(data, itemNo, false);
    if (!editor) return nullptr;
    // The caret of the document holding the note goes just after it.
    if (auto* holder = dynamic_cast<TCustomRVFormattedData*>(data->Edit()))
      if (itemNo < holder->ItemCount()) holder->SetSelectionBounds(itemNo, 1, itemNo, 1);
    if (FCurrentPage != pageNo || FPageNoEditor != pageNo) {
      SetCurrentPage(pageNo);
      FPageNoEditor = pageNo;
      if (GetHeaderType(FCurrentPage) != CurHType) ActivateHeader(FCurrentPage);
      if (GetFooterType(FCurrentPage) != CurFType) ActivateFooter(FCurrentPage);
    }
    return editor;
  };
  TCustomRVItemInfo* box = GetSidenoteAt(X, Y);
  if (box && editedDocument(box)) {
    result = openNote(box);
  } else if (inHeader && FRVHeader) {
    if (Activate && (ADblClick || editingBand)) ActivateHeader(pageNo);
    result = FRVHeader;
  } else if (inFooter && FRVFooter) {
    if (Activate && (ADblClick || editingBand)) ActivateFooter(pageNo);
    result = FRVFooter;
  } else {
    TCustomRVItemInfo* note = GetFootnoteAt(X, Y);
    if (!note) note = GetEndnoteAt(X, Y);
    if (note) result = openNote(note);
  }
  if (!result) result = FViroZereEdit;
  // Leaving a note that belongs to the main text.
  if (FInternalRVN && result != FInternalRVN && FCurrentNoteParentEditor != FRVHeader &&
      FCurrentNoteParentEditor != FRVFooter && FActiveEditor == FInternalRVN) {
    FActiveEditor->Deselect();
    FActiveEditor = FViroZereEdit;
    FocusActiveEditor();
    if (Activate) ChangeActiveEditor(true, result);
    ReleaseNoteEditor();
    if (Activate && FActiveEditor) FActiveEditor->CurTextStyleChange();
    // The view shows the switch whole once the press is done: the note's caret goes, the main
    // text's is drawn, and the note's mark in the text is no longer the one worked in.
    InvalidateDeferred();
  }
  return result;
}

bool TSViroZereEdit::PageShowsBandEditor(int PageNo, bool Header) {
  const TSRVPageProperty* pp = FPageProperty.get();
  TCustomViroZereEdit* editor = Header ? FRVHeader : FRVFooter;
  if (!pp || !(Header ? pp->HeaderVisible : pp->FooterVisible) || !editor) return false;
  TSRVSubDocumentRVData* doc = Header ? GetHeaderSubDoc(PageNo) : GetFooterSubDoc(PageNo);
  if (doc != (Header ? GetCurHeader() : GetCurFooter())) return false;
  // While the band is edited, what is typed is in its editor until the editing ends: a variant
  // that was empty shows the editor's text at once too.
  return (Header ? IsHeaderEditing() : IsFooterEditing()) || !doc->IsEmpty();
}

TCustomViroZereEdit* TSViroZereEdit::PrepareHeaderFooterPaintEditor(int PageNo, bool Header) {
  const TSRVPageProperty* pp = FPageProperty.get();
  if (!pp || !(Header ? pp->HeaderVisible : pp->FooterVisible)) return nullptr;
  if (PageShowsBandEditor(PageNo, Header)) return Header ? FRVHeader : FRVFooter;
  TSRVSubDocumentRVData* doc = Header ? GetHeaderSubDoc(PageNo) : GetFooterSubDoc(PageNo);
  if (doc->IsEmpty() || !RVHFPaint) return nullptr;
  // The band of every page drawn passes through this editor: its document goes, the runs kept
  // for painting the pages stay.
  RVHFPaint->GetRVData()->Clear();
  SetRVHVSize(RVHFPaint, true, false, false);
  GetSubDocuments()->SaveToSRV(Header ? GetHeaderType(PageNo) : GetFooterType(PageNo), true, true);
  return RVHFPaint;
}

bool TSViroZereEdit::BandShowsText(int PageNo, bool Header) {
  const TSRVSubDocumentRVData* doc = Header ? GetHeaderSubDoc(PageNo) : GetFooterSubDoc(PageNo);
  TCustomViroZereEdit* editor = Header ? FRVHeader : FRVFooter;
  if (editor && doc == (Header ? GetCurHeader() : GetCurFooter()) && (Header ? IsHeaderEditing() : IsFooterEditing()))
    return !editor->GetRVData()->IsEmpty();
  return doc && !doc->IsEmpty();
}

// ---- one undo step per header or footer editing -----------------------------------------------------

void TSViroZereEdit::CommitStoredHeaderFooter() {
  TCustomViroZereEdit* stored = FStoredHFEditor;
  std::unique_ptr<TRVMemoryStream> stream = std::move(FHFStream);
  FStoredHFEditor = nullptr;
  if (!stored || !stream || !stored->GetModified() || !FViroZereEdit) return;
  // Its edits undone (or an insertion taken back), the band holds what it was entered with.
  if (BandText(stored) == FHFText) {
    stored->ClearUndo();
    return;
  }
  TSRVSubDocumentRVData* doc = GetSubDocuments()->GetItems(FStoredHFType);
  {
    srvheaderfooter_detail::TFlagKeeper keep(FState, srvs_NoUndoRedirect);
    FState.Include(srvs_NoUndoRedirect);
    FViroZereEdit->GetEditRVData()->RememberSubDoc(stream.release(), doc);
  }
  stored->ClearUndo();
}

std::string TSViroZereEdit::BandText(TCustomViroZereEdit* Editor) {
  const TRVFOptions kept = Editor->GetRVFOptions();
  TRVFOptions options = kept;
  Editor->SetRVFOptions(options.Exclude(rvfoSaveTextStyles).Exclude(rvfoSaveParaStyles));
  const TFinally restore([&] { Editor->SetRVFOptions(kept); });
  TRVMemoryStream m;
  Editor->SaveRVFToStream(&m, /*SelectionOnly=*/false);
  return std::string(static_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.GetSize()));
}

// ---- the page of a position ------------------------------------------------------------------------

int TSViroZereEdit::GetPageNo(TCustomRVData* RVData, int ItemNo, int Offs) {
  TCustomRVFormattedData* fd = RVData ? RVData->AsFormattedData() : nullptr;
  if (!fd || !fd->DrawItems || ItemNo < 0 || ItemNo >= fd->ItemCount()) return 0;
  int dNo = -1, dOffs = 0;
  fd->Item2DrawItem(ItemNo, Offs, dNo, dOffs);
  if (dNo < 0 || dNo >= fd->DrawItems->Count()) return 0;
  const TRVDrawLineInfo* di = (*fd->DrawItems)[dNo];
  TRect r(di->Left, di->Top, di->Left + di->Width, di->Top + di->Height);
  fd->RotateRectFromDocToScreen(r, rvtrbAbsRoot);
  // A position after the draw item's start belongs to its last line, else to its first.
  const bool after = dOffs > fd->GetOffsBeforeDrawItem(dNo);
  const int y = after ? std::max(r.Bottom - 3, r.Top) : std::min(r.Top + 3, r.Bottom);
  return Pages.GetRVPageNo(TPoint(r.Left, y));
}

// ---- drawing the bands -----------------------------------------------------------------------------

void TSViroZereEdit::DrawPageHeaderFooter(int PageNo, TCanvas* Canvas, bool ForMetafile, bool Printing,
                                          bool UseWordPainters) {
  if (!Canvas || PageNo < 1) return;
  for (bool header : {true, false}) {
    TCustomViroZereEdit* E = PrepareHeaderFooterPaintEditor(PageNo, header);
    TCustomRVFormattedData* data = E ? E->GetRVData() : nullptr;
    if (!data || !data->DrawItems || data->DrawItems->Count() == 0) continue;
    // Page numbers and counts take this page's values while the band paints.
    const int shownPageNo = PageNo + (FPageProperty ? FPageProperty->PageNoFromNumber : 1) - 1;
    const TSRVPageFieldTexts fields(data, 0, data->DrawItems->Count() - 1, shownPageNo,
                                    PageCountForFields(data, 0, data->DrawItems->Count() - 1));
    if (FViroZereEdit) E->SetColor(FViroZereEdit->GetColor());
    // The text starts at the page's own left margin (mirrored on even pages).
    const int dx = Pages.GetLeftMargin100Pix(PageNo) - E->GetLeftMargin();
    int top, clipTop, clipBottom;
    if (header) {
      top = GetHeaderY100Pix();
      clipTop = top;
      clipBottom = GetHeaderOffs(PageNo);
    } else {
      const int room = GetFooterOffs(PageNo);
      const int fh =
          std::min(room, E->GetDocumentHeight() + GetFooterY100Pix() - E->GetTopMargin() - E->GetBottomMargin());
      top = FPageHeight100Pix - fh;
      clipTop = FPageHeight100Pix - room;
      clipBottom = FPageHeight100Pix - GetFooterY100Pix();
    }
    if (clipBottom <= clipTop) continue;
    // The band is drawn with its own sheet's fonts: the canvas's font comes back afterwards, for
    // whatever is drawn on the page next.
    TFont font;
    font.Assign(Canvas->Font());
    struct TFontBack {
      TCanvas* C;
      TFont& F;
      ~TFontBack() { C->Font().Assign(F); }
    } fontBack{Canvas, font};
    srvheaderfooter_detail::TDCStateKeeper keep(Canvas);
    IntersectClipRect(Canvas->GetHandle(), 0, clipTop, FPageWidth100Pix, clipBottom);
    srvheaderfooter_detail::TFlagKeeper drawing(FState, srvs_DrawingHeader);
    if (header) FState.Include(srvs_DrawingHeader);
    // A band taller than its room shows the lines that end within it, on the page as on paper: a
    // line the clip would cut is not drawn (its text would reach paper unseen below the clip).
    const int last = srvheaderfooter_detail::LastDrawItemAbove(data, clipBottom - top + E->GetTopMargin());
    data->PaintTo(Canvas, TRect(0, 0, 0, 0), false, false, false, Printing, UseWordPainters, -dx - data->GetHOffs(),
                  -top + E->GetTopMargin() - data->GetVOffs(), 0, last, nullptr, nullptr, ForMetafile);
  }
}

void TSViroZereEdit::LoadVariantIntoEditor(TSRVHeaderFooterType Type, TCustomViroZereEdit* Editor) {
  if (!Editor) return;
  SetRVHVSize(Editor, true, false, false);
  GetSubDocuments()->SaveToSRV(Type, false, true);
}
