// Writing a document as RTF and reading it back through our reader keeps its items, styles,
// table grid, lists and notes; a second write of what was read gives the same bytes as a third.
// Needs the builder that reads RTF into documents; without it the test is not compiled in.
#include <gtest/gtest.h>

#if __has_include("formats/rtf/RVRTFProps.h")

#include <string>
#include <vector>

#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSavingData.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "formats/rtf/RVRTFProps.h"
#include "support/RTFWriteSamples.h"

namespace {

struct TReadBack {
  TRVStyle Sheet{nullptr};
  TRVPlainRootData Doc{&Sheet};
  TRVRTFReaderProperties Props{&Doc};

  explicit TReadBack(const std::string& Rtf) {
    Doc.SetFlags(Doc.GetFlags() + rvflRoot);
    Props.SetTextStyleMode(rvrsAddIfNeeded);
    Props.SetParaStyleMode(rvrsAddIfNeeded);
    TMemoryStream s;
    s.WriteBuffer(Rtf.data(), static_cast<std::int64_t>(Rtf.size()));
    s.SetPosition(0);
    Result = Props.ReadFromStream(&s, &Doc, false);
  }
  std::string Write() {
    TMemoryStream s;
    TRVRTFSavingData data;
    if (!Doc.SaveRTFToStream(&s, false, 0, clWindow, nullptr, &data, rvrtfdtMain, true, false)) return {};
    return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
  }
  TRVRTFErrorCode Result;
};

// One line per item: text items with their style's look, other items by kind; paragraphs start
// with "P", continued lines with "-". Tables as their grid of spans and cell texts.
std::string Shape(TCustomRVData& D) {
  TRVStyle* st = D.GetRVStyle();
  std::string r;
  for (int i = 0; i < D.ItemCount(); ++i) {
    TCustomRVItemInfo* it = D.GetItem(i);
    r += it->GetSameAsPrev() ? "-" : "P";
    if (it->StyleNo >= 0) {
      TFontInfo* f = st->TextStyles()->Items(it->StyleNo);
      std::string text;
      for (char16_t c : D.GetItemTextW(i)) text += c < 128 ? static_cast<char>(c) : '?';
      if (text.empty()) {
        r.pop_back();  // an empty run (after a marker or a table) says nothing
        continue;
      }
      r += "'" + text + "' " + std::to_string(f->SizeDouble) + (f->Style.Contains(fsBold) ? "b" : "") +
           (f->Style.Contains(fsItalic) ? "i" : "") + (f->Color == clWindowText || f->Color == clBlack ? "" : "c");
    } else if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(it)) {
      r += "marker " + std::to_string(m->Level) + " '" +
           std::string(m->DisplayString().begin(), m->DisplayString().end()) + "'";
    } else if (auto* t = dynamic_cast<TRVTableItemInfo*>(it)) {
      r += "table";
      for (int row = 0; row < t->RowCount(); ++row)
        for (int c = 0; c < t->ColCount(); ++c)
          if (TRVTableCellData* cell = t->GetCells(row, c))
            r += " [" + std::to_string(row) + "," + std::to_string(c) + " " + std::to_string(cell->GetRowSpan()) + "x" +
                 std::to_string(cell->GetColSpan()) + " " + Shape(*cell) + "]";
    } else if (auto* n = dynamic_cast<TCustomRVNoteItemInfo*>(it)) {
      r += "note{" + Shape(*n->GetDocument()) + "}";
    } else {
      r += "kind " + std::to_string(it->StyleNo);
    }
    r += "\n";
  }
  return r;
}

}  // namespace

TEST(RTFRoundTrip, SampleDocumentComesBackAndRewritesStably) {
  TRTFSampleDocument d;
  const std::string first = d.Rtf();
  ASSERT_FALSE(first.empty());
  TReadBack back(first);
  ASSERT_EQ(back.Result, rtf_ec_OK);
  // The header and the footer are not read into this bare document; the body is the same.
  EXPECT_EQ(Shape(back.Doc), Shape(d.Doc));
  const std::string second = back.Write();
  TReadBack again(second);
  ASSERT_EQ(again.Result, rtf_ec_OK);
  EXPECT_EQ(Shape(again.Doc), Shape(d.Doc));
  EXPECT_EQ(again.Write(), second);
}

#else
TEST(RTFRoundTrip, NeedsTheBuilder) { GTEST_SKIP() << "the RTF builder into documents is not in this tree"; }
#endif
