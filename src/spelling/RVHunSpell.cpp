// The spelling component: the word lists, the dictionaries of a folder and the user word list.
#include "spelling/RVHunSpell.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <vector>

#include "engine/foundation/RVError.h"
#include "engine/foundation/RVSafeSave.h"
#include "engine/foundation/RVStrFuncs.h"
#include "platform/base/HunspellLayer.h"
#include "platform/base/RuntimeFolder.h"
#include "platform/base/SafeRead.h"
#include "spelling/RVSpellStartUp.h"

namespace rvhunspell_detail {

using TGuard = std::lock_guard<std::recursive_mutex>;

// The user's data folder of the program, where the user word list lives by default.
const char16_t* const kUserDataSubfolder = u"tavrelopad";

enum class TWordFile { Absent, Read, Damaged };

// A user word list of more bytes than this is no list a person made (some 800,000 words).
constexpr std::uint64_t kMaxWordFileBytes = 16 << 20;

// Reads a user word list file (UTF-16 little-endian, one word a line) into Words. The file is read
// as the settings are: a pipe at the name is not waited on; one another user could change is not
// read; what is no plain file or is too large is set aside (told once) and the list starts empty.
TWordFile ReadWordFile(const TRVUnicodeString& Path, TStringList& Words) {
  const std::string path = UnicodeToUtf8(Path);
  std::string bytes;
  const TFileReadResult r = ReadOwnFile(path, kMaxWordFileBytes, bytes, ".damaged");
  if (r.Result == TFileRead::Missing || !r.Aside.empty()) return TWordFile::Absent;
  if (r.Result != TFileRead::Read) return TWordFile::Damaged;
  if (bytes.size() % 2 != 0) return TWordFile::Damaged;
  std::u16string text(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  if (!text.empty() && text[0] == u'\xFEFF') text.erase(0, 1);  // a byte-order mark another editor left
  TStringList lines;
  lines.SetText(text);
  Words.BeginUpdate();
  for (int i = 0; i < lines.Count(); ++i)
    if (!lines[i].empty()) Words.Add(lines[i]);
  Words.EndUpdate();
  return TWordFile::Read;
}

// The list as UTF-16 little-endian text, every line followed by CR LF, without a byte-order mark.
std::string WordFileBytes(const TStringList& Words) {
  std::string bytes;
  for (int i = 0; i < Words.Count(); ++i) {
    for (char16_t c : Words[i] + u"\r\n") {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
  }
  return bytes;
}

// Whether two language names ("en_US", "en-GB", "en") name the same language, whatever the
// country.
bool SameLanguage(const TRVUnicodeString& A, const TRVUnicodeString& B) {
  const auto primary = [](const TRVUnicodeString& s) { return LowerCaseUnicode(s.substr(0, s.find_first_of(u"_-"))); };
  return !A.empty() && !B.empty() && primary(A) == primary(B);
}

}  // namespace rvhunspell_detail

using namespace rvhunspell_detail;

const TClassInfo& TRVHunSpell::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TRVHunSpell>(u"TRVHunSpell", &inherited::StaticClassInfo())
          .Object(u"Dictionaries", &TRVHunSpell::GetDictionaries)
          .String(u"DictDir", &TRVHunSpell::GetDictDir, &TRVHunSpell::SetDictDir)
          .String(u"DllName", &TRVHunSpell::GetDllName, &TRVHunSpell::SetDllName)
          .String(u"DllDir", &TRVHunSpell::GetDllDir, &TRVHunSpell::SetDllDir)
          .Enum(u"SpellFormStyle", &TRVHunSpell::GetSpellFormStyle, &TRVHunSpell::SetSpellFormStyle,
                {u"rvhfClassic", u"rvhfMSWord"}, rvhfClassic)
          .String(u"CustomDictionaryFileName", &TRVHunSpell::GetCustomDictionaryFileName,
                  &TRVHunSpell::SetCustomDictionaryFileName)
          .Boolean(u"Active", &TRVHunSpell::GetActive, &TRVHunSpell::SetActive)
          .Build();
  return info;
}

TRVHunSpell::TRVHunSpell(TComponent* AOwner)
    : TComponent(AOwner),
      FItems(std::make_unique<TDictionaries>(this)),
      FReplaceFrom(std::make_unique<TStringList>()),
      FReplaceTo(std::make_unique<TStringList>()),
      FIgnore(std::make_unique<TStringList>()),
      FCustomDic(std::make_unique<TStringList>()) {
  FIgnore->SetSorted(/*value=*/true);
  FIgnore->CaseSensitive = true;
  FCustomDic->SetSorted(/*value=*/true);
  FCustomDic->CaseSensitive = true;
}

TRVHunSpell::~TRVHunSpell() {
  // The list is written only when it was read or changed: a component that never read the
  // file must not replace (or delete) the words another one stored there.
  if (FCustomDicLoaded || FCustomDicChanged) SaveCustomDic();
  TGuard guard(FLock);
  FItems->Clear();
}

bool TRVHunSpell::Spell(const TRVUnicodeString& Word, const TRVUnicodeString& Language) {
  if (Word.size() < 2) return true;
  TGuard guard(FLock);
  int index;
  if (FIgnore->Find(Word, index) || FCustomDic->Find(Word, index)) return true;
  if (!Language.empty()) return SpellIn(Word, Language);
  // A word met before has its answer: a text repeats its words, and a word every dictionary
  // rejects is the dearest to ask again.
  if (const auto known = FAnswers.find(Word); known != FAnswers.end()) return known->second;
  const bool correct = SpellIn(Word, Language);
  if (FAnswers.size() >= kMaxAnswers) FAnswers.clear();
  FAnswers.emplace(Word, correct);
  return correct;
}

bool TRVHunSpell::SpellIn(const TRVUnicodeString& Word, const TRVUnicodeString& Language) {
  // A dictionary of the language named, or any without one.
  const auto asked = [&Language](const TDictionary* d) { return Language.empty() || d->Serves(Language); };
  for (int i = 0; i < FItems->Count(); ++i)
    if (asked(FItems->Items(i)) && FItems->Items(i)->Spell(Word)) return true;
  // The loaded dictionaries reject the word: every waiting one of the language, or without one
  // every waiting one whose alphabet writes the word, loads and is asked (those of the preferred
  // languages first) until one accepts it. A word is rejected only when every dictionary that
  // might accept it has answered, whichever of them earlier words happened to load.
  std::vector<TDictionary*> waiting;
  for (int i = 0; i < FItems->Count(); ++i)
    if (FItems->Items(i)->GetWaiting() && asked(FItems->Items(i))) waiting.push_back(FItems->Items(i));
  std::stable_sort(waiting.begin(), waiting.end(),
                   [this](const TDictionary* a, const TDictionary* b) { return PreferenceOf(a) < PreferenceOf(b); });
  for (TDictionary* d : waiting) {
    if (Language.empty() && !d->NeededFor(Word)) continue;
    d->LoadWhenNeeded();
    if (d->Spell(Word)) return true;
  }
  if (!Language.empty()) return false;
  // A word without letters (digits) is answered by the first of them when none is loaded yet:
  // every alphabet writes it, and none calls for its dictionary.
  for (int i = 0; i < FItems->Count(); ++i)
    if (FItems->Items(i)->GetActive()) return false;
  for (TDictionary* d : waiting) {
    if (!d->GetWaiting() || !d->WritesWord(Word) || d->NeededFor(Word)) continue;
    d->LoadWhenNeeded();
    return d->Spell(Word);
  }
  return false;
}

int TRVHunSpell::PreferenceOf(const TDictionary* Dictionary) const {
  for (std::size_t k = 0; k < FPreferredLanguages.size(); ++k)
    if (Dictionary->Serves(FPreferredLanguages[k]) || SameLanguage(Dictionary->GetLanguage(), FPreferredLanguages[k]))
      return static_cast<int>(k);
  return static_cast<int>(FPreferredLanguages.size());
}

void TRVHunSpell::ForgetAnswers() {
  TGuard guard(FLock);
  FAnswers.clear();
}

bool TRVHunSpell::LoadWaitingFor(const TRVUnicodeString& Word, const TRVUnicodeString& Language) {
  TGuard guard(FLock);
  bool loaded = false;
  for (int i = 0; i < FItems->Count(); ++i) {
    TDictionary* d = FItems->Items(i);
    if (!d->GetWaiting()) continue;
    if (!(Language.empty() ? d->NeededFor(Word) : d->Serves(Language) || SameLanguage(d->GetLanguage(), Language)))
      continue;
    d->LoadWhenNeeded();
    loaded = loaded || d->GetActive();
  }
  return loaded;
}

void TRVHunSpell::Suggest(const TRVUnicodeString& Word, TStrings& Suggestions, const TRVUnicodeString& Language) {
  TGuard guard(FLock);
  Suggestions.Clear();
  LoadWaitingFor(Word, Language);
  for (int i = 0; i < FItems->Count(); ++i) {
    const TDictionary* d = FItems->Items(i);
    if (!Language.empty() && !d->Serves(Language)) continue;
    d->Suggest(Word, Suggestions);
  }
}

int TRVHunSpell::Suggest(const TRVUnicodeString& Word, TStrings& Suggestions, const TRVSpellContext& Context) {
  TGuard guard(FLock);
  Suggestions.Clear();
  // The dictionaries waiting for the word's alphabet or the document's language join in.
  LoadWaitingFor(Word, TRVUnicodeString());
  if (!Context.Language.empty()) LoadWaitingFor(Word, Context.Language);
  // What tells each dictionary's claim on the word, compared in this order.
  struct TClaim {
    const TDictionary* Dictionary;
    bool Language;  // serves the language the document gives
    bool Script;    // its alphabet writes the word
    int Accepted;   // neighbours it accepts
    int Preferred;  // position of its language among the preferred ones
    auto Key() const { return std::make_tuple(Language, Script, Accepted, -Preferred); }
  };
  std::vector<TClaim> claims;
  for (int i = 0; i < FItems->Count(); ++i) {
    const TDictionary* d = FItems->Items(i);
    if (!d->GetActive()) continue;
    TClaim c{d, false, d->WritesWord(Word), 0, 0};
    if (!Context.Language.empty())
      c.Language = d->Serves(Context.Language) || SameLanguage(d->GetLanguage(), Context.Language);
    for (const TRVUnicodeString& n : Context.Neighbours)
      if (n.size() >= 2 && d->Spell(n)) ++c.Accepted;
    c.Preferred = PreferenceOf(d);
    claims.push_back(c);
  }
  std::stable_sort(claims.begin(), claims.end(), [](const TClaim& a, const TClaim& b) { return a.Key() > b.Key(); });
  // The word's own language suggests: another's words are no corrections of it. Only when its
  // dictionaries have nothing to offer do the others speak, none of them the word's language.
  for (const TClaim& c : claims)
    if (c.Key() == claims.front().Key()) c.Dictionary->Suggest(Word, Suggestions);
  if (Suggestions.Count() > 0) return Suggestions.Count();
  for (const TClaim& c : claims)
    if (c.Key() != claims.front().Key()) c.Dictionary->Suggest(Word, Suggestions);
  return 0;
}

void TRVHunSpell::SetPreferredLanguages(const std::vector<TRVUnicodeString>& Value) {
  TGuard guard(FLock);
  FPreferredLanguages = Value;
}

TRVUnicodeString TRVHunSpell::DictFolder() const {
  TRVUnicodeString folder = FDictDir;
  if (folder.empty() || folder[0] != u'/') folder = ProgramFolder() + folder;
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
  return folder;
}

void TRVHunSpell::LoadAllDictionaries() {
  TGuard guard(FLock);
  LoadFolderDictionaries(nullptr, rvdlNow);
  LoadCustomDic();
}

bool TRVHunSpell::LoadDictionaries(const std::vector<TRVUnicodeString>& Languages, TRVDictionaryLoad When) {
  TGuard guard(FLock);
  const auto wanted = [&Languages](const TRVUnicodeString& Language) {
    return std::any_of(Languages.begin(), Languages.end(),
                       [&Language](const TRVUnicodeString& l) { return l == Language || SameLanguage(l, Language); });
  };
  const bool added = LoadFolderDictionaries(wanted, When);
  if (!FCustomDicLoaded) LoadCustomDic();
  return added;
}

bool TRVHunSpell::LoadFolderDictionaries(const std::function<bool(const TRVUnicodeString&)>& Wanted,
                                         TRVDictionaryLoad When) {
  namespace fs = std::filesystem;
  const fs::path folder = UnicodeToUtf8(DictFolder());
  // The files a language names, as the file system resolves them: languages whose .dic and .aff
  // are links to the same files are one dictionary, loaded once and serving every name.
  auto filesOf = [&folder](const TRVUnicodeString& language) {
    std::string key;
    for (const char* ext : {".dic", ".aff"}) {
      const fs::path p = folder / (UnicodeToUtf8(language) + ext);
      std::error_code ec;
      const fs::path real = fs::canonical(p, ec);
      key += (ec ? p : real).string();
      key += '\n';
    }
    return key;
  };
  struct TFound {
    TRVUnicodeString Language;
    bool Link;  // the .dic file is a symbolic link
  };
  std::vector<TFound> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dic") == 0) {
      std::error_code linkError;
      found.push_back({Utf8ToUnicode(name.substr(0, name.size() - 4)), it->is_symlink(linkError)});
    }
  }
  // Only the languages asked for; when the folder serves none of them, every one it has, so that
  // a machine without a dictionary of those languages still checks in the languages it has.
  if (Wanted && std::any_of(found.begin(), found.end(), [&Wanted](const TFound& f) { return Wanted(f.Language); }))
    std::erase_if(found, [&Wanted](const TFound& f) { return !Wanted(f.Language); });
  // The listing order of a folder is arbitrary; the order of the names keeps checks repeatable.
  // Real files come before links to them, so a dictionary is known by its own name.
  std::sort(found.begin(), found.end(), [](const TFound& a, const TFound& b) {
    return a.Link != b.Link ? !a.Link : a.Language < b.Language;
  });
  // A dictionary waiting for its first word counts as loaded.
  const auto inUse = [](const TDictionary* d) { return d->GetActive() || d->GetWaiting(); };
  std::vector<std::pair<std::string, TDictionary*>> loadedFiles;
  for (int i = 0; i < FItems->Count(); ++i)
    if (inUse(FItems->Items(i))) loadedFiles.emplace_back(filesOf(FItems->Items(i)->GetLanguage()), FItems->Items(i));
  bool added = false;
  for (const TFound& f : found) {
    // A language loaded already (an earlier call) is not loaded twice.
    bool loaded = false;
    for (int i = 0; i < FItems->Count() && !loaded; ++i)
      loaded = inUse(FItems->Items(i)) && FItems->Items(i)->Serves(f.Language);
    if (loaded) continue;
    const std::string files = filesOf(f.Language);
    const auto same = std::find_if(loadedFiles.begin(), loadedFiles.end(),
                                   [&files](const auto& l) { return l.first == files; });
    if (same != loadedFiles.end()) {
      same->second->AddAlias(f.Language);
      continue;
    }
    TDictionary* d = FItems->Add();
    if (When == rvdlWhenNeeded ? !d->Prepare(f.Language) : !d->Load(f.Language) || !d->GetActive()) {
      FItems->Delete(d->GetIndex());
    } else {
      loadedFiles.emplace_back(files, d);
      added = true;
    }
  }
  return added;
}

