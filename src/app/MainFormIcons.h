// The icons of the main window's commands: the icon theme's name of a picture and the name of the
// program's own drawing (src/app/icons/commands), which stands in where the theme has none. The
// commands' records and the entries of the window's own carry both (MainFormCommandTables.h).
#pragma once

#include "platform/ui/CommandIcon.h"

// The icon of a theme name and a drawing in Look; empty when the drawing is not built in (or
// null): no icon rather than a theme-only one.
TCommandIcon CommandIconOf(const char16_t* ThemeName, const char* Drawing, TCommandIconLook Look);
