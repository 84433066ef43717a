#include "platform/base/RuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

void Say(std::string* Error, const std::string& Text) {
  if (Error) *Error = Text;
}

}  // namespace

bool IsPrivateFolder(const std::string& Dir, std::string* Why) {
  if (Dir.empty() || Dir[0] != '/') {
    Say(Why, "the folder name \"" + Dir + "\" is not absolute");
    return false;
  }
  struct stat st {};
  if (::lstat(Dir.c_str(), &st) != 0) {
    Say(Why, Dir + ": " + std::strerror(errno));
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    Say(Why, Dir + " is not a folder");
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    Say(Why, Dir + " belongs to another user");
    return false;
  }
  if ((st.st_mode & 077) != 0) {
    Say(Why, Dir + " is open to other users");
    return false;
  }
  return true;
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
