// The class library's text forms of colours and font charsets: the identifiers of the named
// colours ("clRed", "clWindowText"...) and of the charsets ("RUSSIAN_CHARSET"...), with "$" and
// eight hexadecimal digits for a colour without a name.
#pragma once

#include "platform/base/Types.h"

// The name of Color when it has one, otherwise "$" and eight upper-case hexadecimal digits.
UnicodeString ColorToString(TColor Color);
// A colour name (letter case ignored) or an integer as StrToInt reads it; anything else raises
// EConvertError.
TColor StringToColor(std::u16string_view S);
// False when S is not a colour name.
bool IdentToColor(std::u16string_view S, TColor& Color);

// The identifier of a charset; false for a charset without one (163, for example).
bool CharsetToIdent(int Charset, UnicodeString& Ident);
// Letter case ignored; false for an unknown identifier.
bool IdentToCharset(std::u16string_view Ident, int& Charset);
