// The private runtime folder: taken only when it is a real folder of this user that nobody else
// may enter; a folder another user made first, a wider mode, a link or a file is refused, and
// nothing falls back to another folder.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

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

}  // namespace runtime_folder_test
