// Editing a table of 1,000 rows and 5 columns of short texts in the editor, each figure beside
// the toolkit's rich-text document holding a table of the same texts doing the same edit through
// a cursor and its own undo, in the same run:
// - one character typed at the end of a cell in the middle of the table, through the cell
//   editor's character message (the typing step, the cell laid out again, the table's layout
//   brought up to date when the cell's size changed, the caret), against the toolkit's cursor
//   inserting the character in its table cell and bringing its layout up to date.
// - Enter at the end of that cell: a new paragraph makes the cell (and its row) taller, so the
//   table is laid out again and the editor follows its cell, against the toolkit's cursor
//   inserting a paragraph break in its cell.
// Each edit is taken back through undo outside the timing, so every iteration starts from the
// same document.
// - a row inserted in the middle of the table (copying the row above) and the step undone;
// - a block of 10 rows x 3 columns in the middle merged into one cell and the step undone;
//   both sides bring the layout up to date after the edit and after the undo inside the timing
//   (ours by reformatting the table item as a command of the editor does, the toolkit's by
//   asking its layout for the document's size).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "platform/graphics/TextPeers.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"

namespace {

constexpr int PageWidth = 650, ViewHeight = 800, Rows = 1000, Cols = 5;
constexpr int EditRow = Rows / 2, EditCol = 2;

std::u16string CellText(int r, int c) { return TableCellText(r, c, Cols); }

// The editor with the table, its cell (EditRow, EditCol) open in the cell editor.
struct TTableEditDoc {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;
  TRVTableItemInfo* Table = nullptr;
  TTableEditDoc() {
    Sheet.TextStyles()->Items(0)->FontName = u"Arial";
    Sheet.TextStyles()->Items(0)->SetSize(10);
    Sheet.UseSound = false;
    Editor = std::make_unique<TViroZereEdit>(nullptr);
    Editor->SetBounds(0, 0, PageWidth, ViewHeight);
    Editor->SetStyle(&Sheet);
    TRVEditRVData* d = Editor->GetEditRVData();
    d->AddNL(u"before", 0, 0);
    auto t = TRVTableItemInfo::CreateEx(Rows, Cols, d);
    Table = t.get();
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) {
        TRVTableCellData* cell = Table->GetCells(r, c);
        cell->Clear();
        cell->AddNL(CellText(r, c), 0, 0);
      }
    d->AddItem(u"", t.release());
    d->AddNL(u"after", 0, 0);
    Editor->HandleNeeded();
    Editor->Format();
  }
  TRVTableInplaceEdit* Open() {
    if (!Table->GetInplaceEdit()) Table->EditCell(EditRow, EditCol);
    TRVTableInplaceEdit* e = Table->GetInplaceEdit();
    if (!e) return nullptr;
    TRVEditRVData* data = e->GetEditRVData();
    const int last = data->ItemCount() - 1;
    data->SetSelectionBounds(last, data->GetOffsAfterItem(last), last, data->GetOffsAfterItem(last));
    data->ChangeCaret();
    return e;
  }
};

TTableEditDoc& Doc() {
  static TTableEditDoc d;
  return d;
}

TToolkitTablePeer& Peer() {
  static TToolkitTablePeer p = [] {
    std::vector<std::u16string> texts;
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) texts.push_back(CellText(r, c));
    return TToolkitTablePeer(Rows, Cols, texts, u"Arial", 10);
  }();
  return p;
}

int CellLength(TRVTableInplaceEdit* e) {
  TRVEditRVData* data = e->GetEditRVData();
  int n = 0;
  for (int i = 0; i < data->ItemCount(); ++i) n += data->GetItemTextLength(i);
  return n;
}

void BM_TypeInCell(benchmark::State& state) {
  TRVTableInplaceEdit* e = Doc().Open();
  if (!e) {
    state.SkipWithError("the cell editor did not open");
    return;
  }
  const int length = CellLength(e);
  for (auto _ : state) {
    e->Perform(WM_CHAR, u'x', 0);
    state.PauseTiming();
    const bool typed = CellLength(e) == length + 1;
    e->Undo();
    e->ClearUndo();
    const bool back = CellLength(e) == length;
    state.ResumeTiming();
    if (!typed || !back) {
      state.SkipWithError(!typed ? "the character was not typed in the cell" : "undo did not take it back");
      break;
    }
  }
  state.counters["table_height_px"] = Doc().Table->GetTableHeight();
}

void BM_EnterInCell(benchmark::State& state) {
  TRVTableInplaceEdit* e = Doc().Open();
  if (!e) {
    state.SkipWithError("the cell editor did not open");
    return;
  }
  const int height = Doc().Table->GetTableHeight();
  for (auto _ : state) {
    e->Perform(WM_KEYDOWN, VK_RETURN, 0);
    state.PauseTiming();
    const bool taller =
        Doc().Table->GetTableHeight() > height && e->GetHeight() == Doc().Table->GetCells(EditRow, EditCol)->FHeight;
    while (e->UndoAction() != rvutNone) e->Undo();
    e->ClearUndo();
    const bool back = Doc().Table->GetTableHeight() == height;
    state.ResumeTiming();
    if (!taller || !back) {
      state.SkipWithError(!taller ? "the table did not grow with its cell" : "undo did not take the paragraph back");
      break;
    }
  }
  state.counters["table_height_px"] = height;
}

