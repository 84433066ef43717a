/*
 * Keeps named keys with typed values in a text file and serves them through a registry-like
 * interface. Reads answer from the copy in memory, FKeys, which Reload fills through ReadFile and
 * Parse; OpenKey must first choose the key that Find searches. Writes go through Update, which
 * takes a lock, reads the file afresh, lets a callback edit those keys, saves them and only then
 * makes them the copy in memory. Content that Parse cannot take over marks the store as damaged,
 * and Update has KeepAside preserve such a file before the save.
 */
#include "platform/base/Registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/base/RuntimeFolder.h"
#include "platform/base/SafeRead.h"
#include "platform/base/SafeSave.h"
#include "platform/base/SysUtils.h"

const char16_t* const HKEY_CURRENT_USER_NAME = u"HKEY_CURRENT_USER";

namespace registry_detail {

// A store is a few kilobytes; a file far larger is no store of this program's.
constexpr std::size_t kMaxFileSize = 4 << 20;

// Carriage returns count as blanks, so a file with CR LF line ends parses like one with LF. A
// string of blanks only ends with b == e and gives an empty result.
std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// Answers -1 for anything but a hex digit; Parse tests for that before it trusts a value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Line breaks must be escaped because Parse works line by line and a raw one would split the
// value. The quotes also keep blanks at the ends of a string out of reach of Trim.
std::string QuoteString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Undoes QuoteString and refuses any escape that it does not produce. When the answer is false,
// out may hold the part decoded so far.
bool UnquoteString(const std::string& s, std::string& out) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
  out.clear();
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    char c = s[i];
    if (c == '\\') {
      // The escaped character must come before the closing quote. In the four characters "a\" the
      // backslash is at i = 2 and 2 + 2 >= 4, so the string is refused.
      if (i + 2 >= s.size()) return false;
      c = s[++i];
      if (c == 'n')
        c = '\n';
      else if (c == 'r')
        c = '\r';
      else if (c != '\\' && c != '"')
        return false;
    }
    out += c;
  }
  return true;
}

