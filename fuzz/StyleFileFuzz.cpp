// The style-template files (".rvst"): any bytes read as one. Reading never raises; the templates
// read are exported and read back alike, and adding them to a document's sheet in either way
// leaves a sheet whose parents end.
#include <cstdio>

#include "FuzzCommon.h"
#include "StyleFuzz.h"
#include "StyleImportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz::MaxInput) return 0;
  const std::string in = fuzz::WriteStyleInput(data, size, ".rvst"), out = fuzz::StyleTempName("out", ".rvst");
  TRVStyle sheet(nullptr);
  if (RVLoadStyleTemplates(Utf8ToUnicode(in), rvsisStyleFile, &sheet, nullptr, rvstuPixels)) {
    fuzz::VisitSheet(sheet);
    fuzz::CheckTemplates(sheet.StyleTemplates(), /*UniqueNames=*/false);
    std::remove(out.c_str());
    if (!RVExportStyleTemplates(sheet.StyleTemplates(), sheet.Units, Utf8ToUnicode(out))) std::abort();
    TRVStyle again(nullptr);
    if (!RVLoadStyleTemplates(Utf8ToUnicode(out), rvsisStyleFile, &again, nullptr, rvstuPixels)) std::abort();
    if (again.Units != sheet.Units || again.StyleTemplates()->Count() != sheet.StyleTemplates()->Count()) std::abort();
    for (int i = 0; i < sheet.StyleTemplates()->Count(); ++i)
      if (again.StyleTemplates()->Items(i)->GetName() != sheet.StyleTemplates()->Items(i)->GetName()) std::abort();
    fuzz::ImportAll(sheet);
  } else if (sheet.StyleTemplates()->Count() != 0) {
    std::abort();  // a file that does not load leaves no templates
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  return 0;
}
