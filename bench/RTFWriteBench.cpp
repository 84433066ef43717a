// RTF save of the generated document of about 300 pages with pictures and a table after every
// five pages, into memory (argument 1; argument 0: the same without pictures). Beside it, in the same program: the floor of writing the same number of
// bytes through the same kind of stream in as many writes as the writer made, and the toolkit's
// own rich-text document written as HTML (the same text, runs and pictures, without the tables).
// BM_RTFSaveCorpus saves the documents read from files of the RTF test corpus (office-suite
// exports in several scripts: most of their text is escaped), beside the same write floor.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ToolkitDocCopy.h"
#include "engine/document/CustomRVData.h"
#include "engine/document/RVSavingData.h"
#include "formats/rtf/RVRTFProps.h"
#include "support/RTFWriteSamples.h"

namespace {

// Counts the writes that reach a memory stream.
class TCountingStream : public TMemoryStream {
 public:
  std::int64_t Write(const void* Buffer, std::int64_t Count) override {
    ++Writes;
    return TMemoryStream::Write(Buffer, Count);
  }
  std::int64_t Writes = 0;
};

struct TBenchDocument {
  TRVStyle Sheet{nullptr};
  TRVPlainRootData Doc{&Sheet};
  std::string Saved;
  std::int64_t Writes = 0;

  explicit TBenchDocument(bool Pictures) {
    SetGeneratedDocumentStyles(Sheet);
    GenerateDocumentWithTables(Doc, 300, 6, Pictures);
    Measure(Pictures ? "generated_pictures" : "generated_text");
  }
  // The corpus file read with its styles added as the file needs them.
  explicit TBenchDocument(const char* CorpusName) {
    std::ifstream f(std::string(TAVRELO_TEST_DATA "/rtf/") + CorpusName + ".rtf", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    TMemoryStream in;
    in.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    in.SetPosition(0);
    TRVRTFReaderProperties props(&Doc);
    props.SetTextStyleMode(rvrsAddIfNeeded);
    props.SetParaStyleMode(rvrsAddIfNeeded);
    props.ReadFromStream(&in, &Doc, false);
    Measure(CorpusName);
  }
  // With TAVRELO_BENCH_SAVED_DIR set, the bytes saved are also written there as Name.rtf, so that
  // two builds' files can be compared.
  void Measure(const std::string& Name) {
    TCountingStream s;
    Save(s);
    Saved.assign(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
    Writes = s.Writes;
    if (const char* dir = std::getenv("TAVRELO_BENCH_SAVED_DIR"))
      std::ofstream(std::string(dir) + "/" + Name + ".rtf", std::ios::binary) << Saved;
  }
  bool Save(TStream& s) {
    TRVRTFSavingData data;
    return Doc.SaveRTFToStream(&s, false, 0, clWindow, nullptr, &data, rvrtfdtMain, true, false);
  }
};

// Argument 1: with pictures; 0: the same text, lists and tables without them.
TBenchDocument& Document(std::int64_t Pictures) {
  static TBenchDocument with(true), without(false);
  return Pictures ? with : without;
}

const char* const CorpusFiles[] = {"lo_latin", "lo_cyrillic", "lo_greek", "lo_cjk", "lo_arabic", "lo_mixed"};

TBenchDocument& CorpusDocument(std::int64_t Index) {
  static std::vector<std::unique_ptr<TBenchDocument>> docs = [] {
    std::vector<std::unique_ptr<TBenchDocument>> r;
    for (const char* name : CorpusFiles) r.push_back(std::make_unique<TBenchDocument>(name));
    return r;
  }();
  return *docs[static_cast<std::size_t>(Index)];
}

void SaveLoop(benchmark::State& state, TBenchDocument& d) {
  for (auto _ : state) {
    TMemoryStream s;
    if (!d.Save(s)) state.SkipWithError("the save failed");
    benchmark::DoNotOptimize(s.Memory());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(d.Saved.size()));
  state.counters["bytes"] = static_cast<double>(d.Saved.size());
  state.counters["writes"] = static_cast<double>(d.Writes);
}

void BM_RTFSave(benchmark::State& state) { SaveLoop(state, Document(state.range(0))); }

void BM_RTFSaveCorpus(benchmark::State& state) {
  state.SetLabel(CorpusFiles[state.range(0)]);
  SaveLoop(state, CorpusDocument(state.range(0)));
}

// The same bytes in the same number of writes into a new memory stream.
void WriteFloorLoop(benchmark::State& state, TBenchDocument& d) {
  const std::size_t n = d.Saved.size(), writes = static_cast<std::size_t>(std::max<std::int64_t>(d.Writes, 1));
  const std::size_t piece = std::max<std::size_t>(n / writes, 1);
  for (auto _ : state) {
    TMemoryStream s;
    for (std::size_t p = 0; p < n; p += piece)
      s.WriteBuffer(d.Saved.data() + p, static_cast<std::int64_t>(std::min(piece, n - p)));
    benchmark::DoNotOptimize(s.Memory());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}

void BM_RTFSave_WriteFloor(benchmark::State& state) { WriteFloorLoop(state, Document(state.range(0))); }

void BM_RTFSaveCorpus_WriteFloor(benchmark::State& state) {
  state.SetLabel(CorpusFiles[state.range(0)]);
  WriteFloorLoop(state, CorpusDocument(state.range(0)));
}

void CorpusArguments(benchmark::internal::Benchmark* b) {
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(sizeof CorpusFiles / sizeof *CorpusFiles); ++i) b->Arg(i);
}

void BM_RTFSave_QTextDocument(benchmark::State& state) {
  TBenchDocument& d = Document(state.range(0));
  std::unique_ptr<TToolkitDocumentPeer> peer = ToolkitCopy(d.Doc, d.Sheet);
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string html = peer->ToHtml();
    size = html.size();
    benchmark::DoNotOptimize(html.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
  state.counters["bytes"] = static_cast<double>(size);
}

}  // namespace

BENCHMARK(BM_RTFSave)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RTFSave_WriteFloor)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RTFSave_QTextDocument)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RTFSaveCorpus)->Apply(CorpusArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RTFSaveCorpus_WriteFloor)->Apply(CorpusArguments)->Unit(benchmark::kMicrosecond);
