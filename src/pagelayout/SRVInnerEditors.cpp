/*
 * Creates, configures and retires the inner editors of the page-layout control, and passes the
 * control's settings on to them, to its scroll bar strips and to its property objects. One factory
 * picks an editor class by name and applies the common options; the note editor is built on top of
 * it, cached in FInternalRVN and reused until it is released. Leaving a note saves its text first,
 * then drops the references to it and hands activity back to the main editor, and the note editor
 * is deleted last. Flags in FState hold off updates and caret scrolling during those steps. Scroll
 * bars and the zoom panel share one layout routine for the bottom and right edges.
 */
#include "engine/editor/RVEditRVData.h"
#include "pagelayout/SRVInterface.h"
#include "pagelayout/SclRView.h"

TCustomViroZereEdit* TSViroZereEdit::CreateMainEditor() { return new TViroZereEdit(Panel); }

TCustomViroZereEdit* TSViroZereEdit::CreateHeaderFooterEditor() { return new TSRVViroZereHeaderFooterEdit(Panel); }

TCustomViroZereEdit* TSViroZereEdit::CreateNoteEditor() { return new TSRVViroZereNoteEdit(Panel); }

// The name is matched exactly: header and footer share one class, and an unknown name still yields
// a plain TViroZereEdit.
TCustomViroZereEdit* TSViroZereEdit::CreateInnerEditor(const UnicodeString& Name, TRVStyle* Style) {
  TCustomViroZereEdit* e;
  if (Name == u"RVComponent")
    e = CreateMainEditor();
  else if (Name == u"RVNote")
    e = CreateNoteEditor();
  else if (Name == u"RVHeader" || Name == u"RVFooter")
    e = CreateHeaderFooterEditor();
  else
    e = new TViroZereEdit(Panel);
  e->SetName(Name);
  e->SetReadOnly(false);
  e->SetWheelStep(5);
  e->SetPopupMenu(nullptr);
  e->SetParent(Panel);
  e->SetStyle(Style);
  e->SetColor(clWhite);
  TRVOptions o{rvoAllowSelection,      rvoScrollToEnd,  rvoTagsArePChars,       rvoAutoCopyUnicodeText,
               rvoAutoCopyRVF,         rvoAutoCopyImage, rvoAutoCopyRTF,        rvoFormatInvalidate,
               rvoDblClickSelectsWord, rvoRClickDeselects, rvoFastFormatting};
  // Grid lines follow the main editor; while there is none yet, as when the main editor itself is
  // being created, they are switched on.
  if (!FViroZereEdit || FViroZereEdit->GetOptions().Contains(rvoShowGridLines)) o.Include(rvoShowGridLines);
  e->SetOptions(o);
  e->SetRVFOptions(TRVFOptions{rvfoSavePicturesBody, rvfoSaveControlsBody, rvfoIgnoreUnknownPicFmt,
                               rvfoIgnoreUnknownCtrls, rvfoConvUnknownStylesToZero, rvfoConvLargeImageIdxToZero,
                               rvfoSaveBinary, rvfoSaveBack, rvfoLoadBack, rvfoSaveTextStyles, rvfoSaveParaStyles,
                               rvfoSaveLayout, rvfoLoadLayout, rvfoSaveDocProperties, rvfoLoadDocProperties});
  // Unlike the two option sets above, which are replaced whole, the RTF options keep what the
  // editor already has and gain two more.
  TRVRTFOptions rtf = e->GetRTFOptions();
  rtf.Include(rvrtfSaveDocParameters).Include(rvrtfSaveHeaderFooter);
  e->SetRTFOptions(rtf);
  e->SetVisible(true);
  return e;
}

