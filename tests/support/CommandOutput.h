// What a shell command writes on its standard output, for tests that read our files back with
// independent tools.
#pragma once

#include <array>
#include <cstdio>
#include <string>

// Runs Command and answers its standard output; Status receives the shell's status (-1 when the
// command could not be started).
inline std::string RunForOutput(const std::string& Command, int& Status) {
  std::string out;
  FILE* p = popen(Command.c_str(), "r");
  if (!p) {
    Status = -1;
    return out;
  }
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  Status = pclose(p);
  return out;
}

inline std::string RunForOutput(const std::string& Command) {
  int status = 0;
  return RunForOutput(Command, status);
}
