/*
 * Shows an editor's pages as a scrolling strip of thumbnails and turns a click on one into a
 * scroll of the editor. The editor's notifications arrive through handlers installed at binding
 * and become either queued repaints of single pages or a redraw of the whole strip, usually held
 * back by a timer. Pictures are kept for a window of pages starting at FBPage, slot k holding page
 * FBPage + k. DrawPages composes pictures, borders and numbers in FBuffer, and Paint copies that
 * buffer to the screen. FPageRepaint passes the part of a page to render from caller to renderer
 * and must be reset between pages.
 */
#include "ui/companions/SRVPageScroll.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFuncs.h"
#include "pagelayout/SRVPageProperty.h"
#include "pagelayout/SRVPaintRects.h"
#include "pagelayout/SclRView.h"
#include "platform/base/FreeNotify.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"
#include "ui/companions/SRVControl.h"

namespace srvpagescroll_detail {

// Dispatch tells the two timers apart by these numbers, so they must differ.
constexpr std::uintptr_t DelayTimer = 1;
// Following the editor to the page it shows, once for a burst of changes (keys, a drag).
constexpr std::uintptr_t FollowTimer = 2;
constexpr unsigned FollowDelay = 50;

// Right and Bottom are exclusive, so rectangles that merely touch do not meet: one ending at x =
// 10 and one starting at x = 10 have no pixel in common.
bool Meet(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}
// Rectangles that lie apart give a result with Left past Right or Top past Bottom, so ask Meet
// first where an overlap is needed, as EdPaintPage does.
TRect Intersect(const TRect& A, const TRect& B) {
  return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
}
// The smallest rectangle around both, which may also cover ground that neither of them does.
// Merged repaint requests accept that extra area in return for being a single rectangle.
TRect Union(const TRect& A, const TRect& B) {
  return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
}

}  // namespace srvpagescroll_detail

using namespace srvpagescroll_detail;

// The cache gets its slots here but no pictures. They are rendered once an editor is bound and the
// window exists, or when a page is drawn.
TSRVPageScroll::TSRVPageScroll(TComponent* AOwner) : TRVScroller(AOwner), FBuffer(std::make_unique<TBitmap>()) {
  PageNoFont.SetName(u"Arial");
  PageNoFont.SetSize(8);
  SetBounds(0, 0, 200, 300);
  FPageCache.resize(static_cast<std::size_t>(FCachedPagesCount));
}

// The timers stop while the window handle can still be used. Unbind then gives the editor its own
// handlers back, because the ones installed by the strip capture this object.
TSRVPageScroll::~TSRVPageScroll() {
  StopDelay();
  if (FFollowPending && HandleAllocated()) SRVStopTimer(this, FollowTimer);
  Unbind();
}

// ---- binding ----------------------------------------------------------------------------------------

void TSRVPageScroll::Unbind() {
  // Undoes SetSViroZereEdit: the handlers put aside at binding go back to the editor, and
  // everything derived from its pages (queue, pictures, the pending state) is dropped. Without an
  // editor it does nothing, so it may be called repeatedly.
  TSViroZereEdit* E = FSViroZereEdit;
  if (!E) return;
  RemoveFreeNotifyHandler(E, this);
  E->PSPaintPage = std::move(FStoredPaintPage);
  E->PSPageChange = std::move(FStoredPageChange);
  E->PSCurrentPageChange = std::move(FStoredCurrentPageChange);
  E->PSPageScrolled = std::move(FStoredPageScrolled);
  E->PSFullRedraw = std::move(FStoredFullRedraw);
  E->PSFormatChanged = std::move(FStoredFormatChanged);
  // Moving from a handler need not leave it empty, and the Ed methods test these fields before
  // calling them, so they are cleared explicitly.
  FStoredPaintPage = nullptr;
  FStoredPageChange = nullptr;
  FStoredCurrentPageChange = FStoredPageScrolled = FStoredFullRedraw = FStoredFormatChanged = nullptr;
  FSViroZereEdit = nullptr;
  FQueue.clear();
  FPicturesPending = false;
  for (auto& b : FPageCache) b.reset();
}

// Binds the strip to another editor, or to none when Value is null. The old editor gets its
// handlers back first. The new one's handlers are moved aside before the strip's are installed; in
// the opposite order the strip would store its own handlers and call itself without end.
void TSRVPageScroll::SetSViroZereEdit(TSViroZereEdit* Value) {
  if (Value == FSViroZereEdit) return;
  Unbind();
  FSViroZereEdit = Value;
  if (Value) {
    FStoredPaintPage = std::move(Value->PSPaintPage);
    FStoredPageChange = std::move(Value->PSPageChange);
    FStoredCurrentPageChange = std::move(Value->PSCurrentPageChange);
    FStoredPageScrolled = std::move(Value->PSPageScrolled);
    FStoredFullRedraw = std::move(Value->PSFullRedraw);
    FStoredFormatChanged = std::move(Value->PSFormatChanged);
    Value->PSPaintPage = [this](TObject* S, int N, const TRect& PR, const TRect& R, TCanvas* C, bool Pre, bool Pr) {
      EdPaintPage(S, N, PR, R, C, Pre, Pr);
    };
    Value->PSPageChange = [this](TObject* S, int F, int T, int C) { EdPageChange(S, F, T, C); };
    Value->PSCurrentPageChange = [this](TObject* S) { EdCurrentPageChange(S); };
    Value->PSPageScrolled = [this](TObject* S) { EdPageScrolled(S); };
    Value->PSFullRedraw = [this](TObject* S) { EdFullRedraw(S); };
    Value->PSFormatChanged = [this](TObject* S) { EdFormatChanged(S); };
    // The strip does not own the editor, which may go first. Its free notification lets the strip
    // drop the pointer instead of keeping one to a destroyed object.
    AddFreeNotifyHandler(Value, this, [this](TComponent* Gone) {
      if (static_cast<TComponent*>(FSViroZereEdit) == Gone) Unbind();
    });
    // Puts the page shown in the middle of the cache window, but starts no lower than page 1. With
    // 10 slots and page 20 shown the window starts at 15; with page 3 shown, 3 - 5 = -2 becomes 1.
    FBPage = std::max(Value->GetScrolledPage() - FCachedPagesCount / 2, 1);
  }
  // Before the window exists, or while the strip is being destroyed, rendering pictures would be
  // wasted work.
  if (HandleAllocated() && !ComponentState().Contains(csDestroying)) {
    UpdateCache();
    RedrawAll();
  }
}

