// Sidenotes and text boxes: placing a box against its anchor, fixed sizes and the vertical offset
// of a body in a taller box, the border band and resize markers under the mouse, clipping the caret
// by boxes above the text, turning a drag into position properties, the layer record, and the
// boxes painted in their layers against a kept reference picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "NotesTestUtil.h"
#include "engine/styles/RVStyle.h"
#include "pagelayout/SRVPaintRects.h"
#include "pagelayout/SRVSubDocuments.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Pictures.h"
#include "platform/graphics/Png.h"
#include "support/PixelCompare.h"

namespace {

TRVStyle* Sheet(TNotesDoc& t) { return t.Main->GetStyle(); }

// A rectangle as a failure shows it.
std::string RectText(const TRect& R) {
  return "(" + std::to_string(R.Left) + ", " + std::to_string(R.Top) + ", " + std::to_string(R.Right) + ", " +
         std::to_string(R.Bottom) + ")";
}

// A sidenote with a body of Lines lines; its record made and its page set.
TRVSidenoteItemInfo* Side(TNotesDoc& t, int Lines = 1) {
  auto* n = t.Note<TRVSidenoteItemInfo>(Lines);
  t.SRV->GetNoteRecord(n, true)->PageNo = 1;
  return n;
}

// Page PageNo as the editor paints it at 100 % on white, in page pixels.
std::unique_ptr<TBitmap> PaintedPage(TNotesDoc& t, int PageNo) {
  const int w = t.SRV->GetPageWidth100Pix(), h = t.SRV->GetPageHeight100Pix();
  auto page = std::make_unique<TBitmap>(w, h);
  page->GetCanvas()->Brush().SetColor(clWhite);
  page->GetCanvas()->FillRect(TRect(0, 0, w, h));
  t.SRV->DrawPageEx(PageNo, w, h, 0, 0, page->GetCanvas(), TRect(0, 0, w, h), /*PageNoVisible=*/false,
                    /*ClipMargins=*/false, /*Printing=*/false, /*UseWordPainters=*/true, /*ForMetafile=*/false, 0);
  page->Flush();
  return page;
}

}  // namespace

TEST(Sidenotes, PlacementAgainstTheAnchor) {
  TNotesDoc t;
  t.Para(u"text");
  TRVStyle* st = Sheet(t);
  struct TCase {
    const char* Name;
    TRVFloatPositionKind Kind;
    int AlignOrOffset;
    TRect Ref;
    int Width;
    int Left;
  };
  const int abs40 = static_cast<int>(st->GetAsPixels(st->PixelsToUnits(40)));
  const TCase Cases[] = {
      {"centred, halves toward zero", rvfpkAlignment, rvfphalCenter, TRect(10, 0, 301, 0), 100, 105},
      {"left aligned", rvfpkAlignment, rvfphalLeft, TRect(10, 0, 301, 0), 100, 10},
      {"right aligned", rvfpkAlignment, rvfphalRight, TRect(10, 0, 301, 0), 100, 201},
      {"percent 50000 of 0..600", rvfpkPercentPosition, 50000, TRect(0, 0, 600, 0), 80, 300},
      {"percent rounds half to even", rvfpkPercentPosition, 50000, TRect(0, 0, 5, 0), 1, 2},
      {"absolute offset in the sheet's units", rvfpkAbsPosition, static_cast<int>(st->PixelsToUnits(40)),
       TRect(7, 0, 100, 0), 30, 7 + abs40},
  };
  auto* n = Side(t);
  for (const TCase& c : Cases) {
    n->BoxPosition.HorizontalPositionKind = c.Kind;
    n->BoxPosition.VerticalPositionKind = c.Kind;
    if (c.Kind == rvfpkAlignment) {
      n->BoxPosition.HorizontalAlignment = static_cast<TRVFloatHorizontalAlignment>(c.AlignOrOffset);
      n->BoxPosition.VerticalAlignment = static_cast<TRVFloatVerticalAlignment>(c.AlignOrOffset);
    } else {
      n->BoxPosition.HorizontalOffset = n->BoxPosition.VerticalOffset = c.AlignOrOffset;
    }
    TRect box(0, 0, c.Width, 17);
    t.SRV->CalculateSideNotePositionH(n, c.Ref, box);
    EXPECT_EQ(box.Left, c.Left) << c.Name;
    EXPECT_EQ(box.Width(), c.Width) << c.Name;
    // The same rule vertically, on the transposed anchor.
    TRect tall(0, 0, 17, c.Width);
    t.SRV->CalculateSideNotePositionV(n, TRect(0, c.Ref.Left, 0, c.Ref.Right), tall);
    EXPECT_EQ(tall.Top, c.Left) << c.Name;
    EXPECT_EQ(tall.Height(), c.Width) << c.Name;
  }
}

