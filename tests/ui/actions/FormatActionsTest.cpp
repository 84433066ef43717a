// The character and paragraph commands: the checked state of the toggles taken from the caret
// (or from the chosen cells), the style conversion as one undo step over paragraphs and table
// cells, the size rules of grow and shrink, protected and hyperlink styles, and the colour
// commands with their popup.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>

#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/FontDialog.h"
#include "ui/actions/RVAFontActions.h"
#include "ui/actions/RVAParaActions.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/RVAStyleActions.h"
#include "ui/actions/RVATableActions.h"
#include "ui/actions/dialogs/RVColorCombo.h"

namespace {

// Each test writes text in style 0 (plain) or style 1 (made bold in SetUp), selects part of it,
// sends a command through Run and reads the outcome back with BoldMap or ItemStyle. The member
// order matters: C++ destroys members in reverse, so Editor goes before the Sheet and the Host it
// was given.
struct FormatActions : ::testing::Test {
  // GoogleTest calls this once before the first test of the suite, so the registration is not
  // repeated for each test as SetUp is.
  static void SetUpTestSuite() { RegisterActions(); }
  TPanel Host{nullptr};
  TRVStyle Sheet{nullptr};
  TViroZereEdit Editor{nullptr};

  void SetUp() override {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    Sheet.UseSound = false;
    // Gives the tests a ready bold style: a 1 as the style argument of AddNL means bold text from
    // here on, a 0 plain text.
    Sheet.TextStyles()->Items(1)->Style.Include(fsBold);
    Host.SetBounds(0, 0, 800, 600);
    Editor.SetBounds(0, 0, 600, 400);
    Editor.SetParent(&Host);
    Editor.SetStyle(&Sheet);
  }
  TFontInfo* Text(int StyleNo) { return Sheet.TextStyles()->Items(StyleNo); }
  // Looks the style up by the item's present number. A command usually moves the item to another
  // style instead of editing the old one, so call this again after each command. It is for text
  // items; BoldMap first checks that the style number is not negative.
  TFontInfo* ItemStyle(TCustomRVData* D, int ItemNo) { return Text(D->GetItemStyle(ItemNo)); }
  // The text runs of D and its tables' cells, bold ones in capitals, separated by "|"; a
  // table's cells in brackets.
  std::string BoldMap(TCustomRVData* D) {
    // The map shows how the text is cut into items, not where paragraphs end: a "|" stands between
    // two runs of one paragraph and between two paragraphs alike. Test texts must be lower case,
    // or capitals would no longer mean bold.
    std::string r;
    for (int i = 0; i < D->ItemCount(); ++i) {
      if (!r.empty() && r.back() != '[') r += "|";
      if (auto* T = dynamic_cast<TRVTableItemInfo*>(D->GetItem(i))) {
        r += "[";
        // Cells are read row by row with "/" before each one but the first, and each cell is
        // mapped by a nested call with its own string. A 2x2 table with only its first cell bold
        // gives "[CELL/cell/cell/cell]".
        for (int row = 0; row < T->RowCount(); ++row)
          for (int col = 0; col < T->ColCount(); ++col)
            r += (row || col ? "/" : "") + BoldMap(T->GetCells(row, col)->GetRVData());
        r += "]";
      } else if (D->GetItemStyle(i) >= 0) {
        std::string t = UnicodeToUtf8(D->GetItemTextW(i));
        if (ItemStyle(D, i)->Style.Contains(fsBold))
          for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        r += t;
      }
    }
    return r;
  }
  // Updates the action before executing it, so its state belongs to the current caret and
  // selection, not to an earlier run. Tests that look at the checked state between the two steps
  // make the calls themselves.
  template <class A>
  void Run(A& Action) {
    Action.SetControl(&Editor);
    Action.UpdateTarget(&Editor);
    Action.ExecuteTarget(&Editor);
  }
};

TEST_F(FormatActions, BoldFollowsTheCaretStyleAndIsOneUndoStep) {
  // "plain" and "bold" in one paragraph, a second paragraph plain.
  Editor.AddNL(u"plain", 0, 0);
  // The -1 in place of a paragraph number continues the current paragraph, while 0 starts a new
  // one in paragraph style 0.
  Editor.AddNL(u"bold", 1, -1);
  Editor.AddNL(u"more", 0, 0);
  Editor.Format();
  TCustomRVData* D = Editor.GetRVData();
  ASSERT_EQ(BoldMap(D), "plain|BOLD|more");
  // From the middle of "plain" to the middle of "bold": the caret ends in bold text.
  Editor.GetRVData()->SetSelectionBounds(0, 3, 1, 3);
  // The second pair of bounds is the caret's end. Here it lies in item 1, which is bold, so the
  // toggle counts as on and the command will remove bold.
  ASSERT_EQ(Editor.GetCurTextStyleNo(), 1);
  TrvActionFontBold Bold(nullptr);
  Run(Bold);
  // Offsets count from 1, so offset 3 lies after two characters: "bold" is cut into "bo" and "ld".
  // Only "bo" was selected and turns plain; "plain" needs no cut because its selected part was
  // plain already.
  EXPECT_EQ(BoldMap(D), "plain|bo|LD|more") << "bold removed from the whole selection";
  Editor.Undo();
  EXPECT_EQ(BoldMap(D), "plain|BOLD|more") << "one undo step";

  // The caret in plain text (selection made backwards): bold everywhere.
  Editor.GetRVData()->SetSelectionBounds(1, 3, 0, 3);
  // The same range with its ends swapped puts the caret in item 0, which is plain, so the same
  // command now sets bold. The range alone does not decide the direction.
  ASSERT_EQ(Editor.GetCurTextStyleNo(), 0);
  Run(Bold);
  EXPECT_EQ(BoldMap(D), "pl|AIN|BOLD|more") << "the selected part of \"plain\" split off and made bold";
  Editor.Undo();
  EXPECT_EQ(BoldMap(D), "plain|BOLD|more");
}

TEST_F(FormatActions, ACommandOverParagraphsAndTableCellsIsOneUndoStep) {
  Editor.AddNL(u"before", 0, 0);
  auto T = TRVTableItemInfo::CreateEx(2, 2, Editor.GetRVData());
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      // Clearing first makes "cell" item 0 of its cell, which the map and the GetItemPara(0)
      // checks below count on.
      T->GetCells(r, c)->Clear();
      T->GetCells(r, c)->AddNL(u"cell", r == 0 && c == 0 ? 1 : 0, 0);
    }
  // The document takes ownership here and T is null afterwards. Tests that need the table later
  // keep a raw pointer taken before the move, or fetch it again by its item number.
  Editor.GetRVData()->AddItem(u"", std::move(T));
  Editor.AddNL(u"after", 0, 0);
  Editor.Format();
  TCustomRVData* D = Editor.GetRVData();
  ASSERT_EQ(BoldMap(D), "before|[CELL/cell/cell/cell]|after");
  Editor.SelectAll();
  TrvActionFontBold Bold(nullptr);
  Run(Bold);
  EXPECT_EQ(BoldMap(D), "BEFORE|[CELL/CELL/CELL/CELL]|AFTER");
  Editor.Undo();
  EXPECT_EQ(BoldMap(D), "before|[CELL/cell/cell/cell]|after");
  // An empty history after a single undo shows that the main text and the four cells were changed
  // in one step. The AddNL and AddItem calls that built the document left no step either.
  EXPECT_EQ(Editor.UndoAction(), rvutNone);

