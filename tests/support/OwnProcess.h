// A test's look at its own process: the files mapped into it, and the same test run again in a
// process of its own, for what only a fresh process shows (the libraries a step loads).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace own_process {

// The file of each mapping of this process whose line holds Part, from its first '/' (a file
// mapped in several pieces comes once a piece).
inline std::vector<std::string> MappedPaths(std::string_view Part) {
  std::ifstream in("/proc/self/maps");
  std::vector<std::string> r;
  for (std::string line; std::getline(in, line);)
    if (line.find(Part) != std::string::npos)
      if (const std::size_t at = line.find('/'); at != std::string::npos) r.push_back(line.substr(at));
  return r;
}

// The toolkit's image-format plug-ins mapped into this process, by file name.
inline std::set<std::string> ImagePluginsMapped() {
  constexpr std::string_view folder = "/imageformats/";
  std::set<std::string> r;
  for (const std::string& p : MappedPaths(folder)) r.insert(p.substr(p.find(folder) + folder.size()));
  return r;
}

// Runs the current test again in a process of its own, with the environment variable Env naming
// a report file, and returns what that run wrote there (a failure is added where it did not end
// cleanly). The test tells the two runs apart by Env.
inline std::string RunAlone(const char* Env) {
  namespace fs = std::filesystem;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  std::string file = "alone-" + name;
  for (char& c : file)
    if (c == '/') c = '-';
  const fs::path report = fs::path(TAVRELO_TEST_OUTPUT) / file;
  fs::remove(report);
  const std::string cmd = std::string(Env) + "='" + report.string() + "' '" +
                          fs::read_symlink("/proc/self/exe").string() + "' --gtest_filter='" + name +
                          "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(report, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace own_process