TEST(Sidenotes, FixedSizesMarginAnchorsAndTheBodyOffsetInATallerBox) {
  TNotesDoc t(300, 30, 50);
  t.Para(u"text");
  auto* n = Side(t);
  t.Paginate();
  TSRVNoteInfo* r = t.SRV->GetNoteRecord(n, false);
  struct TCase {
    TRVHorizontalAnchor Anchor;
    int Page;
    int Left, Right;
  };
  for (const TCase& c : {TCase{rvhanInnerMargin, 3, 0, 30}, TCase{rvhanInnerMargin, 4, 350, 400},
                         TCase{rvhanOuterMargin, 3, 350, 400}, TCase{rvhanOuterMargin, 4, 0, 30},
                         TCase{rvhanPage, 3, 0, 400}, TCase{rvhanMainTextArea, 3, 30, 350}}) {
    n->BoxPosition.HorizontalAnchor = c.Anchor;
    r->PageNo = c.Page;
    TRect ref, item;
    ASSERT_TRUE(t.SRV->GetItemsCoords(n, ref, -1, item));
    EXPECT_EQ(ref.Left, c.Left) << c.Anchor << " page " << c.Page;
    EXPECT_EQ(ref.Right, c.Right) << c.Anchor << " page " << c.Page;
  }
  n->BoxProperties.WidthType = rvbwtRelInnerMargin;
  n->BoxProperties.Width = 100000;
  r->PageNo = 3;
  EXPECT_EQ(t.SRV->GetNoteFixedWidth(n), 30);
  r->PageNo = 4;
  EXPECT_EQ(t.SRV->GetNoteFixedWidth(n), 50);
  n->BoxProperties.HeightType = rvbhtRelPage;
  n->BoxProperties.Height = 50000;
  EXPECT_EQ(t.SRV->GetNoteFixedHeight(n), 150);
  n->BoxProperties.HeightType = rvbhtAuto;
  EXPECT_EQ(t.SRV->GetNoteFixedHeight(n), 0);
  EXPECT_EQ(t.SRV->GetNoteFixedHeight(t.Doc()->GetItem(0)), 0);

  // A box 200 high with a body 120 high: the free 80 pixels go by the vertical alignment.
  for (auto [align, voffs] : {std::pair{tlTop, 0}, std::pair{tlCenter, 40}, std::pair{tlBottom, 80}}) {
    n->BoxProperties.VAlign = align;
    t.SRV->SetNoteHeight(n, 200, 120);
    auto* s = static_cast<TSRVSideNoteInfo*>(r);
    EXPECT_EQ(s->VOffs, voffs) << align;
    EXPECT_EQ(s->Coords.Height(), 200);
    EXPECT_FALSE(s->IsHeader || s->IsFooter);
  }
  // Measured: a fixed height keeps the box, the body sits by VAlign.
  n->BoxProperties.HeightType = rvbhtAbsolute;
  n->BoxProperties.Height = static_cast<int>(Sheet(t)->PixelsToUnits(200));
  n->BoxProperties.VAlign = tlBottom;
  ASSERT_TRUE(t.SRV->UpdateNoteEx2(n, false));
  auto* s = static_cast<TSRVSideNoteInfo*>(r);
  EXPECT_EQ(s->SRVHeight, 200);
  EXPECT_GT(s->VOffs, 0);
  EXPECT_LT(s->VOffs, 200);
}

TEST(Sidenotes, BorderBandMarkersAndTheCaretClip) {
  TNotesDoc t;
  t.Para(u"text");
  auto* n = Side(t);
  ASSERT_EQ(t.Paginate(), 1);
  ASSERT_EQ(t.SRV->PageNoteStart[0], n);
  auto* r = static_cast<TSRVSideNoteInfo*>(t.SRV->GetNoteRecord(n, false));
  r->Coords = TRect(100, 100, 200, 160);
  const TRect pc = t.SRV->Pages.GetPageClientRect(1);
  auto at = [&](int X, int Y) {
    int page = 0;
    TCustomRVItemInfo* s = nullptr;
    return t.SRV->IsSideNoteAtBounds(pc.Left + X, pc.Top + Y, page, s) && s == n;
  };
  TRVStyle* st = n->GetDocument()->GetRVStyle();
  for (auto [border, band] : {std::pair{1, 3}, std::pair{6, 6}}) {
    n->BoxProperties.Border.Width = static_cast<int>(st->PixelsToUnits(border));
    EXPECT_TRUE(at(100 + band - 1, 130)) << border;
    EXPECT_FALSE(at(100 + band, 130)) << border;
    // At the bottom the inner rectangle reaches one pixel further.
    EXPECT_TRUE(at(150, 160 - band + 1)) << border;
    EXPECT_FALSE(at(150, 160 - band)) << border;
  }
  EXPECT_FALSE(at(99, 130));
  EXPECT_EQ(t.SRV->GetSidenoteAt(pc.Left + 150, pc.Top + 130), n);
  EXPECT_EQ(t.SRV->GetSidenoteAt(pc.Left + 200, pc.Top + 130), nullptr);  // right edge excluded

  bool l, rt, tp, b, lt, lb, rtp, rb;
  TCustomRVItemInfo* s = nullptr;
  int page = 0;
  EXPECT_TRUE(t.SRV->IsSideNoteAtMarker(pc.Left + 149, pc.Top + 100, s, page, l, rt, tp, b, lt, lb, rtp, rb));
  EXPECT_TRUE(tp);
  EXPECT_FALSE(b || l);
  EXPECT_TRUE(t.SRV->IsSideNoteAtMarker(pc.Left + 149, pc.Top + 159, s, page, l, rt, tp, b, lt, lb, rtp, rb));
  EXPECT_TRUE(b);
  EXPECT_TRUE(t.SRV->IsSideNoteAtMarker(pc.Left + 198, pc.Top + 158, s, page, l, rt, tp, b, lt, lb, rtp, rb));
  EXPECT_TRUE(rb);
  EXPECT_FALSE(t.SRV->IsSideNoteAtMarker(pc.Left + 120, pc.Top + 100, s, page, l, rt, tp, b, lt, lb, rtp, rb));
  EXPECT_EQ(s, nullptr);

  // The caret against a box above the text on the current page.
  t.SRV->Pages.CurrentPage = 1;
  TRect inside(pc.Left + 120, pc.Top + 110, pc.Left + 121, pc.Top + 130);
  EXPECT_FALSE(t.SRV->ClipRectBySidenotes(inside));
  EXPECT_EQ(inside, TRect(0, 0, 0, 0));
  TRect reaching(pc.Left + 120, pc.Top + 90, pc.Left + 121, pc.Top + 110);
  EXPECT_TRUE(t.SRV->ClipRectBySidenotes(reaching));
  EXPECT_EQ(reaching.Bottom, pc.Top + 100);
  n->BoxPosition.PositionInText = rvpitBelowText;
  TRect below(pc.Left + 120, pc.Top + 110, pc.Left + 121, pc.Top + 130);
  EXPECT_TRUE(t.SRV->ClipRectBySidenotes(below));
  EXPECT_EQ(below.Top, pc.Top + 110);
}

