/*
 * Turns colours, fonts, numbers and document text into the fragments of HTML and CSS that an
 * exporter writes. Text enters through MakeHTMLTextForFont, which picks an encoder by font name
 * and then by output form: UTF-8, or ASCII with character references. The encoders carry a
 * "previous blank" flag from character to character, so that runs of blanks stay visible in a
 * browser, and they are told when the next piece of text starts with a blank. Attribute helpers
 * add quotes only where XHTML output asks for them. The functions keep no state between calls
 * apart from constant tables built on first use.
 */
#include "engine/foundation/RVHtmlFuncs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/foundation/RVStrFuncs.h"
#include "engine/foundation/RVUni.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"

namespace {
// clWindowText is written as black, whatever the desktop's text colour is.
COLORREF HTMLRGB(TColor Color) {
  if (Color == clWindowText) return 0;
  // The mask leaves just the three colour channels, with red in the lowest byte.
  return static_cast<COLORREF>(RVColorToRGB(Color)) & 0xFFFFFF;
}

// Writes two lower-case digits even for small values, so 0x0A becomes "0a" and a colour keeps its
// six digits.
void AppendHex2(TRVAnsiString& s, BYTE b) {
  static const char Digits[] = "0123456789abcdef";
  s += Digits[b >> 4];
  s += Digits[b & 0xF];
}
}  // namespace

// Escapes by successive whole-string replacements, quotes included, and leaves control characters
// to ReplaceControlChars at the end.
TRVUnicodeString HTMLEscapeUnicodeText(const TRVUnicodeString& Text) {
  TRVUnicodeString r = Text;
  // The ampersand has to go first: the later steps insert entities, and their "&" would otherwise
  // be escaped again, turning "<" into "&amp;lt;".
  r = ReplaceAllUnicode(r, u"&", u"&amp;");
  r = ReplaceAllUnicode(r, u">", u"&gt;");
  r = ReplaceAllUnicode(r, u"<", u"&lt;");
  // A pair of blanks becomes a non-breaking one and a plain one, so the browser shows both and can
  // still break the line there.
  r = ReplaceAllUnicode(r, u"  ", u"&nbsp; ");
  r = ReplaceAllUnicode(r, u"\"", u"&quot;");
  r = ReplaceAllUnicode(r, u"'", u"&apos;");
  return ReplaceControlChars(r);
}

// The 8-bit counterpart of HTMLEscapeUnicodeText, with two differences: quotes stay as they are,
// so the result suits element text rather than attribute values, and the treatment of blanks is
// optional. NoEscape returns the text untouched, control characters included.
void HTMLEscapeAnsiText(const TRVAnsiString& Text, bool NoEscape, bool NextStartsWithSpace, TRVAnsiString& Result,
                        bool SpecialSpaces) {
  Result = Text;
  if (NoEscape) return;
  Result = ReplaceAllAnsi(Result, "&", "&amp;");
  Result = ReplaceAllAnsi(Result, ">", "&gt;");
  Result = ReplaceAllAnsi(Result, "<", "&lt;");
  if (SpecialSpaces) {
    Result = ReplaceAllAnsi(Result, "  ", "&nbsp; ");
    // A blank that ends this piece would collapse with the one that starts the next piece, so it
    // is made non-breaking: "a " becomes "a&nbsp;". If the pair replacement has already consumed
    // the last two blanks, the plain one it left at the end is converted here as well.
    if (NextStartsWithSpace && !Result.empty() && Result.back() == ' ') {
      Result.pop_back();
      Result += "&nbsp;";
    }
  }
  Result = ReplaceControlCharsAnsi(Result);
}

// Writes the channels in the order red, green, blue, although red is the low byte of the COLORREF:
// 0x0000FF gives "#ff0000". clNone yields an empty string, without quotes even when Quotes is set,
// so a caller can tell that there is no colour to write.
TRVAnsiString GetHTMLColorStr(TColor Color, bool Quotes) {
  if (Color == clNone) return {};
  const COLORREF c = HTMLRGB(Color);
  TRVAnsiString r;
  if (Quotes) r += '"';
  r += '#';
  AppendHex2(r, GetRValue(c));
  AppendHex2(r, GetGValue(c));
  AppendHex2(r, GetBValue(c));
  if (Quotes) r += '"';
  return r;
}

// Differs from GetHTMLColorStr for clNone, which CSS can express as a keyword.
TRVAnsiString GetCSSColorStr(TColor Color) {
  if (Color == clNone) return "transparent";
  return GetHTMLColorStr(Color, false);
}

// Widening byte by byte is enough because the colour text is pure ASCII.
TRVUnicodeString GetHTMLColorStrW(TColor Color, bool Quotes) {
  const TRVAnsiString a = GetHTMLColorStr(Color, Quotes);
  return TRVUnicodeString(a.begin(), a.end());
}

