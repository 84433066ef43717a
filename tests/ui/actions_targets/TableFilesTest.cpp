// A table made and edited by the table commands (inserted through the insert dialog, cells merged
// across columns and across rows, a row inserted), saved as RTF and as DOCX and read back by
// LibreOffice headless (converted to flat ODF): the same grid, merged cells included, and the same
// cell texts. Skipped when LibreOffice (soffice) is not installed (scripts/setup.sh --corpus).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/OfficeSuite.h"
#include "support/TableActionsTestUtil.h"
#include "ui/actions/RVAInsertTable.h"
#include "ui/actions/RVATableActions.h"
#include "ui/actions/dialogs/RVInsTableDlg.h"

namespace {

// Prints each table of a flat ODF file as its grid: rows joined by "/", cells by "|", a covered
// cell as "-", a cell's paragraphs joined by "~".
const char* const ReadGrid = R"PY(
import sys
import xml.etree.ElementTree as ET
T = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
X = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
root = ET.parse(sys.argv[1]).getroot()
def text(e):
    return "~".join("".join(p.itertext()) for p in e.iter(X + "p"))
for t in root.iter(T + "table"):
    rows = []
    for r in t.iter(T + "table-row"):
        cells = []
        for c in r:
            if c.tag == T + "table-cell":
                cells.append(text(c))
            elif c.tag == T + "covered-table-cell":
                cells.append("-")
        rows.append("|".join(cells))
    print("/".join(rows))
)PY";

// The grid as the reader prints it: a cell's paragraphs joined by "~".
std::string Utf8(const std::u16string& s) {
  std::string r = UnicodeToUtf8(s);
  for (std::size_t at; (at = r.find("\r\n")) != std::string::npos;) r.replace(at, 2, "~");
  return r;
}

struct TableFiles : TableEditorFixture {
  std::string Dir;
  void SetUp() override {
    if (std::system("command -v soffice > /dev/null 2>&1") != 0)
      GTEST_SKIP() << "LibreOffice (soffice) is not installed: scripts/setup.sh --corpus installs it";
    TableEditorFixture::SetUp();
    char tmpl[] = "/tmp/tavrelo-tablefiles-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Dir = tmpl;
  }
  void TearDown() override {
    TableEditorFixture::TearDown();
    if (!Dir.empty()) std::system(("rm -rf '" + Dir + "'").c_str());
  }
  // What LibreOffice reads from File: the grid of its first table.
  std::string ReadBack(const std::string& File) {
    const std::string Convert = "cd '" + Dir + "' && timeout 180 " + OfficeSuiteCommand(Dir + "/profile") +
                                " --headless --convert-to fodt --outdir '" + Dir + "/out' '" + File + "' > '" + Dir +
                                "/soffice.log' 2>&1";
    if (std::system(Convert.c_str()) != 0) return "<conversion failed>";
    std::ofstream(Dir + "/grid.py") << ReadGrid;
    const std::string Base = File.substr(File.rfind('/') + 1, File.rfind('.') - File.rfind('/') - 1);
    const std::string Read =
        "python3 '" + Dir + "/grid.py' '" + Dir + "/out/" + Base + ".fodt' > '" + Dir + "/grid.txt' 2>&1";
    if (std::system(Read.c_str()) != 0) return "<reading failed>";
    std::ifstream in(Dir + "/grid.txt");
    std::string Line;
    std::getline(in, Line);
    return Line;
  }
};

TEST_F(TableFiles, RTFAndDOCXReadBackWithTheSameGrid) {
  Editor.AddNL(u"before", 0, 0);
  Editor.Format();
  Editor.SetSelectionBounds(0, 6, 0, 6);
  TrvActionInsertTable Insert(nullptr);
  TDlgForm::ShowModalHook = [](TDlgForm& F) {
    auto& d = dynamic_cast<TfrmRVInsTable&>(F);
    d.seColumns->SetValue(3);
    d.seRows->SetValue(3);
    d.btnOk->Click();
  };
  ASSERT_TRUE(Run(Insert));
  TRVTableItemInfo* T = FirstTable();
  ASSERT_NE(T, nullptr);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      T->EditCell(r, c);
      Editor.GetTopLevelEditor()->InsertText(std::u16string{char16_t(u'a' + r * 3 + c)});
    }
  // Two cells of the first row merged, a row inserted below the second row, and the last
  // column's cells of the last two rows merged.
  T->Select(0, 0, 0, 1);
  TrvActionTableMergeCells Merge(nullptr);
  ASSERT_TRUE(Run(Merge));
  T->EditCell(1, 0);
  TrvActionTableInsertRowsBelow Below(nullptr);
  ASSERT_TRUE(Run(Below));
  T->Select(2, 2, 1, 0);
  ASSERT_TRUE(Run(Merge));
  T->Select(0, 0, 0, 0);
  const std::string Expected = Utf8(Grid(T));
  EXPECT_EQ(Expected, "a~b|-|c/d|e|f/||~i/g|h|-") << "the grid the commands made";

  const std::string Rtf = Dir + "/table.rtf", Docx = Dir + "/table.docx";
  ASSERT_TRUE(Editor.SaveRTF(AsciiToUnicode(Rtf), false));
  ASSERT_TRUE(Editor.SaveDocX(AsciiToUnicode(Docx), false));
  EXPECT_EQ(ReadBack(Rtf), Expected);
  EXPECT_EQ(ReadBack(Docx), Expected);
}

}  // namespace
