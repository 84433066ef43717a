/*
 * Keeps a background image with its style and paints it, together with a colour, on screen, on a
 * page or on a printer. Screen drawing works relative to the rectangle being repainted and may use
 * a reduced copy of the image, while printing works in device pixels and composes bitmaps where
 * the output cannot take transparency. ImageCopy is shared by two uses, a thumbnail or a palette
 * copy, and FHasThumbnail tells which one it holds. Replacing the image or its palette drops that
 * copy, and a thumbnail is made again when a drawing needs it.
 */
#include "engine/layout/RVBack.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/document/CustomRVData.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVGrIn.h"
#include "engine/foundation/RVThumbnailMaker.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Pictures.h"

namespace {

// The limit concerns graphics drawn one by one; block copies of bitmaps are placed without it.
// Exactly 1000 tiles are still drawn.
constexpr int kMaxTiles = 1000;

// A range test, so it depends on the centred and corner styles standing next to each other in the
// enumeration.
bool IsCornerOrCentre(TBackgroundStyle s) { return s >= bsCentered && s <= bsBottomRight; }

bool IsBitmap(const TGraphic* g) { return g && g->InstanceOf(TBitmap::StaticClass()); }

// Calls Place for every position (in area coordinates) at which a tile or the single image of
// the style lies over the part R of an area of AreaW x AreaH. Tiles: columns and rows that R
// touches; tiles that follow the scroll position are shifted by (HOffs, VOffs). False when Limit
// is given and the tiles would exceed it (nothing is placed then).
bool ForEachPlacement(TBackgroundStyle Style, const TRect& R, int AreaW, int AreaH, int ImgW, int ImgH, int HOffs,
                      int VOffs, bool Limit, const std::function<void(int, int)>& Place) {
  // An image without size counts as done; it would otherwise be a division by zero below.
  if (ImgW <= 0 || ImgH <= 0) return true;
  switch (Style) {
    case bsTiled:
    case bsTiledAndScrolled: {
      const int h = Style == bsTiledAndScrolled ? HOffs : 0, v = Style == bsTiledAndScrolled ? VOffs : 0;
      // For R from 50 to 250, images 100 wide and a scroll offset of 30, the columns run from 80 /
      // 100 = 0 to 280 / 100 = 2, which puts tiles at -30, 70 and 170.
      const int c1 = (R.Left + h) / ImgW, c2 = (R.Right + h) / ImgW;
      const int r1 = (R.Top + v) / ImgH, r2 = (R.Bottom + v) / ImgH;
      // The product is computed in 64 bits, as the number of tiles of a tiny image over a large
      // area can exceed an int.
      if (Limit && static_cast<long long>(c2 - c1 + 1) * (r2 - r1 + 1) > kMaxTiles) return false;
      for (int j = r1; j <= r2; ++j)
        for (int i = c1; i <= c2; ++i) Place(i * ImgW - h, j * ImgH - v);
      return true;
    }
    case bsCentered: Place((AreaW - ImgW) / 2, (AreaH - ImgH) / 2); return true;
    case bsTopLeft: Place(0, 0); return true;
    case bsTopRight: Place(AreaW - ImgW, 0); return true;
    case bsBottomLeft: Place(0, AreaH - ImgH); return true;
    case bsBottomRight: Place(AreaW - ImgW, AreaH - ImgH); return true;
    default: return true;
  }
}

// A bitmap of Graphic for printing: the graphic itself when it is one, else a bitmap assigned from
// it, else one of its size onto which it is drawn. Owned is set when a new bitmap was made.
TBitmap* BitmapForPrinting(TGraphic* Graphic, std::unique_ptr<TBitmap>& Owned) {
  // Here the result still belongs to the caller of the function and Owned stays empty. In the
  // other cases Owned must outlive the use of the returned pointer.
  if (IsBitmap(Graphic)) return static_cast<TBitmap*>(Graphic);
  Owned = std::make_unique<TBitmap>();
  try {
    Owned->Assign(Graphic);
  } catch (...) {
    RVRethrowUnlessDataError();
    // A fresh bitmap replaces the one whose assignment failed. An error while drawing onto it goes
    // on to the caller.
    Owned = std::make_unique<TBitmap>(Graphic->GetWidth(), Graphic->GetHeight());
    Owned->GetCanvas()->Draw(0, 0, Graphic);
  }
  return Owned.get();
}

}  // namespace

