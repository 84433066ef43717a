// Fields in the RTF reader: the instruction and its result, the field kinds the reader makes
// objects of (SEQ, PAGE, NUMPAGES, DOCPROPERTY Pages, SYMBOL, INCLUDEPICTURE), and the first
// argument of an instruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "RTFEventRecorder.h"
#include "RTFTestRead.h"
#include "formats/rtf/RVRTFReader.h"
#include "platform/base/Classes.h"
#include "platform/graphics/Pictures.h"

namespace {

// Only the instruction carries the ignorable-destination mark. Both strings go in unescaped, so a
// field switch must arrive as two RTF backslashes: "\\\\* roman" in C++ is "\\* roman" in RTF and
// "\* roman" in the field code.
std::string FieldGroup(const std::string& instruction, const std::string& result) {
  return "{\\field{\\*\\fldinst " + instruction + "}{\\fldrslt " + result + "}}";
}

// A document of one field.
std::string Field(const std::string& instruction, const std::string& result) {
  // The document has no font table, code page or default size, so tests that look at the character
  // state see the reader's own defaults, such as an empty font name.
  return "{\\rtf1 " + FieldGroup(instruction, result) + "}";
}

// What the control word "\probe" in a document sees: the field code and whether the text around
// it is read.
struct Probe {
  // Codes and Read grow together, one entry for each probe met in reading order. A test that
  // clears only Codes leaves the older entries in Read, so the indexes no longer match after that.
  std::vector<std::u16string> Codes;
  std::vector<bool> Read;
  // The handler keeps references to both this object and the reader, so a Probe must stay where it
  // was built, neither copied nor moved, until the reads are over.
  explicit Probe(TRVRTFReader& reader) {
    reader.OnTranslateKeyword = [this, &reader](TObject*, const TRVAnsiString& keyword, int, bool, TRVAnsiString&,
                                                bool&) {
      if (keyword != "probe") return;
      Codes.push_back(reader.RTFState()->FieldCode());
      // The keyword event also comes for text that is being skipped, and the tests rely on this: a
      // skipped result still adds an entry, with false, while a result that is never reached adds
      // none.
      Read.push_back(reader.RTFState()->rds == rdsNorm);
    };
  }
};

}  // namespace