void TRVHunSpell::AddToIgnoreList(const TRVUnicodeString& Word) {
  TGuard guard(FLock);
  FIgnore->Add(Word);
}

void TRVHunSpell::AddToDictionary(const TRVUnicodeString& Word) {
  TGuard guard(FLock);
  FCustomDic->Add(Word);
  FCustomDicChanged = true;
  // Stored at once: the program may end without destroying the component.
  SaveCustomDic();
}

TRVUnicodeString TRVHunSpell::CustomDicPath() const {
  const TRVUnicodeString name =
      FCustomDictionaryFileName.empty() ? TRVUnicodeString(u"customdic.txt") : FCustomDictionaryFileName;
  if (name[0] == u'/') return name;
  TRVUnicodeString folder = UserDataFolder(kUserDataSubfolder);
  if (folder.empty()) folder = ProgramFolder();
  return folder + name;
}

bool TRVHunSpell::LoadCustomDic() {
  TGuard guard(FLock);
  TStringList words;
  words.SetSorted(/*value=*/true);
  words.CaseSensitive = true;
  TWordFile result;
  try {
    result = ReadWordFile(CustomDicPath(), words);
  } catch (...) {
    RVRethrowUnlessDataError();
    result = TWordFile::Damaged;
  }
  if (result == TWordFile::Absent) {
    FCustomDicLoaded = true;
    return true;
  }
  FCustomDic->Clear();
  if (result == TWordFile::Damaged) {
    // Reported by the result; the file stays as it is until the list is written again, and
    // then it is kept aside (SaveCustomDic).
    FCustomDicDamaged = true;
    FCustomDicLoaded = true;
    return false;
  }
  FCustomDic->AddStrings(words);
  FCustomDicLoaded = true;
  return true;
}

