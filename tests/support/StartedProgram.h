// Programs a test starts and waits for: the program itself, a window manager. The environment of
// a started program is the test's, with the names the test gives replaced.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace started_program {

// A program started with extra environment ("NAME=value" each, replacing the test's own NAME);
// -1 when it could not be started.
inline pid_t Start(const std::vector<std::string>& Args, const std::vector<std::string>& Env) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('=') + 1);
    if (std::none_of(Env.begin(), Env.end(), [&](const std::string& x) { return x.starts_with(name); }))
      env.emplace_back(entry);
  }
  for (const std::string& e : Env) env.push_back(e);
  std::vector<char*> argv, envp;
  for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, Args[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

// The exit code once the process ended within Seconds (128 when a signal ended it, or when the
// toolkit's own child handler of the test's process collected it first); -1 when it did not.
inline int WaitExit(pid_t Pid, double Seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(Pid, &status, WNOHANG);
    if (ended == Pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    if (ended < 0 && errno == ECHILD) return 128;
    if (std::chrono::steady_clock::now() > end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace started_program
