#include "platform/base/IniFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/base/NLS.h"
#include "platform/base/SafeSave.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view TrimView(std::u16string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool HasLineBreak(std::u16string_view s) { return s.find_first_of(u"\r\n") != std::u16string_view::npos; }

}  // namespace

namespace ini_files_detail {

char16_t FoldAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Names compare with ASCII letters folded; lookups take a view of the name as given, so a read
// builds no upper-case copy of it. The hash drops the bit that tells a letter's cases apart from
// every character: names equal when folded hash alike, with no test per character.
struct FoldedHash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view s) const noexcept {
    std::size_t h = 14695981039346656037ull;
    for (char16_t c : s) h = (h ^ (c & 0xFFDFu)) * 1099511628211ull;
    return h;
  }
};

struct FoldedEqual {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i] && FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
  }
};

// Name -> position; the name is kept as spelt.
using FoldedIndex = std::unordered_map<UnicodeString, std::size_t, FoldedHash, FoldedEqual>;

}  // namespace ini_files_detail

using ini_files_detail::FoldedIndex;

// One "Key=Value" line, or a line kept as it was (comments, lines without "=", repeated keys).
struct TIniEntry {
  UnicodeString Key;
  UnicodeString Value;
  bool Raw = false;
};

struct TIniSection {
  UnicodeString Name;
  std::vector<TIniEntry> Entries;
  FoldedIndex Index;  // key -> entry

  void Reindex() {
    Index.clear();
    for (std::size_t i = 0; i < Entries.size(); ++i)
      if (!Entries[i].Raw) Index.emplace(Entries[i].Key, i);
  }
  TIniEntry* Find(std::u16string_view key) {
    auto it = Index.find(key);
    return it == Index.end() ? nullptr : &Entries[it->second];
  }
};

class TIniData {
 public:
  std::vector<UnicodeString> Preamble;  // lines before the first section
  std::vector<TIniSection> Sections;
  FoldedIndex Index;  // name -> section
  bool Utf8 = false;

  void Clear() {
    Preamble.clear();
    Sections.clear();
    Index.clear();
    Last = npos;
  }
  void Reindex() {
    Index.clear();
    Last = npos;
    for (std::size_t i = 0; i < Sections.size(); ++i) Index.emplace(Sections[i].Name, i);
  }
  TIniSection* Find(std::u16string_view name) {
    name = TrimView(name);
    // Readers ask for key after key of one section: the one found last is tried first.
    if (Last < Sections.size() && ini_files_detail::FoldedEqual{}(Sections[Last].Name, name)) return &Sections[Last];
    auto it = Index.find(name);
    if (it == Index.end()) return nullptr;
    Last = it->second;
    return &Sections[Last];
  }
  TIniSection& Get(std::u16string_view name) {
    if (TIniSection* s = Find(name)) return *s;
    Sections.emplace_back();
    Sections.back().Name = UnicodeString(name);
    Index.emplace(Sections.back().Name, Sections.size() - 1);
    return Sections.back();
  }

  void Parse(std::u16string_view text) {
    Clear();
    TIniSection* cur = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find_first_of(u"\r\n", pos);
      if (end == std::u16string_view::npos) end = text.size();
      const std::u16string_view line = TrimView(text.substr(pos, end - pos));
      pos = end;
      if (pos < text.size() && text[pos] == u'\r') ++pos;
      if (pos < text.size() && text[pos] == u'\n') ++pos;
      if (line.empty()) continue;
      if (line.front() == u'[' && line.back() == u']') {
        cur = &Get(TrimView(line.substr(1, line.size() - 2)));
        continue;
      }
      const std::size_t eq = line.find(u'=');
      const bool comment = line.front() == u';' || line.front() == u'#';
      if (!cur) {
        Preamble.emplace_back(line);
        continue;
      }
      // Comments and lines without a key are kept as they are.
      if (comment || eq == std::u16string_view::npos || eq == 0) {
        cur->Entries.push_back(TIniEntry{UnicodeString(), UnicodeString(line), true});
        continue;
      }
      TIniEntry& e = cur->Entries.emplace_back(
          TIniEntry{UnicodeString(TrimView(line.substr(0, eq))), UnicodeString(TrimView(line.substr(eq + 1))), false});
      if (!cur->Index.emplace(e.Key, cur->Entries.size() - 1).second) {
        // A repeated key: the first one counts, the line is kept.
        e = TIniEntry{UnicodeString(), UnicodeString(line), true};
      }
    }
  }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t Last = npos;  // the section Find found last

  // Calls line(a, b, c) for every line of the file, the line being a, b and c put together.
  template <typename Line>
  void EachLine(Line line) const {
    for (const UnicodeString& l : Preamble) line(l, {}, {});
    bool first = Preamble.empty();
    for (const TIniSection& s : Sections) {
      if (!first) line({}, {}, {});
      first = false;
      line(u"[", s.Name, u"]");
      for (const TIniEntry& e : s.Entries) {
        if (e.Raw)
          line(e.Value, {}, {});
        else
          line(e.Key, u"=", e.Value);
      }
    }
  }
  void Lines(std::vector<UnicodeString>& out) const {
    EachLine([&out](std::u16string_view a, std::u16string_view b, std::u16string_view c) {
      out.push_back(UnicodeString(a).append(b).append(c));
    });
  }
};

