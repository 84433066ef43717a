// A note's text holding a table with a numbered list item in a cell, emptied on every road (the
// note's text put back by undo and by redo, written back when the note is left, a document cleared
// in its editor): the numbering lists keep no marker of the emptied cells, and the pages painted
// after it read none. A numbered list pasted as RTF into a paragraph of the note's text (and of
// the main text and a cell) keeps every marker at its paragraph's start.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "NotesTestUtil.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/layout/DrawLines.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/NumberingListsTestUtil.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/tables/RVTableCellEditor.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Input.h"
#include "support/ListMarkers.h"

namespace {

// A 1 x 2 table whose first cell holds a numbered item and a footnote, made for Doc.
std::unique_ptr<TRVTableItemInfo> TableWithAListItem(TCustomRVData* Doc, bool WithNote) {
  auto table = TRVTableItemInfo::CreateEx(1, 2, Doc);
  TRVTableCellData* cell = table->GetCells(0, 0);
  cell->Clear();
  cell->AddNL(u"numbered", 0, 0);
  cell->SetListMarkerInfo(cell->ItemCount() - 1, 0, 0, 1, 0, /*AUseStartFrom=*/false);
  if (WithNote) {
    auto* note = new TRVFootnoteItemInfo(cell, 0, 1, /*AReset=*/false);
    note->GetDocument()->AddNL(u"a cell's note", 0, 0);
    note->SetSameAsPrev(/*Value=*/true);
    cell->AddItem(u"", note);
  }
  return table;
}

// A numbered list in the document's style sheet (list 0).
void AddNumberedList(TNotesDoc& t) {
  TRVListLevel* level = t.Main->GetStyle()->ListStyles()->Add()->Levels()->Add();
  level->ListType = rvlstDecimal;
  level->FormatString = u"%0:s.";
}

// How many list markers D's marker list holds.
int ListedMarkers(TCustomRVData* D) {
  const TRVMarkerList* markers = D->GetMarkers(/*AllowCreate=*/false);
  return markers ? markers->Count() : 0;
}

// The footnotes of the first page painted, as the pages paint them (a note taken into the painting
// editor).
void PaintFootnotes(TNotesDoc& t) {
  TBitmap bmp(400, 300);
  t.SRV->DrawFootnotes(bmp.GetCanvas(), 1, /*ForMetafile=*/false, 0, 0, 1, 1, /*UseWordPainters=*/false,
                       /*Printing=*/false, TRect(0, 0, 400, 300));
}

TEST(ListsInNoteText, EmptyingADocumentHoldingCellsLeavesNoMarkerOfThemListed) {
  enum TRoad { NoteTextUndone, NoteTextRedone, NoteLeft, MainCleared, NoteEditorCleared };
  const std::pair<const char*, TRoad> roads[] = {
      {"the note's text undone", NoteTextUndone},
      {"the note's text redone", NoteTextRedone},
      {"the note left after an edit", NoteLeft},
      {"the main text cleared", MainCleared},
      {"the open note's editor cleared", NoteEditorCleared},
  };
  for (const auto& [name, road] : roads) {
    SCOPED_TRACE(name);
    TNotesDoc t;
    AddNumberedList(t);
    t.Para(u"text");
    TCustomRVNoteItemInfo* note = t.Note<TRVFootnoteItemInfo>(1, u"the note");
    auto outer = TableWithAListItem(t.Doc(), /*WithNote=*/true);
    t.Doc()->AddItem(u"", outer.release());
    t.Para(u"more text");
    t.Paginate();
    // The table goes into the note through its editor, as a paste puts it there; the note is left
    // (its text written back) and painted.
    const auto open = [&] {
      TCustomRVData* h = note->GetParentRVData();
      TCustomViroZereEdit* e = t.SRV->StartEditNote(h, h->GetItemNo(note), /*ScrollToNote=*/false);
      if (e) e->SetSelectionBounds(0, 1, 0, 1);
      return e;
    };
    TCustomViroZereEdit* n = open();
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(n->InsertItem(u"", TableWithAListItem(n->GetRVData(), /*WithNote=*/false).release()));
    t.SRV->ReturnToNote();
    PaintFootnotes(t);
    switch (road) {
      case NoteTextUndone: t.Main->Undo(); break;
      case NoteTextRedone:
        t.Main->Undo();
        PaintFootnotes(t);
        t.Main->Redo();
        PaintFootnotes(t);
        t.Main->Undo();
        break;
      case NoteLeft:
        n = open();
        ASSERT_NE(n, nullptr);
        n->InsertText(u"x");
        t.SRV->ReturnToNote();
        break;
      case MainCleared: t.Main->Clear(); break;
      case NoteEditorCleared:
        n = open();
        ASSERT_NE(n, nullptr);
        n->Clear();
        break;
    }
    ProcessMessages();
    EXPECT_TRUE(ListsHoldOnlyLiveItems(t.Doc()));
    if (road != MainCleared) {
      EXPECT_TRUE(ListsHoldOnlyLiveItems(note->GetDocument()));
    }
    EXPECT_TRUE(ListsHoldOnlyLiveItems(t.SRV->RVNPaint->GetRVData()));
    if (t.SRV->GetRVNote()) {
      EXPECT_TRUE(ListsHoldOnlyLiveItems(t.SRV->GetRVNote()->GetRVData()));
    }
    if (road != MainCleared) PaintFootnotes(t);
  }
}

// A numbered list pasted as RTF or in the native format into the middle of a paragraph, in the main
// text, in a cell and in a note's editor: each list item is a paragraph of its own, its marker
// first, and the document saved reads back as it was.
TEST(ListsInNoteText, AListPastedIntoAParagraphStartsItsOwnParagraphs) {
  enum TPlace { MainText, Cell, Note };
  const std::pair<const char*, TPlace> places[] = {{"the main text", MainText}, {"a cell", Cell}, {"a note", Note}};
  for (const bool native : {false, true})
    for (const auto& [name, place] : places) {
      SCOPED_TRACE(std::string(name) + (native ? ", native" : ", RTF"));
      TNotesDoc t;
      AddNumberedList(t);
      t.Para(u"the text of the document");
      TCustomRVNoteItemInfo* note = t.Note<TRVFootnoteItemInfo>(1, u"the note's text");
      auto table = TRVTableItemInfo::CreateEx(1, 2, t.Doc());
      TRVTableItemInfo* tbl = table.get();
      t.Doc()->AddItem(u"", table.release());
      for (const char16_t* item : {u"first item", u"second item"}) {
        t.Para(item);
        t.Doc()->SetListMarkerInfo(t.Doc()->ItemCount() - 1, 0, 0, 1, 0, /*AUseStartFrom=*/false);
      }
      t.Paginate();
      // The two list items copied.
      const int last = t.Doc()->ItemCount() - 1;
      t.Main->SetSelectionBounds(last - 3, 0, last, t.Doc()->GetOffsAfterItem(last));
      TRVMemoryStream rtf;
      ASSERT_TRUE(native ? t.Main->SaveRVFToStream(&rtf, /*SelectionOnly=*/true)
                         : t.Main->SaveRTFToStream(&rtf, /*SelectionOnly=*/true));
      TCustomViroZereEdit* e = t.Main;
      if (place == Note) {
        e = t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(note), /*ScrollToNote=*/false);
      } else if (place == Cell) {
        tbl->EditCell(0, 1);
        e = tbl->GetInplaceEdit();
        ASSERT_NE(e, nullptr);
        e->InsertText(u"the cell's text");
      }
      ASSERT_NE(e, nullptr);
      // In the first paragraph, after its fourth letter.
      e->SetSelectionBounds(0, 5, 0, 5);
      rtf.SetPosition(0);
      ASSERT_TRUE(native ? e->InsertRVFFromStreamEd(&rtf) : e->InsertRTFFromStreamEd(&rtf));
      EXPECT_EQ(MarkersOutOfPlace(e->GetRVData()), "");
      if (place == Note) t.SRV->ReturnToNote();
      if (place == Cell) tbl->CloseInplace(/*Unchoose=*/true);
      EXPECT_EQ(MarkersOutOfPlace(place == Note   ? note->GetDocument()
                                  : place == Cell ? tbl->GetCells(0, 1)
                                                  : t.Doc()),
                "");
      TRVMemoryStream saved;
      ASSERT_TRUE(t.Main->SaveRVFToStream(&saved, /*SelectionOnly=*/false));
      const std::string before(static_cast<const char*>(saved.Memory()), static_cast<std::size_t>(saved.GetSize()));
      TNotesDoc other;
      other.Para(u"another document");
      other.Paginate();
      saved.SetPosition(0);
      ASSERT_TRUE(other.Main->LoadRVFFromStream(&saved));
      other.Paginate();
      TRVMemoryStream again;
      ASSERT_TRUE(other.Main->SaveRVFToStream(&again, /*SelectionOnly=*/false));
      EXPECT_EQ(std::string(static_cast<const char*>(again.Memory()), static_cast<std::size_t>(again.GetSize())),
                before);
    }
}

