/*
 * Builds a ZIP archive front to back on a stream, either the caller's or one opened over a
 * temporary file. Add compresses a block in memory, writes its local header, name and data, and
 * keeps a matching directory entry with the offset; Close then writes those entries and the end
 * record. A target must be set before the first Add, since an Add without one sets Failed, which
 * later calls obey. A non-empty temporary name is what tells a file-backed archive from a borrowed
 * stream, in Close and in the destructor alike.
 */
#include "engine/foundation/RVZipPacker.h"

#include <zlib.h>

#include <ctime>
#include <limits>
#include <unistd.h>

#include "engine/foundation/RVError.h"
#include "engine/foundation/RVSafeSave.h"
#include "platform/base/Classes.h"

namespace rvzippacker_detail {

constexpr std::uint32_t LocalSignature = 0x04034B50;
constexpr std::uint32_t CentralSignature = 0x02014B50;
constexpr std::uint32_t EndSignature = 0x06054B50;
constexpr std::uint16_t Version = 20;
constexpr std::uint16_t MethodDeflate = 8;
constexpr std::uint64_t Max32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t Max16 = std::numeric_limits<std::uint16_t>::max();

// The local clock as an MS-DOS time (low 16 bits) and date (high 16 bits).
std::uint32_t DosTimeDateNow() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // The date holds its year as an offset from 1980, so an earlier clock is raised to 1980 instead
  // of wrapping below zero.
  const int year = t.tm_year + 1900 < 1980 ? 1980 : t.tm_year + 1900;
  // Seconds are halved to fit five bits, so an odd second is lost: 13:45:30 gives 13 * 2048 + 45 *
  // 32 + 15 = 28079.
  const std::uint32_t time = (static_cast<std::uint32_t>(t.tm_hour) << 11) | (static_cast<std::uint32_t>(t.tm_min) << 5) |
                             (static_cast<std::uint32_t>(t.tm_sec) / 2);
  const std::uint32_t date = (static_cast<std::uint32_t>(year - 1980) << 9) |
                             (static_cast<std::uint32_t>(t.tm_mon + 1) << 5) | static_cast<std::uint32_t>(t.tm_mday);
  return (date << 16) | time;
}

// Raw deflate (no zlib header or trailer) at the default level with a 15-bit window: the bytes a
// zlib stream of the same content carries between its two-byte header and its checksum.
bool Deflate(const void* Content, std::size_t Size, std::vector<unsigned char>& Out) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // deflateBound allows for the worst case, which lets a single Z_FINISH call do the whole job; a
  // result other than Z_STREAM_END counts as failure.
  Out.resize(deflateBound(&z, static_cast<uLong>(Size)));
  z.next_in = static_cast<Bytef*>(const_cast<void*>(Content));
  z.avail_in = static_cast<uInt>(Size);
  z.next_out = Out.data();
  z.avail_out = static_cast<uInt>(Out.size());
  const int r = deflate(&z, Z_FINISH);
  const std::size_t produced = z.total_out;
  deflateEnd(&z);
  if (r != Z_STREAM_END) return false;
  Out.resize(produced);
  return true;
}

}  // namespace rvzippacker_detail

std::uint32_t ZipCrc32(const void* Data, std::size_t Size) {
  // zlib's CRC is the same reflected EDB88320 CRC, computed a word at a time; fed in blocks that
  // fit its length type.
  uLong crc = crc32(0L, Z_NULL, 0);
  const auto* p = static_cast<const Bytef*>(Data);
  while (Size) {
    // A block of 2.5 GiB takes three rounds, of 1, 1 and 0.5 GiB, each carrying on from the CRC so
    // far.
    const uInt n = Size > (1u << 30) ? (1u << 30) : static_cast<uInt>(Size);
    crc = crc32(crc, p, n);
    p += n;
    Size -= n;
  }
  return static_cast<std::uint32_t>(crc);
}

TRVZipPacker::TRVZipPacker() = default;

TRVZipPacker::~TRVZipPacker() {
  // An archive never closed is not a finished file: the temporary file goes.
  if (!FTempFileName.empty()) DropFile();
}

// The stream is borrowed: it must stay alive until Close has returned.
void TRVZipPacker::CreateZipInStream(TStream* Stream) { FZipStream = Stream; }

void TRVZipPacker::CreateZipFile(const TRVUnicodeString& FileName) {
  int fd = -1;
  // The descriptor is closed at once because TFileStream opens the file again by name.
  FTempFileName = RVCreateTemporaryBeside(FileName, fd);
  ::close(fd);
  FZipFileName = FileName;
  try {
    FOwnedStream = std::make_unique<TFileStream>(FTempFileName, fmOpenReadWrite);
  } catch (...) {
    // Clearing the name as well keeps the destructor from deleting the file a second time.
    DeleteFile(FTempFileName);
    FTempFileName.clear();
    throw;
  }
  FZipStream = FOwnedStream.get();
}

