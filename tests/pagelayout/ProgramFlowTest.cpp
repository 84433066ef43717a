// The page-layout editor as the program sets it up: a document loaded into the main editor, the
// windows made, one Format; the first paint then shows the pages with their text (a format made
// while pagination was held off must not leave the pages uncounted and undrawn).
#include <gtest/gtest.h>

#include <memory>

#include "pagelayout/SclRView.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Forms.h"
#include "support/PageLayoutInput.h"

namespace {

TEST(ProgramFlow, TheFirstPaintAfterFormatShowsThePagesAndTheirText) {
  TForm window(nullptr);
  window.SetBounds(0, 0, 900, 700);
  auto* pages = new TSViroZereEdit(&window);
  pages->SetParent(&window);
  pages->SetBounds(0, 0, window.GetClientWidth(), window.GetClientHeight());
  TCustomViroZereEdit& editor = *pages->GetViroZereEdit();
  for (int i = 0; i < 60; ++i) editor.AddNL(page_layout_input::LineText(i), 0, 0);
  window.HandleNeeded();
  pages->HandleNeeded();
  pages->Format();
  pages->UpdateRect(pages->Pages.ClientRect);
  EXPECT_FALSE(pages->State().Contains(srvs_NeedsPagination));
  ASSERT_GE(pages->GetPageCount(), 1);
  ASSERT_TRUE(pages->bClientRect);
  // The page is white where the text is not, and the text is dark, inside the first page.
  const TRect page = pages->Pages.GetPageClientRect(1);
  const TBitmap& b = *pages->bClientRect;
  int white = 0, dark = 0;
  for (int y = std::max(page.Top, 0); y < std::min(page.Bottom, b.GetHeight()); y += 2)
    for (int x = std::max(page.Left, 0); x < std::min(page.Right, b.GetWidth()); x += 2) {
      const TColor c = ColorToRGB(b.GetPixel(x, y));
      if (c == static_cast<TColor>(ColorToRGB(clWhite))) ++white;
      if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 200) ++dark;
    }
  EXPECT_GT(white, 1000);
  EXPECT_GT(dark, 50);
}

}  // namespace
