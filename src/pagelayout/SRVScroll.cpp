// Scroll bars and scrolling of the page-layout editor: the two bars, their ranges and positions,
// the view's offsets that painting and the point mapping read, the main editor's own scroll
// position kept on the page shown, the wheel, the page keys, the page hint while the vertical bar
// moves, and bringing the caret into view.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/editor/RVEditRVData.h"
#include "engine/viewer/RVRootData.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Input.h"

namespace srvscroll_detail {

// Sets a state flag for the life of the guard and puts back what it was, also on exceptions.
class TStateGuard {
 public:
  TStateGuard(TSRVStates& S, TSRVState F, bool Value) : FS(S), FF(F), FWas(S.Contains(F)) {
    Value ? FS.Include(F) : FS.Exclude(F);
  }
  ~TStateGuard() { FWas ? FS.Include(FF) : FS.Exclude(FF); }
  TStateGuard(const TStateGuard&) = delete;
  TStateGuard& operator=(const TStateGuard&) = delete;

 private:
  TSRVStates& FS;
  TSRVState FF;
  bool FWas;
};

// Integer a x b / c rounded to the nearest, halves away from zero.
int MulDivRound(int A, int B, int C) {
  if (C == 0) return -1;
  return static_cast<int>(std::lround(static_cast<double>(A) * B / C));
}

int CeilDiv(int A, int B) { return B <= 0 ? 0 : (A + B - 1) / B; }

constexpr WORD PageUpKey = 33, PageDownKey = 34;
// Posted to the control for the page keys: with Ctrl and without.
constexpr UINT PageKeyCtrlMessage = 0x0BBF, PageKeyMessage = 0x0BBD;

}  // namespace srvscroll_detail

using namespace srvscroll_detail;

TRect TSViroZereEdit::GetSRVClientRect() const {
  if (!FViroZereEdit) return TRect(0, 0, std::max(0, GetWidth()), std::max(0, GetHeight()));
  const int rightW = PanelRight && PanelRight->GetVisible() ? PanelRight->GetWidth() : 0;
  const int bottomH = PanelBottom && PanelBottom->GetVisible() ? PanelBottom->GetHeight() : 0;
  TRect r(0, 0, std::max(0, GetWidth() - rightW), std::max(0, GetHeight() - bottomH));
  if (FViewProperty && FViewProperty->AutoVScrollBarPosition && FViroZereEdit->GetBiDiMode() == rvbdRightToLeft) {
    r.Left += rightW;
    r.Right += rightW;
  }
  return r;
}

int TSViroZereEdit::GetVSmallStep() const { return FViroZereEdit ? std::max(1, FViroZereEdit->GetVSmallStep()) : 1; }

void TSViroZereEdit::SyncPagesView() {
  Pages.ClientRect = GetSRVClientRect();
  if (FViroZereEdit) {
    Pages.MainHPos = FViroZereEdit->GetHScrollPos();
    Pages.MainVPosPix = FViroZereEdit->GetVScrollPos() * GetVSmallStep();
  }
}

// ---- ranges ------------------------------------------------------------------------------------

int TSViroZereEdit::HMaxScrollPos() {
  if (!ScrollBarH) return 0;
  const int w = Pages.FreePosPage || Pages.MaxPageColCount != 1 ? Pages.FMaxPosPage.X + Pages.BoundLeftRight
                                                                 : Pages.GetPageWidthPix() + 2 * Pages.BoundLeftRight;
  int result = w <= 0 ? -1 : w - 1;
  const bool enable = GetSRVClientWidth() < result && FViewProperty->GetZoomMode() != rvzmPageWidth;
  ScrollBarH->SetEnabled(enable);
  if (!enable) {
    SetHScrollRange(0);
    result = 0;
  }
  return result;
}

