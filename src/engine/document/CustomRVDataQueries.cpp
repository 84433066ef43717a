// Item queries, paragraph ranges, the special-item lists, navigation across sub-documents, and the
// document's share of the layout record, save scopes, blocks and progress.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVFieldItems.h"
#include "engine/document/RVItemWalk.h"
#include "engine/document/RVLayoutInfo.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVSeqItem.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVGrIn.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "platform/base/NLS.h"
#include "platform/graphics/Pictures.h"

// ---- item flags and properties ---------------------------------------------------------------------

void TCustomRVData::SetItemTag(int ItemNo, const TRVUnicodeString& Tag) {
  // The tag is written only when it differs, so setting the same tag again leaves the item's
  // string untouched.
  TCustomRVItemInfo* item = GetItem(ItemNo);
  if (item->Tag != Tag) item->Tag = Tag;
}

bool TCustomRVData::GetPageBreaksBeforeItems(int Index) const {
  CheckItemIndex(Index);
  return GetItem(Index)->GetPageBreakBefore();
}

// A list marker directly before the item takes the break instead, since the marker is what stands
// first on that line. With a marker at 4 and its text at 5, setting the break for 5 changes item
// 4. The getter does not redirect this way: it reads the flag of exactly the index it is given.
void TCustomRVData::SetPageBreaksBeforeItems(int Index, bool Value) {
  CheckItemIndex(Index);
  TCustomRVItemInfo* target = GetItem(Index);
  if (Index > 0 && GetItem(Index - 1)->StyleNo == ItemKindListMarker) target = GetItem(Index - 1);
  target->SetPageBreakBefore(Value);
}

bool TCustomRVData::GetClearLeft(int Index) const {
  CheckItemIndex(Index);
  return GetItem(Index)->GetClearLeft();
}

bool TCustomRVData::GetClearRight(int Index) const {
  CheckItemIndex(Index);
  return GetItem(Index)->GetClearRight();
}

TRVVAlign TCustomRVData::GetItemVAlign(int ItemNo) const { return CheckItemClass<TRVRectItemInfo>(ItemNo)->VAlign; }

void TCustomRVData::SetItemVAlign(int ItemNo, TRVVAlign AVAlign) {
  CheckItemClass<TRVRectItemInfo>(ItemNo)->VAlign = AVAlign;
}

// Returns what the item answered. The follow-up work runs only if the item accepted the property,
// so a refused value causes no recount and no animator update.
bool TCustomRVData::SetItemExtraIntPropertyEx(int ItemNo, int Prop, int Value) {
  TCustomRVItemInfo* item = GetItem(ItemNo);
  const bool r = item->SetExtraIntPropertyEx(Prop, Value);
  if (r && (Prop == rvepAnimationInterval || Prop == rvepImageWidth || Prop == rvepImageHeight))
    item->UpdateAnimator(this);
  if (auto* seq = dynamic_cast<TRVSeqItemInfo*>(item); seq && r) {
    // The list may be null when the document has no sequence list, so the recount below is
    // guarded.
    TRVSeqList* list = GetSeqList(false);
    // These two properties affect the numbering, so counting is redone from this item's place in
    // the list. Property 302 below rebuilds the display string of this item alone.
    if (Prop == 300 || Prop == 301) {
      if (list) list->RecalcCounters(seq->GetIndexInList(list), GetRVStyle(), false);
    } else if (Prop == 302) {
      seq->CalcDisplayString(list);
    }
  }
  return r;
}

bool TCustomRVData::GetItemExtraIntPropertyEx(int ItemNo, int Prop, int& Value) {
  return GetItem(ItemNo)->GetExtraIntPropertyEx(Prop, Value);
}

// String counterpart of the integer setter, with its own meaning for the same numbers: here 300
// recounts the whole sequence list from index 0, while 301 only rebuilds this item's display
// string.
bool TCustomRVData::SetItemExtraStrPropertyEx(int ItemNo, int Prop, const TRVUnicodeString& Value) {
  TCustomRVItemInfo* item = GetItem(ItemNo);
  const bool r = item->SetExtraStrPropertyEx(Prop, Value);
  if (auto* seq = dynamic_cast<TRVSeqItemInfo*>(item); seq && r) {
    TRVSeqList* list = GetSeqList(false);
    if (Prop == 300) {
      if (list) list->RecalcCounters(0, GetRVStyle(), true);
    } else if (Prop == 301) {
      seq->CalcDisplayString(list);
    }
  }
  return r;
}

bool TCustomRVData::GetItemExtraStrPropertyEx(int ItemNo, int Prop, TRVUnicodeString& Value) {
  return GetItem(ItemNo)->GetExtraStrPropertyEx(Prop, Value);
}

// Scans from the start and returns the actual style of the first text item, optionally passing
// over those with a tag. The fallback is 0, so a caller cannot tell "no text found" from a real
// style 0.
int TCustomRVData::GetFirstTextStyleNo(bool OnlyWithEmptyTags) {
  for (int i = 0; i < ItemCount(); ++i) {
    TCustomRVItemInfo* item = GetItem(i);
    if (item->StyleNo < 0) continue;
    if (OnlyWithEmptyTags && !item->Tag.empty()) continue;
    return GetActualStyle(item);
  }
  return 0;
}

// ---- hidden content ------------------------------------------------------------------------------------

bool TCustomRVData::IsHiddenItem(int ItemNo) {
  // The answer depends on the kind of item: text is hidden by its text style, other items by their
  // own flag, and a list marker also by what follows it. Text counts as visible when the document
  // has no style object.
  TCustomRVItemInfo* item = GetItem(ItemNo);
  if (item->StyleNo >= 0) {
    TRVStyle* st = GetRVStyle();
    return st && st->TextStyles()->Items(GetActualStyle(item))->Options.Contains(rvteoHidden);
  }
  auto* nt = dynamic_cast<TRVNonTextItemInfo*>(item);
  if (nt && nt->Hidden) return true;
  // From here on the item has no hidden flag set; unless it is a marker, it is visible.
  if (item->StyleNo != ItemKindListMarker) return false;
  // A marker is hidden with everything that follows it on its line.
  for (int i = ItemNo + 1; i < ItemCount() && GetItem(i)->GetSameAsPrev(); ++i)
    if (!IsHiddenItem(i)) return false;
  // Reached when no visible item follows on the line, which includes a marker with nothing after
  // it.
  return true;
}

bool TCustomRVData::HasNote(bool WithHidden) const {
  // A document without an item list has no notes.
  if (!FItems) return false;
  const auto& notes = FItems->Notes();
  if (WithHidden) return !notes.empty();
  // A note is hidden by its own flag, as IsHiddenItem tells for every item that is not text.
  return std::any_of(notes.begin(), notes.end(),
                     [](TCustomRVItemInfo* n) { return !static_cast<TRVNonTextItemInfo*>(n)->Hidden; });
}

