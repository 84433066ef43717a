/*
 * Implements byte streams over memory and files, string lists with attached objects, and plain
 * pointer lists. The streams rest on Read, Write and Seek, which may fall short; ReadBuffer and
 * WriteBuffer turn a short count into an exception, and the loading, saving and copying code goes
 * through them. A memory stream separates size from capacity and grows in steps through one shared
 * resizing routine. Whole files are saved through SaveFileSafely, not through a file stream on the
 * target name. String lists funnel comparison through CompareStrings, on which binary search in a
 * sorted list depends, and report changes through a nested update count.
 */
#include "platform/base/Classes.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/base/SafeSave.h"

// ---- TStream --------------------------------------------------------------------------------

std::int64_t TStream::GetSize() {
  // Measured by seeking to the end and back, so the caller's position is the same afterwards.
  const std::int64_t pos = Seek(0, soCurrent);
  const std::int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

// The base accepts any size and does nothing; TMemoryStream and TFileStream bring their own
// versions.
void TStream::SetSize(std::int64_t) {}

// All or nothing for the caller, yet when it throws the bytes that did arrive are in the buffer
// and the position has moved. A count of zero or less is a no-op.
void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  if (count > 0 && Read(buffer, count) != count) throw EReadError(u"Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError(u"Stream write error");
}

// A count of 0 means the whole source from its start; another count copies from the source's
// current position. A source that ends early raises EReadError, with the earlier blocks already
// written.
std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  const std::int64_t result = count;
  // One byte more than the smaller of count and 65536, so the buffer is not empty even for an
  // empty source. 100000 bytes go as 65537 and then 34463.
  std::vector<char> buf(static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 16)) + 1);
  while (count > 0) {
    const std::int64_t n = std::min<std::int64_t>(count, static_cast<std::int64_t>(buf.size()));
    source.ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    count -= n;
  }
  return result;
}

// ---- memory streams -------------------------------------------------------------------------

TCustomMemoryStream::~TCustomMemoryStream() = default;

// Only records the address: the former block is not freed and the position stays. This base class
// does not free the block either, but TMemoryStream does, with std::free.
void TCustomMemoryStream::SetPointer(void* ptr, std::int64_t size) {
  FMemory = ptr;
  FSize = size;
}

// Gives what is left, at most count; a position before the start or at or past the end gives 0 and
// leaves the buffer alone.
std::int64_t TCustomMemoryStream::Read(void* buffer, std::int64_t count) {
  if (FPosition < 0 || count <= 0) return 0;
  std::int64_t n = FSize - FPosition;
  if (n <= 0) return 0;
  if (n > count) n = count;
  std::memcpy(buffer, static_cast<char*>(FMemory) + FPosition, static_cast<std::size_t>(n));
  FPosition += n;
  return n;
}

// The position is not clamped. Past the end, reads give nothing and the next write fills the gap;
// below zero, both reads and writes answer 0.
std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case soBeginning: FPosition = offset; break;
    case soCurrent: FPosition += offset; break;
    case soEnd: FPosition = FSize + offset; break;
  }
  return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream& stream) {
  // Writes the whole content whatever the position, which stays as it was.
  if (FSize) stream.WriteBuffer(FMemory, FSize);
}

namespace {

// A whole file written as a document is saved (a failure leaves the old file, and a link another
// user put at the name is replaced, never written through); a failure raises EFCreateError.
void SaveWholeFile(const UnicodeString& fileName, const std::function<void(TStream&)>& write) {
  // The callback can answer true unconditionally because a failed write leaves it as an exception.
  // EIO stands in when no error number was recorded, so the message does not describe a success.
  if (!SaveFileSafely(fileName, [&write](TStream* s) {
        write(*s);
        return true;
      }))
    throw EFCreateError(u"Cannot create file \"" + fileName + u"\". " +
                        Utf8ToUnicode(std::strerror(LastSaveError() ? LastSaveError() : EIO)));
}

}  // namespace

void TCustomMemoryStream::SaveToFile(const UnicodeString& fileName) {
  SaveWholeFile(fileName, [this](TStream& s) { SaveToStream(s); });
}

