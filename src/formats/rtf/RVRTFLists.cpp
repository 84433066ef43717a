// Lists in the RTF reader: old-style paragraph numbering ("\pn"), the list table and the list
// override table.
#include <algorithm>
#include <utility>

#include "formats/rtf/RVRTFListTables.h"
#include "formats/rtf/RVRTFReader.h"
#include "formats/rtf/RVRTFReaderState.h"
#include "platform/base/SysUtils.h"

namespace rvrtflists_detail {

// "\pnfs" and "\fs" give half points; markers keep points, halves to even.
int HalfPointsToPoints(int HalfPoints) { return static_cast<int>(Round(static_cast<long double>(HalfPoints) / 2)); }

}  // namespace rvrtflists_detail

// ---- markers ----

void TRVRTFCustomMarkerProperties::Reset() {
  // These are the same values as the member initialisers in the class, so a reset marker equals a
  // new one. A default changed in one place has to be changed in the other.
  FListType = rtf_pn_Default;
  FFontIndex = -1;
  FIndentTw = 0;
  FSpaceTw = 0;
  FStart = 0;
  FFontStyle.Clear();
  FColor = clWindowText;
  FAlignment = rtf_al_Left;
  FDefinedProperties.Clear();
  FFontSize = 12;
}

// The defined flags travel with the values, so the copy treats the same fields as explicitly set
// and UpdateFrom leaves those alone in it too.
void TRVRTFCustomMarkerProperties::Assign(const TRVRTFCustomMarkerProperties& Source) {
  FListType = Source.FListType;
  FFontIndex = Source.FFontIndex;
  FIndentTw = Source.FIndentTw;
  FSpaceTw = Source.FSpaceTw;
  FStart = Source.FStart;
  FFontStyle = Source.FFontStyle;
  FColor = Source.FColor;
  FAlignment = Source.FAlignment;
  FDefinedProperties = Source.FDefinedProperties;
  FFontSize = Source.FFontSize;
}

void TRVRTFCustomMarkerProperties::AssignDefinedProperties(const TRVRTFCustomMarkerProperties& Source) {
  const TRVRTFMarkerProps& d = Source.FDefinedProperties;
  // The flag set is replaced, not merged: a value that only the target had defined stays in its
  // field but is no longer marked as defined.
  FDefinedProperties = d;
  if (d.Contains(rtfmp_ListType)) FListType = Source.FListType;
  if (d.Contains(rtfmp_Alignment)) FAlignment = Source.FAlignment;
  if (d.Contains(rtfmp_Indent)) FIndentTw = Source.FIndentTw;
  if (d.Contains(rtfmp_Space)) FSpaceTw = Source.FSpaceTw;
  if (d.Contains(rtfmp_Start)) FStart = Source.FStart;
  if (d.Contains(rtfmp_Color)) FColor = Source.FColor;
  if (d.Contains(rtfmp_FontIndex)) FFontIndex = Source.FFontIndex;
  if (d.Contains(rtfmp_Size)) FFontSize = Source.FFontSize;
  const std::pair<TRVRTFMarkerProp, TFontStyle> styles[] = {
      {rtfmp_Bold, fsBold}, {rtfmp_Italic, fsItalic}, {rtfmp_Underline, fsUnderline}, {rtfmp_StrikeOut, fsStrikeOut}};
  for (const auto& [prop, style] : styles)
    if (d.Contains(prop)) {
      // A flagged style that is absent from Source is switched off, not left alone. That is how an
      // explicit "not bold" in an override level beats a bold level in the list.
      if (Source.FFontStyle.Contains(style))
        FFontStyle.Include(style);
      else
        FFontStyle.Exclude(style);
    }
}

// The flags are not touched, so values taken from the text stay undefined and a later call with
// other text formatting replaces them again.
void TRVRTFCustomMarkerProperties::UpdateFrom(const TRVRTFCharProperties& CharProps) {
  if (!FDefinedProperties.Contains(rtfmp_Color)) FColor = CharProps.FColor;
  if (!FDefinedProperties.Contains(rtfmp_FontIndex)) FFontIndex = CharProps.FFontIndex;
  // FSizeDouble counts half points and FFontSize points: a size of 24 becomes 12.
  if (!FDefinedProperties.Contains(rtfmp_Size)) FFontSize = CharProps.FSizeDouble / 2;
  const std::pair<TRVRTFMarkerProp, TFontStyle> styles[] = {
      {rtfmp_Bold, fsBold}, {rtfmp_Italic, fsItalic}, {rtfmp_StrikeOut, fsStrikeOut}};
  for (const auto& [prop, style] : styles)
    if (!FDefinedProperties.Contains(prop)) {
      if (CharProps.FStyle.Contains(style))
        FFontStyle.Include(style);
      else
        FFontStyle.Exclude(style);
    }
}

