// The RTF reader's document tables: fonts with their charsets and code pages, the colour table
// with its automatic colour, the style sheet, and the decoding of 8-bit names and text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RTFEventRecorder.h"
#include "RTFTestRead.h"
#include "formats/rtf/RVRTFDocTables.h"
#include "formats/rtf/RVRTFReader.h"
#include "platform/base/Classes.h"

namespace {

// Expected texts are written as UTF-8 literals, while the reader's names and titles are UTF-16, so
// a literal goes through here before it is compared.
std::u16string TableU(const char* utf8) { return Utf8ToUnicode(utf8); }

}  // namespace

TEST(RTFDocTablesTest, FontTableNumbersNamesFamiliesAndCharsets) {
  TRVRTFReader reader(nullptr);
  ASSERT_EQ(ReadString(reader,
                       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
                       "{\\f1\\fswiss\\fcharset204{\\*\\panose 020b0604020202020204}Arial Cyr;}"
                       "{\\f2\\fnil\\fcharset0 Arial Cyr;}{\\f3\\ftech\\fcharset2 Symbol;}"
                       "{\\f4\\fbidi\\fcharset177 David (Hebrew);}{\\f5\\fcharset300 Mac;}"
                       "{\\f6\\fcharset-5\\fmodern Courier;}}}"),
            rtf_ec_OK);
  TRVRTFFontList& fonts = *reader.FontTable();
  // An ASSERT, because the loop below asks for entries 0 to 6 and must not run on a shorter list.
  ASSERT_EQ(fonts.Count(), 7);
  struct Case {
    int Number;
    const char* Name;
    TRVRTFFontFamily Family;
    int Charset;
  };
  // A script suffix leaves the name only when the charset agrees with it: "Arial Cyr" with charset
  // 204 becomes "Arial", but with charset 0 it stays whole. Likewise "David (Hebrew)" with 177
  // becomes "David". Charset numbers that do not fit a byte are not kept: 300 is expected as 77
  // and -5 as 1. The nested "\panose" group must add nothing to the name around it.
  const Case cases[] = {{0, "Times New Roman", rtf_ff_Roman, 0}, {1, "Arial", rtf_ff_Swiss, 204},
                        {2, "Arial Cyr", rtf_ff_Default, 0},     {3, "Symbol", rtf_ff_Symbol, 2},
                        {4, "David", rtf_ff_BiDi, 177},          {5, "Mac", rtf_ff_Default, 77},
                        {6, "Courier", rtf_ff_Modern, 1}};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fonts.Get(i)->Number, cases[i].Number);
    EXPECT_EQ(fonts.Get(i)->Name, TableU(cases[i].Name));
    EXPECT_EQ(fonts.Get(i)->Family, cases[i].Family);
    EXPECT_EQ(fonts.Get(i)->Charset, cases[i].Charset);
  }
}

TEST(RTFDocTablesTest, FontNumbersFallBackToTheDefaultFontAndNeverGoNegative) {
  TRVRTFFontList fonts;
  // The result is a position in the list, not a font number. An empty list also gives 0, so 0
  // alone does not prove that there is an entry to read.
  EXPECT_EQ(fonts.GetFontIndex(7, 0), 0);  // empty list
  fonts.Add(3);
  fonts.Add(5);
  fonts.Add(0);
  fonts.Add(5);  // a second font with a number already taken: the first one is found
  EXPECT_EQ(fonts.GetFontIndex(5, 0), 1);
  // The list holds 3, 5, 0, 5. Number 7 is missing, so the default number 0 is looked up and found
  // at position 2. With default 9, which is missing too, the answer on the next line is position
  // 0.
  EXPECT_EQ(fonts.GetFontIndex(7, 0), 2);
  EXPECT_EQ(fonts.GetFontIndex(7, 9), 0);
  EXPECT_EQ(fonts.GetFontIndex(-2147483647 - 1, 3), 0);
  fonts.Clear();
  // Number 5 was at position 1 before the list was cleared; a lookup that kept its old results
  // would still give 1 here.
  EXPECT_EQ(fonts.GetFontIndex(5, 5), 0);
}

