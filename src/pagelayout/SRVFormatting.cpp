// Formatting, margins and units of the page-layout editor: page lengths in UnitsProgram and the
// pixel values at 96 pixels per inch that the inner editors format with.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/editor/RVEdit.h"
#include "pagelayout/SRVPageProperty.h"
#include "pagelayout/SRVSubDocuments.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/DeviceContext.h"

namespace srvformatting_detail {

// Lengths in pixels are kept within a million (about 260 metres at 96 pixels per inch): a
// document's parameters may hold any number, and the layout multiplies pixel lengths further.
constexpr long double MaxPixels = 1000000;

// Nearest integer, halves to even; a value that is not a number gives 0.
int Nearest(long double Value) {
  if (!std::isfinite(static_cast<double>(Value))) return 0;
  return static_cast<int>(std::lrint(static_cast<double>(std::clamp(Value, -MaxPixels, MaxPixels))));
}

// The width of the text between two margins: at least a few pixels, however wide the margins.
constexpr int MinTextWidth = 4;
int TextWidth(int PageWidth, int Left, int Right) { return std::max(MinTextWidth, PageWidth - Left - Right); }

}  // namespace srvformatting_detail

TRVLength TSViroZereEdit::UnitsPerInchH(TRVUnits Units) { return SRVUnitsPerInch(Units); }

TRVLength TSViroZereEdit::UnitsPerInchV(TRVUnits Units) { return SRVUnitsPerInch(Units); }

void TSViroZereEdit::UpdateMarginPix() {
  using srvformatting_detail::Nearest;
  const long double Z = GetViewProperty() ? GetViewProperty()->GetZoomPercent() * 0.01L : 1.0L;
  FLeftMarginPix = Nearest(FLeftMargin100Pix * Z);
  FRightMarginPix = Nearest(FRightMargin100Pix * Z);
  FTopMarginPix = Nearest(FTopMargin100Pix * Z);
  FBottomMarginPix = Nearest(FBottomMargin100Pix * Z);
}

void TSViroZereEdit::RefreshMarginUnit() {
  using srvformatting_detail::Nearest;
  TSRVPageProperty* PP = GetPageProperty();
  TSRVViewProperty* VP = GetViewProperty();
  if (!PP || !VP) return;
  // The factors are single-precision values, as stored settings have always been converted.
  const long double FH = static_cast<float>(UnitsPerInchH(rvuPixels) / UnitsPerInchH(FUnitsProgram));
  const long double FV = static_cast<float>(UnitsPerInchV(rvuPixels) / UnitsPerInchV(FUnitsProgram));
  FLeftMargin100Pix = Nearest(PP->GetLeftMargin() * FH);
  FRightMargin100Pix = Nearest(PP->GetRightMargin() * FH);
  FTopMargin100Pix = Nearest(PP->GetTopMargin() * FV);
  FBottomMargin100Pix = Nearest(PP->GetBottomMargin() * FV);
  FPageWidth100Pix = Nearest(VP->PageWidth * FH);
  FPageHeight100Pix = Nearest(VP->PageHeight * FV);
  UpdateMarginPix();
}

void TSViroZereEdit::SetUnitsProgram(TRVUnits Value) {
  if (Value == FUnitsProgram) return;
  TSRVPageProperty* PP = GetPageProperty();
  TSRVViewProperty* VP = GetViewProperty();
  if (PP && VP) {
    const TRVLength AH = UnitsPerInchH(Value) / UnitsPerInchH(FUnitsProgram);
    const TRVLength AV = UnitsPerInchV(Value) / UnitsPerInchV(FUnitsProgram);
    PP->ScaleLengths(AH, AV);
    VP->PageWidth *= AH;
    VP->PageHeight *= AV;
  }
  FUnitsProgram = Value;
  RefreshMarginUnit();
  if (FViroZereEdit) FViroZereEdit->GetDocParameters()->Units = Value;
  UpdateDocParameters();
  RefreshData();
}

// ---- switches ------------------------------------------------------------------------------------

namespace srvformatting_detail {

// Puts one flag of the state back as it was when the guard was made, also when an exception passes.
struct TFlagKeeper {
  TSRVStates& S;
  TSRVState Flag;
  bool Was;
  TFlagKeeper(TSRVStates& AS, TSRVState AFlag) : S(AS), Flag(AFlag), Was(AS.Contains(AFlag)) {}
  TFlagKeeper(const TFlagKeeper&) = delete;
  TFlagKeeper& operator=(const TFlagKeeper&) = delete;
  ~TFlagKeeper() { Was ? S.Include(Flag) : S.Exclude(Flag); }
};

// Runs Body at the end of the scope, also when an exception passes.
template <class F>
struct TAtExit {
  F Body;
  explicit TAtExit(F ABody) : Body(std::move(ABody)) {}
  TAtExit(const TAtExit&) = delete;
  TAtExit& operator=(const TAtExit&) = delete;
  ~TAtExit() { Body(); }
};

bool IsFormatting(TCustomViroZereEdit* E) {
  return E && E->GetRVData() && E->GetRVData()->State.Contains(rvstFormatting);
}

}  // namespace srvformatting_detail

