// The page thumbnail strip bound to a page-layout editor: the cache window of rendered pages,
// repaints queued per page and worked off one delay after the last change, the grid geometry, a
// click that goes to a page, and new pages following typing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/document/RVBulletItem.h"
#include "engine/document/RVControlItem.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/tables/RVTable.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/Messages.h"
#include "support/Patience.h"
#include "ui/actions/SRVActions.h"
#include "ui/companions/SRVControl.h"
#include "ui/companions/SRVPageScroll.h"
#include "ui/companions/SclRVRuler.h"

namespace {

const bool ThumbnailsScreenFixed = (ScreenPixelsPerInchOverride = 96, true);

std::string PagesRTF(int Pages) {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs48";
  for (int page = 1; page <= Pages; ++page) {
    rtf += "\\pard Page " + std::to_string(page) + " of the document.\\par";
    if (page < Pages) rtf += "\\page";
  }
  return rtf + "}";
}

// The non-text item that opens every other line of a long document: a caret moved a screen on
// lands on such items and leaves them again.
enum class TLineStart { Picture, Bullet, Control };

struct PageThumbnails : ::testing::Test {
  TPanel Host{nullptr};
  TCustomImageList Bullets{16, 16};
  std::unique_ptr<TSViroZereEdit> SRV;
  std::unique_ptr<TSRVPageScroll> Strip;
  std::vector<std::pair<std::uintptr_t, unsigned>> Timers;

