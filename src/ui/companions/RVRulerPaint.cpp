// Painting the ruler: page area, margins, scale, table markers, default tab marks, stops and
// indent markers, in that order. Painting also stores the pixel places that the mouse code hit-
// tests (margin grips, stops, markers), except those of the item being dragged.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/Graphics.h"
#include "ui/companions/RVRulerBase.h"

namespace {

// Spacing of the scale for one unit: a number at multiples of Label, a half mark midway between
// two numbers, and MinorCount small ticks, Minor units apart, on both sides of that half mark.
struct TScaleStep {
  Extended Label, Minor;
  // MinorCount * Minor stays below Label / 2, otherwise a small tick would land on a number: for
  // inches 3 * 0.125 = 0.375 is less than 0.5.
  int MinorCount;
};

// Steps are in the ruler's display unit at 100 % zoom or more; the scale painters multiply them
// when the zoom is smaller. Millimeters, for example, give numbers at 20, 40, ..., a half mark at
// 10 and small ticks at 2.5, 5, 7.5, 12.5, 15 and 17.5.
TScaleStep ScaleStepOf(TRulerUnits U) {
  switch (U) {
    case ruInches: return {1, 0.125L, 3};
    case ruCentimeters: return {1, 0.25L, 1};
    case ruMillimeters: return {20, 2.5L, 3};
    case ruPicas: return {6, 1, 2};
    case ruPixels: return {100, 10, 4};
    case ruPoints: return {36, 6, 2};
  }
  return {1, 0.25L, 1};
}

// Empty or reversed rectangles are ignored, so callers may pass spans that clipping has used up.
// The brush stays solid afterwards, which matters to code that writes text next.
void Fill(TCanvas& C, const TRect& R, TColor Color) {
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  C.Brush().SetStyle(bsSolid);
  C.Brush().SetColor(Color);
  C.FillRect(R);
}

// A sunken (Raised false) or raised one-pixel frame inside R.
void Frame(TCanvas& C, const TRect& R, bool Raised) {
  if (R.Right - R.Left < 2 || R.Bottom - R.Top < 2) return;
  const TColor tl = Raised ? clBtnHighlight : clBtnShadow, br = Raised ? clBtnShadow : clBtnHighlight;
  Fill(C, TRect(R.Left, R.Top, R.Right, R.Top + 1), tl);
  Fill(C, TRect(R.Left, R.Top, R.Left + 1, R.Bottom), tl);
  // The lower and right edges come last and so own the two corners they share with the upper and
  // left ones.
  Fill(C, TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom), br);
  Fill(C, TRect(R.Right - 1, R.Top, R.Right, R.Bottom), br);
}

// Sign and fraction are dropped: -3 becomes "3", so the numbers before a margin-relative zero
// count up away from it. The string holds plain digits, so widening it char by char is enough.
UnicodeString NumberText(Extended V) {
  const long long n = std::llround(std::fabs(static_cast<double>(V)));
  const std::string s = std::to_string(n);
  return UnicodeString(std::u16string(s.begin(), s.end()));
}

}  // namespace

void TCustomRuler::Paint() {
  // The printer timer needs the window, which exists once the ruler paints on the screen.
  if (FTimerId == 0 && FOptions.Contains(roAutoUpdatePrinterWidth) && HandleAllocated())
    FTimerId = SetTimer(GetHandle(), 1, 500);
  PaintOn(*GetCanvas());
}

// Works on whatever canvas it is given and leaves the timer to Paint. A handler that returns false
// from DoBeforeDrawBackground replaces the background alone; the ruler itself is still painted
// over it.
void TCustomRuler::PaintOn(TCanvas& C) {
  const TRect client(0, 0, GetWidth(), GetHeight());
  if (DoBeforeDrawBackground(C, client)) {
    if (ParentBackgroundShows())
      PaintParentBackground(this, C.GetHandle());
    else
      Fill(C, client, GetColor());
  }
  // The font must be in place before the scale is painted, because tick lengths and label
  // positions are derived from its text height.
  C.SetFont(Font());
  // The scale painters append to this list, so without clearing it the labels of earlier paints
  // would pile up.
  FPaintedLabels.clear();
  if (FRulerType == rtHorizontal)
    PaintHorizontal(C);
  else
    PaintVertical(C);
}

// Gives the margin as the current settings place it, without regard to a drag; MarginSpan brings
// the drag in. Horizontal margins are worked out as if the page ran left to right and mirrored at
// the end.
TRect TCustomRuler::MarginRect(TMarginType M) const {
  const bool rtl = UseRightToLeftRuler();
  const int bb = GetHeight() - S(7);
  if (FRulerType == rtVertical) {
    const int pageEnd = FInset + RulerRound(ZUnitsToPixs(FPageHeight));
    if (M == mtTop) return TRect(4, FInset + 1, GetWidth() - 4, FInset + RulerRound(ZUnitsToPixs(GetTopMargin())));
    return TRect(4, FInset + RulerRound(ZUnitsToPixs(FPageHeight - GetBottomMargin())), GetWidth() - 4, pageEnd);
  }
  // The start side is where the page begins in reading direction: mtLeft normally, mtRight in a
  // right-to-left ruler (false != true gives true).
  const bool startSide = (M == mtLeft) != rtl;
  TRect r;
  if (startSide)
    r = TRect(FInset + (rtl ? 0 : 1), 4, FInset + RulerRound(ZUnitsToPixs(StartMargin())), bb - 3);
  else
    r = TRect(FInset + RulerRound(ZUnitsToPixs(FPageWidth - EndMargin())), 4,
              FInset + RulerRound(ZUnitsToPixs(FPageWidth)) - (rtl ? 1 : 0), bb - 3);
  return RTLAdjustRect(r);
}

