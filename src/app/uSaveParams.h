// The user's settings: spelling switches, visual style, icon set, interface language, the
// thumbnails pane, and the tool-bar bands' layout. One record for the process, filled from the
// settings store when the program starts; every setter writes its value to the store at once.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/Registry.h"

struct TSpellParams {
  bool fRussian = false;
  bool fEnglish = false;
  bool fOnline = false;
};

class TSaveParameters {
 public:
  TSaveParameters();
  ~TSaveParameters();
  TSaveParameters(const TSaveParameters&) = delete;
  TSaveParameters& operator=(const TSaveParameters&) = delete;

  // Opens the key "Software\Tavrelopad" of the store in FileName (empty: the user's store),
  // making it when missing, and fills the fields. A value of the wrong type or size counts as
  // missing; a key that cannot be opened leaves every field zero.
  void Load(const UnicodeString& FileName = UnicodeString());

  void SetThumbnails(bool Value);
  void SetSkinName(const UnicodeString& Value);
  void SetIconStyle(int Value);
  // The interface language a person chose, by its English name (empty: none chosen yet).
  void SetLanguage(const UnicodeString& Value);
  // Kind 1: live spelling, 2: Russian, 3: English; any other Kind changes nothing. The three
  // switches are written in every case.
  void SetSpellerFlag(int Kind, bool Value);

  // The tool-bar strip's band n (0 to 6): which tool bar it holds, its width, its style bits.
  // Read from the store at each call; n, 1000 and 161 when missing or unreadable.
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
  void WriteInt(const UnicodeString& Name, int Value);
  int ReadInt(const UnicodeString& Name, int Default) const;
};

// The process's record (made on first use; the program loads it at start-up).
TSaveParameters& SaveParameters();

// The store's key of the program's settings.
extern const char16_t* const SaveParamsKey;
