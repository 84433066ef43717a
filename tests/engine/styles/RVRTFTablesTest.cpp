/*
 * Checks the tables an RTF writer builds before it writes text, and the functions that turn fonts,
 * colours and pictures into RTF keywords. Colours, fonts and style numbers are first added to the
 * tables; the lookups then return zero-based indexes, or -1 for something that was not added. The
 * keyword writers use those indexes, so a font or colour has to be in the tables before it is
 * written, or its keyword is left out. Picture tests write to memory streams and compare the text
 * at the start and end.
 */
#include <gtest/gtest.h>

#include <string>

#include "StyleTestUtil.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/styles/RVRTFTables.h"
#include "platform/graphics/Pictures.h"

namespace {
std::string Text(TMemoryStream& s) {
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}
}  // namespace

TEST(RVRTF, ColorTable) {
  TRVRTFTables tables;
  tables.AddColor(clRed);
  tables.AddColor(clBlue);
  // The second red adds no entry, and neither does clNone below. clWindowText does get one, which
  // makes three colours in all.
  tables.AddColor(clRed);
  tables.AddColor(clWindowText);
  tables.AddColor(clNone);
  EXPECT_EQ(tables.ColorList.Count(), 3);
  TCustomRVRTFTables& base = tables;
  EXPECT_EQ(base.GetColorIndex(clRed), 0);
  EXPECT_EQ(base.GetColorIndex(clBlue), 1);
  EXPECT_EQ(base.GetColorIndex(clWindowText), 2);
  EXPECT_EQ(base.GetColorIndex(clGreen), -1);
  base.ClearColors();
  EXPECT_EQ(base.GetColorIndex(clRed), -1);
}

TEST(RVRTF, ColorKeywordOnlyForTableEntries) {
  TRVRTFTables tables;
  tables.AddColor(clRed);
  tables.AddColor(clBlue);
  TRVAnsiString s = "\\x";
  // Blue has index 1 and red index 0. Green is not in the table and the third call has no table at
  // all, so both leave the string as it was.
  RTFAppendColorKeyword(s, "\\cf", &tables, clBlue);
  RTFAppendColorKeyword(s, "\\cb", &tables, clGreen);
  RTFAppendColorKeyword(s, "\\ulc", nullptr, clRed);
  RTFAppendColorKeyword(s, "\\cbpat", &tables, clRed);
  EXPECT_EQ(s, "\\x\\cf1\\cbpat0");
}

TEST(RVRTFTables, FontTableIsCaseInsensitiveAndPerCharset) {
  TRVRTFFontTable t;
  EXPECT_EQ(t.AddUnique(u"Arial", 0), 0);
  EXPECT_EQ(t.AddUnique(u"arial", 0), 0);
  // The same name with another charset is an entry of its own, so a lookup must match both;
  // charset 238 below finds nothing.
  EXPECT_EQ(t.AddUnique(u"ARIAL", 204), 1);
  EXPECT_EQ(t.AddUnique(u"\u00C9toile", 0), 2);
  EXPECT_EQ(t.Find(u"\u00E9TOILE", 0), 2);  // not only ASCII letters
  EXPECT_EQ(t.Find(u"Arial", 238), -1);
  EXPECT_EQ(t.Count(), 3);
}

TEST(RVRTFTables, FontsFromStyles) {
  TRVRTFTables tables;
  TFontInfo style(nullptr);
  style.FontName = u"Courier New";
  style.Charset = 204;
  // Neither name nor charset valid and not a root: nothing.
  EXPECT_EQ(tables.AddFontFromStyleEx(&style, TRVFontInfoProperties{rvfiBold}, false), -1);
  EXPECT_EQ(tables.FontTable.Count(), 0);
  // A root style must name some font, so with neither property valid it gets Arial and the default
  // charset.
  EXPECT_EQ(tables.AddFontFromStyleEx(&style, TRVFontInfoProperties{rvfiBold}, true), 0);
  EXPECT_EQ(tables.FontTable.Get(0)->FontName, u"Arial");
  EXPECT_EQ(tables.FontTable.Get(0)->Charset, DEFAULT_CHARSET);
  // Only the name counts as valid here, so the style's charset 204 is replaced by the default one.
  // The full style added next differs in charset and gets index 2.
  EXPECT_EQ(tables.AddFontFromStyleEx(&style, TRVFontInfoProperties{rvfiFontName}, false), 1);
  EXPECT_EQ(tables.FontTable.Get(1)->Charset, DEFAULT_CHARSET);
  EXPECT_EQ(tables.AddFontFromStyle(&style), 2);
  EXPECT_EQ(tables.GetFontStyleIndex(&style), 2);
  TFont font;
  font.SetName(u"courier new");
  font.SetCharset(204);
  EXPECT_EQ(tables.GetFontIndex(&font), 2);
  font.SetCharset(0);
  // Charset 0 makes this a different font, which is unknown until AddFont appends it at index 3.
  EXPECT_EQ(tables.GetFontIndex(&font), -1);
  EXPECT_EQ(tables.AddFont(&font), 3);
}

TEST(RVRTFTables, StyleSheetIndexes) {
  TRVRTFTables tables;
  TCustomRVRTFTables& base = tables;
  // The index is the place in the order of adding, so the two entries for 9 sit at 3 and 4. The
  // flag picks the second of such a pair; 5 has a single entry, which serves both requests.
  for (int n : {-1, 7, 8, 9, 9, 5}) base.AddStyleSheetMap(n);
  EXPECT_EQ(base.GetStyleSheetIndex(9, false), 3);  // paragraph style
  EXPECT_EQ(base.GetStyleSheetIndex(9, true), 4);   // its linked character style
  EXPECT_EQ(base.GetStyleSheetIndex(5, false), 5);
  EXPECT_EQ(base.GetStyleSheetIndex(5, true), 5);
  EXPECT_EQ(base.GetStyleSheetIndex(42, true), -1);
  base.ClearStyleSheetMap();
  EXPECT_EQ(base.GetStyleSheetIndex(9, false), -1);
}

