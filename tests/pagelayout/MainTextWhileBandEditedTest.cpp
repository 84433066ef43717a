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

// Starting and ending a band's editing shows at once what a repaint of the whole view draws: the
// text faded, then plain again.
TEST_P(MainTextWhileBandEdited, StartingAndEndingABandsEditingShowsAtOnce) {
  SRV->UpdateRect(SRV->Pages.ClientRect);
  ASSERT_TRUE(SRV->bClientRect);
  auto shownNow = [&] {
    ProcessMessages(0);
    SRV->bClientRect->Flush();
    return SRV->bClientRect->ToPixels();
  };
  for (TSRVViroZereEditType editor : {srvrveHeader, srvrveMain, srvrveFooter, srvrveMain}) {
    SCOPED_TRACE(static_cast<int>(editor));
    ASSERT_TRUE(SRV->StartEditing(editor));
    const TPixelImage shown = shownNow();
    EXPECT_EQ(PixelsBeyondTolerance(Shown(), shown, 0), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Zoom, MainTextWhileBandEdited, ::testing::Values(100, 75, 150));

}  // namespace
