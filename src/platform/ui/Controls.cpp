/*
 * Routes window messages to controls, keeps each windowed control in step with its native widget,
 * and paints both kinds of control. A notice or input message enters through Perform, passes
 * WindowProc or WndProc, and reaches Dispatch, which calls an event method, invalidates or falls
 * back to DefaultHandler. A TWinControl makes its widget on demand, after its parent's, and drops
 * its children's widgets before its own. A control without a window has only bounds and is drawn
 * by its parent on the parent's context. Painting therefore runs from PaintSelf through the erase
 * and paint messages to PaintHandler, which draws the window's content and then those children.
 */
#include "platform/ui/Controls.h"
#include "platform/ui/Panning.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <functional>

#include "platform/ui/Focus.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/NativeWindow.h"
#include "platform/ui/QtCursors.h"
#include "platform/ui/UserDraw.h"

namespace {

// Lends the context to a control's canvas for one painting; the canvas lets go of it however the
// painting ends.
template <typename F>
void PaintOnCanvas(TCanvas& Canvas, HDC DC, F Paint) {
  // The lock is taken before the context is lent, and the release clears the handle before
  // unlocking, so no other holder of the lock finds a borrowed context in the canvas.
  Canvas.Lock();
  TFinally release([&Canvas] {
    Canvas.SetHandle(nullptr);
    Canvas.Unlock();
  });
  Canvas.SetHandle(DC);
  Paint();
}

}  // namespace

// The rectangle starts at 0,0, so its right and bottom equal the widget's width and height. On
// failure the caller's rectangle is left as it was.
BOOL GetClientRect(HWND wnd, RECT* rect) {
  QWidget* w = NativeWidgetOf(wnd);
  if (!w || !rect) return FALSE;
  *rect = RECT(0, 0, w->width(), w->height());
  return TRUE;
}

BOOL PrintWindow(HWND wnd, HDC dc, UINT) {
  QWidget* w = NativeWidgetOf(wnd);
  if (!w || !dc) return FALSE;
  // A window without area has nothing to copy, which counts as success. Further down, its null
  // image would be reported as a failure.
  if (w->width() <= 0 || w->height() <= 0) return TRUE;
  const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) return FALSE;
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = image.width();
  // A negative height marks the rows as running from the top down, as QImage stores them. A
  // positive one would turn the picture upside down.
  bi.bmiHeader.biHeight = -image.height();
  bi.bmiHeader.biBitCount = 32;
  // 32-bit rows are whole words on both sides, so the image's rows are the bitmap's rows.
  return SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(image.width()), static_cast<DWORD>(image.height()), 0, 0, 0,
                           static_cast<UINT>(image.height()), image.constBits(), &bi, DIB_RGB_COLORS) != 0;
}

// The window origin is the logical point shown at the device's origin, so it moves against the
// drawing: from origin 0, a DX of 10 gives -10, and logical 0 then lands on device 10. The move is
// relative, so nested calls add up.
void MoveWindowOrg(HDC DC, int DX, int DY) {
  POINT org;
  if (!GetWindowOrgEx(DC, &org)) return;
  SetWindowOrgEx(DC, org.X - DX, org.Y - DY, nullptr);
}

// ---- TControl -----------------------------------------------------------------------------------

const TClassInfo& TControl::StaticClassInfo() {
  // Built at the first call, which also fetches the ancestor's info, so the result does not depend
  // on the order in which static objects are initialised.
  static const TClassInfo info = TClassInfoBuilder<TControl>(u"TControl", &TComponent::StaticClassInfo())
                                     .Integer(u"Left", &TControl::GetLeft, &TControl::SetLeft)
                                     .Integer(u"Top", &TControl::GetTop, &TControl::SetTop)
                                     .Integer(u"Width", &TControl::GetWidth, &TControl::SetWidth)
                                     .Integer(u"Height", &TControl::GetHeight, &TControl::SetHeight)
                                     .Boolean(u"Visible", &TControl::GetVisible, &TControl::SetVisible, true)
                                     .Build();
  return info;
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
  // The change goes through Perform, so a WindowProc hook sees it as well as Dispatch. The handler
  // holds a bare pointer to the control, which is why the destructor takes it off the font.
  FFont->OnChange = [this](TObject*) { Perform(CM_FONTCHANGED, 0, 0); };
}

