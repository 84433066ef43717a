/*
 * Saves picture, bullet and hotspot items as document records, reads them back and compares the
 * fields and, for pictures, the stored bytes. SavePictureRecord writes one item through SaveRVF.
 * ReadRecord parses the header, creates the item from its style number and hands the remaining
 * parts to that item. The options and warnings that steer both directions live in the document's
 * root properties, so a test sets them before saving or reading. Image lists and missing pictures
 * come from host callbacks, which must be installed before the read. Further tests cover
 * measuring, splitting a tall picture across pages and a round trip of a whole document.
 */
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/document/RVBulletItem.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/foundation/RVFMisc.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Pictures.h"
#include "support/DocTestUtil.h"
#include "support/FileSums.h"

namespace {

std::string FileBytes(const char* Name) { return ReadWholeFile(std::string(TAVRELO_TEST_DATA) + "/pictures/" + Name); }

// Cls decides which format parses the bytes, so it must match them. The caller has to rule out a
// null class first, because it is used here without a check.
std::unique_ptr<TGraphic> LoadGraphic(const std::string& Bytes, TGraphicClass Cls) {
  auto g = Cls->Create();
  TMemoryStream m;
  m.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
  // Writing leaves the position at the end of the stream; without going back to 0 the graphic
  // would find nothing to read.
  m.SetPosition(0);
  g->LoadFromStream(m);
  return g;
}

// Returns the graphic's own saved form, which lets two pictures be compared byte for byte instead
// of by size or pixels.
std::string GraphicBytes(TGraphic* G) {
  TMemoryStream m;
  G->SaveToStream(m);
  return StreamText(m);
}

// Reads one item record the way the document reader does: header, tail, data lines, and a binary
// part after the line that switches the mode.
std::unique_ptr<TCustomRVItemInfo> ReadRecord(TCustomRVData& D, const std::string& Rec, TRVUnicodeString& Name) {
  // From here on p is the offset of the next unread byte of Rec. It starts just past the header's
  // line break.
  std::size_t p = Rec.find("\r\n");
  const std::string header = Rec.substr(0, p);
  p += 2;
  const char* h = header.c_str();
  int styleNo = 0, lines = 0, para = 0, options = 0, readType = 0;
  // Each call moves h past the field it read, so the order of these calls is the order of the
  // fields. "-6 3 0 8 0 0 5 3" gives style -6, 3 lines, paragraph 0, options 8, read type 0 and
  // tag "0", and leaves "5 3" for the item's own header tail.
  EXPECT_TRUE(ReadRVFInteger(h, styleNo));
  ReadRVFInteger(h, lines);
  ReadRVFInteger(h, para);
  ReadRVFInteger(h, options);
  ReadRVFInteger(h, readType);
  TRVRawByteString tag;
  ReadRVFWord(h, tag);
  // The item must exist before the rest is parsed, since the tail and the data lines are read by
  // its class.
  auto item = CreateItemByStyleNo(styleNo, &D);
  bool ass = false;
  if (!item->ReadRVFHeaderTail(h, &D, false, ass)) return nullptr;
  // The item changes mode while it reads its lines; the loop below only reacts to it.
  TRVFReadMode mode = rmText;
  TRVFReadState state = rstData;
  for (int i = 0; i < lines; ++i) {
    std::string part;
    // The line that announces binary data is still text, so the item sets rmBeforeBinary there and
    // the switch takes effect one part later.
    if (mode == rmBeforeBinary) mode = rmBinary;
    if (mode == rmBinary) {
      std::int32_t n = 0;
      // A binary part is a 4-byte length followed by that many bytes, with no line break after it.
      // A length of 10 therefore moves p on by 14. The length is copied in the machine's own byte
      // order.
      std::memcpy(&n, Rec.data() + p, 4);
      part = Rec.substr(p + 4, static_cast<std::size_t>(n));
      p += 4 + static_cast<std::size_t>(n);
    } else {
      // A text part must end with CR LF; the break is skipped but not passed to the item.
      const std::size_t e = Rec.find("\r\n", p);
      part = Rec.substr(p, e - p);
      p = e + 2;
    }
    if (!item->ReadRVFLine(part, &D, readType, i, lines, Name, mode, state, false, ass)) return nullptr;
  }
  // The header's line count and the data must agree: bytes left over here mean that the writer
  // stored more than it counted.
  EXPECT_EQ(p, Rec.size());
  return item;
}

std::string SavePictureRecord(TCustomRVData& D, TCustomRVItemInfo* Item, const TRVUnicodeString& Name = u"pic") {
  TMemoryStream m;
  Item->SaveRVF(&m, &D, 0, 0, Name, nullptr, false, nullptr);
  return StreamText(m);
}

}  // namespace

