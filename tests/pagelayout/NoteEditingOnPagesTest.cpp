// A note inserted and typed into on a page shown in a window, as the Insert Footnote and Insert
// Endnote commands make it (a body that opens with the note's own mark): the view after every
// key is what a repaint of the whole view shows, the caret's line and column are those in the
// note, leaving the note tells whoever follows the active editor while the note editor still
// exists, and clicks on the page reach the editor under the mouse.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "PageViewOnForm.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"
#include "support/PixelCompare.h"

namespace {

struct NoteEditingOnPages : ::testing::TestWithParam<int> {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form
  TCustomViroZereEdit* Editor = nullptr;

  void SetUp() override {
    SRV = MakePageViewForm(Form, 50);
    Editor = SRV->GetViroZereEdit();
    Editor->GetRVData()->AddNL(u"Hello world", 0, 0);
    ShowPageViewForm(*Form, *SRV);
  }
  void TearDown() override { Form.reset(); }

  // A note of the kind at the caret (the end of the text), its body its mark and a space, opened
  // in the note editor with the caret at its end.
  TCustomViroZereEdit* InsertNote() {
    const int end = Editor->GetItemCount() - 1;
    Editor->SetSelectionBounds(end, Editor->GetOffsAfterItem(end), end, Editor->GetOffsAfterItem(end));
    std::unique_ptr<TCustomRVNoteItemInfo> note;
    if (GetParam() == ItemKindFootnote)
      note = std::make_unique<TRVFootnoteItemInfo>(Editor->GetRVData(), 0, 1, false);
    else
      note = std::make_unique<TRVEndnoteItemInfo>(Editor->GetRVData(), 0, 1, false);
    TRVNoteData* body = note->GetDocument();
    body->AddItem(u"", new TRVNoteReferenceItemInfo(body, 0));
    body->AddNL(u" ", 0, -1);
    if (!Editor->InsertItem(u"", note.release())) return nullptr;
    TCustomViroZereEdit* n = SRV->StartEditNote(Editor->GetRVData(), Editor->GetCurItemNo(), /*ScrollToNote=*/true);
    if (!n) return nullptr;
    const int last = n->GetItemCount() - 1;
    n->SetSelectionBounds(last, n->GetOffsAfterItem(last), last, n->GetOffsAfterItem(last));
    ProcessMessages(20);
    return n;
  }
  static void Type(TCustomViroZereEdit* E, char16_t Ch) {
    E->Perform(WM_KEYDOWN, Ch == u'\r' ? VK_RETURN : 'X', 0);
    E->Perform(WM_CHAR, Ch, 0);
    E->Perform(WM_KEYUP, Ch == u'\r' ? VK_RETURN : 'X', 0);
  }
  TPixelImage Shown() {
    SRV->Update();
    ProcessMessages(0);
    SRV->bClientRect->Flush();
    return SRV->bClientRect->ToPixels();
  }
};

TEST_P(NoteEditingOnPages, EveryKeyTypedIntoANewNoteShowsAsAWholeRepaintDrawsIt) {
  TCustomViroZereEdit* n = InsertNote();
  ASSERT_NE(n, nullptr);
  ASSERT_EQ(SRV->GetActiveEditor(), n);
  ASSERT_TRUE(SRV->bClientRect);
  const std::u16string text = u"Typed note";
  for (std::size_t k = 0; k < text.size(); ++k) {
    SCOPED_TRACE("key " + std::to_string(k + 1));
    Type(n, text[k]);
    const TPixelImage shown = Shown();
    SRV->UpdateRect(SRV->Pages.ClientRect);
    SRV->bClientRect->Flush();
    ASSERT_EQ(PixelsBeyondTolerance(SRV->bClientRect->ToPixels(), shown, 0), 0);
  }
}

// At full size the page is taller than the view: the new note, at the foot of its page, is
// scrolled into the area the pages show, its last line too (not left under the scroll bar or a
// scroll step short of it).
TEST_P(NoteEditingOnPages, ANewNoteBelowTheViewIsScrolledWhollyIntoIt) {
  SRV->GetViewProperty()->SetZoomPercent(100);
  ProcessMessages(20);
  TCustomViroZereEdit* n = InsertNote();
  ASSERT_NE(n, nullptr);
  int page = -1;
  TRect note;
  ASSERT_TRUE(SRV->GetNoteCoords(SRV->GetCurrentNote(), page, -1, note));
  const TRect view = SRV->GetSRVClientRect();
  ASSERT_LT(view.Height(), SRV->Pages.GetPageHeightPix()) << "the page fits the view: nothing to scroll";
  EXPECT_GE(note.Top, view.Top);
  EXPECT_LE(note.Bottom, view.Bottom) << "the note's last line is below what the view shows";
  // An endnote opens its own page.
  if (GetParam() == ItemKindFootnote) {
    EXPECT_GT(SRV->Pages.OffsetDocY, 0);
  }
}

TEST_P(NoteEditingOnPages, TheCaretsLineAndColumnAreThoseInTheNote) {
  TCustomViroZereEdit* n = InsertNote();
  ASSERT_NE(n, nullptr);
  int line = 0, column = 0;
  for (char16_t c : std::u16string(u"abc")) Type(n, c);
  SRV->GetCurrentLineCol(line, column);
  EXPECT_EQ(line, 1);
  const int afterThree = column;
  EXPECT_GT(afterThree, 3);
  Type(n, u'd');
  SRV->GetCurrentLineCol(line, column);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(column, afterThree + 1);
  Type(n, u'\r');
  SRV->GetCurrentLineCol(line, column);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(column, 1);
  // Back in the main text, its own line and column.
  SRV->ReturnToNote();
  SRV->GetCurrentLineCol(line, column);
  EXPECT_EQ(line, 1);
  EXPECT_GT(column, 11);
}

// Whoever follows the active editor (as the rulers do) lets go of the editor it followed when it
// is told of the change: that editor must still be one of the control's then.
TEST_P(NoteEditingOnPages, LeavingTheNoteTellsOfTheChangeWhileTheNoteEditorStillExists) {
  TComponent follower(nullptr);
  TCustomViroZereEdit* followed = nullptr;
  std::vector<std::string> gone;
  auto alive = [&](TCustomViroZereEdit* E) {
    return E == Editor || E == SRV->GetRVNote() || E == SRV->GetRVHeader() || E == SRV->GetRVFooter();
  };
  SRV->RegisterSRVChangeActiveEditorHandler(&follower, [&](TObject*) {
    if (followed && !alive(followed)) gone.push_back("the editor followed was freed before the change was told");
    followed = SRV->GetActiveEditor();
  });
  TCustomViroZereEdit* n = InsertNote();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(followed, n);
  Type(n, u'x');
  SRV->ReturnToNote();
  EXPECT_EQ(SRV->GetActiveEditor(), Editor);
  EXPECT_EQ(followed, Editor);
  EXPECT_TRUE(gone.empty()) << gone.front();
  SRV->UnregisterSRVChangeActiveEditorHandler(&follower);
}

// Ctrl+Z in a new note's editor, which has no step of its own, undoes the note's insertion in the
// main text: the note and its editor go while the key is handled, and the key touches nothing of
// the editor after; typing goes on in the main text.
TEST_P(NoteEditingOnPages, CtrlZInTheNoteUndoingItsInsertionLeavesTheFreedEditorAlone) {
  TCustomViroZereEdit* n = InsertNote();
  ASSERT_NE(n, nullptr);
  ASSERT_EQ(Editor->GetItemCount(), 2);
  std::array<BYTE, 256> State{};
  State[VK_CONTROL] = 0x80;
  SetKeyboardState(State.data());
  n->Perform(WM_KEYDOWN, 'Z', 0);
  State = {};
  SetKeyboardState(State.data());
  ProcessMessages(20);
  EXPECT_EQ(Editor->GetItemCount(), 1) << "the note is gone";
  EXPECT_EQ(SRV->GetActiveEditor(), Editor);
  EXPECT_EQ(SRV->GetCurrentNote(), nullptr);
}

// Clicks on the page go to the editor under the mouse: a click on a note's text on the page opens
// that note; a click, or a double click, on the main text while a note is open stores the note's
// text, closes the note and puts what is typed next into the main text; the header's band opens
// from the main text on a double click only.
TEST_P(NoteEditingOnPages, AClickGoesToTheEditorUnderTheMouse) {
  enum TClick { Single, Double };
  enum TPlace { OnNote, OnMain, OnHeader };
  struct TCase {
    const char* Name;
    bool NoteOpen;  // a note is open with "ZZ" typed at its end before the click
    TPlace Place;
    TClick Click;
    TPlace Opened;  // the editor active after the click
  };
  const TCase cases[] = {
      {"a click on the note's text opens the note", false, OnNote, Single, OnNote},
      {"a click on the main text leaves the open note", true, OnMain, Single, OnMain},
      {"a double click on the main text leaves the open note", true, OnMain, Double, OnMain},
      {"a click on the header's band keeps the main text", false, OnHeader, Single, OnMain},
      {"a double click on the header's band opens the header", false, OnHeader, Double, OnHeader},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    TCustomViroZereEdit* n = InsertNote();
    ASSERT_NE(n, nullptr);
    auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(SRV->GetCurrentNote());
    ASSERT_NE(note, nullptr);
    Type(n, u'Z');
    Type(n, u'Z');
    if (!c.NoteOpen) SRV->ReturnToNote();
    ASSERT_EQ(SRV->GetActiveEditor(), c.NoteOpen ? n : Editor);
    SRV->Format();
    ProcessMessages(20);
    // The point: inside the note's text on its page, on "Hello" of the main text's first line
    // (below the header's band), or in the header's band above it.
    int page = 1;
    TRect r(SRV->Pages.GetLeftMarginPix(1), SRV->Pages.GetHeaderOffs(1), 0, 0);
    if (c.Place == OnNote) {
      ASSERT_TRUE(SRV->GetCoordsNoteAtPage100Pix(note, page, r));
    }
    if (c.Place == OnHeader) r.Top = SRV->Pages.GetHeaderOffs(1) / 2 - 6;
    const TRect pr = SRV->Pages.GetPageClientRect(page);
    const double z = SRV->Pages.GetZoomPercent(page) / 100.0;
    const int x = pr.Left + static_cast<int>((r.Left + 12) * z), y = pr.Top + static_cast<int>((r.Top + 6) * z);
    SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
    SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(x, y));
    if (c.Click == Double) {
      SRV->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(x, y));
      SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(x, y));
    }
    ProcessMessages(20);
    switch (c.Opened) {
      case OnNote:
        EXPECT_EQ(SRV->GetCurrentNote(), note);
        EXPECT_NE(SRV->GetRVNote(), nullptr);
        EXPECT_EQ(SRV->GetActiveEditor(), SRV->GetRVNote());
        continue;
      case OnHeader:
        EXPECT_NE(SRV->GetRVHeader(), nullptr);
        EXPECT_EQ(SRV->GetActiveEditor(), SRV->GetRVHeader());
        continue;
      case OnMain: break;
    }
    // The note is closed with its text stored; the next key goes to the main text.
    EXPECT_EQ(SRV->GetCurrentNote(), nullptr);
    EXPECT_EQ(SRV->GetActiveEditor(), Editor);
    auto text = [](TCustomRVData* D) {
      std::u16string t;
      for (int i = 0; i < D->ItemCount(); ++i) t += D->GetItemTextW(i);
      return t;
    };
    EXPECT_NE(text(note->GetDocument()).find(u"ZZ"), std::u16string::npos) << "the note's typed text was lost";
    Type(SRV->GetActiveEditor(), u'Q');
    EXPECT_NE(text(Editor->GetRVData()).find(u'Q'), std::u16string::npos)
        << "the key after the click did not reach the main text";
    EXPECT_EQ(text(note->GetDocument()).find(u'Q'), std::u16string::npos)
        << "the key after the click went into the note";
  }
}

INSTANTIATE_TEST_SUITE_P(Kind, NoteEditingOnPages, ::testing::Values(ItemKindFootnote, ItemKindEndnote),
                         [](const ::testing::TestParamInfo<int>& I) {
                           return I.param == ItemKindFootnote ? std::string("Footnote") : std::string("Endnote");
                         });

}  // namespace
