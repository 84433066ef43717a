#include "platform/ui/GuiSession.h"

#include <QApplication>
#include <QGuiApplication>

#include "platform/base/SysUtils.h"
#include "platform/base/Threads.h"

namespace {

QtMessageHandler PreviousHandler = nullptr;

// The headless window system warns on every window shown that it cannot pass size hints on:
// there is nothing to pass them to, so the warning says nothing and buries the ones that do.
void DropHeadlessSizeHintWarning(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
  if (Type == QtWarningMsg && Message == QLatin1String("This plugin does not support propagateSizeHints()")) return;
  if (PreviousHandler) PreviousHandler(Type, Context, Message);
}

}  // namespace

struct TGuiSession::TData {
  QApplication App;
  TData(int& argc, char** argv) : App(argc, argv) {}
};

TGuiSession::TGuiSession(int& argc, char** argv) {
  if (QCoreApplication::instance()) throw EInvalidOperation(u"The application object exists already");
  FData = std::make_unique<TData>(argc, argv);
  SetMainThread();
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    PreviousHandler = qInstallMessageHandler(DropHeadlessSizeHintWarning);
  // A worker's synchronised call wakes the event loop, which runs it between events.
  WakeMainThread.store([] {
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, [] { CheckSynchronize(0); }, Qt::QueuedConnection);
  });
}

TGuiSession::~TGuiSession() {
  WakeMainThread.store(nullptr);
  if (PreviousHandler) qInstallMessageHandler(PreviousHandler);
  PreviousHandler = nullptr;
}

bool GuiSessionRunning() { return QCoreApplication::instance() != nullptr; }

std::string WindowSystemName() {
  return GuiSessionRunning() ? QGuiApplication::platformName().toStdString() : std::string();
}
