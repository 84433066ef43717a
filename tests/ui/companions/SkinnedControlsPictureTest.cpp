// The skinned controls painted offscreen in set states, in the light and the dark skin (and the
// zoom panel in its two icon styles), against kept reference pictures. TAVRELO_RENEW_REFERENCES=1
// writes them anew (see tests/support/PixelCompare.h).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pagelayout/SclRView.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"
#include "support/PixelCompare.h"
#include "ui/companions/SRVSBar.h"
#include "ui/companions/SRVSkins.h"
#include "ui/companions/SRVTabSet.h"
#include "ui/companions/SRVZoomPanel.h"

namespace skinned_controls_picture_test {

// Glyph edges of the captions differ between rasteriser versions by a few pixels.
constexpr int kTolerance = 48, kMaxBeyond = 120;

std::string Reference(const std::string& Name) { return std::string(TAVRELO_TEST_DATA) + "/companions/" + Name; }

// A tab strip, a horizontal and a vertical scroll bar in one picture, drawn with one skin.
void PaintSkinnedControls(TSRVSkinManager* Skins, TBitmap& Out) {
  Out.SetPixelFormat(pf24bit);
  Out.SetSize(340, 160);
  TCanvas* c = Out.GetCanvas();
  c->Brush().SetColor(0xFFFFFF);
  c->FillRect(TRect(0, 0, 340, 160));

  TSRVTabSet strip(nullptr);
  strip.SetBounds(0, 0, 320, 25);
  strip.SetSkinManager(Skins);
  strip.SetTabHeight(25);
  for (const char16_t* name : {u"Report", u"Letter to the bank", u"Notes", u"Draft 2", u"Plan"})
    strip.Tabs()->AddTab()->SetText(name);
  strip.SetTabIndex(1);
  strip.PaintTo(c, 10, 10);

  TSRVScrollBar h(nullptr);
  h.SetSkinManager(Skins);
  h.SetBounds(0, 0, 200, 15);
  h.SetMax(100);
  h.SetPageSize(20);
  h.SetPosition(30);
  h.PaintTo(c, 10, 60);

  TSRVScrollBar v(nullptr);
  v.SetSkinManager(Skins);
  v.SetKind(sbVertical);
  v.SetBounds(0, 0, 15, 80);
  v.SetMax(100);
  v.SetPageSize(40);
  v.SetPosition(60);
  v.PaintTo(c, 230, 60);
  // The same bar disabled: no thumb.
  v.SetEnabled(false);
  v.PaintTo(c, 260, 60);
}

TEST(SkinnedControlsPicture, TheLightAndTheDarkSkin) {
  TSRVSkinManager skins(nullptr);
  AddStandardSkin(&skins, srvslLight);
  AddStandardSkin(&skins, srvslDark);
  for (int skin = 0; skin <= 1; ++skin) {
    skins.SetSkinIndex(skin);
    TBitmap got;
    PaintSkinnedControls(&skins, got);
    const std::string name = skin == 0 ? "skinned-light.png" : "skinned-dark.png";
    EXPECT_TRUE(MatchesReferencePicture(got, Reference(name), name, kTolerance, kMaxBeyond));
  }
}

// The program's manager draws only the skin in use; the other is drawn when first chosen and
// then paints as one drawn at once.
TEST(SkinnedControlsPicture, TheSkinNotInUseIsDrawnWhenFirstChosenAndLooksTheSame) {
  TSRVSkinManager skins(nullptr);
  InstallStandardSkins(&skins);
  ASSERT_EQ(skins.Skins()->Count(), 2);
  const int current = skins.GetSkinIndex(), other = 1 - current;
  auto skin = [&](int I) { return static_cast<TSRVSkin*>(skins.Skins()->GetItem(I)); };
  EXPECT_FALSE(skin(current)->FillWaits());
  EXPECT_TRUE(skin(other)->FillWaits()) << "the skin not in use was drawn at once";
  EXPECT_EQ(skin(other)->GetName(), other == 0 ? u"Skin SRV" : u"Skin SRV Dark");
  for (int pass = 0; pass < 2; ++pass) {
    const int index = pass == 0 ? other : current;
    skins.SetSkinIndex(index);
    EXPECT_FALSE(skin(index)->FillWaits());
    EXPECT_EQ(skin(index)->Elements()->Count(), 21);
    TBitmap got;
    PaintSkinnedControls(&skins, got);
    const std::string name = index == 0 ? "skinned-light.png" : "skinned-dark.png";
    EXPECT_TRUE(MatchesReferencePicture(got, Reference(name), name, kTolerance, kMaxBeyond));
  }
  // A copy of the list made while a skin waits copies it drawn.
  TSRVSkinManager fresh(nullptr);
  InstallStandardSkins(&fresh);
  TSRVSkinManager copy(nullptr);
  copy.SetSkins(fresh.Skins());
  copy.SetSkinIndex(other);
  EXPECT_EQ(static_cast<TSRVSkin*>(copy.Skins()->GetItem(other))->Elements()->Count(), 21);
  TBitmap got;
  PaintSkinnedControls(&copy, got);
  const std::string name = other == 0 ? "skinned-light.png" : "skinned-dark.png";
  EXPECT_TRUE(MatchesReferencePicture(got, Reference(name), name, kTolerance, kMaxBeyond));
}

TEST(SkinnedControlsPicture, TheZoomPanelInItsTwoIconStyles) {
  TSViroZereEdit editor(nullptr);
  editor.SetBounds(0, 0, 600, 400);
  editor.GetViewProperty()->SetZoomPanelVisible(true);
  auto* panel = dynamic_cast<TSRVZoomPanel*>(editor.GetZoomPanel());
  ASSERT_NE(panel, nullptr);
  panel->SetBounds(0, 0, 170, 20);
  editor.GetViewProperty()->SetZoomPercent(150);
  TBitmap got;
  got.SetPixelFormat(pf24bit);
  got.SetSize(170, 44);
  for (int flat = 0; flat <= 1; ++flat) {
    editor.GetViewProperty()->SetIconStyle(flat ? srvisFlat : srvisNormal);
    TBitmap one;
    one.SetPixelFormat(pf24bit);
    one.SetSize(170, 20);
    panel->DrawTo(one.GetCanvas());
    got.GetCanvas()->Draw(0, flat * 24, &one);
  }
  EXPECT_TRUE(MatchesReferencePicture(got, Reference("zoom-panel.png"), "zoom-panel.png", kTolerance, kMaxBeyond));
}

}  // namespace skinned_controls_picture_test
