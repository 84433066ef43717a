#include "platform/base/RuntimeFolder.h"

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <vector>

namespace {

void Say(std::string* Error, const std::string& Text) {
  if (Error) *Error = Text;
}

bool Fail(std::string* Why, const std::string& Text) {
  Say(Why, Text);
  return false;
}

// This user's entry of the password database (name, group, home) through Use; false when there is
// none.
template <typename F>
bool WithOwnEntry(F Use) {
  std::vector<char> buf(16384);
  for (;;) {
    passwd pw{};
    passwd* found = nullptr;
    const int r = ::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found);
    if (r == ERANGE && buf.size() < (1u << 20)) {
      buf.resize(buf.size() * 2);
      continue;
    }
    if (r != 0 || !found) return false;
    Use(pw);
    return true;
  }
}

// Whether Gid is this user's own group: the user's group, of the user's name, naming no other member.
bool IsOwnGroup(gid_t Gid) {
  std::string name;
  gid_t own = 0;
  if (!WithOwnEntry([&](const passwd& Pw) {
        name = Pw.pw_name ? Pw.pw_name : "";
        own = Pw.pw_gid;
      }) ||
      own != Gid || name.empty())
    return false;
  std::vector<char> buf(16384);
  for (;;) {
    group gr{};
    group* found = nullptr;
    const int r = ::getgrgid_r(Gid, &gr, buf.data(), buf.size(), &found);
    if (r == ERANGE && buf.size() < (1u << 22)) {
      buf.resize(buf.size() * 2);
      continue;
    }
    if (r != 0 || !found || !gr.gr_name || name != gr.gr_name) return false;
    for (char** member = gr.gr_mem; member && *member; ++member)
      if (name != *member) return false;
    return true;
  }
}

// One folder on the way to a trusted folder (Last: the folder itself).
bool TrustedFolder(const std::string& Path, const struct stat& St, bool Last, std::string* Why) {
  if (!S_ISDIR(St.st_mode)) return Fail(Why, Path + " is not a folder");
  if (!OwnedByUsOrRoot(St)) return Fail(Why, Path + " belongs to another user");
  const bool writable = (St.st_mode & S_IWOTH) != 0 || ((St.st_mode & S_IWGRP) != 0 && !IsOwnGroup(St.st_gid));
  if (writable && (Last || (St.st_mode & S_ISVTX) == 0)) return Fail(Why, Path + " is open to other users");
  return true;
}

// Check: a folder to use; Parent: a folder to make fresh folders in (mkdtemp), which may be open
// to all when it has the sticky bit; Make: a folder to use, made where missing; File: a file.
enum class TWalk { Check, Parent, Make, File };

// Walks Path from the root, following links, and checks every folder on the way (and, for a file,
// the file); with Make, missing folders are made on the way.
bool Walk(const std::string& Path, TWalk Mode, std::string* Why) {
  if (Path.empty() || Path[0] != '/') return Fail(Why, "the folder name \"" + Path + "\" is not absolute");
  TPathWalk walk(Path);
  struct stat st {};
  if (::lstat("/", &st) != 0 || !TrustedFolder("/", st, walk.Last() && Mode != TWalk::Parent, Why)) return false;
  int links = 0;
  std::string next;
  while (walk.Next(next)) {
    const bool last = walk.Last();
    if (::lstat(next.c_str(), &st) != 0) {
      if (errno == ENOENT && Mode == TWalk::File && last) return true;
      if (errno != ENOENT || Mode != TWalk::Make) return Fail(Why, next + ": " + std::strerror(errno));
      if (::mkdir(next.c_str(), 0700) != 0 && errno != EEXIST)
        return Fail(Why, "cannot make " + next + ": " + std::strerror(errno));
      if (::lstat(next.c_str(), &st) != 0) return Fail(Why, next + ": " + std::strerror(errno));
    }
    if (S_ISLNK(st.st_mode)) {
      // Only a link that no other user could have put or changed is followed.
      if (!OwnedByUsOrRoot(st)) return Fail(Why, next + " is a link of another user");
      if (++links > 40) return Fail(Why, next + ": " + std::strerror(ELOOP));
      if (!walk.Follow(next, st)) return Fail(Why, next + " is a link that changed");
      continue;
    }
    if (Mode == TWalk::File && last) {
      // What kind of file it is is the caller's business.
      if (!OwnedByUsOrRoot(st)) return Fail(Why, next + " belongs to another user");
      if ((st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && !IsOwnGroup(st.st_gid)))
        return Fail(Why, next + " may be written by other users");
      return true;
    }
    if (!TrustedFolder(next, st, last && Mode != TWalk::Parent, Why)) return false;
    walk.Enter(next);
  }
  return true;
}

}  // namespace

