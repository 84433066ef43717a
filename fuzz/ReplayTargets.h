// The fuzz targets that the replay program holds, found by name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

struct ReplayTarget {
  const char* Name;  // the target's file name without "Fuzz.cpp"
  int (*Start)(int* argc, char*** argv);
  int (*One)(const std::uint8_t* data, std::size_t size);
};

// Every target of fuzz/, in name order; the build generates the table.
extern const ReplayTarget ReplayTargets[];
extern const std::size_t ReplayTargetCount;

}  // namespace fuzz
