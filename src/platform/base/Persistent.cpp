/*
 * Holds the run-time side of persistent objects: property descriptions, a registry of classes by
 * name, collections that own their items, and components that own other components. Class
 * descriptions are linked by Parent, and lookups climb that chain. Collections and components each
 * keep a list plus a back pointer in the member, and both must change together, because
 * destructors use the back pointer to leave the list. Collection changes end in Update, held back
 * while an update count is above zero.
 */
#include "platform/base/Persistent.h"

#include "platform/base/FreeNotify.h"

#include <algorithm>
#include <map>
#include <mutex>

// ---- property descriptions -------------------------------------------------------------------

bool TPropInfo::IsStored(TPersistent& instance) const {
  // An explicit predicate overrides all the rules by kind below.
  if (Stored) return Stored(instance);
  switch (Kind) {
    case TPropKind::Integer:
    case TPropKind::Int64:
    case TPropKind::Boolean:
    case TPropKind::Enumeration:
      // Without a default the value is always stored. With a default of 0, a value of 0 is left
      // out and 5 is stored.
      return !Default || GetOrd(instance) != *Default;
    case TPropKind::Set:
      return !DefaultSet || GetSet(instance) != *DefaultSet;
    case TPropKind::Float:
      // Floats are compared with zero; no default is consulted.
      return GetFloat(instance) != 0;
    case TPropKind::String:
      return !GetStr(instance).empty();
    case TPropKind::AnsiString:
      return !GetAnsi(instance).empty();
    case TPropKind::Object:
      return GetObject(instance) != nullptr;
  }
  return true;
}

UnicodeString TPropInfo::NameOf(int ordinal) const {
  if (ordinal < 0 || ordinal >= static_cast<int>(ValueNames.size())) return {};
  return ValueNames[static_cast<std::size_t>(ordinal)];
}

// Gives the first match, or -1 when no name matches, which NameOf in turn answers with an empty
// string.
int TPropInfo::OrdinalOf(std::u16string_view name) const {
  for (std::size_t i = 0; i < ValueNames.size(); ++i)
    if (SameTextAscii(ValueNames[i], name)) return static_cast<int>(i);
  return -1;
}

// Classes are compared by the address of their description, so each class needs exactly one. A
// class counts as inheriting from itself.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (c == &other) return true;
  return false;
}

// The class's own properties are searched before its ancestors', so a property declared again in a
// descendant hides the inherited one.
const TPropInfo* TClassInfo::FindProperty(std::u16string_view name) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const TPropInfo& p : c->Properties)
      if (SameTextAscii(p.Name, name)) return &p;
  return nullptr;
}

// Ancestors come first: the recursion reaches the root before any property is passed to f.
void TClassInfo::ForEachProperty(const std::function<void(const TPropInfo&)>& f) const {
  if (Parent) Parent->ForEachProperty(f);
  for (const TPropInfo& p : Properties) f(p);
}

// ---- TPersistent ----------------------------------------------------------------------------

const TClassInfo& TPersistent::StaticClassInfo() {
  static const TClassInfo info = [] {
    TClassInfo i;
    i.ClassName = u"TPersistent";
    return i;
  }();
  return info;
}

// The source is asked to copy itself into this object. The base AssignTo only raises the error on
// the destination, so a pair of classes is assignable when a descendant overrides Assign or
// AssignTo to handle it.
void TPersistent::Assign(TPersistent* source) {
  if (source) {
    source->AssignTo(this);
    return;
  }
  AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest) { dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* source) {
  // A null source is named "nil" in the message.
  const UnicodeString sourceName = source ? source->ClassName() : UnicodeString(u"nil");
  throw EConvertError(Format(u"Cannot assign a %s to a %s", {sourceName, ClassName()}));
}

void TPersistent::DefineProperties(TFiler&) {}

// ---- class registry -------------------------------------------------------------------------

namespace {

struct TClassRegistry {
  std::mutex Lock;
  std::map<UnicodeString, const TClassInfo*> Classes;  // keyed by upper-case name
};

// Created on first use, so classes can be registered during static initialization in any order.
TClassRegistry& Registry() {
  static TClassRegistry r;
  return r;
}

}  // namespace

