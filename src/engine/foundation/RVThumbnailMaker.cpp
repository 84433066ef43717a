#include "engine/foundation/RVThumbnailMaker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "engine/foundation/RVError.h"
#include "engine/foundation/RVGrHandler.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Png.h"
#include "platform/graphics/WicImage.h"

namespace {

constexpr float ResampleRadius = 2.0f;

typedef float TFloat4 __attribute__((vector_size(16)));
typedef std::uint8_t TBytes4 __attribute__((vector_size(4)));

// Mitchell-Netravali with B = C = 1/3.
float Filter(float x) {
  x = std::fabs(x);
  if (x < 1.0f) return (7.0f * x * x * x - 12.0f * x * x + 16.0f / 3.0f) / 6.0f;
  if (x < 2.0f) return (-(7.0f / 3.0f) * x * x * x + 12.0f * x * x - 20.0f * x + 32.0f / 3.0f) / 6.0f;
  return 0.0f;
}

// Source pixels and weights of every target position along one direction.
TWPMatrix MakeWeights(int dstSize, int srcSize) {
  const double scale =
      srcSize >= 2 ? static_cast<double>(dstSize - 1) / (srcSize - 1) : static_cast<double>(dstSize) / srcSize;
  const double inverse = scale >= 1e-20 ? 1.0 / scale : srcSize / 2.0;
  const float s = static_cast<float>(scale);
  const float halfWidth = scale >= 1.0 ? ResampleRadius : ResampleRadius * static_cast<float>(inverse);
  TWPMatrix m;
  m.Items.resize(static_cast<std::size_t>(dstSize));
  m.Counts.resize(static_cast<std::size_t>(dstSize));
  for (int i = 0; i < dstSize; ++i) {
    const float c = static_cast<float>(i) * static_cast<float>(inverse);
    auto& list = m.Items[static_cast<std::size_t>(i)];
    // The room the filter needs; the range below can be one wider, so the list may grow.
    list.reserve(static_cast<std::size_t>(2 * halfWidth + 1) + 1);
    const int first = static_cast<int>(std::floor(c - halfWidth));
    const int last = static_cast<int>(std::ceil(c + halfWidth));
    for (int j = first; j <= last; ++j) {
      const float d = std::fabs(c - static_cast<float>(j));
      const float weight = scale >= 1.0 ? Filter(d) : s * Filter(s * d);
      if (weight == 0.0f) continue;
      int pixel = j;
      if (j >= srcSize) {
        pixel = 2 * srcSize - j - 1;
        if (pixel < 0) continue;
      } else if (j < 0) {
        pixel = -j;
        if (pixel >= srcSize) continue;
      }
      list.push_back({pixel, weight});
    }
    m.Counts[static_cast<std::size_t>(i)] = static_cast<int>(list.size());
  }
  return m;
}

std::uint8_t StoreChannel(float v) {
  if (v <= 0.0f) return 0;
  if (v >= 255.0f) return 255;
  // Halves to even, as nearbyint does in the default rounding mode, without its library call:
  // adding 2^23 leaves no bits below the unit, so the addition itself rounds.
  const float shifted = v + 8388608.0f;
  return static_cast<std::uint8_t>(shifted - 8388608.0f);
}

// The bytes at P as floats, lane by lane; the processor's unpacking where it has it (the
// compiler turns the generic form into one conversion per lane).
TFloat4 BytesToFloats(const std::uint8_t* P) {
#if defined(__SSE2__)
  int v;
  std::memcpy(&v, P, 4);
  const __m128i zero = _mm_setzero_si128();
  const __m128i x = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), zero);
  return reinterpret_cast<TFloat4>(_mm_cvtepi32_ps(x));
#else
  TBytes4 b;
  std::memcpy(&b, P, 4);
  return __builtin_convertvector(b, TFloat4);
#endif
}

// Four sums stored as bytes, as StoreChannel stores each.
void StoreChannels(std::uint8_t* D, TFloat4 V) {
#if defined(__SSE2__)
  __m128 x = _mm_min_ps(_mm_max_ps(reinterpret_cast<__m128>(V), _mm_setzero_ps()), _mm_set1_ps(255.0f));
  const __m128 shift = _mm_set1_ps(8388608.0f);
  x = _mm_sub_ps(_mm_add_ps(x, shift), shift);
  const __m128i i = _mm_cvttps_epi32(x);
  const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(i, i), _mm_setzero_si128()));
  std::memcpy(D, &packed, 4);
#else
  for (int c = 0; c < 4; ++c) D[c] = StoreChannel(V[c]);
#endif
}

// Distance between scan lines 0 and 1 (0 for one row).
std::ptrdiff_t RowStride(const TBitmap& b) {
  if (b.GetHeight() < 2) return 0;
  return b.ScanLine(1) - b.ScanLine(0);
}

// Target columns in runs whose source pixels lie within RunSpan of each other (but at least two
// targets a run, summed as a pair): each run's pixels are unpacked on their own, just before
// its sums read them.
struct TColumnRun {
  int First, Last;  // the targets [First, Last)
  int Lo, Hi;       // the source pixels [Lo, Hi] their taps read (Hi < Lo: none)
};
constexpr int RunSpan = 160;

std::vector<TColumnRun> ColumnRuns(const TWPMatrix& columns, int MaxSpan) {
  std::vector<TColumnRun> runs;
  const int count = static_cast<int>(columns.Items.size());
  for (int i = 0; i < count;) {
    TColumnRun run{i, i, 0, -1};
    while (run.Last < count) {
      int lo = run.Lo, hi = run.Hi;
      for (const TWeightedPixel& wp : columns.Items[static_cast<std::size_t>(run.Last)]) {
        lo = hi < lo ? wp.Pixel : std::min(lo, wp.Pixel);
        hi = std::max(hi, wp.Pixel);
      }
      if (run.Last - run.First >= 2 && hi - lo + 1 > MaxSpan) break;
      run.Lo = lo;
      run.Hi = hi;
      ++run.Last;
    }
    runs.push_back(run);
    i = run.Last;
  }
  return runs;
}

int WidestRun(const std::vector<TColumnRun>& Runs) {
  int widest = 0;
  for (const TColumnRun& run : Runs) widest = std::max(widest, run.Hi - run.Lo + 1);
  return widest;
}

// Asks for the bytes of pixels [Lo, Hi] of Rows rows to be brought into the cache.
inline void PrefetchRows(const std::uint8_t* row0, std::ptrdiff_t stride, int Rows, int bpp, int Lo, int Hi) {
#if defined(__SSE__)
  if (Hi < Lo) return;
  for (int r = 0; r < Rows; ++r) {
    const std::uint8_t* first = row0 + r * stride + static_cast<std::ptrdiff_t>(Lo) * bpp;
    const std::uint8_t* last = row0 + r * stride + static_cast<std::ptrdiff_t>(Hi + 1) * bpp - 1;
    for (const std::uint8_t* p = first; p <= last; p += 64) _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(last), _MM_HINT_T0);
  }
#else
  (void)row0, (void)stride, (void)Rows, (void)bpp, (void)Lo, (void)Hi;
#endif
}

// Source rows of blue, green, red in 3 bytes a pixel (24-bit bitmaps) or 4 (32-bit pixels,
// whose fourth byte is left out).
struct TSourceRows {
  const std::uint8_t* Row0;
  std::ptrdiff_t Stride;
  int BytesPerPixel;
  int Width, Height;
};

// The intermediate's rows, Stride bytes each: row y (counted from First) in slot (First + y) %
// Slots, so that a ring of slots holds the rows a target row may still read. The column passes
// write bands of at most sixteen rows from a multiple of eight; Slots is a multiple of sixteen
// or at least the picture's height, so that a band's rows lie one after the other.
struct TTempRows {
  std::uint8_t* Data;
  std::size_t Stride;
  int Slots;
  int First;
  std::uint8_t* Row(int y) const { return Data + static_cast<std::size_t>((First + y) % Slots) * Stride; }
  TTempRows From(int y) const { return {Data, Stride, Slots, First + y}; }
};

