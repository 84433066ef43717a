// The main window's bars: menu entries and tool buttons bound to actions, the strip's bands (the
// bar in each band, its width and style, no bar lost by a bad order), the status bar's panels and
// simple text, and the progress bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/MainWindow.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Widgets.h"
#include "support/X11TestUtil.h"

namespace {

struct Bars : ::testing::Test {
  TComponent Owner{nullptr};
  TActionList* List = new TActionList(&Owner);
  TAction* Make(const char16_t* Caption, int* Runs) {
    auto* a = new TAction(&Owner);
    a->SetCaption(Caption);
    a->SetActionList(List);
    a->OnExecute = [Runs](TObject*) { ++*Runs; };
    return a;
  }
};

TEST_F(Bars, MenuEntriesShowAndRunTheirActionsAndFixedEntriesTheirHandlers) {
  int bold = 0, fixed = 0;
  TAction* a = Make(u"&Bold", &bold);
  TMainMenu menu(&Owner);
  TMenuEntry& file = menu.Items().Add(u"&File");
  file.Name = u"mitFile";
  TMenuEntry& style = file.Add(u"&Style");
  TMenuEntry& b = style.AddAction(a);
  style.AddSeparator();
  TMenuEntry& exit = file.Add(u"Exit", [&](TObject*) { ++fixed; });
  exit.Name = u"mitExit";

  EXPECT_TRUE(file.IsSubmenu());
  EXPECT_FALSE(exit.IsSubmenu());
  EXPECT_EQ(style.Count(), 2);
  EXPECT_TRUE(style.Items(1).IsSeparator());
  EXPECT_EQ(b.GetCaption(), u"&Bold");
  // The entry follows the action's caption.
  a->SetCaption(u"&Fett");
  EXPECT_EQ(b.GetCaption(), u"&Fett");
  b.Click();
  exit.Click();
  EXPECT_EQ(bold, 1);
  EXPECT_EQ(fixed, 1);
  EXPECT_EQ(menu.Items().Find(u"MITEXIT"), &exit);
  EXPECT_EQ(menu.Items().Find(u"none"), nullptr);
  file.SetCaption(u"&Файл");
  EXPECT_EQ(file.GetCaption(), u"&Файл");
  EXPECT_THROW(style.Items(2), EListError);
}

TEST_F(Bars, ToolBarItemsKeepTheirOrderAndKinds) {
  int runs = 0;
  TAction* bold = Make(u"Bold", &runs);
  bold->SetCheckable(true);
  TAction* table = Make(u"Table", &runs);
  TToolBar bar(&Owner);
  bar.SetCaption(u"Formatting");
  TToolButton& bb = bar.AddButton(bold);
  bar.AddSeparator();
  int dropped = 0;
  TToolButton& tb = bar.AddButton(table, tbsDropDown);
  tb.OnDropDown = [&](TToolButton* Sender) {
    EXPECT_EQ(Sender, &tb);
    ++dropped;
  };
  TWidgetComboBox box(&Owner, wcsDropDownList);
  bar.AddControl(&box, 80);
  ASSERT_EQ(bar.ItemCount(), 4);
  EXPECT_EQ(bar.ItemKind(0), tikButton);
  EXPECT_EQ(bar.ItemKind(1), tikSeparator);
  EXPECT_EQ(bar.ItemKind(3), tikControl);
  EXPECT_EQ(bar.ItemControl(3), &box);
  EXPECT_EQ(bb.GetStyle(), tbsCheck);
  EXPECT_EQ(tb.GetStyle(), tbsDropDown);
  EXPECT_EQ(bar.FindButton(table), &tb);
  EXPECT_EQ(bar.GetCaption(), u"Formatting");
  bb.Click();
  EXPECT_EQ(runs, 1);
  tb.DropDownClick();
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(runs, 1);
}

// A box's long list (the font families) is made at its first use, not with the window; until
// then the closed box shows its text, and once made it is as if it had been there all along.
TEST_F(Bars, ABoxTakesEntriesGivenOnDemandOnceAtItsFirstUse) {
  const struct {
    const char* Use;
    std::function<void(TWidgetComboBox&)> Run;
  } uses[] = {
      {"count", [](TWidgetComboBox& b) { EXPECT_EQ(b.ItemCount(), 2); }},
      {"text", [](TWidgetComboBox& b) { EXPECT_EQ(b.ItemText(1), u"Mono"); }},
      {"index", [](TWidgetComboBox& b) { EXPECT_EQ(b.GetItemIndex(), 0); }},
      {"choose", [](TWidgetComboBox& b) { b.SetItemIndex(1); }},
      {"add", [](TWidgetComboBox& b) { EXPECT_EQ(b.AddItem(u"Last"), 2); }},
      {"drop down",
       [](TWidgetComboBox& b) {
         b.SetDroppedDown(/*Value=*/true);
         b.SetDroppedDown(/*Value=*/false);
       }},
  };
  for (const auto& u : uses) {
    SCOPED_TRACE(u.Use);
    TWidgetComboBox box(&Owner, wcsDropDown);
    int asked = 0;
    box.SetItemsOnDemand([&asked] {
      ++asked;
      return std::vector<UnicodeString>{u"Sans", u"Mono"};
    });
    box.SetText(u"Serif");
    EXPECT_EQ(box.GetText(), u"Serif");
    EXPECT_EQ(asked, 0);
    // The list is there when the drop-down handler runs.
    box.OnDropDown = [&box](TObject*) { EXPECT_EQ(box.ItemCount(), 2); };
    u.Run(box);
    EXPECT_EQ(asked, 1);
    ASSERT_GE(box.ItemCount(), 2);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(box.ItemText(0), u"Sans");
    if (std::string(u.Use) != "choose") {
      EXPECT_EQ(box.GetText(), u"Serif");
    }
  }
  // Entries cleared before the first use are not added later.
  TWidgetComboBox box(&Owner, wcsDropDownList);
  int asked = 0;
  box.SetItemsOnDemand([&asked] {
    ++asked;
    return std::vector<UnicodeString>{u"A"};
  });
  box.ClearItems();
  EXPECT_EQ(box.ItemCount(), 0);
  EXPECT_EQ(asked, 0);
}

// A box sized for a text (the size box's "72,5") has room for it beside the drop arrow and within
// the frame, measured in the box's font: a longer text takes a wider box, by its own extent.
TEST_F(Bars, ABoxSizedForATextHasRoomForItBesideItsArrow) {
  TWidgetComboBox box(&Owner, wcsDropDown);
  const int bare = box.WidthToShow(u"");
  // The frame and the arrow alone take more than a digit.
  EXPECT_GT(bare, box.WidthToShow(u"8") - bare);
  int last = bare;
  for (const char16_t* text : {u"8", u"72", u"72,5", u"172,55", u"1172,555"}) {
    SCOPED_TRACE(UnicodeToUtf8(text));
    const int w = box.WidthToShow(text);
    EXPECT_GT(w, last);
    last = w;
  }
  // Either separator within a pixel or two of the other.
  EXPECT_NEAR(box.WidthToShow(u"72,5"), box.WidthToShow(u"72.5"), 2);
}

// A box given its width in a bar (the style, font and size boxes) is not measured by its entries,
// yet stands as tall as the same box measured by them, beside it, in every kind of box: a plain
// list, one with an edit field and one whose owner makes its face taller.
TEST_F(Bars, ABoxGivenItsWidthStandsAsTallAsOneMeasuredByItsEntries) {
  if (!GuiSessionRunning()) GTEST_SKIP() << "needs a window-system session";
  const struct {
    const char* Kind;
    TWidgetComboStyle Style;
    int Face;  // the owner's height of the closed box's face; 0: not owner-drawn
  } kinds[] = {
      {"list", wcsDropDownList, 0}, {"edit field", wcsDropDown, 0}, {"owner's face", wcsOwnerDrawVariable, 40}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.Kind);
    TMainWindowForm form(&Owner);
    form.SetBounds(0, 0, 900, 300);
    TCoolBar strip(&Owner);
    auto* bar = new TToolBar(&Owner);
    bar->SetName(u"ToolBar1");
    TWidgetComboBox* boxes[2] = {new TWidgetComboBox(&Owner, k.Style), new TWidgetComboBox(&Owner, k.Style)};
    for (TWidgetComboBox* box : boxes) {
      for (const char16_t* entry : {u"8", u"An entry far wider than the box", u"Ширина"}) box->AddItem(entry);
      if (k.Face) {
        box->OnMeasureItem = [face = k.Face](int Index, int& Height) {
          if (Index < 0) Height = face;
        };
      }
    }
    bar->AddControl(boxes[0], 90);
    bar->AddControl(boxes[1], 0);
    strip.AddBand(bar);
    strip.SetWindow(&form);
    form.Show();
    ProcessMessages(0);
    const TRect given = boxes[0]->ScreenRect(), measured = boxes[1]->ScreenRect();
    ASSERT_FALSE(given.IsEmpty());
    ASSERT_FALSE(measured.IsEmpty());
    EXPECT_EQ(given.Width(), 90);
    EXPECT_GT(measured.Width(), 90);
    EXPECT_EQ(given.Height(), measured.Height());
    EXPECT_EQ(given.Top, measured.Top);
    EXPECT_TRUE(k.Face == 0 || given.Height() > k.Face) << given.Height();
  }
}

