/*
 * Implements a scrolling window control that keeps its position in VPos, counted in steps of
 * FSmallStep pixels, and HPos, counted in pixels. UpdateScrollBars turns a document size into bar
 * ranges; scroll messages, keys, the wheel and pan gestures become target positions, which SetVPos
 * and SetHScrollPos limit, apply to the window and its children, and report through events.
 * FSmallStep must be above zero before the bars are updated, because page sizes are divided by it.
 * The control also tracks a chosen sub-document and the in-place editor found through it, handing
 * focus to that editor. Guide line, theme and palette upkeep are here too.
 */
#include "engine/viewer/RVScroller.h"

#include <algorithm>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVItem.h"
#include "platform/base/SysUtils.h"

namespace {

// Bounds the Top given to a child control; ScrollChildren keeps the full offset in the child's
// Tag.
constexpr int kChildTopLimit = 10000;

// When hi is below lo the result is lo, a case that std::clamp does not allow.
int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

// Divides rounding up, so a last partial step still counts: height 101 at step 10 gives 110 / 10 =
// 11. The sum is done in 64 bits because a height near the int limit would overflow. A step of
// zero or less gives 0.
int RVVScrollUnits(int DocumentHeight, int Step) {
  if (Step <= 0) return 0;
  return static_cast<int>((static_cast<long long>(DocumentHeight) + Step - 1) / Step);
}

int RVAdjustedVSmallStep(int DocumentHeight, int CurrentStep) {
  if (CurrentStep > 0 && RVVScrollUnits(DocumentHeight, CurrentStep) > RVMaxVScrollUnits) {
    // The division rounds down, so the step can still be one too small, and a single increment is
    // then enough. If the limit were 1000, height 2500 would give step 2 and 1250 units, so step 3
    // with 834 units would be returned.
    int step = std::max(1, DocumentHeight / RVMaxVScrollUnits);
    if (RVVScrollUnits(DocumentHeight, step) > RVMaxVScrollUnits) ++step;
    return step;
  }
  // A step that had grown past 10 goes back to 10 once the document is short enough for it. Steps
  // of 10 or less are left as they are.
  if (CurrentStep > 10 && RVVScrollUnits(DocumentHeight, 10) <= RVMaxVScrollUnits) return 10;
  return CurrentStep;
}

// ---- TRVScroller ------------------------------------------------------------------------------

// ---- a companion's guide line ----------------------------------------------------------------------

void TCustomRVControl::InvalidateGuideLine() {
  if (!FGuideLine.Shown || !HandleAllocated()) return;
  const TRect client = GuideLineArea();
  // The band is three pixels wide, as the far edge is exclusive: Pos 50 covers pixels 49 to 51.
  const TRect area = FGuideLine.Vertical ? TRect(FGuideLine.Pos - 1, client.Top, FGuideLine.Pos + 2, client.Bottom)
                                         : TRect(client.Left, FGuideLine.Pos - 1, client.Right, FGuideLine.Pos + 2);
  const RECT rc{area.Left, area.Top, area.Right, area.Bottom};
  InvalidateRect(GetHandle(), &rc, FALSE);
}

void TCustomRVControl::SetGuideLine(bool Vertical, int Pos, TPenStyle Style, TColor Color) {
  if (FGuideLine.Shown && FGuideLine.Vertical == Vertical && FGuideLine.Pos == Pos && FGuideLine.Style == Style &&
      FGuideLine.Color == Color)
    return;
  // The first call invalidates the old place and so must come before the fields change; the
  // second, after them, invalidates the new one.
  InvalidateGuideLine();
  FGuideLine.Shown = true;
  FGuideLine.Vertical = Vertical;
  FGuideLine.Pos = Pos;
  FGuideLine.Style = Style;
  FGuideLine.Color = Color;
  InvalidateGuideLine();
}

void TCustomRVControl::ClearGuideLine() {
  // Must come before Shown is cleared, since InvalidateGuideLine does nothing for a hidden line
  // and the old line would stay on screen.
  InvalidateGuideLine();
  FGuideLine.Shown = false;
}

void TCustomRVControl::PaintGuideLine(TCanvas* Canvas) {
  if (!FGuideLine.Shown) return;
  const TRect client = GuideLineArea();
  Canvas->Pen().SetColor(FGuideLine.Color);
  Canvas->Pen().SetStyle(FGuideLine.Style);
  Canvas->Pen().SetWidth(1);
  // XOR keeps the line visible over varied content, but a second pass over the same pixels removes
  // it, so it has to be painted once on fresh content.
  Canvas->Pen().SetMode(pmXor);
  Canvas->Brush().SetStyle(bsClear);
  if (FGuideLine.Vertical) {
    Canvas->MoveTo(FGuideLine.Pos, client.Top);
    Canvas->LineTo(FGuideLine.Pos, client.Bottom);
  } else {
    Canvas->MoveTo(client.Left, FGuideLine.Pos);
    Canvas->LineTo(client.Right, FGuideLine.Pos);
  }
  // Mode and style are put back so that later drawing on this canvas is not XORed or dashed.
  // Colour, width and the clear brush stay as set here.
  Canvas->Pen().SetMode(pmCopy);
  Canvas->Pen().SetStyle(psSolid);
}

TRVScroller::TRVScroller(TComponent* AOwner) : TCustomRVControl(AOwner) {
  TControlStyle style = GetControlStyle();
  style.Exclude(csSetCaption);
  style.Include(csReplicatable);
  style.Include(csPannable);
  SetControlStyle(style);
  SetTabStop(true);
  TouchInteractiveGestures() = TInteractiveGestures{igPan, igPressAndTap};
  TouchInteractiveGestureOptions() = TInteractiveGestureOptions{
      igoPanSingleFingerHorizontal, igoPanSingleFingerVertical, igoPanInertia, igoParentPassthrough};
}

TRVScroller::~TRVScroller() {
  // Dropped directly, without UnassignChosenRVData, so no deselecting or item clean-up takes
  // place. While the window is being destroyed, GetInplaceEditor then returns null.
  FChosenRVData = nullptr;
  FChosenItem = nullptr;
  // The window goes first, while this class's handlers still exist.
  DestroyHandle();
  RVPalette = nullptr;
  PRVLogPal.reset();
}

bool TRVScroller::Destroying() const { return ComponentState().Contains(csDestroying); }

void TRVScroller::CreateParams(TCreateParams& Params) {
  TCustomRVControl::CreateParams(Params);
  if (GetBorderStyle() == bsSingle) {
    // A 3-D control gets the sunken client edge instead of the line.
    if (GetCtl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
  if (FBiDiMode == rvbdRightToLeft) Params.ExStyle |= WS_EX_LEFTSCROLLBAR;
  // A bar switched off is not there from the start either: the first layout has the whole width.
  Params.Style |= WS_CLIPCHILDREN;
  if (FHScrollVisible) Params.Style |= WS_HSCROLL;
  if (FVScrollVisible) Params.Style |= WS_VSCROLL;
  FVDisableNoScroll = false;
}

void TRVScroller::CreateWnd() {
  TCustomRVControl::CreateWnd();
  // Has to be set before UpdateScrollBarsForClient, which divides by it. The positions are reset
  // because the new window's bars start at zero.
  FSmallStep = GetDefSmallStep();
  ResetScrollPositions();
  OpenThemeData();
  UpdateScrollBarsForClient();
}

void TRVScroller::DestroyWnd() {
  // The theme handle was opened for this window, so it is closed while the window still exists.
  CloseThemeData();
  TCustomRVControl::DestroyWnd();
}

void TRVScroller::OpenThemeData() {
  // Closing first means a repeated call does not leak the earlier handle.
  CloseThemeData();
  // The theme functions are tested as pointers before use because they may be absent. The leading
  // :: picks the system function over this method of the same name.
  if (FUseXPThemes && ::OpenThemeData && IsThemeActive && IsAppThemed && IsThemeActive() && IsAppThemed())
    FTheme = ::OpenThemeData(GetHandle(), u"edit");
  else FTheme = nullptr;
}

void TRVScroller::CloseThemeData() {
  if (FTheme && ::CloseThemeData) ::CloseThemeData(FTheme);
  FTheme = nullptr;
}

void TRVScroller::SetUseXPThemes(bool Value) {
  if (Value == FUseXPThemes) return;
  FUseXPThemes = Value;
  if (HandleAllocated()) {
    OpenThemeData();
    Invalidate();
  }
}

void TRVScroller::SetBiDiMode(TRVBiDiMode Value) {
  if (Value == FBiDiMode) return;
  FBiDiMode = Value;
  // The side of the scroll bar is a window style applied in CreateParams, so the window has to be
  // made anew.
  RecreateWnd();
}

void TRVScroller::UpdateScrollBars(int XS, int YS, bool UpdateH, bool UseDNS) {
  if (FUpdatingScrollBars || !HandleAllocated()) return;
  // Setting a bar can show or hide it, which resizes the client area and may lead back here. The
  // flag makes such nested calls return at once, as well as calls made from the OnResize handler
  // below; TFinally clears it even after an exception.
  FUpdatingScrollBars = true;
  TFinally done([this] { FUpdatingScrollBars = false; });
  HWND h = GetHandle();
  SCROLLINFO si;
  if (UpdateH) {
    XSize = XS;
    FHScrollPage = GetClientWidth();
    // The bar's maximum is inclusive. For XS 1000 and a client width of 400 it is 999, and the
    // highest position is 999 - 400 + 1 = 600.
    FHScrollMax = XSize - 1;
    si.fMask = SIF_ALL & ~SIF_TRACKPOS;
    if (FHScrollVisible) {
      HPos = Clamp(HPos, 0, std::max(0, FHScrollMax - GetClientWidth() + 1));
      si.nMin = 0;
      si.nMax = FHScrollMax;
      si.nPage = static_cast<UINT>(std::max(0, FHScrollPage));
      si.nPos = HPos;
    } else {
      // A bar that cannot scroll is not shown.
      si.nMin = 0;
      si.nMax = 1;
      si.nPage = 2;
      si.nPos = 0;
    }
    SetScrollInfo(h, SB_HORZ, &si, TRUE);
    // For a bar that is switched off the bound is 1 - 2 + 1 = 0, so HPos goes to 0.
    HPos = Clamp(HPos, 0, std::max(0, si.nMax - static_cast<int>(si.nPage) + 1));
  }
  YSize = YS;
  // Read after the horizontal bar is set, since that bar's coming or going changes the client
  // height. The page is in whole steps: 405 pixels at step 10 give 40.
  FVScrollPage = GetClientHeight() / FSmallStep;
  FVScrollMax = YSize - 1;
  // Unlike HPos, VPos keeps its value when its bar is switched off; only the document's length
  // limits it. With 100 steps and a page of 40 the highest position is 60.
  VPos = Clamp(VPos, 0, std::max(0, YSize - FVScrollPage));
  si = SCROLLINFO();
  si.fMask = SIF_ALL & ~SIF_TRACKPOS;
  if (FVScrollVisible) {
    si.nMin = 0;
    si.nMax = FVScrollMax;
    si.nPage = static_cast<UINT>(std::max(0, FVScrollPage));
    si.nPos = VPos;
    // With this flag Windows greys out a bar that has nothing to scroll instead of removing it.
    if (UseDNS && FVDisableNoScroll) si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(h, SB_VERT, &si, TRUE);
  } else {
    si.nMin = 0;
    si.nMax = 1;
    si.nPage = 2;
    si.nPos = 0;
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    ShowScrollBar(h, SB_VERT, FALSE);
  }
  DoResize();
}

void TRVScroller::SetVScrollVisible(bool Value) {
  FVScrollVisible = Value;
  if (!HandleAllocated()) return;
  if (ComponentState().Contains(csLoading)) {
    UpdateScrollBars(XSize, YSize, true, true);
    return;
  }
  // Outside loading, the first update leaves out the disable flag. If FVDisableNoScroll is set, a
  // second one adds it and the bar is shown explicitly.
  UpdateScrollBars(XSize, YSize, true, false);
  if (Value && FVDisableNoScroll) {
    UpdateScrollBars(XSize, YSize, true, true);
    ShowScrollBar(GetHandle(), SB_VERT, TRUE);
  }
}

void TRVScroller::SetHScrollVisible(bool Value) {
  FHScrollVisible = Value;
  UpdateScrollBars(XSize, YSize, true, true);
}

int TRVScroller::GetVScrollMax() {
  if (FVScrollVisible && HandleAllocated()) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    GetScrollInfo(GetHandle(), SB_VERT, &si);
    // The highest reachable position rather than the end of the range: maximum 99 with page 40
    // gives 60. GetHScrollMax does the same in pixels.
    return si.nMax - static_cast<int>(si.nPage) + 1;
  }
  return FVScrollMax - FVScrollPage + 1;
}

int TRVScroller::GetHScrollMax() {
  if (FHScrollVisible && HandleAllocated()) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    GetScrollInfo(GetHandle(), SB_HORZ, &si);
    return si.nMax - static_cast<int>(si.nPage) + 1;
  }
  return FHScrollMax - FHScrollPage + 1;
}

void TRVScroller::SetVSmallStep(int Value) { FSmallStep = Value; }

void TRVScroller::ScrollChildren(int DX, int DY) {
  if (DX == 0 && DY == 0) return;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = GetControl(i);
    if (DY != 0) {
      // Tag holds the true top and Top only the limited one, so a child far outside the view comes
      // back to the right place. From 9900, moving by 300 gives Tag 10200 and Top 10000; moving by
      // -300 gives 9900 for both. A child's Tag must therefore equal its top before the first
      // scroll.
      c->SetTag(c->GetTag() + DY);
      c->SetTop(static_cast<int>(std::clamp<std::intptr_t>(c->GetTag(), -kChildTopLimit, kChildTopLimit)));
    }
    if (DX != 0) c->SetLeft(c->GetLeft() + DX);
  }
}