int TSRVPageScroll::PageCount() const { return FSViroZereEdit ? FSViroZereEdit->GetPageCount() : 0; }

// While the editor still has to paginate, its page numbers and count may change, so the cache is
// neither filled nor moved and the strip does not follow the editor.
bool TSRVPageScroll::EditorPaginating() const {
  return FSViroZereEdit && FSViroZereEdit->State().Contains(srvs_NeedsPagination);
}

// ---- geometry -----------------------------------------------------------------------------------------

TSize TSRVPageScroll::ThumbSize() const {
  // One side is fixed and the other follows the page's proportions: a vertical strip keeps the
  // width, a horizontal one the height. With a width of 100 and a page of 794 by 1123, the height
  // is 100 * 1123 / 794 = 141.
  int w = ScaledToScreen(FPageWidth), h = ScaledToScreen(FPageHeight);
  if (FSViroZereEdit && PageProportions) {
    const int pw = std::max(1, FSViroZereEdit->GetPageWidth100Pix()),
              ph = std::max(1, FSViroZereEdit->GetPageHeight100Pix());
    if (FScrollType == psstVertical)
      h = w * ph / pw;
    else
      w = h * pw / ph;
  }
  // Integer division can give 0 for a very long or very broad page, and a picture needs at least
  // one pixel each way.
  return {std::max(w, 1), std::max(h, 1)};
}

// The top left corner of a page's cell in unscrolled strip coordinates, before the shift that
// numbers at the left or top cause. A vertical strip fills row by row, a horizontal one column by
// column, where FColumns counts the rows. With FColumns = 3, page 6 has i = 5: column 2, row 1
// when vertical, column 1, row 2 when horizontal.
TPoint TSRVPageScroll::CellOrigin(int PageNo) const {
  if (PageNo <= 0) return {0, 0};
  const TSize s = ThumbSize();
  const int i = PageNo - 1, cols = std::max(1, FColumns);
  const int col = FScrollType == psstVertical ? i % cols : i / cols;
  const int row = FScrollType == psstVertical ? i / cols : i % cols;
  return {col * (PageBreakWidth + s.cx + ShadowWidth) + MarginHorizontal,
          row * (PageBreakHeight + s.cy + ShadowWidth) + MarginVertical};
}

// The control width at which a full row of a vertical strip, or one thumbnail of a horizontal
// strip, shows without scrolling sideways. CellOrigin(cols) is the last cell of the first row, so
// its right edge bounds the row.
int TSRVPageScroll::FittingWidth() const {
  const TSize s = ThumbSize();
  const int cols = FScrollType == psstVertical ? std::max(1, FColumns) : 1;
  int w = CellOrigin(cols).X + s.cx + ShadowWidth + MarginHorizontal;
  // Numbers beside the pages need one more gap: at the left before the first thumbnail, at the
  // right after the last one.
  if (FAlignText == psatLeft || FAlignText == psatRight) w += PageBreakWidth;
  // The frame, and the vertical bar whether it shows now or not (a longer document brings it).
  return w + 2 * GetBorderSize() + GetSystemMetrics(SM_CXVSCROLL);
}

// Where the thumbnail lies in the client area now. HPos counts pixels but VPos counts steps of
// FSmallStep pixels, so the vertical position has to be multiplied out. Numbers at the left or top
// take the gap in front of the thumbnail and push it along.
TRect TSRVPageScroll::GetPageClientRect(int PageNo) const {
  const TSize s = ThumbSize();
  TPoint o = CellOrigin(PageNo);
  if (FAlignText == psatLeft) o.X += PageBreakWidth;
  if (FAlignText == psatTop) o.Y += PageBreakHeight;
  const int x = o.X - HPos, y = o.Y - VPos * FSmallStep;
  return {x, y, x + s.cx, y + s.cy};
}

// Finds the page under a client point by dividing by the cell pitch. With thumbnails 100 wide, a
// gap of 20 and a shadow of 2 the pitch is 122: px = 130 is column 1, 8 pixels in, a hit, while px
// = 110 lies in the gap and gives 0. IsNearest skips the gap test and holds the point to the last
// column or row. The result is not checked against the page count, so callers must allow for a
// number past the last page.
int TSRVPageScroll::GetPageAt(int X, int Y, bool IsNearest) const {
  const TSize s = ThumbSize();
  const int px = X + HPos - MarginHorizontal, py = Y + VPos * FSmallStep - MarginVertical;
  const int pitchX = PageBreakWidth + s.cx + ShadowWidth, pitchY = PageBreakHeight + s.cy + ShadowWidth;
  if (px < 0 || py < 0) return IsNearest ? 1 : 0;
  const int col = px / pitchX, row = py / pitchY, cols = std::max(1, FColumns);
  const int index =
      FScrollType == psstVertical ? row * cols + std::min(col, cols - 1) : col * cols + std::min(row, cols - 1);
  if (IsNearest) return index + 1;
  if (FScrollType == psstVertical ? col >= cols : row >= cols) return 0;
  const int inX = px - col * pitchX, inY = py - row * pitchY;
  return inX < s.cx && inY < s.cy ? index + 1 : 0;
}

// Sizes the scroll range to the cell of the last page, or of page 1 when there are none, plus
// margins and one more gap for the number below or beside it.
void TSRVPageScroll::UpdateScrollRange() {
  const TSize s = ThumbSize();
  const TPoint last = CellOrigin(std::max(1, PageCount()));
  int w = last.X + s.cx + MarginHorizontal, h = last.Y + s.cy + MarginVertical;
  if (FScrollType == psstVertical)
    h += PageBreakHeight;
  else
    w += PageBreakWidth;
  w = std::max(w, GetClientWidth());
  h = std::max(h, GetClientHeight());
  // Rounds up so that the vertical range stays within 32000 units. A strip 100000 pixels high gets
  // a step of 131999 / 32000 = 4 and a range of 25000. The step is set before the range, which is
  // expressed in it.
  const int step = std::max(1, (h + 31999) / 32000);
  if (step != FSmallStep) SetVSmallStep(step);
  UpdateScrollBars(w, h / step, true, false);
}

