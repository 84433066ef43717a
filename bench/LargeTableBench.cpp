// One table of many rows (three columns of short texts) at 10,000 to 100,000 rows, so the growth
// with the size shows, each figure beside the toolkit's rich-text document in the same run:
// - an RTF holding the table read into a document, formatted at a width of 650 pixels and freed;
// - the same RTF opened in a viewer control 650 pixels wide, formatted and freed;
// - an HTML page holding the table read into a viewer and freed;
// - the peer: the toolkit's document given a table of the same texts, laid out at the same width
//   and freed.
// Every cell is visited by the reading, formatting and freeing walks, which ask each cell for its
// place in the grid: the time per row should stay flat as the rows grow.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/CustomRVData.h"
#include "engine/layout/RVPlainFormattedData.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/html/RVHtmlImporter.h"
#include "formats/rtf/RVRTFProps.h"
#include "formats/rtf/RVRTFReader.h"
#include "platform/base/Classes.h"
#include "platform/graphics/TextPeers.h"

namespace {

constexpr int PageWidth = 650, Cols = 3;

std::string CellText(int r, int c) {
  static const char* words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta"};
  return std::string(words[(r * 7 + c * 3) % 7]) + ' ' + std::to_string(r * Cols + c);
}

std::string TableRTF(int Rows) {
  std::string s = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\n";
  for (int r = 0; r < Rows; ++r) {
    s += "\\trowd";
    for (int c = 1; c <= Cols; ++c) s += "\\cellx" + std::to_string(c * 2500);
    s += '\n';
    for (int c = 0; c < Cols; ++c) s += "\\pard\\intbl " + CellText(r, c) + "\\cell";
    s += "\\row\n";
  }
  s += "\\pard\\par}";
  return s;
}

std::string TableHTML(int Rows) {
  std::string s = "<html><body><table>\n";
  for (int r = 0; r < Rows; ++r) {
    s += "<tr>";
    for (int c = 0; c < Cols; ++c) s += "<td>" + CellText(r, c) + "</td>";
    s += "</tr>\n";
  }
  s += "</table></body></html>";
  return s;
}

// The toolkit table's cell texts, the same as the documents' cells.
std::vector<std::u16string> PeerCellTexts(int Rows) {
  std::vector<std::u16string> texts;
  for (int r = 0; r < Rows; ++r)
    for (int c = 0; c < Cols; ++c) {
      const std::string t = CellText(r, c);
      texts.emplace_back(t.begin(), t.end());
    }
  return texts;
}

// Reports the time per row beside the time per iteration.
void CountPerRow(benchmark::State& state, int Rows) {
  state.counters["us_per_row"] = benchmark::Counter(
      static_cast<double>(Rows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LargeTableRTF_LoadFormatFree(benchmark::State& state) {
  const int Rows = static_cast<int>(state.range(0));
  const std::string rtf = TableRTF(Rows);
  TMemoryStream ms;
  int height = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ms.Clear();
    ms.WriteBuffer(rtf.data(), static_cast<std::int64_t>(rtf.size()));
    ms.SetPosition(0);
    state.ResumeTiming();
    auto sheet = std::make_unique<TRVStyle>(nullptr);
    auto doc = std::make_unique<TRVPlainFormattedData>(sheet.get());
    doc->SetWidth(PageWidth);
    doc->SetUseReferenceCanvas(true);
    TRVRTFReaderProperties props(doc.get());
    props.SetTextStyleMode(rvrsAddIfNeeded);
    props.SetParaStyleMode(rvrsAddIfNeeded);
    if (props.ReadFromStream(&ms, doc.get(), false) != rtf_ec_OK) {
      state.SkipWithError("the RTF does not read");
      break;
    }
    doc->Format(false);
    height = doc->DocumentHeight;
    doc.reset();
  }
  state.counters["height_px"] = height;
  CountPerRow(state, Rows);
}

// The same RTF opened in a viewer control as a program opens a file: the document's own RTF
// loading (its lists, its style sheet's adoption of the read styles), the viewer's formatting at
// its width, and the viewer freed.
void BM_LargeTableRTFViewer_LoadFormatFree(benchmark::State& state) {
  const int Rows = static_cast<int>(state.range(0));
  const std::string rtf = TableRTF(Rows);
  TMemoryStream ms;
  int height = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ms.Clear();
    ms.WriteBuffer(rtf.data(), static_cast<std::int64_t>(rtf.size()));
    ms.SetPosition(0);
    state.ResumeTiming();
    auto sheet = std::make_unique<TRVStyle>(nullptr);
    auto viewer = std::make_unique<TViroZere>(nullptr);
    viewer->SetBounds(0, 0, PageWidth, 800);
    viewer->SetStyle(sheet.get());
    viewer->HandleNeeded();
    if (!viewer->LoadRTFFromStream(&ms)) {
      state.SkipWithError("the RTF does not load");
      break;
    }
    viewer->Format();
    height = viewer->GetRVData()->AsFormattedData()->DocumentHeight;
    viewer.reset();
  }
  state.counters["height_px"] = height;
  CountPerRow(state, Rows);
}

void BM_LargeTableHTML_LoadFree(benchmark::State& state) {
  const int Rows = static_cast<int>(state.range(0));
  const std::string html = TableHTML(Rows);
  int items = 0;
  for (auto _ : state) {
    TRVStyle sheet(nullptr);
    auto viewer = std::make_unique<TViroZere>(nullptr);
    viewer->SetStyle(&sheet);
    TRvHtmlImporter importer(nullptr);
    importer.ViroZere = viewer.get();
    importer.Encoding = rvhtmleUTF8;
    importer.LoadHtml(html);
    items = viewer->GetRVData()->ItemCount();
    viewer.reset();
  }
  state.counters["items"] = items;
  CountPerRow(state, Rows);
}

// Freeing alone: the viewer that read the HTML table (its document, every cell and the cells'
// listed items) freed, beside the toolkit's document with the same table, laid out, freed.
void BM_LargeTableHTML_Free(benchmark::State& state) {
  const int Rows = static_cast<int>(state.range(0));
  const std::string html = TableHTML(Rows);
  for (auto _ : state) {
    state.PauseTiming();
    TRVStyle sheet(nullptr);
    auto viewer = std::make_unique<TViroZere>(nullptr);
    viewer->SetStyle(&sheet);
    {
      TRvHtmlImporter importer(nullptr);
      importer.ViroZere = viewer.get();
      importer.Encoding = rvhtmleUTF8;
      importer.LoadHtml(html);
    }
    state.ResumeTiming();
    viewer.reset();
  }
  CountPerRow(state, Rows);
}

void BM_LargeTable_QTextTable_Free(benchmark::State& state) {
  const int Rows = static_cast<int>(state.range(0));
  const std::vector<std::u16string> texts = PeerCellTexts(Rows);
  for (auto _ : state) {
    state.PauseTiming();
    auto peer = std::make_unique<TToolkitTablePeer>(Rows, Cols, texts, u"Arial", 10);
    peer->Layout(PageWidth);
    state.ResumeTiming();
    peer.reset();
  }
  CountPerRow(state, Rows);
}

void BM_LargeTable_QTextTable(benchmark::State& state) {
  const int Rows = static_cast<int>(state.range(0));
  const std::vector<std::u16string> texts = PeerCellTexts(Rows);
  double height = 0;
  for (auto _ : state) {
    auto peer = std::make_unique<TToolkitTablePeer>(Rows, Cols, texts, u"Arial", 10);
    height = peer->Layout(PageWidth);
    peer.reset();
  }
  state.counters["height_px"] = height;
  CountPerRow(state, Rows);
}

}  // namespace

BENCHMARK(BM_LargeTableRTF_LoadFormatFree)->Arg(10000)->Arg(40000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeTableRTFViewer_LoadFormatFree)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeTableHTML_LoadFree)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeTable_QTextTable)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeTableHTML_Free)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeTable_QTextTable_Free)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
