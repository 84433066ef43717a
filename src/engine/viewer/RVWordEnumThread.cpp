#include "engine/viewer/RVWordEnumThread.h"

#include <algorithm>
#include <limits>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVItem.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVStrFuncs.h"
#include "engine/foundation/RVUni.h"
#include "engine/foundation/RVWordPainter.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/base/ScopeFlag.h"
#include "platform/ui/Input.h"

namespace rvwordenum_detail {

constexpr TRVThreadWorkingStatus stWorking = 0, stStopAsked = 1, stIdle = 2, stEnded = 3;

// The document that holds D's items now. The worker keeps its place in the documents themselves
// (a table cell, never its editor), but a cell being edited has lent its items to its editor
// until the editor closes; the GUI thread opens and closes cell editors only while the worker
// is paused, so the answer holds for a whole step.
TCustomRVData* Items(TCustomRVData* D) { return D->GetRVData(); }

// Whether D is Outer or lies inside it (in a cell of a table of Outer's, at any depth).
bool Within(TCustomRVData* D, TCustomRVData* Outer) {
  for (int guard = 0; D && guard < 1000; ++guard) {
    if (D == Outer) return true;
    TCustomRVData* parent = D->GetAbsoluteParentData();
    D = parent ? parent->GetSourceRVData() : nullptr;
  }
  return false;
}

}  // namespace rvwordenum_detail

using namespace rvwordenum_detail;

TRVWordEnumThread::TRVWordEnumThread() : TThread(true) { SetPriority(tpLowest); }

// The body uses this object's members: it ends before they go.
TRVWordEnumThread::~TRVWordEnumThread() {
  Finish();
  Terminate();
  Resume();
  try {
    WaitFor();
  } catch (const std::exception&) {
    // The handler's error that ended the pass has no one left to reach.
  }
}

// ---- the GUI thread's side ----

void TRVWordEnumThread::Reset(TCustomViroZere* AViroZere) {
  std::unique_lock<std::mutex> l(StateLock());
  WaitForIdle(l);
  FViroZere = AViroZere;
  if (!AViroZere) return;
  RestartFromRoot();
  NextRVData = nullptr;
  NextItemNo = -1;
  NextOffs = -1;
  FPassDone = false;
  FPending.clear();
  FSpots.clear();
  FSpotsLost = false;
  FInSpot = false;
  FShownNew = FShownFirst >= 0;
  FShownAt = 0;
  FShownUntil = -1;
}

void TRVWordEnumThread::WaitForIdle(std::unique_lock<std::mutex>& l, bool ApplyMarks) {
  // Inside one of the worker's own synchronised calls the worker waits for this thread: its step
  // cannot end, nor does it read anything, until the call returns.
  if (FServingCall) return;
  if (FInStep) {
    SetPriority(tpHigher);
    // The worker ends its step after the word it checks now.
    FStepWanted.fetch_add(1);
    const TFinally unwanted([this] {
      FStepWanted.fetch_sub(1);
      StateChanged().notify_all();
    });
    // Serving the worker's synchronised calls lets a worker that waits inside one end its step.
    while (FInStep) {
      l.unlock();
      CheckSynchronize(10);
      l.lock();
    }
    SetPriority(tpLowest);
  }
  // What the caller does next may change the document: the misspellings found so far are marked
  // while their places still hold.
  if (ApplyMarks) ApplyFound();
}

void TRVWordEnumThread::Stop(bool ResetNexts, bool IgnoreDelayed) {
  std::unique_lock<std::mutex> l(StateLock());
  if (FThreadWorkingStatus.load() == stEnded) return;
  if (ResetNexts) {
    NextRVData = nullptr;
    NextItemNo = -1;
    NextOffs = -1;
    FPending.clear();
  }
  if (GetSuspended()) return;
  FThreadWorkingStatus.store(stStopAsked);
  StateChanged().notify_all();
  // A step under way always ends first. A worker waiting for a pause in editing is outside a
  // step and takes the lock before the next one, where it sees the request: it is left to park
  // itself then.
  WaitForIdle(l);
  if (!Delaying || IgnoreDelayed) SetSuspendedLocked(true);
  if (ResetNexts && CurRVData && !FForceSetBack && CurItemNo >= 0 && CurItemNo < Items(CurRVData)->ItemCount())
    Items(CurRVData)->GetItem(CurItemNo)->ClearLiveSpellingResult();
  CurItemCheckStarted = false;
  ForgetCurFound();
}

void TRVWordEnumThread::DoContinueCheck() {
  {
    std::lock_guard<std::mutex> l(StateLock());
    if (FThreadWorkingStatus.load() == stEnded) return;
    FThreadWorkingStatus.store(stWorking);
    StateChanged().notify_all();
  }
  if (GetSuspended()) Resume();
}

void TRVWordEnumThread::ContinueCheck() {
  {
    std::unique_lock<std::mutex> l(StateLock());
    WaitForIdle(l);
    ApplySetBack();
    Delaying = true;
    FDelayUntil = TClock::now() + EditPause;
  }
  DoContinueCheck();
}

void TRVWordEnumThread::ContinueCheckWithoutResuming() {
  std::unique_lock<std::mutex> l(StateLock());
  WaitForIdle(l);
  ApplySetBack();
}

