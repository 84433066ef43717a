#include "platform/ui/GuiSession.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <new>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/base/Threads.h"
#include "platform/ui/MenuLetters.h"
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

// Gives the keyboard back to the window a modal dialog was opened from once the dialog closes.
// A window manager does that; without one the keyboard stays where the dialog was, no window of
// the program is active, and neither the menus' Alt keys nor the commands' shortcuts answer until
// the window is clicked.
class TGuiSessionModalReturn : public QObject {
 public:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if ((Event->type() != QEvent::Show && Event->type() != QEvent::Hide) || !Watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(Watched);
    if (!w->isWindow() || !w->isModal()) return false;
    if (Event->type() == QEvent::Show)
      Shown(w);
    else
      Hidden(w);
    return false;
  }

 private:
  struct TOpened {
    QPointer<QWidget> Dialog, Opener;
  };
  std::vector<TOpened> FOpened;
  // Where the dialog that closed last gave the keyboard back.
  QPointer<QWidget> FLastOpener;

  static bool Usable(const QWidget* W) { return W && W->isVisible() && W->isEnabled(); }

  // The opener: the active window then; else the dialog's owner; else the window the dialog
  // closed just before was to go back to (a dialog that follows another comes before the
  // keyboard is back).
  void Shown(QWidget* Dialog) {
    QWidget* opener = QApplication::activeWindow();
    if (opener == Dialog || !Usable(opener))
      opener = Dialog->parentWidget() ? Dialog->parentWidget()->window() : nullptr;
    if (!Usable(opener)) opener = FLastOpener;
    std::erase_if(FOpened, [Dialog](const TOpened& O) { return !O.Dialog || O.Dialog == Dialog; });
    if (Usable(opener) && opener != Dialog) FOpened.push_back({Dialog, opener});
  }

  void Hidden(QWidget* Dialog) {
    const auto it =
        std::find_if(FOpened.begin(), FOpened.end(), [Dialog](const TOpened& O) { return O.Dialog == Dialog; });
    if (it == FOpened.end()) return;
    QWidget* opener = it->Opener;
    FOpened.erase(it);
    FLastOpener = opener;
    // The window the dialog goes back to asks for the keyboard at once, before keys typed next
    // could reach it; another dialog opened straight after takes the keyboard itself later.
    if (!Usable(opener)) return;
    const QWidget* active = QApplication::activeWindow();
    if (active && active != Dialog && active->isVisible()) return;
    opener->activateWindow();
  }
};

std::function<void()> EventMemoryRanOutProc;

namespace {

// Whether the telling of a failure waits in the event loop or runs: one at a time, and a telling
// that fails itself is not told again.
bool TellingPending = false;

}  // namespace

void TellEventMemoryRanOut() {
  if (!QCoreApplication::instance()) return;
  if (TellingPending) return;
  try {
    // The queued call's event is the event loop's to free, which the analyzer cannot see.
    // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
    QMetaObject::invokeMethod(
        qApp,
        [] {
          const TFinally told([] { TellingPending = false; });
          try {
            if (EventMemoryRanOutProc)
              EventMemoryRanOutProc();
            else
              qWarning("an event's handling ran out of memory");
          } catch (const std::bad_alloc&) {
            // Still no memory to say it: the event loop goes on all the same.
          }
        },
        Qt::QueuedConnection);
    // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
    TellingPending = true;
  } catch (const std::bad_alloc&) {
    // No memory even to queue the telling: the failure goes untold, the program goes on.
  }
}

namespace gui_session_detail {

// The application object: memory running out in the handling of an event that no handler of the
// program's caught (the toolkit's own widgets, a message box on the screen, a slot a timer calls)
// stops that event's handling here, before it reaches the event loop, which would end the program.
class TSessionApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* Receiver, QEvent* Event) override {
    try {
      return QApplication::notify(Receiver, Event);
    } catch (const std::bad_alloc&) {
      TellEventMemoryRanOut();
      return false;
    }
  }
};

}  // namespace gui_session_detail

struct TGuiSession::TData {
  gui_session_detail::TSessionApplication App;
  TGuiSessionModalReturn ModalReturn;
  TData(int& argc, char** argv) : App(argc, argv) { App.installEventFilter(&ModalReturn); }
  ~TData() { App.removeEventFilter(&ModalReturn); }
};

TGuiSession::TGuiSession(int& argc, char** argv) {
  if (QCoreApplication::instance()) throw EInvalidOperation(u"The application object exists already");
  FData = std::make_unique<TData>(argc, argv);
  SetMainThread();
  // The style the toolkit chose (the desktop's, or the one the command line or environment
  // names), with the program's own pictures.
  widgets_detail::UseProgramStyle(QStyleFactory::create(QApplication::style()->name()));
  // The toolkit's own editing menus get a letter for every entry, as the program's menus have.
  KeepLettersInToolkitMenus();
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    PreviousHandler = qInstallMessageHandler(DropHeadlessSizeHintWarning);
  // A worker's synchronised call wakes the event loop, which runs it between events (the queued
  // call's event is the event loop's to free, which the analyzer cannot see).
  // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
  WakeMainThread.store([] {
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          app, [] { CheckSynchronize(0); }, Qt::QueuedConnection);
  });
  // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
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
