// The document of a print job: margins of the three kinds of page, headers and footers, and the
// footnotes and sidenotes drawn with each page.
#include <algorithm>

#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVGrIn.h"
#include "engine/layout/DrawLines.h"
#include "engine/print/PtblRVData.h"
#include "engine/print/RVPageRects.h"
#include "engine/styles/RVStyle.h"
#include "platform/graphics/Graphics.h"

// Works out the page geometry of a print job and draws what surrounds the main text on each page.
// PreparePageMetrics turns the margins into device pixels, formats the headers and footers, and
// lets them enlarge the margins of their kind of page, which fixes the content heights.
// FinalizeFormatPages then finishes the layout and gives up the printer canvas. When a page is
// drawn, the prepaint step puts down headers, footers and a first group of sidenotes, and the
// postpaint step adds footnotes and the remaining sidenotes over the text. GetPageType decides
// which margins, header and footer a page uses.
void ClampMarginPair(int& A, int& B, int Size) {
  if (A > Size) A = Size;
  if (A + B > Size) B = Size - A;
}

// ---- TCustomMainPtblRVData ------------------------------------------------------------------------

TCustomMainPtblRVData::TCustomMainPtblRVData(TRVRootDataViewer* AViroZere) : TCustomMultiPagePtblRVData(AViroZere) {
  Pages = std::make_unique<TRVPageCollection>();
}

TCustomMainPtblRVData::~TCustomMainPtblRVData() = default;

void TCustomMainPtblRVData::Clear() {
  TCustomMultiPagePtblRVData::Clear();
  // The markers are deleted one by one before the list goes, since the list holds the pointers
  // through which they are reached.
  if (FPrevMarkers) {
    // The list refers to markers it owns.
    for (int i = 0; i < FPrevMarkers->Count(); ++i) delete static_cast<TObject*>(FPrevMarkers->Get(i));
    FPrevMarkers.reset();
  }
}

// Creates the list on first use, so after Clear the next call starts with an empty one.
TRVMarkerList* TCustomMainPtblRVData::GetPrevMarkers() {
  if (!FPrevMarkers) FPrevMarkers = std::make_unique<TRVMarkerList>();
  return FPrevMarkers.get();
}

TColor TCustomMainPtblRVData::GetColor() { return Transparent ? clNone : TCustomMultiPagePtblRVData::GetColor(); }

// Hands out the stored printer metrics whatever the canvas, so PrnSad must be filled in before
// layout asks for them.
void TCustomMainPtblRVData::InitScreenAndDevice(TCanvas* /*Canvas*/, TRVScreenAndDevice& SaD) { SaD = PrnSad; }

bool TCustomMainPtblRVData::GetFirstParaListInfo(int& ListNo, int& Level) {
  // When the first paragraph was aborted, the answer comes from the remembered list number and
  // level. A negative list number means that the paragraph is in no list.
  if (State.Contains(rvstFirstParaAborted)) {
    ListNo = FFirstParaListNo;
    Level = FFirstParaLevel;
    return ListNo >= 0;
  }
  return TCustomMultiPagePtblRVData::GetFirstParaListInfo(ListNo, Level);
}

// Without a print host page breaks are honoured.
bool TCustomMainPtblRVData::IgnorePageBreaks() {
  TRVPrintHost* p = GetRVPrint();
  return p && p->GetIgnorePageBreaks();
}

// Pages count from 1, and the title page is tested first. With a title page and facing pages, page
// 1 is a first page, page 2 an even page and page 3 a normal one; without facing pages, page 2 is
// normal too.
TRVHFType TCustomMainPtblRVData::GetPageType(int GlobalPageNo) {
  TRVPrintableViewer* v = GetPrintableViewer();
  if (v && v->GetTitlePage() && GlobalPageNo == 1) return rvhftFirstPage;
  if (v && v->GetFacingPages() && GlobalPageNo % 2 == 0) return rvhftEvenPages;
  return rvhftNormal;
}

// Returns a reference because PreparePageMetrics enlarges the margins through it when a header or
// footer needs more room.
TRect& TCustomMainPtblRVData::GetTmpM(TRVHFType HFType) {
  switch (HFType) {
    case rvhftFirstPage: return TmpMFirstPage;
    case rvhftEvenPages: return TmpMEvenPages;
    default: return TmpMNormal;
  }
}