void TRVWordEnumThread::Finish() {
  {
    std::unique_lock<std::mutex> l(StateLock());
    // The worker ends (its viewer may be going away): what it found and did not hand over is not
    // marked; its items are checked again by the next pass.
    if (FThreadWorkingStatus.load() == stEnded) {
      if (!FServingCall) DropFound();
      return;
    }
    FThreadWorkingStatus.store(stStopAsked);
    StateChanged().notify_all();
    WaitForIdle(l, /*ApplyMarks=*/false);
    if (!FServingCall) DropFound();
  }
  Terminate();
  if (GetSuspended()) Resume();
}

void TRVWordEnumThread::LaterSetBackTo(TCustomRVData* RVData, int ItemNo, int Offs) {
  std::lock_guard<std::mutex> l(StateLock());
  // "The item before the first one" of an edit at the document's start is its first item (-1
  // would read as no position at all).
  if (ItemNo < 0) {
    ItemNo = 0;
    Offs = 0;
  }
  if (NextItemNo < 0 || NextRVData != RVData || ItemNo < NextItemNo || (ItemNo == NextItemNo && Offs < NextOffs)) {
    NextRVData = RVData;
    NextItemNo = ItemNo;
    NextOffs = Offs;
  }
  // After the whole pass every place counts, not only the earliest: the worker checks each.
  // A place inside a word of a checked item has the item's unmarked words checked again.
  if (FPassDone) AddSpot(RVData, ItemNo, CheckUnchecked.load() || Offs > 1);
}

void TRVWordEnumThread::AddSpot(TCustomRVData* RVData, int ItemNo, bool Keep) {
  TCustomRVData* root = FViroZere ? FViroZere->GetRVData() : nullptr;
  if (!root || !RVData) return;
  // The root document's item that holds the place.
  TCustomRVData* d = RVData->GetSourceRVData();
  int itemNo = ItemNo;
  for (int guard = 0; d != root && d != root->GetSourceRVData(); ++guard) {
    int parentItemNo = -1;
    TRVStoreSubRVData* location = nullptr;
    d->GetParentInfo(parentItemNo, location);
    TCustomRVData* parent = d->GetAbsoluteParentData();
    if (parentItemNo < 0 || !parent || guard > 1000) {
      // A document that does not know its place in the root one.
      FSpotsLost = true;
      return;
    }
    itemNo = parentItemNo;
    d = parent->GetSourceRVData();
  }
  TCustomRVData* items = Items(root);
  if (d != RVData->GetSourceRVData() && Keep) {
    // The holder is walked whole, where the item's marks cannot tell the worker which item is
    // meant: the item is checked again whole.
    if (ItemNo >= 0 && ItemNo < Items(RVData)->ItemCount()) Items(RVData)->GetItem(ItemNo)->ClearLiveSpellingResult();
    Keep = false;
  }
  itemNo = std::max(itemNo, 0);
  const TCustomRVItemInfo* item = itemNo < items->ItemCount() ? items->GetItem(itemNo) : nullptr;
  if (!FPending.empty() && FPending.back().Item == item && FPending.back().ItemNo == itemNo) {
    FPending.back().Keep = FPending.back().Keep || Keep;
    return;
  }
  FPending.push_back({item, itemNo, Keep});
}

void TRVWordEnumThread::SetBackToCurItem(TCustomRVData* RVData, int ItemNo) {
  if (!HasModifiedWord.exchange(false)) return;
  std::unique_lock<std::mutex> l(StateLock());
  WaitForIdle(l);
  if (!CurRVData || !RVData) return;
  if (FPassDone) {
    // The item's unmarked words are checked at its spot.
    AddSpot(RVData, ItemNo, /*Keep=*/true);
    ApplySetBack();
    return;
  }
  // The document the pass stood in has left: the pass goes back to the item.
  const int cmp = FForceSetBack ? 1 : CurRVData->CompareItemPositions(CurItemNo, RVData, ItemNo);
  if (cmp < 0) {
    // The pass has not come to the item: checked ahead of it as shown, it is checked again.
    if (ItemNo >= 0 && ItemNo < Items(RVData)->ItemCount())
      Items(RVData)->GetItem(ItemNo)->ItemState.Exclude(rvisSpellChecked);
    return;
  }
  if (cmp == 0)
    CheckUnchecked = true;
  else if (ItemNo >= 0 && ItemNo < Items(RVData)->ItemCount())
    Items(RVData)->GetItem(ItemNo)->ClearLiveSpellingResult();
  NextRVData = RVData;
  NextItemNo = ItemNo;
  NextOffs = 0;
  CheckUnchecked = false;
  ApplySetBack();
}

