// Printing the generated document of about 300 pages to a PDF file: the page-layout editor's
// print component drawing every page of its laid-out document through the platform printer, whose
// file the program's own PDF writer writes (registered by the benchmarks' main, as Print to a PDF
// file has it), beside the toolkit's own printing of the same text (its rich-text document printed to a PDF
// file, which lays the text out for the pages as part of printing).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "pagelayout/SRVPrint.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/graphics/TextPeers.h"
#include "platform/ui/Printers.h"
#include "support/GeneratedDocument.h"
#include "support/PagedControl.h"

namespace {

struct TPrintedDoc {
  TPanel Host{nullptr};
  TSViroZereEdit SRV{nullptr};
  TGeneratedDocumentInfo Info;
  int Pages = 0;
  std::string File = (std::filesystem::temp_directory_path() / "pageprintbench.pdf").string();
  TPrintedDoc() {
    Host.SetBounds(0, 0, 800, 600);
    SRV.SetParent(&Host);
    TCustomViroZereEdit* E = SRV.GetViroZereEdit();
    SetGeneratedDocumentStyles(*E->GetStyle());
    Info = GenerateDocument(*E->GetRVData(), {.Seed = 11, .Pages = 300, .Pictures = false});
    Pages = LayOutControlPages(SRV);
  }
  // The document's text, a line a paragraph.
  std::u16string Text() {
    std::u16string s;
    TCustomRVData* d = SRV.GetViroZereEdit()->GetRVData();
    for (int i = 0; i < d->ItemCount(); ++i) {
      if (i > 0 && d->IsParaStart(i)) s += u'\n';
      s += d->GetItemTextW(i);
    }
    return s;
  }
};

// The pages of a PDF file written here (its page objects).
int PdfPages(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int n = 0;
  for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
    n += bytes.compare(at, 12, "/Type /Pages") != 0;
  return n;
}

TPrintedDoc& Doc() {
  static TPrintedDoc doc;
  return doc;
}

void BM_PrintPagesToPdf(benchmark::State& state) {
  TPrintedDoc& d = Doc();
  Printer()->SetOutputFileName(UnicodeString(d.File.begin(), d.File.end()));
  Printer()->SetFileResolution(600);
  Printer()->SetPaperSize(2100, 2970);
  TSRVPrint print(nullptr);
  print.SetSViroZereEdit(&d.SRV);
  print.SetPrintMode(srvpStretchToFit);
  for (auto _ : state) print.Print(u"bench", 1, false, rvpsAll, true);
  state.counters["pages"] = PdfPages(d.File);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(d.File));
  Printer()->SetOutputFileName(u"");
  if (!std::getenv("PAGEPRINT_KEEP")) std::filesystem::remove(d.File);
}

void BM_PrintPagesToPdf_QTextDocument(benchmark::State& state) {
  TPrintedDoc& d = Doc();
  const std::u16string text = d.Text();
  const std::string file = d.File + ".peer.pdf";
  const double margins[4] = {35, 25, 15, 25};
  for (auto _ : state) ToolkitPrintPlainTextToPdf(text, u"Arial", 10, file, 600, margins);
  state.counters["pages"] = PdfPages(file);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
  if (!std::getenv("PAGEPRINT_KEEP")) std::filesystem::remove(file);
}

BENCHMARK(BM_PrintPagesToPdf)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PrintPagesToPdf_QTextDocument)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
