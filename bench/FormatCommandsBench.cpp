// The formatting commands on the generated 300-page document (several text styles, headings,
// lists, tab rows, pictures, links): Bold through the command on everything and its undo, beside
// the toolkit's document making the same runs bold with one merged character format and undoing
// it (each side brings its layout up to date after each edit inside the timing); Grow Font on
// everything and its undo beside the same peer; and opening the font dialog on a selection of
// 10,000 runs in alternating fonts (reading the selection's mask in one pass, filling the dialog,
// laying it out as shown) beside the toolkit's own dialog of as many controls opened and closed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include "EditorPageBench.h"
#include "ToolkitDocCopy.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/FontCombos.h"
#include "support/GeneratedDocument.h"
#include "ui/actions/RVAFontActions.h"
#include "ui/actions/RVAFontDlgAction.h"
#include "ui/actions/dialogs/RVFontDlg.h"

namespace {

struct TGeneratedEditor {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;
  std::unique_ptr<TToolkitDocumentPeer> Peer;
  std::vector<int> Styles;

  TGeneratedEditor() {
    SetGeneratedDocumentStyles(Sheet);
    Editor = OpenPageEditor(Sheet);
    TRVEditRVData* data = Editor->GetEditRVData();
    GenerateDocument(*data, {.Seed = 5, .Pages = 300, .Pictures = true});
    Editor->Format();
    for (int i = 0; i < data->ItemCount(); ++i) Styles.push_back(data->GetItem(i)->StyleNo);
    Peer = ToolkitCopy(*data, Sheet);
    Peer->Layout(Editor->GetClientWidth() - 2 * kMargin);
    Peer->SetUndoRedoEnabled(true);
  }
  bool StylesBack() const {
    TRVEditRVData* data = Editor->GetEditRVData();
    if (data->ItemCount() != static_cast<int>(Styles.size())) return false;
    for (int i = 0; i < data->ItemCount(); ++i)
      if (data->GetItem(i)->StyleNo != Styles[static_cast<size_t>(i)]) return false;
    return true;
  }
};

TGeneratedEditor& Generated() {
  static auto* doc = new TGeneratedEditor;
  return *doc;
}

// The command on everything, then the editor's undo; the styles must come back.
template <class A>
void RunCommandAndUndo(benchmark::State& state) {
  TGeneratedEditor& d = Generated();
  TViroZereEdit* editor = d.Editor.get();
  TRVEditRVData* data = editor->GetEditRVData();
  A action(nullptr);
  action.SetControl(editor);
  for (auto _ : state) {
    editor->SelectAll();
    action.UpdateTarget(editor);
    action.ExecuteTarget(editor);
    editor->Undo();
    state.PauseTiming();
    const bool back = d.StylesBack();
    data->RedoList->Clear();
    data->Deselect(nullptr, /*MakeEvent=*/false);
    state.ResumeTiming();
    if (!back) {
      state.SkipWithError("undo did not bring the styles back");
      break;
    }
  }
  state.counters["items"] = data->ItemCount();
  state.counters["text_styles"] = d.Sheet.TextStyles()->Count();
}

void BM_BoldCommandAllAndUndo(benchmark::State& state) { RunCommandAndUndo<TrvActionFontBold>(state); }
void BM_GrowFontCommandAllAndUndo(benchmark::State& state) { RunCommandAndUndo<TrvActionFontGrow>(state); }

void BM_BoldAllAndUndo_QTextCursorMerge(benchmark::State& state) {
  TToolkitDocumentPeer& peer = *Generated().Peer;
  peer.ClearUndoRedo();
  const double height = peer.UpdateLayout();
  for (auto _ : state) {
    peer.MergeBoldIntoAll();
    peer.UpdateLayout();
    const bool undone = peer.Undo();
    const double back = peer.UpdateLayout();
    state.PauseTiming();
    peer.ClearUndoRedo();
    state.ResumeTiming();
    if (!undone || back != height) {
      state.SkipWithError("the toolkit's document did not take the bold back");
      break;
    }
  }
  state.counters["paragraphs"] = peer.ParagraphCount();
}

// ---- the font dialog on 10,000 runs in two fonts ----------------------------------------------------

struct TMixedRuns {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;
  TMixedRuns() {
    SetPlainPageStyles(Sheet);
    TFontInfo* other = Sheet.TextStyles()->Add();
    other->Assign(Sheet.TextStyles()->Items(0));
    other->FontName = u"DejaVu Serif";
    Editor = OpenPageEditor(Sheet);
    TRVEditRVData* data = Editor->GetEditRVData();
    const int second = Sheet.TextStyles()->Count() - 1;
    for (int i = 0; i < 10000; ++i) data->AddNL(u"word ", i % 2 ? second : 0, i % 20 == 0 ? 0 : -1);
    Editor->Format();
  }
};

void BM_FontDialogOpenOn10000MixedRuns(benchmark::State& state) {
  static auto* d = new TMixedRuns;
  TrvActionFontEx action(nullptr);
  action.SetControl(d->Editor.get());
  d->Editor->SelectAll();
  bool nameMixed = false;
  TDlgForm::ShowModalHook = [&](TDlgForm& Form) {
    auto* f = dynamic_cast<TfrmRVFont*>(&Form);
    nameMixed = f && f->cmbFont->GetCaption().empty();
    Form.SetModalResult(mrCancel);
  };
  for (auto _ : state) action.ExecuteTarget(d->Editor.get());
  TDlgForm::ShowModalHook = nullptr;
  if (!nameMixed) state.SkipWithError("the dialog did not show the font name as mixed");
  state.counters["runs"] = d->Editor->GetEditRVData()->ItemCount();
}

// The peer: the toolkit's own dialog with as many controls (about 40), laid out and closed.
void BM_FontDialogOpen_ToolkitDialog(benchmark::State& state) {
  for (auto _ : state) ToolkitDialogPeerOpenClose(40);
}

}  // namespace

BENCHMARK(BM_BoldCommandAllAndUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoldAllAndUndo_QTextCursorMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowFontCommandAllAndUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontDialogOpenOn10000MixedRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontDialogOpen_ToolkitDialog)->Unit(benchmark::kMillisecond);