void TRVWordEnumThread::RemoveRVData(TCustomRVData* RVData, bool Freed) {
  if (!RVData) return;
  std::unique_lock<std::mutex> l(StateLock());
  // A document being freed may be part of one being cleared, whose items are not all there: the
  // marks found are made later, and those of the freed document's items are not.
  WaitForIdle(l, /*ApplyMarks=*/!Freed);
  if (Freed) ForgetFoundIn(RVData);
  TCustomRVData* root = FViroZere ? FViroZere->GetRVData() : nullptr;
  if (CurRVData && Within(CurRVData, RVData)) {
    ForgetCurFound();
    CurItemCheckStarted = false;
    CurRVData = root;
    if (FPassDone) {
      // The worker checks from a spot inside the document that goes away: its holder is checked
      // again from its spot.
      if (FInSpot) {
        TSpot again = FCurSpot;
        again.Keep = false;
        FSpots.push_front(again);
      }
      FInSpot = false;
      CurItemNo = root ? Items(root)->ItemCount() : 0;
    } else {
      // The pass keeps no place in the document that goes away (it may be freed): it stands at
      // the root's start, as gone back, until the next set-back takes it to the edit's place.
      CurItemNo = 0;
      FForceSetBack = true;
    }
  }
  // A pending position in the document that goes away would point into freed memory.
  if (NextRVData && Within(NextRVData, RVData)) {
    NextRVData = nullptr;
    NextItemNo = -1;
    NextOffs = -1;
    if (!FPassDone) FForceSetBack = true;
  }
}

bool TRVWordEnumThread::IsChecked(TCustomRVData* RVData, int ItemNo) {
  std::unique_lock<std::mutex> l(StateLock());
  WaitForIdle(l);
  if (!CurRVData || !RVData || FForceSetBack) return false;
  // After the whole pass every item was checked, and the edited ones wait at their spots.
  if (FPassDone) return true;
  if (CurRVData->CompareItemPositions(CurItemNo, RVData, ItemNo) >= 0) return true;
  // A shown item checked ahead of the pass.
  TCustomRVData* items = Items(RVData);
  return ItemNo >= 0 && ItemNo < items->ItemCount() && items->GetItem(ItemNo)->ItemState.Contains(rvisSpellChecked);
}

bool TRVWordEnumThread::CheckWordAt(TCustomRVData* RVData, int ItemNo, int Offs) {
  std::unique_lock<std::mutex> l(StateLock());
  if (!RVData || !FViroZere || !FViroZere->OnSpellingCheck || FThreadWorkingStatus.load() == stEnded) return false;
  // The marks found so far are made first; the worker reads nothing until this returns.
  WaitForIdle(l);
  TCustomRVData* items = Items(RVData);
  if (ItemNo < 0 || ItemNo >= items->ItemCount()) return false;
  TCustomRVItemInfo* item = items->GetItem(ItemNo);
  if (item->StyleNo < 0) return false;
  int markOffs = 0, markLen = 0;
  if (item->GetMisspelling(Offs, markOffs, markLen)) return true;
  if (Settled(RVData, ItemNo, item)) return false;
  const TRVUnicodeString text = items->GetItemTextW(ItemNo);
  if (HoldsNoWords(RVData, item, text)) return false;
  UpdateDelimiters(RVData);
  // The word that holds Offs, or ends right before it.
  bool marked = false;
  std::size_t pos = ScanStart(text, Offs), start = 0;
  while (CutWord(text, pos, start) && static_cast<int>(start) < Offs) {
    if (Offs > static_cast<int>(pos) + 1) continue;
    if (Misspelled(text.substr(start, pos - start), item->StyleNo, text, pos)) {
      const std::pair<int, int> mark(static_cast<int>(start) + 1, static_cast<int>(pos - start));
      item->AddMisspelling(mark.first, mark.second);
      // The worker checking this item now finds the word again.
      if (CurItemCheckStarted && CurRVData == RVData && CurItemNo == ItemNo) {
        TFoundMarks& found = CurFound();
        found.Applied = true;
        found.Judged.push_back(mark);
      }
      InvalidateMark(RVData, ItemNo, mark.first, mark.second);
      marked = true;
    }
    break;
  }
  if (CurRVData) UpdateDelimiters(CurRVData);
  return marked;
}

bool TRVWordEnumThread::Settled(TCustomRVData* RVData, int ItemNo, const TCustomRVItemInfo* Item) const {
  if (HasModifiedWord || FForceSetBack || Delaying || NextItemNo >= 0 || !FPending.empty() ||
      !Item->ItemState.Contains(rvisSpellChecked))
    return false;
  // The worker stands at the item: it checks it next, or is checking it.
  if (CurRVData == RVData && CurItemNo == ItemNo) return false;
  // Once the whole document has been checked, the edits' items wait at their spots.
  return !FPassDone || (!FInSpot && FSpots.empty());
}

void TRVWordEnumThread::SetShown(int FirstItemNo, int LastItemNo) {
  std::lock_guard<std::mutex> l(StateLock());
  if (FirstItemNo == FShownFirst && LastItemNo == FShownLast) return;
  // The view moved to other items (its first paint is no move): the person goes through the
  // document.
  if (FShownFirst >= 0) FShownMoved = TClock::now();
  FShownFirst = FirstItemNo;
  FShownLast = LastItemNo;
  FShownNew = true;
  StateChanged().notify_all();
}

bool TRVWordEnumThread::IsAt(TCustomRVData* RVData, int ItemNo) {
  std::unique_lock<std::mutex> l(StateLock());
  WaitForIdle(l);
  return CurRVData == RVData && CurItemNo == ItemNo;
}