// RTF whose footnote holds a table with a numbered item in a cell (the note standing in a paragraph
// or in a table's cell), pasted into the main text and into a cell of its table, then undone and
// redone: the note keeps its table and what follows it, the cell's marker is listed by the note's
// text, never by the document it was pasted into, and painting the notes reads no freed marker.
TEST(ListsInNoteText, APastedNoteHoldingAListInACellListsItsMarkerInItsOwnText) {
  const std::string head =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}"
      "{\\*\\listtable{\\list\\listtemplateid1\\listsimple1{\\listlevel\\levelnfc0\\levelstartat1"
      "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}\\listid1}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}";
  const std::string note =
      "\\chftn{\\footnote{}\\pard the note\\par{\\pard\\intbl\\trowd\\cellx2000\\cellx4000"
      "{\\pard\\intbl\\ls1 numbered\\cell}{\\pard\\intbl two\\cell}\\trowd\\cellx2000\\cellx4000\\row}}";
  const std::pair<const char*, std::string> sources[] = {
      {"a note in a paragraph", head + "\\pard pasted" + note + "\\par after\\par}"},
      {"a note in a cell", head + "\\pard x\\par{\\pard\\intbl\\trowd\\cellx2000{\\pard\\intbl a" + note +
                               "\\cell}\\trowd\\cellx2000\\row}\\pard after\\par}"},
  };
  for (const auto& [source, rtf] : sources)
    for (const bool intoCell : {false, true}) {
      SCOPED_TRACE(std::string(source) + (intoCell ? ", pasted into a cell" : ", pasted into the main text"));
      TNotesDoc t;
      t.Para(u"text");
      TRVTableItemInfo* tbl = t.Table(2, 2);
      t.Para(u"more text");
      t.Paginate();
      TCustomViroZereEdit* e = t.Main;
      if (intoCell) {
        tbl->EditCell(1, 1);
        e = tbl->GetInplaceEdit();
        ASSERT_NE(e, nullptr);
      } else {
        e->SetSelectionBounds(0, 4, 0, 4);
      }
      TRVMemoryStream s;
      s.WriteBuffer(rtf.data(), static_cast<int>(rtf.size()));
      s.SetPosition(0);
      ASSERT_TRUE(e->InsertRTFFromStreamEd(&s));
      const auto check = [&](const char* When, std::size_t Notes) {
        SCOPED_TRACE(When);
        ProcessMessages();
        EXPECT_TRUE(ListsHoldOnlyLiveItems(t.Doc()));
        EXPECT_EQ(ListedMarkers(t.Doc()), 0);
        // What follows the note came with it.
        bool after = false;
        for (int i = 0; i < e->GetRVData()->ItemCount(); ++i)
          after = after || e->GetRVData()->GetItemTextW(i) == u"after";
        EXPECT_EQ(after, Notes > 0);
        std::vector<TCustomRVNoteItemInfo*> notes;
        CollectNotes(t.Doc(), notes);
        ASSERT_EQ(notes.size(), Notes);
        for (TCustomRVNoteItemInfo* n : notes) {
          EXPECT_TRUE(ListsHoldOnlyLiveItems(n->GetDocument()));
          EXPECT_EQ(ListedMarkers(n->GetDocument()), 1);
        }
        PaintFootnotes(t);
      };
      check("pasted", 1);
      e->Undo();
      check("undone", 0);
      e->Redo();
      check("redone", 1);
    }
}

