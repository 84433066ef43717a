// Every interface language against English: the form of each text (placeholders, line breaks,
// accelerators, hints and file filters), how many texts stay English, and the script they are
// written in. A language whose translation is not finished yet (texts falling back to English,
// or no page-layout table) is skipped with a note; it is checked from the build that completes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/CharClasses.h"
#include "platform/base/NLS.h"
#include "platform/base/SysUtils.h"
#include "ui/texts/RVAGeneratedTables.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/SRVALocalize.h"

namespace {

using Text = std::u16string_view;

std::string Utf8(Text s) { return UnicodeToUtf8(UnicodeString(s)); }

// The run-time Format's placeholders: %%, and %[index:][-][width][.precision]type.
struct TPlaceholders {
  std::vector<std::u16string> Plain;    // unindexed, in order
  std::vector<std::u16string> Indexed;  // "%0:s"..., sorted: a language may reorder them
  int Percents = 0;
  bool operator==(const TPlaceholders&) const = default;
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

TPlaceholders PlaceholdersOf(Text s) {
  static constexpr std::u16string_view kTypes = u"dDuUeEfFgGnNmMpPsSxX";
  TPlaceholders result;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != u'%') continue;
    if (i + 1 < s.size() && s[i + 1] == u'%') {
      ++result.Percents;
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool indexed = false;
    size_t k = j;
    while (k < s.size() && IsDigit(s[k])) ++k;
    if (k < s.size() && s[k] == u':') {
      indexed = true;
      j = k + 1;
    }
    if (j < s.size() && s[j] == u'-') ++j;
    if (j < s.size() && s[j] == u'*')
      ++j;
    else
      while (j < s.size() && IsDigit(s[j])) ++j;
    if (j < s.size() && s[j] == u'.') {
      ++j;
      if (j < s.size() && s[j] == u'*')
        ++j;
      else
        while (j < s.size() && IsDigit(s[j])) ++j;
    }
    if (j < s.size() && kTypes.find(s[j]) != Text::npos) {
      std::u16string token(s.substr(i, j + 1 - i));
      (indexed ? result.Indexed : result.Plain).push_back(token);
      i = j;
    }
  }
  std::sort(result.Indexed.begin(), result.Indexed.end());
  return result;
}

// The text without its placeholders: their type letters are no letters of the language.
std::u16string WithoutPlaceholders(Text s) {
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'%') {
      if (i + 1 < s.size() && s[i + 1] == u'%') {
        ++i;
        continue;
      }
      size_t j = i + 1;
      while (j < s.size() && (IsDigit(s[j]) || s[j] == u':' || s[j] == u'-' || s[j] == u'.' || s[j] == u'*')) ++j;
      if (j < s.size() && Text(u"dDuUeEfFgGnNmMpPsSxX").find(s[j]) != Text::npos) {
        i = j;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// Single "&" marks; "&&" is a literal ampersand. Also tells whether every mark stands before a
// letter or digit (the accelerator key).
int AcceleratorsOf(Text s, bool* onAKey = nullptr) {
  int count = 0;
  if (onAKey) *onAKey = true;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != u'&') continue;
    if (i + 1 < s.size() && s[i + 1] == u'&') {
      ++i;
      continue;
    }
    ++count;
    // A letter or a digit of any script (Farsi captions mark their own digits).
    if (onAKey && (i + 1 >= s.size() || !IsCharAlphaNumericW(s[i + 1]))) *onAKey = false;
  }
  return count;
}

std::vector<Text> SplitAtBars(Text s) {
  std::vector<Text> parts;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == u'|') {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// A file filter is "description|pattern|description|pattern...", each pattern "*.ext;*.ext2".
bool IsFilter(Text s) {
  const auto parts = SplitAtBars(s);
  if (parts.size() < 2 || parts.size() % 2) return false;
  for (size_t i = 1; i < parts.size(); i += 2)
    if (parts[i].substr(0, 2) != u"*.") return false;
  return true;
}

int Count(Text s, char16_t c) { return static_cast<int>(std::count(s.begin(), s.end(), c)); }

// The script a language's letters belong to (the code points of its blocks).
struct TScript {
  const char* Name;
  bool (*Has)(char16_t);
};

bool InRange(char16_t c, char16_t from, char16_t to) { return c >= from && c <= to; }
bool IsCyrillic(char16_t c) { return InRange(c, 0x0400, 0x052F); }
bool IsHan(char16_t c) {
  return InRange(c, 0x4E00, 0x9FFF) || InRange(c, 0x3400, 0x4DBF) || InRange(c, 0xF900, 0xFAFF);
}
bool IsJapanese(char16_t c) {
  return IsHan(c) || InRange(c, 0x3040, 0x30FF) || InRange(c, 0x31F0, 0x31FF) || InRange(c, 0xFF66, 0xFF9F);
}
bool IsHangul(char16_t c) {
  return InRange(c, 0xAC00, 0xD7A3) || InRange(c, 0x1100, 0x11FF) || InRange(c, 0x3130, 0x318F);
}
bool IsArabic(char16_t c) {
  return InRange(c, 0x0600, 0x06FF) || InRange(c, 0x0750, 0x077F) || InRange(c, 0xFB50, 0xFDFF) ||
         InRange(c, 0xFE70, 0xFEFF);
}
bool IsDevanagari(char16_t c) { return InRange(c, 0x0900, 0x097F); }
bool IsArmenian(char16_t c) { return InRange(c, 0x0530, 0x058F) || InRange(c, 0xFB13, 0xFB17); }

// Languages not written in Latin letters: every text of theirs that has letters has letters of
// their script.
const struct {
  const char* Code;
  TScript Script;
  bool Strict;  // false: the few names such a language writes in Latin letters too (below) may stay so
} kScripts[] = {
    {"ru", {"Cyrillic", IsCyrillic}, true},  {"uk", {"Cyrillic", IsCyrillic}, true},
    {"be", {"Cyrillic", IsCyrillic}, true},  {"bg", {"Cyrillic", IsCyrillic}, true},
    {"zh_CN", {"Han", IsHan}, false},        {"zh_TW", {"Han", IsHan}, false},
    {"ja", {"Japanese", IsJapanese}, false}, {"ko", {"Hangul", IsHangul}, false},
    {"fa", {"Arabic", IsArabic}, false},     {"hi", {"Devanagari", IsDevanagari}, false},
    {"hy", {"Armenian", IsArmenian}, false},
};

// Names that languages of other scripts commonly keep in Latin letters: the OK button, URL, the
// Unicode encodings and the short unit symbols (cm, mm, pt...).
const TRVAMessageID kLatinNames[] = {rvam_btn_OK,      rvam_ps_URL,       rvam_ccp_UTF8,
                                     rvam_ccp_UTF16,   rvam_unitN_MM,     rvam_unitN_CM,
                                     rvam_unitN_Picas, rvam_unitN_Pixels, rvam_unitN_Points};

const TScript* ScriptOf(const char* code, bool* strict) {
  for (const auto& s : kScripts) {
    if (std::strcmp(s.Code, code) == 0) {
      *strict = s.Strict;
      return &s.Script;
    }
  }
  return nullptr;
}

// One text of a language with its English text.
struct TEntry {
  std::string Name;
  Text English;
  Text Translated;
  bool MayStayLatin;
};

std::vector<TEntry> EntriesOf(const TRVAGeneratedLanguage& lang, const TRVAGeneratedLanguage& english) {
  std::vector<TEntry> entries;
  for (int id = 0; id < RVAMessageCount; ++id) {
    const auto msg = static_cast<TRVAMessageID>(id);
    const bool latin = std::find(std::begin(kLatinNames), std::end(kLatinNames), msg) != std::end(kLatinNames);
    entries.push_back({GetRVAMessageName(msg), english.Messages[id], lang.Messages[id], latin});
  }
  for (int id = 0; id < SRVAMessageCount; ++id) {
    const auto msg = static_cast<TSRVAMessageID>(id);
    entries.push_back({GetSRVAMessageName(msg), english.SRVMessages[id], lang.SRVMessages[id], false});
  }
  return entries;
}

class TranslationTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { RegisterRVALanguages(); }
};

TEST_P(TranslationTest, KeepsTheFormOfEnglishInItsOwnScript) {
  ASSERT_EQ(RVAGeneratedLanguageCount, GetRVALanguageCount());
  const auto& english = RVAGeneratedLanguages[0];
  const auto& lang = RVAGeneratedLanguages[GetParam()];
  const std::string name = UnicodeToUtf8(GetRVALanguageInfo(GetParam()).LanguageNameEnglish);
  ASSERT_NE(lang.Messages, nullptr);
  ASSERT_NE(english.SRVMessages, nullptr);
  if (lang.UntranslatedMessages > 0 || lang.SRVMessages == nullptr) {
    GTEST_SKIP() << name << " (" << lang.Code << ") is not complete yet: " << lang.UntranslatedMessages << " of "
                 << RVAMessageCount << " texts fall back to English"
                 << (lang.SRVMessages ? "" : ", the page-layout texts too") << "; it is checked once complete";
  }
  EXPECT_EQ(GetRVALanguageInfo(GetParam()).Messages, lang.Messages) << name << " registers another table";
  bool strict = true;
  const TScript* script = ScriptOf(lang.Code, &strict);

  std::vector<std::string> faults;
  std::vector<std::string> same;
  int translated = 0;
  for (const auto& e : EntriesOf(lang, english)) {
    ASSERT_NE(e.Translated.data(), nullptr) << e.Name;
    const std::string where = e.Name + " \"" + Utf8(e.Translated) + "\": ";
    if (e.English.empty()) {
      if (!e.Translated.empty()) faults.push_back(where + "the empty text is not empty");
      continue;
    }
    ++translated;
    if (e.Translated == e.English) same.push_back(e.Name);
    // The dialogs' previews read as the language's own text, not English (nor English with
    // other capitals, as "Text Text Text").
    if (e.Name == "rvam_par_Preview" || e.Name == "rvam_pbb_PreviewText" || e.Name == "rvam_cul_PreviewText") {
      const auto lower = [](Text t) {
        std::u16string l(t);
        for (char16_t& c : l)
          if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        return l;
      };
      if (lower(e.Translated) == lower(e.English)) faults.push_back(where + "a preview that reads as the English one");
    }
    if (e.Translated.empty()) faults.push_back(where + "empty");
    if (PlaceholdersOf(e.Translated) != PlaceholdersOf(e.English))
      faults.push_back(where + "placeholders differ from \"" + Utf8(e.English) + "\"");
    if (Count(e.Translated, u'\r') != Count(e.English, u'\r') || Count(e.Translated, u'\n') != 0)
      faults.push_back(where + "line breaks differ from English");
    bool onAKey = true;
    if (AcceleratorsOf(e.Translated, &onAKey) != AcceleratorsOf(e.English))
      faults.push_back(where + "accelerator marks differ from \"" + Utf8(e.English) + "\"");
    else if (!onAKey)
      faults.push_back(where + "the accelerator mark stands before no letter");
    const auto parts = SplitAtBars(e.Translated);
    const auto englishParts = SplitAtBars(e.English);
    if (parts.size() != englishParts.size()) {
      faults.push_back(where + "not split at '|' as \"" + Utf8(e.English) + "\"");
    } else {
      for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].empty() != englishParts[i].empty()) faults.push_back(where + "a part between '|' is empty");
      if (IsFilter(e.English))
        for (size_t i = 1; i < parts.size(); i += 2)
          if (parts[i] != englishParts[i]) faults.push_back(where + "the file filter's patterns changed");
    }
    if (script && !(e.MayStayLatin && !strict)) {
      const auto letters = WithoutPlaceholders(e.Translated);
      const bool hasLetters = std::any_of(letters.begin(), letters.end(), [](char16_t c) { return IsCharAlphaW(c); });
      if (hasLetters && std::none_of(letters.begin(), letters.end(), script->Has))
        faults.push_back(where + "no letter of the " + script->Name + " script");
    }
  }
  for (const auto& f : faults) ADD_FAILURE() << name << ": " << f;

  // A language writes only a few texts the English way (OK, %d%%, 90°...): under 3 %.
  std::string listed;
  for (const auto& n : same) listed += " " + n;
  EXPECT_LT(100.0 * same.size() / translated, 3.0)
      << name << ": " << same.size() << " of " << translated << " texts equal English:" << listed;
}