// Also a reference: PreparePageMetrics stores the computed height through it.
int& TCustomMainPtblRVData::GetContentHeight(TRVHFType HFType) {
  switch (HFType) {
    case rvhftFirstPage: return ContentHeightFirstPage;
    case rvhftEvenPages: return ContentHeightEvenPages;
    default: return ContentHeightNormal;
  }
}

int TCustomMainPtblRVData::GetContentHeightForPage(int GlobalPageNo) {
  return GetContentHeight(GetPageType(GlobalPageNo));
}

// Takes the top margins off the base result, and on the job's first page also the host's start
// offset. A base value of 300 with margins of 200 and 20 gives 80, and a start offset of 50 makes
// that 30. PageNo selects the offset, while GlobalPageNo selects the kind of margins.
int TCustomMainPtblRVData::GetPageStartY(int PageNo, int GlobalPageNo) {
  int y = TCustomMultiPagePtblRVData::GetPageStartY(PageNo, GlobalPageNo) -
          (GetTmpMForPage(GlobalPageNo).Top + TmpTMPix);
  if (PageNo == 1)
    if (TRVPrintHost* p = GetRVPrint()) y -= p->GetStartAt();
  return y;
}

// Applies the same corrections as GetPageStartY to the base class's second start value, so the two
// stay comparable.
int TCustomMainPtblRVData::GetPageStartY2(int PageNo, int GlobalPageNo) {
  int y = TCustomMultiPagePtblRVData::GetPageStartY2(PageNo, GlobalPageNo) -
          (GetTmpMForPage(GlobalPageNo).Top + TmpTMPix);
  if (PageNo == 1)
    if (TRVPrintHost* p = GetRVPrint()) y -= p->GetStartAt();
  return y;
}

// Valid numbers run from 1 to PagesCount, so while there are no pages every number throws.
void TCustomMainPtblRVData::CheckPageNo(int PageNo) {
  if (PageNo <= 0 || PageNo > PagesCount()) throw EViroZereError("Invalid page number is specified for printing");
}

void TCustomMainPtblRVData::DoDrawHyperlink(TCustomRVData* RVData, int ItemNo, const TRect& R) {
  TRVPrintHost* p = GetRVPrint();
  if (p && p->OnDrawHyperlink) p->OnDrawHyperlink(p->GetPrintComponent(), RVData, ItemNo, R);
}

void TCustomMainPtblRVData::DoDrawCheckpoint(TCustomRVData* RVData, int ItemNo, int X, int Y) {
  TRVPrintHost* p = GetRVPrint();
  if (p && p->OnDrawCheckpoint) p->OnDrawCheckpoint(p->GetPrintComponent(), RVData, ItemNo, X, Y);
}

void TCustomMainPtblRVData::GetPrintableItemsRange(int& MinItemNo, int& MaxItemNo) {
  TRVPrintHost* p = GetRVPrint();
  if (!p) {
    TCustomMultiPagePtblRVData::GetPrintableItemsRange(MinItemNo, MaxItemNo);
    return;
  }
  // The host's limits are item numbers, and a negative maximum means up to the last item: with 10
  // items, -1 becomes 9.
  MinItemNo = p->GetMinPrintedItemNo();
  MaxItemNo = p->GetMaxPrintedItemNo();
  if (MaxItemNo < 0) MaxItemNo = ItemCount() - 1;
}

void TCustomMainPtblRVData::DrawPage(int PageNo, int GlobalPageNo, TCanvas* Canvas, bool Printing, bool Preview,
                                     bool Correction) {
  // Numbers of 0 or less draw nothing and raise no error, unlike in CheckPageNo.
  if (PageNo > 0) TCustomMultiPagePtblRVData::DrawPage(PageNo, GlobalPageNo, Canvas, Printing, Preview, Correction);
}

int TCustomMainPtblRVData::GetFirstPageStartAt() {
  TRVPrintHost* p = GetRVPrint();
  return p ? p->GetStartAt() : 0;
}

void TCustomMainPtblRVData::SetEndAt(int Y) {
  if (TRVPrintHost* p = GetRVPrint()) p->SetEndAt(Y);
}

