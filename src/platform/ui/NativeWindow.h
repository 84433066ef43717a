// Inside the platform only: the toolkit widgets behind a window handle.
//
// A window is a frame widget (drawn by the toolkit's style when the control asks for a client
// edge or a border) that holds the client area, the two scroll bars and the square between them.
// The client area shows what the control paints, parents the windows of child controls and
// turns the window system's input into the control's messages.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QScrollBar>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/graphics/DeviceContext.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/Imm.h"

class TNativeWindow;
class QLabel;

// The input-method state of a window (Imm.cpp): the composition under way, the result being
// announced, and the composition window (where and in which font the composition shows).
struct TInputContext {
  TNativeWindow* Window = nullptr;
  bool Composing = false;
  UnicodeString Composition, Result;
  COMPOSITIONFORM Form;
  LOGFONTW Font;
  bool FontSet = false;
  QPointer<QLabel> Overlay;  // shows the composition; a child of the top-level window
  TInputContext() = default;
  TInputContext(const TInputContext&) = delete;
  TInputContext& operator=(const TInputContext&) = delete;
  ~TInputContext();
};

// The MK_ flags of mouse messages for buttons and modifiers held.
WPARAM MouseKeyFlags(Qt::MouseButtons b, Qt::KeyboardModifiers m);

class TClientArea : public QWidget {
 public:
  explicit TClientArea(TNativeWindow* owner);

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  // Drops reach the window's registered drop target (DragDrop.cpp).
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dragLeaveEvent(QDragLeaveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  // The input method's composition and results become the IME messages of the control (Imm.cpp).
  void inputMethodEvent(QInputMethodEvent* e) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 private:
  void MouseButton(QMouseEvent* e, Cardinal down, bool dbl);
  // Sends a typed character: WM_SYSCHAR while Alt is held, else WM_CHAR; a code point outside the
  // basic plane as one WM_UNICHAR to a control that takes them, else as its two units.
  void SendCharacter(char32_t Code, bool Alt);
  TNativeWindow* FOwner;
  QPointF FPanStart;
  // The keypad digits typed while Alt is held (the window system's character-by-code entry);
  // empty when none.
  QString FAltDigits;
};

// A window's scroll bar: the toolkit's bar whose actions become WM_VSCROLL / WM_HSCROLL.
class TWindowScrollBar : public QScrollBar {
 public:
  TWindowScrollBar(TNativeWindow* owner, int bar);

 protected:
  // The wheel over a bar scrolls the window, as over its client area.
  void wheelEvent(QWheelEvent* e) override;

 private:
  void Action(int action);
  void Released();
  TNativeWindow* FOwner;
  int FBar;
};

class TNativeWindow : public QFrame {
 public:
  TNativeWindow(TWinControl* control, QWidget* parent, const TCreateParams& params);
  ~TNativeWindow() override;

  TWinControl* Control() const { return FControl; }
  TClientArea* Client() const { return FClient; }
  const TCreateParams& Params() const { return FParams; }
  // Whether the window system draws frame or scroll bars (the control then paints its client only).
  bool HasFrame() const;

  struct TBarState {
    int Min = 0, Max = 100;
    UINT Page = 0;
    int Pos = 0;
    bool Shown = false, Disabled = false;
  };
  TBarState& BarState(int bar) { return FBars[bar]; }
  TWindowScrollBar* Bar(int bar) const { return FBarWidgets[bar]; }
  // Gives the bar widget the state (range, page, position, enabled) and places everything again.
  void ApplyBar(int bar);
  // Places the client area, the bars and the corner inside the frame; a changed client size is
  // told to the control (WM_SIZE).
  void Relayout();

  // Quiet: a timer whose ticks change nothing the commands show (SetQuietTimer).
  std::uintptr_t SetTimer(std::uintptr_t id, UINT elapse, bool quiet = false);
  bool KillTimer(std::uintptr_t id);
  bool HasTimer(std::uintptr_t id) const { return FTimers.count(id) != 0; }
  // Whether the toolkit's timer qtId is one of the window's quiet timers.
  bool IsQuietTimer(int qtId) const { return FQuietTimers.count(qtId) != 0; }

  // Sends a message to the control, safely: nothing once the window is gone.
  LRESULT Send(Cardinal msg, WPARAM w, LPARAM l);

