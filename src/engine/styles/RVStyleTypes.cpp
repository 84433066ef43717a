/*
 * Turns names of font and paragraph style properties into their numbers, lists the names of
 * direction modes and font styles, and compares style texts without regard to case. The two
 * property tables are the only source for the lookups, which return a name's position in its
 * table. The value lists are built once and shared by all callers.
 */
#include "engine/styles/RVStyleTypes.h"

#include <string_view>

#include "platform/base/NLS.h"

// The position of a name is its property number, so the order must not change. A missing entry
// would leave a null pointer at the end, which Lookup can't compare.
const char* const RVFontInfoPropertyNames[RVFontInfoPropertyCount] = {
    "rvfiFontName", "rvfiSize", "rvfiCharset", "rvfiUnicode", "rvfiBold", "rvfiItalic",
    "rvfiUnderline", "rvfiStrikeout", "rvfiOverline", "rvfiAllCaps", "rvfiSubSuperScriptType",
    "rvfiVShift", "rvfiColor", "rvfiBackColor", "rvfiJump", "rvfiHoverBackColor", "rvfiHoverColor",
    "rvfiHoverUnderline", "rvfiJumpCursor", "rvfiNextStyleNo", "rvfiProtection", "rvfiCharScale",
    "rvfiBaseStyleNo", "rvfiBiDiMode", "rvfiCharSpacing", "rvfiHTMLCode", "rvfiRTFCode",
    "rvfiDocXCode", "rvfiHidden", "rvfiUnderlineType", "rvfiUnderlineColor",
    "rvfiHoverUnderlineColor", "rvfiEmptyWidth", "rvfiCustom", "rvfiCustom2", "rvfiCustom3",
    "rvfiCustom4", "rvfiCustom5"};

// The same rule of order and completeness holds here, with positions separate from those of the
// font table.
const char* const RVParaInfoPropertyNames[RVParaInfoPropertyCount] = {
    "rvpiFirstIndent", "rvpiLeftIndent", "rvpiRightIndent", "rvpiSpaceBefore", "rvpiSpaceAfter",
    "rvpiAlignment", "rvpiLastLineAlignment", "rvpiNextParaNo", "rvpiDefStyleNo",
    "rvpiLineSpacing", "rvpiLineSpacingType", "rvpiBackground_Color", "rvpiBackground_Opacity",
    "rvpiBackground_BO_Left", "rvpiBackground_BO_Top", "rvpiBackground_BO_Right",
    "rvpiBackground_BO_Bottom", "rvpiBorder_Color", "rvpiBorder_Style", "rvpiBorder_Width",
    "rvpiBorder_InternalWidth", "rvpiBorder_BO_Left", "rvpiBorder_BO_Top", "rvpiBorder_BO_Right",
    "rvpiBorder_BO_Bottom", "rvpiBorder_Vis_Left", "rvpiBorder_Vis_Top", "rvpiBorder_Vis_Right",
    "rvpiBorder_Vis_Bottom", "rvpiNoWrap", "rvpiReadOnly", "rvpiStyleProtect",
    "rvpiDoNotWantReturns", "rvpiKeepLinesTogether", "rvpiKeepWithNext",
    "rvpiWidowOrphanControl", "rvpiTabs", "rvpiBiDiMode", "rvpiOutlineLevel", "rvpiCustom",
    "rvpiCustom2", "rvpiCustom3", "rvpiCustom4", "rvpiCustom5"};

namespace {
// Compares exactly, including case, and returns -1 for an unknown name, so callers must test the
// result before using it as an index.
int Lookup(const char* const* names, int count, std::string_view name) {
  for (int i = 0; i < count; ++i)
    if (name == names[i]) return i;
  return -1;
}
}  // namespace

int RVFontInfoPropertyFromName(std::string_view name) {
  return Lookup(RVFontInfoPropertyNames, RVFontInfoPropertyCount, name);
}
int RVParaInfoPropertyFromName(std::string_view name) {
  return Lookup(RVParaInfoPropertyNames, RVParaInfoPropertyCount, name);
}

// The list is created on the first call and lives until the program ends, so the reference may be
// kept.
const std::vector<UnicodeString>& RVBiDiModeNames() {
  static const std::vector<UnicodeString> n = {u"rvbdUnspecified", u"rvbdLeftToRight", u"rvbdRightToLeft"};
  return n;
}

const std::vector<UnicodeString>& RVFontStyleValueNames() {
  static const std::vector<UnicodeString> n = {u"fsBold", u"fsItalic", u"fsUnderline", u"fsStrikeOut"};
  return n;
}

// "Arial" and "ARIAL" are settled in the loop, and "Arial" and "Aria" by their lengths alone. Two
// empty texts are equal.
bool RVStyleSameText(const UnicodeString& a, const UnicodeString& b) {
  if (a.size() != b.size()) return false;
  // Names that differ only in the case of ASCII letters, or not at all, are settled without
  // copies (style searches compare font names of every style); a pair of code units that differ
  // where either is beyond ASCII goes to the whole comparison (some of them map to ASCII ones).
  auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  bool ascii = true;
  for (std::size_t i = 0; i < a.size() && ascii; ++i) {
    if (a[i] == b[i]) continue;
    if (a[i] >= 0x80 || b[i] >= 0x80)
      ascii = false;
    else if (upper(a[i]) != upper(b[i]))
      return false;
  }
  if (ascii) return true;
  // CharUpperBuffW changes the buffer in place, so it works on copies and leaves the arguments as
  // they were.
  UnicodeString ua = a, ub = b;
  CharUpperBuffW(ua.data(), static_cast<DWORD>(ua.size()));
  CharUpperBuffW(ub.data(), static_cast<DWORD>(ub.size()));
  return ua == ub;
}
