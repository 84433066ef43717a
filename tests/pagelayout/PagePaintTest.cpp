// Painting of the page-layout editor: pages drawn on any canvas at any scale (compared with kept
// reference pictures), the page background and its picture, the client-area buffer with the desk,
// page numbers (the page's own and the fields in the text), heading rows of continued tables and
// the caret.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/RVFieldItems.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/layout/DrawLines.h"
#include "engine/tables/RVTable.h"
#include "pagelayout/SRVHeaderFooter.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Png.h"
#include "platform/ui/ExtCtrls.h"
#include "support/GeneratedDocument.h"
#include "support/PixelCompare.h"

namespace {

constexpr TColor Desk = 0x99A8AC;

// The control with its active editor settable (the header and footer unit switches it).
struct TPaintedSRV : TSViroZereEdit {
  using TSViroZereEdit::TSViroZereEdit;
  void SetActiveEditor(TCustomViroZereEdit* E) { FActiveEditor = E; }
};

struct PagePaint : ::testing::Test {
  TPanel Host{nullptr};
  std::unique_ptr<TPaintedSRV> SRV;
  void SetUp() override {
    RegisterPageLayout();
    Host.SetBounds(0, 0, 900, 700);
    SRV = std::make_unique<TPaintedSRV>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 0, 900, 700);
  }
  TCustomViroZereEdit& Main() { return *SRV->GetViroZereEdit(); }
  TCustomRVFormattedData& Data() { return *Main().GetRVData(); }

  void Paginate() { SRV->Format(); }
  // The generated sample: about three pages of headings, text, lists and hyperlinks.
  void FillSample() {
    SetGeneratedDocumentStyles(*Main().GetStyle());
    GenerateDocument(Data(), {.Seed = 40, .Pages = 3, .Pictures = false});
    Paginate();
  }
  // Page PageNo drawn by DrawPageEx on a white bitmap of its size at Zoom percent.
  std::unique_ptr<TBitmap> DrawPage(int PageNo, int Zoom, TRect Part = TRect(0, 0, 0, 0)) {
    const int w = SRV->GetPageWidth100Pix() * Zoom / 100, h = SRV->GetPageHeight100Pix() * Zoom / 100;
    auto b = std::make_unique<TBitmap>(w, h);
    if (Part.IsEmpty()) Part = TRect(0, 0, SRV->GetPageWidth100Pix(), SRV->GetPageHeight100Pix());
    SRV->DrawPageEx(PageNo, w, h, 0, 0, b->GetCanvas(), Part, true, false, false, true, false, 0);
    b->Flush();
    return b;
  }
};

int CountColor(TBitmap& B, const TRect& R, TColor C) {
  int n = 0;
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x) n += B.GetPixel(x, y) == C;
  return n;
}
int CountInk(TBitmap& B, const TRect& R, TColor Background = clWhite) {
  return R.Width() * R.Height() - CountColor(B, R, Background);
}

// Pages 1 to 3 at 50, 100 and 200 % as kept in tests/data/pagelayout; no pixel may differ by
// more than 48 levels in a channel beyond a handful of them.
TEST_F(PagePaint, DrawPageExMatchesTheReferencePictures) {
  FillSample();
  ASSERT_GE(SRV->GetPageCount(), 3);
  for (int page = 1; page <= 3; ++page)
    for (int zoom : {50, 100, 200}) {
      SCOPED_TRACE("page " + std::to_string(page) + " at " + std::to_string(zoom) + " %");
      auto got = DrawPage(page, zoom);
      const std::string name = "page" + std::to_string(page) + "-" + std::to_string(zoom) + ".png";
      EXPECT_TRUE(MatchesReferencePicture(*got, std::string(TAVRELO_TEST_DATA) + "/pagelayout/" + name, name, 48, 20));
    }
}

TEST_F(PagePaint, DrawPageExLimitsThePageAndPutsTheSettingsBack) {
  FillSample();
  const int n = SRV->GetPageCount();
  // Page 0 draws page 1 and a page beyond the count the last one.
  auto first = DrawPage(1, 50), zero = DrawPage(0, 50), last = DrawPage(n, 50), beyond = DrawPage(n + 5, 50);
  EXPECT_EQ(PixelsBeyondTolerance(first->ToPixels(), zero->ToPixels(), 0), 0);
  EXPECT_EQ(PixelsBeyondTolerance(last->ToPixels(), beyond->ToPixels(), 0), 0);
  EXPECT_GT(CountInk(*first, TRect(0, 0, first->GetWidth(), first->GetHeight())), 1000);

  // Grid lines, page breaks, page numbers and the work area are as before; painting is allowed
  // again.
  SRV->SetOptionInAllEditors(rvoShowGridLines, true);
  SRV->GetPageProperty()->ShowPageBreaks = true;
  SRV->GetPageProperty()->PageNoVisible = true;
  auto b = std::make_unique<TBitmap>(100, 100);
  const TRect whole(0, 0, SRV->GetPageWidth100Pix(), SRV->GetPageHeight100Pix());
  SRV->DrawPageEx(1, 100, 140, 0, 0, b->GetCanvas(), whole, false, true, false, true, false, 0);
  EXPECT_TRUE(Main().GetOptions().Contains(rvoShowGridLines));
  EXPECT_TRUE(SRV->GetRVHeader()->GetOptions().Contains(rvoShowGridLines));
  EXPECT_TRUE(SRV->GetPageProperty()->ShowPageBreaks);
  EXPECT_TRUE(SRV->GetPageProperty()->PageNoVisible);
  EXPECT_EQ(SRV->Pages.WorkArea, srvpwaTextRect);
  EXPECT_TRUE(SRV->State().Contains(srvs_CanUpdate));
  SRV->SetOptionInAllEditors(rvoShowGridLines, false);
  EXPECT_FALSE(Main().GetOptions().Contains(rvoShowGridLines));
  EXPECT_FALSE(SRV->RVNPaint->GetOptions().Contains(rvoShowGridLines));
}

