#include "platform/graphics/PainterBackend.h"

#include <QFile>
#include <QFont>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TAVRELO_GLYPH_BLEND_AVX512 1
#endif

#include "platform/graphics/GdiInternal.h"

// The toolkit's own font engine over a named file: the only way to a font of a given file and
// face that vector output embeds by that file.
#include <QtGui/private/qfontengine_ft_p.h>
#include <QtGui/private/qrawfont_p.h>

namespace {

QColor Col(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QTransform ToQ(const TGdiMatrix& m) { return QTransform(m.M11, m.M12, m.M21, m.M22, m.Dx, m.Dy); }

// Sets the painter's transform only when it changes: a vector device writes out its state again
// for every transform set, even the same one (the painter keeps no memory of what it set).
void SetTransform(QPainter& p, const QTransform& t) {
  if (p.transform() != t) p.setTransform(t);
}

// A render hint set only when it changes (the painter marks its state changed on every set).
void SetHint(QPainter& p, QPainter::RenderHint hint, bool on) {
  if (p.testRenderHint(hint) != on) p.setRenderHint(hint, on);
}

QPainter::CompositionMode ModeOfRop2(int rop2) {
  switch (rop2) {
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

// Pen colour after the black/white raster operations.
QColor Rop2Color(int rop2, COLORREF c) {
  if (rop2 == R2_BLACK) return Qt::black;
  if (rop2 == R2_WHITE) return Qt::white;
  return Col(c);
}

QPainter::CompositionMode ModeOfRop3(DWORD rop, bool& skip) {
  skip = false;
  switch (rop) {
    case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case SRCINVERT: case PATINVERT: return QPainter::RasterOp_SourceXorDestination;
    case SRCERASE: return QPainter::RasterOp_SourceAndNotDestination;
    case NOTSRCCOPY: return QPainter::RasterOp_NotSource;
    case NOTSRCERASE: return QPainter::RasterOp_NotSourceAndNotDestination;
    case MERGEPAINT: return QPainter::RasterOp_NotSourceOrDestination;
    case DSTINVERT: return QPainter::RasterOp_NotDestination;
    case 0x00A000C9: return QPainter::RasterOp_SourceAndDestination;  // pattern AND destination
    case 0x00FA0089: return QPainter::RasterOp_SourceOrDestination;   // pattern OR destination
    case 0x00AA0029: skip = true; return QPainter::CompositionMode_SourceOver;  // destination kept
    default: return QPainter::CompositionMode_SourceOver;
  }
}

// GDI's 8x8 hatches; bit 7 is the leftmost pixel.
const BYTE kHatch[6][8] = {
    {0, 0, 0, 0xFF, 0, 0, 0, 0},                                  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},             // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},             // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},             // backward diagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},             // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},             // diagonal cross
};

QBrush MakeBrush(const TDCState& dc, const TBrushInfo& b, const QTransform& painterT, bool& none) {
  none = false;
  switch (b.Style) {
    case BS_NULL: none = true; return QBrush();
    case BS_SOLID: return QBrush(Col(b.Color));
    case BS_HATCHED:
    case BS_PATTERN: {
      QImage tile(8, 8, QImage::Format_ARGB32);
      const bool opaque = dc.BkMode == OPAQUE;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          QRgb px;
          if (b.Style == BS_HATCHED) {
            const bool on = (kHatch[std::clamp(b.Hatch, 0, 5)][y] >> (7 - x)) & 1;
            px = on ? Col(b.Color).rgb() : opaque ? Col(dc.BkColor).rgb() : qRgba(0, 0, 0, 0);
          } else if (b.Mono) {
            const bool set = b.Pattern.size() == 64 && b.Pattern[static_cast<std::size_t>(y * 8 + x)];
            px = set ? Col(dc.BkColor).rgb() : Col(dc.TextColor).rgb();
          } else {
            const DWORD c = b.Pattern.size() == 64 ? b.Pattern[static_cast<std::size_t>(y * 8 + x)] : 0;
            px = Col(c).rgb();
          }
          tile.setPixel(x, y, px);
        }
      QBrush br(tile);
      // The pattern stays on the device's pixel grid, starting at the brush origin.
      bool inv = false;
      const QTransform pinv = painterT.inverted(&inv);
      br.setTransform(QTransform::fromTranslate(dc.BrushOrg.X, dc.BrushOrg.Y) * (inv ? pinv : QTransform()));
      return br;
    }
    default: return QBrush(Col(b.Color));
  }
}

// A raster surface that drawing may write into directly, as the painter would: a 32-bit image
// painted with source-over at full opacity, no transform beyond a whole-pixel translation, its clip
// none or one rectangle. Clip is in the image's pixels.
struct TDirectSurface {
  std::uint32_t* Bits = nullptr;
  qsizetype Stride = 0;  // pixels
  QRect Clip;
};

bool DirectSurface(QPainter& p, const TDCState& dc, const QTransform& base, TDirectSurface& out) {
  QPaintEngine* engine = p.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster || p.device()->devType() != QInternal::Image) return false;
  const QImage& img = *static_cast<QImage*>(p.device());
  if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32_Premultiplied) return false;
  if (p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1) return false;
  if (base.type() > QTransform::TxTranslate || base.dx() != std::floor(base.dx()) || base.dy() != std::floor(base.dy()))
    return false;
  QRect clip = img.rect();
  if (dc.HasClip) {
    if (dc.ClipRects.size() != 1) return false;
    const TRect& r = dc.ClipRects.front();
    clip &= QRect(r.Left, r.Top, r.Width(), r.Height())
                .translated(static_cast<int>(base.dx()), static_cast<int>(base.dy()));
  }
  // The surface's own memory, as the painter writes it (no copy made for a shared image).
  out.Bits = reinterpret_cast<std::uint32_t*>(const_cast<uchar*>(img.constBits()));
  out.Stride = img.bytesPerLine() / 4;
  out.Clip = clip;
  return true;
}

// Premultiplied source over the destination, rounded as the painter's raster engine rounds it
// (each channel times the inverse alpha over 255, to nearest); an opaque source replaces the
// destination and a transparent one keeps it, with no test needed.
inline std::uint32_t Over(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t a = 255 - (s >> 24);
  std::uint32_t t = (d & 0xff00ff) * a;
  t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
  std::uint32_t x = ((d >> 8) & 0xff00ff) * a;
  x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
  return s + (x | t);
}