  void Load(int Pages) { LoadRTF(PagesRTF(Pages)); }
  void LoadLines(TLineStart Start) {
    TCustomViroZereEdit* e = SRV->GetViroZereEdit();
    e->Clear();
    if (Bullets.Count() == 0) {
      TBitmap image;
      image.SetSize(16, 16);
      Bullets.Add(&image, nullptr);
    }
    for (int line = 1; line <= 900; ++line) {
      const std::string number = std::to_string(line);
      const std::u16string text = u"Line " + std::u16string(number.begin(), number.end()) + u" of the document.";
      if (line % 2 == 0) {
        e->AddNL(text, 0, 0);
        continue;
      }
      TCustomRVItemInfo* item = nullptr;
      switch (Start) {
        case TLineStart::Picture: {
          auto picture = std::make_unique<TBitmap>();
          picture->SetSize(48, 24);
          item = new TRVGraphicItemInfo(e->GetRVData(), std::move(picture), rvvaBaseline);
          break;
        }
        case TLineStart::Bullet: item = new TRVBulletItemInfo(e->GetRVData(), 0, &Bullets, rvvaBaseline); break;
        case TLineStart::Control: {
          auto* control = new TSRVWinControl(nullptr);
          control->SetBounds(0, 0, 48, 24);
          item = new TRVControlItemInfo(e->GetRVData(), control, rvvaBaseline);
          break;
        }
      }
      item->ParaNo = 0;
      e->AddItem(u"", item);
      e->AddNL(u" " + text, 0, -1);
    }
    SRV->Format();
  }
  void LoadRTF(const std::string& rtf) {
    TMemoryStream s;
    s.WriteBuffer(rtf.data(), static_cast<std::int64_t>(rtf.size()));
    s.SetPosition(0);
    ASSERT_TRUE(SRV->GetViroZereEdit()->LoadRTFFromStream(&s));
    SRV->Format();
  }
  void SetUp() override {
    SRVSetTimerHook = [this](HWND, std::uintptr_t Id, UINT Period) -> std::uintptr_t {
      Timers.emplace_back(Id, Period);
      return Id;
    };
    Host.SetBounds(0, 0, 1100, 800);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(220, 0, 860, 780);
    Strip = std::make_unique<TSRVPageScroll>(nullptr);
    Strip->SetParent(&Host);
    Strip->SetBounds(0, 0, 200, 780);
    Host.HandleNeeded();
    SRV->HandleNeeded();
    SRV->GetViewProperty()->SetMaxPageColCount(1);
    SRV->GetViewProperty()->SetZoomMode(rvzmCustom);
    SRV->GetViewProperty()->SetZoomPercent(100);
    ASSERT_NO_FATAL_FAILURE(Load(3));
    Strip->HandleNeeded();
    Strip->SetSViroZereEdit(SRV.get());
  }
  void TearDown() override {
    if (Strip) Strip->SetSViroZereEdit(nullptr);
    Strip.reset();
    SRV.reset();
    SRVSetTimerHook = nullptr;
  }
  void Tick() { Strip->Perform(WM_TIMER, 1, 0); }
  // What a step posted runs, the view paints, the strip's pauses pass and its queue empties.
  void Settle() {
    for (int round = 0; round < 3; ++round) {
      ProcessMessages(0);
      SRV->Update();
      Tick();
    }
    for (int round = 0; round < 12 && Strip->QueuedRequests() > 0; ++round) ProcessMessages(0);
  }
  // Whether the thumbnail area of page n in the strip's buffer holds any dark pixel (text).
  bool ThumbnailShowsText(int PageNo) {
    const TRect r = Strip->GetPageClientRect(PageNo);
    TCanvas* c = Strip->Buffer()->GetCanvas();
    for (int y = r.Top + 2; y < r.Bottom - 2; ++y)
      for (int x = r.Left + 2; x < r.Right - 2; ++x) {
        const TColor p = c->GetPixel(x, y);
        if ((p & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && ((p >> 16) & 0xFF) < 0x80) return true;
      }
    return false;
  }
};

// A window laid out in many steps before it is shown resizes the strip each time: the resizes only
// mark its picture for the next paint (or a look at it), which draws it once, at the last size.
TEST_F(PageThumbnails, ResizesBeforeAPaintDrawTheStripOnceAtItsLastSize) {
  (void)Strip->Buffer();
  for (int h = 300; h <= 760; h += 20) {
    Strip->SetBounds(0, 0, 200, h);
    EXPECT_TRUE(Strip->RedrawPending()) << h;
  }
  TBitmap* picture = Strip->Buffer();
  EXPECT_FALSE(Strip->RedrawPending());
  EXPECT_EQ(picture->GetWidth(), Strip->GetClientWidth());
  EXPECT_EQ(picture->GetHeight(), Strip->GetClientHeight());
  EXPECT_TRUE(ThumbnailShowsText(1));
}

TEST_F(PageThumbnails, TheCacheHoldsOnlyTheDocumentsPages) {
  ASSERT_EQ(SRV->GetPageCount(), 3);
  EXPECT_EQ(Strip->FirstCachedPage(), 1);
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(Strip->CachedImageOf(n)) << n;
  EXPECT_FALSE(Strip->CachedImageOf(4));
  EXPECT_TRUE(ThumbnailShowsText(1));
  // Shrinking the window keeps the pictures it still holds.
  Strip->SetCachedPagesCount(2);
  EXPECT_TRUE(Strip->CachedImageOf(1));
  EXPECT_TRUE(Strip->CachedImageOf(2));
  EXPECT_FALSE(Strip->CachedImageOf(3));
}

// Repaints of a page while a person types wait for a pause: the delay starts again, half a second
// long, with every change, so a burst of keys (one every quarter of a second, say) renders nothing
// until it is over, and then once.
TEST_F(PageThumbnails, RepaintsOfOnePageMergeAndWaitForThePauseAfterTheLast) {
  const TRect page1 = SRV->Pages.GetPageClientRect(1);
  const TRect pr(page1.Left, page1.Top, page1.Right, page1.Bottom);
  ASSERT_TRUE(SRV->PSPaintPage);
  const int rendered = Strip->RenderCount();
  SRV->PSPaintPage(SRV.get(), 1, pr, TRect(pr.Left + 10, pr.Top + 10, pr.Left + 50, pr.Top + 30), nullptr, false,
                   false);
  ASSERT_EQ(Timers.size(), 1u);
  EXPECT_EQ(Timers[0], std::make_pair(std::uintptr_t{1}, 500u));
  SRV->PSPaintPage(SRV.get(), 1, pr, TRect(pr.Left + 100, pr.Top + 200, pr.Left + 150, pr.Top + 260), nullptr, false,
                   false);
  ASSERT_EQ(Timers.size(), 2u) << "the second change did not start the delay again";
  EXPECT_EQ(Timers[1], std::make_pair(std::uintptr_t{1}, 500u));
  ASSERT_EQ(Strip->QueuedRequests(), 1);
  const TPSPaintPage& q = Strip->Queue().front();
  EXPECT_EQ(q.PageNo, 1);
  EXPECT_EQ(q.Page.Left, 10);
  EXPECT_EQ(q.Page.Top, 10);
  EXPECT_GE(q.Page.Right, 150);
  EXPECT_GE(q.Page.Bottom, 260);
  EXPECT_EQ(Strip->RenderCount(), rendered);
  // The one tick after the pause renders the merged part once.
  Tick();
  EXPECT_EQ(Strip->QueuedRequests(), 0);
  EXPECT_EQ(Strip->RenderCount(), rendered + 1);
  // A document's first pictures keep the short delay, whose ticks wait for one without a change.
  Timers.clear();
  ASSERT_NO_FATAL_FAILURE(Load(4));
  ASSERT_TRUE(Strip->PicturesPending());
  ASSERT_FALSE(Timers.empty());
  EXPECT_EQ(Timers.back(), std::make_pair(std::uintptr_t{1}, 100u));
}

// The strip's rendering changes nothing the commands show: its timers are quiet, so the tick that
// renders a page after a pause sets off no idle update of the commands.
TEST_F(PageThumbnails, TheStripsTickSetsOffNoUpdateOfTheCommands) {
  if (!GuiSessionRunning()) GTEST_SKIP() << "no window-system session";
  SRVSetTimerHook = nullptr;
  Strip->SetChangeDelay(10);
  Strip->SetEditDelay(20);
  TActionList List{&Host};
  auto* A = new TAction(&Host);
  A->SetActionList(&List);
  const auto updatesOver = [](int Milliseconds) {
    const int before = IdleActionUpdateCount();
    RunEventLoopFor(Milliseconds);
    return IdleActionUpdateCount() - before;
  };
  ASSERT_TRUE(patience::Until([&] { return updatesOver(30) == 0; }, [] {}, /*Limit=*/20)) << "the updates never settle";
  const TRect page1 = SRV->Pages.GetPageClientRect(1);
  const int rendered = Strip->RenderCount(), updates = IdleActionUpdateCount();
  SRV->PSPaintPage(SRV.get(), 1, page1, TRect(page1.Left + 10, page1.Top + 10, page1.Left + 50, page1.Top + 30),
                   nullptr, false, false);
  ASSERT_TRUE(patience::Until([&] { return Strip->RenderCount() > rendered; }, [] { RunEventLoopFor(10); }))
      << "the strip never rendered the page";
  RunEventLoopFor(30);
  EXPECT_EQ(IdleActionUpdateCount(), updates);
  EXPECT_EQ(Strip->QueuedRequests(), 0);
}

TEST_F(PageThumbnails, TheGridPlacesPagesAndTheirNumbers) {
  const TSize s = Strip->ThumbSize();
  EXPECT_EQ(s.cx, 150);
  EXPECT_EQ(s.cy, 150 * SRV->GetPageHeight100Pix() / SRV->GetPageWidth100Pix());
  EXPECT_EQ(Strip->CellOrigin(1), TPoint(15, 15));
  EXPECT_EQ(Strip->CellOrigin(2), TPoint(15, 15 + 20 + s.cy + 3));
  // A point in the gap hits nothing exactly, the nearest cell otherwise.
  const int gapY = 15 + s.cy + 5;
  EXPECT_EQ(Strip->GetPageAt(50, gapY, false), 0);
  EXPECT_EQ(Strip->GetPageAt(50, gapY, true), 1);
  EXPECT_EQ(Strip->GetPageAt(50, 15 + s.cy + 23 + 5, false), 2);
  Strip->SetAlignText(psatTop);
  EXPECT_EQ(Strip->GetPageClientRect(1).Top, 15 + 20);
  Strip->SetColumns(2);
  EXPECT_EQ(Strip->CellOrigin(2).Y, 15);
  EXPECT_EQ(Strip->CellOrigin(3).X, 15);
}

TEST_F(PageThumbnails, AClickOnAPageGoesThereAndAClickBesideDoesNothing) {
  const TSize s = Strip->ThumbSize();
  SRV->SetCurPage(1);
  Strip->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(50, 15 + s.cy + 8));
  Strip->Perform(WM_LBUTTONUP, 0, MakeLParam(50, 15 + s.cy + 8));
  EXPECT_EQ(SRV->GetCurrentPage(), 1);
  const TRect r = Strip->GetPageClientRect(3);
  Strip->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(r.Left + 20, r.Top + 20));
  Strip->Perform(WM_LBUTTONUP, 0, MakeLParam(r.Left + 20, r.Top + 20));
  EXPECT_EQ(SRV->GetCurrentPage(), 3);
  // The page is in the editor's view.
  const TRect shown = SRV->Pages.GetPageClientRect(3);
  EXPECT_LT(shown.Top, SRV->GetClientHeight());
  EXPECT_GT(shown.Bottom, 0);
}

