/*
 * Answers questions about installed faces by building fontconfig patterns, listing or sorting the
 * matches and copying the names out as UTF-16 before the sets are freed. Two functions enumerate
 * directly. The two lookups first realise a font through TFontInstance and keep the face it draws
 * with if that has a glyf table and EnumTrueTypeFaces can list its family; failing that, they
 * search fontconfig. Both lookups remember their answers in function-local maps, failures
 * included, so a repeated question gets its first answer. Fontconfig work and maps are guarded by
 * FontLock, which has to be recursive because these functions call one another while holding it.
 */
#include "platform/graphics/FontData.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "platform/base/SysUtils.h"
#include "platform/graphics/FontEngine.h"

// Paper slants an italic a face lacks as the font layer does.
static_assert(TFontInstance::SynthSlant == ImitatedItalicSlant);

namespace {

// Folds only A-Z, so "ARIAL" equals "Arial", while accented letters that differ in case stay
// different. Lengths are compared first, which keeps b[i] in range.
bool SameFamily(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
    if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Judges by the format name fontconfig recorded, so an OpenType face with CFF outlines is not
// TrueType here. A pattern without a format answers false before the null pointer is read.
bool IsTrueType(FcPattern* p) {
  FcChar8* format = nullptr;
  return FcPatternGetString(p, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
         std::string(reinterpret_cast<const char*>(format)) == "TrueType";
}

}  // namespace

std::vector<TTrueTypeFaceEntry> EnumTrueTypeFaces(const std::u16string& faceName) {
  std::vector<TTrueTypeFaceEntry> r;
  if (faceName.empty()) return r;
  std::u16string family = SubstituteFaceName(faceName);
  // An empty substitution means the name stands for itself.
  if (family.empty()) family = faceName;
  std::lock_guard<std::recursive_mutex> lock(FontLock());
  FcPattern* p = FcPatternCreate();
  const std::string fam = UnicodeToUtf8(family);
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam.c_str()));
  // Listed patterns carry only the properties named here. Without FC_FONTFORMAT, IsTrueType would
  // refuse every face.
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_FONTFORMAT, nullptr);
  FcFontSet* set = FcFontList(nullptr, p, os);
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* f = set->fonts[i];
      if (!IsTrueType(f)) continue;
      TTrueTypeFaceEntry e;
      // The family name among the face's names that equals the one asked for.
      FcChar8* name = nullptr;
      // A face can carry several family names, for example one per language, so each index is
      // tried until fontconfig reports no more.
      for (int k = 0; FcPatternGetString(f, FC_FAMILY, k, &name) == FcResultMatch; ++k) {
        const std::u16string n = Utf8ToUnicode(reinterpret_cast<const char*>(name));
        if (SameFamily(n, family)) {
          e.Family = n;
          break;
        }
      }
      if (e.Family.empty()) continue;
      // These defaults stay in force when the face gives no plain number for the property.
      int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
      FcPatternGetInteger(f, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(f, FC_SLANT, 0, &slant);
      // Fontconfig has its own weight scale: its regular, 80, becomes 400 and its bold, 200,
      // becomes 700.
      e.Weight = FcWeightToOpenType(weight);
      // Oblique faces count as italic too.
      e.Italic = slant != FC_SLANT_ROMAN;
      r.push_back(e);
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(os);
  FcPatternDestroy(p);
  return r;
}