namespace {
// The control that holds the mouse (GUI thread only).
TControl*& CaptureControl() {
  static TControl* control = nullptr;
  return control;
}
}  // namespace

TControl* GetCaptureControl() { return CaptureControl(); }

bool TControl::GetMouseCapture() const { return CaptureControl() == this; }

// Giving up the capture has an effect only for the control that holds it, so a release by one
// control cannot take the mouse from another.
void TControl::SetMouseCapture(bool Value) {
  if (Value)
    CaptureControl() = this;
  else if (CaptureControl() == this)
    CaptureControl() = nullptr;
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
  if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

// The capture goes first so that the shared pointer does not outlive the control, and the font's
// handler is cleared so that no change calls Perform on an object being destroyed. The parent's
// list is touched only if FParent is still set.
TControl::~TControl() {
  SetMouseCapture(false);
  FFont->OnChange = nullptr;
  if (FParent) FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  // Walks up from the new parent; meeting this control there would close a ring, and every loop
  // that climbs the parents would run for ever. The check precedes the removal, so when it throws
  // the control keeps its old parent.
  for (TControl* p = AParent; p; p = p->FParent)
    if (p == this) throw EInvalidOperation(u"A control cannot have itself as its parent");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* value) {
  // Anything that is no TWinControl, null included, leaves the present parent in place. Taking a
  // control off its parent needs SetParent(nullptr).
  if (auto* p = dynamic_cast<TWinControl*>(value)) SetParent(p);
}

// Resize is not called from here: OnResize follows from WM_SIZE in Dispatch.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  Invalidate();
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  Invalidate();
}

void TControl::SetVisible(bool v) {
  if (v == FVisible) return;
  FVisible = v;
  // The flag is stored before the notice goes out, because the handling of CM_VISIBLECHANGED reads
  // it back through GetVisible to show or hide the window.
  Perform(CM_VISIBLECHANGED, v ? 1 : 0, 0);
}