// Formats with at most two fraction digits and no trailing zeros, working on whole hundredths so
// that the decimal separator is a point in every locale. 0.5 is 50 hundredths and gives "0.5";
// 0.05 is 5 hundredths and gives "0.05"; 2 gives "2".
TRVAnsiString FormatCSSFraction(long double X) {
  const bool negative = X < 0;
  const std::int64_t hundredths = Round((negative ? -X : X) * 100);
  // The sign is added by hand, because the integer part of a value such as -0.25 is 0 and would
  // lose it. It is left out when the value rounds to nothing, so -0.001 reads "0" and not "-0".
  TRVAnsiString r = (negative && hundredths != 0 ? "-" : "") + std::to_string(hundredths / 100);
  if (const int frac = static_cast<int>(hundredths % 100); frac != 0) {
    r += '.';
    r += static_cast<char>('0' + frac / 10);
    if (frac % 10 != 0) r += static_cast<char>('0' + frac % 10);
  }
  return r;
}

// Opacity is counted in hundred-thousandths, so pure red at 50000 gives "rgba(255,0,0,0.5)".
// Negative opacities are treated as 0, and clNone gives an empty string.
TRVAnsiString GetCSSRgbaColor(TColor Color, int Opacity) {
  if (Color == clNone) return {};
  const COLORREF c = HTMLRGB(Color);
  return "rgba(" + std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," +
         std::to_string(GetBValue(c)) + "," + FormatCSSFraction(std::max(Opacity, 0) / 100000.0L) + ")";
}

// The alpha is rounded to hundredths as a whole, so an opacity just under 100000 reads "1" and
// never carries a third fraction digit.
TRVAnsiString GetCSSColorWithOpacity(TColor Color, int Opacity) {
  // Full opacity takes the shorter "#rrggbb" form. For clNone this means "transparent" at exactly
  // 100000 and an empty string at other opacities.
  if (Opacity == 100000) return GetCSSColorStr(Color);
  return GetCSSRgbaColor(Color, Opacity);
}

// Maps points to the seven steps of the HTML font size attribute. Each bound belongs to the
// smaller step: 12 points give 3 and 13 give 4. Zero and negative sizes fall into step 1, and
// sizes above 24 into step 7.
int GetHTMLFontSize(int Points) {
  if (Points <= 8) return 1;
  if (Points <= 10) return 2;
  if (Points <= 12) return 3;
  if (Points <= 14) return 4;
  if (Points <= 18) return 5;
  if (Points <= 24) return 6;
  return 7;
}

// Maps a Windows font charset number to the encoding name used in HTML. A charset without a case
// gives an empty string, which the caller has to expect.
TRVAnsiString GetHTMLCharsetName(int Charset) {
  switch (Charset) {
    case 0: return "Windows-1252";
    case 128: return "shift_jis";
    case 129: return "EUC-KR";
    case 130: return "CP1361";
    case 134: return "gb2312";
    case 136: return "big5";
    case 161: return "Windows-1253";
    case 162: return "Windows-1254";
    case 163: return "Windows-1258";
    case 177: return "Windows-1255";
    case 178: return "Windows-1256";
    case 186: return "Windows-1257";
    case 204: return "Windows-1251";
    case 222: return "Windows-874";
    case 238: return "Windows-1250";
    case 255: return "ascii";
    default: return {};
  }
}

// Builds the value of a font-family declaration. A known name returns its whole row, in the
// table's spelling and with fallback fonts, so "ARIAL" gives "'Arial', 'Helvetica', sans-serif".
// An unknown name is returned alone in quotes, without a generic fallback.
TRVUnicodeString GetCSSFontFamily(const TRVUnicodeString& FontName) {
  static const struct {
    const char16_t* Name;
    const char16_t* Family;
  } Table[16] = {{u"Arial", u"'Arial', 'Helvetica', sans-serif"},
                 {u"Trebuchet MS", u"'Trebuchet MS', 'Helvetica', sans-serif"},
                 {u"Times New Roman", u"'Times New Roman', 'Times', serif"},
                 {u"Verdana", u"'Verdana', 'Geneva', sans-serif"},
                 {u"Tahoma", u"'Tahoma', 'Geneva', sans-serif"},
                 {u"MS Sans Serif", u"'MS Sans Serif', 'Geneva', sans-serif"},
                 {u"Arial Black", u"'Arial Black', 'Gadget', sans-serif"},
                 {u"MS Serif", u"'MS Serif', 'New York', serif"},
                 {u"Book Antiqua", u"'Book Antiqua', 'Palatino', serif"},
                 {u"Palatino Linotype", u"'Palatino Linotype', 'Palatino', serif"},
                 {u"Georgia", u"'Georgia', serif"},
                 {u"Lucida Console", u"'Lucida Console', 'Monaco', monospace"},
                 {u"Courier New", u"'Courier New', 'Courier', monospace"},
                 {u"Comic Sans MS", u"'Comic Sans MS', cursive"},
                 {u"Impact", u"'Impact', 'Charcoal', fantasy"},
                 {u"Arial Unicode MS", u"'Arial Unicode MS', 'Arial', 'Helvetica', sans-serif"}};
  // The table's names are plain ASCII, so a case-insensitive ASCII comparison finds the same rows
  // as a locale-aware one.
  for (const auto& row : Table)
    if (SameTextAscii(FontName, row.Name)) return row.Family;
  // Other names go between single quotes, escaped so that no name can end the string early:
  // quotes and backslashes by a backslash, double quotes and control characters (which a CSS
  // string cannot hold) by their hexadecimal code, so the value also survives a double-quoted
  // style attribute.
  TRVUnicodeString r = u"'";
  for (char16_t c : FontName) {
    if (c == u'\'' || c == u'\\') {
      r += u'\\';
      r += c;
    } else if (c == u'"' || c < 0x20 || c == 0x7F) {
      // The cast loses nothing, since the characters that reach this branch are below 0x80.
      const TRVRawByteString hex = AnsiToHex(TRVRawByteString(1, static_cast<char>(c)));
      r += u'\\';
      r.append(hex.begin(), hex.end());
      // The blank ends the escape and is swallowed by the CSS parser. Without it a following
      // hexadecimal digit would be read as part of the code: a double quote before "B" must become
      // "\22 B", because "\22B" names another character.
      r += u' ';
    } else {
      r += c;
    }
  }
  return r + u"'";
}

