// The options form stores each switch at once, in a store read back by a new settings record (as
// after a restart); choosing another visual style stores it and closes the form with mrAbort; the
// about form names the running version.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/MainForm.h"
#include "app/MainFormProbe.h"
#include "app/frmAbout.h"
#include "app/frmConfig.h"
#include "app/frmPDF.h"
#include "app/uSettings.h"
#include "app/uUpdateCheck.h"
#include "app/uVersion.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/StdDialogs.h"
#include "support/ScopedEnv.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVAFileActions.h"
#include "ui/companions/SRVTabSet.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/RVAProgramTexts.h"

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
  // The languages' page can be used.
  shown.ShowPage(TFormConfig::pgLang);
  EXPECT_TRUE(shown.Pages[TFormConfig::pgLang]->GetEnabled());
}

namespace {

// The entry of a menu (depth first) by its name; null when there is none.
TMenuEntry* MenuEntryNamed(TMenuEntry& Entry, const UnicodeString& Name) {
  if (Entry.Name == Name) return &Entry;
  for (int i = 0; i < Entry.Count(); ++i)
    if (TMenuEntry* found = MenuEntryNamed(Entry.Items(i), Name)) return found;
  return nullptr;
}

}  // namespace

// Choosing a language in the options form switches the form, the window's menus, commands and
// the toolkit's own texts at once, stores the choice, and the next start is in that language.
TEST_F(TOptionsFixture, AChosenLanguageSwitchesEverythingAtOnceAndStaysForTheNextStart) {
  // A desktop in none of the interface's languages.
  const TScopedEnv language("LANGUAGE", nullptr), all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr),
      lang("LANG", "C.UTF-8");
  ProgramSettings().Load(Store);
  {
    TMainForm form(nullptr);
    TFormConfig config(nullptr, ProgramSettings());
    config.LanguageHolder = form.ControlPanel();
    config.OnChangeLanguage = [&form](const UnicodeString& Name) { form.SwitchLanguage(Name); };
    config.ShowPage(TFormConfig::pgLang);
    EXPECT_EQ(GetRVALanguageName(form.ControlPanel()), u"Russian") << "nothing stored, a desktop of no language";
    EXPECT_EQ(config.GetCaption(), u"Параметры");
    ASSERT_GE(config.LangItemIndex, 0);
    EXPECT_EQ(config.lst_lang->ItemText(config.LangItemIndex), u"Russian - Русский");
    int german = -1;
    for (int i = 0; i < config.lst_lang->Count(); ++i)
      if (config.lst_lang->ItemText(i) == u"German - Deutsch") german = i;
    ASSERT_GE(german, 0);
    config.lst_lang->SetItemIndex(german);

    TRVAControlPanel reference(nullptr);
    reference.SetLanguage(u"German");
    EXPECT_EQ(GetRVALanguageName(form.ControlPanel()), u"German");
    // The form itself, its navigation list included.
    EXPECT_EQ(config.GetCaption(), u"Optionen");
    EXPECT_EQ(config.tv1->ItemText(0), u"Darstellung");
    EXPECT_EQ(config.chk_spell_en->GetCaption(), u"Englische Rechtschreibung prüfen");
    // The window's menus (the program's own entries too) and commands.
    ASSERT_NE(Probe(form).MainMenu1(), nullptr);
    const struct {
      const char16_t* Name;
      UnicodeString Caption;
    } entries[] = {{u"mitExit", GetRVAMessage(rvam_menu_Exit, &reference)},
                   {u"mitHelp", GetRVAMessage(rvam_menu_Help, &reference)},
                   {u"Config1", u"&Optionen..."},
                   {u"mitAbout", u"Ü&ber"}};
    for (const auto& e : entries) {
      TMenuEntry* entry = MenuEntryNamed(Probe(form).MainMenu1()->Items(), e.Name);
      ASSERT_NE(entry, nullptr) << UnicodeToUtf8(e.Name);
      EXPECT_EQ(entry->GetCaption(), e.Caption) << UnicodeToUtf8(e.Name);
    }
    EXPECT_EQ(Probe(form).rvActionNew1()->GetCaption(), GetRVAMessage(rvam_act_New, &reference));
    // The toolkit's own texts.
    EXPECT_EQ(ToolkitText("QPlatformTheme", "Cancel"), u"Abbrechen");
  }
  // The next start.
  TProgramSettings again;
  again.Load(Store);
  EXPECT_EQ(again.fLanguage, u"German");
  ProgramSettings().Load(Store);
  {
    TMainForm form(nullptr);
    EXPECT_EQ(GetRVALanguageName(form.ControlPanel()), u"German");
  }
  // Back to nothing stored for the tests after this one.
  fs::remove(Dir / "settings.ini");
  ProgramSettings().Load(Store);
  SetToolkitLanguage("");
}