// The source's columns resampled into temp (rows of dw * 3 bytes), on the baseline vectors.
void ResampleColumns(const TSourceRows& src, const TWPMatrix& columns, int dw, std::uint8_t* temp) {
  const int sw = src.Width, sh = src.Height;
  const std::size_t tStride = static_cast<std::size_t>(dw) * 3;
  const std::uint8_t* srcRow0 = src.Row0;
  const std::ptrdiff_t srcStride = src.Stride;
  const int bpp = src.BytesPerPixel;
  // Each source pixel as blue, green, red, unused in one 4-float vector: the three sums run side
  // by side, each in the same order as channel by channel. Four rows go together, their pixels
  // interleaved: the four sums of a target pixel are independent, so the processor overlaps them
  // instead of waiting on one chain of additions (each sum keeps its order, and so its value).
  constexpr int Rows = 4;
  std::vector<TFloat4> rows4(static_cast<std::size_t>(sw) * Rows);
  // A target pixel's three bytes; all but the row's last are stored four at a time (the fourth
  // byte is the next pixel's, written after).
  auto store = [dw](std::uint8_t* t, int i, const TFloat4& sum) {
    if (i + 1 < dw) {
      StoreChannels(t + i * 3, sum);
      return;
    }
    t[i * 3] = StoreChannel(sum[0]);
    t[i * 3 + 1] = StoreChannel(sum[1]);
    t[i * 3 + 2] = StoreChannel(sum[2]);
  };
  for (int y0 = 0; y0 < sh; y0 += Rows) {
    const int n = std::min(Rows, sh - y0);
    for (int r = 0; r < n; ++r) {
      // Four bytes are read per pixel (the fourth lane is never stored); the last pixel of a
      // 24-bit row is copied first, so that nothing past the row is read.
      const std::uint8_t* s = srcRow0 + (y0 + r) * srcStride;
      TFloat4* d = rows4.data() + r;
      const int whole = bpp == 4 ? sw : sw - 1;
      for (int x = 0; x < whole; ++x, s += bpp, d += Rows) *d = BytesToFloats(s);
      if (whole < sw) {
        std::uint8_t last[4] = {s[0], s[1], s[2], 0};
        *d = BytesToFloats(last);
      }
    }
    std::uint8_t* t = temp + static_cast<std::size_t>(y0) * tStride;
    for (int i = 0; i < dw; ++i) {
      const std::vector<TWeightedPixel>& taps = columns.Items[static_cast<std::size_t>(i)];
      if (n == Rows) {
        TFloat4 s0 = {0.0f, 0.0f, 0.0f, 0.0f}, s1 = s0, s2 = s0, s3 = s0;
        for (const TWeightedPixel& wp : taps) {
          const TFloat4* p = rows4.data() + static_cast<std::size_t>(wp.Pixel) * Rows;
          s0 += p[0] * wp.Weight;
          s1 += p[1] * wp.Weight;
          s2 += p[2] * wp.Weight;
          s3 += p[3] * wp.Weight;
        }
        store(t, i, s0);
        store(t + tStride, i, s1);
        store(t + 2 * tStride, i, s2);
        store(t + 3 * tStride, i, s3);
      } else {
        for (int r = 0; r < n; ++r) {
          TFloat4 sum = {0.0f, 0.0f, 0.0f, 0.0f};
          for (const TWeightedPixel& wp : taps) sum += rows4[static_cast<std::size_t>(wp.Pixel) * Rows + r] * wp.Weight;
          store(t + r * tStride, i, sum);
        }
      }
    }
  }
}

// temp's rows resampled into dst, on the baseline vectors.
void ResampleRows(const std::uint8_t* temp, const TWPMatrix& rows, TBitmap& dst) {
  const int dw = dst.GetWidth(), dh = dst.GetHeight();
  const std::size_t tStride = static_cast<std::size_t>(dw) * 3;
  std::uint8_t* dstRow0 = dst.ScanLine(0);
  const std::ptrdiff_t dstStride = RowStride(dst);
  // Four channel values at a time (each sum in the same order as one by one).
  const std::size_t quads = tStride / 4;
  std::vector<float> acc(tStride);
  std::vector<TFloat4> acc4(quads);
  for (int y = 0; y < dh; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    std::fill(acc4.begin(), acc4.end(), TFloat4{0.0f, 0.0f, 0.0f, 0.0f});
    for (const TWeightedPixel& wp : rows.Items[static_cast<std::size_t>(y)]) {
      const std::uint8_t* t = temp + static_cast<std::size_t>(wp.Pixel) * tStride;
      for (std::size_t q = 0; q < quads; ++q) acc4[q] += BytesToFloats(t + q * 4) * wp.Weight;
      for (std::size_t k = quads * 4; k < tStride; ++k) acc[k] += t[k] * wp.Weight;
    }
    std::uint8_t* d = dstRow0 + y * dstStride;
    for (std::size_t q = 0; q < quads; ++q) StoreChannels(d + q * 4, acc4[q]);
    for (std::size_t k = quads * 4; k < tStride; ++k) d[k] = StoreChannel(acc[k]);
  }
}

}  // namespace

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define RV_THUMBNAIL_AVX2 1
#endif

namespace rvthumbnail_detail {

// The widest vectors resampling may use, in bits.
int VectorBitsAllowed = 512;

#if defined(RV_THUMBNAIL_AVX2)
// The same passes on 8-float vectors, for processors with AVX2. Only the width changes: every
// product and sum is the one the baseline path makes, in the same order (there is no fused
// multiply-add: the target enables AVX2 alone, so the compiler cannot contract a product and a
// sum into one rounding).
#define RV_AVX2 __attribute__((target("avx2")))

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// Eight sums (two pixels' blue, green, red, unused) as bytes, as StoreChannel stores each: the
// first pixel's four bytes in the low 32 bits of the answer, the second's in the next.
RV_AVX2 inline __m128i PackChannels8(__m256 v) {
  __m256 x = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
  const __m256 shift = _mm256_set1_ps(8388608.0f);
  x = _mm256_sub_ps(_mm256_add_ps(x, shift), shift);
  const __m256i i = _mm256_cvttps_epi32(x);
  const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(i), _mm256_extracti128_si256(i, 1));
  return _mm_packus_epi16(words, words);
}

// Three bytes of a target pixel from 32 packed bits: four where the next pixel's store follows.
RV_AVX2 inline void StorePixel(std::uint8_t* t, int i, int dw, int packed) {
  if (i + 1 < dw)
    std::memcpy(t + i * 3, &packed, 4);
  else
    std::memcpy(t + i * 3, &packed, 3);
}

// Two pixels of the row at s as 8 floats (blue, green, red, unused of each); with three bytes a
// pixel, eight bytes are read.
RV_AVX2 inline __m256 TwoPixels(const std::uint8_t* s, int bpp) {
  __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
  if (bpp == 3) b = _mm_shuffle_epi8(b, _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1));
  return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(b));
}

