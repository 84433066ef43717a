/*
 * Checks that tables written to RVF, as text or binary, read back with the same grid, properties
 * and cell contents, and that damaged input is refused. Most tests build a document or a lone
 * table in memory, save it to a byte string, sometimes alter the bytes, and load them into a fresh
 * object to compare. One group goes through whole documents and their record lines; another feeds
 * the table's body stream straight to the table, with bodies written by hand where a regular save
 * could not produce them. The last tests cover lengths: conversion between twips and pixels, and
 * extreme values that must be bounded on reading so that layout and painting stay quick.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVTextItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableRVF.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"
#include "support/ExtremeTableLengths.h"
#include "support/Growth.h"

namespace {

// Sheet is declared before Doc because Doc is built with its address; destruction runs in reverse,
// so the document goes before the sheet it points to.
struct TRVFTableDoc {
  TRVStyle Sheet{nullptr};
  TRVPlainRootData Doc{&Sheet};
  // Style number 1 is used for cell text below, so at least two text styles must exist. The binary
  // option is set or cleared explicitly, so the default never decides which format a test covers.
  explicit TRVFTableDoc(bool Binary) {
    while (Sheet.TextStyles()->Count() < 2) Sheet.TextStyles()->Add();
    if (Binary)
      Doc.GetRootProperties()->RVFOptions.Include(rvfoSaveBinary);
    else
      Doc.GetRootProperties()->RVFOptions.Exclude(rvfoSaveBinary);
  }
  // Returns the raw bytes. The length is passed along with the pointer because binary RVF may hold
  // zero bytes, which would end a C string early. A failed save marks the test as failed but still
  // returns whatever was written.
  std::string Save() {
    TMemoryStream ms;
    EXPECT_TRUE(Doc.SaveRVFToStream(&ms, false, clNone, nullptr, nullptr, true));
    return std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
  }
  // Returns the loader's own verdict, so callers can expect success or refusal. The position is
  // set back to 0 because writing leaves it at the end, where the loader would find nothing to
  // read.
  bool Load(const std::string& Bytes) {
    TMemoryStream ms;
    if (!Bytes.empty()) ms.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
    ms.SetPosition(0);
    TColor color = clNone;
    return Doc.LoadRVFFromStream(&ms, color, nullptr, nullptr);
  }
};

// Clearing first makes the text the cell's sole item. The round-trip test relies on this when it
// expects exactly two items in the cell that gets a picture after its text.
void SetCellText(TRVTableCellData* Cell, const char* Text, int StyleNo = 0) {
  Cell->Clear();
  Cell->AddNL(AsciiToUnicode(Text), StyleNo, 0);
}

// Joins the text items with no separator. Items with a negative StyleNo, such as pictures and
// nested tables, are skipped, so the name "pic" does not show up in the result.
TRVUnicodeString RVFCellText(TRVTableCellData* Cell) {
  TRVUnicodeString r;
  for (int i = 0; i < Cell->ItemCount(); ++i)
    if (Cell->GetItem(i)->StyleNo >= 0) r += Cell->GetItemText(i);
  return r;
}

// A 3x3 table whose (0,0) covers 2x2, a nested 1x2 table in (2,2), a picture in (1,2), row
// properties set on rows 1 and 2.
void FillDocument(TRVFTableDoc& D, bool TextAfter = true) {
  // The document is passed as the parent here, but it takes ownership only at AddItem near the
  // end. Until then the smart pointer owns the table.
  auto table = TRVTableItemInfo::CreateEx(3, 3, &D.Doc);
  TRVTableRows* rows = table->GetRows();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      SetCellText(table->GetCells(r, c), ("r" + std::to_string(r) + "c" + std::to_string(c)).c_str(), 1);
  // The merge, as the grid's invariants want it.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c)
      if (r || c) {
        // The pointer is fetched before the slot is emptied, since afterwards GetCells gives null
        // for it. Putting null does not free the old cell, so it is deleted here.
        TRVTableCellData* cell = table->GetCells(r, c);
        rows->GetRow(r)->PutCell(c, nullptr);
        delete cell;
      }
  // Cell (0,0) now covers the three slots emptied above: (0,1), (1,0) and (1,1). Spans and null
  // slots must agree, because a covered slot holds no cell of its own.
  table->GetCells(0, 0)->FRowSpan = 2;
  table->GetCells(0, 0)->FColSpan = 2;
  rows->GetRow(1)->FVAlign = rvcBottom;
  rows->GetRow(2)->FKeepTogether = true;
  table->SetColor(rvtcOddRowsColor, 0x123456);
  table->SetCellPadding(3);
  table->SetHeadingRowCount(1);
  // A negative width is a percentage: -50 is 50 per cent, and the -25 given to a cell below is 25
  // per cent. A positive number would be a length in the sheet's units.
  table->SetBestWidth(-50);
  TRVTableCellData* styled = table->GetCells(2, 1);
  styled->SetColor(0x0000FF);
  styled->SetBestWidth(-25);
  styled->SetHint(u"tip");
  styled->SetVAlign(rvcMiddle);

  // Slot (1,2) lies outside the merge, so it still has a cell. The picture is appended after the
  // text "r1c2" and becomes item 1.
  TRVTableCellData* pictureCell = table->GetCells(1, 2);
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(4, 3);
  pictureCell->AddItem(u"pic", std::make_unique<TRVGraphicItemInfo>(pictureCell, std::move(bmp), rvvaBaseline));

  TRVTableCellData* outer = table->GetCells(2, 2);
  // The nested table's parent is the cell that will hold it, not the document. It is added after
  // the cell's text, so readers find it as the last item.
  auto inner = TRVTableItemInfo::CreateEx(1, 2, outer);
  SetCellText(inner->GetCells(0, 0), "in0");
  SetCellText(inner->GetCells(0, 1), "in1");
  outer->AddItem(u"", std::move(inner));

  // The table becomes item 1, after "before". Without the trailing text its record is the last
  // thing in the file, which the truncation test needs.
  D.Doc.AddNL(u"before", 0, 0);
  D.Doc.AddItem(u"", std::move(table));
  if (TextAfter) D.Doc.AddNL(u"after", 0, 0);
}

// Gives null when the item is of another kind, so callers assert on the result before using it.
// The index is passed on unchecked.
TRVTableItemInfo* TableAt(TCustomRVData& D, int ItemNo) { return dynamic_cast<TRVTableItemInfo*>(D.GetItem(ItemNo)); }

}  // namespace

// The parameter picks the format: true saves binary RVF, false saves text RVF.
class TableRVF : public ::testing::TestWithParam<bool> {};

TEST_P(TableRVF, MergedNestedAndPictureCellsRoundTripByteIdentical) {
  TRVFTableDoc src(GetParam());
  FillDocument(src);
  const std::string first = src.Save();
  // The table's record: kind -60, the lines it announces, then the body.
  EXPECT_NE(first.find("-60 3 0 8 "), std::string::npos);

  TRVFTableDoc back(GetParam());
  ASSERT_TRUE(back.Load(first));
  // The checks that later lines depend on are ASSERTs: with a wrong item count or grid size, the
  // lookups below would reach for items or cells that are not there.
  ASSERT_EQ(back.Doc.ItemCount(), 3);
  TRVTableItemInfo* t = TableAt(back.Doc, 1);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->RowCount(), 3);
  ASSERT_EQ(t->ColCount(), 3);
  EXPECT_EQ(t->GetCells(0, 0)->FRowSpan, 2);
  EXPECT_EQ(t->GetCells(0, 0)->FColSpan, 2);
  // Slots covered by the merge must come back as null, not as empty cells.
  EXPECT_EQ(t->GetCells(0, 1), nullptr);
  EXPECT_EQ(t->GetCells(1, 1), nullptr);
  EXPECT_EQ(RVFCellText(t->GetCells(0, 0)), u"r0c0");
  EXPECT_EQ(RVFCellText(t->GetCells(2, 1)), u"r2c1");
  EXPECT_EQ(t->GetCells(2, 1)->GetItem(0)->StyleNo, 1);
  EXPECT_EQ(t->GetColor(rvtcOddRowsColor), 0x123456);
  // SetCellPadding was called once with 3, and both the horizontal and the vertical padding must
  // show it.
  EXPECT_EQ(t->GetCellHPadding(), 3);
  EXPECT_EQ(t->GetCellVPadding(), 3);
  EXPECT_EQ(t->GetHeadingRowCount(), 1);
  EXPECT_EQ(t->GetBestWidth(), -50);
  TRVTableCellData* styled = t->GetCells(2, 1);
  EXPECT_EQ(styled->GetCellColorProp(), 0x0000FF);
  EXPECT_EQ(styled->GetBestWidth(), -25);
  EXPECT_EQ(styled->GetHint(), u"tip");
  EXPECT_EQ(styled->GetVAlign(), rvcMiddle);
  // Cell (2,0) was never given an alignment. Finding the default here shows that the value set on
  // its neighbour (2,1) did not spread along the row.
  EXPECT_EQ(t->GetCells(2, 0)->GetVAlign(), rvcVDefault);
  EXPECT_EQ(t->GetRows()->GetRow(1)->FVAlign, rvcBottom);
  EXPECT_TRUE(t->GetRows()->GetRow(2)->FKeepTogether);
  EXPECT_FALSE(t->GetRows()->GetRow(1)->FKeepTogether);
  ASSERT_EQ(t->GetCells(1, 2)->ItemCount(), 2);
  auto* pic = dynamic_cast<TRVGraphicItemInfo*>(t->GetCells(1, 2)->GetItem(1));
  ASSERT_NE(pic, nullptr);
  TRVTableCellData* outer = t->GetCells(2, 2);
  TRVTableItemInfo* inner = TableAt(*outer, outer->ItemCount() - 1);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->ColCount(), 2);
  EXPECT_EQ(RVFCellText(inner->GetCells(0, 1)), u"in1");

  // Saving the loaded copy must give the same bytes. This also catches a property that none of the
  // checks above names but that the file records.
  EXPECT_EQ(back.Save(), first);
}

// Every cut inside a table's record is refused: no crash, no hang, false from the load. (A cut
// between records leaves a shorter valid document.)
TEST_P(TableRVF, TruncationAtEveryByteIsRefused) {
  TRVFTableDoc src(GetParam());
  FillDocument(src, false);
  const std::string whole = src.Save();
  const std::size_t tableStart = whole.find("-60 ");
  ASSERT_NE(tableStart, std::string::npos);
  // n is the number of bytes kept, so the first cut leaves just the "-" of "-60 " and the last
  // drops a single byte. The whole file is not tried, as it is valid.
  for (std::size_t n = tableStart + 1; n < whole.size(); ++n) {
    // A text line may end with CR alone.
    if (!GetParam() && n + 1 == whole.size()) continue;
    // A fresh document for each cut keeps the remains of one refused load from affecting the next.
    TRVFTableDoc back(GetParam());
    EXPECT_FALSE(back.Load(whole.substr(0, n))) << "cut at " << n;
  }
}

// The lambda turns the parameter into the test's suffix, so a failure shows as Text or Binary
// instead of an index.
INSTANTIATE_TEST_SUITE_P(TextAndBinary, TableRVF, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Binary" : "Text"; });

namespace {

// A body stream written by hand: the root, "C" with the given counts and cell records.
std::string Body(int Rows, int Cols, const std::vector<std::pair<int, int>>& Spans, bool CloseList = true) {
  TMemoryStream ms;
  TWriter w(ms);
  w.WriteSignature();
  w.WriteStr("TRVTableSW");
  w.WriteStr("");
  w.WriteStr("C");
  w.WriteInteger(static_cast<std::int32_t>(Rows));
  // For zero or negative rows nothing follows the row count: the column count and the cell list
  // are left out, and Cols and Spans are ignored. An empty grid saved by the table has the same
  // shape.
  if (Rows > 0) {
    w.WriteInteger(static_cast<std::int32_t>(Cols));
    w.WriteListBegin();
    // Each pair is column span first, then row span: {2, 1} is a cell two columns wide and one row
    // high. Records follow the grid row by row, and slots covered by an earlier cell get none.
    for (auto [cs, rs] : Spans) {
      w.WriteInteger(static_cast<std::int32_t>(cs));
      w.WriteInteger(static_cast<std::int32_t>(rs));
      w.WriteStr("TD");
      w.WriteStr("");
      // A cell is an object of its own inside the list. The two end marks close its empty property
      // list and its empty list of children.
      w.WriteListEnd();
      w.WriteListEnd();
    }
    // With CloseList false this one mark is missing while the two closing marks of the root are
    // still written, so the stream ends one mark short.
    if (CloseList) w.WriteListEnd();
  }
  w.WriteListEnd();
  w.WriteListEnd();
  return std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
}

// Hands the bytes to the table with no document and no record header around them, so the result
// depends on the body reader alone.
bool LoadBody(TRVTableItemInfo& T, const std::string& Bytes) {
  TMemoryStream ms;
  ms.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
  ms.SetPosition(0);
  return T.LoadFromStream(&ms);
}

}  // namespace

TEST(TableRVFBody, HandWrittenBodiesLoadOrFailCleanly) {
  TRVFTableDoc d(false);
  struct Case {
    const char* what;
    std::string body;
    bool ok;
    int rows, cols;
  };
  // Cells fill the free slots in order. In "2x2, top row merged" the first covers two of four
  // slots, so three records fill the grid. In "overlapping merges" the second cell takes (0,1) and
  // (1,1), then the third, two columns wide at (1,0), hits (1,1) again. In "spans clipped" 5 and 9
  // shrink to 2 and 1. The grid of 60000 by 60000 has 3,600,000,000 cells, more than a signed
  // 32-bit product can hold, though neither count is large alone.
  const std::vector<Case> cases = {
      {"empty grid", Body(0, 0, {}), true, 0, 0},
      {"2x2, top row merged", Body(2, 2, {{2, 1}, {1, 1}, {1, 1}}), true, 2, 2},
      {"spans clipped to the grid", Body(1, 2, {{5, 9}}), true, 1, 2},
      {"huge row count", Body(0x7FFFFFFF, 1, {{1, 1}}), false, -1, -1},
      {"huge column count", Body(1, 0x7FFFFFFF, {{1, 1}}), false, -1, -1},
      {"huge grid of small counts", Body(60000, 60000, {{1, 1}}), false, -1, -1},
      {"negative row count", Body(-3, 1, {}), false, -1, -1},
      {"too few cells", Body(2, 2, {{1, 1}, {1, 1}}), false, -1, -1},
      {"too many cells", Body(1, 1, {{1, 1}, {1, 1}}), false, -1, -1},
      {"zero span", Body(1, 2, {{0, 1}, {1, 1}}), false, -1, -1},
      {"overlapping merges", Body(2, 2, {{1, 1}, {1, 2}, {2, 1}}), false, -1, -1},
      {"list not closed", Body(1, 1, {{1, 1}}, false), false, -1, -1},
  };
  for (const Case& c : cases) {
    // The table starts as 1x1, so a successful load has to replace an existing grid; for the empty
    // case it must end with no rows at all.
    auto t = TRVTableItemInfo::CreateEx(1, 1, &d.Doc);
    EXPECT_EQ(LoadBody(*t, c.body), c.ok) << c.what;
    // After a refusal the grid is not examined, so the -1 sizes in those cases are never read.
    if (!c.ok) continue;
    EXPECT_EQ(t->RowCount(), c.rows) << c.what;
    EXPECT_EQ(t->ColCount(), c.cols) << c.what;
  }
  // Sizes alone do not show where cells landed. Here the first record covers (0,0) and (0,1), and
  // the other two go to (1,0) and (1,1).
  auto t = TRVTableItemInfo::CreateEx(1, 1, &d.Doc);
  ASSERT_TRUE(LoadBody(*t, Body(2, 2, {{2, 1}, {1, 1}, {1, 1}})));
  EXPECT_EQ(t->GetCells(0, 0)->FColSpan, 2);
  EXPECT_EQ(t->GetCells(0, 1), nullptr);
  EXPECT_NE(t->GetCells(1, 1), nullptr);
}

TEST(TableRVFBody, RectanglesCutMergedCellsAtTheirEdges) {
  TRVFTableDoc d(false);
  // Column 0 of rows 0 and 1 is one cell; saving row 1 alone writes it there with RowSpan 1.
  auto t = TRVTableItemInfo::CreateEx(2, 2, &d.Doc);
  SetCellText(t->GetCells(0, 0), "merged");
  // The slot is emptied and its old cell deleted before the span is set, just as for the merge in
  // FillDocument.
  TRVTableCellData* gone = t->GetCells(1, 0);
  t->GetRows()->GetRow(1)->PutCell(0, nullptr);
  delete gone;
  t->GetCells(0, 0)->FRowSpan = 2;
  TMemoryStream ms;
  // The arguments are the first row and the number of rows. Row 1 has no cell of its own in column
  // 0, so the writer has to go to the cell above that covers it.
  t->SaveRowsToStream(&ms, 1, 1, false);
  ms.SetPosition(0);
  auto part = TRVTableItemInfo::CreateEx(1, 1, &d.Doc);
  ASSERT_TRUE(part->LoadFromStream(&ms));
  ASSERT_EQ(part->RowCount(), 1);
  ASSERT_EQ(part->ColCount(), 2);
  // The span was 2 in the source, but just one of its rows was saved. Writing 2 would describe a
  // cell reaching past the saved grid.
  EXPECT_EQ(part->GetCells(0, 0)->FRowSpan, 1);
  EXPECT_EQ(RVFCellText(part->GetCells(0, 0)), u"merged");
  EXPECT_NE(part->GetCells(0, 1), nullptr);
}

TEST(TableRVFBody, ANestedSaveOfTheSameTableIsRefused) {
  TRVFTableDoc d(false);
  auto t = TRVTableItemInfo::CreateEx(1, 1, &d.Doc);
  // A non-null FStreamSaveInfo marks a save in progress. Setting it by hand gives the state a
  // nested call would meet, and both saving and loading must then throw.
  TRVTableStreamSaveInfo busy(1, 1);
  t->FStreamSaveInfo = &busy;
  TMemoryStream ms;
  EXPECT_THROW(t->SaveRectangleToStream(&ms, 0, 0, 1, 1, false, false), EViroZereError);
  EXPECT_THROW(t->LoadFromStream(&ms), EViroZereError);
  // The local was declared after the table and is destroyed first, so the pointer is cleared to
  // keep the table from pointing at a dead object.
  t->FStreamSaveInfo = nullptr;
}

TEST(TableRVFRecord, StoredColumnWidthsAreKeptOnlyWhenTheyFitTheGrid) {
  struct Case {
    const char* line;
    bool kept;
  };
  // The numbers are the resolution, the table's width, then one width per column. The table has
  // three columns, so "96 500 100 200 200" fits, while two or four column widths do not. A
  // resolution of zero or less is refused too.
  const std::vector<Case> cases = {
      {"colwidths=96 500 100 200 200", true},     {"colwidths=96 500 100 200", false},  // short list
      {"colwidths=96 500 100 200 200 50", false},                                       // long list
      {"colwidths=0 500 100 200 200", false},                                           // no resolution
      {"colwidths=-96 500 100 200 200", false},   {"colwidths=96", false},
  };
  for (const Case& c : cases) {
    // A 1x3 table's record in text RVF with the line inserted after the name.
    TRVFTableDoc src(false);
    auto table = TRVTableItemInfo::CreateEx(1, 3, &src.Doc);
    src.Doc.AddItem(u"", std::move(table));
    std::string bytes = src.Save();
    // The second number in the header is the count of lines the record announces. One line is
    // added below, so 3 becomes 4; otherwise the reader would take the wrong line for the body.
    // Both strings are six characters long, so nothing shifts.
    const std::size_t header = bytes.find("-60 3 ");
    ASSERT_NE(header, std::string::npos);
    bytes.replace(header, 6, "-60 4 ");
    // The inner search finds the end of the header line and the outer one the end of the name line
    // after it. The new line goes in right behind that.
    const std::size_t nameEnd = bytes.find("\r\n", bytes.find("\r\n", header) + 2);
    bytes.insert(nameEnd + 2, std::string(c.line) + "\r\n");
    TRVFTableDoc back(false);
    ASSERT_TRUE(back.Load(bytes)) << c.line;
    TRVTableItemInfo* t = TableAt(back.Doc, back.Doc.ItemCount() - 1);
    ASSERT_NE(t, nullptr);
    // A line that does not fit is dropped without failing the load: the table still arrives, with
    // a null pointer in place of the widths.
    EXPECT_EQ(t->FStoredColWidths != nullptr, c.kept) << c.line;
    if (c.kept) {
      EXPECT_EQ(t->FStoredColWidths->ppxDevice, 96);
      EXPECT_EQ(t->FStoredColWidths->TableWidth, 500);
      EXPECT_EQ(t->FStoredColWidths->ColWidths.Get(1), 200);
    }
  }
}

TEST(TableRVFRecord, DamagedBodiesFailTheRecord) {
  TRVFTableDoc src(false);
  src.Doc.AddItem(u"", TRVTableItemInfo::CreateEx(2, 2, &src.Doc));
  const std::string good = src.Save();
  const std::size_t header = good.find("-60 ");
  ASSERT_NE(header, std::string::npos);
  // The hex body is the last line of the record.
  const std::size_t bodyEnd = good.rfind("\r\n");
  // The search runs backwards from just before the final line break, so it finds the break ahead
  // of the body; adding 2 steps over CR and LF.
  const std::size_t bodyStart = good.rfind("\r\n", bodyEnd - 1) + 2;
  const std::string body = good.substr(bodyStart, bodyEnd - bodyStart);
  const auto withBody = [&](const std::string& b) { return good.substr(0, bodyStart) + b + "\r\n"; };
  // This body is proper hex, so decoding succeeds and the refusal has to come from the row count
  // inside it.
  const std::string hugeRows = AnsiToHex(Body(0x7FFFFFFF, 2, {{1, 1}}));
  struct Case {
    const char* what;
    std::string doc;
  };
  // Dropping the first digit leaves an odd number of digits, so the last byte is incomplete. The
  // "not hex" body keeps its original length, so its digits are the sole thing wrong with it.
  const std::vector<Case> cases = {
      {"odd hex", withBody(body.substr(1))},
      {"not hex", withBody(std::string(body.size(), 'Z'))},
      {"huge counts", withBody(hugeRows)},
      {"no body", withBody("")},
  };
  for (const Case& c : cases) {
    TRVFTableDoc back(false);
    EXPECT_FALSE(back.Load(c.doc)) << c.what;
  }
  // The undamaged record must load; otherwise the refusals above could have some cause other than
  // the damage.
  TRVFTableDoc back(false);
  EXPECT_TRUE(back.Load(good));
}

TEST(TableRVFBody, APictureClassNameLongerThanTheStreamIsRefused) {
  TRVFTableDoc d(false);
  // Seven bytes of name follow the length, so all three values are wrong: one is negative, one is
  // larger than what is left, and one is the largest 32-bit integer, which must not lead to a huge
  // allocation or read.
  for (const std::int32_t len : {-1, 1000, 0x7FFFFFFF}) {
    TMemoryStream ms;
    TWriter w(ms);
    w.WriteSignature();
    w.WriteStr("TRVTableSW");
    w.WriteStr("");
    w.WriteStr("T.BackgroundImg");
    w.WriteBinary([len](TStream& s) {
      s.WriteBuffer(&len, 4);
      s.WriteBuffer("TBitmap", 7);
    });
    // The rest of the body is a valid empty grid with proper end marks, leaving the name's length
    // as the one reason to refuse it.
    w.WriteStr("C");
    w.WriteInteger(std::int32_t(0));
    w.WriteListEnd();
    w.WriteListEnd();
    ms.SetPosition(0);
    auto t = TRVTableItemInfo::CreateEx(1, 1, &d.Doc);
    EXPECT_FALSE(t->LoadFromStream(&ms)) << len;
  }
}

TEST(TableRVFFormatting, TheBlockReadsBackIntoTheSameGrid) {
  TRVFTableDoc d(false);
  auto t = TRVTableItemInfo::CreateEx(1, 2, &d.Doc);
  // The values are set by hand instead of by a layout, so the test knows each number it expects
  // back.
  TRVTableItemFormattingInfo* fmt = t->GetFormattingInfo();
  fmt->ColWidths.Add(40);
  fmt->ColWidths.Add(60);
  fmt->RowHeights.Add(20);
  fmt->ColStarts.Add(2);
  fmt->ColStarts.Add(44);
  fmt->RowStarts.Add(2);
  fmt->FWidth = 110;
  fmt->FHeight = 24;
  t->GetCells(0, 1)->FLeft = 44;
  TMemoryStream ms;
  t->SaveFormattingToStream(&ms);
  ms.SetPosition(0);
  std::int32_t tag = 0;
  // The tag is read here because LoadFormattingFromStream starts right after it. That is also why
  // the second attempt below sets the position to 4, the tag's size.
  ms.ReadBuffer(&tag, 4);
  EXPECT_EQ(tag, -1);
  auto back = TRVTableItemInfo::CreateEx(1, 2, &d.Doc);
  back->LoadFormattingFromStream(&ms);
  EXPECT_EQ(back->GetFormattingInfo()->FWidth, 110);
  EXPECT_EQ(back->GetFormattingInfo()->ColWidths.Get(1), 60);
  EXPECT_EQ(back->GetCells(0, 1)->FLeft, 44);
  // Into a grid of another size it is refused.
  ms.SetPosition(4);
  // The block describes one row and two columns. A grid of two rows cannot take it, and this
  // loader reports that by throwing, not by returning false.
  auto other = TRVTableItemInfo::CreateEx(2, 2, &d.Doc);
  EXPECT_THROW(other->LoadFormattingFromStream(&ms), EReadError);
}

TEST(TableRVFRecord, ASelectionSaveWritesTheSelectedRectangle) {
  TRVFTableDoc src(false);
  auto table = TRVTableItemInfo::CreateEx(2, 3, &src.Doc);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c)
      SetCellText(table->GetCells(r, c), ("t" + std::to_string(r) + std::to_string(c)).c_str());
  table->GetCells(1, 0)->SetColor(0x00FF00);
  // Cells (0,1)..(1,2) selected, anchored at the bottom right.
  table->Select(1, 2, -1, -1);
  // The plain pointer is kept because the move hands the table to the document, while the
  // selection is still saved through the table.
  TRVTableItemInfo* t = table.get();
  src.Doc.AddItem(u"", std::move(table));
  TMemoryStream ms;
  // Writes the table's record and no version line, so the bytes cannot be loaded as a document by
  // themselves.
  t->SaveRVFSelection(&ms, &src.Doc, 0, 0);
  // The record goes after the version line a document's writer puts first.
  const std::string whole = src.Save();
  const std::string version = whole.substr(0, whole.find("\r\n") + 2);
  TRVFTableDoc back(false);
  ASSERT_TRUE(
      back.Load(version + std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()))));
  TRVTableItemInfo* part = TableAt(back.Doc, 0);
  ASSERT_NE(part, nullptr);
  ASSERT_EQ(part->RowCount(), 2);
  ASSERT_EQ(part->ColCount(), 2);
  // The selection covers rows 0 to 1 and columns 1 to 2, so the source's (0,1) becomes (0,0) in
  // the copy and (1,2) becomes (1,1).
  EXPECT_EQ(RVFCellText(part->GetCells(0, 0)), u"t01");
  EXPECT_EQ(RVFCellText(part->GetCells(1, 1)), u"t12");
}

TEST(TableRVFRecord, UnsavedPicturesAreAskedForOncePerTableAndCell) {
  for (const bool pictures : {true, false}) {
    TRVFTableDoc src(false);
    // Without picture bodies in the file, the load asks the application for pictures through the
    // event set below.
    if (!pictures) src.Doc.GetRootProperties()->RVFOptions.Exclude(rvfoSavePicturesBody);
    src.Doc.AddItem(u"", TRVTableItemInfo::CreateEx(2, 2, &src.Doc));
    const std::string bytes = src.Save();
    TRVFTableDoc back(false);
    std::vector<TCustomRVItemInfo*> asked;
    // Returning no picture is allowed: the load must still succeed. The handler just records who
    // asked.
    back.Doc.GetRootEvents()->OnRVFPictureNeeded = [&](const TRVUnicodeString&, TCustomRVItemInfo* Item) {
      asked.push_back(Item);
      return std::unique_ptr<TGraphic>();
    };
    ASSERT_TRUE(back.Load(bytes));
    // Five requests are one for the table and one for each of its 2 x 2 = 4 cells. With bodies
    // saved there are none.
    EXPECT_EQ(asked.size(), pictures ? 0u : 5u) << pictures;
  }
}

TEST(TableRVFBody, RowPropertiesAreWrittenOnlyWhenARowDiffers) {
  TRVFTableDoc d(false);
  const auto body = [](TRVTableItemInfo& T) {
    TMemoryStream ms;
    T.SaveRowsToStream(&ms, 0, T.RowCount(), false);
    return std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
  };
  auto t = TRVTableItemInfo::CreateEx(2, 2, &d.Doc);
  // All rows still hold the same default values, so none of the row property names may appear in
  // the stream.
  std::string plain = body(*t);
  EXPECT_EQ(plain.find("RowVAlign"), std::string::npos);
  EXPECT_EQ(plain.find("RowPageBreakBefore"), std::string::npos);
  EXPECT_EQ(plain.find("RowKeepTogether"), std::string::npos);
  t->GetRows()->GetRow(1)->FPageBreakBefore = true;
  // One differing property brings in its own name and no other: RowVAlign stays out although row 1
  // has changed.
  const std::string marked = body(*t);
  EXPECT_EQ(marked.find("RowVAlign"), std::string::npos);
  EXPECT_NE(marked.find("RowPageBreakBefore"), std::string::npos);
  // Saving row 0 alone leaves the flag of row 1 out.
  TMemoryStream first;
  t->SaveRowsToStream(&first, 0, 1, false);
  const std::string firstRow(static_cast<const char*>(first.Memory()), static_cast<std::size_t>(first.GetSize()));
  EXPECT_EQ(firstRow.find("RowPageBreakBefore"), std::string::npos);
  // An empty grid writes "C" as the single integer 0 and reads back empty.
  auto empty = TRVTableItemInfo::CreateEx(0, 0, &d.Doc);
  const std::string none = body(*empty);
  // The literal is split because a hex escape takes in all hex digits that follow: "\x01C" would
  // be the single byte 0x1C, not a length byte of 1 and the letter C.
  const std::size_t c = none.find(
      "\x01"
      "C");
  ASSERT_NE(c, std::string::npos);
  // Skipping two bytes passes the length byte and the letter. The expected string is given its
  // length because it contains a zero byte.
  EXPECT_EQ(none.substr(c + 2, 2), std::string("\x02\x00", 2));
  auto back = TRVTableItemInfo::CreateEx(2, 2, &d.Doc);
  ASSERT_TRUE(LoadBody(*back, none));
  EXPECT_EQ(back->RowCount(), 0);
}

// A document in one unit (twips or pixels) read into a style sheet of the other that may not take
// the file's units: every length comes in the reading sheet's units, the same as the document
// converted as a whole, whether in the styles, the table and its cells, a picture in the text, in
// a cell or in a note.
TEST(TableRVFUnits, LengthsOfAFileInOtherUnitsAreReadInTheSheetsUnits) {
  struct TDoc : TRVFTableDoc {
    explicit TDoc(TRVStyleUnits Units) : TRVFTableDoc(/*Binary=*/true) {
      Sheet.Units = Units;
      Doc.GetRootProperties()->RVFOptions.Include(rvfoSaveTextStyles).Include(rvfoSaveParaStyles);
      // With this option off the reading sheet keeps its own units, so the loader has to convert
      // the lengths instead of taking over the file's units.
      Doc.GetRootProperties()->RVFOptions.Exclude(rvfoCanChangeUnits);
      while (Sheet.ParaStyles()->Count() < 2) Sheet.ParaStyles()->Add();
    }
  };
  // Twips lengths are whole pixels, so that they convert there and back exactly.
  const auto picture = [](TCustomRVData* In, int Width, int Height) {
    // The bitmap is 4 by 3, but the lengths under test are ImageWidth and ImageHeight, set apart
    // from it. The container is also passed as the item's parent, so the same helper serves the
    // document, a cell and a note.
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetSize(4, 3);
    auto item = std::make_unique<TRVGraphicItemInfo>(In, std::move(bmp), rvvaBaseline);
    item->ImageWidth = Width;
    item->ImageHeight = Height;
    In->AddItem(u"pic", std::move(item));
  };
  // Scale is the number of units in a pixel: 1 for pixels, 15 for twips (1440 twips in an inch
  // over 96 pixels). An indent of 48 pixels is thus stored as 720 twips.
  const auto fill = [&](TDoc& D, int Scale) {
    TRVStyle& st = D.Sheet;
    st.ParaStyles()->Items(1)->LeftIndent = 48 * Scale;
    st.ParaStyles()->Items(1)->FirstIndent = -24 * Scale;
    st.ParaStyles()->Items(1)->SetSpaceBefore(7 * Scale);
    st.TextStyles()->Items(1)->CharSpacing = 2 * Scale;
    TRVListLevel* level = st.ListStyles()->Add()->Levels()->Add();
    level->LeftIndent = 36 * Scale;
    level->MarkerIndent = 12 * Scale;
    D.Doc.AddNL(u"indented", 1, 1);
    D.Doc.AddNL(u"listed", 0, 0);
    D.Doc.SetListMarkerInfo(D.Doc.ItemCount() - 1, 0, 0, 1, 0, /*AUseStartFrom=*/false);
    picture(&D.Doc, 40 * Scale, 30 * Scale);
    auto table = TRVTableItemInfo::CreateEx(1, 2, &D.Doc);
    table->SetCellPadding(5 * Scale);
    table->SetBorderWidth(2 * Scale);
    table->SetBestWidth(300 * Scale);
    TRVTableCellData* cell = table->GetCells(0, 0);
    cell->SetBestWidth(100 * Scale);
    cell->SetBestHeight(20 * Scale);
    picture(cell, 16 * Scale, 8 * Scale);
    D.Doc.AddItem(u"", std::move(table));
    auto* note = new TRVFootnoteItemInfo(&D.Doc);
    // The note has a document of its own, so its picture is reached by neither the top-level items
    // nor the table's cells and needs a separate check.
    picture(note->GetDocument(), 10 * Scale, 6 * Scale);
    D.Doc.AddNL(u"noted", 0, 0);
    note->ParaNo = -1;
    D.Doc.AddItem(u"", note);
  };
  const auto pictureIn = [](TCustomRVData& D) {
    // Searches the direct items alone, not cells or notes, so on the main document it finds the
    // picture in the text. If there is none, the failure is recorded and a placeholder is returned
    // so the getters can still read a number.
    for (int i = 0; i < D.ItemCount(); ++i)
      if (auto* p = dynamic_cast<TRVGraphicItemInfo*>(D.GetItem(i))) return p;
    ADD_FAILURE() << "no picture";
    static TRVGraphicItemInfo none(nullptr);
    return &none;
  };
  const auto tableIn = [](TDoc& D) {
    for (int i = 0; i < D.Doc.ItemCount(); ++i)
      if (TRVTableItemInfo* t = TableAt(D.Doc, i)) return t;
    return static_cast<TRVTableItemInfo*>(nullptr);
  };
  const auto noteIn = [](TDoc& D) {
    for (int i = 0; i < D.Doc.ItemCount(); ++i)
      if (auto* n = dynamic_cast<TRVFootnoteItemInfo*>(D.Doc.GetItem(i))) return n->GetDocument();
    return static_cast<TRVNoteData*>(nullptr);
  };
  // One list of getters serves the source, expected, read and re-read documents, so the same
  // length is compared in each.
  const struct {
    const char* Name;
    std::function<int(TDoc&)> Get;
  } lengths[] = {
      {"paragraph's left indent", [](TDoc& D) { return D.Sheet.ParaStyles()->Items(1)->LeftIndent; }},
      {"paragraph's first indent", [](TDoc& D) { return D.Sheet.ParaStyles()->Items(1)->FirstIndent; }},
      {"paragraph's space before", [](TDoc& D) { return D.Sheet.ParaStyles()->Items(1)->GetSpaceBefore(); }},
      {"text's character spacing", [](TDoc& D) { return D.Sheet.TextStyles()->Items(1)->CharSpacing; }},
      {"list level's indent", [](TDoc& D) { return D.Sheet.ListStyles()->Items(0)->Levels()->Items(0)->LeftIndent; }},
      {"list level's marker indent",
       [](TDoc& D) { return D.Sheet.ListStyles()->Items(0)->Levels()->Items(0)->MarkerIndent; }},
      {"picture's width", [&](TDoc& D) { return pictureIn(D.Doc)->ImageWidth; }},
      {"picture's height", [&](TDoc& D) { return pictureIn(D.Doc)->ImageHeight; }},
      {"table's padding", [&](TDoc& D) { return tableIn(D)->GetCellHPadding(); }},
      {"table's border", [&](TDoc& D) { return tableIn(D)->GetBorderWidth(); }},
      {"table's width", [&](TDoc& D) { return tableIn(D)->GetBestWidth(); }},
      {"cell's width", [&](TDoc& D) { return tableIn(D)->GetCells(0, 0)->GetBestWidth(); }},
      {"cell's height", [&](TDoc& D) { return tableIn(D)->GetCells(0, 0)->GetBestHeight(); }},
      {"picture's width in a cell", [&](TDoc& D) { return pictureIn(*tableIn(D)->GetCells(0, 0))->ImageWidth; }},
      {"picture's width in a note", [&](TDoc& D) { return pictureIn(*noteIn(D))->ImageWidth; }},
  };
  for (const TRVStyleUnits from : {rvstuTwips, rvstuPixels}) {
    const TRVStyleUnits to = from == rvstuTwips ? rvstuPixels : rvstuTwips;
    SCOPED_TRACE(from == rvstuTwips ? "twips into pixels" : "pixels into twips");
    TDoc source(from);
    fill(source, from == rvstuTwips ? 15 : 1);
    const std::string file = source.Save();
    // What the lengths are to be: the document read into a sheet of its own units, converted.
    TDoc expected(from);
    ASSERT_TRUE(expected.Load(file));
    // The items are converted first, while the sheet passed in is still in the file's units; the
    // sheet itself follows.
    expected.Doc.ConvertToDifferentUnits(to, &expected.Sheet, /*ConvertItems=*/true);
    expected.Sheet.ConvertToDifferentUnits(to);
    TDoc read(to);
    ASSERT_TRUE(read.Load(file));
    // These lookups return null when nothing is found, and the getters below use them without
    // checking.
    ASSERT_NE(tableIn(read), nullptr);
    ASSERT_NE(noteIn(read), nullptr);
    EXPECT_EQ(read.Sheet.Units, to);
    for (const auto& length : lengths) {
      EXPECT_EQ(length.Get(read), length.Get(expected)) << length.Name;
      // A length that stayed unconverted both here and in the expected document would pass the
      // first check. All source values are nonzero, so a converted one must differ: a picture 600
      // twips wide becomes 40 pixels.
      EXPECT_NE(length.Get(read), length.Get(source)) << length.Name << " kept its number";
    }
    // Saved again and read into a sheet of the first units, the lengths are the first.
    TDoc again(from);
    // The way back is exact because the twips values are multiples of 15: 600 to 40 and again to
    // 600, with nothing lost in rounding.
    ASSERT_TRUE(again.Load(read.Save()));
    for (const auto& length : lengths) EXPECT_EQ(length.Get(again), length.Get(source)) << length.Name;
  }
}

