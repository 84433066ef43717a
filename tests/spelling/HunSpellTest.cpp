// The spelling component against the hunspell command line tool's answers for the same
// dictionaries (tests/data/spelling, made by make_answers.sh), its word lists and the user word
// list file, and dictionaries in the encodings a dictionary may name.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/base/HunspellLayer.h"
#include "platform/base/SysUtils.h"
#include "spelling/RVHunSpell.h"
#include "spelling/RVISO8859.h"
#include "spelling/RVKoi8.h"
#include "spelling/RVSpellStartUp.h"
#include "support/FileSums.h"
#include "support/ScopedEnv.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSystemDicts = "/usr/share/hunspell";

std::u16string U(const std::string& s) { return Utf8ToUnicode(s); }
std::string N(const std::u16string& s) { return UnicodeToUtf8(s); }

// A fresh folder of this test's own under the build's test output.
fs::path TestFolder() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir =
      fs::path(TAVRELO_TEST_OUTPUT) / "spelling" / (std::string(info->test_suite_name()) + "." + info->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// A dictionary written in UTF-8 and recoded to Charset (an iconv name) under the name Language
// in Folder; the .aff file names the encoding Set.
void MakeDictionary(const fs::path& Folder, const std::string& Language, const std::string& Set,
                    const std::string& Charset, const std::vector<std::string>& Words) {
  WriteBytes(Folder / (Language + ".aff.utf8"), "SET " + Set + "\nTRY abc\n");
  std::string dic = std::to_string(Words.size()) + "\n";
  for (const std::string& w : Words) dic += w + "\n";
  WriteBytes(Folder / (Language + ".dic.utf8"), dic);
  for (const char* ext : {".aff", ".dic"}) {
    const fs::path from = Folder / (Language + ext + ".utf8"), to = Folder / (Language + ext);
    Run("iconv -f UTF-8 -t " + Charset + " '" + from.string() + "' > '" + to.string() + "'");
  }
}

bool HaveSystemDictionaries() {
  return fs::exists(kSystemDicts / "en_US.dic") && fs::exists(kSystemDicts / "ru_RU.dic");
}

struct TToolAnswer {
  bool Correct = false;
  std::vector<std::string> Suggestions;
};

// The tool's "-a" answers: "*", "+ root" or "-" for a correct word, "& word n offset: a, b" or
// "# word offset" for a misspelled one; one line a word, blank lines between.
std::vector<TToolAnswer> ReadAnswers(const fs::path& p) {
  std::vector<TToolAnswer> answers;
  std::istringstream in(ReadWholeFile(p));
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    TToolAnswer a;
    a.Correct = line[0] == '*' || line[0] == '+' || line[0] == '-';
    if (line[0] == '&') {
      std::string list = line.substr(line.find(": ") + 2);
      for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(", ", start);
        a.Suggestions.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 2;
      }
    }
    answers.push_back(a);
  }
  return answers;
}

std::vector<std::string> ReadWords(const fs::path& p) {
  std::vector<std::string> words;
  std::istringstream in(ReadWholeFile(p));
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) words.push_back(line);
  return words;
}

std::vector<std::string> Strings(const TStrings& list) {
  std::vector<std::string> r;
  for (int i = 0; i < list.Count(); ++i) r.push_back(N(list.Get(i)));
  return r;
}

// A component whose user word list is a file of its own, so that no test touches the user's.
struct TSpeller : TRVHunSpell {
  explicit TSpeller(const fs::path& Folder) : TRVHunSpell(nullptr) {
    SetCustomDictionaryFileName(U((Folder / "customdic.txt").string()));
  }
};

}  // namespace

// ---- against the command line tool ----------------------------------------------------------

class HunSpellTool : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!HaveSystemDictionaries()) return;
    Folder = new fs::path(fs::path(TAVRELO_TEST_OUTPUT) / "spelling" / "tool");
    fs::remove_all(*Folder);
    fs::create_directories(*Folder);
    // The Russian dictionary recoded to KOI8-R, as make_answers.sh recodes it for the tool.
    const std::string aff = (kSystemDicts / "ru_RU.aff").string(), dic = (kSystemDicts / "ru_RU.dic").string();
    const std::string to = (*Folder / "ru_RU_KOI8").string();
    if (std::system(
            ("sed '1s/^SET UTF-8/SET KOI8-R/' " + aff + " | iconv -f UTF-8 -t KOI8-R > " + to + ".aff").c_str()) ||
        std::system(("iconv -f UTF-8 -t KOI8-R " + dic + " > " + to + ".dic").c_str()))
      return;
    System = new TSpeller(*Folder);
    System->SetDictDir(U(kSystemDicts.string()));
    System->GetDictionaries()->Add()->Load(u"en_US");
    System->GetDictionaries()->Add()->Load(u"ru_RU");
    Koi8 = new TSpeller(*Folder);
    Koi8->SetDictDir(U(Folder->string()));
    Koi8->GetDictionaries()->Add()->Load(u"ru_RU_KOI8");
  }
  static void TearDownTestSuite() {
    delete System;
    delete Koi8;
    delete Folder;
    System = Koi8 = nullptr;
    Folder = nullptr;
  }
  void SetUp() override {
    if (!System) GTEST_SKIP() << "the Debian dictionaries hunspell-en-us and hunspell-ru are not installed";
  }

  // True when every suggestion of Ours stands in Theirs, in Theirs' order.
  static bool InOrderWithin(const std::vector<std::string>& Ours, const std::vector<std::string>& Theirs) {
    auto at = Theirs.begin();
    for (const std::string& s : Ours) {
      at = std::find(at, Theirs.end(), s);
      if (at == Theirs.end()) return false;
      ++at;
    }
    return true;
  }

  // Every word of the list is accepted or rejected as the tool says, with its suggestions. The
  // library stops searching for suggestions after a fixed amount of processor time, so on a slow
  // or loaded machine (or under the sanitizers) it may find fewer than it did when the answers
  // were recorded, never others: what we give must stand among the tool's, in its order, and
  // the search is not cut short everywhere.
  static void CompareWithTool(TRVHunSpell& Speller, const std::u16string& Language, const std::string& Words,
                              const std::string& Answers) {
    const fs::path data = fs::path(TAVRELO_TEST_DATA) / "spelling";
    const std::vector<std::string> words = ReadWords(data / Words);
    const std::vector<TToolAnswer> answers = ReadAnswers(data / Answers);
    ASSERT_EQ(words.size(), answers.size());
    int rejected = 0, whole = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
      SCOPED_TRACE(words[i]);
      EXPECT_EQ(Speller.Spell(U(words[i]), Language), answers[i].Correct);
      if (answers[i].Correct) continue;
      ++rejected;
      // A list that compares case-sensitively keeps "Oz" beside "oz", as the tool does.
      TStringList suggestions;
      suggestions.CaseSensitive = true;
      Speller.Suggest(U(words[i]), suggestions, Language);
      const std::vector<std::string> ours = Strings(suggestions);
      EXPECT_TRUE(InOrderWithin(ours, answers[i].Suggestions))
          << ::testing::PrintToString(ours) << " vs " << ::testing::PrintToString(answers[i].Suggestions);
      if (ours == answers[i].Suggestions) ++whole;
    }
    EXPECT_GT(rejected, 5);
    EXPECT_GT(whole, 0) << "no word got the tool's whole list of suggestions";
  }

  static fs::path* Folder;
  static TRVHunSpell* System;
  static TRVHunSpell* Koi8;
};