// The language of a start: the stored choice, else the desktop's when it is one of ours, else
// Russian.
TEST(StartLanguage, StoredThenDesktopThenRussian) {
  struct {
    const char* What;
    const char16_t* Stored;
    const char* Language;  // LANGUAGE
    const char* All;       // LC_ALL
    const char* Messages;  // LC_MESSAGES
    const char* Lang;      // LANG
    const char16_t* Expected;
  } const cases[] = {
      {"a stored choice", u"German", "fr", nullptr, nullptr, "ja_JP.UTF-8", u"German"},
      {"a stored name of no language", u"Klingon", nullptr, nullptr, nullptr, "fr_FR.UTF-8", u"French"},
      {"the first of LANGUAGE that is ours", u"", "xx:pt_BR:de", nullptr, nullptr, "ja_JP.UTF-8",
       u"Portuguese (Brazilian)"},
      {"LANGUAGE without one of ours", u"", "xx:yy", nullptr, nullptr, "uk_UA.UTF-8", u"Ukrainian"},
      {"LC_ALL before LANG", u"", nullptr, "de_DE.UTF-8", "fr_FR", "ja_JP", u"German"},
      {"LC_MESSAGES before LANG", u"", nullptr, nullptr, "fr_FR", "ja_JP", u"French"},
      {"the deciding locale is none of ours", u"", nullptr, "C", nullptr, "de_DE.UTF-8", u"Russian"},
      {"a language we do not have", u"", nullptr, nullptr, nullptr, "he_IL.UTF-8", u"Russian"},
      {"nothing set", u"", nullptr, nullptr, nullptr, nullptr, u"Russian"},
  };
  for (const auto& c : cases) {
    const TScopedEnv language("LANGUAGE", c.Language), all("LC_ALL", c.All), messages("LC_MESSAGES", c.Messages),
        lang("LANG", c.Lang);
    EXPECT_EQ(TMainForm::StartLanguage(c.Stored), c.Expected) << c.What;
  }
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
  TRVAControlPanel panel(nullptr);
  panel.SetLanguage(u"Russian");
  TFormAbout about(nullptr);
  const TProgramVersion v = ReadOwnVersion();
  EXPECT_EQ(about.GetCaption(),
            u"Версия " + IntToStr(v.Major) + u"." + IntToStr(v.Minor) + u", сборка " + IntToStr(v.Build));
  EXPECT_EQ(about.GetClientSize().cx, 596);
}

namespace {

// The texts of a form (its caption, its controls') that hold a Cyrillic letter.
std::vector<std::string> CyrillicTexts(TDlgForm& Form) {
  std::vector<std::string> found;
  const auto check = [&found](const UnicodeString& Text) {
    for (const char16_t c : Text)
      if (c >= 0x400 && c <= 0x52F) {
        found.push_back(UnicodeToUtf8(Text));
        return;
      }
  };
  check(Form.GetCaption());
  for (TDlgControl* c : Form.Controls()) check(c->GetCaption());
  return found;
}

}  // namespace