namespace {
// The fonts whose characters are pictures rather than letters.
bool IsSymbolFontName(const TRVUnicodeString& Name) {
  for (const char16_t* n : {u"Symbol", u"Wingdings", u"Wingdings 2", u"Wingdings 3", u"Webdings"})
    if (SameTextAscii(Name, n)) return true;
  return false;
}
}  // namespace

// Collects the font's properties as CSS declarations, each ended by a semicolon and parted by
// blanks. Size and colour are written for every font, while weight, style and decoration appear
// only when set.
TRVUnicodeString GetCSSFontDeclarations(TFont& Font, bool WithFamily) {
  TRVUnicodeString r;
  const TFontStyles style = Font.GetStyle();
  if (style.Contains(fsBold)) AppendWithSpace(r, u"font-weight: bold;");
  if (style.Contains(fsItalic)) AppendWithSpace(r, u"font-style: italic;");
  const int size = Font.GetSize();
  // A size below 1 cannot serve as a point size, so the font's height is written in pixels
  // instead.
  if (size >= 1)
    AppendWithSpace(r, Format(u"font-size: %dpt;", {size}));
  else
    AppendWithSpace(r, Format(u"font-size: %dpx;", {Font.GetHeight()}));
  if (WithFamily) {
    // The encoders below turn the codes of symbol fonts into Unicode characters, so the family has
    // to name fonts that hold those characters. With the original symbol font a browser could show
    // different pictures.
    const TRVUnicodeString family =
        IsSymbolFontName(Font.GetName())
            ? TRVUnicodeString(u"Symbola, 'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial', 'Helvetica', sans-serif")
            : GetCSSFontFamily(Font.GetName());
    AppendWithSpace(r, Format(u"font-family: %s;", {family}));
  }
  const bool underline = style.Contains(fsUnderline), strike = style.Contains(fsStrikeOut);
  // Both lines must share one declaration, because a second text-decoration would override the
  // first. The string already holds the font size here, so the blank after "%s" never comes first.
  if (underline || strike) {
    const char16_t* decoration = underline && strike ? u"underline line-through"
                                 : underline         ? u"underline"
                                                     : u"line-through";
    r = Format(u"%s text-decoration: %s;", {r, decoration});
  }
  return Format(u"%s color: %s;", {r, GetHTMLColorStr(Font.GetColor(), false)});
}

// With Multiline the line break is written even after an empty string, which produces an empty
// line.
void RVWriteAnsiX(TStream* Stream, const TRVAnsiString& s, bool Multiline) {
  if (!s.empty()) Stream->WriteBuffer(s.data(), static_cast<std::int64_t>(s.size()));
  if (Multiline) Stream->WriteBuffer("\r\n", 2);
}

// Goes between the last attribute and ">", so that an empty element closes itself in XHTML: "<br"
// and this and ">" give "<br />".
TRVAnsiString GetHTMLEmptyTagEnd(const TRVSaveOptions& SaveOptions) {
  return SaveOptions.Contains(rvsoXHTML) ? " /" : "";
}

