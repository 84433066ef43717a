// The main text of a page while the header or the footer is being edited: faded (the page's
// colour laid over it at a little under half strength) but drawn as it is otherwise, each glyph
// where it was, and not covered by the band's title (in the interface's language, which may name a
// band at length).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "PageViewOnForm.h"
#include "engine/editor/RVEdit.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "pagelayout/SRVHeaderFooter.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Printers.h"
#include "support/GeneratedDocument.h"
#include "support/PixelCompare.h"

namespace {

struct MainTextWhileBandEdited : ::testing::TestWithParam<int> {
  std::unique_ptr<TForm> Form;
  TSViroZereEdit* SRV = nullptr;  // owned by the form
  TCustomViroZereEdit* Editor = nullptr;

  void SetUp() override {
    SRV = MakePageViewForm(Form, GetParam());
    Editor = SRV->GetViroZereEdit();
    // Formatted text: several fonts, sizes and weights, lists and headings.
    SetGeneratedDocumentStyles(*SRV->GetInternalRVStyle());
    SRV->GetTexts()->SetText(srvtiNormalPageHeader, u"Верхний колонтитул страницы");
    SRV->GetTexts()->SetText(srvtiNormalPageFooter, u"Нижний колонтитул страницы");
    GenerateDocument(*Editor->GetRVData(), {.Seed = 3, .Pages = 2, .Pictures = false});
    // The printer asked before the view is shown: a view's first pictures leave the printable
    // area out until the printer has been asked after the window's first paint, and then draw the
    // pages again with the area framed, which no band's editing does.
    Printer()->GetMetrics();
    ShowPageViewForm(*Form, *SRV);
    // A steady caret: a blink between two pictures of a busy machine's test would be a difference
    // no repaint made.
    SRV->SetCaretBlinkTime(0);
  }
  void TearDown() override { Form.reset(); }