// The strip is centred on the stored Grip, not on the margin's computed edge, so it follows a drag
// and depends on an earlier paint having stored the place. A scaled grip size of 5 gives b = 3, a
// strip 6 pixels wide.
TRect TCustomRuler::GripRect(TMarginType M) const {
  int b = S(FMarginSettings->GetGripSize()) / 2 + 1;
  if (b <= 0) b = 2;
  const TRect r = MarginRect(M);
  const int g = FMargins[M].Grip;
  if (FRulerType == rtVertical) return TRect(r.Left, g - b, r.Right, g + b);
  return TRect(g - b, r.Top, g + b, r.Bottom);
}

// Later steps paint over earlier ones and use what those stored, so their order matters. The S(7)
// pixels below bb are kept free for the itBoth indent marker and its level buttons.
void TCustomRuler::PaintHorizontal(TCanvas& C) {
  const int bb = GetHeight() - S(7);
  const bool rtl = UseRightToLeftRuler();
  const int pageEnd = FInset + RulerRound(ZUnitsToPixs(FPageWidth));
  // 1 the page and what lies beyond its end
  TRect page = RTLAdjustRect(TRect(FInset, 2, pageEnd + 1, bb - 1));
  page.Left = std::max(page.Left, 0);
  page.Right = std::min(page.Right, GetWidth());
  if (page.Right > page.Left) {
    Fill(C, page, PageFillColor());
    // The frame lies one pixel outside the page fill, except where the control's own edge stops
    // it.
    if (!FFlat)
      Frame(C, TRect(std::max(page.Left - 1, 0), page.Top - 1, std::min(page.Right + 1, GetWidth()), page.Bottom + 1),
            false);
    if (FSkinType != stNoSkin) PaintSkinPageLines(C, page, false);
  }
  TRect end = RTLAdjustRect(TRect(pageEnd + 1, 2, GetWidth(), bb - 1));
  end.Left = std::max(end.Left, 0);
  end.Right = std::min(end.Right, GetWidth());
  // The area past the page end gets its own colour when there is neither a skin nor a parent
  // background that should stay visible.
  if (FSkinType == stNoSkin && !ParentBackgroundShows() && end.Right > end.Left) {
    Fill(C, end, FRulerColorPageEnd);
    // Widens the area towards the page, which lies to its right in a right-to-left ruler and to
    // its left otherwise, so that the two frames meet.
    if (rtl)
      end.Right += 2;
    else
      end.Left -= 1;
    if (!FFlat) Frame(C, end, true);
  }
  // Margins go before the scale, since MarginSpan stores the grips that PaintHScale compares its
  // labels with.
  PaintHMargins(C, bb);
  PaintHScale(C, bb);
  PaintTableColumns(C, bb);
  PaintDefaultTabs(C, bb);
  PaintTabs(C, bb);
  PaintIndents(C, bb);
}

// Reconciles a margin's span with its grip, the inner edge: Hi for a leading (left or top) margin,
// Lo for the other. Normally the span sets the grip; during a drag of this margin the grip, moved
// by the mouse, sets the span. The result tells whether something is left to paint.
bool TCustomRuler::MarginSpan(TMarginType M, bool Leading, int& Lo, int& Hi, int Extent) {
  const bool dragged = FDragInfo.Item == diMarginGrip && FDragInfo.Index == M;
  if (dragged) {
    if (Leading)
      Hi = FMargins[M].Grip;
    else
      Lo = FMargins[M].Grip + 1;
  } else {
    // Stored before the clamping below, so a grip outside the control keeps its true place, even
    // when the function then returns false.
    FMargins[M].Grip = Leading ? Hi : Lo;
  }
  Lo = std::max(Lo, 2);
  Hi = std::min(Hi, Extent - 2);
  return Hi > Lo;
}

void TCustomRuler::PaintHMargins(TCanvas& C, int BB) {
  (void)BB;
  // Leading means the left side of the screen here, also in a right-to-left ruler, because
  // MarginRect has already mirrored the rectangle.
  for (TMarginType m : {mtLeft, mtRight}) {
    TRect r = MarginRect(m);
    if (!MarginSpan(m, m == mtLeft, r.Left, r.Right, GetWidth())) continue;
    // A flat ruler has no frame around the page, so the margin fills the rows the frame would
    // otherwise set apart.
    if (FFlat) {
      r.Top -= 2;
      r.Bottom += 2;
      const bool pageEdgeLeft = (m == mtLeft) != UseRightToLeftRuler();
      if (pageEdgeLeft)
        r.Left -= 1;
      else
        r.Right += 1;
    }
    if (FSkinType != stNoSkin) {
      // A skinned margin of 10 pixels or less in either direction is left unpainted. The two flags
      // tell whether that end lies inside the control or was cut at the 2-pixel border by
      // MarginSpan.
      if (r.Right - r.Left > 10 && r.Bottom - r.Top > 10)
        PaintSkinMargin(C, r, false, r.Left > 2, r.Right < GetWidth() - 2);
      continue;
    }
    Fill(C, r, FMarginColor);
    const TColor grip = FMarginSettings->GetGripColor();
    // A grip in the margin's or the ruler's colour would not stand out as a strip, so none is
    // drawn; the grip's stored place is unaffected.
    if (grip != FMarginColor && grip != FRulerColor) {
      const int g = S(FMarginSettings->GetGripSize());
      const int inner = FMargins[m].Grip;
      // At most g pixels, about half on each side of the inner edge, inside the margin.
      TRect s(inner - g / 2 - (m == mtLeft ? 1 : 0), r.Top, inner + g / 2 + (m == mtRight ? 1 : 0), r.Bottom);
      // Two halves plus the extra pixel make g for an odd size but g + 1 for an even one. With g =
      // 4 and inner = 100 the left strip is 97..102 and is trimmed to 98..102.
      if (s.Right - s.Left > g) {
        if (m == mtLeft)
          s.Left = s.Right - g;
        else
          s.Right = s.Left + g;
      }
      // Cuts off what reaches past the margin's inner edge, so the strip does not cover the page.
      s.Left = std::max(s.Left, r.Left);
      s.Right = std::min(s.Right, r.Right);
      Fill(C, s, grip);
    }
  }
}

