// The primitive edits of the editor data. Each one asks GetUndoList: with a list it appends the
// record that takes the change back before it touches the document (so a refused AddInfo leaves
// the document as it was); without one it changes the document and frees what it removed.
// Primitives never format; those that can change the document's minimum width say whether the
// whole document must be formatted again.
#include <algorithm>
#include <new>

#include "engine/document/RVControlItem.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNonTextItems.h"
#include "engine/document/RVTextItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVPropOrdinals.h"
#include "engine/editor/RVUndoRecords.h"
#include "engine/foundation/RVError.h"
#include "engine/layout/DrawLines.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "platform/base/Classes.h"
#include "platform/base/Ownership.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"

namespace {

// Appends Info to List's step; the list owns it from then on, and a refusal frees it.
template <typename T>
T* Record(TRVUndoList* List, std::unique_ptr<T> Info, TObject* Editor) {
  // The raw pointer is taken first because the move empties Info. What comes back is borrowed: the
  // list owns the record, and callers such as Do_DeleteItem or Do_InsertItems_2 fill in further
  // fields through it once the change has gone through.
  T* p = Info.get();
  HandOver(std::move(Info), [&](T* i) { List->AddInfo(i, Editor); });
  return p;
}

// Takes back Recorded, the last record of List's step, made for a change that did not happen:
// performing it would change what stands in the change's place instead.
void DropRecord(TRVUndoList* List, const TRVUndoInfo* Recorded) {
  // The record is taken out only while it is still the last of the step; if something was appended
  // after it, the step stays as it is. A null List or Recorded, which is what a caller has when
  // nothing was recorded, makes this do nothing.
  TRVUndoInfos* Step = List && Recorded ? List->LastStep() : nullptr;
  if (Step && Step->Count() && Step->Items(Step->Count() - 1) == Recorded) Step->Delete(Step->Count() - 1);
}

// The primitives throw this for a bad index or a null item before they record or change anything,
// so the document and the undo step are both untouched when it leaves them.
[[noreturn]] void UndoError() { throw Exception(u"Undo error"); }
[[noreturn]] void CheckpointError() { throw EViroZereError("Checkpoint error"); }

// The sign of StyleNo divides the items: zero and above is a text style index, a negative value is
// the kind of a non-text item.
bool IsTextItem(const TCustomRVItemInfo* Item) { return Item->StyleNo >= 0; }

}  // namespace

// ---- helpers of this unit ----------------------------------------------------------------------

// The last item of the paragraph that item ItemNo belongs to (hidden items do not start one).
static int ParaEndOf(TRVEditRVData* D, int ItemNo) {
  // Walks forward while the next item is hidden or does not start a displayed paragraph. With item
  // 4 starting a paragraph, 5 continuing it, 6 hidden and 7 starting the next one, a call for 4
  // returns 6. If the next item starts a paragraph, or there is none, ItemNo itself comes back.
  while (ItemNo + 1 < D->ItemCount() && (D->IsInvisibleItem(ItemNo + 1) || !D->IsDisplayedParaStart(ItemNo + 1)))
    ++ItemNo;
  return ItemNo;
}

// Pointers of the formatted data that name an item leaving the document.
static void ForgetItem(TRVEditRVData* D, TCustomRVItemInfo* Item, TCustomRVItemInfo* Successor) {
  // A removed item has no Successor, so the pointers become null; Do_ReplaceItem and Do_ModifyItem
  // pass the new item, which takes over the active and partially selected roles. Mouse capture is
  // dropped in both cases. Left alone, these pointers would outlive an item that is freed.
  if (D->FActiveItem == Item) D->FActiveItem = Successor;
  if (D->FCaptureMouseItem == Item) D->FCaptureMouseItem = nullptr;
  if (D->FPartialSelectedItem == Item) D->FPartialSelectedItem = Successor;
}

// Puts Item into the item list at ItemNo with its text, in the order items expect.
static void InsertItemRaw(TRVEditRVData* D, int ItemNo, TRVUnicodeString& Text, TCustomRVItemInfo* Item,
                          bool FromUndo) {
  // Inserting runs while the item is still outside the list, and the later calls need it in place
  // at ItemNo. Nothing is recorded here: the caller must have added its undo record already.
  // MovingFromUndoList runs only for items coming back from a record, as the counterpart of
  // MovingToUndoList in RemoveItemRaw.
  Item->Inserting(D, Text, true);
  D->GetItems()->InsertObject(ItemNo, Text, Item);
  D->DoOnAddSpecialItem(ItemNo);
  if (FromUndo) Item->MovingFromUndoList(ItemNo, D);
  Item->Inserted(D, ItemNo);
}

// Takes item ItemNo out of the list: into Holder's care (it was recorded) or freed.
static TCustomRVItemInfo* RemoveItemRaw(TRVEditRVData* D, int ItemNo, TRVUndoInfo* Holder) {
  // With a Holder the item survives, and the caller must store the returned pointer in that
  // record, which has no link to it yet. Without one the item is freed and null is returned. In
  // both branches the list entry goes last, because the calls before it still address the item by
  // its number.
  TCustomRVItemInfo* item = D->GetItem(ItemNo);
  ForgetItem(D, item, nullptr);
  if (Holder) {
    item->MovingToUndoList(ItemNo, D, Holder);
    D->DoOnDeleteSpecialItem(item, false);
    D->GetItems()->Delete(ItemNo);
    return item;
  }
  // The exception is held back until the list entry has been deleted, then thrown again. Letting
  // it out at once would leave an entry in the list for an item that no longer exists.
  std::exception_ptr error;
  try {
    D->FreeItem(ItemNo, false);
  } catch (const Exception&) {
    error = std::current_exception();  // the item is gone all the same; the list must follow
  }
  D->GetItems()->Delete(ItemNo);
  if (error) std::rethrow_exception(error);
  return nullptr;
}

static void CheckItemNo(TRVEditRVData* D, int ItemNo) {
  if (ItemNo < 0 || ItemNo >= D->ItemCount()) UndoError();
}

// ---- items and their text ----------------------------------------------------------------------

void TRVEditRVData::Do_InsertItem(int ItemNo, TRVUnicodeString& Text, TCustomRVItemInfo* Item, bool FromUndo,
                                  bool& FullReformat) {
  FullReformat = false;
  if (!Item || ItemNo < 0 || ItemNo > ItemCount()) UndoError();
  // An item that can start a paragraph, put into the middle of one, cuts it in two, and the tail
  // has to take the new item's paragraph style. The end of the tail is found before the insertion,
  // so it is in old numbering; -1 means that no following item is affected.
  int lastAffected = -1;
  if (Item->CanBeBorderStart() && ItemNo < ItemCount() && !IsParaStart(ItemNo)) lastAffected = ParaEndOf(this, ItemNo);
  TRVUndoList* list = GetUndoList();
  TRVUndoInsertItemInfo* recorded = nullptr;
  if (list) {
    auto info = std::make_unique<TRVUndoInsertItemInfo>();
    info->ItemNo = ItemNo;
    info->LastAffectedItemNo = lastAffected;
    recorded = Record(list, std::move(info), GetEditor());
  }
  // The checkpoint is taken off for the insertion and goes back through Do_AddCP, which writes its
  // own undo record, counts it and gives it its position. Do_AddCP refuses an item that already
  // has a checkpoint, so leaving it on would raise an error.
  TRVCPInfo* cp = Item->Checkpoint;
  Item->Checkpoint = nullptr;
  try {
    InsertItemRaw(this, ItemNo, Text, Item, FromUndo);
  } catch (const std::bad_alloc&) {
    // An item that did not go into the list takes its record along: undoing the record would
    // take out the item that stands at its place instead.
    if (ItemNo >= ItemCount() || GetItem(ItemNo) != Item) {
      // The item gets its checkpoint back so that whoever still owns it finds it as it was handed
      // in.
      Item->Checkpoint = cp;
      DropRecord(list, recorded);
    }
    throw;
  }
  // The tail has moved up by one. For a paragraph of items 3 to 6 and an insertion at 5,
  // lastAffected is 6 and the tail is now items 6 and 7, which is the range passed here.
  if (lastAffected >= 0) Do_Para(ItemNo + 1, lastAffected + 1, Item->ParaNo, FullReformat);
  if (cp) Do_AddCP(ItemNo, cp);
}

