// Runs kept for drawing while a view is painted, and the glyph images drawing finds again: what is
// drawn and measured from them equals what is drawn and measured without them.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/FontCaches.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/ScriptString.h"
#include "support/GdiFixture.h"

namespace {

// One run: analysed (with the caller's advances when given), measured and drawn at (x, y).
struct TRun {
  std::u16string Face;
  int Height;
  std::u16string Text;
  std::vector<int> Dx;  // empty: the run's own advances
  COLORREF Color;
};

struct TRunResult {
  HRESULT Hr = E_FAIL;
  int Width = 0;
  std::vector<int> Widths;
  bool operator==(const TRunResult&) const = default;
};

TRunResult AnalyseAndDraw(TSurface& s, const TRun& r, int x, int y) {
  TFontScope f(s.DC, MakeLogFont(r.Face.c_str(), -r.Height));
  SetTextColor(s.DC, r.Color);
  SetBkMode(s.DC, TRANSPARENT);
  const int n = static_cast<int>(r.Text.size());
  SCRIPT_STRING_ANALYSIS ssa = nullptr;
  TRunResult out;
  out.Hr = ScriptStringAnalyse(s.DC, r.Text.c_str(), n, n * 3 / 2 + 16, -1, SSA_GLYPHS | SSA_FALLBACK | SSA_LINK, -1,
                               nullptr, nullptr, r.Dx.empty() ? nullptr : r.Dx.data(), nullptr, nullptr, &ssa);
  if (out.Hr != S_OK) return out;
  out.Width = ScriptString_pSize(ssa)->cx;
  out.Widths.resize(static_cast<std::size_t>(*ScriptString_pcOutChars(ssa)));
  ScriptStringGetLogicalWidths(ssa, out.Widths.data());
  ScriptStringOut(ssa, x, y, 0, nullptr, 0, 0, FALSE);
  ScriptStringFree(&ssa);
  return out;
}

std::vector<std::uint32_t> Pixels(const TSurface& s) {
  std::vector<std::uint32_t> p(static_cast<std::size_t>(s.W) * static_cast<std::size_t>(s.H));
  std::memcpy(p.data(), s.Bits, p.size() * 4);
  return p;
}

// Runs that differ from one another in one thing only: the text (same length), the size, the
// face, the advances, the colour; and a run of right-to-left text.
std::vector<TRun> Variants() {
  return {
      {u"Arial", 16, u"Kept runs of text", {}, 0x000000},
      {u"Arial", 16, u"Kept rUns of text", {}, 0x000000},
      {u"Arial", 17, u"Kept runs of text", {}, 0x000000},
      {u"DejaVu Serif", 16, u"Kept runs of text", {}, 0x000000},
      {u"Arial", 16, u"Kept runs of text", std::vector<int>(17, 9), 0x000000},
      {u"Arial", 16, u"Kept runs of text", std::vector<int>(17, 10), 0x000000},
      {u"Arial", 16, u"Kept runs of text", {}, 0x2050C0},
      {u"Arial", 16, u"ab \u05D0\u05D1\u05D2 cd", {}, 0x000000},
  };
}

// Every variant drawn on its own row, results in order.
std::vector<TRunResult> DrawAll(TSurface& s, const std::vector<TRun>& runs) {
  std::vector<TRunResult> out;
  int y = 20;
  for (const TRun& r : runs) {
    out.push_back(AnalyseAndDraw(s, r, 4, y));
    y += 24;
  }
  return out;
}

}  // namespace

// Painting the same runs again, and runs that differ in text, size, face, advances or colour,
// inside a painting scope draws and measures exactly as outside one: no run kept for one of them
// answers for another.
TEST(DrawnRuns, PaintingAgainDrawsAndMeasuresAsWithoutThem) {
  const std::vector<TRun> runs = Variants();
  TSurface plain(260, 220);
  const std::vector<TRunResult> expected = DrawAll(plain, runs);
  for (const TRunResult& r : expected) ASSERT_EQ(r.Hr, S_OK);
  const std::vector<std::uint32_t> expectedPixels = Pixels(plain);

  TSurface kept(260, 220);
  for (int pass = 0; pass < 3; ++pass) {
    kept.Clear();
    TDrawnRunsScope scope;
    EXPECT_EQ(DrawAll(kept, runs), expected) << "pass " << pass;
    EXPECT_TRUE(Pixels(kept) == expectedPixels) << "pass " << pass;
    EXPECT_GT(DrawnRunsBytes(), 0u);
  }
  // The same runs in another order (each found among runs kept for its neighbours).
  std::vector<TRun> reversed(runs.rbegin(), runs.rend());
  TSurface plainReversed(260, 220), keptReversed(260, 220);
  const std::vector<TRunResult> expectedReversed = DrawAll(plainReversed, reversed);
  {
    TDrawnRunsScope scope;
    EXPECT_EQ(DrawAll(keptReversed, reversed), expectedReversed);
  }
  EXPECT_TRUE(Pixels(keptReversed) == Pixels(plainReversed));
}

