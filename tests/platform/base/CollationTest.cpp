// Comparing text by a locale's collation (ICU) and the decimal separator of a locale.
#include <gtest/gtest.h>

#include <iterator>
#include <utility>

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

// Asked again, in another order, each locale keeps its own answer (the answers are kept).
TEST(Collation, DecimalSeparatorOfTheLocale) {
  const std::pair<const char*, char16_t> cases[] = {{"en_US", u'.'}, {"de_DE", u','}, {"fr_FR", u','}, {"ru_RU", u','}};
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const auto& [locale, separator] = cases[pass == 0 ? i : std::size(cases) - 1 - i];
      EXPECT_EQ(LocaleDecimalSeparator(locale), separator) << locale << ", pass " << pass;
    }
  EXPECT_FALSE(UserLocaleName().empty());
}

}  // namespace
