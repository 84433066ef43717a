// The settings store's file as it is shared and kept: saved as documents are (links, mode), read
// again before every write under a lock (other copies of the program write it too), and kept aside
// when it cannot be read whole, with the file's own permissions. A folder another user made first
// is neither read nor written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Registry.h"
#include "support/FileSums.h"
#include "support/ScopedEnv.h"

namespace registry_file_test {

namespace fs = std::filesystem;

fs::path Fresh(const char* Name) {
  const fs::path dir = fs::path(TAVRELO_TEST_OUTPUT) / ("registry-" + std::to_string(::getpid())) / Name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The store is saved as documents are: a linked file stays linked, with its mode, at every write.
TEST(SettingsStore, AWriteKeepsALinkedFileLinkedAndItsMode) {
  enum TLink { lkSymbolic, lkHard };
  for (const TLink link : {lkSymbolic, lkHard}) {
    const fs::path dir = Fresh(link == lkSymbolic ? "symlink" : "hardlink");
    fs::create_directories(dir / "kept");
    const fs::path real = dir / "kept" / "real.ini", file = dir / "settings.ini";
    std::ofstream(real) << "[HKEY_CURRENT_USER\\Software\\Tavrelopad]\nOld=dword:00000001\n";
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    if (link == lkSymbolic)
      fs::create_symlink("kept/real.ini", file);
    else
      fs::create_hard_link(real, file);
    TRegistry reg(Utf8ToUnicode(file.string()));
    ASSERT_TRUE(reg.OpenKey(u"Software\\Tavrelopad", false));
    reg.WriteInteger(u"New", 2);
    EXPECT_EQ(fs::is_symlink(file), link == lkSymbolic) << link;
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(file.c_str(), &a), 0);
    ASSERT_EQ(::stat(real.c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino) << "both names still name one file: " << link;
    EXPECT_EQ(b.st_mode & 07777, 0600u) << link;
    EXPECT_NE(ReadWholeFile(real).find("New=dword:00000002"), std::string::npos) << ReadWholeFile(real);
    EXPECT_NE(ReadWholeFile(real).find("Old=dword:00000001"), std::string::npos) << ReadWholeFile(real);
  }
}

// Two copies of the program hold a store each on the same file: neither erases what the other
// wrote, whether they take turns or write at once.
TEST(SettingsStore, StoresOnOneFileKeepEachOthersValues) {
  const fs::path file = Fresh("shared") / "settings.ini";
  const UnicodeString name = Utf8ToUnicode(file.string());
  TRegistry first(name), second(name);
  ASSERT_TRUE(first.OpenKey(u"Software\\Tavrelopad", true));
  ASSERT_TRUE(second.OpenKey(u"Software\\Tavrelopad", true));
  first.WriteInteger(u"First", 1);
  second.WriteString(u"Second", u"two");
  first.WriteInteger(u"Third", 3);
  EXPECT_TRUE(second.DeleteValue(u"Third")) << "the other store's value is seen when deleting";

  constexpr int Writers = 4, Values = 12;
  std::vector<std::thread> writers;
  for (int w = 0; w < Writers; ++w)
    writers.emplace_back([&name, w] {
      TRegistry reg(name);
      if (!reg.OpenKey(u"Software\\Tavrelopad", true)) return;
      for (int v = 0; v < Values; ++v) reg.WriteInteger(u"W" + IntToStr(w) + u"_" + IntToStr(v), v);
    });
  for (std::thread& t : writers) t.join();

  TRegistry reader(name);
  ASSERT_TRUE(reader.OpenKey(u"Software\\Tavrelopad", false));
  EXPECT_EQ(reader.ReadInteger(u"First"), 1);
  EXPECT_EQ(reader.ReadString(u"Second"), u"two");
  EXPECT_FALSE(reader.ValueExists(u"Third"));
  int missing = 0;
  for (int w = 0; w < Writers; ++w)
    for (int v = 0; v < Values; ++v)
      if (reader.GetDataType(u"W" + IntToStr(w) + u"_" + IntToStr(v)) != rdInteger) ++missing;
  EXPECT_EQ(missing, 0);
}

// A file the store cannot read whole is kept aside before it is written over: copied when it is
// a damaged text (a linked file stays linked), moved when it is no plain file at all (a pipe
// would block the reader).
TEST(SettingsStore, AFileItCannotReadWholeIsKeptAsideBeforeItIsReplaced) {
  const std::string damaged = std::string("garbage\n[HKEY_CURRENT_USER\\Software\\Tavrelopad]\nKept=dword:0000000a\n") +
                              "Bad=dword:zz\nBinary=sz:\"\xff\xfe\"\n";
  {
    const fs::path file = Fresh("bad-text") / "settings.ini";
    std::ofstream(file, std::ios::binary) << damaged;
    TRegistry reg(Utf8ToUnicode(file.string()));
    EXPECT_TRUE(reg.Damaged());
    ASSERT_TRUE(reg.Repair());
    EXPECT_EQ(reg.TakeKeptAside(), Utf8ToUnicode(file.string() + ".bad"));
    EXPECT_TRUE(reg.TakeKeptAside().empty()) << "said once";
    EXPECT_EQ(ReadWholeFile(file.string() + ".bad"), damaged);
    // What could be read stays; the file is whole again and the next store finds nothing to say.
    ASSERT_TRUE(reg.OpenKey(u"Software\\Tavrelopad", false));
    EXPECT_EQ(reg.ReadInteger(u"Kept"), 10);
    EXPECT_EQ(ReadWholeFile(file).find("garbage"), std::string::npos);
    TRegistry again(Utf8ToUnicode(file.string()));
    EXPECT_FALSE(again.Damaged());
    EXPECT_FALSE(again.Repair());
    EXPECT_TRUE(again.TakeKeptAside().empty());
  }
  {
    const fs::path file = Fresh("fifo") / "settings.ini";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    TRegistry reg(Utf8ToUnicode(file.string()));
    EXPECT_TRUE(reg.Damaged());
    ASSERT_TRUE(reg.OpenKey(u"Software\\Tavrelopad", true));
    EXPECT_EQ(reg.TakeKeptAside(), Utf8ToUnicode(file.string() + ".bad"));
    EXPECT_TRUE(fs::is_fifo(file.string() + ".bad"));
    EXPECT_TRUE(fs::is_regular_file(file));
  }
  {
    // A folder at the name is no file to keep aside: it stays, and nothing is written.
    const fs::path file = Fresh("folder") / "settings.ini";
    fs::create_directories(file / "inside");
    TRegistry reg(Utf8ToUnicode(file.string()));
    EXPECT_FALSE(reg.OpenKey(u"Software\\Tavrelopad", true));
    EXPECT_TRUE(fs::is_directory(file / "inside"));
    EXPECT_FALSE(fs::exists(file.string() + ".bad"));
  }
}

// The copy of a damaged file is readable by no one the file itself was not, whether a copy of an
// earlier one stood there with wider permissions or none did.
TEST(SettingsStore, TheCopyKeptAsideHasTheFilesPermissions) {
  const struct {
    mode_t File;
    int EarlierCopy;  // the permissions of a copy already there; -1: none
  } cases[] = {{0600, -1}, {0600, 0644}, {0640, -1}, {0644, 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.File) + " " + std::to_string(c.EarlierCopy));
    const fs::path file = Fresh("kept-mode") / "settings.ini", copy = file.string() + ".bad";
    std::ofstream(file, std::ios::binary) << "[broken\nSecret=sz:\"x\"\n";
    ASSERT_EQ(::chmod(file.c_str(), c.File), 0);
    if (c.EarlierCopy >= 0) {
      std::ofstream(copy) << "earlier";
      ASSERT_EQ(::chmod(copy.c_str(), static_cast<mode_t>(c.EarlierCopy)), 0);
    }
    TRegistry reg(Utf8ToUnicode(file.string()));
    ASSERT_TRUE(reg.Repair());
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.File);
    EXPECT_EQ(ReadWholeFile(copy), "[broken\nSecret=sz:\"x\"\n");
  }
}

