// Sidenotes and text boxes on printed pages: one printed document per box and page, placed from
// the box properties against the page, its margins or the object the box is anchored to, and
// drawn with the box's background and border above or below the text.
#include <algorithm>
#include <cmath>

#include "engine/document/RVFloatingBox.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVReadLimits.h"
#include "engine/foundation/RVGrIn.h"
#include "engine/layout/DrawLines.h"
#include "engine/print/RVBoxReference.h"
#include "engine/print/RVPageRects.h"
#include "engine/print/RVPrintableViewer.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"

namespace {

int RoundDiv(long long a, long long b) { return static_cast<int>(std::llround(static_cast<double>(a) / b)); }

// The page geometry a box is placed in (device pixels of the printable area; the paper spans
// -physical left .. page width + physical right).
struct TPageFrame {
  int PageWidth, PageHeight, PhysLeft, PhysTop, PhysRight, PhysBottom;
  int AreaLeft, AreaWidth, TopMargin, ContentHeight;

  TPageFrame(TCustomMainPtblRVData* m, int P) {
    PageWidth = m->GetPageWidth();
    PageHeight = m->GetPageHeight();
    PhysLeft = m->PhysM.Left;
    PhysTop = m->PhysM.Top;
    PhysRight = m->PhysM.Right;
    PhysBottom = m->PhysM.Bottom;
    AreaLeft = m->GetPrintableAreaLeft(P);
    AreaWidth = m->GetWidth();
    TopMargin = m->GetTmpMForPage(P).Top;
    ContentHeight = m->GetContentHeightForPage(P);
  }
  int LeftMarginWidth() const { return AreaLeft + PhysLeft; }
  int RightMarginWidth() const { return PageWidth + PhysRight - (AreaLeft + AreaWidth); }
  int BottomMarginHeight() const { return PageHeight + PhysBottom - (TopMargin + ContentHeight); }
};

int BoxWidth(const TRVBoxProperties& b, const TPageFrame& f, bool odd, TRVStyle* style, const TRVScreenAndDevice& sad) {
  int r = 0;
  switch (b.WidthType) {
    case rvbwtAbsolute: return style->GetAsDevicePixelsX(b.Width, &sad);
    case rvbwtRelPage: r = f.PageWidth + f.PhysLeft + f.PhysRight; break;
    case rvbwtRelMainTextArea: r = f.AreaWidth; break;
    case rvbwtRelLeftMargin: r = f.LeftMarginWidth(); break;
    case rvbwtRelRightMargin: r = f.RightMarginWidth(); break;
    case rvbwtRelInnerMargin: r = odd ? f.LeftMarginWidth() : f.RightMarginWidth(); break;
    case rvbwtRelOuterMargin: r = odd ? f.RightMarginWidth() : f.LeftMarginWidth(); break;
  }
  return RoundDiv(static_cast<long long>(r) * b.Width, 100000);
}

int BoxHeight(const TRVBoxProperties& b, const TPageFrame& f, TRVStyle* style, const TRVScreenAndDevice& sad) {
  int r = 0;
  switch (b.HeightType) {
    case rvbhtAbsolute: return style->GetAsDevicePixelsY(b.Height, &sad);
    case rvbhtRelPage: r = f.PageHeight + f.PhysTop + f.PhysBottom; break;
    case rvbhtRelMainTextArea: r = f.ContentHeight; break;
    case rvbhtRelTopMargin: r = f.TopMargin + f.PhysTop; break;
    case rvbhtRelBottomMargin: r = f.BottomMarginHeight(); break;
    case rvbhtAuto: return 0;
  }
  return RoundDiv(static_cast<long long>(r) * b.Height, 100000);
}

// The content's left (top) edge from the reference edges [A, B], the position kind and the
// paddings; Size is the content width (height).
int PlaceAlong(int A, int B, TRVFloatPositionKind kind, int offsetDevice, int offsetRaw, int alignment, int padBefore,
               int padAfter, int Size) {
  int x = A;
  switch (kind) {
    case rvfpkAbsPosition: x = A + offsetDevice; break;
    case rvfpkPercentPosition: x = A + RoundDiv(static_cast<long long>(B - A) * offsetRaw, 100000); break;
    case rvfpkAlignment: {
      const int free = B - A - padBefore - padAfter - Size;
      x = alignment == 0 ? A : alignment == 1 ? A + free / 2 : A + free;
      break;
    }
  }
  return x + padBefore;
}

// The start of a box's text (Start, Size long, with its padding before and after) held on the paper
// from PaperStart to PaperEnd, as the laid-out page holds it: a box its place would put beyond an edge
// stands at that edge, and one longer than the paper at its start, cut at its end.
int HoldOnPaper(int Start, int Size, int padBefore, int padAfter, int PaperStart, int PaperEnd) {
  const int outer = std::max(PaperStart, std::min(Start - padBefore, PaperEnd - (padBefore + Size + padAfter)));
  return outer + padBefore;
}

// The document that holds a sidenote item (Source, or a table's cell in it at any depth), the
// item's index there and the index in Source of the item that holds it (the item itself, or the
// outermost table); nil when it is not an item of formatted data reachable from Source.
TCustomRVFormattedData* HolderOf(TCustomRVData* Source, TRVSidenoteItemInfo* Item, int& ItemNo, int& RootItemNo) {
  TCustomRVData* holder = Item->GetParentRVData();
  if (!holder) return nullptr;
  ItemNo = holder->GetItemNo(Item);
  if (ItemNo < 0) return nullptr;
  RootItemNo = ItemNo;
  TCustomRVData* d = holder;
  for (int depth = 0; d != Source && d->GetSourceRVData() != Source; ++depth) {
    TCustomRVData* parent = d->GetParentData();
    if (!parent || depth > RVMaxNestingDepth) return nullptr;
    TRVStoreSubRVData* location = nullptr;
    d->GetParentInfo(RootItemNo, location);
    d = parent;
  }
  if (RootItemNo < 0) return nullptr;
  return holder->AsFormattedData();
}

}  // namespace

