// The undo records of the editor: what each keeps, how it undoes itself through the opposite
// primitive edit and how much formatting that needs.
#include "engine/editor/RVUndoRecords.h"

#include <new>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVTextItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVError.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "platform/base/Classes.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"

namespace {

// The editor data a record undoes on; a record that reaches anything else refuses.
TRVEditRVData* EditData(TCustomRVData* RVData) {
  // A null RVData and a document of another kind both end in the exception, so callers use the
  // result unchecked. The Undo methods below call this before anything else, so a refusal leaves
  // the record as it was.
  auto* d = RVData ? dynamic_cast<TRVEditRVData*>(RVData->GetRVData()) : nullptr;
  if (!d) throw EViroZereError("Undo error");
  return d;
}

// The item number a record names must still be in the document: a record that outlived the
// document it was made for refuses instead of reaching past the item list.
void CheckRecordItem(TCustomRVData* RVData, int ItemNo) {
  // ItemNo must name an existing item, so ItemCount() itself is refused. The records that put
  // items back accept that number too, since it means appending, and make their own check.
  if (ItemNo < 0 || ItemNo >= RVData->ItemCount()) throw EViroZereError("Undo error");
}

// Without formatted data the width is -1 while the minimum width helpers give 0. A plain test such
// as 0 > -1 then asks for a full reformat, but RVUndoWidthCheck still says no when both widths are
// 0.
int DocWidth(TCustomRVData* RVData) {
  TCustomRVFormattedData* fd = RVData ? RVData->AsFormattedData() : nullptr;
  return fd ? fd->DocumentWidth : -1;
}

// The minimum width of the paragraph sections of items First..Last (0 outside the document);
// exact only above Beat: the records only ask whether the range needs more than the document's
// width, and a range of many items is not shaped word by word for a figure under it.
int RangeMinWidth(TCustomRVData* RVData, int First, int Last, int Beat) {
  // Both ends belong to the range, so First == Last measures one item. An inverted range counts as
  // empty and gives 0; TRVUndoDeleteItemsInfo relies on this when it put nothing back.
  TCustomRVFormattedData* fd = RVData ? RVData->AsFormattedData() : nullptr;
  if (!fd || First < 0 || First > Last || Last >= fd->ItemCount()) return 0;
  return fd->CalculateParaSectionsMinWidthDef(First, Last, Beat);
}

}  // namespace

// ---- shared helpers -----------------------------------------------------------------------------

int RVUndoItemMinWidth(TCustomRVData* RVData, int ItemNo) {
  TCustomRVFormattedData* fd = RVData ? RVData->AsFormattedData() : nullptr;
  if (!fd || ItemNo < 0 || ItemNo >= fd->ItemCount()) return 0;
  return fd->CalculateMinItemWidthPlusEx(ItemNo);
}

