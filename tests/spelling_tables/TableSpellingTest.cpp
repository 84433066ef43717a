// The spell check and live spelling over documents with tables: the interactive check visits
// every misspelt word once and in order, from the start and from the caret in any cell, although
// showing a word opens the editor of the cell that holds it (the cell's items move into it); the
// live-spelling worker walks in and out of cells, marks words typed in a cell being edited and
// leaves each cell its own place in the table.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/RVUni.h"
#include "engine/tables/RVTable.h"
#include "engine/viewer/RVWordEnumThread.h"
#include "platform/base/SysUtils.h"
#include "platform/base/Threads.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"
#include "spelling/RVHunSpellHelper.h"
#include "spelling/SpellCheckFixture.h"
#include "spelling/SpellEditorFixture.h"
#include "support/LiveSpellWait.h"

namespace {

using namespace spell_check_fixture;
using Words = std::vector<std::u16string>;

// A table between two paragraphs, with a table nested in one cell. The dialog's word is selected
// in the editor, which opens the cell's editor (the cell's items move into it): the walk reads
// the cell through that editor and goes on behind it.
struct TableCheckTest : HunSpellCheckTest {
  TRVTableItemInfo* Table = nullptr;
  TRVTableItemInfo* Nested = nullptr;
  // Every misspelt word of the document in reading order.
  const Words All{u"teh", u"wrold", u"brwn", u"ovr", u"lazzy", u"dgo", u"jmps", u"qwik", u"nite"};

  static void Fill(TRVTableCellData* Cell, std::initializer_list<const char16_t*> Paragraphs) {
    Cell->Clear();
    for (const char16_t* p : Paragraphs) Cell->AddNL(p, 0, 0);
  }
  void SetUp() override {
    HunSpellCheckTest::SetUp();
    Add(u"teh start");
    auto t = TRVTableItemInfo::CreateEx(2, 2, Data);
    Table = t.get();
    Fill(Table->GetCells(0, 0), {u"one wrold", u"two brwn"});
    Fill(Table->GetCells(0, 1), {u"three ovr"});
    Fill(Table->GetCells(1, 0), {u"four"});
    auto n = TRVTableItemInfo::CreateEx(1, 2, Table->GetCells(1, 0));
    Nested = n.get();
    Fill(Nested->GetCells(0, 0), {u"lazzy"});
    Fill(Nested->GetCells(0, 1), {u"dgo five"});
    Table->GetCells(1, 0)->AddItem(u"", std::move(n));
    Table->GetCells(1, 0)->AddNL(u"jmps", 0, 0);
    Fill(Table->GetCells(1, 1), {u"qwik"});
    Data->AddItem(u"", std::move(t));
    Add(u"good nite");
    Format();
    // The walk is the subject here, not the undo records of the changes it makes.
    Editor->SetUndoLimit(0);
  }
  void IgnoreEverything() {
    Script = {};
    for (int i = 0; i < 20; ++i) Script.Answers.push_back({AnsIgnore, u""});
  }
  static std::u16string Text(TRVTableCellData* Cell) {
    TCustomRVData* d = Cell->GetRVData();
    std::u16string s;
    for (int i = 0; i < d->ItemCount(); ++i)
      if (d->GetItemStyle(i) >= 0) s += (s.empty() ? u"" : u"/") + d->GetItemTextW(i);
    return s;
  }
};

TEST_F(TableCheckTest, FromTheStartEveryMisspellingInTheCellsIsAskedOnceInOrderAndChangedInTheCell) {
  Script.Answers = {{AnsIgnore, u""}, {AnsChange, u"world"}};
  for (int i = 0; i < 10; ++i) Script.Answers.push_back({AnsIgnore, u""});
  Speller->Check(Editor.get(), rvesFromStart);
  EXPECT_EQ(ShownWords(), All);
  EXPECT_EQ(Script.Shown[1].Text, u"one wrold");
  EXPECT_EQ(Text(Table->GetCells(0, 0)), u"one world/two brwn");
  EXPECT_EQ(Text(Nested->GetCells(0, 1)), u"dgo five");
  // Nothing of the text outside the table moved into a cell or out of it.
  EXPECT_EQ(Data->GetItemTextW(0), u"teh start");
  EXPECT_EQ(Data->GetItemTextW(Data->ItemCount() - 1), u"good nite");
}

TEST_F(TableCheckTest, FromInsideAnyCellTheWalkGoesOnFromThereToTheEnd) {
  struct Case {
    TRVTableItemInfo* Owner;
    int Row, Col;
    std::size_t FirstShown;  // the index in All of the first word asked
  };
  const std::vector<Case> cases = {{Table, 0, 0, 1},  {Table, 0, 1, 3},  {Table, 1, 0, 4},
                                   {Nested, 0, 0, 4}, {Nested, 0, 1, 5}, {Table, 1, 1, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Owner == Nested) + ":" + std::to_string(c.Row) + "," + std::to_string(c.Col));
    if (c.Owner == Nested) {
      Table->EditCell(1, 0);
      ASSERT_NE(Table->GetInplaceEdit(), nullptr);
    }
    c.Owner->EditCell(c.Row, c.Col);
    TCustomViroZereEdit* cell = Editor->GetTopLevelEditor();
    ASSERT_NE(cell, Editor.get());
    cell->GetEditRVData()->SetCaretAtItem(0, 0);
    IgnoreEverything();
    Speller->Check(Editor.get(), rvesFromCursor);
    EXPECT_EQ(ShownWords(), Words(All.begin() + static_cast<std::ptrdiff_t>(c.FirstShown), All.end()));
  }
  EXPECT_EQ(Text(Table->GetCells(0, 0)), u"one wrold/two brwn");
  EXPECT_EQ(Text(Nested->GetCells(0, 1)), u"dgo five");
}