// Start counts from 1, and Start and Len cover the argument with its quotes while Value leaves
// them out. In the first row "HYPERLINK " takes 10 characters, so the opening quote is at 11, and
// the 14 characters of the address plus two quotes make 16. No argument gives an empty value with
// 0 and 0.
TEST(RTFFieldsTest, FirstArgumentOfAnInstruction) {
  TRVRTFReader reader(nullptr);
  struct Case {
    const char16_t* Code;
    bool IgnorePrefixes;
    const char16_t* Value;
    int Start, Len;
  };
  // IgnorePrefixes decides what a leading switch means: with true "\l" is stepped over and "Name"
  // is found at 14, with false the same code has no argument. A switch after the argument, as "\d"
  // behind pic.png, changes nothing either way.
  const Case cases[] = {
      {u"HYPERLINK \"http://a.b/c d\" \\o \"tip\"", true, u"http://a.b/c d", 11, 16},
      {u"HYPERLINK \\l \"Name\"", true, u"Name", 14, 6},
      {u"HYPERLINK \\l \"Name\"", false, u"", 0, 0},
      {u"HYPERLINK \\\\server", false, u"", 0, 0},
      {u"INCLUDEPICTURE pic.png \\d", false, u"pic.png", 16, 7},
      {u"SEQ Figure \\* ROMAN", true, u"Figure", 5, 6},
      {u" leading", true, u"leading", 2, 7},
      {u"X \"", true, u"\"", 3, 1},
      {u"X \"unterminated", true, u"unterminate", 3, 13},
      {u"NOARG", true, u"", 0, 0},
      {u"", true, u"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(UnicodeToUtf8(c.Code));
    // Starting from -1 makes the rows that expect 0 prove that the call sets both outputs even
    // when it finds no argument.
    int start = -1, len = -1;
    EXPECT_EQ(reader.GetFieldCommandValueEx(c.Code, start, len, c.IgnorePrefixes), c.Value);
    EXPECT_EQ(start, c.Start);
    EXPECT_EQ(len, c.Len);
  }
  // These checks are case-sensitive and look at the very start of the code, so a leading space or
  // lower case fails. PAGEREF counts as a hyperlink too, since it leads to a bookmark.
  EXPECT_TRUE(reader.IsHyperlinkField(u"HYPERLINK \"x\""));
  EXPECT_TRUE(reader.IsHyperlinkField(u"PAGEREF _Toc1"));
  EXPECT_FALSE(reader.IsHyperlinkField(u" HYPERLINK"));
  EXPECT_FALSE(reader.IsHyperlinkField(u"hyperlink"));
  EXPECT_TRUE(reader.IsMergeField(u"MERGEFIELD Name"));
}

// The field code has to outlive the instruction group and be visible in the state while the result
// is read, because that is where the link's text comes from.
TEST(RTFFieldsTest, HyperlinkCodeTravelsIntoTheResult) {
  TRVRTFReader reader(nullptr);
  Probe probe(reader);
  ASSERT_EQ(ReadString(reader, Field("HYPERLINK \"http://x.org/\"", "\\probe click") + "\\probe"), rtf_ec_OK);
  ASSERT_EQ(probe.Codes.size(), 1u);  // the second probe lies after the outermost group
  EXPECT_EQ(probe.Codes[0], u"HYPERLINK \"http://x.org/\"");
  EXPECT_TRUE(probe.Read[0]);
  // An instruction written in pieces, with Unicode and 8-bit characters in the document's code page.
  probe.Codes.clear();
  ASSERT_EQ(ReadString(reader,
                       "{\\rtf1\\ansicpg1251 {\\field{\\*\\fldinst {HYPERLINK }{\"\\'cf\\u1088?\"}}"
                       "{\\fldrslt \\probe x}}}"),
            rtf_ec_OK);
  ASSERT_EQ(probe.Codes.size(), 1u);
  EXPECT_EQ(probe.Codes[0], u"HYPERLINK \"Пр\"");
  // Double-byte characters of the document's code page.
  probe.Codes.clear();
  // Each character here is two separate hex escapes that must be paired before conversion: 93 FA
  // is "日" and 96 7B is "本". The trail byte 7B is also the code of an opening brace, so it must be
  // taken as data and not as the start of a group.
  ASSERT_EQ(ReadString(reader,
                       "{\\rtf1\\ansicpg932 {\\field{\\*\\fldinst HYPERLINK \"\\'93\\'fa\\'96\\'7b\"}"
                       "{\\fldrslt \\probe x}}}"),
            rtf_ec_OK);
  ASSERT_EQ(probe.Codes.size(), 1u);
  EXPECT_EQ(probe.Codes[0], u"HYPERLINK \"日本\"");
  // Other fields do not hand their code to the result.
  probe.Codes.clear();
  ASSERT_EQ(ReadString(reader, Field("DATE \\@ \"d\"", "\\probe 1")), rtf_ec_OK);
  ASSERT_EQ(probe.Codes.size(), 1u);
  EXPECT_EQ(probe.Codes[0], u"");
}

TEST(RTFFieldsTest, PageAndPageCountFieldsReplaceTheirResult) {
  struct Case {
    const char* Instruction;
    bool Count;
    TRVRTFPageNumberType Type;
  };
  // The letter case of the format word picks the variant: "roman" is lower, "ROMAN" is upper.
  // MERGEFORMAT after a format does not replace it. Field names match in any case and after a
  // leading space, and DOCPROPERTY Pages stays decimal even with a roman switch.
  const Case cases[] = {
      {"PAGE", false, rtf_pntDefault},
      {"PAGE \\\\* roman", false, rtf_pntLowerRoman},
      {"PAGE \\\\* ArabicDash", false, rtf_pntDecimalDash},
      {"PAGE \\\\* Arabic \\\\* MERGEFORMAT", false, rtf_pntDecimal},
      {" page \\\\*ALPHABETIC", false, rtf_pntUpperAlpha},
      {"NUMPAGES", true, rtf_pntDefault},
      {"NUMPAGES \\\\* ROMAN", true, rtf_pntUpperRoman},
      {"DOCPROPERTY Pages", true, rtf_pntDecimal},
      {"DOCPROPERTY \"Pages\" \\\\* roman", true, rtf_pntDecimal},
      {"NumPages", true, rtf_pntDefault},
      {"docProperty Pages", true, rtf_pntDecimal},
      {"numpage\\u383?", true, rtf_pntDefault},  // a long s is an S in upper case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Instruction);
    TRVRTFReader reader(nullptr);
    Probe probe(reader);
    // The flag tells which of the two handlers ran, so a page number reported as a page count
    // fails the row even if the number type is right.
    std::vector<std::pair<bool, TRVRTFPageNumberType>> seen;
    reader.OnNewPageNumber = [&](TObject*, TRVRTFPosition, TRVRTFPageNumberType t) { seen.emplace_back(false, t); };
    reader.OnNewPageCount = [&](TObject*, TRVRTFPosition, TRVRTFPageNumberType t) { seen.emplace_back(true, t); };
    ASSERT_EQ(ReadString(reader, Field(c.Instruction, "\\probe 1")), rtf_ec_OK);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, c.Count);
    EXPECT_EQ(seen[0].second, c.Type);
    ASSERT_EQ(probe.Read.size(), 1u);
    EXPECT_FALSE(probe.Read[0]);  // the result is skipped
  }
  // PAGEREF is no page number; without a handler the result is read.
  TRVRTFReader reader(nullptr);
  Probe probe(reader);
  int raised = 0;
  // Only the page number handler is set on this reader. The PAGEREF must not reach it although its
  // name begins with PAGE, and the NUMPAGES has no handler to go to, so both probes are read.
  reader.OnNewPageNumber = [&](TObject*, TRVRTFPosition, TRVRTFPageNumberType) { ++raised; };
  ASSERT_EQ(ReadString(reader, "{\\rtf1 " + FieldGroup("PAGEREF _Toc1 \\\\h", "\\probe 3") +
                                   FieldGroup("NUMPAGES", "\\probe 9") + "}"),
            rtf_ec_OK);
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(probe.Read, (std::vector<bool>{true, true}));
}

