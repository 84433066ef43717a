#include "platform/ui/NativeWindow.h"

#include "platform/ui/CaretBlink.h"
#include "platform/ui/Forms.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGestureEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPanGesture>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <utility>

#include "platform/base/NLS.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/QtCursors.h"
#include "platform/ui/WidgetsInternal.h"

WPARAM MouseKeyFlags(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
  WPARAM f = 0;
  if (b.testFlag(Qt::LeftButton)) f |= MK_LBUTTON;
  if (b.testFlag(Qt::RightButton)) f |= MK_RBUTTON;
  if (b.testFlag(Qt::MiddleButton)) f |= MK_MBUTTON;
  if (m.testFlag(Qt::ShiftModifier)) f |= MK_SHIFT;
  if (m.testFlag(Qt::ControlModifier)) f |= MK_CONTROL;
  return f;
}

namespace {

// At the top of an event handler a failure must not reach the event loop (the toolkit ends the
// program there); it is told on the error stream, so that a fault in a handler still shows in a
// test's or a fuzzer's output instead of passing unseen. Called inside a catch block.
void TellHandlerFailure(const char* Where) {
  try {
    throw;
  } catch (const std::exception& e) {  // told, and the handler goes on
    qWarning("%s failed: %s", Where, e.what());
  } catch (...) {  // told as well, though nothing more can be said of it
    qWarning("%s failed: an error of no known kind", Where);
  }
}

LPARAM PointParam(QPointF p) { return MakeLParam(static_cast<int>(p.x()), static_cast<int>(p.y())); }

// The window that holds the mouse capture (SetCapture): it gets the mouse messages that reach
// any other window of the program, in its own client coordinates, until the last button is
// released or the capture is released.
struct TMouseCapture {
  HWND Handle = nullptr;
  QPointer<TNativeWindow> Window;
};
TMouseCapture& Capture() {
  static TMouseCapture c;
  return c;
}

// The capture window when a message of From belongs to it instead; nil otherwise.
TNativeWindow* CaptureTarget(TNativeWindow* From) {
  TMouseCapture& c = Capture();
  if (!c.Window) c.Handle = nullptr;
  return c.Window && c.Window != From ? c.Window.data() : nullptr;
}

// The virtual-key code of a toolkit key; 0 for keys without one. Keypad digits (the toolkit marks
// keypad keys) are the keypad's own codes, as with Num Lock on.
int VirtualKeyOf(int key, bool keypad) {
  if (keypad) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
    switch (key) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Period:
      case Qt::Key_Comma: return VK_DECIMAL;
      case Qt::Key_Slash: return VK_DIVIDE;
      default: break;
    }
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return VK_LWIN;
    case Qt::Key_Super_R: return VK_RWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Back: return VK_BROWSER_BACK;
    case Qt::Key_Forward: return VK_BROWSER_FORWARD;
    case Qt::Key_Refresh: return VK_BROWSER_REFRESH;
    case Qt::Key_Stop: return VK_BROWSER_STOP;
    case Qt::Key_Search: return VK_BROWSER_SEARCH;
    case Qt::Key_Favorites: return VK_BROWSER_FAVORITES;
    case Qt::Key_HomePage: return VK_BROWSER_HOME;
    case Qt::Key_VolumeMute: return VK_VOLUME_MUTE;
    case Qt::Key_VolumeDown: return VK_VOLUME_DOWN;
    case Qt::Key_VolumeUp: return VK_VOLUME_UP;
    case Qt::Key_MediaNext: return VK_MEDIA_NEXT_TRACK;
    case Qt::Key_MediaPrevious: return VK_MEDIA_PREV_TRACK;
    case Qt::Key_MediaStop: return VK_MEDIA_STOP;
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
    case Qt::Key_MediaPause: return VK_MEDIA_PLAY_PAUSE;
    case Qt::Key_LaunchMail: return VK_LAUNCH_MAIL;
    case Qt::Key_LaunchMedia: return VK_LAUNCH_MEDIA_SELECT;
    case Qt::Key_Launch0: return VK_LAUNCH_APP1;
    case Qt::Key_Launch1: return VK_LAUNCH_APP2;
    default: return 0;
  }
}

// The keyboard state the key messages of e see: the modifiers of the event, with the event's own
// modifier key down on a press and up on a release (the window system reports the state from
// before the event), and the key itself.
void SetKeyboardStateOf(const QKeyEvent* e, int vk, bool press) {
  BYTE state[256];
  GetKeyboardState(state);
  const Qt::KeyboardModifiers m = e->modifiers();
  auto set = [&](int key, bool down) { state[key] = static_cast<BYTE>((state[key] & 0x01) | (down ? 0x80 : 0)); };
  auto modifier = [&](int key, Qt::KeyboardModifier flag) {
    const bool down = vk == key ? press : m.testFlag(flag);
    set(key, down);
  };
  modifier(VK_SHIFT, Qt::ShiftModifier);
  modifier(VK_CONTROL, Qt::ControlModifier);
  modifier(VK_MENU, Qt::AltModifier);
  if (vk && vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU) {
    // A toggle key flips its low bit on each press, as the window system counts it.
    if (press && !e->isAutoRepeat() && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL)) state[vk] ^= 0x01;
    set(vk, press);
  }
  SetKeyboardState(state);
}

// The character the window system makes of a keypad code typed with Alt: a code with a leading 0
// is a character of the ANSI code page, any other one of the OEM code page; both by the code's
// last byte. 0 when there is none.
char16_t CharOfAltCode(const QString& digits) {
  unsigned code = 0;
  for (const QChar d : digits) code = (code * 10 + static_cast<unsigned>(d.unicode() - '0')) & 0xFF;
  if (code == 0) return 0;
  const char byte = static_cast<char>(code);
  UnicodeString text;
  if (!CodePageToUnicode(digits.startsWith(u'0') ? CP_ACP : CP_OEMCP, 0, std::string_view(&byte, 1), text) ||
      text.size() != 1)
    return 0;
  return text[0];
}

}  // namespace