// Writes Bytes to FileName through the safe save with the permissions Mode from the start, so
// that a copy of a private file is never readable by others, not even for a moment.
bool CopyWithMode(const UnicodeString& FileName, const std::string& Bytes, unsigned Mode) {
  int fd = -1;
  UnicodeString temp;
  try {
    temp = CreateTemporaryBeside(FileName, fd);
  } catch (const EStreamError&) {
    return false;
  }
  bool ok = ::fchmod(fd, Mode) == 0;
  for (std::size_t done = 0; ok && done < Bytes.size();) {
    // write may take fewer bytes than offered, so done advances by what was taken. An interrupted
    // call is repeated, while a result of 0 ends the loop as a failure instead of spinning.
    const ssize_t n = ::write(fd, Bytes.data() + done, Bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // close can report a write error that surfaced late, so its result counts before the target is
  // replaced.
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ReplaceWithTemporary(temp, FileName);
  if (!ok) {
    // unlink may overwrite errno, from which KeepAside builds its message.
    const int error = errno;
    ::unlink(FileNameToNative(temp).c_str());
    errno = error;
    return false;
  }
  // A copy with other names was written in place and kept its own mode.
  ::chmod(FileNameToNative(SaveTargetOf(FileName)).c_str(), Mode);
  return true;
}

}  // namespace registry_detail

using namespace registry_detail;

TRegistry::TRegistry(const UnicodeString& FileName) : FFileName(FileName) { Reload(); }

TRegistry::~TRegistry() = default;

UnicodeString TRegistry::UserFileName(const UnicodeString& Program) {
  // With a base of "/a" and the program "P" the name is "/a/P/settings.ini". Without a base the
  // result is empty, not a path starting at the root folder.
  const std::string base = UserFolder("XDG_CONFIG_HOME", ".config");
  if (base.empty()) return UnicodeString();
  return Utf8ToUnicode(base) + u"/" + Program + u"/settings.ini";
}

// Mode is set only for a file that was read and Why only for a refused one; either pointer may be
// null.
TRegistry::TFileState TRegistry::ReadFile(std::string& Bytes, unsigned* Mode, std::string* Why) const {
  // A file another user could have put or could change (in a folder open to others, or behind a
  // link of theirs) is neither read nor written; a pipe or a device at the name is not waited on.
  const TFileReadResult r = ReadPrivateFile(UnicodeToUtf8(FFileName), kMaxFileSize, Bytes);
  switch (r.Result) {
    case TFileRead::Read:
      if (Mode) *Mode = r.Mode & 0777;
      return fsRead;
    case TFileRead::Missing: return fsMissing;
    case TFileRead::Refused:
      if (Why) *Why = r.Why;
      return fsRefused;
    // Whatever else kept the file from being read ends here, and both Reload and Update treat it
    // as damage.
    default: return fsUnreadable;
  }
}

// Goes on past a bad line so that the rest stays usable. The answer is false when a line was
// malformed or no UTF-8, which makes the callers count the file as damaged.
bool TRegistry::Parse(const std::string& Text, std::vector<TKey>& Keys) {
  Keys.clear();
  bool whole = true;
  std::istringstream in(Text);
  std::string line;
  TKey* key = nullptr;
  const auto findKey = [&Keys](const UnicodeString& Path) -> TKey* {
    for (TKey& k : Keys)
      if (SameTextAscii(k.Name, Path)) return &k;
    return nullptr;
  };
  while (std::getline(in, line)) {
    // Bytes that are no UTF-8 would be written back changed.
    if (UnicodeToUtf8(Utf8ToUnicode(line)) != line) whole = false;
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      // A broken heading also ends the key before it; otherwise the values below would be filed
      // under the wrong key. They are skipped until the next good heading.
      key = nullptr;
      if (line.back() != ']') {
        whole = false;
        continue;
      }
      const UnicodeString name = Utf8ToUnicode(line.substr(1, line.size() - 2));
      key = findKey(name);
      // A repeated heading continues the first key of that name. Growing Keys may move its
      // elements, so key is set anew whenever one is added.
      if (!key) key = &Keys.emplace_back(TKey{name, {}});
      continue;
    }
    // The first '=' divides the line, so data may contain further ones but a name cannot.
    const std::size_t eq = line.find('=');
    if (!key || eq == std::string::npos || eq == 0) {
      whole = false;
      continue;
    }
    const UnicodeString name = Utf8ToUnicode(Trim(line.substr(0, eq)));
    const std::string data = Trim(line.substr(eq + 1));
    TValue v;
    bool ok = true;
    if (data.rfind("dword:", 0) == 0) {
      const std::string digits = data.substr(6);
      std::uint32_t n = 0;
      ok = !digits.empty() && digits.size() <= 8;
      for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) ok = false;
        // A bad digit counts as 0 here, and ok drops the value later. Eight digits fill the 32
        // bits exactly: "ffffffff" becomes 4294967295 and is stored as -1.
        n = n * 16 + static_cast<std::uint32_t>(d < 0 ? 0 : d);
      }
      v.Type = rdInteger;
      v.Int = static_cast<std::int32_t>(n);
    } else if (data.rfind("sz:", 0) == 0) {
      std::string s;
      ok = UnquoteString(data.substr(3), s);
      v.Type = rdString;
      v.Str = Utf8ToUnicode(s);
    } else if (data.rfind("hex:", 0) == 0) {
      const std::string bytes = data.substr(4);
      std::size_t i = 0;
      // Takes two digits and then a comma per round. For "0a,ff" the pair at 0 gives 10, the comma
      // is at 2, and the pair at 3 gives 255. Empty data is a valid value of no bytes.
      while (ok && i < bytes.size()) {
        const int hi = HexDigit(bytes[i]), lo = i + 1 < bytes.size() ? HexDigit(bytes[i + 1]) : -1;
        if (hi < 0 || lo < 0) {
          ok = false;
          break;
        }
        v.Bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        i += 2;
        if (i < bytes.size() && bytes[i] != ',') ok = false;
        ++i;
      }
      v.Type = rdBinary;
    } else {
      // A value of a kind this store does not write: kept as unknown, so readers fall back.
      v.Type = rdUnknown;
      // The text is kept as it stood, which lets FormatKeys write it back under the same name.
      v.Str = Utf8ToUnicode(data);
    }
    if (!ok) {
      whole = false;
      continue;
    }
    bool seen = false;
    for (auto& [n, old] : key->Values)
      if (SameTextAscii(n, name)) {
        seen = true;  // the first occurrence is the one read
        break;
      }
    // key cannot be null here: lines without an open key were turned away above.
    if (!seen) key->Values.emplace_back(name, std::move(v));
  }
  return whole;
}

