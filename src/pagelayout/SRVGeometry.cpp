// Zoom and page geometry of the page-layout editor: margins per page (mirrored on even pages),
// zoom per page in free placement, and the grid of pages.
#include <algorithm>
#include <cmath>

#include "pagelayout/SRVPages.h"

// nearbyint follows the current rounding mode, by default halves to the even neighbour: 2.5 gives
// 2 and 3.5 gives 4. The value must fit an int.
int SRVRound(double Value) { return static_cast<int>(std::nearbyint(Value)); }

// A page has a zoom of its own only in free placement. The size of PageZoomPercent is checked
// besides the page count, so a page without an entry yet takes the common zoom.
float TSRVPages::GetZoomPercent(int PageNo) const {
  if (FreePosPage && PageNo >= 1 && PageNo <= FPageCount && PageNo <= static_cast<int>(PageZoomPercent.size()))
    return PageZoomPercent[static_cast<std::size_t>(PageNo - 1)];
  return ZoomPercent;
}

// With mirrored margins of 100 left and 50 right, page 2 gets 50 here and 100 from
// GetRightMargin100Pix, so the two always add up to the same sum and the text width stays equal on
// both sides.
int TSRVPages::GetLeftMargin100Pix(int PageNo) const {
  return MirrorMargins && PageNo % 2 == 0 ? FRightMargin100Pix : FLeftMargin100Pix;
}

int TSRVPages::GetRightMargin100Pix(int PageNo) const {
  return MirrorMargins && PageNo % 2 == 0 ? FLeftMargin100Pix : FRightMargin100Pix;
}

// Scales by the zoom of the page asked for, while the page size and the top and bottom margins
// below take the common zoom. A margin of 150 at 75 percent is 112.5 and becomes 112.
int TSRVPages::GetLeftMarginPix(int PageNo) const {
  return SRVRound(GetLeftMargin100Pix(PageNo) * static_cast<double>(GetZoomPercent(PageNo)) / 100);
}

int TSRVPages::GetRightMarginPix(int PageNo) const {
  return SRVRound(GetRightMargin100Pix(PageNo) * static_cast<double>(GetZoomPercent(PageNo)) / 100);
}

int TSRVPages::GetPageWidthPix() const { return SRVRound(FPageWidth100Pix * static_cast<double>(ZoomPercent) / 100); }
int TSRVPages::GetPageHeightPix() const { return SRVRound(FPageHeight100Pix * static_cast<double>(ZoomPercent) / 100); }
int TSRVPages::GetTopMarginPix() const { return SRVRound(FTopMargin100Pix * static_cast<double>(ZoomPercent) / 100); }
int TSRVPages::GetBottomMarginPix() const {
  return SRVRound(FBottomMargin100Pix * static_cast<double>(ZoomPercent) / 100);
}

// Centres the page and then takes the scrolled distance off: a 600 pixel page in a 1000 pixel view
// starts at 200. A page wider than the view makes the half negative, and BoundLeftRight takes its
// place.
double TSRVPages::GetOffsetX() const {
  return std::max<double>(BoundLeftRight, (ClientWidth() - GetPageWidthPix()) / 2.0) - OffsetDocX;
}

double TSRVPages::GetOffsetY() const {
  return std::max<double>(0, (ClientHeight() - GetPageHeightPix()) / 2.0) - OffsetDocY;
}

// Rounds the division up: 7 pages in 3 columns give 6 / 3 + 1 = 3 rows. The column count is the
// one the latest CalcPagePosition left behind.
int TSRVPages::PageRowCount() const {
  if (MaxPageColCount == 1) return FPageCount;
  return (FPageCount - 1) / std::max(1, FColPageCount) + 1;
}

