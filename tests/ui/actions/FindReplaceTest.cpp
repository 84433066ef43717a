// Find, find next and replace through their dialogs: the wrap question and the not-found report,
// replace all as one undo step whose second pass stops where the first began, single replacement
// with and without match case, the partner dialogs closing each other, and the dialog's own
// texts in the panel's language; a replace all that finds nothing leaves no undo step; replace all
// reaches every table cell, nested ones too, as one undo step.
#include <gtest/gtest.h>

#include "engine/tables/RVTable.h"
#include "support/EditorTestFixture.h"
#include "ui/actions/RVAFindActions.h"
#include "ui/actions/dialogs/RVFindReplaceDlg.h"
#include "ui/texts/RVAProgramTexts.h"

namespace {

struct FindReplace : EditorCommandFixture {
  TrvActionFind* Find = nullptr;
  TrvActionReplace* Replace = nullptr;
  std::vector<std::u16string> Boxes;
  int Answer = IDYES;
  std::function<int(const UnicodeString&, const UnicodeString&, int)> SavedBox;

  void SetUp() override {
    EditorCommandFixture::SetUp();
    Form.InsertComponent(&Editor);  // the dialogs are made for an editor that has an owner
    Find = Add<TrvActionFind>();
    Replace = Add<TrvActionReplace>();
    SavedBox = RVAMessageBoxProc;
    RVAMessageBoxProc = [this](const UnicodeString& Text, const UnicodeString&, int Flags) {
      Boxes.push_back(Text);
      return (Flags & MB_YESNO) == MB_YESNO ? Answer : IDOK;
    };
  }
  void TearDown() override {
    RVAMessageBoxProc = SavedBox;
    Form.RemoveComponent(&Editor);
    EditorCommandFixture::TearDown();
  }
  // The caret before character Pos of the single paragraph.
  void Caret(int Pos) { Editor.SetSelectionBounds(0, Pos + 1, 0, Pos + 1); }
  TrvaReplaceDialog* OpenReplace(const std::u16string& What, const std::u16string& With, TFindOptions Options) {
    Run(Replace);
    TrvaReplaceDialog* D = Replace->GetReplaceDialog();
    D->GetForm()->txtFind->SetText(What);
    D->GetForm()->txtReplace->SetText(With);
    D->GetForm()->cbMatchCase->SetChecked(Options.Contains(frMatchCase));
    D->GetForm()->rbDown->SetChecked(Options.Contains(frDown));
    D->GetForm()->rbUp->SetChecked(!Options.Contains(frDown));
    return D;
  }
};

TEST_F(FindReplace, ReplaceAllsSecondPassStopsWhereTheFirstBegan) {
  struct Case {
    std::u16string Text;
    int Caret;
    std::u16string What, With;
    TFindOptions Options;
    std::u16string After;
    int Count;
  } Cases[] = {
      // The first pass inserts "ab" after the caret; the second must not turn them into "abb".
      {u"a a a", 2, u"a", u"ab", {frDown}, u"ab ab ab", 3},
      // Case-insensitive "cat" -> "Cat": each occurrence is counted once.
      {u"cat cat", 1, u"cat", u"Cat", {frDown}, u"Cat Cat", 2},
      {u"cat cat cat", 5, u"CAT", u"Cat", {frDown}, u"Cat Cat Cat", 3},
      // Searching up: the second pass runs from the end back to where the first began.
      {u"a a a", 3, u"a", u"ab", {}, u"ab ab ab", 3},
      // A replacement that contains the found text, with match case.
      {u"x yx x", 2, u"x", u"xx", {frDown, frMatchCase}, u"xx yxx xx", 3},
  };
  for (const Case& c : Cases) {
    SetText(c.Text);
    Caret(c.Caret);
    Boxes.clear();
    TrvaReplaceDialog* D = OpenReplace(c.What, c.With, c.Options);
    D->PressReplaceAll();
    const std::string Name(c.Text.begin(), c.Text.end());
    EXPECT_EQ(Text(), c.After) << Name;
    ASSERT_EQ(Boxes.size(), 2u) << Name;  // the question after the first pass, then the summary
    EXPECT_EQ(Boxes.back(), RVAFormat(u"%d strings replaced.", {c.Count})) << Name;
    // One undo step takes the whole replace-all back.
    Editor.Undo();
    EXPECT_EQ(Text(), c.Text) << Name;
    EXPECT_EQ(Editor.UndoAction(), rvutNone) << Name;
  }
}

TEST_F(FindReplace, ReplaceAllReachesEveryCellAndIsOneUndoStep) {
  // "Text", a table of two cells side by side (the second holding a table of its own), "after".
  auto CellsText = [](TRVTableItemInfo* T) {
    std::u16string s;
    for (int c = 0; c < T->ColCount(); ++c) {
      // The items wherever they are: a cell being edited has lent them to its editor.
      TCustomRVData* D = T->GetCells(0, c)->GetRVData();
      for (int i = 0; i < D->ItemCount(); ++i)
        if (D->GetItemStyle(i) >= 0) s += D->GetItemTextW(i) + u"|";
    }
    return s;
  };
  auto Build = [&](bool Nested) {
    Editor.Clear();
    Editor.AddNL(u"Text", 0, 0);
    auto T = TRVTableItemInfo::CreateEx(1, 2, Editor.GetRVData());
    T->GetCells(0, 0)->Clear();
    T->GetCells(0, 0)->AddNL(u"Zelle eins", 0, 0);
    T->GetCells(0, 1)->Clear();
    T->GetCells(0, 1)->AddNL(u"Zelle zwei", 0, 0);
    TRVTableItemInfo* Inner = nullptr;
    if (Nested) {
      auto I = TRVTableItemInfo::CreateEx(1, 2, T->GetCells(0, 1));
      I->GetCells(0, 0)->Clear();
      I->GetCells(0, 0)->AddNL(u"innen eins", 0, 0);
      I->GetCells(0, 1)->Clear();
      I->GetCells(0, 1)->AddNL(u"innen zwei", 0, 0);
      Inner = I.get();
      T->GetCells(0, 1)->AddItem(u"", std::move(I));
      T->GetCells(0, 1)->AddNL(u"Ende", 0, 0);
    }
    TRVTableItemInfo* Outer = T.get();
    Editor.GetRVData()->AddItem(u"", std::move(T));
    Editor.AddNL(u"after", 0, 0);
    Editor.Format();
    Editor.ClearUndo();
    return std::make_pair(Outer, Inner);
  };
  struct Case {
    bool Nested;
    int Caret;  // the caret's item in the main text
    int Count;
    std::u16string Outer, Inner;
  } Cases[] = {
      // From the start, and from the paragraph after the table (the second pass then runs
      // through the cells).
      {false, 0, 8, u"ZEllE Eins|ZEllE zwEi|", u""},
      {false, 2, 8, u"ZEllE Eins|ZEllE zwEi|", u""},
      {true, 0, 13, u"ZEllE Eins|ZEllE zwEi|EndE|", u"innEn Eins|innEn zwEi|"},
  };
  for (const Case& c : Cases) {
    auto [Outer, Inner] = Build(c.Nested);
    const std::u16string OuterBefore = CellsText(Outer), InnerBefore = Inner ? CellsText(Inner) : u"";
    Editor.SetSelectionBounds(c.Caret, 1, c.Caret, 1);
    Boxes.clear();
    OpenReplace(u"e", u"E", {frDown, frMatchCase})->PressReplaceAll();
    SCOPED_TRACE(testing::Message() << "nested " << c.Nested << ", caret in item " << c.Caret);
    ASSERT_FALSE(Boxes.empty());
    EXPECT_EQ(Boxes.back(), RVAFormat(u"%d strings replaced.", {c.Count}));
    EXPECT_EQ(Text(), u"TExt||aftEr");
    EXPECT_EQ(CellsText(Outer), c.Outer);
    if (Inner) {
      EXPECT_EQ(CellsText(Inner), c.Inner);
    }
    // One undo step takes all of it back, in the cells too (a cell's part of it may come as a
    // message to the cell's editor).
    Editor.Undo();
    ProcessMessages();
    EXPECT_EQ(Text(), u"Text||after");
    EXPECT_EQ(CellsText(Outer), OuterBefore);
    if (Inner) {
      EXPECT_EQ(CellsText(Inner), InnerBefore);
    }
    EXPECT_EQ(Editor.UndoAction(), rvutNone);
  }
}

TEST_F(FindReplace, ReplaceAllReportsAndAsksAsTheScopeSays) {
  SetText(u"one two one");
  // From the start: no question, the summary at once (the singular for one replacement).
  Caret(0);
  OpenReplace(u"two", u"2", {frDown})->PressReplaceAll();
  EXPECT_EQ(Text(), u"one 2 one");
  EXPECT_EQ(Boxes, (std::vector<std::u16string>{u"1 string replaced."}));
  // Nothing found under "from the cursor": the plural text with 0.
  MainRVAControlPanel()->SearchScope = rvssFromCursor;
  Boxes.clear();
  Caret(4);
  OpenReplace(u"zzz", u"y", {frDown})->PressReplaceAll();
  EXPECT_EQ(Boxes, (std::vector<std::u16string>{u"0 strings replaced."}));
  // Without the summary, only the question (answered No: nothing more).
  MainRVAControlPanel()->SearchScope = rvssAskUser;
  Replace->ShowReplaceAllSummary = false;
  Boxes.clear();
  Answer = IDNO;
  Caret(6);
  OpenReplace(u"one", u"1", {frDown})->PressReplaceAll();
  EXPECT_EQ(Text(), u"one 2 1");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], u"The end of the document is reached, continue from the beginning?");
}

