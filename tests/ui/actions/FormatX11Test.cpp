// The character and alignment commands in a real window under an X server: Ctrl+B, Ctrl+I and
// Ctrl+U from the keyboard format the selection and the screen shows more ink; Ctrl+E and Ctrl+R
// move the text right on the screen and Ctrl+L back; the bold toggle's checked state (what a tool
// button shows) follows the caret as the arrow keys move it through bold and plain text. CTest
// runs these as test_ui_actions_x11; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/editor/RVEditRVData.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAFontActions.h"
#include "ui/actions/RVAParaActions.h"
#include "ui/actions/RVAStartUp.h"

namespace format_x11_test {

using x11_test_util::RunCommand;
using x11_test_util::WaitUntil;

struct FormatX11 : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TComponent Owner{nullptr};
  TRVStyle Sheet{nullptr};
  TViroZereEdit* Editor = nullptr;
  TActionList* List = nullptr;
  TrvActionFontBold* Bold = nullptr;
  TrvActionFontItalic* Italic = nullptr;
  TrvActionFontUnderline* Underline = nullptr;
  TrvActionAlignLeft* Left = nullptr;
  TrvActionAlignCenter* Center = nullptr;
  TrvActionAlignRight* Right = nullptr;

  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_ui_actions_x11)";
    ASSERT_TRUE(RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    RegisterActions();
    Sheet.UseSound = false;
    Sheet.TextStyles()->Items(0)->SetSize(16);
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(20, 20, 700, 300);
    Editor = new TViroZereEdit(Form.get());
    Editor->SetParent(Form.get());
    Editor->SetBounds(0, 0, 680, 280);
    Editor->SetStyle(&Sheet);
    Editor->AddNL(u"Formatted words", 0, 0);
    Editor->AddNL(u"plain", 0, 0);
    List = new TActionList(&Owner);
    Bold = new TrvActionFontBold(&Owner);
    Italic = new TrvActionFontItalic(&Owner);
    Underline = new TrvActionFontUnderline(&Owner);
    Left = new TrvActionAlignLeft(&Owner);
    Center = new TrvActionAlignCenter(&Owner);
    Right = new TrvActionAlignRight(&Owner);
    const std::pair<TCustomAction*, char> keys[] = {{Bold, 'B'}, {Italic, 'I'}, {Underline, 'U'},
                                                    {Left, 'L'}, {Center, 'E'}, {Right, 'R'}};
    for (auto [a, k] : keys) {
      a->SetShortCut(ShortCut(k, TShiftState{ssCtrl}));
      a->SetActionList(List);
      static_cast<TrvCustomAction*>(a)->Localize();
    }
    Form->HandleNeeded();
    List->SetShortCutWindow(Form.get());
    Form->SetVisible(/*v=*/true);
    ShowWindow(Form->GetHandle(), SW_SHOW);
    SetForegroundWindow(Form->GetHandle());
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(Form->GetHandle()) != 0; }));
    Editor->Format();
    ProcessMessages(100);
    Editor->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return Editor->Focused(); })) << "the editor did not get the keyboard";
  }
  void TearDown() override {
    if (List) List->SetShortCutWindow(nullptr);
    if (Form && Form->HandleAllocated()) ShowWindow(Form->GetHandle(), SW_HIDE);
  }
  void Key(const std::string& Keys) {
    ASSERT_TRUE(RunCommand("xdotool key --clearmodifiers " + Keys)) << Keys;
    ProcessMessages(100);
  }
  // Waits with the event loop going idle in between (the actions update when it waits).
  bool IdleUntil(const std::function<bool()>& Done) {
    for (int i = 0; i < 60; ++i) {
      RunEventLoopFor(50);
      if (Done()) return true;
    }
    return false;
  }
  // The dark pixels of the first line's band on the screen, and their leftmost column.
  struct TInk {
    int Count = 0, LeftMost = -1;
  };
  // Measured with nothing selected (selected text is drawn light on the highlight); the
  // selection comes back afterwards.
  TInk Ink() {
    int s0 = 0, o0 = 0, s1 = 0, o1 = 0;
    Editor->GetRVData()->GetSelectionBounds(s0, o0, s1, o1, false);
    Editor->GetRVData()->SetSelectionBounds(1, 6, 1, 6);
    Editor->Invalidate();
    const TInk r = MeasureInk();
    Editor->GetRVData()->SetSelectionBounds(s0, o0, s1, o1);
    return r;
  }
  TInk MeasureInk() {
    ProcessMessages(50);
    UpdateWindow(Editor->GetHandle());
    TPoint p{0, 0};
    ClientToScreen(Editor->GetHandle(), &p);
    int w = 0, h = 0;
    const std::vector<std::uint32_t> px = GrabScreenPixels(p.X, p.Y, 660, 20, w, h);
    TInk r;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint32_t c = px[static_cast<size_t>(y * w + x)];
        if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 300) {
          ++r.Count;
          if (r.LeftMost < 0 || x < r.LeftMost) r.LeftMost = x;
        }
      }
    return r;
  }
  TFontInfo* FirstRun() { return Sheet.TextStyles()->Items(Editor->GetRVData()->GetItemStyle(0)); }
  TParaInfo* FirstPara() { return Sheet.ParaStyles()->Items(Editor->GetRVData()->GetItemPara(0)); }
};

