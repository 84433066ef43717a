/*
 * Turns mouse, key and timer input into scroll positions and draws the bar from a handful of state
 * flags. A press or key records what is held down; timer ticks then repeat the step until release,
 * and SetPosition carries the result. ThumbOffs is cached state: Change derives it from range,
 * page, position and size, and the hit test, the cursor mapping and both drawing paths read it, so
 * whatever alters those inputs must run Change before repainting. CanUpdate blocks painting while
 * inherited code runs. On a page, repaint requests go to the host instead of the window.
 */
#include "ui/companions/SRVSBar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/foundation/RVFuncs.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/UserDraw.h"

namespace {

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// The classic track colour before the thumb.
TColor TrackColorBefore(TColor Color) {
  // A colour set on the bar wins. With clNone the choice must agree with the halftone test in
  // DrawClassic: equal highlight and scroll bar colours give a plain clScrollBar track, different
  // ones give clBtnFace as the ground for the pattern.
  if (Color != clNone) return Color;
  return ColorToRGB(clBtnHighlight) == ColorToRGB(clScrollBar) ? clScrollBar : clBtnFace;
}

// System colours are resolved first, because flipping the bits of a system colour index would not
// give an inverted colour. Example: 0x0000FF becomes 0xFFFF00.
TColor Inverse(TColor c) { return static_cast<TColor>(ColorToRGB(c) ^ 0xFFFFFF); }

}  // namespace

TSRVScrollBar::TSRVScrollBar(TComponent* AOwner) : TSRVCustomScrollBar(AOwner) {
  // clNone is the marker for "use the system track colours" that TrackColorBefore and DrawClassic
  // test for.
  SetColor(clNone);
  TControlStyle cs = GetControlStyle();
  cs.Include(csFramed).Include(csOpaque).Include(csReplicatable);
  SetControlStyle(cs);
  // Puts the thumb at the start of the track until Change first computes its place.
  ThumbOffs = DecButtonLength();
}

TSRVScrollBar::~TSRVScrollBar() {
  // The timers belong to the window, so without a handle there is none to stop, and asking for the
  // handle here could create a window during destruction.
  if (HandleAllocated())
    for (std::uintptr_t id : {FocusTimer, MouseTimer, KeyTimer}) SRVStopTimer(this, id);
}

void TSRVScrollBar::SkinManagerGone(TSRVSkinManager* Manager) {
  // Drops the pointer to a manager that is going away, so that later painting does not reach it.
  // The comparison keeps a different manager that was set in the meantime.
  if (FSkinManager == Manager) FSkinManager = nullptr;
}

// ---- properties ------------------------------------------------------------------------------------

void TSRVScrollBar::SetPosition(int Value) { TSRVCustomScrollBar::SetPosition(Value); }

void TSRVScrollBar::SetPageSize(int Value) {
  // The lower limit is applied last, so Min wins if the range is reversed. The comparison below
  // uses the limited value: asking for 500 with Max 100 and a page of 100 already set does
  // nothing.
  Value = std::max(std::min(Value, GetMax()), GetMin());
  if (Value == GetPageSize()) return;
  TSRVCustomScrollBar::SetPageSize(Value);
  // The page size determines both the thumb's length and its travel, so ThumbOffs has to be
  // recomputed before the repaint.
  Change();
  Invalidate();
}

void TSRVScrollBar::SetSkinManager(TSRVSkinManager* Value) {
  if (Value == FSkinManager) return;
  FSkinManager = Value;
  TControlStyle cs = GetControlStyle();
  if (Value)
    cs.Include(csOverrideStylePaint);
  else
    cs.Exclude(csOverrideStylePaint);
  SetControlStyle(cs);
  Change();
  Invalidate();
}

void TSRVScrollBar::SetSkinSchemeIndex(int Value) {
  if (Value == FSkinSchemeIndex) return;
  FSkinSchemeIndex = Value;
  Invalidate();
}

void TSRVScrollBar::SetFlat(bool Value) {
  if (Value == FFlat) return;
  FFlat = Value;
  TControlStyle cs = GetControlStyle();
  if (Value)
    cs.Exclude(csFramed);
  else
    cs.Include(csFramed);
  SetControlStyle(cs);
  Invalidate();
}

void TSRVScrollBar::SetDecButtonWidth(int Value) {
  if (Value == FDecButtonWidth) return;
  // The raw setting is stored; ButtonLength limits it on use, so a later resize can give the
  // button more or less room without losing the setting.
  FDecButtonWidth = Value;
  Change();
  Invalidate();
}

