// Hyperlink numbering and lookup, choosing a sub-document, and what lies under a point through
// nested documents (item, offset and word).
#include <algorithm>

#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/RVStyle.h"

namespace {

// Picks the formatted document to work on. The object behind GetRVData wins when it is formatted,
// otherwise Data itself is tried; null means there is nothing to descend into.
TCustomRVFormattedData* FormattedSub(TCustomRVData* Data) {
  if (!Data) return nullptr;
  if (TCustomRVData* d = Data->GetRVData())
    if (TCustomRVFormattedData* f = d->AsFormattedData()) return f;
  return Data->AsFormattedData();
}

// Depth-first search in item order. A hit fills RVData and ItemNo and ends the search at every
// level; a miss leaves both as they were.
bool FindJump(TCustomRVFormattedData* Data, int id, TCustomRVFormattedData*& RVData, int& ItemNo, int Depth) {
  if (Depth > TCustomRVFormattedData::MaxNestingDepth) return false;
  TRVStyle* st = Data->GetRVStyle();
  for (int i = 0; i < Data->ItemCount(); ++i) {
    if (Data->IsInvisibleItem(i)) continue;
    TCustomRVItemInfo* item = Data->GetItem(i);
    if (item->GetBoolValueEx(rvbpJump, st)) {
      // Stored ids are relative to the document's FFirstJumpNo: with FFirstJumpNo 100, an item
      // whose JumpID is 3 answers to id 103.
      if (item->JumpID + Data->FFirstJumpNo == id) {
        RVData = Data;
        ItemNo = i;
        return true;
      }
      // An item that is itself a link is not searched for links inside it, which matches
      // BuildJumps: it numbers such an item and does not descend.
      continue;
    }
    // The state is shared by the first and next calls for one item, so it must outlive the inner
    // loop and start empty for the next item.
    std::unique_ptr<TRVStoreSubRVData> state;
    for (TCustomRVData* d = item->GetSubRVData(state, rvdFirst); d; d = item->GetSubRVData(state, rvdNext, d))
      if (TCustomRVFormattedData* f = FormattedSub(d))
        if (FindJump(f, id, RVData, ItemNo, Depth + 1)) return true;
  }
  return false;
}

}  // namespace

// Numbers links in draw order and moves StartJumpNo past the last number used. With StartJumpNo 5,
// a link takes 5, an item holding two nested links takes 6 and 7, and the next link takes 8; nJmps
// ends at 4 and StartJumpNo at 9. Without a style neither value changes.
void TCustomRVFormattedData::BuildJumps(int& StartJumpNo) {
  TRVStyle* st = GetRVStyle();
  if (!st) return;
  nJmps = 0;
  TCustomRVItemInfo* lastJumpItem = nullptr;
  for (int i = 0; i < DrawItems->Count(); ++i) {
    TCustomRVItemInfo* item = GetItem(DrawItems->Get(i)->ItemNo);
    if (item->GetBoolValueEx(rvbpJump, st)) {
      // Every draw item of one item shares the item's id.
      if (item != lastJumpItem) {
        item->JumpID = nJmps + StartJumpNo;
        ++nJmps;
        lastJumpItem = item;
      }
    } else if (item->StyleNo < 0) {
      // The item advances no by the links it numbers; the difference brings nested links into this
      // document's count.
      int no = nJmps + StartJumpNo;
      item->BuildJumps(no);
      nJmps = no - StartJumpNo;
    }
  }
  StartJumpNo += nJmps;
}

void TCustomRVFormattedData::GetJumpPointLocation(int id, TCustomRVFormattedData*& RVData, int& ItemNo) {
  // Must come before the search, because FindJump compares the JumpID values stored in the items.
  NumberPendingJumps();
  RVData = nullptr;
  ItemNo = -1;
  if (!FindJump(this, id, RVData, ItemNo, 0)) {
    RVData = nullptr;
    ItemNo = -1;
  }
}

void TCustomRVFormattedData::ChooseMe() {
  if (GetAbsoluteRootData()->GetFlags().Contains(rvflRootEditor)) return;
  TCustomRVData* parent = GetParentData();
  // Stopping when this document is already the chosen one avoids choosing it again through the
  // item.
  if (!parent || parent->GetChosenRVData() == this) return;
  int itemNo = -1;
  TRVStoreSubRVData* location = nullptr;
  GetParentInfo(itemNo, location);
  if (itemNo >= 0 && itemNo < parent->ItemCount()) parent->GetItem(itemNo)->ChooseSubRVData(location);
}

