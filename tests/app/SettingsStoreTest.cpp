// The typed settings store and the settings record over it: first start, values of the wrong
// type or size, the tool-bar bands, and the file as other INI readers see it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/uSettings.h"
#include "platform/base/Registry.h"
#include "support/FileSums.h"

namespace settings_store_test {

namespace fs = std::filesystem;

fs::path Fresh(const char* Name) {
  const fs::path dir = fs::path(TAVRELO_TEST_OUTPUT) / ("app_settings-" + std::to_string(::getpid())) / Name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(SettingsStore, TypedValuesComeBackAsWrittenAndSurviveAReload) {
  const fs::path file = Fresh("typed") / "settings.ini";
  {
    TRegistry reg(Utf8ToUnicode(file.string()));
    ASSERT_TRUE(reg.OpenKey(u"Software\\Tavrelopad", true));
    reg.WriteInteger(u"Int", -5);
    reg.WriteString(u"Text", u"  quoted \"x\" back\\slash\nline Ωμέγα  ");
    const unsigned char bytes[] = {0, 1, 255};
    reg.WriteBinaryData(u"Bytes", bytes, 3);
  }
  TRegistry reg(Utf8ToUnicode(file.string()));
  ASSERT_TRUE(reg.OpenKey(u"Software\\Tavrelopad", false));
  EXPECT_EQ(reg.ReadInteger(u"int"), -5) << "names compare without letter case";
  EXPECT_EQ(reg.ReadString(u"Text"), u"  quoted \"x\" back\\slash\nline Ωμέγα  ");
  unsigned char back[3] = {9, 9, 9};
  EXPECT_EQ(reg.ReadBinaryData(u"Bytes", back, 3), 3);
  EXPECT_EQ(back[0], 0);
  EXPECT_EQ(back[2], 255);
  EXPECT_EQ(reg.GetDataSize(u"Bytes"), 3);
  EXPECT_EQ(reg.GetDataType(u"Text"), rdString);
  // A value of another type or a block too large for the buffer is refused, not misread.
  EXPECT_THROW(reg.ReadInteger(u"Text"), ERegistryException);
  unsigned char small[2];
  EXPECT_THROW(reg.ReadBinaryData(u"Bytes", small, 2), ERegistryException);
  EXPECT_THROW(reg.ReadString(u"Missing"), ERegistryException);
  EXPECT_FALSE(reg.OpenKey(u"Software\\Other", false));
  // Nothing but the file itself and the writers' lock is left in the folder (written through a
  // temporary file).
  for (const auto& e : fs::directory_iterator(file.parent_path()))
    EXPECT_TRUE(e.path() == file || e.path().string() == file.string() + ".lock") << e.path();
}

TEST(SettingsStore, DamagedLinesAreSkippedAndTheRestIsRead) {
  const fs::path file = Fresh("damaged") / "settings.ini";
  std::ofstream(file) << "garbage line\n[HKEY_CURRENT_USER\\Software\\Tavrelopad]\nA=dword:zz\nB=dword:0000000a\n"
                         "C=hex:0\nD=sz:no quotes\nE=something else\nF=hex:01,02\n[broken\nG=dword:1\n";
  TRegistry reg(Utf8ToUnicode(file.string()));
  ASSERT_TRUE(reg.OpenKey(u"Software\\Tavrelopad", false));
  EXPECT_FALSE(reg.ValueExists(u"A"));
  EXPECT_EQ(reg.ReadInteger(u"B"), 10);
  EXPECT_FALSE(reg.ValueExists(u"C"));
  EXPECT_FALSE(reg.ValueExists(u"D"));
  EXPECT_EQ(reg.GetDataType(u"E"), rdUnknown);
  EXPECT_EQ(reg.GetDataSize(u"F"), 2);
  EXPECT_FALSE(reg.ValueExists(u"G")) << "lines after a broken section header belong to no key";
}

TEST(SettingsStore, AFolderThatCannotBeWrittenRefusesTheKeyWithoutRaising) {
  // A path under a file is unwritable for root too.
  const fs::path dir = Fresh("unwritable");
  std::ofstream(dir / "a-file") << "x";
  TRegistry reg(Utf8ToUnicode((dir / "a-file" / "settings.ini").string()));
  EXPECT_FALSE(reg.OpenKey(u"Software\\Tavrelopad", true));
  EXPECT_THROW(reg.WriteInteger(u"X", 1), ERegistryException);
}

TEST(ProgramSettings, AFirstStartWritesTheSpellingSwitchesAllOnAndOtherReadersSeeThem) {
  const fs::path file = Fresh("first") / "settings.ini";
  TProgramSettings p;
  p.Load(Utf8ToUnicode(file.string()));
  EXPECT_TRUE(p.Spell.fRussian && p.Spell.fEnglish && p.Spell.fOnline);
  EXPECT_TRUE(p.fThumbnails);
  EXPECT_EQ(p.fSkinName, u"Windows");
  EXPECT_EQ(p.fIconStyle, 0);
  ASSERT_TRUE(fs::exists(file));
  const std::string text = ReadWholeFile(file);
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Tavrelopad]"), std::string::npos) << text;
  EXPECT_NE(text.find("Speller=hex:01,01,01"), std::string::npos) << text;
  // Python's INI reader reads the file and finds the three switches on.
  if (std::system("python3 -c 'import configparser' > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 is not installed";
  }
  const std::string cmd =
      "python3 -c \"import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1]); "
      "v=c['HKEY_CURRENT_USER\\\\Software\\\\Tavrelopad']['Speller']; "
      "b=[int(x,16) for x in v.split(':')[1].split(',')]; sys.exit(0 if b==[1,1,1] else 3)\" " +
      file.string();
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST(ProgramSettings, ValuesOfTheWrongTypeOrSizeFallBackToTheirDefaults) {
  const fs::path file = Fresh("wrong") / "settings.ini";
  std::ofstream(file) << "[HKEY_CURRENT_USER\\Software\\Tavrelopad]\nThumbnails=sz:\"yes\"\nSkin=dword:00000001\n"
                         "IconStyle=hex:01\nSpeller=hex:00,00\nToolBar4_Order=sz:\"x\"\n";
  TProgramSettings p;
  p.Load(Utf8ToUnicode(file.string()));
  EXPECT_TRUE(p.fThumbnails);
  EXPECT_EQ(p.fSkinName, u"Windows");
  EXPECT_EQ(p.fIconStyle, 0);
  // A two-byte "Speller" is no record of this program's: all three switches on again, stored.
  EXPECT_TRUE(p.Spell.fRussian && p.Spell.fEnglish && p.Spell.fOnline);
  EXPECT_NE(ReadWholeFile(file).find("Speller=hex:01,01,01"), std::string::npos);
  EXPECT_EQ(p.ReadToolBarOrder(4), 4);
}

TEST(ProgramSettings, SettersWriteAtOnceAndTheNextStartReadsThem) {
  const fs::path file = Fresh("setters") / "settings.ini";
  {
    TProgramSettings p;
    p.Load(Utf8ToUnicode(file.string()));
    p.SetThumbnails(/*Value=*/false);
    p.SetSkinName(u"Fusion");
    p.SetIconStyle(1);
    p.SetSpellerFlag(1, /*Value=*/false);  // live spelling
    p.SetSpellerFlag(3, /*Value=*/false);  // English
    p.SetSpellerFlag(0, /*Value=*/false);  // no switch: written unchanged
    EXPECT_EQ(p.ReadToolBarOrder(4), 4);
    EXPECT_EQ(p.ReadToolBarWidth(4), 1000);
    EXPECT_EQ(p.ReadToolBarFlag(4), 161);
    p.WriteToolBarOrder(4, 2);
    p.WriteToolBarWidth(4, 333);
    p.WriteToolBarFlag(4, 0xA0);
  }
  TProgramSettings p;
  p.Load(Utf8ToUnicode(file.string()));
  EXPECT_FALSE(p.fThumbnails);
  EXPECT_EQ(p.fSkinName, u"Fusion");
  EXPECT_EQ(p.fIconStyle, 1);
  EXPECT_TRUE(p.Spell.fRussian);
  EXPECT_FALSE(p.Spell.fEnglish);
  EXPECT_FALSE(p.Spell.fOnline);
  EXPECT_EQ(p.ReadToolBarOrder(4), 2);
  EXPECT_EQ(p.ReadToolBarWidth(4), 333);
  EXPECT_EQ(p.ReadToolBarFlag(4), 0xA0);
  EXPECT_EQ(p.ReadToolBarOrder(5), 5);
}

TEST(ProgramSettings, AStoreThatCannotBeOpenedLeavesEveryFieldZeroAndSettersQuiet) {
  const fs::path dir = Fresh("closed");
  std::ofstream(dir / "a-file") << "x";
  TProgramSettings p;
  testing::internal::CaptureStderr();
  p.Load(Utf8ToUnicode((dir / "a-file" / "settings.ini").string()));
  // The note names the file and says why.
  const std::string note = testing::internal::GetCapturedStderr();
  EXPECT_NE(note.find((dir / "a-file" / "settings.ini").string() + " cannot be opened ("), std::string::npos) << note;
  EXPECT_NE(note.find("is not a folder"), std::string::npos) << note;
  EXPECT_FALSE(p.fThumbnails);
  EXPECT_TRUE(p.fSkinName.empty());
  EXPECT_FALSE(p.Spell.fOnline);
  p.SetThumbnails(/*Value=*/true);  // no store: nothing raised
  EXPECT_TRUE(p.fThumbnails);
  EXPECT_EQ(p.ReadToolBarWidth(0), 1000);
}

// A user id the password database does not know, without $HOME and $XDG_CONFIG_HOME: no settings
// file can be named, and the note says so rather than naming an empty file.
TEST(ProgramSettings, AUserWithoutAHomeFolderIsToldWhyNothingIsStored) {
  constexpr uid_t Unknown = 4321;
  if (::geteuid() != 0 || ::getpwuid(Unknown)) GTEST_SKIP() << "needs root and a user id the system does not know";
  const fs::path out = Fresh("no-home") / "stderr.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::unsetenv("HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    if (fd < 0 || ::dup2(fd, 2) < 0 || ::setgid(Unknown) != 0 || ::setuid(Unknown) != 0) ::_exit(2);
    TProgramSettings p;
    p.Load(UnicodeString());
    std::fflush(stderr);
    ::_exit(p.fSkinName.empty() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(out);
  const std::string note((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(note.find("user id 4321 has no home folder"), std::string::npos) << note;
  EXPECT_EQ(note.find("settings in  cannot"), std::string::npos) << note;
}

// Two running copies of the program each hold a record of the same file: a change in one keeps
// what the other changed.
TEST(ProgramSettings, TwoRecordsOnOneFileKeepEachOthersChanges) {
  const fs::path file = Fresh("two-copies") / "settings.ini";
  TProgramSettings first, second;
  first.Load(Utf8ToUnicode(file.string()));
  second.Load(Utf8ToUnicode(file.string()));
  first.SetSkinName(u"Fusion");
  second.SetIconStyle(1);
  first.WriteToolBarWidth(2, 500);
  second.SetThumbnails(/*Value=*/false);
  TProgramSettings p;
  p.Load(Utf8ToUnicode(file.string()));
  EXPECT_EQ(p.fSkinName, u"Fusion");
  EXPECT_EQ(p.fIconStyle, 1);
  EXPECT_EQ(p.ReadToolBarWidth(2), 500);
  EXPECT_FALSE(p.fThumbnails);
}

// A band's order names one of the seven tool bars; any other number is no layout of this
// program's (the largest one once overflowed when the bar's name was made from it).
TEST(ProgramSettings, ABandOrderThatNamesNoToolBarIsTakenAsMissing) {
  const fs::path file = Fresh("orders") / "settings.ini";
  std::ofstream(file) << "[HKEY_CURRENT_USER\\Software\\Tavrelopad]\nToolBar0_Order=dword:7fffffff\n"
                         "ToolBar1_Order=dword:ffffffff\nToolBar2_Order=dword:00000007\nToolBar3_Order=dword:80000000\n"
                         "ToolBar4_Order=dword:00000006\nToolBar5_Order=dword:00000000\n";
  TProgramSettings p;
  p.Load(Utf8ToUnicode(file.string()));
  const int expected[] = {0, 1, 2, 3, 6, 0, 6};
  for (int n = 0; n < 7; ++n) EXPECT_EQ(p.ReadToolBarOrder(n), expected[n]) << n;
}

// A settings file the record cannot read whole is kept aside at start, byte for byte, and said
// once; one damaged later is handed to whoever listens by then.
TEST(ProgramSettings, ADamagedFileIsKeptAsideAtStartAndSaidOnce) {
  const fs::path file = Fresh("kept-aside") / "settings.ini";
  const std::string bytes =
      "\x01\x02 not a settings file\n[HKEY_CURRENT_USER\\Software\\Tavrelopad]\nIconStyle=dword:00000001\n";
  std::ofstream(file, std::ios::binary) << bytes;
  TProgramSettings p;
  p.Load(Utf8ToUnicode(file.string()));
  EXPECT_EQ(p.fIconStyle, 1) << "what could be read is read";
  EXPECT_EQ(ReadWholeFile(file.string() + ".bad"), bytes);
  EXPECT_EQ(p.TakeKeptAside(), Utf8ToUnicode(file.string() + ".bad"));
  EXPECT_TRUE(p.TakeKeptAside().empty());
  TProgramSettings next;
  next.Load(Utf8ToUnicode(file.string()));
  EXPECT_TRUE(next.TakeKeptAside().empty()) << "the next start finds the file whole";
  EXPECT_EQ(next.fIconStyle, 1);

  std::vector<UnicodeString> told;
  p.OnKeptAside = [&told](const UnicodeString& Copy) { told.push_back(Copy); };
  std::ofstream(file, std::ios::binary | std::ios::app) << "[broken\n";
  p.SetIconStyle(0);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], Utf8ToUnicode(file.string() + ".bad"));
  EXPECT_NE(ReadWholeFile(file.string() + ".bad").find("[broken"), std::string::npos);
  EXPECT_TRUE(p.TakeKeptAside().empty());
}

}  // namespace settings_store_test