fs::path* HunSpellTool::Folder = nullptr;
TRVHunSpell* HunSpellTool::System = nullptr;
TRVHunSpell* HunSpellTool::Koi8 = nullptr;

TEST_F(HunSpellTool, EnglishUtf8) {
  EXPECT_EQ(System->GetDictionaries()->Items(0)->GetEncoding(), rvhseUTF8);
  CompareWithTool(*System, u"en_US", "en_US.words", "en_US.answers");
}

TEST_F(HunSpellTool, RussianUtf8) { CompareWithTool(*System, u"ru_RU", "ru_RU.words", "ru_RU.answers"); }

TEST_F(HunSpellTool, RussianKoi8) {
  ASSERT_EQ(Koi8->GetDictionaries()->Count(), 1);
  EXPECT_EQ(Koi8->GetDictionaries()->Items(0)->GetEncoding(), rvhseKOI8);
  CompareWithTool(*Koi8, u"ru_RU_KOI8", "ru_RU.words", "ru_RU_KOI8.answers");
}

TEST_F(HunSpellTool, LanguageSelectsTheDictionaries) {
  // en_US skips ru_RU in both calls; no language asks every dictionary.
  EXPECT_FALSE(System->Spell(u"привет", u"en_US"));
  EXPECT_TRUE(System->Spell(u"привет", u"ru_RU"));
  EXPECT_TRUE(System->Spell(u"привет"));
  EXPECT_TRUE(System->Spell(u"hello"));
  TStringList suggestions;
  System->Suggest(u"превет", suggestions, u"en_US");
  EXPECT_EQ(suggestions.Count(), 0);
  System->Suggest(u"превет", suggestions);
  EXPECT_GT(suggestions.Count(), 0);
  TStringList languages;
  languages.Assign(System->GetDictionaries());
  EXPECT_EQ(Strings(languages), (std::vector<std::string>{"en_US", "ru_RU"}));
}

TEST_F(HunSpellTool, WordsTooLongOrHoldingAZero) {
  // About the library's longest words (100 letters, 300 bytes of UTF-8: a Cyrillic letter is two),
  // one past them, and far beyond any buffer of the library or of ours: misspelled, no suggestions,
  // no fault.
  for (const std::u16string& word :
       {std::u16string(99, u'a'), std::u16string(100, u'a'), std::u16string(101, u'a'), std::u16string(149, u'ж'),
        std::u16string(150, u'ж'), std::u16string(151, u'ж'), std::u16string(100000, u'a'), std::u16string(5000, u'ж'),
        u"hello" + std::u16string(300, u'x')}) {
    EXPECT_FALSE(System->Spell(word));
    TStringList suggestions;
    System->Suggest(word, suggestions);
  }
  // A zero would end the word early for the library: "hello\0xq" is not "hello".
  const std::u16string withZero(u"hello\0xq", 8);
  EXPECT_TRUE(System->Spell(u"hello"));
  EXPECT_FALSE(System->Spell(withZero));
}

TEST_F(HunSpellTool, ChecksFromSeveralThreadsWhileTheListsChange) {
  TSpeller speller(*Folder);
  speller.SetDictDir(U(kSystemDicts.string()));
  ASSERT_TRUE(speller.GetDictionaries()->Add()->Load(u"en_US"));
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i)
        if (!speller.Spell(u"hello") || speller.Spell(u"wrold")) ++wrong;
    });
  for (int i = 0; i < 300; ++i) speller.AddToIgnoreList(U("zzword" + std::to_string(i)));
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_TRUE(speller.Spell(u"zzword299"));
}

// ---- without dictionaries, and dictionaries that fail ---------------------------------------

TEST(HunSpell, WithoutDictionaries) {
  const fs::path dir = TestFolder();
  TSpeller speller(dir);
  EXPECT_TRUE(speller.Spell(u"a"));
  EXPECT_TRUE(speller.Spell(u""));
  EXPECT_FALSE(speller.Spell(u"ab"));
  EXPECT_TRUE(speller.GetActive());  // every one of no dictionaries is loaded
  TStringList suggestions;
  suggestions.Add(u"old");
  speller.Suggest(u"ab", suggestions);
  EXPECT_EQ(suggestions.Count(), 0);
}

TEST(HunSpell, DictionariesThatFailToLoadAreDropped) {
  const fs::path dir = TestFolder();
  MakeDictionary(dir, "good", "UTF-8", "UTF-8", {"apple", "pear"});
  // Half a dictionary: the word list without its affix file.
  MakeDictionary(dir, "noaff", "UTF-8", "UTF-8", {"apple"});
  fs::remove(dir / "noaff.aff");
  // A word list without the word count the library needs on its first line.
  MakeDictionary(dir, "garbage", "UTF-8", "UTF-8", {});
  WriteBytes(dir / "garbage.dic", std::string("\x01\x02\x03 not a dictionary\n\0", 22));
  // An empty word list file.
  WriteBytes(dir / "empty.aff", "SET UTF-8\n");
  WriteBytes(dir / "empty.dic", "");
  TSpeller speller(dir);
  speller.SetDictDir(U(dir.string()));
  speller.LoadAllDictionaries();
  TStringList languages;
  languages.Assign(speller.GetDictionaries());
  EXPECT_EQ(Strings(languages), std::vector<std::string>{"good"});
  EXPECT_TRUE(speller.Spell(u"apple"));
  EXPECT_FALSE(speller.Spell(u"banana"));
  // Loading again loads no language twice.
  speller.LoadAllDictionaries();
  EXPECT_EQ(speller.GetDictionaries()->Count(), 1);

  // A failed load leaves the dictionary inactive with an empty language.
  TDictionary* d = speller.GetDictionaries()->Add();
  EXPECT_FALSE(d->Load(u"noaff"));
  EXPECT_FALSE(d->GetActive());
  EXPECT_TRUE(d->GetLanguage().empty());
  EXPECT_FALSE(d->Load(u"missing"));
  // The same language again answers at once; another one unloads the first.
  ASSERT_TRUE(d->Load(u"good"));
  EXPECT_TRUE(d->Load(u"good"));
  EXPECT_FALSE(d->Load(u"garbage"));
  EXPECT_FALSE(d->GetActive());
  // A different folder unloads every dictionary.
  speller.SetDictDir(U((dir / "elsewhere").string()));
  EXPECT_FALSE(speller.GetActive());
  EXPECT_FALSE(speller.Spell(u"apple"));
}