  // Messages in [first, last] posted to the window up to now are dropped when their turn comes.
  void DropPosted(Cardinal first, Cardinal last);
  // Whether a message posted with the sequence number seq is one of the dropped ones.
  bool IsDropped(Cardinal msg, std::uint64_t seq) const;

  // The drop target the window is registered with (DragDrop.cpp); null when none.
  std::shared_ptr<IDropTarget> DropTarget;
  // The input-method state of the window, made on first use (Imm.cpp).
  TInputContext& InputContext();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void timerEvent(QTimerEvent* e) override;
  bool event(QEvent* e) override;

 private:
  TWinControl* FControl;
  TCreateParams FParams;
  TClientArea* FClient;
  TWindowScrollBar* FBarWidgets[2];
  QWidget* FCorner;
  TBarState FBars[2];
  QSize FClientSize{-1, -1};
  std::map<std::uintptr_t, int> FTimers;  // our id -> the toolkit's timer id
  std::set<int> FQuietTimers;             // the toolkit's ids of the quiet ones
  std::unique_ptr<TInputContext> FInputContext;
  struct TDroppedRange {
    Cardinal First, Last;
    std::uint64_t Before;  // posted with a smaller sequence number
  };
  std::vector<TDroppedRange> FDropped;
};

struct TWindowHandleTag {
  std::unique_ptr<TNativeWindow> Widget;
};

// Memory running out in a message that a call of the program's own brings about before it returns
// (a window made or shown inside one on the screen delivers its size, and the control lays out)
// is that call's failure, not one of the event loop: while one of these lives, a message sent to
// a control that fails for want of memory is kept instead of told, and Raise() raises it again
// once the toolkit's call has returned. A message handler's own calls keep theirs in their own (Send puts the one
// alive aside while a handler runs), so a failure reaches only the call that brought it about.
class TMessageFailureKeeper {
 public:
  TMessageFailureKeeper();
  ~TMessageFailureKeeper();
  TMessageFailureKeeper(const TMessageFailureKeeper&) = delete;
  TMessageFailureKeeper& operator=(const TMessageFailureKeeper&) = delete;
  // Raises the failure kept, if any.
  void Raise();

 private:
  friend class TNativeWindow;
  // Runs Handler, a control's handling of a message of its window, with no keeper alive; a
  // failure goes to the keeper that was alive (memory running out) or is told (Where names the
  // handling), never into the event loop. The handler's answer, or 0.
  template <class F>
  static LRESULT Handle(const char* Where, F&& Handler);

  std::exception_ptr FKept;
  TMessageFailureKeeper* FOuter;
};

// The pointer's known position (GetKnownCursorPos, Input.cpp): a control's client area notes the
// global point of each pointer event it gets, and that the pointer left it.
void NotePointerOver(QWidget* Client, QPointF Global);
void NotePointerLeft(QWidget* Client);
// The pointer's events go elsewhere from now on (a drag takes them): its position is not known.
void ForgetPointer();

// A control's client area or scroll bar got the person's input now (LastPersonInput, Input.cpp).
void NotePersonInput();

// The widget of a handle made by a windowed control; null for a null handle.
QWidget* NativeWidgetOf(HWND handle);
// The client area of a handle: where the control paints and child windows live.
QWidget* NativeClientOf(HWND handle);
// What CM_HINTSHOW asks Control about, the pointer at Local (client coordinates).
THintInfo HintInfoOf(TWinControl* Control, QPoint Local);
// Shows the hint the control answered at Global, or hides the hint shown (refused, no ShowHint,
// no text).
// Whether the event E to O is one that changes nothing the commands show: a tick of a quiet timer
// (a window's, or any of an object marked with MarkTimersQuiet), anything the system caret's
// blinking bar gets.
bool IsQuietEvent(QObject* O, QEvent* E);
void MarkTimersQuiet(QObject* O);
// Whether O was marked with MarkTimersQuiet.
bool HasQuietTimers(QObject* O);
// Whether E is a message posted with PostQuietMessage.
bool IsQuietPostedMessage(QEvent* E);

void ShowHintText(QWidget* Client, TWinControl* Control, const THintInfo& Info, bool Refused, QPoint Global);
