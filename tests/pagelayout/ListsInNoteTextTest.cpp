// A note's text holding a table with a numbered list item in a cell, emptied on every road (the
// note's text put back by undo and by redo, written back when the note is left, a document cleared
// in its editor): the numbering lists keep no marker of the emptied cells, and the pages painted
// after it read none. A numbered list pasted as RTF into a paragraph of the note's text (and of
// the main text and a cell) keeps every marker at its paragraph's start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "NotesTestUtil.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/NumberingListsTestUtil.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/tables/RVTableCellEditor.h"
#include "platform/graphics/Graphics.h"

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

// A numbered list, the first of the style sheet, for the document of T.
void AddNumberedList(TNotesDoc& T) {
  TRVListLevel* level = T.Main->GetStyle()->ListStyles()->Add()->Levels()->Add();
  level->ListType = rvlstDecimal;
  level->FormatString = u"%0:s.";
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
    TRVTableCellData* outerCell = outer->GetCells(0, 0);
    if (getenv("NU_CELL")) note = static_cast<TCustomRVNoteItemInfo*>(outerCell->GetItem(outerCell->ItemCount() - 1));
    t.Doc()->AddItem(u"", outer.release());
    t.Para(u"more text");
    t.Paginate();
    const auto paint = [&] {
      TBitmap bmp(400, 300);
      t.SRV->DrawFootnotes(bmp.GetCanvas(), 1, /*ForMetafile=*/false, 0, 0, 1, 1, /*UseWordPainters=*/false,
                           /*Printing=*/false, TRect(0, 0, 400, 300));
    };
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
    paint();
    switch (road) {
      case NoteTextUndone: t.Main->Undo(); break;
      case NoteTextRedone:
        t.Main->Undo();
        paint();
        t.Main->Redo();
        paint();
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
    if (road != MainCleared) paint();
  }
}

// What is wrong with the list markers of D: a marker after text of its paragraph, or one whose
// text starts a paragraph of its own.
std::string MarkersOutOfPlace(TCustomRVData* D) {
  for (int i = 0; i < D->ItemCount(); ++i) {
    if (D->GetItem(i)->StyleNo != ItemKindListMarker) continue;
    if (!D->IsParaStart(i)) return "marker " + std::to_string(i) + " stands inside a paragraph";
    if (i + 1 < D->ItemCount() && D->IsParaStart(i + 1)) return "marker " + std::to_string(i) + " stands alone";
  }
  return "";
}

// RTF holding a numbered list pasted into the middle of a paragraph, in the main text, in a cell
// and in a note's editor: each list item is a paragraph of its own, its marker first, and the
// document saved reads back as it was.
TEST(ListsInNoteText, AListPastedAsRTFIntoAParagraphStartsItsOwnParagraphs) {
  enum TPlace { MainText, Cell, Note };
  const std::pair<const char*, TPlace> places[] = {{"the main text", MainText}, {"a cell", Cell}, {"a note", Note}};
  for (const auto& [name, place] : places) {
    SCOPED_TRACE(name);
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
    // The two list items copied as RTF.
    const int last = t.Doc()->ItemCount() - 1;
    t.Main->SetSelectionBounds(last - 3, 0, last, t.Doc()->GetOffsAfterItem(last));
    TRVMemoryStream rtf;
    ASSERT_TRUE(t.Main->SaveRTFToStream(&rtf, /*SelectionOnly=*/true));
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
    ASSERT_TRUE(e->InsertRTFFromStreamEd(&rtf));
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
    EXPECT_EQ(std::string(static_cast<const char*>(again.Memory()), static_cast<std::size_t>(again.GetSize())), before);
  }
}

}  // namespace
