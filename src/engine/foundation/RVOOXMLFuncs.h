// Helpers of the DOCX writer that styles and items call for their own elements: colour values,
// text escaping and the small "w:" property elements.
#pragma once

#include <initializer_list>

#include "engine/foundation/RVTypes.h"
#include "engine/foundation/RVVAlign.h"
#include "platform/base/Classes.h"

class TFont;

// When set, hyperlinks (and so their hints) are written as HYPERLINK fields.
extern bool DocXHyperlinksAsFields;

// Six upper-case hexadecimal digits, red first; "auto" for clWindowText and clNone when asked.
TRVAnsiString GetOOXMLColorStr(TColor Color, bool Auto);
// UTF-8 text with control characters replaced and "&", ">", "<" as entities; quotes stay, so it
// serves element text only: names and texts in attribute values take OOXMLEncodeAttrValue.
TRVAnsiString OOXMLEncodeText(const TRVUnicodeString& Text);
TRVUnicodeString OOXMLEscapeUnicodeText(const TRVUnicodeString& Text);
TRVAnsiString OOXMLEscapeAnsiText(const TRVAnsiString& Text, bool EscapeQuotes, bool ReplaceControls);

void OOXMLBoolElement(const TRVAnsiString& Name, bool Value, TRVAnsiString& Output);
void OOXMLValElement(const TRVAnsiString& Name, const TRVAnsiString& Value, TRVAnsiString& Output);
void OOXMLIntValElement(const TRVAnsiString& Name, int Value, TRVAnsiString& Output);
void OOXMLColorValElement(const TRVAnsiString& Name, TColor Color, TRVAnsiString& Output);
void OOXMLRFontsElement(const TRVUnicodeString& FontName, TRVAnsiString& Output);

// As OOXMLEncodeText, and both quotes escaped too: for attribute values that may hold them.
TRVAnsiString OOXMLEncodeAttrValue(const TRVUnicodeString& Text);
// Hyperlink targets and anchors: control characters replaced, XML special characters as entities,
// then LF, CR and blanks percent-encoded (without PercentEncoded also the double quote, "%" and
// "+"), UTF-8.
TRVAnsiString OOXMLEncodeUrl(const TRVUnicodeString& Url, bool PercentEncoded);
// The namespace declarations of the prefixes, in their order, separated by one blank; unknown
// prefixes are skipped.
void OOXMLNamespaceDecls(std::initializer_list<const char*> Prefixes, TRVAnsiString& Result);
// "<Name>Text</Name>" (Text already encoded), with xml:space="preserve" when Text begins or ends
// with a blank.
void OOXMLWriteTextElement(TStream& Stream, const TRVAnsiString& Name, const TRVAnsiString& Text);
// Run properties of a list marker's font: all of them (Full), or only what differs from Arial
// 10 pt in the window-text colour.
TRVAnsiString GetOOXMLMarkerRunProps(const TFont& Font, bool Full);

// One picture run: "<w:drawing>", an inline picture (or, for rvvaLeft and rvvaRight, one anchored
// to that side of the column with the text wrapped on the other side), "</w:drawing>". Lengths
// are in EMU as given; the picture is stretched to Width x Height and refers to relation RelId.
// Name is the picture's file name, already encoded (may be empty); Title may be empty.
void OOXMLWriteDrawing(TStream& Stream, const TRVAnsiString& Name, const TRVAnsiString& RelId, TColor FillColor,
                       TColor BorderColor, int BorderWidth, int DrawingIndex, int HSpacing, int VSpacing,
                       TRVVAlign VAlign, int Height, int Width, const TRVUnicodeString& Title);
