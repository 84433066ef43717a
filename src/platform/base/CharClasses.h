// The character classes the text routines ask (ICU's properties of a UTF-16 code unit): letter,
// lower-case and upper-case letter. A lone surrogate is none of them.
#pragma once

#include "platform/base/Types.h"

bool IsCharAlphaW(WideChar ch);
bool IsCharLowerW(WideChar ch);
bool IsCharUpperW(WideChar ch);
