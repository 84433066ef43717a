#include "platform/ui/HeldInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>

#include "platform/ui/Controls.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/NativeWindow.h"

struct TInputHold::TFilter : QObject {
  bool Stop = false;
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
  bool eventFilter(QObject* Target, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) Stop = true;
        return true;
      case QEvent::Close:
        if (!ClosesAWindow(Target)) return false;
        Stop = true;
        e->ignore();
        return true;
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::InputMethod:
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
};

TInputHold::TInputHold() : FFilter(std::make_unique<TFilter>()) {
  if (GuiSessionRunning()) QCoreApplication::instance()->installEventFilter(FFilter.get());
}

TInputHold::~TInputHold() {
  if (GuiSessionRunning()) QCoreApplication::instance()->removeEventFilter(FFilter.get());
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