TEST(Sidenotes, DraggingTheLeftEdgeWritesPositionAndWidthAsOneUndoStep) {
  TNotesDoc t;
  t.Para(u"text");
  auto* n = Side(t);
  n->BoxPosition.HorizontalAnchor = rvhanPage;
  n->BoxPosition.HorizontalPositionKind = rvfpkAlignment;
  t.Paginate();
  t.Main->ClearUndo();
  auto* r = static_cast<TSRVSideNoteInfo*>(t.SRV->GetNoteRecord(n, false));
  TRect moved = r->Coords;
  moved.Left -= 20;
  t.SRV->SetSideNoteRect(n, moved);
  TRVStyle* st = n->GetDocument()->GetRVStyle();
  EXPECT_EQ(n->BoxPosition.HorizontalPositionKind, rvfpkAbsPosition);
  EXPECT_EQ(static_cast<int>(st->GetAsPixels(n->BoxPosition.HorizontalOffset)), moved.Left);
  EXPECT_EQ(n->BoxProperties.WidthType, rvbwtAbsolute);
  EXPECT_EQ(static_cast<int>(st->GetAsPixels(n->BoxProperties.Width)), moved.Width());
  EXPECT_EQ(t.Main->UndoAction(), rvutModifyItem);
  t.Main->Undo();
  EXPECT_EQ(t.Main->UndoAction(), rvutNone);
  EXPECT_EQ(n->BoxPosition.HorizontalPositionKind, rvfpkAlignment);
  // The same rectangle again writes nothing.
  t.Main->ClearUndo();
  t.SRV->SetSideNoteRect(n, r->Coords);
  EXPECT_EQ(t.Main->UndoAction(), rvutNone);
}

TEST(Sidenotes, LayerRecordDrawsLowerLayersAndTheOtherBoxesOfItsOwn) {
  TNotesDoc t;
  TRVSidenoteItemInfo* a = t.Note<TRVSidenoteItemInfo>();
  TRVSidenoteItemInfo* b = t.Note<TRVSidenoteItemInfo>();
  TSRVBackgroundDrawState limit(t.SRV.get());
  limit.DrawState = srvbdsSidenotes1;
  limit.SideNote = a;
  struct TCase {
    TRVBackgroundDrawState Cur;
    TCustomRVItemInfo* Note;
    bool Allowed, Draw;
  };
  for (const TCase& c : {TCase{srvbdsHeaderSidenotes1, b, true, true}, TCase{srvbdsHeaderAndFooter, b, true, true},
                         TCase{srvbdsSidenotes1, b, true, true}, TCase{srvbdsSidenotes1, a, true, false},
                         TCase{srvbdsMainDocument, b, false, false}, TCase{srvbdsSidenotes2, b, false, false}}) {
    t.SRV->SetBackgroundDrawStateLayer(c.Cur);
    t.SRV->GetBackgroundDrawState()->SideNote = c.Note;
    EXPECT_EQ(limit.IsDrawingAllowed(), c.Allowed) << c.Cur;
    EXPECT_EQ(limit.ShouldDrawSidenote(), c.Draw) << c.Cur;
  }
  limit.DrawState = srvbdsMainDocument;
  t.SRV->SetBackgroundDrawStateLayer(srvbdsMainDocument);
  EXPECT_FALSE(limit.IsDrawingAllowed());  // the text layer itself is not drawn behind a box
}

namespace {

// A page with one box below the text (yellow) and one above (cyan, overlapping it), painted layer
// by layer on a white page.
struct TBoxesPage {
  TNotesDoc t;
  TRVSidenoteItemInfo* Below;
  TRVSidenoteItemInfo* Above;
  TBitmap Bmp{400, 300};
  TBoxesPage() {
    t.Para(u"text");
    Below = Box(60, 60, 120, clYellow, rvpitBelowText, u"below");
    Above = Box(120, 100, 140, clAqua, rvpitAboveText, u"above");
    t.Paginate();
  }
  TRVSidenoteItemInfo* Box(int Left, int Top, int Width, TColor Color, TRVFloatPositionInText Layer,
                           const std::u16string& Word) {
    auto* n = t.Note<TRVSidenoteItemInfo>(2, Word);
    TRVStyle* st = t.Main->GetStyle();
    n->BoxPosition.HorizontalAnchor = rvhanPage;
    n->BoxPosition.VerticalAnchor = rvvanPage;
    n->BoxPosition.HorizontalOffset = static_cast<int>(st->PixelsToUnits(Left));
    n->BoxPosition.VerticalOffset = static_cast<int>(st->PixelsToUnits(Top));
    n->BoxPosition.PositionInText = Layer;
    n->BoxProperties.Width = static_cast<int>(st->PixelsToUnits(Width));
    n->BoxProperties.Background.Color = Color;
    return n;
  }
  void Paint() {
    TCanvas* c = Bmp.GetCanvas();
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(clWhite);
    c->FillRect(TRect(0, 0, 400, 300));
    const TRect page(0, 0, 400, 300);
    for (TRVFloatPositionInText layer : {rvpitBelowText, rvpitAboveText})
      t.SRV->DrawSideNotes(c, 1, false, t.Main, layer, 0, 0, 1, 1, false, false, page, page);
    Bmp.Flush();
  }
};

}  // namespace

