// The insert symbol dialog's enlarged character: hidden until the grid first has the focus, then
// a highlighted box over the selected cell, 10 pixels larger on every side, showing the character
// in the dialog's font (the box alone for a character the font lacks), following the selection
// and widened, around its centre, for a character wider than itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "platform/graphics/FontGlyphs.h"
#include "platform/graphics/Graphics.h"
#include "ui/actions/dialogs/RVInsertSymbolDlg.h"
#include "ui/actions/dialogs/RVSymbolZoom.h"

namespace {

TEST(SymbolZoom, TheEnlargedCharacterFollowsTheSelectedCell) {
  TfrmRVInsertSymbol D(nullptr, nullptr);
  D.Init(0x20AC, u"DejaVu Sans");
  D.EnsureLayout();
  TZoomPanel* Z = D.ZoomPanel();
  ASSERT_NE(Z, nullptr);
  EXPECT_FALSE(Z->Visible) << "shown only once the grid has had the focus";
  D.dg->FocusChanged(/*Focused=*/true);
  EXPECT_TRUE(Z->Visible);
  ASSERT_TRUE(FontFamilyHasGlyph(u"DejaVu Sans", 0x20AC));
  EXPECT_EQ(Z->SymbolText, u"\u20AC");
  EXPECT_EQ(Z->FontName, u"DejaVu Sans");
  TRect Cell = D.dg->GetCellRect(D.dg->GetCol(), D.dg->GetRow());
  EXPECT_EQ(Z->Bounds, TRect(Cell.Left - 10, Cell.Top - 10, Cell.Right + 10, Cell.Bottom + 10));
  EXPECT_EQ(Z->DefWidth, Cell.Width() + 20);
  // Another cell: the box moves with it.
  D.dg->SelectCell(D.dg->GetCol() + 1, D.dg->GetRow());
  Cell = D.dg->GetCellRect(D.dg->GetCol(), D.dg->GetRow());
  EXPECT_EQ(Z->Bounds.Left, Cell.Left - 10);
  EXPECT_EQ(Z->SymbolText, u"\u20AD");
  // A padded cell past the block's end: the box shows nothing.
  D.dg->SelectCell(27, D.dg->GetRowCount() - 1);
  EXPECT_TRUE(Z->SymbolText.empty());

  // Drawn: the highlight colour over the cell, the character in the highlight text's colour.
  D.SelectCode(0x57);  // "W"
  TBitmap Shot;
  Shot.SetSize(D.dg->GetWidth(), D.dg->GetHeight());
  D.dg->PaintTo(*Shot.GetCanvas());
  const TPixelImage Px = Shot.ToPixels();
  const TRect B = Z->Bounds;
  // The pixels are 0xRRGGBB, a COLORREF 0xBBGGRR.
  const COLORREF Ref = ColorToRGB(clHighlight);
  const std::uint32_t Highlight = ((Ref & 0xFF) << 16) | (Ref & 0xFF00) | ((Ref >> 16) & 0xFF);
  int HighlightPixels = 0, Other = 0;
  for (int y = static_cast<int>(B.Top) + 2; y < B.Bottom - 2; ++y)
    for (int x = static_cast<int>(B.Left) + 2; x < B.Right - 2; ++x) {
      if (x < 0 || y < 0 || x >= Px.Width || y >= Px.Height) continue;
      const std::uint32_t c = Px.At(x, y) & 0xFFFFFF;
      (c == Highlight ? HighlightPixels : Other) += 1;
    }
  EXPECT_GT(HighlightPixels, 0) << "the box is filled with the highlight colour";
  EXPECT_GT(Other, 0) << "the character is drawn in it";

  // A character wider than the box widens it around the same centre.
  TZoomPanel Wide;
  Wide.FontName = u"DejaVu Sans";
  Wide.SymbolText = u"WWWWWW";
  Wide.Bounds = TRect(100, 10, 140, 50);
  Wide.DefWidth = 40;
  TBitmap Canvas;
  Canvas.SetSize(400, 80);
  const TRect Drawn = Wide.Paint(*Canvas.GetCanvas());
  EXPECT_GT(Drawn.Width(), 40);
  EXPECT_LE(std::abs((Drawn.Left + Drawn.Right) - 240), 1);
  EXPECT_EQ(Drawn.Top, 10);
  EXPECT_EQ(Drawn.Bottom, 50);
}

}  // namespace
