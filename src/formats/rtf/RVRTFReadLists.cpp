// Lists of the RTF builder: old-style paragraph numbering ("\pn") and the list and list override
// tables become list styles of the target's style sheet, and every numbered paragraph begins with
// a list marker item. Lists are made only when paragraph styles are added as needed. Every list,
// level and override index the file gives is checked before it is used.
#include <algorithm>
#include <vector>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/foundation/RVStrFuncs.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/RVStyle.h"
#include "formats/rtf/RVRTFDocTables.h"
#include "formats/rtf/RVRTFListTables.h"
#include "formats/rtf/RVRTFProps.h"
#include "formats/rtf/RVRTFReader.h"
#include "formats/rtf/RVRTFReaderState.h"

namespace rvrtfreadlists_detail {

// Old-style numbering has levels 1 to 11.
constexpr int OldStyleLevelCount = 11;

// Kinds with no case of their own, rtf_pn_Default among them, come out as decimal numbering.
TRVListType ListTypeOf(TRVRTFParaListType Type) {
  switch (Type) {
    case rtf_pn_LowerLetter: return rvlstLowerAlpha;
    case rtf_pn_UpperLetter: return rvlstUpperAlpha;
    case rtf_pn_LowerRoman: return rvlstLowerRoman;
    case rtf_pn_UpperRoman: return rvlstUpperRoman;
    case rtf_pn_Bullet:
    case rtf_pn_None: return rvlstBullet;  // a level without a number shows its text alone
    default: return rvlstDecimal;
  }
}

TRVMarkerAlignment MarkerAlignmentOf(TRVRTFAlignment Alignment) {
  switch (Alignment) {
    case rtf_al_Right: return rvmaRight;
    case rtf_al_Center: return rvmaCenter;
    default: return rvmaLeft;
  }
}

// The level text without its length character, placeholders (codes 0 to 9) as "%N:s"; in the
// stored form level 0 is "%s". A level without a number (Numbered false) keeps only the text
// around its placeholders.
TRVUnicodeString MakeLevelFormat97(const TRVUnicodeString& Text, bool Stored, bool Numbered = true) {
  // The loop starts at 1 to pass over the length character. The text {3, 0, '.', 1} becomes
  // "%s.%1:s" in the stored form, "%0:s.%1:s" in the other, and "." when the level has no number.
  // An empty text gives an empty format.
  TRVUnicodeString r;
  for (std::size_t i = 1; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    if (c <= 9) {
      if (!Numbered) continue;
      if (Stored && c == 0)
        r += u"%s";
      else
        r += u"%" + TRVUnicodeString(1, static_cast<char16_t>(u'0' + c)) + u":s";
    } else {
      r.push_back(c);
    }
  }
  return r;
}

// The test relies on the numbered types standing together in the enumeration, from rvlstDecimal to
// rvlstUpperRoman. IsSameList97 compares format strings for these types alone.
bool IsNumberedOrBullet(TRVListType t) { return t == rvlstBullet || (t >= rvlstDecimal && t <= rvlstUpperRoman); }

bool IsSymbolFont(const TRVUnicodeString& Name) {
  for (const char16_t* s : {u"symbol", u"wingdings", u"wingdings 2", u"wingdings 3", u"webdings"})
    if (LowerCaseUnicode(Name) == s) return true;
  return false;
}

// A character of a symbol font as written in the private use area (the font's byte B as
// U+F000 + B): the character it shows for the marks lists use, 0 for the others. A font the
// file does not name (or a text font) is read as writers of such levels mean it: the byte in the
// Western code page, where 95 is the bullet.
char16_t SymbolFontCharacter(const TRVUnicodeString& FontName, bool FontNamed, char16_t C) {
  if (C < 0xF020 || C > 0xF0FF) return 0;
  // U+F0B7 gives the byte B7, which the Symbol table below turns into the bullet U+2022.
  const auto byte = static_cast<unsigned char>(C - 0xF000);
  struct TMap {
    unsigned char Byte;
    char16_t Char;
  };
  static constexpr TMap Symbol[] = {{0xB7, 0x2022}, {0xA7, 0x2663}, {0xA8, 0x2666}, {0xA9, 0x2665}, {0xAA, 0x2660},
                                    {0x2D, 0x2212}, {0xAE, 0x2192}, {0xDE, 0x21D2}, {0xE0, 0x25CA}};
  static constexpr TMap Wingdings[] = {{0x6C, 0x25CF}, {0x6E, 0x25A0}, {0x6F, 0x25A1}, {0x71, 0x2751}, {0x75, 0x25C6},
                                       {0x76, 0x2756}, {0x9F, 0x2022}, {0xA7, 0x25AA}, {0xA8, 0x25FB}, {0xD8, 0x27A2},
                                       {0xE8, 0x2794}, {0xFB, 0x2717}, {0xFC, 0x2713}};
  const auto find = [byte](const auto& Table) -> char16_t {
    for (const TMap& m : Table)
      if (m.Byte == byte) return m.Char;
    return 0;
  };
  const TRVUnicodeString name = LowerCaseUnicode(FontName);
  if (FontNamed && name == u"symbol") return find(Symbol);
  if (FontNamed && name == u"wingdings") return find(Wingdings);
  // The remaining symbol fonts have no table here, so their characters stay as they are instead of
  // being read through the Western code page, where the same byte means something else.
  if (FontNamed && IsSymbolFont(FontName)) return 0;
  if (byte < 0x80) return 0;
  const TRVUnicodeString c = AnsiToUnicodeCP(1252, std::string(1, static_cast<char>(byte)));
  // A byte that the code page maps to a control character, or to the private use area again,
  // counts as not found, so the caller keeps the original character.
  return c.size() == 1 && c[0] >= 0xA0 && (c[0] < 0xE000 || c[0] > 0xF8FF) ? c[0] : 0;
}

}  // namespace rvrtfreadlists_detail