void TRVEditRVData::Do_InsertItems(int ItemNo, TRVItemList* List, bool FromUndo, bool& FullReformat) {
  FullReformat = false;
  if (!List || List->Count() == 0) return;
  if (ItemNo < 0 || ItemNo > ItemCount()) UndoError();
  // The items of List go in one by one at the same ItemNo, so each pushes the earlier ones up and
  // List must hold them last first. A list of C, B, A inserted at 5 gives A at 5, B at 6 and C at
  // 7. Do_DeleteItems fills its record in that same reversed order.
  const int n = List->Count();
  TRVUndoInsertItemsInfo* info = Do_InsertItems_1(ItemNo, n);
  TRVMarkerRenumbering renumbering(this);
  for (int i = 0; i < n; ++i) {
    TCustomRVItemInfo* item = List->GetObject(i);
    TRVUnicodeString text = item->ItemText;
    InsertItemRaw(this, ItemNo, text, item, FromUndo);
  }
  Do_InsertItems_2(ItemNo, n, info, FullReformat);
}

TRVUndoInsertItemsInfo* TRVEditRVData::Do_InsertItems_1(int ItemNo, int Count) {
  // First half of a group insertion, called before the items go in so that the record precedes the
  // change. The result is null when Count is not positive or there is no undo list; otherwise it
  // is to be passed to Do_InsertItems_2, which completes it.
  TRVUndoList* list = Count > 0 ? GetUndoList() : nullptr;
  if (!list) return nullptr;
  auto info = std::make_unique<TRVUndoInsertItemsInfo>();
  info->ItemNo = ItemNo;
  info->Count = Count;
  return Record(list, std::move(info), GetEditor());
}

void TRVEditRVData::Do_InsertItems_2(int ItemNo, int Count, TRVUndoInsertItemsInfo* UndoInfo, bool& FullReformat) {
  // Second half of a group insertion, called when the Count items already stand at ItemNo. A range
  // that does not fit the document is ignored without an error. UndoInfo may be null, in which
  // case the document is still brought into order.
  FullReformat = false;
  if (Count <= 0 || ItemNo < 0 || ItemNo + Count > ItemCount()) return;
  const int last = ItemNo + Count - 1;
  // If the item after the group continues a paragraph, it now belongs to that of the last inserted
  // item and takes its style. With three items put in at 5 and the paragraph running on to 9, last
  // is 7 and the range is 7 to 9; item 7 has the style already and is skipped by Do_Para.
  if (last + 1 < ItemCount() && !IsDisplayedParaStart(last + 1)) {
    const int paraEnd = ParaEndOf(this, last);
    if (UndoInfo) UndoInfo->LastAffectedItemNo = paraEnd;
    Do_Para(last, paraEnd, GetItem(last)->ParaNo, FullReformat);
  }
  // Inserted items may bring checkpoints that are not yet registered with this document. Each is
  // detached and added again through Do_AddCP, which would otherwise find the place taken and
  // raise an error. This waits until the group is complete, so the item numbers recorded are
  // final.
  for (int i = ItemNo; i <= last; ++i) {
    TCustomRVItemInfo* item = GetItem(i);
    if (TRVCPInfo* cp = item->Checkpoint) {
      item->Checkpoint = nullptr;
      cp->ItemInfo = nullptr;
      Do_AddCP(i, cp);
    }
  }
}

void TRVEditRVData::Do_DeleteItem(int ItemNo, bool& FullReformat) {
  FullReformat = false;
  CheckItemNo(this, ItemNo);
  // Measured while the item still exists. An item whose minimum width equals the document's may be
  // the one that sets it, so taking it out can make the document narrower: with a width of 600, an
  // item of 600 asks for a full format and one of 400 does not.
  FullReformat = CalculateMinItemWidthPlusEx(ItemNo) == DocumentWidth;
  // The checkpoint goes first, under a record of its own, so the item enters its undo record
  // without one and no chain link is left to a removed item.
  if (GetItem(ItemNo)->Checkpoint) Do_DeleteCP(ItemNo);
  TRVUndoDeleteItemInfo* info = nullptr;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoDeleteItemInfo>();
    r->OwnerData = this;
    r->ItemNo = ItemNo;
    r->s = GetItemTextW(ItemNo);
    info = Record(list, std::move(r), GetEditor());
  }
  TCustomRVItemInfo* const item = GetItem(ItemNo);
  try {
    RemoveItemRaw(this, ItemNo, info);
  } catch (const std::bad_alloc&) {
    // An item still in the list takes its record along: undoing the record would put it in twice.
    if (ItemNo < ItemCount() && GetItem(ItemNo) == item) DropRecord(GetUndoList(), info);
    throw;
  }
  // The record is given the item only now that it has left the list; before this point the
  // document still owned it, and two owners would free it twice.
  if (info) info->Item = item;
}

void TRVEditRVData::RemoveUnrecordedItems(int First, int Count) {
  // Frees items without writing undo records, so this cannot be taken back. The range is clamped
  // to the document at both ends: First -1 and Count 4 in a document of ten items removes 2, 1 and
  // 0. Going backwards keeps the numbers of the items still to be removed valid.
  for (int i = std::min(First + Count, ItemCount()) - 1; i >= std::max(First, 0); --i) RemoveItemRaw(this, i, nullptr);
}

void TRVEditRVData::Do_DeleteItems(int StartItemNo, int EndItemNo, bool& FullReformat) {
  FullReformat = false;
  if (EndItemNo < StartItemNo) return;
  CheckItemNo(this, StartItemNo);
  CheckItemNo(this, EndItemNo);
  // Only whether the items reach the document's width matters: narrower pieces are not measured.
  FullReformat = CalculateMinItemsWidthPlusEx(StartItemNo, EndItemNo, DocumentWidth - 1) == DocumentWidth;
  // Checkpoints are removed before the record of the deletion is made, each with its own record,
  // so that the items stored below carry none.
  for (int i = EndItemNo; i >= StartItemNo; --i)
    if (GetItem(i)->Checkpoint) Do_DeleteCP(i);
  TRVUndoDeleteItemsInfo* info = nullptr;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoDeleteItemsInfo>();
    r->OwnerData = this;
    r->StartItemNo = StartItemNo;
    r->EndItemNo = EndItemNo;
    info = Record(list, std::move(r), GetEditor());
  }
  TRVMarkerRenumbering renumbering(this);
  // Deleting from the end keeps the lower numbers valid and stores the items last first: removing
  // 3 to 5 fills the list with 5, 4, 3. That is the order Do_InsertItems needs to restore them.
  // Without a record RemoveItemRaw has freed the item and returned null, hence the test before
  // item is used.
  for (int i = EndItemNo; i >= StartItemNo; --i) {
    TCustomRVItemInfo* item = RemoveItemRaw(this, i, info);
    if (info) info->List->AddObject(item->ItemText, item);
  }
}

