// The RTF corpus (LibreOffice's and pandoc's RTF, and hand-made files) read into documents:
// every file loads without error; the document's text (cells in order, list numbers, note
// references) equals LibreOffice's text export; table grids and link targets equal what pandoc's
// reading shows (NAME.pandoc, taken from NAME.json by make_doc_fixtures.sh); and the runs of the
// mixed file carry LibreOffice's bold, italic, underline, size, font and colour (lo_mixed.runs,
// from its flat ODF export).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <regex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RTFDocTestUtil.h"
#include "engine/document/RVLabelItem.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"

namespace {

const std::string DocCorpusDir = std::string(TAVRELO_TEST_DATA) + "/rtf/";

std::string ReadCorpusFile(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> DocLines(const std::string& Text) {
  std::vector<std::string> r;
  std::stringstream s(Text);
  for (std::string line; std::getline(s, line);) r.push_back(line);
  return r;
}

std::vector<std::string> DocCorpusFiles() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(DocCorpusDir, ec))
    if (e.path().extension() == ".rtf") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The walk over a document in reading order: main text, each table's cells row by row.
struct TDocWalk {
  std::u16string Text;  // paragraphs and line breaks as "\n", tabs as "\t"
  int Paragraphs = 0;   // non-empty paragraphs of the main text
  std::vector<std::string> Tables, ListItems, Links;
  int Footnotes = 0;

  void Walk(TCustomRVData& D, TRVStyle& Sheet, bool Main) {
    bool paraHasText = false;
    for (int i = 0; i < D.ItemCount(); ++i) {
      TCustomRVItemInfo* it = D.GetItem(i);
      if (i > 0 && !it->GetSameAsPrev()) {
        Text += u"\n";
        if (Main && paraHasText && !it->GetBR()) ++Paragraphs;
        if (!it->GetBR()) paraHasText = false;
      }
      if (it->StyleNo >= 0) {
        const TRVUnicodeString& t = D.GetItemTextW(i);
        Text += t;
        paraHasText = paraHasText || !t.empty();
        TFontInfo* fi = Sheet.TextStyles()->Items(it->StyleNo);
        if (fi->Jump && !it->Tag.empty() && (Links.empty() || i == 0 || D.GetItem(i - 1)->Tag != it->Tag))
          Links.push_back(UnicodeToUtf8(it->Tag));
      } else if (it->StyleNo == ItemKindTab) {
        Text += u"\t";
      } else if (it->StyleNo == ItemKindListMarker) {
        auto* m = static_cast<TRVMarkerItemInfo*>(it);
        Text += m->DisplayString() + u" ";
        if (Main) ListItems.push_back("list " + std::to_string(m->Level + 1) + " " + UnicodeToUtf8(m->DisplayString()));
      } else if (auto* label = dynamic_cast<TRVLabelItemInfo*>(it)) {
        // Note references and sequence numbers: the text they show. Page numbers and counts have
        // no value before pagination; the corpus documents fit on one page, which is what the
        // office's export shows.
        if (it->StyleNo == ItemKindPageNumber || it->StyleNo == ItemKindPageCount)
          Text += u"1";
        else
          Text += label->GetText();
        if (it->StyleNo == ItemKindFootnote) ++Footnotes;
      } else if (it->StyleNo == ItemKindFootnote) {
        ++Footnotes;
      } else if (auto* table = dynamic_cast<TRVTableItemInfo*>(it)) {
        std::string grid = "table " + std::to_string(table->RowCount()) + " " + std::to_string(table->ColCount());
        for (int r = 0; r < table->RowCount(); ++r)
          for (int c = 0; c < table->ColCount(); ++c)
            if (TRVTableCellData* cell = table->GetCells(r, c)) {
              if (cell->GetRowSpan() > 1 || cell->GetColSpan() > 1)
                grid += " span " + std::to_string(r) + " " + std::to_string(c) + " " +
                        std::to_string(cell->GetRowSpan()) + " " + std::to_string(cell->GetColSpan());
              Text += u"\n";
              Walk(*cell, Sheet, false);
            }
        Tables.push_back(grid);
        paraHasText = false;
      }
    }
    if (Main && paraHasText) ++Paragraphs;
  }
};

struct TLoadedDoc {
  TRTFDoc D;
  TRVRTFErrorCode Code;
  TDocWalk Walk;
  explicit TLoadedDoc(const std::string& Name) {
    D.Props.SetReadDocParameters(true);
    Code = D.Props.ReadFromFile(Utf8ToUnicode(DocCorpusDir + Name + ".rtf"), &D.Doc, false);
    Walk.Walk(D.Doc, D.Sheet, true);
  }
};

// LibreOffice's export without the markers' numbering and indentation, with blank lines and
// spaces at line ends dropped: what the text comparison compares.
std::string NormalizedText(const std::string& Text) {
  std::string r;
  for (std::string line : DocLines(Text)) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    r += line.substr(start) + "\n";
  }
  return r;
}