// Pass k of the loop paints the number at k steps, the half mark half a step before it and the
// small ticks around that mark. Positions are computed left to right and mirrored just before
// drawing.
void TCustomRuler::PaintHScale(TCanvas& C, int BB) {
  const int h = C.TextHeight(u"0123456789");
  const int minorLen = h / 5, halfLen = h / 3;
  // Centres the ticks in the band between row 2 and BB. With BB = 20 and a text height of 15 the
  // small ticks are 3 high and start at (20 - 3 - 2) / 2 + 2 = 9.
  const int minorY = (BB - minorLen - 2) / 2 + 2, halfY = (BB - halfLen - 2) / 2 + 2;
  const bool halfAsMinor = FUnitsDisplay == ruPicas || FUnitsDisplay == ruPoints;
  // Thins out the scale when zoomed out, so numbers do not run together: at 25 % f is 4 and inches
  // are numbered 4, 8, 12. From 100 % up it stays 1.
  const int f = std::max(1, RulerRound(100.0L / FZoom));
  const TScaleStep st = ScaleStepOf(FUnitsDisplay);
  const Extended labelStep = f * st.Label, minorStep = f * st.Minor;
  // Contains no zoom; ZoomAndRound is applied after multiplying by the step, so rounding errors do
  // not add up along the ruler.
  const Extended pxPerUnit = static_cast<Extended>(FScreenRes) / UnitsPerInch(FUnitsDisplay);
  int o = 0, k = 1;
  const bool relative = FOptions.Contains(roScaleRelativeToMargin);
  if (relative) {
    o = RTLAdjust(StartGrip(), FInset);
    // Starts far enough back to cover the stretch before the margin. With the margin 1.25 inches
    // in and a step of 1, -1.25 is cut to -1 and the extra 1 makes k start at -2.
    k = static_cast<int>(-(ZPixsToUnits(o) * UnitsPerInch(FUnitsDisplay) / UnitsPerInch(FUnitsProgram)) / labelStep) -
        1;
  }
  const bool pageClip = FOptions.Contains(roClipScaleAtPageSize);
  TRect clip(FInset, 0, pageClip ? FInset + RulerRound(ZUnitsToPixs(FPageWidth)) + 1 : GetWidth(), GetHeight());
  clip = RTLAdjustRect(clip);
  // Keeps the scale off the border: one pixel inside the page end when clipped to the page, three
  // inside the control otherwise.
  clip = TRect(clip.Left + (pageClip ? 1 : 3), clip.Top + 3, clip.Right - (pageClip ? 1 : 3), clip.Bottom - 3);
  HDC dc = C.GetHandle();
  // The clip region narrowed below would also cut the tabs, indents and table markers painted
  // later, so it has to be undone by the RestoreDC at the end.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, clip.Left, clip.Top, clip.Right, clip.Bottom);
  C.Brush().SetStyle(bsClear);
  C.Font().SetColor(FTickColor);
  const TColor tick = FTickColor;
  const int labelY = (BB - h - 2) / 2 + 2;
  const int gripZone = S(FMarginSettings->GetGripSize()) / 2 + 1;
  // The break below is the sole way out. It tests the unmirrored xh, which grows with k in both
  // reading directions; the mirrored one would shrink in a right-to-left ruler.
  for (;; ++k) {
    const int xl = FInset + o + ZoomAndRound(k * labelStep * pxPerUnit);
    const int xh = FInset + o + ZoomAndRound((k - 0.5L) * labelStep * pxPerUnit);
    if (xh > GetWidth() + 40) break;  // past the control's end (logical pixels grow with k)
    const int x = RTLAdjust(xl, 0), hx = RTLAdjust(xh, 0);
    // Relative to the margin, k runs through 0 and the margin itself is numbered 0; otherwise
    // counting starts at 1 and the page edge has no number.
    if (k != 0 || relative) {
      const UnicodeString text = NumberText(k * labelStep);
      const int w = C.TextWidth(text);
      const int left = x - w / 2;
      bool show = true;
      if (FOptions.Contains(roSuppressScaleAtMarginGrips))
        for (TMarginType m : {mtLeft, mtRight}) {
          const int g = FMargins[m].Grip;
          // Hides a number whose text would touch the zone of gripZone pixels on either side of a
          // margin grip. Its ticks are still drawn.
          if (left < g + gripZone && left + w > g - gripZone) show = false;
        }
      if (show) {
        C.Brush().SetStyle(bsClear);  // the ticks fill with a solid brush
        C.TextOut(left, labelY, text);
        // Records the centre on screen, and just for numbers whose centre lies within the clip
        // area.
        if (x >= clip.Left && x < clip.Right) FPaintedLabels.emplace_back(x, text);
      }
    }
    const int len = halfAsMinor ? minorLen : halfLen, y = halfAsMinor ? minorY : halfY;
    Fill(C, TRect(hx, y, hx + 1, y + std::max(len, 1)), tick);
    for (int j = 1; j <= st.MinorCount; ++j) {
      const int d = ZoomAndRound(j * minorStep * pxPerUnit);
      // Measured outwards from the half mark, so the ticks on both sides are symmetric even after
      // rounding.
      for (int mx : {RTLAdjust(xh + d, 0), RTLAdjust(xh - d, 0)})
        Fill(C, TRect(mx, minorY, mx + 1, minorY + std::max(minorLen, 1)), tick);
    }
  }
  RestoreDC(dc, saved);
  C.Brush().SetStyle(bsSolid);
}