void TSRVScrollBar::SetIncButtonWidth(int Value) {
  if (Value == FIncButtonWidth) return;
  FIncButtonWidth = Value;
  Change();
  Invalidate();
}

void TSRVScrollBar::SetPageHosting(const TSRVPageHosting& h) {
  Printing = h.Printing;
  // From here on Invalidate notifies the host, and MouseMove converts points received under
  // capture using the offsets, scales, size and rotation stored below.
  ParentSRV = true;
  ScreenOffX = h.ScreenOffX;
  ScreenOffY = h.ScreenOffY;
  CanvasOffX = h.CanvasOffX;
  CanvasOffY = h.CanvasOffY;
  ScaleX = h.ScaleX;
  ScaleY = h.ScaleY;
  SRVWidth = h.SRVWidth;
  SRVHeight = h.SRVHeight;
  Rotation = h.Rotation;
}

// ---- geometry --------------------------------------------------------------------------------------

int TSRVScrollBar::ButtonLength(int Setting) const {
  // A setting of 0 means the system's arrow size; other settings are at least 5.
  int d = Setting == 0 ? GetSystemMetrics(SM_CYHSCROLL) : std::min(std::max(Setting, 5), GetWidth() / 2);
  // A button takes at most half the bar, rounded up. On an odd length the two may thus claim one
  // pixel more than there is (length 11 allows 6 and 6), which is why track lengths can come out
  // as -1 and are guarded further on.
  d = std::min(d, (Length() + 1) / 2);
  return std::max(d, 0);
}

int TSRVScrollBar::DecButtonLength() const { return ButtonLength(FDecButtonWidth); }
int TSRVScrollBar::IncButtonLength() const { return ButtonLength(FIncButtonWidth); }

int TSRVScrollBar::ThumbLength() const {
  // A length of 0 means "no thumb": HitTest then skips it, DrawClassic leaves it out, and the two
  // track areas meet at ThumbOffs.
  if (!GetEnabled() || GetMax() == 0) return 0;
  // The track between the buttons, which the thumb shares in the ratio of page to range. Example:
  // track 200, range 0 to 100 and page 25 give a thumb of 50. The product is formed in 64 bits so
  // that large ranges do not overflow.
  const int k = Length() - DecButtonLength() - IncButtonLength();
  // The system's minimum thumb is half an arrow button; without a page size the thumb is as long
  // as an arrow button is broad.
  const int metric = Horizontal() ? GetSystemMetrics(SM_CYHSCROLL) : GetSystemMetrics(SM_CXVSCROLL);
  int t;
  if (GetPageSize() <= 0) {
    t = metric;
  } else {
    const long long range = static_cast<long long>(GetMax()) - GetMin();
    // An empty range (Min = Max) with a page size: the page shows everything, the thumb fills the track.
    const long long prop = range > 0 ? static_cast<long long>(k) * GetPageSize() / range : k;
    // The track length is the outer limit, so on a very short bar it overrides the minimum thumb.
    // If the track is negative the result is too, and the return turns it into 0.
    t = static_cast<int>(std::min<long long>(std::max<long long>(metric / 2, prop), k));
  }
  return std::max(t, 0);
}

void TSRVScrollBar::Change() {
  // Inherited code may trigger painting while ThumbOffs is still stale, so Paint is blocked during
  // the call. The former value is put back, also on an exception, so nested calls do not unblock
  // an outer one.
  const bool was = CanUpdate;
  CanUpdate = false;
  try {
    TSRVCustomScrollBar::Change();
  } catch (...) {
    CanUpdate = was;
    throw;
  }
  CanUpdate = was;
  const int d = DecButtonLength(), i = IncButtonLength(), t = ThumbLength();
  // The number of steps the thumb can make: the last position is the one at which the page ends at
  // Max. For 0 to 100 with page 25 that is 76. Values below 2 become 1, which also rules out
  // dividing by zero.
  long long n = static_cast<long long>(GetMax()) - GetMin() - (GetPageSize() != 0 ? GetPageSize() - 1 : 0);
  if (n < 2) n = 1;
  const long long travel = Length() - t - d - i;
  // Example with Min 0: length 234, buttons 17 and thumb 50 leave a travel of 150; position 38 of
  // 76 gives 17 + 38 * 150 / 76 = 92, and position 76 gives 167, where the thumb touches the far
  // button.
  ThumbOffs = d + static_cast<int>(static_cast<long long>(Clamp(StoredPosition())) * travel / n);
}

