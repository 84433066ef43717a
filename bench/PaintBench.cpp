// Painting one 1000 x 800 view of the generated 300-page document at its start, middle and end,
// beside the toolkit's rich-text document painting the same view of the same text
// (drawContents with the view as its clip). Two documents of different seeds take turns and the
// view moves by a few lines each time, so no cache of the previous iteration paints the next
// one; the figure must not grow with the position in the document. The middle of two documents
// with every other word marked misspelt is painted with the wavy lines under them, beside the same
// view without the lines (what the lines add) and the toolkit's painting of that text.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/layout/DrawLines.h"
#include "engine/layout/RVPlainFormattedData.h"
#include "engine/styles/RVStyle.h"
#include "support/GeneratedDocument.h"
#include "platform/graphics/Pictures.h"
#include "platform/graphics/TextPeers.h"

#include "BenchPeers.h"
#include "ToolkitDocCopy.h"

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

struct TPaintDoc {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TRVPlainFormattedData> Doc;
  std::unique_ptr<TToolkitDocumentPeer> Peer;
  long Marked = 0;
  explicit TPaintDoc(std::uint32_t Seed, bool MarkWords = false) {
    SetGeneratedDocumentStyles(Sheet);
    Doc = std::make_unique<TRVPlainFormattedData>(&Sheet);
    // As a viewer formats: on the reference canvas, at the view's width.
    Doc->SetWidth(ViewWidth);
    Doc->SetUseReferenceCanvas(true);
    GenerateDocument(*Doc, {.Seed = Seed, .Pages = 300, .Pictures = true});
    Doc->Format(false);
    Peer = ToolkitCopy(*Doc, Sheet);
    Peer->Layout(ViewWidth);
    if (MarkWords) Marked = MarkEveryOtherWord(*Doc);
  }
};

TPaintDoc& Doc(int i) {
  static TPaintDoc docs[2] = {TPaintDoc(11), TPaintDoc(12)};
  return docs[i];
}

// Documents with every other word marked misspelt.
TPaintDoc& MarkedDoc(int i) {
  static TPaintDoc docs[2] = {TPaintDoc(21, /*MarkWords=*/true), TPaintDoc(22, /*MarkWords=*/true)};
  return docs[i];
}

// The top of the view: the start, the middle or the end of a document of that height, moved
// down by a varying number of pixels.
int ViewTop(int Position, int Height, int n) {
  const int range = std::max(0, Height - ViewHeight - 400);
  return Position * range / 2 + (n * 37) % 400;
}

// Paints views of Docs at Position (see ViewTop); Wavy draws the marked words' wavy lines.
void PaintViews(benchmark::State& state, TPaintDoc& (*Docs)(int), int Position, bool Wavy) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf32bit);
  bmp.SetSize(ViewWidth, ViewHeight);
  TCanvas* c = bmp.GetCanvas();
  Docs(0), Docs(1);  // made and formatted before the timing
  int n = 0;
  for (auto _ : state) {
    TPaintDoc& d = Docs(n % 2);
    const int top = ViewTop(Position, d.Doc->DocumentHeight, n++);
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(clWhite);
    c->FillRect(TRect(0, 0, ViewWidth, ViewHeight));
    d.Doc->PaintTo(c, TRect(0, top, ViewWidth, top + ViewHeight), false, false, false, false, Wavy, 0, 0, 0, -1,
                   nullptr, nullptr, false);
    bmp.Flush();
  }
  state.counters["draw_items"] = Docs(0).Doc->DrawItems->Count();
  state.counters["height_px"] = Docs(0).Doc->DocumentHeight;
  if (Docs(0).Marked) state.counters["marked_words"] = static_cast<double>(Docs(0).Marked);
}

void BM_PaintView(benchmark::State& state) {
  PaintViews(state, Doc, static_cast<int>(state.range(0)), /*Wavy=*/true);
}

void BM_PaintView_WavyLines(benchmark::State& state) { PaintViews(state, MarkedDoc, 1, /*Wavy=*/true); }
void BM_PaintView_NoWavyLines(benchmark::State& state) { PaintViews(state, MarkedDoc, 1, /*Wavy=*/false); }

// The toolkit's document painting views of Docs at Position.
void PaintToolkitViews(benchmark::State& state, TPaintDoc& (*Docs)(int), int Position) {
  Docs(0), Docs(1);
  int n = 0;
  for (auto _ : state) {
    TPaintDoc& d = Docs(n % 2);
    const int top = ViewTop(Position, d.Doc->DocumentHeight, n++);
    d.Peer->Paint(top, ViewWidth, ViewHeight);
  }
  state.counters["lines"] = Docs(0).Peer->LineCount();
}

void BM_PaintView_QTextDocument(benchmark::State& state) {
  PaintToolkitViews(state, Doc, static_cast<int>(state.range(0)));
}
void BM_PaintView_WavyLines_QTextDocument(benchmark::State& state) { PaintToolkitViews(state, MarkedDoc, 1); }

}  // namespace

// 0 the start, 1 the middle, 2 the end.
BENCHMARK(BM_PaintView)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintView_QTextDocument)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
// The middle of the documents with marked words: with and without the wavy lines, and the
// toolkit's painting of the same view.
BENCHMARK(BM_PaintView_WavyLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintView_NoWavyLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintView_WavyLines_QTextDocument)->Unit(benchmark::kMicrosecond);