bool TRVWordEnumThread::IsDelaying() {
  std::lock_guard<std::mutex> l(StateLock());
  return Delaying;
}

// StateLock() is held.
void TRVWordEnumThread::ApplySetBack() {
  if (FPassDone) {
    // The spots of the edits join those the worker has still to check; the pending position
    // (the earliest of them) is not needed.
    NextRVData = nullptr;
    NextItemNo = -1;
    NextOffs = -1;
    FForceSetBack = false;
    TCustomRVData* root = FViroZere ? FViroZere->GetRVData() : nullptr;
    if (!FPending.empty() && root) JoinPendingToSpots(root);
    if (FSpotsLost || FSpots.size() > MaxSpots) WalkOnFromFirstSpot(root);
    return;
  }
  FPending.clear();
  // An edit may have changed or moved the shown items: they are looked at again.
  FShownNew = FShownFirst >= 0;
  if (NextItemNo < 0) {
    if (FForceSetBack) RestartFromRoot();
    return;
  }
  TCustomRVData* data = NextRVData;
  const int itemNo = NextItemNo, offs = NextOffs;
  NextRVData = nullptr;
  NextItemNo = -1;
  NextOffs = -1;
  if (data) SetBackTo(data, itemNo, offs);
}

void TRVWordEnumThread::JoinPendingToSpots(TCustomRVData* Root) {
  // One edit's places: one spot from the first of them, walked on through the last.
  const auto [lo, hi] = std::minmax_element(FPending.begin(), FPending.end(),
                                            [](const TSpot& a, const TSpot& b) { return a.ItemNo < b.ItemNo; });
  TSpot spot = *lo;
  spot.Span = hi->ItemNo - lo->ItemNo;
  if (spot.Span > MaxSpan) FSpotsLost = true;
  TCustomRVData* items = Items(Root);
  for (const TSpot& p : FPending) {
    // A checked item whose unmarked words were to be checked, other than the spot's own: it
    // is checked whole (the worker passes over checked items).
    if (!p.Keep || p.ItemNo == spot.ItemNo) continue;
    if (p.ItemNo < items->ItemCount() && items->GetItem(p.ItemNo) == p.Item)
      items->GetItem(p.ItemNo)->ClearLiveSpellingResult();
  }
  spot.Keep = lo->Keep;
  FPending.clear();
  if (FSpotsLost) {
    FSpots.push_back(spot);
    return;
  }
  // The same item again among the latest spots (keys typed into one paragraph) is checked once.
  const auto latest = FSpots.end() - static_cast<std::ptrdiff_t>(std::min<std::size_t>(FSpots.size(), 8));
  const auto same = std::find_if(latest, FSpots.end(),
                                 [&spot](const TSpot& s) { return s.Item == spot.Item && s.ItemNo == spot.ItemNo; });
  if (same != FSpots.end()) {
    same->Keep = same->Keep || spot.Keep;
    same->Span = std::max(same->Span, spot.Span);
  } else {
    FSpots.push_back(spot);
  }
}

void TRVWordEnumThread::WalkOnFromFirstSpot(TCustomRVData* Root) {
  // Too many places, places far apart, or one not found in the document: the document is
  // walked on from the first of them to its end (the items the edits touched are the unchecked
  // ones).
  int from = FSpotsLost && FSpots.empty() ? 0 : std::numeric_limits<int>::max();
  for (const TSpot& spot : FSpots) from = std::min(from, spot.ItemNo);
  if (FInSpot) from = std::min(from, FCurSpot.ItemNo);
  FPending.clear();
  FSpots.clear();
  FSpotsLost = false;
  FPassDone = false;
  FInSpot = false;
  ForgetCurFound();
  CurRVData = Root;
  CurItemNo = Root ? std::clamp(from, 0, Items(Root)->ItemCount()) : 0;
  CurItemCheckStarted = false;
  CheckUnchecked = false;
}

void TRVWordEnumThread::RestartFromRoot() {
  // The walked document is gone: the pass starts again from the root document.
  CurRVData = FViroZere ? FViroZere->GetRVData() : nullptr;
  CurItemNo = 0;
  CurItemCheckStarted = false;
  ForgetCurFound();
  FForceSetBack = false;
  CheckUnchecked = false;
  HasModifiedWord = false;
}

void TRVWordEnumThread::SetBackTo(TCustomRVData* Data, int ItemNo, int Offs) {
  const int cmp = (FForceSetBack || !CurRVData) ? 1 : CurRVData->CompareItemPositions(CurItemNo, Data, ItemNo);
  FForceSetBack = false;
  if (cmp < 0) {
    // The pass has not come to the place: an item checked ahead of it as shown is checked again,
    // whole.
    if (ItemNo >= 0 && ItemNo < Items(Data)->ItemCount())
      Items(Data)->GetItem(ItemNo)->ItemState.Exclude(rvisSpellChecked);
    CheckUnchecked = false;
    return;
  }
  // The walk goes back: the marks set aside for the item it was checking tell nothing any more.
  ForgetCurFound();
  CurRVData = Data;
  CurItemNo = ItemNo;
  if (cmp > 0) {
    CurItemCheckStarted = Offs > 1 && ItemNo < Items(Data)->ItemCount() && Items(Data)->GetItem(ItemNo)->StyleNo >= 0;
    if (CurItemCheckStarted) {
      LoadCurText();
      RestartScanAt(Offs);
    }
  } else {
    if (!CheckUnchecked && ItemNo >= 0 && ItemNo < Items(Data)->ItemCount())
      Items(Data)->GetItem(ItemNo)->ClearLiveSpellingResult();
    CurItemCheckStarted = false;
  }
}

