// The page-layout editor's core: the inner main editor formatted at the page's text width, its
// pages made after formatting, margins and units carried between the page settings and the
// document parameters, the zoom modes and the geometry the control answers.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/layout/DrawLines.h"
#include "engine/styles/ParaInfo.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/viewer/RVRootData.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Threads.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/ui/ExtCtrls.h"
#include "support/Patience.h"

namespace {

struct PageLayoutCore : ::testing::Test {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  void SetUp() override {
    RegisterPageLayout();
    Host.SetBounds(0, 0, 900, 700);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 0, 900, 700);
  }
  TCustomViroZereEdit* Main() { return SRV->GetViroZereEdit(); }
  // Paragraphs of about Words words each.
  void AddText(int Paras, int Words) {
    for (int i = 0; i < Paras; ++i) {
      std::u16string s;
      for (int w = 0; w < Words; ++w) s += u"word ";
      Main()->AddNL(s, 0, 0);
    }
  }
};

TEST_F(PageLayoutCore, FormattingPaginatesTheMainEditorAtThePageTextWidth) {
  int counts = 0;
  SRV->OnPageCountChanged = [&](TObject*) { ++counts; };
  AddText(300, 40);
  SRV->Format();
  // A4 with margins 35 and 15 mm: 794 - 132 - 57 pixels of text.
  EXPECT_EQ(Main()->GetMinTextWidth(), 605);
  EXPECT_EQ(Main()->GetMaxTextWidth(), 605);
  EXPECT_EQ(Main()->GetLeftMargin(), 132);
  EXPECT_EQ(Main()->GetTopMargin(), 94);
  EXPECT_GT(SRV->GetPageCount(), 5);
  EXPECT_EQ(SRV->Pages.MainData, Main()->GetRVData());
  EXPECT_GE(counts, 1);
  const int pages = SRV->GetPageCount();
  // The budget of a page is its height less the top and bottom margins.
  for (int p = 1; p < pages; ++p)
    EXPECT_LE(SRV->Pages.Records[static_cast<std::size_t>(p - 1)].Band.Height(), 1123 - 94 - 94) << p;
}

TEST_F(PageLayoutCore, MarginsInUnitsGiveTheDocumentedPixelsWhateverTheUnit) {
  // A4 with margins 35 / 15 / 25 / 25 mm, from the document parameters.
  TRVDocParameters* DP = Main()->GetDocParameters();
  DP->Units = rvuMillimeters;
  DP->PageWidth = 210, DP->PageHeight = 297;
  DP->LeftMargin = 35, DP->RightMargin = 15, DP->TopMargin = 25, DP->BottomMargin = 25;
  DP->LeftMargin = 35;
  AddText(3, 5);
  SRV->Format();
  auto pixels = [&] {
    return std::vector<int>{SRV->GetLeftMargin100Pix(),   SRV->GetRightMargin100Pix(), SRV->GetTopMargin100Pix(),
                            SRV->GetBottomMargin100Pix(), SRV->GetPageWidth100Pix(),   SRV->GetPageHeight100Pix()};
  };
  const std::vector<int> expected{132, 57, 94, 94, 794, 1123};
  EXPECT_EQ(pixels(), expected);
  EXPECT_EQ(SRV->GetPageProperty()->GetPageFormat(), srvfmA4);
  SRV->SetUnitsProgram(rvuInches);
  EXPECT_EQ(pixels(), expected);
  EXPECT_NEAR(static_cast<double>(SRV->GetPageProperty()->GetLeftMargin()), 35 / 25.4, 1e-9);
  // The document parameters follow the unit, and formatting again from them changes nothing.
  EXPECT_EQ(DP->Units, rvuInches);
  SRV->Format();
  EXPECT_EQ(pixels(), expected);
  EXPECT_EQ(Main()->GetLeftMargin(), 132);
  EXPECT_EQ(Main()->GetMinTextWidth(), 794 - 132 - 57);

  // Centimetres: 2.5 cm is 94 pixels; a negative margin is none.
  DP->Units = rvuCentimeters;
  DP->PageWidth = 21, DP->PageHeight = 29.7L;
  DP->LeftMargin = -3, DP->RightMargin = 2.5L, DP->TopMargin = 2.5L, DP->BottomMargin = 2.5L;
  SRV->Reformat();
  EXPECT_EQ(SRV->GetLeftMargin100Pix(), 0);
  EXPECT_EQ(SRV->GetPageProperty()->GetLeftMargin(), 0);
  EXPECT_EQ(SRV->GetRightMargin100Pix(), 94);
  EXPECT_EQ(Main()->GetMinTextWidth(), 794 - 94);
}