// A row of a glyph's coverage inked with Ink (opaque): most of an image is empty, and the surface
// is not touched under it; fully covered pixels take the ink, the others the ink times their
// coverage over the surface.
void BlendRow(const std::uint8_t* s, std::uint32_t* d, int w, std::uint32_t Ink) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), rb = _mm_set1_epi32(0x00ff00ff), half = _mm_set1_epi16(0x80),
                full = _mm_set1_epi16(0xff), ink = _mm_set1_epi32(static_cast<int>(Ink)),
                inkRB = _mm_set1_epi32(static_cast<int>(Ink & 0x00ff00ffu)),
                inkAG = _mm_set1_epi32(static_cast<int>((Ink >> 8) & 0x00ff00ffu));
  for (; i + 4 <= w; i += 4) {
    std::uint32_t four;
    std::memcpy(&four, s + i, 4);
    if (four == 0) continue;
    if (four == 0xFFFFFFFFu) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), ink);
      continue;
    }
    // The ink times the coverage (a lane a pixel), rounded as GlyphInk rounds it.
    __m128i c = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero), zero);
    c = _mm_or_si128(c, _mm_slli_epi32(c, 16));
    __m128i slo = _mm_mullo_epi16(inkRB, c);
    __m128i shi = _mm_mullo_epi16(inkAG, c);
    slo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(slo, _mm_srli_epi16(slo, 8)), half), 8);
    shi = _mm_andnot_si128(rb, _mm_add_epi16(_mm_add_epi16(shi, _mm_srli_epi16(shi, 8)), half));
    const __m128i src = _mm_or_si128(slo, shi);
    // Source over the surface.
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i a = _mm_srli_epi32(src, 24);
    a = _mm_sub_epi16(full, _mm_or_si128(a, _mm_slli_epi32(a, 16)));
    __m128i lo = _mm_mullo_epi16(_mm_and_si128(dst, rb), a);
    __m128i hi = _mm_mullo_epi16(_mm_srli_epi16(dst, 8), a);
    lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), half), 8);
    hi = _mm_andnot_si128(rb, _mm_add_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), half));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi32(src, _mm_or_si128(lo, hi)));
  }
#endif
  for (; i < w; ++i)
    if (s[i]) d[i] = Over(TFontInstance::GlyphInk(Ink, s[i]), d[i]);
}

void BlendGlyph(const TDirectSurface& to, int x, int y, const TFontInstance::TGlyphPixels& g, std::uint32_t Ink) {
  // The glyph's part inside the clip (edges exclusive), worked out here for every glyph.
  const int left = std::max(x, to.Clip.left()), right = std::min(x + g.Width, to.Clip.right() + 1);
  const int top = std::max(y, to.Clip.top()), bottom = std::min(y + g.Height, to.Clip.bottom() + 1);
  if (left >= right || top >= bottom) return;
  for (int row = top; row < bottom; ++row)
    BlendRow(g.Bits + static_cast<qsizetype>(row - y) * g.Stride + (left - x),
             to.Bits + static_cast<qsizetype>(row) * to.Stride + left, right - left, Ink);
}

#if defined(TAVRELO_GLYPH_BLEND_AVX512)
// The same blending sixteen pixels a step, for processors with AVX-512 (its foundation, byte-word
// and vector-length sets). A glyph row of text is a few pixels to a few tens: in groups of four it
// paid for a loop, a test of each group and a pixel-by-pixel tail, more than for the arithmetic.
// Here a row of up to sixteen pixels is one step: its coverage is read under a mask of the row's
// length (nothing read past the row), and only the covered pixels are read and written. Every
// pixel is worked out as BlendRow works it out (a coverage of 255 gives the ink, 0 the surface).
#define TAVRELO_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))
// GCC 12's AVX-512 intrinsics start their results from an "undefined" vector it then warns about.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
TAVRELO_AVX512 void BlendGlyph16(const TDirectSurface& to, int x, int y, const TFontInstance::TGlyphPixels& g,
                                 std::uint32_t Ink) {
  const int left = std::max(x, to.Clip.left()), right = std::min(x + g.Width, to.Clip.right() + 1);
  const int top = std::max(y, to.Clip.top()), bottom = std::min(y + g.Height, to.Clip.bottom() + 1);
  if (left >= right || top >= bottom) return;
  const __m512i rb = _mm512_set1_epi32(0x00ff00ff), half = _mm512_set1_epi16(0x80), full = _mm512_set1_epi16(0xff),
                inkRB = _mm512_set1_epi32(static_cast<int>(Ink & 0x00ff00ffu)),
                inkAG = _mm512_set1_epi32(static_cast<int>((Ink >> 8) & 0x00ff00ffu));
  const int w = right - left;
  for (int row = top; row < bottom; ++row) {
    const std::uint8_t* s = g.Bits + static_cast<qsizetype>(row - y) * g.Stride + (left - x);
    std::uint32_t* d = to.Bits + static_cast<qsizetype>(row) * to.Stride + left;
    for (int i = 0; i < w; i += 16) {
      const int n = std::min(16, w - i);
      const auto inRow = static_cast<__mmask16>((1u << n) - 1);
      const __m128i cover = _mm_maskz_loadu_epi8(inRow, s + i);
      const __mmask16 covered = _mm_test_epi8_mask(cover, cover);
      if (!covered) continue;
      // The ink times the coverage (a lane a pixel), rounded as GlyphInk rounds it.
      __m512i c = _mm512_cvtepu8_epi32(cover);
      c = _mm512_or_si512(c, _mm512_slli_epi32(c, 16));
      __m512i slo = _mm512_mullo_epi16(inkRB, c);
      __m512i shi = _mm512_mullo_epi16(inkAG, c);
      slo = _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(slo, _mm512_srli_epi16(slo, 8)), half), 8);
      shi = _mm512_andnot_si512(rb, _mm512_add_epi16(_mm512_add_epi16(shi, _mm512_srli_epi16(shi, 8)), half));
      const __m512i src = _mm512_or_si512(slo, shi);
      // Source over the surface.
      const __m512i dst = _mm512_maskz_loadu_epi32(covered, d + i);
      __m512i a = _mm512_srli_epi32(src, 24);
      a = _mm512_sub_epi16(full, _mm512_or_si512(a, _mm512_slli_epi32(a, 16)));
      __m512i lo = _mm512_mullo_epi16(_mm512_and_si512(dst, rb), a);
      __m512i hi = _mm512_mullo_epi16(_mm512_srli_epi16(dst, 8), a);
      lo = _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(lo, _mm512_srli_epi16(lo, 8)), half), 8);
      hi = _mm512_andnot_si512(rb, _mm512_add_epi16(_mm512_add_epi16(hi, _mm512_srli_epi16(hi, 8)), half));
      _mm512_mask_storeu_epi32(d + i, covered, _mm512_add_epi32(src, _mm512_or_si512(lo, hi)));
    }
  }
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

