/*
 * Plays multi-frame GIF pictures inside a document by building each frame into a bitmap the size
 * of the displayed image. The installed maker decides whether an item gets such an animator and
 * resets it, which fills the table of frame intervals. Changing the frame only moves the index and
 * the interval; the pixels are composed at the next drawing. Since a GIF frame may cover just part
 * of the picture and rely on what earlier frames left, frames are composed strictly in order,
 * starting again from frame 0 when the kept bitmap cannot be continued.
 */
#include "engine/layout/RVGifAnimate.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/foundation/RVError.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Gif.h"
#include "platform/graphics/Graphics.h"

namespace {

// The delay the GIF reader gives a frame without one, in hundredths of a second.
constexpr int DefaultGifDelay = 10;

// The maker that was installed before this one, called for items that are not animated GIFs; null
// when there was none.
TRVMakeAnimatorProc PreviousMaker = nullptr;

bool IsEmptyFrame(const TGIFFrame& F) { return F.Width <= 0 || F.Height <= 0 || F.Indices.empty(); }

// The frame's own pixels, transparent ones with alpha 0.
TPixelImage FramePixels(const TGIFFrame& F) {
  // Resize fills with 0, so the transparent pixels skipped below keep alpha 0. An index past the
  // end of the colour map gives opaque black.
  TPixelImage img;
  img.Resize(F.Width, F.Height, 0);
  img.HasAlpha = F.Transparent;
  for (int y = 0; y < F.Height; ++y)
    for (int x = 0; x < F.Width; ++x) {
      const std::uint8_t idx = F.Indices[static_cast<std::size_t>(y) * F.Width + x];
      if (F.Transparent && idx == F.TransparentIndex) continue;
      img.At(x, y) = 0xFF000000u | (idx < F.ColorMap.size() ? F.ColorMap[idx] : 0);
    }
  return img;
}

// Rows are addressed as 32-bit pixels, so the bitmap must hold four bytes a pixel.
std::uint32_t* Row(TBitmap& Bmp, int Y) { return reinterpret_cast<std::uint32_t*>(Bmp.ScanLine(Y)); }

}  // namespace

// Empty frames at the end do not count: five frames with the last two empty give 3. The loop stops
// at 1, so a picture of nothing but empty frames counts as one frame and is not animated.
int GifAnimationFrameCount(const TGIFImage& Gif) {
  int n = Gif.FrameCount();
  while (n > 1 && IsEmptyFrame(Gif.Frame(n - 1))) --n;
  return n;
}

TGIFImage* TRVGifImageAnimator::GetGif() const {
  try {
    TRVGraphicItemInfo* gi = GetGraphicItem();
    return gi ? dynamic_cast<TGIFImage*>(gi->GetImage()) : nullptr;
  } catch (...) {
    RVRethrowUnlessDataError();
    return nullptr;
  }
}

// Rebuilds the intervals from the current picture and drops all composed bitmaps, so the next
// drawing starts over.
void TRVGifImageAnimator::Reset() {
  bmp.reset();
  bmpsrc.reset();
  FBeforeFrame.reset();
  FBeforeFrameIndex = -1;
  FLastDrawnFrameIndex = -1;
  FIntervals.clear();
  if (const TGIFImage* gif = GetGif()) {
    FIntervals.reserve(static_cast<std::size_t>(gif->FrameCount()));
    for (int i = 0; i < gif->FrameCount(); ++i) {
      const TGIFFrame& f = gif->Frame(i);
      if (IsEmptyFrame(f)) {
        // An empty frame keeps a 0 entry, so the table stays indexed by frame number and NextFrame
        // can skip it.
        FIntervals.push_back(0);
        continue;
      }
      const int delay = f.HasControl && f.Delay != 0 ? f.Delay : DefaultGifDelay;
      // Hundredths of a second are limited to 3..1000 and turned into milliseconds: a delay of 2
      // gives 30, 0 gives 100 through the default, and 5000 gives 10000.
      FIntervals.push_back(std::clamp(delay, 3, 1000) * 10);
    }
  }
  FrameIndex = 0;
  Interval = 0;
  // Playing starts at the first frame that has pixels; if there is none, the index and the
  // interval stay 0.
  for (std::size_t i = 0; i < FIntervals.size(); ++i)
    if (FIntervals[i] != 0) {
      FrameIndex = static_cast<int>(i);
      Interval = FIntervals[i];
      break;
    }
}

