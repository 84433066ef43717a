#include "platform/base/RunProgram.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/base/SysUtils.h"

extern char** environ;

namespace run_program_detail {

// The recorded groups (0: a free place), read by the signal handler: plain atomic numbers only.
constexpr int kMaxGroups = 64;
std::atomic<pid_t> Groups[kMaxGroups];
// Children being started now, on any thread: the handler waits for them to be recorded.
std::atomic<int> Starting{0};
// Set once the program ends by a signal: a child recorded after the handler looked is ended by
// its starter.
std::atomic<bool> Ending{false};
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

void EndRecordedGroups() {
  for (std::atomic<pid_t>& g : Groups)
    if (const pid_t pid = g.load(); pid > 0) ::kill(-pid, SIGKILL);
}

extern "C" void OnEndingSignal(int Signal) {
  const int saved = errno;
  Ending = true;
  // A child being started on another thread is recorded within moments (at most a second).
  for (int i = 0; i < 1000 && Starting.load() > 0; ++i) {
    const timespec ms{0, 1000 * 1000};
    ::nanosleep(&ms, nullptr);
  }
  EndRecordedGroups();
  // The handler was reset on entry: the signal, raised again, ends the program as it would have.
  ::raise(Signal);
  errno = saved;
}

// The ending signals held back on this thread while a child starts and is recorded, so that the
// handler never runs between the two here.
struct TEndingSignalsHeld {
  sigset_t Old;
  TEndingSignalsHeld() {
    sigset_t held;
    ::sigemptyset(&held);
    for (int s : kEndingSignals) ::sigaddset(&held, s);
    ::pthread_sigmask(SIG_BLOCK, &held, &Old);
  }
  ~TEndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &Old, nullptr); }
  TEndingSignalsHeld(const TEndingSignalsHeld&) = delete;
  TEndingSignalsHeld& operator=(const TEndingSignalsHeld&) = delete;
};

}  // namespace run_program_detail

using namespace run_program_detail;

pid_t StartChildGroup(const char* Path, char* const Argv[], bool SearchPath, int OutputFd) {
  const TEndingSignalsHeld held;
  ++Starting;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (OutputFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, OutputFd, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own group, and the signals as a fresh program has them (this thread holds some back).
  sigset_t none, ending;
  ::sigemptyset(&none);
  ::sigemptyset(&ending);
  for (int s : kEndingSignals) ::sigaddset(&ending, s);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &ending);
  pid_t pid = -1;
  const int rc = SearchPath ? ::posix_spawnp(&pid, Path, &actions, &attr, Argv, environ)
                            : ::posix_spawn(&pid, Path, &actions, &attr, Argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc == 0) {
    for (std::atomic<pid_t>& g : Groups) {
      pid_t free = 0;
      if (g.compare_exchange_strong(free, pid)) break;
    }
    // The program is ending by a signal that another thread took before this child was there.
    if (Ending) ::kill(-pid, SIGKILL);
  }
  --Starting;
  return rc == 0 ? pid : -1;
}

void ReleaseChildGroup(pid_t Pid, bool Kill) {
  if (Pid <= 0) return;
  if (Kill) ::kill(-Pid, SIGKILL);
  for (std::atomic<pid_t>& g : Groups) {
    pid_t recorded = Pid;
    if (g.compare_exchange_strong(recorded, 0)) break;
  }
}

void EndChildGroupsWithProgram() {
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int s : kEndingSignals) {
    // A signal the program was started to ignore (a program started with nohup) stays ignored.
    struct sigaction old {};
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
  std::atexit(EndRecordedGroups);
}

int RunProgram(const std::vector<UnicodeString>& Arguments, std::string* Output) {
  if (Arguments.empty()) return -1;
  std::vector<std::string> args;
  for (const UnicodeString& a : Arguments) args.push_back(UnicodeToUtf8(a));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipeFds[2] = {-1, -1};
  if (Output && ::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  const pid_t pid = StartChildGroup(argv[0], argv.data(), /*SearchPath=*/true, Output ? pipeFds[1] : -1);
  if (Output) ::close(pipeFds[1]);
  if (pid < 0) {
    if (Output) ::close(pipeFds[0]);
    return -1;
  }
  if (Output) {
    Output->clear();
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
      if (n > 0) {
        Output->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    ::close(pipeFds[0]);
  }
  // The child is looked at without being reaped, so that its group leaves the record first.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0)
    if (errno != EINTR) break;
  ReleaseChildGroup(pid, /*Kill=*/false);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ProgramOnPath(const UnicodeString& Name) {
  const std::string name = UnicodeToUtf8(Name);
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (dir.empty()) dir = ".";
    const std::string full = dir + "/" + name;
    struct stat st {};
    if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}