std::u16string DefaultTrueTypeFamily() {
  std::lock_guard<std::recursive_mutex> lock(FontLock());
  std::u16string r;
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddString(p, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  // FcFontSort expects both substitutions to have been applied. The first also brings in the
  // families the configuration prefers for sans-serif.
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult res;
  // FcFalse turns trimming off. With trimming, a face adding no new characters to those before it
  // would be dropped, and that could be the first TrueType one. Sorting orders faces rather than
  // filtering them, hence the format check in the loop.
  FcFontSet* set = FcFontSort(nullptr, p, FcFalse, nullptr, &res);
  if (set) {
    for (int i = 0; i < set->nfont && r.empty(); ++i) {
      FcChar8* name = nullptr;
      if (IsTrueType(set->fonts[i]) && FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
        r = Utf8ToUnicode(reinterpret_cast<const char*>(name));
    }
    FcFontSetDestroy(set);
  }
  FcPatternDestroy(p);
  return r;
}

namespace {

// The kind of text a family is for as the system's configuration classes it: the first generic
// family ("serif", "sans-serif", "monospace"...) among the families it stands for after
// substitution. Called with the font lock held.
std::string GenericFamilyOf(const std::string& family) {
  std::string r;
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcChar8* name = nullptr;
  for (int k = 0; r.empty() && FcPatternGetString(p, FC_FAMILY, k, &name) == FcResultMatch; ++k) {
    const std::string n = reinterpret_cast<const char*>(name);
    if (n == "serif" || n == "sans-serif" || n == "monospace" || n == "cursive" || n == "fantasy") r = n;
  }
  FcPatternDestroy(p);
  return r;
}

}  // namespace

std::u16string TrueTypeFamilyInPlaceOf(const std::u16string& faceName) {
  if (faceName.empty()) return {};
  std::lock_guard<std::recursive_mutex> lock(FontLock());
  static std::map<std::u16string, std::u16string> found;
  if (auto it = found.find(faceName); it != found.end()) return it->second;
  // The entry is made before the search, so an empty result is remembered as well. Later
  // insertions do not move map elements, so the reference stays good to the end.
  std::u16string& r = found[faceName];
  // The face the screen and the printer draw the name with.
  LOGFONTW lf{};
  lf.lfHeight = -100;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  // LF_FACESIZE is 32, so at most 31 units are copied and the zeroed structure supplies the
  // terminator. A 40-unit name is realised by its first 31, though the map is keyed by all 40.
  std::copy_n(faceName.begin(), std::min<std::size_t>(faceName.size(), LF_FACESIZE - 1), lf.lfFaceName);
  const std::shared_ptr<const TFontInstance> font = TFontInstance::Get(lf);
  // The table tag "glyf" with its first letter in the highest byte: 67 6C 79 66.
  constexpr DWORD glyf = 0x676C7966;
  std::u16string drawn;
  if (font && font->FaceCount() > 0) {
    const TFontFace& f = font->Face(0);
    drawn = f.Family;
    // The null buffer of length 0 asks only whether the table is there. The assignment stores the
    // answer in the map and returns it.
    if (f.GetTable(glyf, 0, nullptr, 0) != GDI_ERROR && !EnumTrueTypeFaces(f.Family).empty()) return r = f.Family;
  }
  // The TrueType families in the system's order for the name (and the face drawn, whose
  // metric-compatible families come early): the first of the name's kind.
  const std::string name8 = UnicodeToUtf8(faceName), drawn8 = UnicodeToUtf8(drawn);
  const std::string kind = GenericFamilyOf(name8);
  FcPattern* p = FcPatternCreate();
  // Order matters: the name asked for comes before the drawn family, so its own substitutes weigh
  // more in the sort.
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(name8.c_str()));
  if (!drawn8.empty()) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(drawn8.c_str()));
  FcPatternAddString(p, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult res;
  if (FcFontSet* set = FcFontSort(nullptr, p, FcFalse, nullptr, &res)) {
    std::set<std::string> asked;  // each family's kind is asked once
    for (int i = 0; i < set->nfont && r.empty(); ++i) {
      FcChar8* family = nullptr;
      if (!IsTrueType(set->fonts[i]) || FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
        continue;
      const std::string f = reinterpret_cast<const char*>(family);
      // insert comes first, so further faces of a family already asked about skip the costly
      // substitution.
      if (asked.insert(f).second && GenericFamilyOf(f) == kind) r = Utf8ToUnicode(f);
    }
    FcFontSetDestroy(set);
  }
  FcPatternDestroy(p);
  return r;
}

bool TrueTypeFaceForCharacter(const std::u16string& faceName, bool bold, bool italic, char32_t c,
                              TTrueTypeFaceEntry& out) {
  // Refused ahead of the map, so such values leave no entries; out is left untouched.
  if (c == 0 || c > 0x10FFFF) return false;
  std::lock_guard<std::recursive_mutex> lock(FontLock());
  // An empty optional records that a search was made and found nothing, as distinct from a key not
  // yet asked.
  static std::map<std::tuple<std::u16string, bool, bool, char32_t>, std::optional<TTrueTypeFaceEntry>> found;
  auto key = std::make_tuple(faceName, bold, italic, c);
  if (auto it = found.find(key); it != found.end()) {
    if (it->second) out = *it->second;
    return it->second.has_value();
  }
  std::optional<TTrueTypeFaceEntry>& r = found[key];
  // The face the screen and the printer draw c with.
  LOGFONTW lf{};
  lf.lfHeight = -100;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::copy_n(faceName.begin(), std::min<std::size_t>(faceName.size(), LF_FACESIZE - 1), lf.lfFaceName);
  const std::shared_ptr<const TFontInstance> font = TFontInstance::Get(lf);
  const int face = font ? font->FaceFor(c) : -1;
  constexpr DWORD glyf = 0x676C7966;
  if (face >= 0 && font->Face(face).GetTable(glyf, 0, nullptr, 0) != GDI_ERROR &&
      !EnumTrueTypeFaces(font->Face(face).Family).empty()) {
    const TFontFace& f = font->Face(face);
    // The style reported is the face's own, not the one asked for: bold text drawn from a regular
    // fallback can come back with weight 400.
    r = TTrueTypeFaceEntry{f.Family, f.Weight, f.Italic};
  } else {
    // Another face with TrueType outlines that has c: of the style asked for when there is one,
    // else the first family in alphabetical order (listings come in no stable order).
    FcPattern* p = FcPatternCreate();
    FcCharSet* cs = FcCharSetCreate();
    FcCharSetAddChar(cs, c);
    // Restricts the listing to faces whose coverage includes c. The pattern holds its own
    // reference, so cs is still released separately below.
    FcPatternAddCharSet(p, FC_CHARSET, cs);
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_FONTFORMAT, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, p, os)) {
      int best = -1;
      for (int i = 0; i < set->nfont; ++i) {
        FcPattern* f = set->fonts[i];
        FcChar8* name = nullptr;
        if (!IsTrueType(f) || FcPatternGetString(f, FC_FAMILY, 0, &name) != FcResultMatch) continue;
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(f, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(f, FC_SLANT, 0, &slant);
        TTrueTypeFaceEntry e{Utf8ToUnicode(reinterpret_cast<const char*>(name)), FcWeightToOpenType(weight),
                             slant != FC_SLANT_ROMAN};
        // Counts style mismatches, 0 to 2, with 600 and up taken as bold. For bold upright, a 700
        // upright face scores 0, a 400 upright 1 and a 400 italic 2.
        const int score = ((e.Weight >= 600) != bold) + (e.Italic != italic);
        // While r is empty the first candidate is taken whatever its score, so the -1 in best is
        // never compared.
        if (!r || score < best || (score == best && e.Family < r->Family)) {
          r = e;
          best = score;
        }
      }
      FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(os);
    FcCharSetDestroy(cs);
    FcPatternDestroy(p);
  }
  if (r) out = *r;
  return r.has_value();
}

std::vector<TFontFamilyEntry> EnumFontFamiliesForCharset(const std::u16string& faceName, BYTE charset) {
  std::vector<TFontFamilyEntry> r;
  std::u16string family;
  if (!faceName.empty()) {
    family = SubstituteFaceName(faceName);
    if (family.empty()) family = faceName;
  }
  // A null language adds no restriction to the pattern below.
  const char* lang = charset == ANSI_CHARSET ? "en" : LangOfCharset(charset);
  // Only a full listing puts a family first; for a named one this stays empty and the sort is
  // purely by name.
  const std::u16string preferred = faceName.empty() ? DefaultTrueTypeFamily() : std::u16string();
  std::lock_guard<std::recursive_mutex> lock(FontLock());
  FcPattern* p = FcPatternCreate();
  const std::string fam = UnicodeToUtf8(family);
  if (!family.empty()) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam.c_str()));
  if (lang) FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
  FcFontSet* set = FcFontList(nullptr, p, os);
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* f = set->fonts[i];
      // The family name asked for, or the face's first one when listing all.
      std::u16string name;
      FcChar8* n = nullptr;
      for (int k = 0; FcPatternGetString(f, FC_FAMILY, k, &n) == FcResultMatch; ++k) {
        std::u16string u = Utf8ToUnicode(reinterpret_cast<const char*>(n));
        if (family.empty() || SameFamily(u, family)) {
          name = u;
          break;
        }
      }
      if (name.empty()) continue;
      const bool tt = IsTrueType(f);
      // Faces of one family merge into one entry under the first spelling met. One TrueType face
      // is enough to set the flag, in whatever order the faces come.
      auto it = std::find_if(r.begin(), r.end(), [&](const TFontFamilyEntry& e) { return SameFamily(e.Family, name); });
      if (it == r.end())
        r.push_back({name, tt});
      else
        it->TrueType = it->TrueType || tt;
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(os);
  FcPatternDestroy(p);
  // Names compare by code unit, so capitals sort before small letters: "Zeta" precedes "alpha".
  std::sort(r.begin(), r.end(), [&](const TFontFamilyEntry& a, const TFontFamilyEntry& b) {
    const bool pa = !preferred.empty() && SameFamily(a.Family, preferred);
    const bool pb = !preferred.empty() && SameFamily(b.Family, preferred);
    if (pa != pb) return pa;
    return a.Family < b.Family;
  });
  return r;
}
