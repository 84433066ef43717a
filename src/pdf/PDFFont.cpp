/*
 * Hands out the fonts of a document and writes those that were drawn with. A lookup first searches
 * the engine's Resources.Fonts, so requests for the same face and style share one object, and a
 * new font is added only when that search fails. A TrueType request may pass through substitute
 * families before it ends at a standard font. The list holds raw pointers that TPDFFonts::Clear
 * deletes, so the engine must outlive the manager.
 */
#include "pdf/PDFFont.h"

#include <algorithm>

#include "pdf/PDFTrueTypeFont.h"
#include "platform/graphics/FontData.h"

TPDFFont* TPDFFont::GetSubset(int) { throw EPDFException("Out of range"); }

TNewCharInfo TPDFFont::GetNewCharByUnicode(char32_t) {
  throw EPDFException("Available for TrueType font only");
}

TNewCharInfo TPDFFont::GetNewCharByIndex(int) {
  throw EPDFException("Available for TrueType font only");
}

// ---- the standard fonts -------------------------------------------------------------------------

static const TPDFStdFontInfo kStdFonts[14] = {
    {"Helvetica", "Helv", 728, -210},
    {"Helvetica-Bold", "HeBo", 728, -210},
    {"Helvetica-Oblique", "HeOb", 728, -208},
    {"Helvetica-BoldOblique", "HeBO", 728, -210},
    {"Times-Roman", "TiRo", 613, -188},
    {"Times-Bold", "TiBo", 633, -209},
    {"Times-Italic", "TiIt", 613, -188},
    {"Times-BoldItalic", "TiBI", 633, -216},
    {"Courier", "Cour", 693, -216},
    {"Courier-Bold", "CoBo", 677, -216},
    {"Courier-Oblique", "CoOb", 694, -216},
    {"Courier-BoldOblique", "CoBO", 677, -217},
    {"Symbol", "Symb", 1000, 0},
    {"ZapfDingbats", "ZaDb", 1000, 0},
};

// The enum value is the index, so TPDFStdFont must keep the order of kStdFonts and of the rows of
// kStdFontWidths.
const TPDFStdFontInfo& StdFontInfo(TPDFStdFont style) { return kStdFonts[style]; }

TPDFStandardFont::TPDFStandardFont(TPDFEngine* engine, TPDFStdFont style)
    : TPDFFont(engine), FStyle(style) {
  FAlias = kStdFonts[style].Alias;
}

int TPDFStandardFont::GetWidth(int code) {
  // The width table has 256 entries per style, so a code point above 255 must be mapped to an
  // 8-bit code before it gets here.
  if (code < 0 || code >= 256) throw EPDFException("Out of range");
  return kStdFontWidths[FStyle][code];
}

TFontStyles TPDFStandardFont::FontStyle() const {
  TFontStyles s;
  // The twelve text styles come in fours: regular, bold, italic, bold italic. Courier-BoldOblique
  // is 11, and 11 % 4 = 3 sets both flags. Without this test ZapfDingbats, 13 % 4 = 1, would count
  // as bold.
  if (FStyle <= stdfCourierBoldOblique) {
    int k = FStyle % 4;
    if (k == 1 || k == 3) s.Include(fsBold);
    if (k == 2 || k == 3) s.Include(fsItalic);
  }
  return s;
}

void TPDFStandardFont::Save() {
  FEngine->StartObj(ID());
  std::string s = "/Type /Font\r\n/Subtype /Type1\r\n/BaseFont /";
  s += kStdFonts[FStyle].BaseFont;
  s += "\r\n";
  // The two symbol fonts keep their built-in encoding, which is also the one their width tables
  // follow.
  if (FStyle != stdfSymbol && FStyle != stdfZapfDingbats) s += "/Encoding /WinAnsiEncoding\r\n";
  s += "/FirstChar 32\r\n/LastChar 255\r\n";
  FEngine->SaveToStream(s, false);
  FEngine->CloseObj();
}

