// The style-template commands without dialogs: clearing all formatting or the text formatting as
// one undo step, and the style inspector window: shown and hidden by turns, checked while shown,
// refilled as the caret's styles change only while it shows.
#include <gtest/gtest.h>

#include <memory>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/ui/ExtCtrls.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/RVAStyleActions.h"
#include "ui/actions/RVStandardStyles.h"
#include "ui/actions/dialogs/RVStyleInfoForm.h"

namespace {

struct StyleActions : ::testing::Test {
  static void SetUpTestSuite() { RegisterActions(); }
  TPanel Host{nullptr};
  TRVStyle Sheet{nullptr};
  TViroZereEdit Editor{nullptr};
  TComponent Form{nullptr};
  TRVStyleTemplate* Normal = nullptr;
  TRVStyleTemplate* Heading = nullptr;
  TRVStyleTemplate* Strong = nullptr;

  void SetUp() override {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    Sheet.UseSound = false;
    Host.SetBounds(0, 0, 800, 600);
    Editor.SetBounds(0, 0, 600, 400);
    Editor.SetParent(&Host);
    Editor.SetStyle(&Sheet);
    Editor.SetUseStyleTemplates(true);
    Normal = Sheet.StyleTemplates()->Add();
    InitStandardStyleTemplate(rvssnNormal, -1, Normal, nullptr, nullptr, nullptr, &Sheet);
    Heading = Sheet.StyleTemplates()->Add();
    InitStandardStyleTemplate(rvssnHeadingN, 1, Heading, nullptr, nullptr, nullptr, &Sheet);
    Strong = Sheet.StyleTemplates()->Add();
    InitStandardStyleTemplate(rvssnStrong, -1, Strong, nullptr, nullptr, nullptr, &Sheet);
    Editor.AddNL(u"first", 0, 0);
    Editor.AddNL(u"second", 0, 0);
    Editor.Format();
  }
  int Index(TRVStyleTemplate* T) { return Sheet.StyleTemplates()->FindById(T->GetId()); }
  TParaInfo* ParaOf(int ItemNo) { return Sheet.ParaStyles()->Items(Editor.GetRVData()->GetItem(ItemNo)->ParaNo); }
  TFontInfo* FontOf(int ItemNo) { return Sheet.TextStyles()->Items(Editor.GetRVData()->GetItemStyle(ItemNo)); }
};

TEST_F(StyleActions, ClearingIsOneUndoStep) {
  Editor.SetSelectionBounds(0, 0, 0, 0);
  Editor.ApplyStyleTemplate(Index(Heading), /*Recursive=*/true);
  Editor.SetSelectionBounds(0, 1, 0, 6);  // the whole word: offsets in text count from 1
  Editor.ApplyStyleTemplate(Index(Strong), /*Recursive=*/true);
  ASSERT_EQ(ParaOf(0)->StyleTemplateId, Heading->GetId());
  ASSERT_EQ(FontOf(0)->StyleTemplateId, Strong->GetId());

  TrvActionClearTextFormat ClearText(&Form);
  ClearText.ExecuteTarget(&Editor);
  EXPECT_EQ(FontOf(0)->StyleTemplateId, -1);
  EXPECT_EQ(ParaOf(0)->StyleTemplateId, Heading->GetId());  // the paragraph keeps its template
  Editor.Undo();
  EXPECT_EQ(FontOf(0)->StyleTemplateId, Strong->GetId());

  // The whole paragraph selected: it goes back to Normal and the text loses its template.
  Editor.SetSelectionBounds(0, 1, 0, 6);
  TrvActionClearFormat Clear(&Form);
  Clear.ExecuteTarget(&Editor);
  EXPECT_EQ(ParaOf(0)->StyleTemplateId, Normal->GetId());
  EXPECT_EQ(FontOf(0)->StyleTemplateId, -1);
  EXPECT_FALSE(FontOf(0)->Style.Contains(fsBold));
  Editor.Undo();
  EXPECT_EQ(ParaOf(0)->StyleTemplateId, Heading->GetId());
  EXPECT_EQ(FontOf(0)->StyleTemplateId, Strong->GetId());
}

TEST_F(StyleActions, NotOfferedInThePlainTextInterface) {
  TrvActionClearFormat Clear(&Form);
  TRVAControlPanel* P = MainRVAControlPanel();
  P->UserInterface = rvauiText;
  Clear.UpdateTarget(&Editor);
  EXPECT_FALSE(Clear.GetEnabled());
  P->UserInterface = rvauiFull;
  Clear.UpdateTarget(&Editor);
  EXPECT_TRUE(Clear.GetEnabled());
}

TEST_F(StyleActions, InspectorShowsHidesAndFollowsTheCaretOnlyWhileShown) {
  auto* Inspector = new TrvActionStyleInspector(&Form);
  int Showing = 0;
  Inspector->OnShowing = [&](TrvActionCustomInfoWindow*, TfrmRVInfo*) { ++Showing; };
  Editor.SetSelectionBounds(0, 0, 0, 0);
  Inspector->ExecuteTarget(&Editor);
  ASSERT_NE(Inspector->GetInfoForm(), nullptr);
  EXPECT_EQ(Inspector->GetControlProperty(), &Editor);  // bound by its first run
  EXPECT_TRUE(Inspector->GetInfoForm()->IsShowing());
  EXPECT_EQ(Inspector->GetInfoForm()->GetCaption(), u"Style Inspector");
  Inspector->UpdateTarget(&Editor);
  EXPECT_TRUE(Inspector->GetChecked());
  const int Filled = Inspector->FillCount();
  EXPECT_GE(Filled, 1);

  // The caret's paragraph changes its template: the shown window is filled again.
  Editor.ApplyStyleTemplate(Index(Heading), true);
  Editor.SetSelectionBounds(1, 0, 1, 0);
  EXPECT_GT(Inspector->FillCount(), Filled);

  Inspector->ExecuteTarget(&Editor);  // hides
  EXPECT_FALSE(Inspector->GetInfoForm()->IsShowing());
  EXPECT_FALSE(IsWindowVisible(Inspector->GetInfoForm()->GetHandle())) << "the window stays on the screen";
  Inspector->UpdateTarget(&Editor);
  EXPECT_FALSE(Inspector->GetChecked());
  const int Hidden = Inspector->FillCount();
  Editor.SetSelectionBounds(0, 0, 0, 0);
  Editor.SetSelectionBounds(1, 0, 1, 0);
  EXPECT_EQ(Inspector->FillCount(), Hidden);  // nothing rebuilt while hidden
  Inspector->ExecuteTarget(&Editor);
  EXPECT_EQ(Inspector->FillCount(), Hidden + 1);
  EXPECT_EQ(Showing, 1);  // one window for the action's life
  // A window the person closed counts as hidden.
  Inspector->GetInfoForm()->Hide();
  Inspector->UpdateTarget(&Editor);
  EXPECT_FALSE(Inspector->GetChecked());
  // The editor going leaves the action unbound.
  Inspector->SetControl(nullptr);
  EXPECT_EQ(Inspector->GetViroZereEdit(), nullptr);
}

// One description a move into other styles, none at a move into the same ones, and a new one when
// a template changes under the same styles.
TEST_F(StyleActions, InspectorDescribesOnlyWhatChanged) {
  Editor.AddNL(u"third", 0, 0);
  Editor.Format();
  Editor.SetSelectionBounds(0, 1, 0, 1);
  Editor.ApplyStyleTemplate(Index(Heading), true);
  for (int Item : {1, 2}) {
    Editor.SetSelectionBounds(Item, 1, Item, 1);
    Editor.ApplyStyleTemplate(Index(Normal), true);
  }
  auto* Inspector = new TrvActionStyleInspector(&Form);
  Editor.SetSelectionBounds(1, 1, 1, 1);
  Inspector->ExecuteTarget(&Editor);
  auto Text = [&] {
    std::u16string s;
    TViroZere* V = Inspector->GetInfoForm()->Viewer();
    for (int i = 0; i < V->GetItemCount(); ++i)
      if (V->GetItemStyle(i) >= 0) s += V->GetRVData()->GetItemTextW(i);
    return s;
  };
  struct {
    int Item;
    int NewFills;
  } const Moves[] = {{2, 0}, {1, 0}, {0, 1}, {0, 0}, {2, 1}};
  for (const auto& m : Moves) {
    const int Before = Inspector->FillCount();
    Editor.SetSelectionBounds(m.Item, 2, m.Item, 2);
    EXPECT_EQ(Inspector->FillCount() - Before, m.NewFills) << "a move to item " << m.Item;
  }
  // Normal renamed through the templates' change: the same styles, described anew.
  TRVStyleTemplateCollection Copy(nullptr);
  Copy.AssignStyleTemplates(Sheet.StyleTemplates(), /*CopyIds=*/true);
  Copy.FindItemById(Normal->GetId())->SetName(u"Body");
  Editor.ChangeStyleTemplates(&Copy);
  EXPECT_NE(Text().find(u"Body"), std::u16string::npos) << UnicodeString(Text()).size();
  // Undone: the old name comes back.
  Editor.Undo();
  EXPECT_EQ(Text().find(u"Body"), std::u16string::npos);
  EXPECT_NE(Text().find(u"Normal"), std::u16string::npos);
}

}  // namespace