// Moves the end position of page 1 by the start offset: an end of 400 with a start of 150 becomes
// 550. The sum is written back to the host, so a second call for the page would add the offset
// again.
void TCustomMainPtblRVData::AddPageStartOffset(int PageNo) {
  if (PageNo != 1) return;
  if (TRVPrintHost* p = GetRVPrint()) p->SetEndAt(p->GetEndAt() + p->GetStartAt());
}

void TCustomMainPtblRVData::PreparePageMetrics() {
  TRVStyle* st = GetRVStyle();
  ::InitScreenAndDevice(PrnSad, PrinterCanvas, st ? st->GetGraphicInterface() : nullptr);
  // The override has to be in place before the margins below are scaled, because they are
  // converted from screen to device pixels with these values.
  if (ScreenPixelsPerInchOverride != 0) PrnSad.ppixScreen = PrnSad.ppiyScreen = ScreenPixelsPerInchOverride;
  // The method writes its parameter while reading PrnSad, so it gets a copy and the result is
  // stored back.
  TRVScreenAndDevice sad = PrnSad;
  InitScreenAndDevice(PrinterCanvas, sad);
  PrnSad = sad;
  TmpTMPix = ScreenToDeviceY(FTopMarginPix, PrnSad);
  TmpBMPix = ScreenToDeviceY(FBottomMarginPix, PrnSad);
}

// Notes hang on their page's record as documents of their own, so each is finished separately,
// with the 1-based number of the page that shows it.
void TCustomMainPtblRVData::PostFormatPageNotes() {
  if (!Pages) return;
  for (int n = 1; n <= Pages->Count(); ++n) {
    TRVPageInfo* page = Pages->GetItem(n - 1);
    if (page->Sidenotes)
      for (int k = 0; k < page->Sidenotes->Count(); ++k)
        if (TCustomPrintableRVData* d = page->Sidenotes->GetItems(k)) d->PostFormat(n);
    if (page->FootnoteRVDataList)
      for (int k = 0; k < page->FootnoteRVDataList->Count(); ++k)
        if (TCustomPrintableRVData* d = page->FootnoteRVDataList->Get(k)->GetNoteRVData()) d->PostFormat(n);
  }
}

// The post-formatting steps come first, while the printer canvas still exists. The pointer is
// cleared once the canvas is released, and only then is the end of formatting reported, with the
// final page count.
void TCustomMainPtblRVData::FinalizeFormatPages() {
  PostFormat(1);
  PostFormatPageNotes();
  DonePrinterCanvas(PrinterCanvas);
  PrinterCanvas = nullptr;
  DoFormatting(PagesCount(), rvpsFinished);
}

void TCustomMainPtblRVData::DoPagePrepaint(TCanvas* Canvas, int GlobalPageNo, bool PageStartsInRange,
                                           bool Correction, bool Preview, bool Printing) {
  // Page numbers past the last formatted page have no sidenotes to look up, but the base class
  // still gets its turn.
  if (GlobalPageNo <= PagesCount())
    DrawSidenotes(Canvas, GlobalPageNo, false, false, Correction, Preview, Printing, GlobalPageNo);
  TCustomMultiPagePtblRVData::DoPagePrepaint(Canvas, GlobalPageNo, PageStartsInRange, Correction, Preview, Printing);
}

