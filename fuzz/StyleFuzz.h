// Shared by the style sheet targets: visiting what a sheet holds, as drawing and saving would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/styles/ListInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "platform/base/Classes.h"
#include "platform/base/IniFiles.h"

namespace fuzz {

// The bytes the INI file would write to its file.
inline std::string IniBytes(TMemIniFile& Ini) {
  TMemoryStream ms;
  Ini.SaveToStream(&ms);
  return std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
}

inline void VisitSheet(TRVStyle& s) {
  for (int i = 0; i < s.TextStyles()->Count(); ++i) s.TextStyles()->Items(i)->SimilarityValue(s.TextStyles()->Items(0));
  for (int i = 0; i < s.ParaStyles()->Count(); ++i) s.ParaStyles()->Items(i)->IsEqual(s.ParaStyles()->Items(0), {});
  for (int k = 0; k < s.ListStyles()->Count(); ++k)
    for (int j = 0; j < s.ListStyles()->Items(k)->Levels()->Count(); ++j)
      s.ListStyles()->Items(k)->Levels()->Items(j)->GetDisplayName();
  for (int i = 0; i < s.StyleTemplates()->Count(); ++i) s.StyleTemplates()->Items(i)->GetName();
}

// Under the fuzzer a sheet's counts are held to a few dozen of a kind, through the same limits the
// loaders keep. A file of a few bytes may name thousands of styles or templates, each read with
// all its defaults (a file naming 5,000 templates took 5.7 s a run in the fuzz build), and the
// corpus soon holds many such files: with the program's limits the runs slowed to a few a second.
// What the limits guard is tested at the full limits by the style tests, and the replay of the
// corpus in the test trees keeps the program's limits, so that kept inputs still reach them.
inline void HoldIniCounts() {
#ifndef TAVRELO_REPLAY_ALL
  static const bool held = [] {
    TRVIniCountLimits limits;
    limits.Styles = 32;
    limits.Templates = 32;
    limits.ListLevels = 12;
    limits.Tabs = 32;
    SetRVIniCountLimits(limits);
    return true;
  }();
  (void)held;
#endif
}

}  // namespace fuzz
