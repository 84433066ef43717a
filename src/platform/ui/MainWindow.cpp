#include "platform/ui/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHideEvent>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "platform/ui/GuiSession.h"
#include "platform/ui/MainWindowInternal.h"
#include "platform/ui/NativeWindow.h"
#include "platform/ui/WidgetsInternal.h"

namespace main_window_detail {

QString MainWindowText(const UnicodeString& s) {
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace main_window_detail

using main_window_detail::MainWindowText;

// The frame widget: its close button asks the form; moves, sizes and the first paint of the
// client area are told to the form.
class TMainFrameWidget : public QMainWindow {
 public:
  explicit TMainFrameWidget(TMainWindowForm* form) : FForm(form) { setAttribute(Qt::WA_DeleteOnClose, false); }
  TMainWindowForm* FForm;
  bool FPainted = false;
  bool FAwaitingPaint = false;  // counted in MainWindowAwaitsPaint
  ~TMainFrameWidget() override { StopAwaitingPaint(); }
  void StopAwaitingPaint() {
    if (FAwaitingPaint) widgets_detail::MainWindowAwaitsPaint(/*Awaits=*/false);
    FAwaitingPaint = false;
  }
  bool FSizing = false;
  QTimer* FSizeEnd = nullptr;
  QObject* FWatcher = nullptr;  // the client area's watcher (a child of this widget)

 protected:
  void hideEvent(QHideEvent* e) override {
    StopAwaitingPaint();
    QMainWindow::hideEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    // The form decides; a window it lets go is hidden by Close.
    e->ignore();
    if (FForm) FForm->Close();
  }
  void moveEvent(QMoveEvent* e) override {
    QMainWindow::moveEvent(e);
    if (FForm && isWindow()) {
      const QPoint p = pos();
      FForm->TControl::SetBounds(p.x(), p.y(), FForm->GetWidth(), FForm->GetHeight());
    }
    SizeMoveStep();
  }
  void resizeEvent(QResizeEvent* e) override {
    QMainWindow::resizeEvent(e);
    if (isVisible()) SizeMoveStep();
  }

 public:
  // Moves and sizes come in bursts while the person drags: the first starts the burst, a quiet
  // quarter second ends it.
  void SizeMoveStep() {
    if (!FForm || !isVisible()) return;
    if (!FSizing) {
      FSizing = true;
      if (FForm->OnEnterSizeMove) FForm->OnEnterSizeMove(FForm);
    }
    if (!FSizeEnd) {
      FSizeEnd = new QTimer(this);
      FSizeEnd->setSingleShot(true);
      QObject::connect(FSizeEnd, &QTimer::timeout, this, [this] {
        FSizing = false;
        if (FForm && FForm->OnExitSizeMove) FForm->OnExitSizeMove(FForm);
      });
    }
    FSizeEnd->start(250);
  }
};

// Watches the client area (the central widget): its size is the form's; its first paint is the
// window's.
class TMainClientWatcher : public QObject {
 public:
  TMainClientWatcher(TMainWindowForm* form, TMainFrameWidget* frame) : QObject(frame), FForm(form), FFrame(frame) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Resize) {
      auto* w = static_cast<QWidget*>(o);
      if (auto* n = dynamic_cast<TNativeWindow*>(w); n && FForm)
        FForm->TControl::SetBounds(FForm->GetLeft(), FForm->GetTop(), n->width(), n->height());
    } else if ((e->type() == QEvent::Paint || (o == FFrame && e->type() == QEvent::UpdateRequest)) &&
               !FFrame->FPainted && FFrame->isVisible()) {
      // The client area itself paints only where its controls leave it room: when they cover it
      // all, the window's own update request (which paints them) tells the first paint.
      FFrame->FPainted = true;
      // Told once the paint is done.
      QPointer<TMainFrameWidget> frame = FFrame;
      QMetaObject::invokeMethod(
          FFrame,
          [frame] {
            if (frame && frame->FForm && frame->FForm->OnFirstPaint) frame->FForm->OnFirstPaint(frame->FForm);
            // What waited for the window to be seen may come now.
            if (frame) frame->StopAwaitingPaint();
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  TMainWindowForm* FForm;
  TMainFrameWidget* FFrame;
};

struct TMainWindowForm::TFrame {
  std::unique_ptr<TMainFrameWidget> Widget;
};

TAVRELO_CLASS_INFO(TMainWindowForm, TForm)

TMainWindowForm::TMainWindowForm(TComponent* AOwner) : TForm(AOwner) {}

TMainWindowForm::~TMainWindowForm() {
  // The frame goes after the client area, which it holds.
  DestroyHandle();
}

QMainWindow* MainWindowWidget(TMainWindowForm& Form) {
  if (!GuiSessionRunning()) return nullptr;
  Form.HandleNeeded();
  return Form.Frame() ? Form.Frame()->Widget.get() : nullptr;
}

void TMainWindowForm::CreateWnd() {
  TForm::CreateWnd();
  auto* native = static_cast<TNativeWindow*>(NativeWidgetOf(GetHandle()));
  FFrame = std::make_unique<TFrame>();
  auto* frame = new TMainFrameWidget(this);
  FFrame->Widget.reset(frame);
  if (!FWindowClassName.empty()) frame->setObjectName(MainWindowText(FWindowClassName));
  frame->setWindowTitle(MainWindowText(GetCaption()));
  native->setParent(frame);
  frame->setCentralWidget(native);
  frame->FWatcher = new TMainClientWatcher(this, frame);
  native->installEventFilter(frame->FWatcher);
  native->Client()->installEventFilter(frame->FWatcher);
  frame->installEventFilter(frame->FWatcher);
  native->show();
  // The frame takes the size that leaves the form its client area.
  if (QLayout* l = frame->layout()) l->activate();
  const QSize around = frame->size() - native->size();
  frame->resize(std::max(0, GetWidth()) + std::max(0, around.width()),
                std::max(0, GetHeight()) + std::max(0, around.height()));
  frame->move(GetLeft(), GetTop());
}

void TMainWindowForm::DestroyWnd() {
  std::unique_ptr<TFrame> frame = std::move(FFrame);
  if (frame && frame->Widget) frame->Widget->FForm = nullptr;
  // The client area (owned by the handle) leaves the frame before the frame goes.
  if (HandleAllocated()) {
    if (QWidget* native = NativeWidgetOf(GetHandle())) {
      if (frame && frame->Widget && frame->Widget->FWatcher) {
        native->removeEventFilter(frame->Widget->FWatcher);
        if (auto* n = dynamic_cast<TNativeWindow*>(native)) n->Client()->removeEventFilter(frame->Widget->FWatcher);
      }
      if (frame && frame->Widget && frame->Widget->centralWidget() == native) {
        frame->Widget->takeCentralWidget();
        native->hide();
        native->setParent(nullptr);
      }
    }
  }
  TForm::DestroyWnd();
  frame.reset();
}

void TMainWindowForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The window's own geometry is the frame's business: the windowed control's SetBounds would
  // move the client area inside the frame.
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);  // NOLINT(bugprone-parent-virtual-call)
  if (!FFrame || !FFrame->Widget) return;
  QMainWindow* frame = FFrame->Widget.get();
  QWidget* native = frame->centralWidget();
  if (!native) return;
  if (QLayout* l = frame->layout()) l->activate();
  const QSize around = frame->size() - native->size();
  frame->resize(std::max(0, AWidth) + std::max(0, around.width()), std::max(0, AHeight) + std::max(0, around.height()));
  frame->move(ALeft, ATop);
}

void TMainWindowForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
      if (FFrame && FFrame->Widget) FFrame->Widget->setWindowTitle(MainWindowText(GetCaption()));
      TForm::Dispatch(Message);
      break;
    case CM_VISIBLECHANGED:
      TForm::Dispatch(Message);
      if (FFrame && FFrame->Widget && !GetVisible()) FFrame->Widget->hide();
      break;
    default: TForm::Dispatch(Message);
  }
}

