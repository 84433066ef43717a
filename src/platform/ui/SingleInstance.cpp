/*
 * Decides by a file lock whether this process is the first of its program, and carries the
 * arguments of later starts to that first one. The constructor derives the paths, Acquire takes
 * the lock or acts as the client, and SetHandler hooks the listening side into the event loop.
 * From there Accept makes a TPeer, ReadPeer collects its bytes, ScanHandOver tells when they are
 * whole, DecodeHandOver turns them into a list in Pending, and Deliver passes the lists to the
 * handler. This state sits in TData without a mutex, so its callbacks must run in one thread.
 */
#include "platform/ui/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/base/ByteSum.h"
#include "platform/base/RuntimeFolder.h"
#include "platform/base/SysUtils.h"

namespace single_instance_detail {

constexpr char Ack = 6;
// A hand-over larger than this is no hand-over of ours.
constexpr std::size_t MaxMessage = 4u << 20;

// Lowest byte first whatever the machine's own order: the tag 67542 (0x107D6) goes out as D6 07 01
// 00.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool GetU32(const std::string& in, std::size_t at, std::uint32_t& v) {
  if (at + 4 > in.size()) return false;
  v = 0;
  // The step through unsigned char matters: a byte of 0x80 or more would otherwise be
  // sign-extended and set the higher bits of v.
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return true;
}

// Socket names are limited in length: a runtime folder too deep for one uses the private folder.
constexpr std::size_t MaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

// Each send is non-blocking and poll does the waiting, so the absolute deadline bounds the whole
// message, however many parts it goes out in. MSG_NOSIGNAL turns a connection closed by the other
// side into an error instead of a SIGPIPE that would end the process.
bool SendAll(int fd, const std::string& bytes, std::chrono::steady_clock::time_point deadline) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Also keeps a negative time from poll, which would take it as "wait without limit".
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(left.count()));
  }
  return true;
}

}  // namespace single_instance_detail

using namespace single_instance_detail;

std::string HashedName(const std::string& Text) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(ByteSum64(Text)));
  return buf;
}

// The lengths count UTF-8 bytes, not characters. The list "a", "bc" takes 8 bytes of header, then
// 4 + 1 and 4 + 2: 19 in all.
std::string EncodeHandOver(const std::vector<UnicodeString>& Args) {
  std::string out;
  PutU32(out, CommandLineHandOverTag);
  PutU32(out, static_cast<std::uint32_t>(Args.size()));
  for (const UnicodeString& a : Args) {
    const std::string text = UnicodeToUtf8(a);
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    out += text;
  }
  return out;
}

// False with Bad unset means that more bytes may complete the message; with Bad set no further
// bytes can help. After a failure Args may hold the arguments read so far, and Used is set only on
// success.
bool DecodeHandOver(const std::string& Bytes, std::vector<UnicodeString>& Args, std::size_t& Used, bool& Bad) {
  Bad = false;
  Args.clear();
  std::uint32_t tag = 0, count = 0;
  if (!GetU32(Bytes, 0, tag)) return false;
  if (tag != CommandLineHandOverTag) {
    Bad = true;
    return false;
  }
  if (!GetU32(Bytes, 4, count)) return false;
  std::size_t at = 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t len = 0;
    if (!GetU32(Bytes, at, len)) return false;
    if (len > MaxMessage) {
      Bad = true;
      return false;
    }
    at += 4;
    if (at + len > Bytes.size()) return false;
    Args.push_back(Utf8ToUnicode(std::string_view(Bytes).substr(at, len)));
    at += len;
  }
  Used = at;
  return true;
}