void TRVScroller::SetVPos(int Pos, bool Redraw) {
  if (!HandleAllocated()) return;
  if (FNoVScroll) Pos = 0;
  const int old = VPos;
  VPos = Pos;
  if (FVScrollVisible) {
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = VPos;
    SetScrollInfo(GetHandle(), SB_VERT, &si, TRUE);
    // Windows limits the position to the bar's range, so the value actually taken is read back; a
    // request of 80 where 60 is the highest gives 60.
    GetScrollInfo(GetHandle(), SB_VERT, &si);
    VPos = si.nPos;
  } else {
    VPos = Clamp(VPos, 0, std::max(0, FVScrollMax - FVScrollPage + 1));
  }
  if (old == VPos) return;
  // Reached only when the position has really changed; VPos already holds the new value, while the
  // children have not moved yet.
  BeforeScroll();
  // Negative when scrolling down, because the content moves up: from 10 to 13 at step 10 gives -30
  // pixels.
  const int d = (old - VPos) * FSmallStep;
  if (Redraw) {
    if (FFullRedraw) {
      ScrollChildren(0, d);
      Refresh();
    } else {
      const TRect r = GetClientRect();
      // Shifts the pixels already drawn and invalidates only the uncovered strip. The flags do not
      // ask Windows to move child windows, so ScrollChildren has to.
      ScrollWindowEx(GetHandle(), 0, d, &r, &r, nullptr, nullptr, SW_INVALIDATE);
      ScrollChildren(0, d);
      Update();
    }
  } else {
    // Without Redraw only the children move; repainting the window is left to the caller.
    ScrollChildren(0, d);
  }
  DoVScrolled();
}

