// The language registry and the fetch: switching by name, list separators, unit names, progress
// texts, the default holder, and the page-layout texts with their English fallback.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/base/Classes.h"
#include "platform/base/Persistent.h"
#include "platform/base/SysUtils.h"
#include "ui/texts/RVAGeneratedTables.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/SRVALocalize.h"

namespace {

// What a control panel is to the catalogue: a language index and the native format's title.
class TTestHolder : public TRVALanguageHolder {
 public:
  explicit TTestHolder(int index) : Index(index) {}
  int GetRVALanguageIndexOfHolder() const override { return Index; }
  void SetRVALanguageIndexOfHolder(int index) override {
    Index = index;
    ++Changes;
  }
  bool GetRVFLocalizable() const override { return Localizable; }
  UnicodeString GetRVFormatTitle() const override { return Title; }

  int Index;
  int Changes = 0;
  bool Localizable = true;
  UnicodeString Title = u"Our Format";
};

// A component that is also a holder, as a control panel is.
class TTestPanel : public TComponent, public TTestHolder {
 public:
  explicit TTestPanel(int index) : TComponent(nullptr), TTestHolder(index) {}
};

std::string Utf8(const UnicodeString& s) { return UnicodeToUtf8(s); }

// Runs a body and gives the message of the exception it raised ("" when none).
template <class E>
std::string RaisedMessage(const std::function<void()>& body) {
  try {
    body();
  } catch (const E& e) {
    return Utf8(e.Message());
  }
  return std::string();
}

int IndexOf(const char16_t* englishName) { return FindRVALanguage(englishName); }

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRVALanguages();
    ASSERT_EQ(GetRVADefaultLanguageHolder(), nullptr);
    ASSERT_EQ(GetRVALanguageIndex(), 0);
  }
  void TearDown() override {
    SetRVADefaultLanguageHolder(nullptr);
    SwitchRVALanguage(u"English (US)");
  }
};

TEST_F(CatalogueTest, LanguagesRegisterInTheirOrderWithNamesAndCharsets) {
  const struct {
    int Index;
    const char16_t* English;
    const char16_t* Native;
    int Charset;
  } cases[] = {
      {0, u"English (US)", u"English (US)", 0},
      {1, u"Russian", u"Русский", 204},
      {3, u"Norwegian", u"Norsk (Bokmål)", 0},
      {8, u"Portuguese (Portuguese)", u"Portugues (Portugal)", 0},
      {12, u"Farsi", u"فارسی", 178},
      {13, u"Lithuanian", u"Lietuvių", 186},
      {16, u"Turkish", u"Türkçe", 162},
      {18, u"Chinese (Simplified)", u"简体中文", 134},
      {21, u"Chinese (Big5)", u"中文 (Big5)", 136},
      {25, u"Hindi", u"हिन्दी", 1},
      {27, u"Armenian", u"Հայերեն", 1},
      {30, u"Korean", u"한국어", 129},
      {31, u"Japanese", u"日本語", 128},
  };
  ASSERT_EQ(GetRVALanguageCount(), 32);
  for (const auto& c : cases) {
    const TRVALanguageInfo& info = GetRVALanguageInfo(c.Index);
    EXPECT_EQ(Utf8(info.LanguageNameEnglish), Utf8(c.English));
    EXPECT_EQ(Utf8(info.LanguageNameNative), Utf8(c.Native));
    EXPECT_EQ(info.Charset, c.Charset) << Utf8(c.English);
    EXPECT_TRUE(info.HelpFile.empty());
    EXPECT_EQ(info.RWMessages, nullptr);
    TTestHolder holder(c.Index);
    EXPECT_EQ(GetRVALanguageCharset(&holder), c.Charset);
    EXPECT_EQ(Utf8(GetRVALanguageName(&holder)), Utf8(c.English));
  }
  EXPECT_EQ(GetRVALanguageInfo(0).Messages[rvam_Empty], std::u16string_view());
  EXPECT_EQ(RaisedMessage<EListError>([] { GetRVALanguageInfo(32); }), "List index out of bounds (32)");
  // A second start-up registers nothing again.
  RegisterRVALanguages();
  EXPECT_EQ(GetRVALanguageCount(), 32);
}