// Each column takes a page and one gap, and one more gap and both borders come off first: a view
// of 1000, borders of 10, a gap of 20 and pages of 300 give 960 / 320 = 3. At least one column is
// returned, however narrow the view; a MaxPageColCount of 0 sets no upper limit.
int TSRVPages::ColumnsThatFit(float Zoom) const {
  const int w = SRVRound(FPageWidth100Pix * static_cast<double>(Zoom) / 100);
  const int cols =
      std::max(1, (ClientWidth() - 2 * FBorderWidth - FWidthBetweenPage) / std::max(1, w + FWidthBetweenPage));
  return MaxPageColCount > 0 ? std::min(cols, MaxPageColCount) : cols;
}

// Pages count from 1 and fill the grid row by row. With 3 columns page 5 has column index 1 and
// row index 1. For pages of 300, gaps of 20, borders of 10 and a view of 1000, f is 1000 - 960 -
// 10 = 30, so its X is 320 + 15 + 10 = 345.
TPoint TSRVPages::CalcPagePosition(int PageNo, float Zoom) {
  const int w = SRVRound(FPageWidth100Pix * static_cast<double>(Zoom) / 100);
  const int h = SRVRound(FPageHeight100Pix * static_cast<double>(Zoom) / 100);
  // A document of fewer pages than a row holds is one short row in the middle of the view.
  const int cols = std::min(ColumnsThatFit(Zoom), std::max({1, FPageCount, PageNo}));
  // Kept for the row and column methods, which read it instead of working it out again. They
  // therefore answer for the zoom of the latest call.
  FColPageCount = cols;
  const int f = std::max(BoundLeftRight, ClientWidth() - cols * (w + FWidthBetweenPage) - FBorderWidth);
  return {((PageNo - 1) % cols) * (w + FWidthBetweenPage) + f / 2 + FBorderWidth,
          ((PageNo - 1) / cols) * (h + FHeightBetweenPageY) + FBorderHeight};
}

// ---- the control's zoom and geometry -------------------------------------------------------------

#include "engine/document/RVItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/layout/DrawLines.h"
#include "engine/viewer/RVRootData.h"
#include "pagelayout/SclRView.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/DeviceContext.h"

namespace srvgeometry_detail {

// a x b / c rounded to the nearest integer, as the window system's MulDiv (-1 for c = 0).
int MulDivRound(int a, int b, int c) {
  if (c == 0) return -1;
  // The product is formed in double, so it cannot overflow an int. Halves go away from zero here,
  // unlike in SRVRound: 5 x 1 / 2 gives 3.
  return static_cast<int>(std::llround(static_cast<double>(a) * b / c));
}

}  // namespace srvgeometry_detail

// Works out the percentage a mode needs for the present view and changes nothing itself. The
// result is not limited: a view smaller than its bounds gives zero or less. Modes that depend on
// no size return Current.
float TSViroZereEdit::CalcZoomPercent(TRVZoomMode Mode, float Current) const {
  const int CW = Pages.ClientWidth(), CH = Pages.ClientHeight();
  const int B = FPageProperty ? FPageProperty->BoundLeftRight : 0;
  // A page size of 0 would divide by zero below.
  const int W = std::max(1, FPageWidth100Pix), H = std::max(1, FPageHeight100Pix);
  switch (Mode) {
    // A view of 1000, bounds of 10 and a page of 800 give 978 x 100 / 800 = 122.25, so 122. This
    // mode yields whole percentages, the full page mode fractions.
    case rvzmPageWidth: return static_cast<float>(srvgeometry_detail::MulDivRound(CW - 2 * B - 2, 100, W));
    case rvzmFullPage: {
      const float w = static_cast<float>(CW - 2 * B - 2) * 100.0f / static_cast<float>(W);
      const float h = static_cast<float>(CH - 2 - 2 * FBorderHeight) * 100.0f / static_cast<float>(H);
      const float z = std::min(w, h);
      // The gap is divided by z next, so a view without room for a page leaves here.
      if (!(z > 0)) return z;
      // The gap is in screen pixels and does not grow with the zoom, so it is turned into page
      // units at the first estimate: 6 pixels at 60 percent are 10 units.
      const float t = static_cast<float>(Pages.GetPageGap()) * 100.0f / z;
      // The height is fitted again with a gap above and below the page: 600 usable pixels and a
      // page of 1000 gave 60 percent, and with 10 units on either side it is 60000 / 1020, about
      // 58.8.
      const float h2 = static_cast<float>(CH - 2 - 2 * FBorderHeight) * 100.0f / (static_cast<float>(H) + 2 * t);
      return h2 < w ? h2 : w;
    }
    default: return Current;
  }
}

