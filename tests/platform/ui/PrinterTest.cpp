#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "platform/base/SysUtils.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Printers.h"
#include "support/OwnProcess.h"
#include "support/ScopedEnv.h"

namespace {

std::string RunCapture(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

bool HaveTool(const char* name) { return !RunCapture(std::string("command -v ") + name).empty(); }

std::string OutPath(const char* name) { return std::string(TAVRELO_TEST_OUTPUT) + "/" + name; }

// What a person's printer object answers: the sheet's metrics, the printers named, the default
// printer's name, its copies and papers.
std::string Answers(TPrinter& prn) {
  const TPrinterMetrics m = prn.GetMetrics();
  std::ostringstream out;
  out << m.PixelsPerInchX << ' ' << m.PixelsPerInchY << ' ' << m.PhysicalWidth << ' ' << m.PhysicalHeight << ' '
      << m.PhysicalOffsetX << ' ' << m.PhysicalOffsetY << ' ' << m.PageWidth << ' ' << m.PageHeight << " printers "
      << prn.GetPrinters()->Count() << " name '" << UnicodeToUtf8(prn.GetPrinterName()) << "' copies "
      << prn.GetMaxCopies() << " papers " << prn.GetPapers().size();
  return out.str();
}

// The printing system's client libraries mapped into this process.
std::string PrintingLibrariesMapped() {
  std::string r;
  for (const char* part : {"/printsupport/", "libcups"})
    for (const std::string& p : own_process::MappedPaths(part)) r += p + "\n";
  return r;
}

}  // namespace

TEST(Printer, FileOutputMetricsFollowPaperResolutionAndMargins) {
  TPrinter prn;
  prn.SetOutputFileName(Utf8ToUnicode(OutPath("metrics.pdf")));
  prn.SetFileResolution(300);
  prn.SetFileMargins(30, 45, 60, 75);
  TPrinterMetrics m = prn.GetMetrics();
  EXPECT_EQ(m.PixelsPerInchX, 300);
  EXPECT_EQ(m.PhysicalWidth, 2480);  // A4 at 300 ppi
  EXPECT_EQ(m.PhysicalHeight, 3508);
  EXPECT_EQ(m.PhysicalOffsetX, 30);
  EXPECT_EQ(m.PhysicalOffsetY, 45);
  EXPECT_EQ(m.PageWidth, 2480 - 90);
  EXPECT_EQ(m.PageHeight, 3508 - 120);
  prn.SetOrientation(poPrinterLandscape);
  m = prn.GetMetrics();
  EXPECT_EQ(m.PhysicalWidth, 3508);
  EXPECT_EQ(m.PhysicalHeight, 2480);
  // The information context reports the same through the device capabilities.
  HDC dc = prn.GetHandle();
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 3508);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 30);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 3508 - 90);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(prn.GetMaxCopies(), 1);
}

TEST(Printer, PaperCodesAndTheFilesPapers) {
  int w = 0, h = 0;
  ASSERT_TRUE(PrinterPaperSizeOf(PrinterPaperCodeOf(2100, 2970), w, h));
  EXPECT_EQ(w, 2100);
  EXPECT_EQ(h, 2970);
  EXPECT_EQ(PrinterPaperCodeOf(1234, 567), 0);  // no common paper
  EXPECT_EQ(PrinterPaperCodeOf(0, 0), 0);
  EXPECT_FALSE(PrinterPaperSizeOf(0, w, h));
  TPrinter p;
  p.SetOutputFileName(u"/tmp/never-written.pdf");
  const std::vector<TPrinterPaper> papers = p.GetPapers();
  ASSERT_FALSE(papers.empty());
  for (const TPrinterPaper& paper : papers) {
    int pw = 0, ph = 0;
    ASSERT_TRUE(PrinterPaperSizeOf(paper.Code, pw, ph)) << paper.Code;
    EXPECT_EQ(pw, paper.WidthTenthsMM);
    EXPECT_EQ(ph, paper.HeightTenthsMM);
  }
  EXPECT_TRUE(p.GetPaperSources().empty());
}

TEST(Printer, JobErrors) {
  TPrinter prn;
  EXPECT_THROW(prn.NewPage(), EPrinter);
  EXPECT_THROW(prn.EndDoc(), EPrinter);
  prn.SetOutputFileName(u"/no/such/folder/x.pdf");
  EXPECT_THROW(prn.BeginDoc(), EPrinter);
  EXPECT_FALSE(prn.GetPrinting());
  EXPECT_THROW(prn.SetPrinterIndex(1000000), EPrinter);
}

