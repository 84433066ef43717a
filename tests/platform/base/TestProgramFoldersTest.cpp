// Every test program runs with folders of its own (tests/TestMain.cpp): its temporary files, the
// ones the program makes and the ones a test names, go to a private folder made for this run, so
// that a file left in the shared temporary folder by another run, or by another user, is never
// overwritten, read or refused in its place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/RuntimeFolder.h"

namespace test_program_folders_test {

namespace fs = std::filesystem;

TEST(TestProgramFolders, TemporaryFilesGoToAPrivateFolderOfThisRun) {
  const char* tmp = std::getenv("TMPDIR");
  ASSERT_NE(tmp, nullptr);
  const fs::path own(tmp);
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

}  // namespace test_program_folders_test