TCustomViroZereEdit* TSViroZereEdit::GetInternalNoteEditor() {
  if (FInternalRVN) return FInternalRVN;
  // The earlier values are remembered so that a call made while updates are already held off
  // leaves them held off: if srvs_CanUpdate was absent on entry, it is absent again on return.
  const bool canUpdate = FState.Contains(srvs_CanUpdate), blocked = FState.Contains(srvs_IsBlockRepaint);
  FState.Exclude(srvs_CanUpdate).Include(srvs_IsBlockRepaint);
  struct Restore {
    TSRVStates& S;
    bool CanUpdate, Blocked;
    ~Restore() {
      CanUpdate ? S.Include(srvs_CanUpdate) : S.Exclude(srvs_CanUpdate);
      Blocked ? S.Include(srvs_IsBlockRepaint) : S.Exclude(srvs_IsBlockRepaint);
    }
  } restore{FState, canUpdate, blocked};
  TCustomViroZereEdit* main = FViroZereEdit;
  // Without a main editor there is no document style to share, so the control's internal one is
  // used.
  TCustomViroZereEdit* n = CreateInnerEditor(u"RVNote", main ? main->GetStyle() : FInternalRVStyle.get());
  if (main) {
    n->SetBiDiMode(main->GetBiDiMode());
    n->SetAcceptDragDropFormats(main->GetAcceptDragDropFormats());
    n->SetAcceptPasteFormats(main->GetAcceptPasteFormats());
  }
  n->SetLeftMargin(0), n->SetRightMargin(0), n->SetTopMargin(0), n->SetBottomMargin(0);
  n->SetNoVScroll(true);
  n->SetNoHScroll(true);
  n->SetUseVCLThemes(FViewProperty->GetUseVCLThemes());
  if (main && main->GetStyle() && n->GetStyle()) n->GetStyle()->SetTextEngine(main->GetStyle()->GetTextEngine());
  // The handler is forwarded only if one is assigned when the editor is created; the second test
  // inside covers a handler removed later.
  if (OnSpellingCheck)
    n->OnSpellingCheck = [this](auto&&... a) {
      if (OnSpellingCheck) OnSpellingCheck(a...);
    };
  HookControlItemActions(n);
  // Its document finds the page-layout editor through the bridge (its repaints reach the pages,
  // it formats on the control's canvas as the paint editor measures notes), and its caret's
  // moves are the control's.
  n->OnGetScaleViroZereInterface = [this](TObject*, std::shared_ptr<IRVScaleViroZereInterface>& Result) {
    Result = FRVSRVInterfaceObject;
  };
  n->OnCaretMove = [this](TObject* Sender) { InnerEditorCaretMove(Sender); };
  WatchEdgeKeys(n);
  FInternalRVN = n;
  return n;
}

// A null Editor only saves the open note and clears the note state; activity moves only when the
// editor being left is the active one.
void TSViroZereEdit::LeaveNoteEditor(TCustomViroZereEdit* Editor, bool SaveOpenNote) {
  // This must come before FCurrentNote is cleared, because that pointer names the note the text is
  // written to.
  if (SaveOpenNote && FCurrentNote && FRVNote) SaveEditorToNote(FRVNote, FCurrentNote, true);
  FCurrentNote = nullptr;
  FOpenNoteEntryText.reset();
  SetCurrentNoteParentEditor(nullptr);
  if (!Editor) return;
  if (FActiveEditor == Editor) {
    // Activity moves to the main editor here, before the caller deletes the note editor, so
    // FActiveEditor does not dangle.
    FActiveEditor = FViroZereEdit;
    FPageNoEditor = 0;
    ChangeActiveEditor(true, FActiveEditor);
  }
  if (FRVNote == Editor) FRVNote = nullptr;
}

void TSViroZereEdit::ReleaseNoteEditor() {
  if (!FInternalRVN) {
    LeaveNoteEditor(nullptr, true);
    return;
  }
  FTableIconItem = nullptr;
  LeaveNoteEditor(FInternalRVN, true);
  // Scrolling to the caret stays off until the editor has been deleted; the guard below turns it
  // on again when the method returns.
  FState.Exclude(srvs_CanScrollToCaret);
  struct Restore {
    TSRVStates& S;
    ~Restore() { S.Include(srvs_CanScrollToCaret); }
  } restore{FState};
  TCustomViroZereEdit* n = FInternalRVN;
  // Cleared before the delete, so that code run during destruction cannot reach the dying editor
  // through this member, and the next request builds a new one.
  FInternalRVN = nullptr;
  delete n;
}