TEST(HunSpell, LanguagesLinkedToOneDictionaryLoadItOnce) {
  // As system folders name one dictionary under several regional languages: "aa_AA" and "yy_YY"
  // are links to the files of "xx_XX"; "zz_ZZ" is a dictionary of its own.
  const fs::path dir = TestFolder();
  MakeDictionary(dir, "xx_XX", "UTF-8", "UTF-8", {"apple", "pear"});
  MakeDictionary(dir, "zz_ZZ", "UTF-8", "UTF-8", {"plum"});
  for (const char* link : {"aa_AA", "yy_YY"})
    for (const char* ext : {".dic", ".aff"})
      fs::create_symlink(std::string("xx_XX") + ext, dir / (std::string(link) + ext));
  TSpeller speller(dir);
  speller.SetDictDir(U(dir.string()));
  speller.LoadAllDictionaries();
  TStringList languages;
  languages.Assign(speller.GetDictionaries());
  EXPECT_EQ(Strings(languages), (std::vector<std::string>{"xx_XX", "zz_ZZ"}));
  // Each name still selects its dictionary.
  for (const char16_t* language : {u"aa_AA", u"xx_XX", u"yy_YY"}) {
    SCOPED_TRACE(N(language));
    EXPECT_TRUE(speller.Spell(u"apple", language));
    EXPECT_FALSE(speller.Spell(u"plum", language));
  }
  EXPECT_TRUE(speller.Spell(u"plum", u"zz_ZZ"));
  EXPECT_FALSE(speller.Spell(u"apple", u"zz_ZZ"));
  // Loading again adds nothing.
  speller.LoadAllDictionaries();
  EXPECT_EQ(speller.GetDictionaries()->Count(), 2);
}

// Only the languages asked for load, each of their regional dictionaries once; a language asked
// for later adds its own; a folder that has none of them loads what it has.
TEST(HunSpell, LoadingLanguagesLoadsOnlyTheirDictionaries) {
  const fs::path dir = TestFolder();
  MakeDictionary(dir, "en_US", "UTF-8", "UTF-8", {"color"});
  MakeDictionary(dir, "en_GB", "UTF-8", "UTF-8", {"colour"});
  MakeDictionary(dir, "de_DE", "UTF-8", "UTF-8", {"Farbe"});
  MakeDictionary(dir, "ru_RU", "UTF-8", "UTF-8", {"\xD1\x86\xD0\xB2\xD0\xB5\xD1\x82"});  // цвет
  for (const char* ext : {".dic", ".aff"})
    fs::create_symlink(std::string("de_DE") + ext, dir / ("de_AT" + std::string(ext)));
  const auto loaded = [](TRVHunSpell& Speller) {
    TStringList languages;
    languages.Assign(Speller.GetDictionaries());
    std::vector<std::string> names = Strings(languages);
    std::sort(names.begin(), names.end());
    return names;
  };
  struct TCase {
    std::vector<TRVUnicodeString> First, Then;
    std::vector<std::string> AfterFirst, AfterThen;
  };
  const std::vector<TCase> cases = {
      {{u"en"}, {u"en", u"ru"}, {"en_GB", "en_US"}, {"en_GB", "en_US", "ru_RU"}},
      {{u"en_US"}, {u"de"}, {"en_GB", "en_US"}, {"de_DE", "en_GB", "en_US"}},
      {{u"de_AT", u"ru"}, {u"ru"}, {"de_DE", "ru_RU"}, {"de_DE", "ru_RU"}},
      // None installed: every dictionary, the links serving their names.
      {{u"xx"}, {u"en"}, {"de_DE", "en_GB", "en_US", "ru_RU"}, {"de_DE", "en_GB", "en_US", "ru_RU"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(N(c.First.front()) + " then " + N(c.Then.back()));
    TSpeller speller(dir);
    speller.SetDictDir(U(dir.string()));
    EXPECT_TRUE(speller.LoadDictionaries(c.First));
    EXPECT_EQ(loaded(speller), c.AfterFirst);
    EXPECT_EQ(speller.LoadDictionaries(c.Then), c.AfterThen != c.AfterFirst);
    EXPECT_EQ(loaded(speller), c.AfterThen);
    EXPECT_FALSE(speller.LoadDictionaries(c.Then)) << "a dictionary was loaded twice";
    EXPECT_EQ(speller.Spell(u"Farbe", u"de_AT"), c.AfterThen.front() == "de_DE");
  }
}

// Dictionaries named to load when needed load their words at the first word that needs them: a
// word of their alphabet that the loaded ones reject (the preferred language's first, until one
// accepts it), or one asked about in their language. A text in one alphabet never loads another
// alphabet's.
TEST(HunSpell, DictionariesLoadAtTheFirstWordOfTheirAlphabetOrLanguage) {
  const fs::path dir = TestFolder();
  const std::string latin = "abcdefghijklmnopqrstuvwxyz";
  for (const auto& [language, alphabet, words] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"en_US", latin, "2\nhello\nworld\n"},
           {"de_DE", latin + "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", "2\nWelt\nM\xC3\xA4rchen\n"},
           {"ru_RU",
            "\xD0\xB0\xD0\xB1\xD0\xB2\xD0\xB3\xD0\xB4\xD0\xB5\xD0\xB6\xD0\xB7\xD0\xB8\xD0\xB9\xD0\xBA\xD0\xBB"
            "\xD0\xBC\xD0\xBD\xD0\xBE\xD0\xBF\xD1\x80\xD1\x81\xD1\x82\xD1\x83\xD1\x84\xD1\x85\xD1\x86\xD1\x87"
            "\xD1\x88\xD1\x89\xD1\x8A\xD1\x8B\xD1\x8C\xD1\x8D\xD1\x8E\xD1\x8F",
            "1\n\xD0\xBC\xD0\xB8\xD1\x80\n"},  // мир
       }) {
    WriteBytes(dir / (language + ".aff"), "SET UTF-8\nTRY " + alphabet + "\n");
    WriteBytes(dir / (language + ".dic"), words);
  }
  WriteBytes(dir / "xx_XX.aff", "SET UTF-8\n");
  WriteBytes(dir / "xx_XX.dic", "not a dictionary\n");
  const auto loaded = [](TRVHunSpell& Speller) {
    std::vector<std::string> names;
    for (int i = 0; i < Speller.GetDictionaries()->Count(); ++i)
      if (Speller.GetDictionaries()->Items(i)->GetActive())
        names.push_back(N(Speller.GetDictionaries()->Items(i)->GetLanguage()));
    return names;
  };
  struct TCheck {
    const char16_t* Word;
    const char16_t* Language;
    bool Correct;
  };
  struct TCase {
    std::vector<TCheck> Checks;
    std::vector<std::string> Loaded;  // in the folder's order
  };
  const std::vector<TCase> cases = {
      {{{u"hello", u"", true}, {u"world", u"", true}}, {"en_US"}},
      // A Latin word English rejects is asked of German too before it counts as wrong; the
      // Russian dictionary's alphabet does not write it.
      {{{u"hello", u"", true}, {u"wrold", u"", false}, {u"hello", u"", true}, {u"wrold", u"", false}},
       {"de_DE", "en_US"}},
      // A German word, whatever came before it.
      {{{u"Welt", u"", true}}, {"de_DE", "en_US"}},
      {{{u"hello", u"", true}, {u"world", u"", true}, {u"Welt", u"", true}}, {"de_DE", "en_US"}},
      // A letter English does not write, in an English text.
      {{{u"hello", u"", true}, {u"M\u00E4rchen", u"", true}}, {"de_DE", "en_US"}},
      {{{u"hello", u"", true}, {u"мир", u"", true}, {u"мирр", u"", false}}, {"en_US", "ru_RU"}},
      {{{u"мирр", u"", false}, {u"мир", u"", true}}, {"ru_RU"}},
      // The language named decides, whatever the alphabet.
      {{{u"Welt", u"de_DE", true}, {u"hello", u"de_DE", false}}, {"de_DE"}},
      // A script none writes loads nothing; digits alone ask the preferred language's.
      {{{u"Ελλάδα", u"", false}}, {}},
      {{{u"2026", u"", true}}, {"en_US"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(N(c.Checks.front().Word) + " first");
    TSpeller speller(dir);
    speller.SetDictDir(U(dir.string()));
    speller.SetPreferredLanguages({u"en"});
    ASSERT_TRUE(speller.LoadDictionaries({u"en", u"de", u"ru", u"xx"}, rvdlWhenNeeded));
    TStringList named;
    named.Assign(speller.GetDictionaries());
    EXPECT_EQ(Strings(named), (std::vector<std::string>{"de_DE", "en_US", "ru_RU"})) << "the damaged one is named";
    EXPECT_TRUE(loaded(speller).empty()) << "a dictionary loaded before its first word";
    EXPECT_TRUE(speller.GetActive());
    for (const TCheck& check : c.Checks)
      EXPECT_EQ(speller.Spell(check.Word, check.Language), check.Correct) << N(check.Word);
    EXPECT_EQ(loaded(speller), c.Loaded);
    EXPECT_FALSE(speller.LoadDictionaries({u"en", u"de", u"ru"}, rvdlWhenNeeded)) << "a dictionary was named twice";
  }
  // Suggestions load the dictionaries that write the word, and come from them.
  TSpeller speller(dir);
  speller.SetDictDir(U(dir.string()));
  speller.LoadDictionaries({u"en", u"ru"}, rvdlWhenNeeded);
  TStringList suggestions;
  speller.Suggest(u"мирр", suggestions, TRVSpellContext{});
  EXPECT_EQ(Strings(suggestions), std::vector<std::string>{"мир"});
  EXPECT_EQ(loaded(speller), std::vector<std::string>{"ru_RU"});
}

// A word is asked of each dictionary once, whatever the text repeats: the words English rejects,
// a dozen times each, cost one refusal of each dictionary that might accept them, and a text ten
// times as long asks nothing more. A dictionary named later is asked about the words refused
// before it.
TEST(HunSpell, EachDictionaryIsAskedAboutAWordOnce) {
  const fs::path dir = TestFolder();
  const std::string latin = "abcdefghijklmnopqrstuvwxyz";
  const std::string cyrillic = "\xD0\xBC\xD0\xB8\xD1\x80\xD0\xBF\xD0\xB5\xD1\x82";  // мирпет
  for (const auto& [language, alphabet, words] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"en_US", latin, "2\nhello\nworld\n"},
           {"de_DE", latin, "1\nWelt\n"},
           {"fr_FR", latin, "1\nmonde\n"},
           {"ru_RU", cyrillic, "1\n\xD0\xBC\xD0\xB8\xD1\x80\n"},  // мир
       }) {
    WriteBytes(dir / (language + ".aff"), "SET UTF-8\nTRY " + alphabet + "\n");
    WriteBytes(dir / (language + ".dic"), words);
  }
  TSpeller speller(dir);
  speller.SetDictDir(U(dir.string()));
  speller.SetPreferredLanguages({u"en", u"ru"});
  ASSERT_TRUE(speller.LoadDictionaries({u"en", u"ru"}, rvdlWhenNeeded));
  ASSERT_TRUE(speller.LoadDictionaries({}, rvdlWhenNeeded));
  const auto asked = [&speller] {
    std::vector<std::uint64_t> n;
    for (int i = 0; i < speller.GetDictionaries()->Count(); ++i)
      n.push_back(speller.GetDictionaries()->Items(i)->GetAsked());
    return n;
  };
  const std::vector<std::pair<std::u16string, bool>> text = {{u"hello", true},  {u"world", true},  {u"Welt", true},
                                                             {u"monde", true},  {u"мир", true},    {u"lorem", false},
                                                             {u"ipsum", false}, {u"dolor", false}, {u"мирр", false}};
  const auto pass = [&](int Times) {
    for (int t = 0; t < Times; ++t)
      for (const auto& [word, correct] : text) EXPECT_EQ(speller.Spell(word), correct) << N(word);
  };
  pass(1);
  const std::vector<std::uint64_t> once = asked();
  ASSERT_EQ(once.size(), 4u);
  for (std::size_t i = 0; i < once.size(); ++i) {
    SCOPED_TRACE(N(speller.GetDictionaries()->Items(static_cast<int>(i))->GetLanguage()));
    EXPECT_GT(once[i], 0u);
    EXPECT_LE(once[i], text.size()) << "a dictionary was asked about a word twice";
  }
  pass(10);
  EXPECT_EQ(asked(), once) << "a repeated word was asked again";
  // The lists still decide first.
  speller.AddToIgnoreList(u"lorem");
  EXPECT_TRUE(speller.Spell(u"lorem"));
  // A dictionary named now may accept a word refused before.
  WriteBytes(dir / "la.aff", "SET UTF-8\nTRY " + latin + "\n");
  WriteBytes(dir / "la.dic", "1\nipsum\n");
  ASSERT_TRUE(speller.LoadDictionaries({}, rvdlWhenNeeded));
  EXPECT_TRUE(speller.Spell(u"ipsum"));
  EXPECT_FALSE(speller.Spell(u"dolor"));
}

