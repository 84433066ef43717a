// Page painting of the page-layout editor. Everything is drawn into the off-screen bitmap of the
// client area, bClientRect, which the window only copies: the desk around the pages, each page
// that meets the rebuilt rectangle (its background, text, heading rows, page number, line numbers
// and what the header, footer and note units draw through their hooks), the margin bounds, the
// page breaks of the continuous view, the scroll hint and the caret.
//
// A page is drawn in its 100 % pixels: the canvas is mapped so that one 100 % pixel covers the
// page's scale, and the main editor's draw lines of the page are painted with the shift that puts
// the page's band below its header room.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "engine/document/RVLabelItem.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/layout/DrawLines.h"
#include "engine/tables/RVTable.h"
#include "pagelayout/SRVHeaderFooter.h"
#include "pagelayout/SRVHeadingRows.h"
#include "pagelayout/SRVPaintRects.h"
#include "pagelayout/SRVSidenotePaint.h"
#include "pagelayout/SRVSubDocuments.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/ui/Printers.h"

namespace srvpaint_detail {

// Maps the canvas so that 100 % page pixels land on the page at its scales, and puts the canvas's
// state (mapping and clip) back when it goes.
struct TPageMapping {
  HDC DC;
  int Saved;
  TPageMapping(TCanvas* Canvas, const TRect& Page, int Width100, int Height100, float ScaleX, float ScaleY)
      : DC(Canvas->GetHandle()), Saved(SaveDC(DC)) {
    POINT org{0, 0};
    GetViewportOrgEx(DC, &org);
    SetMapMode(DC, MM_ANISOTROPIC);
    SetWindowOrgEx(DC, 0, 0, nullptr);
    SetWindowExtEx(DC, std::max(1, Width100), std::max(1, Height100), nullptr);
    SetViewportExtEx(DC, std::max(1, SRVRound(Width100 * static_cast<double>(ScaleX))),
                     std::max(1, SRVRound(Height100 * static_cast<double>(ScaleY))), nullptr);
    SetViewportOrgEx(DC, org.X + Page.Left, org.Y + Page.Top, nullptr);
  }
  ~TPageMapping() {
    if (Saved) RestoreDC(DC, Saved);
  }
  TPageMapping(const TPageMapping&) = delete;
  TPageMapping& operator=(const TPageMapping&) = delete;
};

// The window shows the buffer from the view's client rectangle on: a part of the buffer that
// changed is shown again by invalidating only that part of the window.
void InvalidateShown(TSViroZereEdit& Control, const TRect& Client, const TRect& BufferPart) {
  if (!Control.HandleAllocated() || BufferPart.IsEmpty()) return;
  const RECT r = TRect(BufferPart.Left + Client.Left, BufferPart.Top + Client.Top, BufferPart.Right + Client.Left,
                       BufferPart.Bottom + Client.Top);
  InvalidateRect(Control.GetHandle(), &r, FALSE);
}

using TDCKeeper = TSRVCanvasKeeper;

// Inverts the pixel columns of R (the caret's mark, drawn and taken away the same way).
void InvertColumns(TCanvas* C, const TRect& R, TColor PenColor) {
  C->Pen().SetColor(PenColor);
  C->Pen().SetWidth(1);
  C->Pen().SetStyle(psSolid);
  C->Pen().SetMode(pmNot);
  C->Brush().SetStyle(bsClear);
  for (int x = R.Left; x < R.Right; ++x) {
    C->MoveTo(x, R.Top);
    C->LineTo(x, R.Bottom);
  }
  C->Pen().SetMode(pmCopy);
  C->Brush().SetStyle(bsSolid);
}

// A system colour is looked up before its channels are mixed.
int Channel(TColor C, int Shift) {
  const std::uint32_t c = C < 0 ? ColorToRGB(C) : static_cast<std::uint32_t>(C);
  return static_cast<int>((c >> Shift) & 0xFF);
}

// The last draw line of page i (0-based): the one before the next page's first, or that one
// itself when the next page continues it (a table split between rows).
int PageEndDrawItem(const TSRVPages& Pages, int i, int Count) {
  // The next page is made first when the pages are made in slices.
  Pages.EnsurePagesMade(i + 2);
  for (int j = i + 1; j < Pages.MadePageCount() && j < static_cast<int>(Pages.Records.size()); ++j) {
    const std::size_t k = static_cast<std::size_t>(j);
    const int s = Pages.Records[k].StartDrawItemNo;
    if (s < 0) continue;
    const bool continued = Pages.Records[k].StartTableItem >= 0 && Pages.Records[k].StartTableRow > 0;
    return std::min(continued ? s : s - 1, Count - 1);
  }
  return Count - 1;
}

}  // namespace srvpaint_detail

TColor TSViroZereEdit::GradientColor(TColor Begin, TColor Middle, TColor End, int Length, int M, int I) {
  using srvpaint_detail::Channel;
  if (I <= 0) return Begin;
  // The colour after line I - 1.
  const int j = I - 1;
  std::uint32_t c = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int b = Channel(Begin, shift), m = Channel(Middle, shift), e = Channel(End, shift);
    int v;
    if (j <= M)
      v = M > 0 ? b + j * (m - b) / M : m;  // no middle stretch: the middle colour at once
    else
      v = Length > M ? m + (j - M) * (e - m) / (Length - M) : m;
    c |= static_cast<std::uint32_t>(std::clamp(v, 0, 255)) << shift;
  }
  return static_cast<TColor>(c);
}

TRect TSViroZereEdit::TitleBox(const TRect& Band, int LineY, bool Above, TSize TextSize, int PPI) {
  auto scaled = [PPI](int V) { return SRVRound(V * static_cast<double>(PPI) / 96); };
  const int w = TextSize.cx + 2 * scaled(5), h = TextSize.cy + 2 * scaled(3);
  if (Band.Width() < w) return TRect(0, 0, 0, 0);
  const int left = Band.Left + scaled(10);
  return Above ? TRect(left, LineY - h, left + w, LineY) : TRect(left, LineY, left + w, LineY + h);
}

void TSViroZereEdit::DrawBackground(TCanvas* Canvas, int Width, int Height) {
  if (!Canvas || Width <= 0 || Height <= 0) return;
  const TSRVBackgroundProperty& b = *FBackgroundProperty;
  Canvas->Brush().SetStyle(bsSolid);
  if (b.FillType == srvtfFlat) {
    Canvas->Brush().SetColor(b.ColorBegin);
    Canvas->FillRect(TRect(0, 0, Width, Height));
    return;
  }
  const bool columns = b.FillType == srvtfGradientH;
  const int l = columns ? Width : Height;
  TColor middle = b.ColorMiddle;
  int m = SRVRound(l * static_cast<double>(b.PercentMiddle) / 100);
  if (middle == clNone) {
    middle = b.ColorEnd;
    m = l;
  }
  m = std::clamp(m, 0, l);
  for (int i = 0; i < l; ++i) {
    Canvas->Brush().SetColor(GradientColor(b.ColorBegin, middle, b.ColorEnd, l, m, i));
    Canvas->FillRect(columns ? TRect(i, 0, i + 1, Height) : TRect(0, i, Width, i + 1));
  }
}

void TSViroZereEdit::PageBG(TCanvas* Canvas, const TRect& PaintRect) {
  if (!Canvas) return;
  if (!PaintRect.IsEmpty()) {
    if (FBackgroundProperty && FBackgroundProperty->GetVisible() && FDeskBackground) {
      Canvas->CopyRect(PaintRect, *FDeskBackground->GetCanvas(), PaintRect);
    } else {
      Canvas->Brush().SetStyle(bsSolid);
      Canvas->Brush().SetColor(GetColor());
      Canvas->FillRect(PaintRect);
    }
  }
  if (!IsReady()) {
    Canvas->Brush().SetStyle(bsSolid);
    Canvas->Brush().SetColor(static_cast<TColor>(0x808080));
    Canvas->FrameRect(TRect(0, 0, Pages.ClientWidth(), Pages.ClientHeight()));
  }
}