// The result starts and ends with a blank and is a single blank when no attribute applies, so a
// caller can put it between other attributes without adding its own. With XHTML, both options and
// a size of 20 by 10 it is ` border="0" width="20" height="10" `.
TRVAnsiString GetHTMLImageAttributes(const TRVSaveOptions& SaveOptions, int Width, int Height, bool NoSize) {
  // The values are quoted in XHTML, where a bare value is not well-formed.
  TRVAnsiString r = SaveOptions.Contains(rvsoNoHypertextImageBorders)
                        ? " border=" + GetHTMLIntAttrValue(0, SaveOptions) + " "
                        : TRVAnsiString(" ");
  if (SaveOptions.Contains(rvsoImageSizes) && !NoSize)
    r += "width=" + GetHTMLIntAttrValue(Width, SaveOptions) + " height=" + GetHTMLIntAttrValue(Height, SaveOptions) +
         " ";
  return r;
}

// Only adds the quotes and escapes nothing inside Value.
TRVAnsiString GetHTMLQuotedAttrValue(const TRVAnsiString& Value, const TRVSaveOptions& Options) {
  if (!Options.Contains(rvsoXHTML)) return Value;
  // A value that already has its quotes is not quoted twice. The length check keeps a lone quote
  // character from counting as both the opening and the closing one.
  if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"') return Value;
  return "\"" + Value + "\"";
}

TRVAnsiString GetHTMLIntAttrValue(int Value, const TRVSaveOptions& SaveOptions) {
  const TRVAnsiString s = std::to_string(Value);
  return SaveOptions.Contains(rvsoXHTML) ? "\"" + s + "\"" : s;
}

// ---- text encoders -----------------------------------------------------------------------------

namespace rvhtmlfuncs_detail {

// The code point is written in decimal and must already be joined from its surrogates: half a pair
// is not a valid reference.
void AppendNumRef(TRVAnsiString& r, std::uint32_t cp) {
  r += "&#";
  r += std::to_string(cp);
  r += ';';
}

// The entries of the "Symbol" font's codes 32..254: one character is written as itself, a longer
// entry is an entity name, nil stands for "?".
const std::array<const char*, 256>& SymbolEntities() {
  // Built once, on the first call. Entries not filled below stay null: codes 0 to 31, 127 to 160,
  // 240 and 255.
  static const std::array<const char*, 256> Table = [] {
    std::array<const char*, 256> t{};
    // Static because the table keeps pointers into it after the lambda has returned.
    static char Self[256][2];
    for (int b = 0; b < 256; ++b) {
      Self[b][0] = static_cast<char>(b);
      Self[b][1] = 0;
    }
    for (int b : {32, 33, 35, 37, 61, 63, 91, 93, 95}) t[b] = Self[b];
    for (int b = 40; b <= 59; ++b) t[b] = Self[b];
    for (int b = 123; b <= 126; ++b) t[b] = Self[b];
    // Readers tell a literal from an entity name by length alone, so "-" goes out as it is. For
    // the same reason an entity name in this table must have at least two characters.
    t[96] = "-";
    static const struct {
      int Code;
      const char* Name;
    } Names[] = {
        {34, "forall"},  {36, "exist"},    {38, "amp"},      {39, "#8717"},    {60, "lt"},       {62, "gt"},
        {64, "cong"},    {65, "Alpha"},    {66, "Beta"},     {67, "Chi"},      {68, "Delta"},    {69, "Epsilon"},
        {70, "Phi"},     {71, "Gamma"},    {72, "Eta"},      {73, "Iota"},     {74, "thetasym"}, {75, "Kappa"},
        {76, "Lambda"},  {77, "Mu"},       {78, "Nu"},       {79, "Omicron"},  {80, "Pi"},       {81, "Theta"},
        {82, "Rho"},     {83, "Sigma"},    {84, "Tau"},      {85, "Upsilon"},  {86, "sigmaf"},   {87, "Omega"},
        {88, "Xi"},      {89, "Psi"},      {90, "Zeta"},     {92, "there4"},   {94, "perp"},     {97, "alpha"},
        {98, "beta"},    {99, "chi"},      {100, "delta"},   {101, "epsilon"}, {102, "#981"},    {103, "gamma"},
        {104, "eta"},    {105, "iota"},    {106, "phi"},     {107, "kappa"},   {108, "lambda"},  {109, "mu"},
        {110, "nu"},     {111, "omicron"}, {112, "pi"},      {113, "theta"},   {114, "rho"},     {115, "sigma"},
        {116, "tau"},    {117, "upsilon"}, {118, "#982"},    {119, "omega"},   {120, "xi"},      {121, "psi"},
        {122, "zeta"},   {161, "upsih"},   {162, "prime"},   {163, "le"},      {164, "frasl"},   {165, "infin"},
        {166, "fnof"},   {167, "clubs"},   {168, "diams"},   {169, "hearts"},  {170, "spades"},  {171, "harr"},
        {172, "larr"},   {173, "uarr"},    {174, "rarr"},    {175, "darr"},    {176, "deg"},     {177, "plusmn"},
        {178, "Prime"},  {179, "ge"},      {180, "times"},   {181, "prop"},    {182, "part"},    {183, "#9679"},
        {184, "divide"}, {185, "ne"},      {186, "equiv"},   {187, "asymp"},   {188, "hellip"},  {189, "#9168"},
        {190, "#9135"},  {191, "crarr"},   {192, "alefsym"}, {193, "image"},   {194, "real"},    {195, "weierp"},
        {196, "otimes"}, {197, "oplus"},   {198, "empty"},   {199, "cap"},     {200, "cup"},     {201, "sup"},
        {202, "supe"},   {203, "nsub"},    {204, "sub"},     {205, "sube"},    {206, "isin"},    {207, "notin"},
        {208, "ang"},    {209, "nabla"},   {210, "reg"},     {211, "copy"},    {212, "trade"},   {213, "prod"},
        {214, "radic"},  {215, "sdot"},    {216, "not"},     {217, "and"},     {218, "or"},      {219, "hArr"},
        {220, "lArr"},   {221, "uArr"},    {222, "rArr"},    {223, "dArr"},    {224, "loz"},     {225, "lang"},
        {226, "reg"},    {227, "copy"},    {228, "trade"},   {229, "sum"},     {230, "#9115"},   {231, "#9116"},
        {232, "#9117"},  {233, "#9121"},   {234, "#9122"},   {235, "#9123"},   {236, "#9127"},   {237, "#9128"},
        {238, "#9129"},  {239, "#9130"},   {241, "rang"},    {242, "int"},     {243, "#8992"},   {244, "#9134"},
        {245, "#8993"},  {246, "#9118"},   {247, "#9119"},   {248, "#9120"},   {249, "#9124"},   {250, "#9125"},
        {251, "#9126"},  {252, "#9131"},   {253, "#9132"},   {254, "#9133"}};
    // Names beginning with "#" need no special care: the reader puts "&" and ";" around an entry,
    // so "#8717" comes out as the numeric reference "&#8717;".
    for (const auto& n : Names) t[n.Code] = n.Name;
    return t;
  }();
  return Table;
}

// A blank under the visible-blank rule.
void AppendVisibleBlank(TRVAnsiString& r, bool& PrevSpace, bool IsFinal) {
  // PrevSpace is true after a plain blank, so plain and non-breaking blanks alternate: three
  // blanks after a letter become " &nbsp; ". Callers start with true, which makes a leading blank
  // non-breaking; a browser would drop a plain one at the start of a paragraph. IsFinal forces the
  // non-breaking form for a blank that the next piece continues.
  if (PrevSpace || IsFinal) {
    r += "&nbsp;";
    PrevSpace = false;
  } else {
    r += ' ';
    PrevSpace = true;
  }
}

// A final plain blank becomes "&nbsp;" when what follows begins with a blank.
void FinishTrailingBlank(TRVAnsiString& r, bool TrailingNbsp, bool SpecialSpaces) {
  // Serves the byte encoders, which do not look ahead for the last character. A blank that is
  // already non-breaking ends in ";" and is left alone.
  if (SpecialSpaces && TrailingNbsp && !r.empty() && r.back() == ' ') {
    r.pop_back();
    r += "&nbsp;";
  }
}

// 8-bit text (UTF-8 here) escaped as HTMLEscapeAnsiText does.
TRVAnsiString EscapeUtf8(const TRVUnicodeString& S, bool TrailingNbsp, bool SpecialSpaces) {
  TRVAnsiString r;
  // Blanks follow the pair rule of HTMLEscapeAnsiText here, not AppendVisibleBlank, so a single
  // leading blank stays plain.
  HTMLEscapeAnsiText(UnicodeToUtf8(S), false, TrailingNbsp, r, SpecialSpaces);
  return r;
}

}  // namespace rvhtmlfuncs_detail

