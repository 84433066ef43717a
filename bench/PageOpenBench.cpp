// Opening and scrolling in the page-layout editor: the generated 300-page RTF (about 3 MB) read
// into a fresh control of 1000 x 800 pixels, laid out on its pages and its first screen painted,
// beside the toolkit's rich-text editing widget of the same size reading the same text as HTML
// and painting its first screen; then one screen scrolled down (the view's page step) and
// painted, from the start of the document on, beside the widget's own page step.
// BM_PageLayoutOpenSuiteRTF/PAGES opens the generated sample of PAGES pages as the office suite
// writes it (its RTF carries other groups per run, many-property styles and a paragraph reset per
// paragraph), beside the widget reading that document's text as HTML; the office suite's headless
// converter makes it once per run, or TAVRELO_SUITE_RTF_DIR names a folder where it is already,
// as sPAGES.rtf (scripts/suite-rtf.sh makes it from ProgramBenchFiles' pPAGES.rtf); the benchmark is
// skipped without either.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>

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
  // file); else the whole document before the first paint. Templates: the editor keeps style
  // templates, as the program's does.
  explicit TOpenedControl(bool InParts = true, const std::string& RTF = Sample(), bool Templates = false) {
    Form->SetBounds(0, 0, ScreenWidth, ScreenHeight);
    SRV = new TSViroZereEdit(Form.get());
    SRV->SetParent(Form.get());
    if (Templates) SRV->SetUseStyleTemplates(/*Value=*/true);
    SRV->SetBounds(0, 0, Form->GetClientWidth(), Form->GetClientHeight());
    SRV->LayoutInParts = InParts;
    Read = OpenRTFInPageEditor(*Form, *SRV, RTF);
  }
  // What the window's paint does when the control's buffer waits to be built.
  void PaintScreen() {
    SRV->UpdateRect(SRV->Pages.ClientRect);
    SRV->bClientRect->Flush();
  }
};

// The text of RTF as HTML for the toolkit's reader.
std::u16string HtmlOf(const std::string& RTF, bool Templates) {
  TOpenedControl c(true, RTF, Templates);
  TCustomViroZereEdit* e = c.SRV->GetViroZereEdit();
  return ToolkitHtmlOf(*e->GetRVData(), *e->GetStyle());
}

const std::u16string& SampleHtml() {
  static const std::u16string html = HtmlOf(Sample(), /*Templates=*/false);
  return html;
}

// The generated sample of Pages pages as the office suite writes it; empty without the suite's
// converter or when it fails.
const std::string& SuiteSample(int Pages) {
  static std::map<int, std::string> made;
  if (auto it = made.find(Pages); it != made.end()) return it->second;
  namespace fs = std::filesystem;
  auto readAll = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  if (const char* ready = std::getenv("TAVRELO_SUITE_RTF_DIR"))
    return made[Pages] = readAll(fs::path(ready) / ("s" + std::to_string(Pages) + ".rtf"));
  const fs::path dir = fs::temp_directory_path() / ("tavrelo-suite-rtf-" + std::to_string(getpid()));
  fs::create_directories(dir / "in");
  { std::ofstream(dir / "in" / "sample.rtf", std::ios::binary) << GenerateRTFSample({.Seed = 7, .Pages = Pages}); }
  std::string rtf;
  if (std::system("command -v soffice >/dev/null 2>&1") == 0) {
    const std::string cmd = "soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                            " --headless --convert-to rtf --outdir " + (dir / "out").string() + " " +
                            (dir / "in" / "sample.rtf").string() + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0) rtf = readAll(dir / "out" / "sample.rtf");
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return made[Pages] = std::move(rtf);
}

const std::u16string& SuiteSampleHtml(int Pages) {
  static std::map<int, std::u16string> made;
  if (auto it = made.find(Pages); it != made.end()) return it->second;
  return made[Pages] = HtmlOf(SuiteSample(Pages), /*Templates=*/true);
}

// Open to the first screen painted; the pages counted once the rest is laid out (untimed).
void OpenAndPaint(benchmark::State& state, bool InParts, const std::string& RTF = Sample(), bool Templates = false) {
  int pages = 0;
  for (auto _ : state) {
    auto c = std::make_unique<TOpenedControl>(InParts, RTF, Templates);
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

void OpenHtmlAndPaint(benchmark::State& state, const std::u16string& html) {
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

void BM_PageLayoutOpenRTF_QTextEdit(benchmark::State& state) { OpenHtmlAndPaint(state, SampleHtml()); }

void BM_PageLayoutOpenSuiteRTF(benchmark::State& state) {
  const std::string& rtf = SuiteSample(static_cast<int>(state.range(0)));
  if (rtf.empty()) return state.SkipWithError("the office suite's converter is missing or failed");
  OpenAndPaint(state, true, rtf, /*Templates=*/true);
  state.counters["rtf_KB"] = static_cast<double>(rtf.size()) / 1024;
}

void BM_PageLayoutOpenSuiteRTF_QTextEdit(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  if (SuiteSample(pages).empty()) return state.SkipWithError("the office suite's converter is missing or failed");
  OpenHtmlAndPaint(state, SuiteSampleHtml(pages));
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
BENCHMARK(BM_PageLayoutOpenSuiteRTF)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PageLayoutOpenSuiteRTF_QTextEdit)
    ->Arg(300)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_PageLayoutScrollPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutScrollPage_QTextEdit)->Unit(benchmark::kMillisecond);
