// Painting one 1000 x 800 view of the generated 300-page document with every other word marked
// misspelt (a wavy line under each), beside the same view painted without the wavy lines. Two
// documents of different seeds take turns and the view moves by a few lines each time, so no
// cache of the previous iteration paints the next one. The ratio of the two is what the wavy
// lines add to a screen of text.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/layout/DrawLines.h"
#include "engine/layout/RVPlainFormattedData.h"
#include "engine/styles/RVStyle.h"
#include "platform/graphics/Pictures.h"
#include "support/GeneratedDocument.h"

namespace {

constexpr int ViewWidth = 1000, ViewHeight = 800;

// Marks every other word of each text item: a word is a run of characters between spaces.
long MarkEveryOtherWord(TRVPlainFormattedData& Doc) {
  long marked = 0;
  for (int i = 0; i < Doc.ItemCount(); ++i) {
    TCustomRVItemInfo* item = Doc.GetItem(i);
    if (item->StyleNo < 0) continue;
    const TRVUnicodeString& s = Doc.GetItemTextW(i);
    bool odd = false;
    for (std::size_t k = 0; k < s.size();) {
      while (k < s.size() && s[k] == u' ') ++k;
      const std::size_t start = k;
      while (k < s.size() && s[k] != u' ') ++k;
      if (k > start && (odd = !odd)) {
        item->AddMisspelling(static_cast<int>(start) + 1, static_cast<int>(k - start));
        ++marked;
      }
    }
  }
  return marked;
}

struct TWavyDoc {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TRVPlainFormattedData> Doc;
  long Marked = 0;
  explicit TWavyDoc(std::uint32_t Seed) {
    SetGeneratedDocumentStyles(Sheet);
    Doc = std::make_unique<TRVPlainFormattedData>(&Sheet);
    Doc->SetWidth(ViewWidth);
    Doc->SetUseReferenceCanvas(true);
    GenerateDocument(*Doc, {.Seed = Seed, .Pages = 300, .Pictures = false});
    Doc->Format(false);
    Marked = MarkEveryOtherWord(*Doc);
  }
};

TWavyDoc& Doc(int i) {
  static TWavyDoc docs[2] = {TWavyDoc(21), TWavyDoc(22)};
  return docs[i];
}

void PaintViews(benchmark::State& state, bool Wavy) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf32bit);
  bmp.SetSize(ViewWidth, ViewHeight);
  TCanvas* c = bmp.GetCanvas();
  Doc(0), Doc(1);  // made and formatted before the timing
  int n = 0;
  for (auto _ : state) {
    TWavyDoc& d = Doc(n % 2);
    // The middle of the document, moved down by a varying number of pixels.
    const int top = d.Doc->DocumentHeight / 2 + (n++ * 37) % 400;
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(clWhite);
    c->FillRect(TRect(0, 0, ViewWidth, ViewHeight));
    d.Doc->PaintTo(c, TRect(0, top, ViewWidth, top + ViewHeight), false, false, false, false, Wavy, 0, 0, 0, -1,
                   nullptr, nullptr, false);
    bmp.Flush();
  }
  state.counters["marked_words"] = static_cast<double>(Doc(0).Marked);
}

void BM_PaintView_WavyLines(benchmark::State& state) { PaintViews(state, true); }
void BM_PaintView_NoWavyLines(benchmark::State& state) { PaintViews(state, false); }

}  // namespace

BENCHMARK(BM_PaintView_WavyLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintView_NoWavyLines)->Unit(benchmark::kMicrosecond);
