// Every test program runs with folders of its own (tests/TestMain.cpp): its temporary files, the
// ones the program makes and the ones a test names, go to a private folder made for this run, so
// that a file left in the shared temporary folder by another run, or by another user, is never
// overwritten, read or refused in its place.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/RuntimeFolder.h"

namespace test_program_folders_test {

namespace fs = std::filesystem;

TEST(TestProgramFolders, TemporaryFilesGoToAPrivateFolderOfThisRun) {
  const char* tmp = std::getenv("TMPDIR");
  ASSERT_NE(tmp, nullptr);
  const fs::path own(tmp);
  RecordProperty("TemporaryFolder", own.string());
  EXPECT_TRUE(IsPrivateFolder(own.string())) << own;
  EXPECT_NE(fs::canonical(own), fs::canonical("/tmp"));
  // The other folders of the run lie beside it, under the run's own folder.
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
    const char* value = std::getenv(variable);
    ASSERT_NE(value, nullptr) << variable;
    EXPECT_EQ(fs::path(value).parent_path(), own.parent_path()) << variable;
  }
  // Both ways a test asks for the temporary folder give it.
  EXPECT_EQ(fs::canonical(fs::temp_directory_path()), fs::canonical(own));
  EXPECT_EQ(fs::canonical(::testing::TempDir()), fs::canonical(own));
}

// A $TMPDIR that another user could change (open to all without the sticky bit, so that the run's
// folder could be moved away and another put in its place) is passed over: the run makes its
// folder under /tmp. The check above runs again in a second run of this program, given such a
// folder, and tells where its folder was.
TEST(TestProgramFolders, AFolderOpenToOthersIsNoTemporaryFolder) {
  const char* tmp = std::getenv("TMPDIR");
  ASSERT_NE(tmp, nullptr);
  const fs::path open = fs::path(tmp) / "open-to-all", report = fs::path(tmp) / "second-run.xml";
  fs::create_directory(open);
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("TMPDIR", open.c_str(), 1);
    const std::string output = "--gtest_output=xml:" + report.string();
    ::execl("/proc/self/exe", "test", "--gtest_filter=TestProgramFolders.TemporaryFilesGoToAPrivateFolderOfThisRun",
            output.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(report);
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The property's value: the first quoted path after its name.
  const auto at = xml.find("\"/", xml.find("TemporaryFolder"));
  ASSERT_NE(at, std::string::npos) << xml;
  const std::string folder = xml.substr(at + 1, xml.find('"', at + 1) - at - 1);
  EXPECT_EQ(folder.rfind("/tmp/tavrelo-test-", 0), 0u) << folder;
  EXPECT_EQ(folder.find(open.string()), std::string::npos) << folder;
  fs::remove_all(open);
}

}  // namespace test_program_folders_test