void TSViroZereEdit::PrepareVideo(TCanvas* Canvas, const TRect& Area) {
  if (!Canvas) return;
  for (int i = 0; i < CountRCtrs; ++i) {
    const TSRVRenderedControl& e = RControls[static_cast<std::size_t>(i)];
    TRect part;
    if (!e.Render || !e.Render->GetRenderVisible() || e.Render->IsShowVideo() ||
        !SRVIntersectRect(part, e.Visible, Area))
      continue;
    const std::unique_ptr<TBitmap> picture = e.Render->GetBitmap();
    if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) continue;
    // The part of the picture the window shows (the picture may have pixels of its own size),
    // stretched over that part of the window.
    const double sx = e.Control && e.Control->GetWidth() > 0 ? double(picture->GetWidth()) / e.Control->GetWidth() : 1;
    const double sy =
        e.Control && e.Control->GetHeight() > 0 ? double(picture->GetHeight()) / e.Control->GetHeight() : 1;
    const TRect source(SRVRound(e.Source.Left * sx), SRVRound(e.Source.Top * sy), SRVRound(e.Source.Right * sx),
                       SRVRound(e.Source.Bottom * sy));
    srvpaint_detail::TDCKeeper keep(Canvas);
    IntersectClipRect(Canvas->GetHandle(), Area.Left, Area.Top, Area.Right, Area.Bottom);
    Canvas->CopyRect(e.Visible, *picture->GetCanvas(), source);
  }
}

bool TSViroZereEdit::EnsureBuffer() {
  const int w = Pages.ClientWidth(), h = Pages.ClientHeight();
  if (w <= 0 || h <= 0) return false;
  PrepareClientBuffer(w, h);
  if (FBackgroundProperty->GetVisible()) {
    if (!FDeskBackground || FDeskBackground->GetWidth() != w || FDeskBackground->GetHeight() != h) {
      FDeskBackground = std::make_unique<TBitmap>(w, h);
      DrawBackground(FDeskBackground->GetCanvas(), w, h);
    }
  } else {
    FDeskBackground.reset();
  }
  return true;
}

void TSViroZereEdit::PaintPageText(int PageNo, TCanvas* Canvas, bool ForMetafile, bool Printing, bool UseWordPainters) {
  TCustomRVFormattedData* data = FViroZereEdit->GetRVData();
  if (!data || !data->DrawItems) return;
  const TRVDrawLines& d = *data->DrawItems;
  const std::size_t i = static_cast<std::size_t>(PageNo - 1);
  if (i >= Pages.Records.size()) return;
  int first = Pages.Records[i].StartDrawItemNo;
  if (first < 0 || first >= d.Count()) return;
  int last = srvpaint_detail::PageEndDrawItem(Pages, static_cast<int>(i), d.Count());
  if (Printing)
    while (first <= last && d[first]->ItemNo < FMinPrintedItemNo) ++first;
  if (first > last) return;
  const TRect band = Pages.Records[i].Band;
  const int heading = Pages.Records[i].TableHeaderHeight;
  const int headerOffs = Pages.GetHeaderOffs(PageNo);
  const int lm = Pages.GetLeftMargin100Pix(PageNo);
  // Page x = document x - band left + left margin; page y = document y - band top + header room.
  const int extraX = band.Left - lm - data->GetHOffs();
  const int extraY = band.Top - headerOffs - data->GetVOffs();
  const int left = lm, right = lm + std::max(band.Width(), Pages.MainTextWidth);
  int bottom = band.Bottom;
  // A last line that reaches at most 2 pixels below the band is shown whole.
  for (int k = last; k >= first; --k) {
    const int b = d[k]->Top + d[k]->Height;
    if (b > bottom && b <= band.Bottom + 2) bottom = b;
    if (d[k]->FromNewLine) break;
  }
  const int textTop = headerOffs + (heading > 0 ? heading + 1 : 0);
  HDC dc = Canvas->GetHandle();
  {
    srvpaint_detail::TDCKeeper keep(Canvas);
    IntersectClipRect(dc, left, textTop, right, bottom - band.Top + headerOffs);
    // On the screen only the lines that meet the part being repainted are drawn (a typed key
    // repaints its line, not the page): the clip, in the editor's client coordinates, with a
    // margin for the rounding of a zoomed page's pixels.
    TRect lines(0, 0, 0, 0);
    RECT box{};
    const int kind = Printing || ForMetafile ? ERROR : GetClipBox(dc, &box);
    if ((kind == SIMPLEREGION || kind == COMPLEXREGION) && box.Right > box.Left && box.Bottom > box.Top) {
      constexpr int margin = 20;
      lines = TRect(box.Left + extraX - margin, box.Top + extraY - margin, box.Right + extraX + margin,
                    box.Bottom + extraY + margin);
    }
    // The page numbers and counts on this page show its values.
    const TSRVPageFieldTexts fields(data, first, last, PageNo + FPageProperty->PageNoFromNumber - 1,
                                    PageCountForFields(data, first, last));
    data->PaintTo(Canvas, lines, /*StrictTop=*/false, /*StrictBottom=*/false, /*InplaceOnMainCanvas=*/false, Printing,
                  UseWordPainters, extraX - lines.Left, extraY - lines.Top, first, last, nullptr, nullptr, ForMetafile);
    // The hyperlinks drawn, for the application to decorate.
    if (OnDrawHyperlink && FState.Contains(srvs_UseDrawHyperlinksEvent)) {
      TRVStyle* st = data->GetRVStyle();
      const TRect repaint = Pages.GetPageClientRect(PageNo);
      for (int k = first; k <= last; ++k) {
        const TRVDrawLineInfo* dl = d[k];
        if (!data->GetItem(dl->ItemNo)->GetBoolValueEx(rvbpJump, st)) continue;
        const int x = dl->Left - band.Left + lm, y = dl->Top - band.Top + headerOffs;
        OnDrawHyperlink(this, Canvas, data, PageNo, dl->ItemNo, repaint, TRect(x, y, x + dl->Width, y + dl->Height));
      }
    }
  }
  // The heading rows of a table continued from the previous page, above its first row here.
  int td = -1, tableTop = 0;
  if (!SRVRepeatedHeadingRows(Pages, data, PageNo, td, tableTop)) return;
  srvpaint_detail::TDCKeeper keep(Canvas);
  IntersectClipRect(dc, left, headerOffs, right, headerOffs + heading + 1);
  data->PaintTo(Canvas, TRect(0, 0, 0, 0), /*StrictTop=*/false, /*StrictBottom=*/false, /*InplaceOnMainCanvas=*/false,
                Printing, UseWordPainters, extraX, d[td]->Top - tableTop - data->GetVOffs(), td, td, nullptr, nullptr,
                ForMetafile);
}

bool SRVRepeatedHeadingRows(const TSRVPages& Pages, TCustomRVFormattedData* Data, int PageNo, int& TableDrawItem,
                            int& TableTop) {
  if (!Data || !Data->DrawItems || Data->DrawItems->Count() == 0 || PageNo < 1 ||
      PageNo > static_cast<int>(Pages.Records.size()))
    return false;
  const TRVDrawLines& d = *Data->DrawItems;
  const TSRVPageRecord& page = Pages.Records[static_cast<std::size_t>(PageNo - 1)];
  const int tableItem = page.StartTableItem;
  if (page.TableHeaderHeight <= 0 || tableItem < 0 || page.StartDrawItemNo < 0) return false;
  int td = std::min(page.StartDrawItemNo, d.Count() - 1);
  while (td > 0 && d[td]->ItemNo != tableItem) --td;
  if (d[td]->ItemNo != tableItem) return false;
  int shift = 0;
  if (auto* table = dynamic_cast<TRVTableItemInfo*>(Data->GetItem(tableItem))) {
    const int s = static_cast<int>(table->GetBorderVSpacing() + table->GetBorderWidth());
    if (s < 0) shift = s;
  }
  TableDrawItem = td;
  TableTop = Pages.GetHeaderOffs(PageNo) + shift;
  return true;
}