TEST(PictureItem, Measures) {
  TTestDoc t;
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(100, 50);
  TRVGraphicItemInfo pic(&t.Doc, std::move(bmp), rvvaBaseline);
  // The item is 2 larger than its 100 by 50 bitmap in both directions. GetImageWidth, checked on
  // the copy below, gives the bare 100.
  EXPECT_EQ(pic.GetWidth(&t.Sheet), 102);
  EXPECT_EQ(pic.GetHeight(&t.Sheet), 52);
  pic.ImageHeight = 200;  // stretches only the height
  EXPECT_EQ(pic.GetWidth(&t.Sheet), 102);
  EXPECT_EQ(pic.GetHeight(&t.Sheet), 202);
  EXPECT_TRUE(pic.GetBoolValue(rvbpValid));
  EXPECT_TRUE(pic.GetBoolValueEx(rvbpPrintToBMP, &t.Sheet));

  pic.Interval = 40;
  pic.Alt = u"alt";
  pic.ImageFileName = u"a.bmp";
  TRVGraphicItemInfo copy(&t.Doc);
  copy.Assign(&pic);
  EXPECT_EQ(copy.ImageHeight, 200);
  EXPECT_EQ(copy.Alt, u"alt");
  EXPECT_EQ(copy.ImageFileName, u"a.bmp");
  // Assign carries over the picture, its stretch and its texts but not Interval: the source has 40
  // and the copy stays at 0.
  EXPECT_EQ(copy.Interval, 0);
  EXPECT_EQ(copy.GetImageWidth(&t.Sheet), 100);
}

TEST(PictureItem, RecordRoundTripsPictureBytes) {
  TTestDoc t;
  auto src = std::make_unique<TBitmap>();
  src->SetSize(8, 6);
  // The JPEG sample is made here from a blank bitmap rather than read from a file. Its saved bytes
  // become the expected value, so the item has to store them without compressing the picture
  // again.
  auto jpeg = std::make_unique<TJPEGImage>();
  jpeg->Assign(src.get());
  const std::string jpegBytes = GraphicBytes(jpeg.get());
  struct Case {
    const char* Name;
    std::string Bytes;
    TGraphicClass Cls;
  } cases[] = {{"png", FileBytes("rgba3x2.png"), FindGraphicClass(u"TPngImage")},
               {"wmf", FileBytes("rect.wmf"), FindGraphicClass(u"TMetafile")},
               {"jpeg", jpegBytes, TJPEGImage::StaticClass()}};
  for (const Case& c : cases) {
    // The lookup by name returns null for a class that is not registered, and LoadGraphic would
    // then use a null pointer.
    ASSERT_NE(c.Cls, nullptr) << c.Name;
    ASSERT_FALSE(c.Bytes.empty()) << c.Name;
    for (bool binary : {true, false}) {
      // A reference to the document's live options, so the form chosen here applies to the saving
      // and the reading below.
      auto& opts = t.Doc.GetRootProperties()->RVFOptions;
      if (binary)
        opts.Include(rvfoSaveBinary);
      else
        opts.Exclude(rvfoSaveBinary);
      TRVHotGraphicItemInfo pic(&t.Doc, LoadGraphic(c.Bytes, c.Cls), rvvaAbsMiddle);
      pic.Alt = u"x";
      const std::string rec = SavePictureRecord(t.Doc, &pic);
      TRVUnicodeString name;
      auto back = ReadRecord(t.Doc, rec, name);
      ASSERT_NE(back, nullptr) << c.Name << " " << binary;
      auto* g = dynamic_cast<TRVGraphicItemInfo*>(back.get());
      ASSERT_NE(g, nullptr);
      EXPECT_EQ(back->StyleNo, ItemKindHotPicture);
      EXPECT_EQ(name, u"pic");
      EXPECT_EQ(g->VAlign, rvvaAbsMiddle);
      EXPECT_EQ(g->Alt, u"x");
      ASSERT_NE(g->GetImage(), nullptr);
      // The class is checked as well as the bytes, because the record has to bring back the same
      // kind of graphic, not just a picture that looks the same.
      EXPECT_EQ(g->GetImage()->ClassType(), c.Cls) << c.Name << " " << UnicodeToUtf8(g->GetImage()->ClassName()) << " " << UnicodeToUtf8(c.Cls->ClassName);
      EXPECT_TRUE(GraphicBytes(g->GetImage()) == c.Bytes) << c.Name << " binary " << binary;
      // Saving the item that was read must give the same record, which also covers stored
      // properties that are not compared one by one above.
      EXPECT_TRUE(SavePictureRecord(t.Doc, back.get()) == rec) << c.Name;
    }
  }
}

