// The program's version: four 16-bit parts, fixed when the program is built.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

struct TProgramVersion {
  std::uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
  // The parts as one number, for comparing.
  std::uint64_t Value() const {
    return (std::uint64_t(Major) << 48) | (std::uint64_t(Minor) << 32) | (std::uint64_t(Release) << 16) | Build;
  }
};

// The running program's version (the build's constants).
TProgramVersion ReadOwnVersion();
// "major.minor.release.build".
UnicodeString FormatVersion(const TProgramVersion& V);
// Up to four parts separated by "."; each part is an optional sign and its leading digits (none:
// 0), kept in 16 bits; the text after the fourth "." is ignored. "1.4" gives 1.4.0.0.
TProgramVersion ParseVersion(const UnicodeString& Text);