bool TSViroZereEdit::AnyEditorFormatting() const {
  using srvformatting_detail::IsFormatting;
  return IsFormatting(FViroZereEdit) || IsFormatting(FRVHeader) || IsFormatting(FRVFooter) || IsFormatting(FRVNote);
}

void TSViroZereEdit::SetCanUpdate(bool Value) {
  if (!Value) {
    FState.Exclude(srvs_CanUpdate);
    return;
  }
  ResumeUpdateUnchanged();
  // What was done while held is not known: all pages may have changed.
  if (PSPageChange) PSPageChange(this, 1, GetPageCount(), GetPageCount());
}

void TSViroZereEdit::ResumeUpdateUnchanged() {
  FState.Include(srvs_CanUpdate);
  UpdateBuffer();
}

void TSViroZereEdit::SetCanScroll(bool Value) { SetStateFlag(srvs_BusyScroll, !Value); }

void TSViroZereEdit::SetCanUpdateMargin(bool Value) {
  SetStateFlag(srvs_CanUpdateMargin, Value);
  if (Value) RefreshData();
}

void TSViroZereEdit::SetCanCalculatePage(bool Value) {
  SetStateFlag(srvs_CanCalculatePage, Value);
  if (Value) CalculatePageCount();
}

// ---- document parameters -------------------------------------------------------------------------

void TSViroZereEdit::UpdateDocParameters() {
  if (!FViroZereEdit || !FPageProperty || !FViewProperty) return;
  TRVDocParameters* DP = FViroZereEdit->GetDocParameters();
  if (!DP) return;
  const TSRVPageProperty* PP = FPageProperty.get();
  DP->Orientation = PP->GetOrientation();
  DP->ZoomPercent = srvformatting_detail::Nearest(FViewProperty->GetZoomPercent());
  DP->ZoomMode = FViewProperty->GetZoomMode();
  DP->Units = FUnitsProgram;
  DP->PageWidth = PP->GetPageWidth();
  DP->PageHeight = PP->GetPageHeight();
  DP->LeftMargin = PP->GetLeftMargin();
  DP->RightMargin = PP->GetRightMargin();
  DP->TopMargin = PP->GetTopMargin();
  DP->BottomMargin = PP->GetBottomMargin();
  DP->MirrorMargins = PP->MirrorMargins;
  DP->FacingPages = PP->FacingPages;
  DP->TitlePage = PP->TitlePage;
  DP->HeaderY = PP->GetHeaderY();
  DP->FooterY = PP->GetFooterY();
}

// The main editor formatted (Full) or reformatted, then its pages made again. A document whose
// formatting is suspended is left alone.
void TSViroZereEdit::FormatMainEditor(bool Full) {
  TCustomViroZereEdit* E = FViroZereEdit;
  if (!E || !E->GetRVData() || E->GetRVData()->State.Contains(rvstSkipFormatting)) return;
  // The reference canvas measures at 96 pixels per inch whatever its device context was made
  // compatible with, so that every screen, printer and PDF resolution gives the same lines.
  if (FFormatDC) SetDeviceResolution(FFormatDC, 96, 96);
  // The engine's report of the format may have made the pages already.
  const unsigned runs = FPaginationRuns;
  if (Full) {
    // In parts: the first two pages and one screen more (at the zoom shown) before the rest.
    const bool parts = LayoutInParts && HandleAllocated() && FPageProperty && FPageProperty->PageViewMode &&
                       FViewProperty && FViewProperty->GetZoomPercent() > 0;
    if (parts) {
      const double screen = Pages.ClientRect.Height() * 100.0 / FViewProperty->GetZoomPercent();
      E->GetRVData()->StopNextFormatAt(E->GetTopMargin() + 2 * FPageHeight100Pix +
                                       static_cast<int>(std::min(screen, 1e6)));
    }
    E->Format();
    E->GetRVData()->StopNextFormatAt(0);
    FFullLayoutInputs = MainLayoutInputs();
    if (E->GetRVData()->IsFormattingPending()) StartLayoutInParts();
  } else if (!FReuseFullLayout || E->GetRVData()->State.Contains(rvstEditorUnformatted) ||
             MainLayoutInputs() != FFullLayoutInputs) {
    E->Reformat();
  }
  if (FPaginationRuns == runs) CalculatePageCount();
}

