// The Hunspell layer over the system's library, bound with dlopen/dlsym. The library's own
// header gives the types of its entry points; nothing is linked against it.
#include "platform/base/HunspellLayer.h"

#include <dlfcn.h>
#include <hunspell/hunspell.h>
#include <unistd.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/RuntimeFolder.h"
#include "platform/base/SysUtils.h"

namespace hunspell_layer_detail {

struct TBinding {
  void* Library = nullptr;
  UnicodeString Path;
  decltype(&Hunspell_create) Create = nullptr;
  decltype(&Hunspell_destroy) Destroy = nullptr;
  decltype(&Hunspell_spell) Spell = nullptr;
  decltype(&Hunspell_suggest) Suggest = nullptr;
  decltype(&Hunspell_free_list) FreeList = nullptr;
  decltype(&Hunspell_get_dic_encoding) GetDicEncoding = nullptr;
};

TBinding& Binding() {
  static TBinding binding;
  return binding;
}

std::string ToUtf8(const UnicodeString& s) { return UnicodeToUtf8(s); }

bool IsReadableFile(const char* path) {
  struct stat st {};
  return path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && ::access(path, R_OK) == 0;
}

// The first line of a .dic file is the approximate number of its words; the library reads the
// words only after it, and takes a file without that number for an empty dictionary.
bool HasWordCount(const char* dicPath) {
  std::FILE* f = std::fopen(dicPath, "rb");
  if (!f) return false;
  char line[64] = {};
  const bool read = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!read) return false;
  const char* p = line;
  if (static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
      static_cast<unsigned char>(p[2]) == 0xBF)
    p += 3;  // a UTF-8 byte-order mark
  while (*p == ' ' || *p == '\t') ++p;
  return *p >= '0' && *p <= '9';
}