TEST(RTFFieldsTest, SequenceFields) {
  struct Case {
    const char* Instruction;
    const char16_t* Name;
    TRVRTFSeqType Type;
    bool Reset;
    int StartFrom;
  };
  // Quotes let a name hold a space. A start value too large for an int is held at 0x7FFFFFFF and
  // still resets the sequence, while a value that is no number leaves the field without a reset.
  const Case cases[] = {
      {"SEQ Figure \\\\* ROMAN \\\\r 5", u"Figure", rtf_seqUpperRoman, true, 5},
      {"SEQ Table", u"Table", rtf_seqDecimal, false, 0},
      {"SEQ \"My list\" \\\\*alphabetic", u"My list", rtf_seqLowerAlpha, false, 0},
      {"SEQ X \\\\r 99999999999999", u"X", rtf_seqDecimal, true, 0x7FFFFFFF},
      {"SEQ X \\\\r x", u"X", rtf_seqDecimal, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Instruction);
    TRVRTFReader reader(nullptr);
    Probe probe(reader);
    // The checks on the arguments sit inside the handler and would pass unnoticed if it were not
    // called, so the calls are counted and tested after the read.
    int raised = 0;
    reader.OnNewSeq = [&](TObject*, TRVRTFPosition, const TRVUnicodeString& name, TRVRTFSeqType type, bool reset,
                          int startFrom) {
      ++raised;
      EXPECT_EQ(name, c.Name);
      EXPECT_EQ(type, c.Type);
      EXPECT_EQ(reset, c.Reset);
      // The start value has a meaning only together with a reset, so nothing is expected of it in
      // the other rows.
      if (c.Reset) {
        EXPECT_EQ(startFrom, c.StartFrom);
      }
    };
    ASSERT_EQ(ReadString(reader, Field(c.Instruction, "\\probe 1")), rtf_ec_OK);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(probe.Read, std::vector<bool>{false});
  }
}

