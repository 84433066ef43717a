/*
 * Looks through a dialog control to the widget behind it and reports its sizes, visibility, markup
 * and pixels. The measuring functions answer at once, with an empty or false result when there is
 * no widget or window yet. The Watch functions instead call Show, which blocks in a modal dialog,
 * and rely on a timer ticking inside that dialog's event loop to read the dialog and end it. Show
 * must therefore run its dialog on the calling thread.
 */
#include "platform/ui/DlgInspect.h"

#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <QWindow>
#include <cstring>

#include "platform/ui/DlgFormsInternal.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/WidgetsInternal.h"

// The height for a wrapping text is taken at the widget's present width, so it means something
// only once the layout has placed the widget.
TSize DlgControlSizeHint(const TDlgControl* Control) {
  QWidget* w = dlg_detail::WidgetOf(Control);
  if (!w) return {};
  // A wrapping text needs the height of its lines at the width it has, and no less width than
  // its smallest.
  if (w->hasHeightForWidth()) return TSize(w->minimumSizeHint().width(), w->heightForWidth(w->width()));
  const QSize s = w->sizeHint();
  return TSize(s.width(), s.height());
}

TSize DlgControlMinimumSizeHint(const TDlgControl* Control) {
  QWidget* w = dlg_detail::WidgetOf(Control);
  if (!w) return {};
  const QSize s = w->minimumSizeHint();
  return TSize(s.width(), s.height());
}

bool DlgControlShowing(const TDlgControl* Control) {
  QWidget* w = dlg_detail::WidgetOf(Control);
  return w && w->isVisible();
}

// The native window handle is null until the window is first made, which counts as not exposed.
bool DlgFormExposed(const TDlgForm* Form) {
  QWidget* top = dlg_detail::FormWindow(Form);
  const QWindow* window = top ? top->windowHandle() : nullptr;
  return window && window->isExposed();
}

double DlgFormPixelRatio(const TDlgForm* Form) {
  QWidget* top = dlg_detail::FormWindow(Form);
  return top ? top->devicePixelRatioF() : 1.0;
}

// Reaches the window through the first control that has a widget, so a form without one gives an
// empty picture. The picture is in device pixels: at a pixel ratio of 2 it is twice the window's
// size each way.
TPixelImage DlgGrabForm(const TDlgForm* Form) {
  TPixelImage r;
  QWidget* top = nullptr;
  for (const TDlgControl* c : Form->Controls())
    if (QWidget* w = dlg_detail::WidgetOf(c)) {
      top = w->window();
      break;
    }
  if (!top) return r;
  const QImage image = top->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  r.Resize(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) r.At(x, y) = line[x];
  }
  return r;
}

TPixelImage GrabScreenImage(std::uintptr_t Window) {
  TPixelImage r;
  QScreen* screen = GuiSessionRunning() ? QGuiApplication::primaryScreen() : nullptr;
  if (!screen) return r;
  // The whole screen through the primary monitor, reaching out to the others.
  const QRect all = screen->virtualGeometry(), own = screen->geometry();
  // Offsets are relative to the primary monitor: with another one 1920 wide to its left, the grab
  // starts at x = -1920.
  const QPixmap grabbed = Window
                              ? screen->grabWindow(static_cast<WId>(Window))
                              : screen->grabWindow(0, all.x() - own.x(), all.y() - own.y(), all.width(), all.height());
  // This format has 4 bytes per pixel with the top byte 0xFF, which makes the result opaque and
  // lets whole rows be copied below.
  const QImage image = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) return r;
  r.Allocate(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(&r.At(0, y), image.constScanLine(y), static_cast<std::size_t>(image.width()) * 4);
  return r;
}

namespace {

// Under AutoText the label itself decides from its text, so the same toolkit guess is asked here.
bool ShowsMarkup(const QLabel* Label) {
  return Label->textFormat() == Qt::RichText ||
         (Label->textFormat() == Qt::AutoText && Qt::mightBeRichText(Label->text()));
}

}  // namespace

bool DlgControlShowsMarkup(const TDlgControl* Control) {
  const auto* label = qobject_cast<const QLabel*>(dlg_detail::WidgetOf(Control));
  return label && ShowsMarkup(label);
}

namespace {

// Runs Show and, once a modal dialog of type TDialog is active, hands it to Answer, which ends it.
template <class TDialog, class TAnswer>
void WatchModal(const std::function<void()>& Show, TAnswer&& Answer) {
  // Local to the call: if Show returns without such a dialog, the timer goes with it and Answer
  // never runs.
  QTimer watch;
  watch.setInterval(10);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    // Stopped before Answer, which may run an event loop of its own; further ticks there would
    // answer the same dialog again.
    watch.stop();
    Answer(dialog);
  });
  watch.start();
  Show();
}

}  // namespace

TSeenMessageBox WatchMessageBox(const std::function<void()>& Show) {
  TSeenMessageBox seen;
  WatchModal<QMessageBox>(Show, [&](QMessageBox* box) {
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    seen.Seen = true;
    seen.Text = widgets_detail::FromQ(box->text());
    // When the label is not found under the toolkit's internal name, the text is reported as
    // markup rather than passed as plain.
    seen.Markup = !label || ShowsMarkup(label);
    box->done(0);
  });
  return seen;
}

TSeenColorDialog WatchColorDialog(const std::function<void()>& Show, std::uint32_t Choose) {
  TSeenColorDialog seen;
  WatchModal<QColorDialog>(Show, [&](QColorDialog* dialog) {
    seen.Seen = true;
    // Read before Choose replaces it.
    seen.Start = dialog->currentColor().rgba();
    dialog->setCurrentColor(QColor::fromRgba(Choose));
    dialog->accept();
  });
  return seen;
}

TSeenFileDialog WatchFileDialog(const std::function<void()>& Show, int WaitSeconds) {
  TSeenFileDialog seen;
  WatchModal<QFileDialog>(Show, [&](QFileDialog* dialog) {
    seen.Seen = true;
    const auto* view = dialog->findChild<QTreeView*>();
    // False while the model has no rows, as the folder's entries arrive only after the dialog is
    // up.
    const auto whole = [&] {
      const QAbstractItemModel* model = view ? view->model() : nullptr;
      if (!model || model->rowCount(view->rootIndex()) == 0) return false;
      const QHeaderView* header = view->header();
      // Column 0, the name, is left out of the width check, but it counts in the header's total
      // length below.
      for (int c = 1; c < header->count(); ++c)
        if (!header->isSectionHidden(c) &&
            header->sectionSize(c) < static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c))
          return false;
      return header->length() <= view->viewport()->width();
    };
    QElapsedTimer waited;
    waited.start();
    // Each round runs the event loop for about 10 ms, so that the dialog can load and lay itself
    // out. The check comes before the clock, so even a wait of 0 checks once, and the last check
    // is the one reported.
    while (!(seen.ColumnsWhole = whole()) && waited.elapsed() < WaitSeconds * 1000LL) {
      QEventLoop pause;
      QTimer::singleShot(10, &pause, &QEventLoop::quit);
      pause.exec();
    }
    // Also filled after a timeout, with what the columns hold by then; without a detail view it
    // stays empty.
    if (const QAbstractItemModel* model = view ? view->model() : nullptr)
      for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
        seen.FirstEntry.push_back(widgets_detail::FromQ(model->index(0, c, view->rootIndex()).data().toString()));
    dialog->reject();
  });
  return seen;
}
