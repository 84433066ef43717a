/*
 * Keeps the user's settings in fields backed by one settings file, and passes on word of a damaged
 * file that the store set aside. Load creates the store, repairs the file, opens the key and fills
 * the fields; before that, or when the key did not open, the setters change fields and store
 * nothing. Every attempted write ends in NoteKeptAside, because the store may set a copy aside
 * during it. The copy's name goes to OnKeptAside when that is set, and otherwise waits for
 * TakeKeptAside.
 */
#include "app/uSettings.h"

#include <unistd.h>

#include <cstdio>

const char16_t* const ProgramSettingsKey = u"Software\\Tavrelopad";

namespace program_settings_detail {

// "ToolBar0_Order" is the name for band 0; a changed prefix or suffix would make layouts already
// stored count as missing.
UnicodeString BandValue(int n, const char16_t* Suffix) { return u"ToolBar" + IntToStr(n) + Suffix; }

// The tool bars the bands hold: an order names one of them.
constexpr int ToolBarCount = 7;

}  // namespace program_settings_detail

using namespace program_settings_detail;

TProgramSettings::TProgramSettings() = default;
TProgramSettings::~TProgramSettings() = default;

UnicodeString ProgramSettingsFile() { return TRegistry::UserFileName(u"tavrelopad"); }

TProgramSettings& ProgramSettings() {
  static TProgramSettings params;
  return params;
}

void TProgramSettings::Load(const UnicodeString& FileName) {
  // These zero values are what remains if Load returns early; the defaults further down
  // (thumbnails on, all spelling on) apply once the key is open.
  Spell = TSpellParams();
  fSkinName.clear();
  fIconStyle = 0;
  fLanguage.clear();
  fThumbnails = false;
  reg = std::make_unique<TRegistry>(FileName.empty() ? ProgramSettingsFile() : FileName);
  // What a damaged file held is kept aside at once, so that it is said once and not at the first
  // change, whoever makes it.
  try {
    reg->Repair();
  } catch (const ERegistryException& e) {
    // A failed repair does not end the load: the key is still tried, and what can be read is used.
    std::fprintf(stderr, "tavrelopad: %s\n", UnicodeToUtf8(e.Message()).c_str());
  }
  NoteKeptAside();
  if (reg->GetFileName().empty()) {
    // Neither $XDG_CONFIG_HOME nor $HOME, and no entry of the password database for this user.
    std::fprintf(stderr,
                 "tavrelopad: the settings are not stored: user id %u has no home folder ($HOME is not set and "
                 "the password database has no entry for it)\n",
                 static_cast<unsigned>(::geteuid()));
    // The key is left closed, so later writes return at their first test and do not repeat this
    // message.
    return;
  }
  if (!reg->OpenKey(ProgramSettingsKey, /*CanCreate=*/true)) {
    std::fprintf(stderr, "tavrelopad: the settings in %s cannot be opened (%s); defaults are not stored\n",
                 UnicodeToUtf8(reg->GetFileName()).c_str(), UnicodeToUtf8(reg->LastOpenError()).c_str());
    return;
  }
  // A value of another type or size than this program writes is taken as missing.
  fThumbnails = reg->GetDataType(u"Thumbnails") == rdInteger ? reg->ReadInteger(u"Thumbnails") != 0 : true;
  fSkinName = reg->GetDataType(u"Skin") == rdString ? reg->ReadString(u"Skin") : UnicodeString(u"Windows");
  fIconStyle = reg->GetDataType(u"IconStyle") == rdInteger ? reg->ReadInteger(u"IconStyle") : 0;
  fLanguage = reg->GetDataType(u"Language") == rdString ? reg->ReadString(u"Language") : UnicodeString();
  if (reg->GetDataType(u"Speller") == rdBinary && reg->GetDataSize(u"Speller") == 3) {
    std::uint8_t bytes[3] = {0, 0, 0};
    reg->ReadBinaryData(u"Speller", bytes, 3);
    Spell.fRussian = bytes[0] != 0;
    Spell.fEnglish = bytes[1] != 0;
    Spell.fOnline = bytes[2] != 0;
  } else {
    Spell.fRussian = Spell.fEnglish = Spell.fOnline = true;
    // Stored at once, so the next Load finds three bytes; the other defaults stay unwritten.
    WriteSpeller();
  }
}

void TProgramSettings::WriteInt(const UnicodeString& Name, int Value) {
  if (!reg || !reg->KeyIsOpen()) return;
  try {
    reg->WriteInteger(Name, Value);
  } catch (const ERegistryException& e) {
    std::fprintf(stderr, "tavrelopad: %s\n", UnicodeToUtf8(e.Message()).c_str());
  }
  // Also called after a failed write: the copy may have been made before the error.
  NoteKeptAside();
}

