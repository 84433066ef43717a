/*
 * Packs sample entries into ZIP archives and takes the bytes apart again by fixed record offsets,
 * with zlib inflating the data and recomputing each CRC. Pack writes an archive into a stream,
 * ZipBytes copies the stream out, and ReadBack goes from the end record through the central
 * directory to each local header. An archive is opened on a stream or a file, takes its entries
 * through Add, and gets its directory and end record from Close. The tests also run the packer
 * against a stream that stops accepting data and check what a failed or abandoned archive leaves
 * on disk.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/foundation/RVUni.h"
#include "engine/foundation/RVZipPacker.h"
#include "platform/base/Classes.h"
#include "support/FailingStream.h"

namespace fs = std::filesystem;

namespace {

// Copies from the start of the stream whatever its position, so an index into the string equals a
// stream offset, prefix included.
std::string ZipBytes(TMemoryStream& ms) {
  return std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
}

// Goes through memcpy because ZIP fields are unaligned. The value comes out in the host's byte
// order, so the checks need a little-endian machine, and the caller keeps pos + sizeof v within s.
template <class T>
T At(const std::string& s, std::size_t pos) {
  T v{};
  std::memcpy(&v, s.data() + pos, sizeof v);
  return v;
}

std::string Inflate(const std::string& packed, std::size_t size) {
  std::string out(size, '\0');
  z_stream z{};
  // Negative window bits select raw deflate, the form ZIP stores, with no zlib header or checksum
  // around it.
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // Z_FINISH with a buffer of exactly the declared size reaches Z_STREAM_END only if the data does
  // not inflate to more; total_out then rules out less.
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(z.total_out, size);
  inflateEnd(&z);
  return out;
}

struct TEntry {
  std::string Name, Content;
};

// Reads the archive back through its end record and central directory, checking that every
// central entry repeats its local header, and answers the entries in order.
std::vector<TEntry> ReadBack(const std::string& zip, std::size_t base = 0) {
  std::vector<TEntry> entries;
  EXPECT_GE(zip.size(), base + 22);
  // The end record is 22 bytes when it carries no archive comment, so it is found by counting back
  // from the end.
  const std::size_t eocd = zip.size() - 22;
  EXPECT_EQ(At<std::uint32_t>(zip, eocd), 0x06054B50u);
  const auto count = At<std::uint16_t>(zip, eocd + 8);
  EXPECT_EQ(At<std::uint16_t>(zip, eocd + 10), count);
  const auto dirSize = At<std::uint32_t>(zip, eocd + 12);
  const auto dirStart = At<std::uint32_t>(zip, eocd + 16);
  // Offsets count from the start of the stream, not of the archive; base therefore serves only the
  // size check above.
  EXPECT_EQ(dirStart + dirSize, eocd);
  std::size_t p = dirStart;
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(At<std::uint32_t>(zip, p), 0x02014B50u);
    EXPECT_EQ(At<std::uint16_t>(zip, p + 4), 20);
    const auto nameLen = At<std::uint16_t>(zip, p + 28);
    const auto local = At<std::uint32_t>(zip, p + 42);
    EXPECT_EQ(At<std::uint32_t>(zip, local), 0x04034B50u);
    // The 26 shared bytes are the same in both headers.
    EXPECT_EQ(zip.compare(local + 4, 26, zip, p + 6, 26), 0) << "entry " << i;
    const auto crc = At<std::uint32_t>(zip, local + 14);
    const auto csize = At<std::uint32_t>(zip, local + 18);
    const auto usize = At<std::uint32_t>(zip, local + 22);
    EXPECT_EQ(At<std::uint16_t>(zip, local + 8), 8);
    TEntry e;
    e.Name = zip.substr(local + 30, nameLen);
    EXPECT_EQ(zip.substr(p + 46, nameLen), e.Name);
    // The data follows the 30-byte header and the name directly, which holds only while no extra
    // field is written.
    e.Content = Inflate(zip.substr(local + 30 + nameLen, csize), usize);
    EXPECT_EQ(crc, crc32(0, reinterpret_cast<const Bytef*>(e.Content.data()), static_cast<uInt>(e.Content.size())));
    entries.push_back(e);
    // A central entry is 46 bytes plus its name; an extra field or entry comment would make p miss
    // the end record.
    p += 46 + nameLen;
  }
  EXPECT_EQ(p, eocd);
  return entries;
}

// The fixed seed gives the same bytes in each run. The noise hardly compresses, which keeps the
// archive near 100,000 bytes or above and gives the failure test many limits to try.
std::vector<TEntry> SampleEntries() {
  std::mt19937 rng(7);
  std::string noise(100000, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  std::string xml;
  for (int i = 0; i < 5000; ++i) xml += "<w:p><w:r><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
  return {{"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
          {"word/document.xml", xml},
          {"word/media/image1.bin", noise},
          {"empty", ""},
          {"d\xC3\xA9j\xC3\xA0/na me", "names are stored byte for byte"}};
}

void Pack(const std::vector<TEntry>& entries, TStream& target) {
  TRVZipPacker zip;
  zip.CreateZipInStream(&target);
  for (const auto& e : entries) EXPECT_TRUE(zip.Add(e.Name, e.Content.data(), e.Content.size()));
  EXPECT_TRUE(zip.Close());
}

std::string TempDir() {
  char templ[] = "/tmp/rvzipXXXXXX";
  return ::mkdtemp(templ);
}

}  // namespace

TEST(ZipPacker, EntriesReadBackWithMatchingHeadersAfterExistingData) {
  const auto entries = SampleEntries();
  TMemoryStream ms;
  ms.WriteBuffer("prefix", 6);
  Pack(entries, ms);
  const std::string zip = ZipBytes(ms);
  const auto back = ReadBack(zip, 6);
  ASSERT_EQ(back.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(back[i].Name, entries[i].Name);
    EXPECT_EQ(back[i].Content, entries[i].Content);
  }
  // The first local header sits where the stream was, not at 0.
  EXPECT_EQ(At<std::uint32_t>(zip, 6), 0x04034B50u);
}

TEST(ZipPacker, EmptyArchiveAndEmptyEntry) {
  TMemoryStream ms;
  ms.WriteBuffer("abc", 3);
  TRVZipPacker none;
  none.CreateZipInStream(&ms);
  ASSERT_TRUE(none.Close());
  std::string zip = ZipBytes(ms);
  ASSERT_EQ(zip.size(), 3u + 22u);
  EXPECT_EQ(At<std::uint16_t>(zip, 3 + 8), 0);
  EXPECT_EQ(At<std::uint32_t>(zip, 3 + 12), 0u);
  // With no entries the directory is empty and starts where the end record stands, right after the
  // 3 bytes of "abc".
  EXPECT_EQ(At<std::uint32_t>(zip, 3 + 16), 3u);

  TMemoryStream one;
  TRVZipPacker z;
  z.CreateZipInStream(&one);
  ASSERT_TRUE(z.Add("e", nullptr, 0));
  ASSERT_TRUE(z.Close());
  zip = ZipBytes(one);
  // An empty final deflate block, CRC 0, sizes 2 and 0.
  EXPECT_EQ(At<std::uint32_t>(zip, 14), 0u);
  EXPECT_EQ(At<std::uint32_t>(zip, 18), 2u);
  EXPECT_EQ(At<std::uint32_t>(zip, 22), 0u);
  // The data begins at 31: 30 header bytes plus the one-byte name "e".
  EXPECT_EQ(zip.substr(31, 2), std::string("\x03\x00", 2));
}

TEST(ZipPacker, Crc32OfTheFormat) {
  EXPECT_EQ(ZipCrc32("", 0), 0u);
  // This is the standard check value of CRC-32 for the nine digits.
  EXPECT_EQ(ZipCrc32("123456789", 9), 0xCBF43926u);
}

TEST(ZipPacker, AFailedWriteSpoilsTheArchive) {
  const auto entries = SampleEntries();
  // Fail at each 4 KB boundary of what the whole archive would be.
  TMemoryStream whole;
  Pack(entries, whole);
  // The limit stays below the full size, so no run has room for a whole archive and Close must
  // fail each time.
  for (std::int64_t limit = 0; limit < whole.GetSize(); limit += 4096) {
    SCOPED_TRACE(limit);
    TFailingStream fs(limit);
    TRVZipPacker zip;
    zip.CreateZipInStream(&fs);
    bool failedOnce = false;
    for (const auto& e : entries) {
      const bool ok = zip.Add(e.Name, e.Content.data(), e.Content.size());
      if (!ok) failedOnce = true;
      // A later, smaller entry might still fit in the stream, but it must be refused too, since
      // the archive already has a damaged entry.
      if (failedOnce) {
        EXPECT_FALSE(ok) << "an entry after a failure was accepted";
      }
    }
    const std::int64_t before = fs.Data.GetSize();
    const bool closed = zip.Close();
    if (failedOnce) {
      EXPECT_FALSE(closed);
      EXPECT_EQ(fs.Data.GetSize(), before) << "Close wrote after a failure";
    } else {
      // Reached when every entry was accepted, so the limit falls within the directory or the end
      // record.
      EXPECT_FALSE(closed) << "the directory did not fit and yet Close succeeded";
    }
  }
}

TEST(ZipPacker, FileArchiveReplacesTheFileOnlyWhenWhole) {
  const std::string dir = TempDir();
  const std::string name = dir + "/out.docx";
  { std::ofstream(name) << "previous"; }
  const auto entries = SampleEntries();
  {
    // A spoiled archive: the previous file stays and no temporary file is left.
    TRVZipPacker zip;
    zip.CreateZipFile(Utf8ToUnicode(name));
    ASSERT_TRUE(zip.Add("a", "x", 1));
    // Sets the failure flag by hand, as no write to the real file fails here.
    zip.Failed = true;
    EXPECT_FALSE(zip.Close());
  }
  {
    // An archive abandoned without Close leaves no trace either.
    TRVZipPacker zip;
    zip.CreateZipFile(Utf8ToUnicode(name));
    ASSERT_TRUE(zip.Add("a", "x", 1));
  }
  std::string prev;
  std::getline(std::ifstream(name), prev);
  EXPECT_EQ(prev, "previous");
  // A count of 1 means that out.docx is alone in the directory, with no temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);

  TRVZipPacker zip;
  zip.CreateZipFile(Utf8ToUnicode(name));
  for (const auto& e : entries) ASSERT_TRUE(zip.Add(e.Name, e.Content.data(), e.Content.size()));
  ASSERT_TRUE(zip.Close());
  std::ifstream in(name, std::ios::binary);
  // Stream-buffer iterators keep whitespace bytes that formatted reading would skip.
  const std::string zipBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(ReadBack(zipBytes).size(), entries.size());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);

  // Independent readers, where installed.
  if (std::system("python3 -c 'import zipfile' 2>/dev/null") == 0) {
    EXPECT_EQ(std::system(("python3 -m zipfile -t '" + name + "' >/dev/null").c_str()), 0);
  }
  if (std::system("command -v unzip >/dev/null") == 0) {
    EXPECT_EQ(std::system(("unzip -tq '" + name + "' >/dev/null").c_str()), 0);
  }
  fs::remove_all(dir);
}
