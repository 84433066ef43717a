#include "platform/ui/DlgHost.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>
#include <algorithm>

#include "platform/ui/DlgFormsInternal.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/NativeWindow.h"

TAVRELO_CLASS_INFO(TDlgWinControlHost, TDlgControl)

// Named apart from the other units' helpers: the library is built as one unit.
namespace dlghost_detail {

class TDlgHostCell;

// The windowed parent of the hosted control. Its window stands in the cell (made again there if
// the window is ever made again), so the hosted control's window, made inside its parent's as
// every child's is, stands in the cell too. It is the top of the hosted control's chain of
// parents: Enter and Escape that the control does not want arrive here and go to the form.
class TDlgHostWindow : public TWinControl {
 public:
  explicit TDlgHostWindow(TDlgHostCell* Cell) : TWinControl(nullptr), FCell(Cell) {}
  void Dispatch(TMessage& Message) override;
  void DetachCell() { FCell = nullptr; }

 protected:
  void CreateWnd() override;

 private:
  TDlgHostCell* FCell;
};

// The cell's widget in the form's grid.
class TDlgHostCell : public QWidget {
 public:
  explicit TDlgHostCell(QWidget* Parent) : QWidget(Parent) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  ~TDlgHostCell() override;
  QSize sizeHint() const override { return Preferred; }
  QSize minimumSizeHint() const override { return Preferred; }
  QSize Preferred{200, 100};
  TDlgWinControlHostData* Host = nullptr;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* Watched, QEvent* e) override;
};

}  // namespace dlghost_detail

using dlghost_detail::TDlgHostCell;
using dlghost_detail::TDlgHostWindow;

struct TDlgWinControlHostData {
  QPointer<TDlgHostCell> Cell;
  std::unique_ptr<TDlgHostWindow> Window;

  TWinControl* Control() const {
    if (!Window) return nullptr;
    for (int i = 0; i < Window->ControlCount(); ++i)
      if (auto* w = dynamic_cast<TWinControl*>(Window->GetControl(i))) return w;
    return nullptr;
  }
  // The window and the hosted control take the cell's size.
  void Fit() {
    if (!Cell || !Window) return;
    const int w = Cell->width(), h = Cell->height();
    Window->SetBounds(0, 0, w, h);
    for (int i = 0; i < Window->ControlCount(); ++i) Window->GetControl(i)->SetBounds(0, 0, w, h);
  }
  // The windows go before the cell's widget, which would otherwise free them as its children.
  void ReleaseWindows() {
    if (Window) Window->DestroyHandle();
  }
};

namespace dlghost_detail {

TDlgHostCell::~TDlgHostCell() {
  if (Host) {
    Host->ReleaseWindows();
    if (Host->Window) Host->Window->DetachCell();
    Host->Cell = nullptr;
  }
}

void TDlgHostCell::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (Host) Host->Fit();
}

bool TDlgHostCell::eventFilter(QObject* Watched, QEvent* e) {
  // The hosted control's window is made inside the host window's client area: the cell hands
  // the focus on to it (and so Focused and the form's tab order find the control in the cell).
  if (e->type() == QEvent::ChildAdded) {
    auto* c = static_cast<QChildEvent*>(e);
    if (c->child() && c->child()->isWidgetType()) setFocusProxy(static_cast<QWidget*>(c->child()));
  }
  return QWidget::eventFilter(Watched, e);
}

void TDlgHostWindow::CreateWnd() {
  TWinControl::CreateWnd();
  auto* frame = static_cast<TNativeWindow*>(NativeWidgetOf(GetHandle()));
  if (!FCell || !frame) return;
  // Made as a window of its own (it has no parent control): it becomes a child of the cell.
  frame->setParent(FCell);
  frame->setGeometry(0, 0, FCell->width(), FCell->height());
  frame->Relayout();
  frame->show();
  frame->Client()->installEventFilter(FCell);
  // In the focus chain right at the cell's place among the form's controls.
  QWidget* before = FCell->previousInFocusChain();
  if (before && before != frame) QWidget::setTabOrder(before, frame);
}

void TDlgHostWindow::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_DIALOGKEY && FCell) {
    const auto key = static_cast<WORD>(Message.WParam & 0xFFFF);
    if (key == VK_RETURN || key == VK_ESCAPE) {
      // The form presses its default button or cancels, as for the key pressed on any of its
      // controls that does not take it.
      QPointer<QWidget> window(FCell->window());
      QKeyEvent press(QEvent::KeyPress, key == VK_RETURN ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
      if (window) QApplication::sendEvent(window, &press);
      Message.Result = 1;
      return;
    }
  }
  TWinControl::Dispatch(Message);
}

// The cell's widget, made before the control that names it.
QWidget* NewHostCell(TDlgForm* Form) {
  if (!GuiSessionRunning()) throw EInvalidOperation(u"No window system to make a control on");
  return new TDlgHostCell(dlg_detail::FormBody(Form));
}

}  // namespace dlghost_detail

TDlgWinControlHost::TDlgWinControlHost(TDlgForm* Form, TWinControl* Control)
    : TDlgControl(Form, std::make_unique<TDlgControlData>(dlghost_detail::NewHostCell(Form))),
      FHost(std::make_unique<TDlgWinControlHostData>()) {
  auto* cell = static_cast<TDlgHostCell*>(FData->Widget.data());
  cell->Host = FHost.get();
  FHost->Cell = cell;
  FHost->Window = std::make_unique<TDlgHostWindow>(cell);
  FHost->Window->HandleNeeded();
  if (Control) SetControl(Control);
}

TDlgWinControlHost::~TDlgWinControlHost() {
  if (FHost->Cell) {
    FHost->Cell->Host = nullptr;
    FHost->Cell->setFocusProxy(nullptr);
  }
  // The hosted control and the windows go now; the cell's widget goes with the base.
  FHost->Window.reset();
}

TWinControl* TDlgWinControlHost::GetControl() const { return FHost->Control(); }

void TDlgWinControlHost::SetControl(TWinControl* Control) {
  if (Control && Control == GetControl()) return;
  FreeControl();
  if (!Control || !FHost->Window) return;
  // A window the control had elsewhere (a window of its own) is not the one it shows here.
  if (Control->HandleAllocated() && !Control->GetParent()) Control->DestroyHandle();
  Control->SetParent(FHost->Window.get());
  FHost->Fit();
  if (FHost->Cell) Control->HandleNeeded();
}

void TDlgWinControlHost::FreeControl() {
  if (FHost->Cell) FHost->Cell->setFocusProxy(nullptr);
  while (TWinControl* c = FHost->Control()) delete c;
}

void TDlgWinControlHost::SetPreferredSize(int Width, int Height, bool FixedHeight) {
  auto* cell = FHost->Cell.data();
  if (!cell) return;
  cell->Preferred = QSize(std::max(0, Width), std::max(0, Height));
  cell->setSizePolicy(QSizePolicy::Expanding, FixedHeight ? QSizePolicy::Fixed : QSizePolicy::Expanding);
  cell->updateGeometry();
}
