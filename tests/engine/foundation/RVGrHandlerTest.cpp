/*
 * Feeds picture bytes to the loader and compares what comes back: the kind recognised, the class
 * of the graphic, its pixels, and the bytes it saves. Input is read from sample files or built in
 * memory, turned into a graphic through LoadBytes, and written out again through Saved. The shared
 * GraphicHandler also answers questions about graphics and converts bitmaps and icons to PNG, and
 * the tests check that a converted bitmap is left as it was. Each test makes its own graphics, so
 * the tests can run in any order.
 */
#include "engine/foundation/RVGrHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/RVClasses.h"
#include "platform/graphics/Gif.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Png.h"
#include "platform/graphics/WicImage.h"

namespace {

// The size goes into the string along with the pointer, so zero bytes inside a picture do not cut
// it short.
std::string Fixture(const char* name) {
  TMemoryStream ms;
  ms.LoadFromFile(Utf8ToUnicode(std::string(TAVRELO_TEST_DATA) + "/pictures/" + name));
  return std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
}

// The bytes after the head stay zero: {0xFF, 0xD8} with size 44 gives those two bytes and 42
// zeros. The size must be no less than the length of the head, since the copy does not check it.
std::string HandlerBytes(std::initializer_list<int> head, std::size_t size) {
  std::string s(size, '\0');
  std::size_t i = 0;
  for (int b : head) s[i++] = static_cast<char>(b);
  return s;
}

// The bytes after an 8-byte length header: 01 00 00 01 and the length of the rest.
std::string LengthHeaded(const std::string& file, int lengthDelta = 0) {
  // The length 4 is given because a plain C string would end at the first zero byte and lose three
  // of the four.
  std::string s("\x01\x00\x00\x01", 4);
  // A delta other than zero makes the header disagree with the data. A negative one wraps in the
  // unsigned sum and comes out right: 100 bytes with -1 give 99.
  const std::uint32_t n = static_cast<std::uint32_t>(file.size() + lengthDelta);
  // The length is written low byte first, so 0x1234 becomes 34 12 00 00.
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  return s + file;
}

// The bytes come from the start of the stream's memory up to its size, so the position left by the
// save does not matter.
std::string Saved(TGraphic& g) {
  TMemoryStream ms;
  g.SaveToStream(ms);
  return std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
}

// The position must go back to 0 because writing leaves it at the end, and the loader starts from
// the current position. The result is null when the bytes give no picture, so callers test it
// before using it.
std::unique_ptr<TGraphic> LoadBytes(const std::string& bytes) {
  TMemoryStream ms;
  ms.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  ms.SetPosition(0);
  return GraphicHandler->LoadFromStream(ms);
}

}  // namespace

// Many rows come in pairs that differ in one detail, to pin down where recognition stops. FF D8
// counts as JPEG with 44 bytes but not with 43, while an any-map or a GIF needs no more than 4.
TEST(RVGrHandlerTest, SignatureTable) {
  // The enhanced metafile has its mark far from the start: 1 in the first four bytes and " EMF" at
  // offset 40, which are the last four of the 44 bytes.
  std::string emf = HandlerBytes({1, 0, 0, 0}, 44);
  emf.replace(40, 4, " EMF");
  const std::string bmp = Fixture("rgb4x3.bmp");
  const struct {
    const char* Name;
    std::string Data;
    TRVGraphicType Expected;
  } cases[] = {
      {"FF D8 with 43 bytes", HandlerBytes({0xFF, 0xD8}, 43), rvgtOther},
      {"FF D8 with 44 bytes", HandlerBytes({0xFF, 0xD8}, 44), rvgtJPEG},
      {"P3 in 4 bytes", "P3\n1", rvgtAnyMap},
      {"P6", HandlerBytes({'P', '6'}, 4), rvgtAnyMap},
      {"P7 is no any-map", HandlerBytes({'P', '7'}, 44), rvgtOther},
      {"GIF in 4 bytes", "GIF8", rvgtGIF},
      {"3 bytes", "GIF", rvgtOther},
      {"length-headed bitmap", LengthHeaded(bmp), rvgtBitmap},
      {"length-headed with a wrong length", LengthHeaded(bmp, 1), rvgtOther},
      {"BM", bmp, rvgtBitmap},
      {"II 42", HandlerBytes({'I', 'I', 42, 0}, 44), rvgtTIFF},
      {"II without 42", HandlerBytes({'I', 'I', 43, 0}, 44), rvgtOther},
      {"MM 00 2A", HandlerBytes({'M', 'M', 0, 42}, 44), rvgtTIFF},
      {"PNG", HandlerBytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 44), rvgtPNG},
      {"placeable metafile", HandlerBytes({0xD7, 0xCD, 0xC6, 0x9A}, 44), rvgtMetafile},
      {"enhanced metafile", emf, rvgtMetafile},
      {"icon", HandlerBytes({0, 0, 1, 0, 1, 0}, 44), rvgtIcon},
      {"zeros", HandlerBytes({}, 44), rvgtOther},
      {"empty", "", rvgtOther},
  };
  // The length passed is the string's own size, so rows with zero bytes inside are judged at their
  // full length.
  for (const auto& c : cases)
    EXPECT_EQ(TRVGraphicHandler::GetDataGraphicType(c.Data.data(), static_cast<std::int64_t>(c.Data.size())), c.Expected)
        << c.Name;
}

