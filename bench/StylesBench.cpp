// The styles dialog: opened on a document with the 36 standard templates and 100 of its own (the
// copy of the templates, the tree, the first template's fields and description, laid out as
// shown), beside the toolkit's own dialog of twenty widgets opened and closed.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/editor/RVEdit.h"
#include "engine/styles/RVStyle.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/ExtCtrls.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/RVStandardStyles.h"
#include "ui/actions/RVStylesDlg.h"

namespace {

struct TStyledEditor {
  TPanel Host{nullptr};
  TRVStyle Sheet{nullptr};
  TViroZereEdit Editor{nullptr};
  TStyledEditor() {
    Host.SetBounds(0, 0, 800, 600);
    Editor.SetBounds(0, 0, 600, 400);
    Editor.SetParent(&Host);
    Editor.SetStyle(&Sheet);
    Editor.SetUseStyleTemplates(/*Value=*/true);
    TRVStyleTemplateCollection* C = Sheet.StyleTemplates();
    for (int s = 0; s < RVStandardStyleCount; ++s)
      InitStandardStyleTemplate(static_cast<TRVStandardStyle>(s), 1, C->Add(), nullptr, nullptr, nullptr, &Sheet);
    // Own templates in chains of five under Normal.
    TRVStyleTemplate* parent = C->NormalStyleTemplate();
    for (int i = 0; i < 100; ++i) {
      TRVStyleTemplate* t = C->Add();
      t->SetName(u"Own " + IntToStr(i));
      t->SetParentId((i % 5 == 0 ? C->NormalStyleTemplate() : parent)->GetId());
      t->ValidTextProperties.Include(rvfiBold);
      parent = t;
    }
    Editor.AddNL(u"text", 0, 0);
    Editor.Format();
  }
};

void BM_StylesDialogOpen(benchmark::State& state) {
  RegisterActions();
  TStyledEditor e;
  for (auto _ : state) {
    TfrmRVStyles dlg(nullptr, nullptr);
    dlg.Init(&e.Editor, nullptr);
    dlg.EnsureLayout();
  }
}
BENCHMARK(BM_StylesDialogOpen)->Unit(benchmark::kMillisecond);

// The peer: the toolkit's dialog with twenty widgets.
void BM_ToolkitDialogOpenClose(benchmark::State& state) {
  for (auto _ : state) ToolkitDialogPeerOpenClose(20);
}
BENCHMARK(BM_ToolkitDialogOpenClose)->Unit(benchmark::kMillisecond);

}  // namespace