// With neither $HOME nor $XDG_CONFIG_HOME pointing anywhere trusted (here: a home folder open to all,
// as /tmp is), a configuration folder another user made there first, with a file or a link to the
// person's private store planted in it, is neither read nor written: nothing of the person's
// reaches it, and no copy is made.
TEST(SettingsStore, AFolderAnotherUserMadeFirstIsNeitherReadNorWritten) {
  constexpr uid_t Nobody = 65534;
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user (the user nobody)";
  const fs::path dir = Fresh("planted"), home = dir / "home", own = dir / "own";
  fs::create_directories(home);
  ASSERT_EQ(::chmod(home.c_str(), 01777), 0);
  fs::create_directories(own);
  ASSERT_EQ(::chmod(own.c_str(), 0700), 0);
  const std::string secret = "[HKEY_CURRENT_USER\\Software\\Tavrelopad]\nSecret=sz:\"mine\"\n";
  const std::string planted = "[HKEY_CURRENT_USER\\Software\\Tavrelopad]\nPlanted=sz:\"theirs\"\n";
  const struct {
    const char* Name;
    bool Link;
  } cases[] = {{"a planted file", false}, {"a planted link to the person's store", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(home / ".config");
    std::ofstream(own / "settings.ini") << secret;
    ASSERT_EQ(::chmod((own / "settings.ini").c_str(), 0600), 0);
    // The other user's folders, open to all.
    const fs::path folder = home / ".config" / "tavrelopad";
    fs::create_directories(folder);
    for (const fs::path& d : {home / ".config", folder}) {
      ASSERT_EQ(::chmod(d.c_str(), 0777), 0);
      if (::lchown(d.c_str(), Nobody, Nobody) != 0) GTEST_SKIP() << "this system cannot give a file to the user nobody";
    }
    const fs::path file = folder / "settings.ini";
    if (c.Link)
      fs::create_symlink(own / "settings.ini", file);
    else
      std::ofstream(file) << planted;
    ASSERT_EQ(::lchown(file.c_str(), Nobody, Nobody), 0);

    const TScopedEnv h("HOME", home.c_str()), x("XDG_CONFIG_HOME", nullptr);
    const UnicodeString name = TRegistry::UserFileName(u"tavrelopad");
    EXPECT_EQ(name, Utf8ToUnicode(file.string()));
    TRegistry reg(name);
    EXPECT_FALSE(reg.Damaged());
    EXPECT_FALSE(reg.HasValues()) << "another user's values were read";
    EXPECT_FALSE(reg.OpenKey(u"Software\\Tavrelopad", true));
    EXPECT_EQ(ReadWholeFile(own / "settings.ini"), secret);
    struct stat st {};
    ASSERT_EQ(::stat((own / "settings.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(file.string() + ".bad")));
    EXPECT_FALSE(fs::exists(own / "settings.ini.bad"));
  }
}

}  // namespace registry_file_test
