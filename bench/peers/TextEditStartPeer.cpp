// The peer of the program's timed start with a document: the toolkit's rich text widget showing
// the same text and styles (HTML) as the RTF the program opens:
//   TextEditStartPeer FILE.html   ->   "peer: first page painted after N ms"
#include <chrono>

#include "platform/ui/TextEditPeer.h"

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  return RunTextEditStartPeer(argc, argv, started);
}
