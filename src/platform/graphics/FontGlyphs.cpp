/*
 * Answers which installed font families cover given characters, from a table built out of
 * fontconfig's list on the first question. The public functions take one lock and reach the table
 * through Find, which tries the family's own name and then its substitute. FontFamilyWithGlyphs
 * also keeps its answers in a second map under the same lock. ForgetFontCoverage drops both, and
 * the next question builds them again.
 */
#include "platform/graphics/FontGlyphs.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/base/SysUtils.h"
#include "platform/graphics/FontEngine.h"

namespace {

// The characters of a family as pages of 256 bits (fontconfig's own layout), copied out of
// fontconfig so that nothing of its caches is held.
struct TCoverage {
  // The key is the character shifted right by 8, and the eight words hold 32 characters each.
  // U+20AC is on page 0x20, in word 5, bit 12.
  std::unordered_map<FcChar32, std::array<FcChar32, 8>> Pages;
  bool Symbol = false;
  bool Has(char32_t C) const {
    auto It = Pages.find(static_cast<FcChar32>(C) >> 8);
    return It != Pages.end() && ((It->second[(C >> 5) & 7] >> (C & 31)) & 1);
  }
  // Merges by OR, so faces of one family add up to their union. A page seen for the first time
  // starts as zeros, because the map value-initialises it.
  void Add(const FcCharSet* Chars) {
    FcChar32 Map[FC_CHARSET_MAP_SIZE];
    FcChar32 Next = 0;
    for (FcChar32 Base = FcCharSetFirstPage(Chars, Map, &Next); Base != FC_CHARSET_DONE;
         Base = FcCharSetNextPage(Chars, Map, &Next)) {
      auto& Page = Pages[Base >> 8];
      for (int i = 0; i < FC_CHARSET_MAP_SIZE; ++i) Page[static_cast<std::size_t>(i)] |= Map[i];
    }
  }
};

// Guards both maps. The helpers that read them take no lock themselves: it is not recursive, so
// their callers must already hold it.
std::mutex GCoverageLock;
std::map<std::u16string, std::unique_ptr<TCoverage>>* GCoverage = nullptr;

std::u16string Key(const std::u16string& Family) { return LowerCaseAscii(Family); }

std::map<std::u16string, std::unique_ptr<TCoverage>>& Coverage() {
  if (GCoverage) return *GCoverage;
  GCoverage = new std::map<std::u16string, std::unique_ptr<TCoverage>>();
  FcPattern* All = FcPatternCreate();
  // The empty pattern matches every font, and the object set names the properties to be listed for
  // each.
  FcObjectSet* Wanted = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, FC_CAPABILITY, nullptr);
  FcFontSet* Set = FcFontList(nullptr, All, Wanted);
  for (int i = 0; Set && i < Set->nfont; ++i) {
    FcPattern* P = Set->fonts[i];
    FcCharSet* Chars = nullptr;
    if (FcPatternGetCharSet(P, FC_CHARSET, 0, &Chars) != FcResultMatch) continue;
    // A face with a symbol character map offers its glyphs at U+F020..U+F0FF.
    const bool Symbol = FcCharSetHasChar(Chars, 0xF041) && !FcCharSetHasChar(Chars, 'A');
    FcChar8* Name = nullptr;
    // A face can carry several family names, and each name gets its own entry with the face's
    // characters.
    for (int n = 0; FcPatternGetString(P, FC_FAMILY, n, &Name) == FcResultMatch; ++n) {
      auto& Entry = (*GCoverage)[Key(Utf8ToUnicode(reinterpret_cast<const char*>(Name)))];
      if (!Entry) {
        Entry = std::make_unique<TCoverage>();
        Entry->Symbol = Symbol;
      } else {
        // One face with an ordinary character map is enough to make the whole family count as
        // non-symbol.
        Entry->Symbol = Entry->Symbol && Symbol;
      }
      Entry->Add(Chars);
    }
  }
  if (Set) FcFontSetDestroy(Set);
  FcObjectSetDestroy(Wanted);
  FcPatternDestroy(All);
  return *GCoverage;
}

// The pointer belongs to the table and is good only while the caller holds the lock, since
// ForgetFontCoverage deletes the entries.
const TCoverage* Find(const std::u16string& Family) {
  auto& Map = Coverage();
  auto It = Map.find(Key(Family));
  if (It == Map.end()) It = Map.find(Key(SubstituteFaceName(Family)));
  return It == Map.end() ? nullptr : It->second.get();
}

}  // namespace

