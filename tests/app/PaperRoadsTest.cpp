// One document on both roads to paper: printed to a file by the page-layout editor's print
// component, and exported by the PDF export form. The document holds every face, a text box, a
// sidenote, a footnote, an endnote, a header and a picture; both files are read back with pdftotext and
// pdfimages: the box and the sidenote stand on the first page beside the lines they belong to, the
// note below the text, the rules above the footnotes and the endnotes from their text's edge, the
// picture as one picture with its pixels. A box of another program's document that the
// text goes around stands above the text after its paragraph on the page and on both roads. Boxes
// in table cells stand beside their anchors (one laid out in its cell within the cell, those of a
// repeated heading row with it on every page), and a box lower than its text shows all of it, on
// the page, in the preview and on both roads; one taller than the page shows the same first lines
// down to the paper's foot on every road. Endnotes longer than a page go on over the next pages
// with each of their lines on paper once. A character the run's face lacks reaches paper in a face
// that has it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/PdfExportThroughTheDialog.h"
#include "app/frmPDF.h"
#include "engine/document/RVNoteItems.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "pagelayout/SRVPrint.h"
#include "pagelayout/SRVSubDocuments.h"
#include "pagelayout/SclRView.h"
#include "pdf/PDFMisc.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Png.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Printers.h"
#include "support/CommandOutput.h"
#include "support/NoteSamples.h"
#include "support/PagedControl.h"
#include "support/PdfPageReading.h"
#include "support/PictureSamples.h"

namespace paper_roads_test {

namespace fs = std::filesystem;

bool HaveTool(const char* Name) {
  return std::system((std::string("command -v ") + Name + " >/dev/null 2>&1").c_str()) == 0;
}

const TPdfWord* Find(const std::vector<TPdfWord>& Words, const std::string& Text) {
  for (const TPdfWord& w : Words)
    if (w.Text == Text) return &w;
  return nullptr;
}

struct PaperRoads : ::testing::Test {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  fs::path Dir;

  void SetUp() override {
    if (!HaveTool("pdftotext") || !HaveTool("pdfimages")) GTEST_SKIP() << "poppler-utils are needed";
    if (!IsTrueTypeFontName(u"DejaVu Sans", ANSI_CHARSET)) GTEST_SKIP() << "the face DejaVu Sans is not installed";
    Dir = fs::path(TAVRELO_TEST_OUTPUT) / ("paper-roads-" + std::to_string(getpid()));
    fs::create_directories(Dir);
    SRV = MakePagedControl(Host);
    SRV->RefreshMarginUnit();
  }
  void TearDown() override {
    TDlgForm::ShowModalHook = nullptr;
    PrintIntoNoFile();
    std::error_code ec;
    if (!Dir.empty() && !std::getenv("PAPER_ROADS_KEEP")) fs::remove_all(Dir, ec);
  }

  // The editor emptied, its text style 0 DejaVu Sans of 11 points: its document.
  TCustomRVData* EmptyDocument() {
    TCustomViroZereEdit* E = SRV->GetViroZereEdit();
    TFontInfo* f = E->GetStyle()->TextStyles()->Items(0);
    f->FontName = u"DejaVu Sans";
    f->SetSize(11);
    E->Clear();
    return E->GetRVData();
  }

  // Styles 0-3: the four faces of one family; the box and the sidenote in style 0.
  void MakeLetter() {
    TCustomViroZereEdit* E = SRV->GetViroZereEdit();
    TRVStyle* st = E->GetStyle();
    while (st->TextStyles()->Count() < 4) st->TextStyles()->Add();
    const TFontStyles faces[] = {TFontStyles{}, TFontStyles{fsBold}, TFontStyles{fsItalic},
                                 TFontStyles{fsBold, fsItalic}};
    for (int i = 0; i < 4; ++i) {
      TFontInfo* f = st->TextStyles()->Items(i);
      f->FontName = u"DejaVu Sans";
      f->SetSize(11);
      f->Style = faces[i];
      f->Jump = false;
    }
    E->Clear();
    TCustomRVData* doc = E->GetRVData();
    doc->AddNL(u"Regular words", 0, 0);
    doc->AddNL(u"Bold words", 1, 0);
    doc->AddNL(u"Italic words", 2, 0);
    doc->AddNL(u"Bolditalic words", 3, 0);
    // A text box 300 pixels from the paper's left edge, 20 pixels below the top of its line.
    doc->AddNL(u"Boxanchor line ", 0, 0);
    auto* box = new TRVTextBoxItemInfo(doc, 0, 1, /*AReset=*/false);
    box->GetDocument()->AddNL(u"Box words here Коробка", 0, 0);
    box->BoxProperties.WidthType = rvbwtRelPage;
    box->BoxProperties.Width = 40000;
    box->BoxPosition.HorizontalAnchor = rvhanPage;
    box->BoxPosition.HorizontalPositionKind = rvfpkAbsPosition;
    box->BoxPosition.HorizontalOffset = st->PixelsToUnits(300);
    box->BoxPosition.VerticalAnchor = rvvanLine;
    box->BoxPosition.VerticalPositionKind = rvfpkAbsPosition;
    box->BoxPosition.VerticalOffset = st->PixelsToUnits(20);
    box->ParaNo = -1;
    doc->AddItem(u"", box);
    // Room for the box below its line.
    for (int i = 0; i < 4; ++i) doc->AddNL(u"Filler line", 0, 0);
    // A sidenote beside its paragraph, at the right of the text, a fifth of the page wide.
    doc->AddNL(u"Sideanchor paragraph", 0, 0);
    auto* side = new TRVSidenoteItemInfo(doc, 0, 1, /*AReset=*/false);
    side->GetDocument()->AddItem(u"", new TRVNoteReferenceItemInfo(side->GetDocument()));
    side->GetDocument()->AddNL(u" Side words Заметка", 0, -1);
    side->BoxProperties.WidthType = rvbwtRelPage;
    side->BoxProperties.Width = 20000;
    side->BoxPosition.HorizontalAnchor = rvhanMainTextArea;
    side->BoxPosition.HorizontalPositionKind = rvfpkAlignment;
    side->BoxPosition.HorizontalAlignment = rvfphalRight;
    side->BoxPosition.VerticalAnchor = rvvanParagraph;
    side->ParaNo = -1;
    doc->AddItem(u"", side);
    doc->AddNL(u"Noted line", 0, 0);
    AddFootnote(*doc, u" Footnote words.");
    auto* endnote = new TRVEndnoteItemInfo(doc, 0, 1, /*AReset=*/false);
    endnote->ParaNo = -1;
    doc->AddItem(u"", endnote);
    endnote->GetDocument()->AddItem(u"", new TRVNoteReferenceItemInfo(endnote->GetDocument()));
    endnote->GetDocument()->AddNL(u" Endnote words.", 0, -1);
    AddRedPicture(*doc, 240, 120);
    TSRVSubDocumentRVData* header = SRV->GetSubDocuments()->GetItems(srvhftNormalHeader);
    header->Clear();
    header->AddNL(u"Header words", 0, 0);
    SRV->GetSubDocuments()->SaveToSRV(srvhftNormalHeader, /*ForPaint=*/false, /*ApplyFormatting=*/true);
    SRV->Format();
  }

  // The program's road for RTF (as the office converter hands other programs' documents over): a new
  // page-layout editor's reader, then the pages laid out.
  void Open(const std::string& Rtf) {
    SRV = MakePagedControl(Host);
    SRV->RefreshMarginUnit();
    TMemoryStream in;
    in.WriteBuffer(Rtf.data(), static_cast<std::int64_t>(Rtf.size()));
    in.SetPosition(0);
    ASSERT_TRUE(SRV->GetViroZereEdit()->LoadRTFFromStream(&in));
    SRV->Format();
  }

  // Page PageNo as the page view draws it at 100 %, on white.
  std::unique_ptr<TBitmap> DrawnPage(int PageNo) {
    const int w = SRV->GetPageWidth100Pix(), h = SRV->GetPageHeight100Pix();
    auto page = std::make_unique<TBitmap>(w, h);
    page->GetCanvas()->Brush().SetColor(clWhite);
    page->GetCanvas()->FillRect(TRect(0, 0, w, h));
    SRV->DrawPageEx(PageNo, w, h, 0, 0, page->GetCanvas(), TRect(0, 0, w, h), /*PageNoVisible=*/false,
                    /*ClipMargins=*/false, /*Printing=*/false, /*UseWordPainters=*/true, /*ForMetafile=*/false, 0);
    page->Flush();
    return page;
  }

  // Printed to a file: each page drawn on the printer, or recorded as a metafile first.
  std::string Print(bool ThroughMetafiles = false) {
    const std::string file = (Dir / "printed.pdf").string();
    PrintIntoPdfFile(file);
    TSRVPrint print(nullptr);
    print.SetSViroZereEdit(SRV.get());
    print.SetMetafileCompatibility(ThroughMetafiles);
    print.PrintPages(1, SRV->GetPageCount(), u"letter", 1, /*Collate=*/false, rvpsAll, /*Ascending=*/true);
    PrintIntoNoFile();
    return file;
  }