bool TCustomRVData::IsHiddenParaEnd(int FirstItemNo) {
  // The paragraph end belongs to the last item of the paragraph, so the search runs forward to the
  // item before the next paragraph start and the end is hidden exactly when that item is.
  int last = FirstItemNo;
  while (last + 1 < ItemCount() && !IsParaStart(last + 1)) ++last;
  return IsHiddenItem(last);
}

// ---- paragraph ranges ---------------------------------------------------------------------------------

int TCustomRVData::GetFirstParaItem(int ItemNo) const {
  while (ItemNo > 0 && !IsParaStart(ItemNo)) --ItemNo;
  return ItemNo;
}

// Differs from GetFirstParaItem in where it stops: at any item that begins a new line, not just at
// one that begins a paragraph. Item 0 ends the search in both, whatever its flags.
int TCustomRVData::GetFirstParaSectionItem(int ItemNo) const {
  while (ItemNo > 0 && !IsFromNewLine(ItemNo)) --ItemNo;
  return ItemNo;
}

// Widens the range outward: the start moves back to its paragraph's first item, the end moves
// forward to the last item before the next paragraph start. ItemNo1 is expected to be no greater
// than ItemNo2, as the two are not swapped. If paragraphs start at 0, 3 and 7, the range 4 to 5
// becomes 3 to 6.
void TCustomRVData::ExpandToPara(int ItemNo1, int ItemNo2, int& FirstItemNo, int& LastItemNo) const {
  FirstItemNo = GetFirstParaItem(ItemNo1);
  LastItemNo = ItemNo2;
  while (LastItemNo + 1 < ItemCount() && !IsParaStart(LastItemNo + 1)) ++LastItemNo;
}

void TCustomRVData::ExpandToParaSection(int ItemNo1, int ItemNo2, int& FirstItemNo, int& LastItemNo) const {
  FirstItemNo = GetFirstParaSectionItem(ItemNo1);
  LastItemNo = ItemNo2;
  while (LastItemNo + 1 < ItemCount() && !IsFromNewLine(LastItemNo + 1)) ++LastItemNo;
}

// Gives the rest of a paragraph the ParaNo of its first item. An index past the end is taken as
// the last item, so this can be called after items at the end were removed.
void TCustomRVData::UnifyParagraphStyle(int ItemNo) {
  if (ItemCount() == 0) return;
  ItemNo = std::min(ItemNo, ItemCount() - 1);
  const int first = GetFirstParaItem(ItemNo);
  const int para = GetItem(first)->ParaNo;
  // The run ends at the next item that can start a border, which is a different test from the
  // IsParaStart used to find its beginning.
  for (int i = first + 1; i < ItemCount() && !GetItem(i)->CanBeBorderStart(); ++i) GetItem(i)->ParaNo = para;
}

void TCustomRVData::AdjustInItemsRange(int& ItemNo) const {
  // The inner max keeps the upper bound from dropping below the lower one, which std::clamp does
  // not allow. An empty document therefore gives 0, which is not a valid item index, so callers
  // must still check the count.
  ItemNo = std::clamp(ItemNo, 0, std::max(ItemCount() - 1, 0));
}

// ---- characters, code pages and direction ----------------------------------------------------------------

int TCustomRVData::GetNextCharPos(const TRVUnicodeString& S, int Pos) {
  // Positions are 1-based. Outside the string there is no character to step over, so the position
  // simply grows by one; inside it, NextCharPtr decides how many code units the character takes.
  if (Pos < 1 || Pos > static_cast<int>(S.size())) return Pos + 1;
  const WideChar* p = S.c_str() + (Pos - 1);
  return static_cast<int>(NextCharPtr(p) - S.c_str()) + 1;
}

// Steps back by one character and stops at 1. A position past the end is first pulled to the one
// just after the last character: in a string of 5 units, position 9 is treated as 6, so the result
// is the start of the last character.
int TCustomRVData::GetPrevCharPos(const TRVUnicodeString& S, int Pos) {
  if (Pos <= 1) return 1;
  Pos = std::min(Pos, static_cast<int>(S.size()) + 1);
  return static_cast<int>(PrevCharPtr(S.c_str(), S.c_str() + (Pos - 1)) - S.c_str()) + 1;
}

bool TCustomRVData::IsDelimiterAt(const TRVUnicodeString& S, int Index) {
  return Index >= 1 && Index <= static_cast<int>(S.size()) && IsDelimiterW(S[static_cast<std::size_t>(Index - 1)]);
}

// Items that are not text, and text styles with the default charset, use the document's default
// code page; any other charset determines its own. Without a style object the result is 0.
TRVCodePage TCustomRVData::GetStyleCodePage(int StyleNo) const {
  TRVStyle* st = GetRVStyle();
  if (!st) return 0;
  if (StyleNo < 0) return st->DefCodePage;
  const TFontCharset cs = st->TextStyles()->Items(StyleNo)->Charset;
  return cs == DEFAULT_CHARSET ? st->DefCodePage : CharsetToCodePage(cs);
}

TRVCodePage TCustomRVData::GetItemCodePage(int ItemNo) { return GetStyleCodePage(GetActualTextStyle(GetItem(ItemNo))); }

bool TCustomRVData::IsSymbolCharset(int ItemNo) {
  TCustomRVItemInfo* item = GetItem(ItemNo);
  TRVStyle* st = GetRVStyle();
  if (item->StyleNo < 0 || !st) return false;
  return st->TextStyles()->Items(GetActualStyle(item))->Charset == SYMBOL_CHARSET;
}

// The locale follows from the charset of the text style. The user's default locale stands in for
// items that are not text and for a document without styles.
LCID TCustomRVData::GetStyleLocale(int StyleNo) const {
  TRVStyle* st = GetRVStyle();
  if (StyleNo < 0 || !st) return LOCALE_USER_DEFAULT;
  return LocaleOfLanguage(CharsetToLanguageId(st->TextStyles()->Items(StyleNo)->Charset));
}

TRVCodePage TCustomRVData::GetDefaultCodePage() const {
  TRVStyle* st = GetRVStyle();
  return st ? st->DefCodePage : 0;
}

// An unspecified direction falls through to the next wider level: the paragraph style here, then
// the document. GetItemBiDiMode2 puts the text style in front of this chain.
TRVBiDiMode TCustomRVData::GetParaBiDiMode(int ParaNo) {
  TRVStyle* st = GetRVStyle();
  const TRVBiDiMode m = st && ParaNo >= 0 ? st->ParaStyles()->Items(ParaNo)->BiDiMode : rvbdUnspecified;
  return m != rvbdUnspecified ? m : GetBiDiMode();
}

