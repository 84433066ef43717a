// The program itself under a real X server with a light window manager: a second start hands
// its file to the running window and exits, two paths open in two tabs, and closing the window
// ends the program normally. The program writes its tabs to a file for these tests
// (TAVRELOPAD_STATE_FILE); xdotool finds its windows.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/ui/GuiSession.h"
#include "support/FileSums.h"
#include "support/Patience.h"
#include "support/StartedProgram.h"
#include "support/X11Screenshot.h"
#include "support/X11TestUtil.h"

namespace main_window_x11_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using started_program::Start;
using started_program::WaitExit;

std::string Shell(const std::string& Command) {
  std::string out;
  if (FILE* p = ::popen(Command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

// Whether the picture holds more than N colours.
bool MoreColoursThan(const TPixelImage& Picture, std::size_t N) {
  std::unordered_set<std::uint32_t> seen;
  for (const std::uint32_t c : Picture.Pixels)
    if (seen.insert(c).second && seen.size() > N) return true;
  return false;
}

bool WaitFor(const std::function<bool()>& Done, int Seconds = patience::Seconds) {
  return patience::Until(
      Done, [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }, Seconds);
}

class ProgramX11 : public testing::Test {
 protected:
  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs a real X server (tests/checks/xvfb.sh)";
    if (std::system("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
    Dir = fs::path(TAVRELO_TEST_OUTPUT) / ("app_x11-" + std::to_string(::getpid())) /
          testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    // The runtime folder short, as the system's is (socket names are limited in length).
    char runtime[] = "/tmp/tavrelopad-x11-XXXXXX";
    ASSERT_NE(::mkdtemp(runtime), nullptr);
    Runtime = runtime;
    Env = {"XDG_RUNTIME_DIR=" + Runtime, "XDG_CONFIG_HOME=" + (Dir / "config").string(),
           "XDG_CACHE_HOME=" + (Dir / "cache").string(), "TAVRELOPAD_STATE_FILE=" + (Dir / "state").string(),
           "QT_QPA_PLATFORM=xcb"};
    // A light window manager, as on a desktop, when one is installed.
    if (std::system("command -v openbox > /dev/null") == 0) {
      // The mark a manager of an earlier test left on the root window goes first: read before the
      // new manager had taken the screen, it let a window be mapped too early.
      Shell("xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null");
      Wm = Start({Shell("command -v openbox").substr(0, Shell("command -v openbox").find('\n')), "--sm-disable"}, {});
      // The program starts once the window manager has taken the screen (it names its check
      // window on the root window then): a window mapped while the manager was still starting
      // stayed unmapped for good, a plain toolkit program's as well (the manager's own race, met
      // on a loaded machine where it took longer than a fixed wait).
      WaitFor([] {
        return Shell("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") != std::string::npos;
      });
    }
  }
  void TearDown() override {
    for (pid_t p : Started)
      if (::kill(p, 0) == 0) {
        ::kill(p, SIGTERM);
        WaitExit(p, 10);
      }
    if (Wm > 0) {
      ::kill(Wm, SIGTERM);
      WaitExit(Wm, 5);
    }
    if (!Runtime.empty()) fs::remove_all(Runtime);
  }
  pid_t Program(const std::vector<std::string>& Files) {
    std::vector<std::string> args{TAVRELO_PROGRAM};
    for (const std::string& f : Files) args.push_back(f);
    const pid_t p = Start(args, Env);
    Started.push_back(p);
    return p;
  }
  std::string State() { return ReadWholeFile(Dir / "state"); }
  int VisibleWindows() {
    const std::string out = Shell("xdotool search --onlyvisible --class tavrelopad 2>/dev/null");
    int n = 0;
    for (char c : out) n += c == '\n';
    return n;
  }
  // What a person would look at when the program's window is not seen: whether the program and
  // the window manager still run, and every window of the program's class with its map state.
  std::string WhyNoWindow(pid_t Program) {
    auto state = [](pid_t p) { return std::string(p < 0 ? "none" : ::kill(p, 0) == 0 ? "running" : "ended"); };
    std::string out = "program " + state(Program) + ", window manager " + state(Wm) + "; windows of its class:";
    std::istringstream ids(Shell("xdotool search --class tavrelopad 2>&1"));
    for (std::string id; std::getline(ids, id);)
      out += "\n  " + id + ": " +
             Shell("xwininfo -id " + id + " 2>&1 | grep -E 'Map State|geometry|xwininfo:' | tr '\\n' ' '");
    return out;
  }
  fs::path Dir;
  std::string Runtime;
  std::vector<std::string> Env;
  std::vector<pid_t> Started;
  pid_t Wm = -1;
};

TEST_F(ProgramX11, X11_ASecondStartHandsItsFileToTheRunningWindowAndExits) {
  std::ofstream(Dir / "a.txt") << "first";
  std::ofstream(Dir / "b.txt") << "second";
  const pid_t first = Program({(Dir / "a.txt").string()});
  ASSERT_TRUE(WaitFor([&] { return State().rfind("tabs=1", 0) == 0; }, 120)) << State();
  ASSERT_TRUE(WaitFor([&] { return VisibleWindows() == 1; }))
      << VisibleWindows() << " windows shown; " << WhyNoWindow(first);
  EXPECT_TRUE(fs::exists(Dir / "config" / "tavrelopad" / "settings.ini")) << "the first start wrote its settings";
  const auto launched = Clock::now();
  const pid_t second = Program({(Dir / "b.txt").string()});
  // The hand-over takes a fraction of a second on a quiet machine; the bound leaves room for a
  // loaded one (the sanitizer build took 5 s beside compilers on every core). The time is printed.
  const int code = WaitExit(second, patience::Seconds);
  const double exitMs = std::chrono::duration<double, std::milli>(Clock::now() - launched).count();
  EXPECT_EQ(code, 0) << "the second start exits 0 within " << patience::Seconds << " s (-1: it did not end)";
  ASSERT_TRUE(WaitFor([&] { return State().rfind("tabs=2 current=1", 0) == 0; })) << State();
  const double tabMs = std::chrono::duration<double, std::milli>(Clock::now() - launched).count();
  std::printf("hand-over: second start exited after %.0f ms, new tab after %.0f ms\n", exitMs, tabMs);
  EXPECT_EQ(State(), "tabs=2 current=1\na.txt\nb.txt\n");
  EXPECT_EQ(VisibleWindows(), 1) << "one window";
  // Closing the window (as the window manager asks) ends the program normally.
  const std::string id = Shell("xdotool search --onlyvisible --class tavrelopad | head -1");
  if (Wm > 0 && !id.empty()) {
    // The keys from a command of their own, so that their releases reach the server (pressed in the
    // window named, a release after the window closes goes to it as a plain event, and the server
    // keeps the key down for the tests after this one).
    Shell("xdotool windowactivate --sync " + id.substr(0, id.find('\n')) + " && xdotool key --clearmodifiers alt+F4");
    EXPECT_EQ(WaitExit(first, 60), 0) << "closing the window ends the program with exit code 0";
    EXPECT_EQ(x11_test_util::HeldKeys(), "") << "the key codes above are still held down";
  }
}

TEST_F(ProgramX11, X11_TwoPathsOpenInTwoTabsWithTheSecondCurrent) {
  std::ofstream(Dir / "one.txt") << "one";
  std::ofstream(Dir / "two.rtf") << "{\\rtf1 two\\par}";
  Program({(Dir / "one.txt").string(), (Dir / "two.rtf").string()});
  ASSERT_TRUE(WaitFor([&] { return State().rfind("tabs=2", 0) == 0; }, 120)) << State();
  EXPECT_EQ(State(), "tabs=2 current=1\none.txt\ntwo.rtf\n");
  EXPECT_EQ(VisibleWindows(), 1);
}

// What the start loads before the person sees the window: of the toolkit's image-format plug-ins
// only the one of the format the command icons are drawn in (reading an image file by its content
// loads every plug-in to ask each), and not the network library (the update check's fetch loads
// its module when it asks a server).
TEST_F(ProgramX11, X11_TheFirstPaintLoadsNoOtherImagePluginNorTheNetworkLibrary) {
  const fs::path maps = Dir / "maps";
  Env.push_back("TAVRELOPAD_FIRST_PAINT_MAPS=" + maps.string());
  Program({});
  ASSERT_TRUE(WaitFor([&] { return fs::exists(maps); }, 120)) << "the window was not painted";
  const std::string text = ReadWholeFile(maps);
  ASSERT_NE(text.find("libQt6Widgets"), std::string::npos) << text;
  std::set<std::string> plugins;
  for (std::size_t at = text.find("/imageformats/"); at != std::string::npos; at = text.find("/imageformats/", at + 1))
    plugins.insert(text.substr(at + 14, text.find('\n', at) - at - 14));
  for (const std::string& p : plugins)
    EXPECT_EQ(p, "libqsvg.so") << "an image-format plug-in loaded before the first paint";
  for (const char* library : {"libQt6Network", "tavrelopad-https", "libgssapi_krb5", "libproxy"})
    EXPECT_EQ(text.find(library), std::string::npos) << library << " loaded before the first paint";
}

// The window as a person first sees it, in the desktop's language (nothing chosen yet): a picture
// of each start is kept in the test's folder for a person to look at; the menus differ
// by language. More languages, or checks of what the pictures show, go into the table and the loop.
TEST_F(ProgramX11, X11_TheWindowAtStartSpeaksTheDesktopsLanguage) {
  const struct {
    const char* Name;
    std::vector<std::string> Env;  // the desktop's locale
  } starts[] = {
      {"english", {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=en_US.UTF-8"}},
      {"german", {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=de_DE.UTF-8"}},
      {"russian", {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=C.UTF-8"}},
  };
  // In the folder of this run (two runs at once wrote and read the same pictures).
  const fs::path& pictures = Dir;
  std::vector<std::string> shown;
  const std::vector<std::string> base = Env;
  for (const auto& start : starts) {
    Env.clear();
    for (const std::string& e : base)
      if (!e.starts_with("XDG_CONFIG_HOME=") && !e.starts_with("XDG_RUNTIME_DIR=")) Env.push_back(e);
    for (const std::string& e : start.Env) Env.push_back(e);
    // A settings folder of its own (no language stored) and a runtime folder of its own (a start
    // of its own, whatever the one before left).
    Env.push_back("XDG_CONFIG_HOME=" + (Dir / start.Name).string());
    const fs::path runtime = fs::path(Runtime) / start.Name;
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    Env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    const pid_t program = Program({});
    ASSERT_TRUE(WaitFor([&] { return State().rfind("tabs=1", 0) == 0; }, 120)) << start.Name << ": " << State();
    ASSERT_TRUE(WaitFor([&] { return VisibleWindows() == 1; })) << start.Name;
    const std::uintptr_t id =
        std::strtoull(Shell("xdotool search --onlyvisible --class tavrelopad").c_str(), nullptr, 10);
    ASSERT_NE(id, 0u) << start.Name;
    const fs::path png = pictures / ("start-" + std::string(start.Name) + ".png");
    // Taken again until the window has painted (a blank picture holds a colour or two), as a slow
    // build may take seconds to its first paint, and until two pictures a moment apart are the
    // same: the first paint with colour enough may still lack the thumbnails.
    TPixelImage before;
    const auto settled = [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      TPixelImage now = x11_test_util::SaveScreenshot(png, id);
      const bool same = MoreColoursThan(now, 16) && now.Width == before.Width && now.Pixels == before.Pixels;
      before = std::move(now);
      return same;
    };
    ASSERT_TRUE(WaitFor(settled)) << start.Name << ": the window did not paint";
    shown.push_back(ReadWholeFile(png));
    ::kill(program, SIGTERM);
    WaitExit(program, 30);
    fs::remove(Dir / "state");
  }
  for (std::size_t i = 1; i < shown.size(); ++i)
    EXPECT_NE(shown[i], shown[0]) << starts[i].Name << " looks as " << starts[0].Name << " does";
}

}  // namespace main_window_x11_test
