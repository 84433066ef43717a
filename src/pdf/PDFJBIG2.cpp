/*
 * Encodes a one-bit page as JBIG2 segments: a symbol dictionary, the page information and a text
 * region that places the symbols. The page is packed into a TBWImage, and the main loop lifts
 * black regions off it until none is left. The resulting pieces go through AddInstance, which
 * finds or adds them in the dictionary, records their positions and counts their use. The segments
 * are built only after extraction, because the Huffman codes depend on the final counts. A
 * dictionary supplied by the caller keeps growing from page to page, while positions and counts
 * start afresh with each page.
 */
#include "pdf/PDFJBIG2.h"

#include <algorithm>
#include <queue>

#include "pdf/PDFBitWriter.h"
#include "pdf/PDFCCITT.h"
#include "platform/base/SysUtils.h"

// ---- the packed image -------------------------------------------------------------------------

TBWImage::TBWImage(int w, int h)
    : FWidth(std::max(w, 0)), FHeight(std::max(h, 0)), FLineSize((FWidth + 31) / 32),
      FBuffer(static_cast<std::size_t>(FLineSize) * FHeight, 0) {}

TBWImage::TBWImage(const TBitmap& bitmap) : TBWImage(bitmap.GetWidth(), bitmap.GetHeight()) {
  if (bitmap.GetPixelFormat() != pf1bit) throw Exception("Creation possible for b/w images only");
  // Set bits are black when palette entry 1 is the darker one.
  const auto& pal = bitmap.Palette();
  // Brightness as the sum of the three colour bytes, 0 to 765. A missing entry 0 counts as black
  // and a missing entry 1 as white, so a bitmap without a palette is complemented.
  auto lum = [&](std::size_t i) {
    if (i >= pal.size()) return i == 0 ? 0 : 765;
    const std::uint32_t c = pal[i];
    return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF);
  };
  const bool invert = lum(1) >= lum(0);  // set bits are white: complement
  const int bytes = (FWidth + 7) / 8;
  for (int y = 0; y < FHeight; ++y) {
    const std::uint8_t* src = bitmap.ScanLine(y);
    std::uint32_t* dst = Row(y);
    for (int i = 0; i < bytes; ++i) {
      const std::uint8_t b = invert ? static_cast<std::uint8_t>(~src[i]) : src[i];
      // The first byte of a row lands in the top bits of the word, which keeps the leftmost pixel
      // most significant on any machine. OR-ing works because the delegated constructor zeroed the
      // buffer.
      dst[i >> 2] |= std::uint32_t(b) << (24 - 8 * (i & 3));
    }
    // Clears the padding, which the complement may have set: for width 40 only the top 8 bits of
    // the last word survive. Equality and GetBlackPoint look at whole words and would otherwise
    // see pixels that do not exist. The test also avoids a shift by 32.
    if (FWidth & 31) dst[FLineSize - 1] &= ~0u << (32 - (FWidth & 31));
  }
}

void TBWImage::SetPixel(int x, int y, bool black) {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
  const std::uint32_t bit = 1u << (31 - (x & 31));
  if (black) Row(y)[x >> 5] |= bit;
  else Row(y)[x >> 5] &= ~bit;
}

void TBWImage::DrawHorLine(int x0, int x1, int y, bool black) {
  if (y < 0 || y >= FHeight) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, FWidth - 1);
  std::uint32_t* r = Row(y);
  // Works one word at a time. For x0 = 30 and x1 = 40 the first pass covers bits 30 to 31 of word
  // 0, the second bits 0 to 8 of word 1. A span that is empty after clipping draws nothing.
  for (int x = x0; x <= x1;) {
    const int w = x >> 5, first = x & 31, last = std::min(31, first + (x1 - x));
    const std::uint32_t mask = (~0u >> first) & (~0u << (31 - last));
    if (black) r[w] |= mask;
    else r[w] &= ~mask;
    x += last - first + 1;
  }
}

void TBWImage::ClearRectangle(const TImgBorder& b) {
  for (int y = b.LeftTop.y; y <= b.RightBottom.y; ++y) DrawHorLine(b.LeftTop.x, b.RightBottom.x, y, false);
}

