// The main of every test program: the application object is made here, on the main thread,
// before any test runs, and the libraries the program links are registered in their order, as
// the program's own main does (RegisterTestedLibraries, tests/TestRegistrations.cpp). This part is
// the same for every test program and is compiled once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/RuntimeFolder.h"
#include "platform/ui/GuiSession.h"
#include "support/TestRegistrations.h"

namespace {

// The program's settings, data, caches, runtime sockets and temporary files in a folder of its own,
// removed at its end: no test writes into the user's folders, two test programs running at once
// (CTest runs the same program offscreen and under X) never share a settings file, a socket or a
// scratch file, and a file a test names in the temporary folder is never one that another run (or
// another user) left there. A test that moves one of the variables puts it back when it ends.
class TPrivateUserFolders {
 public:
  TPrivateUserFolders() {
    // Under $TMPDIR when it is a safe folder of the user's (the program's own check: owned by the
    // user or root and open to no one else but with the sticky bit, all along its path), so that
    // no other user can move the run's folder away and put their own in its place; else, or where
    // no folder can be made there, under /tmp.
    std::string pattern;
    for (const std::string& base : {TemporaryFolderBase(), std::string("/tmp")}) {
      pattern = base + "/tavrelo-test-XXXXXX";
      if (::mkdtemp(pattern.data())) break;
      pattern.clear();
    }
    if (pattern.empty()) return;  // the user's folders then, as the program itself would
    FRoot = pattern;
    for (const auto& [variable, sub] : {std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"},
                                        std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"XDG_RUNTIME_DIR", "run"},
                                        std::pair{"TMPDIR", "tmp"}, std::pair{"TEST_TMPDIR", "tmp"}}) {
      const std::filesystem::path folder = FRoot / sub;
      std::error_code ec;
      std::filesystem::create_directory(folder, ec);
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
      ::setenv(variable, folder.c_str(), 1);
    }
  }
  ~TPrivateUserFolders() {
    std::error_code ec;
    if (!FRoot.empty()) std::filesystem::remove_all(FRoot, ec);
  }
  TPrivateUserFolders(const TPrivateUserFolders&) = delete;
  TPrivateUserFolders& operator=(const TPrivateUserFolders&) = delete;

 private:
  std::filesystem::path FRoot;
};

}  // namespace

int main(int argc, char** argv) {
  const TPrivateUserFolders folders;
  testing::InitGoogleTest(&argc, argv);
  TGuiSession session(argc, argv);
  RegisterTestedLibraries();
  return RUN_ALL_TESTS();
}
