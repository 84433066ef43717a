#include "platform/ui/TextEditPeer.h"

#include <QApplication>
#include <QFile>
#include <QPaintEvent>
#include <QTextEdit>

#include <cstdio>

namespace {

class TimedTextEdit : public QTextEdit {
 public:
  explicit TimedTextEdit(std::chrono::steady_clock::time_point Started) : FStarted(Started) {}

 protected:
  void paintEvent(QPaintEvent* Event) override {
    QTextEdit::paintEvent(Event);
    if (FReported || document()->isEmpty()) return;
    FReported = true;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - FStarted).count();
    std::fprintf(stderr, "peer: first page painted after %.1f ms\n", ms);
  }

 private:
  std::chrono::steady_clock::time_point FStarted;
  bool FReported = false;
};

}  // namespace

int RunTextEditStartPeer(int argc, char** argv, std::chrono::steady_clock::time_point Started) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: TextEditStartPeer FILE.html\n");
    return 2;
  }
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "peer: %s cannot be read\n", argv[1]);
    return 1;
  }
  TimedTextEdit edit(Started);
  edit.setHtml(QString::fromUtf8(file.readAll()));
  edit.resize(1068, 726);
  edit.show();
  return QApplication::exec();
}