// Marks are worked out in left-to-right coordinates between a and b, which are the current cell's
// content in table mode and the space between the margins otherwise.
void TCustomRuler::PaintDefaultTabs(TCanvas& C, int BB) {
  if (!FTabSettings->GetOptions().Contains(toShowDefaultTabs)) return;
  const bool table = FTableEditor->GetActive();
  int a, b, hanging;
  if (table) {
    const TRect cell = FTableEditor->CellContentRect(FTableEditor->CellIndex);
    a = cell.Left;
    b = cell.Right;
    hanging = FTableEditor->IndentPos(itLeft);
  } else {
    a = RTLAdjust(StartGrip(), 0);
    b = RTLAdjust(EndGrip(), 0);
    // The left indent is stored relative to the first-line indent, so their sum gives the place of
    // the hanging lines.
    hanging = a + RulerRound(ZUnitsToPixs(GetFirstIndent() + GetLeftIndent()));
  }
  int start = a;
  // Default stops take over after the last real stop. This takes the final item for the furthest
  // one, so it relies on the list being sorted by position.
  if (FTabs->Count() > 0) start = a + RulerRound(ZUnitsToPixs(FTabs->Items(FTabs->Count() - 1)->GetPosition()));
  if (FTabSettings->GetOptions().Contains(toDontShowDefaultTabsBeforeLeftIndent)) start = std::max(start, hanging);
  const Extended step = UnitsToPixs(GetDefaultTabWidth());
  // With a step of zero or less, e would not advance towards b.
  if (step <= 0) return;
  const int y0 = FFlat ? BB : BB - 2;
  for (int d = 1;; ++d) {
    // Multiplies before rounding: at 100 % a step of 47.24 puts the tenth mark at 472, where
    // adding a rounded 47 would give 470.
    const int e = a + ZoomAndRound(step * d);
    // The count limit ends the loop when a tiny step would otherwise pile up marks on the same
    // pixels.
    if (e >= b || d > 10000) break;
    if (e <= start) continue;
    const int x = table ? FTableEditor->CellMirror(e, 0) : RTLAdjust(e, 0);
    Fill(C, TRect(x, y0, x + 1, y0 + 2), FTickColor);
  }
}

// X, Y is the upper left corner the bars are offset from, not the stop's position. The stem sits
// at a different offset for each kind of stop, which PaintTabs allows for through GlyphOffset.
void TCustomRuler::PaintTabGlyph(TCanvas& C, TTabAlign A, int X, int Y, TColor Color) {
  const int t = std::max(S(2), 1);
  auto bar = [&](int x1, int y1, int x2, int y2) { Fill(C, TRect(X + x1, Y + y1, X + x2, Y + y2), Color); };
  switch (A) {
    case taLeftAlign:
      bar(0, 0, t, S(5) + t);
      bar(0, S(5), S(6), S(5) + t);
      break;
    case taRightAlign:
      bar(S(5), 0, S(5) + t, S(5) + t);
      bar(-S(1), S(5), S(5) + t, S(5) + t);
      break;
    case taCenterAlign:
    case taDecimalAlign:
      bar(0, S(5), S(8), S(5) + t);
      bar(S(3), 0, S(3) + t, S(5));
      // A decimal stop is the centre stop with a dot to the right of its stem.
      if (A == taDecimalAlign) bar(S(6), S(1), S(8), S(1) + t);
      break;
    case taWordBarAlign: bar(S(3), 0, S(3) + t, S(6) + t); break;
  }
}

void TCustomRuler::PaintTabs(TCanvas& C, int BB) {
  const bool table = FTableEditor->GetActive();
  const bool rtl = UseRightToLeftRuler();
  // The trace of the stop's last place goes first, so that live stops cover it.
  if (FOptions.Contains(roItemsShowLastPos) && FTabTrace)
    PaintTabGlyph(C, FTabTrace->DisplayAlign(), FTabTrace->Left - (rtl ? 1 : 0), FTabTrace->Top, clBtnShadow);
  const int a = table ? FTableEditor->CellContentRect(FTableEditor->CellIndex).Left : RTLAdjust(StartGrip(), 0);
  for (int i = 0; i < FTabs->Count(); ++i) {
    TTab* tab = FTabs->Items(i);
    const bool dragged = FDragInfo.Item == diTab && FDragInfo.Index == i;
    if (!dragged) {
      const int logical = a + RulerRound(ZUnitsToPixs(tab->GetPosition()));
      // The glyph offset is taken off after mirroring, because the glyph is drawn in screen
      // direction whichever way the ruler reads.
      tab->Left = (table ? FTableEditor->CellMirror(logical, 0) : RTLAdjust(logical, 0)) - S(tab->GlyphOffset());
    }
    tab->Top = BB - 8;
    // A stop marked for deletion stays visible in the button colour instead of the tick colour.
    PaintTabGlyph(C, tab->DisplayAlign(), tab->Left - (rtl ? 1 : 0), tab->Top, tab->FDeleting ? clBtnFace : FTickColor);
  }
}