void TCustomMainPtblRVData::DoPagePostpaint(TCanvas* Canvas, int GlobalPageNo, bool /*PageEndsInRange*/,
                                            bool Correction, bool Preview, bool Printing) {
  // Must come before the lookup below, which uses the number as an index into Pages.
  if (GlobalPageNo > PagesCount()) return;
  TRVPageInfo* page = Pages->GetItem(GlobalPageNo - 1);
  int minNo, maxNo;
  GetPrintableItemsRange(minNo, maxNo);
  // The absolute root item of a footnote's reference, read from the reference's draw item.
  auto inRange = [&](TRVFootnotePageEntry* e) {
    TCustomRVFormattedData* holder = e->FootnoteItemRVData;
    // A reference whose draw item cannot be found counts as in range, so its note is drawn and not
    // lost.
    if (!holder || !holder->DrawItems || e->FootnoteDItemNo < 0 || e->FootnoteDItemNo >= holder->DrawItems->Count())
      return true;
    const int itemNo = holder->GetAbsoluteRootItemNo(holder->DrawItems->Get(e->FootnoteDItemNo)->ItemNo);
    // The comparison uses root item numbers, as the printable range does, so a note referred to
    // from within a nested document follows the root item that contains it.
    return itemNo >= minNo && itemNo <= maxNo;
  };
  if (FootnotesInParts) {
    // Each part is its document's page of that part's lines alone.
    for (const TRVFootnotePagePart& part : page->FootnoteParts)
      if (auto* d = dynamic_cast<TRectPtblRVData*>(part.Entry->GetNoteRVData()); d && inRange(part.Entry)) {
        // A note split over pages is one document shared by its parts, so its top is set for this
        // page just before the part is drawn.
        d->Top = part.Top;
        d->DrawPage(part.Part, GlobalPageNo, Canvas, Printing, Preview, Correction);
      }
    if (!page->FootnoteParts.empty() && inRange(page->FootnoteParts.front().Entry) && GetPrintableViewer())
      GetPrintableViewer()->DrawNoteSeparatorAbove(GlobalPageNo, page->FootnoteParts.front().Top, Canvas, false);
  } else if (TRVFootnoteRefList* list = page->FootnoteRVDataList.get(); list && list->Count() > 0) {
    // Unsplit notes are drawn as page 1 of their own document, whatever page of the job they stand
    // on.
    for (int k = 0; k < list->Count(); ++k) {
      TRVFootnotePageEntry* e = list->Get(k);
      if (inRange(e))
        if (TCustomPrintableRVData* d = e->GetNoteRVData()) d->DrawPage(1, GlobalPageNo, Canvas, Printing, Preview, Correction);
    }
    // The separator goes above the first note in the list and takes its position from that note's
    // printable area.
    TRVFootnotePageEntry* first = list->Get(0);
    if (inRange(first) && GetPrintableViewer())
      if (TCustomPrintableRVData* d = first->GetNoteRVData())
        GetPrintableViewer()->DrawNoteSeparatorAbove(GlobalPageNo, d->GetPrintableAreaTop(GlobalPageNo), Canvas,
                                                     false);
  }
  // This second group of sidenotes comes after the text and the footnotes, so it lies over both.
  DrawSidenotes(Canvas, GlobalPageNo, false, true, Correction, Preview, Printing, GlobalPageNo);
}

// ---- TPrintableRVData ---------------------------------------------------------------------------

TPrintableRVData::TPrintableRVData(TRVRootDataViewer* AViroZere) : TCustomMainPtblRVData(AViroZere) {}

// The headers and footers are destroyed here, in the destructor's body, while this object's other
// members and its base part still exist.
TPrintableRVData::~TPrintableRVData() {
  Header.reset();
  Footer.reset();
  FirstPageHeader.reset();
  FirstPageFooter.reset();
  EvenPagesHeader.reset();
  EvenPagesFooter.reset();
}

// Falls back to this document when the host is missing or names no source, so the result is not
// null.
TCustomRVData* TPrintableRVData::GetSourceRVDataForPrintingEx() {
  TRVPrintHost* p = GetRVPrint();
  TCustomRVData* src = p ? p->GetSourceRVData() : nullptr;
  return src ? src : this;
}

TRVMarkerList* TPrintableRVData::GetMarkers(bool /*AllowCreate*/) {
  TCustomRVData* src = GetSourceRVDataForPrintingEx();
  // When the source is this document, the base class answers, because calling GetMarkers on it
  // would lead straight back here.
  if (!src || src == this) return TCustomMainPtblRVData::GetMarkers(false);
  return src->GetMarkers(false);
}

// The caller owns the canvas and gives it back through DonePrinterCanvas. For a virtual printer a
// screen-compatible canvas stands in, with its font set to the virtual resolution so that text is
// measured at the intended size. Without a style there is no graphic interface, and the result is
// null.
TCanvas* TPrintableRVData::InitPrinterCanvas() {
  TRVStyle* st = GetRVStyle();
  if (!st) return nullptr;
  TRVGraphicInterface* gi = st->GetGraphicInterface();
  TRVPrintHost* p = GetRVPrint();
  if (p && p->GetVirtualPrinterActive()) {
    TCanvas* c = gi->CreateScreenCompatibleCanvas();
    if (c) c->Font().SetPixelsPerInch(p->GetVirtualPixelsPerInchY());
    return c;
  }
  return gi->CreatePrinterCanvas();
}