void RegisterClass(const TClassInfo& cls) {
  TClassRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  // emplace keeps an existing entry, so the first class registered under a name wins. Only the
  // address is stored: cls must outlive its registration.
  r.Classes.emplace(UpperCaseAscii(cls.ClassName), &cls);
}

void UnRegisterClass(const TClassInfo& cls) {
  TClassRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  auto it = r.Classes.find(UpperCaseAscii(cls.ClassName));
  // The entry may belong to another class of the same name, which must stay registered.
  if (it != r.Classes.end() && it->second == &cls) r.Classes.erase(it);
}

const TClassInfo* GetClass(std::u16string_view className) {
  TClassRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  auto it = r.Classes.find(UpperCaseAscii(className));
  return it == r.Classes.end() ? nullptr : it->second;
}

const TClassInfo& FindClass(std::u16string_view className) {
  const TClassInfo* c = GetClass(className);
  if (!c) throw EClassNotFound(Format(u"Class %s not found", {UnicodeString(className)}));
  return *c;
}

// ---- collections ----------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TCollectionItem, TPersistent)

// The descendant is not built yet: joining is reported by TCollection::Add once it is.
TCollectionItem::TCollectionItem(TCollection* collection) {
  if (collection) collection->InsertItem(this, false);
}

TCollectionItem::~TCollectionItem() {
  // The descendant's parts are already gone: no notification could look at this item safely.
  if (FCollection) FCollection->RemoveItem(this, false);
}

// Leaves the old collection before joining the new one, which gives the item a new ID. A null
// value just takes it out.
void TCollectionItem::SetCollection(TCollection* value) {
  if (value == FCollection) return;
  if (FCollection) FCollection->RemoveItem(this, true);
  if (value) value->InsertItem(this, true);
}

int TCollectionItem::GetIndex() const {
  if (!FCollection) return -1;
  const auto& items = FCollection->FItems;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int value) {
  const int cur = GetIndex();
  // A negative index means the item is in no collection, so FCollection must not be used below.
  if (cur < 0 || value == cur) return;
  FCollection->MoveItem(cur, value);
  // Moving one item shifts others as well, so the whole collection is reported as changed.
  Changed(true);
}

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

UnicodeString TCollectionItem::GetNamePath() const {
  if (!FCollection) return ClassName();
  // The third item of a collection whose path is "List" gives "List[2]".
  return FCollection->GetNamePath() + u"[" + IntToStr(GetIndex()) + u"]";
}

void TCollectionItem::Changed(bool allItems) {
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(allItems ? nullptr : this);
}

TAVRELO_CLASS_INFO(TCollection, TPersistent)

TCollection::TCollection(TCollectionItemClass itemClass) : FItemClass(itemClass) {}

TCollection::~TCollection() {
  // No notifications while the collection itself goes away: descendants are already destroyed.
  std::vector<TCollectionItem*> items;
  // With FItems emptied and each back pointer cleared, the item destructors do not call back into
  // RemoveItem.
  items.swap(FItems);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    (*it)->FCollection = nullptr;
    delete *it;
  }
}

TCollectionItem* TCollection::Add() {
  if (!FItemClass) throw EInvalidOperation(u"Collection has no item class");
  TCollectionItem* item = FItemClass(this);
  // An item whose constructor was given the collection has joined silently and is reported in the
  // else branch. One that has not joined is inserted here, and SetCollection does the reporting.
  if (item->FCollection != this) {
    item->SetCollection(this);
  } else {
    Notify(item, cnAdded);
    Changed();
  }
  return item;
}

TCollectionItem* TCollection::Insert(int index) {
  // The item is appended and reported at the end of the list first, then moved to its index.
  TCollectionItem* item = Add();
  item->SetIndex(index);
  return item;
}