TSViroZereEdit::TMainLayoutInputs TSViroZereEdit::MainLayoutInputs() const {
  TCustomViroZereEdit* E = FViroZereEdit;
  return {E->GetLeftMargin(),   E->GetTopMargin(),    E->GetRightMargin(),        E->GetBottomMargin(),
          E->GetMinTextWidth(), E->GetMaxTextWidth(), E->GetRVData()->ItemCount()};
}

void TSViroZereEdit::RefreshData() {
  using namespace srvformatting_detail;
  if (!IsReady() || !FState.Contains(srvs_CanRefreshData) || AnyEditorFormatting()) return;
  FState.Exclude(srvs_CanRefreshData).Exclude(srvs_CanUpdateMargin);
  TAtExit restore([this] { FState.Include(srvs_CanZoomMode).Include(srvs_CanRefreshData); });
  UpdateMarginPix();
  UpdateDocParameters();
  const int W = TextWidth(FPageWidth100Pix, FLeftMargin100Pix, FRightMargin100Pix);
  TCustomViroZereEdit* E = FViroZereEdit;
  const bool changed = E->GetLeftMargin() != FLeftMargin100Pix || E->GetRightMargin() != FRightMargin100Pix ||
                       E->GetTopMargin() != FTopMargin100Pix || E->GetBottomMargin() != FBottomMargin100Pix ||
                       E->GetMinTextWidth() != W || E->GetMaxTextWidth() != W;
  E->SetLeftMargin(FLeftMargin100Pix);
  E->SetRightMargin(FRightMargin100Pix);
  E->SetTopMargin(FTopMargin100Pix);
  E->SetBottomMargin(FBottomMargin100Pix);
  E->SetMinTextWidth(W);
  E->SetMaxTextWidth(W);
  if (changed) FormatMainEditor(false);
  FState.Include(srvs_CanUpdateMargin).Exclude(srvs_CanZoomMode);
  if (GetCanUpdate()) ApplyZoomMode();
}

// ---- margins in units ----------------------------------------------------------------------------

void TSViroZereEdit::SetMarginUnit(TRVLength MarginLeft, TRVLength MarginTop, TRVLength MarginRight,
                                   TRVLength MarginBottom) {
  using namespace srvformatting_detail;
  if (!FState.Contains(srvs_CanUpdateMargin) || FState.Contains(srvs_Busy) || !IsReady() || AnyEditorFormatting())
    return;
  FState.Exclude(srvs_CanUpdateMargin).Include(srvs_ForbidChangeHeight).Include(srvs_Busy);
  TAtExit restore([this] {
    FState.Exclude(srvs_ForbidChangeHeight).Exclude(srvs_CanZoomMode);
    TAtExit zoomMode([this] { FState.Include(srvs_CanZoomMode); });
    TAtExit margins([this] { FState.Include(srvs_CanUpdateMargin).Exclude(srvs_Busy); });
    ApplyZoomMode();
  });
  const long double FH = UnitsPerInchH(rvuPixels) / UnitsPerInchH(FUnitsProgram);
  const long double FV = UnitsPerInchV(rvuPixels) / UnitsPerInchV(FUnitsProgram);
  auto px = [](TRVLength V, long double F) { return V == -1 ? -1 : Nearest(V * F); };
  int L = px(MarginLeft, FH), T = px(MarginTop, FV), R = px(MarginRight, FH), B = px(MarginBottom, FV);
  if (OnMarginsChanged)
    OnMarginsChanged(this, L, T, R, B, FLeftMargin100Pix, FTopMargin100Pix, FRightMargin100Pix, FBottomMargin100Pix);
  // The settings keep the lengths as given in units, not the handler's pixels.
  if (L != -1) FPageProperty->SetLeftMarginField(MarginLeft);
  if (T != -1) FPageProperty->SetTopMarginField(MarginTop);
  if (R != -1) FPageProperty->SetRightMarginField(MarginRight);
  if (B != -1) FPageProperty->SetBottomMarginField(MarginBottom);
  RefreshMarginUnit();
  TCustomViroZereEdit* E = FViroZereEdit;
  const bool differs = E->GetLeftMargin() != FLeftMargin100Pix || E->GetTopMargin() != FTopMargin100Pix ||
                       E->GetRightMargin() != FRightMargin100Pix || E->GetBottomMargin() != FBottomMargin100Pix;
  E->SetModified(E->GetModified() || (FState.Contains(srvs_CanCallOnChange) && differs));
  const bool noteActive = FRVNote && FActiveEditor == FRVNote && FCurrentNote;
  const bool sidesChanged = (L != -1 && E->GetLeftMargin() != L) || (R != -1 && E->GetRightMargin() != R);
  auto sides = [&](int Value, const auto& Set, const auto& Get) {
    if (Value == -1 || Get(E) == Value) return;
    TCustomViroZereEdit* const editors[] = {E, FRVHeader, FRVFooter, RVHFPaint};
    for (TCustomViroZereEdit* e : editors)
      if (e) Set(e, Value);
    if (noteActive) {
      Set(FRVNote, Value);
      if (RVNPaint) Set(RVNPaint, Value);
    }
  };
  sides(
      L, [](TCustomViroZere* V, int X) { V->SetLeftMargin(X); }, [](TCustomViroZere* V) { return V->GetLeftMargin(); });
  sides(
      R, [](TCustomViroZere* V, int X) { V->SetRightMargin(X); },
      [](TCustomViroZere* V) { return V->GetRightMargin(); });
  if (T != -1 && T != E->GetTopMargin()) E->SetTopMargin(T);
  if (B != -1 && B != E->GetBottomMargin()) E->SetBottomMargin(B);
  const int W = TextWidth(FPageWidth100Pix, E->GetLeftMargin(), E->GetRightMargin());
  const bool widthChanged = E->GetMaxTextWidth() != W;
  for (TCustomViroZereEdit* e : {E, FRVHeader, FRVFooter})
    if (e) e->SetMinTextWidth(W), e->SetMaxTextWidth(W);
  if (widthChanged || sidesChanged) LayOutBandsAndNotesAgain();
  FormatMainEditor(false);
  if (noteActive) FRVNote->SetMinTextWidth(W), FRVNote->SetMaxTextWidth(W);
}