TBackgroundStyle RVPageBackgroundStyle(TBackgroundStyle Style) {
  // With zero scroll offsets both tiled styles place their tiles alike, but only bsTiled is
  // subject to the tile limit in DrawAs.
  return Style == bsTiledAndScrolled ? bsTiled : Style;
}

TRVBackground::TRVBackground(bool CreateBitmap, TRVGraphicCache* Cache) {
  if (CreateBitmap) {
    GraphicHolder = std::make_unique<TRVGraphicHolder>(Cache);
    // The holder starts with a bitmap without content, so GetBitmap has something to return.
    // Without CreateBitmap there is no holder, and GetBitmap returns null until an image is
    // assigned.
    GraphicHolder->SetGraphic(new TBitmap());
  }
}

TRVBackground::~TRVBackground() = default;

TGraphic* TRVBackground::GetBitmap() { return GraphicHolder ? GraphicHolder->GetGraphic() : nullptr; }

// Item styles are fewer, so the mapping loses detail: bsTopRight becomes rvbsCentered and comes
// back through SetItemBackStyle as bsCentered, and bsTiledAndScrolled comes back as bsTiled.
TRVItemBackgroundStyle TRVBackground::GetItemBackStyle() const {
  switch (Style) {
    case bsNoBitmap: return rvbsColor;
    case bsStretched: return rvbsStretched;
    case bsTiled:
    case bsTiledAndScrolled: return rvbsTiled;
    default: return rvbsCentered;
  }
}

void TRVBackground::SetItemBackStyle(TRVItemBackgroundStyle Value) {
  switch (Value) {
    case rvbsColor: Style = bsNoBitmap; break;
    case rvbsStretched: Style = bsStretched; break;
    case rvbsCentered: Style = bsCentered; break;
    default: Style = bsTiled; break;
  }
}

bool TRVBackground::EmptyImage() { return !GraphicHolder || GraphicHolder->IsEmpty(); }

// Stricter than EmptyImage: a background that has a holder is not empty here, even if the holder
// has no picture or the style hides it.
bool TRVBackground::Empty() { return Style == bsNoBitmap && !GraphicHolder; }

bool TRVBackground::Visible() { return Style != bsNoBitmap && !EmptyImage(); }

bool TRVBackground::ScrollRequiresFullRedraw() {
  // Tiles that follow the scroll position move with the content. In the other image styles the
  // picture stays in place while the content moves, so shifting the pixels already on screen would
  // drag it along.
  return !EmptyImage() && Style != bsNoBitmap && Style != bsTiledAndScrolled;
}

bool TRVBackground::ImageTransparent() {
  if (EmptyImage()) return false;
  TGraphic* g = nullptr;
  bool wasActive = false;
  GraphicHolder->GetGraphicTemporary(g, wasActive);
  // The temporary access has to be closed with the wasActive it returned, also when the
  // transparency query throws.
  TFinally done([&] { GraphicHolder->FinalizeGetGraphicTemporary(wasActive); });
  return g && GraphicHandler->IsTransparent(g);
}

bool TRVBackground::IsSemitransparent() {
  if (EmptyImage()) return false;
  // A centred or corner image may leave parts of the area uncovered, so it counts as
  // semitransparent even when its own pixels are opaque.
  return ImageTransparent() || IsCornerOrCentre(Style);
}

void TRVBackground::FreeImage() {
  GraphicHolder.reset();
  ImageCopy.reset();
  FHasThumbnail = false;
}

void TRVBackground::FreeThumbnail() {
  ImageCopy.reset();
  FHasThumbnail = false;
}