// Brings the page's cell to the top left, as far as the range allows. The vertical offset is
// converted from pixels to steps: 1000 pixels at a step of 4 is position 250.
void TSRVPageScroll::ScrollToPage(int PageNo) {
  const TPoint o = CellOrigin(PageNo);
  SetHScrollPos(o.X);
  SetVScrollPos(o.Y / std::max(1, FSmallStep));
}

// ---- properties -------------------------------------------------------------------------------------

void TSRVPageScroll::EndUpdate() {
  // Updates nest, and the outermost EndUpdate makes up for the redraws that RedrawAll and
  // DrawPages skipped while FLockUpdate was above 0. An unmatched call leaves the count at 0
  // instead of below it.
  if (--FLockUpdate <= 0) {
    FLockUpdate = 0;
    RedrawAll();
  }
}

void TSRVPageScroll::SetCachedPagesCount(int Value) {
  // Zero and negative values become 1, so the cache has at least one slot.
  if (Value < 2) Value = 1;
  if (Value == FCachedPagesCount) return;
  FCacheScrollLimit = std::min(FCacheScrollLimit, FCachedPagesCount);
  // FBPage stays, so shrinking drops the pictures of the window's last pages and growing adds
  // empty slots at the end, which UpdateCache then fills.
  FPageCache.resize(static_cast<std::size_t>(Value));
  FCachedPagesCount = Value;
  UpdateCache();
}

// The limit is how many pages the wanted window must differ from the present one before Recentre
// moves it. At 0 it moves with each change of the middle page; a larger limit moves it less often
// but by more pages at once.
void TSRVPageScroll::SetCacheScrollLimit(int Value) {
  if (Value == FCacheScrollLimit) return;
  FCacheScrollLimit = std::clamp(Value, 0, FCachedPagesCount);
  Recentre();
}

// These properties change the size or place of the thumbnails, so the pictures are dropped and
// rendered again. Values are stored as given; the code that divides by the column count raises it
// to 1 itself.
#define TAVRELO_PS_SETTER(Name, Field)                    \
  void TSRVPageScroll::Set##Name(decltype(Field) Value) { \
    if (Value == Field) return;                           \
    Field = Value;                                        \
    for (auto& b : FPageCache) b.reset();                 \
    UpdateCache();                                        \
    RedrawAll();                                          \
  }
TAVRELO_PS_SETTER(PageWidth, FPageWidth)
TAVRELO_PS_SETTER(PageHeight, FPageHeight)
TAVRELO_PS_SETTER(Columns, FColumns)
TAVRELO_PS_SETTER(ScrollType, FScrollType)
TAVRELO_PS_SETTER(AlignText, FAlignText)
#undef TAVRELO_PS_SETTER

bool TSRVPageScroll::CachedImageOf(int PageNo) const {
  // True only for a page inside the cache window whose slot holds a picture; being in the window
  // is not enough, since a slot can be waiting for its rendering.
  const int k = PageNo - FBPage;
  return k >= 0 && k < FCachedPagesCount && FPageCache[static_cast<std::size_t>(k)] != nullptr;
}

// ---- rendering ----------------------------------------------------------------------------------------

void TSRVPageScroll::RenderPage(int PageNo, TCanvas* Canvas, const TRect& R) {
  TSViroZereEdit* E = FSViroZereEdit;
  // FPageRepaint is in page pixels at 100 percent, and a Left of -1 means the whole page. Smooth
  // thumbnails are rendered whole whatever part was asked for.
  TRect area = FPageRepaint;
  if (SmoothThumbnails || area.Left == -1) area = TRect(0, 0, E->GetPageWidth100Pix(), E->GetPageHeight100Pix());
  ++FRenderCount;
  E->DrawPageEx(PageNo, R.Width(), R.Height(), R.Left, R.Top, Canvas, area, E->GetPageProperty()->PageNoVisible, false,
                false, false, false, 0);
  // The request counts for one rendering. Left in place, it would limit the next page to this
  // page's changed part.
  FPageRepaint = TRect(-1, -1, -1, -1);
}

void TSRVPageScroll::RefreshCachedPage(int PageNo) {
  // Renders a page into its slot, limited to FPageRepaint when the slot already has a picture of
  // the right size. A new or resized bitmap has no valid pixels to keep, so it is rendered whole.
  // While pictures are put off the slot is left alone, which keeps the old picture on show.
  if (FPicturesPending || !FSViroZereEdit || !FSViroZereEdit->GetPageProperty()->PageViewMode) return;
  const int k = PageNo - FBPage;
  if (k < 0 || k >= FCachedPagesCount || PageNo > PageCount()) return;
  const TSize s = ThumbSize();
  auto& slot = FPageCache[static_cast<std::size_t>(k)];
  // The editor's page changes reach here from its layout's last steps, which cannot stop: a
  // picture the memory does not suffice for is left out (the strip shows none for the page) and
  // made at the next change.
  try {
    if (!slot) {
      slot = std::make_unique<TBitmap>();
      FPageRepaint = TRect(-1, -1, -1, -1);  // a new picture is rendered whole
    }
    if (slot->GetWidth() != s.cx || slot->GetHeight() != s.cy) {
      slot->SetSize(s.cx, s.cy);
      FPageRepaint = TRect(-1, -1, -1, -1);
    }
    RenderPage(PageNo, slot->GetCanvas(), TRect(0, 0, s.cx, s.cy));
  } catch (const std::bad_alloc&) {
    slot.reset();
  }
}

// Renders the whole cache window again, whether or not its slots are filled. Use it when all pages
// may have changed; MoveCache is the cheaper way after scrolling.
void TSRVPageScroll::UpdateCache() {
  if (!FSViroZereEdit || EditorPaginating()) return;
  const int last = std::min(LastCachedPage(), PageCount());
  for (int n = FBPage; n <= last; ++n) {
    // Set for each page because RefreshCachedPage can return before anything is rendered and so
    // leave an earlier value standing.
    FPageRepaint = TRect(-1, -1, -1, -1);
    RefreshCachedPage(n);
  }
  // Slots beyond the last page hold nothing.
  for (int n = std::max(last + 1, FBPage); n <= LastCachedPage(); ++n)
    FPageCache[static_cast<std::size_t>(n - FBPage)].reset();
}

