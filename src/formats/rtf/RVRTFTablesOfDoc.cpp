// The font table, colour table and style sheet of the RTF reader, and its code pages.
#include <algorithm>

#include "engine/foundation/RVStrFuncs.h"
#include "engine/foundation/RVUni.h"
#include "formats/rtf/RVRTFDocTables.h"
#include "formats/rtf/RVRTFReader.h"
#include "platform/base/NLS.h"
#include "platform/base/SysUtils.h"

namespace rvrtftablesofdoc_detail {

// Code page 437 bytes 0x80..0xFF as Windows-1252 bytes; box-drawing characters become "|", "-"
// or "+", the rest without an equivalent "?".
constexpr unsigned char OEMTo1252[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5, 0xC9, 0xE6, 0xC6,
    0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x3F, 0x83, 0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1,
    0xAA, 0xBA, 0xBF, 0x3F, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB, 0x3F, 0x3F, 0x3F, 0x7C, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,
    0x2B, 0x7C, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2D, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,
    0x2B, 0x2D, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0xDF, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xB1,
    0x3F, 0x3F, 0x3F, 0x3F, 0xF7, 0x3F, 0xB0, 0xB7, 0xB7, 0x3F, 0x6E, 0xB2, 0x3F, 0xA0};

// Mac OS Roman bytes 0x80..0xFF as Windows-1252 bytes.
constexpr unsigned char MacTo1252[128] = {
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8, 0xEA, 0xEB, 0xED,
    0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC, 0x86, 0xB0, 0xA2, 0xA3, 0xA7, 0x95,
    0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0xB4, 0xA8, 0x3F, 0xC6, 0xD8, 0x3F, 0xB1, 0x3F, 0x3F, 0xA5, 0xB5, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0xAA, 0xBA, 0x3F, 0xE6, 0xF8, 0xBF, 0xA1, 0xAC, 0x3F, 0x83, 0x3F, 0x3F, 0xAB, 0xBB, 0x85, 0xA0, 0xC0,
    0xC3, 0xD5, 0x8C, 0x9C, 0x96, 0x97, 0x93, 0x94, 0x91, 0x92, 0xF7, 0x3F, 0xFF, 0x9F, 0x2F, 0x80, 0x8B, 0x9B, 0x3F,
    0x3F, 0x87, 0xB7, 0x82, 0x84, 0x89, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4, 0x3F, 0xD2,
    0xDA, 0xDB, 0xD9, 0x49, 0x88, 0x98, 0xAF, 0x3F, 0xB7, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};

// Works in place, one byte for one byte, so the length stays the same. The cast is needed because
// char may be signed: without it a high byte would be negative and fail the test. Byte 0x81 takes
// entry 1 of the table; bytes below 0x80 stay.
void TranslateHighBytes(TRVAnsiString& s, const unsigned char (&table)[128]) {
  for (auto& c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) c = static_cast<char>(table[b - 0x80]);
  }
}

// Names that writers give the same face in another script: "Arial Cyr" is Arial with charset 204.
void RemoveCharsetSuffix(TRVRTFFont& font) {
  const char* suffix = nullptr;
  switch (font.Charset) {
    case 161: suffix = "greek"; break;
    case 162: suffix = "tur"; break;
    case 163: suffix = "(vietnamese)"; break;
    case 177: suffix = "(hebrew)"; break;
    case 178: suffix = "(arabic)"; break;
    case 186: suffix = "baltic"; break;
    case 204: suffix = "cyr"; break;
    case 238: suffix = "ce"; break;
    default: return;
  }
  // The blank in front makes the suffix a word of its own, so a name that merely ends in the same
  // letters is kept. For "Arial Cyr" the tail is " cyr", and 9 - 4 leaves the 5 characters of
  // "Arial".
  TRVUnicodeString tail = u" ";
  for (const char* p = suffix; *p; ++p) tail.push_back(static_cast<char16_t>(*p));
  const TRVUnicodeString& name = font.Name;
  // A name no longer than the tail is kept, so a name never becomes empty here, and the
  // subtraction below cannot wrap.
  if (name.size() <= tail.size()) return;
  // Only the name is lowered, so the suffixes listed above must be in lower case.
  const TRVUnicodeString last = LowerCaseUnicode(name.substr(name.size() - tail.size()));
  if (last == tail) font.Name.resize(name.size() - tail.size());
}

}  // namespace rvrtftablesofdoc_detail