void TRVEditRVData::Do_ReplaceItem(int ItemNo, TCustomRVItemInfo* NewItem) {
  // Puts NewItem in the place of the old item while keeping the text, tag, options, link number
  // and checkpoint. NewItem keeps its own StyleNo. Do_ModifyItem differs in that it takes a new
  // text and copies chosen fields instead of calling Assign.
  CheckItemNo(this, ItemNo);
  if (!NewItem) UndoError();
  TCustomRVItemInfo* old = GetItem(ItemNo);
  TRVUndoReplaceItemInfo* info = nullptr;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoReplaceItemInfo>();
    r->OwnerData = this;
    r->ItemNo = ItemNo;
    r->s = GetItemTextW(ItemNo);
    info = Record(list, std::move(r), GetEditor());
  }
  // Assign copies from the old item, so the new item's own StyleNo is saved across it and put
  // back.
  const int styleNo = NewItem->StyleNo;
  NewItem->Assign(old);
  NewItem->StyleNo = styleNo;
  NewItem->DrawItemNo = old->DrawItemNo;
  NewItem->Tag = old->Tag;
  NewItem->ItemOptions = old->ItemOptions;
  NewItem->JumpID = old->JumpID;
  // The checkpoint object moves rather than being copied, so its ItemInfo must be turned to the
  // new item, and the old item's pointer cleared so that the two do not share it. CPCount and the
  // chain are unaffected by this.
  NewItem->Checkpoint = old->Checkpoint;
  if (NewItem->Checkpoint) NewItem->Checkpoint->ItemInfo = NewItem;
  old->Checkpoint = nullptr;
  old->Tag.clear();
  ForgetItem(this, old, NewItem);
  // The text is read before the old item is handed to the record or freed, and stored again once
  // the new item is in its place.
  TRVUnicodeString text = GetItemTextW(ItemNo);
  if (info) {
    old->MovingToUndoList(ItemNo, this, info);
    DoOnDeleteSpecialItem(old, false);
    info->Item = old;
  } else {
    FreeItem(ItemNo, false);
  }
  NewItem->Inserting(this, text, true);
  GetItems()->SetObject(ItemNo, NewItem);
  SetItemTextW(ItemNo, text);
  DoOnAddSpecialItem(ItemNo);
  NewItem->Inserted(this, ItemNo);
}

void TRVEditRVData::Do_ModifyItem(int ItemNo, const TRVUnicodeString& Text, TCustomRVItemInfo* NewItem) {
  CheckItemNo(this, ItemNo);
  if (!NewItem) UndoError();
  TCustomRVItemInfo* old = GetItem(ItemNo);
  TRVUndoModifyItemInfo* info = nullptr;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoModifyItemInfo>();
    r->OwnerData = this;
    r->ItemNo = ItemNo;
    r->s = GetItemTextW(ItemNo);
    info = Record(list, std::move(r), GetEditor());
  }
  // As in Do_ReplaceItem the checkpoint passes to the new item with its back pointer corrected.
  // Paragraph number, options, link number and draw item are carried over too, so the new item
  // stands in the same paragraph and at the same drawn place until the next format.
  NewItem->Checkpoint = old->Checkpoint;
  if (NewItem->Checkpoint) NewItem->Checkpoint->ItemInfo = NewItem;
  old->Checkpoint = nullptr;
  NewItem->ParaNo = old->ParaNo;
  NewItem->ItemOptions = old->ItemOptions;
  NewItem->JumpID = old->JumpID;
  NewItem->DrawItemNo = old->DrawItemNo;
  NewItem->TransferProperties(old, this);
  ForgetItem(this, old, NewItem);
  // The old item is given its text explicitly before it leaves the list, because the list entry
  // gets the new text just below and the old item may live on in the undo record.
  old->ItemText = GetItemTextW(ItemNo);
  DoOnDeleteSpecialItem(old, false);
  GetItems()->SetObject(ItemNo, NewItem);
  SetItemTextW(ItemNo, Text);
  DoOnAddSpecialItem(ItemNo);
  if (info)
    info->Item = old;
  else
    DestroyItem(old, false);
}

void TRVEditRVData::Do_InsertSubstring(int ItemNo, int Index, const TRVUnicodeString& S) {
  if (S.empty()) return;
  if (ItemNo < 0 || ItemNo >= ItemCount() || !IsTextItem(GetItem(ItemNo))) UndoError();
  // Index counts from 1, and one past the end appends. Inserting \"XY\" at 3 into \"abcd\" gives
  // \"abXYcd\", and the record needs just position 3 and length 2 to take it out again. An empty S
  // returns before any check and leaves no record.
  TRVUnicodeString text = GetItemTextW(ItemNo);
  if (Index < 1 || Index > static_cast<int>(text.size()) + 1) UndoError();
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoInsertSubstringInfo>();
    r->Action = rvuInsertSubstring;
    r->ItemNo = ItemNo;
    r->Index = Index;
    r->Length = static_cast<int>(S.size());
    Record(list, std::move(r), GetEditor());
  }
  text.insert(static_cast<size_t>(Index - 1), S);
  // The change is announced while the item still holds its old text; the new one is stored
  // afterwards.
  ItemAction(rviaTextModifying, GetItem(ItemNo), text, this);
  SetItemTextW(ItemNo, text);
}

void TRVEditRVData::Do_DeleteSubstring(int ItemNo, int Index, int Length) {
  if (Length == 0) return;
  CheckItemNo(this, ItemNo);
  TRVUnicodeString text = GetItemTextW(ItemNo);
  const int len = static_cast<int>(text.size());
  if (Index < 1 || Index > len + 1) UndoError();
  // A negative or too large Length means up to the end of the text. For \"abcdef\" with Index 5
  // and Length 10 it becomes 6 - 5 + 1 = 2, so \"ef\" goes. Index 7, one past the end, gives 0 and
  // returns without a record.
  if (Length < 0 || Length > len - Index + 1) Length = len - Index + 1;
  if (Length == 0) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoDeleteSubstringInfo>();
    r->ItemNo = ItemNo;
    r->Index = Index;
    r->s = text.substr(static_cast<size_t>(Index - 1), static_cast<size_t>(Length));
    Record(list, std::move(r), GetEditor());
  }
  text.erase(static_cast<size_t>(Index - 1), static_cast<size_t>(Length));
  ItemAction(rviaTextModifying, GetItem(ItemNo), text, this);
  SetItemTextW(ItemNo, text);
}

void TRVEditRVData::Do_ChangeText(int ItemNo, const TRVUnicodeString& S) {
  CheckItemNo(this, ItemNo);
  if (GetItemTextW(ItemNo) == S) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoChangeTextInfo>();
    r->ItemNo = ItemNo;
    r->s = GetItemTextW(ItemNo);
    Record(list, std::move(r), GetEditor());
  }
  TRVUnicodeString text = S;
  ItemAction(rviaTextModifying, GetItem(ItemNo), text, this);
  SetItemTextW(ItemNo, text);
}

void TRVEditRVData::Do_Concate(int ItemNo) {
  // Joins item ItemNo with the one after it, using other primitives so that each part writes its
  // own undo record. An empty text item is simply dropped in favour of its neighbour; two texts
  // are merged into the first; a pair with a non-empty or non-text side that cannot merge is left
  // alone.
  CheckItemNo(this, ItemNo);
  CheckItemNo(this, ItemNo + 1);
  TCustomRVItemInfo* a = GetItem(ItemNo);
  TCustomRVItemInfo* b = GetItem(ItemNo + 1);
  bool fr = false;
  if (IsTextItem(b) && GetItemTextW(ItemNo + 1).empty()) {
    Do_DeleteItem(ItemNo + 1, fr);
    return;
  }
  if (IsTextItem(a) && GetItemTextW(ItemNo).empty()) {
    // The second item is about to stand where the empty first one stood, so it takes over how that
    // one began. Do_NewLine has to come first: Do_BR and Do_ClearTextFlow ignore an item that
    // continues a paragraph.
    if (a->GetSameAsPrev()) {
      Do_NewLine(ItemNo + 1, true, a->ParaNo, fr);
    } else {
      Do_NewLine(ItemNo + 1, false, a->ParaNo, fr);
      Do_BR(ItemNo + 1, a->GetBR(), fr);
      Do_ClearTextFlow(ItemNo + 1, a->GetClearLeft(), a->GetClearRight());
    }
    // A copy is needed because Do_DeleteItem below takes the first item's own checkpoint with it,
    // into an undo record or out of existence. The test on the second item matters too, as
    // Do_AddCP raises an error where a checkpoint already exists.
    if (a->Checkpoint && !b->Checkpoint) Do_AddCP(ItemNo + 1, a->Checkpoint->CreateCopy().release());
    Do_DeleteItem(ItemNo, fr);
    return;
  }
  if (!IsTextItem(a) || !IsTextItem(b)) return;
  // One past the last character is the appending position: \"abc\" joined with \"de\" inserts at
  // 4. The second item is deleted afterwards, when its text has been copied.
  Do_InsertSubstring(ItemNo, static_cast<int>(GetItemTextW(ItemNo).size()) + 1, GetItemTextW(ItemNo + 1));
  if (b->Checkpoint && !a->Checkpoint) Do_AddCP(ItemNo, b->Checkpoint->CreateCopy().release());
  Do_DeleteItem(ItemNo + 1, fr);
}

