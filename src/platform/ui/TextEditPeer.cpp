/*
 * Runs a small QTextEdit application on an HTML file and writes to stderr how long after a given
 * start time its window and its first page were painted. The file is loaded before the window is
 * shown, so a document with content is there at the first paint. A caret move, if asked for, is
 * queued to run from the event loop.
 */
#include "platform/ui/TextEditPeer.h"

#include <QApplication>
#include <QFile>
#include <QPaintEvent>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ui/PaintTiming.h"

namespace {

class TimedTextEdit : public QTextEdit {
 public:
  explicit TimedTextEdit(std::chrono::steady_clock::time_point Started) : FStarted(Started) {}

 protected:
  void paintEvent(QPaintEvent* Event) override {
    // Painted first, so the measured time includes the painting itself.
    QTextEdit::paintEvent(Event);
    if (FReported) return;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - FStarted).count();
    if (!FWindowReported) {
      FWindowReported = true;
      std::fprintf(stderr, "peer: window painted after %.1f ms (%s)\n", ms, PaintTimeStamp().c_str());
    }
    // An empty document reports the window but never a first page, and is checked again at the
    // next paint.
    if (document()->isEmpty()) return;
    FReported = true;
    std::fprintf(stderr, "peer: first page painted after %.1f ms (%s)\n", ms, PaintTimeStamp().c_str());
  }

 private:
  std::chrono::steady_clock::time_point FStarted;
  bool FReported = false, FWindowReported = false;
};

}  // namespace

int RunTextEditStartPeer(int argc, char** argv, std::chrono::steady_clock::time_point Started) {
  QApplication app(argc, argv);
  const char* path = nullptr;
  // Negative means that no caret position was asked for.
  double caretAt = -1;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--caret-at") == 0 && i + 1 < argc)
      caretAt = std::atof(argv[++i]);
    else
      path = argv[i];
  if (std::getenv("TAVRELOPAD_STARTUP_TIMING")) ReportKeyPaints("peer");
  TimedTextEdit edit(Started);
  if (path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "peer: %s cannot be read\n", path);
      return 1;
    }
    edit.setHtml(QString::fromUtf8(file.readAll()));
  }
  edit.resize(1068, 726);
  edit.show();
  if (caretAt >= 0) {
    // Once the first page is up: the caret at the start of the paragraph at that fraction of the
    // document, shown.
    QMetaObject::invokeMethod(
        &edit,
        [&edit, caretAt] {
          QTextDocument* doc = edit.document();
          // At 0.5 of 200 paragraphs this gives number 100; at 1.0 it gives 200, which is clamped
          // to the last, 199.
          const int block = std::clamp(static_cast<int>(caretAt * doc->blockCount()), 0, doc->blockCount() - 1);
          QTextCursor c(doc->findBlockByNumber(block));
          edit.setTextCursor(c);
          edit.ensureCursorVisible();
          std::fprintf(stderr, "peer: caret placed in paragraph %d of %d (%s)\n", block, doc->blockCount(),
                       PaintTimeStamp().c_str());
        },
        Qt::QueuedConnection);
  }
  return QApplication::exec();
}
