/*
 * Supplies the default drawing, text measuring and clipping behaviour that the engine runs on a
 * platform canvas, most simple calls going straight to that canvas. Composite operations are built
 * on the interface's own primitives, so a descendant that replaces a primitive such as LineTo or
 * Rectangle changes them too. Text widths start as raw sizes from TextSizeBasic, from which the
 * widths of invisible special characters are then taken off. Character ranges become a chain of
 * horizontal runs, which in turn becomes a clip region. Font copying and transform scaling each
 * save state in a record that the matching restore call must receive.
 */
#include "engine/foundation/RVGrIn.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/graphics/Pictures.h"

// ---- base behaviour of the virtual operations --------------------------------------------------

TRVCanvas* TRVGraphicInterface::InitDrawing(TCanvas* Canvas) { return Canvas; }

// InitDrawing hands back the caller's own canvas, so there is nothing to release here.
void TRVGraphicInterface::DoneDrawing(TRVCanvas*) {}

// The handle still belongs to the canvas's font object, so callers must not delete it.
HFONT TRVGraphicInterface::GetFontHandle(TCanvas* Canvas) { return Canvas->Font().GetHandle(); }

bool TRVGraphicInterface::GetLineMetrics(TCanvas* Canvas, double& Ascent, double& Descent, double& LineGap) {
  TEXTMETRICW tm{};
  // On failure the three outputs keep whatever the caller had in them, so the result must be
  // checked before they are used.
  if (!GetTextMetrics(Canvas, tm)) return false;
  Ascent = tm.tmAscent;
  Descent = tm.tmDescent;
  LineGap = tm.tmExternalLeading;
  return true;
}

void TRVGraphicInterface::FillRect(TCanvas* Canvas, const TRect& R) { Canvas->FillRect(R); }

void TRVGraphicInterface::Polygon(TRVCanvas* RVCanvas, const std::vector<TPoint>& Points) {
  RVCanvas->Polygon(Points);
}

void TRVGraphicInterface::Ellipse(TRVCanvas* RVCanvas, int X1, int Y1, int X2, int Y2) {
  RVCanvas->Ellipse(X1, Y1, X2, Y2);
}

void TRVGraphicInterface::Rectangle(TRVCanvas* RVCanvas, int X1, int Y1, int X2, int Y2) {
  RVCanvas->Rectangle(X1, Y1, X2, Y2);
}

void TRVGraphicInterface::RectangleGradient(TRVCanvas* RVCanvas, int X1, int Y1, int X2, int Y2,
                                            TColor Color1, TColor Color2, bool Vertical) {
  // The brush set here stays on the canvas after the rectangle is drawn; a caller that needs the
  // old one saves it with CloneBrush first.
  SetRectangleGradientBrush(RVCanvas, X1, Y1, X2, Y2, Color1, Color2, Vertical, 255, 255);
  Rectangle(RVCanvas, X1, Y1, X2, Y2);
}

void TRVGraphicInterface::SetRectangleGradientBrush(TRVCanvas* RVCanvas, int, int, int, int,
                                                    TColor, TColor Color2, bool, int, int) {
  // No gradients here: the second colour stands for the whole fill.
  RVCanvas->Brush().SetStyle(bsSolid);
  RVCanvas->Brush().SetColor(Color2);
}

void TRVGraphicInterface::MoveTo(TRVCanvas* RVCanvas, int X, int Y) { RVCanvas->MoveTo(X, Y); }

void TRVGraphicInterface::LineTo(TRVCanvas* RVCanvas, int X, int Y) { RVCanvas->LineTo(X, Y); }

// Leaves the current position at the second point, so a LineTo that follows continues from there.
void TRVGraphicInterface::Line(TRVCanvas* RVCanvas, int X1, int Y1, int X2, int Y2) {
  MoveTo(RVCanvas, X1, Y1);
  LineTo(RVCanvas, X2, Y2);
}

