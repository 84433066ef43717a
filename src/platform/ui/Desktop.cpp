/*
 * Reads the desktop's light or dark preference from the application palette, replaces that
 * palette, and tells handlers when it changes. The handlers live in one TColoursWatch, an event
 * filter made on first use and owned by the application; setting a palette here makes the
 * application send the event that runs them. Without a session these functions do nothing and
 * answer false or 0.
 */
#include "platform/ui/Desktop.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPalette>
#include <map>

#include "platform/ui/GuiSession.h"

namespace {

// Watches the application for its palette changes and runs the handlers.
class TColoursWatch : public QObject {
 public:
  std::map<int, std::function<void()>> Handlers;
  int Next = 1;
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == qApp && Event->type() == QEvent::ApplicationPaletteChange) {
      // A handler may add or remove handlers: run a copy.
      const auto handlers = Handlers;
      // Looked up again before each call: a handler removed by an earlier one in this round is
      // skipped, and one added now waits for the next change.
      for (const auto& [id, h] : handlers)
        if (Handlers.count(id) && h) h();
    }
    return false;
  }
};

TColoursWatch* Watch() {
  static TColoursWatch* watch = nullptr;
  if (!watch) {
    watch = new TColoursWatch;
    watch->setParent(qApp);
    qApp->installEventFilter(watch);
    // The watch dies with the application, so the pointer is cleared and a later application gets
    // a new watch with no handlers.
    QObject::connect(qApp, &QObject::destroyed, [] { watch = nullptr; });
  }
  return watch;
}

QColor ToColor(TColor C) { return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF); }

}  // namespace

bool DesktopPrefersDark() {
  if (!GuiSessionRunning()) return false;
  return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

int AddDesktopColoursHandler(std::function<void()> Handler) {
  if (!GuiSessionRunning() || !qApp) return 0;
  TColoursWatch* w = Watch();
  const int id = w->Next++;
  w->Handlers[id] = std::move(Handler);
  return id;
}

void RemoveDesktopColoursHandler(int Id) {
  if (Id == 0 || !GuiSessionRunning() || !qApp) return;
  Watch()->Handlers.erase(Id);
}

void SetDesktopColours(TColor Face, TColor Text) {
  if (!GuiSessionRunning()) return;
  const QColor face = ToColor(Face), text = ToColor(Text);
  const bool dark = face.lightness() < 128;
  QPalette p(text, face, face.lighter(130), face.darker(150), face.darker(120), text,
             dark ? face.darker(130) : QColor(Qt::white));
  p.setColor(QPalette::Window, face);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Button, face);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::Text, text);
  // Halfway between text and face: 0 and 240 give 120.
  const QColor muted((text.red() + face.red()) / 2, (text.green() + face.green()) / 2, (text.blue() + face.blue()) / 2);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    p.setColor(QPalette::Disabled, role, muted);
  QApplication::setPalette(p);
}

void ResetDesktopColours() {
  if (!GuiSessionRunning()) return;
  // A palette that sets no colour of its own gives the application its default one back.
  QApplication::setPalette(QPalette());
}
