/*
 * Builds WordprocessingML fragments as 8-bit strings, either appended to the caller's output or
 * written to a stream in one piece. Texts, font names and titles pass through a shared escaping
 * step that works one code unit at a time, while the small element helpers build on one another
 * and insert the strings they are given unchanged. Marker run properties are assembled from those
 * helpers. The fragments use namespace prefixes such as "w" and "wp" without declaring them, so
 * the enclosing document has to, for which the table of namespace declarations serves.
 */
#include "engine/foundation/RVOOXMLFuncs.h"

#include <cstring>
#include <type_traits>

#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVFuncs.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"

bool DocXHyperlinksAsFields = false;

namespace {
// The entity for an XML special character; quotes only when asked (texts need none, attribute
// values do).
const char* XmlEntity(char32_t c, bool quotes) {
  switch (c) {
    case '&': return "&amp;";
    case '>': return "&gt;";
    case '<': return "&lt;";
    case '"': return quotes ? "&quot;" : nullptr;
    case '\'': return quotes ? "&apos;" : nullptr;
    default: return nullptr;
  }
}

// Appends one code unit, or its entity. This works on UTF-8 as well as UTF-16: every byte of a
// multi-byte UTF-8 sequence is 0x80 or above, so none can be taken for one of the ASCII special
// characters.
template <typename S>
void AppendEscaped(S& out, typename S::value_type c, bool quotes) {
  const char* e = XmlEntity(static_cast<std::make_unsigned_t<typename S::value_type>>(c), quotes);
  if (!e) {
    out += c;
    return;
  }
  for (; *e; ++e) out += static_cast<typename S::value_type>(*e);
}

// UTF-8 with control characters replaced and XML special characters escaped.
TRVAnsiString EncodeUtf8(const TRVUnicodeString& Text, bool Quotes) {
  // Control characters are replaced while the text is still UTF-16; the entities are added
  // afterwards, byte by byte, so their own "&" is not escaped a second time.
  const std::string utf8 = UnicodeToUtf8(ReplaceControlChars(Text));
  TRVAnsiString r;
  r.reserve(utf8.size());
  for (char c : utf8) AppendEscaped(r, c, Quotes);
  return r;
}
}  // namespace

TRVAnsiString GetOOXMLColorStr(TColor Color, bool Auto) {
  if (Auto && (Color == clWindowText || Color == clNone)) return "auto";
  // A COLORREF holds red in its lowest byte, so the components are picked out one by one instead
  // of printing the number: red 255, green 128, blue 0 gives "FF8000".
  const COLORREF c = static_cast<COLORREF>(RVColorToRGB(Color));
  return AnsiToHex({static_cast<char>(GetRValue(c)), static_cast<char>(GetGValue(c)),
                    static_cast<char>(GetBValue(c))});
}

TRVAnsiString OOXMLEncodeText(const TRVUnicodeString& Text) { return EncodeUtf8(Text, false); }

TRVUnicodeString OOXMLEscapeUnicodeText(const TRVUnicodeString& Text) {
  TRVUnicodeString r;
  r.reserve(Text.size());
  // Both kinds of quote are escaped as well, so the result fits element text and attribute values
  // alike. It stays UTF-16; the conversion to UTF-8 is left to the caller.
  for (char16_t c : Text) AppendEscaped(r, c, true);
  return ReplaceControlChars(r);
}

TRVAnsiString OOXMLEscapeAnsiText(const TRVAnsiString& Text, bool EscapeQuotes, bool ReplaceControls) {
  TRVAnsiString r;
  r.reserve(Text.size());
  for (char c : Text) AppendEscaped(r, c, EscapeQuotes);
  return ReplaceControls ? ReplaceControlCharsAnsi(r) : r;
}

void OOXMLBoolElement(const TRVAnsiString& Name, bool Value, TRVAnsiString& Output) {
  // False is written out as w:val="0" instead of leaving the element away, because a missing
  // element means that the value is inherited, for example from a style.
  Output += Value ? "<w:" + Name + "/>" : "<w:" + Name + " w:val=\"0\"/>";
}

void OOXMLValElement(const TRVAnsiString& Name, const TRVAnsiString& Value, TRVAnsiString& Output) {
  // Name and Value go in as they are. A value that may hold "&", "<" or quotes must be encoded
  // beforehand, as with OOXMLEncodeAttrValue.
  Output += "<w:" + Name + " w:val=\"" + Value + "\"/>";
}

void OOXMLIntValElement(const TRVAnsiString& Name, int Value, TRVAnsiString& Output) {
  OOXMLValElement(Name, std::to_string(Value), Output);
}

void OOXMLColorValElement(const TRVAnsiString& Name, TColor Color, TRVAnsiString& Output) {
  // Asking for the automatic colour makes clNone and clWindowText come out as "auto", which
  // w:color accepts.
  OOXMLValElement(Name, GetOOXMLColorStr(Color, true), Output);
}