namespace {

// The box and the two radial points of a pie or arc; false when there is nothing to draw.
bool ArcPoints(int X1, int Y1, int X2, int Y2, double StartAngle, double SweepAngle,
               TPoint& Start, TPoint& End) {
  // An empty or negative sweep must stop here, with Start and End unset: two equal radial points
  // mean a whole ellipse to the system, not an empty arc. A sweep of 360 relies on that same rule
  // to draw the full ellipse.
  if (SweepAngle < 1e-6) return false;
  const int cx = (X1 + X2) / 2;
  const int cy = (Y1 + Y2) / 2;
  const double k = 3.14159265358979323846 / 180.0;
  // Only the direction from the centre matters, so a long radius of 1000 keeps the angle accurate
  // after rounding to whole units. For the box 0,0,100,100 the centre is 50,50; angle 0 gives
  // 1050,50 and angle 90 gives 50,1050, which is below the centre.
  auto radial = [&](double a) {
    return TPoint(static_cast<LONG>(std::lround(cx + 1000.0 * std::cos(a * k))),
                  static_cast<LONG>(std::lround(cy + 1000.0 * std::sin(a * k))));
  };
  Start = radial(StartAngle);
  End = radial(StartAngle + SweepAngle);
  return true;
}

}  // namespace

// The end point is passed before the start point. With start 0 and sweep 90, the system goes
// counter-clockwise from straight down to straight right, which fills the lower right quarter.
void TRVGraphicInterface::Pie(TRVCanvas* RVCanvas, int X1, int Y1, int X2, int Y2,
                              double StartAngle, double SweepAngle) {
  TPoint s, e;
  // y grows downward, so the system's counter-clockwise sweep from the end point back to the
  // start point covers the clockwise sweep asked for.
  if (ArcPoints(X1, Y1, X2, Y2, StartAngle, SweepAngle, s, e))
    RVCanvas->Pie(X1, Y1, X2 + 1, Y2 + 1, e.X, e.Y, s.X, s.Y);
}

// Swaps the two radial points in the same way as Pie. Angles are in degrees, growing clockwise on
// screen from the right.
void TRVGraphicInterface::Arc(TRVCanvas* RVCanvas, int X1, int Y1, int X2, int Y2,
                              double StartAngle, double SweepAngle) {
  TPoint s, e;
  if (ArcPoints(X1, Y1, X2, Y2, StartAngle, SweepAngle, s, e))
    RVCanvas->Arc(X1, Y1, X2, Y2, e.X, e.Y, s.X, s.Y);
}

void TRVGraphicInterface::DrawFocusRect(TRVCanvas* RVCanvas, const TRect& R) {
  RVCanvas->DrawFocusRect(R);
}

void TRVGraphicInterface::DrawGraphic(TCanvas* Canvas, int X, int Y, TGraphic* Graphic) {
  Canvas->Draw(X, Y, Graphic);
}

void TRVGraphicInterface::StretchDrawGraphic(TCanvas* Canvas, const TRect& R, TGraphic* Graphic) {
  Canvas->StretchDraw(R, Graphic);
}

// Goes through StretchDrawGraphic, so a descendant that changes stretching changes bitmap printing
// as well.
void TRVGraphicInterface::PrintBitmap(TCanvas* Canvas, const TRect& R, TBitmap* bmp) {
  StretchDrawGraphic(Canvas, R, bmp);
}

void TRVGraphicInterface::CopyRect(TCanvas* DestCanvas, const TRect& Dest, TCanvas* SourceCanvas,
                                   const TRect& Source) {
  DestCanvas->CopyRect(Dest, *SourceCanvas, Source);
}

void TRVGraphicInterface::SetPen(TRVCanvas* RVCanvas, TPen* Pen) { RVCanvas->Pen().Assign(*Pen); }

void TRVGraphicInterface::SetPenAntiAliasing(TRVCanvas*, bool) {}

void TRVGraphicInterface::SetBrush(TRVCanvas* RVCanvas, TBrush* Brush, int) {
  RVCanvas->Brush().Assign(*Brush);
}

// No path is gathered in this base class: each PathAdd method draws its piece at once with the
// current pen and brush, through the matching drawing method.
void TRVGraphicInterface::PathAddEllipse(TRVCanvas* RVCanvas, int X1, int Y1, int X2, int Y2) {
  Ellipse(RVCanvas, X1, Y1, X2, Y2);
}