TRVBiDiMode TCustomRVData::GetItemBiDiMode2(TCustomRVItemInfo* Item) {
  TRVStyle* st = GetRVStyle();
  const int s = GetActualTextStyle(Item);
  if (st && s >= 0) {
    const TRVBiDiMode m = st->TextStyles()->Items(s)->BiDiMode;
    if (m != rvbdUnspecified) return m;
  }
  return GetParaBiDiMode(Item->ParaNo);
}

void TCustomRVData::GetItemBiDiModeEx(int ItemNo, TRVBiDiMode& Start, TRVBiDiMode& Ending) {
  // The direction is refined in steps: the item's general mode first, then an explicit mode of its
  // text style, then the characters themselves. An item that is not text, or has no characters,
  // keeps the first answer for both ends.
  Start = Ending = GetItemBiDiMode(ItemNo);
  TCustomRVItemInfo* item = GetItem(ItemNo);
  const TRVUnicodeString& text = item->ItemText;
  if (item->StyleNo < 0 || text.empty()) return;
  const int s = GetActualStyle(item);
  TRVStyle* st = GetRVStyle();
  if (st && st->TextStyles()->Items(s)->BiDiMode != rvbdUnspecified)
    Start = Ending = st->TextStyles()->Items(s)->BiDiMode;
  // One type word is filled for each code unit, so the vector must be as long as the text. If the
  // call fails, the direction found so far stays.
  std::vector<WORD> types(text.size());
  if (!GetStringTypeExW(GetStyleLocale(s), CT_CTYPE2, text.data(), static_cast<int>(text.size()), types.data())) return;
  // Only strongly directional characters count; spaces, digits and punctuation are passed over.
  // For Latin letters followed by Hebrew letters and then digits, Start becomes left-to-right and
  // Ending right-to-left. Text without such characters keeps the direction from the styles.
  for (WORD t : types)
    if (t == C2_LEFTTORIGHT || t == C2_RIGHTTOLEFT) {
      Start = t == C2_LEFTTORIGHT ? rvbdLeftToRight : rvbdRightToLeft;
      break;
    }
  for (auto it = types.rbegin(); it != types.rend(); ++it)
    if (*it == C2_LEFTTORIGHT || *it == C2_RIGHTTOLEFT) {
      Ending = *it == C2_LEFTTORIGHT ? rvbdLeftToRight : rvbdRightToLeft;
      break;
    }
}

// ---- rotation ----------------------------------------------------------------------------------------------

TRVDocRotation TCustomRVData::GetRealRotation(bool FromAbsRoot) {
  // Unless the absolute root is asked for, a document with parent data reports just its own
  // rotation and ignores its containers.
  if (!FromAbsRoot && GetParentData()) return GetRotation();
  int sum = 0;
  int depth = 0;
  // Adds up the rotation of this document and of its containers, 90 degrees for each enum step.
  // The depth limit ends the walk even if the parent links form a loop.
  for (TCustomRVData* d = this; d && depth < 1000; d = d->GetAbsoluteParentData(), ++depth) {
    sum += 90 * static_cast<int>(d->GetRotation());
    while (sum > 360) sum -= 360;
  }
  // The reduction above can leave exactly 360, which the default case treats as no rotation. A
  // cell turned by 90 inside one turned by 270 sums to 360 and so stands upright.
  switch (sum) {
    case 90: return rvrot90;
    case 180: return rvrot180;
    case 270: return rvrot270;
    default: return rvrotNone;
  }
}

bool TCustomRVData::IsReallyVerticalText() {
  const TRVDocRotation r = GetRealRotation(true);
  return r == rvrot90 || r == rvrot270;
}

// Asks whether any level is rotated, not whether the total is: two rotations that cancel out in
// GetRealRotation still give true here.
bool TCustomRVData::IsRotationUsed() {
  int depth = 0;
  for (TCustomRVData* d = this; d && depth < 1000; d = d->GetAbsoluteParentData(), ++depth)
    if (d->GetRotation() != rvrotNone) return true;
  return false;
}

// ---- list markers of paragraphs ------------------------------------------------------------------------------

int TCustomRVData::SetListMarkerInfo(int AItemNo, int AListNo, int AListLevel, int AStartFrom, int AParaNo,
                                     bool AUseStartFrom) {
  // Changes the marker of the paragraph holding AItemNo, or gives it a new one, and returns the
  // marker's index. An item number outside the document means a new paragraph at the end, so the
  // index starts at the item count.
  int index = ItemCount();
  if (AItemNo >= 0 && AItemNo < ItemCount()) {
    index = GetFirstParaItem(AItemNo);
    // A paragraph that begins with a full-width item cannot take a marker; -1 tells the caller
    // that nothing was changed.
    if (GetItem(index)->GetBoolValue(rvbpFullWidth)) return -1;
  }
  if (index < ItemCount() && GetItem(index)->StyleNo == ItemKindListMarker) {
    auto* m = static_cast<TRVMarkerItemInfo*>(GetItem(index));
    // Recounting touches the markers after this one as well, so it is skipped when the call would
    // change nothing.
    if (m->ListNo != AListNo || m->Level != AListLevel || m->StartFrom != AStartFrom || m->Reset != AUseStartFrom) {
      m->ListNo = AListNo;
      m->Level = AListLevel;
      m->StartFrom = AStartFrom;
      m->Reset = AUseStartFrom;
      if (TRVMarkerList* list = GetMarkers(false)) list->RecalcCounters(m->GetIndexInList(list), GetRVStyle(), true);
    }
    return index;
  }
  // The unique_ptr owns the marker until it is handed to the item list, so an exception during
  // preparation does not leak it.
  auto marker = std::make_unique<TRVMarkerItemInfo>(this, AListNo, AListLevel, AStartFrom, AUseStartFrom);
  TRVUnicodeString text;
  marker->Inserting(this, text, true);
  if (index < ItemCount()) {
    // The marker takes over the first item's role as paragraph start: it copies that item's
    // paragraph and options, minus the two that would make it a continuation or a line break, and
    // the old first item becomes a continuation of the marker. AParaNo is not used in this case.
    TCustomRVItemInfo* first = GetItem(index);
    marker->ParaNo = first->ParaNo;
    marker->ItemOptions = first->ItemOptions;
    marker->ItemOptions.Exclude(rvioSameAsPrev);
    marker->ItemOptions.Exclude(rvioBR);
    first->SetSameAsPrev(true);
  } else {
    // For an appended marker a negative AParaNo means "as the last item", or style 0 in an empty
    // document.
    marker->ParaNo = AParaNo >= 0 ? AParaNo : (ItemCount() > 0 ? GetItem(ItemCount() - 1)->ParaNo : 0);
  }
  TRVMarkerItemInfo* m = marker.release();
  FItems->InsertObject(index, u"", m);
  m->Inserted(this, index);
  // This must follow the insertion: AddMarkerInList reads the item by its index and searches
  // backwards from there for the marker it has to follow.
  AddMarkerInList(index);
  return index;
}

