// The style sheet read from an INI file. Loading answers false on a damaged file and never
// raises; a sheet that loaded saves and loads again. The file is kept in memory, read and written
// as the file names' road reads and writes it (which the style sheet tests take through files).
#include <array>
#include <cstdlib>

#include "FuzzCommon.h"
#include "StyleFuzz.h"
#include "platform/base/IniFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz::MaxInput) return 0;
  fuzz::HoldIniCounts();
  TMemIniFile in(u"");
  in.LoadFromBytes(fuzz::Bytes(data, size));
  // The counts of a new sheet's styles, taken once.
  static const std::array<int, 4> freshCounts = [] {
    const TRVStyle fresh(nullptr);
    return std::array<int, 4>{fresh.TextStyles()->Count(), fresh.ParaStyles()->Count(), fresh.ListStyles()->Count(),
                              fresh.StyleTemplates()->Count()};
  }();
  TRVStyle sheet(nullptr);
  const bool loaded = sheet.LoadINI(&in, u"Style");
  // A file that does not load leaves the sheet as it was.
  if (!loaded && std::array<int, 4>{sheet.TextStyles()->Count(), sheet.ParaStyles()->Count(),
                                    sheet.ListStyles()->Count(), sheet.StyleTemplates()->Count()} != freshCounts)
    std::abort();
  if (loaded) {
    fuzz::VisitSheet(sheet);
    TMemIniFile out(u"");
    sheet.SaveToINI(&out, u"Style");
    TMemIniFile back(u"");
    back.LoadFromBytes(fuzz::IniBytes(out));
    TRVStyle again(nullptr);
    if (!again.LoadINI(&back, u"Style")) std::abort();
    if (again.TextStyles()->Count() != sheet.TextStyles()->Count() ||
        again.ParaStyles()->Count() != sheet.ParaStyles()->Count() ||
        again.ListStyles()->Count() != sheet.ListStyles()->Count() ||
        again.StyleTemplates()->Count() != sheet.StyleTemplates()->Count())
      std::abort();
  }
  return 0;
}
