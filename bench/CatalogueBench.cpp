// Fetching interface texts by identifier beside reading the same texts from a plain array of
// pointers, in the same run: every identifier in a scrambled order (as the actions of a window
// localize), once for the address (`GetRVAMessagePtr` beside `table[id]`) and once for a copy
// (`GetRVAMessage` beside a string made from `table[id]`), with no panel and with a panel whose
// language is not the default one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "ui/texts/RVALocalize.h"

namespace {

// A control panel as far as the catalogue sees one.
class TBenchHolder : public TRVALanguageHolder {
 public:
  explicit TBenchHolder(int index) : FIndex(index) {}
  int GetRVALanguageIndexOfHolder() const override { return FIndex; }
  void SetRVALanguageIndexOfHolder(int index) override { FIndex = index; }

 private:
  int FIndex;
};

const std::vector<TRVAMessageID>& ScrambledIds() {
  static const std::vector<TRVAMessageID> ids = [] {
    std::vector<TRVAMessageID> v;
    for (int i = 0; i < RVAMessageCount; ++i) v.push_back(static_cast<TRVAMessageID>(i));
    std::shuffle(v.begin(), v.end(), std::mt19937(54));
    return v;
  }();
  return ids;
}

// The peer: the language's table read directly, as an array.
PRVAMessages PeerTable(int language) {
  RegisterRVALanguages();
  return GetRVALanguageInfo(language).Messages;
}

// state.range(0): 0 without a panel (the default language), 1 with a panel in Russian.
const TRVALanguageHolder* HolderOf(benchmark::State& state) {
  static const TBenchHolder russian(1);
  return state.range(0) ? &russian : nullptr;
}

void BM_ArrayReadPtr(benchmark::State& state) {
  PRVAMessages table = PeerTable(static_cast<int>(state.range(0)));
  const auto& ids = ScrambledIds();
  for (auto _ : state) {
    for (TRVAMessageID id : ids) benchmark::DoNotOptimize(table[id]);
  }
  state.SetItemsProcessed(state.iterations() * ids.size());
}
BENCHMARK(BM_ArrayReadPtr)->Arg(0)->Arg(1);

void BM_GetRVAMessagePtr(benchmark::State& state) {
  RegisterRVALanguages();
  const TRVALanguageHolder* holder = HolderOf(state);
  const auto& ids = ScrambledIds();
  for (auto _ : state) {
    for (TRVAMessageID id : ids) benchmark::DoNotOptimize(GetRVAMessagePtr(id, holder));
  }
  state.SetItemsProcessed(state.iterations() * ids.size());
}
BENCHMARK(BM_GetRVAMessagePtr)->Arg(0)->Arg(1);

void BM_ArrayReadCopy(benchmark::State& state) {
  PRVAMessages table = PeerTable(static_cast<int>(state.range(0)));
  const auto& ids = ScrambledIds();
  for (auto _ : state) {
    for (TRVAMessageID id : ids) {
      UnicodeString text(table[id]);
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * ids.size());
}
BENCHMARK(BM_ArrayReadCopy)->Arg(0)->Arg(1);

void BM_GetRVAMessage(benchmark::State& state) {
  RegisterRVALanguages();
  const TRVALanguageHolder* holder = HolderOf(state);
  const auto& ids = ScrambledIds();
  for (auto _ : state) {
    for (TRVAMessageID id : ids) {
      UnicodeString text = GetRVAMessage(id, holder);
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * ids.size());
}
BENCHMARK(BM_GetRVAMessage)->Arg(0)->Arg(1);

}  // namespace