// The note's text undone as a person gets there: typed into, given a table whose cell is made a
// numbered item through the cell's editor, left (its text written back as a step of the main
// text), entered again and typed into; Ctrl+Z in the note then undoes the typing and, with
// nothing of its own left, the note's text in the main text, which empties the note holding the
// table; the pages painted after it read no marker of the emptied cell.
TEST(ListsInNoteText, CtrlZInANoteThatPutsItsTextBackLeavesNoMarkerOfItsTableListed) {
  TNotesDoc t;
  AddNumberedList(t);
  t.Para(u"text");
  TCustomRVNoteItemInfo* note = t.Note<TRVFootnoteItemInfo>(1, u"the note");
  t.Para(u"more text");
  t.Paginate();
  const auto key = [](TWinControl* E, WORD VKey, bool Ctrl) {
    std::array<BYTE, 256> state{};
    if (Ctrl) state[VK_CONTROL] = 0x80;
    SetKeyboardState(state.data());
    E->Perform(WM_KEYDOWN, VKey, 0);
    state = {};
    SetKeyboardState(state.data());
    ProcessMessages();
  };
  const auto open = [&] {
    TCustomRVData* h = note->GetParentRVData();
    TCustomViroZereEdit* e = t.SRV->StartEditNote(h, h->GetItemNo(note), /*ScrollToNote=*/false);
    if (e) {
      const int last = e->GetItemCount() - 1;
      e->SetSelectionBounds(last, e->GetOffsAfterItem(last), last, e->GetOffsAfterItem(last));
    }
    return e;
  };
  TCustomViroZereEdit* n = open();
  ASSERT_NE(n, nullptr);
  for (char16_t c : std::u16string(u" typed")) n->Perform(WM_CHAR, c, 0);
  key(n, VK_RETURN, /*Ctrl=*/false);
  auto table = TRVTableItemInfo::CreateEx(1, 2, n->GetRVData());
  TRVTableItemInfo* tbl = table.get();
  ASSERT_TRUE(n->InsertItem(u"", table.release()));
  tbl->EditCell(0, 0);
  TCustomViroZereEdit* cell = tbl->GetInplaceEdit();
  ASSERT_NE(cell, nullptr);
  cell->InsertText(u"numbered");
  cell->ApplyListStyle(0, 0, 1, /*AUseStartFrom=*/false, /*ARecursive=*/false);
  ProcessMessages();
  ASSERT_EQ(ListedMarkers(n->GetRVData()), 1);
  ASSERT_TRUE(t.SRV->StartEditing(srvrveMain));
  ASSERT_TRUE(ListsHoldOnlyLiveItems(note->GetDocument()));
  ASSERT_EQ(ListedMarkers(note->GetDocument()), 1) << "the table's marker written back into the note";
  PaintFootnotes(t);
  n = open();
  ASSERT_NE(n, nullptr);
  for (char16_t c : std::u16string(u" again")) n->Perform(WM_CHAR, c, 0);
  ProcessMessages();
  PaintFootnotes(t);
  // Ctrl+Z until the note's text is the one it started with (the last one leaves the note).
  for (int i = 0; i < 10 && t.SRV->GetActiveEditor() == n; ++i) {
    key(n, 'Z', /*Ctrl=*/true);
    PaintFootnotes(t);
  }
  ASSERT_EQ(t.SRV->GetActiveEditor(), t.Main);
  ProcessMessages();
  PaintFootnotes(t);
  EXPECT_EQ(note->GetDocument()->ItemCount(), 1);
  EXPECT_TRUE(ListsHoldOnlyLiveItems(t.Doc()));
  EXPECT_TRUE(ListsHoldOnlyLiveItems(note->GetDocument()));
  EXPECT_TRUE(ListsHoldOnlyLiveItems(t.SRV->RVNPaint->GetRVData()));
  // Redone, the table and its marker are back in the note.
  t.Main->Redo();
  ProcessMessages();
  PaintFootnotes(t);
  EXPECT_TRUE(ListsHoldOnlyLiveItems(note->GetDocument()));
  EXPECT_EQ(ListedMarkers(note->GetDocument()), 1);
}

