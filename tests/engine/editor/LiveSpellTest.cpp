// Live spelling in the editor: the worker's pass over the document with a checker that answers
// from a word list, how it cuts text into words, how it waits while the user types and resumes
// from the edited item, how its first pass gives way to the person's input, and stopping it (also
// by destroying the editor) while it waits for the GUI thread inside a synchronised call.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/document/RVBreakItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/EditorTestUtil.h"
#include "engine/viewer/RVWordEnumThread.h"
#include "platform/base/Threads.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"
#include "support/LiveSpellWait.h"
#include "support/Patience.h"
#include "support/TwoBoxesItem.h"

namespace {

using TClock = std::chrono::steady_clock;

// A test still running after this long hangs: far beyond every wait of its own.
constexpr int HangSeconds = 5 * patience::Seconds;

// Ends the program when a test hangs (a deadlock would otherwise stop the whole run silently).
class TWatchdog {
 public:
  explicit TWatchdog(int Seconds)
      : FThread([this, Seconds] {
          std::unique_lock<std::mutex> l(FLock);
          if (!FCv.wait_for(l, std::chrono::seconds(Seconds), [this] { return FDone; })) {
            std::fprintf(stderr, "live-spelling test hung\n");
            std::abort();
          }
        }) {}
  ~TWatchdog() {
    {
      std::lock_guard<std::mutex> l(FLock);
      FDone = true;
    }
    FCv.notify_all();
    FThread.join();
  }

 private:
  std::mutex FLock;
  std::condition_variable FCv;
  bool FDone = false;
  std::thread FThread;
};

struct LiveSpellEditor : EditorFixture {
  // What the checker saw: each word with the time it was asked.
  struct TCall {
    std::string Word;
    TClock::time_point At;
  };
  std::mutex CallsLock;
  std::vector<TCall> Calls;
  std::set<std::u16string> Rejected{u"teh"};

  void SetUp() override {
    EditorFixture::SetUp();
    Editor->OnSpellingCheck = [this](TObject*, const TRVUnicodeString& Word, int, bool& Misspelled) {
      {
        std::lock_guard<std::mutex> l(CallsLock);
        Calls.push_back({ToUtf8(Word), TClock::now()});
      }
      Misspelled = Rejected.count(Word) > 0;
    };
  }
  void TearDown() override {
    // The worker goes before the handler's captures.
    if (Editor) Editor->EndLiveSpellingThread();
  }

  TRVWordEnumThread* Worker() { return Editor->GetRootWordEnumThread(); }

  std::vector<std::string> CheckedWords(std::size_t From = 0) {
    std::lock_guard<std::mutex> l(CallsLock);
    std::vector<std::string> r;
    for (std::size_t i = From; i < Calls.size(); ++i) r.push_back(Calls[i].Word);
    return r;
  }
  std::size_t CallCount() {
    std::lock_guard<std::mutex> l(CallsLock);
    return Calls.size();
  }

  // Serves the worker's synchronised calls until it has parked after its pass.
  bool WaitParked() { return LiveSpellingParked(Editor.get()); }

  void Start() {
    Editor->HandleNeeded();
    Editor->Format();
    Editor->StartLiveSpelling();
  }