void TSViroZereEdit::LayOutBandsAndNotesAgain() {
  // The notes are laid out anew when the pages are made.
  UpdateNotes();
  if (!IsReady()) return;
  GetSubDocuments()->InvalidateFormattingStreams();
  for (TCustomViroZereEdit* e : {FRVHeader, FRVFooter})
    if (e && e->GetRVData() && e->GetRVData()->ItemCount() > 0)
      SetRVHVSize(e, /*HF=*/true, /*UseFormat=*/true, /*FullFormat=*/false);
}

// ---- formatting from the document parameters ----------------------------------------------------

void TSViroZereEdit::SetRVMargins(bool CompleteFormat) {
  using namespace srvformatting_detail;
  TCustomViroZereEdit* E = FViroZereEdit;
  if (!E || !E->GetRVData()) return;
  const bool canUpdate = GetCanUpdate(), canScroll = GetCanScroll(), canCalc = GetCanCalculatePage();
  FState.Exclude(srvs_CanUpdate);
  SetCanScroll(false);
  TViroZereRVData* Data = E->GetRVData();
  const bool skipWasSet = Data->State.Contains(rvstSkipFormatting);
  Data->State.Include(rvstSkipFormatting);
  FReportedPageCount = 0;
  TRVDocParameters DP;
  DP.Assign(E->GetDocParameters());
  FState.Exclude(srvs_CanCalculatePage).Exclude(srvs_CanRefreshData);
  {
    TAtExit restore([&] {
      canCalc ? FState.Include(srvs_CanCalculatePage) : FState.Exclude(srvs_CanCalculatePage);
      FState.Include(srvs_CanRefreshData);
      if (!skipWasSet) Data->State.Exclude(rvstSkipFormatting);
      if (canUpdate) FState.Include(srvs_CanUpdate);
      SetCanScroll(canScroll);
    });
    SetUnitsProgram(DP.Units);
    // A margin of zero or less is no margin; a NaN passes as it is.
    auto margin = [](TRVLength V) { return V <= 0 ? TRVLength(0) : V; };
    SetMarginUnit(margin(DP.LeftMargin), margin(DP.TopMargin), margin(DP.RightMargin), margin(DP.BottomMargin));
    FPageProperty->MirrorMargins = DP.MirrorMargins;
    Pages.MirrorMargins = DP.MirrorMargins;
    FPageProperty->SetOrientationField(DP.Orientation);
    FPageProperty->SetPageWidth(DP.PageWidth);
    FPageProperty->SetPageHeight(DP.PageHeight);
    const bool landscape = DP.Orientation == poLandscape;
    FPageProperty->SetPageFormatField(TSRVPageProperty::ConvertPageSizeToPageFormat(
        FUnitsProgram, landscape ? DP.PageHeight : DP.PageWidth, landscape ? DP.PageWidth : DP.PageHeight));
    if (DP.ZoomMode == rvzmCustom && FViewProperty->GetZoomPercent() != static_cast<float>(DP.ZoomPercent)) {
      FViewProperty->SetZoomPercent(static_cast<float>(DP.ZoomPercent));
    } else if (FViewProperty->GetZoomMode() != DP.ZoomMode) {
      FViewProperty->SetZoomModeField(DP.ZoomMode);
      ApplyZoomMode();
    }
    FPageProperty->TitlePage = DP.TitlePage;
    FPageProperty->FacingPages = DP.FacingPages;
    FPageProperty->SetHeaderYField(DP.HeaderY);
    FPageProperty->SetFooterYField(DP.FooterY);
    // Page size and margins in pixels follow the settings just taken.
    FViewProperty->PageWidth = FPageProperty->GetPageWidth();
    FViewProperty->PageHeight = FPageProperty->GetPageHeight();
    RefreshMarginUnit();
    FState.Include(srvs_CanRefreshData);
    RefreshData();
  }
  if (!skipWasSet) Data->State.Exclude(rvstSkipFormatting);
  {
    const bool keepNote = FState.Contains(srvs_MustKeepCurrentNoteSelection);
    if (!CompleteFormat) FState.Include(srvs_MustKeepCurrentNoteSelection);
    TAtExit restore([&] {
      keepNote ? FState.Include(srvs_MustKeepCurrentNoteSelection) : FState.Exclude(srvs_MustKeepCurrentNoteSelection);
    });
    FormatMainEditor(CompleteFormat);
  }
  if (canUpdate) {
    if (FRepaintType != srvrtNone)
      UpdateBuffer();
    else
      Invalidate();
  }
  FZoomChangedHandlers->Execute(this);
}

