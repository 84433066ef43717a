// The HTML writers on the generated 300-page document (styled runs, headings, lists, tabs,
// hyperlinks and pictures) with 30 tables of 12 x 4 cells added: the attribute-styled and the
// CSS-styled writer into memory, beside the toolkit's own HTML of the same paragraphs and the floor
// of writing the same bytes through the same stream in as many writes. Pictures are named through
// the image-saving event, so no picture file is encoded or written during the timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ToolkitDocCopy.h"
#include "engine/document/CustomRVData.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "support/GeneratedDocument.h"

namespace {

// A memory stream that counts the writes it takes.
class TCountingStream : public TMemoryStream {
 public:
  std::int64_t Write(const void* Buffer, std::int64_t Count) override {
    ++Writes;
    return TMemoryStream::Write(Buffer, Count);
  }
  std::int64_t Writes = 0;
};

struct THTMLBenchDoc {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TRVPlainRootData> Doc;
  THTMLBenchDoc() {
    SetGeneratedDocumentStyles(Sheet);
    Doc = std::make_unique<TRVPlainRootData>(&Sheet);
    GenerateDocument(*Doc, {.Seed = 7});
    for (int t = 0; t < 30; ++t) {
      auto table = TRVTableItemInfo::CreateEx(12, 4, Doc.get());
      for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 4; ++c) {
          TRVTableCellData* cell = table->GetCells(r, c);
          cell->Clear();
          cell->AddNL(u"cell " + AsciiToUnicode(std::to_string(r)) + u"." + AsciiToUnicode(std::to_string(c)),
                      c == 0 ? gtsBold : gtsBody, 0);
        }
      table->GetRows()->MergeCells(0, 0, 2, 1, true, false);
      table->SetBorderWidth(1);
      table->SetCellBorderWidth(1);
      Doc->AddItem(u"", table.release());
    }
    Doc->GetRootEvents()->OnHTMLSaveImage = [](TCustomRVData*, int ItemNo, const TRVUnicodeString&, TColor,
                                               TRVUnicodeString& Location, bool& DoDefault) {
      Location = u"images/img" + AsciiToUnicode(std::to_string(ItemNo)) + u".png";
      DoDefault = false;
    };
  }
};

THTMLBenchDoc& Doc() {
  static THTMLBenchDoc d;
  return d;
}

TRVSaveOptions Options() {
  TRVSaveOptions o;
  o.Include(rvsoUTF8);
  return o;
}

void SaveAttributes(TStream* s) {
  int n = 0;
  Doc().Doc->SaveHTMLToStream(s, u"", nullptr, nullptr, 5, 5, 5, 5, n, clWhite, Options(), u"img", u"Bench");
}

void SaveCSS(TStream* s) {
  int n = 0;
  TColor cur = clNone;
  Doc().Doc->SaveHTMLToStreamEx(s, u"", nullptr, nullptr, nullptr, 5, 5, 5, 5, n, cur, clWhite, Options(), {}, {}, {},
                                u"img", u"Bench");
}

template <void (*Save)(TStream*)>
void BM_HTMLSave(benchmark::State& state) {
  Doc();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    TMemoryStream ms;
    Save(&ms);
    bytes = ms.GetSize();
    benchmark::DoNotOptimize(ms.Memory());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["bytes"] = static_cast<double>(bytes);
}

// The same number of bytes written through a memory stream in the same number of writes.
template <void (*Save)(TStream*)>
void BM_HTMLSave_Floor(benchmark::State& state) {
  TCountingStream counted;
  Save(&counted);
  const std::string data(static_cast<const char*>(counted.Memory()), static_cast<std::size_t>(counted.GetSize()));
  const std::int64_t writes = std::max<std::int64_t>(counted.Writes, 1);
  const std::size_t piece = std::max<std::size_t>(data.size() / static_cast<std::size_t>(writes), 1);
  for (auto _ : state) {
    TMemoryStream ms;
    for (std::size_t p = 0; p < data.size(); p += piece)
      ms.WriteBuffer(data.data() + p, static_cast<std::int64_t>(std::min(piece, data.size() - p)));
    benchmark::DoNotOptimize(ms.Memory());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
  state.counters["writes"] = static_cast<double>(writes);
}

// The toolkit's rich-text document holding the same paragraphs and runs (without the tables),
// written as its own HTML.
void BM_HTMLSave_Attributes_QTextDocument(benchmark::State& state) {
  static std::unique_ptr<TToolkitDocumentPeer> peer = ToolkitCopy(*Doc().Doc, Doc().Sheet);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const std::string html = peer->ToHtml();
    bytes = static_cast<std::int64_t>(html.size());
    benchmark::DoNotOptimize(html.data());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_HTMLSave_Attributes(benchmark::State& state) { BM_HTMLSave<SaveAttributes>(state); }
void BM_HTMLSave_CSS(benchmark::State& state) { BM_HTMLSave<SaveCSS>(state); }
void BM_HTMLSave_Attributes_Floor(benchmark::State& state) { BM_HTMLSave_Floor<SaveAttributes>(state); }
void BM_HTMLSave_CSS_Floor(benchmark::State& state) { BM_HTMLSave_Floor<SaveCSS>(state); }

BENCHMARK(BM_HTMLSave_Attributes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HTMLSave_Attributes_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HTMLSave_Attributes_QTextDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HTMLSave_CSS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HTMLSave_CSS_Floor)->Unit(benchmark::kMillisecond);

}  // namespace