void BM_EnterInCell_QTextTable(benchmark::State& state) {
  TToolkitTablePeer& p = Peer();
  p.Layout(PageWidth);
  double h = 0;
  for (auto _ : state) {
    h = p.TypeInCell(EditRow, EditCol, u"\n");
    state.PauseTiming();
    const bool back = p.Undo();
    state.ResumeTiming();
    if (!back) {
      state.SkipWithError("the toolkit did not undo the paragraph");
      break;
    }
  }
  state.counters["table_height_px"] = h;
}

void BM_TypeInCell_QTextTable(benchmark::State& state) {
  TToolkitTablePeer& p = Peer();
  p.Layout(PageWidth);
  double h = 0;
  for (auto _ : state) {
    h = p.TypeInCell(EditRow, EditCol, u"x");
    state.PauseTiming();
    const bool back = p.Undo();
    state.ResumeTiming();
    if (!back) {
      state.SkipWithError("the toolkit did not undo the character");
      break;
    }
  }
  state.counters["table_height_px"] = h;
}

// ---- structure commands ----------------------------------------------------------------------------

constexpr int MiddleRow = Rows / 2;

// The same table in an editor of its own, no cell being edited.
struct TTableCommandsDoc {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;
  TRVTableItemInfo* Table = nullptr;
  int ItemNo = 0;
  TTableCommandsDoc() {
    Sheet.TextStyles()->Items(0)->FontName = u"Arial";
    Sheet.TextStyles()->Items(0)->SetSize(10);
    Sheet.UseSound = false;
    Editor = std::make_unique<TViroZereEdit>(nullptr);
    Editor->SetBounds(0, 0, PageWidth, ViewHeight);
    Editor->SetStyle(&Sheet);
    TRVEditRVData* d = Editor->GetEditRVData();
    d->AddNL(u"before", 0, 0);
    auto t = TRVTableItemInfo::CreateEx(Rows, Cols, d);
    Table = t.get();
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) {
        TRVTableCellData* cell = Table->GetCells(r, c);
        cell->Clear();
        cell->AddNL(CellText(r, c), 0, 0);
      }
    d->AddItem(u"", t.release());
    ItemNo = d->ItemCount() - 1;
    d->AddNL(u"after", 0, 0);
    Editor->HandleNeeded();
    Editor->Format();
  }
  TRVEditRVData* D() const { return Editor->GetEditRVData(); }
  // A command the way an action of the editor runs it: inside the item's modify bracket, which
  // lays the table out again when it closes.
  template <class F>
  void Modify(F Command) {
    int data = 0;
    D()->BeginItemModify(ItemNo, data);
    Command();
    D()->EndItemModify(ItemNo, data);
    D()->Change();
  }
  void ForgetSteps() {
    D()->UndoList->Clear();
    D()->RedoList->Clear();
  }
};

TTableCommandsDoc& CommandsDoc() {
  static TTableCommandsDoc d;
  return d;
}

void BM_InsertRowAndUndo(benchmark::State& state) {
  TTableCommandsDoc& d = CommandsDoc();
  int during = 0;
  for (auto _ : state) {
    d.Modify([&] { d.Table->InsertRows(MiddleRow, 1, MiddleRow - 1, false); });
    during = d.Table->RowCount();
    d.Editor->Undo();
  }
  if (during != Rows + 1 || d.Table->RowCount() != Rows) state.SkipWithError("the row was not inserted and undone");
  d.ForgetSteps();
  state.counters["rows_during"] = during;
}

void BM_InsertRowAndUndo_QTextTable(benchmark::State& state) {
  TToolkitTablePeer& p = Peer();
  p.Layout(PageWidth);
  int during = 0;
  for (auto _ : state) during = p.InsertRowAndUndo(MiddleRow);
  if (during != Rows + 1) state.SkipWithError("the toolkit did not insert the row");
  state.counters["rows_during"] = during;
}

void BM_Merge10x3AndUndo(benchmark::State& state) {
  TTableCommandsDoc& d = CommandsDoc();
  int span = 0;
  for (auto _ : state) {
    d.Modify([&] { d.Table->MergeCells(MiddleRow, 1, 3, 10, true); });
    span = d.Table->GetCells(MiddleRow, 1)->FRowSpan;
    d.Editor->Undo();
  }
  if (span != 10 || !d.Table->GetCells(MiddleRow + 1, 1)) state.SkipWithError("the block was not merged and undone");
  d.ForgetSteps();
  state.counters["row_span"] = span;
}

void BM_Merge10x3AndUndo_QTextTable(benchmark::State& state) {
  TToolkitTablePeer& p = Peer();
  p.Layout(PageWidth);
  int span = 0;
  for (auto _ : state) span = p.MergeAndUndo(MiddleRow, 1, 10, 3);
  if (span != 10) state.SkipWithError("the toolkit did not merge the block");
  state.counters["row_span"] = span;
}

}  // namespace

BENCHMARK(BM_TypeInCell)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeInCell_QTextTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnterInCell)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnterInCell_QTextTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertRowAndUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertRowAndUndo_QTextTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge10x3AndUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge10x3AndUndo_QTextTable)->Unit(benchmark::kMillisecond);