void TPrintableRVData::DonePrinterCanvas(TCanvas* Canvas) {
  TRVStyle* st = GetRVStyle();
  if (st && Canvas) st->GetGraphicInterface()->DestroyCompatibleCanvas(Canvas);
}

void TPrintableRVData::DoFormatting(int PageCompleted, TRVPrintingStep Step) {
  TRVPrintHost* p = GetRVPrint();
  if (p && p->OnFormatting) p->OnFormatting(GetScroller(), PageCompleted, Step);
}

int TPrintableRVData::GetPrintableAreaLeft(int GlobalPageNo) {
  TRVPrintableViewer* v = GetPrintableViewer();
  // With mirrored margins even pages begin at the mirrored left margin, which PreparePageMetrics
  // derives from the right one.
  if (v && v->GetMirrorMargins() && GlobalPageNo % 2 == 0) return TmpLMMir;
  return TCustomMainPtblRVData::GetPrintableAreaLeft(GlobalPageNo);
}

int TPrintableRVData::GetPageWidth() {
  TRVPrintHost* p = GetRVPrint();
  if (!p) return 0;
  return p->GetVirtualPrinterActive() ? p->GetVirtualPageWidth() : p->GetPrinterPageWidth();
}

int TPrintableRVData::GetPageHeight() {
  TRVPrintHost* p = GetRVPrint();
  if (!p) return 0;
  return p->GetVirtualPrinterActive() ? p->GetVirtualPageHeight() : p->GetPrinterPageHeight();
}

// Returns the owning pointer itself, by reference, so a caller can install or replace the document
// as well as read it.
std::unique_ptr<TCustomMultiPagePtblRVData>& TPrintableRVData::GetHeaderOrFooter(TRVHFType HFType, bool IsHeader) {
  switch (HFType) {
    case rvhftFirstPage: return IsHeader ? FirstPageHeader : FirstPageFooter;
    case rvhftEvenPages: return IsHeader ? EvenPagesHeader : EvenPagesFooter;
    default: return IsHeader ? Header : Footer;
  }
}

// Null when this kind of page has no header; the normal header is not used in its place.
TCustomMultiPagePtblRVData* TPrintableRVData::GetHeaderForPage(int GlobalPageNo) {
  return GetHeaderOrFooter(GetPageType(GlobalPageNo), true).get();
}

TCustomMultiPagePtblRVData* TPrintableRVData::GetFooterForPage(int GlobalPageNo) {
  return GetHeaderOrFooter(GetPageType(GlobalPageNo), false).get();
}

void TPrintableRVData::InitVirtualPrinterMetrics() {
  TRVPrintHost* p = GetRVPrint();
  // Without a host, device and screen resolution both come from the screen, unless the override
  // changes the screen side.
  PrnSad.ppixDevice = p ? p->GetVirtualPixelsPerInchX() : GetScreenPixelsPerInch();
  PrnSad.ppiyDevice = p ? p->GetVirtualPixelsPerInchY() : GetScreenPixelsPerInch();
  const int screen = ScreenPixelsPerInchOverride != 0 ? ScreenPixelsPerInchOverride : GetScreenPixelsPerInch();
  PrnSad.ppixScreen = PrnSad.ppiyScreen = screen;
  TRVScreenAndDevice sad = PrnSad;
  TCustomMainPtblRVData::InitScreenAndDevice(PrinterCanvas, sad);
  PrnSad = sad;
  TmpTMPix = ScreenToDeviceY(FTopMarginPix, PrnSad);
  TmpBMPix = ScreenToDeviceY(FBottomMarginPix, PrnSad);
}