// ---- live spelling ---------------------------------------------------------------------------

struct TableLiveSpellingTest : SpellEditorFixture {
  std::unique_ptr<TRVHunSpell> Speller;

  void SetUp() override {
    SpellEditorFixture::SetUp();
    Speller = std::make_unique<TRVHunSpell>(nullptr);
    const std::string dic = std::string(TAVRELO_TEST_OUTPUT) + "/tablelivespelling_customdic.txt";
    std::remove(dic.c_str());  // nothing left from an earlier run
    Speller->SetCustomDictionaryFileName(TRVUnicodeString(dic.begin(), dic.end()));
    Speller->SetDictDir(u"/usr/share/hunspell");
    ASSERT_TRUE(Speller->GetDictionaries()->Add()->Load(u"en_US")) << "the en_US dictionary (hunspell-en-us)";
    RVConnectLiveSpelling(Editor.get(), Speller.get());
  }
  void TearDown() override {
    SpellEditorFixture::TearDown();  // the worker ends before the component goes
    Speller->CustomDic().Clear();
    Speller.reset();
  }
  bool WaitParked() { return LiveSpellingParked(Editor.get()); }
  // Starts live spelling with a handler that holds the worker at the word "stophere" (the first
  // word of Cell) until it is asked to stop, and stops it there; the caller gives the editor its
  // handler back.
  void StopWorkerAtStopHere(TCustomRVData* Cell, TRVWordEnumThread*& Worker) {
    Reached = false;
    Held = false;
    const auto speller = Editor->OnSpellingCheck;
    Editor->OnSpellingCheck = [this, speller](TObject* Sender, const TRVUnicodeString& Word, int StyleNo,
                                              bool& Misspelled) {
      if (Word == u"stophere" && !Held.exchange(true)) {
        Reached = true;
        TRVWordEnumThread* w = Editor->GetRootWordEnumThread();
        patience::Until([w] { return w->GetWorkingStatus() != 0; });
      }
      speller(Sender, Word, StyleNo, Misspelled);
    };
    Editor->StartLiveSpelling();
    Worker = Editor->GetRootWordEnumThread();
    ASSERT_NE(Worker, nullptr);
    ASSERT_TRUE(patience::Until([&] { return Reached.load(); }, [] { CheckSynchronize(5); }));
    Worker->Stop(/*ResetNexts=*/false, /*IgnoreDelayed=*/true);
    ASSERT_TRUE(Worker->IsAt(Cell, 0));
  }
  std::atomic<bool> Reached{false}, Held{false};
};