TEST(RVGrHandlerTest, StreamTypeLeavesThePositionAlone) {
  const std::string png = Fixture("rgba3x2.png");
  const std::string path = std::string(TAVRELO_TEST_OUTPUT) + "/signature.bin";
  {
    // The inner block closes the writing stream before the same file is opened for reading.
    TFileStream out(Utf8ToUnicode(path), fmCreate);
    // Two bytes that belong to no signature come first. The PNG is found below only if recognition
    // starts at the current position and not at the start of the file.
    out.WriteBuffer("xx", 2);
    out.WriteBuffer(png.data(), static_cast<std::int64_t>(png.size()));
  }
  TFileStream fs(Utf8ToUnicode(path), fmOpenRead);
  fs.SetPosition(2);
  EXPECT_EQ(TRVGraphicHandler::GetStreamGraphicType(fs), rvgtPNG);
  EXPECT_EQ(fs.GetPosition(), 2);
  TMemoryStream ms;
  ms.WriteBuffer(png.data(), static_cast<std::int64_t>(png.size()));
  // Three bytes before the end there is too little left for any signature. The answer is
  // rvgtOther, and the position must still be put back.
  ms.SetPosition(ms.GetSize() - 3);
  EXPECT_EQ(TRVGraphicHandler::GetStreamGraphicType(ms), rvgtOther);
  EXPECT_EQ(ms.GetPosition(), ms.GetSize() - 3);
}

TEST(RVGrHandlerTest, TypeByExtension) {
  const struct {
    const char16_t* Ext;
    bool Known;
    TRVGraphicType Type;
  } cases[] = {
      {u".PNG", true, rvgtPNG},  {u"bmp", true, rvgtBitmap}, {u"ico", true, rvgtIcon},  {u"WMF", true, rvgtMetafile},
      {u"emf", true, rvgtMetafile}, {u"jpg", true, rvgtJPEG}, {u".jpeg", true, rvgtJPEG}, {u"gif", true, rvgtGIF},
      {u"tif", true, rvgtTIFF},  {u"TIFF", true, rvgtTIFF},  {u"txt", false, rvgtOther}, {u".", false, rvgtOther},
  };
  for (const auto& c : cases) {
    // Starting from rvgtBitmap shows that a failed lookup writes its output too: "txt" and "."
    // must turn it into rvgtOther.
    TRVGraphicType t = rvgtBitmap;
    EXPECT_EQ(TRVGraphicHandler::GetGraphicTypeByExt(c.Ext, t), c.Known) << UnicodeToUtf8(c.Ext);
    EXPECT_EQ(t, c.Type) << UnicodeToUtf8(c.Ext);
  }
  // An empty extension differs from an unknown one: the call returns false and leaves the caller's
  // value alone.
  TRVGraphicType untouched = rvgtGIF;
  EXPECT_FALSE(TRVGraphicHandler::GetGraphicTypeByExt(u"", untouched));
  EXPECT_EQ(untouched, rvgtGIF);
}