// While the constructor runs, the virtual call resolves to the Reset of this class, which resets
// the common part first and then its own fields.
TRVRTFMarkerProperties::TRVRTFMarkerProperties() { Reset(); }

void TRVRTFMarkerProperties::Reset() {
  TRVRTFCustomMarkerProperties::Reset();
  FLevel = 0;
  FHanging = false;
  FTextAfter.clear();
  FTextBefore.clear();
}

void TRVRTFMarkerProperties::Assign(const TRVRTFCustomMarkerProperties& Source) {
  TRVRTFCustomMarkerProperties::Assign(Source);
  // Source may be any kind of marker. When it is not a "\pn" marker only the common part is
  // copied, and level, hanging flag and texts keep their values.
  if (const auto* m = dynamic_cast<const TRVRTFMarkerProperties*>(&Source)) {
    FLevel = m->FLevel;
    FHanging = m->FHanging;
    FTextAfter = m->FTextAfter;
    FTextBefore = m->FTextBefore;
  }
}

TRVRTFListLevel97::TRVRTFListLevel97() { Reset(); }

void TRVRTFListLevel97::Reset() {
  TRVRTFCustomMarkerProperties::Reset();
  FDefinedProperties97.Clear();
  FOldStyle = FLegal = FNoRestart = false;
  FText.clear();
  FNumbers.clear();
  FFollow = rtf_lf_Tab;
  FLeftIndentTw = FFirstIndentTw = 0;
  FTabPosTw = -1000;
  FFontSizeDefined = false;
  FIndentsUpdated = false;
}

void TRVRTFListLevel97::Assign(const TRVRTFCustomMarkerProperties& Source) {
  TRVRTFCustomMarkerProperties::Assign(Source);
  if (const auto* l = dynamic_cast<const TRVRTFListLevel97*>(&Source)) {
    FDefinedProperties97 = l->FDefinedProperties97;
    FOldStyle = l->FOldStyle;
    FLegal = l->FLegal;
    FNoRestart = l->FNoRestart;
    FText = l->FText;
    FNumbers = l->FNumbers;
    FFollow = l->FFollow;
    FLeftIndentTw = l->FLeftIndentTw;
    FFirstIndentTw = l->FFirstIndentTw;
    FTabPosTw = l->FTabPosTw;
    FIndentsUpdated = l->FIndentsUpdated;
  }
}

void TRVRTFListLevel97::AssignDefinedProperties(const TRVRTFCustomMarkerProperties& Source) {
  TRVRTFCustomMarkerProperties::AssignDefinedProperties(Source);
  const auto* l = dynamic_cast<const TRVRTFListLevel97*>(&Source);
  // A source that is not a list level has no second flag set, so only the common properties can be
  // taken over.
  if (!l) return;
  const TRVRTFMarkerProps97& d = l->FDefinedProperties97;
  FDefinedProperties97 = d;
  if (d.Contains(rtfmp_OldStyle)) FOldStyle = l->FOldStyle;
  if (d.Contains(rtfmp_Legal)) FLegal = l->FLegal;
  if (d.Contains(rtfmp_NoRestart)) FNoRestart = l->FNoRestart;
  if (d.Contains(rtfmp_Text)) FText = l->FText;
  if (d.Contains(rtfmp_Numbers)) FNumbers = l->FNumbers;
  if (d.Contains(rtfmp_Follow)) FFollow = l->FFollow;
  if (d.Contains(rtfmp_LeftIndent)) FLeftIndentTw = l->FLeftIndentTw;
  if (d.Contains(rtfmp_FirstIndent)) FFirstIndentTw = l->FFirstIndentTw;
  if (d.Contains(rtfmp_TabPos)) FTabPosTw = l->FTabPosTw;
  // This has no defined flag of its own and is copied whenever Source is a list level.
  FIndentsUpdated = l->FIndentsUpdated;
}

// ---- the list table ----

TRVRTFListLevel97* TRVRTFList97::AddNew() {
  auto* level = new TRVRTFListLevel97;
  Add(level);
  return level;
}

