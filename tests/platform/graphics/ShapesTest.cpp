#include <gtest/gtest.h>

#include "support/GdiFixture.h"

TEST(Shapes, RightAndBottomEdgesAreExclusive) {
  struct Case {
    const char* name;
    void (*draw)(HDC);
    int row;
    std::string expected;  // pixels 0..9 of that row
  };
  const Case cases[] = {
      {"FillRect", [](HDC dc) { RECT r(2, 2, 6, 6); FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))); }, 3, "..####...."},
      {"Rectangle outline", [](HDC dc) { SelectObject(dc, GetStockObject(NULL_BRUSH)); Rectangle(dc, 2, 2, 7, 7); }, 2, "..#####..."},
      {"Rectangle side", [](HDC dc) { SelectObject(dc, GetStockObject(NULL_BRUSH)); Rectangle(dc, 2, 2, 7, 7); }, 4, "..#...#..."},
      {"Rectangle without pen is a pixel smaller", [](HDC dc) {
         SelectObject(dc, GetStockObject(NULL_PEN));
         SelectObject(dc, GetStockObject(BLACK_BRUSH));
         Rectangle(dc, 2, 2, 7, 7); }, 4, "..####...."},
      {"LineTo leaves out its end point", [](HDC dc) { MoveToEx(dc, 1, 5, nullptr); LineTo(dc, 6, 5); }, 5, ".#####...."},
      {"LineTo right to left", [](HDC dc) { MoveToEx(dc, 6, 5, nullptr); LineTo(dc, 1, 5); }, 5, "..#####..."},
      {"Polyline", [](HDC dc) { POINT p[] = {{0, 1}, {4, 1}, {4, 5}}; Polyline(dc, p, 3); }, 1, "#####....."},
      {"PatBlt", [](HDC dc) { SelectObject(dc, GetStockObject(BLACK_BRUSH)); PatBlt(dc, 3, 0, 2, 9, PATCOPY); }, 8, "...##....."},
      {"PatBlt of a size that overflows", [](HDC dc) { SelectObject(dc, GetStockObject(BLACK_BRUSH)); PatBlt(dc, 3, 0, INT32_MAX, 9, PATCOPY); }, 8, "...#######"},
  };
  for (const Case& c : cases) {
    TSurface s(10, 10);
    c.draw(s.DC);
    EXPECT_EQ(s.Row(c.row, 0, 10), c.expected) << c.name;
  }
}