void TBWImage::CopyRectangleTo(const TImgBorder& b, TBWImage& dest, int dx, int dy) const {
  for (int y = b.LeftTop.y; y <= b.RightBottom.y; ++y)
    for (int x = b.LeftTop.x; x <= b.RightBottom.x; ++x)
      if (GetPixel(x, y)) dest.SetPixel(dx + x - b.LeftTop.x, dy + y - b.LeftTop.y, true);
}

// Only y is read as a start; x is purely a result, so every search begins at the left edge of row
// y. When a pixel is found y stays on its row, and the caller can resume there after clearing it.
bool TBWImage::GetBlackPoint(int& x, int& y) const {
  for (; y < FHeight; ++y) {
    const std::uint32_t* r = Row(y);
    for (int w = 0; w < FLineSize; ++w)
      if (r[w]) {
        // The count of leading zeros is the pixel's offset in the word: a first set bit 4 places
        // from the top of word 1 gives x = 36. The builtin is undefined for 0, hence the test
        // before it.
        x = w * 32 + __builtin_clz(r[w]);
        return true;
      }
  }
  return false;
}

std::vector<std::uint8_t> TBWImage::ToBytes() const {
  const int bytes = (FWidth + 7) / 8;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(bytes) * FHeight);
  for (int y = 0; y < FHeight; ++y)
    for (int i = 0; i < bytes; ++i)
      out[static_cast<std::size_t>(y) * bytes + i] = static_cast<std::uint8_t>(Row(y)[i >> 2] >> (24 - 8 * (i & 3)));
  return out;
}

// ---- Huffman coding ---------------------------------------------------------------------------