// n source rows (from row0, stride apart) as floats into d, one 4-float slot a pixel and row, a
// pixel's Rows slots side by side. Pixels are unpacked across the rows, eight rows at a time, so
// that d is written straight through in whole cache lines and the source read in few streams
// (writing d row by row, a slot in every other line, cost three times the reading of the
// source). The fourth lane is never stored; no byte past a row is read.
template <int Rows, int Bpp>
RV_AVX2 void UnpackRowsOf(const std::uint8_t* row0, std::ptrdiff_t stride, int n, int sw, TFloat4* d) {
  // Pairs of pixels while eight bytes stay within the row.
  const int pairs = Bpp == 4 ? sw / 2 : std::max(0, (sw - 1) / 2);
  float* out = reinterpret_cast<float*>(d);
  for (int r0 = 0; r0 < n; r0 += 8) {
    const int r1 = std::min(n, r0 + 8);
    for (int k = 0; k < pairs; ++k) {
      const std::uint8_t* s = row0 + r0 * stride + static_cast<std::ptrdiff_t>(k) * 2 * Bpp;
      float* o = out + static_cast<std::size_t>(k) * 2 * Rows * 4;
      for (int r = r0; r < r1; ++r, s += stride) {
        const __m256 f = TwoPixels(s, Bpp);
        _mm_storeu_ps(o + r * 4, _mm256_castps256_ps128(f));
        _mm_storeu_ps(o + (Rows + r) * 4, _mm256_extractf128_ps(f, 1));
      }
    }
  }
  for (int x = 2 * pairs; x < sw; ++x)
    for (int r = 0; r < n; ++r) {
      const std::uint8_t* s = row0 + r * stride + static_cast<std::ptrdiff_t>(x) * Bpp;
      const std::uint8_t px[4] = {s[0], s[1], s[2], 0};
      d[static_cast<std::size_t>(x) * Rows + r] = BytesToFloats(px);
    }
}

template <int Rows>
RV_AVX2 void UnpackRows(const std::uint8_t* row0, std::ptrdiff_t stride, int n, int sw, int bpp, TFloat4* d) {
  if (bpp == 4)
    UnpackRowsOf<Rows, 4>(row0, stride, n, sw, d);
  else
    UnpackRowsOf<Rows, 3>(row0, stride, n, sw, d);
}

// Two target pixels' sums of one tap each over eight rows: weights w, the pixel's slots at p.
#define RV_TAP8(p, w, s0, s1, s2, s3)                                \
  s0 = _mm256_add_ps(s0, _mm256_mul_ps(_mm256_loadu_ps(p), w));      \
  s1 = _mm256_add_ps(s1, _mm256_mul_ps(_mm256_loadu_ps(p + 8), w));  \
  s2 = _mm256_add_ps(s2, _mm256_mul_ps(_mm256_loadu_ps(p + 16), w)); \
  s3 = _mm256_add_ps(s3, _mm256_mul_ps(_mm256_loadu_ps(p + 24), w))

// Eight rows' sums of target pixel i stored into the rows of t.
RV_AVX2 inline void StoreSums8(std::uint8_t* t, std::size_t tStride, int i, int dw, const __m256 (&sums)[4]) {
  for (int k = 0; k < 4; ++k) {
    const __m128i b = PackChannels8(sums[k]);
    StorePixel(t + 2 * k * tStride, i, dw, _mm_cvtsi128_si32(b));
    StorePixel(t + (2 * k + 1) * tStride, i, dw, _mm_extract_epi32(b, 1));
  }
}

RV_AVX2 __attribute__((noinline)) void ResampleColumnsAvx2(const TSourceRows& src, const TWPMatrix& columns, int dw,
                                                           const TTempRows& temp) {
  const int sw = src.Width, sh = src.Height;
  const std::size_t tStride = static_cast<std::size_t>(dw) * 3;
  // Eight rows go together, a pixel's eight slots side by side: each 8-float vector holds two
  // rows of one pixel, four vectors a pixel. Two target pixels are summed at once, so that eight
  // independent sums keep the processor busy instead of waiting on a chain of additions.
  constexpr int Rows = 8;
  std::vector<TFloat4> rows8(static_cast<std::size_t>(sw) * Rows);
  const float* base = reinterpret_cast<const float*>(rows8.data());
  auto at = [base](const TWeightedPixel& wp) { return base + static_cast<std::size_t>(wp.Pixel) * Rows * 4; };
  for (int y0 = 0; y0 < sh; y0 += Rows) {
    const int n = std::min(Rows, sh - y0);
    UnpackRows<Rows>(src.Row0 + y0 * src.Stride, src.Stride, n, sw, src.BytesPerPixel, rows8.data());
    std::uint8_t* t = temp.Row(y0);
    if (n == Rows) {
      int i = 0;
      for (; i + 1 < dw; i += 2) {
        const std::vector<TWeightedPixel>& a = columns.Items[static_cast<std::size_t>(i)];
        const std::vector<TWeightedPixel>& b = columns.Items[static_cast<std::size_t>(i) + 1];
        __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0;
        const std::size_t both = std::min(a.size(), b.size());
        for (std::size_t k = 0; k < both; ++k) {
          const float* pa = at(a[k]);
          const float* pb = at(b[k]);
          const __m256 wa = _mm256_set1_ps(a[k].Weight), wb = _mm256_set1_ps(b[k].Weight);
          RV_TAP8(pa, wa, a0, a1, a2, a3);
          RV_TAP8(pb, wb, b0, b1, b2, b3);
        }
        for (std::size_t k = both; k < a.size(); ++k) {
          const float* pa = at(a[k]);
          const __m256 wa = _mm256_set1_ps(a[k].Weight);
          RV_TAP8(pa, wa, a0, a1, a2, a3);
        }
        for (std::size_t k = both; k < b.size(); ++k) {
          const float* pb = at(b[k]);
          const __m256 wb = _mm256_set1_ps(b[k].Weight);
          RV_TAP8(pb, wb, b0, b1, b2, b3);
        }
        StoreSums8(t, tStride, i, dw, {a0, a1, a2, a3});
        StoreSums8(t, tStride, i + 1, dw, {b0, b1, b2, b3});
      }
      if (i < dw) {
        __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
        for (const TWeightedPixel& wp : columns.Items[static_cast<std::size_t>(i)]) {
          const float* pa = at(wp);
          const __m256 wa = _mm256_set1_ps(wp.Weight);
          RV_TAP8(pa, wa, a0, a1, a2, a3);
        }
        StoreSums8(t, tStride, i, dw, {a0, a1, a2, a3});
      }
      continue;
    }
    for (int i = 0; i < dw; ++i)
      for (int r = 0; r < n; ++r) {
        __m128 sum = _mm_setzero_ps();
        for (const TWeightedPixel& wp : columns.Items[static_cast<std::size_t>(i)])
          sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(at(wp) + r * 4), _mm_set1_ps(wp.Weight)));
        const __m128i b = PackChannels8(_mm256_insertf128_ps(_mm256_setzero_ps(), sum, 0));
        StorePixel(t + r * tStride, i, dw, _mm_cvtsi128_si32(b));
      }
  }
}
#undef RV_TAP8

// The column pass with a vector holding one channel of a pixel in eight rows, as the AVX-512
// pass below does with sixteen (whose comments tell the design), for whole groups of eight rows;
// the rows left over go to ResampleColumnsAvx2. RowsDone(n) is called whenever the first n rows
// of temp are complete.

// One pixel's eight rows (a 32-bit word each, blue in the low byte) as its blue, green and red
// vectors at d.
RV_AVX2 inline void SplitChannels8(__m256i v, float* d) {
  const __m256i blue =
      _mm256_setr_epi32(static_cast<int>(0x80808000), static_cast<int>(0x80808004), static_cast<int>(0x80808008),
                        static_cast<int>(0x8080800C), static_cast<int>(0x80808000), static_cast<int>(0x80808004),
                        static_cast<int>(0x80808008), static_cast<int>(0x8080800C));
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i green = _mm256_add_epi32(blue, one), red = _mm256_add_epi32(green, one);
  _mm256_storeu_ps(d, _mm256_cvtepi32_ps(_mm256_shuffle_epi8(v, blue)));
  _mm256_storeu_ps(d + 8, _mm256_cvtepi32_ps(_mm256_shuffle_epi8(v, green)));
  _mm256_storeu_ps(d + 16, _mm256_cvtepi32_ps(_mm256_shuffle_epi8(v, red)));
}

