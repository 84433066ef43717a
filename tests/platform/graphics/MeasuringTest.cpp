// Measuring text: fitting that stops at the extent, character widths, the faces behind the
// language information, independence from the process locale and from the device.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/GdiFixture.h"
#include "platform/graphics/FontCaches.h"
#include "platform/graphics/Graphics.h"

namespace {

// Varied text: words of Latin letters with accents and combining marks, digits and punctuation,
// now and then a Greek or Cyrillic word, an ideograph (a fallback face) or a character beyond the
// basic plane.
std::u16string VariedText(unsigned seed, std::size_t length) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::u16string s;
  while (s.size() < length) {
    const int kind = pick(0, 19);
    const int letters = pick(1, 10);
    for (int i = 0; i < letters; ++i) {
      if (kind == 0) {
        s += static_cast<char16_t>(pick(0x3B1, 0x3C9));
      } else if (kind == 1) {
        s += static_cast<char16_t>(pick(0x430, 0x44F));
      } else if (kind == 2 && i == 0) {
        s += static_cast<char16_t>(pick(0x4E00, 0x4E80));
      } else if (kind == 3 && i == 0) {
        s += u"\U0001D400";
      } else {
        s += static_cast<char16_t>(pick(0, 3) == 0 ? pick(0xC0, 0x17F) : pick('a', 'z'));
        if (pick(0, 15) == 0) s += static_cast<char16_t>(pick(0x300, 0x30C));
      }
    }
    s += pick(0, 6) == 0 ? u", " : pick(0, 9) == 0 ? u" 1984 " : u" ";
  }
  return s;
}

}  // namespace

TEST(TextFit, StopsAtTheExtentWithTheWholeTextsPositions) {
  TSurface s(4, 4);
  const std::u16string text = VariedText(7, 6000);
  const int n = static_cast<int>(text.size());
  struct Case {
    const char16_t* face;
    int height, extra;
    std::u16string tail;  // appended: right-to-left text sends fitting back to the whole text
  };
  const Case cases[] = {{u"Arial", -16, 0, u""}, {u"DejaVu Serif", -13, 2, u""}, {u"Arial", -16, 0, u" \u05D0\u05D1"}};
  for (const Case& c : cases) {
    TFontScope f(s.DC, MakeLogFont(c.face, c.height));
    SetTextCharacterExtra(s.DC, c.extra);
    const std::u16string t = text + c.tail;
    const int tn = static_cast<int>(t.size());
    std::vector<INT> whole(t.size());
    SIZE size;
    ASSERT_TRUE(GetTextExtentExPointW(s.DC, t.c_str(), tn, 0x7FFFFFFF, nullptr, whole.data(), &size));
    for (int maxExtent : {-1, 0, 37, 500, whole[200] - 1, whole[1999], whole[4001] + 3, whole[n - 1], 0x7FFFFFFF}) {
      std::vector<INT> dx(t.size(), -7);
      INT fit = -1;
      ASSERT_TRUE(GetTextExtentExPointW(s.DC, t.c_str(), tn, maxExtent, &fit, dx.data(), &size));
      int expected = 0;
      while (expected < tn && whole[static_cast<std::size_t>(expected)] <= maxExtent) ++expected;
      ASSERT_EQ(fit, expected) << maxExtent;
      const int measured = std::min(fit + 1, tn);
      for (int i = 0; i < measured; ++i) ASSERT_EQ(dx[static_cast<std::size_t>(i)], whole[static_cast<std::size_t>(i)]) << i;
      // Nothing after the first character that does not fit is measured.
      for (int i = measured; i < tn; ++i) ASSERT_EQ(dx[static_cast<std::size_t>(i)], -7) << i;
      EXPECT_EQ(size.cx, fit > 0 ? whole[static_cast<std::size_t>(fit - 1)] : 0);
    }
  }
  SetTextCharacterExtra(s.DC, 0);
}

