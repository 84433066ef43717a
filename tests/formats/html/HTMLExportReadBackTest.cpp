// The style block that the CSS-styled HTML writer puts in a page (rules over several lines, the
// body rule first) reads back through the importer's style-sheet reader into the same styles.
#include <gtest/gtest.h>

#include "engine/document/CustomRVData.h"
#include "engine/foundation/RVStrFuncs.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/html/RVHtmlValues.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"

// Writes a small document as a page with a style block, cuts that block out of the page and feeds
// it to the style-sheet reader of a second viewer. The viewer's colour and margins and every text
// and paragraph style are then compared with the source. The reader leaves its results in tables
// outside the importer, which map the position of a style in the block to a style number in the
// target sheet, so they are cleared before the reading and again at the end.
TEST(HTMLExportReadBack, WrittenStyleBlockReadsBack) {
  TRVStyle source(nullptr);
  source.Units = rvstuTwips;
  source.TextStyles()->Items(1)->Style.Include(fsItalic);
  source.TextStyles()->Items(2)->FontName = u"Courier New";
  source.TextStyles()->Items(2)->SetSize(14);
  TParaInfo* para = source.ParaStyles()->Add();
  para->Alignment = rvaRight;
  para->LeftIndent = 300;
  TRVPlainRootData doc(&source);
  doc.AddNL(u"x", 0, 0);
  TMemoryStream ms;
  int n = 0;
  TColor cur = clNone;
  // Four different margins, so that two swapped ones would show: 7 comes back as the bottom, 8 as
  // the right, 9 as the top and 10 as the left one.
  ASSERT_TRUE(doc.SaveHTMLToStreamEx(&ms, u"", nullptr, nullptr, nullptr, 7, 8, 9, 10, n, cur, clYellow, {}, {}, {}, {},
                                     u"", u"t"));
  const std::string page(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
  const std::size_t from = page.find("<!--"), to = page.find("-->");
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to) << page;
  // The rules stand inside an HTML comment. With "<!--" at 100 and "-->" at 150, substr(104, 46)
  // takes what lies between them. The whole block is lower-cased, which is why font names are
  // compared in lower case below.
  const std::u16string block = LowerCaseUnicode(Utf8ToUnicode(page.substr(from + 4, to - from - 4)));

  TRVStyle target(nullptr);
  target.Units = rvstuTwips;
  const int texts0 = target.TextStyles()->Count();
  TViroZere viewer(nullptr);
  viewer.SetStyle(&target);
  ClearImportedStyleTables();
  TRVHtmlStyleSheetImporter importer;
  importer.IgnorePictures = true;
  ParseImportedStyleSheet(importer, block, &viewer);

  EXPECT_EQ(viewer.GetColor(), clYellow);
  EXPECT_EQ(viewer.GetTopMargin(), 9);
  EXPECT_EQ(viewer.GetRightMargin(), 8);
  EXPECT_EQ(viewer.GetBottomMargin(), 7);
  EXPECT_EQ(viewer.GetLeftMargin(), 10);
  const int texts = source.TextStyles()->Count(), paras = source.ParaStyles()->Count();
  ASSERT_EQ(TRVFonts().size(), static_cast<std::size_t>(texts));
  ASSERT_EQ(TRVParas().size(), static_cast<std::size_t>(paras));
  // One text style of the block lands on a style the target already had: with 5 in each sheet at
  // the start, the target ends with 9.
  EXPECT_EQ(target.TextStyles()->Count(), texts0 + texts - 1);
  for (int i = 0; i < texts; ++i) {
    TFontInfo* want = source.TextStyles()->Items(i);
    // The style number comes from the table, as the target's numbering need not follow the
    // source's.
    TFontInfo* got = target.TextStyles()->Items(TRVFonts()[static_cast<std::size_t>(i)].TextStyleNo);
    EXPECT_EQ(got->Style, want->Style) << i;
    // Compared as RGB, so that a system colour equals the plain colour it stands for.
    EXPECT_EQ(ColorToRGB(got->Color), ColorToRGB(want->Color)) << i;
    EXPECT_EQ(got->GetSize(), want->GetSize()) << i;
    EXPECT_EQ(LowerCaseUnicode(got->FontName), LowerCaseUnicode(want->FontName)) << i;
    EXPECT_EQ(got->Jump, want->Jump) << i;
  }
  for (int i = 0; i < paras; ++i) {
    TParaInfo* want = source.ParaStyles()->Items(i);
    TParaInfo* got = target.ParaStyles()->Items(TRVParas()[static_cast<std::size_t>(i)].ParaStyleNo);
    EXPECT_EQ(got->Alignment, want->Alignment) << i;
    EXPECT_EQ(got->LeftIndent, want->LeftIndent) << i;
  }
  ClearImportedStyleTables();
}
