// The importer over pages that other programs wrote: tests/data/html holds pages of Debian's
// documentation packages and pages written by LibreOffice and by pandoc, each with what an
// independent HTML parser reads from it (make_corpus.sh): the text, the grid of every table and
// the depth of every list item with text of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/html/RVHtmlImporter.h"
#include "platform/base/SysUtils.h"
#include "support/FileSums.h"

namespace {

namespace fs = std::filesystem;
const fs::path CorpusDir = fs::path(TAVRELO_TEST_DATA) / "html";

bool IsSpace(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0xA0 || c == 0x2009 || c == 0x200B;
}

// The text without any white space: the parsers put line and paragraph breaks in different places.
std::u16string Squeezed(const std::u16string& s) {
  std::u16string r;
  for (char16_t c : s)
    if (!IsSpace(c)) r += c;
  return r;
}

// What the document shows, in reading order: texts (also of cells), table grids, list items.
struct TSeen {
  std::u16string Text;
  std::string Grid;
  std::string Lists;
};

void Walk(TCustomRVData& D, TRVStyle& Sheet, TSeen& Seen) {
  int lastList = -1, lastLevel = -1, lastValue = -1;
  for (int i = 0; i < D.ItemCount(); ++i) {
    TCustomRVItemInfo* it = D.GetItem(i);
    if (it->StyleNo >= 0) {
      Seen.Text += D.GetItemTextW(i);
    } else if (it->StyleNo == ItemKindListMarker) {
      // The further paragraphs of an item repeat its marker; a quote's paragraphs (markers
      // without a format) count none.
      auto* m = static_cast<TRVMarkerItemInfo*>(it);
      const bool quote = Sheet.ListStyles()->Items(m->ListNo)->Levels()->Items(m->Level)->FormatString.empty();
      if ((m->ListNo != lastList || m->Level != lastLevel || m->StartFrom != lastValue) && !quote)
        Seen.Lists += std::to_string(m->Level + 1) + "\n";
      lastList = m->ListNo;
      lastLevel = m->Level;
      lastValue = m->StartFrom;
    } else if (auto* t = dynamic_cast<TRVTableItemInfo*>(it)) {
      Seen.Grid += std::to_string(t->RowCount()) + "x" + std::to_string(t->ColCount()) + "\n";
      for (int r = 0; r < t->RowCount(); ++r)
        for (int c = 0; c < t->ColCount(); ++c)
          if (TRVTableCellData* cell = t->Cells(r, c)) Walk(*cell, Sheet, Seen);
    }
  }
}

TEST(HTMLCorpus, PagesOfOtherWritersReadAsAnHTMLParserReadsThem) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(CorpusDir))
    if (entry.path().extension() == ".html") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  ASSERT_GE(names.size(), 6u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TRVStyle sheet(nullptr);
    TViroZere viewer(nullptr);
    viewer.SetStyle(&sheet);
    TRvHtmlImporter importer(nullptr);
    importer.Encoding = rvhtmleUTF8;
    ASSERT_TRUE(importer.LoadFromFile(Utf8ToUnicode((CorpusDir / (name + ".html")).string()), &viewer));
    TSeen seen;
    Walk(*viewer.GetRVData(), sheet, seen);
    const std::u16string expected = Utf8ToUnicode(ReadWholeFile(CorpusDir / (name + ".txt")));
    EXPECT_EQ(UnicodeToUtf8(Squeezed(seen.Text)), UnicodeToUtf8(Squeezed(expected)));
    EXPECT_EQ(seen.Grid, ReadWholeFile(CorpusDir / (name + ".grid")));
    EXPECT_EQ(seen.Lists, ReadWholeFile(CorpusDir / (name + ".lists")));
    viewer.Format();
  }
}

}  // namespace
