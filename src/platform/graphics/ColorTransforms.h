// Recolouring pictures in memory: greying out (desaturating) and tinting (colourizing) bitmaps and
// colour values, inverting a bitmap, and blending a bitmap with per-pixel alpha onto another. The
// bitmaps are worked on in place, row by row (blue, green, red bytes, then alpha in 32-bit
// pixels); the colour values are TColor-style (red in the lowest byte). Nothing here fails: a
// bitmap of a format a routine does not take is left as it is.
#pragma once

#include <cstdint>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"

// Amount 256 keeps the colours, 0 gives pure grey; 24- and 32-bit bitmaps (alpha kept).
void DesaturateBitmap(TBitmap* Bitmap, int Amount);
// Values 0..LastIndex; the top byte of each becomes 0.
void DesaturatePixels(std::uint32_t* Pixels, int LastIndex, int Amount);
// Tints toward Color (system colours resolved): each channel v becomes v - v/8 + C/4, clamped. A
// transparent bitmap's transparent colour is kept, and no tinted pixel becomes it.
void ColorizeBitmap(TBitmap* Bitmap, TColor Color);
void ColorizePixels(std::uint32_t* Pixels, int LastIndex, TColor Color);
// Every colour byte of a 24-bit bitmap becomes 255 minus it.
void InvertBitmap(TBitmap* Bitmap);
// Blends a 32-bit source (straight alpha) onto a 24-bit destination with its top left at (X, Y);
// any other pair of formats, or a place outside the destination, does nothing.
void AlphaBlendBitmap(const TBitmap* Source, TBitmap* Destination, int X, int Y);