TEST(RVGrHandlerTest, ClassesByNameAndKind) {
  // The lookup ignores case, and the name it knows need not be the name of the class: both
  // spellings of TPNGObject give TPngImage.
  EXPECT_EQ(GraphicHandler->GetGraphicClass(u"tpngobject"), TPngImage::StaticClass());
  EXPECT_EQ(GraphicHandler->GetGraphicClass(u"TPNGObject"), TPngImage::StaticClass());
  EXPECT_EQ(GraphicHandler->GetGraphicClass(u"TBitmap"), TBitmap::StaticClass());
  EXPECT_EQ(GraphicHandler->GetGraphicClass(u"TWICImage"), TWICImage::StaticClass());
  EXPECT_EQ(GraphicHandler->GetGraphicClass(u"TNoSuchPicture"), nullptr);
  const struct {
    TRVGraphicType Type;
    TGraphicClass Class;
  } defaults[] = {{rvgtBitmap, TBitmap::StaticClass()},      {rvgtIcon, TIcon::StaticClass()},
                  {rvgtMetafile, TMetafile::StaticClass()},  {rvgtJPEG, TJPEGImage::StaticClass()},
                  {rvgtPNG, TPngImage::StaticClass()},       {rvgtGIF, TGIFImage::StaticClass()},
                  {rvgtTIFF, TWICImage::StaticClass()},      {rvgtAnyMap, nullptr},
                  {rvgtOther, nullptr}};
  for (const auto& d : defaults) {
    EXPECT_EQ(GraphicHandler->GetGraphicClassByType(d.Type), d.Class) << d.Type;
    // Making a graphic by kind must agree with the class given for that kind. Any-map data is
    // recognised by its signature but has no class here, so both calls give null for it.
    auto g = GraphicHandler->CreateGraphicByType(d.Type);
    EXPECT_EQ(g ? g->ClassType() : nullptr, d.Class) << d.Type;
  }
}

TEST(RVGrHandlerTest, QuestionsAboutGraphics) {
  TIcon icon;
  TBitmap bmp;
  TMetafile mf;
  TJPEGImage jpeg;
  TPngImage png;
  EXPECT_FALSE(GraphicHandler->IsResizeable(&icon));
  EXPECT_TRUE(GraphicHandler->IsResizeable(&bmp));
  EXPECT_TRUE(GraphicHandler->IsVectorGraphic(&mf));
  EXPECT_FALSE(GraphicHandler->IsVectorGraphic(&bmp));
  EXPECT_FALSE(GraphicHandler->IsTransparent(&jpeg));
  EXPECT_FALSE(GraphicHandler->IsTransparent(&bmp));
  // A bitmap counts as transparent once it is marked so, while the icon counts as transparent from
  // the start.
  bmp.SetTransparent(true);
  EXPECT_TRUE(GraphicHandler->IsTransparent(&bmp));
  EXPECT_TRUE(GraphicHandler->IsTransparent(&icon));
  EXPECT_TRUE(GraphicHandler->IsHTMLGraphic(&jpeg));
  EXPECT_TRUE(GraphicHandler->IsHTMLGraphic(&png));
  EXPECT_FALSE(GraphicHandler->IsHTMLGraphic(&bmp));
  TGIFImage gif;
  EXPECT_TRUE(GraphicHandler->IsHTMLGraphic(&gif));
  // The extensions come back in lower case and without a dot. A metafile that was never given a
  // picture counts as "emf".
  const struct {
    TGraphic* G;
    const char16_t* Ext;
    TRVGraphicType Type;
  } cases[] = {{&icon, u"ico", rvgtIcon}, {&bmp, u"bmp", rvgtBitmap},  {&mf, u"emf", rvgtMetafile},
               {&jpeg, u"jpg", rvgtJPEG}, {&png, u"png", rvgtPNG},     {&gif, u"gif", rvgtGIF}};
  for (const auto& c : cases) {
    EXPECT_EQ(GraphicHandler->GetGraphicExt(c.G), c.Ext) << UnicodeToUtf8(c.Ext);
    EXPECT_EQ(GraphicHandler->GetGraphicType(c.G), c.Type) << UnicodeToUtf8(c.Ext);
  }
}