  // The misspelling marks of an item as "offset:length" pairs.
  std::vector<std::string> Marks(int ItemNo) {
    std::vector<std::string> r;
    TCustomRVItemInfo* item = Data->GetItem(ItemNo);
    if (!item->WordPaintList) return r;
    for (int i = 0; i < item->WordPaintList->Count(); ++i) {
      const TRVWordPainter* p = item->WordPaintList->Get(i);
      r.push_back(std::to_string(p->StartOffs) + ":" + std::to_string(p->Length));
    }
    return r;
  }
};

using Words = std::vector<std::string>;

TEST_F(LiveSpellEditor, PassMarksTheRejectedWordOnceAndParks) {
  Add(u"Fix teh bug", 0, 0);
  Add(u"all good", 0, 0);
  Start();
  ASSERT_NE(Worker(), nullptr);
  ASSERT_TRUE(WaitParked());
  EXPECT_EQ(CheckedWords(), (Words{"Fix", "teh", "bug", "all", "good"}));
  EXPECT_EQ(Marks(0), (Words{"5:3"}));
  EXPECT_TRUE(Marks(1).empty());
  EXPECT_TRUE(Data->GetItem(0)->IsMisspelled(5));
  EXPECT_FALSE(Data->GetItem(0)->IsMisspelled(4));
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(Data->GetItem(i)->ItemState.Contains(rvisSpellChecked)) << i;
  // A parked worker stays parked: nothing is checked again.
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  CheckSynchronize(0);
  EXPECT_EQ(CallCount(), 5u);
}

TEST_F(LiveSpellEditor, NoHandlerNoWorker) {
  Editor->OnSpellingCheck = nullptr;
  Add(u"teh", 0, 0);
  Start();
  EXPECT_EQ(Worker(), nullptr);
  EXPECT_TRUE(Marks(0).empty());
}

// Words as the worker cuts them: apostrophes, ampersands, hyperlinks to addresses and symbol
// fonts (the last two yield no words at all).
TEST_F(LiveSpellEditor, WordBoundaries) {
  Sheet.TextStyles()->Items(1)->Jump = true;
  Sheet.TextStyles()->Items(2)->Charset = SYMBOL_CHARSET;
  struct Case {
    const char16_t* Text;
    int StyleNo;
    Words Expected;
  } cases[] = {
      {u"don't stop", 0, {"don't", "stop"}},
      {u"the dogs'", 0, {"the", "dogs"}},
      {u"'quoted' word", 0, {"quoted", "word"}},
      {u"a&b", 0, {"a", "b"}},
      {u"rock'&roll", 0, {"rock'", "roll"}},
      {u"tab\tsep, comma", 0, {"tab", "sep", "comma"}},
      {u"me@example.com", 1, {}},
      {u"http://example.com", 1, {}},
      {u"plain link text", 1, {"plain", "link", "text"}},
      {u"teh symbols", 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    Editor->EndLiveSpellingThread();
    Data->Clear();
    {
      std::lock_guard<std::mutex> l(CallsLock);
      Calls.clear();
    }
    Add(c.Text, c.StyleNo, 0);
    Start();
    ASSERT_TRUE(WaitParked());
    EXPECT_EQ(CheckedWords(), c.Expected);
  }
}

// Keys every few milliseconds keep the worker waiting: no word is checked sooner than the pause after
// a key. Afterwards it checks the edited item only, from its start, and marks the typed word.
TEST_F(LiveSpellEditor, TypingKeepsTheWorkerIdleThenItResumesAtTheEditedItem) {
  TWatchdog watchdog(HangSeconds);
  Add(u"one two", 0, 0);
  Add(u"three teh", 0, 0);
  Add(u"four", 0, 0);
  Start();
  ASSERT_TRUE(WaitParked());
  ASSERT_EQ(Marks(1), (Words{"7:3"}));
  const std::size_t before = CallCount();

  Data->SetCaretAtItem(2, 5);
  Data->ChangeCaret();
  // When each key was sent and when its handling ended.
  std::vector<TClock::time_point> keys, handled;
  for (char16_t c : std::u16string(u" teh ")) {
    // The pause counts from the edit inside the key's handling: the time is taken before it, so
    // a key handled slowly (a loaded machine, the thread checker) does not shorten what is seen.
    keys.push_back(TClock::now());
    Editor->Perform(WM_CHAR, c, 0);
    handled.push_back(TClock::now());
    // The GUI thread keeps serving calls while the user types.
    CheckSynchronize(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool idle = Worker()->IsDelaying() || Worker()->GetSuspended();
    // Looked at within the pause, the worker waits; a loaded machine may come here only after it.
    if (TClock::now() - keys.back() < TRVWordEnumThread::EditPause) {
      EXPECT_TRUE(idle);
    }
  }
  ASSERT_EQ(Data->GetItemTextW(2), u"four teh ");
  ASSERT_TRUE(WaitParked());

  std::vector<TCall> after;
  {
    std::lock_guard<std::mutex> l(CallsLock);
    after.assign(Calls.begin() + static_cast<std::ptrdiff_t>(before), Calls.end());
  }
  Words resumed;
  for (const TCall& call : after) {
    // The key just before this call came at least the pause earlier, or the check was already under
    // way while that key was being handled (a machine so loaded that a pause came between keys).
    std::size_t last = keys.size();
    for (std::size_t k = 0; k < keys.size(); ++k)
      if (keys[k] <= call.At) last = k;
    if (last < keys.size() && call.At > handled[last]) {
      EXPECT_GE(call.At - keys[last], TRVWordEnumThread::EditPause) << call.Word;
    }
    if (call.At > handled.back()) resumed.push_back(call.Word);
  }
  // After the last key the worker checks the edited item from its start. On a machine so loaded
  // that a pause came before the last key, a pass may have marked "teh" already; the check after
  // the key keeps the item's marks and passes over marked words.
  const bool markedBefore = std::any_of(
      after.begin(), after.end(), [&](const TCall& call) { return call.Word == "teh" && call.At <= handled.back(); });
  const Words whole{"four", "teh"};
  EXPECT_TRUE(resumed == whole || (markedBefore && resumed == Words{"four"})) << [&] {
    std::string r = "checked after the last key:";
    for (const std::string& w : resumed) r += " " + w;
    return r;
  }();
  EXPECT_EQ(Marks(1), (Words{"7:3"}));
  EXPECT_EQ(Marks(2), (Words{"6:3"}));
}

// Letters typed into a checked item are not checked while the caret stays in the word; a click
// or a caret key checks the item again, keeping the marks it has.
TEST_F(LiveSpellEditor, AWordTypedIntoIsCheckedWhenTheCaretMovesOn) {
  TWatchdog watchdog(HangSeconds);
  const std::function<void(LiveSpellEditor&)> moves[] = {
      [](LiveSpellEditor& t) { t.Data->LiveSpellingCheckCurrent(); },
      [](LiveSpellEditor& t) {
        t.Editor->Perform(WM_KEYDOWN, VK_LEFT, 0);
        t.Editor->Perform(WM_KEYUP, VK_LEFT, 0);
      },
  };
  for (const auto& move : moves) {
    Editor->EndLiveSpellingThread();
    Data->Clear();
    Add(u"teh te", 0, 0);
    Start();
    ASSERT_TRUE(WaitParked());
    ASSERT_EQ(Marks(0), (Words{"1:3"}));
    Data->SetCaretAtItem(0, 7);
    Data->ChangeCaret();
    Editor->Perform(WM_CHAR, u'h', 0);
    ASSERT_EQ(Data->GetItemTextW(0), u"teh teh");
    ASSERT_TRUE(WaitParked());
    EXPECT_EQ(Marks(0), (Words{"1:3"}));
    const std::size_t before = CallCount();
    move(*this);
    ASSERT_TRUE(WaitParked());
    EXPECT_EQ(CheckedWords(before), (Words{"teh"}));
    EXPECT_EQ(Marks(0), (Words{"1:3", "5:3"}));
  }
}

// A worker that waits in a synchronised call (the GUI thread is busy elsewhere and serves no
// calls) neither deadlocks an edit's stop nor the editor's destruction; nothing stays queued.
TEST_F(LiveSpellEditor, StoppingWhileTheWorkerWaitsInASynchronisedCall) {
  TWatchdog watchdog(HangSeconds);
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroying the editor" : "an edit");
    Editor->EndLiveSpellingThread();
    Data->Clear();
    Add(u"teh teh teh teh", 0, 0);
    Start();
    // The worker asks the GUI thread to mark the first word and waits for it.
    ASSERT_TRUE(patience::Until([] { return PendingSynchronizeCount() > 0; })) << "the worker asked for no call";
    if (destroy) {
      Editor.reset();
    } else {
      Data->SetCaretAtItem(0, 1);
      Data->ChangeCaret();
      Editor->InsertText(u"x ");
      EXPECT_EQ(Data->GetItemTextW(0), u"x teh teh teh teh");
      ASSERT_TRUE(WaitParked());
      EXPECT_EQ(Marks(0), (Words{"3:3", "7:3", "11:3", "15:3"}));
    }
    EXPECT_EQ(PendingSynchronizeCount(), 0);
  }
}

// The worker does not wait for the GUI thread at every misspelt word: it goes on checking while
// the GUI thread serves nothing, and hands the marks over together. Every mark arrives, and an
// item counts as checked only once its marks are on it.
TEST_F(LiveSpellEditor, MisspellingsAreHandedOverInBatches) {
  TWatchdog watchdog(HangSeconds);
  for (int i = 0; i < 100; ++i) Add(u"teh teh teh teh teh teh", 0, 0);
  Start();
  // No call is served until the worker waits in one.
  ASSERT_TRUE(patience::Until([] { return PendingSynchronizeCount() > 0; })) << "the worker asked for no call";
  const std::size_t checked = CallCount();
  EXPECT_GE(checked, 2u) << "the worker waited for the GUI thread at the first misspelt word";
  for (int i = 0; i < Data->ItemCount(); ++i)
    if (Marks(i).empty()) {
      EXPECT_FALSE(Data->GetItem(i)->ItemState.Contains(rvisSpellChecked)) << i;
    }
  ASSERT_TRUE(WaitParked());
  EXPECT_EQ(CallCount(), 600u);
  for (int i = 0; i < Data->ItemCount(); ++i) {
    EXPECT_TRUE(Data->GetItem(i)->ItemState.Contains(rvisSpellChecked)) << i;
    EXPECT_EQ(Marks(i), (Words{"1:3", "5:3", "9:3", "13:3", "17:3", "21:3"})) << i;
  }
}

// What the worker found and has not handed over yet is marked before the GUI thread changes the
// document (here: a pause around a change of the handler): its places still hold then. Checked
// again afterwards, the item keeps the same marks.
TEST_F(LiveSpellEditor, AStopMarksWhatTheWorkerFoundBeforeIt) {
  TWatchdog watchdog(HangSeconds);
  Add(u"teh teh hold", 0, 0);
  Add(u"more words teh", 0, 0);
  std::mutex holdLock;
  std::condition_variable holdChanged;
  bool holding = false, released = false;
  const auto first = Editor->OnSpellingCheck;
  Editor->OnSpellingCheck = [&](TObject* Sender, const TRVUnicodeString& Word, int StyleNo, bool& Misspelled) {
    first(Sender, Word, StyleNo, Misspelled);
    if (Word != u"hold") return;
    std::unique_lock<std::mutex> l(holdLock);
    holding = true;
    holdChanged.notify_all();
    holdChanged.wait(l, [&] { return released; });
  };
  Start();
  // Calls are served meanwhile (a slow machine may hand the first marks over on time).
  ASSERT_TRUE(patience::Until(
      [&] {
        std::lock_guard<std::mutex> l(holdLock);
        return holding;
      },
      [] { CheckSynchronize(1); }))
      << "the worker did not reach the held word";
  // The worker is let go while the GUI thread already waits for its step to end.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::lock_guard<std::mutex> l(holdLock);
    released = true;
    holdChanged.notify_all();
  });
  {
    const TRVLiveSpellingPause pause{Editor.get()};
    EXPECT_EQ(Marks(0), (Words{"1:3", "5:3"}));
  }
  releaser.join();
  ASSERT_TRUE(WaitParked());
  EXPECT_EQ(Marks(0), (Words{"1:3", "5:3"}));
  EXPECT_EQ(Marks(1), (Words{"12:3"}));
}