// A filled rectangle covers the pixels a filled outline of the same rectangle covers, whatever
// the mapping: whole pixels, fractional corners, mirrored, clipped, with a raster operation.
TEST(Shapes, AFilledRectangleCoversThePixelsOfItsOutlineUnderEveryMapping) {
  struct Case {
    const char* name;
    int windowExt, viewportExtX, viewportExtY;  // MM_ANISOTROPIC when windowExt > 0
    POINT windowOrg, viewportOrg;
    RECT clip;  // none when empty
    RECT rect;
  };
  const Case cases[] = {
      {"device units", 0, 0, 0, {0, 0}, {0, 0}, {}, {3, 2, 17, 9}},
      {"moved origin", 0, 0, 0, {10, -4}, {0, 0}, {}, {13, 1, 20, 7}},
      {"twice the size", 100, 200, 200, {0, 0}, {1, 1}, {}, {2, 1, 7, 6}},
      {"one and a half, corners between pixels", 2, 3, 3, {0, 0}, {0, 0}, {}, {1, 1, 8, 5}},
      {"one and a half, corners on pixels", 2, 3, 3, {0, 0}, {0, 0}, {}, {2, 2, 8, 6}},
      {"half the size", 2, 1, 1, {0, 0}, {0, 0}, {}, {3, 3, 20, 14}},
      {"mirrored", 1, -1, 1, {0, 0}, {23, 0}, {}, {2, 2, 9, 8}},
      {"upside down, stretched", 1, 2, -1, {0, 0}, {0, 15}, {}, {1, 2, 6, 9}},
      {"clipped", 0, 0, 0, {0, 0}, {0, 0}, {5, 3, 11, 7}, {2, 1, 20, 12}},
  };
  auto setUp = [](HDC dc, const Case& c) {
    if (c.windowExt > 0) {
      SetMapMode(dc, MM_ANISOTROPIC);
      SetWindowExtEx(dc, c.windowExt, c.windowExt, nullptr);
      SetViewportExtEx(dc, c.viewportExtX, c.viewportExtY, nullptr);
    }
    SetWindowOrgEx(dc, c.windowOrg.X, c.windowOrg.Y, nullptr);
    SetViewportOrgEx(dc, c.viewportOrg.X, c.viewportOrg.Y, nullptr);
    if (c.clip.Right > c.clip.Left) IntersectClipRect(dc, c.clip.Left, c.clip.Top, c.clip.Right, c.clip.Bottom);
  };
  auto pixels = [](const TSurface& s) {
    std::string all;
    for (int y = 0; y < s.H; ++y) all += s.Row(y, 0, s.W) + "\n";
    return all;
  };
  for (const Case& c : cases) {
    for (const bool invert : {false, true}) {
      TSurface rect(24, 16), outline(24, 16);
      for (TSurface* s : {&rect, &outline}) {
        s->Clear(invert ? 0x000000 : 0xFFFFFF);
        setUp(s->DC, c);
        SetROP2(s->DC, invert ? R2_NOT : R2_COPYPEN);
      }
      HBRUSH brush = CreateSolidBrush(RGB(40, 80, 120));
      if (invert) {
        InvertRect(rect.DC, &c.rect);
      } else {
        FillRect(rect.DC, &c.rect, brush);
      }
      // The same rectangle as an outline of five points (a corner on its top edge's middle).
      const RECT& r = c.rect;
      const POINT p[] = {
          {r.Left, r.Top}, {(r.Left + r.Right) / 2, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
      SelectObject(outline.DC, GetStockObject(NULL_PEN));
      HGDIOBJ old = SelectObject(outline.DC, invert ? GetStockObject(BLACK_BRUSH) : brush);
      if (invert) SetROP2(outline.DC, R2_NOT);
      Polygon(outline.DC, p, 5);
      SelectObject(outline.DC, old);
      DeleteObject(brush);
      const std::string filled = pixels(rect);
      EXPECT_EQ(filled, pixels(outline)) << c.name << (invert ? ", inverted" : "");
      EXPECT_NE(filled.find(invert ? '.' : '#'), std::string::npos) << c.name;
    }
  }
}

TEST(Shapes, LinesReachingFarBeyondTheDeviceDrawTheirVisiblePart) {
  // Pixels of a line from far outside are the same as those of the line from the edge, the dash
  // pattern in step (the far start is a whole number of dash patterns away), and quick.
  struct Case {
    const char* name;
    int style;
    int farX0, nearX0, x1;
  };
  const Case cases[] = {
      {"solid across", PS_SOLID, -2000000000, 0, 2000000000},
      {"solid from the far right", PS_SOLID, 2000000000, 39, -2000000000},
      {"dashed", PS_DASH, -24 * 50000000, 0, 40},
      {"dash-dot", PS_DASHDOT, -30 * 40000000, 0, 40},
  };
  for (const Case& c : cases) {
    std::string rows[2];
    for (int i = 0; i < 2; ++i) {
      TSurface s(40, 10);
      HPEN pen = CreatePen(c.style, 1, 0);
      HGDIOBJ old = SelectObject(s.DC, pen);
      MoveToEx(s.DC, i == 0 ? c.farX0 : c.nearX0, 5, nullptr);
      LineTo(s.DC, c.x1, 5);
      SelectObject(s.DC, old);
      DeleteObject(pen);
      rows[i] = s.Row(5, 0, 40);
    }
    EXPECT_EQ(rows[0], rows[1]) << c.name;
    EXPECT_NE(rows[1].find('#'), std::string::npos) << c.name;
  }
}

// One-pixel lines written straight into a plain 32-bit surface have the pixels the painter draws
// where it draws them itself (a bottom-up surface, a clip of more than one rectangle): a wavy
// underline, dashes with their gaps in an opaque background, a clip and a moved origin.
TEST(Shapes, OnePixelLinesHaveThePainterPixelsOnEverySurface) {
  // The zigzag of a wavy underline: period 4 between rows 5 and 7, from x 2 to 31.
  std::vector<POINT> wave;
  for (int x = 2, up = 1; x < 31; x += 2, up = !up) wave.push_back({x, up ? 5 : 7});
  wave.push_back({31, wave.size() % 2 ? 7 : 5});
  struct Case {
    const char* name;
    int style, rop2;
    RECT clip;  // none when empty
    POINT origin;
  };
  const Case cases[] = {
      {"wave", PS_SOLID, R2_COPYPEN, {}, {0, 0}},
      {"wave clipped", PS_SOLID, R2_COPYPEN, {7, 0, 20, 6}, {0, 0}},
      {"wave moved", PS_SOLID, R2_COPYPEN, {}, {-3, 2}},
      {"wave in black by the raster operation", PS_SOLID, R2_BLACK, {}, {0, 0}},
      {"dotted with opaque gaps", PS_DOT, R2_COPYPEN, {}, {0, 0}},
  };
  auto colours = [](const TSurface& s) {
    std::string all;
    for (int y = 0; y < s.H; ++y)
      for (int x = 0; x < s.W; ++x) all += std::to_string(s.At(x, y)) + (x + 1 < s.W ? " " : "\n");
    return all;
  };
  for (const Case& c : cases) {
    // Written straight in; drawn by the painter upside down; by the painter with a clip of two
    // rectangles (a corner pixel nothing reaches left out).
    TSurface direct(36, 12), bottomUp(36, 12, /*topDown=*/false), twoRects(36, 12);
    for (TSurface* s : {&direct, &bottomUp, &twoRects}) {
      HPEN pen = CreatePen(c.style, 1, RGB(200, 30, 40));
      HGDIOBJ old = SelectObject(s->DC, pen);
      SetROP2(s->DC, c.rop2);
      SetBkMode(s->DC, OPAQUE);
      SetBkColor(s->DC, RGB(10, 200, 90));
      SetViewportOrgEx(s->DC, c.origin.X, c.origin.Y, nullptr);
      if (c.clip.Right > c.clip.Left) IntersectClipRect(s->DC, c.clip.Left, c.clip.Top, c.clip.Right, c.clip.Bottom);
      if (s == &twoRects) ExcludeClipRect(s->DC, 35 - c.origin.X, 11 - c.origin.Y, 36 - c.origin.X, 12 - c.origin.Y);
      Polyline(s->DC, wave.data(), static_cast<int>(wave.size()));
      SelectObject(s->DC, old);
      DeleteObject(pen);
    }
    const std::string pixels = colours(direct);
    EXPECT_EQ(pixels, colours(bottomUp)) << c.name;
    EXPECT_EQ(pixels, colours(twoRects)) << c.name;
    if (c.style == PS_SOLID && c.clip.Right == c.clip.Left && c.origin.X == 0) {
      // The wave itself: a pixel a column, rows 5, 6, 7, 6 over and over, the end point left out.
      EXPECT_EQ(direct.Row(5, 0, 36), "..#...#...#...#...#...#...#...#.....") << c.name;
      EXPECT_EQ(direct.Row(6, 0, 36), "...#.#.#.#.#.#.#.#.#.#.#.#.#.#.#....") << c.name;
      EXPECT_EQ(direct.Row(7, 0, 36), "....#...#...#...#...#...#...#.......") << c.name;
    }
  }
}