  std::string Export() {
    const std::string file = (Dir / "exported.pdf").string();
    ExportThroughThePdfDialog(SRV.get(), file);
    return file;
  }
};

// The lone horizontal rules of a page, in points from its top left: rows of ink (grey included) 30
// points long or longer with no ink 3 points above and below their ends, as a note separator is
// (a box's edge has its sides there, a picture its body), each rule once however thick it is drawn.
struct TRule {
  double Left, Right, Y;
};

std::vector<TRule> PageRules(const std::string& Pdf, int Page) {
  constexpr int ppi = 144, k = ppi / 72;
  const TGreyPage g = RenderedPdfPage(Pdf, Page, ppi);
  auto ink = [&](int X, int Y) { return X >= 0 && Y >= 0 && X < g.Width && Y < g.Height && g.At(X, Y) < 200; };
  std::vector<TRule> rules;
  for (int y = 0; y < g.Height; ++y)
    for (int x = 0; x < g.Width;) {
      int end = x;
      while (end < g.Width && ink(end, y)) ++end;
      if (end - x >= 30 * k && !ink(x, y - 3 * k) && !ink(x, y + 3 * k) && !ink(end - 1, y - 3 * k) &&
          !ink(end - 1, y + 3 * k)) {
        const TRule r{double(x) / k, double(end) / k, double(y) / k};
        const bool seen = std::any_of(rules.begin(), rules.end(), [&](const TRule& o) {
          return std::fabs(o.Left - r.Left) <= 1 && std::fabs(r.Y - o.Y) <= 2;
        });
        if (!seen) rules.push_back(r);
      }
      x = std::max(end, x + 1);
    }
  return rules;
}

// Where the boxes stand, in points: the text box's left edge on the paper and its top below its
// line's, the sidenote's top beside its paragraph's; where the footnotes' and the endnotes' rules
// start from the left edge of their notes' text.
struct TPlaces {
  double BoxLeft = -1, BoxBelowLine = -1, SidenoteBesideParagraph = -1;
  double FootnoteRuleFromText = -100, EndnoteRuleFromText = -100;
};

TEST_F(PaperRoads, BoxesSidenotesNotesAndPicturesReachPaperOnEveryRoad) {
  MakeLetter();
  struct TRoad {
    const char* Name;
    std::string File;
    bool Header;  // the export form lays out the text alone, with its own margins
  } const roads[] = {{"printed to a file", Print(), true}, {"exported to PDF", Export(), false}};
  std::vector<TPlaces> places;
  for (const TRoad& road : roads) {
    SCOPED_TRACE(road.Name);
    const std::vector<TPdfWord> words = PdfPageWords(road.File, 1);
    for (const char* w :
         {"Regular", "Bold", "Italic", "Bolditalic", "Box", "here", "Коробка", "Side", "Заметка", "Footnote", "Noted"})
      EXPECT_NE(Find(words, w), nullptr) << w;
    EXPECT_EQ(Find(words, "Header") != nullptr, road.Header);

    TPlaces& p = places.emplace_back();
    // The box: 300 pixels (225 points) from the paper's left edge, and its padding.
    const TPdfWord* anchor = Find(words, "Boxanchor");
    if (const TPdfWord* box = Find(words, "Box"); anchor && box) {
      p.BoxLeft = box->XMin;
      p.BoxBelowLine = box->YMin - anchor->YMin;
      EXPECT_GE(p.BoxLeft, 225);
      EXPECT_LE(p.BoxLeft, 225 + 12);
    }
    // The sidenote: level with its paragraph, right of where the paragraph's words end.
    const TPdfWord* para = Find(words, "Sideanchor");
    if (const TPdfWord* side = Find(words, "Side"); para && side) {
      p.SidenoteBesideParagraph = side->YMin - para->YMin;
      EXPECT_GT(side->XMin, para->XMax);
    }
    // The note below the text it belongs to.
    const TPdfWord* noted = Find(words, "Noted");
    const TPdfWord* note = Find(words, "Footnote");
    if (noted && note) {
      EXPECT_GT(note->YMin, noted->YMax);
    }

    // One picture, the document's: no letter drawn as an image; its pixels kept, never encoded
    // with loss.
    const std::string images = RunForOutput("pdfimages -list '" + road.File + "' 2>&1");
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n') - 2, 1) << images;
    EXPECT_EQ(images.find(" jpeg "), std::string::npos) << images;

    // The rule above each kind of note: the nearest one above the note's line, from the line's
    // first word (the note's number).
    std::smatch pages;
    const std::string info = RunForOutput("pdfinfo '" + road.File + "' 2>/dev/null");
    ASSERT_TRUE(std::regex_search(info, pages, std::regex(R"(Pages:\s+([0-9]+))")));
    for (int page = 1; page <= std::stoi(pages[1]); ++page) {
      const std::vector<TPdfWord> onPage = PdfPageWords(road.File, page);
      for (const auto& [word, fromText] :
           {std::pair{"Footnote", &p.FootnoteRuleFromText}, std::pair{"Endnote", &p.EndnoteRuleFromText}}) {
        const TPdfWord* note = Find(onPage, word);
        if (!note) continue;
        double lineLeft = note->XMin;
        for (const TPdfWord& w : onPage)
          if (w.YMax > note->YMin && w.YMin < note->YMax) lineLeft = std::min(lineLeft, w.XMin);
        const TRule* above = nullptr;
        const std::vector<TRule> rules = PageRules(road.File, page);
        for (const TRule& r : rules)
          if (r.Y < note->YMin && (!above || r.Y > above->Y)) above = &r;
        ASSERT_NE(above, nullptr) << word << " on page " << page;
        EXPECT_LT(note->YMin - above->Y, 30) << word;
        *fromText = above->Left - lineLeft;
      }
    }
    EXPECT_NEAR(p.FootnoteRuleFromText, 0, 1);
    EXPECT_NEAR(p.EndnoteRuleFromText, 0, 1);
  }
  // The export places them as printing does.
  ASSERT_EQ(places.size(), 2u);
  EXPECT_NEAR(places[1].BoxLeft, places[0].BoxLeft, 1);
  EXPECT_NEAR(places[1].BoxBelowLine, places[0].BoxBelowLine, 1);
  EXPECT_NEAR(places[1].SidenoteBesideParagraph, places[0].SidenoteBesideParagraph, 1);
  EXPECT_NEAR(places[1].FootnoteRuleFromText, places[0].FootnoteRuleFromText, 1);
  EXPECT_NEAR(places[1].EndnoteRuleFromText, places[0].EndnoteRuleFromText, 1);
}

// A paragraph with "Anchorword" and a box with "Boxword", 100 points high, 15 points below the
// paragraph's top and 150 points right of its left edge, which the text goes around as Wrap says
// (the box as office suites write a frame or drawing anchored to its paragraph: a shape in a SHAPE
// field), then "Afterword": in a table after it in the main text, or in the next row of a table.
// (In a header, footer or note the reader takes a shape's text in place, as text of its line.)
enum class TBoxIn { MainText, Cell };

std::string AnchoredBoxRtf(TBoxIn Where, int Wrap) {
  const std::string box =
      "{\\field{\\*\\fldinst SHAPE }{\\fldrslt{\\shp{\\*\\shpinst\\shpleft3000\\shptop300\\shpright7000"
      "\\shpbottom2300\\shpwr" +
      std::to_string(Wrap) +
      "\\shpbxignore\\shpbyignore{\\sp{\\sn posrelh}{\\sv 3}}{\\sp{\\sn fLine}{\\sv 0}}"
      "{\\shptxt\\pard\\plain\\f0\\fs22 Boxword\\par}}}}}";
  auto anchor = [&](const char* InTable) {
    return std::string("\\pard") + InTable + "\\plain\\f0\\fs22 Anchorword" + box;
  };
  const std::string row = "\\trowd\\cellx4500\\cellx9000\\pard\\intbl\\plain\\f0\\fs22 ";
  std::string body;
  switch (Where) {
    case TBoxIn::MainText:
      body = anchor("") + "\\par " + row + "Afterword\\cell Second\\cell\\row\\pard\\plain\\f0\\fs22 Closing\\par";
      break;
    case TBoxIn::Cell:
      body = "\\trowd\\cellx9000" + anchor("\\intbl") +
             "\\cell\\row\\trowd\\cellx9000\\pard\\intbl\\plain\\f0\\fs22 "
             "Afterword\\cell\\row\\pard\\plain\\f0\\fs22 Closing\\par";
      break;
  }
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\\paperw11906\\paperh16838\\margl1134\\margr1134"
         "\\margt1134\\margb1134 " +
         body + "}";
}

TEST_F(PaperRoads, TextAfterABoxItGoesAroundStandsBelowTheBoxOnEveryRoad) {
  struct TCase {
    const char* Name;
    TBoxIn Where;
    int Wrap;
  } const cases[] = {
      {"main text, around the bounds", TBoxIn::MainText, 2},
      {"main text, above and below", TBoxIn::MainText, 1},
      {"main text, around the outline", TBoxIn::MainText, 4},
      {"table cell", TBoxIn::Cell, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Open(AnchoredBoxRtf(c.Where, c.Wrap));
    if (c.Where == TBoxIn::MainText) {
      // On the laid-out page: the table begins below the box.
      TCustomRVData* doc = SRV->GetViroZereEdit()->GetRVData();
      TCustomRVItemInfo* box = nullptr;
      int table = -1;
      for (int i = 0; i < doc->ItemCount(); ++i) {
        if (dynamic_cast<TRVTextBoxItemInfo*>(doc->GetItem(i))) box = doc->GetItem(i);
        if (doc->GetItem(i)->StyleNo == ItemKindTable) table = i;
      }
      ASSERT_NE(box, nullptr);
      ASSERT_GE(table, 0);
      TRect boxRect, anchorRect, tableRect;
      SRV->GetRectNote(box, 1, boxRect, anchorRect, /*IsTableHeader=*/false);
      int first = 0, last = 0;
      ASSERT_TRUE(SRV->GetItemBounds100(doc, table, tableRect, first, last, -1, false));
      EXPECT_GT(boxRect.Height(), 0);
      EXPECT_GE(tableRect.Top, boxRect.Bottom);
    }
    const std::pair<const char*, std::string> roads[] = {{"printed to a file", Print()}, {"exported to PDF", Export()}};
    for (const auto& [road, file] : roads) {
      SCOPED_TRACE(road);
      const std::vector<TPdfWord> words = PdfPageWords(file, 1);
      const TPdfWord* anchor = Find(words, "Anchorword");
      const TPdfWord* box = Find(words, "Boxword");
      const TPdfWord* after = Find(words, "Afterword");
      ASSERT_TRUE(anchor && box && after);
      // The box's top is its first line's less its padding; the text after it comes below its 100
      // points, yet no further than a line below them.
      EXPECT_GE(after->YMin, box->YMin + 92);
      EXPECT_LE(after->YMin, anchor->YMin + 15 + 100 + 30);
    }
  }
  // A box over the text (the program's own boxes are written so) keeps its place over it.
  Open(AnchoredBoxRtf(TBoxIn::MainText, 3));
  const std::vector<TPdfWord> words = PdfPageWords(Print(), 1);
  const TPdfWord* anchor = Find(words, "Anchorword");
  const TPdfWord* after = Find(words, "Afterword");
  ASSERT_TRUE(anchor && after);
  EXPECT_LT(after->YMin, anchor->YMin + 40);
}

// A box of one word, 120 pixels wide, LeftPx from the paper's left edge and 20 pixels below the top
// of its line (in a table's cell too: not laid out in the cell). Answers the box's position.
TRVBoxPosition& AddBox(TCustomRVData* Doc, const char* Word, bool Sidenote, int LeftPx) {
  TRVStyle* st = Doc->GetRVStyle();
  TCustomRVItemInfo* item = nullptr;
  TRVBoxProperties* props = nullptr;
  TRVBoxPosition* pos = nullptr;
  if (Sidenote) {
    auto* side = new TRVSidenoteItemInfo(Doc, 0, 1, /*AReset=*/false);
    side->GetDocument()->AddNL(Utf8ToUnicode(Word), 0, 0);
    item = side;
    props = &side->BoxProperties;
    pos = &side->BoxPosition;
  } else {
    auto* box = new TRVTextBoxItemInfo(Doc, 0, 1, /*AReset=*/false);
    box->GetDocument()->AddNL(Utf8ToUnicode(Word), 0, 0);
    item = box;
    props = &box->BoxProperties;
    pos = &box->BoxPosition;
  }
  props->WidthType = rvbwtAbsolute;
  props->Width = st->PixelsToUnits(120);
  pos->HorizontalAnchor = rvhanPage;
  pos->HorizontalPositionKind = rvfpkAbsPosition;
  pos->HorizontalOffset = st->PixelsToUnits(LeftPx);
  pos->VerticalAnchor = rvvanLine;
  pos->VerticalPositionKind = rvfpkAbsPosition;
  pos->VerticalOffset = st->PixelsToUnits(20);
  pos->RelativeToCell = false;
  item->ParaNo = -1;
  Doc->AddItem(u"", item);
  return *pos;
}

// The boxes 20 pixels below the top of their anchor's line: on the laid-out page (edited and
// previewed) and on both roads to paper each box's word is there once, as far below its anchor's
// word on every road (not at the page's top, and present in the export).
TEST_F(PaperRoads, BoxesInCellsStandBesideTheirAnchorsOnEveryRoad) {
  TCustomRVData* doc = EmptyDocument();
  auto anchored = [](TCustomRVData* D, const char16_t* Anchor, const char* Box, bool Sidenote) {
    D->Clear();
    D->AddNL(Anchor, 0, 0);
    AddBox(D, Box, Sidenote, 300);
    for (int i = 0; i < 3; ++i) D->AddNL(u"Filler", 0, 0);
  };
  auto* table = new TRVTableItemInfo(3, 1, doc);
  auto* nested = new TRVTableItemInfo(1, 1, table->Cells(2, 0));
  anchored(doc, u"Mainanchor ", "Mainbox", false);
  anchored(table->Cells(0, 0), u"Cellanchor ", "Cellbox", false);
  anchored(table->Cells(1, 0), u"Sideanchor ", "Cellside", true);
  anchored(nested->Cells(0, 0), u"Nestanchor ", "Nestbox", false);
  table->Cells(2, 0)->Clear();
  table->Cells(2, 0)->AddItem(u"", nested);
  doc->AddItem(u"", table);
  doc->AddNL(u"Closing", 0, 0);
  SRV->Format();

  struct TCase {
    const char* Name;
    TCustomRVData* Holder;
    const char *Anchor, *Box;
  } const cases[] = {
      {"text box in the main text", doc, "Mainanchor", "Mainbox"},
      {"text box in a cell", table->Cells(0, 0), "Cellanchor", "Cellbox"},
      {"sidenote in a cell", table->Cells(1, 0), "Sideanchor", "Cellside"},
      {"text box in a cell of a nested table", nested->Cells(0, 0), "Nestanchor", "Nestbox"},
  };
  // On the page, edited and previewed: the box's top 20 pixels below its anchor's.
  for (const TSRVViewMode mode : {srvvmEditMode, srvvmPreviewMode}) {
    SRV->GetViewProperty()->SetViewMode(mode);
    SRV->Format();
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(mode == srvvmEditMode ? "page" : "preview") + ", " + c.Name);
      TCustomRVItemInfo* box = c.Holder->GetItem(1);
      TRect boxRect, markerRect, anchorRect;
      SRV->GetRectNote(box, 1, boxRect, markerRect, /*IsTableHeader=*/false);
      int first = 0, last = 0;
      ASSERT_TRUE(SRV->GetItemBounds100(c.Holder, 0, anchorRect, first, last, -1, false));
      EXPECT_NEAR(boxRect.Top - anchorRect.Top, 20, 2);
    }
  }
  SRV->GetViewProperty()->SetViewMode(srvvmEditMode);
  SRV->Format();
  // On paper: once each, as far below the anchor's word on both roads.
  std::vector<std::vector<TPdfWord>> pages;
  for (const std::string& file : {Print(), Export()}) pages.push_back(PdfPageWords(file, 1));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<double> below;
    for (std::size_t road = 0; road < pages.size(); ++road) {
      SCOPED_TRACE(road == 0 ? "printed to a file" : "exported to PDF");
      const std::vector<TPdfWord>& words = pages[road];
      EXPECT_EQ(std::count_if(words.begin(), words.end(), [&](const TPdfWord& w) { return w.Text == c.Box; }), 1);
      const TPdfWord* anchor = Find(words, c.Anchor);
      const TPdfWord* box = Find(words, c.Box);
      ASSERT_TRUE(anchor && box);
      below.push_back(box->YMin - anchor->YMin);
      // 300 pixels from the paper's left edge (225 points), and the box's padding.
      EXPECT_GE(box->XMin, 225);
      EXPECT_LE(box->XMin, 225 + 12);
      // 20 pixels (15 points) below the line's top, and the padding.
      EXPECT_GE(below.back(), 13);
      EXPECT_LE(below.back(), 25);
    }
    EXPECT_NEAR(below[1], below[0], 1);
  }
}

