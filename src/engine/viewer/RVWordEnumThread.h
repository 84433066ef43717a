// The live-spelling worker: one thread per viewer with a spelling handler. It walks the viewer's
// document item by item (descending into the documents that items hold), cuts each text item
// into words, asks the viewer's OnSpellingCheck about each word in the worker, and has the
// misspellings marked and repainted on the GUI thread in batches: one synchronised call hands
// over what was found since the last one, when enough has gathered or a little time has passed,
// when the pass ends, and before the GUI thread changes anything (every call of its side below
// that waits for the worker's step applies what is pending first).
//
// The GUI thread stops the worker before it changes the document (Stop) and lets it continue
// afterwards (ContinueCheck) from the earliest place the change touched; while edits keep coming
// the worker waits until a short pause passes without one. Once the whole document has been
// checked, an edit does not send the worker on through the rest of it: each place an edit touched
// is kept as a spot, and the worker checks from a spot only the items the edit left unchecked (a
// table or other item holding documents, whole), then goes on to the next spot or parks again.
//
// The first pass gives way to the person: while keys, clicks, the wheel or scrolls of the view come
// (until InputPause passes without one), it checks only the text items the view shows that it has
// not come to yet, and walks on through the rest of the document after that.
//
// Threading: the worker reads the document only inside one step of work, and the GUI thread
// changes it only while no step runs. The status word, the flags the GUI thread sets while the
// worker runs (HasModifiedWord, CheckUnchecked) are atomics; everything else is changed by the
// GUI thread under the thread's state lock, so that the worker, which takes the same lock before
// each step, sees it whole. Stopping never suspends the thread from outside: the GUI thread asks,
// serves the worker's synchronised calls while it waits for the current step to end, and the
// worker parks on a condition variable until it is continued.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "engine/foundation/RVTypes.h"
#include "platform/base/Threads.h"

class TCustomRVItemInfo;
class TCustomRVData;
class TCustomViroZere;

// 0 working, 1 a stop is asked, 2 the worker has seen the stop and is idle, 3 the worker ended.
using TRVThreadWorkingStatus = int;

class TRVWordEnumThread : public TThread {
 public:
  // Made suspended at the lowest priority; the viewer starts it with DoContinueCheck.
  TRVWordEnumThread();
  ~TRVWordEnumThread() override;

  // Binds the worker to a viewer and sets it to the start of its document.
  void Reset(TCustomViroZere* AViroZere);
  // Stops the worker: it is idle when this returns (unless it waits for a pause in editing and
  // IgnoreDelayed is off; then it sees the stop before it reads the document again). ResetNexts
  // forgets the pending set-back and clears the result of the item the worker was checking.
  void Stop(bool ResetNexts, bool IgnoreDelayed);
  // Status working and the thread resumed.
  void DoContinueCheck();
  // Applies a pending set-back, waits for a pause in editing, then continues.
  void ContinueCheck();
  // Applies a pending set-back only (inside an undo group).
  void ContinueCheckWithoutResuming();
  // Ends the worker; the caller then waits for it (WaitFor).
  void Finish();

  // Checks again from (RVData, ItemNo, Offs) when that is before the pending set-back (or in
  // another document than it, or when none is pending).
  void LaterSetBackTo(TCustomRVData* RVData, int ItemNo, int Offs);
  // Before an edit that is not typing: the item whose word was modified is checked again.
  void SetBackToCurItem(TCustomRVData* RVData, int ItemNo);
  // The root document's items the view shows, after a paint (the first pass checks these first).
  void SetShown(int FirstItemNo, int LastItemNo);
  // RVData goes away, into the history or freed (Freed: it may be in a document being cleared,
  // whose marks found so far are not made then): when the worker walks it or a document inside
  // it, the worker leaves it at once, and the next set-back restarts the pass.
  void RemoveRVData(TCustomRVData* RVData, bool Freed = false);
  // The worker has come to the item or past it.
  bool IsChecked(TCustomRVData* RVData, int ItemNo);
  // A menu over a word the worker has not come to yet (opened right after it was typed): when the
  // item (RVData, ItemNo) still waits for its check, or is being checked, the word that holds the
  // 1-based offset Offs is judged at once, as the worker judges words, and marked when misspelled;
  // the item's own check keeps the mark or finds it again. True when that word is marked.
  bool CheckWordAt(TCustomRVData* RVData, int ItemNo, int Offs);

  // For callers and tests: the status word, and whether the worker walks RVData at ItemNo now.
  TRVThreadWorkingStatus GetWorkingStatus() const { return FThreadWorkingStatus.load(); }
  bool IsAt(TCustomRVData* RVData, int ItemNo);
  // Whether the worker waits for a pause in editing.
  bool IsDelaying();
  // The items the worker has stepped onto since it was made (checked or passed over): what its
  // walk costs, for tests and benchmarks.
  std::size_t ItemsWalked() const { return FItemsWalked.load(std::memory_order_relaxed); }

  // A word of a checked item was typed into and its marks not updated yet.
  std::atomic<bool> HasModifiedWord{false};
  // The current item keeps its marks; only words without one are checked.
  std::atomic<bool> CheckUnchecked{false};

