// The peer of the program's timed start with a document: a minimal toolkit program that reads a
// document (HTML, the same text and styles as the RTF the program opens) into the toolkit's rich
// text widget, shows it in a window the size of the program's, and prints on standard error the
// time from the start of main to the end of the widget's first paint of the document:
//   TextEditStartPeer FILE.html   ->   "peer: first page painted after N ms"
// It then runs until it is ended (as the program does), so memory can be read from outside.
#include <QApplication>
#include <QFile>
#include <QPaintEvent>
#include <QTextEdit>

#include <chrono>
#include <cstdio>

namespace {

const auto Started = std::chrono::steady_clock::now();

class TimedTextEdit : public QTextEdit {
 protected:
  void paintEvent(QPaintEvent* Event) override {
    QTextEdit::paintEvent(Event);
    if (Reported || document()->isEmpty()) return;
    Reported = true;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Started).count();
    std::fprintf(stderr, "peer: first page painted after %.1f ms\n", ms);
  }

 private:
  bool Reported = false;
};

}  // namespace

int main(int argc, char** argv) {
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
  TimedTextEdit edit;
  edit.setHtml(QString::fromUtf8(file.readAll()));
  edit.resize(1068, 726);
  edit.show();
  return app.exec();
}