// ---- client area ----------------------------------------------------------------------------------

TClientArea::TClientArea(TNativeWindow* owner) : QWidget(owner), FOwner(owner) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_InputMethodEnabled);
  setMouseTracking(true);
}

bool TClientArea::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    // Tab moves the focus unless the control wants it (WM_GETDLGCODE).
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
        (FOwner->Send(WM_GETDLGCODE, 0, 0) & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) {
      keyPressEvent(k);
      return true;
    }
  }
  if (e->type() == QEvent::Gesture) {
    auto* g = static_cast<QGestureEvent*>(e);
    if (auto* pan = static_cast<QPanGesture*>(g->gesture(Qt::PanGesture))) {
      TGestureEventInfo info;
      info.GestureID = igiPan;
      if (pan->state() == Qt::GestureStarted) {
        info.Flags.Include(gfBegin);
        FPanStart = mapFromGlobal(pan->hotSpot());
      }
      if (pan->state() == Qt::GestureFinished || pan->state() == Qt::GestureCanceled) info.Flags.Include(gfEnd);
      const QPointF at = FPanStart + pan->offset();
      info.Location = TPoint(static_cast<int>(at.x()), static_cast<int>(at.y()));
      if (FOwner->Send(WM_GESTURE, 0, reinterpret_cast<LPARAM>(&info))) g->accept(pan);
      return true;
    }
    if (auto* pinch = static_cast<QPinchGesture*>(g->gesture(Qt::PinchGesture))) {
      // The fingers' distance is not reported, only its ratio to the start: a nominal distance
      // at the start, scaled, gives the same ratios.
      constexpr double StartDistance = 100;
      TGestureEventInfo info;
      info.GestureID = igiZoom;
      if (pinch->state() == Qt::GestureStarted) info.Flags.Include(gfBegin);
      if (pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled) info.Flags.Include(gfEnd);
      const QPointF at = mapFromGlobal(pinch->centerPoint());
      info.Location = TPoint(static_cast<int>(at.x()), static_cast<int>(at.y()));
      info.Distance = static_cast<int>(std::lround(StartDistance * pinch->totalScaleFactor()));
      if (FOwner->Send(WM_GESTURE, 0, reinterpret_cast<LPARAM>(&info))) g->accept(pinch);
      return true;
    }
  }
  if (e->type() == QEvent::ToolTip && FOwner->Control()) {
    auto* h = static_cast<QHelpEvent*>(e);
    TWinControl* c = FOwner->Control();
    THintInfo info = HintInfoOf(c, h->pos());
    QPointer<TClientArea> self(this);
    const bool refused = FOwner->Send(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
    if (self) ShowHintText(this, c, info, refused, h->globalPos());
    return true;
  }
  return QWidget::event(e);
}

THintInfo HintInfoOf(TWinControl* Control, QPoint Local) {
  THintInfo info;
  info.HintControl = Control;
  info.CursorPos = TPoint(Local.x(), Local.y());
  info.HintStr = Control->GetHint();
  return info;
}

void ShowHintText(QWidget* Client, TWinControl* Control, const THintInfo& Info, bool Refused, QPoint Global) {
  if (Refused || !Control->GetShowHint() || Info.HintStr.empty())
    QToolTip::hideText();
  else
    QToolTip::showText(Global, widgets_detail::ToQTip(Info.HintStr), Client);
}

void ActivateHint(TWinControl* Control, TPoint ScreenPos) {
  if (!Control || !Control->HandleAllocated()) return;
  QWidget* client = NativeClientOf(Control->GetHandle());
  if (!client) return;
  const QPoint global(ScreenPos.X, ScreenPos.Y);
  THintInfo info = HintInfoOf(Control, client->mapFromGlobal(global));
  QPointer<QWidget> alive(client);
  const bool refused = Control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
  if (alive) ShowHintText(client, Control, info, refused, global);
}

void TClientArea::enterEvent(QEnterEvent* e) {
  NotePointerOver(this, e->globalPosition());
  FOwner->Send(CM_MOUSEENTER, 0, 0);
}

void TClientArea::leaveEvent(QEvent*) {
  NotePointerLeft(this);
  FOwner->Send(CM_MOUSELEAVE, 0, 0);
}

void TClientArea::contextMenuEvent(QContextMenuEvent* e) {
  // From the keyboard both coordinates are -1, as the window system reports it.
  LPARAM l = MakeLParam(-1, -1);
  if (e->reason() != QContextMenuEvent::Keyboard) {
    const QPoint g = e->globalPos();
    l = MakeLParam(g.x(), g.y());
  }
  FOwner->Send(WM_CONTEXTMENU, 0, l);
}

void TClientArea::paintEvent(QPaintEvent* e) {
  // The control paints the part asked for into an off-screen bitmap of the device layer, with
  // the origin moved so that it draws in its own client coordinates. On a screen with finer
  // pixels than the program's units the bitmap has the screen's pixels, so that text and
  // pictures are drawn at the screen's resolution, not enlarged afterwards.
  const QRect r = e->rect().intersected(rect());
  if (r.isEmpty() || !FOwner->Control()) return;
  QPainter painter(this);
  // A control that paints its whole area (csOpaque) needs no black under its paint.
  const bool covers = FOwner->Control()->GetControlStyle().Contains(csOpaque);
  widgets_detail::PaintThroughDC(
      painter, r, devicePixelRatioF(), r.topLeft(),
      [&](HDC dc) {
        IntersectClipRect(dc, r.x(), r.y(), r.right() + 1, r.bottom() + 1);
        try {
          FOwner->Control()->PaintNative(dc);
        } catch (...) {
          // An event handler must not let a failure into the event loop; what was drawn stays.
          TellHandlerFailure("painting a window");
        }
      },
      covers);
}