// The editor passing over pages (keys that scroll it, a drag) moves the strip once, a moment after
// the first change, to the page the editor shows then: nothing is rendered or scrolled on the way,
// a page left and come back to moves nothing, and the strip then shows the editor's page.
TEST_F(PageThumbnails, TheStripFollowsTheEditorOnceAfterABurstOfPages) {
  ASSERT_NO_FATAL_FAILURE(Load(40));
  Strip->SetSViroZereEdit(nullptr);
  Strip->SetSViroZereEdit(SRV.get());
  const int step = std::max(1, SRV->GetVSmallStep());
  auto showPage = [&](int Page) {
    const int top = SRV->Pages.GetPageClientRect(Page).Top + static_cast<int>(SRV->GetOffsetDocY());
    SRV->SetVScrollPos(top / step);
    ASSERT_EQ(SRV->GetScrolledPage(), Page);
  };
  auto follows = [&] {
    return static_cast<int>(std::count_if(Timers.begin(), Timers.end(), [](const auto& T) { return T.first == 2; }));
  };
  const int rendered = Strip->RenderCount(), firstCached = Strip->FirstCachedPage();
  const TRect page1 = Strip->GetPageClientRect(1);
  for (const int page : {5, 9, 14, 20}) ASSERT_NO_FATAL_FAILURE(showPage(page));
  EXPECT_EQ(follows(), 1);
  EXPECT_EQ(Strip->GetPageClientRect(1), page1) << "the strip scrolled on the way";
  EXPECT_EQ(Strip->RenderCount(), rendered);
  Strip->Perform(WM_TIMER, 2, 0);
  const TRect shown = Strip->GetPageClientRect(20);
  EXPECT_GE(shown.Top, 0);
  EXPECT_LT(shown.Top, Strip->GetClientHeight() / 2);
  EXPECT_GT(Strip->FirstCachedPage(), firstCached);
  EXPECT_LE(Strip->FirstCachedPage(), 20);
  EXPECT_GE(Strip->LastCachedPage(), 20);
  EXPECT_TRUE(Strip->CachedImageOf(20));
  EXPECT_TRUE(ThumbnailShowsText(20));
  // There and back again: the strip stays.
  const int renderedThere = Strip->RenderCount();
  ASSERT_NO_FATAL_FAILURE(showPage(21));
  ASSERT_NO_FATAL_FAILURE(showPage(20));
  EXPECT_EQ(follows(), 2);
  Strip->Perform(WM_TIMER, 2, 0);
  EXPECT_EQ(Strip->GetPageClientRect(20), shown);
  EXPECT_EQ(Strip->RenderCount(), renderedThere);
}

