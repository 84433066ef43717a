// Every face of a document on paper: the same document printed through page metafiles, printed
// directly and exported to PDF, each file read back by independent tools. Every line is text
// (pdftotext), every face is a font of its own, embedded (pdffonts), no glyph is a picture
// (pdfimages), and a bold line is bolder than its regular one also where the family has no bold
// face (pdftoppm). Further runs of this test (see CMakeLists.txt) give fontconfig the fonts of other
// machines: the older Liberation package hidden, and a set whose families lack styles.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/frmPDF.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "pagelayout/SRVPrint.h"
#include "pagelayout/SclRView.h"
#include "pdf/PDFMisc.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "support/CommandOutput.h"
#include "support/PagedControl.h"
#include "support/PdfPageReading.h"

namespace paper_faces {

namespace fs = std::filesystem;

struct TFaceLine {
  const char16_t* Family;
  const char* Tag;
  bool Bold, Italic;
  int CharScale = 100;
  const char* Regular = nullptr;  // the line in the same family's regular face, for a bold line
};

// Two families with a file for every style (where the machine has them all), one with a single
// regular face in a collection file, whose bold and italic are imitated, and letters widened.
const TFaceLine AllLines[] = {
    {u"Liberation Sans", "SansRE", false, false},         {u"Liberation Sans", "SansBO", true, false, 100, "SansRE"},
    {u"Liberation Sans", "SansIT", false, true},          {u"Liberation Sans", "SansBI", true, true, 100, "SansRE"},
    {u"Liberation Serif", "SerifRE", false, false},       {u"Liberation Serif", "SerifBO", true, false, 100, "SerifRE"},
    {u"Liberation Serif", "SerifIT", false, true},        {u"Liberation Serif", "SerifBI", true, true, 100, "SerifRE"},
    {u"WenQuanYi Micro Hei", "HeiRE", false, false},      {u"WenQuanYi Micro Hei", "HeiBI", true, true, 100, "HeiRE"},
    {u"Liberation Sans", "SansWideIT", false, true, 150},
};

// The PostScript name of the installed face of a family in a style, as fontconfig lists it; empty
// when the family has no face of that style (the style is then imitated).
std::string InstalledFaceName(const char16_t* Family, bool Bold, bool Italic) {
  const std::string query =
      UnicodeToUtf8(Family) + ":weight=" + (Bold ? "200" : "80") + ":slant=" + (Italic ? "100" : "0");
  std::string name = RunForOutput("fc-list '" + query + "' postscriptname 2>/dev/null");
  const std::size_t at = name.find("postscriptname=");
  if (at == std::string::npos) return {};
  name = name.substr(at + 15);
  return name.substr(0, name.find_first_of("\n,"));
}

// The dark pixels of a page rendered at 144 pixels an inch inside the boxes of the three words
// after Tag on its line: the ink of the line's letters, which are the same on every line.
int LettersInk(const TGreyPage& Page, const std::vector<TPdfWord>& Words, const std::string& Tag) {
  int ink = 0;
  for (std::size_t i = 0; i < Words.size(); ++i) {
    if (Words[i].Text != Tag) continue;
    for (std::size_t k = i + 1; k < Words.size() && k <= i + 3; ++k)
      ink += Page.Ink(TRect(static_cast<int>(Words[k].XMin * 2), static_cast<int>(Words[k].YMin * 2),
                            static_cast<int>(Words[k].XMax * 2) + 1, static_cast<int>(Words[k].YMax * 2) + 1));
  }
  return ink;
}

const char16_t* const Letters = u" \u00E9\u00E0\u00FC \u03A9\u03BB \u0416\u0443\u043A";

struct PaperFaces : PrintToPdfFixture {
  fs::path Dir;
  void SetUp() override {
    PrintToPdfFixture::SetUp();
    Dir = fs::temp_directory_path() / ("paperfaces_" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    MessageBoxHook = [](HWND, const UnicodeString& Text, const UnicodeString&, UINT) {
      ADD_FAILURE() << UnicodeToUtf8(Text);
      return IDOK;
    };
  }
  void TearDown() override {
    TDlgForm::ShowModalHook = nullptr;
    MessageBoxHook = nullptr;
    std::error_code ec;
    if (!std::getenv("SRVPRINT_KEEP_PDF")) fs::remove_all(Dir, ec);
    PrintToPdfFixture::TearDown();
  }
};

TEST_F(PaperFaces, EveryFaceIsEmbeddedTextOnEveryRoad) {
  // The lines of the families the machine has: each family the test names is needed for its lines.
  std::vector<TFaceLine> Lines;
  std::string absent;
  for (const TFaceLine& line : AllLines)
    if (IsTrueTypeFontName(line.Family, ANSI_CHARSET))
      Lines.push_back(line);
    else if (absent.find(UnicodeToUtf8(line.Family)) == std::string::npos)
      absent += " " + UnicodeToUtf8(line.Family) + ";";
  if (Lines.empty()) GTEST_SKIP() << "none of the faces is installed:" << absent;
  if (!absent.empty()) std::cout << "Lines left out, their faces not installed:" << absent << "\n";
  TCustomViroZereEdit* E = SRV->GetViroZereEdit();
  TRVStyle* sheet = E->GetStyle();
  E->Clear();
  for (const TFaceLine& line : Lines) {
    TFontInfo* f = sheet->TextStyles()->Add();
    f->Assign(sheet->TextStyles()->Items(0));
    f->FontName = line.Family;
    if (line.Bold) f->Style.Include(fsBold);
    if (line.Italic) f->Style.Include(fsItalic);
    f->CharScale = line.CharScale;
    E->AddNL(Utf8ToUnicode(line.Tag) + Letters, sheet->TextStyles()->Count() - 1, 0);
  }
  LayOutControlPages(*SRV);
  SRV->GetPageProperty()->PageNoVisible = false;

  struct TRoad {
    const char* Name;
    int Kind;  // 0: printed through page metafiles, 1: printed directly, 2: exported
  } const roads[] = {{"exported", 2}, {"printed through metafiles", 0}, {"printed directly", 1}};
  std::map<std::string, double> exportedWidths;  // of each line's first word, in points
  for (const TRoad& road : roads) {
    SCOPED_TRACE(road.Name);
    std::string file = File;
    if (road.Kind < 2) {
      TSRVPrint print(nullptr);
      print.SetSViroZereEdit(SRV.get());
      print.SetMetafileCompatibility(road.Kind == 0);
      print.Print(u"faces", /*Copies=*/1, /*Collate=*/false, rvpsAll, /*Ascending=*/true);
    } else {
      file = (Dir / "exported.pdf").string();
      TMemoryStream rvf;
      ASSERT_TRUE(E->SaveRVFToStream(&rvf, false));
      TfPDF form(nullptr);
      TDlgForm::ShowModalHook = [](TDlgForm& f) { dynamic_cast<TfPDF&>(f).btnSave->Click(); };
      ASSERT_EQ(form.ShowModalEx(&rvf, Utf8ToUnicode(file)), mrOk) << UnicodeToUtf8(form.LastError());
    }
    // Every line as it was typed.
    const std::string text = RunForOutput("pdftotext '" + file + "' -");
    for (const TFaceLine& line : Lines)
      EXPECT_NE(text.find(line.Tag + UnicodeToUtf8(Letters) + "\n"), std::string::npos) << line.Tag << "\n" << text;
    // Each line's first word as wide as the export draws it (the font's own width, or the
    // widened one).
    const std::string boxes = RunForOutput("pdftotext -bbox '" + file + "' -");
    for (const TFaceLine& line : Lines) {
      const std::size_t at = boxes.find(std::string(">") + line.Tag + "</word>");
      ASSERT_NE(at, std::string::npos) << line.Tag;
      const std::size_t from = boxes.rfind("<word ", at);
      const double width = std::stod(boxes.substr(boxes.find("xMax=\"", from) + 6)) -
                           std::stod(boxes.substr(boxes.find("xMin=\"", from) + 6));
      if (road.Kind == 2)
        exportedWidths[line.Tag] = width;
      else
        EXPECT_NEAR(width, exportedWidths[line.Tag], exportedWidths[line.Tag] * 0.02) << line.Tag;
    }
    // A bold line bolder than its family's regular one, whether its face is bold or imitates it.
    const std::vector<TPdfWord> words = PdfPageWords(file, 1);
    const TGreyPage page = RenderedPdfPage(file, 1, 144);
    ASSERT_GT(page.Width, 0);
    for (const TFaceLine& line : Lines) {
      if (!line.Regular) continue;
      const int bold = LettersInk(page, words, line.Tag), regular = LettersInk(page, words, line.Regular);
      EXPECT_GT(bold, regular * 1.15) << line.Tag << " against " << line.Regular;
    }
    // No glyph drawn as a picture.
    std::istringstream images(RunForOutput("pdfimages -list '" + file + "'"));
    std::string row;
    int imageRows = -2;  // the two heading rows
    while (std::getline(images, row)) imageRows += !row.empty();
    EXPECT_EQ(imageRows, 0) << images.str();
    // Every face of a file of its own is a font of its own, each embedded.
    const std::string fonts = RunForOutput("pdffonts '" + file + "'");
    for (const TFaceLine& line : Lines) {
      const std::string name = InstalledFaceName(line.Family, line.Bold, line.Italic);
      if (!name.empty()) {
        EXPECT_NE(fonts.find(name + " "), std::string::npos) << name << "\n" << fonts;
      }
    }
    std::istringstream rows(fonts);
    int n = 0;
    while (std::getline(rows, row)) {
      if (++n > 2) {
        EXPECT_NE(row.find(" yes "), std::string::npos) << row;
      }
    }
  }
}

}  // namespace paper_faces