void TRVZipPacker::DropFile() {
  FOwnedStream.reset();
  FZipStream = nullptr;
  DeleteFile(FTempFileName);
  FTempFileName.clear();
}

bool TRVZipPacker::Add(const std::string& FileName, const void* Content, std::size_t Size) {
  using namespace rvzippacker_detail;
  if (Failed || !FZipStream) {
    Failed = true;
    return false;
  }
  try {
    const std::int64_t offset = FZipStream->GetPosition();
    std::vector<unsigned char> packed;
    // Limits are checked and the data compressed before the first byte is written, so an entry
    // refused here leaves nothing partial in the stream. A negative offset turns huge in the
    // unsigned cast and is refused too.
    if (FileName.size() > Max16 || FCentralDirectory.size() >= Max16 || Size > Max32 ||
        static_cast<std::uint64_t>(offset) > Max32 || !Deflate(Content, Size, packed) || packed.size() > Max32) {
      Failed = true;
      return false;
    }
    TRVZipCommonFileHeader common{};
    common.VersionNeededToExtract = Version;
    common.CompressionMethod = MethodDeflate;
    common.LastModFileTimeDate = DosTimeDateNow();
    common.Crc32 = ZipCrc32(Content, Size);
    common.CompressedSize = static_cast<std::uint32_t>(packed.size());
    common.UncompressedSize = static_cast<std::uint32_t>(Size);
    common.FileNameLength = static_cast<std::uint16_t>(FileName.size());
    // CRC and both sizes are already final, so the header never has to be patched afterwards.
    FZipStream->WriteValue(LocalSignature);
    FZipStream->WriteValue(common);
    FZipStream->WriteBuffer(FileName.data(), static_cast<std::int64_t>(FileName.size()));
    FZipStream->WriteBuffer(packed.data(), static_cast<std::int64_t>(packed.size()));
    TRVZipFileHeader entry{};
    entry.CentralFileHeaderSignature = CentralSignature;
    entry.VersionMadeBy = Version;
    entry.CommonFileHeader = common;
    entry.RelativeOffsetOfLocalHeader = static_cast<std::uint32_t>(offset);
    // Entry i here and name i in FFileNames belong together; Close pairs them by index.
    FCentralDirectory.push_back(entry);
    FFileNames.push_back(FileName);
    return true;
  } catch (...) {
    RVRethrowUnlessDataError();
    Failed = true;
    return false;
  }
}

bool TRVZipPacker::Close() {
  using namespace rvzippacker_detail;
  if (!FZipStream) return false;
  if (Failed) {
    if (!FTempFileName.empty()) DropFile();
    return false;
  }
  bool ok = false;
  try {
    const std::int64_t start = FZipStream->GetPosition();
    for (std::size_t i = 0; i < FCentralDirectory.size(); ++i) {
      FZipStream->WriteValue(FCentralDirectory[i]);
      FZipStream->WriteBuffer(FFileNames[i].data(), static_cast<std::int64_t>(FFileNames[i].size()));
    }
    // Two entries with names of 5 and 8 bytes make a directory of 46 + 5 + 46 + 8 = 105 bytes,
    // which is end - start.
    const std::int64_t end = FZipStream->GetPosition();
    if (static_cast<std::uint64_t>(start) > Max32 || static_cast<std::uint64_t>(end - start) > Max32) {
      Failed = true;
    } else {
      // The cast loses nothing, since Add refuses an entry once 65535 are held.
      const auto count = static_cast<std::uint16_t>(FCentralDirectory.size());
      FZipStream->WriteValue(EndSignature);
      // These two zeros are the disk numbers of a single-disk archive; the count follows twice,
      // for this disk and for the whole archive.
      FZipStream->WriteValue(std::uint16_t(0));
      FZipStream->WriteValue(std::uint16_t(0));
      FZipStream->WriteValue(count);
      FZipStream->WriteValue(count);
      FZipStream->WriteValue(static_cast<std::uint32_t>(end - start));
      FZipStream->WriteValue(static_cast<std::uint32_t>(start));
      FZipStream->WriteValue(std::uint16_t(0));
      ok = true;
    }
  } catch (...) {
    RVRethrowUnlessDataError();
    Failed = true;
  }
  if (!FTempFileName.empty()) {
    // The stream is released first, so that the file is closed before it takes the target's place.
    FOwnedStream.reset();
    FZipStream = nullptr;
    if (ok && RVReplaceWithTemporary(FTempFileName, FZipFileName)) {
      FTempFileName.clear();
      return true;
    }
    DeleteFile(FTempFileName);
    FTempFileName.clear();
    return false;
  }
  return ok;
}
