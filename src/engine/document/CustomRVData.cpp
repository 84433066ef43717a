/*
 * Keeps the items of a document, or of a part nested in one, and answers questions about settings
 * that belong to the whole document. Items enter through DoAddItem or AddItemAsIs, which attach a
 * waiting checkpoint and notify the item before and after it joins FItems; they leave through
 * FreeItem and DestroyItem. FItems may be borrowed from another object, and FOwnsItems decides who
 * frees it. Checkpoints form a second, linked chain in item order, so adding, deleting and
 * clearing must keep items, chain and CPCount in step. Settings come from the object's own root
 * state if it has one, otherwise from a root or parent, with a plain default at the top.
 */
#include "engine/document/CustomRVData.h"

#include <exception>

#include "engine/document/RVBreakItem.h"
#include "engine/document/RVDataRootState.h"
#include "engine/document/RVDocParams.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVSeqItem.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVError.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/StyleTemplate.h"
#include "platform/ui/Dialogs.h"

namespace {
// Sets a state flag for the lifetime of the object and restores its previous value.
class TStateScope {
 public:
  // FWas is read in the initializer list, before the body sets the flag. A nested scope for the
  // same flag therefore finds it set and leaves it set for the outer one.
  TStateScope(TRVStates& States, TRVState S) : FStates(States), FS(S), FWas(States.Contains(S)) { States.Include(S); }
  ~TStateScope() {
    if (!FWas) FStates.Exclude(FS);
  }

 private:
  TRVStates& FStates;
  TRVState FS;
  bool FWas;
};
}  // namespace

TCustomRVData::TCustomRVData() { CreateItemList(); }

TCustomRVData::~TCustomRVData() {
  // Descendants clear while their own parts exist (Clear is virtual and asks them); what is left
  // here is freed without asking anyone.
  if (FOwnsItems && FItems) {
    for (int i = 0; i < FItems->Count(); ++i) {
      TCustomRVItemInfo* item = FItems->GetObject(i);
      // A slot can hold null, because DeleteItems and Clear blank a slot once its item is gone.
      if (!item) continue;
      // The checkpoint is reached through the item, so it has to go first.
      delete item->Checkpoint;
      delete item;
    }
    delete FItems;
  }
  // A waiting checkpoint is attached to no item yet, so the loop above cannot have reached it.
  delete NotAddedCP;
}

void TCustomRVData::CreateItemList() {
  // A list that is already there, owned or borrowed, is kept.
  if (FItems) return;
  FItems = new TRVItemList();
  FOwnsItems = true;
}

// A borrowed list is only forgotten, not deleted. Afterwards ItemCount answers 0, but GetItem must
// not be called until a list is set again.
void TCustomRVData::DropOwnItemList() {
  if (FOwnsItems) delete FItems;
  FItems = nullptr;
  FOwnsItems = false;
}

// ---- delegation ---------------------------------------------------------------------------------------

TRVFlags TCustomRVData::GetFlags() const {
  TRVDataRootState* s = GetRootState();
  // An object without root state reports no flags, and SetFlags on it has no effect; neither call
  // climbs to a parent or root.
  return s ? s->Flags : TRVFlags{};
}

void TCustomRVData::SetFlags(const TRVFlags& Value) {
  if (TRVDataRootState* s = GetRootState()) s->Flags = Value;
}

TRVDataRootProperties* TCustomRVData::GetRootProperties() {
  if (TRVDataRootState* s = GetRootState()) return s->Properties();
  TCustomRVData* r = GetAbsoluteRootData();
  // The test against this ends the recursion when the object is its own root. The result can be
  // null, so callers check it before use.
  return r != this ? r->GetRootProperties() : nullptr;
}

TRVDataRootEvents* TCustomRVData::GetRootEvents() {
  if (TRVDataRootState* s = GetRootState()) return s->Events();
  TCustomRVData* r = GetAbsoluteRootData();
  return r != this ? r->GetRootEvents() : nullptr;
}

bool TCustomRVData::GetWordWrap() {
  TCustomRVData* r = GetAbsoluteRootData();
  return r != this ? r->GetWordWrap() : true;
}

TRVOptions TCustomRVData::GetOptions() {
  if (TRVDataRootState* s = GetRootState()) return s->Options;
  // Options climb through GetRootData, while the properties and events above climb through
  // GetAbsoluteRootData.
  TCustomRVData* r = GetRootData();
  return r != this ? r->GetOptions() : TRVOptions{};
}

void TCustomRVData::SetOptions(const TRVOptions& Value) {
  if (TRVDataRootState* s = GetRootState()) {
    s->Options = Value;
    return;
  }
  TCustomRVData* r = GetRootData();
  if (r != this) r->SetOptions(Value);
}

void TCustomRVData::GetSaveScopeRange(int, int& StartItemNo, int& StartOffs, int& EndItemNo, int& EndOffs,
                                      TRVMultiDrawItemPart*& StartPart, TRVMultiDrawItemPart*& EndPart,
                                      TCustomRVItemInfo*& SelectedItem) {
  // The default range is the whole document. If the first and last items are texts and the last of
  // three is "abc", the range runs from item 0, offset 1 to item 2, offset 4. With no items
  // EndItemNo is -1 and both offsets are 0.
  StartItemNo = 0;
  StartOffs = ItemCount() > 0 ? GetOffsBeforeItem(0) : 0;
  EndItemNo = ItemCount() - 1;
  EndOffs = EndItemNo >= 0 ? GetOffsAfterItem(EndItemNo) : 0;
  StartPart = EndPart = nullptr;
  SelectedItem = nullptr;
}

int TCustomRVData::GetMaxLength() {
  TCustomRVData* r = GetAbsoluteRootData();
  return r != this ? r->GetMaxLength() : 0;
}

void TCustomRVData::ModifyStyleNoByTemplate(TCustomRVItemInfo* Item, int NewStyleNo) {
  // A negative StyleNo tells the kind of a non-text item, so it must not be overwritten; the text
  // style of such an item is kept apart.
  if (Item->StyleNo >= 0)
    Item->StyleNo = NewStyleNo;
  else
    Item->SetAssociatedTextStyleNo(NewStyleNo);
}