bool TRVHunSpell::SaveCustomDic() {
  TGuard guard(FLock);
  const TRVUnicodeString path = CustomDicPath();
  const std::filesystem::path file(UnicodeToUtf8(path));
  std::error_code ec;
  if (FCustomDicDamaged) {
    // The damaged file is copied aside once, so that what it held can still be recovered.
    std::filesystem::path aside = file;
    aside += ".damaged";
    if (std::filesystem::exists(file, ec) &&
        !std::filesystem::copy_file(file, aside, std::filesystem::copy_options::overwrite_existing, ec))
      return false;
    FCustomDicDamaged = false;
  } else if (!FCustomDicLoaded) {
    // Words stored by another component since are kept: the file's words join the list.
    TStringList stored;
    stored.SetSorted(/*value=*/true);
    stored.CaseSensitive = true;
    if (ReadWordFile(path, stored) == TWordFile::Damaged) {
      FCustomDicDamaged = true;
      return SaveCustomDic();
    }
    FCustomDic->AddStrings(stored);
    FCustomDicLoaded = true;
  }
  if (FCustomDic->Count() == 0) {
    std::filesystem::remove(file, ec);
    return !ec;
  }
  // Only where no other user can change the folders or the file.
  if (!MakeSafeFolders(file.parent_path().string()) || !IsSafeFile(file.string())) return false;
  const std::string bytes = WordFileBytes(*FCustomDic);
  return RVSaveFileSafely(path, [&bytes](TStream* s) {
    s->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return true;
  });
}

