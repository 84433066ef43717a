// The main window as a person first sees it, under an X server and driven by the window system's
// own input: every command on the tool bars and in the menus shows an icon and the bars fit a
// 1280-pixel window; icons and the tab strip follow a dark desktop; the thumbnail strip shows its
// thumbnails whole; the horizontal ruler's zero stands over the text start of the page through
// zooms, scrolls, window sizes, the thumbnails coming and going and a margin drag; the zoom box
// is never empty and what is chosen there shows at once; on a screen scaled by 2 the window fits
// the screen. Screenshots of the window (window-<language>.png) are kept in the build's test
// output to look at.
//
// The wide cases (WideScreenWindow) run under a 1600x1200 virtual screen of their own
// (test_app_wide), the scaled one (MainWindowHiDpi) on a screen scaled by 2 (test_app_hidpi).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/MainFormIcons.h"
#include "app/MainFormProbe.h"
#include "app/uSettings.h"
#include "engine/editor/RVEdit.h"
#include "pagelayout/SRVPageProperty.h"
#include "pagelayout/SclRView.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/CommandIcon.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/StdDialogs.h"
#include "platform/ui/Widgets.h"
#include "support/X11Screenshot.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/companions/SRVPageScroll.h"
#include "ui/companions/SRVSkinManager.h"
#include "ui/companions/SclRVRuler.h"