TEST(RTFDocTablesTest, ColourTableWithTheAutomaticColour) {
  TRVRTFReader reader(nullptr);
  ASSERT_EQ(ReadString(reader,
                       "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue255;"
                       "\\red999\\green-4\\blue2147483647;}}"),
            rtf_ec_OK);
  const TRVRTFColorList& colors = *reader.ColorTable();
  ASSERT_EQ(colors.Count(), 4);
  // The colour table opens with a bare ";", an entry without components. It takes index 0 as the
  // automatic colour, so the first written colour is index 1.
  EXPECT_EQ(colors.Get(0), clWindowText);
  EXPECT_EQ(colors.Get(1), 0x0000FF);
  // TColor keeps red in the lowest byte and blue in the highest: red 0, green 128, blue 255 gives
  // 0xFF8000.
  EXPECT_EQ(colors.Get(2), 0xFF8000);
  // Components out of range stay within their byte.
  EXPECT_EQ(colors.Get(3), 0xFF00FF);
}

TEST(RTFDocTablesTest, ColourIndexesFromTheTextAreBoundsChecked) {
  TRVRTFReader reader(nullptr);
  std::vector<TColor> seen;
  // The expected red for "\cf1" depends on this event coming while the state still holds what was
  // set inside the outer group.
  reader.OnEndParsing = [&](TObject*) { seen.push_back(reader.RTFState()->CharProps()->FColor); };
  // The table has two entries, so 1 is the last valid index and 2 is the first one past the end.
  // Since one reader serves the five documents, the red of the first read must not survive into
  // the second.
  for (const char* word : {"\\cf1", "\\cf2", "\\cf0", "\\cf-1", "\\cf2147483647"}) {
    const std::string rtf = std::string("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}") + word + " x}";
    ASSERT_EQ(ReadString(reader, rtf), rtf_ec_OK) << word;
  }
  const std::vector<TColor> expected{0x0000FF, clWindowText, clWindowText, clWindowText, clWindowText};
  EXPECT_EQ(seen, expected);
}

TEST(RTFDocTablesTest, StyleSheetEntries) {
  TRVRTFReader reader(nullptr);
  int raised = 0;
  // Setting a handler is what makes the reader fill the style sheet; the test after this one reads
  // without it and gets no entries. The event comes once for the whole table, not once per style.
  reader.OnStyleSheet = [&](TObject*) { ++raised; };
  ASSERT_EQ(ReadString(reader,
                       "{\\rtf1{\\stylesheet{\\ql\\fs24 Normal;}{\\s1\\sbasedon0\\snext1\\b\\fs32 heading 1;}"
                       "{\\s2\\sbasedon1\\qc\\b Heading;}{\\*\\cs10\\additive\\sqformat Default Paragraph Font;}"
                       "{\\*\\ts11\\tsrowd\\shidden Normal Table;}{\\ds12 Section;}"
                       "{\\s3\\sbasedon77\\slink10  Spaced  ;}}}"),
            rtf_ec_OK);
  EXPECT_EQ(raised, 1);
  const TRVRTFStyleSheet& ss = *reader.StyleSheet();
  // The loop below runs to the sheet's own count, so a larger count would read past the end of the
  // cases.
  ASSERT_EQ(ss.Count(), 7);
  struct Case {
    const char* Name;
    int Number;
    TRVRTFStyleSheetType Type;
    int BasedOn, Next, Link;
  };
  // BasedOn, Next and Link are positions in the sheet, not style numbers: "\slink10" becomes 3
  // because style 10 is the fourth entry. "\sbasedon77" names no style and gives -1, as does a
  // missing word. "Normal" has no "\s" and counts as number 0, which "\sbasedon0" finds. "heading
  // 1" names itself as next style, so an entry must be findable while it is still being read.
  const Case cases[] = {{"Normal", 0, rtf_sst_Par, -1, -1, -1},
                        {"heading 1", 1, rtf_sst_Par, 0, 1, -1},
                        {"Heading", 2, rtf_sst_Par, 1, -1, -1},
                        {"Default Paragraph Font", 10, rtf_sst_Char, -1, -1, -1},
                        {"Normal Table", 11, rtf_sst_Table, -1, -1, -1},
                        {"Section", 12, rtf_sst_Sect, -1, -1, -1},
                        {"Spaced", 3, rtf_sst_Par, -1, -1, 3}};
  for (int i = 0; i < ss.Count(); ++i) {
    SCOPED_TRACE(i);
    const TRVRTFStyleSheetEntry* e = ss.Get(i);
    EXPECT_EQ(e->FName, TableU(cases[i].Name));
    EXPECT_EQ(e->FNumber, cases[i].Number);
    EXPECT_EQ(e->FStyleType, cases[i].Type);
    EXPECT_EQ(e->FBasedOnIndex, cases[i].BasedOn);
    EXPECT_EQ(e->FNextIndex, cases[i].Next);
    EXPECT_EQ(e->FLinkIndex, cases[i].Link);
  }
  EXPECT_EQ(ss.Get(2)->ParaProps()->FAlignment, rtf_al_Center);
  EXPECT_TRUE(ss.Get(2)->CharProps()->FStyle.Contains(fsBold));
  // The size is kept in half-points, as "\fs" gives it: 32 is 16 points.
  EXPECT_EQ(ss.Get(1)->CharProps()->FSizeDouble, 32);
  EXPECT_TRUE(ss.Get(3)->FAdditive);
  EXPECT_TRUE(ss.Get(3)->FQuickAccess);
  EXPECT_TRUE(ss.Get(4)->FHidden);
}