void TSViroZereEdit::PaintPageLineNumbers(int PageNo, TCanvas* Canvas) {
  if (!FLineNumberProperty || !FLineNumberProperty->GetVisible()) return;
  TCustomRVFormattedData* data = FViroZereEdit->GetRVData();
  if (!data || !data->DrawItems) return;
  const TRVDrawLines& d = *data->DrawItems;
  const std::size_t i = static_cast<std::size_t>(PageNo - 1);
  const int first = Pages.Records[i].StartDrawItemNo;
  if (first < 0 || first >= d.Count()) return;
  const int last = srvpaint_detail::PageEndDrawItem(Pages, static_cast<int>(i), d.Count());
  const TRect band = Pages.Records[i].Band;
  const int headerOffs = Pages.GetHeaderOffs(PageNo);
  std::vector<TSRVLineNumberItem> items;
  int prevItem = -1;
  for (int k = first; k <= last; ++k) {
    const TRVDrawLineInfo* dl = d[k];
    if (dl->ItemNo != prevItem) {
      items.emplace_back();
      items.back().IsTable = dynamic_cast<TRVTableItemInfo*>(data->GetItem(dl->ItemNo)) != nullptr;
      prevItem = dl->ItemNo;
    }
    const int top = headerOffs + dl->Top - band.Top;
    items.back().Parts.push_back({top, top + dl->Height, dl->FromNewLine});
  }
  const bool rtl = GetRVBiDiMode() == rvbdRightToLeft;
  const int margin = rtl ? Pages.GetRightMargin100Pix(PageNo) : Pages.GetLeftMargin100Pix(PageNo);
  PaintLineNumbers(*FLineNumberProperty, Canvas, TRect(0, 0, GetPageWidth100Pix(), GetPageHeight100Pix()), margin,
                   GetTopMargin100Pix(), GetBottomMargin100Pix(), rtl, items);
}

void TSViroZereEdit::PaintPageNumber(int PageNo, TCanvas* Canvas, bool /*Printing*/) {
  const TSRVPageProperty& p = *FPageProperty;
  if (!p.PageNoVisible || PageNo < p.PageNoFirst) return;
  // The number stands in for a footer (or header) of the document's own: a page whose band shows
  // one has it there, as the document wrote it, and the number would only cover it. A band being
  // edited counts with what is typed into it.
  const bool up = p.PageNoVAlign == srvvaUp;
  if ((up ? p.HeaderVisible : p.FooterVisible) && FViroZereEdit && BandShowsText(PageNo, up)) return;
  const UnicodeString text = Utf8ToUnicode(std::to_string(PageNo + p.PageNoFromNumber - 1));
  Canvas->SetFont(PageNoFont);
  Canvas->Brush().SetStyle(bsClear);
  const int tw = Canvas->TextWidth(text), th = Canvas->TextHeight(text);
  const int w = GetPageWidth100Pix(), h = GetPageHeight100Pix();
  const int lm = Pages.GetLeftMargin100Pix(PageNo), rm = Pages.GetRightMargin100Pix(PageNo);
  TSRVHAlign a = p.PageNoHAlign;
  if (p.MirrorMargins && PageNo % 2 == 0 && a != srvhaCenter) a = a == srvhaLeft ? srvhaRight : srvhaLeft;
  const int x = a == srvhaLeft ? lm : a == srvhaRight ? w - rm - tw : (w - tw) / 2;
  const int y = p.PageNoVAlign == srvvaUp ? (GetTopMargin100Pix() - th) / 2
                                          : h - GetBottomMargin100Pix() + (GetBottomMargin100Pix() - th) / 2;
  Canvas->TextOut(x, y, text);
  Canvas->Brush().SetStyle(bsSolid);
}

void TSViroZereEdit::PaintMarginBounds(int PageNo, TCanvas* Canvas) {
  const int w = GetPageWidth100Pix(), h = GetPageHeight100Pix();
  const int l = Pages.GetLeftMargin100Pix(PageNo), r = w - Pages.GetRightMargin100Pix(PageNo);
  const int t = Pages.GetHeaderOffs(PageNo), b = h - Pages.GetFooterOffs(PageNo);
  const int len = std::max(4, std::min({20, l, w - r, t, h - b}));
  Canvas->Pen().SetStyle(psSolid);
  Canvas->Pen().SetWidth(1);
  Canvas->Pen().SetMode(pmCopy);
  Canvas->Pen().SetColor(FPageProperty->BorderPenColor);
  Canvas->Brush().SetStyle(bsClear);
  for (const TPoint c : {TPoint{l, t}, TPoint{r, t}, TPoint{l, b}, TPoint{r, b}}) {
    const int dx = c.X == l ? -len : len, dy = c.Y == t ? -len : len;
    Canvas->MoveTo(c.X + dx, c.Y);
    Canvas->LineTo(c.X, c.Y);
    Canvas->LineTo(c.X, c.Y + dy);
  }
  Canvas->Brush().SetStyle(bsSolid);
}

void TSViroZereEdit::PaintPageBreaks(TCanvas* Canvas) {
  TCustomRVFormattedData* data = FViroZereEdit->GetRVData();
  for (int n = 2; n <= Pages.PageCount(); ++n) {
    const TRect r = Pages.GetPageClientRect(n);
    if (r.Top < 0 || r.Top >= Pages.ClientHeight()) continue;
    const std::size_t i = static_cast<std::size_t>(n - 1);
    const int item = Pages.Records[i].StartItemNo;
    const bool soft = !(data && item >= 0 && item < data->ItemCount() && data->GetPageBreaksBeforeItems(item));
    if (OnDrawPageBreak) {
      OnDrawPageBreak(this, Canvas, r.Left, r.Right, r.Top, soft);
      continue;
    }
    const TSRVPageBreak& pb = soft ? SoftPageBreak : PageBreak;
    Canvas->SetPen(*pb.GetPen());
    Canvas->Pen().SetMode(pmCopy);
    Canvas->MoveTo(r.Left, r.Top);
    Canvas->LineTo(r.Right, r.Top);
    if (pb.GetText().empty()) continue;
    Canvas->Font().SetName(u"Arial");
    Canvas->Font().SetSize(7);
    Canvas->Font().SetStyle(TFontStyles());
    Canvas->Font().SetColor(pb.GetPen()->GetColor());
    const int tw = Canvas->TextWidth(pb.GetText()), th = Canvas->TextHeight(pb.GetText());
    const int x = pb.GetAlignment() == taLeftJustify ? r.Left + 4
                  : pb.GetAlignment() == taCenter    ? (r.Left + r.Right - tw) / 2
                                                     : r.Right - tw - 4;
    const TRect box(x - 2, r.Top - th / 2, x + tw + 2, r.Top - th / 2 + th);
    Canvas->Brush().SetStyle(bsSolid);
    Canvas->Brush().SetColor(clInfoBk);
    Canvas->FillRect(box);
    Canvas->Brush().SetStyle(bsClear);
    Canvas->TextOut(x, box.Top, pb.GetText());
    Canvas->Brush().SetStyle(bsSolid);
  }
}

