// Footnotes and numbered paragraphs inside the cells of a table in an editor: whatever drops a
// cell, a row or the table (a row or the table deleted, with or without undo, the document
// cleared, another document loaded over it), the document's numbering lists keep only the items
// it still holds, and the notes left are numbered without a gap.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <utility>

#include "engine/document/RVBreakItem.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/layout/DrawLines.h"
#include "engine/tables/NumberingListsTestUtil.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "platform/base/Classes.h"
#include "platform/ui/Input.h"
#include "support/FailingAllocations.h"

namespace {

struct TableNotesAndLists : ::testing::Test {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;
  TRVTableItemInfo* Table = nullptr;

  TRVEditRVData& D() const { return *Editor->GetEditRVData(); }

  static void AddNote(TCustomRVData* Doc, const char16_t* Body) {
    auto* Note = new TRVFootnoteItemInfo(Doc, 0, 1, false);
    Note->GetDocument()->AddNL(Body, 0, 0);
    Note->SetSameAsPrev(true);
    Doc->AddItem(u"", Note);
  }
  static void AddListItem(TCustomRVData* Doc, const char16_t* Text) {
    Doc->AddNL(Text, 0, 0);
    Doc->SetListMarkerInfo(Doc->ItemCount() - 1, 0, 0, 1, 0, false);
  }

