// Drawing single pages for others (thumbnails, printing, the page under a transparent box): one
// page at any size onto any canvas, the page colour and the main editor's background picture, and
// one option switched in every inner editor.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/foundation/RVFuncs.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVBack.h"
#include "pagelayout/SRVInterface.h"
#include "pagelayout/SRVPaintRects.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/DeviceContext.h"

namespace srvdrawpage_detail {

// The next tile start at or after From on a grid of Step from Origin (Origin may be negative).
int FirstTile(int Origin, int Step) { return Origin < 0 ? Origin % Step : Origin; }

}  // namespace srvdrawpage_detail

// Borrows the window's own painter for a foreign canvas: view settings are switched for this one
// call, PaintPage draws the page, and the pictures of rendered controls are then stretched over
// it. PaintRect is in the page's 100 % pixels, while PageWd, PageHt, OffX and OffY are in canvas
// units. For a page 800 wide at 100 % and PageWd 200, ratioX is 0.25, so a PaintRect.Left of 400
// becomes OffX + 100.
void TSViroZereEdit::DrawPageEx(int PageNo, int PageWd, int PageHt, int OffX, int OffY, TCanvas* CanvasPage,
                                TRect PaintRect, bool PageNoVisible, bool ClipMargins, bool Printing,
                                bool UseWordPainters, bool ForMetafile, int ScrollY) {
  if (!CanvasPage) return;
  if (!IsReady()) {
    CanvasPage->Brush().SetStyle(bsSolid);
    CanvasPage->Brush().SetColor(GetColor());
    CanvasPage->FillRect(TRect(0, 0, PageWd, PageHt));
    return;
  }
  // Settings this drawing changes, put back on every path.
  struct TRestore {
    TSViroZereEdit* S;
    bool CanUpdate, PageNoVisible, ShowPageBreaks, PagesShowPageBreaks, GridLines;
    TSRVPagesWorkArea WorkArea;
    // Runs on the early returns too. srvs_CanUpdate comes back last, so the other settings are put
    // back while it is still off, just as they were switched.
    ~TRestore() {
      if (GridLines) S->SetOptionInAllEditors(rvoShowGridLines, true);
      S->FPageProperty->ShowPageBreaks = ShowPageBreaks;
      S->Pages.ShowPageBreaks = PagesShowPageBreaks;
      S->FPageProperty->PageNoVisible = PageNoVisible;
      S->Pages.WorkArea = WorkArea;
      if (CanUpdate) S->FState.Include(srvs_CanUpdate);
    }
  } restore{this,
            FState.Contains(srvs_CanUpdate),
            FPageProperty->PageNoVisible,
            FPageProperty->ShowPageBreaks,
            Pages.ShowPageBreaks,
            FViroZereEdit->GetOptions().Contains(rvoShowGridLines),
            Pages.WorkArea};
  FState.Exclude(srvs_CanUpdate);
  SetOptionInAllEditors(rvoShowGridLines, false);
  FPageProperty->ShowPageBreaks = false;
  Pages.ShowPageBreaks = false;

  TCustomRVFormattedData* data = FViroZereEdit->GetRVData();
  // The page count must be at least 1 from here on: std::clamp below is undefined when its upper
  // bound is under its lower one.
  if (!data || !data->DrawItems || data->DrawItems->Count() == 0 || Pages.PageCount() <= 0) return;
  const int w100 = std::max(1, GetPageWidth100Pix()), h100 = std::max(1, GetPageHeight100Pix());
  const float ratioX = static_cast<float>(PageWd) / static_cast<float>(w100);
  const float ratioY = static_cast<float>(PageHt) / static_cast<float>(h100);
  TSRVCanvasKeeper keep(CanvasPage);
  // The part asked for, from the page's 100 % pixels to the picture's.
  const TRect pr = TSRVPages::ScaleRect(PaintRect, ratioX, ratioY);
  // This can only narrow a clip the caller has already set, never widen it.
  IntersectClipRect(CanvasPage->GetHandle(), OffX + pr.Left, OffY + pr.Top, OffX + pr.Right, OffY + pr.Bottom);
  FPageProperty->PageNoVisible = PageNoVisible;
  Pages.WorkArea = ClipMargins ? srvpwaTextRect : srvpwaPageRect;
  // An out-of-range number draws the nearest page: 0 gives page 1, and 9 of 5 pages gives page 5.
  PageNo = std::clamp(PageNo, 1, Pages.PageCount());
  const TRect a(0, 0, SRVRound(w100 * static_cast<double>(ratioX)), SRVRound(h100 * static_cast<double>(ratioY)));
  TRect i;
  if (!SRVIntersectRect(i, pr, a)) return;
  // The page's picture sits at (OffX, OffY) exactly: the page and paint rectangles are moved
  // there rather than handing the offset over in 100 % pixels, which would round it.
  const TRect page(OffX, OffY, OffX + a.Right, OffY + a.Bottom);
  const TRect paint(OffX + i.Left, OffY + i.Top, OffX + i.Right, OffY + i.Bottom);
  HlOffsetX = HlOffsetY = 0;
  // Still measured from the page's own corner, unlike paint, which has the offset added: with OffX
  // 50 and i.Left 10, paint.Left is 60.
  HlPaintRect = i;
  HlCanvas = CanvasPage;
  // The rendered controls this drawing collects are its own: the window's list is left as it was.
  const int firstRendered = CountRCtrs;
  struct TDropRendered {
    TSViroZereEdit* S;
    int First;
    // Runs after the loop below has read the entries. They are emptied as well as uncounted, so no
    // pointer to a renderer stays behind in the array; the minimum keeps the count from growing if
    // painting left it below First.
    ~TDropRendered() {
      for (int k = First; k < S->CountRCtrs; ++k) S->RControls[static_cast<std::size_t>(k)] = {};
      S->CountRCtrs = std::min(S->CountRCtrs, First);
    }
  } drop{this, firstRendered};
  PaintPage(PageNo, CanvasPage, ForMetafile, true, UseWordPainters, Printing, ScrollY, 0, 0, page, paint, page, ratioY,
            ratioX);
  // Those on this page that render give their picture, stretched over their place on the page.
  for (int k = firstRendered; k < CountRCtrs; ++k) {
    const TSRVRenderedControl& e = RControls[static_cast<std::size_t>(k)];
    if (e.PageNo != PageNo || !e.Render || !e.Render->GetRenderVisible()) continue;
    const std::unique_ptr<TBitmap> picture = e.Render->GetBitmap();
    if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) continue;
    // DeviceRect is in device pixels but CopyRect takes logical units, so the corners go through
    // the canvas's mapping. With two device pixels to a logical unit and no origin shift, 200
    // becomes 100.
    POINT pts[2] = {{e.DeviceRect.Left, e.DeviceRect.Top}, {e.DeviceRect.Right, e.DeviceRect.Bottom}};
    DPtoLP(CanvasPage->GetHandle(), pts, 2);
    CanvasPage->CopyRect(TRect(pts[0].X, pts[0].Y, pts[1].X, pts[1].Y), *picture->GetCanvas(),
                         TRect(0, 0, picture->GetWidth(), picture->GetHeight()));
  }
}

