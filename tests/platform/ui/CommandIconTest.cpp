// Command icons: the program's drawing takes the palette's colours each time it is drawn (ink,
// paper, accent; the flat look without fills and with the highlight as accent; disabled in the
// disabled text colour), a theme name without a picture leaves the drawing, and an empty icon is
// no icon. The toolkit's SVG reader draws them (scripts/setup.sh installs it).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/graphics/Pictures.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/CommandIcon.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/GuiSession.h"

namespace {

// Three bands of the marks: ink (x 0..7), accent (8..11), paper (12..15).
const char* const Bands = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
                          R"(<rect x="0" y="0" width="8" height="16" fill="currentColor"/>)"
                          R"(<rect x="8" y="0" width="4" height="16" fill="#3c8ce6"/>)"
                          R"(<rect x="12" y="0" width="4" height="16" fill="#ffffff"/></svg>)";

constexpr std::uint32_t Rgb(std::uint32_t P) { return P & 0xFFFFFFu; }
constexpr std::uint32_t Alpha(std::uint32_t P) { return P >> 24; }
// TColor (0x00BBGGRR) as the pixels' 0xRRGGBB.
constexpr std::uint32_t FromColor(TColor C) { return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF); }

struct Palettes : ::testing::Test {
  void SetUp() override {
    if (!GuiSessionRunning()) GTEST_SKIP() << "needs the toolkit";
  }
  void TearDown() override { ResetDesktopColours(); }
};

TEST_F(Palettes, TheDrawingTakesThePalettesColoursEachTimeItIsDrawn) {
  struct Case {
    const char* What;
    TColor Face, Text;
    TCommandIconLook Look;
    bool Disabled;
    bool InkIsText, AccentIsDrawn, PaperShown;
  };
  const Case cases[] = {
      {"light, classic", 0xF0F0F0, 0x101010, cilClassic, false, true, true, true},
      {"dark, classic", 0x302C2A, 0xEEEEEE, cilClassic, false, true, true, true},
      {"dark, flat", 0x302C2A, 0xEEEEEE, cilFlat, false, true, false, false},
      {"light, disabled", 0xF0F0F0, 0x101010, cilClassic, true, false, false, false},
  };
  TCommandIcon icon;
  icon.Drawing = Bands;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    icon.Look = c.Look;
    SetDesktopColours(c.Face, c.Text);
    const TPixelImage p = RenderCommandIcon(icon, 16, c.Disabled);
    ASSERT_EQ(p.Width, 16) << "the toolkit's SVG reader is missing (libqt6svg6)";
    const std::uint32_t ink = p.At(3, 8), accent = p.At(9, 8), paper = p.At(14, 8);
    EXPECT_EQ(Alpha(ink), 255u);
    if (c.InkIsText)
      EXPECT_EQ(Rgb(ink), FromColor(c.Text));
    else
      EXPECT_NE(Rgb(ink), FromColor(c.Text)) << "a disabled icon is drawn in the disabled text colour";
    if (c.AccentIsDrawn)
      EXPECT_EQ(Rgb(accent), 0x3C8CE6u);
    else
      EXPECT_NE(Rgb(accent), 0x3C8CE6u);
    if (c.PaperShown)
      EXPECT_EQ(Alpha(paper), 255u);
    else
      EXPECT_EQ(Alpha(paper), 0u) << "the fill is left out";
    // Seen on the bar, the ink stands out in every palette.
    EXPECT_GE(IconContrast(p, ToolBarFaceColor()), 64);
  }
}

TEST_F(Palettes, AThemeNameWithoutAPictureLeavesTheDrawingAndAnEmptyIconIsNone) {
  TCommandIcon icon;
  icon.ThemeName = u"tavrelopad-no-such-picture";
  icon.Drawing = Bands;
  EXPECT_FALSE(CommandIconFromTheme(icon));
  EXPECT_FALSE(RenderCommandIcon(icon, 16).Empty());

  TComponent owner(nullptr);
  auto* a = new TAction(&owner);
  a->SetCommandIcon(icon);
  EXPECT_TRUE(a->HasIcon());
  EXPECT_FALSE(a->IconPixels(24).Empty());
  a->SetCommandIcon(TCommandIcon{});
  EXPECT_FALSE(a->HasIcon());
  // A drawing the reader refuses shows nothing rather than a broken picture.
  TCommandIcon broken;
  broken.Drawing = "<svg";
  EXPECT_TRUE(RenderCommandIcon(broken, 16).Empty());
}

}  // namespace
