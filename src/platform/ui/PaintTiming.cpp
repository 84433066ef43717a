#include "platform/ui/PaintTiming.h"

#include "platform/ui/NativeWindow.h"

#include <QApplication>
#include <QEvent>
#include <QTimerEvent>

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

// Notes a key's arrival and reports once the first repaint of a window after it is done: a
// window's repaint (its paint events and the hand-over of its picture to the window system) runs
// in the handling of its update request, which is passed on from here so that the report follows
// it at once. A call queued from a paint would run only after the idle work the event loop does
// first (the commands' update), which comes after the picture was handed over; a paint outside an
// update request is reported on a timer all the same.
class TKeyPaintReporter : public QObject {
 public:
  TKeyPaintReporter(const char* Prefix, QObject* Parent) : QObject(Parent), FPrefix(Prefix) {
    // Its report changes nothing the commands show.
    MarkTimersQuiet(this);
  }

 protected:
  bool eventFilter(QObject* O, QEvent* E) override {
    if (E->type() == QEvent::KeyPress && E->spontaneous() && !FKeyAt) {
      FKeyAt = std::chrono::steady_clock::now();
      FReporting = FPainted = false;
    } else if (E->type() == QEvent::Paint && FKeyAt && FPassing) {
      FPainted = true;
    } else if (E->type() == QEvent::Paint && FKeyAt && !FReporting) {
      FReporting = true;
      FTimer = startTimer(0);
    } else if (E->type() == QEvent::UpdateRequest && FKeyAt && !FReporting && !FPassing && O->isWidgetType()) {
      FPassing = true;
      QCoreApplication::sendEvent(O, E);
      FPassing = false;
      if (FPainted && !FReporting) Report();
      return true;
    }
    return false;
  }

  void timerEvent(QTimerEvent* E) override {
    if (E->timerId() != FTimer) return;
    killTimer(FTimer);
    FTimer = 0;
    Report();
  }

 private:
  void Report() {
    if (!FKeyAt) return;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *FKeyAt).count();
    std::fprintf(stderr, "%s: key painted after %.2f ms (%s)\n", FPrefix, ms, PaintTimeStamp().c_str());
    FKeyAt.reset();
  }

  const char* FPrefix;
  std::optional<std::chrono::steady_clock::time_point> FKeyAt;
  bool FReporting = false;
  bool FPassing = false;  // an update request passed on from here is being handled
  bool FPainted = false;  // a paint event came in it
  int FTimer = 0;
};

}  // namespace

void ReportKeyPaints(const char* Prefix) {
  if (!qApp) return;
  qApp->installEventFilter(new TKeyPaintReporter(Prefix, qApp));
}
