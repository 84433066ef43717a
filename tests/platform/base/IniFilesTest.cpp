/*
 * Exercises reading, editing and saving of ini files through TMemIniFile and TIniFile, mostly by
 * comparing exact bytes or text. A TMemIniFile holds its changes in memory until UpdateFile, while
 * a TIniFile already reports an unwritable file from WriteString and has saved its changes by the
 * time it is destroyed. Tests that need a file share the fixture's path and go through the
 * process-wide ANSI code page, which decides how text becomes bytes. They therefore close the
 * writing object's scope before looking at the file. Tests that pass an empty name work on content
 * in memory alone.
 */
#include "platform/base/IniFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/base/NLS.h"
#include "support/FileSums.h"

namespace {

class IniFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The code page is a global setting, so each test starts from 1252 whatever an earlier one
    // left behind. The byte literals below, such as \xE9 for é, depend on it.
    SetACP(1252);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The running test's name goes into the path, so two tests of this fixture do not touch each
    // other's file. The leftover of an aborted run is removed before the test starts.
    FPath = std::string(TAVRELO_TEST_OUTPUT) + "/ini-" + info->name() + ".ini";
    std::remove(FPath.c_str());
  }
  void TearDown() override {
    // One test leaves the file with mode 0444, so the mode is reset before removal. Neither result
    // is checked, because many tests create no file.
    chmod(FPath.c_str(), 0644);
    std::remove(FPath.c_str());
  }
  UnicodeString Name() const { return Utf8ToUnicode(FPath); }
  std::string FileBytes() const { return ReadWholeFile(FPath); }
  void SetFileBytes(const std::string& bytes) const {
    // Binary mode keeps line ends and bytes above 0x7F exactly as given, and truncation drops
    // earlier content.
    std::ofstream f(FPath, std::ios::binary | std::ios::trunc);
    f << bytes;
  }
  // The file as an independent parser sees it: "section|key|value" lines, option names as written.
  std::string ParsedByPython() const {
    // With interpolation off, a % is plain text; strict mode turns a repeated section or key into
    // an error; optionxform=str stops the parser from lowercasing names. Standard error joins the
    // output, so a Python failure shows up in the comparison. The path sits in single quotes for
    // the shell and must not contain one itself.
    const std::string cmd =
        "python3 -c \"import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None,strict=True)\n"
        "c.optionxform=str\n"
        "c.read(sys.argv[1],encoding='cp1252')\n"
        "out=[s+'|'+k+'|'+v for s in c.sections() for k,v in c.items(s)]\n"
        "sys.stdout.buffer.write('\\n'.join(out).encode('utf-8'))\" '" +
        FPath + "' 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      // The exit status is not looked at: a failed run is noticed only because its output differs
      // from the expected text.
      pclose(p);
    }
    return out;
  }
  std::string FPath;
};

TEST_F(IniFilesTest, WrittenFileParsesWithConfigParser) {
  {
    TMemIniFile ini(Name());
    ini.WriteString(u"Styles", u"FontName0", u"Times New Roman");
    ini.WriteInteger(u"Styles", u"SizeDouble0", -24);
    ini.WriteString(u"Styles", u"StyleName_Hex", u"043F0440");
    // The value holds the comment signs and a second equals sign. Only the first = may split the
    // line, and the quotes must stay part of the value.
    ini.WriteString(u"Styles", u"Odd", u"50% ; not # a comment = \"quoted\"");
    ini.WriteString(u"Styles", u"Empty", u"");
    ini.WriteString(u"Other Section", u"Caf\u00e9", u"cr\u00e8me");
    ini.WriteBool(u"Other Section", u"Flag", /*value=*/true);
    ini.UpdateFile();
  }
  // The script decodes the file as cp1252 and prints UTF-8, so é is expected as C3 A9 here
  // although the file holds the single byte E9. The order is that of the writes.
  EXPECT_EQ(ParsedByPython(),
            "Styles|FontName0|Times New Roman\n"
            "Styles|SizeDouble0|-24\n"
            "Styles|StyleName_Hex|043F0440\n"
            "Styles|Odd|50% ; not # a comment = \"quoted\"\n"
            "Styles|Empty|\n"
            "Other Section|Caf\xC3\xA9|cr\xC3\xA8me\n"
            "Other Section|Flag|1");
}