// A bitmap's transparency, written before its data, comes back with it: transparent in a fixed
// colour or its bottom-left pixel's, or opaque, each read back as it was written.
TEST(PictureItem, BitmapTransparencyRoundTrips) {
  TTestDoc t;
  const struct {
    const char* Name;
    bool Transparent;
    TColor Key;  // clDefault: the bottom-left pixel's
  } cases[] = {
      {"a fixed colour", true, 0x030201}, {"the bottom-left pixel's", true, clDefault}, {"opaque", false, clDefault}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(4, 3);
    // The three bytes of 0x030201 differ, so swapped red and blue would come back as 0x010203 and
    // be noticed. With clDefault no colour is set and the mode is expected to be tmAuto.
    if (c.Key != clDefault) bmp->SetTransparentColor(c.Key);
    bmp->SetTransparent(c.Transparent);
    TRVGraphicItemInfo pic(&t.Doc, std::move(bmp), rvvaBaseline);
    const std::string rec = SavePictureRecord(t.Doc, &pic);
    TRVUnicodeString name;
    auto back = ReadRecord(t.Doc, rec, name);
    ASSERT_NE(back, nullptr);
    auto* read = dynamic_cast<TBitmap*>(static_cast<TRVGraphicItemInfo*>(back.get())->GetImage());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetTransparent(), c.Transparent);
    EXPECT_EQ(read->GetTransparentMode(), c.Key == clDefault ? tmAuto : tmFixed);
    // Only a fixed colour can be compared with Key, since clDefault stands for whatever the corner
    // pixel holds. The mask leaves the three colour bytes and ignores the top byte of the TColor.
    if (c.Key != clDefault) {
      EXPECT_EQ(read->GetTransparentColor() & 0xFFFFFF, c.Key);
    }
    EXPECT_TRUE(SavePictureRecord(t.Doc, back.get()) == rec);
  }
}

