// The toolkit's own way of showing a document, for the benchmarks that time the program's start
// beside it: a minimal program around the toolkit's rich text widget.
#pragma once

#include <chrono>

// Reads the HTML file of argv[1] into the toolkit's rich text widget, shows it in a window the
// size of the program's and prints on standard error "peer: window painted after N ms" at its first
// paint and "peer: first page painted after N ms" at its first paint of the document, N the time
// from Started, each with PaintTimeStamp. With no file it shows an empty widget; with
// "--caret-at F" it then puts the caret in the paragraph at fraction F of the document and tells
// "peer: caret placed"; with TAVRELOPAD_STARTUP_TIMING set it reports each key's repaint
// (ReportKeyPaints). It then runs until it is ended (as the program does), so memory can be read
// from outside. Answers the exit code.
int RunTextEditStartPeer(int argc, char** argv, std::chrono::steady_clock::time_point Started);
