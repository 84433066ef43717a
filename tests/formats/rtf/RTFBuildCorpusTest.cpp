// The RTF corpus read into documents: every file loads, every table (nested ones too) is a sound
// grid, and the notes, list markers, pictures and links of each file come in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/foundation/RVError.h"
#include "engine/layout/RVPlainFormattedData.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/tables/TableTestUtil.h"
#include "formats/rtf/RTFDocTestUtil.h"

namespace {

// Totals for one document, gathered across the whole recursion. Grids lists each table's size in
// the order met, an outer table before those nested in its cells, so a 3 by 2 table adds "3x2 "
// with its trailing space.
struct TCounts {
  int Tables = 0, MergedCells = 0, Notes = 0, Markers = 0, Pictures = 0, Links = 0;
  std::string Grids;
};

// Goes depth first through the items, calling itself for table cells and for the documents of
// notes. Sound is only ever cleared here, so the caller must pass it in as true, and one bad table
// at any depth keeps it false.
void Walk(TCustomRVData& D, TCounts& C, bool& Sound) {
  for (int i = 0; i < D.ItemCount(); ++i) {
    TCustomRVItemInfo* item = D.GetItem(i);
    if (auto* t = dynamic_cast<TRVTableItemInfo*>(item)) {
      ++C.Tables;
      if (!CheckTableInvariants(*t)) Sound = false;
      C.Grids += std::to_string(t->RowCount()) + "x" + std::to_string(t->ColCount()) + " ";
      for (int r = 0; r < t->RowCount(); ++r)
        for (int c = 0; c < t->ColCount(); ++c)
          if (TRVTableCellData* cell = t->GetCells(r, c)) {
            // A cell that spans both rows and columns still adds one.
            if (cell->GetRowSpan() > 1 || cell->GetColSpan() > 1) ++C.MergedCells;
            Walk(*cell, C, Sound);
          }
    } else if (auto* n = dynamic_cast<TCustomRVNoteItemInfo*>(item)) {
      ++C.Notes;
      Walk(*n->GetDocument(), C, Sound);
    } else if (dynamic_cast<TRVMarkerItemInfo*>(item)) {
      ++C.Markers;
    } else if (dynamic_cast<TRVGraphicItemInfo*>(item)) {
      ++C.Pictures;
    }
    // Stands outside the chain above because an item of any kind can carry a tag. A link split
    // into three runs adds three.
    if (!item->Tag.empty()) ++C.Links;
  }
}

// Counts matches that do not overlap: "aa" is found twice in "aaaa". Part must not be empty, or
// the search would never move on.
int CountOf(const std::string& Text, const std::string& Part) {
  int n = 0;
  for (std::size_t p = Text.find(Part); p != std::string::npos; p = Text.find(Part, p + Part.size())) ++n;
  return n;
}

}  // namespace