// Replaces the characters in place and returns whether any changed. An index outside the font
// table counts as "not named": MarkerFontOf then still returns the first font, but its name does
// not choose the table.
bool TRVRTFReaderProperties::MarkerSymbolsRead97(TRVUnicodeString& Format, int FontIndex) const {
  const TRVRTFFontList* fonts = RTFReader->FontTable();
  const bool named = fonts && FontIndex >= 0 && FontIndex < fonts->Count();
  const TRVRTFFont* f = MarkerFontOf(FontIndex);
  bool any = false;
  for (char16_t& c : Format)
    if (const char16_t r = rvrtfreadlists_detail::SymbolFontCharacter(f ? f->Name : TRVUnicodeString(), named, c)) {
      c = r;
      any = true;
    }
  return any;
}

// Stored must be true for text that goes into a style. The other form serves IsSameList97, which
// accepts either spelling of level 0 in a style it finds.
TRVUnicodeString TRVRTFReaderProperties::LevelFormat97(const TRVRTFListLevel97& RTFLevel, bool Stored) const {
  TRVUnicodeString r =
      rvrtfreadlists_detail::MakeLevelFormat97(RTFLevel.FText, Stored, RTFLevel.FListType != rtf_pn_None);
  MarkerSymbolsRead97(r, RTFLevel.FFontIndex);
  // The text of the paragraph starts where its marker does: the separator the level gives (a
  // space, or a tab that has no room) keeps the number off the text.
  const bool noRoom =
      RTFLevel.FFirstIndentTw >= 0 &&
      (RTFLevel.FTabPosTw == -1000 || RTFLevel.FTabPosTw <= RTFLevel.FLeftIndentTw + RTFLevel.FFirstIndentTw);
  const bool separated = !r.empty() && (r.back() == u' ' || r.back() == u'\t');
  // With left indent 720, first indent 0 and a tab at 720, the tab lies no further than the marker
  // (720 <= 720), so a space is added. With a first indent of -360 the marker hangs to the left of
  // the text and a tab level gets none. An empty format stays empty, and a separator already there
  // is not doubled.
  if (!r.empty() && !separated && (RTFLevel.FFollow == rtf_lf_Space || (RTFLevel.FFollow == rtf_lf_Tab && noRoom)))
    r += u' ';
  return r;
}

// Returns null when there is no font table or it is empty, so callers must test the result. An
// index out of range falls back to the first font.
const TRVRTFFont* TRVRTFReaderProperties::MarkerFontOf(int FontIndex) const {
  const TRVRTFFontList* fonts = RTFReader->FontTable();
  if (!fonts || fonts->Count() == 0) return nullptr;
  if (FontIndex < 0 || FontIndex >= fonts->Count()) FontIndex = 0;
  return fonts->Get(FontIndex);
}