TEST_F(PagePaint, DrawPageExDrawsOnlyThePartAskedAtTheOffsetGiven) {
  FillSample();
  // The whole page at 100 % on a bigger canvas at (30, 20): the page's picture moves with it.
  const int w = SRV->GetPageWidth100Pix(), h = SRV->GetPageHeight100Pix();
  auto alone = DrawPage(1, 100);
  TBitmap big(w + 60, h + 40);
  big.GetCanvas()->Brush().SetColor(static_cast<TColor>(0x00FF00));
  big.GetCanvas()->FillRect(TRect(0, 0, w + 60, h + 40));
  SRV->DrawPageEx(1, w, h, 30, 20, big.GetCanvas(), TRect(0, 0, w, 300), true, false, false, true, false, 0);
  big.Flush();
  int differ = 0;
  for (int y = 0; y < 300; y += 3)
    for (int x = 0; x < w; x += 3) differ += big.GetPixel(x + 30, y + 20) != alone->GetPixel(x, y);
  EXPECT_EQ(differ, 0);
  // Outside the part asked for (below it, and left of the page) the canvas is untouched.
  EXPECT_EQ(CountColor(big, TRect(30, 320, 30 + w, h + 20), 0x00FF00), w * (h - 300));
  EXPECT_EQ(CountColor(big, TRect(0, 0, 30, h + 40), 0x00FF00), 30 * (h + 40));
  // The part is given in the page's 100 % pixels whatever the picture's size: the top half at
  // 200 % fills the top half of the picture.
  TBitmap twice(2 * w, 2 * h);
  twice.GetCanvas()->Brush().SetColor(static_cast<TColor>(0x00FF00));
  twice.GetCanvas()->FillRect(TRect(0, 0, 2 * w, 2 * h));
  SRV->DrawPageEx(1, 2 * w, 2 * h, 0, 0, twice.GetCanvas(), TRect(0, 0, w, h / 2), true, false, false, true, false, 0);
  twice.Flush();
  EXPECT_EQ(CountColor(twice, TRect(0, 0, 2 * w, h - 1), 0x00FF00), 0);
  EXPECT_EQ(CountColor(twice, TRect(0, h + 1, 2 * w, 2 * h), 0x00FF00), 2 * w * (h - 1));
}

TEST_F(PagePaint, AnEmptyDocumentDrawsNothingAndKeepsTheClip) {
  Data().Clear();  // no draw lines at all
  TBitmap b(200, 200);
  TCanvas* c = b.GetCanvas();
  c->Brush().SetColor(static_cast<TColor>(0x00FF00));
  c->FillRect(TRect(0, 0, 200, 200));
  IntersectClipRect(c->GetHandle(), 10, 10, 50, 50);
  SRV->DrawPageEx(1, 200, 280, 0, 0, c, TRect(0, 0, 200, 200), true, false, false, true, false, 0);
  RECT box{};
  GetClipBox(c->GetHandle(), &box);
  EXPECT_EQ(TRect(box.Left, box.Top, box.Right, box.Bottom), TRect(10, 10, 50, 50));
  b.Flush();
  EXPECT_EQ(CountColor(b, TRect(0, 0, 200, 200), 0x00FF00), 200 * 200);
}

TEST_F(PagePaint, PageNumbersFollowTheFirstNumberAndTheStart) {
  FillSample();
  // Only the footer's strip: the page number lives there.
  const int h = SRV->GetPageHeight100Pix(), w = SRV->GetPageWidth100Pix();
  const TRect footer(0, h - SRV->GetBottomMargin100Pix(), w, h);
  auto footerInk = [&](int Page) {
    auto b = DrawPage(Page, 100);
    return CountInk(*b, footer);
  };
  const int numbered = footerInk(1);
  EXPECT_GT(numbered, 10);
  SRV->GetPageProperty()->PageNoFirst = 2;
  EXPECT_EQ(footerInk(1), 0);
  EXPECT_GT(footerInk(2), 10);
  // Starting from 5, the first page shows "5": the same picture as page 5 of a count from 1.
  SRV->GetPageProperty()->PageNoFirst = 1;
  SRV->GetPageProperty()->PageNoFromNumber = 5;
  auto five = DrawPage(1, 100);
  TBitmap want(w, h);
  TCanvas* c = want.GetCanvas();
  c->SetFont(SRV->PageNoFont);
  c->Font().SetPixelsPerInch(96);
  const int tw = c->TextWidth(u"5"), th = c->TextHeight(u"5");
  c->Brush().SetStyle(bsClear);
  c->TextOut((w - tw) / 2, h - SRV->GetBottomMargin100Pix() + (SRV->GetBottomMargin100Pix() - th) / 2, u"5");
  want.Flush();
  int differ = 0;
  for (int y = footer.Top; y < footer.Bottom; ++y)
    for (int x = 0; x < w; ++x) differ += want.GetPixel(x, y) != five->GetPixel(x, y);
  EXPECT_EQ(differ, 0);
}

