// Pictures and objects in the RTF reader: the kinds of "\pict" with their sizes and data,
// "\shppict" and "\nonshppict", damaged pictures, and "\object" with its data and result.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RTFTestRead.h"
#include "formats/rtf/RVRTFPictures.h"
#include "formats/rtf/RVRTFReader.h"
#include "platform/base/Classes.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Pictures.h"
#include "support/PhotoSamples.h"

namespace {

// The length is passed explicitly because picture files hold zero bytes, which would cut short a
// string built from the pointer alone.
std::string Fixture(const char* name) {
  TMemoryStream ms;
  ms.LoadFromFile(Utf8ToUnicode(std::string(TAVRELO_TEST_DATA) + "/pictures/" + name));
  return std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
}

using photo_samples::Hex;

// The records of rect.wmf as an enhanced metafile.
std::string EmfBytes() {
  // SetWinMetaFileBits expects the bare Windows metafile, so the 22 bytes of placeable header at
  // the front of the file are cut off first.
  const std::string wmf = Fixture("rect.wmf").substr(22);
  HENHMETAFILE emf =
      SetWinMetaFileBits(static_cast<UINT>(wmf.size()), reinterpret_cast<const BYTE*>(wmf.data()), nullptr, nullptr);
  // Called with no buffer, GetEnhMetaFileBits only returns the size in bytes. The string is made
  // that long and the second call fills it.
  std::string bits(GetEnhMetaFileBits(emf, 0, nullptr), '\0');
  GetEnhMetaFileBits(emf, static_cast<UINT>(bits.size()), reinterpret_cast<BYTE*>(bits.data()));
  // Copying the bits out leaves the handle valid, so it still has to be released here.
  DeleteEnhMetaFile(emf);
  return bits;
}

// What the handler saw of one picture, copied out by value because the graphic is destroyed when
// the handler returns. The sizes stay 0 when no graphic came, and Type through Data mean something
// only when HasRecord is true.
struct Reported {
  bool HasRecord = false;
  TRVRTFPictureType Type = rtf_pict_EMF;
  bool HasGraphic = false;
  int Width = 0, Height = 0;
  int SuggestedW = 0, SuggestedH = 0;
  bool ShpPict = false;
  int ScaleX = 0, ScaleY = 0;
  std::string Data;
};

// Records every picture; inserts them while Insert says so.
struct PictureRecorder {
  std::vector<Reported> Pictures;
  // Read at the time of the call, so a test can set it after the recorder is attached and before
  // the read starts.
  bool Insert = true;
  // The handler keeps a pointer to this recorder, so the recorder must stay where it is, neither
  // copied nor gone, for as long as the reader may report pictures.
  explicit PictureRecorder(TRVRTFReader& reader) {
    reader.OnNewPicture = [this](TObject*, TRVRTFPicture* pic, TGraphic* graphic, TRVRTFPosition,
                                 const TRVUnicodeString&, bool& inserted) {
      // The handler owns the graphic it is given. Taking it over first frees it on the way out,
      // even if recording throws; a null graphic, as a damaged picture has, is fine.
      std::unique_ptr<TGraphic> owned(graphic);
      Reported r;
      r.HasRecord = pic != nullptr;
      r.HasGraphic = graphic != nullptr;
      if (graphic) {
        r.Width = graphic->GetWidth();
        r.Height = graphic->GetHeight();
      }
      if (pic) {
        r.Type = pic->FType;
        r.SuggestedW = pic->SuggestedWidthTw;
        r.SuggestedH = pic->SuggestedHeightTw;
        r.ShpPict = pic->FShpPict;
        r.ScaleX = pic->FPicScaleX;
        r.ScaleY = pic->FPicScaleY;
        r.Data.assign(static_cast<const char*>(pic->FData->Memory()), static_cast<std::size_t>(pic->FData->GetSize()));
      }
      Pictures.push_back(r);
      // The answer steers the reader: after a "\shppict" that was not inserted it goes on to offer
      // the picture of "\nonshppict".
      inserted = Insert;
    };
  }
};

// A 5 x 4 JPEG picture.
std::string JpegBytes() {
  // Width and height differ so that a swap of the two would show. Nothing is drawn, since the
  // tests look only at the size.
  TBitmap bmp(5, 4);
  TJPEGImage jpeg;
  jpeg.Assign(&bmp);
  TMemoryStream ms;
  jpeg.SaveToStream(ms);
  return std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
}

// The space after "\rtf1" ends the control word and is not text, so the body begins exactly where
// it is put in.
std::string PictureDoc(const std::string& body) { return "{\\rtf1 " + body + "}"; }

}  // namespace