void TRVWordEnumThread::LoadCurText() {
  CurText = Items(CurRVData)->GetItemTextW(CurItemNo);
  UpdateDelimiters(CurRVData);
}

// The same answers as TCustomRVData::IsDelimiterW: a tab, or a character of the root properties'
// delimiters.
void TRVWordEnumThread::UpdateDelimiters(TCustomRVData* Data) {
  const TRVDataRootProperties* rp = Data->GetRootProperties();
  const TRVUnicodeString none;
  const TRVUnicodeString& chars = rp ? rp->Delimiters : none;
  if (FDelimitersKnown && chars == FDelimiters) return;
  FDelimiters = chars;
  FDelimitersKnown = true;
  FDelimiterBits.fill(0);
  auto add = [this](TRVUnicodeChar c) { FDelimiterBits[c >> 6] |= std::uint64_t{1} << (c & 63); };
  add(u'\t');
  for (TRVUnicodeChar c : chars) add(c);
}

// The scan restarts at the delimiter before the word that holds Offs (or at the text's start).
void TRVWordEnumThread::RestartScanAt(int Offs) { CurTextPos = ScanStart(CurText, Offs); }

std::size_t TRVWordEnumThread::ScanStart(const TRVUnicodeString& Text, int Offs) const {
  std::size_t p = std::min<std::size_t>(static_cast<std::size_t>(std::max(Offs - 1, 0)), Text.size());
  if (p > 0) --p;
  while (p > 0 && !(p < Text.size() && IsDelimiter(Text[p]))) --p;
  return p;
}

// ---- the worker ----

void TRVWordEnumThread::Execute() {
  // The status ended and the text released when the body ends, also by an exception, and a GUI
  // thread that waits for the step told.
  const TFinally ended([this] {
    {
      std::lock_guard<std::mutex> l(StateLock());
      FThreadWorkingStatus.store(stEnded);
      FInStep = false;
      CurText = TRVUnicodeString();
    }
    StateChanged().notify_all();
    WakeSynchronizeWaiters();
  });
  std::unique_lock<std::mutex> l(StateLock());
  while (!GetTerminated()) {
    if (GetSuspended()) {
      StateChanged().wait(l);
      continue;
    }
    if (Delaying) {
      // Every edit moves the end of the pause; the worker goes on a pause after the last one.
      if (TClock::now() < FDelayUntil) {
        StateChanged().wait_until(l, FDelayUntil);
        continue;
      }
      Delaying = false;
    }
    const TRVThreadWorkingStatus status = FThreadWorkingStatus.load();
    if (status == stStopAsked) {
      FThreadWorkingStatus.store(stIdle);
      StateChanged().notify_all();
      continue;
    }
    if (status != stWorking || FStepWanted.load() != 0) {
      // A GUI thread waiting for the step gets its turn before the next step.
      StateChanged().wait(l);
      continue;
    }
    // The first pass gives way to the person's input: the shown items it has not come to are
    // checked, and the rest waits (an item begun is finished first).
    bool shown = false;
    if (!FPassDone && !CurItemCheckStarted && !FCurFound) {
      if (FShownNew) {
        FShownAt = std::max(FShownFirst, 0);
        FShownUntil = FShownLast;
        FShownNew = false;
      }
      const TClock::time_point quiet = std::max(LastPersonInput(), FShownMoved) + InputPause;
      if (TClock::now() < quiet) {
        if (FShownAt > FShownUntil && FFoundCount == 0) {
          StateChanged().wait_until(l, quiet);
          continue;
        }
        shown = true;
      }
    }
    FInStep = true;
    l.unlock();
    if (shown)
      ShownStep();
    else
      DoStep();
    l.lock();
    FInStep = false;
    StateChanged().notify_all();
    // A GUI thread that waits for the step serves synchronised calls meanwhile: wake it there.
    if (FThreadWorkingStatus.load() != stWorking || FStepWanted.load() != 0) WakeSynchronizeWaiters();
  }
}