TEST(HunSpell, MissingLibraryIsReported) {
  if (HunspellLibraryLoaded()) HunspellUnloadLibrary();
  EXPECT_FALSE(HunspellLoadLibrary(u"", u"libnot-a-spelling-library.so.0"));
  EXPECT_FALSE(HunspellLoadLibrary(u"/nonexistent", u"libhunspell-1.7.so.0"));
  // A library that lacks the entry points is released again.
  EXPECT_FALSE(HunspellLoadLibrary(u"", u"libz.so.1"));
  EXPECT_FALSE(HunspellLibraryLoaded());
  EXPECT_EQ(hunspell_initialize("/x.aff", "/x.dic"), nullptr);
  EXPECT_EQ(hunspell_spell(nullptr, "word"), 0);
  const fs::path dir = TestFolder();
  MakeDictionary(dir, "good", "UTF-8", "UTF-8", {"apple"});
  {
    TSpeller speller(dir);
    speller.SetDictDir(U(dir.string()));
    speller.SetDllName(u"libnot-a-spelling-library.so.0");
    speller.LoadAllDictionaries();
    EXPECT_EQ(speller.GetDictionaries()->Count(), 0);
    EXPECT_FALSE(speller.Spell(u"apple"));
    EXPECT_TRUE(speller.Spell(u"a"));
  }
  // The configured name and folder find the system's library.
  TSpeller speller(dir);
  speller.SetDictDir(U(dir.string()));
  speller.SetDllDir(u"/usr/lib/x86_64-linux-gnu");
  speller.LoadAllDictionaries();
  if (fs::exists("/usr/lib/x86_64-linux-gnu/libhunspell-1.7.so.0")) {
    EXPECT_EQ(N(HunspellLibraryPath()), "/usr/lib/x86_64-linux-gnu/libhunspell-1.7.so.0");
  }
  EXPECT_TRUE(speller.Spell(u"apple"));
}

