// The user's settings: spelling switches, visual style, icon set, interface language, the
// thumbnails pane, and the tool-bar bands' layout. One record for the process, filled from the
// settings store when the program starts; every setter writes its value to the store at once (the
// store reads the file again first, so another running copy's values stay). The program keeps all
// its settings in one file, ProgramSettingsFile(): this record's key and the update check's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/base/Registry.h"

struct TSpellParams {
  bool fRussian = false;
  bool fEnglish = false;
  bool fOnline = false;
};

class TProgramSettings {
 public:
  TProgramSettings();
  ~TProgramSettings();
  TProgramSettings(const TProgramSettings&) = delete;
  TProgramSettings& operator=(const TProgramSettings&) = delete;

  // Opens the key "Software\Tavrelopad" of the store in FileName (empty: the user's store),
  // making it when missing, and fills the fields. A value of the wrong type or size counts as
  // missing; a key that cannot be opened leaves every field zero. A file the store cannot read
  // whole is kept aside (see TakeKeptAside) and written again with what could be read.
  void Load(const UnicodeString& FileName = UnicodeString());

  // The copy of a damaged settings file kept aside that nobody was told of yet (empty: none);
  // the next call answers empty. Once OnKeptAside is set, a copy made later goes to it instead.
  UnicodeString TakeKeptAside();
  std::function<void(const UnicodeString& Copy)> OnKeptAside;

  void SetThumbnails(bool Value);
  void SetSkinName(const UnicodeString& Value);
  void SetIconStyle(int Value);
  // The interface language a person chose, by its English name (empty: none chosen yet).
  void SetLanguage(const UnicodeString& Value);
  // Kind 1: live spelling, 2: Russian, 3: English; any other Kind changes nothing. The three
  // switches are written in every case.
  void SetSpellerFlag(int Kind, bool Value);

  // The tool-bar strip's band n (0 to 6): which tool bar it holds, its width, its style bits.
  // Read from the store at each call; n, 1000 and 161 when missing or unreadable (an order
  // that names no band, outside 0 to 6, counts as missing).
  void WriteToolBarOrder(int n, int Value);
  void WriteToolBarWidth(int n, int Value);
  void WriteToolBarFlag(int n, int Value);
  int ReadToolBarOrder(int n) const;
  int ReadToolBarWidth(int n) const;
  int ReadToolBarFlag(int n) const;
  // Whether the store holds a visual style a person chose (fSkinName then names it; without one
  // fSkinName is the default "Windows", which means the desktop's own style).
  bool SkinChosen() const;

  TSpellParams Spell;
  std::unique_ptr<TRegistry> reg;
  UnicodeString fSkinName;
  std::int32_t fIconStyle = 0;
  UnicodeString fLanguage;
  bool fThumbnails = false;

 private:
  void WriteSpeller();
  // Hands on a copy the store kept aside.
  void NoteKeptAside();
  void WriteInt(const UnicodeString& Name, int Value);
  int ReadInt(const UnicodeString& Name, int Default) const;
  UnicodeString FKeptAside;
};

// The process's record (made on first use; the program loads it at start-up).
TProgramSettings& ProgramSettings();

// The store's key of the program's settings.
extern const char16_t* const ProgramSettingsKey;

// The user's settings file of the program: $XDG_CONFIG_HOME (else ~/.config) +
// "/tavrelopad/settings.ini".
UnicodeString ProgramSettingsFile();
