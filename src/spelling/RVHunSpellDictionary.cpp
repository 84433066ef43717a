// Dictionaries of the spelling component: loading through the Hunspell layer, the encoding a
// dictionary reports, and recoding words into it and suggestions out of it.
#include <cstring>
#include <fstream>
#include <utility>

#include "engine/foundation/RVError.h"
#include "engine/foundation/RVStrFuncs.h"
#include "engine/foundation/RVUni.h"
#include "platform/base/HunspellLayer.h"
#include "platform/base/NLS.h"
#include "platform/base/NamedCharset.h"
#include "spelling/RVHunSpell.h"
#include "spelling/RVISO8859.h"
#include "spelling/RVKoi8.h"

namespace rvhunspelldictionary_detail {

constexpr TRVCodePage kCP1251 = 1251;

// The number formed by the characters from position first (1-based) on, at most count of
// them; 0 when they do not form one.
std::uint32_t EncodingNumberAt(const std::string& s, std::size_t first, std::size_t count) {
  if (s.size() < first) return 0;
  const std::string digits = s.substr(first - 1, count);
  if (digits.empty()) return 0;
  std::uint32_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return n;
}

bool EncodingNameStartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The value of an affix file's line of three-letter Key (TRY: the letters the dictionary makes its
// suggestions of; SET: its encoding), as the file holds it; empty when the file has none or
// cannot be read.
std::string AffixValue(const std::string& AffPath, const char* Key) {
  std::ifstream in(AffPath, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 5 || line.compare(0, 3, Key) != 0 || (line[3] != ' ' && line[3] != '\t')) continue;
    const std::size_t first = line.find_first_not_of(" \t", 3);
    const std::size_t last = line.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
  }
  return {};
}

// The encoding the library takes for an affix file without a SET line.
const char* const kDefaultAffixEncoding = "ISO8859-1";

// The letters of Word that tell its alphabet (ASCII digits and punctuation belong to every
// script), and how many of them Alphabet holds.
std::pair<int, int> LettersIn(const TRVUnicodeString& Word, const TRVUnicodeString& Alphabet) {
  int letters = 0, known = 0;
  for (const char16_t c : LowerCaseUnicode(Word)) {
    if (c < 0x80 && (c < u'a' || c > u'z')) continue;
    ++letters;
    if (Alphabet.find(c) != TRVUnicodeString::npos) ++known;
  }
  return {letters, known};
}

}  // namespace rvhunspelldictionary_detail

using namespace rvhunspelldictionary_detail;

void RVHunSpellEncodingOfName(const char* Name, TRVHunSpellEncoding& Encoding, std::uint32_t& Number) {
  const std::string name = Name ? Name : "";
  Number = 0;
  if (name == "UTF-8") {
    Encoding = rvhseUTF8;
  } else if (name == "KOI8-R" || name == "KOI8-U") {
    Encoding = rvhseKOI8;
  } else if (EncodingNameStartsWith(name, "ISO8859-")) {
    Encoding = rvhseISO8859;
    Number = EncodingNumberAt(name, 9, 2);
  } else if (EncodingNameStartsWith(name, "microsoft-cp")) {
    Encoding = rvhseMicrosoftCP;
    Number = EncodingNumberAt(name, 13, 4);
  } else {
    Encoding = rvhseOther;
  }
}

// ---- TDictionary ----------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TDictionary, inherited)

TDictionary::TDictionary(TCollection* collection) : TCollectionItem(collection) {}

TDictionary::~TDictionary() { UnLoad(); }

TRVHunSpell* TDictionary::Speller() const {
  auto* c = dynamic_cast<TDictionaries*>(GetCollection());
  return c ? c->Speller() : nullptr;
}

bool TDictionary::Serves(const TRVUnicodeString& Language) const {
  return FLanguage == Language || std::find(FAliases.begin(), FAliases.end(), Language) != FAliases.end();
}

void TDictionary::AddAlias(const TRVUnicodeString& Language) {
  if (!Serves(Language)) FAliases.push_back(Language);
}

void TDictionary::Assign(TPersistent* Source) {
  if (auto* d = dynamic_cast<TDictionary*>(Source)) {
    UnLoad();
    FLanguage = d->FLanguage;
    return;
  }
  inherited::Assign(Source);
}