TEST(SidenotePainting, BoxesPaintInTheirLayersLikeTheKeptPicture) {
  TBoxesPage p;
  p.t.SRV->SetClipFloatingObjects(srvcfoAlways);
  p.Paint();
  // The box above the text covers the one below where they overlap.
  auto* above = static_cast<TSRVSideNoteInfo*>(p.t.SRV->GetNoteRecord(p.Above, false));
  auto* below = static_cast<TSRVSideNoteInfo*>(p.t.SRV->GetNoteRecord(p.Below, false));
  ASSERT_GT(below->Coords.Bottom, above->Coords.Top);
  EXPECT_EQ(p.Bmp.GetPixel(above->Coords.Left + 3, above->Coords.Top + 3) & 0xFFFFFF,
            static_cast<std::uint32_t>(clAqua) & 0xFFFFFF);
  EXPECT_EQ(p.Bmp.GetPixel(below->Coords.Left + 3, below->Coords.Top + 3) & 0xFFFFFF,
            static_cast<std::uint32_t>(clYellow) & 0xFFFFFF);
  // The bodies went back into their notes.
  EXPECT_EQ(p.Above->GetDocument()->ItemCount(), 2);

  EXPECT_TRUE(MatchesReferencePicture(p.Bmp, std::string(TAVRELO_TEST_DATA) + "/pagelayout/sidenote-boxes.png",
                                      "sidenote-boxes.png"));
}

TEST(SidenotePainting, ClippingAtThePageEdge) {
  struct TCase {
    TSRVClipFloatingObjects Rule;
    bool Printing;
    bool Cut;
  };
  for (const TCase& c : {TCase{srvcfoAlways, false, true}, TCase{srvcfoNever, false, false},
                         TCase{srvcfoAlways, true, false}}) {
    TBoxesPage p;
    p.t.SRV->SetClipFloatingObjects(c.Rule);
    p.t.SRV->SetStateFlag(srvs_Printing, c.Printing);
    auto* r = static_cast<TSRVSideNoteInfo*>(p.t.SRV->GetNoteRecord(p.Above, false));
    // The page stands at (0, 0, 300, 300) of a wider canvas: the box crosses its right edge.
    TCanvas* cv = p.Bmp.GetCanvas();
    cv->Brush().SetColor(clWhite);
    cv->FillRect(TRect(0, 0, 400, 300));
    const TRect page(0, 0, 200, 300);
    p.t.SRV->DrawSideNotes(cv, 1, false, p.t.Main, rvpitAboveText, 0, 0, 1, 1, false, c.Printing, page, page);
    p.Bmp.Flush();
    ASSERT_GT(r->Coords.Right, 210);
    const bool painted =
        (p.Bmp.GetPixel(205, r->Coords.Top + 3) & 0xFFFFFF) == (static_cast<std::uint32_t>(clAqua) & 0xFFFFFF);
    EXPECT_EQ(painted, !c.Cut) << c.Rule << " printing " << c.Printing;
    EXPECT_EQ(p.Bmp.GetPixel(195, r->Coords.Top + 3) & 0xFFFFFF, static_cast<std::uint32_t>(clAqua) & 0xFFFFFF);
  }
}

TEST(SidenotePainting, TheOpenBoxIsDrawnAboveTheTextWithAFrameAndPrintRangesSkipBoxes) {
  TBoxesPage p;
  TRVStyle* st = p.t.Main->GetStyle();
  p.Below->BoxProperties.Border.Style = rvbNone;
  p.Below->BoxProperties.Border.Width = 0;
  ASSERT_NE(p.t.SRV->StartEditNote(p.t.Doc(), p.t.Doc()->GetItemNo(p.Below), false), nullptr);
  auto* r = static_cast<TSRVSideNoteInfo*>(p.t.SRV->GetNoteRecord(p.Below, false));
  const std::uint32_t frame = static_cast<std::uint32_t>(st->FloatingLineColor) & 0xFFFFFF;
  auto paintLayer = [&](TRVFloatPositionInText Layer) {
    TCanvas* c = p.Bmp.GetCanvas();
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(clWhite);
    c->FillRect(TRect(0, 0, 400, 300));
    const TRect page(0, 0, 400, 300);
    p.t.SRV->DrawSideNotes(c, 1, false, p.t.Main, Layer, 0, 0, 1, 1, false, false, page, page);
    p.Bmp.Flush();
  };
  // Its own layer is below the text, but open it is drawn only above the text.
  paintLayer(rvpitBelowText);
  EXPECT_EQ(p.Bmp.GetPixel(r->Coords.Left + 3, r->Coords.Top + 3) & 0xFFFFFF, 0xFFFFFFu);
  paintLayer(rvpitAboveText);
  EXPECT_EQ(p.Bmp.GetPixel(r->Coords.Left + 3, r->Coords.Top + 3) & 0xFFFFFF,
            static_cast<std::uint32_t>(clYellow) & 0xFFFFFF);
  // No border of its own: a frame in the connector colour.
  EXPECT_EQ(p.Bmp.GetPixel(r->Coords.Left, r->Coords.Top + 5) & 0xFFFFFF, frame);
  p.t.SRV->ReturnToNote();

  // Printing items 0..0 only: the boxes' markers lie outside the range and are skipped.
  p.t.SRV->SetStateFlag(srvs_Printing, true);
  p.t.SRV->SetMinPrintedItemNo(0);
  p.t.SRV->SetMaxPrintedItemNo(0);
  TCanvas* c = p.Bmp.GetCanvas();
  c->Brush().SetColor(clWhite);
  c->FillRect(TRect(0, 0, 400, 300));
  const TRect page(0, 0, 400, 300);
  p.t.SRV->DrawSideNotes(c, 1, false, p.t.Main, rvpitAboveText, 0, 0, 1, 1, false, true, page, page);
  p.Bmp.Flush();
  auto* a = static_cast<TSRVSideNoteInfo*>(p.t.SRV->GetNoteRecord(p.Above, false));
  EXPECT_EQ(p.Bmp.GetPixel(a->Coords.Left + 3, a->Coords.Top + 3) & 0xFFFFFF, 0xFFFFFFu);
  p.t.SRV->SetMaxPrintedItemNo(-1);  // the whole document
  p.t.SRV->DrawSideNotes(c, 1, false, p.t.Main, rvpitAboveText, 0, 0, 1, 1, false, true, page, page);
  p.Bmp.Flush();
  EXPECT_EQ(p.Bmp.GetPixel(a->Coords.Left + 3, a->Coords.Top + 3) & 0xFFFFFF,
            static_cast<std::uint32_t>(clAqua) & 0xFFFFFF);
}