// An empty result means that the character has no entity here and may be written in another way.
TRVAnsiString GetHTMLCharEntity(TRVUnicodeChar Ch) {
  switch (Ch) {
    case u'"': return "&quot;";
    case u'&': return "&amp;";
    case u'\'': return "&apos;";
    case u'<': return "&lt;";
    case u'>': return "&gt;";
    case 0x00A0: return "&nbsp;";
    default: return {};
  }
}

// Appends one character that must fit in a byte, since the cast cuts off anything higher.
// PrevSpace carries the blank state between calls, and the caller sets it before the first
// character. Raw writes the character without reading or changing that state.
void HTMLEscapeChar(TRVUnicodeChar Ch, bool& PrevSpace, bool Raw, TRVAnsiString& Result, bool EncodeQuotes,
                    bool SpecialSpaces, bool IsFinal) {
  if (Raw) {
    Result += static_cast<char>(Ch);
    return;
  }
  if (Ch == u' ' && SpecialSpaces) {
    rvhtmlfuncs_detail::AppendVisibleBlank(Result, PrevSpace, IsFinal);
    return;
  }
  // Reached by a blank too when SpecialSpaces is off, in which case it is written plainly by the
  // default case.
  PrevSpace = false;
  switch (Ch) {
    case 0x00A0: Result += "&nbsp;"; return;
    case u'"':
    case u'\'':
      if (EncodeQuotes)
        Result += GetHTMLCharEntity(Ch);
      else
        Result += static_cast<char>(Ch);
      return;
    case u'&':
    case u'<':
    case u'>': Result += GetHTMLCharEntity(Ch); return;
    default: Result += static_cast<char>(Ch);
  }
}