// Shifts the cache window by Delta pages, held within the document. With 10 slots, 100 pages and
// the window at 11 to 20, a Delta of 3 gives newEnd = 14 + 9 = 23 and a shift of 3, so FBPage
// becomes 14. In a document of 20 pages the end is clamped to 20, equals oldEnd, and the window
// stays.
void TSRVPageScroll::MoveCache(int Delta) {
  if (!FSViroZereEdit || EditorPaginating()) return;
  const int count = PageCount();
  if (count <= 0) return;
  const int newStart = std::max(FBPage + Delta, 1);
  const int oldEnd = std::min(LastCachedPage(), count);
  const int newEnd = std::clamp(std::min(newStart, count) + (oldEnd - FBPage), 1, count);
  if (newEnd == oldEnd) return;
  int shift = newEnd - oldEnd;
  if (FBPage + shift < 1) shift = 1 - FBPage;
  if (shift == 0) return;
  FBPage += shift;
  // The jump is at least as long as the window, so no page stays in it and there is no picture
  // worth moving.
  if (std::abs(shift) >= FCachedPagesCount) {
    for (auto& b : FPageCache) b.reset();
    const int last = std::min(LastCachedPage(), count);
    for (int n = FBPage; n <= last; ++n) CachePageComing(n);
    return;
  }
  // Pictures of the pages that stay move to their new slots; only the pages that came in render.
  if (shift > 0)
    std::rotate(FPageCache.begin(), FPageCache.begin() + shift, FPageCache.end());
  else
    std::rotate(FPageCache.rbegin(), FPageCache.rbegin() - shift, FPageCache.rend());
  // The pages that came in lie at the end after a move forward and at the start after a move back.
  // A window moved from 11 to 14 gets pages 21 to 23; moved from 11 to 8 it gets pages 8 to 10.
  const int from = shift > 0 ? LastCachedPage() - shift + 1 : FBPage;
  const int to = shift > 0 ? LastCachedPage() : FBPage - shift - 1;
  for (int n = from; n <= to; ++n) {
    // After the rotation these slots hold pictures of pages that left the window, which would
    // otherwise be shown under the new page numbers.
    FPageCache[static_cast<std::size_t>(n - FBPage)].reset();
    if (n <= count) CachePageComing(n);
  }
}

// A page in sight is rendered at once; one out of sight is queued with a posted message of its
// own, so that scrolling does not wait for pictures nobody sees yet.
void TSRVPageScroll::CachePageComing(int PageNo) {
  const TRect client(0, 0, GetClientWidth(), GetClientHeight());
  if (!HandleAllocated() || Meet(GetPageClientRect(PageNo), client)) {
    FPageRepaint = TRect(-1, -1, -1, -1);
    RefreshCachedPage(PageNo);
    return;
  }
  // Pictures put off are all rendered at the delay's tick.
  if (FPicturesPending || !FSViroZereEdit->GetPageProperty()->PageViewMode) return;
  QueueWholePage(PageNo);
  // While edits wait for the delay, its tick works the queue off.
  if (!FDelayTimerActive) PostMessage(GetHandle(), WM_PSREPAINTPAGE, 0, 0);
}

// Keeps one request per page: an existing entry is widened to the whole page instead of adding a
// second. Refresh is in thumbnail pixels and includes the shadow, Page is in page pixels at 100
// percent.
void TSRVPageScroll::QueueWholePage(int PageNo) {
  const TSize s = ThumbSize();
  const TRect page(0, 0, FSViroZereEdit->GetPageWidth100Pix(), FSViroZereEdit->GetPageHeight100Pix());
  const TRect thumb(0, 0, s.cx + ShadowWidth, s.cy + ShadowWidth);
  auto it = std::find_if(FQueue.begin(), FQueue.end(), [&](const TPSPaintPage& p) { return p.PageNo == PageNo; });
  if (it != FQueue.end()) {
    it->Refresh = thumb;
    it->Page = page;
  } else {
    FQueue.push_back({PageNo, thumb, page});
  }
}

void TSRVPageScroll::Recentre() {
  // Centres the cache window on the page in the middle of the client area. With 10 slots, a limit
  // of 5 and FBPage = 11, page 20 in the middle wants 15, a difference of 4, and the window stays;
  // page 21 wants 16 and it moves. The strip is redrawn either way, since the scroll position has
  // changed.
  const int centre = GetPageAt(GetClientWidth() / 2, GetClientHeight() / 2, true);
  const int wanted = std::max(centre - FCachedPagesCount / 2, 1);
  if (std::abs(wanted - FBPage) >= FCacheScrollLimit && wanted != FBPage) MoveCache(wanted - FBPage);
  RedrawAll();
}

void TSRVPageScroll::DoVScrolled() {
  TRVScroller::DoVScrolled();
  Recentre();
}

void TSRVPageScroll::DoHScrolled() {
  TRVScroller::DoHScrolled();
  Recentre();
}

// ---- drawing ------------------------------------------------------------------------------------------

TSize TSRVPageScroll::NumberBoxSize() const {
  // Measures the highest page number, so that the boxes of all pages have one size. The small
  // bitmap serves only as a canvas to measure on, which needs no window.
  TBitmap probe;
  probe.SetSize(1, 1);
  probe.GetCanvas()->Font().Assign(PageNoFont);
  return probe.GetCanvas()->TextExtent(IntToStr(std::max(1, PageCount())));
}