// A missing file gives an empty store that is not damaged. A partly understood one still offers
// the values that parsed, with FDamaged set so that Repair has work to do.
void TRegistry::Reload() {
  std::string bytes;
  const TFileState state = ReadFile(bytes);
  // A refused file reads as an empty store; writing it is refused too.
  FDamaged = state == fsUnreadable;
  if (state == fsRead)
    FDamaged = !Parse(bytes, FKeys);
  else
    FKeys.clear();
}

// Writes the form that Parse reads. An integer -1 named "a" comes out as "a=dword:ffffffff".
std::string TRegistry::FormatKeys(const std::vector<TKey>& Keys) {
  std::ostringstream out;
  bool first = true;
  for (const TKey& k : Keys) {
    if (!first) out << "\n";
    first = false;
    out << "[" << UnicodeToUtf8(k.Name) << "]\n";
    for (const auto& [n, v] : k.Values) {
      out << UnicodeToUtf8(n) << "=";
      switch (v.Type) {
        case rdInteger: {
          char buf[16];
          std::snprintf(buf, sizeof buf, "%08x", static_cast<std::uint32_t>(v.Int));
          out << "dword:" << buf;
          break;
        }
        case rdString: out << "sz:" << QuoteString(UnicodeToUtf8(v.Str)); break;
        case rdBinary: {
          out << "hex:";
          for (std::size_t i = 0; i < v.Bytes.size(); ++i) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%02x", v.Bytes[i]);
            if (i) out << ",";
            out << buf;
          }
          break;
        }
        default: out << UnicodeToUtf8(v.Str); break;
      }
      out << "\n";
    }
  }
  return out.str();
}

// Raises ERegistryException when a step fails, and FKeys then stays as it was. Change must not
// lead to another Update on the same file: that call would open the lock file anew and wait for
// the lock held here.
void TRegistry::Update(const std::function<void(std::vector<TKey>&)>& Change) {
  const std::string path = UnicodeToUtf8(FFileName);
  const auto fail = [this](const std::string& Why) {
    return ERegistryException(u"Unable to write to " + FFileName + u": " + Utf8ToUnicode(Why));
  };
  // Only into folders no other user can change.
  std::string why;
  const std::string parent = std::filesystem::path(path).parent_path().string();
  if (!MakeSafeFolders(parent, &why)) throw fail(why);
  // Copies of the program (and threads with stores of their own) take turns: each reads what the
  // others wrote, changes its own values and writes, under a lock on a file beside the store.
  const std::string lockName = path + ".lock";
  // The lock file is left in place afterwards; removing it could let two programs hold locks on
  // different files of the same name. O_CLOEXEC keeps a started program from inheriting the
  // descriptor and, with it, the lock.
  const int lock = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) throw fail(std::strerror(errno));
  while (::flock(lock, LOCK_EX) != 0)
    if (errno != EINTR) {
      const int error = errno;
      ::close(lock);
      throw fail(std::strerror(error));
    }
  const TFinally unlock([lock] { ::close(lock); });
  std::string bytes;
  unsigned mode = 0600;
  // Read again under the lock, since FKeys may lag behind what another copy has written.
  const TFileState state = ReadFile(bytes, &mode, &why);
  if (state == fsRefused) throw fail(why);
  std::vector<TKey> keys;
  // For a file that was read but damaged, keys still holds what parsed, and that goes into the new
  // file. An unreadable one starts from nothing.
  const bool damaged = state == fsUnreadable || (state == fsRead && !Parse(bytes, keys));
  // Must come before the save, which replaces the only full copy of the content; a failure here
  // throws and leaves the store unwritten.
  if (damaged) KeepAside(state, bytes, mode);
  Change(keys);
  const std::string text = FormatKeys(keys);
  const bool ok = SaveFileSafely(FFileName, [&text](TStream* Stream) {
    Stream->WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    return true;
  });
  if (!ok) throw fail(std::strerror(errno));
  FKeys = std::move(keys);
  FDamaged = false;
}

