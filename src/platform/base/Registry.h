// The per-user settings store: typed named values (integers, strings, byte blocks) under keys,
// kept in one INI-style text file under the user's configuration folder. Each key is a section
// "[Root\Key]"; each value a line "Name=type:data" with the types "dword:" (eight hexadecimal
// digits), "sz:" (a quoted string with \\, \" and \n escaped) and "hex:" (bytes as two hexadecimal
// digits each, comma-separated). The file is UTF-8 without a byte-order mark, so ordinary INI
// readers read it too.
//
// Every write goes to the file at once (a temporary file renamed over the old one, so a failed
// write leaves the old file whole). Readers of a value that is missing, of another type or of
// another size raise ERegistryException: callers that keep defaults catch it (or ask
// GetDataType and GetDataSize first). A file that cannot be read or parsed gives an empty store;
// it is replaced at the next write.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"

TAVRELO_EXCEPTION(ERegistryException, Exception)

enum TRegDataType { rdUnknown, rdString, rdInteger, rdBinary };

// The root every key of the store lives under.
extern const char16_t* const HKEY_CURRENT_USER_NAME;

class TRegistry : public TObject {
 public:
  // The store in FileName (created, with its folders, at the first write).
  explicit TRegistry(const UnicodeString& FileName);
  ~TRegistry() override;
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // The user's store of a program: $XDG_CONFIG_HOME (else ~/.config) + "/" + Program +
  // "/settings.ini".
  static UnicodeString UserFileName(const UnicodeString& Program);

  const UnicodeString& GetFileName() const { return FFileName; }
  // Opens Key ("Software\Name") under the current user; with CanCreate a missing key is made
  // (and written). False when the key is missing and not made, or could not be written.
  bool OpenKey(const UnicodeString& Key, bool CanCreate);
  void CloseKey();
  bool KeyIsOpen() const { return FOpen; }
  const UnicodeString& GetCurrentPath() const { return FCurrentKey; }

  bool ValueExists(const UnicodeString& Name) const;
  TRegDataType GetDataType(const UnicodeString& Name) const;
  // Bytes the value holds (4 for an integer, the UTF-16 units plus one times 2 for a string);
  // -1 when missing.
  int GetDataSize(const UnicodeString& Name) const;

  // Raise ERegistryException when the value is missing or of another type.
  int ReadInteger(const UnicodeString& Name) const;
  UnicodeString ReadString(const UnicodeString& Name) const;
  // Copies the value's bytes into Buffer and answers their number; raises when the value is
  // longer than BufSize.
  int ReadBinaryData(const UnicodeString& Name, void* Buffer, int BufSize) const;

  // Raise ERegistryException when no key is open or the file cannot be written; the value
  // in memory is then left as it was.
  void WriteInteger(const UnicodeString& Name, int Value);
  void WriteString(const UnicodeString& Name, const UnicodeString& Value);
  void WriteBinaryData(const UnicodeString& Name, const void* Buffer, int BufSize);
  bool DeleteValue(const UnicodeString& Name);

  // Reads the file again (another process may have written it).
  void Reload();

 private:
  struct TValue {
    TRegDataType Type = rdUnknown;
    std::int32_t Int = 0;
    UnicodeString Str;
    std::vector<std::uint8_t> Bytes;
  };
  struct TKey {
    UnicodeString Name;  // as first written
    std::vector<std::pair<UnicodeString, TValue>> Values;
  };
  const TValue* Find(const UnicodeString& Name) const;
  const TValue& Get(const UnicodeString& Name, TRegDataType Type) const;
  void Put(const UnicodeString& Name, TValue Value);
  TKey* FindKey(const UnicodeString& Path);
  void Save();

  UnicodeString FFileName;
  std::vector<TKey> FKeys;
  UnicodeString FCurrentKey;
  bool FOpen = false;
};