// ---- TrueType faces ------------------------------------------------------------------------------

namespace {

// Drops every flag but bold and italic. FindTrueType compares styles exactly, so an extra flag
// would miss a font already made and add a second one.
TFontStyles BoldItalic(TFontStyles s) {
  TFontStyles r;
  if (s.Contains(fsBold)) r.Include(fsBold);
  if (s.Contains(fsItalic)) r.Include(fsItalic);
  return r;
}

// The name must already be upper-cased by Upper, since it is compared exactly.
TPDFTrueTypeFont* FindTrueType(TPDFEngine* engine, const UnicodeString& upperName, TFontStyles style) {
  for (TPDFFont* f : engine->Resources.Fonts)
    if (auto* t = dynamic_cast<TPDFTrueTypeFont*>(f); t && t->Name() == upperName && t->Style() == style) return t;
  return nullptr;
}

UnicodeString Upper(const UnicodeString& s) { return Utf8ToUnicode(UpperCaseASCII(UnicodeToUtf8(s))); }

}  // namespace

// depth counts the fallbacks taken: the face asked for, the TrueType family in its place (the face
// the screen draws it with, or one of its kind) or else Arial, the system's sans-serif face.
static TPDFFont* GetTrueTypeFont(TPDFFonts& fonts, TPDFEngine* engine, const UnicodeString& fontName, TFontStyles style,
                          int depth) {
  style = BoldItalic(style);
  const UnicodeString upper = Upper(fontName);
  if (TPDFTrueTypeFont* f = FindTrueType(engine, upper, style)) return f;
  const std::vector<TTrueTypeFaceEntry> faces = EnumTrueTypeFaces(fontName);
  if (faces.empty()) {
    // Each retry raises depth, so at most three names are tried. An unknown face goes on with its
    // substitute or Arial at depth 1, then with the default family at depth 2, and if that has no
    // faces either, with a standard font.
    if (depth == 0) {
      const UnicodeString instead = TrueTypeFamilyInPlaceOf(fontName);
      return GetTrueTypeFont(fonts, engine, !instead.empty() && Upper(instead) != upper ? instead : u"Arial", style, 1);
    }
    const UnicodeString def = depth == 1 ? DefaultTrueTypeFamily() : UnicodeString();
    // Trying the name that has just failed again would gain nothing, so an equal default family
    // goes straight to the standard font.
    if (!def.empty() && Upper(def) != upper) return GetTrueTypeFont(fonts, engine, def, style, 2);
    return fonts.GetFontByInfo(TPDFFonts::StandardFontFor(fontName, style));
  }
  // Weights from 600 up count as bold; both bold and italic must match the request exactly.
  auto has = [&](TFontStyles s) {
    for (const TTrueTypeFaceEntry& e : faces)
      if ((e.Weight >= 600) == s.Contains(fsBold) && e.Italic == s.Contains(fsItalic)) return true;
    return false;
  };
  TFontStyles resolved = style;
  if (!has(resolved)) {
    TFontStyles noItalic = style, noBold = style;
    noItalic.Exclude(fsItalic);
    noBold.Exclude(fsBold);
    // Weight is kept in preference to slant. Bold italic in a family with only regular and bold
    // faces becomes bold; with only regular and italic faces it becomes italic. If no plainer
    // style exists either, the first face listed decides.
    if (style.Contains(fsItalic) && has(noItalic)) resolved = noItalic;
    else if (style.Contains(fsBold) && has(noBold)) resolved = noBold;
    else if (has(TFontStyles())) resolved = TFontStyles();
    else {
      resolved = TFontStyles();
      if (faces[0].Weight >= 600) resolved.Include(fsBold);
      if (faces[0].Italic) resolved.Include(fsItalic);
    }
    // The font is made with the resolved style, so the search above, done with the requested
    // style, could not find it. Without this second search each such request would add another
    // copy.
    if (TPDFTrueTypeFont* f = FindTrueType(engine, upper, resolved)) return f;
  }
  bool embedded = true;
  const std::string name8 = UpperCaseASCII(UnicodeToUtf8(fontName));
  for (int i = 0; i < fonts.NonEmbeddedFonts().Count(); ++i)
    if (UpperCaseASCII(UnicodeToUtf8(fonts.NonEmbeddedFonts().Get(i))) == name8) embedded = false;
  // The number counts all fonts in the list, standard ones included: with three present the next
  // alias is TT3. It stays unique because the list only grows until Clear.
  const std::string alias = "TT" + PDFIntToStr(static_cast<int>(engine->Resources.Fonts.size()));
  // Held by the unique_ptr until the list has taken the pointer, so a throwing push_back does not
  // leak the font.
  auto f = std::make_unique<TPDFTrueTypeFont>(engine, fontName, resolved, embedded, alias);
  engine->Resources.Fonts.push_back(f.get());
  engine->Resources.LastFont = f.get();
  return f.release();
}

