#include <gtest/gtest.h>

#include <string>

#include "TableTestUtil.h"
#include "engine/document/RVSavingData.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"

namespace {

std::string DocX(TRVTableItemInfo* Table, TCustomRVData& Doc) {
  TMemoryStream s;
  TRVDocXSavingData data;
  Table->SaveOOXML(&s, &Doc, Doc.ItemCount() - 1, &data, false);
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

int Count(const std::string& s, const std::string& what) {
  int n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
  return n;
}

// Position of each name in s, in order; npos when one is missing.
bool InOrder(const std::string& s, std::initializer_list<const char*> Names) {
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
  TRVTableItemInfo* table = t.AddTable(2, 2, [](int r, int c) { return std::u16string(1, u'a' + r * 2 + c); });
  table->GetRows()->MergeCells(0, 0, 1, 2, true, false);
  const std::string r = DocX(table, t.Doc);
  EXPECT_EQ(r.rfind("<w:tbl><w:tblPr>", 0), 0u) << r;
  EXPECT_EQ(Count(r, "<w:gridCol "), 2) << r;
  EXPECT_EQ(Count(r, "<w:tr>"), 2) << r;
  EXPECT_EQ(Count(r, "<w:tc>"), 4) << r;
  EXPECT_EQ(Count(r, "<w:vMerge w:val=\"restart\"/>"), 1) << r;
  EXPECT_EQ(Count(r, "<w:vMerge/>"), 1) << r;
  // The covered position holds an empty paragraph; the spanning cell's text is in the first row.
  EXPECT_NE(r.find("<w:vMerge/></w:tcPr><w:p/></w:tc>"), std::string::npos) << r;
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
  EXPECT_NE(r.find("</w:tbl><w:p/></w:tc></w:tr></w:tbl>"), std::string::npos) << r;
}