int TRVRTFReaderProperties::MarkerFontIndex97(const TRVRTFListLevel97& RTFLevel) const {
  // A symbol font's mark read as the character it stands for is shown in the document's first
  // text font, which has it; the symbol font may not.
  TRVUnicodeString text = RTFLevel.FText;
  const TRVRTFFontList* fonts = RTFReader->FontTable();
  // The text is a local copy, converted just to learn whether any symbol is replaced. If none is,
  // the level keeps its own font index, which may be out of range; MarkerFontOf copes with that.
  if (!fonts || !MarkerSymbolsRead97(text, RTFLevel.FFontIndex)) return RTFLevel.FFontIndex;
  for (int i = 0; i < fonts->Count(); ++i)
    if (!rvrtfreadlists_detail::IsSymbolFont(fonts->Get(i)->Name)) return i;
  return RTFLevel.FFontIndex;
}

// Expects a level just added to a style: the options are touched only where the file departs from
// the defaults, so flags left on a reused level would stay. The arithmetic here must agree with
// IsSameList97, or a style made from a list would not be recognised when the same list is read
// again.
void TRVRTFReaderProperties::AssignLevelFromRTF97(TRVListLevel* Level, const TRVRTFListLevel97& RTFLevel) {
  Level->ListType = rvrtfreadlists_detail::ListTypeOf(RTFLevel.FListType);
  Level->FormatString = LevelFormat97(RTFLevel, /*Stored=*/true);
  Level->MarkerAlignment = rvrtfreadlists_detail::MarkerAlignmentOf(RTFLevel.FAlignment);
  TRVMarkerFont* font = Level->GetFont();
  if (const TRVRTFFont* f = MarkerFontOf(MarkerFontIndex97(RTFLevel))) {
    font->Name = f->Name;
    font->Charset = f->Charset;
  }
  font->Style = RTFLevel.FFontStyle;
  font->Color = RTFLevel.FColor;
  font->SetSize(std::clamp(RTFLevel.FFontSize, 1, 1638));
  Level->LeftIndent = RVStyle->TwipsToUnits(RTFLevel.FLeftIndentTw);
  // The file counts the first line from the left indent, while the level counts its marker from
  // the margin, so LeftIndent has to be set before this line and the next. Left 720, first -360
  // and a tab at 720 give, in twips, a marker at 360 and a FirstIndent of 0.
  Level->MarkerIndent = RVStyle->TwipsToUnits(RTFLevel.FFirstIndentTw) + Level->LeftIndent;
  // A tab position of -1000 means that the level sets no tab; the text then starts at the left
  // indent.
  Level->FirstIndent = RTFLevel.FTabPosTw == -1000 ? 0 : RVStyle->TwipsToUnits(RTFLevel.FTabPosTw) - Level->LeftIndent;
  Level->StartFrom = TRVListLevel::BoundedStart(RTFLevel.FStart);
  if (RTFLevel.FNoRestart) Level->Options.Exclude(rvloLevelReset);
  if (RTFLevel.FLegal) Level->Options.Include(rvloLegalStyleNumbering);
}

// True when the first levels of the style agree with all levels of the list. The style may have
// more levels than the list, but not fewer.
bool TRVRTFReaderProperties::IsSameList97(TRVListInfo* Style, TRVRTFList97& List) {
  const int n = List.Count();
  if (Style->Levels()->Count() < n) return false;
  for (int i = 0; i < n; ++i) {
    const TRVRTFListLevel97& rl = *List.Items(i);
    TRVListLevel* l = Style->Levels()->Items(i);
    const TRVStyleLength left = RVStyle->TwipsToUnits(rl.FLeftIndentTw);
    // The reset option and FNoRestart have opposite senses, so it is equal values that show a
    // difference there; the legal numbering flags have the same sense and are compared directly.
    if (l->ListType != rvrtfreadlists_detail::ListTypeOf(rl.FListType) || l->StartFrom != rl.FStart ||
        l->MarkerAlignment != rvrtfreadlists_detail::MarkerAlignmentOf(rl.FAlignment) || l->LeftIndent != left ||
        l->LeftIndent + RVStyle->TwipsToUnits(rl.FFirstIndentTw) != l->MarkerIndent ||
        l->Options.Contains(rvloLevelReset) == rl.FNoRestart ||
        l->Options.Contains(rvloLegalStyleNumbering) != rl.FLegal)
      return false;
    const TRVStyleLength first = rl.FTabPosTw == -1000 ? 0 : RVStyle->TwipsToUnits(rl.FTabPosTw) - l->LeftIndent;
    if (l->FirstIndent != first) return false;
    TRVMarkerFont* font = l->GetFont();
    if (font->Style != rl.FFontStyle || font->Color != rl.FColor || font->GetSize() != rl.FFontSize) return false;
    const TRVRTFFont* f = MarkerFontOf(MarkerFontIndex97(rl));
    if (f && LowerCaseUnicode(font->Name) != LowerCaseUnicode(f->Name)) return false;
    // Level 0 may stand in the style as "%s" or as "%0:s", and both count as the same text. Types
    // outside the numbered and bullet ones are matched without looking at their format.
    if (rvrtfreadlists_detail::IsNumberedOrBullet(l->ListType) &&
        l->FormatString != LevelFormat97(rl, /*Stored=*/true) && l->FormatString != LevelFormat97(rl, /*Stored=*/false))
      return false;
  }
  return true;
}