TObject* TCustomRVData::GetRTFProperties() {
  TCustomRVData* r = GetRootData();
  return r != this ? r->GetRTFProperties() : nullptr;
}

// Only the parent is asked here, so a top object that does not override this gives null. That is
// why callers test the result.
TRVStyle* TCustomRVData::GetRVStyle() const {
  TCustomRVData* p = GetParentData();
  return p ? p->GetRVStyle() : nullptr;
}

TObject* TCustomRVData::GetParentControl() {
  TCustomRVData* r = GetRootData();
  return r != this ? r->GetParentControl() : nullptr;
}

void TCustomRVData::GetParentInfo(int& ParentItemNo, TRVStoreSubRVData*& Location) const {
  // An item number of -1 with a null location means that there is no parent item.
  ParentItemNo = -1;
  Location = nullptr;
}

TCustomRVData* TCustomRVData::GetNoteText() {
  TCustomRVData* p = GetAbsoluteParentData();
  return p ? p->GetNoteText() : nullptr;
}

bool TCustomRVData::GetPrintedPageNumbers(int PageNo, int& DispPageNo, int& PageCount) {
  TCustomRVData* p = GetAbsoluteParentData();
  return p && p->GetPrintedPageNumbers(PageNo, DispPageNo, PageCount);
}

TRVBiDiMode TCustomRVData::GetBiDiMode() {
  TCustomRVData* r = GetRootData();
  return r != this ? r->GetBiDiMode() : rvbdUnspecified;
}

void TCustomRVData::ItemAction(TRVItemAction Action, TCustomRVItemInfo* Item, TRVUnicodeString& Text,
                               TCustomRVData* RVData) {
  TCustomRVData* r = GetAbsoluteRootData();
  if (r != this) r->ItemAction(Action, Item, Text, RVData);
}

void TCustomRVData::DoBeforeSaving() {
  // Only the data flagged as root reports the save, so nested parts do not report it again.
  if (!GetFlags().Contains(rvflRoot)) return;
  if (auto sv = GetScaleViroZereInterface()) sv->DoBeforeSaving(GetParentControl());
}

void TCustomRVData::AfterAddStyle(TCustomRVInfo* StyleInfo) {
  TCustomRVData* r = GetAbsoluteRootData();
  if (r != this) r->AfterAddStyle(StyleInfo);
}

TRVSeqList* TCustomRVData::GetSeqList(bool AllowCreate) {
  if (TRVDataRootState* s = GetRootState()) return s->GetSeqList(AllowCreate);
  TCustomRVData* p = GetAbsoluteParentData();
  return p ? p->GetSeqList(AllowCreate) : nullptr;
}

// Reads the change counter of the sequences, or that of the markers when the sequences have none.
// Both lists are asked for without creating them, so calling this does not alter the document;
// with no counter the answer is 0.
std::uint64_t TCustomRVData::NumberingChanges() {
  const TRVSeqList* seq = GetSeqList(/*AllowCreate=*/false);
  const TRVMarkerList* markers = GetMarkers(/*AllowCreate=*/false);
  const TRVNumberingCount* count = seq && seq->NumberingCount ? seq->NumberingCount
                                   : markers                  ? markers->NumberingCount
                                                              : nullptr;
  return count ? count->Value : 0;
}

TRVMarkerList* TCustomRVData::GetMarkers(bool AllowCreate) {
  if (TRVDataRootState* s = GetRootState()) {
    // A list made now continues the markers before this document (GetPrevMarkers).
    TRVMarkerList* prev = AllowCreate && !s->GetMarkers(false, nullptr) ? GetPrevMarkers() : nullptr;
    return s->GetMarkers(AllowCreate, prev);
  }
  // The climb goes parent by parent, so the nearest ancestor with root state supplies the list.
  TCustomRVData* p = GetAbsoluteParentData();
  return p ? p->GetMarkers(AllowCreate) : nullptr;
}

TList* TCustomRVData::GetPrintFieldList(bool AllowCreate) {
  if (TRVDataRootState* s = GetRootState()) return s->GetPrintFieldList(AllowCreate);
  TCustomRVData* p = GetAbsoluteParentData();
  return p ? p->GetPrintFieldList(AllowCreate) : nullptr;
}

TRVDocParameters* TCustomRVData::GetDocParameters(bool AllowCreate) {
  if (TRVDataRootState* s = GetRootState()) return s->GetDocParameters(AllowCreate);
  TCustomRVData* r = GetAbsoluteRootData();
  return r != this ? r->GetDocParameters(AllowCreate) : nullptr;
}

TObject* TCustomRVData::GetDocObjects() {
  TRVDataRootState* s = GetRootState();
  return s ? s->GetDocObjects() : nullptr;
}

void TCustomRVData::DestroySeqList() {
  if (TRVDataRootState* s = GetRootState())
    s->DestroySeqList();
  else if (TCustomRVData* p = GetAbsoluteParentData())
    p->DestroySeqList();
}

void TCustomRVData::DestroyMarkers() {
  if (TRVDataRootState* s = GetRootState())
    s->DestroyMarkers();
  else if (TCustomRVData* p = GetAbsoluteParentData())
    p->DestroyMarkers();
}

void TCustomRVData::DestroyPrintFieldList() {
  if (TRVDataRootState* s = GetRootState())
    s->DestroyPrintFieldList();
  else if (TCustomRVData* p = GetAbsoluteParentData())
    p->DestroyPrintFieldList();
}

void TCustomRVData::GetItemHint(TCustomRVData* RVData, int ItemNo, const TRVUnicodeString& UpperRVDataHint,
                                TRVUnicodeString& Hint) {
  // The question travels to the topmost parent with RVData and ItemNo unchanged. There the item's
  // own hint, if not empty, wins over UpperRVDataHint.
  if (TCustomRVData* p = GetAbsoluteParentData()) {
    p->GetItemHint(RVData, ItemNo, UpperRVDataHint, Hint);
    return;
  }
  Hint = UpperRVDataHint;
  if (RVData && ItemNo >= 0 && ItemNo < RVData->ItemCount() && !RVData->GetItem(ItemNo)->Hint.empty())
    Hint = RVData->GetItem(ItemNo)->Hint;
}

