// The per-user settings store: typed named values (integers, strings, byte blocks) under keys,
// kept in one INI-style text file under the user's configuration folder. Each key is a section
// "[Root\Key]"; each value a line "Name=type:data" with the types "dword:" (eight hexadecimal
// digits), "sz:" (a quoted string with \\, \" and \n escaped) and "hex:" (bytes as two hexadecimal
// digits each, comma-separated). The file is UTF-8 without a byte-order mark, so ordinary INI
// readers read it too.
//
// Every write reads the file again under a lock (a file "<name>.lock" beside it), changes only
// the value written and saves through the safe save (SaveFileSafely), so two copies of a program
// keep each other's values, and a linked file stays linked with its mode. The file is used only
// where no other user can change it or where its name leads (IsSafeFile): one in a folder open to
// others, or behind a link of theirs, reads as an empty store and is never written (nor are the
// folders made where others could have made them first). Readers of a value that
// is missing, of another type or of another size raise ERegistryException: callers that keep
// defaults catch it (or ask GetDataType and GetDataSize first). A file that cannot be read gives
// an empty store; lines that cannot be read are skipped. Before such a file is replaced, it is
// kept aside as "<name>.bad" (copied with the file's own permissions; moved when it cannot be read
// at all), so no byte a person put there is lost.
#pragma once

#include <cstdint>
#include <functional>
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

  // The user's store of a program: $XDG_CONFIG_HOME (else ~/.config, the home folder taken from
  // the password database when $HOME is unset) + "/" + Program + "/settings.ini"; empty when the
  // user has no home folder.
  static UnicodeString UserFileName(const UnicodeString& Program);

  const UnicodeString& GetFileName() const { return FFileName; }
  // Opens Key ("Software\Name") under the current user; with CanCreate a missing key is made
  // (and written). False when the key is missing and not made, or could not be written.
  bool OpenKey(const UnicodeString& Key, bool CanCreate);
  // Why the last OpenKey that could not make its key failed, in words (empty: it did not fail so).
  const UnicodeString& LastOpenError() const { return FLastOpenError; }
  void CloseKey();
  bool KeyIsOpen() const { return FOpen; }
  const UnicodeString& GetCurrentPath() const { return FCurrentKey; }

  bool ValueExists(const UnicodeString& Name) const;
  // Whether any key of the store holds a value.
  bool HasValues() const;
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

  // Whether the file last read held something the store could not read (or could not be read).
  bool Damaged() const { return FDamaged; }
  // Writes a damaged file again with what could be read, keeping the file aside first; false
  // when it was not damaged. Raises ERegistryException when it cannot be written or kept aside.
  bool Repair();
  // The copy of a damaged file this store kept aside since the last call (empty: none).
  UnicodeString TakeKeptAside();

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
  // fsRefused: a file in a folder others can change, or behind a link of theirs.
  enum TFileState { fsMissing, fsRead, fsUnreadable, fsRefused };
  // Mode gets a file's permissions when it was read; Why the reason a file was refused.
  TFileState ReadFile(std::string& Bytes, unsigned* Mode = nullptr, std::string* Why = nullptr) const;
  // Fills Keys from the file's text; false when a line could not be read (it is skipped).
  static bool Parse(const std::string& Text, std::vector<TKey>& Keys);
  static std::string FormatKeys(const std::vector<TKey>& Keys);
  // Under the lock: reads the file, keeps a damaged one aside, lets Change change what was read,
  // writes it and takes it as the store's content. Raises ERegistryException on failure, leaving
  // the store's content as it was.
  void Update(const std::function<void(std::vector<TKey>&)>& Change);
  // Mode: the permissions of the file kept aside, which its copy gets.
  void KeepAside(TFileState State, const std::string& Bytes, unsigned Mode);
  const TValue* Find(const UnicodeString& Name) const;
  const TValue& Get(const UnicodeString& Name, TRegDataType Type) const;
  void Put(const UnicodeString& Name, TValue Value);
  TKey* FindKey(const UnicodeString& Path);

  UnicodeString FFileName;
  std::vector<TKey> FKeys;
  UnicodeString FCurrentKey;
  bool FOpen = false;
  bool FDamaged = false;
  UnicodeString FKeptAside;
  UnicodeString FLastOpenError;
};
