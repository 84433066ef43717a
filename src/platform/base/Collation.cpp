#include "platform/base/Collation.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/unum.h>

#include <mutex>
#include <unordered_map>

std::string UserLocaleName() {
  const char* Name = uloc_getDefault();
  return Name ? std::string(Name) : std::string();
}

namespace {

WideChar ReadDecimalSeparator(const std::string& Name) {
  UErrorCode Status = U_ZERO_ERROR;
  UNumberFormat* Fmt = unum_open(UNUM_DECIMAL, nullptr, 0, Name.c_str(), nullptr, &Status);
  if (U_FAILURE(Status) || !Fmt) {
    if (Fmt) unum_close(Fmt);
    return u'.';
  }
  UChar Buf[8] = {};
  Status = U_ZERO_ERROR;
  const int32_t Len = unum_getSymbol(Fmt, UNUM_DECIMAL_SEPARATOR_SYMBOL, Buf, 8, &Status);
  unum_close(Fmt);
  // A separator of more than one code unit cannot be typed as one character: keep the point.
  if (U_FAILURE(Status) || Len != 1) return u'.';
  return static_cast<WideChar>(Buf[0]);
}

}  // namespace

WideChar LocaleDecimalSeparator(const std::string& Locale) {
  // Opening a number format costs more than a key's whole repaint, and the bars ask at every
  // key: each locale's answer is read once (a locale's symbols do not change while we run).
  static std::mutex Guard;
  static std::unordered_map<std::string, WideChar> Known;
  const std::string Name = Locale.empty() ? UserLocaleName() : Locale;
  std::lock_guard<std::mutex> Lock(Guard);
  const auto Found = Known.find(Name);
  if (Found != Known.end()) return Found->second;
  return Known.emplace(Name, ReadDecimalSeparator(Name)).first->second;
}

struct TTextCollator::Impl {
  UCollator* Collator = nullptr;
  ~Impl() {
    if (Collator) ucol_close(Collator);
  }
};

TTextCollator::TTextCollator(bool IgnoreCase, const std::string& Locale)
    : FImpl(std::make_unique<Impl>()), FLocale(Locale.empty() ? UserLocaleName() : Locale) {
  UErrorCode Status = U_ZERO_ERROR;
  // The C locale names no language: ICU's collation for it orders by code point (upper case
  // before all lower case), so the common rules stand in for it.
  const bool NoLanguage = FLocale.rfind("en_US_POSIX", 0) == 0 || FLocale == "c" || FLocale == "C";
  FImpl->Collator = ucol_open(NoLanguage ? "" : FLocale.c_str(), &Status);
  if (U_FAILURE(Status) || !FImpl->Collator) {
    Status = U_ZERO_ERROR;
    FImpl->Collator = ucol_open("", &Status);
  }
  if (!FImpl->Collator) return;
  // Secondary strength leaves letter case out and keeps accents; tertiary tells case apart.
  Status = U_ZERO_ERROR;
  ucol_setStrength(FImpl->Collator, IgnoreCase ? UCOL_SECONDARY : UCOL_TERTIARY);
  ucol_setAttribute(FImpl->Collator, UCOL_CASE_FIRST, IgnoreCase ? UCOL_OFF : UCOL_LOWER_FIRST, &Status);
}

TTextCollator::~TTextCollator() = default;

int TTextCollator::Compare(std::u16string_view A, std::u16string_view B) const {
  if (!FImpl->Collator) return A < B ? -1 : (B < A ? 1 : 0);
  const UCollationResult R =
      ucol_strcoll(FImpl->Collator, reinterpret_cast<const UChar*>(A.data()), static_cast<int32_t>(A.size()),
                   reinterpret_cast<const UChar*>(B.data()), static_cast<int32_t>(B.size()));
  return R == UCOL_LESS ? -1 : (R == UCOL_GREATER ? 1 : 0);
}