// A dictionary's flag sets are written once, in the affix file's alias table, and the words and
// the affixes' continuation classes name them by number: the same words are right and wrong.
TEST(HunSpell, SharedFlagSetsKeepTheAnswers) {
  const std::string aff =
      "SET UTF-8\nFLAG long\nPFX Un Y 1\nPFX Un 0 un .\nSFX Ed Y 2\nSFX Ed 0 ed/Ly [^e]\nSFX Ed 0 d/Ly e\n"
      "SFX Ly Y 1\nSFX Ly 0 ly .\nSFX Sx Y 1\nSFX Sx 0 s .\n";
  const std::string dic = "6\nmark/UnEd\nbake/Ed po:verb\na\\/b/Sx\nnote/\ntree/Sx\ncake st:c/d\n";
  std::string sharedAff, sharedDic;
  ASSERT_TRUE(HunspellShareFlagSets(aff, dic, sharedAff, sharedDic));
  EXPECT_EQ(sharedAff,
            "SET UTF-8\nFLAG long\nAF 4\nAF Ly\nAF UnEd\nAF Ed\nAF Sx\nPFX Un Y 1\nPFX Un 0 un .\nSFX Ed Y 2\n"
            "SFX Ed 0 ed/1 [^e]\nSFX Ed 0 d/1 e\nSFX Ly Y 1\nSFX Ly 0 ly .\nSFX Sx Y 1\nSFX Sx 0 s .\n");
  EXPECT_EQ(sharedDic, "6\nmark/2\nbake/3 po:verb\na\\/b/4\nnote\ntree/4\ncake st:c/d\n");
  // Without a FLAG line the table opens the file, behind a byte-order mark; CR LF lines keep their ends.
  ASSERT_TRUE(HunspellShareFlagSets("\xEF\xBB\xBFSET UTF-8\r\n", "1\r\nword/AB\r\n", sharedAff, sharedDic));
  EXPECT_EQ(sharedAff,
            "\xEF\xBB\xBF"
            "AF 1\nAF AB\nSET UTF-8\r\n");
  EXPECT_EQ(sharedDic, "1\r\nword/1\r\n");
  // A rule whose flags end its line keeps its line's end, and a last FLAG line without one gets
  // one before the table.
  ASSERT_TRUE(HunspellShareFlagSets("SFX A Y 1\nSFX A 0 s/B\nSFX B Y 1\n", "1\nword/A\n", sharedAff, sharedDic));
  EXPECT_EQ(sharedAff, "AF 2\nAF B\nAF A\nSFX A Y 1\nSFX A 0 s/1\nSFX B Y 1\n");
  EXPECT_EQ(sharedDic, "1\nword/2\n");
  ASSERT_TRUE(HunspellShareFlagSets("FLAG long", "1\nword/Aa\n", sharedAff, sharedDic));
  EXPECT_EQ(sharedAff, "FLAG long\nAF 1\nAF Aa\n");
  // Files already using aliases, or with the flags' form named after the affixes, stay as they are.
  EXPECT_FALSE(HunspellShareFlagSets("AF 1\nAF AB\n", "1\nword/1\n", sharedAff, sharedDic));
  EXPECT_FALSE(HunspellShareFlagSets("SFX A Y 1\nSFX A 0 s .\nFLAG long\n", "1\nword/A\n", sharedAff, sharedDic));

  // Loaded through the layer (which shares the sets), the answers are those of the files as written.
  ASSERT_TRUE(HunspellLoadLibrary(u"", u"libhunspell-1.7.so.0"));
  const fs::path dir = TestFolder();
  WriteBytes(dir / "t.aff", aff);
  WriteBytes(dir / "t.dic", dic);
  void* h = hunspell_initialize((dir / "t.aff").string().c_str(), (dir / "t.dic").string().c_str());
  ASSERT_NE(h, nullptr);
  const std::tuple<const char*, bool> words[] = {
      {"mark", true},    {"marked", true}, {"markedly", true}, {"unmarked", true}, {"unmarkedly", true},
      {"bakedly", true}, {"bakes", false}, {"trees", true},    {"note", true},     {"notes", false},
      {"markly", false}, {"a/bs", true},   {"ab", false},      {"cake", true},     {"caked", false},
  };
  for (const auto& [word, right] : words) EXPECT_EQ(hunspell_spell(h, word) != 0, right) << word;
  hunspell_uninitialize(h);
}

// The copies written into memory files as the files are read, a line at a time, hold the same bytes
// as those made from whole files: dictionaries of many pieces, lines without an end and the
// system's dictionaries. Files left alone give no memory files.
TEST(HunSpell, SharedFlagSetsWrittenAsReadMatchTheWholeCopies) {
  const auto readFd = [](int fd) {
    std::string bytes(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)), '\0');
    EXPECT_EQ(::pread(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    return bytes;
  };
  const fs::path dir = TestFolder();
  std::string big = "30000\n";
  for (int i = 0; i < 30000; ++i) big += "w" + std::to_string(i) + (i % 3 ? "/AB\n" : i % 5 ? "/B\n" : "\n");
  const std::string aff = "SET UTF-8\nSFX A Y 1\nSFX A 0 s/B .\nSFX B Y 1\nSFX B 0 ed .\n";
  WriteBytes(dir / "big.aff", aff);
  WriteBytes(dir / "big.dic", big + "last/A");
  WriteBytes(dir / "aliased.aff", "AF 1\nAF AB\n");
  WriteBytes(dir / "aliased.dic", "1\nword/1\n");
  std::vector<std::tuple<fs::path, bool>> stems = {{dir / "big", true}, {dir / "aliased", false}};
  for (const char* language : {"en_US", "ru_RU"})
    if (fs::exists(kSystemDicts / (std::string(language) + ".dic"))) stems.emplace_back(kSystemDicts / language, true);
  for (const auto& [stem, sharable] : stems) {
    SCOPED_TRACE(stem.string());
    const std::string affPath = stem.string() + ".aff", dicPath = stem.string() + ".dic";
    std::string wholeAff, wholeDic;
    const bool shared = HunspellShareFlagSets(ReadWholeFile(affPath), ReadWholeFile(dicPath), wholeAff, wholeDic);
    EXPECT_EQ(shared, sharable);
    int affFile = 0, dicFile = 0;
    ASSERT_EQ(HunspellShareFlagSetsInto(affPath.c_str(), dicPath.c_str(), affFile, dicFile), shared);
    if (!shared) {
      EXPECT_EQ(affFile, -1);
      EXPECT_EQ(dicFile, -1);
      continue;
    }
    EXPECT_TRUE(readFd(affFile) == wholeAff);
    EXPECT_TRUE(readFd(dicFile) == wholeDic);
  }
}

// ---- encodings ------------------------------------------------------------------------------

