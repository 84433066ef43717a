// The styles dialog in a real window under an X server: the description viewer stands inside the
// dialog, shows the chosen template's description in ink, and follows the dialog's size; the
// tree lists the document's templates. Skipped on other window systems.
#include <gtest/gtest.h>

#include "engine/viewer/RVViroZere.h"
#include "platform/ui/DlgHost.h"
#include "platform/ui/DlgTreeView.h"
#include "support/EditorOnPanel.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVStandardStyles.h"
#include "ui/actions/dialogs/RVStylesDlg.h"

namespace {

using x11_test_util::WaitUntil;

struct StylesDialogX11 : EditorOnPanel {
  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_ui_actions_x11)";
    EditorOnPanel::SetUp();
    Editor.SetUseStyleTemplates(/*Value=*/true);
    for (TRVStandardStyle s : {rvssnNormal, rvssnHeadingN, rvssnQuote})
      InitStandardStyleTemplate(s, 1, Sheet.StyleTemplates()->Add(), nullptr, nullptr, nullptr, &Sheet);
    Editor.AddNL(u"text", 0, 0);
    Editor.Format();
  }
};

// Pixels darker than mid-grey: the description's text.
int InkPixels(const TPixelImage& Image) {
  int n = 0;
  for (std::uint32_t p : Image.Pixels) {
    const int lum = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
    n += lum < 128;
  }
  return n;
}

TEST_F(StylesDialogX11, TheDescriptionIsShownInsideTheDialogAndFollowsItsSize) {
  TfrmRVStyles dlg(nullptr, nullptr);
  dlg.Init(&Editor, nullptr);
  dlg.SelectStyleTemplate(dlg.StyleTemplates()->FindItemByName(u"heading 1"));
  dlg.Show();
  ASSERT_TRUE(WaitUntil([&] { return dlg.IsShowing() && DlgFormScreenRect(&dlg).Right > 0; }));
  EXPECT_EQ(dlg.tv->Count(), 4);  // the root and three templates
  const TRect host = DlgControlBounds(dlg.rvHost);
  TViroZere* rv = dlg.DescriptionViewer();
  ASSERT_TRUE(WaitUntil([&] { return rv->GetWidth() == host.Right - host.Left; }));
  EXPECT_EQ(rv->GetHeight(), host.Bottom - host.Top);
  ASSERT_TRUE(WaitUntil([&] { return InkPixels(DlgGrabControl(dlg.rvHost)) > 200; }))
      << "the description is drawn inside the dialog";
  // A larger dialog gives the viewer the room.
  const int before = rv->GetWidth();
  dlg.SetClientSize(900, 650);
  ASSERT_TRUE(WaitUntil([&] { return rv->GetWidth() > before; }));
  const TRect grown = DlgControlBounds(dlg.rvHost);
  EXPECT_EQ(rv->GetWidth(), grown.Right - grown.Left);
  dlg.Hide();
}

}  // namespace