// The worker checks an item's words in one step, but a GUI thread call that waits for the step
// (here the question whether an item is checked) ends it after the word under way: no further word
// is started while the call waits, and the walk goes on afterwards.
TEST_F(LiveSpellEditor, ACallWaitingForTheStepEndsItAfterTheWordUnderWay) {
  TWatchdog watchdog(HangSeconds);
  Add(u"one two hold three four five six seven eight nine teh ten", 0, 0);
  Add(u"last", 0, 0);
  std::atomic<bool> atHold{false};
  bool guiWaiting = false;  // GUI thread only
  int startedWhileWaiting = 0;
  const auto first = Editor->OnSpellingCheck;
  Editor->OnSpellingCheck = [&](TObject* Sender, const TRVUnicodeString& Word, int StyleNo, bool& Misspelled) {
    first(Sender, Word, StyleNo, Misspelled);
    if (Word == u"hold") {
      atHold = true;
      // Inside the step: served only once the GUI thread waits for the step.
      TThread::Synchronize([] {});
    } else if (atHold) {
      // Served by the GUI thread: inside the call below if it still waits for the step, or later.
      TThread::Synchronize([&] { startedWhileWaiting += guiWaiting ? 1 : 0; });
    }
  };
  Start();
  ASSERT_TRUE(patience::Until([&] { return atHold && PendingSynchronizeCount() > 0; }))
      << "the worker did not wait in its call at the held word";
  guiWaiting = true;
  EXPECT_TRUE(Worker()->IsChecked(Data, 0));
  guiWaiting = false;
  EXPECT_EQ(startedWhileWaiting, 0);
  ASSERT_TRUE(WaitParked());
  EXPECT_EQ(CheckedWords(), (Words{"one", "two", "hold", "three", "four", "five", "six", "seven", "eight", "nine",
                                   "teh", "ten", "last"}));
  EXPECT_EQ(Marks(0), (Words{"51:3"}));
  EXPECT_TRUE(Marks(1).empty());
}