void TSViroZereEdit::ApplyZoomMode() {
  if (!FViroZereEdit || !FViewProperty) return;
  UpdatePagesInput();
  // Read before the percentage is set, because setting it turns the mode into custom; the saved
  // value is put back after the block.
  const TRVZoomMode mode = FViewProperty->GetZoomMode();
  {
    // The callers place and paint the view themselves afterwards; those told of the zoom (the zoom
    // box) hear of it once the mode is back, not as the custom zoom the percentage sets.
    const TSRVStateOff noPainting(FState);
    // Ends with the block, so the count is down again when the held notice is looked at below.
    const TZoomNoticesHeld held(*this);
    if (FPageProperty && FPageProperty->AutoWidth && mode != rvzmCustom)
      FViewProperty->SetZoomPercent(100);
    else
      FViewProperty->SetZoomPercent(CalcZoomPercent(mode, FViewProperty->GetZoomPercent()));
  }
  FViewProperty->SetZoomModeField(mode);
  Pages.OffsetDocX = 0;
  // ZoomChanged may have written the custom mode into the document's parameters, so the real mode
  // is written over it.
  if (TRVDocParameters* DP = FViroZereEdit->GetDocParameters()) DP->ZoomMode = mode;
  // Only the outermost holder sends the notice. The flag is cleared first, so a handler that
  // applies the zoom mode again does not find the old notice still waiting.
  if (FZoomNoticeHeld && FZoomNoticesHeld == 0) {
    FZoomNoticeHeld = false;
    DoZoomChanged(FHeldNoticeSuppressed);
  }
}

// Holders can be nested; only the first one resets the record, so an inner one does not lose a
// notice already held.
TSViroZereEdit::TZoomNoticesHeld::TZoomNoticesHeld(TSViroZereEdit& E) : FE(E) {
  if (FE.FZoomNoticesHeld++ == 0) {
    FE.FZoomNoticeHeld = false;
    // Starts as true because DoZoomChanged combines it by "and": a single notice that is not
    // suppressed is enough to make the held one reach OnZoomChanged.
    FE.FHeldNoticeSuppressed = true;
  }
}

// Only counts down. Sending what was held is left to the code that created the holder, as
// ApplyZoomMode does.
TSViroZereEdit::TZoomNoticesHeld::~TZoomNoticesHeld() { --FE.FZoomNoticesHeld; }

// Works in a fixed order: the document's parameters, the places of the pages, the picture, and
// last the notice, so that handlers see the finished state.
void TSViroZereEdit::ZoomChanged(bool Changed) {
  if (!FViroZereEdit || !FViewProperty) return;
  const float v = FViewProperty->GetZoomPercent();
  if (TRVDocParameters* DP = FViroZereEdit->GetDocParameters()) {
    // While the component loads, the mode read with the document must not be replaced by custom.
    if (FState.Contains(srvs_CanZoomMode) && !ComponentState().Contains(csLoading)) DP->ZoomMode = rvzmCustom;
    DP->ZoomPercent = SRVRound(v);
  }
  // Declared outside the block because it is needed after the painting guard has given the state
  // back.
  bool couldPaint = false;
  {
    const TSRVStateOff noPainting(FState);
    couldPaint = noPainting.WasOn();
    // Shown at once (below), the view keeps its place on the document at the new scale.
    PlaceZoomedPages(v, Changed && !couldPaint);
  }
  // A caller that holds painting back places the view itself once it is done; otherwise the view
  // shows the new zoom now, before anyone told of it reads the places of the pages.
  if (couldPaint) ShowNewZoom();
  if (Changed) DoZoomChanged(/*Suppress=*/false);
}

