// List commands: opening the bullets and numbering gallery with its fourteen previews drawn by the
// report renderer (from the command to the laid-out dialog), beside the toolkit's own dialog with
// as many widgets; and a numbered list applied to 1,000 paragraphs and undone through the editor
// (its layout updated by each step), beside the toolkit's own text document making a list of the
// same paragraphs and undoing it, its layout brought up to date after each step.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/TextListPeer.h"
#include "ui/actions/RVAListActions.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/dialogs/RVListGallery.h"

namespace {

constexpr int Paragraphs = 1000;

struct TEditorDoc {
  TPanel Host{nullptr};
  TRVStyle Sheet{nullptr};
  TViroZereEdit Editor{nullptr};
  TEditorDoc() {
    Host.SetBounds(0, 0, 800, 600);
    Editor.SetBounds(0, 0, 600, 400);
    Editor.SetParent(&Host);
    Editor.SetStyle(&Sheet);
    Sheet.UseSound = false;
    for (int i = 0; i < Paragraphs; ++i) Editor.AddNL(u"Paragraph of the list", 0, 0);
    Editor.HandleNeeded();
    Editor.Format();
  }
};

void BM_GalleryOpen(benchmark::State& state) {
  RegisterActions();
  TEditorDoc doc;
  TComponent owner(nullptr);
  TrvActionParaList action(&owner);
  for (auto _ : state) {
    TfrmRVListGallery g(nullptr, &action);
    g.InitStyles(&doc.Editor);
    g.EnsureLayout();
    for (int page = 0; page < 2; ++page)
      for (int entry = 1; entry <= 7; ++entry) benchmark::DoNotOptimize(g.Preview(page, entry));
  }
}
BENCHMARK(BM_GalleryOpen)->Unit(benchmark::kMillisecond);

void BM_GalleryOpen_ToolkitPeer(benchmark::State& state) {
  for (auto _ : state) ToolkitDialogPeerOpenClose(24);
}
BENCHMARK(BM_GalleryOpen_ToolkitPeer)->Unit(benchmark::kMillisecond);

void BM_NumberedListApplyUndo(benchmark::State& state) {
  RegisterActions();
  TEditorDoc doc;
  TRVListLevelCollection levels;
  FillDefaultNumberingLevels(&levels, 24);
  TRVListInfo* list = doc.Sheet.ListStyles()->Add();
  list->SetLevels(&levels);
  TRVEditRVData* data = doc.Editor.GetEditRVData();
  for (auto _ : state) {
    data->SetSelectionBounds(0, 0, data->ItemCount() - 1, data->GetOffsAfterItem(data->ItemCount() - 1));
    doc.Editor.ApplyListStyle(list->GetIndex(), 0, 1, /*AUseStartFrom=*/false, /*ARecursive=*/false);
    doc.Editor.Undo();
  }
}
BENCHMARK(BM_NumberedListApplyUndo)->Unit(benchmark::kMillisecond);

void BM_NumberedListApplyUndo_ToolkitPeer(benchmark::State& state) {
  TToolkitTextListPeer peer(Paragraphs);
  for (auto _ : state) benchmark::DoNotOptimize(peer.ApplyListAndUndo());
}
BENCHMARK(BM_NumberedListApplyUndo_ToolkitPeer)->Unit(benchmark::kMillisecond);

}  // namespace