// The name stands in attribute values, so its quotes are escaped too.
void OOXMLRFontsElement(const TRVUnicodeString& FontName, TRVAnsiString& Output) {
  const TRVAnsiString f = EncodeUtf8(FontName, true);
  // The same font is named for all four character ranges, so that the reader does not choose
  // another one for East Asian or complex-script text. XML allows the blank before "=".
  Output += "<w:rFonts w:ascii=\"" + f + "\" w:hAnsi=\"" + f + "\" w:cs =\"" + f + "\" w:eastAsia=\"" + f + "\"/>";
}

void OOXMLWriteDrawing(TStream& Stream, const TRVAnsiString& Name, const TRVAnsiString& RelId, TColor FillColor,
                       TColor /*BorderColor*/, int BorderWidth, int DrawingIndex, int HSpacing, int VSpacing,
                       TRVVAlign VAlign, int Height, int Width, const TRVUnicodeString& Title) {
  // Sizes and distances are printed as unsigned numbers, so they must not be negative: -1 would
  // come out as 4294967295.
  auto u = [](int v) { return std::to_string(static_cast<unsigned>(v)); };
  const std::string id = std::to_string(DrawingIndex);
  const std::string b = std::to_string(BorderWidth);
  const std::string title = Title.empty() ? std::string() : " title=\"" + OOXMLEncodeAttrValue(Title) + "\"";
  const std::string name = Name.empty() ? std::string() : " name=\"" + Name + "\"";
  // clNone leaves the fill element out altogether. Any other colour is asked for without "auto",
  // since a:srgbClr takes six hexadecimal digits only.
  const std::string fill =
      FillColor == clNone ? std::string()
                          : "<a:solidFill><a:srgbClr val=\"" + GetOOXMLColorStr(FillColor, false) + "\"/></a:solidFill>";
  const std::string dist = "distT=\"" + u(VSpacing) + "\" distB=\"" + u(VSpacing) + "\" distL=\"" + u(HSpacing) +
                           "\" distR=\"" + u(HSpacing) + "\"";
  // The border width goes into effectExtent, the extra room around the picture on each of its four
  // sides; the extent itself stays Width x Height.
  const std::string extents = "<wp:extent cx=\"" + u(Width) + "\" cy=\"" + u(Height) + "\"/><wp:effectExtent l=\"" +
                              b + "\" t=\"" + b + "\" r=\"" + b + "\" b=\"" + b + "\"/>";
  std::string place, close;
  // The opening part and its closing tag are chosen together and must stay a pair. For rvvaLeft
  // the picture is aligned left and wrapText is "right"; every alignment other than the two sides
  // gives an inline picture.
  if (VAlign == rvvaLeft || VAlign == rvvaRight) {
    const bool left = VAlign == rvvaLeft;
    place = "<wp:anchor " + dist +
            " behindDoc=\"0\" locked=\"0\" simplePos=\"0\" layoutInCell=\"1\" allowOverlap=\"0\" relativeHeight=\"1\">"
            "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:align>" +
            std::string(left ? "left" : "right") +
            "</wp:align></wp:positionH><wp:positionV relativeFrom=\"line\"><wp:posOffset>0</wp:posOffset>"
            "</wp:positionV>" +
            extents + "<wp:wrapSquare wrapText=\"" + (left ? "right" : "left") + "\"/>";
    close = "</wp:anchor>";
  } else {
    place = "<wp:inline " + dist + ">" + extents;
    close = "</wp:inline>";
  }
  const std::string dml = "http://schemas.openxmlformats.org/drawingml/2006/";
  // The order of the children is fixed by the schema: extents and wrapping come before wp:docPr,
  // then the frame properties, then a:graphic. The "a" prefix is declared twice because
  // a:graphicFrameLocks lies outside a:graphic, and a declaration holds only inside its own
  // element.
  const std::string x = "<w:drawing>" + place + "<wp:docPr id=\"" + id + "\" name=\"Pic " + id + "\" " + title +
                        "/><wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a=\"" + dml +
                        "main\" noChangeAspect=\"1\"/></wp:cNvGraphicFramePr><a:graphic xmlns:a=\"" + dml +
                        "main\"><a:graphicData uri=\"" + dml + "picture\"><pic:pic xmlns:pic=\"" + dml +
                        "picture\"><pic:nvPicPr><pic:cNvPr id=\"0\"" + name +
                        "/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + RelId +
                        "\" cstate=\"print\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>"
                        "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + u(Width) + "\" cy=\"" + u(Height) +
                        "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" + fill +
                        "</pic:spPr></pic:pic></a:graphicData></a:graphic>" + close + "</w:drawing>";
  Stream.WriteBuffer(x.data(), static_cast<std::int64_t>(x.size()));
}

TRVAnsiString OOXMLEncodeAttrValue(const TRVUnicodeString& Text) { return EncodeUtf8(Text, true); }