int TSViroZereEdit::VMaxScrollPos() {
  if (!FViroZereEdit || !ScrollBarV) return 0;
  const int step = GetVSmallStep();
  double h;
  if (Pages.FreePosPage || Pages.MaxPageColCount != 1) {
    h = Pages.FMaxPosPage.Y;
  } else {
    float gap = static_cast<float>(FPageProperty->PageBreakHeight) * Pages.ZoomPercent / 100.0f;
    gap = std::min(gap, static_cast<float>(FPageProperty->MaxPageBreakHeight));
    gap = std::max(gap, static_cast<float>(FPageProperty->MinPageBreakHeight));
    if (Pages.ShowPageBreaks) {
      const int docHeight = FViroZereEdit->GetRVData() ? FViroZereEdit->GetRVData()->DocumentHeight : 0;
      h = SRVRound(docHeight * static_cast<double>(Pages.ZoomPercent) / 100 + 2.0 * gap);
    } else {
      // Pages made in slices: the range stays the last whole count's until the walk ends.
      h = SRVRound(Pages.ViewPageCount() * (Pages.GetPageHeightPix() + static_cast<double>(gap)) + gap);
    }
  }
  int result = static_cast<int>(std::max(h, 0.0)) / step - 1;
  const bool enable = GetSRVClientHeight() / step < result;
  ScrollBarV->SetEnabled(enable);
  if (!enable) {
    SetVScrollRange(0);
    result = 0;
  }
  return result;
}

namespace srvscroll_detail {

// A bar's maximum and page size, its drawing held until both are set (also when an exception
// passes).
void SetBarRange(TSRVCustomScrollBar* Bar, int Max, int PageSize) {
  if (!Bar) return;
  const bool redraw = Bar->HandleAllocated();
  if (redraw) Bar->Perform(WM_SETREDRAW, 0, 0);
  struct Redraw {
    TSRVCustomScrollBar* Bar;
    bool On;
    ~Redraw() {
      if (!On) return;
      Bar->Perform(WM_SETREDRAW, 1, 0);
      Bar->Invalidate();
    }
  } redrawAfter{Bar, redraw};
  Bar->SetPageSize(0);
  Bar->SetMax(Max);
  Bar->SetPageSize(std::min(PageSize, Max));
}

}  // namespace srvscroll_detail

void TSViroZereEdit::SetHScrollRange(int Max) { srvscroll_detail::SetBarRange(ScrollBarH, Max, GetSRVClientWidth()); }

void TSViroZereEdit::SetVScrollRange(int Max) {
  srvscroll_detail::SetBarRange(ScrollBarV, Max, GetSRVClientHeight() / GetVSmallStep());
}

bool TSViroZereEdit::HScrollRangeDiffers(int Max) { return ScrollBarH->GetEnabled() && ScrollBarH->GetMax() != Max; }
bool TSViroZereEdit::VScrollRangeDiffers(int Max) {
  if (!ScrollBarV->GetEnabled()) return false;
  // The page size counts steps too: a new step changes it with the same maximum.
  return ScrollBarV->GetMax() != Max ||
         ScrollBarV->GetPageSize() != std::min(GetSRVClientHeight() / GetVSmallStep(), Max);
}

void TSViroZereEdit::ApplyVScrollRange(int Max, bool DrawNow) {
  const int step = GetVSmallStep();
  if (VScrollRangeDiffers(Max)) SetVScrollRange(Max);
  if (step == FRangeVSmallStep) return;
  const bool first = FRangeVSmallStep == 0;
  FRangeVSmallStep = step;
  if (first) return;
  const float oldX = Pages.OffsetDocX, oldY = Pages.OffsetDocY;
  SetVScrollPosInternal(SRVRound(Pages.OffsetDocY / static_cast<float>(step)));
  DrawViewMovedByRanges(oldX, oldY, DrawNow);
}

void TSViroZereEdit::DrawViewMovedByRanges(float OldX, float OldY, bool Now) {
  if ((Pages.OffsetDocX == OldX && Pages.OffsetDocY == OldY) || !GetCanUpdate()) return;
  UpdateBuffer();
  // While an editor formats nothing can be drawn: the repaint waits for its message.
  if (Now && !AnyEditorFormatting()) ProcessRepaint();
}

