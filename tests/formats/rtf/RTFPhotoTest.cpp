// A photograph of several megabytes, far past every buffer of the reader and the writer, in each
// form RTF carries a picture in: PNG and JPEG as digits and as binary data, a bitmap in a Windows
// metafile and in an enhanced one, a device-independent bitmap. Each comes back whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVSavingData.h"
#include "formats/rtf/RTFDocTestUtil.h"
#include "platform/base/Classes.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Pictures.h"
#include "support/PhotoSamples.h"

namespace rtf_photo_test {

std::string Bytes(TMemoryStream& Stream) {
  return std::string(static_cast<const char*>(Stream.Memory()), static_cast<std::size_t>(Stream.GetSize()));
}

// The photograph drawn into a metafile as one bitmap, the way other programs store a photograph.
// Enhanced false: the Windows format, without its placeable header (as RTF holds it).
std::string MetafileOf(const TPixelImage& Photo, bool Enhanced) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = Photo.Width;
  bmi.bmiHeader.biHeight = -Photo.Height;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  StretchDIBits(dc, 0, 0, Photo.Width, Photo.Height, 0, 0, Photo.Width, Photo.Height, Photo.Pixels.data(), &bmi,
                DIB_RGB_COLORS, SRCCOPY);
  TMetafile mf;
  mf.SetHandle(CloseEnhMetaFile(dc));
  mf.SetEnhanced(Enhanced);
  TMemoryStream ms;
  mf.SaveToStream(ms);
  constexpr std::size_t PlaceableHeader = 22;
  return Enhanced ? Bytes(ms) : Bytes(ms).substr(PlaceableHeader);
}

// The photograph as a device-independent bitmap of 24 bits, bottom-up, without a file header.
std::string DibOf(const TPixelImage& Photo) {
  const std::size_t stride = (static_cast<std::size_t>(Photo.Width) * 3 + 3) / 4 * 4;
  std::string r(40 + stride * static_cast<std::size_t>(Photo.Height), '\0');
  const auto put32 = [&r](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) r[at + k] = static_cast<char>(v >> (8 * k));
  };
  put32(0, 40);
  put32(4, static_cast<std::uint32_t>(Photo.Width));
  put32(8, static_cast<std::uint32_t>(Photo.Height));
  put32(12, 1 | 24 << 16);  // planes, bits
  for (int y = 0; y < Photo.Height; ++y)
    for (int x = 0; x < Photo.Width; ++x) {
      const std::uint32_t p = Photo.At(x, Photo.Height - 1 - y);
      char* at = r.data() + 40 + stride * static_cast<std::size_t>(y) + 3 * static_cast<std::size_t>(x);
      at[0] = static_cast<char>(p);
      at[1] = static_cast<char>(p >> 8);
      at[2] = static_cast<char>(p >> 16);
    }
  return r;
}

// How many pixels of Picture differ from Photo in colour (the alpha left aside); -1 when the sizes
// differ.
long long PixelsApart(TGraphic* Picture, const TPixelImage& Photo) {
  const TPixelImage got = Picture->ToPixels();
  if (got.Width != Photo.Width || got.Height != Photo.Height) return -1;
  long long apart = 0;
  for (std::size_t i = 0; i < got.Pixels.size(); ++i) apart += ((got.Pixels[i] ^ Photo.Pixels[i]) & 0xFFFFFF) != 0;
  return apart;
}

using photo_samples::Hex;

