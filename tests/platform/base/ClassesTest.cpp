/*
 * Exercises the memory and file streams, the string list and the file helpers declared in
 * Classes.h. The stream tests follow position, size and capacity through writes, seeks and
 * failures, and check which exception each failure raises. The file tests work on real files, a
 * FIFO and links below TAVRELO_TEST_OUTPUT, which must be writable; leftovers of an earlier run
 * are tolerated.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Classes.h"

TEST(MemoryStream, WriteSeekPastEndAndRead) {
  TMemoryStream ms;
  ms.WriteBuffer("abc", 3);
  // Seeking past the end is allowed, and the next write fills the gap with zeros: three bytes, two
  // zeros and the z make six.
  ms.Seek(5, soBeginning);
  ms.WriteBuffer("z", 1);
  EXPECT_EQ(ms.GetSize(), 6);
  ms.SetPosition(0);
  char buf[8] = {};
  EXPECT_EQ(ms.Read(buf, 8), 6);
  EXPECT_EQ(std::string(buf, 6), std::string("abc\0\0z", 6));
  // At the end of the data Read reports a short count, while ReadBuffer raises unless it gets
  // everything asked for.
  EXPECT_THROW(ms.ReadBuffer(buf, 1), EReadError);
  EXPECT_EQ(ms.GetCapacity(), 8192);
}

// Sizes no block can hold are stream errors that leave the data alone, never an overflowed
// request or a size below zero.
TEST(MemoryStream, ImpossibleSizesRaiseStreamErrors) {
  constexpr std::int64_t Huge = std::numeric_limits<std::int64_t>::max();
  TMemoryStream ms;
  ms.WriteBuffer("abc", 3);
  for (std::int64_t size : {std::int64_t(-1), Huge, Huge - 100, Huge / 2 + 1}) {
    EXPECT_THROW(ms.SetSize(size), EStreamError) << size;
    EXPECT_EQ(ms.GetSize(), 3);
  }
  // The seek itself succeeds; the write must fail because Huge - 1 + 2 overflows 64 bits. From
  // Huge / 2 the end is representable, but no block can be that large.
  ms.Seek(Huge - 1, soBeginning);
  EXPECT_THROW(ms.WriteBuffer("xy", 2), EStreamError);
  ms.Seek(Huge / 2, soBeginning);
  EXPECT_THROW(ms.WriteBuffer("xy", 2), EStreamError);
  EXPECT_EQ(ms.GetSize(), 3);
  EXPECT_EQ(ms.GetCapacity(), 8192);
  EXPECT_EQ(std::string(static_cast<const char*>(ms.Memory()), 3), "abc");
  // The position was last set far beyond the end, so it is put back before checking that the
  // stream still accepts data.
  ms.SetPosition(3);
  ms.WriteBuffer("d", 1);
  EXPECT_EQ(std::string(static_cast<const char*>(ms.Memory()), 4), "abcd");
}

TEST(FileStream, CreateReadAndErrors) {
  const UnicodeString name = Utf8ToUnicode(TAVRELO_TEST_OUTPUT "/файл.bin");
  {
    TFileStream f(name, fmCreate | fmShareExclusive);
    f.WriteBuffer("hello", 5);
  }
  EXPECT_TRUE(FileExists(name));
  TFileStream f(name, fmOpenRead | fmShareDenyNone);
  EXPECT_EQ(f.GetSize(), 5);
  TMemoryStream ms;
  // A count of 0 asks for the whole source.
  ms.CopyFrom(f, 0);
  EXPECT_EQ(ms.GetSize(), 5);
  EXPECT_THROW(TFileStream(u"/nonexistent/dir/x", fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(u"/nonexistent/dir/x", fmCreate), EFCreateError);
}

TEST(StringList, SortedFindTextAndValues) {
  TStringList sl;
  // All three line endings separate lines here; GetText writes CR LF after each line, the last
  // included.
  sl.SetText(u"b\r\na\nc\rd");
  ASSERT_EQ(sl.Count(), 4);
  sl.SetSorted(true);
  EXPECT_EQ(sl.GetText(), u"a\r\nb\r\nc\r\nd\r\n");
  EXPECT_EQ(sl.Add(u"B"), 1);  // duplicates ignored, case-insensitive
  EXPECT_EQ(sl.Count(), 4);
  EXPECT_EQ(sl.IndexOf(u"C"), 2);
  TStringList kv;
  kv.Add(u"Name=Value");
  kv.SetValue(u"name", u"Other");
  EXPECT_EQ(kv.Values(u"NAME"), u"Other");
  // The blank after a comma is skipped, and a doubled quote inside quotes stands for one. Writing
  // back quotes only the items that need it.
  kv.SetCommaText(u"a, \"b c\",\"d\"\"e\"");
  EXPECT_EQ(kv.Count(), 3);
  EXPECT_EQ(kv[2], u"d\"e");
  EXPECT_EQ(kv.GetCommaText(), u"a,\"b c\",\"d\"\"e\"");
  EXPECT_THROW(kv.Get(3), EStringListError);
}

TEST(FileStream, ReadRegularFileTakesOnlyRegularFilesUpToTheCap) {
  const std::string dir = TAVRELO_TEST_OUTPUT "/regular-file-test";
  ::mkdir(dir.c_str(), 0700);
  const UnicodeString file = Utf8ToUnicode(dir + "/data.bin");
  {
    TFileStream f(file, fmCreate);
    f.WriteBuffer("0123456789", 10);
  }
  const std::string fifo = dir + "/fifo";
  ::unlink(fifo.c_str());
  // mkfifo fails on an existing name, hence the unlink before it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* Name;
    UnicodeString Path;
    std::int64_t Cap;
    bool Read;
  };
  // The cap is inclusive: ten bytes pass at 10 and fail at 9.
  const Case cases[] = {
      {"a regular file", file, 10, true},
      {"a file over the cap", file, 9, false},
      {"a directory", Utf8ToUnicode(dir), 1 << 20, false},
      {"a FIFO without a writer (not waited on)", Utf8ToUnicode(fifo), 1 << 20, false},
      {"a device", u"/dev/zero", 1 << 20, false},
      {"a missing file", Utf8ToUnicode(dir + "/none"), 1 << 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream ms;
    // Old contents show that the stream is replaced on success and emptied on failure, never
    // appended to.
    ms.WriteBuffer("old", 3);
    EXPECT_EQ(ReadRegularFile(c.Path, c.Cap, ms), c.Read);
    EXPECT_EQ(ms.GetSize(), c.Read ? 10 : 0);
    if (c.Read) {
      EXPECT_EQ(std::string(static_cast<const char*>(ms.Memory()), 10), "0123456789");
    }
  }
  ::unlink(fifo.c_str());
}

TEST(FileStream, ResolveFileNameFollowsLinksAndSteps) {
  const std::string dir = TAVRELO_TEST_OUTPUT "/resolve-test";
  ::mkdir(dir.c_str(), 0700);
  ::mkdir((dir + "/a").c_str(), 0700);
  const std::string link = dir + "/l";
  ::unlink(link.c_str());
  ASSERT_EQ(::symlink((dir + "/a").c_str(), link.c_str()), 0);
  UnicodeString real, viaLink;
  ASSERT_TRUE(ResolveFileName(Utf8ToUnicode(dir + "/a"), real));
  // Step by step: l leads to a, the parent of a is the test directory, l leads to a again, and the
  // dot stays there. The result is compared with a resolved path because the directory itself may
  // lie behind a link.
  ASSERT_TRUE(ResolveFileName(Utf8ToUnicode(dir + "/l/../l/."), viaLink));
  EXPECT_EQ(viaLink, real);
  EXPECT_FALSE(ResolveFileName(Utf8ToUnicode(dir + "/missing"), viaLink));
  // viaLink held the previous result, so this proves that a failure clears it.
  EXPECT_TRUE(viaLink.empty());
  ::unlink(link.c_str());
}
