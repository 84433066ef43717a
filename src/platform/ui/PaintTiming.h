// Time stamps that let a script time the program from outside (scripts/bench-program.py): the
// steady clock, which is the system's monotonic clock a script can read too, and the process's
// CPU time.
#pragma once

#include <string>

// "at T ms, CPU C ms": T the steady clock's reading, C the CPU time of every thread so far.
std::string PaintTimeStamp();

// From now on, each key pressed in the program is followed by a line on standard error,
//   "<Prefix>: key painted after N ms (at T ms, CPU C ms)",
// N the time from the key's arrival to the end of the first repaint of a window after it (its
// picture handed to the window system). Needs a window-system session.
void ReportKeyPaints(const char* Prefix);