// A table of 80 rows runs onto a second page; a box in a cell there stands beside its anchor on
// that page, on the laid-out page and on both roads to paper.
TEST_F(PaperRoads, ABoxInACellOnATablesSecondPageStandsBesideItsAnchorOnEveryRoad) {
  TCustomRVData* doc = EmptyDocument();
  doc->AddNL(u"Opening", 0, 0);
  auto* table = new TRVTableItemInfo(80, 1, doc);
  for (int r = 0; r < 80; ++r) {
    table->Cells(r, 0)->Clear();
    table->Cells(r, 0)->AddNL(r == 70 ? u"Lateanchor " : u"Row", 0, 0);
  }
  TRVTableCellData* cell = table->Cells(70, 0);
  AddBox(cell, "Latebox", /*Sidenote=*/false, 300);
  doc->AddItem(u"", table);
  SRV->Format();
  TRect boxRect, markerRect, anchorRect;
  int first = 0, last = 0;
  ASSERT_TRUE(SRV->GetItemBounds100(cell, 0, anchorRect, first, last, -1, false));
  ASSERT_EQ(first, 2);
  SRV->GetRectNote(cell->GetItem(1), 2, boxRect, markerRect, /*IsTableHeader=*/false);
  EXPECT_NEAR(boxRect.Top - anchorRect.Top, 20, 2);
  std::vector<double> below;
  for (const std::string& file : {Print(), Export()}) {
    const std::vector<TPdfWord> words = PdfPageWords(file, 2);
    const TPdfWord* anchor = Find(words, "Lateanchor");
    const TPdfWord* box = Find(words, "Latebox");
    ASSERT_TRUE(anchor && box) << file;
    below.push_back(box->YMin - anchor->YMin);
    EXPECT_GE(below.back(), 13);
    EXPECT_LE(below.back(), 25);
  }
  EXPECT_NEAR(below[1], below[0], 1);
}

