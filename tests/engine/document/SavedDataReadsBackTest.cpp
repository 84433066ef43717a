// What the native format and the DOCX writer store reads back as it was: control characters in
// every string of a native file, pictures without data, names with quotes in the DOCX parts, and
// the text of a text box, written for its shape and again for its fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "DocTestUtil.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVLabelItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSavingData.h"
#include "engine/document/RVSeqItem.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVZipPacker.h"
#include "engine/styles/StyleTemplate.h"
#include "platform/graphics/Pictures.h"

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

int CountIn(const std::string& s, const std::string& what) {
  int n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
  return n;
}

// Whether the XML checker takes Text as well-formed; true when the checker is not installed.
bool WellFormed(const std::string& Text, std::string& Report) {
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) return true;
  const std::string path = std::string(TAVRELO_TEST_OUTPUT) + "/saved-reads-back.xml";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(Text.data(), 1, Text.size(), f);
    std::fclose(f);
  }
  FILE* p = popen(("xmllint --noout '" + path + "' 2>&1").c_str(), "r");
  if (!p) return false;
  char buf[512];
  Report.clear();
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) Report.append(buf, n);
  const int rc = pclose(p);
  return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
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
      // The DOCX writer stores the mark too, never an empty file.
      TMemoryStream zipStream;
      TRVZipPacker zip;
      zip.CreateZipInStream(&zipStream);
      TRVDocXSavingData data(&zip);
      TMemoryStream body;
      a.Doc.SaveOOXMLDocumentToStream(&body, u"", &data, nullptr, clNone, false, false, true, false);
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

// Font and style-template names, symbol fonts and sequence names with quotes, ampersands and
// angle brackets stay inside their attributes: every part passes the XML checker.
TEST(SavedDataReadsBack, DocXNamesAreEscapedWhereTheyStand) {
  const TRVUnicodeString odd = u"Odd \"quoted\" & <name> 'too'";
  TTestDoc t;
  t.Sheet.TextStyles()->Items(1)->FontName = odd;
  t.Sheet.TextStyles()->Items(2)->FontName = odd + u" symbol";
  t.Sheet.TextStyles()->Items(2)->Charset = SYMBOL_CHARSET;
  t.Doc.GetRootProperties()->UseStyleTemplates = true;
  TRVStyleTemplate* normal = t.Sheet.StyleTemplates()->Add();
  normal->SetName(u"Normal");
  TRVStyleTemplate* named = t.Sheet.StyleTemplates()->Add();
  named->SetName(odd);
  named->SetParentId(normal->GetId());
  t.Sheet.StyleTemplates()->UpdateReferences();
  t.Doc.AddNL(u"plain \"text\"", 1, 0);
  t.Doc.AddNL(u"ab", 2, -1);
  t.Doc.AddItem(u"", new TRVLabelItemInfo(&t.Doc, 2, u"cd"));
  t.Doc.AddItem(u"", new TRVSeqItemInfo(&t.Doc, odd, rvseqDecimal, 0, 0, false));
  TMemoryStream fonts, styles, body;
  t.Doc.SaveOOXMLFontTableToStream(&fonts);
  t.Doc.SaveOOXMLStylesToStream(&styles);
  TRVDocXSavingData data;
  t.Doc.SaveOOXMLDocumentToStream(&body, u"", &data, nullptr, clNone, false, false, true, false);
  std::string report;
  for (TMemoryStream* part : {&fonts, &styles, &body}) {
    const std::string x = StreamText(*part);
    EXPECT_TRUE(WellFormed(x, report)) << report << x;
    EXPECT_EQ(x.find("\"quoted\""), std::string::npos) << x;
  }
  EXPECT_NE(StreamText(fonts).find("w:name=\"Odd &quot;quoted&quot; &amp; &lt;name&gt; &apos;too&apos;\""),
            std::string::npos);
  EXPECT_NE(StreamText(styles).find("<w:name w:val=\"Odd &quot;quoted&quot;"), std::string::npos);
  EXPECT_EQ(CountIn(StreamText(body), "<w:sym w:font=\"Odd &quot;quoted&quot;"), 4);
}

// A text box's text is written for its shape and again for the fallback of readers without
// shapes: its checkpoint gives one bookmark, and its picture is stored once, the fallback
// referring to the same file.
TEST(SavedDataReadsBack, TextBoxContentIsStoredOnce) {
  TTestDoc t;
  t.Doc.AddNL(u"main", 0, 0);
  auto* box = new TRVTextBoxItemInfo(&t.Doc);
  t.Doc.AddItem(u"", box);
  TRVNoteData* inner = box->GetDocument();
  inner->AddCheckpoint(u"boxmark", false);
  inner->AddNL(u"boxed", 0, 0);
  auto bmp = std::make_unique<TBitmap>(3, 2);
  inner->AddItem(u"pic", new TRVGraphicItemInfo(inner, std::move(bmp), rvvaBaseline));
  TMemoryStream zipStream;
  TRVZipPacker zip;
  zip.CreateZipInStream(&zipStream);
  TRVDocXSavingData data(&zip);
  TMemoryStream body;
  t.Doc.SaveOOXMLDocumentToStream(&body, u"", &data, nullptr, clNone, false, false, true, false);
  const std::string x = StreamText(body);
  EXPECT_EQ(CountIn(x, "boxed"), 2) << x;
  EXPECT_EQ(CountIn(x, "w:name=\"boxmark\""), 1) << x;
  EXPECT_EQ(CountIn(x, "<w:bookmarkStart "), 1) << x;
  EXPECT_EQ(CountIn(x, "<a:blip r:embed=\"prId1\""), 2) << x;
  EXPECT_EQ(data.ImageIndex, 1);
  ASSERT_NE(data.CurCatalog()->ImagesOrNull(), nullptr);
  EXPECT_EQ(data.CurCatalog()->ImagesOrNull()->Count(), 1);
  EXPECT_FALSE(data.CurInBoxFallback);
  std::string report;
  EXPECT_TRUE(WellFormed(x, report)) << report;
}
