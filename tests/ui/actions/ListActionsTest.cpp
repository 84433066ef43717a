// The bullets and numbering toggles: their default levels, the checked state over the selected
// paragraphs, numbering that continues the list just above, reusing an unused equal list style,
// and the spell check that needs a spelling plug-in.
#include <gtest/gtest.h>

#include <memory>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/RVStyle.h"
#include "platform/ui/ExtCtrls.h"
#include "support/EditorOnPanel.h"
#include "ui/actions/RVAListActions.h"
#include "ui/actions/RVAStartUp.h"

namespace {

struct ListActions : EditorOnPanel {
  TComponent Owner{nullptr};
  TRVEditRVData* Data = nullptr;

  void SetUp() override {
    EditorOnPanel::SetUp();
    Data = Editor.GetEditRVData();
    for (const char16_t* p : {u"one", u"two", u"three", u"four", u"five"}) Editor.AddNL(p, 0, 0);
    Editor.HandleNeeded();
    Editor.Format();
  }
  // The item number of paragraph P (0-based).
  int Para(int P) {
    int n = -1;
    for (int i = 0; i < Data->ItemCount(); ++i)
      if (Data->IsParaStart(i) && ++n == P) return i;
    return -1;
  }
  void Caret(int P) { Data->SetSelectionBounds(Para(P), 0, Para(P), 0); }
  void Select(int P1, int P2) { Data->SetSelectionBounds(Para(P1), 0, Para(P2), 1); }
  // The list style of paragraph P, -1 when it is not a list item.
  int ListOf(int P) {
    int listNo = -1, level = 0, start = 0;
    bool useStart = false;
    return Data->GetListMarkerInfo(Para(P), listNo, level, start, useStart) >= 0 ? listNo : -1;
  }
  bool Checked(TrvActionCustomParaListSwitcher& A) {
    A.UpdateTarget(&Editor);
    return A.GetChecked();
  }
};

TEST_F(ListActions, DefaultLevels) {
  TrvActionParaBullets bullets(&Owner);
  TrvActionParaNumbering numbering(&Owner);
  TRVListLevelCollection* b = bullets.GetListLevels();
  TRVListLevelCollection* n = numbering.GetListLevels();
  ASSERT_EQ(b->Count(), 9);
  ASSERT_EQ(n->Count(), 9);
  EXPECT_EQ(b->Items(0)->GetFont()->Name, u"Symbol");
  EXPECT_EQ(b->Items(1)->FormatString, u"o");
  EXPECT_EQ(b->Items(2)->GetFont()->Name, u"Wingdings");
  EXPECT_EQ(b->Items(8)->LeftIndent, 408);
  EXPECT_EQ(b->Items(8)->MarkerIndent, 384);
  EXPECT_EQ(n->Items(0)->FormatString, u"%0:s.");
  EXPECT_EQ(n->Items(8)->FormatString, u"%8:s.");
  EXPECT_EQ(n->Items(8)->ListType, rvlstDecimal);
  numbering.SetIndentStep(12);
  EXPECT_EQ(numbering.GetListLevels()->Items(1)->LeftIndent, 36);
}

TEST_F(ListActions, NumberingRightAfterANumberedListContinuesIt) {
  TrvActionParaNumbering numbering(&Owner);
  Select(0, 1);
  numbering.ExecuteTarget(&Editor);
  const int list = ListOf(0);
  ASSERT_GE(list, 0);
  EXPECT_EQ(ListOf(1), list);
  EXPECT_EQ(Sheet.ListStyles()->Items(list)->StyleName, u"2");
  // The paragraph just below continues the same list.
  Caret(2);
  EXPECT_FALSE(Checked(numbering));
  numbering.ExecuteTarget(&Editor);
  EXPECT_EQ(ListOf(2), list);
  EXPECT_EQ(Sheet.ListStyles()->Count(), 1);
  // Checked in the list; pressed again it takes the paragraph out.
  Caret(2);
  EXPECT_TRUE(Checked(numbering));
  numbering.ExecuteTarget(&Editor);
  EXPECT_EQ(ListOf(2), -1);
  // Far from any list, an unused equal style would be reused; here the one style is in use, so a
  // new one is made.
  Caret(4);
  numbering.ExecuteTarget(&Editor);
  EXPECT_NE(ListOf(4), list);
  EXPECT_EQ(Sheet.ListStyles()->Count(), 2);
}

TEST_F(ListActions, SelectionOverTwoListsIsNotChecked) {
  TrvActionParaNumbering numbering(&Owner);
  TrvActionParaBullets bullets(&Owner);
  Caret(0);
  bullets.ExecuteTarget(&Editor);
  Caret(0);
  EXPECT_TRUE(Checked(bullets));
  EXPECT_FALSE(Checked(numbering));
  Caret(3);
  numbering.ExecuteTarget(&Editor);
  Select(0, 3);
  EXPECT_FALSE(Checked(bullets));
  EXPECT_FALSE(Checked(numbering));
}

TEST_F(ListActions, SpellCheckNeedsAPlugIn) {
  TrvActionSpellingCheck spell(&Owner);
  spell.UpdateTarget(&Editor);
  EXPECT_FALSE(spell.GetEnabled());
}

}  // namespace
