// The insert commands and the insert symbol dialog: the Unicode block table and its lookups, the
// dialog's block and cell for a code, the code field, the glyph test through the font layer and
// the next font with a glyph (fast over hundreds of families), inserting a symbol (its style made
// once, a surrogate pair above U+FFFF), a line, page number and page count fields, and the
// commands disabled on a block of table cells.
#include <gtest/gtest.h>

#include <set>

#include "engine/document/RVFieldItems.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "platform/graphics/FontGlyphs.h"
#include "support/EditorTestFixture.h"
#include "support/Growth.h"
#include "ui/actions/RVAInsertActions.h"
#include "ui/actions/dialogs/RVInsertSymbolDlg.h"

namespace {

using InsertCommands = EditorCommandFixture;

TEST(UnicodeBlocks, LookupSkipsNamedPartsAndFindsEveryBlock) {
  ASSERT_EQ(RVUniBlockCount, 310);
  EXPECT_EQ(std::u16string(RVUniBlocks[309].Name), u"All");
  struct Case {
    std::uint32_t Code;
    const char16_t* Block;
  } Cases[] = {{0x20AC, u"Currency Symbols"}, {0xFF21, u"Halfwidth and Fullwidth Forms"},
               {0x41, u"Basic Latin"},        {0x3B1, u"Greek and Coptic"},
               {0x1F600, u"Emoticons"},       {0x10FFFF, u"Supplementary Private Use Area-B"}};
  for (const Case& c : Cases) {
    const int i = FindUnicodeBlock(c.Code);
    ASSERT_GE(i, 0) << c.Code;
    EXPECT_EQ(std::u16string(RVUniBlocks[i].Name), c.Block) << c.Code;
  }
  EXPECT_EQ(SymbolCodeToText(0x1D11E), (std::u16string{0xD834, 0xDD1E}));
  EXPECT_EQ(SymbolCodeToText(0xD800), u"");
  for (int c = 0; c < 25; ++c) EXPECT_GE(RVUniCategoryDefaultBlock(c), 0) << c;
}

TEST_F(InsertCommands, SymbolDialogShowsTheBlockAndCellOfACode) {
  TfrmRVInsertSymbol D(nullptr, nullptr);
  D.Init(0x20AC, u"DejaVu Sans");
  EXPECT_EQ(D.FontName, u"DejaVu Sans");
  EXPECT_EQ(D.cmbCategory->GetItemIndex(), 21);
  EXPECT_EQ(D.cmbBlock->ItemText(D.cmbBlock->GetItemIndex()), u"Currency Symbols");
  EXPECT_EQ(D.txtCharCode->GetText(), u"20AC");
  EXPECT_EQ(D.SelectedCode(), 0x20ACu);
  EXPECT_TRUE(D.btnOk->GetEnabled());
  D.SelectCode(0xFF21);  // one the font lacks: the code asked for, not one the font has
  EXPECT_EQ(D.cmbCategory->GetItemIndex(), 12);
  EXPECT_EQ(D.cmbBlock->ItemText(D.cmbBlock->GetItemIndex()), u"Halfwidth and Fullwidth Forms");
  // The code field takes hexadecimal digits only, six at most; going to a code selects it.
  D.txtCharCode->SetText(u"G");
  EXPECT_EQ(D.txtCharCode->GetText(), u"");
  D.txtCharCode->SetText(u"10FFFFF");
  EXPECT_EQ(D.txtCharCode->GetText(), u"10FFFF");
  D.txtCharCode->SetText(u"3b1");
  D.GoToChar();
  EXPECT_EQ(D.SelectedCode(), 0x3B1u);
  // A padded cell past the block's end: no character, Insert disabled.
  D.SelectCode(0x20AC);
  D.dg->SelectCell(27, D.dg->GetRowCount() - 1);
  EXPECT_GT(D.SelectedCode(), D.Endpos);
  EXPECT_EQ(D.Label1->GetCaption(), u"(no character)");
  EXPECT_FALSE(D.btnOk->GetEnabled());
  // An unknown font: the first of the list.
  D.Init(0x41, u"No Such Font Anywhere");
  EXPECT_EQ(D.cmbFont->GetItemIndex(), 0);
}

// What the dialog offers: the font, and a selected character of a block that the font has.
void ExpectAGlyphOfTheFont(TfrmRVInsertSymbol& D, const char16_t* Font) {
  EXPECT_EQ(D.FontName, Font);
  const std::uint32_t Code = D.SelectedCode();
  EXPECT_TRUE(FontFamilyHasGlyph(D.FontName, Code)) << std::hex << Code;
  EXPECT_TRUE(D.btnOk->GetEnabled());
  const UnicodeString Block = D.cmbBlock->ItemText(D.cmbBlock->GetItemIndex());
  EXPECT_EQ(Block.find(u"Private Use"), UnicodeString::npos) << "block " << UnicodeToUtf8(Block);
}

TEST_F(InsertCommands, SymbolDialogOpensOnACharacterTheFontHas) {
  struct {
    std::uint32_t Code;
    const char16_t* Font;    // as asked
    const char16_t* Shown;   // the installed family shown
    std::uint32_t Selected;  // 0: any character the font has
  } Cases[] = {{0x20AC, u"DejaVu Sans", u"DejaVu Sans", 0x20AC},
               {0x20AC, u"Arial", u"Liberation Sans", 0x20AC},        // not installed: what stands for it
               {0xF0B7, u"DejaVu Sans", u"DejaVu Sans", 0},           // a symbol font's code in a text font
               {0x915, u"Liberation Serif", u"Liberation Serif", 0},  // a script the font lacks
               {0, u"Liberation Serif", u"Liberation Serif", 0}};     // nothing asked for
  for (const auto& c : Cases) {
    if (!FontFamilyHasGlyph(c.Shown, u'A')) continue;  // the family is not installed here
    SCOPED_TRACE(UnicodeToUtf8(c.Font) + " " + std::to_string(c.Code));
    TfrmRVInsertSymbol D(nullptr, nullptr);
    D.Init(c.Code, c.Font);
    ExpectAGlyphOfTheFont(D, c.Shown);
    if (c.Selected) {
      EXPECT_EQ(D.SelectedCode(), c.Selected);
    }
  }
  // A font that nothing stands for: the first of the list, on a character it has.
  TfrmRVInsertSymbol D(nullptr, nullptr);
  D.Init(0xF0B7, u"Symbol");
  ASSERT_GT(D.cmbFont->Count(), 0);
  const UnicodeString First = D.cmbFont->ItemText(0);
  SCOPED_TRACE("the first font: " + UnicodeToUtf8(First));
  if (!FontFamilyIsSymbol(First)) ExpectAGlyphOfTheFont(D, First.c_str());
  // The list names families as documents do, each once, without the foundry ("C059 [UKWN]").
  std::set<UnicodeString> Listed;
  for (int i = 0; i < D.cmbFont->Count(); ++i) {
    const UnicodeString Name = D.cmbFont->ItemText(i);
    EXPECT_TRUE(Listed.insert(Name).second) << UnicodeToUtf8(Name) << " twice";
    EXPECT_EQ(Name.find(u" ["), UnicodeString::npos) << UnicodeToUtf8(Name);
  }
}

TEST_F(InsertCommands, SymbolCommandOpensOnTheCaretsFontThenOnTheLastOneUsed) {
  if (!FontFamilyHasGlyph(u"Liberation Sans", u'A') || !FontFamilyHasGlyph(u"DejaVu Sans", 0x2605))
    GTEST_SKIP() << "fonts-liberation and fonts-dejavu are not installed";
  auto* Symbol = Add<TrvActionInsertSymbol>();
  Sheet.TextStyles()->Items(0)->FontName = u"Arial";
  SetText(u"ab");
  Editor.SetSelectionBounds(0, 2, 0, 2);
  UnicodeString Opened;
  std::uint32_t Offered = 0;
  TDlgForm::ShowModalHook = [&](TDlgForm& F) {
    auto& D = dynamic_cast<TfrmRVInsertSymbol&>(F);
    Opened = D.FontName;
    Offered = D.SelectedCode();
    D.btnOk->Click();  // Enter: the character offered
  };
  Run(Symbol);
  EXPECT_EQ(Opened, u"Liberation Sans");
  EXPECT_TRUE(FontFamilyHasGlyph(u"Liberation Sans", Offered)) << std::hex << Offered;
  const std::u16string Inserted = Text();
  ASSERT_EQ(Inserted.size(), 3u);
  EXPECT_EQ(static_cast<std::uint32_t>(Inserted[1]), Offered);
  // Another font and character chosen: the next dialog opens on them.
  TDlgForm::ShowModalHook = [&](TDlgForm& F) {
    auto& D = dynamic_cast<TfrmRVInsertSymbol&>(F);
    Opened = D.FontName;
    Offered = D.SelectedCode();
    for (int i = 0; i < D.cmbFont->Count(); ++i)
      if (D.cmbFont->ItemText(i) == u"DejaVu Sans") D.cmbFont->SetItemIndex(i);
    D.FontChange();
    D.SelectCode(0x2605);
    D.btnOk->Click();
  };
  Run(Symbol);
  TDlgForm::ShowModalHook = [&](TDlgForm& F) {
    auto& D = dynamic_cast<TfrmRVInsertSymbol&>(F);
    Opened = D.FontName;
    Offered = D.SelectedCode();
    D.btnCancel->Click();
  };
  Run(Symbol);
  EXPECT_EQ(Opened, u"DejaVu Sans");
  EXPECT_EQ(Offered, 0x2605u);
}

TEST_F(InsertCommands, NextFontFindsAFaceWithTheGlyphQuickly) {
  EXPECT_TRUE(FontFamilyHasGlyph(u"DejaVu Sans", u'A'));
  EXPECT_FALSE(FontFamilyHasGlyph(u"DejaVu Sans", 0x10FFFD));
  EXPECT_FALSE(FontFamilyHasGlyph(u"No Such Font Anywhere", u'A'));
  TfrmRVInsertSymbol D(nullptr, nullptr);
  // Devanagari KA: the next family that has it, or the current one again when it is the only one.
  D.Init(0x41, u"DejaVu Sans");
  D.SelectCode(0x915);
  int Having = 0;
  for (int i = 0; i < D.cmbFont->Count(); ++i) Having += FontFamilyHasGlyph(D.cmbFont->ItemText(i), 0x915);
  if (Having > 0) {
    ASSERT_TRUE(D.NextFont());
    EXPECT_TRUE(FontFamilyHasGlyph(D.FontName, 0x915));
    EXPECT_EQ(D.SelectedCode(), 0x915u);  // the block and the cell stay
    const UnicodeString First = D.FontName;
    ASSERT_TRUE(D.NextFont());
    if (Having == 1) {
      EXPECT_EQ(D.FontName, First);
    }
  }
  // Five hundred families, none with the character: each is a look-up in the coverage kept since
  // it was read, so the whole search costs less than reading every family's coverage would.
  std::vector<std::u16string> Names;
  while (Names.size() < 500)
    for (int i = 0; i < D.cmbFont->Count() && Names.size() < 500; ++i) Names.push_back(D.cmbFont->ItemText(i));
  auto search = [&] { EXPECT_EQ(FindFamilyWithGlyph(Names, 0, 0x10FFFD), -1); };
  // Timed by the process's CPU, best of five: on a busy machine a wait for a core would count
  // against whichever search it fell in.
  const double read = growth::BestSeconds(
      [&] {
        ForgetFontCoverage();
        search();
      },
      5, growth::Measure::Cpu);
  const double kept = growth::BestSeconds(search, 5, growth::Measure::Cpu);
  EXPECT_LT(2 * kept, read) << kept << " s against " << read << " s";
}

TEST_F(InsertCommands, SymbolInsertsInItsFontWithOneStyleAndNothingOnCancel) {
  auto* Symbol = Add<TrvActionInsertSymbol>();
  SetText(u"ab");
  Editor.SetSelectionBounds(0, 2, 0, 2);
  const int Styles = Sheet.TextStyles()->Count();
  Symbol->InsertSymbol(&Editor, 0x1D11E, u"DejaVu Sans");
  Symbol->InsertSymbol(&Editor, 0x20AC, u"DejaVu Sans");
  EXPECT_EQ(Sheet.TextStyles()->Count(), Styles + 1);
  EXPECT_EQ(Text(), (std::u16string{u'a', 0xD834, 0xDD1E, 0x20AC, u'b'}));
  EXPECT_EQ(Sheet.TextStyles()->Items(Styles)->FontName, u"DejaVu Sans");
  EXPECT_TRUE(Sheet.TextStyles()->Items(Styles)->Protection.Contains(rvprDoNotAutoSwitch));
  // The dialog confirmed: the font and code are remembered; cancelled: nothing happens.
  TDlgForm::ShowModalHook = [](TDlgForm& F) {
    auto& D = dynamic_cast<TfrmRVInsertSymbol&>(F);
    D.SelectCode(0x41);
    D.btnOk->Click();
  };
  Run(Symbol);
  EXPECT_EQ(Symbol->CharCode, 0x41u);
  TDlgForm::ShowModalHook = [](TDlgForm& F) { dynamic_cast<TfrmRVInsertSymbol&>(F).btnCancel->Click(); };
  const std::u16string Before = Text();
  Run(Symbol);
  EXPECT_EQ(Text(), Before);
  EXPECT_EQ(Symbol->CharCode, 0x41u);
}

TEST_F(InsertCommands, LineAndFieldsGoInAtTheCaretAndNotOnACellBlock) {
  auto* Line = Add<TrvActionInsertHLine>();
  auto* Number = Add<TrvActionInsertPageNumber>();
  auto* PageCount = Add<TrvActionInsertPageCount>();
  Number->PageNumberType = rvpntUpperRoman;
  SetText(u"x");
  Editor.SetSelectionBounds(0, 2, 0, 2);
  Run(Number);
  Run(PageCount);
  Run(Line);
  TCustomRVData* D = Editor.GetRVData();
  ASSERT_EQ(D->ItemCount(), 4);
  auto* N = dynamic_cast<TRVPageNumberItemInfo*>(D->GetItem(1));
  ASSERT_NE(N, nullptr);
  EXPECT_EQ(N->NumberType, rvpntUpperRoman);
  EXPECT_NE(dynamic_cast<TRVPageCountItemInfo*>(D->GetItem(2)), nullptr);
  EXPECT_EQ(D->GetItemStyle(3), ItemKindHorizontalLine);
  // One undo step each.
  Editor.Undo();
  EXPECT_EQ(D->ItemCount(), 3);
  // A block of cells chosen: the commands are disabled.
  Editor.Clear();
  auto T = TRVTableItemInfo::CreateEx(2, 2, Editor.GetRVData());
  TRVTableItemInfo* Table = T.get();
  Editor.GetRVData()->AddItem(u"", std::move(T));
  Editor.Format();
  Table->Select(0, 0, 1, 1);
  EXPECT_FALSE(Enabled(Line));
  Table->EditCell(0, 0);
  EXPECT_TRUE(Enabled(Line));
}

TEST_F(InsertCommands, HideHidesTheSelectionAndShowsAHiddenOneAgain) {
  auto* Hide = Add<TrvActionHide>();
  SetText(u"abc def");
  Editor.SetSelectionBounds(0, 5, 0, 8);
  ASSERT_TRUE(Enabled(Hide));
  EXPECT_FALSE(Hide->GetChecked());
  Run(Hide);
  TCustomRVData* D = Editor.GetRVData();
  ASSERT_EQ(D->ItemCount(), 2);
  EXPECT_TRUE(Sheet.TextStyles()->Items(D->GetItemStyle(1))->Options.Contains(rvteoHidden));
  EXPECT_FALSE(Sheet.TextStyles()->Items(D->GetItemStyle(0))->Options.Contains(rvteoHidden));
  // Hidden text is selected while the editor shows it.
  TRVOptions Options = Editor.GetOptions();
  Options.Include(rvoShowHiddenText);
  Editor.SetOptions(Options);
  Editor.Format();
  Editor.SetSelectionBounds(1, 1, 1, 4);
  ASSERT_TRUE(Enabled(Hide));
  EXPECT_TRUE(Hide->GetChecked());
  Run(Hide);
  EXPECT_FALSE(Sheet.TextStyles()->Items(D->GetItemStyle(D->ItemCount() - 1))->Options.Contains(rvteoHidden));
  // Each is one undo step.
  Editor.Undo();
  EXPECT_TRUE(Sheet.TextStyles()->Items(D->GetItemStyle(1))->Options.Contains(rvteoHidden));
}

}  // namespace