TEST_F(FindReplace, ReplaceAllThatFindsNothingLeavesTheUndoHistoryAsItWas) {
  // In every scope, from the cursor and from the edge: the first undo afterwards takes back the
  // change made before.
  for (const TRVASearchScope Scope : {rvssGlobal, rvssFromCursor, rvssAskUser}) {
    MainRVAControlPanel()->SearchScope = Scope;
    SetText(u"one two");
    Editor.ClearUndo();
    Caret(3);
    Editor.InsertText(u"!");
    ASSERT_EQ(Text(), u"one! two");
    Boxes.clear();
    OpenReplace(u"zzz", u"y", {frDown})->PressReplaceAll();
    EXPECT_EQ(Text(), u"one! two") << Scope;
    Editor.Undo();
    EXPECT_EQ(Text(), u"one two") << Scope;
    EXPECT_EQ(Editor.UndoAction(), rvutNone) << Scope;
  }
}

TEST_F(FindReplace, SearchWrapsOnlyWhenItMakesSenseAndTheUserAgrees) {
  SetText(u"alpha beta gamma");
  Run(Find);
  TrvaFindDialog* D = Find->GetFindDialog();
  ASSERT_NE(D, nullptr);
  EXPECT_TRUE(D->IsShown());
  D->GetForm()->txtFind->SetText(u"zeta");
  // From the very start: no question, the report at once.
  Caret(0);
  D->PressFindNext();
  EXPECT_EQ(Boxes, (std::vector<std::u16string>{u"Search string 'zeta' not found."}));
  // From the middle: asked; Yes wraps, fails again, and the caret goes back.
  Boxes.clear();
  Caret(7);
  D->PressFindNext();
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0], u"The end of the document is reached, continue from the beginning?");
  EXPECT_EQ(Editor.GetOffsetInCurItem(), 8);
  // A match before the caret is found after Yes.
  Boxes.clear();
  D->GetForm()->txtFind->SetText(u"alpha");
  D->PressFindNext();
  EXPECT_EQ(Editor.GetSelTextW(), u"alpha");
  EXPECT_EQ(Boxes.size(), 1u);
  // No: the question, then the report; the caret stays.
  Boxes.clear();
  Answer = IDNO;
  Caret(7);
  D->PressFindNext();
  EXPECT_EQ(Boxes, (std::vector<std::u16string>{u"The end of the document is reached, continue from the beginning?",
                                                u"Search string 'alpha' not found."}));
  EXPECT_FALSE(Editor.SelectionExists());
  EXPECT_EQ(Editor.GetOffsetInCurItem(), 8);
}

