// The tool bar's style-template list bound to an editor: the short choice of templates (quick
// access, used, the first heading levels), the full list for one opening, the caret's template
// selected, a choice applied as one undo step, and the look of its entries.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ExtCtrls.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/RVStandardStyles.h"
#include "ui/actions/dialogs/RVStyleTemplateCombo.h"

namespace {

struct StyleCombo : ::testing::Test {
  static void SetUpTestSuite() { RegisterActions(); }
  TPanel Host{nullptr};
  TRVStyle Sheet{nullptr};
  TViroZereEdit Editor{nullptr};
  TRVAControlPanel Panel{nullptr};
  std::unique_ptr<TRVStyleTemplateComboBox> Combo;
  TRVStyleTemplate* Heading[6] = {};

  TRVStyleTemplate* AddTemplate(const UnicodeString& Name, bool Quick) {
    TRVStyleTemplate* T = Sheet.StyleTemplates()->Add();
    T->SetName(Name);
    T->QuickAccess = Quick;
    return T;
  }
  // Twelve templates: Normal and A, B quick access; five headings, none quick access; D to G.
  void SetUp() override {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    Sheet.UseSound = false;
    Host.SetBounds(0, 0, 800, 600);
    Editor.SetBounds(0, 0, 600, 400);
    Editor.SetParent(&Host);
    Editor.SetStyle(&Sheet);
    Editor.SetUseStyleTemplates(true);
    TRVStyleTemplate* Normal = AddTemplate(u"Normal", true);
    ASSERT_EQ(Sheet.StyleTemplates()->NormalStyleTemplate(), Normal);
    AddTemplate(u"A", true);
    AddTemplate(u"B", true);
    for (int Level = 1; Level <= 5; ++Level) {
      Heading[Level] = Sheet.StyleTemplates()->Add();
      InitStandardStyleTemplate(rvssnHeadingN, Level, Heading[Level], nullptr, nullptr, nullptr, &Sheet);
      Heading[Level]->QuickAccess = false;
    }
    for (const char16_t* Name : {u"D", u"E", u"F", u"G"}) AddTemplate(Name, false);
    ASSERT_EQ(Sheet.StyleTemplates()->Count(), 12);
    Editor.AddNL(u"first line", 0, 0);
    Editor.AddNL(u"second line", 0, 0);
    Editor.Format();
    Combo = std::make_unique<TRVStyleTemplateComboBox>(nullptr);
    Combo->SetControlPanel(&Panel);
  }
  std::vector<UnicodeString> Items() const {
    std::vector<UnicodeString> r;
    for (int i = 0; i < Combo->ItemCount(); ++i) r.push_back(Combo->ItemText(i));
    return r;
  }
  int IndexOf(const UnicodeString& Text) const {
    for (int i = 0; i < Combo->ItemCount(); ++i)
      if (Combo->ItemText(i) == Text) return i;
    return -1;
  }
};

TEST_F(StyleCombo, ShortListQuickAccessAndFirstHeadings) {
  Combo->SetEditor(&Editor);
  EXPECT_EQ(Items(), (std::vector<UnicodeString>{u"Clear Format", u"A", u"B", u"Heading 1", u"Heading 2", u"Heading 3",
                                                 u"Normal", u"All Styles (+6)"}));
  // Without the smart headings only the quick-access flags count.
  Combo->SmartHeadings = false;
  Combo->ShowClearFormat = false;
  Combo->Fill();
  EXPECT_EQ(Items(), (std::vector<UnicodeString>{u"A", u"B", u"Normal", u"All Styles (+9)"}));
}

TEST_F(StyleCombo, AUsedHeadingOffersTheNextLevel) {
  Combo->SetEditor(&Editor);
  EXPECT_EQ(IndexOf(u"Heading 5"), -1);
  Editor.SetSelectionBounds(0, 0, 0, 0);
  Editor.ApplyStyleTemplate(Sheet.StyleTemplates()->FindById(Heading[4]->GetId()), /*Recursive=*/true);
  Combo->Fill();
  EXPECT_NE(IndexOf(u"Heading 4"), -1);
  EXPECT_NE(IndexOf(u"Heading 5"), -1);
  Combo->UpdateSelection();
  EXPECT_EQ(Combo->GetItemIndex(), IndexOf(u"Heading 4"));
}

TEST_F(StyleCombo, AllStylesForOneOpeningOnly) {
  Combo->SetEditor(&Editor);
  Combo->ChooseItem(IndexOf(u"All Styles (+6)"));
  EXPECT_EQ(Combo->ItemCount(), 13);  // every template and "Clear Format"
  EXPECT_EQ(IndexOf(u"All Styles (+6)"), -1);
  Combo->OnDropDown(Combo.get());  // the opening posted by the choice
  EXPECT_EQ(Combo->ItemCount(), 13);
  Combo->OnDropDown(Combo.get());  // the next opening
  EXPECT_EQ(Combo->ItemCount(), 8);
  // An application's own handler replaces it.
  int Called = 0;
  Combo->OnClickAllStyles = [&](TObject*) { ++Called; };
  Combo->ChooseItem(Combo->ItemCount() - 1);
  EXPECT_EQ(Called, 1);
  EXPECT_EQ(Combo->ItemCount(), 8);
}

TEST_F(StyleCombo, ChoosingAppliesOneUndoStepAndFollowsTheCaret) {
  Combo->SetEditor(&Editor);
  Editor.SetSelectionBounds(0, 0, 0, 0);
  Combo->UpdateSelection();
  EXPECT_EQ(Combo->GetItemIndex(), -1);  // no template at the caret
  Combo->ChooseItem(IndexOf(u"Heading 1"));
  TParaInfo* Para = Sheet.ParaStyles()->Items(Editor.GetRVData()->GetItem(0)->ParaNo);
  EXPECT_EQ(Para->StyleTemplateId, Heading[1]->GetId());
  EXPECT_EQ(Combo->GetItemIndex(), IndexOf(u"Heading 1"));
  Editor.Undo();
  EXPECT_EQ(Sheet.ParaStyles()->Items(Editor.GetRVData()->GetItem(0)->ParaNo)->StyleTemplateId, -1);
  // The caret moving into a paragraph of another template selects it.
  Editor.SetSelectionBounds(1, 0, 1, 0);
  Combo->ChooseItem(IndexOf(u"B"));
  Editor.SetSelectionBounds(0, 0, 0, 0);
  EXPECT_EQ(Combo->GetItemIndex(), -1);
  Editor.SetSelectionBounds(1, 0, 1, 0);
  EXPECT_EQ(Combo->GetItemIndex(), IndexOf(u"B"));
}

TEST_F(StyleCombo, BindingRules) {
  TPanel Plain(nullptr);
  TViroZere Viewer(nullptr);  // a read-only viewer yields no editor
  EXPECT_THROW(Combo->SetEditor(&Viewer), EViroZereError);
  EXPECT_EQ(Combo->GetEditor(), nullptr);
  Combo->SetEditor(&Editor);
  EXPECT_THROW(Combo->SetEditor(&Viewer), EViroZereError);
  EXPECT_EQ(Combo->GetEditor(), &Editor);
  // The templates changing refill the list; the editor going clears the binding.
  {
    TRVStyle Sheet2(nullptr);
    Sheet2.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    auto Other = std::make_unique<TViroZereEdit>(nullptr);
    Other->SetParent(&Host);
    Other->SetStyle(&Sheet2);
    Combo->SetEditor(Other.get());
    EXPECT_EQ(Combo->ItemCount(), 0);  // no templates
    Other.reset();
    EXPECT_EQ(Combo->GetEditor(), nullptr);
    EXPECT_EQ(Combo->GetViroZereEdit(), nullptr);
  }
  Combo->SetEditor(&Editor);
  Combo->Localize();
  Panel.SetLanguage(u"Russian");
  Combo->Localize();
  EXPECT_EQ(Combo->ItemText(0), u"Очистить формат");
}

TEST_F(StyleCombo, PreviewsDrawInTheTemplatesFormatting) {
  Combo->SetEditor(&Editor);
  // Two entries drawn at full height: a bold 16-point heading darkens more pixels than the same
  // width of plain text in the plain Normal template, and the face (short) draws no preview.
  auto Ink = [&](int Index, int Height) {
    TBitmap Bmp;
    Bmp.SetSize(300, Height);
    TCanvas* C = Bmp.GetCanvas();
    C->Font().SetName(u"DejaVu Sans");
    C->Font().SetSize(9);
    Combo->OnDrawItem(*C, Index, TRect(0, 0, 300, Height), {});
    int Dark = 0;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < 300; ++x)
        if (GetRValue(ColorToRGB(C->GetPixel(x, y))) < 128) ++Dark;
    return Dark;
  };
  const int H1 = IndexOf(u"Heading 1"), Normal = IndexOf(u"Normal");
  EXPECT_GT(Ink(H1, 40), Ink(Normal, 40));
  EXPECT_GT(Ink(Normal, 40), 0);
  EXPECT_LT(Ink(H1, 20), Ink(H1, 40));
}

}  // namespace