TEST(Printer, PagesReachThePdfFileAsText) {
  if (!HaveTool("pdftotext") || !HaveTool("pdfinfo")) GTEST_SKIP() << "poppler-utils missing";
  const std::string path = OutPath("printer-job.pdf");
  std::remove(path.c_str());
  TPrinter prn;
  prn.SetOutputFileName(Utf8ToUnicode(path));
  prn.SetFileResolution(600);
  prn.SetFileMargins(100, 100, 100, 100);
  prn.SetTitle(u"job");
  prn.BeginDoc();
  EXPECT_TRUE(prn.GetPrinting());
  for (int page = 1; page <= 3; ++page) {
    if (page > 1) prn.NewPage();
    EXPECT_EQ(prn.GetPageNumber(), page);
    TCanvas* c = prn.GetCanvas();
    c->Font().SetName(u"Arial");
    c->Font().SetSize(14);
    c->TextOut(200, 300, Utf8ToUnicode("Page number " + std::to_string(page) + " of the job"));
    c->Rectangle(100, 1000, 1000, 1500);
  }
  prn.EndDoc();
  EXPECT_FALSE(prn.GetPrinting());
  const std::string info = RunCapture("pdfinfo '" + path + "'");
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  const std::string text = RunCapture("pdftotext -layout '" + path + "' -");
  const size_t p1 = text.find("Page number 1 of the job"), p2 = text.find("Page number 2 of the job"),
               p3 = text.find("Page number 3 of the job");
  ASSERT_NE(p1, std::string::npos) << text;
  ASSERT_NE(p2, std::string::npos) << text;
  ASSERT_NE(p3, std::string::npos) << text;
  EXPECT_LT(p1, p2);
  EXPECT_LT(p2, p3);
}

// A picture reaches the PDF file with its very pixels: a lossy encoding of a small picture mixes
// the colours of its neighbouring pixels (red beside green turned olive).
TEST(Printer, PicturesReachThePdfFileWithTheirPixels) {
  if (!HaveTool("pdfimages")) GTEST_SKIP() << "poppler-utils missing";
  const std::filesystem::path dir = OutPath("printer-picture");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const TColor colours[] = {static_cast<TColor>(0x0000FF), static_cast<TColor>(0x00FF00), static_cast<TColor>(0xFF0000),
                            static_cast<TColor>(0x030201)};
  TBitmap picture;
  picture.SetPixelFormat(pf24bit);
  picture.SetSize(4, 1);
  for (int x = 0; x < 4; ++x) picture.SetPixel(x, 0, colours[x]);
  TPrinter prn;
  prn.SetOutputFileName(Utf8ToUnicode((dir / "job.pdf").string()));
  prn.BeginDoc();
  prn.GetCanvas()->StretchDraw(TRect(100, 100, 500, 200), &picture);
  prn.EndDoc();
  // The picture as the file holds it, in a portable pixel map: a header, then RGB bytes.
  RunCapture("pdfimages -f 1 -l 1 '" + (dir / "job.pdf").string() + "' '" + (dir / "img").string() + "'");
  std::ifstream in(dir / "img-000.ppm", std::ios::binary);
  ASSERT_TRUE(in.good()) << RunCapture("pdfimages -list '" + (dir / "job.pdf").string() + "'");
  std::string magic;
  int width = 0, height = 0, top = 0;
  in >> magic >> width >> height >> top;
  in.get();
  ASSERT_EQ(magic, "P6");
  ASSERT_EQ(width, 4);
  ASSERT_EQ(height, 1);
  for (int x = 0; x < 4; ++x) {
    unsigned char rgb[3] = {};
    in.read(reinterpret_cast<char*>(rgb), 3);
    const int colour = static_cast<int>(colours[x]);
    EXPECT_EQ(rgb[0], colour & 0xFF) << x;
    EXPECT_EQ(rgb[1], (colour >> 8) & 0xFF) << x;
    EXPECT_EQ(rgb[2], (colour >> 16) & 0xFF) << x;
  }
}

// A job for a file writes beside it and replaces it only when whole: an aborted job leaves what
// was at the name (nothing, or the file as it was) and nothing beside it.
TEST(Printer, AnAbortedJobLeavesTheFileAsItWas) {
  const std::filesystem::path dir = OutPath("printer-aborted");
  for (const bool before : {false, true}) {
    SCOPED_TRACE(before ? "a file at the name" : "no file at the name");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / "job.pdf";
    if (before) std::ofstream(path) << "the earlier print";
    TPrinter prn;
    prn.SetOutputFileName(Utf8ToUnicode(path.string()));
    prn.BeginDoc();
    prn.GetCanvas()->TextOut(10, 10, u"x");
    prn.Abort();
    EXPECT_TRUE(prn.GetAborted());
    std::ifstream f(path);
    EXPECT_EQ(f.good(), before);
    if (before) {
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "the earlier print");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), before ? 1 : 0);
  }
}

// Where no printing system is in place (no server configured, no local server's socket or
// configuration) the printer object asks nothing: a process of its own loads none of the system's
// libraries and answers as one whose printing system, asked, names no printer.
TEST(Printer, WithoutAPrintingSystemNothingOfItIsLoadedAndTheAnswersAreTheSame) {
  if (const char* report = std::getenv("TAVRELO_PRINTER_LOOK_TO")) {
    const std::string before = PrintingLibrariesMapped();
    TPrinter prn;
    const std::string answers = Answers(prn);
    std::ofstream(report) << answers << '\n' << (PrintingLibrariesMapped() == before ? "" : PrintingLibrariesMapped());
    return;
  }
  if (PrintingSystemPresent()) GTEST_SKIP() << "this machine has a printing system";
  const std::string seen = own_process::RunAlone("TAVRELO_PRINTER_LOOK_TO");
  // The same questions asked of a system that is configured and names none (its server missing).
  TScopedEnv server("CUPS_SERVER", "/nonexistent/tavrelo-printing.sock");
  ASSERT_TRUE(PrintingSystemPresent());
  TPrinter asked;
  EXPECT_EQ(seen, Answers(asked) + "\n");
  EXPECT_EQ(Answers(asked), "600 600 4960 7015 130 150 4676 6700 printers 0 name '' copies 0 papers 0");
}