void TControl::SetColor(TColor v) {
  if (v == FColor) return;
  FColor = v;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetText(const UnicodeString& v) {
  if (v == FText) return;
  FText = v;
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetCursor(int v) {
  if (v == FCursor) return;
  FCursor = v;
  // Asks HandleAllocated first, since GetHandle would make the window merely to set a cursor. A
  // window made later takes the stored cursor in CreateWnd.
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    NativeClientOf(w->GetHandle())->setCursor(ScreenCursorToQt(v));
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  // The up and down methods are tried only when the event left the turn unhandled. A delta of zero
  // counts as up.
  if (!handled) handled = WheelDelta < 0 ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
  return handled;
}

void TControl::HandleMouseMessage(TMessage& Message) {
  TShiftState shift;
  if (Message.WParam & MK_SHIFT) shift.Include(ssShift);
  if (Message.WParam & MK_CONTROL) shift.Include(ssCtrl);
  // The WParam of a mouse message carries Shift and Ctrl but no bit for Alt, so that key is asked
  // of the keyboard.
  if (GetAsyncKeyState(VK_MENU) < 0) shift.Include(ssAlt);
  if (Message.WParam & MK_LBUTTON) shift.Include(ssLeft);
  if (Message.WParam & MK_RBUTTON) shift.Include(ssRight);
  if (Message.WParam & MK_MBUTTON) shift.Include(ssMiddle);
  // The halves are read as signed, since a captured mouse can be left of or above the control: a
  // low word of 0xFFFB is -5, not 65531.
  const int x = LoWordSigned(static_cast<std::uintptr_t>(Message.LParam));
  const int y = HiWordSigned(static_cast<std::uintptr_t>(Message.LParam));
  // Only the left button captures. The capture is set before MouseDown runs and dropped before
  // MouseUp runs, so a MouseUp override that asks GetMouseCapture already gets false.
  if (FControlStyle.Contains(csCaptureMouse)) {
    if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) SetMouseCapture(true);
    if (Message.Msg == WM_LBUTTONUP) SetMouseCapture(false);
  }
  switch (Message.Msg) {
    case WM_MOUSEMOVE: MouseMove(shift, x, y); break;
    case WM_LBUTTONDOWN: MouseDown(mbLeft, shift, x, y); break;
    case WM_RBUTTONDOWN: MouseDown(mbRight, shift, x, y); break;
    case WM_MBUTTONDOWN:
      // A pannable window starts wheel-button panning at the press instead.
      if (auto* wc = dynamic_cast<TWinControl*>(this);
          wc && FControlStyle.Contains(csPannable) && wc->HandleAllocated()) {
        TPoint p(x, y);
        ClientToScreen(wc->GetHandle(), &p);
        // If panning does not start, control falls through to the ordinary middle-button press
        // below.
        if (StartControlPanning(wc, p)) break;
      }
      MouseDown(mbMiddle, shift, x, y);
      break;
    case WM_LBUTTONDBLCLK:
      // DblClick comes before the second press, which still arrives as a MouseDown but with
      // ssDouble in its shift state.
      DblClick();
      MouseDown(mbLeft, shift.Include(ssDouble), x, y);
      break;
    case WM_RBUTTONDBLCLK: MouseDown(mbRight, shift.Include(ssDouble), x, y); break;
    case WM_MBUTTONDBLCLK: MouseDown(mbMiddle, shift.Include(ssDouble), x, y); break;
    case WM_LBUTTONUP: MouseUp(mbLeft, shift, x, y); break;
    case WM_RBUTTONUP: MouseUp(mbRight, shift, x, y); break;
    case WM_MBUTTONUP: MouseUp(mbMiddle, shift, x, y); break;
    case WM_MOUSEWHEEL: {
      // Deltas add up; every whole notch is one call, and what is left waits for the next turn.
      FWheelAccumulator += HiWordSigned(Message.WParam);
      const TPoint at(x, y);
      bool handled = false;
      // With a WHEEL_DELTA of 120, a sum of 300 makes two calls and leaves 60. A later -60 brings
      // that back to 0 without a call.
      while (FWheelAccumulator >= WHEEL_DELTA || FWheelAccumulator <= -WHEEL_DELTA) {
        const int notch = FWheelAccumulator > 0 ? WHEEL_DELTA : -WHEEL_DELTA;
        // Taken off before the call, so a wheel message arriving while the handler runs does not
        // count this notch again.
        FWheelAccumulator -= notch;
        // One handled notch is enough to report the whole message as handled.
        if (DoMouseWheel(shift, notch, at)) handled = true;
      }
      Message.Result = handled ? 1 : 0;
      break;
    }
    default: break;
  }
}

// Runs the message at once and returns the result its handler left. A WindowProc, when set, takes
// the place of WndProc, so it must pass on what it does not handle itself.
LRESULT TControl::Perform(Cardinal Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  if (WindowProc)
    WindowProc(m);
  else
    WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) { Dispatch(Message); }

void TControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL: HandleMouseMessage(Message); break;
    case WM_GESTURE: {
      bool handled = false;
      if (const auto* info = reinterpret_cast<const TGestureEventInfo*>(Message.LParam)) DoGesture(*info, handled);
      Message.Result = handled ? 1 : 0;
      break;
    }
    case WM_SIZE: Resize(); break;
    // TWinControl acts on the enabled and visible notices first and then passes them here for the
    // repaint.
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
    case CM_VISIBLECHANGED: Invalidate(); break;
    default: DefaultHandler(Message);
  }
}

void TControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    // The window text is the control's Text (its caption).
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<WideChar*>(Message.LParam);
      const auto max = static_cast<size_t>(Message.WParam);
      if (!buf || max == 0) {
        Message.Result = 0;
        return;
      }
      // The buffer size counts the closing zero: "Hello" into a buffer of 4 gives "Hel" plus the
      // zero, and the result is 3. WM_GETTEXTLENGTH leaves the zero out, so a caller adds one to
      // size its buffer.
      const size_t n = std::min(FText.size(), max - 1);
      std::copy_n(FText.data(), n, buf);
      buf[n] = 0;
      Message.Result = static_cast<LRESULT>(n);
      return;
    }
    case WM_GETTEXTLENGTH: Message.Result = static_cast<LRESULT>(FText.size()); return;
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const WideChar*>(Message.LParam);
      // Going through SetText sends CM_TEXTCHANGED when the text differs. A null pointer clears
      // the text, and the result is 1 even if nothing changed.
      SetText(text ? UnicodeString(text) : UnicodeString());
      Message.Result = 1;
      return;
    }
    default: Message.Result = 0;
  }
}

// A control without a window has no widget to mark, so the nearest parent with one repaints its
// whole client area.
void TControl::Invalidate() {
  if (FParent) FParent->Invalidate();
}