// Four pixels of rows j and j + 4 (p: the pixels in row j) as 32-bit words, one row a lane.
RV_AVX2 inline __m256i TwoRows(const std::uint8_t* p, std::ptrdiff_t stride, bool threeBytes) {
  const __m256i v =
      _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * stride)), 1);
  if (!threeBytes) return v;
  // Three bytes a pixel spread to four.
  const __m256i spread =
      _mm256_setr_epi32(static_cast<int>(0x80020100), static_cast<int>(0x80050403), static_cast<int>(0x80080706),
                        static_cast<int>(0x800B0A09), static_cast<int>(0x80020100), static_cast<int>(0x80050403),
                        static_cast<int>(0x80080706), static_cast<int>(0x800B0A09));
  return _mm256_shuffle_epi8(v, spread);
}

// The pixels [Lo, Hi] of eight rows as floats into d: per pixel three vectors of eight rows.
RV_AVX2 void UnpackPlanar8(const std::uint8_t* row0, std::ptrdiff_t stride, int bpp, int sw, int Lo, int Hi, float* d) {
  const bool threeBytes = bpp == 3;
  int x = Lo;
  for (; x + 3 <= Hi && (!threeBytes || x + 6 <= sw); x += 4, d += 4 * 24) {
    const std::uint8_t* p = row0 + static_cast<std::ptrdiff_t>(x) * bpp;
    const __m256i a0 = TwoRows(p, stride, threeBytes);
    const __m256i a1 = TwoRows(p + stride, stride, threeBytes);
    const __m256i a2 = TwoRows(p + 2 * stride, stride, threeBytes);
    const __m256i a3 = TwoRows(p + 3 * stride, stride, threeBytes);
    const __m256i t0 = _mm256_unpacklo_epi32(a0, a1), t1 = _mm256_unpacklo_epi32(a2, a3);
    const __m256i t2 = _mm256_unpackhi_epi32(a0, a1), t3 = _mm256_unpackhi_epi32(a2, a3);
    SplitChannels8(_mm256_unpacklo_epi64(t0, t1), d);
    SplitChannels8(_mm256_unpackhi_epi64(t0, t1), d + 24);
    SplitChannels8(_mm256_unpacklo_epi64(t2, t3), d + 48);
    SplitChannels8(_mm256_unpackhi_epi64(t2, t3), d + 72);
  }
  for (; x <= Hi; ++x, d += 24)
    for (int r = 0; r < 8; ++r) {
      const std::uint8_t* p = row0 + r * stride + static_cast<std::ptrdiff_t>(x) * bpp;
      d[r] = p[0];
      d[8 + r] = p[1];
      d[16 + r] = p[2];
    }
}

// Eight sums as the integers StoreChannel stores.
RV_AVX2 inline __m256i Quantise8(__m256 v) {
  __m256 x = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
  const __m256 shift = _mm256_set1_ps(8388608.0f);
  x = _mm256_sub_ps(_mm256_add_ps(x, shift), shift);
  return _mm256_cvttps_epi32(x);
}

// A target pixel's sums in eight rows as its pixels' 32-bit words (blue in the low byte), one row a
// lane.
RV_AVX2 inline __m256i PackPlanar8(__m256 sb, __m256 sg, __m256 sr) {
  return _mm256_or_si256(Quantise8(sb),
                         _mm256_or_si256(_mm256_slli_epi32(Quantise8(sg), 8), _mm256_slli_epi32(Quantise8(sr), 16)));
}

// The eight rows of t from the target pixels' words (eight a pixel, one a row, as PackPlanar8
// makes them). Four pixels at a time are transposed to four words a row and written as sixteen
// bytes, the last four of which the next four pixels write again; the pixels from where sixteen
// bytes would reach past the row go one by one.
RV_AVX2 void WriteRows8(const std::uint32_t* words, int dw, std::uint8_t* t, std::size_t tStride) {
  const __m256i compress = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8,
                                            9, 10, 12, 13, 14, -1, -1, -1, -1);
  int i = 0;
  for (; i + 6 <= dw; i += 4) {
    const __m256i* w = reinterpret_cast<const __m256i*>(words + static_cast<std::size_t>(i) * 8);
    const __m256i p0 = _mm256_loadu_si256(w), p1 = _mm256_loadu_si256(w + 1), p2 = _mm256_loadu_si256(w + 2),
                  p3 = _mm256_loadu_si256(w + 3);
    const __m256i t0 = _mm256_unpacklo_epi32(p0, p1), t1 = _mm256_unpackhi_epi32(p0, p1);
    const __m256i t2 = _mm256_unpacklo_epi32(p2, p3), t3 = _mm256_unpackhi_epi32(p2, p3);
    // Rows r and r + 4 of the four pixels.
    const __m256i rows[4] = {
        _mm256_shuffle_epi8(_mm256_unpacklo_epi64(t0, t2), compress),
        _mm256_shuffle_epi8(_mm256_unpackhi_epi64(t0, t2), compress),
        _mm256_shuffle_epi8(_mm256_unpacklo_epi64(t1, t3), compress),
        _mm256_shuffle_epi8(_mm256_unpackhi_epi64(t1, t3), compress),
    };
    std::uint8_t* d = t + static_cast<std::size_t>(i) * 3;
    for (int r = 0; r < 4; ++r) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + r * tStride), _mm256_castsi256_si128(rows[r]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + (r + 4) * tStride), _mm256_extracti128_si256(rows[r], 1));
    }
  }
  for (; i < dw; ++i)
    for (int r = 0; r < 8; ++r)
      StorePixel(t + r * tStride, i, dw, static_cast<int>(words[static_cast<std::size_t>(i) * 8 + r]));
}

// One tap of the column pass: where its source pixel's floats lie from the start of its run's
// unpacked planes, in bytes, and its weight.
struct TPlanarTap {
  std::ptrdiff_t Offset;
  float Weight;
};

// Every target's taps in one table (Taps, target i's from FirstTap[i] to FirstTap[i + 1]), their
// places taken from their run's first pixel in planes of Rows rows, so that the sums find a tap's
// floats with one addition.
void PlanarTaps(const TWPMatrix& Columns, const std::vector<TColumnRun>& Runs, int Dw, int Rows,
                std::vector<TPlanarTap>& Taps, std::vector<std::size_t>& FirstTap) {
  Taps.clear();
  FirstTap.assign(static_cast<std::size_t>(Dw) + 1, 0);
  for (const TColumnRun& run : Runs)
    for (int i = run.First; i < run.Last; ++i) {
      FirstTap[static_cast<std::size_t>(i)] = Taps.size();
      for (const TWeightedPixel& wp : Columns.Items[static_cast<std::size_t>(i)])
        Taps.push_back(
            {static_cast<std::ptrdiff_t>(wp.Pixel - run.Lo) * 3 * Rows * static_cast<std::ptrdiff_t>(sizeof(float)),
             wp.Weight});
    }
  FirstTap[static_cast<std::size_t>(Dw)] = Taps.size();
}

// s + v * w on the channel vectors of one pixel (no fused multiply-add on this target).
#define RV_TAP3_8(p, w, sb, sg, sr)                                 \
  sb = _mm256_add_ps(sb, _mm256_mul_ps(_mm256_loadu_ps(p), w));     \
  sg = _mm256_add_ps(sg, _mm256_mul_ps(_mm256_loadu_ps(p + 8), w)); \
  sr = _mm256_add_ps(sr, _mm256_mul_ps(_mm256_loadu_ps(p + 16), w))