TEST(RVGrHandlerTest, LoadedPicturesSaveByteIdentically) {
  // The JPEG is encoded once here and then used as input. Encoding it again would be lossy, so
  // equal bytes below mean that the loaded data was kept.
  std::string jpeg;
  {
    TPixelImage img;
    img.Resize(5, 4, 0xFF336699u);
    TBitmap b;
    b.FromPixels(img);
    TJPEGImage j;
    j.Assign(&b);
    jpeg = Saved(j);
  }
  const struct {
    const char* Name;
    std::string Bytes;
    TGraphicClass Class;
  } cases[] = {
      {"bmp", Fixture("rgb4x3.bmp"), TBitmap::StaticClass()},
      {"8-bit bmp", Fixture("pal3x2.bmp"), TBitmap::StaticClass()},
      {"png", Fixture("rgba3x2.png"), TPngImage::StaticClass()},
      {"jpeg", jpeg, TJPEGImage::StaticClass()},
      {"gif", Fixture("two-frames.gif"), TGIFImage::StaticClass()},
      {"tiff", Fixture("rgb2x2.tif"), TWICImage::StaticClass()},
      {"wmf", Fixture("rect.wmf"), TMetafile::StaticClass()},
  };
  for (const auto& c : cases) {
    auto g = LoadBytes(c.Bytes);
    // A null result must end the test here, since the next lines use the graphic.
    ASSERT_TRUE(g) << c.Name;
    EXPECT_EQ(g->ClassType(), c.Class) << c.Name;
    EXPECT_EQ(Saved(*g), c.Bytes) << c.Name;
  }
}

TEST(RVGrHandlerTest, LengthHeadedBitmap) {
  const std::string bmp = Fixture("rgb4x3.bmp");
  // The eight header bytes are dropped on loading, so the graphic saves as the plain bitmap file.
  auto g = LoadBytes(LengthHeaded(bmp));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->GetWidth(), 4);
  EXPECT_EQ(Saved(*g), bmp);
  // With a wrong length the bytes go to the bitmap class unchanged: "01 00" is no bitmap.
  EXPECT_FALSE(LoadBytes(LengthHeaded(bmp, -1)));
}

TEST(RVGrHandlerTest, BadDataGivesNull) {
  // Each string starts as its format should and is then filled up to 60 bytes with 0x7F. That is
  // long enough for the kind to be recognised, so the failure comes from decoding and must end in
  // null, not in an exception.
  const char* cases[] = {"BM", "\xFF\xD8", "GIF89a\x01", "\x89PNG\r\n\x1a\n"};
  for (const char* c : cases) {
    std::string s(c);
    s.resize(60, '\x7F');
    EXPECT_FALSE(LoadBytes(s)) << c;
  }
  EXPECT_FALSE(GraphicHandler->LoadFromFile(u"/nonexistent/picture.png"));
}

TEST(RVGrHandlerTest, MetafileUnitsPerInch) {
  const struct {
    const char* File;
    int Inch;
  } cases[] = {{"rect.wmf", 1440}, {"rect-inch0.wmf", 1440}};
  for (const auto& c : cases) {
    auto g = LoadBytes(Fixture(c.File));
    ASSERT_TRUE(g) << c.File;
    auto* mf = dynamic_cast<TMetafile*>(g.get());
    ASSERT_TRUE(mf);
    EXPECT_FALSE(GraphicHandler->IsEnhancedMetafile(mf));
    EXPECT_EQ(mf->GetInch(), c.Inch) << c.File;
    TSize size;
    // The size is in hundredths of a millimetre: 200 * 2540 / 1440 = 352.8 gives 353, and 100 *
    // 2540 / 1440 = 176.4 gives 176.
    GraphicHandler->GetMetafileMMSize(mf, size);
    // 200 x 100 units at 1440 per inch.
    EXPECT_EQ(size, TSize(353, 176)) << c.File;
  }
  TBitmap bmp;
  // Starting from 5 x 5 shows that a graphic that is no metafile has its size set to zero and not
  // left as it was.
  TSize none(5, 5);
  GraphicHandler->GetMetafileMMSize(&bmp, none);
  EXPECT_EQ(none, TSize(0, 0));
}

