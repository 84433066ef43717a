// The ruler's pictures: centimetres, millimetres and inches at 25 % and 100 %, with margins,
// indents, stops of every kind and default tab marks, compared with the reference pictures under
// tests/data/ruler. Text may fall a pixel apart between font builds, so a few pixels may differ.
// TAVRELO_UPDATE_REFERENCES=1 writes the pictures anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/Pictures.h"
#include "ui/companions/RVRulerBase.h"

namespace {

struct RulerPicture {
  const char* Name;
  TRulerUnits Units;
  int Zoom;
  TRulerType Type;
};

TPixelImage RenderRuler(const RulerPicture& P) {
  TRuler r(nullptr);
  r.SetPixelsPerInch(96);
  r.SetScreenRes(96);
  r.Font().SetName(u"DejaVu Sans");
  r.Font().SetHeight(-10);
  r.SetUnitsDisplay(P.Units);
  r.SetZoom(P.Zoom);
  r.SetRulerType(P.Type);
  TBitmap bmp;
  if (P.Type == rtHorizontal) {
    r.SetBounds(0, 0, 840, 25);
    r.TabSettings()->SetOptions({toAdvancedTabs, toShowDefaultTabs, toDontShowDefaultTabsBeforeLeftIndent});
    const TTabAlign aligns[] = {taLeftAlign, taCenterAlign, taRightAlign, taDecimalAlign, taWordBarAlign};
    for (int i = 0; i < 5; ++i) {
      TTab* t = r.Tabs()->Add();
      t->SetPosition(1 + 1.5L * i);
      t->SetAlign(aligns[i]);
    }
    r.SetFirstIndent(1);
    r.SetLeftIndent(-0.5L);
    r.SetRightIndent(1.5L);
  } else {
    r.SetBounds(0, 0, 25, 840);
  }
  bmp.SetSize(r.GetWidth(), r.GetHeight());
  r.PaintOn(*bmp.GetCanvas());
  return bmp.ToPixels();
}

int Channel(std::uint32_t P, int Shift) { return static_cast<int>((P >> Shift) & 0xFF); }

TEST(RulerPaint, PicturesMatchTheReferences) {
  const RulerPicture pictures[] = {
      {"cm-100", ruCentimeters, 100, rtHorizontal}, {"cm-25", ruCentimeters, 25, rtHorizontal},
      {"mm-100", ruMillimeters, 100, rtHorizontal}, {"mm-25", ruMillimeters, 25, rtHorizontal},
      {"in-100", ruInches, 100, rtHorizontal},      {"in-25", ruInches, 25, rtHorizontal},
      {"cm-100-vertical", ruCentimeters, 100, rtVertical},
  };
  const bool update = std::getenv("TAVRELO_UPDATE_REFERENCES") != nullptr;
  for (const RulerPicture& p : pictures) {
    const TPixelImage img = RenderRuler(p);
    const std::string ref = std::string(TAVRELO_TEST_DATA) + "/ruler/" + p.Name + ".png";
    if (update) {
      TBitmap b;
      b.SetSize(img.Width, img.Height);
      for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x) {
          const std::uint32_t c = img.At(x, y);
          b.GetCanvas()->SetPixel(x, y, static_cast<TColor>(RGB(Channel(c, 16), Channel(c, 8), Channel(c, 0))));
        }
      ASSERT_TRUE(SaveBitmapToPng(static_cast<HBITMAP>(b.GetHandle()), ref)) << ref;
      continue;
    }
    TPicture pic;
    pic.LoadFromFile(UnicodeString(std::u16string(ref.begin(), ref.end())));
    ASSERT_NE(pic.GetGraphic(), nullptr) << ref;
    const TPixelImage want = pic.GetGraphic()->ToPixels();
    ASSERT_EQ(want.Width, img.Width) << p.Name;
    ASSERT_EQ(want.Height, img.Height) << p.Name;
    int differing = 0;
    for (int y = 0; y < img.Height; ++y)
      for (int x = 0; x < img.Width; ++x) {
        const std::uint32_t a = img.At(x, y), b = want.At(x, y);
        for (int s : {0, 8, 16})
          if (std::abs(Channel(a, s) - Channel(b, s)) > 64) {
            ++differing;
            break;
          }
      }
    // At most one pixel in two hundred: the numbers' antialiasing, never a tick or a marker.
    EXPECT_LE(differing, img.Width * img.Height / 200) << p.Name;
  }
}

}  // namespace
