// Time stamps that let a script time the program from outside (scripts/bench-program.py): the
// steady clock, which is the system's monotonic clock a script can read too, the process's CPU
// time and its page faults (fresh memory touched, files' pages mapped in).
#pragma once

#include <string>

// "at T ms, CPU C ms, F page faults": T the steady clock's reading, C the CPU time of every thread
// so far, F the process's page faults so far.
std::string PaintTimeStamp();

// From now on, each key pressed in the program is followed by a line on standard error,
//   "<Prefix>: key painted after N ms (at T ms, CPU C ms, F page faults)",
// N the time from the key's arrival to the end of the first repaint of a window after it (its
// picture handed to the window system). Needs a window-system session.
void ReportKeyPaints(const char* Prefix);
