/*
 * Checks the RTF text written for tables. Each test builds a small document, saves it through a
 * shared helper into one string, and then looks for control words by searching, counting or
 * comparing positions. No RTF is parsed, so the expectations depend on exact spelling, spacing and
 * line ends. Many counts are doubled because an outer row writes its definition both before and
 * after its cells, while a nested row writes it once.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "TableTestUtil.h"
#include "engine/document/RVSavingData.h"
#include "engine/styles/RVRTFTables.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "support/RTFWriteSamples.h"

namespace {

// A failed save is reported but does not stop the test, which goes on with whatever reached the
// stream. The string takes its length from the stream's size, so it needs no terminating zero.
std::string Rtf(TCustomRVData& Doc) {
  TMemoryStream s;
  TRVRTFSavingData data;
  EXPECT_TRUE(Doc.SaveRTFToStream(&s, false, 0, clWindow, nullptr, &data, rvrtfdtMain, true, false));
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

// Matches do not overlap, since the search resumes after the one found. The text sought must not
// be empty, or the search would never move on. It also matches prefixes, which is why callers look
// for "\\cell}" with its brace: plain "\\cell" would count "\\cellx" too.
int RtfCount(const std::string& s, const std::string& what) {
  int n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
  return n;
}

// Row and column must be 0 to 9, as each becomes a single character: (1, 0) gives "r1c0".
std::u16string CellName(int r, int c) {
  return u"r" + std::u16string(1, char16_t(u'0' + r)) + u"c" + std::u16string(1, char16_t(u'0' + c));
}

}  // namespace

TEST(TableRTF, OneCellTableWritesTheRowDefinitionTwice) {
  TTableDoc t;
  t.AddTable(1, 1, CellName);
  t.Doc.AddNL(u"after", 0, 0);
  const std::string r = Rtf(t.Doc);
  EXPECT_EQ(RtfCount(r, "\\trowd"), 2) << r;
  EXPECT_NE(r.find("{\\pard\\intbl\\trowd"), std::string::npos) << r;
  EXPECT_NE(r.find("\\intbl \\plain\\intbl \\f0"), std::string::npos) << r;  // the cell's paragraph
  EXPECT_NE(r.find("r0c0\\cell}\\trowd"), std::string::npos) << r;
  EXPECT_NE(r.find("\\lastrow"), std::string::npos);
  EXPECT_NE(r.find("\\row}"), std::string::npos);
  // No paragraph end right after the table: the next paragraph starts with its properties.
  EXPECT_NE(r.find("\\row}\r\n\\pard"), std::string::npos) << r;
  EXPECT_NE(r.find("after"), std::string::npos);
  EXPECT_EQ(r.substr(r.size() - 5), "\\par}");
}

TEST(TableRTF, RowSpanColumnSpanAndKeepingRows) {
  TTableDoc t;
  TRVTableItemInfo* table = t.AddTable(2, 3, CellName);
  table->GetRows()->MergeCells(0, 0, 1, 2, true, false);  // (0,0) spans two rows
  table->GetRows()->MergeCells(0, 1, 2, 1, true, false);  // (0,1) spans two columns
  // Clearing every print option is what makes both rows carry the keep-together words counted
  // below: two rows with two definitions each give 4.
  table->SetPrintOptions({});
  // A negative width is a percentage. RTF counts it in fiftieths of a percent, so -50 is expected
  // as 50 * 50 = 2500 with width type 2.
  table->SetBestWidth(-50);
  const std::string r = Rtf(t.Doc);
  EXPECT_EQ(RtfCount(r, "\\clvmgf"), 2) << r;  // row 0's definition, twice
  EXPECT_EQ(RtfCount(r, "\\clvmrg"), 2);       // row 1, position (1,0)
  // Row 0 has two cell groups and two right edges; row 1 has three positions.
  const std::size_t row1 = r.find("\\row}") + 5;
  const std::string first = r.substr(0, row1), second = r.substr(row1);
  EXPECT_EQ(RtfCount(first, "\\cell}"), 2);
  // Two right edges in each of the row's two definitions make 4.
  EXPECT_EQ(RtfCount(first, "\\cellx"), 4);
  EXPECT_EQ(RtfCount(second, "\\cell}"), 3);
  EXPECT_NE(second.find("{\\cell}"), std::string::npos) << second;  // the covered position: an empty group
  EXPECT_EQ(RtfCount(r, "\\trkeep\\trkeepfollow"), 4);
  EXPECT_EQ(RtfCount(r, "\\trwWidth2500\\trftsWidth2"), 4);
  EXPECT_EQ(RtfCount(r, "\\lastrow"), 2);
  EXPECT_NE(r.find("\\virozeretbw-50"), std::string::npos);
}

TEST(TableRTF, NestedTableUsesTheNestingDestinations) {
  TTableDoc t;
  TRVTableItemInfo* outer = t.AddTable(1, 2, CellName);
  TRVTableCellData* cell = outer->GetCells(0, 1);
  auto inner = TRVTableItemInfo::CreateEx(1, 2, cell);
  // The inner cells are filled first because the move below leaves the pointer empty.
  for (int c = 0; c < 2; ++c) {
    inner->GetCells(0, c)->Clear();
    inner->GetCells(0, c)->AddNL(c ? u"in1" : u"in0", 0, 0);
  }
  cell->AddItem(u"", std::move(inner));
  const std::string r = Rtf(t.Doc);
  EXPECT_NE(r.find("\\itap2"), std::string::npos) << r;
  EXPECT_EQ(RtfCount(r, "\\nestcell}"), 2);
  EXPECT_EQ(RtfCount(r, "{\\*\\nesttableprops\\trowd"), 1);
  EXPECT_EQ(RtfCount(r, "\\nestrow}"), 1);
  EXPECT_EQ(RtfCount(r, "\\trowd"), 3);  // the outer row twice, the inner one inside its destination
  // The nested row's properties follow its cells, so the text of the last inner cell must come
  // first.
  EXPECT_LT(r.find("in1"), r.find("\\nesttableprops"));
}

TEST(TableRTF, PageBreakBeforeTheFirstBodyRowIsNotWritten) {
  TTableDoc t;
  TRVTableItemInfo* table = t.AddTable(3, 1, CellName);
  table->SetHeadingRowCount(1);
  // With one heading row, row 1 is the first body row, so its break is dropped and only row 2's
  // remains.
  table->GetRows()->GetRow(1)->FPageBreakBefore = true;
  table->GetRows()->GetRow(2)->FPageBreakBefore = true;
  const std::string r = Rtf(t.Doc);
  EXPECT_EQ(RtfCount(r, "\\pagebb"), 1) << r;
  // The single break left must come after row 1's text, which shows that it belongs to row 2.
  EXPECT_LT(r.find("r1c0"), r.find("\\pagebb"));
  EXPECT_EQ(RtfCount(r, "\\trhdr"), 2);
}

// The whole writer on one document. With TAVRELO_RTF_SAMPLE_DIR set the file is also left there
// for the independent readers (tests/rtf_readers.sh).
TEST(TableRTF, SampleDocumentWithEveryPart) {
  TRTFSampleDocument d;
  const std::string r = d.Rtf();
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(RtfCount(r, "{"), RtfCount(r, "}"));
  // Page settings from the document parameters (millimetres to twips).
  EXPECT_NE(r.find("\\paperw11906\\paperh16838\\margl1701\\margr850\\margt1134\\margb1134"), std::string::npos);
  EXPECT_NE(r.find("{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Times New Roman;}"), std::string::npos) << r;
  EXPECT_NE(r.find("\\red255\\green0\\blue0;"), std::string::npos);
  EXPECT_NE(r.find("{\\header \r\n\\pard"), std::string::npos);
  EXPECT_NE(r.find("Header text\\par}"), std::string::npos);
  EXPECT_NE(r.find("{\\footer "), std::string::npos);
  EXPECT_EQ(RtfCount(r, "{\\listlevel"), 9);
  // List levels count from zero, so this is a paragraph on the second level.
  EXPECT_NE(r.find("\\ls1\\ilvl1"), std::string::npos);
  EXPECT_NE(r.find("{\\listtext\\pard\\plain\\f0\\fs16 2.\\tab}"), std::string::npos) << r;
  EXPECT_EQ(RtfCount(r, "\\clvmgf"), 2);
  EXPECT_EQ(RtfCount(r, "\\clvmrg"), 2);
  EXPECT_NE(r.find("{\\pict\\picwgoal240\\pichgoal120\\dibitmap0"), std::string::npos);
  EXPECT_NE(r.find("\\fet2{\\*\\ftnsep"), std::string::npos);
  EXPECT_NE(r.find("\\chftn{\\footnote{}\r\n\\pard"), std::string::npos) << r;
  EXPECT_NE(r.find("\\chftn  The footnote text.}"), std::string::npos) << r;
  // Saving a second time must give the same text, so writing may not leave anything behind that
  // changes the next save.
  EXPECT_EQ(d.Rtf(), r);
  if (const char* dir = std::getenv("TAVRELO_RTF_SAMPLE_DIR")) {
    // Binary mode keeps the "\r\n" line ends exactly as written.
    std::ofstream(std::string(dir) + "/sample.rtf", std::ios::binary) << r;
  }
}

TEST(TableRTF, TwoTablesWithAPageBreakBetween) {
  TTableDoc t;
  t.AddTable(1, 1, CellName);
  t.AddTable(1, 1, CellName);
  // Item 1 is the second table, as items count from zero.
  t.Doc.SetPageBreaksBeforeItems(1, true);
  const std::string r = Rtf(t.Doc);
  EXPECT_NE(r.find("\\row}\r\n\\page \\par \\pard"), std::string::npos) << r;
  // Each table's only row is also its last: two tables with two definitions each give 4.
  EXPECT_EQ(RtfCount(r, "\\lastrow"), 4);
}