class RTFDocCorpusTest : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(RTFDocCorpusTest, LoadsWithoutError) {
  TLoadedDoc doc(GetParam());
  EXPECT_EQ(doc.Code, rtf_ec_OK);
  EXPECT_GT(doc.D.Doc.ItemCount(), 0);
}

TEST_P(RTFDocCorpusTest, TextEqualsLibreOfficeExport) {
  TLoadedDoc doc(GetParam());
  const std::string expected = NormalizedText(ReadCorpusFile(DocCorpusDir + GetParam() + ".txt"));
  const std::string actual = NormalizedText(UnicodeToUtf8(doc.Walk.Text));
  EXPECT_EQ(actual, expected);
}

// pandoc's reading is the second witness, for what it reads fully: each table's grid of rows and
// columns, and the link targets (one link may come as several pieces: repeats in a row count
// once). It does not read footnotes kept in "\*" destinations, list tables, the office's link
// fields, or cells merged across columns in the office's RTF, and so finds other paragraph
// counts; those figures are recorded beside ours, not compared (the text comparison with
// LibreOffice's export covers the paragraphs, list numbers and note references). The links of
// the office's files are taken from their source documents instead (sources/NAME.fodt: link
// targets and bookmark references, in order).
TEST_P(RTFDocCorpusTest, StructureEqualsPandocReading) {
  const std::string fixture = DocCorpusDir + GetParam() + ".pandoc";
  if (!std::filesystem::exists(fixture)) GTEST_SKIP() << "no pandoc fixture";
  TLoadedDoc doc(GetParam());
  std::vector<std::string> expected, actual, witness;
  auto grid = [](const std::string& t) { return t.substr(0, t.find(" span")); };
  auto addLink = [](std::vector<std::string>& v, const std::string& l) {
    if (v.empty() || v.back() != l) v.push_back(l);
  };
  for (const std::string& line : DocLines(ReadCorpusFile(fixture))) {
    if (line.rfind("table ", 0) == 0)
      expected.push_back(grid(line));
    else if (line.rfind("link ", 0) == 0)
      addLink(expected, line);
    else
      witness.push_back(line);
  }
  const std::string source = DocCorpusDir + "sources/" + GetParam() + ".fodt";
  if (std::none_of(expected.begin(), expected.end(), [](const std::string& l) { return l.rfind("link ", 0) == 0; }) &&
      std::filesystem::exists(source)) {
    const std::string xml = ReadCorpusFile(source);
    static const std::regex link(R"re(<text:a [^>]*xlink:href="([^"]*)"|<text:bookmark-ref [^>]*text:ref-name="([^"]*)")re");
    for (auto m = std::sregex_iterator(xml.begin(), xml.end(), link); m != std::sregex_iterator(); ++m)
      addLink(expected, "link " + ((*m)[1].matched ? (*m)[1].str() : "#" + (*m)[2].str()));
  }
  for (const auto& t : doc.Walk.Tables) actual.push_back(grid(t));
  for (const auto& l : doc.Walk.Links) addLink(actual, "link " + l);
  EXPECT_EQ(actual, expected);
  std::string ours = "paragraphs " + std::to_string(doc.Walk.Paragraphs) + ", footnotes " +
                     std::to_string(doc.Walk.Footnotes) + ", list items " + std::to_string(doc.Walk.ListItems.size());
  std::string theirs;
  for (const auto& w : witness) theirs += (theirs.empty() ? "" : ", ") + w;
  RecordProperty("ours", ours);
  RecordProperty("pandoc", theirs);
}