void TSViroZereEdit::UpdateScrollRanges() {
  if (!ScrollBarH || !ScrollBarV) return;
  // The strips and bars were made before the control had a window: they get theirs with it.
  if (HandleAllocated())
    for (TWinControl* w : std::initializer_list<TWinControl*>{PanelRight, ScrollBarV, PanelBottom, ScrollBarH})
      if (w->GetVisible() && !w->HandleAllocated()) w->HandleNeeded();
  SyncPagesView();
  const int h = HMaxScrollPos();
  if (HScrollRangeDiffers(h)) SetHScrollRange(h);
  ApplyVScrollRange(VMaxScrollPos());
  // A shorter range may leave the positions beyond its end.
  const float oldX = Pages.OffsetDocX, oldY = Pages.OffsetDocY;
  if (FHScrollPos != ScrollBarH->GetPosition()) SetHScrollPosInternal(ScrollBarH->GetPosition());
  if (FVScrollPos != ScrollBarV->GetPosition()) SetVScrollPosInternal(ScrollBarV->GetPosition());
  DrawViewMovedByRanges(oldX, oldY, /*Now=*/true);
}

// ---- applying a scroll -------------------------------------------------------------------------

void TSViroZereEdit::SetHScrollPosInternal(int Pos) {
  if (!IsReady() || FState.Contains(srvs_Busy)) return;
  TStateGuard busy(FState, srvs_Busy, true);
  const int v = std::min(Pos, ScrollBarH->GetMax());
  ScrollBarH->SetPosition(v);
  FHScrollPos = ScrollBarH->GetPosition();
  Pages.OffsetDocX = static_cast<float>(FHScrollPos);
  FState.Exclude(srvs_PosCaret);
  if (OnHScrolled) OnHScrolled(this);
  FHScrollHandlers->Execute(this);
}

void TSViroZereEdit::SetVScrollPosInternal(int Pos) {
  if (FState.Contains(srvs_Busy)) return;
  if (!IsReady()) {
    FVScrollPos = 0;
    return;
  }
  TStateGuard busy(FState, srvs_Busy, true);
  const int step = GetVSmallStep();
  const int v = std::min(Pos, ScrollBarV->GetMax());
  ScrollBarV->SetPosition(v);
  FVScrollPos = ScrollBarV->GetPosition();
  Pages.OffsetDocY = static_cast<float>(FVScrollPos) * static_cast<float>(step);
  SyncPagesView();
  // The page shown.
  int page;
  if (Pages.FreePosPage || FState.Contains(srvs_IsMouseDown))
    page = FPageNoMouseMove;
  else
    page = Pages.GetClosestPageAt(TPoint(0, SRVRound(Pages.OffsetDocY)));
  // (While the pages are made in slices, the page shown is made first.)
  Pages.EnsurePagesMade(page);
  page = std::clamp(page, 1, std::max(1, Pages.MadePageCount()));
  // The main editor stays on that page, so that its client coordinates reach it.
  if (Pages.MadePageCount() > 0 && page <= static_cast<int>(Pages.Records.size())) {
    int pos;
    if (Pages.PageViewMode || Pages.ShowPageBreaks) {
      pos = (Pages.Records[static_cast<std::size_t>(page - 1)].Band.Top - FViroZereEdit->GetTopMargin()) / step;
    } else {
      bool inText = false, inLeft = false, inPage = false;
      const TPoint p = Pages.ConvertSRVtoRV(TPoint(0, 0), inText, inLeft, inPage);
      pos = (p.Y + FViroZereEdit->GetVScrollPos() * step - GetHeight() - FViroZereEdit->GetTopMargin()) / step;
    }
    pos = std::max(pos, 0);
    // Its own window shows nothing (the pages are painted here): it is not redrawn, which would
    // paint all that waits in the window before the scroll is through.
    if (pos != FViroZereEdit->GetVScrollPos()) FViroZereEdit->SetVPos(pos, /*Redraw=*/false);
    SyncPagesView();
  }
  const int oldPage = FScrolledPage;
  FScrolledPage = PageFillingTheView(page);
  if (OnVScrolled) OnVScrolled(this);
  FVScrollHandlers->Execute(this);
  if (FScrolledPage != oldPage && OnPageScrolled) OnPageScrolled(this);
  if (FScrolledPage != oldPage && PSPageScrolled) PSPageScrolled(this);
}