TEST(RTFDocTablesTest, StyleSheetIsSkippedWithoutItsEvent) {
  TRVRTFReader reader(nullptr);
  ASSERT_EQ(ReadString(reader, "{\\rtf1{\\stylesheet{\\s1 Heading;}}}"), rtf_ec_OK);
  EXPECT_EQ(reader.StyleSheet()->Count(), 0);
}

TEST(RTFDocTablesTest, StyleNumbersInTheTextGiveEntryIndexesOrMinusOne) {
  TRVRTFReader reader(nullptr);
  // The handler does nothing but has to be there: without it the sheet stays empty and no style
  // number could be resolved.
  reader.OnStyleSheet = [](TObject*) {};
  std::vector<std::pair<int, int>> seen;  // paragraph, character
  reader.OnEndParsing = [&](TObject*) {
    seen.emplace_back(reader.RTFState()->ParaProps()->FStyleSheetIndex,
                      reader.RTFState()->CharProps()->FStyleSheetIndex);
  };
  for (const char* words : {"\\s2\\cs10", "\\s5\\cs-1", "\\s10\\cs2"}) {
    const std::string rtf = std::string("{\\rtf1{\\stylesheet{Normal;}{\\s2 Two;}{\\*\\cs10 Ten;}}") + words + " x}";
    ASSERT_EQ(ReadString(reader, rtf), rtf_ec_OK) << words;
  }
  // The sheet holds numbers 0, 2 and 10 at positions 0, 1 and 2. Lookup goes by number alone,
  // whatever the kind of style: "\s10" finds the character style at 2 and "\cs2" the paragraph
  // style at 1.
  const std::vector<std::pair<int, int>> expected{{1, 2}, {-1, -1}, {2, 1}};
  EXPECT_EQ(seen, expected);
}

TEST(RTFDocTablesTest, FontIndexesFromTheTextFallBackToTheDefaultFont) {
  TRVRTFReader reader(nullptr);
  std::vector<int> seen;
  reader.OnEndParsing = [&](TObject*) { seen.push_back(reader.RTFState()->CharProps()->FFontIndex); };
  const char* table = "{\\fonttbl{\\f4 A;}{\\f5 B;}{\\f0 C;}}";
  for (const char* words : {"\\deff0\\f5", "\\deff0\\f7", "\\deff9\\f7", "\\deff0\\f-2147483648"}) {
    // The words come twice. Before the table they meet an empty font list; after it, "\plain"
    // resets the character properties and the words are resolved against the full table, which is
    // what the test sees.
    const std::string rtf = std::string("{\\rtf1") + words + table + "\\plain" + words + " x}";
    ASSERT_EQ(ReadString(reader, rtf), rtf_ec_OK) << words;
  }
  // Fonts 4, 5 and 0 are at positions 0, 1 and 2. "\f5" gives 1; "\f7" falls back to "\deff0" at
  // 2; with "\deff9" neither number exists, so the result is 0.
  const std::vector<int> expected{1, 2, 0, 2};
  EXPECT_EQ(seen, expected);
}