TEST_F(Bars, BandsTakeBarsByExchangeSoNoBarIsLost) {
  TCoolBar strip(&Owner);
  TToolBar* bars[4];
  for (int i = 0; i < 4; ++i) {
    bars[i] = new TToolBar(&Owner);
    bars[i]->SetName(u"ToolBar" + IntToStr(i + 1));
    strip.AddBand(bars[i]);
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(strip.BandToolBar(i), bars[i]);
    EXPECT_EQ(strip.BandWidth(i), 1000);
    EXPECT_EQ(strip.BandStyle(i), 161);
  }
  // A stored order applied from the last band to the first gives each band its bar.
  const int order[] = {2, 0, 3, 1};
  for (int n = 3; n >= 0; --n) strip.SetBandToolBar(n, strip.FindToolBar(u"ToolBar" + IntToStr(order[n] + 1)));
  for (int n = 0; n < 4; ++n) EXPECT_EQ(strip.BandToolBar(n), bars[order[n]]);
  // A broken order (a bar twice) still leaves every bar in some band.
  const int bad[] = {1, 1, 1, 0};
  for (int n = 3; n >= 0; --n) strip.SetBandToolBar(n, strip.FindToolBar(u"ToolBar" + IntToStr(bad[n] + 1)));
  int seen = 0;
  for (int n = 0; n < 4; ++n)
    for (int i = 0; i < 4; ++i)
      if (strip.BandToolBar(n) == bars[i]) seen |= 1 << i;
  EXPECT_EQ(seen, 15);
  strip.SetBandStyle(2, 0xA0);
  strip.SetBandWidth(2, 333);
  EXPECT_EQ(strip.BandStyle(2), 0xA0);
  EXPECT_EQ(strip.BandWidth(2), 333);
  strip.MoveBand(0, 3, /*NewRow=*/false);
  EXPECT_EQ(strip.BandStyle(3) & RBBS_BREAK, 0);
  EXPECT_THROW(strip.BandToolBar(4), EListError);
  EXPECT_EQ(strip.FindToolBar(u"ToolBar9"), nullptr);
}