// Item ItemNo of D numbered in list 0.
void Number(TCustomRVData* D, int ItemNo) { D->SetListMarkerInfo(ItemNo, 0, 0, 1, 0, /*AUseStartFrom=*/false); }

// A 2 x 2 table added to Doc; its first cell holds a numbered item or, at a depth above 0, the
// table of the next depth and a paragraph after it.
TRVTableItemInfo* AddNestedTables(TCustomRVData* Doc, int Depth) {
  auto t = TRVTableItemInfo::CreateEx(2, 2, Doc);
  TRVTableItemInfo* table = t.get();
  Doc->AddItem(u"", std::move(t));
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      table->GetCells(r, c)->Clear();
      table->GetCells(r, c)->AddNL(u"cell", 0, 0);
    }
  TRVTableCellData* first = table->GetCells(0, 0);
  if (Depth == 0) {
    first->AddNL(u"the ninth", 0, 0);
    Number(first, first->ItemCount() - 1);
  } else {
    AddNestedTables(first, Depth - 1);
    first->AddNL(u"after", 0, 0);
  }
  return table;
}

// The first table among D's items, nil for none.
TRVTableItemInfo* FirstTable(TCustomRVData* D) {
  for (int i = 0; i < D->ItemCount(); ++i)
    if (auto* table = dynamic_cast<TRVTableItemInfo*>(D->GetItem(i))) return table;
  return nullptr;
}