void TSViroZereEdit::PaintPage(int PageNo, TCanvas* Canvas, bool ForMetafile, bool AllowTransparency,
                               bool UseWordPainters, bool Printing, int ScrollY, int OffsetY, int OffsetX,
                               const TRect& /*RClient*/, const TRect& PaintRect, const TRect& PageRect, float ScaleY,
                               float ScaleX) {
  if (!Canvas || FState.Contains(srvs_NeedsPagination)) return;
  FState.Exclude(srvs_UpdateScreen);
  const int dx = SRVRound(OffsetX * static_cast<double>(ScaleX)), dy = SRVRound(OffsetY * static_cast<double>(ScaleY));
  const TRect page = SRVMovedRect(PageRect, dx, dy);
  const int w100 = GetPageWidth100Pix(), h100 = GetPageHeight100Pix();
  if (!IsReady()) {
    Canvas->Brush().SetStyle(bsSolid);
    Canvas->Brush().SetColor(GetColor());
    Canvas->FillRect(TRect(page.Left, page.Top, page.Left + SRVRound(w100 * static_cast<double>(ScaleX)),
                           page.Top + SRVRound(h100 * static_cast<double>(ScaleY))));
    return;
  }
  TCustomRVFormattedData* data = FViroZereEdit->GetRVData();
  // A page past those made so far is made first (the rest of the walk waits for the timer).
  Pages.EnsurePagesMade(PageNo);
  if (PageNo < 1 || PageNo > Pages.MadePageCount() || !data || !data->DrawItems || AnyEditorFormatting()) return;
  const std::size_t i = static_cast<std::size_t>(PageNo - 1);
  if (Printing && (PageNo < GetFirstPageNo() || PageNo > GetLastPageNo())) return;
  // A page of endnotes alone (no item of its own) is printed when the printed range reaches the
  // document's end.
  const int startItem = Pages.Records[i].StartItemNo;
  const bool inRange = !Printing || (startItem < 0 ? IsItemInPrintRange(-1) : startItem >= FMinPrintedItemNo);

  // Drawing state, put back on every path.
  struct TRestore {
    TSViroZereEdit* S;
    TCanvas* C;
    bool Metafile, Printing;
    int PageNo, PPI;
    float Zoom;
    ~TRestore() {
      S->FState.Exclude(srvs_DrawingForMetafile).Exclude(srvs_Printing);
      if (Metafile) S->FState.Include(srvs_DrawingForMetafile);
      if (Printing) S->FState.Include(srvs_Printing);
      S->FDrawnPageNo = PageNo;
      S->FDrawnPageZoomPercent = Zoom;
      C->Font().SetPixelsPerInch(PPI);
    }
  } restore{this,
            Canvas,
            FState.Contains(srvs_DrawingForMetafile),
            FState.Contains(srvs_Printing),
            FDrawnPageNo,
            Canvas->Font().GetPixelsPerInch(),
            FDrawnPageZoomPercent};
  if (ForMetafile)
    FState.Include(srvs_DrawingForMetafile);
  else
    FState.Exclude(srvs_DrawingForMetafile);
  if (Printing)
    FState.Include(srvs_Printing);
  else
    FState.Exclude(srvs_Printing);
  FDrawnPageZoomPercent = ScaleX * 100;
  FDrawnPageNo = PageNo;
  Canvas->Font().SetPixelsPerInch(96);

  HlRVRect = Pages.RectRich(PageNo);
  HlCanvas = Canvas;
  if (Pages.ShowPageBreaks) HlRVRect.Bottom = data->DocumentHeight;
  const TRect paint = SRVMovedRect(PaintRect, dx, dy);
  srvpaint_detail::TDCKeeper keep(Canvas);
  IntersectClipRect(Canvas->GetHandle(), paint.Left, paint.Top, paint.Right, paint.Bottom);

  if (inRange)
    DrawPageBackground(Canvas, page, paint, ScaleX, ScaleY, 0, 0, ScrollY, PageNo, Printing, UseWordPainters,
                       AllowTransparency);
  const TRect r100 = TSRVPages::ScaleRectOut(SRVMovedRect(paint, -page.Left, -page.Top), ScaleX, ScaleY);
  if (OnPaintPage && inRange) OnPaintPage(this, PageNo, page, r100, Canvas, true, Printing);
  {
    srvpaint_detail::TPageMapping map(Canvas, page, w100, h100, ScaleX, ScaleY);
    PaintPageLineNumbers(PageNo, Canvas);
    const bool hasText = Pages.Records[i].StartDrawItemNo >= 0;
    // The canvas works in 100 % page pixels now: the units below draw at scale 1 from the page's
    // top-left corner.
    const TRect page100(0, 0, w100, h100);
    // The layer being painted is what a transparent box asks to see behind itself; a page drawn
    // behind such a box (FBackgroundDrawStateLimit set) stops at that box's layer. The layer of
    // an outer page (the page this one is drawn behind) comes back afterwards.
    if (!GetBackgroundDrawState()) SetBackgroundDrawStateLayer(srvbdsHeaderSidenotes1);
    struct TLayer {
      TSRVBackgroundDrawState& State;
      TRVBackgroundDrawState Old;
      ~TLayer() { State.DrawState = Old; }
    } layer{*FBackgroundDrawState, FBackgroundDrawState->DrawState};
    auto boxes = [&](TCustomViroZereEdit* Editor, TRVFloatPositionInText Position) {
      DrawSideNotes(Canvas, PageNo, ForMetafile, Editor, Position, 0, 0, 1, 1, UseWordPainters, Printing, page100,
                    page100);
    };
    for (int l = srvbdsHeaderSidenotes1; l <= srvbdsSidenotes2; ++l) {
      FBackgroundDrawState->DrawState = static_cast<TRVBackgroundDrawState>(l);
      if (FBackgroundDrawStateLimit && !FBackgroundDrawStateLimit->IsDrawingAllowed()) continue;
      // Each layer is drawn over the ones below: no opaque text background and no font resolution
      // left by one of them (the header and footer documents measure in their own sheets' units).
      SetBkMode(Canvas->GetHandle(), TRANSPARENT);
      Canvas->Font().SetPixelsPerInch(96);
      switch (static_cast<TRVBackgroundDrawState>(l)) {
        case srvbdsHeaderSidenotes1:
          if (FPageProperty->HeaderVisible && hasText) boxes(FRVHeader, rvpitBelowText);
          break;
        case srvbdsFooterSidenotes1:
          if (FPageProperty->FooterVisible && hasText) boxes(FRVFooter, rvpitBelowText);
          break;
        case srvbdsHeaderAndFooter: DrawPageHeaderFooter(PageNo, Canvas, ForMetafile, Printing, UseWordPainters); break;
        case srvbdsHeaderSidenotes2: boxes(FRVHeader, rvpitAboveText); break;
        case srvbdsFooterSidenotes2: boxes(FRVFooter, rvpitAboveText); break;
        case srvbdsSidenotes1: boxes(FViroZereEdit, rvpitBelowText); break;
        case srvbdsMainDocument:
          PaintPageText(PageNo, Canvas, ForMetafile, Printing, UseWordPainters);
          if (inRange) PaintPageNumber(PageNo, Canvas, Printing);
          // A page after the text may show footnotes that go on.
          DrawFootnotes(Canvas, PageNo, ForMetafile, 0, 0, 1, 1, UseWordPainters, Printing, r100);
          if (inRange) DrawEndnotes(Canvas, PageNo, ForMetafile, 0, 0, 1, 1, UseWordPainters, Printing, page100);
          break;
        case srvbdsSidenotes2: boxes(FViroZereEdit, rvpitAboveText); break;
      }
    }
  }
  if (OnPaintPage && inRange) OnPaintPage(this, PageNo, page, r100, Canvas, false, Printing);
}

bool TSViroZereEdit::ShowsPageCount(int FromPage, int ToPage) {
  auto counts = [](TCustomRVData* Data, int First, int Last) {
    TRVStyle* st = Data->GetRVStyle();
    for (int i = std::max(First, 0); i <= Last && i < Data->ItemCount(); ++i) {
      auto* label = dynamic_cast<TRVLabelItemInfo*>(Data->GetItem(i));
      if (label && label->GetBoolValueEx(rvbpHasPrintingWidth, st)) return true;
    }
    return false;
  };
  if (TSRVSubDocuments* sub = GetSubDocuments())
    for (int k = srvhftNormalHeader; k <= srvhftEvenPagesFooter; ++k)
      if (TCustomRVData* d = sub->GetItems(static_cast<TSRVHeaderFooterType>(k)); d && counts(d, 0, d->ItemCount() - 1))
        return true;
  TCustomRVFormattedData* data = FViroZereEdit ? FViroZereEdit->GetRVData() : nullptr;
  if (!data || !data->DrawItems || data->DrawItems->Count() == 0 || FromPage < 1 || FromPage > ToPage) return false;
  const TRVDrawLines& d = *data->DrawItems;
  const int first = Pages.Records[static_cast<std::size_t>(FromPage - 1)].StartDrawItemNo;
  const int last = srvpaint_detail::PageEndDrawItem(Pages, ToPage - 1, d.Count());
  if (first < 0 || first > last) return false;
  return counts(data, d[first]->ItemNo, d[last]->ItemNo);
}