// Finds an earlier list that differs from this one in start values alone and returns its style, or
// -1. If the base starts at 1, this list at 5, and every override of this list restarts that level
// at 5, one style serves both: InsertMarker97 passes the override's 5 to the first marker.
int TRVRTFReaderProperties::RestartedListOf97(int Index) {
  TRVRTFListTable97* lists = RTFReader->ListTable();
  const TRVRTFListOverrideTable97* overrides = RTFReader->ListOverrideTable();
  if (!lists || !overrides || !FListTableMap97) return -1;
  TRVRTFList97& list = *lists->Get(Index);
  // The overrides that refer to the list: each must restart every level whose start differs.
  std::vector<TRVRTFListOverride97*> refs;
  for (int k = 0; k < overrides->Count(); ++k)
    if (overrides->Get(k)->FListIndex == Index) refs.push_back(overrides->Get(k));
  // The differing start can come only from an override, so a list that none refers to cannot share
  // a style this way.
  if (refs.empty()) return -1;
  TRVListInfos* styles = RVStyle->ListStyles();
  // CreateLists97 fills the map in list order, so just the lists before Index have an entry to
  // look up.
  for (int j = 0; j < Index && j < FListTableMap97->Count(); ++j) {
    const TRVRTFList97& base = *lists->Get(j);
    const int style = FListTableMap97->Get(j);
    if (base.Count() != list.Count() || style < 0 || style >= styles->Count()) continue;
    bool restarts = true, differs = false;
    TRVRTFList97 same;  // the list with the base's start values
    for (int k = 0; k < list.Count() && restarts; ++k) {
      TRVRTFListLevel97* l = same.AddNew();
      l->Assign(*list.Items(k));
      l->FStart = base.Items(k)->FStart;
      if (list.Items(k)->FStart == base.Items(k)->FStart) continue;
      differs = true;
      // One override that lacks the level, does not restart it or restarts it at another number
      // rules this base out, since its paragraphs would go on with the base's numbering.
      for (TRVRTFListOverride97* o : refs)
        if (k >= o->Count() || !o->Get(k)->FUseStart || o->Get(k)->FStart != list.Items(k)->FStart) restarts = false;
    }
    // A list equal to the base in its start values too is not merged: without a differing start
    // nothing shows that it restarts, so it gets a style of its own. The comparison uses the copy
    // with the base's starts because the style was made or matched with those.
    if (differs && restarts && IsSameList97(styles->Items(style), same)) return style;
  }
  return -1;
}