// ---- paragraph properties of items -------------------------------------------------------------

void TRVEditRVData::Do_NewLine(int ItemNo, bool SameAsPrev, int ParaNo, bool& FullReformat) {
  FullReformat = false;
  CheckItemNo(this, ItemNo);
  TCustomRVItemInfo* item = GetItem(ItemNo);
  // Full-width items are left as they are, and so is an item that already starts a paragraph when
  // a start is asked for; in that case ParaNo is not applied either.
  if (item->GetBoolValue(rvbpFullWidth)) return;
  if (!SameAsPrev && !item->GetSameAsPrev()) return;
  // A line break flag and a page break belong to an item that starts a line or paragraph, so they
  // are cleared before the item joins the previous one. Doing it after SetSameAsPrev would fail
  // for the break flag, since Do_BR returns at once for a continuing item.
  if (SameAsPrev) {
    bool brFR = false;
    Do_BR(ItemNo, false, brFR);
    Do_PageBreak(ItemNo, false);
  }
  int lastAffected = -1;
  // When the next item cannot start a paragraph it goes along with this one, so the style change
  // has to reach the end of that paragraph.
  if (ItemNo + 1 < ItemCount() && !GetItem(ItemNo + 1)->CanBeBorderStart()) lastAffected = ParaEndOf(this, ItemNo + 1);
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoNewLineInfo>();
    r->ItemNo = ItemNo;
    r->WasSameAsPrev = item->GetSameAsPrev();
    r->WasParaNo = item->ParaNo;
    r->LastAffectedItemNo = lastAffected;
    Record(list, std::move(r), GetEditor());
  }
  // The record keeps -1 for no following items affected; from here on the variable is the end of
  // the range for Do_Para, which has to include at least the item itself. Joining takes the style
  // of the previous item, and starting a paragraph takes ParaNo unless that is -1.
  if (lastAffected == -1) lastAffected = ItemNo;
  bool paraFR = false;
  if (SameAsPrev && ItemNo > 0)
    Do_Para(ItemNo, lastAffected, GetItem(ItemNo - 1)->ParaNo, paraFR);
  else if (!SameAsPrev && ParaNo != -1)
    Do_Para(ItemNo, lastAffected, ParaNo, paraFR);
  FullReformat = FullReformat || paraFR;
  item->SetSameAsPrev(SameAsPrev);
}

void TRVEditRVData::Do_BR(int ItemNo, bool BR, bool& FullReformat) {
  FullReformat = false;
  CheckItemNo(this, ItemNo);
  TCustomRVItemInfo* item = GetItem(ItemNo);
  if (item->GetSameAsPrev() || item->GetBR() == BR || item->GetBoolValue(rvbpFullWidth)) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoBRInfo>();
    r->ItemNo = ItemNo;
    r->WasBR = item->GetBR();
    Record(list, std::move(r), GetEditor());
  }
  // The width is measured on both sides of the change, since the flag can alter how much room the
  // item needs and the width rule compares the two values.
  const int w0 = CalculateMinItemWidthPlusEx(ItemNo);
  item->SetBR(BR);
  FullReformat = WidthRuleRequiresFull(w0, CalculateMinItemWidthPlusEx(ItemNo));
}

void TRVEditRVData::Do_PageBreak(int ItemNo, bool PageBreak) {
  CheckItemNo(this, ItemNo);
  // A list item's page break is its marker's; an item that starts a paragraph of its own after
  // a marker (about to join the marker's paragraph) holds its own.
  if (ItemNo > 0 && GetItem(ItemNo - 1)->StyleNo == ItemKindListMarker && GetItem(ItemNo)->GetSameAsPrev()) --ItemNo;
  TCustomRVItemInfo* item = GetItem(ItemNo);
  // An item that continues a paragraph makes the left side true, so asking for a page break there
  // does nothing.
  if ((item->GetSameAsPrev() || item->GetPageBreakBefore()) == PageBreak) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoPageBreakInfo>();
    r->ItemNo = ItemNo;
    r->WasPageBreak = item->GetPageBreakBefore();
    Record(list, std::move(r), GetEditor());
  }
  item->SetPageBreakBefore(PageBreak);
  // The lines keep their places, but the pages break before the item now (or no longer).
  if (DrawItems) {
    // An item with no drawn line yet gives a negative index; the mark then drops to 0, which
    // covers the document from its start.
    const int d = Item2FirstDrawItem(ItemNo);
    DrawItems->LowerChangeMark(d < 0 ? 0 : d);
  }
}

void TRVEditRVData::Do_ClearTextFlow(int ItemNo, bool ClearLeft, bool ClearRight) {
  CheckItemNo(this, ItemNo);
  // For an item right after a list marker the flags are kept on the marker, which is the item that
  // begins the line.
  if (ItemNo > 0 && GetItem(ItemNo - 1)->StyleNo == ItemKindListMarker) --ItemNo;
  TCustomRVItemInfo* item = GetItem(ItemNo);
  if (item->GetSameAsPrev() || (item->GetClearLeft() == ClearLeft && item->GetClearRight() == ClearRight)) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoClearTextFlowInfo>();
    r->ItemNo = ItemNo;
    r->WasClearLeft = item->GetClearLeft();
    r->WasClearRight = item->GetClearRight();
    Record(list, std::move(r), GetEditor());
  }
  item->SetClearLeft(ClearLeft);
  item->SetClearRight(ClearRight);
}

bool TRVEditRVData::Do_Para(int FirstItemNo, int EndItemNo, int ParaNo, bool& FullReformat) {
  FullReformat = false;
  if (EndItemNo < FirstItemNo) return false;
  CheckItemNo(this, FirstItemNo);
  CheckItemNo(this, EndItemNo);
  // The old styles are recorded only when one changes: a paragraph that already has the style
  // leaves no undo step.
  auto r = std::make_unique<TRVUndoParaListInfo>();
  r->StartItemNo = FirstItemNo;
  // The old style is noted for the whole range, changed or not, so that List stays aligned with
  // the item numbers counted from FirstItemNo.
  for (int i = FirstItemNo; i <= EndItemNo; ++i) r->List.Add(GetItem(i)->ParaNo);
  const int w0 = CalculateParaSectionsMinWidthDef(FirstItemNo, EndItemNo);
  TRVStyle* st = GetRVStyle();
  bool changed = false;
  for (int i = FirstItemNo; i <= EndItemNo; ++i) {
    TCustomRVItemInfo* item = GetItem(i);
    if (item->ParaNo == ParaNo) continue;
    const bool protectedStyle = st && item->ParaNo >= 0 && item->ParaNo < st->ParaStyles()->Count() &&
                                st->ParaStyles()->Items(item->ParaNo)->Options.Contains(rvpaoStyleProtect);
    // A protected style gives way when the item continues a paragraph whose previous item already
    // has ParaNo, so that one paragraph does not end up with two styles. The loop runs forward for
    // this: if item 4 has just been changed, a protected item 5 that continues it follows. A
    // paragraph whose first item is protected keeps its style there.
    const bool continuesPrevWithP = i > 0 && !item->CanBeBorderStart() && GetItem(i - 1)->ParaNo == ParaNo;
    if (!protectedStyle || continuesPrevWithP) {
      item->ParaNo = ParaNo;
      changed = true;
    }
  }
  if (changed) {
    if (TRVUndoList* list = GetUndoList()) Record(list, std::move(r), GetEditor());
    const int w1 = CalculateParaSectionsMinWidthDef(FirstItemNo, EndItemNo);
    // A full format is needed when the range no longer fits the document, or when it was what held
    // the width and may now let it shrink. With a DocumentWidth of 600, going from 500 to 650 or
    // from 600 to 400 gives true, and from 500 to 550 gives false.
    FullReformat = DocumentWidth < w1 || w0 >= DocumentWidth;
  }
  return changed;
}