// Produces pure ASCII whatever the input: characters from 0x80 up become decimal references. Raw
// turns off the escaping of markup characters but not these references, which lets
// HTMLEncodeAttrValue pass in text that is already escaped.
TRVAnsiString HTMLEncodeUnicodeAsNumRefs(const TRVUnicodeString& S, bool Raw, bool NextStartsWithSpace,
                                         bool EncodeQuotes, bool SpecialSpaces) {
  using namespace rvhtmlfuncs_detail;
  TRVAnsiString r;
  r.reserve(S.size());
  bool prevSpace = true;
  const std::size_t n = S.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = S[i];
    const bool isFinal = NextStartsWithSpace && i + 1 == n;
    // Control characters, tabs and line breaks among them, become "?" even with Raw.
    if (c < 0x20) {
      r += '?';
      prevSpace = false;
    } else if (c == u' ' || c == u'"' || c == u'&' || c == u'\'' || c == u'<' || c == u'>' || c == 0x00A0) {
      HTMLEscapeChar(c, prevSpace, Raw, r, EncodeQuotes, SpecialSpaces, isFinal);
      if (Raw && c == 0x00A0) {  // no 8-bit form in pure ASCII output
        // HTMLEscapeChar has just appended the bare byte 0xA0; it is taken back and "&#160;" is
        // written in its place.
        r.pop_back();
        AppendNumRef(r, c);
      }
    } else if (c < 0x80) {
      r += static_cast<char>(c);
      prevSpace = false;
    } else if (IsHighSurrogate(c)) {
      // A valid pair is joined into one reference: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
      // = 0x1F600, written as "&#128512;". A high surrogate without its partner is dropped and
      // leaves the blank state alone.
      if (i + 1 < n && IsLowSurrogate(S[i + 1])) {
        AppendNumRef(r, 0x10000 + ((static_cast<std::uint32_t>(c) - 0xD800) << 10) + (S[i + 1] - 0xDC00));
        ++i;
        prevSpace = false;
      }
    } else if (IsLowSurrogate(c)) {
      // dropped: half a character has no code point
    } else {
      AppendNumRef(r, c);
      prevSpace = false;
    }
  }
  return r;
}

TRVAnsiString HTMLEncodeUnicodeAsUTF8(const TRVUnicodeString& S, bool Raw, bool NextStartsWithSpace, bool EncodeQuotes,
                                      bool SpecialSpaces) {
  if (Raw) return UnicodeToUtf8(S);
  // Written straight into a buffer of the largest size the text can take (6 bytes a unit: an
  // entity), then cut to what was written.
  const std::size_t n = S.size();
  TRVAnsiString r(n * 6, '\0');
  // This pointer looks into the string's buffer, so the string must not grow before the final
  // resize. The bound of six bytes holds because a surrogate pair needs four bytes for two units;
  // a longer entity added below would need a larger buffer.
  char* out = r.data();
  auto put = [&out](const char* s, std::size_t len) {
    std::memcpy(out, s, len);
    out += len;
  };
  bool prevSpace = true;
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = S[i];
    if (c < 0x80) {
      switch (c) {
        case u' ':
          // Leaving the switch leads to the plain write after it, while the cases that have
          // written something themselves continue with the next character.
          if (!SpecialSpaces) break;
          if (prevSpace || (NextStartsWithSpace && i + 1 == n)) {
            put("&nbsp;", 6);
            prevSpace = false;
          } else {
            *out++ = ' ';
            prevSpace = true;
          }
          continue;
        case u'&':
          put("&amp;", 5);
          prevSpace = false;
          continue;
        case u'<':
          put("&lt;", 4);
          prevSpace = false;
          continue;
        case u'>':
          put("&gt;", 4);
          prevSpace = false;
          continue;
        case u'"':
          if (!EncodeQuotes) break;
          put("&quot;", 6);
          prevSpace = false;
          continue;
        case u'\'':
          if (!EncodeQuotes) break;
          put("&apos;", 6);
          prevSpace = false;
          continue;
        default: break;
      }
      *out++ = static_cast<char>(c);
      prevSpace = false;
      continue;
    }
    prevSpace = false;
    // Tested before the two-byte form, which would otherwise write the no-break space as C2 A0
    // instead of as an entity.
    if (c == 0x00A0) {
      put("&nbsp;", 6);
    } else if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(S[i + 1])) {
      // The pair becomes four bytes: U+1F600 is written as F0 9F 98 80. The index then skips the
      // second half, which would otherwise be taken for an unpaired surrogate.
      const std::uint32_t cp = 0x10000 + ((static_cast<std::uint32_t>(c) - 0xD800) << 10) + (S[i + 1] - 0xDC00);
      *out++ = static_cast<char>(0xF0 | (cp >> 18));
      *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
      ++i;
    } else {
      // An unpaired surrogate has no UTF-8 form: it stands as U+FFFD, as the UTF-8 conversion gives.
      const std::uint32_t cp = IsHighSurrogate(c) || IsLowSurrogate(c) ? 0xFFFD : c;
      *out++ = static_cast<char>(0xE0 | (cp >> 12));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  r.resize(static_cast<std::size_t>(out - r.data()));
  return r;
}