// The marked words of a document and of the documents its items hold, in reading order; a cell
// being edited is read through its editor, which holds its items meanwhile.
void CollectMarked(TCustomRVData* D, std::vector<std::string>& Out) {
  D = D->GetRVData();
  for (int i = 0; i < D->ItemCount(); ++i) {
    TCustomRVItemInfo* item = D->GetItem(i);
    std::unique_ptr<TRVStoreSubRVData> state;
    for (TCustomRVData* sub = item->GetSubRVData(state, rvdFirst); sub; sub = item->GetSubRVData(state, rvdNext, sub))
      CollectMarked(sub, Out);
    if (!item->WordPaintList) continue;
    const TRVUnicodeString& text = D->GetItemTextW(i);
    for (int k = 0; k < item->WordPaintList->Count(); ++k) {
      const TRVWordPainter* p = item->WordPaintList->Get(k);
      Out.push_back(
          UnicodeToUtf8(text.substr(static_cast<std::size_t>(p->StartOffs - 1), static_cast<std::size_t>(p->Length))));
    }
  }
}

// A table the worker has walked through: typing in one of its cells keeps the marks of the
// cell's words (the cell's items are in its editor then), the new wrong word is marked there, and
// the marks go back into the cell with its items. The worker's walk out of each cell leaves the
// cell's place in its table to the cell: the editor goes without a fault.
TEST_F(TableLiveSpellingTest, TypingInACellTheWorkerHasPassedMarksTheCellsWordsThere) {
  Add(u"before the table");
  auto t = TRVTableItemInfo::CreateEx(1, 2, Data);
  TRVTableItemInfo* table = t.get();
  table->GetCells(0, 0)->Clear();
  table->GetCells(0, 0)->AddNL(u"one brwn", 0, 0);
  table->GetCells(0, 1)->Clear();
  table->GetCells(0, 1)->AddNL(u"two wrold", 0, 0);
  Data->AddItem(u"", std::move(t));
  Add(u"after the ovr table");
  Format();
  Editor->StartLiveSpelling();
  ASSERT_TRUE(WaitParked());
  std::vector<std::string> marked;
  CollectMarked(Data, marked);
  ASSERT_EQ(marked, (std::vector<std::string>{"brwn", "wrold", "ovr"}));

  table->EditCell(0, 1);
  TCustomViroZereEdit* cell = Editor->GetTopLevelEditor();
  ASSERT_NE(cell, Editor.get());
  cell->GetEditRVData()->SetCaretAtItem(0, 10);
  cell->GetEditRVData()->ChangeCaret();
  for (char16_t c : std::u16string(u" qwk ")) EXPECT_NO_THROW(cell->Perform(WM_CHAR, c, 0)) << static_cast<char>(c);
  ASSERT_EQ(cell->GetRVData()->GetItemTextW(0), u"two wrold qwk ");
  ASSERT_TRUE(WaitParked());
  marked.clear();
  CollectMarked(Data, marked);
  EXPECT_EQ(marked, (std::vector<std::string>{"brwn", "wrold", "qwk", "ovr"}));

  // Out of the cell: its items and their marks are the cell's again.
  Data->SetSelectionBounds(0, 1, 0, 1);
  ASSERT_EQ(Editor->GetTopLevelEditor(), Editor.get());
  ASSERT_EQ(table->GetCells(0, 1)->ItemCount(), 1);
  ASSERT_TRUE(WaitParked());
  marked.clear();
  CollectMarked(Data, marked);
  EXPECT_EQ(marked, (std::vector<std::string>{"brwn", "wrold", "qwk", "ovr"}));
  Editor->EndLiveSpellingThread();
  Editor.reset();
}