// The way of keeping depends on State: bytes that were read are copied, anything else is renamed.
// A file already kept under the name is replaced.
void TRegistry::KeepAside(TFileState State, const std::string& Bytes, unsigned Mode) {
  const UnicodeString copy = FFileName + u".bad";
  bool ok;
  if (std::string why; !IsSafeFile(UnicodeToUtf8(copy), &why)) {
    throw ERegistryException(u"Unable to keep " + FFileName + u" aside as " + copy + u": " + Utf8ToUnicode(why));
  } else if (State == fsRead) {
    // A copy, so that a linked store stays linked; readable by no one the file itself was not.
    ok = CopyWithMode(copy, Bytes, Mode);
  } else {
    // What cannot be read (no plain file, too large, no permission) is moved aside whole; a
    // folder at the name is left alone (and the write fails on it).
    std::error_code ec;
    if (std::filesystem::is_directory(std::filesystem::path(UnicodeToUtf8(FFileName)), ec)) {
      // Set by hand because no call failed, yet the message below is made from errno.
      errno = EISDIR;
      ok = false;
    } else {
      ok = std::rename(UnicodeToUtf8(FFileName).c_str(), UnicodeToUtf8(copy).c_str()) == 0;
    }
  }
  // Nothing the store cannot keep is written over.
  if (!ok)
    throw ERegistryException(u"Unable to keep " + FFileName + u" aside as " + copy + u": " +
                             Utf8ToUnicode(std::strerror(errno)));
  FKeptAside = copy;
}

// An empty change is enough, as Update itself keeps the old file aside and writes back what
// parsed. Failures come out as ERegistryException.
bool TRegistry::Repair() {
  if (!FDamaged) return false;
  Update([](std::vector<TKey>&) {});
  return true;
}

// The swap empties the field, so a kept file is reported once; the answer is empty when there is
// nothing new.
UnicodeString TRegistry::TakeKeptAside() {
  UnicodeString copy;
  std::swap(copy, FKeptAside);
  return copy;
}

// The pointer lasts only until Reload or Update replaces FKeys.
TRegistry::TKey* TRegistry::FindKey(const UnicodeString& Path) {
  for (TKey& k : FKeys)
    if (SameTextAscii(k.Name, Path)) return &k;
  return nullptr;
}

// The current key is closed first, so after a failure no key is open. FLastOpenError is filled
// only when creating failed; a key that is merely absent leaves it empty.
bool TRegistry::OpenKey(const UnicodeString& Key, bool CanCreate) {
  CloseKey();
  FLastOpenError.clear();
  UnicodeString path = HKEY_CURRENT_USER_NAME;
  UnicodeString k = Key;
  while (!k.empty() && k.front() == u'\\') k.erase(0, 1);
  // Both "Soft\App" and "\Soft\App" give "HKEY_CURRENT_USER\Soft\App"; an empty Key opens the root
  // itself.
  if (!k.empty()) path += u"\\" + k;
  if (!FindKey(path)) {
    if (!CanCreate) return false;
    try {
      Update([&path](std::vector<TKey>& Keys) {
        // Looked up again in the fresh keys, because another copy may have created the key since
        // FKeys was read.
        for (const TKey& key : Keys)
          if (SameTextAscii(key.Name, path)) return;
        Keys.push_back(TKey{path, {}});
      });
    } catch (const ERegistryException& e) {
      FLastOpenError = e.Message();
      return false;
    }
  }
  // Held by name and not by pointer, since each Update replaces the keys in memory.
  FCurrentKey = path;
  FOpen = true;
  return true;
}

void TRegistry::CloseKey() {
  FOpen = false;
  FCurrentKey.clear();
}

// Answers nullptr alike for no open key, a key that has gone and an absent value.
const TRegistry::TValue* TRegistry::Find(const UnicodeString& Name) const {
  if (!FOpen) return nullptr;
  for (const TKey& k : FKeys)
    if (SameTextAscii(k.Name, FCurrentKey)) {
      for (const auto& [n, v] : k.Values)
        if (SameTextAscii(n, Name)) return &v;
      return nullptr;
    }
  return nullptr;
}

bool TRegistry::ValueExists(const UnicodeString& Name) const { return Find(Name) != nullptr; }

// Looks through all keys, whether or not one is open; keys without values do not count.
bool TRegistry::HasValues() const {
  for (const TKey& k : FKeys)
    if (!k.Values.empty()) return true;
  return false;
}

