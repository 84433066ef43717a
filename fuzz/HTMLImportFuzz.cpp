// The HTML importer over any bytes: the first byte chooses the encoding, the import's options and
// whether the bytes are read as clipboard HTML; the rest is the page. The import must end without
// failing, whatever the page nests or spans, and the document it builds must format and save.
#include "FuzzCommon.h"
#include "engine/document/CustomRVData.h"
#include "engine/foundation/RVClasses.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/html/RVHtmlImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > fuzz::MaxInput) return 0;
  const std::uint8_t opts = data[0];
  const std::string text = fuzz::Bytes(data + 1, size - 1);
  TRVStyle sheet(nullptr);
  TViroZere viewer(nullptr);
  viewer.SetStyle(&sheet);
  viewer.SetBounds(0, 0, 400, 300);
  TRvHtmlImporter importer(nullptr);
  importer.ViroZere = &viewer;
  importer.Encoding = (opts & 1) ? rvhtmleUTF8 : rvhtmleANSI;
  importer.EnforceListLevels = (opts & 2) == 0;
  importer.SeparateLines = (opts & 4) != 0;
  if (opts & 8) importer.Options.Include(rvhtmloIgnorePictures);
  if (opts & 16) importer.Options.Exclude(rvhtmloAutoHyperlinks);
  // A folder that does not exist: relative pictures are looked for and not found.
  importer.BasePath = u"/nonexistent-tavrelo-fuzz/";
  try {
    if (opts & 32)
      importer.LoadFromClipboardBlock(text);
    else
      importer.LoadHtml(text);
  } catch (const EAbort&) {
    return 0;
  } catch (const EConvertError&) {
    return 0;
  }
  if (opts & 64) {
    viewer.Format();
    TRVMemoryStream stream;
    viewer.SaveRVFToStream(&stream, false);
  }
  return 0;
}