void TClientArea::MouseButton(QMouseEvent* e, Cardinal down, bool dbl) {
  NotePointerOver(this, e->globalPosition());
  NotePersonInput();
  Cardinal msg = 0;
  switch (e->button()) {
    case Qt::LeftButton: msg = WM_LBUTTONDOWN; break;
    case Qt::RightButton: msg = WM_RBUTTONDOWN; break;
    case Qt::MiddleButton: msg = WM_MBUTTONDOWN; break;
    default: return;
  }
  // Down, up and double-click messages keep the documented distances from the button's first.
  if (down == 1) msg += 1;
  else if (dbl) msg += 2;
  if (TNativeWindow* target = CaptureTarget(FOwner)) {
    // The release of the last button ends the capture after it is delivered.
    const bool last = down == 1 && e->buttons() == Qt::NoButton;
    target->Send(msg, MouseKeyFlags(e->buttons(), e->modifiers()),
                 PointParam(target->Client()->mapFromGlobal(e->globalPosition())));
    if (last) ReleaseCapture();
    return;
  }
  FOwner->Send(msg, MouseKeyFlags(e->buttons(), e->modifiers()), PointParam(e->position()));
  if (down == 1 && e->buttons() == Qt::NoButton && Capture().Window == FOwner) ReleaseCapture();
}

void TClientArea::mousePressEvent(QMouseEvent* e) { MouseButton(e, 0, /*dbl=*/false); }
void TClientArea::mouseDoubleClickEvent(QMouseEvent* e) { MouseButton(e, 0, /*dbl=*/true); }
void TClientArea::mouseReleaseEvent(QMouseEvent* e) { MouseButton(e, 1, /*dbl=*/false); }

void TClientArea::mouseMoveEvent(QMouseEvent* e) {
  // While a button is held the moves come here wherever the pointer is.
  NotePointerOver(this, e->globalPosition());
  if (e->buttons() != Qt::NoButton) NotePersonInput();
  if (TNativeWindow* target = CaptureTarget(FOwner)) {
    target->Send(WM_MOUSEMOVE, MouseKeyFlags(e->buttons(), e->modifiers()),
                 PointParam(target->Client()->mapFromGlobal(e->globalPosition())));
    return;
  }
  FOwner->Send(WM_MOUSEMOVE, MouseKeyFlags(e->buttons(), e->modifiers()), PointParam(e->position()));
}

void TClientArea::wheelEvent(QWheelEvent* e) {
  NotePersonInput();
  const QPoint d = e->angleDelta();
  const bool horz = d.x() != 0 && d.y() == 0;
  const int delta = horz ? d.x() : d.y();
  const QPointF g = e->globalPosition();
  const LRESULT handled =
      FOwner->Send(horz ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
                   MakeWParam(static_cast<int>(MouseKeyFlags(e->buttons(), e->modifiers())), delta), PointParam(g));
  if (!handled) e->ignore();
}

void TClientArea::keyPressEvent(QKeyEvent* e) {
  NotePersonInput();
  const bool keypad = e->modifiers().testFlag(Qt::KeypadModifier);
  const int vk = VirtualKeyOf(e->key(), keypad);
  const bool alt = e->modifiers().testFlag(Qt::AltModifier) && vk != VK_MENU;
  SetKeyboardStateOf(e, vk, /*press=*/true);
  const LPARAM data = alt ? AltMask : 0;
  // Keypad digits with Alt spell a character by its code: no character of their own.
  const bool altDigit = alt && vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9 && !e->modifiers().testFlag(Qt::ControlModifier);
  if (altDigit)
    FAltDigits += QChar(u'0' + (vk - VK_NUMPAD0));
  else if (vk != VK_MENU)
    FAltDigits.clear();
  QPointer<TClientArea> alive(this);
  if (vk) FOwner->Send(WM_KEYDOWN, static_cast<WPARAM>(vk), data);
  if (altDigit || !alive) return;
  // Shift+F10 asks for the context menu from the keyboard, as the menu key does.
  if (e->key() == Qt::Key_F10 && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), mapToGlobal(QPoint()), e->modifiers());
    contextMenuEvent(&menu);
    return;
  }
  const bool ctrl = e->modifiers().testFlag(Qt::ControlModifier);
  const QString text = e->text();
  for (qsizetype i = 0; i < text.size() && alive; ++i) {
    char32_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
      ++i;
    }
    // The control characters that keys give are Enter, Backspace, Escape and Tab (not with Ctrl:
    // Ctrl+Tab gives no character).
    const bool wanted = c >= 0x20 || c == '\r' || c == '\b' || c == 0x1B || (c == '\t' && !ctrl);
    if (wanted) SendCharacter(c, alt);
  }
}

void TClientArea::SendCharacter(char32_t Code, bool Alt) {
  QPointer<TClientArea> alive(this);
  SendTypedCharacter(Code, Alt,
                     [&](Cardinal Msg, WPARAM W, LPARAM L) -> LRESULT { return alive ? FOwner->Send(Msg, W, L) : 0; });
}

void TClientArea::keyReleaseEvent(QKeyEvent* e) {
  NotePersonInput();
  const int vk = VirtualKeyOf(e->key(), e->modifiers().testFlag(Qt::KeypadModifier));
  SetKeyboardStateOf(e, vk, /*press=*/false);
  QPointer<TClientArea> alive(this);
  if (vk) FOwner->Send(WM_KEYUP, static_cast<WPARAM>(vk), 0);
  // Releasing Alt ends a code typed on the keypad: its character comes now.
  if (vk == VK_MENU && alive && !FAltDigits.isEmpty()) {
    const char16_t c = CharOfAltCode(FAltDigits);
    FAltDigits.clear();
    if (c) FOwner->Send(WM_CHAR, c, 0);
  }
}

void TClientArea::focusInEvent(QFocusEvent*) { FOwner->Send(WM_SETFOCUS, 0, 0); }
void TClientArea::focusOutEvent(QFocusEvent*) {
  // Alt may be let go elsewhere: a code typed on the keypad ends with the focus.
  FAltDigits.clear();
  FOwner->Send(WM_KILLFOCUS, 0, 0);
}