int TSViroZereEdit::PageFillingTheView(int TopPage) const {
  // The page at the view's top, unless the next one below it fills more of the view: a person
  // who sees the last lines of one page above the whole of the next one views the next one.
  if (Pages.FreePosPage || FState.Contains(srvs_IsMouseDown) || Pages.PageColCount() != 1 ||
      TopPage < 1 || TopPage >= Pages.MadePageCount())
    return TopPage;
  const int h = GetSRVClientRect().Height();
  auto shown = [&](const TRect& R) { return std::clamp<int>(R.Bottom, 0, h) - std::clamp<int>(R.Top, 0, h); };
  return shown(Pages.GetPageClientRect(TopPage + 1)) > shown(Pages.GetPageClientRect(TopPage)) ? TopPage + 1 : TopPage;
}

void TSViroZereEdit::SetHScrollPos(int Value) {
  FinishLayout();
  if (Value == GetHScrollPos()) return;
  SetHScrollPosInternal(Value);
  CalculateCaretPos();
  FState.Exclude(srvs_PosCaret);
  UpdateBuffer();
}

void TSViroZereEdit::SetVScrollPos(int Value) {
  FinishLayout();
  // A place past the range of the pages made so far: the rest are made and the range is theirs.
  if (ScrollBarV && Value > ScrollBarV->GetMax() && PaginationInSlices()) {
    FinishPagination();
    UpdateScrollRanges();
  }
  if (Value == GetVScrollPos()) return;
  SetVScrollPosInternal(Value);
  CalculateCaretPos();
  FState.Exclude(srvs_PosCaret);
  FRepaintType = srvrtNone;
  UpdateBuffer();
}

void TSViroZereEdit::SetOffsetDocX(float Value) {
  FinishLayout();
  Pages.OffsetDocX = Value;
  UpdateBuffer();
}

void TSViroZereEdit::SetOffsetDocY(float Value) {
  FinishLayout();
  Pages.OffsetDocY = Value;
  UpdateBuffer();
}

void TSViroZereEdit::SyncHScrollBar() {
  if (FState.Contains(srvs_BusyScroll)) return;
  TStateGuard busy(FState, srvs_BusyScroll, true);
  ScrollBarH->SetPosition(FHScrollPos);
  if (OnHScrolled) OnHScrolled(this);
  FHScrollHandlers->Execute(this);
}

void TSViroZereEdit::SyncVScrollBar() {
  if (FState.Contains(srvs_BusyScroll)) return;
  TStateGuard busy(FState, srvs_BusyScroll, true);
  ScrollBarV->SetPosition(FVScrollPos);
  if (OnVScrolled) OnVScrolled(this);
  FVScrollHandlers->Execute(this);
}

// ---- the bars' own events ----------------------------------------------------------------------

void TSViroZereEdit::ScrollBarHScroll(TObject*, TScrollCode, int& ScrollPos) {
  // A position this unit is applying itself is no new scroll (nor a reason to finish a layout
  // made in parts, as a new range does after a large document's first part).
  if (FState.Contains(srvs_BusyScroll) || FState.Contains(srvs_Busy) || !IsReady()) return;
  FinishLayout();
  TStateGuard busy(FState, srvs_BusyScroll, true);
  SetHScrollPosInternal(ScrollPos);  // raises the scrolled notifications when it moved
  CalculateCaretPos();
  FState.Exclude(srvs_PosCaret);
  UpdateBuffer();
  HideTableIconAndHint();
}