void TRVGifImageAnimator::NextFrame() {
  const int n = GetFrameCount();
  // Bounded: a picture whose frames are all empty must not hold the timer.
  for (int step = 0; step < n; ++step) {
    // With intervals 100, 0, 50 the index goes from 0 to 2, then wraps to 0.
    ++FrameIndex;
    if (FrameIndex >= n) FrameIndex = 0;
    if (FIntervals[static_cast<std::size_t>(FrameIndex)] >= 1) return;
  }
}

void TRVGifImageAnimator::ChangeFrame() {
  NextFrame();
  if (FrameIndex >= 0 && FrameIndex < GetFrameCount()) Interval = FIntervals[static_cast<std::size_t>(FrameIndex)];
}

// Frees the bitmaps but keeps the frame index and intervals; the next drawing finds no bitmap and
// composes again from frame 0 up to the current frame.
void TRVGifImageAnimator::ReleaseFrames() {
  bmpsrc.reset();
  bmp.reset();
  FBeforeFrame.reset();
  FBeforeFrameIndex = -1;
}

// Maps a frame from GIF coordinates to the composition bitmap, which must exist. Edges are scaled
// rather than sizes, so frames that touch in the GIF still touch: in a GIF 100 wide shown at 150,
// left 10 and width 20 become 15 to 45.
TRect TRVGifImageAnimator::FrameRect(const TGIFImage& Gif, int Index) const {
  const TGIFFrame& f = Gif.Frame(Index);
  const int gw = std::max(Gif.GetWidth(), 1), gh = std::max(Gif.GetHeight(), 1);
  const int w = bmp->GetWidth(), h = bmp->GetHeight();
  return TRect(MulDiv(f.Left, w, gw), MulDiv(f.Top, h, gh), MulDiv(f.Left + f.Width, w, gw),
               MulDiv(f.Top + f.Height, h, gh));
}

void TRVGifImageAnimator::PrepareBackground(TCanvas* Canvas) {
  bmpsrc.reset();
  auto* rect = dynamic_cast<TRVRectItemInfo*>(Item);
  // The item's own background colour takes precedence; with no background bitmap,
  // RestoreBackground fills with that colour.
  if (rect && rect->BackgroundColor != clNone) {
    FBackColor = rect->BackgroundColor;
    return;
  }
  FBackColor = clWhite;
  auto* view = dynamic_cast<IRVAnimationView*>(RVData);
  if (!view) return;
  const int w = bmp->GetWidth(), h = bmp->GetHeight();
  // Unlocks in the destructor, so the canvas is also released when getting the background throws.
  struct TLockScope {
    TCanvas* C;
    explicit TLockScope(TCanvas* ACanvas) : C(ACanvas) {
      if (C) C->Lock();
    }
    ~TLockScope() {
      if (C) C->Unlock();
    }
    TLockScope(const TLockScope&) = delete;
    TLockScope& operator=(const TLockScope&) = delete;
  };
  try {
    const TLockScope lock(Canvas);
    view->GetAnimationBackground(Item, TRect(0, 0, w, h), bmpsrc, FBackColor);
  } catch (...) {
    // A background picture that cannot be decoded leaves the plain colour behind the frames;
    // any other error is the program's and reaches the caller.
    bmpsrc.reset();
    RVRethrowUnlessDataError();
  }
  // A background of another size or format is made to fit the composition.
  if (bmpsrc && (bmpsrc->GetWidth() != w || bmpsrc->GetHeight() != h || bmpsrc->GetPixelFormat() != pf32bit)) {
    auto fit = std::make_unique<TBitmap>();
    TPixelImage img;
    img.Resize(w, h, ColorToArgb(FBackColor));
    fit->FromPixels(img);
    // Drawn unscaled from the top left corner: a larger background is cut off, a smaller one
    // leaves the plain colour around it. The 32-bit result is what RestoreBackground reads row by
    // row.
    DrawPixelImage(*fit->GetCanvas(), TRect(0, 0, bmpsrc->GetWidth(), bmpsrc->GetHeight()), bmpsrc->ToPixels());
    bmpsrc = std::move(fit);
  }
}