namespace {

// Where page LocalPageNo of Self begins in Self's layout: the second start when the draw item
// follows the split item that opens the page.
int PageStartOf(TCustomMultiPagePtblRVData* Self, int LocalPageNo, int PageNo, bool Second) {
  if (dynamic_cast<TCustomMainPtblRVData*>(Self) || dynamic_cast<TRVHeaderFooterRVData*>(Self))
    return Second ? Self->GetPageStartY2(LocalPageNo, PageNo) : Self->GetPageStartY(LocalPageNo, PageNo);
  if (Self->PagesCount() == 0) return 0;
  const TRVPageInfo* page = Self->Pages->GetItem(LocalPageNo - 1);
  return Second ? page->StartY2 : page->StartY;
}

// The draw items of Self's page LocalPageNo (all when Self has no pages) and the part of the split
// item that opens it (-1: none).
void PageRange(TCustomMultiPagePtblRVData* Self, int LocalPageNo, int& First, int& Last, int& Part) {
  First = 0;
  Last = Self->DrawItems->Count() - 1;
  Part = -1;
  if (Self->PagesCount() > 0) Self->GetDrawItemsRange(LocalPageNo, First, Last, Part);
}

// The anchor's rectangle among Self's own draw items on its page LocalPageNo, in that page's
// coordinates (Self's text's left edge at 0).
bool AnchorAmongDrawItems(TCustomMultiPagePtblRVData* Self, int ItemNo, int VerticalAnchor, int LocalPageNo, int PageNo,
                          TRect& RectV) {
  const int pages = Self->PagesCount();
  if ((pages == 0 && LocalPageNo != 1) || (pages > 0 && pages < LocalPageNo)) return false;
  int first = -1;
  for (int k = 0; k < Self->DrawItems->Count(); ++k)
    if (Self->DrawItems->Get(k)->ItemNo == ItemNo) {
      first = k;
      break;
    }
  if (first < 0) return false;
  TRVDrawLineInfo* di = Self->DrawItems->Get(first);
  int lo = first, hi = first;
  if (VerticalAnchor == rvvanLine) {
    while (lo > 0 && !Self->DrawItems->Get(lo)->FromNewLine) --lo;
    while (hi + 1 < Self->DrawItems->Count() && !Self->DrawItems->Get(hi + 1)->FromNewLine) ++hi;
  } else if (VerticalAnchor == rvvanParagraph) {
    while (lo > 0 && !Self->IsDrawItemParaStart(lo)) --lo;
    while (hi + 1 < Self->DrawItems->Count() && !Self->IsDrawItemParaStart(hi + 1)) ++hi;
    if (pages > 0) {
      int s, e, part;
      Self->GetDrawItemsRange(LocalPageNo, s, e, part);
      lo = std::max(lo, s);
      hi = std::min(hi, e);
    }
  }
  int top = INT32_MAX, bottom = INT32_MIN;
  for (int k = lo; k <= hi; ++k) {
    TRVDrawLineInfo* d = Self->DrawItems->Get(k);
    const int t = Self->GetTransformedDItemTop(k);
    top = std::min(top, t - d->GetExtraSpaceAbove());
    bottom = std::max(bottom, t + d->Height + d->GetExtraSpaceBelow());
  }
  TRVScreenAndDevice sad;
  Self->InitScreenAndDevice(Self->GetCanvas(), sad);
  if (VerticalAnchor == rvvanParagraph && Self->GetRVStyle()) {
    TParaInfo* para = Self->GetRVStyle()->ParaStyles()->Items(Self->GetDisplayedParaNo(ItemNo));
    top -= Self->GetRVStyle()->GetAsDevicePixelsY(para->GetSpaceBefore(), &sad);
    bottom += Self->GetRVStyle()->GetAsDevicePixelsY(para->GetSpaceAfter(), &sad);
  }
  RectV = TRect(di->Left, top, di->Left + di->Width, bottom);
  int s = 0, e = 0, part = -1;
  if (pages > 0) PageRange(Self, LocalPageNo, s, e, part);
  const int dy = PageStartOf(Self, LocalPageNo, PageNo, pages > 0 && first != s && part >= 0);
  RectV.Top -= dy;
  RectV.Bottom -= dy;
  return true;
}

// The anchor in Target, which is Data itself or the printed copy of a sub-document (a table's
// cell, at any depth) of a split item on Data's page LocalPageNo: its rectangle in that page's
// coordinates. The copy's own page there is the one its item's part shows. For an anchor in a
// cell, InCell is set and Cell and Content receive the innermost cell's rectangle and its text
// area on the page.
bool AnchorThrough(TCustomMultiPagePtblRVData* Data, TCustomMultiPagePtblRVData* Target, int ItemNo, int VerticalAnchor,
                   int LocalPageNo, int PageNo, TRect& RectV, bool& InCell, TRect& Cell, TRect& Content, int Depth) {
  if (!Data->DrawItems) return false;
  if (Data == Target) return AnchorAmongDrawItems(Data, ItemNo, VerticalAnchor, LocalPageNo, PageNo, RectV);
  if (Depth > RVMaxNestingDepth) return false;
  if (Data->PagesCount() > 0 && Data->PagesCount() < LocalPageNo) return false;
  int s = 0, e = 0, part = -1;
  PageRange(Data, LocalPageNo, s, e, part);
  for (int j = s; j <= e; ++j) {
    auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(Data->DrawItems->Get(j));
    if (!m) continue;
    const int partNo = j == s && part >= 0 ? part : (m->PartsList.empty() ? -1 : 0);
    for (int loc = 0; loc < m->GetSubDocLocationCount(); ++loc) {
      TCustomMultiPagePtblRVData* copy = m->GetPrintableRVDataFor(loc);
      TRect inner, outer;
      TPoint origin;
      if (!copy || !m->GetSubDocCoords(loc, partNo, inner, outer, origin)) continue;
      TRect r;
      if (!AnchorThrough(copy, Target, ItemNo, VerticalAnchor, m->GetLocalPageNoFor(loc, partNo), PageNo, r, InCell,
                         Cell, Content, Depth + 1))
        continue;
      const int top = Data->GetTransformedDItemTop(j) -
                      PageStartOf(Data, LocalPageNo, PageNo, Data->PagesCount() > 0 && j != s && part >= 0);
      auto moved = [](TRect R, int DX, int DY) { return TRect(R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY); };
      RectV = moved(r, m->Left + origin.X, top + origin.Y);
      if (copy == Target) {
        // The item's own cell: its rectangles stand in the item's coordinates.
        InCell = true;
        Cell = moved(outer, m->Left, top);
        Content = moved(inner, m->Left, top);
      } else {
        Cell = moved(Cell, m->Left + origin.X, top + origin.Y);
        Content = moved(Content, m->Left + origin.X, top + origin.Y);
      }
      return true;
    }
  }
  return false;
}

}  // namespace