TRegDataType TRegistry::GetDataType(const UnicodeString& Name) const {
  const TValue* v = Find(Name);
  return v ? v->Type : rdUnknown;
}

int TRegistry::GetDataSize(const UnicodeString& Name) const {
  const TValue* v = Find(Name);
  if (!v) return -1;
  switch (v->Type) {
    case rdInteger: return 4;
    // Counted in bytes of two per character, with the terminating zero: "abc" gives (3 + 1) * 2 =
    // 8.
    case rdString: return static_cast<int>((v->Str.size() + 1) * 2);
    case rdBinary: return static_cast<int>(v->Bytes.size());
    default: return 0;
  }
}

// An absent value raises the same exception as one of another type. The reference must not be kept
// across a write or Reload.
const TRegistry::TValue& TRegistry::Get(const UnicodeString& Name, TRegDataType Type) const {
  const TValue* v = Find(Name);
  if (!v) throw ERegistryException(u"Invalid data type for '" + Name + u"'");
  if (v->Type != Type) throw ERegistryException(u"Invalid data type for '" + Name + u"'");
  return *v;
}

int TRegistry::ReadInteger(const UnicodeString& Name) const { return Get(Name, rdInteger).Int; }

UnicodeString TRegistry::ReadString(const UnicodeString& Name) const { return Get(Name, rdString).Str; }

int TRegistry::ReadBinaryData(const UnicodeString& Name, void* Buffer, int BufSize) const {
  const TValue& v = Get(Name, rdBinary);
  // A buffer that is too small gets nothing, not a part of the value.
  if (static_cast<int>(v.Bytes.size()) > BufSize) throw ERegistryException(u"Invalid data type for '" + Name + u"'");
  if (!v.Bytes.empty()) std::memcpy(Buffer, v.Bytes.data(), v.Bytes.size());
  return static_cast<int>(v.Bytes.size());
}

// Each call is a complete pass through Update, so the value is in the file when it returns.
void TRegistry::Put(const UnicodeString& Name, TValue Value) {
  if (!FOpen) throw ERegistryException(u"Failed to set data for '" + Name + u"': no key is open");
  Update([&](std::vector<TKey>& Keys) {
    TKey* key = nullptr;
    for (TKey& k : Keys)
      if (SameTextAscii(k.Name, FCurrentKey)) key = &k;
    // The key may have vanished from the file since OpenKey; it is then made again.
    if (!key) key = &Keys.emplace_back(TKey{FCurrentKey, {}});
    for (auto& [n, v] : key->Values)
      if (SameTextAscii(n, Name)) {
        v = std::move(Value);
        return;
      }
    key->Values.emplace_back(Name, std::move(Value));
  });
}

void TRegistry::WriteInteger(const UnicodeString& Name, int Value) {
  TValue v;
  v.Type = rdInteger;
  v.Int = Value;
  Put(Name, std::move(v));
}

void TRegistry::WriteString(const UnicodeString& Name, const UnicodeString& Value) {
  TValue v;
  v.Type = rdString;
  v.Str = Value;
  Put(Name, std::move(v));
}

void TRegistry::WriteBinaryData(const UnicodeString& Name, const void* Buffer, int BufSize) {
  TValue v;
  v.Type = rdBinary;
  const auto* p = static_cast<const std::uint8_t*>(Buffer);
  // A size of zero or less stores an empty value without touching Buffer.
  if (BufSize > 0) v.Bytes.assign(p, p + BufSize);
  Put(Name, std::move(v));
}

// False covers no open key, no such value and a failed write.
bool TRegistry::DeleteValue(const UnicodeString& Name) {
  if (!FOpen) return false;
  bool found = false;
  try {
    Update([&](std::vector<TKey>& Keys) {
      for (TKey& k : Keys)
        if (SameTextAscii(k.Name, FCurrentKey))
          for (auto it = k.Values.begin(); it != k.Values.end(); ++it)
            if (SameTextAscii(it->first, Name)) {
              k.Values.erase(it);
              found = true;
              // Leaves at once, as the erase has made the iterator invalid.
              return;
            }
    });
  } catch (const ERegistryException&) {
    // Not deleted: the value stays where it was.
    return false;
  }
  return found;
}
