#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/RVListFormat.h"

TEST(RVListFormat, OnlyStringPlaceholdersAreReplaced) {
  const std::vector<TRVUnicodeString> args{u"1", u"2", u"3"};
  struct Case {
    std::u16string fmt, result;
  };
  const Case cases[] = {
      {u"%0:s.", u"1."},
      {u"%0:s.%1:s.%2:s", u"1.2.3"},
      {u"(%s)", u"(1)"},
      {u"%s-%s-%s", u"1-2-3"},
      {u"%1:s/%s", u"2/3"},                              // "%s" goes on after the last indexed one
      {u"%2:S", u"3"},                                   // upper-case "S" too
      {u"%d %x %n %p %5s %-s", u"%d %x %n %p %5s %-s"},  // never a general format
      {u"100%", u"100%"},
      {u"%%s", u"%1"},                    // no "%%" escape: the first "%" is text
      {u"%9:s|%s%s%s%s", u"%9:s|123%s"},  // missing arguments stay as written
      {u"%0:", u"%0:"},
      {u"%99999999999999999999:s", u"%99999999999999999999:s"},
      {u"", u""},
  };
  // Written into a string given, each case over the text of the one before (longer or shorter).
  TRVUnicodeString out = u"what the string held before";
  for (const auto& c : cases) {
    EXPECT_EQ(RVExpandListFormat(c.fmt, args.data(), args.size()), c.result) << std::string(c.fmt.begin(), c.fmt.end());
    RVExpandListFormatTo(out, c.fmt, args.data(), args.size());
    EXPECT_EQ(out, c.result) << std::string(c.fmt.begin(), c.fmt.end());
  }
  const std::vector<TRVAnsiString> a8{"\\'00", "\\'01"};
  EXPECT_EQ(RVExpandListFormat(TRVAnsiString("%0:s.%1:s%"), a8.data(), a8.size()), "\\'00.\\'01%");
  EXPECT_EQ(RVExpandListFormat(TRVUnicodeString(u"%s"), nullptr, 0), u"%s");
}
