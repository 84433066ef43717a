// Glyph images blended straight into a bitmap's pixels give the pixels the painter gives: runs in
// several colours over a coloured ground, cut by the clip, drawn once on the direct way (one clip
// rectangle) and once through the painter (the run clipped to its own rectangle as well). The
// direct way is checked with each width of vectors it may blend with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/GdiFixture.h"

namespace {

constexpr int SW = 160, SH = 70;

struct TGlyphRun {
  int Height;
  COLORREF Color;
  int X, Y;
  std::u16string Text;
};

const std::vector<TGlyphRun> SmallGlyphRuns = {
    {-18, RGB(0, 0, 0), 2, 2, u"Wavy glyphs"},
    {-13, RGB(200, 30, 60), 9, 24, u"partly covered ink"},
    {-11, RGB(128, 128, 128), 11, 40, u"grey & thin, 0123456789"},
    {-16, RGB(250, 240, 10), 40, SH - 20, u"cut at the foot"},
};

// Glyphs wider than sixteen pixels, cut by the clip on the left and on the right, one run over
// the other's ink.
const std::vector<TGlyphRun> WideGlyphRuns = {
    {-44, RGB(0, 0, 0), -9, -4, u"WMW@"},
    {-37, RGB(30, 90, 220), 70, 20, u"mW&%"},
    {-9, RGB(255, 255, 255), 15, 30, u"white over ink"},
};

void DrawRuns(TSurface& s, bool throughPainter, const std::vector<TGlyphRun>& runs = SmallGlyphRuns) {
  const HBRUSH ground = CreateSolidBrush(RGB(40, 160, 200));
  const RECT all{0, 0, SW, SH};
  FillRect(s.DC, &all, ground);
  DeleteObject(ground);
  // The clip cuts through the first and the last run.
  IntersectClipRect(s.DC, 7, 9, SW - 11, SH - 6);
  SetBkMode(s.DC, TRANSPARENT);
  for (const TGlyphRun& r : runs) {
    TFontScope f(s.DC, MakeLogFont(u"Liberation Sans", r.Height));
    SetTextColor(s.DC, r.Color);
    const int n = static_cast<int>(r.Text.size());
    if (throughPainter)
      ExtTextOutW(s.DC, r.X, r.Y, ETO_CLIPPED, &all, r.Text.data(), n, nullptr);
    else
      TextOutW(s.DC, r.X, r.Y, r.Text.data(), n);
  }
}

}  // namespace

TEST(GlyphBlend, DirectPixelsEqualThePaintersWithinTheClip) {
  for (const bool topDown : {true, false}) {
    SCOPED_TRACE(topDown ? "top-down rows" : "bottom-up rows");
    TSurface direct(SW, SH, topDown), painter(SW, SH, topDown);
    DrawRuns(direct, false);
    DrawRuns(painter, true);
    int differing = 0, inked = 0;
    for (int y = 0; y < SH; ++y)
      for (int x = 0; x < SW; ++x) {
        if (direct.At(x, y) != painter.At(x, y)) ++differing;
        if (direct.At(x, y) != RGB(40, 160, 200)) {
          ++inked;
          EXPECT_TRUE(x >= 7 && x < SW - 11 && y >= 9 && y < SH - 6) << "ink outside the clip at " << x << "," << y;
        }
      }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 500);
  }
}

TEST(GlyphBlend, EveryVectorWidthGivesThePaintersPixels) {
  struct TBitsScope {
    int Was;
    explicit TBitsScope(int Bits) : Was(SetGlyphBlendVectorBits(Bits)) {}
    ~TBitsScope() { SetGlyphBlendVectorBits(Was); }
  };
  for (const auto* runs : {&SmallGlyphRuns, &WideGlyphRuns})
    for (const int bits : {128, 512}) {
      SCOPED_TRACE(std::to_string(bits) + " bits, " + (runs == &WideGlyphRuns ? "wide glyphs" : "small glyphs"));
      const TBitsScope scope(bits);
      TSurface direct(SW, SH), painter(SW, SH);
      DrawRuns(direct, false, *runs);
      DrawRuns(painter, true, *runs);
      int differing = 0, inked = 0;
      for (int y = 0; y < SH; ++y)
        for (int x = 0; x < SW; ++x) {
          if (direct.At(x, y) != painter.At(x, y)) ++differing;
          if (direct.At(x, y) != RGB(40, 160, 200)) ++inked;
        }
      EXPECT_EQ(differing, 0);
      EXPECT_GT(inked, 500);
    }
}