void TRVGraphicInterface::PathAddArc(TRVCanvas* RVCanvas, int X1, int Y1, int X2, int Y2,
                                     double StartAngle, double SweepAngle) {
  Arc(RVCanvas, X1, Y1, X2, Y2, StartAngle, SweepAngle);
}

void TRVGraphicInterface::PathAddLine(TRVCanvas* RVCanvas, int X1, int Y1, int X2, int Y2) {
  Line(RVCanvas, X1, Y1, X2, Y2);
}

void TRVGraphicInterface::PathAddRect(TRVCanvas* RVCanvas, int X1, int Y1, int X2, int Y2) {
  Rectangle(RVCanvas, X1, Y1, X2, Y2);
}

void TRVGraphicInterface::PathAddPolygon(TRVCanvas* RVCanvas, const std::vector<TPoint>& Points) {
  Polygon(RVCanvas, Points);
}

// Lets a following fill take the pen's colour. A clear pen must give a clear brush, or a shape
// meant to be unseen would be filled.
void TRVGraphicInterface::SetPenColorToBrush(TRVCanvas* RVCanvas) {
  if (RVCanvas->Pen().GetStyle() == psClear) {
    RVCanvas->Brush().SetStyle(bsClear);
  } else {
    RVCanvas->Brush().SetStyle(bsSolid);
    RVCanvas->Brush().SetColor(RVCanvas->Pen().GetColor());
  }
}

// The caller owns the returned brush. Together with SetRVBrush it saves a canvas brush and puts it
// back later.
std::unique_ptr<TBrush> TRVGraphicInterface::CloneBrush(TRVCanvas* RVCanvas) {
  auto b = std::make_unique<TBrush>();
  b->Assign(RVCanvas->Brush());
  return b;
}

// Takes ownership: the brush object is destroyed on return, once its settings are assigned. Null
// leaves the canvas brush as it is.
void TRVGraphicInterface::SetRVBrush(TRVCanvas* RVCanvas, std::unique_ptr<TBrush> Brush) {
  if (Brush) RVCanvas->Brush().Assign(*Brush);
}

void TRVGraphicInterface::SetCoordCorrectionMode(bool) {}

// ---- measuring --------------------------------------------------------------------------------

void TRVGraphicInterface::InitRVStringAdjRecord(TRVStringAdjRecord& Rec) {
  // Minus one marks a width not measured yet. Zero cannot serve, since a font may really give
  // these characters no width.
  Rec.ZWSWidth = -1;
  Rec.SHRWidth = -1;
  Rec.WJWidth = -1;
}

// Returns zero or a negative number to be added to a raw width. Two soft hyphens of width 5 give
// -10. Rec caches one width per character kind between calls, so one record may serve only one
// canvas font.
int TRVGraphicInterface::GetTextWidthAdjustingDeltaEx(TCanvas* Canvas, const WideChar* Str,
                                                      int Length, TRVStringAdjRecord& Rec) {
  int delta = 0;
  if (!Str) return 0;
  for (int i = 0; i < Length; ++i) {
#if defined(__SSE2__)
    // Fitting asks this of every probe over the text so far: eight code units at a time are
    // passed over while none of them is one of the three characters.
    static_assert(sizeof(WideChar) == 2);
    // Eight units are read only while all eight lie inside the text. With Length 20 and no match,
    // i goes to 8 and then 16, and the last four units are checked one by one below. A match
    // anywhere in the block also falls through to the single-unit code, which finds its exact
    // place.
    while (i + 8 <= Length) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Str + i));
      const __m128i hit = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(RV_SHY)), _mm_cmpeq_epi16(v, _mm_set1_epi16(RV_ZWS))),
          _mm_cmpeq_epi16(v, _mm_set1_epi16(RV_WJ)));
      if (_mm_movemask_epi8(hit)) break;
      i += 8;
    }
    // When Length is a multiple of eight, the skip can end exactly at Length, and Str[i] would
    // then be read past the text.
    if (i >= Length) break;
