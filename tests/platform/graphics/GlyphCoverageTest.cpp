// What the font caches keep between drawings: a glyph's coverage once for every colour it is
// drawn in, and the realised fonts in use kept when new ones pass the bound of the fonts' cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/graphics/FontCaches.h"
#include "support/GdiFixture.h"

namespace {

const std::u16string Text = u"Kept glyphs: 0123456789 Съешь";

TEST(GlyphCoverage, KeptOnceForEveryColour) {
  TSurface s(400, 60);
  TFontScope f(s.DC, MakeLogFont(u"Liberation Serif", -17));
  SetBkMode(s.DC, TRANSPARENT);
  const int n = static_cast<int>(Text.size());
  SetTextColor(s.DC, RGB(0, 0, 0));
  TextOutW(s.DC, 3, 5, Text.data(), n);
  const std::size_t oneColour = GetGlyphImageCacheBytes(s.DC);
  EXPECT_GT(oneColour, 0u);
  for (COLORREF c : {RGB(200, 30, 60), RGB(0, 128, 0), RGB(30, 60, 250), RGB(128, 128, 128)}) {
    SetTextColor(s.DC, c);
    TextOutW(s.DC, 3, 5, Text.data(), n);
    TextOutW(s.DC, 3, 30, Text.data(), n);
  }
  EXPECT_EQ(GetGlyphImageCacheBytes(s.DC), oneColour);
}

// Each glyph's coverage is made on its own: glyphs made before it, large or small, leave nothing
// in it. The same text in two realised fonts that differ only in a field drawing ignores (so that
// each makes its glyphs anew), with large glyphs made in between, draws the same pixels.
TEST(GlyphCoverage, MadeAlikeWhateverWasMadeBefore) {
  const auto draw = [](BYTE precision) {
    TSurface s(400, 60);
    LOGFONTW lf = MakeLogFont(u"Liberation Serif", -17);
    lf.lfOutPrecision = precision;
    TFontScope f(s.DC, lf);
    SetBkMode(s.DC, TRANSPARENT);
    TextOutW(s.DC, 3, 5, Text.data(), static_cast<int>(Text.size()));
    std::string pixels;
    for (int y = 0; y < s.H; ++y)
      for (int x = 0; x < s.W; ++x) pixels += std::to_string(s.At(x, y)) + ',';
    return pixels;
  };
  const std::string first = draw(1);
  {
    TSurface big(600, 300);
    TFontScope f(big.DC, MakeLogFont(u"Liberation Sans", -220, FW_BOLD));
    TextOutW(big.DC, 0, 0, u"W@M", 3);
  }
  EXPECT_EQ(draw(2), first);
}

// A run turned by quarters (a vertical scale's numbers, text set upwards) takes the glyph images
// kept for its turn, made once, as an unturned run does, and draws the pixels its outlines fill:
// the same run through a world transform a hair off the quarter turn is filled from its outlines.
TEST(GlyphCoverage, RunsTurnedByQuartersKeepTheirGlyphs) {
  for (const int escapement : {900, 1800, 2700}) {
    SCOPED_TRACE("escapement " + std::to_string(escapement));
    const auto draw = [&](TSurface& s, float Hair) {
      SetGraphicsMode(s.DC, GM_ADVANCED);
      const XFORM x{1, Hair, 0, 1, 0, 0};
      SetWorldTransform(s.DC, &x);
      LOGFONTW lf = MakeLogFont(u"Liberation Sans", -15);
      lf.lfEscapement = lf.lfOrientation = escapement;
      TFontScope f(s.DC, lf);
      SetBkMode(s.DC, TRANSPARENT);
      TextOutW(s.DC, 110, 110, Text.data(), static_cast<int>(Text.size()));
      return GetGlyphImageCacheBytes(s.DC);
    };
    TSurface images(220, 220), outlines(220, 220);
    const std::size_t kept = draw(images, 0);
    EXPECT_GT(kept, 0u) << "the turned glyphs were not kept";
    EXPECT_EQ(draw(images, 0), kept) << "the turned glyphs were made again";
    draw(outlines, 1e-6f);
    images.Clear();
    draw(images, 0);
    // The images stand at quarter pixels along the run: their edges may differ a little.
    int ink = 0, apart = 0;
    for (int y = 0; y < 220; ++y)
      for (int x = 0; x < 220; ++x) {
        const COLORREF a = images.At(x, y), b = outlines.At(x, y);
        ink += b != 0xFFFFFF;
        apart += std::abs(GetRValue(a) - GetRValue(b)) > 96;
      }
    EXPECT_GT(ink, 200);
    EXPECT_LE(apart, ink / 50) << apart << " of " << ink << " pixels apart";
  }
}

TEST(FontCaches, FontsInUseOutlastNewOnesPastTheBound) {
  const TFontCacheLimits saved = GetFontCacheLimits();
  // A bound of ten realised fonts: the bytes of one, measured from an emptied cache.
  TFontCacheLimits limits = saved;
  limits.FontBytes = 1;
  SetFontCacheLimits(limits);
  SetFontCacheLimits(saved);
  TSurface s(200, 40);
  const int n = static_cast<int>(Text.size());
  {
    TFontScope f(s.DC, MakeLogFont(u"Liberation Sans", -31));
    TextOutW(s.DC, 0, 0, Text.data(), n);
  }
  limits.FontBytes = 10 * GetFontCacheUsage().FontBytes + 1;
  ASSERT_GT(limits.FontBytes, 1u);
  SetFontCacheLimits(limits);
  // The font in use is made and deleted again and again, as drawing does with its fonts, between
  // forty others of one use each: it keeps its glyph images all along.
  const LOGFONTW inUse = MakeLogFont(u"Liberation Serif", -15);
  int foundWithout = 0;
  for (int i = 0; i < 40; ++i) {
    {
      TFontScope f(s.DC, MakeLogFont(i % 2 ? u"Liberation Sans" : u"Liberation Mono", -10 - i));
      TextOutW(s.DC, 0, 0, Text.data(), n);
    }
    TFontScope f(s.DC, inUse);
    if (i > 0 && GetGlyphImageCacheBytes(s.DC) == 0) ++foundWithout;
    TextOutW(s.DC, 0, 0, Text.data(), n);
  }
  SetFontCacheLimits(saved);
  EXPECT_EQ(foundWithout, 0);
}

}  // namespace