RV_AVX2 __attribute__((noinline)) void ResampleColumnsPlanarAvx2(const TSourceRows& src, const TWPMatrix& columns,
                                                                 int dw, const TTempRows& temp,
                                                                 const std::function<void(int)>& RowsDone) {
  const int sw = src.Width, sh = src.Height;
  const std::size_t tStride = static_cast<std::size_t>(dw) * 3;
  constexpr int Rows = 8;
  const std::vector<TColumnRun> runs = ColumnRuns(columns, RunSpan);
  std::vector<float> planes(static_cast<std::size_t>(WidestRun(runs)) * 3 * Rows);
  std::vector<TPlanarTap> taps;
  std::vector<std::size_t> firstTap;
  PlanarTaps(columns, runs, dw, Rows, taps, firstTap);
  // The target pixels' words of the eight rows, written into temp once all are made.
  std::vector<std::uint32_t> words(static_cast<std::size_t>(dw) * Rows);
  const int bpp = src.BytesPerPixel;
  const char* base = reinterpret_cast<const char*>(planes.data());
  auto at = [base](const TPlanarTap& tap) { return reinterpret_cast<const float*>(base + tap.Offset); };
  __m256i* const pixelWords = reinterpret_cast<__m256i*>(words.data());
  int y0 = 0;
  for (; y0 + Rows <= sh; y0 += Rows) {
    const std::uint8_t* row0 = src.Row0 + y0 * src.Stride;
    for (std::size_t n = 0; n < runs.size(); ++n) {
      const TColumnRun& run = runs[n];
      if (n + 1 < runs.size())
        PrefetchRows(row0, src.Stride, Rows, bpp, runs[n + 1].Lo, runs[n + 1].Hi);
      else if (y0 + 2 * Rows <= sh)
        PrefetchRows(row0 + Rows * src.Stride, src.Stride, Rows, bpp, runs[0].Lo, runs[0].Hi);
      if (run.Hi >= run.Lo) UnpackPlanar8(row0, src.Stride, bpp, sw, run.Lo, run.Hi, planes.data());
      int i = run.First;
      for (; i + 1 < run.Last; i += 2) {
        const TPlanarTap* a = taps.data() + firstTap[static_cast<std::size_t>(i)];
        const TPlanarTap* b = taps.data() + firstTap[static_cast<std::size_t>(i) + 1];
        const std::size_t na = static_cast<std::size_t>(b - a);
        const std::size_t nb = firstTap[static_cast<std::size_t>(i) + 2] - firstTap[static_cast<std::size_t>(i) + 1];
        __m256 ab = _mm256_setzero_ps(), ag = ab, ar = ab, bb = ab, bg = ab, br = ab;
        const std::size_t both = std::min(na, nb);
        for (std::size_t k = 0; k < both; ++k) {
          const float* pa = at(a[k]);
          const float* pb = at(b[k]);
          const __m256 wa = _mm256_set1_ps(a[k].Weight), wb = _mm256_set1_ps(b[k].Weight);
          RV_TAP3_8(pa, wa, ab, ag, ar);
          RV_TAP3_8(pb, wb, bb, bg, br);
        }
        for (std::size_t k = both; k < na; ++k) {
          const float* pa = at(a[k]);
          const __m256 wa = _mm256_set1_ps(a[k].Weight);
          RV_TAP3_8(pa, wa, ab, ag, ar);
        }
        for (std::size_t k = both; k < nb; ++k) {
          const float* pb = at(b[k]);
          const __m256 wb = _mm256_set1_ps(b[k].Weight);
          RV_TAP3_8(pb, wb, bb, bg, br);
        }
        _mm256_storeu_si256(pixelWords + i, PackPlanar8(ab, ag, ar));
        _mm256_storeu_si256(pixelWords + i + 1, PackPlanar8(bb, bg, br));
      }
      if (i < run.Last) {
        __m256 ab = _mm256_setzero_ps(), ag = ab, ar = ab;
        for (std::size_t k = firstTap[static_cast<std::size_t>(i)]; k < firstTap[static_cast<std::size_t>(i) + 1];
             ++k) {
          const float* pa = at(taps[k]);
          const __m256 wa = _mm256_set1_ps(taps[k].Weight);
          RV_TAP3_8(pa, wa, ab, ag, ar);
        }
        _mm256_storeu_si256(pixelWords + i, PackPlanar8(ab, ag, ar));
      }
    }
    WriteRows8(words.data(), dw, temp.Row(y0), tStride);
    RowsDone(y0 + Rows);
  }
  if (y0 < sh) {
    ResampleColumnsAvx2(TSourceRows{src.Row0 + y0 * src.Stride, src.Stride, src.BytesPerPixel, sw, sh - y0}, columns,
                        dw, temp.From(y0));
    RowsDone(sh);
  }
}
#undef RV_TAP3_8

// Eight bytes at p as floats.
RV_AVX2 inline __m256 Bytes8ToFloats(const std::uint8_t* p) {
  return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

// From byte First of every row on (a multiple of 8), the target rows [YBegin, YEnd) (YEnd < 0:
// to the last).
RV_AVX2 __attribute__((noinline)) void ResampleRowsAvx2(const std::uint8_t* temp, const TWPMatrix& rows, TBitmap& dst,
                                                        std::size_t First = 0, int YBegin = 0, int YEnd = -1) {
  const int dw = dst.GetWidth(), dh = YEnd < 0 ? dst.GetHeight() : YEnd;
  const std::size_t tStride = static_cast<std::size_t>(dw) * 3;
  std::uint8_t* dstRow0 = dst.ScanLine(0);
  const std::ptrdiff_t dstStride = RowStride(dst);
  const std::size_t octs = tStride / 8;
  for (int y = YBegin; y < dh; ++y) {
    const std::vector<TWeightedPixel>& taps = rows.Items[static_cast<std::size_t>(y)];
    std::uint8_t* d = dstRow0 + y * dstStride;
    // 32 channel values at a time in four independent sums, each added tap by tap.
    std::size_t q = First / 8;
    for (; q + 4 <= octs; q += 4) {
      __m256 s0 = _mm256_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
      for (const TWeightedPixel& wp : taps) {
        const std::uint8_t* t = temp + static_cast<std::size_t>(wp.Pixel) * tStride + q * 8;
        const __m256 w = _mm256_set1_ps(wp.Weight);
        s0 = _mm256_add_ps(s0, _mm256_mul_ps(Bytes8ToFloats(t), w));
        s1 = _mm256_add_ps(s1, _mm256_mul_ps(Bytes8ToFloats(t + 8), w));
        s2 = _mm256_add_ps(s2, _mm256_mul_ps(Bytes8ToFloats(t + 16), w));
        s3 = _mm256_add_ps(s3, _mm256_mul_ps(Bytes8ToFloats(t + 24), w));
      }
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + q * 8), PackChannels8(s0));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + q * 8 + 8), PackChannels8(s1));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + q * 8 + 16), PackChannels8(s2));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + q * 8 + 24), PackChannels8(s3));
    }
    for (; q < octs; ++q) {
      __m256 sum = _mm256_setzero_ps();
      for (const TWeightedPixel& wp : taps)
        sum = _mm256_add_ps(sum,
                            _mm256_mul_ps(Bytes8ToFloats(temp + static_cast<std::size_t>(wp.Pixel) * tStride + q * 8),
                                          _mm256_set1_ps(wp.Weight)));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + q * 8), PackChannels8(sum));
    }
    for (std::size_t k = octs * 8; k < tStride; ++k) {
      float sum = 0.0f;
      for (const TWeightedPixel& wp : taps) sum += temp[static_cast<std::size_t>(wp.Pixel) * tStride + k] * wp.Weight;
      d[k] = StoreChannel(sum);
    }
  }
}