void TControl::Update() {
  if (FParent) FParent->Update();
}

// ---- TWinControl --------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TWinControl, TControl)

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  for (auto* list : {&FControls, &FWinControls}) {
    while (!list->empty()) {
      TControl* c = list->back();
      list->pop_back();
      // The child is off the list and has no parent before it is deleted, so its destructor does
      // not call back into RemoveControl while this loop works on the list.
      c->FParent = nullptr;
      delete c;
    }
  }
  DestroyHandle();
  // Done here rather than left to the TControl destructor: RemoveControl casts the control to
  // TWinControl, which still succeeds while this destructor runs but no longer in the base's.
  SetParent(nullptr);
}

TControl* TWinControl::GetControl(int Index) const {
  const int n = static_cast<int>(FControls.size());
  if (Index < 0 || Index >= ControlCount()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  // Controls without a window are numbered first, then the windowed ones. With two of the former,
  // index 3 is FWinControls[1].
  return Index < n ? FControls[static_cast<std::size_t>(Index)] : FWinControls[static_cast<std::size_t>(Index - n)];
}

void TWinControl::InsertControl(TControl* AControl) {
  if (!AControl || AControl->FParent == this) return;
  if (AControl->FParent) AControl->FParent->RemoveControl(AControl);
  (dynamic_cast<TWinControl*>(AControl) ? FWinControls : FControls).push_back(AControl);
  // Set before the two calls below: UpdateNativeVisibility does nothing for a control without a
  // parent, and a windowless control's Invalidate goes to its parent.
  AControl->FParent = this;
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) w->UpdateNativeVisibility();
  AControl->Invalidate();
}

void TWinControl::RemoveControl(TControl* AControl) {
  if (!AControl || AControl->FParent != this) return;
  // The child's window lives inside ours; it goes with the move.
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) w->DestroyHandle();
  // Must come before FParent is cleared, because a windowless child reaches the area it leaves
  // only through its parent.
  AControl->Invalidate();
  for (auto* list : {&FControls, &FWinControls})
    list->erase(std::remove(list->begin(), list->end(), AControl), list->end());
  AControl->FParent = nullptr;
}

void TWinControl::HandleNeeded() {
  if (!FHandle) CreateHandle();
}

void TWinControl::ShowingHandlesNeeded() {
  // A copy: making a window may add controls (a scroll bar, a hosted child) to the list.
  const std::vector<TControl*> children = FWinControls;
  for (TControl* c : children) {
    // The cast holds because InsertControl puts only TWinControls into this list.
    auto* w = static_cast<TWinControl*>(c);
    // A hidden child is skipped with everything inside it, so those windows wait until they are
    // asked for.
    if (!w->GetVisible()) continue;
    w->HandleNeeded();
    w->ShowingHandlesNeeded();
  }
}

// Makes the window, and its parents' windows, when there is none yet, and so can throw. Code that
// only wants to know whether one exists asks HandleAllocated.
HWND TWinControl::GetHandle() {
  HandleNeeded();
  return FHandle.get();
}

void TWinControl::CreateHandle() {
  if (!FHandle) CreateWnd();
}

void TWinControl::CreateParams(TCreateParams&) {}

void TWinControl::CreateWnd() {
  QWidget* parentWidget = nullptr;
  int d = 0;
  if (TWinControl* p = GetParent()) {
    // The parent's window has to exist first, as its client widget becomes the Qt parent of this
    // one. Through HandleNeeded this climbs to the topmost control.
    p->HandleNeeded();
    parentWidget = p->FHandle->Widget->Client();
    // Children count from inside the parent's painted border: with a border of 2, a child whose
    // Left is 10 is placed at 12.
    d = p->ChildOffset();
  }
  if (!GuiSessionRunning()) throw EInvalidOperation(u"Cannot create a window without the application object");
  // Memory running out while the new window lays out (its size and its showing reach the control
  // at once inside a window on the screen) fails the making of it.
  TMessageFailureKeeper failures;
  TCreateParams params;
  // Set before CreateParams, so that an override can see the style and change it.
  if (FTabStop) params.Style |= WS_TABSTOP;
  CreateParams(params);
  auto tag = std::make_unique<TWindowHandleTag>();
  tag->Widget = std::make_unique<TNativeWindow>(this, parentWidget, params);
  TNativeWindow* w = tag->Widget.get();
  w->setGeometry(GetLeft() + d, GetTop() + d, std::max(0, GetWidth()), std::max(0, GetHeight()));
  w->Client()->setFocusPolicy(FTabStop ? Qt::StrongFocus : Qt::ClickFocus);
  w->Client()->setCursor(ScreenCursorToQt(GetCursor()));
  TInteractiveGestures gestures;
  TInteractiveGestureOptions options;
  DoGetGestureOptions(gestures, options);
  if (gestures.Contains(igPan)) w->Client()->grabGesture(Qt::PanGesture);
  if (gestures.Contains(igZoom)) w->Client()->grabGesture(Qt::PinchGesture);
  w->setEnabled(GetEnabled());
  // Until here the tag owns the widget, so an exception above frees it and the control still
  // counts as having no window. UpdateNativeVisibility below needs FHandle to be set.
  FHandle = std::move(tag);
  w->Relayout();
  UpdateNativeVisibility();
  failures.Raise();
}