TEST(PictureItem, WithoutBodyAsksTheHost) {
  TTestDoc t;
  t.Doc.GetRootProperties()->RVFOptions.Exclude(rvfoSavePicturesBody);
  auto bmp = std::make_unique<TBitmap>();
  // The saved bitmap is 4 by 4 and the host supplies one of 7 by 3, so a width of 7 after reading
  // proves where the picture came from.
  bmp->SetSize(4, 4);
  TRVGraphicItemInfo pic(&t.Doc, std::move(bmp), rvvaBaseline);
  pic.Spacing = 0;
  int asked = 0;
  t.Doc.GetRootEvents()->OnRVFPictureNeeded = [&](const TRVUnicodeString& Name, TCustomRVItemInfo*) {
    ++asked;
    EXPECT_EQ(Name, u"pic");
    auto b = std::make_unique<TBitmap>();
    b->SetSize(7, 3);
    // Ownership of the new bitmap passes to the reader with the returned pointer.
    return std::unique_ptr<TGraphic>(std::move(b));
  };
  const std::string rec = SavePictureRecord(t.Doc, &pic);
  // The fifth number, which ReadRecord takes as readType, is 1 for a record without its picture.
  // The hand-written text record in UnreadableDataFailsUnlessAllowed, which does carry data, has 0
  // there.
  EXPECT_EQ(rec.substr(0, rec.find("\r\n")), "-3 2 0 8 1 0 0");
  TRVUnicodeString name;
  auto back = ReadRecord(t.Doc, rec, name);
  ASSERT_NE(back, nullptr);
  // The count spans both the save and the read, so 1 means that the host was asked a single time
  // for the one picture.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(static_cast<TRVGraphicItemInfo*>(back.get())->GetImageWidth(&t.Sheet), 7);
  EXPECT_EQ(static_cast<TRVGraphicItemInfo*>(back.get())->Spacing, 0);
}

TEST(PictureItem, UnsavablePictureIsReplacedWithAWarning) {
  TTestDoc t;
  TRVGraphicItemInfo empty(&t.Doc);  // nothing to write
  // Clearing the set first ensures that the warning checked below was raised by this save.
  t.Doc.GetRootProperties()->RVFWarnings = {};
  const std::string rec = SavePictureRecord(t.Doc, &empty);
  EXPECT_TRUE(t.Doc.GetRootProperties()->RVFWarnings.Contains(rvfwInvalidPicture));
  TRVUnicodeString name;
  auto back = ReadRecord(t.Doc, rec, name);
  ASSERT_NE(back, nullptr);
  // The sheet's invalid picture was written in place of the missing one, so the item read back
  // holds a picture with the same bytes.
  TGraphic* inv = t.Sheet.GetInvalidPicture()->GetGraphic();
  ASSERT_NE(inv, nullptr);
  EXPECT_TRUE(GraphicBytes(static_cast<TRVGraphicItemInfo*>(back.get())->GetImage()) == GraphicBytes(inv));
}

// On a sheet whose invalid-picture mark is empty there is nothing to stand in for a picture
// without data: the record keeps the picture's class and no data, the save succeeds, and the
// document reads back with all its text and the unreadable picture's warning, in both forms of the
// file.
TEST(PictureItem, UnsavablePictureWithoutAMarkKeepsTheDocumentReadable) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    TTestDoc t;
    TPicture none;
    t.Sheet.SetInvalidPicture(&none);
    TRVFOptions& options = t.Doc.GetRootProperties()->RVFOptions;
    binary ? options.Include(rvfoSaveBinary) : options.Exclude(rvfoSaveBinary);
    t.Doc.AddNL(u"Before", 0, 0);
    // This item does have a graphic, but a bitmap without a size, unlike the item with no graphic
    // at all in the test above.
    auto pic = std::make_unique<TRVGraphicItemInfo>(&t.Doc, std::make_unique<TBitmap>(), rvvaBaseline);
    pic->ParaNo = -1;  // in the paragraph of "Before"
    t.Doc.AddItem(u"", std::move(pic));
    t.Doc.AddNL(u"After", 0, -1);
    TMemoryStream s;
    ASSERT_TRUE(t.Doc.SaveRVFToStream(&s, false, clNone, nullptr, nullptr, true));
    s.SetPosition(0);
    TTestDoc back;
    // The reading sheet needs an empty mark too; with its usual one, the reader would have a
    // picture to show for the item and would not leave it out.
    back.Sheet.SetInvalidPicture(&none);
    back.Doc.GetRootProperties()->RVFWarnings = {};
    TColor color = clNone;
    ASSERT_TRUE(back.Doc.LoadRVFFromStream(&s, color, nullptr, nullptr));
    // The picture has nothing to show and no mark to stand in, so it is left out; the text stays.
    std::vector<std::u16string> texts;
    for (int i = 0; i < back.Doc.ItemCount(); ++i) texts.push_back(back.Doc.GetItemTextW(i));
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Before", u"After"}));
    EXPECT_TRUE(back.Doc.GetRootProperties()->RVFWarnings.Contains(rvfwInvalidPicture));
  }
}

