// RTF into documents: the generated 300-page RTF (about 3 MB) read into a document by the reader
// and the builder (styles added as needed) and formatted at a page width, beside
// - the reader's bare parse of the same bytes to events, each handler doing the least (the
//   floor: what the builder and the formatting add is the difference), and
// - the toolkit's rich-text document reading the same text in HTML form (paragraphs, runs with
//   their font, size, weight, slant, underline and colour) and laying it out at the same width.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/document/RVItem.h"
#include "engine/layout/RVPlainFormattedData.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "formats/rtf/RVRTFProps.h"
#include "formats/rtf/RVRTFReader.h"
#include "platform/base/Classes.h"
#include "platform/graphics/TextPeers.h"
#include "support/RTFSample.h"

#include "ToolkitDocCopy.h"

namespace {

constexpr int PageWidth = 650;

const std::string& Sample() {
  static const std::string rtf = GenerateRTFSample({.Seed = 7});
  return rtf;
}

TMemoryStream& SampleStream() {
  static TMemoryStream* in = [] {
    auto* s = new TMemoryStream;
    s->WriteBuffer(Sample().data(), static_cast<std::int64_t>(Sample().size()));
    return s;
  }();
  in->SetPosition(0);
  return *in;
}

// One read: a fresh style sheet and document, the builder adding styles as the file needs them.
struct TReadDoc {
  TRVStyle Sheet{nullptr};
  TRVPlainFormattedData Doc{&Sheet};
  TRVRTFErrorCode Code;
  TReadDoc() {
    Doc.SetWidth(PageWidth);
    Doc.SetUseReferenceCanvas(true);
    TRVRTFReaderProperties props(&Doc);
    props.SetTextStyleMode(rvrsAddIfNeeded);
    props.SetParaStyleMode(rvrsAddIfNeeded);
    Code = props.ReadFromStream(&SampleStream(), &Doc, false);
  }
};

void BM_RTFDocReadAndFormat(benchmark::State& state) {
  int items = 0, height = 0;
  for (auto _ : state) {
    TReadDoc d;
    if (d.Code != rtf_ec_OK) state.SkipWithError("the sample does not read");
    d.Doc.Format(false);
    items = d.Doc.ItemCount();
    height = d.Doc.GetHeight();
  }
  state.counters["items"] = items;
  state.counters["height"] = height;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(Sample().size()));
}

// The read alone, without the formatting.
void BM_RTFDocRead(benchmark::State& state) {
  int items = 0;
  for (auto _ : state) {
    TReadDoc d;
    if (d.Code != rtf_ec_OK) state.SkipWithError("the sample does not read");
    items = d.Doc.ItemCount();
  }
  state.counters["items"] = items;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(Sample().size()));
}

// The floor: the reader alone with the handlers a builder installs, each doing the least.
void BM_RTFDocParseFloor(benchmark::State& state) {
  std::int64_t units = 0;
  for (auto _ : state) {
    TRVRTFReader reader(nullptr);
    units = 0;
    reader.OnNewText = [&](TObject*, const TRVAnsiString& Text, TRVRTFPosition) {
      units += static_cast<std::int64_t>(reader.AnsiToUnicode(Text, reader.GetCurrentCodePage()).size());
    };
    reader.OnNewUnicodeText = [&](TObject*, const TRVUnicodeString& Text, TRVRTFPosition) {
      units += static_cast<std::int64_t>(Text.size());
    };
    reader.OnNewPicture = [&](TObject*, TRVRTFPicture*, TGraphic*, TRVRTFPosition, const TRVUnicodeString&,
                              bool& Inserted) { Inserted = false; };
    reader.OnTable = [&](TObject*, TRVRTFTableEventKind, bool& Processed) { Processed = true; };
    if (reader.ReadFromStream(&SampleStream()) != rtf_ec_OK) state.SkipWithError("the sample does not read");
    benchmark::DoNotOptimize(units);
  }
  state.counters["text units"] = static_cast<double>(units);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(Sample().size()));
}

void BM_RTFDocReadAndFormat_QTextDocument(benchmark::State& state) {
  static const std::u16string html = [] {
    TReadDoc d;
    return ToolkitHtmlOf(d.Doc, d.Sheet);
  }();
  double height = 0;
  for (auto _ : state) {
    TToolkitDocumentPeer peer;
    height = peer.SetHtmlAndLayout(html, PageWidth);
  }
  state.counters["height"] = height;
  state.counters["html chars"] = static_cast<double>(html.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(Sample().size()));
}

BENCHMARK(BM_RTFDocReadAndFormat)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RTFDocRead)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RTFDocParseFloor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RTFDocReadAndFormat_QTextDocument)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
