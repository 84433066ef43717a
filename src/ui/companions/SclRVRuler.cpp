/*
 * Keeps a ruler and a page-layout editor in step, in both directions. Events of the editor lead to
 * Resize or Scrolled, which take over its zoom, current page, margins and page position. A margin
 * dragged on the ruler goes through DoMarginChanged to ApplyPageMargins, which writes it to the
 * page properties as an undoable change. FBusy is shared by both directions and stops a change
 * made by one from coming back through the other, so where each busy scope ends matters. Updates
 * also rest while FCanUpdate or the editor's own switch is off.
 */
#include "ui/companions/SclRVRuler.h"

#include <algorithm>
#include <cmath>

#include "engine/editor/RVEdit.h"
#include "pagelayout/SRVPageProperty.h"
#include "pagelayout/SRVUndo.h"
#include "pagelayout/SclRView.h"
#include "ui/companions/SRVControl.h"

namespace {
// A control's top-left in the coordinates of the outermost control holding it.
TPoint OriginInTop(const TControl* C) {
  // The sum includes the place of the outermost control itself, so a result is meant to be
  // subtracted from that of another control in the same window, where this part cancels out.
  TPoint p(0, 0);
  for (; C; C = C->GetParent()) {
    p.X += C->GetLeft();
    p.Y += C->GetTop();
  }
  return p;
}

constexpr TColor GuideLineColor = static_cast<TColor>(0x808080);
}  // namespace

TSclRVRuler::TSclRVRuler(TComponent* AOwner) : TRVRuler(AOwner) {
  SetInset(-1);
  SetMarginColor(static_cast<TColor>(0x99A8AC));
  MarginSettings()->SetGripColor(static_cast<TColor>(0xD8E9EC));
  SetFlat(true);
  Font().SetName(u"Tahoma");
  Font().SetSize(7);
  SetUnitsProgram(ruPixels);
  SetScreenRes(96);
  SetOptions({roScaleRelativeToMargin, roClipScaleAtPageSize});
  IndentSettings()->SetOptions(TIndentSettings::DefaultOptions());
  FRVRulerOptions = {rvroAutoAdjustMargins};
}

// The handlers registered with the editor capture this ruler, so they must be removed before it
// goes.
TSclRVRuler::~TSclRVRuler() { SetSViroZereEdit(nullptr); }

// UnhookPageEditor and HookPageEditor both work on FSViroZereEdit, so the old editor is unhooked
// before the field changes and the new one is hooked after it.
void TSclRVRuler::SetSViroZereEdit(TSViroZereEdit* Value) {
  if (Value == FSViroZereEdit) return;
  if (FSViroZereEdit) {
    if (FSViroZereEdit->HasGuideLine()) FSViroZereEdit->ClearGuideLine();
    UnhookPageEditor();
  }
  FSViroZereEdit = Value;
  if (Value) {
    HookPageEditor();
    SetViroZereEdit(Value->GetActiveEditor());
    Resize();
  } else {
    TableEditor()->TableOffset = 0;
    FCurrentPageNo = -1;
    SetZoom(100);
    SetViroZereEdit(nullptr);
  }
}

void TSclRVRuler::SetCanUpdate(bool Value) {
  FCanUpdate = Value;
  // Changes skipped during the pause are caught up here. The flag has to be set first, since
  // Scrolled returns at once while it is off.
  if (Value) Scrolled();
}

// True while the plain editor this ruler serves is the one active in the page editor. Most
// handlers ignore events otherwise.
bool TSclRVRuler::Following() const {
  return FSViroZereEdit && FViroZereEdit && FViroZereEdit == FSViroZereEdit->GetActiveEditor();
}