// At a bound of about one run, every run kept lets go of the one before, whose storage the next
// run kept takes over (as scrolling through a document does): the runs still draw and measure as
// without a scope, their advances, glyphs and placing never the dropped run's.
TEST(DrawnRuns, RunsKeptInTheStorageOfDroppedOnesDrawAsWithoutThem) {
  const std::size_t saved = DrawnRunsLimit();
  const std::vector<TRun> runs = Variants();
  TSurface plain(260, 220);
  const std::vector<TRunResult> expected = DrawAll(plain, runs);
  const std::vector<std::uint32_t> expectedPixels = Pixels(plain);
  const std::vector<TRun> reversed(runs.rbegin(), runs.rend());
  TSurface plainReversed(260, 220);
  const std::vector<TRunResult> expectedReversed = DrawAll(plainReversed, reversed);
  ForgetDrawnRuns();
  TSurface kept(260, 220), keptReversed(260, 220);
  {
    TDrawnRunsScope scope;
    AnalyseAndDraw(kept, runs[0], 4, 20);
    SetDrawnRunsLimit(DrawnRunsBytes() + 16);
    for (int pass = 0; pass < 3; ++pass) {
      kept.Clear();
      EXPECT_EQ(DrawAll(kept, runs), expected) << "pass " << pass;
      EXPECT_TRUE(Pixels(kept) == expectedPixels) << "pass " << pass;
      keptReversed.Clear();
      EXPECT_EQ(DrawAll(keptReversed, reversed), expectedReversed) << "pass " << pass;
      EXPECT_TRUE(Pixels(keptReversed) == Pixels(plainReversed)) << "pass " << pass;
    }
  }
  SetDrawnRunsLimit(saved);
  ForgetDrawnRuns();
}

// Kept runs stay within their bound, nothing is kept outside a scope, and forgetting them (a
// document replaced) empties each thread's runs at its next scope.
TEST(DrawnRuns, StayWithinTheirBoundAndAreForgotten) {
  const std::size_t saved = DrawnRunsLimit();
  ForgetDrawnRuns();
  TSurface s(64, 64);
  const auto analyseMany = [&](int count) {
    for (int i = 0; i < count; ++i) {
      const TRun r{u"Arial",
                   12,
                   u"line number " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                       std::u16string(static_cast<std::size_t>(i % 40), u'x'),
                   {},
                   0};
      ASSERT_EQ(AnalyseAndDraw(s, r, 0, 20).Hr, S_OK);
    }
  };
  {
    TDrawnRunsScope scope;
    EXPECT_EQ(DrawnRunsBytes(), 0u);
    analyseMany(50);
    const std::size_t roomy = DrawnRunsBytes();
    EXPECT_GT(roomy, 0u);
    SetDrawnRunsLimit(roomy / 4);
    analyseMany(200);
    EXPECT_LE(DrawnRunsBytes(), roomy / 4);
    EXPECT_GT(DrawnRunsBytes(), 0u);
  }
  const std::size_t afterScope = DrawnRunsBytes();
  analyseMany(20);  // outside a scope: neither kept nor looked up
  EXPECT_EQ(DrawnRunsBytes(), afterScope);
  ForgetDrawnRuns();
  {
    TDrawnRunsScope scope;
    EXPECT_EQ(DrawnRunsBytes(), 0u);
  }
  SetDrawnRunsLimit(saved);
}

// Each thread keeps its own runs: a thread painting does not see or change another's.
TEST(DrawnRuns, EachThreadKeepsItsOwn) {
  ForgetDrawnRuns();
  TSurface s(200, 40);
  const TRun run{u"Arial", 16, u"shared text", {}, 0};
  TDrawnRunsScope scope;
  const TRunResult mine = AnalyseAndDraw(s, run, 0, 20);
  const std::size_t bytes = DrawnRunsBytes();
  ASSERT_GT(bytes, 0u);
  TRunResult theirs;
  std::size_t theirBytesBefore = 1, theirBytesAfter = 0;
  std::thread([&] {
    TSurface t(200, 40);
    TDrawnRunsScope inner;
    theirBytesBefore = DrawnRunsBytes();
    theirs = AnalyseAndDraw(t, run, 0, 20);
    theirBytesAfter = DrawnRunsBytes();
  }).join();
  EXPECT_EQ(theirBytesBefore, 0u);
  EXPECT_GT(theirBytesAfter, 0u);
  EXPECT_EQ(theirs, mine);
  EXPECT_EQ(DrawnRunsBytes(), bytes);
}