void RTFConvertOEMText(TRVAnsiString& s) {
  rvrtftablesofdoc_detail::TranslateHighBytes(s, rvrtftablesofdoc_detail::OEMTo1252);
}

void RTFConvertMacText(TRVAnsiString& s) {
  rvrtftablesofdoc_detail::TranslateHighBytes(s, rvrtftablesofdoc_detail::MacTo1252);
}

// ---- fonts ----

TRVRTFFont* TRVRTFFontList::Add(int Number) {
  auto* font = new TRVRTFFont;
  font->Number = Number;
  TRVList::Add(font);
  // The map holds positions in the list, so the list may grow or be cleared as a whole, but
  // removing one font would make the positions wrong. emplace does not replace: when two fonts
  // have the same number, the first is the one found.
  FIndexOfNumber.emplace(Number, Count() - 1);
  return font;
}

// Looks for the number, then for the default, then settles for 0. The 0 also comes back for an
// empty table, so the caller must compare the index with Count before using it, as
// GetCurrentCodePage does.
int TRVRTFFontList::GetFontIndex(int Number, int Default) const {
  auto it = FIndexOfNumber.find(Number);
  if (it != FIndexOfNumber.end()) return it->second;
  if (Number != Default) {
    it = FIndexOfNumber.find(Default);
    if (it != FIndexOfNumber.end()) return it->second;
  }
  return 0;
}

void TRVRTFFontList::Clear() {
  TRVList::Clear();
  // The map has to go with the fonts, or old numbers would lead to positions that no longer exist.
  FIndexOfNumber.clear();
}

// ---- colours ----

void TRVRTFColorList::Add() { FItems.push_back(clWindowText); }

