// Which of the program's windows has the keyboard focus.
#pragma once

class TWinControl;

// The control whose window has the keyboard focus; nil when none of the program's windows has it
// (or without a session). A control that takes the keys for a while (a ruler during a drag) gives
// them back to it afterwards.
TWinControl* FindFocusedControl();

// Whether Control has the keyboard focus, or is the control its top-level window gives the
// keyboard to once the window is active again (a window not yet activated after a dialog closed
// has the focus nowhere, yet its keys come to that control).
bool FocusedInWindow(TWinControl* Control);