#endif
    int* width = nullptr;
    switch (Str[i]) {
      case RV_SHY: width = &Rec.SHRWidth; break;
      case RV_ZWS: width = &Rec.ZWSWidth; break;
      case RV_WJ: width = &Rec.WJWidth; break;
      default: continue;
    }
    // The switch only chooses the cache slot; a character that this test rejects keeps its width
    // in the total.
    if (!IsInvisibleSpecialChar(Str[i])) continue;
    // Measured at its first occurrence only. This has to be TextSizeBasic: TextSize calls back
    // into this method with a fresh record and would recurse without end.
    if (*width < 0) *width = TextSizeBasic(Canvas, &Str[i], 1, false).cx;
    delta -= *width;
  }
  return delta;
}

// On entry Size must hold the raw size of the first Fit characters, and Fit must not be negative,
// because reaching zero is what ends the loop when nothing fits. On exit Size.cx is the adjusted
// width. With MaxExtent 50, a Fit of 5 measuring 60 drops to 4; if that measures 48, it is kept.
void TRVGraphicInterface::TrimFitToExtent(TCanvas* Canvas, const WideChar* Str, int MaxExtent,
                                          bool BiDi, TRVStringAdjRecord& Rec, int& Fit,
                                          TSize& Size) {
  for (;;) {
    Size.cx += GetTextWidthAdjustingDeltaEx(Canvas, Str, Fit, Rec);
    if (Fit == 0 || Size.cx <= MaxExtent) break;
    --Fit;
    // Measures afresh instead of subtracting one character, as kerning and shaping can change the
    // rest. The size is raw again, so the next pass can apply the whole adjustment without
    // counting it twice.
    Size = TextSizeBasic(Canvas, Str, Fit, BiDi);
  }
}

// Only the width is adjusted; the height stays as measured, even for text made up of invisible
// characters alone.
TSize TRVGraphicInterface::TextSize(TCanvas* Canvas, const WideChar* Str, int Length, bool BiDi,
                                    bool IgnoreSpecialChars) {
  TSize sz = TextSizeBasic(Canvas, Str, Length, BiDi);
  if (!IgnoreSpecialChars) {
    TRVStringAdjRecord rec;
    sz.cx += GetTextWidthAdjustingDeltaEx(Canvas, Str, Length, rec);
  }
  return sz;
}

int TRVGraphicInterface::TextWidth(TCanvas* Canvas, const TRVUnicodeString& S, bool BiDi,
                                   bool IgnoreSpecialChars) {
  return TextSize(Canvas, S.data(), static_cast<int>(S.size()), BiDi, IgnoreSpecialChars).cx;
}

int TRVGraphicInterface::TextHeight(TCanvas* Canvas, const TRVUnicodeString& S, bool BiDi,
                                    bool IgnoreSpecialChars) {
  return TextSize(Canvas, S.data(), static_cast<int>(S.size()), BiDi, IgnoreSpecialChars).cy;
}

void TRVGraphicInterface::MaxFit(TCanvas* Canvas, const WideChar* Str, int Length, int Width,
                                 bool BiDi, bool IgnoreSpecialChars, int& Fit, TSize& Size) {
  if (Length > 0) {
    GetTextExtentExPoint(Canvas, Str, Length, Width, BiDi, IgnoreSpecialChars, nullptr, Fit,
                         Size);
  } else {
    // For empty text nothing fits, but Size is still filled in through TextSize.
    Fit = 0;
    Size = TextSize(Canvas, Str, Length, BiDi, IgnoreSpecialChars);
  }
}

// ---- character ranges ---------------------------------------------------------------------------

