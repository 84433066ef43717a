// The actions' two costs a person could feel: localizing the main window's 300 actions (after a
// language switch) beside writing the same texts into the toolkit's actions directly, and one
// idle update of N actions after the caret moved, for 100, 300 and 1000 actions.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/RVStyle.h"
#include "support/ActionsTestUtil.h"
#include "ui/actions/RVAChoosers.h"
#include "ui/actions/RVActions.h"

namespace {

// A command with a caption row: like every action of the library, one whose caption and hint
// come from the catalogue, and whose update is the base rule.
class TBenchAction : public TrvAction {
 public:
  TBenchAction(TComponent* AOwner, TRVAMessageID Id) : TrvAction(AOwner) { FMessageID = Id; }
};

// N actions on the caption rows from rvam_act_New on (each caption followed by its hint).
struct TActions {
  explicit TActions(int N, TRVAControlPanel* Panel) : List(&Form) {
    for (int i = 0; i < N; ++i) {
      auto* a = new TBenchAction(&Form, static_cast<TRVAMessageID>(rvam_act_New + 2 * (i % 150)));
      a->SetControlPanel(Panel);
      a->SetActionList(&List);
      Actions.push_back(a);
    }
  }
  TComponent Form{nullptr};
  TActionList List;
  std::vector<TBenchAction*> Actions;
};

// Localizing alternates between English and a language whose every text differs from it (the
// tests' marked language: the other languages are English until they are translated), so that
// every caption and hint really changes.
void BM_LocalizeActions(benchmark::State& state) {
  const int marked = RegisterMarkedLanguage();
  TRVAControlPanel Panel{nullptr};
  TActions a(300, &Panel);
  bool other = false;
  for (auto _ : state) {
    other = !other;
    Panel.SetLanguageIndex(other ? marked : 0);
    LocalizeFormActions(&a.Form);
  }
  state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_LocalizeActions)->Unit(benchmark::kMicrosecond);

// The peer: the same texts, fetched beforehand, written into the 300 toolkit actions directly.
void BM_SetToolkitActionTexts(benchmark::State& state) {
  TRVAControlPanel Panel{nullptr};
  TActions a(300, &Panel);
  struct TTexts {
    UnicodeString Text, ToolTip, StatusTip;
  };
  std::vector<TTexts> texts[2];
  const int marked = RegisterMarkedLanguage();
  for (int lang = 0; lang < 2; ++lang) {
    Panel.SetLanguageIndex(lang == 0 ? 0 : marked);
    for (TBenchAction* x : a.Actions) {
      const UnicodeString hint = GetRVAMessage(static_cast<TRVAMessageID>(x->GetMessageID() + 1), &Panel);
      texts[lang].push_back({GetRVAMessage(x->GetMessageID(), &Panel), GetShortHint(hint), GetLongHint(hint)});
    }
  }
  int lang = 0;
  for (auto _ : state) {
    lang = 1 - lang;
    for (std::size_t i = 0; i < a.Actions.size(); ++i)
      a.Actions[i]->SetNativeTexts(texts[lang][i].Text, texts[lang][i].ToolTip, texts[lang][i].StatusTip);
  }
  state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_SetToolkitActionTexts)->Unit(benchmark::kMicrosecond);

// One idle pass over N actions with the editor focused, after the caret moved.
void BM_IdleUpdateAfterCaretMove(benchmark::State& state) {
  TRVStyle Sheet{nullptr};
  Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
  TViroZereEdit Editor{nullptr};
  Editor.SetBounds(0, 0, 600, 400);
  Editor.SetStyle(&Sheet);
  for (int i = 0; i < 20; ++i) Editor.AddNL(u"a paragraph of the document to move the caret in", 0, 0);
  Editor.Format();
  TRVAControlPanel Panel{nullptr};
  TActions a(static_cast<int>(state.range(0)), &Panel);
  ActionTargetHook = [&Editor] { return static_cast<TObject*>(&Editor); };
  int item = 0;
  for (auto _ : state) {
    item = (item + 7) % 20;
    Editor.SetSelectionBounds(item, 3, item, 3);
    a.List.UpdateActions();
  }
  ActionTargetHook = nullptr;
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IdleUpdateAfterCaretMove)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
