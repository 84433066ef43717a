// The program's main window in a working session under a real X server, as a new user meets it:
// the base of the session tests of tests/app. SetUp skips the test without an X server, fails it
// without xdotool, and gives it a folder of its own in the build's test output (Dir) holding a
// fresh, empty settings folder that XDG_CONFIG_HOME names for the test, the settings record loaded
// from it, on the keyboard layout the tests type on. ShowMain makes the window (in the language
// LANGUAGE names, when the test sets it) and waits until it is painted and its document has the
// keyboard; the helpers give the editor the keyboard, type, click, press and choose from the menus
// through the window system's own input, finding entries by their names and actions, not by their
// captions; RecordBoxes answers the message boxes and keeps their texts.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/MainFormProbe.h"
#include "app/uSettings.h"
#include "engine/document/RVItem.h"
#include "engine/editor/RVEdit.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/StdDialogs.h"
#include "support/ScopedEnv.h"
#include "support/X11Screenshot.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAFuncs.h"

struct MainWindowSession : ::testing::Test {
  std::filesystem::path Dir;
  // The prefix of the screenshots' names (<ShotPrefix>-<name>.png in Dir).
  std::string ShotPrefix = "session";

  // The test's folder is <test output>/app_x11-<pid>/Folder.
  explicit MainWindowSession(std::string Folder = "session") : FFolder(std::move(Folder)) {}

  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (the program's X11 test entry)";
    ASSERT_TRUE(x11_test_util::RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    // The keyboard's layout the one the tests type on, whatever a test before left (a session on
    // another layout sets its own after this, before its window exists).
    ASSERT_TRUE(x11_test_util::RunCommand("setxkbmap us")) << "setxkbmap is missing: scripts/setup.sh installs it";
    // No key left down by a test before: the server would repeat it into this session's window.
    if (const std::string held = x11_test_util::HeldKeys(/*Release=*/true); !held.empty())
      std::printf("keys held down before the session, let go: %s", held.c_str());
    Dir = std::filesystem::path(TAVRELO_TEST_OUTPUT) / ("app_x11-" + std::to_string(::getpid())) / FFolder;
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir / "config");
    FConfigHome = std::make_unique<TScopedEnv>("XDG_CONFIG_HOME", (Dir / "config").c_str());
    ProgramSettings().Load();
  }
  void TearDown() override {
    if (FKeptBoxProc) RVAMessageBoxProc = FKeptBoxProc;
    FKeptBoxProc = nullptr;
    FConfigHome.reset();
  }

  // The message boxes shown from RecordBoxes() on, each answered No. Called before the window
  // exists, so that what the window adds to the boxes is seen.
  std::vector<std::string> Boxes;
  void RecordBoxes() {
    FKeptBoxProc = RVAMessageBoxProc;
    RVAMessageBoxProc = [this](const UnicodeString& Text, const UnicodeString&, int) {
      Boxes.push_back(UnicodeToUtf8(Text));
      return IDNO;
    };
  }

  // The whole screen into Dir as <ShotPrefix>-<Name>.png.
  void Screenshot(const std::string& Name) const {
    x11_test_util::SaveScreenshot(Dir / (ShotPrefix + "-" + Name + ".png"));
  }

  // The main window, shown and painted, its document holding the keyboard.
  static std::unique_ptr<TMainForm> ShowMain() {
    auto form = std::make_unique<TMainForm>(nullptr);
    form->Show();
    EXPECT_TRUE(x11_test_util::IdleUntil([&] {
      return form->HasBeenPainted() && Probe(form).ToolBar7()->GetVisible() &&
             (form->ActiveTabEditor()->Focused() || form->ActiveInnerEditor()->Focused());
    })) << "the window was not painted, or its document did not get the keyboard";
    return form;
  }

  static std::string Center(const TRect& R) {
    return std::to_string((R.Left + R.Right) / 2) + " " + std::to_string((R.Top + R.Bottom) / 2);
  }
  // A click at R's centre, from another process at once (true when xdotool ran).
  static bool Click(const TRect& R, int Button = 1) {
    return x11_test_util::RunCommand("xdotool mousemove " + Center(R) + " click " + std::to_string(Button));
  }
  // The same from the background, so that it arrives while a modal loop runs here.
  static void ClickLater(const TRect& R) {
    std::system(("(xdotool mousemove " + Center(R) + " click 1) > /dev/null 2>&1 &").c_str());
  }
  // Presses keys (xdotool's names, modifiers of the keyboard cleared first).
  static bool Keys(const std::string& K) { return x11_test_util::RunCommand("xdotool key --clearmodifiers " + K); }
  // Types Text as keys (no single quote in it). xdotool reads the text in a UTF-8 locale, whatever
  // the desktop's language (in a locale not installed it reads nothing but ASCII).
  static bool Type(const std::string& Text) {
    return x11_test_util::RunCommand("LC_ALL=C.UTF-8 xdotool type --delay 30 '" + Text + "'");
  }
  // Gives the current editor the keyboard (no window manager hands it back after a dialog); true
  // once it has it.
  static bool FocusEditor(TMainForm& Form) {
    SetForegroundWindow(Form.GetHandle());
    Form.ActiveTabEditor()->SetFocus();
    return x11_test_util::IdleUntil(
        [&] { return Form.ActiveTabEditor()->Focused() || Form.ActiveInnerEditor()->Focused(); });
  }

