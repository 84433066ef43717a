// The formatting dialogs on a mixed selection: the font dialog (mixed names, decimal sizes under a
// comma locale, the HTML interface's scaling), the paragraph dialog (mixed indents kept, a
// bordered paragraph's indent, shared tab stops), border and background, fill colour (the table
// preselected), and the four-sides dialog's equal values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/DlgPages.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/FontCombos.h"
#include "platform/ui/OfficeRadio.h"
#include "ui/actions/RVAFontDlgAction.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAParaDlgActions.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/RVAWidthCombo.h"
#include "ui/actions/dialogs/RVFillColorDlg.h"
#include "ui/actions/dialogs/RVFontDlg.h"
#include "ui/actions/dialogs/RVFourSidesDlg.h"
#include "ui/actions/dialogs/RVParaBrdrDlg.h"
#include "ui/actions/dialogs/RVParaDlg.h"

namespace {

// Runs the formatting actions on a small editor and checks both what a dialog shows and what the
// styles hold afterwards. ShowModalHook plays the user: OnDialog installs a callback that gets the
// dialog, reads and sets its controls and clicks a button, so it has to be called before
// ExecuteTarget or ShowModal. Other tests build a dialog themselves and call its methods directly.
// The control panel and the format settings are shared beyond one test, so TearDown puts back the
// interface kind, the units and a full stop as decimal separator.
struct FormatDialogs : ::testing::Test {
  static void SetUpTestSuite() { RegisterActions(); }
  TPanel Host{nullptr};
  TRVStyle Sheet{nullptr};
  TViroZereEdit Editor{nullptr};
  TRVAControlPanel* Panel = MainRVAControlPanel();
  // Members are initialised in the order they are declared, so Panel must stay above the two
  // copies read through it.
  TRVAUserInterface SavedUI = Panel->UserInterface;
  TRVUnits SavedUnits = Panel->UnitsDisplay;