void TRVScroller::SetHScrollPos(int Pos) {
  if (!HandleAllocated()) return;
  if (FNoHScroll) Pos = 0;
  const int old = HPos;
  HPos = Pos;
  if (FHScrollVisible) {
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = HPos;
    SetScrollInfo(GetHandle(), SB_HORZ, &si, TRUE);
    GetScrollInfo(GetHandle(), SB_HORZ, &si);
    HPos = si.nPos;
  } else {
    HPos = Clamp(HPos, 0, std::max(0, FHScrollMax - FHScrollPage + 1));
  }
  if (old == HPos) return;
  BeforeScroll();
  // HPos is already in pixels, so no step factor is applied.
  const int d = old - HPos;
  if (FFullRedraw) {
    ScrollChildren(d, 0);
    Refresh();
  } else {
    const TRect r = GetClientRect();
    ScrollWindowEx(GetHandle(), d, 0, &r, &r, nullptr, nullptr, SW_INVALIDATE);
    ScrollChildren(d, 0);
    Update();
  }
  DoHScrolled();
}

void TRVScroller::DoVScrolled() {
  if (OnVScrolled) OnVScrolled(this);
}

void TRVScroller::DoHScrolled() {
  if (OnHScrolled) OnHScrolled(this);
}

void TRVScroller::DoResize() {
  if (OnResize) OnResize(this);
}