void TDictionary::TakeEncoding(const std::string& Name, const std::string& AffPath) {
  FEncodingName = Name;
  RVHunSpellEncodingOfName(FEncodingName.c_str(), FEncoding, FEncodingNumber);
  if (FEncoding == rvhseISO8859) ISO8859PairList(FEncodingNumber);
  // An encoding that neither a table nor a code page number covers is recoded by its name
  // when the platform knows it; otherwise by the system's code page, and words it cannot
  // represent are misspelled.
  FRecodeByName = (FEncoding == rvhseOther || (FEncoding == rvhseISO8859 && !ISO8859PartKnown(FEncodingNumber)) ||
                   (FEncoding == rvhseMicrosoftCP && FEncodingNumber == 0)) &&
                  NamedCharsetKnown(FEncodingName.c_str());
  FAlphabet = LowerCaseUnicode(DecodeWord(AffixValue(AffPath, "TRY")));
}

bool TDictionary::Prepare(const TRVUnicodeString& Language) {
  TRVHunSpell* speller = Speller();
  std::unique_lock<std::recursive_mutex> guard;
  if (speller) guard = std::unique_lock<std::recursive_mutex>(speller->Lock());
  UnLoad();
  if (FLanguage != Language) FAliases.clear();
  FLanguage = Language;
  FAlphabet.clear();
  const TRVUnicodeString dllDir = speller ? speller->GetDllDir() : TRVUnicodeString();
  const TRVUnicodeString dllName =
      speller && !speller->GetDllName().empty() ? speller->GetDllName() : TRVUnicodeString(u"libhunspell-1.7.so.0");
  const TRVUnicodeString folder = speller ? speller->DictFolder() : ProgramFolder();
  const std::string aff = UnicodeToUtf8(folder + Language + u".aff");
  const std::string dic = UnicodeToUtf8(folder + Language + u".dic");
  if (Language.empty() || !HunspellLoadLibrary(dllDir, dllName) || !HunspellFilesUsable(aff.c_str(), dic.c_str())) {
    FLanguage.clear();
    return false;
  }
  try {
    std::string encoding = AffixValue(aff, "SET");
    TakeEncoding(encoding.empty() ? kDefaultAffixEncoding : encoding, aff);
  } catch (...) {
    FLanguage.clear();
    RVRethrowUnlessDataError();
    return false;
  }
  FWaiting = true;
  // A word rejected before may be this one's. (A waiting dictionary that loads later changes no
  // answer: every word its alphabet writes was asked of it.)
  if (speller) speller->ForgetAnswers();
  return true;
}

bool TDictionary::NeededFor(const TRVUnicodeString& Word) const {
  if (FAlphabet.empty()) return true;
  const auto [letters, known] = LettersIn(Word, FAlphabet);
  return known > 0 && 2 * known >= letters;
}

bool TDictionary::HoldsEveryLetterOf(const TRVUnicodeString& Word) const {
  if (FAlphabet.empty()) return false;
  const auto [letters, known] = LettersIn(Word, FAlphabet);
  return known == letters;
}

void TDictionary::LoadWhenNeeded() {
  TRVHunSpell* speller = Speller();
  std::unique_lock<std::recursive_mutex> guard;
  if (speller) guard = std::unique_lock<std::recursive_mutex>(speller->Lock());
  if (!FWaiting) return;
  FWaiting = false;
  // The language stays as it was named (the interface lists it); only the words load.
  const TRVUnicodeString folder = speller ? speller->DictFolder() : ProgramFolder();
  void* handle = nullptr;
  try {
    const std::string aff = UnicodeToUtf8(folder + FLanguage + u".aff");
    const std::string dic = UnicodeToUtf8(folder + FLanguage + u".dic");
    handle = hunspell_initialize(aff.c_str(), dic.c_str());
    if (!handle) return;
    // The library's own reading of the encoding decides, should it differ from the file's line.
    const std::string encoding = hunspell_get_dic_encoding(handle);
    if (encoding != FEncodingName) TakeEncoding(encoding, aff);
    FSpell = handle;
  } catch (...) {
    if (handle && !FSpell) hunspell_uninitialize(handle);
    RVRethrowUnlessDataError();
  }
}

bool TDictionary::Load(const TRVUnicodeString& Language) {
  TRVHunSpell* speller = Speller();
  std::unique_lock<std::recursive_mutex> guard;
  if (speller) guard = std::unique_lock<std::recursive_mutex>(speller->Lock());
  const TRVUnicodeString language = Language.empty() ? FLanguage : Language;
  if (FSpell && FLanguage == language) return true;
  if (language.empty()) {
    UnLoad();
    FAliases.clear();
    FLanguage.clear();
    FAlphabet.clear();
    return true;
  }
  // Named, then its words loaded at once: a dictionary that fails half-way is released and
  // names no language.
  if (!Prepare(language)) return false;
  LoadWhenNeeded();
  if (!FSpell) FLanguage.clear();
  return FSpell != nullptr;
}