// Names and texts in 8-bit code pages: the document's "\ansicpg" for names, the font's charset for
// the current code page of text.
TEST(RTFDocTablesTest, NamesDecodeInTheDocumentCodePage) {
  struct Case {
    const char* CodePage;
    const char* Bytes;
    const char* Expected;
  };
  const Case cases[] = {
      {"1251", "\\'d2\\'e5\\'ea\\'f1\\'f2", "Текст"}, {"1253", "\\'c5\\'eb\\'eb\\'e7\\'ed\\'e9\\'ea\\'dc", "Ελληνικά"},
      {"1255", "\\'f2\\'e1\\'f8\\'e9\\'fa", "עברית"}, {"1256", "\\'da\\'d1\\'c8\\'ed", "عربي"},
      {"932", "\\'93\\'fa\\'96\\'7b", "日本"},        {"936", "\\'d6\\'d0\\'ce\\'c4", "中文"},
      {"949", "\\'c7\\'d1\\'b1\\'db", "한글"},        {"950", "\\'a4\\'a4\\'a4\\'e5", "中文"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.CodePage);
    TRVRTFReader reader(nullptr);
    reader.OnStyleSheet = [](TObject*) {};
    // The font entry has no "\fcharset", so its name too depends on "\ansicpg". In the double-byte
    // pages the escaped bytes must be gathered before decoding: the second character of the 932
    // case ends in 7b, which alone would be "{".
    const std::string rtf = std::string("{\\rtf1\\ansi\\ansicpg") + c.CodePage + "{\\fonttbl{\\f0 " + c.Bytes +
                            ";}}{\\stylesheet{\\s1 " + c.Bytes + ";}}{\\info{\\title " + c.Bytes + "}}}";
    ASSERT_EQ(ReadString(reader, rtf), rtf_ec_OK);
    ASSERT_EQ(reader.CodePage(), static_cast<unsigned>(std::stoi(c.CodePage)));
    EXPECT_EQ(reader.FontTable()->Get(0)->Name, TableU(c.Expected));
    EXPECT_EQ(reader.StyleSheet()->Get(0)->FName, TableU(c.Expected));
    EXPECT_EQ(reader.DocProps()->FTitle, TableU(c.Expected));
  }
}

TEST(RTFDocTablesTest, CurrentCodePageFollowsTheFontCharset) {
  struct Case {
    const char* Font;
    unsigned Expected;
  };
  // With "\ansicpg1250" as the document's code page.
  const Case cases[] = {{"\\fcharset204", 1251}, {"\\fcharset161", 1253},
                        {"\\fcharset177", 1255}, {"\\fcharset178", 1256},
                        {"\\fcharset128", 932},  {"\\fcharset134", 936},
                        {"\\fcharset129", 949},  {"\\fcharset136", 950},
                        {"\\fcharset0", 1252},   {"", 1250},  // no charset of its own: the document's code page
                        {"\\fcharset254", 1252}, {"\\fcharset77", 1252}};
  // "\fcharset0" is a charset of its own and gives 1252, unlike a font without the word, which
  // gives the document's 1250. Charsets 254 (OEM) and 77 (Mac) also give 1252, because their text
  // is converted to that page before it is decoded.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Font);
    TRVRTFReader reader(nullptr);
    unsigned seen = 0;
    reader.OnEndParsing = [&](TObject*) { seen = reader.GetCurrentCodePage(); };
    const std::string rtf = std::string("{\\rtf1\\ansicpg1250{\\fonttbl{\\f0") + c.Font + " F;}}\\f0 x}";
    ASSERT_EQ(ReadString(reader, rtf), rtf_ec_OK);
    EXPECT_EQ(seen, c.Expected);
  }
  // A font index outside the table: the document's code page.
  TRVRTFReader reader(nullptr);
  // This document has no font table at all, so no font index can name an entry.
  unsigned seen = 0;
  reader.OnEndParsing = [&](TObject*) { seen = reader.GetCurrentCodePage(); };
  ASSERT_EQ(ReadString(reader, "{\\rtf1\\ansicpg1251 x}"), rtf_ec_OK);
  EXPECT_EQ(seen, 1251u);
}