// The same passes on 16-float vectors, for processors with AVX-512 (its foundation and byte-word
// sets): in the column pass a vector holds one channel of a pixel in sixteen rows. The foundation
// set brings fused multiply-add with it, so every product and sum is written with its rounding
// given: the compiler cannot fuse those, and each keeps its own rounding as on the other paths.
// Rows left over from groups of sixteen and bytes left over from blocks of 64 go to the AVX2
// path, whose code cannot fuse either.
#define RV_AVX512 __attribute__((target("avx512f,avx512bw")))
// GCC 12's AVX-512 intrinsics start their results from an "undefined" vector it then warns about.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return has;
}

// Sixteen sums as the integers StoreChannel stores.
RV_AVX512 inline __m512i Quantise16(__m512 v) {
  __m512 x = _mm512_min_ps(_mm512_max_ps(v, _mm512_setzero_ps()), _mm512_set1_ps(255.0f));
  const __m512 shift = _mm512_set1_ps(8388608.0f);
  x = _mm512_sub_ps(_mm512_add_ps(x, shift), shift);
  return _mm512_cvttps_epi32(x);
}

// Sixteen sums as bytes, as StoreChannel stores each.
RV_AVX512 inline __m128i PackChannels16(__m512 v) { return _mm512_cvtepi32_epi8(Quantise16(v)); }

#define RV_NEAREST (_MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)
// s + v * w, rounded after the product and after the sum.
#define RV_MULADD16(s, v, w) _mm512_add_round_ps(s, _mm512_mul_round_ps(v, w, RV_NEAREST), RV_NEAREST)

// One pixel's sixteen rows (a 32-bit word each, blue in the low byte) as its blue, green and red
// vectors at d.
RV_AVX512 inline void SplitChannels16(__m512i v, float* d) {
  const __m512i blue = _mm512_set4_epi32(static_cast<int>(0x8080800C), static_cast<int>(0x80808008),
                                         static_cast<int>(0x80808004), static_cast<int>(0x80808000));
  const __m512i one = _mm512_set1_epi32(1);
  const __m512i green = _mm512_add_epi32(blue, one), red = _mm512_add_epi32(green, one);
  _mm512_storeu_ps(d, _mm512_cvtepi32_ps(_mm512_shuffle_epi8(v, blue)));
  _mm512_storeu_ps(d + 16, _mm512_cvtepi32_ps(_mm512_shuffle_epi8(v, green)));
  _mm512_storeu_ps(d + 32, _mm512_cvtepi32_ps(_mm512_shuffle_epi8(v, red)));
}