void TMainWindowForm::Show() {
  SetVisible(true);
  if (!GuiSessionRunning()) return;
  HandleNeeded();
  QMainWindow* frame = FFrame->Widget.get();
  if (!FPlaced) FitIntoScreen();
  if (!FPlaced && GetPosition() == poScreenCenter) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      if (QLayout* l = frame->layout()) l->activate();
      const QRect area = screen->availableGeometry();
      const QSize size = frame->size();
      frame->move(area.x() + std::max(0, (area.width() - size.width()) / 2),
                  area.y() + std::max(0, (area.height() - size.height()) / 2));
    }
  }
  FPlaced = true;
  ShowingHandlesNeeded();
  if (!FFrame->Widget->FPainted && !FFrame->Widget->FAwaitingPaint) {
    FFrame->Widget->FAwaitingPaint = true;
    widgets_detail::MainWindowAwaitsPaint(/*Awaits=*/true);
  }
  frame->show();
  DoShow();
  BringToFront();
}

void TMainWindowForm::FitIntoScreen() {
  QMainWindow* frame = FFrame ? FFrame->Widget.get() : nullptr;
  QScreen* screen = frame && frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
  if (!frame || !screen || !frame->centralWidget()) return;
  if (QLayout* l = frame->layout()) l->activate();
  // The screen's free area in the window's own pixels (a scaled screen has fewer), less the
  // window system's frame: its known size once shown, else a title bar's height.
  const QRect area = screen->availableGeometry();
  int frameW = frame->frameGeometry().width() - frame->width(),
      frameH = frame->frameGeometry().height() - frame->height();
  if (frameH <= 0) frameH = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
  const int w = std::min(frame->width(), area.width() - std::max(0, frameW));
  const int h = std::min(frame->height(), area.height() - std::max(0, frameH));
  if (w == frame->width() && h == frame->height()) return;
  // SetBounds takes the client's size: the menu bar, tool bars and status bar come around it.
  const QSize around = frame->size() - frame->centralWidget()->size();
  SetBounds(GetLeft(), GetTop(), std::max(1, w - around.width()), std::max(1, h - around.height()));
}

TRect TMainWindowForm::FrameScreenRect() const {
  const QMainWindow* frame = FFrame ? FFrame->Widget.get() : nullptr;
  if (!frame || !frame->isVisible()) return {};
  const QRect g = frame->frameGeometry();
  return TRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

void TMainWindowForm::Hide() { SetVisible(false); }

bool TMainWindowForm::IsShowing() const {
  return GetVisible() && FFrame && FFrame->Widget && FFrame->Widget->isVisible();
}

bool TMainWindowForm::HasBeenPainted() const { return FFrame && FFrame->Widget && FFrame->Widget->FPainted; }

bool TMainWindowForm::GetRightToLeft() const {
  // A window not made yet takes the program's direction when it is made.
  if (!FFrame || !FFrame->Widget) return ToolkitRightToLeft();
  return FFrame->Widget->layoutDirection() == Qt::RightToLeft;
}

bool TMainWindowForm::Close() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  if (!canClose) return false;
  Hide();
  if (OnClose) OnClose(this);
  return true;
}

void TMainWindowForm::BringToFront() {
  if (!FFrame || !FFrame->Widget) return;
  QMainWindow* frame = FFrame->Widget.get();
  if (frame->isMinimized()) frame->setWindowState((frame->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) frame->raise();
  frame->activateWindow();
}

void TMainWindowForm::RunUntilClosed() {
  while (IsShowing()) WaitMessage();
}
