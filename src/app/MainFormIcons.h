// The icons of the main window's commands, as data: for each command class (and each entry or
// button of the window's own, by its name) the icon theme's name of its picture and the name of
// the program's own drawing (src/app/icons/commands), which stands in where the theme has none.
#pragma once

#include <vector>

#include "platform/base/Types.h"
#include "platform/ui/CommandIcon.h"

struct TCommandIconEntry {
  const char16_t* Key;        // the action's class, or the name of an entry or button of its own
  const char16_t* ThemeName;  // the icon theme's name; empty when themes have none for it
  const char* Drawing;        // the program's drawing
};

const std::vector<TCommandIconEntry>& CommandIconTable();
// The icon of Key in Look: the theme's name and the drawing's document; empty when the table
// has no entry for Key (or its drawing is not built in).
TCommandIcon CommandIconFor(const UnicodeString& Key, TCommandIconLook Look);