// The steps build on each other: resolution and unprintable border, then margins, then headers and
// footers that may enlarge them, then content heights, and finally the scroller's size and the
// sidenotes of headers and footers.
void TPrintableRVData::PreparePageMetrics() {
  TRVPrintHost* p = GetRVPrint();
  TRVPrintableViewer* v = GetPrintableViewer();
  TRVStyle* st = GetRVStyle();
  int ppiX, ppiY;
  if (p && p->GetVirtualPrinterActive()) {
    InitVirtualPrinterMetrics();
    ppiX = p->GetVirtualPixelsPerInchX();
    ppiY = p->GetVirtualPixelsPerInchY();
    PhysM = TRect(0, 0, 0, 0);
  } else {
    // The base version fills in PrnSad first, since the fallback below reads the resolution from
    // it when there is no canvas to ask.
    TCustomMainPtblRVData::PreparePageMetrics();
    TRVGraphicInterface* gi = st ? st->GetGraphicInterface() : nullptr;
    if (gi && PrinterCanvas) {
      ppiY = gi->GetDeviceCaps(PrinterCanvas, LOGPIXELSY);
      ppiX = gi->GetDeviceCaps(PrinterCanvas, LOGPIXELSX);
      PhysM.Left = gi->GetDeviceCaps(PrinterCanvas, PHYSICALOFFSETX);
      PhysM.Top = gi->GetDeviceCaps(PrinterCanvas, PHYSICALOFFSETY);
      // The right border is what remains of the paper after the printable width and the left
      // border: 5100 - 4900 - 100 leaves 100.
      PhysM.Right = gi->GetDeviceCaps(PrinterCanvas, PHYSICALWIDTH) - GetPageWidth() - PhysM.Left;
      PhysM.Bottom = gi->GetDeviceCaps(PrinterCanvas, PHYSICALHEIGHT) - GetPageHeight() - PhysM.Top;
    } else {
      ppiX = PrnSad.ppixDevice;
      ppiY = PrnSad.ppiyDevice;
      PhysM = TRect(0, 0, 0, 0);
    }
  }
  // A printer that reports no physical page has no unprintable border to subtract.
  if (PhysM.Right < 0) PhysM.Right = 0;
  if (PhysM.Bottom < 0) PhysM.Bottom = 0;
  if (PrinterCanvas) PrinterCanvas->Font().SetPixelsPerInch(PrnSad.ppiyDevice);

  double ml = 0, mt = 0, mr = 0, mb = 0;
  TRVUnits units = rvuMillimeters;
  if (v) {
    v->GetMargins(ml, mt, mr, mb);
    units = v->GetUnits();
  }
  const int pw = GetPageWidth(), ph = GetPageHeight();
  TRect& m = TmpMNormal;
  // Margins are given from the paper's edge, but the canvas begins at the printable area, so the
  // border comes off: a margin of 600 pixels with a border of 100 becomes 500. The result is
  // negative when the margin lies within the border.
  m.Left = UnitsValueToPixels(units, ppiX, ml) - PhysM.Left;
  m.Top = UnitsValueToPixels(units, ppiY, mt) - PhysM.Top;
  m.Right = UnitsValueToPixels(units, ppiX, mr) - PhysM.Right;
  m.Bottom = UnitsValueToPixels(units, ppiY, mb) - PhysM.Bottom;
  // On mirrored pages the right margin stands at the left edge, so the left border is the one
  // subtracted.
  TmpLMMir = UnitsValueToPixels(units, ppiX, mr) - PhysM.Left;
  // Without a host the margins are corrected too. In other modes negative margins are kept and the
  // text may begin outside the printable area.
  if (!p || p->GetFixMarginsMode() == rvfmmAutoCorrect) {
    // The text keeps its width: what the left (top) margin lacks comes off the right (bottom).
    if (m.Left < 0) {
      // With left -30 and right 100 the margins become 0 and 70. If the right margin cannot cover
      // the shortfall, it stops at 0 further down.
      m.Right += m.Left;
      m.Left = 0;
    }
    if (m.Top < 0) {
      m.Bottom += m.Top;
      m.Top = 0;
    }
    m.Right = std::max(0, m.Right);
    m.Bottom = std::max(0, m.Bottom);
    TmpLMMir = std::max(0, TmpLMMir);
  }
  // Keeps the pair within the page, the first margin having priority: 600 and 500 on a page 1000
  // wide become 600 and 400.
  ClampMarginPair(m.Left, m.Right, pw);
  ClampMarginPair(TmpLMMir, m.Left, pw);
  // The kinds of page start from equal margins and part ways below, where each grows only by its
  // own header and footer.
  TmpMFirstPage = TmpMNormal;
  TmpMEvenPages = TmpMNormal;

  auto format = [&](TCustomMultiPagePtblRVData* d) {
    d->Format_(false, true, false, 0, d->GetCanvas(), false, false, false, false, false);
  };
  const TRVHFType kinds[3] = {rvhftNormal, rvhftFirstPage, rvhftEvenPages};
  for (TRVHFType k : kinds)
    if (TCustomMultiPagePtblRVData* h = GetHeaderOrFooter(k, true).get()) {
      TRect& km = GetTmpM(k);
      const int top = std::max(0, UnitsValueToPixels(units, ppiY, HeaderY) - PhysM.Top);
      // Only position and width matter here, as the width sets the wrapping; the real height is
      // read from DocumentHeight after formatting.
      h->SetPageRect(km.Left, top, pw - km.Left - km.Right, 1);
      format(h);
      // The text must begin below the header: a header at 150 that is 200 high raises a top margin
      // of 300 to 350, while a margin of 400 stays.
      if (km.Top < top + h->DocumentHeight) km.Top = top + h->DocumentHeight;
    }
  for (TRVHFType k : kinds)
    if (TCustomMultiPagePtblRVData* f = GetHeaderOrFooter(k, false).get()) {
      TRect& km = GetTmpM(k);
      // The footer is formatted at the top first, because its final position depends on its
      // height.
      f->SetPageRect(km.Left, 0, pw - km.Left - km.Right, 1);
      format(f);
      // Here h is the distance from the footer's top to the bottom of the printable area. A footer
      // 200 high, 300 above the paper's edge with a border of 100, gives 400; on a page 6000 high
      // it starts at 5600, and the bottom margin is at least 400.
      const int h = f->DocumentHeight + UnitsValueToPixels(units, ppiY, FooterY) - PhysM.Bottom;
      f->SetPageRect(km.Left, std::max(0, ph - h), pw - km.Left - km.Right, 1);
      if (km.Bottom < h) km.Bottom = h;
    }
  for (TRVHFType k : kinds) {
    TRect& km = GetTmpM(k);
    // Clamped again because headers and footers may have enlarged the margins: 700 and 500 on a
    // page 1000 high become 700 and 300, leaving a content height of 0.
    ClampMarginPair(km.Top, km.Bottom, ph);
    GetContentHeight(k) = std::max(0, ph - km.Top - km.Bottom);
  }
  // The flag is set only while the scroller is resized, and the handler clears it before passing
  // an exception on, so it cannot stay set after a failure.
  State.Include(rvstSkipFormatting);
  try {
    TRVScroller* sc = GetScroller();
    sc->SetHScrollVisible(false);
    sc->SetVScrollVisible(false);
    sc->SetWidth(std::max(0, pw - TmpMNormal.Left - TmpMNormal.Right));
    sc->SetHeight(ContentHeightNormal);
  } catch (...) {
    State.Exclude(rvstSkipFormatting);
    throw;
  }
  State.Exclude(rvstSkipFormatting);
  // Done last, when the margins and content heights of all three kinds are final.
  for (TRVHFType k : kinds) {
    if (TCustomMultiPagePtblRVData* h = GetHeaderOrFooter(k, true).get()) h->PrepareSidenotes(this, k);
    if (TCustomMultiPagePtblRVData* f = GetHeaderOrFooter(k, false).get()) f->PrepareSidenotes(this, k);
  }
}