TEST_F(CatalogueTest, EdgeCasesOfTheRegistryAndItsTexts) {
  TTestHolder english(0), russian(1), farsi(IndexOf(u"Farsi")), hindi(IndexOf(u"Hindi")),
      armenian(IndexOf(u"Armenian")), chineseSimplified(IndexOf(u"Chinese (Simplified)")),
      chineseBig5(IndexOf(u"Chinese (Big5)")), none(-1);
  TStringList both, englishOnly, nativeOnly, neither;
  FillRVALanguageList(&both, true, true);
  FillRVALanguageList(&englishOnly, true, false);
  FillRVALanguageList(&nativeOnly, false, true);
  FillRVALanguageList(&neither, false, false);

  const struct {
    const char* Case;
    std::function<UnicodeString()> Got;
    const char16_t* Expected;
  } cases[] = {
      // with no holder at all, the process default (English after start-up) is in force
      {"message with no holder", [] { return GetRVAMessage(rvam_btn_Cancel); }, u"Cancel"},
      {"language name with no holder", [] { return GetRVALanguageName(); }, u"English (US)"},
      // list separators by the language's charset
      {"comma of English", [&] { return GetRVAListComma(&english); }, u","},
      {"comma of Armenian", [&] { return GetRVAListComma(&armenian); }, u"՝"},
      {"comma of Hindi (the same charset as Armenian)", [&] { return GetRVAListComma(&hindi); }, u","},
      {"comma of Farsi", [&] { return GetRVAListComma(&farsi); }, u"،"},
      {"comma of Chinese (Simplified)", [&] { return GetRVAListComma(&chineseSimplified); }, u"，"},
      {"comma of Chinese (Big5)", [&] { return GetRVAListComma(&chineseBig5); }, u"，"},
      {"comma with no language", [&] { return GetRVAListComma(&none); }, u","},
      // unit names: by position, names of rows 2 and 3 swapped against their texts
      {"units in a caption", [] { return GetRVAMessageWithUnits(rvam_lbl_Units, rvuCentimeters); }, u" Units:, cm "},
      {"units in an Armenian caption", [&] { return GetRVAMessageWithUnits(rvam_lbl_Units, rvuPoints, &armenian); },
       u" Միավորներ:՝ կետ "},
      {"short inches", [] { return GetRVAUnitsName(rvuInches, true); }, u"''"},
      {"long millimetres", [] { return GetRVAUnitsName(rvuMillimeters, false); }, u"mm"},
      {"short centimetres", [] { return GetRVAUnitsName(rvuCentimeters, true); }, u"cm"},
      {"only the low seven bits count", [] { return GetRVAUnitsName(static_cast<TRVUnits>(0x80 | rvuPicas), true); },
       u"pc"},
      {"padded", [] { return GetRVAMessagePadded(rvam_pbb_Sample); }, u" Sample "},
      // the language lists
      {"first line, both names", [&] { return both.Get(0); }, u"English (US)"},
      {"second line, both names", [&] { return both.Get(1); }, u"Russian - Русский"},
      {"last line, both names", [&] { return both.Get(31); }, u"Japanese - 日本語"},
      {"English names only", [&] { return englishOnly.Get(1); }, u"Russian"},
      {"native names only", [&] { return nativeOnly.Get(1); }, u"Русский"},
      {"neither flag gives English names", [&] { return neither.Get(12); }, u"Farsi"},
      // progress texts
      {"print start", [] { return GetRVAPrintProgressText(5, 0); }, u"Preparing for printing..."},
      {"printing a page", [] { return GetRVAPrintProgressText(5, 1); }, u"Printing the page 5"},
      {"printing, another step", [] { return GetRVAPrintProgressText(5, 2); }, u""},
      {"reading RTF", [] { return GetRVALongOperationText(rvloRTFRead); }, u"Reading Rich text format..."},
      {"writing HTML", [] { return GetRVALongOperationText(rvloHTMLWrite); }, u"Writing HTML format..."},
      {"writing text", [] { return GetRVALongOperationText(rvloTextWrite); }, u"Writing text..."},
      {"writing DocX", [] { return GetRVALongOperationText(rvloDocXWrite); }, u"Writing DocX..."},
      {"writing RVF, localizable", [&] { return GetRVALongOperationText(rvloRVFWrite, &english); },
       u"Writing ViroZere Format..."},
      {"converting", [] { return GetRVALongOperationText(rvloConvertImport); }, u"Converting to Rich text format..."},
      {"general loading names no format", [] { return GetRVALongOperationText(rvloLoading); }, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(c.Got()), Utf8(c.Expected)) << c.Case;
  EXPECT_EQ(both.Count(), 32);

  // The native format under the panel's own title when it is not to be localized.
  english.Localizable = false;
  EXPECT_EQ(Utf8(GetRVALongOperationText(rvloRVFWrite, &english)), "Writing Our Format...");
  EXPECT_EQ(Utf8(GetRVALongOperationText(rvloRVFRead, &english)), "Reading Our Format...");
  // No language in force: the queries that tolerate it answer, a fetch is the caller's error.
  EXPECT_EQ(GetRVALanguageCharset(&none), 1);
  EXPECT_EQ(GetRVALanguageName(&none), u"");
  EXPECT_EQ(GetRVAHelpFile(&none), u"");
  EXPECT_EQ(GetRVAExtraTable(&none), nullptr);
  EXPECT_EQ(RaisedMessage<EListError>([&] { GetRVAMessage(rvam_btn_OK, &none); }), "List index out of bounds (-1)");
  // An identifier past the table is refused rather than read.
  EXPECT_EQ(RaisedMessage<EListError>([] { GetRVAMessage(static_cast<TRVAMessageID>(RVAMessageCount)); }),
            "Message identifier out of range (1290)");
  EXPECT_EQ(RaisedMessage<EListError>([] { GetSRVAMessage(static_cast<TSRVAMessageID>(SRVAMessageCount)); }),
            "Message identifier out of range (61)");
  // A unit value that names no unit raises instead of reading a neighbouring row.
  EXPECT_NE(RaisedMessage<EArgumentException>([] { GetRVAUnitsName(static_cast<TRVUnits>(6), false); }), "");
}

TEST_F(CatalogueTest, SwitchingTakesTheEnglishOrTheNativeNameExactly) {
  TTestHolder holder(0);
  SwitchRVALanguage(u"Русский", &holder);
  EXPECT_EQ(holder.Index, 1);
  EXPECT_EQ(Utf8(GetRVALanguageName(&holder)), "Russian");
  holder.Index = 0;
  SwitchRVALanguage(u"Russian", &holder);
  EXPECT_EQ(holder.Index, 1);
  EXPECT_EQ(holder.Changes, 2);
  // Exact and case-sensitive: the lower-case name is no language, and nothing changes.
  EXPECT_EQ(RaisedMessage<Exception>([&] { SwitchRVALanguage(u"russian", &holder); }), "Invalid language: russian");
  EXPECT_EQ(RaisedMessage<Exception>([&] { SwitchRVALanguage(u"Klingon", &holder); }), "Invalid language: Klingon");
  EXPECT_EQ(holder.Index, 1);
  EXPECT_EQ(holder.Changes, 2);
  // With no holder at all the process default switches.
  SwitchRVALanguage(u"Deutsch");
  EXPECT_EQ(GetRVALanguageIndex(), IndexOf(u"German"));
  EXPECT_EQ(Utf8(GetRVALanguageName()), "German");
}

TEST_F(CatalogueTest, LocaleNamesFindTheirLanguage) {
  const struct {
    const char* Locale;
    const char16_t* Language;  // nullptr: none of the built-in ones
  } cases[] = {
      {"de_DE.UTF-8", u"German"},
      {"de_AT@euro", u"German"},
      {"ru", u"Russian"},
      {"en_GB.UTF-8", u"English (US)"},
      {"pt_BR.UTF-8", u"Portuguese (Brazilian)"},
      {"pt_PT", u"Portuguese (Portuguese)"},
      {"pt", u"Portuguese (Portuguese)"},
      {"zh_TW.Big5", u"Chinese (Big5)"},
      {"zh_HK", u"Chinese (Big5)"},
      {"zh_CN.GB2312", u"Chinese (Simplified)"},
      {"zh_SG", u"Chinese (Simplified)"},
      {"nn_NO", u"Norwegian"},
      {"nb_NO.UTF-8", u"Norwegian"},
      {"fa_IR", u"Farsi"},
      {"ja_JP.eucJP", u"Japanese"},
      {"C", nullptr},
      {"C.UTF-8", nullptr},
      {"POSIX", nullptr},
      {"he_IL.UTF-8", nullptr},
      {"", nullptr},
      {"_DE", nullptr},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindRVALanguageOfLocale(c.Locale), c.Language ? IndexOf(c.Language) : -1) << c.Locale;
  // Every built-in language (the first 32) is found by its own code, which it answers.
  for (int i = 0; i < 32; ++i) {
    const std::string code = GetRVALanguageCode(i);
    ASSERT_FALSE(code.empty()) << i;
    EXPECT_EQ(FindRVALanguageOfLocale(code), i) << code;
  }
  EXPECT_EQ(GetRVALanguageCode(IndexOf(u"Portuguese (Brazilian)")), "pt_BR");
  EXPECT_EQ(GetRVALanguageCode(GetRVALanguageCount()), "");
  EXPECT_EQ(GetRVALanguageCode(-1), "");
}

TEST_F(CatalogueTest, TheDefaultHolderAnswersForNullptr) {
  TTestHolder panel(0);
  SetRVADefaultLanguageHolder(&panel);
  SwitchRVALanguage(u"Swedish");
  EXPECT_EQ(panel.Index, IndexOf(u"Swedish"));
  EXPECT_EQ(GetRVALanguageIndex(), panel.Index);
  EXPECT_EQ(Utf8(GetRVALanguageName()), "Swedish");
  SetRVADefaultLanguageHolder(nullptr);
  // The process default stayed where it was.
  EXPECT_EQ(GetRVALanguageIndex(), 0);
}

// The first language whose translation is not finished (-1 when every one is): what falls back is
// shown by one of those, whichever is left.
int FirstUnfinishedLanguage(bool pageLayout) {
  for (int i = 1; i < RVAGeneratedLanguageCount; ++i) {
    const auto& lang = RVAGeneratedLanguages[i];
    if (pageLayout ? lang.SRVMessages == nullptr : lang.UntranslatedMessages > 0) return i;
  }
  return -1;
}

TEST_F(CatalogueTest, UntranslatedTextsAreTheEnglishTextsThemselves) {
  // The generator says how many texts fall back: none for English and the complete languages.
  EXPECT_EQ(RVAGeneratedLanguages[0].UntranslatedMessages, 0);
  EXPECT_EQ(RVAGeneratedLanguages[IndexOf(u"Russian")].UntranslatedMessages, 0);
  const char16_t* english = GetRVAMessagePtr(rvam_act_Open);
  EXPECT_EQ(UnicodeString(english), u"&Open...");
  EXPECT_EQ(GetRVAMessagePtr(rvam_act_Open), english);
  const int unfinished = FirstUnfinishedLanguage(/*pageLayout=*/false);
  if (unfinished < 0) GTEST_SKIP() << "every language is translated: no text falls back";
  // A language not translated yet shows the English table's own texts (same addresses).
  TTestHolder partial(unfinished);
  int same = 0;
  for (int id = 1; id < RVAMessageCount; ++id)
    if (GetRVAMessagePtr(static_cast<TRVAMessageID>(id), &partial) == GetRVAMessagePtr(static_cast<TRVAMessageID>(id)))
      ++same;
  // (A translation written as English is, shares the English text's address as well.)
  EXPECT_GE(same, RVAGeneratedLanguages[unfinished].UntranslatedMessages) << RVAGeneratedLanguages[unfinished].Code;
}

TEST_F(CatalogueTest, UnitListsRenameOnlyTheLinesThatNameAUnit) {
  TStringList list;
  for (const char16_t* line : {u"a", u"b", u"c", u"d", u"e", u"f", u"zoom", u"more"}) list.Add(line);
  LocalizeRVAUnitsList(&list);
  EXPECT_EQ(Utf8(list.GetCommaText()), "inches,cm,mm,picas,pixels,points,zoom,more");
}

TEST_F(CatalogueTest, PageLayoutTextsFallBackToEnglish) {
  TTestHolder english(0), russian(1), none(-1);
  TTestPanel russianPanel(1);
  const struct {
    const char* Case;
    const TRVALanguageHolder* Holder;
    TSRVAMessageID Id;
    const char16_t* Expected;
  } cases[] = {
      {"Russian table", &russian, srvam_PageMofN, u"Стр. %d из %d"},
      {"Russian scroll prefix ends with a blank", &russian, srvam_ScrollHintPrefix, u"Страница "},
      {"Russian zoom hint", &russian, srvam_act_ZoomH, u"%d%%|Просмотр документа в масштабе %d%%"},
      {"Russian thumbnails", &russian, srvam_act_Thumbnails, u"&Эскизы"},
      {"Russian empty text", &russian, srvam_Empty, u""},
      {"English table", &english, srvam_PageMofN, u"Page %d of %d"},
      {"no language falls back to English", &none, srvam_LineX, u"Line %d"},
      {"the default language", nullptr, srvam_ColX, u"Col %d"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(GetSRVAMessage(c.Id, c.Holder)), Utf8(c.Expected)) << c.Case;
  // A language without its page-layout table (while one is left) shows the English texts.
  if (const int unfinished = FirstUnfinishedLanguage(/*pageLayout=*/true); unfinished >= 0) {
    TTestHolder partial(unfinished);
    EXPECT_EQ(GetRVAExtraTable(&partial), nullptr);
    EXPECT_EQ(Utf8(GetSRVAMessage(srvam_Footer1, &partial)), "First Page Footer");
  }
  // Russian shares one text between the group caption and the page-setup label.
  EXPECT_EQ(GetSRVAMessage(srvam_ribg_HeaderFooter, &russian), GetSRVAMessage(srvam_ps_HeaderFooter, &russian));
  // Any component: one that is a holder speaks its language, any other the default one.
  TComponent plain(nullptr);
  EXPECT_EQ(Utf8(GetSRVAMessageForComponent(srvam_LineX, &russianPanel)), "Строка %d");
  EXPECT_EQ(Utf8(GetSRVAMessageForComponent(srvam_LineX, &plain)), "Line %d");
  // Units framed by single blanks, with the language's list separator.
  EXPECT_EQ(Utf8(FormatTextWithUnits(u"Margins", rvuMillimeters)), " Margins, mm ");
  EXPECT_EQ(Utf8(GetSRVAMessageWithUnits(srvam_ps_HeaderFooter, rvuInches)), " Headers and Footers, inches ");
  EXPECT_EQ(Utf8(GetSRVAUnitsName(rvuPixels)), "pixels");
}

TEST_F(CatalogueTest, PageLayoutTablesAttachByEitherName) {
  TTestHolder russian(1), german(IndexOf(u"German"));
  PSRVAMessages russianTable = GetRVAExtraTable(&russian);
  ASSERT_NE(russianTable, nullptr);
  // The native name finds the language as the English name does.
  const PSRVAMessages germanTable = GetRVAExtraTable(&german);
  RegisterSRVALanguage(u"Deutsch", russianTable);
  EXPECT_EQ(GetRVAExtraTable(&german), russianTable);
  EXPECT_TRUE(AttachRVAExtraTable(u"German", nullptr));
  EXPECT_EQ(GetRVAExtraTable(&german), nullptr);
  EXPECT_FALSE(AttachRVAExtraTable(u"german", russianTable));
  AttachRVAExtraTable(u"German", germanTable);  // as it was, for the tests that follow
  EXPECT_EQ(RaisedMessage<Exception>([&] { RegisterSRVALanguage(u"Klingon", russianTable); }),
            "Cannot register ScaleViroZere language \"Klingon\": this language was not registered for "
            "ViroZereActions");
  EXPECT_EQ(GetRVAExtraTable(&russian), russianTable);
}

}  // namespace
