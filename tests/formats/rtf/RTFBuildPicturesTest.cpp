// Pictures read from RTF into documents: each kind loads with its pixel size and the size the
// goals and scales ask for; linked picture files load only for a file load, only from below the
// file's folder and only when they are regular files below the cap.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/document/RVGraphicItem.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/rtf/RTFBuildTestUtil.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Pictures.h"

namespace {

// Returns the fixture's raw bytes. The explicit length matters: the data is binary, and a string
// built from the pointer alone would end at the first zero byte.
std::string PictureFixture(const char* name) {
  TMemoryStream ms;
  ms.LoadFromFile(Utf8ToUnicode(std::string(TAVRELO_TEST_DATA) + "/pictures/" + name));
  return std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
}

// Writes two lowercase digits per byte, high half first, which is how a \pict group carries its
// data: byte 0xAB becomes "ab". The loop variable is unsigned char so that bytes above 127 give
// indexes 0 to 15 and not negative ones.
std::string HexOf(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string r;
  for (unsigned char b : bytes) {
    r += digits[b >> 4];
    r += digits[b & 15];
  }
  return r;
}

// Encodes a bitmap at run time, so the jpeg case needs no fixture. Nothing is drawn on it, because
// the test compares sizes and not pixels.
std::string JpegOf5x4() {
  TBitmap bmp(5, 4);
  TJPEGImage jpeg;
  jpeg.Assign(&bmp);
  TMemoryStream ms;
  jpeg.SaveToStream(ms);
  return std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
}

std::string EmfOfRect() {
  // The fixture starts with the 22-byte placeable header. SetWinMetaFileBits expects the standard
  // metafile header first, so those bytes are cut off; the wmf case below cuts them for the same
  // reason.
  const std::string wmf = PictureFixture("rect.wmf").substr(22);
  HENHMETAFILE emf =
      SetWinMetaFileBits(static_cast<UINT>(wmf.size()), reinterpret_cast<const BYTE*>(wmf.data()), nullptr, nullptr);
  // With a null buffer the call just returns the size needed; the second call then fills the
  // string, which already has that length.
  std::string bits(GetEnhMetaFileBits(emf, 0, nullptr), '\0');
  GetEnhMetaFileBits(emf, static_cast<UINT>(bits.size()), reinterpret_cast<BYTE*>(bits.data()));
  DeleteEnhMetaFile(emf);
  return bits;
}

// Looks through the document's top-level items and returns the last picture, or null when there is
// none. It does not check that there is just one, so tests that care about the number count for
// themselves.
TRVGraphicItemInfo* OnlyPicture(TRTFBuildDoc& d) {
  TRVGraphicItemInfo* found = nullptr;
  for (int i = 0; i < d.Doc.ItemCount(); ++i)
    if (auto* g = dynamic_cast<TRVGraphicItemInfo*>(d.Doc.GetItem(i))) found = g;
  return found;
}

}  // namespace