void TSRVScrollBar::Resize() {
  TSRVCustomScrollBar::Resize();
  Change();
  Invalidate();
}

TRect TSRVScrollBar::AlongRect(int From, int To) const {
  // Makes a reversed span empty instead of inverted, so the IsEmpty tests in the drawing code
  // hold. Example: with length 11 and two buttons of 6, the track after the thumb would run from 6
  // to 5.
  if (To < From) To = From;
  return Horizontal() ? TRect(From, 0, To, GetHeight()) : TRect(0, From, GetWidth(), To);
}

TRect TSRVScrollBar::DecButtonRect() const { return AlongRect(0, DecButtonLength()); }
TRect TSRVScrollBar::IncButtonRect() const { return AlongRect(Length() - IncButtonLength(), Length()); }
TRect TSRVScrollBar::ThumbRect() const { return AlongRect(ThumbOffs, ThumbOffs + ThumbLength()); }
TRect TSRVScrollBar::TrackBeforeRect() const { return AlongRect(DecButtonLength(), ThumbOffs); }
TRect TSRVScrollBar::TrackAfterRect() const {
  return AlongRect(ThumbOffs + ThumbLength(), Length() - IncButtonLength());
}

int TSRVScrollBar::GetPosAtCursor(int X, int Y) const {
  // The reverse of the calculation in Change. The result depends on which part is held: a dragged
  // thumb is measured from its own start by taking off MouseOffs, and a press behind the thumb
  // takes off the thumb's length, so that its far edge is what meets the pointer.
  int c = (Horizontal() ? X : Y) - DecButtonLength();
  if (IsDownButtonThumb) c -= MouseOffs;
  if (IsDownAreaRight) c -= ThumbLength();
  c = std::max(c, 0);
  const int f = Length() - DecButtonLength() - IncButtonLength() - ThumbLength();
  const long long span = static_cast<long long>(GetMax()) - GetMin() - GetPageSize() + 1;
  // Example: length 234, buttons 17, thumb 50, range 0 to 100, page 25. Dragging a thumb gripped
  // at 10 to X = 102 gives c = 75 and f = 150, so 76 * 75 / 150 = 38, the position that Change
  // draws at 92. Points past the end count as f.
  return static_cast<int>(span * std::min(c, f) / (f >= 2 ? f : 1)) + GetMin();
}

void TSRVScrollBar::HitTest(int X, int Y, bool& Dec, bool& Inc, bool& Thumb, bool& Before, bool& After) const {
  // At most one flag ends up true, and none for a point outside the bar. The order decides where
  // rectangles overlap: buttons come before the thumb, and the dec button before the inc button.
  Dec = Inc = Thumb = Before = After = false;
  if (SRVPtInRect(DecButtonRect(), X, Y))
    Dec = true;
  else if (SRVPtInRect(IncButtonRect(), X, Y))
    Inc = true;
  else if (ThumbLength() > 0 && SRVPtInRect(ThumbRect(), X, Y))
    Thumb = true;
  else if (SRVPtInRect(TrackBeforeRect(), X, Y))
    Before = true;
  else if (SRVPtInRect(TrackAfterRect(), X, Y))
    After = true;
}

// ---- input -----------------------------------------------------------------------------------------

void TSRVScrollBar::Step() {
  // One step towards PosAtCursor, which serves as the stopping point. For an arrow press the
  // mapped point is clipped to an end of the track, so the limit is the first or last position.
  const int pos = GetPosition();
  if (IsDownButtonLeft)
    SetPosition(std::max(pos - GetSmallChange(), PosAtCursor));
  else if (IsDownButtonRight)
    SetPosition(std::min(pos + GetSmallChange(), PosAtCursor));
  else if (IsDownAreaLeft)
    SetPosition(std::max(pos - GetLargeChange(), PosAtCursor - 1));
  else if (IsDownAreaRight)
    SetPosition(std::min(pos + GetLargeChange(), PosAtCursor + 1));
  Invalidate();
}

