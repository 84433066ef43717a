/*
 * Answers letter and case questions through ICU, turning surrogates away first, since half a pair
 * is no character by itself.
 */
#include "platform/base/CharClasses.h"

#include <unicode/uchar.h>

namespace {
bool IsSurrogate(WideChar ch) { return ch >= 0xD800 && ch <= 0xDFFF; }
}  // namespace

bool IsCharAlphaW(WideChar ch) { return !IsSurrogate(ch) && u_isalpha(static_cast<UChar32>(ch)); }
bool IsCharLowerW(WideChar ch) { return !IsSurrogate(ch) && u_islower(static_cast<UChar32>(ch)); }
bool IsCharUpperW(WideChar ch) { return !IsSurrogate(ch) && u_isupper(static_cast<UChar32>(ch)); }
