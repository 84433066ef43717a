// Helpers of the HTML and CSS writers that styles and items call for their own fragments:
// escaping, colour values, font-family values and small attribute pieces.
#pragma once

#include <string_view>

#include "engine/foundation/RVSymbolFonts.h"
#include "engine/foundation/RVTypes.h"

class TFont;
class TStream;

enum TRVSaveOption {
  rvsoOverrideImages,
  rvsoFirstOnly,
  rvsoMiddleOnly,
  rvsoLastOnly,
  rvsoDefault0Style,
  rvsoNoHypertextImageBorders,
  rvsoImageSizes,
  rvsoForceNonTextCSS,
  rvsoUseCheckpointsNames,
  rvsoMarkersAsText,
  rvsoInlineCSS,
  rvsoNoDefCSSStyle,
  rvsoUseItemImageFileNames,
  rvsoXHTML,
  rvsoUTF8,
  rvsoHeaderFooter
};
using TRVSaveOptions = TSet<TRVSaveOption, 16>;

// ---- text ----
// Common parameters: Raw, the text is HTML code and goes out unescaped; NextStartsWithSpace (or
// TrailingNbsp), what follows begins with a blank, so a final blank must stay visible;
// EncodeQuotes, '"' and "'" become entities; SpecialSpaces, runs of blanks stay visible (they
// alternate plain blank and "&nbsp;", and a blank at the start counts as following a blank).

// "&quot;", "&amp;", "&apos;", "&lt;", "&gt;", "&nbsp;" (U+00A0); empty for any other character.
TRVAnsiString GetHTMLCharEntity(TRVUnicodeChar Ch);
// One ASCII character or U+00A0. PrevSpace carries the blank state from character to character;
// IsFinal marks the last character of a text followed by a blank.
void HTMLEscapeChar(TRVUnicodeChar Ch, bool& PrevSpace, bool Raw, TRVAnsiString& Result, bool EncodeQuotes,
                    bool SpecialSpaces, bool IsFinal);
// UTF-16 to pure ASCII: every character beyond ASCII as a decimal numeric reference; control
// characters become "?", unpaired surrogates are dropped.
TRVAnsiString HTMLEncodeUnicodeAsNumRefs(const TRVUnicodeString& S, bool Raw, bool NextStartsWithSpace,
                                         bool EncodeQuotes, bool SpecialSpaces);
// UTF-16 to UTF-8 HTML; with Raw only the UTF-8 encoding.
TRVAnsiString HTMLEncodeUnicodeAsUTF8(const TRVUnicodeString& S, bool Raw, bool NextStartsWithSpace, bool EncodeQuotes,
                                      bool SpecialSpaces);
// The text of a text item in FontName: symbol fonts through their own tables, other fonts as
// UTF-8 or numeric references.
TRVAnsiString MakeHTMLTextForFont(const TRVUnicodeString& S, bool Raw, bool NextStartsWithSpace,
                                  const TRVUnicodeString& FontName, bool UTF8, bool EncodeQuotes, bool SpecialSpaces);
TRVAnsiString MakeHTMLSymbolText(const TRVUnicodeString& S, bool UTF8, bool TrailingNbsp, bool SpecialSpaces);
TRVAnsiString MakeHTMLSymbolFontText(const TRVUnicodeString& S, bool UTF8, bool TrailingNbsp,
                                     TRVSymbolFontKind FontKind, bool SpecialSpaces);
// 8-bit codes of the "Symbol" font: entity names where HTML has them.
TRVAnsiString HTMLEncodeSymbolBytes(const TRVRawByteString& Bytes, bool UTF8, bool TrailingNbsp, bool SpecialSpaces);
// 8-bit codes of the other symbol fonts: numeric references of their Unicode characters.
TRVAnsiString HTMLEncodeSymbolFontBytes(const TRVRawByteString& Bytes, bool UTF8, bool TrailingNbsp,
                                        TRVSymbolFontKind FontKind, bool SpecialSpaces);
// The value of a double-quoted attribute from text already in the output's 8-bit form (UTF-8, or
// ASCII with character references): "&", "<", ">" and '"' become entities, so that the value
// can neither end early nor open markup. An apostrophe cannot end such a value and stays (style
// attributes quote font names with it). Every attribute value the writers quote goes through it.
TRVAnsiString HTMLEscapeAttrValue(std::string_view Value);
// The value of a double-quoted attribute from Unicode text: control characters replaced,
// HTMLEscapeAttrValue's entities, then UTF-8 or numeric references beyond ASCII.
TRVAnsiString HTMLEncodeAttrValue(const TRVUnicodeString& S, bool UTF8);
// A CSS string body (for url(...) and the like): quotes, backslashes, parentheses, "<", ">", "&"
// and control characters as hexadecimal escapes, so that the value can end neither the string,
// the style element nor a double-quoted style attribute. UTF-8 or numeric escapes beyond ASCII.
TRVAnsiString CSSEscapeString(const TRVUnicodeString& S, bool UTF8);

TRVUnicodeString HTMLEscapeUnicodeText(const TRVUnicodeString& Text);
void HTMLEscapeAnsiText(const TRVAnsiString& Text, bool NoEscape, bool NextStartsWithSpace, TRVAnsiString& Result,
                        bool SpecialSpaces);

// "#rrggbb"; empty for clNone.
TRVAnsiString GetHTMLColorStr(TColor Color, bool Quotes);
TRVUnicodeString GetHTMLColorStrW(TColor Color, bool Quotes);
// "transparent" for clNone.
TRVAnsiString GetCSSColorStr(TColor Color);
// Opacity in thousandths of a percent, 100000 = opaque.
TRVAnsiString GetCSSColorWithOpacity(TColor Color, int Opacity);
// "rgba(r,g,b,a)"; empty for clNone.
TRVAnsiString GetCSSRgbaColor(TColor Color, int Opacity);
// X rounded to hundredths (halves to even), without trailing zeros: 0.5, 0.05, 1.
TRVAnsiString FormatCSSFraction(long double X);
// The HTML font size 1..7 of a size in points.
int GetHTMLFontSize(int Points);
// The charset name of a font character set ("Windows-1252"...); empty when unknown.
TRVAnsiString GetHTMLCharsetName(int Charset);
TRVUnicodeString GetCSSFontFamily(const TRVUnicodeString& FontName);
// CSS declarations of a font: weight, style, size, family (WithFamily), decoration and colour.
TRVUnicodeString GetCSSFontDeclarations(TFont& Font, bool WithFamily);

// Writes 8-bit text to a CSS or HTML stream, with CR LF after it when Multiline is set.
void RVWriteAnsiX(TStream* Stream, const TRVAnsiString& s, bool Multiline);

TRVAnsiString GetHTMLEmptyTagEnd(const TRVSaveOptions& SaveOptions);
TRVAnsiString GetHTMLImageAttributes(const TRVSaveOptions& SaveOptions, int Width, int Height, bool NoSize);
TRVAnsiString GetHTMLQuotedAttrValue(const TRVAnsiString& Value, const TRVSaveOptions& Options);
TRVAnsiString GetHTMLIntAttrValue(int Value, const TRVSaveOptions& SaveOptions);
TRVUnicodeString GetHTMLIntAttrValueW(int Value, const TRVSaveOptions& SaveOptions);
// A boolean attribute: the name alone, or name="name" in XHTML.
TRVAnsiString GetHTMLBoolAttr(const TRVAnsiString& Name, const TRVSaveOptions& SaveOptions);