void TSViroZereEdit::ShowNewZoom() {
  // Updating the scroll bars or the picture may lead back here; the flag ends such a nested call
  // at once.
  if (FShowingZoom || !HandleAllocated() || !IsReady() || ComponentState().Contains(csLoading) ||
      !FState.Contains(srvs_CanUpdate))
    return;
  FShowingZoom = true;
  const TFinally shown([this] { FShowingZoom = false; });
  UpdateScrollRanges();
  // The bars stand where the view is.
  const int step = std::max(1, GetVSmallStep());
  SetHScrollPosInternal(std::max(0, SRVRound(Pages.OffsetDocX)));
  // The vertical bar counts steps, the horizontal one pixels: an offset of 105 with a step of 10
  // is 10.5 and puts the bar at 10.
  SetVScrollPosInternal(std::max(0, SRVRound(Pages.OffsetDocY / static_cast<float>(step))));
  CalculateCaretPos();
  UpdateBuffer();
}

void TSViroZereEdit::PlaceZoomedPages(float v, bool Changed) {
  UpdateMarginPix();
  // The view keeps its place on the document: the offsets follow the zoom, or start anew.
  if (Changed) {
    Pages.OffsetDocX = Pages.OffsetDocY = 0;
  } else if (FOldZoomPercent > 0) {
    // An offset of 200 at 100 percent becomes 300 at 150. Without an earlier zoom there is no
    // ratio, and the offsets stay as they are.
    Pages.OffsetDocX = Pages.OffsetDocX * v / FOldZoomPercent;
    Pages.OffsetDocY = Pages.OffsetDocY * v / FOldZoomPercent;
  }
  // Set only after the offsets are scaled, as it is the base of that ratio and of the next one.
  FOldZoomPercent = v;
  UpdatePagesInput();
  // In free placement the new zoom belongs to the current page alone. It is stored before the
  // pages are placed, so that the placing finds it.
  if (FViewProperty->FreePosPage && Pages.CurrentPage >= 1 &&
      Pages.CurrentPage <= static_cast<int>(Pages.PageZoomPercent.size()))
    Pages.PageZoomPercent[static_cast<std::size_t>(Pages.CurrentPage - 1)] = v;
  Pages.PlaceAllPages();
}

// While notices are held it only records that one is due. Suppress silences OnZoomChanged alone;
// the zoom panel and the registered handlers are told in either case.
void TSViroZereEdit::DoZoomChanged(bool Suppress) {
  if (FZoomNoticesHeld > 0) {
    FZoomNoticeHeld = true;
    FHeldNoticeSuppressed = FHeldNoticeSuppressed && Suppress;
    return;
  }
  if (FZoomPanel) FZoomPanel->UpdateButtons();
  if (!Suppress && OnZoomChanged) OnZoomChanged(this);
  FZoomChangedHandlers->Execute(this);
}

void TSViroZereEdit::RegisterZoomChangedHandler(TComponent* Component, std::function<void(TObject*)> Event) {
  FZoomChangedHandlers->RegisterHandler(Component, std::move(Event));
}

// The component given at registration is the key by which its handler is removed.
void TSViroZereEdit::UnregisterZoomChangedHandler(TComponent* Component) {
  FZoomChangedHandlers->UnregisterHandler(Component);
}

// The same choice as in TSRVPages, but taken from the view property; without one the zoom is 100.
float TSViroZereEdit::GetZoomPercent(int PageNo) const {
  if (FViewProperty && FViewProperty->FreePosPage && PageNo >= 1 && PageNo <= GetPageCount() &&
      PageNo <= static_cast<int>(Pages.PageZoomPercent.size()))
    return Pages.PageZoomPercent[static_cast<std::size_t>(PageNo - 1)];
  return FViewProperty ? FViewProperty->GetZoomPercent() : 100.0f;
}

