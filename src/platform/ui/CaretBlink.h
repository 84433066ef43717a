// The system caret's blinking (Controls.h makes, places, shows and hides the caret). A shown caret
// neither shown again nor moved for the blink timeout (10 s) stays shown and stops blinking until
// it is moved or shown again: each blink shows or hides a widget, which asks the window system
// where the pointer is, so a window left with its caret would never be idle.
#pragma once

// Whether the caret's blinking timer runs.
bool IsCaretBlinking();
// The blink timeout in milliseconds (tests shorten it).
void SetCaretBlinkTimeout(unsigned Milliseconds);