// Runs with FInStep set: the GUI thread changes nothing the step reads until it ends.
void TRVWordEnumThread::DoStep() {
  if (!FViroZere || !CurRVData) {
    std::lock_guard<std::mutex> l(StateLock());
    SetSuspendedLocked(true);
    return;
  }
  TCustomRVData* root = FViroZere->GetRVData();
  if (CurItemNo >= Items(CurRVData)->ItemCount()) {
    if (CurRVData == root) {
      if (GetTerminated()) return;
      if (!FSpots.empty()) {
        NextSpot();
        return;
      }
      FInSpot = false;
      // The pass is complete: one call hands over the last misspellings and lets the GUI thread
      // see the end, then the worker parks until it is continued (unless a stop or continue came
      // meanwhile). Edits from now on are checked at their spots.
      CallGUI([this] { ApplyFound(); });
      std::lock_guard<std::mutex> l(StateLock());
      FPassDone = true;
      if (FThreadWorkingStatus.load() == stWorking) SetSuspendedLocked(true);
      return;
    }
    // The end of a nested document: its owner's next document, or the item after the owner.
    int parentItemNo = -1;
    TRVStoreSubRVData* location = nullptr;
    CurRVData->GetParentInfo(parentItemNo, location);
    // The location is the nested document's own: the walk to the next one goes on a copy.
    std::unique_ptr<TRVStoreSubRVData> state = location ? location->Duplicate() : nullptr;
    TCustomRVData* parent = CurRVData->GetAbsoluteParentData();
    if (!parent || parentItemNo < 0 || parentItemNo >= Items(parent)->ItemCount()) {
      // A document that does not know its place: the pass continues no further.
      CurRVData = root;
      CurItemNo = root->ItemCount();
      return;
    }
    TCustomRVData* next = Items(parent)->GetItem(parentItemNo)->GetSubRVData(state, rvdNext, CurRVData);
    if (next) {
      CurRVData = next->GetSourceRVData();
      CurItemNo = 0;
    } else {
      CurRVData = parent->GetSourceRVData();
      CurItemNo = parentItemNo + 1;
      if (FInSpot) --FSpotDepth;
    }
    CurItemCheckStarted = false;
    return;
  }
  TCustomRVItemInfo* item = Items(CurRVData)->GetItem(CurItemNo);
  if (item->StyleNo < 0 || (item->ItemState.Contains(rvisSpellChecked) && !CheckUnchecked)) {
    // From a spot, the checking ends at the first checked text of the root document beyond the
    // items the edit touched: what the edit changed lies before it.
    if (FInSpot && FSpotDepth <= 0 && CurItemNo > FSpotUntil && item->StyleNo >= 0) {
      NextSpot();
      return;
    }
    std::unique_ptr<TRVStoreSubRVData> state;
    if (TCustomRVData* sub = item->GetSubRVData(state, rvdFirst)) {
      CurRVData = sub->GetSourceRVData();
      CurItemNo = 0;
      if (FInSpot) ++FSpotDepth;
    } else {
      ++CurItemNo;
    }
    Walked();
    CurItemCheckStarted = false;
    return;
  }
  CheckCurItem(item, /*HandOver=*/true);
}

bool TRVWordEnumThread::CheckCurItem(TCustomRVItemInfo* item, bool HandOver) {
  if (!CurItemCheckStarted) {
    LoadCurText();
    const bool noWords = HoldsNoWords(CurRVData, item, CurText);
    if (noWords) CurText.clear();
    if (noWords || !CheckUnchecked) {
      // The marks are painted by the GUI thread: only it removes them, when it takes the item's
      // new ones. The state is read by this thread alone while it runs.
      item->ItemState.Exclude(rvisSpellChecked);
      ForgetCurFound();
      if (const TRVWordPainterList* list = item->WordPaintList.get()) {
        std::vector<std::pair<int, int>> old;
        for (int i = 0; i < list->Count(); ++i)
          if (const TRVWordPainter* p = list->Get(i); dynamic_cast<const TRVWordMisspellPainter*>(p))
            old.emplace_back(p->StartOffs, p->Length);
        if (!old.empty()) {
          TFoundMarks& found = CurFound();
          found.Replace = true;
          found.Old = std::move(old);
        }
      }
    }
    CurTextPos = 0;
    CurItemCheckStarted = true;
  }
  // The item's words one after another while no one waits for the step: the state lock and the
  // walk's bookkeeping are paid once an item, not once a word.
  for (;;) {
    if (!FindNextWord(item, FWord)) {
      // An item is checked once its marks are: with marks to hand over, the GUI thread says so.
      if (FCurFound) {
        FFound.back().Ended = true;
        FCurFound = false;
        // Marks that went away are painted away as soon as new ones are painted.
        NoteFound(FFound.back().Old.size());
      } else {
        item->ItemState.Include(rvisSpellChecked);
      }
      ++CurItemNo;
      Walked();
      CurItemCheckStarted = false;
      if (HandOver) HandOverWhenDue();
      return true;
    }
    if (!FViroZere->OnSpellingCheck) return false;
    if (Misspelled(FWord, item->StyleNo, CurText, CurTextPos)) {
      CurFound().New.emplace_back(WordOffs, WordLen);
      NoteFound(1);
      if (HandOver) HandOverWhenDue();
    } else if (HandOver && FFoundCount > 0 && ++FWordsSinceClock % 64 == 0) {
      // A long item without further misspellings does not hold back the marks found before.
      HandOverWhenDue();
    }
    // A GUI thread waiting for the step, a stop or the end asked for: the step ends here, as
    // after a single word.
    if (FStepWanted.load(std::memory_order_relaxed) != 0 || FThreadWorkingStatus.load() != stWorking || GetTerminated())
      return false;
  }
}

