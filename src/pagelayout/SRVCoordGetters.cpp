// The control's own coordinate getters over the pages' mapping: points of any inner editor on
// the control, rectangles spanning pages, item bounds on their pages, the first item in view.
#include <algorithm>

#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "pagelayout/SclRView.h"

// Carries points, rectangles and item bounds from an editor's coordinates to the zoomed pages, and
// finds the item at the top left of the view. ConvertRVToSRVOnPage does the point work: the main
// editor's points go straight to Pages, while those of a header, footer or note are placed on a
// page at 100 % first and zoomed last. The active-editor and rectangle getters build on it, and
// GetItemBounds scales what GetItemBounds100 measures from the draw items. SyncPagesView has to
// run before Pages is read.
TPoint TSViroZereEdit::ConvertRVToSRVOnPage(TPoint P, TCustomViroZereEdit* Editor, bool PageGiven, int& PageNo) {
  if (!IsReady()) return P;
  if (!Editor) Editor = FActiveEditor ? FActiveEditor : FViroZereEdit;
  SyncPagesView();
  if (Editor == FViroZereEdit || Pages.PageCount() <= 0)
    return Pages.ConvertRVToSRVEx(P, -1, /*In100=*/false, PageGiven, PageNo);
  // Header and footer coordinates don't tell the page, so the current one is used when none is
  // given. The clamp needs at least one page, which the return above ensures.
  if (!PageGiven) PageNo = std::max(1, FCurrentPage);
  PageNo = std::clamp(PageNo, 1, Pages.PageCount());
  double x100 = P.X - Editor->GetLeftMargin(), y100;
  if (Editor == FRVHeader) {
    y100 = GetHeaderY100Pix() + P.Y - Editor->GetTopMargin();
  } else if (Editor == FRVFooter) {
    // f is the distance from the page's bottom edge up to the footer text. With a footer offset of
    // 80, a document height of 70, a footer Y of 40 and margins of 5, f is min(80, 100) = 80, so
    // on a page 1000 high the text starts at 920.
    const int f = std::min(GetFooterOffs(PageNo), Editor->GetDocumentHeight() + GetFooterY100Pix() -
                                                      Editor->GetTopMargin() - Editor->GetBottomMargin());
    y100 = P.Y + static_cast<double>(FPageHeight100Pix) - Editor->GetTopMargin() - f;
  } else if (Editor == FRVNote && FCurrentNote) {
    TRect n;
    int notePage = PageNo;
    if (dynamic_cast<TRVEndnoteItemInfo*>(FCurrentNote) || dynamic_cast<TRVFootnoteItemInfo*>(FCurrentNote)) {
      // The page that shows this line of a note that goes on over several.
      if (!NoteLinePlace(FCurrentNote, P.Y - Editor->GetTopMargin(), notePage, n)) return P;
      // The line's own page replaces even a page the caller gave.
      PageNo = notePage;
    } else if (!GetCoordsNoteAtPage100Pix(FCurrentNote, notePage, n)) {
      return P;
    }
    x100 = P.X + n.Left;
    y100 = P.Y + n.Top;
    // A sidenote's point counts from the editor's corner; for the other notes the editor's margins
    // are taken off, so that the text itself starts at the corner of n.
    if (!dynamic_cast<TRVSidenoteItemInfo*>(FCurrentNote)) {
      x100 -= Editor->GetLeftMargin();
      y100 -= Editor->GetTopMargin();
    }
  } else {
    return Pages.ConvertRVToSRVEx(P, -1, /*In100=*/false, PageGiven, PageNo);
  }
  const double z = Pages.GetZoomPercent(PageNo) * 0.01;
  const TRect r = Pages.GetPageClientRect(PageNo);
  // The left margin is already in zoomed pixels and stays outside the factor. At 150 %, margin 30,
  // page left 10, x100 40 and client left 5 give 30 + 10 + 60 + 5 = 105.
  return {SRVRound(Pages.GetLeftMarginPix(PageNo) + r.Left + z * x100) + Pages.ClientRect.Left,
          SRVRound(r.Top + z * y100) + Pages.ClientRect.Top};
}