// A page number field that notes the text it is painted with.
struct TNotedPageNumber : TRVPageNumberItemInfo {
  using TRVPageNumberItemInfo::TRVPageNumberItemInfo;
  std::vector<TRVUnicodeString>* Painted = nullptr;
  void Paint(int X, int Y, TCanvas* Canvas, const TRVItemDrawStates& State, TRVDrawLineInfo* dli,
             TCustomRVData* ARVData, bool ForMetafile) override {
    Painted->push_back(GetText());
    TRVPageNumberItemInfo::Paint(X, Y, Canvas, State, dli, ARVData, ForMetafile);
  }
};

TEST_F(PagePaint, PageNumberFieldsInTheTextShowTheirPagesNumber) {
  std::vector<TRVUnicodeString> painted;
  for (int page = 0; page < 2; ++page) {
    Data().AddNL(u"Page ", 0, 0);
    if (page > 0) Data().GetItem(Data().ItemCount() - 1)->SetPageBreakBefore(true);
    auto* field = new TNotedPageNumber(&Data(), rvpntDecimal, 0);
    field->Painted = &painted;
    Data().AddItem(u"", field);
  }
  Paginate();
  ASSERT_EQ(SRV->GetPageCount(), 2);
  const TRVUnicodeString mark = static_cast<TRVLabelItemInfo*>(Data().GetItem(1))->GetText();
  struct Case {
    int Page, From;
    const char16_t* Shown;
  } cases[] = {{1, 1, u"1"}, {2, 1, u"2"}, {2, 9, u"10"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Page * 100 + c.From);
    SRV->GetPageProperty()->PageNoFromNumber = c.From;
    painted.clear();
    DrawPage(c.Page, 100);
    EXPECT_EQ(painted, std::vector<TRVUnicodeString>{c.Shown});
    // The field is as wide as the number it shows, and keeps its own text afterwards.
    const int item = c.Page == 1 ? 1 : 3;
    auto* field = static_cast<TRVLabelItemInfo*>(Data().GetItem(item));
    EXPECT_EQ(field->GetText(), mark);
    for (int d = 0; d < Data().DrawItems->Count(); ++d) {
      TRVDrawLineInfo* dli = (*Data().DrawItems)[d];
      if (dli->ItemNo != item) continue;
      EXPECT_EQ(dli->Width,
                field->GetFinalPrintingWidth(Data().GetCanvas(), dli, &Data(), c.Page + c.From - 1, 2, nullptr));
    }
  }
}

// A field in the text is laid out with its placeholder until its page paints it with its number:
// the caret at the end of the line stands where the painted text ends, and a click just right of
// the painted field puts the caret after it, painted yet or not.
TEST_F(PagePaint, CaretAndClicksAfterAPageNumberFieldFollowItsNumber) {
  Data().AddNL(u"Page ", 0, 0);
  Data().AddItem(u"", new TRVPageNumberItemInfo(&Data(), rvpntDecimal, 0));
  Data().AddNL(u"1", 0, -1);
  Paginate();
  TRVEditRVData& ed = *Main().GetEditRVData();
  const TRVDrawLines& d = *Data().DrawItems;
  ASSERT_EQ(d.Count(), 3);
  // The caret at the end of the line, before any painting.
  ed.SetSelectionBounds(2, 2, 2, 2);
  ed.ChangeCaret();
  ASSERT_GE(ed.CaretOffs, 0);
  ASSERT_LT(ed.CaretOffs, ed.CharEnds.Count());
  const int caretX = ed.CharEnds.GetItem(ed.CaretOffs)->X;
  // A click 2 pixels right of the field, whose number is narrower than its placeholder.
  const int fieldEnd = d[1]->Left + d[1]->Width;
  int dNo = -1, dOffs = 0, itemNo = -1, offs = 0;
  ed.FindDrawItemForSel(fieldEnd + 2, d[1]->Top + d[1]->Height / 2, dNo, dOffs, false);
  ASSERT_GE(dNo, 0);
  ed.DrawItem2Item(dNo, dOffs, itemNo, offs);
  EXPECT_TRUE((itemNo == 1 && offs == 1) || (itemNo == 2 && offs == Data().GetOffsBeforeItem(2)))
      << itemNo << ":" << offs;
  // Painting the page sets the widths the page shows; the caret stood at the painted end already.
  DrawPage(1, 100);
  EXPECT_EQ(d[1]->Left + d[1]->Width, fieldEnd) << "painting found another width than the caret's";
  EXPECT_EQ(caretX, d[2]->Left + d[2]->Width);
}

