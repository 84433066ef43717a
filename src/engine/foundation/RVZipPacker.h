// A ZIP archive written in one forward pass: whole memory blocks, each deflated and stored under a
// name given as bytes. No encryption, data descriptors, extra fields, comments, ZIP64 or directory
// entries. The DOCX package is its only user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/RVTypes.h"

class TStream;

#pragma pack(push, 1)
// The fields a local header and a central-directory entry share (26 bytes).
struct TRVZipCommonFileHeader {
  std::uint16_t VersionNeededToExtract;
  std::uint16_t GeneralPurposeBitFlag;
  std::uint16_t CompressionMethod;
  std::uint32_t LastModFileTimeDate;
  std::uint32_t Crc32;
  std::uint32_t CompressedSize;
  std::uint32_t UncompressedSize;
  std::uint16_t FileNameLength;
  std::uint16_t ExtraFieldLength;
};
// One central-directory entry (46 bytes).
struct TRVZipFileHeader {
  std::uint32_t CentralFileHeaderSignature;
  std::uint16_t VersionMadeBy;
  TRVZipCommonFileHeader CommonFileHeader;
  std::uint16_t FileCommentLength;
  std::uint16_t DiskNumberStart;
  std::uint16_t InternalFileAttributes;
  std::uint32_t ExternalFileAttributes;
  std::uint32_t RelativeOffsetOfLocalHeader;
};
#pragma pack(pop)
static_assert(sizeof(TRVZipCommonFileHeader) == 26);
static_assert(sizeof(TRVZipFileHeader) == 46);

// The CRC-32 of the ZIP format (reflected polynomial EDB88320); 0 for an empty block.
std::uint32_t ZipCrc32(const void* Data, std::size_t Size);

class TRVZipPacker {
 public:
  TRVZipPacker();
  ~TRVZipPacker();
  TRVZipPacker(const TRVZipPacker&) = delete;
  TRVZipPacker& operator=(const TRVZipPacker&) = delete;

  // The archive goes into Stream, from its current position; the caller keeps the stream.
  void CreateZipInStream(TStream* Stream);
  // The archive goes into a new file. It is written beside FileName and replaces it only when
  // Close succeeds, so a failed archive leaves an existing file as it was. Raises EFCreateError
  // when the file cannot be made.
  void CreateZipFile(const TRVUnicodeString& FileName);

  // Stores one entry: Size bytes at Content under FileName. False when the entry could not be
  // written, and from then on for every entry (the archive is spoiled). Names longer than 65535
  // bytes, a 65536th entry and sizes or offsets from 4 GiB up do not fit the format and fail too.
  bool Add(const std::string& FileName, const void* Content, std::size_t Size);
  // Writes the central directory and the end record; called once, after the last Add. False
  // without a target, after a failed Add (nothing more is written; a file-backed archive is
  // removed) or when writing fails.
  bool Close();

  bool Failed = false;

 private:
  void DropFile();

  TStream* FZipStream = nullptr;
  std::unique_ptr<TStream> FOwnedStream;
  std::vector<TRVZipFileHeader> FCentralDirectory;
  std::vector<std::string> FFileNames;
  // Set for a file-backed archive: the target and the temporary file being written.
  TRVUnicodeString FZipFileName;
  TRVUnicodeString FTempFileName;
};
