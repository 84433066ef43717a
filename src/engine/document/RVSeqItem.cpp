/*
 * Numbers sequence items and carries them through undo, property access and the RVF, RTF and OOXML
 * writers. Setting a name, start value or restart flag just stores it; RecalcCounters later walks
 * the list from a given index, takes the counter from the preceding item of the same name and has
 * the item rebuild its text. Code that changes those fields therefore has to arrange a
 * recalculation. The list position cached in an item is a hint that list changes can leave stale,
 * so it is checked before use. SaveRVF and ReadRVFLine share one fixed line order and must be
 * changed together.
 */
#include "engine/document/RVSeqItem.h"

#include "engine/document/CustomRVData.h"
#include "engine/document/RVNumbering.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVOOXMLFuncs.h"
#include "engine/foundation/RVRTFFuncs.h"
#include "engine/foundation/RVStrFuncs.h"

#include <optional>
#include <unordered_map>

TRVUnicodeString RVSeqNameKey(const TRVUnicodeString& Name) { return LowerCaseUnicode(Name); }

TRVSeqItemInfo::TRVSeqItemInfo(TCustomRVData* ARVData) : TRVLabelItemInfo(ARVData) { StyleNo = ItemKindSequence; }

// The label starts with empty text, which CalcDisplayString fills once a counter is known. The
// fallback for an empty name applies to this constructor alone: property 300 and RVF reading store
// an empty name as it is.
TRVSeqItemInfo::TRVSeqItemInfo(TCustomRVData* ARVData, const TRVUnicodeString& ASeqName, TRVSeqType ANumberType,
                               int ATextStyleNo, int AStartFrom, bool AReset)
    : TRVLabelItemInfo(ARVData, ATextStyleNo, u"") {
  StartFrom = AStartFrom;
  Reset = AReset;
  SeqName = ASeqName.empty() ? TRVUnicodeString(u"tvirozere") : ASeqName;
  FNumberType = ANumberType;
  StyleNo = ItemKindSequence;
}

static TRVNumberTextKind SeqKind(int Type) {
  // Bit 7 of the stored type is masked off here and wherever the type is written out, so 0x83 is
  // handled as 3. A type without a case gives rvntNone.
  switch (Type & 0x7F) {
    case rvseqDecimal: return rvntDecimal;
    case rvseqLowerAlpha: return rvntLowerAlpha;
    case rvseqUpperAlpha: return rvntUpperAlpha;
    case rvseqLowerRoman: return rvntLowerRoman;
    case rvseqUpperRoman: return rvntUpperRoman;
    default: return rvntNone;
  }
}

TRVUnicodeString TRVSeqItemInfo::GetDisplayString(TRVSeqList*, int ACounter) {
  const TRVUnicodeString n = RVNumberText(ACounter, SeqKind(GetNumberType()));
  if (FormatString.empty()) return n;
  // The format gets the finished number text as its single argument, not the integer, so a roman
  // "IV" reaches it as text.
  const TVarRec arg(n);
  return RVSafeFormat(FormatString, &arg, 1);
}

void TRVSeqItemInfo::CalcDisplayString(TRVSeqList* List) {
  SetText(GetDisplayString(List, Counter));
}

int TRVSeqItemInfo::GetIndexInList(TList* List) {
  if (!List) return -1;
  // The cached position counts only if the list still holds this very item there. After an
  // insertion in front of it the check fails, and IndexOf searches again and refreshes the cache,
  // or stores -1 when the item is absent.
  if (FCachedIndexInList >= 0 && FCachedIndexInList < List->Count() && List->Get(FCachedIndexInList) == this)
    return FCachedIndexInList;
  FCachedIndexInList = List->IndexOf(this);
  return FCachedIndexInList;
}

void TRVSeqItemInfo::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TRVSeqItemInfo*>(Source)) {
    // The counter and the cached position are not copied, since they depend on where the item
    // stands in its own list.
    FNumberType = src->FNumberType;
    StartFrom = src->StartFrom;
    Reset = src->Reset;
    SeqName = src->SeqName;
    FormatString = src->FormatString;
  }
  TRVLabelItemInfo::Assign(Source);
}

void TRVSeqItemInfo::MovingToUndoList(int ItemNo, TCustomRVData* ARVData, TObject* AContainerUndoItem) {
  TRVLabelItemInfo::MovingToUndoList(ItemNo, ARVData, AContainerUndoItem);
  // Numbering runs over the list, so an item held for undo has to leave it or it would still take
  // up a number. MovingFromUndoList has it added again by item number.
  if (ARVData) ARVData->DeleteSeqFromList(this, false);
}

void TRVSeqItemInfo::MovingFromUndoList(int ItemNo, TCustomRVData* ARVData) {
  TRVLabelItemInfo::MovingFromUndoList(ItemNo, ARVData);
  if (ARVData) ARVData->AddSeqInList(ItemNo);
}