std::atomic<int> GlyphBlendBits{512};

// The blending this processor does fastest within the widest vectors allowed.
using TBlendGlyph = void (*)(const TDirectSurface&, int, int, const TFontInstance::TGlyphPixels&, std::uint32_t);
TBlendGlyph GlyphBlender() {
#if defined(TAVRELO_GLYPH_BLEND_AVX512)
  static const bool wide =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
  if (wide && GlyphBlendBits.load(std::memory_order_relaxed) >= 512) return BlendGlyph16;
#endif
  return BlendGlyph;
}

// Whether Figure is an upright rectangle whose corners Device (no rotation or shear) maps onto
// whole device pixels; Box is then the rectangle in the figure's coordinates. Filled without
// smoothing, such a rectangle covers exactly the pixels between its mapped corners.
bool WholePixelRectangle(const TGdiFigure& Figure, const QTransform& Device, QRectF& Box) {
  if (Figure.Points.size() != 4 || Device.type() > QTransform::TxScale) return false;
  const auto& q = Figure.Points;
  const bool upright = q[0].Y == q[1].Y && q[1].X == q[2].X && q[2].Y == q[3].Y && q[3].X == q[0].X;
  if (!upright || q[0].X == q[1].X || q[1].Y == q[2].Y) return false;
  const QRectF box = QRectF(QPointF(q[0].X, q[0].Y), QPointF(q[2].X, q[2].Y)).normalized();
  const QRectF mapped = Device.mapRect(box);
  auto whole = [](double V) { return std::isfinite(V) && std::abs(V) < (1 << 29) && V == std::nearbyint(V); };
  if (!whole(mapped.left()) || !whole(mapped.top()) || !whole(mapped.right()) || !whole(mapped.bottom())) return false;
  Box = box;
  return true;
}

QPainterPath ToPath(const TGdiOutline& outline, Qt::FillRule rule, bool closeAll) {
  QPainterPath path;
  path.setFillRule(rule);
  for (const auto& f : outline) {
    if (f.Points.empty()) continue;
    path.moveTo(f.Points[0].X, f.Points[0].Y);
    for (std::size_t i = 1; i < f.Points.size(); ++i) path.lineTo(f.Points[i].X, f.Points[i].Y);
    if (f.Closed || closeAll) path.closeSubpath();
  }
  return path;
}

// Dash patterns of styled one-pixel pens, in pixels: on, off, on, off...
const std::vector<int>& DashOf(UINT style) {
  static const std::vector<int> solid, dash{18, 6}, dot{3, 3}, dashdot{9, 6, 3, 6},
      dashdotdot{9, 3, 3, 3, 3, 3}, alt{1, 1};
  switch (style & PS_STYLE_MASK) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashdot;
    case PS_DASHDOTDOT: return dashdotdot;
    case PS_ALTERNATE: return alt;
    default: return solid;
  }
}

}  // namespace

int SetGlyphBlendVectorBits(int bits) { return GlyphBlendBits.exchange(bits); }

TPainterBackend::~TPainterBackend() = default;

void TPainterBackend::End() {
  if (FPainter && FPainter->isActive()) FPainter->end();
  FPainter.reset();
  FClipSerial = ~0u;
}

bool TPainterBackend::Prepare(const TDCState& dc) {
  QPainter* p = Painter();
  if (!p) return false;
  // A context's clip gets a new serial on every change, also back to the rectangles it had
  // (a band clipped and released around each line): the painter's clip is set again only when
  // the rectangles differ, or when the painter's own clip is unknown (~0u).
  if (FClipSerial != dc.ClipSerial) {
    if (FClipSerial == ~0u || FClipHas != dc.HasClip || (dc.HasClip && FClipRects != dc.ClipRects)) {
      SetTransform(*p, FBase);
      if (dc.HasClip) {
        QRegion rgn;
        for (const TRect& r : dc.ClipRects) rgn += QRect(r.Left, r.Top, r.Width(), r.Height());
        p->setClipRegion(rgn);
      } else {
        p->setClipping(false);
      }
      FClipHas = dc.HasClip;
      FClipRects = dc.ClipRects;
    }
    FClipSerial = dc.ClipSerial;
  }
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  p->setOpacity(1);
  SetHint(*p, QPainter::Antialiasing, false);
  SetHint(*p, QPainter::SmoothPixmapTransform, false);
  return !(dc.HasClip && dc.ClipRects.empty());
}