TPoint TSViroZereEdit::ConvertRVToSRVActive(TPoint P, int PageNo) {
  TCustomViroZereEdit* active = FActiveEditor ? FActiveEditor : FViroZereEdit;
  TPoint r = ConvertRVToSRVOnPage(P, active, PageNo > 0, PageNo);
  // The call above added the left margin; a note's X goes without it. PageNo was updated by that
  // call, so the margin is that of the page really used.
  if (active && active == FRVNote) r.X -= Pages.GetLeftMarginPix(PageNo);
  return r;
}

TRect TSViroZereEdit::ConvertRVRectToSRVSpan(const TRect& R, TCustomViroZereEdit* Editor) {
  int p1 = 0, p2 = 0;
  const TPoint a = ConvertRVToSRVOnPage(R.TopLeft(), Editor, /*PageGiven=*/false, p1);
  const TPoint b = ConvertRVToSRVOnPage(R.BottomRight(), Editor, /*PageGiven=*/false, p2);
  const int cols = std::max(1, Pages.PageColCount());
  if (cols == 1 && p1 == p2) return {a.X, a.Y, b.X, b.Y};
  // Corners in different rows of pages widen the span to full rows: with 3 columns, pages 2 and 4
  // become 1 and 6.
  if ((p1 - 1) / cols != (p2 - 1) / cols) {
    p1 = (p1 - 1) / cols * cols + 1;
    p2 = (p2 - 1) / cols * cols + cols;
  }
  const TRect first = Pages.GetPageClientRect(p1);
  const TRect client = Pages.ClientRect;
  // The last row may be incomplete, as when p2 is 6 of 5 pages. A one-pixel strip along the
  // client's bottom then stretches the union to the full width and height.
  const TRect last =
      p2 > Pages.PageCount() ? TRect(0, client.Bottom - 1, client.Width(), client.Bottom) : Pages.GetPageClientRect(p2);
  return {std::min(first.Left, last.Left), std::min(first.Top, last.Top), std::max(first.Right, last.Right),
          std::max(first.Bottom, last.Bottom)};
}