TEST(CharWidths, AgreeWithEachCharacterMeasuredAlone) {
  TSurface s(4, 4);
  struct Range {
    UINT first, last;
  };
  const Range ranges[] = {{0x20, 0x24F}, {0x300, 0x3FF}, {0x400, 0x4FF}, {0x590, 0x6FF},
                          {0x2000, 0x206F}, {0x4E00, 0x4E20}, {0xFB00, 0xFB06}, {0x1D400, 0x1D410}};
  LOGFONTW wide = MakeLogFont(u"DejaVu Serif", -15, FW_BOLD, true);
  wide.lfWidth = 11;
  for (const LOGFONTW& lf : {MakeLogFont(u"Arial", -16), MakeLogFont(u"DejaVu Sans", 23), wide}) {
    TFontScope f(s.DC, lf);
    SetTextCharacterExtra(s.DC, 3);  // not part of character widths
    for (const Range& r : ranges) {
      std::vector<INT> widths(r.last - r.first + 1);
      ASSERT_TRUE(GetCharWidth32W(s.DC, r.first, r.last, widths.data()));
      SetTextCharacterExtra(s.DC, 0);
      for (UINT ch = r.first; ch <= r.last; ++ch) {
        std::u16string one;
        if (ch > 0xFFFF) {
          one += static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10));
          one += static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
        } else {
          one += static_cast<char16_t>(ch);
        }
        SIZE sz;
        GetTextExtentPoint32W(s.DC, one.c_str(), static_cast<int>(one.size()), &sz);
        ASSERT_EQ(widths[ch - r.first], sz.cx) << std::hex << ch;
      }
      SetTextCharacterExtra(s.DC, 3);
    }
    SetTextCharacterExtra(s.DC, 0);
  }
}

// A font asked for at heights and widths near an integer's limits (a damaged metafile's) measures
// text without overflowing: the extent grows with the text and stays positive.
TEST(TextMeasuring, FontsOfAbsurdSizesMeasureWithoutOverflow) {
  TSurface s(4, 4);
  LOGFONTW wide = MakeLogFont(u"DejaVu Sans", 16);
  wide.lfWidth = 2147483647;
  for (const LOGFONTW& lf : {MakeLogFont(u"DejaVu Sans", 2147483647), MakeLogFont(u"DejaVu Sans", -2147483647), wide}) {
    TFontScope f(s.DC, lf);
    SIZE one{}, many{};
    ASSERT_TRUE(GetTextExtentPoint32W(s.DC, u"W", 1, &one));
    ASSERT_TRUE(GetTextExtentPoint32W(s.DC, u"WWWWWWWW", 8, &many));
    EXPECT_GT(one.cx, 0);
    EXPECT_GE(many.cx, one.cx);
  }
}

TEST(FontLanguage, FallbackFacesCount) {
  TSurface s(4, 4);
  // Liberation Sans has no Arabic; shaping takes it from an installed face that has.
  TFontScope f(s.DC, MakeLogFont(u"Arial", -16));
  const std::u16string arabic = u"\u0644\u0627";
  SIZE sz;
  GetTextExtentPoint32W(s.DC, arabic.c_str(), 2, &sz);
  EXPECT_GT(sz.cx, 0);
  const DWORD info = GetFontLanguageInfo(s.DC);
  EXPECT_EQ(info & (GCP_LIGATE | GCP_GLYPHSHAPE | GCP_REORDER), DWORD(GCP_LIGATE | GCP_GLYPHSHAPE | GCP_REORDER));
  EXPECT_TRUE(info & GCP_DIACRITIC);
}

// Measurements that the shaping language could change: Serbian Cyrillic letters and Urdu digits
// have forms of their own in these faces.
std::string LanguageSensitiveMeasures() {
  TSurface s(4, 4);
  std::ostringstream out;
  for (BYTE charset : {BYTE(DEFAULT_CHARSET), BYTE(ARABIC_CHARSET), BYTE(TURKISH_CHARSET)}) {
    for (const char16_t* face : {u"DejaVu Sans", u"DejaVu Serif"}) {
      LOGFONTW lf = MakeLogFont(face, -40);
      lf.lfCharSet = charset;
      TFontScope f(s.DC, lf);
      for (const char16_t* text : {u"\u0628\u06F4\u06F6\u06F7 \u06F4\u06F6\u06F7", u"fi ffi \u0130i\u0131I", u"\u0431\u0433\u0434"}) {
        const int n = static_cast<int>(std::u16string(text).size());
        WCHAR glyphs[64];
        GCP_RESULTSW r;
        r.lpGlyphs = glyphs;
        r.nGlyphs = 64;
        const DWORD extent = GetCharacterPlacementW(s.DC, text, n, 0, &r, 0);
        out << extent << ':';
        for (UINT i = 0; i < r.nGlyphs; ++i) out << static_cast<unsigned>(glyphs[i]) << ' ';
        out << '\n';
      }
    }
  }
  return out.str();
}