void TRVScroller::ResetScrollPositions() {
  VPos = 0;
  HPos = 0;
}

void TRVScroller::UpdateScrollBarsForClient() {
  // Passes a size of exactly one page in both directions, so there is nothing to scroll until real
  // document sizes are supplied.
  UpdateScrollBars(GetClientWidth(), GetClientHeight() / FSmallStep, true, true);
}

void TRVScroller::ScrollByMessage(TMessage& Message, bool Vertical) {
  const int code = LoWord(Message.WParam);
  // The message carries only 16 bits of thumb position, so dragging can address only positions
  // that fit in them.
  const int msgPos = HiWord(Message.WParam);
  const int pos = Vertical ? VPos : HPos;
  // Vertical positions count steps and horizontal ones pixels, hence the extra factor for the
  // horizontal line.
  const int line = Vertical ? FScrollFactor : FSmallStep * FScrollFactor;
  const int page = Vertical ? GetClientHeight() / FSmallStep : GetClientWidth();
  int target;
  switch (code) {
    case SB_LINEUP: target = pos - line; break;
    case SB_LINEDOWN: target = pos + line; break;
    case SB_PAGEUP: target = pos - page; break;
    case SB_PAGEDOWN: target = pos + page; break;
    case SB_THUMBTRACK:
      // Without live tracking the view stays still during a drag and moves when SB_THUMBPOSITION
      // arrives on release.
      if (!FTracking) return;
      target = msgPos;
      break;
    case SB_THUMBPOSITION: target = msgPos; break;
    case SB_TOP: target = 0; break;
    // Lies past the last valid position and relies on the setter to limit it.
    case SB_BOTTOM: target = Vertical ? YSize : XSize; break;
    default: return;
  }
  if (Vertical) SetVScrollPos(target);
  else SetHScrollPos(target);
}