// Copies the cached picture if there is one, otherwise renders it into its slot and copies that.
// While pictures are put off, a page without a usable one is left blank.
void TSRVPageScroll::DrawPageImage(int PageNo, const TRect& PageRect, const TRect& Area, TCanvas* Canvas) {
  const int k = PageNo - FBPage;
  if (FSViroZereEdit->GetPageProperty()->PageViewMode && k >= 0 && k < FCachedPagesCount &&
      FPageCache[static_cast<std::size_t>(k)]) {
    const TRect part = Intersect(PageRect, Area);
    TBitmap& picture = *FPageCache[static_cast<std::size_t>(k)];
    // While the pictures wait, one of another size (the pages changed size) is not shown.
    if (!FPicturesPending || (picture.GetWidth() == PageRect.Width() && picture.GetHeight() == PageRect.Height())) {
      // The source is the same part in the picture's own coordinates: with the page at x = 30, a
      // part starting at x = 40 is read from x = 10.
      Canvas->CopyRect(part, *picture.GetCanvas(), SRVMovedRect(part, -PageRect.Left, -PageRect.Top));
      return;
    }
  }
  if (!FPicturesPending && FSViroZereEdit->GetPageProperty()->PageViewMode && k >= 0 && k < FCachedPagesCount) {
    // A page of the window whose picture waits in the queue came into sight: its picture is
    // rendered now, whole, and the queue's request for it is done with.
    FQueue.erase(
        std::remove_if(FQueue.begin(), FQueue.end(), [&](const TPSPaintPage& p) { return p.PageNo == PageNo; }),
        FQueue.end());
    // RefreshCachedPage uses up FPageRepaint, so the caller's value is put back afterwards.
    const TRect repaint = FPageRepaint;
    RefreshCachedPage(PageNo);
    FPageRepaint = repaint;
    // The slot can still be empty when memory ran out; the page is then rendered directly below.
    if (const auto& slot = FPageCache[static_cast<std::size_t>(k)]) {
      const TRect part = Intersect(PageRect, Area);
      Canvas->CopyRect(part, *slot->GetCanvas(), SRVMovedRect(part, -PageRect.Left, -PageRect.Top));
      return;
    }
  }
  if (FPicturesPending) {
    // The page stays blank until the delay after the document's change has passed.
    Canvas->Brush().SetStyle(bsSolid);
    Canvas->Brush().SetColor(clWindow);
    Canvas->FillRect(Intersect(PageRect, Area));
    return;
  }
  // Reached by pages outside the cache window, outside page view mode, or without a picture for
  // lack of memory. Nothing is kept, so they are rendered again at each draw.
  RenderPage(PageNo, Canvas, PageRect);
}

// Cell is the scrolled cell corner without the shift for numbers at the left or top, so in those
// two cases the box lands in the gap before the thumbnail.
void TSRVPageScroll::DrawPageNumberBox(TCanvas* C, int PageNo, const TRect& PageRect, const TPoint& Cell) {
  const TSize n = NumberBoxSize();
  const TSize s = ThumbSize();
  // Centres the box across the gap between pages; along the page's side, the box starts at the
  // middle.
  const int dx = (PageBreakWidth - n.cx) / 2, dy = (PageBreakHeight - n.cy) / 2;
  TPoint b;
  switch (FAlignText) {
    case psatLeft: b = {Cell.X + dx, Cell.Y + s.cy / 2}; break;
    case psatRight: b = {Cell.X + s.cx + dx, Cell.Y + s.cy / 2}; break;
    case psatTop: b = {Cell.X + s.cx / 2, Cell.Y + dy}; break;
    default: b = {Cell.X + s.cx / 2, Cell.Y + s.cy + dy}; break;
  }
  (void)PageRect;
  const bool current = PageNo == FSViroZereEdit->GetCurrentPage();
  C->Font().Assign(PageNoFont);
  C->Pen().SetColor(current ? SelectColor : PageBorderColor);
  const TRect box(b.X, b.Y, b.X + n.cx, b.Y + n.cy);
  // A handler replaces the drawing of the box entirely, but finds the font and the pen colour
  // already set.
  if (OnDrawPageNumber) {
    OnDrawPageNumber(this, C, box, PageNo, current);
    return;
  }
  const UnicodeString text = IntToStr(PageNo);
  const TSize t = C->TextExtent(text);
  const int W = n.cx, H = n.cy;
  const int cx = box.Left + (W + (W - t.cx) / 2) / 2, cy = box.Top + (H + (H - t.cy) / 2) / 2;
  C->Brush().SetStyle(bsSolid);
  C->Brush().SetColor(BackgroundTextColor);
  // The background reaches at least 10 pixels to either side of the centre, so a short number
  // still gets a plate 20 pixels wide.
  C->FillRect(TRect(std::min(cx - W / 2, cx - 10), std::min(cy - H / 2, cy), std::max(cx + 10, cx + W / 2),
                    std::max(cy + H / 2, cy)));
  // With a clear brush the text does not paint a background of its own. The solid style is put
  // back for the fills that follow.
  C->Brush().SetStyle(bsClear);
  C->TextOut(cx - t.cx / 2, cy - t.cy / 2, text);
  C->Brush().SetStyle(bsSolid);
}