TEST(RTFPicturesTest, KindsAndSizes) {
  const std::string png = Fixture("rgba3x2.png");
  // A bitmap in RTF starts at its info header, so the 14 bytes of file header are removed;
  // likewise the 22 bytes of placeable header for the metafile below.
  const std::string dib = Fixture("rgb4x3.bmp").substr(14);
  const std::string wmf = Fixture("rect.wmf").substr(22);
  struct Case {
    const char* Name;
    std::string Rtf;
    TRVRTFPictureType Type;
    bool HasGraphic;
    // A Width of -1 means that the graphic's own size is not fixed by the case: it then has only
    // to be wider than 0, and Height is not looked at. The suggested sizes are in twips, 1440 to
    // the inch, and 0 where none is expected.
    int Width, Height, SuggestedW, SuggestedH;
  };
  // Metafile sizes become twips by way of inches. With "\wmetafile8", 2540 hundredths of a
  // millimetre are one inch, so 1440, and 1270 give 720. With "\wmetafile1" the numbers are
  // pixels: 96 at 96 an inch are again 1440. Rows of device bitmaps are padded to 2 bytes: 8
  // pixels of 1 bit fill 1 byte and take 2, one pixel of 24 bits fills 3 and takes 4, which the
  // last case leaves the reader to work out.
  const Case cases[] = {
      {"png with goals", "{\\pict\\pngblip\\picw3\\pich2\\picwgoal1440\\pichgoal720 " + Hex(png) + "}", rtf_pict_PNG,
       true, 3, 2, 1440, 720},
      {"jpeg with scaling", "{\\pict\\jpegblip\\picscalex50\\picscaley200 " + Hex(JpegBytes()) + "}", rtf_pict_JPEG,
       true, 5, 4, 0, 0},
      {"no type word: enhanced metafile", "{\\pict " + Hex(EmfBytes()) + "}", rtf_pict_EMF, true, -1, -1, 0, 0},
      {"dib", "{\\pict\\dibitmap0\\picw4\\pich3 " + Hex(dib) + "}", rtf_pict_DIB, true, 4, 3, 0, 0},
      {"wmf in 0.01 mm", "{\\pict\\wmetafile8\\picw2540\\pich1270 " + Hex(wmf) + "}", rtf_pict_WMF, true, -1, -1, 1440,
       720},
      {"wmf in pixels", "{\\pict\\wmetafile1\\picw96\\pich48 " + Hex(wmf) + "}", rtf_pict_WMF, true, -1, -1, 1440, 720},
      {"goals override the metafile's size",
       "{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal100\\pichgoal50 " + Hex(wmf) + "}", rtf_pict_WMF, true, -1, -1,
       100, 50},
      {"mac picture: no graphic", "{\\pict\\macpict 0102}", rtf_pict_MacPict, false, 0, 0, 0, 0},
      {"device bitmap, 1 bit", "{\\pict\\wbitmap0\\picw8\\pich2\\wbmwidthbytes2\\wbmbitspixel1\\wbmplanes1 f0000f00}",
       rtf_pict_DDB, true, 8, 2, 0, 0},
      {"device bitmap, 24 bits, rows from their width",
       "{\\pict\\wbitmap0\\picw1\\pich2\\wbmbitspixel24 0000ff00ffffff00}", rtf_pict_DDB, true, 1, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRVRTFReader reader(nullptr);
    // The "wmf in pixels" case depends on this value: at another resolution 96 pixels would not
    // come to 1440 twips.
    reader.PixelsPerInch = 96;
    PictureRecorder rec(reader);
    ASSERT_EQ(ReadString(reader, PictureDoc(c.Rtf)), rtf_ec_OK);
    ASSERT_EQ(rec.Pictures.size(), 1u);
    const Reported& r = rec.Pictures[0];
    EXPECT_TRUE(r.HasRecord);
    EXPECT_EQ(r.Type, c.Type);
    EXPECT_EQ(r.HasGraphic, c.HasGraphic);
    if (c.Width >= 0) {
      EXPECT_EQ(r.Width, c.Width);
      EXPECT_EQ(r.Height, c.Height);
    } else {
      EXPECT_GT(r.Width, 0);
    }
    EXPECT_EQ(r.SuggestedW, c.SuggestedW);
    EXPECT_EQ(r.SuggestedH, c.SuggestedH);
    // The one JPEG case is also the one that states a scale; the others must report the default of
    // 100 percent. A JPEG case without scaling would need an expectation of its own.
    const bool scaled = c.Type == rtf_pict_JPEG;
    EXPECT_EQ(r.ScaleX, scaled ? 50 : 100);
    EXPECT_EQ(r.ScaleY, scaled ? 200 : 100);
  }
}

TEST(RTFPicturesTest, DeviceBitmapPixelsComeOutTopDown) {
  TRVRTFReader reader(nullptr);
  // Neither expected colour is -1, so the test also fails if the handler is not called or gives up
  // early.
  TColor top = -1, bottom = -1;
  reader.OnNewPicture = [&](TObject*, TRVRTFPicture*, TGraphic* graphic, TRVRTFPosition, const TRVUnicodeString&,
                            bool& inserted) {
    std::unique_ptr<TGraphic> owned(graphic);
    auto* bmp = dynamic_cast<TBitmap*>(graphic);
    // Inside the lambda a failed ASSERT leaves only the handler, not the test; the colours then
    // stay at -1 and the checks at the end fail too.
    ASSERT_NE(bmp, nullptr);
    top = bmp->GetPixel(0, 0);
    bottom = bmp->GetPixel(0, 1);
    inserted = true;
  };
  // Rows of one 24-bit pixel, blue-green-red order, word-aligned: red above white.
  ASSERT_EQ(ReadString(reader,
                       PictureDoc("{\\pict\\wbitmap0\\picw1\\pich2\\wbmwidthbytes4\\wbmbitspixel24 0000ff00ffffff00}")),
            rtf_ec_OK);
  // TColor holds red in its lowest byte, so the file's bytes 00 00 ff (blue, green, red) read as
  // 0x0000FF. Finding red at y = 0 shows that the first row of the data is the top one.
  EXPECT_EQ(top, 0x0000FF);
  EXPECT_EQ(bottom, 0xFFFFFF);
}

// A damaged picture is reported without a graphic (the builder shows the invalid-picture image
// in its place), with a warning, and the read goes on after it.
TEST(RTFPicturesTest, DamagedPicturesAreInvalid) {
  struct Case {
    const char* Name;
    std::string Rtf;
  };
  // The device bitmaps fail on their stated sizes. In the first, 9 rows of 2 bytes need 18 bytes
  // and 4 are there. In the one with short rows, 64 pixels of 1 bit need 8 bytes while
  // "\wbmwidthbytes" says 1; its data does hold 8 bytes, so only the row length is wrong. The
  // picture inside a picture must give a single report for both.
  const Case cases[] = {
      {"device bitmap larger than its data", "{\\pict\\wbitmap0\\picw8\\pich9\\wbmwidthbytes2 f0000f00}"},
      {"device bitmap of a huge size", "{\\pict\\wbitmap0\\picw100000\\pich100000\\wbmwidthbytes1 00}"},
      {"device bitmap sizes overflowing", "{\\pict\\wbitmap0\\picw2147483647\\pich2147483647 00}"},
      {"device bitmap without size", "{\\pict\\wbitmap0 0000}"},
      {"device bitmap of a depth that does not exist", "{\\pict\\wbitmap0\\picw1\\pich1\\wbmbitspixel7 00000000}"},
      {"device bitmap with rows shorter than its pixels",
       "{\\pict\\wbitmap0\\picw64\\pich1\\wbmwidthbytes1\\wbmbitspixel1 0000000000000000}"},
      {"png that is not one", "{\\pict\\pngblip 0011223344}"},
      {"jpeg that is not one", "{\\pict\\jpegblip ffd8ff00}"},
      {"metafile that is not one", "{\\pict\\wmetafile8\\picw10\\pich10 0011223344556677}"},
      {"byte that is not hexadecimal", "{\\pict\\pngblip 0011zz2233}"},
      {"picture inside a picture", "{\\pict\\pngblip 00{\\pict 00}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRVRTFReader reader(nullptr);
    PictureRecorder rec(reader);
    std::string text;
    // Text may arrive in several pieces, so they are joined. The two spaces in the expected text
    // are those on either side of the picture group, and a picture digit leaking into the text
    // would show between them.
    reader.OnNewText = [&](TObject*, const TRVAnsiString& t, TRVRTFPosition) { text += t; };
    EXPECT_EQ(ReadString(reader, PictureDoc("before " + c.Rtf + " after")), rtf_ec_OK);
    ASSERT_EQ(rec.Pictures.size(), 1u);
    EXPECT_FALSE(rec.Pictures[0].HasGraphic);
    EXPECT_TRUE(reader.Warnings().Contains(rtf_w_InvalidPicture));
    EXPECT_EQ(text, "before  after");
  }
}

// Every byte value written as digits in one line, upper case where asked, with Gap inserted after
// every Every digits (none when 0): long lines of digits are read many at a time, and a block that
// meets a line end, a space or a digit left over must give what the digits one by one give.
std::string HexLine(const std::string& bytes, bool Upper, std::size_t Every, const std::string& Gap) {
  static const char lower[] = "0123456789abcdef", upper[] = "0123456789ABCDEF";
  const char* digits = Upper ? upper : lower;
  std::string r;
  // Counts digits, not bytes: digit i belongs to byte i / 2, the high half when i is even. An odd
  // Every therefore puts the gaps by turns inside a byte and between two; with 17 the first falls
  // after the high digit of byte 8, the second after byte 16 is complete.
  for (std::size_t i = 0; i < 2 * bytes.size(); ++i) {
    // Where char is signed, a byte from 0x80 up would be negative and index before the start of
    // the digit table.
    const auto b = static_cast<unsigned char>(bytes[i / 2]);
    r += digits[i % 2 == 0 ? b >> 4 : b & 15];
    if (Every && i % Every == Every - 1) r += Gap;
  }
  return r;
}

// Gives 512 bytes, so 1024 digits when written out, with all the values in order and then once
// more.
std::string EveryByteTwice() {
  std::string r;
  for (int round = 0; round < 2; ++round)
    for (int b = 0; b < 256; ++b) r += static_cast<char>(b);
  return r;
}

TEST(RTFPicturesTest, HexadecimalAndBinaryData) {
  struct Case {
    const char* Name;
    std::string Rtf;
    std::string Data;
  };
  const std::string all = EveryByteTwice();
  // "\macpict" is used because no graphic is made from it and its data arrives just as decoded. A
  // digit waits for its partner across blanks and line ends: "4 1" gives 0x41, "A", while a last
  // digit without a partner is dropped. "\bin3" takes exactly the 3 bytes after its space, braces
  // and backslash included. The dib gets 14 bytes in front: "BM", then the total size, 14 + 1 = 15
  // or 0x0F, then zeros.
  const Case cases[] = {
      {"every byte, lower case, one line", "{\\pict\\macpict " + HexLine(all, false, 0, "") + "}", all},
      {"every byte, upper case, one line", "{\\pict\\macpict " + HexLine(all, true, 0, "") + "}", all},
      {"lines of 17 digits", "{\\pict\\macpict " + HexLine(all, false, 17, "\r\n") + "}", all},
      {"a space after every 15 digits", "{\\pict\\macpict " + HexLine(all, true, 15, " ") + "}", all},
      {"a digit pending before the long line", "{\\pict\\macpict 4 1" + HexLine(all, false, 0, "") + "}", "A" + all},
      {"the long line ends a digit short", "{\\pict\\macpict " + HexLine(all, false, 0, "") + "4}", all},
      {"broken by line breaks and spaces", "{\\pict\\macpict 0a 1\r\nb2 C\n34}", std::string("\x0a\x1b\x2c\x34", 4)},
      {"odd digit left pending", "{\\pict\\macpict 0a1}", "\x0a"},
      {"binary bytes are data, not structure", "{\\pict\\macpict\\bin3 {}\\}", "{}\\"},
      {"hex then binary", "{\\pict\\macpict 41\\bin2 BC}", "ABC"},
      {"a dib gets its file header in the room kept for it", "{\\pict\\dibitmap0 41}",
       std::string("BM\x0F", 3) + std::string(11, '\0') + "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRVRTFReader reader(nullptr);
    std::string data;
    reader.OnNewPicture = [&](TObject*, TRVRTFPicture* pic, TGraphic* graphic, TRVRTFPosition, const TRVUnicodeString&,
                              bool&) {
      std::unique_ptr<TGraphic> owned(graphic);
      data.assign(static_cast<const char*>(pic->FData->Memory()), static_cast<std::size_t>(pic->FData->GetSize()));
    };
    // The dib is too short to be a bitmap and fails to load: it is reported without a graphic.
    EXPECT_EQ(ReadString(reader, PictureDoc(c.Rtf)), rtf_ec_OK);
    EXPECT_EQ(data, c.Data);
  }
}

TEST(RTFPicturesTest, ShapePictureAndItsAlternative) {
  const std::string rtf = PictureDoc("{\\*\\shppict{\\pict\\macpict 01}}{\\nonshppict{\\pict\\macpict 02}}");
  // Once the first picture is inserted its alternative must not be reported, or the document would
  // show the picture twice. Refused, the alternative is offered as well, without the mark of a
  // shape picture.
  for (const bool insert : {true, false}) {
    SCOPED_TRACE(insert);
    TRVRTFReader reader(nullptr);
    PictureRecorder rec(reader);
    rec.Insert = insert;
    ASSERT_EQ(ReadString(reader, rtf), rtf_ec_OK);
    ASSERT_EQ(rec.Pictures.size(), insert ? 1u : 2u);
    EXPECT_TRUE(rec.Pictures[0].ShpPict);
    EXPECT_EQ(rec.Pictures[0].Data, "\x01");
    if (!insert) {
      EXPECT_FALSE(rec.Pictures[1].ShpPict);
      EXPECT_EQ(rec.Pictures[1].Data, "\x02");
    }
  }
}

TEST(RTFPicturesTest, PicturesWithoutAHandlerOrInsideAFieldInstructionAreSkipped) {
  TRVRTFReader reader(nullptr);
  EXPECT_EQ(ReadString(reader, PictureDoc("{\\pict\\pngblip 0011}")), rtf_ec_OK);
  // Attached only now, so the first read ran with no picture handler at all; the empty list at the
  // end speaks for the second read, where the picture stands in the field's instruction and not in
  // its result.
  PictureRecorder rec(reader);
  EXPECT_EQ(
      ReadString(reader, PictureDoc("{\\field{\\*\\fldinst INCLUDEPICTURE x {\\pict\\macpict 01}}{\\fldrslt r}}")),
      rtf_ec_OK);
  EXPECT_TRUE(rec.Pictures.empty());
}

TEST(RTFPicturesTest, HandlerErrorsAbortTheRead) {
  TRVRTFReader reader(nullptr);
  reader.OnNewPicture = [](TObject*, TRVRTFPicture*, TGraphic* graphic, TRVRTFPosition, const TRVUnicodeString&,
                           bool&) {
    // The handler owns the graphic even when it throws, so it is freed first. Here it is null, as
    // "\macpict" makes no graphic, and deleting null does nothing.
    delete graphic;
    throw EReadError(u"refused");
  };
  // The exception must not leave the read: it comes back as an error code.
  EXPECT_EQ(ReadString(reader, PictureDoc("{\\pict\\macpict 01}")), rtf_ec_Aborted);
}

TEST(RTFPicturesTest, ObjectsWithTheirDataAndResult) {
  struct Seen {
    TRVRTFObjectType Type;
    int W, H;
    std::string Data;
  };
  // The data mixes digits, a line end and binary bytes, and must come out as the 5 bytes 01 02 03
  // "A" "B". "\probe" is a made-up keyword that marks the result, so that the test can see how the
  // reader treats that group.
  const std::string rtf = PictureDoc(
      "{\\object\\objemb\\objw100\\objh50{\\*\\objclass Paint}{\\*\\objdata 0102\r\n03\\bin2 AB}"
      "{\\result \\probe}}");
  for (const bool insert : {true, false}) {
    SCOPED_TRACE(insert);
    TRVRTFReader reader(nullptr);
    std::vector<Seen> seen;
    reader.OnNewObject = [&](TObject*, TRVRTFObject* obj, TRVRTFPosition, bool& inserted) {
      seen.push_back({obj->FType, obj->FWidthTw, obj->FHeightTw,
                      std::string(static_cast<const char*>(obj->Data()->Memory()),
                                  static_cast<std::size_t>(obj->Data()->GetSize()))});
      inserted = insert;
    };
    std::vector<bool> resultRead;
    reader.OnTranslateKeyword = [&](TObject*, const TRVAnsiString& kw, int, bool, TRVAnsiString&, bool&) {
      // The keyword reaches this handler even in a skipped group, so the state tells the cases
      // apart: rdsNorm means that the result is being read as document content.
      if (kw == "probe") resultRead.push_back(reader.RTFState()->rds == rdsNorm);
    };
    ASSERT_EQ(ReadString(reader, rtf), rtf_ec_OK);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Type, rtf_obj_Emb);
    EXPECT_EQ(seen[0].W, 100);
    EXPECT_EQ(seen[0].H, 50);
    // The literal is split in two because "A" and "B" are hexadecimal digits and would otherwise
    // be taken into the escape "\x03".
    EXPECT_EQ(seen[0].Data,
              "\x01\x02\x03"
              "AB");
    // The result stands in for the object, so it is read as content only when the object was not
    // inserted. Comparing the whole vector also checks that the keyword was met exactly once.
    EXPECT_EQ(resultRead, std::vector<bool>{!insert});
  }
  // Without a handler the result is read as normal content.
  TRVRTFReader reader(nullptr);
  std::vector<bool> resultRead;
  reader.OnTranslateKeyword = [&](TObject*, const TRVAnsiString& kw, int, bool, TRVAnsiString&, bool&) {
    if (kw == "probe") resultRead.push_back(reader.RTFState()->rds == rdsNorm);
  };
  ASSERT_EQ(ReadString(reader, rtf), rtf_ec_OK);
  EXPECT_EQ(resultRead, std::vector<bool>{true});
  // A blank between the digits of object data is an error.
  reader.OnNewObject = [](TObject*, TRVRTFObject*, TRVRTFPosition, bool&) {};
  // Stricter than "\pict", where blanks between digits are skipped: here the read ends with an
  // error code and not with a warning.
  EXPECT_EQ(ReadString(reader, PictureDoc("{\\object{\\*\\objdata 01 02}}")), rtf_ec_InvalidPicture);
}

TEST(RTFPicturesTest, MetafileOfAHugeStatedSizeIsReadWithoutDrawingIt) {
  const std::string wmf = Fixture("rect.wmf").substr(22);
  TRVRTFReader reader(nullptr);
  PictureRecorder rec(reader);
  // Both sizes are the largest 32-bit signed number, so turning them into twips by 1440 / 2540
  // passes 32 bits on the way. Either code is accepted, as the test asks only that the read comes
  // to an end in one of these two ways.
  const TRVRTFErrorCode ec =
      ReadString(reader, PictureDoc("{\\pict\\wmetafile8\\picw2147483647\\pich2147483647 " + Hex(wmf) + "}"));
  EXPECT_TRUE(ec == rtf_ec_OK || ec == rtf_ec_InvalidPicture) << ec;
}
