/*
 * Scrolls a control repeatedly according to how far the pointer is from the point where the
 * panning began. StartControlPanning makes the panning object, from the installed class or the
 * base one, and keeps it as the single active one. A timer then drives PanTick, which turns the
 * offset into line-scroll messages, while an event filter on the whole application waits for the
 * button or key that ends it. Stopping halts the timer and the filter but does not free the
 * object.
 */
#include "platform/ui/Panning.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "platform/ui/GuiSession.h"

namespace {

TPanningWindowClass& PanningClass() {
  static TPanningWindowClass c;
  return c;
}

std::unique_ptr<TPanningWindow>& Active() {
  static std::unique_ptr<TPanningWindow> active;
  return active;
}

constexpr WPARAM SB_LINEUP_ = 0, SB_LINEDOWN_ = 1;

}  // namespace

// Ends the panning on the next button or on Escape; a middle release ends it only once the
// pointer moved beyond the drag threshold (a click starts a panning that the next click ends).
struct TPanningWindow::TImpl : QObject {
  TPanningWindow* Owner;
  QTimer Timer;
  bool Moved = false;
  explicit TImpl(TPanningWindow* o) : Owner(o) {
    Timer.setInterval(20);
    QObject::connect(&Timer, &QTimer::timeout, [this] { Owner->PanTick(); });
  }
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      // Answering true swallows the event, so the click that ends the panning does not also act on
      // what lies under it.
      case QEvent::MouseButtonDblClick: Stop(); return true;
      case QEvent::MouseButtonRelease:
        if (Moved) Stop();
        return true;
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
          Stop();
          return true;
        }
        return false;
      default: return false;
    }
  }
  // The object stays until the next panning replaces it (freeing it here would free this filter
  // while it filters).
  void Stop() { Owner->StopPanning(); }
};

TPanningWindow::TPanningWindow(TWinControl* Control) : FImpl(std::make_unique<TImpl>(this)), FControl(Control) {}

// The body runs before the members are destroyed, so FImpl still exists when its filter and timer
// are taken down.
TPanningWindow::~TPanningWindow() { StopPanning(); }

TPanOptions TPanningWindow::GetPanOptions() {
  TPanOptions o;
  if (!FControl) return o;
  // Read anew for each step, so a scroll bar that comes or goes during the panning counts at once.
  const DWORD style = FControl->GetWindowStyle();
  if (style & WS_VSCROLL) o.Include(poVertical);
  if (style & WS_HSCROLL) o.Include(poHorizontal);
  return o;
}

bool TPanningWindow::StartPanning(TPoint ScreenOrigin) {
  if (!FControl || GetPanOptions().Empty()) return false;
  FOrigin = ScreenOrigin;
  FPanning = true;
  FImpl->Moved = false;
  // Without a running session there is neither timer nor filter, but the panning counts as started
  // and PanTick can be called directly.
  if (GuiSessionRunning()) {
    qApp->installEventFilter(FImpl.get());
    FImpl->Timer.start();
  }
  return true;
}

void TPanningWindow::StopPanning() {
  if (!FPanning) return;
  FPanning = false;
  FImpl->Timer.stop();
  if (GuiSessionRunning()) qApp->removeEventFilter(FImpl.get());
}

void TPanningWindow::PanTick() {
  if (!FPanning) return;
  TPoint p;
  GetCursorPos(&p);
  const int dx = p.X - FOrigin.X, dy = p.Y - FOrigin.Y;
  const int threshold = std::max(GetSystemMetrics(SM_CXDRAG), 1);
  if (std::abs(dx) >= threshold || std::abs(dy) >= threshold) FImpl->Moved = true;
  Pan(dx, dy);
}

void TPanningWindow::Pan(int DX, int DY) {
  if (!FControl) return;
  const TPanOptions o = GetPanOptions();
  // The minimum of 1 avoids a division by zero. With a threshold of 10, an offset of 25 sends two
  // line steps and one of 9 sends none, so a pointer farther away scrolls faster.
  const int threshold = std::max(GetSystemMetrics(SM_CXDRAG), 1);
  if (o.Contains(poHorizontal))
    for (int i = 0; i < std::abs(DX) / threshold; ++i)
      FControl->Perform(WM_HSCROLL, DX < 0 ? SB_LINEUP_ : SB_LINEDOWN_, 0);
  if (o.Contains(poVertical))
    for (int i = 0; i < std::abs(DY) / threshold; ++i)
      FControl->Perform(WM_VSCROLL, DY < 0 ? SB_LINEUP_ : SB_LINEDOWN_, 0);
}

void SetPanningWindowClass(TPanningWindowClass Class) { PanningClass() = std::move(Class); }

bool StartControlPanning(TWinControl* Control, TPoint ScreenPoint) {
  if (!Control) return false;
  if (Active()) {
    Active()->StopPanning();
    Active().reset();
  }
  std::unique_ptr<TPanningWindow> w =
      PanningClass() ? PanningClass()(Control) : std::make_unique<TPanningWindow>(Control);
  if (!w || !w->StartPanning(ScreenPoint)) return false;
  // Kept only once it has started, so a refused start leaves no active panning; the earlier one
  // has ended by then.
  Active() = std::move(w);
  return true;
}

// A stopped panning may still be held, so IsPanning decides.
TPanningWindow* ActivePanning() { return Active() && Active()->IsPanning() ? Active().get() : nullptr; }