TEST_F(FormatX11, ShortcutsFormatTheSelectionAsTheScreenShows) {
  Editor->GetRVData()->SetSelectionBounds(0, 1, 0, 16);
  const TInk Plain = Ink();
  ASSERT_GT(Plain.Count, 0) << "the text is not on the screen";
  Key("ctrl+b");
  ASSERT_TRUE(WaitUntil([&] { return FirstRun()->Style.Contains(fsBold); }));
  const TInk BoldInk = Ink();
  EXPECT_GT(BoldInk.Count, Plain.Count) << "bold text shows more ink";
  Key("ctrl+i");
  ASSERT_TRUE(WaitUntil([&] { return FirstRun()->Style.Contains(fsItalic); }));
  Key("ctrl+u");
  ASSERT_TRUE(WaitUntil([&] { return FirstRun()->Style.Contains(fsUnderline); }));
  EXPECT_GT(Ink().Count, BoldInk.Count) << "the underline adds ink";
  // Bold again with the selection bold: it goes.
  Key("ctrl+b");
  ASSERT_TRUE(WaitUntil([&] { return !FirstRun()->Style.Contains(fsBold); }));

  const int LeftEdge = Ink().LeftMost;
  Key("ctrl+e");
  ASSERT_TRUE(WaitUntil([&] { return FirstPara()->Alignment == rvaCenter; }));
  const int CenterEdge = Ink().LeftMost;
  EXPECT_GT(CenterEdge, LeftEdge + 50);
  Key("ctrl+r");
  ASSERT_TRUE(WaitUntil([&] { return FirstPara()->Alignment == rvaRight; }));
  EXPECT_GT(Ink().LeftMost, CenterEdge + 50);
  Key("ctrl+l");
  ASSERT_TRUE(WaitUntil([&] { return FirstPara()->Alignment == rvaLeft; }));
  EXPECT_NEAR(Ink().LeftMost, LeftEdge, 3);
}

TEST_F(FormatX11, TheBoldToggleFollowsTheCaret) {
  // "Formatted" bold, the rest plain.
  Editor->GetRVData()->SetSelectionBounds(0, 1, 0, 10);
  Key("ctrl+b");
  ASSERT_TRUE(WaitUntil([&] { return FirstRun()->Style.Contains(fsBold); }));
  Key("ctrl+Home");
  Key("Right Right");
  ASSERT_TRUE(IdleUntil([&] { return Bold->NativeChecked(); }))
      << "the caret in bold text: style " << Editor->GetCurTextStyleNo() << " item " << Editor->GetCurItemNo()
      << " checked " << Bold->GetChecked();
  Key("ctrl+End");
  ASSERT_TRUE(IdleUntil([&] { return !Bold->NativeChecked(); }))
      << "the caret in plain text: style " << Editor->GetCurTextStyleNo() << " item " << Editor->GetCurItemNo();
  Key("ctrl+Home");
  Key("Right");
  ASSERT_TRUE(IdleUntil([&] { return Bold->NativeChecked(); }));
  EXPECT_FALSE(Italic->NativeChecked());
}

}  // namespace format_x11_test
