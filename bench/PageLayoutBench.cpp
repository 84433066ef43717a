// The page-layout editor's pages on the generated document of about 300 A4 pages (650 x 969
// pixels of text a page): pagination of the formatted document beside the report renderer's
// pagination of the same formatted document and the toolkit's rich-text document laying out and
// paginating the same text; and a million point conversions between the control and the main
// editor. Two documents of different seeds take turns.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "engine/print/PtblRVData.h"
#include "pagelayout/SRVPages.h"
#include "support/GeneratedDocument.h"
#include "support/PrintTestUtil.h"

#include "ToolkitDocCopy.h"

namespace {

constexpr int PageWidth = 650, PageHeight = 969;
constexpr std::uint32_t Seeds[2] = {11, 12};

struct TPagedDoc {
  TPrintTestViewer V{false};
  TGeneratedDocumentInfo Info;
  TSRVPages Pages;
  explicit TPagedDoc(std::uint32_t Seed) {
    SetGeneratedDocumentStyles(V.Sheet);
    Info = GenerateDocument(V.Source, {.Seed = Seed, .Pages = 300, .Pictures = true});
    V.RefCanvas = V.Sheet.GetGraphicInterface()->CreateScreenCompatibleCanvas();
    V.Make<TCustomMainPtblRVData>(PageWidth);
    V.Data->Format_(false, true, false, 0, V.GetCanvas(), false, false, false, false, false);
    Pages.MainData = V.Data.get();
    Pages.MainTextWidth = PageWidth;
    Pages.FPageWidth100Pix = PageWidth + 144;
    Pages.FLeftMargin100Pix = Pages.FRightMargin100Pix = 72;
    Pages.FTopMargin100Pix = Pages.FBottomMargin100Pix = 77;
    Pages.FPageHeight100Pix = PageHeight + 154;
  }
};

TPagedDoc& Doc(int i) {
  static TPagedDoc docs[2] = {TPagedDoc(Seeds[0]), TPagedDoc(Seeds[1])};
  return docs[i];
}

void BM_PageLayoutPaginate(benchmark::State& state) {
  Doc(1);
  int n = 0, pages = 0;
  for (auto _ : state) pages = Doc(n++ % 2).Pages.CalculatePageCount();
  state.counters["pages"] = pages;
}

void BM_PageLayoutPaginate_ReportRenderer(benchmark::State& state) {
  Doc(1);
  int n = 0;
  std::size_t pages = 0;
  for (auto _ : state) pages = Doc(n++ % 2).V.Paginate(PageHeight).size();
  state.counters["pages"] = static_cast<double>(pages);
}

void BM_PageLayoutPaginate_QTextDocument(benchmark::State& state) {
  static std::unique_ptr<TToolkitDocumentPeer> peers[2] = {ToolkitCopy(Doc(0).V.Source, Doc(0).V.Sheet),
                                                           ToolkitCopy(Doc(1).V.Source, Doc(1).V.Sheet)};
  int n = 0, pages = 0;
  for (auto _ : state) pages = peers[n++ % 2]->Paginate(PageWidth, PageHeight);
  state.counters["pages"] = pages;
}

// A million control points to the main editor and back, at random zooms of one column.
void BM_PageLayoutConvertPoints(benchmark::State& state) {
  TSRVPages& p = Doc(0).Pages;
  p.CalculatePageCount();
  p.ClientRect = TRect{0, 0, 1400, 900};
  std::mt19937 rnd(3);
  for (auto _ : state) {
    for (int i = 0; i < 1000000; ++i) {
      p.OffsetDocY = static_cast<float>(rnd() % 400000);
      bool inPage, inLeft, inText;
      const TPoint d = p.ConvertSRVtoRVEx(static_cast<int>(rnd() % 1400), static_cast<int>(rnd() % 900), false, 0,
                                          inPage, inLeft, inText);
      benchmark::DoNotOptimize(d);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}

}  // namespace

BENCHMARK(BM_PageLayoutPaginate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutPaginate_ReportRenderer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutPaginate_QTextDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutConvertPoints)->Unit(benchmark::kMillisecond);
