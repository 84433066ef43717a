// The ruler's pictures: centimetres, millimetres and inches at 25 % and 100 %, with margins,
// indents, stops of every kind and default tab marks, compared with the reference pictures under
// tests/data/ruler (TAVRELO_RENEW_REFERENCES=1 writes them anew).
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/Pictures.h"
#include "support/PixelCompare.h"
#include "ui/companions/RVRulerBase.h"

namespace {

struct RulerPicture {
  const char* Name;
  TRulerUnits Units;
  int Zoom;
  TRulerType Type;
};

void RenderRuler(const RulerPicture& P, TBitmap& Bmp) {
  TRuler r(nullptr);
  r.SetPixelsPerInch(96);
  r.SetScreenRes(96);
  r.Font().SetName(u"DejaVu Sans");
  r.Font().SetHeight(-10);
  r.SetUnitsDisplay(P.Units);
  r.SetZoom(P.Zoom);
  r.SetRulerType(P.Type);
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
  Bmp.SetSize(r.GetWidth(), r.GetHeight());
  r.PaintOn(*Bmp.GetCanvas());
}

TEST(RulerPaint, PicturesMatchTheReferences) {
  const RulerPicture pictures[] = {
      {"cm-100", ruCentimeters, 100, rtHorizontal},
      {"cm-25", ruCentimeters, 25, rtHorizontal},
      {"mm-100", ruMillimeters, 100, rtHorizontal},
      {"mm-25", ruMillimeters, 25, rtHorizontal},
      {"in-100", ruInches, 100, rtHorizontal},
      {"in-25", ruInches, 25, rtHorizontal},
      {"cm-100-vertical", ruCentimeters, 100, rtVertical},
  };
  for (const RulerPicture& p : pictures) {
    TBitmap bmp;
    RenderRuler(p, bmp);
    // The numbers' glyph edges may differ a little between font builds; ticks and markers never.
    EXPECT_TRUE(MatchesReferencePicture(bmp, std::string(TAVRELO_TEST_DATA) + "/ruler/" + p.Name + ".png",
                                        std::string("ruler-") + p.Name + ".png", 48, 40));
  }
}

}  // namespace
