// The ruler's two bitmap skins. Each skin has five source pictures, drawn here at their 96-dpi
// sizes in neutral greys: the 9 x 15 margin frame, the 9 x 10 first-line and hanging glyphs, the
// 9 x 7 box and the 9 x 7 decrease-level glyph. Building a skin tints them with the ruler's margin
// and indent colours, keeps the chosen share of their colour, and cuts, mirrors and turns the
// frame into the pieces painting needs; the page area's ten gradient colours are tinted with the
// page colour. White is the pictures' transparent colour.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/graphics/ColorTransforms.h"
#include "ui/companions/RVRulerBase.h"

namespace {

constexpr TColor SkinWhite = 0xFFFFFF;

TColor Grey(int V) { return static_cast<TColor>(V | V << 8 | V << 16); }

std::unique_ptr<TBitmap> NewSkinBitmap(int W, int H) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) b->SetPixel(x, y, SkinWhite);
  b->SetTransparentColor(SkinWhite);
  b->SetTransparentMode(tmFixed);
  b->SetTransparent(true);
  return b;
}

// Rows From..From+H-1 of Source.
std::unique_ptr<TBitmap> Rows(const TBitmap& Source, int From, int H) {
  auto b = NewSkinBitmap(Source.GetWidth(), H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < Source.GetWidth(); ++x) b->SetPixel(x, y, Source.GetPixel(x, From + y));
  return b;
}

// Left and right exchanged.
std::unique_ptr<TBitmap> Mirrored(const TBitmap& Source) {
  const int w = Source.GetWidth();
  auto b = NewSkinBitmap(w, Source.GetHeight());
  for (int y = 0; y < Source.GetHeight(); ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, Source.GetPixel(w - 1 - x, y));
  return b;
}

// Rows become columns.
std::unique_ptr<TBitmap> Transposed(const TBitmap& Source) {
  auto b = NewSkinBitmap(Source.GetHeight(), Source.GetWidth());
  for (int y = 0; y < Source.GetHeight(); ++y)
    for (int x = 0; x < Source.GetWidth(); ++x) b->SetPixel(y, x, Source.GetPixel(x, y));
  return b;
}

// The margin frame: an outlined panel whose body shades from top to bottom. The first skin is
// lit from above with rounded corners and a light inner edge, the second is lit from below with
// square corners.
std::unique_ptr<TBitmap> MarginFrame(bool Second) {
  static const int body1[15] = {0x90, 0xFA, 0xF2, 0xEC, 0xE6, 0xE1, 0xDC, 0xD8,
                                0xD4, 0xD0, 0xCC, 0xC8, 0xC4, 0xB8, 0x90};
  static const int body2[15] = {0xA0, 0xD2, 0xD8, 0xDE, 0xE3, 0xE8, 0xEC, 0xF0,
                                0xF3, 0xF5, 0xF7, 0xF8, 0xF4, 0xE4, 0xA0};
  const int* body = Second ? body2 : body1;
  auto b = NewSkinBitmap(9, 15);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 9; ++x) {
      const bool edgeRow = y == 0 || y == 14;
      int v = body[y];
      if (x == 0) {
        if (edgeRow && !Second) continue;  // a rounded corner stays transparent
        v = body[0];
      } else if (x == 1 && !Second && !edgeRow) {
        v = 0xFA;
      }
      b->SetPixel(x, y, Grey(v));
    }
  return b;
}

// A glyph from its shape: outline on the shape's edge, the inside shaded by row.
template <typename Inside>
std::unique_ptr<TBitmap> Glyph(int W, int H, bool Second, Inside In) {
  auto b = NewSkinBitmap(W, H);
  auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < W && y < H && In(x, y); };
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (!in(x, y)) continue;
      const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
      int v;
      if (edge)
        v = Second ? 0x70 : 0x80;
      else if (Second)
        v = y == 1 ? 0xF8 : 0xE0;
      else
        v = std::max(0xB0, 0xF6 - 6 * y);
      b->SetPixel(x, y, Grey(v));
    }
  return b;
}

// The skin's source picture of Index: 0 the margin frame, 1 the first-line glyph (pointing down),
// 2 the hanging glyph (pointing up), 3 the box, 4 the decrease-level arrow.
std::unique_ptr<TBitmap> SourcePicture(bool Second, int Index) {
  // Full width for six rows, then narrowing to the point.
  auto down = [](int x, int y) { return y < 6 || std::abs(x - 4) <= 9 - y; };
  switch (Index) {
    case 0: return MarginFrame(Second);
    case 1: return Glyph(9, 10, Second, down);
    case 2: return Glyph(9, 10, Second, [&](int x, int y) { return down(x, 9 - y); });
    case 3: return Glyph(9, 7, Second, [](int, int) { return true; });
    default: return Glyph(9, 7, Second, [](int x, int y) { return x >= 1 + std::abs(y - 3); });
  }
}

}  // namespace