// After the pass the places one edit asks to check again are checked together, from the first to
// the last, each edited item once and the checked ones between passed over; a finished worker
// ignores stops.
TEST_F(LiveSpellEditor, SetBacksAfterThePassAreEachCheckedOnceAndAFinishedWorkerIgnoresStops) {
  for (const char16_t* t : {u"a", u"b", u"c", u"d", u"e", u"f"}) Add(t, 0, 0);
  Start();
  ASSERT_TRUE(WaitParked());
  TRVWordEnumThread* t = Worker();
  const std::size_t before = CallCount();
  t->Stop(/*ResetNexts=*/false, /*IgnoreDelayed=*/false);
  for (const auto& [itemNo, offs] : {std::pair{5, 1}, {2, 2}, {4, 1}, {2, 3}}) {
    Data->GetItem(itemNo)->ClearLiveSpellingResult();
    t->LaterSetBackTo(Data, itemNo, offs);
  }
  t->ContinueCheck();
  ASSERT_TRUE(WaitParked());
  EXPECT_EQ(CheckedWords(before), (Words{"c", "e", "f"}));
  for (int i = 0; i < Data->ItemCount(); ++i) EXPECT_TRUE(Data->GetItem(i)->ItemState.Contains(rvisSpellChecked)) << i;

  t->Finish();
  t->Finish();
  t->WaitFor();
  EXPECT_EQ(t->GetWorkingStatus(), 3);
  t->Stop(true, true);
  EXPECT_EQ(t->GetWorkingStatus(), 3);
}