void TCustomRVData::ControlAction(TCustomRVData* RVData, TRVControlAction AControlAction, int ItemNo,
                                  TCustomRVItemInfo* Item) {
  // Only control items own a control; they answer OwnsControl for it. Until control items exist
  // nothing reaches the root from here.
  (void)RVData;
  (void)AControlAction;
  (void)ItemNo;
  (void)Item;
}

std::shared_ptr<IRVScaleViroZereInterface> TCustomRVData::GetScaleViroZereInterface() {
  TCustomRVData* r = GetAbsoluteRootData();
  return r != this ? r->GetScaleViroZereInterface() : nullptr;
}

void TCustomRVData::DoStyleTemplatesChange() {
  TCustomRVData* r = GetAbsoluteRootData();
  if (r != this) r->DoStyleTemplatesChange();
}

bool TCustomRVData::IsDelimiterW(TRVUnicodeChar Ch) {
  // A tab separates words even when there are no root properties to read Delimiters from.
  if (Ch == u'\t') return true;
  TRVDataRootProperties* rp = GetRootProperties();
  return rp && rp->Delimiters.find(Ch) != TRVUnicodeString::npos;
}

void TCustomRVData::ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle* RVStyle, bool ConvertItems) {
  if (!ConvertItems) return;
  // The items are those of the object GetRVData returns, not necessarily of this one.
  TCustomRVData* d = GetRVData();
  for (int i = 0; i < d->ItemCount(); ++i) d->GetItem(i)->ConvertToDifferentUnits(NewUnits, RVStyle, true);
}

void TCustomRVData::ChangeParagraphStyles(const TRVIntegerList* ParaMapList, const TRVIntegerList* NewIndices,
                                          TRVIntegerList* OldIndices, int& Index) {
  // One Index runs through all items in list order, each starting from the value the previous one
  // left, so the order of this walk matters.
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->ChangeParagraphStyles(ParaMapList, NewIndices, OldIndices, Index);
}

void TCustomRVData::ChangeTextStyles(const TRVIntegerList* TextMapList, const TRVIntegerList* NewIndices,
                                     TRVIntegerList* OldIndices, int& Index) {
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->ChangeTextStyles(TextMapList, NewIndices, OldIndices, Index);
}

// ---- the item list ---------------------------------------------------------------------------------------

int TCustomRVData::ItemCount() const { return FItems ? FItems->Count() : 0; }
// Neither the list nor the index is checked here, unlike in ItemCount and GetItemNo. Callers stay
// within 0 and ItemCount() - 1, or call CheckItemIndex first.
TCustomRVItemInfo* TCustomRVData::GetItem(int ItemNo) const { return FItems->GetObject(ItemNo); }
int TCustomRVData::GetItemNo(const TCustomRVItemInfo* Item) const { return FItems ? FItems->IndexOfObject(Item) : -1; }
const TRVUnicodeString& TCustomRVData::GetItemTextW(int ItemNo) const { return FItems->GetItem(ItemNo); }
void TCustomRVData::SetItemTextW(int ItemNo, const TRVUnicodeString& Text) { FItems->SetItem(ItemNo, Text); }

// Tells whether an empty text takes up width because its style sets EmptyWidth. Asking has a side
// effect: GetActualStyle may store an adapted style number in the item.
bool TCustomRVData::IsWideEmptyTextItem(int ItemNo) {
  TCustomRVItemInfo* item = GetItem(ItemNo);
  if (item->StyleNo < 0 || !item->ItemText.empty()) return false;
  TRVStyle* st = GetRVStyle();
  return st && st->TextStyles()->Items(GetActualStyle(item))->EmptyWidth > 0;
}

// Offsets in a text start at 1, before its first character; a non-text item has just offset 0
// before it and 1 after it.
int TCustomRVData::GetOffsBeforeItem(int ItemNo) { return GetItemStyle(ItemNo) >= 0 ? 1 : 0; }

// The text "abc" gives 4 and an ordinary empty text gives 1, the same as the offset before it. An
// empty text with width gives 2, so that its two sides can be told apart.
int TCustomRVData::GetOffsAfterItem(int ItemNo) {
  if (GetItemStyle(ItemNo) < 0) return 1;
  if (IsWideEmptyTextItem(ItemNo)) return 2;
  return static_cast<int>(GetItemTextW(ItemNo).size()) + 1;
}

// Counts characters, so an empty text is 0 even if it has width; GetItemLength counts that case as
// 1.
int TCustomRVData::GetItemTextLength(int ItemNo) const {
  const TCustomRVItemInfo* item = GetItem(ItemNo);
  return item->StyleNo < 0 ? 1 : static_cast<int>(item->ItemText.size());
}

int TCustomRVData::GetItemLength(int ItemNo) {
  if (GetItem(ItemNo)->StyleNo < 0 || IsWideEmptyTextItem(ItemNo)) return 1;
  return static_cast<int>(GetItemTextW(ItemNo).size());
}

void TCustomRVData::ShareItemsFrom(TCustomRVData* Source) {
  if (!SharesItemList()) return;
  // Clear leaves the shared items alone but drops this object's checkpoint links and waiting
  // checkpoint before another list is taken.
  Clear();
  AssignItemsFrom(Source);
}

void TCustomRVData::AssignItemsFrom(TCustomRVData* Source) {
  // If Source already uses this very list, deleting it would leave both objects with a dead
  // pointer.
  if (FOwnsItems && FItems != Source->FItems) delete FItems;
  FItems = Source->FItems;
  // From here on the list is borrowed: this object will not free it, and it must stay alive for as
  // long as it is used here.
  FOwnsItems = false;
}