bool RVUndoWidthCheck(TCustomRVData* RVData, int ItemNo, int OldWidth) {
  if (!RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return false;
  const int w = RVUndoItemMinWidth(RVData, ItemNo), d = DocWidth(RVData);
  // With a document 500 wide, 300 to 620 needs a full reformat because the item now sticks out,
  // and 620 to 300 needs one because it no longer does. 300 to 400 needs none. The limits differ
  // at equality: leaving 500 counts, reaching 500 does not.
  return w != OldWidth && (OldWidth >= d || d < w);
}

// Frees an item that a record still owns. With a null RVData no one is told, but the item, its tag
// and its checkpoint still go.
void RVUndoFreeHeldItem(TCustomRVData* RVData, TCustomRVItemInfo* Item) {
  if (!Item) return;
  // The guard takes the item before the notices go out, so it is freed even when a handler raises.
  std::unique_ptr<TCustomRVItemInfo> guard(Item);
  if (RVData) {
    TRVUnicodeString text = Item->ItemText;
    RVData->ItemAction(rviaDestroying, Item, text, RVData);
    RVData->ControlAction(RVData, rvcaDestroyInUndoList, -1, Item);
  }
  Item->Tag.clear();
  if (TRVCPInfo* cp = Item->Checkpoint) {
    // Detached before it is deleted, because the item itself goes only at the end of the function
    // and must not be left pointing to a freed checkpoint.
    Item->Checkpoint = nullptr;
    cp->Tag.clear();
    delete cp;
  }
}

// ---- record bases -------------------------------------------------------------------------------

void TRVUndoItemNoInfo::GetItemsRange(int& StartItem, int& EndItem, TCustomRVData* /*RVData*/) {
  // A negative ItemNo leaves both bounds untouched, so the caller's own values stand. Otherwise
  // ItemNo 4 gives 4..4, or 4..7 when LastAffectedItemNo is 7.
  if (ItemNo < 0) return;
  StartItem = ItemNo;
  EndItem = LastAffectedItemNo >= 0 ? LastAffectedItemNo : ItemNo;
}

TRVUndoItemInfo::~TRVUndoItemInfo() {
  // Destructors must not raise: a notification handler that fails here loses only its notice.
  try {
    // Item is null once Undo has handed it to the document, and the helper then returns at once.
    // Only an item still held by the record is freed here.
    RVUndoFreeHeldItem(OwnerData, Item);
  } catch (const Exception&) {
    // A destructor: the notice is lost, the item is freed.
  } catch (const std::bad_alloc&) {
    // So too when the memory ran out for the notice.
  }
  Item = nullptr;
}

void TRVUndoItemInfo::JoinList(TRVUndoList* List) {
  TRVUndoRawStringInfo::JoinList(List);
  // A list made with a null document, as TRVCompositeUndo makes one, leaves OwnerData as it was,
  // so the document set earlier is still the one told.
  if (List && List->FRVData) OwnerData = List->FRVData;
}

// The list exists from the start, so the destructor and the range and count methods use it without
// a null check.
TRVUndoItemListInfo::TRVUndoItemListInfo() : List(std::make_unique<TRVItemList>()) {}

void TRVUndoItemListInfo::JoinList(TRVUndoList* AList) {
  TRVUndoInfo::JoinList(AList);
  if (AList && AList->FRVData) OwnerData = AList->FRVData;
}

TRVUndoItemListInfo::~TRVUndoItemListInfo() {
  for (int i = 0; i < List->Count(); ++i) {
    // The try stands inside the loop so that one failing notice does not keep the remaining items
    // from being freed.
    try {
      RVUndoFreeHeldItem(OwnerData, List->GetObject(i));
    } catch (const Exception&) {
      // A destructor: the notice is lost, the item is freed.
    } catch (const std::bad_alloc&) {
      // So too when the memory ran out for the notice.
    }
  }
  List->Clear();
}

void TRVUndoItemRangeInfo::GetItemsRange(int& StartItem, int& EndItem, TCustomRVData* /*RVData*/) {
  StartItem = StartItemNo;
  // Without LastAffectedItemNo the end is one past the held items: three items from 5 give 5..8.
  // The count is the present one, so after TRVUndoDeleteItemsInfo::Undo has emptied the list the
  // end falls back to StartItemNo.
  EndItem = LastAffectedItemNo >= 0 ? LastAffectedItemNo : StartItemNo + List->Count();
}

bool TRVUndoModifyItemProps::RequiresFullReformat1(TCustomRVData* RVData) {
  if (!(AffectSize && AffectWidth)) return false;
  // The width is kept for RequiresFullReformat2, so this method must be asked first and before the
  // undo. Skipping it would leave the second test comparing with a stale OldW.
  OldW = RVUndoItemMinWidth(RVData, ItemNo);
  return OldW >= DocWidth(RVData);
}

bool TRVUndoModifyItemProps::RequiresFullReformat2(TCustomRVData* RVData) {
  if (!(AffectSize && AffectWidth)) return false;
  const int w = RVUndoItemMinWidth(RVData, ItemNo);
  // Only growth past the document's width matters here: 300 to 560 in a document of 500 says yes.
  // An item that was already too wide was reported by RequiresFullReformat1, whatever its new
  // width.
  return w != OldW && w > DocWidth(RVData);
}

// ---- items and their text ----------------------------------------------------------------------

void TRVUndoDeleteItemInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  // ItemNo may equal ItemCount(), which puts the item back at the end. A null Item means it was
  // already handed over, so a second undo of the same record is refused.
  if (!Item || ItemNo < 0 || ItemNo > d->ItemCount()) throw EViroZereError("Undo error");
  TRVUnicodeString text = s;
  TCustomRVItemInfo* item = Item;
  Item = nullptr;  // the document owns it from here, also when the insertion raises part-way
  try {
    d->Do_InsertItem(ItemNo, text, item, true, FR);
  } catch (...) {
    if (d->GetItemNo(item) < 0) Item = item;  // not taken: the record keeps it
    throw;
  }
}

