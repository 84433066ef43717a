// Our HTML as readers without our style sheet see it: pandoc keeps bold and italic text and the
// proportions of a table's columns, LibreOffice headless (one start for both writers' pages) the
// table's width, its columns' proportions and the bold, and a table's rows one line high in a page
// with margins. Each part is skipped when its reader is not installed
// (scripts/setup.sh --corpus installs both).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../support/HTMLCheck.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/html/RVHtmlImporter.h"
#include "platform/base/SysUtils.h"
#include "support/DocTestUtil.h"
#include "support/OfficeSuite.h"

namespace {

// Plain, bold and italic text, and a table of three columns a quarter, a half and a quarter wide.
struct TReadersDoc : TTestDoc {
  TReadersDoc() : TTestDoc(3, 1) {
    Sheet.TextStyles()->Items(1)->Style = TFontStyles{fsBold};
    Sheet.TextStyles()->Items(2)->Style = TFontStyles{fsItalic};
    Doc.AddNL(u"Plain ", 0, 0);
    Doc.AddNL(u"strong", 1, -1);
    Doc.AddNL(u" and ", 0, -1);
    Doc.AddNL(u"slanted", 2, -1);
    auto table = TRVTableItemInfo::CreateEx(1, 3, &Doc);
    const int widths[] = {120, 240, 120};
    for (int c = 0; c < 3; ++c) {
      table->GetCells(0, c)->Clear();
      table->GetCells(0, c)->AddNL(c == 1 ? u"wide" : u"narrow", 0, 0);
      table->GetCells(0, c)->SetBestWidth(widths[c]);
    }
    table->SetCellHSpacing(2);
    table->SetCellVSpacing(2);
    Doc.AddItem(u"", std::move(table));
    Doc.AddNL(u"After", 0, 0);
  }
  std::string Save(bool CSS) {
    TMemoryStream m;
    int n = 0;
    TColor cur = clNone;
    TRVSaveOptions o;
    o.Include(rvsoUTF8);
    const bool ok = CSS ? Doc.SaveHTMLToStreamEx(&m, u"", nullptr, nullptr, nullptr, 0, 0, 0, 0, n, cur, clWhite, o, {},
                                                 {}, {}, u"", u"t")
                        : Doc.SaveHTMLToStream(&m, u"", nullptr, nullptr, 0, 0, 0, 0, n, clWhite, o, u"", u"t");
    EXPECT_TRUE(ok);
    return std::string(static_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.GetSize()));
  }
};

// Prints the column widths of the first table pandoc reads ("w=0.25") and the inline elements
// around the words ("Strong:strong").
const char* const PandocScript = R"PY(
import json, sys
doc = json.load(open(sys.argv[1]))
def walk(x, outer):
    if isinstance(x, dict):
        t = x.get("t")
        if t == "Table":
            for spec in x["c"][2]:
                w = spec[1]
                print("w=%.2f" % w["c"] if w.get("t") == "ColWidth" else "w=default")
        if t == "Str" and outer:
            print("%s:%s" % (outer, x["c"]))
        for v in x.values():
            walk(v, t if t in ("Strong", "Emph") else outer)
    elif isinstance(x, list):
        for v in x:
            walk(v, outer)
walk(doc["blocks"], None)
)PY";

// Prints the width of the first table in the ODF LibreOffice writes, in inches ("table=5.00"),
// its columns' widths as fractions of their sum ("w=0.25"), and "bold:word" for every span in a
// bold style.
const char* const OfficeScript = R"PY(
import re, sys, zipfile
import xml.etree.ElementTree as ET
S = "{urn:oasis:names:tc:opendocument:xmlns:style:1.0}"
FO = "{urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0}"
T = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
TB = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("content.xml"))
widths, bold, tables = {}, set(), {}
def inches(v):
    n = float(re.sub("[^0-9.]", "", v))
    return n / 2.54 if v.endswith("cm") else n / 25.4 if v.endswith("mm") else n / 72 if v.endswith("pt") else n
for st in root.iter(S + "style"):
    for p in st:
        if p.tag == S + "table-properties" and p.get(S + "width"):
            tables[st.get(S + "name")] = inches(p.get(S + "width"))
        w = p.get(S + "column-width") or p.get(S + "rel-column-width")
        if w:
            widths[st.get(S + "name")] = float(re.sub("[^0-9.]", "", w))
        if p.get(FO + "font-weight") == "bold":
            bold.add(st.get(S + "name"))