TEST_F(PagePaint, PageBackgroundColourAndTransparency) {
  FillSample();
  TBitmap b(50, 50);
  TCanvas* c = b.GetCanvas();
  auto fresh = [&] {
    c->Brush().SetColor(static_cast<TColor>(0x00FF00));
    c->FillRect(TRect(0, 0, 50, 50));
  };
  const TRect page(0, 0, 50, 50);
  // The page colour of the settings first, then the editor's, then white unless transparent.
  SRV->GetBackgroundProperty()->GlobalPageBackgroundColor = 0x0000FF;
  fresh();
  EXPECT_TRUE(SRV->DrawPageBackground(c, page, page, 1, 1, 0, 0, 0, 1, false, true, false));
  EXPECT_EQ(b.GetPixel(25, 25), 0x0000FF);
  SRV->GetBackgroundProperty()->GlobalPageBackgroundColor = clNone;
  Main().SetColor(0xFF0000);
  fresh();
  SRV->DrawPageBackground(c, page, page, 1, 1, 0, 0, 0, 1, false, true, false);
  EXPECT_EQ(b.GetPixel(25, 25), 0xFF0000);
  Main().SetColor(clNone);
  fresh();
  SRV->DrawPageBackground(c, page, page, 1, 1, 0, 0, 0, 1, false, true, false);
  EXPECT_EQ(b.GetPixel(25, 25), clWhite);
  fresh();
  SRV->DrawPageBackground(c, page, page, 1, 1, 0, 0, 0, 1, false, true, true);
  EXPECT_EQ(b.GetPixel(25, 25), 0x00FF00);
  // A style without a picture answers false.
  Main().SetBackgroundStyle(bsTiled);
  EXPECT_FALSE(SRV->DrawPageBackground(c, page, page, 1, 1, 0, 0, 0, 1, false, true, true));
}

TEST_F(PagePaint, ATinyBackgroundPictureIsTiledPixelByPixel) {
  FillSample();
  Main().SetColor(clWhite);
  TBitmap dot(1, 1);
  dot.SetPixel(0, 0, 0x0000FF);
  Main().SetBackgroundBitmap(&dot);
  Main().SetBackgroundStyle(bsTiled);
  TBitmap b(40, 40);
  const TRect page(0, 0, 40, 40);
  // At 0.3 a tile would be 0 pixels wide: it is 1, and the tiles cover the page.
  EXPECT_TRUE(SRV->DrawPageBackground(b.GetCanvas(), page, page, 0.3f, 0.3f, 0, 0, 0, 1, true, false, false));
  b.Flush();
  EXPECT_EQ(CountColor(b, page, 0x0000FF), 40 * 40);
}

TEST(PagePaintImage, DrawImageDrawsOnlyWhatMeetsThePaintRectangle) {
  TBitmap pic(10, 10), b(100, 100);
  pic.GetCanvas()->Brush().SetColor(0x0000FF);
  pic.GetCanvas()->FillRect(TRect(0, 0, 10, 10));
  b.GetCanvas()->Brush().SetColor(clWhite);
  b.GetCanvas()->FillRect(TRect(0, 0, 100, 100));
  const TRect paint(40, 40, 80, 80);
  struct TCase {
    float Left, Top;
    bool Drawn;
  } cases[] = {{0, 50, false}, {25, 50, false}, {30, 50, true}, {80, 50, false}, {50, 20, false}, {50, 79.5f, true}};
  for (const TCase& t : cases)
    EXPECT_EQ(TSViroZereEdit::DrawImage(b.GetCanvas(), &pic, t.Left, t.Top, 10, 10, 1, 1, paint), t.Drawn)
        << t.Left << ", " << t.Top;
  // Scaled: 10 x 10 at 2 covers 20 x 20 pixels.
  TSViroZereEdit::DrawImage(b.GetCanvas(), &pic, 50, 50, 10, 10, 2, 2, paint);
  b.Flush();
  EXPECT_EQ(b.GetPixel(69, 69), 0x0000FF);
  EXPECT_EQ(b.GetPixel(71, 71), clWhite);
}

TEST(PagePaintDesk, GradientColours) {
  // From black to white over 10 lines with the middle at 4 lines: grey 0x40 after 1 line of 4 ...
  EXPECT_EQ(TSViroZereEdit::GradientColor(0x000000, 0x808080, 0xFFFFFF, 10, 4, 0), 0x000000);
  EXPECT_EQ(TSViroZereEdit::GradientColor(0x000000, 0x808080, 0xFFFFFF, 10, 4, 3), 0x404040);
  EXPECT_EQ(TSViroZereEdit::GradientColor(0x000000, 0x808080, 0xFFFFFF, 10, 4, 5), 0x808080);
  EXPECT_EQ(TSViroZereEdit::GradientColor(0x000000, 0x808080, 0xFFFFFF, 10, 4, 8), 0xBFBFBF);
  // A middle at 0 % stands for the middle colour at once, not a division by zero.
  EXPECT_EQ(TSViroZereEdit::GradientColor(0x000000, 0x808080, 0xFFFFFF, 10, 0, 1), 0x808080);
  EXPECT_EQ(TSViroZereEdit::GradientColor(0x000000, 0x808080, 0xFFFFFF, 10, 0, 10), 0xF2F2F2);
  // A system colour is mixed as the colour it stands for, not by the bytes of its index.
  const TColor face = static_cast<TColor>(ColorToRGB(clBtnFace));
  EXPECT_EQ(TSViroZereEdit::GradientColor(clBtnFace, clBtnFace, clBtnFace, 10, 4, 5), face);
  EXPECT_EQ(TSViroZereEdit::GradientColor(clBtnFace, 0x808080, 0xFFFFFF, 10, 4, 3),
            TSViroZereEdit::GradientColor(face, 0x808080, 0xFFFFFF, 10, 4, 3));
}