// Fills the colour first, then lays the picture over it by style. False means there was no canvas
// or editor, or that the style wants a picture and none is there; in that last case the colour has
// already been painted.
bool TSViroZereEdit::DrawPageBackground(TCanvas* ACanvas, const TRect& PageRect, const TRect& PaintRect, float ScaleX,
                                        float ScaleY, int OffsetX, int OffsetY, int ScrollY, int /*PageNo*/,
                                        bool Printing, bool UseWordPainters, bool AllowTransparency) {
  if (!ACanvas || !FViroZereEdit) return false;
  // Only the paint rectangle is moved here. PageRect stays unmoved, which is why the drawing calls
  // below add OffsetX and OffsetY themselves.
  const TRect pr = SRVMovedRect(PaintRect, OffsetX, OffsetY);
  TColor c = FBackgroundProperty->GlobalPageBackgroundColor;
  if (c == clNone) c = FViroZereEdit->GetColor();
  // Without a page colour or an editor colour the page becomes white, unless transparency is
  // allowed: then nothing is filled and what lies beneath shows through.
  if (c == clNone && !AllowTransparency) c = clWhite;
  if (c != clNone) {
    TRVColorMode mode = rvcmColor;
    if (FRVSRVInterfaceObject) mode = FRVSRVInterfaceObject->GetColorMode();
    ACanvas->Brush().SetStyle(bsSolid);
    ACanvas->Brush().SetColor(ApplyColorMode(c, mode));
    ACanvas->FillRect(pr);
  }
  TRVBackground* back = FViroZereEdit->GetBackground();
  const TBackgroundStyle style = FViroZereEdit->GetBackgroundStyle();
  TGraphic* bg = back && !back->EmptyImage() ? FViroZereEdit->GetBackgroundBitmap() : nullptr;
  // Tested before the missing picture, so that a style without a picture counts as success.
  if (style == bsNoBitmap) return true;
  if (!bg) return false;
  // The picture's sizes are divisors in the scales below.
  if (bg->GetWidth() == 0 || bg->GetHeight() == 0) return true;

  TSRVCanvasKeeper keep(ACanvas);
  IntersectClipRect(ACanvas->GetHandle(), pr.Left, pr.Top, pr.Right, pr.Bottom);
  const int pw = PageRect.Width(), ph = PageRect.Height();
  const int bw = bg->GetWidth(), bh = bg->GetHeight();
  // Must come before pic is chosen, which takes the thumbnail if there is one. Printing keeps to
  // the full picture.
  if (!Printing && UseWordPainters) back->UpdateThumbnail(FViroZereEdit->GetRVData(), nullptr, pw, ph);
  // A step of 0 would make the tile loops endless and the remainder in FirstTile a division by
  // zero.
  const int tw = std::max(1, SRVRound(bw * static_cast<double>(ScaleX)));
  const int th = std::max(1, SRVRound(bh * static_cast<double>(ScaleY)));
  const int x0 = PageRect.Left, y0 = PageRect.Top;
  TGraphic* pic =
      !Printing && UseWordPainters && back->HasThumbnail() && back->GetThumbnail() ? back->GetThumbnail() : bg;
  // The size handed over is that of the full picture even when the thumbnail is drawn, so the
  // place on the page doesn't depend on the thumbnail's own size.
  auto draw = [&](double X, double Y, float SX, float SY) {
    DrawImage(ACanvas, pic, static_cast<float>(X), static_cast<float>(Y), static_cast<float>(bw),
              static_cast<float>(bh), SX, SY, pr);
  };
  using srvdrawpage_detail::FirstTile;
  // The scale is worked back from the rounded step: a picture 10 wide at 0.33 has a step of 3, so
  // it is drawn at 0.3 and is exactly 3 wide.
  const float tileX = static_cast<float>(tw) / static_cast<float>(bw),
              tileY = static_cast<float>(th) / static_cast<float>(bh);
  switch (style) {
    case bsStretched:
      draw(x0 + OffsetX, y0 + OffsetY, static_cast<float>(pw) / static_cast<float>(bw),
           static_cast<float>(ph) / static_cast<float>(bh));
      break;
    // Tiles are drawn at the size of the step, so that they meet without gaps or overlaps
    // whatever the scale's rounding (a 1-pixel picture at 0.3 still covers its pixel).
    case bsTiled:
      // For a page starting left of zero, whole tiles there are skipped without shifting the
      // pattern: Left -250 with a step of 100 starts at -50.
      for (int x = FirstTile(x0, tw); x < PageRect.Right; x += tw)
        for (int y = pr.Top - (pr.Top % th); y < PageRect.Bottom; y += th)
          draw(x + OffsetX, y + OffsetY + ScrollY, tileX, tileY);
      break;
    // Both directions count from the page's corner and ScrollY is not added, so the pattern moves
    // with the page.
    case bsTiledAndScrolled:
      for (int x = FirstTile(x0, tw); x < PageRect.Right; x += tw)
        for (int y = FirstTile(y0, th); y < PageRect.Bottom; y += th) draw(x + OffsetX, y + OffsetY, tileX, tileY);
      break;
    case bsCentered: {
      // Centred on whole pixels.
      const int cx = (pw - tw) / 2, cy = (ph - th) / 2;
      // A picture larger than the page gets a negative margin, and the clip cuts it evenly: page
      // 100 and picture 130 give -15.
      draw(x0 + OffsetX + cx, y0 + OffsetY + cy, ScaleX, ScaleY);
      break;
    }
    case bsTopLeft: draw(x0 + OffsetX, y0 + OffsetY, ScaleX, ScaleY); break;
    case bsTopRight: draw(x0 + OffsetX + pw - tw, y0 + OffsetY, ScaleX, ScaleY); break;
    case bsBottomLeft: draw(x0 + OffsetX, y0 + OffsetY + ph - th, ScaleX, ScaleY); break;
    case bsBottomRight: draw(x0 + OffsetX + pw - tw, y0 + OffsetY + ph - th, ScaleX, ScaleY); break;
    default: break;
  }
  return true;
}