void TSRVScrollBar::MouseDown(TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft) return;
  FIsMouseDown = true;
  // Hides the blinking focus picture while the button is held; TimerTick does not toggle it until
  // release.
  FocusFrame = 0;
  // The grip point within the thumb. It must be taken before the position changes, as SetPosition
  // can move ThumbOffs.
  MouseOffs = (Horizontal() ? X : Y) - ThumbOffs;
  IsDownButtonLeft = IsDownButtonRight = IsDownButtonThumb = IsDownAreaLeft = IsDownAreaRight = false;
  HitTest(X, Y, IsDownButtonLeft, IsDownButtonRight, IsDownButtonThumb, IsDownAreaLeft, IsDownAreaRight);
  // Has to follow HitTest, because GetPosAtCursor reads the thumb and right-area flags that
  // HitTest has just set.
  PosAtCursor = GetPosAtCursor(X, Y);
  if (GetTabStop() && GetVisible() && !Focused() && CanFocus()) SetFocus();
  if (Rotation == rvrotNone && HandleAllocated()) SetCapture(GetHandle());
  // A delay of 0 turns stepping off altogether, including the first step; dragging the thumb still
  // works, since MouseMove does that. With the default 40 the first repeat comes after 15 * 40 =
  // 600, and TimerTick then shortens the period to 40.
  if (FScrollingDelay != 0 && GetVisible()) {
    Step();
    FFirstTimeScroll = true;
    SRVStartTimer(this, MouseTimer, static_cast<unsigned>(15 * FScrollingDelay));
  }
  Invalidate();
}

void TSRVScrollBar::MapHostedPoint(int& X, int& Y) const {
  TPoint r(ScreenOffX, ScreenOffY);
  // A scale of 0 counts as 1 to avoid dividing by zero.
  const double sx = ScaleX != 0 ? ScaleX : 1, sy = ScaleY != 0 ? ScaleY : 1;
  // Copies are needed because X is overwritten before Y is computed from the same point.
  const int px = X, py = Y;
  switch (Rotation) {
    case rvrotNone:
      X = RoundEven((px - r.X) / sx);
      Y = RoundEven((py - r.Y) / sy);
      break;
    case rvrot90:
      // The axes change places: the bar's X runs down the screen and its Y runs from right to
      // left. Example: offset (100, 50), scale 2 and SRVWidth 40 map (120, 90) to X = (90 - 50) /
      // 2 = 20 and Y = (40 + 100 - 120) / 2 = 10.
      X = RoundEven((py - r.Y) / sy);
      Y = RoundEven((SRVWidth + r.X - px) / sx);
      break;
    case rvrot180:
      X = RoundEven((SRVWidth + r.X - px) / sx);
      Y = RoundEven((SRVHeight + r.Y - py) / sy);
      break;
    case rvrot270:
      X = RoundEven((SRVHeight + r.Y - py) / sy);
      Y = RoundEven((px - r.X) / sx);
      break;
  }
}

void TSRVScrollBar::MouseMove(TShiftState, int X, int Y) {
  FInMouse = true;
  // Must come before the hit test, which compares against rectangles in the bar's own unscaled,
  // unrotated coordinates.
  if (ParentSRV && HandleAllocated() && GetCapture() == GetHandle()) MapHostedPoint(X, Y);
  HitTest(X, Y, IsHotButtonLeft, IsHotButtonRight, IsHotButtonThumb, IsHotAreaLeft, IsHotAreaRight);
  if (FIsMouseDown) {
    // Kept up to date for a held track press too, so the next timer step heads for where the
    // pointer is now. A dragged thumb skips the stepping and takes the position directly.
    PosAtCursor = GetPosAtCursor(X, Y);
    if (IsDownButtonThumb) SetPosition(PosAtCursor);
  }
  Invalidate();
}

void TSRVScrollBar::MouseUp(TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft) return;
  FIsMouseDown = false;
  IsDownButtonLeft = IsDownButtonRight = IsDownButtonThumb = IsDownAreaLeft = IsDownAreaRight = false;
  // Under capture the release can happen outside the bar, so whether the pointer is inside is
  // worked out anew.
  FInMouse = SRVPtInRect(GetClientRect(), X, Y);
  SRVStopTimer(this, MouseTimer);
  if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
  Invalidate();
}

void TSRVScrollBar::KeyDown(WORD& Key, TShiftState) {
  // The key is just noted; KeyStep applies it at the KeyTimer ticks. With a delay of 0 no timer
  // starts.
  kdCharCode = Key;
  FIsKeyDown = true;
  if (FScrollingDelay != 0) SRVStartTimer(this, KeyTimer, static_cast<unsigned>(FScrollingDelay));
}