  // "a" with a note; a 2 x 1 table: "x" with a note, a numbered "L" with a note; "b" with a note;
  // a numbered "M".
  void SetUp() override {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    Sheet.UseSound = false;
    TRVListLevel* Level = Sheet.ListStyles()->Add()->Levels()->Add();
    Level->ListType = rvlstDecimal;
    Level->FormatString = u"%0:s.";
    Editor = std::make_unique<TViroZereEdit>(nullptr);
    Editor->SetBounds(0, 0, 600, 400);
    Editor->SetStyle(&Sheet);
    TRVEditRVData& d = D();
    d.AddNL(u"a", 0, 0);
    AddNote(&d, u"note a");
    auto T = TRVTableItemInfo::CreateEx(2, 1, &d);
    Table = T.get();
    d.AddItem(u"", std::move(T));
    TRVTableCellData* Top = Table->GetCells(0, 0);
    Top->Clear();
    Top->AddNL(u"x", 0, 0);
    AddNote(Top, u"note x");
    TRVTableCellData* Bottom = Table->GetCells(1, 0);
    Bottom->Clear();
    AddListItem(Bottom, u"L");
    AddNote(Bottom, u"note L");
    d.AddNL(u"b", 0, 0);
    AddNote(&d, u"note b");
    AddListItem(&d, u"M");
    Editor->HandleNeeded();
    Editor->Format();
  }
  void TearDown() override {
    // Clearing frees what is left, the undo records too.
    if (Editor) Editor->Clear();
    if (Editor) {
      EXPECT_TRUE(ListsHoldOnlyLiveItems(&D()));
    }
  }
  int TableItemNo() const { return D().GetItemNo(Table); }
  TRVTableInplaceEdit* Cell() const { return Table->GetInplaceEdit(); }
  // A key as the person presses it, to the cell editor while a cell is edited.
  void Key(WORD VKey, bool Ctrl = false, bool Shift = false) {
    TWinControl* To = Cell() ? static_cast<TWinControl*>(Cell()) : Editor.get();
    std::array<BYTE, 256> State{};
    if (Ctrl) State[VK_CONTROL] = 0x80;
    if (Shift) State[VK_SHIFT] = 0x80;
    SetKeyboardState(State.data());
    To->Perform(WM_KEYDOWN, VKey, 0);
    State = {};
    SetKeyboardState(State.data());
    ProcessMessages();
  }
  // Opens cell (Row, 0) with the caret after its last item.
  void EditCellAtEnd(int Row) {
    Table->EditCell(Row, 0);
    ASSERT_TRUE(Cell());
    TRVEditRVData* Data = Cell()->GetEditRVData();
    const int i = Data->ItemCount() - 1;
    Data->SetSelectionBounds(i, Data->GetOffsAfterItem(i), i, Data->GetOffsAfterItem(i));
    Data->ChangeCaret();
  }
  // Ctrl+Z until neither the document nor an edited cell has a step left.
  void UndoEverything() {
    for (int Guard = 0; Guard < 20; ++Guard) {
      const bool More = Editor->UndoAction() != rvutNone || (Cell() && Cell()->UndoAction() != rvutNone);
      if (!More) return;
      Key('Z', /*Ctrl=*/true);
    }
    ADD_FAILURE() << "the steps never ran out";
  }
  std::string SavedRVF() {
    TMemoryStream s;
    EXPECT_TRUE(Editor->SaveRVFToStream(&s, false));
    return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
  }
  // The document saved, read over another document (the caret at its end) and saved again: the
  // same bytes.
  void ReadsBackOverAnotherDocument() {
    const std::string Saved = SavedRVF();
    for (int i = 0; i < 12; ++i) D().AddNL(u"another paragraph", 0, 0);
    Editor->Format();
    const int Last = D().ItemCount() - 1;
    D().SetSelectionBounds(Last, D().GetOffsAfterItem(Last), Last, D().GetOffsAfterItem(Last));
    D().ChangeCaret();
    ReadsBack(Saved);
  }
  // Saved read into the editor and saved again: the same bytes.
  void ReadsBack(const std::string& Saved) {
    TMemoryStream s;
    s.WriteBuffer(Saved.data(), static_cast<std::int64_t>(Saved.size()));
    s.SetPosition(0);
    ASSERT_TRUE(Editor->LoadRVFFromStream(&s));
    Editor->Format();
    EXPECT_EQ(SavedRVF(), Saved);
  }
};

TEST_F(TableNotesAndLists, TheDocumentAsBuiltIsListedAndNumbered) {
  EXPECT_TRUE(ListsHoldOnlyLiveItems(&D()));
  EXPECT_EQ(SequenceTexts(&D()), "1 2 3 4");
  ASSERT_TRUE(D().GetMarkers(false));
  EXPECT_EQ(D().GetMarkers(false)->Count(), 2);
}

// Each way of dropping the table's second row or the whole table, with the notes left after it.
struct TDropCase {
  const char* Name;
  std::function<void(TableNotesAndLists&)> Drop;
  const char* NotesAfter;
  int MarkersAfter;
};

TEST_F(TableNotesAndLists, DroppedCellsRowsAndTablesLeaveTheLists) {
  const TDropCase Cases[] = {
      {"row deleted without undo",
       [](TableNotesAndLists& t) {
         t.Editor->SetUndoLimit(0);
         t.Table->DeleteRows(1, 1, false, false);
       },
       "1 2 3", 1},
      {"row deleted with undo",
       [](TableNotesAndLists& t) {
         t.Table->DeleteRows(1, 1, false, false);
         ASSERT_GT(t.D().UndoList->Count(), 0);
       },
       "1 2 3", 1},
      {"table deleted with undo",
       [](TableNotesAndLists& t) {
         const int No = t.TableItemNo();
         t.D().SetSelectionBounds(No, 0, No, 1);
         t.Editor->DeleteSelection();
         ASSERT_EQ(t.TableItemNo(), -1);
       },
       "1 2", 1},
      {"table deleted, then the undo list freed",
       [](TableNotesAndLists& t) {
         const int No = t.TableItemNo();
         t.D().SetSelectionBounds(No, 0, No, 1);
         t.Editor->DeleteSelection();
         t.Editor->ClearUndo();
       },
       "1 2", 1},
      {"document cleared", [](TableNotesAndLists& t) { t.Editor->Clear(); }, "", 0},
      {"document cleared while the cell is edited",
       [](TableNotesAndLists& t) {
         t.Table->EditCell(1, 0);
         ASSERT_TRUE(t.Table->GetInplaceEdit());
         t.Editor->Clear();
       },
       "", 0},
      {"row deleted while its cell is edited",
       [](TableNotesAndLists& t) {
         t.Table->EditCell(1, 0);
         t.Editor->SetUndoLimit(0);
         t.Table->DeleteRows(1, 1, false, false);
       },
       "1 2 3", 1},
  };
  for (const TDropCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    c.Drop(*this);
    EXPECT_TRUE(ListsHoldOnlyLiveItems(&D()));
    EXPECT_EQ(SequenceTexts(&D()), c.NotesAfter);
    TRVMarkerList* Markers = D().GetMarkers(false);
    EXPECT_EQ(Markers ? Markers->Count() : 0, c.MarkersAfter);
  }
}

// A table freed while memory runs out (a read that ran out of it frees what it had built) ends
// no program, however deep its notes and numbered paragraphs sit: they leave the document's lists
// all the same.
TEST_F(TableNotesAndLists, ATableFreedWhileMemoryRunsOutStillLeavesTheLists) {
  // A table of the document's that the document does not hold yet, a table in its cell.
  auto Loose = TRVTableItemInfo::CreateEx(1, 1, &D());
  TRVTableCellData* Cell = Loose->GetCells(0, 0);
  Cell->Clear();
  AddListItem(Cell, u"N");
  AddNote(Cell, u"note N");
  auto Inner = TRVTableItemInfo::CreateEx(1, 1, Cell);
  TRVTableCellData* InnerCell = Inner->GetCells(0, 0);
  InnerCell->Clear();
  AddNote(InnerCell, u"note deep");
  Cell->AddItem(u"", std::move(Inner));
  ASSERT_EQ(D().GetSeqList(false)->Count(), 6);
  ASSERT_EQ(D().GetMarkers(false)->Count(), 3);
  {
    failing_allocations::TEveryAllocationFails fail;
    Loose.reset();
  }
  EXPECT_TRUE(ListsHoldOnlyLiveItems(&D()));
  EXPECT_EQ(D().GetSeqList(false)->Count(), 4);
  EXPECT_EQ(D().GetMarkers(false)->Count(), 2);
}

TEST_F(TableNotesAndLists, UndoingADeletedRowOrTableListsItsItemsAgain) {
  for (bool WholeTable : {false, true}) {
    SCOPED_TRACE(WholeTable ? "table" : "row");
    TearDown();
    SetUp();
    if (WholeTable) {
      const int No = TableItemNo();
      D().SetSelectionBounds(No, 0, No, 1);
      Editor->DeleteSelection();
    } else {
      Table->DeleteRows(1, 1, false, false);
    }
    Editor->Undo();
    EXPECT_TRUE(ListsHoldOnlyLiveItems(&D()));
    EXPECT_EQ(SequenceTexts(&D()), "1 2 3 4");
    Editor->Redo();
    EXPECT_TRUE(ListsHoldOnlyLiveItems(&D()));
    EXPECT_EQ(SequenceTexts(&D()), WholeTable ? "1 2" : "1 2 3");
  }
}

// A column's cells merged, then Ctrl+Z and Ctrl+Shift+Z: the numbered item and the note of the
// lower cell, which go into the cell above, come before those of the cell to its right, and the
// numbering lists follow them there and back.
TEST_F(TableNotesAndLists, CellsMergedDownListTheirItemsInTheDocumentsOrder) {
  // A column to the right whose upper cell holds a numbered "K" with a note.
  Table->EditCell(0, 0);
  Table->InsertColsRight(1);
  Table->CloseInplace(/*Unchoose=*/true);
  ASSERT_EQ(Table->ColCount(), 2);
  TRVTableCellData* Right = Table->GetCells(0, 1);
  Right->Clear();
  AddListItem(Right, u"K");
  AddNote(Right, u"note K");
  auto* K = dynamic_cast<TRVMarkerItemInfo*>(Right->GetItem(0));
  ASSERT_TRUE(K);
  Table->Changed();
  Editor->Format();
  Editor->ClearUndo();
  ASSERT_TRUE(ListedInTheDocumentsOrder(&D()));
  const std::string Before = SavedRVF();
  Table->MergeCells(0, 0, /*ColSpan=*/1, /*RowSpan=*/2, /*AllowMergeRC=*/true);
  ASSERT_EQ(Table->GetCells(0, 0)->GetRowSpan(), 2);
  EXPECT_TRUE(ListedInTheDocumentsOrder(&D()));
  EXPECT_EQ(K->DisplayString(), u"2.");
  Key('Z', /*Ctrl=*/true);
  EXPECT_TRUE(ListedInTheDocumentsOrder(&D()));
  EXPECT_EQ(K->DisplayString(), u"1.");
  EXPECT_EQ(SavedRVF(), Before);
  Key('Z', /*Ctrl=*/true, /*Shift=*/true);
  EXPECT_TRUE(ListedInTheDocumentsOrder(&D()));
  EXPECT_EQ(K->DisplayString(), u"2.");
}

// A column deleted, then Ctrl+Z and Ctrl+Shift+Z: the notes and numbered paragraphs of its cells
// are listed again in the order of the document, whatever the upper cell holds.
TEST_F(TableNotesAndLists, UndoingDeletedColumnsListsTheirItemsAgain) {
  const struct {
    const char* Name;
    bool ListItemAbove;
  } Cases[] = {{"a note above a list item", false}, {"list items above and below", true}};
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    if (c.ListItemAbove) {
      AddListItem(Table->GetCells(0, 0), u"K");
      Table->Changed();
      Editor->Format();
    }
    Table->EditCell(0, 0);
    Table->InsertColsRight(1);
    Table->CloseInplace(/*Unchoose=*/true);
    ASSERT_EQ(Table->ColCount(), 2);
    const std::string Before = SavedRVF();
    Table->DeleteCols(0, 1, /*DecreaseWidth=*/false, /*EditCellAfter=*/false);
    EXPECT_EQ(SequenceTexts(&D()), "1 2");
    Key('Z', /*Ctrl=*/true);
    EXPECT_TRUE(ListsHoldOnlyLiveItems(&D()));
    EXPECT_EQ(SequenceTexts(&D()), "1 2 3 4");
    auto* Last = dynamic_cast<TRVMarkerItemInfo*>(D().GetItem(D().ItemCount() - 2));
    ASSERT_TRUE(Last);
    EXPECT_EQ(Last->DisplayString(), c.ListItemAbove ? u"3." : u"2.");
    EXPECT_EQ(SavedRVF(), Before);
    Key('Z', /*Ctrl=*/true, /*Shift=*/true);
    EXPECT_TRUE(ListsHoldOnlyLiveItems(&D()));
    EXPECT_EQ(SequenceTexts(&D()), "1 2");
  }
}