  void SetUp() override {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    Sheet.UseSound = false;
    Host.SetBounds(0, 0, 800, 600);
    Editor.SetBounds(0, 0, 600, 400);
    Editor.SetParent(&Host);
    Editor.SetStyle(&Sheet);
  }
  void TearDown() override {
    // The hook holds a callback that may refer to locals of the finished test; left in place, it
    // would reach into variables that no longer exist.
    TDlgForm::ShowModalHook = nullptr;
    Panel->UserInterface = SavedUI;
    Panel->UnitsDisplay = SavedUnits;
    FormatSettings().DecimalSeparator = u'.';
  }
  // Looks up the item's style number at each call, so the result is right even after an action has
  // given the item another style. ItemPara does the same for paragraphs.
  TFontInfo* ItemFont(int ItemNo) { return Sheet.TextStyles()->Items(Editor.GetRVData()->GetItemStyle(ItemNo)); }
  TParaInfo* ItemPara(int ItemNo) { return Sheet.ParaStyles()->Items(Editor.GetRVData()->GetItemPara(ItemNo)); }
  template <class Dlg>
  static void OnDialog(std::function<void(Dlg&)> f) {
    // The callback is copied into the hook and stays there until the next OnDialog or TearDown. If
    // a dialog of another type comes up, the assertion leaves the hook before f runs, so f never
    // works on the wrong form.
    TDlgForm::ShowModalHook = [f](TDlgForm& Form) {
      auto* d = dynamic_cast<Dlg*>(&Form);
      ASSERT_NE(d, nullptr);
      f(*d);
    };
  }
};

TEST_F(FormatDialogs, FontDialogOnTwoFontsShowsNoNameAndKeepsBoth) {
  Sheet.TextStyles()->Add()->FontName = u"Courier New";
  Editor.AddNL(u"arial", 0, 0);
  Editor.AddNL(u"courier", Sheet.TextStyles()->Count() - 1, -1);
  Editor.Format();
  Editor.SelectAll();
  // Starts as a question mark because the expected name is empty: a hook that never ran would
  // otherwise look like a pass.
  UnicodeString ShownName = u"?", ShownSize;
  OnDialog<TfrmRVFont>([&](TfrmRVFont& D) {
    ShownName = D.cmbFont->GetCaption();
    ShownSize = D.cmbSize->GetCaption();
    EXPECT_EQ(D.cbB->GetState(), dcsUnchecked);
    D.btnOk->Click();
  });
  TrvActionFontEx F(nullptr);
  F.SetControl(&Editor);
  F.ExecuteTarget(&Editor);
  EXPECT_EQ(ShownName, u"");
  // The two styles differ in name only, so the size they share is still shown.
  EXPECT_EQ(ShownSize, u"10");
  EXPECT_EQ(ItemFont(0)->FontName, u"Arial");
  EXPECT_EQ(ItemFont(1)->FontName, u"Courier New");
  // A mixed name is left out of the valid properties, and this is what lets each item keep its own
  // font when OK is clicked.
  EXPECT_FALSE(F.GetValidProperties().Contains(rvfimFontName));
}

TEST_F(FormatDialogs, FontDialogShowsAndKeepsTheNameOfAFontNotInstalled) {
  Sheet.TextStyles()->Items(0)->FontName = u"No Such Face Here";
  Editor.AddNL(u"text", 0, 0);
  Editor.Format();
  Editor.SelectAll();
  UnicodeString ShownName;
  OnDialog<TfrmRVFont>([&](TfrmRVFont& D) {
    ShownName = D.cmbFont->GetCaption();
    // The name is shown as text only: no entry of the list matches it, so code that took the font
    // from the selected entry would lose it.
    EXPECT_EQ(D.cmbFont->GetItemIndex(), -1);
    D.cbB->SetState(dcsChecked);
    D.btnOk->Click();
  });
  TrvActionFontEx F(nullptr);
  F.SetControl(&Editor);
  F.ExecuteTarget(&Editor);
  EXPECT_EQ(ShownName, u"No Such Face Here");
  // Confirming another change keeps the font the text asks for.
  EXPECT_EQ(ItemFont(0)->FontName, u"No Such Face Here");
  EXPECT_TRUE(ItemFont(0)->Style.Contains(fsBold));
}

TEST_F(FormatDialogs, DecimalSizeUnderACommaLocaleAndMixedBold) {
  Sheet.TextStyles()->Add()->Style.Include(fsBold);
  Editor.AddNL(u"plain", 0, 0);
  Editor.AddNL(u"bold", Sheet.TextStyles()->Count() - 1, -1);
  Editor.Format();
  Editor.SelectAll();
  // Set before the dialog opens, so that the size typed below is read with a comma; TearDown
  // returns it to a full stop.
  FormatSettings().DecimalSeparator = u',';
  OnDialog<TfrmRVFont>([&](TfrmRVFont& D) {
    EXPECT_EQ(D.cbB->GetState(), dcsGrayed);
    D.cmbSize->SetCaption(u"10,5");
    D.btnOk->Click();
  });
  TrvActionFontEx F(nullptr);
  F.SetControl(&Editor);
  F.ExecuteTarget(&Editor);
  // SizeDouble counts half points, so 10,5 is stored as 21. Had the comma been misread, the
  // fraction or the whole entry would be lost.
  EXPECT_EQ(ItemFont(0)->SizeDouble, 21);
  EXPECT_EQ(ItemFont(1)->SizeDouble, 21);
  EXPECT_FALSE(ItemFont(0)->Style.Contains(fsBold)) << "a grayed box changes nothing";
  EXPECT_TRUE(ItemFont(1)->Style.Contains(fsBold));
}

// The size box shows the halves in the decimal separator of the interface language, whatever the
// process locale, and takes either separator typed; the script box's default entry is the
// language's own text, not the toolkit's English one.
TEST_F(FormatDialogs, FontDialogSizeInTheInterfaceLanguagesSeparator) {
  // 21 half points are 10.5 points, a size that cannot be shown without a decimal separator.
  Sheet.TextStyles()->Items(0)->SizeDouble = 21;
  Editor.AddNL(u"text", 0, 0);
  Editor.Format();
  Editor.SelectAll();
  // The fixture does not save the language, so the test keeps the index itself and sets it back
  // after the loop.
  const int language = Panel->GetLanguageIndex();
  const struct {
    const char16_t* Language;
    const char16_t* Shown;
    const char16_t* DefaultScript;
    const char16_t* ScriptLabel;  // the word the language's word processors use
  } Cases[] = {{u"German", u"10,5", u"(Standard)", u"&Zeichensatz:"},
               {u"Russian", u"10,5", u"(По умолчанию)", u"&Набор символов:"},
               {u"English (US)", u"10.5", u"(Default)", u"Sc&ript:"}};
  for (const auto& c : Cases) {
    Panel->SetLanguage(c.Language);
    // Both separators are typed in each language, six runs in all; one of the two is always
    // foreign to the language.
    for (const char16_t typed : {u'.', u','}) {
      SCOPED_TRACE(UnicodeToUtf8(c.Language) + " " + static_cast<char>(typed));
      UnicodeString shown, typedText, defaultScript, scriptLabel;
      OnDialog<TfrmRVFont>([&](TfrmRVFont& D) {
        shown = D.cmbSize->GetCaption();
        scriptLabel = D.lblScript->GetCaption();
        // The entry is found by its charset and not by its place in the list, so the order of the
        // scripts does not matter.
        defaultScript = D.cmbCharset->ItemText(D.cmbCharset->IndexOfCharset(DEFAULT_CHARSET));
        // Emptied first, so that the four typed characters make up the whole caption.
        D.cmbSize->SetCaption({});
        for (const char16_t ch : {u'1', u'2', typed, u'5'}) D.cmbSize->TypeChar(ch);
        typedText = D.cmbSize->GetCaption();
        D.btnOk->Click();
      });
      TrvActionFontEx F(nullptr);
      F.SetControl(&Editor);
      F.ExecuteTarget(&Editor);
      EXPECT_EQ(shown, c.Shown);
      EXPECT_EQ(defaultScript, c.DefaultScript);
      EXPECT_EQ(scriptLabel, c.ScriptLabel);
      // Shown[2] is the language's separator, the third character of 10,5 or 10.5. In German both
      // 12.5 and 12,5 as typed must therefore end up as 12,5.
      EXPECT_EQ(typedText, UnicodeString(u"12") + c.Shown[2] + u"5");
      // 12.5 points are 25 half points, whichever separator was typed.
      EXPECT_EQ(ItemFont(0)->SizeDouble, 25);
      // The text is put back to style 0, still 21 half points, so that the next run opens with
      // 10.5 again and not with the 12.5 just applied.
      Editor.SelectAll();
      Editor.ApplyTextStyle(0);
    }
  }
  Panel->SetLanguageIndex(language);
}

TEST_F(FormatDialogs, FontDialogInTheHtmlInterfaceKeepsScalingAtFullWidth) {
  Panel->UserInterface = rvauiHTML;
  Sheet.TextStyles()->Items(0)->VShift = 30;
  Editor.AddNL(u"text", 0, 0);
  Editor.Format();
  Editor.SelectAll();
  OnDialog<TfrmRVFont>([](TfrmRVFont& D) { D.btnOk->Click(); });
  TrvActionFontEx F(nullptr);
  F.SetControl(&Editor);
  F.ExecuteTarget(&Editor);
  EXPECT_EQ(ItemFont(0)->CharScale, 100) << "0 % would give text no width";
  // The shift of 30 set above is dropped by confirming the dialog in this interface, even though
  // no control was touched.
  EXPECT_EQ(ItemFont(0)->VShift, 0);
}

TEST_F(FormatDialogs, FontDialogWithoutUiChangesOnlyTheValidProperty) {
  Sheet.TextStyles()->Items(0)->Style.Include(fsItalic);
  Editor.AddNL(u"text", 0, 0);
  Editor.Format();
  Editor.SelectAll();
  TrvActionFontEx F(nullptr);
  F.SetControl(&Editor);
  // Without the user interface the action takes its input from Values, so no hook is installed
  // here.
  F.SetUserInterface(false);
  F.Values().FontName = u"Courier New";
  // Only properties in this set are applied. The rest of Values must not reach the text, and the
  // italic style set above is the probe for that.
  F.SetValidProperties({rvfimFontName});
  F.ExecuteTarget(&Editor);
  EXPECT_EQ(ItemFont(0)->FontName, u"Courier New");
  EXPECT_TRUE(ItemFont(0)->Style.Contains(fsItalic));
}

// ---- paragraphs -----------------------------------------------------------------------------------

struct ParaDialog : FormatDialogs {
  int Second = 1;
  // Gives two paragraphs a style each, differing in the left indent, and selects both, so a dialog
  // opened next sees a mixed indent when the arguments differ. Style 0 serves the first paragraph;
  // Second keeps the index of the added one for tests that change it further.
  void TwoParagraphs(TRVStyleLength Left0, TRVStyleLength Left1) {
    Sheet.ParaStyles()->Items(0)->LeftIndent = Left0;
    Sheet.ParaStyles()->Add()->LeftIndent = Left1;
    Second = Sheet.ParaStyles()->Count() - 1;
    Editor.AddNL(u"one", 0, 0);
    Editor.AddNL(u"two", 0, Second);
    Editor.Format();
    Editor.SelectAll();
  }
};

TEST_F(ParaDialog, OkWithoutChangesKeepsMixedIndents) {
  TwoParagraphs(10, 20);
  bool Empty = false;
  OnDialog<TfrmRVPara>([&](TfrmRVPara& D) {
    // Indents of 10 and 20 have no common value, so the field is indeterminate. OK must then write
    // nothing for it: any single number would level the two paragraphs.
    Empty = D.seLeftIndent->GetIndeterminate();
    D.btnOk->Click();
  });
  TrvActionParagraph A(nullptr);
  A.SetControl(&Editor);
  A.ExecuteTarget(&Editor);
  EXPECT_TRUE(Empty);
  EXPECT_EQ(ItemPara(0)->LeftIndent, 10);
  EXPECT_EQ(ItemPara(1)->LeftIndent, 20);
}

TEST_F(ParaDialog, ABorderedParagraphKeepsItsIndentOutsideTheBorder) {
  TParaInfo* P = Sheet.ParaStyles()->Items(0);
  P->LeftIndent = 10;
  P->Border()->Style = rvbSingle;
  P->Border()->Width = 1;
  P->Border()->BorderOffsets()->SetAll(5);
  Editor.AddNL(u"boxed", 0, 0);
  Editor.Format();
  OnDialog<TfrmRVPara>([](TfrmRVPara& D) {
    D.seLeftIndent->SetValue(0);
    D.btnOk->Click();
  });
  TrvActionParagraph A(nullptr);
  A.SetControl(&Editor);
  A.ExecuteTarget(&Editor);
  // The indent typed is measured to the outside of the border, while the style stores the one of
  // the text. So 0 is stored as 0 + 5 (offset) + 1 (border width) = 6.
  EXPECT_EQ(ItemPara(0)->LeftIndent, 6);
}

TEST_F(ParaDialog, OnlySharedTabStopsAreShownAndDeletionsReachEveryParagraph) {
  TwoParagraphs(0, 0);
  auto Tab = [](TParaInfo* P, TRVStyleLength Pos) {
    TRVTabInfo* t = P->Tabs()->Add();
    t->SetPosition(Pos);
  };
  // The first paragraph gets stops at 100 and 200, the second at 100 and 300, so 100 is the only
  // one they share.
  Tab(Sheet.ParaStyles()->Items(0), 100);
  Tab(Sheet.ParaStyles()->Items(0), 200);
  Tab(Sheet.ParaStyles()->Items(Second), 100);
  Tab(Sheet.ParaStyles()->Items(Second), 300);
  Editor.Format();
  Editor.SelectAll();
  int Shown = -1;
  TRVStyleLength First = -1;
  OnDialog<TfrmRVPara>([&](TfrmRVPara& D) {
    Shown = D.GetTabs()->Count();
    if (Shown > 0) First = D.GetTabs()->Items(0)->GetPosition();
    // The handlers are called directly, in the order a user would set them off: the stop is
    // selected first, because the deletion works on the selected one.
    D.lstTabs->SetItemIndex(0);
    D.lstTabsClick();
    D.btnDeleteClick();
    D.btnOk->Click();
  });
  TrvActionParagraph A(nullptr);
  A.SetControl(&Editor);
  A.ExecuteTarget(&Editor);
  EXPECT_EQ(Shown, 1);
  EXPECT_EQ(First, 100);
  // The shared stop at 100 is gone from both paragraphs, while 200 and 300, which the dialog never
  // listed, survive. Writing the dialog's empty list over each paragraph would have removed them
  // too.
  ASSERT_EQ(ItemPara(0)->Tabs()->Count(), 1);
  EXPECT_EQ(ItemPara(0)->Tabs()->Items(0)->GetPosition(), 200);
  ASSERT_EQ(ItemPara(1)->Tabs()->Count(), 1);
  EXPECT_EQ(ItemPara(1)->Tabs()->Items(0)->GetPosition(), 300);
  Editor.Undo();
  EXPECT_EQ(ItemPara(0)->Tabs()->Count(), 2) << "one undo step";
}

TEST_F(ParaDialog, TabStopTypedInAUnitIsListedAndReopenedAsTyped) {
  // Stored in whole pixels or twips, a typed length is a little off in the unit it was typed in
  // (5 cm is 189 pixels, 5.0006 cm); the dialog lists what was typed.
  struct {
    // The unit the styles store lengths in; Units is the one the user types in, so each case goes
    // from one to the other and back.
    TRVStyleUnits Sheet;
    TRVUnits Units;
    long double Typed;
    const char16_t* Listed;
  } cases[] = {{rvstuPixels, rvuCentimeters, 5, u"5"},       {rvstuTwips, rvuCentimeters, 5, u"5"},
               {rvstuPixels, rvuCentimeters, 2.5L, u"2.5"},  {rvstuPixels, rvuInches, 1.3L, u"1.3"},
               {rvstuTwips, rvuMillimeters, 12.7L, u"12.7"}, {rvstuPixels, rvuPoints, 10.5L, u"10.5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.Typed));
    Editor.Clear();
    Sheet.ConvertToDifferentUnits(c.Sheet);
    Panel->UnitsDisplay = c.Units;
    // Stops stay in the styles when the text is cleared. One left from the case before would make
    // the list hold two entries and fail the checks for exactly one.
    for (int i = 0; i < Sheet.ParaStyles()->Count(); ++i) Sheet.ParaStyles()->Items(i)->Tabs()->Clear();
    Editor.AddNL(u"text", 0, 0);
    Editor.Format();
    UnicodeString Listed, Reopened, ReopenedField;
    OnDialog<TfrmRVPara>([&](TfrmRVPara& D) {
      D.seTabPos->SetValue(c.Typed);
      D.btnSetClick();
      // Any count but one gives a question mark, so a wrong list fails the comparison below
      // without an entry being read that may not exist.
      Listed = D.lstTabs->Count() == 1 ? D.lstTabs->ItemText(0) : UnicodeString(u"?");
      D.btnOk->Click();
    });
    TrvActionParagraph A(nullptr);
    A.SetControl(&Editor);
    A.ExecuteTarget(&Editor);
    EXPECT_EQ(Listed, c.Listed);
    ASSERT_EQ(ItemPara(0)->Tabs()->Count(), 1);
    // The stored position is the plain rounded conversion; the typed value is not kept by storing
    // anything finer. For example 1.3 inches are 124.8 pixels, stored as 125, which is 1.302
    // inches, yet the list has to say 1.3.
    EXPECT_EQ(ItemPara(0)->Tabs()->Items(0)->GetPosition(), Sheet.RVUnitsToUnits(c.Typed, c.Units));
    // The second opening starts from the stored position alone, which tests the way back from
    // sheet units to the typed text. It ends with Cancel, so nothing is written.
    OnDialog<TfrmRVPara>([&](TfrmRVPara& D) {
      Reopened = D.lstTabs->Count() == 1 ? D.lstTabs->ItemText(0) : UnicodeString(u"?");
      D.lstTabs->SetItemIndex(0);
      D.lstTabsClick();
      ReopenedField = D.seTabPos->GetText();
      D.btnCancel->Click();
    });
    A.ExecuteTarget(&Editor);
    EXPECT_EQ(Reopened, c.Listed);
    EXPECT_EQ(ReopenedField, c.Listed);
  }
}

TEST_F(ParaDialog, BorderColourChangedOnParagraphsOfDifferentWidths) {
  TParaInfo* P0 = Sheet.ParaStyles()->Items(0);
  P0->Border()->Style = rvbSingle;
  P0->Border()->Width = 1;
  TParaInfo* P1 = Sheet.ParaStyles()->Add();
  P1->Border()->Style = rvbSingle;
  P1->Border()->Width = 3;
  Editor.AddNL(u"one", 0, 0);
  Editor.AddNL(u"two", 0, Sheet.ParaStyles()->Count() - 1);
  Editor.Format();
  Editor.SelectAll();
  // Starts as true because false is expected: the result must come from the dialog and not from a
  // hook that never ran.
  bool WidthShown = true;
  OnDialog<TfrmRVParaBrdr>([&](TfrmRVParaBrdr& D) {
    // Widths of 1 and 3 have no common entry, so none is selected in the box.
    WidthShown = D.cmbWidth->GetItemIndex() >= 0;
    D.cmbColor->SetChosenColor(clRed);
    D.btnOk->Click();
  });
  TrvActionParaBorder A(nullptr);
  A.SetControl(&Editor);
  A.ExecuteTarget(&Editor);
  EXPECT_FALSE(WidthShown);
  EXPECT_EQ(ItemPara(0)->Border()->Color, clRed);
  EXPECT_EQ(ItemPara(1)->Border()->Color, clRed);
  // Only the colour was determined in the dialog, so the widths stay apart; writing a default
  // width would make both borders alike.
  EXPECT_EQ(ItemPara(0)->Border()->Width, 1);
  EXPECT_EQ(ItemPara(1)->Border()->Width, 3);
}

TEST_F(FormatDialogs, BorderDialogReturnsOnlyWhatWasDetermined) {
  TRVBorder B;
  TRVBackgroundRect G;
  B.Style = rvbSingle;
  B.Width = 1;
  G.Opacity = 55500;
  TfrmRVParaBrdr D(nullptr, nullptr);
  // Only these three properties are given as known. The colour and the sides are left out, as they
  // would be for paragraphs that differ in them.
  TRVParaInfoBorderProperties V{rvpibBorder_Style, rvpibBorder_Width, rvpibBackground_Opacity};
  D.SetToForm(&Sheet, &B, &G, V);
  // Starts empty, so whatever it contains afterwards was put there by GetFromForm.
  TRVParaInfoBorderProperties Out;
  D.GetFromForm(&B, &G, Out);
  EXPECT_TRUE(Out.Contains(rvpibBorder_Style));
  EXPECT_TRUE(Out.Contains(rvpibBorder_Width));
  EXPECT_TRUE(Out.Contains(rvpibBackground_Opacity));
  EXPECT_EQ(G.Opacity, 55500);
  EXPECT_FALSE(Out.Contains(rvpibBorder_Color));
  EXPECT_FALSE(Out.Contains(rvpibBorder_Vis_Left)) << "a side never clicked stays mixed";
}

TEST_F(FormatDialogs, BorderWidthBoxShowsAWidthForEveryParagraph) {
  // Style sheets in twips, as the program's: a paragraph without a border keeps a width of one
  // twip, and a border may come with a width the list lacks; the box shows an entry all the same.
  Sheet.ConvertToTwips();
  for (const TRVUnits units : {rvuCentimeters, rvuPixels}) {
    Panel->UnitsDisplay = units;
    const struct {
      TRVBorderStyle Style;
      TRVStyleLength Width;
      TRVBorderStyle Chosen;  // the type chosen then (rvbNone: none chosen)
      // Tells whether the dialog must report the width as set; Written is looked at only when this
      // is true.
      bool WidthWritten;
      TRVStyleLength Written;
    } Cases[] = {
        // Left alone, nothing changes; a border given, it takes one pixel's width.
        {rvbNone, 1, rvbNone, false, 0},
        {rvbNone, 1, rvbSingle, true, Sheet.PixelsToUnits(1)},
        // A width between two entries shows the nearer one and stays as it was.
        {rvbSingle, 7, rvbNone, false, 0},
        {rvbDouble, 7, rvbTriple, false, 0},
    };
    for (const auto& c : Cases) {
      TRVBorder B;
      TRVBackgroundRect G;
      B.Style = c.Style;
      B.Width = c.Width;
      TfrmRVParaBrdr D(nullptr, nullptr);
      D.SetToForm(&Sheet, &B, &G, RVAllParaInfoBorderProperties);
      EXPECT_GE(D.cmbWidth->GetItemIndex(), 0) << c.Style << " " << units;
      // In pixels a width of a few twips is the one-pixel entry itself.
      if (units == rvuPixels) continue;
      // The border style's value serves directly as the index of its tile, so the order of the
      // tiles has to follow the enumeration.
      if (c.Chosen != rvbNone) D.rgBorderType->SetItemIndex(c.Chosen);
      TRVParaInfoBorderProperties Out;
      D.GetFromForm(&B, &G, Out);
      // An entry shown only as the nearest match must not count as the user's choice. A double
      // border of 7 twips turned into a triple one keeps its 7, while a paragraph with no border
      // that is given a single one takes the width of one pixel.
      EXPECT_EQ(Out.Contains(rvpibBorder_Width), c.WidthWritten) << c.Style << " " << units;
      if (c.WidthWritten) {
        EXPECT_EQ(B.Width, c.Written) << units;
      } else {
        EXPECT_EQ(B.Width, c.Width);
      }
    }
    if (units == rvuPixels) continue;
    // A width chosen from the list is written, the guessed one too.
    TRVBorder B;
    TRVBackgroundRect G;
    B.Style = rvbSingle;
    B.Width = 7;
    TfrmRVParaBrdr D(nullptr, nullptr);
    D.SetToForm(&Sheet, &B, &G, RVAllParaInfoBorderProperties);
    // The index is set to the value it already has, so only the click handler can tell the dialog
    // that the entry was chosen. From then on the guess is a real choice and is written.
    D.cmbWidth->SetItemIndex(D.cmbWidth->GetItemIndex());
    D.cmbWidthClick();
    TRVParaInfoBorderProperties Out;
    D.GetFromForm(&B, &G, Out);
    EXPECT_TRUE(Out.Contains(rvpibBorder_Width));
    // 7 lies between two entries of the list, so a width taken from the list cannot be equal to
    // it.
    EXPECT_NE(B.Width, 7);
  }
}

TEST_F(FormatDialogs, BorderTypeTilesEachShowTheirFrame) {
  TfrmRVParaBrdr D(nullptr, nullptr);
  // The handler is called directly below, and calling an empty function object would throw; the
  // assertion ends the test first.
  ASSERT_TRUE(D.rgBorderType->OnCustomDraw);
  std::vector<std::vector<std::uint32_t>> pictures;
  for (int i = 0; i < D.rgBorderType->Items().Count(); ++i) {
    TBitmap b(60, 50);
    TCanvas& C = *b.GetCanvas();
    // The ground is painted white before the tile is drawn, so any pixel of another colour comes
    // from the handler.
    C.Brush().SetColor(clWhite);
    C.FillRect(TRect(0, 0, 60, 50));
    bool doDefault = true;
    D.rgBorderType->OnCustomDraw(D.rgBorderType, i, C, TRect(5, 5, 55, 45), doDefault);
    // Flushed before the pixels are copied, so that the copy holds what was drawn on the canvas.
    b.Flush();
    const TPixelImage px = b.ToPixels();
    std::vector<std::uint32_t> picture;
    // The mask drops the top byte of each pixel, so pictures are compared by colour alone.
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 60; ++x) picture.push_back(px.At(x, y) & 0xFFFFFF);
    // Every picture holds something (the text's lines at least); the frames differ by type.
    EXPECT_TRUE(std::any_of(picture.begin(), picture.end(), [](std::uint32_t p) { return p != 0xFFFFFF; })) << i;
    // Each picture is compared with all those before it, so every pair of tiles is compared once.
    for (std::size_t j = 0; j < pictures.size(); ++j) EXPECT_NE(pictures[j], picture) << i << " and " << j;
    pictures.push_back(picture);
  }
}

TEST_F(FormatDialogs, BorderWidthListHoldsTheEntries) {
  TfrmRVParaBrdr D(nullptr, nullptr);
  // Set before the list is filled, since the entries are written in the panel's display units; the
  // texts 0 and 1 below are pixels.
  Panel->UnitsDisplay = rvuPixels;
  FillBorderWidthCombo(D.cmbWidth, /*HasNone=*/true, Panel);
  // The nine entries include the leading 0 that stands for no width.
  ASSERT_EQ(D.cmbWidth->Count(), 9);
  EXPECT_EQ(D.cmbWidth->ItemText(0), u"0");
  EXPECT_EQ(D.cmbWidth->ItemText(1), u"1");
  EXPECT_GE(D.cmbWidth->GetItemHeight(), 10);
}

// ---- fill colour ------------------------------------------------------------------------------------

TEST_F(FormatDialogs, FillColourOnATableWithoutCellsPreselectsTheTable) {
  Editor.AddNL(u"before", 0, 0);
  auto T = TRVTableItemInfo::CreateEx(2, 2, Editor.GetRVData());
  // The document takes ownership of the table in AddItem and T is empty after that, so this
  // pointer is the way to reach the table later. It is valid as long as the document holds the
  // item.
  TRVTableItemInfo* Tbl = T.get();
  Tbl->SetColor(rvtcColor, clAqua);
  Editor.GetRVData()->AddItem(u"", std::move(T));
  Editor.Format();
  // Item 1 is the table, after the text in item 0. Both ends of the selection are at its offset 0,
  // so the caret stands at the table with no cell selected.
  Editor.GetRVData()->SetSelectionBounds(1, 0, 1, 0);
  int Target = -1;
  TColor Shown = clNone;
  bool Indeterminate = true;
  OnDialog<TfrmRVFillColor>([&](TfrmRVFillColor& D) {
    Target = D.GetTarget();
    Shown = D.Fill.GetChosenColor();
    // The variable starts as true, so the false expected below has to come from the dialog: a
    // single table has one definite colour.
    Indeterminate = D.Fill.Indeterminate;
    D.Fill.Indeterminate = false;
    D.Fill.SetChosenColor(clYellow);
    D.btnOk->Click();
  });
  TrvActionFillColor A(nullptr);
  A.SetControl(&Editor);
  A.ExecuteTarget(&Editor);
  EXPECT_EQ(Target, rvafcaTable);
  EXPECT_FALSE(Indeterminate);
  EXPECT_EQ(Shown, clAqua);
  EXPECT_EQ(Tbl->GetColor(rvtcColor), clYellow);
  // One undo must bring the table's own colour back, which shows that the action changed it
  // through the editor's undo list.
  Editor.Undo();
  EXPECT_EQ(Tbl->GetColor(rvtcColor), clAqua);
}

TEST_F(FormatDialogs, FillColourOkWithoutAColourAsksAndStays) {
  TfrmRVFillColor D(nullptr, nullptr);
  int Asked = 0;
  // The message procedure is global and the fixture does not restore it, so it is put back right
  // after the click, before any check.
  auto Saved = RVAMessageBoxProc;
  RVAMessageBoxProc = [&](const UnicodeString&, const UnicodeString&, int) {
    ++Asked;
    return 1;
  };
  D.btnOkClick();
  RVAMessageBoxProc = Saved;
  EXPECT_EQ(Asked, 1);
  // A modal result of mrNone means the dialog has not been closed: the user is asked and can still
  // choose a colour.
  EXPECT_EQ(D.GetModalResult(), mrNone);
}

// ---- four sides -------------------------------------------------------------------------------------

TEST_F(FormatDialogs, EqualValuesAverageTheExactValues) {
  struct Case {
    TRVUnits Units;
    long double L, T, R, B, Expected;
  } cases[] = {
      {rvuCentimeters, 0.3L, 0.3L, 0.3L, 0.3L, 0.3L},  // not rounded to whole units first
      {rvuCentimeters, 0.2L, 0.3L, 0.3L, 0.4L, 0.3L},
      {rvuPixels, 1, 2, 2, 2, 2},  // 1.75 shown in whole pixels
  };
  for (const Case& c : cases) {
    TfrmRVFourSides D(nullptr, nullptr);
    long double Got = -1;
    OnDialog<TfrmRVFourSides>([&](TfrmRVFourSides& F) {
      // The fields get their unit and range before their values, as the number is shown according
      // to the unit: in pixels the average of 1.75 appears as 2.
      F.UpdateLengthSpinEdit2(F.seLeft, c.Units, /*OnlyPositive=*/true);
      F.UpdateLengthSpinEdit2(F.seTop, c.Units, /*OnlyPositive=*/true);
      F.UpdateLengthSpinEdit2(F.seRight, c.Units, /*OnlyPositive=*/true);
      F.UpdateLengthSpinEdit2(F.seBottom, c.Units, /*OnlyPositive=*/true);
      F.seLeft->SetValue(c.L);
      F.seTop->SetValue(c.T);
      F.seRight->SetValue(c.R);
      F.seBottom->SetValue(c.B);
      // Checking the box gives all four fields the average of their values: 0.2, 0.3, 0.3 and 0.4
      // add up to 1.2, a quarter of which is 0.3.
      F.cbEqual->Click();
      Got = F.seBottom->GetValue();
      F.btnOk->Click();
    });
    D.ShowModal();
    // The tolerance is far below a pixel. Rounded to whole pixels first, 0.3 cm would be 11 pixels
    // or about 0.291 cm, and the check would fail.
    EXPECT_NEAR(static_cast<double>(Got), static_cast<double>(c.Expected), 1e-9) << static_cast<double>(c.L);
  }
}

TEST_F(FormatDialogs, FourSidesMixedSideAndEqualBox) {
  // The sheet and the dialog both work in pixels here, so 10 goes in and comes out without a
  // conversion.
  Sheet.Units = rvstuPixels;
  TfrmRVFourSides D(nullptr, nullptr);
  D.SetValues(10, 10, 10, 10, /*UseLeft=*/true, /*UseTop=*/true, /*UseRight=*/true, /*UseBottom=*/true, &Sheet,
              /*OnlyPositive=*/true, rvuPixels);
  EXPECT_TRUE(D.cbEqual->GetChecked());
  // The four numbers are still equal, but the top one is now marked as not known, so the box must
  // clear. The same dialog is filled twice, so the second call also has to undo the check mark
  // left by the first.
  D.SetValues(10, 10, 10, 10, /*UseLeft=*/true, /*UseTop=*/false, /*UseRight=*/true, /*UseBottom=*/true, &Sheet,
              /*OnlyPositive=*/true, rvuPixels);
  EXPECT_FALSE(D.cbEqual->GetChecked());
  TRVStyleLength l, t, r, b;
  bool ul, ut, ur, ub;
  D.GetValues(l, t, r, b, ul, ut, ur, ub, &Sheet, rvuPixels);
  EXPECT_TRUE(ul);
  // The mixed side comes back as not used, which tells the caller to leave it alone; the value in
  // t is therefore not checked.
  EXPECT_FALSE(ut);
  EXPECT_EQ(l, 10);
}

}  // namespace