void TRVGraphicInterface::GetTextRangeCoords(TCanvas* Canvas, const WideChar* Str, int Length,
                                             int SpaceCount, int ExtraSpaceWidth, bool BiDi,
                                             bool IgnoreSpecialChars, int CharIndex1,
                                             int CharIndex2, TRVCoordRangeRecord& Coords,
                                             int LeftNoExpIndex, int RightNoExpIndex) {
  // Cleared before the early exits, so a failed call leaves an empty range with no chain. The old
  // chain pointer is overwritten, so records from an earlier call must be freed beforehand.
  Coords.Left = 0;
  Coords.Right = 0;
  Coords.PNext = nullptr;
  if (CharIndex1 < 0 || CharIndex1 >= Length) return;
  // An end index past the text is cut to the last character. An end before CharIndex1 still yields
  // the cell of CharIndex1, because the loop below then does not run.
  if (CharIndex2 >= Length) CharIndex2 = Length - 1;
  std::unique_ptr<TCustomRVGlyphDXData> data =
      GetGlyphDX(Canvas, Str, Length, SpaceCount, ExtraSpaceWidth, BiDi, IgnoreSpecialChars,
                 false, true, LeftNoExpIndex, RightNoExpIndex);
  if (!data || static_cast<int>(data->PXL.size()) < Length ||
      static_cast<int>(data->PXR.size()) < Length)
    return;
  Coords.Left = data->PXL[CharIndex1];
  Coords.Right = data->PXR[CharIndex1];
  // In bidirectional text, neighbours in the string may lie apart on screen, so one range can need
  // several runs. Cells 0-10, 10-20 and 40-50 give the runs 0-20 and 40-50. Each cell is compared
  // with the latest run only.
  TRVCoordRangeRecord* last = &Coords;
  for (int i = CharIndex1 + 1; i <= CharIndex2; ++i) {
    int l = data->PXL[i], r = data->PXR[i];
    // Pieces that touch stay one run on screen.
    if (l > last->Right || r < last->Left) {
      // The caller owns the added records and releases them with FreeAdditionalCoordRangeRecords.
      auto* rec = new TRVCoordRangeRecord{l, r, nullptr};
      last->PNext = rec;
      last = rec;
    } else {
      if (l < last->Left) last->Left = l;
      if (r > last->Right) last->Right = r;
    }
  }
}

// Deletes only the chained records; the first one belongs to the caller. The link is cleared at
// the start, so a second call does nothing.
void TRVGraphicInterface::FreeAdditionalCoordRangeRecords(TRVCoordRangeRecord& Coords) {
  TRVCoordRangeRecord* p = Coords.PNext;
  Coords.PNext = nullptr;
  while (p) {
    TRVCoordRangeRecord* next = p->PNext;
    delete p;
    p = next;
  }
}

bool TRVGraphicInterface::ApplyTextRangeRegion(TCanvas* Canvas, TCanvas* RefCanvas,
                                               const WideChar* Str, int Length, int SpaceCount,
                                               int ExtraSpaceWidth, bool BiDi,
                                               bool IgnoreSpecialChars, int CharIndex1,
                                               int CharIndex2, int Left, int TextLeft, int Top,
                                               int Bottom, int LeftNoExpIndex,
                                               int RightNoExpIndex) {
  // An empty range leaves the clipping untouched, and false tells the caller so.
  if (CharIndex2 < CharIndex1) return false;
  TRVCoordRangeRecord coords;
  HRGN saved = nullptr, taken = nullptr;
  bool savedValid = false, takenValid = false;
  try {
    GetTextRangeCoords(RefCanvas, Str, Length, SpaceCount, ExtraSpaceWidth, BiDi,
                       IgnoreSpecialChars, CharIndex1, CharIndex2, coords, LeftNoExpIndex,
                       RightNoExpIndex);
    const bool fromStart = CharIndex1 == 0;
    // One rectangle is enough for a single run, unless the range includes the first character,
    // that character is not at the left edge of the text, and there is a gap between Left and
    // TextLeft. A range from the start also covers that gap: with Left 10, TextLeft 14 and a run
    // of 0-30, the clip is 10 to 44.
    if (!coords.PNext && (!fromStart || coords.Left == 0 || TextLeft == Left)) {
      int x1 = (fromStart ? Left : TextLeft) + coords.Left;
      IntersectClipRect(Canvas, x1, Top, TextLeft + coords.Right, Bottom);
    } else {
      // Intersecting can only shrink a clip, so separate runs cannot be added under the old one.
      // It is set aside, the union of the runs is built, and the old clip is applied at the end.
      RemoveClipRgn(Canvas, saved, savedValid);
      IntersectClipRect(Canvas, TextLeft + coords.Left, Top, TextLeft + coords.Right, Bottom);
      // Sets aside the union built so far, makes the new rectangle the only clip, then joins the
      // two. Resetting the handle afterwards keeps the exception handler from freeing the same
      // region again.
      auto addRect = [&](int x1, int x2) {
        RemoveClipRgn(Canvas, taken, takenValid);
        IntersectClipRect(Canvas, x1, Top, x2, Bottom);
        UnionClipRgn(Canvas, taken, takenValid);
        FreeClipRgn(taken, takenValid);
        taken = nullptr;
      };
      for (TRVCoordRangeRecord* p = coords.PNext; p; p = p->PNext)
        addRect(TextLeft + p->Left, TextLeft + p->Right);
      if (fromStart && TextLeft != Left) addRect(Left, TextLeft);
      // Brings back the caller's earlier limits, so the runs cannot open areas that were clipped
      // out before.
      if (savedValid) IntersectClipRgn(Canvas, saved, savedValid);
      FreeClipRgn(saved, savedValid);
      saved = nullptr;
    }
  } catch (...) {
    if (taken) FreeClipRgn(taken, takenValid);
    if (saved) FreeClipRgn(saved, savedValid);
    FreeAdditionalCoordRangeRecords(coords);
    throw;
  }
  FreeAdditionalCoordRangeRecords(coords);
  return true;
}