void TDictionary::UnLoad() {
  TRVHunSpell* speller = Speller();
  std::unique_lock<std::recursive_mutex> guard;
  if (speller) guard = std::unique_lock<std::recursive_mutex>(speller->Lock());
  if (speller && (FSpell || FWaiting)) speller->ForgetAnswers();
  if (FSpell) hunspell_uninitialize(FSpell);
  FSpell = nullptr;
  FWaiting = false;
}

void TDictionary::SetActive(bool Value) {
  if (Value)
    Load(FLanguage);
  else
    UnLoad();
}

bool TDictionary::EncodeWord(const TRVUnicodeString& Word, TRVRawByteString& Bytes) const {
  Bytes.clear();
  if (FRecodeByName) return UnicodeToNamedCharset(FEncodingName.c_str(), Word, Bytes);
  switch (FEncoding) {
    case rvhseUTF8: Bytes = UnicodeToUtf8(Word); return true;
    case rvhseKOI8:
      if (!TryUnicodeToAnsiCP(kCP1251, Word, Bytes)) return false;
      ConvertCP1251ToKOI8R(Bytes);
      return true;
    case rvhseISO8859: return UnicodeToISO8859(FEncodingNumber, Word, Bytes);
    case rvhseMicrosoftCP: return TryUnicodeToAnsiCP(FEncodingNumber, Word, Bytes);
    case rvhseOther: break;
  }
  return TryUnicodeToAnsiCP(GetACP(), Word, Bytes);
}

TRVUnicodeString TDictionary::DecodeWord(const TRVRawByteString& Bytes) const {
  TRVUnicodeString s;
  if (FRecodeByName) {
    NamedCharsetToUnicode(FEncodingName.c_str(), Bytes, s);
    return s;
  }
  switch (FEncoding) {
    case rvhseUTF8: return UTF8ToUnicode(Bytes);
    case rvhseKOI8: {
      TRVRawByteString cp1251 = Bytes;
      ConvertKOI8RToCP1251(cp1251);
      return AnsiToUnicodeCP(kCP1251, cp1251);
    }
    case rvhseISO8859: ISO8859ToUnicode(FEncodingNumber, Bytes, s); return s;
    case rvhseMicrosoftCP: return AnsiToUnicodeCP(FEncodingNumber, Bytes);
    case rvhseOther: break;
  }
  return AnsiToUnicodeCP(GetACP(), Bytes);
}

bool TDictionary::Spell(const TRVUnicodeString& Word) const {
  if (Word.size() < 2) return true;
  if (!FSpell) return false;
  // The word goes to the library zero-terminated: one holding a zero would be checked cut short.
  if (Word.find(u'\0') != TRVUnicodeString::npos) return false;
  TRVRawByteString bytes;
  if (!EncodeWord(Word, bytes)) return false;
  FAsked.fetch_add(1, std::memory_order_relaxed);
  return (hunspell_spell(FSpell, bytes.c_str()) & 0xFF) != 0;
}

void TDictionary::Suggest(const TRVUnicodeString& Word, TStrings& Suggestions) const {
  if (!FSpell || Word.size() < 2 || Word.find(u'\0') != TRVUnicodeString::npos) return;
  TRVRawByteString bytes;
  if (!EncodeWord(Word, bytes)) return;
  char** list = nullptr;
  const int n = hunspell_suggest(FSpell, bytes.c_str(), &list);
  Suggestions.BeginUpdate();
  try {
    for (int i = 0; i < n; ++i) {
      if (!list[i]) continue;
      const TRVUnicodeString s = DecodeWord(TRVRawByteString(list[i]));
      if (!s.empty() && Suggestions.IndexOf(s) < 0) Suggestions.Add(s);
    }
  } catch (...) {
    hunspell_suggest_free(FSpell, list, n);
    Suggestions.EndUpdate();
    throw;
  }
  hunspell_suggest_free(FSpell, list, n);
  Suggestions.EndUpdate();
}

bool TDictionary::WritesWord(const TRVUnicodeString& Word) const {
  if (FAlphabet.empty()) return true;
  const auto [letters, known] = LettersIn(Word, FAlphabet);
  return 2 * known >= letters && (known > 0 || letters == 0);
}

// ---- TDictionaries --------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TDictionaries, inherited)

TDictionaries::TDictionaries(TRVHunSpell* speller)
    : TOwnedCollection(speller, &NewCollectionItem<TDictionary>), FSpeller(speller) {}

void TDictionaries::AssignTo(TPersistent* Dest) {
  if (auto* list = dynamic_cast<TStrings*>(Dest)) {
    list->BeginUpdate();
    list->Clear();
    for (int i = 0; i < Count(); ++i) list->Add(Items(i)->GetLanguage());
    list->EndUpdate();
    return;
  }
  inherited::AssignTo(Dest);
}