TEST_F(FindReplace, SingleReplaceFollowsMatchCaseThenSelectsTheNextMatch) {
  SetText(u"Word word");
  Editor.SetSelectionBounds(0, 1, 0, 5);  // "Word"
  TrvaReplaceDialog* D = OpenReplace(u"word", u"term", {frDown, frMatchCase});
  D->PressReplace();
  EXPECT_EQ(Text(), u"Word word");
  EXPECT_EQ(Editor.GetSelTextW(), u"word");
  Editor.SetSelectionBounds(0, 1, 0, 5);
  D->GetForm()->cbMatchCase->SetChecked(false);
  D->PressReplace();
  EXPECT_EQ(Text(), u"term word");
  EXPECT_EQ(Editor.GetSelTextW(), u"word");
}

TEST_F(FindReplace, DialogsCloseEachOtherAndTakeTheSelectionAsTheirText) {
  SetText(u"some text");
  Editor.SetSelectionBounds(0, 1, 0, 5);
  Run(Find);
  EXPECT_EQ(Find->GetFindDialog()->GetForm()->txtFind->GetText(), u"some");
  Run(Replace);
  EXPECT_FALSE(Find->GetFindDialog()->IsShown());
  EXPECT_TRUE(Replace->GetReplaceDialog()->IsShown());
  Run(Find);
  EXPECT_FALSE(Replace->GetReplaceDialog()->IsShown());
  // Cancel closes the dialog; the action then fills it again from the selection.
  Find->GetFindDialog()->PressCancel();
  EXPECT_FALSE(Find->GetFindDialog()->IsShown());
}