  TPixelImage Shown() {
    SRV->Update();
    ProcessMessages(0);
    SRV->UpdateRect(SRV->Pages.ClientRect);
    SRV->bClientRect->Flush();
    return SRV->bClientRect->ToPixels();
  }
  // The part of the buffer the first page's text lines take, inside the margins, as far as the
  // view shows it.
  TRect TextOfFirstPage() {
    const TRect client = SRV->Pages.ClientRect, page = SRV->Pages.GetPageClientRect(1);
    const double z = SRV->Pages.GetZoomPercent(1) / 100.0;
    const int left = page.Left - client.Left + static_cast<int>((SRV->Pages.GetLeftMargin100Pix(1) + 2) * z);
    const int right =
        page.Right - client.Left -
        static_cast<int>(
            (SRV->GetPageWidth100Pix() - SRV->Pages.GetLeftMargin100Pix(1) - SRV->Pages.RectRich(1).Width() + 2) * z);
    const int top = std::max(0, page.Top - client.Top + static_cast<int>((SRV->Pages.GetHeaderOffs(1) + 2) * z));
    const int bottom =
        std::min<int>(client.Height(), page.Bottom - client.Top - static_cast<int>(SRV->Pages.GetFooterOffs(1) * z)) -
        1;
    return TRect(left, top, std::min(right, client.Width()), std::min(bottom, top + static_cast<int>(300 * z)));
  }
};

// Every pixel of the page's text is the one shown while no band is edited, moved the same part of
// the way to the page's colour: no glyph moves, none is cut into rows.
TEST_P(MainTextWhileBandEdited, TheFadedTextKeepsEveryGlyphWhereItWas) {
  SRV->UpdateRect(SRV->Pages.ClientRect);
  ASSERT_TRUE(SRV->bClientRect);
  for (TSRVViroZereEditType band : {srvrveHeader, srvrveFooter}) {
    SCOPED_TRACE(band == srvrveHeader ? "header" : "footer");
    // The band brought into view by a first editing; the text compared where the view stays.
    ASSERT_TRUE(SRV->StartEditing(band));
    ASSERT_TRUE(SRV->StartEditing(srvrveMain));
    const TPixelImage plain = Shown();
    const TRect caret = SRV->FPaintedCaretRect;  // the main text's caret, inverted into the picture
    const TRect text = TextOfFirstPage();
    ASSERT_GT(text.Width(), 100);
    ASSERT_GT(text.Height(), 50);
    ASSERT_TRUE(SRV->StartEditing(band));
    const TPixelImage faded = Shown();
    int ink = 0, differ = 0, shaded = 0;
    for (int y = text.Top; y < text.Bottom; ++y)
      for (int x = text.Left; x < text.Right; ++x) {
        if (x >= caret.Left - 1 && x <= caret.Right && y >= caret.Top - 1 && y <= caret.Bottom) continue;
        const bool dark = (plain.At(x, y) & 0xFFFFFF) != 0xFFFFFF;
        bool off = false;
        for (int shift : {0, 8, 16}) {
          const int was = static_cast<int>(plain.At(x, y) >> shift & 0xFF);
          const int now = static_cast<int>(faded.At(x, y) >> shift & 0xFF);
          off = off || std::abs(now - (was + (255 - was) * TSViroZereEdit::MainTextFadeAlpha / 255)) > 2;
        }
        differ += off;
        shaded += dark && faded.At(x, y) != plain.At(x, y);
        ink += dark;
      }
    EXPECT_GT(ink, 500) << "no text was compared";
    EXPECT_GT(shaded, 0) << "the text was not faded";
    EXPECT_EQ(differ, 0) << "pixels of the text moved while the band is edited";
    ASSERT_TRUE(SRV->StartEditing(srvrveMain));
  }
}

// Starting and ending a band's editing shows at once what a repaint of the whole view draws (the
// text faded, then plain again), and nothing changes the view later: by the view's call, the menu's
// command and a double click, from the main text and from the other band, and by a click from one
// band to the other (a double click into the main text left it faded where the editor repainted
// nothing itself). The view shows the foot of the first page and the top of the second, where both
// bands and the text are under the pointer.
TEST_P(MainTextWhileBandEdited, StartingAndEndingABandsEditingShowsAtOnce) {
  // Command: the editing switched by the view's call; Menu: by the menu's command, which brings
  // the caret of the editor entered into view as well.
  enum TRoad { Command, Menu, DoubleClick, Click };
  const struct {
    const char* Name;
    TSRVViroZereEditType From, To;
    TRoad Road;
  } rows[] = {
      {"the header by the command", srvrveMain, srvrveHeader, Command},
      {"the main text by the command, from the header", srvrveHeader, srvrveMain, Command},
      {"the footer by the command", srvrveMain, srvrveFooter, Command},
      {"the main text by the command, from the footer", srvrveFooter, srvrveMain, Command},
      {"the footer by the command, from the header", srvrveHeader, srvrveFooter, Command},
      {"the header by the command, from the footer", srvrveFooter, srvrveHeader, Command},
      {"the header by the menu", srvrveMain, srvrveHeader, Menu},
      {"the main text by the menu, from the header", srvrveHeader, srvrveMain, Menu},
      {"the footer by the menu", srvrveMain, srvrveFooter, Menu},
      {"the main text by the menu, from the footer", srvrveFooter, srvrveMain, Menu},
      {"the footer by the menu, from the header", srvrveHeader, srvrveFooter, Menu},
      {"the header by the menu, from the footer", srvrveFooter, srvrveHeader, Menu},
      // A click soon after a double click would be its third click: the clicks come first.
      {"the footer by a click, from the header", srvrveHeader, srvrveFooter, Click},
      {"the header by a click, from the footer", srvrveFooter, srvrveHeader, Click},
      {"the header by a double click", srvrveMain, srvrveHeader, DoubleClick},
      {"the main text by a double click, from the header", srvrveHeader, srvrveMain, DoubleClick},
      {"the footer by a double click", srvrveMain, srvrveFooter, DoubleClick},
      {"the main text by a double click, from the footer", srvrveFooter, srvrveMain, DoubleClick},
      {"the footer by a double click, from the header", srvrveHeader, srvrveFooter, DoubleClick},
      {"the header by a double click, from the footer", srvrveFooter, srvrveHeader, DoubleClick},
  };
  // A point of the second page's header, of the first page's footer, or of the second page's text
  // below its header, in the control's coordinates.
  const auto pointIn = [&](TSRVViroZereEditType Where) {
    const int page = Where == srvrveFooter ? 1 : 2;
    const TRect c = SRV->GetSRVClientRect(), r = SRV->Pages.GetPageClientRect(page);
    const double z = SRV->Pages.GetZoomPercent(page) / 100.0;
    const int x = c.Left + r.Left + static_cast<int>((SRV->Pages.GetLeftMarginPix(page) + 12) * z);
    const int y = Where == srvrveHeader   ? r.Top + static_cast<int>(SRV->Pages.GetHeaderOffs(page) * z / 2)
                  : Where == srvrveFooter ? r.Bottom - static_cast<int>(SRV->Pages.GetFooterOffs(page) * z / 2)
                                          : r.Top + static_cast<int>((SRV->Pages.GetHeaderOffs(page) + 8) * z);
    return TPoint(x, c.Top + y);
  };
  const auto clickOn = [&](TSRVViroZereEditType Where, bool Double) {
    const TPoint p = pointIn(Where);
    SRV->Perform(Double ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.X, p.Y));
    SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(p.X, p.Y));
  };
  const auto editorOf = [&](TSRVViroZereEditType Which) {
    return Which == srvrveHeader ? SRV->GetRVHeader() : Which == srvrveFooter ? SRV->GetRVFooter() : Editor;
  };
  auto shownNow = [&] {
    ProcessMessages(0);
    SRV->bClientRect->Flush();
    return SRV->bClientRect->ToPixels();
  };
  // The main text's caret at the top of the second page: in view, so that bringing it into view
  // after a press scrolls nothing (a scroll paints the whole view, whatever the switch left).
  TCustomRVData* text = Editor->GetRVData();
  int second = 0;
  while (second < text->ItemCount() && SRV->GetPageNo(text, second, 0) < 2) ++second;
  ASSERT_LT(second, text->ItemCount());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    SRV->StartEditing(srvrveMain);
    Editor->SetSelectionBounds(second, Editor->GetOffsBeforeItem(second), second, Editor->GetOffsBeforeItem(second));
    if (row.From != srvrveMain) {
      ASSERT_TRUE(SRV->StartEditing(row.From));
    }
    // The second page's top in the middle of the view.
    const TRect second = SRV->Pages.GetPageClientRect(2);
    SRV->SetViewScrollPos(static_cast<int>(SRV->Pages.OffsetDocX),
                          static_cast<int>(SRV->Pages.OffsetDocY) + second.Top - SRV->Pages.ClientHeight() / 2);
    ProcessMessages(0);
    for (TSRVViroZereEditType band : {srvrveHeader, srvrveFooter}) {
      const TPoint p = pointIn(band);
      ASSERT_TRUE(p.Y > SRV->GetSRVClientRect().Top && p.Y < SRV->GetSRVClientRect().Bottom) << "a band out of view";
    }
    if (row.Road == Command || row.Road == Menu) {
      ASSERT_TRUE(SRV->StartEditing(row.To));
      if (row.Road == Menu) SRV->UpdateCaretAndScroll(true);
    } else {
      clickOn(row.To, /*Double=*/row.Road == DoubleClick);
    }
    ASSERT_EQ(SRV->GetActiveEditor(), editorOf(row.To));
    const TPixelImage shown = shownNow();
    // Long enough for whatever a timer or a posted message would change of the view later; that
    // does not hang on the zoom, and is waited for at one.
    if (GetParam() == 100) ProcessMessages(600);
    EXPECT_EQ(PixelsBeyondTolerance(Shown(), shown, 0), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Zoom, MainTextWhileBandEdited, ::testing::Values(100, 75, 150));

}  // namespace
