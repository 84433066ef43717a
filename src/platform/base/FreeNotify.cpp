/*
 * Maps each watched component to its keyed callbacks in one process-wide table. Adding creates the
 * entry on first use, removing the last key drops it, and running takes it out before calling
 * anything. Subjects must change with every entry inserted or erased, or the early exits would
 * miss live handlers.
 */
#include "platform/base/FreeNotify.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using THandlers = std::vector<std::pair<const void*, std::function<void(TComponent*)>>>;

std::unordered_map<TComponent*, THandlers>& Table() {
  static auto* table = new std::unordered_map<TComponent*, THandlers>();  // outlives every component
  return *table;
}
// The number of subjects with handlers: a destructor looks at nothing more while it is 0.
std::atomic<int> Subjects{0};

}  // namespace

void AddFreeNotifyHandler(TComponent* Subject, const void* Key, std::function<void(TComponent*)> Handler) {
  if (!Subject) return;
  auto [it, added] = Table().try_emplace(Subject);
  // Counts components, not handlers: two keys on one component add 1 in total.
  if (added) ++Subjects;
  for (auto& h : it->second)
    if (h.first == Key) {
      h.second = std::move(Handler);
      return;
    }
  it->second.emplace_back(Key, std::move(Handler));
}

void RemoveFreeNotifyHandler(TComponent* Subject, const void* Key) {
  if (Subjects.load(std::memory_order_relaxed) == 0) return;
  auto it = Table().find(Subject);
  if (it == Table().end()) return;
  auto& v = it->second;
  v.erase(std::remove_if(v.begin(), v.end(), [Key](const auto& h) { return h.first == Key; }), v.end());
  if (v.empty()) {
    Table().erase(it);
    --Subjects;
  }
}

void RemoveFreeNotifyHandlers(const void* Key) {
  if (Subjects.load(std::memory_order_relaxed) == 0) return;
  for (auto it = Table().begin(); it != Table().end();) {
    auto& v = it->second;
    v.erase(std::remove_if(v.begin(), v.end(), [Key](const auto& h) { return h.first == Key; }), v.end());
    if (v.empty()) {
      // erase returns the next entry, so the iterator moves on only in the other branch.
      it = Table().erase(it);
      --Subjects;
    } else {
      ++it;
    }
  }
}

void RunFreeNotifyHandlers(TComponent* Subject) {
  if (Subjects.load(std::memory_order_relaxed) == 0) return;
  auto it = Table().find(Subject);
  if (it == Table().end()) return;
  // With the list moved out and its entry erased first, a callback can add or remove handlers
  // without invalidating this loop.
  THandlers handlers = std::move(it->second);
  Table().erase(it);
  --Subjects;
  for (auto& h : handlers) h.second(Subject);
}
