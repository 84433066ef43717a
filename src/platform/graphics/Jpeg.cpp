/*
 * Translates between JPEG data and 32-bit pixels through libjpeg, and reads a stream's size and
 * length from its markers without decoding. The two Raw functions run under setjmp and report
 * failure by a flag and a message; their wrappers own the C++ objects and turn a failure into
 * EInvalidGraphic. The picture class keeps compressed bytes in FData and pixels in FPixels:
 * loading looks only at the markers, DIBNeeded makes the pixels later, and Encode makes bytes from
 * pixels.
 */
#include "platform/graphics/Jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "platform/graphics/ImageCodecs.h"

namespace {

// Mgr must stay the first member: libjpeg hands back only a pointer to it, and OnJpegError casts
// that pointer to the whole structure.
struct TJpegError {
  jpeg_error_mgr Mgr;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->Message);
  // An error_exit handler must not return, since libjpeg goes on as if it never does. The jump
  // lands in the setjmp of the Raw function that made the call, which must still be running.
  std::longjmp(err->Jump, 1);
}

void OnJpegMessage(j_common_ptr, int) {}  // warnings are not errors; corrupt data still decodes

// Errors jump back to the caller's setjmp with the message kept; warnings are dropped.
jpeg_error_mgr* InitJpegError(TJpegError& err) {
  // This fills in the whole handler table, so the two replacements have to be set after it.
  jpeg_error_mgr* mgr = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = OnJpegError;
  err.Mgr.emit_message = OnJpegMessage;
  err.Message[0] = 0;
  return mgr;
}

void CopyJpegMessage(const TJpegError& err, char* message) {
  // Copies the full length, so message must point to at least JMSG_LENGTH_MAX bytes.
  std::memcpy(message, err.Message, JMSG_LENGTH_MAX);
  message[JMSG_LENGTH_MAX - 1] = 0;
}

// Plain C frames only between setjmp and longjmp: nothing here owns C++ resources. The caller
// gives the output buffer once the size is known through the callback.
struct TDecodeTarget {
  int Width = 0, Height = 0;
  // Answers room for w * h pixels, row after row without gaps; Self is passed back as the first
  // argument.
  std::uint32_t* (*Allocate)(void* self, int w, int h) = nullptr;
  void* Self = nullptr;
};

