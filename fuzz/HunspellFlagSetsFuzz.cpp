// A spelling dictionary's files as the loader rewrites them with their flag sets shared: the input
// is the affix file, a zero byte, and the word list. The rewrite answers false or keeps every line
// of both files (the affix file gains the alias table, one line a set after its count), the table
// holds one blank-free set a line, and the road through files gives the same bytes as the one in
// memory.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "FuzzCommon.h"
#include "platform/base/HunspellLayer.h"

namespace {

// The lines, the last one counted also without its end.
std::size_t Lines(std::string_view s) {
  std::size_t n = !s.empty() && s.back() != '\n';
  for (const char c : s) n += c == '\n';
  return n;
}

int FileOf(const std::string& bytes) {
  const int fd = ::memfd_create("fuzz", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  if (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  return fd;
}

std::string Contents(int fd) {
  std::string bytes;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0) std::abort();
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  ::close(fd);
  return bytes;
}

std::string PathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz::MaxInput) return 0;
  const std::string bytes = fuzz::Bytes(data, size);
  const std::size_t zero = bytes.find('\0');
  const std::string aff = bytes.substr(0, zero);
  const std::string dic = zero == std::string::npos ? std::string() : bytes.substr(zero + 1);
  std::string sharedAff, sharedDic;
  const bool shared = HunspellShareFlagSets(aff, dic, sharedAff, sharedDic);

  const int affIn = FileOf(aff), dicIn = FileOf(dic);
  int affOut = -1, dicOut = -1;
  const bool sharedFromFiles = HunspellShareFlagSetsInto(PathOf(affIn).c_str(), PathOf(dicIn).c_str(), affOut, dicOut);
  ::close(affIn);
  ::close(dicIn);
  if (sharedFromFiles != shared) std::abort();
  if (!shared) return 0;
  if (Contents(affOut) != sharedAff || Contents(dicOut) != sharedDic) std::abort();

  if (Lines(sharedDic) != Lines(dic)) std::abort();
  // The table: "AF <count>" on a line of its own (the first may start behind a byte-order mark),
  // then one line a set.
  std::size_t at = sharedAff.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (at < sharedAff.size() && sharedAff.compare(at, 3, "AF ") != 0) {
    at = sharedAff.find('\n', at);
    at = at == std::string::npos ? sharedAff.size() : at + 1;
  }
  if (at == sharedAff.size()) std::abort();
  const std::size_t sets = std::strtoul(sharedAff.c_str() + at + 3, nullptr, 10);
  // A byte-order mark alone makes no line: the table's first line carries it.
  const std::string_view affText = std::string_view(aff).substr(aff.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0);
  if (Lines(sharedAff) != Lines(affText) + sets + 1) std::abort();
  for (std::size_t i = 0; i <= sets; ++i) {
    const std::size_t end = sharedAff.find('\n', at);
    if (end == std::string::npos) std::abort();
    const std::string_view line(sharedAff.data() + at, end - at);
    if (line.size() < 4 || line.find_first_of(" \t\r", 3) != std::string_view::npos) std::abort();
    at = end + 1;
  }
  return 0;
}
