// Links and page-number fields in a document that uses style templates: a link takes the link
// template (made from the standard one when the document lacks it, out of the quick choice), the
// link dialog offers the text templates instead of the colours and forgets a template made only
// for a cancelled dialog, and a page-number field takes the "page number" template when the
// document has one, else the current text style unchanged.
#include <gtest/gtest.h>

#include "engine/document/RVFieldItems.h"
#include "engine/styles/StyleTemplate.h"
#include "support/EditorTestFixture.h"
#include "ui/actions/RVAHyperlinkActions.h"
#include "ui/actions/RVAInsertActions.h"
#include "ui/actions/RVStandardStyles.h"
#include "ui/actions/dialogs/RVHypDlg.h"

namespace {

struct TemplateLinks : EditorCommandFixture {
  TRVStyleTemplate* Normal = nullptr;
  TRVStyleTemplate* Strong = nullptr;

  void SetUp() override {
    EditorCommandFixture::SetUp();
    Editor.SetUseStyleTemplates(/*Value=*/true);
    Normal = Sheet.StyleTemplates()->Add();
    InitStandardStyleTemplate(rvssnNormal, -1, Normal, nullptr, nullptr, nullptr, &Sheet);
    Strong = Sheet.StyleTemplates()->Add();
    InitStandardStyleTemplate(rvssnStrong, -1, Strong, nullptr, nullptr, nullptr, &Sheet);
  }
  void TearDown() override {
    Editor.Clear();
    Sheet.StyleTemplates()->Clear();
    Editor.SetUseStyleTemplates(/*Value=*/false);
    EditorCommandFixture::TearDown();
  }
  TRVStyleTemplate* Named(const UnicodeString& Name) { return Sheet.StyleTemplates()->FindItemByName(Name); }
  TFontInfo* StyleOf(int ItemNo) {
    return Sheet.TextStyles()->Items(Editor.GetRVData()->GetItem(ItemNo)->GetActualTextStyleNo());
  }
  void CaretAtEnd() {
    const int Last = Editor.GetItemCount() - 1;
    Editor.SetSelectionBounds(Last, Editor.GetOffsAfterItem(Last), Last, Editor.GetOffsAfterItem(Last));
  }
};

TEST_F(TemplateLinks, ALinkTakesTheLinkTemplateMadeWhenMissing) {
  auto* Link = Add<TrvActionInsertHyperlink>();
  Link->Color = clRed;  // the action's colours are not used with templates
  Link->OnHyperlinkForm = [](TObject*, bool, UnicodeString& Text, UnicodeString& Target, bool& Proceed) {
    Text = u"site";
    Target = u"http://a.b";
    Proceed = true;
  };
  SetText(u"start ");
  CaretAtEnd();
  ASSERT_EQ(Named(u"Hyperlink"), nullptr);
  Run(Link);
  TRVStyleTemplate* Made = Named(u"Hyperlink");
  ASSERT_NE(Made, nullptr) << "the standard link template is added";
  EXPECT_FALSE(Made->QuickAccess);
  ASSERT_EQ(Editor.GetItemCount(), 2);
  TFontInfo* L = StyleOf(1);
  EXPECT_TRUE(L->Jump);
  EXPECT_EQ(L->StyleTemplateId, Made->GetId());
  EXPECT_EQ(L->Color, Made->TextStyle()->Color);
  EXPECT_NE(L->Color, clRed);
  // A second link reuses the template and the style.
  const int Templates = Sheet.StyleTemplates()->Count();
  const int Styles = Sheet.TextStyles()->Count();
  CaretAtEnd();
  Run(Link);
  EXPECT_EQ(Sheet.StyleTemplates()->Count(), Templates);
  EXPECT_EQ(Sheet.TextStyles()->Count(), Styles);
  // Removing the link clears the link flag.
  Editor.SetSelectionBounds(1, 2, 1, 2);
  auto* Remove = Add<TrvActionRemoveHyperlinks>();
  Run(Remove);
  EXPECT_FALSE(StyleOf(1)->Jump);
  // Without automatic adding, a document without the template keeps the link's text template.
  Link->AutoAddHyperlinkStyleTemplate = false;
  Link->StyleTemplateName = u"Missing";
  delete Made;
  EXPECT_EQ(Link->GetHyperlinkStyleTemplate(&Editor), nullptr);
  // Another name that exists wins over "Hyperlink".
  Link->StyleTemplateName = Strong->GetName();
  EXPECT_EQ(Link->GetHyperlinkStyleTemplate(&Editor), Strong);
}

TEST_F(TemplateLinks, TheDialogOffersTextTemplatesAndForgetsOneMadeForACancel) {
  auto* Link = Add<TrvActionInsertHyperlink>();
  SetText(u"start ");
  CaretAtEnd();
  // Cancelled: the template made to be shown goes again, nothing is inserted.
  bool SawStyleBox = false;
  TDlgForm::ShowModalHook = [&](TDlgForm& F) {
    auto& D = dynamic_cast<TfrmRVHyp&>(F);
    SawStyleBox = D.cmbStyle->GetVisible() && !D.btnHypProp->GetVisible();
    // Only text templates: Strong and the link template, the latter chosen.
    ASSERT_EQ(D.cmbStyle->Count(), 2);
    EXPECT_EQ(D.ChosenStyleTemplate(), Named(u"Hyperlink"));
    D.btnCancel->Click();
  };
  Run(Link);
  EXPECT_TRUE(SawStyleBox);
  EXPECT_EQ(Named(u"Hyperlink"), nullptr);
  EXPECT_EQ(Editor.GetItemCount(), 1);
  // Confirmed with Strong chosen: the link takes Strong and the action remembers it.
  TDlgForm::ShowModalHook = [&](TDlgForm& F) {
    auto& D = dynamic_cast<TfrmRVHyp&>(F);
    for (int i = 0; i < D.cmbStyle->Count(); ++i)
      if (D.cmbStyle->ItemText(i) ==
          GetStyleTemplateDisplayName(Strong->GetName(), /*AddStandardSuffix=*/true, nullptr))
        D.cmbStyle->SetItemIndex(i);
    D.txtText->SetText(u"bold link");
    D.cmbTarget->SetCaption(u"http://c.d");
    D.UpdateOk();
    D.btnOk->Click();
  };
  Run(Link);
  EXPECT_EQ(Link->StyleTemplateName, Strong->GetName());
  ASSERT_EQ(Editor.GetItemCount(), 2);
  EXPECT_TRUE(StyleOf(1)->Jump);
  EXPECT_EQ(StyleOf(1)->StyleTemplateId, Strong->GetId());
  EXPECT_NE(Named(u"Hyperlink"), nullptr) << "the confirmed dialog keeps the template it made";
  // Without style templates: no style box, the colours button instead.
  Editor.SetUseStyleTemplates(/*Value=*/false);
  TfrmRVHyp Plain(nullptr, nullptr);
  Plain.Init(&Editor, nullptr);
  EXPECT_FALSE(Plain.cmbStyle->GetVisible());
  EXPECT_TRUE(Plain.btnHypProp->GetVisible());
  EXPECT_EQ(Plain.ChosenStyleTemplate(), nullptr);
}

TEST_F(TemplateLinks, PageNumberFieldsTakeThePageNumberTemplateWhenThereIsOne) {
  auto* Number = Add<TrvActionInsertPageNumber>();
  auto* Count = Add<TrvActionInsertPageCount>();
  SetText(u"page ");
  // No "page number" template: the current text style unchanged.
  CaretAtEnd();
  const int Current = Editor.GetCurTextStyleNo();
  Run(Number);
  ASSERT_EQ(Editor.GetItemCount(), 2);
  EXPECT_EQ(Editor.GetRVData()->GetItem(1)->GetActualTextStyleNo(), Current);
  // With one: the field's style carries it, made once for both kinds of field.
  TRVStyleTemplate* PageNumber = Sheet.StyleTemplates()->Add();
  InitStandardStyleTemplate(rvssnPageNumber, -1, PageNumber, nullptr, nullptr, nullptr, &Sheet);
  PageNumber->TextStyle()->Color = clGreen;
  PageNumber->ValidTextProperties.Include(rvfiColor);
  CaretAtEnd();
  Run(Number);
  CaretAtEnd();
  Run(Count);
  ASSERT_EQ(Editor.GetItemCount(), 4);
  EXPECT_NE(dynamic_cast<TRVPageCountItemInfo*>(Editor.GetRVData()->GetItem(3)), nullptr);
  for (int i : {2, 3}) {
    EXPECT_EQ(StyleOf(i)->StyleTemplateId, PageNumber->GetId()) << i;
    EXPECT_EQ(StyleOf(i)->Color, clGreen) << i;
  }
  EXPECT_EQ(Editor.GetRVData()->GetItem(2)->GetActualTextStyleNo(),
            Editor.GetRVData()->GetItem(3)->GetActualTextStyleNo());
}

}  // namespace