// Runs once for each document part: the main text and each header or footer type have their own
// map in ListTableMaps97, and a map already in place ends the call. FListTableMap97 points into
// that array and does not own the map.
void TRVRTFReaderProperties::CreateLists97() {
  if (FParaStyleMode != rvrsAddIfNeeded || FListTableMap97) return;
  RTFReader->CreateListsFromOverrides();
  TRVListInfos* styles = RVStyle->ListStyles();
  // UpdateMarker also uses this count: styles below it were there before and keep their indents
  // and fonts, while those from it on may be adjusted to the paragraphs read.
  ListStylesCountBefore = styles->Count();
  ListTableMaps97[HFType] = std::make_unique<TRVIntegerList>();
  // The map is in place before the test for a list table, so a file without one gets an empty map
  // and is not examined again at each paragraph.
  FListTableMap97 = ListTableMaps97[HFType].get();
  TRVRTFListTable97* lists = RTFReader->ListTable();
  if (!lists) return;
  // Styles made by this read are all taken by this map: only those before it can match.
  std::vector<bool> used(static_cast<std::size_t>(ListStylesCountBefore), false);
  // Each pass adds exactly one entry, so a list's index is also its index in the map. With two
  // styles beforehand, list 0 matching style 1, list 1 new and list 2 a restart of list 0, the map
  // becomes 1, 2, 1.
  for (int i = 0; i < lists->Count(); ++i) {
    TRVRTFList97& list = *lists->Get(i);
    int found = -1;
    for (int j = 0; j < ListStylesCountBefore && found < 0; ++j)
      if (!used[static_cast<std::size_t>(j)] && IsSameList97(styles->Items(j), list)) found = j;
    if (found >= 0) {
      // A style taken by one list is closed to the later ones, so two lists of equal look do not
      // run on in one numbering.
      used[static_cast<std::size_t>(found)] = true;
      FListTableMap97->Add(found);
      continue;
    }
    found = RestartedListOf97(i);
    if (found >= 0) {
      FListTableMap97->Add(found);
      continue;
    }
    TRVListInfo* style = styles->Add();
    style->Standard = false;
    for (int k = 0; k < list.Count(); ++k) AssignLevelFromRTF97(style->Levels()->Add(), *list.Items(k));
    FListTableMap97->Add(styles->Count() - 1);
    CurrentRVData->AfterAddStyle(style);
  }
}

// Returns true only if both the override and its list exist. Override can be set even when the
// result is false, namely when the override names a list outside the table, so callers must check
// the two separately.
bool TRVRTFReaderProperties::GetOverride97(int& ListIndex, TRVRTFListOverride97*& Override) const {
  ListIndex = -1;
  Override = nullptr;
  const TRVRTFParaProperties& para = RTFReader->RTFState()->Para();
  const TRVRTFListOverrideTable97* overrides = RTFReader->ListOverrideTable();
  const TRVRTFListTable97* lists = RTFReader->ListTable();
  if (!overrides || !lists || para.FListOverrideIndex < 0 || para.FListOverrideIndex >= overrides->Count())
    return false;
  Override = overrides->Get(para.FListOverrideIndex);
  ListIndex = Override->FListIndex;
  return ListIndex >= 0 && ListIndex < lists->Count();
}

bool TRVRTFReaderProperties::InsertMarker97(int ParaNo) {
  const TRVRTFParaProperties& para = RTFReader->RTFState()->Para();
  const int level = std::clamp(para.FListLevel, 0, TRVRTFList97::MaxLevelCount - 1);
  int listIndex = -1;
  TRVRTFListOverride97* ov = nullptr;
  const bool valid = GetOverride97(listIndex, ov);
  int start = 1;
  bool reset = false;
  if (ov && level < ov->Count()) {
    TRVRTFListOverrideLevel97* ol = ov->Get(level);
    // The override's start counts for the first paragraph at this level. Used is set even when
    // FUseStart is off, and later paragraphs pass start 1 without a reset and so continue the
    // numbering.
    if (!ol->Used) {
      start = ol->FStart;
      reset = ol->FUseStart;
      ol->Used = true;
    }
  }
  // Stays -1 when the override or its list is not valid; the marker is inserted all the same,
  // without a list style.
  int listNo = -1;
  if (valid && FListTableMap97 && listIndex < FListTableMap97->Count()) listNo = FListTableMap97->Get(listIndex);
  TRVListInfos* styles = RVStyle->ListStyles();
  LastMarkerFirstIndent = 0;
  if (listNo >= 0 && listNo < styles->Count() && level < styles->Items(listNo)->Levels()->Count())
    LastMarkerFirstIndent = styles->Items(listNo)->Levels()->Items(level)->FirstIndent;
  auto marker = std::make_unique<TRVMarkerItemInfo>(CurrentRVData, listNo, level, start, reset);
  marker->ParaNo = ParaNo;
  marker->BeforeLoading(rvlfRTF);
  TRVUnicodeString text;
  // The marker passes to InsertItem here, so its fields must be set before this call.
  InsertItem(text, marker.release(), rtf_ts_NewPara);
  IsLastMarkerWord97 = true;
  return true;
}