// ---- scroll bars ----------------------------------------------------------------------------------

TWindowScrollBar::TWindowScrollBar(TNativeWindow* owner, int bar)
    : QScrollBar(bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, owner), FOwner(owner), FBar(bar) {
  setFocusPolicy(Qt::NoFocus);
  setTracking(false);
  setSingleStep(1);
  connect(this, &QAbstractSlider::actionTriggered, this, [this](int a) { Action(a); });
  connect(this, &QAbstractSlider::sliderReleased, this, [this] { Released(); });
}

void TWindowScrollBar::wheelEvent(QWheelEvent* e) { QApplication::sendEvent(FOwner->Client(), e); }

void TWindowScrollBar::Action(int action) {
  NotePersonInput();
  int code;
  switch (action) {
    case SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case SliderSingleStepSub: code = SB_LINEUP; break;
    case SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case SliderPageStepSub: code = SB_PAGEUP; break;
    case SliderToMinimum: code = SB_TOP; break;
    case SliderToMaximum: code = SB_BOTTOM; break;
    case SliderMove:
      if (isSliderDown()) {
        code = SB_THUMBTRACK;
        break;
      }
      // The thumb was let go away from the position: Released told the control already.
      setSliderPosition(FOwner->BarState(FBar).Pos);
      return;
    default: return;
  }
  QPointer<TWindowScrollBar> self(this);
  const int track = sliderPosition();
  FOwner->Send(FBar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MakeWParam(code, code == SB_THUMBTRACK ? track : 0), 0);
  if (!self) return;
  // The bar moves only where the control puts it; a dragged thumb stays under the pointer.
  if (code != SB_THUMBTRACK) setSliderPosition(FOwner->BarState(FBar).Pos);
}

void TWindowScrollBar::Released() {
  QPointer<TWindowScrollBar> self(this);
  const Cardinal msg = FBar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  FOwner->Send(msg, MakeWParam(SB_THUMBPOSITION, sliderPosition()), 0);
  if (self) FOwner->Send(msg, MakeWParam(SB_ENDSCROLL, 0), 0);
}

// ---- the window -----------------------------------------------------------------------------------

TNativeWindow::TNativeWindow(TWinControl* control, QWidget* parent, const TCreateParams& params)
    : QFrame(parent), FControl(control), FParams(params) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (params.ExStyle & WS_EX_CLIENTEDGE) setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  else if (params.Style & WS_BORDER) setFrameStyle(QFrame::Box | QFrame::Plain);
  else setFrameStyle(QFrame::NoFrame);
  FClient = new TClientArea(this);
  setFocusProxy(FClient);
  FBarWidgets[SB_HORZ] = new TWindowScrollBar(this, SB_HORZ);
  FBarWidgets[SB_VERT] = new TWindowScrollBar(this, SB_VERT);
  FBars[SB_HORZ].Shown = (params.Style & WS_HSCROLL) != 0;
  FBars[SB_VERT].Shown = (params.Style & WS_VSCROLL) != 0;
  FCorner = new QWidget(this);
  FCorner->setAutoFillBackground(true);
  QPalette pal = FCorner->palette();
  const COLORREF face = static_cast<COLORREF>(ColorToRGB(clBtnFace));
  pal.setColor(QPalette::Window, QColor(face & 0xFF, (face >> 8) & 0xFF, (face >> 16) & 0xFF));
  FCorner->setPalette(pal);
  ApplyBar(SB_HORZ);
  ApplyBar(SB_VERT);
}

TNativeWindow::~TNativeWindow() {
  for (const auto& [id, qtId] : FTimers) killTimer(qtId);
  DropTarget.reset();
  // Focus and other events while the widgets go no longer reach the control.
  FControl = nullptr;
  // The client area goes while this object is still a window: a focused one loses the focus on
  // its way out and tells Send, which must not be called on what is left of a destroyed window.
  delete FClient;
  FClient = nullptr;
}

bool TNativeWindow::HasFrame() const {
  return (FParams.ExStyle & WS_EX_CLIENTEDGE) || (FParams.Style & (WS_BORDER | WS_VSCROLL | WS_HSCROLL));
}

namespace {

// The keeper of the program's call under way on this thread (TMessageFailureKeeper); null in the
// event loop and while a handler runs.
thread_local TMessageFailureKeeper* KeptFailures = nullptr;

}  // namespace

TMessageFailureKeeper::TMessageFailureKeeper() : FOuter(KeptFailures) { KeptFailures = this; }

TMessageFailureKeeper::~TMessageFailureKeeper() { KeptFailures = FOuter; }

void TMessageFailureKeeper::Raise() {
  if (std::exception_ptr kept = std::exchange(FKept, nullptr)) std::rethrow_exception(kept);
}

template <class F>
LRESULT TMessageFailureKeeper::Handle(const char* Where, F&& Handler) {
  TMessageFailureKeeper* const keeper = std::exchange(KeptFailures, nullptr);
  const TFinally restore([keeper] { KeptFailures = keeper; });
  try {
    return Handler();
  } catch (const std::bad_alloc&) {
    // The failure of the call that brought the message about, when one waits for it.
    if (keeper) {
      if (!keeper->FKept) keeper->FKept = std::current_exception();
      return 0;
    }
    TellHandlerFailure(Where);
    // And the person hears of it, in their language, once the event loop runs again.
    TellEventMemoryRanOut();
  } catch (...) {
    // Handlers must not let a failure into the event loop.
    TellHandlerFailure(Where);
  }
  return 0;
}

LRESULT TNativeWindow::Send(Cardinal msg, WPARAM w, LPARAM l) {
  // A handler may destroy the window (and the control); nothing of this object is touched after.
  if (!FControl) return 0;
  return TMessageFailureKeeper::Handle("a window's message", [&] { return FControl->Perform(msg, w, l); });
}

