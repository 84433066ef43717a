// What a printed PDF file holds besides its text: the fonts it embeds and the graphics state
// written around the lines of a page.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pagelayout/SRVPrint.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Printers.h"
#include "support/CommandOutput.h"
#include "support/PagedControl.h"

namespace {

// The rows of pdffonts: one per font object, the embedded column kept.
struct TPrintedFont {
  std::string Name;
  bool Embedded = false;
};
std::vector<TPrintedFont> PrintedFonts(const std::string& File) {
  std::vector<TPrintedFont> fonts;
  std::istringstream in(RunForOutput("pdffonts '" + File + "' 2>/dev/null"));
  std::string line;
  bool rows = false;
  while (std::getline(in, line)) {
    if (line.rfind("---", 0) == 0) {
      rows = true;
      continue;
    }
    if (!rows || line.empty()) continue;
    std::istringstream cols(line);
    std::vector<std::string> c;
    for (std::string w; cols >> w;) c.push_back(w);
    // name, type words..., encoding, emb, sub, uni, object number, generation
    if (c.size() < 7) continue;
    fonts.push_back({c.front(), c[c.size() - 5] == "yes"});
  }
  return fonts;
}

// Lines of the file's uncompressed content that are exactly Line.
int CountContentLines(const std::string& Qdf, const std::string& Line) {
  std::istringstream in(Qdf);
  int n = 0;
  for (std::string l; std::getline(in, l);) n += l == Line;
  return n;
}

struct PrintOutputFixture : PrintToPdfFixture {
  void TearDown() override {
    if (!std::getenv("SRVPRINT_KEEP_PDF")) std::filesystem::remove(File + ".qdf");
    PrintToPdfFixture::TearDown();
  }
};

// One face in three sizes, plain, underlined and coloured, over a few pages: the file embeds that
// face once, and the page's clip and transform are written a few times a page, not once a line.
TEST_F(PrintOutputFixture, OneFaceIsEmbeddedOnceAndLinesShareThePagesState) {
  if (RunForOutput("command -v pdffonts qpdf").empty()) GTEST_SKIP() << "poppler-utils and qpdf are needed";
  TCustomViroZereEdit* E = SRV->GetViroZereEdit();
  TFontInfos* styles = E->GetStyle()->TextStyles();
  while (styles->Count() > 1) styles->Delete(styles->Count() - 1);
  const UnicodeString face = styles->Items(0)->FontName;
  for (int size : {14, 20}) {
    TFontInfo* f = styles->Add();
    f->FontName = face;
    f->SetSize(size);
  }
  TFontInfo* link = styles->Add();
  link->FontName = face;
  TFontStyles underlined;
  underlined.Include(fsUnderline);
  link->Style = underlined;
  link->Color = TColor(0xCC3300);
  E->Clear();
  int pages = 0;
  for (int n = 0; pages < 3; ++n) {
    std::u16string s = u"line";
    for (int w = 0; w < 12 + n % 7; ++w) s += u" word";
    E->AddNL(s, n % 4, 0);
    E->AddNL(u" tail", (n + 1) % 4, -1);
    if (n % 20 == 19) pages = LayOutControlPages(*SRV);
  }
  TSRVPrint print(nullptr);
  print.SetSViroZereEdit(SRV.get());
  print.SetPrintMode(srvpStretchToFit);
  print.Print(u"one face", 1, false, rvpsAll, true);

  const std::vector<TPrintedFont> fonts = PrintedFonts(File);
  ASSERT_EQ(fonts.size(), 1u) << RunForOutput("pdffonts '" + File + "'");
  EXPECT_TRUE(fonts[0].Embedded);

  RunForOutput("qpdf --qdf --object-streams=disable '" + File + "' '" + File + ".qdf'");
  const std::string qdf = RunForOutput("cat '" + File + ".qdf'");
  const int textObjects = CountContentLines(qdf, "BT");
  const int clips = CountContentLines(qdf, "W* n") + CountContentLines(qdf, "W n");
  // Some thirty lines a page and more, as tall as the machine's default face makes them.
  ASSERT_GT(textObjects, 30 * pages);
  // A few clips a page (the page, its text area, its bands), never one a line.
  EXPECT_LE(clips, 4 * pages);
}

}  // namespace
