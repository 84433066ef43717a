/*
 * Lets a control that is drawn as a picture on a zoomed page behave like a windowed one. The
 * editor's values come in through SetPageHosting or the SRVM_ messages and run down through nested
 * hosted controls; repaint requests go the other way, from Invalidate through
 * NotifySRVControlChanged as posted messages. WndProc tests mouse messages against the children
 * and tells them of entering and leaving, and Dispatch handles what the control keeps. FParentSRV
 * decides whether the editor or the control's own window is addressed.
 */
#include "ui/companions/SRVControl.h"

#include <cmath>

#include "engine/viewer/RVViroZere.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Menus.h"

std::function<std::uintptr_t(HWND, std::uintptr_t, UINT)> SRVSetTimerHook;

// The test hook wins over the quiet flag and is not told of it. A missing window and a refused
// timer both end as 0, so one throw serves both.
void SRVStartTimer(TWinControl* Control, std::uintptr_t Id, unsigned Period, bool Quiet) {
  HWND wnd = nullptr;
  try {
    wnd = Control->GetHandle();
  } catch (const EInvalidOperation&) {
    wnd = nullptr;  // no window system: no timer
  }
  const std::uintptr_t r = !wnd              ? 0
                           : SRVSetTimerHook ? SRVSetTimerHook(wnd, Id, Period)
                           : Quiet           ? SetQuietTimer(wnd, Id, Period)
                                             : SetTimer(wnd, Id, Period);
  if (!r) throw EOutOfResources(u"Out of resource for installing timer");
}

void SRVStopTimer(TWinControl* Control, std::uintptr_t Id) {
  if (Control->HandleAllocated()) KillTimer(Control->GetHandle(), Id);
}

namespace {

// Halves go to the even neighbour under the default floating-point rounding mode: 2.5 gives 2 and
// 3.5 gives 4, where std::lround would give 3 and 4.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

TSRVWinControl::TSRVWinControl(TComponent* AOwner) : TCustomControl(AOwner) {
  TControlStyle cs;
  cs.Include(csClickEvents).Include(csOpaque).Include(csDoubleClicks).Include(csReplicatable);
  SetControlStyle(cs);
}

template <typename F>
void TSRVWinControl::ForHostedChildren(F f) {
  // Children of other classes are skipped. The setters called here walk their own children in
  // turn, so a value reaches deeper levels as long as each level between is a TSRVWinControl.
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* c = dynamic_cast<TSRVWinControl*>(GetControl(i))) f(c);
}

void TSRVWinControl::SetPrinting(bool Value) {
  FPrinting = Value;
  ForHostedChildren([&](TSRVWinControl* c) { c->SetPrinting(Value); });
}
void TSRVWinControl::SetParentSRV(bool Value) {
  FParentSRV = Value;
  ForHostedChildren([&](TSRVWinControl* c) { c->SetParentSRV(Value); });
}
// The child's place is in unscaled units, so it is multiplied by the scale stored at that moment:
// with Value 100, a child at left 5 and scale 0.5, 2.5 rounds to 2 and the child gets 102.
void TSRVWinControl::SetScreenOffX(int Value) {
  FScreenOffX = Value;
  ForHostedChildren(
      [&](TSRVWinControl* c) { c->SetScreenOffX(Value + RoundEven(c->GetLeft() * static_cast<double>(FScaleX))); });
}
void TSRVWinControl::SetScreenOffY(int Value) {
  FScreenOffY = Value;
  ForHostedChildren(
      [&](TSRVWinControl* c) { c->SetScreenOffY(Value + RoundEven(c->GetTop() * static_cast<double>(FScaleY))); });
}
void TSRVWinControl::SetCanvasOffX(int Value) {
  FCanvasOffX = Value;
  ForHostedChildren([&](TSRVWinControl* c) { c->SetCanvasOffX(Value + c->GetLeft()); });
}
void TSRVWinControl::SetCanvasOffY(int Value) {
  FCanvasOffY = Value;
  ForHostedChildren([&](TSRVWinControl* c) { c->SetCanvasOffY(Value + c->GetTop()); });
}
void TSRVWinControl::SetScaleX(float Value) {
  FScaleX = Value;
  ForHostedChildren([&](TSRVWinControl* c) { c->SetScaleX(Value); });
}
void TSRVWinControl::SetScaleY(float Value) {
  FScaleY = Value;
  ForHostedChildren([&](TSRVWinControl* c) { c->SetScaleY(Value); });
}
void TSRVWinControl::SetSRVWidth(int Value) {
  FSRVWidth = Value;
  ForHostedChildren([&](TSRVWinControl* c) { c->SetSRVWidth(Value); });
}
void TSRVWinControl::SetSRVHeight(int Value) {
  FSRVHeight = Value;
  ForHostedChildren([&](TSRVWinControl* c) { c->SetSRVHeight(Value); });
}
void TSRVWinControl::SetRotation(TRVDocRotation Value) {
  FRotation = Value;
  ForHostedChildren([&](TSRVWinControl* c) { c->SetRotation(Value); });
}

