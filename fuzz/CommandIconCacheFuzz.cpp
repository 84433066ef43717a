// The kept command icons' file, as a start reads it from the user's cache folder: any bytes, and
// (chosen by the input's first byte) the same bytes as the body of a file with the right magic,
// version tag and check, so that the reader's walk over the pictures is reached past the check.
// Reading never raises; a file it takes holds no more pictures than its bytes can carry.
#include <cstdlib>
#include <cstring>

#include "FuzzCommon.h"
#include "platform/ui/CommandIcon.h"

namespace {

// The file's own check: 64-bit FNV-1a over every byte before it.
std::uint64_t Check(const std::string& Data) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : Data) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

void Put32(std::string& Data, std::uint32_t V) { Data.append(reinterpret_cast<const char*>(&V), sizeof V); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz::MaxInput || size == 0) return 0;
  const UnicodeString version = u"1.0";
  std::string file;
  if (data[0] & 1) {
    file = fuzz::Bytes(data + 1, size - 1);
  } else {
    const std::string tag = KeptCommandIconsTag(version);
    file = "TVRICONS";
    Put32(file, 1);
    Put32(file, static_cast<std::uint32_t>(tag.size()));
    file += tag;
    file += fuzz::Bytes(data + 1, size - 1);
    const std::uint64_t check = Check(file);
    file.append(reinterpret_cast<const char*>(&check), sizeof check);
  }
  const int pictures = ReadKeptCommandIcons(file, version);
  // Each picture takes at least its digest, its size and one pixel.
  if (pictures > 0 && static_cast<std::size_t>(pictures) * (16 + 4 + 4) > file.size()) std::abort();
  return 0;
}
