// A step undone or redone in the note editor or a band's editor that belongs to another inner
// editor (the editor stands in for it with a placeholder) may load the editor it is performed in
// again: the note's text put back reloads the open note, a band's variant put back reloads the
// band. Ctrl+Z and Ctrl+Shift+Z there leave no freed step behind, the editor shows the text put
// back, and the other key then takes the step back in the holder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "NotesTestUtil.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "pagelayout/SRVSubDocuments.h"
#include "pagelayout/SRVUndo.h"
#include "support/ItemsText.h"

namespace {

void CtrlZ(TWinControl* E, bool Shift) { PressWithCtrl(E, 'Z', Shift); }

void TypeAtEnd(TCustomViroZereEdit* E, const std::u16string& Text) {
  const int last = E->GetItemCount() - 1;
  E->SetSelectionBounds(last, E->GetOffsAfterItem(last), last, E->GetOffsAfterItem(last));
  for (char16_t c : Text) E->Perform(WM_CHAR, c, 0);
}

TEST(UndoFromAnotherEditor, CtrlZAndCtrlShiftZThatLoadTheirOwnEditorAgainLeaveNoFreedStep) {
  enum TRoad { FootnoteInText, FootnoteInCell, Sidenote, TextBox, TextBoxInHeader, Header, Footer };
  struct TCase {
    const char* Name;
    TRoad Road;
    bool Redo;  // Ctrl+Shift+Z after the step was undone
  };
  const TCase cases[] = {
      {"a footnote of the text, Ctrl+Z", FootnoteInText, false},
      {"a footnote of the text, Ctrl+Shift+Z", FootnoteInText, true},
      {"a footnote in a cell, Ctrl+Z", FootnoteInCell, false},
      {"a footnote in a cell, Ctrl+Shift+Z", FootnoteInCell, true},
      {"a sidenote, Ctrl+Z", Sidenote, false},
      {"a text box, Ctrl+Shift+Z", TextBox, true},
      {"a text box in the header, Ctrl+Z", TextBoxInHeader, false},
      {"a text box in the header, Ctrl+Shift+Z", TextBoxInHeader, true},
      {"the header, Ctrl+Z", Header, false},
      {"the footer, Ctrl+Shift+Z", Footer, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TNotesDoc t;
    t.Para(u"text");
    TCustomRVNoteItemInfo* note = nullptr;
    switch (c.Road) {
      case FootnoteInText: note = t.Note<TRVFootnoteItemInfo>(1, u"one"); break;
      case Sidenote: note = t.Note<TRVSidenoteItemInfo>(1, u"one"); break;
      case TextBox: note = t.Note<TRVTextBoxItemInfo>(1, u"one"); break;
      case FootnoteInCell: {
        auto table = TRVTableItemInfo::CreateEx(1, 2, t.Doc());
        TRVTableCellData* cell = table->GetCells(0, 0);
        auto* n = new TRVFootnoteItemInfo(cell, 0, 1, /*AReset=*/false);
        n->GetDocument()->AddNL(u"one", 0, 0);
        n->SetSameAsPrev(/*Value=*/true);
        cell->AddItem(u"", n);
        t.Doc()->AddItem(u"", std::move(table));
        note = n;
        break;
      }
      default: break;
    }
    t.Para(u"more text");
    t.Paginate();
    // The editor the step is performed in, the one holding the real step, and the text the
    // editor must show after the undo and after the redo.
    TCustomViroZereEdit *e = nullptr, *holder = nullptr;
    std::u16string undone, redone;
    if (c.Road == Header || c.Road == Footer) {
      // Typed into the band, which is left (its variant stored as a step of the main text) and
      // opened again.
      const TSRVViroZereEditType band = c.Road == Header ? srvrveHeader : srvrveFooter;
      ASSERT_TRUE(t.SRV->StartEditing(band));
      TypeAtEnd(t.SRV->GetActiveEditor(), u"band");
      ASSERT_TRUE(t.SRV->StartEditing(srvrveMain));
      ASSERT_TRUE(t.SRV->StartEditing(band));
      e = t.SRV->GetActiveEditor();
      holder = t.Main;
      undone = u"";
      redone = u"band";
    } else {
      TCustomRVData* noteHolder = t.Doc();
      if (c.Road == TextBoxInHeader) {
        ASSERT_TRUE(t.SRV->StartEditing(srvrveHeader));
        TCustomViroZereEdit* h = t.SRV->GetActiveEditor();
        auto box = std::make_unique<TRVTextBoxItemInfo>(h->GetRVData(), 0, 1, /*AReset=*/false);
        box->GetDocument()->AddNL(u"one", 0, 0);
        note = box.get();
        ASSERT_TRUE(h->InsertItem(u"", box.release()));
        noteHolder = h->GetRVData();
      }
      TCustomRVData* data = note->GetParentRVData();
      ASSERT_NE(data, nullptr);
      // Typed into the note, which is left and opened again (its text written back as a step of
      // the editor holding it), and typed into again.
      TCustomViroZereEdit* n = t.SRV->StartEditNote(data, data->GetItemNo(note), /*ScrollToNote=*/false);
      ASSERT_NE(n, nullptr);
      TypeAtEnd(n, u" two");
      n = t.SRV->StartEditNote(data, data->GetItemNo(note), /*ScrollToNote=*/false);
      ASSERT_NE(n, nullptr);
      e = n;
      holder = t.SRV->GetCurrentNoteParentEditor();
      ASSERT_EQ(holder->GetRVData(), noteHolder);
      undone = u"one";
      redone = u"one two";
    }
    ASSERT_EQ(holder->UndoAction(), c.Road == Header || c.Road == Footer ? rvutSubDoc : rvutModifyItem);
    TRVEditRVData* own = e->GetEditRVData();
    if (c.Redo) {
      holder->Undo();
      ProcessMessages();
      ASSERT_EQ(TextOf(e->GetRVData()), undone);
      // The placeholder the bridge leaves when the holder records a step while this editor is
      // the active one.
    }
    AddUndoRedirect(own, holder, c.Redo ? udRedo : udUndo);
    ASSERT_EQ(c.Redo ? e->RedoAction() : e->UndoAction(), rvutModifyItem);
    CtrlZ(e, c.Redo);
    EXPECT_EQ(TextOf(e->GetRVData()), c.Redo ? redone : undone);
    if (note) {
      EXPECT_EQ(TextOf(note->GetDocument()), c.Redo ? redone : undone);
    }
    // The other key takes the step back: the editor, its history gone with the reload, leaves
    // for the holder, which performs it (a note's editor goes with its note).
    CtrlZ(e, !c.Redo);
    EXPECT_EQ(t.SRV->GetActiveEditor(), holder) << "the other key";
    TCustomRVData* text =
        note ? note->GetDocument()
             : static_cast<TCustomRVData*>(c.Road == Header ? t.SRV->GetCurHeader() : t.SRV->GetCurFooter());
    EXPECT_EQ(TextOf(text), c.Redo ? undone : redone) << "the other key";
  }
}

// A key pressed in a band: Delete in the empty band (which changes nothing), or a letter typed.
enum TBandKey { DeleteInEmptyBand, LetterTyped };
struct TBandKeyCase {
  const char* Name;
  TSRVViroZereEditType Band;
  TBandKey Keys;
};
const TBandKeyCase BandKeyCases[] = {
    {"the empty header, Delete", srvrveHeader, DeleteInEmptyBand},
    {"the empty footer, Delete", srvrveFooter, DeleteInEmptyBand},
    {"the header, a letter typed", srvrveHeader, LetterTyped},
    {"the footer, a letter typed", srvrveFooter, LetterTyped},
};

void PressBandKey(TCustomViroZereEdit* Band, TBandKey Key) {
  if (Key == DeleteInEmptyBand)
    Band->Perform(WM_KEYDOWN, VK_DELETE, 0);
  else
    TypeAtEnd(Band, u"y");
}

// A band opened with nothing of its own to undo, though a key changed it and changed it back (a
// letter typed and undone there) or changed nothing (Delete in an empty band): Ctrl+Z leaves it
// for the main text's step and stores the band as it was, without a change that no step records.
TEST(UndoFromAnotherEditor, CtrlZInABandWithoutAStepLeavesTheBandAsItWas) {
  for (const TBandKeyCase& c : BandKeyCases) {
    SCOPED_TRACE(c.Name);
    TNotesDoc t;
    t.Para(u"text");
    t.Paginate();
    TSRVSubDocumentRVData* variant = c.Band == srvrveHeader ? t.SRV->GetCurHeader() : t.SRV->GetCurFooter();
    if (c.Keys == LetterTyped) variant->AddNL(u"band", 0, 0);
    const std::u16string bandText = TextOf(variant);
    const int bandItems = variant->ItemCount();
    TypeAtEnd(t.Main, u"x");
    ASSERT_TRUE(t.SRV->StartEditing(c.Band));
    TCustomViroZereEdit* e = t.SRV->GetActiveEditor();
    PressBandKey(e, c.Keys);
    // The letter typed is undone there.
    if (c.Keys == LetterTyped) {
      CtrlZ(e, /*Shift=*/false);
      ASSERT_EQ(t.SRV->GetActiveEditor(), e);
    }
    CtrlZ(e, /*Shift=*/false);
    EXPECT_EQ(t.SRV->GetActiveEditor(), t.Main);
    EXPECT_EQ(TextOf(t.Doc()), u"text");
    EXPECT_EQ(TextOf(variant), bandText);
    EXPECT_EQ(variant->ItemCount(), bandItems);
    EXPECT_EQ(t.Main->UndoAction(), rvutNone) << "a step of the band";
    t.Main->Redo();
    EXPECT_EQ(TextOf(t.Doc()), u"textx");
  }
}

// A band changed (a letter typed, or Delete pressed in the empty band, which changes nothing) and
// left for a note of the main text, then Ctrl+Z there, which undoes the band's change in the main
// text: once the note is left and the document saved, the band is as it was, and Ctrl+Shift+Z
// gives the change back.
TEST(UndoFromAnotherEditor, ABandLeftForANoteOfTheTextIsUndoneWhole) {
  for (const TBandKeyCase& c : BandKeyCases) {
    SCOPED_TRACE(c.Name);
    TNotesDoc t;
    t.Para(u"text");
    TCustomRVNoteItemInfo* note = t.Note<TRVFootnoteItemInfo>(1, u"one");
    t.Paginate();
    TSRVSubDocumentRVData* variant = c.Band == srvrveHeader ? t.SRV->GetCurHeader() : t.SRV->GetCurFooter();
    const std::string before = SavedRVF(t.Main);
    ASSERT_TRUE(t.SRV->StartEditing(c.Band));
    PressBandKey(t.SRV->GetActiveEditor(), c.Keys);
    TCustomViroZereEdit* n = t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(note), /*ScrollToNote=*/false);
    ASSERT_NE(n, nullptr);
    ASSERT_NE(t.Main->UndoAction(), rvutNone);
    CtrlZ(n, /*Shift=*/false);
    if (t.SRV->GetCurrentNote()) t.SRV->ReturnToNote();
    t.SRV->StartEditing(srvrveMain);
    EXPECT_EQ(SavedRVF(t.Main), before);
    EXPECT_EQ(variant->ItemCount(), 0);
    t.Main->Redo();
    EXPECT_EQ(TextOf(variant), c.Keys == LetterTyped ? u"y" : u"");
  }
}

}  // namespace