bool TRVSeqItemInfo::SetExtraIntPropertyEx(int Prop, int Value) {
  switch (Prop) {
    case 300: StartFrom = Value; return true;
    case 301: Reset = Value != 0; return true;
    case 302: SetNumberType(Value); return true;
    default: return TRVLabelItemInfo::SetExtraIntPropertyEx(Prop, Value);
  }
}

bool TRVSeqItemInfo::GetExtraIntPropertyEx(int Prop, int& Value) {
  switch (Prop) {
    case 300: Value = StartFrom; return true;
    case 301: Value = Reset; return true;
    case 302: Value = GetNumberType() & 0x7F; return true;
    default: return TRVLabelItemInfo::GetExtraIntPropertyEx(Prop, Value);
  }
}

bool TRVSeqItemInfo::SetExtraStrPropertyEx(int Prop, const TRVUnicodeString& Value) {
  switch (Prop) {
    case 300: SeqName = Value; return true;
    case 301: FormatString = Value; return true;
    case 200: return false;  // the text is computed
    default: return TRVLabelItemInfo::SetExtraStrPropertyEx(Prop, Value);
  }
}

bool TRVSeqItemInfo::GetExtraStrPropertyEx(int Prop, TRVUnicodeString& Value) {
  switch (Prop) {
    case 300: Value = SeqName; return true;
    case 301: Value = FormatString; return true;
    default: return TRVLabelItemInfo::GetExtraStrPropertyEx(Prop, Value);
  }
}

TRVReformatType TRVSeqItemInfo::GetExtraIntPropertyReformat(int Prop) {
  return Prop == 300 || Prop == 301 ? rvrfFull : TRVLabelItemInfo::GetExtraIntPropertyReformat(Prop);
}

TRVReformatType TRVSeqItemInfo::GetExtraStrPropertyReformat(int Prop) {
  // A new name moves the item to another sequence and can change numbers elsewhere, while a new
  // format string alters the text of this item alone.
  if (Prop == 300) return rvrfFull;
  if (Prop == 301) return rvrfNormal;
  return TRVLabelItemInfo::GetExtraStrPropertyReformat(Prop);
}

void TRVSeqItemInfo::SaveRVF(TStream* Stream, TCustomRVData* ARVData, int, int AParaNo, const TRVUnicodeString& Name,
                             TRVMultiDrawItemPart*, bool ForceSameAsPrev, const TRVScreenAndDevice*) {
  // The 10 covers the fixed lines below: name, type, restart flag, start value, four label lines,
  // item name and format string. A line added here needs this count and the case numbers in
  // ReadRVFLine changed as well.
  WriteLabelRVFHeader(Stream, ARVData, AParaNo, ForceSameAsPrev, GetRVFExtraPropertyCount() + 10);
  WriteRVFLine(Stream, EncodeRVFString(SeqName));
  WriteRVFLine(Stream, std::to_string(GetNumberType() & 0x7F));
  WriteRVFLine(Stream, Reset ? "1" : "0");
  WriteRVFLine(Stream, std::to_string(StartFrom));
  WriteLabelPropertyLines(Stream, ARVData);
  WriteRVFLine(Stream, EncodeRVFString(Name));
  WriteRVFLine(Stream, EncodeRVFString(FormatString));
  SaveRVFExtraProperties(Stream);
}

bool TRVSeqItemInfo::ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, int ReadType, int LineNo,
                                 int LineCount, TRVUnicodeString& Name, TRVFReadMode& ReadMode,
                                 TRVFReadState& ReadState, bool UTF8Strings, bool& AssStyleNameUsed) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  const TRVCodePage cp = st ? st->DefCodePage : 0;
  int v = 0;
  switch (LineNo) {
    case 0: SeqName = DecodeRVFString(s, UTF8Strings, cp); return true;
    case 1:
      // A number that is not a number keeps the default rather than failing the document.
      if (TryStrToInt(AsciiToUnicode(s), v)) SetNumberType(v);
      return true;
    // Any value other than "0" turns the restart on.
    case 2: Reset = s != "0"; return true;
    case 3:
      if (TryStrToInt(AsciiToUnicode(s), v)) StartFrom = v;
      return true;
    case 4:
    case 5:
    case 6:
    case 7: ReadLabelPropertyLine(LineNo - 4, s, ARVData, UTF8Strings, AssStyleNameUsed); return true;
    case 8:
      Name = DecodeRVFString(s, UTF8Strings, cp);
      FParentRVData = ARVData;
      return true;
    case 9: FormatString = DecodeRVFString(s, UTF8Strings, cp); return true;
    default:
      return TRVLabelItemInfo::ReadRVFLine(s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState,
                                           UTF8Strings, AssStyleNameUsed);
  }
}

