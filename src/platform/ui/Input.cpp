#include "platform/ui/Input.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/ui/GuiSession.h"
#include "platform/ui/NativeWindow.h"

BOOL GetCursorPos(TPoint* point) {
  if (!point) return 0;
  if (!GuiSessionRunning() || !QGuiApplication::primaryScreen()) return 0;
  const QPoint p = QCursor::pos();
  *point = TPoint(p.x(), p.y());
  return 1;
}

namespace {
// The pointer as the last pointer event of a control's client area found it, and that client
// area; none once the pointer left it. Asking the window system is a round trip to it.
struct TKnownPointer {
  QPointer<QWidget> Over;
  QPoint At;
};
TKnownPointer GKnownPointer;

// The window system's window of a widget's top-level window, made if it is not yet: where the
// window system's own input events for the widget arrive.
QWindow* TopLevelWindowOf(QWidget* w) {
  QWidget* top = w->window();
  top->winId();
  return top->windowHandle();
}
}  // namespace

namespace {
// The steady clock's count at the person's last input: written on the window's thread, read by
// background workers.
std::atomic<std::chrono::steady_clock::rep> GLastPersonInput{0};
}  // namespace

void NotePersonInput() {
  GLastPersonInput.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

std::chrono::steady_clock::time_point LastPersonInput() {
  return std::chrono::steady_clock::time_point(
      std::chrono::steady_clock::duration(GLastPersonInput.load(std::memory_order_relaxed)));
}

void NotePointerOver(QWidget* Client, QPointF Global) {
  GKnownPointer.Over = Client;
  GKnownPointer.At = Global.toPoint();
}

void NotePointerLeft(QWidget* Client) {
  // Leaving comes before entering the next control, but a late leave of another one must not
  // forget where the pointer is now.
  if (GKnownPointer.Over == Client) GKnownPointer.Over = nullptr;
}

void ForgetPointer() { GKnownPointer.Over = nullptr; }

BOOL GetKnownCursorPos(TPoint* point) {
  if (!point || !GKnownPointer.Over) return 0;
  // A popup menu has the pointer's events while it is open, wherever the pointer goes.
  if (QApplication::activePopupWidget()) return 0;
  *point = TPoint(GKnownPointer.At.x(), GKnownPointer.At.y());
  return 1;
}

BOOL SetCursorPos(int X, int Y) {
  if (!GuiSessionRunning() || !QGuiApplication::primaryScreen()) return 0;
  QCursor::setPos(X, Y);
  // A pointer moved off the control is told as it leaves, later.
  if (GKnownPointer.Over) GKnownPointer.At = QPoint(X, Y);
  return 1;
}

void SendPointerEvent(HWND Wnd, TPointerEvent Kind, TPoint ClientPt) {
  QWidget* client = NativeClientOf(Wnd);
  if (!client) return;
  QWindow* window = TopLevelWindowOf(client);
  if (!window) return;
  const QPointF global = client->mapToGlobal(QPointF(ClientPt.X, ClientPt.Y));
  const QPointF local = window->mapFromGlobal(global);
  switch (Kind) {
    case TPointerEvent::Enter: {
      QEnterEvent e(local, local, global);
      QCoreApplication::sendEvent(window, &e);
      return;
    }
    case TPointerEvent::Leave: {
      QEvent e(QEvent::Leave);
      QCoreApplication::sendEvent(window, &e);
      return;
    }
    case TPointerEvent::Move:
    case TPointerEvent::Press:
    case TPointerEvent::Release: {
      const QEvent::Type type = Kind == TPointerEvent::Move    ? QEvent::MouseMove
                                : Kind == TPointerEvent::Press ? QEvent::MouseButtonPress
                                                               : QEvent::MouseButtonRelease;
      const Qt::MouseButton button = Kind == TPointerEvent::Move ? Qt::NoButton : Qt::LeftButton;
      const Qt::MouseButtons held = Kind == TPointerEvent::Press ? Qt::LeftButton : Qt::NoButton;
      QMouseEvent e(type, local, local, global, button, held, Qt::NoModifier);
      QCoreApplication::sendEvent(window, &e);
      return;
    }
  }
}

std::int16_t GetAsyncKeyState(int vKey) {
  if (!GuiSessionRunning()) return 0;
  // Only the modifiers are asked of the window system; the buttons are known from the events.
  const auto modifier = [](Qt::KeyboardModifier m) { return QGuiApplication::queryKeyboardModifiers().testFlag(m); };
  bool down = false;
  switch (vKey) {
    case VK_SHIFT: down = modifier(Qt::ShiftModifier); break;
    case VK_CONTROL: down = modifier(Qt::ControlModifier); break;
    case VK_MENU: down = modifier(Qt::AltModifier); break;
    case VK_LBUTTON: down = QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); break;
    case VK_RBUTTON: down = QGuiApplication::mouseButtons().testFlag(Qt::RightButton); break;
    case VK_MBUTTON: down = QGuiApplication::mouseButtons().testFlag(Qt::MiddleButton); break;
    default: break;
  }
  return down ? static_cast<std::int16_t>(0x8000) : 0;
}

TShiftState GetInputShiftState() {
  TShiftState s;
  if (!GuiSessionRunning()) return s;
  const Qt::KeyboardModifiers m = QGuiApplication::keyboardModifiers();
  const Qt::MouseButtons b = QGuiApplication::mouseButtons();
  if (m.testFlag(Qt::ShiftModifier)) s.Include(ssShift);
  if (m.testFlag(Qt::ControlModifier)) s.Include(ssCtrl);
  if (m.testFlag(Qt::AltModifier)) s.Include(ssAlt);
  if (b.testFlag(Qt::LeftButton)) s.Include(ssLeft);
  if (b.testFlag(Qt::RightButton)) s.Include(ssRight);
  if (b.testFlag(Qt::MiddleButton)) s.Include(ssMiddle);
  return s;
}