// A note deleted or inserted in a cell, the cell left, then every step undone and redone: the note
// comes back into (or leaves) a cell editor opened anew, long after the one it was taken from is
// gone, and the document is as it was each way.
TEST_F(TableNotesAndLists, NotesDeletedOrInsertedInACellComeBackThroughUndoAfterTheCellIsLeft) {
  const std::string Original = SavedRVF();
  for (bool Insert : {false, true}) {
    SCOPED_TRACE(Insert ? "inserted" : "deleted");
    TearDown();
    SetUp();
    EditCellAtEnd(0);
    if (Insert) {
      TRVEditRVData* Data = Cell()->GetEditRVData();
      ASSERT_TRUE(Cell()->InsertItem(u"", new TRVFootnoteItemInfo(Data, 0, 1, false)));
      EXPECT_EQ(SequenceTexts(&D()), "1 2 3 4 5");
    } else {
      Key(VK_BACK);  // the note goes
      EXPECT_EQ(SequenceTexts(&D()), "1 2 3");
    }
    Key(VK_RIGHT);  // out of the cell: its editor is freed
    Key(VK_DOWN);
    UndoEverything();
    EXPECT_TRUE(ListsHoldOnlyLiveItems(&D()));
    EXPECT_EQ(SequenceTexts(&D()), "1 2 3 4");
    Table->CloseInplace(/*Unchoose=*/true);
    EXPECT_EQ(SavedRVF(), Original);
    // And the step again, then the lists freed with the document.
    for (int Guard = 0;
         Guard < 20 && (Editor->RedoAction() != rvutNone || (Cell() && Cell()->RedoAction() != rvutNone)); ++Guard)
      Key('Z', /*Ctrl=*/true, /*Shift=*/true);
    EXPECT_TRUE(ListsHoldOnlyLiveItems(&D()));
    EXPECT_EQ(SequenceTexts(&D()), Insert ? "1 2 3 4 5" : "1 2 3");
  }
}

