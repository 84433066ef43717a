// The toolkit's own way of showing a document, for the benchmarks that time the program's start
// beside it: a minimal program around the toolkit's rich text widget.
#pragma once

#include <chrono>

// Reads the HTML file of argv[1] into the toolkit's rich text widget, shows it in a window the
// size of the program's and prints on standard error "peer: first page painted after N ms", the
// time from Started to the end of the widget's first paint of the document. It then runs until it
// is ended (as the program does), so memory can be read from outside. Answers the exit code.
int RunTextEditStartPeer(int argc, char** argv, std::chrono::steady_clock::time_point Started);