TEST(ShapingLanguage, ProcessLocaleChangesNothing) {
  if (const char* child = std::getenv("TAVRELO_MEASURE_TO")) {
    // The program sets the locale from the environment at start, as the toolkit does.
    std::setlocale(LC_ALL, "");
    std::ofstream(child) << std::setlocale(LC_CTYPE, nullptr) << '\n' << LanguageSensitiveMeasures();
    return;
  }
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(TAVRELO_TEST_OUTPUT) / "locales";
  fs::create_directories(dir);
  // A locale of our own (the machine may have none but C): Serbian, whose letters differ.
  const std::string make = "localedef -i sr_RS -f UTF-8 '" + (dir / "sr_RS.UTF-8").string() + "' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0 && !fs::exists(dir / "sr_RS.UTF-8"))
    GTEST_SKIP() << "localedef cannot build the sr_RS locale here";
  const fs::path self = fs::read_symlink("/proc/self/exe");
  auto measure = [&](const std::string& lang) {
    const fs::path file = dir / ("measures-" + lang);
    fs::remove(file);
    const std::string cmd = "LC_ALL= LANG=" + lang + " LOCPATH='" + dir.string() + "' TAVRELO_MEASURE_TO='" +
                            file.string() + "' '" + self.string() + "' --gtest_filter=ShapingLanguage.ProcessLocaleChangesNothing >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(file);
    std::string locale, rest;
    std::getline(in, locale);
    std::getline(in, rest, '\0');
    return std::make_pair(locale, rest);
  };
  const auto plain = measure("C");
  const auto serbian = measure("sr_RS.UTF-8");
  ASSERT_EQ(serbian.first, "sr_RS.UTF-8");  // the child really ran in that locale
  ASSERT_FALSE(plain.second.empty());
  EXPECT_EQ(plain.second, serbian.second);
}

TEST(MappingModes, MeasuringIsDeviceIndependentAndUnhinted) {
  // A font of 240 logical units measures the same in twips on a 96 and a 600 pixel-per-inch
  // device, in an anisotropic mode of any scale, and in pixels at 240 pixels: the design widths,
  // scaled, with no rounding to the device's pixels.
  const std::u16string text = u"Wavy fjord quiz, 0123 \u00C5ngstr\u00F6m \u0645\u0631\u062D\u0628\u0627";
  const int n = static_cast<int>(text.size());
  struct TMeasures {
    SIZE Extent;
    TEXTMETRICW Tm;
    std::vector<INT> Dx, Widths;
    bool operator==(const TMeasures& o) const {
      return Extent.cx == o.Extent.cx && Extent.cy == o.Extent.cy && Tm.tmHeight == o.Tm.tmHeight &&
             Tm.tmAscent == o.Tm.tmAscent && Tm.tmAveCharWidth == o.Tm.tmAveCharWidth && Dx == o.Dx && Widths == o.Widths;
    }
  };
  auto measure = [&](int ppi, int mode, SIZE window, SIZE viewport) {
    TSurface s(8, 8);
    SetDeviceResolution(s.DC, ppi, ppi);
    SetMapMode(s.DC, mode);
    if (mode == MM_ANISOTROPIC) {
      SetWindowExtEx(s.DC, window.cx, window.cy, nullptr);
      SetViewportExtEx(s.DC, viewport.cx, viewport.cy, nullptr);
    }
    TFontScope f(s.DC, MakeLogFont(u"Arial", -240));
    TMeasures m;
    m.Dx.resize(text.size());
    m.Widths.resize(26);
    GetTextExtentExPointW(s.DC, text.c_str(), n, 0x7FFFFFFF, nullptr, m.Dx.data(), &m.Extent);
    GetTextMetricsW(s.DC, &m.Tm);
    GetCharWidth32W(s.DC, 'a', 'z', m.Widths.data());
    return m;
  };
  const TMeasures pixels = measure(96, MM_TEXT, {}, {});
  EXPECT_GT(pixels.Extent.cx, 240 * 10);
  EXPECT_EQ(pixels.Tm.tmHeight, pixels.Extent.cy);
  EXPECT_TRUE(measure(96, MM_TWIPS, {}, {}) == pixels);
  EXPECT_TRUE(measure(600, MM_TWIPS, {}, {}) == pixels);
  EXPECT_TRUE(measure(96, MM_ANISOTROPIC, {1000, 1000}, {37, -41}) == pixels);
  EXPECT_TRUE(measure(600, MM_ANISOTROPIC, {3, 7}, {1000, 999}) == pixels);
}