TEST_F(PageLayoutCore, DocumentPageSizesGiveTheirPaperFormat) {
  struct TCase {
    TRVUnits Units;
    TRVLength W, H;
    TPrinterOrientation Orientation;
    TSRVPageFormat Format;
    int WidthPix;  // the page width at 100 % on a 96 dpi screen, rounded
  };
  const TCase Cases[] = {
      {rvuMillimeters, 297, 210, poLandscape, srvfmA4, 1123},
      {rvuMillimeters, 210, 297, poPortrait, srvfmA4, 794},
      {rvuMillimeters, 279, 432, poPortrait, srvfmLedger, 1054},
      {rvuInches, 8.5L, 11, poPortrait, srvfmLetter, 816},
      {rvuInches, 14, 8.5L, poLandscape, srvfmLegal, 1344},
      {rvuMillimeters, 889, 1143, poPortrait, srvfmQuadDemy, 3360},
      {rvuMillimeters, 200, 200, poPortrait, srvfmCustom, 756},
  };
  AddText(2, 3);
  for (const TCase& c : Cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.W)) + " x " + std::to_string(static_cast<double>(c.H)));
    TRVDocParameters* DP = Main()->GetDocParameters();
    DP->Units = c.Units;
    DP->PageWidth = c.W, DP->PageHeight = c.H;
    DP->Orientation = c.Orientation;
    DP->LeftMargin = DP->RightMargin = DP->TopMargin = DP->BottomMargin = c.Units == rvuInches ? 1 : 20;
    SRV->SetRVMargins(true);
    EXPECT_EQ(SRV->GetPageProperty()->GetPageFormat(), c.Format);
    EXPECT_EQ(SRV->GetPageProperty()->GetPageWidth(), c.W);
    EXPECT_EQ(SRV->GetPageWidth100Pix(), c.WidthPix);
  }
}

TEST_F(PageLayoutCore, MarginUnitsEdgeCasesAndTheMarginEvent) {
  AddText(30, 20);
  SRV->Format();
  const int pagesBefore = SRV->GetPageCount();
  // -1 leaves every margin as it is, and the main editor is still reformatted.
  SRV->SetMarginUnit(-1, -1, -1, -1);
  EXPECT_EQ(Main()->GetLeftMargin(), 132);
  EXPECT_EQ(Main()->GetRightMargin(), 57);
  EXPECT_EQ(SRV->GetPageCount(), pagesBefore);
  // The handler sees the new and old pixels and may change them; the settings keep the units.
  int seenNew = 0, seenOld = 0;
  SRV->OnMarginsChanged = [&](TObject*, int& L, int&, int&, int&, int OL, int, int, int) {
    seenNew = L, seenOld = OL;
    L = 100;
  };
  SRV->SetMarginUnit(50, -1, -1, -1);
  EXPECT_EQ(seenNew, 189);
  EXPECT_EQ(seenOld, 132);
  EXPECT_EQ(Main()->GetLeftMargin(), 100);
  EXPECT_EQ(Main()->GetMinTextWidth(), 794 - 100 - 57);
  SRV->OnMarginsChanged = nullptr;
  // While busy nothing happens, so a margin change cannot recurse.
  SRV->SetBusy(true);
  SRV->SetMarginUnit(10, 10, 10, 10);
  SRV->SetBusy(false);
  EXPECT_EQ(Main()->GetLeftMargin(), 100);
  // A margin written through the page settings reaches the editor and the document parameters.
  SRV->GetPageProperty()->SetRightMargin(25.4L);
  EXPECT_EQ(SRV->GetRightMargin100Pix(), 96);
  EXPECT_EQ(Main()->GetRightMargin(), 96);
  EXPECT_EQ(Main()->GetDocParameters()->RightMargin, 25.4L);
  EXPECT_TRUE(SRV->GetCanUpdateMargin());
  EXPECT_FALSE(SRV->IsBusy());
}

TEST_F(PageLayoutCore, FormatLeavesPaintingSwitchedOffWhenItWas) {
  AddText(10, 10);
  int repaints = 0;
  SRV->PSPageChange = [&](TObject*, int, int, int) { ++repaints; };
  SRV->SetCanUpdate(false);
  SRV->Format();
  EXPECT_FALSE(SRV->GetCanUpdate());
  EXPECT_EQ(repaints, 0);
  SRV->SetCanUpdate(true);
  EXPECT_EQ(repaints, 1);
  // The switches come back as they were.
  const TSRVStates before = SRV->State();
  SRV->Reformat();
  EXPECT_TRUE(SRV->State() == before);
}