// Unlike Items, this can lengthen the list, so code that only wants to look at the existing levels
// has to use Items and Count.
TRVRTFListLevel97* TRVRTFList97::Get(int Index) {
  // An empty list has no level to copy from, so it is not grown and even index 0 ends in the
  // exception below.
  if (Index >= Count() && Index < MaxLevelCount && Count() > 0) {
    // Taken before the loop, so each added level derives from the same original level and not from
    // the one added just before it.
    const TRVRTFListLevel97* last = Items(Count() - 1);
    const int lastIndex = Count() - 1;
    while (Count() <= Index) {
      auto* level = new TRVRTFListLevel97;
      level->Assign(*last);
      // With two levels, the last one indented 1440, Get(4) adds three: Count() is 2, 3 and 4 in
      // turn, lastIndex stays 1, and the indents become 2160, 2880 and 3600.
      level->FLeftIndentTw = last->FLeftIndentTw + 720 * (Count() - lastIndex);
      // Assign has copied this flag from the last level, but the indent has just been changed, so
      // the new level starts with it cleared.
      level->FIndentsUpdated = false;
      Add(level);
    }
  }
  return Items(Index);  // raises for an index that is still outside the list
}

TRVRTFList97* TRVRTFListTable97::AddNew() {
  auto* list = new TRVRTFList97;
  Add(list);
  return list;
}

// The reader appends a list when its group starts and then treats the last one as the list being
// read, so nothing may be appended while a list group is still open.
TRVRTFList97* TRVRTFListTable97::GetLastList() const { return Count() > 0 ? Get(Count() - 1) : nullptr; }

// With duplicate Ids the first list wins. Copies made by CreateListsFromOverrides keep FId at 0,
// as only their levels are copied.
int TRVRTFListTable97::FindListById(int Id) const {
  for (int i = 0; i < Count(); ++i)
    if (Get(i)->FId == Id) return i;
  return -1;
}

// ---- the list override table ----

TRVRTFListOverrideLevel97::~TRVRTFListOverrideLevel97() { delete FListLevel; }

// Asking for the level creates it, after which HasListLevel is true. Code that only wants to know
// whether one was given must call HasListLevel instead. The object belongs to this override level,
// whose destructor deletes it.
TRVRTFListLevel97* TRVRTFListOverrideLevel97::ListLevel() {
  if (!FListLevel) FListLevel = new TRVRTFListLevel97;
  return FListLevel;
}

TRVRTFListOverrideLevel97* TRVRTFListOverride97::AddNew() {
  auto* level = new TRVRTFListOverrideLevel97;
  Add(level);
  return level;
}

TRVRTFListOverrideLevel97* TRVRTFListOverride97::GetLastLevel() const {
  return Count() > 0 ? Get(Count() - 1) : nullptr;
}

// Levels that change only the start number do not count, and an override without levels gives
// false.
bool TRVRTFListOverride97::HasFormatOverride() const {
  for (int i = 0; i < Count(); ++i)
    if (Get(i)->FOverrideFormat) return true;
  return false;
}

TRVRTFListOverride97* TRVRTFListOverrideTable97::AddNew() {
  auto* o = new TRVRTFListOverride97;
  Add(o);
  return o;
}

TRVRTFListOverride97* TRVRTFListOverrideTable97::GetLastOverride() const {
  return Count() > 0 ? Get(Count() - 1) : nullptr;
}

int TRVRTFListOverrideTable97::FindByNumber(int Number) const {
  // Paragraphs name the same few overrides again and again: the last answer is checked first.
  if (FLastFound >= 0 && FLastFound < Count() && Get(FLastFound)->FNumber == Number) return FLastFound;
  // The index found is kept for the next call. A miss leaves the old index in place, which does no
  // harm because its range and number are tested again before each use.
  for (int i = 0; i < Count(); ++i)
    if (Get(i)->FNumber == Number) return FLastFound = i;
  return -1;
}

// ---- the reader's list handling ----

namespace rvrtflists_detail {

// Section levels of "\pnseclvl" and "\pnlvl": 1 to 9, 10 the body level, 11 the bullet level.
constexpr int MaxPNLevel = 11;

// Changes the style only. The callers set the matching defined flag themselves, also when the
// style is switched off.
void SetStyle(TRVRTFCustomMarkerProperties& m, TFontStyle Style, bool On) {
  if (On)
    m.FFontStyle.Include(Style);
  else
    m.FFontStyle.Exclude(Style);
}

}  // namespace rvrtflists_detail