bool GetAnchorObjectCoords(TCustomMultiPagePtblRVData* Self, TCustomMultiPagePtblRVData* PtRVData, int ItemNo,
                           bool& IsInnermost, TRect& RectV, TRect& RectH, bool RelativeToCell, int VerticalAnchor,
                           int HorizontalAnchor, int LocalPageNo, int PageNo) {
  // A box in a table's cell is found through the table's part on the page, down to the cell's
  // printed copy that holds it.
  bool inCell = false;
  TRect cell(0, 0, 0, 0), content(0, 0, 0, 0);
  if (!AnchorThrough(Self, PtRVData, ItemNo, VerticalAnchor, LocalPageNo, PageNo, RectV, inCell, cell, content, 0))
    return false;
  RectH = RectV;
  // A box laid out in its cell: the cell, its text area and its padding stand for the page, its
  // text area and its margins.
  if (RelativeToCell && inCell) {
    TRVBoxPosition pos;
    pos.HorizontalAnchor = static_cast<TRVHorizontalAnchor>(HorizontalAnchor);
    pos.VerticalAnchor = static_cast<TRVVerticalAnchor>(VerticalAnchor);
    int a = 0, b = 0;
    if (CellReferenceH(pos, cell, content, PageNo % 2 == 1, a, b)) RectH.Left = a, RectH.Right = b;
    if (CellReferenceV(pos, cell, content, a, b)) RectV.Top = a, RectV.Bottom = b;
  }
  const int dx = Self->GetPrintableAreaLeft(PageNo);
  RectV.Left += dx;
  RectV.Right += dx;
  RectH.Left += dx;
  RectH.Right += dx;
  if (Self->GetRotation() != rvrotNone) RectV = RectH = TRect(0, 0, 0, 0);
  IsInnermost = !inCell;
  return true;
}