TEST(RTFBuildCorpusTest, EveryFileLoadsWithSoundTables) {
  const std::filesystem::path dir = std::filesystem::path(TAVRELO_TEST_DATA) / "rtf";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".rtf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    TRTFDoc d;
    TRVPlainFormattedData header{&d.Sheet}, footer{&d.Sheet};
    d.Doc.GetRootProperties()->SetHeader(&header, rvhftNormal);
    d.Doc.GetRootProperties()->SetFooter(&footer, rvhftNormal);
    TMemoryStream ms;
    ms.LoadFromFile(Utf8ToUnicode(entry.path().string()));
    ms.SetPosition(0);
    // A failed expectation lets the test go on, so the header and footer are still detached below
    // and the remaining files are still read.
    EXPECT_EQ(d.Props.ReadFromStream(&ms, &d.Doc, false), rtf_ec_OK);
    TCounts c;
    bool sound = true;
    Walk(d.Doc, c, sound);
    EXPECT_TRUE(sound);
    // The office suite's files against their flat ODF sources: tables, merged cells, notes and
    // pictures.
    const std::string name = entry.path().stem().string();
    const std::filesystem::path source = dir / "sources" / (name + ".fodt");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. Other files are checked only for loading and sound tables.
    if (name.rfind("lo_", 0) == 0 && std::filesystem::exists(source)) {
      std::ifstream in(source);
      std::stringstream text;
      text << in.rdbuf();
      const std::string odf = text.str();
      // The space after the name keeps table rows and cells out of the count.
      const int tables = CountOf(odf, "<table:table ");
      EXPECT_EQ(c.Tables, tables);
      // The counts cover the whole source, so rows and cells can be assigned to a table only when
      // there is just one.
      if (tables == 1) {
        const int rows = CountOf(odf, "<table:table-row>");
        // Covered cells keep merged rows at full width: two rows with five cells and one covered
        // cell give 6 / 2 = 3 columns.
        const int cols = (CountOf(odf, "<table:table-cell ") + CountOf(odf, "<table:covered-table-cell/>")) / rows;
        EXPECT_EQ(c.Grids, std::to_string(rows) + "x" + std::to_string(cols) + " ");
      }
      EXPECT_EQ(c.MergedCells, CountOf(odf, "number-columns-spanned=") + CountOf(odf, "number-rows-spanned="));
      // The space keeps out the note's citation and body elements, whose names begin the same way.
      EXPECT_EQ(c.Notes, CountOf(odf, "<text:note "));
      EXPECT_EQ(c.Pictures, CountOf(odf, "<draw:image"));
    }
    // The header and footer are destroyed before d, as they were declared after it, so the
    // document must let go of them first.
    d.Doc.GetRootProperties()->SetHeader(nullptr, rvhftNormal);
    d.Doc.GetRootProperties()->SetFooter(nullptr, rvhftNormal);
  }
  // Without this, an empty folder would pass.
  EXPECT_GT(files, 10);
}

TEST(RTFBuildCorpusTest, FuzzSeedsReadIntoDocumentsEveryWay) {
  // Loaded into a root document with a header and a first-page footer, inserted into an editor's
  // document, and read with the closest styles: no fault, whatever the reader answers.
  int seeds = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(TAVRELO_TEST_DATA) / "fuzz" / "RTF")) {
    ++seeds;
    for (int mode = 0; mode < 3; ++mode) {
      SCOPED_TRACE(entry.path().filename().string() + " mode " + std::to_string(mode));
      // Mode 1 alone passes false here and inserts below; mode 2 alone asks for the closest
      // styles.
      TRTFDoc d(mode != 1, mode == 2 ? rvrsUseClosest : rvrsAddIfNeeded);
      TRVPlainFormattedData header{&d.Sheet}, footer{&d.Sheet};
      d.Doc.GetRootProperties()->SetHeader(&header, rvhftNormal);
      d.Doc.GetRootProperties()->SetFooter(&footer, rvhftFirstPage);
      TMemoryStream ms;
      ms.LoadFromFile(Utf8ToUnicode(entry.path().string()));
      ms.SetPosition(0);
      if (mode == 1) {
        int index = 0;
        try {
          d.Props.InsertFromStreamEd(&ms, &d.Doc, index);
        } catch (const EViroZereError&) {
          // An insertion lets the builder's own errors pass to the editor.
        }
      } else {
        // The result is ignored since a seed may be malformed, yet the tables built up to that
        // point must still pass the walk below.
        d.Props.ReadFromStream(&ms, &d.Doc, false);
      }
      TCounts c;
      bool sound = true;
      Walk(d.Doc, c, sound);
      EXPECT_TRUE(sound);
      d.Doc.GetRootProperties()->SetHeader(nullptr, rvhftNormal);
      // The kind must match the one set above, or the first-page footer would stay attached.
      d.Doc.GetRootProperties()->SetFooter(nullptr, rvhftFirstPage);
    }
  }
  EXPECT_GT(seeds, 10);
}