// The block comes from std::realloc, so std::free is its counterpart.
TMemoryStream::~TMemoryStream() { std::free(FMemory); }

// Returns the block to use from now on and changes request to the capacity really taken; the
// caller must store both. A request of 0 frees the block and returns null. When allocation fails
// the old block is still valid, as realloc leaves it untouched, and the exception reaches the
// caller before its fields change.
void* TCustomMemoryStream::ResizeBlock(std::int64_t& request, std::int64_t capacity,
                                       std::int64_t step, std::int64_t limit,
                                       const std::function<void*(void*, std::size_t)>& realloc) {
  // Rounds up to a whole step: with 8192, a request for 10000 becomes 16384. A request equal to
  // the current size stays exact, which lets a caller trim the block to its content. The bound
  // keeps the addition within the limit.
  if (request > 0 && request != FSize && request <= limit - (step - 1))
    request = (request + (step - 1)) / step * step;
  if (request == capacity) return FMemory;
  if (request == 0) {
    std::free(FMemory);
    return nullptr;
  }
  // A negative or excessive request takes the same path as a failed allocation. With no capacity,
  // null is passed so that realloc allocates a fresh block.
  void* block = request < 0 || request > limit
                    ? nullptr
                    : realloc(capacity == 0 ? nullptr : FMemory, static_cast<std::size_t>(request));
  if (!block) throw EStreamError(u"Out of memory while expanding memory stream");
  return block;
}

// Writes at the position, calling grow with the needed end when the capacity is too small; grow
// must update FMemory. With size 10 and position 15, writing 3 bytes zeroes bytes 10 to 14 and
// leaves size 18.
std::int64_t TCustomMemoryStream::WriteGrowing(const void* buffer, std::int64_t count,
                                               std::int64_t capacity, std::int64_t limit,
                                               const std::function<void(std::int64_t)>& grow) {
  // Comparing with limit - FPosition avoids overflow in the sum below. The 0 answered here becomes
  // EWriteError in WriteBuffer.
  if (FPosition < 0 || count <= 0 || count > limit - FPosition) return 0;
  const std::int64_t end = FPosition + count;
  if (end > FSize) {
    if (end > capacity) grow(end);
    // a gap left by seeking past the end reads as zeros
    if (FPosition > FSize)
      std::memset(static_cast<char*>(FMemory) + FSize, 0, static_cast<std::size_t>(FPosition - FSize));
    // Set only after grow has returned, so an exception there leaves size and position as they
    // were.
    FSize = end;
  }
  std::memmove(static_cast<char*>(FMemory) + FPosition, buffer, static_cast<std::size_t>(count));
  FPosition = end;
  return count;
}

void* TMemoryStream::Realloc(std::int64_t& newCapacity) {
  // Beyond what the address space can hold; also keeps the size arithmetic from overflowing.
  constexpr std::int64_t Limit = std::numeric_limits<std::int64_t>::max() / 2;
  // 0x2000 is the growth step: the first small write to an empty stream takes 8192 bytes, and
  // later ones need no allocation until these are full.
  return ResizeBlock(newCapacity, FCapacity, 0x2000, Limit, [](void* block, std::size_t size) {
    return std::realloc(block, size);
  });
}

void TMemoryStream::SetCapacity(std::int64_t newCapacity) {
  // A copy, since Realloc rounds it up. If it throws, neither field below is assigned and the
  // stream keeps its block.
  std::int64_t cap = newCapacity;
  FMemory = Realloc(cap);
  FCapacity = cap;
  // Shrinking below the content cuts the content; the position is not adjusted here.
  if (FSize > FCapacity) FSize = FCapacity;
}

// Growing adds zero bytes; shrinking keeps the capacity and pulls the position back to the new
// end. After a cut from 100 to 10, growing to 50 zeroes bytes 10 to 49, so old content does not
// reappear.
void TMemoryStream::SetSize(std::int64_t newSize) {
  if (newSize < 0) throw EStreamError(u"Out of memory while expanding memory stream");
  const std::int64_t old = FSize;
  if (newSize > FCapacity) SetCapacity(newSize);
  if (newSize > old) std::memset(static_cast<char*>(FMemory) + old, 0, static_cast<std::size_t>(newSize - old));
  FSize = newSize;
  if (FPosition > newSize) FPosition = newSize;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  return WriteGrowing(buffer, count, FCapacity, std::numeric_limits<std::int64_t>::max(),
                      [this](std::int64_t end) { SetCapacity(end); });
}

