#include "platform/base/RunProgram.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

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

// The pieces of the keeper, the process that leads a started program's group: system calls
// alone (it is a copy of a program that may run other threads, which may have held locks when it
// was made).
extern "C" void EndOwnGroup(int) { ::kill(0, SIGKILL); }

// The keeper's signal for the end of the program that made it (sent by the kernel however the
// program ends, a SIGKILL too).
constexpr int kProgramEndedSignal = SIGTERM;

void ReportNotStarted(int Pipe) {
  const int error = errno;
  [[maybe_unused]] const ssize_t n = ::write(Pipe, &error, sizeof error);
  ::_exit(127);
}

// Leads a group of its own, starts Program in it (its standard input and error on /dev/null, its
// output OutputFd or /dev/null), and ends as it ends, with its exit status or its signal; ends
// the whole group should the program that made it end first. A failure to start is written to
// NotStarted as the error's number.
[[noreturn]] void RunKeeper(pid_t Parent, const char* Program, char* const Argv[], int OutputFd, int DevNull,
                            int NotStarted) {
  ::setpgid(0, 0);
  // The program's own handlers are not the keeper's: its end in the group ends the group.
  struct sigaction own {};
  own.sa_handler = SIG_DFL;
  for (int s : kEndingSignals) ::sigaction(s, &own, nullptr);
  own.sa_handler = EndOwnGroup;
  ::sigaction(kProgramEndedSignal, &own, nullptr);
  ::prctl(PR_SET_PDEATHSIG, kProgramEndedSignal);
  // Ended already before the keeper could watch it.
  if (::getppid() != Parent) EndOwnGroup(0);
  sigset_t none;
  ::sigemptyset(&none);
  const pid_t child = ::fork();
  if (child == 0) {
    own.sa_handler = SIG_DFL;
    ::sigaction(kProgramEndedSignal, &own, nullptr);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(DevNull, 0);
    ::dup2(OutputFd >= 0 ? OutputFd : DevNull, 1);
    ::dup2(DevNull, 2);
    ::execve(Program, Argv, environ);
    ReportNotStarted(NotStarted);
  }
  if (child < 0) ReportNotStarted(NotStarted);
  // The keeper holds nothing open: a pipe's reader sees its end when the program started ends.
  ::syscall(SYS_close_range, 0U, ~0U, 0U);
  // The end of the program that made it may come now (it waited, held back, till here).
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) ::_exit(127);
  if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
  own.sa_handler = SIG_DFL;
  ::sigaction(WTERMSIG(status), &own, nullptr);
  ::kill(::getpid(), WTERMSIG(status));
  ::_exit(127);
}

}  // namespace run_program_detail

using namespace run_program_detail;

namespace {

// A descriptor of /dev/null above the standard three, closed on exec.
int OpenDevNull() {
  const int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (fd < 0 || fd > 2) return fd;
  const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return high;
}

}  // namespace

pid_t StartChildGroup(const char* Path, char* const Argv[], bool SearchPath, int OutputFd) {
  // All the processes started need is made ready before they are: the program's path, /dev/null
  // and the pipe that tells a failed start.
  std::string found;
  const char* program = Path;
  if (SearchPath && !std::strchr(Path, '/')) {
    found = FindOnPath(Path);
    if (found.empty()) return -1;
    program = found.c_str();
  }
  const int devNull = OpenDevNull();
  if (devNull < 0) return -1;
  int notStarted[2] = {-1, -1};
  if (::pipe2(notStarted, O_CLOEXEC) != 0) {
    ::close(devNull);
    return -1;
  }
  const TEndingSignalsHeld held;
  ++Starting;
  // The group is led by a keeper that ends it when this program ends, whatever ends it; the
  // program asked for runs in it under the keeper, and its leftovers (what it started) with it.
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) RunKeeper(parent, program, Argv, OutputFd, devNull, notStarted[1]);
  ::close(notStarted[1]);
  ::close(devNull);
  if (pid > 0) {
    ::setpgid(pid, pid);
    int error = 0;
    ssize_t n;
    while ((n = ::read(notStarted[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (n > 0) {
      // It could not be started: its keeper has ended.
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      pid = -1;
    }
  }
  ::close(notStarted[0]);
  if (pid > 0) {
    for (std::atomic<pid_t>& g : Groups) {
      pid_t free = 0;
      if (g.compare_exchange_strong(free, pid)) break;
    }
    // The program is ending by a signal that another thread took before this child was there.
    if (Ending) ::kill(-pid, SIGKILL);
  }
  --Starting;
  return pid > 0 ? pid : -1;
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

std::string FindOnPath(const std::string& Name) {
  if (Name.empty()) return std::string();
  if (Name.find('/') != std::string::npos) return ::access(Name.c_str(), X_OK) == 0 ? Name : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (dir.empty()) dir = ".";
    const std::string full = dir + "/" + Name;
    struct stat st {};
    if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0) return full;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::string();
}

bool ProgramOnPath(const UnicodeString& Name) { return !FindOnPath(UnicodeToUtf8(Name)).empty(); }
