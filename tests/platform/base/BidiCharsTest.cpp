// The code units that shaping may reorder, and the search for the last of them in a text.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/BidiChars.h"

// The last reordered code unit wherever it stands against the groups of eight the search takes
// from the end: first, last, inside a group that also holds characters above U+0590 that are not
// reordered (dashes, quotes), in a text shorter than a group, and none at all.
TEST(BidiChars, LastReorderedCodeUnitIsFound) {
  struct Case {
    std::u16string Text;
    int Last;  // -1: none
  } cases[] = {
      {u"", -1},
      {u"plain Latin words \u2014 \u201cquoted\u201d, \u00e9t\u00e9", -1},
      {u"\u05d0 then Latin words after it", 0},
      {u"Latin words then one \u05d0", 21},
      {u"abc\u05d0efgh ijk\u0627 mnopqrstu vwxyz", 12},
      {u"abcdefgh ijk\u05d1\u2014\u201c\u2014 vwxyz 0123456", 12},
      {u"ab\u0627de", 2},
      {u"Latin \u200f mark and more text", 6},
      {u"Beyond the plane \U0001D400 here", 17},
      {u"Presentation form \ufb50 and \u2014 dash", 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "expected " << c.Last);
    const char16_t* from = c.Text.data();
    const char16_t* found = FindLastBidiReordered(from, from + c.Text.size());
    EXPECT_EQ(found ? static_cast<int>(found - from) : -1, c.Last);
  }
}