// Returns the index of the marker at the start of the item's paragraph, or -1 if there is none.
// The output arguments are left unchanged on -1, so callers must check the result before using
// them.
int TCustomRVData::GetListMarkerInfo(int AItemNo, int& AListNo, int& AListLevel, int& AStartFrom, bool& AUseStartFrom) {
  if (AItemNo < 0 || AItemNo >= ItemCount()) return -1;
  const int first = GetFirstParaItem(AItemNo);
  auto* m = dynamic_cast<TRVMarkerItemInfo*>(GetItem(first));
  if (!m || m->StyleNo != ItemKindListMarker) return -1;
  AListNo = m->ListNo;
  AListLevel = m->Level;
  AStartFrom = m->StartFrom;
  AUseStartFrom = m->Reset;
  return first;
}

void TCustomRVData::RecalcMarker(int AItemNo, bool AllowCreateList) {
  auto* m = dynamic_cast<TRVMarkerItemInfo*>(GetItem(AItemNo));
  if (!m) return;
  if (TRVMarkerList* list = GetMarkers(AllowCreateList))
    list->RecalcCounters(m->GetIndexInList(list), GetRVStyle(), true);
}

// ---- the special-item lists --------------------------------------------------------------------------------

namespace {
// The list markers and the sequence items (notes among them) of a document, told apart by kind
// before the cast: a failed cast compares the class names of the item's whole hierarchy, and a
// list marker (always of its kind) is never a sequence item.
template <typename T>
T* AsSpecialItem(TCustomRVItemInfo* Item);
// The kind is compared before the cast, so most items are rejected by one integer comparison. A
// null item gives null.
template <>
TRVMarkerItemInfo* AsSpecialItem<TRVMarkerItemInfo>(TCustomRVItemInfo* Item) {
  return Item && Item->StyleNo == ItemKindListMarker ? dynamic_cast<TRVMarkerItemInfo*>(Item) : nullptr;
}
template <>
TRVSeqItemInfo* AsSpecialItem<TRVSeqItemInfo>(TCustomRVItemInfo* Item) {
  return Item && Item->StyleNo != ItemKindListMarker ? dynamic_cast<TRVSeqItemInfo*>(Item) : nullptr;
}

// Declared ahead because FindBackwards and FindInSubDocs call each other: one walks the items of a
// document, the other the documents of an item.
template <typename T>
TCustomRVItemInfo* FindInSubDocs(TCustomRVItemInfo* Item, TRVStoreSubRVData* Before, bool UseBefore);

// The last item of class T in Doc at or before ItemNo, looking into sub-documents, depth first.
template <typename T>
TCustomRVItemInfo* FindBackwards(TCustomRVData* Doc, int ItemNo) {
  // Capping the start at the last item lets callers pass too large a number; a start of -1 skips
  // the loop and finds nothing.
  for (int i = std::min(ItemNo, Doc->ItemCount() - 1); i >= 0; --i) {
    TCustomRVItemInfo* item = Doc->GetItem(i);
    // Text items are neither markers nor sequences and hold no documents: most of a document
    // is passed over without a cast.
    if (item->StyleNo >= 0) continue;
    if (AsSpecialItem<T>(item)) return item;
    if (TCustomRVItemInfo* r = FindInSubDocs<T>(item, nullptr, false)) return r;
  }
  return nullptr;
}

// Sub-documents of Item from the last (or from the one before Before) to the first.
template <typename T>
TCustomRVItemInfo* FindInSubDocs(TCustomRVItemInfo* Item, TRVStoreSubRVData* Before, bool UseBefore) {
  // The documents can only be enumerated forwards, so they are collected first and then searched
  // from the end. Each state is duplicated because the enumeration goes on using its own object
  // for the next step.
  std::unique_ptr<TRVStoreSubRVData> state;
  std::vector<TCustomRVData*> docs;
  std::vector<std::unique_ptr<TRVStoreSubRVData>> states;
  for (TCustomRVData* d = Item->GetSubRVData(state, rvdFirst); d && docs.size() < 100000;
       d = Item->GetSubRVData(state, rvdNext, d)) {
    docs.push_back(d);
    states.push_back(state ? state->Duplicate() : nullptr);
  }
  std::size_t end = docs.size();
  // Limits the search to documents that lie before the given place. With four cells and Before at
  // the third, the first two compare as less, so end is 2 and the cells are searched in the order
  // 1, 0. If Before is null, no document qualifies.
  if (UseBefore) {
    end = 0;
    for (std::size_t i = 0; i < docs.size(); ++i)
      if (Before && states[i] && states[i]->Compare(Before) < 0) end = i + 1;
  }
  for (std::size_t i = end; i-- > 0;)
    if (TCustomRVItemInfo* r = FindBackwards<T>(docs[i], docs[i]->ItemCount() - 1)) return r;
  return nullptr;
}

// Finds the nearest earlier item of the class in reading order, climbing out of nested documents.
// Starting in the third cell of a table that is item 5, it searches back through that cell, then
// the second and first cells, and then the parent document from item 4 down, repeating this at
// each level up to the root.
template <typename T>
TCustomRVItemInfo* FindPreviousItemOfClass(TCustomRVData* Doc, int ItemNo) {
  int depth = 0;
  while (Doc && depth++ < 1000) {
    if (TCustomRVItemInfo* r = FindBackwards<T>(Doc, ItemNo)) return r;
    int parentItemNo = -1;
    TRVStoreSubRVData* location = nullptr;
    Doc->GetParentInfo(parentItemNo, location);
    TCustomRVData* parent = Doc->GetAbsoluteParentData();
    if (parentItemNo < 0 || !parent) return nullptr;
    if (TCustomRVItemInfo* r = FindInSubDocs<T>(parent->GetItem(parentItemNo), location, true)) return r;
    Doc = parent;
    // The parent's item has just been searched up to this place, so the walk goes on with the item
    // before it.
    ItemNo = parentItemNo - 1;
  }
  return nullptr;
}
}  // namespace

TCustomRVItemInfo* TCustomRVData::FindPreviousMarker(int ItemNo) {
  return FindPreviousItemOfClass<TRVMarkerItemInfo>(this, ItemNo);
}

TCustomRVItemInfo* TCustomRVData::FindPreviousSeqItem(int ItemNo) {
  return FindPreviousItemOfClass<TRVSeqItemInfo>(this, ItemNo);
}

// Puts a marker into the shared marker list at the place that matches its position in the
// document, then recounts from there. A marker already in the list is left alone, so repeated
// calls do not duplicate it.
void TCustomRVData::AddMarkerInList(int ItemNo) {
  auto* m = AsSpecialItem<TRVMarkerItemInfo>(GetItem(ItemNo));
  if (!m) return;
  TRVMarkerList* list = GetMarkers(true);
  if (!list || m->GetIndexInList(list) >= 0) return;
  auto* after = static_cast<TRVMarkerItemInfo*>(FindPreviousMarker(ItemNo - 1));
  // The new marker's place is defined by the one before it. If that one is not in the list, there
  // is no place to insert after, and the marker is not added.
  if (after && after->GetIndexInList(list) < 0) return;
  const int index = list->InsertAfter(m, after);
  list->RecalcCounters(index, GetRVStyle(), false);
}