// A table inside a cell, deleted there; the cell is left, then the undo list holding the inner
// table is freed (cleared, and with the editor): nothing of the freed cell editor is touched.
TEST_F(TableNotesAndLists, ATableDeletedInACellIsFreedWithTheUndoListAfterTheCellIsLeft) {
  for (bool Destroy : {false, true}) {
    SCOPED_TRACE(Destroy ? "editor destroyed" : "undo cleared");
    TearDown();
    SetUp();
    EditCellAtEnd(0);
    TRVEditRVData* Data = Cell()->GetEditRVData();
    auto Inner = TRVTableItemInfo::CreateEx(1, 2, Data);
    Inner->GetCells(0, 0)->Clear();
    Inner->GetCells(0, 0)->AddNL(u"in", 0, 0);
    AddNote(Inner->GetCells(0, 0), u"inner note");
    ASSERT_TRUE(Cell()->InsertItem(u"", Inner.release()));
    ASSERT_EQ(SequenceTexts(&D()), "1 2 3 4 5");
    const int No = Data->ItemCount() - 1;
    ASSERT_NE(dynamic_cast<TRVTableItemInfo*>(Data->GetItem(No)), nullptr);
    Data->SetSelectionBounds(No, 0, No, 1);
    Cell()->DeleteSelection();
    EXPECT_EQ(SequenceTexts(&D()), "1 2 3 4");
    Table->CloseInplace(/*Unchoose=*/true);
    ASSERT_EQ(Cell(), nullptr);
    if (Destroy) {
      Editor.reset();
      return;
    }
    Editor->ClearUndo();
    EXPECT_TRUE(ListsHoldOnlyLiveItems(&D()));
    EXPECT_EQ(SequenceTexts(&D()), "1 2 3 4");
  }
}

