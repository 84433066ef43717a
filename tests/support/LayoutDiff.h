// Comparing two layouts written one draw item a line.
#pragma once

#include <sstream>
#include <string>

// The first line where a layout differs from another, as "partial | full"; empty when they agree.
inline std::string FirstDifference(const std::string& Partial, const std::string& Full) {
  std::istringstream a(Partial), b(Full);
  std::string la, lb;
  while (true) {
    const bool ga = static_cast<bool>(std::getline(a, la)), gb = static_cast<bool>(std::getline(b, lb));
    if (!ga && !gb) return "";
    if (!ga || !gb || la != lb) return la + " | " + lb;
  }
}