// Inside a step, the pass between items: the GUI thread reads the walk's place only between
// steps (a hand-over's call comes once the place is back).
void TRVWordEnumThread::ShownStep() {
  TCustomRVData* root = FViroZere ? FViroZere->GetRVData() : nullptr;
  if (root && CurRVData) {
    TCustomRVData* items = Items(root);
    for (const int last = std::min(FShownUntil, items->ItemCount() - 1); FShownAt <= last; ++FShownAt) {
      TCustomRVItemInfo* item = items->GetItem(FShownAt);
      if (item->StyleNo < 0 || item->ItemState.Contains(rvisSpellChecked)) continue;
      // The items the pass has passed are its own: their marks may wait to be handed over.
      if (!FForceSetBack && CurRVData->CompareItemPositions(CurItemNo, root, FShownAt) > 0) continue;
      TCustomRVData* const passData = CurRVData;
      const int passItemNo = CurItemNo;
      const bool passUnchecked = CheckUnchecked.load();
      CheckUnchecked = false;
      CurRVData = root;
      CurItemNo = FShownAt;
      CurItemCheckStarted = false;
      const bool checked = CheckCurItem(item, /*HandOver=*/false);
      // An item left half-way is checked again whole.
      if (!checked) ForgetCurFound();
      CurRVData = passData;
      CurItemNo = passItemNo;
      CurItemCheckStarted = false;
      CheckUnchecked = passUnchecked;
      if (!checked) return;
      ++FShownAt;
      HandOverWhenDue();
      return;
    }
  }
  FShownAt = std::max(FShownAt, FShownUntil + 1);
  // What the view shows is checked: its marks are shown before the worker waits.
  if (FFoundCount > 0) CallGUI([this] { ApplyFound(); });
}

// Inside a step: the spots are changed by the GUI thread only while no step runs.
void TRVWordEnumThread::NextSpot() {
  FInSpot = false;
  ForgetCurFound();
  TCustomRVData* root = FViroZere->GetRVData();
  TCustomRVData* items = Items(root);
  const int n = items->ItemCount();
  while (!FSpots.empty()) {
    TSpot spot = FSpots.front();
    FSpots.pop_front();
    if (n == 0) continue;
    // The item where it was, or where later edits moved it (the nearest place first); an item
    // gone with an edit has that edit's spot instead.
    const int hint = std::clamp(spot.ItemNo, 0, n - 1);
    int found = -1;
    if (!spot.Item) {
      found = hint;
    } else {
      for (int k = 0; found < 0 && (hint - k >= 0 || hint + k < n); ++k) {
        if (hint + k < n && items->GetItem(hint + k) == spot.Item)
          found = hint + k;
        else if (hint - k >= 0 && items->GetItem(hint - k) == spot.Item)
          found = hint - k;
      }
    }
    if (found < 0) continue;
    spot.ItemNo = found;
    FCurSpot = spot;
    CurRVData = root;
    CurItemNo = found;
    CurItemCheckStarted = false;
    CheckUnchecked = spot.Keep;
    FInSpot = true;
    FSpotUntil = found + spot.Span;
    FSpotDepth = 0;
    return;
  }
  CurRVData = root;
  CurItemNo = n;
  CurItemCheckStarted = false;
}

void TRVWordEnumThread::NoteFound(std::size_t Count) {
  if (Count == 0) return;
  if (FFoundCount == 0) FFoundSince = TClock::now();
  FFoundCount += Count;
}

TRVWordEnumThread::TFoundMarks& TRVWordEnumThread::CurFound() {
  if (!FCurFound) {
    FFound.emplace_back();
    FFound.back().Data = CurRVData;
    FFound.back().ItemNo = CurItemNo;
    FFound.back().Keeps = CheckUnchecked.load();
    FCurFound = true;
  }
  return FFound.back();
}

void TRVWordEnumThread::ForgetCurFound() {
  if (!FCurFound || FApplyingFound) return;
  FFoundCount -= FFound.back().New.size();
  FFound.pop_back();
  FCurFound = false;
}

