// A page-layout editor whose main document is laid out on its pages (formatted at the page's text
// width and paginated), and the text of each page as the editor shows it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/viewer/RVRootData.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Printers.h"

inline int LayOutControlPages(TSViroZereEdit& SRV) {
  SRV.Format();
  return SRV.GetPageCount();
}

// The text of page PageNo as the editor shows it: one string per line.
inline std::vector<std::u16string> PageLines(TSViroZereEdit& SRV, int PageNo) {
  std::vector<std::u16string> lines;
  TSRVPages& P = SRV.Pages;
  TCustomRVFormattedData* D = P.MainData;
  const int first = P.Records[static_cast<std::size_t>(PageNo - 1)].StartDrawItemNo;
  if (first < 0) return lines;
  int last = D->DrawItems->Count() - 1;
  for (int n = PageNo; n < P.PageCount(); ++n)
    if (P.Records[static_cast<std::size_t>(n)].StartDrawItemNo >= 0) {
      last = P.Records[static_cast<std::size_t>(n)].StartDrawItemNo - 1;
      break;
    }
  for (int i = first; i <= last; ++i) {
    TRVDrawLineInfo* d = D->DrawItems->Get(i);
    if (d->FromNewLine || lines.empty()) lines.emplace_back();
    lines.back() += D->DrawItems->GetString(i, D->GetItems());
  }
  return lines;
}

// A page-layout editor with a parent, Host, 800 x 600 pixels.
inline std::unique_ptr<TSViroZereEdit> MakePagedControl(TPanel& Host) {
  Host.SetBounds(0, 0, 800, 600);
  auto SRV = std::make_unique<TSViroZereEdit>(nullptr);
  SRV->SetParent(&Host);
  return SRV;
}

// The printer writing A4 portrait at 600 dots per inch without margins into the PDF file File, and
// back to no file and its own paper.
inline void PrintIntoPdfFile(const std::string& File) {
  Printer()->SetOutputFileName(UnicodeString(File.begin(), File.end()));
  Printer()->SetFileResolution(600);
  Printer()->SetFileMargins(0, 0, 0, 0);
  Printer()->SetPaperSize(2100, 2970);
  Printer()->SetOrientation(poPrinterPortrait);
}
inline void PrintIntoNoFile() {
  Printer()->SetOutputFileName(u"");
  Printer()->SetPaperSize(0, 0);
}

// A control with a parent, and the printer writing into a PDF file of the test's own (removed
// afterwards unless SRVPRINT_KEEP_PDF is set).
struct PrintToPdfFixture : ::testing::Test {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  std::string File;
  void SetUp() override {
    SRV = MakePagedControl(Host);
    File = (std::filesystem::temp_directory_path() /
            ("srvprint_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf"))
               .string();
    PrintIntoPdfFile(File);
  }
  void TearDown() override {
    PrintIntoNoFile();
    if (!std::getenv("SRVPRINT_KEEP_PDF")) std::filesystem::remove(File);
  }
};