table = next(root.iter(TB + "table"), None)
cols = []
if table is not None:
    print("table=%.2f" % tables.get(table.get(TB + "style-name"), 0))
    for c in table.iter(TB + "table-column"):
        cols += [widths.get(c.get(TB + "style-name"), 0)] * int(c.get(TB + "number-columns-repeated", "1"))
total = sum(cols)
for c in cols:
    print("w=%.2f" % (c / total if total else 0))
for span in root.iter(T + "span"):
    if span.get(T + "style-name") in bold:
        print("bold:" + "".join(span.itertext()))
)PY";

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> r;
  std::size_t from = 0;
  for (std::size_t at; (at = Text.find('\n', from)) != std::string::npos; from = at + 1)
    r.push_back(Text.substr(from, at - from));
  if (from < Text.size()) r.push_back(Text.substr(from));
  return r;
}

bool Has(const std::vector<std::string>& Lines, const std::string& Line) {
  for (const std::string& l : Lines)
    if (l == Line) return true;
  return false;
}

// The widths ("w=...") read, in order.
std::vector<double> Widths(const std::vector<std::string>& Lines) {
  std::vector<double> r;
  for (const std::string& l : Lines)
    if (l.rfind("w=", 0) == 0) r.push_back(l == "w=default" ? -1 : std::atof(l.c_str() + 2));
  return r;
}

void ExpectQuarterHalfQuarter(const std::vector<double>& W, const std::string& Who) {
  ASSERT_EQ(W.size(), 3u) << Who;
  EXPECT_NEAR(W[0], 0.25, 0.03) << Who;
  EXPECT_NEAR(W[1], 0.5, 0.03) << Who;
  EXPECT_NEAR(W[2], 0.25, 0.03) << Who;
}

}  // namespace

TEST(HTMLOtherReaders, PandocKeepsEmphasisAndColumnWidths) {
  if (!PandocPresent()) GTEST_SKIP() << "pandoc is not installed: scripts/setup.sh --corpus installs it";
  TReadersDoc d;
  const std::string script = WriteHTMLCheckFile("pandoc-read.py", PandocScript);
  for (const bool css : {true, false}) {
    SCOPED_TRACE(css ? "CSS writer" : "attribute writer");
    const std::string page = WriteHTMLCheckFile(css ? "readers-css.html" : "readers-attr.html", d.Save(css));
    const std::string json = page + ".json";
    ASSERT_EQ(std::system(("pandoc -f html -t json '" + page + "' > '" + json + "' 2>/dev/null").c_str()), 0);
    const std::vector<std::string> read = Lines(RunForOutput("python3 '" + script + "' '" + json + "' 2>&1"));
    EXPECT_TRUE(Has(read, "Strong:strong")) << page;
    EXPECT_TRUE(Has(read, "Emph:slanted")) << page;
    EXPECT_FALSE(Has(read, "Strong:Plain"));
    ExpectQuarterHalfQuarter(Widths(read), "pandoc");
  }
}