void TMemoryStream::Clear() {
  // Frees the block, so the next write allocates anew.
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
  // The source is read from its start whatever its position, and its content replaces this
  // stream's. Afterwards this stream stands at 0, ready for reading.
  stream.SetPosition(0);
  const std::int64_t count = stream.GetSize();
  SetSize(count);
  if (count) stream.ReadBuffer(FMemory, count);
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const UnicodeString& fileName) {
  TFileStream fs(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(fs);
}

// ---- files ----------------------------------------------------------------------------------

std::string FileNameToNative(const UnicodeString& fileName) { return UnicodeToUtf8(fileName); }

// stat follows symbolic links, so a link to a regular file counts, while a directory, a device or
// a dangling link does not.
bool FileExists(const UnicodeString& fileName) {
  struct stat st;
  return ::stat(FileNameToNative(fileName).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const UnicodeString& dirName) {
  struct stat st;
  return ::stat(FileNameToNative(dirName).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Removes the name itself: for a symbolic link the link goes and its target stays. A directory is
// refused.
bool DeleteFile(const UnicodeString& fileName) { return ::unlink(FileNameToNative(fileName).c_str()) == 0; }

// The path must exist, as realpath resolves each part of it. The result is emptied first, so it
// must not be the same object as fileName.
bool ResolveFileName(const UnicodeString& fileName, UnicodeString& resolved) {
  resolved.clear();
  // Given null, realpath allocates the result with malloc, hence the free below.
  char* path = ::realpath(FileNameToNative(fileName).c_str(), nullptr);
  if (!path) return false;
  resolved = Utf8ToUnicode(path);
  std::free(path);
  return true;
}

std::int64_t SystemAvailableMemory() {
  // The kernel's own estimate: free memory and what the page cache can give back.
  std::FILE* f = std::fopen("/proc/meminfo", "re");
  // -1 means unknown, also when the file has no matching line, and is distinct from 0 bytes
  // available.
  if (!f) return -1;
  char line[256];
  std::int64_t r = -1;
  while (std::fgets(line, sizeof line, f)) {
    long long kb = 0;
    // Other lines fail on the literal text and convert nothing. The blank in the format matches
    // any run of spaces; 2048 kB gives 2097152 bytes.
    if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) {
      r = static_cast<std::int64_t>(kb) * 1024;
      break;
    }
  }
  std::fclose(f);
  return r;
}

void ReleaseFreeMemory() {
  // The allocator keeps freed pages of its heaps for later allocations; its trim hands back every
  // whole free page of every heap.
  ::malloc_trim(0);
}

// On success the stream holds the content and stands at 0; on failure it is empty, whatever it
// held before.
bool ReadRegularFile(const UnicodeString& fileName, std::int64_t maxSize, TMemoryStream& stream) {
  stream.Clear();
  // Opened without waiting, so that a FIFO without a writer or a device cannot block; the checks
  // are made on what was opened, not on the name, which may change in between.
  const int fd = ::open(FileNameToNative(fileName).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // The limit is checked before memory is taken for the content; a file of exactly maxSize bytes
  // is accepted.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 && st.st_size <= maxSize;
  if (ok) {
    try {
      stream.SetSize(st.st_size);
      std::int64_t done = 0;
      // A file that shrinks while it is read gives what it had; one that grows, no more than its
      // size when opened.
      while (done < st.st_size) {
        const ssize_t n = ::read(fd, static_cast<char*>(stream.Memory()) + done,
                                 static_cast<std::size_t>(std::min<std::int64_t>(st.st_size - done, 1 << 20)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
      }
      // Cuts off the zeros that the first SetSize put where no bytes arrived.
      stream.SetSize(done);
      stream.SetPosition(0);
    } catch (const EStreamError&) {
      // Lack of memory is answered as false, and catching it here lets the descriptor be closed
      // below.
      ok = false;
    }
  }
  ::close(fd);
  if (!ok) stream.Clear();
  return ok;
}

// Only the high byte and the two lowest bits of mode are looked at; the share flags take no lock.
// Failure throws, so a constructed stream has an open descriptor.
TFileStream::TFileStream(const UnicodeString& fileName, unsigned mode) : FFileName(fileName) {
  const std::string native = FileNameToNative(fileName);
  if ((mode & 0xFF00) == fmCreate) {
    // An existing file is emptied at once. The permissions 0644 are further reduced by the
    // process's umask.
    FHandle = ::open(native.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (FHandle < 0)
      throw EFCreateError(u"Cannot create file \"" + fileName + u"\". " + Utf8ToUnicode(std::strerror(errno)));
    return;
  }
  // Reading never waits on a pipe put at the name: it opens at once and reads what is there.
  int flags = O_RDONLY | O_NONBLOCK;
  // Neither writing mode creates or truncates: a missing file is an error and old bytes remain
  // until overwritten.
  if ((mode & 3) == fmOpenWrite) flags = O_WRONLY;
  else if ((mode & 3) == fmOpenReadWrite) flags = O_RDWR;
  FHandle = ::open(native.c_str(), flags | O_CLOEXEC);
  if (FHandle >= 0) {
    struct stat st;
    // Opening a directory for reading succeeds on Linux, so it has to be turned away here. errno
    // is set after close, which could change it, because the message below is built from it.
    if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(FHandle);
      FHandle = -1;
      errno = EISDIR;
    }
  }
  if (FHandle < 0)
    throw EFOpenError(u"Cannot open file \"" + fileName + u"\". " + Utf8ToUnicode(std::strerror(errno)));
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

// One read call may deliver less than asked, so it is repeated until count is reached, the data
// ends or an error occurs. An interrupted call is simply retried.
std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(FHandle, static_cast<char*>(buffer) + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

// Repeated like Read, since write may accept only a part; a full disk shows as a short count.
std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(FHandle, static_cast<const char*>(buffer) + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  return ::lseek(FHandle, offset, whence);
}

// ftruncate also extends, with zeros. It does not move the file position, so one past the new end
// is brought back; otherwise the next write would leave a gap.
void TFileStream::SetSize(std::int64_t newSize) {
  if (::ftruncate(FHandle, newSize) != 0) throw EWriteError(u"Stream write error");
  if (GetPosition() > newSize) Seek(newSize, soBeginning);
}

// ---- TStrings -------------------------------------------------------------------------------

int TStrings::Add(const UnicodeString& s) {
  const int i = Count();
  Insert(i, s);
  return i;
}

int TStrings::AddObject(const UnicodeString& s, TObject* obj) {
  // The index must come from Add, as a sorted list chooses the place itself. With dupIgnore it can
  // be that of an existing entry, whose object is then replaced.
  const int i = Add(s);
  PutObject(i, obj);
  return i;
}

// Object pointers are copied, not the objects, so at most one of the two lists may own them. The
// update pair merges the notifications into one.
void TStrings::AddStrings(const TStrings& other) {
  BeginUpdate();
  for (int i = 0; i < other.Count(); ++i) AddObject(other.Get(i), other.GetObject(i));
  EndUpdate();
}

TAVRELO_CLASS_INFO(TStrings, TPersistent)

TAVRELO_CLASS_INFO(TStringList, TStrings)

void TStrings::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TStrings*>(source)) {
    Assign(*other);
    return;
  }
  TPersistent::Assign(source);
}

void TStrings::Assign(const TStrings& other) {
  // Without this test, Clear would empty the source before it is copied.
  if (&other == this) return;
  BeginUpdate();
  Clear();
  AddStrings(other);
  EndUpdate();
}

// Lookups and Sort share this order. After changing CaseSensitive on a sorted list call Sort
// again, as Find assumes the current order.
int TStrings::CompareStrings(const UnicodeString& a, const UnicodeString& b) const {
  if (CaseSensitive) return a.compare(b);
  return CompareTextAscii(a, b);
}

int TStrings::IndexOf(const UnicodeString& s) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(const UnicodeString& name) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Names(i), name) == 0) {
      // Names answers an empty string for an entry without separator, so a search for the empty
      // name would match it. Looking for the separator itself rules that out.
      const UnicodeString s = Get(i);
      if (s.find(NameValueSeparator) != UnicodeString::npos) return i;
    }
  return -1;
}

int TStrings::IndexOfObject(const TObject* obj) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == obj) return i;
  return -1;
}

// Splits at the first separator: with '=' the entry a=b=c has the name a and, in ValueFromIndex,
// the value b=c.
UnicodeString TStrings::Names(int index) const {
  const UnicodeString s = Get(index);
  const auto p = s.find(NameValueSeparator);
  return p == UnicodeString::npos ? UnicodeString() : s.substr(0, p);
}

UnicodeString TStrings::ValueFromIndex(int index) const {
  const UnicodeString s = Get(index);
  const auto p = s.find(NameValueSeparator);
  return p == UnicodeString::npos ? UnicodeString() : s.substr(p + 1);
}

// A missing name and an empty value both give an empty string; IndexOfName tells them apart.
UnicodeString TStrings::Values(const UnicodeString& name) const {
  const int i = IndexOfName(name);
  return i < 0 ? UnicodeString() : ValueFromIndex(i);
}

// Setting an empty value deletes the entry. Replacing one goes through Put, which a sorted
// TStringList refuses.
void TStrings::SetValue(const UnicodeString& name, const UnicodeString& value) {
  const int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(i);
  } else if (i < 0) {
    Add(name + NameValueSeparator + value);
  } else {
    Put(i, name + NameValueSeparator + value);
  }
}