// The ruler itself is the key of each registration, so a handler added here needs its counterpart
// in UnhookPageEditor.
void TSclRVRuler::HookPageEditor() {
  TSViroZereEdit* e = FSViroZereEdit;
  e->RegisterZoomChangedHandler(this, [this](TObject*) {
    if (Following()) Resize();
  });
  e->RegisterHScrollHandler(this, [this](TObject*) {
    if (Following()) Scrolled();
  });
  e->RegisterVScrollHandler(this, [this](TObject*) {
    if (Following()) Scrolled();
  });
  e->RegisterCaretMoveHandler(this, [this](TObject*) { PageEditorCaretMoved(); });
  // Not tested with Following, because this is the handler that makes it true again after the
  // active editor has changed.
  e->RegisterSRVChangeActiveEditorHandler(this, [this](TObject* S) { PageEditorActiveEditorChanged(S); });
  e->RegisterBiDiModeChangedHandler(this, [this](TObject*) {
    if (!Following() || !FSViroZereEdit->GetCanUpdateMargin()) return;
    FCurrentPageNo = FSViroZereEdit->GetCurrentPage();
    AdjustHorizontalInset();
  });
  e->RegisterResizeTableHandler(this, [this](TObject*) { PageEditorTableResized(); });
  e->RegisterResizeCellHandler(this, [this](TObject*) { PageEditorTableResized(); });
}

void TSclRVRuler::UnhookPageEditor() {
  TSViroZereEdit* e = FSViroZereEdit;
  e->UnregisterZoomChangedHandler(this);
  e->UnregisterHScrollHandler(this);
  e->UnregisterVScrollHandler(this);
  e->UnregisterCaretMoveHandler(this);
  e->UnregisterSRVChangeActiveEditorHandler(this);
  e->UnregisterBiDiModeChangedHandler(this);
  e->UnregisterResizeTableHandler(this);
  e->UnregisterResizeCellHandler(this);
}

void TSclRVRuler::SetRulerType(TRulerType Value) {
  if (Value == GetRulerType()) return;
  TSViroZereEdit* e = FSViroZereEdit;
  // With the handlers removed, no event of the editor reaches the ruler while the base class
  // switches its type.
  if (e) UnhookPageEditor();
  TRVRuler::SetRulerType(Value);
  if (e) HookPageEditor();
}

// Ruler units per unit of the page editor; callers make sure that an editor is attached. With 96
// ruler units and 25.4 editor units to the inch the factor is about 3.78, so a margin of 20
// becomes about 75.6.
Extended TSclRVRuler::PageFactor() const {
  return UnitsPerInch(GetUnitsProgram()) / TSViroZereEdit::UnitsPerInchH(FSViroZereEdit->GetUnitsProgram());
}

void TSclRVRuler::Resize() {
  TRVRuler::Resize();
  if (!FSViroZereEdit || FBusy) return;
  {
    // The scope covers only SetZoom, so that a Resize it sets off returns early. It must end
    // before Scrolled, which does nothing while FBusy is set.
    TSRVBusyScope busy(FBusy);
    SetZoom(RulerRound(FSViroZereEdit->GetViewProperty()->GetZoomPercent()));
  }
  Scrolled();
}

void TSclRVRuler::PageEditorCaretMoved() {
  // RulerSelItem is nonzero while an item of the ruler is being dragged, and caret moves must not
  // reset the ruler under the pointer then.
  if (!Following() || !FSViroZereEdit->GetCanUpdateMargin() || FSViroZereEdit->RulerSelItem) return;
  UpdateRulerIndents();
  UpdateListEditor();
  UpdateTableEditor();
  if (FCurrentPageNo == FSViroZereEdit->GetCurrentPage()) {
    Scrolled();
    return;
  }
  ScrolledWithEditorHeld();
}

// Updates of the editor are switched off only if they were on, and they are resumed on failure
// too, so a caller that had already paused them keeps its pause.
void TSclRVRuler::ScrolledWithEditorHeld() {
  const bool could = FSViroZereEdit->GetCanUpdate();
  if (could) FSViroZereEdit->SetCanUpdate(/*Value=*/false);
  try {
    Scrolled();
    UpdateTableEditor();
  } catch (...) {
    if (could) FSViroZereEdit->ResumeUpdateUnchanged();
    throw;
  }
  // Following the editor changed none of its pages.
  if (could) FSViroZereEdit->ResumeUpdateUnchanged();
}

void TSclRVRuler::PageEditorTableResized() {
  if (!Following() || !FSViroZereEdit->GetCanUpdateMargin()) return;
  ScrolledWithEditorHeld();
}

void TSclRVRuler::PageEditorActiveEditorChanged(TObject* Sender) {
  if (Sender != FSViroZereEdit || !FSViroZereEdit) return;
  TCustomViroZereEdit* active = FSViroZereEdit->GetActiveEditor();
  if (active == FViroZereEdit) return;
  SetViroZereEdit(active);
  // With no active editor the ruler has just been detached from its plain editor, and there is
  // nothing to read.
  if (!active) return;
  Scrolled();
  UpdateRulerIndents();
  UpdateTableEditor();
}