// A table or a line inserted before a note that starts a paragraph: what follows the full-width
// item starts a paragraph of its own, and the document reads back from RVF as it was saved.
TEST_F(TableNotesAndLists, WhatFollowsATableInsertedBeforeANoteStartsAParagraph) {
  const struct {
    const char* Name;
    std::function<TCustomRVItemInfo*(TRVEditRVData*)> Make;
  } Cases[] = {
      {"table", [](TRVEditRVData* d) { return TRVTableItemInfo::CreateEx(1, 2, d).release(); }},
      {"line", [](TRVEditRVData* d) { return new TRVBreakItemInfo(d); }},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    // A last paragraph that starts with a note: [note] "tail".
    AddNote(&D(), u"note c");
    D().GetItem(D().ItemCount() - 1)->SetSameAsPrev(/*Value=*/false);
    D().AddNL(u"tail", 0, -1);
    Editor->Format();
    const int NoteNo = D().ItemCount() - 2;
    ASSERT_TRUE(D().IsParaStart(NoteNo));
    D().SetSelectionBounds(NoteNo, 0, NoteNo, 0);
    ASSERT_TRUE(Editor->InsertItem(u"", c.Make(&D())));
    ASSERT_TRUE(D().GetItem(NoteNo)->GetBoolValue(rvbpFullWidth));
    EXPECT_TRUE(D().IsParaStart(NoteNo + 1));
    EXPECT_EQ(SequenceTexts(&D()), "1 2 3 4 5");
    ReadsBack(SavedRVF());
  }
}

