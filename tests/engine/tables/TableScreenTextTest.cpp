// Text of a document laid out on the reference canvas and painted on a bitmap in device pixels
// (what a view does): cell and paragraph text drawn at its screen size, where it was measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/layout/RVPlainFormattedData.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "platform/graphics/FontCaches.h"
#include "platform/graphics/Graphics.h"

namespace {

constexpr int Width = 400, Height = 120;

// The inked box of a rectangle of a bitmap painted on white (empty when nothing is inked).
TRect InkBox(TBitmap& B, const TRect& R) {
  TRect box(R.Right, R.Bottom, R.Left, R.Top);
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x)
      if ((B.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return box;
}

// A paragraph of capitals over a table of one row of two cells holding the same capitals, in Arial
// 10, laid out on the reference canvas or on the painting canvas, painted on a 32-bit bitmap.
struct TPaintedDoc {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TRVPlainFormattedData> Doc;
  TBitmap Bmp;
  explicit TPaintedDoc(bool Reference) {
    Sheet.TextStyles()->Items(0)->FontName = u"Arial";
    Sheet.TextStyles()->Items(0)->SetSize(10);
    Doc = std::make_unique<TRVPlainFormattedData>(&Sheet);
    Doc->SetWidth(Width);
    Doc->SetUseReferenceCanvas(Reference);
    Doc->AddNL(u"HHHHHHHH", 0, 0);
    auto t = TRVTableItemInfo::CreateEx(1, 2, Doc.get());
    t->ParaNo = 0;
    for (int c = 0; c < 2; ++c) {
      t->GetCells(0, c)->Clear();
      t->GetCells(0, c)->AddNL(u"HHHHHHHH", 0, 0);
    }
    Doc->AddItem(u"", t.release());
    Doc->Format(false);
    Bmp.SetPixelFormat(pf32bit);
    Bmp.SetSize(Width, Height);
    TCanvas* c = Bmp.GetCanvas();
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(clWhite);
    c->FillRect(TRect(0, 0, Width, Height));
    Doc->PaintTo(c, TRect(0, 0, Width, Height), false, false, false, false, true, 0, 0, 0, -1, nullptr, nullptr, false);
    Bmp.Flush();
  }
};

}  // namespace

// The reference canvas measures at a hundred times the screen's resolution; its text must still
// land on the bitmap at the size of the text laid out on the screen itself (Arial 10 at 96 pixels
// an inch: capitals about 10 pixels high, eight of them about 70 wide), in the paragraph and in
// each cell, and its glyph images are made at that size (a few kilobytes, kept for the next paint).
TEST(TableScreenText, TextLaidOutOnTheReferenceCanvasHasItsScreenSize) {
  TPaintedDoc screen(false);
  const std::size_t before = GetFontCacheUsage().GlyphImageBytes;
  TPaintedDoc reference(true);
  const std::size_t images =
      GetFontCacheUsage().GlyphImageBytes - std::min(before, GetFontCacheUsage().GlyphImageBytes);
  EXPECT_LT(images, 64u * 1024);
  // The paragraph's line, then the two cells of the row below it.
  const int split = Width / 2;
  const TRect areas[] = {TRect(0, 0, Width, 18), TRect(0, 18, split, Height), TRect(split, 18, Width, Height)};
  for (const TRect& area : areas) {
    SCOPED_TRACE(std::to_string(area.Left) + ", " + std::to_string(area.Top));
    const TRect want = InkBox(screen.Bmp, area), got = InkBox(reference.Bmp, area);
    ASSERT_FALSE(want.IsEmpty());
    ASSERT_FALSE(got.IsEmpty()) << "nothing drawn";
    EXPECT_GE(want.Height(), 8);
    EXPECT_LE(want.Height(), 12);
    EXPECT_NEAR(got.Height(), want.Height(), 1);
    EXPECT_NEAR(got.Width(), want.Width(), 3);
    EXPECT_NEAR(got.Left, want.Left, 2);
    EXPECT_NEAR(got.Top, want.Top, 2);
  }
}