bool OwnedByUsOrRoot(const struct stat& St) { return St.st_uid == ::geteuid() || St.st_uid == 0; }

namespace {

std::deque<std::string> PathComponents(const std::string& Path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start < Path.size()) {
    std::size_t end = Path.find('/', start);
    if (end == std::string::npos) end = Path.size();
    if (end > start) parts.push_back(Path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

TPathWalk::TPathWalk(const std::string& AbsolutePath) : FRest(PathComponents(AbsolutePath)) {}

bool TPathWalk::Next(std::string& Path) {
  while (!FRest.empty()) {
    const std::string name = FRest.front();
    FRest.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      FAt = FAt.substr(0, std::max<std::size_t>(FAt.rfind('/'), 1));
      continue;
    }
    Path = (FAt == "/" ? std::string() : FAt) + "/" + name;
    return true;
  }
  return false;
}

bool TPathWalk::Follow(const std::string& Path, const struct stat& St) {
  std::string target(static_cast<std::size_t>(St.st_size) + 256, '\0');
  const ssize_t n = ::readlink(Path.c_str(), target.data(), target.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return false;
  target.resize(static_cast<std::size_t>(n));
  const std::deque<std::string> parts = PathComponents(target);
  FRest.insert(FRest.begin(), parts.begin(), parts.end());
  if (target[0] == '/') FAt = "/";
  return true;
}
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  std::string dir;
  WithOwnEntry([&dir](const passwd& Pw) {
    if (Pw.pw_dir && *Pw.pw_dir == '/') dir = Pw.pw_dir;
  });
  return dir;
}

std::string UserFolder(const char* Variable, const char* UnderHome) {
  if (const char* v = std::getenv(Variable); v && *v == '/') return v;
  std::string home = HomeFolder();
  if (home.empty()) return home;
  if (home.back() != '/') home += '/';
  return home + UnderHome;
}

std::string TemporaryFolderBase() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp == '/' && Walk(tmp, TWalk::Parent, nullptr) ? tmp : "/tmp";
}

bool IsSafeFolder(const std::string& Dir, std::string* Why) { return Walk(Dir, TWalk::Check, Why); }

bool MakeSafeFolders(const std::string& Dir, std::string* Why) { return Walk(Dir, TWalk::Make, Why); }

bool IsSafeFile(const std::string& Path, std::string* Why) { return Walk(Path, TWalk::File, Why); }

bool IsPrivateFolder(const std::string& Dir, std::string* Why) {
  if (Dir.empty() || Dir[0] != '/') return Fail(Why, "the folder name \"" + Dir + "\" is not absolute");
  struct stat st {};
  if (::lstat(Dir.c_str(), &st) != 0) return Fail(Why, Dir + ": " + std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return Fail(Why, Dir + " is not a folder");
  if (st.st_uid != ::geteuid()) return Fail(Why, Dir + " belongs to another user");
  if ((st.st_mode & 077) != 0) return Fail(Why, Dir + " is open to other users");
  // And nobody else can move it away or put another in its place.
  return IsSafeFolder(Dir, Why);
}

std::string PrivateFolderIn(const std::string& Parent, const std::string& Name, std::string* Error) {
  const std::string dir = Parent + "/" + Name;
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    Say(Error, "cannot make " + dir + ": " + std::strerror(errno));
    return std::string();
  }
  return IsPrivateFolder(dir, Error) ? dir : std::string();
}

std::string PrivateTmpFolder(std::string* Error) {
  return PrivateFolderIn("/tmp", "tavrelopad-" + std::to_string(::geteuid()), Error);
}

std::string PrivateRuntimeFolder(std::string* Error) {
  if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x == '/' && IsPrivateFolder(x)) return x;
  return PrivateTmpFolder(Error);
}

int RemoveStaleWorkFolders(const std::string& Parent, const std::string& Prefix) {
  DIR* d = ::opendir(Parent.c_str());
  if (!d) return 0;
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (name.size() < Prefix.size() + 8 || name.substr(0, Prefix.size()) != Prefix) continue;
    // "<process id>-XXXXXX", as mkdtemp fills it.
    const std::string_view rest = name.substr(Prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash > 10 || rest.size() != dash + 7) continue;
    bool wellFormed = true;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      const char c = rest[i];
      if (i < dash ? !(c >= '0' && c <= '9')
                   : i > dash && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
        wellFormed = false;
    }
    if (!wellFormed) continue;
    const long pid = std::strtol(std::string(rest.substr(0, dash)).c_str(), nullptr, 10);
    // Only a process known to have ended: one that runs, or that cannot be asked, keeps its folder.
    if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    stale.emplace_back(name);
  }
  ::closedir(d);
  int removed = 0;
  for (const std::string& name : stale) {
    const std::string path = Parent + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    if (!ec) ++removed;
  }
  return removed;
}