TEST_F(IniFilesTest, ValuesRoundTripThroughTheFile) {
  struct Case {
    UnicodeString section, key, value;
  };
  // The Cp1252Only characters lie above U+00FF yet have single bytes in 1252, so copying the low
  // byte of each unit would lose them. The 5000-character value would expose a fixed line buffer.
  const Case cases[] = {
      {u"A", u"Plain", u"text with spaces inside"},
      {u"A", u"Symbols", u"=;#[]\"'%$\\"},
      {u"A", u"Latin1", u"\u00e0\u00e9\u00ee\u00f5\u00fc\u00df"},
      {u"A", u"Cp1252Only", u"\u20ac\u2013\u201c\u201d"},
      {u"B", u"Long", UnicodeString(5000, u'z')},
      {u"B", u"Empty", u""},
  };
  {
    TIniFile ini(Name());
    for (const Case& c : cases) ini.WriteString(c.section, c.key, c.value);
  }  // written when the object goes
  TMemIniFile back(Name());
  // The default "?" equals none of the stored values, so a lost key cannot pass for the empty one.
  for (const Case& c : cases) EXPECT_EQ(back.ReadString(c.section, c.key, u"?"), c.value) << UnicodeToUtf8(c.key);
}

TEST_F(IniFilesTest, FileIsInTheAnsiCodePage) {
  {
    TMemIniFile ini(Name());
    ini.WriteString(u"S", u"Fr", u"caf\u00e9 \u20ac");
    ini.WriteString(u"S", u"Ru", u"\u043f\u0440\u0438");  // not in 1252
    ini.UpdateFile();
  }
  // é becomes E9 and the euro sign 80. The three Cyrillic letters have no place in 1252, so each
  // is written as one question mark and the text cannot be recovered from the file.
  EXPECT_EQ(FileBytes(), "[S]\r\nFr=caf\xE9 \x80\r\nRu=???\r\n");

  SetACP(1251);
  {
    // This object loads the file written above and replaces the value of Ru, now under 1251.
    TMemIniFile ini(Name());
    ini.WriteString(u"S", u"Ru", u"\u043f\u0440\u0438");
    ini.UpdateFile();
  }
  SetACP(1252);
  // The tail is 8 bytes long: 3 for "Ru=", 3 for the letters, one byte each in 1251, and 2 for CR
  // LF.
  EXPECT_EQ(FileBytes().substr(FileBytes().size() - 8), "Ru=\xEF\xF0\xE8\r\n");
}

TEST_F(IniFilesTest, KeysIgnoreCaseAndKeepTheirSpelling) {
  TMemIniFile ini(Name());
  ini.WriteString(u"Section", u"FontName", u"one");
  // This write finds the entry made by the previous one and replaces only its value, so the
  // section and key keep the spelling they were first written with.
  ini.WriteString(u"SECTION", u"fontname", u"two");
  EXPECT_EQ(ini.ReadString(u"section", u"FONTNAME", u""), u"two");
  EXPECT_TRUE(ini.ValueExists(u"sEcTiOn", u"fontNAME"));
  TStringList lines;
  ini.GetStrings(lines);
  EXPECT_EQ(lines.GetText(), u"[Section]\r\nFontName=two\r\n");
}

// Only letters fold: names that differ in another character name other sections and keys, in
// whatever order they are asked for.
TEST_F(IniFilesTest, NamesDifferingOutsideLettersStayApart) {
  TMemIniFile ini(u"");
  // The names form pairs whose differing characters are 0x20 apart: @ is 0x40 and ` is 0x60, [ is
  // 0x5B and { is 0x7B, 1 is 0x31 and the control character is 0x11. A fold that just sets or
  // clears that bit would merge them.
  const char16_t* names[] = {u"A@", u"a`", u"K[1", u"k{1", u"x1", u"X\x11"};
  for (const char16_t* n : names) ini.WriteString(n, n, n);
  // The second round repeats every lookup after the misses of the first, so a result that depends
  // on earlier queries would show.
  for (int round = 0; round < 2; ++round)
    for (const char16_t* n : names) {
      EXPECT_EQ(ini.ReadString(n, n, u"-"), n) << UnicodeToUtf8(n);
      for (const char16_t* other : names)
        if (other != n) {
          // Each section holds only the key spelled like itself, so another name must give the
          // default.
          EXPECT_EQ(ini.ReadString(n, other, u"-"), u"-") << UnicodeToUtf8(n);
        }
    }
  TStringList sections;
  ini.ReadSections(sections);
  EXPECT_EQ(sections.Count(), 6);
}