// A box laid out in its table cell takes the cell for the paper: the cell's rectangle (its padding
// included), its text area and the padding's strips stand for the paper, the text area and the
// margins. Each row of a table of fixed widths, with a padding of 12 pixels, holds in its second
// cell an anchor word and a box placed as the row's case says. On the laid-out page (edited and
// previewed) the box stands where the case says against the anchor's word, which begins the cell's
// text area; printed and exported its word stands as far from the anchor's word (placed against
// the cell, not the paper, on every road).
TEST_F(PaperRoads, ABoxLaidOutInItsCellStandsWithinTheCellOnEveryRoad) {
  TCustomRVData* doc = EmptyDocument();
  TRVStyle* st = doc->GetRVStyle();
  // The box's top left against the cell's text area's (Cell: the cell's rectangle there, Box: the
  // box's width and height).
  using TExpected = TPoint (*)(const TRect& Cell, const TRect& Text, const TSize& Box);
  struct TCase {
    const char* Name;
    TRVHorizontalAnchor H;
    TRVFloatPositionKind HKind;
    int HValue;  // pixels, thousandths of a percent or the alignment
    TRVVerticalAnchor V;
    TRVFloatPositionKind VKind;
    int VValue;
    TExpected Expected;
  } const cases[] = {
      {"the cell, 40 pixels in", rvhanPage, rvfpkAbsPosition, 40, rvvanLine, rvfpkAbsPosition, 20,
       [](const TRect& C, const TRect&, const TSize&) { return TPoint(C.Left + 40, 20); }},
      {"the cell's text area, 40 pixels in", rvhanMainTextArea, rvfpkAbsPosition, 40, rvvanLine, rvfpkAbsPosition, 20,
       [](const TRect&, const TRect&, const TSize&) { return TPoint(40, 20); }},
      {"the cell, at its right", rvhanPage, rvfpkAlignment, rvfphalRight, rvvanLine, rvfpkAbsPosition, 20,
       [](const TRect& C, const TRect&, const TSize& B) { return TPoint(C.Right - B.cx, 20); }},
      {"the cell, a quarter in", rvhanPage, rvfpkPercentPosition, 25000, rvvanLine, rvfpkAbsPosition, 20,
       [](const TRect& C, const TRect&, const TSize&) { return TPoint(C.Left + (C.Right - C.Left + 2) / 4, 20); }},
      {"the padding at the right", rvhanRightMargin, rvfpkAlignment, rvfphalLeft, rvvanLine, rvfpkAbsPosition, 20,
       [](const TRect&, const TRect& T, const TSize&) { return TPoint(T.Right, 20); }},
      {"the cell's top, 10 pixels down", rvhanMainTextArea, rvfpkAbsPosition, 40, rvvanPage, rvfpkAbsPosition, 10,
       [](const TRect& C, const TRect&, const TSize&) { return TPoint(40, C.Top + 10); }},
      {"the cell's foot", rvhanMainTextArea, rvfpkAbsPosition, 40, rvvanPage, rvfpkAlignment, rvfpvalBottom,
       [](const TRect& C, const TRect&, const TSize& B) { return TPoint(40, C.Bottom - B.cy); }},
      {"the padding at the foot", rvhanMainTextArea, rvfpkAbsPosition, 40, rvvanBottomMargin, rvfpkAlignment,
       rvfpvalTop, [](const TRect&, const TRect& T, const TSize&) { return TPoint(40, T.Bottom); }},
  };
  const int n = static_cast<int>(std::size(cases));
  doc->AddNL(u"Opening", 0, 0);
  auto* table = new TRVTableItemInfo(n, 2, doc);
  table->SetCellPadding(st->PixelsToUnits(12));
  std::vector<std::string> anchors, boxes;
  for (int r = 0; r < n; ++r) {
    const TCase& c = cases[r];
    anchors.push_back("Anchor" + std::string(1, static_cast<char>('a' + r)));
    boxes.push_back("Box" + std::string(1, static_cast<char>('a' + r)));
    table->Cells(r, 0)->Clear();
    table->Cells(r, 0)->AddNL(u"Left", 0, 0);
    table->Cells(r, 0)->SetBestWidth(st->PixelsToUnits(100));
    TRVTableCellData* cell = table->Cells(r, 1);
    cell->Clear();
    cell->AddNL(Utf8ToUnicode(anchors.back() + " "), 0, 0);
    cell->SetBestWidth(st->PixelsToUnits(300));
    TRVBoxPosition& pos = AddBox(cell, boxes.back().c_str(), /*Sidenote=*/false, 0);
    pos.RelativeToCell = true;
    pos.HorizontalAnchor = c.H;
    pos.HorizontalPositionKind = c.HKind;
    pos.HorizontalOffset = c.HKind == rvfpkAbsPosition ? st->PixelsToUnits(c.HValue) : c.HValue;
    pos.HorizontalAlignment =
        c.HKind == rvfpkAlignment ? static_cast<TRVFloatHorizontalAlignment>(c.HValue) : rvfphalLeft;
    pos.VerticalAnchor = c.V;
    pos.VerticalPositionKind = c.VKind;
    pos.VerticalOffset = c.VKind == rvfpkAbsPosition ? st->PixelsToUnits(c.VValue) : c.VValue;
    pos.VerticalAlignment = c.VKind == rvfpkAlignment ? static_cast<TRVFloatVerticalAlignment>(c.VValue) : rvfpvalTop;
    for (int i = 0; i < 3; ++i) cell->AddNL(u"Filler", 0, 0);
  }
  doc->AddItem(u"", table);
  doc->AddNL(u"Closing", 0, 0);
  // On the page, edited and previewed: where each case says, against the cell as laid out.
  std::vector<TPoint> expected(static_cast<std::size_t>(n));
  for (const TSRVViewMode mode : {srvvmEditMode, srvvmPreviewMode}) {
    SRV->GetViewProperty()->SetViewMode(mode);
    SRV->Format();
    for (int r = 0; r < n; ++r) {
      SCOPED_TRACE(std::string(mode == srvvmEditMode ? "page, " : "preview, ") + cases[r].Name);
      TRVTableCellData* cell = table->Cells(r, 1);
      const int hp = table->GetDevHPadding(), vp = table->GetDevVPadding();
      const TRect text(0, 0, cell->GetWidth(), cell->GetHeight());
      const TRect whole(-hp, -vp, -hp + cell->FWidth, -vp + cell->FHeight);
      TRect boxRect, markerRect, anchorRect;
      SRV->GetRectNote(cell->GetItem(1), 1, boxRect, markerRect, /*IsTableHeader=*/false);
      int first = 0, last = 0;
      ASSERT_TRUE(SRV->GetItemBounds100(cell, 0, anchorRect, first, last, -1, false));
      const TPoint want = cases[r].Expected(whole, text, TSize{boxRect.Width(), boxRect.Height()});
      EXPECT_NEAR(boxRect.Left - anchorRect.Left, want.X, 1);
      EXPECT_NEAR(boxRect.Top - anchorRect.Top, want.Y, 2);
      expected[static_cast<std::size_t>(r)] = want;
    }
  }
  SRV->GetViewProperty()->SetViewMode(srvvmEditMode);
  SRV->Format();
  // On paper: the box's word as far from the anchor's word (points), past the box's padding.
  TRVBoxProperties& props = static_cast<TRVTextBoxItemInfo*>(table->Cells(0, 1)->GetItem(1))->BoxProperties;
  const int padL = props.GetTotalLeftPadding(st), padT = props.GetTotalTopPadding(st);
  for (const auto& [road, file] :
       {std::pair<const char*, std::string>{"printed to a file", Print()}, {"exported to PDF", Export()}}) {
    const std::vector<TPdfWord> words = PdfPageWords(file, 1);
    for (int r = 0; r < n; ++r) {
      SCOPED_TRACE(std::string(road) + ", " + cases[r].Name);
      const std::size_t i = static_cast<std::size_t>(r);
      const TPdfWord* anchor = Find(words, anchors[i]);
      const TPdfWord* box = Find(words, boxes[i]);
      ASSERT_TRUE(anchor && box);
      EXPECT_NEAR(box->XMin - anchor->XMin, (expected[i].X + padL) * 0.75, 1.5);
      EXPECT_NEAR(box->YMin - anchor->YMin, (expected[i].Y + padT) * 0.75, 1.5);
    }
  }
}

// A table of 120 rows under an opening line, its first row its heading row, runs onto later pages
// that repeat the row at their top: the boxes in the row's cells stand with it on every page that
// shows it, as far below its words as on the first page (a text box laid out in its cell, a sidenote
// beside its line), and a box placed against the paper alone keeps its place on the paper; on the
// laid-out page (edited and previewed), printed and exported: not on the table's first page
// alone.
TEST_F(PaperRoads, TheBoxesOfARepeatedHeadingRowStandWithItOnEveryPageOnEveryRoad) {
  TCustomRVData* doc = EmptyDocument();
  TRVStyle* st = doc->GetRVStyle();
  doc->AddNL(u"Opening", 0, 0);
  auto* table = new TRVTableItemInfo(120, 2, doc);
  table->SetHeadingRowCount(1);
  for (int r = 1; r < 120; ++r)
    for (int c = 0; c < 2; ++c) {
      table->Cells(r, c)->Clear();
      table->Cells(r, c)->AddNL(u"Row", 0, 0);
    }
  TRVTableCellData* left = table->Cells(0, 0);
  TRVTableCellData* right = table->Cells(0, 1);
  left->Clear();
  left->AddNL(u"Headanchor ", 0, 0);
  AddBox(left, "Headbox", /*Sidenote=*/false, 150).RelativeToCell = true;
  right->Clear();
  right->AddNL(u"Sideanchor ", 0, 0);
  AddBox(right, "Headside", /*Sidenote=*/true, 100).RelativeToCell = true;
  TRVBoxPosition& onPaper = AddBox(right, "Paperbox", /*Sidenote=*/false, 560);
  onPaper.VerticalAnchor = rvvanPage;
  onPaper.VerticalOffset = st->PixelsToUnits(900);
  doc->AddItem(u"", table);
  struct TCase {
    const char *Box, *Anchor;
    TCustomRVItemInfo* Item;
    bool WithTheRow;
  } const cases[] = {
      {"Headbox", "Headanchor", left->GetItem(1), true},
      {"Headside", "Sideanchor", right->GetItem(1), true},
      {"Paperbox", "Sideanchor", right->GetItem(2), false},
  };
  // On the page, edited and previewed: the ink of each box on page 1 again on pages 2 and 3, moved as
  // far as the heading row moved (from below the opening line to the page's top) or not at all.
  for (const TSRVViewMode mode : {srvvmEditMode, srvvmPreviewMode}) {
    SCOPED_TRACE(mode == srvvmEditMode ? "page" : "preview");
    SRV->GetViewProperty()->SetViewMode(mode);
    SRV->Format();
    ASSERT_GE(SRV->GetPageCount(), 3);
    TRect tableRect;
    int first = 0, last = 0;
    ASSERT_TRUE(SRV->GetItemBounds100(doc, 1, tableRect, first, last, -1, false));
    ASSERT_EQ(first, 1);
    const int w = SRV->GetPageWidth100Pix(), h = SRV->GetPageHeight100Pix();
    // The ink in each box's place on page PageNo, the place moved down by Dy for the boxes that
    // go with the row.
    auto inkOf = [&](int PageNo, int Dy) {
      TBitmap page(w, h);
      page.GetCanvas()->Brush().SetColor(clWhite);
      page.GetCanvas()->FillRect(TRect(0, 0, w, h));
      SRV->DrawPageEx(PageNo, w, h, 0, 0, page.GetCanvas(), TRect(0, 0, w, h), /*PageNoVisible=*/false,
                      /*ClipMargins=*/false, /*Printing=*/false, /*UseWordPainters=*/true, /*ForMetafile=*/false, 0);
      page.Flush();
      std::vector<int> r;
      for (const TCase& c : cases) {
        TRect box, marker;
        SRV->GetRectNote(c.Item, 1, box, marker, /*IsTableHeader=*/false);
        const int dy = c.WithTheRow ? Dy : 0;
        int n = 0;
        for (int y = box.Top + dy; y < box.Bottom + dy; ++y)
          for (int x = box.Left; x < box.Right; ++x) n += page.GetPixel(x, y) != clWhite;
        r.push_back(n);
      }
      return r;
    };
    const std::vector<int> once = inkOf(1, 0);
    for (const int p : {2, 3}) {
      const int dy = SRV->Pages.GetHeaderOffs(p) - tableRect.Top;
      ASSERT_LT(dy, 0);
      const std::vector<int> again = inkOf(p, dy);
      for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(std::string(cases[k].Box) + " on page " + std::to_string(p));
        EXPECT_GT(once[k], 20);
        EXPECT_NEAR(again[k], once[k], once[k] / 10.0);
      }
    }
  }
  SRV->GetViewProperty()->SetViewMode(srvvmEditMode);
  SRV->Format();
  // On paper: each box once on every page that shows the heading row, as far below its anchor as
  // on the first page, or where it stands there on the paper; the same on both roads.
  std::vector<double> places[std::size(cases)];
  for (const auto& [road, file] :
       {std::pair<const char*, std::string>{"printed to a file", Print()}, {"exported to PDF", Export()}}) {
    int shown = 0;
    for (int p = 1; p <= 4; ++p) {
      const std::vector<TPdfWord> words = PdfPageWords(file, p);
      if (!Find(words, "Headanchor")) continue;
      ++shown;
      for (std::size_t k = 0; k < std::size(cases); ++k) {
        const TCase& c = cases[k];
        SCOPED_TRACE(std::string(road) + ", " + c.Box + " on page " + std::to_string(p));
        EXPECT_EQ(std::count_if(words.begin(), words.end(), [&](const TPdfWord& w) { return w.Text == c.Box; }), 1);
        const TPdfWord* anchor = Find(words, c.Anchor);
        const TPdfWord* box = Find(words, c.Box);
        ASSERT_TRUE(anchor && box);
        places[k].push_back(c.WithTheRow ? box->YMin - anchor->YMin : box->YMin);
        EXPECT_NEAR(places[k].back(), places[k].front(), 1);
      }
    }
    EXPECT_GE(shown, 3) << road;
  }
}