// Part -1 takes the whole item, 0 its first draw item and a higher number the draw item that many
// places after the first. A Part past the last one returns false.
bool TSViroZereEdit::GetItemBounds100(TCustomRVData* RVData, int ItemNo, TRect& ARect, int& PageNoB, int& PageNoE,
                                      int Part, bool AllowFloating) {
  ARect = TRect(-1, -1, -1, -1);
  PageNoB = PageNoE = -1;
  if (AnyEditorFormatting() || !RVData || ItemNo < 0 || !FViroZereEdit) return false;
  auto* data = dynamic_cast<TCustomRVFormattedData*>(RVData->GetSourceRVData());
  if (!data || !data->DrawItems || data->DrawItems->Count() == 0 || ItemNo >= data->ItemCount()) return false;
  const int d1 = data->Item2FirstDrawItem(ItemNo), d2 = data->Item2LastDrawItem(ItemNo);
  if (d1 < 0 || d2 < d1) return false;
  SyncPagesView();
  int ox = 0, oy = 0;
  data->GetOriginEx(ox, oy);
  // AllowFloating would take a floating object's own rectangle; items here are laid out in lines.
  (void)AllowFloating;
  auto box = [&](int d) {
    const TRVDrawLineInfo* di = (*data->DrawItems)[d];
    return TRect(ox + di->Left, oy + di->Top, ox + di->Left + di->Width, oy + di->Top + di->Height);
  };
  PageNoB = 0;
  bool ok = false;
  if (Part <= 0) {
    ARect = box(d1);
    ok = true;
    PageNoB = Pages.GetRVPageNo(ARect.TopLeft());
  }
  for (int i = 1; i <= d2 - d1; ++i) {
    if (Part == i) {
      ARect = box(d1 + i);
      PageNoB = Pages.GetRVPageNo(ARect.BottomRight());
      ok = true;
      break;
    }
    if (Part == -1) {
      const TRect b = box(d1 + i);
      ARect = TRect(std::min(ARect.Left, b.Left), std::min(ARect.Top, b.Top), std::max(ARect.Right, b.Right),
                    std::max(ARect.Bottom, b.Bottom));
    }
  }
  if (!ok) return false;
  // Document coordinates to the pages' own: each corner from the text area of its page.
  auto richDoc = [&](int Page) {
    // RectRich is relative to the scrolled main editor, while the draw items are in document
    // coordinates; adding the scroll position makes the two comparable.
    const TRect r = Pages.RectRich(Page);
    return TPoint(r.Left + Pages.MainHPos, r.Top + Pages.MainVPosPix);
  };
  PageNoB = std::clamp(PageNoB, 1, std::max(1, Pages.PageCount()));
  const TPoint tb = richDoc(PageNoB);
  PageNoE =
      Part == -1 ? std::clamp(Pages.GetRVPageNo(ARect.BottomRight()), 1, std::max(1, Pages.PageCount())) : PageNoB;
  const TPoint te = richDoc(PageNoE);
  const int dx = Pages.GetLeftMargin100Pix(PageNoB), dy = Pages.GetHeaderOffs(PageNoB);
  // Each corner is relative to its own page, so Bottom can be less than Top. With text areas
  // starting at 0 and 1000 and a header offset of 60, an item from 950 to 1050 gets Top 1010 and
  // Bottom 110.
  ARect = TRect(ARect.Left - tb.X + dx, ARect.Top - tb.Y + dy, ARect.Right - te.X + dx, ARect.Bottom - te.Y + dy);
  return true;
}

TRect TSViroZereEdit::GetItemBounds(TCustomRVData* RVData, int ItemNo, int Part, bool AllowFloating) {
  TRect r;
  int b = 0, e = 0;
  if (!GetItemBounds100(RVData, ItemNo, r, b, e, Part, AllowFloating)) return TRect(-1, -1, -1, -1);
  // The two pages may have different zooms, so each corner is scaled by its own. The result stays
  // relative to the pages and leaves out their place on the control.
  const double kb = Pages.GetZoomPercent(b) * 0.01, ke = Pages.GetZoomPercent(e) * 0.01;
  return TRect(SRVRound(r.Left * kb), SRVRound(r.Top * kb), SRVRound(r.Right * ke), SRVRound(r.Bottom * ke));
}

void TSViroZereEdit::GetFirstItemVisibleRV(TCustomRVData*& RVData, int& ItemNo, int& OffsetInItem) {
  RVData = nullptr;
  ItemNo = OffsetInItem = -1;
  if (AnyEditorFormatting() || !FViroZereEdit || !IsReady()) return;
  SyncPagesView();
  bool inText = false, inLeft = false, inPage = false;
  const TPoint p = Pages.ConvertSRVtoRV(TPoint(Pages.ClientRect.Left, Pages.ClientRect.Top), inText, inLeft, inPage);
  auto* main = dynamic_cast<TCustomRVFormattedData*>(FViroZereEdit->GetRVData());
  if (!main) return;
  TCustomRVFormattedData* found = nullptr;
  bool inOwner = false;
  // p.Y is relative to the visible part of the main editor. The scroll position counts in small
  // steps, so it is multiplied by the step size before it is added.
  main->GetItemAtEx(p.X, FViroZereEdit->GetVScrollPos() * FViroZereEdit->GetVSmallStep() + p.Y, found, ItemNo,
                    OffsetInItem, /*FStrict=*/false, /*ClosestSubRVData=*/true, inOwner, /*IgnoreFloating=*/false,
                    /*CoordRelativeToControl=*/false);
  RVData = found;
}