bool TRVEditRVData::Do_ParaList(int StartItemNo, TRVIntegerList* ParaList, bool& FullReformat) {
  FullReformat = false;
  if (!ParaList || ParaList->Count() == 0) return false;
  // ParaList holds one style number per item in document order: with StartItemNo 4 and three
  // entries the items are 4, 5 and 6. Both ends are checked before anything is recorded. Unlike
  // Do_Para, protected styles are not looked at here; the numbers are applied as given.
  const int last = StartItemNo + ParaList->Count() - 1;
  CheckItemNo(this, StartItemNo);
  CheckItemNo(this, last);
  bool any = false;
  for (int i = 0; i < ParaList->Count() && !any; ++i) any = GetItem(StartItemNo + i)->ParaNo != ParaList->Get(i);
  // Styles that stay as they are leave no undo step.
  if (!any) return false;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoParaListInfo>();
    r->StartItemNo = StartItemNo;
    for (int i = StartItemNo; i <= last; ++i) r->List.Add(GetItem(i)->ParaNo);
    Record(list, std::move(r), GetEditor());
  }
  const int w0 = CalculateMinItemsWidthPlusEx(StartItemNo, last);
  bool changed = false;
  for (int i = 0; i < ParaList->Count(); ++i) {
    TCustomRVItemInfo* item = GetItem(StartItemNo + i);
    if (item->ParaNo != ParaList->Get(i)) {
      item->ParaNo = ParaList->Get(i);
      changed = true;
    }
  }
  FullReformat = WidthRuleRequiresFull(w0, CalculateMinItemsWidthPlusEx(StartItemNo, last));
  return changed;
}

// ---- styles of items and of the style sheet ----------------------------------------------------

void TRVEditRVData::Do_StyleNo(int ItemNo, int StyleNo) {
  CheckItemNo(this, ItemNo);
  TCustomRVItemInfo* item = GetItem(ItemNo);
  // Non-text items are skipped: their negative StyleNo tells their kind, and overwriting it would
  // make them pass for text. Their text style is handled by Do_AssociatedTextStyleNo.
  if (!IsTextItem(item) || item->StyleNo == StyleNo) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoStyleNoInfo>();
    r->ItemNo = ItemNo;
    r->WasStyleNo = item->StyleNo;
    Record(list, std::move(r), GetEditor());
  }
  item->StyleNo = StyleNo;
}

void TRVEditRVData::Do_AssociatedTextStyleNo(int ItemNo, int TextStyleNo) {
  CheckItemNo(this, ItemNo);
  TCustomRVItemInfo* item = GetItem(ItemNo);
  if (item->GetAssociatedTextStyleNo() == TextStyleNo) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoAssociatedTextStyleNoInfo>();
    r->ItemNo = ItemNo;
    r->WasStyleNo = item->GetAssociatedTextStyleNo();
    Record(list, std::move(r), GetEditor());
  }
  item->SetAssociatedTextStyleNo(TextStyleNo);
}

void TRVEditRVData::ModifyStyleNoByTemplate(TCustomRVItemInfo* Item, int NewStyleNo) {
  UndoDest = udUndo;
  const int itemNo = Item ? GetItemNo(Item) : -1;
  if (TRVUndoList* list = GetUndoList(); list && itemNo >= 0) {
    // The record has to match the field that will change: StyleNo for text, the associated text
    // style for other items. Both kinds share the base type, so ItemNo is filled in once. An item
    // not found in this document gets no record, but the inherited method still runs for it.
    std::unique_ptr<TRVUndoStyleNoInfo> r;
    if (IsTextItem(Item)) {
      r = std::make_unique<TRVUndoStyleNoInfo>();
      r->WasStyleNo = Item->StyleNo;
    } else {
      r = std::make_unique<TRVUndoAssociatedTextStyleNoInfo>();
      r->WasStyleNo = Item->GetAssociatedTextStyleNo();
    }
    r->ItemNo = itemNo;
    list->AddInfoIfPossible(r.release(), GetEditor());
  }
  TViroZereRVData::ModifyStyleNoByTemplate(Item, NewStyleNo);
}

void TRVEditRVData::Do_ChangeAllParas(TRVIntegerList* ParaMapList, TCustomRVData* SubDoc, TRVUndoList* List,
                                      TRVIntegerList* NewIndices) {
  if (!SubDoc) return;
  TRVUndoChangeAllParasInfo* info = nullptr;
  if (List) {
    auto r = std::make_unique<TRVUndoChangeAllParasInfo>();
    r->SubDoc = SubDoc;
    info = Record(List, std::move(r), GetEditor());
  }
  // The record is already in the list when its Indices are filled: the sub-document writes the old
  // numbers there while it changes them. Without a list a null pointer is passed and nothing is
  // kept. Do_ChangeAllTextStyles works in the same way for text styles.
  int index = 0;
  SubDoc->ChangeParagraphStyles(ParaMapList, NewIndices, info ? &info->Indices : nullptr, index);
}

void TRVEditRVData::Do_ChangeAllTextStyles(TRVIntegerList* StyleMapList, TCustomRVData* SubDoc, TRVUndoList* List,
                                           TRVIntegerList* NewIndices) {
  if (!SubDoc) return;
  TRVUndoChangeAllTextStyleInfo* info = nullptr;
  if (List) {
    auto r = std::make_unique<TRVUndoChangeAllTextStyleInfo>();
    r->SubDoc = SubDoc;
    info = Record(List, std::move(r), GetEditor());
  }
  int index = 0;
  SubDoc->ChangeTextStyles(StyleMapList, NewIndices, info ? &info->Indices : nullptr, index);
}

void TRVEditRVData::Do_RememberStyles(TCustomRVData* SubDoc, TRVUndoList* List) {
  TRVStyle* st = SubDoc ? SubDoc->GetRVStyle() : nullptr;
  if (!List || !st) return;
  // Stores full copies of the text and paragraph styles and changes nothing itself, so it has to
  // be called before the style sheet is altered. The copies are made with the item class of the
  // originals, so that derived style classes are kept.
  auto r = std::make_unique<TRVUndoTextParaStyles>();
  r->SubDoc = SubDoc;
  r->OldTextStyles = std::make_unique<TFontInfos>(st->TextStyles()->ItemClass(), st);
  r->OldTextStyles->Assign(st->TextStyles());
  r->OldParaStyles = std::make_unique<TParaInfos>(st->ParaStyles()->ItemClass(), st);
  r->OldParaStyles->Assign(st->ParaStyles());
  Record(List, std::move(r), GetEditor());
}

bool TRVEditRVData::Do_ChangeStyleTemplates(TRVStyleTemplateCollection* NewStyleTemplates) {
  TRVStyle* st = GetRVStyle();
  if (!st || !NewStyleTemplates) return true;
  if (TRVUndoList* list = GetUndoList()) {
    // Assigning replaces the collection in place, so the undo record needs a full copy of the
    // templates taken beforehand; a reference would show the new ones.
    auto r = std::make_unique<TRVUndoStyleTemplate>();
    r->OldStyleTemplates = std::make_unique<TRVStyleTemplateCollection>(nullptr);
    r->OldStyleTemplates->AssignStyleTemplates(st->StyleTemplates(), true);
    Record(list, std::move(r), GetEditor());
  }
  st->StyleTemplates()->AssignStyleTemplates(NewStyleTemplates, true);
  DoStyleTemplatesChange();
  return true;
}

