// What the native format stores reads back as it was: control characters in every string of a
// native file, pictures without data (also in the picture's own DOCX element).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVLabelItem.h"
#include "engine/document/RVSavingData.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVZipPacker.h"
#include "platform/graphics/Pictures.h"
#include "support/DocTestUtil.h"

namespace {

std::string SaveRVF(TCustomRVData& Doc) {
  TMemoryStream s;
  EXPECT_TRUE(Doc.SaveRVFToStream(&s, false, clNone, nullptr, nullptr, true));
  return StreamText(s);
}

bool LoadRVF(TCustomRVData& Doc, const std::string& Data) {
  TMemoryStream s;
  if (!Data.empty()) s.WriteBuffer(Data.data(), static_cast<std::int64_t>(Data.size()));
  s.SetPosition(0);
  TColor color = clNone;
  return Doc.LoadRVFFromStream(&s, color, nullptr, nullptr);
}

void SetBinaryRvf(TCustomRVData& Doc, bool Binary) {
  TRVFOptions& o = Doc.GetRootProperties()->RVFOptions;
  if (Binary)
    o.Include(rvfoSaveBinary);
  else
    o.Exclude(rvfoSaveBinary);
}

// Every control character, in the places where the native format stores strings.
const TRVUnicodeString Controls = [] {
  TRVUnicodeString s = u"<";
  for (char16_t c = 0; c < 32; ++c) s += c;
  return s + u">";
}();

}  // namespace

TEST(SavedDataReadsBack, NativeFormatKeepsControlCharactersEverywhere) {
  for (bool binary : {true, false}) {
    TTestDoc a;
    SetBinaryRvf(a.Doc, binary);
    a.Doc.AddNL(u"text" + Controls, 0, 0, u"tag" + Controls);
    a.Doc.GetItem(0)->Hint = u"hint" + Controls;
    a.Doc.AddCheckpoint(u"mark" + Controls, true, u"cptag" + Controls);
    a.Doc.AddItem(u"name" + Controls, new TRVLabelItemInfo(&a.Doc, 0, u"label" + Controls));
    const std::string saved = SaveRVF(a.Doc);
    TTestDoc b;
    SetBinaryRvf(b.Doc, binary);
    ASSERT_TRUE(LoadRVF(b.Doc, saved)) << binary;
    ASSERT_EQ(b.Doc.ItemCount(), 2) << binary;
    // Text items hold no NUL: it is written as "?".
    TRVUnicodeString text = a.Doc.GetItemTextW(0);
    std::replace(text.begin(), text.end(), u'\0', u'?');
    EXPECT_EQ(b.Doc.GetItemTextW(0), text) << binary;
    EXPECT_EQ(b.Doc.GetItem(0)->Tag, u"tag" + Controls) << binary;
    EXPECT_EQ(b.Doc.GetItem(0)->Hint, u"hint" + Controls) << binary;
    EXPECT_EQ(b.Doc.GetItemTextW(1), u"name" + Controls) << binary;
    auto* label = dynamic_cast<TRVLabelItemInfo*>(b.Doc.GetItem(1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), u"label" + Controls) << binary;
    TRVCPInfo* cp = b.Doc.GetItem(1)->Checkpoint;
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->Name, u"mark" + Controls) << binary;
    EXPECT_EQ(cp->Tag, u"cptag" + Controls) << binary;
    // Writing again gives the same bytes.
    EXPECT_EQ(SaveRVF(b.Doc), saved) << binary;
  }
}

// A picture without data (read from an empty or damaged picture) is saved as the invalid-picture
// mark, with a warning: the file reads back whole, the text after the picture included. Pictures
// with data are written as they were.
TEST(SavedDataReadsBack, PicturesWithoutDataAreSavedAsTheInvalidPictureMark) {
  std::vector<TGraphicClass> classes = {TBitmap::StaticClass()};
  for (TRVGraphicType t : {rvgtPNG, rvgtMetafile})
    if (auto g = GraphicHandler->CreateGraphicByType(t)) classes.push_back(g->ClassType());
  ASSERT_EQ(classes.size(), 3u);
  for (TGraphicClass cls : classes)
    for (bool binary : {true, false}) {
      TTestDoc a;
      SetBinaryRvf(a.Doc, binary);
      a.Doc.AddNL(u"before", 0, 0);
      auto* pic = new TRVGraphicItemInfo(&a.Doc, GraphicHandler->CreateGraphic(cls), rvvaBaseline);
      a.Doc.AddItem(u"empty", pic);
      a.Doc.AddNL(u"after", 0, 0);
      const std::string saved = SaveRVF(a.Doc);
      EXPECT_TRUE(a.Doc.GetRootProperties()->RVFWarnings.Contains(rvfwInvalidPicture));
      TTestDoc b;
      ASSERT_TRUE(LoadRVF(b.Doc, saved)) << binary;
      ASSERT_EQ(b.Doc.ItemCount(), 3);
      EXPECT_EQ(b.Doc.GetItemTextW(1), u"empty");
      EXPECT_EQ(b.Doc.GetItemTextW(2), u"after");
      auto* back = dynamic_cast<TRVGraphicItemInfo*>(b.Doc.GetItem(1));
      ASSERT_NE(back, nullptr);
      EXPECT_TRUE(TRVGraphicItemInfo::IsSavablePicture(back->GetImage()));
      // The picture's own DOCX element stores the mark too, never an empty file.
      TMemoryStream zipStream;
      TRVZipPacker zip;
      zip.CreateZipInStream(&zipStream);
      TRVDocXSavingData data(&zip);
      TMemoryStream body;
      pic->SaveOOXML(&body, &a.Doc, 1, &data, false);
      EXPECT_EQ(data.ImageIndex, 1);
      EXPECT_GT(zipStream.GetSize(), 200);
    }
  // A picture with data is written as it is: the bytes of the record do not change.
  TTestDoc c;
  auto bmp = std::make_unique<TBitmap>(3, 2);
  bmp->SetPixel(1, 1, clRed);
  TMemoryStream own;
  bmp->SaveToStream(own);
  c.Doc.AddItem(u"full", new TRVGraphicItemInfo(&c.Doc, std::move(bmp), rvvaBaseline));
  const std::string saved = SaveRVF(c.Doc);
  EXPECT_NE(saved.find(StreamText(own)), std::string::npos);
  EXPECT_FALSE(c.Doc.GetRootProperties()->RVFWarnings.Contains(rvfwInvalidPicture));
}
