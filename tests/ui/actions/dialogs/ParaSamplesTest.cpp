// The live samples of the paragraph dialog and the paragraph border dialog: the engine's own view
// hosted in the dialog shows the values as they are set (the paragraph dialog's at half scale),
// only once the dialog is shown, and is formatted with them.
#include <gtest/gtest.h>

#include <functional>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "platform/ui/DlgHost.h"
#include "platform/ui/DlgPages.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/OfficeRadio.h"
#include "ui/actions/RVAParaDlgActions.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/RVAWidthCombo.h"
#include "ui/actions/dialogs/RVParaBrdrDlg.h"
#include "ui/actions/dialogs/RVParaDlg.h"

namespace {

// Opens the paragraph and border dialogs with a hook that plays the user, and compares what is
// entered with the styles and layout of the sample view. The callback given to OnDialog runs while
// the dialog is open; it copies results into locals, which are checked after the dialog returns.
// Pixel units keep the entered numbers directly comparable with the sample's lengths. The control
// panel is the shared main one, so its units are saved at construction and put back in TearDown.
struct ParaSamples : ::testing::Test {
  static void SetUpTestSuite() { RegisterActions(); }
  TRVAControlPanel* Panel = MainRVAControlPanel();
  // Initialised through Panel, so it has to stay declared after it, and it reads the units before
  // SetUp changes them.
  TRVUnits SavedUnits = Panel->UnitsDisplay;
  void SetUp() override { Panel->UnitsDisplay = rvuPixels; }
  void TearDown() override {
    TDlgForm::ShowModalHook = nullptr;
    Panel->UnitsDisplay = SavedUnits;
  }
  template <class Dlg>
  static void OnDialog(std::function<void(Dlg&)> f) {
    // The callback is captured by value because the hook runs later, when OnDialog has already
    // returned.
    TDlgForm::ShowModalHook = [f](TDlgForm& Form) {
      auto* d = dynamic_cast<Dlg*>(&Form);
      // A failed assertion leaves only this lambda. The callback is then skipped and the locals
      // keep their starting values.
      ASSERT_NE(d, nullptr);
      f(*d);
    };
  }
};

TEST_F(ParaSamples, TheParagraphSampleShowsTheValuesAtHalfScaleOnceShown) {
  TfrmRVPara D(nullptr, Panel);
  // Pixels here as well as in the panel, so that halving is the only conversion: 40 entered
  // becomes 20 in the sample.
  D.GetSampleStyle()->Units = rvstuPixels;
  TParaInfo* Main = D.GetSampleStyle()->ParaStyles()->Items(1);
  ASSERT_EQ(D.rvHost->GetControl(), D.rv);
  EXPECT_EQ(D.rv->GetRVData()->ItemCount(), 3) << "three paragraphs, the middle one in the dialog's values";
  // Set while the dialog is hidden and not entered again later, so the 20 seen in the callback
  // shows that opening the dialog brings the sample up to date.
  D.seLeftIndent->SetValue(40);
  EXPECT_EQ(Main->LeftIndent, 0) << "filling the hidden dialog leaves the sample alone";

  // The starting values differ from the expected ones, so a callback that never ran cannot pass.
  struct TSeen {
    TRVStyleLength Left = -1, First = 0, Before = -1, BackTop = -1, Right = -1;
    TRVAlignment Align = rvaLeft;
    TRVLineSpacingType ExactType = rvlsPercent;
    TRVLineSpacingValue Exact = 0, Multiple = 0, Smallest = 0;
    int SingleHeight = 0, DoubleHeight = 0;
  } seen;
  OnDialog<TfrmRVPara>([&](TfrmRVPara& F) {
    seen.Left = Main->LeftIndent;  // shown: the value set before
    F.seRightIndent->SetValue(30);
    seen.Right = Main->RightIndent;
    F.seFirstLineIndent->SetValue(30);
    // The indent is entered as a positive 30 and this choice supplies the sign, giving -15 at half
    // scale.
    F.rbNegative->Click();
    seen.First = Main->FirstIndent;
    F.seSpaceBefore->SetValue(16);
    seen.Before = Main->GetSpaceBefore();
    seen.BackTop = Main->Background()->BorderOffsets()->Top;
    F.rbCenter->Click();
    seen.Align = Main->Alignment;
    // The two heights are compared only with each other, so the test does not depend on the
    // metrics of a particular font.
    F.cmbLineSpacing->SetItemIndex(0);
    seen.SingleHeight = F.rv->GetDocumentHeight();
    F.cmbLineSpacing->SetItemIndex(2);
    seen.DoubleHeight = F.rv->GetDocumentHeight();
    F.cmbLineSpacing->SetItemIndex(4);  // Exactly: a length, not halved
    seen.ExactType = Main->LineSpacingType;
    seen.Exact = Main->LineSpacing;
    F.cmbLineSpacing->SetItemIndex(5);
    // A multiple is stored in percent and, being a ratio, is not halved with the lengths: 2.5
    // becomes 250 and 0.5 becomes 50.
    F.seLineSpacingValue->SetValue(2.5L);
    seen.Multiple = Main->LineSpacing;
    F.seLineSpacingValue->SetValue(0.5L);
    seen.Smallest = Main->LineSpacing;
  });
  D.ShowModal();
  EXPECT_EQ(seen.Left, 20);
  EXPECT_EQ(seen.Right, 15);
  EXPECT_EQ(seen.First, -15) << "a hanging first line";
  EXPECT_EQ(seen.Before, 8);
  EXPECT_EQ(seen.BackTop, 8) << "the coloured background covers the spacing";
  EXPECT_EQ(seen.Align, rvaCenter);
  EXPECT_GT(seen.DoubleHeight, seen.SingleHeight) << "the view is formatted with the values";
  EXPECT_EQ(seen.ExactType, rvlsLineHeightExact);
  EXPECT_EQ(seen.Exact, 16);
  EXPECT_EQ(seen.Multiple, 250);
  EXPECT_EQ(seen.Smallest, 50);
}

TEST_F(ParaSamples, TheParagraphCommandGivesTheSampleHalfTheEditorsMargins) {
  TPanel Host{nullptr};
  TRVStyle Sheet{nullptr};
  Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
  TViroZereEdit Editor{nullptr};
  Host.SetBounds(0, 0, 800, 600);
  Editor.SetBounds(0, 0, 600, 400);
  Editor.SetParent(&Host);
  Editor.SetStyle(&Sheet);
  Editor.SetLeftMargin(20);
  // An odd margin pins the rounding: half of 11 is stored as 5, with the remainder dropped.
  Editor.SetRightMargin(11);
  Editor.AddNL(u"text", 0, 0);
  Editor.Format();
  int Left = -1, Right = -1;
  OnDialog<TfrmRVPara>([&](TfrmRVPara& F) {
    Left = F.rv->GetLeftMargin();
    Right = F.rv->GetRightMargin();
  });
  TrvActionParagraph A(nullptr);
  A.SetControl(&Editor);
  // The command builds and opens the dialog itself, so the hook is the only way to reach the
  // sample view.
  A.ExecuteTarget(&Editor);
  EXPECT_EQ(Left, 10);
  EXPECT_EQ(Right, 5);
}

TEST_F(ParaSamples, TheBorderSampleKeepsTheTextClearOfBorderAndPadding) {
  TRVStyle Sheet{nullptr};
  Sheet.Units = rvstuPixels;
  TRVBorder B;
  TRVBackgroundRect G;
  TfrmRVParaBrdr D(nullptr, Panel);
  D.SetToForm(&Sheet, &B, &G, {});
  ASSERT_NE(D.table, nullptr);
  EXPECT_EQ(D.table->ParaNo, 1);
  // The table stands in paragraph style 1 and the text in its cell in style 0, so style 0 is the
  // one that receives the border, indents and background.
  EXPECT_EQ(D.table->GetCells(0, 0)->GetItemPara(0), 0);
  TParaInfo* Para = D.GetSampleStyle()->ParaStyles()->Items(0);

  struct TCase {
    TRVStyleLength Offset, Padding;
  } cases[] = {{2, 10}, {8, 10}};
  std::vector<TRVStyleLength> lefts, totals;
  TRVBorderStyle style = rvbNone;
  bool allSides = false;
  TColor back = clNone;
  int plain = 0, bordered = 0;
  OnDialog<TfrmRVParaBrdr>([&](TfrmRVParaBrdr& F) {
    // Measured before any border or spacing is set, as the base for the height comparison at the
    // end.
    plain = F.rv->GetDocumentHeight();
    // Must come before the cases, because the expected indents include the border's total width.
    F.cmbWidth->SetItemIndex(2);  // a width in an empty border: Single, all four sides
    style = Para->Border()->Style;
    allSides = Para->Border()->VisibleBorders()->Left && Para->Border()->VisibleBorders()->Bottom;
    for (const TCase& c : cases) {
      TRVRect bo, pad;
      bo.SetAll(c.Offset);
      pad.SetAll(c.Padding);
      TRVBooleanRect use;
      F.SetBO(&bo, &use);
      F.SetPadding(&pad, &use);
      // The sample is refreshed explicitly after both setters, so the indent read next reflects
      // offset and padding together.
      F.UpdateSample();
      lefts.push_back(Para->LeftIndent);
      totals.push_back(Para->Border()->GetTotalWidth());
    }
    bordered = F.rv->GetDocumentHeight();
    F.Fill->Indeterminate = false;
    F.Fill->SetChosenColor(clYellow);
    back = Para->Background()->Color;
  });
  D.ShowModal();
  EXPECT_EQ(style, rvbSingle);
  EXPECT_TRUE(allSides);
  ASSERT_EQ(lefts.size(), 2u);
  // The indent is the larger of the padding and the offset plus border width. With offset 2 the
  // padding of 10 wins as long as the border is no wider than 8; with offset 8 the sum wins once
  // the border is wider than 2.
  EXPECT_EQ(lefts[0], std::max<TRVStyleLength>(10, 2 + totals[0])) << "the padding is wider than offset and border";
  EXPECT_EQ(lefts[1], 8 + totals[1]) << "the offset and border are wider than the padding";
  EXPECT_GT(bordered, plain) << "the view is formatted with the spacing";
  EXPECT_EQ(back, static_cast<TColor>(clYellow));
}

TEST_F(ParaSamples, TheSidesBelongToTheBorderPage) {
  TfrmRVParaBrdr D(nullptr, Panel);
  // The background page comes first, so the last check sees the side button return and not merely
  // stay as it was.
  D.PageControl1->SetActivePage(D.ts2);
  EXPECT_FALSE(D.btnSide[0]->GetVisible());
  EXPECT_TRUE(D.rvHost->GetVisible()) << "the sample stays in view with the background page";
  D.PageControl1->SetActivePage(D.ts1);
  EXPECT_TRUE(D.btnSide[0]->GetVisible());
}

}  // namespace