bool FontFamilyHasGlyph(const std::u16string& Family, char32_t C) {
  std::lock_guard<std::mutex> Guard(GCoverageLock);
  const TCoverage* Cov = Find(Family);
  return Cov && Cov->Has(C);
}

bool FontFamilyIsSymbol(const std::u16string& Family) {
  std::lock_guard<std::mutex> Guard(GCoverageLock);
  const TCoverage* Cov = Find(Family);
  return Cov && Cov->Symbol;
}

std::u16string InstalledFontFamily(const std::u16string& Family) {
  std::lock_guard<std::mutex> Guard(GCoverageLock);
  auto& Map = Coverage();
  if (Map.count(Key(Family))) return Family;
  const std::u16string Substitute = SubstituteFaceName(Family);
  if (Map.count(Key(Substitute))) return Substitute;
  return {};
}

int FindFamilyWithGlyph(const std::vector<std::u16string>& Families, int Start, char32_t C, bool SymbolOnly) {
  const int n = static_cast<int>(Families.size());
  if (n == 0) return -1;
  std::lock_guard<std::mutex> Guard(GCoverageLock);
  // An out-of-range Start becomes the last index, so the search begins at 0.
  if (Start < 0 || Start >= n) Start = n - 1;
  for (int k = 1; k <= n; ++k) {
    // With three families and Start 1 the order is 2, 0, 1.
    const int i = (Start + k) % n;
    const TCoverage* Cov = Find(Families[i]);
    if (!Cov) continue;
    if (SymbolOnly ? Cov->Symbol : (!Cov->Symbol && Cov->Has(C))) return i;
  }
  return -1;
}

namespace {

std::map<std::pair<std::u16string, std::u32string>, std::u16string>* GFamiliesWithGlyphs = nullptr;

// Symbol families are refused even when they have the characters. An empty Chars is satisfied by
// any other family in the table.
bool HasAll(const TCoverage* Cov, const std::u32string& Chars) {
  if (!Cov || Cov->Symbol) return false;
  for (char32_t c : Chars)
    if (!Cov->Has(c)) return false;
  return true;
}

}  // namespace

std::u16string FontFamilyWithGlyphs(const std::u16string& Preferred, const std::u32string& Chars) {
  std::lock_guard<std::mutex> Guard(GCoverageLock);
  if (!GFamiliesWithGlyphs)
    GFamiliesWithGlyphs = new std::map<std::pair<std::u16string, std::u32string>, std::u16string>();
  // Preferred is compared without regard to ASCII case, so a kept answer has the spelling of
  // whoever asked first.
  const auto key = std::make_pair(Key(Preferred), Chars);
  if (auto it = GFamiliesWithGlyphs->find(key); it != GFamiliesWithGlyphs->end()) return it->second;
  std::u16string found;
  if (HasAll(Find(Preferred), Chars)) {
    found = Coverage().count(Key(Preferred)) ? Preferred : SubstituteFaceName(Preferred);
  } else {
    FcPattern* p = FcPatternCreate();
    FcCharSet* cs = FcCharSetCreate();
    for (char32_t c : Chars) FcCharSetAddChar(cs, static_cast<FcChar32>(c));
    FcPatternAddCharSet(p, FC_CHARSET, cs);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    // FcFalse turns trimming off, so fonts that add no new characters to those before them stay in
    // the list.
    FcFontSet* sorted = FcFontSort(nullptr, p, FcFalse, nullptr, &result);
    for (int i = 0; sorted && i < sorted->nfont && found.empty(); ++i) {
      FcChar8* format = nullptr;
      FcChar8* family = nullptr;
      if (FcPatternGetString(sorted->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch ||
          std::string(reinterpret_cast<const char*>(format)) != "TrueType" ||
          FcPatternGetString(sorted->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
        continue;
      const std::u16string name = Utf8ToUnicode(reinterpret_cast<const char*>(family));
      // The sort only ranks candidates and may return fonts lacking some of the characters, hence
      // the check against the table.
      if (HasAll(Find(name), Chars)) found = name;
    }
    if (sorted) FcFontSetDestroy(sorted);
    FcCharSetDestroy(cs);
    FcPatternDestroy(p);
  }
  (*GFamiliesWithGlyphs)[key] = found;
  return found;
}

void ForgetFontCoverage() {
  std::lock_guard<std::mutex> Guard(GCoverageLock);
  delete GCoverage;
  GCoverage = nullptr;
  delete GFamiliesWithGlyphs;
  GFamiliesWithGlyphs = nullptr;
}
