// The style-template files (".rvst"): any bytes read as one. Reading never raises; the templates
// read are exported and read back alike, and adding them to a document's sheet in either way
// leaves a sheet whose parents end. The file is kept in memory, read and written as the file
// names' road reads and writes it (which the style file tests take through files).
#include <cstdlib>

#include "FuzzCommon.h"
#include "StyleFuzz.h"
#include "StyleImportFuzz.h"
#include "platform/base/IniFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz::MaxInput) return 0;
  fuzz::HoldIniCounts();
  TMemIniFile in(u"");
  in.LoadFromBytes(fuzz::Bytes(data, size));
  TRVStyle sheet(nullptr);
  if (RVReadStyleTemplates(&in, &sheet)) {
    fuzz::VisitSheet(sheet);
    fuzz::CheckTemplates(sheet.StyleTemplates(), /*UniqueNames=*/false);
    TMemIniFile out(u"");
    RVWriteStyleTemplates(&out, sheet.StyleTemplates(), sheet.Units);
    TMemIniFile back(u"");
    back.LoadFromBytes(fuzz::IniBytes(out));
    TRVStyle again(nullptr);
    if (!RVReadStyleTemplates(&back, &again)) std::abort();
    if (again.Units != sheet.Units || again.StyleTemplates()->Count() != sheet.StyleTemplates()->Count()) std::abort();
    for (int i = 0; i < sheet.StyleTemplates()->Count(); ++i)
      if (again.StyleTemplates()->Items(i)->GetName() != sheet.StyleTemplates()->Items(i)->GetName()) std::abort();
    fuzz::ImportAll(sheet);
  } else if (sheet.StyleTemplates()->Count() != 0) {
    std::abort();  // a file that does not load leaves no templates
  }
  return 0;
}