// Takes one marker out of the list and renumbers what depended on it. With Clearing set the
// renumbering is skipped, because the caller is removing many items and would otherwise pay for a
// recount each time.
void TCustomRVData::DeleteMarkerFromList(TCustomRVItemInfo* Item, bool Clearing) {
  auto* m = AsSpecialItem<TRVMarkerItemInfo>(Item);
  TRVMarkerList* list = m ? GetMarkers(false) : nullptr;
  if (!list) return;
  const int index = m->GetIndexInList(list);
  if (index < 0) return;
  list->Delete(index);
  // An emptied list is destroyed, unless it is in the middle of an update, whose code still holds
  // on to it.
  if (list->Count() == 0) {
    if (!list->Updating()) DestroyMarkers();
    return;
  }
  // After the deletion, index refers to the marker that followed the removed one, so the search
  // below starts there.
  if (Clearing || m->ListNo < 0) return;
  // Only the markers of the same list after it take their numbers from it.
  for (int i = index; i < list->Count(); ++i)
    if (list->Items(i)->ListNo == m->ListNo) {
      list->RecalcCounters(i, GetRVStyle(), false);
      break;
    }
}

namespace {

// The list markers and the sequence items (notes among them) of the documents Item holds (a
// table's cells, and the cells of the tables in them): the lists of the document holding Item list
// them, whatever document the table last took as its own.
void CollectNestedListedItems(TCustomRVItemInfo* Item, std::vector<TRVMarkerItemInfo*>& Markers,
                              std::vector<TCustomRVItemInfo*>& Seqs, int Depth) {
  // Text items hold no documents. The depth limit bounds the recursion for deeply nested tables.
  if (!Item || Item->StyleNo >= 0 || Depth > 64) return;
  std::unique_ptr<TRVStoreSubRVData> state;
  for (TCustomRVData* sub = Item->GetSubRVData(state, rvdFirst); sub; sub = Item->GetSubRVData(state, rvdNext, sub)) {
    TCustomRVData* d = sub->GetRVData();
    for (int i = 0; d && i < d->ItemCount(); ++i) {
      TCustomRVItemInfo* item = d->GetItem(i);
      if (!item || item->StyleNo >= 0) continue;
      if (auto* m = AsSpecialItem<TRVMarkerItemInfo>(item))
        Markers.push_back(m);
      else if (AsSpecialItem<TRVSeqItemInfo>(item))
        Seqs.push_back(item);
      CollectNestedListedItems(item, Markers, Seqs, Depth + 1);
    }
  }
}

}  // namespace

// Takes all markers of this document, nested ones included, out of the shared list in one pass
// instead of one deletion and recount for each. It must run while the items still exist, since it
// reads them and the cells inside them.
void TCustomRVData::DeleteMarkersFromListForClearing() {
  if (ItemCount() == 0) return;
  std::vector<TRVMarkerItemInfo*> markers;
  std::vector<TCustomRVItemInfo*> nestedSeqs;
  ForEachItemReadingAhead(*this, [&](TCustomRVItemInfo* item) {
    if (!item || item->StyleNo >= 0) return;
    if (auto* m = AsSpecialItem<TRVMarkerItemInfo>(item)) markers.push_back(m);
    CollectNestedListedItems(item, markers, nestedSeqs, 0);
  });
  // The notes of the cells leave the sequence list before their cells go (the item's own are
  // taken out as each item is freed).
  for (TCustomRVItemInfo* seq : nestedSeqs) DeleteSeqFromList(seq, /*Clearing=*/true);
  TRVMarkerList* list = GetMarkers(false);
  if (!list) return;
  if (markers.empty()) return;
  // The lowest place held by a removed marker is found before the removal, while the indexes are
  // still valid. Markers before it keep their numbers; markers that are not in the list have a
  // negative index and are ignored.
  int first = -1;
  for (TRVMarkerItemInfo* m : markers)
    if (const int index = m->GetIndexInList(list); index >= 0 && (first < 0 || index < first)) first = index;
  list->RemoveMarkers(markers);
  if (list->Count() == 0) {
    if (!list->Updating()) DestroyMarkers();
    return;
  }
  // As for sequences: a document cleared inside one that stays numbers the markers after it again.
  TCustomRVData* root = GetAbsoluteRootData();
  // If markers 8 and 9 of 10 were removed, first is 8 but only 0 to 7 remain, so the minimum
  // brings the start back to 7. When the whole tree is being cleared, no numbers survive and the
  // recount is skipped.
  if (first >= 0 && root && !root->State.Contains(rvstClearing))
    list->RecalcCounters(std::min(first, list->Count() - 1), GetRVStyle(), true);
}

// Works like AddMarkerInList, with one difference: if the preceding sequence item is not in the
// list, this one is still inserted, with null passed as its predecessor.
void TCustomRVData::AddSeqInList(int ItemNo) {
  auto* s = AsSpecialItem<TRVSeqItemInfo>(GetItem(ItemNo));
  if (!s) return;
  TRVSeqList* list = GetSeqList(true);
  if (!list || s->GetIndexInList(list) >= 0) return;
  auto* after = static_cast<TRVSeqItemInfo*>(FindPreviousSeqItem(ItemNo - 1));
  const int index = list->InsertAfter(s, after && after->GetIndexInList(list) >= 0 ? after : nullptr);
  list->RecalcCounters(index, GetRVStyle(), false);
}

namespace {

// Takes s out of List: the place it had, -1 when it was not there.
int TakeOutOfSeqList(TRVSeqItemInfo* s, TRVSeqList* List) {
  // A result of -1 tells callers that the item was not listed and that nothing changed.
  const int index = s->GetIndexInList(List);
  if (index < 0) return -1;
  List->Delete(index);
  // The item remembers its place in the list. Resetting it keeps a later lookup from starting at a
  // place that now belongs to another item.
  s->FCachedIndexInList = -1;
  return index;
}

}  // namespace

// Removes an item from whichever lists hold it without recounting any numbers. Each step ignores
// items of other kinds, so the kind need not be known beforehand; a list emptied this way is
// destroyed, subject to the markers' update check.
void TCustomRVData::DropListedItem(TCustomRVItemInfo* Item) {
  if (auto* s = AsSpecialItem<TRVSeqItemInfo>(Item)) {
    TRVSeqList* list = GetSeqList(false);
    if (list && TakeOutOfSeqList(s, list) >= 0 && list->Count() == 0) DestroySeqList();
  }
  DeleteMarkerFromList(Item, /*Clearing=*/true);
  DeletePrintFieldFromList(Item);
}

