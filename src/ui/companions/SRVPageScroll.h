// The page thumbnail strip: the pages of one page-layout editor as small pictures in a grid, with
// page numbers, borders, shadows and a frame around the current page. A click goes to the page;
// scrolling the editor scrolls the strip along.
//
// Rendering a page is the cost the strip avoids: it keeps a window of CachedPagesCount rendered
// pictures that follows the pages in view (moving only when the view moved by CacheScrollLimit
// pages, keeping the pictures it still needs; of the pages that come into it, those in the strip's
// sight are rendered at once, the others one page per message after), draws into one off-screen
// buffer, and renders only the parts of pages the editor repainted: each repaint is queued per page
// (merged with one already queued), and the queue is worked off once the edits have paused for
// EditDelay (timer 1, started again by every change), on the GUI thread between events: typing
// never waits for it, and a burst of keys renders the page once, when the person pauses. A change
// of the whole document (a file opened, the whole text laid out again) renders nothing at once
// either: the pages show blank until ChangeDelay has passed with no change in it, so the editor
// paints its own first screen before the strip renders any picture; then the pages in view are
// rendered first and the rest of the window one page per message. The strip follows the page the
// editor shows a moment after it changed (timer 2, FollowDelay), once for the keys or scroll steps
// of that moment, and only when the page it scrolls to is another than the one it shows.
#pragma once

#include <memory>
#include <vector>

#include "engine/viewer/RVScroller.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"
#include "ui/actions/SRVAThumbnailStrip.h"

class TSViroZereEdit;

enum TPSScrollType : std::uint8_t { psstHorizontal, psstVertical };
enum TPSAlignText : std::uint8_t { psatLeft, psatRight, psatTop, psatBottom };

// One queued repaint: the page, the part of its thumbnail (relative to the thumbnail's corner)
// and the same part of the page at 100 %.
struct TPSPaintPage {
  int PageNo = 0;
  TRect Refresh, Page;
};

class TSRVPageScroll : public TRVScroller, public ISRVThumbnailStrip {
 public:
  explicit TSRVPageScroll(TComponent* AOwner);
  ~TSRVPageScroll() override;

  // The editor shown (not owned); binding saves its six strip hooks and installs the strip's own,
  // unbinding puts them back.
  TSViroZereEdit* GetSViroZereEdit() const override { return FSViroZereEdit; }
  void SetSViroZereEdit(TSViroZereEdit* Value) override;

  // The page at a client point (exact: inside the thumbnail only, else 0; nearest: the cell's).
  // Not limited to the page count.
  int GetPageAt(int X, int Y, bool IsNearest) const;
  void ScrollToPage(int PageNo);
  void BeginUpdate() { ++FLockUpdate; }
  void EndUpdate();
  // Renders every page of the cache window (nothing unbound or while the editor must paginate).
  void UpdateCache();
  // Redraws everything from the cache (pages outside it are rendered straight into the buffer).
  void RedrawAll();

  int GetCachedPagesCount() const { return FCachedPagesCount; }
  void SetCachedPagesCount(int Value);
  int GetCacheScrollLimit() const { return FCacheScrollLimit; }
  void SetCacheScrollLimit(int Value);
  int GetChangeDelay() const { return FChangeDelay; }
  void SetChangeDelay(int Value) { FChangeDelay = Value; }
  // The pause after the last edit (a repaint of a page, pages changed, the whole strip to redraw)
  // before the strip renders it, in milliseconds; at least ChangeDelay.
  int GetEditDelay() const { return FEditDelay; }
  void SetEditDelay(int Value) { FEditDelay = Value; }
  int GetPageWidth() const { return FPageWidth; }
  void SetPageWidth(int Value);
  int GetPageHeight() const { return FPageHeight; }
  void SetPageHeight(int Value);
  int GetColumns() const { return FColumns; }
  void SetColumns(int Value);
  TPSScrollType GetScrollType() const { return FScrollType; }
  void SetScrollType(TPSScrollType Value);
  TPSAlignText GetAlignText() const { return FAlignText; }
  void SetAlignText(TPSAlignText Value);
  bool PageProportions = true, PageNoVisible = true, AutoScrolled = true, AutoUpdate = true;
  bool SmoothThumbnails = false;
  int MarginHorizontal = 15, MarginVertical = 15, PageBreakWidth = 25, PageBreakHeight = 20, ShadowWidth = 3;
  TColor ShadowColor = 0x99A8AC, PageBorderColor = clBtnShadow, SelectColor = 0x0000FF, BackgroundTextColor = clBtnFace;
  TFont PageNoFont;
  std::function<void(TObject*Sender, TCanvas*Canvas, const TRect&R, int PageNo)> OnDrawSelectedPage, OnDrawPageBorder;
  std::function<void(TObject* Sender, TCanvas* Canvas, const TRect& R, int PageNo, bool Current)> OnDrawPageNumber;

