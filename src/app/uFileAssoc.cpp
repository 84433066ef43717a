#include "app/uFileAssoc.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/uAppIcons.h"
#include "engine/foundation/RVSafeSave.h"
#include "platform/base/Classes.h"
#include "platform/base/RunProgram.h"
#include "platform/base/RuntimeFolder.h"
#include "platform/base/SysUtils.h"
#include "ui/actions/RVADocumentFormats.h"
#include "ui/texts/RVAProgramTexts.h"

std::vector<UnicodeString> AssociatedMimeTypes() {
  std::vector<UnicodeString> r;
  for (const TRVADocumentFormat& f : DocumentFormats())
    for (const UnicodeString& type : JoinedListItems(f.MimeTypes)) r.push_back(type);
  return r;
}

namespace {

namespace fs = std::filesystem;

fs::path NativePath(const UnicodeString& Name) { return fs::path(UnicodeToUtf8(Name)); }

// Where a file may be written: into the user's own folders only where no other user can change
// the folders or the name (install mode); into the install step's prefix as it is, which is
// the administrator's.
enum TWhere { wrUsers, wrPrefix };

// Writes Data to FileName through the safe save, making its folders first.
bool WriteFile(const fs::path& FileName, const std::string& Data, TWhere Where) {
  if (Where == wrUsers) {
    if (!MakeSafeFolders(FileName.parent_path().string()) || !IsSafeFile(FileName.string())) return false;
  } else {
    std::error_code ec;
    fs::create_directories(FileName.parent_path(), ec);
    if (ec) return false;
  }
  return RVSaveFileSafely(Utf8ToUnicode(FileName.string()), [&](TStream* Stream) {
    return Stream->Write(Data.data(), static_cast<std::int64_t>(Data.size())) == static_cast<std::int64_t>(Data.size());
  });
}

std::string ReadFile(const fs::path& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

UnicodeString OwnProgramPath() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return Utf8ToUnicode(std::string(buf, static_cast<std::size_t>(n)));
}

std::string TrimAscii(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

std::vector<std::string> SplitList(const std::string& Value) {
  std::vector<std::string> r;
  std::size_t start = 0;
  while (start < Value.size()) {
    std::size_t end = Value.find(';', start);
    if (end == std::string::npos) end = Value.size();
    const std::string item = TrimAscii(Value.substr(start, end - start));
    if (!item.empty()) r.push_back(item);
    start = end + 1;
  }
  return r;
}

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> r;
  std::size_t start = 0;
  while (start < Text.size()) {
    std::size_t end = Text.find('\n', start);
    if (end == std::string::npos) end = Text.size();
    r.push_back(Text.substr(start, end - start));
    start = end + 1;
  }
  return r;
}

bool IsSectionLine(const std::string& Line) {
  const std::string t = TrimAscii(Line);
  return !t.empty() && t.front() == '[';
}

// The key of a "key=value" line, trimmed; empty for other lines.
std::string KeyOf(const std::string& Line) {
  const std::size_t eq = Line.find('=');
  return eq == std::string::npos ? std::string() : TrimAscii(Line.substr(0, eq));
}

}  // namespace

UnicodeString UserDataHome() { return Utf8ToUnicode(UserFolder("XDG_DATA_HOME", ".local/share")); }
UnicodeString UserConfigHome() { return Utf8ToUnicode(UserFolder("XDG_CONFIG_HOME", ".config")); }
UnicodeString UserCacheHome() { return Utf8ToUnicode(UserFolder("XDG_CACHE_HOME", ".cache")); }

UnicodeString QuoteExecArgument(const UnicodeString& ProgramPath) {
  // The Exec key's quoting: an argument with a blank or a reserved character is quoted, and in
  // quotes '"', '`', '$' and '\' take a backslash; then the value's own escaping doubles each
  // backslash, and a per cent sign is doubled as the field codes ask.
  static const std::u16string_view reserved = u" \t\n\"'\\><~|&;$*?#()`";
  bool quote = ProgramPath.empty();
  for (char16_t c : ProgramPath)
    if (reserved.find(c) != std::u16string_view::npos) quote = true;
  UnicodeString arg;
  for (char16_t c : ProgramPath) {
    if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\')) arg += u'\\';
    arg += c;
  }
  if (quote) arg = u"\"" + arg + u"\"";
  UnicodeString value;
  for (char16_t c : arg) {
    if (c == u'\\') {
      value += u"\\\\";
    } else if (c == u'%') {
      value += u"%%";
    } else {
      value += c;
    }
  }
  return value;
}

bool HasControlCharacter(const UnicodeString& Text) {
  return std::any_of(Text.begin(), Text.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; });
}

