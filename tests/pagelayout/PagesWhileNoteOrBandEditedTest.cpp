// The main text's pages follow what is done in a header, a footer or a note while it is being
// edited: after every step, after each step undone and after each step redone, the pages (with the
// parts of the notes that go on over several) are those a new layout of the document makes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "NotesTestUtil.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Input.h"

namespace {

TEST(PagesWhileNoteOrBandEdited, ThePagesAreThoseOfANewLayoutAfterEveryStep) {
  enum TPlace { Header, Footer, Footnote, FootnoteInCell, Endnote, LongEndnote, LongFootnote, Sidenote, TextBox };
  // Each action's three steps change the text's height: a line typed, several paragraphs pasted,
  // a paragraph deleted by Delete, a table's rows inserted or deleted, a picture inserted, a
  // paragraph style with room above applied to all, a page break inserted.
  enum TAction {
    EnterPressed,
    TableInserted,
    TextWithLineEnds,
    LineTyped,
    ParagraphsPasted,
    ParagraphDeleted,
    RowsInserted,
    RowsDeleted,
    PictureInserted,
    StyleApplied,
    PageBreak
  };
  struct TCase {
    std::string Name;
    TPlace Place;
    TAction Action;
  };
  std::vector<TCase> cases = {
      {"the footer, a 4 x 2 table inserted", Footer, TableInserted},
      {"the header, Enter pressed", Header, EnterPressed},
      {"the header, text with line ends inserted", Header, TextWithLineEnds},
      {"a new footnote, Enter pressed", Footnote, EnterPressed},
      {"a new footnote, a table inserted", Footnote, TableInserted},
      {"a footnote in a cell, Enter pressed", FootnoteInCell, EnterPressed},
      {"a new endnote, text with line ends inserted", Endnote, TextWithLineEnds},
      {"an endnote over several pages, Enter pressed", LongEndnote, EnterPressed},
      {"an endnote over several pages, text with line ends inserted", LongEndnote, TextWithLineEnds},
      {"a footnote over several pages, Enter pressed", LongFootnote, EnterPressed},
      {"a footnote over several pages, text with line ends inserted", LongFootnote, TextWithLineEnds},
  };
  // Every edit in every kind of note and band.
  for (const auto& [place, placeName] : {std::pair{Header, "the header"}, std::pair{Footer, "the footer"},
                                         std::pair{Footnote, "a new footnote"}, std::pair{Endnote, "a new endnote"},
                                         std::pair{Sidenote, "a new sidenote"}, std::pair{TextBox, "a new text box"}})
    for (const auto& [action, actionName] :
         {std::pair{LineTyped, "a line typed"}, std::pair{ParagraphsPasted, "paragraphs pasted"},
          std::pair{ParagraphDeleted, "a paragraph deleted"}, std::pair{RowsInserted, "a table's rows inserted"},
          std::pair{RowsDeleted, "a table's rows deleted"}, std::pair{PictureInserted, "a picture inserted"},
          std::pair{StyleApplied, "a paragraph style applied"}, std::pair{PageBreak, "a page break inserted"}})
      cases.push_back({std::string(placeName) + ", " + actionName, place, action});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TNotesDoc t;
    for (int i = 0; i < 26; ++i) {
      t.Para(u"a line of the main text");
      if (i != 6) continue;
      // A table whose first cell holds a footnote.
      auto table = TRVTableItemInfo::CreateEx(1, 2, t.Doc());
      TRVTableCellData* cell = table->GetCells(0, 0);
      auto* note = new TRVFootnoteItemInfo(cell, 0, 1, /*AReset=*/false);
      note->GetDocument()->AddNL(u"the cell's note", 0, 0);
      note->SetSameAsPrev(/*Value=*/true);
      cell->AddItem(u"", note);
      t.Doc()->AddItem(u"", std::move(table));
    }
    ASSERT_EQ(t.Paginate(), 2);
    TCustomViroZereEdit* e = nullptr;
    switch (c.Place) {
      case Header:
      case Footer:
        ASSERT_TRUE(t.SRV->StartEditing(c.Place == Header ? srvrveHeader : srvrveFooter));
        e = t.SRV->GetActiveEditor();
        break;
      case Footnote:
      case Endnote:
      case Sidenote:
      case TextBox: {
        // Inserted after the third line's first word, as the insert commands make it (its text
        // opens with its mark), and opened.
        t.Main->SetSelectionBounds(2, 2, 2, 2);
        std::unique_ptr<TCustomRVNoteItemInfo> note;
        if (c.Place == Footnote)
          note = std::make_unique<TRVFootnoteItemInfo>(t.Doc(), 0, 1, /*AReset=*/false);
        else if (c.Place == Endnote)
          note = std::make_unique<TRVEndnoteItemInfo>(t.Doc(), 0, 1, /*AReset=*/false);
        else if (c.Place == Sidenote)
          note = std::make_unique<TRVSidenoteItemInfo>(t.Doc(), 0, 1, /*AReset=*/false);
        else
          note = std::make_unique<TRVTextBoxItemInfo>(t.Doc(), 0, 1, /*AReset=*/false);
        TRVNoteData* body = note->GetDocument();
        body->AddItem(u"", new TRVNoteReferenceItemInfo(body, 0));
        body->AddNL(u" ", 0, -1);
        TCustomRVNoteItemInfo* inserted = note.get();
        ASSERT_TRUE(t.Main->InsertItem(u"", note.release()));
        EXPECT_EQ(t.PagesUnlikeANewLayout(), "") << "the note inserted";
        e = t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(inserted), /*ScrollToNote=*/false);
        break;
      }
      case LongEndnote: {
        TCustomRVNoteItemInfo* note = t.Note<TRVEndnoteItemInfo>(30, u"a line of the note");
        t.Paginate();
        ASSERT_GE(t.SRV->GetEndnotePageCount(), 3);
        e = t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(note), /*ScrollToNote=*/false);
        break;
      }
      case LongFootnote: {
        TCustomRVNoteItemInfo* note = t.Note<TRVFootnoteItemInfo>(30, u"a line of the note");
        t.Paginate();
        // Its last lines on the pages after its own.
        int continued = 0;
        for (int p = 0; p < t.SRV->GetPageCount(); ++p)
          for (const TSRVNotePart& part : t.SRV->Pages.Records[static_cast<std::size_t>(p)].Footnotes)
            continued += part.Note == note && part.From > 0;
        ASSERT_GE(continued, 1);
        e = t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(note), /*ScrollToNote=*/false);
        break;
      }
      case FootnoteInCell: {
        auto* table = dynamic_cast<TRVTableItemInfo*>(t.Doc()->GetItem(7));
        ASSERT_NE(table, nullptr);
        TRVTableCellData* cell = table->GetCells(0, 0);
        e = t.SRV->StartEditNote(cell, cell->ItemCount() - 1, /*ScrollToNote=*/false);
        break;
      }
    }
    ASSERT_NE(e, nullptr);
    const auto toEnd = [e] {
      const int last = e->GetItemCount() - 1;
      e->SetSelectionBounds(last, e->GetOffsAfterItem(last), last, e->GetOffsAfterItem(last));
    };
    toEnd();
    // What the steps work on: paragraphs to delete, a table whose rows go and come.
    TRVTableItemInfo* table = nullptr;
    if (c.Action == ParagraphDeleted) e->InsertText(u"\r\nfirst\r\nsecond\r\nthird\r\nfourth");
    if (c.Action == RowsInserted || c.Action == RowsDeleted) {
      auto made = TRVTableItemInfo::CreateEx(c.Action == RowsDeleted ? 5 : 1, 2, e->GetRVData());
      table = made.get();
      ASSERT_TRUE(e->InsertItem(u"", made.release()));
    }
    toEnd();
    EXPECT_EQ(t.PagesUnlikeANewLayout(), "") << "opened";
    const int kept = e->GetEditRVData()->UndoList->Count();
    for (int step = 0; step < 3; ++step) {
      SCOPED_TRACE("step " + std::to_string(step + 1));
      switch (c.Action) {
        case EnterPressed:
          e->Perform(WM_KEYDOWN, VK_RETURN, 0);
          e->Perform(WM_KEYUP, VK_RETURN, 0);
          break;
        case TableInserted:
          ASSERT_TRUE(e->InsertItem(u"", TRVTableItemInfo::CreateEx(4, 2, e->GetRVData()).release()));
          break;
        case TextWithLineEnds: e->InsertText(u"one\r\ntwo\r\nthree"); break;
        case LineTyped:
          e->Perform(WM_KEYDOWN, VK_RETURN, 0);
          e->Perform(WM_KEYUP, VK_RETURN, 0);
          for (const char16_t ch : std::u16string(u"typed")) e->Perform(WM_CHAR, ch, 0);
          break;
        case ParagraphsPasted:
          Clipboard()->SetAsText(u"pasted one\r\npasted two\r\npasted three");
          e->Paste();
          break;
        case ParagraphDeleted: {
          // The last paragraph with the line break before it.
          const int last = e->GetItemCount() - 1;
          e->SetSelectionBounds(last - 1, e->GetOffsAfterItem(last - 1), last, e->GetOffsAfterItem(last));
          e->Perform(WM_KEYDOWN, VK_DELETE, 0);
          e->Perform(WM_KEYUP, VK_DELETE, 0);
          break;
        }
        case RowsInserted: table->InsertRows(table->RowCount(), 2, 0, /*Select=*/false); break;
        case RowsDeleted: table->DeleteRows(0, 1, /*DecreaseHeight=*/true, /*EditCellAfter=*/false); break;
        case PictureInserted: {
          auto bmp = std::make_unique<TBitmap>();
          bmp->SetSize(60, 70);
          ASSERT_TRUE(e->InsertPicture(u"", bmp.release(), rvvaBaseline));
          break;
        }
        case StyleApplied: {
          TRVStyle* style = e->GetStyle();
          TParaInfo* spaced = style->ParaStyles()->Add();
          spaced->Assign(style->ParaStyles()->Items(0));
          spaced->SetSpaceBefore(style->PixelsToUnits(12 * (step + 1)));
          e->SelectAll();
          e->ApplyParaStyle(style->ParaStyles()->Count() - 1);
          break;
        }
        case PageBreak: e->InsertPageBreak(); break;
      }
      toEnd();
      EXPECT_EQ(t.PagesUnlikeANewLayout(), "");
    }
    // Each step undone, then each redone.
    const int made = e->GetEditRVData()->UndoList->Count() - kept;
    for (int step = 0; step < made; ++step) {
      SCOPED_TRACE("step " + std::to_string(made - step) + " undone");
      e->Undo();
      EXPECT_EQ(t.PagesUnlikeANewLayout(), "");
    }
    for (int step = 0; step < made; ++step) {
      SCOPED_TRACE("step " + std::to_string(step + 1) + " redone");
      e->Redo();
      EXPECT_EQ(t.PagesUnlikeANewLayout(), "");
    }
  }
}