// The last entry is followed by a line break too, which SetText does not turn into an extra empty
// entry.
UnicodeString TStrings::GetText() const {
  UnicodeString r;
  for (int i = 0; i < Count(); ++i) {
    r += Get(i);
    r += LineBreak;
  }
  return r;
}

void TStrings::SetText(std::u16string_view text) {
  BeginUpdate();
  Clear();
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = i;
    while (j < text.size() && text[j] != u'\r' && text[j] != u'\n') ++j;
    Add(UnicodeString(text.substr(i, j - i)));
    // Testing for CR and then LF makes CR LF one break, while a lone CR or LF also counts. So a,
    // CR LF, CR LF, b gives three entries, the middle one empty.
    if (j < text.size() && text[j] == u'\r') ++j;
    if (j < text.size() && text[j] == u'\n') ++j;
    i = j;
  }
  EndUpdate();
}

UnicodeString TStrings::GetCommaText() const {
  UnicodeString r;
  for (int i = 0; i < Count(); ++i) {
    if (i) r += u',';
    const UnicodeString s = Get(i);
    // Empty entries are quoted, so a list with one empty entry gives "" and differs from an empty
    // list. Inside quotes a quote is doubled: a"b becomes "a""b".
    bool quote = s.empty();
    for (char16_t c : s)
      if (c <= u' ' || c == u',' || c == u'"') quote = true;
    if (!quote) {
      r += s;
      continue;
    }
    r += u'"';
    for (char16_t c : s) {
      if (c == u'"') r += u'"';
      r += c;
    }
    r += u'"';
  }
  return r;
}

