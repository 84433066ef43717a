// What the RTF writer writes comes back through our reader: line breaks, the paragraphs of a list
// item, side notes and text boxes; and a viewer's RTF save writes headers and footers only when
// its options ask for them, as its DocX save does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSavingData.h"
#include "engine/styles/ListInfo.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/rtf/RTFDocTestUtil.h"

namespace {

// A document with one text style and one paragraph style, written as RTF.
struct TWritten {
  TRVStyle Sheet{nullptr};
  TRVPlainRootData Doc{&Sheet};

  TWritten() {
    Sheet.TextStyles()->Items(0)->FontName = u"Arial";
    Doc.SetFlags(Doc.GetFlags() + rvflRoot);
  }
  std::string Rtf() {
    TMemoryStream s;
    TRVRTFSavingData data;
    if (!Doc.SaveRTFToStream(&s, false, 0, clWindow, nullptr, &data, rvrtfdtMain, true, false)) return {};
    return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
  }
};

void AddLineBreak(TCustomRVData& D, const char16_t* Text) {
  D.AddNL(Text, 0, 0);
  D.GetItem(D.ItemCount() - 1)->ItemOptions.Include(rvioBR);
}

std::string Str(const TMemoryStream& s) {
  return std::string(static_cast<const char*>(const_cast<TMemoryStream&>(s).Memory()),
                     static_cast<std::size_t>(const_cast<TMemoryStream&>(s).GetSize()));
}

}  // namespace

TEST(RTFWriteReadBack, LineBreaksAreWrittenAndReadBack) {
  TWritten w;
  w.Doc.AddNL(u"first", 0, 0);
  AddLineBreak(w.Doc, u"second");
  w.Doc.AddNL(u"next paragraph", 0, 0);
  AddLineBreak(w.Doc, u"");
  AddLineBreak(w.Doc, u"after two breaks");
  auto table = TRVTableItemInfo::CreateEx(1, 1, &w.Doc);
  TRVTableCellData* cell = table->GetCells(0, 0);
  cell->Clear();
  cell->AddNL(u"cell", 0, 0);
  AddLineBreak(*cell, u"broken");
  TRVTableItemInfo* t = table.get();
  w.Doc.AddItem(u"", std::move(table));
  (void)t;
  const std::string rtf = w.Rtf();
  EXPECT_NE(rtf.find("first"), std::string::npos);
  EXPECT_NE(rtf.find("\\line"), std::string::npos);

  TRTFDoc back;
  ASSERT_EQ(back.Read(rtf), rtf_ec_OK);
  ASSERT_GE(back.Doc.ItemCount(), 1);
  // The text up to the table; the table's cell on its own.
  std::u16string text = back.Text();
  EXPECT_EQ(text.substr(0, text.find(u"[")), u"first|second\nnext paragraph||after two breaks\n");
  TRVTableItemInfo* read = nullptr;
  for (int i = 0; i < back.Doc.ItemCount(); ++i)
    if (auto* x = dynamic_cast<TRVTableItemInfo*>(back.Doc.GetItem(i))) read = x;
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(TRTFDoc::TextOf(*read->GetCells(0, 0)), u"cell|broken");
}

// The viewer writes the headers and footers registered with its root only with
// rvrtfSaveHeaderFooter, in RTF as in DocX.
TEST(RTFWriteReadBack, ViewerSavesHeadersAndFootersOnlyWhenAsked) {
  TRVStyle sheet(nullptr);
  auto viewer = [&] {
    auto v = std::make_unique<TViroZere>(nullptr);
    v->SetStyle(&sheet);
    return v;
  };
  auto main = viewer(), header = viewer(), footer = viewer();
  main->AddNL(u"Body", 0, 0);
  header->AddNL(u"Header text", 0, 0);
  footer->AddNL(u"Footer text", 0, 0);
  main->SetHeader(header->GetRVData(), rvhftNormal);
  main->SetFooter(footer->GetRVData(), rvhftNormal);
  for (bool asked : {false, true}) {
    SCOPED_TRACE(asked);
    TRVRTFOptions o = main->GetRTFOptions();
    if (asked)
      o.Include(rvrtfSaveHeaderFooter);
    else
      o.Exclude(rvrtfSaveHeaderFooter);
    main->SetRTFOptions(o);
    TMemoryStream rtf, docx;
    ASSERT_TRUE(main->SaveRTFToStream(&rtf, false));
    ASSERT_TRUE(main->SaveDocXToStream(&docx, false));
    EXPECT_EQ(Str(rtf).find("Header text") != std::string::npos, asked);
    EXPECT_EQ(Str(rtf).find("{\\footer") != std::string::npos, asked);
    EXPECT_EQ(Str(docx).find("word/header") != std::string::npos, asked);
  }
  main->SetHeader(nullptr, rvhftNormal);
  main->SetFooter(nullptr, rvhftNormal);
}