// The result tells whether the scaled picture reaches PaintRect, even with no canvas or picture to
// draw. A right edge equal to PaintRect.Left still counts as reaching it; a left edge equal to
// PaintRect.Right does not.
bool TSViroZereEdit::DrawImage(TCanvas* ACanvas, TGraphic* BGImage, float ALeft, float ATop, float AWidth,
                               float AHeight, float ScaleX, float ScaleY, const TRect& PaintRect) {
  const float x2 = AWidth * ScaleX + ALeft, y2 = AHeight * ScaleY + ATop;
  // Written as a negated whole so that a coordinate that is not a number fails the test and
  // nothing is drawn.
  if (!(x2 >= PaintRect.Left && y2 >= PaintRect.Top && ALeft < PaintRect.Right && ATop < PaintRect.Bottom))
    return false;
  // The corners are rounded, not the width, so pictures sharing an edge coordinate meet on the
  // same pixel.
  if (ACanvas && BGImage)
    ACanvas->StretchDraw(TRect(SRVRound(ALeft), SRVRound(ATop), SRVRound(x2), SRVRound(y2)), BGImage);
  return true;
}

// Each editor's own set is read, changed by one option and written back, so their other options
// may differ and stay as they are.
void TSViroZereEdit::SetOptionInAllEditors(TRVOption Option, bool Include) {
  for (TCustomViroZereEdit* e : {FViroZereEdit, FRVHeader, FRVFooter, RVHFPaint, FRVNote, RVNPaint}) {
    if (!e) continue;
    TRVOptions o = e->GetOptions();
    if (Include)
      o.Include(Option);
    else
      o.Exclude(Option);
    e->SetOptions(o);
  }
}