TColor TCustomRuler::PageFillColor() const {
  switch (FSkinType) {
    case stSkin1: return FRulerColors[9];
    case stSkin2: return FRulerColors[2];
    default: return FRulerColor;
  }
}

// Live is false for the traces of a drag; it affects the polygon shapes, while skin glyphs look
// the same either way.
void TCustomRuler::PaintIndentGlyph(TCanvas& C, TIndentGraphic G, int X, int Y, bool Live) {
  if (G == igNone) return;
  if (FSkinType != stNoSkin) {
    switch (G) {
      case igUp: DrawSkinGlyph(C, 9, X - 1, Y - 2); break;
      case igDown: DrawSkinGlyph(C, 8, X - 1, Y); break;
      case igLevelDec1: DrawSkinGlyph(C, 11, X - 2, Y); break;
      case igLevelInc1: DrawSkinGlyph(C, 12, X, Y); break;
      // Also serves igLevelDec2 and igLevelInc2, whose arrow is added further down on top of the
      // plain glyph, with or without a skin.
      default: DrawSkinGlyph(C, 10, X - 1, Y); break;
    }
  } else {
    PaintIndentPolygon(C, G, X, Y, Live);
  }
  if (G == igLevelDec2 || G == igLevelInc2) {
    // d mirrors one triangle for both directions. Unscaled, with X = 0, the decrease arrow has its
    // tip at 2 and its base at 5; the increase arrow has them at 6 and 3.
    const int cx = X + S(4), cy = Y + S(3), d = G == igLevelDec2 ? -1 : 1;
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(clWindowText);
    C.Pen().SetStyle(psSolid);
    C.Pen().SetColor(clWindowText);
    C.Polygon({TPoint(cx + d * S(2), cy), TPoint(cx - d * S(1), cy - S(2)), TPoint(cx - d * S(1), cy + S(2))});
  }
}

void TCustomRuler::PaintIndentPolygon(TCanvas& C, TIndentGraphic G, int X, int Y, bool Live) {
  std::vector<TPoint> pts;
  auto P = [&](int x, int y) { pts.push_back(TPoint(X + S(x), Y + S(y))); };
  switch (G) {
    case igNone: return;
    case igUp: P(4, 0), P(8, 4), P(8, 7), P(0, 7), P(0, 4); break;
    case igDown: P(0, 0), P(8, 0), P(8, 3), P(4, 7), P(0, 3); break;
    case igRectangle:
    case igLevelDec2:
    case igLevelInc2: P(0, 0), P(8, 0), P(8, 6), P(0, 6); break;
    case igLevelDec1: P(8, 0), P(5, 0), P(2, 3), P(5, 6), P(8, 6); break;
    case igLevelInc1: P(0, 0), P(3, 0), P(6, 3), P(3, 6), P(0, 6); break;
  }
  C.Brush().SetStyle(bsSolid);
  C.Brush().SetColor(FIndentColor);
  C.Pen().SetStyle(psSolid);
  C.Pen().SetWidth(1);
  C.Pen().SetColor(clBtnShadow);
  C.Polygon(pts);
  // A trace ends here, flat and without light or shade, which sets it apart from the live marker.
  if (!Live) return;
  // Light along the upper-left edges, shade along the lower-right ones.
  C.Pen().SetColor(clBtnHighlight);
  if (G == igUp) {
    C.MoveTo(X + 1, Y + S(4));
    C.LineTo(X + S(4), Y + 1);
  } else {
    // The light starts where the straight left side ends: at 3 for igDown, which tapers below
    // that, and at 6 for the remaining shapes.
    C.MoveTo(X + 1, Y + S(G == igDown ? 3 : 6) - 1);
    C.LineTo(X + 1, Y + 1);
    C.LineTo(X + S(8), Y + 1);
  }
  if (FIndentSettings->GetOptions().Contains(ioExtraShadow)) {
    C.Pen().SetColor(clBtnShadow);
    C.MoveTo(X + S(8) + 1, Y + 1);
    C.LineTo(X + S(8) + 1, Y + S(7) + 1);
  }
}

// Derived from the itBoth marker and the same S(8) shift with which PaintIndents draws the
// buttons; change both together, or clicks miss them. Unscaled, a marker at 100 has its buttons at
// 92..101 and 108..117.
TRect TCustomRuler::LevelButtonRect(bool Increase) const {
  const TIndent& box = FIndents[itBoth];
  const int shift = Increase ? S(8) : -S(8);
  return TRect(box.Left + shift, box.Top, box.Left + shift + S(9), box.Top + S(7));
}