TEST_F(PageLayoutCore, ZoomModesAndGeometryGetters) {
  AddText(60, 30);
  SRV->Format();
  SRV->UpdatePagesInput();
  const int cw = SRV->Pages.ClientWidth(), ch = SRV->Pages.ClientHeight();
  const int B = SRV->GetPageProperty()->BoundLeftRight;
  TSRVViewProperty* VP = SRV->GetViewProperty();
  int zoomEvents = 0;
  SRV->OnZoomChanged = [&](TObject*) { ++zoomEvents; };
  VP->SetZoomMode(rvzmPageWidth);
  EXPECT_EQ(VP->GetZoomMode(), rvzmPageWidth);
  EXPECT_FLOAT_EQ(VP->GetZoomPercent(), std::round((cw - 2 * B - 2) * 100.0f / 794));
  VP->SetZoomMode(rvzmFullPage);
  const float z = VP->GetZoomPercent();
  EXPECT_LE(std::round(1123 * z / 100), ch - 2 * 30);
  EXPECT_LT(z, std::round((cw - 2 * B - 2) * 100.0f / 794));
  EXPECT_EQ(zoomEvents, 2);
  // A zoom of the page's own keeps it at that zoom: the mode becomes custom.
  VP->SetZoomPercent(50);
  EXPECT_EQ(VP->GetZoomMode(), rvzmCustom);
  EXPECT_EQ(Main()->GetDocParameters()->ZoomPercent, 50);
  EXPECT_EQ(SRV->GetLeftMarginPix(1), 66);
  EXPECT_EQ(SRV->Pages.ZoomPercent, 50);

  // Mirrored margins exchange left and right on even pages.
  Main()->GetDocParameters()->MirrorMargins = true;
  EXPECT_EQ(SRV->GetLeftMargin100Pix(2), 57);
  EXPECT_EQ(SRV->GetLeftMargin100Pix(3), 132);
  EXPECT_EQ(SRV->GetRightMargin100Pix(2), 132);
  Main()->GetDocParameters()->MirrorMargins = false;
  // Outside the pages the view's zoom, also in free placement.
  VP->FreePosPage = true;
  EXPECT_EQ(SRV->GetZoomPercent(0), 50);
  EXPECT_EQ(SRV->GetZoomPercent(SRV->GetPageCount() + 1), 50);
  VP->FreePosPage = false;
  // One column: one page a row whatever the column count holds.
  VP->SetMaxPageColCount(1);
  SRV->Pages.FColPageCount = 4;
  EXPECT_EQ(SRV->GetPageColCount(), 1);
  EXPECT_EQ(SRV->GetPageRowCount(), SRV->GetPageCount());
  EXPECT_EQ(SRV->GetOnlyMainTextHeight100Pix(1), 1123 - 94 - 94);
  // Print range: one starting after the last item prints nothing.
  SRV->SetMinPrintedItemNo(Main()->GetItemCount());
  EXPECT_EQ(SRV->GetFirstPageNo(), SRV->GetPageCount() + 1);
  EXPECT_FALSE(SRV->IsItemInPrintRange(-1));
  SRV->SetMinPrintedItemNo(0);
  EXPECT_EQ(SRV->GetFirstPageNo(), 1);
  EXPECT_EQ(SRV->GetLastPageNo(), SRV->GetPageCount());
  EXPECT_EQ(SRV->GetPageFirstDrawItem(1, false), 0);
  EXPECT_EQ(SRV->GetPageLastDrawItem(SRV->GetPageCount(), false), Main()->GetRVData()->DrawItems->Count() - 1);
  for (int p = 1; p < SRV->GetPageCount(); ++p)
    EXPECT_EQ(SRV->GetPageLastDrawItem(p, false) + 1, SRV->GetPageFirstDrawItem(p + 1, false)) << p;
  // Page numbers: centred, or at the margin.
  EXPECT_EQ(SRV->GetPageNoLeft100Pix(1, 20), (794 - 20) / 2);
  SRV->GetPageProperty()->PageNoHAlign = srvhaRight;
  EXPECT_EQ(SRV->GetPageNoLeft100Pix(1, 20), 794 - 57 - 20);
}

// ---- pagination through the control, over the fixed-metrics sheet ---------------------------------

enum { cpsPlain, cpsWidow, cpsHeading, cpsTogether, cpsCount };

struct PagedControl : PageLayoutCore {
  // Text 50 pixels wide (one four-letter word a line, every line 10 pixels), Budget pixels of
  // text a page: all lengths in pixels through the document parameters. The control formats over
  // its reference canvas, which measures a hundred times finer than the pixels it gives.
  void Setup(int Budget) {
    TRVStyle* st = SRV->GetInternalRVStyle();
    st->SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(1000, 800, 200));
    while (st->ParaStyles()->Count() < cpsCount) st->ParaStyles()->Add();
    for (int i = 0; i < cpsCount; ++i) st->ParaStyles()->Items(i)->Alignment = rvaLeft;
    st->ParaStyles()->Items(cpsWidow)->Options = TRVParaOptions{rvpaoWidowOrphanControl};
    st->ParaStyles()->Items(cpsHeading)->Options = TRVParaOptions{rvpaoKeepWithNext};
    st->ParaStyles()->Items(cpsTogether)->Options = TRVParaOptions{rvpaoKeepLinesTogether};
    TRVDocParameters* DP = Main()->GetDocParameters();
    DP->Units = rvuPixels;
    DP->Orientation = poPortrait;
    DP->PageWidth = 70, DP->PageHeight = Budget + 40;
    DP->LeftMargin = DP->RightMargin = 10;
    DP->TopMargin = DP->BottomMargin = 20;
  }
  int AddPara(int Lines, int ParaStyle = cpsPlain) {
    std::u16string s;
    for (int i = 0; i < Lines; ++i) s += i ? u" aaaa" : u"aaaa";
    Main()->AddNL(s, 0, ParaStyle);
    return Main()->GetItemCount() - 1;
  }
  TRVTableItemInfo* AddTable(int Rows, int Cols) {
    TViroZereRVData* D = Main()->GetRVData();
    auto Table = TRVTableItemInfo::CreateEx(Rows, Cols, D);
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) {
        TRVTableCellData* Cell = Table->GetCells(r, c);
        Cell->Clear();
        Cell->AddNL(r < 2 ? u"hd" : u"ab", 0, 0);
      }
    TRVTableItemInfo* Result = Table.get();
    D->AddItem(u"", std::move(Table));
    return Result;
  }
  // The visual line (0-based) each page starts at, "0 9 18".
  std::string Starts() {
    const TRVDrawLines& D = *Main()->GetRVData()->DrawItems;
    std::string s;
    for (int p = 0; p < SRV->GetPageCount(); ++p) {
      const int d = SRV->Pages.Records[static_cast<std::size_t>(p)].StartDrawItemNo;
      if (d < 0) continue;
      int line = 0;
      for (int i = 1; i <= d; ++i)
        if (D.Get(i)->FromNewLine) ++line;
      s += (s.empty() ? "" : " ") + std::to_string(line);
    }
    return s;
  }
};