void TSRVScrollBar::KeyUp(WORD&, TShiftState) {
  kdCharCode = 0;
  FIsKeyDown = false;
  SRVStopTimer(this, KeyTimer);
  if (GetTabStop() && GetVisible() && !Focused() && CanFocus()) SetFocus();
}

void TSRVScrollBar::KeyStep() {
  switch (kdCharCode) {
    case VK_PRIOR: SetPosition(GetPosition() - GetLargeChange()); break;
    case VK_NEXT: SetPosition(GetPosition() + GetLargeChange()); break;
    case VK_END: SetPosition(GetMax()); break;
    case VK_HOME: SetPosition(GetMin()); break;
    case VK_RIGHT:
    case VK_DOWN: SetPosition(GetPosition() + GetSmallChange()); break;
    case VK_LEFT:
    case VK_UP: SetPosition(GetPosition() - GetSmallChange()); break;
    default: break;
  }
  Invalidate();
}

void TSRVScrollBar::TimerTick(std::uintptr_t Id) {
  // Changing the position can run handlers that process messages, and a further WM_TIMER could
  // then arrive inside this one. It is dropped, not queued.
  if (IsBusy) return;  // a tick while the previous one is handled
  TSRVBusyScope busy(IsBusy);
  if (Id == MouseTimer && FIsMouseDown) {
    if (FFirstTimeScroll) {
      // Starting the timer again under the same id replaces the long first wait with the short
      // repeat period.
      FFirstTimeScroll = false;
      SRVStartTimer(this, MouseTimer, static_cast<unsigned>(FScrollingDelay));
    }
    Step();
  } else if (Id == KeyTimer && FIsKeyDown) {
    KeyStep();
  } else if (Id == FocusTimer && !FIsMouseDown && !FIsKeyDown && IsFocus) {
    // The blink rests while a mouse button or key is held; its timer keeps running, so it resumes
    // at the next tick after release.
    FocusFrame = FocusFrame == 1 ? 0 : 1;
    Invalidate();
  }
}

void TSRVScrollBar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_TIMER: TimerTick(static_cast<std::uintptr_t>(Message.WParam)); return;
    case WM_SETFOCUS:
      TSRVCustomScrollBar::Dispatch(Message);
      IsFocus = true;
      FocusFrame = 1;
      if (FFocusBlinkDelay != 0) SRVStartTimer(this, FocusTimer, static_cast<unsigned>(FFocusBlinkDelay));
      Invalidate();
      return;
    case WM_KILLFOCUS:
      TSRVCustomScrollBar::Dispatch(Message);
      SRVStopTimer(this, FocusTimer);
      IsFocus = false;
      FocusFrame = 0;
      Invalidate();
      return;
    case CM_MOUSEENTER:
      FInMouse = true;
      // Asked for before painting is blocked; the block covers just the inherited handling of the
      // message.
      Invalidate();
      CanUpdate = false;
      TSRVCustomScrollBar::Dispatch(Message);
      CanUpdate = true;
      return;
    case CM_MOUSELEAVE:
      CanUpdate = false;
      TSRVCustomScrollBar::Dispatch(Message);
      CanUpdate = true;
      FInMouse = false;
      // No MouseMove arrives once the pointer is gone, so the highlights must be cleared here or
      // the last part would stay lit.
      IsHotButtonLeft = IsHotButtonRight = IsHotButtonThumb = IsHotAreaLeft = IsHotAreaRight = false;
      Invalidate();
      return;
    // Reports the background as erased, since painting covers it anyway; a separate erase would
    // flicker.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_LBUTTONDBLCLK:
      FIsMouseDown = true;
      Invalidate();
      return;
    default: TSRVCustomScrollBar::Dispatch(Message);
  }
}

// ---- painting --------------------------------------------------------------------------------------

void TSRVScrollBar::Invalidate() {
  // A hosted bar is shown as part of the editor's page, so invalidating its own window would not
  // update what is seen.
  if (ParentSRV) {
    NotifySRVControlChanged(this);
    return;
  }
  TSRVCustomScrollBar::Invalidate();
}

void TSRVScrollBar::Paint() {
  if (!CanUpdate) return;
  TCanvas* c = GetCanvas();
  const TRect client(0, 0, GetWidth(), GetHeight());
  if (IsSkinMode(FSkinManager))
    DrawSkinned(c, client);
  else
    DrawClassic(c, client);
}

