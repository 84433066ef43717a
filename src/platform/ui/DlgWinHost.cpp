/*
 * Lends a control's native window to a cell of a dialog form. Attach moves the window into a host
 * widget, each resize of that widget passes its size to the control, and Detach takes the window
 * out again. Both the host control and the widget detach on destruction, so either may go first.
 */
#include "platform/ui/DlgWinHost.h"

#include <QPointer>
#include <QResizeEvent>
#include <QWidget>

#include "platform/ui/Controls.h"
#include "platform/ui/DlgFormsInternal.h"
#include "platform/ui/NativeWindow.h"

const TClassInfo& TDlgWinControlHost::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TDlgWinControlHost>(u"TDlgWinControlHost", &TDlgControl::StaticClassInfo()).Build();
  return info;
}

namespace {

// The cell's widget: the control's window is its only child and fills it.
class THostWidget : public QWidget {
 public:
  explicit THostWidget(QWidget* Parent) : QWidget(Parent) {
    setMinimumSize(40, 40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  ~THostWidget() override { Detach(); }
  TWinControl* Control = nullptr;
  // Becomes null by itself if the control destroys its window first.
  QPointer<QWidget> Window;

  // Qt deletes child widgets with their parent, hence the release; a window that has since moved
  // to another parent is left alone. A second call does nothing.
  void Detach() {
    // The window belongs to the control, never to the form: it leaves before the form's widgets go.
    if (Window && Window->parentWidget() == this) {
      Window->hide();
      Window->setParent(nullptr);
    }
    Window = nullptr;
  }

  void Fit() {
    if (Control) Control->SetBounds(0, 0, width(), height());
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    Fit();
  }
};

}  // namespace

TDlgWinControlHost::TDlgWinControlHost(TDlgForm* Form, TWinControl* Control)
    : TDlgControl(Form, std::make_unique<TDlgControlData>(new THostWidget(dlg_detail::FormBody(Form)))),
      FControl(Control) {
  Attach();
}

TDlgWinControlHost::~TDlgWinControlHost() {
  if (auto* h = dynamic_cast<THostWidget*>(FData->Widget.data())) h->Detach();
}

void TDlgWinControlHost::Attach() {
  auto* h = dynamic_cast<THostWidget*>(FData->Widget.data());
  if (!h || !FControl) return;
  h->Detach();
  h->Control = FControl;
  // The window must exist before its handle can be turned into a widget.
  FControl->HandleNeeded();
  QWidget* w = NativeWidgetOf(FControl->GetHandle());
  if (!w) return;
  w->setParent(h);
  h->Window = w;
  h->Fit();
  // Qt hides a widget when its parent changes, so it has to be shown again.
  w->show();
}