void TRVScroller::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_VSCROLL:
      ScrollByMessage(Message, true);
      break;
    case WM_HSCROLL:
      ScrollByMessage(Message, false);
      break;
    case WM_GETDLGCODE:
      // Asks a dialog to leave the arrow keys to this control; otherwise they would move the focus
      // and not reach KeyDown.
      Message.Result = DLGC_WANTARROWS;
      break;
    case WM_SETFOCUS:
      // Silent focusing skips the inherited handling, but the focus is still passed on to an
      // in-place editor.
      if (!FSilentFocusing) TCustomRVControl::Dispatch(Message);
      if (!Destroying()) {
        TWinControl* editor = GetInplaceEditor();
        if (editor && editor->HandleAllocated()) editor->SetFocus();
      }
      break;
    case WM_THEMECHANGED:
      TCustomRVControl::Dispatch(Message);
      // Theme data opened before the change is stale, so it is closed and opened again before the
      // repaint.
      CloseThemeData();
      OpenThemeData();
      Invalidate();
      Message.Result = 1;
      break;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
      TCustomRVControl::Dispatch(Message);
      Invalidate();
      break;
    case CM_BORDERCHANGED:
      RecreateWnd();
      break;
    case CM_CTL3DCHANGED:
      if (GetBorderStyle() == bsSingle) RecreateWnd();
      break;
    default:
      TCustomRVControl::Dispatch(Message);
  }
}