TEST_F(PagedControl, SmallDocumentsBreakWhereTheKeepRulesSay) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<int, int>> Paras;  // lines, paragraph style
    const char* Starts;
  };
  const TCase Cases[] = {
      {"plain text fills ten lines a page", {{6, cpsPlain}, {6, cpsPlain}, {9, cpsPlain}}, "0 10 20"},
      {"a three-line controlled paragraph is not split", {{9, cpsPlain}, {3, cpsWidow}}, "0 9"},
      {"an orphan goes with its paragraph", {{9, cpsPlain}, {6, cpsWidow}}, "0 9"},
      {"a widow takes a second line along", {{6, cpsPlain}, {5, cpsWidow}}, "0 9"},
      {"a heading at the page foot moves on with the next line",
       {{9, cpsPlain}, {1, cpsHeading}, {3, cpsPlain}},
       "0 9"},
      {"two headings move on together", {{8, cpsPlain}, {1, cpsHeading}, {1, cpsHeading}, {3, cpsPlain}}, "0 8"},
      {"lines kept together move as one", {{7, cpsPlain}, {4, cpsTogether}}, "0 7"},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    Main()->Clear();
    Setup(105);
    for (auto [lines, style] : c.Paras) AddPara(lines, style);
    SRV->Format();
    EXPECT_EQ(Main()->GetMinTextWidth(), 50);
    EXPECT_EQ(Starts(), c.Starts);
  }
}

TEST_F(PagedControl, LongTableRepeatsItsTwoHeadingRowsOnEveryPage) {
  Setup(400);
  AddPara(3);
  TRVTableItemInfo* table = AddTable(200, 2);
  table->SetHeadingRowCount(2);
  const int tableItem = Main()->GetItemCount() - 1;
  AddPara(3);
  SRV->Format();
  const int pages = SRV->GetPageCount();
  ASSERT_GT(pages, 5);
  int nextRow = -1;
  for (int p = 2; p <= pages; ++p) {
    const std::size_t i = static_cast<std::size_t>(p - 1);
    if (SRV->Pages.Records[i].StartTableItem != tableItem) continue;
    EXPECT_GE(SRV->Pages.Records[i].StartTableRow, 2) << p;
    EXPECT_GT(SRV->Pages.Records[i].TableHeaderHeight, 0) << p;
    EXPECT_GT(SRV->Pages.Records[i].StartTableRow, nextRow) << p;
    nextRow = SRV->Pages.Records[i].StartTableRow;
    EXPECT_LE(SRV->Pages.Records[i].Band.Height(), 401) << p;
  }
  EXPECT_GT(nextRow, 150);
}

// ---- control points round trip -------------------------------------------------------------------

TEST_F(PageLayoutCore, ControlPointsRoundTripAtEveryZoomAndPlacement) {
  AddText(300, 40);
  SRV->Format();
  ASSERT_GT(SRV->GetPageCount(), 10);
  std::mt19937 rnd(5);
  TSRVViewProperty* VP = SRV->GetViewProperty();
  VP->ZoomMin = 10;
  for (int placement = 0; placement < 3; ++placement) {
    VP->SetMaxPageColCount(placement == 1 ? 0 : 1);
    VP->FreePosPage = placement == 2;
    SRV->Pages.OnGetPagePos = nullptr;
    if (placement == 2)
      SRV->Pages.OnGetPagePos = [](int PageNo, int, int, TPoint& Pos, float&, int&) { Pos.X += 30 * (PageNo % 2); };
    for (float zoom : {10.f, 25.f, 75.f, 100.f, 170.f, 333.f, 500.f}) {
      SCOPED_TRACE(std::to_string(placement) + " at " + std::to_string(zoom));
      VP->SetZoomPercent(zoom);
      SRV->CalculatePageCount();
      EXPECT_EQ(SRV->Pages.ZoomPercent, zoom);
      const int pages = SRV->GetPageCount();
      for (int i = 0; i < 200; ++i) {
        const int n = 1 + static_cast<int>(rnd() % static_cast<unsigned>(pages));
        const TRect r0 = SRV->Pages.GetPageClientRect(n);
        SRV->Pages.OffsetDocY += static_cast<float>(r0.Top - 50);
        const TRect r = SRV->Pages.GetPageClientRect(n);
        const TRect band = SRV->Pages.Records[static_cast<std::size_t>(n - 1)].Band;
        const double k = SRV->GetZoomPercent(n) / 100.0;
        // A point of the page's text band, as the control shows it.
        const int left = r.Left + SRV->GetLeftMarginPix(n), right = r.Right - SRV->GetRightMarginPix(n);
        const int top = r.Top + static_cast<int>(std::ceil((SRV->GetHeaderOffs100Pix(n) + 3) * k));
        const int bottom = r.Top + static_cast<int>((SRV->GetHeaderOffs100Pix(n) + band.Height() - 3) * k);
        if (right - left < 2 || bottom - top < 2) continue;
        const int x = left + static_cast<int>(rnd() % static_cast<unsigned>(right - left));
        const int y = top + static_cast<int>(rnd() % static_cast<unsigned>(bottom - top));
        bool inPage = false, inLeft = false, inText = false;
        const TPoint rv = SRV->Pages.ConvertSRVtoRVEx(x, y, false, 0, inPage, inLeft, inText);
        ASSERT_TRUE(inPage) << "page " << n;
        int page = 0;
        const TPoint back = SRV->Pages.ConvertRVToSRVEx(rv, -1, false, false, page);
        EXPECT_EQ(page, n);
        const double tol = 1 + 0.5 * k;
        ASSERT_LE(std::abs(back.X - x), tol) << "page " << n << " x " << x;
        ASSERT_LE(std::abs(back.Y - y), tol) << "page " << n << " y " << y;
      }
    }
  }
}