// Decodes into the buffer that target gives, as 0xAARRGGBB pixels. On false, message holds the
// reason and the decoder has been released.
bool DecodeJpegRaw(const unsigned char* data, unsigned long size, bool grayscale, TDecodeTarget& target,
                   char* message) {
  jpeg_decompress_struct cinfo;
  TJpegError err;
  cinfo.err = InitJpegError(err);
  // Volatile because it is set after setjmp and read after the jump back, where an ordinary
  // local's value would be indeterminate. It is still null when the error comes before the
  // allocation, which free accepts.
  unsigned char* volatile rowBuf = nullptr;
  // Set before the first libjpeg call, as any of the calls below may end here.
  if (setjmp(err.Jump)) {
    CopyJpegMessage(err, message);
    jpeg_destroy_decompress(&cinfo);
    std::free(rowBuf);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, size);
  // TRUE makes a stream that holds only tables an error instead of a result to be told apart.
  jpeg_read_header(&cinfo, TRUE);
  // Refused before the decoder allocates its buffers for the declared size (a progressive
  // picture keeps every coefficient of it).
  const std::int64_t declared = static_cast<std::int64_t>(cinfo.image_width) * cinfo.image_height;
  if (declared <= 0 || cinfo.image_width > MaxPictureSide || cinfo.image_height > MaxPictureSide ||
      declared > PicturePixelBudget()) {
    std::strcpy(message, "Picture size is not valid");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (grayscale) {
    cinfo.out_color_space = JCS_GRAYSCALE;
  } else if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    // libjpeg does not convert CMYK to RGB, so these pictures come out as four ink channels and
    // are converted row by row below.
    cinfo.out_color_space = JCS_CMYK;
  } else {
    // The bytes B, G, R, A in memory are a 0xAARRGGBB pixel on a little-endian machine, so rows
    // can be decoded straight into the output.
    cinfo.out_color_space = JCS_EXT_BGRA;
  }
  jpeg_start_decompress(&cinfo);
  const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
  // Checked again on the output size, since that is what the buffer is allocated and indexed by.
  if (w <= 0 || h <= 0 || w > MaxPictureSide || h > MaxPictureSide ||
      static_cast<std::int64_t>(w) * h > PicturePixelBudget()) {
    std::strcpy(message, "Picture size is not valid");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  std::uint32_t* out = target.Allocate(target.Self, w, h);
  target.Width = w;
  target.Height = h;
  const int comps = cinfo.output_components;
  // One row in the decoder's own channels: at width 100 that is 100 bytes for grey and 400 for
  // CMYK.
  if (cinfo.out_color_space != JCS_EXT_BGRA) rowBuf = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(w) * comps));
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    std::uint32_t* dst = out + static_cast<std::size_t>(y) * w;
    // No row buffer means BGRA output, which needs no conversion.
    if (!rowBuf) {
      JSAMPROW row = reinterpret_cast<JSAMPROW>(dst);
      jpeg_read_scanlines(&cinfo, &row, 1);
      continue;
    }
    JSAMPROW row = rowBuf;
    jpeg_read_scanlines(&cinfo, &row, 1);
    for (int x = 0; x < w; ++x) {
      if (comps == 1) {
        // The grey value goes into all three channels: 0x80 becomes 0xFF808080.
        const std::uint32_t v = rowBuf[x];
        dst[x] = 0xFF000000u | v << 16 | v << 8 | v;
      } else {
        // Adobe CMYK is stored inverted.
        const std::uint32_t c = rowBuf[4 * x], m = rowBuf[4 * x + 1], yy = rowBuf[4 * x + 2], k = rowBuf[4 * x + 3];
        // Being inverted, 255 means no ink, so the product is the light left by both inks: c = 255
        // with k = 128 gives r = 128, and k = 0 gives black.
        const std::uint32_t r = c * k / 255, g = m * k / 255, b = yy * k / 255;
        dst[x] = 0xFF000000u | r << 16 | g << 8 | b;
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::free(rowBuf);
  return true;
}

// libjpeg allocates Buffer with malloc and may replace it as the data grows. EncodeJpeg frees it,
// after a failure too.
struct TEncodeSink {
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
};

bool EncodeJpegRaw(const std::uint32_t* pixels, int w, int h, int quality, bool grayscale, bool progressive,
                   TEncodeSink& sink, char* message) {
  jpeg_compress_struct cinfo;
  TJpegError err;
  cinfo.err = InitJpegError(err);
  // Volatile for the same reason as the decoder's row buffer.
  unsigned char* volatile gray = nullptr;
  if (setjmp(err.Jump)) {
    CopyJpegMessage(err, message);
    jpeg_destroy_compress(&cinfo);
    std::free(gray);
    return false;
  }
  jpeg_create_compress(&cinfo);
  // Buffer and Size are brought up to date when compression finishes, so they are to be read only
  // after jpeg_finish_compress.
  jpeg_mem_dest(&cinfo, &sink.Buffer, &sink.Size);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = grayscale ? 1 : 4;
  cinfo.in_color_space = grayscale ? JCS_GRAYSCALE : JCS_EXT_BGRA;
  // The defaults follow from in_color_space, so that is set before; quality and progression come
  // after, or the defaults would overwrite them.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  if (grayscale) gray = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(w)));
  while (cinfo.next_scanline < cinfo.image_height) {
    const std::uint32_t* src = pixels + static_cast<std::size_t>(cinfo.next_scanline) * w;
    JSAMPROW row;
    if (grayscale) {
      for (int x = 0; x < w; ++x) {
        const std::uint32_t p = src[x];
        // The weights add up to 1000 and 500 rounds to nearest: white gives 255500 / 1000 = 255,
        // pure red 76745 / 1000 = 76.
        gray[x] = static_cast<unsigned char>((((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114 + 500) / 1000);
      }
      row = gray;
    } else {
      // The pixels already lie in the input layout; the cast only satisfies the library's type, as
      // it does not write to the row.
      row = const_cast<JSAMPROW>(reinterpret_cast<const unsigned char*>(src));
    }
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::free(gray);
  return true;
}

}  // namespace

TPixelImage DecodeJpeg(std::string_view data, bool grayscale) {
  TPixelImage img;
  TDecodeTarget target;
  target.Self = &img;
  target.Allocate = [](void* self, int w, int h) {
    auto* i = static_cast<TPixelImage*>(self);
    i->Allocate(w, h);  // every row is written
    return i->Pixels.data();
  };
  char message[JMSG_LENGTH_MAX] = {0};
  bool ok = false;
  // The pixel allocation inside may throw; running out of memory is then reported as the same
  // exception as a decoder error.
  try {
    ok = DecodeJpegRaw(reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()),
                       grayscale, target, message);
  } catch (const std::bad_alloc&) {
    std::strcpy(message, "Out of memory");
  }
  if (!ok) throw EInvalidGraphic(Format(u"JPEG error: %s", {Utf8ToUnicode(message)}));
  img.HasAlpha = false;
  return img;
}

std::string EncodeJpeg(const TPixelImage& image, int quality, bool grayscale, bool progressive) {
  // An empty image gives an empty string, not an exception.
  if (image.Empty()) return {};
  TEncodeSink sink;
  char message[JMSG_LENGTH_MAX] = {0};
  // Quality is brought into 1 to 100, so 0 encodes as 1 and 150 as 100.
  const bool ok = EncodeJpegRaw(image.Pixels.data(), image.Width, image.Height, std::clamp(quality, 1, 100), grayscale,
                                progressive, sink, message);
  std::string out;
  if (ok) out.assign(reinterpret_cast<const char*>(sink.Buffer), sink.Size);
  // Freed before the throw below, because a failed encoding may have left a buffer too.
  std::free(sink.Buffer);
  if (!ok) throw EInvalidGraphic(Format(u"JPEG error: %s", {Utf8ToUnicode(message)}));
  return out;
}

// Walks the segments up to the first frame header. Without one, width and height are left
// untouched and the answer is false.
bool JpegSize(std::string_view d, int& width, int& height) {
  if (d.size() < 4 || static_cast<std::uint8_t>(d[0]) != 0xFF || static_cast<std::uint8_t>(d[1]) != 0xD8) return false;
  std::size_t p = 2;
  while (p + 4 <= d.size()) {
    if (static_cast<std::uint8_t>(d[p]) != 0xFF) return false;
    const std::uint8_t marker = static_cast<std::uint8_t>(d[p + 1]);
    // Any number of 0xFF bytes may pad a marker; stepping by one lets the last of them start it.
    if (marker == 0xFF) {
      ++p;
      continue;
    }
    // These markers stand alone, with no length field to read.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      p += 2;
      continue;
    }
    // The length counts its own two bytes but not the marker: FF E0 00 10 gives 16, and the next
    // marker is 18 bytes on. A length below 2 cannot be right.
    const std::size_t len = (static_cast<std::uint8_t>(d[p + 2]) << 8) | static_cast<std::uint8_t>(d[p + 3]);
    if (len < 2) return false;
    // C4, C8 and CC lie in the frame header range but are not frame headers: Huffman tables, a
    // reserved code and arithmetic coding conditioning.
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      // Marker, length and precision take 5 bytes, then height and width 2 each, so 9 bytes must
      // be there.
      if (p + 9 > d.size()) return false;
      height = (static_cast<std::uint8_t>(d[p + 5]) << 8) | static_cast<std::uint8_t>(d[p + 6]);
      width = (static_cast<std::uint8_t>(d[p + 7]) << 8) | static_cast<std::uint8_t>(d[p + 8]);
      return width > 0 && height > 0;
    }
    p += 2 + len;
  }
  return false;
}

