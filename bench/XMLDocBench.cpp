// The XML document format: saving and loading the generated 300-page document with a table of
// short texts every 30 items, beside the XML library's own reader building its tree from the same
// bytes (xmlReadMemory) for loading, and for saving the floor of writing the same bytes, into a
// memory stream and into a file through the safe-save routine. The save writes each item's
// elements as they are made; the whole tree built first and written at the end is measured beside.
// Saving into memory takes a second argument: the number of documents of different text saved in
// turn (1, or enough that neither the documents nor their bytes stay in the cache), beside the
// floor of a save written as it is made over the same documents (XMLDoc_Save_PieceFloor: the same
// bytes one element's line a piece, appended and written 64 KB at a time; BenchCommon.h).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include "engine/document/CustomRVData.h"
#include "engine/foundation/RVSafeSave.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "formats/xml/RVXMLComponent.h"
#include "support/GeneratedDocument.h"

namespace {

struct TBenchDoc {
  TRVStyle Sheet{nullptr};
  TRVPlainRootData Doc{&Sheet};
  TBenchDoc() { SetGeneratedDocumentStyles(Sheet); }
};

// The generated document, then a 4 x 3 table after every 30th item (its first cell merged across
// two columns), as a saved document holds them.
void Build(TBenchDoc& d, bool Pictures, int Variant) {
  TGeneratedDocumentOptions o;
  o.Pictures = Pictures;
  o.Seed = static_cast<std::uint32_t>(1 + Variant * 7919);
  GenerateDocument(d.Doc, o);
  for (int i = d.Doc.ItemCount() - 1; i > 0; i -= 30) {
    if (d.Doc.GetItem(i)->GetSameAsPrev()) continue;
    auto t = TRVTableItemInfo::CreateEx(4, 3, &d.Doc);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) {
        t->GetCells(r, c)->Clear();
        t->GetCells(r, c)->AddNL(u"cell " + AsciiToUnicode(std::to_string(r * 3 + c)), gtsBody, gpsBody);
      }
    t->GetRows()->MergeCells(0, 0, 2, 1, true, false);
    TRVUnicodeString text;
    TCustomRVItemInfo* raw = t.release();
    raw->Inserting(&d.Doc, text, true);
    d.Doc.GetItems()->Insert(i, raw);
    raw->Inserted(&d.Doc, i);
  }
}

// As a program saves: the elements written to Stream as each item's are made.
void SaveTo(TBenchDoc& d, TStream& Stream) {
  TXMLTree tree(u"UTF-8");
  TXMLTag* root = tree.Items.AddTag("rvxml", &tree, &tree, false);
  TRVXMLWriteContext ctx;
  ctx.Style = &d.Sheet;
  TXMLStreamWriter out(tree, Stream, false);
  WriteDocumentDataToXML(&d.Doc, root, ctx, true, true, true, &out);
  out.Finish();
}

std::string Save(TBenchDoc& d) {
  TMemoryStream m;
  SaveTo(d, m);
  return std::string(static_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.GetSize()));
}

// The whole tree built first, then written.
std::string SaveWholeTree(TBenchDoc& d) {
  TXMLTree tree(u"UTF-8");
  TXMLTag* root = tree.Items.AddTag("rvxml", &tree, &tree, false);
  TRVXMLWriteContext ctx;
  ctx.Style = &d.Sheet;
  WriteDocumentDataToXML(&d.Doc, root, ctx, true, true, true);
  TMemoryStream m;
  tree.SaveToStream(m, false);
  return std::string(static_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.GetSize()));
}

void Load(const std::string& Bytes, TBenchDoc& Into) {
  Into.Doc.Clear();
  TXMLTree tree(u"UTF-8");
  if (!tree.Parse(Bytes)) std::abort();
  TRVXMLLoadContext ctx;
  ctx.Root = tree.Items.Get(0);
  int index = 0, added = 0;
  bool full = false;
  ReadDocumentDataFromXML(&Into.Doc, ctx, index, full, added);
}

// A document, its saved bytes and their pieces; Variant 0 is the document measured before
// documents were taken in turn.
struct TBenchSource {
  TBenchDoc Doc;
  std::string Saved;
  TSavedPieces Pieces;
};

TBenchSource& Source(bool Pictures, std::int64_t Variant = 0) {
  static std::vector<std::unique_ptr<TBenchSource>> docs[2];
  std::vector<std::unique_ptr<TBenchSource>>& v = docs[Pictures ? 1 : 0];
  while (static_cast<std::int64_t>(v.size()) <= Variant) {
    const int variant = static_cast<int>(v.size());
    auto d = std::make_unique<TBenchSource>();
    Build(d->Doc, Pictures, variant);
    d->Saved = Save(d->Doc);
    if (d->Saved != SaveWholeTree(d->Doc)) std::abort();  // the streamed bytes are the tree's
    d->Pieces = TSavedPieces::Lines(d->Saved);
    // With TAVRELO_BENCH_SAVED_DIR set, the bytes are written there too, to compare two builds'.
    if (const char* dir = std::getenv("TAVRELO_BENCH_SAVED_DIR"))
      std::ofstream(std::string(dir) + (Pictures ? "/xml_pictures" : "/xml_text") +
                        (variant ? "_" + std::to_string(variant) : std::string()) + ".xml",
                    std::ios::binary)
          << d->Saved;
    v.push_back(std::move(d));
  }
  return *v[static_cast<std::size_t>(Variant)];
}

