// Tables from hostile RTF stay cheap: row geometry read at the limits of an integer is bounded,
// painting such a table costs the pixels that show, and a cell merged down over many rows is read
// in time linear in the rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/editor/EditorTestUtil.h"
#include "engine/layout/DrawLines.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "platform/base/Classes.h"
#include "platform/graphics/Graphics.h"
#include "support/Growth.h"

namespace {

struct RTFTableBounds : EditorFixture {
  void SetUp() override {
    EditorFixture::SetUp();
    Sheet.UseSound = false;
  }
  bool Load(const std::string& Rtf) {
    TMemoryStream s;
    s.WriteBuffer(Rtf.data(), static_cast<std::int64_t>(Rtf.size()));
    s.SetPosition(0);
    return Editor->LoadRTFFromStream(&s);
  }
  TRVTableItemInfo* Table() const {
    for (int i = 0; i < Data->ItemCount(); ++i)
      if (auto* t = dynamic_cast<TRVTableItemInfo*>(Data->GetItem(i))) return t;
    return nullptr;
  }
};

// One row whose gap, left edge and cell boundaries are the integer's extremes, shown with the
// editor's dotted grid lines: drawn unbounded, the grid line alone was some seventy million dots.
// Laid out and painted, it costs a few times what the same row of ordinary geometry costs (it is
// 400 inches wide); the unbounded line cost thousands of times.
TEST_F(RTFTableBounds, RowGeometryAtTheIntegersExtremesPaintsAtOnce) {
  std::ifstream f(std::string(TAVRELO_TEST_DATA) + "/tables/huge-row-geometry.rtf", std::ios::binary);
  const std::string Huge((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(Huge.empty());
  const std::string Ordinary =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\trowd\\trgaph108\\trleft0\\cellx2000\\cellx4000"
      "\\intbl a\\cell b\\cell\\row}";
  Sheet.GridStyle = psDot;
  Sheet.GridColor = clRed;
  Editor->SetOptions(Editor->GetOptions() + rvoShowGridLines);
  TBitmap Bmp(400, 300);
  auto show = [&] {
    Editor->Format();
    for (int i = 0; i < 3; ++i) Editor->PaintTo(Bmp.GetCanvas()->GetHandle(), 0, 0);
  };
  ASSERT_TRUE(Load(Ordinary));
  show();
  // Timed by the process's CPU, best of five: on a busy machine a wait for a core would count
  // against whichever table it fell in.
  const double ordinary = growth::BestSeconds(show, 5, growth::Measure::Cpu);
  Editor->Clear();
  EXPECT_TRUE(Load(Huge));
  TRVTableItemInfo* T = Table();
  ASSERT_NE(T, nullptr);
  const double huge = growth::BestSeconds(show, 5, growth::Measure::Cpu);
  // Lengths are bounded at 200 inches either way when read: the table is no wider than that.
  EXPECT_LE(T->GetFormattingInfo()->FWidth, 2 * 200 * 96 + 100);
  EXPECT_LT(huge, 100 * ordinary) << huge << " s against " << ordinary << " s";
}

// Every row after the first continues the first column's cell: the reader grows that cell by a
// row at every row's end, looking at the new row only (finding the cell through the last one
// that covered the column, and checking and merging only the positions it does not cover yet).
TEST_F(RTFTableBounds, ACellMergedDownOverManyRowsReadsInLinearTime) {
  auto open = [&](int Rows) {
    std::string Rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";
    for (int r = 0; r < Rows; ++r)
      Rtf += std::string("\\trowd") + (r == 0 ? "\\clvmgf" : "\\clvmrg") + "\\cellx2000\\cellx4000\\pard\\intbl " +
             (r == 0 ? "top" : "") + "\\cell r" + std::to_string(r) + "\\cell\\row\n";
    Rtf += "\\pard\\par}";
    Editor->Clear();
    EXPECT_TRUE(Load(Rtf));
    Editor->Format();
  };
  // Work growing with the square of the rows took minutes for 10,000 rows; read and laid out,
  // four times the rows cost about four times as much.
  constexpr int Rows = 10000;
  const double ratio = growth::Ratio(open, Rows / 4, Rows, 3, growth::Measure::Cpu);
  EXPECT_LT(ratio, 8.0);
  TRVTableItemInfo* T = Table();
  ASSERT_NE(T, nullptr);
  ASSERT_EQ(T->RowCount(), Rows);
  ASSERT_EQ(T->ColCount(), 2);
  ASSERT_NE(T->GetCells(0, 0), nullptr);
  EXPECT_EQ(T->GetCells(0, 0)->GetRowSpan(), Rows);
  EXPECT_EQ(T->GetCells(0, 0)->GetItemTextW(0), u"top");
  EXPECT_EQ(T->GetCells(Rows - 1, 0), nullptr);
  ASSERT_NE(T->GetCells(Rows - 1, 1), nullptr);
  EXPECT_EQ(T->GetCells(Rows - 1, 1)->GetItemTextW(0), u"r9999");
}

}  // namespace
