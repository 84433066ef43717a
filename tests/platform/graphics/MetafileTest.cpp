/*
 * Draws one fixed scene, records it as an enhanced metafile and compares the recording, its bytes
 * and its playback with the same drawing made directly on a bitmap. DrawScene works on whichever
 * device context it gets, so direct drawing and RecordScene issue identical calls. A handle from
 * RecordScene belongs to the caller, and the tests either delete it or hand it to a TMetafile.
 * Byte-level tests copy the metafile into a string, patch or read little-endian fields at fixed
 * offsets, and load the result again. Where a bitmap's pixels are checked, it is flushed after the
 * drawing and before the first GetPixel.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "platform/graphics/EmfRecordCases.h"
#include "platform/graphics/EmfRecorder.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/Metafile.h"

namespace {

// Scene size in pixels. Probe coordinates, frame sizes and header expectations below are worked
// out from these two values, so changing them means recalculating those numbers.
constexpr int W = 200, H = 100;

// Returns the raw bytes of a test picture. The explicit length keeps zero bytes, which binary
// metafiles contain.
std::string Fixture(const char* name) {
  TMemoryStream ms;
  ms.LoadFromFile(Utf8ToUnicode(std::string(TAVRELO_TEST_DATA) + "/pictures/" + name));
  return std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
}

// Lines, rectangles, Latin and Cyrillic text and a bitmap.
void DrawScene(HDC dc) {
  const RECT all{0, 0, W, H};
  HBRUSH white = CreateSolidBrush(0xFFFFFF);
  FillRect(dc, &all, white);
  DeleteObject(white);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 0, 200));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  MoveToEx(dc, 5, 5, nullptr);
  LineTo(dc, 120, 5);
  HBRUSH brush = CreateSolidBrush(RGB(0, 160, 0));
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  Rectangle(dc, 10, 15, 60, 45);
  // Without a pen the second rectangle is brush fill only, so a playback that ignores the selected
  // stock pen would add a blue outline here.
  SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, 130, 10, 190, 40);
  LOGFONTW lf;
  lf.lfHeight = -16;
  const std::u16string face = u"Liberation Sans";
  face.copy(lf.lfFaceName, face.size());
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(200, 0, 0));
  const std::u16string latin = u"Hello, text", cyrillic = u"Привет, мир";
  TextOutW(dc, 10, 50, latin.data(), static_cast<int>(latin.size()));
  TextOutW(dc, 10, 72, cyrillic.data(), static_cast<int>(cyrillic.size()));
  // An 8x8 bitmap stretched to 32x32.
  BITMAPINFO bmi{};
  bmi.bmiHeader.biWidth = 8;
  // A negative height makes the bitmap top-down, so px[0] is the top left cell.
  // PartOfABottomUpBitmap covers the other orientation.
  bmi.bmiHeader.biHeight = -8;
  bmi.bmiHeader.biBitCount = 32;
  std::uint32_t px[64];
  // A checkerboard: cell (0, 0) has an even sum and gets 0x800080, its right neighbour gets
  // 0x00C0C0. Each cell becomes 4x4 pixels at (150, 55), so the probes at (151, 56) and (155, 56)
  // fall in those two cells.
  for (int i = 0; i < 64; ++i) px[i] = (i / 8 + i % 8) % 2 ? 0xFF00C0C0u : 0xFF800080u;
  StretchDIBits(dc, 150, 55, 32, 32, 0, 0, 8, 8, px, &bmi, DIB_RGB_COLORS, SRCCOPY);
  // The original objects go back in before the deletes, because GDI does not delete a pen, brush
  // or font while it is selected into a device context.
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(font);
  DeleteObject(brush);
  DeleteObject(pen);
}

HENHMETAFILE RecordScene() {
  // The frame is in hundredths of a millimetre, at 96 pixels per inch: 200 * 2540 / 96 = 5291.67
  // rounds to 5292, and 100 gives 2646.
  const RECT frame{0, 0, MulDiv(W, 2540, 96), MulDiv(H, 2540, 96)};
  // The description is two strings, each ended by a zero, with one more zero closing the list. The
  // literal's own terminator supplies that last one, giving 10 + 1 + 5 + 1 + 1 = 18 characters.
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, u"Tavrelopad\0scene\0");
  DrawScene(dc);
  return CloseEnhMetaFile(dc);
}

// Counts the records of each type, and on request also lists the types in file order. The callback
// returns true to go on to the next record; false would end the enumeration early and leave the
// counts short.
std::map<DWORD, int> RecordTypes(HENHMETAFILE emf, std::vector<DWORD>* order = nullptr) {
  std::map<DWORD, int> types;
  EnumEnhMetaFileRecords(emf, [&](DWORD type, const BYTE*, DWORD) {
    ++types[type];
    if (order) order->push_back(type);
    return true;
  });
  return types;
}

}  // namespace

TEST(MetafileTest, RecordingIsAWellFormedEnhancedMetafile) {
  HENHMETAFILE emf = RecordScene();
  ASSERT_NE(emf, nullptr);
  ENHMETAHEADER h;
  ASSERT_EQ(GetEnhMetaFileHeader(emf, sizeof h, &h), sizeof h);
  EXPECT_EQ(h.iType, EMR_HEADER);
  EXPECT_EQ(h.dSignature, ENHMETA_SIGNATURE);
  EXPECT_EQ(h.nBytes, GetEnhMetaFileBits(emf, 0, nullptr));
  EXPECT_EQ(h.rclFrame, TRect(0, 0, 5292, 2646));
  // Everything was drawn inside the 200 x 100 area, the white fill covering it.
  EXPECT_EQ(h.rclBounds, TRect(0, 0, W - 1, H - 1));
  // Handle index 0 stands for the metafile itself, so a recording that creates any object needs at
  // least two entries.
  EXPECT_GE(h.nHandles, 2);
  std::vector<DWORD> order;
  auto types = RecordTypes(emf, &order);
  EXPECT_EQ(order.front(), EMR_HEADER);
  EXPECT_EQ(order.back(), EMR_EOF);
  EXPECT_EQ(h.nRecords, order.size());
  for (DWORD t : {EMR_EXTTEXTOUTW, EMR_STRETCHDIBITS, EMR_RECTANGLE, EMR_LINETO, EMR_MOVETOEX, EMR_CREATEPEN,
                  EMR_CREATEBRUSHINDIRECT, EMR_EXTCREATEFONTINDIRECTW, EMR_SELECTOBJECT, EMR_DELETEOBJECT})
    EXPECT_GE(types[t], 1) << t;
  EXPECT_EQ(types[EMR_EXTTEXTOUTW], 2);
  // Text carries its characters and a full advance array.
  EnumEnhMetaFileRecords(emf, [](DWORD type, const BYTE* rec, DWORD size) {
    if (type != EMR_EXTTEXTOUTW) return true;
    const std::string_view r(reinterpret_cast<const char*>(rec), size);
    // Offsets count from the start of the record: character count at 44, string offset at 48,
    // advance array offset at 72.
    const std::uint32_t n = LE32(r, 44), offString = LE32(r, 48), offDx = LE32(r, 72);
    // Both lines of text happen to have 11 characters, so one expected count serves the Latin and
    // the Cyrillic record. Changing either string in DrawScene breaks this.
    EXPECT_EQ(n, 11u);
    EXPECT_NE(offDx, 0u);
    EXPECT_LE(offDx + 4 * n, size);
    // The UTF-16 text takes 22 bytes and has to end before the advances begin. An overlap would
    // corrupt one or the other.
    EXPECT_LE(offString + 2 * n, offDx);
    for (std::uint32_t i = 0; i < n; ++i) EXPECT_GT(static_cast<int>(LE32(r, offDx + 4 * i)), 0);
    return true;
  });
  DeleteEnhMetaFile(emf);
}

TEST(MetafileTest, DescriptionKeepsBothStrings) {
  // Through the recording call, and through a canvas given the two strings.
  HENHMETAFILE recorded = RecordScene();
  TMetafile fromCanvas;
  {
    // The inner block ends the canvas before the handle is read, since the recording is complete
    // only once its canvas is gone.
    TMetafileCanvas c(fromCanvas, nullptr, u"Tavrelopad", u"scene");
    c.Rectangle(TRect(1, 1, 20, 10));
  }
  // The first call, with no buffer, only returns the size in bytes; the second fills a string of
  // that size. The other tests fetch metafile bytes with the same pair of calls.
  std::string viaCanvas(GetEnhMetaFileBits(fromCanvas.GetHandle(), 0, nullptr), '\0');
  GetEnhMetaFileBits(fromCanvas.GetHandle(), static_cast<UINT>(viaCanvas.size()),
                     reinterpret_cast<BYTE*>(viaCanvas.data()));
  std::string viaCall(GetEnhMetaFileBits(recorded, 0, nullptr), '\0');
  GetEnhMetaFileBits(recorded, static_cast<UINT>(viaCall.size()), reinterpret_cast<BYTE*>(viaCall.data()));
  DeleteEnhMetaFile(recorded);
  // The length is given explicitly because the text contains zeros and would otherwise stop after
  // the first string.
  const std::u16string want(u"Tavrelopad\0scene\0\0", 18);
  for (const std::string& bytes : {viaCall, viaCanvas}) {
    // The header's own fields, read from the bytes.
    const std::uint32_t n = LE32(bytes, 60), at = LE32(bytes, 64);
    ASSERT_EQ(n, want.size());
    ASSERT_LE(at + 2 * n, LE32(bytes, 4));
    std::u16string stored;
    for (std::uint32_t i = 0; i < n; ++i) stored.push_back(static_cast<char16_t>(LE16(bytes, at + 2 * i)));
    EXPECT_EQ(stored, want);
    // Read back by the picture, also after saving and loading it.
    TMetafile mf;
    TMemoryStream ms;
    ms.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    ms.SetPosition(0);
    mf.LoadFromStream(ms);
    EXPECT_EQ(mf.GetCreatedBy(), u"Tavrelopad");
    EXPECT_EQ(mf.GetDescription(), u"scene");
    // A buffer shorter than the description receives just as many characters as it holds, with no
    // terminator, and the return value is the number copied.
    std::u16string buf(4, u'x');
    EXPECT_EQ(GetEnhMetaFileDescriptionW(mf.GetHandle(), 4, buf.data()), 4u);
    EXPECT_EQ(buf, u"Tavr");
  }
  // A header pointing its description outside itself gives an error, not a read past the end.
  std::string bad = viaCall;
  // Only the description offset is damaged. The metafile is still accepted as a whole, and the
  // error appears when the description is asked for.
  SetLE32(bad, 64, 0x7FFFFFF0u);
  HENHMETAFILE h = SetEnhMetaFileBits(static_cast<UINT>(bad.size()), reinterpret_cast<const BYTE*>(bad.data()));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetEnhMetaFileDescriptionW(h, 0, nullptr), GDI_ERROR);
  TMetafile damaged;
  // The picture takes over the handle here, so the test does not delete it.
  damaged.SetHandle(h);
  EXPECT_EQ(damaged.GetCreatedBy(), u"");
  // A picture recorded without a description has none.
  TMetafile none;
  { TMetafileCanvas c(none, nullptr); }
  // A missing description reports length 0, which keeps it distinct from the GDI_ERROR of a
  // damaged one.
  EXPECT_EQ(GetEnhMetaFileDescriptionW(none.GetHandle(), 0, nullptr), 0u);
  EXPECT_EQ(none.GetDescription(), u"");
}

TEST(MetafileTest, PlaybackDrawsWhatDirectDrawingDrew) {
  TBitmap direct;
  direct.SetPixelFormat(pf32bit);
  direct.SetSize(W, H);
  DrawScene(direct.GetCanvas()->GetHandle());
  direct.Flush();

  HENHMETAFILE emf = RecordScene();
  ASSERT_NE(emf, nullptr);
  TBitmap played;
  played.SetPixelFormat(pf32bit);
  played.SetSize(W, H);
  const RECT target{0, 0, W, H};
  HDC dc = played.GetCanvas()->GetHandle();
  const RECT all{0, 0, W, H};
  // Starting from black means the white background has to come from the played records. On a
  // bitmap that was already white, a lost background fill would go unnoticed.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ASSERT_TRUE(PlayEnhMetaFile(dc, emf, &target));
  played.Flush();
  DeleteEnhMetaFile(emf);

  int off = 0, inkDirect = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const TColor a = direct.GetPixel(x, y), b = played.GetPixel(x, y);
      if (a != 0xFFFFFF) ++inkDirect;
      // The difference of two pixels is that of their worst channel, so a change in one colour
      // component is not averaged away by the other two.
      const int d = std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                              std::abs(GetBValue(a) - GetBValue(b))});
      if (d > 96) ++off;
    }
  // Guards against two blank bitmaps matching each other. The two rectangles alone cover about
  // 1500 and 1700 pixels.
  EXPECT_GT(inkDirect, 2000);
  // Antialiased edges may differ; anything more is a fault.
  EXPECT_LE(off, W * H / 100) << off << " pixels differ";
  // With this environment variable set, both bitmaps are also written as PNG files for comparing
  // by eye. The test result does not depend on it.
  if (std::getenv("TAVRELO_SHEETS")) {
    SaveBitmapToPng(static_cast<HBITMAP>(direct.GetHandle()), std::string(TAVRELO_TEST_OUTPUT) + "/emf-direct.png");
    SaveBitmapToPng(static_cast<HBITMAP>(played.GetHandle()), std::string(TAVRELO_TEST_OUTPUT) + "/emf-played.png");
  }
  // Exact colours at points well inside flat areas: both rectangles, the thick line, two bitmap
  // cells and the background. They catch a shifted or missing shape small enough to stay within
  // the 200 pixels tolerated above.
  const struct {
    int X, Y;
    TColor Color;
  } probes[] = {{30, 30, RGB(0, 160, 0)},    {160, 25, RGB(0, 160, 0)},   {60, 5, RGB(0, 0, 200)},
                {151, 56, RGB(128, 0, 128)}, {155, 56, RGB(0, 192, 192)}, {100, 95, RGB(255, 255, 255)}};
  for (const auto& p : probes) {
    EXPECT_EQ(direct.GetPixel(p.X, p.Y), p.Color) << p.X << "," << p.Y;
    EXPECT_EQ(played.GetPixel(p.X, p.Y), p.Color) << p.X << "," << p.Y;
  }
}

TEST(MetafileTest, PlaybackScalesIntoTheRectangle) {
  HENHMETAFILE emf = RecordScene();
  TBitmap half;
  half.SetPixelFormat(pf32bit);
  half.SetSize(W / 2, H / 2);
  const RECT target{0, 0, W / 2, H / 2};
  PlayEnhMetaFile(half.GetCanvas()->GetHandle(), emf, &target);
  half.Flush();
  DeleteEnhMetaFile(emf);
  // At half size each probe maps to twice its coordinates in the scene: (15, 15) is (30, 30) in
  // the first rectangle, (80, 12) is (160, 24) in the second and (50, 45) is (100, 90) on the
  // background.
  EXPECT_EQ(half.GetPixel(15, 15), RGB(0, 160, 0));
  EXPECT_EQ(half.GetPixel(80, 12), RGB(0, 160, 0));
  EXPECT_EQ(half.GetPixel(50, 45), RGB(255, 255, 255));
}

TEST(MetafileTest, MetafilePictureLoadsSavesAndDraws) {
  HENHMETAFILE emf = RecordScene();
  std::string bytes(GetEnhMetaFileBits(emf, 0, nullptr), '\0');
  GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
  DeleteEnhMetaFile(emf);
  TMetafile mf;
  TMemoryStream ms;
  ms.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  ms.SetPosition(0);
  mf.LoadFromStream(ms);
  EXPECT_TRUE(mf.GetEnhanced());
  EXPECT_EQ(mf.GetMMWidth(), 5292);
  // The pixel size has to survive the trip through the rounded frame: 5292 * 96 / 2540 = 200.01,
  // which is W again.
  EXPECT_EQ(mf.GetWidth(), W);
  EXPECT_EQ(mf.GetHeight(), H);
  TMemoryStream out;
  mf.SaveToStream(out);
  // Saving an untouched enhanced metafile has to give back the loaded bytes exactly, not a
  // re-recorded equivalent.
  EXPECT_EQ(std::string(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.GetSize())), bytes);
  const TPixelImage px = mf.ToPixels();
  // The mask drops the top byte and leaves only the colour; 0xA0 is the brush's green of 160.
  EXPECT_EQ(px.At(30, 30) & 0xFFFFFF, 0x00A000u);
}

TEST(MetafileTest, WindowsMetafilePlaysIntoItsBox) {
  for (const char* file : {"rect.wmf", "rect-inch0.wmf"}) {
    TMetafile mf;
    TMemoryStream ms;
    const std::string bytes = Fixture(file);
    ms.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    ms.SetPosition(0);
    mf.LoadFromStream(ms);
    EXPECT_FALSE(mf.GetEnhanced());
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(40, 20);
    b.GetCanvas()->StretchDraw(TRect(0, 0, 40, 20), &mf);
    b.Flush();
    EXPECT_EQ(b.GetPixel(20, 10), RGB(255, 0, 0)) << file;
    // Converted to an enhanced metafile on request, it draws the same.
    ASSERT_NE(mf.GetHandle(), nullptr) << file;
    EXPECT_GE(RecordTypes(mf.GetHandle())[EMR_RECTANGLE], 1) << file;
  }
}

TEST(MetafileTest, BareWindowsMetafileBecomesEnhancedAtTheGivenSize) {
  const std::string bytes = Fixture("rect.wmf").substr(22);  // without the placeable header
  const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
  METAFILEPICT mfp;
  mfp.mm = MM_ANISOTROPIC;
  // Under MM_ANISOTROPIC the extents are a suggested size in hundredths of a millimetre, here 25.4
  // by 12.7 mm. The resulting frame is allowed to differ by two units for rounding.
  mfp.xExt = 2540;
  mfp.yExt = 1270;
  HENHMETAFILE emf = SetWinMetaFileBits(static_cast<UINT>(bytes.size()), data, nullptr, &mfp);
  ASSERT_NE(emf, nullptr);
  ENHMETAHEADER h;
  ASSERT_NE(GetEnhMetaFileHeader(emf, sizeof(h), &h), 0u);
  EXPECT_NEAR(h.rclFrame.Right - h.rclFrame.Left, 2540, 2);
  EXPECT_NEAR(h.rclFrame.Bottom - h.rclFrame.Top, 1270, 2);
  EXPECT_GE(RecordTypes(emf)[EMR_RECTANGLE], 1);
  DeleteEnhMetaFile(emf);
  // No size given: the records' own window at the screen's resolution.
  emf = SetWinMetaFileBits(static_cast<UINT>(bytes.size()), data, nullptr, nullptr);
  ASSERT_NE(emf, nullptr);
  DeleteEnhMetaFile(emf);
  // Not a Windows metafile header, or too short.
  const std::string junk(40, 'x');
  EXPECT_EQ(
      SetWinMetaFileBits(static_cast<UINT>(junk.size()), reinterpret_cast<const BYTE*>(junk.data()), nullptr, &mfp),
      nullptr);
  // Ten bytes cannot hold even the 18-byte Windows metafile header, so this must fail on length
  // although the data itself is genuine.
  EXPECT_EQ(SetWinMetaFileBits(10, data, nullptr, &mfp), nullptr);
}

TEST(MetafileTest, BrokenEnhancedMetafilesAreRefused) {
  HENHMETAFILE emf = RecordScene();
  std::string bytes(GetEnhMetaFileBits(emf, 0, nullptr), '\0');
  GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
  DeleteEnhMetaFile(emf);
  // The closing EMR_EOF record is 20 bytes long, so this removes exactly that record and leaves
  // the others whole.
  std::string noEof = bytes.substr(0, bytes.size() - 20);
  // The header's own size, at 4, is also the offset of the record after it. That record's size
  // field lies 4 bytes further on.
  const std::size_t second = LE32(bytes, 4);
  std::string badSize = bytes;
  // A size of 3 is less than the 8 bytes of type and size that start each record, so a reader
  // trusting it could not step forward properly. The explicit length of 4 keeps the zero bytes in
  // the replacement.
  badSize.replace(second + 4, 4, std::string("\x03\x00\x00\x00", 4));
  std::string huge = bytes;
  // The little-endian value 0x7FFFFFF0 is a multiple of 4, so it has to be refused for reaching
  // past the end and not for its alignment.
  huge.replace(second + 4, 4, std::string("\xF0\xFF\xFF\x7F", 4));
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {{"no end record", noEof}, {"record size 3", badSize}, {"record past the end", huge}, {"empty", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(c.Bytes.size()), reinterpret_cast<const BYTE*>(c.Bytes.data())),
              nullptr)
        << c.Name;
    TMetafile mf;
    TMemoryStream ms;
    ms.WriteBuffer(c.Bytes.data(), static_cast<std::int64_t>(c.Bytes.size()));
    ms.SetPosition(0);
    EXPECT_THROW(mf.LoadFromStream(ms), EInvalidGraphic) << c.Name;
  }
}

// Nothing is expected of the pixels or return values: the test passes if each damaged metafile is
// either refused or played through without a crash.
TEST(MetafileTest, DamagedRecordsNeverCrash) {
  HENHMETAFILE emf = RecordScene();
  std::string good(GetEnhMetaFileBits(emf, 0, nullptr), '\0');
  GetEnhMetaFileBits(emf, static_cast<UINT>(good.size()), reinterpret_cast<BYTE*>(good.data()));
  DeleteEnhMetaFile(emf);
  TBitmap target;
  target.SetPixelFormat(pf32bit);
  target.SetSize(50, 25);
  HDC dc = target.GetCanvas()->GetHandle();
  const RECT rect{0, 0, 50, 25};
  // Values that break counts, offsets and sizes, written over every field after the header.
  const std::size_t first = LE32(good, 4);
  // Starting 8 bytes into the second record spares that record's type and size, but later records
  // have theirs overwritten as well, so unknown types and broken sizes are covered too.
  for (std::size_t at = first + 8; at + 4 <= good.size(); at += 4)
    for (std::uint32_t v : {0u, 0x7FFFFFFFu, 0xFFFFFFF0u, 3u}) {
      std::string bad = good;
      SetLE32(bad, at, v);
      HENHMETAFILE h = SetEnhMetaFileBits(static_cast<UINT>(bad.size()), reinterpret_cast<const BYTE*>(bad.data()));
      // Refusing the bytes is a valid outcome, and there is then no handle to play or delete.
      if (!h) continue;
      PlayEnhMetaFile(dc, h, &rect);
      DeleteEnhMetaFile(h);
    }
  // The Windows metafile likewise.
  const std::string wmf = Fixture("rect.wmf");
  // Skips the 22-byte placeable header, which is not passed to the player. Moving one byte at a
  // time while writing two hits whole 16-bit words and also pairs that straddle two words.
  for (std::size_t at = 22; at + 2 <= wmf.size(); ++at)
    for (char v : {'\0', '\x7F', '\xFF'}) {
      std::string bad = wmf;
      bad[at] = v;
      bad[at + 1] = v;
      PlayWinMetaFile(dc, reinterpret_cast<const BYTE*>(bad.data()) + 22, static_cast<UINT>(bad.size() - 22),
                      RECT{0, 0, 200, 100}, rect);
    }
}

// A header whose frame corners lie further apart than an int spans loads with the size cut to the
// largest an int holds, either way round.
TEST(MetafileTest, FrameWiderThanAnIntLoads) {
  HENHMETAFILE emf = RecordScene();
  std::string bytes(GetEnhMetaFileBits(emf, 0, nullptr), '\0');
  GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
  DeleteEnhMetaFile(emf);
  // The frame: left, top, right, bottom at 24 of the header.
  SetLE32(bytes, 24, 0x80000001u);
  SetLE32(bytes, 28, 0x7FFFFFF0u);
  SetLE32(bytes, 32, 0x7FFFFFF0u);
  SetLE32(bytes, 36, 0x80000001u);
  TMetafile mf;
  TMemoryStream ms;
  ms.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  ms.SetPosition(0);
  mf.LoadFromStream(ms);
  EXPECT_EQ(mf.GetMMWidth(), INT_MAX);
  EXPECT_EQ(mf.GetMMHeight(), INT_MIN);
  // And it plays.
  TBitmap target;
  target.SetPixelFormat(pf32bit);
  target.SetSize(20, 10);
  const RECT rect{0, 0, 20, 10};
  EXPECT_TRUE(PlayEnhMetaFile(target.GetCanvas()->GetHandle(), mf.GetHandle(), &rect));
}

TEST(MetafileTest, PartOfABottomUpBitmap) {
  // A 4x4 bottom-up bitmap, each quadrant its own colour; the source rectangle (0, 0, 2, 2) of
  // such a bitmap is its lower-left quadrant.
  BITMAPINFO bmi{};
  bmi.bmiHeader.biWidth = 4;
  bmi.bmiHeader.biHeight = 4;
  bmi.bmiHeader.biBitCount = 32;
  std::uint32_t px[16];
  for (int row = 0; row < 4; ++row)  // row 0 is the bottom row in memory
    for (int x = 0; x < 4; ++x)
      px[row * 4 + x] = row < 2 ? (x < 2 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 2 ? 0xFF0000FFu : 0xFFFFFFFFu);
  // Used for both the bitmap and the recording, so the two can differ only in how the source
  // rectangle is recorded and played back.
  auto draw = [&](HDC dc) { StretchDIBits(dc, 0, 0, 8, 8, 0, 0, 2, 2, px, &bmi, DIB_RGB_COLORS, SRCCOPY); };
  TBitmap direct;
  direct.SetPixelFormat(pf32bit);
  direct.SetSize(8, 8);
  draw(direct.GetCanvas()->GetHandle());
  direct.Flush();
  const RECT frame{0, 0, MulDiv(8, 2540, 96), MulDiv(8, 2540, 96)};
  HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  draw(rec);
  HENHMETAFILE emf = CloseEnhMetaFile(rec);
  TBitmap played;
  played.SetPixelFormat(pf32bit);
  played.SetSize(8, 8);
  const RECT target{0, 0, 8, 8};
  PlayEnhMetaFile(played.GetCanvas()->GetHandle(), emf, &target);
  played.Flush();
  DeleteEnhMetaFile(emf);
  // The lower-left quadrant is red and fills the whole 8x8 target. Counting the source rectangle
  // from the top would give the upper-left quadrant, blue.
  EXPECT_EQ(direct.GetPixel(4, 4), RGB(255, 0, 0));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(played.GetPixel(x, y), direct.GetPixel(x, y)) << x << "," << y;
}

TEST(MetafileTest, SavedWithoutTheEnhancedFlagInTheWindowsFormat) {
  TMetafile mf;
  mf.SetHandle(RecordScene());
  mf.SetEnhanced(false);
  TMemoryStream ms;
  mf.SaveToStream(ms);
  const std::string bytes(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
  // The placeable header of 22 bytes and the metafile header of 18 make 40, so a larger file holds
  // at least some record data and the fixed offsets below can be read.
  ASSERT_GT(bytes.size(), 40u);
  EXPECT_EQ(LE32(bytes, 0), WMF_PLACEABLE_KEY);
  EXPECT_EQ(LE16(bytes, 14), 96u);  // units per inch: the recording's pixels
  // Offset 10 is the right edge of the placeable box. At 96 units per inch, one unit is one pixel
  // of the recording.
  EXPECT_EQ(LE16(bytes, 10), static_cast<std::uint32_t>(W));
  TMetafile back;
  ms.SetPosition(0);
  back.LoadFromStream(ms);
  EXPECT_FALSE(back.GetEnhanced());
  EXPECT_EQ(back.GetWidth(), W);
  EXPECT_EQ(back.GetHeight(), H);
  TBitmap b;
  b.SetPixelFormat(pf32bit);
  b.SetSize(W, H);
  b.GetCanvas()->StretchDraw(TRect(0, 0, W, H), &back);
  b.Flush();
  const struct {
    int X, Y;
    TColor Color;
  } probes[] = {{30, 30, RGB(0, 160, 0)},    {160, 25, RGB(0, 160, 0)},   {60, 5, RGB(0, 0, 200)},
                {151, 56, RGB(128, 0, 128)}, {155, 56, RGB(0, 192, 192)}, {100, 95, RGB(255, 255, 255)}};
  for (const auto& p : probes) EXPECT_EQ(b.GetPixel(p.X, p.Y), p.Color) << p.X << "," << p.Y;
  // Glyph shapes depend on the font renderer, so the text is checked by counting clearly red
  // pixels instead of probing points. White is excluded by its high green value, and the scan
  // stops at row 68, before the Cyrillic line at 72.
  int red = 0;  // the Latin line of text
  for (int y = 50; y < 68; ++y)
    for (int x = 10; x < 100; ++x) red += GetRValue(b.GetPixel(x, y)) > 150 && GetGValue(b.GetPixel(x, y)) < 100;
  EXPECT_GT(red, 40);
}

TEST(MetafileTest, ClippingIsRecordedAndStaysInsideTheTargetsClip) {
  auto draw = [](HDC dc) {
    const RECT all{0, 0, 100, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SaveDC(dc);
    // The clip limits the next fill to (10, 10)-(50, 30) although it asks for the whole area.
    // RestoreDC then lifts it, so the rectangle starting at x = 60 is drawn in full.
    IntersectClipRect(dc, 10, 10, 50, 30);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    RestoreDC(dc, -1);
    HGDIOBJ old = SelectObject(dc, red);
    Rectangle(dc, 60, 10, 90, 30);
    SelectObject(dc, old);
    DeleteObject(red);
  };
  TBitmap direct;
  direct.SetPixelFormat(pf32bit);
  direct.SetSize(100, 40);
  draw(direct.GetCanvas()->GetHandle());
  direct.Flush();
  const RECT frame{0, 0, MulDiv(100, 2540, 96), MulDiv(40, 2540, 96)};
  HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  draw(rec);
  HENHMETAFILE emf = CloseEnhMetaFile(rec);
  // The intersected clip is expected in the recording as a region record.
  EXPECT_GE(RecordTypes(emf)[EMR_EXTSELECTCLIPRGN], 1);
  const RECT target{0, 0, 100, 40};
  for (bool targetClip : {false, true}) {
    TBitmap played;
    played.SetPixelFormat(pf32bit);
    played.SetSize(100, 40);
    HDC dc = played.GetCanvas()->GetHandle();
    const RECT all{0, 0, 100, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // With the target limited to x < 30, the recorded clip from 10 to 50 may show only from 10 to
    // 30. The restore inside the recording has to return to the target's clip and not to none, or
    // the rectangle at 60 would appear.
    if (targetClip) IntersectClipRect(dc, 0, 0, 30, 40);
    PlayEnhMetaFile(dc, emf, &target);
    if (targetClip) SelectClipRgn(dc, nullptr);
    played.Flush();
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 100; ++x) {
        // Right of the target's clip the black fill made before playback must be untouched;
        // elsewhere the result has to equal direct drawing exactly.
        const TColor want = targetClip && x >= 30 ? clBlack : direct.GetPixel(x, y);
        ASSERT_EQ(played.GetPixel(x, y), want) << x << "," << y << (targetClip ? " clipped target" : "");
      }
  }
  EXPECT_EQ(direct.GetPixel(20, 20), clRed);
  EXPECT_EQ(direct.GetPixel(5, 20), clWhite);
  DeleteEnhMetaFile(emf);
}

// Builds records by hand, so that playback is also tested on record types that the scene recording
// is not checked for. Inside this test W names the writer and hides the scene width, which is why
// the sizes are spelled out.
TEST(MetafileTest, RecordsOtherProgramsWrite) {
  using W = TEmfWriter;
  // Region data for a single rectangle: a 32-byte header made of its own size, the type, a count
  // of 1, 16 bytes of rectangle data and the bounds, followed by the rectangle. Bounds and
  // rectangle coincide, so r is written twice, for 48 bytes in all.
  auto rgn = [](const TRect& r) {
    std::string s;
    W::Put32(s, 32);
    W::Put32(s, 1);
    W::Put32(s, 1);
    W::Put32(s, 16);
    W::PutRect(s, r);
    W::PutRect(s, r);
    return s;
  };
  // Creates a solid brush under handle index 1 and selects it by the same index. Index 0 is not
  // available to objects, as it stands for the metafile.
  auto brush = [](TEmfWriter& w, COLORREF c) {
    std::string s;
    for (std::uint32_t v : {1u, static_cast<std::uint32_t>(BS_SOLID), c, 0u}) W::Put32(s, v);
    w.Add(EMR_CREATEBRUSHINDIRECT, s);
    std::string sel;
    W::Put32(sel, 1);
    w.Add(EMR_SELECTOBJECT, sel);
  };
  const struct {
    const char* Name;
    std::function<void(TEmfWriter&)> Records;
    int X, Y;
    TColor Color;
  } cases[] = {
      {"region painted with the selected brush",
       [&](TEmfWriter& w) {
         brush(w, RGB(0, 0, 255));
         std::string s;
         W::PutRect(s, TRect(0, 0, 40, 20));
         const std::string data = rgn(TRect(10, 5, 30, 15));
         W::Put32(s, static_cast<std::uint32_t>(data.size()));
         w.Add(EMR_PAINTRGN, s + data);
       },
       20, 10, RGB(0, 0, 255)},
      {"horizontal gradient, left end",
       [&](TEmfWriter& w) {
         std::string s;
         W::PutRect(s, TRect(0, 0, 40, 20));
         // Two vertices, one rectangle, and mode 0 for a horizontal gradient. Each vertex is x, y
         // and four 16-bit channels, here red at (0, 0) and blue at (40, 20); the final pair 0 and
         // 1 names the vertices that span the rectangle.
         for (std::uint32_t v : {2u, 1u, 0u}) W::Put32(s, v);
         for (int i = 0; i < 2; ++i) {
           W::Put32(s, i ? 40u : 0u);
           W::Put32(s, i ? 20u : 0u);
           W::Put16(s, i ? 0 : 0xFF00);
           W::Put16(s, 0);
           W::Put16(s, i ? 0xFF00 : 0);
           W::Put16(s, 0);
         }
         W::Put32(s, 0);
         W::Put32(s, 1);
         w.Add(EMR_GRADIENTFILL, s);
       },
       0, 10, RGB(252, 0, 3)},
  };
  for (const auto& c : cases) {
    TEmfWriter w;
    c.Records(w);
    // The device of 1920 pixels over 508 mm is 96 pixels per inch, the same scale as the frame, so
    // record coordinates land unscaled on the 40x20 bitmap.
    const std::string bytes =
        w.Finish(TRect(0, 0, MulDiv(40, 2540, 96), MulDiv(20, 2540, 96)), TSize(1920, 1080), TSize(508, 286), 2, u"");
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
    ASSERT_NE(emf, nullptr) << c.Name;
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(40, 20);
    const RECT target{0, 0, 40, 20};
    PlayEnhMetaFile(b.GetCanvas()->GetHandle(), emf, &target);
    b.Flush();
    DeleteEnhMetaFile(emf);
    EXPECT_EQ(b.GetPixel(c.X, c.Y), c.Color) << c.Name;
  }
}

// The records the PDF translator's test reads too (EmfRecordCases.h): played onto a bitmap they
// give the pixels each case names.
TEST(MetafileTest, PlaysTheSharedRecordCases) {
  for (const emfcases::TCase& c : emfcases::Cases()) {
    const std::string bytes = emfcases::Page(c);
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
    ASSERT_NE(emf, nullptr) << c.Name;
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(160, 320);
    // The target rectangle is the full page and not the smaller bitmap, so the page is not shrunk
    // to fit. Only its top left 160 by 320 pixels are kept, and the probes are read there.
    const RECT page{0, 0, 794, 1123};
    PlayEnhMetaFile(b.GetCanvas()->GetHandle(), emf, &page);
    b.Flush();
    DeleteEnhMetaFile(emf);
    for (const emfcases::TProbe& p : c.Probes)
      EXPECT_EQ(b.GetPixel(p.X, p.Y), emfcases::Ref(p.Rgb)) << c.Name << " at " << p.X << "," << p.Y;
  }
}