void TSclRVRuler::UpdateFromCurrentParagraph() {
  TRVRuler::UpdateFromCurrentParagraph();
  if (!FSViroZereEdit) return;
  FCurrentPageNo = FSViroZereEdit->GetCurrentPage();
  AdjustHorizontalInset();
}

void TSclRVRuler::CheckMargin() {
  if (!FSViroZereEdit || FBusy || !FCanUpdate || !FSViroZereEdit->GetCanUpdateMargin()) return;
  // Setting the margins can call DoMarginChanged, which returns while FBusy is set. Without this
  // the page's own values would be written back to it.
  TSRVBusyScope busy(FBusy);
  const Extended f = PageFactor();
  TSRVPageProperty* pp = FSViroZereEdit->GetPageProperty();
  if (GetRulerType() == rtVertical) {
    Extended height;
    // The height comes from the page's text rectangle plus the margins in pixels at 100 per cent,
    // turned into ruler units: 900 + 96 + 96 pixels at 96 per inch are 11.375 inches.
    if (pp->ShowPageBreaks && FCurrentPageNo > 0) {
      const TRect rr = FSViroZereEdit->Pages.RectRich(FCurrentPageNo);
      height = (rr.Bottom - rr.Top + FSViroZereEdit->GetTopMargin100Pix() + FSViroZereEdit->GetBottomMargin100Pix()) *
               UnitsPerInch(GetUnitsProgram()) / GetScreenRes();
    } else {
      height = f * FSViroZereEdit->GetViewProperty()->PageHeight;
    }
    SetPageHeight(height);
    SetTopMargin(f * pp->GetTopMargin());
    SetBottomMargin(f * pp->GetBottomMargin());
  } else {
    // With mirrored margins even pages swap sides: left 30 and right 20 show as left 20 and right
    // 30 on page 2. ApplyPageMargins makes the same swap on the way back.
    const bool swap = pp->MirrorMargins && FSViroZereEdit->GetCurrentPage() % 2 == 0;
    SetPageWidth(f * FSViroZereEdit->GetViewProperty()->PageWidth);
    SetLeftMargin(f * (swap ? pp->GetRightMargin() : pp->GetLeftMargin()));
    SetRightMargin(f * (swap ? pp->GetLeftMargin() : pp->GetRightMargin()));
  }
}

void TSclRVRuler::Scrolled() {
  if (!FSViroZereEdit || !FViroZereEdit || FBusy || !FCanUpdate || !FSViroZereEdit->GetCanUpdateMargin()) return;
  FCurrentPageNo = FSViroZereEdit->GetCurrentPage();
  // CheckMargin uses the page number set above and takes its own busy scope, so it must run before
  // the one below is opened.
  CheckMargin();
  TSRVBusyScope busy(FBusy);
  if (GetRulerType() == rtHorizontal) {
    AdjustHorizontalInset();
    return;
  }
  if (FCurrentPageNo < 1) return;
  FSViroZereEdit->SyncPagesView();
  const Extended z = FSViroZereEdit->GetViewProperty()->GetZoomPercent() * 0.01L;
  const TRect page = FSViroZereEdit->Pages.GetPageClientRect(FCurrentPageNo);
  TRulerTableEditor& te = *TableEditor();
  // Distance from the first page at the current zoom: a page starting 2200 pixels below page 1 at
  // 100 per cent gives -1100 at 50 per cent.
  const int offset =
      -RulerRound((FSViroZereEdit->Pages.RectRich(FCurrentPageNo).Top - FSViroZereEdit->Pages.RectRich(1).Top) * z);
  te.TableOffset = offset;
  int top = page.Top;
  if (FSViroZereEdit->GetPageProperty()->ShowPageBreaks && FCurrentPageNo > 1) top -= FSViroZereEdit->GetTopMarginPix();
  top += OriginInTop(FSViroZereEdit).Y - OriginInTop(this).Y;
  // Both paint limits below are measured from the inset, so it is set first. They are then clamped
  // to the ruler's height.
  SetInset(top);
  te.PaintLimitTop = std::min(std::max(RulerRound(ZUnitsToPixs(GetTopMargin())) + GetInset(), 0), GetHeight());
  const TRect rr = FSViroZereEdit->Pages.RectRich(FCurrentPageNo);
  const int h = RulerRound((rr.Bottom - rr.Top + FSViroZereEdit->GetTopMargin100Pix() + 5) * z);
  te.PaintLimitBottom = std::max(std::min(GetInset() + h, GetHeight()), 0);
}