  // How long the worker waits after the last edit, so that a burst of keys is checked once.
  static constexpr std::chrono::milliseconds EditPause{20};
  // How long the first pass waits after the person's last input or a scroll before it walks on
  // beyond what the view shows: longer than the gap between keys pressed one after another by
  // hand (about a third of a second).
  static constexpr std::chrono::milliseconds InputPause{500};
  // More spots than this waiting, or the places of one edit further apart than MaxSpan items: the
  // worker walks on from the first of them to the document's end instead.
  static constexpr std::size_t MaxSpots = 65536;
  static constexpr int MaxSpan = 64;
  // The misspellings are handed to the GUI thread when this many are found, or when the oldest
  // of them waits this long.
  static constexpr std::size_t HandOverCount = 256;
  static constexpr std::chrono::milliseconds HandOverDelay{30};

 protected:
  void Execute() override;

 private:
  using TClock = std::chrono::steady_clock;

  // StateLock() is held: takes in the edits' places noted since the worker last looked. Once the
  // pass is done they join the spots (JoinPendingToSpots), or the walk goes on from the first
  // of them when they are too many (WalkOnFromFirstSpot); during the pass the walk goes back to
  // the earliest place (SetBackTo), or to the root document's start when its document is gone
  // (RestartFromRoot).
  void ApplySetBack();
  void JoinPendingToSpots(TCustomRVData* Root);
  void WalkOnFromFirstSpot(TCustomRVData* Root);
  void RestartFromRoot();
  void SetBackTo(TCustomRVData* Data, int ItemNo, int Offs);
  // A place an edit touched, kept once the whole document has been checked: the top-level item
  // of the root document that holds it (a nested document's edit is checked with its table or
  // note, whole), found again by its address since later edits may move it. Keep: the item keeps
  // its marks, only its unmarked words are checked.
  struct TSpot {
    const TCustomRVItemInfo* Item = nullptr;
    int ItemNo = 0;
    bool Keep = false;
    int Span = 0;  // the items after it that the same edit touched: walked whatever their state
  };
  // StateLock() is held (GUI thread): records the place (RVData, ItemNo) as a spot.
  void AddSpot(TCustomRVData* RVData, int ItemNo, bool Keep);
  // The worker: goes to the next spot still in the document, or to the end of the root document.
  void NextSpot();
  // The walk leaves the current item.
  void Walked() { FItemsWalked.fetch_add(1, std::memory_order_relaxed); }
  void LoadCurText();
  void RestartScanAt(int Offs);
  // Where a scan of Text finds the word that holds the 1-based offset Offs: the delimiter before
  // it, or the text's start.
  std::size_t ScanStart(const TRVUnicodeString& Text, int Offs) const;
  // The misspellings of one item found since the last hand-over, and what the hand-over does
  // with the marks the item had.
  struct TFoundMarks {
    TCustomRVData* Data = nullptr;
    int ItemNo = 0;
    // The item's check started over: its marks are taken off before the new ones go on.
    bool Replace = false;
    // The item keeps its marks and only its unmarked words were checked: a word found again, as
    // by two checks of the item before the first one's marks were made, is marked once.
    bool Keeps = false;
    // Marks of the entry have been made (the item's own marks are then the entry's).
    bool Applied = false;
    // The item's check is over: the marks it had and that were not found again are painted away.
    bool Ended = false;
    // The marks the item had when its check started and not found again yet (offset, length). A
    // word marked again at the same place paints nothing: only marks that appear or go away are
    // painted.
    std::vector<std::pair<int, int>> Old;
    std::vector<std::pair<int, int>> New;  // found since the last hand-over
    // Marked by CheckWordAt while the item was being checked: not marked a second time.
    std::vector<std::pair<int, int>> Judged;
  };
  // The current item's entry of the batch (made when needed), and forgetting it when the item's
  // check starts again or is given up.
  TFoundMarks& CurFound();
  void ForgetCurFound();
  // The entries of the items of RVData and of the documents inside it go (it is freed).
  void ForgetFoundIn(TCustomRVData* RVData);
  // The worker: Count more marks to paint (found, or gone), and handing the batch over when it
  // is large or old enough.
  void NoteFound(std::size_t Count);
  void HandOverWhenDue();
  // The GUI thread, while no step runs: marks and paints what the batch holds; the entry of an
  // item whose check goes on stays, to collect its further misspellings.
  void ApplyFound();
  // The GUI thread, the worker ending: the items whose marks were not handed over are checked
  // again by a later pass.
  void DropFound();
  // One step of work (the status is working): the words of an item up to its end or until the
  // step is wanted, or one move to another item.
  void DoStep();
  // The current item's words, its check started if it was not; true once the item is checked,
  // false when the step ends before (HandOver: marks may be handed over meanwhile).
  bool CheckCurItem(TCustomRVItemInfo* Item, bool HandOver);
  // One step while the person's input comes: the next shown text item the pass has not come to is
  // checked, the pass keeping its place; once none is left the marks found are handed over.
  void ShownStep();
  // The next word of the current item (which is Item), into Word.
  bool FindNextWord(const TCustomRVItemInfo* Item, TRVUnicodeString& Word);
  // The next word of Text from Pos: [Start, Pos) once it returns true; Pos at the text's end
  // when no word is left.
  bool CutWord(const TRVUnicodeString& Text, std::size_t& Pos, std::size_t& Start) const;
  // Whether the viewer's handler rejects Word, Text's word that ends at End (0-based): an
  // abbreviation is known with its period.
  bool Misspelled(const TRVUnicodeString& Word, int StyleNo, const TRVUnicodeString& Text, std::size_t End) const;
  // An item whose text has no words to check: a link's address, a symbol font's characters.
  static bool HoldsNoWords(TCustomRVData* Data, const TCustomRVItemInfo* Item, const TRVUnicodeString& Text);
  // StateLock() is held and no step runs: the item is checked, and no edit waits to have it
  // checked again.
  bool Settled(TCustomRVData* RVData, int ItemNo, const TCustomRVItemInfo* Item) const;
  // Data's delimiters (as its IsDelimiterW answers) brought up to date; and whether C is one of
  // them.
  void UpdateDelimiters(TCustomRVData* Data);
  bool IsDelimiter(TRVUnicodeChar C) const { return (FDelimiterBits[C >> 6] >> (C & 63)) & 1; }
  // Paints the lines of the item's characters [Offs, Offs + Len) again (GUI thread).
  void InvalidateMark(TCustomRVData* Data, int ItemNo, int Offs, int Len);
  // Synchronize, marking the GUI thread as serving this worker while Method runs.
  void CallGUI(const std::function<void()>& Method);
  // Waits (serving synchronised calls) until no step runs, then marks the misspellings found
  // unless ApplyMarks is off; StateLock() is held by l.
  void WaitForIdle(std::unique_lock<std::mutex>& l, bool ApplyMarks = true);

