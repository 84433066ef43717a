// Printing the page-layout editor's pages: the printer information without a printer, the frame
// geometry of every print mode, and whole jobs written to PDF files whose sheets and text are read
// back with the system's PDF tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pagelayout/SRVPrint.h"
#include "pagelayout/SRVSubDocuments.h"
#include "pagelayout/SclRView.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Printers.h"
#include "support/CommandOutput.h"
#include "support/PagedControl.h"

namespace {

// Answers -1 when pdfinfo prints no "Pages:" line, as for a file that is absent or unreadable, so
// a failed job shows up as a wrong count and not as an exception. stoi skips the padding after the
// label and stops at the line's end.
int PdfPageCount(const std::string& File) {
  const std::string info = RunForOutput("pdfinfo '" + File + "' 2>/dev/null");
  const std::size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// The text lines of one PDF page, blanks collapsed and empty lines dropped.
std::vector<std::string> NormalizedLines(const std::string& Text) {
  // A blank is added only after a non-blank, which drops leading blanks and makes one of a run;
  // the loop after it takes off the trailing one. "  p000   word \f" becomes "p000 word", and a
  // line holding just the form feed that pdftotext puts after a page disappears.
  std::vector<std::string> lines;
  std::istringstream in(Text);
  std::string line;
  while (std::getline(in, line)) {
    std::string s;
    for (char c : line) {
      const bool blank = c == ' ' || c == '\t' || c == '\f' || c == '\r';
      if (blank) {
        if (!s.empty() && s.back() != ' ') s += ' ';
      } else {
        s += c;
      }
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (!s.empty()) lines.push_back(s);
  }
  return lines;
}

// The height in points of the first word pdftotext finds on a sheet.
double FirstWordHeight(const std::string& File, int Sheet) {
  // Answers 0 when the sheet has no word, which a caller's lower bound then catches.
  const std::string n = std::to_string(Sheet);
  const std::string html = RunForOutput("pdftotext -bbox -f " + n + " -l " + n + " '" + File + "' -");
  const std::size_t at = html.find("<word ");
  if (at == std::string::npos) return 0;
  // Reads name="value" from the first word onwards: the name's length plus 2 skips the equals sign
  // and the opening quote, and stod stops at the closing one.
  auto attr = [&](const char* name) {
    const std::size_t p = html.find(name, at);
    return p == std::string::npos ? 0.0 : std::stod(html.substr(p + std::strlen(name) + 2));
  };
  return attr("yMax") - attr("yMin");
}

// Keeps ASCII alone; any other UTF-16 unit becomes one '?', so a surrogate pair gives two. Text
// compared through this function with pdftotext's output therefore has to be ASCII, as the
// paragraphs made by Fill are.
std::string Utf8(const std::u16string& S) {
  std::string out;
  for (char16_t c : S) {
    if (c < 0x80)
      out += static_cast<char>(c);
    else
      out += '?';
  }
  return out;
}

// A control with a parent and Paras numbered paragraphs of text: "p<n> " followed by words.
struct PrintFixture : PrintToPdfFixture {
  // Fills the document until it has at least Pages pages; answers the page count.
  int Fill(int Pages) {
    TCustomViroZereEdit* E = SRV->GetViroZereEdit();
    E->Clear();
    // n runs on from batch to batch, so paragraph names stay unique and ascending up to p999 and
    // start again at p000 after that.
    int n = 0;
    int count = 0;
    do {
      for (int i = 0; i < 20; ++i, ++n) {
        std::u16string s = u"p" + std::u16string(1, u'0' + static_cast<char16_t>(n / 100 % 10)) +
                           std::u16string(1, u'0' + static_cast<char16_t>(n / 10 % 10)) +
                           std::u16string(1, u'0' + static_cast<char16_t>(n % 10));
        // 20 to 36 words by the paragraph's number, so that neighbouring paragraphs differ in
        // length.
        for (int w = 0; w < 20 + n % 17; ++w) s += u" word";
        E->AddNL(s, 0, 0);
      }
      // Pages are counted after a whole batch of 20 paragraphs, so the document may end up with
      // more pages than asked for. Tests that depend on the exact number use the answer, not their
      // argument.
      count = LayOutControlPages(*SRV);
    } while (count < Pages);
    return count;
  }
};

TEST(PrinterInformation, WithoutAPrinterTheA4SheetAt600DpiAnswers) {
  TSRVPrtInfo info(true);
  // The figures below belong to the built-in sheet; an installed printer would answer with its
  // own.
  if (info.IsPrinter()) GTEST_SKIP() << "a printer is installed";
  EXPECT_EQ(info.MarginMMRight(), 6);
  EXPECT_EQ(info.MarginMMBottom(), 6);
  EXPECT_EQ(info.PrintFieldWidthMM(), 197);
  EXPECT_EQ(info.PrintFieldHeightMM(), 283);
  EXPECT_EQ(info.MarginMMLeft(), 5);
  EXPECT_EQ(info.ConvertMMToPixels_X(25.4), 600);
  // Millimetres are cut, not rounded to the nearest: 599 pixels at 600 per inch are 25.36 mm and
  // give 25.
  EXPECT_EQ(info.ConvertPixelsToMM_X(599), 25);
  EXPECT_EQ(info.GetPaperSizeCode(), -1);
  EXPECT_EQ(info.GetPaperWidth(), -1);
  EXPECT_EQ(info.GetOrientation(), poPortrait);
  EXPECT_EQ(info.PaperFormatsList()->Count(), 0);
}

TEST(PrinterInformation, QuestionsShareOneInformationContextAndThePaperListIsTheDevices) {
  // An output file is enough for the printer to count as present, so the test needs no device. No
  // job is started here.
  Printer()->SetOutputFileName(u"/tmp/unused.pdf");
  {
    TSRVPrtInfo info(false);
    ASSERT_TRUE(info.IsPrinter());
    info.PixelsPerInchX();
    HDC dc = info.PrinterDC();
    ASSERT_NE(dc, nullptr);
    // The answers are thrown away; what matters is that thirty more questions leave the device
    // context the same.
    for (int i = 0; i < 10; ++i) info.PageWidthPixels(), info.MarginPixelsY(), info.PageResolutionX();
    EXPECT_EQ(info.PrinterDC(), dc);
    TSRVPrinterPaperFormatList* list = info.PaperFormatsList();
    ASSERT_GE(list->Count(), 3);
    // Paper sizes are in tenths of a millimetre: 2100 by 2970 is A4.
    EXPECT_EQ(list->Items(1)->PaperSize.X, 2100);
    EXPECT_EQ(list->Items(1)->PaperSize.Y, 2970);
    // Writing an item outside the list, or nil, changes nothing.
    const int count = list->Count();
    // The refused item still belongs to the test, which deletes it below; a list that had taken it
    // would be left with a dangling pointer.
    auto* extra = new TSRVPrinterPaperFormat;
    list->SetItems(count + 2, extra);
    list->SetItems(0, nullptr);
    EXPECT_EQ(list->Count(), count);
    EXPECT_NE(list->Items(0), nullptr);
    delete extra;
    // A paper chosen by code is the printer's paper.
    info.SetPaperSizeCode(list->Items(2)->PaperSizeCode);
    EXPECT_EQ(info.GetPaperWidth(), list->Items(2)->PaperSize.X);
    EXPECT_EQ(info.GetPaperSizeCode(), list->Items(2)->PaperSizeCode);
  }
  // Printer() is shared by the whole process, so the paper and file name set here would otherwise
  // reach the tests that run later.
  Printer()->SetPaperSize(0, 0);
  Printer()->SetOutputFileName(u"");
}

TEST_F(PrintFixture, EveryModeGivesTheFrameCountsOfItsPage) {
  // The fallback sheet stands in as a file of the same metrics.
  Printer()->SetFileMargins(130, 150, 4960 - 4676 - 130, 7015 - 6700 - 150);
  // The margins above leave 4676 by 6700 printable pixels of a sheet of 4960 by 7015: 154 remain
  // at the right and 165 at the bottom.
  Printer()->SetPaperSize(2100, 2970);
  struct TCase {
    const char* Name;
    TSRVPageFormat Format;  // custom: 216 x 279 mm
    TSRVPrintMode Mode;
    // The sheets one page takes across and down, in hundredths. A5 on A4 is 148/210 = 0.705 and
    // 210/297 = 0.707, hence 0.70 and 0.71. The 216 mm page shrinks by 210/216, so its 279 mm
    // become 271.25, and 271.25/297 gives 0.91.
    double X, Y;
  };
  const TCase Cases[] = {
      {"A4 on A4 fits exactly", srvfmA4, srvpStretchToFit, 1.00, 1.00},
      {"a page 6 mm wider than the sheet is fitted", srvfmCustom, srvpStretchIfLarger, 1.00, 0.91},
      {"A5 prints at natural size", srvfmA5, srvpStretchIfLarger, 0.70, 0.71},
      {"tiles are natural size", srvfmA5, srvpTiles, 0.70, 0.71},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    SRV->GetPageProperty()->SetPageFormat(c.Format);
    if (c.Format == srvfmCustom) {
      SRV->GetPageProperty()->SetPageWidth(216);
      SRV->GetPageProperty()->SetPageHeight(279);
    }
    TSRVPrint print(nullptr);
    print.SetSViroZereEdit(SRV.get());
    print.SetPrintMode(c.Mode);
    EXPECT_NEAR(print.GetFrameCountX(), c.X, 1e-9);
    EXPECT_NEAR(print.GetFrameCountY(), c.Y, 1e-9);
  }
  // Auto chooses the printer's paper of the page's size and fits the page to it.
  SRV->GetPageProperty()->SetPageFormat(srvfmA5);
  {
    TSRVPrint print(nullptr);
    print.SetSViroZereEdit(SRV.get());
    print.SetPrintMode(srvpAuto);
    EXPECT_EQ(Printer()->GetPaperWidth(), 1480);
    EXPECT_EQ(Printer()->GetPaperHeight(), 2100);
    EXPECT_EQ(print.GetFrameCountX(), 1.0);
    EXPECT_EQ(print.GetFrameCountY(), 1.0);
  }
  // Auto mode has left the shared printer on A5; the grid and poster figures below are meant for
  // A4.
  Printer()->SetPaperSize(2100, 2970);
  SRV->GetPageProperty()->SetPageFormat(srvfmA4);
  TSRVPrint print(nullptr);
  print.SetSViroZereEdit(SRV.get());
  print.SetPrintMode(srvpGrid);
  print.SetPageColCount(2);
  print.SetPageRowCount(2);
  // Two pages side by side get about half a sheet each, and the tolerance allows a result one
  // hundredth off. The height is merely bounded from above.
  EXPECT_NEAR(print.GetFrameCountX(), 0.5, 0.011);
  EXPECT_LE(print.GetFrameCountY(), 0.5);
  // Whole sheets: 1.0004 becomes 1 and 1.2 becomes 2.
  print.SetPrintMode(srvpPoster);
  // A plain rounding up would make 2 of 1.0004, so a tiny excess has to be forgiven first, while
  // 1.2 really needs a second sheet.
  print.SetFrameCountX(1.0004);
  print.SetFrameCountY(1.2);
  print.SetIntegerCount(true);
  EXPECT_EQ(print.GetFrameCountX(), 1.0);
  EXPECT_EQ(print.GetFrameCountY(), 2.0);
}

// Prints and answers the PDF's sheet count.
struct TJob {
  TSRVPrintMode Mode;
  // Read for the grid mode alone, as the two counts below are for the poster mode; other cases
  // fill them with 1.
  int Cols, Rows;
  double CountX, CountY;
  // Page numbers from 1, both ends included.
  int First, Last;
  TRVPageSet Set;
  bool Ascending;
  int Copies;
  bool Collate;
};

TEST_F(PrintFixture, JobsGiveTheSheetsOfTheirModeRangeSetOrderAndCopies) {
  const int pages = Fill(7);
  ASSERT_GE(pages, 7);
  struct TCase {
    const char* Name;
    TJob Job;
    // Worked out by hand: a 2x2 poster of 3 pages takes 3 * 4 = 12; seven pages at four a sheet
    // take 2; the even pages of 1-7 are 2, 4 and 6; the odd ones of 2-6 are 3 and 5. Pages 6 to
    // the end are pages - 5, since Fill may make more than seven. Collation changes the order and
    // not the count, so those two cases agree.
    int Sheets;
  };
  const TCase Cases[] = {
      {"stretch to fit: a sheet a page", {srvpStretchToFit, 1, 1, 1, 1, 1, 7, rvpsAll, true, 1, false}, 7},
      {"poster 2x2: four sheets a page", {srvpPoster, 1, 1, 2, 2, 1, 3, rvpsAll, true, 1, false}, 12},
      {"grid 2x2 of seven pages: two sheets", {srvpGrid, 2, 2, 1, 1, 1, 7, rvpsAll, true, 1, false}, 2},
      {"even pages of 1-7 descending", {srvpStretchToFit, 1, 1, 1, 1, 1, 7, rvpsEven, false, 1, false}, 3},
      {"odd pages of 2-6", {srvpStretchToFit, 1, 1, 1, 1, 2, 6, rvpsOdd, true, 1, false}, 2},
      {"two collated copies of three pages", {srvpStretchToFit, 1, 1, 1, 1, 1, 3, rvpsAll, true, 2, true}, 6},
      {"two uncollated copies of three pages", {srvpStretchToFit, 1, 1, 1, 1, 1, 3, rvpsAll, true, 2, false}, 6},
      {"a range beyond the document is cut", {srvpStretchToFit, 1, 1, 1, 1, 6, 99, rvpsAll, true, 1, false}, pages - 5},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TSRVPrint print(nullptr);
    print.SetSViroZereEdit(SRV.get());
    print.SetPrintMode(c.Job.Mode);
    if (c.Job.Mode == srvpGrid) {
      print.SetPageColCount(c.Job.Cols);
      print.SetPageRowCount(c.Job.Rows);
    }
    if (c.Job.Mode == srvpPoster) {
      print.SetFrameCountX(c.Job.CountX);
      print.SetFrameCountY(c.Job.CountY);
    }
    // Counts the end-of-job reports: one is expected for a job, however many pages or copies it
    // has.
    int finished = 0;
    print.OnSendingToPrinter = [&](TSViroZereEdit*, int, int, TRVPrintingStep Step) {
      finished += Step == rvpsFinished;
    };
    print.PrintPages(c.Job.First, c.Job.Last, u"job", c.Job.Copies, c.Job.Collate, c.Job.Set, c.Job.Ascending);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(PdfPageCount(File), c.Sheets);
  }
}

TEST_F(PrintFixture, EvenPagesDescendingComeInTheirOrderAndGridRefusesIt) {
  ASSERT_GE(Fill(10), 10);
  TSRVPrint print(nullptr);
  print.SetSViroZereEdit(SRV.get());
  print.SetPrintMode(srvpStretchToFit);
  std::vector<int> order;
  // Taking frame 1 alone notes a page once, even in a mode that spreads it over several sheets.
  print.OnSendingToPrinter = [&](TSViroZereEdit*, int Page, int Frame, TRVPrintingStep Step) {
    if (Step == rvpsProceeding && Frame == 1) order.push_back(Page);
  };
  print.PrintPages(1, 10, u"even", 1, false, rvpsEven, false);
  EXPECT_EQ(order, (std::vector<int>{10, 8, 6, 4, 2}));
  EXPECT_EQ(PdfPageCount(File), 5);
  // The text of the first sheet is page 10's.
  const std::vector<std::string> sheet = NormalizedLines(RunForOutput("pdftotext -f 1 -l 1 -layout '" + File + "' -"));
  ASSERT_FALSE(sheet.empty());
  // The reported order alone would not prove the order in the file, so the sheet's text is
  // compared too. Both sides are normalized because -layout pads with blanks.
  EXPECT_EQ(sheet.front(), NormalizedLines(Utf8(PageLines(*SRV, 10).front())).front());

  // The earlier job's file has to go first, or the last check could not tell whether a refused job
  // wrote one.
  std::filesystem::remove(File);
  print.SetPrintMode(srvpGrid);
  // Descending order and a page set other than all are tried separately, so each must be refused
  // on its own.
  EXPECT_THROW(print.PrintPages(1, 10, u"grid", 1, false, rvpsAll, false), EViroZereError);
  EXPECT_THROW(print.PrintPages(1, 10, u"grid", 1, false, rvpsOdd, true), EViroZereError);
  EXPECT_FALSE(std::filesystem::exists(File));
}

TEST_F(PrintFixture, EveryPrintedPageHoldsTheEditorsLinesOfThatPage) {
  const int pages = Fill(4);
  // Without page numbers a printed page's text is its lines alone.
  SRV->GetPageProperty()->PageNoVisible = false;
  TSRVPrint print(nullptr);
  print.SetSViroZereEdit(SRV.get());
  print.SetPrintMode(srvpStretchToFit);
  print.Print(u"text", 1, false, rvpsAll, true);
  ASSERT_EQ(PdfPageCount(File), pages);
  for (int p = 1; p <= pages; ++p) {
    SCOPED_TRACE("page " + std::to_string(p));
    std::vector<std::string> expected;
    for (const std::u16string& l : PageLines(*SRV, p))
      for (const std::string& s : NormalizedLines(Utf8(l))) expected.push_back(s);
    // Keeps the comparison from passing on two empty lists. The last page may be nearly empty, so
    // one line is enough there.
    ASSERT_GT(expected.size(), p < pages ? 20u : 0u);
    const std::string pn = std::to_string(p);
    const std::vector<std::string> printed =
        NormalizedLines(RunForOutput("pdftotext -f " + pn + " -l " + pn + " -layout '" + File + "' -"));
    EXPECT_EQ(printed, expected);
  }
  // The text keeps its size on paper: a 10-point font gives words about 10 points high.
  EXPECT_GT(FirstWordHeight(File, 1), 7.0);
  EXPECT_LT(FirstWordHeight(File, 1), 14.0);
}

TEST_F(PrintFixture, APosterPrintsItsQuartersRowByRow) {
  ASSERT_GE(Fill(1), 1);
  TSRVPrint print(nullptr);
  print.SetSViroZereEdit(SRV.get());
  print.SetPrintMode(srvpPoster);
  print.SetFrameCountX(2);
  print.SetFrameCountY(2);
  print.PrintPages(1, 1, u"poster", 1, false, rvpsAll, true);
  // Stops the test here if a sheet is missing, before sheets are read by index.
  ASSERT_EQ(PdfPageCount(File), 4);
  std::vector<std::vector<std::string>> sheets;
  for (int s = 1; s <= 4; ++s)
    sheets.push_back(NormalizedLines(
        RunForOutput("pdftotext -f " + std::to_string(s) + " -l " + std::to_string(s) + " -layout '" + File + "' -")));
  const std::vector<std::u16string> page = PageLines(*SRV, 1);
  // Top left: the page's first line begins there; top right: the rest of the same lines;
  // bottom left: later paragraphs; bottom right: no paragraph starts.
  ASSERT_FALSE(sheets[0].empty());
  EXPECT_EQ(sheets[0].front().substr(0, 4), "p000");
  ASSERT_FALSE(sheets[1].empty());
  EXPECT_NE(sheets[1].front()[0], 'p');
  // Collects the names of paragraphs that start on a sheet. Looking at l[0] is allowed because
  // NormalizedLines drops empty lines, and "word" has no 'p', so a word cut at the sheet's edge is
  // not taken for a paragraph.
  auto paragraphs = [](const std::vector<std::string>& Sheet) {
    std::vector<std::string> p;
    for (const std::string& l : Sheet)
      if (l[0] == 'p') p.push_back(l.substr(0, 4));
    return p;
  };
  const std::vector<std::string> top = paragraphs(sheets[0]), bottom = paragraphs(sheets[2]);
  ASSERT_FALSE(top.empty());
  ASSERT_FALSE(bottom.empty());
  // Names are padded to three digits, so comparing strings compares numbers: "p012" is greater
  // than "p009".
  EXPECT_GT(bottom.front(), top.back());
  for (const std::string& l : sheets[3]) EXPECT_NE(l.substr(0, 2), "p0");
}

TEST_F(PrintFixture, AFailingPageAbortsTheJobAndIsReported) {
  ASSERT_GE(Fill(3), 3);
  TSRVPrint print(nullptr);
  print.SetSViroZereEdit(SRV.get());
  print.SetPrintMode(srvpStretchToFit);
  int finished = 0;
  print.OnSendingToPrinter = [&](TSViroZereEdit*, int Page, int, TRVPrintingStep Step) {
    // Throwing from the progress handler stands in for a device that fails when page 1 has already
    // been sent.
    if (Step == rvpsProceeding && Page == 2) throw EPrinter(std::string_view("out of paper"));
    finished += Step == rvpsFinished;
  };
  EXPECT_THROW(print.PrintPages(1, 3, u"fails", 1, false, rvpsAll, true), EPrinter);
  EXPECT_EQ(print.FailedPages, std::vector<int>{2});
  EXPECT_EQ(finished, 0);
  // Page 1 went through, yet no partial file may stay behind.
  EXPECT_FALSE(std::filesystem::exists(File));
  // The printer is shared, so a job left open would carry over to whatever prints next.
  EXPECT_FALSE(Printer()->GetPrinting());
  // The next job runs as usual.
  print.OnSendingToPrinter = nullptr;
  print.PrintPages(1, 3, u"again", 1, false, rvpsAll, true);
  EXPECT_EQ(PdfPageCount(File), 3);
  // The same print object is used again, so the failure noted by the previous job must have been
  // cleared.
  EXPECT_TRUE(print.FailedPages.empty());
}

}  // namespace

namespace print_bands {

// Uses the fixture class from the unnamed namespace above; googletest requires all tests of one
// suite name to share one class.
TEST_F(PrintFixture, APrintedPageCarriesItsHeaderAndFooter) {
  const int pages = Fill(2);
  ASSERT_GE(pages, 2);
  for (auto [type, text] : {std::pair{srvhftNormalHeader, u"Printed head band"}, std::pair{srvhftNormalFooter, u"Printed foot band"}}) {
    TSRVSubDocumentRVData* v = SRV->GetSubDocuments()->GetItems(type);
    v->Clear();
    v->AddNL(text, 0, 0);
    v->SRVDocumentHeight = 20;
  }
  SRV->LoadHeaderFooterEditors();  // as after a load
  // Fill laid the pages out before the bands had any text, so they are counted again once both are
  // filled and loaded.
  SRV->CalculatePageCount();
  SRV->GetPageProperty()->PageNoVisible = false;
  TSRVPrint print(nullptr);
  print.SetSViroZereEdit(SRV.get());
  print.SetPrintMode(srvpStretchToFit);
  print.Print(u"bands", 1, false, rvpsAll, true);
  for (int p = 1; p <= 2; ++p) {
    const std::string pn = std::to_string(p);
    const std::string text = RunForOutput("pdftotext -f " + pn + " -l " + pn + " -layout '" + File + "' -");
    // Searched for and not compared whole, since the body's lines are on the page too.
    EXPECT_NE(text.find("Printed head band"), std::string::npos) << "page " << p;
    EXPECT_NE(text.find("Printed foot band"), std::string::npos) << "page " << p;
  }
}

}  // namespace print_bands

namespace print_sheets {

// The size in points of a PDF file's first sheet, and where the first word pdftotext finds on it
// begins.
struct TSheet {
  // -1 means no word was found, which a real position on the sheet is not expected to be.
  double Width = 0, Height = 0, WordX = -1, WordY = -1;
};
TSheet FirstSheet(const std::string& File) {
  TSheet s;
  const std::string info = RunForOutput("pdfinfo '" + File + "' 2>/dev/null");
  if (const std::size_t at = info.find("Page size:"); at != std::string::npos) {
    std::string by;  // "595 x 842 pts"
    // Reads number, "x", number and ignores the rest of the line.
    std::istringstream(info.substr(at + 10)) >> s.Width >> by >> s.Height;
  }
  const std::string html = RunForOutput("pdftotext -bbox -f 1 -l 1 '" + File + "' -");
  if (const std::size_t at = html.find("<word "); at != std::string::npos) {
    s.WordX = std::stod(html.substr(html.find("xMin=\"", at) + 6));
    s.WordY = std::stod(html.substr(html.find("yMin=\"", at) + 6));
  }
  return s;
}

// Sheets have the document's paper in its orientation, and the page stands on the sheet where it
// stands on the paper, whatever part of the sheet the device cannot print on.
TEST_F(PrintFixture, SheetsHaveTheDocumentsPaperAndThePageItsPlaceOnThem) {
  ASSERT_GE(Fill(2), 2);
  struct TCase {
    const char* Name;
    TPrinterOrientation Orientation;
    // 100 pixels are 100/600 inch, or 12 points, so a page shifted by the edge would miss the
    // half-point tolerance below by far.
    int Unprintable;  // pixels at 600 per inch on every side
    // In points: 210 mm / 25.4 * 72 = 595.3 and 297 mm gives 841.9.
    double Width, Height;
  } const cases[] = {
      {"portrait", poPortrait, 0, 595.3, 841.9},
      {"portrait, a device's unprintable edges", poPortrait, 100, 595.3, 841.9},
      {"landscape", poLandscape, 0, 841.9, 595.3},
      {"landscape, a device's unprintable edges", poLandscape, 100, 841.9, 595.3},
  };
  // Filled by the case without edges, which must stand before its partner in the table; otherwise
  // the lookup would compare with an empty TSheet.
  std::map<TPrinterOrientation, TSheet> withoutEdges;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SRV->GetPageProperty()->SetOrientation(c.Orientation);
    LayOutControlPages(*SRV);
    Printer()->SetFileMargins(c.Unprintable, c.Unprintable, c.Unprintable, c.Unprintable);
    TSRVPrint print(nullptr);
    print.SetSViroZereEdit(SRV.get());
    print.SetPrintMode(srvpAuto);
    print.PrintPages(1, 2, u"sheets", 1, /*Collate=*/false, rvpsAll, /*Ascending=*/true);
    // Reset before the checks, because a failed ASSERT leaves the test at once and the shared
    // printer would keep the margins.
    Printer()->SetFileMargins(0, 0, 0, 0);
    EXPECT_EQ(PdfPageCount(File), 2);
    const TSheet s = FirstSheet(File);
    EXPECT_NEAR(s.Width, c.Width, 1.0);
    EXPECT_NEAR(s.Height, c.Height, 1.0);
    // Without this, two sheets with no word would both hold -1 and agree.
    ASSERT_GE(s.WordX, 0);
    if (c.Unprintable == 0) {
      withoutEdges[c.Orientation] = s;
    } else {
      EXPECT_NEAR(s.WordX, withoutEdges[c.Orientation].WordX, 0.5);
      EXPECT_NEAR(s.WordY, withoutEdges[c.Orientation].WordY, 0.5);
    }
  }
}

}  // namespace print_sheets