namespace {

// The marker of the entries install mode writes: an entry without it is the user's own.
constexpr const char16_t* kInstalledMarker = u"X-Tavrelopad-Installed=true\n";

UnicodeString EntryText(const UnicodeString& ProgramPath, bool Marked) {
  UnicodeString mime;
  for (const UnicodeString& type : AssociatedMimeTypes()) mime += type + u";";
  return u"[Desktop Entry]\n"
         u"Type=Application\n"
         u"Name=Tavrelopad\n"
         u"GenericName=Word Processor\n"
         u"Comment=Write and edit documents\n"
         u"Exec=" +
         QuoteExecArgument(ProgramPath) +
         u" %F\n"
         u"Icon=tavrelopad\n"
         u"Terminal=false\n"
         u"Categories=Office;WordProcessor;\n"
         u"MimeType=" +
         mime + u"\n" + (Marked ? UnicodeString(kInstalledMarker) : UnicodeString());
}

// Whether the entry at Entry is one install mode wrote (marked, or as written before entries
// were marked for this program); a missing entry counts as ours.
bool IsOurEntry(const fs::path& Entry, const UnicodeString& ProgramPath) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(Entry, ec))) return true;
  if (fs::is_symlink(fs::symlink_status(Entry, ec))) return false;
  const std::string text = ReadFile(Entry);
  return text.find(UnicodeToUtf8(kInstalledMarker)) != std::string::npos ||
         text == UnicodeToUtf8(EntryText(ProgramPath, /*Marked=*/false));
}

// Moves the user's own entry aside under a name the desktop does not read; answers that name,
// or empty when it could not.
fs::path KeepUsersEntry(const fs::path& Entry) {
  for (int i = 0; i < 1000; ++i) {
    fs::path kept = Entry;
    kept += i == 0 ? std::string(".user") : ".user" + std::to_string(i);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(kept, ec))) continue;
    fs::rename(Entry, kept, ec);
    return ec ? fs::path() : kept;
  }
  return {};
}

}  // namespace

UnicodeString DesktopEntryText(const UnicodeString& ProgramPath) { return EntryText(ProgramPath, /*Marked=*/true); }

// The native format, its type and its pattern as its record names them.
UnicodeString MimePackageText() {
  const TRVADocumentFormat* native = FindDocumentFormat(dftRvf);
  return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         u"<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         u"  <mime-type type=\"" +
         UnicodeString(native->MimeTypes) +
         u"\">\n"
         u"    <comment>ViroZere Document</comment>\n"
         u"    <icon name=\"tavrelopad\"/>\n"
         u"    <glob pattern=\"" +
         UnicodeString(native->Masks) +
         u"\"/>\n"
         u"  </mime-type>\n"
         u"</mime-info>\n";
}

std::vector<std::string> MimeAppsEntries(const std::string& Text, const std::string& Section, const std::string& Type) {
  bool in = false;
  for (const std::string& line : Lines(Text)) {
    if (IsSectionLine(line)) {
      in = TrimAscii(line) == "[" + Section + "]";
    } else if (in && KeyOf(line) == Type) {
      return SplitList(line.substr(line.find('=') + 1));
    }
  }
  return {};
}