// The page number is ignored: the width is the same for every page.
int TSViroZereEdit::GetMainTextWidth100Pix(int) const { return FViroZereEdit ? FViroZereEdit->GetMinTextWidth() : 0; }

int TSViroZereEdit::GetLeftMargin100Pix(int PageNo) const {
  const bool mirror = FViroZereEdit && FViroZereEdit->GetDocParameters()->MirrorMargins;
  return mirror && PageNo % 2 == 0 ? FRightMargin100Pix : FLeftMargin100Pix;
}

int TSViroZereEdit::GetRightMargin100Pix(int PageNo) const {
  const bool mirror = FViroZereEdit && FViroZereEdit->GetDocParameters()->MirrorMargins;
  return mirror && PageNo % 2 == 0 ? FLeftMargin100Pix : FRightMargin100Pix;
}

int TSViroZereEdit::GetLeftMarginPix(int PageNo) const {
  return SRVRound(GetLeftMargin100Pix(PageNo) * static_cast<double>(GetZoomPercent(PageNo)) / 100);
}

int TSViroZereEdit::GetRightMarginPix(int PageNo) const {
  return SRVRound(GetRightMargin100Pix(PageNo) * static_cast<double>(GetZoomPercent(PageNo)) / 100);
}

// The header and footer offsets can differ from page to page, and the text height with them: 1100
// with offsets of 100 and 80 leaves 920.
int TSViroZereEdit::GetOnlyMainTextHeight100Pix(int PageNo) const {
  return FPageHeight100Pix - Pages.GetHeaderOffs(PageNo) - Pages.GetFooterOffs(PageNo);
}

int TSViroZereEdit::GetPageColCount() const {
  return FViewProperty && FViewProperty->GetMaxPageColCount() == 1 ? 1 : Pages.FColPageCount;
}

int TSViroZereEdit::GetPageRowCount() const {
  if (FViewProperty && FViewProperty->GetMaxPageColCount() == 1) return GetPageCount();
  return (GetPageCount() - 1) / std::max(1, Pages.FColPageCount) + 1;
}

// Rows and columns count from 1: with 3 columns page 5 is in row 4 / 3 + 1 = 2 and column 4 % 3 +
// 1 = 2. In a single column the row is the page number itself.
int TSViroZereEdit::GetPageRow() const {
  if (FViewProperty && FViewProperty->GetMaxPageColCount() == 1) return FCurrentPage;
  return (FCurrentPage - 1) / std::max(1, Pages.FColPageCount) + 1;
}

int TSViroZereEdit::GetPageCol() const {
  if (FViewProperty && FViewProperty->GetMaxPageColCount() == 1) return 1;
  return (FCurrentPage - 1) % std::max(1, Pages.FColPageCount) + 1;
}

// Turns the item position into a draw item and looks for the page holding it. Page 1 is the answer
// whenever there is no layout to ask.
int TSViroZereEdit::GetPageNoOfItem(int ItemNo, int Offs) const {
  TCustomViroZereEdit* E = FViroZereEdit;
  if (!E || !E->GetRVData() || !E->GetRVData()->DrawItems || GetPageCount() < 1) return 1;
  TViroZereRVData* D = E->GetRVData();
  int DItemNo = -1, DOffs = 0;
  D->Item2DrawItem(ItemNo, Offs, DItemNo, DOffs);
  if (DItemNo < 0) return 1;
  // The last page whose first draw item is not after it.
  int page = 1;
  // Pages with a negative start are skipped, so the scan runs to the end instead of stopping
  // early. With starts 0, 10, -1 and 25, draw item 12 is on page 2.
  for (int p = 1; p <= GetPageCount(); ++p) {
    const int s = Pages.Records[static_cast<std::size_t>(p - 1)].StartDrawItemNo;
    if (s >= 0 && s <= DItemNo) page = p;
  }
  return page;
}