void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  // The windows inside go with this one; those that existed are made again after it.
  std::vector<TWinControl*> had;
  // Each window is noted before those inside it, so the remaking goes from the outside in. The
  // list has to be gathered before DestroyHandle, which empties the handles it looks for.
  std::function<void(TWinControl*)> collect = [&](TWinControl* w) {
    for (TControl* c : w->FWinControls) {
      auto* child = static_cast<TWinControl*>(c);
      if (!child->FHandle) continue;
      had.push_back(child);
      collect(child);
    }
  };
  collect(this);
  DestroyHandle();
  HandleNeeded();
  // Does nothing for a window that came back while an outer one was being made.
  for (TWinControl* w : had) w->HandleNeeded();
}

DWORD TWinControl::GetWindowStyle() const { return FHandle ? FHandle->Widget->Params().Style : 0; }
DWORD TWinControl::GetWindowExStyle() const { return FHandle ? FHandle->Widget->Params().ExStyle : 0; }

bool TWinControl::WindowHasFrame() const { return FHandle && FHandle->Widget->HasFrame(); }

// A native frame lies outside the client widget and needs no shift; a border painted by PaintSelf
// lies inside it and does.
int TWinControl::ChildOffset() const { return WindowHasFrame() ? 0 : GetBorderSize(); }

void TWinControl::WindowResized(int AWidth, int AHeight) {
  if (AWidth == GetWidth() && AHeight == GetHeight()) return;
  // Calls the base version by name: it records the size the window already has, while
  // TWinControl's own would set the widget's geometry again.
  TControl::SetBounds(GetLeft(), GetTop(), AWidth, AHeight);
}

void TWinControl::SetTabStop(bool v) {
  if (v == FTabStop) return;
  FTabStop = v;
  if (FHandle) FHandle->Widget->Client()->setFocusPolicy(v ? Qt::StrongFocus : Qt::ClickFocus);
}

void TWinControl::SetFocus() {
  HandleNeeded();
  FHandle->Widget->Client()->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const { return FHandle && FHandle->Widget->Client()->hasFocus(); }

bool FocusedInWindow(TWinControl* Control) {
  if (!Control || !Control->HandleAllocated()) return false;
  QWidget* client = NativeClientOf(Control->GetHandle());
  // In a window that is not active no widget has the focus, but the window remembers which one
  // gets it back; that widget counts here too.
  return client && (client->hasFocus() || client->window()->focusWidget() == client);
}

TWinControl* FindFocusedControl() {
  if (!GuiSessionRunning()) return nullptr;
  // The focus may lie on a widget nested inside a control's window, so the search climbs to the
  // nearest TNativeWindow.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (auto* n = dynamic_cast<TNativeWindow*>(w)) return n->Control();
  return nullptr;
}

bool TWinControl::CanFocus() const {
  // One hidden or disabled ancestor is enough to rule out the focus, whatever the control's own
  // flags say.
  for (const TControl* c = this; c; c = c->GetParent())
    if (!c->GetVisible() || !c->GetEnabled()) return false;
  return true;
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}
void TWinControl::KeyPress(WideChar& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState shift;
  if (GetKeyState(VK_SHIFT) < 0) shift.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) shift.Include(ssCtrl);
  // Alt counts as held if either the message's own bit or the keyboard's state says so. A negative
  // GetKeyState means the key is down.
  if ((KeyData & AltMask) || GetKeyState(VK_MENU) < 0) shift.Include(ssAlt);
  return shift;
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  FControlState.Include(csDestroyingHandle);
  TFinally done([this] { FControlState.Exclude(csDestroyingHandle); });
  // The inner windows go first: each is owned by its control's handle, yet Qt deletes a widget's
  // children with it, so the other order would delete them twice. The controls themselves stay and
  // can make new windows.
  for (TControl* c : FWinControls) static_cast<TWinControl*>(c)->DestroyHandle();
  DestroyWnd();
}

