// The single instance: the wire form of a hand-over, a second start handing its arguments to the
// first (also while the first is still starting), and starts that must not meet.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/SingleInstance.h"
#include "support/Growth.h"
#include "support/Patience.h"

namespace single_instance_test {

namespace fs = std::filesystem;

std::string Runtime(const char* Name) {
  const fs::path dir = fs::path(TAVRELO_TEST_OUTPUT) / ("app_instance-" + std::to_string(::getpid())) / Name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A runtime folder is taken only when nobody else may enter it.
  fs::permissions(dir, fs::perms::owner_all);
  return dir.string();
}

// Runs the events until Done holds (true) or the patience runs out (false).
bool PumpUntil(const std::function<bool()>& Done) {
  return patience::Until(Done, [] {
    ProcessMessages(20);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  });
}

TEST(SingleInstanceWire, HandOversRoundTripAndPartialOrForeignDataIsNotTaken) {
  const std::vector<std::vector<UnicodeString>> cases = {
      {}, {u"/usr/bin/tavrelopad"}, {u"prog", u"", u"a b.rtf", u"Ωμέγα/файл.docx", u"\"quoted\""}};
  for (const auto& args : cases) {
    const std::string bytes = EncodeHandOver(args);
    std::vector<UnicodeString> back;
    std::size_t used = 0;
    bool bad = true;
    ASSERT_TRUE(DecodeHandOver(bytes, back, used, bad));
    EXPECT_EQ(back, args);
    EXPECT_EQ(used, bytes.size());
    EXPECT_FALSE(bad);
    // Every shorter prefix is incomplete, not bad.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      EXPECT_FALSE(DecodeHandOver(bytes.substr(0, n), back, used, bad));
      EXPECT_FALSE(bad) << n;
    }
  }
  // The tag comes first: 67542, little-endian.
  EXPECT_EQ(EncodeHandOver({}).substr(0, 4), std::string("\xD6\x07\x01\x00", 4));
  std::vector<UnicodeString> back;
  std::size_t used = 0;
  bool bad = false;
  EXPECT_FALSE(DecodeHandOver(std::string("\x01\x02\x03\x04\x00\x00\x00\x00", 8), back, used, bad));
  EXPECT_TRUE(bad);
  EXPECT_EQ(HashedName("/a/b").size(), 16u);
  EXPECT_NE(HashedName("/a/b"), HashedName("/a/c"));
}

TEST(SingleInstance, ASecondStartHandsItsArgumentsToTheFirstEvenBeforeTheFirstListens) {
  const std::string dir = Runtime("handover");
  TSingleInstance first("/opt/tavrelopad/bin/tavrelopad", dir);
  ASSERT_EQ(first.Acquire({u"prog"}), siFirst);
  // The second starts while the first has no receiver yet (its window is still being made).
  std::atomic<int> result{-1};
  std::thread second([&] {
    TSingleInstance s("/opt/tavrelopad/bin/tavrelopad", dir);
    result = s.Acquire({u"prog", u"/tmp/a file.rtf", u"b.txt"}, patience::Seconds * 1000);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(result.load(), -1) << "the second waits for the acknowledgement";
  std::vector<std::vector<UnicodeString>> received;
  first.SetHandler([&](const std::vector<UnicodeString>& a) { received.push_back(a); });
  EXPECT_TRUE(PumpUntil([&] { return result.load() != -1 && !received.empty(); }))
      << "the hand-over did not end: result " << result.load() << ", " << received.size() << " received";
  second.join();
  EXPECT_EQ(result.load(), siHandedOver);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], (std::vector<UnicodeString>{u"prog", u"/tmp/a file.rtf", u"b.txt"}));
}