TEST(RVRTFTables, FontPropsOfAMarkerFont) {
  TRVStyle sheet{nullptr};
  TRVRTFTables tables;
  TFont font;
  font.SetName(u"Symbol");
  font.SetCharset(204);
  font.SetSize(12);
  font.SetStyle(TFontStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut});
  font.SetColor(clRed);
  tables.AddFont(&font);
  tables.AddColor(clWindowText);
  tables.AddColor(clRed);
  TMemoryStream s;
  RTFWriteFontProps(&s, &font, &tables, &sheet);
  // The size is in half-points, 2 * 12 = 24. Charset 204 is the Russian one and brings language
  // 1049. Red is \cf1 because clWindowText was added before it.
  EXPECT_EQ(Text(s), "\\f0\\b\\i\\ul\\strike\\fs24\\lang1049\\cf1");
  // The default charset, an automatic colour and a font the table lacks add nothing of theirs.
  TFont plain;
  plain.SetName(u"Nowhere");
  plain.SetSize(10);
  TMemoryStream s2;
  RTFWriteFontProps(&s2, &plain, &tables, &sheet);
  // clWindowText is in the table at index 0, yet as the font's automatic colour it still writes no
  // \cf.
  EXPECT_EQ(Text(s2), "\\fs20");
}

TEST(RVRTFPictures, GoalsAreCappedKeepingTheRatio) {
  struct Case {
    int w, h, rw, rh;
  };
  // The longer side is cut to 31681 and the other follows in proportion: 10000 * 31681 / 40000 =
  // 7920.25 gives 7920. Sizes within the limit pass unchanged, and 0 x 0 must not lead to a
  // division by zero.
  for (const Case c : {Case{30000, 15000, 30000, 15000}, Case{40000, 10000, 31681, 7920},
                       Case{10000, 40000, 7920, 31681}, Case{31681, 31681, 31681, 31681}, Case{0, 0, 0, 0}}) {
    int w = c.w, h = c.h;
    RTFLimitPictureSize(w, h);
    EXPECT_EQ(w, c.rw) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.rh) << c.w << "x" << c.h;
  }
}

TEST(RVRTFPictures, PngAsPngAndAsBinary) {
  TBitmap bmp;
  bmp.SetSize(3, 2);
  std::unique_ptr<TGraphic> png = GraphicHandler->GraphicToPng(&bmp);
  ASSERT_TRUE(png);
  TMemoryStream raw;
  png->SaveToStream(raw);
  TRVStyle sheet{nullptr};
  TMemoryStream hex, bin;
  RTFWritePicture(&hex, &sheet, png.get(), 0, 0, TRVRTFOptions{rvrtfSavePngAsPng}, nullptr);
  RTFWritePicture(&bin, &sheet, png.get(), 6, 0, TRVRTFOptions{rvrtfSavePngAsPng, rvrtfSavePicturesBinary}, nullptr);
  const std::string h = Text(hex), b = Text(bin);
  // The goal size is in twips, 15 per pixel, so 3 x 2 pixels become 45 x 30. The hex digits are
  // the PNG signature; rfind with position 0 tests only the start of the text.
  EXPECT_EQ(h.rfind("{\\pict\\picwgoal45\\pichgoal30\\pngblip\\picw3\\pich2 89504e47", 0), 0u) << h.substr(0, 80);
  // Hex output takes two characters for each byte of the picture, plus the header and the closing
  // brace.
  EXPECT_EQ(h.size(),
            std::string("{\\pict\\picwgoal45\\pichgoal30\\pngblip\\picw3\\pich2 }").size() + 2 * raw.GetSize());
  // A requested width of 6 for a 3-pixel picture gives a horizontal scale of 200 percent, while
  // height 0 adds no vertical scale. The byte count after \bin tells a reader how much raw data
  // follows, so it must be exact.
  const std::string head = "{\\pict\\picscalex200\\picwgoal45\\pichgoal30\\pngblip\\picw3\\pich2 {\\bin" +
                           std::to_string(raw.GetSize()) + " ";
  ASSERT_EQ(b.rfind(head, 0), 0u) << b.substr(0, 90);
  EXPECT_EQ(b.substr(head.size(), 4), "\x89PNG");
  EXPECT_EQ(b.substr(b.size() - 2), "}}");
  TMemoryStream none;
  RTFWritePicture(&none, &sheet, nullptr, 0, 0, {}, nullptr);
  EXPECT_EQ(none.GetSize(), 0);
}

TEST(RVRTFPictures, BitmapAsDibWithAWhiteBackground) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf32bit);
  bmp.SetSize(2, 2);
  TRVStyle sheet{nullptr};
  TMemoryStream s;
  RTFWritePicture(&s, &sheet, &bmp, 0, 0, {}, nullptr);
  const std::string t = Text(s);
  EXPECT_EQ(t.rfind("{\\pict\\picwgoal30\\pichgoal30\\dibitmap0\\wbmwidthbytes", 0), 0u) << t.substr(0, 80);
  // The header begins with its own size, 40 bytes, which is 28000000 as little-endian hex.
  EXPECT_NE(t.find("\\picw2\\pich2 28000000"), std::string::npos) << t.substr(0, 120);  // the info header follows
  EXPECT_EQ(t.back(), '}');
}
