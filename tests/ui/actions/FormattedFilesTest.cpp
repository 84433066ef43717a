// Text formatted by the character and paragraph commands (bold, italic, a text colour, centring, a
// left indent), saved as RTF and as DOCX and read back by LibreOffice headless (converted to flat
// ODF): every paragraph keeps its attributes; a numbered list restarted in its middle keeps its
// numbers in LibreOffice's text export. Skipped when LibreOffice (soffice) is not installed
// (scripts/setup.sh --corpus).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/document/RVMarkerItem.h"
#include "engine/styles/ListInfo.h"
#include "support/OfficeSuite.h"
#include "support/TableActionsTestUtil.h"
#include "ui/actions/RVAFontActions.h"
#include "ui/actions/RVAParaActions.h"

namespace formatted_files_test {

// Prints each paragraph of a flat ODF file as "text;b=weight;i=style;c=colour;a=align;ml=margin",
// the character attributes of its first run (its span's style over the paragraph's own).
const char* const ReadParagraphs = R"PY(
import sys
import xml.etree.ElementTree as ET
S = "{urn:oasis:names:tc:opendocument:xmlns:style:1.0}"
FO = "{urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0}"
X = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
root = ET.parse(sys.argv[1]).getroot()
styles = {}
for st in root.iter(S + "style"):
    props = {}
    for child in st:
        for k, v in child.attrib.items():
            if k.startswith(FO):
                props[k[len(FO):]] = v
    styles[st.get(S + "name")] = props
for p in root.iter(X + "p"):
    text = "".join(p.itertext())
    if not text:
        continue
    props = dict(styles.get(p.get(X + "style-name"), {}))
    span = p.find(X + "span")
    if span is not None:
        props.update(styles.get(span.get(X + "style-name"), {}))
    print("%s;b=%s;i=%s;c=%s;a=%s;ml=%s" % (text, props.get("font-weight", ""), props.get("font-style", ""),
          props.get("color", "").lower(), props.get("text-align", ""), props.get("margin-left", "")))
)PY";