TEST(HunSpellEncoding, ByTheNameTheDictionaryReports) {
  const struct {
    const char* Name;
    TRVHunSpellEncoding Encoding;
    std::uint32_t Number;
  } cases[] = {{"UTF-8", rvhseUTF8, 0},
               {"utf-8", rvhseOther, 0},
               {"KOI8-R", rvhseKOI8, 0},
               {"KOI8-U", rvhseKOI8, 0},
               {"koi8-r", rvhseOther, 0},
               {"ISO8859-1", rvhseISO8859, 1},
               {"ISO8859-15", rvhseISO8859, 15},
               {"ISO8859-x", rvhseISO8859, 0},
               {"ISO-8859-1", rvhseOther, 0},
               {"microsoft-cp1251", rvhseMicrosoftCP, 1251},
               {"microsoft-cp12x", rvhseMicrosoftCP, 0},
               {"TIS620-2533", rvhseOther, 0},
               {"", rvhseOther, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRVHunSpellEncoding e;
    std::uint32_t n = 99;
    RVHunSpellEncodingOfName(c.Name, e, n);
    EXPECT_EQ(e, c.Encoding);
    EXPECT_EQ(n, c.Number);
  }
}

TEST(HunSpellEncoding, Koi8Tables) {
  // Every Windows-1251 letter goes to KOI8 and back; the Ukrainian letters to KOI8-U's places.
  TRVRawByteString all;
  for (int b = 0xC0; b <= 0xFF; ++b) all += static_cast<char>(b);
  all += "\xA5\xB4\xAA\xBA\xB2\xB3\xAF\xBF\xA8\xB8\x95";
  TRVRawByteString koi = all;
  ConvertCP1251ToKOI8R(koi);
  EXPECT_EQ(koi.substr(0, 2), "\xE1\xE2");  // а б
  EXPECT_EQ(koi.substr(32, 2), "\xC1\xC2");
  EXPECT_EQ(koi.substr(64), "\xBD\xAD\xB4\xA4\xB6\xA6\xB7\xA7\xB3\xA3\x95");
  TRVRawByteString back = koi;
  ConvertKOI8RToCP1251(back);
  EXPECT_EQ(back, all);
  // Bytes without a counterpart: 0x94 one way, '?' the other; ASCII stays.
  TRVRawByteString s = "A\x80\x98\xBB";
  ConvertCP1251ToKOI8R(s);
  EXPECT_EQ(s, "A\x94\x94\x94");
  s = "A\x80\xA0\xBE";
  ConvertKOI8RToCP1251(s);
  EXPECT_EQ(s, "A???");
  int to94 = 0, toQuestion = 0;
  for (int b = 0x80; b <= 0xFF; ++b) {
    TRVRawByteString one(1, static_cast<char>(b)), two(1, static_cast<char>(b));
    ConvertCP1251ToKOI8R(one);
    ConvertKOI8RToCP1251(two);
    to94 += one[0] == '\x94';
    toQuestion += two[0] == '?';
  }
  EXPECT_EQ(to94, 49);
  EXPECT_EQ(toQuestion, 49);
}

TEST(HunSpellEncoding, Iso8859Parts) {
  TRVUnicodeString u;
  TRVRawByteString b;
  // Part 5: Cyrillic byte for byte; the euro sign has no byte.
  EXPECT_TRUE(UnicodeToISO8859(5, u"дом", b));
  EXPECT_EQ(b, "\xD4\xDE\xDC");
  EXPECT_TRUE(ISO8859ToUnicode(5, b, u));
  EXPECT_EQ(u, u"дом");
  EXPECT_FALSE(UnicodeToISO8859(5, u"д€", b));
  EXPECT_EQ(b, "\xD4?");
  // Part 1 is the identity up to U+00FF.
  EXPECT_TRUE(UnicodeToISO8859(1, u"é", b));
  EXPECT_EQ(b, "\xE9");
  EXPECT_FALSE(UnicodeToISO8859(1, u"ē", b));
  // Part 3's table holds '?' at the bytes the part leaves undefined, which is no failure; the
  // other parts hold 0 there (part 8 at A1), which is.
  EXPECT_TRUE(ISO8859ToUnicode(3, "\xA5", u));
  EXPECT_EQ(u, u"?");
  EXPECT_FALSE(ISO8859ToUnicode(8, "a\xA1", u));
  EXPECT_EQ(u, u"a?");
  EXPECT_TRUE(UnicodeToISO8859(15, u"€", b));
  EXPECT_EQ(b, "\xA4");
  // Parts without a table convert nothing.
  for (unsigned part : {11u, 12u, 16u, 0u}) {
    EXPECT_FALSE(UnicodeToISO8859(part, u"ab", b));
    EXPECT_TRUE(b.empty());
    EXPECT_FALSE(ISO8859ToUnicode(part, "ab", u));
  }
  EXPECT_EQ(ISO8859PairList(2)->Find(u'Ł'), 0xA3);
  EXPECT_EQ(ISO8859PairList(2)->Find(u'€'), 0);
}

// Small dictionaries in each kind of encoding, recoded with iconv.
TEST(HunSpellEncoding, DictionariesInEachEncoding) {
  const fs::path dir = TestFolder();
  MakeDictionary(dir, "koi8u", "KOI8-U", "KOI8-U", {"білий", "дім"});
  MakeDictionary(dir, "iso5", "ISO8859-5", "ISO-8859-5", {"дом", "кот"});
  MakeDictionary(dir, "cp1251", "microsoft-cp1251", "CP1251", {"дом", "ёж"});
  MakeDictionary(dir, "latin2", "ISO8859-2", "ISO-8859-2", {"łódź", "żółw"});
  // Encodings without a table or a code page number: recoded by the name they carry.
  MakeDictionary(dir, "thai", "ISO8859-11", "ISO-8859-11", {"ภาษา", "ไทย"});
  MakeDictionary(dir, "latin1", "ISO-8859-1", "ISO-8859-1", {"café", "naïve"});
  TSpeller speller(dir);
  speller.SetDictDir(U(dir.string()));
  speller.LoadAllDictionaries();
  ASSERT_EQ(speller.GetDictionaries()->Count(), 6);
  const struct {
    const char* Language;
    TRVHunSpellEncoding Encoding;
    std::vector<std::string> Correct, Misspelled, Suggestion;
  } cases[] = {
      // і (Windows-1251 B3) must reach the library as KOI8-U's A6; ǅ is outside Windows-1251.
      {"koi8u", rvhseKOI8, {"білий", "дім"}, {"бiлий", "білийǅ", "дом"}, {"білй", "білий"}},
      {"iso5", rvhseISO8859, {"дом", "кот"}, {"дом€", "дім"}, {"дмо", "дом"}},
      {"cp1251", rvhseMicrosoftCP, {"дом", "ёж"}, {"ёжж€"}, {"ёжж", "ёж"}},
      {"latin2", rvhseISO8859, {"łódź", "żółw"}, {"lodz"}, {"żółww", "żółw"}},
      {"thai", rvhseISO8859, {"ภาษา", "ไทย"}, {"ภาษาไทยx"}, {}},
      {"latin1", rvhseOther, {"café", "naïve"}, {"cafe", "caféē"}, {"cafée", "café"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Language);
    const std::u16string language = U(c.Language);
    const TDictionary* d = nullptr;
    for (int i = 0; i < speller.GetDictionaries()->Count(); ++i)
      if (speller.GetDictionaries()->Items(i)->GetLanguage() == language) d = speller.GetDictionaries()->Items(i);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetEncoding(), c.Encoding);
    for (const std::string& w : c.Correct) EXPECT_TRUE(speller.Spell(U(w), language)) << w;
    for (const std::string& w : c.Misspelled) EXPECT_FALSE(speller.Spell(U(w), language)) << w;
    if (!c.Suggestion.empty()) {
      TStringList suggestions;
      speller.Suggest(U(c.Suggestion[0]), suggestions, language);
      EXPECT_NE(suggestions.IndexOf(U(c.Suggestion[1])), -1) << N(suggestions.GetText());
    }
  }
  EXPECT_EQ(speller.GetDictionaries()->Items(0)->GetEncodingNumber(), 1251u);  // cp1251 sorts first
}

TEST(HunSpell, TwoDictionariesSuggestingTheSameWordGiveItOnce) {
  const fs::path dir = TestFolder();
  MakeDictionary(dir, "one", "UTF-8", "UTF-8", {"world", "word"});
  MakeDictionary(dir, "two", "UTF-8", "UTF-8", {"world", "wold"});
  TSpeller speller(dir);
  speller.SetDictDir(U(dir.string()));
  speller.LoadAllDictionaries();
  TStringList suggestions;
  speller.Suggest(u"wrold", suggestions);
  std::vector<std::string> s = Strings(suggestions);
  EXPECT_EQ(std::count(s.begin(), s.end(), "world"), 1) << N(suggestions.GetText());
  EXPECT_EQ(std::count(s.begin(), s.end(), "wold"), 1);
}

// ---- suggestions in the word's language -----------------------------------------------------

// English, German, French and Russian from Debian's packages, loaded as the program loads them.
class HunSpellLanguages : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path dir = fs::path(TAVRELO_TEST_OUTPUT) / "spelling" / "languages";
    fs::create_directories(dir);
    Speller = new TSpeller(dir);
    Speller->SetDictDir(U(kSystemDicts.string()));
    Speller->LoadAllDictionaries();
  }
  static void TearDownTestSuite() {
    delete Speller;
    Speller = nullptr;
  }
  static bool Installed(const std::u16string& Language) {
    for (int i = 0; i < Speller->GetDictionaries()->Count(); ++i)
      if (Speller->GetDictionaries()->Items(i)->Serves(Language)) return true;
    return false;
  }
  static std::vector<std::u16string> Words(const char* Text) {
    std::vector<std::u16string> words;
    std::istringstream in(Text);
    for (std::string w; in >> w;) words.push_back(U(w));
    return words;
  }
  static TRVHunSpell* Speller;
};

