/*
 * Turns the toolkit's input-method events into the IME messages of a control and draws the text
 * being composed in a floating label. An event reaches the client area, and Announce updates the
 * window's TInputContext and sends the messages; the control reads the strings back from that
 * context while it handles them. The Imm functions work on the same context, so a new font or
 * position redraws the label at once. Handlers run synchronously and may destroy the window, which
 * decides the order of many steps here.
 */
#include "platform/ui/Imm.h"

#include <QApplication>
#include <QFont>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QLabel>
#include <algorithm>
#include <cstring>

#include "platform/ui/NativeWindow.h"
#include "platform/ui/WidgetsInternal.h"

using widgets_detail::FromQ;
using widgets_detail::ToQ;

namespace {

// Starts from the widget's font and overrides only what the LOGFONTW states: an empty face, a zero
// height or a zero weight keeps the widget's value, while italic is always taken. The sign of the
// height is dropped, so -16 and 16 both give 16 pixels.
QFont CompositionFont(const TInputContext& c, const QWidget* w) {
  QFont f = w->font();
  if (!c.FontSet) return f;
  // The search stops at the array's end, so a face name filling all LF_FACESIZE units needs no
  // terminator.
  const UnicodeString face(c.Font.lfFaceName, std::find(c.Font.lfFaceName, c.Font.lfFaceName + LF_FACESIZE, u'\0'));
  if (!face.empty()) f.setFamily(ToQ(face));
  if (c.Font.lfHeight != 0) f.setPixelSize(std::max<int>(1, std::abs(static_cast<int>(c.Font.lfHeight))));
  if (c.Font.lfWeight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp<int>(c.Font.lfWeight, 1, 1000)));
  f.setItalic(c.Font.lfItalic != 0);
  return f;
}

// Where the composition shows: at the window's point, kept inside the area of a CFS_RECT window.
QPoint CompositionPoint(const TInputContext& c) {
  QPoint p(c.Form.ptCurrentPos.X, c.Form.ptCurrentPos.Y);
  if (c.Form.dwStyle & CFS_RECT) {
    const TRect& a = c.Form.rcArea;
    // Right and Bottom are exclusive: with Left 10 and Right 50, an x of 80 becomes 49. An empty
    // area is skipped because std::clamp needs its lower bound not above the upper one.
    if (a.Right > a.Left) p.setX(std::clamp<int>(p.x(), a.Left, a.Right - 1));
    if (a.Bottom > a.Top) p.setY(std::clamp<int>(p.y(), a.Top, a.Bottom - 1));
  }
  return p;
}

// Shows the composition where the control put the composition window, or hides it. Like the
// window system's composition window it floats over the top-level window: a window that lies
// inside a tiny or hidden parent (the page-layout editor's inner editors) still shows it where
// the composition window points.
void UpdateOverlay(TInputContext& c) {
  QWidget* client = c.Window ? c.Window->Client() : nullptr;
  if (!client) return;
  if (c.Composition.empty()) {
    if (c.Overlay) c.Overlay->hide();
    return;
  }
  QWidget* top = client->window();
  // The window may have moved to another top-level window since the label was made. Deleting it
  // nulls the QPointer, so the next test builds a new one under the right parent.
  if (c.Overlay && c.Overlay->parentWidget() != top) delete c.Overlay.data();
  if (!c.Overlay) {
    c.Overlay = new QLabel(top);  // owned by the top-level window, freed with the context
    c.Overlay->setTextFormat(Qt::PlainText);
    c.Overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    c.Overlay->setAutoFillBackground(true);
    c.Overlay->setFocusPolicy(Qt::NoFocus);
  }
  QFont f = CompositionFont(c, client);
  f.setUnderline(true);
  c.Overlay->setFont(f);
  c.Overlay->setText(ToQ(c.Composition));
  c.Overlay->adjustSize();
  c.Overlay->move(client->mapTo(top, CompositionPoint(c)));
  c.Overlay->show();
  c.Overlay->raise();
}

// Order matters: committed text is announced first, then the new composition, and the end is sent
// only when no composition follows. A commit of "ab" outside a composition thus gives start,
// result and end. After each Send the context may be gone with its window, so alive is checked
// before c is touched again.
void Announce(TInputContext& c, const UnicodeString& Commit, const UnicodeString& Composition) {
  TNativeWindow* w = c.Window;
  QPointer<QWidget> alive(w);
  auto start = [&] {
    if (c.Composing) return;
    // Set before the message, so that a nested call from the handler does not announce a second
    // start.
    c.Composing = true;
    w->Send(WM_IME_STARTCOMPOSITION, 0, 0);
  };
  if (!Commit.empty()) {
    start();
    if (!alive) return;
    // The label goes before the result is announced, so the control does not insert the text while
    // it is still shown as being composed.
    c.Composition.clear();
    UpdateOverlay(c);
    c.Result = Commit;
    w->Send(WM_IME_COMPOSITION, Commit.back(), static_cast<LPARAM>(GCS_RESULTSTR));
    if (!alive) return;
    // The result can be read only during its message.
    c.Result.clear();
  }
  if (!Composition.empty()) {
    start();
    if (!alive) return;
    c.Composition = Composition;
    w->Send(WM_IME_COMPOSITION, Composition.back(), static_cast<LPARAM>(GCS_COMPSTR | GCS_CURSORPOS));
    if (!alive) return;
    // Drawn after the message, so a position or font the control sets while handling it is already
    // in use.
    UpdateOverlay(c);
  } else if (c.Composing) {
    c.Composition.clear();
    UpdateOverlay(c);
    // All state is settled before the last message, since nothing may touch c after it.
    c.Composing = false;
    w->Send(WM_IME_ENDCOMPOSITION, 0, 0);
  }
}

}  // namespace