// Puts the marker at the start of a paragraph and returns whether one was made. The marker's final
// look comes later, in UpdateMarker, once the paragraph's properties are known.
bool TRVRTFReaderProperties::InsertMarker(int ParaNo) {
  if (FParaStyleMode != rvrsAddIfNeeded) return false;
  const TRVRTFParaProperties& para = RTFReader->RTFState()->Para();
  // A paragraph without old-style numbering ends the old-style lists: with the recorded styles
  // gone, the next numbered paragraph sees -1 for its level and starts afresh.
  if (!para.HasMarker() && LevelToListNo) LevelToListNo->Clear();
  // A list override takes precedence over old-style numbering when the paragraph has both.
  if (para.FListOverrideIndex >= 0) {
    CreateLists97();
    return InsertMarker97(ParaNo);
  }
  if (!para.HasMarker()) return false;
  const TRVRTFMarkerProperties& mp = *para.FMarkerProps;
  if (mp.FLevel < 1 || mp.FLevel > rvrtfreadlists_detail::OldStyleLevelCount) return false;
  if (!LevelToListNo) LevelToListNo = std::make_unique<TRVIntegerList>();
  // The list is empty when new and after the Clear above; it is filled with eleven entries of -1
  // so that FLevel - 1 is a valid index.
  if (LevelToListNo->Count() == 0)
    for (int i = 0; i < rvrtfreadlists_detail::OldStyleLevelCount; ++i) LevelToListNo->Add(-1);
  const bool reset = LevelToListNo->Get(mp.FLevel - 1) < 0;
  // List and level are still -1 here, because the style depends on indents that may follow in the
  // file; UpdateMarker fills both in.
  auto marker = std::make_unique<TRVMarkerItemInfo>(CurrentRVData, -1, -1, mp.FStart, reset);
  marker->ParaNo = ParaNo;
  marker->BeforeLoading(rvlfRTF);
  TRVUnicodeString text;
  InsertItem(text, marker.release(), rtf_ts_NewPara);
  IsLastMarkerWord97 = false;
  return true;
}

