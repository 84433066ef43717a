// A window control hosted in a dialog form's cell: sized by the form's layout, painted inside the
// cell, in the form's tab order, given Enter and Escape back to the form's buttons when it does
// not want them, and freed in order with the form (also when the dialog frees it first). The X11
// cases type into the hosted control and move through the form with real keys (CTest entry
// test_platform_ui_x11); elsewhere they skip.
#include <gtest/gtest.h>

#include "platform/graphics/DeviceContext.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/DlgHost.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"
#include "support/X11TestUtil.h"

namespace {

using x11_test_util::RunCommand;
using x11_test_util::WaitUntil;

// A small text control: keeps what is typed, fills itself with one colour, and says when it goes.
class TTypingControl : public TCustomControl {
 public:
  explicit TTypingControl(bool* Freed = nullptr) : TCustomControl(nullptr), FFreed(Freed) { SetTabStop(true); }
  ~TTypingControl() override {
    if (FFreed) *FFreed = true;
  }
  UnicodeString Text;
  bool WantsAllKeys = false;
  int Returns = 0;
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == WM_GETDLGCODE) {
      Message.Result = DLGC_WANTCHARS | (WantsAllKeys ? DLGC_WANTALLKEYS : 0);
      return;
    }
    TCustomControl::Dispatch(Message);
  }

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override {
    if (Key == VK_RETURN) ++Returns;
    TCustomControl::KeyDown(Key, Shift);
  }
  void KeyPress(WideChar& Key) override {
    if (Key >= u' ') Text += Key;
  }
  void Paint() override {
    GetCanvas()->Brush().SetColor(clRed);
    GetCanvas()->FillRect(GetClientRect());
  }

 private:
  bool* FFreed;
};

// A form with an edit box, the hosted control under it and OK and Cancel.
struct THostForm {
  TDlgForm Form{nullptr};
  TDlgEdit* Edit;
  TDlgWinControlHost* Host;
  TTypingControl* Control;
  TDlgButton *Ok, *Cancel;
  explicit THostForm(bool* Freed = nullptr) {
    Edit = new TDlgEdit(&Form);
    Form.Place(Edit, 0, 0);
    Control = new TTypingControl(Freed);
    Host = new TDlgWinControlHost(&Form, Control);
    Host->SetPreferredSize(220, 90);
    Form.Place(Host, 1, 0);
    Form.SetRowStretch(1, 1);
    Ok = new TDlgButton(&Form, u"OK");
    Ok->SetModalResult(mrOk);
    Ok->SetDefault(true);
    Cancel = new TDlgButton(&Form, u"Cancel");
    Cancel->SetModalResult(mrCancel);
    Cancel->SetCancel(true);
    Form.AddButton(Ok);
    Form.AddButton(Cancel);
  }
};

TEST(DlgHost, TheControlFillsItsCellAndFollowsTheLayout) {
  THostForm f;
  f.Form.EnsureLayout();
  ASSERT_EQ(f.Host->GetControl(), f.Control);
  EXPECT_TRUE(f.Control->HandleAllocated());
  const TRect cell = DlgControlBounds(f.Host);
  EXPECT_GE(cell.Width(), 220);
  EXPECT_GE(cell.Height(), 90);
  EXPECT_EQ(f.Control->GetWidth(), cell.Width());
  EXPECT_EQ(f.Control->GetHeight(), cell.Height());
  EXPECT_GT(DlgControlBounds(f.Host).Top, DlgControlBounds(f.Edit).Top) << "placed in its row";

  // A larger dialog: the stretching row gives the control the room.
  const TSize was = f.Form.GetClientSize();
  f.Form.SetClientSize(was.cx + 200, was.cy + 150);
  f.Form.EnsureLayout();
  EXPECT_EQ(f.Control->GetWidth(), DlgControlBounds(f.Host).Width());
  EXPECT_GE(f.Control->GetWidth(), cell.Width() + 150);
  EXPECT_GE(f.Control->GetHeight(), cell.Height() + 100);
  TRect client;
  ASSERT_TRUE(GetClientRect(f.Control->GetHandle(), &client));
  EXPECT_EQ(client.Width(), f.Control->GetWidth()) << "the window has the control's size";
}

TEST(DlgHost, TheCellShowsWhatTheControlPaints) {
  THostForm f;
  f.Form.Show();
  ASSERT_TRUE(WaitUntil([&] { return f.Form.IsShowing(); }));
  ProcessMessages(50);
  const TPixelImage image = DlgGrabControl(f.Host);
  ASSERT_GT(image.Width, 20);
  ASSERT_GT(image.Height, 20);
  // The middle of the cell is the control's red.
  EXPECT_EQ(image.At(image.Width / 2, image.Height / 2) & 0xFFFFFF, 0xFF0000u);
  f.Form.Hide();
}