void TSclRVRuler::AdjustHorizontalInset() {
  if (!FSViroZereEdit || GetRulerType() != rtHorizontal || FCurrentPageNo < 1) return;
  FSViroZereEdit->SyncPagesView();
  const TRect page = FSViroZereEdit->Pages.GetPageClientRect(FCurrentPageNo);
  const TPoint e = OriginInTop(FSViroZereEdit), r = OriginInTop(this);
  const TRect client = FSViroZereEdit->GetSRVClientRect();
  int inset;
  // Left to right, the inset is the page's left edge seen from the ruler: editor at 100, page at
  // 40, client offset 2 and ruler at 100 give 42. Right to left, the same distance is taken from
  // the right edges.
  if (!UseRightToLeftRuler())
    inset = e.X + page.Left + client.Left - r.X;
  else
    inset = FSViroZereEdit->GetWidth() - page.Right - ((e.X + FSViroZereEdit->GetWidth()) - (r.X + GetWidth())) -
            client.Left;
  SetInset(inset);
}

void TSclRVRuler::DoMarginChanged() {
  if (FBusy || FUpdating || !FSViroZereEdit || !FViroZereEdit || !FSViroZereEdit->GetCanUpdateMargin() ||
      FSViroZereEdit->IsBusy() || !FSViroZereEdit->IsNotFormatting())
    return;
  {
    TSRVBusyScope busy(FBusy);
    FSViroZereEdit->SetBusy(true);
    try {
      // On a vertical ruler the option is on just for the event and is taken off again on both
      // ways out.
      if (GetRulerType() == rtVertical) FRVRulerOptions.Include(rvroAutoAdjustMargins);
      // The event alone: the plain editor's margins are the page's here.
      TRuler::DoMarginChanged();  // NOLINT(bugprone-parent-virtual-call)
      if (GetRulerType() == rtVertical) FRVRulerOptions.Exclude(rvroAutoAdjustMargins);
    } catch (...) {
      if (GetRulerType() == rtVertical) FRVRulerOptions.Exclude(rvroAutoAdjustMargins);
      FSViroZereEdit->SetBusy(false);
      throw;
    }
    FSViroZereEdit->SetBusy(false);
  }
  // Called after the busy scope has ended, because ApplyPageMargins returns while FBusy is set.
  ApplyPageMargins();
}

void TSclRVRuler::ApplyPageMargins() {
  if (!FSViroZereEdit || !FViroZereEdit || FBusy || !FCanUpdate || !FSViroZereEdit->GetCanUpdateMargin()) return;
  const Extended g = 1 / PageFactor();
  TSRVPageProperty* pp = FSViroZereEdit->GetPageProperty();
  TSRVFloatProperty p1, p2;
  Extended v1, v2;
  if (GetRulerType() == rtVertical) {
    const Extended ph = FSViroZereEdit->GetViewProperty()->PageHeight / g;
    if (!RulerSame(GetPageHeight(), ph)) {
      TSRVBusyScope busy(FBusy);
      SetPageHeight(ph);
    }
    p1 = srvfpPPTopMargin;
    p2 = srvfpPPBottomMargin;
    v1 = g * GetTopMargin();
    v2 = g * GetBottomMargin();
  } else {
    const bool swap = pp->MirrorMargins && FSViroZereEdit->GetCurrentPage() % 2 == 0;
    p1 = swap ? srvfpPPRightMargin : srvfpPPLeftMargin;
    p2 = swap ? srvfpPPLeftMargin : srvfpPPRightMargin;
    v1 = g * GetLeftMargin();
    v2 = g * GetRightMargin();
  }
  const bool changed = std::fabs(FSViroZereEdit->GetFloatPropertyValue(p1) - v1) > 1e-20L ||
                       std::fabs(FSViroZereEdit->GetFloatPropertyValue(p2) - v2) > 1e-20L;
  // If both margins are as before, there is no undo step, no reformatting and no event.
  if (!changed) return;
  TCustomViroZereEdit* main = FSViroZereEdit->GetViroZereEdit();
  {
    TSRVBusyScope busy(FBusy);
    const bool could = FSViroZereEdit->GetCanUpdate();
    // Updates stay off while the two properties change, so the document is reformatted once, after
    // both. The failure path restores the same state before it rethrows.
    FSViroZereEdit->SetCanUpdate(false);
    // Both margins are one undo step of the main text.
    main->BeginUndoGroup(rvutLayout);
    main->SetUndoGroupMode(true);
    try {
      FSViroZereEdit->SetFloatPropertyEd(p1, v1, false);
      FSViroZereEdit->SetFloatPropertyEd(p2, v2, false);
    } catch (...) {
      main->SetUndoGroupMode(false);
      FSViroZereEdit->SetCanUpdate(could);
      FSViroZereEdit->Reformat();
      main->Change();
      throw;
    }
    main->SetUndoGroupMode(false);
    FSViroZereEdit->SetCanUpdate(could);
    FSViroZereEdit->Reformat();
    main->Change();
  }
  // The view's changes told while this ruler was busy (its zoom, where its pages stand) are read
  // now, or the ruler would go on at the old scale and place.
  Resize();
  if (OnAfterMarginChanged) OnAfterMarginChanged(this);
}