TEST_F(IniFilesTest, OtherSectionsAndCommentsSurviveAnUpdate) {
  // The input mixes spaces around =, a repeated key, comments before and inside a section, and a
  // last line ending in a bare LF.
  SetFileBytes(
      "; settings of the program\r\n"
      "[Window]\r\n"
      "Left = 10\r\n"
      "# kept\r\n"
      "Top=20\r\n"
      "Top=30\r\n"
      "\r\n"
      "[Styles]\r\n"
      "Old=1\n");
  {
    TMemIniFile ini(Name());
    EXPECT_EQ(ini.ReadInteger(u"Window", u"Top", 0), 20);  // the first of repeated keys counts
    // Erasing and then writing the same section leaves only the new key in it: Old is gone.
    ini.EraseSection(u"Styles");
    ini.WriteString(u"Styles", u"New", u"2");
    ini.UpdateFile();
  }
  // Saving normalizes the layout: "Left = 10" loses its spaces, a blank line separates the leading
  // comment from [Window], and lines end in CR LF. Both Top lines stay, though reads use just the
  // first.
  EXPECT_EQ(FileBytes(),
            "; settings of the program\r\n"
            "\r\n"
            "[Window]\r\n"
            "Left=10\r\n"
            "# kept\r\n"
            "Top=20\r\n"
            "Top=30\r\n"
            "\r\n"
            "[Styles]\r\n"
            "New=2\r\n");
}

TEST_F(IniFilesTest, ReadOnlyFileLoadsWithoutWriting) {
  const std::string content = "[S]\r\nK=V\r\n";
  SetFileBytes(content);
  ASSERT_EQ(chmod(FPath.c_str(), 0444), 0);
  struct stat before {};
  stat(FPath.c_str(), &before);
  {
    TIniFile ini(Name());
    EXPECT_EQ(ini.ReadString(u"S", u"K", u""), u"V");
    TStringList keys;
    ini.ReadSection(u"S", keys);
    ini.UpdateFile();  // nothing changed: nothing to write
  }
  struct stat after {};
  stat(FPath.c_str(), &after);
  EXPECT_EQ(FileBytes(), content);
  // Equal content alone would not reveal a rewrite with the same bytes, so the modification time
  // is compared too, down to nanoseconds.
  EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  if (geteuid() != 0) {  // permissions do not stop root
    TIniFile ini(Name());
    // The exception comes from the write itself, before any UpdateFile, and the value in memory
    // must stay V.
    EXPECT_THROW(ini.WriteString(u"S", u"K", u"W"), EIniFileException);
    EXPECT_EQ(ini.ReadString(u"S", u"K", u""), u"V");  // the refused change did not happen
  }
}

TEST_F(IniFilesTest, UnwritableFileIsReported) {
  // The parent directories do not exist, so the file can be neither opened nor created, and this
  // holds for root as well.
  const UnicodeString missingDir = Name() + u".d/none/x.ini";
  {
    TIniFile ini(missingDir);
    EXPECT_THROW(ini.WriteString(u"S", u"K", u"v"), EIniFileException);
    EXPECT_FALSE(ini.ValueExists(u"S", u"K"));
  }
  TMemIniFile mem(missingDir);
  // TMemIniFile accepts the change, since it does not need the file until UpdateFile.
  mem.WriteString(u"S", u"K", u"v");
  try {
    mem.UpdateFile();
    FAIL();
  } catch (const EIniFileException& e) {
    // rfind with start position 0 can match only at the beginning, so this tests the prefix and
    // leaves room for more text after the file name.
    EXPECT_EQ(e.Message().rfind(u"Unable to write to " + missingDir, 0), 0u);
  }
}

