// Pagination of the page-layout editor with notes: the generated document of about 300 A4 pages
// with a footnote on every page and a sidenote on every tenth page, beside the same document's
// pagination without notes in the same program. The notes are measured on the first pagination;
// the "Stale" run marks every note for measuring again before each pagination.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/document/RVDocParams.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/ExtCtrls.h"
#include "support/GeneratedDocument.h"

namespace {

constexpr int PageWidth = 650, PageHeight = 969;

struct TNotesPagedDoc {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  TCustomViroZereEdit* Main = nullptr;
  int Footnotes = 0, Sidenotes = 0;

  explicit TNotesPagedDoc(bool WithNotes) {
    RegisterPageLayout();
    Host.SetBounds(0, 0, 1000, 800);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    Main = SRV->GetViroZereEdit();
    SetGeneratedDocumentStyles(*Main->GetStyle());
    // The page from the document parameters, in pixels: text 650 x 969 with margins 72 and 77.
    TRVDocParameters* DP = Main->GetDocParameters();
    DP->Units = rvuPixels;
    DP->PageWidth = PageWidth + 144;
    DP->PageHeight = PageHeight + 154;
    DP->LeftMargin = DP->RightMargin = 72;
    DP->TopMargin = DP->BottomMargin = 77;
    // 300 generated pages of 11 paragraphs; with notes, a footnote closes each page's text and a
    // sidenote every tenth page's.
    TCustomRVData* doc = Main->GetRVData();
    for (int k = 0; k < 300; ++k) {
      GenerateDocument(*doc, {.Seed = 11 + static_cast<std::uint32_t>(k), .Pages = 1, .Pictures = false});
      if (!WithNotes) continue;
      auto add = [&](std::unique_ptr<TCustomRVNoteItemInfo> n) {
        n->GetDocument()->AddNL(u"A note of a few words that fills part of one line.", 0, 0);
        n->SetSameAsPrev(true);
        doc->AddItem(u"", std::move(n));
      };
      add(std::make_unique<TRVFootnoteItemInfo>(doc, 0, 0, false));
      ++Footnotes;
      if (k % 10 == 9) {
        auto s = std::make_unique<TRVSidenoteItemInfo>(doc, 0, 0, false);
        s->BoxPosition.HorizontalAnchor = rvhanRightMargin;
        add(std::move(s));
        ++Sidenotes;
      }
    }
    SRV->Format();
  }
};

TNotesPagedDoc& Doc(bool WithNotes) {
  static TNotesPagedDoc with(true), without(false);
  return WithNotes ? with : without;
}

void BM_PageLayoutNotesPaginate(benchmark::State& state) {
  TNotesPagedDoc& d = Doc(true);
  int pages = 0;
  for (auto _ : state) {
    d.SRV->CalculatePageCount();
    pages = d.SRV->GetPageCount();
  }
  state.counters["pages"] = pages;
  state.counters["footnotes"] = d.Footnotes;
  state.counters["sidenotes"] = d.Sidenotes;
}

void BM_PageLayoutNotesPaginate_Stale(benchmark::State& state) {
  TNotesPagedDoc& d = Doc(true);
  int pages = 0;
  for (auto _ : state) {
    d.SRV->UpdateNotes();
    d.SRV->CalculatePageCount();
    pages = d.SRV->GetPageCount();
  }
  state.counters["pages"] = pages;
}

void BM_PageLayoutNotesPaginate_NoNotes(benchmark::State& state) {
  TNotesPagedDoc& d = Doc(false);
  int pages = 0;
  for (auto _ : state) {
    d.SRV->CalculatePageCount();
    pages = d.SRV->GetPageCount();
  }
  state.counters["pages"] = pages;
}

}  // namespace

BENCHMARK(BM_PageLayoutNotesPaginate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutNotesPaginate_Stale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutNotesPaginate_NoNotes)->Unit(benchmark::kMillisecond);