void TCustomRuler::PaintIndents(TCanvas& C, int BB) {
  const TIndentOptions opts = FIndentSettings->GetOptions();
  const bool table = FTableEditor->GetActive();
  const bool listButtons = FListEditor->GetActive() && FListEditor->Options.Contains(leoLevelAdjustable);
  auto buttons = [&](const TIndent& box, bool Live) {
    // The level buttons hang on the itBoth marker and vanish with it when its graphic is igNone.
    if (!listButtons || box.Graphic == igNone) return;
    const bool t2 = FListEditor->LevelGraphic == lgType2;
    PaintIndentGlyph(C, t2 ? igLevelDec2 : igLevelDec1, box.Left - S(8), box.Top, Live);
    PaintIndentGlyph(C, t2 ? igLevelInc2 : igLevelInc1, box.Left + S(8), box.Top, Live);
  };
  if (FOptions.Contains(roItemsShowLastPos) && FDragInfo.Item == diIndent) {
    // Counts down so that itBoth is painted last and lies on top; the live markers below use the
    // same order.
    for (int i = itRight; i >= itBoth; --i)
      PaintIndentGlyph(C, FIndentTraces[i].Graphic, FIndentTraces[i].Left, FIndentTraces[i].Top, false);
    buttons(FIndentTraces[itBoth], false);
  }
  const bool dragging = FDragInfo.Item == diIndent;
  const int startL = RTLAdjust(StartGrip(), 0), endL = RTLAdjust(EndGrip(), 0);
  // Indexed by indent type, so the order must match that of the enum: the first entry is for
  // itBoth, the last for itRight.
  const TIndentOption show[4] = {ioShowLeftIndent, ioShowFirstIndent, ioShowHangingIndent, ioShowRightIndent};
  for (int i = itRight; i >= itBoth; --i) {
    TIndent& ind = FIndents[i];
    // First indent at the top, left and right indents just above the bottom strip, itBoth inside
    // the strip.
    ind.Top = i == itFirst ? 0 : i == itBoth ? BB : BB - 7;
    // While one indent is dragged, the places of the other indents are left alone too, so this
    // paint does not undo what the mouse code has moved.
    if (!dragging) {
      int logical;
      if (table) {
        logical = FTableEditor->IndentPos(static_cast<TIndentType>(i));
        ind.Left = FTableEditor->CellMirror(logical, 0) - S(4);
      } else {
        // The right indent is measured back from the end margin, the others forward from the start
        // margin. S(4), half the glyph's width, then puts the marker's middle on the position.
        if (i == itRight)
          logical = endL - RulerRound(ZUnitsToPixs(GetRightIndent()));
        else if (i == itFirst)
          logical = startL + RulerRound(ZUnitsToPixs(GetFirstIndent()));
        else
          logical = startL + RulerRound(ZUnitsToPixs(GetFirstIndent() + GetLeftIndent()));
        ind.Left = RTLAdjust(logical, 0) - S(4);
      }
    }
    // Checked after the place is stored, so a hidden indent still has an up-to-date position.
    if (!opts.Contains(show[i])) continue;
    PaintIndentGlyph(C, ind.Graphic, ind.Left, ind.Top, true);
    if (i == itBoth) buttons(ind, true);
  }
}

// First works out where the markers belong, then draws them. Stored places are the markers' left
// edges, S(4) before the boundary they stand for.
void TCustomRuler::PaintTableColumns(TCanvas& C, int BB) {
  TRulerTableEditor& te = *FTableEditor;
  if (!te.GetActive() || te.Cells()->Count() == 0) return;
  const int s4 = S(4), s9 = S(9);
  const int pageEnd = FInset + RulerRound(ZUnitsToPixs(FPageWidth)) + 1;
  TRect area(FInset, 0, FOptions.Contains(roClipTableAtPageSize) ? pageEnd : GetWidth(), GetHeight());
  // Widened by S(4) at both ends so that a marker centred on the page edge still fits as a whole.
  area = RTLAdjustRect(TRect(area.Left - s4, area.Top, area.Right + s4, area.Bottom));
  const int origin = te.TableOrigin();
  const bool borderDrag = FDragInfo.Item == diBorder;
  const bool columnDrag = FDragInfo.Item == diColumn;
  if (!borderDrag) {
    te.FBorders[btLeft].Left = RulerRound(ZUnitsToPixs(te.GetTableLeft())) + origin - s4;
    te.FBorders[btRight].Left = RulerRound(ZUnitsToPixs(te.GetTableLeft() + te.GetTableWidth())) + origin - s4;
    // A column dragged with Shift pushes the rest of the table along, so the right border moves by
    // the same distance.
    if (columnDrag && te.DraggedWithShift) te.FBorders[btRight].Left += te.DragLast - te.DragStart;
  } else if (FDragInfo.Index == btLeft) {
    // Dragging the left border moves the whole table at constant width; when the right border is
    // dragged, both borders are left as the mouse code set them.
    te.FBorders[btRight].Left = te.FBorders[btLeft].Left + RulerRound(ZUnitsToPixs(te.GetTableWidth()));
  }
  const int last = te.LastShown();
  // Stops before the last shown cell, because its end is the right border, which has a marker of
  // its own.
  for (int i = 0; i < last; ++i) {
    if (!te.IsShown(i)) continue;
    TRulerCell* c = te.Cells()->Items(i);
    if (!(columnDrag && FDragInfo.Index == i)) {
      // Counted from the left border's marker, which already includes the S(4) shift and any drag
      // of that border.
      c->FLeft = static_cast<int>(ZUnitsToPixs(te.ColumnBoundaryPosition(i))) + te.FBorders[btLeft].Left;
      if (columnDrag && te.DraggedWithShift && i > FDragInfo.Index) c->FLeft += te.DragLast - te.DragStart;
    }
  }
  auto marker = [&](int x, bool border) {
    // A marker is drawn whole or not at all.
    if (x < area.Left || x + s9 > area.Right) return;
    const TRect r(x, 0, x + s9, BB + 1);
    if (FFlat) {
      Fill(C, TRect(r.Left, r.Top + 2, r.Right, r.Bottom - 2), te.BackGroundColor);
    } else {
      Fill(C, r, clBtnShadow);
      Fill(C, TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), te.BackGroundColor);
      Fill(C, TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Top + 2), clWindow);
      Fill(C, TRect(r.Left + 1, r.Top + 1, r.Left + 2, r.Bottom - 1), clWindow);
    }
    // Borders show three dotted lines, column boundaries a pair of square brackets.
    if (border) {
      for (int y = r.Top + 3; y < r.Bottom - 3; y += 2)
        for (int dx : {2, 4, 6}) Fill(C, TRect(x + S(dx), y, x + S(dx) + 1, y + 1), te.ForeGroundColor);
    } else {
      const int y1 = r.Top + 5, y2 = r.Bottom - 6;
      Fill(C, TRect(x + S(1), y1, x + S(3), y1 + 1), te.ForeGroundColor);
      Fill(C, TRect(x + S(1), y1, x + S(1) + 1, y2), te.ForeGroundColor);
      Fill(C, TRect(x + S(1), y2 - 1, x + S(3), y2), te.ForeGroundColor);
      Fill(C, TRect(x + S(5), y1, x + S(7), y1 + 1), te.ForeGroundColor);
      Fill(C, TRect(x + S(7) - 1, y1, x + S(7), y2), te.ForeGroundColor);
      Fill(C, TRect(x + S(5), y2 - 1, x + S(7), y2), te.ForeGroundColor);
    }
  };
  marker(te.FBorders[btLeft].Left, true);
  marker(te.FBorders[btRight].Left, true);
  for (int i = 0; i < last; ++i)
    if (te.IsShown(i)) marker(te.Cells()->Items(i)->FLeft, false);
}