void TNativeWindow::ApplyBar(int bar) {
  TBarState& s = FBars[bar];
  TWindowScrollBar* b = FBarWidgets[bar];
  const QSignalBlocker block(b);
  const int page = static_cast<int>(s.Page);
  b->setRange(s.Min, std::max(s.Min, s.Max - std::max(page - 1, 0)));
  b->setPageStep(std::max(1, page));
  b->setValue(s.Pos);
  b->setEnabled(!s.Disabled);
  Relayout();
}

void TNativeWindow::Relayout() {
  const QRect cr = contentsRect();
  const int ext = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const bool v = FBars[SB_VERT].Shown, h = FBars[SB_HORZ].Shown;
  const bool left = (FParams.ExStyle & WS_EX_LEFTSCROLLBAR) != 0;
  const int cw = std::max(0, cr.width() - (v ? ext : 0));
  const int ch = std::max(0, cr.height() - (h ? ext : 0));
  const int cx = cr.x() + (left && v ? ext : 0);
  const int vx = left ? cr.x() : cr.x() + cw;
  FClient->setGeometry(cx, cr.y(), cw, ch);
  FBarWidgets[SB_VERT]->setGeometry(vx, cr.y(), ext, ch);
  FBarWidgets[SB_VERT]->setVisible(v);
  FBarWidgets[SB_HORZ]->setGeometry(cx, cr.y() + ch, cw, ext);
  FBarWidgets[SB_HORZ]->setVisible(h);
  FCorner->setGeometry(vx, cr.y() + ch, ext, ext);
  FCorner->setVisible(v && h);
  const QSize size(cw, ch);
  if (size != FClientSize) {
    const bool first = FClientSize.width() < 0;
    FClientSize = size;
    if (!first) Send(WM_SIZE, 0, MakeLParam(cw, ch));
  }
}

void TNativeWindow::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  // The control of a top-level window takes the size the window system gave it as it takes a
  // message: a failure goes to the call that brought the resize about, or is told.
  if (!parentWidget() && FControl)
    TMessageFailureKeeper::Handle("a window's resizing", [&] {
      FControl->WindowResized(width(), height());
      return LRESULT{0};
    });
  Relayout();
}

std::uintptr_t TNativeWindow::SetTimer(std::uintptr_t id, UINT elapse, bool quiet) {
  KillTimer(id);
  const int qtId = startTimer(static_cast<int>(std::min<UINT>(elapse, 0x7FFFFFFF)));
  if (!qtId) return 0;
  FTimers[id] = qtId;
  if (quiet) FQuietTimers.insert(qtId);
  return id;
}

bool TNativeWindow::KillTimer(std::uintptr_t id) {
  const auto it = FTimers.find(id);
  if (it == FTimers.end()) return false;
  killTimer(it->second);
  FQuietTimers.erase(it->second);
  FTimers.erase(it);
  return true;
}

void TNativeWindow::timerEvent(QTimerEvent* e) {
  for (const auto& [id, qtId] : FTimers)
    if (qtId == e->timerId()) {
      Send(WM_TIMER, id, 0);
      return;
    }
}

// ---- posted messages ------------------------------------------------------------------------------

namespace {

std::atomic<int> PostedDataCount{0};
// Every posted message gets the next number, so that a removal can tell the messages that were
// waiting from those posted after it.
std::atomic<std::uint64_t> PostedSequence{0};

const QEvent::Type PostedMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// A message waiting in the toolkit's queue for a window. It owns its data, so the data goes with
// the event however the event ends: handled, or dropped with the window it was posted to.
class TPostedMessageEvent : public QEvent {
 public:
  TPostedMessageEvent(Cardinal msg, WPARAM w, LPARAM l, std::unique_ptr<TObject> data, bool quiet = false)
      : QEvent(PostedMessageEvent),
        Msg(msg),
        WParam(w),
        LParam(l),
        Data(std::move(data)),
        Seq(++PostedSequence),
        Quiet(quiet) {
    if (Data) ++PostedDataCount;
  }
  ~TPostedMessageEvent() override {
    if (Data) --PostedDataCount;
  }
  Cardinal Msg;
  WPARAM WParam;
  LPARAM LParam;
  std::unique_ptr<TObject> Data;
  std::uint64_t Seq;
  bool Quiet;
};

QElapsedTimer& MessageClock() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock;
}

}  // namespace

bool TNativeWindow::event(QEvent* e) {
  if (e->type() == PostedMessageEvent) {
    auto* m = static_cast<TPostedMessageEvent*>(e);
    if (IsDropped(m->Msg, m->Seq)) return true;
    const LPARAM l = m->Data ? reinterpret_cast<LPARAM>(m->Data.get()) : m->LParam;
    Send(m->Msg, m->WParam, l);
    return true;
  }
  // A popup window that goes (the window system closes it on a click outside) tells its form.
  if (e->type() == QEvent::Hide && !parentWidget() && (windowFlags() & Qt::Popup) == Qt::Popup) {
    const bool r = QFrame::event(e);
    Send(CM_POPUPCLOSED, 0, 0);
    return r;
  }
  return QFrame::event(e);
}

BOOL PostMessage(HWND Wnd, Cardinal Msg, WPARAM WParam, LPARAM LParam) {
  QWidget* w = NativeWidgetOf(Wnd);
  if (!w) return FALSE;
  QCoreApplication::postEvent(w, new TPostedMessageEvent(Msg, WParam, LParam, nullptr));
  return TRUE;
}

BOOL PostQuietMessage(HWND Wnd, Cardinal Msg, WPARAM WParam, LPARAM LParam) {
  QWidget* w = NativeWidgetOf(Wnd);
  if (!w) return FALSE;
  QCoreApplication::postEvent(w, new TPostedMessageEvent(Msg, WParam, LParam, nullptr, /*quiet=*/true));
  return TRUE;
}

bool IsQuietPostedMessage(QEvent* E) {
  return E && E->type() == PostedMessageEvent && static_cast<TPostedMessageEvent*>(E)->Quiet;
}