// ---- fonts and transforms of a reference canvas -------------------------------------------------

void TRVGraphicInterface::CopyCanvasFont(TCanvas* SourceCanvas, TCanvas* DestCanvas,
                                         TRVCanvasStoreFontParams& OldState) {
  // OldState records the charset and font handle of DestCanvas, which FinalizeCopyCanvasFont puts
  // back.
  SetTextAlign(DestCanvas, GetTextAlign(SourceCanvas));
  SetTextCharacterExtra(DestCanvas, GetTextCharacterExtra(SourceCanvas));
  OldState.Charset = DestCanvas->Font().GetCharset();
  if (SourceCanvas->Font().GetCharset() != OldState.Charset)
    DestCanvas->Font().SetCharset(SourceCanvas->Font().GetCharset());
  // The selected handle still belongs to the font of SourceCanvas, so that font must stay alive
  // and unchanged until FinalizeCopyCanvasFont runs.
  OldState.FontHandle = SetFontHandle(DestCanvas, GetFontHandle(SourceCanvas));
}

void TRVGraphicInterface::FinalizeCopyCanvasFont(TCanvas* SourceCanvas, TCanvas* DestCanvas,
                                                 const TRVCanvasStoreFontParams& OldState) {
  SetFontHandle(DestCanvas, OldState.FontHandle);
  // Repeats the comparison made when copying, so the source charset must not change between the
  // two calls.
  if (SourceCanvas->Font().GetCharset() != OldState.Charset)
    DestCanvas->Font().SetCharset(OldState.Charset);
}

