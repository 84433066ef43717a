// The options form stores each switch at once, in a store read back by a new settings record (as
// after a restart); choosing another visual style stores it and closes the form with mrAbort; the
// about form names the running version.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/MainForm.h"
#include "app/frmAbout.h"
#include "app/frmConfig.h"
#include "app/uSettings.h"
#include "app/uVersion.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/StdDialogs.h"

namespace {

namespace fs = std::filesystem;

struct TOptionsFixture : ::testing::Test {
  fs::path Dir;
  UnicodeString Store;
  UnicodeString StyleBefore;
  void SetUp() override {
    Dir = fs::path(TAVRELO_TEST_OUTPUT) / ("options-" + std::to_string(getpid()));
    fs::create_directories(Dir);
    Store = Utf8ToUnicode((Dir / "settings.ini").string());
    StyleBefore = ActiveToolkitStyleName();
  }
  void TearDown() override {
    if (!StyleBefore.empty()) SetToolkitStyle(StyleBefore);
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
};

}  // namespace

TEST_F(TOptionsFixture, SwitchesAreStoredAtOnceAndReadBack) {
  TProgramSettings params;
  params.Load(Store);
  params.SetSpellerFlag(2, false);
  params.SetSpellerFlag(3, false);
  params.SetSpellerFlag(1, false);
  TFormConfig form(nullptr, params);
  std::vector<int> iconSets;
  form.OnChangeImages = [&](int style) { iconSets.push_back(style); };
  form.OnGetDictionaryLanguages = [] { return std::vector<UnicodeString>{u"ru_RU", u"en_US"}; };

  form.ShowPage(TFormConfig::pgSpell);
  EXPECT_TRUE(form.Pages[TFormConfig::pgSpell]->GetVisible());
  EXPECT_FALSE(form.Pages[TFormConfig::pgVisual]->GetVisible());
  ASSERT_EQ(form.lst_spell->Count(), 2);
  EXPECT_EQ(form.lst_spell->ItemText(0), u"ru_RU");
  EXPECT_EQ(form.chk_spell_ru->GetState(), dcsUnchecked);
  form.chk_spell_ru->Click();
  form.ShowPage(TFormConfig::pgVisual);
  form.rb_icon2->Click();
  EXPECT_EQ(iconSets, std::vector<int>{1});

  // A restart: a new record from the same store.
  TProgramSettings again;
  again.Load(Store);
  EXPECT_TRUE(again.Spell.fRussian);
  EXPECT_FALSE(again.Spell.fEnglish);
  EXPECT_FALSE(again.Spell.fOnline);  // live spelling is its own switch
  EXPECT_EQ(again.fIconStyle, 1);

  TFormConfig shown(nullptr, again);
  shown.ShowPage(TFormConfig::pgVisual);
  EXPECT_TRUE(shown.rb_icon2->GetChecked());
  shown.ShowPage(TFormConfig::pgSpell);
  EXPECT_EQ(shown.chk_spell_ru->GetState(), dcsChecked);
  EXPECT_EQ(shown.chk_spell_en->GetState(), dcsUnchecked);
  // The languages are shown on a page that cannot be used.
  shown.ShowPage(TFormConfig::pgLang);
  EXPECT_FALSE(shown.Pages[TFormConfig::pgLang]->GetEnabled());
}

TEST_F(TOptionsFixture, AnotherStyleIsAppliedStoredAndReopens) {
  const std::vector<UnicodeString> names = ToolkitStyleNames();
  if (names.size() < 2) GTEST_SKIP() << "one visual style only";
  TProgramSettings params;
  params.Load(Store);
  TFormConfig form(nullptr, params);
  form.ShowPage(TFormConfig::pgSkin);
  ASSERT_GE(form.SkinItemIndex, 0);
  EXPECT_TRUE(SameTextAscii(form.lst_skins->ItemText(form.SkinItemIndex), ActiveToolkitStyleName()));
  // The current one again: nothing.
  form.lst_skins->SetItemIndex(form.SkinItemIndex);
  form.SkinClicked();
  EXPECT_EQ(form.GetModalResult(), mrNone);
  const int other = form.SkinItemIndex == 0 ? 1 : 0;
  const UnicodeString name = form.lst_skins->ItemText(other);
  form.lst_skins->SetItemIndex(other);
  EXPECT_EQ(form.GetModalResult(), mrAbort);
  EXPECT_TRUE(SameTextAscii(ActiveToolkitStyleName(), name));
  TProgramSettings again;
  again.Load(Store);
  EXPECT_EQ(again.fSkinName, name);
}

// The main window applies the style chosen in the options form when it is made; without a
// choice, or with a style this machine does not have, the desktop's style stays.
TEST_F(TOptionsFixture, TheChosenStyleIsAppliedWhenTheWindowIsMade) {
  const std::vector<UnicodeString> names = ToolkitStyleNames();
  UnicodeString other;
  for (const UnicodeString& n : names)
    if (!SameTextAscii(n, StyleBefore)) other = n;
  if (other.empty()) GTEST_SKIP() << "one visual style only";
  UnicodeString lower = other;
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  struct {
    const char* What;
    const char16_t* Chosen;  // null: nothing stored
    UnicodeString Expected;
  } const cases[] = {
      {"nothing chosen", nullptr, StyleBefore},
      {"another style", other.c_str(), other},
      {"its name in other letter case", lower.c_str(), other},
      {"a style this machine lacks", u"No Such Style", StyleBefore},
  };
  for (const auto& c : cases) {
    SetToolkitStyle(StyleBefore);
    fs::remove(Dir / "settings.ini");
    ProgramSettings().Load(Store);
    if (c.Chosen) ProgramSettings().SetSkinName(c.Chosen);
    ProgramSettings().Load(Store);  // as at the next start
    { TMainForm form(nullptr); }
    EXPECT_TRUE(SameTextAscii(ActiveToolkitStyleName(), c.Expected))
        << c.What << ": " << UnicodeToUtf8(ActiveToolkitStyleName());
  }
}

TEST(AboutForm, CaptionNamesTheVersion) {
  TFormAbout about(nullptr);
  const TProgramVersion v = ReadOwnVersion();
  EXPECT_EQ(about.GetCaption(),
            u"     Версия " + IntToStr(v.Major) + u"." + IntToStr(v.Minor) + u" сборка " + IntToStr(v.Build));
  EXPECT_EQ(about.GetClientSize().cx, 596);
}