// ---- the same lines and pages at every resolution ------------------------------------------------

TEST_F(PageLayoutCore, LinesAndPagesAreTheSameAtEveryFormatResolution) {
  // Text of several sizes, so that whole-pixel font heights differ from one resolution to another.
  TRVStyle* st = SRV->GetInternalRVStyle();
  while (st->TextStyles()->Count() < 4) st->TextStyles()->Add();
  st->TextStyles()->Items(1)->SetSize(11);
  st->TextStyles()->Items(2)->SetSize(13);
  st->TextStyles()->Items(3)->SetSize(7);
  for (int i = 0; i < 120; ++i) {
    std::u16string s;
    for (int w = 0; w < 25 + i % 17; ++w) s += (w % 3) ? u"lorem " : u"ipsum ";
    Main()->AddNL(s, i % 4, 0);
  }
  // The device context under the control's format canvas reports Ppi pixels per inch (as one made
  // compatible with a screen, a printer or a PDF page of that resolution would); the control still
  // formats at 96 pixels per inch over it.
  auto layout = [&](int Ppi) {
    SetDeviceResolution(SRV->GetFormatCanvas()->GetHandle(), Ppi, Ppi);
    SRV->Format();
    std::string s;
    const TRVDrawLines& D = *Main()->GetRVData()->DrawItems;
    for (int i = 0; i < D.Count(); ++i)
      if (D.Get(i)->FromNewLine) s += std::to_string(D.Get(i)->ItemNo) + ":" + std::to_string(D.Get(i)->Offs) + " ";
    s += "| pages";
    for (int p = 0; p < SRV->GetPageCount(); ++p)
      s += " " + std::to_string(SRV->Pages.Records[static_cast<std::size_t>(p)].StartDrawItemNo);
    return s;
  };
  const std::string at96 = layout(96);
  for (int ppi : {150, 300, 600}) EXPECT_EQ(layout(ppi), at96) << ppi << " pixels per inch";
  EXPECT_EQ(layout(96), at96);
}

}  // namespace