// The window's menu on the bars lists each bar by its caption, "&" marking the entry's key; a new
// caption (another language) shows there at once, and a hidden bar stays listed to be shown again.
TEST_F(Bars, TheBarsMenuListsEachBarByItsCurrentCaption) {
  TMainWindowForm form(&Owner);
  TCoolBar strip(&Owner);
  EXPECT_TRUE(strip.BarsMenuCaptions().empty());
  TToolBar* bars[2];
  for (int i = 0; i < 2; ++i) {
    bars[i] = new TToolBar(&Owner);
    bars[i]->SetName(u"ToolBar" + IntToStr(i + 1));
    strip.AddBand(bars[i]);
  }
  bars[0]->SetCaption(u"&Main");
  bars[1]->SetCaption(u"Cell &Borders");
  strip.SetWindow(&form);
  EXPECT_EQ(strip.BarsMenuCaptions(), (std::vector<UnicodeString>{u"&Main", u"Cell &Borders"}));
  bars[1]->SetCaption(u"&Границы ячейки");
  strip.SetBandStyle(0, strip.BandStyle(0) | RBBS_HIDDEN);
  EXPECT_FALSE(bars[0]->GetVisible());
  EXPECT_EQ(strip.BarsMenuCaptions(), (std::vector<UnicodeString>{u"&Main", u"&Границы ячейки"}));
}