TEST(PagePaintDesk, TitleBoxFitsItsBandOrIsNotDrawn) {
  const TRect band(100, 0, 300, 50);
  EXPECT_EQ(TSViroZereEdit::TitleBox(band, 40, false, {40, 12}, 96), TRect(110, 40, 160, 58));
  EXPECT_EQ(TSViroZereEdit::TitleBox(band, 40, true, {40, 12}, 96), TRect(110, 22, 160, 40));
  EXPECT_EQ(TSViroZereEdit::TitleBox(band, 40, false, {40, 12}, 192), TRect(120, 40, 180, 64));
  EXPECT_TRUE(TSViroZereEdit::TitleBox(band, 40, false, {191, 12}, 96).IsEmpty());
  EXPECT_FALSE(TSViroZereEdit::TitleBox(band, 40, false, {190, 12}, 96).IsEmpty());
}

TEST_F(PagePaint, TheBufferShowsTheDeskAndThePagesAtTheZoom) {
  FillSample();
  SRV->Pages.ClientRect = TRect(0, 0, 600, 500);
  SRV->Pages.ZoomPercent = 50;
  SRV->Pages.PlaceAllPages();
  SRV->UpdateRect(SRV->Pages.ClientRect);
  ASSERT_TRUE(SRV->bClientRect);
  TBitmap& b = *SRV->bClientRect;
  b.Flush();
  ASSERT_EQ(b.GetWidth(), 600);
  ASSERT_EQ(b.GetHeight(), 500);
  const TRect p1 = SRV->Pages.GetPageClientRect(1);
  EXPECT_EQ(p1.Width(), SRVRound(SRV->GetPageWidth100Pix() / 2.0));
  // The desk left of the page is the control's colour; the page's own picture matches
  // DrawPageEx at the same scale.
  EXPECT_EQ(CountColor(b, TRect(0, 0, p1.Left, 500), Desk), p1.Left * 500);
  TBitmap page(p1.Width(), p1.Height());
  SRV->DrawPageEx(1, p1.Width(), p1.Height(), 0, 0, page.GetCanvas(),
                  TRect(0, 0, SRV->GetPageWidth100Pix(), SRV->GetPageHeight100Pix()), true, false, false, true, false,
                  0);
  page.Flush();
  // Compared inside the text area (the buffer adds the margin bounds at the corners).
  int differ = 0;
  for (int y = 60; y < std::min<int>(500 - p1.Top, p1.Height() - 60); ++y)
    for (int x = 80; x < p1.Width() - 40; ++x) differ += b.GetPixel(p1.Left + x, p1.Top + y) != page.GetPixel(x, y);
  EXPECT_EQ(differ, 0);
  // The window shows the buffer as it is (away from the strips of the scroll bars and tool bars
  // and from the one-pixel host of the inner editors in the corner).
  TBitmap shot(900, 700);
  SRV->PaintTo(shot.GetCanvas(), 0, 0);
  shot.Flush();
  int shown = 0;
  for (int y = 2; y < 280; ++y)
    for (int x = 2; x < 280; ++x) shown += shot.GetPixel(x, y) != b.GetPixel(x, y);
  EXPECT_EQ(shown, 0);
  // A background shown on the desk: a horizontal gradient without a middle colour runs from
  // the first colour to the last across the width.
  TSRVBackgroundProperty& bg = *SRV->GetBackgroundProperty();
  bg.FillType = srvtfGradientH;
  bg.ColorBegin = 0x000000;
  bg.ColorEnd = 0xFFFFFF;
  bg.ColorMiddle = clNone;
  bg.SetVisible(true);
  SRV->UpdateRect(SRV->Pages.ClientRect);
  b.Flush();
  EXPECT_EQ(b.GetPixel(0, 5), 0x000000);
  EXPECT_EQ(b.GetPixel(1, 5), 0x000000);
  EXPECT_EQ(b.GetPixel(2, 5), 0x000000 + 0x010101 * (255 / 600));
  const TColor right = b.GetPixel(599, 5);
  EXPECT_GE(right & 0xFF, 0xFC);
}

TEST_F(PagePaint, AContinuedTableShowsItsHeadingRowsAboveItsFirstRow) {
  SetGeneratedDocumentStyles(*Main().GetStyle());
  TCustomRVData& d = Data();
  // Sixty rows of one cell under a heading row in red.
  auto t = TRVTableItemInfo::CreateEx(60, 1, &d);
  TRVTableItemInfo* table = t.get();
  table->ParaNo = 0;
  table->SetHeadingRowCount(1);
  table->SetColor(rvtcHeadingRowColor, 0x0000FF);
  for (int r = 0; r < 60; ++r) table->GetCells(r, 0)->AddNL(r == 0 ? u"H" : u"row", 0, 0);
  d.AddItem(u"", t.release());
  Paginate();
  ASSERT_GE(SRV->GetPageCount(), 2);
  ASSERT_GT(SRV->Pages.Records[1].TableHeaderHeight, 0);
  auto two = DrawPage(2, 100);
  const int top = SRV->Pages.GetHeaderOffs(2);
  const TRect headingBand(0, top, SRV->GetPageWidth100Pix(), top + SRV->Pages.Records[1].TableHeaderHeight);
  EXPECT_GT(CountColor(*two, headingBand, 0x0000FF), 100);
  // Page 1 shows it once, at the table's top; nothing red below it there.
  auto one = DrawPage(1, 100);
  EXPECT_EQ(CountColor(*one,
                       TRect(0, top + SRV->Pages.Records[1].TableHeaderHeight + 4, SRV->GetPageWidth100Pix(),
                             SRV->GetPageHeight100Pix()),
                       0x0000FF),
            0);
}