// Draws the given pages into the buffer, clipped to R in client coordinates, and copies R on to
// Target if there is one. Callers without a Target rely on a later Paint to bring the buffer to
// the screen.
void TSRVPageScroll::DrawPages(int From, int To, TRect R, TCanvas* Target) {
  if (FLockUpdate > 0) return;
  const TRect client(0, 0, GetClientWidth(), GetClientHeight());
  if (FBuffer->GetWidth() != client.Width() || FBuffer->GetHeight() != client.Height())
    FBuffer->SetSize(std::max(1, client.Width()), std::max(1, client.Height()));
  TCanvas* C = FBuffer->GetCanvas();
  if (!FSViroZereEdit) {
    if (Target) {
      Target->Brush().SetColor(GetColor());
      Target->FillRect(R);
    }
    return;
  }
  if (!Meet(R, client)) return;
  // Only the clip is put back afterwards: restoring the whole device context would bring back
  // the pen, brush and font selected before while the canvas holds its own as still selected, and
  // the next border drawn in an unchanged colour would take the restored pen.
  const HDC dc = C->GetHandle();
  const HRGN savedClip = CreateRectRgn(0, 0, 0, 0);
  const bool hadClip = GetClipRgn(dc, savedClip) == 1;
  IntersectClipRect(dc, R.Left, R.Top, R.Right, R.Bottom);
  // The background is filled only for a full redraw. A partial one paints over what the buffer
  // already shows.
  if (R == client) {
    C->Brush().SetStyle(bsSolid);
    C->Brush().SetColor(GetColor());
    C->FillRect(R);
  }
  From = std::max(From, 1);
  To = std::min(To, PageCount());
  for (int n = From; n <= To; ++n) {
    const TRect pr = GetPageClientRect(n);
    // Pages out of sight cost no more than this test, so callers can pass the full page range.
    if (!Meet(pr, client)) continue;
    DrawPageImage(n, pr, R, C);
    if (OnDrawPageBorder) {
      OnDrawPageBorder(this, C, pr, n);
    } else {
      C->Pen().SetStyle(psSolid);
      C->Pen().SetWidth(1);
      C->Pen().SetColor(PageBorderColor);
      C->Brush().SetStyle(bsClear);
      C->Rectangle(pr);
      C->Brush().SetStyle(bsSolid);
      if (ShadowWidth >= 1) {
        C->Brush().SetColor(ShadowColor);
        // Two strips that do not overlap, the lower one taking the corner. For a page of 100 by
        // 140 and a shadow of 2 they are (2, 140, 102, 142) and (100, 2, 102, 140).
        C->FillRect(TRect(pr.Left + ShadowWidth, pr.Bottom, pr.Right + ShadowWidth, pr.Bottom + ShadowWidth));
        C->FillRect(TRect(pr.Right, pr.Top + ShadowWidth, pr.Right + ShadowWidth, pr.Bottom));
      }
    }
    const TPoint cell = CellOrigin(n);
    if (PageNoVisible) DrawPageNumberBox(C, n, pr, TPoint(cell.X - HPos, cell.Y - VPos * FSmallStep));
    if (n == FSViroZereEdit->GetCurrentPage()) {
      if (OnDrawSelectedPage) {
        OnDrawSelectedPage(this, C, pr, n);
      } else {
        // Drawn after picture, border and number so that the thick frame lies on top of them.
        C->Pen().SetWidth(3);
        C->Pen().SetColor(SelectColor);
        C->Brush().SetStyle(bsClear);
        C->Rectangle(pr);
        C->Brush().SetStyle(bsSolid);
        C->Pen().SetWidth(1);
      }
    }
  }
  // A null region removes clipping altogether, which is the earlier state when no clip was set.
  // SelectClipRgn works on a copy, so the saved region can be deleted right after.
  SelectClipRgn(C->GetHandle(), hadClip ? savedClip : nullptr);
  DeleteObject(savedClip);
  if (Target) Target->CopyRect(R, *C, R);
  FRefreshRect = TRect(-1, -1, -1, -1);
}

// Marks the strip as out of date instead of drawing it; Buffer draws at the next Paint, so several
// calls in a row cost one drawing. The scroll range is brought up to date at once, and the page
// count is kept for EdPageChange to compare with.
void TSRVPageScroll::RedrawAll() {
  if (FLockUpdate > 0) return;
  FDrawnPageCount = PageCount();
  UpdateScrollRange();
  FRedrawPending = true;
  Invalidate();
}

TBitmap* TSRVPageScroll::Buffer() {
  if (FRedrawPending && FLockUpdate <= 0) {
    // Cleared before drawing, so that a redraw asked for meanwhile is not lost.
    FRedrawPending = false;
    DrawPages(1, std::max(1, PageCount()), TRect(0, 0, GetClientWidth(), GetClientHeight()), nullptr);
  }
  return FBuffer.get();
}

// Brings the buffer up to date and copies it whole. The size test catches a client area that
// changed without a pending redraw.
void TSRVPageScroll::Paint() {
  Buffer();
  if (FBuffer->GetWidth() != GetClientWidth() || FBuffer->GetHeight() != GetClientHeight()) {
    DrawPages(1, std::max(1, PageCount()), TRect(0, 0, GetClientWidth(), GetClientHeight()), nullptr);
  }
  const TRect r(0, 0, GetClientWidth(), GetClientHeight());
  GetCanvas()->CopyRect(r, *FBuffer->GetCanvas(), r);
}

// ---- the editor's notifications -------------------------------------------------------------------

void TSRVPageScroll::EdPaintPage(TObject* Sender, int PageNo, const TRect& PageRect, const TRect& R, TCanvas* Canvas,
                                 bool Prepaint, bool Printing) {
  TSViroZereEdit* E = FSViroZereEdit;
  // A strip with a picture, or one on its way.
  if (!E || (FBuffer->GetEmpty() && !FRedrawPending) || !E->GetCanScroll()) return;
  if (AutoUpdate && !Printing) {
    const int w100 = std::max(1, E->GetPageWidth100Pix()), h100 = std::max(1, E->GetPageHeight100Pix());
    TRect part = R.IsEmpty() ? PageRect : R;
    if (Meet(part, PageRect)) {
      part = Intersect(part, PageRect);
      // Converts editor pixels at the current zoom to page pixels at 100 percent. At 200 percent k
      // is 0.5, so 300 to 340 from the page's left edge become 150 to 171; the added 1 makes up
      // for truncation. In a thumbnail 100 wide of a page 800 wide, that is 18 to 22.
      const double k = 100.0 / std::max(1.0f, E->GetViewProperty()->GetZoomPercent());
      TRect page{static_cast<int>((part.Left - PageRect.Left) * k), static_cast<int>((part.Top - PageRect.Top) * k),
                 static_cast<int>((part.Right - PageRect.Left) * k) + 1,
                 static_cast<int>((part.Bottom - PageRect.Top) * k) + 1};
      page = Intersect(page, TRect(0, 0, w100, h100));
      const TSize s = ThumbSize();
      TRect thumb{page.Left * s.cx / w100, page.Top * s.cy / h100, page.Right * s.cx / w100 + 1,
                  page.Bottom * s.cy / h100 + 1};
      thumb = Intersect(thumb, TRect(0, 0, s.cx, s.cy));
      thumb.Right += ShadowWidth;
      thumb.Bottom += ShadowWidth;
      bool isNew = false;
      if (FLockUpdate < 1) {
        auto it = std::find_if(FQueue.begin(), FQueue.end(), [&](const TPSPaintPage& p) { return p.PageNo == PageNo; });
        if (it != FQueue.end()) {
          // Several repaints of a page before its turn grow one request, so the page is rendered
          // once for all of them.
          it->Refresh = Union(it->Refresh, thumb);
          it->Page = Union(it->Page, page);
        } else {
          FQueue.push_back({PageNo, thumb, page});
          isNew = true;
        }
      }
      if (isNew || FChangeDelay > 0) StartEditDelay();
      // With the delay running, its tick works the queue off. Without it, because FChangeDelay is
      // 0 or less, a posted message does.
      if (!FDelayTimerActive && HandleAllocated()) PostMessage(GetHandle(), WM_PSREPAINTPAGE, 0, 0);
    }
  }
  if (FStoredPaintPage) FStoredPaintPage(Sender, PageNo, PageRect, R, Canvas, Prepaint, Printing);
}