BOOL PostMessageWithData(HWND Wnd, Cardinal Msg, WPARAM WParam, std::unique_ptr<TObject> Data) {
  QWidget* w = NativeWidgetOf(Wnd);
  if (!w) return FALSE;
  QCoreApplication::postEvent(w, new TPostedMessageEvent(Msg, WParam, 0, std::move(Data)));
  return TRUE;
}

int PostedMessageDataCount() { return PostedDataCount.load(); }

void TNativeWindow::DropPosted(Cardinal first, Cardinal last) {
  const std::uint64_t before = PostedSequence.load() + 1;
  for (TDroppedRange& r : FDropped)
    if (r.First == first && r.Last == last) {
      r.Before = before;
      return;
    }
  FDropped.push_back({first, last, before});
}

bool TNativeWindow::IsDropped(Cardinal msg, std::uint64_t seq) const {
  for (const TDroppedRange& r : FDropped)
    if (msg >= r.First && msg <= r.Last && seq < r.Before) return true;
  return false;
}

BOOL RemovePostedMessages(HWND Wnd, Cardinal MsgFirst, Cardinal MsgLast) {
  QWidget* w = NativeWidgetOf(Wnd);
  if (!w) return FALSE;
  static_cast<TNativeWindow*>(w)->DropPosted(MsgFirst, MsgLast);
  return TRUE;
}

DWORD GetMessageTime() { return static_cast<DWORD>(MessageClock().elapsed() + 1); }

BOOL ScreenToClient(HWND Wnd, TPoint* Point) {
  QWidget* c = NativeClientOf(Wnd);
  if (!c || !Point) return FALSE;
  const QPoint p = c->mapFromGlobal(QPoint(Point->X, Point->Y));
  Point->X = p.x();
  Point->Y = p.y();
  return TRUE;
}

QWidget* NativeWidgetOf(HWND handle) { return handle ? handle->Widget.get() : nullptr; }
QWidget* NativeClientOf(HWND handle) { return handle ? handle->Widget->Client() : nullptr; }

// ---- window functions -----------------------------------------------------------------------------

namespace {
TNativeWindow* WindowOf(HWND wnd) { return wnd ? wnd->Widget.get() : nullptr; }
}  // namespace

int SetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO* Info, BOOL) {
  TNativeWindow* w = WindowOf(Wnd);
  if (!w || !Info || (Bar != SB_HORZ && Bar != SB_VERT)) return 0;
  TNativeWindow::TBarState& s = w->BarState(Bar);
  if (Info->fMask & SIF_RANGE) {
    s.Min = Info->nMin;
    s.Max = std::max(Info->nMin, Info->nMax);
  }
  if (Info->fMask & SIF_PAGE) s.Page = Info->nPage;
  const long long range = static_cast<long long>(s.Max) - s.Min + 1;
  if (static_cast<long long>(s.Page) > range) s.Page = static_cast<UINT>(range);
  if (Info->fMask & SIF_POS) s.Pos = Info->nPos;
  const int page = static_cast<int>(s.Page);
  s.Pos = std::clamp(s.Pos, s.Min, std::max(s.Min, s.Max - std::max(page - 1, 0)));
  if (Info->fMask & (SIF_RANGE | SIF_PAGE)) {
    const bool scrollable = s.Max > s.Min && static_cast<long long>(s.Page) < range;
    if (scrollable) {
      s.Shown = true;
      s.Disabled = false;
    } else if (Info->fMask & SIF_DISABLENOSCROLL) {
      s.Shown = true;
      s.Disabled = true;
    } else {
      s.Shown = false;
    }
  }
  w->ApplyBar(Bar);
  return s.Pos;
}

BOOL GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO* Info) {
  TNativeWindow* w = WindowOf(Wnd);
  if (!w || !Info || (Bar != SB_HORZ && Bar != SB_VERT)) return FALSE;
  const TNativeWindow::TBarState& s = w->BarState(Bar);
  if (Info->fMask & SIF_RANGE) {
    Info->nMin = s.Min;
    Info->nMax = s.Max;
  }
  if (Info->fMask & SIF_PAGE) Info->nPage = s.Page;
  if (Info->fMask & SIF_POS) Info->nPos = s.Pos;
  if (Info->fMask & SIF_TRACKPOS) Info->nTrackPos = w->Bar(Bar)->isSliderDown() ? w->Bar(Bar)->sliderPosition() : s.Pos;
  return TRUE;
}

BOOL ShowScrollBar(HWND Wnd, int Bar, BOOL Show) {
  TNativeWindow* w = WindowOf(Wnd);
  if (!w) return FALSE;
  for (int b : {SB_HORZ, SB_VERT})
    if (Bar == b || Bar == SB_BOTH) w->BarState(b).Shown = Show != 0;
  w->Relayout();
  return TRUE;
}

BOOL IsScrollBarShown(HWND Wnd, int Bar, BOOL* Disabled) {
  TNativeWindow* w = WindowOf(Wnd);
  if (!w || (Bar != SB_HORZ && Bar != SB_VERT)) return FALSE;
  if (Disabled) *Disabled = w->BarState(Bar).Disabled;
  return w->BarState(Bar).Shown;
}

int ScrollWindowEx(HWND Wnd, int DX, int DY, const RECT* Scroll, const RECT* Clip, HRGN, RECT* UpdateRect, UINT) {
  TNativeWindow* w = WindowOf(Wnd);
  if (!w) return 0;
  QWidget* c = w->Client();
  QRect r = c->rect();
  if (Scroll) r &= QRect(Scroll->Left, Scroll->Top, Scroll->Width(), Scroll->Height());
  if (Clip) r &= QRect(Clip->Left, Clip->Top, Clip->Width(), Clip->Height());
  if (UpdateRect) *UpdateRect = RECT(0, 0, 0, 0);
  if (r.isEmpty()) return 1;
  // With a rectangle the toolkit moves the pixels only, never the child windows.
  c->scroll(DX, DY, r);
  return 2;
}