TRect TSViroZereEdit::KeptPartOfView(TRect Area, const TRect& Whole) {
  // Pages one below another, in a view of the size, and with the page count, of the last paint.
  if (!Pages.OneColumn() || !(Whole == FShownWhole) || Pages.ViewPageCount() != FShownPageCount) return Whole;
  std::size_t k = 0;
  int firstAbove = 0, lastAbove = 0;
  for (int n = 1; n <= Pages.ViewPageCount(); ++n) {
    const TRect pr = Pages.GetPageClientRect(n);
    if (pr.Top >= Area.Top || pr.Top >= Whole.Bottom) break;
    if (pr.Bottom <= Whole.Top) continue;
    Pages.EnsurePagesMade(n);
    if (n > Pages.MadePageCount()) return Whole;
    while (k < FShownPages.size() && FShownPages[k].PageNo < n) ++k;
    if (k == FShownPages.size() || FShownPages[k].PageNo != n || !(FShownPages[k].Place == pr)) return Whole;
    const TShownPage& was = FShownPages[k];
    const TSRVPageRecord& now = Pages.Records[static_cast<std::size_t>(n - 1)];
    const bool notes =
        static_cast<std::size_t>(n - 1) < PageSideNotes.size() && PageSideNotes[static_cast<std::size_t>(n - 1)];
    // Side notes may stand anywhere on their page; footnotes stand below its text, where a change
    // of the text above them shows in the page's record.
    bool holds = !notes && !was.Notes;
    if (holds && !(now == was.Record)) {
      // The page the area starts on may end elsewhere now; what it shows above the area holds
      // while it starts as it did and its band (before and after) reaches below the area's top.
      const TSRVPageRecord& w = was.Record;
      const bool sameStart = now.Band.Top == w.Band.Top && now.Band.Left == w.Band.Left &&
                             now.Band.Right == w.Band.Right && now.StartItemNo == w.StartItemNo &&
                             now.StartDrawItemNo == w.StartDrawItemNo && now.StartTableItem == w.StartTableItem &&
                             now.StartTableRow == w.StartTableRow && now.TableHeaderHeight == w.TableHeaderHeight;
      const double scale = Pages.GetZoomPercent(n) / 100.0;
      const double bandEnd =
          pr.Top + (std::min(now.Band.Bottom, w.Band.Bottom) - now.Band.Top + Pages.GetHeaderOffs(n)) * scale;
      holds = pr.Bottom > Area.Top && sameStart && bandEnd >= Area.Top;
    }
    if (!holds) {
      // The page is painted whole, and all below it.
      Area = TRect(Whole.Left, std::max<int>(pr.Top, Whole.Top), Whole.Right, Area.Bottom);
      break;
    }
    if (firstAbove == 0) firstAbove = n;
    lastAbove = n;
  }
  // A count shown above the area may change with the pages the walk has still to make.
  if (firstAbove > 0 && Pages.PaginationPending() && ShowsPageCount(firstAbove, lastAbove)) return Whole;
  return Area;
}

bool TSViroZereEdit::ScrollBuffer(int DY) {
  // Only a buffer that shows the pages as noted, with nothing waiting to be painted at a place of
  // the view (the main editor's strips wait in its own coordinates) and nothing drawn over the
  // pages that stays where it is on the screen.
  const TRect whole = FShownWhole;
  if (DY == 0 || FShownPageCount < 0 || !bClientRect || FScaledBuffer || std::abs(DY) >= whole.Height() ||
      !GetParent() || !FState.Contains(srvs_CanUpdate) || !FState.Contains(srvs_rvCanFocus) ||
      bClientRect->GetWidth() != whole.Width() || bClientRect->GetHeight() != whole.Height() ||
      FRepaintType == srvrtTotalRepaint || FRepaintType == srvrtSRV || FRepaintType == srvrtRVNote || OnPaint ||
      (FViewProperty->UseTableIcons && TableImg && FTableIconItem) ||
      (FViewProperty->ShowScrollHint && FState.Contains(srvs_HintScroll)) || CountRCtrs > 0)
    return false;
  TCanvas* c = bClientRect->GetCanvas();
  // The caret comes out of the picture first; the paint draws it again.
  if (!FPaintedCaretRect.IsEmpty()) {
    srvpaint_detail::InvertColumns(c, FPaintedCaretRect, CaretPen.GetColor());
    FPaintedCaretRect = TRect(0, 0, 0, 0);
  }
  GdiFlush();
  // The pixels the buffer's context draws into.
  const auto bmp = static_cast<HBITMAP>(GetCurrentObject(c->GetHandle(), OBJ_BITMAP));
  BITMAP info{};
  BYTE* first = bmp ? GetBitmapScanLine(bmp, 0) : nullptr;
  const int stride = bmp ? GetBitmapStride(bmp) : 0;
  if (!first || stride <= 0 || !GetObjectW(bmp, sizeof info, &info) || info.bmHeight != whole.Height()) return false;
  // Rows move up by DY (down when DY < 0); those the view newly shows are painted.
  const int h = whole.Height(), n = h - std::abs(DY);
  const std::size_t row = static_cast<std::size_t>(stride);
  if (DY > 0)
    std::memmove(first, first + row * static_cast<std::size_t>(DY), row * static_cast<std::size_t>(n));
  else
    std::memmove(first + row * static_cast<std::size_t>(-DY), first, row * static_cast<std::size_t>(n));
  for (TShownPage& p : FShownPages) p.Place = SRVMovedRect(p.Place, 0, -DY);
  const TRect client = Pages.ClientRect;
  const TRect exposed = DY > 0 ? TRect(0, n, whole.Width(), h) : TRect(0, 0, whole.Width(), -DY);
  srvpaint_detail::InvalidateShown(*this, client, whole);
  UpdateBufferAt(SRVMovedRect(exposed, client.Left, client.Top));
  return true;
}

void TSViroZereEdit::NoteShownPages(const TRect& Whole) {
  FShownPages.clear();
  FShownWhole = Whole;
  FShownPageCount = Pages.ViewPageCount();
  for (int n = 1; n <= Pages.MadePageCount() && n <= static_cast<int>(Pages.Records.size()); ++n) {
    const TRect pr = Pages.GetPageClientRect(n);
    if (pr.Top >= Whole.Bottom) break;
    if (pr.Bottom <= Whole.Top) continue;
    const std::size_t i = static_cast<std::size_t>(n - 1);
    FShownPages.push_back({n, pr, Pages.Records[i], i < PageSideNotes.size() && PageSideNotes[i]});
  }
}

