// RTF save of the generated document of about 300 pages with pictures and a table after every
// five pages, into memory (first argument 1; 0: the same without pictures), the second argument
// the number of documents of different text saved in turn (1, or enough that neither the
// documents nor their bytes stay in the cache). Beside it, in the same program: the floor of a
// save written as it is made (BM_RTFSave_PieceFloor: the same bytes in one piece per item, from
// the same number of documents in turn, appended and written 64 KB at a time; BenchCommon.h), the
// earlier floor of the same bytes in as many writes as the writer made (BM_RTFSave_WriteFloor),
// and the toolkit's own rich-text document written as HTML (the same text, runs and pictures,
// without the tables). BM_RTFSaveCorpus saves the documents read from files of the RTF test corpus
// (office-suite exports in several scripts: most of their text is escaped), beside the same floors.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchCommon.h"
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
  TSavedPieces Pieces;  // the saved bytes, one piece per item of the document and its cells

  TBenchDocument(bool Pictures, int Variant) {
    SetGeneratedDocumentStyles(Sheet);
    GenerateDocumentWithTables(Doc, 300, 6, Pictures, Variant);
    Measure(std::string(Pictures ? "generated_pictures" : "generated_text") +
            (Variant ? "_" + std::to_string(Variant) : std::string()));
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
    int items = 0;
    Doc.EnumItems([](TCustomRVData*, int, int& n, const TRVUnicodeString&, bool&) { ++n; }, items, u"");
    Pieces = TSavedPieces::Even(Saved, static_cast<std::size_t>(items));
    if (const char* dir = std::getenv("TAVRELO_BENCH_SAVED_DIR"))
      std::ofstream(std::string(dir) + "/" + Name + ".rtf", std::ios::binary) << Saved;
  }
  bool Save(TStream& s) {
    TRVRTFSavingData data;
    return Doc.SaveRTFToStream(&s, false, 0, clWindow, nullptr, &data, rvrtfdtMain, true, false);
  }
};

// Pictures 1: with pictures; 0: the same text, lists and tables without them. Variant 0 is the
// document measured before documents were taken in turn.
TBenchDocument& Document(std::int64_t Pictures, std::int64_t Variant = 0) {
  static std::vector<std::unique_ptr<TBenchDocument>> docs[2];
  std::vector<std::unique_ptr<TBenchDocument>>& d = docs[Pictures ? 1 : 0];
  while (static_cast<std::int64_t>(d.size()) <= Variant)
    d.push_back(std::make_unique<TBenchDocument>(Pictures != 0, static_cast<int>(d.size())));
  return *d[static_cast<std::size_t>(Variant)];
}

// The documents a benchmark takes in turn: its second argument's count.
std::vector<TBenchDocument*> Documents(benchmark::State& state) {
  std::vector<TBenchDocument*> r;
  for (std::int64_t v = 0; v < state.range(1); ++v) r.push_back(&Document(state.range(0), v));
  return r;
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

// Bytes per iteration: the mean of the documents taken in turn.
void CountBytes(benchmark::State& state, const std::vector<TBenchDocument*>& Docs) {
  std::size_t bytes = 0, writes = 0;
  for (const TBenchDocument* d : Docs) bytes += d->Saved.size(), writes += static_cast<std::size_t>(d->Writes);
  bytes /= Docs.size(), writes /= Docs.size();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["writes"] = static_cast<double>(writes);
}

void SaveLoop(benchmark::State& state, const std::vector<TBenchDocument*>& Docs) {
  std::size_t next = 0;
  for (auto _ : state) {
    TMemoryStream s;
    if (!Docs[next]->Save(s)) state.SkipWithError("the save failed");
    benchmark::DoNotOptimize(s.Memory());
    if (++next == Docs.size()) next = 0;
  }
  CountBytes(state, Docs);
}

void BM_RTFSave(benchmark::State& state) { SaveLoop(state, Documents(state)); }

void BM_RTFSaveCorpus(benchmark::State& state) {
  state.SetLabel(CorpusFiles[state.range(0)]);
  SaveLoop(state, {&CorpusDocument(state.range(0))});
}

// The floor of a save written as it is made (BenchCommon.h), over the same documents in turn.
void PieceFloorLoop(benchmark::State& state, const std::vector<TBenchDocument*>& Docs) {
  WriteSavedPiecesInTurn(state, Docs);
  CountBytes(state, Docs);
  state.counters["pieces"] = static_cast<double>(Docs[0]->Pieces.Pieces.size());
}

void BM_RTFSave_PieceFloor(benchmark::State& state) { PieceFloorLoop(state, Documents(state)); }

void BM_RTFSaveCorpus_PieceFloor(benchmark::State& state) {
  state.SetLabel(CorpusFiles[state.range(0)]);
  PieceFloorLoop(state, {&CorpusDocument(state.range(0))});
}

// The earlier floor: the same bytes in the same number of writes into a new memory stream, from
// one document. The writer now joins its output before writing, so this is about one copy.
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

// Arguments: pictures (1) or not (0); documents taken in turn (4 with pictures are 119 MB of
// output, 16 without 44 MB: more than the last-level cache).
void SaveArguments(benchmark::internal::Benchmark* b) { b->Args({1, 1})->Args({0, 1})->Args({1, 4})->Args({0, 16}); }

BENCHMARK(BM_RTFSave)->Apply(SaveArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RTFSave_PieceFloor)->Apply(SaveArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RTFSave_WriteFloor)->Args({1, 1})->Args({0, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RTFSave_QTextDocument)->Args({1, 1})->Args({0, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RTFSaveCorpus)->Apply(CorpusArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RTFSaveCorpus_PieceFloor)->Apply(CorpusArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RTFSaveCorpus_WriteFloor)->Apply(CorpusArguments)->Unit(benchmark::kMicrosecond);
