/*
 * Converts colours and font charsets between their numeric values and their identifiers by
 * scanning two constant tables from front to back. Number-to-text takes the first entry with an
 * equal value, and text-to-number takes the first entry whose name matches with ASCII letter case
 * ignored. Colours have a numeric fallback in both directions, while charsets just answer false
 * when the table has no match. The tables are constant and the functions keep no other state, so
 * calls may come in any order.
 */
#include "platform/base/ColorIdents.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/base/SysUtils.h"

namespace colorident_detail {

struct TIdent {
  int Value;
  const char16_t* Name;
};

// Combines the system-colour marker with an index, for the table entries below that are given by
// index instead of by a named constant.
constexpr TColor SysColor(int Index) { return static_cast<TColor>(clSystemColor | Index); }

// The declared size must equal the number of rows: a missing row would leave a null Name, which
// the scans would then read as text. If two rows shared a value, ColorToString would give the name
// of the earlier one.
const std::array<TIdent, 52> Colors{{
    {clBlack, u"clBlack"},
    {clMaroon, u"clMaroon"},
    {clGreen, u"clGreen"},
    {clOlive, u"clOlive"},
    {clNavy, u"clNavy"},
    {clPurple, u"clPurple"},
    {clTeal, u"clTeal"},
    {clGray, u"clGray"},
    {clSilver, u"clSilver"},
    {clRed, u"clRed"},
    {clLime, u"clLime"},
    {clYellow, u"clYellow"},
    {clBlue, u"clBlue"},
    {clFuchsia, u"clFuchsia"},
    {clAqua, u"clAqua"},
    {clWhite, u"clWhite"},
    {0xC0DCC0, u"clMoneyGreen"},
    {0xF0CAA6, u"clSkyBlue"},
    {0xF0FBFF, u"clCream"},
    {0xA4A0A0, u"clMedGray"},
    {clActiveBorder, u"clActiveBorder"},
    {clActiveCaption, u"clActiveCaption"},
    {clAppWorkSpace, u"clAppWorkSpace"},
    {clBackground, u"clBackground"},
    {clBtnFace, u"clBtnFace"},
    {clBtnHighlight, u"clBtnHighlight"},
    {clBtnShadow, u"clBtnShadow"},
    {clBtnText, u"clBtnText"},
    {clCaptionText, u"clCaptionText"},
    {clDefault, u"clDefault"},
    {SysColor(27), u"clGradientActiveCaption"},
    {SysColor(28), u"clGradientInactiveCaption"},
    {clGrayText, u"clGrayText"},
    {clHighlight, u"clHighlight"},
    {clHighlightText, u"clHighlightText"},
    {clHotLight, u"clHotLight"},
    {clInactiveBorder, u"clInactiveBorder"},
    {clInactiveCaption, u"clInactiveCaption"},
    {clInactiveCaptionText, u"clInactiveCaptionText"},
    {clInfoBk, u"clInfoBk"},
    {clInfoText, u"clInfoText"},
    {clMenu, u"clMenu"},
    {SysColor(30), u"clMenuBar"},
    {SysColor(29), u"clMenuHighlight"},
    {clMenuText, u"clMenuText"},
    {clNone, u"clNone"},
    {clScrollBar, u"clScrollBar"},
    {cl3DDkShadow, u"cl3DDkShadow"},
    {cl3DLight, u"cl3DLight"},
    {clWindow, u"clWindow"},
    {clWindowFrame, u"clWindowFrame"},
    {clWindowText, u"clWindowText"},
}};

const std::array<TIdent, 18> Charsets{{
    {0, u"ANSI_CHARSET"},
    {1, u"DEFAULT_CHARSET"},
    {2, u"SYMBOL_CHARSET"},
    {77, u"MAC_CHARSET"},
    {128, u"SHIFTJIS_CHARSET"},
    {129, u"HANGEUL_CHARSET"},
    {130, u"JOHAB_CHARSET"},
    {134, u"GB2312_CHARSET"},
    {136, u"CHINESEBIG5_CHARSET"},
    {161, u"GREEK_CHARSET"},
    {162, u"TURKISH_CHARSET"},
    {177, u"HEBREW_CHARSET"},
    {178, u"ARABIC_CHARSET"},
    {186, u"BALTIC_CHARSET"},
    {204, u"RUSSIAN_CHARSET"},
    {222, u"THAI_CHARSET"},
    {238, u"EASTEUROPE_CHARSET"},
    {255, u"OEM_CHARSET"},
}};

// Folds only A to Z, by adding 32, so "CLRED" matches "clRed" while letters outside ASCII must be
// identical. Texts of different length are refused before the walk, which keeps b[i] in range.
bool SameTextAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace colorident_detail

UnicodeString ColorToString(TColor Color) {
  for (const auto& c : colorident_detail::Colors)
    if (static_cast<TColor>(c.Value) == Color) return c.Name;
  // "$", eight digits and the closing zero need 10 of the 16 bytes. The cast to unsigned prints a
  // negative colour as its bit pattern; an unnamed 0x123456 becomes "$00123456".
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(Color));
  UnicodeString s;
  for (const char* p = buf; *p; ++p) s.push_back(static_cast<char16_t>(*p));
  return s;
}

// Color is written on a match only; after false it still holds what the caller had in it.
bool IdentToColor(std::u16string_view S, TColor& Color) {
  for (const auto& c : colorident_detail::Colors)
    if (colorident_detail::SameTextAscii(S, c.Name)) {
      Color = static_cast<TColor>(c.Value);
      return true;
    }
  return false;
}

// Names are tried before numbers, so text that is no identifier ends in the integer conversion and
// its error.
TColor StringToColor(std::u16string_view S) {
  TColor c = 0;
  if (IdentToColor(S, c)) return c;
  // "$FF000008" and the like are 32-bit patterns, above the signed range.
  const std::int64_t v = StrToInt64(S);
  // Values outside -2^31 to 2^32-1 fit no 32-bit pattern; StrToInt gets the same text so that its
  // range error reaches the caller.
  if (v < INT32_MIN || v > static_cast<std::int64_t>(UINT32_MAX)) return static_cast<TColor>(StrToInt(S));
  // Going through uint32 keeps the bits: "$FF000008" is 4278190088 and becomes the colour
  // -16777208.
  return static_cast<TColor>(static_cast<std::uint32_t>(v));
}

bool CharsetToIdent(int Charset, UnicodeString& Ident) {
  for (const auto& c : colorident_detail::Charsets)
    if (c.Value == Charset) {
      Ident = c.Name;
      return true;
    }
  return false;
}

// The reverse of CharsetToIdent; Charset keeps its old value when the identifier is unknown.
bool IdentToCharset(std::u16string_view Ident, int& Charset) {
  for (const auto& c : colorident_detail::Charsets)
    if (colorident_detail::SameTextAscii(Ident, c.Name)) {
      Charset = c.Value;
      return true;
    }
  return false;
}