TEST(RTFDocTablesTest, UnicodeInNamesSkipsUcFallbackBytes) {
  // "\uc" 0, 1 and 2: the fallback bytes after "\u" are skipped as many as "\uc" says.
  struct Case {
    const char* Rtf;
    const char* Expected;
  };
  // In the first case one space ends the control word and only the second belongs to the name. In
  // the third, an escape such as "\'cf" counts as one fallback byte, not as four characters.
  const Case cases[] = {
      {"\\uc0\\u1055\\u1088  ok", "Пр ok"},
      {"\\uc1\\u1055?\\u1088?ok", "Прok"},
      {"\\uc2\\u1055\\'cf\\'cf\\u1088??ok", "Прok"},
      {"\\u1055?x", "Пx"},  // one after a reset
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Rtf);
    TRVRTFReader reader(nullptr);
    reader.OnStyleSheet = [](TObject*) {};
    const std::string rtf = std::string("{\\rtf1{\\fonttbl{\\f0 ") + c.Rtf + ";}}{\\stylesheet{\\s1 " + c.Rtf + ";}}}";
    ASSERT_EQ(ReadString(reader, rtf), rtf_ec_OK);
    EXPECT_EQ(reader.FontTable()->Get(0)->Name, TableU(c.Expected));
    EXPECT_EQ(reader.StyleSheet()->Get(0)->FName, TableU(c.Expected));
  }
}

TEST(RTFDocTablesTest, ConversionsFallBackToQuestionMarks) {
  TRVRTFReader reader(nullptr);
  EXPECT_EQ(reader.AnsiToUnicode("", 1251), u"");
  EXPECT_EQ(reader.AnsiToUnicode("\xcf", 1251), u"П");
  // A code page that does not exist: the system ANSI code page (1252).
  EXPECT_EQ(reader.AnsiToUnicode("\xe9", 12345), u"é");
  ASSERT_EQ(ReadString(reader, "{\\rtf1\\ansicpg1251 x}"), rtf_ec_OK);
  // UnicodeToAnsi takes no code page and uses the document's, so the read with "\ansicpg1251" has
  // to come first. The expected string is in two pieces because "e" is a hex digit and would
  // otherwise become part of the "\xcf" escape.
  EXPECT_EQ(reader.UnicodeToAnsi(u"Пé"),
            "\xcf"
            "e");  // best fit for the letter 1251 lacks
  EXPECT_EQ(reader.UnicodeToAnsi(u"日"), "?");
}

TEST(RTFDocTablesTest, OEMAndMacBytesBecomeWindows1252) {
  TRVAnsiString mac = "A\x8e\x80\xff";
  // The conversion changes the string in place. Mac 8e and 80 are é and Ä, which 1252 has at e9
  // and c4; the last byte, ff, has no counterpart there and becomes "?".
  RTFConvertMacText(mac);
  EXPECT_EQ(mac, "A\xe9\xc4?");
  TRVAnsiString oem = "b\x81\xb3\xc4\xda\xe1";
  // Box-drawing characters are missing from 1252 and get look-alikes: b3 becomes "|", c4 "-" and
  // da "+". Letters keep their meaning: 81 is ü and e1 is ß.
  RTFConvertOEMText(oem);
  EXPECT_EQ(oem, "b\xfc|-+\xdf");
}