// One-pixel lines: each segment from its start to just before its end (an open figure's last
// point is not drawn), in device pixels, with the pen's dash pattern running on along the figure
// and the gaps in the background colour when the background is opaque.
void TPainterBackend::PlotPixels(QPainter& p, const TDCState& dc, const TGdiOutline& outline) {
  const TGdiMatrix& m = dc.LogicalToDevice;
  const std::vector<int>& dash = DashOf(dc.PenInfo.Style);
  const QColor on = Rop2Color(dc.Rop2, dc.PenInfo.Color);
  const QColor gap = Col(dc.BkColor);
  const bool drawGaps = !dash.empty() && dc.BkMode == OPAQUE;
  SetTransform(p, FBase);
  p.setCompositionMode(ModeOfRop2(dc.Rop2));
  if (dc.Rop2 == R2_NOP) return;
  // Straight into the surface where the painter would only replace the pixels with an opaque
  // colour: a wavy line is a run a pixel, and the painter's set-up for each run costs many times
  // the pixel.
  TDirectSurface direct;
  const bool toSurface = DirectSurface(p, dc, FBase, direct);
  const int shiftX = static_cast<int>(FBase.dx()), shiftY = static_cast<int>(FBase.dy());
  const std::uint32_t onPixel = on.rgba(), gapPixel = gap.rgba();  // opaque: the same in both formats
  // Runs of pixels on one row with one colour are filled together.
  int runY = 0, runX0 = 0, runX1 = -1;
  bool runOn = true;
  auto flush = [&] {
    if (runX1 < runX0) return;
    if (!toSurface) {
      p.fillRect(QRect(runX0, runY, runX1 - runX0 + 1, 1), runOn ? on : gap);
    } else if (const int y = runY + shiftY; y >= direct.Clip.top() && y <= direct.Clip.bottom()) {
      const int left = std::max(runX0 + shiftX, direct.Clip.left());
      const int right = std::min(runX1 + shiftX, direct.Clip.right());
      if (left <= right)
        std::fill_n(direct.Bits + static_cast<qsizetype>(y) * direct.Stride + left, right - left + 1,
                    runOn ? onPixel : gapPixel);
    }
    runX1 = runX0 - 1;
  };
  auto plot = [&](int x, int y, bool isOn) {
    if (!isOn && !drawGaps) {
      flush();
      return;
    }
    if (y == runY && isOn == runOn && x == runX1 + 1 && runX1 >= runX0) {
      runX1 = x;
      return;
    }
    flush();
    runY = y, runX0 = runX1 = x, runOn = isOn;
  };
  // Long segments are cut to the visible part (with a margin) before walking them pixel by
  // pixel, or a line far outside the device would take minutes. Short ones are walked whole, so
  // ordinary drawing keeps exactly its pixels.
  QRectF visible(0, 0, 1, 1);
  if (p.device()) visible = FBase.inverted().mapRect(QRectF(0, 0, p.device()->width(), p.device()->height()));
  visible.adjust(-4, -4, 4, 4);
  const double longSegment = 4 * (visible.width() + visible.height()) + 64;
  int dashTotal = 0;
  for (int d : dash) dashTotal += d;
  for (const auto& f : outline) {
    const std::size_t n = f.Points.size();
    if (n < 2) continue;
    std::size_t di = 0;
    int left = dash.empty() ? 0 : dash[0];
    // Moves the dash pattern on by the pixels of a part that is not walked.
    auto skip = [&](double pixels) {
      if (dashTotal <= 0 || !(pixels > 0)) return;
      for (long k = static_cast<long>(std::fmod(std::floor(pixels), dashTotal)); k > 0; --k)
        if (--left <= 0) {
          di = (di + 1) % dash.size();
          left = dash[di];
        }
    };
    // Counted in whole pixels of the walk, so that the pattern is where it would have been.
    auto px = [](double v) { return std::floor(v + 0.5); };
    auto walk = [&](double x0, double y0, double x1, double y1) {
      return std::max(std::abs(px(x1) - px(x0)), std::abs(px(y1) - px(y0)));
    };
    const std::size_t segs = f.Closed ? n : n - 1;
    for (std::size_t s = 0; s < segs; ++s) {
      const auto& a = f.Points[s];
      const auto& b = f.Points[(s + 1) % n];
      double ax, ay, bx, by;
      m.Map(a.X, a.Y, ax, ay);
      m.Map(b.X, b.Y, bx, by);
      const double steps = std::max(std::abs(bx - ax), std::abs(by - ay));
      if (!std::isfinite(steps)) continue;
      if (std::max(ax, bx) < visible.left() || std::min(ax, bx) > visible.right() ||
          std::max(ay, by) < visible.top() || std::min(ay, by) > visible.bottom()) {
        skip(walk(ax, ay, bx, by));  // nothing of it shows
        continue;
      }
      double tail = 0;  // pixels cut off after the visible part
      if (steps > longSegment) {
        // Clip the parameter range [t0, t1] of a + t (b - a) to the visible box.
        double t0 = 0, t1 = 1;
        const double d[4] = {-(bx - ax), bx - ax, -(by - ay), by - ay};
        const double q[4] = {ax - visible.left(), visible.right() - ax, ay - visible.top(), visible.bottom() - ay};
        for (int i = 0; i < 4 && t0 <= t1; ++i) {
          if (d[i] == 0) {
            if (q[i] < 0) t1 = -1;
            continue;
          }
          const double r = q[i] / d[i];
          if (d[i] < 0)
            t0 = std::max(t0, r);
          else
            t1 = std::min(t1, r);
        }
        if (t0 > t1) {
          skip(walk(ax, ay, bx, by));
          continue;
        }
        const double cx0 = ax + t0 * (bx - ax), cy0 = ay + t0 * (by - ay);
        const double cx1 = ax + t1 * (bx - ax), cy1 = ay + t1 * (by - ay);
        const double before = walk(ax, ay, cx0, cy0);
        skip(before);
        tail = walk(ax, ay, bx, by) - before - walk(cx0, cy0, cx1, cy1);
        ax = cx0, ay = cy0, bx = cx1, by = cy1;
      }
      int x0 = static_cast<int>(std::floor(ax + 0.5)), y0 = static_cast<int>(std::floor(ay + 0.5));
      const int x1 = static_cast<int>(std::floor(bx + 0.5)), y1 = static_cast<int>(std::floor(by + 0.5));
      const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
      const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
      int err = dx + dy;
      while (!(x0 == x1 && y0 == y1)) {
        bool isOn = true;
        if (!dash.empty()) {
          isOn = di % 2 == 0;
          if (--left <= 0) {
            di = (di + 1) % dash.size();
            left = dash[di];
          }
        }
        plot(x0, y0, isOn);
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
      }
      skip(tail);
    }
  }
  flush();
}

void TPainterBackend::StrokeOutline(QPainter& p, const TDCState& dc, const TGdiOutline& outline, bool deviceUnits) {
  const TPenInfo& pen = dc.PenInfo;
  if (pen.IsNull() || dc.Rop2 == R2_NOP) return;
  const TGdiMatrix& m = dc.LogicalToDevice;
  const double scale = deviceUnits ? 1 : std::sqrt(std::abs(m.M11 * m.M22 - m.M12 * m.M21));
  const bool geometric = (pen.Style & PS_TYPE_MASK) == PS_GEOMETRIC;
  const double devWidth = geometric ? pen.Width * scale : pen.Width;
  if (devWidth <= 1.5 && !deviceUnits) {
    PlotPixels(p, dc, outline);
    return;
  }
  const QTransform t = deviceUnits ? FBase : ToQ(m) * FBase;
  // Pixel centres lie on integer device coordinates for strokes.
  SetTransform(p, QTransform::fromTranslate(0.5, 0.5) * t);
  p.setCompositionMode(ModeOfRop2(dc.Rop2));
  QPen qp(Rop2Color(dc.Rop2, pen.Color));
  qp.setWidthF(geometric ? std::max(1, pen.Width) : std::max(1, pen.Width) / std::max(scale, 1e-9));
  const UINT cap = pen.Style & PS_ENDCAP_MASK, join = pen.Style & PS_JOIN_MASK;
  qp.setCapStyle(cap == PS_ENDCAP_SQUARE ? Qt::SquareCap : cap == PS_ENDCAP_FLAT ? Qt::FlatCap : Qt::RoundCap);
  qp.setJoinStyle(join == PS_JOIN_BEVEL ? Qt::BevelJoin : join == PS_JOIN_MITER ? Qt::MiterJoin : Qt::RoundJoin);
  switch (pen.Style & PS_STYLE_MASK) {
    case PS_DASH: qp.setStyle(Qt::DashLine); break;
    case PS_DOT: qp.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: qp.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: qp.setStyle(Qt::DashDotDotLine); break;
    default: break;
  }
  p.setPen(qp);
  p.setBrush(Qt::NoBrush);
  p.drawPath(ToPath(outline, Qt::WindingFill, false));
  p.setPen(Qt::NoPen);
}