TEST_F(PagePaint, TheCaretIsInvertedInAndOutAndHiddenForReadOnly) {
  FillSample();
  SRV->Pages.ClientRect = TRect(0, 0, 400, 300);
  SRV->UpdateRect(SRV->Pages.ClientRect);
  TBitmap& b = *SRV->bClientRect;
  Host.HandleNeeded();
  ShowWindow(Host.GetHandle(), SW_SHOW);
  ProcessMessages(20);
  Main().SetFocus();
  ProcessMessages(20);
  // The focused editor's caret has been placed and drawn by now: taken away, then put where the
  // test wants it.
  SRV->State().Exclude(srvs_ShowCaret);
  SRV->DrawCaret(false);
  SRV->SetCaretRect(TRect(200, 100, 201, 120));
  const TColor under = b.GetPixel(200, 110);
  SRV->State().Include(srvs_ShowCaret);
  SRV->DrawCaret(false);
  ASSERT_TRUE(Main().Focused() || SRV->Focused());
  EXPECT_EQ(SRV->FPaintedCaretRect, SRV->GetCaretRect());
  EXPECT_EQ(b.GetPixel(200, 110), static_cast<TColor>(~under & 0xFFFFFF));
  // A rebuild of another part of the buffer leaves no second caret behind.
  SRV->UpdateRect(TRect(0, 0, 50, 50));
  b.Flush();
  EXPECT_EQ(b.GetPixel(200, 110), static_cast<TColor>(~under & 0xFFFFFF));
  // The invisible phase takes it away again.
  SRV->State().Exclude(srvs_ShowCaret);
  SRV->DrawCaret(false);
  EXPECT_TRUE(SRV->FPaintedCaretRect.IsEmpty());
  EXPECT_EQ(b.GetPixel(200, 110), under);
  // Read-only with the option that hides its caret: never drawn.
  Main().SetReadOnly(true);
  TRVEditorOptions o = Main().GetEditorOptions();
  o.Include(rvoHideReadOnlyCaret);
  Main().SetEditorOptions(o);
  SRV->State().Include(srvs_ShowCaret);
  SRV->DrawCaret(false);
  EXPECT_TRUE(SRV->FPaintedCaretRect.IsEmpty());
  EXPECT_EQ(b.GetPixel(200, 110), under);
}

TEST_F(PagePaint, HyperlinksDrawnOnAPageAreReportedInPagePixels) {
  SetGeneratedDocumentStyles(*Main().GetStyle());
  for (int i = 0; i < 3; ++i) {
    Data().AddNL(u"Read ", gtsBody, 0);
    Data().AddNL(u"the linked page", gtsHyperlink, -1);
    Data().AddNL(u" now.", gtsBody, -1);
  }
  Paginate();
  int calls = 0, page = 1;
  TRect first;
  SRV->OnDrawHyperlink = [&](TObject*, TCanvas* Canvas, TCustomRVData* RVData, int PageNo, int ItemNo, const TRect&,
                             const TRect& R) {
    EXPECT_EQ(PageNo, page);
    EXPECT_EQ(RVData, &Data());
    EXPECT_TRUE(RVData->GetItem(ItemNo)->GetBoolValueEx(rvbpJump, Main().GetStyle()));
    // Inside the page's text area, in 100 % pixels.
    EXPECT_GE(R.Left, SRV->GetLeftMargin100Pix(2) - 1);
    EXPECT_LE(R.Right, SRV->GetPageWidth100Pix() - SRV->GetRightMargin100Pix(2) + 1);
    EXPECT_GE(R.Top, SRV->GetTopMargin100Pix() - 2);
    EXPECT_LE(R.Bottom, SRV->GetPageHeight100Pix() - SRV->GetBottomMargin100Pix() + 30);
    if (calls++ == 0) {
      first = R;
      // The canvas is mapped to the page: a frame drawn at R lands on the hyperlink at 200 %.
      Canvas->Brush().SetColor(0x00FF00);
      Canvas->FrameRect(R);
    }
  };
  std::unique_ptr<TBitmap> b;
  for (page = 1; page <= SRV->GetPageCount() && calls == 0; ++page) b = DrawPage(page, 200);
  ASSERT_GT(calls, 0) << "the sample has hyperlinks";
  --page;
  EXPECT_EQ(b->GetPixel(first.Left * 2, (first.Top + first.Bottom)), 0x00FF00);
  calls = 0;
  SRV->SetUseDrawHyperlinksEvent(false);
  DrawPage(page, 100);
  EXPECT_EQ(calls, 0);
}

