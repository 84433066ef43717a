#include "platform/graphics/FontMatches.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/graphics/FontEngine.h"
#include "platform/graphics/KeptFiles.h"

using fontmatch_detail::TFontMatch;

namespace {

constexpr std::string_view Magic = "TVRFONTMATCHES 1\n";
constexpr std::size_t MaxKept = 4096;
constexpr std::uint64_t MaxFileBytes = 1024 * 1024;

struct TStore {
  std::string File;     // empty: nothing is kept
  std::string Version;  // the program's: how it asks may change between versions
  bool Read = false;    // the kept file was read (or found not to apply) for this process
  std::string Stamp;    // the configuration's stamp, made when the file is read
  std::unordered_map<std::u16string, TFontMatch> Matches;
  std::unordered_set<std::u16string> Used;  // asked for in this process
  bool Dirty = false;
  TKeptFileSaver Saver{[] { SaveKeptFontMatches(); }};
  long long Asked = 0;
};

TStore& Store() {
  static TStore* store = new TStore();
  return *store;
}

// A file or folder as its time, node and size tell it; nothing of one that is missing (the
// configuration names folders of the home folder that few have: their absence reads no fonts
// wherever the home folder is).
void AddStat(std::string& Out, const char* Path, bool WithSize) {
  struct stat st {};
  if (::stat(Path, &st) != 0) return;
  Out += Path;
  Out += '\t' + std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec) + '\t' +
         std::to_string(st.st_ino);
  if (WithSize) Out += '\t' + std::to_string(st.st_size);
  Out += '\n';
}

void AddStrings(std::string& Out, FcStrList* List, bool Stat, bool WithSize) {
  if (!List) return;
  for (FcChar8* s = FcStrListNext(List); s; s = FcStrListNext(List)) {
    if (Stat) {
      AddStat(Out, reinterpret_cast<const char*>(s), WithSize);
    } else {
      Out += reinterpret_cast<const char*>(s);
      Out += '\n';
    }
  }
  FcStrListDone(List);
}

// Everything of the configuration's state that its choice for a request depends on beside the
// request itself: what the configuration was read from, the fonts it found and the defaults it
// adds to every request. Kept whole (some kB) and compared as it stands.
std::string ConfigurationStamp(const std::string& Version) {
  FcConfig* config = FcConfigGetCurrent();
  std::string s = "program " + Version + "\nversion " + std::to_string(FcGetVersion()) + '\n';
  if (const FcChar8* root = FcConfigGetSysRoot(config))
    s += std::string("root ") + reinterpret_cast<const char*>(root) + '\n';
  s += "files\n";
  AddStrings(s, FcConfigGetConfigFiles(config), /*Stat=*/true, /*WithSize=*/true);
  s += "folders\n";
  AddStrings(s, FcConfigGetFontDirs(config), /*Stat=*/true, /*WithSize=*/false);
  for (const FcSetName which : {FcSetSystem, FcSetApplication}) {
    s += "fonts\n";
    const FcFontSet* set = FcConfigGetFonts(config, which);
    for (int i = 0; set && i < set->nfont; ++i) {
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
      s += std::to_string(index) + '\t';
      // A file written anew in its place (its folder's time unchanged) is told by its own.
      AddStat(s, reinterpret_cast<const char*>(file), /*WithSize=*/true);
    }
  }
  s += "languages\n";
  if (FcStrSet* langs = FcGetDefaultLangs()) {
    AddStrings(s, FcStrListCreate(langs), /*Stat=*/false, /*WithSize=*/false);
    FcStrSetDestroy(langs);
  }
  // The configuration's rules may test the desktop's name (the program's is the file's owner's).
  if (const char* desktop = std::getenv("XDG_CURRENT_DESKTOP")) s += std::string("desktop ") + desktop + '\n';
  return s;
}

// What a line of the file cannot hold: such a request or choice is kept for this process only.
bool Keepable(std::string_view Text) {
  return Text.find_first_of(std::string_view("\t\n\r\0", 4)) == std::string_view::npos;
}

bool ParseInt(std::string_view Text, int& Out) {
  const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Out);
  return ec == std::errc() && end == Text.data() + Text.size();
}

