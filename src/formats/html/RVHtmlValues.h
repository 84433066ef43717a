// Values of HTML attributes and CSS declarations as the HTML importer reads them: colours, font
// sizes, list types, alignments, lengths, line heights, border widths, pictures given as "data:"
// locations and the completion of relative locations; and the reader of the style sheet that our
// own HTML export writes (classes rvtsN and rvpsN) with its two process-wide lookup tables.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/graphics/Pictures.h"

class TCustomViroZere;

// ==== values (RVHtmlValues.cpp) ====

// List kinds of the "type" attribute of lists and list items; ltNone (never read from a
// page) marks a quote's level and a list item whose marker is placed.
enum TListType { ltDisc, ltCircle, ltSquare, ltNumber, ltLowerAlpha, ltUpperAlpha, ltLowerRoman, ltUpperRoman, ltNone };

// An HTML or CSS colour: a keyword (CSS colours, system colours, "transparent" = clNone), an
// "rgb(...)" value or hexadecimal digits; anything else gives black.
TColor HtmlColorToColor(const TRVUnicodeString& Text);
// "rgb(r, g, b)": each part trimmed and read as an integer (0 when unreadable), low 8 bits used.
TColor ParseRGBColor(const TRVUnicodeString& Text);
// HTML font sizes 1..7 are 8, 10, 12, 14, 18, 24 and 36 points.
int HtmlFontSizeIndex(int Points);
int HtmlFontSizePoints(int Index);
TListType HtmlListTypeOf(const TRVUnicodeString& Text, TListType Default);
TRVAlignment HtmlAlignmentOf(const TRVUnicodeString& Text, TRVAlignment Default);
// The value of the property Name in a declaration text (name matched case-sensitively at the
// start or after a space, ";" or "{"); empty when absent.
TRVUnicodeString GetCSSValue(const TRVUnicodeString& StyleText, const TRVUnicodeString& Name);
// A CSS length ("px", "pt" or a bare number of pixels) in the units of RVStyle; in pixels when
// RVStyle is null. Default (pixels) stands for an unreadable value.
TRVStyleLength CSSLengthToUnits(const TRVUnicodeString& Text, const TRVStyle* RVStyle, TRVStyleLength Default);
// "line-height": a length ("px", "pt") gives at-least spacing, a bare factor percent spacing.
void ApplyCSSLineHeight(const TRVUnicodeString& Text, TCustomRVParaInfo* ParaStyle);
// The thickness of a whole border, and the width of one of its lines for a whole thickness.
TRVStyleLength TotalBorderWidth(const TRVBorder* Border);
TRVStyleLength BorderLineWidth(TRVStyleLength Total, TRVBorderStyle BorderStyle);
// A new picture decoded from a Base64 "data:" location; null when it is none or is unreadable.
std::unique_ptr<TGraphic> DataUriToGraphic(const TRVUnicodeString& Location);
// The scheme and host of a URL, or the drive of a path ("C:").
TRVUnicodeString SiteRootOf(const TRVUnicodeString& Path);
// The path up to and including its last "/", "\" (or a leading drive's ":").
TRVUnicodeString FolderOf(const TRVUnicodeString& Path);
// Location completed with BasePath (which ends with a delimiter); URLs, drive paths and "#"
// anchors are given back unchanged.
TRVUnicodeString MakeAbsoluteLocation(const TRVUnicodeString& Location, const TRVUnicodeString& BasePath);

// ==== style rules and declarations of any page (RVHtmlValues.cpp) ====

// The declarations of a style attribute or rule as (property, value) pairs in the order written:
// names lower-cased, values trimmed, "!important" dropped.
using TCSSDeclarations = std::vector<std::pair<TRVUnicodeString, TRVUnicodeString>>;
// Appends the declarations of Text ("a: b; c: d") to Into; text that is no declaration is skipped.
void ParseCSSDeclarations(const TRVUnicodeString& Text, TCSSDeclarations& Into);
// The value of the last declaration of Name (the one that counts); empty when none.
TRVUnicodeString CSSDeclaration(const TCSSDeclarations& Declarations, std::u16string_view Name);
// The rules of a style sheet whose selectors are simple: an element name, a class (".c") or both
// ("p.c"), lower-cased. Of each selector's declarations only those of properties Keep accepts are
// kept, the last of each property (a later rule overrides an earlier one), so what is kept stays
// small whatever the sheet. Comments, at-rules (with their blocks) and selectors with
// combinators, attributes or pseudo-classes are skipped.
void ParseCSSRules(const TRVUnicodeString& Sheet, std::map<TRVUnicodeString, TCSSDeclarations>& Rules,
                   const std::function<bool(const TRVUnicodeString& Property)>& Keep);
// "list-style-type" values; Default for anything else.
TListType CSSListTypeOf(const TRVUnicodeString& Value, TListType Default);
// A "font-size" value in points for text of Current points (lengths, percentages, "em", the
// keywords); Current when unreadable. Kept within 1 to 1000 points.
int CSSFontSizePoints(const TRVUnicodeString& Value, int Current);

// The code page of a character-set name a page declares ("windows-1251", "koi8-r", "iso-8859-1"
// ...): CP_UTF8 for UTF-8, 0 for a name this system has no code page for.
TRVCodePage HtmlCharsetCodePage(const TRVUnicodeString& Name);
// The character set a page declares in a "meta" element (its charset attribute, or the charset
// in the content of an http-equiv one) within its first 1024 bytes; empty when none.
TRVUnicodeString DeclaredHtmlCharset(std::string_view Page);

// ==== imported style sheet (RVHtmlStyleSheet.cpp) ====

// Entry N: the text style that class rvtsN stands for.
struct TRVFontRec {
  int TextStyleNo = 0;
};
// Entry N: the "text-align" value (lower case, possibly empty) and paragraph style of rvpsN.
struct TRVParaRec {
  TRVUnicodeString TAlign;
  int ParaStyleNo = 0;
};
// The process-wide lookup tables, filled by ParseImportedStyleSheet; emptied when an import starts.
std::vector<TRVFontRec>& TRVFonts();
std::vector<TRVParaRec>& TRVParas();
void ClearImportedStyleTables();

// What the style-sheet reader needs of the importer that calls it.
struct TRVHtmlStyleSheetImporter {
  // Pictures named by the sheet (the body's background) are not loaded.
  bool IgnorePictures = false;
  // Loads a picture named by a location (null when it cannot be loaded); unset: none is loaded.
  std::function<std::unique_ptr<TGraphic>(const TRVUnicodeString& Location)> LoadPicture;
  // Set when the body's background picture was read.
  bool BackgroundRead = false;
};

// Reads the rules of one piece of an exported style sheet (one source line or one comment, as the
// page has it) into the viewer's style sheet and the two tables; fonts keep their names' spelling.
void ParseImportedStyleSheet(TRVHtmlStyleSheetImporter& Importer, const TRVUnicodeString& CSSText,
                             TCustomViroZere* Viewer);
