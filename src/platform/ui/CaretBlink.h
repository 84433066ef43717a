// The system caret's blinking (Controls.h makes, places, shows and hides the caret). A shown caret
// neither shown again nor moved for the blink timeout (10 s) stays shown and stops blinking until
// it is moved or shown again, so a window left with its caret is idle. The caret's widget is shown
// once and kept for the window's next caret: a blink or a hidden caret only paints it again, since
// showing a widget asks the window system where the pointer is.
#pragma once

// Whether the caret's blinking timer runs.
bool IsCaretBlinking();
// The blink timeout in milliseconds (tests shorten it).
void SetCaretBlinkTimeout(unsigned Milliseconds);
// The number of caret widgets made so far (tests).
int CaretWidgetsMade();