// A table inserted where a list item's text starts (the caret after the marker or before the
// text) is a paragraph of its own before the text; the document saved reads back into an editor
// that held another document.
TEST_F(TableNotesAndLists, ATableInsertedAtAListItemsStartIsAParagraphOfItsOwn) {
  const struct {
    const char* Name;
    int Way;  // 0: after the marker, 1: before the text, 2: Home, 3: Left, 4: the text selected,
              // 5: a selection from the text's start back into the paragraphs before, 6: from the
              // marker's end on into paragraphs after the list item, 7: to the end of one
  } Cases[] = {{"the caret after the marker", 0},
               {"the caret before the text", 1},
               {"Home from inside the text", 2},
               {"Left from after the first letter", 3},
               {"over the list item's text selected", 4},
               {"over a selection that ends at the list item's text", 5},
               {"over a selection from the marker into the paragraphs after", 6},
               {"over a selection from the marker to the end of a paragraph after", 7}};
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    const int TextNo = D().ItemCount() - 1;  // "M", after its marker
    ASSERT_EQ(D().GetItem(TextNo - 1)->StyleNo, ItemKindListMarker);
    if (c.Way == 0)
      D().SetSelectionBounds(TextNo - 1, 1, TextNo - 1, 1);
    else if (c.Way == 1)
      D().SetSelectionBounds(TextNo, D().GetOffsBeforeItem(TextNo), TextNo, D().GetOffsBeforeItem(TextNo));
    else if (c.Way == 4)
      D().SetSelectionBounds(TextNo, D().GetOffsBeforeItem(TextNo), TextNo, D().GetOffsAfterItem(TextNo));
    else if (c.Way == 5)
      D().SetSelectionBounds(TextNo, D().GetOffsBeforeItem(TextNo), 0, D().GetOffsBeforeItem(0) + 1);
    else if (c.Way == 6 || c.Way == 7) {
      for (const char16_t* Text : {u"one", u"two", u"three"}) D().AddNL(Text, 0, 0);
      D().AddNL(u"M", 0, 0);
      Editor->Format();
      const int End = D().ItemCount() - 2;
      D().SetSelectionBounds(TextNo - 1, 1, End, c.Way == 6 ? 2 : D().GetOffsAfterItem(End));
    } else
      D().SetSelectionBounds(TextNo, 2, TextNo, 2);
    D().ChangeCaret();
    if (c.Way == 2) Key(VK_HOME);
    if (c.Way == 3) Key(VK_LEFT);
    ASSERT_TRUE(Editor->InsertItem(u"", TRVTableItemInfo::CreateEx(1, 2, &D()).release()));
    int TableNo = -1;
    for (int i = 0; i < D().ItemCount(); ++i)
      if (D().GetItem(i)->GetBoolValue(rvbpFullWidth) && D().GetItem(i) != Table) TableNo = i;
    ASSERT_GE(TableNo, 0);
    EXPECT_TRUE(D().IsParaStart(TableNo)) << "a table starts its paragraph";
    EXPECT_EQ(D().GetItemTextW(D().ItemCount() - 1), c.Way == 4 ? u"" : u"M");
    EXPECT_TRUE(ListsHoldOnlyLiveItems(&D()));
    ReadsBackOverAnotherDocument();
  }
}

// A selection from a list item's text to the start of a table after it, in the document and in a
// cell, replaced by each edit that takes a selection away: the list item keeps a text of its own
// (its marker never stands alone or before a table), a table inserted is a paragraph of its own,
// and the document saved reads back into an editor that held another.
TEST_F(TableNotesAndLists, ASelectionFromAListItemsTextToATableKeepsTheItemsParagraph) {
  enum TEdit { TableInserted, Deleted, TypedOver, TextInserted };
  const struct {
    const char* Name;
    TEdit Edit;
    bool Backwards, InCell;
  } Cases[] = {{"a table inserted", TableInserted, false, false},
               {"a table inserted over the selection made backwards", TableInserted, true, false},
               {"Delete", Deleted, false, false},
               {"a letter typed over it", TypedOver, true, false},
               {"text with line ends inserted", TextInserted, false, false},
               {"a table inserted in a cell", TableInserted, false, true},
               {"Delete in a cell", Deleted, true, true}};
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    // After the list item, a paragraph with a note, then a table: "M" "one"[note] [table].
    TCustomRVData* Doc = c.InCell ? static_cast<TCustomRVData*>(Table->GetCells(1, 0)) : &D();
    Doc->AddNL(u"one", 0, 0);
    AddNote(Doc, u"note one");
    Doc->AddItem(u"", TRVTableItemInfo::CreateEx(1, 2, Doc).release());
    Table->Changed();
    Editor->Format();
    TCustomViroZereEdit* E = Editor.get();
    if (c.InCell) {
      Table->EditCell(1, 0);
      ASSERT_TRUE(Cell());
      E = Cell();
    }
    TRVEditRVData& d = *E->GetEditRVData();
    const int TableNo = d.ItemCount() - 1;
    int TextNo = TableNo;
    while (TextNo > 0 && d.GetItem(TextNo - 1)->StyleNo != ItemKindListMarker) --TextNo;
    ASSERT_GT(TextNo, 0);
    if (c.Backwards)
      d.SetSelectionBounds(TableNo, 0, TextNo, d.GetOffsBeforeItem(TextNo));
    else
      d.SetSelectionBounds(TextNo, d.GetOffsBeforeItem(TextNo), TableNo, 0);
    d.ChangeCaret();
    switch (c.Edit) {
      case TableInserted: ASSERT_TRUE(E->InsertItem(u"", TRVTableItemInfo::CreateEx(1, 2, &d).release())); break;
      case Deleted: Key(VK_DELETE); break;
      case TypedOver: E->Perform(WM_CHAR, u'z', 0); break;
      case TextInserted: E->InsertText(u"x\r\ny"); break;
    }
    for (int i = 0; i < d.ItemCount(); ++i) {
      if (d.GetItem(i)->StyleNo == ItemKindListMarker) {
        EXPECT_TRUE(i + 1 < d.ItemCount() && !d.IsParaStart(i + 1) && !d.GetItem(i + 1)->GetBoolValue(rvbpFullWidth))
            << "marker " << i << " has no text of its own";
      }
      if (d.GetItem(i)->GetBoolValue(rvbpFullWidth)) {
        EXPECT_TRUE(d.IsParaStart(i)) << "table " << i << " continues a paragraph";
      }
    }
    EXPECT_TRUE(ListsHoldOnlyLiveItems(&D()));
    if (c.InCell) Table->CloseInplace(/*Unchoose=*/true);
    ReadsBackOverAnotherDocument();
  }
}