// Four pixels of rows j, j + 4, j + 8, j + 12 (p: the pixels in row j) as 32-bit words, one row
// a 128-bit lane.
RV_AVX512 inline __m512i FourRows(const std::uint8_t* p, std::ptrdiff_t stride, bool threeBytes) {
  const auto row = [](const std::uint8_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
  __m512i v = _mm512_castsi128_si512(row(p));
  v = _mm512_inserti32x4(v, row(p + 4 * stride), 1);
  v = _mm512_inserti32x4(v, row(p + 8 * stride), 2);
  v = _mm512_inserti32x4(v, row(p + 12 * stride), 3);
  if (!threeBytes) return v;
  // Three bytes a pixel spread to four.
  return _mm512_shuffle_epi8(v, _mm512_set4_epi32(static_cast<int>(0x800B0A09), static_cast<int>(0x80080706),
                                                  static_cast<int>(0x80050403), static_cast<int>(0x80020100)));
}

// The pixels [Lo, Hi] of sixteen rows (from row0, stride apart) as floats into d: per pixel three
// vectors, its blue, green and red in the sixteen rows. Four pixels at a time: sixteen bytes of
// each row are read and the 4 x 4 blocks of rows and pixels transposed, so that each pixel's
// sixteen rows lie in one vector. Where sixteen bytes would reach past a row, the pixels are
// read one by one.
RV_AVX512 void UnpackPlanar16(const std::uint8_t* row0, std::ptrdiff_t stride, int bpp, int sw, int Lo, int Hi,
                              float* d) {
  const bool threeBytes = bpp == 3;
  int x = Lo;
  for (; x + 3 <= Hi && (!threeBytes || x + 6 <= sw); x += 4, d += 4 * 48) {
    const std::uint8_t* p = row0 + static_cast<std::ptrdiff_t>(x) * bpp;
    const __m512i a0 = FourRows(p, stride, threeBytes);
    const __m512i a1 = FourRows(p + stride, stride, threeBytes);
    const __m512i a2 = FourRows(p + 2 * stride, stride, threeBytes);
    const __m512i a3 = FourRows(p + 3 * stride, stride, threeBytes);
    const __m512i t0 = _mm512_unpacklo_epi32(a0, a1), t1 = _mm512_unpacklo_epi32(a2, a3);
    const __m512i t2 = _mm512_unpackhi_epi32(a0, a1), t3 = _mm512_unpackhi_epi32(a2, a3);
    SplitChannels16(_mm512_unpacklo_epi64(t0, t1), d);
    SplitChannels16(_mm512_unpackhi_epi64(t0, t1), d + 48);
    SplitChannels16(_mm512_unpacklo_epi64(t2, t3), d + 96);
    SplitChannels16(_mm512_unpackhi_epi64(t2, t3), d + 144);
  }
  for (; x <= Hi; ++x, d += 48)
    for (int r = 0; r < 16; ++r) {
      const std::uint8_t* p = row0 + r * stride + static_cast<std::ptrdiff_t>(x) * bpp;
      d[r] = p[0];
      d[16 + r] = p[1];
      d[32 + r] = p[2];
    }
}

// s + v * w, on the channel vectors of one pixel.
#define RV_TAP3(p, w, sb, sg, sr)                   \
  sb = RV_MULADD16(sb, _mm512_loadu_ps(p), w);      \
  sg = RV_MULADD16(sg, _mm512_loadu_ps(p + 16), w); \
  sr = RV_MULADD16(sr, _mm512_loadu_ps(p + 32), w)

// A target pixel's sums in sixteen rows as its pixels' 32-bit words (blue in the low byte), one row
// a lane: rows 0 to 7 into lo, rows 8 to 15 into hi, as WriteRows8 reads them.
RV_AVX512 inline void PackPlanar16(__m512 sb, __m512 sg, __m512 sr, __m256i* lo, __m256i* hi) {
  const __m512i px = _mm512_or_si512(
      Quantise16(sb), _mm512_or_si512(_mm512_slli_epi32(Quantise16(sg), 8), _mm512_slli_epi32(Quantise16(sr), 16)));
  _mm256_storeu_si256(lo, _mm512_castsi512_si256(px));
  _mm256_storeu_si256(hi, _mm512_extracti64x4_epi64(px, 1));
}

// RowsDone(n) is called whenever the first n rows of temp are complete.
RV_AVX512 void ResampleColumnsAvx512(const TSourceRows& src, const TWPMatrix& columns, int dw, const TTempRows& temp,
                                     const std::function<void(int)>& RowsDone) {
  const int sw = src.Width, sh = src.Height;
  const std::size_t tStride = static_cast<std::size_t>(dw) * 3;
  // Sixteen rows go together, a vector holding one channel of a pixel in the sixteen rows (so
  // that no lane is spent on the unused fourth byte), two target pixels at once: six independent
  // sums. The target columns go run by run, each run's source pixels unpacked just before its
  // sums read them, while they are in the first-level cache; the next run's bytes are asked for
  // meanwhile.
  constexpr int Rows = 16;
  const std::vector<TColumnRun> runs = ColumnRuns(columns, RunSpan);
  std::vector<float> planes(static_cast<std::size_t>(WidestRun(runs)) * 3 * Rows);
  std::vector<TPlanarTap> taps;
  std::vector<std::size_t> firstTap;
  PlanarTaps(columns, runs, dw, Rows, taps, firstTap);
  // The target pixels' words of rows 0 to 7 and of rows 8 to 15, written into temp by
  // WriteRows8 once all are made (a scatter of sixteen words per pixel is slow on some
  // processors that have AVX-512).
  std::vector<std::uint32_t> wordsLo(static_cast<std::size_t>(dw) * 8), wordsHi(wordsLo.size());
  __m256i* const lo = reinterpret_cast<__m256i*>(wordsLo.data());
  __m256i* const hi = reinterpret_cast<__m256i*>(wordsHi.data());
  const int bpp = src.BytesPerPixel;
  const char* base = reinterpret_cast<const char*>(planes.data());
  auto at = [base](const TPlanarTap& tap) { return reinterpret_cast<const float*>(base + tap.Offset); };
  int y0 = 0;
  for (; y0 + Rows <= sh; y0 += Rows) {
    const std::uint8_t* row0 = src.Row0 + y0 * src.Stride;
    for (std::size_t n = 0; n < runs.size(); ++n) {
      const TColumnRun& run = runs[n];
      if (n + 1 < runs.size())
        PrefetchRows(row0, src.Stride, Rows, bpp, runs[n + 1].Lo, runs[n + 1].Hi);
      else if (y0 + 2 * Rows <= sh)
        PrefetchRows(row0 + Rows * src.Stride, src.Stride, Rows, bpp, runs[0].Lo, runs[0].Hi);
      if (run.Hi >= run.Lo) UnpackPlanar16(row0, src.Stride, bpp, sw, run.Lo, run.Hi, planes.data());
      int i = run.First;
      for (; i + 1 < run.Last; i += 2) {
        const TPlanarTap* a = taps.data() + firstTap[static_cast<std::size_t>(i)];
        const TPlanarTap* b = taps.data() + firstTap[static_cast<std::size_t>(i) + 1];
        const std::size_t na = static_cast<std::size_t>(b - a);
        const std::size_t nb = firstTap[static_cast<std::size_t>(i) + 2] - firstTap[static_cast<std::size_t>(i) + 1];
        __m512 ab = _mm512_setzero_ps(), ag = ab, ar = ab, bb = ab, bg = ab, br = ab;
        const std::size_t both = std::min(na, nb);
        for (std::size_t k = 0; k < both; ++k) {
          const float* pa = at(a[k]);
          const float* pb = at(b[k]);
          const __m512 wa = _mm512_set1_ps(a[k].Weight), wb = _mm512_set1_ps(b[k].Weight);
          RV_TAP3(pa, wa, ab, ag, ar);
          RV_TAP3(pb, wb, bb, bg, br);
        }
        for (std::size_t k = both; k < na; ++k) {
          const float* pa = at(a[k]);
          const __m512 wa = _mm512_set1_ps(a[k].Weight);
          RV_TAP3(pa, wa, ab, ag, ar);
        }
        for (std::size_t k = both; k < nb; ++k) {
          const float* pb = at(b[k]);
          const __m512 wb = _mm512_set1_ps(b[k].Weight);
          RV_TAP3(pb, wb, bb, bg, br);
        }
        PackPlanar16(ab, ag, ar, lo + i, hi + i);
        PackPlanar16(bb, bg, br, lo + i + 1, hi + i + 1);
      }
      if (i < run.Last) {
        __m512 ab = _mm512_setzero_ps(), ag = ab, ar = ab;
        for (std::size_t k = firstTap[static_cast<std::size_t>(i)]; k < firstTap[static_cast<std::size_t>(i) + 1];
             ++k) {
          const float* pa = at(taps[k]);
          const __m512 wa = _mm512_set1_ps(taps[k].Weight);
          RV_TAP3(pa, wa, ab, ag, ar);
        }
        PackPlanar16(ab, ag, ar, lo + i, hi + i);
      }
    }
    std::uint8_t* t = temp.Row(y0);
    WriteRows8(wordsLo.data(), dw, t, tStride);
    WriteRows8(wordsHi.data(), dw, t + 8 * tStride, tStride);
    RowsDone(y0 + Rows);
  }
  if (y0 < sh)
    ResampleColumnsPlanarAvx2(TSourceRows{src.Row0 + y0 * src.Stride, src.Stride, src.BytesPerPixel, sw, sh - y0},
                              columns, dw, temp.From(y0), [&](int done) { RowsDone(y0 + done); });
}
#undef RV_TAP3

RV_AVX512 inline __m512 Bytes16ToFloats(const std::uint8_t* p) {
  return _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
}

// The target rows [YBegin, YEnd).
RV_AVX512 void ResampleRowsAvx512(const std::uint8_t* temp, const TWPMatrix& rows, TBitmap& dst, int YBegin, int YEnd) {
  const int dw = dst.GetWidth();
  const std::size_t tStride = static_cast<std::size_t>(dw) * 3;
  std::uint8_t* dstRow0 = dst.ScanLine(0);
  const std::ptrdiff_t dstStride = RowStride(dst);
  const std::size_t blocks = tStride / 64 * 4;
  for (int y = YBegin; y < YEnd; ++y) {
    const std::vector<TWeightedPixel>& taps = rows.Items[static_cast<std::size_t>(y)];
    std::uint8_t* d = dstRow0 + y * dstStride;
    // 64 channel values at a time in four independent sums, each added tap by tap.
    for (std::size_t q = 0; q < blocks; q += 4) {
      __m512 s0 = _mm512_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
      for (const TWeightedPixel& wp : taps) {
        const std::uint8_t* t = temp + static_cast<std::size_t>(wp.Pixel) * tStride + q * 16;
        const __m512 w = _mm512_set1_ps(wp.Weight);
        s0 = RV_MULADD16(s0, Bytes16ToFloats(t), w);
        s1 = RV_MULADD16(s1, Bytes16ToFloats(t + 16), w);
        s2 = RV_MULADD16(s2, Bytes16ToFloats(t + 32), w);
        s3 = RV_MULADD16(s3, Bytes16ToFloats(t + 48), w);
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + q * 16), PackChannels16(s0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + q * 16 + 16), PackChannels16(s1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + q * 16 + 32), PackChannels16(s2));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + q * 16 + 48), PackChannels16(s3));
    }
  }
  if (blocks * 16 < tStride) ResampleRowsAvx2(temp, rows, dst, blocks * 16, YBegin, YEnd);
}
#undef RV_MULADD16
#undef RV_NEAREST
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#undef RV_AVX512
#undef RV_AVX2
#endif

// The widest vectors allowed and present: 512, 256 or 128 (the baseline's) bits.
int VectorBits() {
#if defined(RV_THUMBNAIL_AVX2)
  if (VectorBitsAllowed >= 512 && HasAvx512()) return 512;
  if (VectorBitsAllowed >= 256 && HasAvx2()) return 256;
#endif
  return 128;
}

// How many intermediate rows the vector paths keep. Target rows are made in order, each as soon
// as the intermediate rows it reads are complete (Needs[y]: one past its last), and a band of
// rows (at most sixteen, from a multiple of eight) must overwrite no row that a target row not
// yet made reads. Answers a multiple of sixteen, or Height when a ring would be no smaller.
int TempSlots(const TWPMatrix& rows, const std::vector<int>& Needs, int Height) {
  const int dh = static_cast<int>(Needs.size());
  // The lowest row read by target rows y and after.
  std::vector<int> lowest(static_cast<std::size_t>(dh) + 1, Height);
  for (int y = dh - 1; y >= 0; --y) {
    int lo = lowest[static_cast<std::size_t>(y) + 1];
    for (const TWeightedPixel& wp : rows.Items[static_cast<std::size_t>(y)]) lo = std::min(lo, wp.Pixel);
    lowest[static_cast<std::size_t>(y)] = lo;
  }
  int slots = 0, next = 0;
  for (int band = 0; band < Height; band += 8) {
    while (next < dh && Needs[static_cast<std::size_t>(next)] <= band) ++next;
    slots = std::max(slots, std::min(band + 16, Height) - lowest[static_cast<std::size_t>(next)]);
  }
  slots = std::max(16, (slots + 15) / 16 * 16);
  return slots >= Height ? Height : slots;
}

