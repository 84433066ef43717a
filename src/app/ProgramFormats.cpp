// The XML, HTML and PDF steps of the table of document formats.
#include "app/ProgramFormatsStartUp.h"

#include "app/MainForm.h"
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

// PDF is written by the export form of the window whose commands export.
bool WritePDF(TRVAFileJob& Job) {
  auto* form = Job.Panel ? dynamic_cast<TMainForm*>(Job.Panel->GetOwner()) : nullptr;
  return form && form->WritePdf(Job);
}

}  // namespace program_formats_detail

void RegisterProgramFormats() {
  using namespace program_formats_detail;
  RegisterDocumentFormatSteps(dftXml, {.Read = ReadXML, .Write = WriteXML});
  RegisterDocumentFormatSteps(dftHtml, {.Read = ReadHTML});
  RegisterDocumentFormatSteps(dftPdf, {.Write = WritePDF});
}