// Words typed into empty cells, each left with Tab for the next cell, are checked as words left by
// a caret move are: they were never marked (the check went to the next cell instead). The keys
// come with the worker parked after each key or each word, or one after another.
TEST_F(TableLiveSpellingTest, WordsTypedInCellsAndLeftWithTabAreMarked) {
  enum TPace { AfterEachKey, AfterEachWord, NoWait };
  for (const TPace pace : {AfterEachKey, AfterEachWord, NoWait}) {
    SCOPED_TRACE(pace == AfterEachKey    ? "the worker parked after each key"
                 : pace == AfterEachWord ? "after each word"
                                         : "one key after another");
    Editor->EndLiveSpellingThread();
    Editor->Clear();
    Add(u"before the table");
    auto t = TRVTableItemInfo::CreateEx(2, 2, Data);
    TRVTableItemInfo* table = t.get();
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        table->GetCells(r, c)->Clear();
        table->GetCells(r, c)->AddNL(u"", 0, 0);
      }
    Data->AddItem(u"", std::move(t));
    Add(u"after the table");
    Format();
    Editor->StartLiveSpelling();
    ASSERT_TRUE(WaitParked());
    table->EditCell(0, 0);
    for (const char16_t* word : {u"brwn", u"wrold", u"ovr"}) {
      TCustomViroZereEdit* cell = Editor->GetTopLevelEditor();
      ASSERT_NE(cell, Editor.get());
      for (const char16_t* c = word; *c; ++c) {
        cell->Perform(WM_CHAR, *c, 0);
        if (pace == AfterEachKey) ASSERT_TRUE(WaitParked());
      }
      if (pace == AfterEachWord) ASSERT_TRUE(WaitParked());
      // The cell's place, not its editor: the next cell's editor may be made where the last one was.
      int row = -1, col = -1, nextRow = -1, nextCol = -1;
      table->GetEditedCell(row, col);
      cell->Perform(WM_KEYDOWN, VK_TAB, 0);
      table->GetEditedCell(nextRow, nextCol);
      ASSERT_NE(std::make_pair(nextRow, nextCol), std::make_pair(row, col)) << "Tab stayed in the cell";
    }
    ASSERT_EQ(table->GetCells(0, 1)->GetRVData()->GetItemTextW(0), u"wrold");
    ASSERT_TRUE(WaitParked());
    std::vector<std::string> marked;
    CollectMarked(Data, marked);
    EXPECT_EQ(marked, (std::vector<std::string>{"brwn", "wrold", "ovr"}));
  }
  Editor->EndLiveSpellingThread();
}