// Encodes bytes that are codes of the "Symbol" font. For UTF-8 they are first converted to
// Unicode; otherwise the entity table is used, so byte 97 gives "&alpha;" and byte 43 gives "+".
TRVAnsiString HTMLEncodeSymbolBytes(const TRVRawByteString& Bytes, bool UTF8, bool TrailingNbsp, bool SpecialSpaces) {
  using namespace rvhtmlfuncs_detail;
  if (UTF8) return EscapeUtf8(SymbolBytesToUnicode(Bytes, rvsfkSymbol), TrailingNbsp, SpecialSpaces);
  const auto& table = SymbolEntities();
  TRVAnsiString r;
  bool prevSpace = true;
  for (const char ch : Bytes) {
    // Through a signed char, codes above 127 would become negative table indexes.
    const auto b = static_cast<unsigned char>(ch);
    const char* e = b < 32 || b == 255 ? nullptr : table[b];
    if (!e) {
      r += '?';  // leaves the blank state as it was
    } else if (e[1] == 0) {
      if (e[0] == ' ' && SpecialSpaces) {
        AppendVisibleBlank(r, prevSpace, false);
      } else {
        r += e[0];
        prevSpace = false;
      }
    } else {
      r += '&';
      r += e;
      r += ';';
      prevSpace = false;
    }
  }
  FinishTrailingBlank(r, TrailingNbsp, SpecialSpaces);
  return r;
}

// Does the same for a font of any given kind, but without a table of names: each byte is converted
// to Unicode, and results beyond ASCII are written as numeric references.
TRVAnsiString HTMLEncodeSymbolFontBytes(const TRVRawByteString& Bytes, bool UTF8, bool TrailingNbsp,
                                        TRVSymbolFontKind FontKind, bool SpecialSpaces) {
  using namespace rvhtmlfuncs_detail;
  if (UTF8) return EscapeUtf8(SymbolBytesToUnicode(Bytes, FontKind), TrailingNbsp, SpecialSpaces);
  TRVAnsiString r;
  bool prevSpace = true;
  for (const char ch : Bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == ' ' && SpecialSpaces) {
      AppendVisibleBlank(r, prevSpace, false);
      continue;
    }
    // Cleared before the conversion, so a byte between two blanks ends the run even if it converts
    // to nothing.
    prevSpace = false;
    const TRVUnicodeString u = SymbolCharToUnicode(b, FontKind);
    for (std::size_t i = 0; i < u.size(); ++i) {
      std::uint32_t cp = u[i];
      // One byte may convert to a surrogate pair, which has to be joined before it can be written
      // as a reference.
      if (IsHighSurrogate(u[i]) && i + 1 < u.size() && IsLowSurrogate(u[i + 1])) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (u[i + 1] - 0xDC00);
        ++i;
      }
      if (cp > 127)
        AppendNumRef(r, cp);
      else if (const TRVAnsiString ent = GetHTMLCharEntity(static_cast<char16_t>(cp)); !ent.empty())
        r += ent;  // the markup characters never go out bare
      else
        r += static_cast<char>(cp < 32 ? '?' : cp);
    }
  }
  FinishTrailingBlank(r, TrailingNbsp, SpecialSpaces);
  return r;
}

// UTF-8 output converts the text straight to Unicode, while ASCII output goes back to font codes
// first, because the entity table is indexed by them.
TRVAnsiString MakeHTMLSymbolText(const TRVUnicodeString& S, bool UTF8, bool TrailingNbsp, bool SpecialSpaces) {
  if (UTF8) return rvhtmlfuncs_detail::EscapeUtf8(SymbolTextToUnicode(S, rvsfkSymbol), TrailingNbsp, SpecialSpaces);
  return HTMLEncodeSymbolBytes(SymbolTextToBytes(S), false, TrailingNbsp, SpecialSpaces);
}

TRVAnsiString MakeHTMLSymbolFontText(const TRVUnicodeString& S, bool UTF8, bool TrailingNbsp,
                                     TRVSymbolFontKind FontKind, bool SpecialSpaces) {
  if (UTF8) return rvhtmlfuncs_detail::EscapeUtf8(SymbolTextToUnicode(S, FontKind), TrailingNbsp, SpecialSpaces);
  return HTMLEncodeSymbolFontBytes(SymbolTextToBytes(S), false, TrailingNbsp, FontKind, SpecialSpaces);
}

