// A table's borders and the spacing between its cells, saved by the program and opened again by
// its own readers (RTF and HTML): the table's and the cells' border styles, widths and colours and
// the spacing between the cells and around them come back as they were, so that a table drawn
// with double lines (borders around the table and around each cell, apart) stays double and a grid
// of single lines stays single. The DOCX of each is read by python's XML reader: the package
// carries the spacing and the borders. (The program opens a DOCX through the office suite, whose
// tables have no spacing between cells: that road keeps single lines only, as the README says.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/html/RVHtmlFile.h"
#include "platform/base/SysUtils.h"

namespace {

struct TBorderKind {
  const char* Name;
  TRVTableBorderStyle TableStyle, CellStyle;
  int BorderWidth, CellBorderWidth, Spacing;  // in the sheet's pixels
  TColor Color;
  // The package's table as ReadDocX prints it.
  const char* DocX;
};

const TBorderKind Kinds[] = {
    {"double lines", rvtbColor, rvtbColor, 1, 1, 2, clBlack,
     "spacing=15 top,left,bottom,right,insideH,insideV=single/6/000000"},
    {"double lines, thick outside, coloured", rvtbColor, rvtbColor, 3, 1, 4, static_cast<TColor>(0x800000),
     "spacing=30 top,left,bottom,right=single/18/000080 insideH,insideV=single/6/000080"},
    {"single grid", rvtbColor, rvtbColor, 1, 1, -1, clBlack,
     "spacing=-8 top,left,bottom,right,insideH,insideV=single/6/000000"},
};

// Prints the first table of a DOCX package: its cell spacing ("spacing=15"), the table's borders
// and the first cell's own borders, sides alike joined ("top,left=single/6/000000").
const char* const ReadDocX = R"PY(
import sys, zipfile
import xml.etree.ElementTree as ET
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("word/document.xml"))
tbl = root.find(".//" + W + "tbl")
pr = tbl.find(W + "tblPr")
sp = pr.find(W + "tblCellSpacing")
out = ["spacing=" + (sp.get(W + "w") if sp is not None else "none")]
def sides(borders, prefix):
    if borders is None:
        return
    groups = {}
    for b in borders:
        value = "/".join(b.get(W + a, "") for a in ("val", "sz", "color"))
        groups.setdefault(value, []).append(b.tag[len(W):])
    for value, names in groups.items():
        out.append(prefix + ",".join(names) + "=" + value)
sides(pr.find(W + "tblBorders"), "")
tc = tbl.find(".//" + W + "tc/" + W + "tcPr")
sides(tc.find(W + "tcBorders") if tc is not None else None, "cell ")
print(" ".join(out))
)PY";

// The table's borders and spacing as one line; a cell's own border colour stands for the table's.
std::string Look(TRVTableItemInfo* T) {
  auto hex = [](TColor c) {
    char b[16];
    std::snprintf(b, sizeof b, "#%06X", static_cast<unsigned>(ColorToRGB(c)) & 0xFFFFFFu);
    return std::string(b);
  };
  const TColor own = T->GetCells(0, 0)->GetBorderColor();
  const TColor cells = own != clNone ? own : T->GetColor(rvtcCellBorderColor);
  return "table " + std::to_string(static_cast<int>(T->GetBorderStyle())) + " w" + std::to_string(T->GetBorderWidth()) +
         " " + hex(T->GetColor(rvtcBorderColor)) + "; cells " +
         std::to_string(static_cast<int>(T->GetCellBorderStyle())) + " w" + std::to_string(T->GetCellBorderWidth()) +
         " " + hex(cells) + "; spacing " + std::to_string(T->GetCellHSpacing()) + "x" +
         std::to_string(T->GetCellVSpacing()) + " around " + std::to_string(T->GetBorderHSpacing()) + "x" +
         std::to_string(T->GetBorderVSpacing());
}