// A link another user put at the file's name is replaced by the saved file, never written through:
// on every road that writes the file (an update of the file kept in memory, a change to the file
// written at once, whose first change asked whether the file could be written by opening it), to
// a file of the person's or to none (where that opening made one).
TEST_F(IniFilesTest, AnUpdateNeverWritesThroughAnotherUsersLink) {
  // Any uid other than the one running the test would serve; no such account has to exist.
  constexpr uid_t OtherUser = 4321;
  const std::string victim = FPath + ".victim";
  const struct {
    const char* Road;
    std::function<void()> Write;
  } roads[] = {
      {"an update",
       [this] {
         TMemIniFile ini(Name());
         ini.WriteString(u"S", u"K", u"v");
         ini.UpdateFile();
       }},
      {"a change written at once",
       [this] {
         TIniFile ini(Name());
         ini.WriteString(u"S", u"K", u"v");
         ini.UpdateFile();
       }},
  };
  for (const auto& road : roads)
    for (const bool victimExists : {true, false}) {
      SCOPED_TRACE(std::string(road.Road) + (victimExists ? ", to the person's file" : ", to no file"));
      // Both names are cleared for each combination. Removing FPath removes the link or file of
      // that name, not what a link points to.
      std::remove(FPath.c_str());
      std::remove(victim.c_str());
      if (victimExists) std::ofstream(victim) << "private";
      ASSERT_EQ(::symlink(victim.c_str(), FPath.c_str()), 0);
      // lchown changes the owner of the link itself, where chown would follow it to the victim.
      // The skip leaves the test body at once, so the victim is removed first; TearDown takes care
      // of the link.
      if (::geteuid() != 0 || ::lchown(FPath.c_str(), OtherUser, OtherUser) != 0) {
        std::remove(victim.c_str());
        GTEST_SKIP() << "another user's link needs root";
      }
      road.Write();
      if (victimExists) {
        std::ifstream f(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "private");
      } else {
        EXPECT_FALSE(std::filesystem::exists(victim)) << "a file was made where the link points";
      }
      struct stat st {};
      // lstat does not follow links, so a regular file here means the link is gone, not that it
      // points to one.
      ASSERT_EQ(::lstat(FPath.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(TMemIniFile(Name()).ReadString(u"S", u"K", u""), u"v");
    }
  std::remove(victim.c_str());
}

TEST_F(IniFilesTest, NamesAndValuesALineCannotHoldAreRefused) {
  struct Case {
    UnicodeString section, key, value;
  };
  // A ] would close the header early, an = would end the key early, a leading [, ; or # would make
  // the line a header or comment, and a CR or LF would split it.
  const Case cases[] = {
      {u"", u"K", u"v"},       {u"a]b", u"K", u"v"},   {u"a\nb", u"K", u"v"}, {u"S", u"", u"v"},
      {u"S", u"a=b", u"v"},    {u"S", u"[x", u"v"},    {u"S", u";x", u"v"},   {u"S", u"#x", u"v"},
      {u"S", u"a\rb", u"v"},   {u"S", u"K", u"a\r\nb"}, {u"S", u"K", u"a\nb"},
  };
  TMemIniFile ini(u"");
  for (const Case& c : cases) {
    EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EIniFileException) << UnicodeToUtf8(c.key);
  }
  // Several refused writes name the valid section S, so an empty list also shows that a bad key or
  // value does not leave a new section behind.
  TStringList sections;
  ini.ReadSections(sections);
  EXPECT_EQ(sections.Count(), 0);
}

TEST_F(IniFilesTest, TypedReadsFallBackToTheDefault) {
  TMemIniFile ini(u"");
  struct Case {
    UnicodeString text;
    int asInt;
    bool asBool;
  };
  // $ and 0x both introduce hexadecimal: $1F is 31 and 0x10 is 16. Text that is no integer yields
  // the default, -99 or true, so of these only "0" reads as false.
  const Case cases[] = {
      {u"12", 12, true}, {u"-7", -7, true}, {u"$1F", 31, true}, {u"0x10", 16, true}, {u"0", 0, false},
      {u"abc", -99, true}, {u"Yes", -99, true}, {u"", -99, true}, {u"1.5", -99, true},
  };
  for (const Case& c : cases) {
    ini.WriteString(u"S", u"K", c.text);
    EXPECT_EQ(ini.ReadInteger(u"S", u"K", -99), c.asInt) << UnicodeToUtf8(c.text);
    EXPECT_EQ(ini.ReadBool(u"S", u"K", true), c.asBool) << UnicodeToUtf8(c.text);
  }
  EXPECT_EQ(ini.ReadInteger(u"S", u"Missing", 5), 5);
  ini.WriteFloat(u"S", u"F", 2.25);
  EXPECT_EQ(ini.ReadString(u"S", u"F", u""), u"2.25");
  // 2.25 is exact in binary, so comparing for equality is sound.
  EXPECT_EQ(ini.ReadFloat(u"S", u"F", 0), 2.25);
  ini.WriteString(u"S", u"K", u"2,5x");
  EXPECT_EQ(ini.ReadFloat(u"S", u"K", 3.5), 3.5);
  ini.WriteBool(u"S", u"B", /*value=*/false);
  EXPECT_EQ(ini.ReadString(u"S", u"B", u""), u"0");
}

TEST_F(IniFilesTest, TextInAnyLineEndsReadsAsItsLines) {
  // CR LF, LF and a lone CR each end a line; the content equals that of the lines given one by one.
  const std::u16string_view text = u"pre\r\n[A]\rk = v\n\n; note\r\n[a]\nk=again\nj=2\r[B]";
  TMemIniFile fromText(u"");
  // [A] and [a] name one section: J, found under the second header, belongs to it, and the
  // repeated k keeps its first value v.
  fromText.SetText(text);
  TStringList lines;
  lines.SetText(text);
  TMemIniFile fromLines(u"");
  fromLines.SetStrings(lines);
  TStringList a, b;
  fromText.GetStrings(a);
  fromLines.GetStrings(b);
  EXPECT_EQ(a.GetText(), b.GetText());
  EXPECT_EQ(fromText.ReadString(u"A", u"K", u""), u"v");
  EXPECT_EQ(fromText.ReadString(u"A", u"J", u""), u"2");
  // The list still holds the file's lines, and the read replaces them instead of adding to them.
  fromText.ReadSections(a);
  EXPECT_EQ(a.GetCommaText(), u"A,B");
}

TEST_F(IniFilesTest, SectionQueriesAndRemoval) {
  TMemIniFile ini(u"");
  TStringList list;
  list.Add(u"[One]");
  list.Add(u"A=1");
  list.Add(u"B = 2");
  list.Add(u"[Two]");
  list.Add(u"[Three]");
  list.Add(u"C=3");
  ini.SetStrings(list);

  // The list that supplied the content is reused for results, so ini must no longer depend on it.
  ini.ReadSections(list);
  EXPECT_EQ(list.GetCommaText(), u"One,Two,Three");
  ini.ReadSection(u"one", list);
  EXPECT_EQ(list.GetCommaText(), u"A,B");
  ini.ReadSectionValues(u"One", list);
  EXPECT_EQ(list.GetCommaText(), u"A=1,B=2");
  EXPECT_TRUE(ini.SectionExists(u"Two"));
  EXPECT_TRUE(ini.SectionExists(u" two "));  // names are trimmed as the file trims them
  EXPECT_FALSE(ini.SectionExists(u"Four"));
  EXPECT_FALSE(ini.ValueExists(u"Two", u"A"));

  ini.DeleteKey(u"One", u"a");
  EXPECT_FALSE(ini.ValueExists(u"One", u"A"));
  EXPECT_EQ(ini.ReadString(u"One", u"B", u""), u"2");  // the rest still found after the removal
  ini.EraseSection(u"TWO");
  ini.ReadSections(list);
  EXPECT_EQ(list.GetCommaText(), u"One,Three");
  EXPECT_EQ(ini.ReadString(u"Three", u"C", u""), u"3");
  ini.DeleteKey(u"Nowhere", u"A");  // nothing to do, no error
  ini.EraseSection(u"Nowhere");
}

TEST_F(IniFilesTest, Utf8FileStaysUtf8) {
  // The leading EF BB BF marks the file as UTF-8. That mark outweighs the 1252 setting, under
  // which the added Cyrillic letter would have become a question mark.
  SetFileBytes("\xEF\xBB\xBF[S]\r\nRu=\xD0\xBF\r\n");
  {
    TMemIniFile ini(Name());
    EXPECT_EQ(ini.ReadString(u"S", u"Ru", u""), u"\u043f");
    ini.WriteString(u"S", u"More", u"\u0440");
    ini.UpdateFile();
  }
  EXPECT_EQ(FileBytes(), "\xEF\xBB\xBF[S]\r\nRu=\xD0\xBF\r\nMore=\xD1\x80\r\n");
}

// A file's bytes kept in memory read as the file does, in either encoding, and write the same
// bytes back; taking new bytes replaces everything, the encoding too.
TEST_F(IniFilesTest, BytesInMemoryReadAsTheFile) {
  const std::string files[] = {"\xEF\xBB\xBF[S]\r\nRu=\xD0\xBF\r\n", "[S]\r\nRu=\xEF\r\n; note\r\n"};
  // One object takes both files in turn, so the UTF-8 state of the first must not leak into the
  // second.
  TMemIniFile mem(u"");
  for (const std::string& bytes : files) {
    SetFileBytes(bytes);
    TMemIniFile file(Name());
    mem.LoadFromBytes(bytes);
    // The two defaults differ, so a key missing from both objects would still fail the comparison.
    EXPECT_EQ(mem.ReadString(u"S", u"Ru", u""), file.ReadString(u"S", u"Ru", u"?"));
    TMemoryStream a, b;
    mem.SaveToStream(&a);
    file.SaveToStream(&b);
    EXPECT_EQ(std::string(static_cast<const char*>(a.Memory()), static_cast<std::size_t>(a.GetSize())), bytes);
    EXPECT_EQ(std::string(static_cast<const char*>(b.Memory()), static_cast<std::size_t>(b.GetSize())), bytes);
  }
  // Byte EF is U+00EF in 1252, which shows that the second load switched the encoding back to
  // ANSI.
  EXPECT_EQ(mem.ReadString(u"S", u"Ru", u""), u"\u00EF");
}

}  // namespace
