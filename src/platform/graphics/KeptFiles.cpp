/*
 * Seals data with a checksum, checks it on reading, and puts off the writing of such files.
 * SealKeptBytes and OpenKeptBytes are a pair and must be given the same style; ReadKeptFile and
 * WriteKeptFile move the bytes without looking at the sum. The saver collects many requests into
 * one run of its callback, and Hook has to be called before SaveSoon has any effect.
 */
#include "platform/graphics/KeptFiles.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/base/ByteSum.h"
#include "platform/base/Classes.h"
#include "platform/base/RuntimeFolder.h"
#include "platform/base/SafeRead.h"
#include "platform/base/SafeSave.h"
#include "platform/base/SysUtils.h"

namespace {

constexpr std::string_view CheckTag = "check ";
// 6 characters of tag, 16 digits and the line end: 23 bytes, a fixed length that lets
// OpenKeptBytes cut the sum off by size alone.
constexpr std::size_t TextSumSize = CheckTag.size() + 16 + 1;
constexpr int SaveDelayMs = 3000;

std::string TextSum(std::uint64_t V) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string s(CheckTag);
  s.append(16, '0');
  // Fills the digits from the right, so 0x2a becomes fourteen zeros and "2a".
  for (std::size_t i = s.size(); i-- > CheckTag.size(); V >>= 4) s[i] = Digits[V & 15];
  return s + '\n';
}

}  // namespace

void SealKeptBytes(std::string& Bytes, TKeptSum Style) {
  // Taken before anything is appended, so it covers the magic and the contents but not itself.
  const std::uint64_t sum = ByteSum64(Bytes);
  if (Style == TKeptSum::Text) {
    Bytes += TextSum(sum);
  } else {
    Bytes.append(reinterpret_cast<const char*>(&sum), sizeof sum);
  }
}

// The answer is a view into Bytes and lives no longer than the buffer behind it.
std::optional<std::string_view> OpenKeptBytes(std::string_view Bytes, std::string_view Magic, TKeptSum Style) {
  const std::size_t tail = Style == TKeptSum::Text ? TextSumSize : sizeof(std::uint64_t);
  // The length check comes first: it keeps the subtraction below from wrapping and the magic from
  // overlapping the sum.
  if (Bytes.size() < Magic.size() + tail || Bytes.substr(0, Magic.size()) != Magic) return std::nullopt;
  const std::string_view sealed = Bytes.substr(0, Bytes.size() - tail);
  const std::uint64_t sum = ByteSum64(sealed);
  if (Style == TKeptSum::Text) {
    if (Bytes.substr(sealed.size()) != TextSum(sum)) return std::nullopt;
  } else if (std::memcmp(Bytes.data() + sealed.size(), &sum, sizeof sum) != 0) {
    return std::nullopt;
  }
  return sealed.substr(Magic.size());
}

bool ReadKeptFile(const std::string& File, std::uint64_t MaxBytes, std::string& Bytes) {
  return ReadOwnFile(File, MaxBytes, Bytes).Result == TFileRead::Read;
}

bool WriteKeptFile(const std::string& File, const std::string& Bytes) {
  std::error_code ec;
  // Made absolute so that a bare file name has a parent folder too.
  const std::filesystem::path folder = std::filesystem::absolute(File, ec).parent_path();
  if (ec || !MakeSafeFolders(folder.string()) || !IsSafeFile(File)) return false;
  return SaveFileSafely(Utf8ToUnicode(File), [&Bytes](TStream* Out) {
    Out->WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
    return true;
  });
}

struct TKeptFileSaver::TTimer {
  QPointer<QTimer> Timer;  // the application's child: it goes with the application
};

TKeptFileSaver::TKeptFileSaver(std::function<void()> Save) : FSave(std::move(Save)), FTimer(new TTimer) {}

TKeptFileSaver::~TKeptFileSaver() = default;

void TKeptFileSaver::Hook() {
  QCoreApplication* app = QCoreApplication::instance();
  // The pointer turns null when the application deletes its timer, so a later call can make one
  // for a new application.
  if (FTimer->Timer || !app) return;
  auto* timer = new QTimer(app);
  timer->setSingleShot(true);
  timer->setInterval(SaveDelayMs);
  QObject::connect(timer, &QTimer::timeout, [this] {
    // Cleared before the save, so that a request made while it runs starts the timer again.
    FPending = false;
    FSave();
  });
  QObject::connect(app, &QCoreApplication::aboutToQuit, timer, [this] { FSave(); });
  FTimer->Timer = timer;
}

void TKeptFileSaver::SaveSoon() {
  // Only the request that turns the flag on starts the timer; without a timer the flag is not
  // touched.
  if (!FTimer->Timer || FPending.exchange(true)) return;
  // A moment after the entries of a window's first showing were made, not between them; the
  // timer is started in its own thread whichever thread asked.
  QMetaObject::invokeMethod(FTimer->Timer, "start", Qt::QueuedConnection);
}