void TPrintableRVData::DoPagePrepaint(TCanvas* Canvas, int GlobalPageNo, bool PageStartsInRange, bool Correction,
                                      bool Preview, bool Printing) {
  TRVPrintHost* p = GetRVPrint();
  const TRect& m = GetTmpMForPage(GlobalPageNo);
  const int left = GetPrintableAreaLeft(GlobalPageNo), top = GetPrintableAreaTop(GlobalPageNo);
  const int ch = GetContentHeightForPage(GlobalPageNo);
  const TRect printArea(left, top, left + GetWidth(), top + ch);
  const TRect pageRect(0, 0, GetWidth() + m.Left + m.Right, ch + m.Top + m.Bottom);
  // The event comes before anything else is drawn, so whatever the handler paints lies beneath the
  // page's content.
  if (p && p->OnPagePrepaint)
    p->OnPagePrepaint(p->GetPrintComponent(), GlobalPageNo, Canvas, Preview || !Printing, pageRect, printArea);
  if (PageStartsInRange) {
    if (TCustomMultiPagePtblRVData* h = GetHeaderForPage(GlobalPageNo)) {
      // The header was laid out at the normal left margin; with mirrored margins an even page
      // needs it moved, so the position is set anew for each page.
      h->SetPageRectLeft(left);
      h->DrawSidenotes(Canvas, 1, true, false, Correction, Preview, Printing, GlobalPageNo);
      // One header document serves many pages, so it is post-formatted again with the number of
      // the page about to be drawn.
      h->PostFormat(GlobalPageNo);
      h->DrawPage(1, GlobalPageNo, Canvas, Printing, Preview, Correction);
      h->DrawSidenotes(Canvas, 1, true, true, Correction, Preview, Printing, GlobalPageNo);
    }
    if (TCustomMultiPagePtblRVData* f = GetFooterForPage(GlobalPageNo)) {
      f->SetPageRectLeft(left);
      f->DrawSidenotes(Canvas, 1, true, false, Correction, Preview, Printing, GlobalPageNo);
      f->DrawPage(1, GlobalPageNo, Canvas, Printing, Preview, Correction);
      f->DrawSidenotes(Canvas, 1, true, true, Correction, Preview, Printing, GlobalPageNo);
    }
  }
  TCustomMainPtblRVData::DoPagePrepaint(Canvas, GlobalPageNo, PageStartsInRange, Correction, Preview, Printing);
  // Clipping begins last, so that headers, footers and the sidenotes drawn so far may reach into
  // the margins. Rgn and RgnValid keep the previous clip region for DoPagePostpaint.
  if (p && p->GetClipMargins() && GetRVStyle())
    GetRVStyle()->GetGraphicInterface()->IntersectClipRectEx(Canvas, printArea.Left, printArea.Top, printArea.Right,
                                                             printArea.Bottom, Rgn, RgnValid);
}