namespace sidenote_mouse {

TEST(SidenoteMouse, DraggingABoxByItsBorderMovesItAsOneUndoStep) {
  TNotesDoc t;
  t.Para(u"text");
  auto* n = t.Note<TRVSidenoteItemInfo>();
  n->BoxPosition.HorizontalAnchor = rvhanPage;
  n->BoxPosition.HorizontalPositionKind = rvfpkAlignment;
  t.Paginate();
  t.Main->ClearUndo();
  int page = -1;
  TRect box;
  ASSERT_TRUE(t.SRV->GetNoteCoords(n, page, -1, box));
  auto* r = static_cast<TSRVSideNoteInfo*>(t.SRV->GetNoteRecord(n, false));
  const TRect before = r->Coords;
  // The border's band, a quarter along the top edge (away from the markers).
  const TPoint at(box.Left + box.Width() / 4, box.Top + 1);
  t.SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y));
  ASSERT_TRUE(t.SRV->GetMouseSideNote().IsBounds);
  t.SRV->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(at.X + 15, at.Y + 10));
  t.SRV->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(at.X + 30, at.Y + 20));
  t.SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(at.X + 30, at.Y + 20));
  EXPECT_FALSE(t.SRV->GetMouseSideNote().Held());
  const double k = t.SRV->Pages.GetZoomPercent(page) / 100.0;
  EXPECT_EQ(r->Coords.Left, before.Left + SRVRound(30 / k));
  EXPECT_EQ(r->Coords.Width(), before.Width());
  EXPECT_EQ(t.Main->UndoAction(), rvutModifyItem);
  // A press outside every box holds none.
  t.SRV->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(2, 2));
  EXPECT_FALSE(t.SRV->GetMouseSideNote().Held());
  t.SRV->Perform(WM_LBUTTONUP, 0, MakeLParam(2, 2));
}

}  // namespace sidenote_mouse

namespace heading_row_boxes {

// A table of 30 rows under an opening line, its first row its heading row, runs over the next
// pages, which repeat the row at their top; a yellow text box laid out in the row's first cell
// stands with the row on every page that shows it. With mirrored margins, the left margin is the
// narrower one.
struct THeadingRowBox {
  TNotesDoc t;
  TRVTextBoxItemInfo* Box = nullptr;
  explicit THeadingRowBox(bool MirrorMargins = false) : t(300, 20, MirrorMargins ? 60 : 20) {
    t.Main->GetDocParameters()->MirrorMargins = MirrorMargins;
    t.Para(u"Opening");
    TRVTableItemInfo* table = t.Table(30, 2);
    table->SetHeadingRowCount(1);
    for (int r = 0; r < 30; ++r)
      for (int c = 0; c < 2; ++c) table->Cells(r, c)->AddNL(r == 0 ? u"Head" : u"Row", 0, 0);
    TRVStyle* st = Sheet(t);
    auto box = std::make_unique<TRVTextBoxItemInfo>(table->Cells(0, 0), 0, 1, /*AReset=*/false);
    box->GetDocument()->AddNL(u"Boxword", 0, 0);
    box->BoxProperties.WidthType = rvbwtAbsolute;
    box->BoxProperties.Width = st->PixelsToUnits(100);
    box->BoxProperties.Background.Color = clYellow;
    box->BoxPosition.RelativeToCell = true;
    box->BoxPosition.HorizontalAnchor = rvhanPage;
    box->BoxPosition.HorizontalPositionKind = rvfpkAbsPosition;
    box->BoxPosition.HorizontalOffset = st->PixelsToUnits(150);
    Box = box.get();
    table->Cells(0, 0)->AddItem(u"", std::move(box));
    t.Paginate();
  }
  // The yellow pixels page PageNo shows in Rect (control pixels, as GetBoxRectOnPage gives it).
  int YellowIn(int PageNo, const TRect& Rect) {
    const TRect pr = t.SRV->Pages.GetPageClientRect(PageNo);
    const double z = t.SRV->Pages.GetZoomPercent(PageNo) / 100.0;
    const std::unique_ptr<TBitmap> painted = PaintedPage(t, PageNo);
    const TBitmap& page = *painted;
    int n = 0;
    for (int y = SRVRound((Rect.Top - pr.Top) / z); y < SRVRound((Rect.Bottom - pr.Top) / z); ++y)
      for (int x = SRVRound((Rect.Left - pr.Left) / z); x < SRVRound((Rect.Right - pr.Left) / z); ++x)
        n += (page.GetPixel(x, y) & 0xFFFFFF) == (static_cast<std::uint32_t>(clYellow) & 0xFFFFFF);
    return n;
  }
};

// The box answers the mouse where the page shows it, on the table's first page and on a later one
// repeating the row: a click or a double click opens it there (its text edited where it shows, the
// box drawn open on that page), and a drag by its border moves it on every page that shows it, as
// one undo step; a press on a later page's box goes to the box, not to the text under it.
TEST(HeadingRowBoxes, TheBoxAnswersTheMouseOnEveryPageThatShowsIt) {
  enum TUse { Click, DoubleClick, Drag };
  for (const int page : {1, 2})
    for (const TUse use : {Click, DoubleClick, Drag}) {
      SCOPED_TRACE("page " + std::to_string(page) +
                   (use == Click         ? ", click"
                    : use == DoubleClick ? ", double click"
                                         : ", drag"));
      THeadingRowBox b;
      TSViroZereEdit& S = *b.t.SRV;
      ASSERT_GE(S.GetPageCount(), 2);
      int dy = 0;
      ASSERT_TRUE(S.IsRepeatedHeadingRowBox(b.Box, 2, dy));
      ASSERT_LT(dy, 0);  // the row stands higher on page 2 than below the opening line on page 1
      TRect box;
      ASSERT_TRUE(S.GetBoxRectOnPage(b.Box, page, box));
      ASSERT_GT(b.YellowIn(page, box), box.Width() * box.Height() / 2);
      b.t.Main->ClearUndo();
      if (use == Drag) {
        TRect other;
        ASSERT_TRUE(S.GetBoxRectOnPage(b.Box, 3 - page, other));
        const TPoint at(box.Left + box.Width() / 4, box.Top + 1);
        S.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y));
        ASSERT_TRUE(S.GetMouseSideNote().IsBounds);
        S.Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(at.X + 30, at.Y + 20));
        S.Perform(WM_LBUTTONUP, 0, MakeLParam(at.X + 30, at.Y + 20));
        S.Format();
        for (const int p : {page, 3 - page}) {
          TRect moved;
          ASSERT_TRUE(S.GetBoxRectOnPage(b.Box, p, moved));
          const TRect& before = p == page ? box : other;
          EXPECT_NEAR(moved.Left - before.Left, 30, 1) << "page " << p;
          EXPECT_NEAR(moved.Top - before.Top, 20, 1) << "page " << p;
        }
        EXPECT_EQ(b.t.Main->UndoAction(), rvutModifyItem);
        continue;
      }
      const TPoint at((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
      S.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y));
      S.Perform(WM_LBUTTONUP, 0, MakeLParam(at.X, at.Y));
      if (use == DoubleClick) {
        S.Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(at.X, at.Y));
        S.Perform(WM_LBUTTONUP, 0, MakeLParam(at.X, at.Y));
      }
      ProcessMessages(20);
      EXPECT_EQ(S.GetCurrentNote(), b.Box);
      ASSERT_NE(S.GetRVNote(), nullptr);
      EXPECT_EQ(S.GetActiveEditor(), S.GetRVNote());
      // Open, it is edited where it was pressed and drawn there.
      int notePage = 0;
      TRect open;
      ASSERT_TRUE(S.GetNoteCoords(b.Box, notePage, -1, open));
      EXPECT_EQ(notePage, page);
      EXPECT_EQ(open.TopLeft(), box.TopLeft());
      EXPECT_GT(b.YellowIn(page, box), box.Width() * box.Height() / 2);
    }
}

