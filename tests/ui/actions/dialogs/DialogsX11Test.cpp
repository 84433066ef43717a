// Dialogs in real windows under an X server: a Farsi dialog laid out right to left, Tab moving
// through every control, the colour popup opening above its combo near the screen's bottom edge
// and closing without a choice on a click outside; and (under QT_SCALE_FACTOR=2) a dialog drawn
// at the screen's own pixels with its images scaled. Skipped on other window systems.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Input.h"
#include "platform/ui/StdDialogs.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/dialogs/RVColorCombo.h"
#include "ui/actions/dialogs/RVDlgBase.h"
#include "ui/texts/RVALocalize.h"

namespace {

using x11_test_util::RunCommand;
using x11_test_util::WaitUntil;

// Puts a small form of two labelled fields, a check box and an OK button into a real window and
// reads back its geometry, focus or pixels. The fixture registers the actions once for the suite
// and skips where the window system is not xcb. Positions mean nothing until the window is up, so
// the tests go through Shown first. Keys and clicks come from outside the process through xdotool,
// so their effects are polled for with WaitUntil.
class TfrmX11Sample : public TfrmRVBase {
 public:
  explicit TfrmX11Sample(TRVAControlPanel* Panel) : TfrmRVBase(nullptr, Panel) {
    lbl = new TDlgLabel(this, u"&Before:");
    se = new TRVSpinEdit(this);
    lbl->SetFocusControl(se);
    Place(lbl, 0, 0);
    Place(se, 0, 1);
    auto* lblColor = new TDlgLabel(this, u"&Color:");
    color = new TRVColorCombo(this);
    lblColor->SetFocusControl(color);
    Place(lblColor, 1, 0);
    Place(color, 1, 1);
    check = new TDlgCheckBox(this, u"&Keep");
    Place(check, 2, 0, 1, 2);
    ok = new TDlgButton(this, u"OK");
    ok->SetModalResult(mrOk);
    AddButton(ok);
    SetActiveControl(se);
    FormCreate();
  }
  TDlgLabel* lbl;
  TRVSpinEdit* se;
  TRVColorCombo* color;
  TDlgCheckBox* check;
  TDlgButton* ok;
};

struct DialogsX11 : ::testing::Test {
  static void SetUpTestSuite() { RegisterActions(); }
  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_ui_actions_x11)";
  }
  // The showing flag alone is not enough: the screen rectangle must have a positive right edge too
  // before a test may rely on positions.
  static bool Shown(TDlgForm& Form) {
    Form.Show();
    return WaitUntil([&] { return Form.IsShowing() && DlgFormScreenRect(&Form).Right > 0; });
  }
};

TEST_F(DialogsX11, AFarsiDialogIsLaidOutRightToLeft) {
  TRVAControlPanel panel(nullptr);
  panel.SetLanguage(u"Farsi");
  TfrmX11Sample frm(&panel);
  ASSERT_TRUE(Shown(frm));
  EXPECT_TRUE(frm.GetRightToLeft());
  // The label is in column 0 and the edit in column 1, so mirrored columns put the label's left
  // edge beyond the edit's right edge.
  EXPECT_GT(DlgControlBounds(frm.lbl).Left, DlgControlBounds(frm.se).Right) << "the label stands at the right";
  TRVAControlPanel english(nullptr);
  english.SetLanguage(u"English (US)");
  TfrmX11Sample ltr(&english);
  ASSERT_TRUE(Shown(ltr));
  // The same form in English is the counter-check: without it, a layout that was mirrored whatever
  // the language would pass.
  EXPECT_LT(DlgControlBounds(ltr.lbl).Right, DlgControlBounds(ltr.se).Left);
}