// While a note is edited the pages take its height from its editor; once it is left they measure
// it as they lay notes out, which may differ (by a line's pixel, or an edit not yet measured), also
// where a note going on over the next page passes to it when its height is the same. Whichever way
// the editor is left, the pages are then those of a new layout.
TEST(PagesWhileNoteOrBandEdited, ThePagesAreThoseOfANewLayoutOnceTheNoteIsLeft) {
  enum TWay { AnotherNoteOpened, ReturnToNote, MainTextEntered, HeaderEntered };
  enum TEdit { WordTyped, ListApplied, ListAppliedToASplitNote };
  const std::pair<const char*, TWay> Ways[] = {{"another note opened", AnotherNoteOpened},
                                               {"Return to Note", ReturnToNote},
                                               {"the main text entered", MainTextEntered},
                                               {"the header entered", HeaderEntered}};
  const std::pair<const char*, TEdit> Edits[] = {
      {"a word typed", WordTyped},
      {"a list applied", ListApplied},
      {"a list applied to every line of a note going on over the next page", ListAppliedToASplitNote}};
  for (const bool Endnote : {true, false})
    for (const auto& [EditName, Edit] : Edits)
      for (const auto& [WayName, Way] : Ways) {
        // Its editor and the pages split it between lines a pixel apart at the same height.
        const bool split = Edit == ListAppliedToASplitNote;
        if (split && Endnote) continue;
        SCOPED_TRACE(std::string(Endnote ? "an endnote, " : "a footnote, ") + EditName + ", " + WayName);
        TNotesDoc t;
        TRVListLevel* level = t.Main->GetStyle()->ListStyles()->Add()->Levels()->Add();
        level->ListType = rvlstBullet;
        level->FormatString = u"\u2022";
        for (int i = 0; i < (split ? 16 : 30); ++i) t.Para(u"a line of the main text");
        if (split) {
          t.Table(2, 1);
          t.Para(u"a line of the main text");
        }
        TCustomRVNoteItemInfo* first = t.Note<TRVFootnoteItemInfo>(1, u"the first note");
        t.Para(u"a line of the main text");
        const int lines = split ? 9 : 2;
        TCustomRVNoteItemInfo* edited =
            Endnote ? static_cast<TCustomRVNoteItemInfo*>(t.Note<TRVEndnoteItemInfo>(lines, u"a line of the note"))
                    : t.Note<TRVFootnoteItemInfo>(lines, u"a line of the note");
        for (int i = 0; i < (split ? 10 : 0); ++i) t.Para(u"a line of the main text");
        t.Paginate();
        TCustomViroZereEdit* e = t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(edited), /*ScrollToNote=*/false);
        ASSERT_NE(e, nullptr);
        const int last = e->GetItemCount() - 1;
        e->SetSelectionBounds(split ? 0 : last, split ? 0 : e->GetOffsAfterItem(last), last, e->GetOffsAfterItem(last));
        if (Edit == WordTyped)
          e->InsertText(u" word");
        else
          e->ApplyListStyle(0, 0, 1, /*AUseStartFrom=*/false, /*ARecursive=*/false);
        ProcessMessages();
        switch (Way) {
          case AnotherNoteOpened:
            ASSERT_NE(t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(first), /*ScrollToNote=*/false), nullptr);
            break;
          case ReturnToNote: t.SRV->ReturnToNote(); break;
          case MainTextEntered: ASSERT_TRUE(t.SRV->StartEditing(srvrveMain)); break;
          case HeaderEntered: ASSERT_TRUE(t.SRV->StartEditing(srvrveHeader)); break;
        }
        ProcessMessages();
        EXPECT_EQ(t.PagesUnlikeANewLayout(), "");
      }
}

}  // namespace