void TRVWordEnumThread::ForgetFoundIn(TCustomRVData* RVData) {
  if (FApplyingFound) return;
  for (std::size_t i = FFound.size(); i-- > 0;) {
    if (!Within(FFound[i].Data, RVData)) continue;
    if (FCurFound && i + 1 == FFound.size()) FCurFound = false;
    FFoundCount -= FFound[i].New.size();
    FFound.erase(FFound.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void TRVWordEnumThread::HandOverWhenDue() {
  // Few calls, since each is a switch to the GUI thread and back; marks still appear soon after
  // the worker finds them.
  if (FFoundCount >= HandOverCount || (FFoundCount > 0 && TClock::now() - FFoundSince >= HandOverDelay))
    CallGUI([this] { ApplyFound(); });
}

void TRVWordEnumThread::CallGUI(const std::function<void()>& Method) {
  Synchronize([this, &Method] {
    FServingCall = true;
    const TClearOnExit leave(FServingCall);
    Method();
  });
}

// On the GUI thread, while the worker waits in Synchronize or runs no step.
void TRVWordEnumThread::ApplyFound() {
  // Painting may ask the worker's state again: the batch is applied once.
  if (FApplyingFound) return;
  FApplyingFound = true;
  const TClearOnExit leave(FApplyingFound);
  for (TFoundMarks& found : FFound) {
    TCustomRVData* items = Items(found.Data);
    if (found.ItemNo < 0 || found.ItemNo >= items->ItemCount()) continue;
    TCustomRVItemInfo* item = items->GetItem(found.ItemNo);
    // An item checked afresh has the marks its check finds: those an earlier check of the same
    // batch made go (the walk may come to an item twice before its marks are handed over).
    if (found.Replace || (!found.Keeps && !found.Applied)) {
      item->ClearLiveSpellingResult();
      found.Replace = false;
    }
    found.Applied = true;
    for (const std::pair<int, int>& mark : found.New) {
      if (const auto judged = std::find(found.Judged.begin(), found.Judged.end(), mark); judged != found.Judged.end()) {
        found.Judged.erase(judged);
        continue;
      }
      if (found.Keeps && item->IsMisspelled(mark.first)) continue;
      item->AddMisspelling(mark.first, mark.second);
      // The same word marked at the same place before its check started: its line shows it
      // already.
      const auto old = std::find(found.Old.begin(), found.Old.end(), mark);
      if (old != found.Old.end())
        found.Old.erase(old);
      else
        InvalidateMark(found.Data, found.ItemNo, mark.first, mark.second);
    }
    found.New.clear();
    if (found.Ended) {
      for (const auto& [offs, len] : found.Old) InvalidateMark(found.Data, found.ItemNo, offs, len);
      found.Old.clear();
      item->ItemState.Include(rvisSpellChecked);
    }
  }
  // The current item's entry stays with the marks it had that were not found again yet.
  FFound.erase(FFound.begin(), FFound.end() - (FCurFound ? 1 : 0));
  FFoundCount = 0;
}

// The items stay unchecked: their check ended before its marks were handed over.
void TRVWordEnumThread::DropFound() {
  if (FApplyingFound) return;
  FFound.clear();
  FCurFound = false;
  FFoundCount = 0;
}

void TRVWordEnumThread::InvalidateMark(TCustomRVData* Data, int ItemNo, int Offs, int Len) {
  auto* fd = dynamic_cast<TCustomRVFormattedData*>(Items(Data));
  if (!fd || !fd->DrawItems || fd->DrawItems->Count() == 0) return;
  // An item not laid out yet shows its marks when its lines are made.
  if (fd->IsFormattingPending() && ItemNo > fd->LastItemFormatted) return;
  int first = -1, last = -1, offs = 0;
  fd->Item2DrawItem(ItemNo, Offs, first, offs);
  fd->Item2DrawItem(ItemNo, Offs + Len, last, offs);
  if (first < 0 || last < first || last >= fd->DrawItems->Count()) return;
  for (int i = first; i <= last; ++i) fd->InvalidateDrawItem(i, 3, /*FromLiveSpelling=*/true);
}

bool TRVWordEnumThread::FindNextWord(const TCustomRVItemInfo* Item, TRVUnicodeString& Word) {
  std::size_t start = 0;
  for (;;) {
    if (!CutWord(CurText, CurTextPos, start)) {
      CheckUnchecked = false;
      return false;
    }
    // Re-checking an item that keeps its marks: marked words are skipped.
    if (CheckUnchecked && Item->IsMisspelled(static_cast<int>(start) + 1)) continue;
    WordOffs = static_cast<int>(start) + 1;
    WordLen = static_cast<int>(CurTextPos - start);
    Word.assign(CurText, start, CurTextPos - start);
    return true;
  }
}

bool TRVWordEnumThread::CutWord(const TRVUnicodeString& Text, std::size_t& Pos, std::size_t& Start) const {
  const std::size_t n = Text.size();
  auto isSeparator = [this](TRVUnicodeChar c) { return c == u'&' || IsDelimiter(c); };
  std::size_t p = Pos;
  while (p < n && (isSeparator(Text[p]) || IsApostrophe(Text[p]))) ++p;
  if (p >= n) {
    Pos = n;
    return false;
  }
  Start = p;
  // A word ends at a delimiter or "&", or at an apostrophe that is the text's last character or
  // stands before a delimiter.
  while (p < n) {
    const TRVUnicodeChar c = Text[p];
    if (isSeparator(c)) break;
    if (IsApostrophe(c) && (p + 1 >= n || IsDelimiter(Text[p + 1]))) break;
    ++p;
  }
  Pos = p;
  return true;
}

bool TRVWordEnumThread::Misspelled(const TRVUnicodeString& Word, int StyleNo, const TRVUnicodeString& Text,
                                   std::size_t End) const {
  bool misspelled = false;
  FViroZere->OnSpellingCheck(FViroZere, Word, StyleNo, misspelled);
  if (misspelled && RVPeriodFollows(Text, End)) FViroZere->OnSpellingCheck(FViroZere, Word + u".", StyleNo, misspelled);
  return misspelled;
}

bool TRVWordEnumThread::HoldsNoWords(TCustomRVData* Data, const TCustomRVItemInfo* Item, const TRVUnicodeString& Text) {
  TRVStyle* style = Data->GetRVStyle();
  if (!style || Item->StyleNo >= style->TextStyles()->Count()) return false;
  const TFontInfo* fi = style->TextStyles()->Items(Item->StyleNo);
  return (fi->Jump && (IsUrl(Text) || IsEmailAddress(Text))) || fi->Charset == SYMBOL_CHARSET;
}