// Here an exception of the handler means only that the field was not taken: the read goes on,
// returns rtf_ec_OK and falls back to the result. A text handler that raises EConvertError ends
// the read as aborted instead.
TEST(RTFFieldsTest, HandlerErrorsLeaveTheResultToBeRead) {
  TRVRTFReader reader(nullptr);
  Probe probe(reader);
  reader.OnNewSeq = [](TObject*, TRVRTFPosition, const TRVUnicodeString&, TRVRTFSeqType, bool, int) {
    throw EConvertError(u"refused");
  };
  reader.OnNewPageNumber = [](TObject*, TRVRTFPosition, TRVRTFPageNumberType) { throw EReadError(u"refused"); };
  ASSERT_EQ(ReadString(reader, "{\\rtf1 " + FieldGroup("SEQ A", "\\probe 1") + FieldGroup("PAGE", "\\probe 2") + "}"),
            rtf_ec_OK);
  EXPECT_EQ(probe.Read, (std::vector<bool>{true, true}));
}

TEST(RTFFieldsTest, BadSymbolFieldsAreIgnoredAndTheirResultRead) {
  const char* instructions[] = {
      "SYMBOL abc \\\\f \"Symbol\"",           // code is not a number
      "SYMBOL 183 \\\\f \"Symbol\" \\\\s x1",  // size is not a number
      "SYMBOL 183 \\\\f Symbol",               // font name not quoted
      "SYMBOL 183 \\\\f \"Symbol",             // closing quote missing
      "SYMBOL -5 \\\\s 10",                    // code out of range
      "SYMBOL 99999999999 \\\\s 10",           // code beyond an integer
      "SYMBOL 183 \\\\s 1e400",                // size beyond a font's
      "SYMBOL",                                // nothing after it
  };
  for (const char* instruction : instructions) {
    SCOPED_TRACE(instruction);
    TRVRTFReader reader(nullptr);
    Probe probe(reader);
    // Zero is no size the test accepts, so it also fails if the end-of-parsing event does not
    // come.
    int fontSize = 0;
    // The size is taken at the end of parsing, after the field is closed, to show that a size
    // switch seen before the field was rejected does not stay in the character state.
    reader.OnEndParsing = [&](TObject*) { fontSize = reader.RTFState()->CharProps()->FSizeDouble; };
    ASSERT_EQ(ReadString(reader, Field(instruction, "\\probe x") + ""), rtf_ec_OK);
    EXPECT_EQ(probe.Read, std::vector<bool>{true});
    EXPECT_EQ(fontSize, 24);  // the size is put back
  }
}

TEST(RTFFieldsTest, SymbolFieldsInsertTheirCharacter) {
  struct Case {
    const char* Instruction;
    const char* Events;
    const char* FontName;
    int Size;
  };
  // Sizes are in half-points: 10 becomes 20, 10.5 becomes 21, and 24 is the default of 12 points.
  // Code 183 is byte B7, and 8364 is the euro sign, three bytes in UTF-8. Size 0 marks the rows
  // that insert no symbol, where the result is the first run and so has position P.
  const Case cases[] = {
      {"SYMBOL 183 \\\\f \"Symbol\" \\\\s 10", "P\"\xb7\" | C\"r\"", "Symbol", 20},
      {"SYMBOL 65 \\\\s 10.5", "P\"A\" | C\"r\"", "", 21},
      {"SYMBOL 8364 \\\\u", "uP\"\xe2\x82\xac\" | C\"r\"", "", 24},
      {"SYMBOL 300 \\\\f \"Wingdings\"", "P\"r\"", "", 0},  // beyond a byte without "\u": nothing
      {"SYMBOL 183 \\\\f Symbol", "P\"r\"", "", 0},         // font name not quoted: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Instruction);
    TRVRTFReader reader(nullptr);
    TRTFEventRecorder rec;
    rec.Attach(reader, std::string(c.Instruction).find("\\\\u") != std::string::npos);
    std::vector<std::pair<std::u16string, int>> fonts;
    rec.OnTextSeen = [&](TRVRTFReader& r) {
      fonts.emplace_back(r.RTFState()->CharProps()->FFontName, r.RTFState()->CharProps()->FSizeDouble);
    };
    ASSERT_EQ(ReadString(reader, Field(c.Instruction, "r")), rtf_ec_OK);
    EXPECT_EQ(rec.Joined(), c.Events);
    ASSERT_FALSE(fonts.empty());
    // The first text event is the symbol only in rows that insert one. In the others it is the
    // result itself, which the checks on the last event cover.
    if (c.Size) {
      EXPECT_EQ(fonts[0].first, Utf8ToUnicode(c.FontName));
      EXPECT_EQ(fonts[0].second, c.Size);
    }
    // The result is read in the size and font it had.
    EXPECT_EQ(fonts.back().first, u"");
    EXPECT_EQ(fonts.back().second, 24);
  }
}