// The worker stopped inside a cell during its pass, then the table leaves the document into the
// history (deleted, or its insertion undone): the worker goes back to the document's text from
// the place of the edit, with no error, and checks the rest.
TEST_F(TableLiveSpellingTest, TheWorkerStandingInACellOfATableThatLeavesGoesOnInTheDocument) {
  enum TRoad { Deleted, InsertionUndone };
  for (const TRoad road : {Deleted, InsertionUndone}) {
    SCOPED_TRACE(road == Deleted ? "deleted" : "insertion undone");
    Editor->EndLiveSpellingThread();
    Editor->Clear();
    auto t = TRVTableItemInfo::CreateEx(1, 1, Data);
    TRVTableItemInfo* table = t.get();
    table->GetCells(0, 0)->Clear();
    table->GetCells(0, 0)->AddNL(u"stophere brwn", 0, 0);
    Add(u"before the table");
    if (road == Deleted) Data->AddItem(u"", std::move(t));
    Add(u"after the ovr table");
    Format();
    Editor->ClearUndo();
    if (road == InsertionUndone) {
      Data->SetSelectionBounds(0, 17, 0, 17);
      ASSERT_TRUE(Editor->InsertItem(u"", t.release()));
    }
    ASSERT_EQ(Data->GetItem(1), table);
    TCustomRVData* cell = table->GetCells(0, 0);

    const auto speller = Editor->OnSpellingCheck;
    TRVWordEnumThread* w = nullptr;
    ASSERT_NO_FATAL_FAILURE(StopWorkerAtStopHere(cell, w));

    if (road == Deleted) {
      Data->SetSelectionBounds(1, 0, 1, 1);
      EXPECT_NO_THROW(Editor->DeleteSelection());
    } else {
      EXPECT_NO_THROW(Editor->Undo());
    }
    for (int i = 0; i < Data->ItemCount(); ++i) ASSERT_NE(Data->GetItem(i), table) << "the table left";
    ASSERT_TRUE(WaitParked());
    std::vector<std::string> marked;
    CollectMarked(Data, marked);
    EXPECT_EQ(marked, (std::vector<std::string>{"ovr"}));
    Editor->EndLiveSpellingThread();
    Editor->OnSpellingCheck = speller;
  }
}

// The worker stopped inside a cell during its pass, then the cell is freed with no record kept
// of it: its table deleted outright, its row deleted where no history is kept, the cell that
// holds its table cleared. The worker forgets the cell before it goes (it keeps no place in
// freed memory) and checks the rest of the document.
TEST_F(TableLiveSpellingTest, TheWorkerStandingInACellThatIsFreedGoesOnInTheDocument) {
  enum TRoad { TableDeleted, RowDeletedWithoutHistory, HoldingCellCleared };
  for (const TRoad road : {TableDeleted, RowDeletedWithoutHistory, HoldingCellCleared}) {
    SCOPED_TRACE(road == TableDeleted               ? "table deleted"
                 : road == RowDeletedWithoutHistory ? "row deleted"
                                                    : "cell cleared");
    Editor->EndLiveSpellingThread();
    Editor->Clear();
    Editor->SetUndoLimit(road == RowDeletedWithoutHistory ? 0 : -1);
    Add(u"before the table");
    auto t = TRVTableItemInfo::CreateEx(road == RowDeletedWithoutHistory ? 2 : 1, 1, Data);
    TRVTableItemInfo* table = t.get();
    for (int r = 0; r < table->RowCount(); ++r) {
      table->GetCells(r, 0)->Clear();
      table->GetCells(r, 0)->AddNL(r == 0 ? u"stophere brwn" : u"kept", 0, 0);
    }
    TCustomRVData* cell = table->GetCells(0, 0);
    if (road == HoldingCellCleared) {
      // The worker's cell is in a table inside the cell that is cleared.
      auto outer = TRVTableItemInfo::CreateEx(1, 1, Data);
      TRVTableCellData* holder = outer->GetCells(0, 0);
      holder->Clear();
      holder->AddItem(u"", std::move(t));
      Data->AddItem(u"", std::move(outer));
    } else {
      Data->AddItem(u"", std::move(t));
    }
    Add(u"after the ovr table");
    Format();

    const auto speller = Editor->OnSpellingCheck;
    TRVWordEnumThread* w = nullptr;
    ASSERT_NO_FATAL_FAILURE(StopWorkerAtStopHere(cell, w));

    switch (road) {
      case TableDeleted: Data->DeleteItems(1, 1); break;
      case RowDeletedWithoutHistory:
        table->DeleteRows(0, 1, /*DecreaseHeight=*/false, /*EditCellAfter=*/false);
        ASSERT_EQ(table->RowCount(), 1);
        break;
      case HoldingCellCleared: {
        auto* outer = static_cast<TRVTableItemInfo*>(Data->GetItem(1));
        outer->GetCells(0, 0)->Clear();
        outer->GetCells(0, 0)->AddNL(u"emptied", 0, 0);
        break;
      }
    }
    Format();
    EXPECT_FALSE(w->IsAt(cell, 0));
    Editor->ContinueLiveSpelling();
    ASSERT_TRUE(WaitParked());
    std::vector<std::string> marked;
    CollectMarked(Data, marked);
    EXPECT_EQ(marked, (std::vector<std::string>{"ovr"}));
    Editor->EndLiveSpellingThread();
    Editor->OnSpellingCheck = speller;
  }
}