void TSViroZereEdit::FormatWithoutChangeEvents(bool Full) {
  using namespace srvformatting_detail;
  // Formatting is no change of the document: the change event stays as it was (off when a caller
  // had switched it off), painting waits until the end.
  const bool canCallOnChange = FState.Contains(srvs_CanCallOnChange);
  FState.Exclude(srvs_CanCallOnChange);
  const bool canUpdate = GetCanUpdate();
  if (canUpdate) SetCanUpdate(false);
  TAtExit restore([&] {
    if (canCallOnChange) FState.Include(srvs_CanCallOnChange);
    if (canUpdate) SetCanUpdate(true);
  });
  // Only a layout made by this call may stand for the page format's reformat below.
  if (Full) FFullLayoutInputs = {.Items = -1};
  SetRVMargins(Full);
  FState.Include(srvs_CanCalculatePage);
  // A document read since the header and footer editors were last loaded (a file opened before
  // the control's first format) brought variants of its own: the editors, which paint the page's
  // bands, show them, unless they hold edits not stored yet.
  if (Full && IsReady()) {
    GetSubDocuments()->InvalidateFormattingStreams();
    LoadHeaderFooterEditors(/*KeepPendingEdits=*/true);
  }
  if (Full && FPageProperty) {
    // The page format applied again gives the page the format's own size and raises the format's
    // events. Where that leaves the main editor's margins and text width as the layout above had
    // them, the layout stands: the document is not laid out a second time.
    FReuseFullLayout = true;
    TAtExit reuse([this] { FReuseFullLayout = false; });
    FPageProperty->SetPageFormat(FPageProperty->GetPageFormat());
  }
}

void TSViroZereEdit::Format() { FormatWithoutChangeEvents(true); }

// ---- the layout in parts -------------------------------------------------------------------------

namespace srvformatting_detail {
// The length of one slice of the layout.
constexpr int LayoutSliceMs = 8;
}  // namespace srvformatting_detail

bool TSViroZereEdit::IsLayoutPending() const {
  return FViroZereEdit && FViroZereEdit->GetRVData() && FViroZereEdit->GetRVData()->IsFormattingPending();
}

void TSViroZereEdit::FinishLayout() {
  if (IsLayoutPending()) FViroZereEdit->GetRVData()->FinishFormatting();
}

TCustomViroZereEdit* TSViroZereEdit::GetViroZereEdit() const {
  // Whoever gets the editor may read any of its lines.
  const_cast<TSViroZereEdit*>(this)->FinishLayout();
  return FViroZereEdit;
}

TCustomViroZereEdit* TSViroZereEdit::GetViroZereEdit() { return std::as_const(*this).GetViroZereEdit(); }

void TSViroZereEdit::StartLayoutInParts() {
  TCustomViroZereEdit* E = FViroZereEdit;
  E->GetRVData()->OnWholeLayout = [this] { WholeLayoutMade(); };
  HookInnerEditorMessages(E);
  StartLayoutTimer();
}