TEST(PictureItem, UnreadableDataFailsUnlessAllowed) {
  TTestDoc t;
  // The header counts three data lines: the name, a blank line and the hex text. Two hex digits
  // make one byte, so "6E6F" is the bytes 0x6E and 0x6F.
  const std::string rec = "-3 3 0 8 0 0 0\r\npic\r\n\r\n6E6F\r\n";  // two bytes of no known format
  TRVUnicodeString name;
  t.Doc.GetRootProperties()->RVFWarnings = {};
  // Null means that the item refused one of its parts. The warning is recorded even though no item
  // comes back.
  EXPECT_EQ(ReadRecord(t.Doc, rec, name), nullptr);
  EXPECT_TRUE(t.Doc.GetRootProperties()->RVFWarnings.Contains(rvfwUnknownPicFmt));
  // The same record is read again with only this option changed, so the option alone turns the
  // failure into an accepted item.
  t.Doc.GetRootProperties()->RVFOptions.Include(rvfoIgnoreUnknownPicFmt);
  auto back = ReadRecord(t.Doc, rec, name);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->GetBoolValue(rvbpValid));  // the invalid picture
}

TEST(PictureItem, SplitsAcrossPages) {
  TTestDoc t;
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(10, 400);
  TRVGraphicItemInfo pic(&t.Doc, std::move(bmp), rvvaBaseline);
  // The least height of picture that may be left on a page. It is what makes the tries at 120 and
  // 40 below differ.
  pic.FMinHeightOnPage = 50;
  // All four resolutions are equal, so screen sizes carry over to the device unscaled and the
  // heights below can be checked in plain pixels.
  TRVScreenAndDevice sad{96, 96, 96, 96};
  auto d = pic.CreatePrintingDrawItem(&t.Doc, &sad);
  auto* multi = dynamic_cast<TRVMultiImagePrintInfo*>(d.get());
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(multi->Height, 402);
  // Splitting is prepared before it is tried; the SplitAt below then turns the single part into
  // two.
  ASSERT_TRUE(multi->InitSplit(sad, false));
  EXPECT_TRUE(multi->CanSplitFirst(120, sad, false, false, false, false));
  // 40 is less than the minimum of 50, so the picture has to move to the next page whole.
  EXPECT_FALSE(multi->CanSplitFirst(40, sad, false, false, false, false));
  TList* notes = nullptr;
  int maxH = 0;
  ASSERT_TRUE(multi->SplitAt(120, sad, false, notes, maxH, false, false));
  ASSERT_EQ(multi->Parts().size(), 2u);
  // Of the 120 available, 2 go to the space around the picture, which leaves 118 rows for the
  // first part. The second starts at row 118 and takes the other 400 - 118 = 282, so no row is
  // lost or printed twice.
  EXPECT_EQ(multi->Parts()[0]->ImgHeight, 118);
  EXPECT_EQ(multi->Parts()[1]->ImgTop, 118);
  EXPECT_EQ(multi->Parts()[1]->ImgHeight, 282);

  pic.ImageHeight = 300;  // stretched vertically: never split
  // The printing object is destroyed at the end of this statement, so the result of the cast may
  // be compared with null but not kept.
  EXPECT_EQ(dynamic_cast<TRVMultiImagePrintInfo*>(pic.CreatePrintingDrawItem(&t.Doc, &sad).get()), nullptr);
}