// The vertical counterpart of PaintHorizontal, for page, margins, scale and table rows; it has no
// tabs or indents and draws no grip strip in the margins.
void TCustomRuler::PaintVertical(TCanvas& C) {
  const int right = GetWidth() - 1;
  const int pageEnd = FInset + RulerRound(ZUnitsToPixs(FPageHeight));
  TRect page(2, std::max(FInset, 0), right - 1, pageEnd + 1);
  if (page.Bottom > page.Top) {
    Fill(C, page, PageFillColor());
    if (!FFlat) Frame(C, TRect(page.Left - 1, page.Top - 1, page.Right + 1, page.Bottom + 1), false);
    if (FSkinType != stNoSkin) PaintSkinPageLines(C, page, true);
  }
  TRect end(2, std::max(pageEnd + 1, 0), right - 1, GetHeight());
  if (FSkinType == stNoSkin && !ParentBackgroundShows() && end.Bottom > end.Top) Fill(C, end, FRulerColorPageEnd);
  for (TMarginType m : {mtTop, mtBottom}) {
    TRect r = MarginRect(m);
    // The grips are stored here even for margins that turn out too small to paint.
    if (!MarginSpan(m, m == mtTop, r.Top, r.Bottom, GetHeight())) continue;
    if (FFlat) {
      r.Left -= 2;
      r.Right += 2;
    }
    if (FSkinType != stNoSkin) {
      if (r.Right - r.Left > 10 && r.Bottom - r.Top > 10)
        PaintSkinMargin(C, r, true, r.Top > 2, r.Bottom < GetHeight() - 2);
      continue;
    }
    Fill(C, r, FMarginColor);
  }
  PaintVScale(C, right);
  PaintTableRows(C, right);
}