TRVHunSpell* HunSpellLanguages::Speller = nullptr;

TEST_F(HunSpellLanguages, TheWordsLanguageAloneSuggests) {
  struct {
    const char* Word;
    const char* Neighbours;
    const char16_t* DocumentLanguage;
    std::vector<std::u16string> Preferred;
    const char16_t* Expected;  // the dictionary whose suggestions come first
  } cases[] = {
      {"sentense", "This is a long about nothing", u"", {}, u"en_US"},
      {"Thiss", "is a sentence", u"", {}, u"en_US"},
      {"Strase", "Die ist sehr lang und breit", u"", {}, u"de_DE"},
      {"maisson", "La est très belle et grande", u"", {}, u"fr"},
      // A word of another script than its neighbours: the dictionaries that write it.
      {"превет", "This is a long sentence", u"", {}, u"ru_RU"},
      // Nothing around it tells: the preferred language.
      {"sentense", "Это очень длинное предложение", u"", {u"en"}, u"en_US"},
      {"sentense", "", u"", {u"fr_FR", u"en"}, u"fr"},
      // The document's language decides over the neighbours.
      {"sentense", "This is a long one", u"fr", {}, u"fr"},
      // A German word of a German letter, English preferred (the English interface): no English
      // word among its corrections.
      {"Gärtnerplatz", "Wir treffen uns am in München", u"", {u"en"}, u"de_DE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Word) + " among \"" + c.Neighbours + "\"");
    if (!Installed(c.Expected) || !Installed(u"de_DE")) {
      std::cout << "skipped: the dictionary " << N(c.Expected) << " or de_DE is not installed\n";
      continue;
    }
    Speller->SetPreferredLanguages(c.Preferred);
    TRVSpellContext context{Words(c.Neighbours), c.DocumentLanguage};
    TStringList suggestions;
    const int own = Speller->Suggest(U(c.Word), suggestions, context);
    TStringList expected;
    Speller->Suggest(U(c.Word), expected, c.Expected);
    ASSERT_GT(expected.Count(), 0);
    ASSERT_GT(own, 0) << N(suggestions.GetText());
    // Only the word's own language's suggestions, all of them offered as the default change.
    const auto ofExpected = [&](const std::u16string& s) {
      return expected.IndexOf(s) >= 0 || Speller->Spell(s, c.Expected);
    };
    EXPECT_EQ(own, suggestions.Count()) << N(suggestions.GetText());
    for (int i = 0; i < suggestions.Count(); ++i) EXPECT_TRUE(ofExpected(suggestions[i])) << N(suggestions[i]);
    // Every suggestion once.
    std::vector<std::string> listed = Strings(suggestions);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end());
  }
  Speller->SetPreferredLanguages({});
}

// ---- the word lists -------------------------------------------------------------------------

TEST(HunSpellLists, IgnoreListAndUserWordsAreExact) {
  const fs::path dir = TestFolder();
  TSpeller speller(dir);
  EXPECT_FALSE(speller.Spell(u"Tavrelo"));
  speller.AddToIgnoreList(u"Tavrelo");
  speller.AddToDictionary(u"Привет");
  EXPECT_TRUE(speller.Spell(u"Tavrelo"));
  EXPECT_TRUE(speller.Spell(u"Привет", u"en_US"));  // the lists hold for every language
  EXPECT_FALSE(speller.Spell(u"tavrelo"));
  EXPECT_FALSE(speller.Spell(u"привет"));
  // Automatic replacements: the word in any letter case finds its replacement.
  speller.AddReplacement(u"teh", u"the");
  TRVUnicodeString to;
  EXPECT_TRUE(speller.FindReplacement(u"TEH", to));
  EXPECT_EQ(to, u"the");
  speller.AddReplacement(u"Teh", u"The");
  EXPECT_EQ(speller.ReplaceFrom().Count(), 1);
  EXPECT_TRUE(speller.FindReplacement(u"teh", to));
  EXPECT_EQ(to, u"The");
  EXPECT_FALSE(speller.FindReplacement(u"thee", to));
}

TEST(HunSpellLists, UserWordsSurviveARestart) {
  const fs::path dir = TestFolder();
  const fs::path file = dir / "customdic.txt";
  {
    TSpeller speller(dir);
    speller.LoadAllDictionaries();
    speller.AddToDictionary(u"zebra");
    speller.AddToDictionary(u"Ärger");
    speller.AddToDictionary(u"apple");
  }
  // UTF-16 little-endian, sorted, every line ended by CR LF, no byte-order mark.
  std::string expected;
  for (char16_t c : std::u16string(u"apple\r\nzebra\r\nÄrger\r\n")) {  // code-unit order
    expected += static_cast<char>(c & 0xFF);
    expected += static_cast<char>(c >> 8);
  }
  EXPECT_EQ(ReadWholeFile(file), expected);
  TSpeller restarted(dir);
  EXPECT_FALSE(restarted.Spell(u"zebra"));
  EXPECT_TRUE(restarted.LoadCustomDic());
  EXPECT_TRUE(restarted.Spell(u"zebra"));
  EXPECT_TRUE(restarted.Spell(u"Ärger"));
  EXPECT_FALSE(restarted.Spell(u"Zebra"));
}

