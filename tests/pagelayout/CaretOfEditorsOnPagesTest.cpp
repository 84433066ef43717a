// The caret of whichever editor is worked in on the pages — the main text, a table cell (nested
// too), a footnote, an endnote, a sidenote, a text box, the header, the footer — drawn into the
// view where that editor's caret lies, blinking, moved with it and gone when the keyboard leaves
// (only the main text's caret was drawn: typing into a cell or a note showed none).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "PageViewOnForm.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/tables/RVTableCellEditor.h"
#include "pagelayout/SRVPaintRects.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"
#include "support/PixelCompare.h"

namespace {

struct CaretOfEditorsOnPages : ::testing::TestWithParam<int> {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form
  TEdit* Elsewhere = nullptr;     // owned by the form: where the keyboard goes when it leaves
  TRVTableItemInfo* Table = nullptr;
  TRVTableItemInfo* Nested = nullptr;
  TCustomRVNoteItemInfo* Notes[4] = {};  // footnote, endnote, sidenote, text box

  template <typename Note>
  TCustomRVNoteItemInfo* AddNote(TCustomRVData* D, const char16_t* Words) {
    D->AddNL(Words, 0, 0);
    auto note = std::make_unique<Note>(D, 0, 0, /*AReset=*/false);
    note->GetDocument()->AddItem(u"", new TRVNoteReferenceItemInfo(note->GetDocument(), 0));
    note->GetDocument()->AddNL(u" the note's text", 0, -1);
    note->SetSameAsPrev(true);
    TCustomRVNoteItemInfo* n = note.get();
    D->AddItem(u"", std::move(note));
    return n;
  }

  void SetUp() override {
    SRV = MakePageViewForm(Form, GetParam());
    Elsewhere = new TEdit(Form.get());
    Elsewhere->SetParent(Form.get());
    Elsewhere->SetBounds(0, 0, 40, 20);
    TCustomRVData* d = SRV->GetViroZereEdit()->GetRVData();
    for (int i = 0; i < 3; ++i) d->AddNL(u"A line of the main text", 0, 0);
    auto table = TRVTableItemInfo::CreateEx(2, 2, d);
    Table = table.get();
    auto nested = TRVTableItemInfo::CreateEx(2, 1, Table->GetCells(1, 0));
    Nested = nested.get();
    Table->GetCells(1, 0)->Clear();
    Table->GetCells(1, 0)->AddItem(u"", std::move(nested));
    d->AddItem(u"", std::move(table));
    Notes[0] = AddNote<TRVFootnoteItemInfo>(d, u"Words with a footnote");
    Notes[1] = AddNote<TRVEndnoteItemInfo>(d, u"Words with an endnote");
    Notes[2] = AddNote<TRVSidenoteItemInfo>(d, u"Words with a sidenote");
    Notes[3] = AddNote<TRVTextBoxItemInfo>(d, u"Words with a text box");
    ShowPageViewForm(*Form, *SRV);
    SRV->SetCaretBlinkTime(0);  // the blink phases are the test's ticks alone
  }
  void TearDown() override { Form.reset(); }

