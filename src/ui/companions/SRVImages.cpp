/*
 * Draws the button pictures in code instead of loading them. A TSRVImageSet builds five image
 * lists through MakeList, each tied to DrawTool, DrawMenu or DrawSearch, which is called once per
 * glyph number when the list needs its pictures. These routines work in a 16-unit box through
 * TPen16, which turns units into pixels and holds the palette. The glyph number is also the
 * picture's index in its list, so pictures must be added in number order.
 */
#include "ui/companions/SRVImages.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Pixels of this colour become transparent when the picture is added, so no palette colour may
// equal it.
constexpr TColor kKey = 0xFF00FF;  // the transparent key of the drawn images

// Draws in a 16-unit box scaled to the picture.
struct TPen16 {
  TCanvas* C;
  double S;  // pixels per unit
  bool Flat;
  TColor Ink, Fill, Accent;
  // Shapes that share a unit coordinate meet on the same pixel. At 26 pixels a unit is 1.625, so 3
  // units give 4.875, rounded to 5.
  int P(double v) const { return static_cast<int>(std::lround(v * S)); }
  TPoint Pt(double x, double y) const { return TPoint(P(x), P(y)); }
  // A line never gets thinner than one pixel: in a 4-pixel picture a unit is 0.25, which would
  // round to 0.
  void Stroke(int w = 1) {
    C->Pen().SetColor(Ink);
    C->Pen().SetWidth(std::max(1, static_cast<int>(std::lround(w * S))));
  }
  // The flat style draws the outline only and ignores fill. The brush returns to solid so that the
  // clear style does not leak into later shapes.
  void Box(double l, double t, double r, double b, TColor fill) {
    Stroke();
    C->Brush().SetStyle(Flat ? bsClear : bsSolid);
    C->Brush().SetColor(fill);
    C->Rectangle(P(l), P(t), P(r), P(b));
    C->Brush().SetStyle(bsSolid);
  }
  void Solid(double l, double t, double r, double b, TColor c) {
    C->Brush().SetStyle(bsSolid);
    C->Brush().SetColor(c);
    C->FillRect(TRect(P(l), P(t), P(r), P(b)));
  }
  void Line(double x1, double y1, double x2, double y2, int w = 1) {
    Stroke(w);
    C->MoveTo(P(x1), P(y1));
    C->LineTo(P(x2), P(y2));
  }
  // Unlike Box and Ring, this does not look at Flat: callers pass !Flat for shapes that should be
  // hollow, while arrowheads stay filled in both styles.
  void Poly(std::initializer_list<std::pair<double, double>> pts, TColor fill, bool filled = true) {
    std::vector<TPoint> v;
    for (const auto& p : pts) v.push_back(Pt(p.first, p.second));
    Stroke();
    C->Brush().SetStyle(filled ? bsSolid : bsClear);
    C->Brush().SetColor(fill);
    C->Polygon(v);
    C->Brush().SetStyle(bsSolid);
  }
  void Ring(double l, double t, double r, double b, TColor fill) {
    Stroke(Flat ? 2 : 1);
    C->Brush().SetStyle(Flat ? bsClear : bsSolid);
    C->Brush().SetColor(fill);
    C->Ellipse(P(l), P(t), P(r), P(b));
    C->Brush().SetStyle(bsSolid);
  }
  void Page(TColor fill) { Poly({{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}}, fill, !Flat); }
};