// A click on the heading row's text puts the caret into the row where the table's first page or a
// later page shows it (not into the rows the repeated row covers there, at the foot of the page
// before), and the row's box stays drawn on every page that
// shows it while its cell is edited.
TEST(HeadingRowBoxes, AClickOnTheRowsTextEditsTheRowAndItsBoxStaysInSight) {
  for (const int page : {1, 2}) {
    SCOPED_TRACE("page " + std::to_string(page));
    THeadingRowBox b;
    TSViroZereEdit& S = *b.t.SRV;
    auto* table = static_cast<TRVTableItemInfo*>(b.t.Doc()->GetItem(1));
    // On the word "Head" of the row's first cell, left of the box, which stands on its line.
    TRect box;
    ASSERT_TRUE(S.GetBoxRectOnPage(b.Box, page, box));
    const TRect pr = S.Pages.GetPageClientRect(page);
    const TPoint at(S.Pages.ClientRect.Left + pr.Left + S.Pages.GetLeftMarginPix(page) + 12, box.Top + 5);
    S.Perform(WM_MOUSEMOVE, 0, MakeLParam(at.X, at.Y));
    S.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y));
    S.Perform(WM_LBUTTONUP, 0, MakeLParam(at.X, at.Y));
    ProcessMessages(20);
    ASSERT_NE(table->GetInplaceEdit(), nullptr) << "the click did not open a cell";
    EXPECT_EQ(table->GetEditedCell(), table->Cells(0, 0));
    for (const int p : {1, 2}) {
      TRect shown;
      ASSERT_TRUE(S.GetBoxRectOnPage(b.Box, p, shown));
      EXPECT_GT(b.YellowIn(p, shown), shown.Width() * shown.Height() / 2) << "page " << p;
    }
  }
}

// With mirrored margins an even page draws its text, and the heading row it repeats, from its own
// left margin: the row's box stands with the row there, a drag there by nothing leaves it where it
// is, and one by some way moves it by that way on every page that shows it (not where the table's
// first page has it, nor by the difference of the margins).
TEST(HeadingRowBoxes, WithMirroredMarginsTheBoxStandsWithItsRowAndMovesThereAsFarAsTheMouse) {
  THeadingRowBox b(/*MirrorMargins=*/true);
  TSViroZereEdit& S = *b.t.SRV;
  ASSERT_GE(S.GetPageCount(), 2);
  int dy = 0;
  ASSERT_TRUE(S.IsRepeatedHeadingRowBox(b.Box, 2, dy));
  TRect one, two;
  ASSERT_TRUE(S.GetBoxRectOnPage(b.Box, 1, one));
  ASSERT_TRUE(S.GetBoxRectOnPage(b.Box, 2, two));
  const int left1 = one.Left - S.Pages.GetPageClientRect(1).Left, left2 = two.Left - S.Pages.GetPageClientRect(2).Left;
  // (The page draws its text from its own left margin.)
  const int shift = S.Pages.GetLeftMargin100Pix(2) - S.Pages.GetLeftMargin100Pix(1);
  ASSERT_NE(shift, 0) << "the margins mirror to the same place";
  EXPECT_EQ(left2 - left1, shift);
  EXPECT_GT(b.YellowIn(2, two), two.Width() * two.Height() / 2);

  for (const TPoint by : {TPoint(0, 0), TPoint(30, 20)}) {
    SCOPED_TRACE("dragged by " + std::to_string(by.X) + ", " + std::to_string(by.Y));
    TRect before[2];
    for (const int p : {1, 2}) ASSERT_TRUE(S.GetBoxRectOnPage(b.Box, p, before[p - 1]));
    const TPoint at(before[1].Left + before[1].Width() / 4, before[1].Top + 1);
    S.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y));
    ASSERT_TRUE(S.GetMouseSideNote().IsBounds);
    ASSERT_EQ(S.GetMouseSideNote().PageNo, 2);
    S.Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(at.X + by.X, at.Y + by.Y));
    S.Perform(WM_LBUTTONUP, 0, MakeLParam(at.X + by.X, at.Y + by.Y));
    S.Format();
    for (const int p : {1, 2}) {
      TRect moved;
      ASSERT_TRUE(S.GetBoxRectOnPage(b.Box, p, moved));
      EXPECT_EQ(moved.Left - before[p - 1].Left, by.X) << "page " << p;
      EXPECT_EQ(moved.Top - before[p - 1].Top, by.Y) << "page " << p;
    }
  }
}

}  // namespace heading_row_boxes