void TSViroZereEdit::FocusActiveEditor() {
  if (!FActiveEditor || !FActiveEditor->CanFocus()) return;
  FActiveEditor->SetFocus();
}

// The main editor's state stands for the whole control; without a main editor the answer is false.
bool TSViroZereEdit::GetReadOnly() const { return FViroZereEdit && FViroZereEdit->GetReadOnly(); }

void TSViroZereEdit::SetReadOnly(bool Value) {
  for (TCustomViroZereEdit* e : {FRVHeader, FRVFooter, FRVNote})
    if (e && e->GetReadOnly() != Value) e->SetReadOnly(Value);
  // Only a change of the main editor's state repaints the view, since that is the state
  // GetReadOnly reports.
  if (FViroZereEdit && FViroZereEdit->GetReadOnly() != Value) {
    FViroZereEdit->SetReadOnly(Value);
    Invalidate();
  }
}

void TSViroZereEdit::SetCaretVisible(bool Value) {
  Value ? FState.Include(srvs_CaretVisible) : FState.Exclude(srvs_CaretVisible);
  Invalidate();
}

void TSViroZereEdit::StartCursor() {
  if (!FState.Contains(srvs_BusyCaret)) return;
  // The caret comes back at its place: its columns are drawn and shown, not the view (what
  // changed while it stood still was repainted by what changed it). A caret still in the buffer
  // is taken out where it was painted.
  FState.Exclude(srvs_BusyCaret);
  ShowMovedCaret();
}

bool TSViroZereEdit::GetHScrollBar() const { return ScrollBarH && ScrollBarH->GetVisible(); }
bool TSViroZereEdit::GetVScrollBar() const { return ScrollBarV && ScrollBarV->GetVisible(); }

void TSViroZereEdit::SetHScrollBar(bool Value) {
  ScrollBarH->SetVisible(Value);
  ApplyScrollBarPanels();
}

void TSViroZereEdit::SetVScrollBar(bool Value) {
  ScrollBarV->SetVisible(Value);
  ApplyScrollBarPanels();
}

// The strips stay visible while their scroll bar or button bar is; then they are laid out along
// the bottom and right edges.
void TSViroZereEdit::ApplyScrollBarPanels() {
  // The strips may not exist yet, in which case there is nothing to lay out.
  if (!PanelBottom || !PanelRight) return;
  const bool bottom = ScrollBarH->GetVisible() || (FMenuHorizontal && FMenuHorizontal->GetVisible()) || FZoomPanel;
  const bool right = ScrollBarV->GetVisible() || (FMenuVertical && FMenuVertical->GetVisible());
  PanelBottom->SetVisible(bottom);
  PanelRight->SetVisible(right);
  const int h = GetSystemMetrics(SM_CYHSCROLL), w = GetSystemMetrics(SM_CXVSCROLL);
  const int cw = GetWidth(), ch = GetHeight();
  // The strips leave the corner free when both show: in an 800 by 600 control with 17 pixel bars,
  // the right strip is at x 783 and 583 high, the bottom one at y 583 and 783 wide.
  PanelRight->SetBounds(cw - w, 0, w, ch - (bottom ? h : 0));
  PanelBottom->SetBounds(0, ch - h, cw - (right ? w : 0), h);
  // Along the bottom: the scroll bar with the button bar at its left or right end, the zoom panel
  // at the right end; along the right: the scroll bar with the button bar above or below it. A
  // button bar shows while its settings say so.
  const bool barH = FMenuToolBarH && FMenuHorizontal && FMenuHorizontal->GetVisible();
  const bool barV = FMenuToolBarV && FMenuVertical && FMenuVertical->GetVisible();
  if (FMenuToolBarH) FMenuToolBarH->SetVisible(barH);
  if (FMenuToolBarV) FMenuToolBarV->SetVisible(barV);
  const int zoomW = FZoomPanel ? FZoomPanel->GetWidth() : 0;
  // A hidden button bar counts as zero, so the arithmetic below needs no separate cases.
  const int barHW = barH ? FMenuToolBarH->GetWidth() : 0, barVH = barV ? FMenuToolBarV->GetHeight() : 0;
  if (FZoomPanel) FZoomPanel->SetBounds(PanelBottom->GetWidth() - zoomW, 0, zoomW, h);
  const bool barLeft = FMenuHorizontal && FMenuHorizontal->GetAlign() == srvtbaLeft;
  const bool barTop = FMenuVertical && FMenuVertical->GetAlign() == srvtbaTop;
  if (barH) FMenuToolBarH->SetBounds(barLeft ? 0 : PanelBottom->GetWidth() - zoomW - barHW, 0, barHW, h);
  if (barV) FMenuToolBarV->SetBounds(0, barTop ? 0 : PanelRight->GetHeight() - barVH, w, barVH);
  // The scroll bar gets what the other two leave. With a strip of 783, a zoom panel of 150 and a
  // button bar of 100, it is 533 wide, starting at 100 if the button bar is on the left and at 0
  // otherwise, with the button bar then at 533.
  ScrollBarH->SetBounds(barLeft ? barHW : 0, 0, PanelBottom->GetWidth() - zoomW - barHW, h);
  ScrollBarV->SetBounds(0, barTop ? barVH : 0, w, PanelRight->GetHeight() - barVH);
  Invalidate();
}