TEST(SingleInstance, CopiesInOtherFoldersRunSideBySideAndALeftOverSocketIsReplaced) {
  const std::string dir = Runtime("side");
  TSingleInstance a("/opt/one/tavrelopad", dir);
  TSingleInstance b("/opt/two/tavrelopad", dir);
  EXPECT_EQ(a.Acquire({u"p"}), siFirst);
  EXPECT_EQ(b.Acquire({u"p"}), siFirst);
  EXPECT_NE(a.SocketPath(), b.SocketPath());
  // A socket file left by an instance that ended without tidying (no one holds the lock).
  TSingleInstance probe("/opt/three/tavrelopad", dir);
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, probe.SocketPath().c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  TSingleInstance c("/opt/three/tavrelopad", dir);
  EXPECT_EQ(c.Acquire({u"p"}), siFirst);
}

TEST(SingleInstance, ARuntimeFolderTooDeepForASocketNameFallsBackToAPrivateFolder) {
  const std::string dir = Runtime("deep") + "/" + std::string(100, 'd');
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_all);
  // The private folder is the user's, shared with every other run of this test: a program path
  // of this process's own keeps another run's instance from holding the same lock.
  TSingleInstance first("/opt/deep-" + std::to_string(::getpid()) + "/tavrelopad", dir);
  EXPECT_EQ(first.Acquire({u"p"}), siFirst) << first.Error();
  EXPECT_EQ(first.SocketPath().rfind("/tmp/tavrelopad-", 0), 0u) << first.SocketPath();
  EXPECT_TRUE(first.Error().empty()) << first.Error();
}

TEST(SingleInstance, AFirstThatNeverAnswersLetsTheSecondRunOnItsOwnInTime) {
  const std::string dir = Runtime("silent");
  TSingleInstance first("/opt/silent/tavrelopad", dir);
  ASSERT_EQ(first.Acquire({u"p"}), siFirst);
  // No handler and no events: nobody answers. The second waits as long as it was told: a wait
  // four times as long takes about four times as long.
  auto wait = [&](int TimeoutMs) {
    TSingleInstance second("/opt/silent/tavrelopad", dir);
    EXPECT_EQ(second.Acquire({u"p", u"x.rtf"}, TimeoutMs), siUnavailable);
    EXPECT_FALSE(second.Error().empty());
  };
  // The wait is the subject, so the wall times it; the shorter is the best of three, as a busy
  // machine only lengthens a wait (which could only help the longer one pass).
  const double shorter = growth::BestSeconds([&] { wait(400); }, 3);
  const double longer = growth::BestSeconds([&] { wait(1600); }, 1);
  EXPECT_LT(2 * shorter, longer) << shorter << " s and " << longer << " s";
}

// A runtime folder that others may enter (or that is not a folder) is refused: the instance then
// runs on its own, with no lock or socket anywhere else (never at the root of the file system).
TEST(SingleInstance, AFolderOpenToOthersIsRefusedWithNoFallback) {
  const std::string open = Runtime("open");
  fs::permissions(open, fs::perms::all);
  const std::string file = Runtime("file") + "/plain";
  std::ofstream(file) << "x";
  for (const std::string& dir : {open, file}) {
    SCOPED_TRACE(dir);
    const std::string exe = "/opt/refused-" + std::to_string(::getpid()) + "/tavrelopad";
    TSingleInstance s(exe, dir);
    EXPECT_EQ(s.Acquire({u"p"}, 200), siUnavailable);
    EXPECT_NE(s.Error().find(dir), std::string::npos) << s.Error();
    EXPECT_TRUE(s.SocketPath().empty());
    EXPECT_TRUE(s.LockPath().empty());
    EXPECT_FALSE(fs::exists("/tavrelopad-" + HashedName(exe) + ".lock"));
  }
  EXPECT_TRUE(fs::is_empty(open));
}