void TSViroZereEdit::ScrollBarVScroll(TObject*, TScrollCode, int& ScrollPos) {
  if (FState.Contains(srvs_BusyScroll) || FState.Contains(srvs_Busy) || !IsReady()) return;
  FinishLayout();
  TStateGuard busy(FState, srvs_BusyScroll, true);
  ApplyVScroll(ScrollPos, true);
}

void TSViroZereEdit::ApplyVScroll(int Pos, bool ShowHint) {
  SetVScrollPosInternal(Pos);
  CalculateCaretPos();
  FState.Exclude(srvs_PosCaret);
  FRepaintType = srvrtNone;
  if (ShowHint && Pages.PageCount() > 0) {
    // The page the hint names.
    const int step = GetVSmallStep();
    const long long y = static_cast<long long>(Pos) * step;
    int page = 1;
    if (Pages.FreePosPage || Pages.MaxPageColCount != 1) {
      const int n = Pages.PageCount();
      const long long last = static_cast<long long>(VMaxScrollPos()) * step + 1;
      for (int i = 1; i <= n && i <= static_cast<int>(Pages.PagePos.size()); ++i) {
        const TPoint& pp = Pages.PagePos[static_cast<std::size_t>(i - 1)];
        const long long top = i == 1 ? -1 : pp.Y;
        const long long bottom =
            i == n ? last : static_cast<long long>(Pages.PagePos[static_cast<std::size_t>(i)].Y) + 1;
        if (y >= top && y < bottom) {
          page = i;
          break;
        }
      }
    } else {
      const float gap = std::clamp(static_cast<float>(FPageProperty->PageBreakHeight) * Pages.ZoomPercent / 100.0f,
                                   static_cast<float>(FPageProperty->MinPageBreakHeight),
                                   static_cast<float>(std::max(FPageProperty->MinPageBreakHeight,
                                                               FPageProperty->MaxPageBreakHeight)));
      const long long pageStep = std::max(1, SRVRound(Pages.GetPageHeightPix() + static_cast<double>(gap)));
      page = static_cast<int>((y + Pages.GetPageHeightPix() / 4) / pageStep) + 1;
    }
    fHintScrollPageNo = std::clamp(page, 1, Pages.PageCount());
    if (fHintTime == 0) {
      TPoint m;
      GetCursorPos(&m);
      if (ScrollBarV->HandleAllocated()) ScreenToClient(ScrollBarV->GetHandle(), &m);
      fHintScrollPos = std::max(std::min(m.Y, ScrollBarV->GetHeight() - 60), 10);
    }
    // Shown for about 1.5 s of caret ticks; without a caret timer nothing counts it down, so it
    // is shown for one tick's worth only (ended by the next caret move or table icon).
    fHintTime = FCaretBlinkTime ? static_cast<int>(1500 / FCaretBlinkTime) : 0;
    if (fHintTime > 0) FState.Include(srvs_HintScroll);
    if (fHintTime > 0) KeepCaretBlinking();
  }
  UpdateBuffer();
}

// ---- the caret into view -----------------------------------------------------------------------

