// The PDF export form on the generated document of about 300 A4 pages (one paragraph a line,
// DejaVu Sans 12 pt), handed to it as RVF in memory as the main window does, with its default
// 20 mm margins:
// - BM_PdfExportForm: the form's export (loading the RVF, laying out, writing the file);
// - BM_PdfEngineRoad: the engine's own road for the same RVF and page (the report renderer on the
//   PDF writer's pages, as the road's benchmark drives it), the floor of the form;
// - BM_ToolkitPdf: the toolkit's own PDF printing of the same lines, placed 52 to a page;
// - BM_LibreOfficeRtfToPdf: the office suite converting the same document saved as RTF (a whole
//   process, its start included; skipped when it is not installed).
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "BenchCommon.h"
#include "app/frmPDF.h"
#include "engine/print/RVReportHelper.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFPages.h"
#include "platform/base/Classes.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/ui/ToolkitPdf.h"

namespace {

constexpr int kLines = 15600;
const char* const kDir = "/tmp/tavrelo-pdf-form";

std::string FormPath(const char* name) { return std::string(kDir) + "/" + name; }

struct TExportInputs {
  std::vector<std::string> Lines;
  TMemoryStream Rvf;
  TExportInputs() {
    ::mkdir(kDir, 0755);
    unsigned seed = 2024;
    for (int n = 0; n < kLines; ++n) Lines.push_back(VariedLine(n, seed, 60));
    TRVStyle sheet(nullptr);
    TFontInfo* f = sheet.TextStyles()->Items(0);
    f->FontName = u"DejaVu Sans";
    f->SetSize(12);
    sheet.ParaStyles()->Items(0)->SetSpaceBefore(0);
    sheet.ParaStyles()->Items(0)->SetSpaceAfter(0);
    TRVReportHelper source(nullptr);
    source.GetViroZere()->SetStyle(&sheet);
    // The document's styles go with it, as the main window's document does.
    TRVFOptions options = source.GetViroZere()->GetRVFOptions();
    options.Include(rvfoSaveTextStyles).Include(rvfoSaveParaStyles);
    source.GetViroZere()->SetRVFOptions(options);
    for (const std::string& line : Lines) source.GetViroZere()->GetRVData()->AddNL(Utf8ToUnicode(line), 0, 0);
    source.GetViroZere()->SaveRVFToStream(&Rvf, false);
    source.GetViroZere()->SaveRTF(Utf8ToUnicode(FormPath("doc.rtf")), false);
  }
};

TExportInputs& Inputs() {
  static TExportInputs inputs;
  return inputs;
}

int PagesOf(const std::string& path) {
  std::string out;
  if (FILE* p = popen(("pdfinfo '" + path + "' 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    std::size_t k;
    while ((k = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, k);
    pclose(p);
  }
  const auto at = out.find("Pages:");
  return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + 6);
}

void BM_PdfExportForm(benchmark::State& state) {
  TExportInputs& in = Inputs();
  TfPDF form(nullptr);
  TDlgForm::ShowModalHook = [](TDlgForm& f) { dynamic_cast<TfPDF&>(f).btnSave->Click(); };
  for (auto _ : state)
    if (form.ShowModalEx(&in.Rvf, Utf8ToUnicode(FormPath("form.pdf"))) != mrOk)
      return state.SkipWithError("the export failed");
  TDlgForm::ShowModalHook = nullptr;
  state.counters["pages"] = form.PagesExported();
}

// The road of the engine for the same document and page: the RVF loaded into the report
// renderer, laid out for A4 less 20 mm margins at the form's resolution, drawn page by page.
void BM_PdfEngineRoad(benchmark::State& state) {
  TExportInputs& in = Inputs();
  constexpr int ppi = TfPDF::kRecordingPpi;
  const int margin = MulDiv(20, ppi * 5, 127);
  int pages = 0;
  for (auto _ : state) {
    TRVReportHelper report(nullptr);
    TRVStyle sheet(nullptr);
    report.GetViroZere()->SetStyle(&sheet);
    in.Rvf.SetPosition(0);
    report.GetViroZere()->LoadRVFFromStream(&in.Rvf);
    TPDFDocument pdf;
    pdf.SetFileName(Utf8ToUnicode(FormPath("road.pdf")));
    pdf.SetResolution(ppi);
    HDC ref = CreateCompatibleDC(nullptr);
    SetDeviceResolution(ref, ppi, ppi);
    pdf.EMFOptions().SetUsedDC(ref);
    DeleteDC(ref);
    TBitmap layout;
    layout.SetSize(1, 1);
    SetDeviceResolution(layout.GetCanvas()->GetHandle(), ppi, ppi);
    layout.GetCanvas()->Font().SetPixelsPerInch(ppi);
    const int w = MulDiv(PDFPageSize(psA4).Width, ppi, 72), h = MulDiv(PDFPageSize(psA4).Height, ppi, 72);
    report.Init(layout.GetCanvas(), w - 2 * margin);
    pdf.BeginDoc();
    pages = 0;
    while (report.FormatNextPage(h - 2 * margin)) {
      if (++pages > 1) pdf.NewPage();
      HDC dc = pdf.Canvas()->GetHandle();
      SetViewportOrgEx(dc, margin, margin, nullptr);
      report.DrawPage(pages, pdf.Canvas(), false, h - 2 * margin);
    }
    pdf.EndDoc();
  }
  state.counters["pages"] = pages;
}

void BM_ToolkitPdf(benchmark::State& state) {
  TExportInputs& in = Inputs();
  std::vector<TToolkitPdfPage> pages;
  for (std::size_t i = 0; i < in.Lines.size(); ++i) {
    if (i % 52 == 0) pages.emplace_back();
    pages.back().Texts.push_back({56.7, 56.7 + 14.0 * static_cast<double>(i % 52 + 1), 0, Utf8ToUnicode(in.Lines[i])});
  }
  const std::vector<TToolkitPdfFont> fonts{{u"DejaVu Sans", 12, false}};
  for (auto _ : state)
    if (!ToolkitWritePdf(Utf8ToUnicode(FormPath("toolkit.pdf")), fonts, pages))
      return state.SkipWithError("the toolkit's writer failed");
  state.counters["pages"] = static_cast<double>(pages.size());
}

double WallTime(const std::string& cmd) {
  const auto t = std::chrono::steady_clock::now();
  const int rc = std::system(cmd.c_str());
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  return rc == 0 ? s : -1;
}

void BM_LibreOfficeRtfToPdf(benchmark::State& state) {
  if (std::system("command -v soffice >/dev/null 2>&1") != 0)
    return state.SkipWithError("LibreOffice is not installed");
  Inputs();
  const std::string cmd = "soffice -env:UserInstallation=file://" + FormPath("profile") +
                          " --headless --convert-to pdf --outdir " + FormPath("lo") + " " + FormPath("doc.rtf") +
                          " >/dev/null 2>&1";
  static const bool warm = WallTime(cmd) >= 0;  // its first run makes the profile
  if (!warm) return state.SkipWithError("the converter failed");
  for (auto _ : state) {
    const double s = WallTime(cmd);
    if (s < 0) return state.SkipWithError("the converter failed");
    state.SetIterationTime(s);
  }
  state.counters["pages"] = PagesOf(FormPath("lo/doc.pdf"));
}

}  // namespace

BENCHMARK(BM_PdfExportForm)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PdfEngineRoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ToolkitPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibreOfficeRtfToPdf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
