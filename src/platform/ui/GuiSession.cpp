#include "platform/ui/GuiSession.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

#include "platform/base/SysUtils.h"
#include "platform/base/Threads.h"
#include "platform/ui/WidgetsInternal.h"

namespace {

QtMessageHandler PreviousHandler = nullptr;

// The toolkit's translation in force (none: its English); installed in the application object.
std::unique_ptr<QTranslator> ToolkitTranslator;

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
  // The style the toolkit chose (the desktop's, or the one the command line or environment
  // names), with the program's own pictures.
  widgets_detail::UseProgramStyle(QStyleFactory::create(QApplication::style()->name()));
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    PreviousHandler = qInstallMessageHandler(DropHeadlessSizeHintWarning);
  // A worker's synchronised call wakes the event loop, which runs it between events.
  WakeMainThread.store([] {
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, [] { CheckSynchronize(0); }, Qt::QueuedConnection);
  });
}

TGuiSession::~TGuiSession() {
  ToolkitTranslator.reset();
  WakeMainThread.store(nullptr);
  if (PreviousHandler) qInstallMessageHandler(PreviousHandler);
  PreviousHandler = nullptr;
}

bool GuiSessionRunning() { return QCoreApplication::instance() != nullptr; }

std::string WindowSystemName() {
  return GuiSessionRunning() ? QGuiApplication::platformName().toStdString() : std::string();
}

bool SetToolkitLanguage(const std::string& Locale) {
  if (!GuiSessionRunning()) return false;
  if (ToolkitTranslator) QCoreApplication::removeTranslator(ToolkitTranslator.get());
  ToolkitTranslator.reset();
  // English is the toolkit's own language: it has no translation to load.
  if (Locale.empty() || Locale == "en" || Locale.rfind("en_", 0) == 0) return !Locale.empty();
  auto translator = std::make_unique<QTranslator>();
  // The file of the language itself only ("pt_BR", else "pt"): none of another language.
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load(QLocale(QString::fromStdString(Locale)), QStringLiteral("qtbase"), QStringLiteral("_"), folder))
    return false;
  // Installing tells every widget that its language changed: the open ones translate themselves.
  QCoreApplication::installTranslator(translator.get());
  ToolkitTranslator = std::move(translator);
  return true;
}

void SetToolkitRightToLeft(bool RightToLeft) {
  // Set explicitly, so that the toolkit's translations do not decide it at their next load.
  if (GuiSessionRunning()) QGuiApplication::setLayoutDirection(RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

bool ToolkitRightToLeft() { return GuiSessionRunning() && QGuiApplication::isRightToLeft(); }

std::u16string ToolkitText(const char* Context, const char* Source) {
  const QString text = QCoreApplication::translate(Context, Source);
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}
