// RTF read into a document by the reader and the builder together, the document then formatted.
// The first byte picks the options: the text and paragraph style modes (two bits each), a load
// into an empty root document or an append after an item, style templates in use, tab items or
// spaces for tabs, a style sheet in twips or pixels. Whatever comes in, the read ends with one of
// the reader's codes (no crash, no hang, no unbounded allocation) and what it built formats.
#include <cstdlib>
#include <memory>

#include "FuzzCommon.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/layout/RVPlainFormattedData.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "formats/rtf/RVRTFProps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > fuzz::MaxInput) return 0;
  const std::uint8_t mode = data[0];
  TRVStyle sheet(nullptr);
  sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
  while (sheet.TextStyles()->Count() < 3) sheet.TextStyles()->Add();
  while (sheet.ParaStyles()->Count() < 2) sheet.ParaStyles()->Add();
  sheet.SpacesInTab = (mode & 64) ? 0 : 4;
  if (mode & 128) sheet.Units = rvstuTwips;
  TRVPlainFormattedData doc(&sheet);
  doc.SetWidth(600);
  if (mode & 32) doc.GetRootProperties()->UseStyleTemplates = true;
  const bool append = mode & 16;
  if (append) doc.AddNL(u"before", 0, 0);
  {
    TRVRTFReaderProperties props(&doc);
    static const TRVReaderStyleMode modes[4] = {rvrsUseSpecified, rvrsUseClosest, rvrsAddIfNeeded, rvrsAddIfNeeded};
    props.SetTextStyleMode(modes[mode & 3]);
    props.SetParaStyleMode(modes[(mode >> 2) & 3]);
    props.SetTextStyleNo(2);
    props.SetParaStyleNo(1);
    props.SetReadDocParameters(!append);
    props.SetLineBreaksAsParagraphs(mode & 8);
    // A relative picture path of a field never reaches a real folder.
    props.BasePath = u"/nonexistent-rtf-fuzz/";
    TMemoryStream in;
    fuzz::Fill(in, data + 1, size - 1);
    const TRVRTFErrorCode code = props.ReadFromStream(&in, &doc, false);
    if (code < rtf_ec_OK || code > rtf_ec_Aborted) std::abort();
  }
  doc.Format(false);
  return 0;
}