int TSViroZereEdit::GetFirstPageNo() const {
  TCustomViroZereEdit* E = FViroZereEdit;
  const int count = E ? E->GetItemCount() : 0;
  // A print range that starts after the last item gives a page past the end, so first is greater
  // than last and a loop over the pages does nothing.
  if (!E || FMinPrintedItemNo >= count) return GetPageCount() + 1;
  const TCustomRVItemInfo* it = E->GetRVData()->GetItem(std::max(0, FMinPrintedItemNo));
  // Offsets in text items begin at 1, and 0 is the place before any other item.
  return GetPageNoOfItem(std::max(0, FMinPrintedItemNo), it->StyleNo >= 0 ? 1 : 0);
}

int TSViroZereEdit::GetLastPageNo() const {
  TCustomViroZereEdit* E = FViroZereEdit;
  const int count = E ? E->GetItemCount() : 0;
  // A negative maximum means no upper limit, so the last page of the document is the answer.
  if (FMaxPrintedItemNo < 0 || FMaxPrintedItemNo >= count - 1) return GetPageCount();
  TViroZereRVData* D = E->GetRVData();
  const TCustomRVItemInfo* it = D->GetItem(FMaxPrintedItemNo);
  int offs = 1;
  if (it->StyleNo >= 0) {
    // The position after the last character, so that a text running over several pages counts with
    // the page where it ends.
    offs = D->GetItemTextLength(FMaxPrintedItemNo) + 1;
    if (offs == 1 && D->GetRVStyle() && D->GetRVStyle()->TextStyles()->Items(it->StyleNo)->EmptyWidth > 0) offs = 2;
  }
  return GetPageNoOfItem(FMaxPrintedItemNo, offs);
}

int TSViroZereEdit::GetPageNoLeft100Pix(int PageNo, int TextWidth) const {
  TSRVHAlign a = FPageProperty ? FPageProperty->PageNoHAlign : srvhaCenter;
  const bool mirror = FViroZereEdit && FViroZereEdit->GetDocParameters()->MirrorMargins;
  // On mirrored even pages left and right change places; a centred number stays centred.
  if (mirror && PageNo % 2 == 0) a = a == srvhaLeft ? srvhaRight : a == srvhaRight ? srvhaLeft : a;
  switch (a) {
    case srvhaLeft: return GetLeftMargin100Pix(PageNo);
    // A page of 800 with a right margin of 50 and a number 30 wide gives 720.
    case srvhaRight: return FPageWidth100Pix - GetRightMargin100Pix(PageNo) - TextWidth;
    default: return (FPageWidth100Pix - TextWidth) / 2;
  }
}

int TSViroZereEdit::GetPageFirstDrawItem(int PageNo, bool UsePrintRange) const {
  if (PageNo < 1 || PageNo > GetPageCount() || !FViroZereEdit) return -1;
  TViroZereRVData* D = FViroZereEdit->GetRVData();
  int first = Pages.Records[static_cast<std::size_t>(PageNo - 1)].StartDrawItemNo;
  // When the page begins with an item before the print range, the range's first item is taken
  // instead. That item may lie on a later page, so the result can be greater than the page's last
  // draw item.
  if (UsePrintRange && first >= 0 && D->DrawItems && first < D->DrawItems->Count() &&
      D->DrawItems->Get(first)->ItemNo < FMinPrintedItemNo && FMinPrintedItemNo < D->ItemCount())
    first = D->GetItem(FMinPrintedItemNo)->DrawItemNo;
  return first;
}