void TSRVPageScroll::ProcessOneRequest() {
  // Renders and draws the oldest request. More messages may be posted than there are requests, and
  // a message that finds the queue empty does nothing.
  if (FQueue.empty() || !FSViroZereEdit) return;
  // Copied and removed first, because drawing the page may itself remove entries from the queue.
  const TPSPaintPage req = FQueue.front();
  FQueue.erase(FQueue.begin());
  // The document may have become shorter since the request was queued.
  if (req.PageNo > PageCount()) return;
  const TRect pr = GetPageClientRect(req.PageNo);
  // The request is relative to the thumbnail, and its place is looked up only now, so scrolling
  // since it was queued does no harm.
  FRefreshRect = SRVMovedRect(req.Refresh, pr.Left, pr.Top);
  FPageRepaint = req.Page;
  const bool cached = CachedImageOf(req.PageNo) || (req.PageNo >= FBPage && req.PageNo <= LastCachedPage());
  if (cached && FSViroZereEdit->GetPageProperty()->PageViewMode) RefreshCachedPage(req.PageNo);
  // Reset here too, since the rendering above may have been skipped, and DrawPages must not take
  // this page's part for its own.
  FPageRepaint = TRect(-1, -1, -1, -1);
  const TRect area = FRefreshRect;
  DrawPages(req.PageNo, req.PageNo, area, nullptr);
  InvalidateRect(GetHandle(), &area, false);
}

void TSRVPageScroll::EdPageChange(TObject* Sender, int FromPageNo, int ToPageNo, int Count) {
  TSViroZereEdit* E = FSViroZereEdit;
  if (FLockUpdate >= 1 || !E || !E->GetCanUpdate()) return;
  // A range over the whole document counts as a full change. It is put off when a timer can run
  // and carried out at once otherwise.
  if (FromPageNo <= 1 && ToPageNo >= Count) {
    if (HandleAllocated() && FChangeDelay > 0) {
      PutOffPictures();
    } else {
      UpdateCache();
      RedrawAll();
    }
  } else {
    // The changed pages of the cache window are rendered again after the delay, like the
    // editor's repaints, so that typing never waits for them; new pages change the grid at once.
    bool queued = false;
    // Only the overlap with the cache window matters: a change of pages 18 to 40 with a window of
    // 11 to 20 queues 18 to 20.
    for (int n = std::max(FBPage, FromPageNo); n <= std::min(LastCachedPage(), ToPageNo); ++n) {
      QueueWholePage(n);
      queued = true;
    }
    if (queued) {
      StartEditDelay();
      if (!FDelayTimerActive && HandleAllocated()) PostMessage(GetHandle(), WM_PSREPAINTPAGE, 0, 0);
    }
    if (Count != FDrawnPageCount) RedrawAll();
  }
  if (FStoredPageChange) FStoredPageChange(Sender, FromPageNo, ToPageNo, Count);
}

void TSRVPageScroll::PutOffPictures() {
  // The pictures held so far stay on show (blank where there are none) and are all rendered
  // again once the delay passes: a document just opened gets its first screen painted by the
  // editor before the strip renders anything.
  FQueue.clear();
  // EdPageChange comes here only with a window and a positive FChangeDelay. Without both,
  // StartDelay sets no timer and no tick would end the pending state.
  FPicturesPending = true;
  // Makes the tick take the full path, which leads to RenderPutOffPictures.
  FFullRedraw = true;
  StartDelay();
  RedrawAll();
}

void TSRVPageScroll::RenderPutOffPictures() {
  // Cleared first, because RefreshCachedPage renders nothing while it is set.
  FPicturesPending = false;
  if (!FSViroZereEdit || EditorPaginating()) {
    // While the editor paginates, UpdateCache does nothing; the emptied slots are then filled as
    // their pages are drawn.
    for (auto& b : FPageCache) b.reset();
    UpdateCache();
    RedrawAll();
    return;
  }
  // The pages in view first, whole, and the strip drawn; the rest of the window one page per
  // message, as queued repaints of whole pages.
  const TRect client(0, 0, GetClientWidth(), GetClientHeight());
  const int last = std::min(LastCachedPage(), PageCount());
  std::vector<int> later;
  for (int n = FBPage; n <= last; ++n) {
    if (Meet(GetPageClientRect(n), client)) {
      FPageRepaint = TRect(-1, -1, -1, -1);
      RefreshCachedPage(n);
    } else {
      // Emptied so that a page scrolled into view before its turn is rendered anew by
      // DrawPageImage instead of showing the old picture.
      FPageCache[static_cast<std::size_t>(n - FBPage)].reset();
      later.push_back(n);
    }
  }
  for (int n = std::max(last + 1, FBPage); n <= LastCachedPage(); ++n)
    FPageCache[static_cast<std::size_t>(n - FBPage)].reset();
  RedrawAll();
  for (int n : later) {
    QueueWholePage(n);
    // One message per page, because ProcessOneRequest handles a single request.
    if (HandleAllocated()) PostMessage(GetHandle(), WM_PSREPAINTPAGE, 0, 0);
  }
}

void TSRVPageScroll::EdCurrentPageChange(TObject* Sender) {
  if (FLockUpdate > 0) return;
  // Moves the selection frame, which DrawPages puts around the editor's current page.
  RedrawAll();
  if (FStoredCurrentPageChange) FStoredCurrentPageChange(Sender);
}

void TSRVPageScroll::EdPageScrolled(TObject* Sender) {
  TSViroZereEdit* E = FSViroZereEdit;
  if (AutoScrolled && E && E->GetCanUpdate() && !EditorPaginating()) {
    // The strip follows a moment later, once for all the changes of the moment: a key that
    // scrolls the editor is painted without waiting for the strip, and a page passed on the way
    // is not drawn.
    if (HandleAllocated()) {
      // The timer is not set again while it runs, so during steady scrolling the strip still
      // follows at intervals instead of waiting for the editor to come to rest.
      if (!FFollowPending) SRVStartTimer(this, FollowTimer, FollowDelay, /*Quiet=*/true);
      FFollowPending = true;
    } else {
      Follow();
    }
  }
  if (FStoredPageScrolled) FStoredPageScrolled(Sender);
}