void TWinControl::DestroyWnd() { FHandle.reset(); }

void TWinControl::UpdateNativeVisibility() {
  // A window without a parent is a top-level one; showing those is the business of forms.
  if (!FHandle || !GetParent()) return;
  if (!GetVisible()) {
    FHandle->Widget->setVisible(false);
    return;
  }
  // Shown inside a window on the screen, it lays out at once: memory running out meanwhile fails
  // the showing (hiding asks for nothing the caller could stop on).
  TMessageFailureKeeper failures;
  FHandle->Widget->setVisible(true);
  failures.Raise();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The bounds are recorded first, so a WindowResized with this size finds nothing to change. The
  // lines below run even for unchanged bounds, which applies a parent's changed border offset.
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (FHandle) {
    const int b = GetParent() ? GetParent()->ChildOffset() : 0;
    FHandle->Widget->setGeometry(GetLeft() + b, GetTop() + b, std::max(0, GetWidth()), std::max(0, GetHeight()));
    // A hidden window learns its new size only when shown; the client area must know it now.
    FHandle->Widget->Relayout();
  }
}

void TWinControl::SetCtl3D(bool v) {
  if (v == FCtl3D) return;
  FCtl3D = v;
  Perform(CM_CTL3DCHANGED, 0, 0);
}

void TWinControl::SetBorderStyle(TBorderStyle v) {
  if (v == FBorderStyle) return;
  FBorderStyle = v;
  Perform(CM_BORDERCHANGED, 0, 0);
}

int TWinControl::GetBorderSize() const {
  if (FBorderStyle != bsSingle) return 0;
  // These widths have to agree with the edges PaintSelf draws: two pixels for the sunken edge, one
  // for the flat line.
  return FCtl3D ? 2 : 1;
}

TRect TWinControl::GetClientRect() const {
  if (WindowHasFrame()) {
    const QWidget* c = FHandle->Widget->Client();
    return TRect(0, 0, c->width(), c->height());
  }
  const int b = GetBorderSize();
  // A width of 100 with a border of 2 leaves 96. A width of 3 would give -1 and is held at 0.
  return TRect(0, 0, std::max(0, GetWidth() - 2 * b), std::max(0, GetHeight() - 2 * b));
}

void TWinControl::Invalidate() {
  // Only asks for a later repaint, of the client area alone; Update has it done at once. Without a
  // window there is nothing on the screen to repaint.
  if (FHandle) FHandle->Widget->Client()->update();
}

void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle.get());
}

void TWinControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
      if (HDC dc = MessageDC(Message)) PaintHandler(dc);
      break;
    case WM_ERASEBKGND:
      if (HDC dc = MessageDC(Message)) EraseBackground(dc);
      // Reports the background as dealt with even when the message brought no context.
      Message.Result = 1;
      break;
    case CM_VISIBLECHANGED:
      UpdateNativeVisibility();
      TControl::Dispatch(Message);
      break;
    case WM_SETREDRAW:
      // The window and its children stop painting until redrawing is switched on again.
      if (FHandle) FHandle->Widget->setUpdatesEnabled(Message.WParam != 0);
      break;
    case CM_ENABLEDCHANGED:
      if (FHandle) FHandle->Widget->setEnabled(GetEnabled());
      TControl::Dispatch(Message);
      break;
    case WM_SETFOCUS:
      if (OnEnter) OnEnter(this);
      TControl::Dispatch(Message);
      break;
    case WM_KILLFOCUS:
      if (OnExit) OnExit(this);
      TControl::Dispatch(Message);
      break;
    case WM_KEYDOWN:
    case WM_KEYUP: {
      WORD key = static_cast<WORD>(Message.WParam);
      // Enter and Escape that the control does not want belong to the form it stands on, which
      // clicks its default or cancel button.
      if (Message.Msg == WM_KEYDOWN && (key == VK_RETURN || key == VK_ESCAPE) &&
          !(Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS)) {
        // The climb ends at the topmost control, which may be this one. A nonzero answer to
        // CM_DIALOGKEY means the key was used there, and KeyDown is then not called.
        TWinControl* top = this;
        while (top->GetParent()) top = top->GetParent();
        if (top->Perform(CM_DIALOGKEY, key, Message.LParam)) break;
      }
      const TShiftState shift = KeyDataToShiftState(Message.LParam);
      if (Message.Msg == WM_KEYDOWN)
        KeyDown(key, shift);
      else
        KeyUp(key, shift);
      break;
    }
    case WM_CHAR: {
      WideChar c = static_cast<WideChar>(Message.WParam);
      KeyPress(c);
      break;
    }
    case CM_CTL3DCHANGED:
    case CM_BORDERCHANGED: Invalidate(); break;
    case WM_IME_COMPOSITION:
      // Left to the default handling, a result arrives as characters: one WM_IME_CHAR each.
      if ((static_cast<DWORD>(Message.LParam) & GCS_RESULTSTR) && FHandle) {
        HIMC context = ImmGetContext(GetHandle());
        // With no buffer the call returns the length in bytes, two to each UTF-16 unit: 6 bytes
        // make a string of 3. Zero or a negative error code gives an empty string and no
        // characters.
        const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
        UnicodeString result(bytes > 0 ? static_cast<std::size_t>(bytes) / 2 : 0, u'\0');
        if (!result.empty())
          ImmGetCompositionStringW(context, GCS_RESULTSTR, result.data(), static_cast<DWORD>(result.size() * 2));
        // Released before the characters go out, so no handler runs while the context is held.
        ImmReleaseContext(GetHandle(), context);
        // Each unit becomes WM_IME_CHAR, then WM_CHAR, then KeyPress. A character outside the
        // basic plane arrives as two calls.
        for (const char16_t c : result) Perform(WM_IME_CHAR, c, 1);
      }
      break;
    case WM_IME_CHAR: Perform(WM_CHAR, Message.WParam, Message.LParam); break;
    default: TControl::Dispatch(Message);
  }
}

void TControl::SetParentBackground(bool v) {
  if (v == GetParentBackground()) return;
  if (v)
    FControlStyle.Include(csParentBackground);
  else
    FControlStyle.Exclude(csParentBackground);
  Invalidate();
}

void PaintParentBackground(TControl* Control, HDC DC) {
  TWinControl* parent = Control ? Control->GetParent() : nullptr;
  if (!parent || !DC) return;
  const int saved = SaveDC(DC);
  POINT origin{};
  GetWindowOrgEx(DC, &origin);
  // Adds where MoveWindowOrg subtracts, since the parent draws in its own coordinates: for a
  // control at Left 30, the parent's column 30 must fall on the control's left edge. RestoreDC
  // undoes the shift.
  SetWindowOrgEx(DC, origin.X + Control->GetLeft(), origin.Y + Control->GetTop(), nullptr);
  parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
  RestoreDC(DC, saved);
}

void TWinControl::EraseBackground(HDC DC) {
  // clNone leaves whatever already lies in the context.
  if (GetColor() == clNone) return;
  const TRect r = GetClientRect();
  HBRUSH brush = CreateSolidBrush(ColorToRGB(GetColor()));
  FillRect(DC, &r, brush);
  DeleteObject(brush);
}

void TWinControl::PaintWindow(HDC) {}

void TWinControl::PaintHandler(HDC DC) {
  // The window's own content comes first, so the controls without a window lie on top of it.
  PaintWindow(DC);
  PaintControls(DC);
}

void TWinControl::PaintControls(HDC DC) {
  const bool copy = FControlState.Contains(csPaintCopy);
  for (TControl* c : FControls) {
    // False means the context could not be saved, and the remaining controls share that context,
    // so the loop ends.
    if (c->GetVisible() && !PaintControlAt(c, DC, c->GetLeft(), c->GetTop(), copy)) return;
  }
}

