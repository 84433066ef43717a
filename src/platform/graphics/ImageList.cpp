/*
 * Keeps equally sized images as 32-bit pixel cells and draws them. The adding calls end in
 * AddPixels, which cuts a picture into cells and turns mask or masked colour into alpha zero.
 * Access to the cells goes through Images(), which first runs a pending on-demand fill, while
 * Count and the index checks answer without running it. Drawing recolours a copy, so the stored
 * cells stay as they were added.
 */
#include "platform/graphics/ImageList.h"

#include <algorithm>
#include <utility>

#include "platform/graphics/Graphics.h"

// Both sides are at least 1: AddPixels steps through a picture by FWidth and would never end with
// a step of 0.
TCustomImageList::TCustomImageList(int width, int height) : FWidth(std::max(width, 1)), FHeight(std::max(height, 1)) {}
TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::SetSize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Compared after the clamp, so SetSize(0, 0) on a 1 x 1 list keeps its images.
  if (width == FWidth && height == FHeight) return;
  FWidth = width;
  FHeight = height;
  Clear();
}

void TCustomImageList::Clear() {
  // A pending fill is dropped without being run, so Count answers 0 afterwards.
  FOnDemand = nullptr;
  FImages.clear();
}

void TCustomImageList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  std::vector<TPixelImage>& images = Images();
  images.erase(images.begin() + index);
}

void TCustomImageList::SetImagesOnDemand(int Count, std::function<void(TCustomImageList&)> Fill) {
  // Runs an earlier pending fill first, so its images are kept and counted: with 3 images held and
  // Count 5, the list answers 8 until Fill runs.
  Images();
  FOnDemandCount = static_cast<int>(FImages.size()) + std::max(Count, 0);
  FOnDemand = std::move(Fill);
}

std::vector<TPixelImage>& TCustomImageList::Images() const {
  if (FOnDemand) {
    // Taken first: the filling adds through the calls that would ask for it again.
    const auto fill = std::exchange(FOnDemand, nullptr);
    fill(const_cast<TCustomImageList&>(*this));
  }
  return FImages;
}

int TCustomImageList::Add(const TBitmap* image, const TBitmap* mask) {
  if (!image || image->GetEmpty()) return -1;
  return AddPixels(image->ToPixels(), mask ? mask->ToPixels() : TPixelImage{});
}

int TCustomImageList::AddPixels(const TPixelImage& px, const TPixelImage& mk) {
  const bool alpha = px.HasAlpha;
  // The pending images must come before the new ones, or the indexes already promised for them
  // would shift. Called from within the fill itself this does nothing.
  Images();
  const int first = Count();
  // Only whole cells are cut: 40 pixels at a cell width of 16 give cells at 0 and 16, and the last
  // 8 columns are dropped. A picture narrower than one cell still gives one, transparent where the
  // picture ends.
  for (int left = 0; left + FWidth <= px.Width || (left == 0 && px.Width < FWidth); left += FWidth) {
    TPixelImage one;
    one.Resize(FWidth, FHeight, 0);
    one.HasAlpha = true;
    for (int y = 0; y < std::min(FHeight, px.Height); ++y)
      for (int x = 0; x < std::min(FWidth, px.Width - left); ++x) {
        std::uint32_t p = px.At(left + x, y);
        if (!alpha) p |= 0xFF000000u;
        // Pixels outside a smaller mask are left as they are. A white mask pixel clears only the
        // alpha and keeps the colour bits.
        if (!mk.Empty() && left + x < mk.Width && y < mk.Height && (mk.At(left + x, y) & 0xFFFFFF) == 0xFFFFFF)
          p &= 0x00FFFFFF;
        one.At(x, y) = p;
      }
    FImages.push_back(std::move(one));
  }
  return first;
}