// Inverts pixels, so drawing the same line twice removes it: the previous caret is drawn again
// first, then the new one. This relies on the pixels under the old line being as the last call
// left them.
void TSViroZereEdit::DrawDragDropCaret() {
  if (!IsReady() || !bClientRect) return;
  TCustomRVFormattedData* main = FViroZereEdit->GetRVData();
  TCanvas* c = bClientRect->GetCanvas();
  c->Pen().SetColor(FPageProperty->CaretPenColor);
  c->Pen().SetWidth(1);
  c->Pen().SetStyle(psSolid);
  c->Pen().SetMode(pmNot);
  c->Brush().SetStyle(bsClear);
  // Put back on every return; otherwise later lines on this canvas would invert instead of paint.
  struct TPenBack {
    TCanvas* C;
    ~TPenBack() {
      C->Pen().SetMode(pmCopy);
      C->Brush().SetStyle(bsSolid);
    }
  } back{c};
  // A caret line is vertical: Left = Right, drawn from Bottom up to Top.
  auto line = [c](const TRect& R) {
    // LineTo leaves out its end point, so the pixel at Top is not touched. Erasing goes the same
    // way and covers the same pixels.
    c->MoveTo(R.Left, R.Bottom);
    c->LineTo(R.Right, R.Top);
  };
  // An empty rectangle means that no caret is showing.
  if (FPaintedDDCaretRect.Bottom > FPaintedDDCaretRect.Top) {
    line(FPaintedDDCaretRect);
    Invalidate();
  }
  // Cleared before the returns below, or the next call would invert a line already erased and
  // bring it back.
  FPaintedDDCaretRect = TRect(0, 0, 0, 0);
  TRVDragDropCaretInfo* info = main ? main->GetDragDropCaretInfo() : nullptr;
  if (!info || !info->RVData || info->Height <= 0) return;
  int ox = 0, oy = 0;
  // A caret in nested data, such as a table cell, is given relative to that data: X 15 with an
  // origin of 120 lies at 135 in the main document.
  if (info->RVData != main) info->RVData->GetOriginEx(ox, oy);
  // Document coordinates of the main editor to its client coordinates, then onto the page.
  const TPoint top(info->X + ox - Pages.MainHPos, info->Y + oy - Pages.MainVPosPix);
  int pageNo = 0;
  const TPoint a = Pages.ConvertRVToSRVEx(top, -1, false, false, pageNo);
  // The lower end is converted on its own, so the caret's length on the page comes from the
  // conversion, not from info->Height.
  const TPoint b = Pages.ConvertRVToSRVEx(TPoint(top.X, top.Y + info->Height), -1, false, true, pageNo);
  const TRect client = Pages.ClientRect;
  const int x = a.X - client.Left;
  // Cut to the visible height: ends at -5 and 15 give a line from 0 to 15. A caret wholly above or
  // below gives y2 <= y1 and is not drawn.
  const int y1 = std::max<int>(a.Y - client.Top, 0), y2 = std::min<int>(b.Y - client.Top, client.Height());
  if (x < 0 || x >= client.Width() || y2 <= y1) return;
  if (FViewProperty->ShowScrollHint && FState.Contains(srvs_HintScroll)) return;
  // The cut line is what is remembered, since the next call must invert exactly these pixels.
  FPaintedDDCaretRect = TRect(x, y1, x, y2);
  line(FPaintedDDCaretRect);
  Invalidate();
}