TEST(TextMeasuring, ThreadsMeasureAlikeAtOnce) {
  const std::u16string text = VariedText(11, 4000) + u" \u0645\u0631\u062D\u0628\u0627 \u05E9\u05DC\u05D5\u05DD";
  const int n = static_cast<int>(text.size());
  auto run = [&](std::vector<INT>& dx) {
    TSurface s(4, 4);
    TFontScope f(s.DC, MakeLogFont(u"DejaVu Sans", -14));
    SIZE sz;
    dx.assign(text.size(), 0);
    // Lines of 80 characters, then the whole, as formatting would ask.
    std::vector<INT> line(80);
    for (int at = 0; at + 80 <= n; at += 80) GetTextExtentExPointW(s.DC, text.c_str() + at, 80, 0x7FFFFFFF, nullptr, line.data(), &sz);
    GetTextExtentExPointW(s.DC, text.c_str(), n, 0x7FFFFFFF, nullptr, dx.data(), &sz);
  };
  std::vector<INT> alone;
  run(alone);
  std::vector<std::vector<INT>> results(4);
  std::vector<std::thread> threads;
  for (auto& r : results) threads.emplace_back(run, std::ref(r));
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, alone);
}

// Runs longer than a piece are measured piece by piece, cut where the shaper says cutting
// changes nothing: the widths are those of the run shaped whole (which measuring every
// character's edge still does), each code unit's edge as well as the sum.
TEST(TextMeasuring, LongRunsMeasuredInPiecesAsWhole) {
  TSurface s(4, 4);
  auto repeat = [](const std::u16string& word, std::size_t length) {
    std::u16string r;
    while (r.size() < length) r += word;
    r.resize(length);
    return r;
  };
  struct TCase {
    const char* Name;
    std::u16string Text;
    int Extra;
  };
  const TCase cases[] = {
      {"varied words", VariedText(5, 9000), 0},
      {"varied words, character extra", VariedText(6, 9000), 2},
      {"letters without a space", repeat(u"AVATAR\u00E9tude\u0142awaTypoWAVEfin", 9000), 0},
      {"digits and punctuation", repeat(u"0123456789.,", 9000), 0},
      // The script is settled only by the last word, which gives all digits before it theirs.
      {"digits, then a Cyrillic word", repeat(u"0123456789.,", 9000) + u"\u0436\u0443\u043A", 0},
      {"marks and characters beyond the basic plane", repeat(u"e\u0301\U0001D400x\u0308\u4E00", 9000), 0},
  };
  for (const char16_t* face : {u"Arial", u"DejaVu Serif"}) {
    TFontScope f(s.DC, MakeLogFont(face, -15));
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Name);
      SetTextCharacterExtra(s.DC, c.Extra);
      const int n = static_cast<int>(c.Text.size());
      std::vector<INT> dx(c.Text.size());
      SIZE whole{}, pieces{};
      ASSERT_TRUE(GetTextExtentExPointW(s.DC, c.Text.c_str(), n, 0x7FFFFFFF, nullptr, dx.data(), &whole));
      ASSERT_TRUE(GetTextExtentPoint32W(s.DC, c.Text.c_str(), n, &pieces));
      EXPECT_EQ(pieces.cx, whole.cx);
      SetTextCharacterExtra(s.DC, 0);
      if (c.Extra != 0) continue;
      SCRIPT_STRING_ANALYSIS ssa = nullptr;
      ASSERT_EQ(ScriptStringAnalyse(s.DC, c.Text.c_str(), n, n * 3 / 2 + 16, -1, SSA_GLYPHS | SSA_FALLBACK, 0, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, &ssa),
                S_OK);
      EXPECT_EQ(ScriptString_pSize(ssa)->cx, whole.cx);
      // Asked for more than its size, the analysis shapes the run whole.
      std::vector<int> widths(c.Text.size());
      ScriptStringGetLogicalWidths(ssa, widths.data());
      int sum = 0;
      for (int w : widths) sum += w;
      EXPECT_EQ(sum, whole.cx);
      // Code unit by code unit too (fitting without a limit goes piece by piece): the whole is
      // placed in one pass over the shaper's glyphs where they are the code units one by one,
      // the pieces step by step.
      std::vector<INT> piecesDx(c.Text.size());
      INT fit = 0;
      SIZE fitted{};
      ASSERT_TRUE(GetTextExtentExPointW(s.DC, c.Text.c_str(), n, 0x7FFFFFFF, &fit, piecesDx.data(), &fitted));
      EXPECT_EQ(fit, n);
      const auto differ = std::mismatch(dx.begin(), dx.end(), piecesDx.begin());
      EXPECT_TRUE(differ.first == dx.end()) << "edge of code unit " << differ.first - dx.begin() << ": "
                                            << *differ.first << " whole, " << *differ.second << " in pieces";
      ScriptStringFree(&ssa);
    }
  }
}