namespace {

// ---- external editors and style sheets; property wrappers ----------------------------------------

TEST_F(PageLayoutCore, ExternalMainEditorIsFormattedAndPaginatedAndGivenBack) {
  TViroZereEdit ext(nullptr);
  TRVStyle sheet(nullptr);
  ext.SetStyle(&sheet);
  ext.SetParent(SRV->Panel);
  for (int i = 0; i < 200; ++i) ext.AddNL(u"external text of the program's own editor, long enough to wrap", 0, 0);
  SRV->SetExternalRV(&ext);
  EXPECT_EQ(SRV->GetViroZereEdit(), &ext);
  EXPECT_EQ(SRV->GetActiveEditor(), &ext);
  SRV->Format();
  EXPECT_EQ(ext.GetMinTextWidth(), 605);
  EXPECT_EQ(SRV->Pages.MainData, ext.GetRVData());
  EXPECT_GT(SRV->GetPageCount(), 1);
  // The control's change event comes from the program's editor too, with the control as sender.
  TObject* sender = nullptr;
  SRV->OnChange = [&](TObject* S) { sender = S; };
  ext.Change();
  EXPECT_EQ(sender, SRV.get());
  // Nil binds the internal editor again.
  SRV->SetExternalRV(nullptr);
  EXPECT_EQ(SRV->GetViroZereEdit(), SRV->GetInternalRV());
  EXPECT_EQ(SRV->GetExternalRV(), nullptr);
  SRV->Format();
  EXPECT_EQ(SRV->Pages.MainData, SRV->GetInternalRV()->GetRVData());
}

TEST_F(PageLayoutCore, ExternalHeaderFooterAndNoteEditorsAndStyleSheets) {
  TViroZereEdit header(nullptr), footer(nullptr), note(nullptr);
  TRVStyle headerSheet(nullptr);
  header.SetStyle(&headerSheet);
  footer.SetStyle(&headerSheet);
  SRV->SetExternalRVH(&header);
  SRV->SetExternalRVF(&footer);
  SRV->SetExternalRVN(&note);
  EXPECT_EQ(SRV->GetRVHeader(), &header);
  EXPECT_EQ(SRV->GetRVFooter(), &footer);
  // Their sheets follow the main one; the note editor writes with the main sheet.
  EXPECT_EQ(headerSheet.GetMainRVStyle(), Main()->GetStyle());
  EXPECT_EQ(note.GetStyle(), Main()->GetStyle());
  EXPECT_EQ(header.GetLeftMargin(), 132);
  SRV->SetExternalRVH(nullptr);
  EXPECT_EQ(SRV->GetRVHeader(), nullptr);

  // An external main sheet reaches the main editor; one that is destroyed is forgotten.
  auto sheet = std::make_unique<TRVStyle>(nullptr);
  SRV->SetExternalRVStyle(sheet.get());
  EXPECT_EQ(Main()->GetStyle(), sheet.get());
  EXPECT_EQ(SRV->RVNPaint->GetStyle(), sheet.get());
  sheet.reset();
  EXPECT_EQ(SRV->GetExternalRVStyle(), nullptr);
  EXPECT_EQ(Main()->GetStyle(), SRV->GetInternalRVStyle());
  EXPECT_EQ(SRV->RVNPaint->GetStyle(), SRV->GetInternalRVStyle());
  // Nil gives the internal sheet back too.
  TRVStyle other(nullptr);
  SRV->SetExternalRVStyle(&other);
  SRV->SetExternalRVStyle(nullptr);
  EXPECT_EQ(Main()->GetStyle(), SRV->GetInternalRVStyle());
  // An external footer sheet, then the control goes first: the sheet outlives it safely.
  auto footerSheet = std::make_unique<TRVStyle>(nullptr);
  SRV->SetExternalRVStyleFooter(footerSheet.get());
  EXPECT_EQ(footer.GetStyle(), footerSheet.get());
  SRV->SetExternalRVF(nullptr);
  SRV->SetExternalRVN(nullptr);
  SRV.reset();
  footerSheet.reset();
}

TEST_F(PageLayoutCore, SpellingEventAssignedTwiceCallsEachHandlerOnce) {
  int own = 0, control = 0;
  // The program's own handler on its editor, then the control's event assigned twice.
  TViroZereEdit ext(nullptr);
  ext.OnSpellingCheck = [&](TObject*, const TRVUnicodeString&, int, bool&) { ++own; };
  SRV->SetExternalRV(&ext);
  TViroZereEdit note(nullptr);
  SRV->SetExternalRVN(&note);
  auto handler = [&](TObject*, const TRVUnicodeString&, int, bool& Misspelled) {
    ++control;
    Misspelled = true;
  };
  SRV->SetOnSpellingCheck(handler);
  SRV->SetOnSpellingCheck(handler);
  bool misspelled = false;
  ext.OnSpellingCheck(&ext, u"wrod", 0, misspelled);
  EXPECT_EQ(own, 1);
  EXPECT_EQ(control, 1);
  EXPECT_TRUE(misspelled);
  note.OnSpellingCheck(&note, u"wrod", 0, misspelled);
  EXPECT_EQ(own, 2);
  EXPECT_EQ(control, 2);
  // Cleared: the program's editor keeps only its own handler; the note editor has none.
  SRV->SetOnSpellingCheck(nullptr);
  ext.OnSpellingCheck(&ext, u"wrod", 0, misspelled);
  EXPECT_EQ(own, 3);
  EXPECT_EQ(control, 2);
  EXPECT_FALSE(note.OnSpellingCheck);
  SRV->SetExternalRVN(nullptr);
  SRV->SetExternalRV(nullptr);
  EXPECT_TRUE(ext.OnSpellingCheck);
}

// The program's editor checks its spelling in the background while the control is bound to it,
// given a handler of its own, and let go, over and over: the worker calls the forwarders being
// replaced, so it is paused each time and every word is checked in the end.
TEST_F(PageLayoutCore, SpellingHandlersChangeWhileTheWorkerRuns) {
  std::atomic<int> calls{0};
  TViroZereEdit ext(nullptr);
  ext.SetParent(&Host);
  ext.SetStyle(Main()->GetStyle());
  ext.OnSpellingCheck = [&](TObject*, const TRVUnicodeString&, int, bool&) { ++calls; };
  for (int i = 0; i < 400; ++i) ext.AddNL(u"teh word teh word", 0, 0);
  ext.HandleNeeded();
  ext.Format();
  ext.StartLiveSpelling();
  const decltype(TCustomViroZereEdit::OnSpellingCheck) control = [](TObject*, const TRVUnicodeString&, int,
                                                                    bool& Misspelled) { Misspelled = true; };
  for (int i = 0; i < 30; ++i) {
    SRV->SetExternalRV(&ext);
    SRV->SetOnSpellingCheck(i % 2 ? control : nullptr);
    CheckSynchronize(1);
    SRV->SetExternalRV(nullptr);
    CheckSynchronize(1);
  }
  SRV->SetOnSpellingCheck(nullptr);
  auto checked = [&] {
    for (int i = 0; i < ext.GetItemCount(); ++i)
      if (!ext.GetItem(i)->ItemState.Contains(rvisSpellChecked)) return false;
    return true;
  };
  EXPECT_TRUE(patience::Until(checked, [] { CheckSynchronize(5); })) << "not every item was checked";
  EXPECT_GE(calls.load(), 4 * 400);
  ext.EndLiveSpellingThread();
}

TEST_F(PageLayoutCore, PropertyWrappersReachTheirEditors) {
  TCustomViroZereEdit* note = SRV->GetInternalNoteEditor();
  ASSERT_TRUE(note);
  // The note editor is bound only by the notes; options still reach the header and footer.
  TRVOptions o = SRV->GetRVOptions();
  o.Include(rvoShowGridLines);
  SRV->SetRVOptions(o);
  EXPECT_TRUE(SRV->GetRVHeader()->GetOptions().Contains(rvoShowGridLines));
  EXPECT_TRUE(SRV->RVNPaint->GetOptions().Contains(rvoShowGridLines));
  SRV->SetTabNavigation(rvtnCtrlTab);
  EXPECT_EQ(Main()->GetTabNavigation(), rvtnCtrlTab);
  EXPECT_NE(SRV->GetRVHeader()->GetTabNavigation(), rvtnCtrlTab);
  SRV->SetAcceptPasteFormats(TRVDragDropFormats{rvddText});
  EXPECT_TRUE(SRV->GetRVFooter()->GetAcceptPasteFormats() == TRVDragDropFormats{rvddText});
  SRV->SetUseStyleTemplates(true);
  EXPECT_TRUE(SRV->GetRVHeader()->GetUseStyleTemplates());
  SRV->SetRVColor(clYellow);
  EXPECT_EQ(SRV->GetRVColor(), clYellow);
  EXPECT_EQ(SRV->GetTextEngine(), rvteUniscribe);
  // A header change may happen only while the main document may change.
  bool asked = false;
  SRV->OnChanging = [&](TCustomViroZereEdit*, bool&) { asked = true; };
  bool can = true;
  SRV->DoEditorChanging(SRV->GetRVHeader(), can);
  EXPECT_TRUE(can);
  EXPECT_TRUE(asked);
  Main()->SetReadOnly(true);
  asked = false;
  SRV->DoEditorChanging(SRV->GetRVHeader(), can);
  EXPECT_FALSE(can);
  EXPECT_FALSE(asked);
}

TEST_F(PageLayoutCore, ConvertingUnitsConvertsEachSheetOnce) {
  Main()->GetStyle()->TextStyles()->Items(0)->SetSize(12);
  const TRVStyleLength tab = Main()->GetStyle()->DefTabWidth;
  SRV->ConvertToTwips();
  EXPECT_EQ(Main()->GetStyle()->Units, rvstuTwips);
  EXPECT_EQ(SRV->GetRVHeader()->GetStyle()->Units, rvstuTwips);
  EXPECT_EQ(Main()->GetStyle()->DefTabWidth, tab * 15);
  SRV->ConvertToDifferentUnits(rvstuPixels);
  EXPECT_EQ(Main()->GetStyle()->DefTabWidth, tab);
}

// The editors' margins are screen pixels whatever the sheets' units: after a conversion to twips
// the text still starts at the page's left margin, not at a sixteenth of it, clipped.
TEST_F(PageLayoutCore, TextStartsAtTheMarginInEveryUnit) {
  AddText(3, 30);
  SRV->Format();
  auto* d = static_cast<TCustomRVFormattedData*>(Main()->GetRVData());
  ASSERT_GT(d->DrawItems->Count(), 0);
  const int left = (*d->DrawItems)[0]->Left, width = d->DocumentWidth;
  EXPECT_GT(left, 20);
  SRV->ConvertToTwips();
  SRV->Format();
  EXPECT_EQ((*d->DrawItems)[0]->Left, left);
  EXPECT_EQ(d->DocumentWidth, width);
}

}  // namespace