namespace band_boxes {

// Line, a table of one row of two cells padded 6 pixels with the word "Cell" in each and a box
// after the second cell's word, laid out in its cell 30 pixels in and 10 down, and After.
void AddCellBox(TCustomRVData* Doc, TRVStyle* St) {
  Doc->AddNL(u"Line", 0, 0);
  auto table = TRVTableItemInfo::CreateEx(1, 2, Doc);
  table->SetCellPadding(St->PixelsToUnits(6));
  for (int c = 0; c < 2; ++c) {
    table->Cells(0, c)->Clear();
    table->Cells(0, c)->AddNL(u"Cell", 0, 0);
  }
  auto box = std::make_unique<TRVTextBoxItemInfo>(table->Cells(0, 1), 0, 0, /*AReset=*/false);
  box->GetDocument()->AddNL(u"Boxword", 0, 0);
  box->SetSameAsPrev(true);
  box->BoxProperties.WidthType = rvbwtAbsolute;
  box->BoxProperties.Width = St->PixelsToUnits(60);
  TRVBoxPosition& pos = box->BoxPosition;
  pos.RelativeToCell = true;
  pos.HorizontalAnchor = rvhanPage;
  pos.HorizontalPositionKind = rvfpkAbsPosition;
  pos.HorizontalOffset = St->PixelsToUnits(30);
  pos.VerticalAnchor = rvvanPage;
  pos.VerticalPositionKind = rvfpkAbsPosition;
  pos.VerticalOffset = St->PixelsToUnits(10);
  table->Cells(0, 1)->AddItem(u"", std::move(box));
  Doc->AddItem(u"", std::move(table));
  Doc->AddNL(u"After", 0, 0);
}

// The box of AddCellBox's table, item 1 of Doc, on page 1: its rectangle and its marker's.
void CellBoxOnPage(TSViroZereEdit& S, TCustomRVData* Doc, TRect& Box, TRect& Marker) {
  auto* table = dynamic_cast<TRVTableItemInfo*>(Doc->GetItem(1));
  ASSERT_NE(table, nullptr);
  TRVTableCellData* cell = table->Cells(0, 1);
  TCustomRVItemInfo* box = cell->GetItem(cell->ItemCount() - 1);
  ASSERT_TRUE(SRVAsSidenote(box));
  S.GetRectNote(box, 1, Box, Marker, /*IsTableHeader=*/false);
}

// A box laid out in a table cell of the header or the footer stands within that cell on the page,
// as far from its marker as the same box in the same table of the main text: its position counts
// from the cell's edges (a band's cell gives its boxes a rectangle, a line and a character to
// stand by, so the box does not stand 30 and 10 pixels from the paper's corner, above the band).
TEST(BandBoxes, ABoxLaidOutInABandsCellStandsWithinTheCell) {
  TRect mainBox, mainMarker;
  {
    TNotesDoc t(600);
    AddCellBox(t.Doc(), Sheet(t));
    t.Paginate();
    ASSERT_NO_FATAL_FAILURE(CellBoxOnPage(*t.SRV, t.Doc(), mainBox, mainMarker));
  }
  for (const TSRVHeaderFooterType band : {srvhftNormalHeader, srvhftNormalFooter}) {
    const bool header = band == srvhftNormalHeader;
    SCOPED_TRACE(header ? "header" : "footer");
    TNotesDoc t(600);
    t.Para(u"Body");
    TSViroZereEdit& S = *t.SRV;
    TSRVSubDocumentRVData* doc = S.GetSubDocuments()->GetItems(band);
    doc->Clear();
    AddCellBox(doc, Sheet(t));
    S.GetSubDocuments()->SaveToSRV(band, /*ForPaint=*/false, /*ApplyFormatting=*/true);
    t.Paginate();
    // The band's editor holds the copy of the box that the page shows.
    TCustomViroZereEdit* E = header ? S.GetRVHeader() : S.GetRVFooter();
    ASSERT_NE(E, nullptr);
    TRect box, marker;
    ASSERT_NO_FATAL_FAILURE(CellBoxOnPage(S, E->GetRVData(), box, marker));
    EXPECT_EQ(box.Left - marker.Left, mainBox.Left - mainMarker.Left);
    EXPECT_EQ(box.Top - marker.Top, mainBox.Top - mainMarker.Top);
    EXPECT_EQ(box.Width(), mainBox.Width());
    if (header)
      EXPECT_LT(box.Top, S.Pages.GetHeaderOffs(1));
    else
      EXPECT_GE(box.Top, S.GetPageHeight100Pix() - S.Pages.GetFooterOffs(1));
  }
}

// A document of four pages whose band (the header or the footer) has a first-page, an even-page
// and a normal variant, each a line of text; the variant that page BoxPage shows holds a yellow
// text box set by the page's corner, within the band's room, and the band's editor holds the
// variant page Held shows while it is edited there.
struct TBandVariantBox {
  TNotesDoc t{300};
  bool Header;
  TBandVariantBox(bool AHeader, int BoxPage, int Held) : Header(AHeader) {
    t.SRV->SetBounds(0, 0, 620, 1400);  // the first four pages in view
    TRVDocParameters* dp = t.Main->GetDocParameters();
    dp->TitlePage = dp->FacingPages = true;
    for (int i = 0; i < 60; ++i) t.Para(u"A line of the main text");
    TRVStyle* st = Sheet(t);
    for (const int page : {1, 2, 3}) {
      TSRVSubDocumentRVData* doc = t.SRV->GetSubDocuments()->GetItems(Variant(page));
      doc->Clear();
      doc->AddNL(Header ? u"Head" : u"Foot", 0, 0);
      doc->SRVDocumentHeight = 16;
      if (page != BoxPage) continue;
      auto box = std::make_unique<TRVTextBoxItemInfo>(doc, 0, 0, /*AReset=*/false);
      box->GetDocument()->AddNL(u"Boxword", 0, 0);
      box->SetSameAsPrev(true);
      box->BoxProperties.WidthType = rvbwtAbsolute;
      box->BoxProperties.Width = st->PixelsToUnits(100);
      box->BoxProperties.Background.Color = clYellow;
      TRVBoxPosition& pos = box->BoxPosition;
      pos.HorizontalAnchor = rvhanPage;
      pos.HorizontalPositionKind = rvfpkAbsPosition;
      pos.HorizontalOffset = st->PixelsToUnits(150);
      pos.VerticalAnchor = Header ? rvvanTopMargin : rvvanBottomMargin;
      pos.VerticalPositionKind = rvfpkAlignment;
      pos.VerticalAlignment = Header ? rvfpvalTop : rvfpvalBottom;
      doc->AddItem(u"", std::move(box));
    }
    t.Paginate();
    t.SRV->FCurrentPage = Held;
    EXPECT_TRUE(t.SRV->StartEditing(Header ? srvrveHeader : srvrveFooter));
    t.SRV->Format();
  }
  TSRVHeaderFooterType Variant(int PageNo) const {
    const TSRVHeaderFooterType h[] = {srvhftFirstPageHeader, srvhftEvenPagesHeader, srvhftNormalHeader};
    const TSRVHeaderFooterType f[] = {srvhftFirstPageFooter, srvhftEvenPagesFooter, srvhftNormalFooter};
    return (Header ? h : f)[PageNo == 1 ? 0 : PageNo % 2 == 0 ? 1 : 2];
  }
  // The yellow that page PageNo shows, in page pixels (empty when none).
  TRect YellowOn(int PageNo) {
    t.SRV->FinishLayout();
    t.SRV->FinishPagination();
    const int w = t.SRV->GetPageWidth100Pix(), h = t.SRV->GetPageHeight100Pix();
    const std::unique_ptr<TBitmap> painted = PaintedPage(t, PageNo);
    const TBitmap& page = *painted;
    TRect r(w, h, 0, 0);
    int dark = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const TColor c = page.GetPixel(x, y) & 0xFFFFFF;
        dark += (c & 0xFF) < 100 && ((c >> 8) & 0xFF) < 100 && ((c >> 16) & 0xFF) < 100;
        if (c == (static_cast<TColor>(clYellow) & 0xFFFFFF))
          r = TRect(std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1));
      }
    EXPECT_GT(dark, 0) << "page " << PageNo << " was not drawn";
    return r.Left < r.Right ? r : TRect(0, 0, 0, 0);
  }
};

