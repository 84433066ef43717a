// The XML, HTML and PDF steps of the table of document formats.
#include "app/ProgramFormatsStartUp.h"

#include <map>

#include "app/ProgramFormats.h"
#include "engine/editor/RVEdit.h"
#include "formats/html/RVHtmlFile.h"
#include "formats/xml/RVXMLComponent.h"
#include "ui/actions/RVADocumentFormats.h"

namespace program_formats_detail {

bool ReadXML(TRVAFileJob& Job) {
  TViroZereXML xml;
  return xml.LoadFromFile(Job.FileName, Job.Viewer);
}

bool WriteXML(TRVAFileJob& Job) {
  TViroZereXML xml;
  return xml.SaveToFile(Job.FileName, Job.Editor);
}

// Pages are read through the importer; pasting and inserting HTML stay as they are.
bool ReadHTML(TRVAFileJob& Job) { return RVLoadHTMLFile(Job.FileName, Job.Viewer); }

// The PDF writers of the panels whose windows export it.
std::map<const TRVAControlPanel*, std::function<bool(TRVAFileJob&)>>& PdfWriters() {
  static std::map<const TRVAControlPanel*, std::function<bool(TRVAFileJob&)>> writers;
  return writers;
}

// PDF is written by the writer of the panel whose commands export.
bool WritePDF(TRVAFileJob& Job) {
  const auto writer = PdfWriters().find(Job.Panel);
  return writer != PdfWriters().end() && writer->second(Job);
}

}  // namespace program_formats_detail

void SetPdfWriter(const TRVAControlPanel* Panel, std::function<bool(TRVAFileJob& Job)> Writer) {
  if (Writer)
    program_formats_detail::PdfWriters()[Panel] = std::move(Writer);
  else
    program_formats_detail::PdfWriters().erase(Panel);
}

void RegisterProgramFormats() {
  using namespace program_formats_detail;
  RegisterDocumentFormatSteps(dftXml, {.Read = ReadXML, .Write = WriteXML});
  RegisterDocumentFormatSteps(dftHtml, {.Read = ReadHTML});
  RegisterDocumentFormatSteps(dftPdf, {.Write = WritePDF});
}