std::vector<std::string_view> Fields(std::string_view Line) {
  std::vector<std::string_view> out;
  for (std::size_t at = 0;;) {
    const std::size_t tab = Line.find('\t', at);
    out.push_back(Line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
    if (tab == std::string_view::npos) return out;
    at = tab + 1;
  }
}

// The choices of a whole file of this stamp; false when the file is to be ignored.
bool Parse(std::string_view Data, const std::string& Stamp, std::unordered_map<std::u16string, TFontMatch>& Out) {
  const std::optional<std::string_view> opened = OpenKeptBytes(Data, Magic, TKeptSum::Text);
  if (!opened) return false;
  std::string_view body = *opened;
  const std::string size = std::to_string(Stamp.size()) + '\n';
  if (body.substr(0, size.size()) != size || body.substr(size.size(), Stamp.size()) != Stamp) return false;
  body.remove_prefix(size.size() + Stamp.size());
  std::unordered_map<std::u16string, TFontMatch> read;
  while (!body.empty()) {
    const std::size_t end = body.find('\n');
    if (end == std::string_view::npos || read.size() >= MaxKept) return false;
    const std::vector<std::string_view> f = Fields(body.substr(0, end));
    body.remove_prefix(end + 1);
    TFontMatch m;
    int emb = 0, italic = 0;
    if (f.size() != 7 || !ParseInt(f[2], m.Index) || !ParseInt(f[3], emb) || !ParseInt(f[4], italic) ||
        !ParseInt(f[5], m.Weight) || emb < 0 || emb > 1 || italic < 0 || italic > 1)
      return false;
    m.File = std::string(f[1]);
    m.Embolden = emb != 0;
    m.Italic = italic != 0;
    m.Family = Utf8ToUnicode(std::string(f[6]));
    read.emplace(Utf8ToUnicode(std::string(f[0])), std::move(m));
  }
  Out = std::move(read);
  return true;
}

void ReadKept(TStore& S) {
  S.Read = true;
  if (S.File.empty()) return;
  S.Stamp = ConfigurationStamp(S.Version);
  std::string bytes;
  if (!ReadKeptFile(S.File, MaxFileBytes, bytes)) return;
  std::unordered_map<std::u16string, TFontMatch> read;
  if (!Parse(bytes, S.Stamp, read)) {
    // Another stamp or a damaged file: written anew with this process's choices.
    S.Dirty = true;
    return;
  }
  // The choices of this process (asked before the file was named) stand.
  for (auto& [key, match] : read) S.Matches.emplace(key, std::move(match));
}

}  // namespace

bool fontmatch_detail::FindFontMatch(const std::u16string& Key, TFontMatch& Out) {
  TStore& S = Store();
  if (!S.Read) ReadKept(S);
  const auto it = S.Matches.find(Key);
  if (it == S.Matches.end()) return false;
  Out = it->second;
  S.Used.insert(Key);
  return true;
}

void fontmatch_detail::AddFontMatch(const std::u16string& Key, const TFontMatch& Match) {
  TStore& S = Store();
  ++S.Asked;
  S.Matches.insert_or_assign(Key, Match);
  S.Used.insert(Key);
  if (S.File.empty()) return;
  S.Dirty = true;
  S.Saver.SaveSoon();
}

void KeepFontMatchesIn(const UnicodeString& File, const UnicodeString& Version) {
  std::lock_guard lock(FontLock());
  TStore& S = Store();
  S.File = UnicodeToUtf8(File);
  S.Version = UnicodeToUtf8(Version);
  S.Read = false;
  S.Dirty = false;
  if (!S.File.empty()) S.Saver.Hook();
}

bool SaveKeptFontMatches() {
  std::string data;
  std::string file;
  {
    std::lock_guard lock(FontLock());
    TStore& S = Store();
    if (S.File.empty() || !S.Read || !S.Dirty) return true;
    file = S.File;
    data = std::string(Magic) + std::to_string(S.Stamp.size()) + '\n' + S.Stamp;
    // Choices of other documents' fonts gather over time; past the bound only those this process
    // asked for are kept.
    const bool all = S.Matches.size() <= MaxKept;
    std::size_t kept = 0;
    for (const auto& [key, m] : S.Matches) {
      const std::string k = UnicodeToUtf8(key), family = UnicodeToUtf8(m.Family);
      if ((!all && !S.Used.count(key)) || kept >= MaxKept || !Keepable(k) || !Keepable(m.File) || !Keepable(family))
        continue;
      data += k + '\t' + m.File + '\t' + std::to_string(m.Index) + '\t' + (m.Embolden ? "1" : "0") + '\t' +
              (m.Italic ? "1" : "0") + '\t' + std::to_string(m.Weight) + '\t' + family + '\n';
      ++kept;
    }
    SealKeptBytes(data, TKeptSum::Text);
    S.Dirty = false;
  }
  if (!WriteKeptFile(file, data)) {
    std::lock_guard lock(FontLock());
    Store().Dirty = true;
    return false;
  }
  return true;
}

void ForgetFontMatches() {
  std::lock_guard lock(FontLock());
  TStore& S = Store();
  S.Matches.clear();
  S.Used.clear();
  S.Read = false;
  S.Stamp.clear();
  S.Dirty = false;
}

long long FontMatchesAsked() {
  std::lock_guard lock(FontLock());
  return Store().Asked;
}