// A box 30 pixels high holding three lines: the lines below its height run on below it and are
// drawn whole on the page (edited and previewed), printed and exported, not cut by the box.
TEST_F(PaperRoads, TheTextOfABoxLowerThanItShowsWholeOnEveryRoad) {
  if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  TCustomRVData* doc = EmptyDocument();
  TRVStyle* st = doc->GetRVStyle();
  doc->AddNL(u"Anchorline ", 0, 0);
  AddBox(doc, "Topline", /*Sidenote=*/false, 400);
  auto* box = static_cast<TRVTextBoxItemInfo*>(doc->GetItem(doc->ItemCount() - 1));
  box->GetDocument()->AddNL(u"Midline", 0, 0);
  box->GetDocument()->AddNL(u"Lastline", 0, 0);
  box->BoxProperties.HeightType = rvbhtAbsolute;
  box->BoxProperties.Height = st->PixelsToUnits(30);
  for (int i = 0; i < 6; ++i) doc->AddNL(u"Filler", 0, 0);
  SRV->Format();
  // The page: ink in the box's columns below its bottom, where only its last lines can be.
  for (const TSRVViewMode mode : {srvvmEditMode, srvvmPreviewMode}) {
    SCOPED_TRACE(mode == srvvmEditMode ? "page" : "preview");
    SRV->GetViewProperty()->SetViewMode(mode);
    SRV->Format();
    TRect boxRect, markerRect;
    SRV->GetRectNote(box, 1, boxRect, markerRect, /*IsTableHeader=*/false);
    ASSERT_EQ(boxRect.Height(), 30);
    const int w = SRV->GetPageWidth100Pix(), h = SRV->GetPageHeight100Pix();
    TBitmap page(w, h);
    page.GetCanvas()->Brush().SetColor(clWhite);
    page.GetCanvas()->FillRect(TRect(0, 0, w, h));
    SRV->DrawPageEx(1, w, h, 0, 0, page.GetCanvas(), TRect(0, 0, w, h), /*PageNoVisible=*/false,
                    /*ClipMargins=*/false, /*Printing=*/false, /*UseWordPainters=*/true, /*ForMetafile=*/false, 0);
    page.Flush();
    int ink = 0;
    for (int y = boxRect.Bottom + 2; y < boxRect.Bottom + 40; ++y)
      for (int x = boxRect.Left; x < boxRect.Right; ++x) ink += page.GetPixel(x, y) != clWhite;
    EXPECT_GT(ink, 20);
  }
  SRV->GetViewProperty()->SetViewMode(srvvmEditMode);
  SRV->Format();
  // Paper: the last line's word is inked where pdftotext finds it.
  for (const auto& [road, file] :
       {std::pair<const char*, std::string>{"printed to a file", Print()}, {"exported to PDF", Export()}}) {
    SCOPED_TRACE(road);
    const std::vector<TPdfWord> words = PdfPageWords(file, 1);
    const TPdfWord* last = Find(words, "Lastline");
    ASSERT_NE(last, nullptr);
    const TGreyPage page = RenderedPdfPage(file);
    ASSERT_GT(page.Width, 0);
    const double px = 96.0 / 72;
    EXPECT_GT(page.Ink(TRect(static_cast<int>(last->XMin * px), static_cast<int>(last->YMin * px),
                             static_cast<int>(last->XMax * px) + 1, static_cast<int>(last->YMax * px) + 1)),
              20);
  }
}

}  // namespace paper_roads_test

namespace paper_roads_test {

// Documents whose endnotes need more than a page: every line of a note's text is a word of its own
// ("Endline007"), so that each can be counted on paper.
enum class TLongNote { OneOfThreePages, SeveralTheLastLong, WithTableAndPicture };

struct LongEndnotes : PaperRoads {
  std::vector<std::string> Words;

  void Make(TLongNote Kind) {
    Words.clear();
    TCustomRVData* doc = EmptyDocument();
    int line = 0;
    auto body = [&](TCustomRVData& D, int Lines) {
      for (int i = 0; i < Lines; ++i) {
        char w[16];
        std::snprintf(w, sizeof w, "Endline%03d", ++line);
        Words.push_back(w);
        D.AddNL(Utf8ToUnicode(w), 0, 0);
      }
    };
    auto note = [&](int Lines) {
      auto* n = new TRVEndnoteItemInfo(doc, 0, 1, /*AReset=*/false);
      n->ParaNo = -1;
      doc->AddItem(u"", n);
      body(*n->GetDocument(), Lines);
      return n;
    };
    doc->AddNL(u"Maintext line", 0, 0);
    switch (Kind) {
      case TLongNote::OneOfThreePages: note(150); break;
      case TLongNote::SeveralTheLastLong:
        for (int i = 0; i < 4; ++i) note(3);
        note(110);
        break;
      case TLongNote::WithTableAndPicture: {
        TRVEndnoteItemInfo* n = note(50);
        TRVNoteData* text = n->GetDocument();
        auto table = TRVTableItemInfo::CreateEx(4, 2, text);
        for (int r = 0; r < 4; ++r)
          for (int c = 0; c < 2; ++c) {
            const std::string w = "Cellword" + std::to_string(r * 2 + c + 1);
            Words.push_back(w);
            table->GetCells(r, c)->Clear();
            table->GetCells(r, c)->AddNL(Utf8ToUnicode(w), 0, 0);
          }
        text->AddItem(u"", std::move(table));
        AddRedPicture(*text, 200, 300);
        body(*text, 60);
        break;
      }
    }
    SRV->Format();
  }
};

// The parts of the endnotes that the screen pages show: for each endnote, every part in page order
// (from and to in the note's own Y), and whether each part ends within its page's text area.
struct TShownPart {
  int Note, From, To;
  bool WithinPage;
};

std::vector<TShownPart> ShownEndnoteParts(TSViroZereEdit& SRV) {
  std::vector<TShownPart> r;
  const TSRVPages& P = SRV.Pages;
  const int pages = P.PageCount(), endPages = P.EndnotePageCount();
  for (int e = 0; e < endPages; ++e) {
    const std::size_t ei = static_cast<std::size_t>(e);
    const int page = pages - endPages + e + 1;
    int pageY = -1;
    TRect first;
    for (int k = P.PageEndnoteStart[ei]; k >= 0 && k <= P.PageEndnoteEnd[ei]; ++k) {
      TCustomRVItemInfo* note = SRV.GetEndnote(k);
      const int h = SRV.GetNoteHeight(note);
      const int from = k == P.PageEndnoteStart[ei] ? P.PageEndnoteFrom[ei] : 0;
      const int to = k == P.PageEndnoteEnd[ei] ? P.PageEndnoteTo[ei] : h;
      int at = -1;
      TRect place;
      if (pageY < 0) {
        // Where the page puts its first endnote's part.
        EXPECT_TRUE(SRV.EndnotePlace(note, from, at, place));
        EXPECT_EQ(at, page);
        pageY = place.Top + from;
      }
      pageY += to - from;
      r.push_back({k, from, to, pageY <= P.FPageHeight100Pix - P.GetFooterOffs(page)});
    }
  }
  return r;
}

// A long endnote flows onto as many pages as it needs, split between its lines: each line of its
// text is on paper once, on the screen pages, printed and exported, and no page draws a note below
// its text area.
TEST_F(LongEndnotes, EveryLineOfALongEndnoteIsOnPaperOnceOnEveryRoad) {
  struct TCase {
    const char* Name;
    TLongNote Kind;
    int Notes;
  } const cases[] = {
      {"one endnote of three pages", TLongNote::OneOfThreePages, 1},
      {"several endnotes, the last long", TLongNote::SeveralTheLastLong, 5},
      {"a long endnote with a table and a picture", TLongNote::WithTableAndPicture, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Make(c.Kind);
    const int pages = SRV->GetPageCount();
    EXPECT_GE(SRV->GetEndnotePageCount(), 3);
    {
      SCOPED_TRACE("screen pages");
      // Every note shown in parts that follow one another from its top to its end, each within its page.
      const std::vector<TShownPart> parts = ShownEndnoteParts(*SRV);
      int note = -1, y = 0;
      for (const TShownPart& part : parts) {
        if (part.Note != note) {
          EXPECT_EQ(y, note < 0 ? 0 : SRV->GetNoteHeight(SRV->GetEndnote(note)));
          EXPECT_EQ(part.Note, note + 1);
          note = part.Note, y = 0;
        }
        EXPECT_EQ(part.From, y);
        EXPECT_GT(part.To, part.From);
        EXPECT_TRUE(part.WithinPage) << "note " << part.Note << " to " << part.To;
        y = part.To;
      }
      EXPECT_EQ(note, c.Notes - 1);
      if (note >= 0) {
        EXPECT_EQ(y, SRV->GetNoteHeight(SRV->GetEndnote(note)));
      }
    }
    struct TRoad {
      const char* Name;
      std::string File;
      bool ScreenPages;  // the export form lays out the text with its own margins
    } const roads[] = {{"printed to a file", Print(), true}, {"exported to PDF", Export(), false}};
    for (const TRoad& road : roads) {
      SCOPED_TRACE(road.Name);
      const std::string text = RunForOutput("pdftotext '" + road.File + "' - 2>/dev/null");
      for (const std::string& w : Words) {
        std::size_t n = 0;
        for (std::size_t at = text.find(w); at != std::string::npos; at = text.find(w, at + 1)) ++n;
        EXPECT_EQ(n, 1u) << w;
      }
      const std::string info = RunForOutput("pdfinfo '" + road.File + "' 2>/dev/null");
      std::smatch m;
      ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Pages:\s+([0-9]+))")));
      const int printed = std::stoi(m[1]);
      if (road.ScreenPages) {
        EXPECT_EQ(printed, pages);
      }
      EXPECT_GE(printed, 3);
      // No word stands below the page's text area (A4: 842 points high, margins of 20 mm or less).
      for (int p = 1; p <= printed; ++p)
        for (const TPdfWord& w : PdfPageWords(road.File, p)) EXPECT_LE(w.YMax, 842 - 20) << w.Text << " on page " << p;
    }
  }
}

}  // namespace paper_roads_test

