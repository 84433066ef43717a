#include "platform/base/SafeSave.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Classes.h"
#include "platform/base/RuntimeFolder.h"
#include "platform/base/SysUtils.h"

namespace {

// Keeps errno across cleanup, so that a failure reports its first cause.
class TKeepErrno {
 public:
  TKeepErrno() : FSaved(errno) {}
  ~TKeepErrno() { errno = FSaved; }

 private:
  int FSaved;
};

std::string DirectoryOf(const std::string& Path) {
  const auto slash = Path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : Path.substr(0, slash);
}

std::string BaseOf(const std::string& Path) {
  const auto slash = Path.find_last_of('/');
  return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

// The target's name as the files made beside it carry it: cut (at a character's start) where a
// long name would leave no room in the system's limit of a name for what they add to it.
std::string StemOf(const std::string& Target) {
  constexpr std::size_t Room = 200;
  std::string base = BaseOf(Target);
  if (base.size() <= Room) return base;
  std::size_t cut = Room;
  while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
  base.resize(cut);
  return base;
}

// Where a save really writes. Path: the file to write, with no link on its way. ForeignLink: Path
// is a link of another user at the end of the name, which the new file replaces (or, when the
// answer is false, one on the way, which fails the save).
struct TSaveTarget {
  std::string Path;
  bool ForeignLink = false;
};

// The file a save really changes: the name is resolved a component at a time from the root, and
// a symbolic link is followed only when it belongs to this user or to root, so that the link stays
// a link and the file it names gets the new content. Anyone else's link could have been put there
// to make the save write into a file its owner cannot write: one at the end of the name is itself
// replaced by the new file, one on the way (a folder) fails the save with EPERM. A dangling link
// names the file to create. Answers false with errno set (ELOOP for a cycle).
bool FinalTarget(const std::string& Path, TSaveTarget& Target) {
  constexpr int MaxLinks = 40;  // as the kernel's own limit
  if (Path.empty()) {
    errno = ENOENT;
    return false;
  }
  std::string whole = Path;
  if (whole[0] != '/') {
    std::vector<char> cwd(4096);
    while (!::getcwd(cwd.data(), cwd.size())) {
      if (errno != ERANGE || cwd.size() > (1u << 20)) return false;
      cwd.resize(cwd.size() * 2);
    }
    whole = std::string(cwd.data()) + "/" + whole;
  }
  TPathWalk walk(whole);
  int links = 0;
  Target = {};
  std::string next;
  while (walk.Next(next)) {
    struct stat st {};
    if (::lstat(next.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      // Missing: the rest of the name is what a save would make.
      Target.Path = next;
      for (const std::string& part : walk.Rest()) Target.Path += "/" + part;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      walk.Enter(next);
      continue;
    }
    if (!OwnedByUsOrRoot(st)) {
      Target.Path = next;
      Target.ForeignLink = true;
      if (walk.Last()) return true;
      errno = EPERM;
      return false;
    }
    if (++links > MaxLinks) {
      errno = ELOOP;
      return false;
    }
    if (!walk.Follow(next, st)) {
      if (errno == 0) errno = ENOENT;
      return false;
    }
  }
  Target.Path = walk.At();
  return true;
}

bool SyncFd(int Fd) { return ::fsync(Fd) == 0; }

// Whether what stands at a name (as lstat gives it) may be written into or keep what it is: only a
// regular file of this user's. Another user's file, a pipe, a socket or a device is never opened
// for writing: a pipe would block the save or hand the document to whoever reads it, and another
// user's file (perhaps with a second name of theirs) would give them the document.
bool IsOwnPlainFile(const struct stat& St) { return S_ISREG(St.st_mode) && St.st_uid == ::geteuid(); }

// Opens the file at Path only when it is still the one Expected describes (no link, no pipe that
// could block the open, the same inode), so that nothing put at the name since is opened.
int OpenSameFile(const std::string& Path, int Flags, const struct stat& Expected) {
  const int fd = ::open(Path.c_str(), Flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != Expected.st_dev || st.st_ino != Expected.st_ino) {
    ::close(fd);
    errno = EBUSY;
    return -1;
  }
  // Back to blocking writes of a regular file, which the flag does not change anyway.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The permissions a new file gets from the umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The rename itself reaches the disk only with its folder.
void SyncDirectory(const std::string& Dir) {
  TKeepErrno keep;
  const int fd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool WriteAll(int Fd, const char* Data, size_t Size) {
  while (Size > 0) {
    const ssize_t n = ::write(Fd, Data, Size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    Data += n;
    Size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies the bytes of one open file into another from their current positions.
bool CopyFd(int From, int To) {
  std::vector<char> buf(1 << 16);
  for (;;) {
    const ssize_t n = ::read(From, buf.data(), buf.size());
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (!WriteAll(To, buf.data(), static_cast<size_t>(n))) return false;
  }
}

// Replaces the content of the existing file Target (the one Expected describes) by that of
// Source, keeping Target's inode, so its other names, owner, group and mode stay as they were.
bool OverwriteInPlace(const std::string& Source, const std::string& Target, const struct stat& Expected) {
  const int in = ::open(Source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return false;
  // Target has no link on its way: one put there since is not written through, and nothing but
  // the file looked at is truncated.
  const int out = OpenSameFile(Target, O_WRONLY, Expected);
  if (out < 0) {
    TKeepErrno keep;
    ::close(in);
    return false;
  }
  bool ok = ::ftruncate(out, 0) == 0 && CopyFd(in, out) && SyncFd(out);
  int error = errno;
  ::close(in);
  if (::close(out) != 0 && ok) {
    error = errno;
    ok = false;
  }
  errno = error;
  return ok;
}

// A copy of Target (the one Expected describes) beside it, written to the disk; answers its name,
// or empty with errno set.
std::string MakeBackup(const std::string& Target, const struct stat& Expected) {
  std::string templ = DirectoryOf(Target) + "/." + StemOf(Target) + ".XXXXXX~";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  const int out = ::mkstemps(buf.data(), 1);
  if (out < 0) return {};
  const std::string name(buf.data());
  const int in = OpenSameFile(Target, O_RDONLY, Expected);
  bool ok = in >= 0 && CopyFd(in, out) && SyncFd(out);
  TKeepErrno keep;
  if (in >= 0) ::close(in);
  if (::close(out) != 0) ok = false;
  if (!ok) {
    ::unlink(name.c_str());
    return {};
  }
  return name;
}

// Where a rename would split the person's own file from its other names or give it to another
// group, the new content goes into the file itself, after a copy of the old content is made beside
// it; the copy goes once the file is whole again. If the overwrite fails, the old content is put
// back.
bool ReplaceInPlace(const std::string& Temp, const std::string& Target, const struct stat& Expected) {
  const std::string backup = MakeBackup(Target, Expected);
  if (backup.empty()) return false;
  if (OverwriteInPlace(Temp, Target, Expected)) {
    ::unlink(backup.c_str());
    ::unlink(Temp.c_str());
    return true;
  }
  TKeepErrno keep;
  // The copy stays when the old content cannot be put back: it is then the only whole one.
  if (OverwriteInPlace(backup, Target, Expected)) ::unlink(backup.c_str());
  return false;
}

// The temporaries of a save of Target are named "." + its name + "." + the saving process's id +
// "." + six characters that mkstemp chose. One whose process has ended is what a save killed in
// the middle left: the next save of that file removes it. Only regular files of this user with
// that exact form go, never the copies of the old content ("~"), which may be the only whole one.
std::string TemporaryPrefix(const std::string& Target) { return "." + StemOf(Target) + "."; }

bool IsMkstempSuffix(std::string_view Text) {
  return Text.size() == 6 && std::all_of(Text.begin(), Text.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
         });
}

void RemoveStaleTemporaries(const std::string& Target) {
  TKeepErrno keep;
  const std::string dir = DirectoryOf(Target);
  const std::string prefix = TemporaryPrefix(Target);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (name.size() <= prefix.size() + 8 || name.substr(0, prefix.size()) != prefix) continue;
    const std::string_view rest = name.substr(prefix.size());
    const auto dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot > 10 || !IsMkstempSuffix(rest.substr(dot + 1))) continue;
    const std::string_view digits = rest.substr(0, dot);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    const long pid = std::strtol(std::string(digits).c_str(), nullptr, 10);
    if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    stale.emplace_back(name);
  }
  ::closedir(d);
  for (const std::string& name : stale) {
    const std::string path = dir + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::unlink(path.c_str());
  }
}

}  // namespace

UnicodeString SaveTargetOf(const UnicodeString& FileName) {
  TSaveTarget target;
  if (FileName.empty() || !FinalTarget(FileNameToNative(FileName), target)) return FileName;
  return Utf8ToUnicode(target.Path);
}

UnicodeString ForeignLinkOf(const UnicodeString& FileName) {
  TSaveTarget target;
  if (FileName.empty()) return {};
  const bool ok = FinalTarget(FileNameToNative(FileName), target);
  return (ok || errno == EPERM) && target.ForeignLink ? Utf8ToUnicode(target.Path) : UnicodeString();
}

UnicodeString ForeignFileOf(const UnicodeString& FileName) {
  TSaveTarget target;
  if (FileName.empty() || !FinalTarget(FileNameToNative(FileName), target) || target.ForeignLink) return {};
  struct stat st {};
  if (::lstat(target.Path.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || IsOwnPlainFile(st)) return {};
  // Root gives the new file to the owner of the old one: it replaces another user's file as theirs.
  if (S_ISREG(st.st_mode) && ::geteuid() == 0) return {};
  return Utf8ToUnicode(target.Path);
}

UnicodeString CreateTemporaryBeside(const UnicodeString& FileName, int& Fd) {
  auto fail = [&](int Error) {
    EFCreateError e(Format(u"Cannot create file \"%s\". %s", {FileName, Utf8ToUnicode(std::strerror(Error))}));
    // The caller may tell the reason by its number.
    errno = Error;
    return e;
  };
  TSaveTarget final;
  if (!FinalTarget(FileNameToNative(FileName), final)) throw fail(errno);
  const std::string& target = final.Path;
  const std::string base = BaseOf(target);
  struct stat st {};
  const bool exists = !final.ForeignLink && ::lstat(target.c_str(), &st) == 0;
  if (base.empty() || (exists && S_ISDIR(st.st_mode))) throw fail(EISDIR);
  RemoveStaleTemporaries(target);
  const std::string templ =
      DirectoryOf(target) + "/" + TemporaryPrefix(target) + std::to_string(::getpid()) + ".XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  // Made 0600, and so it stays while the content goes in: the permissions of the finished file
  // are given when it replaces the target.
  Fd = ::mkstemp(buf.data());
  if (Fd < 0) throw fail(errno);
  return Utf8ToUnicode(std::string(buf.data()));
}

bool ReplaceWithTemporary(const UnicodeString& TempName, const UnicodeString& FileName) {
  const std::string temp = FileNameToNative(TempName);
  TSaveTarget final;
  if (!FinalTarget(FileNameToNative(FileName), final)) return false;
  const std::string& target = final.Path;
  // The temporary must still be the save's own file: in a folder others may write into, something
  // else could have been put at its name.
  const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat own {};
  if (::fstat(fd, &own) != 0 || !IsOwnPlainFile(own) || own.st_nlink != 1) {
    ::close(fd);
    errno = EPERM;
    return false;
  }
  struct stat st {};
  // Another user's link at the name is replaced by the new file, never written through.
  const bool present = !final.ForeignLink && ::lstat(target.c_str(), &st) == 0;
  bool inPlace = false;
  mode_t mode = NewFileMode();
  bool ok = true;
  if (present && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    ok = false;
  } else if (present && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))) {
    // A device is neither written to nor replaced by a file.
    errno = EPERM;
    ok = false;
  } else if (present && IsOwnPlainFile(st)) {
    // The person's own file keeps its mode and group, and its other names: where a rename would
    // lose them, the content goes into the file itself.
    mode = st.st_mode & 07777;
    inPlace = st.st_nlink > 1 || (own.st_gid != st.st_gid && ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0);
  } else if (present && S_ISREG(st.st_mode) && ::geteuid() == 0 && ::fchown(fd, st.st_uid, st.st_gid) == 0) {
    // Root saving another user's file gives the new one to that user, as the old one was.
    mode = st.st_mode & 07777;
  }
  // Anything else at the name (another user's file, a pipe, a socket) is replaced by a new file of
  // the person's with a new file's permissions. A change of owner cleared the set-id bits; they
  // come back with the mode.
  if (ok && !inPlace) ok = ::fchmod(fd, mode) == 0;
  if (ok) ok = SyncFd(fd);
  {
    TKeepErrno keep;
    ::close(fd);
  }
  if (!ok) return false;
  if (inPlace) return ReplaceInPlace(temp, target, st);
  if (::rename(temp.c_str(), target.c_str()) != 0) return false;
  SyncDirectory(DirectoryOf(target));
  return true;
}

namespace {
thread_local int LastError = 0;
}  // namespace

int LastSaveError() { return LastError; }

bool SaveFileSafely(const UnicodeString& FileName, const std::function<bool(TStream*)>& Write) {
  LastError = 0;
  UnicodeString tempName;
  int fd = -1;
  try {
    tempName = CreateTemporaryBeside(FileName, fd);
  } catch (const EStreamError&) {
    LastError = errno;
    return false;
  }
  bool ok = false;
  try {
    // Written through the descriptor made: the name is in a folder others may write into.
    TFileStream stream(fd, tempName);
    errno = 0;
    ok = Write(&stream);
    if (!ok) LastError = errno;
  } catch (...) {
    // The system's reason of a failed write, taken before the clean-up can change it.
    LastError = errno;
    // The temporary file goes whatever the failure; what is not a write failure goes on.
    ::unlink(FileNameToNative(tempName).c_str());
    try {
      throw;
    } catch (const EStreamError&) {
      return false;
    } catch (const EConvertError&) {
      return false;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  if (ok) {
    ok = ReplaceWithTemporary(tempName, FileName);
    if (!ok) LastError = errno;
  }
  if (!ok) {
    TKeepErrno keep;
    ::unlink(FileNameToNative(tempName).c_str());
  }
  return ok;
}
