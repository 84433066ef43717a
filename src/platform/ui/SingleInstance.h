// One running instance per program file. The first start of a program file takes a lock file and
// listens on a local socket, both named from a hash of the program's canonical path, in the
// user's private runtime folder (platform/base/RuntimeFolder.h; without one the program runs on
// its own). A later start of the same file finds the lock taken, connects (retrying while the
// first is still starting), sends its arguments as a list and waits for the first to acknowledge
// them. Copies of the program in other folders have other names and run side by side. The first
// decodes a message once it is whole and limits the connections (TSingleInstanceLimits).
//
// Wire form of a hand-over: the tag 67542, the number of arguments, then each argument as its
// length in bytes and its UTF-8 text (all numbers 32-bit little-endian); the answer is one byte,
// 6, once the first instance has taken the list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Types.h"

constexpr std::uint32_t CommandLineHandOverTag = 67542;

enum TSingleInstanceResult {
  siFirst,        // this process is the first: it holds the lock and listens
  siHandedOver,   // another instance runs and acknowledged the arguments
  siUnavailable,  // neither: the lock or the socket could not be had, or the running instance
                  // did not answer in time (Error says why)
};

// What the first instance allows the connections that hand arguments over: a connection whose
// message is not whole in ConnectionTimeMs is closed, and connections past MaxConnections at once
// are closed as they come. A message is at most 4 MB.
struct TSingleInstanceLimits {
  int ConnectionTimeMs = 10000;
  int MaxConnections = 32;
};

class TSingleInstance {
 public:
  // For the program file ExePath (made canonical here); RuntimeDir empty: the user's runtime
  // folder.
  explicit TSingleInstance(const std::string& ExePath, const std::string& RuntimeDir = std::string());
  ~TSingleInstance();
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  // Becomes the first instance, or hands Args over to the running one, waiting at most
  // TimeoutMs for it to start listening and to acknowledge.
  TSingleInstanceResult Acquire(const std::vector<UnicodeString>& Args, int TimeoutMs = 8000);
  // The first instance's receiver of hand-overs, run on the main thread by the event loop (set
  // once the application object exists; Acquire needs none, so a second start stays light);
  // starts that came before it was set are answered when it is, in their order.
  void SetHandler(std::function<void(const std::vector<UnicodeString>& Args)> Handler);

  // Before SetHandler.
  void SetLimits(const TSingleInstanceLimits& Limits);

  const std::string& SocketPath() const { return FSocketPath; }
  const std::string& LockPath() const { return FLockPath; }
  const std::string& Error() const { return FError; }

  struct TData;

 private:
  std::unique_ptr<TData> FData;
  std::string FSocketPath, FLockPath, FError;
};

// The 64-bit FNV-1a hash of Text, as 16 hexadecimal digits.
std::string HashedName(const std::string& Text);
// Encodes and decodes a hand-over message (without the acknowledgement). Decode answers false
// for a message that is not complete or not a hand-over; Used gets the bytes it took.
std::string EncodeHandOver(const std::vector<UnicodeString>& Args);
bool DecodeHandOver(const std::string& Bytes, std::vector<UnicodeString>& Args, std::size_t& Used, bool& Bad);

// How far a hand-over arriving in pieces is known to be whole: the bytes up to At hold the header
// and Done arguments (their lengths and texts). Scanning goes on from there as bytes come, so a
// message trickled in small pieces costs its length once and is decoded once, when it is whole.
struct THandOverScan {
  std::size_t At = 0;
  std::uint32_t Count = 0, Done = 0;
  bool HaveHeader = false;
};
enum class TScanResult { Partial, Whole, Bad };
// Goes on scanning Bytes (the message so far, grown since the last call); Bad for what is no
// hand-over of ours or one larger than a hand-over may be (4 MB).
TScanResult ScanHandOver(const std::string& Bytes, THandOverScan& Scan);
