/*
 * Shows message boxes with an OK button and sounds the alert, both only when a session and a
 * QApplication exist. MessageBoxHook is asked before that test, so it also answers without a
 * window system. BeepCount is raised before the test as well, and is atomic so that calls from
 * several threads are all counted.
 */
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <atomic>
#include <QMessageBox>
#include <QWidget>

#include "platform/ui/DlgFormsInternal.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/NativeWindow.h"

std::function<int(HWND Wnd, const UnicodeString& Text, const UnicodeString& Caption, UINT Type)> MessageBoxHook;

int MessageBoxW(HWND Wnd, const UnicodeString& Text, const UnicodeString& Caption, UINT Type) {
  if (MessageBoxHook) return MessageBoxHook(Wnd, Text, Caption, Type);
  if (!GuiSessionRunning() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // Only the icon bits choose: 0x30 gives the warning icon, and a Type without a known icon shows
  // none.
  switch (Type & 0xF0) {
    case MB_ICONERROR: icon = QMessageBox::Critical; break;
    case MB_ICONWARNING: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
  }
  // The box is modal to the whole top-level window, not just to the control behind Wnd.
  QWidget* parent = NativeWidgetOf(Wnd) ? NativeWidgetOf(Wnd)->window() : nullptr;
  QMessageBox box(icon, QString::fromUtf16(Caption.data(), static_cast<qsizetype>(Caption.size())),
                  QString::fromUtf16(Text.data(), static_cast<qsizetype>(Text.size())), QMessageBox::Ok, parent);
  // The text often names a file or holds a server's words: shown as it is, never as markup.
  box.setTextFormat(Qt::PlainText);
  dlg_detail::FitTitle(box);
  box.exec();
  return IDOK;
}

namespace {
std::atomic<int> BeepCount{0};
}

bool MessageBeep(UINT) {
  BeepCount.fetch_add(1, std::memory_order_relaxed);
  if (!GuiSessionRunning() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  QApplication::beep();
  return true;
}

int MessageBeepCount() { return BeepCount.load(std::memory_order_relaxed); }