// The whole file, or false when it cannot be read.
bool ReadWhole(const char* path, std::string& bytes) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  bytes.clear();
  struct stat st {};
  if (::fstat(::fileno(f), &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The blank-separated fields of a line, as views into it.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// Numbers the distinct flag sets in the order they are met, from 1 (the library's first alias).
class TFlagSets {
 public:
  std::string_view Number(std::string_view flags) {
    auto [it, added] = FNumbers.try_emplace(std::string(flags), std::string());
    if (added) {
      it->second = std::to_string(FSets.size() + 1);
      FSets.push_back(&it->first);
    }
    return it->second;
  }
  // The alias table's lines.
  std::string Table() const {
    std::string table = "AF " + std::to_string(FSets.size()) + "\n";
    for (const std::string* set : FSets) table += "AF " + *set + "\n";
    return table;
  }

 private:
  std::unordered_map<std::string, std::string> FNumbers;
  std::vector<const std::string*> FSets;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A memory file holding Bytes, named by a path the library can open; -1 when none can be made.
int MemoryFile(std::string_view bytes) {
  const int fd = ::memfd_create("hunspell", MFD_CLOEXEC);
  if (fd >= 0 && !WriteAll(fd, bytes)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The two memory files of a load, closed when it ends (the library has read them by then).
struct TMemoryFiles {
  int Aff = -1, Dic = -1;
  TMemoryFiles() = default;
  TMemoryFiles(const TMemoryFiles&) = delete;
  TMemoryFiles& operator=(const TMemoryFiles&) = delete;
  ~TMemoryFiles() {
    if (Aff >= 0) ::close(Aff);
    if (Dic >= 0) ::close(Dic);
  }
};

// The affix file with its affixes' continuation classes numbered in Sets, into Out; TableAt is
// where the alias table goes. False for files that already use aliases or that name the flags'
// form after the affixes.
bool ShareAffixFlags(const std::string& Aff, TFlagSets& Sets, std::string& Out, std::size_t& TableAt) {
  Out.clear();
  Out.reserve(Aff.size());
  // Where the table goes: after the FLAG line, which tells how its sets are written; else at the
  // start (behind a byte-order mark, which only the first line may carry).
  TableAt = Aff.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  bool affixesMet = false;
  int rulesLeft = 0;  // of the affix class whose header was read last
  for (std::size_t pos = 0; pos < Aff.size();) {
    std::size_t end = Aff.find('\n', pos);
    end = end == std::string::npos ? Aff.size() : end + 1;
    const std::string_view line(Aff.data() + pos, end - pos);
    pos = end;
    // The fields without the line's end, which the last one would otherwise carry.
    const std::vector<std::string_view> f = Fields(line.substr(0, line.size() - (line.back() == '\n')));
    const bool affix = !f.empty() && (f[0] == "SFX" || f[0] == "PFX");
    if (!f.empty() && f[0] == "AF") return false;  // aliases already
    if (!f.empty() && f[0] == "FLAG") {
      if (affixesMet) return false;
      Out += line;
      // The table goes on a line of its own, also after a last line without its end.
      if (Out.back() != '\n') Out += '\n';
      TableAt = Out.size();
      continue;
    }
    if (affix && rulesLeft == 0 && f.size() >= 4) {
      // A class's header: SFX flag cross-product count.
      affixesMet = true;
      rulesLeft = std::atoi(std::string(f[3]).c_str());
      Out += line;
      continue;
    }
    if (affix && f.size() >= 4) {
      // A rule: SFX flag strip append[/continuation flags] condition ...
      --rulesLeft;
      const std::string_view append = f[3];
      const std::size_t slash = append.find('/');
      if (slash != std::string_view::npos) {
        const std::size_t at = static_cast<std::size_t>(append.data() - line.data());
        Out += line.substr(0, at + slash);
        if (slash + 1 < append.size()) {
          Out += '/';
          Out += Sets.Number(append.substr(slash + 1));
        }
        Out += line.substr(at + append.size());
        continue;
      }
    }
    Out += line;
  }
  return true;
}

// One line of a .dic file, with its end, its flags numbered in Sets, appended to Out. The first
// line is the word count.
void ShareWordFlags(std::string_view line, bool first, TFlagSets& Sets, std::string& Out) {
  // The count, and the lines the library takes for comments, stay as they are.
  if (first || line.front() == '\t') {
    Out += line;
    return;
  }
  // The word and its flags end where the word's description starts: at a tab, or at the blanks
  // before a field such as " po:".
  std::size_t wordEnd = std::min(line.find('\t'), line.size());
  for (std::size_t colon = line.find(':'); colon < wordEnd; colon = line.find(':', colon + 1))
    if (colon > 3 && (line[colon - 3] == ' ' || line[colon - 3] == '\t')) {
      wordEnd = colon - 3;
      break;
    }
  // The flags follow the first slash that no backslash escapes (a word may hold "\/").
  std::size_t slash = line.find('/', 1);
  while (slash < wordEnd && line[slash - 1] == '\\') slash = line.find('/', slash + 1);
  if (slash >= wordEnd) {
    Out += line;
    return;
  }
  std::size_t flagsEnd = slash + 1;
  while (flagsEnd < wordEnd && !IsBlank(line[flagsEnd]) && line[flagsEnd] != '\n') ++flagsEnd;
  Out += line.substr(0, slash);
  if (flagsEnd > slash + 1) {
    Out += '/';
    Out += Sets.Number(line.substr(slash + 1, flagsEnd - slash - 1));
  }
  Out += line.substr(flagsEnd);
}

}  // namespace hunspell_layer_detail

using namespace hunspell_layer_detail;

bool HunspellShareFlagSets(const std::string& Aff, const std::string& Dic, std::string& SharedAff,
                           std::string& SharedDic) {
  TFlagSets sets;
  std::string aff;
  std::size_t tableAt = 0;
  if (!ShareAffixFlags(Aff, sets, aff, tableAt)) return false;
  std::string dic;
  dic.reserve(Dic.size());
  for (std::size_t pos = 0; pos < Dic.size();) {
    std::size_t end = Dic.find('\n', pos);
    end = end == std::string::npos ? Dic.size() : end + 1;
    ShareWordFlags(std::string_view(Dic.data() + pos, end - pos), pos == 0, sets, dic);
    pos = end;
  }
  aff.insert(tableAt, sets.Table());
  SharedAff = std::move(aff);
  SharedDic = std::move(dic);
  return true;
}

bool HunspellShareFlagSetsInto(const char* AffPath, const char* DicPath, int& AffFile, int& DicFile) {
  AffFile = DicFile = -1;
  TFlagSets sets;
  std::string aff;
  std::size_t tableAt = 0;
  {
    std::string original;
    if (!ReadWhole(AffPath, original) || !ShareAffixFlags(original, sets, aff, tableAt)) return false;
  }
  std::FILE* in = std::fopen(DicPath, "rb");
  if (!in) return false;
  int dic = ::memfd_create("hunspell", MFD_CLOEXEC);
  // The words are read and written in pieces, a line at a time between them: the largest
  // dictionaries are several megabytes, and a whole copy of them (or two) would be the process's
  // peak as they load.
  constexpr std::size_t Piece = 64 * 1024;
  bool ok = dic >= 0;
  try {
    std::string out, pending;  // pending: the start of a line the next piece ends
    out.reserve(2 * Piece);
    std::vector<char> piece(Piece);
    bool first = true;
    const auto take = [&](std::string_view line) {
      ShareWordFlags(line, first, sets, out);
      first = false;
    };
    for (std::size_t n; ok && (n = std::fread(piece.data(), 1, piece.size(), in)) > 0;) {
      const char* at = piece.data();
      const char* const end = at + n;
      while (const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
        const char* next = static_cast<const char*>(found) + 1;
        if (pending.empty()) {
          take(std::string_view(at, static_cast<std::size_t>(next - at)));
        } else {
          pending.append(at, next);
          take(pending);
          pending.clear();
        }
        at = next;
      }
      pending.append(at, end);
      if (out.size() >= Piece) {
        ok = WriteAll(dic, out);
        out.clear();
      }
    }
    if (!pending.empty()) take(pending);
    ok = ok && !std::ferror(in) && WriteAll(dic, out);
    if (ok) aff.insert(tableAt, sets.Table());
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  std::fclose(in);
  const int affFile = ok ? MemoryFile(aff) : -1;
  if (affFile < 0) {
    if (dic >= 0) ::close(dic);
    return false;
  }
  AffFile = affFile;
  DicFile = dic;
  return true;
}

bool HunspellLoadLibrary(const UnicodeString& Folder, const UnicodeString& FileName) {
  TBinding& b = Binding();
  if (b.Library) return true;
  if (FileName.empty()) return false;
  // A name with a folder, or one found in the given folder (the program's when none is given),
  // is loaded from there; a bare name that is not there goes to the system's library search.
  UnicodeString path = FileName;
  if (FileName.find(u'/') == UnicodeString::npos) {
    UnicodeString folder = Folder.empty() ? ProgramFolder() : Folder;
    if (!folder.empty() && folder.back() != u'/') folder += u'/';
    const UnicodeString inFolder = folder + FileName;
    if (!Folder.empty() || IsReadableFile(ToUtf8(inFolder).c_str())) path = inFolder;
  }
  void* lib = ::dlopen(ToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  TBinding bound;
  bound.Library = lib;
  bound.Path = path;
  bound.Create = reinterpret_cast<decltype(bound.Create)>(::dlsym(lib, "Hunspell_create"));
  bound.Destroy = reinterpret_cast<decltype(bound.Destroy)>(::dlsym(lib, "Hunspell_destroy"));
  bound.Spell = reinterpret_cast<decltype(bound.Spell)>(::dlsym(lib, "Hunspell_spell"));
  bound.Suggest = reinterpret_cast<decltype(bound.Suggest)>(::dlsym(lib, "Hunspell_suggest"));
  bound.FreeList = reinterpret_cast<decltype(bound.FreeList)>(::dlsym(lib, "Hunspell_free_list"));
  bound.GetDicEncoding = reinterpret_cast<decltype(bound.GetDicEncoding)>(::dlsym(lib, "Hunspell_get_dic_encoding"));
  if (!bound.Create || !bound.Destroy || !bound.Spell || !bound.Suggest || !bound.FreeList || !bound.GetDicEncoding) {
    ::dlclose(lib);
    return false;
  }
  b = bound;
  return true;
}

bool HunspellLibraryLoaded() { return Binding().Library != nullptr; }

void HunspellUnloadLibrary() {
  TBinding& b = Binding();
  if (b.Library) ::dlclose(b.Library);
  b = TBinding();
}

UnicodeString HunspellLibraryPath() { return Binding().Path; }

bool HunspellFilesUsable(const char* AffPath, const char* DicPath) {
  return IsReadableFile(AffPath) && IsReadableFile(DicPath) && HasWordCount(DicPath);
}

void* hunspell_initialize(const char* AffPath, const char* DicPath) {
  const TBinding& b = Binding();
  if (!b.Create) return nullptr;
  // The library makes a dictionary even from files it cannot open or read (it reports on the
  // standard error stream and answers "misspelled" to every word); such a dictionary is refused
  // here instead.
  if (!HunspellFilesUsable(AffPath, DicPath)) return nullptr;
  // Read from memory files holding the shared-flag copies where they can be made; the originals
  // otherwise (also without the memory for the copies).
  TMemoryFiles files;
  try {
    HunspellShareFlagSetsInto(AffPath, DicPath, files.Aff, files.Dic);
  } catch (const std::bad_alloc&) {
  }
  if (files.Aff < 0 || files.Dic < 0 || !IsReadableFile(FdPath(files.Aff).c_str())) return b.Create(AffPath, DicPath);
  return b.Create(FdPath(files.Aff).c_str(), FdPath(files.Dic).c_str());
}

void hunspell_uninitialize(void* Handle) {
  const TBinding& b = Binding();
  if (b.Destroy && Handle) b.Destroy(static_cast<Hunhandle*>(Handle));
}

int hunspell_spell(void* Handle, const char* Word) {
  const TBinding& b = Binding();
  if (!b.Spell || !Handle || !Word) return 0;
  return b.Spell(static_cast<Hunhandle*>(Handle), Word);
}

int hunspell_suggest(void* Handle, const char* Word, char*** List) {
  if (!List) return 0;
  *List = nullptr;
  const TBinding& b = Binding();
  if (!b.Suggest || !Handle || !Word) return 0;
  const int n = b.Suggest(static_cast<Hunhandle*>(Handle), List, Word);
  if (n <= 0) *List = nullptr;
  return n > 0 ? n : 0;
}

void hunspell_suggest_free(void* Handle, char** List, int Count) {
  const TBinding& b = Binding();
  if (!b.FreeList || !Handle || !List) return;
  b.FreeList(static_cast<Hunhandle*>(Handle), &List, Count);
}

const char* hunspell_get_dic_encoding(void* Handle) {
  const TBinding& b = Binding();
  if (!b.GetDicEncoding || !Handle) return "";
  const char* name = b.GetDicEncoding(static_cast<Hunhandle*>(Handle));
  return name ? name : "";
}

UnicodeString ProgramFolder() {
  static const UnicodeString folder = [] {
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return UnicodeString();
    path.resize(static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return Utf8ToUnicode(path.substr(0, slash + 1));
  }();
  return folder;
}

UnicodeString UserDataFolder(const UnicodeString& Subfolder) {
  // Only an absolute $XDG_DATA_HOME counts; without $HOME the password database's home folder.
  std::string base = UserFolder("XDG_DATA_HOME", ".local/share");
  if (base.empty()) return UnicodeString();
  if (base.back() != '/') base += '/';
  UnicodeString result = Utf8ToUnicode(base) + Subfolder;
  if (!Subfolder.empty() && result.back() != u'/') result += u'/';
  return result;
}