namespace {

// A line of a standard table of T.88 Annex B: prefix length, range length, range low; kind 1 is
// the lower range line, 2 the upper range line, 3 the out-of-band line.
struct TLine {
  int PrefLen, RangeLen, Low, Kind;
};
// Codes[i] is the prefix code of Lines[i].
struct TTable {
  std::vector<TLine> Lines;
  std::vector<std::uint32_t> Codes;
};

// Assigns canonical codes: shorter codes come first, and equal lengths get consecutive codes in
// index order. Lengths 1, 0, 2, 2 give the codes 0, none, 10 and 11. A reader can rebuild the same
// codes from the lengths alone, so this order must not change.
std::vector<std::uint32_t> CanonicalCodes(const std::vector<int>& lens) {
  int maxLen = 0;
  for (int l : lens) maxLen = std::max(maxLen, l);
  std::vector<int> count(std::size_t(maxLen) + 1, 0);
  for (int l : lens)
    if (l > 0) ++count[std::size_t(l)];
  std::vector<std::uint32_t> first(std::size_t(maxLen) + 1, 0), codes(lens.size(), 0);
  count[0] = 0;
  for (int l = 1; l <= maxLen; ++l) first[std::size_t(l)] = (first[std::size_t(l) - 1] + count[std::size_t(l) - 1]) << 1;
  for (std::size_t i = 0; i < lens.size(); ++i)
    if (lens[i] > 0) codes[i] = first[std::size_t(lens[i])]++;
  return codes;
}

// Codes follow from the prefix lengths and the order of the lines, so reordering lines of equal
// length in a table below changes the coded stream. Lengths 1, 2, 3, 3, as in TableB1, become 0,
// 10, 110 and 111.
TTable MakeTable(std::vector<TLine> lines) {
  TTable t{std::move(lines), {}};
  std::vector<int> lens;
  for (const TLine& l : t.Lines) lens.push_back(l.PrefLen);
  t.Codes = CanonicalCodes(lens);
  return t;
}

const TTable& TableB1() {
  static const TTable t = MakeTable({{1, 4, 0, 0}, {2, 8, 16, 0}, {3, 16, 272, 0}, {3, 32, 65808, 2}});
  return t;
}
const TTable& TableB3() {
  static const TTable t = MakeTable({{8, 8, -256, 0}, {1, 0, 0, 0}, {2, 0, 1, 0}, {3, 0, 2, 0}, {4, 3, 3, 0},
                                     {5, 6, 11, 0}, {8, 32, -257, 1}, {7, 32, 75, 2}, {6, 0, 0, 3}});
  return t;
}
const TTable& TableB4() {
  static const TTable t =
      MakeTable({{1, 0, 1, 0}, {2, 0, 2, 0}, {3, 0, 3, 0}, {4, 3, 4, 0}, {5, 6, 12, 0}, {5, 32, 76, 2}});
  return t;
}
const TTable& TableB6() {
  static const TTable t = MakeTable({{5, 10, -2048, 0}, {4, 9, -1024, 0}, {4, 8, -512, 0}, {4, 7, -256, 0},
                                     {5, 6, -128, 0}, {5, 5, -64, 0}, {4, 5, -32, 0}, {2, 7, 0, 0},
                                     {3, 7, 128, 0}, {3, 8, 256, 0}, {4, 9, 512, 0}, {4, 10, 1024, 0},
                                     {6, 32, -2049, 1}, {6, 32, 2048, 2}});
  return t;
}
const TTable& TableB8() {
  static const TTable t = MakeTable({{8, 3, -15, 0}, {9, 1, -7, 0}, {8, 1, -5, 0}, {9, 0, -3, 0}, {7, 0, -2, 0},
                                     {4, 0, -1, 0}, {2, 1, 0, 0}, {5, 0, 2, 0}, {6, 0, 3, 0}, {3, 4, 4, 0},
                                     {6, 1, 20, 0}, {4, 4, 22, 0}, {4, 5, 38, 0}, {5, 6, 70, 0},
                                     {5, 7, 134, 0}, {6, 7, 262, 0}, {7, 8, 390, 0}, {6, 10, 646, 0},
                                     {9, 32, -16, 1}, {9, 32, 1670, 2}, {2, 0, 0, 3}});
  return t;
}
const TTable& TableB12() {
  static const TTable t = MakeTable({{1, 0, 1, 0}, {2, 0, 2, 0}, {3, 1, 3, 0}, {5, 0, 5, 0}, {5, 1, 6, 0},
                                     {6, 1, 8, 0}, {7, 0, 10, 0}, {7, 1, 11, 0}, {7, 2, 13, 0},
                                     {7, 3, 17, 0}, {7, 4, 25, 0}, {8, 5, 41, 0}, {8, 32, 73, 2}});
  return t;
}

// Writes the prefix code of the line that holds v, then the offset from the line's low end. In
// TableB1 the value 20 falls in the line starting at 16: code 10, then 4 in eight bits.
void PutValue(TBitWriter& w, const TTable& t, long long v) {
  for (std::size_t i = 0; i < t.Lines.size(); ++i) {
    const TLine& l = t.Lines[i];
    if (l.Kind == 0 && v >= l.Low && v < l.Low + (1LL << l.RangeLen)) {
      w.Put(t.Codes[i], l.PrefLen);
      if (l.RangeLen) w.Put(static_cast<std::uint32_t>(v - l.Low), l.RangeLen);
      return;
    }
  }
  // Values outside the bounded lines use the open-ended ones, with a 32-bit distance counted away
  // from the limit: -300 in TableB3 is stored as 43 below -257. A table without a fitting line,
  // such as TableB4 for 0, leads to the exception.
  for (std::size_t i = 0; i < t.Lines.size(); ++i) {
    const TLine& l = t.Lines[i];
    if ((l.Kind == 1 && v <= l.Low) || (l.Kind == 2 && v >= l.Low)) {
      w.Put(t.Codes[i], l.PrefLen);
      w.Put(static_cast<std::uint32_t>(l.Kind == 1 ? l.Low - v : v - l.Low), 32);
      return;
    }
  }
  throw Exception("JBIG2 value out of the table's range");
}

// Writes nothing for a table that has no out-of-band line; of the tables here, TableB3 and TableB8
// have one.
void PutOOB(TBitWriter& w, const TTable& t) {
  for (std::size_t i = 0; i < t.Lines.size(); ++i)
    if (t.Lines[i].Kind == 3) w.Put(t.Codes[i], t.Lines[i].PrefLen);
}

// Most significant byte first, the byte order of JBIG2 integers.
void AppWord32(std::string& s, std::uint32_t v) {
  for (int k = 24; k >= 0; k -= 8) s += static_cast<char>((v >> k) & 0xFF);
}

// Builds a Huffman tree through parent links and takes each leaf's depth as its code length.
// Counts 5, 0, 1, 2 first join 1 and 2, then that pair with 5, giving the lengths 1, 0, 2, 2.
std::vector<int> HuffmanLengths(const std::vector<std::uint64_t>& counts) {
  const std::size_t n = counts.size();
  std::vector<int> lens(n, 0);
  struct TNode {
    std::uint64_t Value;
    int Index;
  };
  // The priority queue puts its largest element on top, so the comparison is reversed to deliver
  // the smallest count first. Ties go to the older node, which makes the result repeatable.
  auto cmp = [](const TNode& a, const TNode& b) {
    return a.Value != b.Value ? a.Value > b.Value : a.Index > b.Index;
  };
  std::priority_queue<TNode, std::vector<TNode>, decltype(cmp)> q(cmp);
  std::vector<int> parent;
  for (std::size_t i = 0; i < n; ++i)
    if (counts[i] > 0) {
      q.push({counts[i], int(parent.size())});
      parent.push_back(-1);
      lens[i] = -int(parent.size());  // leaf node number + 1, negated
    }
  // A lone leaf is also the root and would get depth 0, which means unused; it needs a real code
  // of one bit.
  if (parent.size() == 1) {
    for (int& l : lens) l = l < 0 ? 1 : 0;
    return lens;
  }
  while (q.size() > 1) {
    const TNode a = q.top();
    q.pop();
    const TNode b = q.top();
    q.pop();
    const int id = int(parent.size());
    parent.push_back(-1);
    parent[std::size_t(a.Index)] = id;
    parent[std::size_t(b.Index)] = id;
    q.push({a.Value + b.Value, id});
  }
  // Negative entries are leaf markers: -l - 1 is the node number, from which the walk climbs to
  // the root.
  for (int& l : lens) {
    if (l == 0) continue;
    int node = -l - 1, depth = 0;
    while (parent[std::size_t(node)] >= 0) {
      node = parent[std::size_t(node)];
      ++depth;
    }
    l = depth;
  }
  return lens;
}

}  // namespace

