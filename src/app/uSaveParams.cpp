/*
 * Loads the user's settings from a registry-style store into fields, and writes each change back
 * under the same value names. Load comes first: it creates reg and opens the key, and until that
 * has worked the setters change their fields but store nothing. The tool-bar bands have no fields,
 * so their methods go straight to the store. A failed write is reported on standard error and the
 * field keeps the new value.
 */
#include "app/uSaveParams.h"

#include <cstdio>

const char16_t* const SaveParamsKey = u"Software\\Tavrelopad";

namespace save_params_detail {

// BandValue(2, u"_Width") gives "ToolBar2_Width"; reading and writing both build the name here, so
// they meet the same value.
UnicodeString BandValue(int n, const char16_t* Suffix) { return u"ToolBar" + IntToStr(n) + Suffix; }

}  // namespace save_params_detail

using namespace save_params_detail;

TSaveParameters::TSaveParameters() = default;
TSaveParameters::~TSaveParameters() = default;

TSaveParameters& SaveParameters() {
  static TSaveParameters params;
  return params;
}

void TSaveParameters::Load(const UnicodeString& FileName) {
  // Reset first, so that a second Load whose key cannot be opened does not keep values of the
  // earlier store.
  Spell = TSpellParams();
  fSkinName.clear();
  fIconStyle = 0;
  fLanguage.clear();
  fThumbnails = false;
  reg = std::make_unique<TRegistry>(FileName.empty() ? TRegistry::UserFileName(u"tavrelopad") : FileName);
  if (!reg->OpenKey(SaveParamsKey, /*CanCreate=*/true)) {
    std::fprintf(stderr, "tavrelopad: the settings in %s cannot be opened; defaults are not stored\n",
                 UnicodeToUtf8(reg->GetFileName()).c_str());
    // reg stays set but its key is closed, which is why the methods below test KeyIsOpen as well
    // as reg.
    return;
  }
  // A value of another type or size than this program writes is taken as missing.
  fThumbnails = reg->GetDataType(u"Thumbnails") == rdInteger ? reg->ReadInteger(u"Thumbnails") != 0 : true;
  // The default is not written back, so SkinChosen still answers false after this.
  fSkinName = reg->GetDataType(u"Skin") == rdString ? reg->ReadString(u"Skin") : UnicodeString(u"Windows");
  fIconStyle = reg->GetDataType(u"IconStyle") == rdInteger ? reg->ReadInteger(u"IconStyle") : 0;
  fLanguage = reg->GetDataType(u"Language") == rdString ? reg->ReadString(u"Language") : UnicodeString();
  if (reg->GetDataType(u"Speller") == rdBinary && reg->GetDataSize(u"Speller") == 3) {
    std::uint8_t bytes[3] = {0, 0, 0};
    reg->ReadBinaryData(u"Speller", bytes, 3);
    // The byte order is that of WriteSpeller: 1, 0, 1 turns on Russian and live spelling and
    // leaves English off.
    Spell.fRussian = bytes[0] != 0;
    Spell.fEnglish = bytes[1] != 0;
    Spell.fOnline = bytes[2] != 0;
  } else {
    Spell.fRussian = Spell.fEnglish = Spell.fOnline = true;
    WriteSpeller();
  }
}

void TSaveParameters::WriteInt(const UnicodeString& Name, int Value) {
  if (!reg || !reg->KeyIsOpen()) return;
  try {
    reg->WriteInteger(Name, Value);
  } catch (const ERegistryException& e) {
    std::fprintf(stderr, "tavrelopad: %s\n", UnicodeToUtf8(e.Message()).c_str());
  }
}

int TSaveParameters::ReadInt(const UnicodeString& Name, int Default) const {
  // The type is asked before the read: a string stored under Name gives Default.
  if (!reg || !reg->KeyIsOpen() || reg->GetDataType(Name) != rdInteger) return Default;
  return reg->ReadInteger(Name);
}

void TSaveParameters::WriteSpeller() {
  if (!reg || !reg->KeyIsOpen()) return;
  const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(Spell.fRussian), static_cast<std::uint8_t>(Spell.fEnglish),
                                 static_cast<std::uint8_t>(Spell.fOnline)};
  try {
    reg->WriteBinaryData(u"Speller", bytes, 3);
  } catch (const ERegistryException& e) {
    std::fprintf(stderr, "tavrelopad: %s\n", UnicodeToUtf8(e.Message()).c_str());
  }
}

void TSaveParameters::SetThumbnails(bool Value) {
  fThumbnails = Value;
  WriteInt(u"Thumbnails", Value ? 1 : 0);
}

void TSaveParameters::SetSkinName(const UnicodeString& Value) {
  fSkinName = Value;
  if (!reg || !reg->KeyIsOpen()) return;
  try {
    reg->WriteString(u"Skin", Value);
  } catch (const ERegistryException& e) {
    std::fprintf(stderr, "tavrelopad: %s\n", UnicodeToUtf8(e.Message()).c_str());
  }
}

void TSaveParameters::SetLanguage(const UnicodeString& Value) {
  fLanguage = Value;
  if (!reg || !reg->KeyIsOpen()) return;
  try {
    reg->WriteString(u"Language", Value);
  } catch (const ERegistryException& e) {
    std::fprintf(stderr, "tavrelopad: %s\n", UnicodeToUtf8(e.Message()).c_str());
  }
}

// Asks the store, since fSkinName reads "Windows" both by default and when a person chose that.
bool TSaveParameters::SkinChosen() const { return reg && reg->KeyIsOpen() && reg->GetDataType(u"Skin") == rdString; }

void TSaveParameters::SetIconStyle(int Value) {
  fIconStyle = Value;
  WriteInt(u"IconStyle", Value);
}

void TSaveParameters::SetSpellerFlag(int Kind, bool Value) {
  switch (Kind) {
    // Kind does not follow the byte order: with all three on, Kind 1 and false stores 1, 1, 0.
    case 1: Spell.fOnline = Value; break;
    case 2: Spell.fRussian = Value; break;
    case 3: Spell.fEnglish = Value; break;
    default: break;
  }
  WriteSpeller();
}

void TSaveParameters::WriteToolBarOrder(int n, int Value) { WriteInt(BandValue(n, u"_Order"), Value); }
void TSaveParameters::WriteToolBarWidth(int n, int Value) { WriteInt(BandValue(n, u"_Width"), Value); }
void TSaveParameters::WriteToolBarFlag(int n, int Value) { WriteInt(BandValue(n, u"_Flag"), Value); }
// With nothing stored band 3 answers 3, so the bands hold the tool bars in their own order.
int TSaveParameters::ReadToolBarOrder(int n) const { return ReadInt(BandValue(n, u"_Order"), n); }
int TSaveParameters::ReadToolBarWidth(int n) const { return ReadInt(BandValue(n, u"_Width"), 1000); }
int TSaveParameters::ReadToolBarFlag(int n) const { return ReadInt(BandValue(n, u"_Flag"), 161); }