void TSViroZereEdit::StartLayoutTimer() {
  if (FLayoutTimerOn) return;
  if (HandleAllocated()) {
    FLayoutTimerOn = true;
    if (SetTimer(GetHandle(), LayoutTimerId, 1)) return;
    FLayoutTimerOn = false;
  }
  // No timer: what waits is made at once.
  FinishLayout();
  FinishPagination();
}

// One slice: of the layout first, then of the pages, then their report.
void TSViroZereEdit::LayoutTimerTick() {
  if (IsLayoutPending()) {
    FViroZereEdit->GetRVData()->FormatNextPart(srvformatting_detail::LayoutSliceMs);
  } else if (Pages.PaginationPending()) {
    Pages.ContinuePagination(srvformatting_detail::LayoutSliceMs);
  } else if (FPagesReportDue) {
    const int viewCount = FReportedPageCount;
    ReportPages();
    // The view was laid out for the count before the edit.
    if (HandleAllocated() && Pages.MadePageCount() != viewCount) {
      UpdateScrollRanges();
      if (GetCanUpdate()) UpdateBuffer();
    }
  } else {
    StopLayoutTimer();
  }
}

void TSViroZereEdit::StopLayoutTimer() {
  if (FLayoutTimerOn && HandleAllocated()) KillTimer(GetHandle(), LayoutTimerId);
  FLayoutTimerOn = false;
}

// The layout has reached the document's end: the pages are made for all of it, the view
// repainted (a page's fields may show the page count).
void TSViroZereEdit::WholeLayoutMade() {
  StopLayoutTimer();
  if (FViroZereEdit) FViroZereEdit->GetRVData()->OnWholeLayout = nullptr;
  if (!IsReady()) return;
  FState.Include(srvs_NeedsPagination);
  CalculatePageCount();
  if (FViroZereEdit && FViroZereEdit->GetAnimationMode() == rvaniOnFormat) FViroZereEdit->StartAnimation();
  if (!HandleAllocated()) return;
  UpdateScrollRanges();
  if (GetCanUpdate()) UpdateBuffer();
}

// Painting (the control's own deferred repaint too), timers, focus, the pointer passing over the
// view with no button down and the window's own life need no lines beyond those shown.
bool TSViroZereEdit::MessageNeedsWholeLayout(const TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEMOVE: return (Message.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;
    case WM_SRVREPAINT:
    case WM_CREATE:
    case WM_DESTROY:
    case WM_MOVE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_SHOWWINDOW:
    case WM_NCPAINT:
    case WM_GETDLGCODE:
    case WM_TIMER:
    case CM_SHOWINGCHANGED:
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED:
    case CM_FOCUSCHANGED:
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: return false;
    default: return true;
  }
}

void TSViroZereEdit::HookInnerEditorMessages(TCustomViroZereEdit* E) {
  if (FHookedEditor == E) return;
  UnhookInnerEditorMessages(FHookedEditor);
  FHookedEditor = E;
  FStoredInnerWindowProc = E->WindowProc;
  E->WindowProc = [this, E](TMessage& Message) {
    // Kept before the layout is finished: finishing may unhook the editor.
    const std::function<void(TMessage&)> next = FStoredInnerWindowProc;
    if (IsLayoutPending() && MessageNeedsWholeLayout(Message)) FinishLayout();
    next ? next(Message) : E->WndProc(Message);
  };
}

void TSViroZereEdit::UnhookInnerEditorMessages(TCustomViroZereEdit* E) {
  if (!E || E != FHookedEditor) return;
  E->WindowProc = std::move(FStoredInnerWindowProc);
  FStoredInnerWindowProc = nullptr;
  FHookedEditor = nullptr;
}

void TSViroZereEdit::Reformat() { FormatWithoutChangeEvents(false); }

// ---- writes of the page settings -----------------------------------------------------------------