namespace paper_roads_test {

// A box whose text of 100 lines ("Tallline001" to "Tallline100") is taller than the page stands at the
// page's top and shows its text from the first line down to the paper's foot, where the rest is cut:
// on the page (edited and previewed), printed and exported alike, a text box as a sidenote (the
// export too puts it at the page's top, not below its anchor with fewer lines on the paper).
TEST_F(PaperRoads, ABoxTallerThanThePageShowsTheSameFirstLinesOnEveryRoad) {
  TCustomViroZereEdit* E = SRV->GetViroZereEdit();
  TFontInfo* f = E->GetStyle()->TextStyles()->Items(0);
  f->FontName = u"DejaVu Sans";
  f->SetSize(11);
  auto lineWord = [](int Line) {
    char w[16];
    std::snprintf(w, sizeof w, "Tallline%03d", Line % 1000);
    return std::string(w);
  };
  for (const bool sidenote : {false, true}) {
    SCOPED_TRACE(sidenote ? "sidenote" : "text box");
    E->Clear();
    TCustomRVData* doc = E->GetRVData();
    for (int i = 0; i < 20; ++i) doc->AddNL(u"Before", 0, 0);
    doc->AddNL(u"Anchorline ", 0, 0);
    AddBox(doc, lineWord(1).c_str(), sidenote, 400);
    TCustomRVItemInfo* box = doc->GetItem(doc->ItemCount() - 1);
    TCustomRVData* body = sidenote ? static_cast<TRVSidenoteItemInfo*>(box)->GetDocument()
                                   : static_cast<TRVTextBoxItemInfo*>(box)->GetDocument();
    for (int i = 2; i <= 100; ++i) body->AddNL(Utf8ToUnicode(lineWord(i)), 0, 0);
    doc->AddNL(u"Closing", 0, 0);
    // The page: ink in the box's columns at the page's top and at its foot.
    for (const TSRVViewMode mode : {srvvmEditMode, srvvmPreviewMode}) {
      SCOPED_TRACE(mode == srvvmEditMode ? "page" : "preview");
      SRV->GetViewProperty()->SetViewMode(mode);
      SRV->Format();
      TRect boxRect, markerRect;
      SRV->GetRectNote(box, 1, boxRect, markerRect, /*IsTableHeader=*/false);
      const int h = SRV->GetPageHeight100Pix();
      ASSERT_GT(boxRect.Height(), h);
      EXPECT_EQ(boxRect.Top, 0);
      const std::unique_ptr<TBitmap> drawn = DrawnPage(1);
      TBitmap& page = *drawn;
      auto ink = [&](int Top, int Bottom) {
        int n = 0;
        for (int y = Top; y < Bottom; ++y)
          for (int x = boxRect.Left; x < boxRect.Right; ++x) n += page.GetPixel(x, y) != clWhite;
        return n;
      };
      EXPECT_GT(ink(0, 30), 20) << "the first line";
      EXPECT_GT(ink(h - 40, h), 20) << "a line at the paper's foot";
    }
    SRV->GetViewProperty()->SetViewMode(srvvmEditMode);
    SRV->Format();
    // Paper: the lines from the first on, in order, the same on both roads, down to the paper's foot.
    std::vector<std::vector<std::string>> lines;
    for (const auto& [road, file] :
         {std::pair<const char*, std::string>{"printed to a file", Print()}, {"exported to PDF", Export()}}) {
      SCOPED_TRACE(road);
      std::vector<std::string>& seen = lines.emplace_back();
      double foot = 0;
      for (const TPdfWord& word : PdfPageWords(file, 1))
        if (word.Text.rfind("Tallline", 0) == 0) {
          seen.push_back(word.Text);
          foot = std::max(foot, word.YMax);
        }
      ASSERT_GE(seen.size(), 50u);
      for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], lineWord(static_cast<int>(i) + 1));
      EXPECT_GT(foot, 842 - 30);
    }
    EXPECT_EQ(lines[0], lines[1]);
  }
}

}  // namespace paper_roads_test

namespace paper_roads_test {

// A header or a footer of 100 lines ("Bandline000" to "Bandline099") is taller than the room a
// band may take (a third of the page): it shows its first lines, those that end within its room, and
// the same ones on the page (edited and previewed) and printed: the lines below the room reach no
// paper, over the text or down to the paper's foot. (The export lays out the text alone, without
// the bands.)
TEST_F(PaperRoads, ABandTallerThanItsRoomShowsTheSameLinesOnEveryRoad) {
  TCustomViroZereEdit* E = SRV->GetViroZereEdit();
  TFontInfo* f = E->GetStyle()->TextStyles()->Items(0);
  f->FontName = u"DejaVu Sans";
  f->SetSize(11);
  for (const TSRVHeaderFooterType band : {srvhftNormalHeader, srvhftNormalFooter}) {
    const bool header = band == srvhftNormalHeader;
    SCOPED_TRACE(header ? "header" : "footer");
    E->Clear();
    for (int i = 0; i < 5; ++i) E->GetRVData()->AddNL(u"Mainline", 0, 0);
    TSRVSubDocuments* bands = SRV->GetSubDocuments();
    for (const TSRVHeaderFooterType other : {srvhftNormalHeader, srvhftNormalFooter}) {
      bands->GetItems(other)->Clear();
      if (other != band) bands->SaveToSRV(other, /*ForPaint=*/false, /*ApplyFormatting=*/true);
    }
    for (int i = 0; i < 100; ++i) {
      char w[16];
      std::snprintf(w, sizeof w, "Bandline%03d", i);
      bands->GetItems(band)->AddNL(Utf8ToUnicode(w), 0, 0);
    }
    bands->SaveToSRV(band, /*ForPaint=*/false, /*ApplyFormatting=*/true);
    SRV->Format();
    const int w = SRV->GetPageWidth100Pix(), h = SRV->GetPageHeight100Pix();
    // The band's room on the page, in pixels.
    const int roomTop = header ? 0 : h - SRV->GetFooterOffs(1), roomBottom = header ? SRV->GetHeaderOffs(1) : h;
    ASSERT_LT(roomBottom - roomTop, h / 2);
    // Paper: the band's first lines in order, all within its room; the lowest one's bottom.
    const std::vector<TPdfWord> words = PdfPageWords(Print(), 1);
    std::vector<std::string> seen;
    double paperBottom = 0;
    for (const TPdfWord& word : words)
      if (word.Text.rfind("Bandline", 0) == 0) {
        seen.push_back(word.Text);
        paperBottom = std::max(paperBottom, word.YMax * 96 / 72);
      }
    ASSERT_GE(seen.size(), 10u);
    ASSERT_LT(seen.size(), 100u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
      char want[32];
      std::snprintf(want, sizeof want, "Bandline%03zu", i);
      EXPECT_EQ(seen[i], want);
    }
    EXPECT_LE(paperBottom, roomBottom + 1);
    // The page, edited and previewed: the lowest ink in the band's room is that of the same last line
    // (its letters end above the bottom of its box on paper by no more than their descent).
    for (const TSRVViewMode mode : {srvvmEditMode, srvvmPreviewMode}) {
      SCOPED_TRACE(mode == srvvmEditMode ? "page" : "preview");
      SRV->GetViewProperty()->SetViewMode(mode);
      SRV->Format();
      const std::unique_ptr<TBitmap> drawn = DrawnPage(1);
      TBitmap& page = *drawn;
      int inkBottom = -1;
      for (int y = roomTop; y < roomBottom; ++y)
        for (int x = 0; x < w && inkBottom < y; ++x)
          if (page.GetPixel(x, y) != clWhite) inkBottom = y;
      EXPECT_NEAR(inkBottom + 1, paperBottom, 7);
    }
    SRV->GetViewProperty()->SetViewMode(srvvmEditMode);
  }
}

}  // namespace paper_roads_test

namespace paper_roads_test {

// Documents whose footnotes need more than the room below their text: every line of a note's text
// is a word of its own ("Footline007"), and so is every line of the main text ("Mainline007").
enum class TLongFootnote { InTheText, InATableCell, SeveralTheLastLong };

struct LongFootnotes : PaperRoads {
  std::vector<std::string> NoteWords, TextWords;

  void Make(TLongFootnote Kind) {
    NoteWords.clear();
    TextWords.clear();
    TCustomViroZereEdit* E = SRV->GetViroZereEdit();
    TFontInfo* f = E->GetStyle()->TextStyles()->Items(0);
    f->FontName = u"DejaVu Sans";
    f->SetSize(11);
    E->Clear();
    TCustomRVData* doc = E->GetRVData();
    int noteLine = 0;
    auto word = [](std::vector<std::string>& Words, const char* Stem, int N) {
      char w[20];
      std::snprintf(w, sizeof w, "%s%03d", Stem, N);
      Words.push_back(w);
      return Utf8ToUnicode(w);
    };
    auto text = [&](TCustomRVData& D, int Lines) {
      for (int i = 0; i < Lines; ++i) D.AddNL(word(TextWords, "Mainline", static_cast<int>(TextWords.size())), 0, 0);
    };
    auto note = [&](TCustomRVData& D, int Lines) {
      auto* n = new TRVFootnoteItemInfo(&D, 0, 1, /*AReset=*/false);
      n->ParaNo = -1;
      D.AddItem(u"", n);
      for (int i = 0; i < Lines; ++i) n->GetDocument()->AddNL(word(NoteWords, "Footline", ++noteLine), 0, 0);
    };
    text(*doc, 5);
    switch (Kind) {
      case TLongFootnote::InTheText: note(*doc, 100); break;
      case TLongFootnote::InATableCell: {
        auto* table = new TRVTableItemInfo(2, 1, doc);
        for (int r = 0; r < 2; ++r) {
          table->Cells(r, 0)->Clear();
          text(*table->Cells(r, 0), 1);
        }
        note(*table->Cells(0, 0), 100);
        doc->AddItem(u"", table);
        break;
      }
      case TLongFootnote::SeveralTheLastLong:
        for (int i = 0; i < 3; ++i) {
          text(*doc, 1);
          note(*doc, 3);
        }
        note(*doc, 90);
        break;
    }
    text(*doc, 60);
    SRV->Format();
  }
};

// A footnote longer than the room below its text goes on over the next pages' footnote areas,
// split between its lines, ahead of their own notes; after the text, pages of its own hold the rest.
// Every line of the notes is on paper once, and so is every line of the text; on the pages (edited
// and previewed) the notes' parts follow one another from each note's top to its end, each area
// below its page's text and above its foot, and the printed and exported notes stand above the
// paper's foot in their order: none of a note's end runs off its page, printed or exported.
TEST_F(LongFootnotes, EveryLineOfALongFootnoteIsOnPaperOnceOnEveryRoad) {
  struct TCase {
    const char* Name;
    TLongFootnote Kind;
  } const cases[] = {
      {"a footnote of 100 lines", TLongFootnote::InTheText},
      {"a footnote of 100 lines in a table cell", TLongFootnote::InATableCell},
      {"several footnotes on a page, the last long", TLongFootnote::SeveralTheLastLong},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Make(c.Kind);
    for (const TSRVViewMode mode : {srvvmEditMode, srvvmPreviewMode}) {
      SCOPED_TRACE(mode == srvvmEditMode ? "page" : "preview");
      SRV->GetViewProperty()->SetViewMode(mode);
      SRV->Format();
      const TSRVPages& P = SRV->Pages;
      ASSERT_GE(P.PageCount(), 3);
      TCustomRVItemInfo* note = nullptr;
      int y = 0, notes = 0, continued = 0;
      for (int p = 1; p <= P.PageCount(); ++p) {
        const TSRVPageRecord& rec = P.Records[static_cast<std::size_t>(p - 1)];
        int area = 0;
        for (const TSRVNotePart& part : rec.Footnotes) {
          if (part.Note != note) {
            if (note) {
              EXPECT_EQ(y, SRV->GetNoteHeight(note));
            }
            EXPECT_EQ(part.From, 0);
            note = part.Note, y = 0, ++notes;
          }
          EXPECT_EQ(part.From, y) << "page " << p;
          EXPECT_GT(part.To, part.From);
          continued += part.From > 0;
          y = part.To;
          area += part.To - part.From;
        }
        if (rec.Footnotes.empty()) continue;
        // The area: its separator's gap and the parts, between the text's foot and the page's.
        EXPECT_EQ(rec.FootNoteHeight, area + 10) << "page " << p;
        const int areaTop = P.FPageHeight100Pix - P.GetFooterOffs(p) - rec.FootNoteHeight;
        EXPECT_GE(areaTop, P.GetHeaderOffs(p) + rec.Band.Height() + rec.TableHeaderHeight) << "page " << p;
      }
      ASSERT_NE(note, nullptr);
      EXPECT_EQ(y, SRV->GetNoteHeight(note));
      EXPECT_EQ(notes, c.Kind == TLongFootnote::SeveralTheLastLong ? 4 : 1);
      EXPECT_GE(continued, 1);
    }
    SRV->GetViewProperty()->SetViewMode(srvvmEditMode);
    SRV->Format();
    for (const auto& [road, file] :
         {std::pair<const char*, std::string>{"printed to a file", Print()}, {"exported to PDF", Export()}}) {
      SCOPED_TRACE(road);
      const std::string text = RunForOutput("pdftotext '" + file + "' - 2>/dev/null");
      for (const std::vector<std::string>* words : {&NoteWords, &TextWords})
        for (const std::string& w : *words) {
          std::size_t n = 0;
          for (std::size_t at = text.find(w); at != std::string::npos; at = text.find(w, at + 1)) ++n;
          EXPECT_EQ(n, 1u) << w;
        }
      const std::string info = RunForOutput("pdfinfo '" + file + "' 2>/dev/null");
      std::smatch m;
      ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Pages:\s+([0-9]+))")));
      // Page by page from the top, the notes' lines come in their order: what goes on of a note
      // stands above the page's own notes. No note's line is below the text area's foot (A4: 842
      // points high, margins of 20 mm or less).
      std::vector<std::string> notes;
      for (int p = 1; p <= std::stoi(m[1]); ++p) {
        std::vector<TPdfWord> words = PdfPageWords(file, p);
        std::stable_sort(words.begin(), words.end(),
                         [](const TPdfWord& A, const TPdfWord& B) { return A.YMin < B.YMin; });
        for (const TPdfWord& w : words) {
          EXPECT_LE(w.YMax, 842 - 20) << w.Text << " on page " << p;
          if (w.Text.rfind("Footline", 0) == 0) notes.push_back(w.Text);
        }
      }
      EXPECT_EQ(notes, NoteWords);
    }
  }
}

}  // namespace paper_roads_test