void TCustomRVData::Inserting(TCustomRVData* RVData, bool Safe) {
  for (int i = 0; i < ItemCount(); ++i) {
    TCustomRVItemInfo* item = GetItem(i);
    TRVUnicodeString s = item->ItemText;
    // The text is passed by reference, and whatever Inserting leaves in s is stored back in the
    // item.
    item->Inserting(RVData, s, Safe);
    item->ItemText = s;
  }
}

void TCustomRVData::Inserted(TCustomRVData* RVData) {
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->Inserted(RVData, i);
}

void TCustomRVData::Beep() {
  TRVStyle* st = GetRVStyle();
  if (st && st->UseSound) MessageBeep(0);
}

bool TCustomRVData::IsEmpty() const {
  const int n = ItemCount();
  // A single empty text run counts as an empty document, while a single non-text item such as a
  // break does not.
  return n == 0 || (n == 1 && GetItem(0)->StyleNo >= 0 && GetItem(0)->ItemText.empty());
}

void TCustomRVData::CheckItemIndex(int ItemNo) const {
  if (ItemNo < 0 || ItemNo >= ItemCount()) throw EViroZereError("Item index is out of bounds");
}

void TCustomRVData::RaiseWrongItemClass() {
  throw EViroZereError("Can't get or set this kind of information for this item");
}

// ---- adding --------------------------------------------------------------------------------------------------

void TCustomRVData::PrepareAddedItem(TCustomRVItemInfo* Item) {
  const int n = ItemCount();
  // A ParaNo of -1 asks to continue the last item's paragraph. After an item with ParaNo 2, the
  // new one gets ParaNo 2 and rvioSameAsPrev, and loses its page break and line break flags. The
  // request cannot be met when the list is empty or the last item takes the full width; the code
  // below then starts a paragraph.
  if (Item->ParaNo == -1 && n > 0 && !GetItem(n - 1)->GetBoolValue(rvbpFullWidth)) {
    Item->ItemOptions.Exclude(rvioPageBreakBefore).Exclude(rvioBR).Include(rvioSameAsPrev);
    Item->ParaNo = GetItem(n - 1)->ParaNo;
    return;
  }
  if (n > 0 && GetItem(n - 1)->StyleNo == ItemKindListMarker) {
    // A marker never ends a paragraph: an empty text run continues the marker's paragraph.
    TCustomRVItemInfo* marker = GetItem(n - 1);
    // This run goes straight into FItems instead of through DoAddItem. A waiting checkpoint is
    // thus not used up here but stays for the item really being added.
    auto empty = TextItemClass->Create(this);
    empty->StyleNo = 0;
    empty->ItemOptions.Include(rvioSameAsPrev);
    empty->ParaNo = marker->ParaNo;
    TRVUnicodeString text;
    empty->Inserting(this, text, !State.Contains(rvstClearing));
    TCustomRVItemInfo* e = empty.release();
    FItems->AddObject(text, e);
    e->Inserted(this, ItemCount() - 1);
  }
  Item->ItemOptions.Exclude(rvioSameAsPrev);
  // The item starts a new line inside the paragraph if it asks for that or if new paragraphs are
  // not allowed. The first item and full-width items cannot do so: with FAllowNewPara false, the
  // first text gets no rvioBR and the second one does.
  const bool br = (Item->ItemOptions.Contains(rvioBR) || !FAllowNewPara) && !Item->GetBoolValue(rvbpFullWidth) &&
                  ItemCount() > 0;
  if (br)
    Item->ItemOptions.Include(rvioBR);
  else
    Item->ItemOptions.Exclude(rvioBR);
  // A ParaNo still at -1 here had no paragraph to continue, so it falls back to paragraph style 0.
  if (Item->ParaNo == -1) Item->ParaNo = 0;
}

void TCustomRVData::DoAddItem(TRVUnicodeString Text, TCustomRVItemInfo* Item) {
  // The item is owned from the moment of the call: if a step raises before the list takes it, the
  // guard deletes it.
  std::unique_ptr<TCustomRVItemInfo> guard(Item);
  PrepareAddedItem(Item);
  // A checkpoint that arrives with the item is taken off and registered anew, so that it is
  // counted and linked in this document. If another one is already waiting, AddCheckpoint keeps
  // that one and this one's data is dropped.
  if (Item->Checkpoint) {
    std::unique_ptr<TRVCPInfo> cp(Item->Checkpoint);
    Item->Checkpoint = nullptr;
    AddCheckpoint(cp->Name, cp->RaiseEvent, cp->Tag);
  }
  // The item goes to the end of the list, so its checkpoint goes after LastCP and the chain stays
  // in item order.
  SetCP(Item, LastCP, NotAddedCP);
  // The last argument is false while Clear is running and true otherwise.
  Item->Inserting(this, Text, !State.Contains(rvstClearing));
  FItems->AddObject(std::move(Text), guard.release());
  Item->Inserted(this, ItemCount() - 1);
}

void TCustomRVData::AddItem(TRVUnicodeString Text, TCustomRVItemInfo* Item) {
  DoAddItem(std::move(Text), Item);
  // The index is taken after the call, since DoAddItem may have put an empty run in front of the
  // item.
  const int i = ItemCount() - 1;
  // Sequences and print fields enter their lists here; a list marker is entered by the list
  // operations that make it.
  if (GetItem(i)->StyleNo != ItemKindListMarker) DoOnAddSpecialItem(i);
}

// Unlike AddItem, this leaves the paragraph number and the item options as they are and does not
// call DoOnAddSpecialItem. The caller must supply an item that already fits after the last one.
void TCustomRVData::AddItemAsIs(const TRVUnicodeString& Text, std::unique_ptr<TCustomRVItemInfo> Item) {
  TCustomRVItemInfo* item = Item.get();
  if (item->Checkpoint) {
    std::unique_ptr<TRVCPInfo> cp(item->Checkpoint);
    item->Checkpoint = nullptr;
    AddCheckpoint(cp->Name, cp->RaiseEvent, cp->Tag);
  }
  SetCP(item, LastCP, NotAddedCP);
  TRVUnicodeString s = Text;
  item->Inserting(this, s, !State.Contains(rvstClearing));
  FItems->AddObject(s, Item.release());
  item->Inserted(this, ItemCount() - 1);
}

