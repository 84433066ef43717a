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

#include "platform/ui/Controls.h"
#include "platform/ui/SingleInstance.h"
#include "support/Patience.h"

namespace single_instance_test {

namespace fs = std::filesystem;

std::string Runtime(const char* Name) {
  const fs::path dir = fs::path(TAVRELO_TEST_OUTPUT) / ("app_instance-" + std::to_string(::getpid())) / Name;
  fs::remove_all(dir);
  fs::create_directories(dir);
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
  // No handler and no events: nobody answers.
  TSingleInstance second("/opt/silent/tavrelopad", dir);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(second.Acquire({u"p", u"x.rtf"}, 400), siUnavailable);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_FALSE(second.Error().empty());
}

}  // namespace single_instance_test