struct FormattedFiles : TableEditorFixture {
  std::string Dir;
  void SetUp() override {
    if (std::system("command -v soffice > /dev/null 2>&1") != 0)
      GTEST_SKIP() << "LibreOffice (soffice) is not installed: scripts/setup.sh --corpus installs it";
    TableEditorFixture::SetUp();
    char tmpl[] = "/tmp/tavrelo-formatted-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Dir = tmpl;
  }
  void TearDown() override {
    TableEditorFixture::TearDown();
    if (!Dir.empty()) std::system(("rm -rf '" + Dir + "'").c_str());
  }
  // Converts Files in one run of the office (starting it takes most of the time) to Format, into
  // Dir/out; false on failure.
  bool Convert(const std::vector<std::string>& Files, const std::string& Format) {
    std::string Cmd = "cd '" + Dir + "' && timeout 180 " + OfficeSuiteCommand(Dir + "/profile") +
                      " --headless --convert-to " + Format + " --outdir '" + Dir + "/out'";
    for (const std::string& F : Files) Cmd += " '" + F + "'";
    return std::system((Cmd + " > '" + Dir + "/soffice.log' 2>&1").c_str()) == 0;
  }
  std::vector<std::string> ReadBack(const std::string& File) {
    if (!Convert({File}, "fodt")) return {"<conversion failed>"};
    std::ofstream(Dir + "/paras.py") << ReadParagraphs;
    const std::string Base = File.substr(File.rfind('/') + 1, File.rfind('.') - File.rfind('/') - 1);
    const std::string Read =
        "python3 '" + Dir + "/paras.py' '" + Dir + "/out/" + Base + ".fodt' > '" + Dir + "/paras.txt' 2>&1";
    if (std::system(Read.c_str()) != 0) return {"<reading failed>"};
    std::ifstream in(Dir + "/paras.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The value after "key=" in a read-back line.
  static std::string Field(const std::string& Line, const std::string& Key) {
    const std::size_t at = Line.find(";" + Key + "=");
    if (at == std::string::npos) return "<none>";
    const std::size_t from = at + Key.size() + 2;
    return Line.substr(from, Line.find(';', from) - from);
  }
};

TEST_F(FormattedFiles, RTFAndDOCXKeepCharacterAndParagraphAttributes) {
  Editor.AddNL(u"Strong words", 0, 0);
  Editor.AddNL(u"In the middle", 0, 0);
  Editor.AddNL(u"Moved right", 0, 0);
  Editor.Format();
  Editor.SetSelectionBounds(0, 1, 0, 13);
  TrvActionFontBold Bold(nullptr);
  TrvActionFontItalic Italic(nullptr);
  ASSERT_TRUE(Run(Bold));
  ASSERT_TRUE(Run(Italic));
  TrvActionFontColor Color(nullptr);
  Color.SetColor(clRed);
  Color.ApplyColor(&Editor, 0);
  Editor.SetSelectionBounds(1, 3, 1, 3);
  TrvActionAlignCenter Center(nullptr);
  ASSERT_TRUE(Run(Center));
  Editor.SetSelectionBounds(2, 3, 2, 3);
  TrvActionIndentInc Indent(nullptr);
  ASSERT_TRUE(Run(Indent));

  const std::string Rtf = Dir + "/formatted.rtf", Docx = Dir + "/formatted.docx";
  ASSERT_TRUE(Editor.SaveRTF(AsciiToUnicode(Rtf), false));
  ASSERT_TRUE(Editor.SaveDocX(AsciiToUnicode(Docx), false));
  for (const std::string& File : {Rtf, Docx}) {
    const std::vector<std::string> Lines = ReadBack(File);
    ASSERT_EQ(Lines.size(), 3u) << File << ": " << (Lines.empty() ? "" : Lines[0]);
    EXPECT_EQ(Lines[0].substr(0, Lines[0].find(';')), "Strong words") << File;
    EXPECT_EQ(Field(Lines[0], "b"), "bold") << File << ": " << Lines[0];
    EXPECT_EQ(Field(Lines[0], "i"), "italic") << File << ": " << Lines[0];
    EXPECT_EQ(Field(Lines[0], "c"), "#ff0000") << File << ": " << Lines[0];
    EXPECT_EQ(Field(Lines[1], "b"), "") << File << ": " << Lines[1];
    EXPECT_EQ(Field(Lines[1], "a"), "center") << File << ": " << Lines[1];
    const std::string Margin = Field(Lines[2], "ml");
    EXPECT_GT(std::atof(Margin.c_str()), 0.0) << File << ": " << Lines[2];
    EXPECT_NE(Field(Lines[0], "a"), "center") << File << ": " << Lines[0];
  }
}

// Four paragraphs numbered by one list, the third restarted at 5 (as the numbering dialog's "start
// from" does): the program shows 1, 2, 5, 6, and so do LibreOffice's readings of the RTF and the
// DOCX written. (The program's own reading of such RTF: RTFWriteReadBack in test_formats_rtf.)
TEST_F(FormattedFiles, RTFAndDOCXKeepARestartedNumbering) {
  TRVListInfo* List = Sheet.ListStyles()->Add();
  TRVListLevel* Level = List->Levels()->Add();
  Level->ListType = rvlstDecimal;
  Level->FormatString = u"%0:s.";
  Level->Options = {rvloContinuous, rvloLevelReset};
  for (const char16_t* Text : {u"one", u"two", u"three", u"four"}) Editor.AddNL(Text, 0, 0);
  Editor.Format();
  Editor.SelectAll();
  Editor.ApplyListStyle(List->GetIndex(), 0, 1, /*AUseStartFrom=*/false, /*ARecursive=*/false);
  // The caret in "three": the restart applies to its paragraph.
  TCustomRVData* D = Editor.GetRVData();
  int Three = -1;
  for (int i = 0; i < D->ItemCount(); ++i)
    if (D->GetItemText(i) == u"three") Three = i;
  ASSERT_GT(Three, 0);
  Editor.SetSelectionBounds(Three, 1, Three, 1);
  Editor.ApplyListStyle(List->GetIndex(), 0, 5, /*AUseStartFrom=*/true, /*ARecursive=*/false);
  // The numbers each marker shows, in order.
  auto Numbers = [](TCustomRVData* Doc) {
    std::vector<std::string> r;
    for (int i = 0; i < Doc->ItemCount(); ++i)
      if (auto* M = dynamic_cast<TRVMarkerItemInfo*>(Doc->GetItem(i))) r.push_back(UnicodeToUtf8(M->DisplayString()));
    return r;
  };
  const std::vector<std::string> Shown = {"1.", "2.", "5.", "6."};
  ASSERT_EQ(Numbers(D), Shown);

  const std::string Rtf = Dir + "/restart.rtf", Docx = Dir + "/restart-docx.docx";
  ASSERT_TRUE(Editor.SaveRTF(AsciiToUnicode(Rtf), false));
  ASSERT_TRUE(Editor.SaveDocX(AsciiToUnicode(Docx), false));
  ASSERT_TRUE(Convert({Rtf, Docx}, "txt:Text"));
  for (const char* Base : {"restart", "restart-docx"}) {
    std::ifstream In(Dir + "/out/" + Base + ".txt");
    std::vector<std::string> Lines;
    for (std::string L; std::getline(In, L);) {
      if (L.compare(0, 3, "\xEF\xBB\xBF") == 0) L.erase(0, 3);
      const auto B = L.find_first_not_of(" \t\r"), E = L.find_last_not_of(" \t\r");
      if (B != std::string::npos) Lines.push_back(L.substr(B, E - B + 1));
    }
    EXPECT_EQ(Lines, (std::vector<std::string>{"1. one", "2. two", "5. three", "6. four"})) << Base;
  }
}

}  // namespace formatted_files_test