int TCustomImageList::AddMasked(const TBitmap* image, TColor maskColor) {
  if (!image || image->GetEmpty()) return -1;
  // The mask as pixels, white where the image has the masked colour: a bitmap written pixel by
  // pixel cost a window's first start more than drawing its pictures.
  const std::uint32_t key = ColorToArgb(maskColor) & 0xFFFFFF;
  const TPixelImage px = image->ToPixels();
  TPixelImage mask;
  mask.Resize(px.Width, px.Height, 0xFF000000u);
  for (std::size_t i = 0; i < px.Pixels.size() && i < mask.Pixels.size(); ++i)
    if ((px.Pixels[i] & 0xFFFFFF) == key) mask.Pixels[i] = 0xFFFFFFFFu;
  return AddPixels(px, mask);
}

int TCustomImageList::AddIcon(const TIcon* icon) {
  if (!icon || icon->GetEmpty()) return -1;
  TBitmap b;
  TPixelImage px = icon->ToPixels();
  // Without this flag AddPixels would force each pixel opaque.
  px.HasAlpha = true;
  b.FromPixels(px);
  return Add(&b, nullptr);
}

TPixelImage TCustomImageList::GetImage(int index) const {
  return index >= 0 && index < Count() ? Images()[static_cast<std::size_t>(index)] : TPixelImage{};
}

void TCustomImageList::GetBitmap(int index, TBitmap* image) const {
  if (!image || index < 0 || index >= Count()) return;
  image->FromPixels(Images()[static_cast<std::size_t>(index)]);
}

void TCustomImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) {
  Draw(canvas, x, y, index, DrawingStyle, itImage, enabled);
}

void TCustomImageList::Draw(TCanvas& canvas, int x, int y, int index, TDrawingStyle style, TImageType type,
                            bool enabled) {
  if (index < 0 || index >= Count()) return;
  // A copy, because the steps below change the pixels in place.
  TPixelImage img = Images()[static_cast<std::size_t>(index)];
  if (type == itMask) {
    // The mask itself: black where the image is, white where it is transparent.
    for (auto& p : img.Pixels) p = (p >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
  } else {
    if (!enabled) {
      // Disabled images are drawn grey.
      for (auto& p : img.Pixels) {
        // The weights add up to 100, so white stays 255; pure red gives 255 * 30 / 100 = 76.
        const std::uint32_t g = (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
        p = (p & 0xFF000000u) | g << 16 | g << 8 | g;
      }
    }
    if (style == dsFocus || style == dsSelected) {
      const std::uint32_t c = ColorToArgb(BlendColor == clDefault || BlendColor == clNone ? clHighlight : BlendColor);
      const std::uint32_t share = style == dsSelected ? 128 : 64;  // out of 256
      for (auto& p : img.Pixels) {
        if (!(p >> 24)) continue;
        auto mix = [&](int sh) {
          const std::uint32_t a = (p >> sh) & 0xFF, b = (c >> sh) & 0xFF;
          // The two shares add up to 256: black blended with a 255 channel at share 128 gives 255
          // * 128 >> 8 = 127.
          return ((a * (256 - share) + b * share) >> 8) << sh;
        };
        p = (p & 0xFF000000u) | mix(16) | mix(8) | mix(0);
      }
    } else if (style == dsNormal && BkColor != clNone) {
      const std::uint32_t bk = ColorToArgb(BkColor);
      for (auto& p : img.Pixels) {
        const std::uint32_t a = p >> 24;
        // Alpha 255 keeps the pixel's channel and alpha 0 takes the background's, so the result
        // can be marked opaque.
        auto mix = [&](int sh) { return ((((p >> sh) & 0xFF) * a + ((bk >> sh) & 0xFF) * (255 - a)) / 255) << sh; };
        p = 0xFF000000u | mix(16) | mix(8) | mix(0);
      }
    }
  }
  DrawPixelImage(canvas, TRect(x, y, x + FWidth, y + FHeight), img);
}

bool TCustomImageList::ReplaceImage(int index, const TPixelImage& image) {
  // Refused before Images() is called, so a wrong index or size does not set off the pending fill.
  if (index < 0 || index >= Count() || image.Width != FWidth || image.Height != FHeight) return false;
  Images()[static_cast<std::size_t>(index)] = image;
  return true;
}