const std::string& Saved(bool Pictures) { return Source(Pictures).Saved; }

// The documents a benchmark takes in turn: its second argument's count.
std::vector<TBenchSource*> Sources(benchmark::State& state) {
  std::vector<TBenchSource*> r;
  for (std::int64_t v = 0; v < state.range(1); ++v) r.push_back(&Source(state.range(0) != 0, v));
  return r;
}

std::int64_t MeanBytes(const std::vector<TBenchSource*>& Docs) {
  std::size_t bytes = 0;
  for (const TBenchSource* d : Docs) bytes += d->Saved.size();
  return static_cast<std::int64_t>(bytes / Docs.size());
}

// Into a memory stream, as the floor writes: the bytes are not copied out again.
void XMLDoc_Save(benchmark::State& state) {
  const std::vector<TBenchSource*> docs = Sources(state);
  std::size_t next = 0;
  for (auto _ : state) {
    TMemoryStream m;
    SaveTo(docs[next]->Doc, m);
    benchmark::DoNotOptimize(m.Memory());
    if (++next == docs.size()) next = 0;
  }
  state.SetBytesProcessed(state.iterations() * MeanBytes(docs));
}

// The floor of a save written as it is made, over the same documents in turn.
void XMLDoc_Save_PieceFloor(benchmark::State& state) {
  const std::vector<TBenchSource*> docs = Sources(state);
  WriteSavedPiecesInTurn(state, docs);
  state.SetBytesProcessed(state.iterations() * MeanBytes(docs));
  state.counters["pieces"] = static_cast<double>(docs[0]->Pieces.Pieces.size());
}

void XMLDoc_Save_WholeTree(benchmark::State& state) {
  TBenchDoc& d = Source(state.range(0) != 0).Doc;
  const std::int64_t size = static_cast<std::int64_t>(Saved(state.range(0) != 0).size());
  for (auto _ : state) benchmark::DoNotOptimize(SaveWholeTree(d).size());
  state.SetBytesProcessed(state.iterations() * size);
}

// The earlier floor of saving: the same bytes of one document copied into a memory stream.
void XMLDoc_Save_WriteBytesFloor(benchmark::State& state) {
  const std::string& bytes = Saved(state.range(0) != 0);
  for (auto _ : state) {
    TMemoryStream m;
    m.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    benchmark::DoNotOptimize(m.Memory());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// The same two as a program saves a file: through the safe-save routine (a temporary file beside
// the target, synced, renamed over it).
const TRVUnicodeString BenchFile = u"XMLDocBench.xml";

void XMLDoc_SaveToFile(benchmark::State& state) {
  TBenchDoc& d = Source(state.range(0) != 0).Doc;
  const std::int64_t size = static_cast<std::int64_t>(Saved(state.range(0) != 0).size());
  for (auto _ : state) {
    const bool ok = RVSaveFileSafely(BenchFile, [&](TStream* s) {
      SaveTo(d, *s);
      return true;
    });
    if (!ok) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void XMLDoc_SaveToFile_WriteBytesFloor(benchmark::State& state) {
  const std::string& bytes = Saved(state.range(0) != 0);
  for (auto _ : state) {
    const bool ok = RVSaveFileSafely(BenchFile, [&](TStream* s) {
      s->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
      return true;
    });
    if (!ok) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void XMLDoc_Load(benchmark::State& state) {
  const std::string& bytes = Saved(state.range(0) != 0);
  TBenchDoc into;
  for (auto _ : state) Load(bytes, into);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// The peer of loading: libxml2 building its tree from the same bytes.
void XMLDoc_Load_LibXml2Tree(benchmark::State& state) {
  const std::string& bytes = Saved(state.range(0) != 0);
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "doc.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_HUGE);
    if (!doc) state.SkipWithError("xmlReadMemory failed");
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// Argument: 1 with the generated pictures (hexadecimal picture data), 0 text and tables only; for
// the saves into memory, then the documents taken in turn (4 with pictures are 134 MB of output,
// 24 without 45 MB: more than the last-level cache).
void SaveArguments(benchmark::internal::Benchmark* b) { b->Args({1, 1})->Args({0, 1})->Args({1, 4})->Args({0, 24}); }

BENCHMARK(XMLDoc_Save)->Apply(SaveArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(XMLDoc_Save_PieceFloor)->Apply(SaveArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(XMLDoc_Save_WholeTree)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(XMLDoc_Save_WriteBytesFloor)->Args({1, 1})->Args({0, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(XMLDoc_SaveToFile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(XMLDoc_SaveToFile_WriteBytesFloor)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(XMLDoc_Load)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(XMLDoc_Load_LibXml2Tree)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