TEST(RTFPhoto, APhotographOfSeveralMegabytesIsReadWholeInEveryFormOfPictureData) {
  constexpr int W = 1200, H = 1000;
  const TPixelImage photo = photo_samples::Noise(W, H, 11);
  const std::string png = EncodePng(photo), jpeg = photo_samples::NoiseJpeg(W, H);
  ASSERT_GT(png.size(), std::size_t{3} << 20);
  ASSERT_GT(jpeg.size(), std::size_t{2} << 20);
  const std::string wmf = MetafileOf(photo, /*Enhanced=*/false), emf = MetafileOf(photo, /*Enhanced=*/true),
                    dib = DibOf(photo);
  // The size in pixels, and in hundredths of a millimetre at 96 pixels an inch (a metafile's).
  const std::string px = "\\picw" + std::to_string(W) + "\\pich" + std::to_string(H) + " ";
  const std::string mm = "\\picw" + std::to_string(W * 2540 / 96) + "\\pich" + std::to_string(H * 2540 / 96) + " ";
  const struct {
    const char* Name;
    std::string Rtf;
    const std::string* Kept;  // the bytes the picture keeps, or null where its pixels are compared
  } cases[] = {
      {"PNG in digits", "{\\pict\\pngblip" + px + Hex(png) + "}", &png},
      {"JPEG in digits", "{\\pict\\jpegblip" + px + Hex(jpeg) + "}", &jpeg},
      {"PNG as binary data", "{\\pict\\pngblip" + px + "\\bin" + std::to_string(png.size()) + " " + png + "}", &png},
      {"JPEG as binary data", "{\\pict\\jpegblip" + px + "\\bin" + std::to_string(jpeg.size()) + " " + jpeg + "}",
       &jpeg},
      {"a bitmap in a Windows metafile", "{\\pict\\wmetafile8" + mm + Hex(wmf) + "}", nullptr},
      {"a bitmap in an enhanced metafile", "{\\pict\\emfblip" + mm + Hex(emf) + "}", &emf},
      {"a device-independent bitmap", "{\\pict\\dibitmap0" + px + Hex(dib) + "}", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFDoc doc;
    ASSERT_EQ(doc.Read("{\\rtf1 before" + c.Rtf + "after}"), rtf_ec_OK);
    EXPECT_EQ(doc.Text(), u"before[-3]after");
    auto* pic = doc.LastItem<TRVGraphicItemInfo>();
    ASSERT_NE(pic, nullptr);
    if (c.Kept)
      EXPECT_TRUE(photo_samples::BytesOf(pic->GetImage()) == *c.Kept);
    else
      EXPECT_EQ(PixelsApart(pic->GetImage(), photo), 0);
  }
}

TEST(RTFPhoto, APhotographOfSeveralMegabytesIsWrittenAndReadBackWhole) {
  // Written as digits and as binary data, in a paragraph between two others.
  const struct {
    std::string Photo;
    bool Jpeg, Binary;
  } cases[] = {{photo_samples::NoisePng(1600, 1200), false, false}, {photo_samples::NoiseJpeg(1600, 1200), true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Binary ? "JPEG as binary data" : "PNG in digits");
    TRVStyle sheet(nullptr);
    TRVPlainRootData doc(&sheet);
    doc.SetFlags(doc.GetFlags() + rvflRoot);
    if (c.Binary) doc.GetRootProperties()->RTFOptions.Include(rvrtfSavePicturesBinary);
    doc.AddNL(u"before", 0, 0);
    doc.AddItem(u"",
                std::make_unique<TRVGraphicItemInfo>(&doc, photo_samples::PictureOf(c.Photo, c.Jpeg), rvvaBaseline));
    doc.AddNL(u"after", 0, 0);
    TMemoryStream saved;
    TRVRTFSavingData data;
    ASSERT_TRUE(doc.SaveRTFToStream(&saved, false, 0, clWindow, nullptr, &data, rvrtfdtMain, true, false));
    TRTFDoc back;
    ASSERT_EQ(back.Read(Bytes(saved)), rtf_ec_OK);
    const std::u16string text = back.Text();
    EXPECT_TRUE(text.starts_with(u"before") && text.ends_with(u"after"));
    auto* pic = back.LastItem<TRVGraphicItemInfo>();
    ASSERT_NE(pic, nullptr);
    EXPECT_TRUE(photo_samples::BytesOf(pic->GetImage()) == c.Photo);
  }
}

}  // namespace rtf_photo_test
