// A 64-bit FNV-1a sum of bytes: cheap, and enough to tell a damaged file or to name a place after a
// path. Not for anything an attacker chooses against.
#pragma once

#include <cstdint>
#include <string_view>

inline std::uint64_t ByteSum64(std::string_view Data) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : Data) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}
