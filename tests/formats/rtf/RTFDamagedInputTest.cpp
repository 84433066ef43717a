// Damaged RTF read into documents: what can be read is kept and the read goes on. A picture that
// cannot be decoded shows the invalid-picture image, a bad "\'" escape is skipped, a file that ends
// with its groups open gives what it holds; each with a warning the caller can show.
#include <gtest/gtest.h>

#include <string>

#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVNoteItems.h"
#include "formats/rtf/RTFDocTestUtil.h"

namespace {

std::u16string U(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(RTFDamagedInput, ReadsOnAndWarns) {
  struct Case {
    const char* Name;
    std::string Rtf;
    std::string Text;  // as TRTFDoc::Text(), a picture as "[-3]"
    TRVRTFWarnings Warnings;
  };
  const Case cases[] = {
      {"whole file", "{\\rtf1 a\\par b\\par}", "a\nb", {}},
      {"undecodable picture",
       "{\\rtf1 before {\\pict\\pngblip 0011223344}after\\par next\\par}",
       "before [-3]after\nnext",
       {rtf_w_InvalidPicture}},
      {"undecodable metafile",
       "{\\rtf1 x{\\pict\\wmetafile8\\picw10\\pich10 0011223344556677}y\\par}",
       "x[-3]y",
       {rtf_w_InvalidPicture}},
      {"stray byte in picture data", "{\\rtf1 x{\\pict\\pngblip 00zz11}y\\par}", "x[-3]y", {rtf_w_InvalidPicture}},
      {"bad hex escape", "{\\rtf1 a\\'zzb \\'41c\\par}", "ab Ac", {rtf_w_InvalidHex}},
      {"hex escape cut by a word", "{\\rtf1 x\\'4\\par y\\par}", "x\ny", {rtf_w_InvalidHex}},
      {"hex escape cut by a brace", "{\\rtf1 x{\\'4}y\\par}", "xy", {rtf_w_InvalidHex}},
      {"truncated in a paragraph",
       "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\b bold\\b0  text\\par second {\\i ital",
       "bold text\nsecond ital",
       {rtf_w_Truncated}},
      {"truncated in a word", "{\\rtf1 a\\par b\\", "a\nb", {rtf_w_Truncated}},
      {"truncated in a picture",
       "{\\rtf1 a\\par b{\\pict\\pngblip 0011",
       "a\nb[-3]",
       {rtf_w_Truncated, rtf_w_InvalidPicture}},
      {"truncated in a table row",
       "{\\rtf1 a\\par\\trowd\\cellx1000\\cellx2000\\intbl one\\cell two",
       "a\none\ntwo",
       {rtf_w_Truncated}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFDoc d;
    ASSERT_EQ(d.Read(c.Rtf), rtf_ec_OK);
    EXPECT_EQ(d.Text(), U(c.Text));
    EXPECT_EQ(d.Props.GetWarnings(), c.Warnings);
    EXPECT_EQ(RTFWarningsText(d.Props.GetWarnings()).empty(), c.Warnings.Empty());
  }
}

TEST(RTFDamagedInput, UndecodablePictureShowsTheInvalidPictureImage) {
  TRTFDoc d;
  ASSERT_NE(d.Sheet.GetInvalidPicture(), nullptr);
  ASSERT_EQ(d.Read("{\\rtf1 a{\\pict\\pngblip 0011223344}b\\par}"), rtf_ec_OK);
  auto* pic = dynamic_cast<TRVGraphicItemInfo*>(d.Doc.GetItem(1));
  ASSERT_NE(pic, nullptr);
  TGraphic* invalid = d.Sheet.GetInvalidPicture()->GetGraphic();
  EXPECT_EQ(pic->GetImage()->GetWidth(), invalid->GetWidth());
  EXPECT_EQ(pic->GetImage()->GetHeight(), invalid->GetHeight());
}

TEST(RTFDamagedInput, TruncatedNoteKeepsItsText) {
  TRTFDoc d;
  ASSERT_EQ(d.Read("{\\rtf1 main{\\footnote\\pard note text"), rtf_ec_OK);
  EXPECT_TRUE(d.Props.GetWarnings().Contains(rtf_w_Truncated));
  TCustomRVNoteItemInfo* note = d.LastItem<TCustomRVNoteItemInfo>();
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(TRTFDoc::TextOf(*note->GetDocument()), u"note text");
}

// The automatic entry of the colour table as underline colour is the text's own colour.
TEST(RTFDamagedInput, AutomaticUnderlineColourIsNoColour) {
  TRTFDoc d;
  ASSERT_EQ(d.Read("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\ul\\ulc0 auto\\ul0  plain \\ul\\ulc1 red\\par}"),
            rtf_ec_OK);
  ASSERT_EQ(d.Doc.ItemCount(), 3);
  EXPECT_EQ(d.TextStyleOf(0)->UnderlineColor, clNone);
  EXPECT_TRUE(d.TextStyleOf(0)->Style.Contains(fsUnderline));
  EXPECT_EQ(ColorToRGB(d.TextStyleOf(2)->UnderlineColor), 0x0000FF);
}
