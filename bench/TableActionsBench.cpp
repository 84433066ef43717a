// The table commands a person waits for, each beside its peer in the same run:
// - inserting a 100 x 10 table as the insert command does (the defaults and column widths given,
//   the item inserted as one undo step, the document laid out again) and undoing it, against the
//   toolkit's rich-text document inserting a table of the same size through a cursor and undoing
//   it, its layout brought up to date after each;
// - merging a block of 10 rows x 3 columns in the middle of a 1,000 x 5 table with the merge
//   command (one undo group, the table laid out again) and undoing it, against the toolkit's
//   table merging the same block through its cursor and undoing it, its layout up to date;
// - sorting a 1,000-row table by a text column (keys read, compared with the collator at the
//   user's locale, the table copied in the new order and put in place as one undo step, laid
//   out) and undoing it, against sorting the same 1,000 strings with the same collator alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "platform/base/Collation.h"
#include "platform/graphics/TextPeers.h"
#include "ui/actions/RVAInsertTable.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/RVATableActions.h"
#include "ui/actions/RVATableSort.h"

namespace {

constexpr int PageWidth = 650, ViewHeight = 800;

struct TBenchEditor {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;
  TBenchEditor() {
    RegisterActions();
    Sheet.TextStyles()->Items(0)->FontName = u"Arial";
    Sheet.TextStyles()->Items(0)->SetSize(10);
    Sheet.UseSound = false;
    Editor = std::make_unique<TViroZereEdit>(nullptr);
    Editor->SetBounds(0, 0, PageWidth, ViewHeight);
    Editor->SetStyle(&Sheet);
    Editor->GetEditRVData()->AddNL(u"before", 0, 0);
  }
  TRVTableItemInfo* Table() {
    TCustomRVData* d = Editor->GetRVData();
    for (int i = 0; i < d->ItemCount(); ++i)
      if (auto* t = dynamic_cast<TRVTableItemInfo*>(d->GetItem(i))) return t;
    return nullptr;
  }
};

void BM_InsertTableAndUndo(benchmark::State& state) {
  TBenchEditor b;
  b.Editor->HandleNeeded();
  b.Editor->Format();
  TrvActionInsertTable Action(nullptr);
  for (auto _ : state) {
    b.Editor->SetSelectionBounds(0, 6, 0, 6);
    std::unique_ptr<TRVTableItemInfo> t = Action.CreateTableItem(b.Editor->GetRVData(), 100, 10);
    Action.AssignDefaults(t.get(), 0, &b.Sheet, PageWidth - 20);
    if (!b.Editor->InsertItem(u"", t.release())) state.SkipWithError("not inserted");
    b.Editor->Undo();
  }
  if (b.Table()) state.SkipWithError("the undo left a table");
}
BENCHMARK(BM_InsertTableAndUndo)->Unit(benchmark::kMillisecond);

void BM_InsertTableAndUndo_QTextDocument(benchmark::State& state) {
  TToolkitDocumentPeer doc;
  doc.AddParagraph(0, 0, /*justify=*/false, TToolkitDocumentPeer::tlNone, {});
  doc.AddRun({u"before", u"Arial", 10});
  doc.Layout(PageWidth);
  doc.SetUndoRedoEnabled(/*enabled=*/true);
  for (auto _ : state) {
    doc.InsertTable(0, 6, 100, 10);
    benchmark::DoNotOptimize(doc.UpdateLayout());
    doc.Undo();
    benchmark::DoNotOptimize(doc.UpdateLayout());
  }
}
BENCHMARK(BM_InsertTableAndUndo_QTextDocument)->Unit(benchmark::kMillisecond);

constexpr int MergeRows = 1000, MergeCols = 5, MiddleRow = MergeRows / 2;

void BM_MergeCommand10x3AndUndo(benchmark::State& state) {
  TBenchEditor b;
  auto t = TRVTableItemInfo::CreateEx(MergeRows, MergeCols, b.Editor->GetEditRVData());
  for (int r = 0; r < MergeRows; ++r)
    for (int c = 0; c < MergeCols; ++c) {
      t->GetCells(r, c)->Clear();
      t->GetCells(r, c)->AddNL(TableCellText(r, c, MergeCols), 0, 0);
    }
  b.Editor->GetEditRVData()->AddItem(u"", t.release());
  b.Editor->HandleNeeded();
  b.Editor->Format();
  TrvActionTableMergeCells Merge(nullptr);
  int span = 0;
  for (auto _ : state) {
    TRVTableItemInfo* table = b.Table();
    table->Select(MiddleRow, 1, 9, 2);
    Merge.UpdateTarget(b.Editor.get());
    Merge.ExecuteTarget(b.Editor.get());
    span = b.Table()->GetCells(MiddleRow, 1)->GetRowSpan();
    b.Editor->Undo();
  }
  if (span != 10) state.SkipWithError("the block was not merged");
}
BENCHMARK(BM_MergeCommand10x3AndUndo)->Unit(benchmark::kMillisecond);

void BM_MergeCommand10x3AndUndo_QTextDocument(benchmark::State& state) {
  std::vector<std::u16string> texts;
  for (int r = 0; r < MergeRows; ++r)
    for (int c = 0; c < MergeCols; ++c) texts.push_back(TableCellText(r, c, MergeCols));
  TToolkitTablePeer p(MergeRows, MergeCols, texts, u"Arial", 10);
  p.Layout(PageWidth);
  int span = 0;
  for (auto _ : state) span = p.MergeAndUndo(MiddleRow, 1, 10, 3);
  if (span != 10) state.SkipWithError("the toolkit did not merge the block");
}
BENCHMARK(BM_MergeCommand10x3AndUndo_QTextDocument)->Unit(benchmark::kMillisecond);

constexpr int SortRows = 1000, SortCols = 3;

std::vector<std::u16string> SortKeys() {
  std::vector<std::u16string> keys;
  unsigned seed = 7;
  for (int r = 0; r < SortRows; ++r) {
    const std::string line = VariedLine(r, seed, 24);
    // The words first, so that the keys do not sort by their line numbers.
    std::u16string k(line.begin() + static_cast<long>(line.find(':') + 2), line.end());
    keys.push_back(k);
  }
  return keys;
}

void BM_SortRowsByTextAndUndo(benchmark::State& state) {
  TBenchEditor b;
  const std::vector<std::u16string> keys = SortKeys();
  auto t = TRVTableItemInfo::CreateEx(SortRows, SortCols, b.Editor->GetEditRVData());
  for (int r = 0; r < SortRows; ++r)
    for (int c = 0; c < SortCols; ++c) {
      t->GetCells(r, c)->Clear();
      t->GetCells(r, c)->AddNL(c == 0 ? keys[static_cast<std::size_t>(r)] : TableCellText(r, c, SortCols), 0, 0);
    }
  b.Editor->GetEditRVData()->AddItem(u"", t.release());
  b.Editor->HandleNeeded();
  b.Editor->Format();
  for (auto _ : state) {
    TRVTableItemInfo* table = b.Table();
    if (!SortTableRows(b.Editor.get(), table, table->GetMyItemNo(), 0, true, true, false, rvtsdText))
      state.SkipWithError("not sorted");
    b.Editor->Undo();
  }
}
BENCHMARK(BM_SortRowsByTextAndUndo)->Unit(benchmark::kMillisecond);

// The part of the sort before the document changes: the keys read and compared, and the sorted
// copy of the table made (not laid out, not inserted).
void BM_SortRowsByTextCopyOnly(benchmark::State& state) {
  TBenchEditor b;
  const std::vector<std::u16string> keys = SortKeys();
  auto t = TRVTableItemInfo::CreateEx(SortRows, SortCols, b.Editor->GetEditRVData());
  for (int r = 0; r < SortRows; ++r)
    for (int c = 0; c < SortCols; ++c) {
      t->GetCells(r, c)->Clear();
      t->GetCells(r, c)->AddNL(c == 0 ? keys[static_cast<std::size_t>(r)] : TableCellText(r, c, SortCols), 0, 0);
    }
  b.Editor->GetEditRVData()->AddItem(u"", t.release());
  b.Editor->HandleNeeded();
  b.Editor->Format();
  TRVTableItemInfo* table = b.Table();
  for (auto _ : state) {
    std::unique_ptr<TRVTableItemInfo> sorted =
        MakeSortedTable(b.Editor.get(), table, 0, true, true, rvtsdText, 0, SortRows - 1);
    benchmark::DoNotOptimize(sorted.get());
  }
}
BENCHMARK(BM_SortRowsByTextCopyOnly)->Unit(benchmark::kMillisecond);

void BM_SortRowsByTextAndUndo_Library(benchmark::State& state) {
  const std::vector<std::u16string> keys = SortKeys();
  for (auto _ : state) {
    std::vector<std::u16string> v = keys;
    const TTextCollator collator(/*IgnoreCase=*/true);
    std::stable_sort(v.begin(), v.end(),
                     [&](const std::u16string& a, const std::u16string& c) { return collator.Compare(a, c) < 0; });
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_SortRowsByTextAndUndo_Library)->Unit(benchmark::kMillisecond);

}  // namespace