TRVAnsiString OOXMLEncodeUrl(const TRVUnicodeString& Url, bool PercentEncoded) {
  const TRVUnicodeString escaped = EscapeXmlText(ReplaceControlChars(Url));
  TRVUnicodeString r;
  r.reserve(escaped.size());
  for (char16_t c : escaped) {
    // With PercentEncoded the "%" stays, or an existing "%20" would become "%2520". Running after
    // the XML escaping does no harm, since entities such as "&amp;" contain none of these
    // characters.
    const bool encode = c == u'\n' || c == u'\r' || c == u' ' ||
                        (!PercentEncoded && (c == u'"' || c == u'%' || c == u'+'));
    if (!encode) {
      r += c;
      continue;
    }
    static const char Hex[] = "0123456789ABCDEF";
    // Two digits are enough because each character chosen above is ASCII: a blank (0x20) becomes
    // "%20" and "+" (0x2B) becomes "%2B". Characters beyond ASCII are not percent-encoded here and
    // go out as UTF-8.
    r += u'%';
    r += static_cast<char16_t>(Hex[(c >> 4) & 0xF]);
    r += static_cast<char16_t>(Hex[c & 0xF]);
  }
  return UnicodeToUtf8(r);
}

void OOXMLNamespaceDecls(std::initializer_list<const char*> Prefixes, TRVAnsiString& Result) {
  static const struct {
    const char* Prefix;
    const char* Uri;
  } Table[] = {
      {"cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
      {"dc", "http://purl.org/dc/elements/1.1/"},
      {"m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
      {"mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
      {"ve", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
      {"o", "urn:schemas-microsoft-com:office:office"},
      {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
      {"v", "urn:schemas-microsoft-com:vml"},
      {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
      {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
      {"w10", "urn:schemas-microsoft-com:office:word"},
      {"w14", "http://schemas.microsoft.com/office/word/2010/wordml"},
      {"wne", "http://schemas.microsoft.com/office/word/2006/wordml"},
      {"wp14", "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing"},
      {"wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
  };
  // Earlier content is dropped, and the test for an empty result below relies on that to put no
  // blank before the first declaration.
  Result.clear();
  for (const char* p : Prefixes) {
    for (const auto& e : Table) {
      // Prefixes are compared exactly, including letter case. A prefix must not be passed twice:
      // it would be declared twice, and XML forbids a repeated attribute in one tag. "mc" and "ve"
      // may stand together, being different names for one namespace.
      if (std::strcmp(e.Prefix, p) != 0) continue;
      if (!Result.empty()) Result += ' ';
      Result += std::string("xmlns:") + e.Prefix + "=\"" + e.Uri + "\"";
      break;
    }
  }
}

void OOXMLWriteTextElement(TStream& Stream, const TRVAnsiString& Name, const TRVAnsiString& Text) {
  // Without the attribute, a word processor may drop blanks at either end of the text. Blanks
  // inside the text do not call for it, and the empty test must come first because front and back
  // need a character.
  const bool preserve = !Text.empty() && (Text.front() == ' ' || Text.back() == ' ');
  const std::string x =
      "<" + Name + (preserve ? " xml:space=\"preserve\"" : "") + ">" + Text + "</" + Name + ">";
  Stream.WriteBuffer(x.data(), static_cast<std::int64_t>(x.size()));
}

TRVAnsiString GetOOXMLMarkerRunProps(const TFont& Font, bool Full) {
  TRVAnsiString r;
  const TFontStyles st = Font.GetStyle();
  // The full form also writes the styles that are off, and "none" for the underline, so that
  // inherited formatting cannot show through in the marker.
  if (Full) {
    OOXMLRFontsElement(Font.GetName(), r);
    OOXMLBoolElement("b", st.Contains(fsBold), r);
    OOXMLBoolElement("i", st.Contains(fsItalic), r);
    OOXMLBoolElement("strike", st.Contains(fsStrikeOut), r);
    // w:sz counts half-points, so 10 pt is written as 20.
    OOXMLIntValElement("sz", Font.GetSize() * 2, r);
    OOXMLColorValElement("color", Font.GetColor(), r);
    OOXMLValElement("u", st.Contains(fsUnderline) ? "single" : "none", r);
    return r;
  }
  // From here on a property equal to the default is left out, so the document's own defaults have
  // to supply it. A plain Arial 10 pt font in clWindowText gives an empty string.
  if (!SameTextAscii(Font.GetName(), u"Arial")) OOXMLRFontsElement(Font.GetName(), r);
  if (st.Contains(fsBold)) OOXMLBoolElement("b", true, r);
  if (st.Contains(fsItalic)) OOXMLBoolElement("i", true, r);
  if (st.Contains(fsStrikeOut)) OOXMLBoolElement("strike", true, r);
  if (st.Contains(fsUnderline)) OOXMLValElement("u", "single", r);
  if (Font.GetSize() != 10) OOXMLIntValElement("sz", Font.GetSize() * 2, r);
  // clNone differs from clWindowText, so it passes this test and is written as "auto".
  if (Font.GetColor() != clWindowText) OOXMLColorValElement("color", Font.GetColor(), r);
  return r;
}