// A cell emptied in a document that stays: the notes and numbered paragraphs after it count again.
TEST_F(TableNotesAndLists, ACellClearedInTheDocumentRenumbersWhatFollows) {
  auto* Last = dynamic_cast<TRVMarkerItemInfo*>(D().GetItem(D().ItemCount() - 2));
  ASSERT_TRUE(Last);
  EXPECT_EQ(Last->DisplayString(), u"2.");
  Table->GetCells(1, 0)->Clear();
  EXPECT_TRUE(ListsHoldOnlyLiveItems(&D()));
  EXPECT_EQ(SequenceTexts(&D()), "1 2 3");
  EXPECT_EQ(Last->DisplayString(), u"1.");
}

// Another document read into the editor: the cleared cells' notes and markers are gone from the
// lists before the new document's are counted.
TEST_F(TableNotesAndLists, ADocumentLoadedOverTheTableIsListedAlone) {
  const std::string Saved = SavedRVF();
  for (int Round = 0; Round < 2; ++Round) {
    TMemoryStream s;
    s.WriteBuffer(Saved.data(), static_cast<std::int64_t>(Saved.size()));
    s.SetPosition(0);
    // The second time, over a cell being edited.
    if (Round == 1) {
      Table = dynamic_cast<TRVTableItemInfo*>(D().GetItem(2));
      ASSERT_TRUE(Table);
      Table->EditCell(1, 0);
      ASSERT_TRUE(Table->GetInplaceEdit());
    }
    ASSERT_TRUE(Editor->LoadRVFFromStream(&s));
    Editor->Format();
    EXPECT_TRUE(ListsHoldOnlyLiveItems(&D()));
    EXPECT_EQ(SequenceTexts(&D()), "1 2 3 4");
  }
}

}  // namespace