void TCustomRVData::AddNL(const TRVUnicodeString& Text, int StyleNo, int ParaNo, const TRVUnicodeString& Tag) {
  AddNLW(Text, StyleNo, ParaNo, Tag, true);
}

void TCustomRVData::AddNLW(TRVUnicodeString Text, int StyleNo, int ParaNo, const TRVUnicodeString& Tag,
                           bool ProcessTabs) {
  auto item = TextItemClass->Create(this);
  // Any negative style means "take it from the paragraph"; GetActualStyleEx works out the number
  // when it is needed.
  item->StyleNo = StyleNo < 0 ? StyleNoFromParagraph : StyleNo;
  item->ParaNo = ParaNo;
  item->Tag = Tag;
  // The test uses the argument, so a text added with a negative style keeps its tabs. Otherwise
  // tabs are expanded by SpacesInTab, or by 8 if there is no style object or its value is not
  // positive.
  if (ProcessTabs && StyleNo >= 0 && Text.find(u'\t') != TRVUnicodeString::npos) {
    TRVStyle* st = GetRVStyle();
    Text = ReplaceTabsWithSpaces(Text, st && st->SpacesInTab > 0 ? st->SpacesInTab : 8);
  }
  AddItem(std::move(Text), item.release());
}

void TCustomRVData::AddBreak(TRVStyleLength Width, int Style, TColor Color, const TRVUnicodeString& Tag) {
  TRVStyle* st = GetRVStyle();
  // Width 0 stands for one pixel, converted to the units of the style object if there is one.
  if (Width == 0) Width = st ? st->PixelsToUnits(1) : 1;
  const TRVBreakStyle bs = Style >= rvbsLine && Style <= rvbsDashed ? static_cast<TRVBreakStyle>(Style) : rvbsLine;
  auto item = std::make_unique<TRVBreakItemInfo>(this, Width, bs, Color);
  // Paragraph 0, not -1, so that a break starts its own paragraph instead of continuing the text
  // before it.
  item->ParaNo = 0;
  item->Tag = Tag;
  DoAddItem(u"", item.release());
}

int TCustomRVData::AddCheckpoint(const TRVUnicodeString& CpName, bool RaiseEvent, const TRVUnicodeString& Tag) {
  // Only one checkpoint can wait at a time. With CPCount at 2, the first call returns 2 and raises
  // the count to 3; a second call before any item is added drops its arguments and returns 2
  // again.
  if (NotAddedCP) return CPCount - 1;
  NotAddedCP = new TRVCPInfo();
  NotAddedCP->Name = CpName;
  NotAddedCP->RaiseEvent = RaiseEvent;
  NotAddedCP->Tag = Tag;
  return CPCount++;
}

// ---- deleting -------------------------------------------------------------------------------------------------

namespace {
// The first error raised while a run of items is freed. Every item of the run goes all the same;
// the error is passed on once they are gone, so the list is whole again when the caller sees it.
class TFirstError {
 public:
  void Keep() {
    if (!FError) FError = std::current_exception();
  }
  // Raises the kept error, unless another exception is already unwinding the stack: then this
  // freeing is part of the cleanup of a destructor, which must not raise, and the error in flight
  // is the one that tells what went wrong.
  void Raise() const {
    if (FError && std::uncaught_exceptions() == 0) std::rethrow_exception(FError);
  }

 private:
  std::exception_ptr FError;
};
}  // namespace

// Frees the item but leaves its slot as it was, so the slot points at a destroyed item on return.
// Callers must overwrite or delete it at once, as DeleteItems and Clear do. A null slot is
// skipped.
void TCustomRVData::FreeItem(int ItemNo, bool Clearing) {
  TCustomRVItemInfo* item = GetItem(ItemNo);
  if (!item) return;
  // The item goes even when a handler of the notifications raises; the error is passed on after.
  // The handler is given the item's own text: the item is destroyed right after, so a change the
  // handler makes reaches nothing, and no copy of every text is made while a document is cleared.
  std::exception_ptr error;
  try {
    ItemAction(rviaDestroying, item, item->ItemText, this);
    ControlAction(this, rvcaDestroy, ItemNo, item);
  } catch (...) {
    error = std::current_exception();
  }
  DestroyItem(item, Clearing);
  if (error) std::rethrow_exception(error);
}

void TCustomRVData::DestroyItem(TCustomRVItemInfo* Item, bool Clearing) {
  if (!Item) return;
  std::unique_ptr<TCustomRVItemInfo> guard(Item);
  // This runs while the item is still whole; the guard deletes it on leaving the method, even if
  // this call raises.
  DoOnDeleteSpecialItem(Item, Clearing);
  if (Item->Checkpoint) {
    TRVCPInfo* cp = Item->Checkpoint;
    // The item lets go of the checkpoint before it is freed, so at no time does it point to
    // deleted memory.
    Item->Checkpoint = nullptr;
    FreeCheckpoint(cp, true, true);
  }
  // Text items are ruled out by StyleNo first, which spares them the dynamic_cast. The thumbnail
  // is removed while the item still exists.
  if (auto* nt = Item->StyleNo < 0 ? dynamic_cast<TRVNonTextItemInfo*>(Item) : nullptr; nt && nt->HasThumbnail())
    if (TRVDataRootProperties* rp = GetRootProperties()) rp->RemoveThumbnail(Item);
}

