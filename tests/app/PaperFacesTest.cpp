// Every face of a document on paper: the same document printed through page metafiles, printed
// directly and exported to PDF, each file read back by independent tools. Every line is text
// (pdftotext), every face is a font of its own, embedded (pdffonts), no glyph is a picture
// (pdfimages), a bold line is bolder than its regular one also where the family has no bold face,
// and an italic line leans more than its upright one, by the screen's slant where the family has
// no italic face (pdftoppm); each family reaches paper in faces of its kind (serif, sans-serif,
// monospace). Further runs of this test (see CMakeLists.txt) give fontconfig the fonts of other
// machines: the older Liberation package hidden, a set whose families lack styles, DejaVu alone,
// DejaVu with both Liberation packages, and Liberation with the URW fonts without DejaVu.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/PdfExportThroughTheDialog.h"
#include "app/frmPDF.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "pagelayout/SRVPrint.h"
#include "pagelayout/SclRView.h"
#include "pdf/PDFMisc.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/FontData.h"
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
  const char* Upright = nullptr;  // the line of the same family and weight upright, for an italic line
};

// Two families with a file for every style (where the machine has them all), one with a single
// regular face in a collection file, whose bold and italic are imitated, and letters widened; the
// families a machine without the others draws with, and whose absence others stand in for.
const TFaceLine AllLines[] = {
    {u"Liberation Sans", "SansRE", false, false},
    {u"Liberation Sans", "SansBO", true, false, 100, "SansRE"},
    {u"Liberation Sans", "SansIT", false, true, 100, nullptr, "SansRE"},
    {u"Liberation Sans", "SansBI", true, true, 100, "SansRE", "SansBO"},
    {u"Liberation Serif", "SerifRE", false, false},
    {u"Liberation Serif", "SerifBO", true, false, 100, "SerifRE"},
    {u"Liberation Serif", "SerifIT", false, true, 100, nullptr, "SerifRE"},
    {u"Liberation Serif", "SerifBI", true, true, 100, "SerifRE", "SerifBO"},
    {u"WenQuanYi Micro Hei", "HeiRE", false, false},
    {u"WenQuanYi Micro Hei", "HeiBI", true, true, 100, "HeiRE", "HeiRE"},
    {u"Liberation Sans", "SansWideIT", false, true, 150},
    {u"DejaVu Serif", "DSerifRE", false, false},
    {u"DejaVu Serif", "DSerifBO", true, false, 100, "DSerifRE"},
    {u"DejaVu Serif", "DSerifIT", false, true, 100, nullptr, "DSerifRE"},
    {u"DejaVu Serif", "DSerifBI", true, true, 100, "DSerifRE", "DSerifBO"},
    {u"DejaVu Sans", "DSansRE", false, false},
    {u"DejaVu Sans", "DSansBI", true, true, 100, "DSansRE"},
};

// The PostScript name of the installed face of a family in a style, as fontconfig lists it; empty
// when the family has no face of that style (the style is then imitated). Asked once each.
std::string InstalledFaceName(const char16_t* Family, bool Bold, bool Italic) {
  static std::map<std::string, std::string> asked;
  const std::string query =
      UnicodeToUtf8(Family) + ":width=100:weight=" + (Bold ? "200" : "80") + ":slant=" + (Italic ? "100" : "0");
  if (auto it = asked.find(query); it != asked.end()) return it->second;
  std::string name = RunForOutput("fc-list '" + query + "' postscriptname 2>/dev/null");
  const std::size_t at = name.find("postscriptname=");
  if (at != std::string::npos)
    name = name.substr(at + 15), name = name.substr(0, name.find_first_of("\n,"));
  else
    name.clear();
  return asked[query] = name;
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

// How far right the stems of the word "llll" on Tag's line lean per unit of height, on a page
// rendered at Ppi pixels an inch: the slope of a least-squares line through the middles of the
// ink's rows in the middle half of the word's height, where the stems alone have ink. A slanted
// copy of a line leans by its slant more than the line.
double StemsLean(const TGreyPage& Page, int Ppi, const std::vector<TPdfWord>& Words, const std::string& Tag) {
  const double k = Ppi / 72.0;
  for (std::size_t i = 0; i + 4 < Words.size(); ++i) {
    if (Words[i].Text != Tag) continue;
    const TPdfWord& w = Words[i + 4];
    EXPECT_EQ(w.Text, "llll") << Tag;
    const int y0 = static_cast<int>((w.YMin + (w.YMax - w.YMin) / 4) * k);
    const int y1 = static_cast<int>((w.YMax - (w.YMax - w.YMin) / 4) * k);
    const int x0 = static_cast<int>(w.XMin * k) - 2, x1 = static_cast<int>(w.XMax * k + (y1 - y0));
    double n = 0, sy = 0, sx = 0, syy = 0, sxy = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, Page.Height); ++y) {
      double sum = 0;
      int count = 0;
      for (int x = std::max(x0, 0); x < std::min(x1, Page.Width); ++x)
        if (Page.At(x, y) < 128) sum += x, ++count;
      if (count == 0) continue;
      const double mid = sum / count;
      n += 1, sy += y, sx += mid, syy += double(y) * y, sxy += double(y) * mid;
    }
    if (n < 3) return 0;
    return -(n * sxy - sy * sx) / (n * syy - sy * sy);
  }
  ADD_FAILURE() << Tag << " not found";
  return 0;
}