// A window started in English shows no Russian anywhere: the shell's forms (the PDF export,
// about, update and options forms), the first tab's file name and the save dialogs' names of the
// types; a switch to Russian and back changes them all, the untitled document's tab and the PDF
// form that lives as long as the window included.
TEST_F(TOptionsFixture, ShellTextsFollowTheLanguage) {
  const TScopedEnv language("LANGUAGE", nullptr), all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr),
      lang("LANG", "en_US.UTF-8");
  ProgramSettings().Load(Store);
  TMainForm form(nullptr);
  ASSERT_EQ(GetRVALanguageName(form.ControlPanel()), u"English (US)");
  Probe(form).Services().ExportToPdf = [](TStream*, const UnicodeString&) { return false; };
  form.BuildFileFilters();
  TfPDF pdf(nullptr);
  {
    TFormAbout about(nullptr);
    TUpdateDialog update(nullptr, RVAFormat(GetRVAProgramMessage(rvpm_upd_Version), {u"9.9.9"}), UnicodeString());
    TFormConfig config(nullptr, ProgramSettings());
    const std::pair<const char*, TDlgForm*> forms[] = {
        {"PDF export", &pdf}, {"about", &about}, {"update", &update}, {"options", &config}};
    for (const auto& [name, f] : forms) EXPECT_EQ(CyrillicTexts(*f), std::vector<std::string>()) << name;
    EXPECT_EQ(pdf.GetCaption(), u"Export to PDF");
    EXPECT_EQ(update.lblVersion->GetCaption(), u"New version: 9.9.9");
    EXPECT_TRUE(about.GetCaption().starts_with(u"Version ")) << UnicodeToUtf8(about.GetCaption());
  }
  const auto tab = [&form] { return Probe(form).SRVTabSet1()->Tabs()->GetTab(0)->GetText(); };
  EXPECT_EQ(tab(), u"Untitled.rvf");
  const auto exportList = [&form] {
    std::vector<int> mapping;
    return GetSaveFilter(Probe(form).rvActionExport1()->Filter, mapping, Probe(form).rvActionExport1()->CustomFilter,
                         form.ControlPanel(), nullptr);
  };
  EXPECT_TRUE(exportList().ends_with(u"|PDF document|*.pdf")) << UnicodeToUtf8(exportList());

  ASSERT_TRUE(form.SwitchLanguage(u"Russian"));
  EXPECT_EQ(tab(), u"Безымянный.rvf");
  EXPECT_TRUE(exportList().ends_with(u"|Документ PDF|*.pdf")) << UnicodeToUtf8(exportList());
  pdf.Localize();
  EXPECT_EQ(pdf.GetCaption(), u"Экспорт в PDF");
  EXPECT_EQ(pdf.btnSave->GetCaption(), u"&Экспорт");

  // And back: the untitled document follows again.
  ASSERT_TRUE(form.SwitchLanguage(u"English (US)"));
  EXPECT_EQ(tab(), u"Untitled.rvf");
  EXPECT_EQ(form.ControlPanel()->DefaultFileName, u"Untitled.rvf");
  SetToolkitLanguage("");
}

// Farsi is written right to left: the window's bars and the dialogs opened then are mirrored, at
// a switch and at a start in Farsi; back in English they read left to right again.
TEST_F(TOptionsFixture, FarsiMirrorsTheWindowAndEnglishTurnsItBack) {
  const TScopedEnv language("LANGUAGE", nullptr), all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr),
      lang("LANG", "en_US.UTF-8");
  ProgramSettings().Load(Store);
  {
    TMainForm form(nullptr);
    form.HandleNeeded();
    EXPECT_FALSE(form.GetRightToLeft());
    // Chosen in the options form, which turns with the window.
    TFormConfig config(nullptr, ProgramSettings());
    config.LanguageHolder = form.ControlPanel();
    config.OnChangeLanguage = [&form](const UnicodeString& Name) { form.SwitchLanguage(Name); };
    config.ShowPage(TFormConfig::pgLang);
    for (int i = 0; i < config.lst_lang->Count(); ++i)
      if (config.lst_lang->ItemText(i).starts_with(u"Farsi")) config.lst_lang->SetItemIndex(i);
    ASSERT_EQ(GetRVALanguageName(form.ControlPanel()), u"Farsi");
    EXPECT_TRUE(config.GetRightToLeft());
    EXPECT_TRUE(form.GetRightToLeft());
    {
      TfPDF pdf(nullptr);
      EXPECT_TRUE(pdf.GetRightToLeft());
    }
    ASSERT_TRUE(form.SwitchLanguage(u"English (US)"));
    EXPECT_FALSE(form.GetRightToLeft());
    TfPDF pdf(nullptr);
    EXPECT_FALSE(pdf.GetRightToLeft());
  }
  ProgramSettings().SetLanguage(u"Farsi");
  {
    TMainForm form(nullptr);
    form.HandleNeeded();
    EXPECT_TRUE(form.GetRightToLeft()) << "a start in Farsi";
    ASSERT_TRUE(form.SwitchLanguage(u"English (US)"));
    EXPECT_FALSE(form.GetRightToLeft());
  }
  fs::remove(Dir / "settings.ini");
  ProgramSettings().Load(Store);
  SetToolkitLanguage("");
}