TEST_F(PagePaint, TheDropCaretIsDrawnOnItsPageAndTakenAwayAgain) {
  FillSample();
  SRV->Pages.ClientRect = TRect(0, 0, 900, 700);
  SRV->Pages.PlaceAllPages();
  SRV->UpdateRect(SRV->Pages.ClientRect);
  TBitmap& b = *SRV->bClientRect;
  auto* data = dynamic_cast<TRVEditRVData*>(Main().GetRVData());
  ASSERT_TRUE(data);
  data->CreateDragDropCaretInfo();
  TRVDragDropCaretInfo* info = data->GetDragDropCaretInfo();
  // At the first line of the text, 10 pixels in.
  const TRVDrawLineInfo* d0 = (*data->DrawItems)[0];
  info->RVData = data;
  info->X = d0->Left + 10;
  info->Y = d0->Top;
  info->Height = d0->Height;
  b.Flush();
  const TPixelImage before = b.ToPixels();
  SRV->DrawDragDropCaret();
  b.Flush();
  const TRect r = SRV->FPaintedDDCaretRect;
  ASSERT_GT(r.Bottom, r.Top);
  // Where the page shows that line at the view's zoom: the page's left margin plus 10.
  const TRect page = SRV->Pages.GetPageClientRect(1);
  const double z = SRV->Pages.ZoomPercent / 100.0;
  EXPECT_NEAR(r.Left, page.Left + (SRV->GetLeftMargin100Pix(1) + 10) * z, 1);
  EXPECT_NEAR(r.Bottom - r.Top, d0->Height * z, 1);
  const int mid = (r.Top + r.Bottom) / 2;
  EXPECT_EQ(b.ToPixels().At(r.Left, mid) & 0xFFFFFF, ~before.At(r.Left, mid) & 0xFFFFFF);
  // Gone when the drag leaves: the pixels are as before.
  data->ReleaseDragDropCaretInfo();
  SRV->DrawDragDropCaret();
  b.Flush();
  EXPECT_TRUE(SRV->FPaintedDDCaretRect.Bottom <= SRV->FPaintedDDCaretRect.Top);
  EXPECT_EQ(PixelsBeyondTolerance(before, b.ToPixels(), 0), 0);
}

TEST_F(PagePaint, EditingAHeaderShadesTheTextAndShowsTheTitles) {
  FillSample();
  SRV->Pages.ClientRect = TRect(0, 0, 900, 700);
  SRV->Pages.PlaceAllPages();
  const TRect page = SRV->Pages.GetPageClientRect(1);
  const double z = SRV->Pages.ZoomPercent / 100.0;
  const int headerLine = page.Top + SRVRound(SRV->Pages.GetHeaderOffs(1) * z);
  const TRect text(page.Left + 150, headerLine + 60, page.Right - 80, std::min<int>(page.Bottom, 700) - 10);
  auto paint = [&] {
    SRV->UpdateRect(SRV->Pages.ClientRect);
    SRV->bClientRect->Flush();
    return SRV->bClientRect->ToPixels();
  };
  auto whites = [&](const TPixelImage& P) {
    int n = 0;
    for (int y = text.Top; y < text.Bottom; ++y)
      for (int x = text.Left; x < text.Right; ++x) n += (P.At(x, y) & 0xFFFFFF) == 0xFFFFFF;
    return n;
  };
  auto titled = [&](const TPixelImage& P, std::uint32_t Rgb) {
    int n = 0;
    for (int y = headerLine; y < headerLine + 40; ++y)
      for (int x = page.Left; x < page.Left + 200; ++x) n += (P.At(x, y) & 0xFFFFFF) == Rgb;
    return n;
  };
  const TPixelImage plain = paint();
  // The title colours are 0xF3E2D5 as TColor (blue, green, red): D5 E2 F3 as red, green, blue.
  constexpr std::uint32_t TitleRgb = 0xD5E2F3;
  EXPECT_EQ(titled(plain, TitleRgb), 0);
  SRV->SetActiveEditor(SRV->GetRVHeader());
  const TPixelImage editing = paint();
  EXPECT_GT(titled(editing, TitleRgb), 100);
  // The main text is veiled, not wiped: every pixel turns the same part of the way to the white
  // background (black text mid grey), so that small text stays legible and looks apart from the
  // header's.
  int dark = 0, off = 0;
  for (int y = text.Top; y < text.Bottom; ++y)
    for (int x = text.Left; x < text.Right; ++x)
      for (int shift : {0, 8, 16}) {
        const int was = static_cast<int>(plain.At(x, y) >> shift & 0xFF);
        const int now = static_cast<int>(editing.At(x, y) >> shift & 0xFF);
        dark += shift == 8 && was < 0x40;
        const int expected = was + (255 - was) * TSViroZereEdit::MainTextFadeAlpha / 255;
        off += std::abs(now - expected) > 2;
      }
  EXPECT_GT(dark, 200);
  EXPECT_EQ(off, 0);
  EXPECT_LT(whites(editing), whites(plain) + 50);
  // Back in the main text with shaded header and footer: the main document's title at the line.
  SRV->SetActiveEditor(SRV->GetViroZereEdit());
  SRV->GetViewProperty()->HeaderFooterShade = true;
  const int mainTitle = titled(paint(), TitleRgb);
  EXPECT_GT(mainTitle, 100);
  // The titles are the editor's texts (the interface's language): a longer name, a wider box.
  SRV->GetTexts()->SetText(srvtiMainDocument, u"Основной документ");
  EXPECT_GT(titled(paint(), TitleRgb), mainTitle + 100);
  SRV->SetActiveEditor(SRV->GetRVHeader());
  const int headerTitle = titled(paint(), TitleRgb);
  SRV->GetTexts()->SetText(srvtiNormalPageHeader, u"Верхний колонтитул");
  EXPECT_GT(titled(paint(), TitleRgb), headerTitle + 100);
}

