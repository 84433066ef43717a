/*
 * Recolours pixels in place: fading towards grey, tinting, inverting, and blending an alpha bitmap
 * onto a 24-bit one. Desaturation and tinting first build tables over the byte values, so their
 * pixel loops mostly look up and add. The bitmap versions work on scan lines with blue first and
 * leave a fourth byte alone; the array versions take red from the low byte and write zero to the
 * top byte.
 */
#include "platform/graphics/ColorTransforms.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

inline std::uint8_t ClampToByte(int x) { return static_cast<std::uint8_t>(x < 0 ? 0 : x > 255 ? 255 : x); }

// A channel c becomes G[r + g + b] + V[c]: about k/256 of the colour, the rest from the grey
// average. k = 0 gives plain grey, k = 256 leaves the pixel as it was. With k = 128, (200, 100, 0)
// has average 100, so G gives 50 and the result is (150, 100, 50).
struct TDesaturationTables {
  std::array<std::uint16_t, 256> V;
  std::array<std::int32_t, 768> G;
  explicit TDesaturationTables(int k) {
    for (int v = 0; v < 256; ++v) V[v] = static_cast<std::uint16_t>((k * v) >> 8);
    for (int s = 0; s < 768; ++s) G[s] = s / 3 - V[s / 3];
  }
};

// For every value the tinted red, green and blue.
struct TTintTable {
  std::array<std::array<std::uint8_t, 3>, 256> T;
  explicit TTintTable(TColor Color) {
    const COLORREF c = ColorToRGB(Color);
    const int rgb[3] = {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                        static_cast<int>((c >> 16) & 0xFF)};
    // Keeps about seven eighths of the value and adds a quarter of the tint: 200 with a tint part
    // of 128 gives 200 - 25 + 32 = 207. 255 with a tint part of 255 reaches 287, hence the clamp.
    for (int v = 0; v < 256; ++v)
      for (int i = 0; i < 3; ++i) T[v][i] = ClampToByte(v - v / 8 + rgb[i] / 4);
  }
};

int BytesPerPixel(const TBitmap* b) {
  switch (b->GetPixelFormat()) {
    case pf24bit: return 3;
    case pf32bit: return 4;
    default: return 0;
  }
}

}  // namespace

void DesaturateBitmap(TBitmap* Bitmap, int Amount) {
  const int bpp = Bitmap ? BytesPerPixel(Bitmap) : 0;
  if (!bpp) return;
  const TDesaturationTables t(Amount);
  for (int y = 0; y < Bitmap->GetHeight(); ++y) {
    std::uint8_t* p = Bitmap->ScanLine(y);
    for (int x = 0; x < Bitmap->GetWidth(); ++x, p += bpp) {
      const int g = t.G[p[0] + p[1] + p[2]];
      for (int i = 0; i < 3; ++i) p[i] = ClampToByte(g + t.V[p[i]]);
    }
  }
}

void DesaturatePixels(std::uint32_t* Pixels, int LastIndex, int Amount) {
  if (!Pixels) return;
  const TDesaturationTables t(Amount);
  // LastIndex is itself processed, so it is the pixel count less one; -1 does nothing.
  for (int i = 0; i <= LastIndex; ++i) {
    const std::uint32_t c = Pixels[i];
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    const int grey = t.G[r + g + b];
    Pixels[i] = ClampToByte(grey + t.V[r]) | (ClampToByte(grey + t.V[g]) << 8) | (ClampToByte(grey + t.V[b]) << 16);
  }
}

void ColorizeBitmap(TBitmap* Bitmap, TColor Color) {
  const int bpp = Bitmap ? BytesPerPixel(Bitmap) : 0;
  if (!bpp) return;
  const TTintTable t(Color);
  bool keyed = Bitmap->GetTransparent();
  std::uint8_t key[3] = {0, 0, 0};
  if (keyed) {
    // The colour drawing makes transparent, in the scan line's byte order (blue first).
    const std::uint32_t k = Bitmap->TransparentPixelColor();
    key[0] = static_cast<std::uint8_t>(k & 0xFF);
    key[1] = static_cast<std::uint8_t>((k >> 8) & 0xFF);
    key[2] = static_cast<std::uint8_t>((k >> 16) & 0xFF);
  }
  for (int y = 0; y < Bitmap->GetHeight(); ++y) {
    std::uint8_t* p = Bitmap->ScanLine(y);
    for (int x = 0; x < Bitmap->GetWidth(); ++x, p += bpp) {
      if (keyed && p[0] == key[0] && p[1] == key[1] && p[2] == key[2]) continue;
      // The table holds red first, the scan line blue first, hence the crossed indexes.
      p[0] = t.T[p[0]][2];
      p[1] = t.T[p[1]][1];
      p[2] = t.T[p[2]][0];
      // A visible pixel must not turn transparent because its tint hit the key, so its blue moves
      // one step (0 to 1, 200 to 199).
      if (keyed && p[0] == key[0] && p[1] == key[1] && p[2] == key[2]) p[0] = p[0] == 0 ? 1 : p[0] - 1;
    }
  }
}

void ColorizePixels(std::uint32_t* Pixels, int LastIndex, TColor Color) {
  if (!Pixels) return;
  const TTintTable t(Color);
  for (int i = 0; i <= LastIndex; ++i) {
    const std::uint32_t c = Pixels[i];
    Pixels[i] = t.T[c & 0xFF][0] | (t.T[(c >> 8) & 0xFF][1] << 8) | (t.T[(c >> 16) & 0xFF][2] << 16);
  }
}

void InvertBitmap(TBitmap* Bitmap) {
  if (!Bitmap || Bitmap->GetPixelFormat() != pf24bit) return;
  for (int y = 0; y < Bitmap->GetHeight(); ++y) {
    std::uint8_t* p = Bitmap->ScanLine(y);
    for (int i = 0; i < 3 * Bitmap->GetWidth(); ++i) p[i] = static_cast<std::uint8_t>(255 - p[i]);
  }
}

void AlphaBlendBitmap(const TBitmap* Source, TBitmap* Destination, int X, int Y) {
  if (!Source || !Destination || Source->GetPixelFormat() != pf32bit || Destination->GetPixelFormat() != pf24bit)
    return;
  // A start left of or above the destination draws nothing at all; only the right and bottom edges
  // are clipped.
  if (X < 0 || Y < 0 || X >= Destination->GetWidth() || Y >= Destination->GetHeight()) return;
  const int rows = std::min(Y + Source->GetHeight(), Destination->GetHeight());
  const int cols = std::min(X + Source->GetWidth(), Destination->GetWidth());
  for (int y = Y; y < rows; ++y) {
    const std::uint8_t* s = Source->ScanLine(y - Y);
    std::uint8_t* d = Destination->ScanLine(y) + 3 * X;
    for (int x = X; x < cols; ++x, s += 4, d += 3) {
      const int a = s[3];
      for (int i = 0; i < 3; ++i) {
        // Source colours are not premultiplied; alpha is applied here. Alpha 128 with 200 over 100
        // gives about 150.2, stored as 150.
        const long double v = (static_cast<long double>(a) * s[i] + static_cast<long double>(255 - a) * d[i]) / 255.0L;
        d[i] = static_cast<std::uint8_t>(std::min(255.0L, std::nearbyint(v)));
      }
    }
  }
}