namespace paper_roads_test {

// Every bullet the list dialogs and the gallery offer is text on paper, printed and exported alike:
// pdftotext reads the character a symbol face's code stands for before its item, or its plain
// rendering where no installed face has that character: a "Symbol" bullet is text, not outlines
// that no reader finds, and a "Wingdings" bullet is not the letter of its code ("q" for a box).
TEST_F(PaperRoads, EveryBulletIsTheSameTextOnEveryRoad) {
  TCustomRVData* doc = EmptyDocument();
  TRVStyle* st = SRV->GetViroZereEdit()->GetStyle();
  struct TBullet {
    const char16_t* Font;
    char16_t Code;
    const char *Shown, *Plain;  // UTF-8
  } const bullets[] = {
      {u"Symbol", 0xB7, "\u2022", "*"},     {u"Symbol", 0xA8, "\u2666", "*"},
      {u"Courier New", u'o', "o", "o"},     {u"Courier", u'o', "o", "o"},
      {u"Wingdings", 0xA7, "\u25AA", "*"},  {u"Wingdings", u'q', "\u2751", "*"},
      {u"Wingdings", u'v', "\u2756", "*"},  {u"Wingdings", 0xFC, "\u2714", "v"},
      {u"Wingdings", 0xD8, "\u2B9A", "->"}, {u"Wingdings", u'n', "\u25A0", "*"},
      {u"Wingdings", u'w', "\u2B25", "*"},  {u"Wingdings", 0xA4, "\u25C9", "*"},
      {u"Wingdings", 0xAD, "\u2734", "*"},  {u"DejaVu Sans", 0x2022, "\u2022", "\u2022"},
  };
  std::vector<std::string> items;
  for (const TBullet& b : bullets) {
    TRVListLevel* L = st->ListStyles()->Add()->Levels()->Add();
    L->ListType = rvlstBullet;
    L->FormatString = UnicodeString(1, b.Code);
    L->GetFont()->Name = b.Font;
    const std::u16string_view face = b.Font;
    L->GetFont()->Charset = face == u"Symbol" || face == u"Wingdings" ? SYMBOL_CHARSET : ANSI_CHARSET;
    L->GetFont()->SetSize(12);
    char w[20];
    std::snprintf(w, sizeof w, "Bulleted%02zu", items.size());
    items.push_back(w);
    doc->AddNL(Utf8ToUnicode(w), 0, 0);
    doc->SetListMarkerInfo(doc->ItemCount() - 1, st->ListStyles()->Count() - 1, /*AListLevel=*/0, /*AStartFrom=*/1,
                           /*AParaNo=*/0, /*AUseStartFrom=*/false);
  }
  SRV->Format();
  std::vector<std::vector<std::string>> seen;
  for (const auto& [road, file] :
       {std::pair<const char*, std::string>{"printed to a file", Print()}, {"exported to PDF", Export()}}) {
    SCOPED_TRACE(road);
    const std::string text = RunForOutput("pdftotext -layout '" + file + "' - 2>/dev/null");
    std::vector<std::string>& marks = seen.emplace_back();
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::size_t at = text.find(items[i]);
      ASSERT_NE(at, std::string::npos) << items[i];
      const std::size_t line = text.rfind('\n', at) + 1;
      std::string& before = marks.emplace_back(text.substr(line, at - line));
      before.erase(std::remove(before.begin(), before.end(), ' '), before.end());
      EXPECT_TRUE(before == bullets[i].Shown || before == bullets[i].Plain) << items[i] << ": " << before;
    }
  }
  EXPECT_EQ(seen[0], seen[1]);
}

}  // namespace paper_roads_test