  // Opens the menu of the bar named Menu and clicks its entry bound to Action (or named Entry).
  static void ChooseFromMenu(TMainForm& Form, const UnicodeString& Menu, TBasicAction* Action,
                             const UnicodeString& Entry = u"") {
    TMenuEntry* menu = Probe(Form).MainMenu1()->Items().Find(Menu);
    ASSERT_NE(menu, nullptr) << UnicodeToUtf8(Menu);
    ASSERT_TRUE(Click(menu->ScreenRect()));
    ASSERT_TRUE(x11_test_util::IdleUntil([&] { return menu->IsMenuOpen(); }))
        << "the menu did not open: " << UnicodeToUtf8(Menu);
    TMenuEntry* item = nullptr;
    for (int i = 0; i < menu->Count() && !item; ++i)
      if ((Action && menu->Items(i).GetAction() == Action) || (!Entry.empty() && menu->Items(i).Name == Entry))
        item = &menu->Items(i);
    ASSERT_NE(item, nullptr) << "no such entry in " << UnicodeToUtf8(Menu);
    ASSERT_TRUE(x11_test_util::IdleUntil([&] { return item->ScreenRect().Right > 0; }));
    ASSERT_TRUE(Click(item->ScreenRect()));
  }

  // The number of tables among the items of Edit's document, and the first text item holding
  // Text (-1: none).
  static int TableCount(TCustomViroZereEdit* Edit) {
    int n = 0;
    for (int i = 0; i < Edit->GetItemCount(); ++i) n += Edit->GetItemStyle(i) == ItemKindTable;
    return n;
  }
  static int ItemWith(TCustomViroZereEdit* Edit, const UnicodeString& Text) {
    for (int i = 0; i < Edit->GetItemCount(); ++i)
      if (Edit->GetItemStyle(i) >= 0 && Edit->GetItemText(i).find(Text) != UnicodeString::npos) return i;
    return -1;
  }

  // The view's client area drawn again whole, as a picture.
  static TPixelImage ViewPicture(TSViroZereEdit* Srv) {
    Srv->UpdateRect(Srv->Pages.ClientRect);
    Srv->bClientRect->Flush();
    return Srv->bClientRect->ToPixels();
  }
  // The first lines of page 1's main text in Plain, drawn before a header is opened, and in
  // Faded, drawn while it is: how many pixels of the text there are in Plain (Ink), and how many
  // pixels of Faded are not Plain's moved the fade's part of the way to white (Moved: the faded
  // text drawn elsewhere or over itself). Caret, the main text's caret inverted into Plain (empty
  // when the blinking caret was off), is left out. Plain is drawn with the caret off any field: a
  // field at the caret is shaded while the text has the keyboard, and rightly not once the
  // header has it.
  struct TFadeReading {
    int Ink = 0, Moved = 0;
  };
  static TFadeReading ReadFade(TSViroZereEdit* Srv, const TPixelImage& Plain, const TPixelImage& Faded,
                               const TRect& Caret) {
    const TRect client = Srv->Pages.ClientRect, page = Srv->Pages.GetPageClientRect(1);
    const double z = Srv->Pages.GetZoomPercent(1) / 100.0;
    const int left = page.Left - client.Left + static_cast<int>((Srv->Pages.GetLeftMargin100Pix(1) + 2) * z);
    const int top = std::max(0, page.Top - client.Top + static_cast<int>((Srv->Pages.GetHeaderOffs(1) + 2) * z));
    const int right = std::min(Plain.Width, left + static_cast<int>((Srv->Pages.RectRich(1).Width() - 4) * z));
    const int bottom = std::min(Plain.Height, top + static_cast<int>(40 * z));
    TFadeReading r;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        if (x >= Caret.Left - 1 && x <= Caret.Right && y >= Caret.Top - 1 && y <= Caret.Bottom) continue;
        r.Ink += (Plain.At(x, y) & 0xFFFFFF) != 0xFFFFFF;
        bool off = false;
        for (int shift : {0, 8, 16}) {
          const int was = static_cast<int>(Plain.At(x, y) >> shift & 0xFF);
          const int now = static_cast<int>(Faded.At(x, y) >> shift & 0xFF);
          off = off || std::abs(now - (was + (255 - was) * TSViroZereEdit::MainTextFadeAlpha / 255)) > 2;
        }
        r.Moved += off;
      }
    return r;
  }

 private:
  std::string FFolder;
  std::unique_ptr<TScopedEnv> FConfigHome;
  std::function<int(const UnicodeString&, const UnicodeString&, int)> FKeptBoxProc;
};
