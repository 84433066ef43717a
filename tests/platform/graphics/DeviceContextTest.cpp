/*
 * Checks the device context layer by drawing on small in-memory surfaces and reading pixels, state
 * and return values back. Most tests build a fresh TSurface, whose white pixels start the picture,
 * change the context's state, draw, and compare a row or single pixels; tables of cases carry the
 * drawing step as a function pointer. Object lifetime runs through it all: an object selected into
 * a context stays alive until it is deselected, so the order of selecting, deselecting and
 * deleting matters. Bad handles, sizes and modes are expected to be refused by a return value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/graphics/DeviceContext.h"
#include "support/GdiFixture.h"

TEST(Clipping, NoClipDiffersFromAnEmptyClip) {
  TSurface s(20, 20);
  // The region is only a receiver: GetClipRgn fills an existing region, so one has to be made
  // first, whatever its shape.
  HRGN rgn = CreateRectRgn(0, 0, 1, 1);
  EXPECT_EQ(GetClipRgn(s.DC, rgn), 0);  // no clip at all
  // Right and bottom edges are exclusive, so a rectangle from 5 to 5 holds no pixel.
  IntersectClipRect(s.DC, 5, 5, 5, 5);  // an empty clip: nothing is visible
  EXPECT_EQ(GetClipRgn(s.DC, rgn), 1);
  RECT box;
  EXPECT_EQ(GetRgnBox(rgn, &box), NULLREGION);
  RECT all(0, 0, 20, 20);
  FillRect(s.DC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(s.At(10, 10), 0xFFFFFFu);
  // A null region takes the clip away altogether, which is why the same fill reaches the pixel
  // afterwards.
  SelectClipRgn(s.DC, nullptr);
  EXPECT_EQ(GetClipRgn(s.DC, rgn), 0);
  FillRect(s.DC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(s.At(10, 10), 0u);
  DeleteObject(rgn);
}

TEST(Clipping, RegionsCombineAndLimitDrawing) {
  struct Case {
    const char* name;
    void (*clip)(HDC);
    std::string row5;  // pixels 0..19 of row 5 after filling everything black
  };
  // Each row string follows from half-open edges: a clip from 2 to 6 leaves columns 2, 3, 4 and 5
  // dark. Successive intersections narrow the clip, so 2..6 and then 4..10 leave only 4 and 5.
  const Case cases[] = {
      {"intersect", [](HDC dc) { IntersectClipRect(dc, 2, 0, 6, 20); }, "..####.............."},
      {"intersect twice", [](HDC dc) { IntersectClipRect(dc, 2, 0, 6, 20); IntersectClipRect(dc, 4, 0, 10, 20); }, "....##.............."},
      {"exclude", [](HDC dc) { ExcludeClipRect(dc, 2, 0, 18, 20); }, "##................##"},
      {"union of two", [](HDC dc) {
         // CombineRgn writes into an existing region, so u is made empty first just to have a
         // valid handle.
         HRGN a = CreateRectRgn(0, 0, 2, 20), b = CreateRectRgn(10, 0, 12, 20), u = CreateRectRgn(0, 0, 0, 0);
         EXPECT_EQ(CombineRgn(u, a, b, RGN_OR), COMPLEXREGION);
         // The context keeps its own copy of the region, so the handles can be deleted at once
         // while the clip still holds for the later fill.
         SelectClipRgn(dc, u);
         DeleteObject(a), DeleteObject(b), DeleteObject(u); }, "##........##........"},
      {"difference", [](HDC dc) {
         HRGN a = CreateRectRgn(0, 0, 8, 20), b = CreateRectRgn(2, 0, 6, 20);
         CombineRgn(a, a, b, RGN_DIFF);
         SelectClipRgn(dc, a);
         DeleteObject(a), DeleteObject(b); }, "##....##............"},
      {"and", [](HDC dc) {
         // The overlap of 0..8 and 6..12 is the single rectangle 6..8, hence SIMPLEREGION, where
         // the two separate strips above gave COMPLEXREGION.
         HRGN a = CreateRectRgn(0, 0, 8, 20), b = CreateRectRgn(6, 0, 12, 20);
         EXPECT_EQ(CombineRgn(a, a, b, RGN_AND), SIMPLEREGION);
         SelectClipRgn(dc, a);
         DeleteObject(a), DeleteObject(b); }, "......##............"},
      {"polygon", [](HDC dc) {
         POINT p[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
         HRGN a = CreatePolygonRgn(p, 4, ALTERNATE);
         SelectClipRgn(dc, a);
         DeleteObject(a); }, "##########.........."},
      {"ellipse", [](HDC dc) {
         // Row 5 runs through the middle of a shape 10 pixels high, where the ellipse is as wide
         // as its box, so all 20 pixels are dark.
         HRGN a = CreateEllipticRgn(0, 0, 20, 10);
         SelectClipRgn(dc, a);
         DeleteObject(a); }, "####################"},
      {"logical units under a viewport origin", [](HDC dc) {
         // The rectangle is turned into device units when the clip is set: 0..2 under an origin of
         // 4 becomes 4..6. Putting the origin back afterwards does not move the clip.
         SetViewportOrgEx(dc, 4, 0, nullptr);
         IntersectClipRect(dc, 0, 0, 2, 20);
         SetViewportOrgEx(dc, 0, 0, nullptr); }, "....##.............."},
  };
  for (const Case& c : cases) {
    // A new surface for each case keeps one case's clip from narrowing the next.
    TSurface s(20, 20);
    c.clip(s.DC);
    RECT all(0, 0, 20, 20);
    FillRect(s.DC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(s.Row(5, 0, 20), c.row5) << c.name;
  }
}

TEST(Mapping, AnisotropicWindowAndViewport) {
  TSurface s(10, 10);
  struct Case { int mode; TPoint wOrg; TSize wExt; TPoint vOrg; TSize vExt; TPoint in, out; };
  // A point maps as (p - window origin) * viewport extent / window extent + viewport origin. In
  // the last case x is (12 - 10) * 6 / 2 + 1 = 7 and y is (24 - 20) * -8 / 4 + 1 = -7. Halves go
  // upwards for negative values too, so -2.5 becomes -2.
  const Case cases[] = {
      {MM_TEXT, {0, 0}, {1, 1}, {0, 0}, {1, 1}, {7, 9}, {7, 9}},
      {MM_TEXT, {5, 5}, {1, 1}, {100, 0}, {1, 1}, {7, 9}, {102, 4}},
      {MM_ANISOTROPIC, {0, 0}, {100, 100}, {0, 0}, {1, 1}, {250, 1000}, {3, 10}},  // 2.5 rounds up
      {MM_ANISOTROPIC, {0, 0}, {100, 100}, {0, 0}, {1, 1}, {-250, 0}, {-2, 0}},
      {MM_ANISOTROPIC, {10, 20}, {2, 4}, {1, 1}, {6, -8}, {12, 24}, {7, -7}},
  };
  for (const Case& c : cases) {
    // The mode has to come first, because MM_TEXT ignores extents set under it. The context is
    // shared by the cases, so each one sets both origins and both extents anew.
    SetMapMode(s.DC, c.mode);
    SetWindowExtEx(s.DC, c.wExt.cx, c.wExt.cy, nullptr);
    SetViewportExtEx(s.DC, c.vExt.cx, c.vExt.cy, nullptr);
    SetWindowOrgEx(s.DC, c.wOrg.X, c.wOrg.Y, nullptr);
    SetViewportOrgEx(s.DC, c.vOrg.X, c.vOrg.Y, nullptr);
    POINT p = c.in;
    ASSERT_TRUE(LPtoDP(s.DC, &p, 1));
    EXPECT_EQ(p, c.out) << c.mode << " " << c.in.X;
    ASSERT_TRUE(DPtoLP(s.DC, &p, 1));
    // Only the 1:1 mode is sure to lead back to the same point: in the scaled cases rounding loses
    // it, as 250 becomes 3 and 3 maps back to 300.
    if (c.mode == MM_TEXT) {
      EXPECT_EQ(p, c.in);
    }
  }
  // In MM_TEXT the extents stay 1:1; zero extents are refused.
  SetMapMode(s.DC, MM_TEXT);
  SetWindowExtEx(s.DC, 50, 50, nullptr);
  SIZE e;
  GetWindowExtEx(s.DC, &e);
  EXPECT_EQ(e, TSize(1, 1));
  SetMapMode(s.DC, MM_ANISOTROPIC);
  // A zero window extent would be a divisor in the mapping.
  EXPECT_FALSE(SetWindowExtEx(s.DC, 0, 5, nullptr));
}

TEST(Mapping, WorldTransformLeftMultiplies) {
  TSurface s(10, 10);
  // The six numbers are the 2 x 2 matrix row by row, then the offset: scale doubles x and triples
  // y, shift adds 10 and 20.
  XFORM scale{2, 0, 0, 3, 0, 0}, shift{1, 0, 0, 1, 10, 20};
  EXPECT_FALSE(SetWorldTransform(s.DC, &scale));  // not in the compatible mode
  ASSERT_EQ(SetGraphicsMode(s.DC, GM_ADVANCED), GM_COMPATIBLE);
  ASSERT_TRUE(SetWorldTransform(s.DC, &scale));
  ASSERT_TRUE(ModifyWorldTransform(s.DC, &shift, MWT_LEFTMULTIPLY));
  XFORM x;
  GetWorldTransform(s.DC, &x);
  // shift first, then scale: (p + (10, 20)) * (2, 3)
  EXPECT_EQ(x, (XFORM{2, 0, 0, 3, 20, 60}));
  POINT p{1, 1};
  LPtoDP(s.DC, &p, 1);
  // By hand: (1 + 10) * 2 = 22 and (1 + 20) * 3 = 63.
  EXPECT_EQ(p, TPoint(22, 63));
  // Multiplying on the right applies the shift after what is there already, so it is not scaled:
  // 20 + 10 = 30 and 60 + 20 = 80.
  ModifyWorldTransform(s.DC, &shift, MWT_RIGHTMULTIPLY);
  GetWorldTransform(s.DC, &x);
  EXPECT_EQ(x, (XFORM{2, 0, 0, 3, 30, 80}));
  // A matrix with a zero determinant has no inverse, so device points could not be mapped back to
  // logical ones.
  XFORM singular{0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(SetWorldTransform(s.DC, &singular));
  // Leaving the advanced mode needs the identity first.
  EXPECT_EQ(SetGraphicsMode(s.DC, GM_COMPATIBLE), 0);
  ModifyWorldTransform(s.DC, nullptr, MWT_IDENTITY);
  EXPECT_EQ(SetGraphicsMode(s.DC, GM_COMPATIBLE), GM_ADVANCED);
}

TEST(State, SaveAndRestoreBringBackEverything) {
  TSurface s(10, 10);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  // SaveDC returns the depth of the stack after saving, counted from 1. That number is what
  // RestoreDC takes later to come back to this very state.
  const int level = SaveDC(s.DC);
  EXPECT_EQ(level, 1);
  HGDIOBJ oldPen = SelectObject(s.DC, pen);
  SetTextColor(s.DC, 0x123456);
  SetBkMode(s.DC, TRANSPARENT);
  SetTextAlign(s.DC, TA_BASELINE | TA_RTLREADING);
  SetTextCharacterExtra(s.DC, 4);
  SetMapMode(s.DC, MM_ANISOTROPIC);
  SetWindowExtEx(s.DC, 3, 3, nullptr);
  SetViewportOrgEx(s.DC, 7, 8, nullptr);
  IntersectClipRect(s.DC, 1, 1, 2, 2);
  // The second level is saved with the changed text colour in it, so the two restores below can be
  // told apart by colour.
  EXPECT_EQ(SaveDC(s.DC), 2);
  SetTextColor(s.DC, 0x654321);
  // A negative number counts back from the top: -1 undoes just the latest save, while a positive
  // one, as below, names an absolute level.
  ASSERT_TRUE(RestoreDC(s.DC, -1));
  EXPECT_EQ(GetTextColor(s.DC), 0x123456u);
  ASSERT_TRUE(RestoreDC(s.DC, level));
  EXPECT_EQ(GetCurrentObject(s.DC, OBJ_PEN), oldPen);
  EXPECT_EQ(GetTextColor(s.DC), 0u);
  EXPECT_EQ(GetBkMode(s.DC), OPAQUE);
  EXPECT_EQ(GetTextAlign(s.DC), 0u);
  EXPECT_EQ(GetTextCharacterExtra(s.DC), 0);
  EXPECT_EQ(GetMapMode(s.DC), MM_TEXT);
  POINT org;
  GetViewportOrgEx(s.DC, &org);
  EXPECT_EQ(org, TPoint(0, 0));
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  // The clip belongs to the saved state as well: 0 means no clip, not merely a wider one.
  EXPECT_EQ(GetClipRgn(s.DC, rgn), 0);
  DeleteObject(rgn);
  EXPECT_FALSE(RestoreDC(s.DC, 1));  // nothing saved any more
  EXPECT_FALSE(RestoreDC(s.DC, 0));
  // The restore has put the old pen back, so this pen is selected nowhere and goes at once.
  EXPECT_TRUE(DeleteObject(pen));
}

TEST(State, HandlesAreCheckedAndSelectedObjectsOutliveDeletion) {
  TSurface s(10, 10);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(s.DC, red);
  EXPECT_TRUE(DeleteObject(red));   // still selected: freed when deselected
  EXPECT_EQ(GetObjectType(red), OBJ_BRUSH);
  Rectangle(s.DC, 0, 0, 5, 5);
  EXPECT_EQ(s.At(2, 2), RGB(255, 0, 0));
  // Selecting another brush drops the last hold on the deleted one, and only now does its handle
  // stop being valid.
  SelectObject(s.DC, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetObjectType(red), 0u);
  EXPECT_FALSE(DeleteObject(red));
  // A refused selection returns null and leaves the context's present brush in place.
  EXPECT_EQ(SelectObject(s.DC, red), nullptr);
  EXPECT_EQ(SelectObject(nullptr, GetStockObject(BLACK_PEN)), nullptr);
  EXPECT_FALSE(DeleteDC(nullptr));
  EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 0);
  // A bitmap sits in one memory context at a time.
  HDC other = CreateCompatibleDC(s.DC);
  EXPECT_EQ(SelectObject(other, s.Bmp), nullptr);
  DeleteDC(other);
}

// Handles a thread has checked before are answered again without the registry: a deletion on
// another thread, or of a context, must still be seen at once.
TEST(State, DeletedHandlesAreRefusedOnEveryThread) {
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(dc)), OBJ_MEMDC);
  // The join at the end orders the two threads: the deletion is complete before this thread asks
  // again, so an old answer here could not be put down to timing.
  std::thread([&] {
    EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);  // checked here too
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GetObjectType(brush), 0u);
  }).join();
  EXPECT_EQ(GetObjectType(brush), 0u);
  EXPECT_FALSE(DeleteObject(brush));
  std::thread([&] { EXPECT_TRUE(DeleteDC(dc)); }).join();
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(dc)), 0u);
  // A deleted context answers 0, like a null one, instead of giving its former resolution.
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 0);
  EXPECT_FALSE(DeleteDC(dc));
}

TEST(Raster, XorDrawingTwiceErases) {
  struct Case { const char* name; void (*draw)(HDC); };
  // Each of these drawings inverts bits, so a second pass over the same pixels cancels the first.
  // The cases set their pen, brush and mode inside the function, because it runs twice on the same
  // context.
  const Case cases[] = {
      {"xor pen line", [](HDC dc) { SelectObject(dc, GetStockObject(WHITE_PEN)); SetROP2(dc, R2_XORPEN); MoveToEx(dc, 1, 1, nullptr); LineTo(dc, 15, 9); }},
      {"not pen rectangle", [](HDC dc) { SetROP2(dc, R2_NOT); SelectObject(dc, GetStockObject(NULL_BRUSH)); Rectangle(dc, 2, 2, 12, 12); }},
      {"focus rectangle", [](HDC dc) { RECT r(1, 1, 14, 9); DrawFocusRect(dc, &r); }},
      {"dotted xor line", [](HDC dc) {
         // The dash pattern has to start at the same phase on each call, or the dots of the second
         // line would fall into the gaps of the first and erase nothing.
         HPEN p = CreatePen(PS_DOT, 1, 0xFFFFFF);
         HGDIOBJ old = SelectObject(dc, p);
         SetROP2(dc, R2_XORPEN);
         SetBkMode(dc, TRANSPARENT);
         MoveToEx(dc, 0, 3, nullptr);
         LineTo(dc, 16, 3);
         SelectObject(dc, old);
         DeleteObject(p); }},
  };
  for (const Case& c : cases) {
    TSurface s(16, 16);
    // Only the left half is grey, so shapes crossing column 8 are tried over two background
    // colours.
    RECT r(0, 0, 8, 16);
    FillRect(s.DC, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    std::vector<COLORREF> before;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) before.push_back(s.At(x, y));
    c.draw(s.DC);
    // Without this check a drawing that did nothing at all would pass, since it too leaves the
    // surface as it was.
    bool changed = false;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) changed |= s.At(x, y) != before[static_cast<std::size_t>(y * 16 + x)];
    EXPECT_TRUE(changed) << c.name;
    c.draw(s.DC);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(s.At(x, y), before[static_cast<std::size_t>(y * 16 + x)]) << c.name << " " << x << "," << y;
  }
}

TEST(Raster, PensAndBrushes) {
  struct Case { const char* name; void (*draw)(HDC); int row; std::string expected; };
  const Case cases[] = {
      {"dotted pen: three on, three off", [](HDC dc) {
         HPEN p = CreatePen(PS_DOT, 1, 0);
         SelectObject(dc, p);
         SetBkMode(dc, TRANSPARENT);
         MoveToEx(dc, 0, 1, nullptr);
         LineTo(dc, 16, 1);
         // Deselecting the pen first lets the deletion free it at once.
         SelectObject(dc, GetStockObject(BLACK_PEN));
         DeleteObject(p); }, 1, "###...###...###."},
      {"null pen draws nothing", [](HDC dc) {
         SelectObject(dc, GetStockObject(NULL_PEN));
         MoveToEx(dc, 0, 1, nullptr);
         LineTo(dc, 16, 1); }, 1, "................"},
      {"wide pen is centred", [](HDC dc) {
         // A pen 3 wide on column 0 covers columns -1, 0 and 1. The first lies off the surface, so
         // two dark pixels remain.
         HPEN p = CreatePen(PS_SOLID, 3, 0);
         SelectObject(dc, p);
         MoveToEx(dc, 0, 8, nullptr);
         LineTo(dc, 0, 16);
         SelectObject(dc, GetStockObject(BLACK_PEN));
         DeleteObject(p); }, 12, "##.............."},
      {"inside-frame pen stays inside", [](HDC dc) {
         // The rectangle covers columns 2 to 13, and the 4-pixel border grows inwards only: 2 to 5
         // on the left and 10 to 13 on the right.
         HPEN p = CreatePen(PS_INSIDEFRAME, 4, 0);
         SelectObject(dc, p);
         SelectObject(dc, GetStockObject(NULL_BRUSH));
         Rectangle(dc, 2, 2, 14, 14);
         SelectObject(dc, GetStockObject(BLACK_PEN));
         DeleteObject(p); }, 8, "..####....####.."},
      {"vertical hatch follows the brush origin", [](HDC dc) {
         // The hatch repeats every 8 pixels, its line in column 4 of the cell. An origin of 2
         // moves it to 6, and the next one to 14.
         HBRUSH b = CreateHatchBrush(HS_VERTICAL, 0);
         SetBkMode(dc, TRANSPARENT);
         SetBrushOrgEx(dc, 2, 0, nullptr);
         RECT r(0, 0, 16, 16);
         FillRect(dc, &r, b);
         DeleteObject(b); }, 5, "......#.......#."},
      {"pattern brush: clear bits in the text colour", [](HDC dc) {
         // The highest bit is the leftmost pixel. In 0x0F the four high bits are clear, so the
         // left half of each cell takes the text colour, black here.
         const BYTE rows[8] = {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F};
         HBRUSH b = CreatePattern8x8Brush(rows);
         SetTextColor(dc, 0);
         SetBkColor(dc, 0xFFFFFF);
         RECT r(0, 0, 16, 16);
         FillRect(dc, &r, b);
         DeleteObject(b); }, 3, "####....####...."},
  };
  for (const Case& c : cases) {
    TSurface s(16, 16);
    c.draw(s.DC);
    EXPECT_EQ(s.Row(c.row, 0, 16), c.expected) << c.name;
  }
}

TEST(Raster, ArcsByRadialPoints) {
  TSurface s(40, 40);
  SelectObject(s.DC, GetStockObject(BLACK_BRUSH));
  // From the radial through (40, 20) (east) counter-clockwise to (20, 0) (north): the upper
  // right quarter.
  Pie(s.DC, 0, 0, 41, 41, 40, 20, 20, 0);
  EXPECT_TRUE(s.Dark(30, 10));
  EXPECT_FALSE(s.Dark(10, 10));
  EXPECT_FALSE(s.Dark(30, 30));
  EXPECT_FALSE(s.Dark(10, 30));
  s.Clear();
  Arc(s.DC, 0, 0, 40, 40, 0, 20, 40, 20);  // west to east counter-clockwise: the lower half
  int lower = 0, upper = 0;
  // Rows 17 to 22 are left out, since the arc's ends lie near the middle row and could touch
  // either half. Above them dark pixels count as upper, below them as lower.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) (y > 22 ? lower : y < 17 ? upper : lower) += s.Dark(x, y) && y != 20 ? (y > 22 || y < 17) : 0;
  EXPECT_GT(lower, 20);
  EXPECT_EQ(upper, 0);
}

TEST(Paths, FillStrokeAndNothing) {
  struct Case { const char* name; BOOL (*use)(HDC); bool inside, edge; };
  const Case cases[] = {
      {"fill", FillPath, true, true},
      {"stroke", StrokePath, false, true},
      {"stroke and fill", StrokeAndFillPath, true, true},
  };
  for (const Case& c : cases) {
    TSurface s(20, 20);
    SelectObject(s.DC, GetStockObject(BLACK_BRUSH));
    // Between BeginPath and EndPath the line calls only record the outline. The pen and brush come
    // into play when the path is used.
    BeginPath(s.DC);
    MoveToEx(s.DC, 2, 2, nullptr);
    LineTo(s.DC, 15, 2);
    LineTo(s.DC, 15, 15);
    LineTo(s.DC, 2, 15);
    // Closing adds the missing left side from (2, 15) back to (2, 2), the very edge probed at (2,
    // 8) below.
    CloseFigure(s.DC);
    EndPath(s.DC);
    EXPECT_EQ(s.At(8, 8), 0xFFFFFFu) << c.name;  // nothing drawn while the path is built
    ASSERT_TRUE(c.use(s.DC)) << c.name;
    // The inside tells the brush from the pen: StrokePath leaves (8, 8) white, the filling calls
    // darken it.
    EXPECT_EQ(s.Dark(8, 8), c.inside) << c.name;
    EXPECT_EQ(s.Dark(2, 8), c.edge) << c.name;
    EXPECT_FALSE(c.use(s.DC)) << c.name;  // the path is used up
  }
}

TEST(Bitmaps, RowOrderBlitsAndAlpha) {
  // A bottom-up bitmap keeps row 0 at the end of its memory.
  TSurface up(4, 4, false);
  RECT top(0, 0, 4, 1);
  FillRect(up.DC, &top, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const BYTE* mem = static_cast<const BYTE*>(up.Bits);
  // A row is 4 pixels of 4 bytes, so the fourth row in memory starts at byte 3 * 16.
  EXPECT_EQ(mem[3 * 16], 0);          // last memory row is the top row
  EXPECT_EQ(mem[0], 255);             // first memory row is the bottom row
  EXPECT_EQ(GetPixel(up.DC, 1, 0), 0u);
  EXPECT_EQ(GetPixel(up.DC, 1, 3), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(up.DC, 9, 9), CLR_INVALID);

  TSurface dst(8, 8);
  ASSERT_TRUE(BitBlt(dst.DC, 2, 2, 4, 4, up.DC, 0, 0, SRCCOPY));
  EXPECT_EQ(dst.Row(2, 0, 8), "..####..");
  EXPECT_EQ(dst.Row(3, 0, 8), "........");
  // Two source rows are spread over four: the black one fills rows 4 and 5, the white one rows 6
  // and 7. Columns are doubled in the same way.
  ASSERT_TRUE(StretchBlt(dst.DC, 0, 4, 8, 4, up.DC, 0, 0, 4, 2, SRCCOPY));
  EXPECT_EQ(dst.Row(5, 0, 8), "########");
  EXPECT_EQ(dst.Row(6, 0, 8), "........");

  // Constant alpha over white.
  TSurface a(4, 4);
  // The third field is the constant alpha. Black at 128 of 255 over white leaves 255 * 127 / 255 =
  // 127, with a tolerance of 2 for the way it is rounded.
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, 0};
  ASSERT_TRUE(AlphaBlend(a.DC, 0, 0, 4, 1, up.DC, 0, 0, 4, 1, bf));
  EXPECT_NEAR(GetRValue(a.At(1, 0)), 127, 2);
  EXPECT_FALSE(AlphaBlend(a.DC, 0, 0, 4, 4, up.DC, 0, 0, 5, 5, bf));  // source outside its bitmap

  // A packed 24-bit DIB drawn scaled; its source y counts from the bottom.
  struct {
    BITMAPINFOHEADER h;
    // Two pixels of 3 bytes make 6, padded to a multiple of 4, so each of the two rows takes 8
    // bytes.
    BYTE bits[2 * 8];
  } dib{};
  dib.h.biWidth = 2;
  dib.h.biHeight = 2;
  dib.h.biBitCount = 24;
  // Pixels are stored blue, green, red, so red has its 255 in the last byte.
  const BYTE red[3] = {0, 0, 255}, blue[3] = {255, 0, 0};
  std::copy(red, red + 3, dib.bits), std::copy(red, red + 3, dib.bits + 3);        // bottom row red
  std::copy(blue, blue + 3, dib.bits + 8), std::copy(blue, blue + 3, dib.bits + 11);  // top row blue
  TSurface d(4, 4);
  // The result is the number of source rows used, 2, not the 4 rows drawn; 0 stands for a refusal,
  // as with the depth of 7 below.
  EXPECT_EQ(StretchDIBits(d.DC, 0, 0, 4, 4, 0, 0, 2, 2, dib.bits, reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(d.At(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(d.At(3, 3), RGB(255, 0, 0));
  dib.h.biBitCount = 7;
  EXPECT_EQ(StretchDIBits(d.DC, 0, 0, 4, 4, 0, 0, 2, 2, dib.bits, reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(Bitmaps, TwentyFourBitRowsArePaddedAndDrawable) {
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = 5;  // 15 bytes of pixels, 16 with padding
  // A negative height puts the top row first in memory, which is why row 1 is found one stride, 16
  // bytes, from the start.
  bi.bmiHeader.biHeight = -3;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(GetBitmapStride(bmp), 16);
  HGDIOBJ old = SelectObject(dc, bmp);
  HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
  // Pixels 1 and 2 of row 1 are filled, bytes 3 to 8 of that row; byte 9 begins pixel 3.
  RECT r(1, 1, 3, 2);
  FillRect(dc, &r, b);
  const BYTE* row1 = static_cast<const BYTE*>(bits) + 16;
  EXPECT_EQ(row1[3], 30);  // blue, green, red of pixel 1
  EXPECT_EQ(row1[4], 20);
  EXPECT_EQ(row1[5], 10);
  EXPECT_EQ(row1[9], 0);   // pixel 3 untouched
  EXPECT_EQ(GetPixel(dc, 2, 1), RGB(10, 20, 30));
  DIBSECTION ds;
  ASSERT_EQ(GetObjectW(bmp, sizeof ds, &ds), static_cast<int>(sizeof ds));
  // The description gives the same address that creation returned, and keeps the sign of the
  // height, so a reader can tell the row order.
  EXPECT_EQ(ds.dsBm.bmBits, bits);
  EXPECT_EQ(ds.dsBmih.biHeight, -3);
  // The bitmap must leave the context before it is deleted, or it would live on until the context
  // let it go.
  SelectObject(dc, old);
  DeleteObject(b);
  DeleteObject(bmp);
  DeleteDC(dc);
}

TEST(Devices, CapsAndScreen) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  HDC mem = CreateCompatibleDC(screen);
  EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSY), 96);
  // The resolution belongs to the one context: a context made from it takes the value over, while
  // the screen stays at 96.
  SetDeviceResolution(mem, 9600, 9600);
  EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSX), 9600);
  HDC mem2 = CreateCompatibleDC(mem);
  EXPECT_EQ(GetDeviceCaps(mem2, LOGPIXELSY), 9600);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  DeleteDC(mem2);
  DeleteDC(mem);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST(State, BadInputIsRefused) {
  TSurface s(8, 8);
  auto bogus = reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(0x1234560));
  EXPECT_EQ(SelectObject(s.DC, bogus), nullptr);
  EXPECT_FALSE(DeleteObject(bogus));
  EXPECT_EQ(GetObjectType(bogus), 0u);
  EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(bogus)));
  struct Dib { const char* name; LONG w, h; WORD bits; DWORD compression; };
  // The huge case would need 2^20 * 2^20 * 4 = 2^42 bytes, a size that 32-bit arithmetic would
  // wrap round to 0.
  const Dib dibs[] = {{"zero width", 0, 4, 32, BI_RGB}, {"negative width", -4, 4, 32, BI_RGB},
                      {"zero height", 4, 0, 32, BI_RGB}, {"odd depth", 4, 4, 7, BI_RGB},
                      {"compressed", 4, 4, 24, BI_RLE8}, {"huge", 1 << 20, 1 << 20, 32, BI_RGB}};
  for (const Dib& d : dibs) {
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = d.w;
    bi.bmiHeader.biHeight = d.h;
    bi.bmiHeader.biBitCount = d.bits;
    bi.bmiHeader.biCompression = d.compression;
    // A non-null start value shows that a refusal writes null to the pointer, and does not just
    // leave it untouched.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(s.DC, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << d.name;
    EXPECT_EQ(bits, nullptr) << d.name;
  }
  EXPECT_EQ(CreateDIBSection(s.DC, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(StretchDIBits(s.DC, 0, 0, 1, 1, 0, 0, 1, 1, nullptr, nullptr, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_FALSE(Polygon(s.DC, nullptr, 3));
  EXPECT_FALSE(Polyline(s.DC, nullptr, 0));
  EXPECT_FALSE(ExtTextOutW(s.DC, 0, 0, 0, nullptr, nullptr, 3, nullptr));
  EXPECT_FALSE(TextOutW(s.DC, 0, 0, u"a", -1));
  HRGN r = CreateRectRgn(0, 0, 2, 2);
  EXPECT_EQ(CombineRgn(r, r, r, 99), ERROR);
  EXPECT_EQ(CombineRgn(r, bogus, r, RGN_OR), ERROR);
  // -1 is kept apart from the proper answers: 0 for no clip and 1 for a clip copied into the
  // region.
  EXPECT_EQ(GetClipRgn(s.DC, bogus), -1);
  DeleteObject(r);
  // These setters return the previous value, which is never 0 for a valid mode, so 0 can stand for
  // a refusal.
  EXPECT_EQ(SetMapMode(s.DC, 42), 0);
  EXPECT_EQ(SetROP2(s.DC, 0), 0);
  EXPECT_EQ(SetBkMode(s.DC, 7), 0);
  EXPECT_EQ(CreateHatchBrush(9, 0), nullptr);
  EXPECT_EQ(GetStockObject(99), nullptr);
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // stock objects stay
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN);
}

// A bitmap on lent memory (a part of a larger image, its rows that image's apart) draws into
// exactly that part, at its scale, and nothing beside it; it clears nothing, gives no pixels
// away, and the memory is its lender's after it is deleted, even while it was still selected.
TEST(Bitmaps, ABitmapOnLentPixelsDrawsIntoThemAndNothingBeside) {
  // An image of 16 x 12 pixels, 20 pixels a row; the bitmap is its part from (3, 2), 10 x 8
  // pixels at 2 pixels a unit.
  constexpr int Row = 20, Rows = 12, Left = 3, Top = 2, Width = 10, Height = 8;
  // A value unlike anything drawn below, so both a cleared pixel and a stray write beside the
  // bitmap would show.
  constexpr std::uint32_t Before = 0x5A123456;
  std::vector<std::uint32_t> image(Row * Rows, Before);
  // The part's first pixel is word 2 * 20 + 3 = 43 of the image.
  BYTE* first = reinterpret_cast<BYTE*>(image.data() + Top * Row + Left);
  // Width and height are given in pixels here, and the scale only says how drawing units map to
  // them. The stride is the whole image's row, 20 * 4 = 80 bytes, so stepping down a row skips the
  // pixels beside the part.
  HBITMAP b = CreateBitmapOnPixels(Width, Height, 2.0, first, Row * 4);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetBitmapScanLine(b, 0), first);
  EXPECT_EQ(GetBitmapScanLine(b, Height - 1), first + (Height - 1) * Row * 4);
  EXPECT_EQ(GetBitmapStride(b), Row * 4);
  BITMAP info{};
  ASSERT_NE(GetObjectW(b, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, Width);
  EXPECT_EQ(info.bmHeight, Height);
  EXPECT_EQ(image[Top * Row + Left], Before) << "nothing is cleared";

  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  EXPECT_TRUE(TakeBitmapPixels(b).empty());
  // Far wider than the bitmap, in units: a unit is 2 x 2 pixels.
  RECT all(-100, -100, 100, 100);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT dot(1, 1, 2, 2);
  FillRect(dc, &dot, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  DeleteObject(b);  // still selected: freed when the context lets it go
  EXPECT_EQ(GetPixel(dc, 1, 1), 0u);
  EXPECT_EQ(GetPixel(dc, 4, 3), 0xFFFFFFu);
  SelectObject(dc, old);
  DeleteDC(dc);
  for (int y = 0; y < Rows; ++y)
    for (int x = 0; x < Row; ++x) {
      const bool inside = x >= Left && x < Left + Width && y >= Top && y < Top + Height;
      // The dot is the unit from (1, 1) to (2, 2), which is pixels 2 and 3 each way in the bitmap,
      // and so columns 5 and 6, rows 4 and 5 of the image.
      const bool dotted = x >= Left + 2 && x < Left + 4 && y >= Top + 2 && y < Top + 4;
      // Drawing also sets the top byte to FF: black comes out as FF000000, not 0.
      const std::uint32_t want = !inside ? Before : dotted ? 0xFF000000u : 0xFFFFFFFFu;
      ASSERT_EQ(image[y * Row + x], want) << x << "," << y;
    }

  // Refused: no memory, a size or scale out of range, rows closer than the width or not whole
  // words, memory not aligned to a word.
  struct Bad {
    const char* name;
    int w, h;
    double scale;
    BYTE* pixels;
    int stride;
  };
  // In "rows too close", 21 pixels need 84 bytes and the stride is 80. The other cases each break
  // one rule while the remaining values would be accepted.
  const Bad bad[] = {{"no memory", 4, 4, 1, nullptr, 16},
                     {"zero width", 0, 4, 1, first, 80},
                     {"negative height", 4, -1, 1, first, 80},
                     {"scale below 1", 4, 4, 0.5, first, 80},
                     {"scale not a number", 4, 4, std::nan(""), first, 80},
                     {"rows too close", 21, 4, 1, first, 80},
                     {"rows not whole words", 4, 4, 1, first, 18},
                     {"memory not aligned", 4, 4, 1, first + 1, 80}};
  for (const Bad& c : bad) EXPECT_EQ(CreateBitmapOnPixels(c.w, c.h, c.scale, c.pixels, c.stride), nullptr) << c.name;
}

// A painter lends one buffer to every paint's bitmap: the bitmap is made in it when it is large
// enough, comes cleared whatever the buffer held, and gives the same memory back; a buffer too
// small is left alone, and a bitmap still selected into a context keeps its pixels.
TEST(Bitmaps, AScaledBitmapMadeInALentBufferIsClearedAndGivesTheBufferBack) {
  std::vector<BYTE> lent(64 * 1024, 0xAB);
  const BYTE* memory = lent.data();
  // The size is in units this time: 10 x 6 at scale 2 gives 20 x 12 pixels. They need 960 bytes,
  // which the lent 65536 hold easily.
  HBITMAP b = CreateScaledBitmap(10, 6, 2.0, &lent);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetBitmapScanLine(b, 0), memory);
  BITMAP info{};
  ASSERT_NE(GetObjectW(b, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 20);
  EXPECT_EQ(info.bmHeight, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20 * 4; ++x) ASSERT_EQ(GetBitmapScanLine(b, y)[x], 0) << x << "," << y;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  // While a context can still draw into the bitmap its pixels are not handed over: the result is
  // empty and the scan line addresses stay valid.
  EXPECT_TRUE(TakeBitmapPixels(b).empty());
  EXPECT_EQ(GetBitmapScanLine(b, 11), memory + 11 * 20 * 4);
  // Deselecting is what makes the next TakeBitmapPixels succeed.
  SelectObject(dc, old);
  DeleteDC(dc);
  std::vector<BYTE> back = TakeBitmapPixels(b);
  // The same address means the buffer itself was moved out, not copied. It now belongs to back, so
  // deleting the bitmap leaves it alone.
  EXPECT_EQ(back.data(), memory);
  DeleteObject(b);

  std::vector<BYTE> small(16, 0xCD);
  const BYTE* smallMemory = small.data();
  // 40 x 40 pixels need 6400 bytes, so the 16 lent ones cannot serve. The bitmap gets cleared
  // memory of its own, and the caller's buffer is neither grown nor taken.
  HBITMAP c = CreateScaledBitmap(40, 40, 1.0, &small);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(GetBitmapScanLine(c, 0), smallMemory);
  EXPECT_EQ(GetBitmapScanLine(c, 39)[40 * 4 - 1], 0);
  EXPECT_EQ(small.data(), smallMemory);
  EXPECT_EQ(small.size(), 16u);
  DeleteObject(c);
}