// Works like PaintHScale down the page, with the text turned, no mirroring and no hiding of
// numbers near the margin grips.
void TCustomRuler::PaintVScale(TCanvas& C, int Right) {
  TFont& font = C.Font();
  // The text height is measured with the font lying flat, before it is turned for the labels.
  font.SetOrientation(0);
  const int h = C.TextHeight(u"0123456789");
  const int minorLen = h / 5, halfLen = h / 3;
  const int minorX = (Right - minorLen - 2) / 2 + 2, halfX = (Right - halfLen - 2) / 2 + 2;
  const bool halfAsMinor = FUnitsDisplay == ruPicas || FUnitsDisplay == ruPoints;
  const int f = std::max(1, RulerRound(100.0L / FZoom));
  const TScaleStep st = ScaleStepOf(FUnitsDisplay);
  const Extended labelStep = f * st.Label, minorStep = f * st.Minor;
  const Extended pxPerUnit = static_cast<Extended>(FScreenRes) / UnitsPerInch(FUnitsDisplay);
  int o = 0, k = 1;
  const bool relative = FOptions.Contains(roScaleRelativeToMargin);
  if (relative) {
    o = MarginGrip(mtTop) - FInset;
    k = static_cast<int>(-(ZPixsToUnits(o) * UnitsPerInch(FUnitsDisplay) / UnitsPerInch(FUnitsProgram)) / labelStep) -
        1;
  }
  const bool pageClip = FOptions.Contains(roClipScaleAtPageSize);
  const int clipEnd = pageClip ? FInset + RulerRound(ZUnitsToPixs(FPageHeight)) + 1 : GetHeight();
  HDC dc = C.GetHandle();
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, 3, FInset + (pageClip ? 1 : 3), GetWidth() - 3, clipEnd - (pageClip ? 1 : 3));
  C.Brush().SetStyle(bsClear);
  font.SetColor(FTickColor);
  // Orientation counts in tenths of a degree, so 900 is a quarter turn.
  font.SetOrientation(900);
  const int labelX = (Right - h - 2) / 2 + 2;
  for (;; ++k) {
    const int yl = FInset + o + ZoomAndRound(k * labelStep * pxPerUnit);
    const int yh = FInset + o + ZoomAndRound((k - 0.5L) * labelStep * pxPerUnit);
    if (yh > GetHeight() + 40) break;
    if (k != 0 || relative) {
      const UnicodeString text = NumberText(k * labelStep);
      // The width is measured flat as well, then the font is turned again for writing.
      font.SetOrientation(0);
      const int w = C.TextWidth(text);
      font.SetOrientation(900);
      // Turned a quarter anticlockwise: the text runs upwards from its origin.
      C.Brush().SetStyle(bsClear);
      // Starting half the width below the mark centres the text on it: with yl = 200 and w = 20 it
      // runs from 210 up to 190.
      C.TextOut(labelX, yl + w / 2, text);
      // Unlike the horizontal scale, this also records labels that the clip region cuts away.
      FPaintedLabels.emplace_back(yl, text);
    }
    const int len = halfAsMinor ? minorLen : halfLen, x = halfAsMinor ? minorX : halfX;
    Fill(C, TRect(x, yh, x + std::max(len, 1), yh + 1), FTickColor);
    for (int j = 1; j <= st.MinorCount; ++j) {
      const int d = ZoomAndRound(j * minorStep * pxPerUnit);
      for (int my : {yh + d, yh - d}) Fill(C, TRect(minorX, my, minorX + std::max(minorLen, 1), my + 1), FTickColor);
    }
  }
  font.SetOrientation(900);
  RestoreDC(dc, saved);
  C.Brush().SetStyle(bsSolid);
}

void TCustomRuler::PaintTableRows(TCanvas& C, int Right) {
  TRulerTableEditor& te = *FTableEditor;
  if (!te.GetActive() || te.Rows()->Count() == 0) return;
  const int s4 = S(4), s9 = S(9);
  int top = FInset - s4, bottom = GetHeight() + s4;
  if (FOptions.Contains(roClipTableAtPageSize)) bottom = FInset + RulerRound(ZUnitsToPixs(FPageHeight)) + s4;
  // A limit of 0 means that there is none.
  if (te.PaintLimitTop) top = std::max(top, te.PaintLimitTop);
  if (te.PaintLimitBottom) bottom = std::min(bottom, te.PaintLimitBottom);
  const int origin = te.TableOrigin();
  // During a border drag both borders keep the places they have, and the rows below follow the top
  // one.
  if (FDragInfo.Item != diBorder) {
    te.FBorders[btTop].Top = RulerRound(ZUnitsToPixs(te.GetTableTop())) + origin - s4;
    te.FBorders[btBottom].Top = RulerRound(ZUnitsToPixs(te.GetTableTop() + te.GetTableHeight())) + origin - s4;
    // A dragged row pushes what lies below it along without needing Shift, unlike a column.
    if (FDragInfo.Item == diRow) te.FBorders[btBottom].Top += te.DragLast - te.DragStart;
  }
  // A negative height marks a hidden row. The last shown row ends at the bottom border and so gets
  // no marker of its own; if none is shown, -1 keeps both loops from running.
  int lastShown = -1;
  for (int i = 0; i < te.Rows()->Count(); ++i)
    if (te.Rows()->Items(i)->GetRowHeight() >= 0) lastShown = i;
  for (int i = 0; i < lastShown; ++i) {
    TRulerRow* r = te.Rows()->Items(i);
    if (r->GetRowHeight() < 0 || (FDragInfo.Item == diRow && FDragInfo.Index == i)) continue;
    r->FTop = static_cast<int>(ZUnitsToPixs(te.RowBoundaryPosition(i))) + te.FBorders[btTop].Top;
    if (FDragInfo.Item == diRow && i > FDragInfo.Index) r->FTop += te.DragLast - te.DragStart;
  }
  auto marker = [&](int y, bool border) {
    if (y < top || y + s9 > bottom) return;
    const TRect r(0, y, Right, y + s9);
    // With a skin the marker has no box; its dots or lines go straight onto the background.
    if (FSkinType == stNoSkin) {
      Fill(C, r, clWindowText);
      Fill(C, TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), te.BackGroundColor);
      Fill(C, TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Top + 2), clBtnHighlight);
    }
    if (border)
      for (int x = r.Left + 3; x < r.Right - 3; x += 2)
        for (int dy : {2, 4, 6}) Fill(C, TRect(x, y + S(dy), x + 1, y + S(dy) + 1), te.ForeGroundColor);
    else {
      Fill(C, TRect(r.Left + 5, y + S(1), r.Right - 6, y + S(1) + 1), te.ForeGroundColor);
      Fill(C, TRect(r.Left + 5, y + S(7) - 1, r.Right - 6, y + S(7)), te.ForeGroundColor);
    }
  };
  marker(te.FBorders[btTop].Top, true);
  marker(te.FBorders[btBottom].Top, true);
  for (int i = 0; i < lastShown; ++i)
    if (te.Rows()->Items(i)->GetRowHeight() >= 0) marker(te.Rows()->Items(i)->FTop, false);
}