// ---- item properties ---------------------------------------------------------------------------

void TRVEditRVData::Do_Tag(int ItemNo, const TRVTag& Tag, bool /*AssignAsIs*/) {
  CheckItemNo(this, ItemNo);
  TCustomRVItemInfo* item = GetItem(ItemNo);
  if (item->Tag == Tag) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoTagInfo>();
    r->ItemNo = ItemNo;
    r->WasTag = item->Tag;
    r->TagsArePChars = GetOptions().Contains(rvoTagsArePChars);
    Record(list, std::move(r), GetEditor());
  }
  // Tags are strings: assigning as is and copying are the same here.
  item->Tag = Tag;
}

void TRVEditRVData::Do_ExtraIntProperty(int ItemNo, int Prop, int Value, TRVReformatType ReformatType) {
  CheckItemNo(this, ItemNo);
  int old = 0;
  // An item that does not know the property returns false and is left alone, without a record.
  // ReformatType is merely stored for the undo; nothing is formatted here, which stays the
  // caller's task. Do_ExtraStrProperty follows the same rules.
  if (!GetItem(ItemNo)->GetExtraIntPropertyEx(Prop, old) || old == Value) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoExtraIntProperty>();
    r->ItemNo = ItemNo;
    r->OldValue = old;
    r->Prop = Prop;
    r->ReformatType = ReformatType;
    Record(list, std::move(r), GetEditor());
  }
  SetItemExtraIntPropertyEx(ItemNo, Prop, Value);
}

void TRVEditRVData::Do_ExtraStrProperty(int ItemNo, int Prop, const TRVUnicodeString& Value,
                                        TRVReformatType ReformatType) {
  CheckItemNo(this, ItemNo);
  TRVUnicodeString old;
  if (!GetItem(ItemNo)->GetExtraStrPropertyEx(Prop, old) || old == Value) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoExtraStrProperty>();
    r->ItemNo = ItemNo;
    r->OldValue = old;
    r->Prop = Prop;
    r->ReformatType = ReformatType;
    Record(list, std::move(r), GetEditor());
  }
  SetItemExtraStrPropertyEx(ItemNo, Prop, Value);
}

// The published property PropertyName of the item or of SubObject; a name the class does not
// publish is a caller's error and refused.
static std::pair<TPersistent*, const TPropInfo*> FindPublished(TRVEditRVData* D, int ItemNo, TObject* SubObject,
                                                               const TRVUnicodeString& PropertyName, bool Ordinal) {
  // SubObject, when given, is searched instead of the item; one that is not a TPersistent gives
  // null and ends in the error below. A string property must be readable and writable, since the
  // old value is read for the undo record before the new one is set.
  TPersistent* obj = SubObject ? dynamic_cast<TPersistent*>(SubObject) : D->GetItem(ItemNo);
  const TPropInfo* prop = obj ? obj->ClassInfo().FindProperty(PropertyName) : nullptr;
  const bool fits = prop && (Ordinal ? RVHasOrdinal(prop) : (prop->GetStr && prop->SetStr));
  if (!fits) throw EViroZereError("Undo error");
  return {obj, prop};
}

// Calls AfterUndoChangeProperty however the change ends.
namespace {
struct TPropertyChangeBracket {
  explicit TPropertyChangeBracket(TCustomRVItemInfo* AItem) : Item(AItem) { Item->BeforeUndoChangeProperty(); }
  ~TPropertyChangeBracket() { Item->AfterUndoChangeProperty(); }
  TCustomRVItemInfo* Item;
};
}  // namespace

TRVUndoModifyItemProps* TRVEditRVData::Do_ModifyItemIntProperty(int ItemNo, TObject* SubObject,
                                                                const TRVUnicodeString& PropertyName, int Value,
                                                                bool AffectSize, bool AffectWidth,
                                                                TRVUndoModifyItemPropsClass UndoInfoClass) {
  CheckItemNo(this, ItemNo);
  auto [obj, prop] = FindPublished(this, ItemNo, SubObject, PropertyName, true);
  // The result is null both when the property already has the value and when there is no undo
  // list, so it does not tell whether something changed. A record that is returned belongs to the
  // list.
  const int old = static_cast<int>(RVGetOrdinal(prop, *obj));
  if (old == Value) return nullptr;
  TRVUndoModifyItemProps* result = nullptr;
  if (TRVUndoList* list = GetUndoList()) {
    // A caller may supply its own record class, but it must derive from the integer property
    // record, as the fields below are filled through that type. Another class raises the error
    // before the item has been touched.
    std::unique_ptr<TRVUndoModifyItemProps> r(UndoInfoClass ? UndoInfoClass() : TRVUndoModifyItemIntProperty::Make());
    auto* rec = dynamic_cast<TRVUndoModifyItemIntProperty*>(r.get());
    if (!rec) throw EViroZereError("Undo error");
    rec->ItemNo = ItemNo;
    rec->PropertyName = PropertyName;
    rec->Value = old;
    rec->AffectWidth = AffectWidth;
    rec->AffectSize = AffectSize;
    rec->SubObject = SubObject;
    result = Record(list, std::move(r), GetEditor());
  }
  // The bracket opens after the record is in the list and closes when the function returns, so the
  // item gets its closing call even if setting the property throws.
  TPropertyChangeBracket bracket(GetItem(ItemNo));
  RVSetOrdinal(prop, *obj, Value);
  return result;
}

TRVUndoModifyItemProps* TRVEditRVData::Do_ModifyItemStrProperty(int ItemNo, TObject* SubObject,
                                                                const TRVUnicodeString& PropertyName,
                                                                const TRVUnicodeString& Value,
                                                                TRVUndoModifyItemPropsClass UndoInfoClass) {
  CheckItemNo(this, ItemNo);
  auto [obj, prop] = FindPublished(this, ItemNo, SubObject, PropertyName, false);
  const TRVUnicodeString old = prop->GetStr(*obj);
  if (old == Value) return nullptr;
  TRVUndoModifyItemProps* result = nullptr;
  if (TRVUndoList* list = GetUndoList()) {
    std::unique_ptr<TRVUndoModifyItemProps> r(UndoInfoClass ? UndoInfoClass() : TRVUndoModifyItemStrProperty::Make());
    auto* rec = dynamic_cast<TRVUndoModifyItemStrProperty*>(r.get());
    if (!rec) throw EViroZereError("Undo error");
    rec->ItemNo = ItemNo;
    rec->PropertyName = PropertyName;
    rec->Value = old;
    rec->SubObject = SubObject;
    result = Record(list, std::move(r), GetEditor());
  }
  TPropertyChangeBracket bracket(GetItem(ItemNo));
  prop->SetStr(*obj, Value);
  return result;
}