// The pages that come into the cache window as the strip follows the editor are rendered at once
// only where the strip shows them; the others wait in the queue, one page per message (or for the
// delay's tick while one runs). The strip then shows what a strip bound afresh shows, pixel for
// pixel.
TEST_F(PageThumbnails, PagesComingIntoTheCacheOutOfSightRenderAfterTheScroll) {
  ASSERT_NO_FATAL_FAILURE(Load(60));
  Tick();
  Strip->SetSViroZereEdit(nullptr);
  Strip->SetSViroZereEdit(SRV.get());
  const auto pixels = [](const TBitmap& b) {
    std::vector<std::uint8_t> all;
    for (int y = 0; y < b.GetHeight(); ++y) all.insert(all.end(), b.ScanLine(y), b.ScanLine(y) + b.BytesPerScanLine());
    return all;
  };
  const int step = std::max(1, SRV->GetVSmallStep());
  const auto inSight = [&](int Page) {
    const TRect r = Strip->GetPageClientRect(Page);
    return r.Top < Strip->GetClientHeight() && r.Bottom > 0;
  };
  // A jump past the whole window, then a step of a few pages (the window moves by some pages).
  for (const int page : {30, 36}) {
    SCOPED_TRACE(page);
    const int top = SRV->Pages.GetPageClientRect(page).Top + static_cast<int>(SRV->GetOffsetDocY());
    SRV->SetVScrollPos(top / step);
    const int rendered = Strip->RenderCount();
    std::vector<int> before;
    for (int n = Strip->FirstCachedPage(); n <= Strip->LastCachedPage(); ++n)
      if (Strip->CachedImageOf(n)) before.push_back(n);
    Strip->Perform(WM_TIMER, 2, 0);
    int seen = 0, waiting = 0;
    for (int n = Strip->FirstCachedPage(); n <= Strip->LastCachedPage(); ++n) {
      const bool kept = std::find(before.begin(), before.end(), n) != before.end();
      if (kept) continue;
      EXPECT_EQ(Strip->CachedImageOf(n), inSight(n)) << n;
      (inSight(n) ? seen : waiting) += 1;
    }
    ASSERT_GT(seen, 0);
    ASSERT_GT(waiting, 0);
    EXPECT_EQ(Strip->RenderCount(), rendered + seen);
    EXPECT_EQ(Strip->QueuedRequests(), waiting);
    for (int round = 0; round < 12 && Strip->QueuedRequests() > 0; ++round) ProcessMessages(0);
    Tick();
    EXPECT_EQ(Strip->QueuedRequests(), 0);
    EXPECT_EQ(Strip->RenderCount(), rendered + seen + waiting);
    for (int n = Strip->FirstCachedPage(); n <= Strip->LastCachedPage(); ++n) EXPECT_TRUE(Strip->CachedImageOf(n)) << n;
    const std::vector<std::uint8_t> followed = pixels(*Strip->Buffer());
    // Bound afresh (which scrolls it back to its start) and following the editor again.
    Strip->SetSViroZereEdit(nullptr);
    Strip->SetSViroZereEdit(SRV.get());
    Strip->Perform(WM_TIMER, 2, 0);
    EXPECT_TRUE(pixels(*Strip->Buffer()) == followed) << "the strip shows other pixels than a fresh one";
  }
}

TEST_F(PageThumbnails, ANewPageTypedAppearsInTheStrip) {
  TCustomViroZereEdit* Main = SRV->GetViroZereEdit();
  const int last = Main->GetRVData()->ItemCount() - 1;
  Main->SetSelectionBounds(last, Main->GetRVData()->GetOffsAfterItem(last), last,
                           Main->GetRVData()->GetOffsAfterItem(last));
  Main->InsertPageBreak();
  Main->InsertText(u"A fourth page.");
  ASSERT_EQ(SRV->GetPageCount(), 4);
  // The new page is in the grid at once; its picture is rendered once the strip's delay passed
  // (a tick with changes in it waits for the next one).
  ProcessMessages(0);
  Tick();
  Tick();
  EXPECT_EQ(Strip->QueuedRequests(), 0);
  EXPECT_TRUE(Strip->CachedImageOf(4));
  EXPECT_TRUE(ThumbnailShowsText(4));
}