INSTANTIATE_TEST_SUITE_P(Files, RTFDocCorpusTest, ::testing::ValuesIn(DocCorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Each character of the mixed file's western-script runs (below U+0590, spaces left out) has
// LibreOffice's bold, italic, underline, size, font and colour; other scripts take fonts and
// sizes of their own in the office's export, so they are not compared.
TEST(RTFDocCorpus, MixedRunsCarryLibreOfficesFormatting) {
  struct TAttrs {
    bool Bold, Italic, Underline;
    int Size;
    std::string Font, Color;
    bool operator==(const TAttrs&) const = default;
  };
  std::u16string expectedText;
  std::vector<TAttrs> expected;
  for (const std::string& line : DocLines(ReadCorpusFile(DocCorpusDir + "lo_mixed.runs"))) {
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string part; std::getline(s, part, '\t');) f.push_back(part);
    ASSERT_EQ(f.size(), 7u) << line;
    const TAttrs a{f[1] == "1", f[2] == "1", f[3] == "1", std::stoi(f[4]), f[5], f[6]};
    for (char16_t c : Utf8ToUnicode(f[0]))
      if (c < 0x590 && c != u' ') {
        expectedText += c;
        expected.push_back(a);
      }
  }
  TLoadedDoc doc("lo_mixed");
  ASSERT_EQ(doc.Code, rtf_ec_OK);
  std::u16string actualText;
  std::vector<TAttrs> actual;
  auto colorName = [](TColor c) -> std::string {
    if (c == clWindowText || c == clNone || c == 0) return "auto";
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", unsigned(c & 0xFF), unsigned((c >> 8) & 0xFF),
                  unsigned((c >> 16) & 0xFF));
    return buf;
  };
  std::function<void(TCustomRVData&)> walk = [&](TCustomRVData& D) {
    for (int i = 0; i < D.ItemCount(); ++i) {
      TCustomRVItemInfo* it = D.GetItem(i);
      if (auto* table = dynamic_cast<TRVTableItemInfo*>(it)) {
        for (int r = 0; r < table->RowCount(); ++r)
          for (int c = 0; c < table->ColCount(); ++c)
            if (TRVTableCellData* cell = table->GetCells(r, c)) walk(*cell);
        continue;
      }
      if (it->StyleNo < 0) continue;
      TFontInfo* fi = doc.D.Sheet.TextStyles()->Items(it->StyleNo);
      const TAttrs a{fi->Style.Contains(fsBold), fi->Style.Contains(fsItalic), fi->Style.Contains(fsUnderline),
                     fi->SizeDouble, UnicodeToUtf8(fi->FontName), colorName(fi->Color)};
      for (char16_t c : D.GetItemTextW(i))
        if (c < 0x590 && c != u' ' && c != u'\t') {
          actualText += c;
          actual.push_back(a);
        }
    }
  };
  walk(doc.D.Doc);
  ASSERT_EQ(UnicodeToUtf8(actualText), UnicodeToUtf8(expectedText));
  // LibreOffice reads the heading in the font of its own heading style, where the file gives the
  // heading paragraph "\f3" (Liberation Serif): the one place where the file, not the office, is
  // followed.
  const std::size_t heading = std::u16string(u"Mixedscripts").size();
  for (std::size_t i = 0; i < heading && i < expected.size(); ++i)
    if (expected[i].Font == "Liberation Sans" && actual[i].Font == "Liberation Serif") expected[i].Font = actual[i].Font;
  // Each difference once, where it starts.
  int differences = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TAttrs& e = expected[i];
    const TAttrs& a = actual[i];
    if (a == e || (i > 0 && expected[i - 1] == e && actual[i - 1] == a)) continue;
    ++differences;
    ADD_FAILURE() << "at \"" << UnicodeToUtf8(expectedText.substr(i, 12)) << "\": bold " << a.Bold << "/" << e.Bold
                  << " italic " << a.Italic << "/" << e.Italic << " underline " << a.Underline << "/" << e.Underline
                  << " size " << a.Size << "/" << e.Size << " font " << a.Font << "/" << e.Font << " colour "
                  << a.Color << "/" << e.Color;
  }
  EXPECT_EQ(differences, 0);
}