bool TRVUndoDeleteItemInfo::RequiresFullReformat2(TCustomRVData* RVData) {
  // Meaningful only after Undo: FR has then been through Do_InsertItem, and the item stands at
  // ItemNo where it can be measured.
  return FR || RVUndoItemMinWidth(RVData, ItemNo) > DocWidth(RVData);
}

void TRVUndoDeleteItemsInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  if (StartItemNo < 0 || StartItemNo > d->ItemCount()) throw EViroZereError("Undo error");
  // Counted before the insertion, since the list is empty by the time the last item number is
  // worked out.
  const int n = List->Count();
  try {
    d->Do_InsertItems(StartItemNo, List.get(), true, FR);
  } catch (...) {
    // Items the document took are its own now; the record keeps only the rest.
    for (int i = List->Count() - 1; i >= 0; --i)
      if (d->GetItemNo(List->GetObject(i)) >= 0) List->Delete(i);
    throw;
  }
  // Three items put back at 5 end at 7. RequiresFullReformat2 needs this number because the list
  // can no longer tell how many there were.
  EndItemNo = StartItemNo + n - 1;
  List->Clear();
}

// Right only before Undo; afterwards the list is empty and the answer is 0.
int TRVUndoDeleteItemsInfo::ItemsAdded() { return List->Count(); }

bool TRVUndoDeleteItemsInfo::RequiresFullReformat2(TCustomRVData* RVData) {
  const int d = DocWidth(RVData);
  // The test is "more than d", so d is a sufficient Beat: a figure at or below it need not be
  // exact to give the right answer.
  return FR || RangeMinWidth(RVData, StartItemNo, EndItemNo, d) > d;
}

void TRVUndoDeleteSubstringInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  // Measured before the edit, because the earlier width cannot be found afterwards.
  // RequiresFullReformat2 compares it with the width the item has then.
  OldWidth = RVUndoItemMinWidth(d, ItemNo);
  d->Do_InsertSubstring(ItemNo, Index, s);
}

bool TRVUndoDeleteSubstringInfo::RequiresFullReformat2(TCustomRVData* RVData) {
  return RVUndoWidthCheck(RVData, ItemNo, OldWidth);
}

void TRVUndoInsertItemInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  d->Do_DeleteItem(ItemNo, FR);
}

bool TRVUndoInsertItemInfo::RequiresFullReformat1(TCustomRVData* RVData) {
  if (ItemNo < 0 || ItemNo >= RVData->ItemCount()) return false;
  // Asked while the item is still there, since undoing removes it and leaves nothing to measure.
  // An item as wide as the document may have set its width, so its going calls for a full
  // reformat.
  return RVUndoItemMinWidth(RVData, ItemNo) >= DocWidth(RVData);
}

void TRVUndoInsertItemsInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  // An empty record does nothing and does not raise. Otherwise both ends are checked before
  // anything is deleted: ItemNo 3 with Count 2 needs items 3 and 4.
  if (Count <= 0) return;
  CheckRecordItem(d, ItemNo);
  CheckRecordItem(d, ItemNo + Count - 1);
  d->Do_DeleteItems(ItemNo, ItemNo + Count - 1, FR);
}

bool TRVUndoInsertItemsInfo::RequiresFullReformat1(TCustomRVData* RVData) {
  if (Count <= 0 || ItemNo < 0 || ItemNo + Count - 1 >= RVData->ItemCount()) return false;
  const int d = DocWidth(RVData);
  // Beat is d - 1 because the test includes equality. With d at 500, a range needing exactly 500
  // lies above 499 and so is measured exactly; with Beat 500 that figure could not be relied on.
  return RangeMinWidth(RVData, ItemNo, ItemNo + Count - 1, d - 1) >= d;
}

void TRVUndoModifyItemInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  if (!Item) throw EViroZereError("Undo error");
  TCustomRVItemInfo* item = Item;
  // Cleared before the call so that the destructor does not free an item that has been handed
  // over. It also makes a second undo of the record raise.
  Item = nullptr;
  d->Do_ModifyItem(ItemNo, s, item);
}

bool TRVUndoModifyItemInfo::RequiresFullReformat1(TCustomRVData* RVData) {
  TCustomRVFormattedData* fd = RVData->AsFormattedData();
  if (!fd || !Item || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return false;
  TRVStyle* st = fd->GetRVStyle();
  if (!st) return false;
  TCanvas* canvas = fd->GetFormatCanvas();
  const int heldW = Item->GetMinWidth(nullptr, canvas, RVData);
  const int curW = RVData->GetItem(ItemNo)->GetMinWidth(nullptr, canvas, RVData);
  const int section = RVUndoItemMinWidth(RVData, ItemNo), d = fd->DocumentWidth;
  // The width after the undo is estimated by exchanging the two items' own minimum widths within
  // the section. A section of 480 whose item goes from 100 to 150 comes to 530, too much for a
  // document of 500. A section that already fills the document asks for the full reformat in
  // either case.
  return (heldW != curW && section + heldW - curW > d) || section >= d;
}

void TRVUndoReplaceItemInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  if (!Item) throw EViroZereError("Undo error");
  TCustomRVItemInfo* item = Item;
  Item = nullptr;
  d->Do_ReplaceItem(ItemNo, item);
}

void TRVUndoChangeTextInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  OldWidth = RVUndoItemMinWidth(d, ItemNo);
  d->Do_ChangeText(ItemNo, s);
}

bool TRVUndoChangeTextInfo::RequiresFullReformat2(TCustomRVData* RVData) {
  return RVUndoWidthCheck(RVData, ItemNo, OldWidth);
}

void TRVUndoChangeVAlignInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  d->Do_ChangeVAlign(ItemNo, VAlign);
}

void TRVUndoResizeInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  OldWidth = RVUndoItemMinWidth(d, ItemNo);
  d->Do_Resize(ItemNo, Width, Height, false);
}

bool TRVUndoResizeInfo::RequiresFullReformat2(TCustomRVData* RVData) {
  return RVUndoWidthCheck(RVData, ItemNo, OldWidth);
}

void TRVUndoInsertSubstringInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  // Taken before the characters go, for the comparison in RequiresFullReformat2; deleting part of
  // a long word can make the item narrower.
  OldWidth = RVUndoItemMinWidth(d, ItemNo);
  d->Do_DeleteSubstring(ItemNo, Index, Length);
}

bool TRVUndoInsertSubstringInfo::RequiresFullReformat2(TCustomRVData* RVData) {
  return RVUndoWidthCheck(RVData, ItemNo, OldWidth);
}

// ---- styles ------------------------------------------------------------------------------------

void TRVUndoStyleNoInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  OldWidth = RVUndoItemMinWidth(d, ItemNo);
  d->Do_StyleNo(ItemNo, WasStyleNo);
}