// At and Done move only past an argument that is there in full, so a Partial answer can be
// followed by another call with the same Scan and the longer Bytes. For the single argument "abc",
// 13 bytes leave At at 8 and Done at 0; with 15 bytes the message is whole. A count of zero is
// whole after the header.
TScanResult ScanHandOver(const std::string& Bytes, THandOverScan& Scan) {
  if (!Scan.HaveHeader) {
    std::uint32_t tag = 0;
    if (!GetU32(Bytes, 0, tag)) return TScanResult::Partial;
    if (tag != CommandLineHandOverTag) return TScanResult::Bad;
    if (!GetU32(Bytes, 4, Scan.Count)) return TScanResult::Partial;
    // Each argument takes four bytes at least.
    if (Scan.Count > MaxMessage / 4) return TScanResult::Bad;
    Scan.At = 8;
    Scan.HaveHeader = true;
  }
  while (Scan.Done < Scan.Count) {
    std::uint32_t len = 0;
    if (!GetU32(Bytes, Scan.At, len)) return TScanResult::Partial;
    // Judged by the announced length, so an oversized message is refused before its text has
    // arrived.
    if (len > MaxMessage || Scan.At + 4 + len > MaxMessage) return TScanResult::Bad;
    if (Scan.At + 4 + len > Bytes.size()) return TScanResult::Partial;
    Scan.At += 4 + len;
    ++Scan.Done;
  }
  return TScanResult::Whole;
}

// One connection being read.
struct TPeer {
  // Owned by hand: DropPeer or ~TData closes it, destroying a TPeer does not.
  int Fd = -1;
  std::string Bytes;
  THandOverScan Scan;
  // Set once in Accept and not moved on by arriving bytes, so a slow trickle cannot hold a
  // connection open.
  std::chrono::steady_clock::time_point Deadline;
  std::unique_ptr<QSocketNotifier> Notifier;
};

struct TSingleInstance::TData {
  int LockFd = -1;
  int ListenFd = -1;
  std::unique_ptr<QSocketNotifier> Listener;
  std::vector<std::unique_ptr<TPeer>> Peers;
  std::vector<std::vector<UnicodeString>> Pending;
  std::function<void(const std::vector<UnicodeString>&)> Handler;
  // The receiver of the signal connections, whose lambdas hold raw pointers; the connections end
  // with it.
  std::unique_ptr<QObject> Context = std::make_unique<QObject>();
  // Zero-time timers that run Deliver and Accept from the event loop (made with the receiver,
  // when the application object exists).
  std::unique_ptr<QTimer> DeliverSoon, AcceptSoon;
  // Ends the connections whose time is up; runs while there are any.
  std::unique_ptr<QTimer> Sweep;
  TSingleInstanceLimits Limits;

  ~TData() {
    DeliverSoon.reset();
    AcceptSoon.reset();
    Sweep.reset();
    for (const auto& p : Peers) ::close(p->Fd);
    Peers.clear();
    Listener.reset();
    if (ListenFd >= 0) ::close(ListenFd);
    // Closing the descriptor gives up the lock, so it comes after the listening socket is closed.
    if (LockFd >= 0) ::close(LockFd);
  }

  void Deliver() {
    if (!Handler) return;
    while (!Pending.empty()) {
      // Taken out of the queue before the handler runs: a handler that runs an event loop of its
      // own may bring Deliver in again, which must not meet the same list twice.
      std::vector<UnicodeString> args = std::move(Pending.front());
      Pending.erase(Pending.begin());
      Handler(args);
    }
  }

  // Frees p, so a caller must not touch it afterwards. The notifier goes first, since the number
  // of a closed descriptor can be given out again.
  void DropPeer(TPeer* p) {
    p->Notifier.reset();
    ::close(p->Fd);
    Peers.erase(std::remove_if(Peers.begin(), Peers.end(), [p](const auto& q) { return q.get() == p; }), Peers.end());
    if (Peers.empty() && Sweep) Sweep->stop();
  }

  void DropLatePeers() {
    const auto now = std::chrono::steady_clock::now();
    // Collected first, because DropPeer erases from Peers and would upset a loop over it.
    std::vector<TPeer*> late;
    for (const auto& p : Peers)
      if (now >= p->Deadline) late.push_back(p.get());
    for (TPeer* p : late) DropPeer(p);
  }