void TRVGifImageAnimator::RestoreBackground(const TRect& R) {
  const int w = bmp->GetWidth(), h = bmp->GetHeight();
  // Clipped to the bitmap because the rows below are written through raw pointers.
  const int l = std::max<int>(R.Left, 0), t = std::max<int>(R.Top, 0);
  const int r = std::min<int>(R.Right, w), b = std::min<int>(R.Bottom, h);
  if (l >= r || t >= b) return;
  const std::uint32_t fill = ColorToArgb(FBackColor);
  for (int y = t; y < b; ++y) {
    std::uint32_t* dst = Row(*bmp, y);
    if (bmpsrc) {
      const auto* src = reinterpret_cast<const std::uint32_t*>(std::as_const(*bmpsrc).ScanLine(y));
      for (int x = l; x < r; ++x) dst[x] = src[x] | 0xFF000000u;
    } else {
      std::fill(dst + l, dst + r, fill);
    }
  }
}

// Expects the bitmap to hold the composition of frame Index - 1, except for frame 0, which starts
// from the background.
void TRVGifImageAnimator::ComposeFrame(const TGIFImage& Gif, int Index) {
  const int w = bmp->GetWidth(), h = bmp->GetHeight();
  // What the previous frame leaves behind.
  if (Index == 0 || !Gif.Frame(Index - 1).HasControl) {
    RestoreBackground(TRect(0, 0, w, h));
  } else if (Gif.Frame(Index - 1).Disposal == dmBackground) {
    RestoreBackground(FrameRect(Gif, Index - 1));
  } else if (Gif.Frame(Index - 1).Disposal == dmPrevious && FBeforeFrame && FBeforeFrameIndex == Index - 1) {
    for (int y = 0; y < h; ++y)
      std::memcpy(Row(*bmp, y), std::as_const(*FBeforeFrame).ScanLine(y), static_cast<std::size_t>(w) * 4);
  }
  const TGIFFrame& f = Gif.Frame(Index);
  // The copy is taken after the previous frame's disposal and before this frame is painted, which
  // is the state the next frame must return to. Its index is stored so that a copy from another
  // frame is not restored.
  if (f.Disposal == dmPrevious && f.HasControl) {
    if (!FBeforeFrame) FBeforeFrame = std::make_unique<TBitmap>();
    FBeforeFrame->FromPixels(bmp->ToPixels());
    FBeforeFrameIndex = Index;
  }
  // Tested only now, because the previous frame's disposal must be carried out even if this frame
  // paints nothing.
  if (IsEmptyFrame(f)) return;
  const TRect r = FrameRect(Gif, Index);
  if (r.Width() == f.Width && r.Height() == f.Height) {
    // The picture at its own size: the frame's pixels as they are.
    for (int y = 0; y < f.Height; ++y) {
      const int ty = r.Top + y;
      // A frame may reach outside the picture; rows and columns beyond the bitmap are skipped.
      if (ty < 0 || ty >= h) continue;
      std::uint32_t* dst = Row(*bmp, ty);
      const std::uint8_t* src = f.Indices.data() + static_cast<std::size_t>(y) * f.Width;
      for (int x = 0; x < f.Width; ++x) {
        const int tx = r.Left + x;
        if (tx < 0 || tx >= w) continue;
        const std::uint8_t idx = src[x];
        if (f.Transparent && idx == f.TransparentIndex) continue;
        dst[tx] = 0xFF000000u | (idx < f.ColorMap.size() ? f.ColorMap[idx] : 0);
      }
    }
  } else if (r.Width() > 0 && r.Height() > 0) {
    DrawPixelImage(*bmp->GetCanvas(), r, FramePixels(f));
  }
}