// Overlay is null when the top-level window has already deleted the label, and deleting null does
// nothing.
TInputContext::~TInputContext() { delete Overlay.data(); }

// Created on first use; later calls return the same object, whose address serves as the HIMC.
TInputContext& TNativeWindow::InputContext() {
  if (!FInputContext) {
    FInputContext = std::make_unique<TInputContext>();
    FInputContext->Window = this;
  }
  return *FInputContext;
}

void TClientArea::inputMethodEvent(QInputMethodEvent* e) {
  Announce(FOwner->InputContext(), FromQ(e->commitString()), FromQ(e->preeditString()));
  e->accept();
}

QVariant TClientArea::inputMethodQuery(Qt::InputMethodQuery query) const {
  TInputContext& c = FOwner->InputContext();
  switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: {
      // The input method places its candidate list under the composition.
      const QPoint p = CompositionPoint(c);
      return QRect(p, QSize(1, QFontMetrics(CompositionFont(c, this)).height()));
    }
    case Qt::ImFont: return CompositionFont(c, this);
    default: return QWidget::inputMethodQuery(query);
  }
}

HIMC ImmGetContext(HWND Wnd) {
  auto* w = static_cast<TNativeWindow*>(NativeWidgetOf(Wnd));
  return w ? &w->InputContext() : nullptr;
}

BOOL ImmReleaseContext(HWND Wnd, HIMC Context) { return Wnd && Context ? TRUE : FALSE; }

BOOL ImmSetCompositionFontW(HIMC Context, const LOGFONTW* Font) {
  if (!Context || !Font) return FALSE;
  Context->Font = *Font;
  Context->FontSet = true;
  UpdateOverlay(*Context);
  return TRUE;
}

BOOL ImmSetCompositionWindow(HIMC Context, const COMPOSITIONFORM* Form) {
  if (!Context || !Form) return FALSE;
  Context->Form = *Form;
  UpdateOverlay(*Context);
  // A real input method moves its candidate list with it.
  if (Context->Window && Context->Window->Client()->hasFocus())
    if (QInputMethod* im = QGuiApplication::inputMethod()) im->update(Qt::ImCursorRectangle | Qt::ImFont);
  return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC Context, COMPOSITIONFORM* Form) {
  if (!Context || !Form) return FALSE;
  *Form = Context->Form;
  return TRUE;
}

// The length is returned even when nothing is copied: for three UTF-16 units a 4-byte buffer stays
// untouched and the answer is 6.
LONG ImmGetCompositionStringW(HIMC Context, DWORD Index, void* Buf, DWORD BufLen) {
  if (!Context) return IMM_ERROR_NODATA;
  const UnicodeString* s = nullptr;
  if (Index == GCS_RESULTSTR) s = &Context->Result;
  else if (Index == GCS_COMPSTR) s = &Context->Composition;
  else return IMM_ERROR_NODATA;
  const std::size_t bytes = s->size() * 2;
  if (Buf && BufLen >= bytes && bytes) std::memcpy(Buf, s->data(), bytes);
  return static_cast<LONG>(bytes);
}

BOOL ImmNotifyIME(HIMC Context, DWORD Action, DWORD Index, DWORD /*Value*/) {
  if (!Context || Action != NI_COMPOSITIONSTR || !Context->Composing || !Context->Window) return FALSE;
  // Copied before the reset, which can bring an input-method event that changes Composition.
  const UnicodeString pending = Context->Composition;
  // The input method forgets the composition: what it held is ours to finish.
  if (QInputMethod* im = QGuiApplication::inputMethod(); im && Context->Window->Client()->hasFocus()) im->reset();
  if (Index == CPS_COMPLETE) {
    Announce(*Context, pending, UnicodeString());
    return TRUE;
  }
  if (Index == CPS_CANCEL) {
    // With both strings empty, Announce goes straight to its ending branch: no result is sent,
    // only the end message.
    Announce(*Context, UnicodeString(), UnicodeString());
    return TRUE;
  }
  return FALSE;
}

void SendInputMethodEvent(HWND Wnd, const UnicodeString& Composition, const UnicodeString& Commit) {
  QWidget* client = NativeClientOf(Wnd);
  if (!client) return;
  QList<QInputMethodEvent::Attribute> attrs;
  if (!Composition.empty())
    attrs.append(QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, static_cast<int>(Composition.size()), 1));
  QInputMethodEvent e(ToQ(Composition), attrs);
  if (!Commit.empty()) e.setCommitString(ToQ(Commit));
  // Delivered synchronously, so the control has handled the resulting messages on return and the
  // event can live on the stack.
  QCoreApplication::sendEvent(client, &e);
}

UnicodeString ShownComposition(HWND Wnd, TRect* Rect) {
  if (Rect) *Rect = TRect();
  auto* w = static_cast<TNativeWindow*>(NativeWidgetOf(Wnd));
  if (!w) return {};
  TInputContext& c = w->InputContext();
  // isHidden() tells whether the label itself was hidden, so it still counts as shown when its
  // top-level window is not on screen.
  if (!c.Overlay || c.Overlay->isHidden()) return {};
  QWidget* client = w->Client();
  // Reverses the mapping UpdateOverlay used to place the label, from the top-level window back to
  // client coordinates.
  const QPoint p =
      c.Overlay->parentWidget() ? client->mapFrom(c.Overlay->parentWidget(), c.Overlay->pos()) : c.Overlay->pos();
  if (Rect) *Rect = TRect(p.x(), p.y(), p.x() + c.Overlay->width(), p.y() + c.Overlay->height());
  return FromQ(c.Overlay->text());
}