bool TRVUndoStyleNoInfo::RequiresFullReformat2(TCustomRVData* RVData) {
  return RVUndoWidthCheck(RVData, ItemNo, OldWidth);
}

void TRVUndoAssociatedTextStyleNoInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  OldWidth = RVUndoItemMinWidth(d, ItemNo);
  d->Do_AssociatedTextStyleNo(ItemNo, WasStyleNo);
}

// ---- paragraph properties ----------------------------------------------------------------------

void TRVUndoNewLineInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  d->Do_NewLine(ItemNo, WasSameAsPrev, WasParaNo, FR);
}

void TRVUndoBRInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  // Do_BR needs a flag to work with, but its value is dropped: this record does not base any
  // reformat request on it.
  bool fr = false;
  d->Do_BR(ItemNo, WasBR, fr);
}

void TRVUndoPageBreakInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  d->Do_PageBreak(ItemNo, WasPageBreak);
}

void TRVUndoClearTextFlowInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  d->Do_ClearTextFlow(ItemNo, WasClearLeft, WasClearRight);
}

void TRVUndoParaListInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  // An empty list must leave here, as the checks below would otherwise look at the item before
  // StartItemNo and raise when that is item 0.
  if (List.Count() == 0) return;
  CheckRecordItem(d, StartItemNo);
  CheckRecordItem(d, StartItemNo + List.Count() - 1);
  d->Do_ParaList(StartItemNo, &List, FR);
}

void TRVUndoParaListInfo::GetItemsRange(int& StartItem, int& EndItem, TCustomRVData* /*RVData*/) {
  StartItem = StartItemNo;
  // The end is one past the last paragraph entry: two entries from item 4 give 4..6.
  EndItem = StartItemNo + List.Count();
}

void TRVUndoChangeAllParasInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  if (!SubDoc) throw EViroZereError("Undo error");
  // The call gets a pointer it could write through, so it works on a copy and the record's own
  // Indices stay as they were recorded. The opposite record goes to the undo list of d, the
  // editor, even when SubDoc is another document.
  TRVIntegerList indices(Indices);
  d->Do_ChangeAllParas(nullptr, SubDoc, d->GetUndoList(), &indices);
}

void TRVUndoChangeAllTextStyleInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  if (!SubDoc) throw EViroZereError("Undo error");
  TRVIntegerList indices(Indices);
  d->Do_ChangeAllTextStyles(nullptr, SubDoc, d->GetUndoList(), &indices);
}

// ---- item properties ---------------------------------------------------------------------------

bool TRVUndoExtraProperty::RequiresFormat() {
  // The other reformat types need no formatting, so RememberWidth does not measure for them
  // either.
  return ReformatType == rvrfNormal || ReformatType == rvrfFull || ReformatType == rvrfSRVReformat;
}

bool TRVUndoExtraProperty::RequiresFullReformat2(TCustomRVData* RVData) {
  if (ReformatType == rvrfFull) return true;
  if (ReformatType == rvrfSRVReformat && RVData->GetScaleViroZereInterface()) return true;
  // A negative OldWidth means that no width was measured. Without this test an item 600 wide in a
  // document of 500 would differ from -1 and force a full reformat that the property does not
  // need.
  return OldWidth >= 0 && RVUndoWidthCheck(RVData, ItemNo, OldWidth);
}

bool TRVUndoExtraProperty::ChangesFloatingBox(int& AItemNo, bool& OnlyRedrawing) {
  // Both output values are left alone when the answer is no, so the caller may read them only
  // after a yes.
  if (ReformatType != rvrfSRVReformat && ReformatType != rvrfSRVRepaint) return false;
  AItemNo = ItemNo;
  OnlyRedrawing = ReformatType == rvrfSRVRepaint;
  return true;
}