TEST(RVGrHandlerTest, BitmapHelpers) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf24bit);
  // The answer depends on the number of rows. One row gives the width, 5; two rows give the
  // distance between them, five pixels of 3 bytes, 15, rounded up to a multiple of four, 16.
  bmp.SetSize(5, 1);
  EXPECT_EQ(GraphicHandler->GetBitmapScanLineWidth(&bmp), 5);
  bmp.SetSize(5, 2);
  EXPECT_EQ(GraphicHandler->GetBitmapScanLineWidth(&bmp), 16);
  TPngImage png;
  EXPECT_EQ(GraphicHandler->GetBitmapScanLineWidth(&png), 0);
  // The call changes the bitmap it is given: it becomes 32-bit, and the fourth byte of each pixel,
  // the alpha, is 0.
  GraphicHandler->MakeBitmapTransparent(&bmp);
  EXPECT_EQ(bmp.GetPixelFormat(), pf32bit);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(bmp.ScanLine(y)[4 * x + 3], 0);
}

TEST(RVGrHandlerTest, BitmapToPngKeepsAlpha) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf32bit);
  bmp.SetSize(2, 1);
  std::uint8_t* row = bmp.ScanLine(0);
  // The bytes lie in the order blue, green, red, alpha, so 40, 50, 60, 200 read as 0xC83C3228. The
  // first pixel has alpha 0 and must still keep its colour, 0x001E140A.
  const std::uint8_t px[8] = {10, 20, 30, 0, 40, 50, 60, 200};
  std::copy(px, px + 8, row);
  auto g = GraphicHandler->BitmapToPng(&bmp);
  auto* png = dynamic_cast<TPngImage*>(g.get());
  ASSERT_TRUE(png);
  EXPECT_TRUE(png->HasAlphaChannel());
  EXPECT_EQ(png->Pixels().At(0, 0), 0x001E140Au);
  EXPECT_EQ(png->Pixels().At(1, 0), 0xC83C3228u);
  // Without any alpha the picture stays opaque.
  TBitmap opaque(2, 2);
  opaque.SetPixelFormat(pf32bit);
  // This sets every alpha byte to 0. As the bitmap's alpha was not declared as defined, the
  // conversion takes that as having no alpha, not as being fully transparent.
  GraphicHandler->MakeBitmapTransparent(&opaque);
  auto g2 = GraphicHandler->BitmapToPng(&opaque);
  ASSERT_TRUE(g2);
  EXPECT_FALSE(dynamic_cast<TPngImage*>(g2.get())->HasAlphaChannel());
}

