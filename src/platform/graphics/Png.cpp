/*
 * Reads, holds and writes PNG pictures. Loading checks the signature, the size and the chunk
 * structure, then hands the bytes on; the toolkit decodes them only when Decode finds no pixels
 * yet. Writable access through Pixels decodes first and then drops FData, because the bytes would
 * no longer match changed pixels. CreateAlpha and Resize both go that way, and FHasAlpha is kept
 * in step separately.
 */
#include "platform/graphics/Png.h"

#include "platform/graphics/ImageCodecs.h"

namespace {
constexpr std::string_view PngSignature("\x89PNG\r\n\x1a\n", 8);

std::uint32_t BE32(std::string_view d, std::size_t at) {
  if (at + 4 > d.size()) return 0;
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(d[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(d[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(d[at + 2])) << 8 | static_cast<std::uint8_t>(d[at + 3]);
}

// Walks the chunks up to IEND: the end of the file, whether it carries alpha, or 0 when broken.
std::size_t PngExtent(std::string_view d, bool& alpha) {
  alpha = false;
  std::size_t p = 8;
  while (p + 12 <= d.size()) {
    const std::uint32_t len = BE32(d, p);
    const std::string_view type = d.substr(p + 4, 4);
    // The loop condition ensures d.size() >= p + 12, so the subtraction cannot wrap, whatever
    // length the chunk claims.
    if (len > d.size() - p - 12) return 0;
    if (type == "IHDR" && len >= 13) {
      // The colour type is the tenth byte of the chunk's data; types 4 and 6 are grey and RGB with
      // an alpha channel.
      const std::uint8_t colorType = static_cast<std::uint8_t>(d[p + 8 + 9]);
      alpha = colorType == 4 || colorType == 6;
    } else if (type == "tRNS") {
      alpha = true;
    }
    // Length, type and checksum take 12 bytes besides the data: an IHDR of 13 bytes moves p from 8
    // to 33.
    p += 12 + len;
    if (type == "IEND") return p;
  }
  return 0;
}
}  // namespace

bool PngSize(std::string_view data, int& width, int& height) {
  // 24 bytes cover the signature, the chunk's length and type, and both sizes, so BE32 does not
  // run short below.
  if (data.size() < 24 || data.substr(0, 8) != PngSignature || data.substr(12, 4) != "IHDR") return false;
  width = static_cast<int>(BE32(data, 16));
  height = static_cast<int>(BE32(data, 20));
  // A size above 0x7FFFFFFF turns negative in the casts and is refused here, as zero is.
  return width > 0 && height > 0;
}

TPixelImage DecodePng(std::string_view data) {
  int w = 0, h = 0;
  if (!PngSize(data, w, h)) throw EInvalidGraphic(std::string_view("PNG image is not valid"));
  CheckPictureSize(w, h);
  TPixelImage img;
  if (!ToolkitDecode(data, "png", img)) throw EInvalidGraphic(std::string_view("PNG image is not valid"));
  return img;
}

std::string EncodePng(const TPixelImage& image) {
  std::string data;
  if (!image.Empty() && !ToolkitEncode(image, "png", data))
    throw EInvalidGraphic(std::string_view("PNG image could not be written"));
  return data;
}

TPngImage::TPngImage() = default;
TPngImage::~TPngImage() = default;

void TPngImage::Decode() const {
  if (FPixels.Empty() && !FData.empty()) FPixels = DecodePng(FData);
}

TPixelImage& TPngImage::Pixels() {
  Decode();
  // Must follow Decode, which needs these bytes to make the pixels.
  FData.clear();
  FModified = true;
  return FPixels;
}

const TPixelImage& TPngImage::Pixels() const {
  Decode();
  return FPixels;
}

void TPngImage::CreateAlpha() {
  if (FHasAlpha) return;
  Pixels().HasAlpha = true;
  FHasAlpha = true;
  Changed();
}

void TPngImage::SetWidth(int value) {
  if (value != FWidth) Resize(value, FHeight);
}

void TPngImage::SetHeight(int value) {
  if (value != FHeight) Resize(FWidth, value);
}

void TPngImage::Resize(int width, int height) {
  const TPixelImage old = Pixels();
  TPixelImage img;
  img.HasAlpha = old.HasAlpha;
  img.Resize(width, height, 0);
  for (int y = 0; y < std::min(old.Height, img.Height); ++y)
    for (int x = 0; x < std::min(old.Width, img.Width); ++x) img.At(x, y) = old.At(x, y);
  FPixels = std::move(img);
  FWidth = FPixels.Width;
  FHeight = FPixels.Height;
  Changed();
}

void TPngImage::LoadFromStream(TStream& stream) {
  std::string data = ReadRest(stream);
  int w = 0, h = 0;
  bool alpha = false;
  if (!PngSize(data, w, h)) throw EInvalidGraphic(std::string_view("PNG image is not valid"));
  CheckPictureSize(w, h);
  const std::size_t end = PngExtent(data, alpha);
  if (end == 0) throw EInvalidGraphic(std::string_view("PNG image is not valid"));
  // Set after the checks above, so that a file they refuse leaves the flag as it was.
  FHasAlpha = alpha;
  KeepRead(stream, std::move(data), end, w, h);
}

std::string TPngImage::Encode() const { return EncodePng(FPixels); }

bool TPngImage::AssignFrom(const TGraphic* source) {
  // A null source fails the cast too and ends up as an empty image below.
  if (const auto* p = dynamic_cast<const TPngImage*>(source)) {
    CopyEncoded(*p);
    FHasAlpha = p->FHasAlpha;
    return true;
  }
  // A transparent bitmap's transparent colour becomes transparent pixels.
  TPixelImage img = source ? ConversionPixels(*source) : TPixelImage{};
  FHasAlpha = img.HasAlpha;
  TakePixels(std::move(img));
  return true;
}
