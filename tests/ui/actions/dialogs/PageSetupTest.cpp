// The page setup dialog: format captions, the size list and the menu of further formats, lengths
// shown in the display units, and applying every change as one undo group of the main editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ExtCtrls.h"
#include "support/PagedControl.h"
#include "ui/actions/dialogs/SRVPageSetup.h"
#include "ui/texts/RVALocalize.h"

namespace {

// Drives the page setup dialog through its controls, without showing it, and reads the outcome
// from the editor's page property. The fixture supplies a paged editor with thirty lines, a
// control panel whose units and language the dialog reads, and helpers listing the size box and
// the menu of further formats. A test sets up the panel and the page first, then constructs the
// dialog, calls Init, changes controls and calls Apply. The panel has to be ready before
// construction because the captions are already formed there. The menu is caught by a static hook,
// which TearDown clears.
struct PageSetup : ::testing::Test {
  TPanel Host{nullptr};
  // Declared after Host, so it is destroyed before the panel it is parented to.
  std::unique_ptr<TSViroZereEdit> SRV;
  TRVAControlPanel Panel{nullptr};
  void SetUp() override {
    Host.SetBounds(0, 0, 800, 600);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    // The page property holds millimetres, so in this unit a number entered in the dialog is the
    // number stored. Tests that need a conversion choose another unit before they build the
    // dialog.
    Panel.UnitsDisplay = rvuMillimeters;
    for (int i = 0; i < 30; ++i) SRV->GetViroZereEdit()->AddNL(u"some text of the page", 0, 0);
    LayOutControlPages(*SRV);
  }
  // The hook is static and holds references to locals of a finished Menu call, so it must not
  // carry over into the next test.
  void TearDown() override { TPopupMenu::ShowHook = nullptr; }
  static std::vector<std::u16string> Sizes(TfrmSRVPageSetup& D) {
    std::vector<std::u16string> s;
    for (int i = 0; i < D.cmbSize->Count(); ++i) s.push_back(D.cmbSize->ItemText(i));
    return s;
  }
  // The captions the menu offers ("-" for separators, "|" before an item that opens a column).
  static std::vector<std::u16string> Menu(TfrmSRVPageSetup& D, int Choose = -1,
                                          const char16_t* ChooseCaption = nullptr) {
    std::vector<std::u16string> items;
    // Takes the place of the popup: it records the captions in menu order and returns the index to
    // choose, or -1 for none. The comparison uses the caption without the added "|", so an item
    // that opens a column is found by its plain name.
    TPopupMenu::ShowHook = [&](TPopupMenu& M, TPoint) {
      int chosen = -1;
      for (int i = 0; i < M.Count(); ++i) {
        items.push_back((M.Items(i).Break ? u"|" : u"") + M.Items(i).Caption);
        if (ChooseCaption && M.Items(i).Caption == ChooseCaption) chosen = i;
      }
      // With a caption given, Choose is ignored, and a caption the menu lacks chooses nothing.
      return ChooseCaption ? chosen : Choose;
    };
    // The hook runs inside this call, so the list is complete when the call returns.
    D.BitBtn1Click();
    return items;
  }
};

// The cases pin the splitting rule. An underscore becomes a space, and a space goes before a
// capital that follows a small letter or a digit, as in "4 A0". A digit after a letter stays
// attached ("Card3"), and so does a run of capitals, which is why "USBusiness" and "JISB5" are not
// split.
TEST(PageSetupCaptions, FormatNamesBecomeCaptions) {
  const std::pair<TSRVPageFormat, const char16_t*> Cases[] = {
      {srvfmA4, u"A4"},
      {srvfmGovernmentLetter, u"Government Letter"},
      {srvfmIndexCard3_5, u"Index Card3 5"},
      {srvfmUSBusinessCard, u"USBusiness Card"},
      {srvfmANSI_A, u"ANSI A"},
      {srvfmJISB5, u"JISB5"},
      {srvfm4A0, u"4 A0"},
      {srvfmCustom, u"Custom"},
      {srvfmArch_E1, u"Arch E1"},
  };
  for (const auto& [format, caption] : Cases) EXPECT_EQ(TfrmSRVPageSetup::PageFormatToCaption(format), caption);
}

TEST_F(PageSetup, TheSizeListHoldsTheGivenFormatsAndTheCurrentOneAndTheMenuTheRest) {
  // B5 is current but not among the formats passed to Init, so the dialog has to add it by itself.
  // It lands between A5 and Letter, at index 2, and not at the end.
  SRV->GetPageProperty()->SetPageFormat(srvfmB5);
  TfrmSRVPageSetup D(nullptr, &Panel);
  TSRVPageFormats formats;
  for (TSRVPageFormat f : {srvfmA4, srvfmA5, srvfmLetter, srvfmLegal}) formats.Include(f);
  D.Init(SRV.get(), formats);
  EXPECT_EQ(Sizes(D), (std::vector<std::u16string>{u"A4", u"A5", u"B5", u"Letter", u"Legal"}));
  EXPECT_EQ(D.cmbSize->GetItemIndex(), 2);

  std::vector<std::u16string> menu = Menu(D);
  int offered = 0;
  for (const std::u16string& c : menu) offered += c != u"-";
  // The 4 are the formats passed to Init. B5 is not deducted: it is listed only because it is
  // current, and the menu still offers it.
  EXPECT_EQ(offered, SRVPageFormatCount - 1 - 4);
  for (const char16_t* absent : {u"A4", u"A5", u"Letter", u"Legal"})
    EXPECT_EQ(std::count(menu.begin(), menu.end(), std::u16string(absent)), 0) << std::string(absent, absent + 2);
  EXPECT_EQ(std::count(menu.begin(), menu.end(), u"B5"), 1);
  // The C series and the index cards open columns; A0 (after 4A0 and 2A0) comes after a separator.
  EXPECT_EQ(std::count(menu.begin(), menu.end(), u"|C0"), 1);
  EXPECT_EQ(std::count(menu.begin(), menu.end(), u"|Index Card3 5"), 1);
  const auto a0 = std::find(menu.begin(), menu.end(), u"A0");
  ASSERT_NE(a0, menu.end());
  EXPECT_EQ(*(a0 - 1), u"-");
  // Letter is listed, so its group starts with Legal's neighbour after a separator.
  const auto ledger = std::find(menu.begin(), menu.end(), u"Ledger");
  ASSERT_NE(ledger, menu.end());
  EXPECT_EQ(*(ledger - 1), u"-");

  // A format chosen in the menu is appended to the five listed ones and selected, hence index 5.
  // From then on the menu leaves it out.
  Menu(D, -1, u"Index Card3 5");
  EXPECT_EQ(Sizes(D).back(), u"Index Card3 5");
  EXPECT_EQ(D.cmbSize->GetItemIndex(), 5);
  menu = Menu(D);
  // Both spellings are counted because the item would carry the "|" if it still opened a column.
  EXPECT_EQ(
      std::count(menu.begin(), menu.end(), u"Index Card3 5") + std::count(menu.begin(), menu.end(), u"|Index Card3 5"),
      0);
}

TEST_F(PageSetup, LengthsShowInTheDisplayUnitsAndGoBackUnchanged) {
  Panel.UnitsDisplay = rvuInches;
  // 25.4 mm is exactly one inch, so this margin shows without rounding, while the untouched right
  // margin of 15 mm does not.
  SRV->GetPageProperty()->SetLeftMargin(25.4);
  TfrmSRVPageSetup D(nullptr, &Panel);
  // The padded catalogue text cut before "(" and trimmed, then formatted with the units.
  EXPECT_EQ(D.gbMargins->GetCaption(), u"  Margins, inches ");
  EXPECT_EQ(D.gbHeaderFooter->GetCaption(), u" Headers and Footers, inches ");
  D.Init(SRV.get(), {});
  EXPECT_EQ(D.seLeft->GetText(), u"1");
  EXPECT_EQ(D.seRight->GetText(), u"0.591");  // 15 mm, in inches with three decimals
  TCustomViroZereEdit* E = SRV->GetViroZereEdit();
  // Starts from an empty undo list, so any step found later can only come from Apply.
  E->ClearUndo();
  // The right margin is the critical one. Converting the shown 0.591 inches back would give
  // 15.0114 mm instead of 15, a change the user never made, and the undo check below would find
  // it.
  D.Apply(SRV.get());
  EXPECT_NEAR(static_cast<double>(SRV->GetPageProperty()->GetLeftMargin()), 25.4, 1e-9);
  // Nothing differed: no undo step.
  EXPECT_EQ(E->UndoAction(), rvutNone);
}

TEST_F(PageSetup, NumbersTakeTheInterfaceLanguagesDecimalSeparator) {
  Panel.UnitsDisplay = rvuCentimeters;
  // Both margins have a fraction in centimetres, 3.175 and 0.75, so the separator has to appear in
  // the text.
  SRV->GetPageProperty()->SetLeftMargin(31.75);
  SRV->GetPageProperty()->SetRightMargin(7.5);
  // Whatever the process locale, the separator of the dialog's language; typed, a point or a
  // comma is taken for it.
  const struct {
    const char16_t* Language;
    const char16_t *Left, *Right, *Typed;
  } Cases[] = {{u"German", u"3,175", u"0,75", u"2,5"},
               {u"French", u"3,175", u"0,75", u"2,5"},
               {u"English (US)", u"3.175", u"0.75", u"2.5"},
               {u"Japanese", u"3.175", u"0.75", u"2.5"}};
  for (const auto& c : Cases) {
    const std::string language = UnicodeToUtf8(c.Language);
    Panel.SetLanguage(c.Language);
    for (const char16_t typed : {u'.', u','}) {
      // A new dialog for each pass, built after the language is set, since the separator is that
      // of the dialog's language.
      TfrmSRVPageSetup D(nullptr, &Panel);
      D.Init(SRV.get(), {});
      EXPECT_EQ(D.seLeft->GetText(), c.Left) << language;
      EXPECT_EQ(D.seRight->GetText(), c.Right) << language;
      // Emptied first, so the text afterwards consists of the three typed characters alone.
      D.seTop->SetText({});
      for (const char16_t ch : {u'2', typed, u'5'}) D.seTop->TypeChar(ch);
      EXPECT_EQ(D.seTop->GetText(), c.Typed) << language;
      // A number pasted with the other separator reads the same.
      D.seBottom->SetText(typed == u'.' ? u"1,5" : u"1.5");
      D.Apply(SRV.get());
      EXPECT_NEAR(static_cast<double>(SRV->GetPageProperty()->GetTopMargin()), 25, 1e-9) << language;
      EXPECT_NEAR(static_cast<double>(SRV->GetPageProperty()->GetBottomMargin()), 15, 1e-9) << language;
      // The left margin was shown but not edited, so it must come through Apply unchanged.
      EXPECT_NEAR(static_cast<double>(SRV->GetPageProperty()->GetLeftMargin()), 31.75, 1e-9) << language;
      // Moves both margins away from the expected 25 and 15, so the next pass cannot succeed on
      // values left by this one.
      SRV->GetPageProperty()->SetTopMargin(10);
      SRV->GetPageProperty()->SetBottomMargin(10);
    }
  }
}

TEST_F(PageSetup, TheOrientationTilesShowAnUprightAndALyingSheet) {
  TfrmSRVPageSetup D(nullptr, &Panel);
  ASSERT_TRUE(D.rgOrientation->OnCustomDraw);
  for (int i = 0; i < 2; ++i) {
    TBitmap b(100, 100);
    TCanvas& C = *b.GetCanvas();
    // The white ground lets any other colour count as drawn by the handler.
    C.Brush().SetColor(clWhite);
    C.FillRect(TRect(0, 0, 100, 100));
    bool doDefault = true;
    // The rectangle is 80 wide and 60 high. An upright sheet therefore cannot result from simply
    // filling it; the handler has to fit the portrait shape inside.
    D.rgOrientation->OnCustomDraw(D.rgOrientation, i, C, TRect(10, 10, 90, 70), doDefault);
    EXPECT_FALSE(doDefault);
    // The sheet's outline and lines: whatever is not white, within the rectangle given.
    b.Flush();
    const TPixelImage pixels = b.ToPixels();
    // Starts inside out, so the first drawn pixel sets all four sides, and it stays empty if
    // nothing was drawn.
    TRect drawn(100, 100, 0, 0);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        if ((pixels.At(x, y) & 0xFFFFFF) != 0xFFFFFF) {
          // Right and Bottom are exclusive, hence the + 1; a single pixel at (10, 10) gives a
          // rectangle one wide and one high. The mask in the test above ignores the alpha byte.
          drawn = TRect(std::min<int>(drawn.Left, x), std::min<int>(drawn.Top, y), std::max<int>(drawn.Right, x + 1),
                        std::max<int>(drawn.Bottom, y + 1));
        }
    ASSERT_FALSE(drawn.IsEmpty()) << i;
    EXPECT_GE(drawn.Left, 10);
    EXPECT_GE(drawn.Top, 10);
    EXPECT_LE(drawn.Right, 90);
    EXPECT_LE(drawn.Bottom, 70);
    if (i == 0)
      EXPECT_GT(drawn.Height(), drawn.Width()) << "portrait";
    else
      EXPECT_GT(drawn.Width(), drawn.Height()) << "landscape";
  }
}

TEST_F(PageSetup, ApplyingIsOneUndoGroupThatRedoesAsOne) {
  TSRVPageProperty* pp = SRV->GetPageProperty();
  pp->SetPageFormat(srvfmA4);
  TCustomViroZereEdit* E = SRV->GetViroZereEdit();
  E->ClearUndo();
  const int widthBefore = SRV->GetPageWidth100Pix();
  TfrmSRVPageSetup D(nullptr, &Panel);
  TSRVPageFormats formats;
  // These two formats make up the whole size list, which is what makes index 1 below mean A5.
  formats.Include(srvfmA4);
  formats.Include(srvfmA5);
  D.Init(SRV.get(), formats);
  D.seLeft->SetValue(20);
  D.seRight->SetValue(21);
  D.seTop->SetValue(22);
  D.seBottom->SetValue(23);
  D.seHeaderY->SetValue(7);
  D.seFooterY->SetIndeterminate(true);  // left alone
  D.cmbSize->SetItemIndex(1);           // A5
  D.rgOrientation->SetItemIndex(1);
  D.cbMirrorMargins->SetChecked(true);
  D.Apply(SRV.get());

  // Gathers all nine settings as numbers, enumerations and the flag included, so one comparison
  // covers the whole page state.
  auto state = [&] {
    return std::vector<double>{static_cast<double>(pp->GetLeftMargin()), static_cast<double>(pp->GetRightMargin()),
                               static_cast<double>(pp->GetTopMargin()),  static_cast<double>(pp->GetBottomMargin()),
                               static_cast<double>(pp->GetHeaderY()),    static_cast<double>(pp->GetFooterY()),
                               static_cast<double>(pp->GetPageFormat()), static_cast<double>(pp->GetOrientation()),
                               static_cast<double>(pp->MirrorMargins)};
  };
  // The footer's 10 is the value it had before, because an indeterminate field is not applied.
  const std::vector<double> applied{20, 21, 22, 23, 7, 10, srvfmA5, poLandscape, 1};
  EXPECT_EQ(state(), applied);
  EXPECT_EQ(SRV->GetPageWidth100Pix(), SRVLengthTo100Pix(210, rvuMillimeters));  // A5 landscape
  EXPECT_EQ(E->UndoAction(), rvutLayout);

  E->Undo();
  // The margins and header positions were never set in this test, so these are the values the
  // editor started with. A single Undo has to restore all of them together with format,
  // orientation and mirroring.
  EXPECT_EQ(state(), (std::vector<double>{35, 15, 25, 25, 10, 10, srvfmA4, poPortrait, 0}));
  EXPECT_EQ(SRV->GetPageWidth100Pix(), widthBefore);
  // Nothing is left to undo, which proves that the changes formed one group and not one step per
  // setting.
  EXPECT_EQ(E->UndoAction(), rvutNone);
  E->Redo();
  EXPECT_EQ(state(), applied);
  // The redone group must itself be undoable again as a whole; the left margin going back to 35
  // stands for the rest.
  E->Undo();
  EXPECT_EQ(state()[0], 35);
}

}  // namespace