// Later shapes cover earlier ones, so the order of calls within a case matters. A number with no
// case draws nothing and leaves a wholly transparent picture, which keeps the indexes in step.
void DrawTool(TPen16& g, int Glyph) {
  switch (Glyph) {
    case srvgNew:
      g.Page(0xFFFFFF);
      g.Line(10, 1, 10, 4);
      g.Line(10, 4, 13, 4);
      break;
    case srvgOpen:
      g.Poly({{1, 4}, {6, 4}, {7, 5}, {14, 5}, {14, 14}, {1, 14}}, g.Accent, !g.Flat);
      g.Poly({{3, 8}, {15, 8}, {13, 14}, {1, 14}}, g.Fill, !g.Flat);
      break;
    case srvgSave:
      g.Box(1, 1, 15, 15, g.Accent);
      g.Box(4, 1, 12, 6, 0xFFFFFF);
      g.Box(4, 9, 12, 15, g.Fill);
      break;
    case srvgPrint:
      g.Box(4, 1, 12, 6, 0xFFFFFF);
      g.Box(1, 6, 15, 12, g.Fill);
      g.Box(4, 10, 12, 15, 0xFFFFFF);
      break;
    case srvgUndo:
    case srvgRedo: {
      const bool undo = Glyph == srvgUndo;
      // Redo is undo mirrored about the middle of the box: the arrow tip at 1 moves to 15.
      auto X = [undo](double x) { return undo ? x : 16 - x; };
      g.Line(X(3), 6, X(10), 6, 2);
      g.Line(X(10), 6, X(13), 9, 2);
      g.Line(X(13), 9, X(10), 13, 2);
      g.Poly({{X(1), 6}, {X(5), 2}, {X(5), 10}}, g.Accent);
      break;
    }
    case srvgCut:
      g.Line(4, 1, 10, 11, 1);
      g.Line(12, 1, 6, 11, 1);
      g.Ring(2, 10, 7, 15, g.Accent);
      g.Ring(9, 10, 14, 15, g.Accent);
      break;
    case srvgCopy:
      g.Box(1, 1, 10, 11, 0xFFFFFF);
      g.Box(6, 5, 15, 15, g.Fill);
      break;
    case srvgPaste:
      g.Box(2, 2, 12, 15, g.Accent);
      g.Box(5, 1, 9, 4, g.Fill);
      g.Box(7, 6, 15, 15, 0xFFFFFF);
      break;
    case srvgBold:
      g.Line(4, 2, 4, 14, 3);
      g.Line(4, 2, 9, 2, 2);
      g.Line(9, 2, 11, 5, 2);
      g.Line(11, 5, 4, 8, 2);
      g.Line(4, 8, 11, 10, 2);
      g.Line(11, 10, 9, 14, 2);
      g.Line(9, 14, 4, 14, 2);
      break;
    case srvgItalic:
      g.Line(7, 2, 13, 2, 1);
      g.Line(10, 2, 6, 14, 2);
      g.Line(3, 14, 9, 14, 1);
      break;
    case srvgUnderline:
      g.Line(4, 1, 4, 9, 2);
      g.Line(12, 1, 12, 9, 2);
      g.Line(4, 9, 8, 12, 2);
      g.Line(8, 12, 12, 9, 2);
      g.Line(2, 15, 14, 15, 1);
      break;
    case srvgFind:
      g.Ring(1, 1, 11, 11, 0xFFFFFF);
      g.Line(9, 9, 15, 15, 3);
      break;
    case srvgZoom:
      g.Ring(1, 1, 11, 11, 0xFFFFFF);
      g.Line(9, 9, 15, 15, 3);
      g.Line(3, 6, 9, 6, 1);
      g.Line(6, 3, 6, 9, 1);
      break;
    default: break;
  }
}

void DrawMenu(TPen16& g, int Glyph) {
  switch (Glyph) {
    case srvgFirstPage:
    case srvgLastPage: {
      const bool first = Glyph == srvgFirstPage;
      // The last-page picture mirrors the first-page one: the bar at 3 goes to 13.
      auto X = [first](double x) { return first ? x : 16 - x; };
      g.Line(X(3), 3, X(3), 13, 2);
      g.Poly({{X(5), 8}, {X(12), 3}, {X(12), 13}}, g.Accent);
      break;
    }
    case srvgPriorPage: g.Poly({{4, 8}, {12, 3}, {12, 13}}, g.Accent); break;
    case srvgNextPage: g.Poly({{12, 8}, {4, 3}, {4, 13}}, g.Accent); break;
    case srvgZoomIn:
    case srvgZoomOut:
      g.Ring(1, 1, 11, 11, 0xFFFFFF);
      g.Line(9, 9, 15, 15, 3);
      g.Line(3, 6, 9, 6, 1);
      if (Glyph == srvgZoomIn) g.Line(6, 3, 6, 9, 1);
      break;
    default: break;
  }
}

void DrawSearch(TPen16& g, int Glyph) {
  switch (Glyph) {
    case srvgPages:
      g.Page(0xFFFFFF);
      g.Line(5, 6, 11, 6);
      g.Line(5, 9, 11, 9);
      g.Line(5, 12, 9, 12);
      break;
    case srvgTables:
      g.Box(1, 2, 15, 14, 0xFFFFFF);
      g.Line(1, 6, 15, 6);
      g.Line(1, 10, 15, 10);
      g.Line(6, 2, 6, 14);
      g.Line(10, 2, 10, 14);
      break;
    case srvgPictures:
      g.Box(1, 2, 15, 14, 0xFFFFFF);
      g.Poly({{2, 13}, {6, 7}, {9, 11}, {11, 9}, {14, 13}}, g.Accent);
      g.Ring(10, 3, 13, 6, g.Fill);
      break;
    case srvgHeadlines:
      g.Line(3, 2, 3, 14, 2);
      g.Line(9, 2, 9, 14, 2);
      g.Line(3, 8, 9, 8, 2);
      g.Line(12, 10, 14, 10);
      g.Line(12, 13, 14, 13);
      break;
    case srvgHyperlinks:
      g.Ring(1, 5, 9, 11, g.Fill);
      g.Ring(7, 5, 15, 11, g.Fill);
      break;
    case srvgText:
      // Four lines at 3, 6.3, 9.6 and 12.9 units; the last stops at 10, like the end of a
      // paragraph.
      for (int i = 0; i < 4; ++i) g.Line(2, 3 + i * 3.3, i == 3 ? 10 : 14, 3 + i * 3.3);
      break;
    case srvgFootnotes:
    case srvgEndnotes:
      g.Page(0xFFFFFF);
      g.Line(5, 4, 11, 4);
      g.Line(5, 11, 8, 11);
      g.Line(5, 13, 11, 13);
      if (Glyph == srvgEndnotes) g.Line(5, 9, 11, 9);
      g.Solid(10, 9, 12, 11, g.Accent);
      break;
    default: break;
  }
}