void TPainterBackend::FillOutline(QPainter& p, const TDCState& dc, const TGdiOutline& outline, const TBrushInfo& brush,
                                  bool deviceUnits) {
  const QTransform t = deviceUnits ? FBase : ToQ(dc.LogicalToDevice) * FBase;
  SetTransform(p, t);
  bool none = false;
  QBrush qb = MakeBrush(dc, brush, t, none);
  if (none) return;
  p.setPen(Qt::NoPen);
  // A single rectangle whose corners land on whole pixels of the device, unrotated, in one colour
  // (a filled background, the desk beside a page) is filled as the rectangle: the pixels are
  // those the path over it fills, without the path built and scanned.
  if (outline.size() == 1 && qb.style() == Qt::SolidPattern && !p.testRenderHint(QPainter::Antialiasing)) {
    QRectF box;
    if (WholePixelRectangle(outline.front(), p.deviceTransform(), box)) {
      p.fillRect(box, qb);
      return;
    }
  }
  p.setBrush(qb);
  p.drawPath(ToPath(outline, dc.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill, true));
  p.setBrush(Qt::NoBrush);
}

void TPainterBackend::FocusRect(QPainter& p, const TDCState& dc, const TRect& r) {
  double x1, y1, x2, y2;
  dc.LogicalToDevice.Map(r.Left, r.Top, x1, y1);
  dc.LogicalToDevice.Map(r.Right, r.Bottom, x2, y2);
  int l = static_cast<int>(std::lround(std::min(x1, x2))), t = static_cast<int>(std::lround(std::min(y1, y2)));
  int rr = static_cast<int>(std::lround(std::max(x1, x2))), b = static_cast<int>(std::lround(std::max(y1, y2)));
  if (rr <= l || b <= t) return;
  SetTransform(p, FBase);
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  // Every other pixel of the one-pixel frame, each pixel once, so that drawing twice erases.
  auto dot = [&](int x, int y) {
    if (((x + y) & 1) == 0) p.fillRect(QRect(x, y, 1, 1), Qt::white);
  };
  for (int x = l; x < rr; ++x) {
    dot(x, t);
    if (b - 1 > t) dot(x, b - 1);
  }
  for (int y = t + 1; y < b - 1; ++y) {
    dot(l, y);
    if (rr - 1 > l) dot(rr - 1, y);
  }
}

void TPainterBackend::DrawShape(const TDCState& dc, const TShapeRequest& r) {
  if (r.InPath || !Prepare(dc)) return;
  QPainter& p = *Painter();
  switch (r.Kind) {
    case TShapeKind::FocusRect:
      if (r.Points.size() == 2) FocusRect(p, dc, TRect(r.Points[0].X, r.Points[0].Y, r.Points[1].X, r.Points[1].Y));
      return;
    case TShapeKind::SetPixel: {
      if (r.Points.empty()) return;
      double x, y;
      dc.LogicalToDevice.Map(r.Points[0].X, r.Points[0].Y, x, y);
      // A pixel mapped far outside any surface (or to no number at all) is not drawn.
      constexpr double Limit = 1 << 29;
      if (!(std::fabs(x) <= Limit && std::fabs(y) <= Limit)) return;
      SetTransform(p, FBase);
      p.fillRect(QRect(static_cast<int>(std::floor(x + 0.5)), static_cast<int>(std::floor(y + 0.5)), 1, 1), Col(r.PixelColor));
      return;
    }
    case TShapeKind::FillRect:
    case TShapeKind::FrameRect:
    case TShapeKind::FillRgn:
      if (r.FillBrush) FillOutline(p, dc, r.Outline, *r.FillBrush, r.DeviceUnits);
      return;
    case TShapeKind::InvertRect:
    case TShapeKind::PatBlt: {
      bool skip = false;
      const QPainter::CompositionMode mode = ModeOfRop3(r.Rop3, skip);
      if (skip) return;
      TBrushInfo b = dc.BrushInfo;
      if (r.Rop3 == BLACKNESS || r.Rop3 == WHITENESS) {
        b = TBrushInfo{};
        b.Color = r.Rop3 == BLACKNESS ? 0 : 0xFFFFFF;
      }
      if (r.Rop3 == DSTINVERT) {
        b = TBrushInfo{};
        b.Color = 0xFFFFFF;
      }
      p.setCompositionMode(mode);
      FillOutline(p, dc, r.Outline, b, r.DeviceUnits);
      return;
    }
    default: break;
  }
  if (r.Fill && dc.Rop2 != R2_NOP) {
    p.setCompositionMode(ModeOfRop2(dc.Rop2));
    TBrushInfo b = dc.BrushInfo;
    if (dc.Rop2 == R2_BLACK || dc.Rop2 == R2_WHITE) b.Color = dc.Rop2 == R2_BLACK ? 0 : 0xFFFFFF;
    FillOutline(p, dc, r.Outline, b, r.DeviceUnits);
  }
  if (r.Stroke) StrokeOutline(p, dc, r.Outline, r.DeviceUnits);
}

namespace {

// Whether T turns by whole quarters (Turn of them counter-clockwise on the device) with positive
// scales Sx along the run and Sy across it, and no shear.
bool QuarterTurnOf(const QTransform& T, int& Turn, double& Sx, double& Sy) {
  if (T.type() > QTransform::TxRotate) return false;
  const double a = T.m11(), b = T.m12(), c = T.m21(), d = T.m22();
  if (b == 0 && c == 0 && a > 0 && d > 0)
    Turn = 0, Sx = a, Sy = d;
  else if (a == 0 && d == 0 && b < 0 && c > 0)
    Turn = 1, Sx = -b, Sy = c;
  else if (b == 0 && c == 0 && a < 0 && d < 0)
    Turn = 2, Sx = -a, Sy = -d;
  else if (a == 0 && d == 0 && b > 0 && c < 0)
    Turn = 3, Sx = b, Sy = -c;
  else
    return false;
  return true;
}

}  // namespace