// Notifies twice, cnDeleting here and cnExtracting from RemoveItem, both while the item is intact.
// RemoveItem clears the back pointer, so the destructor does not remove the item again.
void TCollection::Delete(int index) {
  TCollectionItem* item = GetItem(index);
  Notify(item, cnDeleting);
  RemoveItem(item, true);
  delete item;
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  // Holds back the Update of each deletion, so that a single one follows from EndUpdate. The catch
  // keeps the count balanced when a deletion throws.
  BeginUpdate();
  try {
    while (!FItems.empty()) Delete(Count() - 1);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TCollectionItem* TCollection::GetItem(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return FItems[static_cast<std::size_t>(index)];
}

void TCollection::SetItem(int index, TCollectionItem* value) { GetItem(index)->Assign(value); }

TCollectionItem* TCollection::FindItemID(int id) const {
  for (TCollectionItem* item : FItems)
    if (item->FID == id) return item;
  return nullptr;
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  // Begin and end calls nest; Changed reports only once the count is back to 0. The test keeps an
  // unmatched call from making it negative.
  if (FUpdateCount > 0) --FUpdateCount;
  Changed();
}

void TCollection::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TCollection*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Clearing first would destroy the very items to be copied.
  if (other == this) return;
  BeginUpdate();
  try {
    Clear();
    // Copies get new IDs from this collection's counter; the source's IDs are not taken over.
    for (TCollectionItem* item : other->FItems) Add()->Assign(item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item, bool notify) {
  FItems.push_back(item);
  item->FCollection = this;
  // The counter only goes up, so an ID is not given out again after its item is removed.
  item->FID = FNextID++;
  if (notify) {
    Notify(item, cnAdded);
    Changed();
  }
}

void TCollection::RemoveItem(TCollectionItem* item, bool notify) {
  // Sent before the erase, so the handler still finds the item in the list.
  if (notify) Notify(item, cnExtracting);
  auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it != FItems.end()) FItems.erase(it);
  item->FCollection = nullptr;
  // Runs even for a silent removal: notify governs only the Notify call.
  Changed();
}

void TCollection::MoveItem(int from, int to) {
  // Checked before the list is touched, so a bad index leaves the order as it was.
  if (to < 0 || to >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {to}));
  TCollectionItem* item = FItems[static_cast<std::size_t>(from)];
  FItems.erase(FItems.begin() + from);
  // The target index counts after the removal: moving 0 to 2 in A B C D gives B C A D.
  FItems.insert(FItems.begin() + to, item);
}

TAVRELO_CLASS_INFO(TOwnedCollection, TCollection)

// ---- components -----------------------------------------------------------------------------

const TClassInfo& TComponent::StaticClassInfo() {
  static const TClassInfo info = TClassInfoBuilder<TComponent>(u"TComponent", &TPersistent::StaticClassInfo())
                                     .Integer(u"Tag", &TComponent::GetTag, &TComponent::SetTag, 0)
                                     .Build();
  return info;
}

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

// The destroying state is set and the free-notify handlers run while the owned components still
// exist. These are then deleted from the last to the first, and only then does this component
// leave its own owner.
TComponent::~TComponent() {
  FState.Include(csDestroying);
  RunFreeNotifyHandlers(this);
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    FComponents.pop_back();
    // Without an owner, the child's destructor does not call RemoveComponent on this list. The
    // loop tests the list afresh each time, as a destructor may change it.
    c->FOwner = nullptr;
    delete c;
  }
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::GetComponent(int index) const {
  if (index < 0 || index >= ComponentCount()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return FComponents[static_cast<std::size_t>(index)];
}

void TComponent::InsertComponent(TComponent* component) {
  if (!component || component->FOwner == this) return;
  // A component has one owner at a time, so it leaves the old list before entering this one.
  if (component->FOwner) component->FOwner->RemoveComponent(component);
  FComponents.push_back(component);
  component->FOwner = this;
}

// Only ends the ownership: the component is not deleted, and one that is not in the list is
// ignored.
void TComponent::RemoveComponent(TComponent* component) {
  auto it = std::find(FComponents.begin(), FComponents.end(), component);
  if (it == FComponents.end()) return;
  FComponents.erase(it);
  component->FOwner = nullptr;
}

void TComponent::GetChildren(const std::function<void(TComponent*)>&, TComponent*) {}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::Loaded() { FState.Exclude(csLoading); }