TEST_F(FindReplace, FindNextNeedsAFindActionAndSearchesWithItsDialog) {
  // Without an owner there is no find action to find.
  TrvActionFindNext Orphan{nullptr};
  EXPECT_THROW(Orphan.ExecuteTarget(&Editor), Exception);
  auto* Next = Add<TrvActionFindNext>();
  SetText(u"ab ab");
  Caret(0);
  Run(Next);  // no text yet: the find dialog opens
  ASSERT_NE(Find->GetFindDialog(), nullptr);
  Find->GetFindDialog()->GetForm()->txtFind->SetText(u"ab");
  Find->GetFindDialog()->PressFindNext();
  Run(Next);
  EXPECT_EQ(Editor.GetOffsetInCurItem(), 6);
}

TEST_F(FindReplace, DialogLabelsComeInThePanelsLanguage) {
  TRVAControlPanel* P = MainRVAControlPanel();
  const UnicodeString Old = P->GetLanguage();
  P->SetLanguage(u"Russian");
  SetText(u"x");
  Run(Replace);
  TrvaFindReplaceForm* F = Replace->GetReplaceDialog()->GetForm();
  EXPECT_EQ(F->GetCaption(), u"Замена");
  EXPECT_EQ(F->btnReplaceAll->GetCaption(), u"За&менить все");
  EXPECT_EQ(GetRVAProgramMessage(rvpm_find_FindNext, P), u"Найти &далее");
  P->SetLanguage(Old);
  EXPECT_EQ(GetRVAProgramMessage(rvpm_find_FindNext, P), u"&Find Next");
}

}  // namespace
