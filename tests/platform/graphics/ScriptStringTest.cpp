/*
 * Tests the ScriptString calls and the lower-level Script calls for itemising, shaping, placing
 * and layout. The reference is either GetTextExtentPoint32W under the same device context and
 * font, or positions worked out by hand. Each measuring test sets up a surface and a font before
 * it analyses text, and asserts the result code before it reads anything from an analysis. The
 * last two tests compare a piece measured inside a longer string with the same characters held in
 * a separate string, so there the order of the calls is part of what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "support/GdiFixture.h"

namespace {

// Owns one analysis for the length of a scope: the constructor creates it and the destructor frees
// it, so an early return from a failed ASSERT releases it too. Keep each instance where it was
// built, since a copy would hold the same handle and free it a second time.
struct TAnalysis {
  SCRIPT_STRING_ANALYSIS ssa = nullptr;
  HRESULT hr = E_FAIL;
  TAnalysis(HDC dc, const std::u16string& s, DWORD flags = SSA_GLYPHS | SSA_FALLBACK | SSA_LINK, int reqWidth = -1,
            const int* dx = nullptr) {
    const int n = static_cast<int>(s.size());
    // The glyph room grows with the text and has a fixed reserve, so 6 characters ask for 6 * 3 /
    // 2 + 16 = 25 glyphs. The -1 after it marks the text as Unicode instead of naming a character
    // set.
    hr = ScriptStringAnalyse(dc, s.c_str(), n, n * 3 / 2 + 16, -1, flags, reqWidth, nullptr, nullptr, dx, nullptr,
                             nullptr, &ssa);
  }
  ~TAnalysis() {
    if (ssa) ScriptStringFree(&ssa);
  }
  // Dereferences the returned pointer directly, so call it, and Widths() which relies on it, only
  // after hr has been found to be S_OK.
  int Out() const { return *ScriptString_pcOutChars(ssa); }
  // Sized by the characters that remain after clipping, not by the length of the input, so a
  // clipped analysis gives a shorter vector.
  std::vector<int> Widths() const {
    std::vector<int> w(static_cast<std::size_t>(Out()));
    ScriptStringGetLogicalWidths(ssa, w.data());
    return w;
  }
};

}  // namespace

TEST(ScriptString, SizeAndLogicalWidthsAgreeWithPlainMeasuring) {
  TSurface s(4, 4);
  // Declared after the surface and before the analyses, so destruction runs in reverse: analyses
  // first, then the font scope, then the surface.
  TFontScope f(s.DC, MakeLogFont(u"Arial", -16));
  const std::u16string samples[] = {u"Hello, world", u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",
                                    u"\u0645\u0631\u062D\u0628\u0627", u"\u0928\u092E\u0938\u094D\u0924\u0947",
                                    u"\u4F60\u597D\u4E16\u754C", u"e\u0301a\U0001D400b"};
  for (const auto& text : samples) {
    TAnalysis a(s.DC, text);
    ASSERT_EQ(a.hr, S_OK);
    SIZE gdi;
    GetTextExtentPoint32W(s.DC, text.c_str(), static_cast<int>(text.size()), &gdi);
    EXPECT_EQ(*ScriptString_pSize(a.ssa), gdi);
    // Without SSA_CLIP nothing may be dropped. The count is in UTF-16 units, so the last sample
    // counts 6: its accent and both surrogate halves each take one.
    EXPECT_EQ(a.Out(), static_cast<int>(text.size()));
    const auto w = a.Widths();
    // The widths per character must add up to the extent exactly, with no pixel lost or gained
    // when glyph advances are shared out among characters.
    EXPECT_EQ(std::accumulate(w.begin(), w.end(), 0), gdi.cx);
  }
}

TEST(ScriptString, MarksAndSurrogatesTakeNoShare) {
  TSurface s(4, 4);
  TFontScope f(s.DC, MakeLogFont(u"Arial", -32));
  TAnalysis a(s.DC, u"e\u0301a\U0001D400b");
  ASSERT_EQ(a.hr, S_OK);
  const auto w = a.Widths();
  EXPECT_GT(w[0], 0);
  EXPECT_EQ(w[1], 0);  // combining acute
  EXPECT_GT(w[3], 0);  // high surrogate carries the width
  EXPECT_EQ(w[4], 0);  // low surrogate
}

TEST(ScriptString, ClippingKeepsWhatFits) {
  TSurface s(4, 4);
  TFontScope f(s.DC, MakeLogFont(u"Arial", -16));
  const std::u16string text = u"abcdefgh";
  SIZE three;
  GetTextExtentPoint32W(s.DC, text.c_str(), 3, &three);
  struct Case { int req; int out; };
  // The limit is inclusive: a width equal to that of "abc" keeps 3 characters, and one pixel less
  // drops the third. Zero keeps nothing yet still succeeds, and a width far beyond the text keeps
  // all 8.
  const Case cases[] = {{three.cx, 3}, {three.cx - 1, 2}, {0, 0}, {100000, 8}};
  for (const Case& c : cases) {
    TAnalysis a(s.DC, text, SSA_GLYPHS | SSA_FALLBACK | SSA_CLIP, c.req);
    ASSERT_EQ(a.hr, S_OK) << c.req;
    EXPECT_EQ(a.Out(), c.out) << c.req;
    EXPECT_LE(ScriptString_pSize(a.ssa)->cx, c.req) << c.req;
  }
}

TEST(ScriptString, CallerAdvancesAndCarets) {
  TSurface s(4, 4);
  TFontScope f(s.DC, MakeLogFont(u"Arial", -16));
  // These advances replace the font's own, which makes every later position plain arithmetic: the
  // characters start at 0, 10, 22 and 36, and the text ends at 45.
  const int dx[] = {10, 12, 14, 9};
  TAnalysis a(s.DC, u"abcd", SSA_GLYPHS, -1, dx);
  ASSERT_EQ(a.hr, S_OK);
  EXPECT_EQ(a.Widths(), (std::vector<int>{10, 12, 14, 9}));
  EXPECT_EQ(ScriptString_pSize(a.ssa)->cx, 45);
  struct Case { int cp; BOOL trailing; int x; };
  // A trailing edge is the start plus the character's own advance, so character 0 gives 0 + 10 =
  // 10 and character 3 gives 36 + 9 = 45.
  const Case cases[] = {{0, FALSE, 0}, {0, TRUE, 10}, {2, FALSE, 22}, {3, TRUE, 45}};
  for (const Case& c : cases) {
    int x = -1;
    ASSERT_EQ(ScriptStringCPtoX(a.ssa, c.cp, c.trailing, &x), S_OK);
    EXPECT_EQ(x, c.x) << c.cp;
  }
  int cp = -1, tr = -1;
  // 24 lies in character 2, which covers 22 to 36. It is 2 pixels in, less than half of the
  // advance of 14, so the leading edge is reported.
  ScriptStringXtoCP(a.ssa, 24, &cp, &tr);
  EXPECT_EQ(cp, 2);
  EXPECT_EQ(tr, 0);
  int x;
  // Valid positions are 0 to 3. The end of the text is reached as the trailing edge of character
  // 3, not as the leading edge of character 4.
  EXPECT_TRUE(FAILED(ScriptStringCPtoX(a.ssa, 4, FALSE, &x)));
  std::vector<UINT> order(4);
  ScriptStringGetOrder(a.ssa, order.data());
  EXPECT_EQ(order, (std::vector<UINT>{0, 1, 2, 3}));
}

TEST(ScriptString, RightToLeftReadingReversesTheOrder) {
  TSurface s(4, 4);
  TFontScope f(s.DC, MakeLogFont(u"Arial", -16));
  const std::u16string text = u"ab \u05D0\u05D1";
  for (bool rtl : {false, true}) {
    TAnalysis a(s.DC, text, SSA_GLYPHS | SSA_FALLBACK | (rtl ? SSA_RTL : 0));
    ASSERT_EQ(a.hr, S_OK);
    std::vector<UINT> order(text.size());
    // order[i] is the visual place of character i, counted from the left. Reading left to right
    // gives {0, 1, 2, 4, 3}, and right to left gives {3, 4, 2, 1, 0}.
    ScriptStringGetOrder(a.ssa, order.data());
    // Left to right: "ab", space, then the Hebrew pair reversed; right to left: the Hebrew pair
    // comes first on the left.
    if (rtl) {
      EXPECT_LT(order[4], order[0]);
    } else {
      EXPECT_LT(order[0], order[4]);
      EXPECT_LT(order[4], order[3]);
    }
  }
}

TEST(ScriptString, FailuresAreReported) {
  TSurface s(4, 4);
  TFontScope f(s.DC, MakeLogFont(u"Arial", -16));
  SCRIPT_STRING_ANALYSIS ssa = reinterpret_cast<SCRIPT_STRING_ANALYSIS>(1);
  struct Case { const char* name; HDC dc; const char16_t* text; int length; int glyphs; };
  // Each row spoils one argument and keeps the others usable, so a failure can be traced to that
  // argument.
  const Case cases[] = {{"no context", nullptr, u"ab", 2, 20},
                        {"empty text", s.DC, u"ab", 0, 20},
                        {"no text", s.DC, nullptr, 2, 20},
                        {"glyph buffer too small", s.DC, u"abcdef", 6, 2}};
  for (const Case& c : cases) {
    // Set to a non-null marker before each call, since the check for null below would otherwise
    // pass even if the failing call never wrote to the handle.
    ssa = reinterpret_cast<SCRIPT_STRING_ANALYSIS>(1);
    EXPECT_TRUE(FAILED(ScriptStringAnalyse(c.dc, c.text, c.length, c.glyphs, -1, SSA_GLYPHS, -1, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, &ssa)))
        << c.name;
    EXPECT_EQ(ssa, nullptr) << c.name;
  }
  // The handle is null by now, cleared by the last failing call, and freeing a null handle must
  // itself be reported as a failure.
  EXPECT_TRUE(FAILED(ScriptStringFree(&ssa)));
  EXPECT_EQ(ScriptString_pSize(nullptr), nullptr);
}

TEST(ScriptString, ItemsShapingAndPlacement) {
  TSurface s(4, 4);
  TFontScope f(s.DC, MakeLogFont(u"Arial", -16));
  const std::u16string text = u"abc \u05D0\u05D1 def";
  // One entry more than the 7 passed as the limit, because a closing item is written after the
  // real ones. Here items[3] is that entry, and its position of 10 marks the end of the last run.
  SCRIPT_ITEM items[8];
  int count = 0;
  ASSERT_EQ(ScriptItemize(text.c_str(), static_cast<int>(text.size()), 7, nullptr, nullptr, items, &count), S_OK);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(items[1].iCharPos, 4);
  EXPECT_TRUE(items[1].a.fRTL);
  EXPECT_EQ(items[3].iCharPos, static_cast<int>(text.size()));
  // The text needs 3 items, so a limit of 2 is refused. The same array is passed again and
  // items[0].a is read further down, so the first item has to remain usable after this call.
  EXPECT_EQ(ScriptItemize(text.c_str(), static_cast<int>(text.size()), 2, nullptr, nullptr, items, &count), E_OUTOFMEMORY);

  // Must start as null. The shaping, placing and font property calls share it for this one font,
  // and ScriptFreeCache sets it back to null.
  SCRIPT_CACHE cache = nullptr;
  WORD glyphs[16], clust[3];
  SCRIPT_VISATTR va[16];
  int ng = 0;
  ASSERT_EQ(ScriptShape(s.DC, &cache, u"abc", 3, 16, &items[0].a, glyphs, clust, va, &ng), S_OK);
  EXPECT_EQ(ng, 3);
  int adv[16];
  GOFFSET off[16];
  ABC abc;
  ASSERT_EQ(ScriptPlace(s.DC, &cache, glyphs, ng, va, &items[0].a, adv, off, &abc), S_OK);
  SIZE sz;
  GetTextExtentPoint32W(s.DC, u"abc", 3, &sz);
  // The test expects abcB alone to equal the measured width of the run.
  EXPECT_EQ(static_cast<int>(abc.abcB), sz.cx);
  SCRIPT_FONTPROPERTIES props;
  ASSERT_EQ(ScriptGetFontProperties(s.DC, &cache, &props), S_OK);
  EXPECT_NE(props.wgBlank, 0);
  EXPECT_EQ(ScriptFreeCache(&cache), S_OK);
  EXPECT_EQ(cache, nullptr);
}

TEST(ScriptString, LayoutOrdersRunsByTheirLevels) {
  struct Case { const char* name; std::vector<BYTE> levels; std::vector<int> visual, logical; };
  // visual lists the logical run at each place from the left, logical the place of each run. For
  // levels {1, 2, 2, 0}, reversing the level 2 runs gives 0, 2, 1, 3, and reversing the first
  // three gives 1, 2, 0, 3. Run 0 then stands at place 2, so the inverse is {2, 0, 1, 3}. This is
  // the one row where the two maps differ, so it would reveal swapped outputs.
  const Case cases[] = {{"left to right", {0, 0, 0}, {0, 1, 2}, {0, 1, 2}},
                        {"right to left", {1, 1, 1}, {2, 1, 0}, {2, 1, 0}},
                        {"embedded", {0, 1, 1, 0}, {0, 2, 1, 3}, {0, 2, 1, 3}},
                        {"numbers in right to left", {1, 2, 2, 0}, {1, 2, 0, 3}, {2, 0, 1, 3}},
                        {"deepest level", {126, 0}, {0, 1}, {0, 1}}};
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.levels.size());
    std::vector<int> v2l(c.levels.size(), -1), l2v(c.levels.size(), -1);
    ASSERT_EQ(ScriptLayout(n, c.levels.data(), v2l.data(), l2v.data()), S_OK) << c.name;
    EXPECT_EQ(v2l, c.visual) << c.name;
    EXPECT_EQ(l2v, c.logical) << c.name;
    // Both maps are optional, and leaving them out is still a success.
    EXPECT_EQ(ScriptLayout(n, c.levels.data(), nullptr, nullptr), S_OK) << c.name;
  }
  // 126 is accepted in the table above and 127 is refused here, which fixes the upper limit from
  // both sides.
  const BYTE ok[] = {0, 1}, tooDeep[] = {0, 127};
  int map[2] = {-1, -1};
  EXPECT_EQ(ScriptLayout(0, ok, map, map), E_INVALIDARG);
  EXPECT_EQ(ScriptLayout(2, nullptr, map, map), E_INVALIDARG);
  EXPECT_EQ(ScriptLayout(2, tooDeep, map, map), E_INVALIDARG);
  EXPECT_EQ(map[0], -1) << "a refused call leaves the maps alone";
}

// A piece of a text measured just before is answered from that text's shaping where its ends
// are safe cuts: every answer must equal that of shaping the piece alone (here a copy of it,
// held elsewhere, which nothing shaped before holds).
TEST(ScriptString, PiecesOfAShapedTextMeasureAsTheirOwnShaping) {
  TSurface s(4, 4);
  // The texts hold kerning pairs, ligature candidates, joined Arabic, Devanagari clusters,
  // combining marks, mixed directions and a surrogate pair, where a cut can change the shape or
  // width of its neighbours.
  const std::u16string texts[] = {
      u"Type AVATAR. WAVE To, office ffl fi: 1,234.50 (quoted) \u201Cdone\u201D -- end",
      u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 \u0627\u0644\u0639\u0631\u0628\u064A "
      u"\u0644\u0627 \u0633\u0644\u0627\u0645",
      u"12 abc \u0928\u092E\u0938\u094D\u0924\u0947 \u043C\u0438\u0440 e\u0301t\u00E9 \u03B1\u03B2\u03B3 "
      u"\u05E9\u05DC\u05D5\u05DD 99 \u4F60\u597D xyz",
      u"12 abc \u0928\u092E\u0938\u094D\u0924\u0947 \u043C\u0438\u0440 e\u0301t\u00E9 \u03B1\u03B2 \u4F60\u597D"
      u"\U0001D400 a\u200Db \u0915\u094D\u0937 fin"};
  for (const char16_t* face : {u"Arial", u"Times New Roman"}) {
    TFontScope f(s.DC, MakeLogFont(face, -15));
    for (const std::u16string& whole : texts) {
      const int N = static_cast<int>(whole.size());
      // Tries every non-empty piece, N * (N + 1) / 2 of them. The ends step by UTF-16 unit, so
      // some pieces split a surrogate pair or part a mark from its base.
      for (int a = 0; a < N; ++a) {
        for (int b = a + 1; b <= N; ++b) {
          const int n = b - a;
          const std::u16string copy = whole.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(n));
          // The whole text first, then its piece, then the piece on its own.
          TAnalysis w(s.DC, whole);
          ASSERT_EQ(w.hr, S_OK);
          SIZE piece{}, alone{};
          ASSERT_TRUE(GetTextExtentPoint32W(s.DC, whole.c_str() + a, n, &piece));
          ASSERT_TRUE(GetTextExtentPoint32W(s.DC, copy.c_str(), n, &alone));
          ASSERT_EQ(piece, alone) << "piece " << a << ".." << b;
          // Two thirds of the full width makes the clipping end inside the piece: a width of 30
          // leaves 20.
          const int req = alone.cx * 2 / 3;
          SCRIPT_STRING_ANALYSIS pa = nullptr, pb = nullptr;
          // The copy was measured in between, so the whole text is analysed again to come directly
          // before its piece.
          TAnalysis w2(s.DC, whole);
          const DWORD flags = SSA_GLYPHS | SSA_FALLBACK | SSA_LINK | SSA_CLIP;
          ASSERT_EQ(ScriptStringAnalyse(s.DC, whole.c_str() + a, n, n * 3 / 2 + 16, -1, flags, req, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, &pa),
                    S_OK);
          ASSERT_EQ(ScriptStringAnalyse(s.DC, copy.c_str(), n, n * 3 / 2 + 16, -1, flags, req, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, &pb),
                    S_OK);
          const int outA = *ScriptString_pcOutChars(pa), outB = *ScriptString_pcOutChars(pb);
          EXPECT_EQ(outA, outB) << "fit of " << a << ".." << b;
          EXPECT_EQ(*ScriptString_pSize(pa), *ScriptString_pSize(pb)) << "fit of " << a << ".." << b;
          // Both vectors are sized from outA, so the counts must match before pb writes its widths
          // into wb.
          if (outA == outB && outA > 0) {
            std::vector<int> wa(static_cast<std::size_t>(outA)), wb(wa.size());
            ScriptStringGetLogicalWidths(pa, wa.data());
            ScriptStringGetLogicalWidths(pb, wb.data());
            EXPECT_EQ(wa, wb) << "widths of " << a << ".." << b;
          }
          ScriptStringFree(&pa);
          ScriptStringFree(&pb);
          // EXPECT does not stop the test, so this ends it at the first bad piece, after both
          // handles have been freed.
          if (HasFailure()) return;
        }
      }
    }
  }
}

// The probes that fit a line ask about pieces of one text that start where the line does, in any
// order of lengths and widths, and later lines start further on: each answer must stay that of
// shaping the piece alone, whatever was asked before it (the sums the earlier questions made are
// read again). A text kept in the cache and one too long for it, at a size whose advances are
// not whole pixels.
TEST(ScriptString, ProbesOfALineInAnyOrderMeasureAsTheirOwnShaping) {
  TSurface s(4, 4);
  std::u16string para;
  // The first condition wins when both hold, so i = 15 adds the "Wavy" text. The last addition may
  // carry the length past 700.
  for (int i = 0; para.size() < 700; ++i)
    para += i % 5 == 0 ? u"Wavy AVATAR office, " : i % 3 == 0 ? u"1,234.50 (quoted) " : u"fitting lines ";
  const std::u16string texts[] = {para.substr(0, 200), para};
  // A fixed seed, so a failing case comes back on the next run of the same build.
  std::mt19937 rng(53);
  TFontScope f(s.DC, MakeLogFont(u"Times New Roman", -15));
  for (const std::u16string& whole : texts) {
    const int N = static_cast<int>(whole.size());
    // The starts rise, as those of successive lines do, and include neighbours such as 37 and 38.
    // N - 20 leaves only 20 lengths, fewer than the 40 kept below.
    for (const int a : {0, 1, 37, 38, 150, N - 20}) {
      std::vector<int> lengths(static_cast<std::size_t>(N - a));
      std::iota(lengths.begin(), lengths.end(), 1);
      std::shuffle(lengths.begin(), lengths.end(), rng);
      lengths.resize(std::min<std::size_t>(lengths.size(), 40));
      // Longest first, then shorter and longer ones, as the probes of a line come.
      std::swap(lengths.front(), *std::max_element(lengths.begin(), lengths.end()));
      // This one start asks for the shortest piece first, so longer ones must extend beyond what
      // was asked before.
      if (a == 38) std::swap(lengths.front(), *std::min_element(lengths.begin(), lengths.end()));
      for (const int n : lengths) {
        const std::u16string copy = whole.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(n));
        // Up to 9 pixels a character, so 10 characters draw a limit from 0 to 90. The draw shares
        // the generator with the shuffle, so an added draw changes the cases after it.
        const int req = std::uniform_int_distribution<int>(0, n * 9)(rng);
        TAnalysis w(s.DC, whole);
        ASSERT_EQ(w.hr, S_OK);
        const DWORD flags = SSA_GLYPHS | SSA_FALLBACK | SSA_LINK | SSA_CLIP;
        SCRIPT_STRING_ANALYSIS pa = nullptr, pb = nullptr;
        // The clipped question comes before the plain extent here, the reverse of the previous
        // test.
        ASSERT_EQ(ScriptStringAnalyse(s.DC, whole.c_str() + a, n, n * 3 / 2 + 16, -1, flags, req, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, &pa),
                  S_OK);
        SIZE piece{}, alone{};
        ASSERT_TRUE(GetTextExtentPoint32W(s.DC, whole.c_str() + a, n, &piece));
        ASSERT_EQ(ScriptStringAnalyse(s.DC, copy.c_str(), n, n * 3 / 2 + 16, -1, flags, req, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, &pb),
                  S_OK);
        ASSERT_TRUE(GetTextExtentPoint32W(s.DC, copy.c_str(), n, &alone));
        EXPECT_EQ(piece, alone) << "piece " << a << "+" << n;
        EXPECT_EQ(*ScriptString_pcOutChars(pa), *ScriptString_pcOutChars(pb)) << "fit of " << a << "+" << n;
        EXPECT_EQ(*ScriptString_pSize(pa), *ScriptString_pSize(pb)) << "fit of " << a << "+" << n << " in " << req;
        ScriptStringFree(&pa);
        ScriptStringFree(&pb);
        if (HasFailure()) return;
      }
    }
  }
}