namespace {
// One thread's keyboard: key messages are handled on the thread whose windows get them.
thread_local BYTE GKeyboardState[256] = {};
}  // namespace

std::int16_t GetKeyState(int vKey) {
  if (vKey < 0 || vKey > 255) return 0;
  const BYTE b = GKeyboardState[vKey];
  return static_cast<std::int16_t>(((b & 0x80) ? 0x8000 : 0) | (b & 0x01));
}

BOOL GetKeyboardState(BYTE* KeyState) {
  if (!KeyState) return 0;
  std::copy(std::begin(GKeyboardState), std::end(GKeyboardState), KeyState);
  return 1;
}

BOOL SetKeyboardState(const BYTE* KeyState) {
  if (!KeyState) return 0;
  std::copy(KeyState, KeyState + 256, std::begin(GKeyboardState));
  return 1;
}

void QueueKeyStroke(HWND Wnd, WORD VKey, char16_t Char, TShiftState Shift) {
  QWidget* w = NativeWidgetOf(Wnd);
  if (!w) return;
  QWindow* window = TopLevelWindowOf(w);
  if (!window) return;
  int key = 0;
  if ((VKey >= 'A' && VKey <= 'Z') || (VKey >= '0' && VKey <= '9'))
    key = VKey;  // the toolkit's codes of letters and digits are the same
  else if (VKey >= VK_F1 && VKey <= VK_F24)
    key = Qt::Key_F1 + (VKey - VK_F1);
  else
    switch (VKey) {
      case VK_TAB: key = Qt::Key_Tab; break;
      case VK_RETURN: key = Qt::Key_Return; break;
      case VK_BACK: key = Qt::Key_Backspace; break;
      case VK_SPACE: key = Qt::Key_Space; break;
      case VK_ESCAPE: key = Qt::Key_Escape; break;
      default: return;
    }
  const QString text = Char ? QString(QChar(Char)) : QString();
  Qt::KeyboardModifiers mods;
  if (Shift.Contains(ssShift)) mods |= Qt::ShiftModifier;
  if (Shift.Contains(ssCtrl)) mods |= Qt::ControlModifier;
  if (Shift.Contains(ssAlt)) mods |= Qt::AltModifier;
  // The top-level window hands each to its focused widget when it is delivered, not now.
  QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, mods, text));
  QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, mods, text));
  // The modifiers are let go after the key, as a keyboard lets them go: the toolkit takes the
  // modifiers held from the last input event, so a stroke ending with Shift held would make the
  // next click a Shift+click.
  const std::pair<Qt::KeyboardModifier, int> held[] = {
      {Qt::ShiftModifier, Qt::Key_Shift}, {Qt::ControlModifier, Qt::Key_Control}, {Qt::AltModifier, Qt::Key_Alt}};
  for (const auto& [modifier, modifierKey] : held)
    if (mods.testFlag(modifier)) {
      mods &= ~modifier;
      QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, modifierKey, mods));
    }
}

void SendTypedCharacter(char32_t Code, bool Alt, const std::function<LRESULT(Cardinal, WPARAM, LPARAM)>& Send) {
  const Cardinal Msg = Alt ? WM_SYSCHAR : WM_CHAR;
  const LPARAM Data = Alt ? AltMask : 0;
  if (Code <= 0xFFFF) {
    Send(Msg, static_cast<WPARAM>(Code), Data);
    return;
  }
  if (!Alt && Send(WM_UNICHAR, UNICODE_NOCHAR, 0) == 1) {
    Send(WM_UNICHAR, static_cast<WPARAM>(Code), 0);
    return;
  }
  const char32_t v = Code - 0x10000;
  Send(Msg, static_cast<WPARAM>(0xD800 + (v >> 10)), Data);
  Send(Msg, static_cast<WPARAM>(0xDC00 + (v & 0x3FF)), Data);
}

namespace {
bool GWheelLinesSet = false;
UINT GWheelLines = 3;
}  // namespace

BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, void* pvParam, UINT) {
  switch (uiAction) {
    case SPI_GETWHEELSCROLLLINES: {
      if (!pvParam) return 0;
      UINT lines = 3;
      if (GWheelLinesSet) lines = GWheelLines;
      else if (GuiSessionRunning()) lines = static_cast<UINT>(std::max(0, QApplication::wheelScrollLines()));
      *static_cast<UINT*>(pvParam) = lines;
      return 1;
    }
    case SPI_SETWHEELSCROLLLINES:
      // The process's own value wins over the desktop's from now on; the toolkit is told too,
      // except of the page mode, which it does not have.
      GWheelLinesSet = true;
      GWheelLines = uiParam;
      if (uiParam != WHEEL_PAGESCROLL && GuiSessionRunning()) QApplication::setWheelScrollLines(static_cast<int>(uiParam));
      return 1;
    case SPI_GETCARETWIDTH:
      if (!pvParam) return 0;
      *static_cast<DWORD*>(pvParam) = 1;
      return 1;
    default:
      return 0;
  }
}

int GetSystemMetrics(int nIndex) {
  switch (nIndex) {
    case SM_CXDRAG:
    case SM_CYDRAG:
      return GuiSessionRunning() ? QApplication::startDragDistance() : 4;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return GuiSessionRunning() ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    default:
      return 0;
  }
}

UINT GetDoubleClickTime() {
  return GuiSessionRunning() ? static_cast<UINT>(QApplication::doubleClickInterval()) : 500u;
}
