// Select All in the editor of a note's text or of a band (a cell of the note being edited or not),
// then a key or command that replaces the selection: the text goes, the note's own number (the
// reference that opens a footnote's, an endnote's or a sidenote's text) stays, and Ctrl+Z gives
// back the text as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "NotesTestUtil.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/tables/RVTableCellEditor.h"
#include "pagelayout/SRVSubDocuments.h"
#include "platform/ui/Clipbrd.h"
#include "support/ItemsText.h"

namespace {

// A note of class T whose text opens with its number when Numbered (as the Insert commands make
// it), then the note's text.
template <typename T>
TCustomRVNoteItemInfo* AddNote(TNotesDoc& t, bool Numbered) {
  auto note = std::make_unique<T>(t.Doc(), 0, 1, /*AReset=*/false);
  TRVNoteData* body = note->GetDocument();
  if (Numbered) {
    body->AddItem(u"", new TRVNoteReferenceItemInfo(body, 0));
    body->AddNL(u" the note's text", 0, -1);
  } else {
    body->AddNL(u"the note's text", 0, 0);
  }
  note->SetSameAsPrev(/*Value=*/true);
  TCustomRVNoteItemInfo* result = note.get();
  t.Doc()->AddItem(u"", std::move(note));
  return result;
}

TEST(SelectAllInNotes, TheNotesNumberStaysWhenEverythingElseIsReplaced) {
  enum TRoad { Footnote, Endnote, Sidenote, TextBox, Header, Footer, CellInAFootnote };
  enum TCommand { Backspace, Delete, Cut, Typed, Pasted, CutAndPastedBack };
  const std::pair<const char*, TRoad> roads[] = {{"a footnote", Footnote},
                                                 {"an endnote", Endnote},
                                                 {"a sidenote", Sidenote},
                                                 {"a text box", TextBox},
                                                 {"the header", Header},
                                                 {"the footer", Footer},
                                                 {"a cell of a table in a footnote", CellInAFootnote}};
  const std::pair<const char*, TCommand> commands[] = {
      {"Backspace", Backspace},  {"Delete", Delete}, {"Ctrl+X", Cut},
      {"a letter typed", Typed}, {"Ctrl+V", Pasted}, {"Ctrl+X, then Ctrl+V", CutAndPastedBack}};
  for (const auto& [roadName, road] : roads)
    for (const auto& [commandName, command] : commands) {
      SCOPED_TRACE(std::string(roadName) + ", " + commandName);
      TNotesDoc t;
      t.Para(u"text");
      TCustomRVNoteItemInfo* note = nullptr;
      switch (road) {
        case Footnote:
        case CellInAFootnote: note = AddNote<TRVFootnoteItemInfo>(t, true); break;
        case Endnote: note = AddNote<TRVEndnoteItemInfo>(t, true); break;
        case Sidenote: note = AddNote<TRVSidenoteItemInfo>(t, true); break;
        case TextBox: note = AddNote<TRVTextBoxItemInfo>(t, false); break;
        case Header: t.SRV->GetCurHeader()->AddNL(u"the band's text", 0, 0); break;
        case Footer: t.SRV->GetCurFooter()->AddNL(u"the band's text", 0, 0); break;
      }
      if (road == CellInAFootnote) {
        TRVNoteData* body = note->GetDocument();
        auto table = TRVTableItemInfo::CreateEx(1, 1, body);
        table->GetCells(0, 0)->Clear();
        table->GetCells(0, 0)->AddNL(u"the cell's text", 0, 0);
        body->AddItem(u"", std::move(table));
      }
      t.Para(u"more text");
      t.Paginate();
      // The editor of the note's text (or of the band), and the one the keys go to.
      TCustomViroZereEdit* text = nullptr;
      if (note) {
        text = t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(note), /*ScrollToNote=*/false);
      } else {
        ASSERT_TRUE(t.SRV->StartEditing(road == Header ? srvrveHeader : srvrveFooter));
        text = t.SRV->GetActiveEditor();
      }
      ASSERT_NE(text, nullptr);
      TRVTableItemInfo* table = nullptr;
      if (road == CellInAFootnote) {
        table = dynamic_cast<TRVTableItemInfo*>(text->GetRVData()->GetItem(text->GetItemCount() - 1));
        ASSERT_NE(table, nullptr);
        table->EditCell(0, 0);
        ASSERT_NE(table->GetInplaceEdit(), nullptr);
      }
      const std::string before = SavedRVF(text);
      const std::u16string textBefore = TextOf(text->GetRVData());
      const bool numbered = road != TextBox && road != Header && road != Footer;
      Clipboard()->SetAsText(u"pasted");
      // Select All, as the command makes it: in the active editor of the pages, the note's (or the
      // band's) editor even while a cell of it is edited.
      ASSERT_EQ(t.SRV->GetActiveEditor(), text);
      text->SelectAll();
      TCustomViroZereEdit* keys = text;
      switch (command) {
        case Backspace: keys->Perform(WM_KEYDOWN, VK_BACK, 0); break;
        case Delete: keys->Perform(WM_KEYDOWN, VK_DELETE, 0); break;
        case Cut: PressWithCtrl(keys, 'X'); break;
        case Typed: keys->Perform(WM_CHAR, u'z', 0); break;
        case Pasted: PressWithCtrl(keys, 'V'); break;
        case CutAndPastedBack:
          PressWithCtrl(keys, 'X');
          PressWithCtrl(keys, 'V');
          break;
      }
      ProcessMessages();
      TCustomRVData* d = text->GetRVData();
      const std::u16string left = command == Typed ? u"z" : command == Pasted ? u"pasted" : u"";
      if (numbered) {
        int references = 0;
        for (int i = 0; i < d->ItemCount(); ++i) references += d->GetItem(i)->StyleNo == ItemKindNoteReference;
        EXPECT_EQ(references, 1);
        ASSERT_GT(d->ItemCount(), 0);
        EXPECT_EQ(d->GetItem(0)->StyleNo, ItemKindNoteReference) << "the note's number";
      }
      EXPECT_EQ(TextOf(d), command == CutAndPastedBack ? textBefore : (numbered ? u" " : u"") + left);
      if (command == Cut) {
        EXPECT_NE(Clipboard()->GetAsText().find(u"text"), std::u16string::npos) << "what was cut";
      }
      // A letter typed over the selection, and a paste after a cut, are steps of their own.
      for (int i = 0; i < 2 && text->UndoAction() != rvutNone; ++i) PressWithCtrl(keys, 'Z');
      EXPECT_EQ(t.SRV->GetActiveEditor(), text);
      EXPECT_EQ(SavedRVF(text), before) << "after Ctrl+Z";
    }
}

}  // namespace