void TCustomRVData::DeleteSeqFromList(TCustomRVItemInfo* Item, bool Clearing) {
  auto* s = AsSpecialItem<TRVSeqItemInfo>(Item);
  TRVSeqList* list = s ? GetSeqList(false) : nullptr;
  if (!list) return;
  const int index = TakeOutOfSeqList(s, list);
  if (index < 0) return;
  if (list->Count() == 0) {
    DestroySeqList();
    return;
  }
  // A document cleared inside one that stays (a cell, a row read and dropped) leaves numbers after
  // it to count again; only a clearing of the whole tree leaves them.
  TCustomRVData* root = Clearing ? GetAbsoluteRootData() : nullptr;
  // The recount starts at the item that moved into the freed place, or at the new last one if the
  // removed item was last: deleting index 4 of 5 starts at 3.
  if (!Clearing || (root && !root->State.Contains(rvstClearing)))
    list->RecalcCounters(std::min(index, list->Count() - 1), GetRVStyle(), true);
}

// The list holds each print field once; unlike the two numbered lists, its order does not follow
// the document, since new fields are added at the end.
void TCustomRVData::AddPrintFieldInList(int ItemNo) {
  TCustomRVItemInfo* item = GetItem(ItemNo);
  if (!item->GetBoolValue(rvbpIsPrintField)) return;
  TList* list = GetPrintFieldList(true);
  if (list && list->IndexOf(item) < 0) list->Add(item);
}

// The last field to go takes the list with it, so a document without print fields keeps no empty
// list.
void TCustomRVData::DeletePrintFieldFromList(TCustomRVItemInfo* Item) {
  if (!Item->GetBoolValue(rvbpIsPrintField)) return;
  TList* list = GetPrintFieldList(false);
  if (!list) return;
  list->Remove(Item);
  if (list->Count() == 0) DestroyPrintFieldList();
}

// To be called after the item is in the document, because the sequence and marker steps search
// backwards from its index. Each step checks the item's kind itself.
void TCustomRVData::DoOnAddSpecialItem(int ItemNo) {
  if (GetItem(ItemNo)->StyleNo >= 0) return;  // text items are never special
  AddSeqInList(ItemNo);
  AddMarkerInList(ItemNo);
  AddPrintFieldInList(ItemNo);
}

void TCustomRVData::DoOnDeleteSpecialItem(TCustomRVItemInfo* Item, bool Clearing) {
  if (Item->StyleNo >= 0) return;  // text items are never special
  DeleteSeqFromList(Item, Clearing);
  DeleteMarkerFromList(Item, Clearing);
  DeletePrintFieldFromList(Item);
}

// Index and result are places in the marker list, not item numbers. The search goes backwards and
// excludes Index itself, so passing -1 covers the whole list.
int TCustomRVData::FindLastMarkerByLists(int Index, const TRVIntegerList* Lists) {
  TRVMarkerList* list = GetMarkers(false);
  if (!list || !Lists) return -1;
  for (int i = list->Count() - 1; i > Index; --i)
    if (Lists->IndexOf(list->Items(i)->ListNo) >= 0) return i;
  return -1;
}

int TCustomRVData::FindLastSeqItemByNames(int Index, const std::vector<TRVUnicodeString>& Names) {
  TRVSeqList* list = GetSeqList(false);
  if (!list) return -1;
  for (int i = list->Count() - 1; i > Index; --i)
    if (std::find(Names.begin(), Names.end(), list->Items(i)->SeqName) != Names.end()) return i;
  return -1;
}

// ---- navigation and enumeration --------------------------------------------------------------------------

int TCustomRVData::GetAbsoluteRootItemNo(int ItemNo) {
  // Climbs from container to container, replacing the number each time by that of the item holding
  // the current document. For an item in a cell of a table nested in item 12 of the root, the
  // result is 12; in the root itself, ItemNo comes back unchanged.
  TCustomRVData* d = this;
  for (int depth = 0; depth < 1000; ++depth) {
    int parentItemNo = -1;
    TRVStoreSubRVData* location = nullptr;
    d->GetParentInfo(parentItemNo, location);
    TCustomRVData* parent = d->GetAbsoluteParentData();
    if (parentItemNo < 0 || !parent) return ItemNo;
    ItemNo = parentItemNo;
    d = parent;
  }
  return ItemNo;
}

// Follows the chosen document from level to level to the innermost one. A document that names
// none, or names itself, ends the walk.
TCustomRVData* TCustomRVData::GetTopLevelChosenRVData() {
  TCustomRVData* r = this;
  for (int depth = 0; depth < 1000; ++depth) {
    TCustomRVData* c = r->GetChosenRVData();
    if (!c || c == r) break;
    r = c;
  }
  return r;
}

// Compares pointers depth first through the documents of Holder. Holder itself is not compared, so
// the caller must have checked it already.
static bool ContainsItem(TCustomRVItemInfo* Holder, const TCustomRVItemInfo* Item, int Depth) {
  if (Depth > 200) return false;
  std::unique_ptr<TRVStoreSubRVData> state;
  for (TCustomRVData* d = Holder->GetSubRVData(state, rvdFirst); d; d = Holder->GetSubRVData(state, rvdNext, d))
    for (int i = 0; i < d->ItemCount(); ++i)
      if (d->GetItem(i) == Item || ContainsItem(d->GetItem(i), Item, Depth + 1)) return true;
  return false;
}

int TCustomRVData::FindContainingItemNo(int StartItemNo, const TCustomRVItemInfo* Item) {
  // An item of this document is nowhere else in it: its own place is looked for first, among the
  // items alone, before the documents inside them are searched.
  const int from = std::max(StartItemNo, 0);
  for (int i = from; i < ItemCount(); ++i)
    if (GetItem(i) == Item) return i;
  for (int i = from; i < ItemCount(); ++i)
    if (ContainsItem(GetItem(i), Item, 0)) return i;
  return -1;
}

// Warms the cache for a loop over the items. The item is fetched at the full distance and its text
// at half of it, because finding the text's address means reading the item, which should have
// arrived by then. At item 10 with Ahead 8, item 18 and the text of item 14 are requested. The
// item list must exist.
void TCustomRVData::PrefetchItemsAhead(int ItemNo, int Ahead) const {
  const int count = ItemCount();
  void* const* items = FItems->Data();
  if (ItemNo + Ahead < count) __builtin_prefetch(items[ItemNo + Ahead]);
  // The text's first 1 KB: a text is read from its start as it is written.
  if (const int half = ItemNo + Ahead / 2; half < count) {
    const TRVUnicodeString& text = static_cast<const TCustomRVItemInfo*>(items[half])->ItemText;
    const char* from = reinterpret_cast<const char*>(text.data());
    const std::size_t bytes = std::min<std::size_t>(text.size() * sizeof(char16_t), 1024);
    __builtin_prefetch(from);
    for (std::size_t at = 64; at < bytes; at += 64) __builtin_prefetch(from + at);
  }
}

