#include "platform/base/SafeRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "platform/base/RuntimeFolder.h"

int OpenRegularFile(const std::string& Path, TFileReadResult& Why, bool NoFollow) {
  Why = {};
  // Not blocking: a pipe at the name would wait for a writer.
  const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (NoFollow ? O_NOFOLLOW : 0));
  if (fd < 0) {
    Why.Error = errno;
    Why.Result = errno == ENOENT || errno == ENOTDIR ? TFileRead::Missing
                 : errno == ELOOP && NoFollow        ? TFileRead::NotRegular
                                                     : TFileRead::Failed;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    Why.Error = errno;
    Why.Result = TFileRead::Failed;
  } else if (!S_ISREG(st.st_mode)) {
    Why.Result = TFileRead::NotRegular;
  } else {
    Why.Size = static_cast<std::uint64_t>(st.st_size);
    Why.Mode = st.st_mode & 07777;
    Why.Result = TFileRead::Read;
    // A regular file reads the same with or without the flag; it is dropped for callers that
    // go on reading by other means.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }
  ::close(fd);
  return -1;
}

TFileReadResult ReadRegularFile(const std::string& Path, std::uint64_t MaxBytes, std::string& Bytes, bool NoFollow) {
  Bytes.clear();
  TFileReadResult r;
  const int fd = OpenRegularFile(Path, r, NoFollow);
  if (fd < 0) return r;
  if (r.Size > MaxBytes) {
    ::close(fd);
    r.Result = TFileRead::TooLarge;
    return r;
  }
  Bytes.reserve(static_cast<std::size_t>(r.Size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      r.Error = errno;
      r.Result = TFileRead::Failed;
      break;
    }
    if (Bytes.size() + static_cast<std::size_t>(n) > MaxBytes) {
      r.Size = Bytes.size() + static_cast<std::size_t>(n);
      r.Result = TFileRead::TooLarge;  // grew while read
      break;
    }
    Bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (r.Result != TFileRead::Read) std::string().swap(Bytes);
  return r;
}

TFileReadResult ReadPrivateFile(const std::string& Path, std::uint64_t MaxBytes, std::string& Bytes) {
  Bytes.clear();
  TFileReadResult r;
  if (std::string why; !IsSafeFile(Path, &why)) {
    struct stat st {};
    struct stat target {};
    if (::lstat(Path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
      r.Result = TFileRead::Missing;
    } else if (S_ISLNK(st.st_mode) && st.st_uid == ::geteuid() && ::stat(Path.c_str(), &target) == 0 &&
               !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
      // This user's own link to a pipe or a device (that others may write): no file at all.
      r.Result = TFileRead::NotRegular;
    } else {
      r.Result = TFileRead::Refused;
      r.Why = why;
    }
    return r;
  }
  return ReadRegularFile(Path, MaxBytes, Bytes);
}

TFileReadResult ReadOwnFile(const std::string& Path, std::uint64_t MaxBytes, std::string& Bytes, const char* Suffix) {
  TFileReadResult r = ReadPrivateFile(Path, MaxBytes, Bytes);
  if (r.Result == TFileRead::NotRegular || r.Result == TFileRead::TooLarge) {
    const std::string copy = SetFileAside(Path, Suffix);
    if (!copy.empty()) NoteSetAside(Path, copy);
    r.Aside = copy;
  }
  return r;
}

std::string SetFileAside(const std::string& Path, const char* Suffix) {
  struct stat st {};
  // Only what this user put there: a system's file stays where it is.
  if (::lstat(Path.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
  const std::string copy = Path + Suffix;
  // rename moves the name itself: a link goes aside as a link, what it names stays as it is.
  return ::rename(Path.c_str(), copy.c_str()) == 0 ? copy : std::string();
}

namespace {
std::mutex NotesLock;
std::vector<std::pair<std::string, std::string>> Notes;
}  // namespace

void NoteSetAside(const std::string& File, const std::string& Copy) {
  std::lock_guard<std::mutex> g(NotesLock);
  Notes.emplace_back(File, Copy);
}

std::vector<std::pair<std::string, std::string>> TakeSetAsideNotes() {
  std::lock_guard<std::mutex> g(NotesLock);
  return std::exchange(Notes, {});
}