// Turning FParentSRV on here makes later Invalidate calls go to the editor and makes Dispatch
// ignore plain CM_MOUSEENTER and CM_MOUSELEAVE.
void TSRVWinControl::SetPageHosting(const TSRVPageHosting& h) {
  SetPrinting(h.Printing);
  SetParentSRV(/*Value=*/true);
  SetScreenOffX(h.ScreenOffX);
  SetScreenOffY(h.ScreenOffY);
  SetCanvasOffX(h.CanvasOffX);
  SetCanvasOffY(h.CanvasOffY);
  SetScaleX(h.ScaleX);
  SetScaleY(h.ScaleY);
  SetSRVWidth(h.SRVWidth);
  SetSRVHeight(h.SRVHeight);
  SetRotation(h.Rotation);
}

void TSRVWinControl::PointerEntered() { Perform(SRVM_MOUSEENTER, 0, 0); }
void TSRVWinControl::PointerLeft() { Perform(SRVM_MOUSELEAVE, 0, 0); }

void TSRVWinControl::SetBorderColor(int Index, TColor Value) {
  if (FBorderColor[Index] == Value) return;
  FBorderColor[Index] = Value;
  Invalidate();
}

void TSRVWinControl::SetBorderWidth(int Index, int Value) {
  if (FBorderWidth[Index] == Value) return;
  FBorderWidth[Index] = Value >= 4 ? 3 : Value < 0 ? 0 : Value;
  Invalidate();
}

// Looks one level down only. The getters below turn null into their "none" answers; a real caret
// must come from a child class that overrides them, since this class has none.
TSRVWinControl* TSRVWinControl::FocusedHostedChild() const {
  if (Focused()) return nullptr;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* c = dynamic_cast<TSRVWinControl*>(GetControl(i)); c && c->Focused()) return c;
  return nullptr;
}

TPoint TSRVWinControl::GetCaretPos() const {
  TSRVWinControl* c = FocusedHostedChild();
  return c ? c->GetCaretPos() : TPoint(-1, -1);
}
int TSRVWinControl::GetCaretHeight() const {
  TSRVWinControl* c = FocusedHostedChild();
  return c ? c->GetCaretHeight() : -1;
}
bool TSRVWinControl::GetSelected() const {
  TSRVWinControl* c = FocusedHostedChild();
  return c ? c->GetSelected() : false;
}

void TSRVWinControl::Invalidate() {
  if (FParentSRV)
    NotifySRVControlChanged(this);
  else
    TCustomControl::Invalidate();
}

void TSRVWinControl::MouseEnterSteps() {
  FMouseIn = true;
  Invalidate();
  if (OnMouseEnter) OnMouseEnter(this);
}

void TSRVWinControl::MouseLeaveSteps() {
  FMouseIn = false;
  Invalidate();
  if (OnMouseLeave) OnMouseLeave(this);
}