TEST(BulletItems, RecordsKeepTheirImageList) {
  TTestDoc t;
  TCustomImageList list(16, 16);
  list.Tag = 5;
  TBitmap img;
  img.SetSize(16, 16);
  // Eight images make 0 to 7 the valid indexes: 7 is the last usable hot image, and the 9 used
  // further down is out of range.
  for (int i = 0; i < 8; ++i) list.Add(&img, nullptr);
  // A record stores the list's Tag, not its images. The host maps the number back to a list, here
  // 5 to this one and any other number to none.
  t.Doc.GetRootEvents()->OnRVFImageListNeeded = [&](int Tag) { return Tag == 5 ? &list : nullptr; };

  TRVBulletItemInfo bullet(&t.Doc, 3, &list, rvvaAbsMiddle);
  bullet.Alt = u"x";
  std::string rec = SavePictureRecord(t.Doc, &bullet, u"b");
  // After the six common header fields come the list's tag 5 and the image index 3. The three
  // counted lines are the name, valign and alt.
  EXPECT_EQ(rec, "-6 3 0 8 0 0 5 3\r\nb\r\nvalign=4\r\nalt=x\r\n");
  TRVUnicodeString name;
  auto back = ReadRecord(t.Doc, rec, name);
  ASSERT_NE(back, nullptr);
  auto* b = static_cast<TRVBulletItemInfo*>(back.get());
  EXPECT_EQ(b->ImageList, &list);
  EXPECT_EQ(b->ImageIndex, 3);
  EXPECT_EQ(b->VAlign, rvvaAbsMiddle);
  EXPECT_EQ(b->Alt, u"x");
  // The 16 pixel image plus the same 2 that pictures get around them.
  EXPECT_EQ(b->GetWidth(&t.Sheet), 18);

  TRVHotspotItemInfo hot(&t.Doc, 3, 7, &list, rvvaAbsMiddle);
  rec = SavePictureRecord(t.Doc, &hot, u"h");
  // A hotspot adds a third number to the tail, its hot image index 7. Without an Alt there are two
  // lines instead of three.
  EXPECT_EQ(rec, "-4 2 0 8 0 0 5 3 7\r\nh\r\nvalign=4\r\n");
  back = ReadRecord(t.Doc, rec, name);
  ASSERT_NE(back, nullptr);
  auto* h = static_cast<TRVHotspotItemInfo*>(back.get());
  EXPECT_EQ(h->ImageList, &list);
  EXPECT_EQ(h->HotImageIndex, 7);
  EXPECT_EQ(h->VAlign, rvvaAbsMiddle);  // the placement travels as an extra-property line
  EXPECT_TRUE(h->GetBoolValueEx(rvbpHotColdJump, &t.Sheet));
  EXPECT_EQ(h->GetImageIndexForState(true), 7);

  // This record leaves out the hot index. The reader falls back to the normal index 3, and with
  // both images the same the item no longer reports a change between hot and cold.
  back = ReadRecord(t.Doc, "-4 1 0 8 0 0 5 3\r\nh\r\n", name);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(static_cast<TRVHotspotItemInfo*>(back.get())->HotImageIndex, 3);
  EXPECT_FALSE(back->GetBoolValueEx(rvbpHotColdJump, &t.Sheet));

  // An index beyond the list fails, or becomes 0 when allowed.
  EXPECT_EQ(ReadRecord(t.Doc, "-6 1 0 8 0 0 5 9\r\nb\r\n", name), nullptr);
  // The refused index still leaves a warning, so a caller can tell why the read failed.
  EXPECT_TRUE(t.Doc.GetRootProperties()->RVFWarnings.Contains(rvfwConvLargeImageIdx));
  t.Doc.GetRootProperties()->RVFOptions.Include(rvfoConvLargeImageIdxToZero);
  back = ReadRecord(t.Doc, "-6 1 0 8 0 0 5 9\r\nb\r\n", name);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(static_cast<TRVBulletItemInfo*>(back.get())->ImageIndex, 0);
  // No list from the host: accepted, but not valid.
  back = ReadRecord(t.Doc, "-6 1 0 8 0 0 6 9\r\nb\r\n", name);
  ASSERT_NE(back, nullptr);
  // The callback returns null for tag 6, so the item is created without a list to draw from.
  EXPECT_FALSE(back->GetBoolValue(rvbpValid));
}