// src into 24-bit dst: columns first into an intermediate of dst's width, then rows.
void Resample(const TSourceRows& src, TBitmap& dst) {
  const int dw = dst.GetWidth(), dh = dst.GetHeight();
  const TWPMatrix columns = MakeWeights(dw, src.Width);
  TWPMatrix rows = MakeWeights(dh, src.Height);
  const std::size_t tStride = static_cast<std::size_t>(dw) * 3;
  // Every byte of the intermediate is written by the column pass, so it is not cleared first.
  using TTemp = std::vector<std::uint8_t, TUninitialisedAllocator<std::uint8_t>>;
#if defined(RV_THUMBNAIL_AVX2)
  switch (VectorBits()) {
    case 512:
    case 256: {
      // Each target row is made as soon as the intermediate rows it reads are, while they are
      // still in the cache; the intermediate keeps only the rows still to be read, in a ring.
      const bool wide = VectorBits() == 512;
      std::vector<int> needs(static_cast<std::size_t>(dh));
      for (int y = 0; y < dh; ++y)
        for (const TWeightedPixel& wp : rows.Items[static_cast<std::size_t>(y)])
          needs[static_cast<std::size_t>(y)] = std::max(needs[static_cast<std::size_t>(y)], wp.Pixel + 1);
      const int slots = TempSlots(rows, needs, src.Height);
      TTemp temp(tStride * static_cast<std::size_t>(slots));
      // The row passes read each intermediate row from its slot.
      for (std::vector<TWeightedPixel>& taps : rows.Items)
        for (TWeightedPixel& wp : taps) wp.Pixel %= slots;
      int next = 0;
      const std::function<void(int)> rowsDone = [&](int done) {
        const int first = next;
        while (next < dh && needs[static_cast<std::size_t>(next)] <= done) ++next;
        if (next == first) return;
        if (wide)
          ResampleRowsAvx512(temp.data(), rows, dst, first, next);
        else
          ResampleRowsAvx2(temp.data(), rows, dst, 0, first, next);
      };
      const TTempRows ring{temp.data(), tStride, slots, 0};
      if (wide)
        ResampleColumnsAvx512(src, columns, dw, ring, rowsDone);
      else
        ResampleColumnsPlanarAvx2(src, columns, dw, ring, rowsDone);
      return;
    }
    default: break;
  }
#endif
  TTemp temp(tStride * static_cast<std::size_t>(src.Height));
  ResampleColumns(src, columns, dw, temp.data());
  ResampleRows(temp.data(), rows, dst);
}

}  // namespace rvthumbnail_detail

namespace {

using rvthumbnail_detail::Resample;

// Gr as a 24-bit bitmap: taken over when the bitmap can, else drawn on one.
std::unique_ptr<TBitmap> SourceBitmap(const TGraphic* gr) {
  auto bmp = std::make_unique<TBitmap>();
  try {
    bmp->Assign(gr);
    bmp->SetPixelFormat(pf24bit);
    return bmp;
  } catch (...) {
    RVRethrowUnlessDataError();  // a picture that cannot be a bitmap is drawn on one below
  }
  bmp = std::make_unique<TBitmap>();
  bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(gr->GetWidth(), gr->GetHeight());
  bmp->GetCanvas()->Draw(0, 0, const_cast<TGraphic*>(gr));
  return bmp;
}

std::unique_ptr<TRVThumbnailMaker> MakerOwner = std::make_unique<TRVThumbnailMaker>();

}  // namespace

TRVThumbnailMaker* ThumbnailMaker = MakerOwner.get();

int SetThumbnailVectorBits(int Bits) {
  const int was = rvthumbnail_detail::VectorBitsAllowed;
  rvthumbnail_detail::VectorBitsAllowed = Bits;
  return was;
}

TRVThumbnailMaker::TRVThumbnailMaker()
    : FClassList{TBitmap::StaticClass(), TPngImage::StaticClass(), TJPEGImage::StaticClass(),
                 TWICImage::StaticClass()} {}

bool TRVThumbnailMaker::IsAllowedFor(const TGraphic* Gr) const {
  if (!Gr) return false;
  bool listed = false;
  for (TGraphicClass cls : FClassList) listed = listed || Gr->ClassType() == cls;
  return listed && !GraphicHandler->IsTransparent(Gr);
}

void TRVThumbnailMaker::AdjustThumbnailSize(int& Width, int& Height) const {
  const int a = std::max(Width, Height);
  if (a <= FMaxThumbnailSize) return;
  // Multiplied before dividing, so that an exact half stays exact and goes to even.
  Width = static_cast<int>(Round(static_cast<long double>(Width) * FMaxThumbnailSize / a));
  Height = static_cast<int>(Round(static_cast<long double>(Height) * FMaxThumbnailSize / a));
}

std::unique_ptr<TBitmap> TRVThumbnailMaker::MakeThumbnail(const TGraphic* Gr, int Width, int Height) const {
  try {
    if (!IsAllowedFor(Gr)) return nullptr;
    const int gw = Gr->GetWidth(), gh = Gr->GetHeight();
    if (gw + gh == 0 || Width <= 0 || Height <= 0 || (gw == Width && gh == Height)) return nullptr;
    // A picture with no pixels along one side has nothing to resample.
    if (gw <= 0 || gh <= 0) return nullptr;
    const int m = FMaxThumbnailSize;
    const bool sizeOk = (gw <= m && gh <= m) || (Width <= m && Height <= m) || gw >= Width || gh >= Height;
    if (!sizeOk) return nullptr;  // never enlarge a picture beyond the limit
    AdjustThumbnailSize(Width, Height);
    auto result = std::make_unique<TBitmap>();
    result->SetPixelFormat(pf24bit);
    result->SetSize(Width, Height);
    if (Width <= 0 || Height <= 0) return result;
    // A picture kept encoded is resampled straight from its decoded pixels, without a bitmap
    // copy of them in between.
    if (!dynamic_cast<const TBitmap*>(Gr)) {
      TPixelImage pixels;
      try {
        pixels = Gr->ToPixels();
      } catch (...) {
        RVRethrowUnlessDataError();
        pixels = TPixelImage{};
      }
      if (!pixels.Empty()) {
        Resample(TSourceRows{reinterpret_cast<const std::uint8_t*>(pixels.Pixels.data()),
                             static_cast<std::ptrdiff_t>(pixels.Width) * 4, 4, pixels.Width, pixels.Height},
                 *result);
        return result;
      }
    }
    // A bitmap of a direct 24- or 32-bit layout is read where it is.
    if (const auto* bmp = dynamic_cast<const TBitmap*>(Gr)) {
      const TPixelFormat pf = bmp->GetPixelFormat();
      if ((pf == pf24bit || pf == pf32bit) && bmp->GetWidth() == gw && bmp->GetHeight() == gh) {
        const std::ptrdiff_t stride = gh < 2 ? 0 : bmp->ScanLine(1) - bmp->ScanLine(0);
        Resample(TSourceRows{bmp->ScanLine(0), stride, pf == pf24bit ? 3 : 4, gw, gh}, *result);
        return result;
      }
    }
    std::unique_ptr<TBitmap> source = SourceBitmap(Gr);
    Resample(TSourceRows{source->ScanLine(0), RowStride(*source), 3, source->GetWidth(), source->GetHeight()}, *result);
    return result;
  } catch (...) {
    RVRethrowUnlessDataError();
    return nullptr;
  }
}