// A hand-over in pieces: the scan goes on from where it stopped and says whole exactly at the
// end; counts and lengths no hand-over can have are bad at once, before their bytes come.
TEST(SingleInstanceWire, AMessageInPiecesIsScannedOnceAndHostileSizesAreBad) {
  std::vector<UnicodeString> args{u"prog"};
  for (int i = 0; i < 2000; ++i) args.push_back(u"/home/user/документы/file-" + IntToStr(i) + u".rtf");
  const std::string bytes = EncodeHandOver(args);
  THandOverScan scan;
  std::string got;
  std::size_t lastAt = 0;
  for (std::size_t at = 0; at < bytes.size(); at += 7) {
    got.append(bytes, at, 7);
    const TScanResult r = ScanHandOver(got, scan);
    EXPECT_GE(scan.At, lastAt);
    lastAt = scan.At;
    if (got.size() < bytes.size())
      ASSERT_EQ(r, TScanResult::Partial) << got.size();
    else
      EXPECT_EQ(r, TScanResult::Whole);
  }
  EXPECT_EQ(scan.At, bytes.size());
  EXPECT_EQ(scan.Done, args.size());

  auto u32 = [](std::uint32_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
  };
  const std::string tag = u32(CommandLineHandOverTag);
  const struct {
    const char* Name;
    std::string Bytes;
    TScanResult Expected;
  } cases[] = {
      {"foreign tag", u32(1) + u32(0), TScanResult::Bad},
      {"more arguments than 4 MB can hold", tag + u32(0x40000000), TScanResult::Bad},
      {"an argument longer than 4 MB", tag + u32(1) + u32(5u << 20), TScanResult::Bad},
      {"arguments together longer than 4 MB", tag + u32(2) + u32(3u << 20) + std::string(3u << 20, 'a') + u32(3u << 20),
       TScanResult::Bad},
      {"an empty list", tag + u32(0), TScanResult::Whole},
      {"a header only", tag + u32(3), TScanResult::Partial},
  };
  for (const auto& c : cases) {
    THandOverScan s;
    EXPECT_EQ(ScanHandOver(c.Bytes, s), c.Expected) << c.Name;
  }
}

// The first instance limits the connections: one whose message is not whole in time is closed,
// and connections past the limit are closed as they come; a hand-over still gets through, also
// one that arrives in small pieces.
TEST(SingleInstance, IdleConnectionsAreClosedAndTheirNumberIsLimited) {
  const std::string dir = Runtime("limits");
  const std::string exe = "/opt/limits/tavrelopad";
  TSingleInstance first(exe, dir);
  ASSERT_EQ(first.Acquire({u"p"}), siFirst);
  first.SetLimits({/*ConnectionTimeMs=*/2000, /*MaxConnections=*/3});
  std::vector<std::vector<UnicodeString>> received;
  first.SetHandler([&](const std::vector<UnicodeString>& a) { received.push_back(a); });
  auto connect = [&] {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, first.SocketPath().c_str(), sizeof addr.sun_path - 1);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
  };
  // Closed by the other side: a read answers the end (0) at once.
  auto closed = [](int fd) {
    char c;
    return ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;
  };
  std::vector<int> idle;
  for (int i = 0; i < 5; ++i) idle.push_back(connect());
  // Two past the limit are closed as soon as they are taken.
  EXPECT_TRUE(PumpUntil([&] { return closed(idle[3]) && closed(idle[4]); }));
  EXPECT_FALSE(closed(idle[0]));
  // The three others, silent, are closed once their time is up.
  EXPECT_TRUE(PumpUntil([&] { return closed(idle[0]) && closed(idle[1]) && closed(idle[2]); }));
  for (int fd : idle) ::close(fd);

  // A hand-over in small pieces, the last after a pause, is taken whole.
  const std::vector<UnicodeString> args{u"p", u"/tmp/one.rtf", u"/tmp/two.txt"};
  const std::string bytes = EncodeHandOver(args);
  const int fd = connect();
  ASSERT_EQ(::send(fd, bytes.data(), 5, MSG_NOSIGNAL), 5);
  ProcessMessages(20);
  ASSERT_EQ(::send(fd, bytes.data() + 5, bytes.size() - 5, MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size() - 5));
  EXPECT_TRUE(PumpUntil([&] { return !received.empty(); }));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], args);
  ::close(fd);
}

}  // namespace single_instance_test
