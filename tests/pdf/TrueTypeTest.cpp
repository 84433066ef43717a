/*
 * Checks how TTrueTypeManager reads a TrueType file, writes subsets of it, names it and fails on
 * damaged data. Sources are either installed faces, whose tests are skipped when the file is
 * absent, or tiny fonts that TTinyFont builds in memory. The Prepare calls write a subset into a
 * string and leave the new numbering on the manager's glyphs, so tests compare NewIndex and Used
 * with the output after the call. Small big-endian readers look into the output independently of
 * the manager, and one test lets fontTools parse it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PdfTestUtil.h"
#include "pdf/PDFMisc.h"
#include "pdf/PDFTrueType.h"

using namespace pdftest;

namespace {

const char* const LiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Font files are big-endian. Each char passes through uint8_t first, since a byte of 0x80 or more
// would otherwise sign-extend and spoil the higher bits. The caller keeps p + 3 within the string.
std::uint32_t U32(const std::string& s, std::size_t p) {
  return (std::uint32_t(std::uint8_t(s[p])) << 24) | (std::uint32_t(std::uint8_t(s[p + 1])) << 16) |
         (std::uint32_t(std::uint8_t(s[p + 2])) << 8) | std::uint8_t(s[p + 3]);
}
std::uint32_t U16(const std::string& s, std::size_t p) {
  return (std::uint32_t(std::uint8_t(s[p])) << 8) | std::uint8_t(s[p + 1]);
}

// A table of a font file by tag; empty when absent.
std::string TableOf(const std::string& file, const char* tag) {
  const std::uint32_t n = U16(file, 4);
  // The directory starts at byte 12 with 16 bytes per table: tag, then checksum at 4, offset at 8
  // and length at 12.
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::size_t p = 12 + 16 * i;
    if (file.compare(p, 4, tag) == 0) return file.substr(U32(file, p + 8), U32(file, p + 12));
  }
  return {};
}

// Component glyph indexes of glyph g of a font file (none for a simple glyph).
std::vector<int> Components(const std::string& file, int g) {
  const std::string head = TableOf(file, "head"), loca = TableOf(file, "loca"), glyf = TableOf(file, "glyf");
  const bool lng = U16(head, 50) == 1;
  // The short form of loca stores half the byte offset, so a stored 10 means byte 20; the long
  // form stores the offset itself.
  const std::size_t a = lng ? U32(loca, 4 * g) : 2 * U16(loca, 2 * g);
  std::vector<int> r;
  // A glyph begins with its contour count as a signed number, and a negative count marks a
  // composite. The component records follow the ten-byte header of count and bounding box.
  if (std::int16_t(U16(glyf, a)) >= 0) return r;
  std::size_t p = a + 10;
  for (;;) {
    const std::uint32_t flags = U16(glyf, p);
    r.push_back(int(U16(glyf, p + 2)));
    // The record length depends on its flags: four bytes for flags and index, word or byte
    // arguments, then one scale, two scales or a two-by-two matrix. Flags 0xA1 give 4 + 4 + 8 = 16
    // bytes. Bit 0x20 says that another record follows.
    p += 4 + ((flags & 1) ? 4 : 2) + ((flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0);
    if (!(flags & 0x20)) return r;
  }
}

bool Exists(const char* path) { return !ReadWholeFile(path).empty(); }

}  // namespace

TEST(TrueTypeSubset, SingleCharacterHasThreeGlyphsAndVerifiesItsChecksum) {
  if (!Exists(LiberationSans)) GTEST_SKIP() << "Liberation Sans is not installed";
  TTrueTypeManager m = TTrueTypeManager::FromFileData(ReadWholeFile(LiberationSans), u"Liberation Sans", {});
  const int a = m.GetIdxByUnicode(U'A');
  // Glyphs 0 and 1 fill the first two places of a subset, so the letter must be a different glyph
  // for the count of three below to hold.
  ASSERT_GT(a, 1);
  EXPECT_EQ(m.GetGlyph(a).CharInfo.Width, 666);  // 1366 / 2048 em, truncated
  bool used[96] = {};
  used['A' - 32] = true;
  std::string font;
  m.PrepareASCIIFont(used, font);
  // The adjustment field in head is chosen so that the 32-bit words of the whole file add up to
  // this constant, as the TrueType format requires.
  EXPECT_EQ(TTrueTypeManager::CheckSum(reinterpret_cast<const std::uint8_t*>(font.data()), font.size()),
            0xB1B0AFBAu);
  // The subset read back: three glyphs, code 65 on glyph 2, nothing else mapped; its only map is
  // the Macintosh one, so Unicode lookups give glyph 0.
  TTrueTypeManager sub = TTrueTypeManager::FromFileData(font, u"Sub", {});
  EXPECT_EQ(sub.GlyphCount(), 3);
  const std::string cmap = TableOf(font, "cmap");
  // Four bytes of header, eight for the one encoding record, six of subtable header and 256 glyph
  // bytes make 274, padded to 276. The glyph bytes therefore start at 18.
  ASSERT_EQ(cmap.size(), 276u);
  EXPECT_EQ(std::uint8_t(cmap[12 + 6 + 65]), 2);
  EXPECT_EQ(std::count_if(cmap.begin() + 18, cmap.begin() + 18 + 256, [](char c) { return c != 0; }), 1);
  EXPECT_EQ(sub.GetIdxByUnicode(U'A'), 0);
  // Table checksums and four-byte alignment of every table.
  const std::uint32_t n = U16(font, 4);
  EXPECT_EQ(n, 12u);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::size_t p = 12 + 16 * i;
    EXPECT_EQ(U32(font, p + 8) % 4, 0u);
    // The checksum of head is taken with its adjustment field at zero, so summing the stored bytes
    // would not give the directory's value.
    if (font.compare(p, 4, "head") == 0) continue;
    EXPECT_EQ(U32(font, p + 4), TTrueTypeManager::CheckSum(reinterpret_cast<const std::uint8_t*>(font.data()) + U32(font, p + 8),
                                                           U32(font, p + 12)));
  }
}

TEST(TrueTypeSubset, CompositeComponentsComeLastAndAreRenumbered) {
  // Glyph 3 is composite of 4 (with a two-by-two transform) and 5; glyph 2 is simple.
  TTinyFont f;
  f.Glyphs = {TTinyFont::Simple(4), TTinyFont::Simple(4), TTinyFont::Simple(6),
              TTinyFont::Composite({{4, 0x80}, {5, 0x01}}), TTinyFont::Simple(8), TTinyFont::Simple(10),
              TTinyFont::Composite({{9999, 0}})};
  f.Chars = {{u'B', 2}, {u'C', 3}, {u'D', 6}};
  TTrueTypeManager m = TTrueTypeManager::FromFileData(f.Build(), u"Tiny", {});
  // Requested glyphs are numbered from 2 in the order given, and components nobody asked for
  // follow them: 3, 2, 6 become 2, 3, 4, then 4 and 5 become 5 and 6. With glyphs 0 and 1 that
  // makes seven.
  const int indexes[] = {3, 2, 6};
  std::string font;
  m.PrepareFont(indexes, 3, font);
  EXPECT_EQ(m.GetGlyph(3).NewIndex, 2);
  EXPECT_EQ(m.GetGlyph(2).NewIndex, 3);
  EXPECT_EQ(m.GetGlyph(6).NewIndex, 4);
  EXPECT_EQ(m.GetGlyph(4).NewIndex, 5);
  EXPECT_EQ(m.GetGlyph(5).NewIndex, 6);
  EXPECT_EQ(Components(font, 2), (std::vector<int>{5, 6}));
  EXPECT_EQ(Components(font, 4), (std::vector<int>{0}));  // a component outside the font
  EXPECT_EQ(TTrueTypeManager::FromFileData(font, u"Sub", {}).GlyphCount(), 7);
  const std::string cmap = TableOf(font, "cmap");
  // PrepareFont gives the requested glyphs consecutive codes from 32, so old glyph 3 answers to
  // code 32 and old glyph 6, third in the list, to code 34.
  EXPECT_EQ(std::uint8_t(cmap[18 + 32]), 2);
  EXPECT_EQ(std::uint8_t(cmap[18 + 34]), 4);
}

TEST(TrueTypeSubset, LargeGlyphDataUseLongOffsets) {
  TTinyFont f;
  f.LongLoca = false;
  f.Glyphs = {TTinyFont::Simple(4), TTinyFont::Simple(4), TTinyFont::Simple(60000), TTinyFont::Simple(60000),
              TTinyFont::Simple(60000)};
  f.Chars = {{u'a', 2}, {u'b', 3}, {u'c', 4}};
  f.LongLoca = true;
  TTrueTypeManager m = TTrueTypeManager::FromFileData(f.Build(), u"Tiny", {});
  bool used[96] = {};
  used['a' - 32] = used['b' - 32] = true;
  std::string small, large;
  m.PrepareASCIIFont(used, small);
  // Halved 16-bit offsets reach 2 * 65535 = 131070 bytes. Two of the big glyphs stay below that;
  // adding the third passes it and forces the long form.
  EXPECT_EQ(U16(TableOf(small, "head"), 50), 0u);
  used['c' - 32] = true;
  m.PrepareASCIIFont(used, large);
  EXPECT_EQ(U16(TableOf(large, "head"), 50), 1u);
  // loca has one entry more than there are glyphs, marking the end of the last: five glyphs need
  // six entries of four bytes.
  EXPECT_EQ(TableOf(large, "loca").size(), 4u * 6);
  EXPECT_EQ(TTrueTypeManager::FromFileData(large, u"Sub", {}).GlyphCount(), 5);
}

TEST(TrueTypeNames, PostScriptNameAndRebuiltNameTable) {
  TTinyFont f;
  f.Glyphs = {TTinyFont::Simple(4), TTinyFont::Simple(4)};
  EXPECT_EQ(TTrueTypeManager::FromFileData(f.Build(), u"Tiny Face", {}).PostScriptName(), "TinyFace-Regular");
  // Without a PostScript name in the font, one is made from the face name and styles, each space
  // written as #20 as in a PDF name.
  f.PostScriptName = false;
  TTrueTypeManager m = TTrueTypeManager::FromFileData(f.Build(), u"Tiny Face", TFontStyles{fsBold, fsItalic});
  EXPECT_EQ(m.PostScriptName(), "Tiny#20Face#20Bold#20Italic");
  // Kept: Mac 1, 2; the Mac unique name; Windows 1, 2; the Windows unique name.
  const std::string& name = m.NameTable();
  ASSERT_EQ(U16(name, 2), 6u);
  EXPECT_EQ(U16(name, 4), 6u + 12 * 6);
  EXPECT_EQ(name.size() % 4, 0u);
  const std::uint32_t ids[6][2] = {{1, 1}, {1, 2}, {1, 3}, {3, 1}, {3, 2}, {3, 3}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(U16(name, 6 + 12 * i), ids[i][0]);
    EXPECT_EQ(U16(name, 6 + 12 * i + 6), ids[i][1]);
  }
  // Records are 12 bytes from offset 6, so 6 + 24 is the third, the Macintosh unique name; its
  // field at 10 is relative to the string storage. The plain byte search cannot match the Windows
  // strings, which are UTF-16.
  const std::size_t macUid = U16(name, 4) + U16(name, 6 + 24 + 10);
  EXPECT_NE(name.find("Tiny Face", macUid), std::string::npos);
}

TEST(TrueTypeCharMap, MacintoshMapAloneGivesGlyphZero) {
  TTinyFont f;
  f.MacCmapOnly = true;
  f.Glyphs = {TTinyFont::Simple(4), TTinyFont::Simple(4), TTinyFont::Simple(4)};
  TTrueTypeManager m = TTrueTypeManager::FromFileData(f.Build(), u"Tiny", {});
  EXPECT_EQ(m.GetIdxByUnicode(U'A'), 0);
  // Addresses are compared: an unmapped character yields the manager's own glyph 0, not a copy.
  EXPECT_EQ(&m.GetGlyphByUnicode(U'B'), &m.GetGlyph(0));
  EXPECT_THROW(m.GetGlyph(3), Exception);
  EXPECT_THROW(m.GetGlyph(-1), Exception);
}

TEST(TrueTypeCharMap, CharactersBeyondTheBasicPlaneHaveTheirGlyphs) {
  if (!Exists(DejaVuSans)) GTEST_SKIP() << "DejaVu Sans is not installed";
  TTrueTypeManager m = TTrueTypeManager::FromFileData(ReadWholeFile(DejaVuSans), u"DejaVu Sans", {});
  const int g = m.GetIdxByUnicode(U'\U00010300');  // old italic letter A
  ASSERT_GT(g, 0);
  EXPECT_EQ(m.GetGlyph(g).Unicode, U'\U00010300');
  // The code units alone are no characters.
  EXPECT_EQ(m.GetIdxByUnicode(0xD800), 0);
}

TEST(TrueTypeErrors, MissingAndDamagedTablesRaise) {
  TTinyFont f;
  f.Glyphs = {TTinyFont::Simple(4), TTinyFont::Simple(4)};
  const std::string good = f.Build();
  EXPECT_NO_THROW(TTrueTypeManager::FromFileData(good, u"Tiny", {}));
  EXPECT_THROW(TTrueTypeManager::FromFileData(std::string(), u"Tiny", {}), Exception);
  // Each table in turn cut to four bytes, then dropped from the directory.
  const std::uint32_t n = U16(good, 4);
  for (std::uint32_t i = 0; i < n; ++i) {
    std::string bad = good;
    // Bytes 12 to 15 of the entry hold the big-endian length, which becomes 4.
    bad[12 + 16 * i + 12] = bad[12 + 16 * i + 13] = bad[12 + 16 * i + 14] = 0;
    bad[12 + 16 * i + 15] = 4;
    // Not every damaged table has to raise, so running through is accepted. An ETTFException must
    // carry this message, and an exception of another type escapes and fails the test.
    try {
      TTrueTypeManager m = TTrueTypeManager::FromFileData(bad, u"Tiny", {});
      bool used[96] = {true};
      std::string out;
      m.PrepareASCIIFont(used, out);
    } catch (const ETTFException& e) {
      EXPECT_STREQ(e.what(), "Cannot receive TTF info") << bad.substr(12 + 16 * i, 4);
    }
  }
  std::string noCmap = good;
  const std::size_t p = good.find("cmap");
  // The directory precedes the table data, so the first match is the tag there; changing it hides
  // the table from lookup.
  noCmap.replace(p, 4, "cmaq");
  EXPECT_THROW(TTrueTypeManager::FromFileData(noCmap, u"Tiny", {}), ETTFException);
}

TEST(TrueTypeSubset, FontToolsOpensTheSubset) {
  if (!Exists(LiberationSans)) GTEST_SKIP() << "Liberation Sans is not installed";
  if (ToolStatus("/usr/bin/python3 -c 'import fontTools'") != 0) GTEST_SKIP() << "python3-fonttools is not installed";
  TTrueTypeManager m = TTrueTypeManager::FromFileData(ReadWholeFile(LiberationSans), u"Liberation Sans", {});
  int idx[96];
  const char16_t* text = u"Привет, мир! Äöü ß";
  int n = 0;
  for (const char16_t* c = text; *c; ++c) idx[n++] = m.GetIdxByUnicode(*c);
  std::string font;
  m.PrepareFont(idx, n, font);
  const std::string path = OutDir() + "/subset.ttf";
  WriteFile(path, font);
  std::string out;
  ASSERT_EQ(ToolStatus("/usr/bin/python3 -c \"from fontTools.ttLib import TTFont; f = TTFont('" + path +
                    "', checkChecksums=2); f.ensureDecompiled(); print(f['maxp'].numGlyphs, "
                    "f.getGlyphID(f['cmap'].getcmap(1, 0).cmap[32]))\"",
                &out),
            0)
      << out;
  int glyphs = 0, first = 0;
  std::istringstream(out) >> glyphs >> first;
  EXPECT_EQ(first, m.GetGlyph(idx[0]).NewIndex);
  int used = 0;
  // Used also covers glyphs 0 and 1 and pulled-in components, so the total must equal the subset's
  // glyph count.
  for (int i = 0; i < m.GlyphCount(); ++i) used += m.GetGlyph(i).Used;
  EXPECT_EQ(glyphs, used);
}

TEST(TrueTypePlatform, WindowsFaceNameReadsTheSubstitutedFace) {
  // The file may exist while the font layer does not know the face, so both are checked.
  if (!Exists(LiberationSans) || !IsTrueTypeFontName(u"Liberation Sans", ANSI_CHARSET))
    GTEST_SKIP() << "Liberation Sans is not installed";
  TTrueTypeManager m(u"Arial", {});
  TTrueTypeManager file = TTrueTypeManager::FromFileData(ReadWholeFile(LiberationSans), u"Liberation Sans", {});
  EXPECT_EQ(m.GlyphCount(), file.GlyphCount());
  EXPECT_EQ(m.PostScriptName(), "LiberationSans");
  EXPECT_EQ(m.Ascent(), file.Ascent());
  EXPECT_EQ(m.Descent(), file.Descent());
  EXPECT_EQ(m.GetIdxByUnicode(U'Ж'), file.GetIdxByUnicode(U'Ж'));
  bool used[96] = {};
  used['H' - 32] = true;
  std::string a, b;
  m.PrepareASCIIFont(used, a);
  file.PrepareASCIIFont(used, b);
  // Byte equality shows that the font layer delivered the same tables as the file.
  EXPECT_EQ(a, b);
}
