// The office suite as the tests start it to read back what the program wrote: in a profile of its
// own, so that a running office or a user's settings play no part.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

// "soffice -env:UserInstallation=file://<Profile>". The profile starts with the settings of
// tests/data/office/registrymodifications.xcu (where it has none yet): without them every start
// runs the suite's graphics self-tests, five of the six seconds a conversion took. Should the copy
// fail, the suite makes the profile itself and only takes longer.
inline std::string OfficeSuiteCommand(const std::string& Profile) {
  namespace fs = std::filesystem;
  const fs::path user = fs::path(Profile) / "user";
  std::error_code ec;
  fs::create_directories(user, ec);
  if (!ec)
    fs::copy_file(fs::path(TAVRELO_TEST_DATA) / "office" / "registrymodifications.xcu",
                  user / "registrymodifications.xcu", fs::copy_options::skip_existing, ec);
  return "soffice -env:UserInstallation=file://" + Profile;
}