TEST(HTMLOtherReaders, LibreOfficeKeepsColumnWidthsAndBold) {
  if (!HTMLToolAvailable("command -v soffice"))
    GTEST_SKIP() << "LibreOffice (soffice) is not installed: scripts/setup.sh --corpus installs it";
  TReadersDoc d;
  const std::string css = WriteHTMLCheckFile("office-css.html", d.Save(/*CSS=*/true));
  const std::string attr = WriteHTMLCheckFile("office-attr.html", d.Save(/*CSS=*/false));
  const std::string dir = std::string(TAVRELO_TEST_OUTPUT) + "/office-html";
  std::system(("rm -rf '" + dir + "'").c_str());
  // As the office opens a page: its web document, kept as a text document.
  const std::string convert = "timeout 180 " + OfficeSuiteCommand(dir + "/profile") +
                              " --headless --convert-to odt --outdir '" + dir + "' '" + css + "' '" + attr + "' > '" +
                              dir + ".log' 2>&1";
  ASSERT_EQ(std::system(convert.c_str()), 0);
  const std::string script = WriteHTMLCheckFile("office-read.py", OfficeScript);
  for (const char* name : {"office-css", "office-attr"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> read =
        Lines(RunForOutput("python3 '" + script + "' '" + dir + "/" + name + ".odt' 2>&1"));
    ExpectQuarterHalfQuarter(Widths(read), name);
    // As wide as its cells ask (480 pixels, five inches, and the spacing), not fitted to its text.
    double inches = 0;
    for (const std::string& l : read)
      if (l.rfind("table=", 0) == 0) inches = std::atof(l.c_str() + 6);
    EXPECT_NEAR(inches, 5.1, 0.3) << name;
    EXPECT_TRUE(Has(read, "bold:strong")) << name;
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

// A table in a page with margins, from the CSS writer: the program reads the margins and the cells
// back as they were, and LibreOffice, opening the page as a text document, lays each row out on
// one line with its words whole (the body's margins must not reach the cells).
TEST(HTMLOtherReaders, ATablesRowsStayOneLineAndThePagesMarginsComeBack) {
  TRVStyle sheet(nullptr);
  TViroZere v(nullptr);
  v.SetBounds(0, 0, 800, 600);
  v.SetStyle(&sheet);
  v.SetTopMargin(96);
  v.SetRightMargin(120);
  v.SetBottomMargin(90);
  v.SetLeftMargin(110);
  v.AddNL(u"Before the table", 0, 0);
  const char16_t* const words[] = {u"North", u"South", u"East", u"West", u"Up", u"Down", u"Left", u"Right", u"Middle"};
  auto table = TRVTableItemInfo::CreateEx(3, 3, v.GetRVData());
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      table->GetCells(r, c)->Clear();
      table->GetCells(r, c)->AddNL(words[r * 3 + c], 0, 0);
    }
  v.GetRVData()->AddItem(u"", std::move(table));
  v.AddNL(u"After the table", 0, 0);
  const std::string page = std::string(TAVRELO_TEST_OUTPUT) + "/table-rows.html";
  TRVSaveOptions utf8;
  utf8.Include(rvsoUTF8);
  ASSERT_TRUE(v.SaveHTMLEx(Utf8ToUnicode(page), u"Table", u"img", utf8));

  // The program.
  {
    TRVStyle backSheet(nullptr);
    TViroZere back(nullptr);
    back.SetStyle(&backSheet);
    TRvHtmlImporter importer(nullptr);
    ASSERT_TRUE(importer.LoadFromFile(Utf8ToUnicode(page), &back));
    EXPECT_EQ(back.GetTopMargin(), 96);
    EXPECT_EQ(back.GetRightMargin(), 120);
    EXPECT_EQ(back.GetBottomMargin(), 90);
    EXPECT_EQ(back.GetLeftMargin(), 110);
    TRVTableItemInfo* read = nullptr;
    for (int i = 0; i < back.GetItemCount() && !read; ++i)
      read = dynamic_cast<TRVTableItemInfo*>(back.GetRVData()->GetItem(i));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->RowCount(), 3);
    ASSERT_EQ(read->ColCount(), 3);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(read->GetCells(r, c)->GetItemTextW(0), words[r * 3 + c]);
  }

  // LibreOffice.
  if (!HTMLToolAvailable("command -v soffice") || !HTMLToolAvailable("command -v pdftotext")) {
    std::printf("LibreOffice (soffice) or pdftotext is not installed: the page is not read by the office\n");
    return;
  }
  const std::string dir = std::string(TAVRELO_TEST_OUTPUT) + "/office-table-rows";
  std::system(("rm -rf '" + dir + "'").c_str());
  const std::string convert = "timeout 180 " + OfficeSuiteCommand(dir + "/profile") +
                              " --headless --infilter=\"HTML (StarWriter)\" --convert-to pdf --outdir '" + dir + "' '" +
                              page + "' > '" + dir + ".log' 2>&1";
  ASSERT_EQ(std::system(convert.c_str()), 0);
  std::vector<std::string> rows;
  for (std::string line : Lines(RunForOutput("pdftotext -layout '" + dir + "/table-rows.pdf' - 2>&1"))) {
    std::string words;
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t from = line.find_first_not_of(" \f", at);
      if (from == std::string::npos) break;
      at = line.find(' ', from);
      words += (words.empty() ? "" : " ") + line.substr(from, at - from);
    }
    if (!words.empty()) rows.push_back(words);
  }
  const std::vector<std::string> want = {"Before the table", "North South East", "West Up Down", "Left Right Middle",
                                         "After the table"};
  EXPECT_EQ(rows, want);
  std::system(("rm -rf '" + dir + "' '" + dir + ".log'").c_str());
}