  TrvActionAlignCenter Center(nullptr);
  Editor.SelectAll();
  Run(Center);
  auto* Tbl = static_cast<TRVTableItemInfo*>(D->GetItem(1));
  EXPECT_EQ(Sheet.ParaStyles()->Items(D->GetItemPara(0))->Alignment, rvaCenter);
  // One paragraph of the main text and one in the last cell are looked at, so a command that
  // stopped at the table's edge would fail here.
  EXPECT_EQ(Sheet.ParaStyles()->Items(Tbl->GetCells(1, 1)->GetRVData()->GetItemPara(0))->Alignment, rvaCenter);
  Editor.Undo();
  EXPECT_EQ(Sheet.ParaStyles()->Items(D->GetItemPara(0))->Alignment, rvaLeft);
  EXPECT_EQ(Sheet.ParaStyles()->Items(Tbl->GetCells(1, 1)->GetRVData()->GetItemPara(0))->Alignment, rvaLeft);
}

TEST_F(FormatActions, ToggleStateOfASelectedBlockOfCells) {
  auto T = TRVTableItemInfo::CreateEx(1, 3, Editor.GetRVData());
  TRVTableItemInfo* Tbl = T.get();
  for (int c = 0; c < 3; ++c) {
    Tbl->GetCells(0, c)->Clear();
    Tbl->GetCells(0, c)->AddNL(u"x", c < 2 ? 1 : 0, 0);
  }
  Editor.GetRVData()->AddItem(u"", std::move(T));
  Editor.Format();
  // The last two arguments count the rows and columns beyond the starting cell: 0, 2 chooses three
  // cells of the row, and 0, 1 below chooses two.
  Tbl->Select(0, 0, 0, 2);
  TrvActionFontBold Bold(nullptr);
  Bold.SetControl(&Editor);
  Bold.UpdateTarget(&Editor);
  EXPECT_FALSE(Bold.GetChecked()) << "one of three cells is plain";
  Tbl->Select(0, 0, 0, 1);
  // The checked state is only as fresh as the last update, so it has to be asked for again after
  // the selection changes.
  Bold.UpdateTarget(&Editor);
  EXPECT_TRUE(Bold.GetChecked()) << "both chosen cells are bold";
}