  // Reads until the socket has no more, then scans once. An end of stream drops the connection
  // before the scan, so a sender must keep its side open until it has the answer, as Acquire does.
  // p may be gone on return.
  void ReadPeer(TPeer* p) {
    char buf[65536];
    for (;;) {
      const ssize_t n = ::recv(p->Fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        p->Bytes.append(buf, static_cast<std::size_t>(n));
        if (p->Bytes.size() > MaxMessage) return DropPeer(p);
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n < 0 && errno == EINTR) continue;
      // The other side closed before the message was whole.
      return DropPeer(p);
    }
    switch (ScanHandOver(p->Bytes, p->Scan)) {
      case TScanResult::Partial: return;
      case TScanResult::Bad: return DropPeer(p);
      case TScanResult::Whole: break;
    }
    std::vector<UnicodeString> args;
    std::size_t used = 0;
    bool bad = false;
    if (!DecodeHandOver(p->Bytes, args, used, bad)) return DropPeer(p);
    // Acknowledged once taken; opening the files comes afterwards, from the event loop.
    const char ack = Ack;
    (void)::send(p->Fd, &ack, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    DropPeer(p);
    Pending.push_back(std::move(args));
    // Several hand-overs may restart the timer before it fires; one run of Deliver empties the
    // whole queue.
    if (DeliverSoon) DeliverSoon->start();
  }

  void Accept() {
    for (;;) {
      const int fd = ::accept4(ListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      // Connections past the limit are closed at once (the sender then runs on its own).
      DropLatePeers();
      // Late connections were dropped just before, so they take no place from a new one. A limit
      // of zero or less still admits one connection.
      if (Peers.size() >= static_cast<std::size_t>(std::max(Limits.MaxConnections, 1))) {
        ::close(fd);
        continue;
      }
      auto peer = std::make_unique<TPeer>();
      peer->Fd = fd;
      peer->Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Limits.ConnectionTimeMs);
      // Stays valid after the move into Peers and when the vector grows, since the vector holds
      // pointers and the TPeer itself does not move.
      TPeer* p = peer.get();
      peer->Notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
      QObject::connect(peer->Notifier.get(), &QSocketNotifier::activated, Context.get(), [this, p] { ReadPeer(p); });
      Peers.push_back(std::move(peer));
      // Started only when idle: restarting it for each new connection would keep putting off the
      // next sweep.
      if (Sweep && !Sweep->isActive()) Sweep->start();
      // Data may be there already.
      ReadPeer(p);
    }
  }
};

TSingleInstance::TSingleInstance(const std::string& ExePath, const std::string& RuntimeDir)
    : FData(std::make_unique<TData>()) {
  std::error_code ec;
  // Different spellings of one path, by links or "..", must give one name, or two first instances
  // would run. The path as given is the fallback.
  std::string canonical = std::filesystem::weakly_canonical(ExePath, ec).string();
  if (ec || canonical.empty()) canonical = ExePath;
  // Only a folder of this user that nobody else may enter holds the names: anyone who could
  // place a socket or a lock there could take the hand-overs or keep the program from starting.
  std::string dir;
  if (RuntimeDir.empty())
    dir = PrivateRuntimeFolder(&FError);
  else if (IsPrivateFolder(RuntimeDir, &FError))
    dir = RuntimeDir;
  const std::string name = "/tavrelopad-" + HashedName(canonical);
  // The name adds 12 + 16 + 5 = 33 characters to the folder, so with Linux's 108-byte sun_path a
  // folder of up to 74 fits.
  if (!dir.empty() && (dir + name + ".sock").size() > MaxSocketPath) dir = PrivateTmpFolder(&FError);
  if (dir.empty()) return;
  FError.clear();
  const std::string base = dir + name;
  FSocketPath = base + ".sock";
  FLockPath = base + ".lock";
}
// The unlink runs while FData still holds the lock, as members are destroyed after this body. With
// the lock given up first, a new first instance could bind the name and lose it here.
TSingleInstance::~TSingleInstance() {
  // The socket name goes with the first instance; the lock file stays (it is only ever locked).
  if (FData->ListenFd >= 0) ::unlink(FSocketPath.c_str());
}

// The lock alone decides the role, and one deadline covers connecting, sending and waiting for the
// answer. After siFirst the lock is kept until this object is destroyed.
TSingleInstanceResult TSingleInstance::Acquire(const std::vector<UnicodeString>& Args, int TimeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  if (FSocketPath.empty()) {
    FError = "no private folder for the socket: " + FError;
    return siUnavailable;
  }
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Needed besides the constructor's check, which does not measure the folder it falls back to.
  if (FSocketPath.size() >= sizeof addr.sun_path) {
    FError = "the socket name " + FSocketPath + " is too long";
    return siUnavailable;
  }
  std::memcpy(addr.sun_path, FSocketPath.c_str(), FSocketPath.size() + 1);

  FData->LockFd = ::open(FLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (FData->LockFd < 0) {
    FError = "cannot open " + FLockPath + ": " + std::strerror(errno);
    return siUnavailable;
  }
  // LOCK_NB answers at once instead of waiting. The kernel drops the lock when its holder ends,
  // even by a crash, so a lock file left behind blocks nobody.
  if (::flock(FData->LockFd, LOCK_EX | LOCK_NB) == 0) {
    // The first instance. A socket left by one that ended without tidying is replaced.
    ::unlink(FSocketPath.c_str());
    FData->ListenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (FData->ListenFd < 0 || ::bind(FData->ListenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(FData->ListenFd, 16) != 0) {
      FError = "cannot listen on " + FSocketPath + ": " + std::strerror(errno);
      if (FData->ListenFd >= 0) ::close(FData->ListenFd);
      // Tells SetHandler that there is nothing to watch and the destructor that there is no socket
      // name to remove.
      FData->ListenFd = -1;
      // Still the only instance: later starts wait for a socket that never comes and run alone.
      return siFirst;
    }
    // Connections wait in the socket's queue until the handler is set (with the event loop).
    return siFirst;
  }
  ::close(FData->LockFd);
  FData->LockFd = -1;

  // Another instance holds the lock: it may still be starting, so connect until it listens.
  const std::string message = EncodeHandOver(Args);
  for (;;) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      FError = std::string("cannot make a socket: ") + std::strerror(errno);
      return siUnavailable;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      // Connecting succeeds as soon as the socket listens, even before the first instance reads,
      // so only the answer byte counts as success.
      bool ok = SendAll(fd, message, deadline);
      char answer = 0;
      while (ok) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
          ok = false;
          break;
        }
        pollfd p{fd, POLLIN, 0};
        // A timeout or an interrupted wait goes back to the check of the time left, which ends the
        // loop.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = ::recv(fd, &answer, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        ok = n == 1 && answer == Ack;
        break;
      }
      ::close(fd);
      if (ok) return siHandedOver;
      FError = "the running instance did not acknowledge the files in time";
      return siUnavailable;
    }
    ::close(fd);
    if (std::chrono::steady_clock::now() >= deadline) {
      FError = "the running instance does not answer on " + FSocketPath;
      return siUnavailable;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A later call only replaces the handler; timers and notifier are made once. Without a listening
// socket just the delivery timer is made.
void TSingleInstance::SetHandler(std::function<void(const std::vector<UnicodeString>& Args)> Handler) {
  FData->Handler = std::move(Handler);
  TData* data = FData.get();
  if (!data->DeliverSoon) {
    data->DeliverSoon = std::make_unique<QTimer>();
    data->DeliverSoon->setSingleShot(true);
    data->DeliverSoon->setInterval(0);
    QObject::connect(data->DeliverSoon.get(), &QTimer::timeout, data->Context.get(), [data] { data->Deliver(); });
  }
  if (data->ListenFd >= 0 && !data->Listener) {
    data->Listener = std::make_unique<QSocketNotifier>(data->ListenFd, QSocketNotifier::Read);
    QObject::connect(data->Listener.get(), &QSocketNotifier::activated, data->Context.get(),
                     [data] { data->Accept(); });
    data->AcceptSoon = std::make_unique<QTimer>();
    data->AcceptSoon->setSingleShot(true);
    data->AcceptSoon->setInterval(0);
    QObject::connect(data->AcceptSoon.get(), &QTimer::timeout, data->Context.get(), [data] { data->Accept(); });
    data->Sweep = std::make_unique<QTimer>();
    // A quarter of the allowed time, within 10 to 1000 ms: the default 10000 gives 2500, cut to
    // 1000, while 200 gives 50.
    data->Sweep->setInterval(std::clamp(data->Limits.ConnectionTimeMs / 4, 10, 1000));
    QObject::connect(data->Sweep.get(), &QTimer::timeout, data->Context.get(), [data] { data->DropLatePeers(); });
    data->AcceptSoon->start();
  }
  data->DeliverSoon->start();
}

// The sweep's interval is worked out once, in SetHandler, so a later change of the time would not
// reach it.
void TSingleInstance::SetLimits(const TSingleInstanceLimits& Limits) { FData->Limits = Limits; }