void TSRVScrollBar::DoPaintTo(HDC DC, int X, int Y) {
  if (!CanUpdate || (!GetParent() && !ParentSRV)) return;
  // Without a DC there is nothing to draw on, so the call becomes a repaint request.
  if (!DC) {
    if (ParentSRV) {
      NotifySRVControlChanged(this);
      return;
    }
    Invalidate();
    return;
  }
  const int saved = SaveDC(DC);
  // Shifts the origin so both drawing paths can work from (0, 0), as they do in Paint. The saved
  // state undoes the shift.
  MoveWindowOrg(DC, X, Y);
  TCanvas c(DC);
  const TRect client(0, 0, GetWidth(), GetHeight());
  try {
    if (IsSkinMode(FSkinManager))
      DrawSkinned(&c, client);
    else
      DrawClassic(&c, client);
  } catch (...) {
    // The canvas lets go of the DC before its state is restored, here and on the normal path. The
    // DC remains the caller's and is not released here.
    c.SetHandle(nullptr);
    RestoreDC(DC, saved);
    throw;
  }
  c.SetHandle(nullptr);
  RestoreDC(DC, saved);
}

void TSRVScrollBar::DrawSkinned(TCanvas* C, const TRect& Client) {
  C->Brush().SetStyle(bsSolid);
  C->Brush().SetColor(clBtnFace);
  C->FillRect(Client);
  // With no scheme for this kind of bar, the plain face fill above is all that is drawn.
  TSRVScrollBarSkinScheme* scheme = FSkinManager->GetScrollVar(FSkinSchemeIndex, Horizontal());
  if (!scheme) return;
  auto elem = [&](int slot) { return FSkinManager->GetSkinElement(scheme->GetIndex(slot), -1); };
  const bool enabled = GetEnabled();
  // The pictures follow the blink, while the drawing events below receive the steady IsFocus.
  const bool focusShown = IsFocus && FocusFrame == 1;
  const bool anyHot = IsHotButtonLeft || IsHotButtonRight || IsHotButtonThumb || IsHotAreaLeft || IsHotAreaRight;
  const bool anyDown = IsDownButtonLeft || IsDownButtonRight || IsDownButtonThumb || IsDownAreaLeft || IsDownAreaRight;
  using S = TSRVScrollBarSkinScheme;
  // The track before and after the thumb.
  const bool trackHot = (anyHot || anyDown) && !IsDownButtonThumb;
  for (int first = 1; first >= 0; --first) {
    const TRect r = first ? TrackBeforeRect() : TrackAfterRect();
    const bool down = first ? IsDownAreaLeft : IsDownAreaRight;
    bool doDefault = true;
    if (OnDrawArea)
      OnDrawArea(this, C, r, Client, first != 0, MakeSRVDrawStates(trackHot, down, IsFocus, enabled), doDefault);
    if (doDefault && !r.IsEmpty()) DrawSkinElement(C, r, elem(S::Background), trackHot, down, focusShown, enabled);
  }
  // The thumb.
  if (enabled && GetMax() > 0) {
    const TRect r = ThumbRect();
    // While another part is held, passing over the thumb does not light it.
    const bool hot = IsHotButtonThumb && !(IsDownButtonLeft || IsDownButtonRight || IsDownAreaLeft || IsDownAreaRight);
    const bool down = IsDownButtonThumb;
    bool doDefault = true;
    if (OnDrawThumbTab) OnDrawThumbTab(this, C, r, Client, MakeSRVDrawStates(hot, down, IsFocus, enabled), doDefault);
    if (doDefault && !r.IsEmpty()) {
      const TSRVSkinElement *b = elem(S::ThumbBegin), *e = elem(S::ThumbEnd);
      DrawSkinBand(C, r, Horizontal(), b, e, elem(S::ThumbBackground), hot, down, focusShown, enabled);
      if (TPicture* center = SkinPictureForState(elem(S::ThumbCenter), hot, down, focusShown, enabled)) {
        auto natural = [&](const TSRVSkinElement* el) {
          TPicture* p = SkinPictureForState(el, hot, down, focusShown, enabled);
          return p ? (Horizontal() ? p->GetWidth() : p->GetHeight()) : 0;
        };
        // The room left between the end pictures, measured along the bar; a missing end counts as
        // 0. Example: a thumb of 50 with ends of 8 leaves 34, so a centre picture of 30 is drawn
        // and one of 40 is left out rather than squeezed.
        const int middle = (Horizontal() ? r.Width() : r.Height()) - natural(b) - natural(e);
        const int cw = center->GetWidth(), ch = center->GetHeight();
        if (middle >= (Horizontal() ? cw : ch)) {
          const int x = r.Left + (r.Width() - cw) / 2, y = r.Top + (r.Height() - ch) / 2;
          DrawSkinElement(C, TRect(x, y, x + cw, y + ch), elem(S::ThumbCenter), hot, down, focusShown, enabled);
        }
      }
    }
  }
  // The arrow buttons.
  const bool buttonHot = anyHot || anyDown;
  for (int dec = 1; dec >= 0; --dec) {
    const TRect r = dec ? DecButtonRect() : IncButtonRect();
    const bool down = dec ? IsDownButtonLeft : IsDownButtonRight;
    bool doDefault = true;
    const TSRVDrawScrollBarEvent& ev = dec ? OnDrawDecButton : OnDrawIncButton;
    if (ev) ev(this, C, r, Client, MakeSRVDrawStates(buttonHot, down, IsFocus, enabled), doDefault);
    if (doDefault) DrawSkinElement(C, r, elem(dec ? S::DecButton : S::IncButton), buttonHot, down, focusShown, enabled);
  }
  // The border.
  bool doDefault = true;
  if (OnDrawBorder)
    OnDrawBorder(this, C, Client, Client, MakeSRVDrawStates(anyHot, FIsMouseDown, IsFocus, enabled), doDefault);
  if (doDefault)
    DrawSkinBand(C, Client, Horizontal(), elem(S::BorderBegin), elem(S::BorderEnd), elem(S::BorderBackground), anyHot,
                 IsFocus, focusShown, enabled);
}

