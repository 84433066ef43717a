// The desktop's font dialog: name, size in whole points, style, colour and character set of a
// font, chosen modally. The toolkit's dialog has no colour and no script choice, so those two
// stay as they came in.
#pragma once

#include <functional>

#include "platform/graphics/Graphics.h"
#include "platform/ui/Controls.h"

// Shows the dialog at Font, modal to Parent's window (null: the active window). True when the
// user confirmed; Font then holds the choice.
bool ExecuteFontDialog(TFont& Font, HWND Parent);
// Replaces the showing (tests): gets the font and answers as the dialog would.
extern std::function<bool(TFont& Font)> FontDialogHook;

// Whether two font names are the same name, ignoring letter case by Unicode's case folding.
bool SameFontName(const UnicodeString& A, const UnicodeString& B);
// Whether an installed face of that name covers the symbol character set.
bool FontHasSymbolFace(const UnicodeString& Name);