// The handler may be replaced while the worker runs: a pause stops the worker around the change
// and it goes on with the new handler; a worker parked after its pass stays parked.
TEST_F(LiveSpellEditor, AHandlerReplacedUnderAPauseWhileTheWorkerRuns) {
  TWatchdog watchdog(HangSeconds);
  for (int i = 0; i < 300; ++i) Add(u"teh word teh word", 0, 0);
  const auto first = Editor->OnSpellingCheck;
  std::atomic<int> second{0};
  const auto other = [&second](TObject*, const TRVUnicodeString& Word, int, bool& Misspelled) {
    ++second;
    Misspelled = Word == u"teh";
  };
  Start();
  for (int i = 0; i < 40; ++i) {
    {
      const TRVLiveSpellingPause pause{Editor.get(), nullptr, Editor.get()};
      if (i % 2 == 0)
        Editor->OnSpellingCheck = other;
      else
        Editor->OnSpellingCheck = first;
    }
    CheckSynchronize(1);
  }
  ASSERT_TRUE(WaitParked());
  for (int i = 0; i < Data->ItemCount(); ++i) {
    EXPECT_TRUE(Data->GetItem(i)->ItemState.Contains(rvisSpellChecked)) << i;
    EXPECT_EQ(Marks(i), (Words{"1:3", "10:3"})) << i;
  }
  const std::size_t calls = CallCount();
  const int seconds = second.load();
  {
    const TRVLiveSpellingPause pause{Editor.get()};
    Editor->OnSpellingCheck = other;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  CheckSynchronize(0);
  EXPECT_TRUE(Worker()->GetSuspended());
  EXPECT_EQ(CallCount(), calls);
  EXPECT_EQ(second.load(), seconds);
}

// An error of the handler ends the pass; it reaches the caller that clears the results, and the
// editor's destruction (which cannot raise) drops it.
TEST_F(LiveSpellEditor, AHandlersErrorEndsThePassAndReachesWhoClearsTheResults) {
  TWatchdog watchdog(HangSeconds);
  Editor->OnSpellingCheck = [](TObject*, const TRVUnicodeString& Word, int, bool&) {
    if (Word == u"boom") throw std::runtime_error("checker failed");
  };
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroying the editor" : "clearing the results");
    Data->Clear();
    Add(u"fine boom later", 0, 0);
    Start();
    while (Worker()->GetWorkingStatus() != 3) CheckSynchronize(5);
    if (destroy) {
      EXPECT_NO_THROW(Editor.reset());
    } else {
      EXPECT_THROW(Editor->ClearLiveSpellingResults(), std::runtime_error);
      EXPECT_EQ(Worker(), nullptr);
    }
  }
}