void TRVScroller::KeyDown(WORD& Key, TShiftState Shift) {
  // Runs first and takes Key by reference, so a handler that sets it to 0 keeps the control from
  // scrolling.
  TCustomRVControl::KeyDown(Key, Shift);
  if (!KeyboardScroll) return;
  switch (Key) {
    case VK_PRIOR: Perform(WM_VSCROLL, SB_PAGEUP, 0); break;
    case VK_NEXT: Perform(WM_VSCROLL, SB_PAGEDOWN, 0); break;
    case VK_END: Perform(WM_VSCROLL, SB_BOTTOM, 0); break;
    case VK_HOME: Perform(WM_VSCROLL, SB_TOP, 0); break;
    case VK_UP: Perform(WM_VSCROLL, SB_LINEUP, 0); break;
    case VK_DOWN: Perform(WM_VSCROLL, SB_LINEDOWN, 0); break;
    // SB_LINELEFT and SB_LINERIGHT have the same values as SB_LINEUP and SB_LINEDOWN, so the cases
    // in ScrollByMessage serve both directions.
    case VK_LEFT: Perform(WM_HSCROLL, SB_LINELEFT, 0); break;
    case VK_RIGHT: Perform(WM_HSCROLL, SB_LINERIGHT, 0); break;
    default: break;
  }
}

void TRVScroller::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomRVControl::MouseDown(Button, Shift, X, Y);
}

void TRVScroller::WheelScroll(int Direction) {
  UINT lines = 3;
  if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
  // The system setting 0 means that the wheel does not scroll.
  if (lines == 0) return;
  int steps;
  // The system's page setting is the largest unsigned value, which turns negative as an int.
  // Otherwise FWheelStep is scaled against the usual 3 lines: a step of 2 with 6 lines set moves 4
  // steps.
  if (static_cast<int>(lines) < 0) steps = GetClientHeight() / FSmallStep;  // a page a notch
  else steps = static_cast<int>(Round(static_cast<long double>(FWheelStep) * lines / 3));
  SetVScrollPos(VPos + Direction * steps);
}

bool TRVScroller::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  const bool handled = TCustomRVControl::DoMouseWheelDown(Shift, MousePos);
  // A wheel step of 0 leaves the event to the inherited result. Otherwise the view scrolls and the
  // event counts as handled, even if the inherited call had already handled it.
  if (FWheelStep == 0) return handled;
  WheelScroll(1);
  return true;
}

bool TRVScroller::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  const bool handled = TCustomRVControl::DoMouseWheelUp(Shift, MousePos);
  if (FWheelStep == 0) return handled;
  WheelScroll(-1);
  return true;
}

void TRVScroller::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) {
  if (EventInfo.GestureID != igiPan) return;
  Handled = true;
  if (EventInfo.Flags.Contains(gfBegin)) {
    FPanPoint = EventInfo.Location;
    FPanVPos = VPos;
    FPanHPos = HPos;
    return;
  }
  SetHScrollPos(FPanHPos + FPanPoint.X - EventInfo.Location.X);
  // Measured from where the pan began, not from the previous event, so the rounding to whole steps
  // does not add up. Starting at 20 with step 10, a finger moved up 35 pixels gives 20 + 3 = 23.
  SetVPos(FPanVPos - (EventInfo.Location.Y - FPanPoint.Y) / FSmallStep, true);
}

std::unique_ptr<TRVLogPalette> TRVScroller::GetLogPalette() { return RVMakeColorCubePalette(); }

void TRVScroller::UpdatePaletteInfo() {
  bool paletteDevice = false;
  if (FDoInPaletteMode != rvpaDoNothing) {
    // A memory DC compatible with the screen is enough to ask whether the display uses a palette;
    // it is deleted straight away.
    if (HDC dc = CreateCompatibleDC(nullptr)) {
      paletteDevice = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
      DeleteDC(dc);
    }
  }
  if (!paletteDevice) {
    RVPalette = nullptr;
    PRVLogPal.reset();
    return;
  }
  // A palette device: the logical palette is made once. Selecting a palette does nothing on this
  // platform's devices, so no palette object stands behind it.
  if (!PRVLogPal) PRVLogPal = GetLogPalette();
}

