// Wheel-button panning of the page-layout editor (the directions its bars allow, steps of the
// drag threshold) and the two icon sets (the same lists in the same order, drawn again at a scale).
#include <gtest/gtest.h>

#include <memory>

#include "pagelayout/SclRView.h"
#include "platform/ui/Input.h"
#include "support/PageLayoutInput.h"
#include "ui/companions/SRVIMouse.h"
#include "ui/companions/SRVImages.h"

namespace panning_icon_sets_test {

struct Panning : page_layout_input::PageLayoutOnPages {};

TEST_F(Panning, TheEditorPansOnlyWhereItsBarsScrollByDragThresholdSteps) {
  Build(3);
  TSRVPanningWindow pan(SRV.get());
  SRV->ScrollBarH->SetMax(0);  // the document fits the window's width
  const TPanOptions o = pan.GetPanOptions();
  EXPECT_TRUE(o.Contains(poVertical));
  EXPECT_FALSE(o.Contains(poHorizontal));
  const int t = std::max(GetSystemMetrics(SM_CXDRAG), 1);
  const int before = SRV->ScrollBarV->GetPosition();
  pan.Pan(0, t - 1);  // less than the threshold moves nothing
  EXPECT_EQ(SRV->ScrollBarV->GetPosition(), before);
  pan.Pan(0, 3 * t);  // straight down: vertical steps although dx is 0
  EXPECT_EQ(SRV->ScrollBarV->GetPosition(), before + 3);
  pan.Pan(-5 * t, 0);
  EXPECT_EQ(SRV->ScrollBarH->GetPosition(), 0);
  // A control that is not the editor keeps the answer of its window's scroll bars.
  TCustomControl plain(nullptr);
  TSRVPanningWindow other(&plain);
  EXPECT_TRUE(other.GetPanOptions().Empty());
}

TEST(IconSets, BothSetsHoldTheSameListsAndScaleCrisply) {
  TdmSRVImages1 classic;
  TdmSRVImages2 flat;
  for (TSRVImageSet* set : {static_cast<TSRVImageSet*>(&classic), static_cast<TSRVImageSet*>(&flat)}) {
    EXPECT_EQ(set->ilNormal->Count(), srvgToolGlyphCount);
    EXPECT_EQ(set->ilDisabled->Count(), srvgToolGlyphCount);
    EXPECT_EQ(set->ilMenuH->Count(), srvgMenuGlyphCount);
    EXPECT_EQ(set->ilMenuV->Count(), srvgMenuGlyphCount);
    EXPECT_EQ(set->ilSearchToolWin->Count(), srvgSearchGlyphCount);
    EXPECT_EQ(set->ilSearchToolWin->GetWidth(), 26);
  }
  EXPECT_EQ(flat.SearchToolWinColor, static_cast<TColor>(0xBD865D));
  EXPECT_EQ(flat.SearchToolDownColor, static_cast<TColor>(0x7E5434));
  EXPECT_EQ(classic.SearchToolDownColor, static_cast<TColor>(0xEED2C1));
  // Every picture draws something (not only its transparent background).
  for (int i = 0; i < classic.ilNormal->Count(); ++i) {
    const TPixelImage img = classic.ilNormal->GetImage(i);
    int opaque = 0;
    for (int y = 0; y < img.Height; ++y)
      for (int x = 0; x < img.Width; ++x) opaque += (img.At(x, y) >> 24) != 0;
    EXPECT_GT(opaque, 8) << "tool picture " << i;
  }
  classic.Rebuild(2);
  EXPECT_EQ(classic.ilNormal->GetWidth(), 32);
  EXPECT_EQ(classic.ilSearchToolWin->GetHeight(), 52);
}

}  // namespace panning_icon_sets_test
