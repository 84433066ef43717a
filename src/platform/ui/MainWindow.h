// The program's main window: a form whose window is the window system's main-window frame, with
// room for a menu bar, tool bars and a status bar around its client area. The form's own area
// (its Width and Height, its children) is that client area: controls are placed in it as on any
// form. Left and Top are the frame's place on the screen.
//
// Closing the window (the title bar's close button, Close) asks OnCloseQuery first; when it
// agrees the window is hidden and OnClose raised. RunUntilClosed runs the program's events until
// then.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Forms.h"

class TMainWindowForm : public TForm {
  TAVRELO_PERSISTENT(TMainWindowForm, TForm)
 public:
  explicit TMainWindowForm(TComponent* AOwner);
  ~TMainWindowForm() override;

  // Shows the window without waiting (placed in the middle of the screen the first time when
  // Position is poScreenCenter) and brings it to the front; Hide hides it.
  void Show();
  void Hide();
  bool IsShowing() const;
  // Asks OnCloseQuery (CanClose starts true); when it agrees hides the window, raises OnClose and
  // answers true.
  bool Close();
  // Restores a minimised window, raises it and asks the window system to make it active.
  void BringToFront();
  // Runs the events until the window is closed (or hidden).
  void RunUntilClosed();
  // Whether the window has been painted on the screen at least once.
  bool HasBeenPainted() const;
  // Whether the window reads right to left now (SetToolkitRightToLeft): its menus and tool bars
  // mirrored.
  bool GetRightToLeft() const;

  // The class name the window system knows the window by (set before the window is made).
  const UnicodeString& GetWindowClassName() const { return FWindowClassName; }
  void SetWindowClassName(const UnicodeString& v) { FWindowClassName = v; }

  std::function<void(TObject* Sender, bool& CanClose)> OnCloseQuery;
  std::function<void(TObject* Sender)> OnClose;
  // The person starts and ends moving or sizing the window (raised around a resize burst).
  std::function<void(TObject*Sender)> OnEnterSizeMove, OnExitSizeMove;
  // The first paint of the window on the screen.
  std::function<void(TObject* Sender)> OnFirstPaint;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // Shrinks the window to the free area of its screen where it is larger (a small or scaled
  // screen); done before it is first shown.
  void FitIntoScreen();
  // The window on the screen with the window system's frame; empty while it is not shown.
  TRect FrameScreenRect() const;
  void Dispatch(TMessage& Message) override;

  struct TFrame;  // the toolkit's side (MainWindowInternal.h)
  TFrame* Frame() const { return FFrame.get(); }

 protected:
  void CreateWnd() override;
  void DestroyWnd() override;

 private:
  friend struct TFrame;
  std::unique_ptr<TFrame> FFrame;
  UnicodeString FWindowClassName = u"TMainForm";
  bool FPlaced = false;
};