// D's lines, and the columns and rows of its tables.
std::string LinesAndGrids(TCustomRVFormattedData* D) {
  std::string r;
  for (int i = 0; i < D->DrawItems->Count(); ++i) {
    const TRVDrawLineInfo* d = D->DrawItems->Get(i);
    r += std::to_string(i) + ": " + std::to_string(d->Left) + "," + std::to_string(d->Top) + " " +
         std::to_string(d->Width) + "x" + std::to_string(d->Height) + "\n";
  }
  for (int i = 0; i < D->ItemCount(); ++i)
    if (auto* table = dynamic_cast<TRVTableItemInfo*>(D->GetItem(i))) {
      r += "table " + std::to_string(i) + " cols";
      for (int c = 0; c < table->Fmt->ColWidths.Count(); ++c) r += " " + std::to_string(table->Fmt->ColWidths.Get(c));
      r += " rows";
      for (int k = 0; k < table->Fmt->RowHeights.Count(); ++k) r += " " + std::to_string(table->Fmt->RowHeights.Get(k));
      r += "\n";
    }
  return r;
}

// Every table of D's cells, at every depth, marked for a new layout.
void TablesChanged(TCustomRVData* D) {
  for (int i = 0; i < D->ItemCount(); ++i)
    if (auto* table = dynamic_cast<TRVTableItemInfo*>(D->GetItem(i))) {
      table->Changed();
      for (int r = 0; r < table->RowCount(); ++r)
        for (int c = 0; c < table->ColCount(); ++c)
          if (TRVTableCellData* cell = table->GetCells(r, c)) TablesChanged(cell);
    }
}

// Delete Columns or Delete Rows on a table nested in a cell (at depth 1 or 2) of a table in the
// main text, a footnote's text or a text box's, the deleted column or row holding the numbered item
// that counts 9: the numbered item after the outermost table, counting 9 now, is laid out with its
// new number, and the text's lines and its table's columns are those of a new layout.
TEST(ListsInNoteText, ANestedTablesDeletedRowOrColumnRenumbersTheTextAfterItsOutermostTable) {
  enum TText { MainText, Footnote, TextBox };
  const std::pair<const char*, TText> texts[] = {
      {"the main text", MainText}, {"a footnote's text", Footnote}, {"a text box's text", TextBox}};
  for (const auto& [textName, text] : texts)
    for (const int depth : {1, 2})
      for (const bool columns : {true, false}) {
        SCOPED_TRACE(std::string(columns ? "Delete Columns" : "Delete Rows") + " at depth " + std::to_string(depth) +
                     " in " + textName);
        TNotesDoc t;
        AddNumberedList(t);
        t.Para(u"text");
        TCustomRVNoteItemInfo* note = nullptr;
        if (text == Footnote) note = t.Note<TRVFootnoteItemInfo>(0);
        if (text == TextBox) note = t.Note<TRVTextBoxItemInfo>(0);
        TCustomRVData* d = note ? note->GetDocument() : t.Doc();
        for (int i = 0; i < 8; ++i) {
          d->AddNL(u"an item", 0, 0);
          Number(d, d->ItemCount() - 1);
        }
        AddNestedTables(d, depth);
        d->AddNL(u"the tenth", 0, 0);
        Number(d, d->ItemCount() - 1);
        if (note) t.Para(u"more text");
        t.Paginate();
        TCustomViroZereEdit* e = t.Main;
        if (note) {
          e = t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(note), /*ScrollToNote=*/false);
          ASSERT_NE(e, nullptr);
        }
        auto* doc = static_cast<TCustomRVFormattedData*>(e->GetRVData());
        auto* tenth = dynamic_cast<TRVMarkerItemInfo*>(doc->GetItem(doc->ItemCount() - 2));
        ASSERT_TRUE(tenth && tenth->Counter == 10);
        // The cells opened down to the first cell of the table at the depth.
        TRVTableItemInfo* outer = FirstTable(doc);
        ASSERT_NE(outer, nullptr);
        TCustomViroZereEdit* holder = e;
        TRVTableItemInfo* table = outer;
        for (int k = 0; k <= depth; ++k) {
          if (k > 0) {
            holder = table->GetInplaceEdit();
            table = FirstTable(holder->GetRVData());
            ASSERT_NE(table, nullptr);
          }
          table->EditCell(0, 0);
          ASSERT_NE(table->GetInplaceEdit(), nullptr);
        }
        const int itemNo = holder->GetRVData()->GetItemNo(table);
        int modify = 0;
        holder->BeginItemModify(itemNo, modify);
        columns ? table->DeleteSelectedCols() : table->DeleteSelectedRows();
        holder->EndItemModify(itemNo, modify);
        holder->Change();
        ProcessMessages();
        EXPECT_EQ(tenth->Counter, 9);
        const std::string left = LinesAndGrids(doc);
        outer->CloseInplace(/*Unchoose=*/true);
        TablesChanged(doc);
        note ? e->Format() : static_cast<void>(t.Paginate());
        EXPECT_EQ(left, LinesAndGrids(doc));
      }
}