// The pass goes into the documents an item holds and comes back after the item; during a pass, a
// document that goes away while the worker walks it (or holds its pending place) restarts the
// pass. After the pass, an edit inside a held document has the holder's documents checked again,
// and nothing else.
TEST_F(LiveSpellEditor, NestedDocumentsAreWalkedInOrder) {
  Add(u"one", 0, 0);
  auto* holder = new TTwoBoxesItem(Data);
  holder->Boxes[0]->AddNL(u"teh in box", 0, 0);
  holder->Boxes[1]->AddNL(u"second teh", 0, 0);
  Data->AddItem(u"", holder);
  Add(u"last teh", 0, 0);
  Start();
  ASSERT_TRUE(WaitParked());
  EXPECT_EQ(CheckedWords(), (Words{"one", "teh", "in", "box", "second", "teh", "last", "teh"}));
  EXPECT_TRUE(holder->Boxes[0]->GetItem(0)->IsMisspelled(1));
  EXPECT_TRUE(holder->Boxes[1]->GetItem(0)->IsMisspelled(8));
  EXPECT_TRUE(Data->GetItem(2)->IsMisspelled(6));

  // An edit in a box after the pass: the holder's boxes are checked again, the rest is not.
  TRVWordEnumThread* t = Worker();
  std::size_t before = CallCount();
  t->Stop(/*ResetNexts=*/false, /*IgnoreDelayed=*/false);
  t->LaterSetBackTo(holder->Boxes[1].get(), 0, 0);
  holder->Boxes[1]->GetItem(0)->ClearLiveSpellingResult();
  t->ContinueCheck();
  ASSERT_TRUE(WaitParked());
  EXPECT_EQ(CheckedWords(before), (Words{"second", "teh"}));
  EXPECT_TRUE(holder->Boxes[1]->GetItem(0)->IsMisspelled(8));
  // Its place stays in the root document: a box going away leaves nothing behind to enter.
  before = CallCount();
  t->Stop(/*ResetNexts=*/false, /*IgnoreDelayed=*/false);
  t->LaterSetBackTo(holder->Boxes[0].get(), 0, 0);
  t->RemoveRVData(holder->Boxes[0].get());
  holder->Boxes[0]->GetItem(0)->ClearLiveSpellingResult();
  t->ContinueCheck();
  ASSERT_TRUE(WaitParked());
  EXPECT_EQ(CheckedWords(before), (Words{"teh", "in", "box"}));

  // During a pass (the worker set back to the start): a pending place in a document that goes
  // away is dropped, not entered.
  t->Stop(/*ResetNexts=*/true, /*IgnoreDelayed=*/true);
  t->Reset(Editor.get());
  t->LaterSetBackTo(holder->Boxes[1].get(), 0, 0);
  t->RemoveRVData(holder->Boxes[1].get());
  t->ContinueCheckWithoutResuming();
  EXPECT_TRUE(t->IsAt(Data, 0));
  t->DoContinueCheck();
  ASSERT_TRUE(WaitParked());
}

// One edit whose places lie far apart (a replacement all over the document) has the document
// walked on from its first place to the end, as during the pass: every edited item is checked.
TEST_F(LiveSpellEditor, AnEditFarApartIsCheckedByAWalkToTheEnd) {
  constexpr int Paragraphs = 3 * TRVWordEnumThread::MaxSpan;
  for (int i = 0; i < Paragraphs; ++i) Add(u"a", 0, 0);
  Start();
  ASSERT_TRUE(WaitParked());
  TRVWordEnumThread* t = Worker();
  const std::size_t before = CallCount(), walked = t->ItemsWalked();
  t->Stop(/*ResetNexts=*/false, /*IgnoreDelayed=*/false);
  for (int itemNo : {Paragraphs - 10, 10}) {
    Data->GetItem(itemNo)->ClearLiveSpellingResult();
    t->LaterSetBackTo(Data, itemNo, 0);
  }
  t->ContinueCheck();
  ASSERT_TRUE(WaitParked());
  EXPECT_EQ(CheckedWords(before), (Words{"a", "a"}));
  EXPECT_EQ(t->ItemsWalked() - walked, static_cast<std::size_t>(Paragraphs - 10));
  for (int i = 0; i < Paragraphs; ++i) EXPECT_TRUE(Data->GetItem(i)->ItemState.Contains(rvisSpellChecked)) << i;
}

