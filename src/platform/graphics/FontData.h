// What the PDF writer asks of the installed faces beyond the font layer's realised fonts: the
// glyph-outline TrueType faces of a family, as the system enumerates them for a face name.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"

// The slant of an italic a face lacks, as every device imitates it: the shift right per unit of
// height above the baseline.
inline constexpr double ImitatedItalicSlant = 0.2;

struct TTrueTypeFaceEntry {
  std::u16string Family;  // as the system spells it
  int Weight = 400;       // 100..900
  bool Italic = false;
};

// The TrueType faces (glyph outlines) of the family a face name stands for, after the platform's
// substitution of Windows face names; empty when the family is not installed as TrueType.
std::vector<TTrueTypeFaceEntry> EnumTrueTypeFaces(const std::u16string& faceName);
// The family of the TrueType face the system takes for sans-serif text; empty when there is none.
std::u16string DefaultTrueTypeFamily();
// The TrueType family that stands for a face name that has no TrueType faces of its own: the
// family of the face the font layer draws the name with on every device when that face has
// TrueType outlines, else the installed TrueType family nearest the name in the system's order
// that is of the same kind (serif, sans-serif or monospace, as the system's configuration classes
// families). Empty when no installed TrueType family is of that kind.
std::u16string TrueTypeFamilyInPlaceOf(const std::u16string& faceName);
// The TrueType face that draws character c in text of a face name and style: the face the font
// layer draws c with on every device (the face itself, or the fallback face it takes c from) when
// that face has TrueType outlines, else an installed TrueType face that has c, in the style nearest
// the one asked for. False when no installed TrueType face has c.
bool TrueTypeFaceForCharacter(const std::u16string& faceName, bool bold, bool italic, char32_t c,
                              TTrueTypeFaceEntry& out);

// A family as an enumeration by character set lists it.
struct TFontFamilyEntry {
  std::u16string Family;  // as the system spells it
  bool TrueType = false;  // its faces have TrueType glyph outlines
};
// The installed families that cover a character set, each once: those of a face name (after the
// substitution of Windows face names), or every family when the name is empty. A family covers a
// character set when one of its faces supports the set's language (ANSI asks for English);
// DEFAULT_CHARSET and the sets without a language here (symbol, OEM...) take every family. The
// system's sans-serif family comes first, then the rest in alphabetical order.
std::vector<TFontFamilyEntry> EnumFontFamiliesForCharset(const std::u16string& faceName, BYTE charset);