  std::atomic<TRVThreadWorkingStatus> FThreadWorkingStatus{0};
  int NextItemNo = -1, NextOffs = -1;
  TRVUnicodeString CurText;
  std::size_t CurTextPos = 0;  // the scan position in CurText (0-based)
  // Every UTF-16 code unit's bit: a delimiter of the document walked. Words are cut on a table
  // instead of asking the document about every character; it is made again only when the
  // document's delimiters (FDelimiters) differ, when the walk enters an item.
  std::array<std::uint64_t, 65536 / 64> FDelimiterBits{};
  TRVUnicodeString FDelimiters;
  bool FDelimitersKnown = false;
  TCustomViroZere* FViroZere = nullptr;
  int CurItemNo = 0;
  int WordOffs = 0, WordLen = 0;
  TRVUnicodeString FWord;  // the word checked, its storage kept from word to word (worker only)
  bool CurItemCheckStarted = false;
  // The misspellings not handed over yet, item by item in the walk's order; the last entry is
  // the current item's while FCurFound is set. Read and written by the worker inside its steps,
  // and by the GUI thread while the worker waits for it or runs no step, like the walk's position.
  std::vector<TFoundMarks> FFound;
  bool FCurFound = false;
  std::size_t FFoundCount = 0;       // marks to paint: found, or gone from an item checked
  TClock::time_point FFoundSince{};  // when the oldest of them was found
  unsigned FWordsSinceClock = 0;     // words checked; the clock is read every 64th while marks wait
  TCustomRVData* NextRVData = nullptr;
  TCustomRVData* CurRVData = nullptr;
  bool FForceSetBack = false;
  // The whole document has been checked: edits are checked at their spots.
  bool FPassDone = false;
  std::vector<TSpot> FPending;  // spots of the edits since the last set-back was applied
  std::deque<TSpot> FSpots;     // spots the worker has still to check
  bool FInSpot = false;         // the worker checks from a spot
  TSpot FCurSpot;               // that spot
  bool FSpotsLost = false;      // a spot could not be kept: the document is walked again
  int FSpotUntil = 0;           // the root document's last item the edit touched there
  int FSpotDepth = 0;           // how deep in the documents of the items it walks from the spot
  std::atomic<std::size_t> FItemsWalked{0};
  // The items the view shows (set by the GUI thread under the state lock), whether they are to be
  // looked at again (a new view or an edit), and when the view last moved to others.
  int FShownFirst = -1, FShownLast = -1;
  bool FShownNew = false;
  TClock::time_point FShownMoved{};
  // The worker's copy: the next shown item to look at, and the last one.
  int FShownAt = 0, FShownUntil = -1;
  bool Delaying = false;
  TClock::time_point FDelayUntil{};  // the end of the pause Delaying waits for
  bool FInStep = false;              // the worker is inside a step (reads the document)
  std::atomic<int> FStepWanted{0};   // GUI thread calls waiting for the step to end
  bool FServingCall = false;         // the GUI thread runs one of the worker's calls (GUI thread only)
  bool FApplyingFound = false;       // the GUI thread applies the batch (GUI thread only)
};