void TCustomRVData::DeleteItems(int FirstItemNo, int Count) {
  if (SharesItemList() || FirstItemNo < 0 || FirstItemNo >= ItemCount() || Count <= 0) return;
  // With 5 items, a request for 10 from item 3 deletes items 3 and 4.
  Count = std::min(Count, ItemCount() - FirstItemNo);
  TFirstError error;
  for (int i = FirstItemNo; i < FirstItemNo + Count; ++i) {
    try {
      FreeItem(i, false);
    } catch (...) {
      error.Keep();
    }
    // The slot is blanked rather than removed, so the numbers of the items still to be freed do
    // not shift and handlers do not find the dead item.
    FItems->Put(i, nullptr);
  }
  // Going from the back keeps the numbers of the slots still to be removed valid.
  for (int i = FirstItemNo + Count - 1; i >= FirstItemNo; --i) FItems->Delete(i);
  error.Raise();
}

// How many items ahead a walk over all items of a document asks for the next ones.
constexpr int ClearingLookAhead = 8;

void TCustomRVData::NumberPendingJumps() {
  TCustomRVData* root = GetAbsoluteRootData();
  if (!root || !root->FJumpsPending) return;
  // The flag lives on the root and is lowered before the work, so a call made from within
  // NumberJumps returns at once instead of starting again.
  root->FJumpsPending = false;
  root->NumberJumps();
}

// Frees the items of an owned list and returns the object to its starting state; a shared list
// keeps its items. Errors from handlers are held back to the very end, so the reset is finished
// whatever they raise.
void TCustomRVData::Clear() {
  TStateScope clearing(State, rvstClearing);
  State.Exclude(rvstFirstParaAborted);
  State.Exclude(rvstLastParaAborted);
  FFirstParaListNo = -1;
  FFirstParaLevel = -1;
  TFirstError error;
  if (!SharesItemList() && FItems) {
    DeleteMarkersFromListForClearing();
    for (int i = 0; i < ItemCount(); ++i) {
      // Items and their texts lie scattered on the heap: the item two steps ahead is asked for
      // while this one is freed, and the text of the one a step ahead (its item is here by then).
      void* const* items = FItems->Data();
      // For item 0 this asks for item 16 and then for the text of item 8. Slots may be null, hence
      // the test before the text is touched.
      if (i + 2 * ClearingLookAhead < ItemCount()) __builtin_prefetch(items[i + 2 * ClearingLookAhead]);
      if (i + ClearingLookAhead < ItemCount())
        if (const auto* next = static_cast<const TCustomRVItemInfo*>(items[i + ClearingLookAhead]))
          __builtin_prefetch(next->ItemText.data());
      try {
        FreeItem(i, true);
      } catch (...) {
        error.Keep();
      }
      FItems->Put(i, nullptr);
    }
    FItems->Clear();
  }
  // The waiting checkpoint was counted but not yet linked, so only the count is adjusted.
  FreeCheckpoint(NotAddedCP, false, true);
  FirstCP = LastCP = nullptr;
  if (FOwnsItems) CPCount = 0;
  if (GetFlags().Contains(rvflRoot))
    if (TRVDataRootProperties* rp = GetRootProperties()) rp->ClearDocProperties();
  error.Raise();
}

// Moves every item of Victim to the end of this document and leaves Victim empty but usable.
void TCustomRVData::DrainFrom(TCustomRVData* Victim) {
  if (!Victim) return;
  for (int i = 0; i < Victim->ItemCount(); ++i) {
    TCustomRVItemInfo* item = Victim->GetItem(i);
    // The slot is blanked before the item is handed over, so the item is not in two lists at once
    // if AddItem raises.
    Victim->FItems->Put(i, nullptr);
    // PrepareAddedItem reads -1 as "continue the paragraph", so items that shared a paragraph in
    // Victim share one here too. If Victim's first item is such an item, it joins the last
    // paragraph of this document where that is possible.
    if (item->GetSameAsPrev()) item->ParaNo = -1;
    AddItem(item->ItemText, item);
  }
  if (Victim->NotAddedCP) {
    // Only one checkpoint can wait, and the one already here wins. One taken over must be counted
    // by hand, since SetCP links without counting.
    if (NotAddedCP) {
      Victim->FreeCheckpoint(Victim->NotAddedCP, false, false);
    } else {
      NotAddedCP = Victim->NotAddedCP;
      Victim->NotAddedCP = nullptr;
      ++CPCount;
    }
  }
  Victim->FItems->TList::Clear();
  // AddItem has deleted the checkpoints that came with the items after copying their data, so
  // these pointers are stale and must go before Clear runs.
  Victim->FirstCP = Victim->LastCP = nullptr;
  Victim->CPCount = 0;
  TStateScope preserve(Victim->State, rvstPreserveSoftPageBreaks);
  Victim->Clear();
}

// ---- checkpoints ------------------------------------------------------------------------------------------

TRVCPInfo* TCustomRVData::GetItemCheckpoint(int ItemNo) const { return GetItem(ItemNo)->Checkpoint; }

void TCustomRVData::SetCheckpointInfo(int ItemNo, const TRVUnicodeString& ATag, const TRVUnicodeString& AName,
                                      bool ARaiseEvent) {
  if (TRVCPInfo* cp = GetItem(ItemNo)->Checkpoint) {
    cp->Tag = ATag;
    cp->RaiseEvent = ARaiseEvent;
    cp->Name = AName;
  } else {
    CreateCheckpoint(ItemNo, ATag, ARaiseEvent, AName);
  }
}

void TCustomRVData::GetCheckpointInfo(TRVCPInfo* CheckpointData, TRVUnicodeString& Tag, TRVUnicodeString& Name,
                                      bool& RaiseEvent) {
  if (!CheckpointData) throw EViroZereError("Parameter can't be NIL");
  Tag = CheckpointData->Tag;
  Name = CheckpointData->Name;
  RaiseEvent = CheckpointData->RaiseEvent;
}

TRVCPInfo* TCustomRVData::CreateCheckpoint(int ItemNo, const TRVUnicodeString& Tag, bool RaiseEvent,
                                           const TRVUnicodeString& Name) {
  TCustomRVItemInfo* item = GetItem(ItemNo);
  if (item->Checkpoint) throw EViroZereError("Checkpoint already exists");
  auto* cp = new TRVCPInfo();
  cp->Tag = Tag;
  cp->RaiseEvent = RaiseEvent;
  cp->Name = Name;
  cp->ItemInfo = item;
  item->Checkpoint = cp;
  // Counted before UpdateCPPos, because its renumbering walk stops after CPCount checkpoints. With
  // the old count it could stop before reaching the last one and leave a stale number there.
  ++CPCount;
  UpdateCPPos(cp, ItemNo);
  return cp;
}

