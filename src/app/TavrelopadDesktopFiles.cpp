// A helper of the build system's install step, not installed itself: writes the desktop entry
// for the installed program, the MIME package and the icons into the prefix's share folder,
// where the desktop looks for them for every user.
// Usage: tavrelopad-desktop-files <installed program> <share folder>
#include <cstdio>

#include "app/uFileAssoc.h"
#include "platform/base/SysUtils.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <installed program> <share folder>\n",
                 argc > 0 ? argv[0] : "tavrelopad-desktop-files");
    return 2;
  }
  if (!WriteDesktopFiles(Utf8ToUnicode(argv[2]), Utf8ToUnicode(argv[1]))) {
    std::fprintf(stderr, "%s: the desktop files could not be written into %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
