// DOCX save of the generated document of about 300 pages (text, lists, pictures and a table after
// every five pages) into memory. Beside it, in the same program: the floor of deflating the same
// parts' bytes with zlib's raw deflate at the same level, as the package holds them, and the floor
// of the pictures: encoding the document's bitmaps as PNG with the platform's encoder, which the
// package must do since it stores bitmaps as PNG.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/RVGraphicItem.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/graphics/Png.h"
#include "support/RTFWriteSamples.h"

namespace {

struct TBenchDocument {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZere> V;
  std::string Saved;
  std::vector<std::string> Parts;  // every entry's uncompressed bytes

  TBenchDocument() : V(std::make_unique<TViroZere>(nullptr)) {
    SetGeneratedDocumentStyles(Sheet);
    V->SetStyle(&Sheet);
    GenerateDocumentWithTables(*V->GetRVData(), 300, 6, true);
    TMemoryStream s;
    V->SaveDocXToStream(&s, false);
    Saved.assign(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
    ReadEntries();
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

void BM_DocXSave(benchmark::State& state) {
  TBenchDocument& d = Document();
  for (auto _ : state) {
    TMemoryStream s;
    if (!d.V->SaveDocXToStream(&s, false)) state.SkipWithError("the save failed");
    benchmark::DoNotOptimize(s.Memory());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(d.Saved.size()));
  state.counters["bytes"] = static_cast<double>(d.Saved.size());
  state.counters["entries"] = static_cast<double>(d.Parts.size());
}

// The same parts deflated (raw, default level) with their CRC into one memory stream.
void BM_DocXSave_DeflateFloor(benchmark::State& state) {
  TBenchDocument& d = Document();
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