void TSViroZereEdit::UpdatePageWidth() {
  using namespace srvformatting_detail;
  TSRVPageProperty* PP = FPageProperty.get();
  TSRVViewProperty* VP = FViewProperty.get();
  TCustomViroZereEdit* E = FViroZereEdit;
  if (!PP || !VP || !E) return;
  const bool canUpdate = GetCanUpdate();
  FState.Exclude(srvs_CanUpdate);
  TAtExit restore([&] {
    if (canUpdate) FState.Include(srvs_CanUpdate);
  });
  int t;
  if (PP->AutoWidth) {
    const double zoom = std::max(1.0f, VP->GetZoomPercent());
    const int bound = Nearest(PP->BoundLeftRight * 200 / zoom);
    VP->SetZoomModeField(rvzmCustom);
    UpdatePagesInput();
    const int client = Nearest(Pages.ClientWidth() * 100 / zoom);
    FPageWidth100Pix = client - bound;
    t = FPageWidth100Pix - (FLeftMargin100Pix + FRightMargin100Pix);
    if (t < 4) {
      FPageWidth100Pix = FLeftMargin100Pix + FRightMargin100Pix + 4;
      t = 4;
    }
    VP->PageWidth = FPageWidth100Pix * UnitsPerInchH(FUnitsProgram) / 96;
  } else {
    FPageWidth100Pix = Nearest(PP->GetPageWidth() * 96 / UnitsPerInchV(FUnitsProgram));
    for (TCustomViroZereEdit* e : {E, FRVHeader, FRVFooter, RVHFPaint})
      if (e) e->SetLeftMargin(FLeftMargin100Pix), e->SetRightMargin(FRightMargin100Pix);
    VP->PageWidth = PP->GetPageWidth();
    t = TextWidth(FPageWidth100Pix, FLeftMargin100Pix, FRightMargin100Pix);
  }
  // Another page width (another orientation) lays the header, footer and notes out in the new
  // text width.
  const bool widthChanged = E->GetMaxTextWidth() != t;
  for (TCustomViroZereEdit* e : {E, FRVHeader, FRVFooter})
    if (e) e->SetMinTextWidth(t), e->SetMaxTextWidth(t);
  if (widthChanged) LayOutBandsAndNotesAgain();
  FormatMainEditor(false);
}

void TSViroZereEdit::UpdatePageHeight() {
  using namespace srvformatting_detail;
  TSRVPageProperty* PP = FPageProperty.get();
  TSRVViewProperty* VP = FViewProperty.get();
  TCustomViroZereEdit* E = FViroZereEdit;
  if (!PP || !VP || !E) return;
  if (PP->PageViewMode) {
    FPageHeight100Pix = Nearest(PP->GetPageHeight() * 96 / UnitsPerInchV(FUnitsProgram));
    VP->PageHeight = PP->GetPageHeight();
  } else {
    // One endless page as tall as the document.
    FPageHeight100Pix = E->GetDocumentHeight() + Pages.GetHeaderOffs(1) + Pages.GetFooterOffs(1) + E->GetVSmallStep() -
                        E->GetTopMargin() - E->GetBottomMargin() + 1;
    VP->PageHeight = Nearest(FPageHeight100Pix * UnitsPerInchV(FUnitsProgram) / 96);
  }
}

void TSViroZereEdit::PageWidthChanged() {
  using namespace srvformatting_detail;
  TSRVPageProperty* PP = FPageProperty.get();
  FPageWidth100Pix = Nearest(PP->GetPageWidth() * 96 / UnitsPerInchH(FUnitsProgram));
  TCustomViroZereEdit* E = FViroZereEdit;
  if (!E) return;
  E->GetDocParameters()->PageWidth = PP->GetPageWidth();
  {
    FState.Include(srvs_Busy);
    TAtExit busy([this] { FState.Exclude(srvs_Busy); });
    UpdatePageWidth();
    FState.Exclude(srvs_CanZoomMode);
    {
      TAtExit zoomMode([this] { FState.Include(srvs_CanZoomMode); });
      ApplyZoomMode();
    }
    if (FState.Contains(srvs_isLoaded) && FState.Contains(srvs_CanCallOnChange)) E->Change();
  }
  FHScrollHandlers->Execute(this);
  if (!PP->PageViewMode && PSFormatChanged) PSFormatChanged(this);
}

void TSViroZereEdit::PageHeightChanged() {
  using namespace srvformatting_detail;
  TSRVPageProperty* PP = FPageProperty.get();
  FPageHeight100Pix = Nearest(PP->GetPageHeight() * 96 / UnitsPerInchV(FUnitsProgram));
  TCustomViroZereEdit* E = FViroZereEdit;
  if (!E) return;
  E->GetDocParameters()->PageHeight = PP->GetPageHeight();
  UpdatePageHeight();
  {
    FState.Include(srvs_Busy);
    TAtExit busy([this] { FState.Exclude(srvs_Busy); });
    E->SetTopMargin(FTopMargin100Pix);
    E->SetBottomMargin(FBottomMargin100Pix);
    FormatMainEditor(false);
    FState.Exclude(srvs_CanZoomMode);
    {
      TAtExit zoomMode([this] { FState.Include(srvs_CanZoomMode); });
      ApplyZoomMode();
    }
    if (FState.Contains(srvs_isLoaded) && FState.Contains(srvs_CanCallOnChange)) E->Change();
  }
  FVScrollHandlers->Execute(this);
}