TRVAnsiString TRVSeqItemInfo::NumberSwitch(const char* Escape) const {
  static const char* const names[] = {"", "alphabetic", "ALPHABETIC", "roman", "ROMAN"};
  const int t = GetNumberType() & 0x7F;
  // Types outside 1 to 4 get no switch. Type 4 with a single backslash as Escape gives " \*
  // ROMAN".
  if (t < 1 || t > 4) return {};
  return TRVAnsiString(" ") + Escape + "* " + names[t];
}

void TRVSeqItemInfo::SaveRTF(TStream* Stream, TCustomRVData* ARVData, int, int, TRVRTFSavingData*, TRVRTFDocType,
                             bool HiddenParent) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : GetRVStyle();
  const TRVCodePage cp = st ? st->DefCodePage : 0;
  const bool hidden = Hidden || HiddenParent;
  TRVAnsiString s;
  if (hidden) s += "{\\v";
  // A backslash inside RTF text has to be escaped, so the field switches carry two in the output
  // where SaveOOXMLBeforeRun writes one. The current text goes in as the field result, so
  // CalcDisplayString must have run before saving.
  s += "{\\field{\\*\\fldinst {SEQ " + RTFEncodeText(SeqName, cp, false) + NumberSwitch("\\\\") +
       (Reset ? " \\\\r " + std::to_string(StartFrom) : TRVAnsiString()) + " \\\\* MERGEFORMAT }}{\\fldrslt {" +
       RTFEncodeText(FText, cp, false) + "}}}";
  if (hidden) s += "}";
  WriteRVFAnsi(Stream, s);
}

void TRVSeqItemInfo::SaveOOXMLBeforeRun(TStream* Stream, TCustomRVData*, int, TRVDocXSavingData*, bool) {
  WriteRVFAnsi(Stream, "<w:fldSimple w:instr=\" SEQ " + OOXMLEncodeAttrValue(SeqName) + NumberSwitch("\\") +
                           (Reset ? " \\r " + std::to_string(StartFrom) : TRVAnsiString()) + " \\* MERGEFORMAT \">");
}

void TRVSeqItemInfo::SaveOOXMLAfterRun(TStream* Stream, TCustomRVData*, int, TRVDocXSavingData*, bool) {
  WriteRVFAnsi(Stream, "</w:fldSimple>");
}

// ---- the list --------------------------------------------------------------------------------------

int TRVSeqList::InsertAfter(TRVSeqItemInfo* InsertMe, TRVSeqItemInfo* AfterMe) {
  int index = 0;
  // A null AfterMe puts the item first. So does one that is not in this list, because its index of
  // -1 becomes 0. Counters are left alone until RecalcCounters runs.
  if (AfterMe) index = AfterMe->GetIndexInList(this) + 1;
  Insert(index, InsertMe);
  InsertMe->FCachedIndexInList = index;
  return index;
}

// Items before StartFrom are taken as correctly numbered, so a call has to begin at the first item
// whose number may have changed. If Figure, Table, Figure are numbered 1, 1, 2 and the second is
// renamed to Figure, a pass from index 1 gives it 2 and the last one 3. Later items of the former
// name are renumbered only with ForAllNames.
void TRVSeqList::RecalcCounters(int StartFrom, TRVStyle*, bool ForAllNames) {
  if (StartFrom < 0 || StartFrom >= Count()) return;
  RVCountNumbering(NumberingCount);
  // The counter of the nearest earlier item of a name: the last one numbered in this pass, or,
  // before that, the nearest one before StartFrom (looked up once per name).
  std::unordered_map<TRVUnicodeString, std::optional<int>> last;
  auto previous = [&](const TRVUnicodeString& key) -> std::optional<int> {
    auto it = last.find(key);
    if (it == last.end()) {
      std::optional<int> found;
      for (int j = StartFrom - 1; j >= 0; --j)
        if (RVSeqNameKey(Items(j)->SeqName) == key) {
          found = Items(j)->Counter;
          break;
        }
      // A failed search is stored too, so a name with no earlier item does not cause a second
      // backward scan.
      it = last.emplace(key, found).first;
    }
    return it->second;
  };
  TRVUnicodeString N = RVSeqNameKey(Items(StartFrom)->SeqName);
  for (int i = StartFrom; i < Count(); ++i) {
    TRVSeqItemInfo* item = Items(i);
    const TRVUnicodeString key = RVSeqNameKey(item->SeqName);
    if (ForAllNames)
      N = key;
    else if (key != N)
      continue;
    item->FCachedIndexInList = i;
    if (item->Reset) {
      item->Counter = item->StartFrom;
    } else {
      const std::optional<int> prev = previous(key);
      // The first item of a name gets 1.
      item->Counter = prev ? *prev + 1 : 1;
    }
    // A restart is recorded as well, so after an item that restarts at 5 the next one of that name
    // gets 6.
    last[key] = item->Counter;
    item->CalcDisplayString(this);
  }
}