TEST(DlgHost, EnterAndEscapeTheControlDoesNotWantPressTheFormsButtons) {
  struct TCase {
    WORD Key;
    bool WantsAllKeys;
    TModalResult Expected;
    int Returns;
  } cases[] = {
      {VK_RETURN, false, mrOk, 0},
      {VK_ESCAPE, false, mrCancel, 0},
      {VK_RETURN, true, mrNone, 1},  // a control that takes Enter keeps it
  };
  for (const TCase& c : cases) {
    THostForm f;
    f.Control->WantsAllKeys = c.WantsAllKeys;
    f.Form.Show();
    ASSERT_TRUE(WaitUntil([&] { return f.Form.IsShowing(); }));
    f.Control->Perform(WM_KEYDOWN, c.Key, 0);
    EXPECT_EQ(f.Form.GetModalResult(), c.Expected) << c.Key;
    EXPECT_EQ(f.Control->Returns, c.Returns);
    f.Form.Hide();
  }
}

TEST(DlgHost, TheControlTakesTheFocusInTheCellsPlace) {
  THostForm f;
  f.Form.Show();
  ASSERT_TRUE(WaitUntil([&] { return f.Form.IsShowing(); }));
  f.Host->SetFocus();
  EXPECT_TRUE(WaitUntil([&] { return f.Control->Focused(); }));
  EXPECT_TRUE(f.Host->Focused());
  const std::vector<TDlgControl*> order = f.Form.TabOrder();
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], f.Edit);
  EXPECT_EQ(order[1], f.Host) << "Tab reaches the control between the edit box and the buttons";
  f.Form.Hide();
}

TEST(DlgHost, TheControlGoesWithTheFormOrBeforeIt) {
  bool freed = false;
  {
    THostForm f(&freed);
    f.Form.EnsureLayout();
  }
  EXPECT_TRUE(freed) << "the form frees the hosted control";

  freed = false;
  THostForm f(&freed);
  f.Form.EnsureLayout();
  delete f.Control;  // a dialog frees it before what it shows
  EXPECT_TRUE(freed);
  EXPECT_EQ(f.Host->GetControl(), nullptr);
  // Another control in the same cell, freed through the host.
  bool second = false;
  auto* other = new TTypingControl(&second);
  f.Host->SetControl(other);
  f.Form.EnsureLayout();
  EXPECT_EQ(other->GetWidth(), DlgControlBounds(f.Host).Width());
  f.Host->FreeControl();
  EXPECT_TRUE(second);
  EXPECT_EQ(f.Host->GetControl(), nullptr);
}

// ---- under a real X server ------------------------------------------------------------------------

struct DlgHostX11 : ::testing::Test {
  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_platform_ui_x11)";
  }
};

TEST_F(DlgHostX11, RealKeysTypeIntoTheHostedControlAndMoveThroughTheForm) {
  THostForm f;
  f.Form.SetActiveControl(f.Host);
  f.Form.Show();
  ASSERT_TRUE(WaitUntil([&] { return f.Form.IsShowing() && DlgFormScreenRect(&f.Form).Right > 0; }));
  f.Host->SetFocus();
  ASSERT_TRUE(WaitUntil([&] { return f.Control->Focused(); }));
  ASSERT_TRUE(RunCommand("xdotool type --delay 20 hello"));
  EXPECT_TRUE(WaitUntil([&] { return f.Control->Text == u"hello"; })) << UnicodeToUtf8(f.Control->Text);

  // Shift+Tab goes back to the edit box, Tab into the control again.
  ASSERT_TRUE(RunCommand("xdotool key shift+Tab"));
  EXPECT_TRUE(WaitUntil([&] { return f.Edit->Focused(); }));
  ASSERT_TRUE(RunCommand("xdotool key Tab"));
  EXPECT_TRUE(WaitUntil([&] { return f.Control->Focused(); }));
  // Enter, which the control does not want, presses OK.
  ASSERT_TRUE(RunCommand("xdotool key Return"));
  EXPECT_TRUE(WaitUntil([&] { return f.Form.GetModalResult() == mrOk; }));
  EXPECT_EQ(f.Control->Text, u"hello") << "Enter typed nothing into the control";
  f.Form.Hide();
}

}  // namespace
