// The page thumbnail strip and the page-layout commands on the generated document of about 300
// pages: the first screen of thumbnails after opening (the strip bound, its window of cached pages
// rendered and the strip painted), beside the toolkit's rich-text document painting the same pages
// scaled to thumbnails; a character typed on page 150 with the strip shown and without it (the
// strip only queues the repainted part while typing); switching layouts and zoom modes from the
// command to the repainted control, beside one full repaint of the control.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVFuncs.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/TextPeers.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/Messages.h"
#include "ui/actions/SRVActions.h"
#include "ui/companions/SRVPageScroll.h"

#include "PageEditorBench.h"
#include "ToolkitDocCopy.h"

namespace {

constexpr int kPage = 150;

struct TThumbDoc {
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TSViroZereEdit* SRV = nullptr;    // owned by the form
  TSRVPageScroll* Strip = nullptr;  // owned by the form
  bool Read = false;
  std::unique_ptr<TToolkitDocumentPeer> Peer;
  int PeerPages = 0;
  int ItemNo = -1, Offset = -1;

  TThumbDoc() {
    Form->SetBounds(0, 0, 1220, 800);
    SRV = new TSViroZereEdit(Form.get());
    SRV->SetParent(Form.get());
    SRV->SetBounds(220, 0, 1000, Form->GetClientHeight());
    Strip = new TSRVPageScroll(Form.get());
    Strip->SetParent(Form.get());
    Strip->SetBounds(0, 0, 210, Form->GetClientHeight());
    Read = OpenRTFInPageEditor(*Form, *SRV, Sample());
    Strip->HandleNeeded();
    SRV->GetViewProperty()->SetMaxPageColCount(1);
    SRV->GetViewProperty()->SetZoomMode(rvzmCustom);
    Form->SetVisible(true);
    ShowWindow(Form->GetHandle(), SW_SHOW);
    ProcessMessages(50);
    TCustomViroZereEdit* e = SRV->GetViroZereEdit();
    Peer = ToolkitCopy(*e->GetRVData(), *e->GetStyle());
    PeerPages = Peer->Paginate(SRV->GetPageWidth100Pix(), SRV->GetPageHeight100Pix());
  }
  // The caret on the tenth line of page 150, that page at the top of the view.
  bool CaretOnPage150() {
    const int top = SRV->Pages.GetPageClientRect(kPage).Top + static_cast<int>(SRV->GetOffsetDocY());
    SRV->SetVScrollPos(top / SRV->GetVSmallStep());
    ClickOnPage(*SRV, kPage, 100, 150);
    ProcessMessages(50);
    ItemNo = SRV->GetViroZereEdit()->GetCurItemNo();
    Offset = SRV->GetViroZereEdit()->GetOffsetInCurItem();
    return SRV->GetCurrentPage() == kPage && ItemNo >= 0;
  }
};

// Kept to the end of the process: its windows must not go after the application object.
TThumbDoc& Doc() {
  static TThumbDoc* doc = new TThumbDoc;
  return *doc;
}

void BM_ThumbnailsFirstScreen(benchmark::State& state) {
  TThumbDoc& d = Doc();
  if (!d.Read) {
    state.SkipWithError("the sample did not read");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    d.Strip->SetSViroZereEdit(nullptr);
    ProcessMessages(0);
    state.ResumeTiming();
    d.Strip->SetSViroZereEdit(d.SRV);
    d.Strip->Update();
  }
  state.counters["cached"] = d.Strip->LastCachedPage() - d.Strip->FirstCachedPage() + 1;
}

// The toolkit's document paints the same pages, each scaled to a thumbnail's width.
void BM_ThumbnailsFirstScreen_QTextDocument(benchmark::State& state) {
  TThumbDoc& d = Doc();
  const int w = d.SRV->GetPageWidth100Pix(), h = d.SRV->GetPageHeight100Pix();
  const int pages = std::min(d.Strip->GetCachedPagesCount(), d.PeerPages);
  for (auto _ : state)
    for (int p = 1; p <= pages; ++p) d.Peer->PaintPage(p, w, h, 150.0 / w);
  state.counters["pages"] = pages;
}

void PressKey(TCustomViroZereEdit* Editor, WORD VK, char16_t Ch) {
  Editor->Perform(WM_KEYDOWN, VK, 0);
  Editor->Perform(WM_CHAR, Ch, 0);
  Editor->Perform(WM_KEYUP, VK, 0);
}

// A key typed on page 150 up to the control's repaint; the strip bound or not.
void TypeOnPage150(benchmark::State& state, bool WithStrip) {
  TThumbDoc& d = Doc();
  d.Strip->SetSViroZereEdit(WithStrip ? d.SRV : nullptr);
  if (!d.CaretOnPage150()) {
    state.SkipWithError("the click did not put the caret on page 150");
    return;
  }
  TCustomViroZereEdit* e = d.SRV->GetViroZereEdit();
  TRVEditRVData* data = e->GetEditRVData();
  const int length = data->GetItemTextLength(d.ItemNo);
  const int rendered = d.Strip->RenderCount();
  for (auto _ : state) {
    PressKey(e, 'X', u'x');
    ProcessMessages(0);
    d.SRV->Update();
    state.PauseTiming();
    const bool typed = data->GetItemTextLength(d.ItemNo) == length + 1;
    e->Undo();
    e->ClearUndo();
    data->SetCaretAtItem(d.ItemNo, d.Offset);
    ProcessMessages(0);
    state.ResumeTiming();
    if (!typed) {
      state.SkipWithError("the key did not type on page 150");
      break;
    }
  }
  // Pages rendered into the strip while typing (whole or in part).
  state.counters["rendered"] = d.Strip->RenderCount() - rendered;
  d.Strip->SetSViroZereEdit(nullptr);
}

void BM_TypeOnPage150WithoutThumbnails(benchmark::State& state) { TypeOnPage150(state, /*WithStrip=*/false); }
void BM_TypeOnPage150WithThumbnails(benchmark::State& state) { TypeOnPage150(state, /*WithStrip=*/true); }

// Two layout switches (draft, then print layout again) up to the repainted control.
void BM_SwitchLayouts(benchmark::State& state) {
  TThumbDoc& d = Doc();
  TsrvActionLayoutDraft draft(nullptr);
  TsrvActionLayoutPrint print(nullptr);
  draft.SetControl(d.SRV);
  print.SetControl(d.SRV);
  for (auto _ : state) {
    draft.Execute();
    ProcessMessages(0);
    d.SRV->Update();
    print.Execute();
    ProcessMessages(0);
    d.SRV->Update();
  }
  state.counters["switches"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()));
}

// Two zoom-mode switches (full page, then page width) up to the repainted control.
void BM_SwitchZoomModes(benchmark::State& state) {
  TThumbDoc& d = Doc();
  TsrvActionZoomFullPage full(nullptr);
  TsrvActionZoomPageWidth width(nullptr);
  full.SetControl(d.SRV);
  width.SetControl(d.SRV);
  for (auto _ : state) {
    full.Execute();
    ProcessMessages(0);
    d.SRV->Update();
    width.Execute();
    ProcessMessages(0);
    d.SRV->Update();
  }
}

// The peer: the control's whole view repainted twice.
void BM_SwitchPeer_TwoFullRepaints(benchmark::State& state) {
  TThumbDoc& d = Doc();
  for (auto _ : state)
    for (int i = 0; i < 2; ++i) {
      d.SRV->UpdateRect(d.SRV->Pages.ClientRect);
      d.SRV->bClientRect->Flush();
    }
}

}  // namespace

BENCHMARK(BM_ThumbnailsFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailsFirstScreen_QTextDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeOnPage150WithoutThumbnails)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeOnPage150WithThumbnails)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchLayouts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchZoomModes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchPeer_TwoFullRepaints)->Unit(benchmark::kMillisecond);