void TSRVWinControl::WndProc(TMessage& Message) {
  if (BusyCall) return;  // a message that arrives while the children are visited is lost
  // Windowed or not, a child takes its messages through its own message road (here a sent
  // message and a dispatched one are the same call).
  auto deliver = [](TControl* child, Cardinal Msg, WPARAM w, LPARAM l, bool /*force*/) {
    if (child) child->Perform(Msg, w, l);
  };
  // ctrlMove may be the container itself, meaning the pointer is over none of its children; then
  // nobody is told.
  auto tellLeft = [&](TControl* c, WPARAM w, LPARAM l) {
    if (!c || c == this || !c->GetEnabled()) return;
    deliver(c, dynamic_cast<TSRVWinControl*>(c) ? SRVM_MOUSELEAVE : CM_MOUSELEAVE, w, l, true);
  };
  bool takenByChild = false;
  const Cardinal m = Message.Msg;
  // The mouse range covers moves and the left and right buttons. Middle button and wheel messages
  // go straight to the base class.
  if (m == SRVM_SCALE || m == SRVM_CANVASOFFS || (m >= WM_MOUSEMOVE && m <= WM_RBUTTONDBLCLK) || m == SRVM_MOUSELEAVE ||
      m == CM_MOUSELEAVE) {
    BusyCall = true;
    try {
      if (m == SRVM_SCALE) {
        for (int i = 0; i < ControlCount(); ++i) deliver(GetControl(i), m, Message.WParam, Message.LParam, false);
      } else if (m == SRVM_CANVASOFFS) {
        for (int i = 0; i < ControlCount(); ++i) {
          TControl* c = GetControl(i);
          // With an offset of 100, a child at left 20 gets 120, the same sum SetCanvasOffX passes
          // to hosted children later.
          deliver(c, m, Message.WParam + static_cast<WPARAM>(c->GetLeft()), Message.LParam + c->GetTop(), false);
        }
      } else if (m == SRVM_MOUSELEAVE || m == CM_MOUSELEAVE) {
        if (ctrlMove && ctrlMove != this) {
          // Children that are not hosted controls are told of leaving by CM_MOUSELEAVE, so the
          // private message is held back from them.
          if (m == CM_MOUSELEAVE || dynamic_cast<TSRVWinControl*>(ctrlMove))
            deliver(ctrlMove, m, Message.WParam, Message.LParam, true);
        }
        ctrlMove = nullptr;
      } else {
        // The halves are signed, since a captured mouse can be left of or above the control:
        // 0xFFF6 is -10, not 65526.
        const int x = static_cast<std::int16_t>(Message.LParam & 0xFFFF);
        const int y = static_cast<std::int16_t>((Message.LParam >> 16) & 0xFFFF);
        TControl* hit = nullptr;
        for (int i = 0; i < ControlCount() && !hit; ++i) {
          TControl* c = GetControl(i);
          if (!c->GetVisible()) continue;
          const int cx = x - c->GetLeft(), cy = y - c->GetTop();
          // The first visible child in index order that contains the point wins, even when others
          // overlap it.
          if (SRVPtInRect(c->GetClientRect(), cx, cy)) {
            hit = c;
            const LPARAM l =
                static_cast<LPARAM>((static_cast<std::uint16_t>(cy) << 16) | static_cast<std::uint16_t>(cx));
            // The old child hears of the leaving before the new one hears of the entering, and the
            // new one is entered before it gets the mouse message itself.
            if (hit != ctrlMove) {
              tellLeft(ctrlMove, Message.WParam, Message.LParam);
              if (hit->GetEnabled())
                deliver(hit, dynamic_cast<TSRVWinControl*>(hit) ? SRVM_MOUSEENTER : CM_MOUSEENTER, Message.WParam, l,
                        true);
            }
            if (hit->GetEnabled()) deliver(hit, m, Message.WParam, l, true);
            ctrlMove = hit;
            // Set for a disabled child too: it gets nothing, yet the container does not act on a
            // click that fell on it.
            takenByChild = true;
          }
        }
        if (!hit) {
          tellLeft(ctrlMove, Message.WParam, Message.LParam);
          ctrlMove = this;
        }
      }
    } catch (...) {
      // Without this reset the control would drop every later message.
      BusyCall = false;
      throw;
    }
    BusyCall = false;
  }
  // Scale, offset and leave messages come here after the children had them, because the control
  // needs them as well.
  if (!takenByChild) TCustomControl::WndProc(Message);
}

void TSRVWinControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // Posted by a nested child. A hosted container passes the request on with itself as the
    // changed control.
    case SRVM_REDRAW:
      if (FParentSRV)
        NotifySRVControlChanged(this);
      else
        Refresh();
      return;
    case SRVM_SCALE:
      SetParentSRV(/*Value=*/true);
      // The message carries ten-thousandths: 15000 becomes 1.5.
      SetScaleX(static_cast<float>(static_cast<double>(Message.WParam) * 0.0001));
      SetScaleY(static_cast<float>(static_cast<double>(Message.LParam) * 0.0001));
      return;
    case SRVM_CANVASOFFS:
      SetParentSRV(/*Value=*/true);
      SetCanvasOffX(static_cast<int>(Message.WParam));
      SetCanvasOffY(static_cast<int>(Message.LParam));
      return;
    case SRVM_MOUSELEAVE:
      TCustomControl::Dispatch(Message);
      MouseLeaveSteps();
      return;
    case SRVM_MOUSEENTER:
      TCustomControl::Dispatch(Message);
      MouseEnterSteps();
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      // A hosted control hears of the pointer from the editor instead.
      if (FParentSRV) return;
      TCustomControl::Dispatch(Message);
      if (Message.Msg == CM_MOUSEENTER)
        MouseEnterSteps();
      else
        MouseLeaveSteps();
      return;
    case WM_SETFOCUS:
      TCustomControl::Dispatch(Message);
      if (FParentSRV) SetSRVCurrentControl(this);
      return;
    case WM_ERASEBKGND:
      if (HDC dc = MessageDC(Message)) SetBkMode(dc, TRANSPARENT);
      Message.Result = 1;
      return;
    case WM_CONTEXTMENU: {
      if (Message.Result != 0) return;
      TPoint p(0, 0);
      GetCursorPos(&p);
      bool handled = false;
      DoContextPopup(p, handled);
      if (!handled && GetPopupMenu() && GetPopupMenu()->GetAutoPopup()) {
        GetPopupMenu()->SetPopupComponent(this);
        GetPopupMenu()->Popup(p.X, p.Y);
      }
      // Set even when no menu opened, so the message counts as handled.
      Message.Result = 1;
      return;
    }
    default: TCustomControl::Dispatch(Message);
  }
}

TSRVRenderControl::TSRVRenderControl(TComponent* AOwner) : TSRVWinControl(AOwner) {
  SetColor(0);
  SetBounds(GetLeft(), GetTop(), 320, 200);
  FDisplayRect = TRect(0, 0, 320, 200);
}

// SourceRect is stored before PrepareDisplay so that an override finds both new rectangles. The
// base PrepareDisplay copies PrepareDisplayRect into the display rectangle, so the next paint at
// the same place skips it.
void TSRVRenderControl::PrepareRender(bool Shown, const TRect& Visible, const TRect& Source) {
  if (!Shown) {
    SetRenderVisible(false);
    return;
  }
  PrepareDisplayRect = Visible;
  SetSourceRect(Source);
  if (GetDisplayRect() != PrepareDisplayRect) PrepareDisplay();
  if (!GetRenderVisible()) SetRenderVisible(true);
}

// ---- free routines --------------------------------------------------------------------------------

TSViroZereEdit* SRVHostEditor(TControl* Control) {
  // Only the direct parent is asked: for a control nested in a container the answer is null, which
  // is why SetSRVCurrentControl climbs first.
  auto* rv = Control ? dynamic_cast<TCustomViroZere*>(Control->GetParent()) : nullptr;
  if (!rv || !rv->GetRVData()) return nullptr;
  std::shared_ptr<IRVScaleViroZereInterface> ifc = rv->GetRVData()->GetScaleViroZereInterface();
  return ifc ? dynamic_cast<TSViroZereEdit*>(ifc->GetSViroZereEdit()) : nullptr;
}

// Posted rather than sent, so the repaint waits until the running handler is done. A document
// without a page-layout editor gets no message.
void NotifySRVControlChanged(TControl* Control) {
  if (!Control || !Control->GetParent()) return;
  try {
    if (dynamic_cast<TCustomViroZere*>(Control->GetParent())) {
      if (TSViroZereEdit* e = SRVHostEditor(Control))
        PostMessage(e->GetHandle(), SRVM_REDRAW, 0, reinterpret_cast<LPARAM>(Control));
      return;
    }
    PostMessage(Control->GetParent()->GetHandle(), SRVM_REDRAW, 0, reinterpret_cast<LPARAM>(Control));
  } catch (const EInvalidOperation&) {
    // no window system: nobody to tell
  }
}

bool IsSRVControl(const TControl* Control) { return dynamic_cast<const TSRVWinControl*>(Control) != nullptr; }

bool CanPrintSRVControlDirectly(const TControl* Control) { return IsSRVControl(Control); }

// Climbs to the control placed directly in the document: for an edit inside a panel on a page, the
// panel becomes current.
void SetSRVCurrentControl(TControl* Control) {
  TControl* c = Control;
  while (c && c->GetParent() && !dynamic_cast<TCustomViroZere*>(c->GetParent())) c = c->GetParent();
  if (!c || !c->GetParent()) return;
  if (TSViroZereEdit* e = SRVHostEditor(c)) e->SetCurrentControl(c);
}
