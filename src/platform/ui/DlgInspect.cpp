#include "platform/ui/DlgInspect.h"

#include <QImage>
#include <QWidget>
#include <QWindow>

#include "platform/ui/DlgFormsInternal.h"

TSize DlgControlSizeHint(const TDlgControl* Control) {
  QWidget* w = dlg_detail::WidgetOf(Control);
  if (!w) return {};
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

bool DlgFormExposed(const TDlgForm* Form) {
  QWidget* top = dlg_detail::FormWindow(Form);
  const QWindow* window = top ? top->windowHandle() : nullptr;
  return window && window->isExposed();
}

double DlgFormPixelRatio(const TDlgForm* Form) {
  QWidget* top = dlg_detail::FormWindow(Form);
  return top ? top->devicePixelRatioF() : 1.0;
}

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
