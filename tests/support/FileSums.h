#pragma once
// Files read whole and the sums that tests keep of what a reader or writer gave.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A 64-bit FNV-1a sum of the bytes.
inline std::uint64_t FileSum(const std::string& Bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : Bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

// The sum as sixteen hexadecimal digits, as the sums files hold it.
inline std::string SumHex(std::uint64_t V) {
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(V));
  return b;
}

// The whole file's bytes (empty when it cannot be read).
inline std::string ReadWholeFile(const std::filesystem::path& P) {
  std::ifstream f(P, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