// The caret's column changes with every key: a new text in a panel paints that panel alone and
// does not lay the bar out again (nor paint the bar); the same text again paints nothing; a text
// wider than the panel still widens it.
TEST_F(Bars, ANewPanelTextPaintsOnlyItsPanel) {
  if (!GuiSessionRunning()) GTEST_SKIP() << "needs a window-system session";
  TMainWindowForm form(&Owner);
  form.SetBounds(0, 0, 700, 300);
  TStatusBar bar(&Owner);
  for (int w : {100, 80, 64, 64, 64}) bar.AddPanel(w);
  bar.AddPanel(96, taRightJustify);
  bar.SetWindow(&form);
  form.Show();
  for (int i = 0; i < bar.PanelCount(); ++i) bar.SetPanelText(i, u"Col 1");
  ProcessMessages(0);
  ASSERT_GT(bar.PanelPaintCount(3), 0) << "the bar is not shown";
  const int width = bar.PanelWidth(3);
  auto paints = [&] {
    std::vector<int> all{bar.BarPaintCount(), bar.BarLayoutCount()};
    for (int i = 0; i < bar.PanelCount(); ++i) all.push_back(bar.PanelPaintCount(i));
    return all;
  };
  struct Case {
    const char16_t* Text;
    int PanelPaints;
  };
  for (const Case& c : {Case{u"Col 2", 1}, Case{u"Col 13", 1}, Case{u"Col 140", 1}, Case{u"Col 140", 0}}) {
    SCOPED_TRACE(UnicodeToUtf8(c.Text));
    std::vector<int> expected = paints();
    expected[2 + 3] += c.PanelPaints;
    bar.SetPanelText(3, c.Text);
    ProcessMessages(0);
    EXPECT_EQ(bar.PanelText(3), c.Text);
    // A panel may be painted more than once by the window system; nothing else is.
    std::vector<int> now = paints();
    if (c.PanelPaints) now[2 + 3] = std::min(now[2 + 3], expected[2 + 3]);
    EXPECT_EQ(now, expected);
    EXPECT_EQ(bar.PanelWidth(3), width);
  }
  bar.SetPanelText(3, u"Angezeigte Seite 1234 von 5678");
  ProcessMessages(0);
  EXPECT_GT(bar.PanelWidth(3), width);
  // Assistive technology reads each field's text, as it reads a label's.
  EXPECT_EQ(bar.PanelAccessibleName(3), u"Angezeigte Seite 1234 von 5678");
  EXPECT_EQ(bar.PanelAccessibleName(0), u"Col 1");
}

namespace {

// The threads the toolkit's painter runs its larger fills on ("Thread (pooled)"), by the names the
// process's threads have now.
int PaintingThreads() {
  int n = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name == "Thread (pooled)") ++n;
  }
  return n;
}

}  // namespace

// The bars' full-width edges are drawn without the painter's threads: on a single core they were
// a tenth of an empty start's CPU (made at the first paint, woken at every paint of a bar). The
// bars stand in the window's strip, wide and in two rows, as the program's do.
TEST_F(Bars, TheBarsPaintWithoutThePaintersThreads) {
  if (!GuiSessionRunning()) GTEST_SKIP() << "needs a window-system session";
  if (PaintingThreads() > 0) GTEST_SKIP() << "an earlier paint of this process started the painter's threads";
  TMainWindowForm form(&Owner);
  form.SetBounds(0, 0, 1200, 400);
  TCoolBar strip(&Owner);
  int runs = 0;
  for (int i = 0; i < 3; ++i) {
    auto* bar = new TToolBar(&Owner);
    bar->SetName(u"ToolBar" + IntToStr(i + 1));
    for (int b = 0; b < 4; ++b) bar->AddButton(Make(u"Command", &runs));
    strip.AddBand(bar);
  }
  strip.MoveBand(2, 2, /*NewRow=*/true);
  strip.SetWindow(&form);
  form.Show();
  ProcessMessages(0);
  form.SetBounds(0, 0, 1000, 420);
  ProcessMessages(0);
  EXPECT_EQ(PaintingThreads(), 0);
}