// Links a waiting checkpoint after PrevCP, or at the front if that is null, and ties it to Item.
// CPCount is not touched, as AddCheckpoint has already counted it.
void TCustomRVData::SetCP(TCustomRVItemInfo* Item, TRVCPInfo*& PrevCP, TRVCPInfo*& CP) {
  if (!CP) return;
  TRVCPInfo* prev = PrevCP;
  CP->Prev = prev;
  if (prev) {
    CP->Next = prev->Next;
    if (prev->Next) prev->Next->Prev = CP;
    prev->Next = CP;
  } else {
    CP->Next = FirstCP;
    if (FirstCP) FirstCP->Prev = CP;
    FirstCP = CP;
  }
  // In an empty chain both sides are null, so the new checkpoint becomes the last as well as the
  // first.
  if (prev == LastCP) LastCP = CP;
  CP->ItemInfo = Item;
  Item->Checkpoint = CP;
  // CP refers to the caller's variable, so this empties NotAddedCP and the next item does not get
  // the same checkpoint.
  CP = nullptr;
}

// Takes the checkpoint out of the chain without deleting it. The item's own pointer is not
// cleared, which is left to the caller.
void TCustomRVData::UnlinkCheckpoint(TRVCPInfo* CP, bool DecCount) {
  if (!CP) return;
  CP->ItemInfo = nullptr;
  if (FirstCP == CP) FirstCP = CP->Next;
  if (LastCP == CP) LastCP = CP->Prev;
  if (CP->Prev) CP->Prev->Next = CP->Next;
  if (CP->Next) CP->Next->Prev = CP->Prev;
  CP->Prev = CP->Next = nullptr;
  if (DecCount) --CPCount;
}

void TCustomRVData::FreeCheckpoint(TRVCPInfo*& CP, bool AdjustLinks, bool DecCPCount) {
  if (!CP) return;
  // Unlinking is told not to count, because the count is lowered below; otherwise it would drop
  // twice.
  if (AdjustLinks) UnlinkCheckpoint(CP, false);
  delete CP;
  CP = nullptr;
  if (DecCPCount) --CPCount;
}

void TCustomRVData::UpdateCheckpointItemNumbers() {
  if (CPCount <= 0) return;
  int found = 0;
  // Stops once every counted checkpoint is found. A waiting one is counted but sits on no item, so
  // in that case the walk runs to the end.
  for (int i = 0; i < ItemCount() && found < CPCount; ++i)
    if (TRVCPInfo* cp = GetItem(i)->Checkpoint) {
      cp->ItemNo = i;
      ++found;
    }
}

void TCustomRVData::UpdateCPPos(TRVCPInfo* CP, int ItemNo) {
  if (ItemNo == -1 || !CP) return;
  // Stored item numbers go out of date when items are added or deleted, so they are refreshed
  // before being compared. CP must not be in the chain yet, since its links are simply
  // overwritten.
  UpdateCheckpointItemNumbers();
  CP->ItemNo = ItemNo;
  if (!FirstCP) {
    CP->Prev = CP->Next = nullptr;
    FirstCP = LastCP = CP;
    return;
  }
  if (ItemNo < FirstCP->ItemNo) {
    CP->Prev = nullptr;
    CP->Next = FirstCP;
    FirstCP->Prev = CP;
    FirstCP = CP;
    return;
  }
  if (ItemNo < LastCP->ItemNo) {
    // With checkpoints at items 2, 5 and 9 and a new one at 6, the walk stops at 5, because the
    // next number, 9, is greater; the new one goes between them.
    TRVCPInfo* after = FirstCP;
    while (after->Next && after->Next->ItemNo <= ItemNo) after = after->Next;
    CP->Prev = after;
    CP->Next = after->Next;
    if (after->Next) after->Next->Prev = CP;
    after->Next = CP;
    return;
  }
  CP->Prev = LastCP;
  CP->Next = nullptr;
  LastCP->Next = CP;
  LastCP = CP;
}

TRVCPInfo* TCustomRVData::FindCheckpointBefore(int ItemNo) {
  UpdateCheckpointItemNumbers();
  TRVCPInfo* r = nullptr;
  // The chain is in ascending item order, so the walk can stop at the first number that is not
  // smaller. With checkpoints at 2, 5 and 9, asking for item 5 gives the one at 2, and asking for
  // item 2 gives null.
  for (TRVCPInfo* cp = FirstCP; cp && cp->ItemNo < ItemNo; cp = cp->Next) r = cp;
  return r;
}

// ---- notifications and settings ----------------------------------------------------------------------------

void TCustomRVData::AfterReadNote(TCustomRVData* RVData, int ItemNo) {
  if (auto sv = GetScaleViroZereInterface()) sv->DoAfterReadNote(RVData, ItemNo);
}

TRVColorMode TCustomRVData::GetScreenColorMode() {
  // The scaling interface decides when there is one; the theme setting counts only without it.
  if (auto sv = GetScaleViroZereInterface()) return sv->GetColorMode();
  TRVDataRootProperties* rp = GetRootProperties();
  return rp && rp->UseVCLThemes ? rvcmVCLThemeColor : rvcmColor;
}

TColor TCustomRVData::GetActualColor(TColor Color) {
  TRVDataRootProperties* rp = GetRootProperties();
  return rp && rp->UseVCLThemes ? GetStyledColor(Color) : Color;
}

// ---- actual styles ---------------------------------------------------------------------------------------------