// Keys typed on a page are rendered into the pictures only after the delay, and only the parts the
// editor repainted: the strip then shows what a strip bound afresh renders, pixel for pixel (the
// pages' borders included, drawn with their own pen whatever the drawing before them left).
TEST_F(PageThumbnails, TypedKeysLeaveTheStripAsAFreshRenderingMakesIt) {
  TCustomViroZereEdit* Main = SRV->GetViroZereEdit();
  ASSERT_GE(Main->GetRVData()->ItemCount(), 2);
  const int offset = Main->GetRVData()->GetOffsBeforeItem(1) + 4;
  Main->SetSelectionBounds(1, offset, 1, offset);
  ProcessMessages(0);
  const int rendered = Strip->RenderCount();
  for (char16_t ch : std::u16string(u"typed words")) {
    Main->Perform(WM_KEYDOWN, 'W', 0);
    Main->Perform(WM_CHAR, ch, 0);
    Main->Perform(WM_KEYUP, 'W', 0);
    ProcessMessages(0);
    SRV->Update();
  }
  ASSERT_EQ(SRV->GetCurrentPage(), 2);
  // Nothing is rendered while the keys come; one tick after the last change the queue is done.
  EXPECT_EQ(Strip->RenderCount(), rendered);
  ASSERT_GE(Strip->QueuedRequests(), 1);
  Tick();
  Tick();
  EXPECT_EQ(Strip->QueuedRequests(), 0);
  EXPECT_GT(Strip->RenderCount(), rendered);
  const auto pixels = [](const TBitmap& b) {
    std::vector<std::uint8_t> all;
    for (int y = 0; y < b.GetHeight(); ++y) all.insert(all.end(), b.ScanLine(y), b.ScanLine(y) + b.BytesPerScanLine());
    return all;
  };
  const std::vector<std::uint8_t> typed = pixels(*Strip->Buffer());
  Strip->SetSViroZereEdit(nullptr);
  Strip->SetSViroZereEdit(SRV.get());
  const std::vector<std::uint8_t> fresh = pixels(*Strip->Buffer());
  ASSERT_EQ(typed.size(), fresh.size());
  std::size_t differing = 0;
  for (std::size_t k = 0; k < typed.size(); ++k) differing += typed[k] != fresh[k];
  EXPECT_EQ(differing, 0u);
  EXPECT_TRUE(ThumbnailShowsText(2));
}

// A document opened into a bound editor renders no thumbnail before the editor has painted its
// first screen: after the delay the pages in view are rendered, the rest of the window follows one
// page per message, and the strip ends as a strip bound afresh shows it, pixel for pixel.
TEST_F(PageThumbnails, AnOpenedDocumentIsPaintedBeforeAnyThumbnailIsRendered) {
  const int rendered = Strip->RenderCount();
  ASSERT_NO_FATAL_FAILURE(Load(14));
  const int pages = SRV->GetPageCount();
  ASSERT_GT(pages, Strip->LastCachedPage());
  EXPECT_TRUE(Strip->PicturesPending());
  SRV->UpdateRect(SRV->Pages.ClientRect);
  if (SRV->bClientRect) SRV->bClientRect->Flush();
  ProcessMessages(0);
  SRV->Update();
  EXPECT_EQ(Strip->RenderCount(), rendered);
  for (int tick = 0; tick < 3 && Strip->PicturesPending(); ++tick) Tick();
  ASSERT_FALSE(Strip->PicturesPending());
  EXPECT_GT(Strip->RenderCount(), rendered);
  // The pages in view first; the others of the window wait in the queue.
  const TRect client(0, 0, Strip->GetClientWidth(), Strip->GetClientHeight());
  int inView = 0, waiting = 0;
  for (int n = Strip->FirstCachedPage(); n <= std::min(Strip->LastCachedPage(), pages); ++n) {
    const TRect r = Strip->GetPageClientRect(n);
    const bool seen = r.Top < client.Bottom && r.Bottom > client.Top;
    EXPECT_EQ(Strip->CachedImageOf(n), seen) << n;
    (seen ? inView : waiting) += 1;
  }
  EXPECT_GT(inView, 0);
  ASSERT_GT(waiting, 0);
  EXPECT_EQ(Strip->QueuedRequests(), waiting);
  for (int round = 0; round < 5 && Strip->QueuedRequests() > 0; ++round) ProcessMessages(0);
  EXPECT_EQ(Strip->QueuedRequests(), 0);
  for (int n = Strip->FirstCachedPage(); n <= std::min(Strip->LastCachedPage(), pages); ++n)
    EXPECT_TRUE(Strip->CachedImageOf(n)) << n;
  const auto pixels = [](const TBitmap& b) {
    std::vector<std::uint8_t> all;
    for (int y = 0; y < b.GetHeight(); ++y) all.insert(all.end(), b.ScanLine(y), b.ScanLine(y) + b.BytesPerScanLine());
    return all;
  };
  const std::vector<std::uint8_t> opened = pixels(*Strip->Buffer());
  Strip->SetSViroZereEdit(nullptr);
  Strip->SetSViroZereEdit(SRV.get());
  const std::vector<std::uint8_t> fresh = pixels(*Strip->Buffer());
  ASSERT_EQ(opened.size(), fresh.size());
  std::size_t differing = 0;
  for (std::size_t k = 0; k < opened.size(); ++k) differing += opened[k] != fresh[k];
  EXPECT_EQ(differing, 0u);
  EXPECT_TRUE(ThumbnailShowsText(1));
}

