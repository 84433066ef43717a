// The text routines: case changes of a fragment (ICU's letter and digit classes), of the
// selection of an editor as one undo step with the selection kept, the case state of a selection,
// and the plain text of a document.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/RVStyle.h"
#include "ui/actions/RVATextFuncs.h"

namespace {

TEST(ChangeCase, FragmentInEachMode) {
  struct Case {
    std::u16string Before, Fragment;
    int Mode;
    std::u16string Result;
  } cases[] = {
      {u"", u"hello wORLD-wide", rvacmTitle, u"Hello World-Wide"},
      {u"", u"3d model", rvacmTitle, u"3d Model"},
      // The fragment starts in the middle of a word: its first letter stays lower case.
      {u"wo", u"RLD again", rvacmTitle, u"rld Again"},
      {u"end. ", u"next", rvacmTitle, u"Next"},
      {u"", u"ÉCOLE ßtraße", rvacmLower, u"école ßtraße"},
      {u"", u"привет мир", rvacmUpper, u"ПРИВЕТ МИР"},
      {u"", u"ελληνικά λόγια", rvacmTitle, u"Ελληνικά Λόγια"},
      {u"x", u"", rvacmUpper, u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChangeCaseOfText(c.Before, c.Fragment, c.Mode), c.Result) << static_cast<int>(c.Fragment.size());
}

TEST(ChangeCase, ScanTellsWhichCasesOccur) {
  struct Case {
    std::u16string Text;
    bool NoLower, NoUpper;
  } cases[] = {{u"ABC 12", true, false}, {u"abc", false, true}, {u"aBc", false, false}, {u"12 -", true, true}};
  for (const Case& c : cases) {
    bool NoLower = true, NoUpper = true;
    EXPECT_EQ(ScanLetterCase(c.Text, NoLower, NoUpper), c.NoLower || c.NoUpper);
    EXPECT_EQ(NoLower, c.NoLower);
    EXPECT_EQ(NoUpper, c.NoUpper);
  }
}

struct SelectionCase : ::testing::Test {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;
  void SetUp() override {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    Sheet.UseSound = false;
    while (Sheet.TextStyles()->Count() < 2) Sheet.TextStyles()->Add();
    Editor = std::make_unique<TViroZereEdit>(nullptr);
    Editor->SetBounds(0, 0, 600, 400);
    Editor->SetStyle(&Sheet);
    // Item 0 and 1 share a line; item 2 starts a paragraph; items 3 and 4 are two lines of one
    // paragraph.
    Editor->AddNL(u"hello wORLD", 0, 0);
    Editor->AddNL(u"-wide", 1, -1);
    Editor->AddNL(u"abc", 0, 0);
    Editor->AddTextNL(u"def\nghi", 1, 0, 0, true);
    Editor->Format();
  }
  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> r;
    for (int i = 0; i < Editor->GetItemCount(); ++i) r.push_back(Editor->GetItemTextW(i));
    return r;
  }
  int UndoSteps() const { return Editor->GetEditRVData()->UndoList->Count(); }
};

TEST_F(SelectionCase, TitleCaseStartsAWordAtEveryParagraphAndLineStart) {
  ASSERT_EQ(Editor->GetItemCount(), 5);
  ASSERT_TRUE(Editor->GetRVData()->IsFromNewLine(4));
  Editor->SetSelectionBounds(0, 1, 4, 4);
  ChangeSelectionCase(Editor.get(), rvacmTitle);
  // "abc" follows "-wide" and "ghi" follows "def": letters, but across a paragraph or line start.
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"Hello World", u"-Wide", u"Abc", u"Def", u"Ghi"}));
}

TEST_F(SelectionCase, ChangeOfAMixedSelectionIsOneUndoStepAndKeepsTheSelection) {
  const std::vector<std::u16string> before = Texts();
  struct Case {
    int Mode;
    std::vector<std::u16string> Result;
  } cases[] = {
      {rvacmUpper, {u"hello WORLD", u"-WIDE", u"ABC", u"DEF", u"Ghi"}},
      {rvacmLower, {u"hello world", u"-wide", u"abc", u"def", u"ghi"}},
      {rvacmTitle, {u"hello World", u"-Wide", u"Abc", u"Def", u"Ghi"}},
  };
  for (const Case& c : cases) {
    // From the middle of item 0 to the start of "ghi" ("G" only), made from right to left.
    Editor->SetSelectionBounds(4, 2, 0, 7);
    const int steps = UndoSteps();
    ChangeSelectionCase(Editor.get(), c.Mode);
    EXPECT_EQ(Texts(), c.Result) << c.Mode;
    EXPECT_EQ(UndoSteps(), steps + 1) << c.Mode;
    int si = 0, so = 0, ei = 0, eo = 0;
    Editor->GetSelectionBounds(si, so, ei, eo, false);
    EXPECT_EQ((std::vector<int>{si, so, ei, eo}), (std::vector<int>{4, 2, 0, 7})) << c.Mode;
    Editor->Undo();
    EXPECT_EQ(Texts(), before) << c.Mode;
  }
}

TEST_F(SelectionCase, TitleCaseInsideAWordLeavesItsFirstLetter) {
  // "wORLD" from its second letter: a word does not start there.
  Editor->SetSelectionBounds(0, 8, 0, 12);
  ChangeSelectionCase(Editor.get(), rvacmTitle);
  EXPECT_EQ(Texts()[0], u"hello world");
  // "-wide" continues the line after "wORLD": its "w" follows the hyphen and starts a word.
  Editor->SetSelectionBounds(1, 1, 1, 6);
  ChangeSelectionCase(Editor.get(), rvacmTitle);
  EXPECT_EQ(Texts()[1], u"-Wide");
}

TEST_F(SelectionCase, CaseStateOfTheSelection) {
  struct Case {
    int si, so, ei, eo;
    bool NoLower, NoUpper;
  } cases[] = {{0, 1, 0, 6, false, true},   // "hello"
               {0, 8, 0, 12, true, false},  // "ORLD"
               {0, 1, 4, 4, false, false},  // everything
               {1, 1, 1, 2, true, true}};   // "-"
  for (const Case& c : cases) {
    Editor->SetSelectionBounds(c.si, c.so, c.ei, c.eo);
    bool NoLower = false, NoUpper = false;
    GetSelectionCase(Editor.get(), NoLower, NoUpper);
    EXPECT_EQ(NoLower, c.NoLower) << c.si << ":" << c.so;
    EXPECT_EQ(NoUpper, c.NoUpper) << c.si << ":" << c.so;
  }
}

TEST_F(SelectionCase, PlainTextBreaksOnlyBeforeNewLines) {
  EXPECT_EQ(GetRVDataPlainText(Editor->GetRVData(), false), u"hello wORLD-wide\r\nabc\r\ndef\r\nghi");
  TViroZereEdit Empty{nullptr};
  Empty.SetStyle(&Sheet);
  EXPECT_EQ(GetEditorPlainText(&Empty, false), u"");
}

}  // namespace