TRVTableItemInfo* FirstTable(TViroZere& V) {
  for (int i = 0; i < V.GetItemCount(); ++i)
    if (auto* t = dynamic_cast<TRVTableItemInfo*>(V.GetItem(i))) return t;
  return nullptr;
}

std::string Output(const std::string& Command) {
  std::string r;
  if (FILE* p = popen(Command.c_str(), "r")) {
    char buf[512];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.append(buf, n);
    pclose(p);
  }
  while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
  return r;
}

struct TableBordersReadBack : ::testing::Test {
  std::filesystem::path Dir;
  TRVStyle Sheet{nullptr}, ReadSheet{nullptr};
  TViroZere V{nullptr}, Read{nullptr};

  void SetUp() override {
    char tmpl[] = "/tmp/tavrelo-borders-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Dir = tmpl;
    V.SetBounds(0, 0, 600, 400);
    V.SetStyle(&Sheet);
    Read.SetBounds(0, 0, 600, 400);
    Read.SetStyle(&ReadSheet);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
  // A paragraph, a 2 x 2 table of the kind and a paragraph.
  std::string Make(const TBorderKind& K) {
    V.Clear();
    V.AddNL(u"Before", 0, 0);
    auto table = TRVTableItemInfo::CreateEx(2, 2, V.GetRVData());
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        table->GetCells(r, c)->Clear();
        table->GetCells(r, c)->AddNL(std::u16string(1, char16_t(u'a' + 2 * r + c)), 0, 0);
        table->GetCells(r, c)->SetBestWidth(150);
      }
    table->SetBorderStyle(K.TableStyle);
    table->SetCellBorderStyle(K.CellStyle);
    table->SetBorderWidth(K.BorderWidth);
    table->SetCellBorderWidth(K.CellBorderWidth);
    table->SetCellHSpacing(K.Spacing);
    table->SetCellVSpacing(K.Spacing);
    table->SetBorderHSpacing(std::max(0, K.Spacing));
    table->SetBorderVSpacing(std::max(0, K.Spacing));
    for (TRVTableColorProperty c :
         {rvtcBorderColor, rvtcBorderLightColor, rvtcCellBorderColor, rvtcCellBorderLightColor})
      table->SetColor(c, K.Color);
    const std::string look = Look(table.get());
    V.GetRVData()->AddItem(u"", std::move(table));
    V.AddNL(u"After", 0, 0);
    V.Format();
    return look;
  }
  std::string Reopened(bool Html, const std::filesystem::path& File) {
    Read.Clear();
    if (!(Html ? RVLoadHTMLFile(File.u16string(), &Read) : Read.LoadRTF(File.u16string()))) return "<not read>";
    TRVTableItemInfo* t = FirstTable(Read);
    return t ? Look(t) : "<no table>";
  }
};

TEST_F(TableBordersReadBack, TheProgramsOwnFilesKeepTheBordersAndTheSpacing) {
  std::ofstream(Dir / "docx.py") << ReadDocX;
  TRVSaveOptions utf8;
  utf8.Include(rvsoUTF8);
  for (const TBorderKind& K : Kinds) {
    SCOPED_TRACE(K.Name);
    const std::string want = Make(K);
    ASSERT_TRUE(V.SaveRTF((Dir / "t.rtf").u16string(), false));
    EXPECT_EQ(Reopened(false, Dir / "t.rtf"), want) << "RTF";
    ASSERT_TRUE(V.SaveHTMLEx((Dir / "t.html").u16string(), u"t", u"", utf8));
    EXPECT_EQ(Reopened(true, Dir / "t.html"), want) << "HTML";
    ASSERT_TRUE(V.SaveDocX((Dir / "t.docx").u16string(), false));
    EXPECT_EQ(Output("python3 '" + (Dir / "docx.py").string() + "' '" + (Dir / "t.docx").string() + "' 2>&1"), K.DocX)
        << "DOCX";
  }
}

}  // namespace
