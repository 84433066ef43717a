// The style templates of documents, as the import reads them: any bytes read as an RTF or an RVF
// document (the first byte chooses) into the import's viewer. Reading never raises and leaves the
// viewer empty; the templates read are added to a document's sheet in either way.
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "FuzzCommon.h"
#include "StyleImportFuzz.h"
#include "engine/viewer/RVViroZere.h"

namespace {

std::string TempName() { return "/tmp/tavrelo-fuzz-" + std::to_string(getpid()) + "-import.doc"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > fuzz::MaxInput) return 0;
  const bool rtf = (data[0] & 1) != 0;
  const std::string in = TempName();
  {
    std::ofstream f(in, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  TRVStyle sheet(nullptr);
  TViroZere viewer(nullptr);
  viewer.SetStyle(&sheet);
  viewer.SetUseStyleTemplates(/*Value=*/true);
  const bool loaded = RVLoadStyleTemplates(Utf8ToUnicode(in), rtf ? rvsisRTF : rvsisRVF, &sheet, &viewer, rvstuTwips);
  if (viewer.GetItemCount() != 0) std::abort();
  if (loaded) {
    fuzz::CheckTemplates(sheet.StyleTemplates(), /*UniqueNames=*/false);
    fuzz::ImportAll(sheet);
  } else if (sheet.StyleTemplates()->Count() != 0) {
    std::abort();
  }
  std::remove(in.c_str());
  return 0;
}