// A character, paragraph or style command over cells selected in a table formats those cells and
// leaves them selected, with the caret in the table: the table commands stay available and the
// next command goes to the same cells.
TEST_F(FormatActions, CommandsOverSelectedCellsKeepTheCellSelection) {
  // Changed must be false for a cell as the test builds it and true once the command has reached
  // it, because the same question is asked of a selected cell and, negated, of one outside the
  // selection. A new command needs just one more row in the table below.
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TrvAction>()> Make;
    std::function<bool(TCustomRVData*)> Changed;  // asked of a cell's document
  };
  auto ParaOf = [this](TCustomRVData* C) { return Sheet.ParaStyles()->Items(C->GetItemPara(0)); };
  const TCase Cases[] = {
      {"bold", [] { return std::make_unique<TrvActionFontBold>(nullptr); },
       [this](TCustomRVData* C) { return ItemStyle(C, 0)->Style.Contains(fsBold); }},
      {"italic", [] { return std::make_unique<TrvActionFontItalic>(nullptr); },
       [this](TCustomRVData* C) { return ItemStyle(C, 0)->Style.Contains(fsItalic); }},
      {"grow", [] { return std::make_unique<TrvActionFontGrow>(nullptr); },
       [this](TCustomRVData* C) { return ItemStyle(C, 0)->GetSize() > Text(0)->GetSize(); }},
      {"centre", [] { return std::make_unique<TrvActionAlignCenter>(nullptr); },
       [ParaOf](TCustomRVData* C) { return ParaOf(C)->Alignment == rvaCenter; }},
      {"indent", [] { return std::make_unique<TrvActionIndentInc>(nullptr); },
       [ParaOf](TCustomRVData* C) { return ParaOf(C)->LeftIndent > 0; }},
      {"clear text format", [] { return std::make_unique<TrvActionClearTextFormat>(nullptr); },
       [this](TCustomRVData* C) { return !ItemStyle(C, 0)->Style.Contains(fsBold); }},
      {"clear format", [] { return std::make_unique<TrvActionClearFormat>(nullptr); },
       [this](TCustomRVData* C) { return !ItemStyle(C, 0)->Style.Contains(fsBold); }},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    Editor.Clear();
    Editor.AddNL(u"before", 0, 0);
    auto T = TRVTableItemInfo::CreateEx(2, 2, Editor.GetRVData());
    TRVTableItemInfo* Tbl = T.get();
    // The clearing commands have bold cells to clear.
    const bool Clearing = std::string(c.Name).find("clear") == 0;
    for (int r = 0; r < 2; ++r)
      for (int col = 0; col < 2; ++col) {
        Tbl->GetCells(r, col)->Clear();
        Tbl->GetCells(r, col)->AddNL(u"cell", Clearing ? 1 : 0, 0);
      }
    Editor.GetRVData()->AddItem(u"", std::move(T));
    Editor.AddNL(u"after", 0, 0);
    Editor.Format();
    // Selects one row starting at row 0, so cell (0, 1) must change and cell (1, 0) must not.
    Tbl->SelectRows(0, 1);
    std::unique_ptr<TrvAction> Action = c.Make();
    Run(*Action);
    EXPECT_TRUE(c.Changed(Tbl->GetCells(0, 1)->GetRVData())) << "the selected cells took the command";
    EXPECT_FALSE(c.Changed(Tbl->GetCells(1, 0)->GetRVData())) << "a cell outside the selection did not";
    // The starting values cannot pass for a result: if the call left them alone, the string below
    // would not read "0,0 2x1", which is top and left, then two columns by one row.
    int Top = -1, Left = -1, ColSpan = 0, RowSpan = 0;
    ASSERT_TRUE(Tbl->GetNormalizedSelectionBounds(true, Top, Left, ColSpan, RowSpan)) << "the selection is gone";
    EXPECT_EQ(std::to_string(Top) + "," + std::to_string(Left) + " " + std::to_string(ColSpan) + "x" +
                  std::to_string(RowSpan),
              "0,0 2x1");
    // Item 1 is the table, between "before" and "after".
    EXPECT_EQ(Editor.GetCurItemNo(), 1) << "the caret left the table";
    TrvActionTableDeleteRows DeleteRows(nullptr);
    DeleteRows.SetControl(&Editor);
    DeleteRows.UpdateTarget(&Editor);
    EXPECT_TRUE(DeleteRows.GetEnabled()) << "the table commands are off";
    // The same command again goes to the same cells (a toggle turns back).
    Run(*Action);
    // After the second run only the selection and the caret are checked, since a toggle has gone
    // back by now while grow or indent has gone one step further.
    EXPECT_TRUE(Tbl->GetNormalizedSelectionBounds(true, Top, Left, ColSpan, RowSpan));
    EXPECT_EQ(Editor.GetCurItemNo(), 1);
  }
}