bool TSViroZereEdit::UpdateCaretAndScroll(bool Scroll) {
  if (!FState.Contains(srvs_CanUpdatePosition)) return false;
  FState.Exclude(srvs_UpdateScreen);
  if (!IsReady() || FState.Contains(srvs_UpdatingPosition) || !FActiveEditor) return false;
  if (FActiveEditor->GetRVData() && FActiveEditor->GetRVData()->GetInplaceEditor()) return false;
  TCustomViroZereEdit* top = FActiveEditor->GetTopLevelEditor();
  if (top && top->GetRVData() && top->GetRVData()->FPartialSelectedItem) return false;
  TStateGuard updating(FState, srvs_UpdatingPosition, true);
  const float oldX = Pages.OffsetDocX, oldY = Pages.OffsetDocY;
  CalculateCaretPos();
  bool scrolledV = false;
  if (Scroll && FCaretRect.Left != -1) {
    const TRect r = GetSRVClientRect();
    const int step = GetVSmallStep();
    if (FCaretRect.Left < r.Left)
      SetHScrollPosInternal(FHScrollPos + FCaretRect.Left - r.Left);
    else if (FCaretRect.Right > r.Right)
      SetHScrollPosInternal(FCaretRect.Right + FHScrollPos - r.Right);
    if (FCaretRect.Left != -1 && FCaretRect.Bottom > r.Bottom) {
      int steps;
      if (FCaretRect.Height() < r.Bottom) {
        steps = CeilDiv(FCaretRect.Bottom - r.Bottom, step);
      } else {
        steps = (FCaretRect.Top - r.Top) / step;
        if ((FCaretRect.Top - r.Top) % step > 0) --steps;
      }
      if (steps >= 1) {
        SetVScrollPosInternal(FVScrollPos + steps);
        scrolledV = true;
        CalculateCaretPos();
      }
    }
    if (FCaretRect.Left != -1 && FCaretRect.Top < r.Top) {
      SetVScrollPosInternal(FVScrollPos - CeilDiv(r.Top - FCaretRect.Top, step));
      scrolledV = true;
      CalculateCaretPos();
    }
    const int pos = SRVRound(Pages.OffsetDocY) / step;
    if (ScrollBarV->GetPosition() != pos) {
      TStateGuard busy(FState, srvs_Busy, true);
      ScrollBarV->SetPosition(pos);
    }
  }
  const bool result = CalculateCaretPos();
  if (Scroll) {
    const bool xChanged = Pages.OffsetDocX != oldX, yChanged = Pages.OffsetDocY != oldY;
    if (xChanged) {
      SyncHScrollBar();
      FState.Include(srvs_UpdateScreen);
    }
    if (yChanged) {
      SyncVScrollBar();
      FState.Include(srvs_UpdateScreen);
    }
    // A vertical scroll moves what the buffer shows; anything else paints the view again.
    const int dy = SRVRound(Pages.OffsetDocY) - SRVRound(oldY);
    if (xChanged || ((yChanged || scrolledV) && !ScrollBuffer(dy))) UpdateBuffer();
  }
  return result;
}

void TSViroZereEdit::ShowDrawnCaret() {
  CalculateCaretPos();
  const TRect caret = GetDrawnCaretRect(), r = GetSRVClientRect();
  if (caret.Left == -1) return;
  const int step = GetVSmallStep();
  int steps = 0;
  if (caret.Top < r.Top)
    steps = -CeilDiv(r.Top - caret.Top, step);
  else if (caret.Bottom > r.Bottom)
    steps = caret.Height() < r.Height() ? CeilDiv(caret.Bottom - r.Bottom, step) : (caret.Top - r.Top) / step;
  if (steps == 0) return;
  SetVScrollPos(GetVScrollPos() + steps);
  CalculateCaretPos();
}

// ---- selection from the page keys' anchor -------------------------------------------------------

void TSViroZereEdit::ExtendSelectionFromAnchor() {
  TCustomViroZereEdit* top = FActiveEditor ? FActiveEditor->GetTopLevelEditor() : nullptr;
  if (!top || !top->GetRVData() || !FirstRVData) return;
  TCustomRVFormattedData* cur = top->GetRVData();
  const int curItem = top->GetCurItemNo(), curOffs = top->GetOffsetInCurItem();
  if (curItem < 0) return;
  if (cur->GetSourceRVData() == FirstRVData) {
    cur->SetSelectionBounds(FirstCurItemNo, FirstOffsetInCurItem, curItem, curOffs);
    return;
  }
  // Each document from the innermost outwards, with the item that holds the next inner one.
  struct TLevel {
    TCustomRVData* Data;
    int ItemNo;
  };
  auto chain = [](TCustomRVData* D, int ItemNo) {
    std::vector<TLevel> c;
    c.reserve(10);
    for (; D; D = D->GetAbsoluteParentData()) {
      c.push_back({D->GetSourceRVData(), ItemNo});
      TRVStoreSubRVData* location = nullptr;
      D->GetParentInfo(ItemNo, location);
    }
    return c;
  };
  const std::vector<TLevel> a = chain(FirstRVData, FirstCurItemNo), b = chain(cur->GetSourceRVData(), curItem);
  // The deepest document both chains share, compared from their outer ends.
  std::size_t ia = a.size(), ib = b.size();
  while (ia > 0 && ib > 0 && a[ia - 1].Data == b[ib - 1].Data) --ia, --ib;
  if (ia == a.size()) return;  // no document in common
  const TLevel& from = a[ia];
  const TLevel& to = b[ib];
  auto* d = dynamic_cast<TCustomRVFormattedData*>(from.Data);
  if (!d || from.ItemNo < 0 || to.ItemNo < 0) return;
  d->SetSelectionBounds(from.ItemNo, d->GetOffsBeforeItem(from.ItemNo), to.ItemNo, d->GetOffsAfterItem(to.ItemNo));
}