// Blanks and control characters separate entries as commas do: a b,c gives three. Two commas in a
// row enclose an empty entry. A quoted entry without a closing quote runs to the end of the text.
void TStrings::SetCommaText(std::u16string_view text) {
  BeginUpdate();
  Clear();
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] <= u' ') ++i;
  while (i < n) {
    UnicodeString item;
    if (text[i] == u'"') {
      ++i;
      while (i < n) {
        if (text[i] == u'"') {
          if (i + 1 < n && text[i + 1] == u'"') { item += u'"'; i += 2; continue; }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < n && text[i] > u' ' && text[i] != u',') item += text[i++];
    }
    Add(item);
    while (i < n && text[i] <= u' ') ++i;
    if (i < n && text[i] == u',') {
      ++i;
      while (i < n && text[i] <= u' ') ++i;
      // A comma at the very end announces one more, empty entry: a, gives two.
      if (i >= n) Add(UnicodeString());
    }
  }
  EndUpdate();
}

void TStrings::LoadFromStream(TStream& stream) {
  // Reads from the current position to the end, unlike TMemoryStream::LoadFromStream, which
  // rewinds first.
  const std::int64_t size = stream.GetSize() - stream.GetPosition();
  std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  std::string_view v(bytes);
  // The UTF-8 byte order mark is dropped, or it would become the first character of the first
  // entry.
  if (v.size() >= 3 && v.substr(0, 3) == "\xEF\xBB\xBF") v.remove_prefix(3);
  SetText(Utf8ToUnicode(v));
}