void TSViroZereEdit::UpdateRect(TRect PaintRect) {
  if (FState.Contains(srvs_IsBlockRepaint)) return;
  FRefreshRect = TRect(-1, -1, -1, -1);
  FRepaintType = srvrtNone;
  FState.Exclude(srvs_RepaintOldRect);
  if (!FState.Contains(srvs_CanUpdate) || !GetParent()) return;
  // A format made while pagination was held off left the pages to be counted: count them now,
  // before they are drawn, rather than drawing none.
  if (FState.Contains(srvs_NeedsPagination) && !AnyEditorFormatting()) CalculatePageCount();
  if (!EnsureBuffer()) return;
  const TRect client = Pages.ClientRect;
  const TRect whole(0, 0, client.Width(), client.Height());
  TCanvas* c = bClientRect->GetCanvas();
  if (!IsReady()) {
    PageBG(c, whole);
    Invalidate();
    return;
  }
  // Nothing while an editor formats: its draw lines are being made.
  if (AnyEditorFormatting()) return;
  const bool total = PaintRect == client;
  TRect area;
  if (!SRVIntersectRect(area, TRect(PaintRect.Left - 3, PaintRect.Top - 3, PaintRect.Right + 3, PaintRect.Bottom + 3),
                        client))
    return;
  area = SRVMovedRect(area, -client.Left, -client.Top);

  const bool wasBusy = FState.Contains(srvs_BusyCaret);
  const TFinally restore([this, wasBusy, canUpdate = FState.Contains(srvs_CanUpdate)] {
    FState.Exclude(srvs_BusyCaret).Exclude(srvs_CanUpdate);
    if (wasBusy) FState.Include(srvs_BusyCaret);
    if (canUpdate) FState.Include(srvs_CanUpdate);
  });
  FState.Include(srvs_BusyCaret).Exclude(srvs_CanUpdate);
  WidenInnerEditors();
  // The rendered controls are those this paint draws.
  CountRCtrs = 0;

  // The caret is taken out of the picture first (the rebuilt part may cover only some of it)
  // and drawn again at the end.
  const TRect caretTakenOut = FPaintedCaretRect;
  if (!FPaintedCaretRect.IsEmpty()) {
    srvpaint_detail::InvertColumns(c, FPaintedCaretRect, CaretPen.GetColor());
    FPaintedCaretRect = TRect(0, 0, 0, 0);
  }
  TCustomRVFormattedData* data = FViroZereEdit->GetRVData();
  const bool hasPages = data && data->DrawItems && data->DrawItems->Count() > 0 && Pages.ViewPageCount() > 0;
  // While a header or footer is edited, a repaint of part of the view draws only the page it is
  // edited on: the part is cut to that page, so that the desk drawn around it covers no other page
  // (a request for the control's whole client area, scroll bars included, covers the view and
  // draws every page).
  const bool limitToEditor = hasPages && !(area == whole) && FPageNoEditor > 0 &&
                             FPageNoEditor <= Pages.ViewPageCount() && FActiveEditor &&
                             (FActiveEditor == FRVHeader || FActiveEditor == FRVFooter);
  if (limitToEditor) SRVIntersectRect(area, TRect(area), Pages.GetPageClientRect(FPageNoEditor));
  // A part of the view is painted over a rest that still shows the document as it is.
  if (hasPages && !limitToEditor && !(area == whole)) area = KeptPartOfView(area, whole);
  // In one column the desk is filled around the pages afterwards; elsewhere pages may overlap
  // or leave any shape of desk, and it is filled first.
  const bool deskAround = hasPages && Pages.OneColumn();
  if (!deskAround) PageBG(c, area);
  if (hasPages) {
    const bool oneColumn = Pages.OneColumn();
    std::vector<TRect> drawnPages;
    const int firstInView = PaintPagesInArea(c, area, whole, limitToEditor ? FPageNoEditor : 0, drawnPages);
    if (deskAround) FillDeskAround(c, area, drawnPages);
    if (Pages.ShowPageBreaks) {
      srvpaint_detail::TDCKeeper keep(c);
      IntersectClipRect(c->GetHandle(), area.Left, area.Top, area.Right, area.Bottom);
      PaintPageBreaks(c);
    }
    TellLiveSpellingShown(whole, firstInView, oneColumn);
  }
  if (!limitToEditor) {
    if (hasPages)
      NoteShownPages(whole);
    else
      FShownPageCount = -1;
  }
  PrepareVideo(c, area);
  if (FViewProperty->ShowScrollHint && FState.Contains(srvs_HintScroll)) PaintScrollHint(c, whole, hasPages);
  if (OnPaint) OnPaint(this, c, false);
  // The window shows what was rebuilt and where the caret was taken out (the caret drawn again
  // below shows itself).
  // Whatever may draw outside the rebuilt part shows the whole buffer (the thumbnails' page-paint
  // hook only hears of the pages: the strip draws in its own window).
  const bool beyondPart = OnPaint || (FViewProperty->UseTableIcons && TableImg && FTableIconItem) ||
                          (FViewProperty->ShowScrollHint && FState.Contains(srvs_HintScroll));
  if (total || beyondPart) {
    Invalidate();
  } else {
    srvpaint_detail::InvalidateShown(*this, client, area);
    srvpaint_detail::InvalidateShown(*this, client, caretTakenOut);
  }
  if (!GetDrawnCaretRect().IsEmpty() && !wasBusy) {
    FState.Exclude(srvs_BusyCaret);
    DrawCaret(false);
  }
}

int TSViroZereEdit::PaintPagesInArea(TCanvas* c, const TRect& Area, const TRect& Whole, int OnlyPage,
                                     std::vector<TRect>& DrawnPages) {
  const TRect client = Pages.ClientRect;
  // The printable area of the selected printer, framed on every page. The printer's first
  // question loads the printing system, which the first picture on the screen need not wait
  // for: the area is left out until the metrics are read after the window's paint.
  TSRVPrinterMetrics printer;
  bool framePrintable = false;
  if (FPageProperty->PrintableAreaPenColor != clNone) {
    if (Printer()->MetricsKnown() || !HandleAllocated())
      framePrintable = ReadPrinterMetrics(printer) && printer.PixelsPerInchX > 0 && printer.PixelsPerInchY > 0;
    else
      FPrinterMetricsWanted = true;
  }
  const bool oneColumn = Pages.OneColumn();
  // The preview shows the pages as they print: without the marks of live spelling.
  const bool wordPainters = FViewProperty->ViewMode != srvvmPreviewMode;
  int firstInView = 0;
  // While the pages are made in slices, those the view shows (and the one below) are made here.
  for (int n = 1; n <= Pages.ViewPageCount(); ++n) {
    if (OnlyPage > 0 && n != OnlyPage) continue;
    Pages.EnsurePagesMade(n);
    if (n > Pages.MadePageCount()) break;
    const TRect pr = Pages.GetPageClientRect(n);
    if (oneColumn && pr.Top >= Area.Bottom) break;
    TRect part;
    if (firstInView == 0 && SRVIntersectRect(part, pr, Whole)) firstInView = n;
    if (!SRVIntersectRect(part, pr, Area)) continue;
    const float scale = Pages.GetZoomPercent(n) / 100;
    PaintPage(n, c, /*ForMetafile=*/false, /*AllowTransparency=*/false, wordPainters, /*Printing=*/false, 0, 0, 0,
              Whole, part, pr, scale, scale);
    DrawnPages.push_back(pr);
    {
      srvpaint_detail::TDCKeeper keep(c);
      IntersectClipRect(c->GetHandle(), part.Left, part.Top, part.Right, part.Bottom);
      srvpaint_detail::TPageMapping map(c, pr, GetPageWidth100Pix(), GetPageHeight100Pix(), scale, scale);
      PaintMarginBounds(n, c);
    }
    {
      srvpaint_detail::TDCKeeper keep(c);
      IntersectClipRect(c->GetHandle(), part.Left, part.Top, part.Right, part.Bottom);
      if (framePrintable) FramePrintableArea(c, pr, scale, printer);
      PaintEditingAreas(n, c, pr, scale);
    }
    if (FViewProperty->UseTableIcons && TableImg && FTableIconItem && FTableIconRect.Right > FTableIconRect.Left &&
        FTableIconPageNo == n)
      c->Draw(FTableIconRect.Left, FTableIconRect.Top, TableImg);
    if (FState.Contains(srvs_NeedsPSPaintPage) && PSPaintPage)
      PSPaintPage(this, n, SRVMovedRect(pr, client.Left, client.Top), SRVMovedRect(part, client.Left, client.Top), c,
                  false, false);
  }
  return firstInView;
}

void TSViroZereEdit::WarmNextScreen() {
  const int shift = std::exchange(FWarmShift, 0);
  // Only the main text as the view shows it now, at the window's own pixels.
  if (shift == 0 || !IsReady() || !FViroZereEdit || FActiveEditor != FViroZereEdit || IsLayoutPending() ||
      AnyEditorFormatting() || FScaledBuffer || !FState.Contains(srvs_CanUpdate) || !GetParent())
    return;
  TCustomRVFormattedData* data = FViroZereEdit->GetRVData();
  if (!data || !data->DrawItems || data->DrawItems->Count() == 0 || Pages.ViewPageCount() <= 0) return;
  const int w = Pages.ClientWidth(), h = Pages.ClientHeight();
  const int w100 = std::max(1, GetPageWidth100Pix()), h100 = std::max(1, GetPageHeight100Pix());
  if (w <= 0 || h <= 0) return;
  // Bands of a few rows: a glyph's image depends on its place along the line, not on its row, so
  // the pages keep their places across and each band takes its rows of the next screen.
  constexpr int BandHeight = 128;
  if (!FWarmBand || FWarmBand->GetWidth() != w) FWarmBand = std::make_unique<TBitmap>(w, BandHeight);
  TCanvas* c = FWarmBand->GetCanvas();
  const bool oneColumn = Pages.OneColumn();
  const bool wordPainters = FViewProperty->ViewMode != srvvmPreviewMode;
  for (int top = shift; top < shift + h; top += BandHeight) {
    const TRect band(0, top, w, std::min(top + BandHeight, shift + h));
    // Only pages made already: the next key makes those it needs itself.
    for (int n = 1; n <= Pages.MadePageCount() && n <= Pages.ViewPageCount(); ++n) {
      const TRect pr = Pages.GetPageClientRect(n);
      if (oneColumn && pr.Top >= band.Bottom) break;
      TRect part;
      if (!SRVIntersectRect(part, pr, band)) continue;
      // Drawn at the scale the view draws with, or the images made would be others.
      const float scale = Pages.GetZoomPercent(n) / 100;
      if (static_cast<float>(pr.Width()) / static_cast<float>(w100) != scale ||
          static_cast<float>(pr.Height()) / static_cast<float>(h100) != scale)
        continue;
      const TRect inPage(static_cast<int>(std::floor((part.Left - pr.Left) / scale)) - 1,
                         static_cast<int>(std::floor((part.Top - pr.Top) / scale)) - 1,
                         static_cast<int>(std::ceil((part.Right - pr.Left) / scale)) + 1,
                         static_cast<int>(std::ceil((part.Bottom - pr.Top) / scale)) + 1);
      DrawPageEx(n, pr.Width(), pr.Height(), pr.Left, pr.Top - band.Top, c, inPage, FPageProperty->PageNoVisible,
                 Pages.WorkArea == srvpwaTextRect, /*Printing=*/false, wordPainters, /*ForMetafile=*/false, 0);
    }
  }
}