// ---- the font manager ---------------------------------------------------------------------------

TPDFFonts::TPDFFonts(TPDFEngine* engine) : TPDFManager(engine) {}

TPDFFonts::~TPDFFonts() { TPDFFonts::Clear(); }

TPDFFont* TPDFFonts::GetFontByInfo(TPDFStdFont stdFont) {
  for (TPDFFont* f : FEngine->Resources.Fonts)
    if (auto* s = dynamic_cast<TPDFStandardFont*>(f); s && s->Style() == stdFont) return f;
  auto* f = new TPDFStandardFont(FEngine, stdFont);
  FEngine->Resources.Fonts.push_back(f);
  return f;
}

// Matches parts of words too, so BOOK is also found in BOOKMAN.
static bool HasWord(const std::string& upper, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (upper.find(w) != std::string::npos) return true;
  return false;
}

TPDFStdFont TPDFFonts::StandardFontFor(const UnicodeString& fontName, TFontStyles style) {
  std::string n = UpperCaseASCII(UnicodeToUtf8(fontName));
  // k is the offset within a family of four. Bold italic gives 3, so Courier New becomes
  // stdfCourier + 3, Courier-BoldOblique.
  int k = (style.Contains(fsBold) ? 1 : 0) + (style.Contains(fsItalic) ? 2 : 0);
  if (HasWord(n, {"SYMBOL"})) return stdfSymbol;
  if (HasWord(n, {"DINGBAT", "WINGDING", "WEBDING"})) return stdfZapfDingbats;
  if (HasWord(n, {"COURIER", "MONO", "CONSOL", "FIXED", "TYPEWRITER"}))
    return static_cast<TPDFStdFont>(stdfCourier + k);
  // SANS is excluded because names such as MS Sans Serif also contain SERIF; they fall through to
  // Helvetica.
  if (HasWord(n, {"TIMES", "SERIF", "ROMAN", "GEORGIA", "CAMBRIA", "GARAMOND", "BOOK"}) &&
      !HasWord(n, {"SANS"}))
    return static_cast<TPDFStdFont>(stdfTimesRoman + k);
  return static_cast<TPDFStdFont>(stdfHelvetica + k);
}

TPDFFont* TPDFFonts::GetFontByInfo(const UnicodeString& fontName, TFontStyles style) {
  return GetTrueTypeFont(*this, FEngine, fontName, style, 0);
}

void TPDFFonts::Clear() {
  // Font pointers handed out earlier are dangling after this, and so would LastFont be if it were
  // not reset below.
  for (TPDFFont* f : FEngine->Resources.Fonts) delete f;
  FEngine->Resources.Fonts.clear();
  FEngine->Resources.LastFont = nullptr;
  TPDFManager::Clear();
}

int TPDFFonts::GetCount() { return static_cast<int>(FEngine->Resources.Fonts.size()); }

void TPDFFonts::Save() {
  for (TPDFFont* f : FEngine->Resources.Fonts)
    if (f->FontUsed()) f->Save();
}
