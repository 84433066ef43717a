// RTF files on the print road: each file read into the report renderer, laid out for a 96-ppi
// canvas at the A4 text width (650 pixels) and cut into pages 969 pixels high, beside the toolkit's
// rich-text document holding the same text (the document read, written as HTML once, outside the
// timing) laid out on pages of the same size.
// - BM_ReportRoad: the whole road from the file's bytes: a new renderer and style sheet, the read,
//   the layout and the pagination; its peer BM_ReportRoad_QTextDocument reads the HTML into a new
//   document and lays it out on its pages;
// - BM_ReportLayout: the layout and the pagination of the document read once; its peer
//   BM_ReportLayout_QTextDocument lays the same document out on its pages again.
// Argument -1: the generated RTF sample (30 pages with lists, tables and notes); from 0: the files
// of the RTF test corpus (small office files, most with a table or two).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/print/RVReportHelper.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/Classes.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/Pictures.h"
#include "platform/graphics/TextPeers.h"
#include "support/RTFSample.h"

#include "BenchCommon.h"
#include "ToolkitDocCopy.h"

namespace {

constexpr int PageWidth = 650, PageHeight = 969;

const char* const CorpusFiles[] = {"lo_latin", "lo_cyrillic", "lo_cjk", "lo_arabic",
                                   "lo_mixed", "pd_latin",    "pd_cjk", "pd_hebrew_arabic"};

const std::string& Input(std::int64_t Index) {
  static std::vector<std::string> files = [] {
    std::vector<std::string> r;
    r.push_back(GenerateRTFSample({.Seed = 5, .Pages = 30, .Pictures = false, .Tables = true}));
    for (const char* name : CorpusFiles) r.push_back(CorpusRTF(name));
    return r;
  }();
  return files[static_cast<std::size_t>(Index + 1)];
}

void NameInput(benchmark::State& state) {
  const std::int64_t a = state.range(0);
  state.SetLabel(a < 0 ? "generated sample, 30 pages" : CorpusFiles[a]);
}

// The 96-ppi canvas every road lays out for (a page's bitmap, made once: the road lays out for a
// canvas it is given, as it is given a printer's).
TCanvas* TargetCanvas() {
  static TBitmap* target = [] {
    auto* b = new TBitmap;
    b->SetPixelFormat(pf32bit);
    b->SetSize(PageWidth, PageHeight);
    return b;
  }();
  return target->GetCanvas();
}

// A report renderer with its own style sheet.
struct TRoad {
  TRVStyle Sheet{nullptr};
  TRVReportHelper R{nullptr};
  TRoad() { R.GetViroZere()->SetStyle(&Sheet); }
  bool Read(const std::string& rtf) {
    TMemoryStream in;
    in.WriteBuffer(rtf.data(), static_cast<std::int64_t>(rtf.size()));
    in.SetPosition(0);
    return R.GetViroZere()->LoadRTFFromStream(&in);
  }
  int LayOut() {
    R.Init(TargetCanvas(), PageWidth);
    while (R.FormatNextPage(PageHeight)) {
    }
    return R.GetPagesCount();
  }
};

void BM_ReportRoad(benchmark::State& state) {
  const std::string& rtf = Input(state.range(0));
  NameInput(state);
  if (rtf.empty()) state.SkipWithError("the corpus file is missing");
  int pages = 0;
  for (auto _ : state) {
    TRoad road;
    if (!road.Read(rtf)) state.SkipWithError("the file does not read");
    pages = road.LayOut();
  }
  state.counters["pages"] = pages;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(rtf.size()));
}

// The same text as the toolkit's HTML, made from the document the renderer read.
const std::u16string& PeerHtml(std::int64_t Index) {
  static std::vector<std::u16string> html(sizeof CorpusFiles / sizeof *CorpusFiles + 1);
  std::u16string& h = html[static_cast<std::size_t>(Index + 1)];
  if (h.empty()) {
    TRoad road;
    road.Read(Input(Index));
    h = ToolkitHtmlOf(*road.R.GetViroZere()->GetRVData(), road.Sheet);
  }
  return h;
}

void BM_ReportRoad_QTextDocument(benchmark::State& state) {
  const std::u16string& html = PeerHtml(state.range(0));
  NameInput(state);
  int pages = 0;
  for (auto _ : state) {
    TToolkitDocumentPeer peer;
    peer.SetHtmlAndLayout(html, PageWidth);
    pages = peer.Paginate(PageWidth, PageHeight);
  }
  state.counters["pages"] = pages;
}

void BM_ReportLayout(benchmark::State& state) {
  const std::string& rtf = Input(state.range(0));
  NameInput(state);
  TRoad road;
  if (rtf.empty() || !road.Read(rtf)) state.SkipWithError("the file does not read");
  int pages = 0;
  for (auto _ : state) pages = road.LayOut();
  state.counters["pages"] = pages;
}

void BM_ReportLayout_QTextDocument(benchmark::State& state) {
  const std::u16string& html = PeerHtml(state.range(0));
  NameInput(state);
  TToolkitDocumentPeer peer;
  peer.SetHtmlAndLayout(html, PageWidth);
  int pages = 0;
  for (auto _ : state) pages = peer.Paginate(PageWidth, PageHeight);
  state.counters["pages"] = pages;
}

void InputArguments(benchmark::internal::Benchmark* b) {
  for (std::int64_t i = -1; i < static_cast<std::int64_t>(sizeof CorpusFiles / sizeof *CorpusFiles); ++i) b->Arg(i);
}

}  // namespace

BENCHMARK(BM_ReportRoad)->Apply(InputArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReportRoad_QTextDocument)->Apply(InputArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReportLayout)->Apply(InputArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReportLayout_QTextDocument)->Apply(InputArguments)->Unit(benchmark::kMicrosecond);