void TRVUndoExtraProperty::RememberWidth(TCustomRVData* RVData) {
  // Must run before the property is set, as the Undo methods below do, or the old and new widths
  // would be the same and the change would go unnoticed.
  OldWidth = RequiresFormat() ? RVUndoItemMinWidth(RVData, ItemNo) : -1;
}

void TRVUndoExtraIntProperty::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  RememberWidth(d);
  d->Do_ExtraIntProperty(ItemNo, Prop, OldValue, ReformatType);
}

void TRVUndoExtraStrProperty::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  RememberWidth(d);
  d->Do_ExtraStrProperty(ItemNo, Prop, OldValue, ReformatType);
}

void TRVUndoTagInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  d->Do_Tag(ItemNo, WasTag, false);
}

void TRVUndoModifyItemIntProperty::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  // The edit returns the opposite record, made as the class this record names.
  // SetOppositeUndoInfoProps then passes on what the edit itself does not know; with a null result
  // there is nothing to fill in.
  if (TRVUndoModifyItemProps* opposite = d->Do_ModifyItemIntProperty(ItemNo, SubObject, PropertyName, Value, AffectSize,
                                                                     AffectWidth, GetOppositeClass()))
    SetOppositeUndoInfoProps(opposite);
}

void TRVUndoModifyItemStrProperty::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  if (TRVUndoModifyItemProps* opposite =
          d->Do_ModifyItemStrProperty(ItemNo, SubObject, PropertyName, Value, GetOppositeClass()))
    SetOppositeUndoInfoProps(opposite);
}

TRVUndoModifyItemIntProperties::TRVUndoModifyItemIntProperties() : PropList(std::make_unique<TStringList>()) {
  Action = rvuModifyItem;
}
TRVUndoModifyItemIntProperties::~TRVUndoModifyItemIntProperties() = default;

void TRVUndoModifyItemIntProperties::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  CheckRecordItem(d, ItemNo);
  // Only a plain pointer to the list is passed, so the record remains its owner.
  if (TRVUndoModifyItemProps* opposite =
          d->Do_ModifyItemIntProperties(ItemNo, SubObject, PropList.get(), AffectSize, AffectWidth, GetOppositeClass()))
    SetOppositeUndoInfoProps(opposite);
}

void TRVUndoModifyItemTerminator::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  // The bracket is turned round because a step is undone backwards. The closing record is met
  // first and must open the bracket on the other list; the opening one is met last and closes it
  // there.
  d->Do_ItemModifyTerminator(ItemNo, !Opening);
}

// ---- checkpoints -------------------------------------------------------------------------------

void TRVUndoAddCPInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  // -1 is the one number let through without naming an item, and Do_DeleteCP receives it as it is.
  // Any other number must be in the document.
  if (ItemNo != -1) CheckRecordItem(d, ItemNo);
  d->Do_DeleteCP(ItemNo);
}

TRVUndoDeleteCPInfo::~TRVUndoDeleteCPInfo() {
  // Only a checkpoint still held is freed: Undo clears the pointer once the document has accepted
  // it.
  if (Checkpoint) {
    Checkpoint->Tag.clear();
    delete Checkpoint;
    Checkpoint = nullptr;
  }
}

void TRVUndoDeleteCPInfo::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  if (ItemNo != -1) CheckRecordItem(d, ItemNo);
  if (!Checkpoint) throw EViroZereError("Undo error");
  TRVCPInfo* cp = Checkpoint;
  Checkpoint = nullptr;
  try {
    d->Do_AddCP(ItemNo, cp);
  } catch (...) {
    Checkpoint = cp;  // refused: the record keeps it
    throw;
  }
}

// ---- ranges, sub-documents, style sheets and the control ----------------------------------------

void TRVUndoReformateRange::Undo(TCustomRVData* RVData) {
  EditData(RVData)->Do_ReformateRange(ItemNo, LastAffectedItemNo, SuperReformat, MarkersRenumbered);
}

TRVUndoChangeSubDoc::~TRVUndoChangeSubDoc() { delete Stream; }

