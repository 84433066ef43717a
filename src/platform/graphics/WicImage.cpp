/*
 * Reads, writes and scales raster pictures through the toolkit's image classes, converting between
 * QImage and TPixelImage, whose 32-bit pixels fit the RGB32 and ARGB32 layouts and so can be
 * wrapped without a copy. The picture class holds encoded bytes in FData and pixels in FPixels:
 * loading looks at the header and keeps the bytes, and Decode fills the pixels later. Changing the
 * format decodes first and then drops the bytes, leaving Encode to build new ones from the pixels.
 * The scaling and tiling functions at the end work on pixels alone.
 */
#include "platform/graphics/WicImage.h"

#include <cstring>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>

#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/ToolkitPeer.h"

namespace {

TWICImageFormat FormatOf(const QByteArray& name) {
  const QByteArray n = name.toLower();
  if (n == "bmp") return wifBmp;
  if (n == "png") return wifPng;
  if (n == "jpeg" || n == "jpg") return wifJpeg;
  if (n == "gif") return wifGif;
  if (n == "tiff" || n == "tif") return wifTiff;
  return wifOther;
}

// The default covers wifOther as well as wifPng, so a picture read from a format with no value of
// its own is written as PNG.
const char* FormatName(TWICImageFormat f) {
  switch (f) {
    case wifBmp: return "bmp";
    case wifJpeg: return "jpeg";
    case wifGif: return "gif";
    case wifTiff: return "tiff";
    default: return "png";
  }
}

// A format the toolkit reads itself: named, it is read without asking every image-format plug-in
// whether it reads it too (which loads them all, with their libraries).
bool BuiltInFormat(const char* format) {
  // A null format leaves detection on, as do names not listed, such as "jpeg". The match is
  // case-sensitive.
  if (!format) return false;
  for (const char* f : {"png", "bmp", "ppm", "pgm", "pbm", "xbm", "xpm"})
    if (std::strcmp(format, f) == 0) return true;
  return false;
}

}  // namespace

