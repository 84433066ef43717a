// What a process did with a file it should refuse, counted instead of timed: the bytes the
// process has read (the kernel's count of every read call). And a named pipe that never keeps a
// reader waiting: a reader of a pipe nobody writes would wait for ever, and the release lets it go
// (it opens the writing end and closes it, which the reader sees as the end of an empty file), so
// that code that waits on the pipe reads nothing instead of hanging, and fails the test's checks
// of a refusal. And the openings of a file, counted.
#pragma once

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace unread_files {

// The bytes this process has read so far ("rchar" of /proc/self/io); -1 when unknown.
inline long long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

// While it lives, lets any reader of the named pipe at Path go.
class TPipeRelease {
 public:
  explicit TPipeRelease(std::string Path)
      : FPath(std::move(Path)), FThread([this] {
          while (!FStop.load()) {
            // Opening the writing end without waiting succeeds only while a reader holds the pipe.
            const int fd = ::open(FPath.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  ~TPipeRelease() {
    FStop = true;
    FThread.join();
  }

 private:
  std::string FPath;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

// While it lives, reads the named pipe at Path as another user would who waits for what a program
// writes into it; Received() counts the bytes that came. Opened without waiting, so it also makes
// the pipe one with a reader.
class TPipeReader {
 public:
  explicit TPipeReader(const std::string& Path)
      : FFd(::open(Path.c_str(), O_RDONLY | O_NONBLOCK)), FThread([this] {
          char buf[4096];
          while (!FStop.load()) {
            const ssize_t n = FFd >= 0 ? ::read(FFd, buf, sizeof buf) : 0;
            if (n > 0) FReceived += n;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  ~TPipeReader() {
    FStop = true;
    FThread.join();
    if (FFd >= 0) ::close(FFd);
  }
  TPipeReader(const TPipeReader&) = delete;
  TPipeReader& operator=(const TPipeReader&) = delete;
  bool Open() const { return FFd >= 0; }
  long long Received() const { return FReceived.load(); }

 private:
  int FFd;
  std::atomic<bool> FStop{false};
  std::atomic<long long> FReceived{0};
  std::thread FThread;
};

// Counts the openings of the file at Path from its making on, by the kernel's notices (inotify),
// so that a road that should read a file once is seen opening it again. The kernel joins two like
// notices in a row: a file opened twice before it is closed counts once, so each opening is
// counted by its notice between closings.
class TOpenCount {
 public:
  explicit TOpenCount(const std::string& Path) : FFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (FFd >= 0) FWatch = ::inotify_add_watch(FFd, Path.c_str(), IN_OPEN | IN_CLOSE);
  }
  TOpenCount(const TOpenCount&) = delete;
  TOpenCount& operator=(const TOpenCount&) = delete;
  ~TOpenCount() {
    if (FFd >= 0) ::close(FFd);
  }
  bool Watching() const { return FWatch >= 0; }
  // The openings noticed since the last call.
  int Take() {
    int opened = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(FFd, buffer, sizeof buffer)) > 0;)
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_OPEN) ++opened;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    return opened;
  }

 private:
  int FFd = -1;
  int FWatch = -1;
};

}  // namespace unread_files
