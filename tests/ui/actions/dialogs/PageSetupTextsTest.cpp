// The page setup dialog's texts in the panel's language: the orientation box and its choices, and
// the name screen readers give the button beside the paper sizes.
#include <gtest/gtest.h>

#include "platform/ui/DlgForms.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/dialogs/SRVPageSetup.h"
#include "ui/texts/RVALocalize.h"

namespace {

TEST(PageSetupTexts, OrientationAndTheSizesButtonSpeakThePanelsLanguage) {
  struct Case {
    const char16_t* Language;
    const char16_t* MoreSizes;
  } Cases[] = {{nullptr, u"More sizes"}, {u"Russian", u"Другие размеры"}};
  for (const Case& c : Cases) {
    TRVAControlPanel Panel{nullptr};
    if (c.Language) Panel.SetLanguage(c.Language);
    TfrmSRVPageSetup D(nullptr, &Panel);
    EXPECT_EQ(DlgAccessibleName(D.BitBtn1), c.MoreSizes);
    EXPECT_FALSE(D.rgOrientation->GetCaption().empty());
    EXPECT_EQ(D.rgOrientation->Items().Count(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(D.rgOrientation->Items().Items(i).Caption.empty()) << i;
    EXPECT_EQ(D.rgOrientation->Items().Items(0).Caption, GetRVAMessageText(rvam_pg_Portrait, &Panel));
    if (c.Language) {
      EXPECT_EQ(D.rgOrientation->GetCaption().find(u"Orientation"), UnicodeString::npos);
    }
  }
}

}  // namespace