// Descends one nested document per pass until no sub-document lies under the point. X and Y are
// rewritten at each level to suit the document being searched.
void TCustomRVFormattedData::GetItemAtEx(int X, int Y, TCustomRVFormattedData*& RVData, int& ItemNo,
                                         int& OffsetInItem, bool FStrict, bool ClosestSubRVData,
                                         bool& InSubRVDataOwnerItem, bool IgnoreFloating,
                                         bool CoordRelativeToControl) {
  TCustomRVFormattedData* data = this;
  InSubRVDataOwnerItem = false;
  ItemNo = -1;
  OffsetInItem = -1;
  if (CoordRelativeToControl) {
    X += GetHOffs();
    Y += GetVOffs();
  }
  for (int depth = 0; depth <= MaxNestingDepth; ++depth) {
    // Set before the search, so a miss still reports the innermost document reached, with ItemNo
    // -1.
    RVData = data;
    data->RotateCoordsFromScreenToDoc(X, Y, false, false);
    int no, offs;
    data->FindDrawItemForSel(X, Y, no, offs, FStrict, IgnoreFloating, true);
    if (no < 0) {
      ItemNo = -1;
      return;
    }
    data->DrawItem2Item(no, offs, ItemNo, OffsetInItem);
    TRVDrawLineInfo* d = data->DrawItems->Get(no);
    TCustomRVItemInfo* item = data->GetItem(ItemNo);
    TCustomRVFormattedData* sub =
        FormattedSub(item->GetSubRVDataAt(X - d->Left, Y - data->GetTransformedDItemTop(no), ClosestSubRVData));
    if (!sub) {
      // True only when the point hit an item that has sub-documents but lies in none of them, such
      // as between its cells.
      InSubRVDataOwnerItem = item->GetBoolValue(rvbpHasSubRVData);
      return;
    }
    // Moves the point from this document's coordinates to the nested one's through their origins.
    // With origins 10 and 110, X 130 becomes 130 + 10 - 110 = 30.
    int ox, oy, sx, sy;
    data->GetOriginEx(ox, oy);
    sub->GetOriginEx(sx, sy);
    X += ox - sx;
    Y += oy - sy;
    data = sub;
  }
}

bool TCustomRVFormattedData::FindWordAt(TRVUnicodeString& Word, int X, int Y, int& StyleNo, int& ItemNo, int& Offs,
                                        TCustomRVFormattedData*& RVData) {
  return FindWordAt_(Word, X, Y, StyleNo, ItemNo, Offs, RVData, true);
}

bool TCustomRVFormattedData::FindWordAt_(TRVUnicodeString& Word, int X, int Y, int& StyleNo, int& ItemNo, int& Offs,
                                         TCustomRVFormattedData*& RVData, bool CoordRelativeToControl) {
  Word.clear();
  bool inOwner;
  GetItemAtEx(X, Y, RVData, ItemNo, Offs, true, false, inOwner, false, CoordRelativeToControl);
  if (ItemNo < 0 || !RVData) return false;
  TCustomRVItemInfo* item = RVData->GetItem(ItemNo);
  StyleNo = item->StyleNo;
  const TRVUnicodeString& text = RVData->GetItemTextW(ItemNo);
  if (item->StyleNo < 0) {
    Word = text;
    return true;
  }
  const int len = static_cast<int>(text.size());
  if (len == 0) return true;
  // Offsets count characters from 1 here, while a hit may lie at either edge of the text.
  Offs = std::clamp(Offs, 1, len);
  // On a delimiter the call still succeeds, with an empty Word. Otherwise Offs moves back to the
  // word's first character: in "say hello", Offs 7 becomes 5, end stops at 10, and five characters
  // are copied from index 4.
  if (RVData->IsDelimiterAt(text, Offs)) return true;
  while (Offs > 1 && !RVData->IsDelimiterAt(text, Offs - 1)) --Offs;
  int end = Offs;
  while (end <= len && !RVData->IsDelimiterAt(text, end)) ++end;
  Word = text.substr(static_cast<std::size_t>(Offs - 1), static_cast<std::size_t>(end - Offs));
  return true;
}

bool TCustomRVFormattedData::GetItemCoords(int ItemNo, int& Left, int& Top) {
  Left = Top = 0;
  if (ItemNo < 0 || ItemNo >= ItemCount()) return false;
  const int dNo = FindDrawItemByItem(ItemNo);
  // An item without a draw item has no position; the coordinates stay 0.
  if (dNo < 0) return false;
  Left = DrawItems->Get(dNo)->Left;
  Top = GetTransformedDItemTop(dNo);
  return true;
}

bool TCustomRVFormattedData::GetItemClientCoords(int ItemNo, int& Left, int& Top) {
  if (!GetItemCoords(ItemNo, Left, Top)) return false;
  // The reverse of the scroll shift in GetItemAtEx: document coordinates become control
  // coordinates.
  Left -= GetHOffs();
  Top -= GetVOffs();
  return true;
}
