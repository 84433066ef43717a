// HTML import: a generated page of about 300 A4 pages (HTMLSample.h: headings, paragraphs, font
// runs, links, lists, a table every 20 paragraphs) read into a viewer's document, beside the
// toolkit's own reader of the same page into its own document (QTextDocument::setHtml).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/document/CustomRVData.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/html/RVHtmlImporter.h"
#include "platform/graphics/TextPeers.h"
#include "support/HTMLSample.h"

namespace {

const std::string& Sample() {
  static const std::string html = GenerateHTMLSample({.Seed = 7});
  return html;
}

void BM_HTMLImport(benchmark::State& state) {
  const std::string& html = Sample();
  TRVStyle sheet(nullptr);
  TViroZere viewer(nullptr);
  viewer.SetStyle(&sheet);
  TRvHtmlImporter importer(nullptr);
  importer.ViroZere = &viewer;
  importer.Encoding = rvhtmleUTF8;
  for (auto _ : state) {
    importer.LoadHtml(html);
    benchmark::DoNotOptimize(viewer.GetRVData()->ItemCount());
  }
  state.counters["items"] = static_cast<double>(viewer.GetRVData()->ItemCount());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(html.size()));
}

void BM_HTMLImport_QTextDocument(benchmark::State& state) {
  const std::string& html = Sample();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ToolkitReadHtml(html));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(html.size()));
}

BENCHMARK(BM_HTMLImport)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_HTMLImport_QTextDocument)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
