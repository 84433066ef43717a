// A check shared by the tests of notes and list markers inside tables: the numbering lists of a
// document (its sequences and notes, its list markers) hold only items the document still holds,
// so that no list keeps an item that was freed with its cell, row or table.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVSeqItem.h"

// Every item of Data and of the documents its items hold (a cell being edited through its editor).
inline void CollectDocumentItems(TCustomRVData* Data, std::set<const void*>& Out, int Depth = 0) {
  if (!Data || Depth > 50) return;
  for (int i = 0; i < Data->ItemCount(); ++i) {
    TCustomRVItemInfo* Item = Data->GetItem(i);
    Out.insert(Item);
    std::unique_ptr<TRVStoreSubRVData> State;
    for (TCustomRVData* Sub = Item->GetSubRVData(State, rvdFirst); Sub; Sub = Item->GetSubRVData(State, rvdNext, Sub))
      CollectDocumentItems(Sub->GetRVData(), Out, Depth + 1);
  }
}

// The sequence and marker lists of Root hold only items Root holds, once each.
inline ::testing::AssertionResult ListsHoldOnlyLiveItems(TCustomRVData* Root) {
  std::set<const void*> Live;
  CollectDocumentItems(Root, Live);
  std::set<const void*> Seen;
  if (TRVSeqList* Seq = Root->GetSeqList(false))
    for (int i = 0; i < Seq->Count(); ++i) {
      const void* Item = Seq->Get(i);
      if (!Live.count(Item))
        return ::testing::AssertionFailure() << "sequence list entry " << i << " is not in the document";
      if (!Seen.insert(Item).second)
        return ::testing::AssertionFailure() << "sequence list entry " << i << " is there twice";
    }
  if (TRVMarkerList* Markers = Root->GetMarkers(false))
    for (int i = 0; i < Markers->Count(); ++i) {
      const void* Item = Markers->Get(i);
      if (!Live.count(Item))
        return ::testing::AssertionFailure() << "marker list entry " << i << " is not in the document";
      if (!Seen.insert(Item).second)
        return ::testing::AssertionFailure() << "marker list entry " << i << " is there twice";
    }
  return ::testing::AssertionSuccess();
}

// The items of Data and of the documents its items hold that number themselves (notes and other
// sequences, list markers), in the order of the document.
inline void CollectNumberedItems(TCustomRVData* Data, std::vector<const void*>& Seqs, std::vector<const void*>& Markers,
                                 int Depth = 0) {
  if (!Data || Depth > 50) return;
  for (int i = 0; i < Data->ItemCount(); ++i) {
    TCustomRVItemInfo* Item = Data->GetItem(i);
    if (dynamic_cast<TRVSeqItemInfo*>(Item)) Seqs.push_back(Item);
    if (dynamic_cast<TRVMarkerItemInfo*>(Item)) Markers.push_back(Item);
    std::unique_ptr<TRVStoreSubRVData> State;
    for (TCustomRVData* Sub = Item->GetSubRVData(State, rvdFirst); Sub; Sub = Item->GetSubRVData(State, rvdNext, Sub))
      CollectNumberedItems(Sub->GetRVData(), Seqs, Markers, Depth + 1);
  }
}

// The sequence and marker lists of Root hold its numbered items in the order of the document.
inline ::testing::AssertionResult ListedInTheDocumentsOrder(TCustomRVData* Root) {
  std::vector<const void*> Seqs, Markers;
  CollectNumberedItems(Root, Seqs, Markers);
  const auto Compare = [](const char* Name, TList* List, const std::vector<const void*>& Items) {
    const int Listed = List ? List->Count() : 0;
    if (Listed != static_cast<int>(Items.size()))
      return ::testing::AssertionFailure() << Items.size() << " " << Name << " items, " << Listed << " listed";
    for (int i = 0; i < Listed; ++i)
      if (List->Get(i) != Items[static_cast<std::size_t>(i)])
        return ::testing::AssertionFailure() << Name << " item " << i << " of the document is not listed in its place";
    return ::testing::AssertionSuccess();
  };
  if (auto r = Compare("sequence", Root->GetSeqList(false), Seqs); !r) return r;
  return Compare("marker", Root->GetMarkers(false), Markers);
}

// The sequence list's entries as "name:text" joined by spaces (footnotes and endnotes numbered by
// their own sequences).
inline std::string SequenceTexts(TCustomRVData* Root) {
  std::string s;
  TRVSeqList* Seq = Root->GetSeqList(false);
  for (int i = 0; Seq && i < Seq->Count(); ++i) {
    if (!s.empty()) s += ' ';
    for (char16_t c : Seq->Items(i)->GetText()) s += static_cast<char>(c);
  }
  return s;
}