TEST_F(DialogsX11, TabReachesEveryControl) {
  TfrmX11Sample frm(nullptr);
  ASSERT_TRUE(Shown(frm));
  frm.se->SetFocus();
  ASSERT_TRUE(WaitUntil([&] { return frm.se->Focused(); }));
  std::vector<TDlgControl*> reached{frm.se};
  // Three controls remain after the spin edit, so four presses leave one to spare.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(RunCommand("xdotool key Tab"));
    TDlgControl* now = nullptr;
    WaitUntil([&] {
      // The old focus may still be in place when the poll runs, so a control counts only if it
      // differs from the last one reached. If focus lands elsewhere, now stays null and the loop
      // goes on to the next Tab.
      for (TDlgControl* c : {static_cast<TDlgControl*>(frm.se), static_cast<TDlgControl*>(frm.color),
                             static_cast<TDlgControl*>(frm.check), static_cast<TDlgControl*>(frm.ok)})
        if (c->Focused() && c != reached.back()) now = c;
      return now != nullptr;
    });
    if (now) reached.push_back(now);
  }
  // Only presence is checked here, so a change in the tab order alone does not fail the test.
  for (TDlgControl* c : {static_cast<TDlgControl*>(frm.color), static_cast<TDlgControl*>(frm.check),
                         static_cast<TDlgControl*>(frm.ok)}) {
    EXPECT_NE(std::find(reached.begin(), reached.end(), c), reached.end()) << UnicodeToUtf8(c->ClassName());
    EXPECT_FALSE(DlgAccessibleName(c).empty());
  }
}

TEST_F(DialogsX11, ThePopupOpensAboveItsComboNearTheBottomAndAClickOutsideAppliesNothing) {
  TfrmX11Sample frm(nullptr);
  const std::vector<TMonitorRects> screens = GetMonitorRects();
  ASSERT_FALSE(screens.empty());
  const TRect wa = screens[0].WorkArea;
  frm.EnsureLayout();
  // EnsureLayout has run by now, so the client height is the laid-out one; ten pixels are left
  // between the client area and the bottom of the work area.
  frm.MoveTo(wa.Left + 100, wa.Bottom - frm.GetClientSize().cy - 10);
  ASSERT_TRUE(Shown(frm));
  int changes = 0;
  frm.color->OnColorChange = [&](TObject*) { ++changes; };
  frm.color->DropDown();
  TfrmColor* popup = frm.color->GetPopup();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return popup->IsShowing(); }));
  const TRect combo = frm.color->ScreenBounds();
  const TRect shown = DlgFormScreenRect(popup);
  EXPECT_LE(shown.Bottom, combo.Top) << "no room below: the popup opens above its combo";
  EXPECT_GE(shown.Top, wa.Top);
  // A click far from the popup, once the double-click time has passed, closes it unchosen.
  ProcessMessages(static_cast<int>(GetDoubleClickTime()) + 100);
  const int x = wa.Left + 5, y = wa.Top + 5;
  ASSERT_TRUE(RunCommand("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"));
  EXPECT_TRUE(WaitUntil([&] { return frm.color->GetPopup() == nullptr; }));
  // The closing must not report a colour either, so the handler set above has to stay uncalled.
  EXPECT_EQ(changes, 0);
}

TEST_F(DialogsX11, HiDpiDialogDrawsAtTheScreensPixels) {
  TfrmX11Sample frm(nullptr);
  ASSERT_TRUE(Shown(frm));
  if (frm.GetCurrentPPI() < 192) GTEST_SKIP() << "needs QT_SCALE_FACTOR=2 (CTest entry test_ui_actions_hidpi)";
  EXPECT_EQ(frm.GetImageScale(), 2);
  TImageList il(16, 16);
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(16, 16);
  il.AddMasked(&b, static_cast<TColor>(0xFF00FF));
  frm.ScaleImageList(&il);
  EXPECT_EQ(il.GetWidth(), 32) << "a 16 x 16 list becomes 32 x 32 at scale 2";
  frm.color->SetAutoColor(clWindowText);
  frm.color->SetChosenColor(clWindowText);
  const TPixelImage image = DlgGrabControl(frm.color);
  // GetWidth counts units of the form while the picture is in screen pixels, hence the factor of
  // 2.
  ASSERT_EQ(image.Width, 2 * frm.color->GetWidth());
  // Enlarged pixels would come in uniform 2 x 2 blocks; the caption's edges drawn at the screen's
  // pixels do not.
  int mixed = 0;
  // Steps over aligned 2 x 2 blocks; the + 1 in both conditions keeps an odd last row or column
  // from reading outside the picture. A block counts once however many of its pixels differ.
  for (int y = 0; y + 1 < image.Height; y += 2)
    for (int x = 0; x + 1 < image.Width; x += 2) {
      const std::uint32_t p = image.At(x, y);
      if (image.At(x + 1, y) != p || image.At(x, y + 1) != p || image.At(x + 1, y + 1) != p) ++mixed;
    }
  EXPECT_GT(mixed, 10);
}

}  // namespace
