// A long task on the window's thread that lets the windows paint between its steps and can be
// stopped with Escape, while nothing else starts: the person's input is held back meanwhile.
#pragma once

#include <memory>

#include "platform/base/Types.h"
#include "platform/graphics/DeviceContext.h"

class TInputHold {
 public:
  // From now on keys, mouse buttons, the wheel, drops and requests to close a window reach no
  // window; Escape and a request to close a window ask the task to stop.
  TInputHold();
  ~TInputHold();
  TInputHold(const TInputHold&) = delete;
  TInputHold& operator=(const TInputHold&) = delete;

  // Runs the pending events (painting, timers, the window system's own) and answers whether the
  // task is asked to stop.
  bool Step();
  bool StopAsked() const;

  struct TFilter;  // the toolkit's side

 private:
  std::unique_ptr<TFilter> FFilter;
};

// Queues a typed Escape for Wnd's window as the window system delivers one, through the event
// queue (tests of tasks under a TInputHold); FALSE without a window.
BOOL PostEscapeKey(HWND Wnd);