// Calls Proc for each item and then for the items of its sub-documents, so a table is reported
// before its cells. UserData1 is passed by reference through all levels and can gather a result.
// Once Proc clears cont, the false return ends the enumeration at each level above as well.
bool TCustomRVData::EnumItems(const TRVEnumItemsProc& Proc, int& UserData1, const TRVUnicodeString& UserData2) {
  bool cont = true;
  for (int i = 0; i < ItemCount() && cont; ++i) {
    Proc(this, i, UserData1, UserData2, cont);
    if (!cont) break;
    TCustomRVItemInfo* item = GetItem(i);
    std::unique_ptr<TRVStoreSubRVData> state;
    for (TCustomRVData* d = item->GetSubRVData(state, rvdFirst); d && cont; d = item->GetSubRVData(state, rvdNext, d))
      cont = d->EnumItems(Proc, UserData1, UserData2);
  }
  return cont;
}

// Returns a negative, zero or positive value for the order of two items that may lie in different
// nested documents. It looks for the closest document containing both: the second position climbs
// to the root, and if it does not meet the first, the first climbs one level and the second starts
// again from its original place.
int TCustomRVData::CompareItemPositions(int ItemNo, TCustomRVData* RVData2, int ItemNo2) {
  TCustomRVData* D1 = GetSourceRVData();
  TCustomRVData* D2 = RVData2->GetSourceRVData();
  int I1 = ItemNo, I2 = ItemNo2;
  TRVStoreSubRVData* L1 = nullptr;
  TRVStoreSubRVData* L2 = nullptr;
  for (int guard = 0; D1 != D2; ++guard) {
    if (guard > 100000) throw EViroZereError("Error when comparing positions in the document");
    int p = -1;
    TRVStoreSubRVData* loc = nullptr;
    D2->GetParentInfo(p, loc);
    TCustomRVData* parent2 = D2->GetAbsoluteParentData();
    if (p >= 0 && parent2) {
      I2 = p;
      L2 = loc;
      D2 = parent2->GetSourceRVData();
      continue;
    }
    D1->GetParentInfo(p, loc);
    TCustomRVData* parent1 = D1->GetAbsoluteParentData();
    // Both walks have reached a root without meeting, so the positions belong to unrelated
    // documents and have no order.
    if (p < 0 || !parent1) throw EViroZereError("Error when comparing positions in the document");
    I1 = p;
    L1 = loc;
    D1 = parent1->GetSourceRVData();
    // The second position must restart with all three of its values. A location kept from the
    // previous climb would be compared although it belongs to another level.
    D2 = RVData2->GetSourceRVData();
    I2 = ItemNo2;
    L2 = nullptr;
  }
  // Both indexes now refer to the same document, so different items decide the order at once.
  // Within one item the locations decide: two cells are compared with each other, and a place
  // inside an item comes after the item itself.
  if (I1 != I2) return I1 - I2;
  if (L1 && L2) return L1->Compare(L2);
  if (L1) return 1;
  if (L2) return -1;
  return 0;
}

// ---- layout record, save scope, blocks and progress ---------------------------------------------------------

bool TCustomRVData::InsertFirstRVFItem(int& Index, TRVUnicodeString& Text, TCustomRVItemInfo*& Item, bool,
                                       bool& FullReformat, int& NewListNo) {
  FullReformat = false;
  NewListNo = -1;
  // Without an item nothing is inserted, but the two output values above have already been reset.
  if (!Item) return false;
  // The index is adjusted for the caller too, since it is passed by reference: 10 in a document of
  // 3 items becomes 3, which appends.
  Index = std::clamp(Index, 0, ItemCount());
  // The order matters: the item is prepared, placed in the list, told its index, and only then
  // entered in the special lists, which look it up by that index.
  Item->Inserting(this, Text, true);
  FItems->InsertObject(Index, Text, Item);
  Item->Inserted(this, Index);
  DoOnAddSpecialItem(Index);
  return true;
}

// A selection takes precedence over page saving; the page state is read from the absolute root, so
// nested documents give the same answer as the root.
int TCustomRVData::GetRVFSaveScope(bool SelectionOnly) {
  if (SelectionOnly) return rvfss_Selection;
  if (GetAbsoluteRootData()->State.Contains(rvstSavingPage)) return rvfss_FullInPage;
  return rvfss_Full;
}

void TCustomRVData::SaveRVFBlockToStream(TStream* Stream) {
  // Writes the document as a block preceded by its length. The length is not known in advance, so
  // a zero holds its place and is overwritten afterwards.
  const std::int64_t start = Stream->GetPosition();
  Stream->WriteValue<std::int32_t>(0);
  TRVDataRootProperties* rp = GetRootProperties();
  // The save-back option lives in the root properties and is switched off during this save. It is
  // put back on both the normal and the exception path, but only if it was set before.
  const bool saveBack = rp && rp->RVFOptions.Contains(rvfoSaveBack);
  if (saveBack) rp->RVFOptions.Exclude(rvfoSaveBack);
  try {
    GetRVData()->SaveRVFToStream(Stream, false, clNone, nullptr, nullptr, false);
  } catch (...) {
    if (saveBack) rp->RVFOptions.Include(rvfoSaveBack);
    throw;
  }
  if (saveBack) rp->RVFOptions.Include(rvfoSaveBack);
  const std::int64_t end = Stream->GetPosition();
  Stream->Seek(start, soBeginning);
  // The four bytes of the length itself are not counted. A block starting at 20 and ending at 124
  // gets the length 100. The stream is then moved back to the end so that the next write follows
  // the block.
  Stream->WriteValue<std::int32_t>(static_cast<std::int32_t>(end - start - 4));
  Stream->Seek(end, soBeginning);
}

void TCustomRVData::LoadRVFBlockFromStream(TStream* Stream) {
  // Reads what SaveRVFBlockToStream wrote. The length is checked against the bytes left before
  // memory is reserved: with 50 bytes left, the length itself takes 4 and a block of at most 46 is
  // accepted.
  const std::int64_t left = Stream->GetSize() - Stream->GetPosition();
  if (left < 4) throw EReadError("Error in reading RVF subdocument");
  const std::int32_t size = Stream->ReadValue<std::int32_t>();
  if (size < 0 || size > left - 4) throw EReadError("Error in reading RVF subdocument");
  // The block is loaded from its own copy, so the loader cannot run on into the data after it, and
  // the outer stream stands right behind the block however much the loader reads.
  TMemoryStream block;
  block.SetSize(size);
  if (size > 0) Stream->ReadBuffer(block.Memory(), size);
  block.Seek(0, soBeginning);
  // Set before the load so that the loading code can tell a nested document from a top-level one.
  State.Include(rvstLoadingAsPartOfItem);
  State.Include(rvstLoadingAsSubDoc);
  TRVLayoutInfo layout;
  TColor color = clNone;
  bool ok = false;
  try {
    ok = LoadRVFFromStream(&block, color, nullptr, &layout);
  } catch (...) {
    // Only errors in the data are turned into a failed load here; others go on to the caller.
    RVRethrowUnlessDataError();
    ok = false;
  }
  State.Exclude(rvstLoadingAsPartOfItem);
  State.Exclude(rvstLoadingAsSubDoc);
  if (!ok) throw EReadError("Error in reading RVF subdocument");
  if (layout.Loaded) ApplyLayoutFlags(layout);
}

