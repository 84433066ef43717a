// The XML document reader: whole documents read into a document with a small style sheet. The
// first byte chooses the style loading mode (bits 0-1), whether the sheet may take the file's
// units (bit 2) and whether the read is an insertion (bit 3); what loads is formatted nowhere but
// written again, and the written XML must parse whole and read again.
#include "FuzzCommon.h"
#include "engine/document/CustomRVData.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "formats/xml/RVXMLComponent.h"

namespace {

// Reads Bytes into Doc; false when the input is no whole document with a root element.
bool Read(const std::string& Bytes, TRVPlainRootData& Doc, std::uint8_t Mode) {
  TXMLTree tree(u"UTF-8");
  if (!tree.Parse(Bytes) || tree.Items.Count() == 0) return false;
  TXMLTag* root = tree.Items.FindTagOfName("rvxml");
  if (!root) return false;
  TRVXMLLoadContext ctx;
  ctx.Root = root;
  ctx.StyleLoadingMode = static_cast<TStyleLoadingMode>(Mode & 3);
  ctx.CanChangeUnits = Mode & 4;
  ctx.Inserting = Mode & 8;
  int index = Doc.ItemCount(), added = 0;
  bool full = false;
  try {
    ReadDocumentDataFromXML(&Doc, ctx, index, full, added);
  } catch (...) {
    RVRethrowUnlessDataError();
    return false;
  }
  return true;
}

std::string Write(TRVPlainRootData& Doc) {
  TXMLTree tree(u"UTF-8");
  TXMLTag* root = tree.Items.AddTag("rvxml", &tree, &tree, false);
  TRVXMLWriteContext ctx;
  ctx.Style = Doc.GetRVStyle();
  WriteDocumentDataToXML(&Doc, root, ctx, true, true, true);
  TMemoryStream out;
  tree.SaveToStream(out, false);
  return std::string(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.GetSize()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > fuzz::MaxInput) return 0;
  const std::uint8_t mode = data[0];
  TRVStyle sheet(nullptr);
  while (sheet.TextStyles()->Count() < 3) sheet.TextStyles()->Add();
  while (sheet.ParaStyles()->Count() < 2) sheet.ParaStyles()->Add();
  TRVPlainRootData doc(&sheet);
  if (mode & 8) doc.AddNL(u"existing", 1, 1);
  if (!Read(fuzz::Bytes(data + 1, size - 1), doc, mode)) return 0;
  const std::string written = Write(doc);
  TRVStyle sheet2(nullptr);
  TRVPlainRootData again(&sheet2);
  // What we wrote is a whole document that reads again.
  if (!Read(written, again, 1)) std::abort();
  return 0;
}
