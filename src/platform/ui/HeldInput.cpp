#include "platform/ui/HeldInput.h"

#include <qpa/qwindowsysteminterface.h>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/NativeWindow.h"

struct TInputHold::TFilter : QObject {
  bool Stop = false;
  // The keys typed meanwhile, with the window they were typed in (and input-method text with its
  // receiver): they reach the windows when the task ends, as typed.
  struct THeld {
    QPointer<QObject> Target;
    std::unique_ptr<QEvent> Event;
  };
  std::vector<THeld> Held;
  // A request to close one of the program's windows (the window system's, or a widget's); tool
  // tips and popups close themselves as usual.
  static bool ClosesAWindow(QObject* Target) {
    if (Target->isWindowType()) {
      const Qt::WindowType type = static_cast<QWindow*>(Target)->type();
      return type == Qt::Window || type == Qt::Dialog;
    }
    if (!Target->isWidgetType()) return false;
    const Qt::WindowType type = static_cast<QWidget*>(Target)->windowType();
    return type == Qt::Window || type == Qt::Dialog;
  }
  // Stopping drops what was typed for the task's result.
  void AskStop() {
    Stop = true;
    Held.clear();
  }
  bool eventFilter(QObject* Target, QEvent* e) override {
    switch (e->type()) {
      case QEvent::ShortcutOverride:
        // Taken by the focus: the key comes as a key press, held below, and its command runs
        // when it is given back.
        e->accept();
        return true;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
          if (e->type() == QEvent::KeyPress) AskStop();
          return true;
        }
        [[fallthrough]];
      case QEvent::InputMethod:
        // A key reaches its window first and then the window's focus: held once, at the first.
        Held.push_back({Target, std::unique_ptr<QEvent>(e->clone())});
        return true;
      case QEvent::Close:
        if (!ClosesAWindow(Target)) return false;
        AskStop();
        e->ignore();
        return true;
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::NonClientAreaMouseButtonRelease:
      case QEvent::NonClientAreaMouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop: return true;
      default: return false;
    }
  }
  // Gives the held keys back in the order typed: through the window system's queue, so that they
  // take the same road as a key typed now (the commands' shortcuts included) and come before the
  // keys typed after them. A key whose window is gone goes to the window that has the focus.
  void GiveBack() {
    for (THeld& h : Held) {
      if (!h.Target) continue;
      if (h.Event->type() == QEvent::InputMethod) {
        QObject* focus = QGuiApplication::focusObject();
        QCoreApplication::postEvent(focus ? focus : h.Target.data(), h.Event.release());
        continue;
      }
      QWindow* window = nullptr;
      if (h.Target->isWindowType())
        window = static_cast<QWindow*>(h.Target.data());
      else if (h.Target->isWidgetType())
        window = static_cast<QWidget*>(h.Target.data())->window()->windowHandle();
      if (!window || !window->isVisible()) window = QGuiApplication::focusWindow();
      if (!window) continue;
      const auto* k = static_cast<QKeyEvent*>(h.Event.get());
      QWindowSystemInterface::handleExtendedKeyEvent(window, k->type(), k->key(), k->modifiers(), k->nativeScanCode(),
                                                     k->nativeVirtualKey(), k->nativeModifiers(), k->text(),
                                                     k->isAutoRepeat(), static_cast<ushort>(k->count()));
    }
    Held.clear();
  }
};

TInputHold::TInputHold() : FFilter(std::make_unique<TFilter>()) {
  if (GuiSessionRunning()) QCoreApplication::instance()->installEventFilter(FFilter.get());
}

TInputHold::~TInputHold() {
  if (!GuiSessionRunning()) return;
  QCoreApplication::instance()->removeEventFilter(FFilter.get());
  FFilter->GiveBack();
}

bool TInputHold::Step() {
  ProcessMessages();
  return FFilter->Stop;
}

bool TInputHold::StopAsked() const { return FFilter->Stop; }

BOOL PostEscapeKey(HWND Wnd) {
  QWidget* w = NativeWidgetOf(Wnd);
  if (!w) return FALSE;
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
  return TRUE;
}