void TCustomRuler::LoadSkins() {
  if (FSkinType == stNoSkin) return;
  const bool second = FSkinType == stSkin2;
  // 1 the margin frame, cut into its top (7 rows) and bottom (8 rows) parts
  std::unique_ptr<TBitmap> frame = SourcePicture(second, 0);
  ColorizeBitmap(frame.get(), FMarginColor);
  DesaturateBitmap(frame.get(), FMarginSaturation);
  FRulerBmp[1] = Rows(*frame, 7, 8);
  FRulerBmp[0] = Rows(*frame, 0, 7);
  FRulerBmp[2] = Mirrored(*FRulerBmp[0]);
  FRulerBmp[3] = Mirrored(*FRulerBmp[1]);
  for (int i = 0; i < 4; ++i) FRulerBmp[4 + i] = Transposed(*FRulerBmp[i]);
  for (int i = 0; i < 7; ++i) FMargColors[i] = FRulerBmp[0]->GetPixel(8, i);
  for (int i = 0; i < 8; ++i) FMargColors[7 + i] = FRulerBmp[1]->GetPixel(8, i);
  for (int i = 0; i < 9; ++i) FMargBoundColors[i] = FRulerBmp[1]->GetPixel(i, 0);
  // 2 the indent glyphs
  for (int i = 1; i <= 4; ++i) {
    std::unique_ptr<TBitmap> g = SourcePicture(second, i);
    ColorizeBitmap(g.get(), FIndentColor);
    DesaturateBitmap(g.get(), FIndentSaturation);
    FRulerBmp[7 + i] = std::move(g);
  }
  FRulerBmp[12] = Mirrored(*FRulerBmp[11]);
  // 3 the page area's gradient
  std::uint32_t c[10] = {0xC7C7C7, 0xE4E4E4, 0xE4E4E4, 0xDCDCDC, 0xD5D5D5,
                         0xDCDCDC, 0xE3E3E3, 0xEAEAEA, 0xF1F1F1, 0xF8F8F8};
  if ((ColorToRGB(FRulerColor) & 0xFFFFFF) != 0xFFFFFF)
    ColorizePixels(c, 9, FRulerColor);
  else if (second)
    ColorizePixels(c, 9, 0xC0C0C0);
  DesaturatePixels(c, 9, FRulerSaturation);
  for (int i = 0; i < 10; ++i) FRulerColors[i] = static_cast<TColor>(c[i] & 0xFFFFFF);
}

void TCustomRuler::DrawSkinGlyph(TCanvas& C, int Index, int X, int Y, bool Scaled) {
  TBitmap* b = FRulerBmp[Index].get();
  if (!b) return;
  const int w = Scaled ? S(b->GetWidth()) : b->GetWidth(), h = Scaled ? S(b->GetHeight()) : b->GetHeight();
  C.StretchDraw(TRect(X, Y, X + w, Y + h), b);
}

void TCustomRuler::PaintSkinPageLines(TCanvas& C, const TRect& Page, bool Vertical) {
  // Lines across the page at its top rows (left columns on a vertical ruler); the second skin
  // mirrors them at the far side.
  auto line = [&](int Offset, bool FromEnd, TColor Color) {
    TRect r = Page;
    if (Vertical) {
      r.Top += 1;
      r.Bottom -= 1;
      r.Left = FromEnd ? Page.Right - 1 - Offset : Page.Left + Offset;
      r.Right = r.Left + 1;
      if (r.Left < Page.Left || r.Right > Page.Right) return;
    } else {
      r.Left += 1;
      r.Right -= 1;
      r.Top = FromEnd ? Page.Bottom - 1 - Offset : Page.Top + Offset;
      r.Bottom = r.Top + 1;
      if (r.Top < Page.Top || r.Bottom > Page.Bottom) return;
    }
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(Color);
    C.FillRect(r);
  };
  if (FSkinType == stSkin1) {
    for (int i = 0; i < 10; ++i) line(i, false, FRulerColors[i]);
  } else {
    for (int i = 0; i < 5; ++i) {
      line(i, false, FRulerColors[7 - i]);
      line(i, true, FRulerColors[7 - i]);
    }
  }
}

void TCustomRuler::PaintSkinMargin(TCanvas& C, const TRect& R, bool Vertical, bool FrameStart, bool FrameEnd) {
  auto fill = [&](const TRect& r, TColor Color) {
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(Color);
    C.FillRect(r);
  };
  // Along the margin's depth (y on a horizontal ruler, x on a vertical one): 7 rows of the top
  // part, the middle, 8 rows of the bottom part.
  const int lo = Vertical ? R.Left : R.Top, hi = Vertical ? R.Right : R.Bottom;
  const int a = Vertical ? R.Top : R.Left, b = Vertical ? R.Bottom : R.Right;
  auto band = [&](int D0, int D1, int A0, int A1, TColor Color) {
    fill(Vertical ? TRect(D0, A0, D1, A1) : TRect(A0, D0, A1, D1), Color);
  };
  band(lo, hi, a, b, FMargColors[7]);
  for (int i = 0; i < 7; ++i) band(lo + i, lo + i + 1, a, b, FMargColors[i]);
  for (int i = 0; i < 8; ++i) band(hi - 8 + i, hi - 7 + i, a, b, FMargColors[7 + i]);
  // The framed ends: the corner pieces at both sides, the edge colours between them.
  auto end = [&](bool AtStart) {
    const int e = AtStart ? a : b - 9;
    for (int i = 0; i < 9; ++i) {
      const int p = AtStart ? e + i : b - 1 - i;
      band(lo + 7, hi - 8, p, p + 1, FMargBoundColors[i]);
    }
    const int top = AtStart ? (Vertical ? 4 : 0) : (Vertical ? 6 : 2);
    const int bottom = AtStart ? (Vertical ? 5 : 1) : (Vertical ? 7 : 3);
    if (Vertical) {
      // Turned pieces: [4]/[6] on the left (the top part's rows as columns), [5]/[7] on the right.
      DrawSkinGlyph(C, top, lo, e, false);
      DrawSkinGlyph(C, bottom, hi - 8, e, false);
    } else {
      DrawSkinGlyph(C, top, e, lo, false);
      DrawSkinGlyph(C, bottom, e, hi - 8, false);
    }
  };
  if (FrameStart) end(true);
  if (FrameEnd) end(false);
}