// A replacement all over a document of paragraphs and a table (every "alpha" by "beta" in one
// undo step, as Replace All makes it, the cells' editors opening on the way), then undone and
// redone: every paragraph and every cell has its wrong word marked again, the first paragraph
// too.
TEST_F(TableLiveSpellingTest, UndoAndRedoOfAReplacementThroughATableLeaveEveryParagraphMarked) {
  constexpr int Before = 30, After = 30, Rows = 3, Cols = 2;
  for (int i = 0; i < Before; ++i) Add(u"teh alpha");
  auto t = TRVTableItemInfo::CreateEx(Rows, Cols, Data);
  TRVTableItemInfo* table = t.get();
  for (int r = 0; r < Rows; ++r)
    for (int c = 0; c < Cols; ++c) {
      table->GetCells(r, c)->Clear();
      table->GetCells(r, c)->AddNL(u"teh alpha", 0, 0);
    }
  Data->AddItem(u"", std::move(t));
  for (int i = 0; i < After; ++i) Add(u"teh alpha");
  Format();
  Editor->StartLiveSpelling();
  ASSERT_TRUE(WaitParked());
  // The paragraphs whose "teh" carries no mark: "p<item>" of the document, "r,c" of a cell (the
  // cell's items may be in its editor).
  const auto unmarked = [&] {
    std::vector<std::string> r;
    for (int i = 0; i < Data->ItemCount(); ++i)
      if (Data->GetItemStyle(i) >= 0 && !Data->GetItem(i)->IsMisspelled(1)) r.push_back("p" + std::to_string(i));
    for (int row = 0; row < Rows; ++row)
      for (int c = 0; c < Cols; ++c)
        if (!table->GetCells(row, c)->GetRVData()->GetItem(0)->IsMisspelled(1))
          r.push_back(std::to_string(row) + "," + std::to_string(c));
    return r;
  };
  const std::vector<std::string> none;
  ASSERT_EQ(unmarked(), none);

  Data->SetSelectionBounds(0, 1, 0, 1);
  Editor->BeginUndoGroup2(rvutInsert);
  int replaced = 0;
  while (Editor->SearchTextW(u"alpha", TRVESearchOptions{rvseoDown, rvseoMatchCase})) {
    Editor->GetTopLevelEditor()->InsertText(u"beta");
    ++replaced;
  }
  Editor->EndUndoGroup2(rvutInsert);
  ASSERT_EQ(replaced, Before + Rows * Cols + After);
  ASSERT_TRUE(WaitParked());
  EXPECT_EQ(unmarked(), none) << "after the replacement";

  const struct {
    const char* Name;
    void (TCustomViroZereEdit::*Step)();
    const char16_t* Text;
  } steps[] = {{"undone", &TCustomViroZereEdit::Undo, u"teh alpha"},
               {"redone", &TCustomViroZereEdit::Redo, u"teh beta"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    (Editor.get()->*step.Step)();
    ProcessMessages(20);
    ASSERT_TRUE(WaitParked());
    EXPECT_EQ(Data->GetItemTextW(0), step.Text);
    EXPECT_EQ(table->GetCells(Rows - 1, Cols - 1)->GetRVData()->GetItemTextW(0), step.Text);
    EXPECT_EQ(unmarked(), none);
  }
  Editor->EndLiveSpellingThread();
}

}  // namespace