TEST_F(PagePaint, InnerEditorsNarrowerThanAPageAreWidenedWithoutFormatting) {
  FillSample();
  const int height = Data().DocumentHeight;
  const int lines = Data().DrawItems->Count();
  Data().State.Include(rvstSkipFormatting);
  Main().SetWidth(300);
  SRV->GetRVHeader()->SetWidth(300);
  Data().State.Exclude(rvstSkipFormatting);
  SRV->UpdateRect(SRV->Pages.ClientRect);
  EXPECT_EQ(Main().GetWidth(), SRV->GetPageWidth100Pix() + 100);
  EXPECT_EQ(SRV->GetRVHeader()->GetWidth(), SRV->GetPageWidth100Pix() + 100);
  EXPECT_EQ(Data().DocumentHeight, height);
  EXPECT_EQ(Data().DrawItems->Count(), lines);
  EXPECT_FALSE(Data().State.Contains(rvstSkipFormatting));
  EXPECT_TRUE(SRV->State().Contains(srvs_CanCalculatePage));
}

TEST_F(PagePaint, TheContinuousViewMarksEachPageBreak) {
  SetGeneratedDocumentStyles(*Main().GetStyle());
  for (int i = 0; i < 60; ++i) Data().AddNL(u"A line of text.", gtsBody, 0);
  Data().SetPageBreaksBeforeItems(10, true);
  Paginate();
  ASSERT_GE(SRV->GetPageCount(), 3);
  TSRVPages& p = SRV->Pages;
  p.ClientRect = TRect(0, 0, 900, 4000);
  p.ShowPageBreaks = true;
  p.ZoomPercent = 100;
  p.PlaceAllPages();
  std::vector<std::pair<int, bool>> breaks;
  SRV->OnDrawPageBreak = [&](TObject*, TCanvas*, int X1, int X2, int Y, bool Soft) {
    EXPECT_LT(X1, X2);
    breaks.push_back({Y, Soft});
  };
  SRV->UpdateRect(p.ClientRect);
  ASSERT_EQ(breaks.size(), static_cast<std::size_t>(SRV->GetPageCount() - 1));
  // Page 2 starts at item 10, after the explicit break; the others are automatic.
  EXPECT_FALSE(breaks[0].second);
  EXPECT_TRUE(breaks[1].second);
  EXPECT_EQ(breaks[0].first, p.GetPageClientRect(2).Top);
  // Without a handler: a line in the pen's colour across the strip.
  SRV->OnDrawPageBreak = nullptr;
  SRV->SoftPageBreak.GetPen()->SetColor(0x0000FF);
  SRV->UpdateRect(p.ClientRect);
  TBitmap& b = *SRV->bClientRect;
  b.Flush();
  const TRect third = p.GetPageClientRect(3);
  EXPECT_EQ(b.GetPixel((third.Left + third.Right) / 2, third.Top), 0x0000FF);
}

TEST(PagePaintHint, TextIsCutToFitWithAnEllipsis) {
  TBitmap b(10, 10);
  TCanvas* c = b.GetCanvas();
  c->Font().SetName(u"Arial");
  c->Font().SetSize(8);
  const UnicodeString text = u"The beginning of the page's text";
  EXPECT_EQ(TSViroZereEdit::FitText(c, text, c->TextWidth(text)), text);
  for (int w : {200, 120, 60, 30}) {
    const UnicodeString fit = TSViroZereEdit::FitText(c, text, w);
    EXPECT_LE(c->TextWidth(fit), w) << w;
    if (fit != text) {
      EXPECT_EQ(fit.substr(fit.size() - 3), u"...");
      // One character more would not fit.
      const UnicodeString longer = text.substr(0, fit.size() - 2) + u"...";
      EXPECT_GT(c->TextWidth(longer), w) << w;
    }
  }
  EXPECT_EQ(TSViroZereEdit::FitText(c, text, 1), u"...");
  // A surrogate pair is never split.
  const UnicodeString pair = u"ab\U0001D11E\U0001D11Ecd";
  for (int w = 1; w < 80; ++w) {
    const UnicodeString fit = TSViroZereEdit::FitText(c, pair, w);
    if (fit.size() > 3 && fit != pair) {
      const char16_t last = fit[fit.size() - 4];
      EXPECT_FALSE(last >= 0xD800 && last <= 0xDBFF) << w;
    }
  }
}

TEST_F(PagePaint, TheScrollHintShowsThePageAndItsFirstWords) {
  FillSample();
  SRV->Pages.ClientRect = TRect(0, 0, 900, 700);
  SRV->Pages.PlaceAllPages();
  SRV->fHintScrollPageNo = 2;
  SRV->fHintScrollPos = 100;
  SRV->State().Include(srvs_HintScroll);
  SRV->UpdateRect(SRV->Pages.ClientRect);
  TBitmap& b = *SRV->bClientRect;
  b.Flush();
  const TRect box(900 - SRV->fHintScrollWidth - SRV->fHintScrollOffset, 100, 900 - SRV->fHintScrollOffset, 140);
  EXPECT_GT(CountColor(b, box, static_cast<TColor>(ColorToRGB(clInfoBk))), box.Width() * box.Height() / 2);
  EXPECT_GT(box.Width() * box.Height() - CountColor(b, box, static_cast<TColor>(ColorToRGB(clInfoBk))),
            100);  // two lines of text
  // Hidden again: no hint box.
  SRV->State().Exclude(srvs_HintScroll);
  SRV->UpdateRect(SRV->Pages.ClientRect);
  b.Flush();
  EXPECT_EQ(CountColor(b, box, static_cast<TColor>(ColorToRGB(clInfoBk))), 0);
}

}  // namespace