void TSViroZereEdit::FramePrintableArea(TCanvas* c, const TRect& PageRect, float Scale,
                                        const TSRVPrinterMetrics& Metrics) {
  // Four one-pixel bars (lines would be plotted pixel by pixel).
  const TRect& pr = PageRect;
  auto x = [&](int V) { return pr.Left + SRVRound(V * 96.0 / Metrics.PixelsPerInchX * Scale); };
  auto y = [&](int V) { return pr.Top + SRVRound(V * 96.0 / Metrics.PixelsPerInchY * Scale); };
  const int l = x(Metrics.PhysicalOffsetX), t = y(Metrics.PhysicalOffsetY);
  const int r = pr.Right - (x(Metrics.UnprintableRight) - pr.Left) - 1;
  const int b = pr.Bottom - (y(Metrics.UnprintableBottom) - pr.Top) - 1;
  c->Brush().SetStyle(bsSolid);
  c->Brush().SetColor(FPageProperty->PrintableAreaPenColor);
  c->FillRect(TRect(l, t, r + 1, t + 1));
  c->FillRect(TRect(l, b, r + 1, b + 1));
  c->FillRect(TRect(l, t, l + 1, b + 1));
  c->FillRect(TRect(r, t, r + 1, b + 1));
}

void TSViroZereEdit::FillDeskAround(TCanvas* c, const TRect& Area, const std::vector<TRect>& DrawnPages) {
  // Beside the column, and above, between and below the pages drawn (top to bottom).
  int top = Area.Top;
  for (const TRect& r : DrawnPages) {
    PageBG(c, TRect(Area.Left, top, Area.Right, std::max<int>(top, std::min<int>(r.Top, Area.Bottom))));
    const int t = std::max<int>(r.Top, Area.Top), b = std::min<int>(r.Bottom, Area.Bottom);
    if (b > t) {
      PageBG(c, TRect(Area.Left, t, std::min<int>(r.Left, Area.Right), b));
      PageBG(c, TRect(std::max<int>(r.Right, Area.Left), t, Area.Right, b));
    }
    top = std::max<int>(top, b);
  }
  PageBG(c, TRect(Area.Left, top, Area.Right, Area.Bottom));
}

void TSViroZereEdit::TellLiveSpellingShown(const TRect& Whole, int FirstInView, bool OneColumn) {
  // Live spelling checks the text of the pages in view first while the person's input comes.
  int shownFirst = -1, shownLast = -1;
  const int made = std::min<int>(Pages.MadePageCount(), static_cast<int>(Pages.Records.size()));
  for (int n = std::max(FirstInView, 1); n <= made; ++n) {
    const TRect pr = Pages.GetPageClientRect(n);
    if (OneColumn && pr.Top >= Whole.Bottom) break;
    TRect part;
    const TSRVPageRecord& record = Pages.Records[static_cast<std::size_t>(n - 1)];
    if (record.StartItemNo < 0 || !SRVIntersectRect(part, pr, Whole)) continue;
    if (shownFirst < 0) shownFirst = record.StartItemNo;
    shownLast = std::max(shownLast, record.EndItemNo);
  }
  if (shownFirst >= 0) FViroZereEdit->LiveSpellingShown(shownFirst, std::max(shownFirst, shownLast));
}

void TSViroZereEdit::PaintScrollHint(TCanvas* c, const TRect& Whole, bool HasPages) {
  TCustomRVFormattedData* data = FViroZereEdit->GetRVData();
  const int pageNo = std::clamp(fHintScrollPageNo, 1, std::max(1, Pages.PageCount()));
  const UnicodeString line1 =
      FViewProperty->HintPrefixText + Utf8ToUnicode(std::to_string(pageNo + FPageProperty->PageNoFromNumber - 1));
  // The beginning of the page's text.
  UnicodeString start;
  if (HasPages) {
    const int first = Pages.Records[static_cast<std::size_t>(pageNo - 1)].StartItemNo;
    for (int k = std::max(0, first); k < data->ItemCount() && start.size() < 200; ++k) {
      if (k > first && data->IsParaStart(k)) start += u' ';
      if (data->GetItem(k)->StyleNo >= 0) start += data->GetItemTextW(k);
    }
  }
  c->SetFont(HintFont);
  c->Font().SetColor(HintFont.GetColor());
  const int ppi = GetScreenPixelsPerInch();
  const int lh = c->TextHeight(u"Wg"), pad = SRVRound(5 * ppi / 96.0);
  const TRect box(Whole.Right - fHintScrollWidth - fHintScrollOffset, fHintScrollPos, Whole.Right - fHintScrollOffset,
                  fHintScrollPos + 2 * lh + 2 * pad);
  c->Pen().SetColor(static_cast<TColor>(0xC0C0C0));
  c->Pen().SetStyle(psSolid);
  c->Pen().SetMode(pmCopy);
  c->Brush().SetStyle(bsSolid);
  c->Brush().SetColor(clInfoBk);
  c->Rectangle(box);
  c->Brush().SetStyle(bsClear);
  c->TextOut(box.Left + pad, box.Top + pad, line1);
  c->TextOut(box.Left + pad, box.Top + pad + lh, FitText(c, Trim(start), fHintScrollWidth - 2 * pad));
  c->Brush().SetStyle(bsSolid);
}

UnicodeString TSViroZereEdit::FitText(TCanvas* Canvas, const UnicodeString& Text, int Width) {
  if (!Canvas || Canvas->TextWidth(Text) <= Width) return Text;
  // The longest start that fits with the ellipsis (a binary search over the length).
  int lo = 0, hi = static_cast<int>(Text.size());
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (Canvas->TextWidth(Text.substr(0, static_cast<std::size_t>(mid)) + u"...") <= Width)
      lo = mid;
    else
      hi = mid - 1;
  }
  if (lo > 0 && Text[static_cast<std::size_t>(lo - 1)] >= 0xD800 && Text[static_cast<std::size_t>(lo - 1)] <= 0xDBFF)
    --lo;  // never half a surrogate pair
  return Text.substr(0, static_cast<std::size_t>(lo)) + u"...";
}

int TSViroZereEdit::GetCaretWidth() const { return std::max(1, CaretPen.GetWidth()); }

