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
#include <QBuffer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextList>
#include <QTextTable>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// The document copied into the toolkit's rich-text document: a block per paragraph with its
// alignment, indents and spacing, a fragment per run with its font, the list paragraphs in one
// bulleted and one numbered list, and each table a table of the same size with its cells' text.
class TToolkitCopy {
 public:
  explicit TToolkitCopy(TBenchDocument& d) : Sheet(d.Sheet) {
    QTextCursor c(&Doc);
    bool first = true;
    Copy(c, *d.V->GetRVData(), first);
  }
  QTextDocument Doc;

 private:
  TRVStyle& Sheet;
  std::map<bool, QTextList*> Lists;  // numbered or not

  QTextBlockFormat BlockFormat(int ParaNo) const {
    TParaInfo* p = Sheet.ParaStyles()->Items(ParaNo);
    QTextBlockFormat b;
    b.setAlignment(p->Alignment == rvaJustify  ? Qt::AlignJustify
                   : p->Alignment == rvaCenter ? Qt::AlignHCenter
                   : p->Alignment == rvaRight  ? Qt::AlignRight
                                               : Qt::AlignLeft);
    b.setLeftMargin(p->LeftIndent);
    b.setTextIndent(p->FirstIndent);
    b.setTopMargin(p->GetSpaceBefore());
    b.setBottomMargin(p->GetSpaceAfter());
    QList<QTextOption::Tab> tabs;
    for (int t = 0; t < p->Tabs()->Count(); ++t)
      tabs.append(QTextOption::Tab(p->Tabs()->Items(t)->GetPosition(), QTextOption::LeftTab));
    if (!tabs.isEmpty()) b.setTabPositions(tabs);
    return b;
  }

  QTextCharFormat CharFormat(int TextStyle) const {
    TFontInfo* f = Sheet.TextStyles()->Items(TextStyle);
    QTextCharFormat ch;
    ch.setFontFamilies({QString::fromStdU16String(f->FontName)});
    ch.setFontPointSize(f->SizeDouble / 2.0);
    ch.setFontWeight(f->Style.Contains(fsBold) ? QFont::Bold : QFont::Normal);
    ch.setFontItalic(f->Style.Contains(fsItalic));
    ch.setFontUnderline(f->Style.Contains(fsUnderline));
    if (f->Color != clWindowText) {
      const unsigned col = static_cast<unsigned>(f->Color);
      ch.setForeground(QColor(col & 0xFF, (col >> 8) & 0xFF, (col >> 16) & 0xFF));
    }
    return ch;
  }

  // First: the cursor stands in an empty block of its own, which the first paragraph takes.
  void Copy(QTextCursor& c, TCustomRVData& D, bool& First) {
    for (int i = 0; i < D.ItemCount(); ++i) {
      TCustomRVItemInfo* it = D.GetItem(i);
      if (auto* table = dynamic_cast<TRVTableItemInfo*>(it)) {
        QTextTable* t = c.insertTable(table->RowCount(), table->ColCount());
        for (int r = 0; r < table->RowCount(); ++r)
          for (int col = 0; col < table->ColCount(); ++col)
            if (TRVTableCellData* cell = table->GetCells(r, col)) {
              QTextCursor cc = t->cellAt(r, col).firstCursorPosition();
              bool cellFirst = true;
              Copy(cc, *cell, cellFirst);
            }
        c = t->lastCursorPosition();
        c.movePosition(QTextCursor::NextBlock);
        First = true;  // the block after the table
        continue;
      }
      if (D.IsParaStart(i)) {
        if (!First) c.insertBlock();
        First = false;
        c.setBlockFormat(BlockFormat(it->ParaNo));
        if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(it)) {
          TRVListLevel* level = m->GetLevelInfo(&Sheet);
          const bool numbered = level && level->HasNumbering();
          QTextList*& list = Lists[numbered];
          if (!list) {
            QTextListFormat lf;
            lf.setStyle(numbered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
            list = c.createList(lf);
          } else {
            list->add(c.block());
          }
        }
      }
      if (it->StyleNo >= 0)
        c.insertText(QString::fromStdU16String(D.GetItemTextW(i)), CharFormat(it->StyleNo));
      else if (auto* tab = dynamic_cast<TRVTabItemInfo*>(it))
        c.insertText(QStringLiteral("\t"), CharFormat(tab->GetTextStyleNo()));
    }
  }
};

// The toolkit's own office-document writer saving the same text into memory.
void BM_DocXSave3000_QTextDocument(benchmark::State& state) {
  TToolkitCopy copy(Document3000());
  qint64 size = 0;
  QByteArray last;
  for (auto _ : state) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QTextDocumentWriter w(&out, "odf");
    if (!w.write(&copy.Doc)) state.SkipWithError("the toolkit's save failed");
    size = out.size();
    benchmark::DoNotOptimize(out.data().constData());
    state.PauseTiming();
    last = out.data();
    state.ResumeTiming();
  }
  if (const char* dir = std::getenv("TAVRELO_BENCH_SAVED_DIR"))
    std::ofstream(std::string(dir) + "/3000.odt", std::ios::binary)
        .write(last.constData(), static_cast<std::streamsize>(last.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
  state.counters["bytes"] = static_cast<double>(size);
  state.counters["characters"] = static_cast<double>(copy.Doc.characterCount());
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