// Repeats the tree with flatter counts until no length exceeds the limit. Halving and then setting
// the lowest bit turns 1000 into 501 and 3 into 1, so a used symbol never drops to 0 and loses its
// code. The original counts are untouched, as the work is done on a copy.
std::vector<int> JBIG2CodeLengths(const std::vector<std::uint64_t>& counts, int limit) {
  std::vector<std::uint64_t> c = counts;
  for (;;) {
    std::vector<int> lens = HuffmanLengths(c);
    if (*std::max_element(lens.begin(), lens.end()) <= limit || lens.empty()) return lens;
    // Flatten the counts until the tree is shallow enough; with all counts equal the depth is
    // the logarithm of the number of symbols, well within any limit used here.
    for (std::uint64_t& v : c)
      if (v > 0) v = (v >> 1) | 1;
  }
}

// ---- symbol dictionary ------------------------------------------------------------------------

namespace {
// Width in the upper half and height in the lower, so 8 by 16 and 16 by 8 get different keys.
std::uint64_t SizeKey(const TBWImage& i) {
  return (std::uint64_t(std::uint32_t(i.Width())) << 32) | std::uint32_t(i.Height());
}

// Both images must have the same size, which holds because candidates come from one FBySize
// bucket. Scattered differences are accepted and clustered ones refused: at level 1 every
// differing pixel must stand alone. A pixel has at most 8 neighbours, so a level of 9 or more
// accepts anything of that size.
bool LossyMatch(const TBWImage& a, const TBWImage& b, int level) {
  if (level <= 0) return false;
  const int w = a.Width(), h = a.Height(), ls = a.LineSize();
  TBWImage diff(w, h);
  for (int y = 0; y < h; ++y)
    for (int k = 0; k < ls; ++k) diff.Row(y)[k] = a.Row(y)[k] ^ b.Row(y)[k];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!diff.GetPixel(x, y)) continue;
      int n = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if ((dx || dy) && diff.GetPixel(x + dx, y + dy)) ++n;
      if (n >= level) return false;
    }
  return true;
}
}  // namespace