TEST_F(FormatActions, GrowAndShrinkSizes) {
  struct Case {
    const char* Rule;
    int Size, Expected;
  } cases[] = {
      {"grow", 10, 11},    {"grow", 5, 6},    {"grow", 1, 2},    {"grow", 95, 100},
      {"grow", 100, 100},  {"shrink", 10, 9}, {"shrink", 5, 4},  {"shrink", 1, 1},
      {"grow1", 100, 100}, {"grow1", 10, 11}, {"shrink1", 1, 1}, {"shrink1", 10, 9},
  };
  for (const Case& c : cases) {
    const std::string r = c.Rule;
    // The last argument is the limit: growing 100 stays at 100 and shrinking 1 stays at 1. Small
    // sizes still move by a whole point (5 to 6, 5 to 4), while 95 goes straight to 100 under
    // "grow".
    const int got = r == "grow"     ? RVAGrowFontSize(c.Size, 10, 100)
                    : r == "shrink" ? RVAShrinkFontSize(c.Size, 10, 1)
                    : r == "grow1"  ? RVAGrowFontSizeOnePoint(c.Size, 100)
                                    : RVAShrinkFontSizeOnePoint(c.Size, 1);
    EXPECT_EQ(got, c.Expected) << c.Rule << " " << c.Size;
  }
  // Through the command: a 10.5 pt run drops its half point and grows to 11.
  Text(0)->SizeDouble = 21;
  Editor.AddNL(u"text", 0, 0);
  Editor.Format();
  Editor.SelectAll();
  TrvActionFontGrow Grow(nullptr);
  Run(Grow);
  // SizeDouble counts half points: 21 is 10.5 pt, cut to 10, grown to 11 and stored as 22. Keeping
  // the half point would have given 23.
  EXPECT_EQ(ItemStyle(Editor.GetRVData(), 0)->SizeDouble, 22);
}