bool TRVHunSpell::FindReplacement(const TRVUnicodeString& Word, TRVUnicodeString& ReplaceTo) {
  TGuard guard(FLock);
  const int i = FReplaceFrom->IndexOf(Word);
  if (i < 0 || i >= FReplaceTo->Count()) return false;
  ReplaceTo = FReplaceTo->Get(i);
  return true;
}

void TRVHunSpell::AddReplacement(const TRVUnicodeString& Word, const TRVUnicodeString& ReplaceTo) {
  TGuard guard(FLock);
  const int i = FReplaceFrom->IndexOf(Word);
  if (i >= 0 && i < FReplaceTo->Count()) {
    FReplaceTo->Put(i, ReplaceTo);
    return;
  }
  FReplaceFrom->Add(Word);
  FReplaceTo->Add(ReplaceTo);
}

void TRVHunSpell::SetDictionaries(TDictionaries* Value) {
  TGuard guard(FLock);
  FItems->Assign(Value);
}

void TRVHunSpell::SetDictDir(const TRVUnicodeString& Value) {
  TGuard guard(FLock);
  if (Value == FDictDir) return;
  FDictDir = Value;
  for (int i = 0; i < FItems->Count(); ++i) FItems->Items(i)->UnLoad();
}

bool TRVHunSpell::GetActive() const {
  TGuard guard(FLock);
  for (int i = 0; i < FItems->Count(); ++i)
    if (!FItems->Items(i)->GetActive() && !FItems->Items(i)->GetWaiting()) return false;
  return true;
}

void TRVHunSpell::SetActive(bool Value) {
  TGuard guard(FLock);
  for (int i = 0; i < FItems->Count(); ++i) FItems->Items(i)->SetActive(Value);
}

void RegisterSpelling() { RegisterClass(TRVHunSpell::StaticClassInfo()); }