int TJBig2SymbolDictionary::FindTemplate(const TBWImage& symbol) {
  // Creates an empty bucket for a size not met before. All exact candidates are tried before the
  // lossy ones, so an identical symbol wins over an earlier one that is merely similar.
  std::vector<int>& same = FBySize[SizeKey(symbol)];
  for (int i : same)
    if (FDictionary[std::size_t(i)].Image == symbol) return i;
  for (int i : same)
    if (LossyMatch(FDictionary[std::size_t(i)].Image, symbol, FOptions.LossyLevel)) return i;
  const int index = Count();
  // FTotalWidth holds the width of the symbol added last, not a sum; the sum is FDictionaryWidth.
  // DW is therefore the step from the previous symbol: widths 10, 14, 9 are stored as 10, 4, -5.
  // Items must stay in insertion order for these steps to add up.
  FDictionary.push_back({symbol, symbol.Width() - FTotalWidth});
  FTotalWidth = symbol.Width();
  FDictionaryWidth += symbol.Width();
  FMaxH = std::max(FMaxH, symbol.Height());
  same.push_back(index);
  return index;
}

void TJBig2SymbolDictionary::Clear() {
  FDictionary.clear();
  FBySize.clear();
  FMaxH = FTotalWidth = 0;
  FDictionaryWidth = 0;
}

// Covers every symbol collected so far, including those that earlier pages put into a shared
// dictionary.
std::string TJBig2SymbolDictionary::SegmentData() const {
  std::string out;
  out += '\x00';
  out += '\x11';
  // The number of exported symbols and the number of new ones; they agree because everything is
  // defined here and everything is exported.
  AppWord32(out, static_cast<std::uint32_t>(Count()));
  AppWord32(out, static_cast<std::uint32_t>(Count()));
  // The collective bitmap: all symbols side by side, top-aligned.
  const int width = static_cast<int>(FDictionaryWidth), height = FMaxH;
  const int stride = (width + 7) / 8;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * std::max(height, 0), 0);
  int x0 = 0;
  // x0 is the running left edge of the symbol. Symbols lower than the tallest leave white rows
  // beneath them, since the single height class gives all of them the same height.
  for (const TSymbolDictionaryItem& s : FDictionary) {
    for (int y = 0; y < s.Image.Height(); ++y) {
      std::uint8_t* row = rows.data() + static_cast<std::size_t>(y) * stride;
      for (int x = 0; x < s.Image.Width(); ++x)
        if (s.Image.GetPixel(x, y)) row[(x0 + x) >> 3] |= std::uint8_t(0x80 >> ((x0 + x) & 7));
    }
    x0 += s.Image.Width();
  }
  // Encoded into its own string first, because its byte count has to be written ahead of it.
  std::string mmr;
  CCITTEncodeRows(rows.data(), stride, width, height, CCITT42D, mmr);
  {
    TBitWriter w(out);
    // The height is coded as a step from 0, there being only one height class. The out-of-band
    // code then ends the list of widths.
    PutValue(w, TableB4(), height);
    for (const TSymbolDictionaryItem& s : FDictionary) PutValue(w, TableB3(), s.DW);
    PutOOB(w, TableB3());
    PutValue(w, TableB1(), static_cast<long long>(mmr.size()));
    w.Flush();
  }
  out += mmr;
  {
    TBitWriter w(out);
    // Export flags as alternating run lengths: no symbols left out, then all of them exported.
    PutValue(w, TableB1(), 0);
    PutValue(w, TableB1(), Count());
  }
  return out;
}

// ---- the page ---------------------------------------------------------------------------------

TJBIG2Compression::TJBIG2Compression(TJBig2SymbolDictionary* globalSymbolDictionary, const TJBIG2Options& options)
    : FUseGlobalSD(globalSymbolDictionary != nullptr),
      FSymbolDictionary(globalSymbolDictionary ? globalSymbolDictionary : new TJBig2SymbolDictionary(options)),
      FOptions(options) {}

// A dictionary passed in belongs to the caller and has to outlive this object; only the private
// one is freed.
TJBIG2Compression::~TJBIG2Compression() {
  if (!FUseGlobalSD) delete FSymbolDictionary;
}

void TJBIG2Compression::Execute(TStream* outStream, const TBitmap& bitmap) {
  if (!outStream) throw Exception("Not set output JBIG2 stream.");
  // Extraction erases the image it works on, so it runs on this packed copy and the caller's
  // bitmap keeps its pixels.
  TBWImage image(bitmap);
  std::string out;
  Execute(out, image);
  outStream->WriteBuffer(out.data(), static_cast<std::int64_t>(out.size()));
}