// ---- the wheel ---------------------------------------------------------------------------------

bool TSViroZereEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  // The inherited handling raises OnMouseWheel; the wheel routine must not raise it again.
  if (TCustomRVControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  if (SRVOSMajorVersion <= 9) return false;
  bool handled = false;
  // Taken out and left empty (a moved-from handler need not be), so the routine sees none.
  auto event = std::exchange(OnMouseWheel, nullptr);
  struct Restore {
    decltype(OnMouseWheel)& E;
    decltype(OnMouseWheel) Saved;
    ~Restore() { E = std::move(Saved); }
  } restore{OnMouseWheel, std::move(event)};
  MouseWheelRoutine(Shift, WheelDelta, MousePos, handled);
  return handled;
}

void TSViroZereEdit::MouseWheelRoutine(TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled) {
  if (!IsReady()) return;
  if (SRVOSMajorVersion <= 9 && FStoredOnMouseWheel) {
    FStoredOnMouseWheel(FViroZereEdit, Shift, WheelDelta, MousePos, Handled);
    if (Handled) return;
  }
  if (OnMouseWheel) {
    OnMouseWheel(this, Shift, WheelDelta, MousePos, Handled);
    if (Handled) return;
  }
  const int steps = MulDivRound(WheelDelta, FViroZereEdit->GetWheelStep(), 90);
  if (FViewProperty->MouseWheelZoom && Shift.Contains(ssCtrl)) {
    const float zoom = std::clamp(Pages.ZoomPercent + static_cast<float>(SRVRound(steps * 1.0)), 10.0f, 500.0f);
    FViewProperty->SetZoomPercent(zoom);
  } else {
    FState.Exclude(srvs_PosCaret);
    SetVScrollPosInternal(ScrollBarV->GetPosition() - steps);
    CalculateCaretPos();
    InvalidateCaret();
    SyncVScrollBar();
    UpdateBuffer();
  }
  Handled = true;
}

// ---- resizing ----------------------------------------------------------------------------------

void TSViroZereEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TCustomRVControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // During creation the strips and the bars are not all there yet.
  if (!IsReady() || FState.Contains(srvs_IsBlockRepaint) || !PanelBottom || !PanelRight || !ScrollBarV) return;
  ApplyScrollBarPanels();
  SyncPagesView();
  if (HandleAllocated()) UpdateScrollRanges();
  if (FState.Contains(srvs_CanUpdatePosition)) {
    ScrollBarV->SetLargeChange(std::max(1, GetSRVClientHeight() / GetVSmallStep()));
    FState.Exclude(srvs_HintScroll);
    if (Pages.ViewPageCount() > 0) {
      Pages.PlaceAllPages();
      UpdateScrollRanges();
    }
    UpdateCaretAndScroll(true);
  }
  Invalidate();
  if (OnResize) OnResize(this);
}

// ---- the main editor's events ------------------------------------------------------------------

