// The caret of whichever editor is worked in on the pages — the main text, a table cell (nested
// too), a footnote, an endnote, a sidenote, a text box, the header, the footer — drawn into the
// view where that editor's caret lies, blinking, moved with it and gone when the keyboard leaves
// (only the main text's caret was drawn: typing into a cell or a note showed none).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NotesTestUtil.h"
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

// Opening, leaving or changing a note shows at once what a repaint of the whole view draws, and
// nothing changes the view later: every kind of note and the boxes of the header and the footer, by
// a click and by a double click, by the command that opens a note and the one that goes back to its
// mark, by the band commands, by Ctrl+Home and Ctrl+End from box to box, and from one note straight
// to another by the mouse. A click that leaves a note for the main text or the header leaves no
// caret of the note drawn in the view nor its mark highlighted as the one worked in, and draws the
// caret of the editor entered. A click that opens a note (a box of the footer from the footer, an
// endnote from a text box, a footnote from a box of the header) repaints more than what the note's
// editor draws: the note left keeps no caret nor its mark's highlight, and the header left shows
// as no longer edited.
TEST_P(CaretOfEditorsOnPages, OpeningOrLeavingANoteShowsAtOnce) {
  TCustomViroZereEdit* main = SRV->GetViroZereEdit();
  // The boxes of the bands: a text box of the header, a text box and a sidenote of the footer
  // (footnotes and endnotes are notes of the main text alone).
  const auto addToBand = [&](TSRVViroZereEditType Band, std::unique_ptr<TRVSidenoteItemInfo> Box, const char16_t* Words,
                             int Left) {
    SRV->StartEditing(Band);
    EXPECT_EQ(SRV->GetActiveEditor(), Band == srvrveHeader ? SRV->GetRVHeader() : SRV->GetRVFooter());
    // The footer's boxes in the bottom margin, side by side, away from the header's box.
    if (Band == srvrveFooter) {
      Box->BoxPosition.HorizontalAnchor = rvhanPage;
      Box->BoxPosition.HorizontalOffset = Left;
      Box->BoxPosition.VerticalAnchor = rvvanBottomMargin;
      Box->BoxPosition.VerticalOffset = 4;
    }
    if (dynamic_cast<TRVSidenoteItemInfo*>(Box.get()) && !dynamic_cast<TRVTextBoxItemInfo*>(Box.get()))
      Box->GetDocument()->AddItem(u"", new TRVNoteReferenceItemInfo(Box->GetDocument(), 0));
    Box->GetDocument()->AddNL(Words, 0, Box->GetDocument()->ItemCount() ? -1 : 0);
    EXPECT_TRUE(SRV->GetActiveEditor()->InsertItem(u"", Box.release()));
  };
  TCustomRVData* header = SRV->GetRVHeader()->GetRVData();
  TCustomRVData* footer = SRV->GetRVFooter()->GetRVData();
  addToBand(srvrveHeader, std::make_unique<TRVTextBoxItemInfo>(header, 0, 1, false), u"A text box of the header", 0);
  addToBand(srvrveFooter, std::make_unique<TRVTextBoxItemInfo>(footer, 0, 1, false), u"A text box of the footer", 300);
  addToBand(srvrveFooter, std::make_unique<TRVSidenoteItemInfo>(footer, 0, 1, false), u" a sidenote of the footer",
            450);
  // The note of each kind (0 to 6). A band's items are made anew whenever its variant is loaded
  // into its editor again: its boxes are looked for there each time.
  const auto notes = [&](int K) -> TCustomRVNoteItemInfo* {
    if (K < 4) return Notes[K];
    TCustomRVData* d = (K == 4 ? SRV->GetRVHeader() : SRV->GetRVFooter())->GetRVData();
    for (int i = 0; i < d->ItemCount(); ++i)
      if (auto* box = dynamic_cast<TRVSidenoteItemInfo*>(d->GetItem(i)))
        if ((K == 6) != (dynamic_cast<TRVTextBoxItemInfo*>(box) != nullptr)) return box;
    ADD_FAILURE() << "no box of the band";
    return nullptr;
  };
  ASSERT_TRUE(SRV->StartEditing(srvrveMain));
  constexpr int NoteKinds = 7;
  const char* kinds[NoteKinds] = {"a footnote",
                                  "an endnote",
                                  "a sidenote",
                                  "a text box",
                                  "a text box of the header",
                                  "a text box of the footer",
                                  "a sidenote of the footer"};
  // The places a row starts from or goes to: a note (0 to 6) or the text of an editor.
  enum : int { MainText = -1, Header = -2, Footer = -3 };
  const auto holderOf = [](int K) { return K == 4 ? Header : K >= 5 ? Footer : MainText; };
  const auto placeName = [&](int Place) {
    return Place >= 0        ? std::string(kinds[Place])
           : Place == Header ? "the header"
           : Place == Footer ? "the footer"
                             : "the main text";
  };
  const auto editorOf = [&](int Place) {
    return Place == Header ? SRV->GetRVHeader() : Place == Footer ? SRV->GetRVFooter() : main;
  };
  const auto bandOf = [](int Place) {
    return Place == Header ? srvrveHeader : Place == Footer ? srvrveFooter : srvrveMain;
  };
  const TRect c = SRV->GetSRVClientRect();
  const double z = GetParam() / 100.0;
  // A point of the note's text (a box's lower part and an endnote's right part: the boxes of the
  // main text lie over the lines of the endnote and of one another), in the control's coordinates.
  const auto pointInNote = [&](int K) {
    int page = 0;
    TRect r;
    EXPECT_TRUE(SRV->GetNoteCoords(notes(K), page, -1, r));
    const int x = K == 1 ? r.Right - static_cast<int>(30 * z) : r.Left + static_cast<int>(30 * z);
    const int y = K >= 2 ? r.Bottom - static_cast<int>(6 * z) : r.Top + static_cast<int>(6 * z);
    return TPoint(c.Left + x, c.Top + y);
  };
  // A point of the first page's text or band in view, under no note, right of the boxes.
  const auto pointOutside = [&](int Place) {
    const TRect r = SRV->Pages.GetPageClientRect(1);
    const int x = c.Left + r.Left + static_cast<int>((SRV->Pages.GetLeftMarginPix(1) + 150) * z);
    const int header = static_cast<int>(SRV->Pages.GetHeaderOffs(1) * z);
    const int footerTop = c.Top + r.Bottom - static_cast<int>((SRV->Pages.GetFooterOffs(1) - 2) * z);
    const int top = Place == Header ? c.Top + r.Top + 2 : Place == Footer ? footerTop : c.Top + r.Top + header + 4;
    const int bottom = Place == Header   ? c.Top + r.Top + header - 2
                       : Place == Footer ? c.Top + r.Bottom - 2
                                         : c.Top + r.Bottom - static_cast<int>((SRV->Pages.GetFooterOffs(1) + 4) * z);
    for (int y = std::max(top, c.Top + 4); y < std::min(bottom, c.Bottom - 4); y += 2)
      if (!SRV->GetSidenoteAt(x, y) && !SRV->GetFootnoteAt(x, y) && !SRV->GetEndnoteAt(x, y)) return TPoint(x, y);
    ADD_FAILURE() << "no point out of the notes in view";
    return TPoint(x, top);
  };
  const auto pointOf = [&](int Place) { return Place >= 0 ? pointInNote(Place) : pointOutside(Place); };
  const auto inView = [&](TPoint P) { return P.Y > c.Top + 2 && P.Y < c.Bottom - 2; };
  const auto open = [&](int K, bool Scroll) {
    TCustomRVNoteItemInfo* n = notes(K);
    return n ? SRV->StartEditNote(n->GetParentRVData(), n->GetParentRVData()->GetItemNo(n), Scroll) : nullptr;
  };
  const auto press = [&](TPoint P, bool Double) {
    SRV->Perform(Double ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(P.X, P.Y));
    SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(P.X, P.Y));
  };
  const auto shownWhole = [&] {
    SRV->Update();
    ProcessMessages(0);
    SRV->UpdateRect(SRV->Pages.ClientRect);
    return Shown();
  };
  // Roads: the mouse; the command that opens the note at the caret (from the text holding it) or
  // the one that goes back to the note's mark (from the note); a band's command (the band, or the
  // main text, made the one edited); Ctrl+Home, Ctrl+End, Up or Down at the edge of the note's text
  // (from box to box: sidenotes and text boxes are one kind of note).
  enum TRoad { Click, DoubleClick, NoteCommand, BandCommand, CtrlHome, CtrlEnd, Up, Down };
  struct TRow {
    int From, To;
    TRoad Road;
    // Where the road ends: at To, but a press on a box of a band not edited opens that band (a
    // box counts only in the document edited), and a click there from a note of the main text
    // only leaves the note for the main text (entering a band from it takes a double click).
    int Ends;
    bool Wait;  // whatever a timer or a posted message would change later is waited for here
  };
  // Into each note from the text holding it and back out, by one road. Waited for at one zoom, on
  // a box of each holder: it does not hang on the zoom nor on the kind of note left.
  const auto inAndOut = [&](TRoad Road) {
    std::vector<TRow> r;
    for (int k = 0; k < NoteKinds; ++k) r.push_back({holderOf(k), k, Road, k, false});
    for (int k = 0; k < NoteKinds; ++k)
      r.push_back({k, holderOf(k), Road, holderOf(k), Road != NoteCommand && (k == 2 || k == 4 || k == 5)});
    return r;
  };
  // From one note straight to another, and from a note to a band or the main text.
  const auto moves = [&](TRoad Mouse) {
    return std::vector<TRow>{
        {0, 2, Mouse, 2, false},
        {3, 1, Mouse, 1, false},
        {3, 4, Mouse, Mouse == Click ? MainText : Header, false},
        {4, 0, Mouse, 0, Mouse == Click},
        {4, 5, Mouse, Footer, false},
        {6, 4, Mouse, Header, false},
    };
  };
  const TRow byKeysAndCommands[] = {
      {2, 3, CtrlEnd, 3, false},
      {3, 2, CtrlHome, 2, false},
      {2, 3, Down, 3, false},
      {3, 2, Up, 2, false},
      {0, Header, BandCommand, Header, true},
      {1, MainText, BandCommand, MainText, false},
      {4, MainText, BandCommand, MainText, true},
      {4, Footer, BandCommand, Footer, false},
      {5, Header, BandCommand, Header, false},
      {6, MainText, BandCommand, MainText, false},
  };
  // A click soon after a double click would be its third click: the clicks come first.
  std::vector<TRow> rows;
  for (const std::vector<TRow>& part : {inAndOut(Click), moves(Click), inAndOut(NoteCommand),
                                        std::vector<TRow>(std::begin(byKeysAndCommands), std::end(byKeysAndCommands)),
                                        inAndOut(DoubleClick), moves(DoubleClick)})
    rows.insert(rows.end(), part.begin(), part.end());
  const char* roadNames[] = {" by a click",
                             " by a double click",
                             " by the note's command",
                             " by the band's command",
                             " by Ctrl+Home",
                             " by Ctrl+End",
                             " by Up",
                             " by Down"};
  SRV->UpdateRect(SRV->Pages.ClientRect);
  ASSERT_TRUE(SRV->bClientRect);
  for (const TRow& row : rows) {
    SCOPED_TRACE("from " + placeName(row.From) + " to " + placeName(row.To) + roadNames[row.Road]);
    // The note gone to in view, and the place the row starts from edited: a note with its caret
    // drawn, or the text holding the note.
    const int shownNote = row.To >= 0 ? row.To : row.From;
    ASSERT_NE(open(shownNote, /*Scroll=*/true), nullptr);
    if (row.From < 0) {
      ASSERT_TRUE(SRV->StartEditing(bandOf(row.From)));
    } else if (row.From != shownNote) {
      ASSERT_NE(open(row.From, /*Scroll=*/false), nullptr);
    }
    SRV->GetActiveEditor()->SetFocus();
    ProcessMessages(0);
    if (row.From == shownNote) {
      if (SRV->FPaintedCaretRect.IsEmpty()) SRV->CaretTimerTick();
      ASSERT_FALSE(SRV->FPaintedCaretRect.IsEmpty()) << "the note's caret is not drawn";
    }
    switch (row.Road) {
      case Click:
      case DoubleClick: {
        const TPoint p = pointOf(row.To);
        ASSERT_TRUE(inView(p)) << "the point pressed is out of view";
        press(p, row.Road == DoubleClick);
        break;
      }
      case NoteCommand:
        if (row.From < 0) {
          ASSERT_NE(open(row.To, /*Scroll=*/true), nullptr);
        } else {
          SRV->ReturnToNote();
        }
        break;
      case BandCommand:
        ASSERT_TRUE(SRV->StartEditing(bandOf(row.To)));
        SRV->UpdateCaretAndScroll(true);
        break;
      case CtrlHome:
      case CtrlEnd: PressWithCtrl(SRV->GetActiveEditor(), row.Road == CtrlHome ? VK_HOME : VK_END); break;
      case Up:
      case Down: {
        // The caret on the note's last line for Down, on its first for Up.
        TCustomViroZereEdit* e = SRV->GetActiveEditor();
        const int item = row.Road == Up ? 0 : e->GetItemCount() - 1;
        const int offs = row.Road == Up ? e->GetOffsBeforeItem(item) : e->GetOffsAfterItem(item);
        e->SetSelectionBounds(item, offs, item, offs);
        SRV->GetActiveEditor()->Perform(WM_KEYDOWN, row.Road == Up ? VK_UP : VK_DOWN, 0);
        ProcessMessages(0);
        break;
      }
    }
    if (row.Ends >= 0) {
      ASSERT_EQ(SRV->GetCurrentNote(), notes(row.Ends));
    } else {
      ASSERT_EQ(SRV->GetCurrentNote(), nullptr);
      ASSERT_EQ(SRV->GetActiveEditor(), editorOf(row.Ends));
    }
    ProcessMessages(0);
    const TPixelImage shown = Shown();
    if (GetParam() == 100 && row.Wait) ProcessMessages(600);
    EXPECT_EQ(PixelsBeyondTolerance(shownWhole(), shown, 0), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Zooms, CaretOfEditorsOnPages, ::testing::Values(100, 150));

}  // namespace