TRVUndoModifyItemProps* TRVEditRVData::Do_ModifyItemIntProperties(int ItemNo, TObject* SubObject, TStringList* PropList,
                                                                  bool AffectSize, bool AffectWidth,
                                                                  TRVUndoModifyItemPropsClass UndoInfoClass) {
  CheckItemNo(this, ItemNo);
  if (!PropList) return nullptr;
  // Every name is checked before anything changes, so a bad list changes nothing.
  for (int i = 0; i < PropList->Count(); ++i) FindPublished(this, ItemNo, SubObject, PropList->Names(i), true);
  std::unique_ptr<TRVUndoModifyItemProps> r(UndoInfoClass ? UndoInfoClass() : TRVUndoModifyItemIntProperties::Make());
  auto* rec = dynamic_cast<TRVUndoModifyItemIntProperties*>(r.get());
  if (!rec) throw EViroZereError("Undo error");
  rec->ItemNo = ItemNo;
  rec->AffectWidth = AffectWidth;
  rec->AffectSize = AffectSize;
  rec->SubObject = SubObject;
  // The old values are collected first: the record goes to the list before the item changes.
  struct TChange {
    TPersistent* Obj;
    const TPropInfo* Prop;
    int Value;
  };
  std::vector<TChange> changes;
  // Entries have the form name=value. If \"Width=120\" is given and the present value is 100, the
  // record gets \"Width=100\" and 120 is kept for later; equal values are left out of both. A
  // value that is not a number throws here, while the item is still unchanged.
  for (int i = PropList->Count() - 1; i >= 0; --i) {
    const TRVUnicodeString name = PropList->Names(i);
    auto [obj, prop] = FindPublished(this, ItemNo, SubObject, name, true);
    const int value = StrToInt(PropList->ValueFromIndex(i));
    const int old = static_cast<int>(RVGetOrdinal(prop, *obj));
    if (old == value) continue;
    rec->PropList->Add(name + u"=" + IntToStr(old));
    changes.push_back({obj, prop, value});
  }
  // When nothing differs, the unused record is freed on return and no undo step is made.
  if (changes.empty()) return nullptr;
  TRVUndoModifyItemProps* result = nullptr;
  if (TRVUndoList* list = GetUndoList()) result = Record(list, std::move(r), GetEditor());
  TPropertyChangeBracket bracket(GetItem(ItemNo));
  for (const TChange& c : changes) RVSetOrdinal(c.Prop, *c.Obj, c.Value);
  return result;
}

void TRVEditRVData::Do_ItemModifyTerminator(int ItemNo, bool Opening) {
  // Changes nothing in the document: it adds a mark to the undo step, and Opening tells the two
  // ends of a group of item changes apart. Without an undo list it does nothing.
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoModifyItemTerminator>();
    r->ItemNo = ItemNo;
    r->Opening = Opening;
    Record(list, std::move(r), GetEditor());
  }
}

void TRVEditRVData::Do_ChangeVAlign(int ItemNo, TRVVAlign VAlign) {
  auto* item = CheckItemClass<TRVRectItemInfo>(ItemNo);
  if (item->VAlign == VAlign) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoChangeVAlignInfo>();
    r->ItemNo = ItemNo;
    r->VAlign = item->VAlign;
    Record(list, std::move(r), GetEditor());
  }
  item->VAlign = VAlign;
}

void TRVEditRVData::Do_Resize(int ItemNo, int Width, int Height, bool Reformat) {
  CheckItemNo(this, ItemNo);
  // Items that are not controls, or whose control is gone, are ignored without an error, as is a
  // size the control already has.
  auto* item = dynamic_cast<TRVControlItemInfo*>(GetItem(ItemNo));
  if (!item || !item->Control) return;
  TControl* control = item->Control;
  if (control->GetWidth() == Width && control->GetHeight() == Height) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoResizeInfo>();
    r->ItemNo = ItemNo;
    r->Width = control->GetWidth();
    r->Height = control->GetHeight();
    Record(list, std::move(r), GetEditor());
  }
  int modifyData = 0;
  if (Reformat) BeginItemModify(ItemNo, modifyData);
  // While the control changes size, ResizingControl names it, so code reached from SetBounds can
  // tell this resize from others. The guard clears it on return or on an exception. It is still
  // set during EndItemModify, because the guard is destroyed at the end of the function.
  ResizingControl = control;
  struct TResizing {
    TRVEditRVData* D;
    ~TResizing() { D->ResizingControl = nullptr; }
  } resizing{this};
  control->SetBounds(control->GetLeft(), control->GetTop(), Width, Height);
  if (Reformat) EndItemModify(ItemNo, modifyData);
}

void TRVEditRVData::Do_SetIntProperty(TRVIntProperty Prop, int Value) {
  TCustomViroZereEdit* editor = GetEditor();
  if (!editor) return;
  const int old = editor->GetIntProperty(Prop);
  if (old == Value) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoEditorIntProp>();
    r->Prop = Prop;
    r->OldValue = old;
    Record(list, std::move(r), GetEditor());
  }
  editor->SetIntProperty(Prop, Value);
}

void TRVEditRVData::Do_SetBackgroundImage(TGraphic* Graphic) {
  TCustomViroZereEdit* editor = GetEditor();
  if (!editor) return;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoBackgroundImage>();
    // The old background is kept as a bitmap copy, because the editor's own is about to be
    // replaced. With no background the copy stays an empty bitmap.
    auto copy = std::make_unique<TBitmap>();
    if (TGraphic* cur = editor->GetBackgroundBitmap()) copy->Assign(cur);
    r->OldGraphic = std::move(copy);
    Record(list, std::move(r), GetEditor());
  }
  try {
    editor->SetBackgroundBitmap(Graphic);
  } catch (const Exception&) {
    // Without a graphic there is nothing to draw, so the error goes on to the caller. Otherwise
    // the graphic is painted over a white fill, so the parts it does not cover come out white.
    if (!Graphic) throw;
    // A graphic the bitmap cannot take is drawn onto a white bitmap of its size.
    TBitmap bmp;
    bmp.SetSize(Graphic->GetWidth(), Graphic->GetHeight());
    bmp.GetCanvas()->Brush().SetStyle(bsSolid);
    bmp.GetCanvas()->Brush().SetColor(static_cast<TColor>(0xFFFFFF));
    bmp.GetCanvas()->FillRect(TRect(0, 0, Graphic->GetWidth(), Graphic->GetHeight()));
    bmp.GetCanvas()->Draw(0, 0, Graphic);
    editor->SetBackgroundBitmap(&bmp);
  }
}

// ---- checkpoints -------------------------------------------------------------------------------

void TRVEditRVData::Do_AddCP(int ItemNo, TRVCPInfo* Checkpoint) {
  if (!Checkpoint) return;
  if (ItemNo != -1) CheckItemNo(this, ItemNo);
  // An item holds at most one checkpoint, and so does the place numbered -1 for a checkpoint that
  // belongs to no item yet. A taken place raises the error before a record is made; callers that
  // mean to replace one, like Do_MoveCP, delete it first.
  if (ItemNo == -1 ? NotAddedCP != nullptr : GetItem(ItemNo)->Checkpoint != nullptr) CheckpointError();
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoAddCPInfo>();
    r->ItemNo = ItemNo;
    Record(list, std::move(r), GetEditor());
  }
  // Old links are cleared because the checkpoint may come from another place or from an undo
  // record. One for -1 stays unlinked but is counted; one on an item is pointed at it and given
  // its position by UpdateCPPos.
  Checkpoint->Prev = Checkpoint->Next = nullptr;
  if (ItemNo == -1) {
    Checkpoint->ItemInfo = nullptr;
    NotAddedCP = Checkpoint;
    ++CPCount;
    return;
  }
  TCustomRVItemInfo* item = GetItem(ItemNo);
  Checkpoint->ItemInfo = item;
  item->Checkpoint = Checkpoint;
  ++CPCount;
  UpdateCPPos(Checkpoint, ItemNo);
}

void TRVEditRVData::Do_DeleteCP(int ItemNo) {
  if (ItemNo != -1) CheckItemNo(this, ItemNo);
  TRVCPInfo* cp = ItemNo == -1 ? NotAddedCP : GetItem(ItemNo)->Checkpoint;
  // A missing checkpoint is an error and not a silent return, which is why Do_DeleteItem and
  // Do_DeleteItems test for one before calling.
  if (!cp) CheckpointError();
  TRVUndoDeleteCPInfo* info = nullptr;
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoDeleteCPInfo>();
    r->ItemNo = ItemNo;
    r->TagsArePChars = GetOptions().Contains(rvoTagsArePChars);
    info = Record(list, std::move(r), GetEditor());
  }
  if (ItemNo == -1)
    NotAddedCP = nullptr;
  else
    GetItem(ItemNo)->Checkpoint = nullptr;
  if (ItemNo == -1) {
    // The not-added checkpoint is outside the chain.
    --CPCount;
  } else {
    UnlinkCheckpoint(cp, true);
  }
  // The checkpoint may be freed a few lines below, so the remembered pointer must not keep naming
  // it. With a record, ownership passes to the record instead.
  if (LastRaisedCP == cp) LastRaisedCP = nullptr;
  if (info) {
    info->Checkpoint = cp;
  } else {
    delete cp;
  }
}