void TRVBackground::UpdatePaletted(TRVPaletteAction PaletteAction, HPALETTE, const TRVLogPalette* LogPalette) {
  // The old copy is dropped before the early return, so a call without a palette still has the
  // effect of discarding a thumbnail or palette copy.
  FreeThumbnail();
  if (!LogPalette || EmptyImage()) return;
  TGraphic* g = nullptr;
  bool wasActive = false;
  GraphicHolder->GetGraphicTemporary(g, wasActive);
  TFinally done([&] { GraphicHolder->FinalizeGetGraphicTemporary(wasActive); });
  if (!g) return;
  switch (PaletteAction) {
    case rvpaAssignPalette: GraphicHandler->SetPalette(g, LogPalette); break;
    case rvpaCreateCopies:
    case rvpaCreateCopiesEx: {
      // With rvpaCreateCopiesEx a JPEG is copied into a bitmap; other graphics are copied into an
      // object of their own class.
      if (PaletteAction == rvpaCreateCopiesEx && GraphicHandler->GetGraphicType(g) == rvgtJPEG)
        ImageCopy = std::make_unique<TBitmap>();
      else ImageCopy = g->ClassType()->Create();
      if (!ImageCopy) return;
      ImageCopy->Assign(g);
      GraphicHandler->SetPalette(ImageCopy.get(), LogPalette);
      // The copy has already been given its palette by the line above; the flag is set on bitmaps
      // only.
      if (IsBitmap(ImageCopy.get())) static_cast<TBitmap*>(ImageCopy.get())->SetIgnorePalette(true);
      break;
    }
    case rvpaDoNothing: break;
  }
}

// Makes, keeps or drops the reduced copy for the size the image is about to be drawn at. The
// outcome is left in ImageCopy and FHasThumbnail, which DrawAs reads right after the call.
void TRVBackground::UpdateThumbnail(TCustomRVData* RVData, IRVThumbnailOwner* BackgroundOwner, int Width, int Height) {
  TRVThumbnailCache* cache = nullptr;
  if (RVData)
    if (TRVDataRootProperties* rp = RVData->GetAbsoluteRootData()->GetRootProperties()) cache = rp->GetThumbnailCache();
  auto dropThumbnail = [&] {
    // A palette copy also lives in ImageCopy, and this test keeps it from being thrown away as a
    // thumbnail.
    if (!FHasThumbnail) return;
    FreeThumbnail();
    if (cache && BackgroundOwner) cache->RemoveThumbnail(BackgroundOwner);
  };
  if (!GraphicHolder || Style == bsNoBitmap) {
    dropThumbnail();
    return;
  }
  const int imgW = GraphicHolder->GetWidth(), imgH = GraphicHolder->GetHeight();
  // Only a stretched image takes the size of the area; the other styles draw it at its own size.
  // The zoom is then applied to either: a 200 x 100 tile at zoom 0.5 asks for 100 x 50.
  int w = Style == bsStretched ? Width : imgW;
  int h = Style == bsStretched ? Height : imgH;
  if (RVData)
    if (auto srv = RVData->GetScaleViroZereInterface()) {
      // The scale the page is drawn at (1: actual size).
      const double zoom = srv->GetDrawnPageZoomPercent();
      w = static_cast<int>(Round(w * zoom));
      h = static_cast<int>(Round(h * zoom));
    }
  // At its original size the image serves as it is, and a thumbnail left from another zoom is
  // released.
  if (imgW == w && imgH == h) {
    dropThumbnail();
    return;
  }
  if (GraphicHolder->SupportsThumbnails()) {
    const int maxCount = cache ? cache->MaxCount : ThumbnailCacheMaxCount;
    bool needed = false;
    if (maxCount != 0) {
      // No copy means one has to be made. A copy that is not a thumbnail is a palette copy and
      // stays, so no thumbnail is made beside it.
      if (!ImageCopy) needed = true;
      else if (FHasThumbnail) {
        int aw = w, ah = h;
        // The kept thumbnail is compared with the adjusted size, not with w and h as requested,
        // and is made again only if either side differs.
        ThumbnailMaker->AdjustThumbnailSize(aw, ah);
        needed = ImageCopy->GetWidth() != aw || ImageCopy->GetHeight() != ah;
      }
    }
    if (needed) {
      TGraphic* g = nullptr;
      bool wasActive = false;
      GraphicHolder->GetGraphicTemporary(g, wasActive);
      TFinally done([&] { GraphicHolder->FinalizeGetGraphicTemporary(wasActive); });
      std::unique_ptr<TBitmap> thumb = g ? ThumbnailMaker->MakeThumbnail(g, w, h) : nullptr;
      // When no thumbnail comes back, both the flag and the copy are cleared, and drawing falls
      // back on the full image.
      FHasThumbnail = thumb != nullptr;
      ImageCopy = std::move(thumb);
    }
  }
  // Done on each call that ends with a thumbnail, not only when it was just made.
  if (FHasThumbnail && cache && BackgroundOwner) cache->AddThumbnail(BackgroundOwner);
}