void TPainterBackend::DrawText(const TDCState& dc, const TTextRequest& r) {
  if (!Prepare(dc) || !r.Font) return;
  QPainter& p = *Painter();
  const TFontInstance& f = *r.Font;
  const QTransform page = ToQ(dc.LogicalToDevice) * FBase;
  SetTransform(p, page);
  // Only a run clipped to its rectangle keeps the painter's state aside: every drawing sets the
  // transform, hints and pen it needs, and a vector device writes a save, a restore and the
  // whole clip again for each one.
  const bool clipped = r.HasRect && (r.Options & ETO_CLIPPED);
  if (clipped) p.save();
  if (r.HasRect && (r.Options & ETO_OPAQUE)) {
    const TRect& q = r.Rect;
    p.fillRect(QRectF(q.Left, q.Top, q.Width(), q.Height()), Col(dc.BkColor));
  }
  if (clipped) {
    const TRect& q = r.Rect;
    p.setClipRect(QRectF(q.Left, q.Top, q.Width(), q.Height()), Qt::IntersectClip);
  }
  // An escapement turns the run (baseline, background, lines) about the reference point,
  // counter-clockwise on the page; the option rectangle stays as given.
  QTransform t = page;
  if (const int esc = f.Log.lfEscapement % 3600) {
    t = QTransform::fromTranslate(-r.X, -r.Y) * QTransform().rotate(-esc / 10.0) *
        QTransform::fromTranslate(r.X, r.Y) * page;
    SetTransform(p, t);
  }
  const double asc = f.TM.tmAscent, desc = f.TM.tmDescent;
  if (dc.BkMode == OPAQUE && r.Width > 0)
    p.fillRect(QRectF(r.OriginX, r.OriginY - asc, r.Width, asc + desc), Col(dc.BkColor));
  int turn = 0;
  double sx = 0, sy = 0;
  if (TextAsGlyphRuns() && DrawGlyphRuns(p, f, r, dc.TextColor)) {
    // drawn as text
  } else if (!TextAsGlyphRuns() && QuarterTurnOf(t, turn, sx, sy)) {
    // Unrotated or turned by quarters on a raster surface (a run drawn upwards, as a vertical
    // scale's numbers): glyph images cached per device size, turn and quarter-pixel position
    // along the run. Vector devices take the outlines where a run cannot be text: pictures of
    // glyphs would be images of a fixed resolution.
    SetTransform(p, QTransform());
    // One taking of the font lock for the run: the images found stay where they are meanwhile.
    std::lock_guard lock(FontLock());
    const double dx = t.dx(), dy = t.dy();
    const bool alongY = turn == 1 || turn == 3;
    // Straight into the surface where the painter would do no more than blend the image: the
    // painter's per-image set-up (and a look at each image's header) costs more than a glyph.
    TDirectSurface direct;
    const bool toSurface = !clipped && DirectSurface(p, dc, FBase, direct);
    const std::uint32_t ink = TFontInstance::InkOf(dc.TextColor);
    const TBlendGlyph blend = toSurface ? GlyphBlender() : nullptr;
    for (const TPlacedGlyph& g : r.Glyphs) {
      const double lx = r.OriginX + g.X, ly = r.OriginY + g.Y;
      const double px = turn == 0 ? sx * lx + dx : t.m11() * lx + t.m21() * ly + dx;
      const double py = turn == 0 ? sy * ly + dy : t.m12() * lx + t.m22() * ly + dy;
      // Far off any device (and beyond the pixel coordinates below): nothing to draw.
      if (!(std::abs(px) < 1e9 && std::abs(py) < 1e9)) continue;
      // Quarter pixels along the run, whole pixels across it.
      const double along = alongY ? py : px, across = alongY ? px : py;
      const double fa = std::floor(along * 4 + 0.5) / 4;
      const int ia = static_cast<int>(std::floor(fa)), sub = static_cast<int>((fa - ia) * 4);
      const int ic = static_cast<int>(std::floor(across + 0.5));
      const int ix = alongY ? ic : ia, iy = alongY ? ia : ic;
      if (toSurface) {
        const TFontInstance::TGlyphPixels& gp = f.GlyphPixels(g.Face, g.Glyph, g.Rotated, sx, sy, sub, turn);
        if (gp.Bits) blend(direct, ix + gp.Offset.x(), iy + gp.Offset.y(), gp, ink);
        continue;
      }
      QPoint off;
      const QImage& img = f.GlyphImage(g.Face, g.Glyph, g.Rotated, sx, sy, sub, dc.TextColor, off, turn);
      if (!img.isNull()) p.drawImage(QPoint(ix + off.x(), iy + off.y()), img);
    }
    SetTransform(p, t);
  } else {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const TPlacedGlyph& g : r.Glyphs) {
      const QPainterPath& gp = f.GlyphOutline(g.Face, g.Glyph, g.Rotated);
      if (gp.isEmpty()) continue;
      path.addPath(gp.translated(r.OriginX + g.X, r.OriginY + g.Y));
    }
    SetHint(p, QPainter::Antialiasing, f.Antialiased);
    p.fillPath(path, Col(dc.TextColor));
    SetHint(p, QPainter::Antialiasing, false);
  }
  if (r.Width > 0 && (f.Log.lfUnderline || f.Log.lfStrikeOut)) {
    // A line is at least one device pixel thick: a large font drawn through a transform that
    // scales it down gives bands thinner than a pixel, which could fall between pixel rows.
    const double sy = std::hypot(t.m21(), t.m22());
    const bool axisAligned = t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0;
    // The underline keeps a device row between itself and the baseline, as at screen scale.
    const auto band = [&](double top, double size, bool belowBaseline) {
      if (axisAligned) {
        const QPointF a = t.map(QPointF(r.OriginX, r.OriginY + top));
        const QPointF b = t.map(QPointF(r.OriginX + r.Width, r.OriginY + top + size));
        int y = static_cast<int>(std::lround(a.y()));
        if (belowBaseline) y = std::max(y, static_cast<int>(std::lround(t.map(QPointF(0, r.OriginY)).y())) + 1);
        const int h = std::max(1, static_cast<int>(std::lround(b.y() - a.y())));
        SetTransform(p, QTransform());
        p.fillRect(QRectF(a.x(), y, b.x() - a.x(), h), Col(dc.TextColor));
        SetTransform(p, t);
      } else {
        if (sy > 0 && size * sy < 1) size = 1 / sy;
        p.fillRect(QRectF(r.OriginX, r.OriginY + top, r.Width, size), Col(dc.TextColor));
      }
    };
    double top, size;
    if (f.Log.lfUnderline) {
      f.UnderlineBand(top, size);
      band(top, size, true);
    }
    if (f.Log.lfStrikeOut) {
      f.StrikeOutBand(top, size);
      band(top, size, false);
    }
  }
  // Back to the clip Prepare set (FClipSerial stays true).
  if (clipped) p.restore();
}