BOOL InvalidateRect(HWND Wnd, const RECT* Rect, BOOL /*Erase*/) {
  TNativeWindow* w = WindowOf(Wnd);
  if (!w) return FALSE;
  if (!Rect)
    w->Client()->update();
  else if (Rect->Right > Rect->Left && Rect->Bottom > Rect->Top)
    w->Client()->update(QRect(Rect->Left, Rect->Top, Rect->Right - Rect->Left, Rect->Bottom - Rect->Top));
  return TRUE;
}

BOOL UpdateWindow(HWND Wnd) {
  TNativeWindow* w = WindowOf(Wnd);
  if (!w) return FALSE;
  // The toolkit gathers what waits to be painted in the top-level window's update request.
  QCoreApplication::sendPostedEvents(w->window(), QEvent::UpdateRequest);
  return TRUE;
}

BOOL ShowWindow(HWND Wnd, int CmdShow) {
  TNativeWindow* w = WindowOf(Wnd);
  if (!w) return FALSE;
  const bool was = w->isVisible();
  w->setVisible(CmdShow != SW_HIDE);
  return was;
}

double GetWindowPixelRatio(HWND Wnd) {
  TNativeWindow* w = WindowOf(Wnd);
  return w ? std::clamp(w->devicePixelRatioF(), 1.0, 16.0) : 1.0;
}

BOOL IsWindowVisible(HWND Wnd) {
  TNativeWindow* w = WindowOf(Wnd);
  return w && w->isVisible() ? TRUE : FALSE;
}

HWND SetCapture(HWND Wnd) {
  TMouseCapture& c = Capture();
  HWND previous = c.Window ? c.Handle : nullptr;
  c.Window = WindowOf(Wnd);
  c.Handle = c.Window ? Wnd : nullptr;
  return previous;
}

BOOL ReleaseCapture() {
  TMouseCapture& c = Capture();
  c.Window = nullptr;
  c.Handle = nullptr;
  return TRUE;
}

HWND GetCapture() {
  TMouseCapture& c = Capture();
  return c.Window ? c.Handle : nullptr;
}

BOOL SetForegroundWindow(HWND Wnd) {
  TNativeWindow* w = WindowOf(Wnd);
  if (!w) return FALSE;
  w->window()->raise();
  w->window()->activateWindow();
  return TRUE;
}

BOOL CopyScreenRect(int X, int Y, int Width, int Height, HDC DC) {
  if (!GuiSessionRunning() || !DC || Width <= 0 || Height <= 0) return FALSE;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return FALSE;
  const QImage image = screen->grabWindow(0, X, Y, Width, Height).toImage().convertToFormat(QImage::Format_RGB32);
  if (image.isNull() || image.width() != Width || image.height() != Height) return FALSE;
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = Width;
  bi.bmiHeader.biHeight = -Height;
  bi.bmiHeader.biBitCount = 32;
  return SetDIBitsToDevice(DC, 0, 0, static_cast<DWORD>(Width), static_cast<DWORD>(Height), 0, 0, 0,
                           static_cast<UINT>(Height), image.constBits(), &bi, DIB_RGB_COLORS) != 0;
}

std::vector<std::uint32_t> GrabScreenPixels(int X, int Y, int Width, int Height, int& PixelWidth, int& PixelHeight) {
  PixelWidth = PixelHeight = 0;
  QScreen* screen = GuiSessionRunning() ? QGuiApplication::primaryScreen() : nullptr;
  if (!screen || Width <= 0 || Height <= 0) return {};
  const QImage image = screen->grabWindow(0, X, Y, Width, Height).toImage().convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) return {};
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      pixels[static_cast<std::size_t>(y) * image.width() + x] = row[x] & 0xFFFFFFu;
  }
  PixelWidth = image.width();
  PixelHeight = image.height();
  return pixels;
}

BOOL ClientToScreen(HWND Wnd, TPoint* Point) {
  TNativeWindow* w = WindowOf(Wnd);
  if (!w || !Point) return FALSE;
  const QPoint p = w->Client()->mapToGlobal(QPoint(Point->X, Point->Y));
  *Point = TPoint(p.x(), p.y());
  return TRUE;
}

std::uintptr_t SetTimer(HWND Wnd, std::uintptr_t IDEvent, UINT Elapse) {
  TNativeWindow* w = WindowOf(Wnd);
  return w ? w->SetTimer(IDEvent, Elapse) : 0;
}

std::uintptr_t SetQuietTimer(HWND Wnd, std::uintptr_t IDEvent, UINT Elapse) {
  TNativeWindow* w = WindowOf(Wnd);
  return w ? w->SetTimer(IDEvent, Elapse, /*quiet=*/true) : 0;
}

BOOL KillTimer(HWND Wnd, std::uintptr_t IDEvent) {
  TNativeWindow* w = WindowOf(Wnd);
  return w && w->KillTimer(IDEvent);
}

BOOL IsTimerSet(HWND Wnd, std::uintptr_t IDEvent) {
  TNativeWindow* w = WindowOf(Wnd);
  return w && w->HasTimer(IDEvent);
}

// ---- the system caret -----------------------------------------------------------------------------

