/*
 * Checks the WordprocessingML that tables produce when saved as DocX. Most tests build a small
 * table in a document, write only that table to memory through one helper, and search the
 * resulting markup for elements, their number and their order. They cover merged cells, the
 * sequence of properties, outer borders and nested tables. The last test goes the whole way
 * instead: it builds a mixed document in a viewer, saves a complete package, and can leave it on
 * disk with its expected text for other programs to read.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "TableTestUtil.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSavingData.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/StyleTemplate.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/viewer/RVViroZere.h"
#include "support/NoteSamples.h"

namespace {

// The table must be the last item of Doc, since that is the index passed on. The result is the
// bare table markup, not a package, and its length is taken from the stream.
std::string DocX(TRVTableItemInfo* Table, TCustomRVData& Doc) {
  TMemoryStream s;
  TRVDocXSavingData data;
  Table->SaveOOXML(&s, &Doc, Doc.ItemCount() - 1, &data, false);
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

// Counts matches that do not overlap. The searched text must not be empty, or the search would
// never advance. Callers include the closing bracket or a space, so that "<w:tbl>" does not also
// count "<w:tblPr>".
int Count(const std::string& s, const std::string& what) {
  int n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
  return n;
}

// Position of each name in s, in order; npos when one is missing.
bool InOrder(const std::string& s, std::initializer_list<const char*> Names) {
  // Each search starts where the previous name was found, so a name that occurs only earlier in
  // the text makes the result false.
  std::size_t last = 0;
  for (const char* n : Names) {
    const std::size_t p = s.find(n, last);
    if (p == std::string::npos) return false;
    last = p;
  }
  return true;
}

}  // namespace

TEST(TableDocX, RowSpanningCellWritesRestartThenContinuation) {
  TTableDoc t;
  // The letters run row by row: a and b in the first row, c and d in the second.
  TRVTableItemInfo* table = t.AddTable(2, 2, [](int r, int c) { return std::u16string(1, u'a' + r * 2 + c); });
  table->GetRows()->MergeCells(0, 0, 1, 2, true, false);
  const std::string r = DocX(table, t.Doc);
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // beginning of the markup.
  EXPECT_EQ(r.rfind("<w:tbl><w:tblPr>", 0), 0u) << r;
  EXPECT_EQ(Count(r, "<w:gridCol "), 2) << r;
  EXPECT_EQ(Count(r, "<w:tr>"), 2) << r;
  // Still four cells after the merge: a cell covered from above is written out as a continuation,
  // unlike one covered from the left, which is not written at all.
  EXPECT_EQ(Count(r, "<w:tc>"), 4) << r;
  EXPECT_EQ(Count(r, "<w:vMerge w:val=\"restart\"/>"), 1) << r;
  EXPECT_EQ(Count(r, "<w:vMerge/>"), 1) << r;
  // The covered position holds an empty paragraph; the spanning cell's text is in the first row.
  EXPECT_NE(r.find("<w:vMerge/></w:tcPr><w:p/></w:tc>"), std::string::npos) << r;
  // Lying before the first end of a row means lying in the first row. A missing text fails too, as
  // its position is then the largest possible value.
  EXPECT_LT(r.find("<w:t>a</w:t>"), r.find("</w:tr>")) << r;
  // Merging moved the covered cell's text into the spanning cell.
  EXPECT_LT(r.find("<w:t>c</w:t>"), r.find("</w:tr>")) << r;
}

TEST(TableDocX, PropertiesInSchemaOrder) {
  TTableDoc t;
  TRVTableItemInfo* table = t.AddTable(1, 3, [](int, int c) { return std::u16string(1, u'x' + c); });
  table->SetBorderWidth(1);
  table->SetCellBorderWidth(1);
  table->SetColor(rvtcColor, clYellow);
  table->GetRows()->MergeCells(0, 0, 2, 1, true, false);
  table->GetCells(0, 0)->SetColor(clRed);
  table->GetCells(0, 0)->SetVAlign(rvcBottom);
  // A negative best width is a percentage, and the format counts in fiftieths of a per cent: 50 x
  // 50 = 2500, as expected below.
  table->GetCells(0, 0)->SetBestWidth(-50);
  const std::string r = DocX(table, t.Doc);
  EXPECT_TRUE(InOrder(r, {"<w:tblW ", "<w:tblCellSpacing ", "<w:tblBorders>", "<w:shd ", "<w:tblLayout ",
                          "<w:tblCellMar>", "</w:tblPr>"}))
      << r;
  EXPECT_TRUE(InOrder(
      r, {"<w:tcPr><w:tcW w:w=\"2500\" w:type=\"pct\"/>", "<w:gridSpan w:val=\"2\"/>",
          "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FF0000\"/>", "<w:vAlign w:val=\"bottom\"/>", "</w:tcPr>"}))
      << r;
  // A cell spanning columns is one cell: fewer cells than grid columns.
  EXPECT_EQ(Count(r, "<w:gridCol "), 3) << r;
  EXPECT_EQ(Count(r, "<w:tc>"), 2) << r;
}

// A grid of cell borders with no border of the table's own is closed on the outside too: the edge
// cells draw their borders there, whether the cells overlap or only touch.
TEST(TableDocX, CellBordersCloseTheGridWithoutATableBorder) {
  // Spacing -1 makes neighbouring cells overlap and 0 makes them touch. The third case adds a
  // border of the table's own as the ordinary counterpart.
  struct TCase {
    TRVStyleLength Spacing;
    int TableBorder;
  };
  for (const TCase& c : {TCase{-1, 0}, TCase{0, 0}, TCase{-1, 1}}) {
    TTableDoc t;
    TRVTableItemInfo* table = t.AddTable(2, 2, [](int r, int col) { return std::u16string(1, u'a' + r * 2 + col); });
    table->SetBorderWidth(c.TableBorder);
    table->SetBorderStyle(rvtbColor);
    table->SetCellBorderStyle(rvtbColor);
    table->SetCellBorderWidth(1);
    table->SetCellHSpacing(c.Spacing);
    table->SetCellVSpacing(c.Spacing);
    const std::string r = DocX(table, t.Doc);
    const std::size_t from = r.find("<w:tblBorders>"), to = r.find("</w:tblBorders>");
    ASSERT_NE(from, std::string::npos) << r;
    // Only the table's border block is searched, because cells can have border elements with the
    // same side names.
    const std::string borders = r.substr(from, to - from);
    for (const char* side : {"<w:top ", "<w:left ", "<w:bottom ", "<w:right ", "<w:insideH ", "<w:insideV "})
      EXPECT_NE(borders.find(side), std::string::npos) << side << " spacing " << c.Spacing << ": " << borders;
  }
}

TEST(TableDocX, CellEndingWithNestedTableGetsFinalParagraph) {
  TTableDoc t;
  TRVTableItemInfo* table = t.AddTable(1, 1, [](int, int) { return std::u16string(u"outer"); });
  TRVTableCellData* cell = table->GetCells(0, 0);
  auto inner = TRVTableItemInfo::CreateEx(1, 1, cell);
  inner->GetCells(0, 0)->Clear();
  inner->GetCells(0, 0)->AddNL(u"inner", 0, 0);
  cell->AddItem(u"", std::move(inner));
  const std::string r = DocX(table, t.Doc);
  EXPECT_EQ(Count(r, "<w:tbl>"), 2) << r;
  // The format requires a cell to end with a paragraph, so an empty one must stand between the
  // inner table and the end of the outer cell.
  EXPECT_NE(r.find("</w:tbl><w:p/></w:tc></w:tr></w:tbl>"), std::string::npos) << r;
}

// The document that tests/docx_readers.sh opens in independent readers: a heading, a paragraph
// with a link, a list of two levels, a table with a row-spanning and a column-spanning cell, a
// picture, a footnote and a header. With TAVRELO_DOCX_SAMPLE_DIR set the package is left there as
// sample.docx, with the text a reader shows (list markers and the note's number included) in
// sample.txt.
TEST(TableDocX, SampleDocumentForReaders) {
  // Declared before the viewers that use it, so it is destroyed after them.
  TRVStyle sheet{nullptr};
  sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
  while (sheet.TextStyles()->Count() < 3) sheet.TextStyles()->Add();
  while (sheet.ParaStyles()->Count() < 2) sheet.ParaStyles()->Add();
  sheet.TextStyles()->Items(1)->Jump = true;
  sheet.TextStyles()->Items(2)->SetSize(16);
  TRVStyleTemplateCollection* templates = sheet.StyleTemplates();
  TRVStyleTemplate* normal = templates->Add();
  normal->SetName(u"Normal");
  TRVStyleTemplate* heading = templates->Add();
  heading->SetName(u"heading 1");
  heading->SetKind(rvstkPara);
  heading->SetParentId(normal->GetId());
  // Called once the parent is set, and before the paragraph styles take up the template ids.
  templates->UpdateReferences();
  sheet.ParaStyles()->Items(0)->StyleTemplateId = normal->GetId();
  sheet.ParaStyles()->Items(1)->StyleTemplateId = heading->GetId();
  TRVListInfo* list = sheet.ListStyles()->Add();
  for (int lv = 0; lv < 2; ++lv) {
    TRVListLevel* l = list->Levels()->Add();
    l->ListType = lv ? rvlstLowerAlpha : rvlstDecimal;
    // The digit after the per cent sign is the level whose number is shown, so the levels read
    // "1." and "a)". The nested item does not disturb the outer count: the item after it is 3.
    l->FormatString = lv ? u"%1:s)" : u"%0:s.";
    l->LeftIndent = 24 * (lv + 1);
    l->Options.Include(rvloLevelReset);
  }

  TViroZere v(nullptr);
  v.SetBounds(0, 0, 600, 400);
  v.SetStyle(&sheet);
  v.GetRVData()->GetRootProperties()->UseStyleTemplates = true;
  TCustomRVData* doc = v.GetRVData();
  doc->AddNL(u"Sample heading", 2, 1);
  doc->AddNL(u"Plain text and ", 0, 0);
  // Paragraph number -1 continues the current paragraph, so the link and the full stop stay on the
  // line "Plain text and a link."
  doc->AddNL(u"a link", 1, -1, u"https://example.com/target?a=1&b=2");
  doc->AddNL(u".", 0, -1);
  const std::pair<const char16_t*, int> items[] = {
      {u"First item", 0}, {u"Second item", 0}, {u"Nested item", 1}, {u"Third item", 0}};
  for (const auto& [text, level] : items) {
    doc->AddNL(text, 0, 0);
    doc->SetListMarkerInfo(doc->ItemCount() - 1, 0, level, 1, 0, false);
  }
  // 3 x 2: (0,0) spans two rows, row 2 is one cell spanning both columns.
  auto table = TRVTableItemInfo::CreateEx(3, 2, doc);
  const char16_t* texts[3][2] = {{u"Tall cell", u"Top right"}, {u"", u"Middle right"}, {u"Wide cell", u""}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) {
      // The cell is emptied first so that it holds only the given text. The positions that the
      // merges below cover get empty texts, which add no words to the expected sample.
      table->GetCells(r, c)->Clear();
      table->GetCells(r, c)->AddNL(texts[r][c], 0, 0);
    }
  table->GetRows()->MergeCells(0, 0, 1, 2, true, false);
  table->GetRows()->MergeCells(2, 0, 2, 1, true, false);
  table->SetBorderWidth(1);
  table->SetCellBorderWidth(1);
  // The table is handed over here, so everything that changes it has to come before this line.
  doc->AddItem(u"", std::move(table));
  doc->AddNL(u"A picture: ", 0, 0);
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(16, 8);
  auto* picture = new TRVGraphicItemInfo(doc, std::move(bmp), rvvaBaseline);
  picture->ParaNo = -1;
  doc->AddItem(u"", picture);
  doc->AddNL(u"Text with a note", 0, 0);
  AddFootnote(*doc, u" The footnote text.");
  doc->AddNL(u"Last paragraph.", 0, 0);
  TViroZere header(nullptr);
  header.SetStyle(&sheet);
  header.AddNL(u"Header text", 0, 0);
  v.SetHeader(header.GetRVData(), rvhftNormal);
  // The current options are read, extended and set again, so the header is added to what gets
  // saved without dropping other options.
  TRVRTFOptions o = v.GetRTFOptions();
  o.Include(rvrtfSaveHeaderFooter);
  v.SetRTFOptions(o);

  TMemoryStream s;
  ASSERT_TRUE(v.SaveDocXToStream(&s, false));
  const std::string docx(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
  // These four bytes open a zip archive, the container of a DocX package.
  EXPECT_EQ(docx.rfind("PK\x03\x04", 0), 0u);
  // The checks above run either way; the variable only adds the files. Its directory must already
  // exist, as opening a file does not create one.
  if (const char* dir = std::getenv("TAVRELO_DOCX_SAMPLE_DIR")) {
    std::ofstream(std::string(dir) + "/sample.docx", std::ios::binary) << docx;
    std::ofstream(std::string(dir) + "/sample.txt", std::ios::binary)
        << "Sample heading\nPlain text and a link.\n1. First item\n2. Second item\na) Nested item\n3. Third item\n"
           "Tall cell\nTop right\nMiddle right\nWide cell\nA picture:\nText with a note1\nLast paragraph.\n";
  }
}