TEST_F(PageThumbnails, TheThumbnailsCommandBindsAndUnbindsTheStrip) {
  TsrvActionThumbnails a(nullptr);
  a.SetControl(SRV.get());
  a.PageScroll = Strip.get();
  a.Update();
  EXPECT_TRUE(a.GetChecked());
  a.Execute();
  EXPECT_EQ(Strip->GetSViroZereEdit(), nullptr);
  EXPECT_FALSE(SRV->PSPaintPage);
  a.Update();
  EXPECT_FALSE(a.GetChecked());
  a.Execute();
  EXPECT_EQ(Strip->GetSViroZereEdit(), SRV.get());
  // While the strip shows another tab's editor the command leaves it alone.
  TSViroZereEdit other(nullptr);
  other.SetParent(&Host);
  a.SetControl(&other);
  a.Execute();
  EXPECT_EQ(Strip->GetSViroZereEdit(), SRV.get());
  a.SetControl(nullptr);
}

// Moving through the document changes no page: a selection made with the mouse (a drag, Shift and a
// click, a double click on a word), Page Down, caret moves, a selection, the ruler
// following the caret to another page (which holds the editor's updates meanwhile) and the caret
// landing on or leaving a picture, a control or an image list's bullet (the item at the caret
// drawn as the current one) render no thumbnail again, while a key typed then renders the picture of its own
// page alone.
TEST_F(PageThumbnails, OnlyAnEditRendersAPageAgain) {
  ASSERT_NO_FATAL_FAILURE(Load(30));
  TSclRVRuler Ruler(nullptr);
  Ruler.SetParent(&Host);
  Ruler.SetBounds(220, 0, 860, 25);
  TCustomViroZereEdit* Main = SRV->GetViroZereEdit();
  const auto key = [&](WORD Key, bool Shift = false) {
    WORD k = Key;
    Main->ProcessKeyDown(k, Shift ? TShiftState{ssShift} : TShiftState{});
  };
  struct Road {
    const char* Name;
    bool WithRuler;
    std::function<void()> Go;
    // The lines the road goes over (none: the pages of text loaded above).
    std::optional<TLineStart> Lines = std::nullopt;
    // Whether the road ends with text selected.
    bool Selects = false;
  };
  const auto keys = [&](std::initializer_list<WORD> Keys, bool Shift = false) {
    return [&key, Keys = std::vector<WORD>(Keys), Shift] {
      for (WORD k : Keys) key(k, Shift);
    };
  };
  // A point in the text of the first page's first line, Across pixels into it (the view at its top).
  const auto onFirstLine = [&](int Across) {
    const TRect c = SRV->GetSRVClientRect(), r = SRV->Pages.GetPageClientRect(1);
    return TPoint(c.Left + r.Left + SRV->Pages.GetLeftMarginPix(1) + Across,
                  c.Top + r.Top + SRV->Pages.GetTopMarginPix() + 16);
  };
  const auto mouse = [&](UINT Message, TPoint At, WPARAM Keys) { SRV->Perform(Message, Keys, MakeLParam(At.X, At.Y)); };
  const std::vector<Road> roads = {
      {"a drag over text", false,
       [&] {
         mouse(WM_LBUTTONDOWN, onFirstLine(10), MK_LBUTTON);
         for (const int x : {60, 120, 200}) mouse(WM_MOUSEMOVE, onFirstLine(x), MK_LBUTTON);
         mouse(WM_LBUTTONUP, onFirstLine(200), 0);
       },
       std::nullopt, /*Selects=*/true},
      {"Shift and a click", false,
       [&] {
         mouse(WM_LBUTTONDOWN, onFirstLine(10), MK_LBUTTON);
         mouse(WM_LBUTTONUP, onFirstLine(10), 0);
         ProcessMessages(0);
         mouse(WM_LBUTTONDOWN, onFirstLine(150), MK_LBUTTON | MK_SHIFT);
         mouse(WM_LBUTTONUP, onFirstLine(150), MK_SHIFT);
       },
       std::nullopt, /*Selects=*/true},
      {"a double click on a word", false,
       [&] {
         mouse(WM_LBUTTONDOWN, onFirstLine(90), MK_LBUTTON);
         mouse(WM_LBUTTONUP, onFirstLine(90), 0);
         mouse(WM_LBUTTONDBLCLK, onFirstLine(90), MK_LBUTTON);
         mouse(WM_LBUTTONUP, onFirstLine(90), 0);
       },
       std::nullopt, /*Selects=*/true},
      {"Page Down", false, keys({VK_NEXT, VK_NEXT, VK_NEXT})},
      {"Page Up", false, keys({VK_PRIOR})},
      {"Page Down with the ruler", true, keys({VK_NEXT, VK_NEXT, VK_NEXT})},
      {"caret moves", false, keys({VK_DOWN, VK_DOWN, VK_RIGHT, VK_UP, VK_LEFT, VK_END, VK_HOME})},
      {"caret to another page with the ruler", true, [&] { SRV->SetCurPage(SRV->GetCurrentPage() + 2); }},
      {"a selection", false, keys({VK_DOWN, VK_DOWN, VK_DOWN}, /*Shift=*/true), std::nullopt, /*Selects=*/true},
      {"Page Down and Up on and off pictures", false, keys({VK_NEXT, VK_NEXT, VK_NEXT, VK_PRIOR}), TLineStart::Picture},
      {"caret onto and off a picture", false, keys({VK_LEFT, VK_RIGHT, VK_DOWN, VK_UP}), TLineStart::Picture},
      {"Page Down and Up on and off controls", false, keys({VK_NEXT, VK_NEXT, VK_NEXT, VK_PRIOR}), TLineStart::Control},
      {"caret onto and off a control", false, keys({VK_LEFT, VK_RIGHT, VK_DOWN, VK_UP}), TLineStart::Control},
      {"Page Down and Up on and off bullets", false, keys({VK_NEXT, VK_NEXT, VK_NEXT, VK_PRIOR}), TLineStart::Bullet},
      {"caret onto and off a bullet", false, keys({VK_LEFT, VK_RIGHT, VK_DOWN, VK_UP}), TLineStart::Bullet},
  };
  std::optional<TLineStart> loaded;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.Name);
    if (road.Lines && road.Lines != loaded) {
      ASSERT_NO_FATAL_FAILURE(LoadLines(*road.Lines));
      loaded = road.Lines;
    }
    Strip->SetSViroZereEdit(nullptr);
    Strip->SetSViroZereEdit(SRV.get());
    Ruler.SetSViroZereEdit(road.WithRuler ? SRV.get() : nullptr);
    Main->SetSelectionBounds(0, 1, 0, 1);
    SRV->SetVScrollPos(0);
    Settle();
    const int rendered = Strip->RenderCount();
    road.Go();
    Settle();
    if (road.Selects) {
      EXPECT_TRUE(Main->SelectionExists()) << "the road made no selection";
    }
    EXPECT_EQ(Strip->RenderCount(), rendered);
    EXPECT_EQ(Strip->QueuedRequests(), 0);
    // A key typed at the end of the caret's text (the next text where the caret stands at a
    // picture or a control) renders that page's picture, and no other.
    int item = 0, offs = 0;
    Main->GetSelectionBounds(item, offs, item, offs, /*Normalize=*/true);
    TCustomRVData* data = Main->GetRVData();
    while (item + 1 < data->ItemCount() && data->GetItem(item)->StyleNo < 0) ++item;
    Main->SetSelectionBounds(item, data->GetOffsAfterItem(item), item, data->GetOffsAfterItem(item));
    ProcessMessages(0);
    ASSERT_GT(SRV->GetCurrentPage(), 0);
    const int page = SRV->GetCurrentPage();
    Main->Perform(WM_CHAR, u'x', 0);
    ProcessMessages(0);
    SRV->Update();
    ASSERT_GE(Strip->QueuedRequests(), 1);
    for (const TPSPaintPage& q : Strip->Queue()) EXPECT_EQ(q.PageNo, page);
    Settle();
    EXPECT_EQ(Strip->RenderCount(), rendered + 1);
    Ruler.SetSViroZereEdit(nullptr);
  }
}

