// The HTML interface's simple bullets and numbering dialog: the list command opens it instead of
// the gallery; a shape or numbering kind makes a one-level list at the chosen level, a start
// number typed restarts numbering, an equal list just before the selection is continued, and the
// dialog opens on the shape or kind of the list at the caret.
#include <gtest/gtest.h>

#include "engine/styles/ListInfo.h"
#include "support/EditorTestFixture.h"
#include "ui/actions/dialogs/RVListGallery.h"
#include "ui/actions/dialogs/RVListGallery2.h"

namespace {

struct ListGallery2 : EditorCommandFixture {
  TrvActionParaList* Lists = nullptr;
  void SetUp() override {
    EditorCommandFixture::SetUp();
    Lists = Add<TrvActionParaList>();
    MainRVAControlPanel()->UserInterface = rvauiHTML;
  }
  struct TMarker {
    int ListNo = -1, Level = 0, StartFrom = 1;
    bool UseStartFrom = false;
  };
  TMarker MarkerOfPara(int Para) {
    TCustomRVData* D = Editor.GetRVData();
    TMarker m;
    for (int i = 0, p = -1; i < D->ItemCount(); ++i)
      if (D->IsParaStart(i) && ++p == Para) {
        if (D->GetListMarkerInfo(i, m.ListNo, m.Level, m.StartFrom, m.UseStartFrom) < 0) m.ListNo = -1;
        return m;
      }
    return m;
  }
  int ItemOfPara(int Para) {
    TCustomRVData* D = Editor.GetRVData();
    for (int i = 0, p = -1; i < D->ItemCount(); ++i)
      if (D->IsParaStart(i) && ++p == Para) return i;
    return -1;
  }
  void CaretInPara(int Para) {
    const int i = ItemOfPara(Para);
    Editor.SetSelectionBounds(i, Editor.GetOffsAfterItem(i), i, Editor.GetOffsAfterItem(i));
  }
};

TEST_F(ListGallery2, ShapesKindsLevelsAndContinuing) {
  SetText(u"one|two|three");
  CaretInPara(0);
  bool Simple = false;
  TDlgForm::ShowModalHook = [&](TDlgForm& F) {
    auto& D = dynamic_cast<TfrmRVListGallery2&>(F);
    Simple = true;
    D.pc->SetActivePage(D.tsBullets);
    D.rg1->SetItemIndex(3);  // square
    D.seLevel->SetValue(0);
    D.btnOk->Click();
  };
  Run(Lists);
  ASSERT_TRUE(Simple) << "the HTML interface opens the simple dialog";
  TMarker M = MarkerOfPara(0);
  ASSERT_GE(M.ListNo, 0);
  TRVListLevel* L = Sheet.ListStyles()->Items(M.ListNo)->Levels()->Items(0);
  EXPECT_EQ(L->ListType, rvlstBullet);
  EXPECT_EQ(L->FormatString, u"\u00A7");
  EXPECT_EQ(L->GetFont()->Name, u"Wingdings");
  EXPECT_EQ(MarkerOfPara(1).ListNo, -1);
  // Opened again at the caret: the square is chosen.
  TfrmRVListGallery2 Again(nullptr, nullptr);
  Again.Init(&Editor, 24);
  EXPECT_EQ(Again.pc->GetActivePage(), Again.tsBullets);
  EXPECT_EQ(Again.rg1->GetItemIndex(), 3);
  EXPECT_EQ(Again.seLevel->AsInteger(), 0);

  // Upper roman from 5 on the second paragraph.
  CaretInPara(1);
  TDlgForm::ShowModalHook = [&](TDlgForm& F) {
    auto& D = dynamic_cast<TfrmRVListGallery2&>(F);
    D.pc->SetActivePage(D.tsNumbering);
    D.rg2->SetItemIndex(4);
    D.seLevel->SetValue(0);
    D.rbStartFrom->SetChecked(true);
    D.seStartFrom->SetValue(5);
    D.btnOk->Click();
  };
  Run(Lists);
  M = MarkerOfPara(1);
  ASSERT_GE(M.ListNo, 0);
  EXPECT_EQ(Sheet.ListStyles()->Items(M.ListNo)->Levels()->Items(0)->ListType, rvlstUpperRoman);
  EXPECT_TRUE(M.UseStartFrom);
  EXPECT_EQ(M.StartFrom, 5);
  // The third paragraph, the same kind continuing: the list just before it.
  CaretInPara(2);
  TDlgForm::ShowModalHook = [&](TDlgForm& F) {
    auto& D = dynamic_cast<TfrmRVListGallery2&>(F);
    D.pc->SetActivePage(D.tsNumbering);
    D.rg2->SetItemIndex(4);
    D.seLevel->SetValue(0);
    D.rbContinue->SetChecked(true);
    int ListNo = -2, Level = -2, Start = -2;
    bool Use = true;
    auto Style = D.GetListStyle(ListNo, Level, Start, Use);
    EXPECT_EQ(ListNo, MarkerOfPara(1).ListNo) << "the equal list before is continued";
    EXPECT_FALSE(Use);
    D.btnOk->Click();
  };
  Run(Lists);
  EXPECT_EQ(MarkerOfPara(2).ListNo, MarkerOfPara(1).ListNo);
  EXPECT_FALSE(MarkerOfPara(2).UseStartFrom);
  // "None" removes the list.
  TDlgForm::ShowModalHook = [&](TDlgForm& F) {
    auto& D = dynamic_cast<TfrmRVListGallery2&>(F);
    D.pc->SetActivePage(D.tsNumbering);
    D.rg2->SetItemIndex(0);
    D.btnOk->Click();
  };
  Run(Lists);
  EXPECT_EQ(MarkerOfPara(2).ListNo, -1);
}

TEST_F(ListGallery2, ALevelIndentsByTheStep) {
  TfrmRVListGallery2 D(nullptr, nullptr);
  SetText(u"x");
  D.Init(&Editor, 30);
  D.pc->SetActivePage(D.tsBullets);
  D.rg1->SetItemIndex(1);
  D.seLevel->SetValue(2);
  int ListNo = 0, Level = 0, Start = 0;
  bool Use = true;
  auto Style = D.GetListStyle(ListNo, Level, Start, Use);
  ASSERT_NE(Style, nullptr);
  EXPECT_EQ(ListNo, -1);
  EXPECT_EQ(Level, 2);
  TRVListLevel* L = Style->Levels()->Items(0);
  EXPECT_EQ(L->LeftIndent, 90);
  EXPECT_EQ(L->MarkerIndent, 60);
  EXPECT_EQ(L->FirstIndent, 0);
  EXPECT_EQ(L->FormatString, u"\u00B7");
  EXPECT_FALSE(Style->Standard);
  // Entry 0: no list.
  D.rg1->SetItemIndex(0);
  EXPECT_EQ(D.GetListStyle(ListNo, Level, Start, Use), nullptr);
}

}  // namespace
