// A walk over a document's items that reads ahead: the items lie scattered on the heap, and a
// walk that reads most of them only for their kind would otherwise wait on each in turn.
#pragma once

#include <algorithm>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVTextItems.h"

// Calls Visit(item) for every item of Data in order, asking for the item 16 places ahead while it
// visits one.
template <typename F>
void ForEachItemReadingAhead(const TCustomRVData& Data, F&& Visit) {
  constexpr int ahead = 16;
  const int count = Data.ItemCount();
  void* const* items = Data.GetItems()->Data();
  for (int i = 0; i < std::min(ahead, count); ++i) __builtin_prefetch(items[i]);
  for (int i = 0; i < count; ++i) {
    if (i + ahead < count) __builtin_prefetch(items[i + ahead]);
    Visit(static_cast<TCustomRVItemInfo*>(items[i]));
  }
}