// A key typed right after an item that is no text (a picture or a control, at the paragraph's end
// or before more text, a table) repaints what the key formatted, not the whole view: the strip
// hears of the key's page alone and renders that page's picture once.
TEST_F(PageThumbnails, AKeyAfterAnItemThatIsNoTextRendersItsPageAlone) {
  TCustomViroZereEdit* Main = SRV->GetViroZereEdit();
  const auto picture = [](TCustomRVData* Data) {
    auto image = std::make_unique<TBitmap>();
    image->SetSize(48, 24);
    return new TRVGraphicItemInfo(Data, std::move(image), rvvaBaseline);
  };
  const auto control = [](TCustomRVData* Data) {
    auto* c = new TSRVWinControl(nullptr);
    c->SetBounds(0, 0, 48, 24);
    return new TRVControlItemInfo(Data, c, rvvaBaseline);
  };
  struct Case {
    const char* Name;
    // Adds the paragraph on the document's second page; the caret goes after its last item.
    std::function<void(TCustomViroZereEdit*)> Add;
  };
  const std::vector<Case> cases = {
      {"a picture at the paragraph's end",
       [&](TCustomViroZereEdit* e) {
         e->AddNL(u"Text before a picture ", 0, 0);
         e->AddItem(u"", picture(e->GetRVData()));
       }},
      {"a picture before more text",
       [&](TCustomViroZereEdit* e) {
         e->AddNL(u"Text before a picture ", 0, 0);
         e->AddItem(u"", picture(e->GetRVData()));
         e->AddNL(u" and after it.", 0, -1);
       }},
      {"a control at the paragraph's end",
       [&](TCustomViroZereEdit* e) {
         e->AddNL(u"Text before a control ", 0, 0);
         e->AddItem(u"", control(e->GetRVData()));
       }},
      {"a table",
       [&](TCustomViroZereEdit* e) { e->AddItem(u"", TRVTableItemInfo::CreateEx(1, 2, e->GetRVData()).release()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Main->Clear();
    int item = 0;
    for (int line = 1; line <= 300; ++line) {
      const std::string number = std::to_string(line);
      Main->AddNL(u"Line " + std::u16string(number.begin(), number.end()) + u" of the document.", 0, 0);
      if (line == 60) {
        c.Add(Main);
        // The no-text item: the last one added, or the one before the text after it.
        item = Main->GetRVData()->ItemCount() - 1;
        if (Main->GetRVData()->GetItem(item)->StyleNo >= 0) --item;
      }
    }
    SRV->Format();
    Strip->SetSViroZereEdit(nullptr);
    Strip->SetSViroZereEdit(SRV.get());
    Main->SetSelectionBounds(item, 1, item, 1);
    Settle();
    // The caret's page at the view's top.
    const int top = SRV->Pages.GetPageClientRect(SRV->GetCurrentPage()).Top + static_cast<int>(SRV->GetOffsetDocY());
    SRV->SetVScrollPos(top / std::max(1, SRV->GetVSmallStep()));
    Settle();
    const int page = SRV->GetCurrentPage(), rendered = Strip->RenderCount();
    ASSERT_EQ(Strip->QueuedRequests(), 0);
    Main->Perform(WM_CHAR, u'x', 0);
    ProcessMessages(0);
    SRV->Update();
    EXPECT_GE(Strip->QueuedRequests(), 1) << "the key was not told to the strip as a repaint of its page";
    for (const TPSPaintPage& q : Strip->Queue()) EXPECT_EQ(q.PageNo, page);
    Tick();
    Tick();
    EXPECT_EQ(Strip->QueuedRequests(), 0);
    EXPECT_EQ(Strip->RenderCount(), rendered + 1);
  }
}

// The item at the caret is framed in the style's colour for the current item: the frame goes with
// the caret from one picture to the next, leaving none around the one before, and a caret in the
// text leaves none at all.
TEST_F(PageThumbnails, TheCurrentItemsFrameLeavesWithTheCaret) {
  ASSERT_NO_FATAL_FAILURE(LoadLines(TLineStart::Picture));
  TCustomViroZereEdit* Main = SRV->GetViroZereEdit();
  Main->GetStyle()->CurrentItemColor = static_cast<TColor>(0x0000FF);
  // The rows of the view that show the frame's colour, first and last (none: -1).
  const auto frameRows = [&] {
    for (int round = 0; round < 3; ++round) {
      ProcessMessages(0);
      SRV->Update();
    }
    TBitmap& view = *SRV->bClientRect;
    view.Flush();
    std::pair<int, int> rows{-1, -1};
    for (int y = 0; y < view.GetHeight(); ++y)
      for (int x = 0; x < view.GetWidth(); ++x)
        if ((view.GetPixel(x, y) & 0xFFFFFF) == 0x0000FF) {
          if (rows.first < 0) rows.first = y;
          rows.second = y;
        }
    return rows;
  };
  const auto key = [&](WORD Key) {
    WORD k = Key;
    Main->ProcessKeyDown(k, TShiftState{});
  };
  const std::pair<int, int> none{-1, -1};
  const int end = Main->GetRVData()->GetOffsAfterItem(1);
  Main->SetSelectionBounds(1, end, 1, end);
  SRV->InvalidateDeferred();
  EXPECT_EQ(frameRows(), none);
  Main->SetSelectionBounds(0, 1, 0, 1);
  const std::pair<int, int> first = frameRows();
  ASSERT_GE(first.first, 0);
  // Down to the plain line below: no frame; down again to the next picture: its frame alone.
  key(VK_DOWN);
  EXPECT_EQ(frameRows(), none);
  key(VK_DOWN);
  const std::pair<int, int> next = frameRows();
  EXPECT_GT(next.first, first.second);
  EXPECT_NEAR(next.second - next.first, first.second - first.first, 1);
  key(VK_END);
  EXPECT_EQ(frameRows(), none);
}

}  // namespace