// A text of several scripts is shaped segment by segment, each segment as if alone: the glyphs
// and advances of the whole are those of its segments measured one by one. Each piece below
// starts with a letter of its script and holds Latin-block letters, accents, signs of the common
// script (digits, punctuation, the multiplication sign, a no-break space), a soft hyphen and
// combining marks; at 2,048 pixels the face's units are pixels, so no rounding differs. Where
// no character can join another, the glyphs are also those of the face's character map.
TEST(TextMeasuring, ScriptsSegmentedAsTheirPiecesAlone) {
  TSurface s(4, 4);
  TFontScope f(s.DC, MakeLogFont(u"DejaVu Sans", -2048));
  const std::vector<std::vector<std::u16string>> cases = {
      {u"Wave \u00C5ngstr\u00F6m, 42 \u00D7 7\u00A0", u"\u0416\u0443\u043A 1984, ", u"AVATAR \u00E9tude"},
      {u"\u03B1\u03B2\u03B3 12. ", u"Typo\u00ADgraphy\u00AA \u0142\u01C6 ", u"\u0436\u0301x", u"x"},
      {u"Cafe\u0301 na\u00EFve ", u"\u03A9\u0301\u03C9 ", u"To\u0308 \u0180\u01FF 3,5%"},
      {u"12 ab", u"\u0436", u"a", u"\u03B2", u"b 7 "},
  };
  auto place = [&](const std::u16string& text, std::vector<WCHAR>& glyphs, std::vector<INT>& dx) {
    const int n = static_cast<int>(text.size());
    glyphs.assign(text.size() * 2 + 8, 0);
    dx.assign(text.size(), 0);
    GCP_RESULTSW r{};
    r.lpDx = dx.data();
    r.lpGlyphs = glyphs.data();
    r.nGlyphs = static_cast<UINT>(glyphs.size());
    ASSERT_NE(GetCharacterPlacementW(s.DC, text.c_str(), n, 0, &r, 0), 0u);
    glyphs.resize(r.nGlyphs);
    dx.resize(std::min<std::size_t>(dx.size(), r.nGlyphs));  // an advance a glyph
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const auto& pieces = cases[k];
    SCOPED_TRACE(testing::Message() << "case " << k);
    std::u16string whole;
    std::vector<WCHAR> glyphs, pieceGlyphs;
    std::vector<INT> dx, pieceDx, expectedDx;
    std::vector<WCHAR> expectedGlyphs;
    for (const std::u16string& p : pieces) {
      whole += p;
      place(p, pieceGlyphs, pieceDx);
      expectedGlyphs.insert(expectedGlyphs.end(), pieceGlyphs.begin(), pieceGlyphs.end());
      expectedDx.insert(expectedDx.end(), pieceDx.begin(), pieceDx.end());
    }
    place(whole, glyphs, dx);
    EXPECT_EQ(glyphs, expectedGlyphs);
    EXPECT_EQ(dx, expectedDx);
    for (WCHAR g : glyphs) EXPECT_NE(g, 0);
    // Without marks or invisible characters each character is one glyph of the face's own map.
    if (std::all_of(whole.begin(), whole.end(), [](char16_t c) { return (c < 0x300 || c > 0x36F) && c != 0xAD; })) {
      std::vector<WORD> own(whole.size());
      ASSERT_EQ(GetGlyphIndicesW(s.DC, whole.c_str(), static_cast<int>(whole.size()), own.data(), 0), whole.size());
      EXPECT_EQ(std::vector<WCHAR>(own.begin(), own.end()), glyphs);
    }
  }
}