// Returns the style for old-style numbering: the one recorded for the level, else a style that
// looks the same, else a new one. It reads the current paragraph's indents, so it must be called
// when those are final.
int TRVRTFReaderProperties::GetOldStyleListNo(const TRVRTFMarkerProperties* MarkerProps) {
  if (FParaStyleMode != rvrsAddIfNeeded || !MarkerProps) return -1;
  const TRVRTFMarkerProperties& mp = *MarkerProps;
  const TRVRTFFontList* fonts = RTFReader->FontTable();
  const int fontCount = fonts ? fonts->Count() : 0;
  // A negative font index means the first font; one beyond the table means no list.
  if ((mp.FFontIndex < 0 ? 0 : mp.FFontIndex) >= fontCount) return -1;
  if (mp.FLevel < 1 || mp.FLevel > rvrtfreadlists_detail::OldStyleLevelCount) return -1;
  if (!LevelToListNo) LevelToListNo = std::make_unique<TRVIntegerList>();
  if (LevelToListNo->Count() == 0)
    for (int i = 0; i < rvrtfreadlists_detail::OldStyleLevelCount; ++i) LevelToListNo->Add(-1);
  TRVListInfos* styles = RVStyle->ListStyles();
  const int recorded = LevelToListNo->Get(mp.FLevel - 1);
  // Levels 1 to 10 keep their recorded style even if later paragraphs have other indents, which
  // holds the numbering together. Level 11 is looked up anew each time.
  if (mp.FLevel <= 10 && recorded >= 0 && recorded < styles->Count()) return recorded;
  // The format.
  TRVListType type = rvrtfreadlists_detail::ListTypeOf(mp.FListType);
  TRVUnicodeString format = mp.FTextBefore + u"%s" + mp.FTextAfter;
  TRVUnicodeString format2 = mp.FTextBefore + u"%0:s" + mp.FTextAfter;
  // Level 11 is a plain bullet, and so is level 10 unless it names a number type. A bullet shows
  // the text before the number and drops the text after it.
  const bool bullet = mp.FLevel == 11 || (mp.FLevel == 10 && mp.FListType == rtf_pn_Default);
  if (bullet) {
    type = rvlstBullet;
    format = format2 = mp.FTextBefore;
  }
  const TRVMarkerAlignment align = mp.FLevel == 11 ? rvmaLeft : rvrtfreadlists_detail::MarkerAlignmentOf(mp.FAlignment);
  const TRVRTFParaProperties& para = RTFReader->RTFState()->Para();
  const int left = RVStyle->TwipsToUnits(para.FLeftIndentTw);
  const int first = RVStyle->TwipsToUnits(para.FFirstIndentTw);
  const int indent = RVStyle->TwipsToUnits(mp.FIndentTw);
  const int space = RVStyle->TwipsToUnits(mp.FSpaceTw);
  // Where the text starts, counted from the left indent. Hanging with first -360, indent 360 and
  // space 0 gives max(0, 0) = 0; not hanging with first 0, indent 360 and space 100 gives 360.
  const int expFirst = mp.FHanging ? std::max(space, first + indent) : std::max(0, std::max(space, indent) + first);
  // A left-aligned marker is placed by its start, a right-aligned one by the start of the text,
  // and a centred one midway: left 720, first -360 and expFirst 0 give (360 + 720) / 2 = 540.
  int expMarker = left + first;
  if (align == rvmaRight)
    expMarker = expFirst + left;
  else if (align == rvmaCenter)
    expMarker = (left + first + expFirst + left) / 2;
  const TRVRTFFont* f = MarkerFontOf(mp.FFontIndex < 0 ? 0 : mp.FFontIndex);
  const TRVUnicodeString fontName = f ? f->Name : TRVUnicodeString();
  const int size = std::clamp(mp.FFontSize, 1, 1638);
  for (int j = 0; j < styles->Count(); ++j) {
    TRVListInfo* s = styles->Items(j);
    if (s->Levels()->Count() < 1) continue;
    // Old-style lists use one level, so the first level alone decides the match, and styles that
    // were in the sheet before the read can be taken too.
    TRVListLevel* l = s->Levels()->Items(0);
    TRVMarkerFont* font = l->GetFont();
    if (l->ListType == type && l->MarkerAlignment == align && l->LeftIndent == left && l->FirstIndent == expFirst &&
        l->MarkerIndent == expMarker && font->GetSize() == size && font->Style == mp.FFontStyle &&
        font->Color == mp.FColor && LowerCaseUnicode(font->Name) == LowerCaseUnicode(fontName) &&
        (l->FormatString == format || l->FormatString == format2)) {
      LevelToListNo->Put(mp.FLevel - 1, j);
      return j;
    }
  }
  TRVListInfo* style = styles->Add();
  style->Standard = false;
  TRVListLevel* l = style->Levels()->Add();
  l->ListType = type;
  l->LeftIndent = left;
  // Comes to the same value as expMarker above in all three alignments, so the next paragraph of
  // this look finds the style again. The start number is not stored here: the marker carries it.
  l->MarkerIndent = left + first;
  l->FirstIndent = expFirst;
  l->MarkerAlignment = align;
  if (align == rvmaRight)
    l->MarkerIndent = l->FirstIndent + l->LeftIndent;
  else if (align == rvmaCenter)
    l->MarkerIndent = (l->FirstIndent + l->LeftIndent + l->MarkerIndent) / 2;
  TRVMarkerFont* font = l->GetFont();
  font->SetSize(size);
  font->Style = mp.FFontStyle;
  font->Color = mp.FColor;
  font->Name = fontName.empty() ? font->Name : fontName;
  if (f) font->Charset = f->Charset;
  l->FormatString = format;
  LevelToListNo->Put(mp.FLevel - 1, styles->Count() - 1);
  CurrentRVData->AfterAddStyle(style);
  return styles->Count() - 1;
}