// After the pass, the check after an edit covers what the edit changed: the typed paragraph, a
// paragraph split by Enter with its new half, or each of two places edited within one pause; the worker steps onto a few items
// of a document of thousands.
TEST_F(LiveSpellEditor, TheCheckAfterAnEditCoversTheEditedParagraphsOnly) {
  TWatchdog watchdog(HangSeconds);
  constexpr int Paragraphs = 2000;
  auto key = [this](char16_t c) {
    if (c == u'\r') Editor->Perform(WM_KEYDOWN, VK_RETURN, 0);
    Editor->Perform(WM_CHAR, c, 0);
    if (c == u'\r') Editor->Perform(WM_KEYUP, VK_RETURN, 0);
  };
  // Types Keys at the end of the paragraph ItemNo.
  auto typeAtEnd = [&](int ItemNo, const std::u16string& Keys) {
    Data->SetCaretAtItem(ItemNo, static_cast<int>(Data->GetItemTextW(ItemNo).size()) + 1);
    Data->ChangeCaret();
    for (char16_t c : Keys) key(c);
  };
  struct Case {
    const char* Name;
    std::function<void()> Edit;
    Words Checked;            // the words checked after the edit, in order
    std::vector<int> Marked;  // items with a mark at their typed word (the text's end less 4)
  } cases[] = {
      {"a word typed at a paragraph's end",
       [&] { typeAtEnd(1000, u" teh "); },
       {"alpha", "beta", "gamma", "teh"},
       {1000}},
      {"a new paragraph", [&] { typeAtEnd(10, u"\rteh "); }, {"alpha", "beta", "gamma", "teh"}, {11}},
      {"two places in one pause",
       [&] {
         typeAtEnd(100, u" teh ");
         typeAtEnd(1900, u" teh ");
       },
       {"alpha", "beta", "gamma", "teh", "alpha", "beta", "gamma", "teh"},
       {100, 1900}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Editor->EndLiveSpellingThread();
    Data->Clear();
    for (int i = 0; i < Paragraphs; ++i) Add(u"alpha beta gamma", 0, 0);
    Start();
    ASSERT_TRUE(WaitParked());
    const std::size_t before = CallCount(), walked = Worker()->ItemsWalked();
    c.Edit();
    ASSERT_TRUE(WaitParked());
    for (int i : c.Marked) {
      const int len = static_cast<int>(Data->GetItemTextW(i).size());
      EXPECT_TRUE(Data->GetItem(i)->IsMisspelled(len - 3)) << ToUtf8(Data->GetItemTextW(i));
    }
    // The typed words are checked, and no word but the edited paragraphs' own. Whether the
    // paragraph a new one was split from is read again depends on where the worker stood when the
    // keys came, which a busy machine decides.
    const Words checked = CheckedWords(before);
    for (const std::string& w : checked)
      EXPECT_NE(std::find(c.Checked.begin(), c.Checked.end(), w), c.Checked.end()) << w;
    EXPECT_EQ(std::count(checked.begin(), checked.end(), "teh"), std::count(c.Checked.begin(), c.Checked.end(), "teh"));
    // The edited items and the checked one after each: nothing of the rest of the document.
    EXPECT_LE(Worker()->ItemsWalked() - walked, 2 * c.Marked.size() + 1);
  }
}

// Many paragraphs changed in one step (as Replace All changes them), undone and redone: every
// paragraph keeps its mark, also those between the changed ones and the first of them, and has it
// once (the walk may come to a paragraph twice before its marks are handed over).
TEST_F(LiveSpellEditor, UndoAndRedoOfManyChangesLeaveEveryParagraphMarked) {
  TWatchdog watchdog(HangSeconds);
  constexpr int Paragraphs = 400;
  for (int i = 0; i < Paragraphs; ++i) Add(u"teh alpha", 0, 0);
  Start();
  ASSERT_TRUE(WaitParked());
  // The paragraphs without exactly one mark, on "teh".
  const auto unmarked = [&] {
    std::vector<int> r;
    for (int i = 0; i < Paragraphs; ++i)
      if (!Data->GetItem(i)->IsMisspelled(1) || Data->GetItem(i)->WordPaintList->Count() != 1) r.push_back(i);
    return r;
  };
  ASSERT_EQ(unmarked(), std::vector<int>{});
  Editor->BeginUndoGroup2(rvutInsert);
  for (int i = 3; i < Paragraphs; i += 7) {
    Data->SetSelectionBounds(i, 5, i, 10);
    Editor->InsertText(u"beta");
  }
  Editor->EndUndoGroup2(rvutInsert);
  ASSERT_TRUE(WaitParked());
  EXPECT_EQ(unmarked(), std::vector<int>{}) << "after the changes";
  Editor->Undo();
  ASSERT_TRUE(WaitParked());
  EXPECT_EQ(ToUtf8(Data->GetItemTextW(3)), "teh alpha");
  EXPECT_EQ(unmarked(), std::vector<int>{}) << "after undo";
  Editor->Redo();
  ASSERT_TRUE(WaitParked());
  EXPECT_EQ(ToUtf8(Data->GetItemTextW(3)), "teh beta");
  EXPECT_EQ(unmarked(), std::vector<int>{}) << "after redo";
}

// While the person's input comes, the first pass checks only the paragraphs the view shows (also
// one typed into there, ahead of the pass) and leaves the rest of the document; once the input
// stops it checks the rest.
TEST_F(LiveSpellEditor, TheFirstPassGivesWayToInputCheckingTheShownParagraphsFirst) {
#ifdef __SANITIZE_THREAD__
  // Showing and scrolling the window converts its images on the toolkit's pooled threads, whose
  // own synchronisation the thread sanitizer does not see (the toolkit is not built with it): it
  // reports their allocations as races between them. The other trees run this test.
  GTEST_SKIP() << "the window's images are converted on threads the sanitizer cannot follow";
#endif
  TWatchdog watchdog(HangSeconds);
  constexpr int Paragraphs = 3000;
  for (int i = 0; i < Paragraphs; ++i) {
    const std::string n = std::to_string(i);
    Add(u"p" + std::u16string(n.begin(), n.end()) + u" teh", 0, 0);
  }
  Editor->HandleNeeded();
  Editor->Format();
  ShowWindow(Editor->GetHandle(), SW_SHOW);
  struct THide {
    HWND Wnd;
    ~THide() { ShowWindow(Wnd, SW_HIDE); }
  } hide{Editor->GetHandle()};
  Editor->SetVScrollPos(Editor->GetVScrollMax() / 2);
  ProcessMessages(50);
  // Clicks into the view every 20 ms, each noted when it has been taken.
  std::vector<TClock::time_point> inputs;
  int clicks = 0;
  auto click = [&] {
    const TPoint at(20 + 10 * (++clicks % 5), 40);
    SendPointerEvent(Editor->GetHandle(), TPointerEvent::Press, at);
    SendPointerEvent(Editor->GetHandle(), TPointerEvent::Release, at);
    inputs.push_back(TClock::now());
  };
  auto clicking = [&] {
    click();
    CheckSynchronize(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  click();
  ProcessMessages(0);
  const int first = Editor->GetFirstItemVisible(), last = Editor->GetLastItemVisible();
  ASSERT_GT(first, 100);
  ASSERT_GE(last, first + 2);
  Editor->StartLiveSpelling();
  auto shownMarked = [&](int Item, std::size_t Count) {
    return [this, Item, Count, first, last] {
      for (int i = first; i <= last; ++i)
        if (Marks(i).size() != (i == Item ? Count : 1u)) return false;
      return true;
    };
  };
  ASSERT_TRUE(patience::Until(shownMarked(-1, 1), clicking));
  // A word typed into a shown paragraph is checked ahead of the pass too.
  const int typed = first + 1;
  Data->SetCaretAtItem(typed, static_cast<int>(Data->GetItemTextW(typed).size()) + 1);
  Data->ChangeCaret();
  for (char16_t c : std::u16string(u" teh ")) Editor->Perform(WM_CHAR, c, 0);
  ASSERT_TRUE(patience::Until(shownMarked(typed, 2), clicking));
  const TClock::time_point until = TClock::now() + 2 * TRVWordEnumThread::InputPause;
  while (TClock::now() < until) clicking();

  // The paragraphs checked while the input came: those shown. A step begun before a click may
  // finish its paragraph after it.
  std::set<int> elsewhere;
  {
    std::lock_guard<std::mutex> l(CallsLock);
    for (const TCall& call : Calls) {
      if (call.Word.empty() || call.Word[0] != 'p') continue;
      const auto input = std::upper_bound(inputs.begin(), inputs.end(), call.At);
      if (input == inputs.begin() || call.At - *(input - 1) >= TRVWordEnumThread::InputPause) continue;
      const int item = std::stoi(call.Word.substr(1));
      if (item < first || item > last) elsewhere.insert(item);
    }
  }
  EXPECT_LE(elsewhere.size(), 1u);
  EXPECT_LT(CallCount(), 4u * (last - first + 1) + 10) << "the rest of the document waits";

  // Then the pass checks the whole document, passing over the shown paragraphs.
  ASSERT_TRUE(WaitParked());
  for (int i = 0; i < Paragraphs; ++i) ASSERT_EQ(Marks(i).size(), i == typed ? 2u : 1u) << i;
  std::set<int> checked;
  for (const std::string& w : CheckedWords()) {
    if (w[0] != 'p') continue;
    const int item = std::stoi(w.substr(1));
    EXPECT_TRUE(checked.insert(item).second || (item >= first && item <= last)) << w;
  }
  EXPECT_EQ(checked.size(), static_cast<std::size_t>(Paragraphs));
}

}  // namespace