void TRVGifImageAnimator::Draw(int X, int Y, TCanvas* Canvas, bool Animation) {
  // The pending flag is used up by one call, which then counts as an animation step and may
  // continue the kept bitmap.
  if (std::exchange(DrawPending, false)) Animation = true;
  const TGIFImage* gif = GetGif();
  const int w = GetImageWidth(), h = GetImageHeight();
  // A differing frame count means the intervals were built for another picture, so nothing is
  // drawn until a reset.
  if (!gif || !Canvas || w <= 0 || h <= 0 || GetFrameCount() != gif->FrameCount()) return;
  if (FrameIndex < 0 || FrameIndex >= gif->FrameCount()) FrameIndex = 0;
  const int paraNo = Item ? Item->ParaNo : -1;
  const bool reuse = bmp && Animation && paraNo == FParaNo && !Moved && bmp->GetWidth() == w && bmp->GetHeight() == h &&
                     FLastDrawnFrameIndex >= 0;
  if (reuse) {
    if (FrameIndex == FLastDrawnFrameIndex) {
      DrawGraphicAt(Canvas, X, Y, bmp.get());
      return;
    }
    if (FrameIndex != FLastDrawnFrameIndex + 1) {
      // Composes the frames skipped since the last drawing: from 2 to 5 it adds 3 and 4, and going
      // back from 7 to 1 it starts with 0. The target frame itself is composed after the branches.
      const int from = FrameIndex < FLastDrawnFrameIndex ? 0 : FLastDrawnFrameIndex + 1;
      for (int i = from; i < FrameIndex; ++i) ComposeFrame(*gif, i);
    }
  } else {
    bmp = std::make_unique<TBitmap>();
    TPixelImage blank;
    blank.Resize(w, h, 0xFFFFFFFFu);
    bmp->FromPixels(blank);
    FBeforeFrame.reset();
    FBeforeFrameIndex = -1;
    FParaNo = paraNo;
    FX = X;
    FY = Y;
    if (gif->GetTransparent()) {
      PrepareBackground(Canvas);
      if (!bmpsrc) RestoreBackground(TRect(0, 0, w, h));
    } else {
      bmpsrc.reset();
      FBackColor = clWhite;
    }
    for (int i = 0; i < FrameIndex; ++i) ComposeFrame(*gif, i);
  }
  ComposeFrame(*gif, FrameIndex);
  FLastDrawnFrameIndex = FrameIndex;
  DrawGraphicAt(Canvas, X, Y, bmp.get());
}

TSize TRVGifImageAnimator::GetExportImageSize() {
  const TGIFImage* gif = GetGif();
  return gif ? TSize(gif->GetWidth(), gif->GetHeight()) : TSize(0, 0);
}

// Paints the first frame that has pixels, at its own place and size on white, without touching the
// animation state.
void TRVGifImageAnimator::DrawForExport(TCanvas* Canvas) {
  const TGIFImage* gif = GetGif();
  if (!gif || !Canvas) return;
  Canvas->Brush().SetColor(clWhite);
  Canvas->Brush().SetStyle(bsSolid);
  Canvas->FillRect(TRect(0, 0, gif->GetWidth(), gif->GetHeight()));
  for (int i = 0; i < gif->FrameCount(); ++i) {
    const TGIFFrame& f = gif->Frame(i);
    if (IsEmptyFrame(f)) continue;
    DrawPixelImage(*Canvas, TRect(f.Left, f.Top, f.Left + f.Width, f.Top + f.Height), FramePixels(f));
    break;
  }
}

void MakeGifAnimator(TCustomRVItemInfo* Item, TCustomRVData* RVData, TRVItemAnimator*& Animator) {
  auto* gi = dynamic_cast<TRVGraphicItemInfo*>(Item);
  TGIFImage* gif = nullptr;
  try {
    gif = gi ? dynamic_cast<TGIFImage*>(gi->GetImage()) : nullptr;
  } catch (...) {
    RVRethrowUnlessDataError();
    gif = nullptr;
  }
  // A picture with fewer than two countable frames goes to the previous maker, or loses its
  // animator when there is none.
  if (!gif || GifAnimationFrameCount(*gif) <= 1) {
    if (PreviousMaker)
      PreviousMaker(Item, RVData, Animator);
    else
      FreeAnimatorVar(Animator);
    return;
  }
  if (Animator && !dynamic_cast<TRVGifImageAnimator*>(Animator)) FreeAnimatorVar(Animator);
  if (!Animator) {
    auto* a = new TRVGifImageAnimator(RVData, Item);
    // Reset comes before the animator is handed to the host, so its first interval is already set.
    a->Reset();
    Animator = a;
    if (auto* host = dynamic_cast<IRVAnimationHost*>(RVData)) host->InsertAnimator(Animator);
  } else {
    Animator->Update(RVData, Item);
    static_cast<TRVAnimator*>(Animator)->Reset();
  }
}

void InstallGifAnimator() {
  // Installing twice would make this maker its own predecessor, and any item without an animated
  // GIF would then recurse endlessly.
  if (MakeAnimatorProc == MakeGifAnimator) return;
  PreviousMaker = MakeAnimatorProc;
  MakeAnimatorProc = MakeGifAnimator;
}
