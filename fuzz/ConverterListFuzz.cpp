// The text converters' list (the settings files' form): read for both directions, with and
// without the exclusions; every converter named once, with a filter of masks.
#include <cstdlib>
#include <set>

#include "FuzzCommon.h"
#include "formats/rtf/RVOfficeCnv.h"
#include "platform/base/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz::MaxInput) return 0;
  const TRVUnicodeString text = Utf8ToUnicode(fuzz::Bytes(data, size));
  for (const char16_t* direction : {u"Import", u"Export"})
    for (bool exclude : {false, true}) {
      const auto items = RVReadOfficeConverterList(text, direction, exclude, exclude);
      std::set<TRVUnicodeString> names;
      for (const auto& c : items) {
        if (!names.insert(c->ClsName).second || c->ClsName.empty()) std::abort();
        if (c->Filter.substr(0, 2) != u"*.") std::abort();
      }
    }
  return 0;
}