void TSViroZereEdit::InstallInputHandlers(TCustomViroZereEdit* E) {
  if (ScrollBarH && !ScrollBarH->OnScroll) {
    ScrollBarH->OnScroll = [this](TObject* S, TScrollCode C, int& P) { ScrollBarHScroll(S, C, P); };
    ScrollBarV->OnScroll = [this](TObject* S, TScrollCode C, int& P) { ScrollBarVScroll(S, C, P); };
    // New pages or a new zoom give the bars new ranges (the control is told first, before the
    // companions that register later).
    auto ranges = [this](TObject*) {
      UpdateScrollRanges();
      CalculateCaretPos();
    };
    FPageCountChangedHandlers->RegisterHandler(this, ranges);
    FZoomChangedHandlers->RegisterHandler(this, ranges);
  }
  if (!E) return;
  // Points reach the editor from any page, far outside its own small window.
  E->Flags.Include(rvflMouseXYAlwaysCorrect);
  E->OnCaretMove = [this](TObject* Sender) { InnerEditorCaretMove(Sender); };
  E->OnKeyDown = [this](TObject* Sender, WORD& Key, TShiftState Shift) { InnerEditorKeyDown(Sender, Key, Shift); };
  E->OnKeyUp = [this](TObject* Sender, WORD& Key, TShiftState Shift) { InnerEditorKeyUp(Sender, Key, Shift); };
  E->OnSelect = [this](TObject* Sender) { InnerEditorSelect(Sender); };
  E->OnExit = [this](TObject* Sender) { InnerEditorExit(Sender); };
  // Its own horizontal scroll is undone; a vertical one puts back the page shown.
  E->OnHScrolled = [this](TObject* Sender) {
    if (FViroZereEdit && FViroZereEdit->GetHScrollPos() != 0) FViroZereEdit->SetHScrollPos(0);
    SyncPagesView();
    if (FStoredOnHScrolled) FStoredOnHScrolled(Sender);
    UpdateBuffer();
  };
  E->OnVScrolled = [this](TObject* Sender) {
    // The editor's step may have changed with its height (a line more that crossed the bar's
    // limit): the position counted in the old step is taken over in the new one, or the view
    // would jump pages ahead until the ranges are set again. The view rounded to the new step
    // stands a few pixels from where it was drawn: it is drawn again (from its message, as the
    // editor may be formatting).
    const int step = GetVSmallStep();
    const float oldX = Pages.OffsetDocX, oldY = Pages.OffsetDocY;
    SetVScrollPosInternal(FRangeVSmallStep != 0 && step != FRangeVSmallStep
                              ? SRVRound(Pages.OffsetDocY / static_cast<float>(step))
                              : FVScrollPos);
    SyncPagesView();
    DrawViewMovedByRanges(oldX, oldY, /*Now=*/false);
    if (FStoredOnVScrolled) FStoredOnVScrolled(Sender);
  };
  E->OnResize = [this](TObject* Sender) {
    if (!HideTableIconAndHint()) {
      if (FActiveEditor != FViroZereEdit) FPageNoEditor = std::clamp(FPageNoEditor, 0, Pages.ViewPageCount());
      // A main editor's height changed by an edit that hands over the strips it formats: the
      // strips are repainted, not the whole view.
      if (!MainEditHandsStrips(false)) UpdateBuffer();
    }
    if (FStoredOnResize) FStoredOnResize(Sender);
  };
  E->OnPaint = [this](TObject* Sender, TCanvas* Canvas, bool Prepaint) {
    {
      TStateGuard zoomMode(FState, srvs_CanZoomMode, false);
      if (Pages.ViewPageCount() > 0) {
        const int h = HMaxScrollPos();
        if (h != ScrollBarH->GetMax()) SetHScrollRange(h);
        // Inside the editor's paint the view is not drawn: its repaint waits for its message.
        ApplyVScrollRange(VMaxScrollPos(), /*DrawNow=*/false);
      }
    }
    Invalidate();
    if (FStoredOnPaint) FStoredOnPaint(Sender, Canvas, Prepaint);
  };
}
