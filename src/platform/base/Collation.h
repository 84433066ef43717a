// Comparing text as people of a locale sort it (ICU's collator), and the decimal separator of a
// locale, for sorting by text or by numbers.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Types.h"

// The user's locale as ICU names it (from the environment), e.g. "de_DE"; "en_US_POSIX" for the C
// locale.
std::string UserLocaleName();
// The decimal separator of a locale (empty: the user's); '.' when the locale gives none.
WideChar LocaleDecimalSeparator(const std::string& Locale = {});

// A collator for one locale. IgnoreCase compares without regard to letter case (accents still
// count); otherwise lower case sorts before upper case of the same letters. The comparison is the
// same on every call and thread-compatible (one object per thread).
class TTextCollator {
 public:
  // Locale empty: the user's locale. A locale ICU does not know falls back to its root rules, and
  // so does the C locale (whose own collation orders by code point).
  explicit TTextCollator(bool IgnoreCase, const std::string& Locale = {});
  ~TTextCollator();
  TTextCollator(const TTextCollator&) = delete;
  TTextCollator& operator=(const TTextCollator&) = delete;

  // -1, 0 or 1.
  int Compare(std::u16string_view A, std::u16string_view B) const;
  const std::string& GetLocale() const { return FLocale; }

 private:
  struct Impl;
  std::unique_ptr<Impl> FImpl;
  std::string FLocale;
};