namespace main_window_look_x11_test {

using x11_test_util::IdleUntil;
using x11_test_util::RunCommand;

std::string Center(const TRect& R) {
  return std::to_string((R.Left + R.Right) / 2) + " " + std::to_string((R.Top + R.Bottom) / 2);
}

// The window's screenshots go to the build's test output; one per language the window is shown
// in (the list grows with the languages the window can be switched to).
void Screenshot(const std::string& Name) {
  const std::filesystem::path dir = std::filesystem::path(TAVRELO_TEST_OUTPUT) / "main-window";
  std::filesystem::create_directories(dir);
  x11_test_util::SaveScreenshot(dir / (Name + ".png"));
}

struct LookFixture : ::testing::Test {
  std::filesystem::path Store;
  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (the program's X11 test entries)";
    ASSERT_TRUE(RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    // In a folder of its own: the settings store takes no file straight in a folder open to all.
    std::string templ = (std::filesystem::temp_directory_path() / "tavrelo-look-x11-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    Store = std::filesystem::path(templ) / "settings.conf";
    ProgramSettings().Load(UnicodeString(Store.u16string()));
  }
  void TearDown() override {
    if (!Store.empty()) std::filesystem::remove_all(Store.parent_path());
  }
  // The window shown with its client Width x Height (0: as it opens) and painted.
  std::unique_ptr<TMainForm> ShowMain(int Width = 0, int Height = 0) {
    auto form = std::make_unique<TMainForm>(nullptr);
    if (Width > 0) form->SetBounds(0, 0, Width, Height);
    form->Show();
    EXPECT_TRUE(IdleUntil([&] { return form->HasBeenPainted() && Probe(form).ToolBar7()->GetVisible(); }))
        << "the window was not painted";
    ProcessMessages(200);
    return form;
  }
};

// Where the horizontal ruler's zero stands less where the text of the current page starts, both
// in the editor area's pixels; and whether the screen shows the page's left edge there.
struct RulerReading {
  int Gap = 0;
  bool EdgeOnScreen = false;
  int RulerZoom = 0, ViewZoom = 0;
  // How far the page's middle stands from the view's middle, where the page is narrower than the
  // view (0 where it is not).
  int OffCentre = 0;
};

RulerReading ReadRuler(TMainForm& F) {
  RulerReading r;
  TSclRVRuler* ruler = Probe(F).SclRVRuler1();
  TSViroZereEdit* e = F.ActiveTabEditor();
  const int pageNo = std::max(1, e->GetCurrentPage());
  const int zero =
      ruler->GetLeft() + ruler->GetInset() + static_cast<int>(std::lround(ruler->ZUnitsToPixs(ruler->StartMargin())));
  const TRect client = e->GetSRVClientRect();
  const TRect page = e->Pages.GetPageClientRect(pageNo);
  const int pageLeft = e->GetLeft() + client.Left + page.Left;
  const int text = pageLeft + e->GetLeftMarginPix(pageNo);
  r.Gap = zero - text;
  r.RulerZoom = ruler->GetZoom();
  r.ViewZoom = static_cast<int>(std::lround(e->GetViewProperty()->GetZoomPercent()));
  if (page.Width() + 4 < client.Width()) r.OffCentre = (page.Left + page.Right - client.Left - client.Right) / 2;
  // The screen: just inside the page's left edge is the page's colour, just outside it the
  // background's, at a row through the page.
  TPoint origin(0, 0);
  ClientToScreen(e->GetHandle(), &origin);
  const int y = std::clamp((page.Top + page.Bottom) / 2, client.Top + 4, client.Bottom - 4);
  int w = 0, h = 0;
  const int x0 = origin.X + client.Left + page.Left - 4;
  const std::vector<std::uint32_t> px = GrabScreenPixels(x0, origin.Y + y, 12, 1, w, h);
  if (w >= 12 && h >= 1) {
    const std::uint32_t outside = px[0] & 0xFFFFFF, inside = px[10] & 0xFFFFFF;
    r.EdgeOnScreen = outside != inside && inside == (px[11] & 0xFFFFFF);
  }
  return r;
}

// ---- icons and bars -------------------------------------------------------------------------------

struct WideScreenWindow : LookFixture {};

TEST_F(WideScreenWindow, EveryCommandShowsAnIconAndTheDefaultBarsFitA1280PixelWindow) {
  std::unique_ptr<TMainForm> form = ShowMain(1280, 800);
  TMainForm& f = *form;
  std::vector<std::string> noIcon, hidden;
  for (TToolBar* bar : {Probe(f).ToolBar1(), Probe(f).ToolBar2(), Probe(f).ToolBar3(), Probe(f).ToolBar4(),
                        Probe(f).ToolBar5(), Probe(f).ToolBar6(), Probe(f).ToolBar7()}) {
    for (int i = 0; i < bar->ItemCount(); ++i) {
      if (TToolButton* b = bar->ItemButton(i)) {
        const std::string name = UnicodeToUtf8(b->GetAction() ? b->GetAction()->ClassName() : b->Name);
        if (!b->HasIcon()) noIcon.push_back(name);
        if (b->ScreenRect().Right <= b->ScreenRect().Left) hidden.push_back(name);
        // What is shown is a picture, whether the theme's or the program's own.
        if (b->GetAction()) {
          EXPECT_FALSE(b->GetAction()->IconPixels(16).Empty()) << name;
        }
      } else if (TWidgetEditBase* box = bar->ItemControl(i)) {
        if (box->ScreenRect().Right <= box->ScreenRect().Left) hidden.push_back(UnicodeToUtf8(box->GetName()));
      }
    }
  }
  std::function<void(TMenuEntry&)> walk = [&](TMenuEntry& e) {
    for (int i = 0; i < e.Count(); ++i) {
      TMenuEntry& c = e.Items(i);
      if (c.IsSeparator()) continue;
      if (c.IsSubmenu()) {
        walk(c);
        continue;
      }
      if (!c.HasIcon()) noIcon.push_back(UnicodeToUtf8(c.GetAction() ? c.GetAction()->ClassName() : c.Name));
    }
  };
  walk(Probe(f).MainMenu1()->Items());
  EXPECT_TRUE(noIcon.empty()) << "without an icon: " << ::testing::PrintToString(noIcon);
  EXPECT_TRUE(hidden.empty()) << "beyond the bars' ends at 1280 pixels: " << ::testing::PrintToString(hidden);
  // The window in each language a person reads it in, every bar's command an icon and the
  // ruler's zero over the text start; a language the catalogue lacks is said.
  const std::pair<const char16_t*, const char*> languages[] = {
      {u"English (US)", "en"}, {u"German", "de"}, {u"Russian", "ru"}};
  for (const auto& [language, code] : languages) {
    f.ControlPanel()->SetLanguage(language);
    f.Localize();
    ASSERT_TRUE(IdleUntil([&] { return f.IsShowing() && f.HasBeenPainted(); }));
    ProcessMessages(300);
    EXPECT_LE(std::abs(ReadRuler(f).Gap), 1) << UnicodeToUtf8(language);
    Screenshot(std::string("window-") + code);
  }
}

TEST_F(WideScreenWindow, IconsAndTheTabStripFollowADarkDesktop) {
  std::unique_ptr<TMainForm> form = ShowMain(1280, 800);
  TMainForm& f = *form;
  ASSERT_EQ(Probe(f).SRVSkinManager1()->GetSkinIndex(), 0) << "the virtual screen's desktop is light";
  const char16_t* classes[] = {u"TrvActionFontBold", u"TrvActionFontItalic", u"TrvActionFontUnderline",
                               u"TrvActionReplace", u"TrvActionInsertTable"};
  auto inkStandsOut = [&](const char16_t* Class) {
    TCustomAction* a = f.FindCommand(Class);
    return a && IconContrast(a->IconPixels(22), ToolBarFaceColor()) >= 64;
  };
  for (const char16_t* c : classes) EXPECT_TRUE(inkStandsOut(c)) << UnicodeToUtf8(c) << " on the light bar";

  SetDesktopColours(0x302C2A, 0xEEEEEE);
  ProcessMessages(200);
  for (const char16_t* c : classes) EXPECT_TRUE(inkStandsOut(c)) << UnicodeToUtf8(c) << " on the dark bar";
  EXPECT_EQ(Probe(f).SRVSkinManager1()->GetSkinIndex(), 1) << "the tab strip and the skinned bars stay light";
  Screenshot("window-dark");

  ResetDesktopColours();
  ProcessMessages(200);
  EXPECT_EQ(Probe(f).SRVSkinManager1()->GetSkinIndex(), 0);
  for (const char16_t* c : classes) EXPECT_TRUE(inkStandsOut(c)) << UnicodeToUtf8(c) << " on the light bar again";
}

// ---- the thumbnail strip and the zoom box ------------------------------------------------------------

TEST_F(WideScreenWindow, TheThumbnailStripShowsItsThumbnailsWholeAndTheZoomBoxIsNeverEmpty) {
  ProgramSettings().SetThumbnails(/*Value=*/true);
  std::unique_ptr<TMainForm> form = ShowMain(1280, 800);
  TMainForm& f = *form;
  TSRVPageScroll* strip = Probe(f).SRVPageScroll1();
  ASSERT_TRUE(IdleUntil([&] { return strip->GetVisible() && strip->GetPageClientRect(1).Width() > 1; }));
  const TRect page = strip->GetPageClientRect(1);
  EXPECT_LE(page.Right + strip->ShadowWidth, strip->GetClientWidth()) << "the first thumbnail is cut at the right";
  EXPECT_GE(page.Left, 0);
  // Started without a file, the box names the view's zoom.
  EXPECT_GE(Probe(f).cmbZoom()->GetItemIndex(), 0)
      << "the zoom box is empty; the view's zoom: " << f.ActiveTabEditor()->GetViewProperty()->GetZoomPercent()
      << " % in mode " << static_cast<int>(f.ActiveTabEditor()->GetViewProperty()->GetZoomMode());
  EXPECT_FALSE(Probe(f).cmbZoom()->ItemText(std::max(0, Probe(f).cmbZoom()->GetItemIndex())).empty());
}

// ---- rulers and zoom ------------------------------------------------------------------------------

TEST_F(WideScreenWindow, TheRulersZeroStandsOnTheTextStartAndTheZoomBoxShowsAtOnce) {
  ProgramSettings().SetThumbnails(/*Value=*/true);
  std::unique_ptr<TMainForm> form = ShowMain(1280, 800);
  TMainForm& f = *form;
  f.ActiveTabEditor()->SetFocus();
  TToolButton* thumbs = Probe(f).ToolBar7()->FindButton(f.FindCommand(u"TsrvActionThumbnails"));
  ASSERT_NE(thumbs, nullptr);
  auto click = [](const TRect& R) { ASSERT_TRUE(RunCommand("xdotool mousemove " + Center(R) + " click 1")); };
  auto chooseZoom = [&](int Index) {
    // The box opened by a click and the entry picked by the keys.
    click(Probe(f).cmbZoom()->ScreenRect());
    ProcessMessages(300);
    std::string keys = "Home";
    for (int i = 0; i < Index; ++i) keys += " Down";
    ASSERT_TRUE(RunCommand("xdotool key --clearmodifiers --delay 30 " + keys + " Return"));
  };
  struct Step {
    std::string What;
    std::function<void()> Do;
    int Zoom = 0;  // the view's zoom the step asks for (0: any)
  };
  std::vector<Step> steps = {
      {"at start", [] {}},
      {"thumbnails hidden", [&] { click(thumbs->ScreenRect()); }},
      {"thumbnails shown", [&] { click(thumbs->ScreenRect()); }},
      {"a narrower window", [&] { f.SetBounds(f.GetLeft(), f.GetTop(), 1000, 760); }},
      {"the wheel scrolls",
       [&] {
         TPoint o(0, 0);
         ClientToScreen(f.ActiveTabEditor()->GetHandle(), &o);
         ASSERT_TRUE(RunCommand("xdotool mousemove " + std::to_string(o.X + 200) + " " + std::to_string(o.Y + 200) +
                                " click --repeat 3 5"));
       }},
  };
  const int n = Probe(f).cmbZoom()->ItemCount();
  for (int i = 0; i < n; ++i) {
    const UnicodeString text = Probe(f).cmbZoom()->ItemText(i);
    int want = 0;
    if (i < n - 2) want = std::stoi(UnicodeToUtf8(text));
    steps.push_back({"zoom box: " + UnicodeToUtf8(text), [&, i] { chooseZoom(i); }, want});
  }
  steps.push_back({"zoom box: 100 again", [&] { chooseZoom(3); }, 100});
  // Ctrl with the wheel zooms by steps the box's list does not hold: the box shows the number,
  // its digits as dark as a chosen entry's ("100" just before), not faint like an empty box's hint.
  auto textInk = [&] {
    ProcessMessages(100);
    const TRect r = Probe(f).cmbZoom()->ScreenRect();
    int w = 0, h = 0;
    // The text field alone: inside the frame and left of the drop arrow, which are drawn dark.
    const std::vector<std::uint32_t> px =
        GrabScreenPixels(r.Left + 4, r.Top + 4, std::max(1, r.Width() / 2), std::max(1, r.Height() - 8), w, h);
    int darkest = 255;
    for (std::uint32_t p : px)
      darkest = std::min(darkest, static_cast<int>(std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF})));
    return darkest;
  };
  steps.push_back({"ctrl+wheel", [&] {
                     const int chosen = textInk();
                     TPoint o(0, 0);
                     ClientToScreen(f.ActiveTabEditor()->GetHandle(), &o);
                     ASSERT_TRUE(RunCommand("xdotool mousemove " + std::to_string(o.X + 200) + " " +
                                            std::to_string(o.Y + 200) + " keydown ctrl click 4 keyup ctrl"));
                     ASSERT_TRUE(IdleUntil(
                         [&] {
                           const int zoom =
                               static_cast<int>(std::lround(f.ActiveTabEditor()->GetViewProperty()->GetZoomPercent()));
                           return zoom != 100 && Probe(f).cmbZoom()->GetItemIndex() < 0 &&
                                  Probe(f).cmbZoom()->GetPlaceholderText() == IntToStr(zoom);
                         },
                         5))
                         << "the zoom box shows \"" << UnicodeToUtf8(Probe(f).cmbZoom()->GetPlaceholderText()) << "\"";
                     EXPECT_LE(textInk(), chosen + 24) << "the zoom's number is drawn fainter than a chosen entry";
                   }});
  // Where a row of the view holds several pages at this zoom, the one page stands in the middle.
  steps.push_back({"full page in a wide window", [&] {
                     f.SetBounds(f.GetLeft(), f.GetTop(), 1500, 760);
                     ProcessMessages(200);
                     chooseZoom(n - 1);
                   }});
  for (const Step& s : steps) {
    SCOPED_TRACE(s.What);
    s.Do();
    if (HasFatalFailure()) return;
    RulerReading r;
    const bool settled = IdleUntil(
        [&] {
          r = ReadRuler(f);
          return std::abs(r.Gap) <= 1 && r.EdgeOnScreen && r.RulerZoom == r.ViewZoom &&
                 (s.Zoom == 0 || r.ViewZoom == s.Zoom) && std::abs(r.OffCentre) <= 1;
        },
        5);
    EXPECT_TRUE(settled) << "ruler zero - text start: " << r.Gap << " px; page edge on the screen: " << r.EdgeOnScreen
                         << "; ruler zoom " << r.RulerZoom << ", view zoom " << r.ViewZoom
                         << "; the page's middle right of the view's: " << r.OffCentre << " px";
  }