void TSViroZereEdit::SetPageProperty(TSRVPageProperty* Value) {
  FPageProperty->Assign(Value);
  Invalidate();
}
void TSViroZereEdit::SetViewProperty(TSRVViewProperty* Value) {
  FViewProperty->Assign(Value);
  Invalidate();
}
void TSViroZereEdit::SetLineNumberProperty(TSRVLineNumberProperty* Value) {
  FLineNumberProperty->Assign(Value);
  Invalidate();
}
void TSViroZereEdit::SetBackgroundProperty(TSRVBackgroundProperty* Value) {
  FBackgroundProperty->Assign(Value);
  Invalidate();
}
void TSViroZereEdit::SetMenuHButtons(TSRVButtonCollection* Value) {
  FMenuHButtons->Assign(Value);
  Invalidate();
}
void TSViroZereEdit::SetMenuVButtons(TSRVButtonCollection* Value) {
  FMenuVButtons->Assign(Value);
  Invalidate();
}
void TSViroZereEdit::SetMenuHorizontal(TSRVPropertyTBH* Value) {
  FMenuHorizontal->Assign(Value);
  Invalidate();
}
void TSViroZereEdit::SetMenuVertical(TSRVPropertyTBV* Value) {
  FMenuVertical->Assign(Value);
  Invalidate();
}

void TSViroZereEdit::SetSkinManager(TSRVSkinManager* Value) {
  // The manager is kept by pointer, whereas the property objects above take over settings through
  // Assign.
  FSkinManager = Value;
  for (TSRVCustomScrollBar* b : {ScrollBarH, ScrollBarV}) {
    if (!b) continue;
    b->SetSkinManager(Value);
    b->SetSkinSchemeIndex(0);
  }
}

void TSViroZereEdit::UpdateZoomPanel() {
  const bool want = FViewProperty && FViewProperty->ZoomPanelVisible;
  if (want && !FZoomPanel) {
    FZoomPanel = NewSRVZoomPanel(this);
    // If no panel could be made, the layout is left alone and the next call tries again.
    if (FZoomPanel) {
      FZoomPanel->SetParent(PanelBottom);
      ApplyScrollBarPanels();
    }
  } else if (!want && FZoomPanel) {
    delete FZoomPanel;
    // Must be null before the layout runs, which reads this pointer both to decide whether the
    // bottom strip shows and to reserve the panel's width.
    FZoomPanel = nullptr;
    ApplyScrollBarPanels();
  }
  if (FZoomPanel) FZoomPanel->UpdateButtons();
}