// Completes the last marker inserted and then gives its paragraph the right style. It does nothing
// when no marker is pending.
void TRVRTFReaderProperties::UpdateMarker(TObject* /*Sender*/) {
  if (FParaStyleMode != rvrsAddIfNeeded || LastMarkerIndex < 0) return;
  const int index = LastMarkerIndex;
  if (index >= CurrentRVData->ItemCount()) {
    LastMarkerIndex = -1;
    return;
  }
  auto* marker = dynamic_cast<TRVMarkerItemInfo*>(CurrentRVData->GetItem(index));
  if (!marker) {
    LastMarkerIndex = -1;
    return;
  }
  // Read again after the paragraph properties are finalized, which may give the state a copy.
  const TRVRTFParaProperties* para = &RTFReader->RTFState()->Para();
  const TRVRTFCharProperties& cp = *RTFReader->RTFState()->CharProps();
  TRVListInfos* styles = RVStyle->ListStyles();
  if (IsLastMarkerWord97) {
    int listIndex = -1;
    TRVRTFListOverride97* ov = nullptr;
    // A list without levels has nothing to give the marker.
    if (para->FListOverrideIndex >= 0 && GetOverride97(listIndex, ov) &&
        RTFReader->ListTable()->Get(listIndex)->Count() > 0) {
      RTFReader->RTFState()->FinalizeParaProps();
      para = &RTFReader->RTFState()->Para();
      TRVRTFList97& list = *RTFReader->ListTable()->Get(listIndex);
      const int level = std::clamp(marker->Level, 0, TRVRTFList97::MaxLevelCount - 1);
      TRVRTFListLevel97* rl = list.Get(level);
      // True for a style added by this read. Styles that were there before may be in use elsewhere
      // in the document, so they are not reshaped to fit this paragraph.
      const bool ours = marker->ListNo >= ListStylesCountBefore && marker->ListNo < styles->Count();
      auto ensureLevels = [&](TRVListInfo* s) {
        for (int k = s->Levels()->Count(); k < list.Count(); ++k)
          AssignLevelFromRTF97(s->Levels()->Add(), *list.Items(k));
      };
      TRVListInfo* style =
          marker->ListNo >= 0 && marker->ListNo < styles->Count() ? styles->Items(marker->ListNo) : nullptr;
      // The first paragraph to use a level decides its indents; the flag belongs to the list level
      // of the file, so later paragraphs leave them alone.
      if (style && !rl->FIndentsUpdated) {
        ensureLevels(style);
        if (ours && level < style->Levels()->Count()) {
          TRVListLevel* l = style->Levels()->Items(level);
          const int L = para->FBiDiMode == rtf_bidi_RTL ? para->FRightIndentTw : para->FLeftIndentTw;
          const int F = para->FFirstIndentTw;
          // The old values are kept because the lines below overwrite them and the distance from
          // marker to text is still needed.
          const int oldLeft = l->LeftIndent, oldFirst = l->FirstIndent, oldMarker = l->MarkerIndent;
          l->MarkerIndent = RVStyle->TwipsToUnits(L + F);
          l->LeftIndent = RVStyle->TwipsToUnits(L);
          int markerTab = para->FMarkerTabTw;
          if (F < 0 && markerTab == -1000) markerTab = L;
          // Without a tab the text keeps its old distance from the marker. Old left 360, first 0
          // and marker 0 with a new L of 720 and F of 0 give 360 + 0 + 720 - 0 - 720 = 360. A
          // hanging paragraph without a tab uses L, which gives 0.
          LastMarkerFirstIndent = (markerTab == -1000 ? oldLeft + oldFirst + l->MarkerIndent - oldMarker
                                                      : RVStyle->TwipsToUnits(markerTab)) -
                                  l->LeftIndent;
          l->FirstIndent = LastMarkerFirstIndent;
        }
        rl->FIndentsUpdated = true;
      }
      if (style && !rl->FFontSizeDefined) {
        ensureLevels(style);
        if (ours && level < style->Levels()->Count()) {
          TRVMarkerFont* font = style->Levels()->Items(level)->GetFont();
          // The character size is in half points, so 24 becomes 12. A level whose own size the
          // file leaves open takes the size, colour and added styles of the text at hand.
          font->SetSize(std::clamp(cp.FSizeDouble / 2, 1, 1638));
          font->Style = font->Style + cp.FStyle;
          font->Color = cp.FColor;
        }
        rl->FFontSizeDefined = true;
      }
    }
  } else if (para->HasMarker()) {
    // If no style can be given, the marker keeps the list number -1 it was inserted with.
    const int listNo = GetOldStyleListNo(para->FMarkerProps);
    if (listNo >= 0) {
      marker->ListNo = listNo;
      marker->Level = 0;
      CurrentRVData->RecalcMarker(index, true);
    }
  }
  // The paragraph's style, now that the marker is known.
  FParaFollowsItem = index - 1;
  // FParaFollowsItem is set for this one call and goes back to -1 right after it, so other calls
  // of GetParaNo are not affected.
  const int paraNo = GetParaNo();
  FParaFollowsItem = -1;
  if (paraNo != marker->ParaNo) {
    marker->ParaNo = paraNo;
    // In the main document the items from InsertPoint on were there before the read and must keep
    // their paragraph style; a document of its own is read to its end.
    const int end = CurrentRVData == RVData ? std::min(InsertPoint, RVData->ItemCount()) : CurrentRVData->ItemCount();
    for (int i = index + 1; i < end; ++i) {
      TCustomRVItemInfo* item = CurrentRVData->GetItem(i);
      // The first item that starts a new paragraph ends the run, so just the marker's own
      // paragraph is renumbered.
      if (!item->GetSameAsPrev()) break;
      item->ParaNo = paraNo;
    }
  }
  LastMarkerIndex = -1;
}