// Tries to read straight into our pixels, then falls back to a converted copy. The image argument
// is assigned only on success, so a failed call leaves it as it was.
bool ToolkitDecode(std::string_view data, const char* format, TPixelImage& image) {
  // fromRawData does not copy: data must stay alive and unchanged until the function returns.
  QByteArray bytes = QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
  {
    // Where the reader produces one of our two layouts, it writes straight into our pixels.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    if (BuiltInFormat(format)) reader.setAutoDetectImageFormat(false);
    // The product is taken in 64 bits: 70000 x 70000 is 4,900,000,000, which would overflow an
    // int.
    const QSize size = reader.size();
    // A declared size beyond the budget is refused before any pixel is allocated.
    if (size.isValid() && static_cast<std::int64_t>(size.width()) * size.height() > PicturePixelBudget()) return false;
    const QImage::Format layout = reader.imageFormat();
    if (size.isValid() && !size.isEmpty() &&
        (layout == QImage::Format_RGB32 || layout == QImage::Format_ARGB32)) {
      TPixelImage img;
      img.Allocate(size.width(), size.height());
      auto* bits = reinterpret_cast<uchar*>(img.Pixels.data());
      QImage target(bits, img.Width, img.Height, static_cast<qsizetype>(img.Width) * 4, layout);
      // The reader may give target a buffer of its own instead of filling ours. The pixels are in
      // img only if the address, layout and size are all unchanged; otherwise img is dropped.
      if (reader.read(&target) && target.constBits() == bits && target.format() == layout &&
          target.size() == size) {
        img.HasAlpha = layout == QImage::Format_ARGB32;
        image = std::move(img);
        return true;
      }
    }
  }
  // The first attempt may have consumed its buffer, so the fallback starts again with a new buffer
  // and reader.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  if (BuiltInFormat(format)) reader.setAutoDetectImageFormat(false);
  QImage q = reader.read();
  if (q.isNull()) return false;
  TPixelImage img;
  img.HasAlpha = q.hasAlphaChannel();
  q = q.convertToFormat(img.HasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  img.Allocate(q.width(), q.height());
  // The destination offset counts pixels and the length counts bytes: at width 3, row 2 starts at
  // pixel 6 and takes 12 bytes.
  for (int y = 0; y < q.height(); ++y)
    std::memcpy(img.Pixels.data() + static_cast<std::size_t>(y) * img.Width, q.constScanLine(y),
                static_cast<std::size_t>(img.Width) * 4);
  image = std::move(img);
  return true;
}

// Wraps the pixels for the writer without copying them; data is replaced only when writing
// succeeds.
bool ToolkitEncode(const TPixelImage& image, const char* format, std::string& data) {
  const QImage q(reinterpret_cast<const uchar*>(image.Pixels.data()), image.Width, image.Height, image.Width * 4,
                 image.HasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (!writer.write(q)) return false;
  data.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return true;
}

TWICImage::TWICImage() = default;
TWICImage::~TWICImage() = default;

void TWICImage::SetWidth(int) {
  throw EInvalidGraphicOperation(std::string_view("Cannot change the size of an imaging-component image"));
}
void TWICImage::SetHeight(int) {
  throw EInvalidGraphicOperation(std::string_view("Cannot change the size of an imaging-component image"));
}

// Decode must come before FData is cleared, since the bytes may be the only copy of the picture.
// If it throws, format and bytes stay as they were. Setting the current format again keeps the
// original bytes.
void TWICImage::SetImageFormat(TWICImageFormat value) {
  if (value == FFormat) return;
  Decode();
  FFormat = value;
  FData.clear();
  Changed();
}

void TWICImage::LoadFromStream(TStream& stream) {
  std::string data = ReadRest(stream);
  QByteArray bytes(data.data(), static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QByteArray format = reader.format();
  const QSize size = reader.size();
  if (format.isEmpty() || !size.isValid()) throw EInvalidGraphic(std::string_view("Image format is not supported"));
  CheckPictureSize(size.width(), size.height());
  FFormat = FormatOf(format);
  // Taken before the call because data is moved from in the same argument list, where the order of
  // evaluation is not fixed.
  const std::size_t end = data.size();
  KeepRead(stream, std::move(data), end, size.width(), size.height());
}

// Does nothing when pixels are present or there are no bytes, so repeated calls are cheap and an
// empty picture stays empty. The null format lets the reader detect it from the content.
void TWICImage::Decode() const {
  if (!FPixels.Empty() || FData.empty()) return;
  if (!ToolkitDecode(FData, nullptr, FPixels)) throw EInvalidGraphic(std::string_view("Image format is not supported"));
}

std::string TWICImage::Encode() const {
  std::string data;
  // A format without alpha shows white where the picture is transparent, as a JPEG picture does.
  TPixelImage opaque;
  const bool keepsAlpha = FFormat == wifPng || FFormat == wifTiff;
  if (FPixels.HasAlpha && !keepsAlpha) {
    // Composed on a copy, so FPixels keeps its transparency for a later change to a format with
    // alpha. An empty copy below means that no composing was needed.
    opaque = FPixels;
    ComposeOver(opaque);
  }
  if (!ToolkitEncode(opaque.Empty() ? FPixels : opaque, FormatName(FFormat), data))
    throw EInvalidGraphic(std::string_view("Image could not be written"));
  return data;
}

// Another picture of this class hands over its encoded form and format; any other source is
// converted to pixels and marked as PNG. A null source gives empty pixels.
bool TWICImage::AssignFrom(const TGraphic* source) {
  if (const auto* w = dynamic_cast<const TWICImage*>(source)) {
    CopyEncoded(*w);
    FFormat = w->FFormat;
    return true;
  }
  TakePixels(source ? ConversionPixels(*source) : TPixelImage{});
  FFormat = wifPng;
  return true;
}

// ---- the toolkit's own scaling, the thumbnail benchmark's peer ------------------------------

TPixelImage ToolkitSmoothScale(const TPixelImage& image, int width, int height) {
  TPixelImage out;
  if (image.Empty() || width <= 0 || height <= 0) return out;
  const QImage source(reinterpret_cast<const uchar*>(image.Pixels.data()), image.Width, image.Height,
                      static_cast<qsizetype>(image.Width) * 4,
                      image.HasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  // Ignoring the aspect ratio makes the result exactly width x height, stretched if the
  // proportions differ.
  const QImage scaled = source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  out.Allocate(scaled.width(), scaled.height());
  out.HasAlpha = image.HasAlpha;
  for (int y = 0; y < scaled.height(); ++y)
    std::memcpy(out.Pixels.data() + static_cast<std::size_t>(y) * out.Width, scaled.constScanLine(y),
                static_cast<std::size_t>(out.Width) * 4);
  return out;
}

// Paints directly into Target's pixels. Both images are viewed as RGB32, so the tile's alpha plays
// no part and it covers what was there.
void ToolkitTiledFill(TPixelImage& Target, const TPixelImage& Tile, int OffsetX, int OffsetY) {
  if (Target.Width <= 0 || Target.Height <= 0 || Tile.Width <= 0 || Tile.Height <= 0) return;
  QImage target(reinterpret_cast<uchar*>(Target.Pixels.data()), Target.Width, Target.Height, Target.Width * 4,
                QImage::Format_RGB32);
  const QImage tile(reinterpret_cast<const uchar*>(Tile.Pixels.data()), Tile.Width, Tile.Height, Tile.Width * 4,
                    QImage::Format_RGB32);
  QPainter p(&target);
  // The offset is the point of the tile that lands on the target's top left corner: with a tile 10
  // wide and OffsetX 3, column 0 shows tile column 3 and column 7 shows tile column 0. QPixmap
  // needs a running GUI application object.
  p.drawTiledPixmap(target.rect(), QPixmap::fromImage(tile), QPoint(OffsetX, OffsetY));
}