void TSViroZereEdit::PageFormatChanging(TRVLength W, TRVLength H) {
  using namespace srvformatting_detail;
  TCustomViroZereEdit* E = FViroZereEdit;
  TFlagKeeper calc(FState, srvs_CanCalculatePage);
  FState.Exclude(srvs_CanCalculatePage);
  TViroZereRVData* Data = E->GetRVData();
  const bool skipWasSet = Data->State.Contains(rvstSkipFormatting);
  Data->State.Include(rvstSkipFormatting);
  TAtExit restore([&] {
    if (!skipWasSet) Data->State.Exclude(rvstSkipFormatting);
  });
  // Both sizes are taken even while a margin change runs: the format decides the page.
  const bool busy = FState.Contains(srvs_Busy), canMargin = FState.Contains(srvs_CanUpdateMargin);
  FState.Exclude(srvs_Busy).Include(srvs_CanUpdateMargin);
  TAtExit flags([&] {
    busy ? FState.Include(srvs_Busy) : FState.Exclude(srvs_Busy);
    canMargin ? FState.Include(srvs_CanUpdateMargin) : FState.Exclude(srvs_CanUpdateMargin);
  });
  FPageProperty->SetPageWidth(W);
  FPageProperty->SetPageHeight(H);
}

void TSViroZereEdit::PageFormatChanged(TObject* Sender) {
  using namespace srvformatting_detail;
  const bool canUpdate = GetCanUpdate();
  FState.Exclude(srvs_CanUpdate);
  {
    TAtExit restore([&] {
      if (canUpdate) FState.Include(srvs_CanUpdate);
    });
    Reformat();
    if (FState.Contains(srvs_CanCallOnChange)) {
      FChangeHandlers->Execute(this);
      if (OnChange) OnChange(this);
    }
  }
  if (OnPageFormatChanged) OnPageFormatChanged(Sender);
  if (PSFormatChanged) PSFormatChanged(this);
}

void TSViroZereEdit::MarginChanged(int Side, TRVLength Value) {
  using namespace srvformatting_detail;
  TSRVPageProperty* PP = FPageProperty.get();
  if (!FState.Contains(srvs_CanUpdateMargin) || !PP) return;
  const bool horizontal = Side == 0 || Side == 2;
  const long double f = 96 / (horizontal ? UnitsPerInchH(FUnitsProgram) : UnitsPerInchV(FUnitsProgram));
  const int p = Nearest(Value * f);
  int* const current[4] = {&FLeftMargin100Pix, &FTopMargin100Pix, &FRightMargin100Pix, &FBottomMargin100Pix};
  int n[4] = {-1, -1, -1, -1}, o[4] = {-1, -1, -1, -1};
  n[Side] = p;
  o[Side] = *current[Side];
  if (OnMarginsChanged) {
    TFlagKeeper forbid(FState, srvs_ForbidChangeHeight);
    FState.Include(srvs_ForbidChangeHeight);
    OnMarginsChanged(this, n[0], n[1], n[2], n[3], o[0], o[1], o[2], o[3]);
  }
  const int v = n[Side];
  if (v == -1) return;
  if (v != p) Value = v / f;
  *current[Side] = v;
  const int zoomed = Nearest(v * (FViewProperty ? FViewProperty->GetZoomPercent() : 100.0f) * 0.01L);
  TRVDocParameters* DP = FViroZereEdit ? FViroZereEdit->GetDocParameters() : nullptr;
  switch (Side) {
    case 0:
      PP->SetLeftMarginField(Value), FLeftMarginPix = zoomed;
      if (DP) DP->LeftMargin = Value;
      break;
    case 1:
      PP->SetTopMarginField(Value), FTopMarginPix = zoomed;
      if (DP) DP->TopMargin = Value;
      break;
    case 2:
      PP->SetRightMarginField(Value), FRightMarginPix = zoomed;
      if (DP) DP->RightMargin = Value;
      break;
    default:
      PP->SetBottomMarginField(Value), FBottomMarginPix = zoomed;
      if (DP) DP->BottomMargin = Value;
      break;
  }
  if (!FViroZereEdit) return;
  if (horizontal) {
    PP->SetPageWidth(PP->GetPageWidth());
  } else {
    PP->SetPageHeight(PP->GetPageHeight());
    UpdateBuffer();
  }
}

void TSViroZereEdit::HeaderFooterYChanged(bool Header, TRVLength Value) {
  using namespace srvformatting_detail;
  (Header ? FHeaderY100Pix : FFooterY100Pix) = Nearest(Value * 96 / UnitsPerInchV(FUnitsProgram));
  if (FViroZereEdit) {
    TRVDocParameters* DP = FViroZereEdit->GetDocParameters();
    const TRVLength converted = Value * UnitsPerInchV(DP->Units) / UnitsPerInchV(FUnitsProgram);
    (Header ? DP->HeaderY : DP->FooterY) = converted;
  }
  RecalculatePages();
}
