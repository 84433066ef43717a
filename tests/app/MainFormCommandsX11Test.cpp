// The main window driven by real keys and clicks under an X server: text typed and made bold
// from the tool bar, a table inserted from the Table menu, and a tool bar dragged to another
// place that comes back there when the window is made again. Screenshots of each step are kept
// beside the test program (mainwindow-*.png) to look at; nothing compares them; what a screenshot
// holds, and its failures, are checked once with the window's menu. CTest runs these
// as the X11 entry of the program's tests; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/MainFormProbe.h"
#include "app/uSettings.h"
#include "engine/document/RVItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "pagelayout/SclRView.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/GuiSession.h"
#include "support/X11Screenshot.h"
#include "support/X11TestUtil.h"

namespace main_commands_x11_test {

using x11_test_util::IdleUntil;
using x11_test_util::RunCommand;
using x11_test_util::SaveScreenshot;
using x11_test_util::WaitUntil;

std::string Center(const TRect& R) {
  return std::to_string((R.Left + R.Right) / 2) + " " + std::to_string((R.Top + R.Bottom) / 2);
}

struct MainWindowX11 : ::testing::Test {
  std::filesystem::path Store;
  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (the program's X11 test entry)";
    ASSERT_TRUE(RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    // In a folder of its own: the settings store takes no file straight in a folder open to all.
    std::string templ = (std::filesystem::temp_directory_path() / "tavrelo-mwcmd-x11-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    Store = std::filesystem::path(templ) / "settings.conf";
    ProgramSettings().Load(UnicodeString(Store.u16string()));
  }
  void TearDown() override {
    TCustomForm::ShowModalHook = nullptr;
    TDlgForm::ShowModalHook = nullptr;
    if (!Store.empty()) std::filesystem::remove_all(Store.parent_path());
  }
  static void Screenshot(const std::string& Name) { SaveScreenshot("mainwindow-" + Name + ".png"); }
  std::unique_ptr<TMainForm> ShowMain() {
    auto form = std::make_unique<TMainForm>(nullptr);
    form->Show();
    EXPECT_TRUE(IdleUntil([&] { return form->HasBeenPainted() && Probe(form).ToolBar7()->GetVisible(); }))
        << "the window was not painted";
    return form;
  }
  std::vector<int> BandTags(TMainForm& Form) {
    std::vector<int> r;
    for (int n = 0; n < Probe(Form).CoolBar1()->BandCount(); ++n)
      r.push_back(Probe(Form).CoolBar1()->BandToolBar(n)->GetTag());
    return r;
  }
  std::vector<int> BandBreaks(TMainForm& Form) {
    std::vector<int> r;
    for (int n = 0; n < Probe(Form).CoolBar1()->BandCount(); ++n)
      r.push_back(Probe(Form).CoolBar1()->BandStyle(n) & RBBS_BREAK);
    return r;
  }
};

TEST_F(MainWindowX11, BoldFromTheToolBarTableFromTheMenuAndAMovedBarKept) {
  std::vector<int> tags, breaks;
  {
    std::unique_ptr<TMainForm> form = ShowMain();
    TCustomViroZereEdit* edit = form->ActiveTabEditor()->GetViroZereEdit();
    form->ActiveTabEditor()->SetFocus();
    ASSERT_TRUE(IdleUntil([&] { return form->ActiveTabEditor()->Focused() || edit->Focused(); }))
        << "the editor did not get the keyboard";
    ASSERT_TRUE(RunCommand("xdotool type --delay 30 'Hello world'"));
    ASSERT_TRUE(IdleUntil([&] {
      return edit->GetItemCount() > 0 && edit->GetItemText(0).find(u"world") != UnicodeString::npos;
    })) << "the typed text did not arrive";
    ASSERT_TRUE(RunCommand("xdotool key --clearmodifiers ctrl+a"));
    ASSERT_TRUE(IdleUntil([&] { return edit->SelectionExists(); }));

    // Bold from the tool bar's button.
    TCustomAction* bold = form->FindCommand(u"TrvActionFontBold");
    ASSERT_NE(bold, nullptr);
    TToolButton* button = Probe(form).ToolBar2()->FindButton(bold);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(IdleUntil([&] { return button->ScreenRect().Right > 0; }));
    ASSERT_TRUE(RunCommand("xdotool mousemove " + Center(button->ScreenRect()) + " click 1"));
    auto isBold = [&] {
      const int s = edit->GetItemStyle(0);
      return s >= 0 && edit->GetStyle()->TextStyles()->Items(s)->Style.Contains(fsBold);
    };
    EXPECT_TRUE(IdleUntil(isBold)) << "the tool bar's Bold did not make the text bold";
    Screenshot("bold");

    // A table from the Table menu (the dialog's OK pressed for the person).
    TCustomForm::ShowModalHook = [](TCustomForm& F) { F.SetModalResult(mrOk); };
    TDlgForm::ShowModalHook = [](TDlgForm& F) { F.SetModalResult(mrOk); };
    ASSERT_TRUE(RunCommand("xdotool key --clearmodifiers ctrl+End"));
    TMenuEntry* tableMenu = Probe(form).MainMenu1()->Items().Find(u"mitTable");
    ASSERT_NE(tableMenu, nullptr);
    ASSERT_TRUE(RunCommand("xdotool mousemove " + Center(tableMenu->ScreenRect()) + " click 1"));
    ASSERT_TRUE(IdleUntil([&] { return tableMenu->IsMenuOpen(); })) << "the Table menu did not open";
    Screenshot("table-menu");
    TMenuEntry& insertTable = tableMenu->Items(0);
    ASSERT_EQ(insertTable.GetAction(), form->FindCommand(u"TrvActionInsertTable"));
    ASSERT_TRUE(IdleUntil([&] { return insertTable.ScreenRect().Right > 0; }));
    ASSERT_TRUE(RunCommand("xdotool mousemove " + Center(insertTable.ScreenRect()) + " click 1"));
    auto hasTable = [&] {
      for (int i = 0; i < edit->GetItemCount(); ++i)
        if (edit->GetItemStyle(i) == ItemKindTable) return true;
      return false;
    };
    EXPECT_TRUE(IdleUntil(hasTable)) << "no table was inserted";
    TCustomForm::ShowModalHook = nullptr;
    TDlgForm::ShowModalHook = nullptr;
    Screenshot("table");

    // The Table bar dragged by its handle up beside the Main bar.
    const std::vector<int> before = BandTags(*form);
    const TRect from = Probe(form).ToolBar3()->ScreenRect(), to = Probe(form).ToolBar1()->ScreenRect();
    ASSERT_GT(from.Right, from.Left);
    const int hx = from.Left + 4, hy = (from.Top + from.Bottom) / 2;
    const int tx = to.Right + 40, ty = (to.Top + to.Bottom) / 2;
    std::string drag = "xdotool mousemove " + std::to_string(hx) + " " + std::to_string(hy) + " mousedown 1";
    for (int step = 1; step <= 10; ++step)
      drag += " sleep 0.05 mousemove " + std::to_string(hx + (tx - hx) * step / 10) + " " +
              std::to_string(hy + (ty - hy) * step / 10);
    drag += " sleep 0.1 mouseup 1";
    ASSERT_TRUE(RunCommand(drag));
    ASSERT_TRUE(IdleUntil([&] { return BandTags(*form) != before; })) << "the bar did not move";
    // The release saved the layout.
    ASSERT_TRUE(IdleUntil([&] { return ProgramSettings().ReadToolBarOrder(1) == BandTags(*form)[1]; }));
    Screenshot("moved-bar");
    tags = BandTags(*form);
    breaks = BandBreaks(*form);
    for (int n = 0; n < 7; ++n) {
      EXPECT_EQ(ProgramSettings().ReadToolBarOrder(n), tags[static_cast<std::size_t>(n)]) << n;
      EXPECT_EQ(ProgramSettings().ReadToolBarFlag(n) & RBBS_BREAK, breaks[static_cast<std::size_t>(n)]) << n;
    }
    form->ActiveTabEditor()->GetViroZereEdit()->SetModified(/*Value=*/false);
  }
  // The window made again: the bars where the person left them.
  std::unique_ptr<TMainForm> again = ShowMain();
  EXPECT_EQ(BandTags(*again), tags);
  EXPECT_EQ(BandBreaks(*again), breaks);
  Screenshot("restarted");
}

// A screenshot holds what the screen shows, an open menu included, in the file it was written to;
// one that cannot be taken or written fails nothing but says so on stderr (rows: the roads to a
// failure).
TEST_F(MainWindowX11, X11_AScreenshotHoldsTheOpenMenuAndAFailureIsOnlySaid) {
  std::unique_ptr<TMainForm> form = ShowMain();
  TMenuEntry* tableMenu = Probe(*form).MainMenu1()->Items().Find(u"mitTable");
  ASSERT_NE(tableMenu, nullptr);
  ASSERT_TRUE(RunCommand("xdotool mousemove " + Center(tableMenu->ScreenRect()) + " click 1"));
  ASSERT_TRUE(IdleUntil([&] { return tableMenu->IsMenuOpen() && tableMenu->Items(0).ScreenRect().Right > 0; }));
  ProcessMessages(100);
  const TRect entry = tableMenu->Items(0).ScreenRect();
  const std::filesystem::path png = Store.parent_path() / "screen.png";
  const TPixelImage open = SaveScreenshot(png);
  ASSERT_FALSE(open.Empty());
  std::ifstream in(png, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const TPixelImage read = DecodePng(bytes);
  EXPECT_EQ(read.Width, open.Width);
  EXPECT_TRUE(read.Pixels == open.Pixels) << "the file does not hold the picture taken";
  // Escape leaves the menu bar holding the keyboard, as the window then goes (its status tip
  // cleared then reached the window's remains).
  ASSERT_TRUE(RunCommand("xdotool key Escape"));
  ASSERT_TRUE(IdleUntil([&] { return !tableMenu->IsMenuOpen(); }));
  ProcessMessages(100);
  const TPixelImage closed = SaveScreenshot(png);
  ASSERT_EQ(closed.Width, open.Width);
  int differ = 0;
  for (int y = entry.Top; y < entry.Bottom; ++y)
    for (int x = entry.Left; x < entry.Right; ++x) differ += open.At(x, y) != closed.At(x, y);
  EXPECT_GT(differ, entry.Width() * entry.Height() / 10) << "the open menu's entry is not in the screenshot";

  const struct {
    const char* Road;
    std::filesystem::path Png;
    std::uintptr_t Window;
    bool Taken;
  } failures[] = {
      {"a folder that is not there", Store.parent_path() / "missing" / "screen.png", 0, true},
      {"a window that is not there", Store.parent_path() / "gone.png", 0x7FFFFFF, false},
  };
  for (const auto& f : failures) {
    ::testing::internal::CaptureStderr();
    const TPixelImage shot = SaveScreenshot(f.Png, f.Window);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(shot.Empty(), !f.Taken) << f.Road;
    EXPECT_FALSE(std::filesystem::exists(f.Png)) << f.Road;
    EXPECT_NE(said.find("no screenshot " + f.Png.string()), std::string::npos) << f.Road << ": " << said;
  }
}

}  // namespace main_commands_x11_test