TEST_F(FormatActions, UnderlineOfAnotherKindCountsAsNone) {
  Text(1)->Style = TFontStyles{fsUnderline};
  Text(1)->UnderlineType = rvutDotted;
  Editor.AddNL(u"dotted", 1, 0);
  Editor.Format();
  Editor.SelectAll();
  TrvActionFontUnderline U(nullptr);
  U.SetControl(&Editor);
  U.UpdateTarget(&Editor);
  EXPECT_FALSE(U.GetChecked());
  // The toggle was unchecked, so executing it sets the underline instead of removing it, and the
  // dotted line becomes a normal one.
  U.ExecuteTarget(&Editor);
  TFontInfo* S = ItemStyle(Editor.GetRVData(), 0);
  EXPECT_TRUE(S->Style.Contains(fsUnderline));
  EXPECT_EQ(S->UnderlineType, rvutNormal);
}

TEST_F(FormatActions, StylesAreReusedProtectedOnesKeptAndTheNeededStyleAsked) {
  Editor.AddNL(u"one", 0, 0);
  Editor.AddNL(u"two", 0, 0);
  Editor.Format();
  const int Before = Sheet.TextStyles()->Count();
  int Added = 0;
  // The control panel outlives this test and the handler holds references to its locals, so it
  // must be taken off again before Added goes out of scope.
  MainRVAControlPanel()->OnAddStyle = [&](TBasicAction*, TCustomRVInfo* Info) {
    ++Added;
    EXPECT_FALSE(Info->Standard);
  };
  Editor.SelectAll();
  TrvActionFontItalic Italic(nullptr);
  Run(Italic);
  // Both paragraphs start in style 0 and need the same italic version of it. The first one adds
  // that style and the second finds it, so the handler runs once.
  EXPECT_EQ(Added, 1) << "both runs share the one new style";
  EXPECT_EQ(Sheet.TextStyles()->Count(), Before + 1);
  EXPECT_EQ(Editor.GetRVData()->GetItemStyle(0), Editor.GetRVData()->GetItemStyle(1));
  MainRVAControlPanel()->OnAddStyle = nullptr;

  // A handler that names a style is used as it stands.
  MainRVAControlPanel()->OnStyleNeeded = [](TBasicAction*, TRVStyle*, TCustomRVInfo*, int& StyleNo) { StyleNo = 1; };
  Editor.SelectAll();
  TrvActionFontStrikeout Strike(nullptr);
  Run(Strike);
  // Style 1 is bold and not struck out, yet the text gets it: the number set by the handler wins
  // over the formatting the command asked for.
  EXPECT_EQ(Editor.GetRVData()->GetItemStyle(0), 1);
  MainRVAControlPanel()->OnStyleNeeded = nullptr;

  // A protected style stays.
  Text(1)->Protection.Include(rvprStyleProtect);
  Editor.SelectAll();
  TrvActionFontGrow Grow(nullptr);
  // Both paragraphs are in style 1 since the strikeout command. Growing them would have moved them
  // to a larger style with another number, so an unchanged 1 shows the protection held.
  Run(Grow);
  EXPECT_EQ(Editor.GetRVData()->GetItemStyle(0), 1);
}

