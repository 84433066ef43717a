// Printing the generated document of about 300 pages to a PDF file: the page-layout editor's
// print component drawing every page of its laid-out document through the platform printer,
// beside the toolkit's own printing of the same text (its rich-text document printed to a PDF
// file, which lays the text out for the pages as part of printing).
#include <benchmark/benchmark.h>

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "pagelayout/SRVPrint.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/ExtCtrls.h"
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
  QString Text() {
    QString s;
    TCustomRVData* d = SRV.GetViroZereEdit()->GetRVData();
    for (int i = 0; i < d->ItemCount(); ++i) {
      if (i > 0 && d->IsParaStart(i)) s += QChar(u'\n');
      const std::u16string& t = d->GetItemTextW(i);
      s += QString::fromUtf16(t.data(), static_cast<qsizetype>(t.size()));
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
  QTextDocument doc;
  doc.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
  doc.setPlainText(d.Text());
  const QString file = QString::fromStdString(d.File + ".peer.pdf");
  for (auto _ : state) {
    QPdfWriter writer(file);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(35, 25, 15, 25),
                                     QPageLayout::Millimeter));
    doc.print(&writer);
  }
  state.counters["pages"] = PdfPages(file.toStdString());
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file.toStdString()));
  if (!std::getenv("PAGEPRINT_KEEP")) std::filesystem::remove(file.toStdString());
}

BENCHMARK(BM_PrintPagesToPdf)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PrintPagesToPdf_QTextDocument)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
