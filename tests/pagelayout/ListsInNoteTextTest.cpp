// A note's text holding a table with a numbered list item in a cell, emptied on every road (the
// note's text put back by undo and by redo, written back when the note is left, a document cleared
// in its editor): the numbering lists keep no marker of the emptied cells, and the pages painted
// after it read none.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "NotesTestUtil.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/NumberingListsTestUtil.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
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
    TRVListLevel* level = t.Main->GetStyle()->ListStyles()->Add()->Levels()->Add();
    level->ListType = rvlstDecimal;
    level->FormatString = u"%0:s.";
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

}  // namespace