// Characters of a fallback face amid Latin text that settled its script long before (segmentation
// passes over such text eight code units at a time) take their own face: each code unit is as
// wide as in its piece measured alone. At 2,048 pixels no rounding differs.
TEST(TextMeasuring, FallbackCharactersAmidLatinTakeTheirFace) {
  TSurface s(4, 4);
  TFontScope f(s.DC, MakeLogFont(u"DejaVu Sans", -2048));
  const std::u16string pieces[] = {u"Settled Latin words, then ", u"\u4E2D\u6587", u" and \u00E9t\u00E9 after them, ",
                                   u"\u4E00", u" to the end of it"};
  auto widths = [&](const std::u16string& text) {
    const int n = static_cast<int>(text.size());
    SCRIPT_STRING_ANALYSIS ssa = nullptr;
    std::vector<int> w(text.size());
    EXPECT_EQ(ScriptStringAnalyse(s.DC, text.c_str(), n, n * 3 / 2 + 16, -1, SSA_GLYPHS | SSA_FALLBACK, -1, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, &ssa),
              S_OK);
    if (ssa) {
      ScriptStringGetLogicalWidths(ssa, w.data());
      ScriptStringFree(&ssa);
    }
    return w;
  };
  std::u16string whole;
  std::vector<int> alone;
  for (const std::u16string& p : pieces) {
    whole += p;
    const std::vector<int> w = widths(p);
    alone.insert(alone.end(), w.begin(), w.end());
  }
  EXPECT_EQ(widths(whole), alone);
}

// The caches of shaped texts, glyph images and realised fonts stay within the bounds set for
// them, in bytes, whatever is measured and drawn, and their bounds change no measurement.
TEST(FontCaches, StayWithinTheirBoundsInBytes) {
  const TFontCacheLimits saved = GetFontCacheLimits();
  TSurface s(64, 64);
  const std::u16string text = VariedText(9, 3000);
  auto measureAll = [&](std::vector<int>& widths) {
    widths.clear();
    for (int size = 9; size < 40; ++size) {
      TFontScope f(s.DC, MakeLogFont(size % 2 ? u"Arial" : u"DejaVu Serif", -size));
      for (std::size_t at = 0; at + 12 <= text.size(); at += 7) {
        SIZE sz;
        GetTextExtentPoint32W(s.DC, text.c_str() + at, 1 + static_cast<int>(at % 11), &sz);
        widths.push_back(sz.cx);
      }
      TextOutW(s.DC, 0, 0, text.c_str(), 60);
      const TFontCacheLimits use = GetFontCacheUsage(), limits = GetFontCacheLimits();
      EXPECT_LE(use.ShapedTextBytes, limits.ShapedTextBytes);
      EXPECT_LE(use.GlyphImageBytes, limits.GlyphImageBytes);
      EXPECT_LE(use.FontBytes, limits.FontBytes);
    }
  };
  std::vector<int> roomy, tight;
  measureAll(roomy);
  SetFontCacheLimits({.ShapedTextBytes = 20000, .GlyphImageBytes = 30000, .FontBytes = 300000});
  measureAll(tight);
  EXPECT_EQ(tight, roomy);
  SetFontCacheLimits({.ShapedTextBytes = 0, .GlyphImageBytes = 0, .FontBytes = 0});
  measureAll(tight);
  EXPECT_EQ(tight, roomy);
  SetFontCacheLimits(saved);
}