namespace paper_roads_test {

// The families (without spaces, as PDF font names spell them) of the installed TrueType faces that
// have the character Code, as fontconfig lists them.
std::vector<std::string> FamiliesWithCharacter(unsigned Code) {
  char query[64];
  std::snprintf(query, sizeof query, ":charset=%x:fontformat=TrueType", Code);
  std::istringstream rows(RunForOutput(std::string("fc-list '") + query + "' family 2>/dev/null"));
  std::vector<std::string> r;
  for (std::string row; std::getline(rows, row);) {
    row = row.substr(0, row.find(','));
    row.erase(std::remove(row.begin(), row.end(), ' '), row.end());
    if (!row.empty()) r.push_back(row);
  }
  return r;
}

// A character that the run's face lacks reaches paper in an installed face that has it, as the
// page shows it: printed to a file (directly and through page metafiles) and exported, pdftotext
// reads it on its line, and pdffonts lists such a face, embedded, with its map to Unicode (the
// export draws the fallback face's glyph, not the run's face's glyph of that number). Characters
// that no installed face has are drawn with the run's face's missing glyph, as the page shows them;
// exported, each reads back as itself. (Printed, the output's own font maps a missing glyph to no
// character: the line around them is read back.)
TEST_F(PaperRoads, ACharacterTheRunsFaceLacksReachesPaperInAFaceThatHasIt) {
  if (!HaveTool("pdffonts") || !HaveTool("fc-list")) GTEST_SKIP() << "pdffonts and fc-list are needed";
  struct TCase {
    const char16_t* Face;  // the run's face, which lacks the characters
    char16_t Code, Second = 0;
  } const cases[] = {
      {u"DejaVu Sans", 0x4E2D},          // a Han ideograph
      {u"DejaVu Sans", 0x0915},          // a Devanagari letter
      {u"Liberation Serif", 0x0531},     // an Armenian capital
      {u"Liberation Serif", 0x2605},     // a black star
      {u"DejaVu Sans", 0x1200, 0xA500},  // an Ethiopic and a Vai syllable, which few faces have
  };
  int ran = 0;
  for (const TCase& c : cases) {
    const std::string face = UnicodeToUtf8(c.Face);
    char hex[32];
    std::snprintf(hex, sizeof hex, "U+%04X U+%04X", static_cast<unsigned>(c.Code), static_cast<unsigned>(c.Second));
    SCOPED_TRACE(face + " " + hex);
    std::string plainFace = face;
    plainFace.erase(std::remove(plainFace.begin(), plainFace.end(), ' '), plainFace.end());
    const std::vector<std::string> having = FamiliesWithCharacter(c.Code);
    // A row of a character that a face has runs where its face is installed without it and another
    // face has it; a row of characters no face has, where no installed face has them.
    const bool nowhere = c.Second != 0;
    if (!IsTrueTypeFontName(c.Face, ANSI_CHARSET) ||
        (nowhere ? !having.empty() || !FamiliesWithCharacter(c.Second).empty()
                 : having.empty() || std::find(having.begin(), having.end(), plainFace) != having.end()))
      continue;
    ++ran;
    EmptyDocument();
    TCustomViroZereEdit* E = SRV->GetViroZereEdit();
    E->GetStyle()->TextStyles()->Items(0)->FontName = c.Face;
    std::u16string line = u"Before";
    line += c.Code;
    if (nowhere) line += u"mid" + std::u16string(1, c.Second);
    line += u"after";
    E->GetRVData()->AddNL(line, 0, 0);
    SRV->Format();
    const std::string want = UnicodeToUtf8(line);
    for (const auto& [road, file] : {std::pair<const char*, std::string>{"printed to a file", Print()},
                                     {"printed through page metafiles", Print(/*ThroughMetafiles=*/true)},
                                     {"exported to PDF", Export()}}) {
      SCOPED_TRACE(road);
      const std::string text = RunForOutput("pdftotext '" + file + "' - 2>/dev/null");
      if (nowhere && std::string_view(road) != "exported to PDF") {
        EXPECT_NE(text.find("Before"), std::string::npos) << text;
        EXPECT_NE(text.find("after"), std::string::npos) << text;
        continue;
      }
      EXPECT_NE(text.find(want), std::string::npos) << text;
      if (nowhere) continue;
      // pdffonts: the name, its type and encoding (words), then emb, sub, uni, object, generation.
      std::istringstream rows(RunForOutput("pdffonts '" + file + "' 2>/dev/null"));
      bool found = false;
      std::string row, fonts;
      while (std::getline(rows, row)) {
        fonts += row + "\n";
        std::istringstream cols(row);
        std::vector<std::string> col{std::istream_iterator<std::string>(cols), std::istream_iterator<std::string>()};
        if (col.size() < 6) continue;
        std::string name = col[0].substr(col[0].find('+') + 1);
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        const bool has =
            std::any_of(having.begin(), having.end(), [&](const std::string& f) { return name.rfind(f, 0) == 0; });
        if (has && col[col.size() - 5] == "yes" && col[col.size() - 3] == "yes") found = true;
      }
      EXPECT_TRUE(found) << fonts;
    }
  }
  if (ran == 0) GTEST_SKIP() << "no row's face is installed without its characters where its row runs";
}

// A picture with transparent parts (a PNG with an alpha channel, a bitmap with a transparent
// colour) reaches paper with them, on every road (printed straight or through metafiles, exported)
// and wherever it stands (in a header on the printed roads alone: the export lays out the text
// alone): the paragraph under it shows through them, and the file holds the picture's mask. A
// picture of the same kind without (a PNG without alpha, a bitmap not transparent) beside it is
// written opaque, with no mask. The page on screen shows the same; a bitmap's transparent colour
// never reaches paper over the paragraph.
TEST_F(PaperRoads, APicturesTransparentPartsShowWhatLiesUnderThemOnEveryRoad) {
  if (!HaveTool("pdftoppm") || !HaveTool("qpdf")) GTEST_SKIP() << "pdftoppm and qpdf are needed";
  // Blue beside a transparent red, and magenta beside opaque white (0xAARRGGBB); each in a
  // paragraph shaded green.
  constexpr std::uint32_t Blue = 0xFF0000FF, ClearRed = 0x00FF0000, Red = 0xFFFF0000, Magenta = 0xFFFF00FF,
                          White = 0xFFFFFFFF;
  // 60 x 30 pixels, the left half Left, the right half Right.
  auto pixels = [](std::uint32_t Left, std::uint32_t Right, bool Alpha) {
    TPixelImage px;
    px.HasAlpha = Alpha;
    px.Resize(60, 30);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x) px.At(x, y) = x < 30 ? Left : Right;
    return px;
  };
  // A PNG read from a file's bytes, with alpha or without.
  auto png = [&](std::uint32_t Left, std::uint32_t Right, bool Alpha) -> std::unique_ptr<TGraphic> {
    TBitmap bmp;
    bmp.FromPixels(pixels(Left, Right, Alpha));
    TPngImage made;
    made.Assign(&bmp);
    TMemoryStream bytes;
    made.SaveToStream(bytes);
    bytes.SetPosition(0);
    auto read = std::make_unique<TPngImage>();
    read->LoadFromStream(bytes);
    EXPECT_EQ(read->HasAlphaChannel(), Alpha);
    return read;
  };
  // A bitmap of 24 bits a pixel, transparent in red or not transparent.
  auto bitmap = [&](std::uint32_t Left, std::uint32_t Right, bool Transparent) -> std::unique_ptr<TGraphic> {
    auto bmp = std::make_unique<TBitmap>();
    bmp->FromPixels(pixels(Left, Right, false));
    bmp->SetPixelFormat(pf24bit);
    if (Transparent) {
      bmp->SetTransparentColor(clRed);
      bmp->SetTransparent(true);
    }
    return bmp;
  };
  enum TKind { AlphaPng, KeyedBitmap };
  auto transparentPicture = [&](TKind Kind) {
    return Kind == AlphaPng ? png(Blue, ClearRed, true) : bitmap(Blue, Red, true);
  };
  auto opaquePicture = [&](TKind Kind) {
    return Kind == AlphaPng ? png(Magenta, White, false) : bitmap(Magenta, White, false);
  };
  // Paragraph style 1 shaded green, in the document's sheet and in the header's own.
  TCustomRVData* doc = EmptyDocument();
  TSRVSubDocumentRVData* header = SRV->GetSubDocuments()->GetItems(srvhftNormalHeader);
  for (TRVStyle* st : {SRV->GetViroZereEdit()->GetStyle(), header->GetRVStyle()}) {
    while (st->ParaStyles()->Count() < 2) st->ParaStyles()->Add();
    st->ParaStyles()->Items(1)->Background()->Color = 0x00A000;
  }
  auto add = [](TCustomRVData* D, std::unique_ptr<TGraphic> G) {
    auto* item = new TRVGraphicItemInfo(D, std::move(G), rvvaBaseline);
    item->ParaNo = 1;
    D->AddItem(u"", item);
  };

  enum TPlace { MainText, Cell, TextBox, Header };
  enum TRoad { Printed, PrintedThroughMetafiles, Exported, OnScreen };
  struct TRow {
    const char* Name;
    TRoad Road;
    TPlace Place;
  } const rows[] = {
      {"printed, in the main text", Printed, MainText},
      {"printed, in a table cell", Printed, Cell},
      {"printed, in a text box", Printed, TextBox},
      {"printed, in a header", Printed, Header},
      {"printed through metafiles, in the main text", PrintedThroughMetafiles, MainText},
      {"printed through metafiles, in a header", PrintedThroughMetafiles, Header},
      {"exported, in the main text", Exported, MainText},
      {"exported, in a table cell", Exported, Cell},
      {"exported, in a text box", Exported, TextBox},
      {"on screen, in the main text", OnScreen, MainText},
      {"on screen, in a table cell", OnScreen, Cell},
      {"on screen, in a text box", OnScreen, TextBox},
      {"on screen, in a header", OnScreen, Header},
  };
  for (const TKind kind : {AlphaPng, KeyedBitmap})
    for (const TRow& row : rows) {
      SCOPED_TRACE(std::string(kind == AlphaPng ? "a PNG with alpha, " : "a bitmap with a transparent colour, ") +
                   row.Name);
      doc = EmptyDocument();
      header->Clear();
      doc->AddNL(u"Words", 0, 0);
      switch (row.Place) {
        case MainText: add(doc, transparentPicture(kind)); break;
        case Cell: {
          auto* table = new TRVTableItemInfo(1, 1, doc);
          table->Cells(0, 0)->Clear();
          add(table->Cells(0, 0), transparentPicture(kind));
          doc->AddItem(u"", table);
          break;
        }
        case TextBox: {
          AddBox(doc, "Boxword", /*Sidenote=*/false, 300);
          auto* box = dynamic_cast<TRVTextBoxItemInfo*>(doc->GetItem(doc->ItemCount() - 1));
          ASSERT_NE(box, nullptr);
          add(box->GetDocument(), transparentPicture(kind));
          for (int i = 0; i < 4; ++i) doc->AddNL(u"Filler", 0, 0);
          break;
        }
        case Header: add(header, transparentPicture(kind)); break;
      }
      SRV->GetSubDocuments()->SaveToSRV(srvhftNormalHeader, /*ForPaint=*/false, /*ApplyFormatting=*/true);
      add(doc, opaquePicture(kind));
      doc->AddNL(u"After", 0, 0);
      SRV->Format();

      TColourPage page;
      if (row.Road == OnScreen) {
        const TPixelImage drawn = DrawnPage(1)->ToPixels();
        page.Width = drawn.Width;
        page.Height = drawn.Height;
        for (const std::uint32_t p : drawn.Pixels)
          page.Pixels += {char((p >> 16) & 0xFF), char((p >> 8) & 0xFF), char(p & 0xFF)};
      } else {
        const std::string file = row.Road == Exported ? Export() : Print(row.Road == PrintedThroughMetafiles);
        int status = 0;
        const std::string check = RunForOutput("qpdf --check '" + file + "' 2>&1", status);
        EXPECT_EQ(status, 0) << check;
        // Two pictures, and one mask: the transparent picture's (the printed road's writer gives a
        // picture whose alpha is only ever none or full a mask of one bit a pixel, a soft mask else).
        const std::string images = RunForOutput("pdfimages -list '" + file + "' 2>&1");
        auto count = [&](const char* Type) {
          std::istringstream lines(images);
          int n = 0;
          for (std::string line; std::getline(lines, line);) {
            std::istringstream cols(line);
            std::string pageNo, num, type;
            if (cols >> pageNo >> num >> type && type == Type) ++n;
          }
          return n;
        };
        EXPECT_EQ(count("image"), 2) << images;
        EXPECT_EQ(count("smask") + count("mask"), 1) << images;
        page = RenderedPdfPageInColour(file, 1, 96);
      }

      // Each picture's left half found by its colour; the middle of its right half shows the
      // green paragraph through the transparent picture, and white in the opaque one.
      ASSERT_GT(page.Width, 0);
      auto rightHalf = [&](auto IsLeft) -> std::uint32_t {
        int left = page.Width, right = -1, top = page.Height, bottom = -1;
        for (int y = 0; y < page.Height; ++y)
          for (int x = 0; x < page.Width; ++x)
            if (IsLeft(page.At(x, y))) {
              left = std::min(left, x);
              right = std::max(right, x);
              top = std::min(top, y);
              bottom = std::max(bottom, y);
            }
        if (right < 0) return 0xFFFFFFFFu;
        return page.At(std::min(right + (right - left + 1) / 2, page.Width - 1), (top + bottom) / 2);
      };
      auto channel = [](std::uint32_t C, int Shift) { return int((C >> Shift) & 0xFF); };
      const std::uint32_t shown =
          rightHalf([&](std::uint32_t C) { return channel(C, 0) > 200 && channel(C, 16) < 80 && channel(C, 8) < 80; });
      const std::uint32_t opaque =
          rightHalf([&](std::uint32_t C) { return channel(C, 16) > 200 && channel(C, 0) > 200 && channel(C, 8) < 80; });
      EXPECT_NE(shown, 0xFFFFFFFFu) << "the transparent picture is not on the page";
      EXPECT_NE(opaque, 0xFFFFFFFFu) << "the opaque picture is not on the page";
      EXPECT_TRUE(channel(shown, 8) > 120 && channel(shown, 16) < 80 && channel(shown, 0) < 80)
          << "not the green under the picture: " << std::hex << shown;
      EXPECT_TRUE(channel(opaque, 16) > 230 && channel(opaque, 8) > 230 && channel(opaque, 0) > 230)
          << "not the picture's own white: " << std::hex << opaque;
    }
}

}  // namespace paper_roads_test