namespace {

void CheckSectionName(const UnicodeString& section) {
  if (TrimView(section).empty() || HasLineBreak(section) || section.find(u']') != UnicodeString::npos)
    throw EIniFileException(Format(u"Invalid section name: %s", {section}));
}

// The key as written (k: the key without its surrounding blanks).
void CheckKey(const UnicodeString& key, std::u16string_view k) {
  if (k.empty() || HasLineBreak(k) || k.find(u'=') != std::u16string_view::npos || k.front() == u'[' ||
      k.front() == u';' || k.front() == u'#')
    throw EIniFileException(Format(u"Invalid key name: %s", {key}));
}

}  // namespace

// ---- TCustomIniFile -------------------------------------------------------------------------

TCustomIniFile::TCustomIniFile(const UnicodeString& fileName)
    : FData(std::make_unique<TIniData>()), FFileName(fileName) {}

TCustomIniFile::~TCustomIniFile() = default;

void TCustomIniFile::LoadFile() {
  FData->Clear();
  if (FFileName.empty() || !FileExists(FFileName)) return;
  std::string bytes;
  try {
    TFileStream f(FFileName, fmOpenRead | fmShareDenyWrite);
    const std::int64_t size = f.GetSize();
    bytes.resize(static_cast<std::size_t>(size));
    f.ReadBuffer(bytes.data(), size);
  } catch (const Exception& e) {
    throw EIniFileException(Format(u"Unable to read %s: %s", {FFileName, e.Message()}));
  }
  ParseBytes(bytes);
}

void TCustomIniFile::ParseBytes(std::string_view bytes) {
  FData->Clear();
  FData->Utf8 = false;
  UnicodeString text;
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    FData->Utf8 = true;
    text = Utf8ToUnicode(bytes.substr(3));
  } else {
    text = AnsiStringToUnicode(bytes);
  }
  const bool utf8 = FData->Utf8;
  FData->Parse(text);
  FData->Utf8 = utf8;
}

std::string TCustomIniFile::FileBytes() const {
  UnicodeString text;
  FData->EachLine([&text](std::u16string_view a, std::u16string_view b, std::u16string_view c) {
    text.append(a).append(b).append(c).append(u"\r\n");
  });
  return FData->Utf8 ? "\xEF\xBB\xBF" + UnicodeToUtf8(text) : UnicodeToAnsiString(text);
}

void TCustomIniFile::SaveFile() {
  if (FFileName.empty()) return;
  std::string bytes;
  try {
    bytes = FileBytes();
  } catch (const Exception& e) {
    throw EIniFileException(Format(u"Unable to write to %s: %s", {FFileName, e.Message()}));
  }
  // Saved as a document is: a failure leaves the file as it was, and a link another user put at
  // the name is replaced, never written through.
  if (!SaveFileSafely(FFileName, [&bytes](TStream* Stream) {
        Stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        return true;
      }))
    throw EIniFileException(
        Format(u"Unable to write to %s: %s", {FFileName, Utf8ToUnicode(std::strerror(LastSaveError()))}));
}

UnicodeString TCustomIniFile::ReadString(const UnicodeString& section, const UnicodeString& ident,
                                         const UnicodeString& def) {
  TIniSection* s = FData->Find(section);
  if (!s) return def;
  TIniEntry* e = s->Find(TrimView(ident));
  return e ? e->Value : def;
}

void TCustomIniFile::WriteString(const UnicodeString& section, const UnicodeString& ident,
                                 const UnicodeString& value) {
  CheckSectionName(section);
  const std::u16string_view key = TrimView(ident);
  CheckKey(ident, key);
  if (HasLineBreak(value)) throw EIniFileException(Format(u"A value of %s holds a line break", {ident}));
  const std::u16string_view v = TrimView(value);
  Modified();
  TIniSection& s = FData->Get(TrimView(section));
  if (TIniEntry* e = s.Find(key)) {
    e->Value = v;
  } else {
    s.Entries.push_back(TIniEntry{UnicodeString(key), UnicodeString(v), false});
    s.Index.emplace(s.Entries.back().Key, s.Entries.size() - 1);
  }
}

int TCustomIniFile::ReadInteger(const UnicodeString& section, const UnicodeString& ident, int def) {
  int v = 0;
  return TryStrToInt(ReadString(section, ident, UnicodeString()), v) ? v : def;
}

void TCustomIniFile::WriteInteger(const UnicodeString& section, const UnicodeString& ident, int value) {
  WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const UnicodeString& section, const UnicodeString& ident, bool def) {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const UnicodeString& section, const UnicodeString& ident, bool value) {
  WriteString(section, ident, value ? u"1" : u"0");
}

double TCustomIniFile::ReadFloat(const UnicodeString& section, const UnicodeString& ident, double def) {
  long double v = 0;
  return TryStrToFloat(ReadString(section, ident, UnicodeString()), v) ? static_cast<double>(v) : def;
}