void TRVScroller::SetDoInPaletteMode(TRVPaletteAction Value) {
  if (Value == FDoInPaletteMode) return;
  FDoInPaletteMode = Value;
  UpdatePaletteInfo();
}

// ---- chosen sub-document ------------------------------------------------------------------------

void TRVScroller::AssignChosenRVData(TCustomRVData* RVData, TCustomRVItemInfo* Item) {
  if (RVData != FChosenRVData) {
    // The editor is found through FChosenRVData, so it has to be destroyed before that pointer is
    // replaced.
    DestroyInplace();
    if (FChosenRVData) UnassignChosenRVData(FChosenRVData);
    FChosenRVData = RVData;
    FChosenItem = Item;
  }
  // Gives ScrollChildren its starting offset for the editor. This is also refreshed when the same
  // document is chosen again.
  if (TWinControl* editor = GetInplaceEditor()) editor->SetTag(editor->GetTop());
}

// Swaps the pointer without deselecting, destroying the editor or cleaning up the item. For a
// non-null RVData the chosen item stays the same.
void TRVScroller::SilentReplaceChosenRVData(TCustomRVData* RVData) {
  FChosenRVData = RVData;
  if (!RVData) FChosenItem = nullptr;
}

void TRVScroller::UnassignChosenRVData(TCustomRVData* RVData) {
  if (!FChosenRVData || !RVData) return;
  // Accepts the chosen document itself or the one it is shown through; a call for an unrelated
  // document changes nothing.
  if (RVData != FChosenRVData && RVData != FChosenRVData->GetRVData()) return;
  if (!Destroying()) DeselectChosen(RVData);
  FChosenRVData = nullptr;
  if (TCustomRVItemInfo* item = FChosenItem) {
    // Both pointers are cleared before the item cleans up, so a call back into this control finds
    // nothing chosen.
    FChosenItem = nullptr;
    item->CleanUpChosen();
  }
}

TCustomRVData* TRVScroller::GetChosenRVData() const { return FChosenRVData ? FChosenRVData->GetRVData() : nullptr; }

TWinControl* TRVScroller::GetInplaceEditor() const {
  if (!FChosenRVData) return nullptr;
  // The chosen document answers through the document that shows it: a cell edited in place
  // through its editor's.
  TCustomRVData* shown = FChosenRVData->GetRVData();
  auto* editor = dynamic_cast<TWinControl*>((shown ? shown : FChosenRVData)->GetParentControl());
  // A document whose parent control is this scroller is shown directly and has no separate editor.
  return editor != this ? editor : nullptr;
}

void TRVScroller::DestroyInplace() {
  if (TWinControl* editor = GetInplaceEditor()) delete editor;
}

bool TRVScroller::FocusedEx() const {
  if (Focused()) return true;
  TWinControl* editor = GetInplaceEditor();
  // An editor that is itself a scroller may hold a further editor, so the question is passed down
  // to the innermost one.
  if (auto* s = dynamic_cast<TRVScroller*>(editor)) return s->FocusedEx();
  return editor && editor->Focused();
}

bool TRVScroller::EnabledEx() const {
  // A disabled parent blocks input to its children, so the whole parent chain has to be enabled.
  for (const TControl* c = this; c; c = c->GetParent())
    if (!c->GetEnabled()) return false;
  return true;
}

void TRVScroller::SetFocusSilent() {
  if (!CanFocus()) return;
  // SetFocus delivers WM_SETFOCUS before it returns, so Dispatch sees the flag; TFinally then
  // clears it, also after an exception.
  FSilentFocusing = true;
  TFinally done([this] { FSilentFocusing = false; });
  SetFocus();
}

// ---- the drag-and-drop companion ----------------------------------------------------------------

TRVScrollerInternalIfcObject::TRVScrollerInternalIfcObject(TRVScroller* AOwner)
    : InitRes(OleInitialize(nullptr)), FOwner(AOwner) {}

TRVScrollerInternalIfcObject::~TRVScrollerInternalIfcObject() {
  // S_FALSE means OLE was already initialised on this thread, which still has to be balanced.
  // After a failed call there is nothing to undo.
  if (InitRes == S_OK || InitRes == S_FALSE) OleUninitialize();
}