void RVPrepareSidenotes(TCustomMultiPagePtblRVData* Self, TCustomMainPtblRVData* PrintData, TRVHFType HFType) {
  TCustomRVData* src = Self->GetSourceRVDataForPrintingEx();
  auto* viewer = dynamic_cast<TCustomPrintableRV*>(Self->GetViroZere());
  TRVStyle* style = Self->GetRVStyle();
  if (!src || !viewer || !PrintData || !style) return;
  const bool hidden = src->GetOptions().Contains(rvoShowHiddenText);
  const bool isHF = dynamic_cast<TRVHeaderFooterRVData*>(Self) != nullptr;
  const TRVScreenAndDevice sad = PrintData->PrnSad;
  for (TRVSidenoteItemInfo* s = FindNoteOfClass<TRVSidenoteItemInfo>(src, nullptr, hidden); s;
       s = FindNoteOfClass<TRVSidenoteItemInfo>(src, s, hidden)) {
    int itemNo = -1, rootItemNo = -1;
    TCustomRVFormattedData* holder = HolderOf(src, s, itemNo, rootItemNo);
    if (!holder) continue;
    int page = 1, localPage = 1, localCount = 1;
    TCustomMultiPagePtblRVData* pt = Self;
    if (!Self->GetPageNo(holder, itemNo, 0, src, page, localPage, localCount, pt)) {
      if (!isHF) continue;
      page = localPage = localCount = 1;
      pt = Self;
    }
    // A box in a cell stands on the page that shows its anchor; the page is Self's own there. One in
    // a table's heading row stands again on each later page that repeats the row.
    const bool inCell = pt != Self;
    if (inCell) {
      if (isHF) localCount = 1;
      localPage = isHF ? 1 : page;
    }
    if (isHF) page = HFType == rvhftNormal ? 3 : HFType == rvhftFirstPage ? 1 : 2;
    const TRVBoxProperties& box = s->BoxProperties;
    const TRVBoxPosition& pos = s->BoxPosition;
    const int padL = ScreenToDeviceX(const_cast<TRVBoxProperties&>(box).GetTotalLeftPadding(style), sad);
    const int padR = ScreenToDeviceX(const_cast<TRVBoxProperties&>(box).GetTotalRightPadding(style), sad);
    const int padT = ScreenToDeviceY(const_cast<TRVBoxProperties&>(box).GetTotalTopPadding(style), sad);
    const int padB = ScreenToDeviceY(const_cast<TRVBoxProperties&>(box).GetTotalBottomPadding(style), sad);
    for (int k = 0; k < localCount; ++k) {
      const int P = page + k;
      const bool odd = P % 2 == 1;
      const TPageFrame f(PrintData, P);
      ShowNoteNumber(s->GetDocument(), s->GetNoteText());
      auto note = std::make_unique<TRVSidenotePtblRVData>(viewer, Self, s->GetDocument());
      note->ParentDrawsBack = true;
      note->Transparent = box.Background.Color == clNone || box.Background.Opacity < 100000;
      note->FColor = box.Background.Color;
      note->Sidenote = s;
      note->SidenoteItemRVData = pt;
      note->SidenoteItemNo = itemNo;
      note->SidenoteRootItemNo = rootItemNo;
      note->Width = std::max(BoxWidth(box, f, odd, style, sad) - padL - padR, 0);
      note->Height = 1;
      note->Format(/*NoCaching=*/false);
      note->Height = note->DocumentHeight;
      int H = note->DocumentHeight, S = 0;
      if (box.HeightType != rvbhtAuto) {
        H = std::max(BoxHeight(box, f, style, sad) - padT - padB, 0);
        S = box.VAlign == tlTop ? 0 : H - note->DocumentHeight;
        if (box.VAlign == tlCenter) S /= 2;
        if (S < 0) S = 0;
      }
      TRect rv(0, 0, 0, 0), rh(0, 0, 0, 0);
      bool innermost = false;
      // A box laid out in its cell takes the edges of the page, its text area and its margins from
      // the cell.
      int a = 0, b = 0;
      const bool byCell = inCell && pos.RelativeToCell;
      const bool needH = pos.HorizontalAnchor == rvhanCharacter || (byCell && CellReferenceH(pos, {}, {}, odd, a, b));
      const bool needV = pos.VerticalAnchor == rvvanLine || pos.VerticalAnchor == rvvanParagraph ||
                         (byCell && CellReferenceV(pos, {}, {}, a, b));
      bool found = false;
      if (needH || needV || (inCell && k > 0))
        found = GetAnchorObjectCoords(Self, pt, itemNo, innermost, rv, rh, pos.RelativeToCell, pos.VerticalAnchor,
                                      pos.HorizontalAnchor, isHF ? localPage : P, P);
      // A later page that does not show the box's cell has no box.
      if (k > 0 && inCell && !found) continue;
      // Horizontal reference edges.
      int A = 0, B = 0;
      if (needH && found) {
        A = rh.Left;
        B = rh.Right;
      } else {
        switch (pos.HorizontalAnchor) {
          case rvhanPage: A = -f.PhysLeft; B = f.PageWidth + f.PhysRight; break;
          case rvhanMainTextArea: A = f.AreaLeft; B = f.AreaLeft + f.AreaWidth; break;
          case rvhanLeftMargin: A = -f.PhysLeft; B = f.AreaLeft; break;
          case rvhanRightMargin: A = f.AreaLeft + f.AreaWidth; B = f.PageWidth + f.PhysRight; break;
          case rvhanInnerMargin:
          case rvhanOuterMargin:
            if ((pos.HorizontalAnchor == rvhanInnerMargin) == odd) {
              A = -f.PhysLeft;
              B = f.AreaLeft;
            } else {
              A = f.AreaLeft + f.AreaWidth;
              B = f.PageWidth + f.PhysRight;
            }
            break;
          case rvhanCharacter: break;
        }
      }
      int left = PlaceAlong(A, B, pos.HorizontalPositionKind, style->GetAsDevicePixelsX(pos.HorizontalOffset, &sad),
                            pos.HorizontalOffset, pos.HorizontalAlignment, padL, padR, note->Width);
      if (needV && found) {
        A = rv.Top;
        B = rv.Bottom;
      } else {
        switch (pos.VerticalAnchor) {
          case rvvanPage: A = -f.PhysTop; B = f.PageHeight + f.PhysBottom; break;
          case rvvanMainTextArea: A = f.TopMargin; B = f.TopMargin + f.ContentHeight; break;
          case rvvanTopMargin: A = -f.PhysTop; B = f.TopMargin; break;
          case rvvanBottomMargin: A = f.TopMargin + f.ContentHeight; B = f.PageHeight + f.PhysBottom; break;
          default: A = B = 0; break;
        }
      }
      int top = PlaceAlong(A, B, pos.VerticalPositionKind, style->GetAsDevicePixelsY(pos.VerticalOffset, &sad),
                           pos.VerticalOffset, pos.VerticalAlignment, padT, padB, H);
      left = HoldOnPaper(left, note->Width, padL, padR, -f.PhysLeft, f.PageWidth + f.PhysRight);
      top = HoldOnPaper(top, H, padT, padB, -f.PhysTop, f.PageHeight + f.PhysBottom);
      note->FullRect = TRect(left, top, left + note->Width, top + H);
      note->Left = note->FullRect.Left;
      note->Top = note->FullRect.Top + S;
      // The list of page P: the header's or footer's own, else the page's.
      TRVSidenoteList* list = nullptr;
      if (auto* hf = dynamic_cast<TRVHeaderFooterRVData*>(Self)) {
        if (!hf->Sidenotes) hf->Sidenotes = std::make_unique<TRVSidenoteList>();
        list = hf->Sidenotes.get();
      } else if (Self->Pages && P >= 1 && P <= Self->Pages->Count()) {
        TRVPageInfo* pg = Self->Pages->GetItem(P - 1);
        if (!pg->Sidenotes) pg->Sidenotes = std::make_unique<TRVSidenoteList>();
        list = pg->Sidenotes.get();
      }
      if (list) list->Add(note.release());
    }
  }
}