void TRVGraphicInterface::ScaleCanvasTransform(TCanvas* Canvas,
                                               TRVCanvasStoreTransformParams& OldState,
                                               int ScaleFactor) {
  if (IsAdvancedGraphicsMode(Canvas)) {
    GetWorldTransform(Canvas, OldState.XForm);
    XFORM x = OldState.XForm;
    const float f = static_cast<float>(ScaleFactor);
    // With a factor of 10, a scale of 1 becomes 0.1 and coordinate 500 lands where 50 did. The
    // offsets eDx and eDy are applied after scaling, so they stay as they are. The factor must not
    // be zero.
    x.eM11 /= f;
    x.eM12 /= f;
    x.eM21 /= f;
    x.eM22 /= f;
    SetWorldTransform(Canvas, x);
  } else {
    // Extents count only in the scalable mapping modes: a canvas in device pixels (a bitmap or a
    // window) is made scalable with its one-to-one extents, or the reference font would be drawn
    // at its own size and every position multiplied, far off the canvas.
    OldState.MapMode = 0;
    if (const int mode = GetMapMode(Canvas); mode != MM_ANISOTROPIC && mode != MM_ISOTROPIC) {
      SetMapMode(Canvas, MM_ANISOTROPIC);
      OldState.MapMode = mode;
    }
    GetWindowOrgEx(Canvas, OldState.wopt);
    GetWindowExtEx(Canvas, OldState.wesz);
    // The origin has to grow with the extent to keep its place on the device. With extent 1,
    // origin 20 and factor 10, they become 10 and 200: position 300 then maps to (300 - 200) / 10
    // = 10, just as 30 did before.
    SetWindowExtEx(Canvas, OldState.wesz.cx * ScaleFactor, OldState.wesz.cy * ScaleFactor,
                   nullptr);
    SetWindowOrgEx(Canvas, OldState.wopt.X * ScaleFactor, OldState.wopt.Y * ScaleFactor, nullptr);
  }
}

void TRVGraphicInterface::RestoreCanvasTransform(TCanvas* Canvas,
                                                 const TRVCanvasStoreTransformParams& OldState) {
  // The canvas must be in the same graphics mode as when it was scaled, since each branch fills in
  // different fields of OldState.
  if (IsAdvancedGraphicsMode(Canvas)) {
    SetWorldTransform(Canvas, OldState.XForm);
  } else {
    SetWindowOrgEx(Canvas, OldState.wopt.X, OldState.wopt.Y, nullptr);
    SetWindowExtEx(Canvas, OldState.wesz.cx, OldState.wesz.cy, nullptr);
    // Comes last, because extents can be set only while the scalable mode is still active. Zero
    // means the mode was not changed; no real mapping mode has that value.
    if (OldState.MapMode) SetMapMode(Canvas, OldState.MapMode);
  }
}

void TRVGraphicInterface::MoveWindowOrgAdvanced(TCanvas* Canvas, int DX, int DY) {
  if (IsAdvancedGraphicsMode(Canvas)) {
    XFORM t;
    t.eDx = static_cast<FLOAT>(DX);
    t.eDy = static_cast<FLOAT>(DY);
    ModifyWorldTransform(Canvas, t);
  } else {
    POINT p;
    GetWindowOrgEx(Canvas, p);
    // Subtracting moves the drawing the positive way: with origin 0 and DX 5 the origin becomes
    // -5, and a point at x 0 appears 5 units to the right.
    SetWindowOrgEx(Canvas, p.X - DX, p.Y - DY, nullptr);
  }
}

// ---- feedback lines -----------------------------------------------------------------------------

void TRVGraphicInterface::LineDragDropCaret(TCanvas* Canvas, int X, int Y1, int Y2) {
  // The start is rounded up to an even row, so the dots fall on the same rows wherever the caret
  // begins. From 7 to 12 the rows are 8, 10 and 12. Each dash covers X and X + 1, as a line leaves
  // out its end point.
  for (int y = Y1 + (Y1 & 1); y <= Y2; y += 2) Line(Canvas, X, y, X + 2, y);
}

void TRVGraphicInterface::DrawTableResizeVLine(TCanvas* Canvas, int X, int Y1, int Y2) {
  // Repeats every eight units: dots at offsets 0, 2 and 4, then a gap of three. The pattern is
  // counted from Y1, so moving Y1 shifts the dots along.
  for (int y = Y1; y < Y2; y += 8) {
    Line(Canvas, X, y, X, y + 1);
    Line(Canvas, X, y + 2, X, y + 3);
    Line(Canvas, X, y + 4, X, y + 5);
  }
}

void TRVGraphicInterface::DrawTableResizeHLine(TCanvas* Canvas, int X1, int X2, int Y) {
  // The same three dots and gap as in the vertical line, counted from X1.
  for (int x = X1; x < X2; x += 8) {
    Line(Canvas, x, Y, x + 1, Y);
    Line(Canvas, x + 2, Y, x + 3, Y);
    Line(Canvas, x + 4, Y, x + 5, Y);
  }
}
