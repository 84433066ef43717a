// The file commands on the generated 300-page RTF (about 3 MB): Open through the open action
// (clearing, resetting, reading with the picture hook, normalizing, recording the file and laying
// the document out on its pages) up to the first screen painted, beside the engine's own read and
// page layout of the same file; Save As DOCX and RTF through the save-as action (the scripted
// file dialog, the record, the safe save) beside the writer alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "engine/editor/RVEdit.h"
#include "formats/rtf/RVRTFProps.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdDialogs.h"
#include "ui/actions/RVAFileActions.h"
#include "ui/actions/RVAFuncs.h"

#include "BenchCommon.h"
#include "PageEditorBench.h"

namespace {

constexpr int ScreenWidth = 1000, ScreenHeight = 800;

const std::string& SampleFile() {
  static const std::string path = [] {
    const std::string p = "/tmp/tavrelo-file-bench-sample.rtf";
    std::ofstream(p, std::ios::binary) << Sample();
    return p;
  }();
  return path;
}

// A window with the page-layout editor and the file actions working on its main editor.
struct TFileWindow {
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TSViroZereEdit* SRV = nullptr;
  TComponent Owner{nullptr};
  TrvActionOpen* Open = new TrvActionOpen(&Owner);
  TrvActionSave* Save = new TrvActionSave(&Owner);
  TrvActionSaveAs* SaveAs = new TrvActionSaveAs(&Owner);
  TFileWindow() {
    Form->SetBounds(0, 0, ScreenWidth, ScreenHeight);
    SRV = new TSViroZereEdit(Form.get());
    SRV->SetParent(Form.get());
    SRV->SetBounds(0, 0, Form->GetClientWidth(), Form->GetClientHeight());
    TCustomViroZereEdit* e = Editor();
    if (auto* props = dynamic_cast<TRVRTFReaderProperties*>(e->GetRTFReadProperties())) {
      props->SetTextStyleMode(rvrsAddIfNeeded);
      props->SetParaStyleMode(rvrsAddIfNeeded);
      props->SetReadDocParameters(/*Value=*/true);
    }
    Form->HandleNeeded();
    SRV->HandleNeeded();
    for (TrvAction* a : {static_cast<TrvAction*>(Open), static_cast<TrvAction*>(Save), static_cast<TrvAction*>(SaveAs)})
      a->SetControl(SRV);
  }
  TCustomViroZereEdit* Editor() { return SRV->GetViroZereEdit(); }
  void PaintScreen() {
    SRV->UpdateRect(SRV->Pages.ClientRect);
    SRV->bClientRect->Flush();
  }
};

void BM_OpenRTFThroughAction(benchmark::State& state) {
  const std::string& file = SampleFile();
  int pages = 0;
  for (auto _ : state) {
    auto w = std::make_unique<TFileWindow>();
    const bool ok = !!w->Open->LoadFile(w->Editor(), Utf8ToUnicode(file), 0, ffiRTF);
    w->PaintScreen();
    state.PauseTiming();
    if (!ok) state.SkipWithError("the sample does not open");
    pages = w->SRV->GetPageCount();
    w.reset();
    ProcessMessages(0);
    state.ResumeTiming();
  }
  state.counters["pages"] = pages;
}

void BM_OpenRTFEngineOwn(benchmark::State& state) {
  const std::string& file = SampleFile();
  int pages = 0;
  for (auto _ : state) {
    auto w = std::make_unique<TFileWindow>();
    const bool ok = w->Editor()->LoadRTF(Utf8ToUnicode(file));
    w->SRV->Format();
    w->PaintScreen();
    state.PauseTiming();
    if (!ok) state.SkipWithError("the sample does not read");
    pages = w->SRV->GetPageCount();
    w.reset();
    ProcessMessages(0);
    state.ResumeTiming();
  }
  state.counters["pages"] = pages;
}

TFileWindow& Opened() {
  static TFileWindow* w = [] {
    auto* p = new TFileWindow;  // kept: its windows must not outlive the application
    p->Open->LoadFile(p->Editor(), Utf8ToUnicode(SampleFile()), 0, ffiRTF);
    return p;
  }();
  return *w;
}

// Save As through the action with the file dialog answering the name and the format's entry.
void SaveAsThroughAction(benchmark::State& state, TrvFileSaveFilter Format, const char* Path) {
  TFileWindow& w = Opened();
  RVAMessageBoxProc = [](const UnicodeString&, const UnicodeString&, int) { return IDYES; };
  std::vector<int> mapping;
  GetSaveFilter(TrvFileSaveFilterSet{ffeRVF, ffeDocX, ffeRTF}, mapping, u"", nullptr, nullptr);
  w.SaveAs->Filter = TrvFileSaveFilterSet{ffeRVF, ffeDocX, ffeRTF};
  const int index = GetFilterIndexOfSaveFormat(mapping, Format, 0);
  FileDialogHook = [&](TFileDialogRequest& r) {
    r.FileName = Utf8ToUnicode(Path);
    r.FilterIndex = index;
    return true;
  };
  for (auto _ : state)
    if (!w.SaveAs->SaveAs(w.Editor())) state.SkipWithError("not written");
  FileDialogHook = nullptr;
  ReportWrittenPages(state, Path, w.SRV->GetPageCount());
  std::remove(Path);
}

void WriterAlone(benchmark::State& state, bool DocX, const char* Path) {
  TFileWindow& w = Opened();
  for (auto _ : state) {
    const bool ok = DocX ? w.Editor()->SaveDocX(Utf8ToUnicode(Path), /*SelectionOnly=*/false)
                         : w.Editor()->SaveRTF(Utf8ToUnicode(Path), /*SelectionOnly=*/false);
    if (!ok) state.SkipWithError("not written");
  }
  ReportWrittenPages(state, Path, w.SRV->GetPageCount());
  std::remove(Path);
}

void BM_SaveAsDocXThroughAction(benchmark::State& state) {
  SaveAsThroughAction(state, ffeDocX, "/tmp/tavrelo-file-bench.docx");
}
void BM_SaveDocXWriterAlone(benchmark::State& state) {
  WriterAlone(state, /*DocX=*/true, "/tmp/tavrelo-file-bench-w.docx");
}
void BM_SaveAsRTFThroughAction(benchmark::State& state) {
  SaveAsThroughAction(state, ffeRTF, "/tmp/tavrelo-file-bench.rtf");
}
void BM_SaveRTFWriterAlone(benchmark::State& state) {
  WriterAlone(state, /*DocX=*/false, "/tmp/tavrelo-file-bench-w.rtf");
}

}  // namespace

BENCHMARK(BM_OpenRTFThroughAction)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_OpenRTFEngineOwn)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SaveAsDocXThroughAction)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SaveDocXWriterAlone)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SaveAsRTFThroughAction)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SaveRTFWriterAlone)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