int TSViroZereEdit::GetPageLastDrawItem(int PageNo, bool UsePrintRange) const {
  if (PageNo < 1 || PageNo > GetPageCount() || !FViroZereEdit) return -1;
  TViroZereRVData* D = FViroZereEdit->GetRVData();
  if (!D->DrawItems || D->DrawItems->Count() == 0) return -1;
  const std::size_t i = static_cast<std::size_t>(PageNo - 1);
  // One item can be laid out as several draw items in a row; this walks to the last of them. A
  // negative number, for an item without a draw item, is passed on.
  auto lastOfItem = [&](int ItemNo) {
    int d = D->GetItem(ItemNo)->DrawItemNo;
    if (d < 0) return d;
    while (d + 1 < D->DrawItems->Count() && D->DrawItems->Get(d + 1)->ItemNo == ItemNo) ++d;
    return d;
  };
  // The last page is dealt with first because the other cases read the record of the next page. A
  // table that runs over the page end counts with its own draw item; otherwise the page ends just
  // before the next one starts, so a next start of 25 gives 24.
  int last;
  if (PageNo == GetPageCount())
    last = D->DrawItems->Count() - 1;
  else if (Pages.Records[i].EndTableItem >= 0)
    last = D->GetItem(Pages.Records[i].EndTableItem)->DrawItemNo;
  else if (Pages.Records[i + 1].StartDrawItemNo >= 0)
    last = Pages.Records[i + 1].StartDrawItemNo - 1;
  else
    last = Pages.Records[i].EndItemNo >= 0 ? lastOfItem(Pages.Records[i].EndItemNo) : D->DrawItems->Count() - 1;
  if (UsePrintRange && FMaxPrintedItemNo >= 0 && FMaxPrintedItemNo < D->ItemCount() && last >= 0 &&
      D->DrawItems->Get(last)->ItemNo > FMaxPrintedItemNo)
    last = lastOfItem(FMaxPrintedItemNo);
  return last;
}

bool TSViroZereEdit::IsItemInPrintRange(int ItemNo) const {
  const int count = FViroZereEdit ? FViroZereEdit->GetItemCount() : 0;
  // For -1 the answer is yes only when the range starts at an existing item and reaches the last
  // one.
  if (ItemNo == -1) return FMinPrintedItemNo < count && (FMaxPrintedItemNo == -1 || FMaxPrintedItemNo >= count - 1);
  return ItemNo >= FMinPrintedItemNo && (FMaxPrintedItemNo == -1 || FMaxPrintedItemNo >= ItemNo);
}

TSViroZereEdit::TSRVZoomInfo TSViroZereEdit::ZoomCanvas(TCanvas* ACanvas, double ScaleX, double ScaleY) const {
  TSRVZoomInfo Old;
  HDC dc = ACanvas ? ACanvas->GetHandle() : nullptr;
  if (!dc) return Old;
  const TRect R = GetClientRect();
  // Only in this mode and the isotropic one do the extents set the scale, and only here may the
  // axes differ. A client width of 500 with ScaleX 2 maps 500 units to 1000 pixels.
  Old.MapMode = SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, &Old.WindowOrg);
  SetWindowExtEx(dc, R.Right, R.Bottom, &Old.WindowExt);
  SetViewportOrgEx(dc, 0, 0, &Old.ViewportOrg);
  SetViewportExtEx(dc, SRVRound(R.Right * ScaleX), SRVRound(R.Bottom * ScaleY), &Old.ViewportExt);
  return Old;
}

void TSViroZereEdit::RestoreCanvasZoom(TCanvas* ACanvas, const TSRVZoomInfo& OldInfo) {
  HDC dc = ACanvas ? ACanvas->GetHandle() : nullptr;
  // A mode of 0 is what SetMapMode returns on failure, so there is no earlier state to give back.
  if (!dc || OldInfo.MapMode == 0) return;
  SetViewportOrgEx(dc, OldInfo.ViewportOrg.X, OldInfo.ViewportOrg.Y, nullptr);
  SetViewportExtEx(dc, OldInfo.ViewportExt.cx, OldInfo.ViewportExt.cy, nullptr);
  SetWindowOrgEx(dc, OldInfo.WindowOrg.X, OldInfo.WindowOrg.Y, nullptr);
  SetWindowExtEx(dc, OldInfo.WindowExt.cx, OldInfo.WindowExt.cy, nullptr);
  // Set last, since the extent calls above have no effect in a mode of fixed scale.
  SetMapMode(dc, OldInfo.MapMode);
}
