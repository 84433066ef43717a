// Documents that the RTF writer's tests, the round-trip test and tests/rtf_readers.sh write: one
// with every part the writer knows (styles, lists, a table with a row-spanning cell, a picture,
// notes, a header, a footer and page settings), and a generated long one with tables added.
#pragma once

#include <memory>
#include <string>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVDocParams.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSavingData.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "platform/graphics/Pictures.h"
#include "support/GeneratedDocument.h"
#include "support/NoteSamples.h"

// Text styles: 0 Arial 10; 1 bold; 2 italic 14 pt; 3 red Times New Roman 12.
// Paragraph styles: 0 left; 1 centred. List 0: decimal "%0:s." at two levels.
struct TRTFSampleDocument {
  TRVStyle Sheet{nullptr};
  TRVPlainRootData Doc{&Sheet};
  TRVPlainRootData Header{&Sheet}, Footer{&Sheet};
  TRVTableItemInfo* Table = nullptr;

  TRTFSampleDocument() {
    while (Sheet.TextStyles()->Count() < 4) Sheet.TextStyles()->Add();
    while (Sheet.ParaStyles()->Count() < 2) Sheet.ParaStyles()->Add();
    for (int i = 0; i < 4; ++i) {
      TFontInfo* f = Sheet.TextStyles()->Items(i);
      f->FontName = u"Arial";
      f->Color = clWindowText;
      f->Style = {};
      f->Jump = false;
    }
    Sheet.TextStyles()->Items(0)->SetSize(10);
    Sheet.TextStyles()->Items(1)->SetSize(10);
    Sheet.TextStyles()->Items(1)->Style = TFontStyles{fsBold};
    Sheet.TextStyles()->Items(2)->SetSize(14);
    Sheet.TextStyles()->Items(2)->Style = TFontStyles{fsItalic};
    Sheet.TextStyles()->Items(3)->FontName = u"Times New Roman";
    Sheet.TextStyles()->Items(3)->SetSize(12);
    Sheet.TextStyles()->Items(3)->Color = TColor(0x0000FF);  // red
    Sheet.ParaStyles()->Items(0)->Alignment = rvaLeft;
    Sheet.ParaStyles()->Items(1)->Alignment = rvaCenter;
    TRVListInfo* list = Sheet.ListStyles()->Add();
    for (int lv = 0; lv < 2; ++lv) {
      TRVListLevel* l = list->Levels()->Add();
      l->ListType = lv ? rvlstLowerAlpha : rvlstDecimal;
      l->FormatString = lv ? u"%1:s)" : u"%0:s.";
      l->LeftIndent = 24 * (lv + 1);
      l->MarkerIndent = 24 * lv;
      l->FirstIndent = 0;
    }

    Doc.AddNL(u"Sample heading", 2, 1);
    Doc.AddNL(u"Plain text, ", 0, 0);
    Doc.AddNL(u"bold text", 1, -1);
    Doc.AddNL(u" and ", 0, -1);
    Doc.AddNL(u"red serif", 3, -1);
    Doc.AddNL(u".", 0, -1);
    for (const char16_t* t : {u"First item", u"Second item"}) AddListPara(t, 0);
    AddListPara(u"Nested item", 1);
    AddListPara(u"Third item", 0);

    // 2 x 2 with (0,0) spanning both rows.
    auto table = TRVTableItemInfo::CreateEx(2, 2, &Doc);
    const char16_t* texts[2][2] = {{u"Tall cell", u"Top right"}, {u"", u"Bottom right"}};
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        TRVTableCellData* cell = table->GetCells(r, c);
        cell->Clear();
        cell->AddNL(texts[r][c], 0, 0);
      }
    table->GetRows()->MergeCells(0, 0, 1, 2, true, false);
    table->SetCellBorderWidth(1);
    table->SetBorderWidth(1);
    Table = table.get();
    Doc.AddItem(u"", std::move(table));

    Doc.AddNL(u"A picture: ", 0, 0);
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(16, 8);
    auto pic = std::make_unique<TRVGraphicItemInfo>(&Doc, std::move(bmp), rvvaBaseline);
    pic->ParaNo = -1;  // continues the paragraph
    Doc.AddItem(u"", std::move(pic));

    Doc.AddNL(u"Text with a note", 0, 0);
    AddFootnote(Doc, u" The footnote text.");
    Doc.AddNL(u"Last paragraph.", 0, 0);

    Header.AddNL(u"Header text", 0, 0);
    Footer.AddNL(u"Footer text", 0, 0);
    TRVDocParameters* dp = Doc.GetDocParameters(true);
    dp->Units = rvuMillimeters;
    dp->PageWidth = 210;
    dp->PageHeight = 297;
    dp->LeftMargin = 30;
    dp->RightMargin = 15;
    dp->TopMargin = 20;
    dp->BottomMargin = 20;
    Doc.GetRootProperties()->RTFOptions.Include(rvrtfSaveDocParameters);
  }

  void AddListPara(const char16_t* Text, int Level) {
    Doc.AddNL(Text, 0, 0);
    Doc.SetListMarkerInfo(Doc.ItemCount() - 1, 0, Level, 1, 0, false);
  }

  // The whole file, with the header and the footer.
  std::string Rtf() {
    TMemoryStream s;
    TRVRTFSavingData data;
    if (!Doc.SaveRTFToStream(&s, false, 0, clWindow, nullptr, &data, rvrtfdtMain, true, false, &Header, &Footer))
      return {};
    return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
  }
};

// The generated document of about Pages pages (support/GeneratedDocument.h) with a table of
// Rows x 4 cells after every 5 pages of text: cells of one or two sentences, the first row a
// heading, and every tenth table with a cell spanning two rows. Each Variant is another text.
inline void GenerateDocumentWithTables(TCustomRVData& Doc, int Pages = 300, int Rows = 6, bool Pictures = true,
                                       int Variant = 0) {
  int words = 0;
  for (int chunk = 0; chunk * 5 < Pages; ++chunk) {
    GenerateDocument(
        Doc, {.Seed = static_cast<std::uint32_t>(chunk + 1 + Variant * 7919), .Pages = 5, .Pictures = Pictures});
    TGenRandom r(1000 + chunk + Variant * 7919);
    auto table = TRVTableItemInfo::CreateEx(Rows, 4, &Doc);
    for (int row = 0; row < Rows; ++row)
      for (int c = 0; c < 4; ++c) {
        TRVTableCellData* cell = table->GetCells(row, c);
        cell->Clear();
        cell->AddNL(generated_document_detail::Sentences(r, r.Range(1, 2), words), row == 0 ? gtsBold : gtsBody,
                    gpsBody);
      }
    table->SetHeadingRowCount(1);
    table->SetCellBorderWidth(1);
    if (chunk % 10 == 0) table->GetRows()->MergeCells(1, 0, 1, 2, true, false);
    table->ParaNo = gpsBody;
    Doc.AddItem(u"", std::move(table));
  }
}
