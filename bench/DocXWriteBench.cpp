// DOCX save of the generated document of about 300 pages (text, lists, pictures and a table after
// every five pages) into memory. Beside it, in the same program: the floor of deflating the same
// parts' bytes with zlib's raw deflate at the same level, as the package holds them, and the floor
// of the pictures: encoding the document's bitmaps as PNG with the platform's encoder, which the
// package must do since it stores bitmaps as PNG.
//
// The same at 3,000 pages without pictures (BM_DocXSave3000), beside the toolkit's own
// office-document writer saving the same text (paragraphs with their runs' fonts, the lists and
// the tables, copied into the toolkit's rich-text document) into memory, and the deflate floor of
// its parts. A 3,000-page package is tens of megabytes of XML, far beyond the last-level cache,
// so one document saved again and again is never served from the cache.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ToolkitDocCopy.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVTextItems.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/graphics/Png.h"
#include "support/RTFWriteSamples.h"

namespace {

struct TBenchDocument {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZere> V;
  std::string Saved;
  std::vector<std::string> Parts;  // every entry's uncompressed bytes

  explicit TBenchDocument(int Pages = 300, bool Pictures = true) : V(std::make_unique<TViroZere>(nullptr)) {
    SetGeneratedDocumentStyles(Sheet);
    V->SetStyle(&Sheet);
    GenerateDocumentWithTables(*V->GetRVData(), Pages, 6, Pictures);
    TMemoryStream s;
    V->SaveDocXToStream(&s, false);
    Saved.assign(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
    ReadEntries();
    // With TAVRELO_BENCH_SAVED_DIR set, the package is also written there as <Pages>.docx, so that
    // two builds' parts can be compared.
    if (const char* dir = std::getenv("TAVRELO_BENCH_SAVED_DIR"))
      std::ofstream(std::string(dir) + "/" + std::to_string(Pages) + ".docx", std::ios::binary) << Saved;
  }

  // The entries through their local headers, inflated once.
  void ReadEntries() {
    std::size_t p = 0;
    auto u16 = [&](std::size_t at) {
      return std::uint16_t(std::uint8_t(Saved[at]) | std::uint8_t(Saved[at + 1]) << 8);
    };
    auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16; };
    while (p + 30 <= Saved.size() && u32(p) == 0x04034b50) {
      const std::uint32_t csize = u32(p + 18), usize = u32(p + 22);
      const std::size_t data = p + 30 + u16(p + 26) + u16(p + 28);
      std::string out(usize, '\0');
      z_stream z{};
      inflateInit2(&z, -MAX_WBITS);
      z.next_in = reinterpret_cast<Bytef*>(&Saved[data]);
      z.avail_in = csize;
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = usize;
      inflate(&z, Z_FINISH);
      inflateEnd(&z);
      Parts.push_back(std::move(out));
      p = data + csize;
    }
  }
};

TBenchDocument& Document() {
  static TBenchDocument d;
  return d;
}

TBenchDocument& Document3000() {
  static TBenchDocument d(3000, false);
  return d;
}

void SaveLoop(benchmark::State& state, TBenchDocument& d) {
  for (auto _ : state) {
    TMemoryStream s;
    if (!d.V->SaveDocXToStream(&s, false)) state.SkipWithError("the save failed");
    benchmark::DoNotOptimize(s.Memory());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(d.Saved.size()));
  state.counters["bytes"] = static_cast<double>(d.Saved.size());
  state.counters["entries"] = static_cast<double>(d.Parts.size());
}

void BM_DocXSave(benchmark::State& state) { SaveLoop(state, Document()); }
void BM_DocXSave3000(benchmark::State& state) { SaveLoop(state, Document3000()); }

// The same parts deflated (raw, default level) with their CRC into one memory stream.
void DeflateFloorLoop(benchmark::State& state, TBenchDocument& d) {
  std::size_t total = 0;
  for (auto _ : state) {
    TMemoryStream s;
    for (const std::string& part : d.Parts) {
      z_stream z{};
      deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
      std::string out(deflateBound(&z, part.size()), '\0');
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data()));
      z.avail_in = static_cast<uInt>(part.size());
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, Z_FINISH);
      const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(part.data()), static_cast<uInt>(part.size()));
      s.WriteBuffer(out.data(), static_cast<std::int64_t>(z.total_out));
      deflateEnd(&z);
      benchmark::DoNotOptimize(crc);
    }
    total = static_cast<std::size_t>(s.GetSize());
    benchmark::DoNotOptimize(s.Memory());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(total));
  state.counters["bytes"] = static_cast<double>(total);
}

void BM_DocXSave_DeflateFloor(benchmark::State& state) { DeflateFloorLoop(state, Document()); }
void BM_DocXSave3000_DeflateFloor(benchmark::State& state) { DeflateFloorLoop(state, Document3000()); }

// The toolkit's own office-document writer saving the same text into memory.
void BM_DocXSave3000_QTextDocument(benchmark::State& state) {
  // The same text copied into the toolkit's rich-text document, its tables included.
  TBenchDocument& d = Document3000();
  std::unique_ptr<TToolkitDocumentPeer> copy = ToolkitCopy(*d.V->GetRVData(), d.Sheet, /*Tables=*/true);
  TToolkitDocumentPeer& peer = *copy;
  std::size_t size = 0;
  for (auto _ : state) {
    size = peer.WriteOdf();
    if (size == 0) state.SkipWithError("the toolkit's save failed");
  }
  if (const char* dir = std::getenv("TAVRELO_BENCH_SAVED_DIR")) {
    std::string last;
    peer.WriteOdf(&last);
    std::ofstream(std::string(dir) + "/3000.odt", std::ios::binary)
        .write(last.data(), static_cast<std::streamsize>(last.size()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
  state.counters["bytes"] = static_cast<double>(size);
  state.counters["characters"] = static_cast<double>(peer.CharacterCount());
}

}  // namespace

// Every picture of the document encoded once as PNG: the least the package must spend on them.
void BM_DocXSave_PictureFloor(benchmark::State& state) {
  TBenchDocument& d = Document();
  std::vector<TGraphic*> pictures;
  TCustomRVData* doc = d.V->GetRVData();
  for (int i = 0; i < doc->ItemCount(); ++i)
    if (auto* g = dynamic_cast<TRVGraphicItemInfo*>(doc->GetItem(i))) pictures.push_back(g->GetImage());
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (TGraphic* g : pictures) {
      TPngImage png;
      png.Assign(g);
      TMemoryStream s;
      png.SaveToStream(s);
      bytes += static_cast<std::size_t>(s.GetSize());
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["pictures"] = static_cast<double>(pictures.size());
}

BENCHMARK(BM_DocXSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocXSave_PictureFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocXSave_DeflateFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocXSave3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocXSave3000_QTextDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocXSave3000_DeflateFloor)->Unit(benchmark::kMillisecond);