// The length of the JPEG stream up to and including its end marker, or the whole data when the
// marker is missing (decoders accept such files).
std::size_t JpegExtent(std::string_view d) {
  // Starts behind the start marker without looking at it; LoadFromStream has had JpegSize check it
  // before.
  std::size_t p = 2;
  while (p + 4 <= d.size()) {
    if (static_cast<std::uint8_t>(d[p]) != 0xFF) return d.size();
    const std::uint8_t marker = static_cast<std::uint8_t>(d[p + 1]);
    if (marker == 0xFF) {
      ++p;
      continue;
    }
    // When the end marker is the very last two bytes the loop stops before it, and the full size
    // returned below is the same answer.
    if (marker == 0xD9) return p + 2;
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      p += 2;
      continue;
    }
    const std::size_t len = (static_cast<std::uint8_t>(d[p + 2]) << 8) | static_cast<std::uint8_t>(d[p + 3]);
    if (len < 2) return d.size();
    p += 2 + len;
    // A progressive picture has several scans, so after each one the outer loop goes on with the
    // next marker instead of taking it for the end.
    if (marker == 0xDA) {
      // Entropy-coded data runs to the next marker that is not a stuffed zero or a restart.
      while (p + 1 < d.size()) {
        if (static_cast<std::uint8_t>(d[p]) == 0xFF) {
          const std::uint8_t m = static_cast<std::uint8_t>(d[p + 1]);
          if (m != 0x00 && !(m >= 0xD0 && m <= 0xD7) && m != 0xFF) break;
        }
        ++p;
      }
    }
  }
  return d.size();
}