namespace {

// Fonts of vector output made from the very file and face the text was shaped with (the toolkit's
// font database is not asked: where two installed files share a family and style, it may hold
// the other one, whose glyphs and metrics differ). The font keeps the file's name, so that the
// output embeds that file. A face imitated in bold is drawn through a font that imitates it too;
// italic is imitated by the run's transform. Kept per thread (the toolkit's fonts belong to one);
// null for a face whose file gives no outline glyphs the output can embed.
const QRawFont* RawFontOf(const TFontFace& face, bool synthBold) {
  struct TKept {
    std::string File;
    int Index;
    bool SynthBold;
    std::unique_ptr<QRawFont> Font;
  };
  thread_local std::vector<TKept> fonts;
  for (const TKept& e : fonts)
    if (e.Index == face.Index && e.SynthBold == synthBold && e.File == face.File) return e.Font.get();
  if (fonts.size() >= 64) fonts.erase(fonts.begin());
  std::unique_ptr<QRawFont> kept;
  // Quadratic (TrueType) or cubic (CFF, Type 1) outlines: the output embeds either kind as
  // TrueType glyphs made from the outlines.
  auto has = [&face](const char* tag) {
    const DWORD t = (DWORD(tag[0]) << 24) | (DWORD(tag[1]) << 16) | (DWORD(tag[2]) << 8) | DWORD(tag[3]);
    return face.GetTable(t, 0, nullptr, 0) != GDI_ERROR;
  };
  if (face.IsSfnt ? has("glyf") || has("CFF ") : face.UnitsPerEm > 0) {
    QFontDef def;
    def.families = QStringList(QString::fromStdU16String(face.Family));
    def.styleName = QString::fromStdU16String(face.Style);
    def.pixelSize = 64;
    def.pointSize = 64;
    def.stretch = QFont::Unstretched;
    def.weight = synthBold ? QFont::Bold : QFont::Normal;
    def.style = QFont::StyleNormal;
    def.hintingPreference = QFont::PreferNoHinting;
    QFontEngine::FaceId id;
    id.filename = QFile::encodeName(QString::fromStdString(face.File));
    id.index = face.Index;
    if (QFontEngineFT* engine = QFontEngineFT::create(def, id)) {
      kept = std::make_unique<QRawFont>();
      QRawFontPrivate::get(*kept)->setFontEngine(engine);
      // The font is the face only when it gives the face's glyphs.
      for (char32_t c : {U'A', U'e', U'0'})
        if (face.GlyphOf(c) != 0 && !kept->supportsCharacter(c)) kept.reset();
    }
  }
  fonts.push_back({face.File, face.Index, synthBold, std::move(kept)});
  return fonts.back().Font.get();
}

// The font of a face at a size, kept: sizing a font makes a new font engine (its hinting
// programs run again), which a page of a few faces would pay for every run.
const QRawFont& SizedRawFont(const TFontFace& face, bool synthBold, const QRawFont& unsized, int ppem) {
  struct TSized {
    std::string File;
    int Index;
    bool SynthBold;
    int Ppem;
    QRawFont Font;
  };
  thread_local std::vector<TSized> sized;
  for (const TSized& e : sized)
    if (e.Ppem == ppem && e.Index == face.Index && e.SynthBold == synthBold && e.File == face.File) return e.Font;
  if (sized.size() >= 64) sized.erase(sized.begin());
  QRawFont raw = unsized;
  raw.setPixelSize(ppem);
  sized.push_back({face.File, face.Index, synthBold, ppem, std::move(raw)});
  return sized.back().Font;
}

}  // namespace

// Runs of one face each, at the font's size in logical units; the painter's transform is already
// the run's. Each glyph's shape is placed as the outlines place it (TFontInstance::MakeOutline):
// horizontal scaling, an imitated italic's slant and the turn of an upright glyph in vertical text
// become the run's transform, and the glyph positions are taken back through it. Only a face
// whose file cannot be embedded leaves the run to the outlines.
bool TPainterBackend::DrawGlyphRuns(QPainter& p, const TFontInstance& f, const TTextRequest& r, COLORREF color) {
  if (f.Ppem <= 0 || !(f.XScale > 0)) return false;
  int checked = -1;  // the face of the glyphs before: a run's faces are looked up once each
  for (const TPlacedGlyph& g : r.Glyphs) {
    if (g.Face == checked) continue;
    if (!RawFontOf(f.Face(g.Face), f.SynthBoldOf(g.Face))) return false;
    checked = g.Face;
  }
  p.setPen(Col(color));
  const QTransform page = p.transform();
  std::size_t i = 0;
  while (i < r.Glyphs.size()) {
    const int faceNo = r.Glyphs[i].Face;
    const bool rotated = r.Glyphs[i].Rotated;
    const TFontFace& face = f.Face(faceNo);
    const bool synthBold = f.SynthBoldOf(faceNo);
    const bool italic = f.SynthItalicOf(faceNo);
    const QRawFont& raw = SizedRawFont(face, synthBold, *RawFontOf(face, synthBold), f.Ppem);
    // The glyph's shape from its origin, y down: scaled, slanted, then turned upright.
    QTransform shape(f.XScale, 0, italic ? -TFontInstance::SynthSlant : 0, 1, 0, 0);
    if (rotated) shape = shape * QTransform(0, -1, 1, 0, face.WinAscent * f.Ppem / face.UnitsPerEm, 0);
    const QTransform back = QTransform(shape.m11(), shape.m12(), shape.m21(), shape.m22(), 0, 0).inverted();
    QVector<quint32> glyphs;
    QVector<QPointF> positions;
    glyphs.reserve(static_cast<qsizetype>(r.Glyphs.size() - i));
    positions.reserve(static_cast<qsizetype>(r.Glyphs.size() - i));
    for (; i < r.Glyphs.size() && r.Glyphs[i].Face == faceNo && r.Glyphs[i].Rotated == rotated; ++i) {
      glyphs.push_back(r.Glyphs[i].Glyph);
      positions.push_back(back.map(QPointF(r.Glyphs[i].X, r.Glyphs[i].Y)));
    }
    SetTransform(p, shape * QTransform::fromTranslate(r.OriginX, r.OriginY) * page);
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    p.drawGlyphRun(QPointF(0, 0), run);
  }
  SetTransform(p, page);
  return true;
}