namespace {

TEST_F(PageLayoutCore, ZoomVariantsOfEditAndPreview) {
  AddText(20, 20);
  SRV->Format();
  TSRVViewProperty* VP = SRV->GetViewProperty();
  int viewChanges = 0;
  SRV->OnZoomViewChanged = [&](TObject*) { ++viewChanges; };
  // Edit mode: the edit zoom is the zoom.
  VP->SetZoomPercentEdit(80);
  EXPECT_EQ(VP->ZoomModeEdit, rvzmCustom);
  EXPECT_EQ(VP->GetZoomPercent(), 80);
  VP->SetZoomModeEdit(rvzmPageWidth);
  EXPECT_EQ(VP->GetZoomMode(), rvzmPageWidth);
  EXPECT_EQ(VP->ZoomPercentEdit, SRV->CalcZoomPercent(rvzmPageWidth, 80));
  EXPECT_EQ(VP->GetZoomPercent(), VP->ZoomPercentEdit);
  // The preview zooms are only remembered while editing.
  VP->SetZoomModeIN(rvzmPageWidth);
  EXPECT_EQ(VP->ZoomPercentIN, SRV->CalcZoomPercent(rvzmPageWidth, 100));
  VP->SetZoomPercentOUT(30);
  EXPECT_EQ(VP->ZoomModeOUT, rvzmCustom);
  EXPECT_EQ(VP->GetZoomPercent(), VP->ZoomPercentEdit);
  EXPECT_EQ(viewChanges, 4);
}

}  // namespace