TEST(RTFBuildPicturesTest, EveryKindLoadsWithItsSizes) {
  const std::string png = HexOf(PictureFixture("rgba3x2.png"));
  struct Case {
    const char* Name;
    std::string Pict;
    // -1 marks the metafile cases, for which the pixel size is not compared.
    int PixelW, PixelH;  // the graphic's own size
    int ImageW, ImageH;  // the item's size, 0: its own
  };
  // Goals are in twips, 1440 to the inch, and the expected sizes are at 96 pixels per inch: 1440
  // by 720 gives 96 by 48. Without goals the scale applies to the pixel size: half of 3 by 2 is
  // 1.5 by 1, expected as 2 by 1. The wmf has no goals, so its \picw and \pich count, in
  // hundredths of a millimetre: 2540 is one inch, 96 pixels. The dib data is the bitmap file
  // without its 14-byte file header.
  const Case cases[] = {
      {"png at its size", "{\\pict\\pngblip\\picw3\\pich2 " + png + "}", 3, 2, 0, 0},
      {"png with goals", "{\\pict\\pngblip\\picw3\\pich2\\picwgoal1440\\pichgoal720 " + png + "}", 3, 2, 96, 48},
      {"png scaled by half", "{\\pict\\pngblip\\picscalex50\\picscaley50 " + HexOf(PictureFixture("rgba3x2.png")) + "}",
       3, 2, 2, 1},
      {"jpeg", "{\\pict\\jpegblip\\picw5\\pich4 " + HexOf(JpegOf5x4()) + "}", 5, 4, 0, 0},
      {"dib", "{\\pict\\dibitmap0\\picw4\\pich3 " + HexOf(PictureFixture("rgb4x3.bmp").substr(14)) + "}", 4, 3, 0, 0},
      {"wmf", "{\\pict\\wmetafile8\\picw2540\\pich1270 " + HexOf(PictureFixture("rect.wmf").substr(22)) + "}", -1, -1,
       96, 48},
      {"emf", "{\\pict\\emfblip\\picwgoal720\\pichgoal360 " + HexOf(EmfOfRect()) + "}", -1, -1, 48, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFBuildDoc d;
    d.Props.SetExtractMetafileBitmaps(false);
    ASSERT_EQ(d.Read("{\\rtf1\\ansi " + c.Pict + "}"), rtf_ec_OK);
    TRVGraphicItemInfo* pic = OnlyPicture(d);
    ASSERT_NE(pic, nullptr);
    ASSERT_NE(pic->GetImage(), nullptr);
    if (c.PixelW >= 0) {
      EXPECT_EQ(pic->GetImage()->GetWidth(), c.PixelW);
      EXPECT_EQ(pic->GetImage()->GetHeight(), c.PixelH);
    }
    EXPECT_EQ(pic->ImageWidth, c.ImageW);
    EXPECT_EQ(pic->ImageHeight, c.ImageH);
  }
}

TEST(RTFBuildPicturesTest, HyperlinkedPictureIsHotAndHiddenPictureIsDropped) {
  const std::string pict = "{\\pict\\pngblip " + HexOf(PictureFixture("rgba3x2.png")) + "}";
  TRTFBuildDoc d;
  ASSERT_EQ(d.Read("{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"http://x.example/\"}{\\fldrslt " + pict + "}}}"),
            rtf_ec_OK);
  TRVGraphicItemInfo* pic = OnlyPicture(d);
  ASSERT_NE(pic, nullptr);
  // A picture inside a field's result becomes the hot kind of picture item, and the link target
  // lands in its Tag without the quotes of the field instruction.
  EXPECT_EQ(pic->StyleNo, ItemKindHotPicture);
  EXPECT_EQ(pic->Tag, u"http://x.example/");

  TRTFBuildDoc h;
  // \v hides the group around the picture. Hidden text is skipped here without any setting being
  // changed; the tables test turns that off with SetSkipHiddenText(false) to keep hidden content.
  ASSERT_EQ(h.Read("{\\rtf1 a{\\v " + pict + "}b\\par}"), rtf_ec_OK);
  EXPECT_EQ(OnlyPicture(h), nullptr);

  // A picture without a graphic shows the invalid-picture image, unless a shape's alternative
  // follows it.
  TRTFBuildDoc m;
  ASSERT_EQ(m.Read("{\\rtf1 {\\pict\\macpict 01}\\par}"), rtf_ec_OK);
  ASSERT_NE(OnlyPicture(m), nullptr);
  // The item exists although no graphic could be read, and its image is recognised by having the
  // width of the sheet's invalid picture.
  EXPECT_EQ(OnlyPicture(m)->GetImage()->GetWidth(), m.Sheet.GetInvalidPicture()->GetGraphic()->GetWidth());
  TRTFBuildDoc s;
  ASSERT_EQ(s.Read("{\\rtf1 {\\*\\shppict{\\pict\\macpict 01}}{\\nonshppict " + pict + "}\\par}"), rtf_ec_OK);
  ASSERT_NE(OnlyPicture(s), nullptr);
  // Width 3 is that of the PNG in \nonshppict, so the unreadable \shppict picture gave way to the
  // alternative and left no item of its own.
  EXPECT_EQ(OnlyPicture(s)->GetImage()->GetWidth(), 3);
}

TEST(RTFBuildPicturesTest, LinkedFilesLoadOnlyFromBelowTheFolderOfAFileLoad) {
  const std::string dir = TAVRELO_TEST_OUTPUT "/rtf-linked";
  ::mkdir(dir.c_str(), 0700);
  ::mkdir((dir + "/sub").c_str(), 0700);
  {
    // The same valid PNG goes inside and outside the folder, so a refused load is due to where the
    // file lies and not to its content.
    const std::string png = PictureFixture("rgba3x2.png");
    for (const std::string& name : {dir + "/sub/pic.png", dir + "/../rtf-outside.png"}) {
      TFileStream f(Utf8ToUnicode(name), fmCreate);
      f.WriteBuffer(png.data(), static_cast<std::int64_t>(png.size()));
    }
  }
  // symlink and mkfifo fail when the name exists, so leftovers of an interrupted run are removed
  // first. The mkdir results are ignored for a similar reason: an existing folder will do.
  const std::string link = dir + "/sub/link.png";
  ::unlink(link.c_str());
  ASSERT_EQ(::symlink((dir + "/../rtf-outside.png").c_str(), link.c_str()), 0);
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here. A
  // reader that opened it before checking the file's kind would hang the test instead of failing
  // it.
  const std::string fifo = dir + "/sub/fifo.png";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The field's result is the single letter r, which the end of the loop looks for when the
  // picture must not load.
  auto field = [](const std::string& path) {
    return "{\\rtf1{\\field{\\*\\fldinst INCLUDEPICTURE \"" + path + "\"}{\\fldrslt r}}\\par}";
  };
  struct Case {
    const char* Name;
    std::string Rtf;
    bool Paste;  // inserted into an editor's document instead of loaded
    bool Loads;
  };
  // The second case contains ".." and still loads, since the path ends up below the folder. What
  // counts is where a path leads, not how it is spelled, which is also why the symbolic link is
  // refused although its own name lies inside.
  const Case cases[] = {
      {"relative to the file's folder", field("sub/pic.png"), false, true},
      {"climbing back into the folder", field("sub/../sub/pic.png"), false, true},
      {"climbing out of the folder", field("../rtf-outside.png"), false, false},
      {"a link leading out of the folder", field("sub/link.png"), false, false},
      {"outside the folder", field("/etc/hostname"), false, false},
      {"a FIFO (never waited on)", field("sub/fifo.png"), false, false},
      {"a device", field("/dev/zero"), false, false},
      {"a directory", field("sub"), false, false},
      {"pasted", field("sub/pic.png"), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFBuildDoc d;
    // Set for the pasted case too, so that case shows the link being refused because of the kind
    // of read and not for want of a folder.
    d.Props.BasePath = Utf8ToUnicode(dir + "/");
    TMemoryStream ms;
    ms.WriteBuffer(c.Rtf.data(), static_cast<std::int64_t>(c.Rtf.size()));
    // Writing leaves the position at the end; without going back to the start the reader would
    // find nothing.
    ms.SetPosition(0);
    if (c.Paste) {
      int index = 0;
      ASSERT_EQ(d.Props.InsertFromStreamEd(&ms, &d.Doc, index), rtf_ec_OK);
    } else {
      ASSERT_EQ(d.Props.ReadFromStream(&ms, &d.Doc, false), rtf_ec_OK);
    }
    TRVGraphicItemInfo* pic = OnlyPicture(d);
    EXPECT_EQ(pic != nullptr, c.Loads);
    // What is not loaded leaves the field's result.
    if (!c.Loads) {
      // The letter can come from the field's result alone: RTFBuildText writes other items as a
      // number in angle brackets or as "<table>", neither of which contains an r.
      EXPECT_NE(RTFBuildText(d.Doc).find('r'), std::string::npos);
    }
  }
  ::unlink(fifo.c_str());
  ::unlink(link.c_str());
}

// A document opened by a bare or relative file name finds the pictures beside it: its folder is
// taken from the current one.
TEST(RTFBuildPicturesTest, LinkedFilesOfADocumentOpenedByARelativeName) {
  const std::string dir = TAVRELO_TEST_OUTPUT "/rtf-relative";
  ::mkdir(dir.c_str(), 0700);
  ::mkdir((dir + "/doc").c_str(), 0700);
  ::mkdir((dir + "/doc/pics").c_str(), 0700);
  const std::string png = PictureFixture("rgba3x2.png");
  {
    // The inner block closes both streams before the viewer opens the document.
    TFileStream f(Utf8ToUnicode(dir + "/doc/pics/pic.png"), fmCreate);
    f.WriteBuffer(png.data(), static_cast<std::int64_t>(png.size()));
    const std::string rtf = "{\\rtf1{\\field{\\*\\fldinst INCLUDEPICTURE \"pics/pic.png\"}{\\fldrslt r}}\\par}";
    TFileStream r(Utf8ToUnicode(dir + "/doc/linked.rtf"), fmCreate);
    r.WriteBuffer(rtf.data(), static_cast<std::int64_t>(rtf.size()));
  }
  char old[4096];
  // The current folder belongs to the whole process, so it is saved here and restored in each
  // round.
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  // Each pair reaches the same doc/linked.rtf from a different current folder. In none of them
  // does "pics/pic.png" exist relative to the current folder itself: from doc/pics it would mean
  // doc/pics/pics/pic.png. The picture is therefore found just when the link is resolved against
  // the document's folder.
  struct Case {
    const char* Cwd;
    const char16_t* Name;
  };
  for (const Case& c :
       {Case{"/doc", u"linked.rtf"}, Case{"", u"doc/linked.rtf"}, Case{"/doc/pics", u"../linked.rtf"}}) {
    SCOPED_TRACE(UnicodeToUtf8(c.Name));
    ASSERT_EQ(::chdir((dir + c.Cwd).c_str()), 0);
    // Declared before the viewer that uses it, so it is destroyed after it.
    TRVStyle sheet(nullptr);
    TViroZere v(nullptr);
    v.SetStyle(&sheet);
    const bool loaded = v.LoadRTF(c.Name);
    // Restored before the result is checked, because a failing ASSERT returns at once and would
    // leave later tests in the wrong folder.
    ASSERT_EQ(::chdir(old), 0);
    ASSERT_TRUE(loaded);
    TRVGraphicItemInfo* pic = nullptr;
    for (int i = 0; i < v.GetItemCount(); ++i)
      if (auto* g = dynamic_cast<TRVGraphicItemInfo*>(v.GetItem(i))) pic = g;
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->GetImage()->GetWidth(), 3);
  }
}

// A shape's picture (the "pib" property of its instructions) is read, and the shape's result,
// which repeats it for readers that know no shapes, is not; a shape that gives neither picture nor
// text leaves its result to be read.
TEST(RTFBuildPicturesTest, PictureOfAShapeIsReadOnce) {
  const std::string pict = "{\\pict\\pngblip\\picwgoal600\\pichgoal400 " + HexOf(PictureFixture("rgba3x2.png")) + "}";
  // A complete \shpinst group whose braces balance; the cases put it inside \shp, with or without
  // a result after it.
  const std::string inst =
      "{\\*\\shpinst\\shpleft0\\shptop0\\shpright600\\shpbottom400{\\sp{\\sn shapeType}{\\sv 75}}"
      "{\\sp{\\sn pib}{\\sv " +
      pict + "}}}";
  struct Case {
    const char* Name;
    std::string Body;
    std::string Text;
    int Pictures;
  };
  // "<-3>" is how RTFBuildText shows a picture item, by its style number. No "|" beside it means
  // that the picture stays in the paragraph of the surrounding text.
  const Case cases[] = {
      {"a framed picture", "Before {\\shp" + inst + "}after.\\par", "Before <-3>after.", 1},
      {"with a result", "a{\\shp" + inst + "{\\shprslt{\\*\\do\\dobxcolumn}" + pict + "}}b\\par", "a<-3>b", 1},
      {"a shape of nothing but a result", "a{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 1}}}{\\shprslt r}}b\\par",
       "arb", 0},
      {"other values are not text", "a{\\shp{\\*\\shpinst{\\sp{\\sn wzName}{\\sv Name}}" + std::string("}}b\\par"),
       "ab", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFBuildDoc d;
    ASSERT_EQ(d.Read("{\\rtf1 " + c.Body + "}"), rtf_ec_OK);
    EXPECT_EQ(RTFBuildText(d.Doc), c.Text);
    // Counted separately from the text, so that a picture read from both the instructions and the
    // result would show up as 2.
    int pictures = 0;
    for (int i = 0; i < d.Doc.ItemCount(); ++i)
      if (auto* g = dynamic_cast<TRVGraphicItemInfo*>(d.Doc.GetItem(i))) {
        ++pictures;
        EXPECT_EQ(g->GetImage()->GetWidth(), 3);
      }
    EXPECT_EQ(pictures, c.Pictures);
  }
}

// A shape's picture with the text around it stands at the side it is aligned to, else at the side
// of the column (or, for bounds from the paper's edge, of the paper) its bounds' middle is in, as
// the suites write a picture they place by its offset; one the text does not go around stays in
// its line.
TEST(RTFBuildPicturesTest, APictureShapeTheTextGoesAroundStandsAtItsSide) {
  const std::string pict = "{\\pict\\pngblip\\picwgoal3600\\pichgoal1800 " + HexOf(PictureFixture("rgba3x2.png")) + "}";
  struct Case {
    const char* Name;
    std::string Page, Inst;
    TRVVAlign Side;
  };
  // With paper 11906 and margins 1984 and 850 the column is 9072 wide and its middle is at 4536.
  // Bounds 5472 to 9072 have their middle at 7272, so the picture goes right; 1000 to 4600 give
  // 2800, so left. The section's page has a column of 18000 with its middle at 9000, so 7800 is
  // left, though it would be right on the narrower paper. From the paper's edge, 6000 is just past
  // 5953. An explicit posh overrides the bounds, and \shpwr3 keeps the picture in its line
  // wherever they lie.
  const Case cases[] = {
      {"aligned right", "", "\\shpleft0\\shpright3600\\shpwr2{\\sp{\\sn posh}{\\sv 3}}", rvvaRight},
      {"aligned left at the column's right", "", "\\shpleft5000\\shpright8600\\shpwr2{\\sp{\\sn posh}{\\sv 1}}",
       rvvaLeft},
      {"at the right of the column", "\\paperw11906\\margl1984\\margr850", "\\shpleft5472\\shpright9072\\shpwr2",
       rvvaRight},
      {"at the left of the column", "\\paperw11906\\margl1984\\margr850", "\\shpleft0\\shpright3600\\shpwr2", rvvaLeft},
      {"in the left half of the section's wider page", "\\paperw11906\\pgwsxn20000\\marglsxn1000\\margrsxn1000",
       "\\shpleft6000\\shpright9600\\shpwr2", rvvaLeft},
      {"short of the column's middle", "\\paperw11906\\margl1984\\margr850", "\\shpleft1000\\shpright4600\\shpwr4",
       rvvaLeft},
      {"right of the paper's middle", "\\paperw11906\\margl1984\\margr850",
       "\\shpbxpage\\shpleft4200\\shpright7800\\shpwr2", rvvaRight},
      {"in front of the text", "\\paperw11906\\margl1984\\margr850", "\\shpleft5472\\shpright9072\\shpwr3",
       rvvaBaseline},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFBuildDoc d;
    // The parts common to all cases. The height of 1800 matches the picture's goal, as the 3600
    // between left and right in each case matches its width.
    ASSERT_EQ(d.Read("{\\rtf1" + c.Page + " Before {\\shp{\\*\\shpinst" + c.Inst + "\\shptop0\\shpbottom1800" +
                     "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv " + pict + "}}}}after.\\par}"),
              rtf_ec_OK);
    TRVGraphicItemInfo* picture = nullptr;
    for (int i = 0; i < d.Doc.ItemCount(); ++i)
      if (auto* g = dynamic_cast<TRVGraphicItemInfo*>(d.Doc.GetItem(i))) picture = g;
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->VAlign, c.Side);
  }
}