void TSRVScrollBar::DrawClassic(TCanvas* C, const TRect& Client) {
  (void)Client;
  HDC dc = C->GetHandle();
  const bool enabled = GetEnabled();
  // The arrow buttons.
  for (int dec = 1; dec >= 0; --dec) {
    RECT r = dec ? DecButtonRect() : IncButtonRect();
    if (r.IsEmpty()) continue;
    const bool down = dec ? IsDownButtonLeft : IsDownButtonRight;
    const bool hot = dec ? IsHotButtonLeft : IsHotButtonRight;
    UINT state = Horizontal() ? (dec ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT) : (dec ? DFCS_SCROLLUP : DFCS_SCROLLDOWN);
    if (down) state |= DFCS_FLAT | DFCS_PUSHED;
    if (hot && FFlat) state |= DFCS_HOT;
    if (FFlat) state |= DFCS_FLAT;
    if (!enabled) state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &r, DFC_SCROLL, state);
  }
  // The track before and after the thumb.
  const TColor before = TrackColorBefore(GetColor());
  const TColor after = GetColor() != clNone ? GetColor() : clScrollBar;
  // Without a colour of its own the track is a pattern of highlight over the ground colour, unless
  // the two system colours are equal and the pattern would not show.
  const bool halftone = GetColor() == clNone && ColorToRGB(clBtnHighlight) != ColorToRGB(clScrollBar);
  for (int first = 1; first >= 0; --first) {
    TRect r = first ? TrackBeforeRect() : TrackAfterRect();
    if (r.IsEmpty()) continue;
    const bool down = first ? IsDownAreaLeft : IsDownAreaRight;
    // A held area uses the inverse of the "before" colour on either side of the thumb, and the
    // pattern colour is inverted with it.
    const TColor color = down ? Inverse(before) : (first ? before : after);
    C->Brush().SetStyle(bsSolid);
    C->Brush().SetColor(color);
    C->FillRect(r);
    if (halftone) FillRectWithPattern(C, r, down ? Inverse(clBtnHighlight) : clBtnHighlight);
  }
  // The thumb.
  if (ThumbLength() > 0) {
    RECT r = ThumbRect();
    UINT state = DFCS_BUTTONPUSH;
    // A held thumb looks pressed just in the flat style; in the framed style it keeps its raised
    // look while dragged.
    if (IsDownButtonThumb && FFlat) state |= DFCS_PUSHED;
    if (IsHotButtonThumb && !IsDownButtonThumb) state |= DFCS_HOT;
    if (FFlat) state |= DFCS_FLAT;
    DrawFrameControl(dc, &r, DFC_BUTTON, state);
  }
}