std::string LanguageCode(const ::testing::TestParamInfo<int>& info) {
  std::string code = RVAGeneratedLanguages[info.param].Code;
  std::replace_if(
      code.begin(), code.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return code;
}

// Every language but English (the first).
INSTANTIATE_TEST_SUITE_P(Languages, TranslationTest, ::testing::Range(1, RVAGeneratedLanguageCount), LanguageCode);

// The test's own yardsticks, on texts of known form.
TEST(TranslationYardsticks, PlaceholdersAcceleratorsFiltersAndScripts) {
  EXPECT_EQ(PlaceholdersOf(u"%d of %s, 50%%"), PlaceholdersOf(u"%d из %s, 50%%"));
  EXPECT_NE(PlaceholdersOf(u"%d of %s"), PlaceholdersOf(u"%s of %d"));
  EXPECT_EQ(PlaceholdersOf(u"%0:s and %1:s"), PlaceholdersOf(u"%1:s и %0:s"));
  EXPECT_NE(PlaceholdersOf(u"%d%%"), PlaceholdersOf(u"%d"));
  EXPECT_EQ(PlaceholdersOf(u"%-10.2f").Plain.size(), 1u);
  EXPECT_EQ(WithoutPlaceholders(u"Стр %d из %0:s"), u"Стр  из ");
  bool onAKey = false;
  EXPECT_EQ(AcceleratorsOf(u"&Save && Close", &onAKey), 1);
  EXPECT_TRUE(onAKey);
  EXPECT_EQ(AcceleratorsOf(u"Save& ", &onAKey), 1);
  EXPECT_FALSE(onAKey);
  EXPECT_EQ(AcceleratorsOf(u"ファイル(&F)", &onAKey), 1);
  EXPECT_TRUE(onAKey);
  EXPECT_EQ(AcceleratorsOf(u"&۹۰°", &onAKey), 1);
  EXPECT_TRUE(onAKey);
  EXPECT_TRUE(IsFilter(u"HTML Files (*.htm;*.html)|*.htm;*.html"));
  EXPECT_FALSE(IsFilter(u"Open|Opens a document"));
  EXPECT_EQ(SplitAtBars(u"a||b").size(), 3u);
  EXPECT_TRUE(IsCyrillic(u'ж'));
  EXPECT_FALSE(IsCyrillic(u'x'));
  EXPECT_TRUE(IsJapanese(u'フ'));
  EXPECT_TRUE(IsArabic(u'ی'));
  EXPECT_TRUE(IsArmenian(u'Հ'));
  EXPECT_TRUE(IsDevanagari(u'ह'));
  EXPECT_TRUE(IsHangul(u'한'));
}

}  // namespace