void TProgramSettings::NoteKeptAside() {
  if (!reg) return;
  const UnicodeString copy = reg->TakeKeptAside();
  if (copy.empty()) return;
  std::fprintf(stderr, "tavrelopad: the settings file %s could not be read whole; it was kept as %s\n",
               UnicodeToUtf8(reg->GetFileName()).c_str(), UnicodeToUtf8(copy).c_str());
  // A handler set later is not called for a name already waiting, so whoever sets it must also
  // call TakeKeptAside. FKeptAside holds one name, the latest.
  if (OnKeptAside)
    OnKeptAside(copy);
  else
    FKeptAside = copy;
}

UnicodeString TProgramSettings::TakeKeptAside() {
  UnicodeString copy;
  // The swap leaves FKeptAside empty, so a copy is handed out once.
  std::swap(copy, FKeptAside);
  return copy;
}

int TProgramSettings::ReadInt(const UnicodeString& Name, int Default) const {
  if (!reg || !reg->KeyIsOpen() || reg->GetDataType(Name) != rdInteger) return Default;
  return reg->ReadInteger(Name);
}

void TProgramSettings::WriteSpeller() {
  if (!reg || !reg->KeyIsOpen()) return;
  const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(Spell.fRussian), static_cast<std::uint8_t>(Spell.fEnglish),
                                 static_cast<std::uint8_t>(Spell.fOnline)};
  try {
    reg->WriteBinaryData(u"Speller", bytes, 3);
  } catch (const ERegistryException& e) {
    std::fprintf(stderr, "tavrelopad: %s\n", UnicodeToUtf8(e.Message()).c_str());
  }
  NoteKeptAside();
}

void TProgramSettings::SetThumbnails(bool Value) {
  fThumbnails = Value;
  WriteInt(u"Thumbnails", Value ? 1 : 0);
}

void TProgramSettings::SetSkinName(const UnicodeString& Value) {
  fSkinName = Value;
  if (!reg || !reg->KeyIsOpen()) return;
  try {
    reg->WriteString(u"Skin", Value);
  } catch (const ERegistryException& e) {
    std::fprintf(stderr, "tavrelopad: %s\n", UnicodeToUtf8(e.Message()).c_str());
  }
  NoteKeptAside();
}

void TProgramSettings::SetLanguage(const UnicodeString& Value) {
  fLanguage = Value;
  if (!reg || !reg->KeyIsOpen()) return;
  try {
    reg->WriteString(u"Language", Value);
  } catch (const ERegistryException& e) {
    std::fprintf(stderr, "tavrelopad: %s\n", UnicodeToUtf8(e.Message()).c_str());
  }
  NoteKeptAside();
}

// The field cannot answer this: Load puts "Windows" there when no style is stored.
bool TProgramSettings::SkinChosen() const { return reg && reg->KeyIsOpen() && reg->GetDataType(u"Skin") == rdString; }

void TProgramSettings::SetIconStyle(int Value) {
  fIconStyle = Value;
  WriteInt(u"IconStyle", Value);
}

void TProgramSettings::SetSpellerFlag(int Kind, bool Value) {
  switch (Kind) {
    case 1: Spell.fOnline = Value; break;
    case 2: Spell.fRussian = Value; break;
    case 3: Spell.fEnglish = Value; break;
    default: break;
  }
  // The whole triple is rewritten: from 1, 1, 1, Kind 2 with false stores 0, 1, 1.
  WriteSpeller();
}

void TProgramSettings::WriteToolBarOrder(int n, int Value) { WriteInt(BandValue(n, u"_Order"), Value); }
void TProgramSettings::WriteToolBarWidth(int n, int Value) { WriteInt(BandValue(n, u"_Width"), Value); }
void TProgramSettings::WriteToolBarFlag(int n, int Value) { WriteInt(BandValue(n, u"_Flag"), Value); }
int TProgramSettings::ReadToolBarOrder(int n) const {
  const int order = ReadInt(BandValue(n, u"_Order"), n);
  // The writer stores any number, so the range is checked here: for band 2 a stored 6 stays 6,
  // while 7 or -1 gives 2.
  return order >= 0 && order < ToolBarCount ? order : n;
}
// Width and flag have no range check: a stored 0 is returned as 0, not as the default.
int TProgramSettings::ReadToolBarWidth(int n) const { return ReadInt(BandValue(n, u"_Width"), 1000); }
int TProgramSettings::ReadToolBarFlag(int n) const { return ReadInt(BandValue(n, u"_Flag"), 161); }
