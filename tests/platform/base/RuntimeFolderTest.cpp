// The private runtime folder: taken only when it is a real folder of this user that nobody else
// may enter; a folder another user made first, a wider mode, a link or a file is refused, and
// nothing falls back to another folder. The folders the program keeps its files in: every
// component of the path is checked, and folders are made only below trusted ones. The home folder
// without $HOME; the working folders killed runs left behind.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/RuntimeFolder.h"
#include "support/ScopedEnv.h"

namespace runtime_folder_test {

namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;

struct TParent {
  std::string Dir;
  TParent() {
    char templ[] = "/tmp/rvruntimeXXXXXX";
    Dir = ::mkdtemp(templ);
    // Open to everyone, as /tmp is: anybody could make the folder first.
    ::chmod(Dir.c_str(), 01777);
  }
  ~TParent() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
};

// Runs Make as the user nobody in a child process: another local user.
bool AsAnotherUser(const std::function<bool()>& Make) {
  const pid_t pid = ::fork();
  if (pid == 0)
    ::_exit(::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0 && Make() ? 0 : 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(RuntimeFolder, OnlyARealFolderOfThisUserClosedToOthersIsTaken) {
  const bool root = ::geteuid() == 0;
  const struct {
    const char* Name;
    bool NeedsRoot;
    std::function<void(const std::string&)> Plant;  // what stands at the name beforehand
    bool Taken;
  } cases[] = {
      {"missing: made 0700", false, [](const std::string&) {}, true},
      {"own 0700", false, [](const std::string& p) { ::mkdir(p.c_str(), 0700); }, true},
      {"own 0777", false, [](const std::string& p) { ::mkdir(p.c_str(), 0700), ::chmod(p.c_str(), 0777); }, false},
      {"own 0750", false, [](const std::string& p) { ::mkdir(p.c_str(), 0750); }, false},
      {"a link to an own private folder", false,
       [](const std::string& p) {
         ::mkdir((p + "-real").c_str(), 0700);
         ::symlink((p + "-real").c_str(), p.c_str());
       },
       false},
      {"a file", false, [](const std::string& p) { std::ofstream(p) << "x"; }, false},
      {"made first by another user, open to all", true,
       [](const std::string& p) {
         ASSERT_TRUE(AsAnotherUser([&] { return ::mkdir(p.c_str(), 0777) == 0 && ::chmod(p.c_str(), 0777) == 0; }));
       },
       false},
      {"made first by another user, 0700", true,
       [](const std::string& p) { ASSERT_TRUE(AsAnotherUser([&] { return ::mkdir(p.c_str(), 0700) == 0; })); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.NeedsRoot && !root) continue;  // a second user needs the right to become one
    const TParent parent;
    const std::string path = parent.Dir + "/tavrelopad-" + std::to_string(::geteuid());
    c.Plant(path);
    struct stat before {};
    const bool existed = ::lstat(path.c_str(), &before) == 0;
    std::string why;
    const std::string got = PrivateFolderIn(parent.Dir, "tavrelopad-" + std::to_string(::geteuid()), &why);
    if (c.Taken) {
      EXPECT_EQ(got, path);
      struct stat st {};
      ASSERT_EQ(::lstat(path.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0700u);
    } else {
      EXPECT_EQ(got, "");
      EXPECT_FALSE(why.empty());
      // Refused as it is: never mended into a folder of ours.
      struct stat after {};
      ASSERT_TRUE(existed);
      ASSERT_EQ(::lstat(path.c_str(), &after), 0);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_uid, before.st_uid);
    }
  }
}

TEST(RuntimeFolder, TheRuntimeVariableIsTakenOnlyWhenPrivate) {
  const TParent parent;
  const std::string good = parent.Dir + "/good", open = parent.Dir + "/open";
  ::mkdir(good.c_str(), 0700);
  ::mkdir(open.c_str(), 0700);
  ::chmod(open.c_str(), 0777);
  {
    const TScopedEnv env("XDG_RUNTIME_DIR", good.c_str());
    EXPECT_EQ(PrivateRuntimeFolder(), good);
  }
  for (const char* value : {open.c_str(), "relative/run", ""}) {
    SCOPED_TRACE(value);
    const TScopedEnv env("XDG_RUNTIME_DIR", value);
    std::string why;
    const std::string got = PrivateRuntimeFolder(&why);
    // The private folder under /tmp instead, or none: never the variable's, never the root.
    EXPECT_NE(got, value);
    EXPECT_NE(got, "/");
    if (!got.empty()) {
      EXPECT_EQ(got, "/tmp/tavrelopad-" + std::to_string(::geteuid()));
      EXPECT_TRUE(IsPrivateFolder(got));
    } else {
      EXPECT_FALSE(why.empty());
    }
  }
}

// Whether this process may act as another user: root, and a system that lets it give a file to
// the user nobody (a user namespace may not).
bool SecondUser() {
  if (::geteuid() != 0) return false;
  char templ[] = "/tmp/rvseconduserXXXXXX";
  const int fd = ::mkstemp(templ);
  if (fd < 0) return false;
  const bool ok = ::fchown(fd, Nobody, Nobody) == 0;
  ::close(fd);
  ::unlink(templ);
  return ok;
}

constexpr const char* NoSecondUser = "the cases of another user need root and the user nobody";

// Gives Path (not what a link names) to the user nobody: as if that user had made it.
void GiveAway(const std::string& Path) { ASSERT_EQ(::lchown(Path.c_str(), Nobody, Nobody), 0) << Path; }

// Every folder on the way to a folder the program uses is checked, links followed; a file is
// checked with its folders. Nothing is made beneath a folder that fails.
TEST(TrustedFolders, EveryComponentOfThePathIsChecked) {
  const bool second = SecondUser();
  int skipped = 0;
  enum TAsk { akFolder, akMake, akFile };
  const struct {
    const char* Name;
    bool NeedsSecondUser;
    std::function<void(const std::string&)> Plant;  // what stands under the parent beforehand
    TAsk Ask;
    const char* Path;  // asked about, under the parent
    bool Trusted;
  } cases[] = {
      {"missing folders are made 0700", false, [](const std::string&) {}, akMake, "a/b/c", true},
      {"an own folder 0755", false, [](const std::string& p) { ::mkdir((p + "/a").c_str(), 0755); }, akFolder, "a",
       true},
      {"a folder open to all on the way", false,
       [](const std::string& p) {
         ::mkdir((p + "/a").c_str(), 0700), ::chmod((p + "/a").c_str(), 0777);
         ::mkdir((p + "/a/b").c_str(), 0700);
       },
       akFolder, "a/b", false},
      {"a sticky folder open to all on the way", false,
       [](const std::string& p) {
         ::mkdir((p + "/a").c_str(), 0700), ::chmod((p + "/a").c_str(), 01777);
         ::mkdir((p + "/a/b").c_str(), 0700);
       },
       akFolder, "a/b", true},
      {"a sticky folder open to all as the folder itself", false,
       [](const std::string& p) { ::mkdir((p + "/a").c_str(), 0700), ::chmod((p + "/a").c_str(), 01777); }, akFolder,
       "a", false},
      {"nothing is made beneath a folder open to all", false,
       [](const std::string& p) { ::mkdir((p + "/a").c_str(), 0700), ::chmod((p + "/a").c_str(), 0777); }, akMake,
       "a/b", false},
      {"an own link to an own folder", false,
       [](const std::string& p) {
         ::mkdir((p + "/real").c_str(), 0700);
         ::symlink("real", (p + "/a").c_str());
       },
       akMake, "a/b", true},
      {"an own link leading through a folder open to all", false,
       [](const std::string& p) {
         ::mkdir((p + "/open").c_str(), 0700), ::chmod((p + "/open").c_str(), 0777);
         ::mkdir((p + "/open/real").c_str(), 0700);
         ::symlink((p + "/open/real").c_str(), (p + "/a").c_str());
       },
       akFolder, "a", false},
      {"an own file 0600", false, [](const std::string& p) { std::ofstream(p + "/f") << "x"; }, akFile, "f", true},
      {"a missing file in an own folder", false, [](const std::string&) {}, akFile, "f", true},
      {"a file others may write", false,
       [](const std::string& p) {
         std::ofstream(p + "/f") << "x";
         ::chmod((p + "/f").c_str(), 0666);
       },
       akFile, "f", false},
      {"a folder another user made first", true,
       [](const std::string& p) { ASSERT_TRUE(AsAnotherUser([&] { return ::mkdir((p + "/a").c_str(), 0755) == 0; })); },
       akMake, "a/b", false},
      {"a folder another user made first, open to all", true,
       [](const std::string& p) {
         ASSERT_TRUE(AsAnotherUser(
             [&] { return ::mkdir((p + "/a").c_str(), 0777) == 0 && ::chmod((p + "/a").c_str(), 0777) == 0; }));
         ::mkdir((p + "/a/b").c_str(), 0700);
       },
       akFolder, "a/b", false},
      {"a link another user put, to an own folder", true,
       [](const std::string& p) {
         ::mkdir((p + "/real").c_str(), 0700);
         ::symlink((p + "/real").c_str(), (p + "/a").c_str());
         GiveAway(p + "/a");
       },
       akFolder, "a", false},
      {"another user's file", true,
       [](const std::string& p) {
         std::ofstream(p + "/f") << "x";
         GiveAway(p + "/f");
       },
       akFile, "f", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.NeedsSecondUser && !second) {
      ++skipped;
      continue;
    }
    const TParent parent;
    c.Plant(parent.Dir);
    const std::string path = parent.Dir + "/" + c.Path;
    std::string why;
    const bool trusted = c.Ask == akFolder ? IsSafeFolder(path, &why)
                         : c.Ask == akMake ? MakeSafeFolders(path, &why)
                                           : IsSafeFile(path, &why);
    EXPECT_EQ(trusted, c.Trusted) << why;
    EXPECT_EQ(why.empty(), c.Trusted) << why;
    if (c.Ask == akMake && c.Trusted) {
      struct stat st {};
      ASSERT_EQ(::stat(path.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
    if (c.Ask == akMake && !c.Trusted) {
      EXPECT_FALSE(fs::exists(path)) << "made beneath a folder that failed";
    }
  }
  if (skipped) GTEST_SKIP() << skipped << " cases not run: " << NoSecondUser;
}

// Without $HOME (unset, empty or relative) the home folder is the password database's, never /tmp
// or the current folder; the desktop's folders follow it unless their variable is absolute.
TEST(TrustedFolders, TheHomeFolderComesFromThePasswordDatabaseWithoutHome) {
  const passwd* pw = ::getpwuid(::geteuid());
  ASSERT_NE(pw, nullptr);
  const std::string own = pw->pw_dir;
  const struct {
    const char* Home;
    const char* ConfigHome;
    std::string WantHome, WantConfig;
  } cases[] = {
      {nullptr, nullptr, own, own + "/.config"},
      {"", "", own, own + "/.config"},
      {"relative/home", "relative/config", own, own + "/.config"},
      {"/elsewhere", nullptr, "/elsewhere", "/elsewhere/.config"},
      {nullptr, "/config", own, "/config"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Home ? c.Home : "(unset)") + " " + (c.ConfigHome ? c.ConfigHome : "(unset)"));
    const TScopedEnv home("HOME", c.Home), config("XDG_CONFIG_HOME", c.ConfigHome);
    EXPECT_EQ(HomeFolder(), c.WantHome);
    EXPECT_EQ(UserFolder("XDG_CONFIG_HOME", ".config"), c.WantConfig);
  }
}

// The working folders of a killed run are removed at the next start: only real folders of this
// user named as the program names them, whose process has ended.
TEST(WorkFolders, OnlyOwnFoldersOfEndedProcessesAreRemoved) {
  const bool second = SecondUser();
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string ended = std::to_string(child), running = std::to_string(::getppid());
  const TParent parent;
  const std::string p = parent.Dir + "/";
  const struct {
    std::string Name;
    bool NeedsSecondUser;
    std::function<void(const std::string&)> Make;
    bool Removed;
  } cases[] = {
      {"tavrelopad-cnv-" + ended + "-abc123", false,
       [](const std::string& d) {
         ::mkdir(d.c_str(), 0700);
         std::ofstream(d + "/document.rtf") << "the whole text";
       },
       true},
      {"tavrelopad-cnv-" + running + "-abc123", false, [](const std::string& d) { ::mkdir(d.c_str(), 0700); }, false},
      {"tavrelopad-cnv-" + std::to_string(::getpid()) + "-abc123", false,
       [](const std::string& d) { ::mkdir(d.c_str(), 0700); }, false},
      {"tavrelopad-cnv-" + ended + "-lnk123", false,
       [&p](const std::string& d) {
         ::mkdir((p + "kept").c_str(), 0700);
         ::symlink((p + "kept").c_str(), d.c_str());
       },
       false},
      {"tavrelopad-cnv-" + ended + "-file12", false, [](const std::string& d) { std::ofstream(d) << "x"; }, false},
      {"tavrelopad-cnv-" + ended + "-toolongname", false, [](const std::string& d) { ::mkdir(d.c_str(), 0700); },
       false},
      {"tavrelopad-other-" + ended + "-abc123", false, [](const std::string& d) { ::mkdir(d.c_str(), 0700); }, false},
      {"tavrelopad-cnv-" + ended + "-oth123", true,
       [](const std::string& d) {
         ::mkdir(d.c_str(), 0700);
         GiveAway(d);
       },
       false},
  };
  for (const auto& c : cases)
    if (!c.NeedsSecondUser || second) c.Make(p + c.Name);
  EXPECT_EQ(RemoveStaleWorkFolders(parent.Dir, "tavrelopad-cnv-"), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.NeedsSecondUser && !second) continue;
    struct stat st {};
    EXPECT_EQ(::lstat((p + c.Name).c_str(), &st) != 0, c.Removed);
  }
  EXPECT_TRUE(fs::is_directory(p + "kept")) << "a link's folder is not followed";
  if (!second) GTEST_SKIP() << "another user's folder not tried: " << NoSecondUser;
}

}  // namespace runtime_folder_test