void TRVEditRVData::Do_MoveCP(int FromItemNo, int ToItemNo) {
  CheckItemNo(this, FromItemNo);
  TRVCPInfo* cp = GetItem(FromItemNo)->Checkpoint;
  if (!cp) return;
  if (ToItemNo != -1) CheckItemNo(this, ToItemNo);
  // The target is emptied first, since Do_AddCP refuses an occupied place.
  if (ToItemNo == -1 ? NotAddedCP != nullptr : GetItem(ToItemNo)->Checkpoint != nullptr) Do_DeleteCP(ToItemNo);
  // The target gets a copy because the original ends up in the undo record that Do_DeleteCP makes
  // for the source item, or is freed there. The move is thus undone as a plain addition and a
  // deletion.
  HandOver(cp->CreateCopy(), [&](TRVCPInfo* copy) { Do_AddCP(ToItemNo, copy); });
  Do_DeleteCP(FromItemNo);
}

// ---- text items made for edits -----------------------------------------------------------------

TCustomRVItemInfo* TRVEditRVData::CreateTextItem(const TRVTag& Tag, int ParaNo, bool BR, bool SameAsPrev, int StyleNo) {
  // The caller owns the returned item until it is inserted. The unique_ptr frees it if one of the
  // settings throws; InsertNewTextItem wraps the result again for the same reason.
  std::unique_ptr<TCustomRVItemInfo> item = TextItemClass->Create(this);
  item->StyleNo = StyleNo;
  item->ParaNo = ParaNo;
  item->SetSameAsPrev(SameAsPrev);
  item->SetBR(BR);
  item->Tag = Tag;
  return item.release();
}

TCustomRVItemInfo* TRVEditRVData::CreateTextItemLike(const TRVTag& Tag, TCustomRVItemInfo* Source, bool BR,
                                                     bool SameAsPrev) {
  std::unique_ptr<TCustomRVItemInfo> item = TextItemClass->Create(this);
  if (Source) item->Assign(Source);
  // Options copied from Source are reset to the Unicode flag alone, and the caller's paragraph and
  // break settings come last so that nothing taken from Source overrides them. A null Source is
  // allowed and gives a plain item.
  item->ItemOptions = TRVItemOptions{rvioUnicode};
  item->SetSameAsPrev(SameAsPrev);
  item->SetBR(BR);
  item->Tag = Tag;
  return item.release();
}

TCustomRVItemInfo* TRVEditRVData::CreateSplitTextItem(TCustomRVItemInfo* Source) {
  std::unique_ptr<TCustomRVItemInfo> item = TextItemClass->Create(this);
  item->Assign(Source);
  item->ItemOptions = TRVItemOptions{rvioUnicode};
  item->SetSameAsPrev(Source->GetSameAsPrev());
  item->Tag = Source->Tag;
  // Source keeps its checkpoint. Had Assign brought the pointer along, two items would claim one
  // object. Source must not be null here, unlike in CreateTextItemLike.
  item->Checkpoint = nullptr;
  return item.release();
}

TCustomRVItemInfo* TRVEditRVData::InsertNewTextItem(const TRVUnicodeString& Text, int ItemNo, bool& FullReformat,
                                                    bool BR, bool SameAsPrev, int StyleNo, int ParaNo,
                                                    const TRVTag& Tag) {
  std::unique_ptr<TCustomRVItemInfo> item(CreateTextItem(Tag, ParaNo, BR, SameAsPrev, StyleNo));
  // Do_InsertItem takes the text as a modifiable string, so a local copy is passed. HandOver keeps
  // the item owned until the insertion has accepted it; the returned pointer then belongs to the
  // document.
  TRVUnicodeString text = Text;
  return HandOver(std::move(item),
                  [&](TCustomRVItemInfo* p) { Do_InsertItem(ItemNo, text, p, false, FullReformat); });
}

TCustomRVItemInfo* TRVEditRVData::InsertNewTextItemLike(const TRVUnicodeString& Text, int ItemNo, bool& FullReformat,
                                                        bool BR, bool SameAsPrev, TCustomRVItemInfo* Source,
                                                        const TRVTag& Tag) {
  std::unique_ptr<TCustomRVItemInfo> item(CreateTextItemLike(Tag, Source, BR, SameAsPrev));
  TRVUnicodeString text = Text;
  return HandOver(std::move(item),
                  [&](TCustomRVItemInfo* p) { Do_InsertItem(ItemNo, text, p, false, FullReformat); });
}

TCustomRVItemInfo* TRVEditRVData::InsertEmptyTextItem(int ItemNo, const TRVTag& Tag, bool BR, bool SameAsPrev,
                                                      int StyleNo, int ParaNo) {
  bool fr = false;
  return InsertNewTextItem(TRVUnicodeString(), ItemNo, fr, BR, SameAsPrev, StyleNo, ParaNo, Tag);
}

// ---- sub-documents and ranges ------------------------------------------------------------------

void TRVEditRVData::Do_ChangeSubDoc(TRVMemoryStream* Stream, TCustomRVData* SubDoc) {
  if (!Stream || !SubDoc) return;
  // The present content is saved to a stream before Clear wipes it; the record owns that stream.
  // The caller's Stream is just read, from its beginning wherever it was left, and stays the
  // caller's.
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoChangeSubDoc>();
    r->SubDoc = SubDoc;
    auto saved = std::make_unique<TRVMemoryStream>();
    SubDoc->SaveRVFToStream(saved.get(), false, clNone, nullptr, nullptr, true);
    r->Stream = saved.release();
    Record(list, std::move(r), GetEditor());
  }
  Stream->Seek(0, soBeginning);
  SubDoc->Clear();
  TColor color = clNone;
  TRVStyle* st = GetRVStyle();
  SubDoc->LoadRVFFromStreamEx(Stream, color, nullptr, nullptr, st ? st->StyleTemplates() : nullptr, nullptr);
  // Only a root sub-document is formatted here.
  if (SubDoc->GetFlags().Contains(rvflRoot))
    if (TCustomRVFormattedData* fd = SubDoc->AsFormattedData())
      fd->Format_(false, true, false, 0, fd->GetFormatCanvas(), false, false, false, true, false);
  if (auto sv = GetScaleViroZereInterface()) sv->UpdateHFEditors(true);
}

void TRVEditRVData::RememberSubDoc(TRVMemoryStream* Stream, TCustomRVData* SubDoc) {
  // Takes ownership of Stream at once, so it is freed if there is no undo list or no SubDoc.
  // Unlike Do_ChangeSubDoc this leaves SubDoc as it is: the caller supplies the content to return
  // to, and the record stores it.
  std::unique_ptr<TRVMemoryStream> owned(Stream);
  BeginUndoSequence(rvutSubDoc, true);
  if (TRVUndoList* list = GetUndoList(); list && SubDoc && owned) {
    auto r = std::make_unique<TRVUndoChangeSubDoc>();
    r->SubDoc = SubDoc;
    r->Stream = owned.release();
    Record(list, std::move(r), GetEditor());
  }
  Change();
}

void TRVEditRVData::Do_ReformateRange(int StartNo, int EndNo, bool SuperReformat, bool MarkersRenumbered) {
  // Nothing is formatted now; the record carries the item range and both flags so that the range
  // can be formatted when the step is undone.
  if (TRVUndoList* list = GetUndoList()) {
    auto r = std::make_unique<TRVUndoReformateRange>();
    r->ItemNo = StartNo;
    r->LastAffectedItemNo = EndNo;
    r->SuperReformat = SuperReformat;
    r->MarkersRenumbered = MarkersRenumbered;
    Record(list, std::move(r), GetEditor());
  }
}