TEST_F(FormatActions, TextBackgroundOfAHyperlinkKeepsAnEqualHoverBackground) {
  // With clNone the hover background equals the normal one and follows it to yellow. With clRed
  // the two differ, so the hover colour stays red.
  for (TColor Hover : {clNone, clRed}) {
    TFontInfo* L = Text(1);
    L->Jump = true;
    L->BackColor = clNone;
    L->HoverBackColor = Hover;
    Editor.Clear();
    Editor.AddNL(u"link", 1, 0);
    Editor.Format();
    Editor.SelectAll();
    TrvActionFontBackColor Back(nullptr);
    // With no user interface the command applies the colour set on the next line at once instead
    // of opening the popup.
    Back.SetUserInterface(rvacNone);
    Back.SetColor(clYellow);
    Run(Back);
    TFontInfo* S = ItemStyle(Editor.GetRVData(), 0);
    EXPECT_EQ(S->BackColor, clYellow);
    EXPECT_EQ(S->HoverBackColor, Hover == clNone ? clYellow : clRed);
  }
}

TEST_F(FormatActions, ColourPopupOpensAtTheButtonAndASecondRunClosesIt) {
  Editor.AddNL(u"text", 0, 0);
  Editor.Format();
  Editor.SelectAll();
  TrvActionFontColor C(nullptr);
  C.SetControl(&Editor);
  const TRect Button(200, 150, 224, 174);
  C.SetTriggerRect(Button);
  C.ExecuteTarget(&Editor);
  TfrmColor* Popup = C.GetColorPicker();
  ASSERT_NE(Popup, nullptr);
  const TRect R = DlgFormScreenRect(Popup);
  EXPECT_EQ(R.Left, Button.Left);
  // Allows the popup to overlap the button by one pixel: the bottom is 174, so a top of 173 still
  // passes.
  EXPECT_GE(R.Top, Button.Bottom - 1) << "dropped below the button";
  C.ExecuteTarget(&Editor);
  // The event loop has to run before the popup is checked for being gone; the same wait follows
  // the click on a colour below.
  RunEventLoopFor(50);
  EXPECT_EQ(C.GetColorPicker(), nullptr);
  EXPECT_EQ(ItemStyle(Editor.GetRVData(), 0)->Color, Text(0)->Color) << "closing applies nothing";

  // A colour chosen in the popup is applied to the selection.
  C.ExecuteTarget(&Editor);
  ASSERT_NE(C.GetColorPicker(), nullptr);
  // The default colours come first in the entry numbers, and the 8 then skips the first row of the
  // palette.
  const int Red = C.GetColorPicker()->GetDefColorCount() + 8;  // the second row starts with red
  // Read before the click, because the click closes the popup and the picker can no longer be
  // asked.
  const TColor Chosen = C.GetColorPicker()->GetEntryColor(Red);
  C.GetColorPicker()->ClickEntry(Red);
  RunEventLoopFor(50);
  EXPECT_EQ(C.GetColorPicker(), nullptr);
  EXPECT_EQ(ItemStyle(Editor.GetRVData(), 0)->Color, Chosen);
}

TEST_F(FormatActions, DesktopFontDialogAppliesItsChoice) {
  Editor.AddNL(u"text", 0, 0);
  Editor.Format();
  Editor.SelectAll();
  TrvActionFonts F(nullptr);
  std::u16string Shown;
  // Takes the place of the desktop's dialog: it notes the font offered, changes it and returns
  // true as if the user had accepted. It refers to the local Shown, so it is cleared right after
  // the run.
  FontDialogHook = [&](TFont& Font) {
    Shown = Font.GetName();
    Font.SetName(u"Courier New");
    Font.SetSize(14);
    return true;
  };
  Run(F);
  FontDialogHook = nullptr;
  EXPECT_EQ(Shown, u"Arial");
  TFontInfo* S = ItemStyle(Editor.GetRVData(), 0);
  EXPECT_EQ(S->FontName, u"Courier New");
  EXPECT_EQ(S->SizeDouble, 28);
}

// ---- paragraphs -------------------------------------------------------------------------------------