void TPrintableRVData::DoPagePostpaint(TCanvas* Canvas, int GlobalPageNo, bool PageEndsInRange, bool Correction,
                                       bool Preview, bool Printing) {
  TRVPrintHost* p = GetRVPrint();
  // The event is raised only for a page that ends within the printed range, with its rectangles
  // worked out as in the prepaint step.
  auto raisePostpaint = [&] {
    if (!PageEndsInRange || !p || !p->OnPagePostpaint) return;
    const TRect& m = GetTmpMForPage(GlobalPageNo);
    const int left = GetPrintableAreaLeft(GlobalPageNo), top = GetPrintableAreaTop(GlobalPageNo);
    const int ch = GetContentHeightForPage(GlobalPageNo);
    p->OnPagePostpaint(p->GetPrintComponent(), GlobalPageNo, Canvas, Preview || !Printing,
                       TRect(0, 0, GetWidth() + m.Left + m.Right, ch + m.Top + m.Bottom),
                       TRect(left, top, left + GetWidth(), top + ch));
  };
  try {
    if (p && p->GetClipMargins() && GetRVStyle()) {
      // The clip region is restored before the notes are drawn, so they are not cut at the text
      // area, and the stored handle is cleared so that it is not used again.
      GetRVStyle()->GetGraphicInterface()->RestoreClipRgn(Canvas, Rgn, RgnValid);
      Rgn = nullptr;
      RgnValid = false;
    }
    TCustomMainPtblRVData::DoPagePostpaint(Canvas, GlobalPageNo, PageEndsInRange, Correction, Preview, Printing);
  } catch (...) {
    // If drawing fails, the handler is still called before the exception goes on. The normal call
    // stands outside the try block, so an exception from the handler itself does not make it run
    // twice.
    raisePostpaint();
    throw;
  }
  raisePostpaint();
}