const char16_t* const Letters = u" \u00E9\u00E0\u00FC \u03A9\u03BB \u0416\u0443\u043A llll";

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
  // The roads to paper, each with its kind as OnPaper takes it.
  struct TRoad {
    const char* Name;
    int Kind;  // 0: printed through page metafiles, 1: printed directly, 2: exported
  };
  static constexpr TRoad Roads[] = {{"exported", 2}, {"printed through metafiles", 0}, {"printed directly", 1}};
  // The editor's document on paper by a road: printed through page metafiles (0), printed
  // directly (1) or exported (2). Answers the file.
  std::string OnPaper(int Road) {
    if (Road < 2) {
      TSRVPrint print(nullptr);
      print.SetSViroZereEdit(SRV.get());
      print.SetMetafileCompatibility(Road == 0);
      print.Print(u"faces", /*Copies=*/1, /*Collate=*/false, rvpsAll, /*Ascending=*/true);
      return File;
    }
    const std::string file = (Dir / "exported.pdf").string();
    ExportThroughThePdfDialog(SRV.get(), file);
    return file;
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
  // Every line, also of a family the machine lacks: another face stands in for it.
  if (RunForOutput("fc-list :fontformat=TrueType family 2>/dev/null").empty())
    GTEST_SKIP() << "no TrueType face is installed";
  const std::vector<TFaceLine> Lines(std::begin(AllLines), std::end(AllLines));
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

  std::map<std::string, double> exportedWidths;  // of each line's first word, in points
  for (const TRoad& road : Roads) {
    SCOPED_TRACE(road.Name);
    const std::string file = OnPaper(road.Kind);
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
    // An italic line leans more than its upright one: by the slant the screen gives an italic the
    // family lacks (ImitatedItalicSlant), and by its own where the family has italic faces.
    constexpr int leanPpi = 288;
    const TGreyPage fine = RenderedPdfPage(file, 1, leanPpi);
    for (const TFaceLine& line : Lines) {
      if (!line.Upright) continue;
      const double lean = StemsLean(fine, leanPpi, words, line.Tag) - StemsLean(fine, leanPpi, words, line.Upright);
      const bool imitated = IsTrueTypeFontName(line.Family, ANSI_CHARSET) &&
                            InstalledFaceName(line.Family, /*Bold=*/false, /*Italic=*/true).empty() &&
                            InstalledFaceName(line.Family, /*Bold=*/true, /*Italic=*/true).empty();
      if (imitated) {
        EXPECT_NEAR(lean, ImitatedItalicSlant, 0.025) << line.Tag << " against " << line.Upright;
      } else {
        EXPECT_GT(lean, 0.1) << line.Tag << " against " << line.Upright;
      }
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

// The kind of text a family is for as fontconfig classes it: the first generic family ("serif",
// "sans-serif", "monospace") among those it stands for; empty when none is. Asked once each.
std::string KindOf(const std::string& Family) {
  static std::map<std::string, std::string> asked;
  if (auto it = asked.find(Family); it != asked.end()) return it->second;
  const std::string p = RunForOutput("fc-pattern -c '" + Family + "' family 2>/dev/null");
  std::size_t first = std::string::npos;
  std::string kind;
  for (const char* generic : {"serif", "sans-serif", "monospace"}) {
    const std::size_t at = p.find(std::string("\"") + generic + "\"");
    if (at < first) first = at, kind = generic;
  }
  return asked[Family] = kind;
}

// The family of the installed face of a PostScript name, as fontconfig lists it; empty when none.
// Asked once each.
std::string FamilyOfFace(const std::string& PostScriptName) {
  static std::map<std::string, std::string> asked;
  if (auto it = asked.find(PostScriptName); it != asked.end()) return it->second;
  const std::string f = RunForOutput("fc-list ':postscriptname=" + PostScriptName + "' family 2>/dev/null");
  return asked[PostScriptName] = f.substr(0, f.find_first_of(",\n"));
}

// Each family reaches paper in faces of its kind on every road, in every style: a serif stays a
// serif where the machine lacks the family, or has it only in faces the PDF writer cannot embed
// (it then embeds the face the page shows, or an installed face of the same kind): "DejaVu Serif"
// and "Liberation Serif" are never set in a sans face on a machine without them.
TEST_F(PaperFaces, EveryFamilyKeepsItsKindOnEveryRoad) {
  // The kinds of the installed TrueType families: a row runs where one of its kind is installed.
  std::vector<std::string> kinds;
  std::istringstream installed(RunForOutput("fc-list :fontformat=TrueType family 2>/dev/null"));
  for (std::string family; std::getline(installed, family);) {
    const std::string kind = KindOf(family.substr(0, family.find(',')));
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  }
  int ran = 0;
  for (const char16_t* family : {u"DejaVu Serif", u"DejaVu Sans", u"DejaVu Sans Mono", u"Liberation Serif",
                                 u"Liberation Sans", u"Liberation Mono"}) {
    const std::string name = UnicodeToUtf8(family), kind = KindOf(name);
    SCOPED_TRACE(name + ", " + kind);
    if (kind.empty() || std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) continue;
    ++ran;
    TCustomViroZereEdit* E = SRV->GetViroZereEdit();
    TRVStyle* sheet = E->GetStyle();
    E->Clear();
    for (int style = 0; style < 4; ++style) {
      TFontInfo* f = sheet->TextStyles()->Add();
      f->Assign(sheet->TextStyles()->Items(0));
      f->FontName = family;
      if (style & 1) f->Style.Include(fsBold);
      if (style & 2) f->Style.Include(fsItalic);
      E->AddNL(u"Kind of letters" + UnicodeString(Letters), sheet->TextStyles()->Count() - 1, 0);
    }
    LayOutControlPages(*SRV);
    SRV->GetPageProperty()->PageNoVisible = false;
    for (const auto& [road, kindOfRoad] : Roads) {
      SCOPED_TRACE(road);
      const std::string file = OnPaper(kindOfRoad);
      const std::string fonts = RunForOutput("pdffonts '" + file + "' 2>/dev/null");
      std::istringstream rows(fonts);
      int n = 0, faces = 0;
      for (std::string row; std::getline(rows, row);) {
        if (++n <= 2 || row.empty()) continue;
        std::string face = row.substr(0, row.find(' '));
        face = face.substr(face.find('+') + 1);
        const std::string of = FamilyOfFace(face);
        EXPECT_EQ(KindOf(of), kind) << face << " of " << of << "\n" << fonts;
        ++faces;
      }
      EXPECT_GT(faces, 0) << fonts;
    }
  }
  if (ran == 0) GTEST_SKIP() << "no TrueType face of the families' kinds is installed";
}

}  // namespace paper_faces

namespace paper_faces {

// The PostScript names of the faces the font layer draws a text's characters with in a family
// (the family's own or the fallback faces the screen takes them from); empty when a character has
// no installed face, or when the face the system gives the family has outlines of another kind than
// TrueType (whose text reaches paper in a TrueType face of its kind instead).
std::set<std::string> FacesDrawing(const char16_t* Family, const std::u16string& Text) {
  if (RunForOutput("fc-match -f '%{fontformat}' '" + UnicodeToUtf8(Family) + "' 2>/dev/null") != "TrueType") return {};
  std::set<std::string> faces;
  for (char16_t c : Text) {
    if (c == u' ') continue;
    TTrueTypeFaceEntry face;
    if (!TrueTypeFaceForCharacter(Family, /*bold=*/false, /*italic=*/false, c, face)) return {};
    faces.insert(InstalledFaceName(face.Family.c_str(), face.Weight >= 600, face.Italic));
  }
  return faces;
}

// Every script on paper is drawn from the face the screen draws it with: in a family that has it,
// in a family the machine lacks, and in a family whose fallback faces give the letters; exported
// and printed to a file, it is the text it was typed as, in a file every reader accepts: no
// fallback face's glyph numbers drawn with the family's own face (wrong letters, empty boxes), a
// Devanagari conjunct reads as itself and an Arabic letter as itself, not its presentation form.
TEST_F(PaperFaces, EveryScriptIsTextInTheFaceTheScreenDrawsItWith) {
  struct TScript {
    const char* Tag;
    const char16_t* Text;
    const char16_t* Own;       // a family that has the script
    const char16_t* Fallback;  // an installed family that lacks it
    bool RightToLeft = false;
  } const scripts[] = {
      {"Latin", u"d\u00E9j\u00E0 vu \u0153uvre \u00E7a", u"Liberation Sans", u"Lohit Devanagari"},
      {"Cyrillic", u"\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440", u"Liberation Serif",
       u"Lohit Devanagari"},
      {"Greek", u"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u03BA\u03CC\u03C3\u03BC\u03B5", u"DejaVu Serif",
       u"Lohit Devanagari"},
      {"Devanagari", u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F",
       u"Lohit Devanagari", u"Arial"},
      {"Cjk", u"\u4E2D\u6587\u5B57", u"WenQuanYi Micro Hei", u"Arial"},
      {"Arabic", u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", u"DejaVu Sans", u"Arial",
       true},
      // As typed into a new document.
      {"Typed", u"\u4E2D\u6587\u5B57 \u0928\u092E\u0938\u094D\u0924\u0947 end", u"Arial", u"Liberation Serif"},
  };
  struct TLine {
    std::string Text;  // as typed, tag first
    std::set<std::string> Faces;
    bool RightToLeft;
  };
  std::vector<TLine> lines;
  TCustomViroZereEdit* E = SRV->GetViroZereEdit();
  TRVStyle* sheet = E->GetStyle();
  E->Clear();
  for (const TScript& script : scripts) {
    const std::pair<const char*, const char16_t*> families[] = {
        {"Own", script.Own}, {"Missing", u"Frutiger"}, {"Fallback", script.Fallback}};
    for (const auto& [kind, family] : families) {
      const std::string tag = std::string(script.Tag) + kind;
      const std::u16string text = Utf8ToUnicode(tag) + u" " + script.Text;
      std::set<std::string> faces = FacesDrawing(family, text);
      if (faces.empty() || faces.count("")) continue;  // a character no installed face has
      TFontInfo* f = sheet->TextStyles()->Add();
      f->Assign(sheet->TextStyles()->Items(0));
      f->FontName = family;
      E->AddNL(text, sheet->TextStyles()->Count() - 1, 0);
      lines.push_back({UnicodeToUtf8(text), std::move(faces), script.RightToLeft});
    }
  }
  if (lines.empty()) GTEST_SKIP() << "no installed face has these scripts";
  LayOutControlPages(*SRV);
  SRV->GetPageProperty()->PageNoVisible = false;
  for (const auto& [road, kindOfRoad] : Roads) {
    SCOPED_TRACE(road);
    const std::string file = OnPaper(kindOfRoad);
    // The text without the marks of direction the reader puts around right-to-left runs.
    std::string text = RunForOutput("pdftotext '" + file + "' -");
    for (const char* mark : {"\u202A", "\u202B", "\u202C", "\u202D", "\u202E"})
      for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, 3);
    const std::string fonts = RunForOutput("pdffonts '" + file + "'");
    std::set<std::string> expected;
    for (const TLine& line : lines) {
      // Careful metafile printing draws a run from its characters, which a right-to-left run
      // reaches a PDF file without its shaping (see the README).
      if (!(line.RightToLeft && kindOfRoad == 0)) {
        EXPECT_NE(text.find(line.Text + "\n"), std::string::npos) << line.Text << "\n" << text;
      }
      expected.insert(line.Faces.begin(), line.Faces.end());
    }
    EXPECT_EQ(RunForOutput("qpdf --check '" + file + "' >/dev/null 2>&1 && echo ok"), "ok\n");
    // The faces the screen draws with, each embedded, and no other.
    std::set<std::string> embedded;
    std::istringstream rows(fonts);
    int n = 0;
    for (std::string row; std::getline(rows, row);) {
      if (++n <= 2 || row.empty()) continue;
      std::string face = row.substr(0, row.find(' '));
      embedded.insert(face.substr(face.find('+') + 1));
      EXPECT_NE(row.find(" yes "), std::string::npos) << row;
    }
    EXPECT_EQ(embedded, expected) << fonts;
  }
}

}  // namespace paper_faces
