// The icon a command shows on the tool bars and in the menus: the desktop icon theme's picture
// of a name when the theme has one that stands out on the bars, else a picture drawn for the
// program. The drawing is a small SVG document whose colours are marks the palette decides each
// time the icon is drawn, so an icon follows a change of the desktop's colours (dark or light):
//   currentColor  the ink (the buttons' text colour)
//   #ffffff       paper (the base of edit boxes; none in the flat look)
//   #9fd7f5       a light fill (none in the flat look)
//   #3c8ce6       the accent (the highlight colour in the flat look)
// Other colours stay as drawn. A disabled icon is drawn in the disabled text colour alone.
#pragma once

#include <string>

#include "platform/base/Types.h"
#include "platform/graphics/Pictures.h"

// The two looks the options offer: filled shapes, or flat strokes in one tone with an accent.
enum TCommandIconLook { cilClassic, cilFlat };

struct TCommandIcon {
  UnicodeString ThemeName;  // the icon theme's name of the picture; empty: the drawing only
  std::string Drawing;      // the SVG document; empty: the theme's picture only
  TCommandIconLook Look = cilClassic;
  bool Empty() const { return ThemeName.empty() && Drawing.empty(); }
};

// Whether the desktop's theme supplies the icon now: it has a picture of that name whose ink
// stands out on the bars' colour. False without a session.
bool CommandIconFromTheme(const TCommandIcon& Icon);
// The icon's pixels, Size pixels square, as the bars draw it now (enabled or disabled); empty
// without a session or when neither the theme nor the drawing gives a picture.
TPixelImage RenderCommandIcon(const TCommandIcon& Icon, int Size, bool Disabled = false);
// How far the ink of a picture stands from a background colour: the mean lightness (0..255) of
// its opaque pixels, weighted by their cover, less the background's, as a magnitude; 0 for an
// empty picture.
int IconContrast(const TPixelImage& Picture, TColor Background);
// Keeps the icons' drawn pictures across starts in File (the user's cache folder), for this
// Version of the program: a start then shows the bars' icons without reading the theme or the
// drawings. The file is read at the first icon drawn and written a moment after new pictures were
// drawn and when the application quits (through the safe save); a damaged file, or one of another
// version of the program or the toolkit, is ignored and written anew. An empty File keeps nothing
// (the default) and forgets what was read.
void KeepCommandIconsIn(const UnicodeString& File, const UnicodeString& Version);
// Writes the kept pictures now when some were drawn since the last write; false when the write
// failed (the file is left as it was).
bool SaveKeptCommandIcons();
// The kept pictures' file read as a start reads it: the number of pictures in Data when it is a
// whole file of this Version (as KeepCommandIconsIn names it), -1 when a start would ignore it.
int ReadKeptCommandIcons(const std::string& Data, const UnicodeString& Version);
// The version tag such a file carries for Version (the program's and the toolkit's versions).
std::string KeptCommandIconsTag(const UnicodeString& Version);
// How many pictures the icons have taken from the theme or drawn in this process (not those
// found among the kept ones).
long long CommandIconPicturesDrawn();
// The colour of the tool bars' face now (the palette's button colour); clBtnFace without a session.
TColor ToolBarFaceColor();
