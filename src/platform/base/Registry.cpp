#include "platform/base/Registry.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

const char16_t* const HKEY_CURRENT_USER_NAME = u"HKEY_CURRENT_USER";

namespace registry_detail {

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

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

bool UnquoteString(const std::string& s, std::string& out) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
  out.clear();
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    char c = s[i];
    if (c == '\\') {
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

}  // namespace registry_detail

using namespace registry_detail;

TRegistry::TRegistry(const UnicodeString& FileName) : FFileName(FileName) { Reload(); }

TRegistry::~TRegistry() = default;

UnicodeString TRegistry::UserFileName(const UnicodeString& Program) {
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') {
    base = x;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : "/tmp") + "/.config";
  }
  return Utf8ToUnicode(base) + u"/" + Program + u"/settings.ini";
}

void TRegistry::Reload() {
  FKeys.clear();
  std::ifstream in(std::filesystem::path(UnicodeToUtf8(FFileName)), std::ios::binary);
  if (!in) return;
  std::string line;
  TKey* key = nullptr;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      key = nullptr;
      if (line.back() != ']') continue;
      const UnicodeString name = Utf8ToUnicode(line.substr(1, line.size() - 2));
      key = FindKey(name);
      if (!key) key = &FKeys.emplace_back(TKey{name, {}});
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!key || eq == std::string::npos || eq == 0) continue;
    const UnicodeString name = Utf8ToUnicode(Trim(line.substr(0, eq)));
    const std::string data = Trim(line.substr(eq + 1));
    TValue v;
    if (data.rfind("dword:", 0) == 0) {
      const std::string digits = data.substr(6);
      if (digits.empty() || digits.size() > 8) continue;
      std::uint32_t n = 0;
      bool ok = true;
      for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) ok = false;
        n = n * 16 + static_cast<std::uint32_t>(d < 0 ? 0 : d);
      }
      if (!ok) continue;
      v.Type = rdInteger;
      v.Int = static_cast<std::int32_t>(n);
    } else if (data.rfind("sz:", 0) == 0) {
      std::string s;
      if (!UnquoteString(data.substr(3), s)) continue;
      v.Type = rdString;
      v.Str = Utf8ToUnicode(s);
    } else if (data.rfind("hex:", 0) == 0) {
      const std::string bytes = data.substr(4);
      bool ok = true;
      std::size_t i = 0;
      while (i < bytes.size()) {
        if (i + 1 >= bytes.size()) {
          ok = false;
          break;
        }
        const int hi = HexDigit(bytes[i]), lo = HexDigit(bytes[i + 1]);
        if (hi < 0 || lo < 0) {
          ok = false;
          break;
        }
        v.Bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        i += 2;
        if (i < bytes.size() && bytes[i] != ',') {
          ok = false;
          break;
        }
        ++i;
      }
      if (!ok) continue;
      v.Type = rdBinary;
    } else {
      // A value of a kind this store does not write: kept as unknown, so readers fall back.
      v.Type = rdUnknown;
      v.Str = Utf8ToUnicode(data);
    }
    bool replaced = false;
    for (auto& [n, old] : key->Values)
      if (SameTextAscii(n, name)) {
        replaced = true;  // the first occurrence is the one read
        break;
      }
    if (!replaced) key->Values.emplace_back(name, std::move(v));
  }
}

TRegistry::TKey* TRegistry::FindKey(const UnicodeString& Path) {
  for (TKey& k : FKeys)
    if (SameTextAscii(k.Name, Path)) return &k;
  return nullptr;
}

bool TRegistry::OpenKey(const UnicodeString& Key, bool CanCreate) {
  CloseKey();
  UnicodeString path = HKEY_CURRENT_USER_NAME;
  UnicodeString k = Key;
  while (!k.empty() && k.front() == u'\\') k.erase(0, 1);
  if (!k.empty()) path += u"\\" + k;
  if (!FindKey(path)) {
    if (!CanCreate) return false;
    FKeys.push_back(TKey{path, {}});
    try {
      Save();
    } catch (const ERegistryException&) {
      FKeys.pop_back();
      return false;
    }
  }
  FCurrentKey = path;
  FOpen = true;
  return true;
}

void TRegistry::CloseKey() {
  FOpen = false;
  FCurrentKey.clear();
}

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

TRegDataType TRegistry::GetDataType(const UnicodeString& Name) const {
  const TValue* v = Find(Name);
  return v ? v->Type : rdUnknown;
}

int TRegistry::GetDataSize(const UnicodeString& Name) const {
  const TValue* v = Find(Name);
  if (!v) return -1;
  switch (v->Type) {
    case rdInteger: return 4;
    case rdString: return static_cast<int>((v->Str.size() + 1) * 2);
    case rdBinary: return static_cast<int>(v->Bytes.size());
    default: return 0;
  }
}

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
  if (static_cast<int>(v.Bytes.size()) > BufSize) throw ERegistryException(u"Invalid data type for '" + Name + u"'");
  if (!v.Bytes.empty()) std::memcpy(Buffer, v.Bytes.data(), v.Bytes.size());
  return static_cast<int>(v.Bytes.size());
}

void TRegistry::Put(const UnicodeString& Name, TValue Value) {
  if (!FOpen) throw ERegistryException(u"Failed to set data for '" + Name + u"': no key is open");
  TKey* key = FindKey(FCurrentKey);
  if (!key) key = &FKeys.emplace_back(TKey{FCurrentKey, {}});
  const std::vector<TKey> before = FKeys;
  TValue* slot = nullptr;
  for (auto& [n, v] : key->Values)
    if (SameTextAscii(n, Name)) {
      slot = &v;
      break;
    }
  if (!slot) slot = &key->Values.emplace_back(Name, TValue()).second;
  *slot = std::move(Value);
  try {
    Save();
  } catch (...) {
    FKeys = before;
    throw;
  }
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
  if (BufSize > 0) v.Bytes.assign(p, p + BufSize);
  Put(Name, std::move(v));
}

bool TRegistry::DeleteValue(const UnicodeString& Name) {
  if (!FOpen) return false;
  TKey* key = FindKey(FCurrentKey);
  if (!key) return false;
  for (auto it = key->Values.begin(); it != key->Values.end(); ++it)
    if (SameTextAscii(it->first, Name)) {
      key->Values.erase(it);
      try {
        Save();
      } catch (const ERegistryException&) {
      }
      return true;
    }
  return false;
}

void TRegistry::Save() {
  std::ostringstream out;
  bool first = true;
  for (const TKey& k : FKeys) {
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
  const std::string text = out.str();
  const std::filesystem::path path(UnicodeToUtf8(FFileName));
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  const std::filesystem::path temp = path.string() + ".tmp" + std::to_string(::getpid());
  bool ok = false;
  if (std::FILE* f = std::fopen(temp.c_str(), "wb")) {
    ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::filesystem::remove(temp, ec);
  }
  if (!ok) throw ERegistryException(u"Unable to write to " + FFileName);
}