// Raw and EncodeQuotes matter only for ordinary fonts. Text in a symbol font consists of character
// codes that must be translated in any case, so those branches ignore both.
TRVAnsiString MakeHTMLTextForFont(const TRVUnicodeString& S, bool Raw, bool NextStartsWithSpace,
                                  const TRVUnicodeString& FontName, bool UTF8, bool EncodeQuotes, bool SpecialSpaces) {
  TRVSymbolFontKind kind;
  if (GetSymbolFontKind(FontName, kind)) {
    if (kind == rvsfkSymbol) return MakeHTMLSymbolText(S, UTF8, NextStartsWithSpace, SpecialSpaces);
    return MakeHTMLSymbolFontText(S, UTF8, NextStartsWithSpace, kind, SpecialSpaces);
  }
  if (UTF8) return HTMLEncodeUnicodeAsUTF8(S, Raw, NextStartsWithSpace, EncodeQuotes, SpecialSpaces);
  return HTMLEncodeUnicodeAsNumRefs(S, Raw, NextStartsWithSpace, EncodeQuotes, SpecialSpaces);
}

// Each character is looked at once, so inserted entities are not escaped again. The apostrophe is
// left alone, which means the value has to stand between double quotes. Bytes of UTF-8 sequences
// pass through unchanged.
TRVAnsiString HTMLEscapeAttrValue(std::string_view Value) {
  TRVAnsiString r;
  r.reserve(Value.size());
  for (const char c : Value) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      default: r += c;
    }
  }
  return r;
}

TRVAnsiString HTMLEncodeAttrValue(const TRVUnicodeString& S, bool UTF8) {
  // Control characters cannot stand in an attribute of an XML document. The entities are ASCII,
  // so the references made afterwards leave them as they are.
  const TRVAnsiString escaped = HTMLEscapeAttrValue(UnicodeToUtf8(ReplaceControlChars(S)));
  // The second pass must run with Raw, or the "&" of the entities just made would be escaped
  // again. "é&" first becomes "é&amp;" and then "&#233;&amp;".
  return UTF8 ? escaped
              : HTMLEncodeUnicodeAsNumRefs(Utf8ToUnicode(escaped), /*Raw=*/true, /*NextStartsWithSpace=*/false,
                                           /*EncodeQuotes=*/false, /*SpecialSpaces=*/false);
}

// Escapes the inside of a CSS string and leaves the surrounding quotes to the caller. UTF8 decides
// only how characters beyond ASCII are written; the special ones are escaped either way.
TRVAnsiString CSSEscapeString(const TRVUnicodeString& S, bool UTF8) {
  TRVAnsiString r;
  r.reserve(S.size());
  auto escape = [&r](std::uint32_t cp) {
    char buf[16];
    // The blank ends the escape, so a following digit is not taken into the code: "(" followed by
    // "1" gives "\28 1". The longest code point has six digits, which fits the buffer.
    std::snprintf(buf, sizeof buf, "\\%X ", static_cast<unsigned>(cp));
    r += buf;
  };
  const std::size_t n = S.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = S[i];
    // The characters a style element cannot hold as they are: escaped by the last branch.
    const bool special = c < 0x20 || c == 0x7F || c == u'"' || c == u'\'' || c == u'\\' || c == u'(' || c == u')' ||
                         c == u'<' || c == u'>' || c == u'&';
    if (!special && c < 0x80) {
      r += static_cast<char>(c);
    } else if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(S[i + 1])) {
      if (UTF8) {
        r += UnicodeToUtf8(std::u16string_view(S).substr(i, 2));
      } else {
        // CSS escapes take whole code points, so the pair is joined first: U+1F600 becomes "\1F600
        // ".
        escape(0x10000 + ((static_cast<std::uint32_t>(c) - 0xD800) << 10) + (S[i + 1] - 0xDC00));
      }
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      // Half a pair becomes the replacement character, as an escape even in UTF-8 output.
      escape(0xFFFD);
    } else if (!special && UTF8) {
      r += UnicodeToUtf8(std::u16string_view(&S[i], 1));
    } else {
      escape(c);  // a style element takes no character references
    }
  }
  return r;
}

// Widening is safe byte by byte, since digits, sign and quotes are ASCII.
TRVUnicodeString GetHTMLIntAttrValueW(int Value, const TRVSaveOptions& SaveOptions) {
  const TRVAnsiString a = GetHTMLIntAttrValue(Value, SaveOptions);
  return TRVUnicodeString(a.begin(), a.end());
}

// XHTML has no attributes without a value, so the name is repeated as the value: "nowrap" becomes
// `nowrap="nowrap"`.
TRVAnsiString GetHTMLBoolAttr(const TRVAnsiString& Name, const TRVSaveOptions& SaveOptions) {
  return SaveOptions.Contains(rvsoXHTML) ? Name + "=\"" + Name + "\"" : Name;
}