TEST_F(FormatActions, IndentStepsAndDirection) {
  TParaInfo* P = Sheet.ParaStyles()->Items(0);
  // One step is 24. 10 - 24 stops at 0. 30 - 24 leaves 6, and the first line's -20 is cut to -6 so
  // that 6 - 6 ends at the margin. With a border the least indent is its width plus its offset, 2
  // + 5 = 7.
  struct Case {
    TRVStyleLength Left, First, BorderWidth, ExpectLeft, ExpectFirst;
  } cases[] = {
      {10, 0, 0, 0, 0},     // below zero stops at zero
      {30, -20, 0, 6, -6},  // the hanging line never passes the margin
      {10, 0, 2, 7, 0},     // a bordered paragraph keeps its border and offset
  };
  for (const Case& c : cases) {
    P->LeftIndent = c.Left;
    P->FirstIndent = c.First;
    P->Border()->Style = c.BorderWidth ? rvbSingle : rvbNone;
    P->Border()->Width = c.BorderWidth;
    P->Border()->BorderOffsets()->SetAll(5);
    Editor.Clear();
    Editor.AddNL(u"text", 0, 0);
    Editor.Format();
    TrvActionIndentDec Dec(nullptr);
    Run(Dec);
    // Fetched through the paragraph's present style number, since the command may have moved it to
    // another style than P.
    TParaInfo* R = Sheet.ParaStyles()->Items(Editor.GetRVData()->GetItemPara(0));
    EXPECT_EQ(R->LeftIndent, c.ExpectLeft) << c.Left << "/" << c.First;
    EXPECT_EQ(R->FirstIndent, c.ExpectFirst) << c.Left << "/" << c.First;
  }
  P->Border()->Style = rvbNone;
  P->LeftIndent = 190;
  P->FirstIndent = 0;
  Editor.Clear();
  Editor.AddNL(u"text", 0, 0);
  Editor.Format();
  TrvActionIndentInc Inc(nullptr);
  Run(Inc);
  // A full step would give 190 + 24 = 214; the indent stops at 200.
  EXPECT_EQ(Sheet.ParaStyles()->Items(Editor.GetRVData()->GetItemPara(0))->LeftIndent, 200);
  Editor.Undo();
  EXPECT_EQ(Sheet.ParaStyles()->Items(Editor.GetRVData()->GetItemPara(0))->LeftIndent, 190);

  TrvActionParaRTL Rtl(nullptr);
  Run(Rtl);
  TParaInfo* R = Sheet.ParaStyles()->Items(Editor.GetRVData()->GetItemPara(0));
  EXPECT_EQ(R->BiDiMode, rvbdRightToLeft);
  EXPECT_EQ(R->Alignment, rvaRight);
  Run(Inc);
  R = Sheet.ParaStyles()->Items(Editor.GetRVData()->GetItemPara(0));
  // The right indent grows from 0 by one full step of 24.
  EXPECT_EQ(R->RightIndent, 24) << "a right-to-left paragraph indents on its right";
}