std::unique_ptr<TCustomImageList> MakeList(int Size, int Count, const std::function<void(TPen16&, int)>& Draw,
                                           bool Flat, bool Disabled, double Scale) {
  // A size of 20 at scale 1.25 gives 25 pixels; a tiny scale still gives 1.
  const int px = std::max(1, static_cast<int>(std::lround(Size * Scale)));
  auto list = std::make_unique<TCustomImageList>(px, px);
  // Drawn when first shown (the smart popup, the styles dialog, the page bars, the search palette),
  // not with the window.
  list->SetImagesOnDemand(Count, [px, Count, Draw, Flat, Disabled](TCustomImageList& List) {
    for (int i = 0; i < Count; ++i) {
      TBitmap bmp;
      bmp.SetPixelFormat(pf24bit);
      bmp.SetSize(px, px);
      TCanvas* c = bmp.GetCanvas();
      c->Brush().SetColor(kKey);
      c->FillRect(TRect(0, 0, px, px));
      // Dividing by 16.0 keeps the fraction; whole-number division would turn 26 / 16 into 1 and
      // shrink the glyph.
      TPen16 g{c, px / 16.0, Flat, 0, 0, 0};
      // Disabled goes before Flat for the colours, but g.Flat still decides whether shapes are
      // hollow. Colours are written blue, green, red: 0x3C8CE6 is an orange.
      if (Disabled) {
        g.Ink = 0x808080;
        g.Fill = 0xC0C0C0;
        g.Accent = 0xA0A0A0;
      } else if (Flat) {
        g.Ink = 0x7E5434;
        g.Fill = 0xE2B598;
        g.Accent = 0xBD865D;
      } else {
        g.Ink = 0x303030;
        g.Fill = 0x9FD7F5;
        g.Accent = 0x3C8CE6;
      }
      Draw(g, i);
      List.AddMasked(&bmp, kKey);
    }
  });
  return list;
}

}  // namespace

// FFlat must be set before Rebuild, which reads it.
TSRVImageSet::TSRVImageSet(bool Flat, double Scale) : FFlat(Flat) { Rebuild(Scale); }

// Makes new lists instead of resizing old pictures, so a list taken earlier must be fetched again
// afterwards. Only the tool glyphs have a disabled twin.
void TSRVImageSet::Rebuild(double Scale) {
  ilNormal = MakeList(16, srvgToolGlyphCount, DrawTool, FFlat, /*Disabled=*/false, Scale);
  ilDisabled = MakeList(16, srvgToolGlyphCount, DrawTool, FFlat, /*Disabled=*/true, Scale);
  ilMenuH = MakeList(20, srvgMenuGlyphCount, DrawMenu, FFlat, /*Disabled=*/false, Scale);
  ilMenuV = MakeList(20, srvgMenuGlyphCount, DrawMenu, FFlat, /*Disabled=*/false, Scale);
  ilSearchToolWin = MakeList(26, srvgSearchGlyphCount, DrawSearch, FFlat, /*Disabled=*/false, Scale);
}

// The window and its text follow the system colours; the selected and pressed colours are fixed.
TdmSRVImages1::TdmSRVImages1(double Scale) : TSRVImageSet(/*Flat=*/false, Scale) {
  SearchToolWinColor = clWindow;
  SearchToolWinFontColor = clWindowText;
  SearchToolSelColor = 0xE2B598;
  SearchToolDownColor = 0xEED2C1;
}

// The window, selected and pressed colours are the same values as the flat palette's Accent, Fill
// and Ink in MakeList, so a change of tint touches both places.
TdmSRVImages2::TdmSRVImages2(double Scale) : TSRVImageSet(/*Flat=*/true, Scale) {
  SearchToolWinColor = 0xBD865D;
  SearchToolWinFontColor = 0xFFFFFF;
  SearchToolSelColor = 0xE2B598;
  SearchToolDownColor = 0x7E5434;
}