// Gives each override that changes the format a list of its own: a copy of the base list with the
// changed levels laid over it. Overrides that change only start numbers keep pointing at the
// original list. It needs both tables complete and is meant to run once, since FOverrideFormat
// stays set and a second run would append further copies.
void TRVRTFReader::CreateListsFromOverrides() {
  for (int i = 0; i < FListOverrideTable->Count(); ++i) {
    TRVRTFListOverride97* o = FListOverrideTable->Get(i);
    // FListIndex is -1 when the override named an Id that the list table did not hold; there is
    // nothing to copy then.
    if (!o->HasFormatOverride() || o->FListIndex < 0 || o->FListIndex >= FListTable->Count()) continue;
    const TRVRTFList97* base = FListTable->Get(o->FListIndex);
    TRVRTFList97* list = FListTable->AddNew();
    // The base list itself stays unchanged, because other overrides may point to it. Only the
    // levels are copied, not the Id, the name or the simple flag.
    for (int j = 0; j < base->Count(); ++j) list->AddNew()->Assign(*base->Items(j));
    // The two counts can differ: override levels beyond the end of the list have nothing to act
    // on, and list levels beyond the override stay plain copies.
    const int n = std::min(o->Count(), list->Count());
    for (int a = 0; a < n; ++a) {
      TRVRTFListOverrideLevel97* level = o->Get(a);
      if (level->FOverrideFormat) list->Items(a)->AssignDefinedProperties(*level->ListLevel());
    }
    // The copy was appended, so it is the last entry. With three lists in the table, an override
    // of list 1 gets a copy at index 3 and points there from now on; list 1 keeps its index.
    o->FListIndex = FListTable->Count() - 1;
  }
}

// The level that list-level words and texts act on, nullptr when the tables hold none (a nested
// "\listtable" or "\listoverridetable" may have emptied them).
TRVRTFListLevel97* TRVRTFReader::CurrentListLevel(bool InOverride) const {
  // The current level is the last level of the last list or override, as entering a group appends.
  // For an override level ListLevel() also creates the format level on first use, so the caller
  // gets an object to fill.
  if (InOverride) {
    TRVRTFListOverride97* o = FListOverrideTable->GetLastOverride();
    TRVRTFListOverrideLevel97* level = o ? o->GetLastLevel() : nullptr;
    return level ? level->ListLevel() : nullptr;
  }
  TRVRTFList97* list = FListTable->GetLastList();
  return list && list->Count() > 0 ? list->Items(list->Count() - 1) : nullptr;
}