// Takes over whether the first and last paragraphs are cut off. The list number and level are kept
// just for an aborted first paragraph and are set to -1 otherwise, so values from an earlier load
// do not linger.
void TCustomRVData::ApplyLayoutFlags(const TRVLayoutInfo& Layout) {
  if (Layout.FirstParaAborted != 0) {
    State.Include(rvstFirstParaAborted);
    FFirstParaListNo = Layout.FirstMarkerListNo;
    FFirstParaLevel = Layout.FirstMarkerLevel;
  } else {
    State.Exclude(rvstFirstParaAborted);
    FFirstParaListNo = FFirstParaLevel = -1;
  }
  if (Layout.LastParaAborted != 0)
    State.Include(rvstLastParaAborted);
  else
    State.Exclude(rvstLastParaAborted);
}

// Tells the caller whether progress is worth reporting: the size must exceed 1000 and a handler
// must be assigned. Progress is reset in either case.
bool TCustomRVData::SaveProgressInit(int& Progress, int Max, int Operation) {
  Progress = 0;
  TRVDataRootEvents* ev = GetRootEvents();
  const bool active = Max > 1000 && ev && ev->OnProgress;
  if (active) ev->OnProgress(Operation, rvpstgStarting, 0);
  return active;
}

void TCustomRVData::SaveProgressRun(int& Progress, int Position, int Max, int Operation) {
  // The handler is called only when the whole percentage changes. With Max 2000, position 500
  // reports 25, and position 501 still gives 25 and stays silent. Max must not be zero.
  const int p = MulDiv(Position, 100, Max);
  if (p == Progress) return;
  Progress = p;
  if (TRVDataRootEvents* ev = GetRootEvents(); ev && ev->OnProgress) ev->OnProgress(Operation, rvpstgRunning, p);
}

void TCustomRVData::SaveProgressDone(int Operation) {
  if (TRVDataRootEvents* ev = GetRootEvents(); ev && ev->OnProgress) ev->OnProgress(Operation, rvpstgEnding, 100);
}

TRVUnicodeString TCustomRVData::GetNextFileName(const TRVUnicodeString& ImagesPrefix, const TRVUnicodeString& Path,
                                                const TRVUnicodeString& Ext, int& imgSaveNo, bool OverrideFiles) {
  return GetNextFileNameBase(ImagesPrefix, Path, Ext, imgSaveNo, OverrideFiles);
}

TRVUnicodeString TCustomRVData::DoSavePicture(TRVSaveFormat DocumentSaveFormat, TCustomRVData* RVData, int ItemNo,
                                              const TRVUnicodeString& imgSavePrefix, const TRVUnicodeString& Path,
                                              int& imgSaveNo, bool OverrideFiles, TColor CurrentFileColor,
                                              TGraphic* gr) {
  TRVUnicodeString location;
  // The event handler can save the picture itself and clear doDefault; its location is then
  // returned as it is, even if empty. Otherwise the location it wrote is dropped and the default
  // saving decides.
  bool doDefault = true;
  if (TRVDataRootEvents* ev = GetRootEvents(); ev && ev->OnSaveImage2)
    ev->OnSaveImage2(RVData, ItemNo, gr, location, doDefault);
  if (!doDefault) return location;
  return SavePicture(DocumentSaveFormat, imgSavePrefix, Path, imgSaveNo, OverrideFiles, CurrentFileColor, gr);
}

TRVUnicodeString TCustomRVData::SavePicture(TRVSaveFormat DocumentSaveFormat, const TRVUnicodeString& imgSavePrefix,
                                            const TRVUnicodeString& Path, int& imgSaveNo, bool OverrideFiles,
                                            TColor CurrentFileColor, TGraphic* gr) {
  const bool html = DocumentSaveFormat == rvsfHTML;
  // HTML keeps the picture in its own format if that format suits HTML. Otherwise it is converted,
  // to JPEG where a JPEG class is available and to a bitmap where not. Formats other than HTML get
  // a bitmap.
  const bool native = html && GraphicHandler && GraphicHandler->IsHTMLGraphic(gr);
  TRVUnicodeString ext = u".bmp";
  if (native)
    ext = u"." + GraphicHandler->GetGraphicExt(gr);
  else if (html && GraphicHandler && GraphicHandler->IsJpegClassAssigned())
    ext = u".jpg";
  const TRVUnicodeString fileName = GetNextFileName(imgSavePrefix, Path, ext, imgSaveNo, OverrideFiles);
  TRVUnicodeString folder = FilePathOf(imgSavePrefix);
  if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/') folder += u'\\';
  // The returned location joins the folder of the prefix with the bare file name, leaving out
  // Path, so it can be written into the document as a reference while the file itself goes to
  // fileName.
  const TRVUnicodeString location = folder + FileNameOf(fileName);
  if (native) {
    GraphicHandler->SaveToFile(gr, fileName);
    return location;
  }
  TBitmap bmp;
  bmp.SetPixelFormat(pf32bit);
  bmp.SetSize(gr->GetWidth(), gr->GetHeight());
  TCanvas* c = bmp.GetCanvas();
  c->Brush().SetStyle(bsSolid);
  // The background is filled before drawing because transparent parts of the picture would
  // otherwise show whatever the new bitmap holds. White stands in when no file color is given.
  c->Brush().SetColor(CurrentFileColor == clNone ? clWhite : CurrentFileColor);
  c->FillRect(TRect(0, 0, gr->GetWidth(), gr->GetHeight()));
  if (TRVStyle* st = GetRVStyle())
    st->GetGraphicInterface()->DrawGraphic(c, 0, 0, gr);
  else
    c->Draw(0, 0, gr);
  if (ext == u".jpg") {
    // The bitmap drawn above is the source of the JPEG, so the transparent parts already have the
    // background color, which JPEG needs as it has no transparency.
    std::unique_ptr<TGraphic> jpeg = GraphicHandler->CreateGraphicByType(rvgtJPEG);
    jpeg->Assign(&bmp);
    GraphicHandler->SaveToFile(jpeg.get(), fileName);
  } else {
    GraphicHandler->SaveToFile(&bmp, fileName);
  }
  return location;
}