void TStrings::SaveToStream(TStream& stream) const {
  const std::string bytes = UnicodeToUtf8(GetText());
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TStrings::LoadFromFile(const UnicodeString& fileName) {
  TFileStream fs(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(fs);
}

void TStrings::SaveToFile(const UnicodeString& fileName) const {
  SaveWholeFile(fileName, [this](TStream& s) { SaveToStream(s); });
}

void TStrings::EndUpdate() {
  // Pairs may nest; only the outermost one notifies. The count drops first because
  // TStringList::Changed stays silent while it is above zero. A surplus call does nothing.
  if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

// ---- TStringList ----------------------------------------------------------------------------

TStringList::~TStringList() {
  // Deleted directly and not through Clear, so OnChange is not called during destruction.
  if (FOwnsObjects)
    for (auto& it : FItems) delete it.Obj;
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw EStringListError(u"List index out of bounds (" + IntToStr(index) + u")");
}

UnicodeString TStringList::Get(int index) const {
  CheckIndex(index);
  return FItems[index].S;
}

const UnicodeString& TStringList::operator[](int index) const {
  CheckIndex(index);
  return FItems[index].S;
}

void TStringList::Put(int index, const UnicodeString& s) {
  // A new text at a fixed index could break the order that Find needs.
  if (FSorted) throw EStringListError(u"Operation not allowed on sorted list");
  CheckIndex(index);
  FItems[index].S = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return FItems[index].Obj;
}

void TStringList::PutObject(int index, TObject* obj) {
  CheckIndex(index);
  // Storing the same pointer again must not delete it. Changed is not called for objects.
  if (FOwnsObjects && FItems[index].Obj != obj) delete FItems[index].Obj;
  FItems[index].Obj = obj;
}

// An index equal to Count appends, which TStrings::Add relies on. The new entry starts with a null
// object.
void TStringList::Insert(int index, const UnicodeString& s) {
  if (FSorted) throw EStringListError(u"Operation not allowed on sorted list");
  if (index < 0 || index > Count())
    throw EStringListError(u"List index out of bounds (" + IntToStr(index) + u")");
  FItems.insert(FItems.begin() + index, Item{s, nullptr});
  Changed();
}

int TStringList::Add(const UnicodeString& s) {
  if (!FSorted) return TStrings::Add(s);
  int index;
  // Find sets index in both cases. With dupAccept a duplicate goes in front of its equals, as
  // index is then the first of them.
  if (Find(s, index)) {
    if (Duplicates == dupIgnore) return index;
    if (Duplicates == dupError) throw EStringListError(u"String list does not allow duplicates");
  }
  FItems.insert(FItems.begin() + index, Item{s, nullptr});
  Changed();
  return index;
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  if (FOwnsObjects) delete FItems[index].Obj;
  FItems.erase(FItems.begin() + index);
  Changed();
}

void TStringList::Clear() {
  if (FItems.empty()) return;
  if (FOwnsObjects)
    for (auto& it : FItems) delete it.Obj;
  FItems.clear();
  Changed();
}

int TStringList::IndexOf(const UnicodeString& s) const {
  if (!FSorted) return TStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

// Binary search, valid only in CompareStrings order. When nothing matches, index is the insertion
// place: looking for e in b, d, f compares d, then f, and ends with 2.
bool TStringList::Find(const UnicodeString& s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = CompareStrings(FItems[mid].S, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // With hi already at mid - 1 this ends the loop at the match. Under dupAccept the search
        // goes on to the left, to the first equal entry.
        if (Duplicates != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

void TStringList::Sort() {
  // Equal strings keep their relative order, and each object moves with its string.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [this](const Item& a, const Item& b) { return CompareStrings(a.S, b.S) < 0; });
  Changed();
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
  // Sort an index permutation so the callback sees the list unchanged while it runs.
  std::vector<int> order(FItems.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<Item> sorted;
  sorted.reserve(FItems.size());
  // Entries are moved out only after sorting is over, as the callback still reads them until then.
  for (int i : order) sorted.push_back(std::move(FItems[i]));
  FItems = std::move(sorted);
  Changed();
}

void TStringList::SetSorted(bool value) {
  // Sorted before the flag is set, so Find can rely on it. Turning the flag off leaves the order
  // as it is.
  if (value && !FSorted) Sort();
  FSorted = value;
}

void TStringList::Changed() {
  if (FUpdateCount == 0 && OnChange) OnChange(this);
}

// ---- TList ----------------------------------------------------------------------------------

TList::~TList() = default;

void TList::RaiseIndexError(int index) { throw EListError(u"List index out of bounds (" + IntToStr(index) + u")"); }

void TList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) RaiseIndexError(index);
}

void TList::SetCount(int newCount) {
  if (newCount < 0) throw EListError(u"List count out of bounds (" + IntToStr(newCount) + u")");
  // New places hold null; places cut off are dropped without freeing what they point to, as the
  // list does not own its items.
  FList.resize(static_cast<std::size_t>(newCount), nullptr);
}

void TList::SetCapacity(int newCapacity) {
  if (newCapacity < Count()) throw EListError(u"List capacity out of bounds (" + IntToStr(newCapacity) + u")");
  if (newCapacity > GetCapacity()) {
    FList.reserve(static_cast<std::size_t>(newCapacity));
  } else if (newCapacity < GetCapacity()) {
    // reserve cannot reduce a vector's capacity, so the pointers are copied into a new vector
    // reserved for the smaller number and swapped in.
    std::vector<void*> exact;
    exact.reserve(static_cast<std::size_t>(newCapacity));
    exact.assign(FList.begin(), FList.end());
    FList.swap(exact);
  }
}

void TList::Put(int index, void* item) {
  CheckIndex(index);
  FList[static_cast<std::size_t>(index)] = item;
}

int TList::Add(void* item) {
  FList.push_back(item);
  return Count() - 1;
}

void TList::Insert(int index, void* item) {
  if (index < 0 || index > Count()) throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
  FList.insert(FList.begin() + index, item);
}

void TList::Delete(int index) {
  CheckIndex(index);
  FList.erase(FList.begin() + index);
}

int TList::Remove(const void* item) {
  const int index = IndexOf(item);
  // The qualified name calls this class's Delete even if a derived class overrides it. Only the
  // first occurrence goes; the result is its former index or -1.
  if (index >= 0) TList::Delete(index);
  return index;
}

void* TList::Extract(const void* item) {
  const int index = IndexOf(item);
  if (index < 0) return nullptr;
  void* result = FList[static_cast<std::size_t>(index)];
  TList::Delete(index);
  return result;
}

void TList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(FList[static_cast<std::size_t>(index1)], FList[static_cast<std::size_t>(index2)]);
}

// newIndex is the final place, counted after the item is taken out: moving 0 to 2 in a, b, c, d
// gives b, c, a, d.
void TList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  void* item = FList[static_cast<std::size_t>(curIndex)];
  FList.erase(FList.begin() + curIndex);
  FList.insert(FList.begin() + newIndex, item);
}

int TList::IndexOf(const void* item) const {
  const auto it = std::find(FList.begin(), FList.end(), item);
  return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

void TList::Clear() {
  FList.clear();
  // clear alone keeps the capacity; this asks for the memory to be given back.
  FList.shrink_to_fit();
}

void TList::Sort(const std::function<int(void*, void*)>& compare) {
  // A negative result puts a first; items that compare equal keep their order. Null items reach
  // the callback too.
  std::stable_sort(FList.begin(), FList.end(), [&](void* a, void* b) { return compare(a, b) < 0; });
}