namespace {

unsigned CaretBlinkTimeoutMs = 10000;
int CaretWidgets = 0;

// A bar over the client area, filled with the text colour, that blinks while shown. It lets the
// mouse through so that clicks reach the client area under it. Left alone (neither shown again
// nor moved) for the blink timeout, it stays shown and its timer stops. Its widget is shown once
// and stays on the screen while the bar lives: being hidden, and each half of a blink, only
// paints it empty or filled. Showing a widget asks the X server where the pointer is, so a caret
// shown and hidden as a widget would keep an idle window busy and make every typed key (which
// makes the caret again) wait for the server.
class TCaretBar : public QWidget {
 public:
  explicit TCaretBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }
  void SetShown(bool Value) {
    FShown = Value;
    StopBlinking();
    SetLit(Value);
    if (!Value) return;
    raise();
    KeepBlinking();
  }
  bool Shown() const { return FShown; }
  bool Blinking() const { return FBlink != 0; }
  // Input moved the caret: a shown caret blinks again, shown first.
  void KeepBlinking() {
    if (!FShown) return;
    if (!FBlink) {
      SetLit(/*Value=*/true);
      // The desktop's flash time is a whole on-off period; 0 or less means a caret that does not
      // blink.
      const int flash = QApplication::cursorFlashTime();
      if (flash > 0) FBlink = startTimer(std::max(flash / 2, 50));
      FHalfPeriodMs = std::max(flash / 2, 50);
    }
    FTicksLeft = std::max(1, static_cast<int>((CaretBlinkTimeoutMs + FHalfPeriodMs - 1) / FHalfPeriodMs));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (FLit) QPainter(this).fillRect(rect(), palette().color(QPalette::Text));
  }
  void timerEvent(QTimerEvent* e) override {
    if (e->timerId() != FBlink) return;
    SetLit(!FLit);
    if (--FTicksLeft <= 0 && FLit) StopBlinking();
  }

 private:
  // Filled or empty; the widget goes on the screen the first time it is filled.
  void SetLit(bool Value) {
    if (Value && isHidden()) setVisible(true);
    if (Value == FLit) return;
    FLit = Value;
    update();
  }
  void StopBlinking() {
    if (FBlink) killTimer(FBlink);
    FBlink = 0;
  }
  bool FShown = false, FLit = false;
  int FBlink = 0;
  int FHalfPeriodMs = 500;
  int FTicksLeft = 0;
};

struct TSystemCaret {
  HWND Owner = nullptr;
  QPointer<TCaretBar> Bar;
  TRect Rect;
};

TSystemCaret& SystemCaret() {
  static TSystemCaret caret;
  return caret;
}

// The caret of Wnd (any window when Wnd is nil); null when there is none.
TSystemCaret* CaretOf(HWND Wnd) {
  TSystemCaret& c = SystemCaret();
  // The bar goes with its window's client area, so a destroyed window leaves no caret (its
  // handle is then never looked at).
  if (!c.Owner || !c.Bar) return nullptr;
  return !Wnd || c.Owner == Wnd ? &c : nullptr;
}

}  // namespace

namespace {
constexpr const char* QuietTimersProperty = "tavreloQuietTimers";
}

bool IsQuietEvent(QObject* O, QEvent* E) {
  if (!O || !E) return false;
  if (dynamic_cast<TCaretBar*>(O)) return true;
  if (E->type() != QEvent::Timer) return false;
  if (const auto* w = dynamic_cast<TNativeWindow*>(O)) return w->IsQuietTimer(static_cast<QTimerEvent*>(E)->timerId());
  return O->property(QuietTimersProperty).toBool();
}

void MarkTimersQuiet(QObject* O) { O->setProperty(QuietTimersProperty, true); }

bool HasQuietTimers(QObject* O) { return O && O->property(QuietTimersProperty).toBool(); }

BOOL CreateCaret(HWND Wnd, int Width, int Height) {
  TNativeWindow* w = WindowOf(Wnd);
  if (!w || !w->Client()) return FALSE;
  DestroyCaret();
  TSystemCaret& c = SystemCaret();
  c.Owner = Wnd;
  c.Rect = TRect(0, 0, std::max(Width, 0), std::max(Height, 0));
  // The bar a caret of the same window left is taken again (an editor makes its caret anew at
  // every key), another window's goes.
  if (c.Bar && c.Bar->parentWidget() != w->Client()) delete c.Bar.data();
  if (!c.Bar) {
    c.Bar = new TCaretBar(w->Client());  // owned by the client area, or freed above
    ++CaretWidgets;
  }
  c.Bar->setGeometry(0, 0, c.Rect.Width(), c.Rect.Height());
  return TRUE;
}

BOOL DestroyCaret() {
  TSystemCaret& c = SystemCaret();
  const bool had = CaretOf(nullptr) != nullptr;
  // The bar stays, empty, for the next caret of its window.
  if (c.Bar) c.Bar->SetShown(/*Value=*/false);
  c.Owner = nullptr;
  return had;
}

BOOL SetCaretPos(int X, int Y) {
  TSystemCaret* c = CaretOf(nullptr);
  if (!c) return FALSE;
  c->Rect = TRect(X, Y, X + c->Rect.Width(), Y + c->Rect.Height());
  c->Bar->move(X, Y);
  c->Bar->KeepBlinking();
  return TRUE;
}

BOOL GetCaretPos(TPoint* Point) {
  TSystemCaret* c = CaretOf(nullptr);
  if (!c || !Point) return FALSE;
  *Point = TPoint(c->Rect.Left, c->Rect.Top);
  return TRUE;
}

BOOL ShowCaret(HWND Wnd) {
  TSystemCaret* c = CaretOf(Wnd);
  if (!c) return FALSE;
  c->Bar->SetShown(true);
  return TRUE;
}

BOOL HideCaret(HWND Wnd) {
  TSystemCaret* c = CaretOf(Wnd);
  if (!c) return FALSE;
  c->Bar->SetShown(false);
  return TRUE;
}

HWND GetCaretWindow(TRect* Rect, bool* Shown) {
  TSystemCaret* c = CaretOf(nullptr);
  if (Rect) *Rect = c ? c->Rect : TRect();
  if (Shown) *Shown = c && c->Bar->Shown();
  return c ? c->Owner : nullptr;
}

bool IsCaretBlinking() {
  TSystemCaret* c = CaretOf(nullptr);
  return c && c->Bar->Blinking();
}

void SetCaretBlinkTimeout(unsigned Milliseconds) { CaretBlinkTimeoutMs = Milliseconds; }

int CaretWidgetsMade() { return CaretWidgets; }

void WaitMessage() {
  if (GuiSessionRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void ProcessMessages(int MaxMilliseconds) {
  if (!GuiSessionRunning()) return;
  if (MaxMilliseconds <= 0) {
    QCoreApplication::processEvents();
    return;
  }
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < MaxMilliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