void RVDrawSidenotes(TCustomMultiPagePtblRVData* Self, TCanvas* Canvas, int PageNo, bool PostFormat,
                     bool PositionInText, bool Correction, bool Preview, bool Printing, int GlobalPageNo) {
  TRVSidenoteList* list = Self->GetSidenoteList(PageNo);
  TRVStyle* style = Self->GetRVStyle();
  if (!list || !style || !Canvas) return;
  int minItem = 0, maxItem = 0;
  Self->GetPrintableItemsRange(minItem, maxItem);
  TRVScreenAndDevice sad;
  Self->InitScreenAndDevice(Canvas, sad);
  TCustomPrintableRVData* owner = Self;
  if (dynamic_cast<TRVHeaderFooterRVData*>(Self))
    if (auto* p = dynamic_cast<TCustomPrintableRVData*>(Self->GetParentData())) owner = p;
  TRVGraphicInterface* gi = style->GetGraphicInterface();
  const TRVColorMode colorMode = Self->GetColorMode();
  for (int k = 0; k < list->Count(); ++k) {
    auto* note = dynamic_cast<TRVSidenotePtblRVData*>(list->Get(k));
    if (!note || !note->Sidenote) continue;
    if ((note->Sidenote->BoxPosition.PositionInText == rvpitAboveText) != PositionInText) continue;
    // The boxes of the printed range: of its items and of the cells of its tables.
    const int rootItem = note->SidenoteRootItemNo;
    if (rootItem < minItem || rootItem > maxItem) continue;
    TRect R = note->FullRect;
    owner->FTextBoxItem = note->Sidenote;
    TRVBoxProperties& box = note->Sidenote->BoxProperties;
    box.Background.PrepareDrawSaD(R, style, sad);
    if (box.Background.IsSemitransparent()) {
      TRect screen = R;
      DeviceToScreenRect(screen, sad);
      auto bmp = std::make_unique<TBitmap>();
      bmp->SetPixelFormat(pf32bit);
      bmp->SetSize(std::max(screen.Width(), 1), std::max(screen.Height(), 1));
      owner->DrawBackToBitmapEx(DeviceToScreenX(R.Left - owner->GetPrintableAreaLeft(GlobalPageNo), sad),
                                DeviceToScreenY(R.Top - owner->GetPrintableAreaTop(GlobalPageNo), sad), bmp.get(), sad,
                                -1, /*RelativeToItem=*/false, /*AllowBitmaps=*/true,
                                /*ParentAllowBitmaps=*/true, GlobalPageNo);
      box.Background.Draw(TRect(0, 0, bmp->GetWidth(), bmp->GetHeight()), bmp->GetCanvas(), /*Printing=*/false,
                          colorMode, gi, /*UseOpacity=*/true);
      Canvas->StretchDraw(R, bmp.get());
    } else {
      box.Background.Draw(R, Canvas, Printing, colorMode, gi, /*UseOpacity=*/false);
    }
    HRGN rgn = nullptr;
    bool rgnValid = false;
    // A box of a fixed height lower than its text lets the text run on below it: none of it is cut.
    const int bottom = std::max(R.Bottom, note->Top + note->DocumentHeight);
    gi->IntersectClipRectEx(Canvas, R.Left, R.Top, R.Right, bottom, rgn, rgnValid);
    try {
      if (PostFormat) note->PostFormat(GlobalPageNo);
      note->DrawPage(1, GlobalPageNo, Canvas, Printing, Preview, Correction);
    } catch (...) {
      gi->RestoreClipRgn(Canvas, rgn, rgnValid);
      owner->FTextBoxItem = nullptr;
      throw;
    }
    gi->RestoreClipRgn(Canvas, rgn, rgnValid);
    box.Border.DrawSaD(note->FullRect, Canvas, style, sad, colorMode, gi);
  }
  owner->FTextBoxItem = nullptr;
}
