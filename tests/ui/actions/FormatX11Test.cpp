// The character and alignment commands in a real window under an X server: Ctrl+B, Ctrl+I and
// Ctrl+U from the keyboard format the selection and the screen shows more ink; Ctrl+E and Ctrl+R
// move the text right on the screen and Ctrl+L back; the bold toggle's checked state (what a tool
// button shows) follows the caret as the arrow keys move it through bold and plain text, and bold
// switched off before Enter stays off in the new paragraph. CTest runs these as
// test_ui_actions_x11; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/editor/RVEditRVData.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "support/CommandWindowX11.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAFontActions.h"
#include "ui/actions/RVAParaActions.h"
#include "ui/actions/RVAStartUp.h"

namespace format_x11_test {

using x11_test_util::IdleUntil;
using x11_test_util::RunCommand;
using x11_test_util::WaitUntil;

struct FormatX11 : CommandWindowX11 {
  TrvActionFontBold* Bold = nullptr;
  TrvActionFontItalic* Italic = nullptr;
  TrvActionFontUnderline* Underline = nullptr;
  TrvActionAlignLeft* Left = nullptr;
  TrvActionAlignCenter* Center = nullptr;
  TrvActionAlignRight* Right = nullptr;

  void SetUp() override {
    MakeWindow(20, 20, 700, 300);
    if (IsSkipped() || HasFatalFailure()) return;
    Sheet.TextStyles()->Items(0)->SetSize(16);
    Editor->AddNL(u"Formatted words", 0, 0);
    Editor->AddNL(u"plain", 0, 0);
    const TShiftState Ctrl{ssCtrl};
    Bold = AddCommand<TrvActionFontBold>('B', Ctrl);
    Italic = AddCommand<TrvActionFontItalic>('I', Ctrl);
    Underline = AddCommand<TrvActionFontUnderline>('U', Ctrl);
    Left = AddCommand<TrvActionAlignLeft>('L', Ctrl);
    Center = AddCommand<TrvActionAlignCenter>('E', Ctrl);
    Right = AddCommand<TrvActionAlignRight>('R', Ctrl);
    for (TrvCustomAction* a : std::initializer_list<TrvCustomAction*>{Bold, Italic, Underline, Left, Center, Right})
      a->Localize();
    ASSERT_TRUE(ShowAndFocus()) << "the editor did not get the keyboard";
  }
  // The dark pixels of the first line's band on the screen, and their leftmost column.
  struct TInk {
    int Count = 0, LeftMost = -1;
  };
  // Measured with nothing selected (selected text is drawn light on the highlight); the
  // selection comes back afterwards.
  TInk Ink() {
    int s0 = 0, o0 = 0, s1 = 0, o1 = 0;
    Editor->GetRVData()->GetSelectionBounds(s0, o0, s1, o1, false);
    Editor->GetRVData()->SetSelectionBounds(1, 6, 1, 6);
    Editor->Invalidate();
    const TInk r = MeasureInk();
    Editor->GetRVData()->SetSelectionBounds(s0, o0, s1, o1);
    return r;
  }
  TInk MeasureInk() {
    ProcessMessages(50);
    UpdateWindow(Editor->GetHandle());
    TPoint p{0, 0};
    ClientToScreen(Editor->GetHandle(), &p);
    int w = 0, h = 0;
    const std::vector<std::uint32_t> px = GrabScreenPixels(p.X, p.Y, 660, 20, w, h);
    TInk r;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint32_t c = px[static_cast<size_t>(y * w + x)];
        if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 300) {
          ++r.Count;
          if (r.LeftMost < 0 || x < r.LeftMost) r.LeftMost = x;
        }
      }
    return r;
  }
  TFontInfo* FirstRun() { return Sheet.TextStyles()->Items(Editor->GetRVData()->GetItemStyle(0)); }
  TParaInfo* FirstPara() { return Sheet.ParaStyles()->Items(Editor->GetRVData()->GetItemPara(0)); }
};

TEST_F(FormatX11, ShortcutsFormatTheSelectionAsTheScreenShows) {
  Editor->GetRVData()->SetSelectionBounds(0, 1, 0, 16);
  const TInk Plain = Ink();
  ASSERT_GT(Plain.Count, 0) << "the text is not on the screen";
  Keys("ctrl+b");
  ASSERT_TRUE(WaitUntil([&] { return FirstRun()->Style.Contains(fsBold); }));
  const TInk BoldInk = Ink();
  EXPECT_GT(BoldInk.Count, Plain.Count) << "bold text shows more ink";
  Keys("ctrl+i");
  ASSERT_TRUE(WaitUntil([&] { return FirstRun()->Style.Contains(fsItalic); }));
  Keys("ctrl+u");
  ASSERT_TRUE(WaitUntil([&] { return FirstRun()->Style.Contains(fsUnderline); }));
  EXPECT_GT(Ink().Count, BoldInk.Count) << "the underline adds ink";
  // Bold again with the selection bold: it goes.
  Keys("ctrl+b");
  ASSERT_TRUE(WaitUntil([&] { return !FirstRun()->Style.Contains(fsBold); }));

  const int LeftEdge = Ink().LeftMost;
  Keys("ctrl+e");
  ASSERT_TRUE(WaitUntil([&] { return FirstPara()->Alignment == rvaCenter; }));
  const int CenterEdge = Ink().LeftMost;
  EXPECT_GT(CenterEdge, LeftEdge + 50);
  Keys("ctrl+r");
  ASSERT_TRUE(WaitUntil([&] { return FirstPara()->Alignment == rvaRight; }));
  EXPECT_GT(Ink().LeftMost, CenterEdge + 50);
  Keys("ctrl+l");
  ASSERT_TRUE(WaitUntil([&] { return FirstPara()->Alignment == rvaLeft; }));
  EXPECT_NEAR(Ink().LeftMost, LeftEdge, 3);
}

