// What the DOCX writer stores reads back as it was: names with quotes in the DOCX parts, and the
// text of a text box, written for its shape and again for its fallback.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include <sys/wait.h>

#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVLabelItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSavingData.h"
#include "engine/document/RVSeqItem.h"
#include "engine/foundation/RVZipPacker.h"
#include "engine/styles/StyleTemplate.h"
#include "formats/docx/RVDocXWrite.h"
#include "platform/graphics/Pictures.h"
#include "support/DocTestUtil.h"

namespace {

int ReadBackCount(const std::string& s, const std::string& what) {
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

}  // namespace

// Font and style-template names, symbol fonts and sequence names with quotes, ampersands and
// angle brackets stay inside their attributes: every part passes the XML checker.
TEST(DocXReadsBack, DocXNamesAreEscapedWhereTheyStand) {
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
  rvdocxwriter::SaveOOXMLFontTableToStream(t.Doc, &fonts);
  rvdocxwriter::SaveOOXMLStylesToStream(t.Doc, &styles);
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
  EXPECT_EQ(ReadBackCount(StreamText(body), "<w:sym w:font=\"Odd &quot;quoted&quot;"), 4);
}

// A text box's text is written for its shape and again for the fallback of readers without
// shapes: its checkpoint gives one bookmark, and its picture is stored once, the fallback
// referring to the same file.
TEST(DocXReadsBack, TextBoxContentIsStoredOnce) {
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
  EXPECT_EQ(ReadBackCount(x, "boxed"), 2) << x;
  EXPECT_EQ(ReadBackCount(x, "w:name=\"boxmark\""), 1) << x;
  EXPECT_EQ(ReadBackCount(x, "<w:bookmarkStart "), 1) << x;
  EXPECT_EQ(ReadBackCount(x, "<a:blip r:embed=\"prId1\""), 2) << x;
  EXPECT_EQ(data.ImageIndex, 1);
  ASSERT_NE(data.CurCatalog()->ImagesOrNull(), nullptr);
  EXPECT_EQ(data.CurCatalog()->ImagesOrNull()->Count(), 1);
  EXPECT_FALSE(data.CurInBoxFallback);
  std::string report;
  EXPECT_TRUE(WellFormed(x, report)) << report;
}