void TCustomIniFile::WriteFloat(const UnicodeString& section, const UnicodeString& ident, double value) {
  WriteString(section, ident, FloatToStr(value));
}

bool TCustomIniFile::SectionExists(const UnicodeString& section) { return FData->Find(section) != nullptr; }

bool TCustomIniFile::ValueExists(const UnicodeString& section, const UnicodeString& ident) {
  TIniSection* s = FData->Find(section);
  return s && s->Find(TrimView(ident));
}

namespace {
// Fills strings with a line for each entry of the section (none when there is no such section).
template <typename Line>
void ListEntries(TIniSection* s, TStrings& strings, Line line) {
  strings.BeginUpdate();
  strings.Clear();
  if (s)
    for (const TIniEntry& e : s->Entries)
      if (!e.Raw) strings.Add(line(e));
  strings.EndUpdate();
}
}  // namespace

void TCustomIniFile::ReadSection(const UnicodeString& section, TStrings& strings) {
  ListEntries(FData->Find(section), strings, [](const TIniEntry& e) { return e.Key; });
}

void TCustomIniFile::ReadSections(TStrings& strings) {
  strings.BeginUpdate();
  strings.Clear();
  for (const TIniSection& s : FData->Sections) strings.Add(s.Name);
  strings.EndUpdate();
}

void TCustomIniFile::ReadSectionValues(const UnicodeString& section, TStrings& strings) {
  ListEntries(FData->Find(section), strings,
              [](const TIniEntry& e) { return e.Key + u"=" + e.Value; });
}

void TCustomIniFile::EraseSection(const UnicodeString& section) {
  auto it = FData->Index.find(TrimView(section));
  if (it == FData->Index.end()) return;
  Modified();
  FData->Sections.erase(FData->Sections.begin() + static_cast<std::ptrdiff_t>(it->second));
  FData->Reindex();
}

void TCustomIniFile::DeleteKey(const UnicodeString& section, const UnicodeString& ident) {
  TIniSection* s = FData->Find(section);
  if (!s) return;
  auto it = s->Index.find(TrimView(ident));
  if (it == s->Index.end()) return;
  Modified();
  s->Entries.erase(s->Entries.begin() + static_cast<std::ptrdiff_t>(it->second));
  s->Reindex();
}

// ---- TMemIniFile ----------------------------------------------------------------------------

TMemIniFile::TMemIniFile(const UnicodeString& fileName) : TCustomIniFile(fileName) { LoadFile(); }

void TMemIniFile::UpdateFile() { SaveFile(); }

void TMemIniFile::GetStrings(TStrings& list) {
  std::vector<UnicodeString> lines;
  FData->Lines(lines);
  list.BeginUpdate();
  list.Clear();
  for (const UnicodeString& l : lines) list.Add(l);
  list.EndUpdate();
}

void TMemIniFile::SetStrings(const TStrings& list) {
  UnicodeString text;
  for (int i = 0; i < list.Count(); ++i) text += list.Get(i) + u"\n";
  SetText(text);
}

void TMemIniFile::SetText(std::u16string_view text) {
  const bool utf8 = FData->Utf8;
  FData->Parse(text);
  FData->Utf8 = utf8;
}

void TMemIniFile::Clear() { FData->Clear(); }

void TMemIniFile::LoadFromBytes(std::string_view Bytes) { ParseBytes(Bytes); }

void TMemIniFile::SaveToStream(TStream* Stream) {
  const std::string bytes = FileBytes();
  Stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

// ---- TIniFile -------------------------------------------------------------------------------

TIniFile::TIniFile(const UnicodeString& fileName) : TCustomIniFile(fileName) { LoadFile(); }

TIniFile::~TIniFile() {
  if (!FDirty) return;
  try {
    SaveFile();
  } catch (...) {
    // Nothing can report it from here; UpdateFile is the checked way.
  }
}

void TIniFile::Modified() {
  if (!FChecked && !GetFileName().empty()) {
    // Asked of the file the save will write: the end of this user's links, made when missing. A
    // link another user put at the name is not opened (a file would be made where it points), nor
    // is a pipe or another user's file; the save replaces them, so the folder is asked instead.
    const UnicodeString target = SaveTargetOf(GetFileName());
    const bool replaced = !ForeignFileOf(GetFileName()).empty();
    int fd = replaced ? -1
                      : ::open(FileNameToNative(target).c_str(),
                               O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0 && (replaced || (errno == ELOOP && !ForeignLinkOf(GetFileName()).empty()))) {
      try {
        const UnicodeString temp = CreateTemporaryBeside(GetFileName(), fd);
        ::unlink(FileNameToNative(temp).c_str());
      } catch (const EStreamError&) {
        fd = -1;
      }
    }
    if (fd < 0) throw EIniFileException(Format(u"Unable to write to %s", {GetFileName()}));
    ::close(fd);
    FChecked = true;
  }
  FDirty = true;
}

void TIniFile::UpdateFile() {
  if (!FDirty) return;
  SaveFile();
  FDirty = false;
}