void TSclRVRuler::ShowGuideLine(int X) {
  if (!FSViroZereEdit) return;
  // The ruler's coordinate stands for the editor's: translate through their places.
  const TPoint e = OriginInTop(FSViroZereEdit), r = OriginInTop(this);
  // A horizontal ruler draws a vertical line and the other way round. Position 50 on a ruler at
  // 100 is 70 in an editor at 80.
  const bool vertical = GetRulerType() == rtHorizontal;
  const int pos = vertical ? X + r.X - e.X : X + r.Y - e.Y;
  FSViroZereEdit->SetGuideLine(vertical, pos, FLineStyle, GuideLineColor);
}

void TSclRVRuler::DoRulerItemSelect(TDragItem DragItem, int X) {
  if (!FViroZereEdit) {
    TRVRuler::DoRulerItemSelect(DragItem, X);
    return;
  }
  // Set before the base class acts, so that caret moves it causes are already ignored by
  // PageEditorCaretMoved.
  if (FSViroZereEdit) FSViroZereEdit->RulerSelItem = 1;
  TRVRuler::DoRulerItemSelect(DragItem, X);
  if (!FSViroZereEdit) return;
  FSViroZereEdit->StopCursor();
  FOldRulerItemOff = X;
  ShowGuideLine(X);
}

void TSclRVRuler::DoRulerItemMove(TDragItem DragItem, int X, bool Removing) {
  TRVRuler::DoRulerItemMove(DragItem, X, Removing);
  if (!FSViroZereEdit) return;
  FOldRulerItemOff = X;
  ShowGuideLine(X);
}

void TSclRVRuler::DoRulerItemRelease(TDragItem DragItem) {
  TRVRuler::DoRulerItemRelease(DragItem);
  if (!FSViroZereEdit) return;
  FSViroZereEdit->ClearGuideLine();
  FOldRulerItemOff = -1;
  FSViroZereEdit->StartCursor();
  // Cleared only after the base class has handled the release, so caret moves caused by it do not
  // refresh the ruler halfway.
  FSViroZereEdit->RulerSelItem = 0;
  FSViroZereEdit->Invalidate();
}

void TSclRVRuler::DoTableRowChanged() {
  TRVRuler::DoTableRowChanged();
  if (GetRulerType() != rtVertical || FCurrentPageNo < 1 || !FSViroZereEdit) return;
  const Extended z = FSViroZereEdit->GetViewProperty()->GetZoomPercent() * 0.01L;
  TRulerTableEditor& te = *TableEditor();
  te.TableOffset =
      -RulerRound((FSViroZereEdit->Pages.RectRich(FCurrentPageNo).Top - FSViroZereEdit->Pages.RectRich(1).Top) * z);
  const int top = std::min(std::max(RulerRound(ZUnitsToPixs(GetTopMargin())) + GetInset(), 0), GetHeight());
  // Here the limit can only move up: with 40 stored and 60 computed it stays 40. Scrolled sets it
  // afresh.
  te.PaintLimitTop = std::min(te.PaintLimitTop, top);
}
