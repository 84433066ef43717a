// Comparing text by a locale's collation (ICU) and the decimal separator of a locale.
#include <gtest/gtest.h>

#include "platform/base/Collation.h"

namespace {

TEST(Collation, CaseIsIgnoredOrLowerCaseFirst) {
  struct Case {
    const char* Locale;
    bool IgnoreCase;
    const char16_t *A, *B;
    int Result;
  } cases[] = {
      {"en_US", true, u"apple", u"APPLE", 0},
      {"en_US", false, u"apple", u"APPLE", -1},
      {"en_US", true, u"apple", u"Banana", -1},      // letters before case
      {"en_US", true, u"\u00e9t\u00e9", u"ete", 1},  // accents still count
      {"en_US", true, u"10", u"9", -1},              // text, not numbers
      // The C locale compares by the common rules, not by code point.
      {"en_US_POSIX", true, u"b", u"A", 1},
      {"en_US_POSIX", true, u"a", u"A", 0},
      {"C", false, u"a", u"B", -1},
      {"xx_NOWHERE", true, u"a", u"A", 0},
  };
  for (const Case& c : cases) {
    TTextCollator Collator(c.IgnoreCase, c.Locale);
    EXPECT_EQ(Collator.Compare(c.A, c.B), c.Result) << c.Locale << " " << c.IgnoreCase;
    EXPECT_EQ(Collator.Compare(c.B, c.A), -c.Result) << c.Locale;
  }
}

TEST(Collation, DecimalSeparatorOfTheLocale) {
  EXPECT_EQ(LocaleDecimalSeparator("en_US"), u'.');
  EXPECT_EQ(LocaleDecimalSeparator("de_DE"), u',');
  EXPECT_EQ(LocaleDecimalSeparator("fr_FR"), u',');
  EXPECT_FALSE(UserLocaleName().empty());
}

}  // namespace
