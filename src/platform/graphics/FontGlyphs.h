// Which installed families have a glyph for a character: the character coverage of every family
// (the union of its faces' character maps, as fontconfig read them from the font files), read once
// and kept, so that testing one family is a lookup and testing hundreds stays fast.
#pragma once

#include <string>
#include <vector>

// Whether the family (its name, or the family the platform substitutes for a Windows name) has
// a glyph of its own for C; a family that is not installed has none. Fallback faces do not count.
bool FontFamilyHasGlyph(const std::u16string& Family, char32_t C);
// Whether the family's faces map characters through a symbol character map.
bool FontFamilyIsSymbol(const std::u16string& Family);
// The index of the first family after Start (cyclically, Start itself last) that has a glyph for
// C; with SymbolOnly the next symbol family instead, without Start itself when any other is
// found. -1 when none.
int FindFamilyWithGlyph(const std::vector<std::u16string>& Families, int Start, char32_t C, bool SymbolOnly = false);
// The installed family that stands for Family: Family itself when it is installed, else the
// family the platform substitutes for it when that one is; empty when neither is.
std::u16string InstalledFontFamily(const std::u16string& Family);
// An installed family with glyphs of its own for every character of Chars, of a file that vector
// output embeds (TrueType outlines): Preferred itself (or the family the platform substitutes for
// it) when it has them, else the first such family fontconfig sorts for them; empty when none has
// them all. Kept per question.
std::u16string FontFamilyWithGlyphs(const std::u16string& Preferred, const std::u32string& Chars);
// Forgets the kept coverage (after fonts were installed or removed).
void ForgetFontCoverage();
