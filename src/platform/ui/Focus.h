// Which of the program's windows has the keyboard focus.
#pragma once

class TWinControl;

// The control whose window has the keyboard focus; nil when none of the program's windows has it
// (or without a session). A control that takes the keys for a while (a ruler during a drag) gives
// them back to it afterwards.
TWinControl* FindFocusedControl();