TEST(HunSpellLists, ListFileIsKeptByComponentsThatDidNotReadIt) {
  const fs::path dir = TestFolder();
  const fs::path file = dir / "customdic.txt";
  { TSpeller(dir).AddToDictionary(u"first"); }
  // A component that never read the list neither deletes nor replaces the file...
  { TSpeller speller(dir); }
  EXPECT_TRUE(fs::exists(file));
  // ...and a word it adds joins the stored ones.
  { TSpeller(dir).AddToDictionary(u"second"); }
  TSpeller speller(dir);
  ASSERT_TRUE(speller.LoadCustomDic());
  EXPECT_EQ(Strings(speller.CustomDic()), (std::vector<std::string>{"first", "second"}));
}

TEST(HunSpellLists, EmptyListDeletesTheFile) {
  const fs::path dir = TestFolder();
  const fs::path file = dir / "customdic.txt";
  WriteBytes(file, std::string("\r\0\n\0", 4));  // one empty line: no words
  {
    TSpeller speller(dir);
    EXPECT_TRUE(speller.LoadCustomDic());
    EXPECT_EQ(speller.CustomDic().Count(), 0);
  }
  EXPECT_FALSE(fs::exists(file));
  // A missing file reads as success and leaves the list as it was.
  TSpeller speller(dir);
  speller.CustomDic().Add(u"kept");
  EXPECT_TRUE(speller.LoadCustomDic());
  EXPECT_EQ(speller.CustomDic().Count(), 1);
}

TEST(HunSpellLists, DamagedListIsReportedAndKept) {
  const fs::path dir = TestFolder();
  const fs::path file = dir / "customdic.txt";
  const std::string damaged("w\0o\0r\0d\0\r\0\n\0x", 13);  // an odd number of bytes
  WriteBytes(file, damaged);
  {
    TSpeller speller(dir);
    EXPECT_FALSE(speller.LoadCustomDic());
    EXPECT_EQ(speller.CustomDic().Count(), 0);
    EXPECT_EQ(ReadWholeFile(file), damaged);
    speller.AddToDictionary(u"new");
  }
  // The damaged content is kept beside the new list.
  EXPECT_EQ(ReadWholeFile(dir / "customdic.txt.damaged"), damaged);
  TSpeller speller(dir);
  EXPECT_TRUE(speller.LoadCustomDic());
  EXPECT_EQ(Strings(speller.CustomDic()), std::vector<std::string>{"new"});
  // A byte-order mark another editor wrote is not part of the first word.
  WriteBytes(file, std::string("\xFF\xFEh\0i\0\r\0\n\0", 10));
  EXPECT_TRUE(speller.LoadCustomDic());
  EXPECT_EQ(Strings(speller.CustomDic()), std::vector<std::string>{"hi"});
}

TEST(HunSpellLists, UnwritableListIsReported) {
  const fs::path dir = TestFolder();
  WriteBytes(dir / "afile", "x");
  TSpeller speller(dir);
  // A folder that cannot be made: its parent is a file.
  speller.SetCustomDictionaryFileName(U((dir / "afile" / "customdic.txt").string()));
  speller.CustomDic().Add(u"word");
  EXPECT_FALSE(speller.SaveCustomDic());
  EXPECT_EQ(speller.CustomDic().Count(), 1);
  speller.CustomDic().Clear();
}

TEST(HunSpellLists, ListPathUnderTheUsersDataFolder) {
  const fs::path dir = TestFolder();
  const TScopedEnv data("XDG_DATA_HOME", dir.c_str());
  {
    TRVHunSpell speller(nullptr);
    EXPECT_EQ(N(speller.CustomDicPath()), (dir / "tavrelopad" / "customdic.txt").string());
    speller.SetCustomDictionaryFileName(u"words.txt");
    EXPECT_EQ(N(speller.CustomDicPath()), (dir / "tavrelopad" / "words.txt").string());
    speller.AddToDictionary(u"stored");  // the folder is made when missing
    EXPECT_TRUE(fs::exists(dir / "tavrelopad" / "words.txt"));
    speller.SetCustomDictionaryFileName(u"/elsewhere/words.txt");
    EXPECT_EQ(N(speller.CustomDicPath()), "/elsewhere/words.txt");
    speller.SetCustomDictionaryFileName(u"words.txt");
  }
  const TScopedEnv relative("XDG_DATA_HOME", "relative/is/ignored");
  const char* home = std::getenv("HOME");
  if (home && *home) {
    EXPECT_EQ(N(TRVHunSpell(nullptr).CustomDicPath()), std::string(home) + "/.local/share/tavrelopad/customdic.txt");
  }
}

// Without $HOME the list goes under the password database's home folder, never under the
// program's; a data folder another user made first (or can write) gets no words of the person.
TEST(HunSpellLists, TheListStaysOutOfOtherUsersFolders) {
  {
    const TScopedEnv home("HOME", nullptr), data("XDG_DATA_HOME", nullptr);
    const passwd* pw = ::getpwuid(::geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(N(TRVHunSpell(nullptr).CustomDicPath()),
              std::string(pw->pw_dir) + "/.local/share/tavrelopad/customdic.txt");
  }
  constexpr uid_t Nobody = 65534;
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user (the user nobody)";
  const fs::path theirs = TestFolder() / "theirs";
  fs::create_directories(theirs);
  ASSERT_EQ(::chmod(theirs.c_str(), 0777), 0);
  if (::chown(theirs.c_str(), Nobody, Nobody) != 0) GTEST_SKIP() << "this system cannot give a file to the user nobody";
  const TScopedEnv data("XDG_DATA_HOME", theirs.c_str());
  TRVHunSpell speller(nullptr);
  speller.CustomDic().Add(u"secret");
  EXPECT_FALSE(speller.SaveCustomDic());
  EXPECT_TRUE(fs::is_empty(theirs));
  speller.CustomDic().Clear();
}

TEST(HunSpell, DictionaryFolder) {
  TRVHunSpell speller(nullptr);
  EXPECT_EQ(speller.GetDictDir(), u"/usr/share/hunspell");  // where Debian's packages put them
  const std::u16string program = ProgramFolder();
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program.back(), u'/');
  const struct {
    const char16_t* DictDir;
    std::u16string Folder;
  } cases[] = {{u"/usr/share/hunspell", u"/usr/share/hunspell/"},
               {u"/x/", u"/x/"},
               {u"Spell", program + u"Spell/"},  // relative: from the program's folder
               {u"", program}};
  for (const auto& c : cases) {
    speller.SetDictDir(c.DictDir);
    EXPECT_EQ(N(speller.DictFolder()), N(c.Folder));
  }
}

TEST(HunSpell, RegisteredByName) {
  RegisterSpelling();
  RegisterSpelling();
  ASSERT_NE(GetClass(u"TRVHunSpell"), nullptr);
  auto made = GetClass(u"TRVHunSpell")->Create();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ClassName(), u"TRVHunSpell");
}
