// The choosers on the list dialog: the code page of a text file, a plain list, the visual style
// and the interface language; the dialog's answer is scripted through its hook. OK is never
// possible with nothing chosen.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/base/NLS.h"
#include "platform/base/SysUtils.h"
#include "ui/actions/RVAChoosers.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/dialogs/RVListDlg.h"
#include "ui/texts/RVAProgramTexts.h"

namespace {

struct Choosers : ::testing::Test {
  static void SetUpTestSuite() { RegisterActions(); }
  // What the dialog showed when it was shown last.
  UnicodeString Caption, Label, OkCaption;
  std::vector<UnicodeString> Lines;
  int Shown = -1;
  bool OkWasEnabled = false;
  // Answers the dialog: chooses the line with this text (empty: keeps what is chosen) and presses
  // OK, or Cancel.
  void Answer(const UnicodeString& Choose, bool Ok) {
    TDlgForm::ShowModalHook = [this, Choose, Ok](TDlgForm& f) {
      auto& d = dynamic_cast<TfrmRVList&>(f);
      Caption = d.GetCaption();
      Label = d.GetLabel();
      OkCaption = d.GetOkCaption();
      Lines.clear();
      for (int i = 0; i < d.Count(); ++i) Lines.push_back(d.ItemText(i));
      Shown = d.GetItemIndex();
      OkWasEnabled = d.IsOkEnabled();
      if (!Choose.empty())
        for (int i = 0; i < d.Count(); ++i)
          if (d.ItemText(i) == Choose) d.SetItemIndex(i);
      if (Ok)
        d.PressOk();
      else
        d.PressCancel();
    };
  }
  UnicodeString ShownText() const { return Shown >= 0 ? Lines[static_cast<std::size_t>(Shown)] : u"<none>"; }
  void TearDown() override { TDlgForm::ShowModalHook = nullptr; }
};

TEST_F(Choosers, CodePageChooserSelectsTheCurrentCodePage) {
  struct Case {
    int CodePage;
    UnicodeString Selected;
  } cases[] = {{1254, u"Turkish"},
               {1255, u"Hebrew"},
               {949, u"Korean (Hangul)"},
               {1361, u"Korean (Johab)"},
               {65001, u"Unicode (UTF-8)"},
               {1200, u"Unicode (UTF-16)"},
               {936, u"Chinese (Simplified)"},
               {437, u"<none>"}};
  for (const Case& c : cases) {
    Answer(u"", /*Ok=*/false);
    int cp = c.CodePage;
    EXPECT_FALSE(ChooseCodePage(cp, nullptr, nullptr));
    EXPECT_EQ(cp, c.CodePage);
    EXPECT_EQ(ShownText(), c.Selected) << c.CodePage;
    EXPECT_EQ(OkWasEnabled, c.Selected != u"<none>") << c.CodePage;
  }
  EXPECT_EQ(Caption, u"Text File Code Page");
  EXPECT_EQ(Label, u"&Choose the file encoding:");
  ASSERT_EQ(Lines.size(), 17u);
  EXPECT_TRUE(std::is_sorted(Lines.begin(), Lines.end()));
}

TEST_F(Choosers, CodePageChooserAnswersTheChosenCodePage) {
  Answer(u"Cyrillic", /*Ok=*/true);
  int cp = 1252;
  EXPECT_TRUE(ChooseCodePage(cp, nullptr, nullptr));
  EXPECT_EQ(cp, 1251);
  // With nothing chosen OK cannot be pressed: the dialog is as cancelled.
  Answer(u"", /*Ok=*/true);
  cp = 437;
  EXPECT_FALSE(ChooseCodePage(cp, nullptr, nullptr));
  EXPECT_EQ(cp, 437);
}

TEST(CodePages, EveryOfferedByteCodePageConvertsItsScript) {
  // A text of each code page's script goes through the platform's converters and back unchanged.
  // UTF-16 (1200) is no byte code page: the editor reads and writes it as Unicode text.
  const std::map<int, std::u16string> samples = {
      {874, u"ภาษาไทย"}, {932, u"日本語"},   {936, u"简体中文"},   {949, u"한국어"},
      {1361, u"한국어"}, {950, u"繁體中文"}, {1250, u"Łódź"},      {1251, u"Жизнь"},
      {1252, u"Café"},   {1253, u"Ελλάδα"},  {1254, u"Şişli"},     {1255, u"שלום"},
      {1256, u"عربي"},   {1257, u"Ąžuolas"}, {1258, u"Tiếng Nam"}, {65001, u"日本 Café"}};
  ASSERT_EQ(RVACodePages.size(), 17u);
  for (const TRVACodePageEntry& e : RVACodePages) {
    if (e.CodePage == 1200) continue;
    SCOPED_TRACE(e.CodePage);
    ASSERT_TRUE(IsValidCodePage(static_cast<UINT>(e.CodePage)));
    const std::u16string& text = samples.at(e.CodePage);
    std::string bytes;
    bool defaulted = false;
    ASSERT_TRUE(UnicodeToCodePage(static_cast<UINT>(e.CodePage), 0, text, bytes, nullptr,
                                  e.CodePage == 65001 ? nullptr : &defaulted));
    EXPECT_FALSE(defaulted);
    UnicodeString back;
    ASSERT_TRUE(CodePageToUnicode(static_cast<UINT>(e.CodePage), MB_PRECOMPOSED, bytes, back));
    EXPECT_EQ(back, text);
  }
}

// A one-byte text file is offered the code page its bytes read as: a sentence of each alphabet,
// written in its code page, is recognised whatever the system's code page; text of ASCII alone,
// and a file that cannot be read, are offered the system's.
TEST(CodePages, TheCodePageOfferedFirstIsTheOneTheBytesReadAs) {
  const struct {
    int CodePage;
    const char16_t* Text;
  } cases[] = {
      {1251, u"Привет, мир! Съешь же ещё этих мягких французских булок, да выпей чаю."},
      {1251, u"Жук"},
      {1253, u"Καλημέρα σας, τι κάνετε σήμερα; Όλα καλά."},
      {1252, u"Grüße aus Köln, à bientôt: «ça va» — très bien. Déjà vu."},
      {1250, u"Zażółć gęślą jaźń. Příliš žluťoučký kůň úpěl ďábelské ódy."},
      {1255, u"שלום עולם, מה שלומך היום?"},
      {1256, u"مرحبا بالعالم، كيف حالك اليوم؟"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.CodePage);
    std::string bytes;
    ASSERT_TRUE(UnicodeToCodePage(static_cast<UINT>(c.CodePage), 0, c.Text, bytes, nullptr, nullptr));
    EXPECT_EQ(static_cast<int>(GuessTextCodePage(bytes)), c.CodePage);
  }
  EXPECT_EQ(GuessTextCodePage("plain words\r\nsecond line"), GetACP());
  EXPECT_EQ(GuessTextCodePage(""), GetACP());
  EXPECT_EQ(GuessFileCodePage(u"/nonexistent/dir/file.txt"), GetACP());
}

TEST_F(Choosers, ListChooserStartsOnTheFirstEntry) {
  const std::vector<UnicodeString> entries = {u"Tabs", u"Semicolons", u"Commas"};
  struct Case {
    UnicodeString Choose;
    bool Ok;
    int Result;
  } cases[] = {{u"", true, 0}, {u"Commas", true, 2}, {u"Commas", false, -1}};
  for (const Case& c : cases) {
    Answer(c.Choose, c.Ok);
    EXPECT_EQ(ChooseFromList(entries, rvam_ccp_Title, rvam_ccp_Label, nullptr, nullptr), c.Result);
    EXPECT_EQ(Lines, entries);
    EXPECT_EQ(Shown, 0);
  }
  Answer(u"", /*Ok=*/true);
  EXPECT_EQ(ChooseFromList({}, rvam_ccp_Title, rvam_ccp_Label, nullptr, nullptr), -1);
  EXPECT_FALSE(OkWasEnabled);
}

TEST_F(Choosers, VisualStyleChooserOffersTheToolkitsStylesInTheDefaultPanelsLanguage) {
  const std::vector<UnicodeString> styles = ToolkitStyleNames();
  ASSERT_FALSE(styles.empty());
  const UnicodeString active = ActiveToolkitStyleName();
  TRVAControlPanel Russian{nullptr};  // becomes the default panel: the texts follow it
  Russian.SetLanguage(u"Russian");
  TRVAControlPanel English{nullptr};
  Answer(u"", /*Ok=*/false);
  EXPECT_FALSE(ChooseVisualStyle(&English));
  EXPECT_EQ(Caption, GetRVAMessage(rvam_cvs_Title, &Russian));
  EXPECT_EQ(Label, GetRVAMessage(rvam_cvs_Label, &Russian));
  EXPECT_EQ(Lines, styles);
  EXPECT_EQ(ShownText(), active);
  // Choosing the active style again applies it (and changes nothing visible).
  Answer(active, /*Ok=*/true);
  EXPECT_TRUE(ChooseVisualStyle(nullptr));
  EXPECT_EQ(ActiveToolkitStyleName(), active);
}

// A style the toolkit cannot set is told in the default panel's language, in every language.
TEST_F(Choosers, VisualStyleThatCannotBeSetIsToldInTheDefaultPanelsLanguage) {
  const UnicodeString active = ActiveToolkitStyleName();
  TRVAControlPanel Panel{nullptr};  // the default panel
  UnicodeString text, caption;
  auto keep = RVAMessageBoxProc;
  RVAMessageBoxProc = [&](const UnicodeString& Text, const UnicodeString& Caption, int) {
    text = Text;
    caption = Caption;
    return IDOK;
  };
  TDlgForm::ShowModalHook = [](TDlgForm& f) {
    auto& d = dynamic_cast<TfrmRVList&>(f);
    d.SetItemIndex(d.AddItem(u"No such style"));
    d.PressOk();
  };
  for (int i = 0; i < GetRVALanguageCount(); ++i) {
    const UnicodeString name = GetRVALanguageInfo(i).LanguageNameEnglish;
    const std::string language = UnicodeToUtf8(name);
    Panel.SetLanguage(name);
    text.clear();
    EXPECT_TRUE(ChooseVisualStyle(nullptr)) << language;
    EXPECT_EQ(text, RVAFormat(GetRVAProgramMessage(rvpm_cfg_SkinFailed, &Panel), {UnicodeString(u"No such style")}))
        << language;
    EXPECT_EQ(caption, GetRVAMessage(rvam_err_Title, &Panel)) << language;
  }
  RVAMessageBoxProc = keep;
  EXPECT_EQ(ActiveToolkitStyleName(), active);
}

TEST_F(Choosers, LanguageChooserSpeaksEnglishAndSwitchesThePanel) {
  TRVAControlPanel Panel{nullptr};
  Panel.SetLanguage(u"Deutsch");
  Answer(u"Russian - Русский", /*Ok=*/true);
  EXPECT_TRUE(ChooseRVALanguage(&Panel));
  EXPECT_EQ(Caption, u"Choose Language");
  EXPECT_EQ(Label, u"&Language:");
  EXPECT_EQ(OkCaption, u"OK");
  EXPECT_EQ(ShownText(), u"German - Deutsch");
  EXPECT_EQ(Lines.size(), static_cast<std::size_t>(GetRVALanguageCount()));
  EXPECT_NE(std::find(Lines.begin(), Lines.end(), u"English (US)"), Lines.end());
  EXPECT_EQ(Panel.GetLanguage(), u"Russian");
  Answer(u"Farsi - فارسی", /*Ok=*/false);
  EXPECT_FALSE(ChooseRVALanguage(&Panel));
  EXPECT_EQ(Panel.GetLanguage(), u"Russian");
}

}  // namespace