// An edit that takes notes out of the numbering or puts them in, then the edit undone and redone:
// rows or columns holding notes dropped by a table command, and notes deleted or pasted in the
// text and in a cell. The last note goes from "10" to a number of one digit or back, and its mark
// is laid out as wide as a full formatting lays it out every time. When the last note begins a
// paragraph of its own, the renumbered range of the edit ends there.
TEST_F(TableNotesAndLists, ANoteRenumberedByATableCommandIsLaidOutWithItsNewWidth) {
  // "a" with its note, copied, and pasted before "b" or at the start of the top cell.
  const auto PasteFirstNote = [](TableNotesAndLists& T, bool InCell) {
    T.D().SetSelectionBounds(0, T.D().GetOffsBeforeItem(0), 1, T.D().GetOffsAfterItem(1));
    TMemoryStream s;
    ASSERT_TRUE(T.Editor->SaveRVFToStream(&s, /*SelectionOnly=*/true));
    TCustomViroZereEdit* Into = T.Editor.get();
    TRVEditRVData* At = &T.D();
    int ItemNo = T.TableItemNo() + 1;
    if (InCell) {
      T.Table->EditCell(0, 0);
      ASSERT_TRUE(T.Cell());
      Into = T.Cell();
      At = T.Cell()->GetEditRVData();
      ItemNo = 0;
    }
    At->SetSelectionBounds(ItemNo, At->GetOffsBeforeItem(ItemNo), ItemNo, At->GetOffsBeforeItem(ItemNo));
    s.SetPosition(0);
    ASSERT_TRUE(Into->InsertRVFFromStreamEd(&s));
  };
  const struct {
    const char* Name;
    bool Columns;
    // Notes 5 to 10 at the end of the document, or 5 to 9 when the edit adds one.
    bool AddsANote;
    // The last note begins a paragraph.
    bool LastNoteAlone;
    std::function<void(TableNotesAndLists&)> Edit;
  } Cases[] = {
      {"Delete Rows", false, false, false, nullptr},
      {"Delete Columns", true, false, false, nullptr},
      {"a note deleted in the text", false, false, true,
       [](TableNotesAndLists& T) {
         T.D().SetSelectionBounds(0, T.D().GetOffsBeforeItem(0), 1, T.D().GetOffsAfterItem(1));
         T.Editor->DeleteSelection();
       }},
      {"a note pasted in the text", false, true, true,
       [&](TableNotesAndLists& T) { PasteFirstNote(T, /*InCell=*/false); }},
      {"a note deleted in a cell", false, false, true,
       [](TableNotesAndLists& T) {
         T.Table->EditCell(0, 0);
         ASSERT_TRUE(T.Cell());
         TRVEditRVData* Data = T.Cell()->GetEditRVData();
         Data->SetSelectionBounds(0, Data->GetOffsBeforeItem(0), 1, Data->GetOffsAfterItem(1));
         T.Cell()->DeleteSelection();
       }},
      {"a note pasted in a cell", false, true, true,
       [&](TableNotesAndLists& T) { PasteFirstNote(T, /*InCell=*/true); }},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    for (int i = 0; i < (c.AddsANote ? 5 : 6); ++i) AddNote(&D(), u"n");
    if (c.LastNoteAlone) D().GetItem(D().ItemCount() - 1)->SetSameAsPrev(false);
    if (c.Columns) {
      Table->EditCell(0, 0);
      Table->InsertColsRight(1);
      Table->CloseInplace(/*Unchoose=*/true);
    }
    Editor->Format();
    auto* Last = dynamic_cast<TRVFootnoteItemInfo*>(D().GetItem(D().ItemCount() - 1));
    ASSERT_TRUE(Last);
    const int Before = Last->Counter;
    ASSERT_EQ(Before, c.AddsANote ? 9 : 10);
    // The mark's width as laid out, and as a full formatting lays it out (a cell being edited is
    // closed first, as the full formatting would close it).
    const auto WidthAsLaidOutAndInFull = [&] {
      const int Partial = D().DrawItems->Get(Last->DrawItemNo)->Width;
      if (Cell()) Table->CloseInplace(/*Unchoose=*/true);
      Editor->Format();
      return std::make_pair(Partial, D().DrawItems->Get(Last->DrawItemNo)->Width);
    };
    const int Initial = WidthAsLaidOutAndInFull().second;
    if (c.Edit) {
      c.Edit(*this);
    } else {
      const int ItemNo = TableItemNo();
      int ModifyData = 0;
      Editor->BeginItemModify(ItemNo, ModifyData);
      if (c.Columns)
        Table->DeleteCols(0, 1, /*DecreaseWidth=*/false, /*EditCellAfter=*/false);
      else
        Table->DeleteRows(0, 1, /*DecreaseHeight=*/false, /*EditCellAfter=*/false);
      Editor->EndItemModify(ItemNo, ModifyData);
      Editor->Change();
    }
    ProcessMessages();
    const int After = Last->Counter;
    ASSERT_EQ(After < 10, Before == 10);
    auto [Partial, Full] = WidthAsLaidOutAndInFull();
    EXPECT_NE(Full, Initial);
    EXPECT_EQ(Partial, Full) << "after the edit";
    Key('Z', /*Ctrl=*/true);
    ASSERT_EQ(Last->Counter, Before);
    std::tie(Partial, Full) = WidthAsLaidOutAndInFull();
    EXPECT_EQ(Full, Initial);
    EXPECT_EQ(Partial, Full) << "after undo";
    Key('Z', /*Ctrl=*/true, /*Shift=*/true);
    ASSERT_EQ(Last->Counter, After);
    std::tie(Partial, Full) = WidthAsLaidOutAndInFull();
    EXPECT_EQ(Partial, Full) << "after redo";
  }
}