void TRVRTFColorList::Delete(int Index) {
  if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

// ---- style sheet ----

TRVRTFStyleSheetEntry::TRVRTFStyleSheetEntry()
    : FParaProps(new TRVRTFParaProperties), FCharProps(new TRVRTFCharProperties) {}

TRVRTFStyleSheetEntry::~TRVRTFStyleSheetEntry() {
  delete FCharProps;
  delete FParaProps;
}

// Takes the formatting only, as copies held by the entry; its name, number and links are not
// touched.
void TRVRTFStyleSheetEntry::Assign(const TRVRTFReaderState& Source) {
  FParaProps->Assign(Source.Para());
  FCharProps->Assign(*Source.CharProps());
}

// Gives the index of the style with this number, or -1. Negative numbers are answered at once, so
// they can stand for a style that is not set. Of several mapped entries with the same number the
// first is found.
int TRVRTFStyleSheet::GetEntry(int Number) const {
  if (Number < 0 || Count() == 0) return -1;
  // The map holds every entry but the last, whose number may still change while it is read; it
  // grows as entries are added, so that lookups between entries cost no rebuilding.
  if (FMapCount < 0) {
    // A negative count asks for the map to be built anew from the first entry.
    FIndexOfNumber.clear();
    FMapCount = 0;
  }
  // With five entries the map takes indexes 0 to 3, and the fifth is compared directly below. When
  // a sixth is added, only index 4 has to be put in.
  for (; FMapCount < Count() - 1; ++FMapCount) FIndexOfNumber.emplace(Get(FMapCount)->FNumber, FMapCount);
  const auto it = FIndexOfNumber.find(Number);
  if (it != FIndexOfNumber.end()) return it->second;
  return Get(Count() - 1)->FNumber == Number ? Count() - 1 : -1;
}

int TRVRTFStyleSheet::GetParaEntry(int Number) {
  // Text tends to repeat a style, so the last index is tried first. It is trusted only if it is
  // still in range and its entry still has the number. Paragraph and character styles each have
  // their own remembered index, so that alternating between them does not spoil either.
  if (FLastParaIndex >= 0 && FLastParaIndex < Count() && Get(FLastParaIndex)->FNumber == Number) return FLastParaIndex;
  FLastParaIndex = GetEntry(Number);
  return FLastParaIndex;
}

int TRVRTFStyleSheet::GetCharEntry(int Number) {
  if (FLastCharIndex >= 0 && FLastCharIndex < Count() && Get(FLastCharIndex)->FNumber == Number) return FLastCharIndex;
  FLastCharIndex = GetEntry(Number);
  return FLastCharIndex;
}

// Turns the style numbers into indexes. This waits for the end of the sheet because a style may
// refer to one that comes after it; a number that no entry has gives -1.
void TRVRTFStyleSheet::CalculateLinks() {
  NumbersChanged();
  for (int i = 0; i < Count(); ++i) {
    TRVRTFStyleSheetEntry* entry = Get(i);
    entry->FName = Trim(entry->FName);
    entry->FLinkIndex = GetEntry(entry->FLinkNumber);
    entry->FBasedOnIndex = GetEntry(entry->FBasedOnNumber);
    entry->FNextIndex = GetEntry(entry->FNextNumber);
  }
}

void TRVRTFStyleSheet::Clear() {
  TRVList::Clear();
  // The remembered indexes belong to the old entries and are dropped with them.
  FLastParaIndex = -1;
  FLastCharIndex = -1;
  NumbersChanged();
}

// ---- the reader's tables and code pages ----

TRVUnicodeString TRVRTFReader::AnsiToUnicode(const TRVAnsiString& s, unsigned CodePage) const {
  TRVUnicodeString r;
  if (s.empty()) return r;
  // Tries the given code page, then the system's. An empty result counts as a failure even when
  // the call reports success, so text that is not empty never vanishes.
  if (CodePageToUnicode(CodePage, MB_PRECOMPOSED | MB_USEGLYPHCHARS, s, r) && !r.empty()) return r;
  r.clear();
  if (CodePage != CP_ACP && CodePageToUnicode(CP_ACP, MB_PRECOMPOSED | MB_USEGLYPHCHARS, s, r) && !r.empty()) return r;
  // The last resort is one question mark for each byte, which for multi-byte text is more than one
  // for each character.
  return TRVUnicodeString(s.size(), u'?');
}

TRVAnsiString TRVRTFReader::UnicodeToAnsi(const TRVUnicodeString& s) const {
  std::string r;
  if (s.empty()) return r;
  constexpr DWORD flags = WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR;
  // The same steps as in AnsiToUnicode, starting from the document's code page. Characters that
  // the code page lacks become "?" within an otherwise good result.
  if (UnicodeToCodePage(FCodePage, flags, s, r, "?") && !r.empty()) return r;
  r.clear();
  if (FCodePage != CP_ACP && UnicodeToCodePage(CP_ACP, flags, s, r, "?") && !r.empty()) return r;
  return TRVAnsiString(s.size(), '?');
}

unsigned TRVRTFReader::GetCurrentCodePage() const {
  const int index = FRTFState->CharProps()->FFontIndex;
  // The index can be 0 with an empty font table, and the check also covers a negative one; the
  // document's code page then applies.
  if (index < 0 || index >= FFontTable->Count()) return FCodePage;
  const TFontCharset charset = FFontTable->Get(index)->Charset;
  // A font without a charset of its own (the default charset) is read in the document's code page.
  if (charset == 1) return FCodePage;
  // Text in Mac fonts is turned into Windows-1252 bytes before it is reported, as OEM text is.
  if (charset == 77) return 1252;
  return CharsetToCodePage(charset);
}

// Sets the destination in the current state, which decides where the characters and words that
// follow go. Each table is emptied on entry, so a second table in the file replaces the first
// instead of adding to it.
TRVRTFErrorCode TRVRTFReader::EnterDocTableDestination(int Dest, int Param) {
  switch (Dest) {
    case 5:
      FFontTable->Clear();
      FTmpString.clear();
      FRTFState->rds = rdsFontTable;
      break;
    case 6:
      FStyleSheet->Clear();
      // Without a handler the sheet is skipped, yet it has been cleared, so later style words find
      // no entry and get -1.
      FRTFState->rds = OnStyleSheet ? rdsStyleSheet : rdsSkip;
      break;
    case 7:
      FColorTable->Clear();
      // The last colour is always the one being read, so one must exist before the first
      // component. Each ";" opens the next, and EndColorTable removes the one left over: a table
      // with two ";" goes from 1 to 3 entries and ends with 2.
      FColorTable->Add();
      FRTFState->rds = rdsColorTable;
      break;
    case 8:
    case 9:
    case 10:
    case 11: {
      // The style words fill the last entry, which must have been added already; without one the
      // destination stays as it is.
      if (FStyleSheet->Count() == 0) break;
      static constexpr TRVRTFStyleSheetType types[] = {rtf_sst_Par, rtf_sst_Char, rtf_sst_Sect, rtf_sst_Table};
      TRVRTFStyleSheetEntry* entry = FStyleSheet->Get(FStyleSheet->Count() - 1);
      entry->FNumber = Param;
      // Destinations 8 to 11 index the array as 0 to 3, so the order of the types must follow the
      // order of the destinations.
      entry->FStyleType = types[Dest - 8];
      FRTFState->rds = rdsStyleSheetEntry;
      FTmpString.clear();
      break;
    }
    default: FRTFState->rds = rdsSkip; break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::LeaveDocTableDestination(TRTFrds Rds) {
  switch (Rds) {
    case rdsFontTable: {
      if (FFontTable->Count() > 0) {
        TRVRTFFont* last = FFontTable->Get(FFontTable->Count() - 1);
        // The bytes still waiting belong to the last font, since no further "\f" came to hand them
        // over.
        last->Name += AnsiToUnicode(FTmpString, FCodePage);
      }
      FTmpString.clear();
      for (int i = 0; i < FFontTable->Count(); ++i) {
        TRVRTFFont* font = FFontTable->Get(i);
        // Blanks between the entries of a table written without groups are no part of a name.
        font->Name = Trim(font->Name);
        // Waits until the table is complete, because the charset that selects the suffix may be
        // read before or after parts of the name.
        rvrtftablesofdoc_detail::RemoveCharsetSuffix(*font);
      }
      break;
    }
    case rdsStyleSheet:
      // The links come before the event, so that the handler finds names trimmed and indexes
      // filled in.
      FStyleSheet->CalculateLinks();
      if (OnStyleSheet) OnStyleSheet(this);
      break;
    case rdsStyleSheetEntry:
      if (FStyleSheet->Count() > 0)
        FStyleSheet->Get(FStyleSheet->Count() - 1)->FName += AnsiToUnicode(FTmpString, FCodePage);
      FTmpString.clear();
      break;
    default: break;
  }
  return rtf_ec_OK;
}

// Numbers 85 to 94 count as handled even when the sheet has no entry; they are then dropped rather
// than left to be applied elsewhere.
TRVRTFErrorCode TRVRTFReader::ApplyStyleSheetProperty(int Idx, int Value, bool& Handled) {
  Handled = Idx >= 85 && Idx <= 94;
  if (!Handled || FStyleSheet->Count() == 0) return rtf_ec_OK;
  TRVRTFStyleSheetEntry* entry = FStyleSheet->Get(FStyleSheet->Count() - 1);
  switch (Idx) {
    case 85: return EnterDocTableDestination(8, Value);
    // Mind the order: 87 goes to destination 11, a table style, and 88 to destination 10, a
    // section style.
    case 86: return EnterDocTableDestination(9, Value);
    case 87: return EnterDocTableDestination(11, Value);
    case 88: return EnterDocTableDestination(10, Value);
    case 89: entry->FBasedOnNumber = Value; break;
    case 90: entry->FLinkNumber = Value; break;
    case 91: entry->FNextNumber = Value; break;
    case 92: entry->FAdditive = true; break;
    case 93: entry->FHidden = true; break;
    case 94: entry->FQuickAccess = true; break;
    default: break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyDocTableProperty(int Idx, int Value) {
  const TRTFrds rds = FRTFState->rds;
  switch (Idx) {
    case 52:  // "\f"
      // In the font table "\f" begins a new font. The bytes collected so far are the name of the
      // font before it, so they are handed over before Add makes the new font the last one.
      if (rds == rdsFontTable) {
        if (FFontTable->Count() > 0)
          FFontTable->Get(FFontTable->Count() - 1)->Name += AnsiToUnicode(FTmpString, FCodePage);
        FFontTable->Add(Value);
        FTmpString.clear();
      } else if (rds == rdsNorm || rds == rdsStyleSheetEntry || rds == rdsBmkStart || rds == rdsFldInst ||
                 rds == rdsListLevelText || rds == rdsLOListLevelText) {
        // The state keeps the index, not the number. A number missing from the table falls back to
        // the default font set by "\deff".
        FRTFState->CharProps()->FFontIndex = FFontTable->GetFontIndex(Value, FRTFState->DefFontNumber);
      }
      break;
    case 54:  // "\deff"
      if (rds == rdsNorm) FRTFState->DefFontNumber = Value;
      break;
    case 67:  // "\ansicpg"
      if (Value >= 0) FCodePage = static_cast<unsigned>(Value);
      break;
    case 80:
    case 81:
    case 82:  // "\red", "\green", "\blue"
      if (rds == rdsColorTable && FColorTable->Count() > 0) {
        const int last = FColorTable->Count() - 1;
        TColor color = FColorTable->Get(last);
        // The first component replaces the automatic colour, whose bits would otherwise mix with
        // the components. This also tells black from automatic: a red of 0 alone already turns the
        // entry into 0.
        if (color == clWindowText) color = 0;
        // A component is one byte: a larger value must not reach the other components or the
        // marker bits of the colour.
        color |= static_cast<TColor>(std::clamp(Value, 0, 255)) << ((Idx - 80) * 8);
        // Red 255, green 128 and blue 0 build up as 0xFF, 0x80FF and 0x0080FF, with red in the
        // lowest byte.
        FColorTable->Put(last, color);
      }
      break;
    case 83:  // font families
      if (rds == rdsFontTable && FFontTable->Count() > 0 && Value >= 0 && Value <= rtf_ff_BiDi)
        FFontTable->Get(FFontTable->Count() - 1)->Family = static_cast<TRVRTFFontFamily>(Value);
      break;
    case 84:  // "\fcharset"
      // Values from 256 up are stored as 77, the Mac charset, which GetCurrentCodePage reads as
      // 1252. Negative values are ignored.
      if (rds == rdsFontTable && FFontTable->Count() > 0 && Value >= 0)
        FFontTable->Get(FFontTable->Count() - 1)->Charset = Value >= 256 ? 77 : static_cast<TFontCharset>(Value);
      break;
    case 85:  // "\s"
      // Becomes -1 when the sheet has no such style, so users of the index must allow for that.
      FRTFState->ParaProps()->FStyleSheetIndex = FStyleSheet->GetParaEntry(Value);
      break;
    case 86:  // "\cs"
      FRTFState->CharProps()->FStyleSheetIndex = FStyleSheet->GetCharEntry(Value);
      break;
    default: break;
  }
  return rtf_ec_OK;
}

// Bytes of a name are only collected here and converted together later, since a character of a
// multi-byte code page may arrive as several bytes. The ";" that ends an entry is not part of the
// name, and bytes before the first font are dropped.
TRVRTFErrorCode TRVRTFReader::ProcessDocTableChar(unsigned char ch) {
  switch (FRTFState->rds) {
    case rdsFontTable:
      if (FFontTable->Count() > 0 && ch != ';') FTmpString.push_back(static_cast<char>(ch));
      break;
    case rdsColorTable:
      // Opens the next colour; an entry that gets no components keeps the automatic colour.
      if (ch == ';') FColorTable->Add();
      break;
    case rdsStyleSheetEntry:
      if (ch != ';') FTmpString.push_back(static_cast<char>(ch));
      break;
    default: break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::AppendDocTableWideChar(TRVUnicodeChar ch) {
  switch (FRTFState->rds) {
    case rdsFontTable:
      if (ch != u';' && FFontTable->Count() > 0) {
        TRVRTFFont* last = FFontTable->Get(FFontTable->Count() - 1);
        // The bytes collected before this character are converted and added first, to keep the
        // order of the name, and then cleared so that they are not added again when the entry
        // ends.
        last->Name += AnsiToUnicode(FTmpString, FCodePage);
        last->Name.push_back(ch);
        FTmpString.clear();
      }
      break;
    case rdsStyleSheetEntry:
      if (FStyleSheet->Count() > 0) {
        TRVRTFStyleSheetEntry* entry = FStyleSheet->Get(FStyleSheet->Count() - 1);
        // As for fonts: waiting bytes go in ahead of the wide character.
        entry->FName += AnsiToUnicode(FTmpString, FCodePage);
        entry->FName.push_back(ch);
        FTmpString.clear();
      }
      break;
    default: break;
  }
  return rtf_ec_OK;
}

void TRVRTFReader::ConvertOEMText(TRVAnsiString& s) const { RTFConvertOEMText(s); }

void TRVRTFReader::ConvertMacText(TRVAnsiString& s) const { RTFConvertMacText(s); }

// Passing the number as its own default leaves out the fallback to the default font. An unknown
// number gives 0, the same as the first font; HasFontNumber tells the two apart.
int TRVRTFReader::GetFontIndexOfNumber(int Number) const { return FFontTable->GetFontIndex(Number, Number); }

bool TRVRTFReader::HasFontNumber(int Number) const { return FFontTable->HasFont(Number); }

void TRVRTFReader::EndColorTable() {
  // Removes the entry opened after the last ";", which stands for no colour of the file.
  if (FColorTable->Count() > 0) FColorTable->Delete(FColorTable->Count() - 1);
}