void TPainterBackend::DrawImage(const TDCState& dc, const TImageRequest& r) {
  if (!Prepare(dc)) return;
  QPainter& p = *Painter();
  SetTransform(p, ToQ(dc.LogicalToDevice) * FBase);
  QRectF dest(r.Dest.Left, r.Dest.Top, r.Dest.Width(), r.Dest.Height());
  bool skip = false;
  QPainter::CompositionMode mode = ModeOfRop3(r.Rop3, skip);
  if (skip) return;
  if (!r.HasSource) {
    TBrushInfo b = dc.BrushInfo;
    if (r.Rop3 == BLACKNESS || r.Rop3 == WHITENESS || r.Rop3 == DSTINVERT) {
      b = TBrushInfo{};
      b.Color = r.Rop3 == BLACKNESS ? 0 : 0xFFFFFF;
    }
    p.setCompositionMode(mode);
    bool none = false;
    QBrush qb = MakeBrush(dc, b, p.transform(), none);
    if (!none) p.fillRect(dest.normalized(), qb);
    return;
  }
  const TPixelView& v = r.Source;
  if (!v.Bits || v.Width <= 0 || v.Height <= 0) return;
  const bool alpha = r.Kind == TImageKind::AlphaBlend && (r.Blend.AlphaFormat & AC_SRC_ALPHA) && v.BitCount == 32;
  const QImage::Format fmt = v.BitCount == 24 ? QImage::Format_BGR888
                             : alpha          ? QImage::Format_ARGB32_Premultiplied
                                              : QImage::Format_RGB32;
  QImage src;
  if (v.Stride > 0) {
    src = QImage(v.Bits, v.Width, v.Height, v.Stride, fmt);
  } else {
    src = QImage(v.Row(v.Height - 1), v.Width, v.Height, -v.Stride, fmt).mirrored(false, true);
  }
  if (r.Kind == TImageKind::TransparentBlt) {
    QImage a = src.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(GetRValue(r.TransparentColor), GetGValue(r.TransparentColor), GetBValue(r.TransparentColor));
    for (int y = 0; y < a.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(a.scanLine(y));
      for (int x = 0; x < a.width(); ++x)
        if ((row[x] | 0xFF000000u) == key) row[x] = 0;
    }
    src = a;
  }
  QRectF s(r.Src.Left, r.Src.Top, r.Src.Width(), r.Src.Height());
  // Mirroring by negative extents.
  bool fx = false, fy = false;
  if (dest.width() < 0) dest = QRectF(dest.right(), dest.top(), -dest.width(), dest.height()), fx = !fx;
  if (dest.height() < 0) dest = QRectF(dest.left(), dest.bottom(), dest.width(), -dest.height()), fy = !fy;
  if (s.width() < 0) s = QRectF(s.right(), s.top(), -s.width(), s.height()), fx = !fx;
  if (s.height() < 0) s = QRectF(s.left(), s.bottom(), s.width(), -s.height()), fy = !fy;
  // Only the part of the source on the bitmap draws, onto the matching part of the destination:
  // copying a source rectangle that reaches far past the bitmap would make an image as large as it.
  const QRectF on = s.intersected(QRectF(0, 0, src.width(), src.height()));
  if (on.isEmpty()) return;
  if (on != s) {
    const double kx = dest.width() / s.width(), ky = dest.height() / s.height();
    const double left = fx ? s.right() - on.right() : on.left() - s.left();
    const double top = fy ? s.bottom() - on.bottom() : on.top() - s.top();
    dest = QRectF(dest.left() + left * kx, dest.top() + top * ky, on.width() * kx, on.height() * ky);
    s = on;
  }
  if (fx || fy) {
    src = src.copy(s.toRect()).mirrored(fx, fy);
    s = QRectF(0, 0, src.width(), src.height());
  }
  p.setCompositionMode(mode);
  if (r.Kind == TImageKind::AlphaBlend) {
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setOpacity(r.Blend.SourceConstantAlpha / 255.0);
  }
  SetHint(p, QPainter::SmoothPixmapTransform, dc.StretchBltMode == HALFTONE);
  p.drawImage(dest, src, s);
  p.setOpacity(1);
}

// ---- bitmaps ------------------------------------------------------------------------------------

namespace {

class TBitmapBackend : public TPainterBackend {
 public:
  ~TBitmapBackend() override { End(); }
  void BitmapSelected(HBITMAP bmp) override {
    End();
    FBitmap = bmp;
  }
  bool GetPixels(TPixelView& view) override {
    auto* b = GdiAs<TGdiBitmap>(FBitmap, OBJ_BITMAP);
    if (!b) return false;
    view = b->View();
    return true;
  }

 protected:
  QPainter* Painter() override {
    if (FPainter) return FPainter.get();
    auto* b = GdiAs<TGdiBitmap>(FBitmap, OBJ_BITMAP);
    if (!b || !b->Bits()) return nullptr;
    FImage = QImage(b->Bits(), b->Width, b->Height, b->Stride,
                    b->BitCount == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32);
    // A scaled bitmap (a window's on a finer screen) takes device units to its pixels.
    FBase = QTransform::fromScale(b->Scale, b->Scale) *
            (b->TopDown ? QTransform() : QTransform(1, 0, 0, -1, 0, b->Height));
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(&FImage)) {
      FPainter.reset();
      return nullptr;
    }
    FClipSerial = ~0u;
    return FPainter.get();
  }

 private:
  HBITMAP FBitmap = nullptr;
  QImage FImage;
};

}  // namespace

std::unique_ptr<TDeviceBackend> CreateBitmapBackend() { return std::make_unique<TBitmapBackend>(); }