// A document of many faces, sizes and styles realises a few hundred fonts, most of which measure
// and draw only a few words: each costs little memory beyond the results and images it keeps, every font measures with its own
// results (the same words in another size or style never give the other's widths), and a font
// that goes gives back what its results held.
TEST(FontCaches, ManyFontsCostLittleEachAndKeepTheirOwnResults) {
  const TFontCacheLimits saved = GetFontCacheLimits();
  constexpr int Fonts = 200;
  const std::u16string words[] = {u"harbour", u"Kvetoslav", u"caf\u00e9 government", u"2026"};
  constexpr std::size_t Words = std::size(words);
  auto measureAll = [&](bool reversed) {
    TSurface s(64, 64);
    std::vector<int> widths(Fonts * Words);
    for (int i = 0; i < Fonts; ++i) {
      const int n = reversed ? Fonts - 1 - i : i;
      TFontScope f(s.DC, MakeLogFont(n % 2 ? u"Arial" : u"DejaVu Serif", -(6 + n / 8), n % 4 >= 2 ? FW_BOLD : FW_NORMAL,
                                     n % 8 >= 4));
      for (std::size_t w = 0; w < Words; ++w) {
        SIZE sz;
        GetTextExtentPoint32W(s.DC, words[w].c_str(), static_cast<int>(words[w].size()), &sz);
        widths[static_cast<std::size_t>(n) * Words + w] = sz.cx;
        TextOutW(s.DC, 0, 0, words[w].c_str(), static_cast<int>(words[w].size()));
      }
    }
    return widths;
  };
  // The fonts of earlier tests let go, so that every font here is realised here.
  SetFontCacheLimits(
      {.ShapedTextBytes = saved.ShapedTextBytes, .GlyphImageBytes = saved.GlyphImageBytes, .FontBytes = 0});
  SetFontCacheLimits(saved);
  const std::size_t shapedBefore = GetFontCacheUsage().ShapedTextBytes;
  auto heap = [] {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;  // in the heap's arenas and mapped on their own
  };
  const std::size_t heapBefore = heap();
  const std::vector<int> first = measureAll(false);
  const std::size_t heapAfter = heap();
  // Each size measures wider than the size two pixels smaller (the same face and style).
  for (std::size_t f = 16; f < Fonts; ++f) EXPECT_GT(first[f * Words], first[(f - 16) * Words]) << "font " << f;
  // The fonts in the other order, each finding its own kept results.
  EXPECT_EQ(measureAll(true), first);
  {
    // Only where the allocator tells what it holds (not under the address sanitizer).
    std::vector<char> probe(1 << 20, 1);
    if (heap() >= heapAfter + probe.size()) {
      // A font's own share, its shaped words and glyph images included: some 30 KB (it was over 250 KB
      // with a table of shaped texts, the outlines of the glyphs drawn and a block of 64 KB for their
      // images of its own).
      EXPECT_LT(heapAfter - std::min(heapAfter, heapBefore), Fonts * 40960u);
    }
  }
  // The fonts freed: their results go with them.
  SetFontCacheLimits(
      {.ShapedTextBytes = saved.ShapedTextBytes, .GlyphImageBytes = saved.GlyphImageBytes, .FontBytes = 0});
  EXPECT_LE(GetFontCacheUsage().ShapedTextBytes, shapedBefore);
  SetFontCacheLimits(saved);
}