TRVRTFErrorCode TRVRTFReader::EnterListDestination(int Dest, int Param) {
  TRVRTFReaderState& st = *FRTFState;
  // The destination in force before the change. Nested list groups are checked against it, so that
  // a level, for example, is added only directly inside a list and is otherwise skipped.
  const TRTFrds rds = st.rds;
  switch (Dest) {
    case 30:
    case 31: st.rds = rds == rdsPN ? (Dest == 30 ? rdsPNTextAfter : rdsPNTextBefore) : rdsSkip; break;
    case 32:
      delete FMarkerProps;
      // Cleared before the allocation, so that the member does not point to the deleted marker if
      // creating the new one throws.
      FMarkerProps = nullptr;
      FMarkerProps = new TRVRTFMarkerProperties;
      st.rds = rdsPN;
      break;
    case 33:
      // Only section levels 1 to 11 exist; the group of any other is skipped.
      if (Param < 1 || Param > rvrtflists_detail::MaxPNLevel) {
        st.rds = rdsSkip;
        break;
      }
      // Kept one-based as in the document; ApplyListDestinationProperty subtracts 1 to index the
      // section defaults.
      FCurPNSecLvl = Param;
      st.rds = rdsPNSecLvl;
      break;
    case 34:
      // A second list table replaces the first instead of adding to it.
      FListTable->Clear();
      st.rds = rdsListTable;
      break;
    case 35:
      if (rds == rdsListTable) {
        FListTable->AddNew();
        st.rds = rdsList;
      } else
        st.rds = rdsSkip;
      break;
    case 36:
      if (rds == rdsList) st.rds = rdsListName;
      break;
    case 37:
      // The same group has two meanings. In a list it appends a level; in an override level it
      // only switches the destination, because CurrentListLevel creates the format level when the
      // first word or text needs it.
      if (rds == rdsList) {
        // A list has at most nine levels; the groups of further levels are skipped.
        TRVRTFList97* list = FListTable->GetLastList();
        if (list && list->Count() < TRVRTFList97::MaxLevelCount) {
          list->AddNew();
          st.rds = rdsListLevel;
        } else
          st.rds = rdsSkip;
      } else if (rds == rdsLOLevel)
        st.rds = rdsLOListLevel;
      else
        st.rds = rdsSkip;
      break;
    case 38:
    case 39: {
      const bool text = Dest == 38;
      TRVRTFListLevel97* level = nullptr;
      if (rds == rdsListLevel || rds == rdsLOListLevel) level = CurrentListLevel(rds == rdsLOListLevel);
      if (!level) {
        st.rds = rdsSkip;
        break;
      }
      // Set on entry, not with the first character, so an empty group counts as defined too and an
      // override with one replaces the text or numbers of the list by empty ones.
      level->FDefinedProperties97.Include(text ? rtfmp_Text : rtfmp_Numbers);
      if (rds == rdsListLevel)
        st.rds = text ? rdsListLevelText : rdsListLevelNumbers;
      else
        st.rds = text ? rdsLOListLevelText : rdsLOListLevelNumbers;
      break;
    }
    case 40:
      FListOverrideTable->Clear();
      st.rds = rdsLOTable;
      break;
    case 41:
      if (rds == rdsLOTable) {
        FListOverrideTable->AddNew();
        st.rds = rdsLO;
      } else
        st.rds = rdsSkip;
      break;
    case 42:
      if (rds == rdsLO && FListOverrideTable->GetLastOverride()) {
        FListOverrideTable->GetLastOverride()->AddNew();
        st.rds = rdsLOLevel;
      } else
        st.rds = rdsSkip;
      break;
    default: return rtf_ec_BadTable;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::LeaveListDestination(TRTFrds Rds) {
  const bool inOverride = Rds == rdsLOListLevelText || Rds == rdsLOListLevelNumbers;
  TRVRTFListLevel97* level = CurrentListLevel(inOverride);
  if (!level) return rtf_ec_OK;
  // The first character (byte) is the length of what follows it.
  if (Rds == rdsListLevelText || Rds == rdsLOListLevelText) {
    if (!level->FText.empty()) {
      // The length does not count itself, hence the 1. If the first character is 2 and four more
      // follow, len is 3 and the last two are cut off. A text shorter than announced is left as it
      // is.
      const std::size_t len = static_cast<std::size_t>(level->FText[0]) + 1;
      if (level->FText.size() > len) level->FText.resize(len);
    }
  } else if (Rds == rdsListLevelNumbers || Rds == rdsLOListLevelNumbers) {
    if (!level->FNumbers.empty()) {
      // The byte goes through unsigned char because plain char may be signed: a length of 200
      // would turn negative and then into a huge size, and nothing would be cut.
      const std::size_t len = static_cast<std::size_t>(static_cast<unsigned char>(level->FNumbers[0])) + 1;
      if (level->FNumbers.size() > len) level->FNumbers.resize(len);
    }
  }
  return rtf_ec_OK;
}

// The words of a "\pn" group or of a section level default ("\pnseclvl").
void TRVRTFReader::ApplyOldListProperty(TRVRTFMarkerProperties& m, TRVList* SectionDefaults, int Idx, int Value) {
  using namespace rvrtflists_detail;
  switch (Idx) {
    case 110:
      // Levels outside 1 to 11 name no section default and no level: the word is ignored.
      if (Value < 1 || Value > MaxPNLevel) break;
      if (SectionDefaults) {
        // The defaults are stored zero-based, level 1 at index 0. When a section default itself is
        // being set, m can be that very entry, and the copy is left out.
        auto* def = static_cast<TRVRTFMarkerProperties*>(SectionDefaults->Get(Value - 1));
        if (def != &m) m.Assign(*def);
      }
      // Set after Assign, which also copies FLevel from the default. Assign replaces the other
      // fields as well, so with section defaults present the words that came before the level word
      // in the group lose their effect.
      m.FLevel = Value;
      break;
    case 111: m.FHanging = true; break;
    case 112:
      if (Value >= rtf_pn_Decimal && Value <= rtf_pn_UpperRoman) m.FListType = static_cast<TRVRTFParaListType>(Value);
      break;
    case 113:
      SetStyle(m, fsBold, Value != 0);
      // Marked as defined for 0 as well: the marker then stays not bold in bold text, since
      // UpdateFrom skips defined properties.
      m.FDefinedProperties.Include(rtfmp_Bold);
      break;
    case 114:
      SetStyle(m, fsItalic, Value != 0);
      m.FDefinedProperties.Include(rtfmp_Italic);
      break;
    case 115:
      SetStyle(m, fsUnderline, Value != 0);
      m.FDefinedProperties.Include(rtfmp_Underline);
      break;
    case 116:
      SetStyle(m, fsStrikeOut, Value != 0);
      m.FDefinedProperties.Include(rtfmp_StrikeOut);
      break;
    case 117:
      GetTableColor(Value, m.FColor);
      m.FDefinedProperties.Include(rtfmp_Color);
      break;
    case 118:
      m.FFontIndex = GetFontIndexOfNumber(Value);
      m.FDefinedProperties.Include(rtfmp_FontIndex);
      break;
    case 119:
      // 21 half points are 10.5 and give 10, while 23 are 11.5 and give 12.
      m.FFontSize = HalfPointsToPoints(Value);
      m.FDefinedProperties.Include(rtfmp_Size);
      break;
    // No defined flag is set for indent, space, type and alignment here. UpdateFrom does not test
    // these, and Assign, which hands the marker on, copies them regardless of flags.
    case 120: m.FIndentTw = Value; break;
    case 121: m.FSpaceTw = Value; break;
    case 122:
      if (Value >= rtf_al_Left && Value <= rtf_al_Center) m.FAlignment = static_cast<TRVRTFAlignment>(Value);
      break;
    case 123:
      m.FStart = Value;
      m.FDefinedProperties.Include(rtfmp_Start);
      break;
    default: break;
  }
}

// The words of a list level, in the list table or in an override level.
void TRVRTFReader::ApplyListLevelProperty(TRVRTFListLevel97& l, int Idx, int Value) {
  using namespace rvrtflists_detail;
  switch (Idx) {
    case 1:
      SetStyle(l, fsBold, Value != 0);
      l.FDefinedProperties.Include(rtfmp_Bold);
      break;
    case 2:
      SetStyle(l, fsItalic, Value != 0);
      l.FDefinedProperties.Include(rtfmp_Italic);
      break;
    case 3:
      SetStyle(l, fsStrikeOut, Value != 0);
      l.FDefinedProperties.Include(rtfmp_StrikeOut);
      break;
    case 4:
      SetStyle(l, fsUnderline, Value != 0);
      l.FDefinedProperties.Include(rtfmp_Underline);
      break;
    case 14:
      l.FFontSize = HalfPointsToPoints(Value);
      l.FFontSizeDefined = true;
      l.FDefinedProperties.Include(rtfmp_Size);
      break;
    case 15:
      // The flag depends on the result of the lookup: without it UpdateFrom gives the level the
      // colour of the text.
      if (GetTableColor(Value, l.FColor)) l.FDefinedProperties.Include(rtfmp_Color);
      break;
    case 52:
      // A number the font table does not hold names no font: the associated font given with the
      // level stands for it (a converter of office documents writes a symbol bullet's font so),
      // else the level keeps the text's font.
      if (!HasFontNumber(Value)) break;
      l.FFontIndex = GetFontIndexOfNumber(Value);
      l.FDefinedProperties.Include(rtfmp_FontIndex);
      break;
    case 53:
      // Only fills a gap. The order of the two font words does not matter: a known font given by
      // word 52 is written unconditionally and replaces an index set here.
      if (l.FFontIndex < 0) l.FFontIndex = GetFontIndexOfNumber(Value);
      break;
    case 23:
      l.FLeftIndentTw = Value;
      l.FDefinedProperties97.Include(rtfmp_LeftIndent);
      break;
    case 25:
      l.FFirstIndentTw = Value;
      l.FDefinedProperties97.Include(rtfmp_FirstIndent);
      break;
    case 76:
      l.FTabPosTw = Value;
      l.FDefinedProperties97.Include(rtfmp_TabPos);
      break;
    case 129:
      l.FStart = Value;
      l.FDefinedProperties.Include(rtfmp_Start);
      break;
    case 130:
      // Number formats without a case of their own, such as 0, become decimal, so an unfamiliar
      // format still gives a numbered level. The type is marked as defined either way.
      switch (Value) {
        case 1: l.FListType = rtf_pn_UpperRoman; break;
        case 2: l.FListType = rtf_pn_LowerRoman; break;
        case 3: l.FListType = rtf_pn_UpperLetter; break;
        case 4: l.FListType = rtf_pn_LowerLetter; break;
        case 23: l.FListType = rtf_pn_Bullet; break;
        case 255: l.FListType = rtf_pn_None; break;
        default: l.FListType = rtf_pn_Decimal; break;
      }
      l.FDefinedProperties.Include(rtfmp_ListType);
      break;
    case 131:
      // The values are mapped one by one here, not cast to the enumeration as ApplyOldListProperty
      // does: 1 is centred and 2 is right.
      if (Value == 0)
        l.FAlignment = rtf_al_Left;
      else if (Value == 1)
        l.FAlignment = rtf_al_Center;
      else if (Value == 2)
        l.FAlignment = rtf_al_Right;
      l.FDefinedProperties.Include(rtfmp_Alignment);
      break;
    case 132:
      l.FOldStyle = Value != 0;
      l.FDefinedProperties97.Include(rtfmp_OldStyle);
      break;
    case 133:
      l.FIndentTw = Value;
      l.FDefinedProperties.Include(rtfmp_Indent);
      break;
    case 134:
      l.FSpaceTw = Value;
      l.FDefinedProperties.Include(rtfmp_Space);
      break;
    case 135:
      // Only tab, space and nothing exist; another value leaves the level as it was.
      if (Value >= rtf_lf_Tab && Value <= rtf_lf_None) {
        l.FFollow = static_cast<TRVRTFLevelFollow97>(Value);
        l.FDefinedProperties97.Include(rtfmp_Follow);
      }
      break;
    case 136:
      l.FLegal = Value != 0;
      l.FDefinedProperties97.Include(rtfmp_Legal);
      break;
    case 137:
      l.FNoRestart = Value != 0;
      l.FDefinedProperties97.Include(rtfmp_NoRestart);
      break;
    default: break;
  }
}

// Sends a word to the object that the current destination is filling. Words that the destination
// does not know, or whose object is absent, are ignored and still give rtf_ec_OK.
TRVRTFErrorCode TRVRTFReader::ApplyListDestinationProperty(int Idx, int Value) {
  TRVRTFReaderState& st = *FRTFState;
  switch (st.rds) {
    case rdsPN:
      // The list of section defaults is passed as it stands; if it is null, the level word sets
      // the level without copying any defaults.
      if (FMarkerProps) ApplyOldListProperty(*FMarkerProps, st.Sect().FDefMarkerPropsList, Idx, Value);
      break;
    case rdsPNSecLvl:
      if (FCurPNSecLvl >= 1 && FCurPNSecLvl <= rvrtflists_detail::MaxPNLevel) {
        // A section default is set in a group of its own and must outlive it: it goes to the
        // section of the group around the "\pnseclvl" groups too, which the group's end restores.
        TRVRTFSectionProperties* sections[2] = {st.SectProps(), nullptr};
        // Searches from the innermost saved group outwards and stops at the first that is not
        // itself a section level group. Groups nested inside "\pnseclvl" are passed over this way.
        for (int i = SaveList.Count() - 1; i >= 0; --i) {
          auto* saved = static_cast<TRVRTFReaderState*>(SaveList.Get(i));
          if (saved->rds != rdsPNSecLvl) {
            sections[1] = saved->SectProps();
            break;
          }
        }
        for (TRVRTFSectionProperties* sect : sections) {
          if (!sect) continue;
          TRVList* defaults = sect->DefMarkerPropsList();
          // Level 1 is entry 0 and level 11 entry 10, so the list must hold all eleven entries.
          // The entry is passed together with its own list, so a level word copies from the
          // defaults of the same section.
          ApplyOldListProperty(*static_cast<TRVRTFMarkerProperties*>(defaults->Get(FCurPNSecLvl - 1)), defaults, Idx,
                               Value);
        }
      }
      break;
    case rdsList:
      if (TRVRTFList97* list = FListTable->GetLastList()) {
        if (Idx == 125)
          list->FId = Value;
        else if (Idx == 127)
          list->FSimple = Value != 0;
      }
      break;
    case rdsListLevel:
    case rdsLOListLevel:
      if (TRVRTFListLevel97* level = CurrentListLevel(st.rds == rdsLOListLevel))
        ApplyListLevelProperty(*level, Idx, Value);
      break;
    case rdsLO:
      if (TRVRTFListOverride97* o = FListOverrideTable->GetLastOverride()) {
        // The Id is resolved to an index at once, so the list table has to be read before the
        // override table. An unknown Id gives -1, which CreateListsFromOverrides skips.
        if (Idx == 125)
          o->FListIndex = FListTable->FindListById(Value);
        else if (Idx == 138)
          o->FOverrideCount = Value;
        else if (Idx == 139)
          o->FNumber = Value;
      }
      break;
    case rdsLOLevel: {
      TRVRTFListOverride97* o = FListOverrideTable->GetLastOverride();
      if (TRVRTFListOverrideLevel97* level = o ? o->GetLastLevel() : nullptr) {
        // The start value and the flag that it is to be used come as separate words in either
        // order. Inside a nested level group the destination differs, and word 129 sets the start
        // of the format level instead.
        if (Idx == 129)
          level->FStart = Value;
        else if (Idx == 140)
          level->FUseStart = true;
        else if (Idx == 142)
          level->FOverrideFormat = true;
      }
      break;
    }
    default: break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyParaListProperty(int Idx, int Value) {
  TRVRTFParaProperties& para = *FRTFState->ParaProps();
  switch (Idx) {
    case 124:
      // Section defaults are set in the body only; elsewhere the word would take the group's
      // text away from the destination it belongs to.
      if (FRTFState->rds == rdsNorm) return EnterListDestination(33, Value);
      break;
    // Looked up while reading, so the override table must already be filled; an unknown number
    // leaves the paragraph with -1.
    case 139: para.FListOverrideIndex = FListOverrideTable->FindByNumber(Value); break;
    case 141:
      // A list has levels 0 to 8: deeper or negative levels are held at the nearest one.
      para.FListLevel = std::clamp(Value, 0, TRVRTFList97::MaxLevelCount - 1);
      break;
    default: break;  // "\af" outside list levels
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ProcessListChar(unsigned char ch) {
  const TRTFrds rds = FRTFState->rds;
  switch (rds) {
    case rdsPNTextAfter:
    case rdsPNTextBefore:
      if (FMarkerProps)
        AppendListByte(rds == rdsPNTextAfter ? FMarkerProps->FTextAfter : FMarkerProps->FTextBefore, ch,
                       GetCurrentCodePage());
      break;
    case rdsListName:
      if (TRVRTFList97* list = FListTable->GetLastList()) list->FName.push_back(static_cast<char>(ch));
      break;
    case rdsListLevelText:
    case rdsLOListLevelText:
      if (TRVRTFListLevel97* level = CurrentListLevel(rds == rdsLOListLevelText))
        AppendListByte(level->FText, ch, GetCurrentCodePage());
      break;
    case rdsListLevelNumbers:
    case rdsLOListLevelNumbers:
      // The numbers are stored as raw bytes, without code page conversion, because they are values
      // and not text: the first is a length that LeaveListDestination uses.
      if (TRVRTFListLevel97* level = CurrentListLevel(rds == rdsLOListLevelNumbers))
        level->FNumbers.push_back(static_cast<char>(ch));
      break;
    default: break;
  }
  return rtf_ec_OK;
}

// Converts one byte to Unicode and appends it, remembering the result for each byte value so that
// repeated characters need no further conversion.
void TRVRTFReader::AppendListByte(TRVUnicodeString& Target, unsigned char ch, unsigned CodePage) {
  // Remembered results hold for one code page only. Clearing the Known bits is enough, as Unit is
  // read only where the bit is set.
  if (CodePage != FListBytes.CodePage) {
    FListBytes.CodePage = CodePage;
    for (std::uint64_t& known : FListBytes.Known) known = 0;
  }
  // The 256 byte values share four 64-bit words. Byte 149 uses word 2 (149 >> 6) and bit 21 (149 &
  // 63). The shifted 1 must be 64 bits wide, since the shift goes up to 63.
  const std::uint64_t bit = std::uint64_t{1} << (ch & 63);
  if (FListBytes.Known[ch >> 6] & bit) {
    Target.push_back(FListBytes.Unit[ch]);
    return;
  }
  const TRVUnicodeString s = AnsiToUnicode(TRVAnsiString(1, static_cast<char>(ch)), CodePage);
  // Unit has room for a single character per byte, so an empty or longer result is not remembered
  // and is converted again each time.
  if (s.size() == 1) {
    FListBytes.Unit[ch] = s[0];
    FListBytes.Known[ch >> 6] |= bit;
  }
  Target += s;
}

// Takes characters that are already Unicode, so no code page is involved. List names and level
// numbers are kept as bytes, and a wide character arriving there is dropped.
TRVRTFErrorCode TRVRTFReader::AppendListWideChar(TRVUnicodeChar ch) {
  const TRTFrds rds = FRTFState->rds;
  switch (rds) {
    case rdsPNTextAfter:
    case rdsPNTextBefore:
      if (FMarkerProps) (rds == rdsPNTextAfter ? FMarkerProps->FTextAfter : FMarkerProps->FTextBefore) += ch;
      break;
    case rdsListLevelText:
    case rdsLOListLevelText:
      if (TRVRTFListLevel97* level = CurrentListLevel(rds == rdsLOListLevelText)) level->FText += ch;
      break;
    default: break;
  }
  return rtf_ec_OK;
}

void TRVRTFReader::EndPNGroup() {
  // Without an open marker there is nothing to hand over, so a repeated call changes nothing.
  if (!FMarkerProps) return;
  // The paragraph gets its own copy, so the working marker can be deleted. Resetting the pointer
  // afterwards makes later marker words and characters be ignored until a new "\pn" group creates
  // another one.
  FRTFState->ParaProps()->MarkerProps()->Assign(*FMarkerProps);
  delete FMarkerProps;
  FMarkerProps = nullptr;
}
