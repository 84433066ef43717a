// Replace all of a common word ("the", about one word in eighteen) in a document of about 300 A4
// pages (one paragraph a line, DejaVu Sans 12 pt) through the replace command, beside the
// toolkit's rich-text document doing the same replacements with its find and a cursor's insertion
// in one edit block; the one undo step that takes the whole replace-all back, beside the
// toolkit's undo of its edit block (ours through the undo command); and the context menu built on a misspelled word with five
// suggestions. Both documents bring their layout up to date inside the timing; each edit is
// taken back outside it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include "EditorPageBench.h"
#include "engine/editor/RVEdit.h"
#include "platform/ui/StdDialogs.h"
#include "ui/actions/RVAEditActions.h"
#include "ui/actions/RVAFindActions.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPlugins.h"
#include "ui/actions/RVAPopupMenu.h"
#include "ui/actions/RVAStartUp.h"

namespace {

constexpr int kLines = 15600;  // 52 lines a page

struct TReplaceDoc {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;
  TToolkitDocumentPeer Peer;
  TComponent Form{nullptr};
  TrvActionReplace* Replace = nullptr;
  TrvActionUndo* Undo = nullptr;

  TReplaceDoc() {
    RegisterActions();
    TFontInfo* f = SetPlainPageStyles(Sheet);
    unsigned seed = 2024;
    std::vector<std::u16string> Lines;
    for (int n = 0; n < kLines; ++n) {
      const std::string line = VariedLine(n, seed, 60);
      Lines.emplace_back(line.begin(), line.end());
    }
    Editor = OpenPageEditor(Sheet);
    for (const auto& l : Lines) Editor->GetEditRVData()->AddNL(l, 0, 0);
    FormatToPageWidth(*Editor);
    AddPeerLines(Peer, Lines, *f);
    Peer.Layout(Editor->GetClientWidth() - 2 * kMargin);
    Peer.SetUndoRedoEnabled(/*enabled=*/true);
    Replace = new TrvActionReplace(&Form);
    Undo = new TrvActionUndo(&Form);
    Replace->ShowReplaceAllSummary = false;
    RVAMessageBoxProc = [](const UnicodeString&, const UnicodeString&, int) { return IDNO; };
    Replace->ExecuteTarget(Editor.get());
  }
  void CaretAtStart() { Editor->SetSelectionBounds(0, 1, 0, 1); }
  int ReplaceAll() {
    TrvaReplaceDialog* D = Replace->GetReplaceDialog();
    D->FindText = u"the";
    D->ReplaceText = u"that";
    D->Options = TFindOptions{frDown, frMatchCase, frWholeWord, frReplaceAll};
    return Replace->Replace(D);
  }
};

TReplaceDoc& Doc() {
  static TReplaceDoc* doc = new TReplaceDoc;
  return *doc;
}

void BM_ReplaceAllCommonWord(benchmark::State& state) {
  TReplaceDoc& d = Doc();
  int Count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    d.CaretAtStart();
    state.ResumeTiming();
    Count = d.ReplaceAll();
    state.PauseTiming();
    d.Editor->Undo();
    d.Editor->GetEditRVData()->RedoList->Clear();
    state.ResumeTiming();
  }
  state.counters["replaced"] = Count;
}

void BM_ReplaceAllCommonWord_QTextDocument(benchmark::State& state) {
  TReplaceDoc& d = Doc();
  int Count = 0;
  for (auto _ : state) {
    Count = d.Peer.ReplaceAll(u"the", u"that", true);
    d.Peer.UpdateLayout();
    state.PauseTiming();
    d.Peer.Undo();
    d.Peer.UpdateLayout();
    d.Peer.ClearUndoRedo();
    state.ResumeTiming();
  }
  state.counters["replaced"] = Count;
}

void BM_UndoReplaceAll(benchmark::State& state) {
  TReplaceDoc& d = Doc();
  for (auto _ : state) {
    state.PauseTiming();
    d.CaretAtStart();
    d.ReplaceAll();
    state.ResumeTiming();
    d.Undo->ExecuteTarget(d.Editor.get());
    state.PauseTiming();
    d.Editor->GetEditRVData()->RedoList->Clear();
    state.ResumeTiming();
  }
}

void BM_UndoReplaceAll_QTextDocument(benchmark::State& state) {
  TReplaceDoc& d = Doc();
  for (auto _ : state) {
    state.PauseTiming();
    d.Peer.ReplaceAll(u"the", u"that", true);
    d.Peer.UpdateLayout();
    state.ResumeTiming();
    d.Peer.Undo();
    d.Peer.UpdateLayout();
    state.PauseTiming();
    d.Peer.ClearUndoRedo();
    state.ResumeTiming();
  }
}

// Five suggestions from a spelling interface that answers at once.
struct TFiveSuggestions : TRVACustomSpellInterface {
  using TRVACustomSpellInterface::TRVACustomSpellInterface;
  bool AddToDictionary(const UnicodeString&, TCustomViroZereEdit*, int) override { return true; }
  void IgnoreAll(const UnicodeString&, TCustomViroZereEdit*, int) override {}
  std::unique_ptr<TStringList> GetSuggestions(const UnicodeString&, TCustomViroZereEdit*, TRVAControlPanel*,
                                              int) override {
    auto L = std::make_unique<TStringList>();
    for (const char16_t* s : {u"waffle", u"baffle", u"raffle", u"wafer", u"whiffle"}) L->Add(s);
    return L;
  }
  void SpellCheck(TCustomViroZereEdit*, TRVAControlPanel*) override {}
};

void BM_ContextMenuOnMisspelledWord(benchmark::State& state) {
  TReplaceDoc& d = Doc();
  static TFiveSuggestions Spell{nullptr};
  MainRVAControlPanel()->SetSpellInterface(&Spell);
  TComponent Owner{nullptr};
  TActionList List{&Owner};
  for (TContainedAction* a : {static_cast<TContainedAction*>(new TrvActionCut(&Owner)),
                              static_cast<TContainedAction*>(new TrvActionCopy(&Owner)),
                              static_cast<TContainedAction*>(new TrvActionPaste(&Owner))})
    a->SetActionList(&List);
  TRVAPopupMenu Menu{nullptr};
  Menu.SetActionList(&List);
  Menu.SetPopupComponent(d.Editor.get());
  const int Item = kLines / 2;
  d.Editor->GetEditRVData()->GetItem(Item)->AddMisspelling(10, 5);
  d.Editor->SetSelectionBounds(Item, 12, Item, 12);
  for (auto _ : state) {
    Menu.PreparePopup();
    benchmark::DoNotOptimize(Menu.Count());
  }
  state.counters["items"] = Menu.Count();
  MainRVAControlPanel()->SetSpellInterface(nullptr);
}

}  // namespace

BENCHMARK(BM_ReplaceAllCommonWord)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllCommonWord_QTextDocument)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoReplaceAll)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoReplaceAll_QTextDocument)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContextMenuOnMisspelledWord)->Unit(benchmark::kMicrosecond);