// With Copy the background makes its own duplicate of AImage; without it the given object itself
// is put into the holder. A null AImage removes the image in both cases.
void TRVBackground::AssignImage(TGraphic* AImage, TCustomRVData* ARVData, bool Copy,
                                IRVThumbnailOwner* BackgroundOwner) {
  // Past this line a null AImage implies an existing holder, which the last branch below relies
  // on.
  if (!AImage && !GraphicHolder) return;
  // Assigning the current graphic to itself must stop here: the copying branch frees the old image
  // before it reads AImage.
  if (GraphicHolder && AImage && AImage == GraphicHolder->GetGraphicAsIs()) return;
  TRVDataRootProperties* rp = ARVData ? ARVData->GetAbsoluteRootData()->GetRootProperties() : nullptr;
  // The cache entry is removed while FHasThumbnail still tells that there is one; both branches
  // below clear the flag.
  if (FHasThumbnail && BackgroundOwner && rp)
    if (TRVThumbnailCache* tc = rp->GetThumbnailCache()) tc->RemoveThumbnail(BackgroundOwner);
  TRVGraphicCache* graphicCache = rp ? rp->GetGraphicCache() : nullptr;
  if (Copy) {
    FreeImage();
    if (AImage) {
      std::unique_ptr<TGraphic> copy = AImage->ClassType()->Create();
      if (copy) {
        copy->Assign(AImage);
        GraphicHolder = std::make_unique<TRVGraphicHolder>(graphicCache);
        // The holder takes over the duplicate from here on.
        GraphicHolder->SetGraphic(copy.release());
        GraphicHolder->SetTransparent(AImage->GetTransparent());
      }
    }
  } else {
    FreeThumbnail();
    if (AImage) {
      if (GraphicHolder) {
        // The previous graphic belongs to whoever gave it; it is not freed here.
        GraphicHolder->ReplaceGraphic(AImage);
      } else {
        GraphicHolder = std::make_unique<TRVGraphicHolder>(graphicCache);
        GraphicHolder->SetGraphic(AImage);
      }
    } else {
      // The graphic is detached before the holder is destroyed, since in this mode it belongs to
      // whoever gave it.
      GraphicHolder->ReplaceGraphic(nullptr);
      FreeImage();
    }
  }
  // This platform's screens are not palette devices: documents have no palette to give.
  UpdatePaletted(rvpaDoNothing, nullptr, nullptr);
}

void TRVBackground::Draw(TCanvas* Canvas, const TRect& Rect, int HOffs, int VOffs, int Left, int Top, int Width,
                         int Height, TColor Color, int Opacity, bool Clipping, bool PrintSimulation,
                         TRVGraphicInterface* GraphicInterface, TCustomRVData* RVData,
                         IRVThumbnailOwner* BackgroundOwner, bool AllowThumbnails) {
  DrawAs(Style, Canvas, Rect, HOffs, VOffs, Left, Top, Width, Height, Color, Opacity, Clipping, PrintSimulation,
         GraphicInterface, RVData, BackgroundOwner, AllowThumbnails);
}

void TRVBackground::DrawOnPage(TCanvas* Canvas, const TRect& Rect, int Width, int Height, TColor Color, int Opacity,
                               bool PrintSimulation, TRVGraphicInterface* GraphicInterface) {
  // A local copy of the style: the background's own stays as the document set it.
  const TBackgroundStyle pageStyle = RVPageBackgroundStyle(Style);
  // A page has neither scroll offsets nor a shifted origin, the canvas is not clipped here, and
  // thumbnails are off, so the full image is used.
  DrawAs(pageStyle, Canvas, Rect, 0, 0, 0, 0, Width, Height, Color, Opacity, false, PrintSimulation, GraphicInterface,
         nullptr, nullptr, false);
}

