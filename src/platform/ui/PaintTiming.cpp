#include "platform/ui/PaintTiming.h"

#include "platform/ui/NativeWindow.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

std::string PaintTimeStamp() {
  const double at =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  char text[120];
  std::snprintf(text, sizeof text, "at %.1f ms, CPU %.1f ms, %ld page faults", at,
                static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6,
                usage.ru_minflt + usage.ru_majflt);
  return text;
}

namespace {

// Notes a key's arrival and reports once the repaint after it is done: the paint events of one
// repaint and the hand-over of the window's picture run in one go, and a call queued from the
// first of them runs after that.
class TKeyPaintReporter : public QObject {
 public:
  TKeyPaintReporter(const char* Prefix, QObject* Parent) : QObject(Parent), FPrefix(Prefix) {
    // Its report changes nothing the commands show.
    MarkTimersQuiet(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* E) override {
    if (E->type() == QEvent::KeyPress && E->spontaneous() && !FKeyAt) {
      FKeyAt = std::chrono::steady_clock::now();
      FReporting = false;
    } else if (E->type() == QEvent::Paint && FKeyAt && !FReporting) {
      FReporting = true;
      QTimer::singleShot(0, this, [this] {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *FKeyAt).count();
        std::fprintf(stderr, "%s: key painted after %.2f ms (%s)\n", FPrefix, ms, PaintTimeStamp().c_str());
        FKeyAt.reset();
      });
    }
    return false;
  }

 private:
  const char* FPrefix;
  std::optional<std::chrono::steady_clock::time_point> FKeyAt;
  bool FReporting = false;
};

}  // namespace

void ReportKeyPaints(const char* Prefix) {
  if (!qApp) return;
  qApp->installEventFilter(new TKeyPaintReporter(Prefix, qApp));
}