namespace {

// HasRecord is true when the picture came with an RTF picture record, that is from a \pict group,
// and false when the field's path supplied it. Width is -1 when no graphic was given.
struct FieldPicture {
  bool HasRecord;
  int Width;
  std::u16string FileName;
};

}  // namespace

TEST(RTFFieldsTest, IncludedPicturesComeFromTheirPath) {
  // The trailing slash is needed: the base path is put directly before the file name, as the
  // expected FileName shows.
  const std::u16string base = Utf8ToUnicode(std::string(TAVRELO_TEST_DATA) + "/pictures/");
  const std::string resultPicture = "{\\pict\\macpict 01}";
  struct Case {
    const char* Name;
    std::string Instruction;
    std::vector<bool> Records;  // one entry a reported picture: true for the result's own
  };
  // Each row ends in exactly one picture, from the path or from the result, not both. "%33"
  // decodes to "3", which gives rgba3x2.png again, and a leading separator is dropped so that the
  // path stays relative to the base.
  const Case cases[] = {
      {"relative path", "INCLUDEPICTURE \"rgba3x2.png\" \\\\* MERGEFORMAT", {false}},
      {"leading separator", "INCLUDEPICTURE \"\\\\\\\\rgba3x2.png\"", {false}},
      {"percent-encoded", "INCLUDEPICTURE \"rgba%33x2.png\" \\\\d", {false}},
      {"import", "\\\\IMPORT rgba3x2.png", {false}},
      {"missing file: the result's picture", "INCLUDEPICTURE \"nothing.png\"", {true}},
      {"not a picture: the result's picture", "INCLUDEPICTURE \"make_fixtures.py\"", {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRVRTFReader reader(nullptr);
    reader.BasePath = base;
    std::vector<FieldPicture> seen;
    reader.OnNewPicture = [&](TObject*, TRVRTFPicture* pic, TGraphic* graphic, TRVRTFPosition,
                              const TRVUnicodeString& fileName, bool& inserted) {
      // The graphic belongs to the handler once it is passed, and the pointer frees it on return,
      // so its width has to be copied into the record here.
      std::unique_ptr<TGraphic> owned(graphic);
      seen.push_back({pic != nullptr, graphic ? graphic->GetWidth() : -1, fileName});
      inserted = true;
    };
    ASSERT_EQ(ReadString(reader, Field(c.Instruction, resultPicture)), rtf_ec_OK);
    // This must stop the test on a mismatch, since the next lines read seen[0].
    ASSERT_EQ(seen.size(), c.Records.size());
    EXPECT_EQ(seen[0].HasRecord, c.Records[0]);
    if (!c.Records[0]) {
      EXPECT_EQ(seen[0].Width, 3);
      EXPECT_EQ(seen[0].FileName, base + u"rgba3x2.png");
    }
  }
}

TEST(RTFFieldsTest, ImportHandlerGivesThePathAndMayCallThePictureInvalid) {
  struct Case {
    const char* Name;
    std::string Instruction;
    std::u16string Location;
  };
  // Backslashes are halved three times on the way: in the drive letter row eight in the source are
  // four in the RTF, two in the field code and one in the path. Only the relative path gets the
  // base; a drive letter or a file URL already names a full place.
  const Case cases[] = {
      {"relative", "INCLUDEPICTURE \"a\\\\\\\\\\\\\\\\b.png\"", u"/base/a\\b.png"},
      {"drive letter", "INCLUDEPICTURE \"C:\\\\\\\\x.png\"", u"C:\\x.png"},
      {"file url", "INCLUDEPICTURE \"file:///tmp/x.png\"", u"/tmp/x.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const bool resultHasPicture : {true, false}) {
      TRVRTFReader reader(nullptr);
      reader.BasePath = u"/base/";
      std::vector<std::u16string> locations;
      reader.OnImportPicture = [&](TObject*, const TRVUnicodeString& location, TGraphic*& graphic, bool& invalid) {
        locations.push_back(location);
        // The bitmap passes to the reader, which hands it on through OnNewPicture below, where it
        // is freed. Its width of 5 marks it as the field's picture in the expected list.
        graphic = new TBitmap(5, 4);
        invalid = true;
      };
      std::vector<std::pair<bool, int>> seen;  // record, width
      reader.OnNewPicture = [&](TObject*, TRVRTFPicture* pic, TGraphic* graphic, TRVRTFPosition,
                                const TRVUnicodeString&, bool& inserted) {
        seen.emplace_back(pic != nullptr, graphic ? graphic->GetWidth() : -1);
        if (pic) delete graphic;    // an embedded picture's graphic is always the handler's
        // The result's picture is declined and the field's is accepted. The deletes on both sides
        // of this line have opposite conditions, so a graphic is freed once whichever kind it is.
        inserted = pic == nullptr;  // takes the field's picture over
        if (!pic) delete graphic;
      };
      ASSERT_EQ(ReadString(reader, Field(c.Instruction, resultHasPicture ? "{\\pict\\macpict 01}" : "r")), rtf_ec_OK);
      ASSERT_FALSE(locations.empty());
      EXPECT_EQ(locations[0], c.Location);
      // The invalid picture is used only when the result brings none of its own.
      const std::vector<std::pair<bool, int>> expected = resultHasPicture
                                                             ? std::vector<std::pair<bool, int>>{{true, -1}, {false, 5}}
                                                             : std::vector<std::pair<bool, int>>{{false, 5}};
      EXPECT_EQ(seen, expected);
    }
  }
}

TEST(RTFFieldsTest, IncludedPicturesReadOnlyRegularFilesAndOnlyWithoutAHandler) {
  const std::string dir = TAVRELO_TEST_OUTPUT "/rtf-field-files";
  ::mkdir(dir.c_str(), 0700);
  // A FIFO left by a run that stopped early would make mkfifo fail, so the name is removed before
  // it is created. The directory may already exist, and the result of mkdir is not looked at.
  const std::string fifo = dir + "/fifo.png";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::u16string pictures = Utf8ToUnicode(std::string(TAVRELO_TEST_DATA) + "/pictures/");
  struct Case {
    const char* Name;
    std::u16string Base;
    std::string Path;
    bool Handler;  // a handler that gives nothing
    bool Loads;
  };
  // Opening a FIFO without a writer blocks and /dev/zero has no end, so a reader that tried either
  // would hang the test and not just fail it. The device row has an empty base so that its
  // absolute path is used as it is.
  const Case cases[] = {
      {"a picture file", pictures, "rgba3x2.png", false, true},
      {"a handler that gives nothing: no file is read", pictures, "rgba3x2.png", true, false},
      {"a FIFO, not waited on", Utf8ToUnicode(dir + "/"), "fifo.png", false, false},
      {"a directory", pictures, ".", false, false},
      {"a device", u"", "/dev/zero", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRVRTFReader reader(nullptr);
    reader.BasePath = c.Base;
    // With a handler set, its null answer is final: the same file that loads in the first row must
    // not be looked up on disk.
    if (c.Handler)
      reader.OnImportPicture = [](TObject*, const TRVUnicodeString&, TGraphic*& graphic, bool&) { graphic = nullptr; };
    // This counter hides the path string of the same name outside the loop, which is already
    // copied into the cases.
    int pictures = 0;
    reader.OnNewPicture = [&](TObject*, TRVRTFPicture*, TGraphic* graphic, TRVRTFPosition, const TRVUnicodeString&,
                              bool& inserted) {
      std::unique_ptr<TGraphic> owned(graphic);
      ++pictures;
      inserted = true;
    };
    // The result is plain text, so a picture that is counted can only have come from the path.
    ASSERT_EQ(ReadString(reader, Field("INCLUDEPICTURE \"" + c.Path + "\"", "r")), rtf_ec_OK);
    EXPECT_EQ(pictures, c.Loads ? 1 : 0);
  }
  ::unlink(fifo.c_str());
}