  // Geometry: the thumbnail's size and the origin of page n's cell (content coordinates).
  TSize ThumbSize() const;
  TPoint CellOrigin(int PageNo) const;
  // The width that shows a row of thumbnails whole (vertical strip): the columns with their
  // margins, page-number room and shadows, the vertical scroll bar and the frame.
  int FittingWidth() const;
  // Where page n's picture stands in the client area.
  TRect GetPageClientRect(int PageNo) const;

  // State the tests read.
  int FirstCachedPage() const { return FBPage; }
  int LastCachedPage() const { return FBPage + FCachedPagesCount - 1; }
  bool CachedImageOf(int PageNo) const;
  int QueuedRequests() const { return static_cast<int>(FQueue.size()); }
  const std::vector<TPSPaintPage>& Queue() const { return FQueue; }
  // Pages rendered since the strip was made (whole or in part).
  int RenderCount() const { return FRenderCount; }
  // Whether the pictures wait for the delay after a change of the whole document.
  bool PicturesPending() const { return FPicturesPending; }
  // The strip's picture, with a full redraw that waits for the next paint done first.
  TBitmap* Buffer();
  bool RedrawPending() const { return FRedrawPending; }

  void Dispatch(TMessage& Message) override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DoVScrolled() override;
  void DoHScrolled() override;

 private:
  void Unbind();
  void UpdateScrollRange();
  void DrawPages(int From, int To, TRect R, TCanvas* Target);
  void DrawPageImage(int PageNo, const TRect& PageRect, const TRect& Area, TCanvas* Canvas);
  void RenderPage(int PageNo, TCanvas* Canvas, const TRect& R);
  void RefreshCachedPage(int PageNo);
  void PutOffPictures();
  void RenderPutOffPictures();
  void MoveCache(int Delta);
  // A page that came into the cache window: rendered at once where the strip shows it, else
  // queued whole and rendered one page per message (or at the delay's tick while edits wait).
  void CachePageComing(int PageNo);
  // Queues a repaint of the whole page (replacing a part of it queued before).
  void QueueWholePage(int PageNo);
  void Recentre();
  void StartDelay();
  // For an edit: the delay starts again, EditDelay long (a document's first pictures keep theirs).
  void StartEditDelay();
  // Sets timer 1 for one tick Period from now, with nothing changed since.
  void SetDelayTimer(unsigned Period);
  void StopDelay();
  void DelayTick();
  // Scrolls to the editor's page shown, when a change of it waits (timer 2).
  void Follow();
  void ProcessOneRequest();
  void DrawPageNumberBox(TCanvas* C, int PageNo, const TRect& PageRect, const TPoint& Cell);
  TSize NumberBoxSize() const;
  bool EditorPaginating() const;
  int PageCount() const;

  // The editor's handlers.
  void EdPaintPage(TObject* Sender, int PageNo, const TRect& PageRect, const TRect& R, TCanvas* Canvas, bool Prepaint,
                   bool Printing);
  void EdPageChange(TObject* Sender, int FromPageNo, int ToPageNo, int PageCount);
  void EdCurrentPageChange(TObject* Sender);
  void EdPageScrolled(TObject* Sender);
  void EdFullRedraw(TObject* Sender);
  void EdFormatChanged(TObject* Sender);

  TSViroZereEdit* FSViroZereEdit = nullptr;
  std::function<void(TObject*, int, const TRect&, const TRect&, TCanvas*, bool, bool)> FStoredPaintPage;
  std::function<void(TObject*, int, int, int)> FStoredPageChange;
  std::function<void(TObject*)> FStoredCurrentPageChange, FStoredPageScrolled, FStoredFullRedraw, FStoredFormatChanged;
  std::vector<TPSPaintPage> FQueue;
  TRect FRefreshRect{-1, -1, -1, -1};
  TRect FPageRepaint{-1, -1, -1, -1};
  int FLockUpdate = 0;
  std::unique_ptr<TBitmap> FBuffer;
  std::vector<std::unique_ptr<TBitmap>> FPageCache;
  int FBPage = 1;
  int FCachedPagesCount = 10, FCacheScrollLimit = 1, FChangeDelay = 100, FEditDelay = 500;
  int FPageWidth = 150, FPageHeight = 200, FColumns = 1;
  TPSScrollType FScrollType = psstVertical;
  TPSAlignText FAlignText = psatBottom;
  bool FDelayTimerActive = false, FChangedWhileDelayed = false, FFullRedraw = false;
  bool FPicturesPending = false;
  bool FFollowPending = false;  // the editor showed another page: the strip follows on timer 2
  int FRenderCount = 0;
  int FDrawnPageCount = 0;  // the page count of the last full redraw
  // A full redraw asked for and not made yet: it is made when the strip paints (a window being
  // laid out resizes the strip many times before it is first shown).
  bool FRedrawPending = false;
};

// The strip's message to itself: work off one queued repaint.
constexpr unsigned WM_PSREPAINTPAGE = 0x0BBE;