// Body text: 8-bit runs are reported as they are and read in the code page of their font (as the
// builder does); "\u" runs come as Unicode with "\uc" fallback bytes skipped.
TEST(RTFDocTablesTest, BodyTextDecodesInTheCodePageOfItsFont) {
  struct Case {
    const char* Font;
    const char* Bytes;
    const char* Expected;
  };
  const Case cases[] = {
      {"\\fcharset204", "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2", "Привет"},
      {"", "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2", "Привет"},  // no charset: "\ansicpg1251"
      {"\\fcharset161", "\\'e1\\'e5\\'e9\\'e1", "αεια"},
      {"\\fcharset177", "\\'f9\\'ec\\'e5\\'ed", "שלום"},
      {"\\fcharset178", "\\'d3\\'e1\\'c7\\'e3", "سلام"},
      {"\\fcharset128", "\\'93\\'fa\\'96\\'7b\\'8c\\'ea", "日本語"},
      {"\\fcharset134", "\\'d6\\'d0\\'ce\\'c4", "中文"},
      {"\\fcharset129", "\\'c7\\'d1\\'b1\\'db", "한글"},
      {"\\fcharset136", "\\'a4\\'a4\\'a4\\'e5", "中文"},
      {"\\fcharset77", "caf\\'8e", "café"},
      {"\\fcharset254", "\\'82t\\'82", "été"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    TRVRTFReader reader(nullptr);
    TRTFEventRecorder rec;
    rec.Attach(reader, false);
    std::u16string text;
    // Decoding has to happen inside the callback, while the reader's current font is still the one
    // of this text. Each event is decoded by itself, so the two bytes of a double-byte character
    // must arrive in the same event.
    rec.OnTextSeen = [&](TRVRTFReader& r) {
      const std::string& last = rec.Events.back();
      // Two characters go at the front and the closing quote at the end: P"abc" has length 6, so
      // three characters are taken from position 2.
      const std::string bytes = last.substr(2, last.size() - 3);  // P"..."
      text += r.AnsiToUnicode(bytes, r.GetCurrentCodePage());
    };
    const std::string rtf =
        std::string("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0") + c.Font + " F;}}\\f0 " + c.Bytes + "}";
    ASSERT_EQ(TRTFEventRecorder::Read(reader, rtf), rtf_ec_OK);
    EXPECT_EQ(text, TableU(c.Expected));
  }
}

TEST(RTFDocTablesTest, UnicodeBodyTextSkipsUcFallbackBytes) {
  struct Case {
    const char* Rtf;
    const char* Expected;
  };
  const Case cases[] = {
      {"\\uc0\\u1055\\u1088 ok", "uP\"Пр\" | C\"ok\""},
      {"\\uc1\\u1055?\\u1088?ok", "uP\"Пр\" | C\"ok\""},
      {"\\uc2\\u1055\\'cf\\'cf\\u1088??ok", "uP\"Пр\" | C\"ok\""},
      {"{\\uc2\\plain\\u-3913??}x", "uP\"\xef\x82\xb7\" | C\"x\""},  // negative: TableU+F0B7; "\plain" keeps "\uc"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Rtf);
    TRVRTFReader reader(nullptr);
    TRTFEventRecorder rec;
    rec.Attach(reader);
    ASSERT_EQ(TRTFEventRecorder::Read(reader, std::string("{\\rtf1 ") + c.Rtf + "}"), rtf_ec_OK);
    EXPECT_EQ(rec.Joined(), c.Expected);
  }
}

TEST(RTFDocTablesTest, ManyTableEntriesWithLookupsBetweenThemStayCheap) {
  // Style and font numbers looked up between every pair of entries: each lookup must not walk
  // or rebuild the whole table.
  std::string rtf = "{\\rtf1{\\fonttbl";
  constexpr int n = 60000;
  for (int i = 0; i < n; ++i) rtf += "\\f" + std::to_string(i) + " F;";
  rtf += "}{\\stylesheet";
  // Number n is never defined, so each of these lookups is a miss, the dearest case for a search
  // by scanning: about 60000 * 60000 / 2 = 1.8 billion comparisons in total. Coming right after a
  // new entry, it would also force a rebuild of an index that is dropped on every addition.
  for (int i = 0; i < n; ++i) rtf += "{\\s" + std::to_string(i) + " S;}\\s" + std::to_string(n);
  rtf += "}";
  // Fonts are asked for from the highest number down, starting with the missing 60000, and styles
  // from 0 up, so remembering only the last hit does not help.
  for (int i = 0; i < n; ++i) rtf += "\\f" + std::to_string(n - i) + "\\s" + std::to_string(i);
  rtf += "}";
  TRVRTFReader reader(nullptr);
  reader.OnStyleSheet = [](TObject*) {};
  // No time limit is checked here; a lookup that walks the table shows up only as a very slow run.
  ASSERT_EQ(ReadString(reader, rtf), rtf_ec_OK);
  EXPECT_EQ(reader.FontTable()->Count(), n);
  EXPECT_EQ(reader.StyleSheet()->Count(), n);
  EXPECT_EQ(reader.StyleSheet()->GetEntry(n - 1), n - 1);
  EXPECT_EQ(reader.StyleSheet()->GetEntry(n), -1);
}