  // A drag of the right margin's grip moves the margin, not the zoom.
  chooseZoom(n - 2);  // page width
  ASSERT_TRUE(IdleUntil([&] { return f.ActiveTabEditor()->GetViewProperty()->GetZoomMode() == rvzmPageWidth; }, 5));
  ProcessMessages(200);
  const float zoomBefore = f.ActiveTabEditor()->GetViewProperty()->GetZoomPercent();
  const double rightBefore = f.ActiveTabEditor()->GetPageProperty()->GetRightMargin();
  TSclRVRuler* ruler = Probe(f).SclRVRuler1();
  const int gx = ruler->MarginGrip(mtRight), gy = ruler->GetHeight() / 2;
  TPoint o(0, 0);
  ClientToScreen(ruler->GetHandle(), &o);
  ASSERT_TRUE(RunCommand("xdotool mousemove " + std::to_string(o.X + gx) + " " + std::to_string(o.Y + gy) +
                         " sleep 0.1 mousedown 1 sleep 0.1 mousemove " + std::to_string(o.X + gx - 40) + " " +
                         std::to_string(o.Y + gy) + " sleep 0.1 mouseup 1"));
  ASSERT_TRUE(IdleUntil([&] { return f.ActiveTabEditor()->GetPageProperty()->GetRightMargin() != rightBefore; }, 5))
      << "the drag did not move the right margin";
  ProcessMessages(300);
  EXPECT_FLOAT_EQ(f.ActiveTabEditor()->GetViewProperty()->GetZoomPercent(), zoomBefore) << "the drag changed the zoom";
  const RulerReading after = ReadRuler(f);
  EXPECT_LE(std::abs(after.Gap), 1);
  EXPECT_EQ(after.RulerZoom, after.ViewZoom);
}

// ---- a scaled screen --------------------------------------------------------------------------------

struct MainWindowHiDpi : LookFixture {};

TEST_F(MainWindowHiDpi, TheWindowOpensWithinTheScreensFreeArea) {
  const std::vector<TMonitorRects> monitors = GetMonitorRects();
  ASSERT_FALSE(monitors.empty());
  const TRect area = monitors[0].WorkArea;
  std::unique_ptr<TMainForm> form = ShowMain();
  TMainForm& f = *form;
  const TRect r = f.FrameScreenRect();
  EXPECT_GE(r.Left, area.Left);
  EXPECT_GE(r.Top, area.Top);
  EXPECT_LE(r.Right, area.Right) << "the window is wider than the screen";
  EXPECT_LE(r.Bottom, area.Bottom) << "the window is taller than the screen";
}

}  // namespace main_window_look_x11_test