// Every length of a table and of its cells at an Integer's extremes, in a file of either units
// read into a sheet of either: each comes in at 200 inches, its sign kept (a negative width, a
// percentage, at 1,000 per cent), and the document lays out and paints at once. A length a real
// document holds (20 inches) comes in as it was.
TEST(TableRVFBounds, LengthsAtTheIntegersExtremesAreBoundedWhenRead) {
  // Lengths are reached by property name, so one loop can set them all and another read them all
  // back.
  const char* const TableLengths[] = {"BestWidth",    "BorderWidth",  "BorderVSpacing",  "BorderHSpacing",
                                      "CellHPadding", "CellVPadding", "CellBorderWidth", "CellVSpacing",
                                      "CellHSpacing", "VRuleWidth",   "HRuleWidth"};
  const char* const CellLengths[] = {"BestWidth", "BestHeight"};
  const auto Prop = [](TPersistent& Object, const char* Name) {
    const TPropInfo* p = Object.ClassInfo().FindProperty(AsciiToUnicode(Name));
    EXPECT_NE(p, nullptr);
    return p;
  };
  // The callback runs for a combination of file units, sheet units and written value. An ASSERT
  // inside it ends that callback alone.
  ForEachExtremeTableLength([&](const TExtremeTableLength& l) {
    // The table with every length at Value, saved.
    auto save = [&](int Value) {
      TRVFTableDoc source(/*Binary=*/true);
      source.Sheet.Units = l.FileUnits;
      auto table = TRVTableItemInfo::CreateEx(1, 2, &source.Doc);
      // The value goes in through the property's own setter and the file is then saved normally,
      // so the extremes reach the reader through a regular record.
      for (const char* n : TableLengths) Prop(*table, n)->SetOrd(*table, Value);
      for (int c = 0; c < 2; ++c)
        for (const char* n : CellLengths) Prop(*table->GetCells(0, c), n)->SetOrd(*table->GetCells(0, c), Value);
      SetCellText(table->GetCells(0, 0), "cell");
      source.Doc.AddNL(u"before", 0, 0);
      source.Doc.AddItem(u"", std::move(table));
      return source.Save();
    };
    struct TReader {
      // The sheet comes before the editor so that it is destroyed after it; the editor keeps using
      // it through SetStyle.
      TRVStyle sheet{nullptr};
      TViroZereEdit editor{nullptr};
    };
    auto read = [&](TReader& R, const std::string& Bytes) {
      R.sheet.Units = l.SheetUnits;
      R.sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
      while (R.sheet.TextStyles()->Count() < 2) R.sheet.TextStyles()->Add();
      R.editor.SetBounds(0, 0, 400, 300);
      R.editor.SetStyle(&R.sheet);
      // The options are changed in a local variable and must be set back on the editor before the
      // load. With unit changes excluded, the lengths have to be converted into the sheet's units.
      TRVFOptions options = R.editor.GetRVFOptions();
      options.Exclude(rvfoCanChangeUnits);
      R.editor.SetRVFOptions(options);
      TMemoryStream ms;
      ms.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
      ms.SetPosition(0);
      return R.editor.LoadRVFFromStream(&ms);
    };
    TReader extreme, ordinary;
    ASSERT_TRUE(read(extreme, save(l.Written)));
    ASSERT_TRUE(read(ordinary, save(10)));
    TViroZereEdit& editor = extreme.editor;
    TRVTableItemInfo* got = nullptr;
    for (int i = 0; i < editor.GetRVData()->ItemCount() && !got; ++i) got = TableAt(*editor.GetRVData(), i);
    ASSERT_NE(got, nullptr);
    const auto Expected = [&](bool Width) { return l.Expected(Width); };
    // Only the best width may be a percentage when negative, so its bound differs from the others.
    // Converting to std::string compares the characters; comparing the two pointers would compare
    // addresses.
    const auto IsWidth = [](const char* n) { return std::string(n) == "BestWidth"; };
    for (const char* n : TableLengths) EXPECT_EQ(Prop(*got, n)->GetOrd(*got), Expected(IsWidth(n))) << "table's " << n;
    for (int c = 0; c < 2; ++c)
      for (const char* n : CellLengths)
        EXPECT_EQ(Prop(*got->GetCells(0, c), n)->GetOrd(*got->GetCells(0, c)), Expected(IsWidth(n))) << "cell's " << n;
    // Laid out and painted, the table costs a few times what one of ordinary lengths costs (its
    // cells are 200 inches wide); lines drawn to the integer's extremes cost thousands of times.
    TBitmap bmp(400, 300);
    // Layout and painting are timed together, since an unbounded length could slow down either
    // one.
    auto show = [&](TViroZereEdit& E) {
      E.Format();
      for (int i = 0; i < 3; ++i) E.PaintTo(bmp.GetCanvas()->GetHandle(), 0, 0);
    };
    // Timed by the process's CPU, best of five: on a busy machine a wait for a core would
    // otherwise count against the longer work alone.
    show(ordinary.editor);
    const double usual = growth::BestSeconds([&] { show(ordinary.editor); }, 5, growth::Measure::Cpu);
    const double huge = growth::BestSeconds([&] { show(editor); }, 5, growth::Measure::Cpu);
    // The factor of 100 leaves room for the few times more that a bounded table costs, yet lies
    // well below the thousands of an unbounded one.
    EXPECT_LT(huge, 100 * usual) << huge << " s against " << usual << " s";
  });
}