// The per code unit data of a measured text agree with its glyphs and with each other, whichever
// way the shaping result is filled in: Latin text whose glyphs are its code units one by one,
// with character extra, with combining marks (clusters of two code units), with a right-to-left
// word. Carets stand where the widths before them end, and a one-glyph-per-code-unit text orders
// its code units as they come.
TEST(TextMeasuring, CodeUnitDataAgreeWithTheGlyphs) {
  struct Case {
    const char16_t* Text;
    int Extra;
    bool OneToOne;
  } cases[] = {
      {u"Plain words, 2026 and \u00e9t\u00e9 \u0161koda.", 0, true},
      {u"Plain words, 2026 and \u00e9t\u00e9 \u0161koda.", 3, true},
      {u"Marks e\u0301te\u0301 and o\u0308ver", 0, false},
      {u"Latin then \u05e9\u05dc\u05d5\u05dd then Latin", 0, false},
  };
  TSurface s(400, 40);
  TFontScope font(s.DC, MakeLogFont(u"DejaVu Sans", -16));
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    const std::u16string text = c.Text;
    const int n = static_cast<int>(text.size());
    SetTextCharacterExtra(s.DC, c.Extra);
    std::vector<INT> dx(static_cast<std::size_t>(n));
    SIZE size{};
    ASSERT_TRUE(GetTextExtentExPointW(s.DC, text.c_str(), n, 0, nullptr, dx.data(), &size));
    SIZE whole{};
    ASSERT_TRUE(GetTextExtentPoint32W(s.DC, text.c_str(), n, &whole));
    EXPECT_EQ(size.cx, whole.cx);
    EXPECT_EQ(dx.back(), whole.cx);
    std::vector<INT> adv(static_cast<std::size_t>(n) * 2), caret(static_cast<std::size_t>(n));
    std::vector<UINT> order(static_cast<std::size_t>(n));
    std::vector<WCHAR> glyphs(static_cast<std::size_t>(n) * 2);
    GCP_RESULTSW r{};
    r.lStructSize = sizeof(r);
    r.lpDx = adv.data();
    r.lpCaretPos = caret.data();
    r.lpOrder = order.data();
    r.lpGlyphs = glyphs.data();
    r.nGlyphs = static_cast<UINT>(glyphs.size());
    ASSERT_NE(GetCharacterPlacementW(s.DC, text.c_str(), n, 0, &r, GCP_REORDER | GCP_GLYPHSHAPE) >> 16, 0u);
    int sum = 0;
    for (UINT g = 0; g < r.nGlyphs; ++g) sum += adv[g];
    EXPECT_EQ(sum, whole.cx);
    if (c.OneToOne) {
      ASSERT_EQ(r.nGlyphs, static_cast<UINT>(n));
      int pen = 0;
      for (int i = 0; i < n; ++i) {
        const auto ui = static_cast<std::size_t>(i);
        EXPECT_EQ(order[ui], static_cast<UINT>(i)) << i;
        EXPECT_EQ(caret[ui], pen) << i;
        pen += adv[ui];
        EXPECT_EQ(dx[ui], pen) << i;
      }
      if (c.Extra == 0) {
        // The analysis's carets: each code unit from where the widths before it end to its own end.
        SCRIPT_STRING_ANALYSIS ssa = nullptr;
        ASSERT_EQ(ScriptStringAnalyse(s.DC, text.c_str(), n, n * 3 / 2 + 16, -1, SSA_GLYPHS, -1, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, &ssa),
                  S_OK);
        for (int i = 0; i < n; ++i) {
          const auto ui = static_cast<std::size_t>(i);
          int lead = -1, trail = -1;
          ASSERT_EQ(ScriptStringCPtoX(ssa, i, FALSE, &lead), S_OK);
          ASSERT_EQ(ScriptStringCPtoX(ssa, i, TRUE, &trail), S_OK);
          EXPECT_EQ(lead, i > 0 ? dx[ui - 1] : 0) << i;
          EXPECT_EQ(trail, dx[ui]) << i;
        }
        ScriptStringFree(&ssa);
      }
    } else {
      // Left-to-right code units: the caret where the widths before them end.
      const bool anyRtl = std::any_of(text.begin(), text.end(), [](char16_t ch) { return ch >= 0x590 && ch < 0x600; });
      if (!anyRtl) {
        for (int i = 1; i < n; ++i) {
          EXPECT_EQ(caret[static_cast<std::size_t>(i)], dx[static_cast<std::size_t>(i) - 1]) << i;
        }
      }
    }
  }
  SetTextCharacterExtra(s.DC, 0);
}