int TCustomRVData::GetActualStyleEx(int StyleNo, int ParaNo) {
  // The paragraph's default style replaces the placeholder; without a style object, or with a
  // negative default, style 0 is used. ParaNo must be a valid paragraph style here, since it is
  // used as an index.
  if (StyleNo == StyleNoFromParagraph) {
    TRVStyle* st = GetRVStyle();
    StyleNo = st ? st->ParaStyles()->Items(ParaNo)->DefStyleNo : -1;
    if (StyleNo < 0) StyleNo = 0;
  }
  // Negative numbers are kinds of non-text items, not styles, and are returned unchanged.
  if (StyleNo < 0) return StyleNo;
  return GetStyleFromStyleTemplate(StyleNo, ParaNo);
}

int TCustomRVData::GetActualStyle(TCustomRVItemInfo* Item) {
  const int r = GetActualStyleEx(Item->StyleNo, Item->ParaNo);
  // The adapted number is stored in the item, so later calls find it ready. An item that takes its
  // style from the paragraph keeps the placeholder, or it would stop following the paragraph's
  // default.
  if (Item->StyleNo >= 0 && r != Item->StyleNo && Item->StyleNo != StyleNoFromParagraph)
    ModifyStyleNoByTemplate(Item, r);
  return r;
}

int TCustomRVData::GetActualTextStyle(TCustomRVItemInfo* Item) {
  if (Item->StyleNo >= 0) return GetActualStyle(Item);
  const int stored = Item->GetAssociatedTextStyleNo();
  // A negative number here means the item has no text style of its own to adapt.
  if (stored < 0) return stored;
  const int r = GetActualStyleEx(stored, Item->ParaNo);
  if (r != stored && stored != StyleNoFromParagraph) ModifyStyleNoByTemplate(Item, r);
  return r;
}

// Answers true when the text style can be used in the paragraph as it is, which includes the cases
// where templates are off, adjustment is suspended or a number is out of range.
// GetStyleFromStyleTemplate relies on this check before it indexes the style lists.
bool TCustomRVData::StyleStandsInParagraph(int StyleNo, int ParaNo) {
  TRVDataRootProperties* rp = GetRootProperties();
  TRVStyle* st = GetRVStyle();
  if (!rp || !rp->UseStyleTemplates || ParaNo < 0 || !st) return true;
  if (GetAbsoluteRootData()->State.Contains(rvstNoStyleTemplateAdustment)) return true;
  if (StyleNo < 0 || StyleNo >= st->TextStyles()->Count() || ParaNo >= st->ParaStyles()->Count()) return true;
  const TFontInfo* T = st->TextStyles()->Items(StyleNo);
  const TParaInfo* P = st->ParaStyles()->Items(ParaNo);
  // The text style must have been made for this paragraph's template and must not name that same
  // template as its own. With paragraph template 3, a style with templates 5 and 3 stands, while
  // one with 3 and 3 has to be adapted.
  return T->ParaStyleTemplateId == P->StyleTemplateId &&
         !(T->StyleTemplateId >= 1 && T->StyleTemplateId == T->ParaStyleTemplateId);
}

int TCustomRVData::GetStyleFromStyleTemplate(int StyleNo, int ParaNo) {
  if (StyleStandsInParagraph(StyleNo, ParaNo)) return StyleNo;
  TRVStyle* st = GetRVStyle();
  TFontInfo* T = st->TextStyles()->Items(StyleNo);
  TParaInfo* P = st->ParaStyles()->Items(ParaNo);
  TRVStyleTemplateCollection* templates = st->StyleTemplates();
  // The work is done on a copy, because other items may use the same style.
  std::unique_ptr<TFontInfo> copy(static_cast<TFontInfo*>(st->GetTextStyleClass()(nullptr)));
  copy->Assign(T);
  TRVStyleTemplate* textTemplate = templates->FindItemById(copy->StyleTemplateId);
  // This must run while the copy still names its old paragraph template: it is given the templates
  // the style was made with, before the new one is applied.
  TRVStyleTemplate::UpdateModifiedTextStyleProperties(textTemplate, copy.get(),
                                                      templates->FindItemById(copy->ParaStyleTemplateId));
  copy->ParaStyleTemplateId = P->StyleTemplateId;
  // A text template equal to the paragraph's would apply the same template twice, so it is
  // dropped.
  if (copy->ParaStyleTemplateId == copy->StyleTemplateId) copy->StyleTemplateId = -1;
  // Looked up again because the line above may have changed the number.
  textTemplate = templates->FindItemById(copy->StyleTemplateId);
  TRVStyleTemplate::ApplyToTextStyle(textTemplate, copy.get(), templates->FindItemById(P->StyleTemplateId));
  return st->FindTextStyle(copy.get());
}

// ---- a root document without a control ---------------------------------------------------------------------

TRVPlainRootData::TRVPlainRootData(TRVStyle* AStyle)
    : FStyle(AStyle), FRootState(std::make_unique<TRVDataRootState>(this)) {
  // Without a control, files carry their styles (a viewer's root keeps the viewer's defaults).
  FRootState->Properties()->RVFOptions = {rvfoSavePicturesBody, rvfoSaveControlsBody, rvfoSaveBinary,
                                          rvfoSaveTextStyles,   rvfoSaveParaStyles,   rvfoSaveDocProperties,
                                          rvfoLoadDocProperties};
}

// Clear has to run here and not in the base destructor: FRootState still exists and virtual calls
// still reach this class, so OnItemAction is told of each item.
TRVPlainRootData::~TRVPlainRootData() {
  // Every item is freed; the error a handler raised meanwhile cannot leave a destructor.
  try {
    Clear();
  } catch (...) {
  }
  // The lists are freed after Clear, which still works on markers while it empties the document.
  FRootState->FreeLists();
}

void TRVPlainRootData::ItemAction(TRVItemAction Action, TCustomRVItemInfo* Item, TRVUnicodeString& Text,
                                  TCustomRVData* RVData) {
  // The climb of ItemAction ends here: nested parts pass the call up to their root, and the event
  // gets the RVData that really holds the item.
  TRVDataRootEvents* events = FRootState->Events();
  if (events->OnItemAction) events->OnItemAction(Action, Item, Text, RVData);
}