// A paragraph with a footnote whose text holds a table with a numbered item, copied and pasted in
// the native format, the paste undone and redone with the keys and then undone for good (a letter
// typed drops its step), twice: the pages painted after every key read no marker of a note's
// table that the painting editor listed while it held the note (a marker of the note dropped
// stayed listed there, and the next note's table read it).
TEST(ListsInNoteText, APastedNoteWhoseTableIsUndoneAndRedoneLeavesNoMarkerListedByThePainting) {
  TNotesDoc t;
  AddNumberedList(t);
  t.Para(u"text");
  TCustomRVNoteItemInfo* note = t.Note<TRVFootnoteItemInfo>(1, u"the note");
  note->GetDocument()->AddItem(u"", TableWithAListItem(note->GetDocument(), /*WithNote=*/false).release());
  t.Para(u"more text");
  t.Paginate();
  const auto key = [&](WORD VKey, bool Ctrl, bool Shift) {
    std::array<BYTE, 256> state{};
    if (Ctrl) state[VK_CONTROL] = 0x80;
    if (Shift) state[VK_SHIFT] = 0x80;
    SetKeyboardState(state.data());
    t.Main->Perform(WM_KEYDOWN, VKey, 0);
    state = {};
    SetKeyboardState(state.data());
  };
  const auto painted = [&](const char* When) {
    SCOPED_TRACE(When);
    ProcessMessages();
    PaintFootnotes(t);
    EXPECT_TRUE(ListsHoldOnlyLiveItems(t.SRV->RVNPaint->GetRVData()));
    EXPECT_TRUE(ListsHoldOnlyLiveItems(t.Doc()));
    std::vector<TCustomRVNoteItemInfo*> notes;
    CollectNotes(t.Doc(), notes);
    for (TCustomRVNoteItemInfo* n : notes) EXPECT_TRUE(ListsHoldOnlyLiveItems(n->GetDocument()));
  };
  painted("opened");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // The first paragraph and its note, pasted into the last one.
    t.Main->SetSelectionBounds(0, 0, 1, 1);
    TRVMemoryStream s;
    ASSERT_TRUE(t.Main->SaveRVFToStream(&s, /*SelectionOnly=*/true));
    const int last = t.Doc()->ItemCount() - 1;
    t.Main->SetSelectionBounds(last, 3, last, 3);
    s.SetPosition(0);
    ASSERT_TRUE(t.Main->InsertRVFFromStreamEd(&s));
    painted("pasted");
    key('Z', /*Ctrl=*/true, /*Shift=*/false);
    painted("undone");
    key('Z', /*Ctrl=*/true, /*Shift=*/true);
    painted("redone");
    key('Z', /*Ctrl=*/true, /*Shift=*/false);
    painted("undone again");
    t.Main->Perform(WM_CHAR, u'x', 0);
    painted("its step dropped");
  }
}

}  // namespace