namespace {

TEST_F(PageLayoutCore, PageSettingsRepaginate) {
  AddText(120, 30);
  SRV->Format();
  const int pages = SRV->GetPageCount();
  ASSERT_GT(pages, 3);
  int counts = 0;
  SRV->OnPageCountChanged = [&](TObject*) { ++counts; };
  // One endless page without page view; the pages again with it.
  SRV->GetPageProperty()->SetPageViewMode(false);
  EXPECT_EQ(SRV->GetPageCount(), 1);
  EXPECT_GT(SRV->GetPageHeight100Pix(), 1123 * (pages - 1));
  SRV->GetPageProperty()->SetPageViewMode(true);
  EXPECT_EQ(SRV->GetPageCount(), pages);
  EXPECT_EQ(SRV->GetPageHeight100Pix(), 1123);
  EXPECT_EQ(counts, 2);
  // Mirrored margins reach the document and the pages.
  SRV->GetPageProperty()->SetMirrorMargins(true);
  EXPECT_TRUE(Main()->GetDocParameters()->MirrorMargins);
  EXPECT_TRUE(SRV->Pages.MirrorMargins);
  EXPECT_EQ(SRV->Pages.GetLeftMargin100Pix(2), 57);
  // A taller page: fewer pages, the main editor's width unchanged.
  SRV->GetPageProperty()->SetPageHeight(400);
  EXPECT_EQ(SRV->GetPageHeight100Pix(), 1512);
  EXPECT_LT(SRV->GetPageCount(), pages);
  EXPECT_EQ(Main()->GetDocParameters()->PageHeight, 400);
  // A page format in landscape: A5 turned is 210 x 148 mm.
  SRV->GetPageProperty()->SetOrientation(poLandscape);
  SRV->GetPageProperty()->SetPageFormat(srvfmA5);
  EXPECT_EQ(SRV->GetPageProperty()->GetPageWidth(), 210);
  EXPECT_EQ(SRV->GetPageProperty()->GetPageHeight(), 148);
  EXPECT_EQ(SRV->GetPageProperty()->GetPageFormat(), srvfmA5);
  EXPECT_EQ(SRV->GetPageWidth100Pix(), 794);
  EXPECT_EQ(Main()->GetMinTextWidth(), 794 - 132 - 57);
  EXPECT_EQ(Main()->GetDocParameters()->Orientation, poLandscape);
}

}  // namespace

namespace {

TEST_F(PageLayoutCore, CanvasZoomIsUndoneExactly) {
  HDC dc = CreateCompatibleDC(nullptr);
  TCanvas c(dc);
  const TSViroZereEdit::TSRVZoomInfo old = SRV->ZoomCanvas(&c, 1.5, 0.5);
  EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC);
  SIZE ext;
  GetViewportExtEx(dc, &ext);
  const TRect r = SRV->GetClientRect();
  EXPECT_EQ(ext.cx, SRVRound(r.Right * 1.5));
  EXPECT_EQ(ext.cy, SRVRound(r.Bottom * 0.5));
  TSViroZereEdit::RestoreCanvasZoom(&c, old);
  EXPECT_EQ(GetMapMode(dc), old.MapMode);
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  c.SetHandle(nullptr);
  DeleteDC(dc);
}

}  // namespace

namespace {

TEST_F(PageLayoutCore, DocumentParametersOutOfRangeGiveAUsablePage) {
  AddText(30, 20);
  struct TCase {
    const char* Name;
    TRVLength W, H, L, T, R, B;
  };
  const double nan = std::nan("");
  const TCase Cases[] = {
      {"a margin that is not a number", 210, 297, static_cast<TRVLength>(nan), 25, 15, 25},
      {"margins wider than the page", 210, 297, 150, 25, 150, 25},
      {"margins taller than the page", 210, 297, 35, 200, 15, 200},
      {"a huge margin", 210, 297, 1e15L, 25, 15, 25},
      {"a page size that is not a number", static_cast<TRVLength>(nan), 297, 35, 25, 15, 25},
      {"a page of no size", 0, 0, 35, 25, 15, 25},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TRVDocParameters* DP = Main()->GetDocParameters();
    DP->Units = rvuMillimeters;
    DP->PageWidth = c.W, DP->PageHeight = c.H;
    DP->LeftMargin = c.L, DP->TopMargin = c.T, DP->RightMargin = c.R, DP->BottomMargin = c.B;
    SRV->Format();
    EXPECT_GE(Main()->GetMinTextWidth(), 1);
    EXPECT_GE(SRV->GetLeftMargin100Pix(), 0);
    EXPECT_LE(SRV->GetLeftMargin100Pix(), 1000000);
    EXPECT_GE(SRV->GetPageCount(), 1);
    EXPECT_LT(SRV->GetPageCount(), 100000);
  }
}

}  // namespace