TEST(PictureItem, WholeDocumentRoundTrip) {
  // The items of both documents point to this one list, so it is declared outside the loop to
  // outlive them, and the checks below can compare addresses.
  TCustomImageList list(16, 16);
  list.Tag = 9;
  TBitmap img;
  img.SetSize(16, 16);
  for (int i = 0; i < 4; ++i) list.Add(&img, nullptr);
  const std::string png = FileBytes("rgba3x2.png"), wmf = FileBytes("rect.wmf");
  for (bool binary : {true, false}) {
    TTestDoc t;
    auto& opts = t.Doc.GetRootProperties()->RVFOptions;
    if (binary)
      opts.Include(rvfoSaveBinary);
    else
      opts.Exclude(rvfoSaveBinary);
    t.Doc.AddNL(u"a", 0, 0);
    auto p1 = std::make_unique<TRVGraphicItemInfo>(&t.Doc, LoadGraphic(png, FindGraphicClass(u"TPngImage")), rvvaBaseline);
    // Keeps the picture in the paragraph that the text "a" started.
    p1->SetSameAsPrev(true);
    t.Doc.AddItem(u"png", std::move(p1));
    t.Doc.AddItem(u"wmf", std::make_unique<TRVHotGraphicItemInfo>(
                              &t.Doc, LoadGraphic(wmf, FindGraphicClass(u"TMetafile")), rvvaMiddle));
    t.Doc.AddItem(u"b", std::make_unique<TRVBulletItemInfo>(&t.Doc, 2, &list, rvvaBaseline));
    t.Doc.AddItem(u"h", std::make_unique<TRVHotspotItemInfo>(&t.Doc, 1, 3, &list, rvvaBaseline));
    TMemoryStream s;
    ASSERT_TRUE(t.Doc.SaveRVFToStream(&s, false, clNone, nullptr, nullptr, true));
    TTestDoc back;
    // Must be set before loading, because the lists are looked up while the bullet and hotspot
    // records are read.
    back.Doc.GetRootEvents()->OnRVFImageListNeeded = [&](int Tag) { return Tag == 9 ? &list : nullptr; };
    s.SetPosition(0);
    TColor color = clNone;
    ASSERT_TRUE(back.Doc.LoadRVFFromStream(&s, color, nullptr, nullptr)) << binary;
    // One text item and the four added after it; the fixed indexes below depend on this count and
    // order.
    ASSERT_EQ(back.Doc.ItemCount(), 5);
    auto* g1 = dynamic_cast<TRVGraphicItemInfo*>(back.Doc.GetItem(1));
    auto* g2 = dynamic_cast<TRVHotGraphicItemInfo*>(back.Doc.GetItem(2));
    auto* b = dynamic_cast<TRVBulletItemInfo*>(back.Doc.GetItem(3));
    auto* h = dynamic_cast<TRVHotspotItemInfo*>(back.Doc.GetItem(4));
    ASSERT_TRUE(g1 && g2 && b && h);
    EXPECT_TRUE(GraphicBytes(g1->GetImage()) == png);
    EXPECT_TRUE(GraphicBytes(g2->GetImage()) == wmf);
    EXPECT_EQ(g2->VAlign, rvvaMiddle);
    EXPECT_EQ(back.Doc.GetItemTextW(2), u"wmf");
    EXPECT_EQ(b->ImageList, &list);
    EXPECT_EQ(b->ImageIndex, 2);
    EXPECT_EQ(h->ImageList, &list);
    EXPECT_EQ(h->HotImageIndex, 3);
    // Written again with the same options, every item record is the same bytes.
    back.Doc.GetRootProperties()->RVFOptions = opts;
    // Starts at 1 because item 0 is the text "a", not a picture or image list item.
    for (int k = 1; k < 5; ++k) {
      const std::string r1 = SavePictureRecord(back.Doc, back.Doc.GetItem(k), back.Doc.GetItemTextW(k));
      const std::string r0 = SavePictureRecord(t.Doc, t.Doc.GetItem(k), t.Doc.GetItemTextW(k));
      EXPECT_TRUE(r1 == r0) << k << " binary " << binary;
    }
  }
}