TEST_F(FormatX11, TheBoldToggleFollowsTheCaret) {
  // "Formatted" bold, the rest plain.
  Editor->GetRVData()->SetSelectionBounds(0, 1, 0, 10);
  Keys("ctrl+b");
  ASSERT_TRUE(WaitUntil([&] { return FirstRun()->Style.Contains(fsBold); }));
  Keys("ctrl+Home");
  Keys("Right Right");
  ASSERT_TRUE(IdleUntil([&] { return Bold->NativeChecked(); }))
      << "the caret in bold text: style " << Editor->GetCurTextStyleNo() << " item " << Editor->GetCurItemNo()
      << " checked " << Bold->GetChecked();
  Keys("ctrl+End");
  ASSERT_TRUE(IdleUntil([&] { return !Bold->NativeChecked(); }))
      << "the caret in plain text: style " << Editor->GetCurTextStyleNo() << " item " << Editor->GetCurItemNo();
  Keys("ctrl+Home");
  Keys("Right");
  ASSERT_TRUE(IdleUntil([&] { return Bold->NativeChecked(); }));
  EXPECT_FALSE(Italic->NativeChecked());
}

// With the program's style templates on: "bold2" typed with Ctrl+B on at the end of the text,
// Ctrl+B off, Enter and more typing: the new paragraph's text stays plain, as chosen.
TEST_F(FormatX11, BoldSwitchedOffBeforeEnterStaysOffInTheNewParagraph) {
  Editor->SetUseStyleTemplates(/*Value=*/true);
  Keys("ctrl+End");
  Keys("ctrl+b");
  Type("bold2");
  ASSERT_TRUE(WaitUntil([&] { return Editor->GetRVData()->GetItemTextW(Editor->GetItemCount() - 1) == u"bold2"; }));
  Keys("ctrl+b");
  ASSERT_TRUE(IdleUntil([&] { return !Bold->NativeChecked(); }));
  Keys("Return");
  Type("next");
  TCustomRVData* Data = Editor->GetRVData();
  ASSERT_TRUE(WaitUntil([&] { return Data->GetItemTextW(Data->ItemCount() - 1) == u"next"; }));
  EXPECT_TRUE(Sheet.TextStyles()->Items(Data->GetItemStyle(Data->ItemCount() - 2))->Style.Contains(fsBold));
  EXPECT_FALSE(Sheet.TextStyles()->Items(Data->GetItemStyle(Data->ItemCount() - 1))->Style.Contains(fsBold));
}

// Ctrl+B and Ctrl+E over a row of a table selected as cells format that row and keep it
// selected, with the caret in the table: the next key goes on formatting the same cells.
TEST_F(FormatX11, ShortcutsOverSelectedCellsKeepTheCellSelection) {
  Editor->Clear();
  Editor->AddNL(u"before", 0, 0);
  auto T = TRVTableItemInfo::CreateEx(2, 2, Editor->GetRVData());
  TRVTableItemInfo* Tbl = T.get();
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      Tbl->GetCells(r, c)->Clear();
      Tbl->GetCells(r, c)->AddNL(u"cell", 0, 0);
    }
  Editor->GetRVData()->AddItem(u"", std::move(T));
  Editor->AddNL(u"after", 0, 0);
  Editor->Format();
  Tbl->SelectRows(0, 1);
  auto CellRun = [&](int Row) {
    return Sheet.TextStyles()->Items(Tbl->GetCells(Row, 1)->GetRVData()->GetItemStyle(0));
  };
  auto CellPara = [&](int Row) {
    return Sheet.ParaStyles()->Items(Tbl->GetCells(Row, 1)->GetRVData()->GetItemPara(0));
  };
  auto RowSelected = [&] {
    int Top = -1, Left = -1, ColSpan = 0, RowSpan = 0;
    return Tbl->GetNormalizedSelectionBounds(true, Top, Left, ColSpan, RowSpan) && Top == 0 && Left == 0 &&
           ColSpan == 2 && RowSpan == 1 && Editor->GetCurItemNo() == 1;
  };
  Keys("ctrl+b");
  ASSERT_TRUE(WaitUntil([&] { return CellRun(0)->Style.Contains(fsBold); }));
  EXPECT_TRUE(RowSelected()) << "the row is no longer selected";
  Keys("ctrl+e");
  ASSERT_TRUE(WaitUntil([&] { return CellPara(0)->Alignment == rvaCenter; }));
  EXPECT_TRUE(RowSelected());
  EXPECT_FALSE(CellRun(1)->Style.Contains(fsBold));
  EXPECT_EQ(CellPara(1)->Alignment, rvaLeft);
  EXPECT_EQ(Editor->GetRVData()->ItemCount(), 3) << "no key went into a paragraph of its own";
}

}  // namespace format_x11_test