void TSRVPageScroll::Follow() {
  // The timer would keep ticking, so it is stopped before following. The editor's state is tested
  // again below, as it may have changed since the timer was set.
  if (FFollowPending && HandleAllocated()) SRVStopTimer(this, FollowTimer);
  FFollowPending = false;
  TSViroZereEdit* E = FSViroZereEdit;
  if (!E || !E->GetCanUpdate() || EditorPaginating()) return;
  // The strip scrolls (and renders) only when the page differs from the one it shows.
  ScrollToPage(E->GetScrolledPage());
}

void TSRVPageScroll::EdFullRedraw(TObject* Sender) {
  TSViroZereEdit* E = FSViroZereEdit;
  if (!E || !E->GetCanUpdate()) return;
  StartEditDelay();
  // A full rendering covers the queued parts.
  FQueue.clear();
  // Tells whether the delay is running: if so, its tick does the full redraw, otherwise the work
  // is done here at once.
  if (FDelayTimerActive) {
    FFullRedraw = true;
  } else {
    StopDelay();
    UpdateCache();
    RedrawAll();
  }
  if (FStoredFullRedraw) FStoredFullRedraw(Sender);
}

void TSRVPageScroll::EdFormatChanged(TObject* Sender) {
  if (FLockUpdate <= 0 && FStoredFormatChanged) FStoredFormatChanged(Sender);
}

// ---- the delay timer ----------------------------------------------------------------------------------

void TSRVPageScroll::StartDelay() {
  // Unlike StartEditDelay, leaves a running timer alone and notes the change, which makes the next
  // tick pass without work. With a delay of 300 and changes at 0 and 200, the tick at 300 is
  // passed over and the one at 600 renders.
  if (!HandleAllocated() || FChangeDelay <= 0) return;
  if (FDelayTimerActive) {
    FChangedWhileDelayed = true;
    return;
  }
  SetDelayTimer(static_cast<unsigned>(FChangeDelay));
}

void TSRVPageScroll::StartEditDelay() {
  // Restarts the period at each change, so pictures wait for a pause in typing: with a period of
  // 500, changes at 0 and 200 lead to a tick at 700. While pictures are put off it goes through
  // StartDelay, which does not restart the timer.
  if (!HandleAllocated() || FChangeDelay <= 0) return;
  if (FPicturesPending) {
    StartDelay();
    return;
  }
  // Set again, so that its one tick comes a whole EditDelay after this change.
  SetDelayTimer(static_cast<unsigned>(std::max(FEditDelay, FChangeDelay)));
}

void TSRVPageScroll::SetDelayTimer(unsigned Period) {
  SRVStartTimer(this, DelayTimer, Period, /*Quiet=*/true);
  FDelayTimerActive = true;
  // The period starts afresh, so its first tick may do the work.
  FChangedWhileDelayed = false;
}

void TSRVPageScroll::StopDelay() {
  if (FDelayTimerActive && HandleAllocated()) SRVStopTimer(this, DelayTimer);
  FDelayTimerActive = false;
}

void TSRVPageScroll::DelayTick() {
  // Ends the wait unless StartDelay noted a change since the last tick; in that case the timer
  // runs on for another period. A full redraw replaces the queued requests, which are otherwise
  // worked off together.
  if (!FChangedWhileDelayed) {
    if (FFullRedraw) {
      FQueue.clear();
      FFullRedraw = false;
      if (FPicturesPending) {
        RenderPutOffPictures();
      } else {
        UpdateCache();
        RedrawAll();
      }
    } else {
      while (!FQueue.empty()) ProcessOneRequest();
    }
    StopDelay();
  }
  FChangedWhileDelayed = false;
}

void TSRVPageScroll::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_TIMER:
      if (Message.WParam == DelayTimer) {
        DelayTick();
        return;
      }
      if (Message.WParam == FollowTimer) {
        Follow();
        return;
      }
      break;
    // One picture per message, so that the window can handle other messages between two of them.
    case WM_PSREPAINTPAGE: ProcessOneRequest(); return;
    // Reported as done, because Paint covers the whole client area; erasing first would only make
    // it flicker.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_SIZE:
      // The base class handles the new size first, and the scroll range is then worked out from
      // it.
      TRVScroller::Dispatch(Message);
      RedrawAll();
      return;
    case WM_DESTROY:
      FQueue.clear();
      // The timers belong to the window, so they are stopped while its handle still exists.
      StopDelay();
      if (FFollowPending) SRVStopTimer(this, FollowTimer);
      FFollowPending = false;
      if (FPicturesPending) {
        // Nothing will come to render them: the pages are rendered as they are drawn.
        FPicturesPending = FFullRedraw = false;
        for (auto& b : FPageCache) b.reset();
      }
      break;
    default: break;
  }
  TRVScroller::Dispatch(Message);
}

// ---- the mouse ----------------------------------------------------------------------------------------

void TSRVPageScroll::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TRVScroller::MouseDown(Button, Shift, X, Y);
  TSViroZereEdit* E = FSViroZereEdit;
  if (!E) return;
  // The exact form: a click in a gap or margin gives 0 and changes nothing in the editor.
  const int page = GetPageAt(X, Y, false);
  if (page <= 0) return;
  BeginUpdate();
  // The editor's moves below can scroll the strip, so its position is noted here and put back
  // afterwards.
  const int h = HPos, v = VPos;
  const int step = std::max(1, E->GetViroZereEdit()->GetVSmallStep());
  const TRect r = E->Pages.GetPageClientRect(page);
  // Turns the page's place in the editor's window into a scroll position, worked out before
  // SetCurPage can scroll the editor. With the page at 300, position 50 and a step of 10, top is
  // 800 and the new position 80.
  const int top = r.Top + E->GetVScrollPos() * step;
  E->SetCurPage(page);
  // GetPageAt can name a cell past the last page, for which there is nothing to scroll to.
  if (page <= E->GetPageCount()) E->SetVScrollPos(top / step);
  SetHScrollPos(h);
  SetVPos(v, false);
  // The strip stays where it was clicked.
  if (FFollowPending && HandleAllocated()) SRVStopTimer(this, FollowTimer);
  FFollowPending = false;
  // Redraws the strip once, with the frame around the new current page.
  EndUpdate();
}
