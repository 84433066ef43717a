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
    auto* note = t.Note<TRVFootnoteItemInfo>(1, u"the note");
    note->GetDocument()->AddItem(u"", TableWithAListItem(note->GetDocument(), /*WithNote=*/false).release());
    t.Doc()->AddItem(u"", TableWithAListItem(t.Doc(), /*WithNote=*/true).release());
    t.Para(u"more text");
    t.Paginate();
    const auto paint = [&] {
      TBitmap bmp(400, 300);
      t.SRV->DrawFootnotes(bmp.GetCanvas(), 1, /*ForMetafile=*/false, 0, 0, 1, 1, /*UseWordPainters=*/false,
                           /*Printing=*/false, TRect(0, 0, 400, 300));
    };
    paint();
    TCustomViroZereEdit* n = t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(note), /*ScrollToNote=*/false);
    ASSERT_NE(n, nullptr);
    n->SetSelectionBounds(0, 1, 0, 1);
    n->InsertText(u"x");
    switch (road) {
      case NoteTextUndone:
      case NoteTextRedone:
        t.SRV->ReturnToNote();
        t.Main->Undo();
        if (road == NoteTextRedone) {
          paint();
          t.Main->Redo();
        }
        break;
      case NoteLeft: t.SRV->ReturnToNote(); break;
      case MainCleared:
        t.SRV->ReturnToNote();
        t.Main->Clear();
        break;
      case NoteEditorCleared: n->Clear(); break;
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