void TSViroZereEdit::DrawCaret(bool RefreshFirst) {
  if (!IsReady() || FState.Contains(srvs_BusyCaret) || !FActiveEditor || !bClientRect) return;
  TCustomViroZereEdit* top = FActiveEditor->GetTopLevelEditor();
  if ((top ? top : FActiveEditor)->SelectionExists()) return;
  struct TBusy {
    TSRVStates& S;
    ~TBusy() { S.Exclude(srvs_BusyCaret); }
  } busy{FState};
  FState.Include(srvs_BusyCaret);
  // A pending refresh first (it takes the painted caret out and leaves the drawing to us).
  if (RefreshFirst && FState.Contains(srvs_UpdateScreen)) {
    UpdateBuffer();
    FState.Exclude(srvs_UpdateScreen);
  }
  TRect r;
  SRVIntersectRect(r, GetDrawnCaretRect(), TRect(0, 0, bClientRect->GetWidth(), bClientRect->GetHeight()));
  const bool readOnlyHidden =
      FActiveEditor->GetReadOnly() && FActiveEditor->GetEditorOptions().Contains(rvoHideReadOnlyCaret);
  const bool show = !readOnlyHidden && GetCaretVisible() && FState.Contains(srvs_ShowCaret) && !r.IsEmpty() &&
                    CaretEditorHasKeyboard() && !(FViewProperty->ShowScrollHint && FState.Contains(srvs_HintScroll));
  TCanvas* c = bClientRect->GetCanvas();
  const TRect old = FPaintedCaretRect;
  if (!old.IsEmpty()) srvpaint_detail::InvertColumns(c, old, CaretPen.GetColor());
  if (show) {
    srvpaint_detail::InvertColumns(c, r, CaretPen.GetColor());
    FPaintedCaretRect = r;
  } else {
    FPaintedCaretRect = TRect(0, 0, 0, 0);
  }
  // Only the columns that changed are shown again.
  srvpaint_detail::InvalidateShown(*this, Pages.ClientRect, old);
  if (show) srvpaint_detail::InvalidateShown(*this, Pages.ClientRect, r);
}

void TSViroZereEdit::WidenInnerEditors() {
  TCustomRVData* main = FViroZereEdit->GetRVData();
  if (!main || main->State.Contains(rvstSkipFormatting)) return;
  const int w = FPageWidth100Pix + 100;
  if (FViroZereEdit->GetWidth() >= FPageWidth100Pix) return;
  // Pagination and formatting stay off while the widths change, and come back as they were.
  struct TRestore {
    TSRVStates& S;
    bool CanCalculate;
    std::vector<TCustomRVData*> Skipped;
    ~TRestore() {
      for (TCustomRVData* d : Skipped) d->State.Exclude(rvstSkipFormatting);
      if (CanCalculate) S.Include(srvs_CanCalculatePage);
    }
  } restore{FState, FState.Contains(srvs_CanCalculatePage), {}};
  FState.Exclude(srvs_CanCalculatePage);
  for (TCustomViroZereEdit* e : {FViroZereEdit, FRVHeader, FRVFooter, RVHFPaint, RVNPaint, FRVNote}) {
    if (!e || !e->GetRVData()) continue;
    TCustomRVData* d = e->GetRVData();
    if (!d->State.Contains(rvstSkipFormatting)) {
      d->State.Include(rvstSkipFormatting);
      restore.Skipped.push_back(d);
    }
    if (e->GetWidth() < w) e->SetWidth(w);
  }
}

void TSViroZereEdit::DrawStyledLine(TCanvas* Canvas, int X1, int X2, int Y, const TPen& Pen) {
  const int w = std::max(1, Pen.GetWidth());
  std::vector<int> pattern;  // on, off, on, off... in pen widths
  switch (Pen.GetStyle()) {
    case psClear: return;
    case psDash: pattern = {4, 2}; break;
    case psDot: pattern = {2, 2}; break;
    case psDashDot: pattern = {6, 3, 2, 3}; break;
    case psDashDotDot: pattern = {6, 2, 2, 2, 2, 2}; break;
    default: break;
  }
  Canvas->Pen().SetColor(Pen.GetColor());
  Canvas->Pen().SetWidth(w);
  Canvas->Pen().SetStyle(psSolid);
  Canvas->Pen().SetMode(pmCopy);
  if (pattern.empty()) {
    Canvas->MoveTo(X1, Y);
    Canvas->LineTo(X2, Y);
    return;
  }
  std::size_t k = 0;
  for (int x = X1; x < X2; k = (k + 1) % pattern.size()) {
    const int len = pattern[k] * w;
    if (k % 2 == 0) {
      Canvas->MoveTo(x, Y);
      Canvas->LineTo(std::min(x + len, X2), Y);
    }
    x += len;
  }
}

void TSViroZereEdit::PaintEditingAreas(int PageNo, TCanvas* Canvas, const TRect& PageRect, float Scale) {
  const bool editingHF =
      FActiveEditor && (FActiveEditor == FRVHeader || FActiveEditor == FRVFooter ||
                        (FActiveEditor == FRVNote && FCurrentNoteParentEditor &&
                         (FCurrentNoteParentEditor == FRVHeader || FCurrentNoteParentEditor == FRVFooter)));
  const TSRVViewProperty& v = *FViewProperty;
  if (!editingHF && !v.HeaderFooterShade) return;
  const int headerLine = PageRect.Top + SRVRound(Pages.GetHeaderOffs(PageNo) * static_cast<double>(Scale));
  const int footerLine =
      PageRect.Top + SRVRound((GetPageHeight100Pix() - Pages.GetFooterOffs(PageNo)) * static_cast<double>(Scale));
  TColor shade = FViroZereEdit->GetColor();
  if (shade == clNone && FViroZereEdit->GetStyle()) shade = FViroZereEdit->GetStyle()->Color;
  // The background colour laid over at a little under half strength: what lies below shows
  // through whole, faded (black text turns mid grey, small text stays legible).
  auto shadeArea = [&](int Top, int Bottom) {
    if (Bottom <= Top || shade == clNone || PageRect.Right <= PageRect.Left) return;
    TBitmap veil;
    veil.SetPixelFormat(pf32bit);
    veil.SetSize(1, 1);
    veil.GetCanvas()->SetPixel(0, 0, ColorToRGB(shade));
    BLENDFUNCTION blend{};
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = MainTextFadeAlpha;
    blend.AlphaFormat = 0;
    AlphaBlend(Canvas->GetHandle(), PageRect.Left, Top, PageRect.Right - PageRect.Left, Bottom - Top,
               veil.GetCanvas()->GetHandle(), 0, 0, 1, 1, blend);
  };
  auto title = [&](const UnicodeString& Text, int LineY, bool Above, TColor Color) {
    DrawStyledLine(Canvas, PageRect.Left, PageRect.Right, LineY, TitlePen);
    UnicodeString t = Trim(Text);
    if (t.empty()) return;
    Canvas->SetFont(TitleFont);
    const int ppi = GetScreenPixelsPerInch();
    // The box stays in the left margin, off the text beside the line (a long title, as some
    // languages have, is shortened; none when not even its start fits).
    const int pad = SRVRound(5 * ppi / 96.0);
    const int room =
        SRVRound(Pages.GetLeftMargin100Pix(PageNo) * static_cast<double>(Scale)) - SRVRound(12 * ppi / 96.0) - 2 * pad;
    if (Canvas->TextWidth(t) > room) {
      t = FitText(Canvas, t, room);
      if (t.size() <= 3 || Canvas->TextWidth(t) > room) return;
    }
    const TRect box = TitleBox(PageRect, LineY, Above, {Canvas->TextWidth(t), Canvas->TextHeight(t)}, ppi);
    if (box.IsEmpty()) return;
    Canvas->Pen().SetColor(TitlePen.GetColor());
    Canvas->Pen().SetStyle(psSolid);
    Canvas->Pen().SetWidth(1);
    Canvas->Brush().SetStyle(bsSolid);
    Canvas->Brush().SetColor(Color);
    Canvas->Rectangle(box);
    Canvas->Brush().SetStyle(bsClear);
    Canvas->TextOut(box.Left + SRVRound(5 * ppi / 96.0), box.Top + SRVRound(3 * ppi / 96.0), t);
    Canvas->Brush().SetStyle(bsSolid);
  };
  if (editingHF) {
    if (v.MainDocumentShade) shadeArea(headerLine + 1, footerLine);
    // The page's own band names, in the interface's language (the editor's texts).
    title(GetTexts()->GetHeaderTitle(PageNo), headerLine, false, v.HeaderTitleColor);
    title(GetTexts()->GetFooterTitle(PageNo), footerLine, true, v.FooterTitleColor);
  } else {
    shadeArea(PageRect.Top, headerLine);
    shadeArea(footerLine + 1, PageRect.Bottom);
    title(GetTexts()->GetText(srvtiMainDocument), headerLine, false, v.MainTitleColor);
    title(GetTexts()->GetText(srvtiMainDocument), footerLine, true, v.MainTitleColor);
  }
}