// Glyph images found again (thousands of them, in several sizes and colours, so that their table
// grows several times) draw the pixels they drew when made, and the same as with no image kept.
TEST(GlyphImages, FoundAgainDrawAsWhenMade) {
  const TFontCacheLimits saved = GetFontCacheLimits();
  std::u16string text;
  for (char16_t c = u'!'; c <= u'~'; ++c) text += c;
  for (char16_t c = 0xC0; c <= 0xFF; ++c) text += c;
  const auto drawAll = [&](TSurface& s) {
    s.Clear();
    // Scaled by three quarters: pen positions fall between device pixels, at every quarter.
    SetMapMode(s.DC, MM_ANISOTROPIC);
    SetWindowExtEx(s.DC, 4, 4, nullptr);
    SetViewportExtEx(s.DC, 3, 3, nullptr);
    int y = 14;
    for (int size : {9, 11, 13, 16}) {
      TFontScope f(s.DC, MakeLogFont(size % 2 ? u"Arial" : u"DejaVu Serif", -size));
      SetBkMode(s.DC, TRANSPARENT);
      for (COLORREF color : {0x000000u, 0x0000C0u, 0x208020u}) {
        SetTextColor(s.DC, color);
        for (int piece = 0; piece < static_cast<int>(text.size()); piece += 64) {
          const int n = std::min(64, static_cast<int>(text.size()) - piece);
          TextOutW(s.DC, 2 + piece % 3, y, text.c_str() + piece, n);
          y += size + 3;
        }
      }
    }
  };
  TSurface none(700, 700), made(700, 700), found(700, 700);
  SetFontCacheLimits({.ShapedTextBytes = saved.ShapedTextBytes, .GlyphImageBytes = 0, .FontBytes = saved.FontBytes});
  drawAll(none);
  SetFontCacheLimits(saved);
  drawAll(made);
  drawAll(found);
  EXPECT_TRUE(Pixels(made) == Pixels(none));
  EXPECT_TRUE(Pixels(found) == Pixels(made));
  EXPECT_GT(GetFontCacheUsage().GlyphImageBytes, 0u);
}

// A run drawn takes nothing from the runs drawn before it on the same thread (the options, the
// opaque rectangle, the glyphs and advances of a longer run): a short run drawn and recorded into
// a metafile after a long one, inside a painting scope or not, gives the pixels and the records
// it gives on a thread that has drawn nothing before.
TEST(DrawnRuns, ARunDrawnAfterAnotherTakesNothingFromIt) {
  struct TOut {
    std::u16string Text;
    int X, Y;
    UINT Options;
    RECT Rect;
    bool HasRect;
  };
  const TOut longRun{u"A long run in an opaque box, clipped", 4, 20, ETO_OPAQUE | ETO_CLIPPED, {2, 6, 250, 26}, true};
  const TOut shortRun{u"Short", 30, 60, 0, {}, false};
  const auto draw = [](HDC dc, const TOut& o) {
    TFontScope f(dc, MakeLogFont(u"Arial", -16));
    SetTextColor(dc, 0x203040);
    SetBkColor(dc, 0xC0E0F0);
    SetBkMode(dc, TRANSPARENT);
    const int n = static_cast<int>(o.Text.size());
    SCRIPT_STRING_ANALYSIS ssa = nullptr;
    ASSERT_EQ(ScriptStringAnalyse(dc, o.Text.c_str(), n, n * 3 / 2 + 16, -1, SSA_GLYPHS | SSA_FALLBACK, -1, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, &ssa),
              S_OK);
    ScriptStringOut(ssa, o.X, o.Y, o.Options, o.HasRect ? &o.Rect : nullptr, 0, 0, FALSE);
    ScriptStringFree(&ssa);
  };
  // A run drawn on a surface, and recorded into a metafile: the pixels and the metafile's bytes.
  struct TDrawn {
    std::vector<std::uint32_t> Pixels;
    std::vector<BYTE> Records;
    bool operator==(const TDrawn&) const = default;
  };
  const auto drawn = [&](const TOut& o) {
    TDrawn out;
    TSurface s(260, 90);
    draw(s.DC, o);
    out.Pixels = Pixels(s);
    const RECT frame{0, 0, MulDiv(260, 2540, 96), MulDiv(90, 2540, 96)};
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    draw(rec, o);
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    out.Records.resize(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, static_cast<UINT>(out.Records.size()), out.Records.data());
    DeleteEnhMetaFile(emf);
    return out;
  };
  TDrawn fresh;
  std::thread([&] { fresh = drawn(shortRun); }).join();
  ASSERT_FALSE(fresh.Records.empty());
  for (const bool scoped : {false, true}) {
    SCOPED_TRACE(scoped ? "in a painting scope" : "outside one");
    std::optional<TDrawnRunsScope> scope;
    if (scoped) scope.emplace();
    drawn(longRun);
    EXPECT_TRUE(drawn(shortRun) == fresh);
  }
}