// Rect is the part to repaint, while Left, Top, Width and Height describe the whole background
// area that the image is aligned to. AStyle is used throughout instead of the member, so that a
// page can be drawn in a different style without changing the background.
void TRVBackground::DrawAs(TBackgroundStyle AStyle, TCanvas* Canvas, const TRect& Rect, int HOffs, int VOffs,
                           int Left, int Top, int Width, int Height, TColor Color, int Opacity, bool Clipping,
                           bool PrintSimulation, TRVGraphicInterface* GraphicInterface, TCustomRVData* RVData,
                           IRVThumbnailOwner* BackgroundOwner, bool AllowThumbnails) {
  const bool hasImage = AStyle != bsNoBitmap && !EmptyImage();
  const int imgW = hasImage ? GraphicHolder->GetWidth() : 0;
  const int imgH = hasImage ? GraphicHolder->GetHeight() : 0;
  TGraphic* graphic = nullptr;
  if (hasImage) {
    // Must run before the graphic is chosen, because it may replace or free ImageCopy.
    if (AllowThumbnails) UpdateThumbnail(RVData, BackgroundOwner, Width, Height);
    graphic = AllowThumbnails && ImageCopy ? ImageCopy.get() : GraphicHolder->GetGraphic();
  }
  // Only a real thumbnail counts; a palette copy has the size of the original and is treated like
  // the image itself.
  const bool thumbnail = graphic && FHasThumbnail && graphic == ImageCopy.get();
  int state = 0;
  if (Clipping) {
    state = GraphicInterface->SaveCanvasState(Canvas);
    GraphicInterface->IntersectClipRect(Canvas, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
    // Everything below is drawn relative to the corner of Rect. Without Clipping this shift is not
    // made, so the caller's canvas must already have its origin there.
    GraphicInterface->MoveWindowOrgAdvanced(Canvas, Rect.Left, Rect.Top);
  }
  TFinally restore([&] {
    if (Clipping) GraphicInterface->RestoreCanvasState(Canvas, state);
  });
  // Rect in area coordinates. With Rect from (110, 60) to (210, 160) and an area at (100, 50), R
  // is (10, 10, 110, 110), and the area's corner is drawn at (-10, -10) from the corner of Rect.
  const TRect R(Rect.Left - Left, Rect.Top - Top, Rect.Right - Left, Rect.Bottom - Top);
  // Colour, unless an opaque image covers the whole area.
  if (Color != clNone && Opacity > 0) {
    // Centred and corner images are left out because they may not fill the area, and a transparent
    // image needs the colour beneath it.
    const bool covered = hasImage && (AStyle == bsStretched || AStyle == bsTiled || AStyle == bsTiledAndScrolled) &&
                         !ImageTransparent();
    if (!covered)
      GraphicInterface->FillRectAlpha(Canvas, TRect(0, 0, R.Width(), R.Height()), Color, OpacityToAlpha(Opacity));
  }
  if (!graphic || graphic->GetEmpty()) return;
  // Bitmaps are block-copied; a transparent one goes the graphic way, which keeps its transparent
  // pixels, so that the colour beneath shows through them.
  if (IsBitmap(graphic) && !graphic->GetTransparent() && !PrintSimulation && (AStyle != bsStretched || thumbnail)) {
    auto* bmp = static_cast<TBitmap*>(graphic);
    if (AStyle == bsStretched) {
      // A thumbnail made for exactly this size is copied without scaling; at another zoom its size
      // differs from the area and it is stretched.
      if (bmp->GetWidth() == Width && bmp->GetHeight() == Height) GraphicInterface->DrawBitmap(Canvas, -R.Left, -R.Top, bmp);
      else GraphicInterface->StretchDrawBitmap(Canvas, TRect(-R.Left, -R.Top, Width - R.Left, Height - R.Top), bmp);
      return;
    }
    // Tiles keep the spacing of the original image. A 200 x 100 image with a 100 x 50 thumbnail is
    // still laid out in steps of 200 and 100, with the thumbnail stretched into each cell.
    const bool resized = bmp->GetWidth() != imgW || bmp->GetHeight() != imgH;
    ForEachPlacement(AStyle, R, Width, Height, imgW, imgH, HOffs, VOffs, false, [&](int x, int y) {
      if (resized)
        GraphicInterface->StretchDrawBitmap(Canvas, TRect(x - R.Left, y - R.Top, x - R.Left + imgW, y - R.Top + imgH), bmp);
      else GraphicInterface->DrawBitmap(Canvas, x - R.Left, y - R.Top, bmp);
    });
    return;
  }
  // The graphic path: the drawn graphic at its own size; errors of a graphic skip the placement.
  const int gw = graphic->GetWidth(), gh = graphic->GetHeight();
  // Declared outside the try block because it may own the bitmap that printBitmap points to, which
  // is needed until the last tile. The conversion is made once, not for each tile.
  std::unique_ptr<TBitmap> printCopy;
  TBitmap* printBitmap = nullptr;
  if (PrintSimulation) {
    try {
      printBitmap = BitmapForPrinting(graphic, printCopy);
    } catch (...) {
      RVRethrowUnlessDataError();
      return;
    }
  }
  auto place = [&](int x, int y) {
    // Errors are caught for each placement, so one failed tile does not stop the others. Errors
    // that are not data errors are passed on.
    try {
      if (printBitmap)
        DrawOrPrintGraphic(Canvas, x - R.Left, y - R.Top, GraphicInterface, false, printBitmap, nullptr, -1, -1);
      else GraphicInterface->DrawGraphic(Canvas, x - R.Left, y - R.Top, graphic);
    } catch (...) {
      RVRethrowUnlessDataError();
    }
  };
  if (AStyle == bsStretched) {
    try {
      // DrawOrPrintGraphic takes the height before the width, unlike the rectangle in the other
      // branch.
      if (printBitmap)
        DrawOrPrintGraphic(Canvas, -R.Left, -R.Top, GraphicInterface, false, printBitmap, nullptr, Height, Width);
      else GraphicInterface->StretchDrawGraphic(Canvas, TRect(-R.Left, -R.Top, Width - R.Left, Height - R.Top), graphic);
    } catch (...) {
      RVRethrowUnlessDataError();
    }
    return;
  }
  ForEachPlacement(AStyle, R, Width, Height, gw, gh, HOffs, VOffs, AStyle == bsTiled, place);
}

// ARect is the part to output and AFullRect the whole area it belongs to. The colour comes first,
// then the image: straight onto the canvas in a preview that allows transparency, otherwise
// through bitmaps in which transparency has already been resolved.
void TRVBackground::Print(TCanvas* Canvas, const TRect& ARect, const TRect& AFullRect, const TRVScreenAndDevice& SaD,
                          TColor Color, int Opacity, bool Printing, const TRVLogPalette*,
                          IRVBackgroundPage* PrintingRVData, int ItemBackgroundLayer,
                          TRVGraphicInterface* GraphicInterface, int PageNo, TRVColorMode) {
  const int state = GraphicInterface->SaveCanvasState(Canvas);
  // Declared before the image is fetched, so on leaving the image is released first and the canvas
  // is restored last.
  TFinally restore([&] { GraphicInterface->RestoreCanvasState(Canvas, state); });
  const int offX = ARect.Left - AFullRect.Left, offY = ARect.Top - AFullRect.Top;
  GraphicInterface->MoveWindowOrgAdvanced(Canvas, ARect.Left, ARect.Top);
  const TRect R(0, 0, ARect.Width(), ARect.Height());
  const int fullW = AFullRect.Width(), fullH = AFullRect.Height();
  const bool transparentAllowed = PrintingRVData && PrintingRVData->AllowTransparentDrawing();

  // The image: a palette copy when there is one, else the holder's (never a thumbnail).
  TGraphic* image = nullptr;
  bool wasActive = false;
  if (ImageCopy && !FHasThumbnail) image = ImageCopy.get();
  else if (GraphicHolder) GraphicHolder->GetGraphicTemporary(image, wasActive);
  TFinally release([&] {
    // Repeats the test by which the image was chosen, so that only an access that was opened is
    // closed. ImageCopy and FHasThumbnail must therefore not change while printing.
    if (GraphicHolder && !(ImageCopy && !FHasThumbnail)) GraphicHolder->FinalizeGetGraphicTemporary(wasActive);
  });
  const bool usable = image && !image->GetEmpty();
  // Opacity is counted in thousandths of a percent here, so 100000 is fully opaque.
  const bool colorOpaque = Color != clNone && Opacity >= 100000;
  const int alpha = OpacityToAlpha(Opacity);

  // What lies behind a part of the area (device pixels, local) in a new bitmap of screen pixels.
  auto behind = [&](int x, int y, int w, int h) {
    // At least 1 x 1, because a part narrower than a screen pixel can convert to 0.
    auto bmp = std::make_unique<TBitmap>(std::max(1, DeviceToScreenX(w, SaD)), std::max(1, DeviceToScreenY(h, SaD)));
    if (PrintingRVData)
      PrintingRVData->DrawBackToBitmap(DeviceToScreenX(offX + x, SaD), DeviceToScreenY(offY + y, SaD), bmp.get(), SaD,
                                       ItemBackgroundLayer, true, true, PageNo);
    return bmp;
  };
  // Expects a bitmap in screen pixels, as behind makes them; SaD is passed along for the
  // conversion to device pixels.
  auto output = [&](int x, int y, TBitmap* bmp) {
    DrawOrPrintGraphic(Canvas, x, y, GraphicInterface, !Printing, bmp, &SaD, -1, -1);
  };

  // 1. Colour.
  if (Color != clNone && (!usable || Style == bsNoBitmap || IsCornerOrCentre(Style) || (!Printing && transparentAllowed))) {
    if (Opacity >= 100000) GraphicInterface->FillColorRect(Canvas, R, Color);
    else if (!Printing && transparentAllowed) GraphicInterface->FillRectAlpha(Canvas, R, Color, alpha);
    else {
      try {
        // The output cannot blend, so the colour is mixed with what lies behind in a bitmap, and
        // the opaque result is sent out.
        auto bmp = behind(0, 0, R.Width(), R.Height());
        GraphicInterface->FillRectAlpha(bmp->GetCanvas(), TRect(0, 0, bmp->GetWidth(), bmp->GetHeight()), Color, alpha);
        output(0, 0, bmp.get());
      } catch (...) {
        RVRethrowUnlessDataError();
        // If that composition fails on a data error, the area gets the plain colour at full
        // strength.
        GraphicInterface->FillColorRect(Canvas, R, Color);
      }
    }
  }
  if (!usable || Style == bsNoBitmap) return;

  const int sw = image->GetWidth(), sh = image->GetHeight();
  // The image size counts as screen pixels and is converted, so that the picture has the same
  // physical size on the device.
  const int iw = ScreenToDeviceX(sw, SaD), ih = ScreenToDeviceY(sh, SaD);
  // Placements of 4a and 4b (device pixels, local), with the corners of AFullRect as they are.
  auto forEach = [&](const std::function<void(int, int)>& place) {
    switch (Style) {
      case bsTiled:
      case bsTiledAndScrolled:
        // The loops advance by iw and ih, so a size of 0 would keep them from ending. The last
        // tile may reach past R; the clipping in 2a or the cutting in 2b deals with that.
        if (iw > 0 && ih > 0)
          for (int y = (R.Top / ih) * ih; y < R.Bottom; y += ih)
            for (int x = (R.Left / iw) * iw; x < R.Right; x += iw) place(x, y);
        break;
      case bsCentered: place((fullW - iw) / 2, (fullH - ih) / 2); break;
      case bsTopLeft: place(AFullRect.Left, AFullRect.Top); break;
      case bsTopRight: place(AFullRect.Right - iw, AFullRect.Top); break;
      case bsBottomLeft: place(AFullRect.Left, AFullRect.Bottom - ih); break;
      case bsBottomRight: place(AFullRect.Right - iw, AFullRect.Bottom - ih); break;
      default: break;
    }
  };

  // 2a. Straight onto the canvas.
  if (!Printing && transparentAllowed) {
    // Tiles are drawn whole in this branch, and the clip rectangle cuts what exceeds the size of
    // the full area.
    GraphicInterface->IntersectClipRect(Canvas, 0, 0, fullW, fullH);
    try {
      if (Style == bsStretched) GraphicInterface->StretchDrawGraphic(Canvas, TRect(0, 0, fullW, fullH), image);
      else forEach([&](int x, int y) { GraphicInterface->StretchDrawGraphic(Canvas, TRect(x, y, x + iw, y + ih), image); });
    } catch (...) {
      RVRethrowUnlessDataError();
    }
    return;
  }

  // 2b. Composed in a bitmap of the image's own size.
  const bool transparent = GraphicHandler->IsTransparent(image);
  TBitmap tile(sw, sh);
  if (colorOpaque) GraphicInterface->FillColorRect(tile.GetCanvas(), TRect(0, 0, sw, sh), Color);
  // The tile is filled once and used for all placements if the image is opaque or lies on an
  // opaque colour. Otherwise the pixels beneath differ from place to place, and the tile stays
  // unused.
  if (!transparent || colorOpaque) {
    try {
      tile.GetCanvas()->Draw(0, 0, image);
    } catch (...) {
      RVRethrowUnlessDataError();
    }
  }
  const bool composeBehind = transparent && !colorOpaque;
  if (Style == bsStretched) {
    if (!composeBehind) {
      // No SaD here, because the target size is given directly in device pixels, height first.
      DrawOrPrintGraphic(Canvas, 0, 0, GraphicInterface, !Printing, &tile, nullptr, fullH, fullW);
      return;
    }
    // One bitmap for the whole area: what lies behind, then the translucent colour, then the image
    // stretched over both.
    auto bmp = behind(0, 0, fullW, fullH);
    if (Color != clNone)
      GraphicInterface->FillRectAlpha(bmp->GetCanvas(), TRect(0, 0, bmp->GetWidth(), bmp->GetHeight()), Color, alpha);
    try {
      bmp->GetCanvas()->StretchDraw(TRect(0, 0, bmp->GetWidth(), bmp->GetHeight()), image);
    } catch (...) {
      RVRethrowUnlessDataError();
    }
    output(0, 0, bmp.get());
    return;
  }
  forEach([&](int x, int y) {
    std::unique_ptr<TBitmap> composed;
    TBitmap* src = &tile;
    if (composeBehind) {
      // Fetched anew for each position. iw x ih converted back to screen pixels is about the size
      // of the image, so the image is drawn on it unscaled.
      composed = behind(x, y, iw, ih);
      if (Color != clNone)
        GraphicInterface->FillRectAlpha(composed->GetCanvas(), TRect(0, 0, composed->GetWidth(), composed->GetHeight()),
                                        Color, alpha);
      try {
        composed->GetCanvas()->Draw(0, 0, image);
      } catch (...) {
        RVRethrowUnlessDataError();
      }
      src = composed.get();
    }
    // A tile reaching past R is cut to its part inside R.
    const int l = std::max(x, static_cast<int>(R.Left)), t = std::max(y, static_cast<int>(R.Top));
    const int r = std::min(x + iw, static_cast<int>(R.Right)), b = std::min(y + ih, static_cast<int>(R.Bottom));
    if (l == x && t == y && r == x + iw && b == y + ih) {
      output(x, y, src);
      return;
    }
    const int pw = DeviceToScreenX(r - l, SaD), ph = DeviceToScreenY(b - t, SaD);
    // Drops a remainder smaller than one screen pixel, and a tile that lies outside R, where r - l
    // or b - t is not positive.
    if (pw < 1 || ph < 1) return;
    TBitmap part(pw, ph);
    // The cut is made in the source bitmap, so the distance from the tile's corner to the visible
    // part is converted to screen pixels as well. It is 0 unless the tile begins left of or above
    // R.
    const int sx = DeviceToScreenX(l - x, SaD), sy = DeviceToScreenY(t - y, SaD);
    part.GetCanvas()->CopyRect(TRect(0, 0, pw, ph), *src->GetCanvas(), TRect(sx, sy, sx + pw, sy + ph));
    output(l, t, &part);
  });
}