// ---- TJPEGImage -------------------------------------------------------------------------------

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::SetWidth(int) {
  throw EInvalidGraphicOperation(std::string_view("Cannot change the size of a JPEG image"));
}
void TJPEGImage::SetHeight(int) {
  throw EInvalidGraphicOperation(std::string_view("Cannot change the size of a JPEG image"));
}

void TJPEGImage::SetGrayscale(bool value) {
  if (value == FGrayscale) return;
  FGrayscale = value;
  // With compressed bytes at hand the pixels can be decoded again under the new setting. Without
  // them the pixels are the only copy and must stay.
  if (!FData.empty()) FPixels = TPixelImage{};
  Changed();
}

void TJPEGImage::SetPixelFormat(TJPEGPixelFormat value) {
  if (value == FPixelFormat) return;
  FPixelFormat = value;
  if (!FData.empty()) FPixels = TPixelImage{};
  Changed();
}

// Does nothing when pixels exist or there is nothing to decode. FPixels is set last, so an
// exception on the way leaves it empty and a later call tries again.
void TJPEGImage::DIBNeeded() const {
  if (!FPixels.Empty() || FData.empty()) return;
  TPixelImage img = DecodeJpeg(FData, FGrayscale);
  // The reduction to 8 bits is done by a passage through an 8-bit bitmap; the result is again held
  // as 32-bit pixels.
  if (FPixelFormat == jf8Bit) {
    TBitmap b;
    b.FromPixels(img);
    b.SetPixelFormat(pf8bit);
    img = b.ToPixels();
  }
  FPixels = std::move(img);
}

std::string TJPEGImage::Encode() const {
  return EncodeJpeg(FPixels, CompressionQuality, FGrayscale, ProgressiveEncoding);
}

void TJPEGImage::LoadFromStream(TStream& stream) {
  std::string data = ReadRest(stream);
  int w = 0, h = 0;
  if (!JpegSize(data, w, h)) throw EInvalidGraphic(std::string_view("JPEG error: not a JPEG file"));
  CheckPictureSize(w, h);
  // Finds where the picture ends, as other data may follow it in the stream.
  const std::size_t end = JpegExtent(data);
  KeepRead(stream, std::move(data), end, w, h);
}

bool TJPEGImage::AssignFrom(const TGraphic* source) {
  if (!source) {
    TakePixels(TPixelImage{});
    return true;
  }
  // Another JPEG is taken over with its bytes and settings, which avoids a second lossy
  // compression.
  if (const auto* j = dynamic_cast<const TJPEGImage*>(source)) {
    CopyEncoded(*j);
    FGrayscale = j->FGrayscale;
    FPixelFormat = j->FPixelFormat;
    CompressionQuality = j->CompressionQuality;
    ProgressiveEncoding = j->ProgressiveEncoding;
    return true;
  }
  // Any other picture is compressed from its pixels when first saved. JPEG has no alpha: what is
  // transparent (a transparent bitmap's transparent colour among it) comes out white.
  TPixelImage img = ConversionPixels(*source);
  ComposeOver(img);
  TakePixels(std::move(img));
  return true;
}
