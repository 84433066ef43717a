// The options form under the window system's own pointer: a click on a page's name shows that
// page, a click on a language switches to it and the form speaks it at once. Skipped on other
// window systems (CTest entry test_app_x11).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/frmConfig.h"
#include "app/uSettings.h"
#include "platform/ui/DlgInspect.h"
#include "platform/ui/GuiSession.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/texts/RVALocalize.h"

namespace options_form_x11_test {

namespace fs = std::filesystem;
using x11_test_util::RunCommand;
using x11_test_util::WaitUntil;

struct OptionsFormX11 : ::testing::Test {
  fs::path Dir;
  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_app_x11)";
    ASSERT_TRUE(RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    Dir = fs::path(TAVRELO_TEST_OUTPUT) / ("options-x11-" + std::to_string(getpid()));
    fs::create_directories(Dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  // A click in the middle of a list's line.
  static void Click(TDlgForm& Form, TDlgListBox* List, int Index) {
    const TRect screen = DlgFormScreenRect(&Form);
    const TRect line = DlgListItemBounds(List, Index);
    ASSERT_FALSE(line.IsEmpty()) << Index;
    ASSERT_TRUE(RunCommand("xdotool mousemove " + std::to_string(screen.Left + (line.Left + line.Right) / 2) + " " +
                           std::to_string(screen.Top + (line.Top + line.Bottom) / 2) + " click 1"));
  }
};

TEST_F(OptionsFormX11, ClicksShowThePagesAndSwitchTheLanguage) {
  TProgramSettings params;
  params.Load(UnicodeString((Dir / "settings.ini").u16string()));
  TRVAControlPanel panel(nullptr);
  panel.SetLanguage(u"Russian");
  TFormConfig form(nullptr, params);
  form.LanguageHolder = &panel;
  std::vector<UnicodeString> switched;
  form.OnChangeLanguage = [&](const UnicodeString& Name) {
    panel.SetLanguage(Name);
    switched.push_back(Name);
  };
  form.Show();
  ASSERT_TRUE(WaitUntil([&] { return form.IsShowing() && DlgFormExposed(&form); }));
  // Each page by its name in the navigation list.
  for (const int page : {TFormConfig::pgSpell, TFormConfig::pgOther, TFormConfig::pgLang}) {
    int line = -1;
    for (int i = 0; i < form.tv1->Count(); ++i)
      if (form.tv1->ItemValue(i) == page) line = i;
    ASSERT_GE(line, 0);
    Click(form, form.tv1, line);
    EXPECT_TRUE(WaitUntil([&] { return form.ShownPage() == page; })) << "page " << page;
    EXPECT_TRUE(form.Pages[page]->GetVisible()) << "page " << page;
  }
  // A language by a click.
  int german = -1;
  for (int i = 0; i < form.lst_lang->Count(); ++i)
    if (form.lst_lang->ItemText(i) == u"German - Deutsch") german = i;
  ASSERT_GE(german, 0);
  Click(form, form.lst_lang, german);
  EXPECT_TRUE(WaitUntil([&] { return !switched.empty(); }));
  EXPECT_EQ(switched, std::vector<UnicodeString>{u"German"});
  EXPECT_EQ(form.GetCaption(), u"Optionen");
  EXPECT_EQ(params.fLanguage, u"German");
  form.Hide();
}

}  // namespace options_form_x11_test
