// Opening and scrolling in the page-layout editor: the generated 300-page RTF (about 3 MB) read
// into a fresh control of 1000 x 800 pixels, laid out on its pages and its first screen painted,
// beside the toolkit's rich-text editing widget of the same size reading the same text as HTML
// and painting its first screen; then one screen scrolled down (the view's page step) and
// painted, from the start of the document on, beside the widget's own page step.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/editor/RVEdit.h"
#include "formats/rtf/RVRTFProps.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/graphics/FontCaches.h"
#include "platform/graphics/ScriptString.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WidgetPeers.h"
#include "support/RTFSample.h"

#include "PageEditorBench.h"
#include "ToolkitDocCopy.h"

namespace {

constexpr int ScreenWidth = 1000, ScreenHeight = 800;

// A window holding the control, as the program makes it, with the sample read into its main
// editor the way the program opens an RTF file (the file's own styles and page settings).
struct TOpenedControl {
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TSViroZereEdit* SRV = nullptr;  // owned by the form
  bool Read = false;
  // InParts: the control lays out the first screen before the rest (as the program opens a
  // file); else the whole document before the first paint.
  explicit TOpenedControl(bool InParts = true) {
    Form->SetBounds(0, 0, ScreenWidth, ScreenHeight);
    SRV = new TSViroZereEdit(Form.get());
    SRV->SetParent(Form.get());
    SRV->SetBounds(0, 0, Form->GetClientWidth(), Form->GetClientHeight());
    SRV->LayoutInParts = InParts;
    Read = OpenRTFInPageEditor(*Form, *SRV, Sample());
  }
  // What the window's paint does when the control's buffer waits to be built.
  void PaintScreen() {
    SRV->UpdateRect(SRV->Pages.ClientRect);
    SRV->bClientRect->Flush();
  }
};

// The same text as HTML for the toolkit's reader.
const std::u16string& SampleHtml() {
  static const std::u16string html = [] {
    TOpenedControl c;
    TCustomViroZereEdit* e = c.SRV->GetViroZereEdit();
    return ToolkitHtmlOf(*e->GetRVData(), *e->GetStyle());
  }();
  return html;
}

// Open to the first screen painted; the pages counted once the rest is laid out (untimed).
void OpenAndPaint(benchmark::State& state, bool InParts) {
  Sample();
  int pages = 0;
  for (auto _ : state) {
    auto c = std::make_unique<TOpenedControl>(InParts);
    c->PaintScreen();
    state.PauseTiming();
    if (!c->Read) state.SkipWithError("the sample does not read");
    c->SRV->FinishLayout();
    pages = c->SRV->GetPageCount();
    c.reset();
    ProcessMessages(0);
    state.ResumeTiming();
  }
  state.counters["pages"] = pages;
}

void BM_PageLayoutOpenRTF(benchmark::State& state) { OpenAndPaint(state, true); }

// The same with the whole document laid out before the first paint.
void BM_PageLayoutOpenRTF_WholeLayout(benchmark::State& state) { OpenAndPaint(state, false); }

void BM_PageLayoutOpenRTF_QTextEdit(benchmark::State& state) {
  const std::u16string& html = SampleHtml();
  for (auto _ : state) {
    auto peer = std::make_unique<TToolkitTextEditPeer>(ScreenWidth, ScreenHeight);
    peer->OpenHtmlAndPaint(html);
    state.PauseTiming();
    peer.reset();
    ProcessMessages(0);
    state.ResumeTiming();
  }
  state.counters["html_chars"] = static_cast<double>(html.size());
}

// One screen down per step from the document's start, the view's page step, each step painted;
// at the end the view goes back to the start.
void BM_PageLayoutScrollPage(benchmark::State& state) {
  // Kept: its windows must not outlive the application. Its layout is whole before the steps.
  static TOpenedControl* c = [] {
    auto* opened = new TOpenedControl;
    opened->SRV->FinishLayout();
    return opened;
  }();
  c->PaintScreen();
  TSViroZereEdit* srv = c->SRV;
  const int step = srv->GetSRVClientHeight() / srv->GetVSmallStep();
  int screens = 0;
  for (auto _ : state) {
    const int pos = srv->GetVScrollPos() + step;
    srv->SetVScrollPos(pos > srv->VMaxScrollPos() ? 0 : pos);
    ProcessMessages(0);  // the control paints its buffer when its repaint message comes
    srv->bClientRect->Flush();
    ++screens;
  }
  state.counters["kept_KB"] = static_cast<double>(DrawnRunsBytes()) / 1024;
  const TFontCacheLimits used = GetFontCacheUsage();
  state.counters["images_KB"] = static_cast<double>(used.GlyphImageBytes) / 1024;
  state.counters["fonts_KB"] = static_cast<double>(used.FontBytes) / 1024;
}

void BM_PageLayoutScrollPage_QTextEdit(benchmark::State& state) {
  static TToolkitTextEditPeer* peer = [] {
    auto* p = new TToolkitTextEditPeer(ScreenWidth, ScreenHeight);
    p->OpenHtmlAndPaint(SampleHtml());
    p->FinishLayout();
    return p;
  }();
  for (auto _ : state) peer->PageDownAndPaint();
}

}  // namespace

BENCHMARK(BM_PageLayoutOpenRTF)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PageLayoutOpenRTF_WholeLayout)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PageLayoutOpenRTF_QTextEdit)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PageLayoutScrollPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutScrollPage_QTextEdit)->Unit(benchmark::kMillisecond);