void TWinControl::PaintSelf(HDC DC) {
  if (const int b = WindowHasFrame() ? 0 : GetBorderSize()) {
    RECT r(0, 0, GetWidth(), GetHeight());
    DrawEdge(DC, &r, FCtl3D ? EDGE_SUNKEN : BDR_OUTER, BF_RECT | BF_ADJUST | (FCtl3D ? 0 : BF_MONO));
    // BF_ADJUST has shrunk the rectangle to the inside of the edge: 100 by 50 with a sunken edge
    // becomes 2,2 to 98,48, so the origin moves by 2 and the clip is 96 by 46. Both stay changed
    // on return; the callers save and restore the context.
    MoveWindowOrg(DC, r.Left, r.Top);
    IntersectClipRect(DC, 0, 0, r.Width(), r.Height());
  }
  Perform(WM_ERASEBKGND, DCToWParam(DC), 0);
  Perform(WM_PAINT, DCToWParam(DC), 0);
}

void TWinControl::PaintNative(HDC DC) {
  const int saved = SaveDC(DC);
  if (!saved) return;
  TFinally restore([&] { RestoreDC(DC, saved); });
  PaintSelf(DC);
}

void TWinControl::PaintTo(HDC DC, int X, int Y) {
  const int saved = SaveDC(DC);
  if (!saved) return;  // not a context
  // Marks the control as painting a copy, and PaintControls hands the mark on to the windowless
  // children. The release takes it off again even if the painting throws.
  FControlState.Include(csPaintCopy);
  TFinally restore([&] {
    FControlState.Exclude(csPaintCopy);
    RestoreDC(DC, saved);
  });
  MoveWindowOrg(DC, X, Y);
  IntersectClipRect(DC, 0, 0, GetWidth(), GetHeight());
  // Leaves the origin inside the painted border, from where the children's Left and Top count. The
  // loop below adds the windowed children, which PaintHandler does not draw.
  PaintSelf(DC);
  for (TControl* c : FWinControls)
    if (c->GetVisible()) static_cast<TWinControl*>(c)->PaintTo(DC, c->GetLeft(), c->GetTop());
}

void TWinControl::PaintTo(TCanvas* Canvas, int X, int Y) {
  if (!Canvas) return;
  Canvas->Lock();
  TFinally unlock([Canvas] { Canvas->Unlock(); });
  PaintTo(Canvas->GetHandle(), X, Y);
}

// ---- TGraphicControl ----------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TGraphicControl, TControl)

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Dispatch(TMessage& Message) {
  // Only a paint message that brings a context reaches Paint; everything else takes the base's
  // path.
  HDC dc = Message.Msg == WM_PAINT ? MessageDC(Message) : nullptr;
  if (!dc) {
    TControl::Dispatch(Message);
    return;
  }
  PaintOnCanvas(*FCanvas, dc, [this] { Paint(); });
}

// ---- TCustomControl -----------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TCustomControl, TWinControl)

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TCustomControl::~TCustomControl() = default;

void TCustomControl::PaintWindow(HDC DC) {
  PaintOnCanvas(*FCanvas, DC, [this] { Paint(); });
}

void PaintControlFace(TCanvas& Canvas, TRect Rect, bool Opaque, TColor Color, TFont& Font, const UnicodeString& Caption,
                      TAlignment Alignment, UINT Format) {
  if (Opaque) {
    Canvas.Brush().SetColor(Color);
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.FillRect(Rect);
  }
  Canvas.Brush().SetStyle(bsClear);
  Canvas.SetFont(Font);
  // Indexed by the value of TAlignment, so the entries must keep that enumeration's order: left,
  // right, centre.
  static const UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  DrawTextW(Canvas.GetHandle(), Caption.c_str(), -1, &Rect, Format | kAlign[Alignment]);
}

bool PaintControlAt(TControl* Control, HDC DC, int X, int Y, bool Copy) {
  const int saved = SaveDC(DC);
  if (!saved) return false;
  // Remembered so that a mark set by an outer copy survives this call; only a control that came
  // without it has it removed.
  const bool hadCopy = Control->GetControlState().Contains(csPaintCopy);
  if (Copy) Control->SetControlState(Control->GetControlState().Include(csPaintCopy));
  TFinally restore([&] {
    if (!hadCopy) Control->SetControlState(Control->GetControlState().Exclude(csPaintCopy));
    RestoreDC(DC, saved);
  });
  // The control then draws with its own top left corner at 0,0, and the clip, set after the move
  // in those coordinates, keeps it within its bounds.
  MoveWindowOrg(DC, X, Y);
  IntersectClipRect(DC, 0, 0, Control->GetWidth(), Control->GetHeight());
  Control->Perform(WM_PAINT, DCToWParam(DC), 0);
  return true;
}