  TCustomViroZereEdit* EditNote(int K) {
    TCustomRVData* d = SRV->GetViroZereEdit()->GetRVData();
    return SRV->StartEditNote(d, d->GetItemNo(Notes[K]), /*ScrollToNote=*/true);
  }
  TPixelImage Shown() {
    SRV->bClientRect->Flush();
    return SRV->bClientRect->ToPixels();
  }
};

TEST_P(CaretOfEditorsOnPages, TheCaretOfTheEditorWorkedInIsDrawnWhereItIsAndBlinks) {
  TCustomViroZereEdit* main = SRV->GetViroZereEdit();
  const auto band = [this](TSRVViroZereEditType Which) {
    return
        [this, Which]() -> TCustomViroZereEdit* { return SRV->StartEditing(Which) ? SRV->GetActiveEditor() : nullptr; };
  };
  const auto note = [this](int K) { return [this, K]() -> TCustomViroZereEdit* { return EditNote(K); }; };
  const struct {
    const char* Name;
    // Opens the editor; answers the one the keyboard goes to.
    std::function<TCustomViroZereEdit*()> Open;
  } roads[] = {
      {"the main text", [&]() -> TCustomViroZereEdit* { return main; }},
      {"a table cell",
       [&]() -> TCustomViroZereEdit* {
         Table->EditCell(0, 1);
         return dynamic_cast<TCustomViroZereEdit*>(Table->GetInplaceEdit());
       }},
      {"a cell of a nested table",
       [&]() -> TCustomViroZereEdit* {
         Table->EditCell(1, 0);
         Nested->EditCell(1, 0);
         return dynamic_cast<TCustomViroZereEdit*>(Nested->GetInplaceEdit());
       }},
      {"a footnote", note(0)},
      {"an endnote", note(1)},
      {"a sidenote", note(2)},
      {"a text box", note(3)},
      {"the header", band(srvrveHeader)},
      {"the footer", band(srvrveFooter)},
  };
  SRV->UpdateRect(SRV->Pages.ClientRect);
  ASSERT_TRUE(SRV->bClientRect);
  const TRect buffer(0, 0, SRV->bClientRect->GetWidth(), SRV->bClientRect->GetHeight());
  for (const auto& road : roads) {
    SCOPED_TRACE(road.Name);
    TCustomViroZereEdit* e = road.Open();
    ASSERT_NE(e, nullptr);
    e->SetFocus();
    e->InsertText(u"typed");
    ProcessMessages(20);
    TRect caret;
    ASSERT_TRUE(SRV->GetActiveCaretOnControl(caret));
    if (e == main) {
      EXPECT_EQ(caret, SRV->GetCaretRect());
    }
    SRVIntersectRect(caret, TRect(caret), buffer);
    ASSERT_FALSE(caret.IsEmpty()) << "the caret lies out of the view";
    // Its height is the line's at the zoom: no less than the text's.
    EXPECT_GE(caret.Height(), 10 * GetParam() / 100);

    // Both phases of a blink: drawn inverted at the caret's place, then taken out again.
    TPixelImage phase[2];
    bool drawn[2] = {};
    for (int k = 0; k < 2; ++k) {
      SRV->CaretTimerTick();
      drawn[k] = !SRV->FPaintedCaretRect.IsEmpty();
      if (drawn[k]) {
        EXPECT_EQ(SRV->FPaintedCaretRect, caret);
      }
      phase[k] = Shown();
    }
    EXPECT_NE(drawn[0], drawn[1]) << "the caret does not blink";
    int changed = 0, changedAround = 0;
    for (int y = caret.Top; y < caret.Bottom; ++y)
      for (int x = caret.Left; x < caret.Right; ++x) changed += phase[0].At(x, y) != phase[1].At(x, y);
    for (int y = std::max(0, caret.Top - 5); y < std::min(buffer.Bottom, caret.Bottom + 5); ++y)
      for (int x = std::max(0, caret.Left - 5); x < std::min(buffer.Right, caret.Right + 5); ++x)
        if (x < caret.Left || x >= caret.Right || y < caret.Top || y >= caret.Bottom)
          changedAround += phase[0].At(x, y) != phase[1].At(x, y);
    EXPECT_EQ(changed, caret.Width() * caret.Height()) << "the caret's pixels did not blink";
    EXPECT_EQ(changedAround, 0);

    // A move is drawn at once, where the caret went.
    e->InsertText(u"x");
    ProcessMessages(20);
    TRect moved;
    ASSERT_TRUE(SRV->GetActiveCaretOnControl(moved));
    EXPECT_GT(moved.Left, caret.Left);
    SRVIntersectRect(moved, TRect(moved), buffer);
    EXPECT_EQ(SRV->FPaintedCaretRect, moved) << "the moved caret is not shown where it went";

    // The keyboard gone elsewhere, no blink phase draws it.
    Elsewhere->SetFocus();
    ProcessMessages(20);
    for (int k = 0; k < 2; ++k) {
      SRV->CaretTimerTick();
      EXPECT_TRUE(SRV->FPaintedCaretRect.IsEmpty()) << "drawn without the keyboard";
    }
    SRV->StartEditing(srvrveMain);
    main->SetFocus();
  }
}

INSTANTIATE_TEST_SUITE_P(Zooms, CaretOfEditorsOnPages, ::testing::Values(100, 150));

}  // namespace
