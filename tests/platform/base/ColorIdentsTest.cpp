// The text forms of colours and charsets: names both ways, the "$" form for colours without one,
// and text that is neither.
#include <gtest/gtest.h>

#include "platform/base/ColorIdents.h"
#include "platform/base/SysUtils.h"

namespace {

TEST(ColorIdents, ColoursByNameAndByNumber) {
  struct {
    TColor Color;
    const char16_t* Text;
  } const Cases[] = {
      {clRed, u"clRed"},          {clWindowText, u"clWindowText"},
      {clNone, u"clNone"},        {clDefault, u"clDefault"},
      {0xF0FBFF, u"clCream"},     {clSystemColor | 30, u"clMenuBar"},
      {0x00123456, u"$00123456"}, {static_cast<TColor>(0x80000001), u"$80000001"},
  };
  for (const auto& c : Cases) {
    EXPECT_EQ(ColorToString(c.Color), c.Text);
    EXPECT_EQ(StringToColor(c.Text), c.Color);
  }
  // Names match in any case.
  EXPECT_EQ(StringToColor(u"CLRED"), clRed);
  // Decimal text works as well. 255 is $FF, which sets only the low byte, where red is held.
  EXPECT_EQ(StringToColor(u"255"), clRed);
  // Eight hex digits fill the whole 32-bit value, so a system colour can be given by number and
  // still equal its named constant.
  EXPECT_EQ(StringToColor(u"$FF000008"), clWindowText);
  EXPECT_THROW(StringToColor(u"reddish"), EConvertError);
  EXPECT_THROW(StringToColor(u""), EConvertError);
  // Nine hex digits need more than 32 bits, so the text is refused instead of being cut down to
  // $FFFFFFFF.
  EXPECT_THROW(StringToColor(u"$1FFFFFFFF"), EConvertError);
}

TEST(ColorIdents, CharsetsByIdentifier) {
  UnicodeString s;
  ASSERT_TRUE(CharsetToIdent(204, s));
  EXPECT_EQ(s, u"RUSSIAN_CHARSET");
  // A charset without an identifier gives false, and its name is refused in the other direction
  // below.
  EXPECT_FALSE(CharsetToIdent(163, s));
  int cs = -1;
  ASSERT_TRUE(IdentToCharset(u"easteurope_charset", cs));
  EXPECT_EQ(cs, 238);
  EXPECT_FALSE(IdentToCharset(u"VIETNAMESE_CHARSET", cs));
}

}  // namespace
