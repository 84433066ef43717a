// The settings store's file as it is shared and kept: saved as documents are (links, mode), read
// again before every write under a lock (other copies of the program write it too), and kept aside
// when it cannot be read whole.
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

}  // namespace registry_file_test