void TRVUndoChangeSubDoc::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  // Both are needed, and the check comes before the edit so that a refusal changes nothing. The
  // record's destructor deletes whatever Stream points to afterwards.
  if (!SubDoc || !Stream) throw EViroZereError("Undo error");
  d->Do_ChangeSubDoc(Stream, SubDoc);
}

TRVUndoStyleTemplate::TRVUndoStyleTemplate() { Action = rvuMisc; }
TRVUndoStyleTemplate::~TRVUndoStyleTemplate() = default;

void TRVUndoStyleTemplate::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  if (!OldStyleTemplates) throw EViroZereError("Undo error");
  d->Do_ChangeStyleTemplates(OldStyleTemplates.get());
}

TRVUndoTextParaStyles::~TRVUndoTextParaStyles() = default;

void TRVUndoTextParaStyles::Undo(TCustomRVData* RVData) {
  TRVEditRVData* d = EditData(RVData);
  TRVStyle* st = SubDoc ? SubDoc->GetRVStyle() : nullptr;
  if (!st || !OldTextStyles || !OldParaStyles) throw EViroZereError("Undo error");
  // The present styles must be remembered before the two assignments. Done later, the opposite
  // record would hold the restored styles and redo would change nothing.
  d->Do_RememberStyles(SubDoc, d->GetUndoList());
  st->TextStyles()->Assign(OldTextStyles.get());
  st->ParaStyles()->Assign(OldParaStyles.get());
  // The document being undone is formatted by the list performing the step. Another root document
  // is not part of that, so it is formatted here, after both style lists are in place.
  if (SubDoc != RVData && SubDoc->GetFlags().Contains(rvflRoot))
    if (TCustomRVFormattedData* fd = SubDoc->AsFormattedData())
      fd->Format_(false, true, false, 0, fd->GetFormatCanvas(), false, false, false, true, false);
  if (auto sv = d->GetScaleViroZereInterface()) sv->UpdateHFEditors(true);
}

// Tells the properties that move or resize text from the rest. A new property that does so must be
// added to the cases, since the default answers no.
bool TRVUndoEditorIntProp::AffectsLayout() const {
  switch (Prop) {
    case rvipLeftMargin:
    case rvipRightMargin:
    case rvipTopMargin:
    case rvipBottomMargin:
    case rvipMaxTextWidth:
    case rvipMinTextWidth:
    case rvipBiDiMode: return true;
    default: return false;
  }
}

void TRVUndoEditorIntProp::Undo(TCustomRVData* RVData) { EditData(RVData)->Do_SetIntProperty(Prop, OldValue); }

TRVUndoBackgroundImage::~TRVUndoBackgroundImage() = default;

// The picture is lent to the editor data and stays owned by the record.
void TRVUndoBackgroundImage::Undo(TCustomRVData* RVData) { EditData(RVData)->Do_SetBackgroundImage(OldGraphic.get()); }

// The inner list has no document of its own; the editor data comes with each Undo call.
TRVCompositeUndo::TRVCompositeUndo() : UndoList(std::make_unique<TRVUndoList>(nullptr)) { Action = rvuMisc; }
TRVCompositeUndo::~TRVCompositeUndo() = default;

// One call performs the inner list's last step, or its whole group, and not all the steps held. An
// empty inner list raises, so HoldsMore must be asked before another call.
void TRVCompositeUndo::Undo(TCustomRVData* RVData) { UndoList->Undo(EditData(RVData)); }

void TRVCompositeUndo::GetItemsRange(int& StartItem, int& EndItem, TCustomRVData* /*RVData*/) {
  StartItem = ItemNo;
  EndItem = ItemNo;
}

// Keeps the outer step in its list until the inner one is used up: three ungrouped inner steps,
// each gone once performed, take three undo calls.
bool TRVCompositeUndo::HoldsMore() const { return UndoList && UndoList->Count() > 0; }