// Decrease Indent on a paragraph without indent changes nothing and leaves no undo step: the next
// undo takes back the typing before it. The same in a table's cell.
TEST_F(FormatActions, DecreaseIndentThatChangesNothingLeavesNoUndoStep) {
  Sheet.ParaStyles()->Items(0)->LeftIndent = 0;
  Editor.AddNL(u"text", 0, 0);
  Editor.GetRVData()->AddItem(u"", TRVTableItemInfo::CreateEx(1, 2, Editor.GetRVData()));
  Editor.AddNL(u"after", 0, 0);
  Editor.Format();
  TrvActionIndentDec Dec(nullptr);
  // Where is the editor typed into, either the main one or a cell's own, but the command and the
  // undo go through the main editor in both cases. The lambda returns nothing because ASSERT_EQ
  // needs a void function; when it fails, it leaves only the lambda.
  const auto TypedThenDecreased = [&](TCustomViroZereEdit* Where) {
    Where->InsertText(u"typed");
    ASSERT_EQ(Where->GetItemTextW(Where->GetCurItemNo()).find(u"typed"), 0u);
    Run(Dec);
    EXPECT_EQ(Sheet.ParaStyles()->Items(Where->GetRVData()->GetItemPara(Where->GetCurItemNo()))->LeftIndent, 0);
    Editor.Undo();
    EXPECT_EQ(Where->GetItemTextW(Where->GetCurItemNo()).find(u"typed"), TRVUnicodeString::npos)
        << "the first undo took back nothing";
  };
  Editor.SetSelectionBounds(0, 0, 0, 0);
  TypedThenDecreased(&Editor);
  auto* Table = dynamic_cast<TRVTableItemInfo*>(Editor.GetRVData()->GetItem(1));
  ASSERT_NE(Table, nullptr);
  // The cell's editor exists only once the cell is being edited, so this must come before
  // GetInplaceEdit is used.
  Table->EditCell(0, 1);
  ASSERT_NE(Table->GetInplaceEdit(), nullptr);
  TypedThenDecreased(Table->GetInplaceEdit());
}

TEST_F(FormatActions, AlignmentAndLineSpacingToggles) {
  TParaInfo* Exact = Sheet.ParaStyles()->Add();
  // Under this type the 100 is a height and not a percentage. A check of the number alone would
  // take it for single spacing.
  Exact->LineSpacingType = rvlsLineHeightExact;
  Exact->LineSpacing = 100;
  Editor.AddNL(u"exact", 0, Sheet.ParaStyles()->Count() - 1);
  Editor.Format();
  Editor.GetRVData()->SetSelectionBounds(0, 1, 0, 1);
  TrvActionLineSpacing100 Single(nullptr);
  Single.SetControl(&Editor);
  Single.UpdateTarget(&Editor);
  EXPECT_FALSE(Single.GetChecked()) << "an exact height of 100 is not single spacing";
  TrvActionAlignJustify Justify(nullptr);
  Run(Justify);
  TParaInfo* P = Sheet.ParaStyles()->Items(Editor.GetRVData()->GetItemPara(0));
  EXPECT_EQ(P->Alignment, rvaJustify);
  EXPECT_EQ(P->LastLineAlignment, rvllaDefault);
  // Run updates before it executes, so the checked state still dates from before the change and is
  // refreshed here.
  Justify.UpdateTarget(&Editor);
  EXPECT_TRUE(Justify.GetChecked());
  TrvActionAlignDistribute Dist(nullptr);
  Run(Dist);
  EXPECT_EQ(Sheet.ParaStyles()->Items(Editor.GetRVData()->GetItemPara(0))->LastLineAlignment, rvllaJustify);
}

TEST_F(FormatActions, ParagraphColourWithPaddingRaisesTheIndents) {
  Editor.AddNL(u"text", 0, 0);
  Editor.Format();
  TrvActionParaColorAndPadding A(nullptr);
  A.SetUserInterface(rvacNone);
  A.SetColor(clYellow);
  A.SetOpacity(-1);
  A.GetPadding()->SetAll(8);
  // Only the left and right sides take the padding of 8, so the top offset and the space before
  // stay 0 while the left indent rises from 0 to 8 to make room.
  A.GetUsePadding()->SetValues(/*ALeft=*/true, /*ATop=*/false, /*ARight=*/true, /*ABottom=*/false);
  Run(A);
  TParaInfo* P = Sheet.ParaStyles()->Items(Editor.GetRVData()->GetItemPara(0));
  EXPECT_EQ(P->Background()->Color, clYellow);
  EXPECT_EQ(P->Background()->Opacity, 100000) << "a negative opacity keeps the paragraph's";
  EXPECT_EQ(P->Background()->BorderOffsets()->Left, 8);
  EXPECT_EQ(P->Background()->BorderOffsets()->Top, 0);
  EXPECT_EQ(P->LeftIndent, 8);
  EXPECT_EQ(P->GetSpaceBefore(), 0);
}

}  // namespace