namespace {

// Takes the 8-connected black region at (x, y) out of the page; spans are (y, x0, x1).
struct TSpan {
  int y, x0, x1;
};
// Flood fill by horizontal runs. A seed is widened to its full run, the run is erased and
// recorded, and seeds for touching runs in the neighbouring rows are stacked. Erasing doubles as
// the visited mark, so no separate map is needed and the region exists afterwards only in spans.
void TakeRegion(TBWImage& page, int x, int y, std::vector<TSpan>& spans, TImgBorder& box) {
  spans.clear();
  box = {{x, y}, {x, y}};
  std::vector<TImgPoint> stack{{x, y}};
  const int w = page.Width(), h = page.Height();
  while (!stack.empty()) {
    const TImgPoint p = stack.back();
    stack.pop_back();
    // Several runs can stack seeds for the same neighbour; by the time the later ones are popped,
    // that run may already be gone.
    if (!page.GetPixel(p.x, p.y)) continue;
    int l = p.x, r = p.x;
    while (l > 0 && page.GetPixel(l - 1, p.y)) --l;
    while (r + 1 < w && page.GetPixel(r + 1, p.y)) ++r;
    page.DrawHorLine(l, r, p.y, false);
    spans.push_back({p.y, l, r});
    box.LeftTop.x = std::min(box.LeftTop.x, l);
    box.RightBottom.x = std::max(box.RightBottom.x, r);
    box.LeftTop.y = std::min(box.LeftTop.y, p.y);
    box.RightBottom.y = std::max(box.RightBottom.y, p.y);
    // Rows above and below: over the span and one pixel beyond it on each side.
    for (int ny : {p.y - 1, p.y + 1}) {
      if (ny < 0 || ny >= h) continue;
      // Stacks one seed for each black run in reach, at its first pixel within the range. The
      // extra pixel on either side catches diagonal contact.
      for (int nx = std::max(l - 1, 0); nx <= std::min(r + 1, w - 1); ++nx)
        if (page.GetPixel(nx, ny) && (nx == std::max(l - 1, 0) || !page.GetPixel(nx - 1, ny)))
          stack.push_back({nx, ny});
    }
  }
}

void SegmentHeader(std::string& out, std::uint32_t number, const std::string& typeAndRefs, std::uint32_t length) {
  AppWord32(out, number);
  out += typeAndRefs;
  AppWord32(out, length);
}

}  // namespace

void TJBIG2Compression::AddInstance(const TBWImage& symbol, int x, int y) {
  const int index = FSymbolDictionary->FindTemplate(symbol);
  FSymbols.push_back({x, y, index});
  // With a shared dictionary the index can lie far beyond the symbols this page has used, so the
  // counters grow to fit it and the gap stays 0.
  if (FUseTime.size() <= std::size_t(index)) FUseTime.resize(std::size_t(index) + 1, 0);
  ++FUseTime[std::size_t(index)];
}

