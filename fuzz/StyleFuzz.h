// Shared by the style sheet targets: visiting what a sheet holds, as drawing and saving would.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/styles/ListInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"

namespace fuzz {

// A file name of this process for the style readers' input and output ("in", "out"), with the
// extension the reader expects.
inline std::string StyleTempName(const char* Tag, const char* Extension) {
  return "/tmp/tavrelo-fuzz-" + std::to_string(::getpid()) + "-" + Tag + Extension;
}

// Writes the input into a fresh file of that name and answers the name.
inline std::string WriteStyleInput(const std::uint8_t* Data, std::size_t Size, const char* Extension) {
  const std::string name = StyleTempName("in", Extension);
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
  return name;
}

inline void VisitSheet(TRVStyle& s) {
  for (int i = 0; i < s.TextStyles()->Count(); ++i) s.TextStyles()->Items(i)->SimilarityValue(s.TextStyles()->Items(0));
  for (int i = 0; i < s.ParaStyles()->Count(); ++i) s.ParaStyles()->Items(i)->IsEqual(s.ParaStyles()->Items(0), {});
  for (int k = 0; k < s.ListStyles()->Count(); ++k)
    for (int j = 0; j < s.ListStyles()->Items(k)->Levels()->Count(); ++j)
      s.ListStyles()->Items(k)->Levels()->Items(j)->GetDisplayName();
  for (int i = 0; i < s.StyleTemplates()->Count(); ++i) s.StyleTemplates()->Items(i)->GetName();
}

}  // namespace fuzz