// The PNG made of a bitmap shows it as it is drawn, and the bitmap stays as it was. A row gives
// the bitmap's two pixels as they lie in its scan line (0xAARRGGBB, alpha only in 32 bits), how
// it is transparent (Fixed: its transparent colour is fuchsia; Auto: the bottom-left pixel's),
// and the PNG's pixels expected from them.
TEST(RVGrHandlerTest, BitmapToPngShowsTheBitmapAndLeavesIt) {
  enum Keying { Opaque, Fixed, Auto };
  struct Row {
    const char* Name;
    TPixelFormat Format;
    TAlphaFormat Alpha;
    Keying Key;
    // Both are read as 0xAARRGGBB. In the premultiplied row 0x80804028 has alpha 128, so red 128 *
    // 255 / 128 = 255, green 64 becomes 128 and blue 40 becomes 80, which gives 0x80FF8050.
    std::uint32_t Bits[2], Png[2];
  };
  const Row rows[] = {
      {"24-bit", pf24bit, afIgnored, Opaque, {0xFF00FF, 0x0000FF}, {0xFFFF00FF, 0xFF0000FF}},
      {"24-bit, transparent colour", pf24bit, afIgnored, Fixed, {0xFF00FF, 0x0000FF}, {0x00FF00FF, 0xFF0000FF}},
      {"24-bit, automatic colour", pf24bit, afIgnored, Auto, {0xFF00FF, 0x0000FF}, {0x00FF00FF, 0xFF0000FF}},
      {"32-bit, alpha ignored, all 0", pf32bit, afIgnored, Opaque, {0x1E140A, 0x3C3228}, {0xFF1E140A, 0xFF3C3228}},
      {"32-bit, alpha defined", pf32bit, afDefined, Opaque, {0x1E140A, 0xC83C3228}, {0x001E140A, 0xC83C3228}},
      {"32-bit, alpha defined, all 0", pf32bit, afDefined, Opaque, {0x1E140A, 0x3C3228}, {0x001E140A, 0x003C3228}},
      {"32-bit, premultiplied", pf32bit, afPremultiplied, Opaque, {0x80804028, 0xFF030201}, {0x80FF8050, 0xFF030201}},
      {"32-bit keyed, alpha ignored", pf32bit, afIgnored, Fixed, {0x07FF00FF, 0x073C3228}, {0x00FF00FF, 0xFF3C3228}},
      {"32-bit keyed, alpha defined", pf32bit, afDefined, Fixed, {0xFFFF00FF, 0xC83C3228}, {0x00FF00FF, 0xC83C3228}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TBitmap bmp;
    bmp.SetPixelFormat(row.Format);
    bmp.SetSize(2, 1);
    const int bytes = row.Format == pf32bit ? 4 : 3;
    // The low byte goes first, so 0xC83C3228 is stored as 28 32 3C C8. A 24-bit row takes the
    // lower three bytes.
    for (int x = 0; x < 2; ++x)
      for (int i = 0; i < bytes; ++i) bmp.ScanLine(0)[bytes * x + i] = static_cast<std::uint8_t>(row.Bits[x] >> 8 * i);
    bmp.SetAlphaFormat(row.Alpha);
    // Fuchsia reads the same as 0xRRGGBB and as 0xBBGGRR, so the byte order of TColor does not
    // matter. With Auto no colour is set, and the bottom-left pixel of this one-row bitmap is its
    // first, also fuchsia.
    if (row.Key == Fixed) bmp.SetTransparentColor(static_cast<TColor>(0xFF00FF));
    bmp.SetTransparent(row.Key != Opaque);
    const TBitmap& source = bmp;
    auto scanLine = [&] { return std::vector<std::uint8_t>(source.ScanLine(0), source.ScanLine(0) + 2 * bytes); };
    const TTransparentMode mode = bmp.GetTransparentMode();
    const TColor key = bmp.GetTransparentColor();
    // The mode, the key colour and the bits are taken before the conversion, so the checks after
    // it compare the bitmap with its own earlier state.
    const std::vector<std::uint8_t> bits = scanLine();

    std::unique_ptr<TGraphic> g = GraphicHandler->BitmapToPng(&bmp);
    ASSERT_TRUE(dynamic_cast<TPngImage*>(g.get()));
    // The PNG is saved and decoded again, so the check sees the pixels in the file and not those
    // held by the object.
    const TPixelImage px = DecodePng(Saved(*g));
    ASSERT_EQ(px.Width, 2);
    ASSERT_EQ(px.Height, 1);
    // The PNG's alpha as written; a picture without an alpha channel is opaque.
    for (int x = 0; x < 2; ++x)
      EXPECT_EQ(px.HasAlpha ? px.At(x, 0) : px.At(x, 0) | 0xFF000000u, row.Png[x]) << "pixel " << x;

    EXPECT_EQ(bmp.GetPixelFormat(), row.Format);
    EXPECT_EQ(bmp.GetAlphaFormat(), row.Alpha);
    EXPECT_EQ(bmp.GetTransparent(), row.Key != Opaque);
    EXPECT_EQ(bmp.GetTransparentMode(), mode);
    EXPECT_EQ(bmp.GetTransparentColor(), key);
    EXPECT_EQ(scanLine(), bits);
    // A picture given as a graphic goes the same way.
    std::unique_ptr<TGraphic> viaGraphic = GraphicHandler->GraphicToPng(&bmp);
    ASSERT_TRUE(viaGraphic);
    // Equal bytes also show that the first conversion left nothing behind in the bitmap that would
    // change the second.
    EXPECT_EQ(Saved(*viaGraphic), Saved(*g));
    EXPECT_EQ(bmp.GetPixelFormat(), row.Format);
    EXPECT_EQ(bmp.GetTransparent(), row.Key != Opaque);
  }
}

TEST(RVGrHandlerTest, IconToPngTakesTheMask) {
  auto image = std::make_unique<TIconImage>();
  image->Color.Resize(2, 1, 0xFF0000FFu);
  image->Color.At(0, 0) = 0x000000FFu;  // no alpha anywhere: the mask decides
  image->Color.At(1, 0) = 0x0000FF00u;
  // There is one mask entry per pixel: 1 makes it transparent, 0 shows it with full alpha. The
  // second pixel, 0x0000FF00, therefore comes out as 0xFF00FF00.
  image->Mask = {1, 0};
  TIcon icon;
  icon.SetHandle(std::move(image));
  auto g = GraphicHandler->GraphicToPng(&icon);
  auto* png = dynamic_cast<TPngImage*>(g.get());
  ASSERT_TRUE(png);
  EXPECT_EQ(png->Pixels().At(0, 0) >> 24, 0u);
  EXPECT_EQ(png->Pixels().At(1, 0), 0xFF00FF00u);
  TBitmap notIcon;
  EXPECT_FALSE(GraphicHandler->IconToPng(&notIcon));
}

TEST(RVGrHandlerTest, BitmapInsideAMetafile) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biWidth = 3;
  // A negative height means that the rows run from the top down, so px[0] is the top-left pixel
  // and px[5] the bottom-right one.
  bmi.bmiHeader.biHeight = -2;
  bmi.bmiHeader.biBitCount = 32;
  const std::uint32_t px[6] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu, 0xFF000000u, 0xFF808080u};
  const struct {
    const char* Name;
    int Bitmaps;
    bool Shape;
    bool Found;
  } cases[] = {{"one bitmap", 1, false, true}, {"two bitmaps", 2, false, false}, {"bitmap and a shape", 1, true, false}};
  for (const auto& c : cases) {
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    // The bitmap is stretched from 3 x 2 to 30 x 20. The extracted one must have the source size,
    // so its pixels are those of the picture and not of the drawing.
    for (int i = 0; i < c.Bitmaps; ++i)
      StretchDIBits(dc, 10 * i, 0, 30, 20, 0, 0, 3, 2, px, &bmi, DIB_RGB_COLORS, SRCCOPY);
    if (c.Shape) Rectangle(dc, 0, 0, 5, 5);
    TMetafile mf;
    mf.SetHandle(CloseEnhMetaFile(dc));
    auto bmp = GraphicHandler->ExtractBitmapFromMetafile(&mf);
    EXPECT_EQ(bmp != nullptr, c.Found) << c.Name;
    if (bmp) {
      EXPECT_EQ(bmp->GetWidth(), 3);
      EXPECT_EQ(bmp->GetHeight(), 2);
      EXPECT_EQ(bmp->GetPixel(0, 0), clBlue);
      EXPECT_EQ(bmp->GetPixel(2, 1), 0x808080);
    }
  }
  TBitmap notMetafile;
  EXPECT_EQ(GraphicHandler->ExtractBitmapFromMetafile(&notMetafile), nullptr);
}

TEST(RVGrHandlerTest, EngineMemoryStreamIsReadInPlace) {
  const std::string gif = Fixture("two-frames.gif");
  TRVMemoryStream ms;
  ms.WriteBuffer(gif.data(), static_cast<std::int64_t>(gif.size()));
  ms.SetPosition(0);
  // Recognition must leave the position at 0, because the load that follows starts from there. The
  // load then ends at the end of the stream.
  EXPECT_EQ(TRVGraphicHandler::GetStreamGraphicType(ms), rvgtGIF);
  auto g = GraphicHandler->LoadFromStream(ms);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->ClassType(), TGIFImage::StaticClass());
  EXPECT_EQ(ms.GetPosition(), ms.GetSize());
}