namespace {

// Text with the list of Type in Section set to List: the key's line is rewritten in place, or
// added at the end of the section (the section at the end of the text when there is none).
std::string SetMimeAppsList(const std::string& Text, const std::string& Section, const std::string& Type,
                            const std::vector<std::string>& List) {
  std::vector<std::string> lines = Lines(Text);
  const std::string header = "[" + Section + "]";
  int sectionAt = -1, keyAt = -1, sectionEnd = -1;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    if (IsSectionLine(lines[i])) {
      if (sectionAt >= 0 && sectionEnd < 0) sectionEnd = i;
      if (sectionAt < 0 && TrimAscii(lines[i]) == header) sectionAt = i;
    } else if (sectionAt >= 0 && sectionEnd < 0 && keyAt < 0 && KeyOf(lines[i]) == Type) {
      keyAt = i;
    }
  }
  std::string line = Type + "=";
  for (const std::string& e : List) line += e + ";";
  if (keyAt >= 0) {
    lines[keyAt] = line;
  } else if (sectionAt < 0) {
    if (!lines.empty() && !TrimAscii(lines.back()).empty()) lines.push_back("");
    lines.push_back(header);
    lines.push_back(line);
  } else {
    // After the section's last line, before the blank lines that end it.
    int at = sectionEnd < 0 ? static_cast<int>(lines.size()) : sectionEnd;
    while (at > sectionAt + 1 && TrimAscii(lines[at - 1]).empty()) --at;
    lines.insert(lines.begin() + at, line);
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

}  // namespace

std::string AddMimeAppsEntries(const std::string& Text, const std::string& Section, const std::string& Type,
                               const std::vector<std::string>& Entries) {
  std::vector<std::string> list = MimeAppsEntries(Text, Section, Type);
  for (const std::string& e : Entries)
    if (std::find(list.begin(), list.end(), e) == list.end()) list.push_back(e);
  return SetMimeAppsList(Text, Section, Type, list);
}

namespace {

bool WriteDesktopFilesTo(const UnicodeString& DataFolder, const UnicodeString& ProgramPath, TWhere Where) {
  if (HasControlCharacter(ProgramPath)) return false;
  const fs::path data = NativePath(DataFolder);
  bool ok = WriteFile(data / "applications" / UnicodeToUtf8(kDesktopEntryName),
                      UnicodeToUtf8(DesktopEntryText(ProgramPath)), Where);
  ok &= WriteFile(data / "mime" / "packages" / "tavrelopad.xml", UnicodeToUtf8(MimePackageText()), Where);
  for (int i = 0; i < AppIconFileCount; ++i) {
    const TAppIconFile& icon = AppIconFiles[i];
    ok &= WriteFile(data / "icons" / "hicolor" / icon.Folder / "apps" / (std::string("tavrelopad") + icon.Extension),
                    std::string(reinterpret_cast<const char*>(icon.Data), icon.Length), Where);
  }
  return ok;
}

}  // namespace

bool WriteDesktopFiles(const UnicodeString& DataFolder, const UnicodeString& ProgramPath) {
  return WriteDesktopFilesTo(DataFolder, ProgramPath, wrPrefix);
}

bool RegisterFileAssociations(const UnicodeString& ProgramPath, const std::function<void(const UnicodeString&)>& Say) {
  const UnicodeString program = ProgramPath.empty() ? OwnProgramPath() : ProgramPath;
  // A desktop entry holds no control character: a name with one cannot be written into it
  // (a line break would end the Exec line and start another).
  if (HasControlCharacter(program)) {
    if (Say) Say(GetRVAProgramMessage(rvpm_inst_ControlCharacter));
    return false;
  }
  // Nothing goes where another user could have made the folders first or can change them (a home
  // folder that cannot be found gives no folders at all).
  const UnicodeString dataHome = UserDataHome(), configHome = UserConfigHome();
  if (dataHome.empty() || configHome.empty()) {
    if (Say) Say(GetRVAProgramMessage(rvpm_inst_NoHome));
    return false;
  }
  for (const UnicodeString& folder : {dataHome, configHome})
    if (!MakeSafeFolders(UnicodeToUtf8(folder))) {
      if (Say) Say(Format(GetRVAProgramMessage(rvpm_inst_UnsafeFolder), {folder}));
      return false;
    }
  const fs::path data = NativePath(dataHome), config = NativePath(configHome);
  const std::string entryName = UnicodeToUtf8(kDesktopEntryName);
  bool ok = true;
  const fs::path entry = data / "applications" / entryName;
  if (!IsOurEntry(entry, program)) {
    const fs::path kept = KeepUsersEntry(entry);
    if (kept.empty()) {  // the user's entry is never overwritten
      if (Say) Say(Format(GetRVAProgramMessage(rvpm_inst_EntryNotKept), {Utf8ToUnicode(entry.string())}));
      return false;
    }
    if (Say) Say(Format(GetRVAProgramMessage(rvpm_inst_OwnEntryKept), {Utf8ToUnicode(kept.string())}));
  }
  ok &= WriteDesktopFilesTo(dataHome, program, wrUsers);

  // The defaults. The application each type had before stays among the type's associations.
  const fs::path mimeapps = config / "mimeapps.list";
  std::string before = ReadFile(mimeapps);
  const std::vector<UnicodeString> types = AssociatedMimeTypes();
  std::vector<std::vector<std::string>> previous;
  for (const UnicodeString& type : types)
    previous.push_back(MimeAppsEntries(before, "Default Applications", UnicodeToUtf8(type)));
  const bool haveTool = ProgramOnPath(u"xdg-mime");
  std::string text = before;
  if (haveTool) {
    for (const UnicodeString& type : types) ok &= RunProgram({u"xdg-mime", u"default", kDesktopEntryName, type}) == 0;
    text = ReadFile(mimeapps);
  } else {
    // Without the tool the default is written as the tool writes it.
    for (const UnicodeString& type : types)
      text = SetMimeAppsList(text, "Default Applications", UnicodeToUtf8(type), {entryName});
  }
  for (std::size_t i = 0; i < types.size(); ++i) {
    std::vector<std::string> entries{entryName};
    for (const std::string& e : previous[i])
      if (e != entryName) entries.push_back(e);
    text = AddMimeAppsEntries(text, "Added Associations", UnicodeToUtf8(types[i]), entries);
  }
  if (text != ReadFile(mimeapps) || !fs::exists(mimeapps)) ok &= WriteFile(mimeapps, text, wrUsers);

  // The databases the desktop reads: what changed becomes visible without a new session.
  if (ProgramOnPath(u"update-desktop-database"))
    ok &= RunProgram({u"update-desktop-database", Utf8ToUnicode((data / "applications").string())}) == 0;
  if (ProgramOnPath(u"update-mime-database"))
    ok &= RunProgram({u"update-mime-database", Utf8ToUnicode((data / "mime").string())}) == 0;
  if (ProgramOnPath(u"gtk-update-icon-cache"))
    RunProgram({u"gtk-update-icon-cache", u"-f", u"-t", Utf8ToUnicode((data / "icons" / "hicolor").string())});
  return ok;
}