// Each page shows the box of the variant of the band that page shows, and the mouse takes a box
// on a page only where the page shows it: a box of the variant in the band's editor answers a
// press on its border and a double click there, and a page showing another variant shows no box
// of the editor's and lets no press or double click take one: such a page shows the box its band
// holds, not the one in the editor, and a press there does not drag the editor's box.
TEST(BandBoxes, EachPageShowsAndAnswersForTheBoxesOfTheVariantItShows) {
  for (const bool header : {true, false})
    for (const int boxPage : {1, 2, 3})
      for (const int held : {1, 2, 3})
        for (const int page : {1, 2, 3, 4}) {
          SCOPED_TRACE(std::string(header ? "header" : "footer") + ", the box in the variant of page " +
                       std::to_string(boxPage) + ", the editor holding that of page " + std::to_string(held) +
                       ", page " + std::to_string(page));
          TBandVariantBox b(header, boxPage, held);
          TSViroZereEdit& S = *b.t.SRV;
          ASSERT_GE(S.GetPageCount(), 4);
          ASSERT_EQ(header ? S.CurHType : S.CurFType, b.Variant(held));
          // Where the page that shows the box has it, as page pixels.
          const TRect shown = b.YellowOn(boxPage);
          EXPECT_GT(shown.Width(), 90) << "the box is not shown on its own page: " << RectText(shown);
          if (shown.Width() <= 90) continue;
          const bool shows = b.Variant(page) == b.Variant(boxPage);
          EXPECT_EQ(RectText(b.YellowOn(page)), RectText(shows ? shown : TRect(0, 0, 0, 0)));

          // The mouse on the box's top border (the yellow begins inside it) and in its middle,
          // where that page has it.
          const TRect pr = S.Pages.GetPageClientRect(page);
          const TRect box = SRVMovedRect(shown, pr.Left, pr.Top);
          const TPoint border(box.Left + box.Width() / 4, box.Top);
          const TPoint in(box.Left + box.Width() / 2, (box.Top + box.Bottom) / 2);
          const bool answers = shows && b.Variant(page) == b.Variant(held);
          int onPage = 0;
          TCustomRVItemInfo* hit = nullptr;
          EXPECT_EQ(S.IsSideNoteAtBounds(border.X, border.Y, onPage, hit), answers);
          EXPECT_EQ(hit != nullptr, answers);
          EXPECT_EQ(S.GetSidenoteAt(in.X, in.Y) != nullptr, answers);
          S.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(border.X, border.Y));
          EXPECT_EQ(S.GetMouseSideNote().IsBounds, answers);
          S.Perform(WM_LBUTTONUP, 0, MakeLParam(border.X, border.Y));
          S.Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(in.X, in.Y));
          S.Perform(WM_LBUTTONUP, 0, MakeLParam(in.X, in.Y));
          EXPECT_EQ(S.GetCurrentNote() != nullptr, answers);
        }
}

}  // namespace band_boxes