void TJBIG2Compression::Execute(std::string& out, TBWImage& page) {
  FSymbols.clear();
  FUseTime.clear();
  std::vector<TSpan> spans;
  TImgBorder box;
  int x = 0, y = 0;
  // Ends because every round erases at least the pixel just found. Resuming at row y is enough:
  // the rows above are already empty, and nothing adds black to the page.
  while (page.GetBlackPoint(x, y)) {
    TakeRegion(page, x, y, spans, box);
    const int bw = box.RightBottom.x - box.LeftTop.x + 1, bh = box.RightBottom.y - box.LeftTop.y + 1;
    // Both sides must be below the limit, so with a size of 3 a speck of 2 by 2 goes while a line
    // of 1 by 3 stays.
    if (FOptions.SkipBlackDots && bw < FOptions.BlackDotSize && bh < FOptions.BlackDotSize) {
      page.ClearRectangle(box);
      continue;
    }
    // The region has already been erased from the page, so it is redrawn from its spans, shifted
    // to the corner of its box.
    TBWImage symbol(bw, bh);
    for (const TSpan& s : spans)
      symbol.DrawHorLine(s.x0 - box.LeftTop.x, s.x1 - box.LeftTop.x, s.y - box.LeftTop.y, true);
    // In this mode the symbol also takes whatever else is black inside the box. Clearing the box
    // afterwards keeps those pixels from being extracted a second time.
    if (FOptions.SymbolExtract == icRectangle) {
      page.CopyRectangleTo(box, symbol, 0, 0);
      page.ClearRectangle(box);
    }
    if (bw <= MaxSymbolSide && bh <= MaxSymbolSide) {
      AddInstance(symbol, box.LeftTop.x, box.LeftTop.y);
      continue;
    }
    // A large region goes in as tiles: width differences in the dictionary stay within the
    // table lines that every reader decodes, and the one height class stays low.
    for (int ty = 0; ty < bh; ty += MaxSymbolSide)
      for (int tx = 0; tx < bw; tx += MaxSymbolSide) {
        // The corners are inclusive: a region 100 wide gives tiles from 0 to 63 and from 64 to 99,
        // the last one 36 wide. Entirely white tiles are not placed.
        const TImgBorder t{{tx, ty}, {std::min(tx + MaxSymbolSide, bw) - 1, std::min(ty + MaxSymbolSide, bh) - 1}};
        TBWImage tile(t.RightBottom.x - tx + 1, t.RightBottom.y - ty + 1);
        symbol.CopyRectangleTo(t, tile, 0, 0);
        if (std::any_of(tile.Memory(), tile.Memory() + std::size_t(tile.LineSize()) * tile.Height(),
                        [](std::uint32_t v) { return v != 0; }))
          AddInstance(tile, box.LeftTop.x + tx, box.LeftTop.y + ty);
      }
  }
  // Strips are formed top down.
  std::stable_sort(FSymbols.begin(), FSymbols.end(), [](const TSymbol& a, const TSymbol& b) { return a.y < b.y; });

  // Used as the segment number of the page information on an empty page, where no dictionary
  // segment precedes it in this output.
  const std::uint8_t pageNumber = FUseGlobalSD ? 1 : 0;
  // Page information: size, no resolution, combination operator overridden, no striping.
  std::string info;
  // Four words, one byte and two more bytes make up the 19 announced in the segment headers.
  AppWord32(info, std::uint32_t(page.Width()));
  AppWord32(info, std::uint32_t(page.Height()));
  AppWord32(info, 0);
  AppWord32(info, 0);
  info += '\x40';
  info += std::string(2, '\0');
  if (FSymbols.empty()) {
    SegmentHeader(out, pageNumber, std::string("\x30\x00\x01", 3), 19);
    out += info;
    return;
  }
  const std::string dict = FSymbolDictionary->SegmentData();
  // Segment 0, which the text region refers to. A shared dictionary is written here as well, with
  // 0 in place of page 1 because it is not tied to a single page.
  SegmentHeader(out, 0, std::string("\x00\x01", 2) + char(FUseGlobalSD ? 0 : 1), std::uint32_t(dict.size()));
  out += dict;
  SegmentHeader(out, 1, std::string("\x30\x00\x01", 3), 19);
  out += info;

  std::string text;
  // The region spans the whole page with its corner at 0, 0, so symbol positions can be used as
  // page coordinates.
  AppWord32(text, std::uint32_t(page.Width()));
  AppWord32(text, std::uint32_t(page.Height()));
  AppWord32(text, 0);
  AppWord32(text, 0);
  text += '\0';
  // Readers take the strip height, reference corner, symbol spacing and choice of tables from
  // these flag bytes, so they and the strip loop below must change together.
  text += '\x0C';
  text += '\x19';
  text += '\x00';
  text += '\x10';
  AppWord32(text, std::uint32_t(FSymbols.size()));
  {
    TBitWriter w(text);
    // Symbol ID code lengths from the use counts, at most 31 bits as the standard allows.
    const int count = FSymbolDictionary->Count();
    // Symbols this page does not use keep a count of 0 and get no code, which matters when a
    // shared dictionary holds many from other pages.
    std::vector<std::uint64_t> use(std::size_t(count), 0);
    for (std::size_t i = 0; i < FUseTime.size() && i < use.size(); ++i) use[i] = FUseTime[i];
    const std::vector<int> lens = JBIG2CodeLengths(use, 31);
    const std::vector<std::uint32_t> codes = CanonicalCodes(lens);
    // Run-length code of the lengths: (RUNCODE, extra bits, extra value).
    struct TRun {
      int Code, Bits, Extra;
    };
    std::vector<TRun> runs;
    for (std::size_t i = 0; i < lens.size();) {
      const int l = lens[i];
      std::size_t j = i + 1;
      while (j < lens.size() && lens[j] == l) ++j;
      std::size_t n = j - i;
      // A run of 140 zeros becomes code 34 for 138 of them and two single zeros; runs of 3 to 10
      // take code 33.
      if (l == 0) {
        while (n > 0) {
          if (n >= 11) {
            const std::size_t k = std::min<std::size_t>(n, 138);
            runs.push_back({34, 7, int(k - 11)});
            n -= k;
          } else if (n >= 3) {
            runs.push_back({33, 3, int(n - 3)});
            n = 0;
          } else {
            runs.push_back({0, 0, 0});
            --n;
          }
        }
      } else {
        // Code 32 repeats the previous length, so the length must be written once first. Nine
        // lengths of 5 become 5, a repeat of 6, then 5 and 5.
        runs.push_back({l, 0, 0});
        --n;
        while (n >= 3) {
          const std::size_t k = std::min<std::size_t>(n, 6);
          runs.push_back({32, 2, int(k - 3)});
          n -= k;
        }
        while (n > 0) {
          runs.push_back({l, 0, 0});
          --n;
        }
      }
      i = j;
    }
    std::vector<std::uint64_t> runUse(35, 0);
    for (const TRun& r : runs) ++runUse[std::size_t(r.Code)];
    // The limit is 15 because each of these 35 lengths is stored in four bits just below.
    const std::vector<int> runLens = JBIG2CodeLengths(runUse, 15);
    const std::vector<std::uint32_t> runCodes = CanonicalCodes(runLens);
    for (int l : runLens) w.Put(std::uint32_t(l), 4);
    for (const TRun& r : runs) {
      w.Put(runCodes[std::size_t(r.Code)], runLens[std::size_t(r.Code)]);
      if (r.Bits) w.Put(std::uint32_t(r.Extra), r.Bits);
    }
    w.Flush();

    // The instances, strip by strip (strips four rows high, reference corner top left).
    w.Put(0, 1);  // initial strip value 1: the strips start at -4
    int stripT = -4, firstS = 0;
    for (std::size_t i = 0; i < FSymbols.size();) {
      // For y = 10 in the first strip, dt is 14 / 4 = 3, which moves stripT to 8 and leaves an
      // offset of 2. Later strips start with a symbol past stripT + 3, so dt is at least 1, the
      // lowest value TableB12 can code.
      const int dt = (FSymbols[i].y - stripT) / 4;
      PutValue(w, TableB12(), dt);
      stripT += 4 * dt;
      int curS = 0;
      bool first = true;
      while (i < FSymbols.size() && FSymbols[i].y <= stripT + 3) {
        const TSymbol& s = FSymbols[i];
        if (first) {
          // The first symbol of a strip is placed relative to the first symbol of the strip before
          // it, or to 0 at the start.
          PutValue(w, TableB6(), s.x - firstS);
          firstS = s.x;
          first = false;
        } else {
          // Coded as the gap after the previous symbol's last column, less the fixed spacing of 3.
          // After a symbol at 10 that is 8 wide, curS is 17 and a neighbour at 20 costs the value
          // 0. Overlapping boxes or a step back to the left give negative values.
          PutValue(w, TableB8(), static_cast<long long>(s.x) - (curS + 3));
        }
        // Two bits are enough, since every symbol in the strip lies 0 to 3 rows below stripT.
        w.Put(std::uint32_t(s.y - stripT), 2);
        w.Put(codes[std::size_t(s.Picture)], lens[std::size_t(s.Picture)]);
        curS = s.x + FSymbolDictionary->GetItem(s.Picture).Image.Width() - 1;
        ++i;
      }
      // The out-of-band code tells the reader that the strip is finished; the strips themselves
      // carry no symbol count.
      PutOOB(w, TableB8());
    }
    w.Flush();
  }
  // Written after the text is complete, because the header carries its length.
  SegmentHeader(out, 2, std::string("\x06\x20\x00\x01", 4), std::uint32_t(text.size()));
  out += text;
}