// A menu's entries go into it as it first opens: opened the first time by Alt and its letter or by
// a click on its title, it shows every entry in its order, the disabled one passed over by its
// letter, and a submenu opened by its letter or a click shows and runs its own.
TEST_F(Bars, X11_AMenuFirstOpenedByItsLetterOrAClickShowsItsEntries) {
  if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_platform_ui_x11)";
  using x11_test_util::RunCommand;
  using x11_test_util::WaitUntil;
  ASSERT_TRUE(RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
  const auto click = [](const TRect& R) {
    return RunCommand("xdotool mousemove " + std::to_string((R.Left + R.Right) / 2) + " " +
                      std::to_string((R.Top + R.Bottom) / 2) + " click 1");
  };
  for (const bool byKeys : {true, false}) {
    SCOPED_TRACE(byKeys ? "Alt and the letters" : "clicks");
    int alpha = 0, beta = 0, gamma = 0, epsilon = 0;
    TMainWindowForm form(&Owner);
    form.SetBounds(0, 0, 500, 300);
    TMainMenu menu(&Owner);
    TMenuEntry& file = menu.Items().Add(u"&File");
    TMenuEntry& a = file.AddAction(Make(u"&Alpha", &alpha));
    TAction* disabled = Make(u"&Beta", &beta);
    disabled->SetEnabled(false);
    TMenuEntry& b = file.AddAction(disabled);
    file.AddSeparator();
    TMenuEntry& d = file.Add(u"&Delta");
    TMenuEntry& e = d.AddAction(Make(u"&Epsilon", &epsilon));
    TMenuEntry& g = file.Add(u"&Gamma", [&](TObject*) { ++gamma; });
    menu.SetWindow(&form);
    form.Show();
    ASSERT_TRUE(WaitUntil([&] { return !file.ScreenRect().IsEmpty(); })) << "the menu bar is not shown";
    ProcessMessages(200);
    ASSERT_TRUE(byKeys ? RunCommand("xdotool key alt+f") : click(file.ScreenRect()));
    ASSERT_TRUE(WaitUntil([&] { return file.IsMenuOpen(); })) << "the menu did not open";
    std::vector<TRect> rects;
    for (TMenuEntry* entry : {&a, &b, &file.Items(2), &d, &g}) rects.push_back(entry->ScreenRect());
    for (std::size_t i = 0; i < rects.size(); ++i) {
      EXPECT_FALSE(rects[i].IsEmpty()) << "entry " << i << " is not in the open menu";
      if (i > 0) {
        EXPECT_GE(rects[i].Top, rects[i - 1].Bottom) << "entry " << i << " out of order";
      }
    }
    EXPECT_FALSE(b.GetEnabled());
    if (byKeys) {
      ASSERT_TRUE(RunCommand("xdotool key b"));
      ProcessMessages(100);
      ASSERT_TRUE(RunCommand("xdotool key d"));
    } else {
      ASSERT_TRUE(click(d.ScreenRect()));
    }
    ASSERT_TRUE(WaitUntil([&] { return d.IsMenuOpen(); })) << "the submenu did not open";
    ASSERT_FALSE(e.ScreenRect().IsEmpty()) << "the submenu's entry is not in it";
    ASSERT_TRUE(byKeys ? RunCommand("xdotool key e") : click(e.ScreenRect()));
    EXPECT_TRUE(WaitUntil([&] { return epsilon == 1; })) << "the submenu's entry did not run";
    EXPECT_EQ(beta, 0);
    EXPECT_EQ(alpha + gamma, 0);
    form.Hide();
  }
}

TEST_F(Bars, StatusBarPanelsAndSimpleText) {
  TStatusBar bar(&Owner);
  for (int w : {100, 80, 64}) bar.AddPanel(w);
  bar.AddPanel(96, taRightJustify);
  ASSERT_EQ(bar.PanelCount(), 4);
  EXPECT_EQ(bar.PanelWidth(0), 100);
  EXPECT_EQ(bar.PanelWidth(3), 96);
  bar.SetPanelText(1, u"Page 1 of 3");
  EXPECT_EQ(bar.PanelText(1), u"Page 1 of 3");
  // A text longer than its panel (a longer language's) widens the panel; a short one gives it its
  // own width back.
  bar.SetPanelText(2, u"Angezeigte Seite 1234 von 5678");
  EXPECT_GT(bar.PanelWidth(2), 64);
  bar.SetPanelText(2, u"7");
  EXPECT_EQ(bar.PanelWidth(2), 64);
  EXPECT_FALSE(bar.SimpleTextShown());
  bar.SetSimpleText(u"Saving");
  bar.SetSimplePanel(true);
  EXPECT_TRUE(bar.SimpleTextShown());
  EXPECT_EQ(bar.GetSimpleText(), u"Saving");
  bar.SetSimplePanel(false);
  EXPECT_EQ(bar.PanelText(1), u"Page 1 of 3");
  EXPECT_THROW(bar.SetPanelText(4, u"x"), EListError);

  TProgressBar progress(&Owner);
  progress.SetStatusBar(&bar);
  EXPECT_FALSE(progress.GetVisible());
  progress.SetVisible(true);
  progress.SetPosition(140);
  EXPECT_EQ(progress.GetPosition(), 100);
  progress.SetPosition(-3);
  EXPECT_EQ(progress.GetPosition(), 0);
}

}  // namespace
